/*
** Empty work areas for run-time modules that keep no per-handle state yet.
*/
#include <stdlib.h>

#include "vqi_workareas.h"

/* Makes a zeroed record of size bytes into *area; -600 when memory runs out. */
int vqi_empty_area_create(size_t size, void** area) {
  *area = calloc(1, size ? size : 1);
  return *area ? 0 : VQ_E_MEMORY;
}

/* Frees an area made by vqi_empty_area_create; none is accepted. */
int vqi_empty_area_free(void* area) {
  free(area);
  return 0;
}
