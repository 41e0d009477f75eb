/*
** The locale-guess info object: what a run with info recorded for every
** candidate locale (its language-guess info, regex records, chopped words,
** analyzer info and one record per guess pattern with its element or
** phrase matches), the recorders the run calls, and the back ends of the
** vq_guess_info getters. Records and everything they hold belong to the
** object; a phrase entry's solutions are self-contained copies.
**
** Tested by guess_test.cc.
*/
#include <stdlib.h>
#include <string.h>

#include "vqi_encoding.h"
#include "vqi_guess.h"
#include "vqi_util.h"
#include "vqx.h"

[[maybe_unused]] static const char VQ_MODULE[] = "tmguess";

// Both entry types are read through one layout, so the build stops if their sizes or the offset of
// likelihood ever differ. The check covers just those two properties; a reordering of other fields
// that keeps both would still compile, so change the two structs together.
static_assert(sizeof(vq_guess_known_regexlib) == sizeof(vq_lang_known_regexlib) &&
                  offsetof(vq_guess_known_regexlib, likelihood) ==
                      offsetof(vq_lang_known_regexlib, likelihood),
              "the regex evidence reads both kinds of entries alike");

/* ======================================================================
** Recording
*/

/* One more match entry (zeroed) of the record. */
static int entry_add(vq_guess_pattern_record* record, vq_guess_match_entry** out) {
  // The array grows by one slot per call: with entry_count 2 it is resized to 3, slot 2 is handed
  // out and the count becomes 3. Growth may move the block, so an entry pointer from an earlier
  // call must not be used after the next one. The first call relies on a zeroed record, where
  // realloc of a null pointer acts as malloc.
  vq_guess_match_entry* grown = (vq_guess_match_entry*)realloc(
      record->entries, (size_t)(record->entry_count + 1) * sizeof *record->entries);
  // On failure realloc leaves the old block alone, and the record still points at it with its old
  // count, so the entries recorded so far stay usable and are freed later as usual.
  if (!grown) return VQ_E_MEMORY;
  record->entries = grown;
  *out = &grown[record->entry_count++];
  // realloc does not clear the new tail. The zeroes matter beyond the text: an element entry never
  // fills its solutions, yet vqi_guess_info_empty destroys that list for every entry.
  memset(*out, 0, sizeof **out);
  return 0;
}

/* See vqi_guess.h. */
int vqi_guess_info_element_record(vq_session* h, const vq_defn* defn,
                                  vq_guess_locale_record* locale, vq_guess_pattern_record* record,
                                  uint32_t word) {
  // These flags go into the index lookup below together with the word, so the definition's
  // remove_empty_words setting takes part in deciding which chopped word an analyzed word maps to.
  uint32_t flags = VQ_MORPH_KEEP_TEXT | (defn->remove_empty_words ? VQ_MORPH_DROP_EMPTY : 0u);
  // The word index counts the analyzer's words when there is analyzer info and has to be
  // translated to a chopped-word index. Without analyzer info the two numberings are the same and
  // word 4 is simply chopped word 4.
  int32_t chopped = locale->analyzer_info
                        ? vqi_morph_analyzer_info_chop_index_get(h, flags, locale->analyzer_info,
                                                                 word)
                        : (int32_t)word;
  // Tested before entry_add, so a word with no chopped counterpart leaves the record without a new
  // entry.
  if (chopped < 0) return VQ_E_RANGE;
  vq_guess_match_entry* entry = NULL;
  int rc = entry_add(record, &entry);
  if (rc < 0) return rc;
  // The kind belongs to the whole record, not to the entry, and the latest recorder call sets it.
  // A record should therefore be fed by one of the two recorders only, since phrase_at decides
  // from this field whether the entries have solutions to show.
  record->kind = VQ_GUESS_RECORD_ELEMENT;
  char text[VQ_CHOP_PIECE_TEXT_SIZE];
  // The word goes through a buffer of full piece size first; the copy into the entry is then
  // bounded by the size of the entry's own text field.
  rc = vqi_chop_result_word_get(h, &locale->chopped, chopped, text);
  if (rc < 0) return rc;
  vqi_utf8_copy(entry->text, text, sizeof entry->text);
  return 0;
}

/* See vqi_guess.h. */
int vqi_guess_info_phrase_record(vq_session* h, vq_guess_locale_record* locale,
                                 vq_guess_pattern_record* record,
                                 const vq_solution_list* solutions) {
  (void)locale;
  // The entry is added before its solutions are copied, so the copy is written straight into
  // memory the record already owns. If the copy fails, the entry stays counted and
  // vqi_guess_info_empty still reaches it.
  vq_guess_match_entry* entry = NULL;
  int rc = entry_add(record, &entry);
  if (rc < 0) return rc;
  record->kind = VQ_GUESS_RECORD_PHRASE;
  if ((rc = vqi_solution_list_copy(h, solutions, &entry->solutions)) < 0) return rc;
  // The entry's display text comes from the first solution of the list, spelled with this locale's
  // chopped words, not from the best-scoring one.
  const vq_solution* first = (const vq_solution*)vqi_ptrarray_get(solutions, 0);
  // The text is optional: with an empty list, or when the string cannot be built, it stays the
  // empty string from entry_add and the call still succeeds with the solutions recorded.
  if (first) {
    char text[VQ_CHOP_TEXT_BUFFER];
    if (vqi_solution_string_get(first, &locale->chopped, text) >= 0)
      vqi_utf8_copy(entry->text, text, sizeof entry->text);
  }
  return 0;
}

/* See vqi_guess.h. */
void vqi_guess_info_empty(vq_guess_info* info) {
  // Releases from the inside out: the contents of each locale record, then the locale array. The
  // info object itself is kept, as vqx_guess_info_free releases it separately.
  for (uint32_t i = 0; info->locales && i < info->locale_count; i++) {
    vq_guess_locale_record* r = &info->locales[i];
    if (r->lang_info) {
      // Two steps, because emptying releases what the language info holds while the block itself
      // is a separate allocation owned by the record.
      vqi_language_guess_info_empty(r->lang_info);
      free(r->lang_info);
    }
    (void)vqi_morph_analyzer_info_free(r->analyzer_info);
    free(r->known);
    // The chopped words count as set up only once word_analysis_done is set; the getters below use
    // the same flag before they read them.
    if (r->word_analysis_done) vqi_chop_result_free(&r->chopped);
    // The loop runs to the capacity, not to pattern_count, so slots allocated but not yet counted
    // are visited too. Whoever allocates the array must zero the spare slots, or entry_count and
    // entries would be read as garbage here.
    for (uint32_t p = 0; r->patterns && p < r->pattern_capacity; p++) {
      vq_guess_pattern_record* pr = &r->patterns[p];
      for (uint32_t e = 0; e < pr->entry_count; e++)
        vqi_solution_list_destroy(&pr->entries[e].solutions);
      free(pr->entries);
    }
    free(r->patterns);
  }
  // Clearing the pointer and the count leaves the object as vqx_guess_info_init made it, so it can
  // be filled again, and emptying it twice does no harm.
  free(info->locales);
  info->locales = NULL;
  info->locale_count = 0;
}

/* ======================================================================
** Back ends of the info exports
*/

/* A text out in the session encoding; a positive warning is not passed on. */
static int text_out(vq_session* h, const char* text, char* out) {
  int rc = vqi_string_export_short(h, text, out, VQ_STR_CONVERT);
  return rc < 0 ? rc : 0;
}

/* The per-locale record at index, or -800. */
static int locale_at(vq_guess_info* info, uint32_t index, vq_guess_locale_record** out) {
  // This is the one bounds check for locales that the getters share. An object just created or
  // emptied has locale_count 0, so every index is refused before the null array is touched.
  if (index >= info->locale_count) return VQ_E_RANGE;
  *out = &info->locales[index];
  return 0;
}

/* The pattern record at (locale, pattern), or -800. */
static int pattern_at(vq_guess_info* info, uint32_t locale, uint32_t pattern,
                      vq_guess_pattern_record** out) {
  vq_guess_locale_record* r = NULL;
  int rc = locale_at(info, locale, &r);
  if (rc < 0) return rc;
  // The bound is pattern_count, the recorded patterns, and not the larger capacity that
  // vqi_guess_info_empty walks.
  if (pattern >= r->pattern_count) return VQ_E_RANGE;
  *out = &r->patterns[pattern];
  return 0;
}

/* The match entry at (locale, pattern, phrase), or -800. */
static int entry_at(vq_guess_info* info, uint32_t locale, uint32_t pattern, uint32_t phrase,
                    vq_guess_match_entry** out, vq_guess_pattern_record** record) {
  int rc = pattern_at(info, locale, pattern, record);
  if (rc < 0) return rc;
  if (phrase >= (*record)->entry_count) return VQ_E_RANGE;
  *out = &(*record)->entries[phrase];
  return 0;
}

/* The phrase entry at the indexes: -800 out of range, -700 for a record
** that holds no phrase matches. */
static int phrase_at(vq_guess_info* info, uint32_t locale, uint32_t pattern, uint32_t phrase,
                     vq_guess_match_entry** out) {
  vq_guess_pattern_record* record = NULL;
  int rc = pattern_at(info, locale, pattern, &record);
  if (rc < 0) return rc;
  // The kind is tested before the phrase index, so on an element record even an out-of-range
  // phrase gives -700 and not -800. A bad locale or pattern index has already given -800 by then.
  if (record->kind != VQ_GUESS_RECORD_PHRASE) return VQ_E_REFUSED;
  return entry_at(info, locale, pattern, phrase, out, &record);
}

// The zeroed object is already a valid empty one: it reports no locales, and it can be freed
// without ever having been filled.
int vqx_guess_info_init(vq_session* handle, vq_guess_info** info) {
  (void)handle;
  *info = (vq_guess_info*)calloc(1, sizeof **info);
  return *info ? 0 : VQ_E_MEMORY;
}

// Frees the object with everything its records own, which ends the life of the language info and
// analyzer info pointers handed out by the getters. A null info is accepted and counts as success.
int vqx_guess_info_free(vq_session* handle, vq_guess_info* info) {
  (void)handle;
  if (!info) return 0;
  vqi_guess_info_empty(info);
  free(info);
  return 0;
}

int vqx_guess_info_pruned_locales_count_get(vq_session* handle, vq_guess_info* info,
                                            uint32_t* num_locales) {
  (void)handle;
  *num_locales = info->locale_count;
  return 0;
}

// Like the other getters built on locale_at, it writes the output only on success; after -800 the
// caller's variable keeps its old value.
int vqx_guess_info_pruned_locale_get(vq_session* handle, vq_guess_info* info,
                                     uint32_t locale_index, int32_t* locale) {
  (void)handle;
  vq_guess_locale_record* r = NULL;
  int rc = locale_at(info, locale_index, &r);
  if (rc == 0) *locale = (int32_t)r->locale_code;
  return rc;
}

int vqx_guess_info_score_get(vq_session* handle, vq_guess_info* info, uint32_t locale_index,
                             double* score) {
  (void)handle;
  vq_guess_locale_record* r = NULL;
  int rc = locale_at(info, locale_index, &r);
  if (rc == 0) *score = r->final_score;
  return rc;
}

/* The four pairs of a record's raw and weighted evidence. */
#define INFO_PAIR_GETTER(export_name, raw, weighted)                                          \
  int vqx_guess_info_##export_name(vq_session* handle, vq_guess_info* info,                   \
                                   uint32_t locale_index, double* score, double* wt_score) {  \
    (void)handle;                                                                             \
    vq_guess_locale_record* r = NULL;                                                         \
    int rc = locale_at(info, locale_index, &r);                                               \
    if (rc == 0) {                                                                            \
      *score = r->raw;                                                                        \
      *wt_score = r->weighted;                                                                \
    }                                                                                         \
    return rc;                                                                                \
  }
// Each line defines one exported getter: this one becomes vqx_guess_info_language_guess_score_get
// and returns language_score with language_weighted. Both outputs are written together or, on a
// bad locale index, not at all.
INFO_PAIR_GETTER(language_guess_score_get, language_score, language_weighted)
INFO_PAIR_GETTER(known_regexlib_score_get, regex_score, regex_weighted)
INFO_PAIR_GETTER(known_vocab_score_get, vocab_score, vocab_weighted)
INFO_PAIR_GETTER(pattern_score_get, pattern_score, pattern_weighted)
#undef INFO_PAIR_GETTER

int vqx_guess_info_language_guess_info_get(vq_session* handle, vq_guess_info* info,
                                           uint32_t locale_index,
                                           vq_language_guess_info** lang_info) {
  (void)handle;
  vq_guess_locale_record* r = NULL;
  int rc = locale_at(info, locale_index, &r);
  // The caller gets the record's own pointer, not a copy, and must not free it. It can be null,
  // and it is valid only until the info object is emptied or freed.
  if (rc == 0) *lang_info = r->lang_info;
  return rc;
}

int vqx_guess_info_known_regexlib_count_get(vq_session* handle, vq_guess_info* info,
                                            uint32_t locale_index, uint32_t* count) {
  (void)handle;
  vq_guess_locale_record* r = NULL;
  int rc = locale_at(info, locale_index, &r);
  if (rc == 0) *count = r->known_count;
  return rc;
}

int vqx_guess_info_known_regexlib_info_get(vq_session* handle, vq_guess_info* info,
                                           uint32_t locale_index, uint32_t known_regexlib_index,
                                           char* name, uint32_t* likelihood,
                                           uint32_t* num_matches, double* score) {
  vq_guess_locale_record* r = NULL;
  int rc = locale_at(info, locale_index, &r);
  if (rc < 0) return rc;
  if (known_regexlib_index >= r->known_count) return VQ_E_RANGE;
  const vq_guess_regexlib_record* k = &r->known[known_regexlib_index];
  *likelihood = k->likelihood;
  *num_matches = k->covered;
  *score = k->score;
  // The numbers are already stored when the name is converted, so a negative result from here can
  // come with likelihood, num_matches and score filled in.
  return text_out(handle, k->name, name);
}

// Reports 0 for every locale and does not look at the index, so unlike its neighbours it never
// returns -800.
int vqx_guess_info_discarded_get(vq_session* handle, vq_guess_info* info, uint32_t locale_index,
                                 uint32_t* discarded) {
  (void)handle;
  (void)info;
  (void)locale_index;
  *discarded = 0;
  return 0;
}

int vqx_guess_info_morph_analyzer_info_get(vq_session* handle, vq_guess_info* info,
                                           uint32_t locale_index,
                                           vq_morph_analyzer_info** ma_info) {
  (void)handle;
  vq_guess_locale_record* r = NULL;
  int rc = locale_at(info, locale_index, &r);
  // Borrowed from the record in the same way as the language info: the info object keeps ownership
  // and frees it.
  if (rc == 0) *ma_info = r->analyzer_info;
  return rc;
}

// A locale whose words were not analyzed reports 0 words and success, not an error.
int vqx_guess_info_chopped_word_list_count_get(vq_session* handle, vq_guess_info* info,
                                               uint32_t locale_index, uint32_t* count) {
  (void)handle;
  vq_guess_locale_record* r = NULL;
  int rc = locale_at(info, locale_index, &r);
  if (rc == 0)
    *count = r->word_analysis_done ? (uint32_t)vqi_chop_pieces_count(&r->chopped.words) : 0u;
  return rc;
}

int vqx_guess_info_chopped_word_get(vq_session* handle, vq_guess_info* info,
                                    uint32_t locale_index, uint32_t word_index, char* word) {
  // Cleared ahead of the index checks, so an error return does not leave text from an earlier call
  // in the caller's buffer.
  vqi_string_export_clear(handle, word);
  vq_guess_locale_record* r = NULL;
  int rc = locale_at(info, locale_index, &r);
  if (rc < 0) return rc;
  // Without word analysis the count is 0 and any index is refused, which keeps the chopped words
  // from being read before they exist. With 3 words, indexes 0 to 2 pass and 3 gives -800.
  uint32_t count = r->word_analysis_done ? (uint32_t)vqi_chop_pieces_count(&r->chopped.words) : 0u;
  if (word_index >= count) return VQ_E_RANGE;
  char text[VQ_CHOP_PIECE_TEXT_SIZE];
  if ((rc = vqi_chop_result_word_get(handle, &r->chopped, (int32_t)word_index, text)) < 0)
    return rc;
  // Returned as it is, not through text_out, so a positive warning from the conversion does reach
  // the caller here.
  return vqi_string_export_short(handle, text, word, VQ_STR_CONVERT);
}

int vqx_guess_info_pattern_count_get(vq_session* handle, vq_guess_info* info,
                                     uint32_t locale_index, uint32_t* count) {
  (void)handle;
  vq_guess_locale_record* r = NULL;
  int rc = locale_at(info, locale_index, &r);
  if (rc == 0) *count = r->pattern_count;
  return rc;
}

// The sol_type output is the record's kind, element or phrase. Callers can use it to tell whether
// the solution getters will answer or return -700.
int vqx_guess_info_pattern_info_get(vq_session* handle, vq_guess_info* info,
                                    uint32_t locale_index, uint32_t pattern_index,
                                    uint32_t* matched, uint32_t* stop, uint32_t* sol_type,
                                    double* score) {
  (void)handle;
  vq_guess_pattern_record* p = NULL;
  int rc = pattern_at(info, locale_index, pattern_index, &p);
  if (rc < 0) return rc;
  *matched = p->matched;
  *stop = p->stop;
  *sol_type = p->kind;
  *score = p->score;
  return 0;
}

// Counts the entries of either kind, so for an element record this is the number of recorded
// words.
int vqx_guess_info_pattern_phrase_count_get(vq_session* handle, vq_guess_info* info,
                                            uint32_t locale_index, uint32_t pattern_index,
                                            uint32_t* count) {
  (void)handle;
  vq_guess_pattern_record* p = NULL;
  int rc = pattern_at(info, locale_index, pattern_index, &p);
  if (rc == 0) *count = p->entry_count;
  return rc;
}

int vqx_guess_info_pattern_phrase_string_get(vq_session* handle, vq_guess_info* info,
                                             uint32_t locale_index, uint32_t pattern_index,
                                             uint32_t phrase_index, char* str) {
  vq_guess_match_entry* e = NULL;
  vq_guess_pattern_record* p = NULL;
  // Uses entry_at and not phrase_at because element entries have text as well; only the solution
  // getters are limited to phrase records.
  int rc = entry_at(info, locale_index, pattern_index, phrase_index, &e, &p);
  if (rc < 0) return rc;
  return text_out(handle, e->text, str);
}

int vqx_guess_info_pattern_phrase_solution_count_get(vq_session* handle, vq_guess_info* info,
                                                     uint32_t locale_index,
                                                     uint32_t pattern_index,
                                                     uint32_t phrase_index, uint32_t* count) {
  (void)handle;
  vq_guess_match_entry* e = NULL;
  int rc = phrase_at(info, locale_index, pattern_index, phrase_index, &e);
  // The count may be 0 for a phrase entry recorded from an empty list.
  if (rc == 0) *count = (uint32_t)vqi_ptrarray_count(&e->solutions);
  return rc;
}

/* The solution at the indexes: -800 out of range, -700 not a phrase. */
static int solution_at(vq_guess_info* info, uint32_t locale, uint32_t pattern, uint32_t phrase,
                       uint32_t solution, vq_solution** out) {
  vq_guess_match_entry* e = NULL;
  int rc = phrase_at(info, locale, pattern, phrase, &e);
  if (rc < 0) return rc;
  if (solution >= (uint32_t)vqi_ptrarray_count(&e->solutions)) return VQ_E_RANGE;
  *out = (vq_solution*)vqi_ptrarray_get(&e->solutions, (int32_t)solution);
  // A null slot in the list is reported as out of range, so a caller that sees 0 can use the
  // solution without a null test.
  return *out ? 0 : VQ_E_RANGE;
}

int vqx_guess_info_pattern_phrase_solution_score_get(vq_session* handle, vq_guess_info* info,
                                                     uint32_t locale_index,
                                                     uint32_t pattern_index,
                                                     uint32_t phrase_index,
                                                     uint32_t solution_index, uint32_t* score) {
  (void)handle;
  vq_solution* s = NULL;
  int rc = solution_at(info, locale_index, pattern_index, phrase_index, solution_index, &s);
  if (rc == 0) *score = (uint32_t)s->score;
  return rc;
}

int vqx_guess_info_pattern_phrase_solution_rule_get(vq_session* handle, vq_guess_info* info,
                                                    uint32_t locale_index, uint32_t pattern_index,
                                                    uint32_t phrase_index,
                                                    uint32_t solution_index,
                                                    vq_solution_rule** rule) {
  vq_solution* s = NULL;
  int rc = solution_at(info, locale_index, pattern_index, phrase_index, solution_index, &s);
  if (rc < 0) return rc;
  // The rule is built from the entry's own copy of the solution, so the list originally passed to
  // the recorder need not exist any more.
  return vqi_solution_rule_create(handle, s, rule);
}

int vqx_guess_info_pattern_best_phrase_solution_rule_get(vq_session* handle, vq_guess_info* info,
                                                         uint32_t locale_index,
                                                         uint32_t pattern_index,
                                                         uint32_t phrase_index,
                                                         vq_solution_rule** rule) {
  vq_guess_match_entry* e = NULL;
  int rc = phrase_at(info, locale_index, pattern_index, phrase_index, &e);
  if (rc < 0) return rc;
  *rule = NULL;
  vq_solution* best = NULL;
  if ((rc = vqi_solution_best_get(&e->solutions, &best)) < 0) return rc;
  // A phrase without a best solution is not an error: the result is 0 with a null rule, so callers
  // must test the pointer as well as the return code. The rule is nulled only after the index
  // checks, so a -800 or -700 leaves it untouched.
  if (!best) return 0;
  return vqi_solution_rule_create(handle, best, rule);
}

// The rule is turned into text with the chopped words of the locale at locale_index, so pass the
// index of the locale the rule was taken from; nothing here compares the two.
int vqx_guess_info_pattern_phrase_solution_rule_string_get(vq_session* handle,
                                                           vq_guess_info* info,
                                                           uint32_t locale_index,
                                                           vq_solution_rule* rule,
                                                           char* rule_string) {
  vqi_string_export_clear(handle, rule_string);
  vq_guess_locale_record* r = NULL;
  int rc = locale_at(info, locale_index, &r);
  if (rc < 0) return rc;
  // With no chopped words there is nothing to spell the rule with, so the call succeeds and leaves
  // the string as cleared above.
  if (!r->word_analysis_done) return 0;
  char text[VQ_CHOP_TEXT_BUFFER];
  if ((rc = vqi_solution_rule_string_get(rule, &r->chopped, text)) < 0) return rc;
  return text_out(handle, text, rule_string);
}
