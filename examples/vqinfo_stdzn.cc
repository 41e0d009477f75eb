// vqinfo: the standardization section of the sample job.
#include <stdio.h>

#include "vqinfo.h"

void show_standardization(vq_session* h) {
  (void)h;
}
