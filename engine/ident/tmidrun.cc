/*
** The identification run time: the back ends of the five vq_identify
** calls, the preparation of one identification (definition checks, import,
** configure, work area, info, known identities, preprocessing, export) and
** the scored evaluation of the patterns over the chopped and analysed
** input.
**
** Scores are signed 32-bit; weights are u32 from the file and are added
** with 32-bit wrap-around in unsigned arithmetic, so a weight of
** 4294967291 subtracts 5. The winner is the entity value whose score is
** positive and strictly above every other score; otherwise the default
** value (the last one marked Default) stands, or the empty text.
**
** An element search looks at the first 64 analysed words only; a phrase
** search parses all of them once. At level 7 without an info, the outcome
** of a parse decides the later patterns of the same root category without
** parsing again; with an info every pattern is evaluated by itself.
*/
#include <stdlib.h>
#include <string.h>

#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_ident.h"
#include "vqi_regexlib.h"
#include "vqi_scheme.h"
#include "vqi_session.h"
#include "vqi_util.h"
#include "vqx.h"

static const char VQ_MODULE[] = "tmidrun";

/* ======================================================================
** Work area
*/

/* Grows the arrays to the definition's counts (never shrinks) and clears
** them. 0 or -600. */
static int context_prepare(vq_ident_context* ctx, uint32_t values, uint32_t patterns) {
  if (values > ctx->score_capacity) {
    void* grown = realloc(ctx->scores, (size_t)values * sizeof *ctx->scores);
    if (!grown) return VQ_E_MEMORY;
    ctx->scores = (int32_t*)grown;
    ctx->score_capacity = values;
  }
  if (patterns > ctx->state_capacity) {
    void* grown = realloc(ctx->states, (size_t)patterns * sizeof *ctx->states);
    if (!grown) return VQ_E_MEMORY;
    ctx->states = (vq_ident_state*)grown;
    ctx->state_capacity = patterns;
  }
  ctx->score_count = values;
  ctx->state_count = patterns;
  if (values) memset(ctx->scores, 0, (size_t)values * sizeof *ctx->scores);
  if (patterns) memset(ctx->states, 0, (size_t)patterns * sizeof *ctx->states);
  return 0;
}

/* Adds a pattern's weight to its value's score (none: nothing) with
** 32-bit wrap-around. The new score, 0 without value. */
static int32_t score_add(vq_ident_context* ctx, const vq_identification_defn_part* part,
                         const vq_ident_pattern* p) {
  if (!vqi_ident_value_at(part, p->id_val) || p->id_val >= ctx->score_count) return 0;
  uint32_t sum = (uint32_t)ctx->scores[p->id_val] + p->weight;
  ctx->scores[p->id_val] = (int32_t)sum;
  return ctx->scores[p->id_val];
}

/* Records a match in the info (a pattern without value records nothing). */
static int match_record(vq_session* h, vq_ident_info* info, const vq_identification_defn_part* part,
                        const vq_ident_pattern* p, int32_t score,
                        const vq_solution_list* solutions, const char* text) {
  const vq_ident_value* v = vqi_ident_value_at(part, p->id_val);
  if (!info || !v) return 0;
  return vqi_ident_info_record(h, info, p->id_val, v->value, score, p, solutions, text);
}

/* ======================================================================
** Pattern evaluation
*/

typedef struct run_state {
  vq_session* h;
  const vq_identification_defn_part* part;
  vq_ident_context* ctx;
  vq_ident_info* info;
  const vq_chop_result* chop;
  const vq_word_list* words;
  uint32_t matched;
  uint32_t stop;
  int kept;         /* the last positive code of a parse */
  int pass_on;      /* level 7 without an info: parse outcomes go to later patterns */
} run_state;

static int syntactic(vq_session* h, const vq_ident_pattern* p);

/* E: every word that carries the root category adds the weight once. */
static int by_categories(run_state* s, const vq_ident_pattern* p) {
  int32_t n = vqi_word_list_count(s->words);
  for (int32_t w = 0; w < n; w++) {
    const vq_cat_item_list* items = vqi_word_list_items_get(s->words, w);
    int hit = 0;
    for (int32_t i = 0; items && i < vqi_cat_item_list_count(items) && !hit; i++) {
      const vq_cat_likelihood* item = vqi_cat_item_list_get(items, i);
      hit = item && item->category && strcmp(item->category->abbreviation, p->root_cat) == 0;
    }
    if (!hit) continue;
    s->matched = 1;
    s->stop = p->stop;
    int32_t score = score_add(s->ctx, s->part, p);
    const vq_chop_piece* piece = vqi_chop_pieces_get(&s->chop->words, w);
    int rc = match_record(s->h, s->info, s->part, p, score, NULL, piece ? piece->text : "");
    if (rc < 0) return rc;
  }
  return 0;
}

/* One parse of words first..last into the work area's list. *has: it
** found solutions; *hit: the best contains the sought category. */
static int parse_span(run_state* s, const vq_ident_pattern* p, uint32_t index, uint32_t first,
                      uint32_t last, int* has, int* hit) {
  *has = 0;
  *hit = 0;
  vq_solution_list* list = &s->ctx->solutions;
  memset(list, 0, sizeof *list);
  int rc = vqi_parser_run(s->h, p->parser, s->words, first, last, list);
  if (rc < 0) return rc;
  if (rc > 0) s->kept = rc;
  if (rc == VQ_W_PARSE_ABANDONED && s->info) {
    int r = vqi_ident_info_abandoned_add(s->info, index);
    if (r < 0) return r;
  }
  if (vqi_solution_list_nonempty(list)) {
    *has = 1;
    vq_solution* best = NULL;
    if ((rc = vqi_solution_best_get(list, &best)) < 0) return rc;
    vq_solution_find found;
    memset(&found, 0, sizeof found);
    if (best && vqi_solution_category_find(best, p->sought_cat, &found) >= 0 && found.found)
      *hit = 1;
  }
  return 0;
}

/* The text of the words the first solution covers. */
static void first_solution_text(const run_state* s, char* text) {
  text[0] = '\0';
  const vq_solution* first = (const vq_solution*)vqi_ptrarray_get(&s->ctx->solutions, 0);
  if (first) (void)vqi_solution_string_get(first, s->chop, text);
}

/* The work area's list emptied after a parse. */
static void solutions_drop(run_state* s) {
  vqi_solution_list_destroy(&s->ctx->solutions);
  memset(&s->ctx->solutions, 0, sizeof s->ctx->solutions);
}

/* A parse that matched: weight, stop and the info record. */
static int parse_matched(run_state* s, const vq_ident_pattern* p, char* text) {
  s->stop = p->stop;
  int32_t score = score_add(s->ctx, s->part, p);
  if (!s->info || !vqi_ident_value_at(s->part, p->id_val)) return 0;
  first_solution_text(s, text);
  return match_record(s->h, s->info, s->part, p, score, &s->ctx->solutions, text);
}

/* 1 when the best solution of the work area's list contains abbr. */
static int best_contains(const run_state* s, const char* abbr) {
  vq_solution* best = NULL;
  if (vqi_solution_best_get(&s->ctx->solutions, &best) < 0 || !best) return 0;
  vq_solution_find found;
  memset(&found, 0, sizeof found);
  return vqi_solution_category_find(best, abbr, &found) >= 0 && found.found;
}

/* H: the outcome of pattern c's parse (its list still in the work area)
** decides the later undecided patterns of the same root category of the
** same grammar, so that the same words are not parsed again. A pattern
** decided as matched adds its weight here; its stop ends the passing on. */
static void outcome_pass_on(run_state* s, uint32_t c, int c_matched) {
  const vq_ident_pattern* pc = &s->part->patterns[c];
  const vq_ident_state* sc = &s->ctx->states[c];
  if (sc->parse_state == 0) return;
  int c_phrase = (pc->options & VQ_IDENT_SEARCH_PHRASE) != 0;
  for (uint32_t j = c + 1; j < s->part->pattern_count; j++) {
    const vq_ident_pattern* pj = &s->part->patterns[j];
    vq_ident_state* sj = &s->ctx->states[j];
    if (sj->match_state != 0 || pj->grammar_index != pc->grammar_index ||
        pj->root_cat_id != pc->root_cat_id || !syntactic(s->h, pj))
      continue;
    int j_phrase = (pj->options & VQ_IDENT_SEARCH_PHRASE) != 0;
    int same = pj->sought_cat_id == pc->sought_cat_id;
    if (sc->parse_state == 1) {
      sj->parse_state = 1;
      if (same ? (c_phrase || !j_phrase) && c_matched
               : !j_phrase && best_contains(s, pj->sought_cat)) {
        sj->match_state = 1;
        (void)score_add(s->ctx, s->part, pj);
        if (pj->stop) return;
      }
    } else if (!c_phrase || (same && j_phrase)) {
      sj->parse_state = 2;
      sj->match_state = 2;
    }
  }
}

/* F: the pattern by parse. */
static int by_parse(run_state* s, const vq_ident_pattern* p, uint32_t index) {
  vq_ident_state* state = &s->ctx->states[index];
  if (state->match_state == 1) {
    s->matched = 1;
    s->stop = p->stop;
    return 0;
  }
  if (state->match_state == 2) return 0;
  char* text = (char*)malloc(VQ_CHOP_TEXT_BUFFER);
  if (!text) return VQ_E_MEMORY;
  int rc = 0, has = 0, hit = 0;
  uint32_t count = (uint32_t)vqi_word_list_count(s->words);
  if (p->options & VQ_IDENT_SEARCH_PHRASE) {
    state->parse_state = 2;
    state->match_state = 2;
    /* Words the analysis emptied and removed leave nothing to parse. */
    if (count > 0) rc = parse_span(s, p, index, 0, count - 1, &has, &hit);
    if (rc == 0 && has) {
      state->parse_state = 1;
      if (hit) {
        state->match_state = 1;
        s->matched = 1;
        rc = parse_matched(s, p, text);
      }
    }
    if (rc == 0 && s->pass_on && !s->stop) outcome_pass_on(s, index, state->match_state == 1);
    solutions_drop(s);
  } else {
    uint32_t n = count < VQ_IDENT_ELEMENT_WORDS ? count : VQ_IDENT_ELEMENT_WORDS;
    uint32_t start = 0;
    while (rc == 0 && start < n) {
      uint32_t next = start + 1;
      for (uint32_t end = n; end-- > start;) {
        rc = parse_span(s, p, index, start, end, &has, &hit);
        if (rc == 0 && has) {
          s->matched = hit ? 1 : 0;
          if (hit) {
            rc = parse_matched(s, p, text);
            next = end + 1;
            if (rc == 0 && s->pass_on && !s->stop && state->parse_state != 0)
              outcome_pass_on(s, index, 1);
          }
        }
        solutions_drop(s);
        if (rc != 0 || has) break;
      }
      start = next;
    }
  }
  free(text);
  return rc;
}

/* ======================================================================
** D: the run
*/

/* 1 when the pattern's root category has rules in its grammar. */
static int syntactic(vq_session* h, const vq_ident_pattern* p) {
  if (p->grammar_index == VQ_IDENT_NONE || !p->parser || p->root_cat_id == VQ_IDENT_NONE)
    return 0;
  vq_library_stub* grammar = NULL;
  if (vqi_grammar_get(h, p->grammar_index, &grammar) < 0 || !grammar) return 0;
  const vq_grammar_category* cat = vqi_grammar_category_get(grammar, (int32_t)p->root_cat_id);
  return cat && vqi_grammar_category_is_syntactic(cat);
}

/* Step 6: the unique highest positive score. */
static void winner_choose(const vq_identification_defn_part* part, const vq_ident_context* ctx,
                          char* result) {
  int32_t best = 0;
  int unique = 0;
  uint32_t candidate = 0;
  for (uint32_t i = 0; i < ctx->score_count && i < part->value_count; i++) {
    if (ctx->scores[i] > best) {
      best = ctx->scores[i];
      candidate = i;
      unique = 1;
    } else if (ctx->scores[i] == best) {
      unique = 0;
    }
  }
  if (unique) vqi_strlcpy(result, part->values[candidate].value, VQ_IDENT_TEXT_MAX + 1);
}

/* See vqi_ident.h. 0 or the last positive code of a parse. */
int vqi_identify_run(vq_session* h, const vq_defn* defn, vq_ident_context* ctx, const char* text,
                     vq_ident_info* info, char* result) {
  const vq_identification_defn_part* part = vqi_identification_defn_part_of(defn);
  if (!part) return VQ_E_STATE;
  vq_chop_result local;
  memset(&local, 0, sizeof local);
  vq_chop_result* chop = info ? &info->chop_result : &local;
  int rc = vqi_chopper_chop(h, NULL, (int32_t)defn->chopper_index, text, chop);
  if (info) info->chop_made = 1;
  if (rc < 0) {
    if (!info) vqi_chop_result_free(&local);
    return rc;
  }
  if (vqi_chop_pieces_count(&chop->words) <= 0) {
    if (!info) vqi_chop_result_free(&local);
    return 0;
  }
  if (info) {
    if ((rc = vqi_chop_result_copy(h, chop, &info->chopped_copy)) < 0) return rc;
    info->chopped_made = 1;
  }
  vq_word_list* words = NULL;
  uint32_t flags = defn->remove_empty_words ? VQ_MORPH_DROP_EMPTY : 0;
  rc = vqi_morph_analyze(h, part->morph_analyzer, chop, flags, &words,
                         info ? info->morph_info : NULL);
  if (rc >= 0 && info && words) {
    rc = vqi_word_list_copy(h, NULL, words, &info->word_list, 1);
  }
  run_state s;
  memset(&s, 0, sizeof s);
  s.h = h;
  s.part = part;
  s.ctx = ctx;
  s.info = info;
  s.chop = chop;
  s.words = words;
  int level7 = defn->format_level >= 7;
  s.pass_on = !info && defn->format_level == 7;
  for (uint32_t i = 0; rc >= 0 && words && i < part->pattern_count; i++) {
    const vq_ident_pattern* p = &part->patterns[i];
    s.matched = 0;
    if (level7 && syntactic(h, p)) {
      rc = by_parse(&s, p, i);
      if (rc < 0) {
        (void)VQI_ERROR(h, rc, VQ_MSG_IDENT_PATTERN_PARSE, (int)(i + 1), rc);
        break;
      }
    } else {
      rc = by_categories(&s, p);
      if (rc < 0) break;
    }
    if (info && (rc = vqi_ident_info_snapshot(h, info)) < 0) break;
    if (s.matched && s.stop) break;
  }
  if (rc >= 0) winner_choose(part, ctx, result);
  /* The info keeps its own copy of the word list. */
  if (words) (void)vqi_word_list_free(h, words, 0);
  if (!info) vqi_chop_result_free(&local);
  if (rc < 0) return rc;
  return s.kept;
}

/* ======================================================================
** A: preparation
*/

/* B: the first known identity whose scheme finds the input. *decided 1
** when one did (its value, or none, is the answer). */
static int known_identities(vq_session* h, const vq_identification_defn_part* part,
                            const char* text, vq_ident_info* info, char* result, int* decided) {
  *decided = 0;
  if (part->known_identity_count == 0) return 0;
  char* output = (char*)malloc(VQ_IDENT_STRING_BUFFER);
  if (!output) return VQ_E_MEMORY;
  int rc = 0;
  for (uint32_t i = 0; i < part->known_identity_count; i++) {
    const vq_ident_known_identity* k = &part->known_identities[i];
    if (k->scheme_index == VQ_IDENT_NONE) continue;
    vq_library_stub* scheme = NULL;
    uint32_t options = 0;
    if ((rc = vqi_scheme_get(h, k->scheme_index, &scheme, &options)) < 0) break;
    char* outputs[1] = {output};
    uint32_t count = 0, found = 0;
    rc = vqi_scheme_apply(h, scheme, text, 1, VQ_IDENT_STRING_MAX, 0, options, 0, outputs, &count,
                          &found);
    if (rc < 0) break;
    rc = 0;
    if (!found) continue;
    *decided = 1;
    const vq_ident_value* v = vqi_ident_value_at(part, k->value_index);
    if (v) vqi_strlcpy(result, v->value, VQ_IDENT_TEXT_MAX + 1);
    if (info) {
      vqi_strlcpy(info->known_identity, v ? v->value : "", sizeof info->known_identity);
      info->known_identity_index = i;
    }
    break;
  }
  free(output);
  return rc;
}

/* C: the whole-string regex libraries over text in place (normalization
** below level 6, else preprocessing). */
static int preprocess(vq_session* h, const vq_defn* defn, char* text, vq_ident_info* info) {
  uint32_t count = 0;
  (void)vqi_identification_defn_preproc_count_of(h, defn, &count);
  const uint32_t* list = defn->format_level < 6 ? defn->normalization_regexlibs
                                                : defn->preprocessing_regexlibs;
  if (!info) return vqi_ident_preprocess(h, count, list, text, NULL, NULL, NULL);
  return vqi_ident_preprocess(h, count, list, text, &info->preproc_results, &info->preproc_count,
                              &info->preproc_any_matched);
}

/* See vqi_ident.h. The caller's result is "" unless the call succeeds. */
int vqi_identify_prepare(vq_session* h, vq_defn* defn, vq_ident_context* ctx, const char* data,
                         char* result, vq_ident_info* info) {
  vqi_string_export_clear(h, result);
  vq_identification_defn_part* part = vqi_identification_defn_part_of(defn);
  if (!part || !ctx) return VQ_E_STATE;
  int rc = vqi_defn_runtime_check(h, defn);
  if (rc < 0) return rc;
  char answer[VQ_IDENT_TEXT_MAX + 1] = "";
  char* text = (char*)malloc(VQ_IMPORT_SHORT_BUFFER);
  if (!text) return VQ_E_MEMORY;
  int imported = vqi_string_import_short(h, data, text, VQ_STR_CONVERT);
  int ran = 0;
  rc = imported < 0 ? imported : 0;
  if (rc == 0 && !part->configured) rc = vqi_identification_defn_configure(h, defn);
  if (rc == 0) rc = context_prepare(ctx, part->value_count, part->pattern_count);
  if (rc == 0) {
    for (uint32_t i = 0; i < part->value_count; i++)
      if (part->values[i].dflt_flag) vqi_strlcpy(answer, part->values[i].value, sizeof answer);
  }
  if (rc == 0 && info) rc = vqi_ident_info_reset(h, info, part->value_count);
  int decided = 0;
  if (rc == 0) {
    (void)vqi_utf8_trim(text);
    rc = known_identities(h, part, text, info, answer, &decided);
  }
  if (rc == 0 && !decided) rc = preprocess(h, defn, text, info);
  if (rc == 0 && !decided) {
    ran = vqi_identify_run(h, defn, ctx, text, info, answer);
    if (ran < 0) rc = ran;
  }
  free(text);
  if (rc < 0) return rc;
  int exported = vqi_string_export_short(h, answer, result, VQ_STR_CONVERT);
  if (exported < 0) {
    vqi_string_export_clear(h, result);
    return exported;
  }
  if (imported > 0) return imported;
  if (exported > 0) return exported;
  return ran > 0 ? ran : 0;
}

/* ======================================================================
** Back ends
*/

/* The definition of the current locale at index, run. */
static int identify_index(vq_session* h, uint32_t index, const char* data, char* result,
                          vq_ident_info* info) {
  vq_defn* defn = NULL;
  int rc = vqi_defn_get(h, VQ_DEFN_IDENTIFICATION, index, &defn);
  if (rc != 0) return rc;
  return vqi_identify_prepare(h, defn, (vq_ident_context*)h->ident_context, data, result, info);
}

/* The by-name calls: result emptied, then the lookup (any: also the
** definitions that are not surfaced). */
static int identify_name(vq_session* h, const char* name, uint32_t any, const char* data,
                         char* result, vq_ident_info* info) {
  vqi_string_export_clear(h, result);
  uint32_t index = VQ_IDENT_NONE;
  uint32_t flags = VQ_DEFN_FIND_CONVERT | (any ? VQ_DEFN_FIND_ANY : 0);
  int rc = vqi_defn_index_get_by_name(h, VQ_DEFN_IDENTIFICATION, name, flags, &index);
  if (rc < 0) return rc;
  return identify_index(h, index, data, result, info);
}

int vqx_identify(vq_session* h, const char* ident_defn, const char* data, char* result) {
  return identify_name(h, ident_defn, 0, data, result, NULL);
}

int vqx_identify_by_index(vq_session* h, uint32_t index, const char* data, char* result) {
  vqi_string_export_clear(h, result);
  return identify_index(h, index, data, result, NULL);
}

int vqx_identify_nonsurfaced(vq_session* h, const char* ident_defn, const char* data,
                             char* result) {
  return identify_name(h, ident_defn, 1, data, result, NULL);
}

int vqx_identify_with_info(vq_session* h, const char* ident_defn, const char* data, char* result,
                           vq_ident_info* ident_info) {
  return identify_name(h, ident_defn, 0, data, result, ident_info);
}

int vqx_identify_with_info_nonsurfaced(vq_session* h, const char* ident_defn, const char* data,
                                       char* result, vq_ident_info* ident_info) {
  return identify_name(h, ident_defn, 1, data, result, ident_info);
}
