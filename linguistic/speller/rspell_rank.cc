/*
** The result record of a ranked spelling and the ranking that turns its
** items into per-token candidates. The ranked spelling (rspell.cc) adds
** items and notes word positions; the ranking scores every item by its
** base score and the score table entry of its frequency (normalised by the
** length of the input it covers when asked), orders them, and gives each
** first token its candidates best first, one per (span, text). Also the
** listing that the ranked-speller tool prints. Tested by rspell_test.cc.
*/
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "rspell.h"

namespace {

// A row that does not exist and a column past the row's capacity both read as 0. The bound is the
// capacity, not a count of cells written, so a number left from an earlier text can still be read
// here; callers stay below the candidate count to avoid that.
uint32_t imat_at(const imat* m, uint32_t i, uint32_t j) {
  const iarr* row = (const iarr*)get_parr(m->rows, i);
  return row != nullptr && j < row->capacity ? row->data[j] : 0;
}

float fmat_at(const fmat* m, uint32_t i, uint32_t j) {
  const farr* row = (const farr*)get_parr(m->rows, i);
  return row != nullptr && j < row->capacity ? row->data[j] : 0.0f;
}

// Returns an empty string, not null, for a missing cell, so callers can dereference or compare the
// result without a test.
const char* stab_mat_at(stab_mat* m, uint32_t i, uint32_t j) {
  stab* row = (stab*)get_parr(m->rows, i);
  if (row == nullptr || j >= row->count) return "";
  return get_stab(nullptr, row, j);
}

uint32_t iarr_at(const iarr* a, uint32_t i) { return i < a->capacity ? a->data[i] : 0; }

// Taking the larger of i + 1 and twice the capacity covers both a jump and a plain append: at
// capacity 100, index 100 grows the array to 200, while index 500 grows it to 501. With a capacity
// of 0 the doubling gives nothing and i + 1 decides.
void set_farr(farr* a, uint32_t i, float v) {
  if (i >= a->capacity) resize_farr(a, std::max(i + 1, 2 * a->capacity));
  a->data[i] = v;
}

/* Rounded to hundredths the way every score of the speller compares. */
int64_t round_score(double v) { return (int64_t)floor(100.0 * v + 0.5); }

// strcmp compares bytes as unsigned values, so accented letters of a one-byte charset sort after
// all ASCII letters, whatever the locale.
int cmp_bytes(const char* a, const char* b) { return strcmp(a, b); }

}  // namespace

/* ---- record ------------------------------------------------------------ */

/* See rspell.h. */
extern "C" rspell_result* init_rspell_result(void) {
  // No scalar field is set here: keep, ref_count, normalise, token_count and score_table hold what
  // p_calloc leaves in them.
  rspell_result* r = (rspell_result*)p_calloc(sizeof(rspell_result));
  r->input = init_dstr(100);
  r->token_spans = init_iarr(100);
  r->group_order = init_iarr(100);
  r->group_chars = init_iarr(100);
  r->group_tokens = init_iarr(100);
  r->cand_tokens = init_imat();
  r->cand_chars = init_imat();
  r->cand_scores = init_fmat();
  r->item_heap = init_iarr(100);
  r->cand_counts = init_iarr(100);
  r->cand_base = init_imat();
  r->cand_freq = init_imat();
  r->cand_user_freq = init_imat();
  r->cand_costs = init_fmat();
  r->cand_texts = init_stab_mat();
  r->cand_keys = init_sdic(100, 0);
  r->item_first = init_iarr(100);
  r->item_last = init_iarr(100);
  r->item_words = init_stab_mat();
  r->item_base = init_iarr(100);
  r->item_freq = init_iarr(100);
  r->item_user_freq = init_iarr(100);
  r->item_tokens = init_iarr(100);
  r->item_cost = init_farr();
  r->item_candidate = init_dstr(100);
  r->word_positions = init_sdic(100, 1);
  // The loop variable is a reference to the pointer; with a plain copy the new buffers would be
  // lost and r->work left unset. word_at_position uses work[0], the ranking uses work[1] and
  // work[2].
  for (dstr*& d : r->work) d = init_dstr(100);
  return r;
}

/* See rspell.h. */
extern "C" void rm_rspell_result(rspell_result* r) {
  // A record with keep set is left as it is, and its reference count is not lowered either.
  if (r == nullptr || r->keep != 0) return;
  // Counts of 0 and 1 both mean the last holder, so a record whose count was never raised is freed
  // on the first call.
  if (r->ref_count > 1) {
    r->ref_count--;
    return;
  }
  rm_dstr(r->input);
  for (iarr* a : {r->token_spans, r->group_order, r->group_chars, r->group_tokens, r->item_heap, r->cand_counts,
                  r->item_first, r->item_last, r->item_base, r->item_freq, r->item_user_freq, r->item_tokens})
    rm_iarr(a);
  for (imat* m : {r->cand_tokens, r->cand_chars, r->cand_base, r->cand_freq, r->cand_user_freq}) rm_imat(m);
  rm_fmat(r->cand_scores);
  rm_fmat(r->cand_costs);
  rm_stab_mat(r->cand_texts);
  rm_stab_mat(r->item_words);
  rm_farr(r->item_cost);
  rm_dstr(r->item_candidate);
  rm_sdic(r->cand_keys);
  rm_sdic(r->word_positions);
  for (dstr* d : r->work) rm_dstr(d);
  p_free(r);
}

/* See rspell.h. */
extern "C" void reset_rspell_result(rspell_result* r) {
  // Resetting the counts is enough for the number arrays: their old cells stay but lie beyond
  // item_count and token_count. The input, the token spans, the score table, normalise and
  // char_weight are not touched, so settings last from text to text while the caller must store
  // the new input and spans.
  r->token_count = 0;
  r->candidate_total = 0;
  r->item_count = 0;
  // The keys are emptied here and not in rank_items, so each ranking needs a reset before its
  // items are added. Keys left over would make add_candidate drop a spelling that an earlier text
  // had at the same tokens.
  clear_sdic(r->cand_keys);
  clear_sdic(r->word_positions);
  reset_stab_mat(r->cand_texts);
  reset_stab_mat(r->item_words);
  setb_dstr(r->item_candidate, "", 0);
}

/* See rspell.h. */
extern "C" double rspell_table_score(const rspell_result* r, uint32_t frequency) {
  // The test for size 0 also protects the clamp below, where size - 1 would wrap round to the
  // largest unsigned number.
  if (r->score_table == nullptr || r->score_table_size == 0) return 0.0;
  // Frequencies past the end share the last entry: with 4 entries, frequency 3000 reads entry 3.
  if (frequency >= r->score_table_size) frequency = r->score_table_size - 1;
  return r->score_table[frequency];
}

/* ---- items and word positions --------------------------------------------- */

/* Appends the item's fields (its word texts are set by the caller). */
static uint32_t append_item(rspell_result* r, uint32_t first, uint32_t last, uint32_t base, uint32_t freq,
                            uint32_t user_freq, float cost, uint32_t candidate) {
  // The item number is the index into all the item_ arrays, so every one of them has to be written
  // for each item.
  uint32_t i = r->item_count++;
  set_iarr(r->item_first, i, first);
  set_iarr(r->item_last, i, last);
  set_iarr(r->item_base, i, base);
  set_iarr(r->item_freq, i, freq);
  set_iarr(r->item_user_freq, i, user_freq);
  // Needs first <= last, as the subtraction is unsigned; add_span_item refuses the other case and
  // add_word_item passes the same token twice. Tokens 2 to 3 give 2.
  set_iarr(r->item_tokens, i, last - first + 1);
  set_farr(r->item_cost, i, cost);
  // The flag is kept as a byte of value 1 or 0, not as a digit, and rank_items tests it against 0.
  setc_dstr(r->item_candidate, i, candidate ? 1 : 0);
  // the row of an item reused from an earlier call starts empty
  stab* row = (stab*)get_parr(r->item_words->rows, i);
  if (row != nullptr) reset_stab(row);
  return i;
}

/* See rspell.h. */
extern "C" void add_word_item(rspell_result* r, uint32_t token, const char* text, uint32_t base_score,
                              uint32_t frequency, uint32_t user_frequency, float cost, uint32_t candidate,
                              dstr* scratch) {
  uint32_t i = append_item(r, token, token, base_score, frequency, user_frequency, cost, candidate);
  set_stab_mat(r->item_words, i, 0, text);
  // The position is noted even when candidate is 0. Such a word gets no line of its own in the
  // ranking, yet it can be found by word_at_position and item_score_at.
  note_word_position(r, text, token, scratch);
}

/* See rspell.h. */
extern "C" void add_span_item(rspell_result* r, uint32_t first, uint32_t last, stab* texts, uint32_t base_score,
                              uint32_t frequency, uint32_t user_frequency, float cost, dstr* scratch) {
  // Without this return, last - first would wrap and the loop below would run over billions of
  // words.
  if (last < first) return;
  uint32_t i = append_item(r, first, last, base_score, frequency, user_frequency, cost, 1);
  for (uint32_t k = 0; k <= last - first; k++) {
    // When texts is null or shorter than the span, the remaining tokens get the empty word, which
    // add_candidate later leaves out of the joined text.
    const char* w = texts != nullptr && k < texts->count ? get_stab(nullptr, texts, k) : "";
    set_stab_mat(r->item_words, i, k, w);
    note_word_position(r, w, first + k, scratch);
  }
}

/* See rspell.h. */
extern "C" void note_word_position(rspell_result* r, const char* word, uint32_t position, dstr* scratch) {
  // Sixteen bytes hold the longest 32-bit number, 4294967295, with its end byte.
  char number[16];
  snprintf(number, sizeof number, "%u", position);
  // The lookup leaves the stored list in scratch, which is then extended and written back: "blue"
  // noted at 3 and then at 17 is stored as "3,17". A position noted twice is listed twice, which
  // does not change the answer of word_at_position.
  if (get_sdic_str(scratch, word, r->word_positions) == P_NONE) {
    set_sdic_str(r->word_positions, word, number);
    return;
  }
  cat_dstr(scratch, ",");
  cat_dstr(scratch, number);
  set_sdic_str(r->word_positions, word, scratch->text);
}

/* See rspell.h. */
extern "C" uint32_t word_at_position(const char* word, uint32_t position, rspell_result* r) {
  dstr* value = r->work[0];
  uint32_t found = 0;
  if (get_sdic_str(value, word, r->word_positions) != P_NONE) {
    const char* p = value->text;
    // Whole numbers are compared, not digits, so position 7 is not found in the list "3,17".
    while (*p != '\0' && !found) {
      char* end = nullptr;
      unsigned long n = strtoul(p, &end, 10);
      // strtoul leaves end at p when there is no digit; stopping here keeps the loop from running
      // forever on the same byte.
      if (end == p) break;
      if (n == position) found = 1;
      p = *end == ',' ? end + 1 : end;
    }
  }
  return found;
}

/* See rspell.h. */
extern "C" uint32_t item_score_at(const char* word, uint32_t position, rspell_result* r) {
  // The items are searched in the order they were added, so of two single-token items with the
  // same word and position the first one's base score is given, even if a later one scores higher.
  // The result 0 can mean either no such item or a base score of 0.
  for (uint32_t i = 0; i < r->item_count; i++) {
    if (r->item_first->data[i] != position || r->item_last->data[i] != position) continue;
    if (strcmp(stab_mat_at(r->item_words, i, 0), word) == 0) return r->item_base->data[i];
  }
  return 0;
}

/* ---- ranking ---------------------------------------------------------------- */

/* See rspell.h. The weight per character counts by its size: a negative
** weight would shrink the divisor with the length of the word until it
** reaches zero and then turns the score's sign, so -w and w weigh alike. */
extern "C" double rspell_item_score(rspell_result* r, uint32_t item) {
  // Without normalisation this sum is the whole score and has no upper limit: base 100 and a table
  // entry of 7.0 give 107.
  double score = (double)r->item_base->data[item] + rspell_table_score(r, r->item_freq->data[item]);
  if (r->normalise == 0) return score;
  // The spans are pairs: cell 2t is the first byte of token t and cell 2t + 1 its last byte,
  // inclusive. An item over several tokens runs from the first byte of its first token to the last
  // byte of its last one.
  uint32_t first = iarr_at(r->token_spans, 2 * r->item_first->data[item]);
  uint32_t last = iarr_at(r->token_spans, 2 * r->item_last->data[item] + 1);
  uint32_t a = 0;
  // The second condition keeps a span that reaches past the input from reading beyond its end.
  for (uint32_t c = first; c <= last && c < r->input->length; c++) {
    unsigned char b = (unsigned char)r->input->text[c];
    // Blanks and the bytes 9 to 13 (tab, line feed, vertical tab, form feed, carriage return) do
    // not count towards the length. The count is of bytes, not of characters.
    if (b != ' ' && (b < 9 || b > 13)) a++;
  }
  double top = r->score_table_size > 0 ? rspell_table_score(r, r->score_table_size - 1) : 0.0;
  // For "ab" with a weight of 0.05, one token and a last table entry of 50 the divisor is 2 x 0.05
  // + 1 + 0.5 = 1.6, so a base of 60 with no table score becomes 37.5.
  double divisor = a * fabs(r->char_weight) + r->item_tokens->data[item] + top / 100.0;
  // Written as a negation so that a divisor that is not a number ends here as well as one of zero
  // or less.
  if (!(divisor > 0.0)) return 0.0;
  score /= divisor;
  if (score > 100.0) score = 100.0;
  // The negated test also turns a score that is not a number into 0, which keeps the normalised
  // result within 0 to 100.
  if (!(score >= 0.0)) score = 0.0;
  return score;
}

/* The word texts of an item joined without separators. */
static void concat_words(dstr* out, rspell_result* r, uint32_t item) {
  setb_dstr(out, "", 0);
  for (uint32_t k = 0; k < r->item_tokens->data[item]; k++) cat_dstr(out, stab_mat_at(r->item_words, item, k));
}

/* See rspell.h. */
extern "C" int cmp_ranked_items(rspell_result* r, double score_a, uint32_t a, double score_b, uint32_t b) {
  // Scores are compared as whole hundredths: 87.25 and 87.254 both become 8725 and tie, so the
  // text decides between them.
  int64_t ra = round_score(score_a), rb = round_score(score_b);
  if (ra != rb) return ra > rb ? -1 : 1;
  uint32_t ta = r->item_tokens->data[a], tb = r->item_tokens->data[b];
  int c;
  // The joined texts are built only when both items cover several tokens. "ab" + "z" gives "abz"
  // and "abc" + "a" gives "abca", so the second goes first although its first word sorts later.
  // The two buffers are overwritten on each such comparison.
  if (ta > 1 && tb > 1) {
    dstr* x = r->work[1];
    dstr* y = r->work[2];
    concat_words(x, r, a);
    concat_words(y, r, b);
    c = cmp_bytes(x->text, y->text);
  } else {
    c = cmp_bytes(stab_mat_at(r->item_words, a, 0), stab_mat_at(r->item_words, b, 0));
    // At this point at least one item is a single token, so differing counts mean exactly one is,
    // and it goes before the span that begins with the same word.
    if (c == 0 && ta != tb) c = ta == 1 ? -1 : 1;
  }
  return c;
}

/* Makes item i a candidate of its first token unless its (span, text) key
** was given already. */
static void add_candidate(rspell_result* r, uint32_t item, double score, dstr* text, dstr* key) {
  uint32_t first = r->item_first->data[item], last = r->item_last->data[item];
  setb_dstr(text, "", 0);
  for (uint32_t k = 0; k < r->item_tokens->data[item]; k++) {
    const char* w = stab_mat_at(r->item_words, item, k);
    // An empty word adds neither text nor blank: "abc" and "" give "abc". A word that is itself a
    // blank is not empty, so "ab" and " " give "ab" followed by two blanks.
    if (*w == '\0') continue;
    if (text->length > 0) cat_dstr(text, " ");
    cat_dstr(text, w);
  }
  setb_dstr(key, "", 0);
  // The span is part of the key, so "0 0 abc" and "0 1 abc" are separate candidates of token 0.
  sprintf_dstr(key, "%u %u %s", first, last, text->text);
  // Items arrive best first, so the one dropped here never ranks above the one already kept.
  if (find_sdic(key->text, r->cand_keys) != P_NONE) return;
  add_sdic(r->cand_keys, key->text, 1);
  // The count so far is the next free column. Spans take two cells per candidate, at 2j and 2j +
  // 1, while the other matrices take one cell at j.
  uint32_t j = iarr_at(r->cand_counts, first);
  set_imat(r->cand_tokens, first, 2 * j, first);
  set_imat(r->cand_tokens, first, 2 * j + 1, last);
  set_imat(r->cand_chars, first, 2 * j, iarr_at(r->token_spans, 2 * first));
  set_imat(r->cand_chars, first, 2 * j + 1, iarr_at(r->token_spans, 2 * last + 1));
  set_fmat(r->cand_scores, first, j, (float)score);
  set_imat(r->cand_base, first, j, r->item_base->data[item]);
  set_imat(r->cand_freq, first, j, r->item_freq->data[item]);
  set_imat(r->cand_user_freq, first, j, r->item_user_freq->data[item]);
  set_fmat(r->cand_costs, first, j, r->item_cost->data[item]);
  set_stab_mat(r->cand_texts, first, j, text->text);
  set_iarr(r->cand_counts, first, j + 1);
  r->candidate_total++;
}

/* See rspell.h. The items are ordered once, best first, ties kept in the
** order they were added; that order is the pops of the ranking heap. */
extern "C" void rank_items(rspell_result* r, rspell_scratch*) {
  // The counts have to be zeroed before candidates are added, because add_candidate appends at the
  // count it finds and the reset leaves the old ones in place.
  for (uint32_t t = 0; t < r->token_count; t++) set_iarr(r->cand_counts, t, 0);
  std::vector<std::pair<double, uint32_t>> entries;
  entries.reserve(r->item_count);
  for (uint32_t i = 0; i < r->item_count; i++) {
    // The candidate flag matters only for single tokens; items over several tokens are ranked
    // whatever their flag.
    if (r->item_tokens->data[i] == 1 && r->item_candidate->text[i] == 0) continue;
    // The score is worked out once per item and carried along, so the sort does not count the
    // input's letters again at each comparison.
    entries.emplace_back(rspell_item_score(r, i), i);
  }
  std::stable_sort(entries.begin(), entries.end(), [r](const auto& x, const auto& y) {
    return cmp_ranked_items(r, x.first, x.second, y.first, y.second) < 0;
  });
  // The array is sized before the loop because the loop writes to data directly. The extra cell
  // keeps the size above 0 when there are no entries.
  resize_iarr(r->item_heap, (uint32_t)entries.size() + 1);
  for (size_t k = 0; k < entries.size(); k++) {
    r->item_heap->data[k] = entries[k].second;
    // work[1] and work[2] also serve the comparisons, which is possible because the sort has
    // finished before the first candidate is built.
    add_candidate(r, entries[k].second, entries[k].first, r->work[1], r->work[2]);
  }
}

/* See rspell.h. */
extern "C" void candidate_input_text(dstr* out, uint32_t token, uint32_t j, rspell_result* r) {
  setb_dstr(out, "", 0);
  // j must be below the token's candidate count. Both ends are inclusive byte positions, so a
  // candidate over two tokens also gives the blanks between them.
  uint32_t first = imat_at(r->cand_chars, token, 2 * j), last = imat_at(r->cand_chars, token, 2 * j + 1);
  for (uint32_t c = first; c <= last && c < r->input->length; c++) sp_push_byte(out, r->input->text[c]);
}

/* ---- accessors ---------------------------------------------------------------- */

extern "C" uint32_t rspell_candidate_count(const rspell_result* r, uint32_t t) {
  // The test against token_count hides counts left from a longer earlier text, which
  // reset_rspell_result does not clear.
  return t < r->token_count ? iarr_at(r->cand_counts, t) : 0;
}
extern "C" const char* rspell_candidate_text(rspell_result* r, uint32_t t, uint32_t j) {
  return stab_mat_at(r->cand_texts, t, j);
}
extern "C" float rspell_candidate_score(const rspell_result* r, uint32_t t, uint32_t j) {
  return fmat_at(r->cand_scores, t, j);
}
extern "C" uint32_t rspell_candidate_first(const rspell_result* r, uint32_t t, uint32_t j) {
  return imat_at(r->cand_tokens, t, 2 * j);
}
extern "C" uint32_t rspell_candidate_last(const rspell_result* r, uint32_t t, uint32_t j) {
  return imat_at(r->cand_tokens, t, 2 * j + 1);
}
extern "C" uint32_t rspell_candidate_char_first(const rspell_result* r, uint32_t t, uint32_t j) {
  return imat_at(r->cand_chars, t, 2 * j);
}
extern "C" uint32_t rspell_candidate_char_last(const rspell_result* r, uint32_t t, uint32_t j) {
  return imat_at(r->cand_chars, t, 2 * j + 1);
}

/* ---- listing -------------------------------------------------------------------- */

/* See rspell.h. */
extern "C" rspell_listing* init_rspell_listing(void) {
  rspell_listing* l = (rspell_listing*)p_calloc(sizeof(rspell_listing));
  l->input = init_dstr(100);
  l->group_chars = init_iarr(100);
  l->group_tokens = init_iarr(100);
  l->group_counts = init_iarr(100);
  l->group_first = init_iarr(100);
  l->texts = init_dstr(100);
  l->text_offsets = init_iarr(100);
  l->bases = init_iarr(100);
  l->frequencies = init_iarr(100);
  l->costs = init_farr();
  return l;
}

/* See rspell.h. */
extern "C" void rm_rspell_listing(rspell_listing* l) {
  if (l == nullptr) return;
  rm_dstr(l->input);
  for (iarr* a : {l->group_chars, l->group_tokens, l->group_counts, l->group_first, l->text_offsets, l->bases,
                  l->frequencies})
    rm_iarr(a);
  rm_dstr(l->texts);
  rm_farr(l->costs);
  p_free(l);
}

/* See rspell.h. One group per token: its own character span and the token
** alone as its token span, with the token's candidates. */
extern "C" void result_to_listing(rspell_listing* l, rspell_result* r) {
  setb_dstr(l->input, r->input->text, (uint32_t)r->input->length);
  l->group_count = r->token_count;
  setb_dstr(l->texts, "", 0);
  // k numbers the candidates across all groups, and group_first holds its value at the start of
  // each group: counts of 2, 0 and 3 give first indexes 0, 2 and 2.
  uint32_t k = 0;
  for (uint32_t t = 0; t < r->token_count; t++) {
    set_iarr(l->group_chars, 2 * t, iarr_at(r->token_spans, 2 * t));
    set_iarr(l->group_chars, 2 * t + 1, iarr_at(r->token_spans, 2 * t + 1));
    set_iarr(l->group_tokens, 2 * t, t);
    set_iarr(l->group_tokens, 2 * t + 1, t);
    uint32_t n = rspell_candidate_count(r, t);
    set_iarr(l->group_counts, t, n);
    set_iarr(l->group_first, t, k);
    for (uint32_t j = 0; j < n; j++, k++) {
      // The offset is taken before the text is appended. With the end byte added after each text,
      // "abc" and then "cat" start at 0 and 4, and texts + offset can be read as an ordinary
      // string.
      set_iarr(l->text_offsets, k, (uint32_t)l->texts->length);
      const char* s = rspell_candidate_text(r, t, j);
      for (const char* p = s; *p != '\0'; p++) sp_push_byte(l->texts, *p);
      sp_push_byte(l->texts, 0);
      set_iarr(l->bases, k, imat_at(r->cand_base, t, j));
      set_iarr(l->frequencies, k, imat_at(r->cand_freq, t, j));
      set_farr(l->costs, k, fmat_at(r->cand_costs, t, j));
    }
  }
}

static int is_az(int c) { return c >= 'a' && c <= 'z'; }
static int is_AZ(int c) { return c >= 'A' && c <= 'Z'; }
// Only the ASCII letters change, 'A' (65) becoming 'a' (97); accented bytes come back as they are,
// independent of the locale.
static int lower_c(int c) { return is_AZ(c) ? c + 32 : c; }

/* See rspell.h. Where the two texts agree (after lower-casing) a capital of
** the input is copied; where they part, both move on to their next blank
** or '-', and a candidate word whose two bytes before that point are
** capitals is written in capitals to there. */
extern "C" void listing_candidate_text(dstr* out, const char* input, const char* candidate) {
  set_dstr(out, candidate);
  // The case is changed in place in the copy, so the length of the candidate stays the same.
  char* q = out->text;
  const char* p = input;
  uint32_t k = 0;
  if (*p == '\0') return;
  while (*q != '\0') {
    unsigned char a = (unsigned char)*p, b = (unsigned char)*q;
    if (lower_c(a) == lower_c(b)) {
      // Case is only ever raised: a capital that the candidate has of its own stays when the input
      // has a small letter.
      if (is_AZ(a) && is_az(b)) *q = (char)a;
    } else {
      while (*p != '\0' && *p != ' ' && *p != '-') p++;
      // The bytes looked at have already taken the input's case. For "HELO" and "hello" the texts
      // part at k = 3 with "HEL" written, E and L are capitals, and the rest becomes "LO"; for
      // "HeLo" the e stops it and the result is "HeLlo". The test k >= 2 keeps the index from
      // going below the start.
      bool caps = k >= 2 && is_AZ((unsigned char)out->text[k - 2]) && is_AZ((unsigned char)out->text[k - 1]);
      while (*q != '\0' && *q != ' ' && *q != '-') {
        if (caps && is_az((unsigned char)*q)) *q = (char)(*q - 32);
        q++;
      }
      // If neither text has ended, both stand on a blank or '-', and the steps below move past it
      // to compare the next words.
      if (*q == '\0' || *p == '\0') break;
    }
    p++;
    q++;
    k++;
    // When the input ends first, the rest of the candidate keeps its own case: "cat" and "cats"
    // give "cats".
    if (*p == '\0') break;
  }
}

/* See rspell.h. */
extern "C" void print_rspell_listing(vstream* out, rspell_listing* l) {
  dstr* span = init_dstr(100);
  dstr* cased = init_dstr(100);
  for (uint32_t g = 0; g < l->group_count; g++) {
    uint32_t n = iarr_at(l->group_counts, g);
    // A token without candidates prints nothing, not even an empty line, so the number of output
    // lines can be lower than the number of tokens.
    if (n == 0) continue;
    uint32_t first = iarr_at(l->group_chars, 2 * g), last = iarr_at(l->group_chars, 2 * g + 1);
    setb_dstr(span, "", 0);
    for (uint32_t c = first; c <= last && c < l->input->length; c++) sp_push_byte(span, l->input->text[c]);
    p_fprintf(out, "%s [%d-%d]: ", span->text, (int)first, (int)last);
    uint32_t k0 = iarr_at(l->group_first, g);
    for (uint32_t j = 0; j < n; j++) {
      // Candidates of a group lie one after another, so number j of the group is at k0 + j in the
      // list of offsets. The case is taken from the group's own span, not from the whole input.
      listing_candidate_text(cased, span->text, l->texts->text + iarr_at(l->text_offsets, k0 + j));
      p_fprintf(out, "%s |", cased->text);
    }
    p_fprintf(out, "\n");
  }
  rm_dstr(span);
  rm_dstr(cased);
}
