/*
** The document form of locale-guess definitions: the part of a
** definition element that the type reads and writes after the store's
** common properties. Two format levels: "Riderivazid" (0) keeps the
** known-word vocabularies in "Guess Vocab" and the known-pattern regex
** libraries as bare names in "Guess Regexlib", and is brought up on
** reading (its vocabularies join the vocabulary list, one empty pattern,
** word analysis on); "Riderivazid V8" (8) keeps likelihoods, the
** categorization items and the guess patterns. Each element name also
** comes with the edition suffix, read as level 8.
**
** Bad content never stops the reading: each bad property, record or
** field is recorded, clears the valid flag and sets the warning bit, and
** the reading goes on; only -100 and -600 end it. Tested by
** lcgdef_test.cc.
*/
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_error.h"
#include "vqi_grammar.h"
#include "vqi_guess.h"
#include "vqi_library.h"
#include "vqi_regexlib.h"
#include "vqi_util.h"
#include "vqi_vocab.h"
#include "vqi_xml.h"
#include "vqx.h"

// Turns the type part of a definition element into a vq_guess_defn_part and back again. Reading
// starts from a fresh part and settles the format level first, because the level chooses which of
// the later steps run. The steps fill the part directly and their results pass through NOTE, so
// one bad step does not keep the next from running. A list's count covers only entries that are
// already initialised, which lets vqi_guess_defn_part_free release a part whose reading broke off.
// Writing walks the finished part once, builds a separate embedded document for a list and hands
// it to attach, which settles who owns it.
static const char VQ_MODULE[] = "tmqrth";

/* Element names of the two levels, and their edition forms. */
static const char NAME_OLD[] = "Riderivazid";
static const char NAME_NEW[] = "Riderivazid V8";
// Adjacent string literals are joined at compile time, so the suffix must stay a macro that
// expands to a literal. Both edition names are compared whole in level_read.
static const char EDITION_OLD[] = "Riderivazid" VQ_DEFN_EDITION_SEPARATOR VQ_DEFN_EDITION_WORD;
static const char EDITION_NEW[] = "Riderivazid V8" VQ_DEFN_EDITION_SEPARATOR VQ_DEFN_EDITION_WORD;

static const char TYPE_NAME[] = VQ_GUESS_TYPE_NAME;
static const char P_WORD_ANALYSIS[] = "Enable Word Analysis";
static const char P_FORCE[] = "Force Guess Choice";
static const char P_LANG_DEFN[] = "Language Guess Definition";
static const char P_NORMAL[] = "Normalization Regexlib";
// The D_ names are document types: the reader looks embedded documents up by them, and the writer
// creates its documents with them. Changing one makes the lists of stored definitions disappear on
// reading without an error, since a missing document counts as an empty list.
static const char D_VOCAB[] = "Guess Vocab";
static const char D_REGEXLIB[] = "Guess Regexlib";
static const char D_KNOWN[] = "Known Pattern Regexlibs";
static const char D_CATREGEX[] = "Categorization Regexlibs";
static const char D_PATTERNS[] = "Guess Pattern";
// Only the name under which the pattern document is attached; its type stays D_PATTERNS, and that
// is what patterns_read looks for.
static const char I_PATTERNS[] = "Patterns";
static const char C_REGEXLIB[] = "Regexlib";
static const char C_LIKELIHOOD[] = "Likelihood";
static const char C_CATEGORY[] = "Category";
static const char C_SOUGHT[] = "Sought Category";
static const char C_GRAMMAR[] = "Grammar";
static const char C_MODE[] = "Mode";
static const char C_STOP[] = "Stop Flag";
static const char DOC_VERSION[] = "7.0";
static const char NULL_WORD[] = "<null>";
// Position 0 is Element and position 1 is Phrase. patterns_read and patterns_write both rely on
// this order.
static const char* const MODE_WORDS[2] = {"Element", "Phrase"};

/* ======================================================================
** Reading
*/

static const vq_xml* embedded_get(const vq_xml* element, const char* file_type) {
  return vqi_lang_doc_embedded(element, file_type);
}

static int32_t column_of(const vq_xml* doc, const char* name) {
  return vqi_lang_doc_column(doc, name);
}

/* A record's text field ("" when the record lacks it). */
static const char* field_text(const vq_xml* doc, int32_t r, int32_t col) {
  const char* text = vqi_lang_doc_text(doc, r, col);
  // Callers compare the text or test its first byte without a null check. A missing Mode or Stop
  // Flag therefore arrives as an empty word and is refused like any other unknown word.
  return text ? text : "";
}

/* A record's value text ("" for none). */
static const char* record_value(const vq_xml* doc, int32_t r) {
  const char* v = doc->records[r].value;
  return v ? v : "";
}

/* -600 with message 29 and a text naming the definition. */
static int memory_error(vq_session* h, const char* format, const vq_defn* defn) {
  // The longest format passed in has 64 fixed characters around the name, so 96 extra bytes are
  // enough; snprintf cuts off anything longer. Each format must hold exactly one %s, for the name.
  char what[VQ_DEFN_NAME_BUFFER + 96];
  snprintf(what, sizeof what, format, defn->name);
  return VQI_ERROR(h, VQ_E_MEMORY, VQ_MSG_GUESS_MEMORY, what);
}

/* An unknown word in a list field: -300 with message 1351. */
static int word_error(vq_session* h, const vq_defn* defn, const char* field, const char* word) {
  return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_GUESS_WORD, field, TYPE_NAME, defn->name,
                   word ? word : NULL_WORD);
}

/* Step 1: the level from the element name; another name -300. */
static int level_read(vq_session* h, const vq_xml* element, vq_defn* defn) {
  const char* type = element->file_type;
  // Set before the comparisons so that an unknown name still leaves a defined level. "Riderivazid
  // V9", for instance, passes the 11-byte prefix check of vqi_guess_defn_algorithm_check but
  // matches no name here: the error is noted and the remaining steps treat the definition as level
  // 0.
  defn->format_level = VQ_GUESS_LEVEL_OLD;
  if (strcmp(type, NAME_OLD) == 0) return 0;
  // The edition form of the old name also lands here, so its lists are looked for in the level-8
  // documents and upgrade does not run for it.
  if (strcmp(type, NAME_NEW) == 0 || strcmp(type, EDITION_OLD) == 0 ||
      strcmp(type, EDITION_NEW) == 0) {
    defn->format_level = VQ_GUESS_LEVEL_NEW;
    return 0;
  }
  return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_GUESS_ALGORITHM, TYPE_NAME, defn->name, 0);
}

/* Step 2: the two switches; the first bad one ends the step. */
static int switches_read(vq_session* h, const vq_xml* element, vq_defn* defn,
                         vq_guess_defn_part* part) {
  // The two arrays run in parallel: names[i] is stored through fields[i].
  const char* names[2] = {P_WORD_ANALYSIS, P_FORCE};
  uint32_t* fields[2] = {&part->word_analysis, &part->force_guess_choice};
  for (int i = 0; i < 2; i++) {
    int flag = 1;
    // Returning here leaves this switch and any later one at the defaults of
    // vqi_guess_defn_part_init: word analysis 0, forced choice 1. A bad first switch thus also
    // hides a good second one.
    if (vqi_xml_getprop_bool(h, element, names[i], 1, &flag, NULL) < 0)
      return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_GUESS_SETTING, names[i], element->file_type,
                       TYPE_NAME, defn->name);
    *fields[i] = flag ? 1u : 0u;
  }
  return 0;
}

/* Step 3: the language-guess definition by name (ancestors and unsurfaced
** definitions included). */
static int lang_defn_read(vq_session* h, const vq_xml* element, vq_defn* defn,
                          vq_guess_defn_part* part) {
  part->lang_defn_index = VQ_DEFN_NONE;
  const char* name = vqi_xml_getprop(h, element, P_LANG_DEFN);
  // An empty name means that no language guess is used and is not an error.
  if (!name[0]) return 0;
  uint32_t index = VQ_DEFN_NONE;
  int rc = vqi_defn_index_get_by_name(h, VQ_DEFN_LANG_GUESS, name, VQ_DEFN_FIND_ANY, &index);
  if (rc < 0) return VQI_ERROR(h, rc, VQ_MSG_GUESS_LANG_DEFN, P_LANG_DEFN, TYPE_NAME, defn->name, name);
  // Stored only after a successful lookup, so a failure leaves none. The index carries no counted
  // reference: emptying the part just resets it, unlike the library lists.
  part->lang_defn_index = index;
  return 0;
}

/* Step 4 (level 0): the single "Normalization Regexlib" when the common
** list stayed empty. */
static int norm_regexlib_read(vq_session* h, const vq_xml* element, vq_defn* defn) {
  if (defn->normalization_regexlib_count) return 0;
  const char* name = vqi_xml_getprop(h, element, P_NORMAL);
  if (!name[0]) return 0;
  // Allocated before the library is loaded, so a lack of memory cannot strand a loaded library
  // that no list holds.
  uint32_t* list = (uint32_t*)malloc(sizeof(uint32_t));
  if (!list) return memory_error(h, "Allocating memory for the normalization regexlib of guess defn %s.", defn);
  uint32_t index = VQ_DEFN_NONE;
  int rc = vqi_regexlib_instantiate(h, name, NULL, &index, 0);
  if (rc < 0) {
    // The definition has not been touched yet, so its list stays empty and its count 0.
    free(list);
    return VQI_ERROR(h, rc, VQ_MSG_DEFN_NORMAL, name, TYPE_NAME, defn->name);
  }
  list[0] = index;
  free(defn->normalization_regexlibs);
  defn->normalization_regexlibs = list;
  defn->normalization_regexlib_count = 1;
  return 0;
}

/* Step 5: "Guess Vocab"; an entry that cannot be loaded stays with -1. */
static int known_vocabs_read(vq_session* h, const vq_xml* element, vq_defn* defn,
                             vq_guess_defn_part* part, int* noted) {
  const vq_xml* doc = embedded_get(element, D_VOCAB);
  // A missing document and one without records are the same: the list stays empty and nothing is
  // noted.
  if (!doc || doc->data_length <= 0) return 0;
  part->known_word_vocabs = (uint32_t*)malloc((size_t)doc->data_length * sizeof(uint32_t));
  if (!part->known_word_vocabs)
    return memory_error(h, "Allocating memory for known vocabs of guess defn %s.", defn);
  int last = 0;
  for (int32_t r = 0; r < doc->data_length; r++) {
    uint32_t index = VQ_DEFN_NONE;
    const char* name = record_value(doc, r);
    int rc = vqi_vocab_instantiate(h, name, NULL, VQ_VOCAB_FORM_COMPILED, &index);
    if (rc < 0) {
      index = VQ_DEFN_NONE;
      rc = VQI_ERROR(h, rc, VQ_MSG_GUESS_VOCAB, name, defn->name);
    } else {
      rc = 0;
    }
    // The entry is stored before its result is noted. If the note then ends the reading, a library
    // that was loaded is already in the list and is released with the part; a failed one is stored
    // as none and skipped.
    part->known_word_vocabs[part->known_word_vocab_count++] = index;
    int crit = vqi_defn_load_result_note(h, defn, rc, noted);
    if (crit < 0) return crit;
    // A later success does not clear an earlier failure. With results 0, -300, 0 the step returns
    // -300, which is how the caller learns that something was noted.
    if (rc != 0) last = rc;
  }
  return last;
}

/* A known-pattern regex library by name into entry (noted; -1 stays when
** it cannot be loaded). The note's critical result, else the failure. */
static int known_regexlib_take(vq_session* h, vq_defn* defn, const char* name,
                               vq_guess_known_regexlib* entry, int* noted) {
  uint32_t index = VQ_DEFN_NONE;
  int rc = vqi_regexlib_instantiate(h, name, NULL, &index, 0);
  if (rc < 0)
    rc = VQI_ERROR(h, rc, VQ_MSG_GUESS_REGEXLIB, name, defn->name);
  else {
    rc = 0;
    entry->regexlib_index = index;
  }
  int crit = vqi_defn_load_result_note(h, defn, rc, noted);
  // The caller gets one code for two cases and tells them apart with vqi_error_is_critical: a
  // critical one ends its loop, any other leaves the entry at none and the loop goes on.
  return crit < 0 ? crit : rc;
}

/* Room for n known-pattern entries, each none and Medium. */
static int known_regexlibs_alloc(vq_session* h, vq_defn* defn, vq_guess_defn_part* part,
                                 int32_t n) {
  // The memory is not cleared and the count stays 0. Callers must set both fields of an entry as
  // soon as they count it, or emptying the part would release a random index.
  part->known_regexlibs =
      (vq_guess_known_regexlib*)malloc((size_t)n * sizeof(vq_guess_known_regexlib));
  if (!part->known_regexlibs)
    return memory_error(h, "Allocating memory for known regexlibs of guess defn %s.", defn);
  return 0;
}

/* Step 6, level 0: "Guess Regexlib", every entry Medium. */
static int guess_regexlibs_read(vq_session* h, const vq_xml* element, vq_defn* defn,
                                vq_guess_defn_part* part, int* noted) {
  const vq_xml* doc = embedded_get(element, D_REGEXLIB);
  if (!doc || doc->data_length <= 0) return 0;
  int rc = known_regexlibs_alloc(h, defn, part, doc->data_length);
  if (rc < 0) return rc;
  int last = 0;
  for (int32_t r = 0; r < doc->data_length; r++) {
    // Counted first and then set to none, before anything can fail, so a return from the middle of
    // the loop leaves no entry undefined.
    vq_guess_known_regexlib* entry = &part->known_regexlibs[part->known_regexlib_count++];
    entry->regexlib_index = VQ_DEFN_NONE;
    entry->likelihood = VQ_GUESS_REGEX_LIKELIHOOD_MEDIUM;
    rc = known_regexlib_take(h, defn, record_value(doc, r), entry, noted);
    if (vqi_error_is_critical(rc)) return rc;
    if (rc != 0) last = rc;
  }
  return last;
}

/* Step 6, level 8: "Known Pattern Regexlibs" with likelihood words; an
** unknown word ends the document (the entries before it stay). */
static int known_regexlibs_read(vq_session* h, const vq_xml* element, vq_defn* defn,
                                vq_guess_defn_part* part, int* noted) {
  const vq_xml* doc = embedded_get(element, D_KNOWN);
  if (!doc || doc->data_length <= 0) return 0;
  int32_t c_lib = column_of(doc, C_REGEXLIB), c_like = column_of(doc, C_LIKELIHOOD);
  // Columns are checked before the allocation, so a document that lacks one leaves the list empty.
  if (c_lib < 0 || c_like < 0) return VQ_E_GENERIC;
  int rc = known_regexlibs_alloc(h, defn, part, doc->data_length);
  if (rc < 0) return rc;
  int last = 0;
  for (int32_t r = 0; r < doc->data_length; r++) {
    vq_guess_known_regexlib* entry = &part->known_regexlibs[part->known_regexlib_count++];
    entry->regexlib_index = VQ_DEFN_NONE;
    entry->likelihood = VQ_GUESS_REGEX_LIKELIHOOD_MEDIUM;
    rc = known_regexlib_take(h, defn, field_text(doc, r, c_lib), entry, noted);
    if (vqi_error_is_critical(rc)) return rc;
    if (rc != 0) last = rc;
    const char* word = field_text(doc, r, c_like);
    int32_t l = vqi_guess_regex_likelihood_parse(word);
    // The entry itself stays in the list, with its library if that was loaded and with Medium as
    // likelihood. Records after it are not read: an unknown word in record 2 of 5 leaves 2
    // entries.
    if (l < 0) return word_error(h, defn, C_LIKELIHOOD, word);
    entry->likelihood = (uint32_t)l;
  }
  return last;
}

/* Step 7, level 8: "Categorization Regexlibs", each item noted. */
static int cat_regexlibs_read(vq_session* h, const vq_xml* element, vq_defn* defn,
                              vq_guess_defn_part* part, int* noted) {
  const vq_xml* doc = embedded_get(element, D_CATREGEX);
  if (!doc || doc->data_length <= 0) return 0;
  part->cat_regexlibs =
      (vq_cat_regexlib**)calloc((size_t)doc->data_length, sizeof *part->cat_regexlibs);
  if (!part->cat_regexlibs)
    return memory_error(h, "Allocating memory for cat regexlibs of guess defn %s.", defn);
  int last = 0;
  for (int32_t r = 0; r < doc->data_length; r++) {
    vq_cat_regexlib* item = (vq_cat_regexlib*)calloc(1, sizeof *item);
    if (!item) return memory_error(h, "Alloc'ing memory for cat regexlib of guess defn %s.", defn);
    vqi_cat_regexlib_init(h, item);
    // The part owns the item from here on, before it is read. A failed read leaves the item in the
    // list, and vqi_cat_regexlib_list_free gives it back with the others.
    part->cat_regexlibs[part->cat_regexlib_count++] = item;
    int rc = vqi_cat_regexlib_read(h, doc, r, item);
    int crit = vqi_defn_load_result_note(h, defn, rc, noted);
    if (crit < 0) return crit;
    if (rc != 0) last = rc;
  }
  return last;
}

/* A pattern's grammar by name: the registered one, else registered now. */
static int pattern_grammar_read(vq_session* h, const char* name, vq_guess_pattern* p) {
  p->grammar = VQ_DEFN_NONE;
  if (!name[0]) return 0;
  uint32_t index = VQ_DEFN_NONE;
  // The lookup may record an error although an unregistered grammar is the normal case on first
  // use. The count taken here lets vqi_defn_errors_put_back drop that error before the grammar is
  // instantiated.
  uint32_t errors = h->error_count;
  int rc = vqi_library_index_get_by_name(h, VQ_LIB_GRAMMAR, name, &index);
  if (rc == VQ_E_NOT_FOUND_FILE || rc < 0) {
    vqi_defn_errors_put_back(h, errors);
    rc = vqi_grammar_instantiate(h, name, NULL, &index);
    // p->grammar is still none here, so the pattern stays usable: vqi_guess_defn_configure skips
    // the category lookup and the parser for a pattern without a grammar.
    if (rc < 0) return rc;
  }
  p->grammar = index;
  return 0;
}

/* Step 8, level 8: "Guess Pattern"; a missing column gives no pattern. */
static int patterns_read(vq_session* h, const vq_xml* element, vq_defn* defn,
                         vq_guess_defn_part* part, int* noted) {
  const vq_xml* doc = embedded_get(element, D_PATTERNS);
  if (!doc || doc->data_length <= 0) return 0;
  // The loop below uses fixed positions in cols, so this order must match them: cols[2] is the
  // grammar, cols[5] the stop flag. The order of the columns in the document does not matter,
  // since they are found by name.
  const char* names[6] = {C_CATEGORY, C_SOUGHT, C_GRAMMAR, C_MODE, C_LIKELIHOOD, C_STOP};
  int32_t cols[6];
  for (int i = 0; i < 6; i++)
    if ((cols[i] = column_of(doc, names[i])) < 0)
      return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_GUESS_SETTING, names[i], doc->file_type, TYPE_NAME,
                       defn->name);
  part->patterns = (vq_guess_pattern*)calloc((size_t)doc->data_length, sizeof *part->patterns);
  if (!part->patterns)
    return memory_error(h, "Allocating memory for patterns of guess defn %s.", defn);
  int last = 0;
// Notes one field and lets the record go on. The expression is evaluated once, into rc_, which
// matters because it loads libraries and records errors. The do/while form makes it a single
// statement, so it can stand in an else without braces.
#define NOTE_FIELD(expr)                                         \
  do {                                                           \
    int rc_ = (expr);                                            \
    int crit_ = vqi_defn_load_result_note(h, defn, rc_, noted); \
    if (crit_ < 0) return crit_;                                 \
    if (rc_ != 0) last = rc_;                                    \
  } while (0)
  for (int32_t r = 0; r < doc->data_length; r++) {
    vq_guess_pattern* p = &part->patterns[part->pattern_count++];
    // Defaults go in before any field is read. A field with a bad word keeps its default: mode
    // Element, likelihood Medium, stop 0. The pattern also has a null parser and no grammar, so it
    // can be freed at any point of the loop.
    vqi_guess_pattern_init(p);
    NOTE_FIELD(pattern_grammar_read(h, field_text(doc, r, cols[2]), p));
    // Names are cut to the size of the buffer. Whether the grammar knows them is not tested here
    // but in vqi_guess_defn_configure.
    vqi_utf8_copy(p->root_cat, field_text(doc, r, cols[0]), sizeof p->root_cat);
    vqi_utf8_copy(p->sought_cat, field_text(doc, r, cols[1]), sizeof p->sought_cat);
    const char* mode = field_text(doc, r, cols[3]);
    if (strcmp(mode, MODE_WORDS[0]) == 0)
      p->mode = VQ_GUESS_MODE_ELEMENT;
    else if (strcmp(mode, MODE_WORDS[1]) == 0)
      p->mode = VQ_GUESS_MODE_PHRASE;
    else
      NOTE_FIELD(word_error(h, defn, C_MODE, mode));
    const char* like = field_text(doc, r, cols[4]);
    int32_t l = vqi_guess_likelihood_parse(like);
    if (l >= 0)
      p->likelihood = (uint32_t)l;
    else
      NOTE_FIELD(word_error(h, defn, C_LIKELIHOOD, like));
    const char* stop = field_text(doc, r, cols[5]);
    if (strcmp(stop, "Yes") == 0)
      p->stop = 1;
    else if (strcmp(stop, "No") == 0)
      p->stop = 0;
    else
      NOTE_FIELD(word_error(h, defn, C_STOP, stop));
    NOTE_FIELD(vqi_parse_opt_params_record_read(h, doc, r, &p->opt_params));
  }
#undef NOTE_FIELD
  return last;
}

/* A pattern appended with the defaults. */
static int pattern_append(vq_session* h, vq_defn* defn, vq_guess_defn_part* part) {
  // realloc may move the array, so pointers to patterns taken earlier are invalid afterwards. Its
  // result goes into a separate variable because on failure the old array still belongs to the
  // part.
  vq_guess_pattern* grown = (vq_guess_pattern*)realloc(
      part->patterns, (size_t)(part->pattern_count + 1) * sizeof *part->patterns);
  if (!grown) return memory_error(h, "Allocating memory for patterns of guess defn %s.", defn);
  part->patterns = grown;
  vqi_guess_pattern_init(&part->patterns[part->pattern_count++]);
  return 0;
}

/* Step 9 (level 0): the known-word vocabularies join the vocabulary list,
** one empty pattern, word analysis on; the level stays 0. */
static int upgrade(vq_session* h, vq_defn* defn, vq_guess_defn_part* part) {
  for (uint32_t i = 0; i < part->known_word_vocab_count; i++) {
    uint32_t index = part->known_word_vocabs[i];
    // An entry that could not be loaded was noted by known_vocabs_read and has no name to append.
    if (index == VQ_DEFN_NONE) continue;
    int listed = 0;
    // Compares library indexes rather than names, so a vocabulary that the common list already
    // holds is not added twice.
    for (uint32_t v = 0; v < defn->vocabulary_count && !listed; v++)
      listed = defn->vocabularies[v].library == index;
    if (listed) continue;
    vq_library_stub* stub = NULL;
    int rc = vqi_library_get(h, VQ_LIB_VOCAB, index, &stub);
    if (rc < 0) return rc;
    if (!stub) continue;
    char name[VQ_LIBRARY_NAME_SIZE + 1];
    // The append takes a name, not an index. A local copy keeps the argument independent of the
    // stub while the call runs.
    vqi_strlcpy(name, stub->name, sizeof name);
    rc = vqi_defn_vocabulary_append(h, defn, name, 0);
    if (rc < 0) return rc;
  }
  // Reached only when every append worked; an earlier failure leaves the definition without the
  // pattern and with the word analysis switch as it was read. The known-word list itself is kept,
  // and names_write stores it again at level 0.
  int rc = pattern_append(h, defn, part);
  if (rc < 0) return rc;
  // Overrides the switch from the document, even an explicit false.
  part->word_analysis = 1;
  return 0;
}

/* Step 11: what a level-8 definition with word analysis needs. */
static int needs_check(vq_session* h, vq_defn* defn, const vq_guess_defn_part* part) {
  int last = 0;
  // The three tests are independent and each records its own message, so a definition that lacks
  // everything gets three errors; the code of the last one is returned.
  if (defn->vocabulary_count == 0)
    last = VQI_ERROR(h, VQ_E_NOT_FOUND, VQ_MSG_GUESS_NO_VOCAB, TYPE_NAME, defn->name);
  if (vqi_ptrarray_count(&defn->default_categories) == 0)
    last = VQI_ERROR(h, VQ_E_NOT_FOUND, VQ_MSG_GUESS_NO_DEFAULT_CATS, TYPE_NAME, defn->name);
  if (part->pattern_count == 0)
    last = VQI_ERROR(h, VQ_E_NOT_FOUND, VQ_MSG_GUESS_NO_PATTERNS, TYPE_NAME, defn->name);
  return last;
}

// Like NOTE_FIELD, but for a whole step: any nonzero result sets any, which decides between 105
// and 0 at the end. It needs h, defn, noted and any in scope, and it leaves
// vqi_guess_defn_part_read itself on a critical result.
#define NOTE(expr)                                                    \
  do {                                                                \
    int note_rc_ = (expr);                                            \
    int crit_ = vqi_defn_load_result_note(h, defn, note_rc_, &noted); \
    if (note_rc_ != 0) any = 1;                                       \
    if (crit_ < 0) return crit_;                                      \
  } while (0)

/* Reads the type part in the order of its steps, each result noted. 105
** when anything was noted, else 0; -100 and -600 end the reading. */
int vqi_guess_defn_part_read(vq_session* h, const struct vq_xml* element, vq_defn* defn) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!element || !defn) return VQ_E_ARG;
  // Releases a part that the definition already has, so reading into a used definition starts
  // again from the defaults.
  int rc = vqi_guess_defn_part_init(h, defn);
  if (rc < 0) return rc;
  vq_guess_defn_part* part = (vq_guess_defn_part*)defn->part;
  int noted = 0, any = 0;
  NOTE(level_read(h, element, defn));
  // Taken after level_read, which sets the level. It stays valid to the end because upgrade does
  // not change format_level.
  int level8 = defn->format_level >= VQ_GUESS_LEVEL_NEW;
  NOTE(switches_read(h, element, defn, part));
  NOTE(lang_defn_read(h, element, defn, part));
  // Must come after the common properties have been read: the old property counts only while the
  // common normalization list is empty.
  if (!level8) NOTE(norm_regexlib_read(h, element, defn));
  NOTE(known_vocabs_read(h, element, defn, part, &noted));
  if (level8) {
    NOTE(known_regexlibs_read(h, element, defn, part, &noted));
    NOTE(cat_regexlibs_read(h, element, defn, part, &noted));
    NOTE(patterns_read(h, element, defn, part, &noted));
  } else {
    NOTE(guess_regexlibs_read(h, element, defn, part, &noted));
    // Must follow known_vocabs_read, whose list it merges into the definition's vocabularies.
    NOTE(upgrade(h, defn, part));
  }
  // Comes after the lists and the upgrade, since configuring works on the finished items and
  // patterns. Without the option the part stays unconfigured until something calls
  // vqi_guess_defn_configure. A failure is noted like bad content.
  if (h->options & VQ_OPT_LOAD_NOW) NOTE(vqi_guess_defn_configure(h, defn));
  if (level8 && part->word_analysis) NOTE(needs_check(h, defn, part));
  // On the early returns in NOTE the part stays attached to the definition with what was read so
  // far, and is released through vqi_guess_defn_part_free.
  return any ? VQ_W_NOTES : 0;
}
#undef NOTE

/* ======================================================================
** Writing
*/

static vq_xml_field text_field(const char* text) {
  vq_xml_field f;
  memset(&f, 0, sizeof f);
  f.type = VQ_XML_TYPE_STRING;
  // Borrows the pointer without copying, so the text must stay alive until the record has been
  // added. The cast only fits the type of the field.
  f.text = (char*)text;
  return f;
}

/* The library's name, "" for none or a failed fetch. */
static const char* library_name(vq_session* h, uint32_t type, uint32_t index) {
  if (index == VQ_DEFN_NONE) return "";
  vq_library_stub* stub = NULL;
  if (vqi_library_get(h, type, index, &stub) < 0 || !stub) return "";
  // Points into the library's stub; use it at once and do not free it.
  return stub->name;
}

/* Attaches doc to element as an embedded include under name, or frees it
** when rc is a failure or it cannot be attached. */
static int attach(vq_session* h, vq_xml* element, const char* name, vq_xml* doc, int rc) {
  // Takes over doc in every case: the element has it on success, and it is freed here otherwise.
  // Callers must not use or free doc after this call.
  if (rc == 0) rc = vqi_xml_addref(h, element, name, VQ_XML_REF_EMBEDDED, doc);
  if (rc != 0) (void)vqx_xml_free(h, doc);
  return rc;
}

/* A document of value-only records, one per library of the list. */
static int names_write(vq_session* h, vq_xml* element, const char* type_name, uint32_t lib_type,
                       const uint32_t* first, uint32_t count, size_t stride) {
  vq_xml* doc = NULL;
  int rc = vqi_xml_create(h, type_name, DOC_VERSION, &doc);
  if (rc != 0) return rc;
  for (uint32_t i = 0; rc == 0 && i < count; i++) {
    // Reads the index at a byte offset, so one loop serves a plain index array and an array of
    // structures. For known regex libraries the stride is the size of the whole entry, which steps
    // over the likelihood. With a count of 0, first may be null.
    uint32_t index = *(const uint32_t*)((const char*)first + stride * i);
    rc = vqi_xml_addrec(h, doc, "", library_name(h, lib_type, index), NULL);
  }
  return attach(h, element, type_name, doc, rc);
}

// Makes one record per library with its likelihood word. An entry without a loaded library keeps
// its record, with an empty name. The fields in f must stay in the order in which the columns are
// added.
static int known_write(vq_session* h, vq_xml* element, const vq_guess_defn_part* part) {
  vq_xml* doc = NULL;
  int rc = vqi_xml_create(h, D_KNOWN, DOC_VERSION, &doc);
  if (rc != 0) return rc;
  rc = vqi_xml_addcol(h, doc, C_REGEXLIB, VQ_XML_TYPE_STRING);
  if (rc == 0) rc = vqi_xml_addcol(h, doc, C_LIKELIHOOD, VQ_XML_TYPE_STRING);
  for (uint32_t i = 0; rc == 0 && i < part->known_regexlib_count; i++) {
    const vq_guess_known_regexlib* k = &part->known_regexlibs[i];
    vq_xml_field f[2] = {text_field(library_name(h, VQ_LIB_REGEX, k->regexlib_index)),
                         text_field(vqi_guess_regex_likelihood_word(k->likelihood))};
    rc = vqi_xml_addrec(h, doc, "", NULL, f);
  }
  return attach(h, element, D_KNOWN, doc, rc);
}

// Unlike the other lists, an empty one gets no document at all, which cat_regexlibs_read takes as
// no items. The layout call adds the columns and makes the field array, which is then reused for
// every record and freed here whatever the result.
static int cat_regexlibs_write(vq_session* h, vq_xml* element, const vq_guess_defn_part* part) {
  if (part->cat_regexlib_count == 0) return 0;
  vq_xml* doc = NULL;
  int rc = vqi_xml_create(h, D_CATREGEX, DOC_VERSION, &doc);
  if (rc != 0) return rc;
  vq_xml_field* fields = NULL;
  uint32_t capacity = 0, added = 0;
  rc = vqi_cat_regexlib_layout_write(h, doc, 0, &fields, &capacity, &added);
  for (uint32_t i = 0; rc == 0 && i < part->cat_regexlib_count; i++)
    rc = vqi_cat_regexlib_write(h, doc, part->cat_regexlibs[i], 0, fields);
  free(fields);
  return attach(h, element, D_CATREGEX, doc, rc);
}

// Fields 0 to 5 are the pattern's own, in the order of names; the parser options take the places
// from 6 on. Both the layout call and the record fill are given that 6, so a new column of the
// pattern's own means changing all of these together.
static int patterns_write(vq_session* h, vq_xml* element, const vq_guess_defn_part* part) {
  vq_xml* doc = NULL;
  int rc = vqi_xml_create(h, D_PATTERNS, DOC_VERSION, &doc);
  if (rc != 0) return rc;
  const char* names[6] = {C_CATEGORY, C_SOUGHT, C_GRAMMAR, C_MODE, C_LIKELIHOOD, C_STOP};
  for (int i = 0; rc == 0 && i < 6; i++) rc = vqi_xml_addcol(h, doc, names[i], VQ_XML_TYPE_STRING);
  uint32_t capacity = 6, added = 0;
  vq_xml_field* fields = (vq_xml_field*)calloc(capacity, sizeof *fields);
  if (!fields && rc == 0) rc = VQ_E_MEMORY;
  // Gets the address of fields because the array may be replaced by a larger one; an earlier copy
  // of the pointer must not be used after this.
  if (rc == 0) rc = vqi_parse_opt_params_layout_add(h, doc, 6, &fields, &capacity, &added);
  for (uint32_t i = 0; rc == 0 && i < part->pattern_count; i++) {
    const vq_guess_pattern* p = &part->patterns[i];
    fields[0] = text_field(p->root_cat);
    fields[1] = text_field(p->sought_cat);
    fields[2] = text_field(library_name(h, VQ_LIB_GRAMMAR, p->grammar));
    fields[3] = text_field(MODE_WORDS[p->mode == VQ_GUESS_MODE_PHRASE ? 1 : 0]);
    fields[4] = text_field(vqi_guess_likelihood_word(p->likelihood));
    fields[5] = text_field(p->stop ? "Yes" : "No");
    rc = vqi_parse_opt_params_record_fill(h, &p->opt_params, 6, fields);
    if (rc == 0) rc = vqi_xml_addrec(h, doc, "", NULL, fields);
  }
  free(fields);
  return attach(h, element, I_PATTERNS, doc, rc);
}

/* Writes the part in the document form's order; 0 or the first failure. */
int vqi_guess_defn_part_write(vq_session* h, struct vq_xml* doc, const vq_defn* defn) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!doc || !defn) return VQ_E_ARG;
  const vq_guess_defn_part* part = vqi_guess_defn_part_of(defn);
  if (!part) return 0;
  int rc = vqi_xml_addprop_bool(h, doc, P_WORD_ANALYSIS, part->word_analysis != 0, 0);
  if (rc == 0) rc = vqi_xml_addprop_bool(h, doc, P_FORCE, part->force_guess_choice != 0, 0);
  // The document stores the definition's name, not its index, so the definition must be found now.
  // If it cannot be, the writing ends with that failure.
  if (rc == 0 && part->lang_defn_index != VQ_DEFN_NONE) {
    vq_defn* lang = NULL;
    rc = vqi_guess_defn_lang_defn_get(h, defn, &lang);
    if (rc == 0 && lang) rc = vqi_xml_addprop(h, doc, P_LANG_DEFN, lang->name);
  }
  if (rc == 0 && defn->format_level < VQ_GUESS_LEVEL_NEW) {
    // The old property holds a single name, so the first entry of the list is the one written.
    if (defn->normalization_regexlib_count)
      rc = vqi_xml_addprop(h, doc, P_NORMAL,
                           library_name(h, VQ_LIB_REGEX, defn->normalization_regexlibs[0]));
    if (rc == 0)
      rc = names_write(h, doc, D_VOCAB, VQ_LIB_VOCAB, part->known_word_vocabs,
                       part->known_word_vocab_count, sizeof(uint32_t));
    if (rc == 0)
      rc = names_write(h, doc, D_REGEXLIB, VQ_LIB_REGEX,
                       part->known_regexlibs ? &part->known_regexlibs[0].regexlib_index : NULL,
                       part->known_regexlib_count, sizeof(vq_guess_known_regexlib));
  } else if (rc == 0) {
    rc = known_write(h, doc, part);
  }
  // Each step runs only while rc is 0, so the first failure skips the rest. Documents attached
  // before it stay on the element, which the caller still owns.
  if (rc == 0) rc = cat_regexlibs_write(h, doc, part);
  if (rc == 0) rc = patterns_write(h, doc, part);
  return rc < 0 ? rc : 0;
}
