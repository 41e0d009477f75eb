/*
** The identification info object: made by vq_ident_info_init, filled by
** the with-info identification calls (every intermediate value of the
** last run it was given to), read by the vq_ident_info_ getters and freed
** by vq_ident_info_free.
**
** Identified entities are the entity records whose score is not 0; index
** k addresses the (k+1)-th of them in definition order, within the live
** records or within one snapshot. Index checks run in the order snapshot,
** entity, pattern, solution, each giving -800. Getters clear their outputs
** before the checks, except the snapshot pattern-count and pattern-index
** getters, which leave them as they are on failure.
*/
#include <stdlib.h>
#include <string.h>

#include "vqi_encoding.h"
#include "vqi_ident.h"
#include "vqi_util.h"
#include "vqx.h"

[[maybe_unused]] static const char VQ_MODULE[] = "tmidinfo";

/* Exported size of values and categories. */
#define TEXT_EXPORT_SIZE 128u

/* ======================================================================
** Records
*/

static void pattern_record_free(vq_ident_pattern_record* p) {
  vqi_solution_list_destroy(&p->solutions);
  memset(&p->solutions, 0, sizeof p->solutions);
}

static void entities_free(vq_ident_entity_record* entities, uint32_t count) {
  if (!entities) return;
  for (uint32_t i = 0; i < count; i++) {
    for (uint32_t j = 0; j < entities[i].pattern_count; j++)
      pattern_record_free(&entities[i].patterns[j]);
    free(entities[i].patterns);
  }
  free(entities);
}

/* Everything a run left, released; the info is empty afterwards. */
static void info_clear(vq_session* h, vq_ident_info* info) {
  entities_free(info->entities, info->entity_count);
  info->entities = NULL;
  for (uint32_t s = 0; s < info->snapshot_count; s++)
    entities_free(info->snapshots[s], info->entity_count);
  free(info->snapshots);
  info->snapshots = NULL;
  info->snapshot_count = 0;
  info->entity_count = 0;
  free(info->preproc_results);
  info->preproc_results = NULL;
  info->preproc_count = 0;
  info->preproc_any_matched = 0;
  free(info->abandoned);
  info->abandoned = NULL;
  info->abandoned_count = 0;
  if (info->chop_made) vqi_chop_result_free(&info->chop_result);
  memset(&info->chop_result, 0, sizeof info->chop_result);
  info->chop_made = 0;
  if (info->chopped_made) vqi_chop_result_free(&info->chopped_copy);
  memset(&info->chopped_copy, 0, sizeof info->chopped_copy);
  info->chopped_made = 0;
  if (info->word_list) (void)vqi_word_list_free(h, info->word_list, 1);
  info->word_list = NULL;
  (void)vqi_morph_analyzer_info_free(info->morph_info);
  info->morph_info = NULL;
  info->known_identity[0] = '\0';
  info->known_identity_index = VQ_IDENT_NONE;
}

/* See vqi_ident.h. */
int vqi_ident_info_create(vq_ident_info** out) {
  vq_ident_info* info = (vq_ident_info*)calloc(1, sizeof *info);
  *out = info;
  if (!info) return VQ_E_MEMORY;
  info->known_identity_index = VQ_IDENT_NONE;
  return 0;
}

/* See vqi_ident.h. */
void vqi_ident_info_free(vq_session* h, vq_ident_info* info) {
  if (!info) return;
  info_clear(h, info);
  free(info);
}

/* See vqi_ident.h. */
int vqi_ident_info_reset(vq_session* h, vq_ident_info* info, uint32_t value_count) {
  info_clear(h, info);
  if (value_count) {
    info->entities = (vq_ident_entity_record*)calloc(value_count, sizeof *info->entities);
    if (!info->entities) return VQ_E_MEMORY;
    info->entity_count = value_count;
  }
  return vqi_morph_analyzer_info_create(&info->morph_info);
}

/* Deep copy of one entity record into to (zeroed). */
static int entity_copy(vq_session* h, const vq_ident_entity_record* from,
                       vq_ident_entity_record* to) {
  memcpy(to->value, from->value, sizeof to->value);
  to->score = from->score;
  to->stop_flag = from->stop_flag;
  if (from->pattern_count == 0) return 0;
  to->patterns = (vq_ident_pattern_record*)calloc(from->pattern_count, sizeof *to->patterns);
  if (!to->patterns) return VQ_E_MEMORY;
  for (uint32_t j = 0; j < from->pattern_count; j++) {
    vq_ident_pattern_record* p = &to->patterns[j];
    *p = from->patterns[j];
    memset(&p->solutions, 0, sizeof p->solutions);
    to->pattern_count = j + 1;
    int rc = vqi_solution_list_copy(h, &from->patterns[j].solutions, &p->solutions);
    if (rc < 0) {
      memset(&p->solutions, 0, sizeof p->solutions);
      return rc;
    }
  }
  return 0;
}

/* See vqi_ident.h. */
int vqi_ident_info_snapshot(vq_session* h, vq_ident_info* info) {
  vq_ident_entity_record** grown = (vq_ident_entity_record**)realloc(
      info->snapshots, (info->snapshot_count + 1) * sizeof *grown);
  if (!grown) return VQ_E_MEMORY;
  info->snapshots = grown;
  vq_ident_entity_record* copy = NULL;
  if (info->entity_count) {
    copy = (vq_ident_entity_record*)calloc(info->entity_count, sizeof *copy);
    if (!copy) return VQ_E_MEMORY;
  }
  info->snapshots[info->snapshot_count++] = copy;
  for (uint32_t i = 0; i < info->entity_count; i++) {
    int rc = entity_copy(h, &info->entities[i], &copy[i]);
    if (rc < 0) return rc;
  }
  return 0;
}

/* See vqi_ident.h. */
int vqi_ident_info_abandoned_add(vq_ident_info* info, uint32_t pattern) {
  uint32_t* grown =
      (uint32_t*)realloc(info->abandoned, (info->abandoned_count + 1) * sizeof *grown);
  if (!grown) return VQ_E_MEMORY;
  info->abandoned = grown;
  info->abandoned[info->abandoned_count++] = pattern;
  return 0;
}

/* See vqi_ident.h. */
int vqi_ident_info_record(vq_session* h, vq_ident_info* info, uint32_t entity, const char* value,
                          int32_t score, const vq_ident_pattern* pattern,
                          const vq_solution_list* solutions, const char* pattern_string) {
  if (entity >= info->entity_count) return 0;
  vq_ident_entity_record* e = &info->entities[entity];
  vq_ident_pattern_record* grown = (vq_ident_pattern_record*)realloc(
      e->patterns, (e->pattern_count + 1) * sizeof *grown);
  if (!grown) return VQ_E_MEMORY;
  e->patterns = grown;
  vq_ident_pattern_record* p = &e->patterns[e->pattern_count];
  memset(p, 0, sizeof *p);
  if (solutions) {
    int rc = vqi_solution_list_copy(h, solutions, &p->solutions);
    if (rc < 0) {
      memset(&p->solutions, 0, sizeof p->solutions);
      return rc;
    }
  }
  e->pattern_count++;
  vqi_strlcpy(e->value, value, sizeof e->value);
  e->score = score;
  e->stop_flag = pattern->stop;
  p->pattern_index = pattern->position;
  vqi_strlcpy(p->root_category, pattern->root_cat, sizeof p->root_category);
  vqi_strlcpy(p->sought_category, pattern->sought_cat, sizeof p->sought_category);
  p->weight = (int32_t)pattern->weight;
  p->stop_flag = pattern->stop;
  vqi_strlcpy(p->pattern_string, pattern_string ? pattern_string : "", VQ_IDENT_STRING_MAX + 1);
  return 0;
}

/* ======================================================================
** Lookups
*/

/* The records of snapshot s (or the live ones for none). */
static int records_of(const vq_ident_info* info, const uint32_t* s,
                      const vq_ident_entity_record** out) {
  *out = NULL;
  if (s) {
    if (*s >= info->snapshot_count) return VQ_E_RANGE;
    *out = info->snapshots[*s];
  } else {
    *out = info->entities;
  }
  return 0;
}

static uint32_t identified_count(const vq_ident_info* info,
                                 const vq_ident_entity_record* records) {
  uint32_t n = 0;
  for (uint32_t i = 0; records && i < info->entity_count; i++)
    if (records[i].score != 0) n++;
  return n;
}

/* Identified entity k of snapshot s (or the live records). */
static int entity_of(const vq_ident_info* info, const uint32_t* s, uint32_t k,
                     const vq_ident_entity_record** out) {
  const vq_ident_entity_record* records = NULL;
  int rc = records_of(info, s, &records);
  if (rc < 0) return rc;
  uint32_t seen = 0;
  for (uint32_t i = 0; records && i < info->entity_count; i++) {
    if (records[i].score == 0) continue;
    if (seen++ == k) {
      *out = &records[i];
      return 0;
    }
  }
  return VQ_E_RANGE;
}

static int pattern_of(const vq_ident_info* info, const uint32_t* s, uint32_t k, uint32_t p,
                      const vq_ident_pattern_record** out) {
  const vq_ident_entity_record* e = NULL;
  int rc = entity_of(info, s, k, &e);
  if (rc < 0) return rc;
  if (p >= e->pattern_count) return VQ_E_RANGE;
  *out = &e->patterns[p];
  return 0;
}

static int solution_of(const vq_ident_info* info, const uint32_t* s, uint32_t k, uint32_t p,
                       uint32_t n, vq_solution** out) {
  const vq_ident_pattern_record* r = NULL;
  int rc = pattern_of(info, s, k, p, &r);
  if (rc < 0) return rc;
  if (n >= (uint32_t)vqi_ptrarray_count(&r->solutions)) return VQ_E_RANGE;
  *out = (vq_solution*)vqi_ptrarray_get(&r->solutions, (int32_t)n);
  return *out ? 0 : VQ_E_RANGE;
}

/* A value or category out (at most 128 bytes). */
static int text_out(vq_session* h, const char* text, char* out) {
  return vqi_string_export(h, text, out, TEXT_EXPORT_SIZE, VQ_STR_CONVERT);
}

static int string_out(vq_session* h, const char* text, char* out) {
  return vqi_string_export_short(h, text, out, VQ_STR_CONVERT);
}

/* ======================================================================
** Back ends: life cycle and whole-call getters
*/

int vqx_ident_info_init(vq_session* h, vq_ident_info** ident_info) {
  (void)h;
  return vqi_ident_info_create(ident_info);
}

int vqx_ident_info_free(vq_session* h, vq_ident_info* ident_info) {
  vqi_ident_info_free(h, ident_info);
  return 0;
}

int vqx_ident_info_known_identity_get(vq_session* h, vq_ident_info* ident_info, char* value) {
  vqi_string_export_clear(h, value);
  return text_out(h, ident_info->known_identity, value);
}

int vqx_ident_info_known_identity_index_get(vq_session* h, vq_ident_info* ident_info,
                                            uint32_t* idx) {
  (void)h;
  *idx = ident_info->known_identity_index;
  return 0;
}

int vqx_ident_info_any_preprocessing_regexlib_matched_get(vq_session* h,
                                                          vq_ident_info* ident_info,
                                                          uint32_t* matched) {
  (void)h;
  *matched = ident_info->preproc_any_matched;
  return 0;
}

/* The text and flag of preprocessing result index; "" and 0 with 0 when
** a known identity decided. */
int vqx_ident_info_preprocessed_info_get(vq_session* h, vq_ident_info* ident_info, uint32_t index,
                                         char* preprocessed_string, uint32_t* matched) {
  vqi_string_export_clear(h, preprocessed_string);
  *matched = 0;
  if (ident_info->known_identity_index != VQ_IDENT_NONE) return 0;
  if (index >= ident_info->preproc_count) return VQ_E_RANGE;
  const vq_ident_preproc_result* r = &ident_info->preproc_results[index];
  int rc = string_out(h, r->text, preprocessed_string);
  if (rc < 0) return rc;
  *matched = r->matched;
  return rc;
}

static uint32_t chopped_count(const vq_ident_info* info) {
  if (!info->chopped_made) return 0;
  int32_t n = vqi_chop_pieces_count(&info->chopped_copy.words);
  return n > 0 ? (uint32_t)n : 0;
}

int vqx_ident_info_chopped_word_list_count_get(vq_session* h, vq_ident_info* ident_info,
                                               uint32_t* count) {
  (void)h;
  *count = chopped_count(ident_info);
  return 0;
}

int vqx_ident_info_chopped_word_get(vq_session* h, vq_ident_info* ident_info, uint32_t index,
                                    char* word) {
  vqi_string_export_clear(h, word);
  if (index >= chopped_count(ident_info)) return VQ_E_RANGE;
  const vq_chop_piece* piece = vqi_chop_pieces_get(&ident_info->chopped_copy.words, (int32_t)index);
  return string_out(h, piece ? piece->text : "", word);
}

int vqx_ident_info_morph_analyzer_info_get(vq_session* h, vq_ident_info* ident_info,
                                           vq_morph_analyzer_info** morph_info) {
  (void)h;
  *morph_info = ident_info->morph_info;
  return 0;
}

int vqx_ident_info_pat_parse_abandoned_get(vq_session* h, vq_ident_info* ident_info,
                                           uint32_t index, uint32_t* value) {
  (void)h;
  *value = 0;
  for (uint32_t i = 0; i < ident_info->abandoned_count; i++)
    if (ident_info->abandoned[i] == index) *value = 1;
  return 0;
}

int vqx_ident_info_id_count_get(vq_session* h, vq_ident_info* ident_info, uint32_t* count) {
  (void)h;
  *count = identified_count(ident_info, ident_info->entities);
  return 0;
}

int vqx_ident_info_snapshot_count_get(vq_session* h, vq_ident_info* ident_info,
                                      uint32_t* count) {
  (void)h;
  *count = ident_info->snapshot_count;
  return 0;
}

/* ======================================================================
** Back ends: identified entities (s none) and snapshots (s given)
*/

static int id_value(vq_session* h, vq_ident_info* info, const uint32_t* s, uint32_t k,
                    char* value) {
  vqi_string_export_clear(h, value);
  const vq_ident_entity_record* e = NULL;
  int rc = entity_of(info, s, k, &e);
  return rc < 0 ? rc : text_out(h, e->value, value);
}

static int id_score(vq_ident_info* info, const uint32_t* s, uint32_t k, int32_t* score) {
  *score = 0;
  const vq_ident_entity_record* e = NULL;
  int rc = entity_of(info, s, k, &e);
  if (rc == 0) *score = e->score;
  return rc;
}

static int id_stop(vq_ident_info* info, const uint32_t* s, uint32_t k, uint32_t* stop) {
  *stop = 0;
  const vq_ident_entity_record* e = NULL;
  int rc = entity_of(info, s, k, &e);
  if (rc == 0) *stop = e->stop_flag;
  return rc;
}

/* which: 0 root, 1 sought, 2 pattern string. */
static int pattern_text(vq_session* h, vq_ident_info* info, const uint32_t* s, uint32_t k,
                        uint32_t p, int which, char* out) {
  vqi_string_export_clear(h, out);
  const vq_ident_pattern_record* r = NULL;
  int rc = pattern_of(info, s, k, p, &r);
  if (rc < 0) return rc;
  if (which == 2) return string_out(h, r->pattern_string, out);
  return text_out(h, which ? r->sought_category : r->root_category, out);
}

static int pattern_weight(vq_ident_info* info, const uint32_t* s, uint32_t k, uint32_t p,
                          int32_t* weight) {
  *weight = 0;
  const vq_ident_pattern_record* r = NULL;
  int rc = pattern_of(info, s, k, p, &r);
  if (rc == 0) *weight = r->weight;
  return rc;
}

static int pattern_stop(vq_ident_info* info, const uint32_t* s, uint32_t k, uint32_t p,
                        uint32_t* stop) {
  *stop = 0;
  const vq_ident_pattern_record* r = NULL;
  int rc = pattern_of(info, s, k, p, &r);
  if (rc == 0) *stop = r->stop_flag;
  return rc;
}

static int solution_count(vq_ident_info* info, const uint32_t* s, uint32_t k, uint32_t p,
                          uint32_t* count) {
  *count = 0;
  const vq_ident_pattern_record* r = NULL;
  int rc = pattern_of(info, s, k, p, &r);
  if (rc == 0) *count = (uint32_t)vqi_ptrarray_count(&r->solutions);
  return rc;
}

static int solution_score(vq_ident_info* info, const uint32_t* s, uint32_t k, uint32_t p,
                          uint32_t n, int32_t* score) {
  *score = 0;
  vq_solution* solution = NULL;
  int rc = solution_of(info, s, k, p, n, &solution);
  if (rc < 0) return rc;
  return vqi_solution_score_get(solution, score);
}

static int solution_rule(vq_session* h, vq_ident_info* info, const uint32_t* s, uint32_t k,
                         uint32_t p, uint32_t n, vq_solution_rule** rule) {
  *rule = NULL;
  vq_solution* solution = NULL;
  int rc = solution_of(info, s, k, p, n, &solution);
  if (rc < 0) return rc;
  rc = vqi_solution_rule_create(h, solution, rule);
  return rc < 0 ? rc : 0;
}

int vqx_ident_info_id_value_get(vq_session* h, vq_ident_info* ident_info, uint32_t k,
                                char* value) {
  return id_value(h, ident_info, NULL, k, value);
}
int vqx_ident_info_id_score_get(vq_session* h, vq_ident_info* ident_info, uint32_t k,
                                int32_t* score) {
  (void)h;
  return id_score(ident_info, NULL, k, score);
}
int vqx_ident_info_id_stop_flag_get(vq_session* h, vq_ident_info* ident_info, uint32_t k,
                                    uint32_t* stop_flag) {
  (void)h;
  return id_stop(ident_info, NULL, k, stop_flag);
}
int vqx_ident_info_id_pattern_count_get(vq_session* h, vq_ident_info* ident_info, uint32_t k,
                                        uint32_t* count) {
  (void)h;
  *count = 0;
  const vq_ident_entity_record* e = NULL;
  int rc = entity_of(ident_info, NULL, k, &e);
  if (rc == 0) *count = e->pattern_count;
  return rc;
}
int vqx_ident_info_id_pattern_root_cat_get(vq_session* h, vq_ident_info* ident_info, uint32_t k,
                                           uint32_t p, char* cat) {
  return pattern_text(h, ident_info, NULL, k, p, 0, cat);
}
int vqx_ident_info_id_pattern_sought_cat_get(vq_session* h, vq_ident_info* ident_info,
                                             uint32_t k, uint32_t p, char* cat) {
  return pattern_text(h, ident_info, NULL, k, p, 1, cat);
}
int vqx_ident_info_id_pattern_string_get(vq_session* h, vq_ident_info* ident_info, uint32_t k,
                                         uint32_t p, char* pat_string) {
  return pattern_text(h, ident_info, NULL, k, p, 2, pat_string);
}
int vqx_ident_info_id_pattern_weight_get(vq_session* h, vq_ident_info* ident_info, uint32_t k,
                                         uint32_t p, int32_t* weight) {
  (void)h;
  return pattern_weight(ident_info, NULL, k, p, weight);
}
int vqx_ident_info_id_pattern_stop_flag_get(vq_session* h, vq_ident_info* ident_info,
                                            uint32_t k, uint32_t p, uint32_t* stop_flag) {
  (void)h;
  return pattern_stop(ident_info, NULL, k, p, stop_flag);
}
int vqx_ident_info_id_pattern_solution_count_get(vq_session* h, vq_ident_info* ident_info,
                                                 uint32_t k, uint32_t p, uint32_t* count) {
  (void)h;
  return solution_count(ident_info, NULL, k, p, count);
}
int vqx_ident_info_id_pattern_solution_score_get(vq_session* h, vq_ident_info* info, uint32_t k,
                                                 uint32_t p, uint32_t n, int32_t* score) {
  (void)h;
  return solution_score(info, NULL, k, p, n, score);
}
int vqx_ident_info_id_pattern_solution_rule_get(vq_session* h, vq_ident_info* ident_info,
                                                uint32_t k, uint32_t p, uint32_t n,
                                                vq_solution_rule** rule) {
  return solution_rule(h, ident_info, NULL, k, p, n, rule);
}

/* The words of the rule over the info's chop result; 0 for any
** non-negative code. */
int vqx_ident_info_id_pattern_solution_rule_string_get(vq_session* h, vq_ident_info* ident_info,
                                                       vq_solution_rule* rule,
                                                       char* rule_string) {
  vqi_string_export_clear(h, rule_string);
  if (!ident_info->chop_made) return 0;
  char* text = (char*)malloc(VQ_CHOP_TEXT_BUFFER);
  if (!text) return VQ_E_MEMORY;
  int rc = vqi_solution_rule_string_get(rule, &ident_info->chop_result, text);
  if (rc >= 0) rc = string_out(h, text, rule_string);
  free(text);
  return rc < 0 ? rc : 0;
}

int vqx_ident_info_snapshot_id_count_get(vq_session* h, vq_ident_info* ident_info, uint32_t s,
                                         uint32_t* count) {
  (void)h;
  *count = 0;
  const vq_ident_entity_record* records = NULL;
  int rc = records_of(ident_info, &s, &records);
  if (rc == 0) *count = identified_count(ident_info, records);
  return rc;
}
int vqx_ident_info_snapshot_id_value_get(vq_session* h, vq_ident_info* ident_info, uint32_t s,
                                         uint32_t k, char* value) {
  return id_value(h, ident_info, &s, k, value);
}
int vqx_ident_info_snapshot_id_score_get(vq_session* h, vq_ident_info* ident_info, uint32_t s,
                                         uint32_t k, int32_t* score) {
  (void)h;
  return id_score(ident_info, &s, k, score);
}
int vqx_ident_info_snapshot_id_stop_flag_get(vq_session* h, vq_ident_info* ident_info,
                                             uint32_t s, uint32_t k, uint32_t* stop_flag) {
  (void)h;
  return id_stop(ident_info, &s, k, stop_flag);
}
/* The count is left as it is on failure. */
int vqx_ident_info_snapshot_id_pattern_count_get(vq_session* h, vq_ident_info* ident_info,
                                                 uint32_t s, uint32_t k, uint32_t* count) {
  (void)h;
  const vq_ident_entity_record* e = NULL;
  int rc = entity_of(ident_info, &s, k, &e);
  if (rc == 0) *count = e->pattern_count;
  return rc;
}
/* The index is left as it is on failure. */
int vqx_ident_info_snapshot_id_pattern_pat_index_in_defn_get(vq_session* h,
                                                             vq_ident_info* ident_info,
                                                             uint32_t s, uint32_t k, uint32_t p,
                                                             uint32_t* pat_ind_defn) {
  (void)h;
  const vq_ident_pattern_record* r = NULL;
  int rc = pattern_of(ident_info, &s, k, p, &r);
  if (rc == 0) *pat_ind_defn = r->pattern_index;
  return rc;
}
int vqx_ident_info_snapshot_id_pattern_root_cat_get(vq_session* h, vq_ident_info* ident_info,
                                                    uint32_t s, uint32_t k, uint32_t p,
                                                    char* cat) {
  return pattern_text(h, ident_info, &s, k, p, 0, cat);
}
int vqx_ident_info_snapshot_id_pattern_sought_cat_get(vq_session* h, vq_ident_info* ident_info,
                                                      uint32_t s, uint32_t k, uint32_t p,
                                                      char* cat) {
  return pattern_text(h, ident_info, &s, k, p, 1, cat);
}
int vqx_ident_info_snapshot_id_pattern_string_get(vq_session* h, vq_ident_info* ident_info,
                                                  uint32_t s, uint32_t k, uint32_t p,
                                                  char* pat_string) {
  return pattern_text(h, ident_info, &s, k, p, 2, pat_string);
}
int vqx_ident_info_snapshot_id_pattern_weight_get(vq_session* h, vq_ident_info* ident_info,
                                                  uint32_t s, uint32_t k, uint32_t p,
                                                  int32_t* weight) {
  (void)h;
  return pattern_weight(ident_info, &s, k, p, weight);
}
int vqx_ident_info_snapshot_id_pattern_stop_flag_get(vq_session* h, vq_ident_info* ident_info,
                                                     uint32_t s, uint32_t k, uint32_t p,
                                                     uint32_t* stop_flag) {
  (void)h;
  return pattern_stop(ident_info, &s, k, p, stop_flag);
}
int vqx_ident_info_snapshot_id_pattern_solution_count_get(vq_session* h,
                                                          vq_ident_info* ident_info, uint32_t s,
                                                          uint32_t k, uint32_t p,
                                                          uint32_t* count) {
  (void)h;
  return solution_count(ident_info, &s, k, p, count);
}
int vqx_ident_info_snapshot_id_pattern_solution_score_get(vq_session* h,
                                                          vq_ident_info* ident_info, uint32_t s,
                                                          uint32_t k, uint32_t p, uint32_t n,
                                                          int32_t* score) {
  (void)h;
  return solution_score(ident_info, &s, k, p, n, score);
}
int vqx_ident_info_snapshot_id_pattern_solution_rule_get(vq_session* h,
                                                         vq_ident_info* ident_info, uint32_t s,
                                                         uint32_t k, uint32_t p, uint32_t n,
                                                         vq_solution_rule** rule) {
  return solution_rule(h, ident_info, &s, k, p, n, rule);
}
