/*
** The token part of match definitions: each token's code positions by
** sensitivity, its library lists with their sensitivity ranges, the
** categorization set-up of its morphological analyzer and its speller
** settings, with their defaults, file sections (read and written in the
** order of the token document), copy, compare, reference check and free.
**
** Every library index of the lists is one reference on its library; a
** list slot whose library could not be registered holds -1 and makes a
** later write of the token fail with -800. Tested by matdef_test.cc.
*/
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_error.h"
#include "vqi_library.h"
#include "vqi_match.h"
#include "vqi_mrl.h"
#include "vqi_util.h"
#include "vqi_xml.h"
#include "vqi_zmei.h"

static const char VQ_MODULE[] = "tmmattok";

/* Sections and their fields. */
static const char S_NOISE[] = "Noise Vocabs";
// The section, column and property names below are the file format itself. The readers and the
// writers share these constants, so a changed spelling makes sections already on disk unfindable,
// and a list section that is not found is read as an empty list without an error. Only the
// sensitivities are required.
static const char S_REZIZUZ[] = "RezizuZ Libs";
static const char S_TRANS[] = "Transformation Regexlibs";
static const char S_NORM[] = "Norm Cat Regexlibs";
static const char S_VOCABS[] = "Vocabularies";
// The records of this section are tied to the vocabularies by position alone: the n-th record with
// a key belongs to the n-th vocabulary entry.
static const char S_VOCABS_91[] = "Vocabularies 9.1";
static const char S_CATS[] = "Categorization Regexlibs";
static const char S_SENS[] = "Sensitivities";
static const char C_HIGH[] = "Sens Range High";
static const char C_LOW[] = "Sens Range Low";
static const char C_SENS[] = "Sensitivity";
static const char C_START[] = "Start pos";
static const char C_END[] = "End pos";
// Sensitivity 95 has no record among the sensitivities. Its positions travel as these two
// properties of that list and live in slot 0 of sens_positions.
static const char P_SENS95_START[] = "Sens 95 Start pos";
static const char P_SENS95_END[] = "Sens 95 End pos";
// This property and the next sit on the token document itself, not on one of its sections.
static const char P_CAT_UPPER[] = "Automatic Cat Uppercasing";
static const char P_SORT[] = "Sort Words";
static const char TYPE_NAME[] = "Match";

/* See vqi_match.h. */
vq_match_token_part* vqi_match_token_part_of(const vq_defn_token* token) {
  // The type test guards the cast, as part may only be read as a match part for a match token. A
  // match token whose part has not been made gives NULL too, which the copy and the read take as
  // the sign to call vqi_match_defn_token_init first.
  if (!token || token->type != VQ_DEFN_MATCH) return NULL;
  return (vq_match_token_part*)token->part;
}

/* See vqi_match.h. */
uint32_t vqi_match_token_last_end(const vq_match_token_part* part) {
  uint32_t last = 0;
  // Testing part in the loop condition makes a missing part give 0. Looking at the ends alone is
  // enough, since stored positions have start <= end: ends of 5, 12 and 8 give 12.
  for (uint32_t i = 0; part && i < VQ_NUM_SENS_VALUES; i++)
    if (part->sens_positions[i][1] > last) last = part->sens_positions[i][1];
  return last;
}

/* ======================================================================
** Lists
*/

/* See vqi_match.h. ranges may be none (a list without ranges). */
void vqi_match_libs_free(vq_session* h, uint32_t type, uint32_t* count, uint32_t** libs,
                         vq_match_sens_range** ranges, uint32_t keep_refs) {
  // The references must be given back before the array goes, because the indexes are known only
  // from it. With keep_refs set only the memory is released, which suits lists whose indexes were
  // copied without being counted.
  if (!keep_refs && *libs)
    for (uint32_t i = 0; i < *count; i++) vqi_defn_library_unload(h, type, (*libs)[i]);
  free(*libs);
  *libs = NULL;
  // The pointers and the count are reset, so what remains is a proper empty list: it can be freed
  // again or handed to libs_copy as a target.
  if (ranges) {
    free(*ranges);
    *ranges = NULL;
  }
  *count = 0;
}

/* Copies a list into an empty one, one more reference per index unless
** no_refs. -600 or the reference's failure (what was copied stays). */
static int libs_copy(vq_session* h, uint32_t type, uint32_t count, const uint32_t* libs,
                     const vq_match_sens_range* ranges, uint32_t* out_count, uint32_t** out_libs,
                     vq_match_sens_range** out_ranges, uint32_t no_refs) {
  // An empty source leaves the outputs as they are. The caller must have emptied the target list
  // before, since the pointers are overwritten below without a free and the indexes are appended
  // at the current *out_count.
  if (count == 0) return 0;
  *out_libs = (uint32_t*)malloc(count * sizeof(uint32_t));
  if (!*out_libs) return VQ_E_MEMORY;
  if (out_ranges) {
    *out_ranges = (vq_match_sens_range*)malloc(count * sizeof(vq_match_sens_range));
    if (!*out_ranges) return VQ_E_MEMORY;
    // All ranges are copied at once, before the indexes. If a reference fails later, there are
    // more ranges than indexes, and the count tells how many of them are in use.
    memcpy(*out_ranges, ranges, count * sizeof(vq_match_sens_range));
  }
  for (uint32_t i = 0; i < count; i++) {
    // A -1 slot carries no reference and is copied as it is. Dropping it would shift the later
    // indexes against their ranges.
    if (!no_refs && libs[i] != VQ_DEFN_NONE) {
      int rc = vqi_library_ref(h, type, libs[i]);
      // The count grows only after the reference was taken. With libraries 4, 7 and 9 and a
      // failure on 9 the count stays 2, so freeing the list gives back exactly the references on 4
      // and 7.
      if (rc < 0) return rc;
    }
    (*out_libs)[(*out_count)++] = libs[i];
  }
  return 0;
}

/* One more (library, stop) list with fuzzy parameters, deep. */
static int vocabs_copy(vq_session* h, const vq_match_token_part* from, vq_match_token_part* to,
                       uint32_t no_refs) {
  uint32_t n = from->vocab_count;
  if (n == 0) return 0;
  to->vocabs = (vq_defn_vocab*)calloc(n, sizeof *to->vocabs);
  to->fuzzy_params =
      (vq_fuzzy_vocab_lookup_params*)calloc(n, sizeof *to->fuzzy_params);
  // vocab_count is still 0 here, so a later vocabs_free walks no entries and just releases
  // whichever of the two arrays was allocated.
  if (!to->vocabs || !to->fuzzy_params) return VQ_E_MEMORY;
  // Every entry is made valid before vocab_count covers it. vocabs_free visits all counted
  // entries, so it must find initialized parameters and no foreign library index even when the
  // copy loop below stops halfway.
  for (uint32_t i = 0; i < n; i++) {
    vqi_fuzzy_vocab_lookup_params_init(h, &to->fuzzy_params[i]);
    to->vocabs[i].library = VQ_DEFN_NONE;
  }
  to->vocab_count = n;
  for (uint32_t i = 0; i < n; i++) {
    // The reference is taken before the entry is stored. If it fails, this entry and those after
    // it still hold -1, and no index is stored that was not counted.
    if (!no_refs && from->vocabs[i].library != VQ_DEFN_NONE) {
      int rc = vqi_library_ref(h, VQ_LIB_VOCAB, from->vocabs[i].library);
      if (rc < 0) return rc;
    }
    to->vocabs[i] = from->vocabs[i];
    int rc = vqi_fuzzy_vocab_lookup_params_copy(h, &from->fuzzy_params[i], &to->fuzzy_params[i]);
    if (rc < 0) return rc;
  }
  return 0;
}

// Frees both parallel arrays of the vocabularies. Each entry's parameters are released one by one
// before the arrays, as they may own data of their own. The pointers and the count are reset, so
// the part can be filled again by vocabs_read or vocabs_copy.
static void vocabs_free(vq_session* h, vq_match_token_part* part, uint32_t keep_refs) {
  for (uint32_t i = 0; i < part->vocab_count; i++) {
    if (!keep_refs) vqi_defn_library_unload(h, VQ_LIB_VOCAB, part->vocabs[i].library);
    if (part->fuzzy_params) vqi_fuzzy_vocab_lookup_params_free(h, &part->fuzzy_params[i]);
  }
  free(part->vocabs);
  free(part->fuzzy_params);
  part->vocabs = NULL;
  part->fuzzy_params = NULL;
  part->vocab_count = 0;
}

// Frees the categorization items. Each item is a separate allocation: vqi_cat_regexlib_clear deals
// with its contents, giving the reference back or not by keep_refs, and then the item itself goes.
// Empty slots are skipped.
static void cats_free(vq_session* h, vq_match_token_part* part, uint32_t keep_refs) {
  for (uint32_t i = 0; i < part->cat_regexlib_count; i++) {
    if (!part->cat_regexlibs[i]) continue;
    vqi_cat_regexlib_clear(h, part->cat_regexlibs[i], keep_refs);
    free(part->cat_regexlibs[i]);
  }
  free(part->cat_regexlibs);
  part->cat_regexlibs = NULL;
  part->cat_regexlib_count = 0;
}

/* Every list of the part freed (references given back unless keep_refs);
** the speller settings too. */
static void lists_free(vq_session* h, vq_match_token_part* part, uint32_t keep_refs) {
  vqi_match_speller_settings_free(h, part->speller_settings, keep_refs);
  part->speller_settings = NULL;
  vqi_match_libs_free(h, VQ_LIB_REGEX, &part->norm_cat_regexlib_count, &part->norm_cat_regexlibs,
                      NULL, keep_refs);
  vqi_match_libs_free(h, VQ_LIB_REZIZUZ, &part->rezizuz_lib_count, &part->rezizuz_libs,
                      &part->rezizuz_lib_ranges, keep_refs);
  vqi_match_libs_free(h, VQ_LIB_REGEX, &part->trans_regexlib_count, &part->trans_regexlibs,
                      &part->trans_regexlib_ranges, keep_refs);
  vqi_match_libs_free(h, VQ_LIB_VOCAB, &part->noise_vocab_count, &part->noise_vocabs,
                      &part->noise_vocab_ranges, keep_refs);
  vocabs_free(h, part, keep_refs);
  cats_free(h, part, keep_refs);
  // The list is only emptied. Its container is made once in vqi_match_defn_token_init and stays
  // with the part until vqi_match_defn_token_free, so a repeated read finds it ready to fill.
  if (part->default_cats) vqi_default_cat_list_clear(h, part->default_cats);
}

/* ======================================================================
** Life cycle
*/

/* Makes the token's part: no positions, no libraries, automatic category
** upper-casing on, an empty default-category list, an analyzer not set,
** no speller. 0 or -600 (part none). */
int vqi_match_defn_token_init(vq_session* h, vq_defn_token* token) {
  // calloc already gives the empty state: zero positions and counts, no lists, no speller
  // settings, word sorting off. Only defaults other than zero need to be set below.
  vq_match_token_part* part = (vq_match_token_part*)calloc(1, sizeof *part);
  token->part = part;
  if (!part) return VQ_E_MEMORY;
  part->cat_auto_uppercase = 1;
  part->default_cats = (vq_ptrarray*)calloc(1, sizeof *part->default_cats);
  part->morph_analyzer = (vq_morph_analyzer*)calloc(1, sizeof *part->morph_analyzer);
  // The order of the tests matters: the list is initialized only once both allocations are known
  // to have worked. On a failure free takes whichever pointers are NULL, and token->part goes back
  // to NULL so that nobody sees a half-made part.
  if (!part->default_cats || !part->morph_analyzer ||
      vqi_default_cat_list_init(h, part->default_cats) < 0) {
    free(part->default_cats);
    free(part->morph_analyzer);
    free(part);
    token->part = NULL;
    return VQI_ERROR(h, VQ_E_MEMORY, VQ_MSG_DEFN_MEMORY, "Allocating memory for default cats list in token.");
  }
  vqi_morph_analyzer_init(h, part->morph_analyzer);
  return 0;
}

/* Frees the part in the order speller settings, libraries, vocabularies,
** categorization items, default categories, analyzer, speller; references
** given back unless keep_refs. Errors are ignored. 0. */
int vqi_match_defn_token_free(vq_session* h, vq_defn_token* token, uint32_t keep_refs) {
  vq_match_token_part* part = vqi_match_token_part_of(token);
  // Also the way out for a second call on the same token, since the first one leaves part as NULL.
  if (!part) return 0;
  lists_free(h, part, keep_refs);
  if (part->default_cats) {
    // lists_free has only emptied the default categories; here the list and its container go for
    // good.
    vqi_default_cat_list_free(h, part->default_cats);
    free(part->default_cats);
  }
  if (part->morph_analyzer) {
    vqi_morph_analyzer_init(h, part->morph_analyzer);
    free(part->morph_analyzer);
  }
  (void)vqi_match_speller_destroy(h, token);
  memset(part->sens_positions, 0, sizeof part->sens_positions);
  free(part);
  token->part = NULL;
  return 0;
}

/*
** Copies the source token's part into dst (a part of its own is made when
** it has none): speller settings, the three ranged lists, the two
** switches, normalization regexlibs, vocabularies, categorization items,
** default categories, positions. Indexes count once more unless no_refs.
** The first failure is returned; dst is then partly filled.
*/
int vqi_match_defn_token_copy(vq_session* h, vq_defn_token* dst, const vq_defn_token* src,
                              uint32_t no_refs) {
  // A target that already has a part keeps it, and its lists are replaced one by one below.
  if (!vqi_match_token_part_of(dst)) {
    int rc = vqi_match_defn_token_init(h, dst);
    if (rc < 0) return rc;
  }
  vq_match_token_part* to = (vq_match_token_part*)dst->part;
  const vq_match_token_part* from = vqi_match_token_part_of(src);
  // A source without a match part is no error: the target keeps what it has, or the defaults of
  // the part just made.
  if (!from) return 0;
  int rc = 0;
  if (from->speller_settings)
    rc = vqi_match_speller_settings_copy(h, from->speller_settings, &to->speller_settings, no_refs);
  if (rc < 0) return rc;
  // The three lists are emptied first because libs_copy needs empty targets. no_refs also serves
  // as keep_refs here: a copy that takes no references does not give back those of the replaced
  // indexes either, so the caller must know that the target's indexes are not counted.
  vqi_match_libs_free(h, VQ_LIB_VOCAB, &to->noise_vocab_count, &to->noise_vocabs,
                      &to->noise_vocab_ranges, no_refs);
  vqi_match_libs_free(h, VQ_LIB_REZIZUZ, &to->rezizuz_lib_count, &to->rezizuz_libs,
                      &to->rezizuz_lib_ranges, no_refs);
  vqi_match_libs_free(h, VQ_LIB_REGEX, &to->trans_regexlib_count, &to->trans_regexlibs,
                      &to->trans_regexlib_ranges, no_refs);
  if ((rc = libs_copy(h, VQ_LIB_VOCAB, from->noise_vocab_count, from->noise_vocabs,
                      from->noise_vocab_ranges, &to->noise_vocab_count, &to->noise_vocabs,
                      &to->noise_vocab_ranges, no_refs)) < 0)
    return rc;
  if ((rc = libs_copy(h, VQ_LIB_REZIZUZ, from->rezizuz_lib_count, from->rezizuz_libs,
                      from->rezizuz_lib_ranges, &to->rezizuz_lib_count, &to->rezizuz_libs,
                      &to->rezizuz_lib_ranges, no_refs)) < 0)
    return rc;
  if ((rc = libs_copy(h, VQ_LIB_REGEX, from->trans_regexlib_count, from->trans_regexlibs,
                      from->trans_regexlib_ranges, &to->trans_regexlib_count,
                      &to->trans_regexlibs, &to->trans_regexlib_ranges, no_refs)) < 0)
    return rc;
  to->cat_auto_uppercase = from->cat_auto_uppercase;
  to->sort_words = from->sort_words;
  vqi_match_libs_free(h, VQ_LIB_REGEX, &to->norm_cat_regexlib_count, &to->norm_cat_regexlibs,
                      NULL, no_refs);
  if ((rc = libs_copy(h, VQ_LIB_REGEX, from->norm_cat_regexlib_count, from->norm_cat_regexlibs,
                      NULL, &to->norm_cat_regexlib_count, &to->norm_cat_regexlibs, NULL,
                      no_refs)) < 0)
    return rc;
  // The same pattern as for the ranged lists: the old entries go before vocabs_copy sets new
  // arrays, as it does not look at the pointers it overwrites.
  vocabs_free(h, to, no_refs);
  if ((rc = vocabs_copy(h, from, to, no_refs)) < 0) return rc;
  cats_free(h, to, no_refs);
  if (from->cat_regexlib_count) {
    to->cat_regexlibs =
        (vq_cat_regexlib**)calloc(from->cat_regexlib_count, sizeof *to->cat_regexlibs);
    if (!to->cat_regexlibs) return VQ_E_MEMORY;
    for (uint32_t i = 0; i < from->cat_regexlib_count; i++) {
      vq_cat_regexlib* item = (vq_cat_regexlib*)calloc(1, sizeof *item);
      if (!item) return VQ_E_MEMORY;
      vqi_cat_regexlib_init(h, item);
      // The item joins the list before its contents are copied. Should the copy fail, cats_free
      // still reaches the item through the part.
      to->cat_regexlibs[to->cat_regexlib_count++] = item;
      if ((rc = vqi_cat_regexlib_copy(h, from->cat_regexlibs[i], item, no_refs)) < 0) return rc;
    }
  }
  // Cleared even when the source has no default categories, so that old ones of the target do not
  // survive the copy.
  vqi_default_cat_list_clear(h, to->default_cats);
  if (from->default_cats && (rc = vqi_default_cat_list_copy(h, from->default_cats, to->default_cats)) < 0)
    return rc;
  // The positions come last, so they stay as they were in the target when an earlier step fails.
  // The analyzer and the configured flag are not among the copied fields.
  memcpy(to->sens_positions, from->sens_positions, sizeof to->sens_positions);
  return 0;
}

/* ======================================================================
** Reading
*/

/* Registers the library of each record of the section into its slot (-1
** for one that fails, recorded with message). */
static int libs_read(vq_session* h, const vq_defn* defn, const vq_defn_token* token,
                     const vq_xml* doc, const char* section, uint32_t type, int message,
                     const char* what, uint32_t* count, uint32_t** libs) {
  const vq_xml* list = vqi_xml_ref_doc_get(doc, section);
  if (!list || list->data_length <= 0) return 0;
  uint32_t n = 0;
  // Records without a key take no slot. This test must stay the same as in the loop below and in
  // ranges_read, which both count keyed records in the same way: of three records whose second has
  // no key, two slots are made.
  for (int32_t r = 0; r < list->data_length; r++) n += list->records[r].key != NULL;
  if (n == 0) return 0;
  *libs = (uint32_t*)malloc(n * sizeof(uint32_t));
  if (!*libs) {
    char text[VQ_DEFN_NAME_BUFFER + 100];
    snprintf(text, sizeof text, what, token->name);
    return VQI_ERROR(h, VQ_E_MEMORY, VQ_MSG_DEFN_MEMORY, text);
  }
  // All slots start as -1, so a return in the middle of the loop leaves a list of full length in
  // which the untried slots hold no library.
  for (uint32_t i = 0; i < n; i++) (*libs)[i] = VQ_DEFN_NONE;
  *count = n;
  int last = 0;
  uint32_t at = 0;
  for (int32_t r = 0; r < list->data_length; r++) {
    const char* name = list->records[r].key;
    if (!name) continue;
    uint32_t index = VQ_DEFN_NONE;
    int rc = vqi_defn_library_instantiate(h, type, name, &index);
    if (rc >= 0) {
      (*libs)[at++] = index;
      continue;
    }
    // A failed library keeps its slot, with -1 in it. For three names whose second fails the list
    // is, say, 4, -1, 9, and the third library still meets the third range in ranges_read. Moving
    // up would give it the second.
    at++;
    VQI_ERROR(h, rc, message, name, token->name, TYPE_NAME, defn->name);
    // Only a critical code stops the list. After any other the remaining names are still tried, so
    // one read reports every library that fails, and the last such code is returned.
    if (vqi_error_is_critical(rc)) return rc;
    last = rc;
  }
  return last;
}

/* The ranges of a ranged list: (0, 100) each, or the records' own when
** both columns are there. */
static int ranges_read(vq_session* h, const vq_xml* doc, const char* section, uint32_t count,
                       vq_match_sens_range** ranges, const char* what, const char* token) {
  // Reads the same section as libs_read did for the names, and count must be the count that call
  // left behind.
  const vq_xml* list = vqi_xml_ref_doc_get(doc, section);
  if (!list || count == 0) return 0;
  *ranges = (vq_match_sens_range*)malloc(count * sizeof(vq_match_sens_range));
  if (!*ranges) {
    char text[VQ_DEFN_NAME_BUFFER + 100];
    snprintf(text, sizeof text, what, token);
    return VQI_ERROR(h, VQ_E_MEMORY, VQ_MSG_DEFN_MEMORY, text);
  }
  // The defaults cover the whole sensitivity scale, so a library without a range of its own is in
  // use at every sensitivity.
  for (uint32_t i = 0; i < count; i++) {
    (*ranges)[i].sens_low = 0;
    (*ranges)[i].sens_high = 100;
  }
  int32_t high = vqi_match_col(list, C_HIGH), low = vqi_match_col(list, C_LOW);
  // One column alone is not used: unless both are there, every library keeps 0 to 100.
  if (high < 0 || low < 0) return 0;
  uint32_t at = 0;
  // The bound on at protects the array, which has count entries whatever the section holds.
  // Keyless records are passed over without using up an entry, as in libs_read.
  for (int32_t r = 0; r < list->data_length && at < count; r++) {
    if (!list->records[r].key) continue;
    (*ranges)[at].sens_low = (uint32_t)vqi_match_field_int(list, r, low);
    (*ranges)[at].sens_high = (uint32_t)vqi_match_field_int(list, r, high);
    at++;
  }
  return 0;
}

/* "Vocabularies" with its "Vocabularies 9.1" category lists. */
static int vocabs_read(vq_session* h, const vq_defn* defn, const vq_defn_token* token,
                       const vq_xml* doc, vq_match_token_part* part) {
  const vq_xml* list = vqi_xml_ref_doc_get(doc, S_VOCABS);
  if (!list || list->data_length <= 0) return 0;
  // The arrays are sized by all records, while vocab_count grows only with keyed ones. Entries
  // left over at the end stay zeroed and are outside the count.
  uint32_t n = (uint32_t)list->data_length;
  part->vocabs = (vq_defn_vocab*)calloc(n, sizeof *part->vocabs);
  part->fuzzy_params = (vq_fuzzy_vocab_lookup_params*)calloc(n, sizeof *part->fuzzy_params);
  if (!part->vocabs || !part->fuzzy_params) {
    char text[VQ_DEFN_NAME_BUFFER + 100];
    snprintf(text, sizeof text,
             part->vocabs ? "Allocating memory for fuzzy lookup param list of match definition token %s."
                          : "Allocating memory for vocabulary list of match definition token %s.",
             token->name);
    free(part->vocabs);
    free(part->fuzzy_params);
    part->vocabs = NULL;
    part->fuzzy_params = NULL;
    return VQI_ERROR(h, VQ_E_MEMORY, VQ_MSG_DEFN_MEMORY, text);
  }
  int last = 0;
  for (int32_t r = 0; r < list->data_length; r++) {
    if (!list->records[r].key) continue;
    // The entry is counted and given valid contents before anything can fail, so that after an
    // early return vocabs_free can handle every counted entry.
    uint32_t i = part->vocab_count++;
    part->vocabs[i].library = VQ_DEFN_NONE;
    vqi_fuzzy_vocab_lookup_params_init(h, &part->fuzzy_params[i]);
    vq_vocab_ref ref = {VQ_DEFN_NONE, 0};
    int rc = vqi_vocab_ref_record_read(h, TYPE_NAME, defn->name, list, r, &ref);
    if (rc < 0) {
      int32_t col = vqi_match_col(list, VQ_VOCAB_REF_COL_NAME);
      VQI_ERROR(h, rc, VQ_MSG_MATCH_NOISE, vqi_match_field_text(list, r, col), token->name,
                TYPE_NAME, defn->name);
      if (vqi_error_is_critical(rc)) return rc;
      // The entry stays in the list with library -1 and its lookup parameters are still read.
      // Removing it would shift the pairing with the category lists below.
      last = rc;
    } else {
      part->vocabs[i].library = ref.library;
      part->vocabs[i].info = ref.stop;
    }
    rc = vqi_fuzzy_vocab_lookup_params_record_read(h, list, r, &part->fuzzy_params[i]);
    // VQ_E_GENERIC is let pass and does not change the result either; the entry goes on with the
    // parameters it has. Any other negative code ends the read.
    if (rc < 0 && rc != VQ_E_GENERIC) return rc;
  }
  // The included documents are searched here directly, and only embedded ones of this name count.
  // This runs after the vocabulary loop because it needs the final vocab_count.
  for (int32_t k = 0; k < doc->include_count; k++) {
    const vq_xml_ref* ref = &doc->includes[k];
    if (ref->kind != VQ_XML_REF_EMBEDDED || !ref->doc || strcmp(ref->name, S_VOCABS_91) != 0)
      continue;
    // Starts anew for each matching document. It advances only on keyed records, so it runs in
    // step with the order in which the vocabulary entries were made.
    uint32_t entry = 0;
    for (int32_t r = 0; r < ref->doc->data_length && entry < part->vocab_count; r++) {
      if (!ref->doc->records[r].key) continue;
      int rc = vqi_fuzzy_vocab_lookup_params_cats_record_read(h, ref->doc, r,
                                                              &part->fuzzy_params[entry++]);
      if (rc < 0 && rc != VQ_E_GENERIC) return rc;
    }
  }
  return last;
}

/* "Categorization Regexlibs": one item per record. */
static int cats_read(vq_session* h, const vq_xml* doc, vq_defn_token* token,
                     vq_match_token_part* part) {
  const vq_xml* list = vqi_xml_ref_doc_get(doc, S_CATS);
  if (!list || list->data_length <= 0) return 0;
  part->cat_regexlibs =
      (vq_cat_regexlib**)calloc((size_t)list->data_length, sizeof *part->cat_regexlibs);
  // The text is prepared before the allocation is checked because the list and each item report
  // their failure with it.
  char text[VQ_DEFN_NAME_BUFFER + 100];
  snprintf(text, sizeof text, "Allocating memory for cat regex list of match definition token %s.",
           token->name);
  if (!part->cat_regexlibs) return VQI_ERROR(h, VQ_E_MEMORY, VQ_MSG_DEFN_MEMORY, text);
  int last = 0;
  for (int32_t r = 0; r < list->data_length; r++) {
    if (!list->records[r].key) continue;
    vq_cat_regexlib* item = (vq_cat_regexlib*)calloc(1, sizeof *item);
    if (!item) return VQI_ERROR(h, VQ_E_MEMORY, VQ_MSG_DEFN_MEMORY, text);
    vqi_cat_regexlib_init(h, item);
    // Attached before it is read, so an item whose read fails belongs to the part and is released
    // with it by cats_free.
    part->cat_regexlibs[part->cat_regexlib_count++] = item;
    int rc = vqi_cat_regexlib_read(h, list, r, item);
    // The category is resolved only under VQ_OPT_LOAD_NOW, and only for an item that was read
    // without any code.
    if (rc == 0 && (h->options & VQ_OPT_LOAD_NOW))
      rc = vqi_cat_regexlib_category_resolve(h, item, VQ_DEFN_NONE);
    if (rc < 0 && vqi_error_is_critical(rc)) return rc;
    if (rc != 0) last = rc;
  }
  return last;
}

/* One position of "Sensitivities" checked: 0 <= start <= end <= 1024. */
static int position_check(vq_session* h, const vq_defn_token* token, int32_t start, int32_t end) {
  // The end may equal the start, so 0 to 0 passes; 5 to 3 and -1 to 4 are refused. The values stay
  // signed up to this point, which lets a negative one be seen before it is stored as unsigned.
  if (start < 0 || end < start || end > VQ_MATCH_POSITION_MAX)
    return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_MATCH_SENS_POSITION, token->name, (int)start, (int)end);
  return 0;
}

/* "Sensitivities": nine records by value and the "Sens 95" properties;
** the definition's code length raised to the token's last end. */
static int sens_read(vq_session* h, vq_defn* defn, const vq_xml* doc, vq_defn_token* token,
                     vq_match_token_part* part) {
  const vq_xml* list = vqi_xml_ref_doc_get(doc, S_SENS);
  int found = 0;
  // One record is expected for each sensitivity value except 95, hence the count of one less than
  // VQ_NUM_SENS_VALUES. A missing section counts as none found and fails the same test.
  for (int32_t r = 0; list && r < list->data_length; r++) found += list->records[r].key != NULL;
  if (!list || found != VQ_NUM_SENS_VALUES - 1)
    return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_MATCH_SENS_COUNT, token->name, defn->name,
                     VQ_NUM_SENS_VALUES, found);
  const char* names[3] = {C_SENS, C_START, C_END};
  int32_t cols[3];
  // All three columns are required and are looked up before the first record, so a missing one
  // ends the step with no position stored.
  for (int i = 0; i < 3; i++) {
    cols[i] = vqi_match_col(list, names[i]);
    if (cols[i] < 0)
      return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_MATCH_SENS_COLUMN, names[i], token->name);
  }
  int last = 0;
  for (int32_t r = 0; r < list->data_length; r++) {
    if (!list->records[r].key) continue;
    int32_t sens = (int16_t)vqi_match_field_int(list, r, cols[0]);
    int32_t start = (int16_t)vqi_match_field_int(list, r, cols[1]);
    int32_t end = (int16_t)vqi_match_field_int(list, r, cols[2]);
    int32_t slot = -1;
    // The slot is found by the sensitivity value, so the records may come in any order in the
    // file.
    for (uint32_t i = 0; i < VQ_NUM_SENS_VALUES; i++)
      if ((int32_t)vq_match_sens_values[i] == sens) slot = (int32_t)i;
    if (slot < 0) {
      last = VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_MATCH_SENS_VALUE, token->name, (int)sens);
      continue;
    }
    int rc = position_check(h, token, start, end);
    if (rc != 0) {
      // A bad record is reported and skipped, and the others are still read. Its slot keeps the
      // zeros that vqi_match_defn_token_read put there.
      last = rc;
      continue;
    }
    part->sens_positions[slot][0] = (uint32_t)start;
    part->sens_positions[slot][1] = (uint32_t)end;
  }
  const char* s95 = vqi_xml_getprop(h, list, P_SENS95_START);
  const char* e95 = vqi_xml_getprop(h, list, P_SENS95_END);
  // Both properties must have text. If either is empty, 95 takes over the positions of slot 1, the
  // next lower sensitivity: with 2 to 14 there, slot 0 becomes 2 to 14 as well. This must follow
  // the record loop, which fills slot 1.
  if (s95[0] && e95[0]) {
    long start = strtol(s95, NULL, 10), end = strtol(e95, NULL, 10);
    if (start < 0 || end < start || end > VQ_MATCH_POSITION_MAX) {
      // The values are long and the message takes int, so they are limited to five digits before
      // the cast; 5000000 is shown as 99999.
      last = VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_MATCH_SENS_POSITION, token->name,
                       (int)(start < -99999 ? -99999 : start > 99999 ? 99999 : start),
                       (int)(end < -99999 ? -99999 : end > 99999 ? 99999 : end));
    } else {
      part->sens_positions[0][0] = (uint32_t)start;
      part->sens_positions[0][1] = (uint32_t)end;
    }
  } else {
    part->sens_positions[0][0] = part->sens_positions[1][0];
    part->sens_positions[0][1] = part->sens_positions[1][1];
  }
  vq_match_defn_part* dp = vqi_match_defn_part_of(defn);
  // The code length belongs to the whole definition and is shared by its tokens, so it is only
  // ever raised here. At a length of 10, a token ending at 14 makes it 14 and one ending at 6
  // leaves it at 10.
  uint32_t end = vqi_match_token_last_end(part);
  if (dp && end > dp->code_length) dp->code_length = end;
  return last;
}

// Runs one read step and notes its result. It works on h, defn, last and noted of the function
// around it and can return from that function, so it fits only where those names exist. expr is
// evaluated once. last keeps the latest non-zero code, while noted is carried from step to step
// through vqi_defn_load_result_note.
#define NOTE(expr)                                                                 \
  do {                                                                             \
    int note_rc_ = (expr);                                                         \
    if (note_rc_ != 0) last = note_rc_;                                            \
    int crit_ = vqi_defn_load_result_note(h, (vq_defn*)defn, note_rc_, &noted);    \
    if (crit_ < 0) return crit_;                                                   \
  } while (0)

/*
** Reads the token's part from its document, in the order of the token
** sections: speller settings, the names of the three ranged lists, the two
** switches, normalization regexlibs, vocabularies, categorization items,
** default categories, the three lists' ranges and the sensitivities; then,
** under VQ_OPT_LOAD_NOW, configures the token. Every step is noted; a
** critical result ends the read; else the last non-zero result, or 0.
*/
int vqi_match_defn_token_read(vq_session* h, const struct vq_defn* defn, const struct vq_xml* doc,
                              vq_defn_token* token) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!defn || !doc || !token) return VQ_E_ARG;
  if (!vqi_match_token_part_of(token)) {
    int rc = vqi_match_defn_token_init(h, token);
    if (rc < 0) return rc;
  }
  vq_match_token_part* part = (vq_match_token_part*)token->part;
  // A token can be read again: what an earlier read left is released first, with its references
  // given back, because the readers below set the list pointers without freeing them.
  lists_free(h, part, 0);
  memset(part->sens_positions, 0, sizeof part->sens_positions);
  // The flag is dropped with the old lists. Only the configure step at the end of this function
  // follows the new contents, and it runs under VQ_OPT_LOAD_NOW alone.
  part->configured = 0;
  int last = 0, noted = 0;
  NOTE(vqi_match_speller_settings_read(h, defn, doc, part, token->name));
  NOTE(libs_read(h, defn, token, doc, S_NOISE, VQ_LIB_VOCAB, VQ_MSG_MATCH_NOISE,
                 "Allocating memory for noise vocabulary list of match definition token %s.",
                 &part->noise_vocab_count, &part->noise_vocabs));
  NOTE(libs_read(h, defn, token, doc, S_REZIZUZ, VQ_LIB_REZIZUZ, VQ_MSG_MATCH_REZIZUZ,
                 "Allocating memory for phonetics library list of match definition token %s.",
                 &part->rezizuz_lib_count, &part->rezizuz_libs));
  NOTE(libs_read(h, defn, token, doc, S_TRANS, VQ_LIB_REGEX, VQ_MSG_MATCH_TRANS,
                 "Allocating memory for transform regex library list of match definition token %s.",
                 &part->trans_regexlib_count, &part->trans_regexlibs));
  // Only the exact text "No" switches it off; an empty text or any other spelling such as "no"
  // leaves it on.
  part->cat_auto_uppercase = strcmp(vqi_xml_getprop(h, doc, P_CAT_UPPER), "No") != 0;
  int sort = 0;
  // A value that cannot be read means unsorted and is noted as a general failure, after which the
  // read goes on unless the note itself turns out critical.
  if (vqi_xml_getprop_bool(h, doc, P_SORT, 0, &sort, NULL) < 0) {
    part->sort_words = 0;
    NOTE(VQ_E_GENERIC);
  } else {
    part->sort_words = (uint32_t)sort;
  }
  NOTE(libs_read(h, defn, token, doc, S_NORM, VQ_LIB_REGEX, VQ_MSG_TOKEN_REGEXLIB,
                 "Allocating memory for cat_norm regexlib list of match definition token %s.",
                 &part->norm_cat_regexlib_count, &part->norm_cat_regexlibs));
  NOTE(vocabs_read(h, defn, token, doc, part));
  NOTE(cats_read(h, doc, token, part));
  NOTE(vqi_default_cat_list_read(h, part->default_cats, doc));
  // The ranges need the counts set by libs_read above, as each array gets one range per library
  // slot.
  NOTE(ranges_read(h, doc, S_REZIZUZ, part->rezizuz_lib_count, &part->rezizuz_lib_ranges,
                   "Allocating memory for phonetics library sensitivity ranges of match definition token %s.",
                   token->name));
  NOTE(ranges_read(h, doc, S_TRANS, part->trans_regexlib_count, &part->trans_regexlib_ranges,
                   "Allocating memory for trans regexlib sensitivity ranges of match definition token %s.",
                   token->name));
  NOTE(ranges_read(h, doc, S_NOISE, part->noise_vocab_count, &part->noise_vocab_ranges,
                   "Allocating memory for noise vocab sensitivity ranges of match definition token %s.",
                   token->name));
  // The cast drops const because this step may raise the code length in the definition's own part.
  NOTE(sens_read(h, (vq_defn*)defn, doc, token, part));
  // Must stay last: configuring works on the token as the steps above have filled it.
  if (h->options & VQ_OPT_LOAD_NOW) NOTE(vqi_match_defn_token_configure(h, (vq_defn*)defn, token));
  return last;
}
#undef NOTE

/* ======================================================================
** Writing
*/

/* A ranged list, also when empty: records keyed by library name with
** the range's high and low ends. -800 for a slot without library. */
static int libs_write(vq_session* h, vq_xml* doc, const char* section, const char* version,
                      uint32_t type, uint32_t count, const uint32_t* libs,
                      const vq_match_sens_range* ranges, int with_ranges) {
  vq_xml* list = NULL;
  int rc = vqi_xml_create(h, section, version, &list);
  if (rc != 0) return rc;
  if (with_ranges) {
    // The columns are added high first, then low, and the fields below are filled in the same
    // order. Changing one without the other would swap the ends of each range.
    rc = vqi_xml_addcol(h, list, C_HIGH, VQ_XML_TYPE_INT);
    if (rc == 0) rc = vqi_xml_addcol(h, list, C_LOW, VQ_XML_TYPE_INT);
  }
  for (uint32_t i = 0; rc == 0 && i < count; i++) {
    vq_library_stub* stub = NULL;
    // A -1 slot has no library and so no name to write as the key. The whole section fails rather
    // than losing the entry silently.
    rc = libs[i] == VQ_DEFN_NONE ? VQ_E_RANGE : vqi_library_get(h, type, libs[i], &stub);
    if (rc != 0) break;
    vq_xml_field f[2];
    f[0].type = VQ_XML_TYPE_INT;
    // Without stored ranges 100 and 0 are written, the same values ranges_read assumes, so such a
    // list reads back unchanged.
    f[0].number = ranges ? (int32_t)ranges[i].sens_high : 100;
    f[1].type = VQ_XML_TYPE_INT;
    f[1].number = ranges ? (int32_t)ranges[i].sens_low : 0;
    rc = vqi_xml_addrec(h, list, stub->name, NULL, with_ranges ? f : NULL);
  }
  // Until it is embedded the section belongs to this function, so every failure up to here has to
  // free it.
  if (rc != 0) {
    (void)vqx_xml_free(h, list);
    return rc;
  }
  return vqi_match_embed(h, doc, list);
}

/* "Vocabularies" and, when a category list is not empty, "Vocabularies
** 9.1". */
static int vocabs_write(vq_session* h, vq_xml* doc, const vq_match_token_part* part) {
  // Without vocabularies neither of the two sections is written.
  if (part->vocab_count == 0) return 0;
  vq_xml* list = NULL;
  int rc = vqi_xml_create(h, S_VOCABS, VQ_MATCH_V90, &list);
  if (rc != 0) return rc;
  rc = vqi_vocab_ref_layout_add(h, list, NULL);
  if (rc == 0) rc = vqi_fuzzy_vocab_lookup_params_layout_add(h, list, NULL);
  for (uint32_t i = 0; rc == 0 && i < part->vocab_count; i++) {
    vq_vocab_ref ref = {part->vocabs[i].library, part->vocabs[i].info};
    // One record holds the library reference from field 0 on and the lookup parameters from field
    // 2 on. This follows the order in which the two layouts were added above.
    vq_xml_field fields[4];
    rc = vqi_vocab_ref_record_fill(h, &ref, 0, fields);
    if (rc == 0)
      rc = vqi_fuzzy_vocab_lookup_params_record_fill(h, list, &part->fuzzy_params[i], 2, fields);
    if (rc == 0) rc = vqi_xml_addrec(h, list, "", NULL, fields);
  }
  if (rc != 0) {
    (void)vqx_xml_free(h, list);
    return rc;
  }
  if ((rc = vqi_match_embed(h, doc, list)) != 0) return rc;
  vq_xml* cats = NULL;
  rc = vqi_xml_create(h, S_VOCABS_91, VQ_MATCH_V91, &cats);
  if (rc != 0) return rc;
  int filled = 0;
  rc = vqi_fuzzy_vocab_lookup_params_cats_layout_add(h, cats, NULL);
  for (uint32_t i = 0; rc == 0 && i < part->vocab_count; i++) {
    vq_xml_field field;
    rc = vqi_fuzzy_vocab_lookup_params_cats_record_fill(h, cats, &part->fuzzy_params[i], 0, &field);
    // A record is added for every vocabulary, even with an empty category list, because the reader
    // pairs by position. If only the third of three has categories, three records are written, the
    // first two empty; if none has any, the section is dropped.
    if (rc == 0 && field.text && field.text[0]) filled = 1;
    if (rc == 0) rc = vqi_xml_addrec(h, cats, "", NULL, &field);
  }
  if (rc != 0 || !filled) {
    (void)vqx_xml_free(h, cats);
    return rc;
  }
  return vqi_match_embed(h, doc, cats);
}

/* "Categorization Regexlibs", only with items. */
static int cats_write(vq_session* h, vq_xml* doc, const vq_match_token_part* part) {
  if (part->cat_regexlib_count == 0) return 0;
  vq_xml* list = NULL;
  int rc = vqi_xml_create(h, S_CATS, VQ_MATCH_V90, &list);
  if (rc != 0) return rc;
  vq_xml_field* fields = NULL;
  uint32_t capacity = 0, count = 0;
  rc = vqi_cat_regexlib_layout_write(h, list, 0, &fields, &capacity, &count);
  // One field array, allocated by the layout call, is filled anew for each item. It is freed after
  // the loop on success and failure alike.
  for (uint32_t i = 0; rc == 0 && i < part->cat_regexlib_count; i++)
    rc = vqi_cat_regexlib_write(h, list, part->cat_regexlibs[i], 0, fields);
  free(fields);
  if (rc != 0) {
    (void)vqx_xml_free(h, list);
    return rc;
  }
  return vqi_match_embed(h, doc, list);
}

/* "Sensitivities": nine records for 90 ... 50 and the two "Sens 95"
** properties. */
static int sens_write(vq_session* h, vq_xml* doc, const vq_match_token_part* part) {
  vq_xml* list = NULL;
  int rc = vqi_xml_create(h, S_SENS, VQ_MATCH_V70, &list);
  if (rc != 0) return rc;
  rc = vqi_xml_addcol(h, list, C_SENS, VQ_XML_TYPE_INT);
  if (rc == 0) rc = vqi_xml_addcol(h, list, C_START, VQ_XML_TYPE_INT);
  if (rc == 0) rc = vqi_xml_addcol(h, list, C_END, VQ_XML_TYPE_INT);
  // Starts at 1 because slot 0 is sensitivity 95, which is written as properties below. sens_read
  // counts on exactly these records and refuses any other number.
  for (uint32_t i = 1; rc == 0 && i < VQ_NUM_SENS_VALUES; i++) {
    vq_xml_field f[3];
    for (int k = 0; k < 3; k++) f[k].type = VQ_XML_TYPE_INT;
    f[0].number = (int32_t)vq_match_sens_values[i];
    f[1].number = (int32_t)part->sens_positions[i][0];
    f[2].number = (int32_t)part->sens_positions[i][1];
    rc = vqi_xml_addrec(h, list, "", NULL, f);
  }
  if (rc == 0) rc = vqi_match_prop_int(h, list, NULL, P_SENS95_START, part->sens_positions[0][0]);
  if (rc == 0) rc = vqi_match_prop_int(h, list, NULL, P_SENS95_END, part->sens_positions[0][1]);
  if (rc != 0) {
    (void)vqx_xml_free(h, list);
    return rc;
  }
  return vqi_match_embed(h, doc, list);
}

/* Writes the token's part into its document in the section order; 0 or
** the first failure. */
int vqi_match_defn_token_write(vq_session* h, struct vq_xml* doc, const vq_defn_token* token) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!doc || !token) return VQ_E_ARG;
  const vq_match_token_part* part = vqi_match_token_part_of(token);
  if (!part) return 0;
  // Each step runs only while rc is 0, so the first code other than 0 keeps all later sections
  // from being written.
  int rc = 0;
  if (part->speller_settings) rc = vqi_match_speller_settings_write(h, doc, part->speller_settings);
  if (rc == 0)
    rc = libs_write(h, doc, S_NOISE, VQ_MATCH_V70, VQ_LIB_VOCAB, part->noise_vocab_count,
                    part->noise_vocabs, part->noise_vocab_ranges, 1);
  if (rc == 0)
    rc = libs_write(h, doc, S_REZIZUZ, VQ_MATCH_V70, VQ_LIB_REZIZUZ, part->rezizuz_lib_count,
                    part->rezizuz_libs, part->rezizuz_lib_ranges, 1);
  if (rc == 0)
    rc = libs_write(h, doc, S_TRANS, VQ_MATCH_V90, VQ_LIB_REGEX, part->trans_regexlib_count,
                    part->trans_regexlibs, part->trans_regexlib_ranges, 1);
  if (rc == 0)
    rc = vqi_xml_addprop_bool_versioned(h, doc, VQ_MATCH_V90, P_CAT_UPPER,
                                        part->cat_auto_uppercase != 0, 0);
  if (rc == 0)
    rc = vqi_xml_addprop_bool_versioned(h, doc, VQ_MATCH_V90, P_SORT, part->sort_words != 0, 0);
  // Unlike the three ranged lists, which are written even when empty, this section appears only
  // when it has entries. It has no range columns.
  if (rc == 0 && part->norm_cat_regexlib_count)
    rc = libs_write(h, doc, S_NORM, VQ_MATCH_V90, VQ_LIB_REGEX, part->norm_cat_regexlib_count,
                    part->norm_cat_regexlibs, NULL, 0);
  if (rc == 0) rc = vocabs_write(h, doc, part);
  if (rc == 0) rc = cats_write(h, doc, part);
  if (rc == 0 && part->default_cats) rc = vqi_default_cat_list_write(h, part->default_cats, doc);
  if (rc == 0) rc = sens_write(h, doc, part);
  return rc < 0 ? rc : 0;
}

/* ======================================================================
** Comparing and checking references
*/

/* Pairwise library compare of two ranged lists of equal length; ranges
** that differ make the pair different first. */
static int libs_compare(vq_session* h, vq_session* other, uint32_t type, uint32_t count,
                        const uint32_t* a, const vq_match_sens_range* ra, const uint32_t* b,
                        const vq_match_sens_range* rb, struct vq_zmei_item** items,
                        uint32_t item_count, uint32_t* level) {
  // Both lists must have count entries; the callers make sure by comparing the counts first.
  for (uint32_t i = 0; i < count; i++) {
    if (ra && rb && (ra[i].sens_low != rb[i].sens_low || ra[i].sens_high != rb[i].sens_high) &&
        *level < 1)
      *level = 1;
    // Each pair is compared into a variable of its own, so that *level can only rise: with *level
    // at 1, an equal pair giving 0 leaves it at 1.
    uint32_t one = 0;
    int rc = vqi_library_zmei_compare(h, other, a[i], b[i], type, items, item_count, &one);
    if (rc < 0) return rc;
    if (one > *level) *level = one;
  }
  return 0;
}

/* Raises *level by the parts of token (in h) and other_token (in other);
** the positions are not compared. The first failing check is returned. */
int vqi_match_defn_token_compare(vq_session* h, vq_session* other, const vq_defn_token* token,
                                 const vq_defn_token* other_token, struct vq_zmei_item** items,
                                 uint32_t item_count, uint32_t* level) {
  const vq_match_token_part* a = vqi_match_token_part_of(token);
  const vq_match_token_part* b = vqi_match_token_part_of(other_token);
  // Two tokens without a match part count as equal; a part on one side only is a difference of
  // level 1.
  if (!a || !b) {
    if (!a != !b && *level < 1) *level = 1;
    return 0;
  }
  uint32_t ca = a->default_cats ? vqi_ptrarray_count(a->default_cats) : 0;
  uint32_t cb = b->default_cats ? vqi_ptrarray_count(b->default_cats) : 0;
  // A difference in a switch or a count raises the level to 1 at most. Higher values can come only
  // from the library, item and speller comparisons below.
  if (a->cat_auto_uppercase != b->cat_auto_uppercase || ca != cb ||
      a->noise_vocab_count != b->noise_vocab_count ||
      a->rezizuz_lib_count != b->rezizuz_lib_count ||
      a->norm_cat_regexlib_count != b->norm_cat_regexlib_count ||
      a->trans_regexlib_count != b->trans_regexlib_count || a->vocab_count != b->vocab_count ||
      a->sort_words != b->sort_words) {
    if (*level < 1) *level = 1;
  }
  int rc = 0;
  // Lists of different length are not compared pair by pair, since their entries no longer
  // correspond; the difference in length has already raised the level above.
  if (a->norm_cat_regexlib_count == b->norm_cat_regexlib_count &&
      (rc = libs_compare(h, other, VQ_LIB_REGEX, a->norm_cat_regexlib_count, a->norm_cat_regexlibs,
                         NULL, b->norm_cat_regexlibs, NULL, items, item_count, level)) < 0)
    return rc;
  if ((rc = vqi_cat_regexlib_list_compare(h, other, a->cat_regexlibs, a->cat_regexlib_count,
                                          b->cat_regexlibs, b->cat_regexlib_count, items,
                                          item_count, level)) < 0)
    return rc;
  if (ca == cb) {
    for (uint32_t i = 0; i < ca; i++) {
      const vq_cat_likelihood* x = (const vq_cat_likelihood*)vqi_ptrarray_get(a->default_cats, i);
      const vq_cat_likelihood* y = (const vq_cat_likelihood*)vqi_ptrarray_get(b->default_cats, i);
      const char* xa = x && x->category ? x->category->abbreviation : "";
      const char* ya = y && y->category ? y->category->abbreviation : "";
      // A category that is not resolved counts as an empty abbreviation, so two unresolved ones
      // match if their likelihoods do. The loop stops at the first difference, as it could not
      // raise the level further.
      if (!x || !y || x->likelihood != y->likelihood || strcmp(xa, ya) != 0) {
        if (*level < 1) *level = 1;
        break;
      }
    }
  }
  if (a->vocab_count && b->vocab_count) {
    uint32_t differs = 0;
    vqi_fuzzy_vocab_lookup_params_compare(&a->fuzzy_params[0], &b->fuzzy_params[0], &differs);
    if (differs && *level < 1) *level = 1;
  }
  if (a->noise_vocab_count == b->noise_vocab_count &&
      (rc = libs_compare(h, other, VQ_LIB_VOCAB, a->noise_vocab_count, a->noise_vocabs,
                         a->noise_vocab_ranges, b->noise_vocabs, b->noise_vocab_ranges, items,
                         item_count, level)) < 0)
    return rc;
  if (a->rezizuz_lib_count == b->rezizuz_lib_count &&
      (rc = libs_compare(h, other, VQ_LIB_REZIZUZ, a->rezizuz_lib_count, a->rezizuz_libs,
                         a->rezizuz_lib_ranges, b->rezizuz_libs, b->rezizuz_lib_ranges, items,
                         item_count, level)) < 0)
    return rc;
  if (a->trans_regexlib_count == b->trans_regexlib_count &&
      (rc = libs_compare(h, other, VQ_LIB_REGEX, a->trans_regexlib_count, a->trans_regexlibs,
                         a->trans_regexlib_ranges, b->trans_regexlibs, b->trans_regexlib_ranges,
                         items, item_count, level)) < 0)
    return rc;
  if (a->vocab_count == b->vocab_count) {
    for (uint32_t i = 0; i < a->vocab_count; i++) {
      // info is the stop setting that vocabs_read takes from the vocabulary reference, so the same
      // library with another stop setting counts as a difference.
      if (a->vocabs[i].info != b->vocabs[i].info && *level < 1) *level = 1;
      uint32_t one = 0;
      rc = vqi_library_zmei_compare(h, other, a->vocabs[i].library, b->vocabs[i].library,
                                    VQ_LIB_VOCAB, items, item_count, &one);
      if (rc < 0) return rc;
      if (one > *level) *level = one;
    }
  }
  return vqi_match_speller_settings_compare(h, other, a->speller_settings, b->speller_settings,
                                            items, item_count, level);
}

/* Sets *flag when one index of the list is among the items. */
static int libs_check(vq_session* h, vq_session* other, uint32_t type, uint32_t count,
                      const uint32_t* libs, struct vq_zmei_item** items, uint32_t item_count,
                      uint32_t* flag, int* last) {
  // A hit does not end the loop, because later indexes may still bring a code that has to be
  // returned. Negative codes stop it; positive ones are only remembered in *last.
  for (uint32_t i = 0; i < count; i++) {
    if (libs[i] == VQ_DEFN_NONE) continue;
    uint32_t hit = 0;
    int rc = vqi_library_zmei_item_check(h, other, libs[i], type, items, item_count, &hit);
    if (rc < 0) return rc;
    if (rc) *last = rc;
    // The flag is only set here, never cleared, so the hits of several lists add up in the
    // caller's one flag.
    if (hit) *flag = 1;
  }
  return 0;
}

/* *flag 1 when a library of the token is among the metadata items: the
** vocabularies, noise vocabularies, normalization regexlibs, the items'
** regexlibs, RezizuZ libraries and transformation regexlibs, in this
** order. The first negative code, else the last code. */
int vqi_match_defn_token_refs_check(vq_session* h, vq_session* other, const vq_defn_token* token,
                                    struct vq_zmei_item** items, uint32_t item_count,
                                    uint32_t* flag) {
  *flag = 0;
  const vq_match_token_part* part = vqi_match_token_part_of(token);
  if (!part) return 0;
  int last = 0, rc = 0;
  for (uint32_t i = 0; i < part->vocab_count; i++) {
    // An entry whose library could not be registered refers to nothing and cannot be among the
    // items.
    if (part->vocabs[i].library == VQ_DEFN_NONE) continue;
    uint32_t hit = 0;
    rc = vqi_library_zmei_item_check(h, other, part->vocabs[i].library, VQ_LIB_VOCAB, items,
                                     item_count, &hit);
    if (rc < 0) return rc;
    if (rc) last = rc;
    if (hit) *flag = 1;
  }
  if ((rc = libs_check(h, other, VQ_LIB_VOCAB, part->noise_vocab_count, part->noise_vocabs, items,
                       item_count, flag, &last)) < 0)
    return rc;
  if ((rc = libs_check(h, other, VQ_LIB_REGEX, part->norm_cat_regexlib_count,
                       part->norm_cat_regexlibs, items, item_count, flag, &last)) < 0)
    return rc;
  for (uint32_t i = 0; i < part->cat_regexlib_count; i++) {
    if (!part->cat_regexlibs[i]) continue;
    // The item's single index is passed by its address as a list of one, which brings the -1 test
    // and the handling of codes along.
    if ((rc = libs_check(h, other, VQ_LIB_REGEX, 1, &part->cat_regexlibs[i]->regexlib, items,
                         item_count, flag, &last)) < 0)
      return rc;
  }
  if ((rc = libs_check(h, other, VQ_LIB_REZIZUZ, part->rezizuz_lib_count, part->rezizuz_libs,
                       items, item_count, flag, &last)) < 0)
    return rc;
  if ((rc = libs_check(h, other, VQ_LIB_REGEX, part->trans_regexlib_count, part->trans_regexlibs,
                       items, item_count, flag, &last)) < 0)
    return rc;
  return last;
}
