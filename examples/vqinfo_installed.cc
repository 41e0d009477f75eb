// vqinfo: the installed section of the sample job.
#include <stdio.h>

#include "vqinfo.h"

void show_installed(vq_session* h) {
  (void)h;
}
