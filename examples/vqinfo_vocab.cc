// vqinfo: the vocabularies section of the sample job.
#include <stdio.h>

#include "vqinfo.h"

void show_vocabularies(vq_session* h) {
  (void)h;
}
