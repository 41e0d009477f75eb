/*
** The handle's extraction work area: made with the handle, reused by every
** extraction on it and freed with it. The arena (256 KB blocks) holds the
** per-run arrays of the combination search and is rewound, not freed,
** between calls; the two tables key on byte strings of run marks.
*/
#include <stdlib.h>
#include <string.h>

#include "vqi_extract.h"
#include "vqi_workareas.h"

/* Arena block size of the work area, in KB. */
#define EXTRACT_ARENA_KB 256u

/* Frees what the record owns; the record itself stays. */
static void context_release(vq_extract_context* ctx) {
  vqi_hash_destroy(&ctx->mark_table);
  vqi_hash_destroy(&ctx->coverage_table);
  vqi_solution_list_destroy(&ctx->solutions);
  vqi_arena_destroy(&ctx->arena);
  vqi_extract_sets_free(&ctx->sets);
  free(ctx->match_counts);
  free(ctx->assignment_arrays);
  free(ctx->token_arrays);
}

/* The record, its tables (the mark table a multi-map), the arena and the
** 32 token records (index i, empty text). -600 and no area on failure. */
int vqi_extract_context_create(void** area) {
  *area = NULL;
  vq_extract_context* ctx = (vq_extract_context*)calloc(1, sizeof *ctx);
  if (!ctx) return VQ_E_MEMORY;
  int rc = vqi_hash_init_multi(&ctx->mark_table, VQ_HASH_BYTES, 1, 1);
  if (rc == 0) rc = vqi_hash_init(&ctx->coverage_table, VQ_HASH_BYTES, 1, 1);
  if (rc == 0) rc = vqi_arena_init(&ctx->arena, EXTRACT_ARENA_KB);
  if (rc != 0) {
    context_release(ctx);
    free(ctx);
    return VQ_E_MEMORY;
  }
  vqi_arena_enable(&ctx->arena, 1);
  for (uint32_t i = 0; i < VQ_EXTRACT_MAX_TOKENS; i++) ctx->tokens[i].key = i;
  *area = ctx;
  return 0;
}

/* Frees everything the area owns; none accepted. 0. */
int vqi_extract_context_free(void* area) {
  vq_extract_context* ctx = (vq_extract_context*)area;
  if (!ctx) return 0;
  context_release(ctx);
  free(ctx);
  return 0;
}
