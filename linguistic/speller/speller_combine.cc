/*
** Combination of the per-token candidates of a ranked spelling into whole
** results. Every token gets a candidate list in the handle's pool (its
** suggestions, or its own bytes with the kept score), every combination of
** one candidate per token is scored by the token-weighted mean, and the
** best combinations up to the caller's maximum are kept, the input word
** having a right to a place, and sorted. Tested by speller_handle_test.cc.
*/
#include <stdlib.h>
#include <string.h>

#include <math.h>

#include <string>
#include <string_view>
#include <unordered_map>

#include "speller_handle.h"

namespace {

/* Up to 1024 bytes of text into a result's text. */
void put_text(vqpm_speller_result* r, const char* text, size_t n) {
  if (n > VQPM_SPELLER_TEXT_MAX) n = VQPM_SPELLER_TEXT_MAX;
  memcpy(r->text, text, n);
  r->text[n] = '\0';
}

/* Appends n bytes to a text, which never passes 1024 bytes. */
void append_text(char* text, size_t* length, const char* bytes, size_t n) {
  if (*length + n > VQPM_SPELLER_TEXT_MAX) n = VQPM_SPELLER_TEXT_MAX - *length;
  memcpy(text + *length, bytes, n);
  *length += n;
  text[*length] = '\0';
}

struct combination {
  vqpm_speller* h = nullptr;
  const char* word = nullptr;
  size_t length = 0;
  rspell_result* r = nullptr;
  const spell_args* a = nullptr;
  vqpm_speller_output* out = nullptr;
  uint32_t T = 0;
  uint32_t count[SPELLER_MAX_TOKENS] = {};
  uint32_t cover[SPELLER_MAX_TOKENS] = {};
  uint32_t gap_start[SPELLER_MAX_TOKENS + 1] = {};  // A
  uint32_t gap_end[SPELLER_MAX_TOKENS + 1] = {};    // B
  bool suggested = false;
  std::string fetched;                              // input bytes a suggestion covers

  vqpm_speller_result* list(uint32_t k) { return h->pool + (size_t)k * a->max_per_token; }

  /* Suggestion j of token i into list i (step 5). */
  void add_suggestion(uint32_t i, uint32_t j) {
    vqpm_speller_result* c = &list(i)[count[i]];
    const char* text = rspell_candidate_text(r, i, j);
    put_text(c, text, strlen(text));
    c->first_token = rspell_candidate_first(r, i, j);
    c->last_token = rspell_candidate_last(r, i, j);
    c->score = (double)(c->last_token - c->first_token + 1) * (double)rspell_candidate_score(r, i, j);
    c->reserved = 0.0;
    for (uint32_t k = c->first_token + 1; k <= c->last_token && k < SPELLER_MAX_TOKENS; k++) cover[k]++;
    count[i]++;
  }

  /* A candidate of list i that keeps bytes as typed. */
  void add_kept(uint32_t i, const char* bytes, size_t n) {
    vqpm_speller_result* c = &list(i)[count[i]];
    put_text(c, bytes, n);
    c->first_token = c->last_token = i;
    c->score = a->kept_score;
    c->reserved = 0.0;
    count[i]++;
  }

  /* Token i's own bytes, first to last of the word, as a kept candidate. */
  void add_own_bytes(uint32_t i, uint32_t first, uint32_t last) {
    size_t len = first <= last && first < length ? (last < length ? last : length - 1) - first + 1 : 0;
    add_kept(i, word + (first < length ? first : length), len);
  }

  /* The input bytes suggestion j of token i covers, into fetched; 1 when
  ** the suggestion's text is those bytes. */
  bool fetch(uint32_t i, uint32_t j) {
    uint32_t first = rspell_candidate_char_first(r, i, j), last = rspell_candidate_char_last(r, i, j);
    fetched.clear();
    for (uint32_t c = first; c <= last && c < r->input->length; c++) fetched += r->input->text[c];
    return fetched == rspell_candidate_text(r, i, j);
  }

  /* Step 4 for token i. */
  void fill_list(uint32_t i) {
    uint32_t first = iarr_at(r->token_spans, 2 * i), last = iarr_at(r->token_spans, 2 * i + 1);
    gap_end[i] = first < length ? first : (uint32_t)length;
    gap_start[i + 1] = last + 1 < length ? last + 1 : (uint32_t)length;
    uint32_t n = rspell_candidate_count(r, i);
    uint32_t P = a->max_per_token;
    if (n == 0) {
      add_own_bytes(i, first, last);
      return;
    }
    uint32_t room = cover[i] >= P ? 0 : P - cover[i];
    bool identical = false;
    uint32_t j = 0;
    for (; j < n; j++) {
      if (count[i] >= room) break;
      if (fetch(i, j)) identical = true;
      add_suggestion(i, j);
    }
    if (count[i] > 0) suggested = true;
    if (!identical) {
      if (count[i] == P) count[i]--;
      for (; j < n; j++)
        if (fetch(i, j) && count[i] < P) add_suggestion(i, j);
      // the text as typed covers this token alone, so it is the token's own
      // bytes even when the last suggestion looked at spans further tokens
      // (their bytes would come back a second time from their own lists)
      if (count[i] < P) add_own_bytes(i, first, last);
    }
  }

  static uint32_t iarr_at(const iarr* x, uint32_t i) { return i < x->capacity ? x->data[i] : 0; }

  /* The text of combination choice[] (step 2.2 of the enumeration). */
  size_t join_candidate_text(char* text, const uint32_t* choice) {
    size_t len = 0;
    text[0] = '\0';
    uint32_t skip = 0;
    for (uint32_t k = 0; k < T; k++) {
      if (skip > 0) {
        skip--;
        continue;
      }
      const vqpm_speller_result* c = &list(k)[choice[k]];
      if (gap_end[k] > gap_start[k]) append_text(text, &len, word + gap_start[k], gap_end[k] - gap_start[k]);
      append_text(text, &len, c->text, strlen(c->text));
      skip = c->last_token - c->first_token;
    }
    return len;
  }

  /* The enumeration: the number of results kept. */
  uint32_t combine_token_candidates(uint64_t N) {
    uint64_t radix[SPELLER_MAX_TOKENS];
    radix[T - 1] = 1;
    for (int k = (int)T - 2; k >= 0; k--) radix[k] = count[k + 1] * radix[k + 1];
    uint32_t kept = 0;
    // the kept texts by place, and the place the replacement rule picks,
    // found again only after a kept result changed
    std::unordered_map<std::string_view, uint32_t> texts;  // views of the results' texts
    uint32_t low = 0;
    bool low_known = false;
    uint32_t choice[SPELLER_MAX_TOKENS];
    char text[VQPM_SPELLER_TEXT_MAX + 1];
    for (uint64_t index = 0; index < N; index++) {
      uint32_t skip = 0;
      double sum = 0.0;
      for (uint32_t k = 0; k < T; k++) {
        choice[k] = 0;
        if (skip > 0) {
          skip--;
          continue;
        }
        uint32_t c = (uint32_t)((index / radix[k]) % count[k]);
        choice[k] = c;
        sum += list(k)[c].score;
        skip = list(k)[c].last_token - list(k)[c].first_token;
      }
      size_t len = join_candidate_text(text, choice);
      double mean = sum / T;
      if (mean < a->min_score - 1e-10) continue;
      auto known = texts.find(std::string_view(text, len));
      if (known != texts.end()) {
        vqpm_speller_result& same = out->results[known->second];
        if (mean > same.score) {
          same.score = mean;
          low_known = false;
        }
        continue;
      }
      if (kept < a->max_results) {
        put_text(&out->results[kept], text, len);
        out->results[kept].score = mean;
        texts.emplace(std::string_view(out->results[kept].text, len), kept);
        kept++;
        low_known = false;
        continue;
      }
      if (kept == 0) continue;
      if (!low_known) {
        low = 0;
        for (uint32_t q = 1; q < kept; q++)
          if (strcmp(out->results[q].text, word) != 0 && out->results[q].score < out->results[low].score) low = q;
        low_known = true;
      }
      if (strcmp(text, word) == 0 || mean > out->results[low].score) {
        texts.erase(std::string_view(out->results[low].text));
        put_text(&out->results[low], text, len);
        out->results[low].score = mean;
        texts.emplace(std::string_view(out->results[low].text, len), low);
        low_known = false;
      }
    }
    return kept;
  }

  /* The lists cut from the last token backwards, each to its first
  ** candidate, until their product is at most the bound. */
  uint64_t bounded_product() {
    auto product = [this] {
      uint64_t p = 1;
      for (uint32_t k = 0; k < T; k++) {
        p *= count[k];
        if (p > SPELLER_MAX_COMBINATIONS) return p;
      }
      return p;
    };
    uint64_t N = product();
    for (int k = (int)T - 1; k >= 0 && N > SPELLER_MAX_COMBINATIONS; k--) {
      count[k] = count[k] > 0 ? 1 : 0;
      N = product();
    }
    return N;
  }

  void build_spell_results(uint64_t N) {
    for (uint32_t q = 0; q < a->max_results; q++) {
      out->results[q].text[0] = '\0';
      out->results[q].score = 0.0;
      out->results[q].first_token = out->results[q].last_token = 0;
      out->results[q].reserved = 0.0;
    }
    uint32_t kept = a->max_results > 0 ? combine_token_candidates(N) : 0;
    qsort(out->results, kept, sizeof(vqpm_speller_result), cmp_spell_result);
    out->count = kept;
  }

  void run(int* no_suggestions) {
    memset(h->pool, 0, (size_t)SPELLER_MAX_TOKENS * a->max_per_token * sizeof(vqpm_speller_result));
    T = r != nullptr ? r->token_count : 0;
    if (T > SPELLER_MAX_TOKENS) T = SPELLER_MAX_TOKENS;
    gap_start[0] = 0;
    for (uint32_t i = 0; i < T; i++) fill_list(i);
    if (T == 0 && length > 0) {
      add_kept(0, word, length);
      gap_end[0] = 0;
      gap_start[1] = (uint32_t)length;
      T = 1;
    }
    if (T == 0) {
      if (out->capacity > 0) {
        out->results[0].text[0] = '\0';
        out->results[0].score = 0.0;
        out->results[0].reserved = 0.0;
        out->count = 1;
      }
    } else {
      gap_end[T] = (uint32_t)length;
      build_spell_results(bounded_product());
      size_t tail = gap_start[T] < length ? gap_start[T] : length;
      for (uint32_t q = 0; q < out->count; q++) {
        size_t len = strlen(out->results[q].text);
        append_text(out->results[q].text, &len, word + tail, length - tail);
      }
    }
    *no_suggestions = suggested && out->count > 0 ? 0 : 1;
  }
};

}  // namespace

/* See speller_handle.h. */
extern "C" int cmp_spell_result(const void* x, const void* y) {
  const vqpm_speller_result* a = (const vqpm_speller_result*)x;
  const vqpm_speller_result* b = (const vqpm_speller_result*)y;
  // the rounded values compare as doubles: a score out of the integers'
  // range is ordered all the same
  double ra = floor(100.0 * a->score + 0.5), rb = floor(100.0 * b->score + 0.5);
  if (ra > rb) return -1;
  if (ra < rb) return 1;
  return strcmp(a->text, b->text) < 0 ? -1 : strcmp(a->text, b->text) > 0 ? 1 : 0;
}

/* See speller_handle.h. */
extern "C" void combine_spelling(vqpm_speller* h, const char* word, rspell_result* r, const spell_args* a,
                                 vqpm_speller_output* output, int* no_suggestions) {
  combination c;
  c.h = h;
  c.word = word;
  c.length = strnlen(word, VQPM_SPELLER_TEXT_MAX);
  c.r = r;
  c.a = a;
  c.out = output;
  c.run(no_suggestions);
}
