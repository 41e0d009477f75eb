/*
** The work area of identification (the gender area is the gender run
** time's, tmgdrrun.cc, and the extraction area tmextwork.cc's). It holds
** the solution list of the pattern parses and the scores and states of the
** current call, reused from call to call and only grown.
*/
#include <stdlib.h>

#include "vqi_ident.h"
#include "vqi_workareas.h"

namespace {
}  // namespace

/* A record with an empty solution list; -600 and no area on failure. */
int vqi_ident_context_create(void** area) {
  *area = NULL;
  vq_ident_context* ctx = (vq_ident_context*)calloc(1, sizeof *ctx);
  if (!ctx) return VQ_E_MEMORY;
  *area = ctx;
  return 0;
}

/* Frees the solution list, the arrays and the record; none accepted. 0. */
int vqi_ident_context_free(void* area) {
  vq_ident_context* ctx = (vq_ident_context*)area;
  if (!ctx) return 0;
  vqi_solution_list_destroy(&ctx->solutions);
  free(ctx->scores);
  free(ctx->states);
  free(ctx);
  return 0;
}

