/* A library of the status kind: the text goes into the caller's buffer
** and 0 means success; VQ_TEST_STATUS_FAIL makes it report status 7. */
#include <stdlib.h>
#include <string.h>

extern "C" __attribute__((visibility("default"))) int AV_GetVersion(char* buffer) {
  if (getenv("VQ_TEST_STATUS_FAIL") != nullptr) return 7;
  strcpy(buffer, "3.1 (2023)");
  return 0;
}
