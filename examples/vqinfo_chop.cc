// vqinfo: the chopping section of the sample job.
#include <stdio.h>

#include "vqinfo.h"

void show_chopping(vq_session* h) {
  (void)h;
}
