// vqinfo: the schemes section of the sample job.
#include <stdio.h>

#include "vqinfo.h"

void show_schemes(vq_session* h) {
  (void)h;
}
