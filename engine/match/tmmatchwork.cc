/*
** The handle's match work area: the token record tables of a run, the
** working copy of the input, the scheme output pool, the run arena and the
** capacity arena with the candidate tables of the multicode path, and the
** speller output. One per handle and clone; the tables are sized for the
** definition of each run and kept while later definitions fit them.
*/
#include <stdlib.h>
#include <string.h>

#include "vqi_match_run.h"
#include "vqi_error.h"
#include "vqi_rc.h"
#include "vqi_workareas.h"

/* A fresh arena of 512 KB blocks, switched on. */
static int arena_make(vq_arena** out) {
  vq_arena* a = (vq_arena*)calloc(1, sizeof *a);
  if (!a) return VQ_E_MEMORY;
  if (vqi_arena_init(a, VQ_MATCH_ARENA_KB) != 0) {
    vqi_arena_destroy(a);
    free(a);
    return VQ_E_MEMORY;
  }
  vqi_arena_enable(a, 1);
  vqi_arena_reset(a);
  *out = a;
  return 0;
}

static void arena_drop(vq_arena* a) {
  if (!a) return;
  vqi_arena_destroy(a);
  free(a);
}

/* See vqi_match_run.h. */
void vqi_match_speller_output_init(vq_match_context* ctx) {
  vqi_match_speller_api()->output_init(&ctx->speller_output);
  ctx->speller_ready = 0;
}

int vqi_match_context_create(void** area) {
  *area = NULL;
  vq_match_context* ctx = (vq_match_context*)calloc(1, sizeof *ctx);
  if (!ctx) return VQ_E_MEMORY;
  ctx->tokenizing = (vq_match_token_record*)calloc(VQ_MATCH_MAX_TOKENS, sizeof(vq_match_token_record));
  ctx->values = (vq_match_token_record*)calloc(VQ_MATCH_MAX_TOKENS, sizeof(vq_match_token_record));
  int rc = ctx->tokenizing && ctx->values ? 0 : VQ_E_MEMORY;
  if (rc == 0) rc = arena_make(&ctx->run_arena);
  if (rc == 0) rc = arena_make(&ctx->capacity_arena);
  if (rc != 0) {
    vqi_match_context_free(ctx);
    return rc;
  }
  for (uint32_t i = 0; i < VQ_MATCH_MAX_TOKENS; i++)
    ctx->tokenizing[i].key = ctx->values[i].key = VQ_MATCH_NO_KEY;
  vqi_scheme_output_pool_init(&ctx->pool);
  ctx->pool_ready = 1;
  vqi_match_speller_output_init(ctx);
  *area = ctx;
  return 0;
}

int vqi_match_context_free(void* area) {
  vq_match_context* ctx = (vq_match_context*)area;
  if (!ctx) return 0;
  if (ctx->pool_ready) vqi_scheme_output_pool_free(&ctx->pool);
  free(ctx->tokenizing);
  free(ctx->values);
  arena_drop(ctx->run_arena);
  arena_drop(ctx->capacity_arena);
  vqi_match_speller_api()->output_free(&ctx->speller_output);
  free(ctx);
  return 0;
}

/* See vqi_match_run.h. The tables live in the capacity arena, which holds
** nothing else: giving them up rewinds it. */
void vqi_match_speller_output_free(vq_session* h, const vq_defn* defn, vq_match_context* ctx) {
  (void)h;
  (void)defn;
  vqi_match_speller_api()->output_free(&ctx->speller_output);
  ctx->speller_ready = 0;
  ctx->rules = ctx->rule_tokens = ctx->suggestion_texts = ctx->combination_texts = NULL;
  ctx->suggestion_refs = NULL;
  ctx->suggestion_work = NULL;
  ctx->token_capacity = ctx->rule_capacity = ctx->suggestion_capacity = 0;
  ctx->combination_capacity = ctx->entry_capacity = ctx->entries_in_use = 0;
  vqi_arena_reset(ctx->capacity_arena);
}

/* n items of size bytes from the capacity arena. */
static void* take(vq_match_context* ctx, uint64_t n, size_t size, int* rc) {
  if (*rc != 0) return NULL;
  uint64_t bytes = n * (uint64_t)size;
  if (bytes == 0) bytes = 8;
  if (bytes > (uint64_t)SIZE_MAX / 2) {
    *rc = VQ_E_MEMORY;
    return NULL;
  }
  return vqi_arena_alloc(ctx->capacity_arena, (size_t)bytes, rc);
}

int vqi_match_speller_output_prepare(vq_session* h, vq_match_context* ctx, const vq_defn* defn) {
  const vq_match_defn_part* part = vqi_match_defn_part_of(defn);
  if (!part) return VQ_E_ARG;
  uint32_t m = 1, c = 1;
  int rc = vqi_match_speller_suggestion_max(h, defn, &m);
  if (rc < 0) return rc;
  rc = vqi_match_speller_suggestion_product(h, defn, &c);
  if (rc < 0) return rc;
  uint32_t t = defn->tokens.count;
  uint64_t r = (uint64_t)part->rule_count + 1;
  uint64_t entries = r * c;
  if (entries > 0xFFFFFFFFu) return VQ_E_MEMORY;
  if (ctx->speller_ready && m <= ctx->suggestion_capacity && c <= ctx->combination_capacity &&
      entries <= ctx->entry_capacity && t <= ctx->token_capacity && r <= ctx->rule_capacity) {
    ctx->entries_in_use = (uint32_t)entries;
    return 0;
  }
  vqi_match_speller_output_free(h, defn, ctx);
  rc = 0;
  uint32_t tt = t ? t : 1;
  ctx->combination_texts = (uint32_t*)take(ctx, (uint64_t)c * VQ_MATCH_CODE_POINTS, sizeof(uint32_t), &rc);
  ctx->suggestion_texts = (uint32_t*)take(ctx, (uint64_t)tt * m * VQ_MATCH_SUGGESTION_POINTS,
                                          sizeof(uint32_t), &rc);
  ctx->suggestion_refs = (double*)take(ctx, (uint64_t)tt * m, sizeof(double), &rc);
  ctx->rule_tokens = (uint32_t*)take(ctx, r * tt, sizeof(uint32_t), &rc);
  ctx->rules = (uint32_t*)take(ctx, r, sizeof(uint32_t), &rc);
  ctx->suggestion_work = (char*)take(ctx, m, VQ_MATCH_TEXT_BUFFER, &rc);
  if (rc == 0) {
    rc = vqi_error_from_speller_rc(vqi_match_speller_api()->output_prepare(&ctx->speller_output, m));
    if (rc == 0) ctx->speller_ready = 1;
  }
  if (rc != 0) {
    vqi_match_speller_output_free(h, defn, ctx);
    return rc;
  }
  ctx->token_capacity = t;
  ctx->rule_capacity = (uint32_t)r;
  ctx->suggestion_capacity = m;
  ctx->combination_capacity = c;
  ctx->entry_capacity = ctx->entries_in_use = (uint32_t)entries;
  return 0;
}
