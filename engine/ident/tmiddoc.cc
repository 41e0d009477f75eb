/*
** What the definition types of this folder share (vqi_ident_doc.h):
** reading the cells of embedded list documents, building the records the
** types write, the categorization items' read, the one-time configure and
** the whole-string regex libraries of a run.
*/
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_defxcom.h"
#include "vqi_error.h"
#include "vqi_extract.h"
#include "vqi_grammar.h"
#include "vqi_ident.h"
#include "vqi_ident_doc.h"
#include "vqi_encoding.h"
#include "vqi_library.h"
#include "vqi_mrl.h"
#include "vqi_regexlib.h"
#include "vqi_util.h"
#include "vqx.h"

// Helpers that load, configure, run and edit definitions whose records lie in list documents
// embedded in an XML element. Loading finds a list, reads its cells with tolerant readers and
// fills allocated items, folding each read result into a flag and a critical code. Before use a
// definition is configured once under the write lock of h->mrl, and texts pass through a chain of
// regex libraries. Edits append items or swap grammars and end in the release step, which resets
// the configured flags. Negative results are failures, positive ones warnings.
static const char VQ_MODULE[] = "tmiddoc";

// A missing column becomes -1, which the cell readers accept and answer as an absent cell, so
// callers need not test the index first.
int32_t vqi_ident_doc_column(const vq_xml* doc, const char* name) {
  int32_t index = -1;
  if (vqi_xml_col_index_get(doc, name, &index) != 0) return -1;
  return index;
}

/* The field (r, c), or none. */
static const vq_xml_field* cell(const vq_xml* doc, int32_t r, int32_t c) {
  if (c < 0 || c >= doc->width || r < 0 || r >= doc->data_length || !doc->records[r].fields)
    return NULL;
  return &doc->records[r].fields[c];
}

// The result is not null and is borrowed: it points into the document or to a static empty string,
// so it must not be freed. An integer cell reads as empty too.
const char* vqi_ident_doc_text(const vq_xml* doc, int32_t r, int32_t c) {
  const vq_xml_field* f = cell(doc, r, c);
  if (f && f->type == VQ_XML_TYPE_STRING && f->text) return f->text;
  return "";
}

// Accepts an integer cell or decimal text. Negative input wraps: the text "-1" is read as -1 and
// becomes 4294967295. An absent cell gives 0 just like a stored 0; vqi_ident_doc_has_cell tells
// the two apart.
uint32_t vqi_ident_doc_u32(const vq_xml* doc, int32_t r, int32_t c) {
  const vq_xml_field* f = cell(doc, r, c);
  if (!f) return 0;
  if (f->type == VQ_XML_TYPE_INT) return (uint32_t)f->number;
  if (f->type == VQ_XML_TYPE_STRING && f->text) return (uint32_t)strtoll(f->text, NULL, 10);
  return 0;
}

int vqi_ident_doc_has_cell(const vq_xml* doc, int32_t r, int32_t c) {
  const vq_xml_field* f = cell(doc, r, c);
  if (!f) return 0;
  return f->type == VQ_XML_TYPE_INT || (f->type == VQ_XML_TYPE_STRING && f->text);
}

// With need_records set, an empty list is passed over and the search goes on, so a later list of
// the same type that has records is still found. The returned document is borrowed from the
// element.
const vq_xml* vqi_ident_doc_list(const vq_xml* element, const char* type, int need_records) {
  for (int32_t i = 0; i < element->include_count; i++) {
    const vq_xml* doc = element->includes[i].doc;
    if (element->includes[i].kind != VQ_XML_REF_EMBEDDED || !doc) continue;
    if (strcmp(doc->file_type, type) != 0) continue;
    if (need_records && doc->data_length <= 0) continue;
    return doc;
  }
  return NULL;
}

int vqi_ident_doc_memory_error(vq_session* h, const char* format, const vq_defn* defn) {
  char what[VQ_DEFN_NAME_BUFFER + 96];
  snprintf(what, sizeof what, format, defn->name);
  return VQI_ERROR(h, VQ_E_MEMORY, VQ_MSG_DEFN_MEMORY, what);
}

// Stores the pointer alone, with const cast away: text has to outlive the field and must not be
// freed through it.
vq_xml_field vqi_ident_doc_text_field(const char* text) {
  vq_xml_field f;
  memset(&f, 0, sizeof f);
  f.type = VQ_XML_TYPE_STRING;
  f.text = (char*)text;
  return f;
}

vq_xml_field vqi_ident_doc_int_field(int32_t number) {
  vq_xml_field f;
  memset(&f, 0, sizeof f);
  f.type = VQ_XML_TYPE_INT;
  f.number = number;
  return f;
}

// Settles what becomes of doc after the build steps. With rc 0 it is attached to element, under
// its own file type if include is null; another rc, a positive one too, frees doc and is returned,
// so callers need no cleanup of their own.
int vqi_ident_doc_embed(vq_session* h, vq_xml* element, const char* include, vq_xml* doc,
                        int rc) {
  if (rc == 0)
    rc = vqi_xml_addref(h, element, include ? include : doc->file_type, VQ_XML_REF_EMBEDDED, doc);
  else (void)vqx_xml_free(h, doc);
  return rc;
}

// Failures give the empty text instead of a code. Otherwise the pointer leads into the loaded
// library's stub, so compare or copy it before that library is unloaded.
const char* vqi_ident_doc_library_name(vq_session* h, uint32_t type, uint32_t index) {
  if (index == VQ_DEFN_NONE) return "";
  vq_library_stub* stub = NULL;
  if (vqi_library_get(h, type, index, &stub) != 0 || !stub) return "";
  return stub->name;
}

// A missing list is no error and leaves items and count as they were. count must be 0 on entry,
// because the new array has just data_length slots and filling starts at *count.
int vqi_ident_doc_cat_regexlibs_read(vq_session* h, const vq_xml* element, vq_defn* defn,
                                     vq_cat_regexlib*** items, uint32_t* count,
                                     const char* memory_list, const char* memory_item, int* any,
                                     int* noted) {
  const vq_xml* doc = vqi_ident_doc_list(element, "Categorization Regexlibs", 1);
  if (!doc) return 0;
  *items = (vq_cat_regexlib**)calloc((size_t)doc->data_length, sizeof **items);
  if (!*items) return vqi_ident_doc_memory_error(h, memory_list, defn);
  for (int32_t r = 0; r < doc->data_length; r++) {
    vq_cat_regexlib* item = (vq_cat_regexlib*)calloc(1, sizeof *item);
    if (!item) return vqi_ident_doc_memory_error(h, memory_item, defn);
    vqi_cat_regexlib_init(h, item);
    (*items)[(*count)++] = item;
    // The item is counted in the list before it is read, so it stays reachable for freeing
    // whatever the read gives.
    VQI_IDENT_NOTE(any, noted, vqi_cat_regexlib_read(h, doc, r, item));
  }
  return 0;
}

// A nonzero rc sets any, but the return value is negative just when the result is judged critical,
// so loading can go on after a tolerated problem.
int vqi_ident_note(vq_session* h, vq_defn* defn, int rc, int* any, int* noted) {
  if (rc != 0) *any = 1;
  int crit = vqi_defn_load_result_note(h, defn, rc, noted);
  return crit < 0 ? crit : 0;
}

int vqi_ident_analyzer_new(vq_session* h, vq_morph_analyzer** out) {
  *out = (vq_morph_analyzer*)calloc(1, sizeof **out);
  if (!*out) return VQ_E_MEMORY;
  (void)vqi_morph_analyzer_init(h, *out);
  return 0;
}

// The flag is tested twice: first without the lock, to spare configured definitions the wait, then
// under it, because another thread may have run step in the meantime. Without the second test step
// would run again and runs would count it twice.
int vqi_ident_configure_once(vq_session* h, vq_defn* defn, uint32_t* configured, uint32_t* runs,
                             int (*step)(vq_session* h, vq_defn* defn)) {
  if (*configured) return 0;
  int rc = vqi_mrl_write_lock_acquire(h, h->mrl);
  if (rc < 0) return rc;
  if (!*configured) {
    rc = step(h, defn);
    // A failure or a positive result leaves the flag at 0, so the next call runs step again.
    if (rc == 0) {
      (*runs)++;
      *configured = 1;
    }
  }
  int released = vqi_mrl_write_lock_release(h, h->mrl);
  return rc < 0 ? rc : released < 0 ? released : 0;
}

// Each library works on the text the one before left. text is changed in place and needs room for
// VQ_IMPORT_SHORT_BUFFER bytes. If results is given, result_count must start at 0, and the array
// is the caller's to free, also after a failure; if it is null, any_matched is not set.
int vqi_ident_preprocess(vq_session* h, uint32_t count, const uint32_t* regexlibs, char* text,
                         vq_preproc_result** results, uint32_t* result_count,
                         uint32_t* any_matched) {
  if (count == 0) return 0;
  if (results) {
    *results = (vq_preproc_result*)calloc(count, sizeof **results);
    if (!*results) return VQ_E_MEMORY;
  }
  char* source = (char*)malloc(VQ_IMPORT_SHORT_BUFFER);
  if (!source) return VQ_E_MEMORY;
  int rc = 0;
  for (uint32_t i = 0; i < count; i++) {
    vq_library_stub* stub = NULL;
    if ((rc = vqi_regexlib_get(h, regexlibs[i], &stub)) < 0) break;
    rc = 0;
    if (!stub) continue;
    vqi_strlcpy(source, text, VQ_IMPORT_SHORT_BUFFER);
    int applied = 0;
    int matched = vqi_regexlib_apply_rc(h, stub, source, text, 0, NULL, &applied);
    if (applied < 0) {
      rc = applied;
      break;
    }
    text[vqi_utf8_cut(text, strnlen(text, VQ_IMPORT_SHORT_SIZE))] = '\0';
    if (results) {
      vq_preproc_result* r = &(*results)[(*result_count)++];
      vqi_strlcpy(r->text, text, VQ_IMPORT_SHORT_SIZE + 1);
      r->matched = matched ? 1 : 0;
      if (matched) *any_matched = 1;
    }
  }
  free(source);
  return rc;
}

int vqi_ident_analyzer_configure(vq_session* h, const vq_defn* defn, vq_morph_analyzer* analyzer,
                                 uint32_t normalization_count, vq_cat_regexlib* const* items,
                                 uint32_t item_count) {
  // Categories are resolved before the analyzer is touched, so a failure here leaves its settings
  // as they were.
  for (uint32_t i = 0; i < item_count; i++) {
    int rc = vqi_cat_regexlib_category_resolve(h, items[i], VQ_DEFN_NONE);
    if (rc < 0) return rc;
  }
  (void)vqi_morph_analyzer_set(h, analyzer, normalization_count, defn->normalization_regexlibs,
                               items, item_count, &defn->default_categories, 1,
                               defn->automatic_uppercasing, defn->chopper_index,
                               defn->vocabulary_count, defn->vocabularies, defn->fuzzy_params);
  return 0;
}

int vqi_ident_parser_take(vq_session* h, uint32_t grammar_index, uint32_t root_cat_id,
                          const vq_parse_opt_params* params, vq_parser** slot) {
  vq_parse_opt_params effective;
  (void)vqi_parse_opt_params_resolve(h, params, &effective);
  vq_parser* parser = NULL;
  // The new parser is requested before the old one is given up: after a failed request the slot
  // still holds the old parser.
  int rc = vqi_parser_request(h, grammar_index, root_cat_id, &effective, &parser);
  if (rc < 0) return rc;
  vq_parser* old = *slot;
  *slot = parser;
  return old ? vqi_parser_release(h, old) : 0;
}

/* A library of the definition; none (-1) and the built-in choppers give no
** item. */
static int prereq_library(vq_session* h, vq_defx_prereqs* list, uint32_t type, uint32_t index) {
  // Read as signed, the all-ones index is -1 and is dropped here, so callers can pass index arrays
  // without filtering out entries that name nothing.
  if ((int32_t)index < 0) return 0;
  return vqi_defx_prereq_library_add(h, list, type, index);
}

static int prereq_libraries(vq_session* h, vq_defx_prereqs* list, uint32_t type,
                            const uint32_t* indexes, uint32_t count) {
  int rc = 0;
  for (uint32_t i = 0; rc >= 0 && i < count; i++) rc = prereq_library(h, list, type, indexes[i]);
  return rc;
}

/* See vqi_ident_doc.h. */
int vqi_ident_prereqs_make(vq_session* h, const vq_defn* defn, uint32_t schemes_first,
                           const uint32_t* schemes, uint32_t scheme_count,
                           vq_cat_regexlib* const* items, uint32_t item_count,
                           const uint32_t* grammars, uint32_t grammar_count,
                           vq_zmei_item*** arr, uint32_t* sz) {
  // The 2 stands for the data type and the chopper. With 1 scheme, 2 preprocessing, 1
  // normalization, 3 vocabularies, no items and 2 grammars, cap is 11. Dropped indexes make the
  // final count smaller, so cap is an upper bound.
  uint32_t cap = 2 + scheme_count + defn->preprocessing_regexlib_count +
                 defn->normalization_regexlib_count + defn->vocabulary_count + item_count +
                 grammar_count;
  vq_defx_prereqs list = {(vq_zmei_item**)calloc(cap, sizeof(vq_zmei_item*)), cap, 0};
  if (!list.items) return VQI_ERROR(h, VQ_E_MEMORY, VQ_MSG_DEFN_MEMORY, "Allocating items.");
  int rc = vqi_defx_prereq_datatype_add(h, &list, defn);
  // schemes_first places the schemes before or after the preprocessing libraries. The two tests
  // exclude each other, so the schemes are added once.
  if (rc >= 0 && schemes_first)
    rc = prereq_libraries(h, &list, VQ_LIB_SCHEME, schemes, scheme_count);
  if (rc >= 0)
    rc = prereq_libraries(h, &list, VQ_LIB_REGEX, defn->preprocessing_regexlibs,
                          defn->preprocessing_regexlib_count);
  if (rc >= 0 && !schemes_first)
    rc = prereq_libraries(h, &list, VQ_LIB_SCHEME, schemes, scheme_count);
  if (rc >= 0) rc = prereq_library(h, &list, VQ_LIB_CHOPPER, defn->chopper_index);
  if (rc >= 0)
    rc = prereq_libraries(h, &list, VQ_LIB_REGEX, defn->normalization_regexlibs,
                          defn->normalization_regexlib_count);
  for (uint32_t i = 0; rc >= 0 && i < defn->vocabulary_count; i++)
    rc = prereq_library(h, &list, VQ_LIB_VOCAB, defn->vocabularies[i].library);
  for (uint32_t i = 0; rc >= 0 && i < item_count; i++)
    if (items[i]) rc = prereq_library(h, &list, VQ_LIB_REGEX, items[i]->regexlib);
  if (rc >= 0) rc = prereq_libraries(h, &list, VQ_LIB_GRAMMAR, grammars, grammar_count);
  if (rc < 0) {
    (void)vqi_defx_prereqs_free(h, list.items, list.cap);
    return rc;
  }
  *arr = list.items;
  *sz = list.count;
  return 0;
}

/* See vqi_ident_doc.h. */
int vqi_ident_grammar_swap(vq_session* h, uint32_t* grammar_index, const char* name) {
  // Loading the new grammar first means that a name which cannot be loaded leaves grammar_index as
  // it was. If unloading the old one fails, the fresh instantiation is taken back.
  uint32_t fresh = VQ_DEFN_NONE;
  int rc = vqi_grammar_instantiate(h, name, NULL, &fresh);
  if (rc < 0) return rc;
  if (*grammar_index != VQ_DEFN_NONE && (rc = vqx_grammar_unload(h, *grammar_index)) < 0) {
    (void)vqx_grammar_unload(h, fresh);
    return rc;
  }
  *grammar_index = fresh;
  return 0;
}

/* See vqi_ident_doc.h. */
int vqi_ident_cat_regexlib_out(vq_session* h, vq_cat_regexlib* const* items, uint32_t count,
                               uint32_t position, char* abbrev, uint32_t* likelihood,
                               char* rlib_name, uint32_t* stop) {
  // The outputs get their defaults before the range test, so a position past the end still leaves
  // empty texts, likelihood 50 and stop 0.
  vqi_string_export_clear(h, abbrev);
  vqi_string_export_clear(h, rlib_name);
  *likelihood = 50;
  *stop = 0;
  if (position >= count) return VQ_E_RANGE;
  return vqi_cat_regexlib_info_get(h, items[position], abbrev, rlib_name, likelihood, stop,
                                   VQ_STR_CONVERT);
}

/* See vqi_ident_doc.h. */
uint32_t vqi_parse_opt_params_value_get(vq_session* h, const vq_parse_opt_params* params,
                                        int which) {
  switch (which) {
    case VQ_PARSE_OPT_OVERRIDE: return params->override_on;
    case VQ_PARSE_OPT_LEVELS: return vqi_parse_opt_params_levels_to_score_get(h, params);
    case VQ_PARSE_OPT_LIMIT: return vqi_parse_opt_params_resource_limit_get(h, params);
    default: return vqi_parse_opt_params_input_length_get(h, params);
  }
}

int vqi_parse_opt_params_value_set(vq_session* h, vq_parse_opt_params* params, int which,
                                   uint32_t value) {
  if (which == VQ_PARSE_OPT_OVERRIDE) return vqi_parse_opt_params_override_set(h, params, value);
  int rc = vqi_parse_opt_params_override_set(h, params, 1);
  if (rc < 0) return rc;
  if (which == VQ_PARSE_OPT_LEVELS) params->levels_to_score = value;
  else if (which == VQ_PARSE_OPT_LIMIT) params->resource_limit = value;
  else params->input_length = value;
  return rc;
}

/* See vqi_ident_doc.h. */
int vqi_ident_cat_regexlib_append(vq_session* h, vq_cat_regexlib*** items, uint32_t* count,
                                  const char* cat_abbr, uint32_t likelihood,
                                  const char* rlib_name, uint32_t stop) {
  char abbr[VQ_IMPORT_SHORT_BUFFER];
  int warning = vqi_string_import(h, cat_abbr, abbr, 128, VQ_STR_CONVERT);
  if (warning < 0) return warning;
  char* name = (char*)malloc(VQ_IMPORT_PATH_BUFFER);
  if (!name) return VQ_E_MEMORY;
  int rc = vqi_string_import_path(h, rlib_name, name, VQ_STR_CONVERT);
  if (rc < 0) {
    free(name);
    return rc;
  }
  if (warning == 0) warning = rc;
  vq_cat_regexlib* item = (vq_cat_regexlib*)calloc(1, sizeof *item);
  vq_cat_regexlib** grown =
      item ? (vq_cat_regexlib**)realloc(*items, (*count + 1) * sizeof *grown) : NULL;
  if (!grown) {
    free(item);
    rc = VQ_E_MEMORY;
  } else {
    *items = grown;
    // The grown array is stored even if the set below fails, since realloc may have moved it. In
    // that case count stays, and the next append reuses the slot.
    vqi_cat_regexlib_init(h, item);
    rc = vqi_cat_regexlib_set(h, item, abbr, VQ_DEFN_NONE, likelihood, stop, name);
    if (rc < 0) {
      vqi_cat_regexlib_clear(h, item, 0);
      free(item);
    } else {
      grown[(*count)++] = item;
      rc = warning;
    }
  }
  free(name);
  return rc;
}

/* See vqi_ident_doc.h. */
int vqi_ident_defn_release(vq_session* h, vq_defn* defn, uint32_t post, int rc) {
  // The flags and the level are changed before vqi_defx_release, while the definition is still
  // held. CLEAR resets configured; RAISE also lifts the level of an identification definition, up
  // to VQ_IDENT_EDIT_LEVEL and not down from a higher one. NONE changes neither, which suits
  // failed edits. rc is passed on to vqi_defx_release.
  if (defn && post != VQ_IDENT_POST_NONE) {
    vq_extraction_defn_part* ext = vqi_extraction_defn_part_of(defn);
    if (ext) ext->configured = 0;
    vq_identification_defn_part* ident = vqi_identification_defn_part_of(defn);
    if (ident) ident->configured = 0;
    if (ident && post == VQ_IDENT_POST_RAISE && defn->format_level < VQ_IDENT_EDIT_LEVEL)
      defn->format_level = VQ_IDENT_EDIT_LEVEL;
  }
  return vqi_defx_release(h, defn, rc);
}

