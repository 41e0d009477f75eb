/*
** The public parse info (vq_parse_info): made empty by vq_parse_info_init,
** filled by one vq_parse_with_info call, read by the getters below and
** freed by vq_parse_info_free.
**
** The info owns everything it shows: its pre-processing entries, both chop
** results, copies of the parse's solutions (in storage of their own), the
** token names and the analysis record. A later parse on the same handle
** therefore changes nothing the info shows, and freeing the info releases
** nothing of a later parse.
**
** The getters take no lock (an info is private to its caller). Out texts
** are emptied and out numbers set to 0 (indexes to -1) before anything
** else; an info that no parse filled reports empty values.
**
** Tested by parse_test.cc.
*/
#include <stdlib.h>
#include <string.h>

#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_morph.h"
#include "vqi_parse.h"
#include "vqi_parser.h"

[[maybe_unused]] static const char VQ_MODULE[] = "tmpinfo";

/* ======================================================================
** Life cycle
*/

int vqi_parse_info_create(vq_parse_info** out) {
  *out = NULL;
  vq_parse_info* info = (vq_parse_info*)calloc(1, sizeof *info);
  if (!info) return VQ_E_MEMORY;
  if (vqi_morph_analyzer_info_create(&info->morph_info) != 0) {
    free(info);
    return VQ_E_MEMORY;
  }
  info->best_index = -1;
  *out = info;
  return 0;
}

/* Frees what a parse put into the info; the analysis record stays. */
static void contents_free(vq_parse_info* info) {
  free(info->preprocessed);
  info->preprocessed = NULL;
  info->preprocessed_count = 0;
  info->any_preprocessing_matched = 0;
  info->preprocessed_string[0] = '\0';
  if (info->chop_result_made) vqi_chop_result_free(&info->chop_result);
  if (info->chopped_made) vqi_chop_result_free(&info->chopped);
  info->chop_result_made = info->chopped_made = 0;
  if (info->solutions_made) vqi_solution_list_destroy(&info->solutions);
  memset(&info->solutions, 0, sizeof info->solutions);
  info->solutions_made = 0;
  info->best_index = -1;
  free(info->token_names);
  info->token_names = NULL;
  info->token_name_count = 0;
  info->abandoned = 0;
  info->filled = 0;
}

/* See vqi_parse.h; a none info is accepted. */
void vqi_parse_info_reset(vq_parse_info* info) {
  if (!info) return;
  contents_free(info);
  vq_morph_analyzer_info* fresh = NULL;
  if (vqi_morph_analyzer_info_create(&fresh) == 0) {
    (void)vqi_morph_analyzer_info_free(info->morph_info);
    info->morph_info = fresh;
  }
}

/* Frees the info and everything it owns; none accepted. */
void vqi_parse_info_free(vq_parse_info* info) {
  if (!info) return;
  contents_free(info);
  (void)vqi_morph_analyzer_info_free(info->morph_info);
  free(info);
}

/* Copies the run's solutions into the info (own storage) and notes the
** position of best; 0 or the copy's failure (no solutions kept then). */
int vqi_parse_info_solutions_keep(vq_session* h, vq_parse_info* info,
                                  const vq_solution_list* list, const vq_solution* best) {
  info->best_index = -1;
  int rc = vqi_solution_list_copy(h, list, &info->solutions);
  if (rc != 0) {
    memset(&info->solutions, 0, sizeof info->solutions);
    return rc;
  }
  info->solutions_made = 1;
  for (int32_t i = 0; best && i < vqi_ptrarray_count(list); i++)
    if (vqi_ptrarray_get(list, i) == best) info->best_index = i;
  return 0;
}

/* ======================================================================
** Helpers of the getters
*/

static int32_t solution_count(const vq_parse_info* info) {
  return info->solutions_made ? vqi_ptrarray_count(&info->solutions) : 0;
}

/* Solution i of the info's copies. */
static vq_solution* solution_at(const vq_parse_info* info, int32_t i) {
  return (vq_solution*)vqi_ptrarray_get(&info->solutions, i);
}

/* Number of words of the info's chop copy taken before analysis. */
static int32_t chopped_count(const vq_parse_info* info) {
  return info->chopped_made ? vqi_chop_pieces_count(&info->chopped.words) : 0;
}

/* ======================================================================
** Back ends
*/

int vqx_parse_info_init(vq_session* h, vq_parse_info** parse_info) {
  (void)h;
  return vqi_parse_info_create(parse_info);
}

/* Frees the info; none accepted. 0. */
int vqx_parse_info_free(vq_session* h, vq_parse_info* parse_info) {
  (void)h;
  vqi_parse_info_free(parse_info);
  return 0;
}

/* 1 when the parse ended at the resource limit. */
int vqx_parse_info_abandoned_flag_get(vq_session* h, vq_parse_info* parse_info,
                                      uint32_t* abandoned) {
  (void)h;
  *abandoned = parse_info->abandoned;
  return 0;
}

/* 1 when a pre-processing library matched. */
int vqx_parse_info_any_preprocessing_regexlib_matched_get(vq_session* h,
                                                          vq_parse_info* parse_info,
                                                          uint32_t* matched) {
  (void)h;
  *matched = parse_info->any_preprocessing_matched;
  return 0;
}

/* The value after pre-processing, exported. */
int vqx_parse_info_preprocessed_string_get(vq_session* h, vq_parse_info* parse_info,
                                           char* preprocessed_string) {
  vqi_string_export_clear(h, preprocessed_string);
  int rc = vqi_string_export_short(h, parse_info->preprocessed_string, preprocessed_string,
                                   VQ_STR_CONVERT);
  return rc < 0 ? rc : 0;
}

/* Text and matched flag of pre-processing step index; empty and 0 for
** index 0 of an info without steps; -800 past the steps. */
int vqx_parse_info_preprocessed_info_get(vq_session* h, vq_parse_info* parse_info,
                                         uint32_t index, char* preprocessed_string,
                                         uint32_t* matched) {
  vqi_string_export_clear(h, preprocessed_string);
  *matched = 0;
  if (parse_info->preprocessed_count == 0 && index == 0) return 0;
  if (index >= parse_info->preprocessed_count) return VQ_E_RANGE;
  const vq_parse_preprocessed_entry* entry = &parse_info->preprocessed[index];
  int rc = vqi_string_export_short(h, entry->text, preprocessed_string, VQ_STR_CONVERT);
  if (rc < 0) return rc;
  *matched = entry->matched;
  return 0;
}

/* Number of words as chopped. */
int vqx_parse_info_chopped_word_list_count_get(vq_session* h, vq_parse_info* parse_info,
                                               uint32_t* count) {
  (void)h;
  *count = (uint32_t)chopped_count(parse_info);
  return 0;
}

/* Word index as chopped, exported; -800 past the words. */
int vqx_parse_info_chopped_word_get(vq_session* h, vq_parse_info* parse_info, uint32_t index,
                                    char* word) {
  vqi_string_export_clear(h, word);
  if (index >= (uint32_t)chopped_count(parse_info)) return VQ_E_RANGE;
  const vq_chop_piece* piece = vqi_chop_pieces_get(&parse_info->chopped.words, (int32_t)index);
  int rc = vqi_string_export_short(h, piece ? piece->text : "", word, VQ_STR_CONVERT);
  return rc < 0 ? rc : 0;
}

/* The analysis record, which stays the info's. */
int vqx_parse_info_morph_analyzer_info_get(vq_session* h, vq_parse_info* parse_info,
                                           vq_morph_analyzer_info** morph_info) {
  (void)h;
  *morph_info = parse_info->morph_info;
  return 0;
}

/* Number of solutions. */
int vqx_parse_info_solution_list_count_get(vq_session* h, vq_parse_info* parse_info,
                                           uint32_t* count) {
  (void)h;
  *count = (uint32_t)solution_count(parse_info);
  return 0;
}

/* Score of solution index; -800 past the solutions. */
int vqx_parse_info_solution_score_get(vq_session* h, vq_parse_info* parse_info, uint32_t index,
                                      int32_t* score) {
  (void)h;
  *score = 0;
  if (index >= (uint32_t)solution_count(parse_info)) return VQ_E_RANGE;
  return vqi_solution_score_get(solution_at(parse_info, (int32_t)index), score);
}

/* A new rule for the root of solution index (the caller frees it);
** -800 past the solutions. */
int vqx_parse_info_solution_rule_get(vq_session* h, vq_parse_info* parse_info, uint32_t index,
                                     vq_solution_rule** rule) {
  *rule = NULL;
  if (index >= (uint32_t)solution_count(parse_info)) return VQ_E_RANGE;
  return vqi_solution_rule_create(h, solution_at(parse_info, (int32_t)index), rule);
}

/* Position of the best solution, -1 without one. */
int vqx_parse_info_best_solution_index_get(vq_session* h, vq_parse_info* parse_info,
                                           int32_t* index) {
  (void)h;
  *index = parse_info->best_index;
  return 0;
}

/* Score of the best solution, 0 without one. */
int vqx_parse_info_best_solution_score_get(vq_session* h, vq_parse_info* parse_info,
                                           int32_t* score) {
  (void)h;
  *score = 0;
  if (parse_info->best_index < 0 || parse_info->best_index >= solution_count(parse_info))
    return 0;
  return vqi_solution_score_get(solution_at(parse_info, parse_info->best_index), score);
}

/* A new rule for the best solution (the caller frees it); none and 0
** without one. */
int vqx_parse_info_best_solution_rule_get(vq_session* h, vq_parse_info* parse_info,
                                          vq_solution_rule** rule) {
  *rule = NULL;
  if (parse_info->best_index < 0 || parse_info->best_index >= solution_count(parse_info))
    return 0;
  return vqi_solution_rule_create(h, solution_at(parse_info, parse_info->best_index), rule);
}

/* Data-type token name of definition token index, exported; -800 past
** the tokens. */
int vqx_parse_info_token_name_get(vq_session* h, vq_parse_info* parse_info, uint32_t index,
                                  char* name) {
  vqi_string_export_clear(h, name);
  if (index >= parse_info->token_name_count) return VQ_E_RANGE;
  int rc = vqi_string_export_short(h, parse_info->token_names[index], name, VQ_STR_CONVERT);
  return rc < 0 ? rc : 0;
}

/* The words the rule covers in the info's chop result, exported (its
** warnings are not returned). */
int vqx_parse_solution_rule_string_get(vq_session* h, vq_parse_info* parse_info,
                                       vq_solution_rule* rule, char* rule_string) {
  vqi_string_export_clear(h, rule_string);
  if (!parse_info->chop_result_made) return 0;
  char* text = (char*)malloc(VQ_CHOP_TEXT_BUFFER);
  if (!text) return VQ_E_MEMORY;
  int rc = vqi_solution_rule_string_get(rule, &parse_info->chop_result, text);
  if (rc >= 0) rc = vqi_string_export_short(h, text, rule_string, VQ_STR_CONVERT);
  free(text);
  return rc < 0 ? rc : 0;
}
