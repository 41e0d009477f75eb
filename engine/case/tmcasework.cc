/*
** The work area of casing: the pool of scheme output sets that the word
** and phrase steps of the casing engine take one at a time. (The guess
** modules keep theirs beside their run times.)
*/
#include <stdlib.h>

#include "vqi_casing.h"
#include "vqi_workareas.h"

/* 0, -600, or the pool's failure (nothing made then). */
int vqi_case_context_create(void** area) {
  *area = NULL;
  vq_case_context* c = (vq_case_context*)calloc(1, sizeof *c);
  if (!c) return VQ_E_MEMORY;
  int rc = vqi_scheme_output_pool_init(&c->pool);
  if (rc < 0) {
    free(c);
    return rc;
  }
  c->pool_ready = 1;
  *area = c;
  return 0;
}

/* The pool's sets are freed first; a failure there keeps the area. */
int vqi_case_context_free(void* area) {
  vq_case_context* c = (vq_case_context*)area;
  if (!c) return 0;
  if (c->pool_ready) {
    int rc = vqi_scheme_output_pool_free(&c->pool);
    if (rc < 0) return rc;
  }
  free(c);
  return 0;
}
