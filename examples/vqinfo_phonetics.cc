// vqinfo: the phonetics section of the sample job.
#include <stdio.h>

#include "vqinfo.h"

void show_phonetics(vq_session* h) {
  (void)h;
}
