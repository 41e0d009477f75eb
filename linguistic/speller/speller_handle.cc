/*
** The speller handle and the spelling of one word through it. A handle
** holds the ranked speller that creation loaded, the records the ranked
** spelling reuses, the candidate pool and the score table. Spelling clamps
** its arguments to what the handle and the output can hold, runs the
** ranked spelling as a protected call under the handle's mutex (one word
** at a time per handle, whichever thread asks), and combines the per-token
** candidates into whole results (speller_combine.cc). Tested by
** speller_handle_test.cc.
*/
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "p_error.h"
#include "p_track.h"
#include "speller_handle.h"

/* A zeroed tracked block, NULL when memory fails (no report). */
static void* zeroed_block(uint64_t n) {
  if (n == 0 || n > 0xFFFFFFF0ull) return nullptr;
  void* b = track_alloc((uint32_t)n);
  if (b != nullptr) memset(b, 0, (size_t)n);
  return b;
}

/* See speller_handle.h. */
extern "C" vqpm_speller* alloc_speller_handle(uint32_t max_suggestions) {
  vqpm_speller* h = (vqpm_speller*)zeroed_block(sizeof(vqpm_speller));
  if (h == nullptr) return nullptr;
  h->max_per_token = max_suggestions > 0 ? max_suggestions : 1;
  h->pool_size = SPELLER_MAX_TOKENS * h->max_per_token;
  h->pool = (vqpm_speller_result*)zeroed_block((uint64_t)h->pool_size * sizeof(vqpm_speller_result));
  h->score_table = (double*)zeroed_block(SPELLER_SCORE_TABLE * sizeof(double));
  if (h->pool == nullptr || h->score_table == nullptr || np_mutex_create(&h->lock) != 0) {
    h->lock = nullptr;
    release_speller_handle(h);
    return nullptr;
  }
  return h;
}

/* See speller_handle.h. */
extern "C" uint32_t charset_bf_is_letter(uint32_t charset) {
  return charset == 1 || charset == 2 || charset == 3 || charset == 5;
}

/* See speller_handle.h. */
extern "C" void attach_rspeller(vqpm_speller* h, rspeller* r, uint32_t charset, uint32_t min_word_length,
                                uint32_t skip_digit_words) {
  h->rspeller = r;
  h->limits = init_rspell_limits();
  h->scratch = init_rspell_scratch();
  h->result = init_rspell_result();
  h->limits->min_length = min_word_length;
  h->scratch->session->skip_digits = skip_digit_words != 0;
  h->scratch->bf_letter = charset_bf_is_letter(charset);
}

/* See speller_handle.h. */
extern "C" void fill_score_table(vqpm_speller* h, double scale) {
  double span = log(1.0 + 0.1 * scale);
  for (uint32_t i = 0; i < SPELLER_SCORE_TABLE; i++) h->score_table[i] = (exp(i * span / 10000.0) - 1.0) * 100.0;
}

/* See speller_handle.h. */
extern "C" void release_speller_handle(vqpm_speller* h) {
  if (h == nullptr) return;
  rm_rspell_result(h->result);
  rm_rspell_limits(h->limits);
  rm_rspell_scratch(h->scratch);
  if (h->rspeller != nullptr) rm_rspeller(h->rspeller);
  p_free(h->pool);
  p_free(h->score_table);
  if (h->lock != nullptr) np_mutex_destroy(h->lock);
  p_free(h);
}

/* See vqpm_speller.h. */
extern "C" int vqpm_speller_destroy(vqpm_speller* speller) {
  release_speller_handle(speller);
  return 0;
}

namespace {

/* One spelling, as the protected call sees it. */
struct spelling {
  vqpm_speller* h;
  const char* word;      /* cut to 1024 bytes */
  spell_args args;
  uint32_t normalise;
  double char_weight;
  vqpm_speller_output* output;
  int flag;
};

int spell_protected(void* arg) {
  spelling* s = (spelling*)arg;
  vqpm_speller* h = s->h;
  rspell_result* r = h->result;
  if (h->rspeller != nullptr && r != nullptr) {
    r->score_table = h->score_table;
    r->score_table_size = SPELLER_SCORE_TABLE;
    r->normalise = s->normalise;
    r->char_weight = s->char_weight;
    rspell(r, s->word, h->rspeller, h->limits, h->scratch, 1);
  } else {
    r = nullptr;  // no ranked speller: every word stays as typed
  }
  combine_spelling(h, s->word, r, &s->args, s->output, &s->flag);
  return 0;
}

}  // namespace

/* See vqpm_speller.h. The arguments are clamped before use: max_per_token
** to 1 ... the handle's most, max_results to the output's capacity, and the
** word to its first 1024 bytes. An error raised while the word is spelled
** gives -302 with an empty output. */
extern "C" int vqpm_speller_spell(vqpm_speller* speller, const char* word, double min_score, double kept_score,
                                  uint32_t max_per_token, uint32_t max_results, uint32_t normalise,
                                  double char_weight, vqpm_speller_output* output, int* no_suggestions) {
  if (no_suggestions != nullptr) *no_suggestions = 1;
  if (output != nullptr) output->count = 0;
  if (word == nullptr || output == nullptr) return -202;
  uint32_t capacity = output->results != nullptr ? output->capacity : 0;
  if (capacity == 0) return speller != nullptr ? 0 : -202;
  char cut[VQPM_SPELLER_TEXT_MAX + 1];
  size_t n = strnlen(word, VQPM_SPELLER_TEXT_MAX);
  memcpy(cut, word, n);
  cut[n] = '\0';
  if (speller == nullptr) {
    vqpm_speller_result* r = &output->results[0];
    memcpy(r->text, cut, n + 1);
    r->first_token = r->last_token = 0;
    r->score = 100.0;
    r->reserved = 0.0;
    output->count = 1;
    return 0;
  }
  spelling s{};
  s.h = speller;
  s.word = cut;
  s.args.min_score = min_score;
  s.args.kept_score = kept_score;
  s.args.max_per_token = max_per_token < 1 ? 1 : max_per_token > speller->max_per_token ? speller->max_per_token
                                                                                        : max_per_token;
  s.args.max_results = max_results < capacity ? max_results : capacity;
  s.normalise = normalise;
  s.char_weight = char_weight;
  s.output = output;
  s.flag = 1;
  if (np_mutex_lock(speller->lock) != 0) return -101;
  int rc = p_protected_call(spell_protected, &s);
  track_orphan_thread();
  np_mutex_unlock(speller->lock);
  if (rc != 0) {
    output->count = 0;
    return P_CAUGHT;
  }
  if (no_suggestions != nullptr) *no_suggestions = s.flag;
  return 0;
}
