// vqinfo: the definitions section of the sample job.
#include <stdio.h>

#include "vqinfo.h"

void show_definitions(vq_session* h) {
  (void)h;
}
