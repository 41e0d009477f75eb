/*
** The morphological-analyzer info record: what one analysis did to every
** word (uppercasing, normalization per regex library, vocabulary records,
** fuzzy finds, categorization matches, number checks, default
** categories), filled by tmmorph.cc, and the back ends of the 25 info
** exports (vq_exports_morph.def), which read it without any lock.
**
** Indexes. A word index counts the words of the chop copy, which may hold
** more than the 128 analysed words; every getter checks it against that
** count (-800). Per-word records exist only for the first 128 words: a
** getter of such records answers an index from 128 up as a word without
** records (empty text or 0, result 0). The record's analysis flags are kept,
** so a word maps to its place in the final list only when the analysis
** dropped empty words.
**
** Tested by morph_test.cc.
*/
#include <assert.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_chop.h"
#include "vqi_encoding.h"
#include "vqi_morph.h"
#include "vqi_rc.h"
#include "vqi_util.h"
#include "vqx.h"

/* ---- records ------------------------------------------------------------- */

/* Grows a record array of a word slot to hold one more element. 0 or -600. */
static int grow(void** array, uint32_t count, uint32_t* capacity, size_t size) {
  // The array has room while count is below capacity, so nothing is allocated. Otherwise capacity
  // goes 0, 4, 8, 16: with 4 records in a capacity of 4, the fifth call grows the array to 8
  // before that record is written.
  if (count < *capacity) return 0;
  uint32_t wanted = *capacity ? *capacity * 2 : 4;
  void* bigger = realloc(*array, (size_t)wanted * size);
  // On failure realloc leaves the old block valid, and *array and *capacity are still unchanged
  // here, so the slot keeps its earlier records and slot_clear can free them as usual.
  if (!bigger) return VQ_E_MEMORY;
  *array = bigger;
  *capacity = wanted;
  return 0;
}

/* Frees the records of one slot and empties it. */
static void slot_clear(vq_morph_word_slot* s) {
  // The texts inside the records are heap copies owned by the slot, so they go before the arrays
  // that hold the pointers to them. The counts cover completed records only, which makes a slot
  // left by a failed add fit to clear.
  for (uint32_t i = 0; i < s->norm_count; i++) free(s->norms[i].text);
  for (uint32_t i = 0; i < s->vocab_count; i++) free(s->vocab[i].abbreviation);
  for (uint32_t i = 0; i < s->fuzzy_count; i++) free(s->fuzzy[i].word);
  for (uint32_t i = 0; i < s->catregex_count; i++) {
    free(s->catregex[i].library_name);
    free(s->catregex[i].abbreviation);
  }
  for (uint32_t i = 0; i < s->default_count; i++) free(s->defaults[i].abbreviation);
  free(s->norms);
  free(s->vocab);
  free(s->fuzzy);
  free(s->catregex);
  free(s->defaults);
  // Zeroing resets the capacities together with the pointers, so the next add starts again from an
  // empty array instead of writing through a freed one. It also drops the number-check mark of the
  // word.
  memset(s, 0, sizeof *s);
}

/* Frees the chop copy, the uppercased words, the fuzzy flags and the word
** list copy. */
static void run_arrays_free(vq_session* h, vq_morph_analyzer_info* info) {
  // Each pointer is set to none after its release, because this runs both when a record is reused
  // and when it is destroyed, and either can follow a begin that stopped halfway.
  if (info->chop) {
    vqi_chop_result_free(info->chop);
    free(info->chop);
    info->chop = NULL;
  }
  // uppercased_count is the number of buffers actually allocated, not the number of words wanted,
  // so a partly built array is released correctly.
  for (uint32_t i = 0; info->uppercased && i < info->uppercased_count; i++)
    free(info->uppercased[i]);
  free(info->uppercased);
  info->uppercased = NULL;
  info->uppercased_count = 0;
  free(info->fuzzy_used);
  info->fuzzy_used = NULL;
  if (info->words) {
    vqi_word_list_free(h, info->words, 0);
    info->words = NULL;
  }
  // With a count of 0 every per-word getter answers -800, so none of them reaches the arrays just
  // freed.
  info->word_count = 0;
}

int vqi_morph_analyzer_info_create(vq_morph_analyzer_info** out) {
  *out = (vq_morph_analyzer_info*)calloc(1, sizeof **out);
  // The zeroed record is a valid empty one: it can be passed straight to vqi_morph_info_begin or
  // to vqi_morph_analyzer_info_free, and the per-word getters treat it as having no words.
  return *out ? 0 : VQ_E_MEMORY;
}

int vqi_morph_analyzer_info_free(vq_morph_analyzer_info* info) {
  // No record is accepted and gives 0. Otherwise all 128 slots are cleared, used or not, since an
  // empty slot costs only free calls on none.
  if (!info) return 0;
  run_arrays_free(NULL, info);
  for (uint32_t i = 0; i < VQ_MORPH_MAX_WORDS; i++) slot_clear(&info->slots[i]);
  free(info);
  return 0;
}

/* Starts an analysis: the arrays of an earlier run are freed and replaced
** (the per-word records of a reused record are cleared as well, so that
** they describe this run only). 0 or -600. */
int vqi_morph_info_begin(vq_session* h, const vq_morph_analyzer* analyzer,
                         const struct vq_chop_result* chop, uint32_t flags, vq_morph_analyzer_info* info) {
  // The old arrays must go first, while uppercased_count still describes them; the pointers are
  // overwritten further down.
  run_arrays_free(h, info);
  for (uint32_t i = 0; i < VQ_MORPH_MAX_WORDS; i++) slot_clear(&info->slots[i]);
  info->any_normalization_matched = 0;
  info->any_vocab_found = 0;
  info->any_categorization_matched = 0;
  // This stays 0 unless some word reaches the categorization step, which stores the number of
  // configured items at that point.
  info->categorization_count = 0;
  info->flags = flags;
  info->normalization_count = analyzer->normalization_count;
  info->vocab_count = analyzer->vocab_count;
  info->chop = (vq_chop_result*)calloc(1, sizeof *info->chop);
  if (!info->chop) return VQ_E_MEMORY;
  // The copy is taken before the analysis, which may remove empty words from the caller's chop
  // result at its end. Word indexes of the getters therefore keep counting the words as they were
  // chopped, removed ones included.
  int rc = vqi_chop_result_copy(h, chop, info->chop);
  if (rc < 0) {
    free(info->chop);
    info->chop = NULL;
    return rc;
  }
  // All words of the copy are counted, also those past the 128 that get analysed. With 200 words,
  // 200 buffers are made and the last 72 stay empty strings.
  uint32_t words = (uint32_t)vqi_chop_pieces_count(&info->chop->words);
  if (words) {
    info->uppercased = (char**)calloc(words, sizeof *info->uppercased);
    if (!info->uppercased) return VQ_E_MEMORY;
    for (uint32_t i = 0; i < words; i++) {
      info->uppercased[i] = (char*)calloc(1, VQ_MORPH_TEXT_BUFFER);
      if (!info->uppercased[i]) return VQ_E_MEMORY;
      // Raised after each successful allocation, so that a failure at word 5 leaves a count of 5
      // (words 0 to 4) for run_arrays_free to release.
      info->uppercased_count = i + 1;
    }
  }
  // Without vocabularies the flag array stays none; vocab_lookups and the fuzzy getter both test
  // for that before they index it.
  if (info->vocab_count) {
    info->fuzzy_used = (uint32_t*)calloc(info->vocab_count, sizeof *info->fuzzy_used);
    if (!info->fuzzy_used) return VQ_E_MEMORY;
  }
  // Set last on purpose: if an earlier step fails, the count is still 0 and the getters refuse
  // every word index instead of reading half-built arrays.
  info->word_count = words;
  return 0;
}

/* A heap copy of text, or none. */
static char* dup(const char* text) { return vqi_strdup(text ? text : ""); }

int vqi_morph_info_norm_add(vq_morph_analyzer_info* info, uint32_t word, uint32_t position,
                            const char* text, uint32_t matched) {
  assert(word < VQ_MORPH_MAX_WORDS);
  // word_prepare adds one record per normalization library, in library order and whether or not it
  // matched. final_text relies on this order when it takes the last record as the finished text of
  // the word.
  vq_morph_word_slot* s = &info->slots[word];
  if (grow((void**)&s->norms, s->norm_count, &s->norm_capacity, sizeof *s->norms) < 0)
    return VQ_E_MEMORY;
  char* copy = dup(text);
  if (!copy) return VQ_E_MEMORY;
  // The count rises only once the text copy exists. If the copy fails, the array may have grown
  // but holds no half-filled record that slot_clear would try to free.
  s->norms[s->norm_count++] = vq_morph_norm_record{position, copy, matched};
  return 0;
}

int vqi_morph_info_vocab_add(vq_morph_analyzer_info* info, uint32_t word, uint32_t position,
                             const char* abbreviation, uint32_t likelihood) {
  assert(word < VQ_MORPH_MAX_WORDS);
  // Records are kept per vocabulary hit, while pair_merge joins equal abbreviations in the word's
  // item list. If vocabularies 0 and 1 both give the same category, there are two records here but
  // one pair in the list, carrying the likelihood of vocabulary 1.
  vq_morph_word_slot* s = &info->slots[word];
  if (grow((void**)&s->vocab, s->vocab_count, &s->vocab_capacity, sizeof *s->vocab) < 0)
    return VQ_E_MEMORY;
  char* copy = dup(abbreviation);
  if (!copy) return VQ_E_MEMORY;
  s->vocab[s->vocab_count++] = vq_morph_vocab_record{position, copy, likelihood};
  return 0;
}

int vqi_morph_info_fuzzy_add(vq_morph_analyzer_info* info, uint32_t word, uint32_t position,
                             const char* entry_word) {
  assert(word < VQ_MORPH_MAX_WORDS);
  // Called only when a fuzzy lookup found an entry spelled differently from the prepared word, at
  // most once per vocabulary for a word.
  vq_morph_word_slot* s = &info->slots[word];
  if (grow((void**)&s->fuzzy, s->fuzzy_count, &s->fuzzy_capacity, sizeof *s->fuzzy) < 0)
    return VQ_E_MEMORY;
  char* copy = dup(entry_word);
  if (!copy) return VQ_E_MEMORY;
  s->fuzzy[s->fuzzy_count++] = vq_morph_fuzzy_record{position, copy};
  return 0;
}

int vqi_morph_info_catregex_add(vq_morph_analyzer_info* info, uint32_t word, const char* name,
                                uint32_t position, const char* abbreviation,
                                uint32_t likelihood) {
  assert(word < VQ_MORPH_MAX_WORDS);
  // Added for each matching item, also for one without a category, whose abbreviation is then
  // empty. The position is the index in the analyzer's item array, in which empty places count
  // too.
  vq_morph_word_slot* s = &info->slots[word];
  if (grow((void**)&s->catregex, s->catregex_count, &s->catregex_capacity,
           sizeof *s->catregex) < 0)
    return VQ_E_MEMORY;
  char* n = dup(name);
  char* a = dup(abbreviation);
  // Either copy may be missing; free accepts none, so both can be released without telling the
  // cases apart.
  if (!n || !a) {
    free(n);
    free(a);
    return VQ_E_MEMORY;
  }
  s->catregex[s->catregex_count++] = vq_morph_catregex_record{n, position, a, likelihood};
  return 0;
}

/* Records the word's default-category records from an item list or from
** the analyzer's default pairs (replacing earlier ones). 0 or -600. */
int vqi_morph_info_defaults_set(vq_morph_analyzer_info* info, uint32_t word,
                                const vq_cat_item_list* list, const vq_ptrarray* defaults) {
  assert(word < VQ_MORPH_MAX_WORDS);
  vq_morph_word_slot* s = &info->slots[word];
  // default_count is reset together with the array before the new allocation, so a failure below
  // leaves the word without default records rather than with freed ones.
  for (uint32_t i = 0; i < s->default_count; i++) free(s->defaults[i].abbreviation);
  free(s->defaults);
  s->defaults = NULL;
  s->default_count = 0;
  // The number check passes the word's item list, which then holds just the number pair; the
  // default step passes the analyzer's own pairs. A number word thus also shows up in the
  // default-category getters.
  const vq_ptrarray* source = list ? list : defaults;
  int32_t n = source ? vqi_ptrarray_count(source) : 0;
  if (n <= 0) return 0;
  s->defaults = (vq_morph_default_record*)calloc((size_t)n, sizeof *s->defaults);
  if (!s->defaults) return VQ_E_MEMORY;
  for (int32_t i = 0; i < n; i++) {
    const vq_cat_likelihood* pair = (const vq_cat_likelihood*)vqi_ptrarray_get(source, i);
    // A missing pair is kept as an empty abbreviation with likelihood 0 so that record indexes
    // match the source positions, although fallbacks skips such a pair when it fills the word's
    // list.
    char* copy = dup(pair && pair->category ? pair->category->abbreviation : "");
    if (!copy) return VQ_E_MEMORY;
    s->defaults[i].abbreviation = copy;
    s->defaults[i].likelihood = pair ? pair->likelihood : 0;
    // Counted one by one, so that if a later copy fails, the abbreviations already stored are
    // still freed with the slot.
    s->default_count = (uint32_t)i + 1;
  }
  return 0;
}

/* Keeps a heap copy of the final word list (sharing the category records). */
int vqi_morph_info_finish(vq_session* h, vq_morph_analyzer_info* info, const vq_word_list* list) {
  // Begin has already released the list of an earlier run; this covers a second finish on the same
  // run, whose first copy would otherwise be lost.
  if (info->words) {
    vqi_word_list_free(h, info->words, 0);
    info->words = NULL;
  }
  // The list being copied lives in the handle's arena, which the next analysis rewinds. The copy
  // is what lets the getters be used after that.
  return vqi_word_list_copy(h, NULL, list, &info->words, 0);
}

/* ---- word positions ------------------------------------------------------------- */

/* The prepared text a word ended with: its last normalization text, else
** its uppercased text; none past the analysed words. */
static const char* final_text(const vq_morph_analyzer_info* info, uint32_t word) {
  if (word >= VQ_MORPH_MAX_WORDS) return NULL;
  const vq_morph_word_slot* s = &info->slots[word];
  // Each library works on the output of the one before, so the last record holds the text after
  // all of them. An empty text here is what marks a word as dropped when the analysis drops empty
  // words.
  if (s->norm_count) return s->norms[s->norm_count - 1].text;
  return word < info->uppercased_count ? info->uppercased[word] : NULL;
}

/* The final-list position of a chopped word, or -1 when the word has no
** entry (dropped as empty, or past the analysed words). */
static int32_t list_position(const vq_morph_analyzer_info* info, uint32_t word) {
  if (word >= VQ_MORPH_MAX_WORDS || word > INT32_MAX) return -1;
  // The flags stored at begin decide. When empty words were kept, each analysed word has one list
  // entry and the two positions are equal.
  if (!(info->flags & VQ_MORPH_DROP_EMPTY)) return (int32_t)word;
  const char* text = final_text(info, word);
  if (!text || !text[0]) return -1;
  // Every empty word before this one moves it one place down. With final texts A, empty, B, word 0
  // is at 0, word 1 has no entry, and word 2 is at 2 - 1 = 1.
  int32_t dropped = 0;
  for (uint32_t k = 0; k < word; k++) {
    const char* t = final_text(info, k);
    if (t && !t[0]) dropped++;
  }
  return (int32_t)word - dropped;
}

/* Chopped word index of a final-list position (see vqi_morph.h). */
int32_t vqi_morph_analyzer_info_chop_index_get(vq_session* h, uint32_t flags,
                                               const vq_morph_analyzer_info* info,
                                               uint32_t position) {
  (void)h;
  if (position > INT32_MAX) return -1;
  // The flags used here are the caller's, not those in the record. On this path the position comes
  // back unchanged and is not checked against the number of words.
  if (!(flags & VQ_MORPH_DROP_EMPTY) || info->normalization_count == 0) return (int32_t)position;
  uint32_t seen = 0;
  for (uint32_t k = 0; k < info->word_count && k < VQ_MORPH_MAX_WORDS; k++) {
    const char* t = final_text(info, k);
    // Reverse of list_position, skipping the words it counts as dropped. With final texts A,
    // empty, B, position 1 passes word 0, skips word 1 and returns 2; position 2 runs out of words
    // and returns -1.
    if (t && !t[0]) continue;
    if (seen == position) return (int32_t)k;
    seen++;
  }
  return -1;
}

/* The word's item list in the final list copy, or none. */
static const vq_cat_item_list* word_items(const vq_morph_analyzer_info* info, uint32_t word) {
  int32_t at = list_position(info, word);
  // The list copy exists only after vqi_morph_info_finish, so a record whose analysis stopped
  // early reads as having no categories.
  if (at < 0 || !info->words) return NULL;
  return vqi_word_list_items_get(info->words, at);
}

/* The slot of an analysed word, or none from 128 up. */
static const vq_morph_word_slot* slot_of(const vq_morph_analyzer_info* info, uint32_t word) {
  return word < VQ_MORPH_MAX_WORDS ? &info->slots[word] : NULL;
}

/* Exports text (none reads as empty) with the short size class. */
static int put(vq_session* h, const char* text, char* out) {
  return vqi_string_export_short(h, text ? text : "", out, VQ_STR_CONVERT);
}

/* ---- the info exports ------------------------------------------------------------- */

int vqx_morph_analyzer_info_analyzed_word_list_count_get(vq_session* handle,
                                                         vq_morph_analyzer_info* info,
                                                         uint32_t* count) {
  (void)handle;
  *count = info->chop ? info->word_count : 0;
  return 0;
}

int vqx_morph_analyzer_info_analyzed_word_string_get(vq_session* handle,
                                                     vq_morph_analyzer_info* info, uint32_t word,
                                                     char* text) {
  // The output is cleared before any check, so a caller that gets -800 finds an empty text and not
  // the leftovers of an earlier call. The other text getters follow the same order.
  vqi_string_export_clear(handle, text);
  if (!info->chop || word >= info->word_count) return VQ_E_RANGE;
  // Read from the chop copy, not from a slot, so this also answers words from 128 up.
  const vq_chop_piece* piece = vqi_chop_pieces_get(&info->chop->words, (int32_t)word);
  return put(handle, piece ? piece->text : "", text);
}

int vqx_morph_analyzer_info_uppercased_word_get(vq_session* handle, vq_morph_analyzer_info* info,
                                                uint32_t word, char* buf) {
  vqi_string_export_clear(handle, buf);
  if (word >= info->word_count) return VQ_E_RANGE;
  // Words past the analysed ones have a buffer that was never filled; they answer an empty text
  // and 0.
  if (word >= VQ_MORPH_MAX_WORDS || word >= info->uppercased_count) return 0;
  return put(handle, info->uppercased[word], buf);
}

int vqx_morph_analyzer_info_analyzed_word_norm_get(vq_session* handle,
                                                   vq_morph_analyzer_info* info, uint32_t word,
                                                   char* norm) {
  vqi_string_export_clear(handle, norm);
  if (word >= info->word_count) return VQ_E_RANGE;
  const vq_morph_word_slot* s = slot_of(info, word);
  if (!s) return 0;
  // With libraries configured, this is the text after the first library, not the finished text
  // that final_text gives. A word that has no record yet answers empty; without libraries the
  // uppercased word stands in.
  if (info->normalization_count) return put(handle, s->norm_count ? s->norms[0].text : "", norm);
  return put(handle, word < info->uppercased_count ? info->uppercased[word] : "", norm);
}

int vqx_morph_analyzer_info_analyzed_word_norm_per_regexlib_get(vq_session* handle,
                                                                vq_morph_analyzer_info* info,
                                                                uint32_t word, uint32_t regexlib,
                                                                char* norm, uint32_t* matched) {
  vqi_string_export_clear(handle, norm);
  *matched = 0;
  if (word >= info->word_count) return VQ_E_RANGE;
  const vq_morph_word_slot* s = slot_of(info, word);
  // The library index is matched against the records and not range-checked: an unknown one gives
  // an empty text, matched 0 and result 0. A text with matched 0 means that the library ran on the
  // word without a match.
  for (uint32_t i = 0; s && i < s->norm_count; i++) {
    if (s->norms[i].library_position != regexlib) continue;
    *matched = s->norms[i].matched;
    return put(handle, s->norms[i].text, norm);
  }
  return 0;
}

int vqx_morph_analyzer_info_analyzed_word_fuzzy_get(vq_session* handle,
                                                    vq_morph_analyzer_info* info, uint32_t word,
                                                    char* fuzzy) {
  vqi_string_export_clear(handle, fuzzy);
  if (word >= info->word_count) return VQ_E_RANGE;
  const vq_morph_word_slot* s = slot_of(info, word);
  // Records are in vocabulary order, so the first is the find of the earliest vocabulary that
  // needed a fuzzy match.
  if (!s || !s->fuzzy_count) return 0;
  return put(handle, s->fuzzy[0].word, fuzzy);
}

int vqx_morph_analyzer_info_analyzed_word_fuzzy_per_vocab_get(vq_session* handle,
                                                              vq_morph_analyzer_info* info,
                                                              uint32_t word, uint32_t vocab,
                                                              char* fuzzy) {
  vqi_string_export_clear(handle, fuzzy);
  if (word >= info->word_count) return VQ_E_RANGE;
  const vq_morph_word_slot* s = slot_of(info, word);
  for (uint32_t i = 0; s && i < s->fuzzy_count; i++)
    if (s->fuzzy[i].vocab_position == vocab) return put(handle, s->fuzzy[i].word, fuzzy);
  return 0;
}

int vqx_morph_analyzer_info_analyzed_word_cat_count_get(vq_session* handle,
                                                        vq_morph_analyzer_info* info,
                                                        uint32_t word, uint32_t* count) {
  (void)handle;
  *count = 0;
  if (word >= info->word_count) return VQ_E_RANGE;
  // A word dropped as empty has no items and counts 0 with result 0, whereas asking for one of its
  // pairs through pair_at gives -800.
  const vq_cat_item_list* items = word_items(info, word);
  *count = items ? (uint32_t)vqi_cat_item_list_count(items) : 0;
  return 0;
}

/* The pair index of a word in the final list; -800 for a word out of
** range, a word without entry or an index past its pairs. */
static int pair_at(const vq_morph_analyzer_info* info, uint32_t word, uint32_t index,
                   const vq_cat_likelihood** pair) {
  *pair = NULL;
  if (word >= info->word_count) return VQ_E_RANGE;
  const vq_cat_item_list* items = word_items(info, word);
  if (!items || index >= (uint32_t)vqi_cat_item_list_count(items)) return VQ_E_RANGE;
  *pair = vqi_cat_item_list_get(items, (int32_t)index);
  return *pair ? 0 : VQ_E_RANGE;
}

int vqx_morph_analyzer_info_analyzed_word_cat_abbr_get(vq_session* handle,
                                                       vq_morph_analyzer_info* info,
                                                       uint32_t word, uint32_t index,
                                                       char* abbr) {
  vqi_string_export_clear(handle, abbr);
  const vq_cat_likelihood* pair = NULL;
  int rc = pair_at(info, word, index, &pair);
  if (rc < 0) return rc;
  return put(handle, pair->category ? pair->category->abbreviation : "", abbr);
}

int vqx_morph_analyzer_info_analyzed_word_cat_like_get(vq_session* handle,
                                                       vq_morph_analyzer_info* info,
                                                       uint32_t word, uint32_t index,
                                                       uint32_t* likelihood) {
  (void)handle;
  *likelihood = 0;
  const vq_cat_likelihood* pair = NULL;
  int rc = pair_at(info, word, index, &pair);
  if (rc < 0) return rc;
  *likelihood = pair->likelihood;
  return 0;
}

int vqx_morph_analyzer_info_analyzed_word_cat_count_per_vocab_get(vq_session* handle,
                                                                  vq_morph_analyzer_info* info,
                                                                  uint32_t word, uint32_t vocab,
                                                                  uint32_t* count) {
  (void)handle;
  *count = 0;
  if (word >= info->word_count) return VQ_E_RANGE;
  const vq_morph_word_slot* s = slot_of(info, word);
  // Counts the records, not the merged pairs, so the counts over all vocabularies can add up to
  // more than the word's category count.
  for (uint32_t i = 0; s && i < s->vocab_count; i++)
    if (s->vocab[i].vocab_position == vocab) (*count)++;
  return 0;
}

/* The index-th vocabulary record of that vocabulary; -800 for a word out
** of range or an index not below the word's total record count; none when
** that vocabulary has fewer records. */
static int vocab_record_at(const vq_morph_analyzer_info* info, uint32_t word, uint32_t index,
                           uint32_t vocab, const vq_morph_vocab_record** record) {
  *record = NULL;
  if (word >= info->word_count) return VQ_E_RANGE;
  const vq_morph_word_slot* s = slot_of(info, word);
  uint32_t total = s ? s->vocab_count : 0;
  // A word from 128 up has no slot and a total of 0, so it always leaves here with 0 and no
  // record. That also guarantees that s is set in the loop below.
  if (index >= total) return s ? VQ_E_RANGE : 0;
  uint32_t seen = 0;
  for (uint32_t i = 0; i < s->vocab_count; i++) {
    if (s->vocab[i].vocab_position != vocab) continue;
    // seen counts only records of the wanted vocabulary. With records of vocabularies 0, 1, 0 and
    // vocab 0, index 1 picks the third record; index 2 is below the total of 3 but finds none,
    // giving 0; index 3 gives -800.
    if (seen++ == index) {
      *record = &s->vocab[i];
      break;
    }
  }
  return 0;
}

int vqx_morph_analyzer_info_analyzed_word_cat_abbr_per_vocab_get(vq_session* handle,
                                                                 vq_morph_analyzer_info* info,
                                                                 uint32_t word, uint32_t index,
                                                                 uint32_t vocab, char* abbr) {
  vqi_string_export_clear(handle, abbr);
  const vq_morph_vocab_record* record = NULL;
  int rc = vocab_record_at(info, word, index, vocab, &record);
  // Result 0 without a record is possible, so the record must be tested as well; the text then
  // stays empty.
  if (rc < 0 || !record) return rc;
  return put(handle, record->abbreviation, abbr);
}

int vqx_morph_analyzer_info_analyzed_word_cat_like_per_vocab_get(vq_session* handle,
                                                                 vq_morph_analyzer_info* info,
                                                                 uint32_t word, uint32_t index,
                                                                 uint32_t vocab,
                                                                 uint32_t* likelihood) {
  (void)handle;
  *likelihood = 0;
  const vq_morph_vocab_record* record = NULL;
  int rc = vocab_record_at(info, word, index, vocab, &record);
  if (rc < 0 || !record) return rc;
  *likelihood = record->likelihood;
  return 0;
}

int vqx_morph_analyzer_info_any_vocab_found_get(vq_session* handle, vq_morph_analyzer_info* info,
                                                uint32_t* matched) {
  (void)handle;
  *matched = info->any_vocab_found;
  return 0;
}

int vqx_morph_analyzer_info_any_normalization_regexlib_matched_get(vq_session* handle,
                                                                   vq_morph_analyzer_info* info,
                                                                   uint32_t* matched) {
  (void)handle;
  *matched = info->any_normalization_matched;
  return 0;
}

int vqx_morph_analyzer_info_any_categorization_regexlib_matched_get(vq_session* handle,
                                                                    vq_morph_analyzer_info* info,
                                                                    uint32_t* matched) {
  (void)handle;
  *matched = info->any_categorization_matched;
  return 0;
}

int vqx_morph_analyzer_info_vocab_count_get(vq_session* handle, vq_morph_analyzer_info* info,
                                            uint32_t* count) {
  (void)handle;
  *count = info->vocab_count;
  return 0;
}

int vqx_morph_analyzer_info_fuzzy_enabled_get(vq_session* handle, vq_morph_analyzer_info* info,
                                              uint32_t vocab, uint32_t* fuzzy) {
  (void)handle;
  *fuzzy = 0;
  // The check comes first because the flag array has exactly vocab_count elements. A flag is 1
  // once a fuzzy lookup in that vocabulary returned a differently spelled word during the run, not
  // merely when fuzzy lookup is configured.
  if (vocab >= info->vocab_count) return VQ_E_RANGE;
  *fuzzy = info->fuzzy_used ? info->fuzzy_used[vocab] : 0;
  return 0;
}

int vqx_morph_analyzer_info_normalization_regexlib_count_get(vq_session* handle,
                                                             vq_morph_analyzer_info* info,
                                                             uint32_t* count) {
  (void)handle;
  *count = info->normalization_count;
  return 0;
}

int vqx_morph_analyzer_info_categorization_regexlib_count_get(vq_session* handle,
                                                              vq_morph_analyzer_info* info,
                                                              uint32_t* count) {
  (void)handle;
  *count = info->categorization_count;
  // The value stays 0 when no word came as far as the categorization step, for instance when the
  // vocabularies knew every word.
  return 0;
}

/* Category and likelihood of the word's last categorization record that
** the test accepts. */
static int catregex_put(vq_session* h, const vq_morph_analyzer_info* info, uint32_t word,
                        const char* name, uint32_t position, char* cat, uint32_t* like) {
  vqi_string_export_clear(h, cat);
  *like = 0;
  if (word >= info->word_count) return VQ_E_RANGE;
  const vq_morph_word_slot* s = slot_of(info, word);
  const vq_morph_catregex_record* last = NULL;
  for (uint32_t i = 0; s && i < s->catregex_count; i++) {
    const vq_morph_catregex_record* r = &s->catregex[i];
    // A given name selects by library name, none selects by item position. The loop does not stop
    // at a hit: one library may be listed in several items, and the record of the latest matching
    // item wins.
    if (name ? strcmp(r->library_name, name) == 0 : r->item_position == position) last = r;
  }
  if (!last) return 0;
  *like = last->likelihood;
  return put(h, last->abbreviation, cat);
}

int vqx_morph_analyzer_info_cat_regex_info_get(vq_session* handle, vq_morph_analyzer_info* info,
                                               uint32_t word, const char* regex_name, char* cat,
                                               uint32_t* like) {
  // Cleared here although catregex_put does it too, because a failed import of the name returns
  // before that call.
  vqi_string_export_clear(handle, cat);
  *like = 0;
  char name[VQ_IMPORT_SHORT_BUFFER];
  int warn = vqi_string_import_short(handle, regex_name, name, VQ_STR_CONVERT);
  if (warn < 0) return warn;
  int rc = catregex_put(handle, info, word, name, 0, cat, like);
  // A nonzero result of the lookup or the text export takes precedence; the positive result of the
  // name import is passed on only when the rest gave 0.
  return rc != 0 ? rc : warn;
}

int vqx_morph_analyzer_info_cat_regex_info_per_regexlib_get(vq_session* handle,
                                                            vq_morph_analyzer_info* info,
                                                            uint32_t word, uint32_t regexlib,
                                                            char* cat, uint32_t* like) {
  return catregex_put(handle, info, word, NULL, regexlib, cat, like);
}

int vqx_morph_analyzer_info_default_cats_count_get(vq_session* handle,
                                                   vq_morph_analyzer_info* info, uint32_t word,
                                                   uint32_t* count) {
  (void)handle;
  *count = 0;
  if (word >= info->word_count) return VQ_E_RANGE;
  const vq_morph_word_slot* s = slot_of(info, word);
  *count = s ? s->default_count : 0;
  return 0;
}

int vqx_morph_analyzer_info_default_cats_info_get(vq_session* handle,
                                                  vq_morph_analyzer_info* info, uint32_t word,
                                                  uint32_t index, char* cat, uint32_t* like) {
  vqi_string_export_clear(handle, cat);
  *like = 0;
  if (word >= info->word_count) return VQ_E_RANGE;
  const vq_morph_word_slot* s = slot_of(info, word);
  // A word without default records answers 0 for whatever index is asked, while a word with 2
  // records answers -800 from index 2 on.
  if (!s || s->default_count == 0) return 0;
  if (index >= s->default_count) return VQ_E_RANGE;
  *like = s->defaults[index].likelihood;
  return put(handle, s->defaults[index].abbreviation, cat);
}

int vqx_morph_analyzer_info_num_check_flag_get(vq_session* handle, vq_morph_analyzer_info* ma_info,
                                               uint32_t index, uint32_t* flag) {
  (void)handle;
  *flag = 0;
  if (index >= ma_info->word_count) return VQ_E_RANGE;
  // The mark is set only for words that no vocabulary knew, that got no category from the regex
  // libraries and that passed the number check. A number found in a vocabulary therefore reads 0.
  const vq_morph_word_slot* s = slot_of(ma_info, index);
  *flag = s ? s->num_check : 0;
  return 0;
}
