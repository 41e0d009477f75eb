/*
** Building a speller and spelling a word. Until the ranked speller is
** built, a speller keeps nothing of its word lists and knows no word, so
** every word is answered the way the speller answers a word it has no
** suggestion for: the word itself with the unknown-word score the caller
** passes, when that score reaches the caller's minimum. The answers are
** deterministic, which keeps match codes stable.
*/
#include <stdlib.h>
#include <string.h>

#include "speller_subsystem.h"
#include "vqpm_speller.h"

/* A speller: nothing of the lists is kept. */
struct vqpm_speller {
  uint32_t charset;  /* the character set it was made for */
};

/* Reads one list to its end: reset, then next until it answers a negative
** value, whatever that value is. */
static void list_drain(vqpm_speller_list* list) {
  if (!list) return;
  if (list->reset) list->reset(list);
  if (!list->next) return;
  const char* first = nullptr;
  const char* second = nullptr;
  while (list->next(list, &first, &second) >= 0) {
  }
}

/* See vqpm_speller.h. */
extern "C" int vqpm_speller_create(vqpm_speller** out, const vqpm_speller_params* params) {
  if (out) *out = nullptr;
  if (!speller_subsystem_running()) return -300;
  if (!out || !params) return -202;
  for (int i = 0; i < VQPM_SPELLER_LIST_COUNT; i++) list_drain(params->lists[i]);
  if (params->phase_count == 0 || !params->phases) return -202;
  vqpm_speller* s = (vqpm_speller*)calloc(1, sizeof *s);
  if (!s) return -100;
  s->charset = params->charset;
  *out = s;
  return 0;
}

/* See vqpm_speller.h. */
extern "C" int vqpm_speller_destroy(vqpm_speller* speller) {
  free(speller);
  return 0;
}

/* Puts the first 1024 bytes of text and score into result i of output. */
static void result_put(vqpm_speller_output* output, uint32_t i, const char* text, double score) {
  vqpm_speller_result* r = &output->results[i];
  size_t n = strnlen(text, VQPM_SPELLER_TEXT_MAX);
  memcpy(r->text, text, n);
  r->text[n] = '\0';
  r->first_token = 0;
  r->last_token = 0;
  r->score = score;
  r->reserved = 0.0;
}

/* See vqpm_speller.h. A word of a speller made here has no suggestion: it
** stays as typed with kept_score, kept only when that score is not below
** min_score - 1e-10 and there is room for one result. */
extern "C" int vqpm_speller_spell(vqpm_speller* speller, const char* word, double min_score,
                                  double kept_score, uint32_t max_per_token, uint32_t max_results,
                                  uint32_t normalise, double char_weight,
                                  vqpm_speller_output* output, int* no_suggestions) {
  (void)max_per_token;
  (void)normalise;
  (void)char_weight;
  if (no_suggestions) *no_suggestions = 1;
  if (output) output->count = 0;
  if (!word || !output) return -202;
  if (output->capacity == 0 || !output->results) return speller ? 0 : -202;
  if (!speller) {
    result_put(output, 0, word, 100.0);
    output->count = 1;
    return 0;
  }
  if (word[0] == '\0') {
    result_put(output, 0, "", 0.0);
    output->count = 1;
    return 0;
  }
  if (kept_score < min_score - 1e-10 || max_results < 1) return 0;
  result_put(output, 0, word, kept_score);
  output->count = 1;
  return 0;
}
