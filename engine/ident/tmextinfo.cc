/*
** The extraction info object: made by vq_extract_info_init, filled by the
** with-info extraction calls (every intermediate value of the last run it
** was given to: preprocessing, the chopped input before and after known
** words, the known-word phrases, and one iteration per run of the pattern
** search plus a final one with word statuses only), read by the
** vq_extract_info_ getters and freed by vq_extract_info_free.
**
** Index checks run in the order iteration, pattern result, match record,
** kind (-700 for a word match), solution, each giving -800. Getters clear
** their outputs first and change nothing in the info.
*/
#include <stdlib.h>
#include <string.h>

#include "vqi_encoding.h"
#include "vqi_extract.h"
#include "vqi_util.h"
#include "vqx.h"

// Builds a nested record of an extraction run and answers read-only queries about it. The vqi_
// functions grow the tree: an iteration is appended with its pattern results already allocated,
// then match records are appended to one pattern result at a time, and a reset takes everything
// down again. The vqx_ back ends reach iterations, results, matches and solutions through the
// chained lookups iteration_of, result_of, match_of and solution_of, which hold the bounds checks
// for that part of the tree. The chop results are embedded structs rather than pointers, so a
// separate made flag tells whether one holds anything, and it is tested before the struct is read
// or freed.
[[maybe_unused]] static const char VQ_MODULE[] = "tmextinfo";

/* ======================================================================
** Records
*/

static void iteration_free(vq_extract_iteration* it) {
  (void)vqi_morph_analyzer_info_free(it->morph_info);
  it->morph_info = NULL;
  // run_chop lives inside the iteration, so there is no null pointer to test; the flag alone says
  // whether it owns anything to release.
  if (it->run_chop_made) vqi_chop_result_free(&it->run_chop);
  it->run_chop_made = 0;
  for (uint32_t p = 0; p < it->pattern_result_count; p++) {
    vq_extract_pattern_result* r = &it->pattern_results[p];
    // Each match owns its solution list, so the lists go before the matches array that holds them.
    // Word matches have a zeroed list from the memset in vqi_extract_info_match_add and pass
    // through here too.
    for (uint32_t k = 0; k < r->match_count; k++) vqi_solution_list_destroy(&r->matches[k].solutions);
    free(r->matches);
  }
  free(it->pattern_results);
  free(it->word_status);
}

/* See vqi_extract.h. */
void vqi_extract_info_reset(vq_extract_info* info) {
  free(info->preproc_results);
  if (info->chopped_made) vqi_chop_result_free(&info->chopped_input);
  if (info->remaining_made) vqi_chop_result_free(&info->remaining_words);
  free(info->known_words);
  // iteration_free releases what an iteration owns but not the iteration itself, because the
  // iterations sit by value in one array that is freed as a whole afterwards.
  for (uint32_t i = 0; i < info->iteration_count; i++) iteration_free(&info->iterations[i]);
  free(info->iterations);
  // Clears the pointers, counts and made flags together. The info is then as empty as a fresh one
  // from vqi_extract_info_create, so it can be filled again or reset twice without a double free.
  memset(info, 0, sizeof *info);
}

/* See vqi_extract.h. */
int vqi_extract_info_create(vq_extract_info** out) {
  *out = (vq_extract_info*)calloc(1, sizeof **out);
  return *out ? 0 : VQ_E_MEMORY;
}

/* See vqi_extract.h. */
void vqi_extract_info_free(vq_extract_info* info) {
  // Freeing a null info is a no-op; the check is needed because the reset reads the fields
  // straight away.
  if (!info) return;
  vqi_extract_info_reset(info);
  free(info);
}

/* See vqi_extract.h. */
int vqi_extract_info_iteration_add(vq_extract_info* info, uint32_t word_count, uint32_t patterns,
                                   vq_extract_iteration** out) {
  *out = NULL;
  // The array grows by one element per call and realloc may move it. A pointer to an iteration, or
  // to anything stored by value inside it, that was obtained before this call must not be used
  // afterwards. The result goes into a separate variable so that the old array stays owned by the
  // info when realloc fails.
  vq_extract_iteration* grown = (vq_extract_iteration*)realloc(
      info->iterations, (info->iteration_count + 1) * sizeof *grown);
  if (!grown) return VQ_E_MEMORY;
  info->iterations = grown;
  vq_extract_iteration* it = &grown[info->iteration_count];
  // realloc leaves the new element uninitialised. Zeroing it gives a null morph_info and a
  // run_chop_made of 0, which iteration_free relies on when the caller fills in neither.
  memset(it, 0, sizeof *it);
  /* One status per word of the chopped input; past the 128th they stay 0. */
  it->word_status = (uint32_t*)calloc(word_count ? word_count : 1, sizeof *it->word_status);
  // With zero patterns the pointer stays null on purpose, which is why the failure test below
  // looks at it only when patterns is non-zero. word_status takes the other route and asks for at
  // least one element, so a null there always means out of memory.
  it->pattern_results =
      patterns ? (vq_extract_pattern_result*)calloc(patterns, sizeof *it->pattern_results) : NULL;
  if (!it->word_status || (patterns && !it->pattern_results)) {
    // The count has not been raised yet, so this slot is outside the list: a reset will not visit
    // it and the next call overwrites it. The two blocks therefore have to be released here.
    free(it->word_status);
    free(it->pattern_results);
    return VQ_E_MEMORY;
  }
  it->word_status_count = word_count;
  it->pattern_result_count = patterns;
  // Each result starts with its own position as pattern_index; all other fields are zero from
  // calloc, so it begins with no matches and not as a winner.
  for (uint32_t p = 0; p < patterns; p++) it->pattern_results[p].pattern_index = p;
  // Raised last, so that the count covers fully set up iterations only.
  info->iteration_count++;
  *out = it;
  return 0;
}

/* See vqi_extract.h. */
int vqi_extract_info_match_add(vq_session* h, vq_extract_pattern_result* result, uint32_t kind,
                               const char* text, const vq_solution_list* solutions) {
  // Same growth scheme as for iterations: one record per call, and earlier pointers into
  // result->matches may go stale. The result itself must still be in place, so add an iteration's
  // matches before adding the next iteration.
  vq_extract_match_record* grown = (vq_extract_match_record*)realloc(
      result->matches, (result->match_count + 1) * sizeof *grown);
  if (!grown) return VQ_E_MEMORY;
  result->matches = grown;
  vq_extract_match_record* m = &grown[result->match_count];
  memset(m, 0, sizeof *m);
  m->kind = kind;
  // The record keeps its own copy of the text, cut to the size of the text field if it is longer.
  vqi_strlcpy(m->text, text, sizeof m->text);
  // A null list is allowed and leaves the record with zero solutions. Otherwise the record gets a
  // copy, made through the session, which iteration_free later destroys.
  if (solutions) {
    int rc = vqi_solution_list_copy(h, solutions, &m->solutions);
    if (rc < 0) {
      // match_count is still unchanged, so the half-made record stays invisible and the next call
      // reuses its slot.
      memset(&m->solutions, 0, sizeof m->solutions);
      return rc;
    }
  }
  result->match_count++;
  return 0;
}

/* ======================================================================
** Lookups
*/

static int iteration_of(const vq_extract_info* info, uint32_t it, const vq_extract_iteration** out) {
  // Valid numbers run from 0 to iteration_count - 1, so an info without iterations refuses every
  // number, 0 included. The output is written on success only.
  if (it >= info->iteration_count) return VQ_E_RANGE;
  *out = &info->iterations[it];
  return 0;
}

// Builds on iteration_of, so a bad iteration is reported before the pattern is looked at. Here p
// is a position in pattern_results, not a number among the winners.
static int result_of(const vq_extract_info* info, uint32_t it, uint32_t p,
                     const vq_extract_pattern_result** out) {
  const vq_extract_iteration* iteration = NULL;
  int rc = iteration_of(info, it, &iteration);
  if (rc < 0) return rc;
  if (p >= iteration->pattern_result_count) return VQ_E_RANGE;
  *out = &iteration->pattern_results[p];
  return 0;
}

// Last bounds-checked step shared by the word and the parse records; it does not look at the kind,
// which is left to callers that need solutions.
static int match_of(const vq_extract_info* info, uint32_t it, uint32_t p, uint32_t k,
                    const vq_extract_match_record** out) {
  const vq_extract_pattern_result* r = NULL;
  int rc = result_of(info, it, p, &r);
  if (rc < 0) return rc;
  if (k >= r->match_count) return VQ_E_RANGE;
  *out = &r->matches[k];
  return 0;
}

/* Solution s of a parse match record (-700 for a word match). */
static int solution_of(const vq_extract_info* info, uint32_t it, uint32_t p, uint32_t k,
                       uint32_t s, vq_solution** out) {
  const vq_extract_match_record* m = NULL;
  int rc = match_of(info, it, p, k, &m);
  if (rc < 0) return rc;
  // Tested before the solution index, so a word match gives the refusal for any s and not a range
  // error.
  if (m->kind != VQ_EXTRACT_MATCH_PARSE) return VQ_E_REFUSED;
  if (s >= (uint32_t)vqi_ptrarray_count(&m->solutions)) return VQ_E_RANGE;
  *out = (vq_solution*)vqi_ptrarray_get(&m->solutions, (int32_t)s);
  // An empty slot in the list is reported like an index past its end, so callers that get 0 can
  // use the solution without a null test.
  return *out ? 0 : VQ_E_RANGE;
}

// Common way out for text, so that every getter exports with the same conversion flag. Callers
// clear the output first, which leaves an empty string on their error paths.
static int text_out(vq_session* h, const char* text, char* out) {
  return vqi_string_export_short(h, text, out, VQ_STR_CONVERT);
}

// Without the made flag the chop result is not touched and counts as zero words, which makes a
// following index check fail for every index.
static uint32_t word_count(const vq_chop_result* chop, uint32_t made) {
  return made ? (uint32_t)vqi_chop_pieces_count(&chop->words) : 0;
}

/* ======================================================================
** Back ends: life cycle, preprocessing, chopping and known words
*/

int vqx_extract_info_init(vq_session* h, vq_extract_info** info) {
  (void)h;
  return vqi_extract_info_create(info);
}

// A null info is accepted and gives 0, because vqi_extract_info_free ignores it.
int vqx_extract_info_free(vq_session* h, vq_extract_info* info) {
  (void)h;
  vqi_extract_info_free(info);
  return 0;
}

int vqx_extract_info_preproc_rgx_count_get(vq_session* h, vq_extract_info* info, uint32_t* count) {
  (void)h;
  *count = info->preproc_count;
  return 0;
}

// matched is set before the text is exported, so it is valid even when the export returns an
// error.
int vqx_extract_info_preprocessed_info_get(vq_session* h, vq_extract_info* info, uint32_t index,
                                           char* preprocessed_string, uint32_t* matched) {
  vqi_string_export_clear(h, preprocessed_string);
  *matched = 0;
  if (index >= info->preproc_count) return VQ_E_RANGE;
  *matched = info->preproc_results[index].matched;
  return text_out(h, info->preproc_results[index].text, preprocessed_string);
}

int vqx_extract_info_any_preprocessing_regexlib_matched_get(vq_session* h, vq_extract_info* info,
                                                            uint32_t* matched) {
  (void)h;
  *matched = info->preproc_any_matched;
  return 0;
}

/* The remaining words as one text with the leading and trailing separators,
** trimmed. */
int vqx_extract_info_chopped_input_info_get(vq_session* h, vq_extract_info* info,
                                            char* chopped_input_string) {
  vqi_string_export_clear(h, chopped_input_string);
  // No remaining words recorded is not an error: the caller gets 0 and the cleared string.
  if (!info->remaining_made) return 0;
  char* text = (char*)malloc(VQ_CHOP_TEXT_BUFFER);
  if (!text) return VQ_E_MEMORY;
  (void)vqi_chop_result_string_get(text, &info->remaining_words, 1);
  (void)vqi_utf8_trim(text);
  int rc = text_out(h, text, chopped_input_string);
  free(text);
  return rc;
}

// Counts the words before known words were taken out. The valid indexes for
// vqx_extract_info_chopped_word_get come from vqx_extract_info_chopped_word_list_count_get, which
// counts the remaining words and can differ.
int vqx_extract_info_chopped_word_count_get(vq_session* h, vq_extract_info* info,
                                            uint32_t* count) {
  (void)h;
  *count = word_count(&info->chopped_input, info->chopped_made);
  return 0;
}

int vqx_extract_info_chopped_word_list_count_get(vq_session* h, vq_extract_info* info,
                                                 uint32_t* count) {
  (void)h;
  *count = word_count(&info->remaining_words, info->remaining_made);
  return 0;
}

int vqx_extract_info_chopped_word_get(vq_session* h, vq_extract_info* info, uint32_t index,
                                      char* word) {
  vqi_string_export_clear(h, word);
  if (index >= word_count(&info->remaining_words, info->remaining_made)) return VQ_E_RANGE;
  const vq_chop_piece* piece = vqi_chop_pieces_get(&info->remaining_words.words, (int32_t)index);
  return text_out(h, piece->text, word);
}

int vqx_extract_info_known_word_count_get(vq_session* h, vq_extract_info* info, uint32_t* count) {
  (void)h;
  *count = info->known_word_count;
  return 0;
}

int vqx_extract_info_known_word_used_count_get(vq_session* h, vq_extract_info* info,
                                               uint32_t* count) {
  (void)h;
  *count = info->known_word_used_count;
  return 0;
}

int vqx_extract_info_known_word_get(vq_session* h, vq_extract_info* info, uint32_t index,
                                    char* word) {
  vqi_string_export_clear(h, word);
  if (index >= info->known_word_count) return VQ_E_RANGE;
  return text_out(h, info->known_words[index].phrase, word);
}

// The word range is given for every known word, but the scheme name, scheme index and token only
// for a used one. For an unused one the call still returns 0, with *used at 0 and both indexes at
// VQ_EXTRACT_NONE.
int vqx_extract_info_known_word_info_get(vq_session* h, vq_extract_info* info, uint32_t index,
                                         uint32_t* used, char* scheme_name, uint32_t* scheme_idx,
                                         uint32_t* token_index, uint32_t* start_index,
                                         uint32_t* end_index) {
  vqi_string_export_clear(h, scheme_name);
  *used = 0;
  *scheme_idx = VQ_EXTRACT_NONE;
  *token_index = VQ_EXTRACT_NONE;
  *start_index = 0;
  *end_index = 0;
  if (index >= info->known_word_count) return VQ_E_RANGE;
  const vq_extract_known_word* k = &info->known_words[index];
  *start_index = k->first_word;
  *end_index = k->last_word;
  if (!k->used) return 0;
  *used = 1;
  *scheme_idx = k->scheme_position;
  *token_index = k->token;
  return text_out(h, k->scheme_name, scheme_name);
}

/* ======================================================================
** Back ends: iterations
*/

int vqx_extract_info_iteration_count_get(vq_session* h, vq_extract_info* extract_info,
                                         uint32_t* count) {
  (void)h;
  *count = extract_info->iteration_count;
  return 0;
}

int vqx_extract_info_iteration_morph_analyzer_info_get(vq_session* h,
                                                       vq_extract_info* extract_info, uint32_t it,
                                                       vq_morph_analyzer_info** ma_info) {
  (void)h;
  *ma_info = NULL;
  const vq_extract_iteration* iteration = NULL;
  int rc = iteration_of(extract_info, it, &iteration);
  // The pointer is lent, not copied: the info still owns it and releases it in iteration_free, so
  // the caller must not free it or keep it past a reset. It may be null on success when the
  // iteration has none.
  if (rc == 0) *ma_info = iteration->morph_info;
  return rc;
}

// Counts patterns flagged as winners, not match records. The result bounds w in
// vqx_extract_info_iteration_pattern_index_get_by_winner.
int vqx_extract_info_iteration_matched_count_get(vq_session* h, vq_extract_info* extract_info,
                                                 uint32_t it, uint32_t* count) {
  (void)h;
  *count = 0;
  const vq_extract_iteration* iteration = NULL;
  int rc = iteration_of(extract_info, it, &iteration);
  // rc is part of the loop condition because iteration is still null after a failed lookup.
  for (uint32_t p = 0; rc == 0 && p < iteration->pattern_result_count; p++)
    if (iteration->pattern_results[p].winner) (*count)++;
  return rc;
}

// Turns a winner number into the pattern index that the match getters take. With patterns 1 and 4
// flagged, w = 0 gives 1, w = 1 gives 4, and w = 2 runs off the loop and gives the range error.
int vqx_extract_info_iteration_pattern_index_get_by_winner(vq_session* h, vq_extract_info* info,
                                                           uint32_t it, uint32_t w,
                                                           uint32_t* pat_idx) {
  (void)h;
  *pat_idx = VQ_EXTRACT_NONE;
  const vq_extract_iteration* iteration = NULL;
  int rc = iteration_of(info, it, &iteration);
  if (rc < 0) return rc;
  uint32_t seen = 0;
  for (uint32_t p = 0; p < iteration->pattern_result_count; p++) {
    if (!iteration->pattern_results[p].winner) continue;
    // The comparison uses the count before the increment, so numbering starts at 0 and only
    // winners advance it.
    if (seen++ == w) {
      *pat_idx = iteration->pattern_results[p].pattern_index;
      return 0;
    }
  }
  return VQ_E_RANGE;
}

// The winner flag is not consulted, so match records of patterns that did not win are counted as
// well.
int vqx_extract_info_iteration_matched_soln_set_count_get(vq_session* h, vq_extract_info* info,
                                                          uint32_t it, uint32_t p,
                                                          uint32_t* count) {
  (void)h;
  *count = 0;
  const vq_extract_pattern_result* r = NULL;
  int rc = result_of(info, it, p, &r);
  if (rc == 0) *count = r->match_count;
  return rc;
}

int vqx_extract_info_iteration_matched_info_get(vq_session* h, vq_extract_info* extract_info,
                                                uint32_t it, uint32_t p, uint32_t k, char* phrase,
                                                uint32_t* sol_type, uint32_t* sol_count) {
  vqi_string_export_clear(h, phrase);
  *sol_type = 0;
  *sol_count = 0;
  const vq_extract_match_record* m = NULL;
  int rc = match_of(extract_info, it, p, k, &m);
  if (rc < 0) return rc;
  *sol_type = m->kind;
  *sol_count =
      m->kind == VQ_EXTRACT_MATCH_PARSE ? (uint32_t)vqi_ptrarray_count(&m->solutions) : 0;
  return text_out(h, m->text, phrase);
}

/* The best solution's rule: none when the record has no solutions. */
int vqx_extract_info_iteration_pattern_best_solution_rule_get(vq_session* h,
                                                              vq_extract_info* extract_info,
                                                              uint32_t it, uint32_t p, uint32_t k,
                                                              uint32_t s, vq_solution_rule** rule) {
  (void)s;
  *rule = NULL;
  const vq_extract_match_record* m = NULL;
  int rc = match_of(extract_info, it, p, k, &m);
  if (rc < 0) return rc;
  if (m->kind != VQ_EXTRACT_MATCH_PARSE) return VQ_E_REFUSED;
  vq_solution* best = NULL;
  // Either a failure or a null best leads to the fallback, so a list that has solutions still
  // yields one.
  if (vqi_solution_best_get(&m->solutions, &best) < 0 || !best) {
    /* Scores of 0 only: the first solution with the highest is the first. */
    best = (vq_solution*)vqi_ptrarray_get(&m->solutions, 0);
  }
  // An empty list ends here with 0 and a null rule; callers must test the rule and not just the
  // return code.
  if (!best) return 0;
  rc = vqi_solution_rule_create(h, best, rule);
  // Positive codes are folded into 0, so callers see either success or a negative error.
  return rc < 0 ? rc : 0;
}

int vqx_extract_info_iteration_pattern_solution_rule_get(vq_session* h,
                                                         vq_extract_info* extract_info,
                                                         uint32_t it, uint32_t p, uint32_t k,
                                                         uint32_t s, vq_solution_rule** rule) {
  *rule = NULL;
  vq_solution* solution = NULL;
  int rc = solution_of(extract_info, it, p, k, s, &solution);
  if (rc < 0) return rc;
  rc = vqi_solution_rule_create(h, solution, rule);
  return rc < 0 ? rc : 0;
}

int vqx_extract_info_iteration_pattern_solution_score_get(vq_session* h,
                                                          vq_extract_info* extract_info,
                                                          uint32_t it, uint32_t p, uint32_t k,
                                                          uint32_t s, int32_t* score) {
  (void)h;
  *score = 0;
  vq_solution* solution = NULL;
  int rc = solution_of(extract_info, it, p, k, s, &solution);
  if (rc < 0) return rc;
  return vqi_solution_score_get(solution, score);
}

// The rule is rendered against the run_chop of iteration it, so pass the same iteration number the
// rule was fetched with.
int vqx_extract_info_iteration_pattern_solution_rule_string_get(vq_session* h,
                                                                vq_extract_info* extract_info,
                                                                uint32_t it,
                                                                vq_solution_rule* rule, char* str) {
  vqi_string_export_clear(h, str);
  const vq_extract_iteration* iteration = NULL;
  int rc = iteration_of(extract_info, it, &iteration);
  if (rc < 0) return rc;
  // An iteration without a chop of its own, such as one holding word statuses only, gives an empty
  // string and 0.
  if (!iteration->run_chop_made) return 0;
  char* text = (char*)malloc(VQ_CHOP_TEXT_BUFFER);
  if (!text) return VQ_E_MEMORY;
  text[0] = '\0';
  rc = vqi_solution_rule_string_get(rule, &iteration->run_chop, text);
  if (rc >= 0) rc = text_out(h, text, str);
  free(text);
  return rc < 0 ? rc : 0;
}

/* The chopped input rebuilt from all its pieces. */
int vqx_extract_info_iteration_state_string_get(vq_session* h, vq_extract_info* extract_info,
                                                uint32_t it, char* result) {
  vqi_string_export_clear(h, result);
  const vq_extract_iteration* iteration = NULL;
  int rc = iteration_of(extract_info, it, &iteration);
  // One test covers two exits: a bad iteration returns its error, while a missing chopped input
  // returns 0 with the string left empty. The chopped input belongs to the info, so every valid
  // iteration number yields the same text.
  if (rc < 0 || !extract_info->chopped_made) return rc;
  char* text = (char*)malloc(VQ_CHOP_TEXT_BUFFER);
  if (!text) return VQ_E_MEMORY;
  (void)vqi_chop_result_full_string_get(text, &extract_info->chopped_input);
  rc = text_out(h, text, result);
  free(text);
  return rc;
}

int vqx_extract_info_iteration_state_word_count_get(vq_session* h, vq_extract_info* extract_info,
                                                    uint32_t it, uint32_t* count) {
  (void)h;
  *count = 0;
  const vq_extract_iteration* iteration = NULL;
  int rc = iteration_of(extract_info, it, &iteration);
  // The count comes from the shared chopped input, not from the iteration's word_status_count; the
  // iteration number is only checked for range.
  if (rc == 0) *count = word_count(&extract_info->chopped_input, extract_info->chopped_made);
  return rc;
}

/* The word's status and its first and last character in the chopped input
** rendered with its separators (leading and trailing included). */
int vqx_extract_info_iteration_state_word_info_get(vq_session* h, vq_extract_info* extract_info,
                                                   uint32_t it, uint32_t w, uint32_t* status,
                                                   uint32_t* begin_idx, uint32_t* end_idx) {
  (void)h;
  *status = 0;
  *begin_idx = 0;
  *end_idx = 0;
  const vq_extract_iteration* iteration = NULL;
  int rc = iteration_of(extract_info, it, &iteration);
  if (rc < 0) return rc;
  const vq_chop_result* chop = &extract_info->chopped_input;
  // The bound is the number of chopped words. A word inside it but past the iteration's own status
  // array is still accepted and simply reports status 0.
  if (w >= word_count(chop, extract_info->chopped_made)) return VQ_E_RANGE;
  *status = w < iteration->word_status_count ? iteration->word_status[w] : 0;
  const vq_chop_piece* word = vqi_chop_pieces_get(&chop->words, (int32_t)w);
  // Sums the characters standing in front of the word. With a leading separator of 2 characters, a
  // word of 5, a separator of 1 and a word of 3, w = 1 gives 5 + 2 + 1 = 8, so begin is 8 and end
  // is 8 + 3 - 1 = 10. The end is inclusive.
  uint32_t before = 0;
  for (uint32_t i = 0; i < w; i++) before += vqi_chop_pieces_get(&chop->words, (int32_t)i)->char_count;
  for (int32_t i = 0; i < vqi_chop_pieces_count(&chop->separators); i++) {
    const vq_chop_piece* s = vqi_chop_pieces_get(&chop->separators, i);
    // Words and separators are kept in two lists, so a separator's start decides whether it lies
    // before the word; its index in the list is not used for that.
    if (s->start < word->start) before += s->char_count;
  }
  *begin_idx = before;
  *end_idx = before + word->char_count - 1;
  return 0;
}
