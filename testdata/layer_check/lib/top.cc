/*
 * Ends the whole process with status 1 when top_main is called.
 */
#include "top.h"

int top_main() {
  exit(1);
}
