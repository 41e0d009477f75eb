// vqinfo: the parsing section of the sample job.
#include <stdio.h>

#include "vqinfo.h"

void show_parsing(vq_session* h) {
  (void)h;
}
