/*
** The smallest program of an engine user: it includes the installed
** tamsel.h, links the installed library, prints the engine's version and
** shows that a handle on a folder that is not a knowledge base is refused
** with a message. Built by install_test.sh with find_package and with
** pkg-config.
*/
#include <stdio.h>

#include "tamsel.h"

int main(int argc, char** argv) {
  char version[VQ_VERSION_TEXT_SIZE];
  int number = vq_version_get(version); /* major << 8 | minor */
  printf("engine %s (0x%x)\n", version, (unsigned)number);
  vq_session* handle = NULL;
  int rc = vq_init(&handle, argc > 1 ? argv[1] : "/nonexistent");
  if (rc < 0 && handle) {
    int32_t code = 0;
    char text[VQ_NAME_TEXT_SIZE];
    if (vq_error_info_get(handle, &code, text) == 0) printf("refused: %d %s\n", (int)code, text);
  } else if (rc < 0) {
    printf("refused: %d\n", rc);
  }
  if (handle) vq_close(handle);
  return 0;
}
