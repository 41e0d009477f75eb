// vqinfo: the morphology section of the sample job.
#include <stdio.h>

#include "vqinfo.h"

void show_morphology(vq_session* h) {
  (void)h;
}
