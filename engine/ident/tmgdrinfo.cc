/*
** The gender info object: made by vq_gender_info_init, filled by the
** with-info gender calls (every intermediate value of the run it was given
** to), read by the vq_gender_info_ getters without the knowledge-base lock
** and freed by vq_gender_info_free.
**
** A run replaces the arrays of the input tokens, the definition tokens and
** the scores, and appends to the significant-token and word records.
** Getters clear their outputs, check their indexes in argument order
** (-800 for one out of range) and fill the outputs; the two flags of the
** match regex libraries are not cleared first.
*/
#include <stdlib.h>
#include <string.h>

#include <new>
#include <string>
#include <vector>

#include "vqi_encoding.h"
#include "vqi_gender.h"
#include "vqi_util.h"
#include "vqx.h"

[[maybe_unused]] static const char VQ_MODULE[] = "tmgdrinfo";

namespace {

// One step of a word's normalisation. The run feeds each library the text left by the one before,
// so text is the result of the whole chain up to this step, not of this library alone.
struct norm_result {
  uint32_t position;
  std::string text;
  uint32_t matched;
};

// A vocabulary category found for a word. gender is empty when the category matched none of the
// definition token's categories; a category that matched two of them gives two records.
struct vocab_cat {
  uint32_t vocab;
  std::string category;
  std::string gender;
};

// word is empty when the vocabulary entry found equals the looked-up text, so an empty text here
// still means that a fuzzy-enabled lookup found an entry.
struct fuzzy_match {
  uint32_t vocab;
  std::string word;
};

// One outcome of scoring a word, not one word: a word that scores twice leaves two records, and a
// word that scores nothing leaves one with an empty gender.
struct word_record {
  std::string value, norm, fuzzy, gender;
};

/* What the run recorded for one definition token. */
struct token_record {
  uint32_t skipped = 0;
  // Stays 0 until vqi_gender_info_token_prepare, and bounds all the per-word vectors below. A
  // token that was never prepared therefore refuses every word index.
  uint32_t word_count = 0;
  std::vector<std::string> words, uppercased;
  // The number of libraries configured for the token. The list kept for a word can be shorter when
  // the run ended early with an error.
  uint32_t norm_count = 0;
  uint32_t any_norm = 0;
  std::vector<std::vector<norm_result>> norms;     /* per word */
  uint32_t vocab_count = 0;
  std::vector<std::vector<vocab_cat>> cats;        /* per word */
  std::vector<std::vector<fuzzy_match>> fuzzies;   /* per word */
  uint32_t cat_count = 0;
  uint32_t any_cat = 0;
  // Rows are match libraries and columns are words, the other way round from the vectors above,
  // which are indexed by word first.
  std::vector<std::vector<std::string>> cat_values; /* [c][w] */
  uint32_t cat_skipped = 0;
};

}  // namespace

struct vq_gender_info {
  uint32_t stopped = 0;
  uint32_t no_solution = 0;
  // Parallel vectors over the input tokens, after remapping. Their index is unrelated to that of
  // tokens below, which follows the definition's own tokens.
  std::vector<std::string> token_names, token_values;
  std::vector<std::string> sig_names, sig_values;
  std::vector<word_record> words;
  // One record for each token of the gender definition, at the same index, whether or not the
  // token took part in the run.
  std::vector<token_record> tokens;
  // One score for each value of the definition, in the definition's order.
  std::vector<int32_t> scores;
};

/* ======================================================================
** Records of the run
*/

#define GUARDED(body)                  \
  try {                                \
    body;                              \
  } catch (const std::bad_alloc&) {    \
    return VQ_E_MEMORY;                \
  }                                    \
  return 0

// Called once the inputs are imported, remapped and named, and before the first token is scored.
// The texts are copied because they come from the work area, which the next run overwrites.
int vqi_gender_info_begin(vq_gender_info* info, uint32_t count,
                          char (*names)[VQ_DEFN_TOKEN_NAME_BUFFER], const vq_parsed_token* values,
                          uint32_t defn_tokens, uint32_t value_count) {
  // GUARDED ends in a return, so no statement may follow it. It turns std::bad_alloc into
  // VQ_E_MEMORY and lets other exceptions through. Swapping with new vectors gives default records
  // and zero scores, so nothing of the former run remains in them.
  GUARDED({
    info->token_names.clear();
    info->token_values.clear();
    for (uint32_t i = 0; i < count; i++) {
      info->token_names.emplace_back(names[i]);
      info->token_values.emplace_back(values[i].text);
    }
    std::vector<token_record>(defn_tokens).swap(info->tokens);
    std::vector<int32_t>(value_count, 0).swap(info->scores);
    info->stopped = 0;
  });
}

// Set when tokenizing the string gives a nonzero result. That call returns before
// vqi_gender_info_begin, so the arrays are not refilled by it.
void vqi_gender_info_no_solution_set(vq_gender_info* info) { info->no_solution = 1; }

// Called when an input token has the name of a definition token. The run takes the first such
// input only, so it adds at most one entry per definition token.
int vqi_gender_info_sig_add(vq_gender_info* info, const char* name, const char* value) {
  GUARDED({
    info->sig_names.emplace_back(name);
    info->sig_values.emplace_back(value);
  });
}

// Sizes token t's record for the chopped words; it has to come before the calls that add to it, as
// they ignore words beyond word_count. With 3 words and 2 match libraries, cat_values becomes 2
// rows of 3 empty strings.
int vqi_gender_info_token_prepare(vq_gender_info* info, uint32_t t, uint32_t words,
                                  uint32_t vocabs, uint32_t norms, uint32_t cat_regexlibs) {
  if (t >= info->tokens.size()) return 0;
  // The record is built aside and moved in as the last step, so a failed allocation leaves the
  // token's present record whole.
  GUARDED({
    token_record fresh;
    fresh.word_count = words;
    fresh.words.resize(words);
    fresh.uppercased.resize(words);
    fresh.norm_count = norms;
    fresh.norms.resize(words);
    fresh.vocab_count = vocabs;
    fresh.cats.resize(words);
    fresh.fuzzies.resize(words);
    fresh.cat_count = cat_regexlibs;
    fresh.cat_values.assign(cat_regexlibs, std::vector<std::string>(words));
    info->tokens[t] = std::move(fresh);
  });
}

/* Token t's record when w is one of its words, else none. */
static token_record* word_of(vq_gender_info* info, uint32_t t, uint32_t w) {
  // The test against word_count is enough for every per-word vector, because
  // vqi_gender_info_token_prepare gives them all that length. The setters treat a null result as
  // nothing to record, not as an error.
  if (t >= info->tokens.size() || w >= info->tokens[t].word_count) return nullptr;
  return &info->tokens[t];
}

// Called twice for a word: with upper 0 for the text as chopped, then with upper 1 after the
// uppercasing step but before trimming. If the token does not uppercase, both texts are the same.
int vqi_gender_info_word_set(vq_gender_info* info, uint32_t t, uint32_t w, uint32_t upper,
                             const char* text) {
  token_record* r = word_of(info, t, w);
  if (!r) return 0;
  GUARDED((upper ? r->uppercased : r->words)[w] = text);
}

int vqi_gender_info_norm_add(vq_gender_info* info, uint32_t t, uint32_t w, uint32_t position,
                             const char* text, uint32_t matched) {
  token_record* r = word_of(info, t, w);
  if (!r) return 0;
  // The flag belongs to the token: one match by one library on one word sets it, and later misses
  // do not clear it.
  if (matched) r->any_norm = 1;
  // The run adds one entry for each library in order, also for those that did not match, so an
  // entry's place in the list equals its library's position.
  GUARDED(r->norms[w].push_back(norm_result{position, text, matched ? 1u : 0u}));
}

int vqi_gender_info_word_record_add(vq_gender_info* info, const char* value, const char* norm,
                                    const char* fuzzy, const char* gender) {
  GUARDED(info->words.push_back(word_record{value, norm, fuzzy, gender}));
}

// v is the vocabulary's position within the token. Records of all the token's vocabularies share
// one list per word, and the getters pick them apart by v.
int vqi_gender_info_vocab_cat_add(vq_gender_info* info, uint32_t t, uint32_t w, uint32_t v,
                                  const char* category, const char* gender) {
  token_record* r = word_of(info, t, w);
  if (!r) return 0;
  GUARDED(r->cats[w].push_back(vocab_cat{v, category, gender}));
}

int vqi_gender_info_fuzzy_add(vq_gender_info* info, uint32_t t, uint32_t w, uint32_t v,
                              const char* word) {
  token_record* r = word_of(info, t, w);
  if (!r) return 0;
  GUARDED(r->fuzzies[w].push_back(fuzzy_match{v, word}));
}

void vqi_gender_info_cat_regexlib_set(vq_gender_info* info, uint32_t t, uint32_t c, uint32_t w,
                                      const char* value) {
  token_record* r = word_of(info, t, w);
  // c needs its own test, since word_of checks only the token and the word.
  if (!r || c >= r->cat_count) return;
  r->any_cat = 1;
  try {
    r->cat_values[c][w] = value;
  } catch (const std::bad_alloc&) {
    /* The value is at most 4 bytes: kept in the string's own room. */
  }
}

// Called when a word scored through a vocabulary and the token has match libraries. It marks the
// token, though other words may still be tested: if word 0 hits a vocabulary and word 1 matches a
// library, both cat_skipped and any_cat are 1.
void vqi_gender_info_cat_regexlibs_skipped_set(vq_gender_info* info, uint32_t t) {
  if (t < info->tokens.size()) info->tokens[t].cat_skipped = 1;
}

// Called for every value each time the run looks for a winner, so a later look overwrites an
// earlier one. After a stop the scores are those at the stopping token.
void vqi_gender_info_score_set(vq_gender_info* info, uint32_t g, int32_t score) {
  if (g < info->scores.size()) info->scores[g] = score;
}

void vqi_gender_info_stop(vq_gender_info* info, uint32_t t) {
  info->stopped = 1;
  // Marks only the tokens after t: with 5 tokens and a stop at t = 1, tokens 2, 3 and 4 are
  // skipped. The cast makes the addition in size_t.
  for (size_t i = (size_t)t + 1; i < info->tokens.size(); i++) info->tokens[i].skipped = 1;
}

#undef GUARDED

/* ======================================================================
** Life cycle
*/

int vqx_gender_info_init(vq_session* h, vq_gender_info** gender_info) {
  (void)h;
  *gender_info = nullptr;
  *gender_info = new (std::nothrow) vq_gender_info();
  // The output was set to null first and the nothrow form gives null on failure, so the caller
  // gets either a complete object or null.
  return *gender_info ? 0 : VQ_E_MEMORY;
}

// Deleting null does nothing, so a null gender_info is accepted. The object owns its strings and
// vectors, which go with it; texts already exported are the caller's copies.
int vqx_gender_info_free(vq_session* h, vq_gender_info* gender_info) {
  (void)h;
  delete gender_info;
  return 0;
}

/* ======================================================================
** Getters
*/

namespace {

/* The two ways a getter passes on the results of its exports. */
int text_out(vq_session* h, const std::string& text, char* out) {
  int rc = vqi_string_export_short(h, text.c_str(), out, VQ_STR_CONVERT);
  // Drops a positive result, so getters built on this return only 0 or an error. Those using
  // first_of let a positive result reach the caller.
  return rc < 0 ? rc : 0;
}

/* The first negative result, else the first positive one, else 0. */
int first_of(int kept, int rc) {
  // An error wins even over an earlier positive result: (3, -1) gives -1, (3, 5) gives 3 and (0,
  // 5) gives 5.
  if (kept < 0) return kept;
  if (rc < 0) return rc;
  return kept > 0 ? kept : rc;
}

// The limit for every token_index argument. It is 0 before the first run, so such getters then
// return VQ_E_RANGE.
uint32_t defn_tokens(const vq_gender_info* info) { return (uint32_t)info->tokens.size(); }

/* Token t and word w of an info, or none when either is out of range. */
const token_record* word_at(const vq_gender_info* info, uint32_t t, uint32_t w) {
  // The read-only twin of word_of. Here a null result becomes VQ_E_RANGE in the getters, and a
  // non-null one allows indexing any per-word vector with w.
  if (t >= info->tokens.size() || w >= info->tokens[t].word_count) return nullptr;
  return &info->tokens[t];
}

}  // namespace

int vqx_gender_info_stop_flag_get(vq_session* h, vq_gender_info* gender_info, uint32_t* flag) {
  (void)h;
  *flag = gender_info->stopped;
  return 0;
}

int vqx_gender_info_no_solution_flag_get(vq_session* h, vq_gender_info* gender_info,
                                         uint32_t* flag) {
  (void)h;
  *flag = gender_info->no_solution;
  return 0;
}

int vqx_gender_info_token_count_get(vq_session* h, vq_gender_info* gender_info, uint32_t* count) {
  (void)h;
  *count = (uint32_t)gender_info->token_names.size();
  return 0;
}

// index counts input tokens, not definition tokens as token_index does in the getters below.
int vqx_gender_info_token_info_get(vq_session* h, vq_gender_info* gender_info, uint32_t index,
                                   char* name, char* value) {
  vqi_string_export_clear(h, name);
  vqi_string_export_clear(h, value);
  if (index >= gender_info->token_names.size()) return VQ_E_RANGE;
  int rc = vqi_string_export_short(h, gender_info->token_names[index].c_str(), name, VQ_STR_CONVERT);
  // When the name fails, the value is not exported and stays cleared.
  if (rc < 0) return rc;
  return first_of(rc, vqi_string_export_short(h, gender_info->token_values[index].c_str(), value,
                                               VQ_STR_CONVERT));
}

int vqx_gender_info_token_skipped_flag_get(vq_session* h, vq_gender_info* gender_info,
                                           uint32_t token_index, uint32_t* skipped) {
  (void)h;
  *skipped = 0;
  if (token_index >= defn_tokens(gender_info)) return VQ_E_RANGE;
  *skipped = gender_info->tokens[token_index].skipped;
  return 0;
}

int vqx_gender_info_sig_token_count_get(vq_session* h, vq_gender_info* gender_info,
                                        uint32_t* count) {
  (void)h;
  *count = (uint32_t)gender_info->sig_names.size();
  return 0;
}

int vqx_gender_info_sig_token_info_get(vq_session* h, vq_gender_info* gender_info, uint32_t index,
                                       char* name, char* value) {
  vqi_string_export_clear(h, name);
  vqi_string_export_clear(h, value);
  if (index >= gender_info->sig_names.size()) return VQ_E_RANGE;
  int rc = vqi_string_export_short(h, gender_info->sig_names[index].c_str(), name, VQ_STR_CONVERT);
  if (rc < 0) return rc;
  return first_of(rc, vqi_string_export_short(h, gender_info->sig_values[index].c_str(), value,
                                               VQ_STR_CONVERT));
}

int vqx_gender_info_word_count_get(vq_session* h, vq_gender_info* gender_info, uint32_t* count) {
  (void)h;
  *count = (uint32_t)gender_info->words.size();
  return 0;
}

int vqx_gender_info_word_info_get(vq_session* h, vq_gender_info* gender_info, uint32_t index,
                                  char* value, char* norm, char* fuzzy, char* gender) {
  vqi_string_export_clear(h, value);
  vqi_string_export_clear(h, norm);
  vqi_string_export_clear(h, fuzzy);
  vqi_string_export_clear(h, gender);
  if (index >= gender_info->words.size()) return VQ_E_RANGE;
  const word_record& r = gender_info->words[index];
  int rc = vqi_string_export_short(h, r.value.c_str(), value, VQ_STR_CONVERT);
  // Each export runs only while no error has occurred, and rc carries the first positive result
  // along the chain.
  if (rc >= 0) rc = first_of(rc, vqi_string_export_short(h, r.norm.c_str(), norm, VQ_STR_CONVERT));
  if (rc >= 0) rc = first_of(rc, vqi_string_export_short(h, r.fuzzy.c_str(), fuzzy, VQ_STR_CONVERT));
  // The gender has its own limit, VQ_GENDER_VALUE_MAX, instead of that of the short-string export
  // used for the other three texts.
  if (rc >= 0)
    rc = first_of(rc, vqi_string_export(h, r.gender.c_str(), gender, VQ_GENDER_VALUE_MAX,
                                        VQ_STR_CONVERT));
  return rc;
}

int vqx_gender_info_word_count_per_token_get(vq_session* h, vq_gender_info* gender_info,
                                             uint32_t token_index, uint32_t* count) {
  (void)h;
  *count = 0;
  // A token that exists but was skipped or never prepared passes this test and reports 0 words.
  if (token_index >= defn_tokens(gender_info)) return VQ_E_RANGE;
  *count = gender_info->tokens[token_index].word_count;
  return 0;
}

int vqx_gender_info_word_get_by_token(vq_session* h, vq_gender_info* gender_info,
                                      uint32_t token_index, uint32_t word_index, char* word) {
  vqi_string_export_clear(h, word);
  const token_record* r = word_at(gender_info, token_index, word_index);
  if (!r) return VQ_E_RANGE;
  return text_out(h, r->words[word_index], word);
}

int vqx_gender_info_word_uppercased_get_by_token(vq_session* h, vq_gender_info* gender_info,
                                                 uint32_t token_index, uint32_t word_index,
                                                 char* value) {
  vqi_string_export_clear(h, value);
  const token_record* r = word_at(gender_info, token_index, word_index);
  if (!r) return VQ_E_RANGE;
  // Returns the export's result as it is, so a positive one reaches the caller, unlike in the
  // getter above.
  return vqi_string_export_short(h, r->uppercased[word_index].c_str(), value, VQ_STR_CONVERT);
}

int vqx_gender_info_norm_regexlib_count_get(vq_session* h, vq_gender_info* gender_info,
                                            uint32_t token_index, uint32_t* count) {
  (void)h;
  *count = 0;
  if (token_index >= defn_tokens(gender_info)) return VQ_E_RANGE;
  *count = gender_info->tokens[token_index].norm_count;
  return 0;
}

int vqx_gender_info_any_norm_regexlib_matched_get(vq_session* h, vq_gender_info* gender_info,
                                                  uint32_t token_index, uint32_t* matched) {
  (void)h;
  *matched = 0;
  if (token_index >= defn_tokens(gender_info)) return VQ_E_RANGE;
  *matched = gender_info->tokens[token_index].any_norm;
  return 0;
}

int vqx_gender_info_word_norm_get_by_token(vq_session* h, vq_gender_info* gender_info,
                                           uint32_t token_index, uint32_t word_index,
                                           uint32_t norm_index, char* word, uint32_t* matched) {
  vqi_string_export_clear(h, word);
  *matched = 0;
  const token_record* r = word_at(gender_info, token_index, word_index);
  // norm_index is checked against the configured number of libraries, which makes an unknown
  // library an error.
  if (!r || norm_index >= r->norm_count) return VQ_E_RANGE;
  const std::vector<norm_result>& list = r->norms[word_index];
  // The library exists but the run recorded no result for it, which is answered with the cleared
  // outputs and 0.
  if (norm_index >= list.size()) return 0;
  *matched = list[norm_index].matched;
  return text_out(h, list[norm_index].text, word);
}

int vqx_gender_info_normalized_string_get(vq_session* h, vq_gender_info* gender_info,
                                          char* value) {
  (void)gender_info;
  vqi_string_export_clear(h, value);
  return 0;
}

int vqx_gender_info_vocab_count_get(vq_session* h, vq_gender_info* gender_info,
                                    uint32_t token_index, uint32_t* count) {
  (void)h;
  *count = 0;
  if (token_index >= defn_tokens(gender_info)) return VQ_E_RANGE;
  *count = gender_info->tokens[token_index].vocab_count;
  return 0;
}

int vqx_gender_info_vocab_cat_by_token_count_get(vq_session* h, vq_gender_info* gender_info,
                                                 uint32_t token_index, uint32_t word_index,
                                                 uint32_t vocab_index, uint32_t* count) {
  (void)h;
  *count = 0;
  const token_record* r = word_at(gender_info, token_index, word_index);
  if (!r) return VQ_E_RANGE;
  // vocab_index is only compared, so one that matches no record gives a count of 0 and no error.
  for (const vocab_cat& c : r->cats[word_index])
    if (c.vocab == vocab_index) ++*count;
  return 0;
}

// record_index counts within the records of vocab_index, not within the word's whole list, so it
// pairs with the count from the getter above.
int vqx_gender_info_vocab_cat_by_token_get(vq_session* h, vq_gender_info* gender_info,
                                           uint32_t token_index, uint32_t word_index,
                                           uint32_t record_index, uint32_t vocab_index, char* cat,
                                           char* gender) {
  vqi_string_export_clear(h, cat);
  vqi_string_export_clear(h, gender);
  const token_record* r = word_at(gender_info, token_index, word_index);
  if (!r) return VQ_E_RANGE;
  const std::vector<vocab_cat>& list = r->cats[word_index];
  if (record_index >= list.size()) return VQ_E_RANGE;
  uint32_t seen = 0;
  for (const vocab_cat& c : list) {
    if (c.vocab != vocab_index) continue;
    // With records of vocabularies 0, 1, 0, 1, asking for vocabulary 1 and record 1 passes over
    // the second entry, raising seen to 1, and returns the fourth.
    if (seen++ != record_index) continue;
    int rc = text_out(h, c.category, cat);
    if (rc < 0) return rc;
    return text_out(h, c.gender, gender);
  }
  return 0;
}

int vqx_gender_info_fuzzy_match_by_token_get(vq_session* h, vq_gender_info* gender_info,
                                             uint32_t token_index, uint32_t word_index,
                                             uint32_t vocab_index, char* value) {
  vqi_string_export_clear(h, value);
  const token_record* r = word_at(gender_info, token_index, word_index);
  if (!r) return VQ_E_RANGE;
  // The last record of the vocabulary is taken. Without one the output stays cleared and the
  // result is 0, the same answer as for an entry equal to the word.
  const std::string* last = nullptr;
  for (const fuzzy_match& f : r->fuzzies[word_index])
    if (f.vocab == vocab_index) last = &f.word;
  return last ? text_out(h, *last, value) : 0;
}

int vqx_gender_info_cat_regexlib_info_by_token_get(vq_session* h, vq_gender_info* gender_info,
                                                   uint32_t token_index, uint32_t word_index,
                                                   uint32_t regexlib_index, char* value) {
  vqi_string_export_clear(h, value);
  const token_record* r = word_at(gender_info, token_index, word_index);
  if (!r || regexlib_index >= r->cat_count) return VQ_E_RANGE;
  // The text is empty when the library did not match the word, and also when the word scored in a
  // vocabulary and the libraries were not tried.
  return text_out(h, r->cat_values[regexlib_index][word_index], value);
}

int vqx_gender_info_any_cat_regexlib_matched_by_token_get(vq_session* h,
                                                          vq_gender_info* gender_info,
                                                          uint32_t token_index,
                                                          uint32_t* matched) {
  (void)h;
  if (token_index >= defn_tokens(gender_info)) return VQ_E_RANGE;
  *matched = gender_info->tokens[token_index].any_cat;
  return 0;
}

int vqx_gender_info_cat_regexlibs_skipped_by_token_get(vq_session* h,
                                                       vq_gender_info* gender_info,
                                                       uint32_t token_index, uint32_t* skipped) {
  (void)h;
  if (token_index >= defn_tokens(gender_info)) return VQ_E_RANGE;
  *skipped = gender_info->tokens[token_index].cat_skipped;
  return 0;
}

int vqx_gender_info_gender_value_count_get(vq_session* h, vq_gender_info* gender_info,
                                           uint32_t* count) {
  (void)h;
  *count = (uint32_t)gender_info->scores.size();
  return 0;
}

int vqx_gender_info_score_get(vq_session* h, vq_gender_info* gender_info, uint32_t index,
                              int32_t* score) {
  (void)h;
  *score = 0;
  // index is a value's position in the definition. Scores read 0 from the start of a run until the
  // run first looks for a winner.
  if (index >= gender_info->scores.size()) return VQ_E_RANGE;
  *score = gender_info->scores[index];
  return 0;
}
