/* A geocoder library with the plain spelling of its entry point. */
#include <string.h>

extern "C" __attribute__((visibility("default"))) int zr_geo3_version(char* buffer) {
  strcpy(buffer, "Geocoder 3.4");
  return 0x0304;
}
