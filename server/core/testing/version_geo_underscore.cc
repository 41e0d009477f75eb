/* A geocoder library with both spellings: the underscored one is used. */
#include <string.h>

extern "C" __attribute__((visibility("default"))) int _zr_geo3_version(char* buffer) {
  strcpy(buffer, "Geocoder 3.5 (underscored)");
  return 0x0305;
}

extern "C" __attribute__((visibility("default"))) int zr_geo3_version(char* buffer) {
  strcpy(buffer, "wrong entry point");
  return 0;
}
