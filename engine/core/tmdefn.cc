/*
** The definitions store keeps ten types of definitions in one kind of
** record; this module is the one place that knows which types exist and what
** each is called, so a new type means its own module and a line here, never
** a branch elsewhere in the store.
**
** This file implements the type side of the definitions store: the ten
** definition types with their names, file-name codes and call words, the
** dispatch of the type operations to the type modules (a switch on the
** type number per operation), and the generic operations on a whole
** record that drive them: init, copy and free. The store never looks into
** a record's type part; the type modules own it. See vqi_defn.h.
**
** Tested by defn_test.cc.
*/
#include "vqi_defn.h"

#include <assert.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_datatype.h"
#include "vqi_error.h"
#include "vqi_trace.h"
#include "vqi_util.h"
#include "vqi_xml.h"

static const char VQ_MODULE[] = "tmdefn";

static const char* const type_names[VQ_DEFN_TYPE_COUNT] = {
    "Case",  "Extraction", "Gender Analysis", "Identification Analysis", "Language Guess",
    "Locale Guess", "Match", "Parse", "Pattern Analysis", "Standardization"};

static const char* const type_codes[VQ_DEFN_TYPE_COUNT] = {"cse", "ext", "gdr", "idn", "lng",
                                                           "lcg", "mat", "par", "pat", "std"};

static const char* const type_words[VQ_DEFN_TYPE_COUNT] = {
    "case", "extraction", "gender", "identification", "lang",
    "guess", "match", "parse", "patrn", "stdzn"};

/* See vqi_defn.h. */
const char* vqi_defn_type_name_get(uint32_t type) {
  return type < VQ_DEFN_TYPE_COUNT ? type_names[type] : "";
}

/* The three-letter code of definition file names; "" outside 0..9. */
const char* vqi_defn_type_code_get(uint32_t type) {
  return type < VQ_DEFN_TYPE_COUNT ? type_codes[type] : "";
}

/* The word of the public calls; "" outside 0..9. */
const char* vqi_defn_type_word_get(uint32_t type) {
  return type < VQ_DEFN_TYPE_COUNT ? type_words[type] : "";
}

/* Records the dispatch failure of an unknown type: -802, message 171. */
static int unknown_type(vq_session* h, uint32_t type) {
  return VQI_ERROR(h, VQ_E_ARG, VQ_MSG_DEFN_TYPE, (int)type);
}

/* ======================================================================
** Dispatch
**
** Each dispatch is one switch on the type number, calling the operation
** of that type with the arguments unchanged and returning its result.
*/

/* One case of a dispatch: the operation named vqi_<word>_defn_<op>. */
#define DISPATCH_CASE(word, number, op, ...) \
  case number:                               \
    return vqi_##word##_defn_##op(__VA_ARGS__);

#define DISPATCH_ALL(op, ...)                                 \
  DISPATCH_CASE(case, 0, op, __VA_ARGS__)                     \
  DISPATCH_CASE(extraction, 1, op, __VA_ARGS__)               \
  DISPATCH_CASE(gender, 2, op, __VA_ARGS__)                   \
  DISPATCH_CASE(identification, 3, op, __VA_ARGS__)           \
  DISPATCH_CASE(lang, 4, op, __VA_ARGS__)                     \
  DISPATCH_CASE(guess, 5, op, __VA_ARGS__)                    \
  DISPATCH_CASE(match, 6, op, __VA_ARGS__)                    \
  DISPATCH_CASE(parse, 7, op, __VA_ARGS__)                    \
  DISPATCH_CASE(patrn, 8, op, __VA_ARGS__)                    \
  DISPATCH_CASE(stdzn, 9, op, __VA_ARGS__)

/* Initialises the type part of a record whose type is set. */
int vqi_defn_part_init(vq_session* h, vq_defn* defn) {
  assert(defn);
  switch (defn->type) {
    DISPATCH_ALL(part_init, h, defn)
    default:
      return unknown_type(h, defn->type);
  }
}

/* Reads the type part of the given type from a definition element. */
int vqi_defn_part_read(vq_session* h, uint32_t type, const vq_xml* element, vq_defn* defn) {
  assert(defn);
  switch (type) {
    DISPATCH_ALL(part_read, h, element, defn)
    default:
      return unknown_type(h, type);
  }
}

/* Adds the type part's properties and children to the document. */
int vqi_defn_part_write(vq_session* h, vq_xml* doc, const vq_defn* defn) {
  assert(defn);
  switch (defn->type) {
    DISPATCH_ALL(part_write, h, doc, defn)
    default:
      return unknown_type(h, defn->type);
  }
}

/* Deep-copies the type part by the source's type. */
int vqi_defn_part_copy(vq_session* h, const vq_defn* source, vq_defn* target, uint32_t no_refs) {
  assert(source && target);
  switch (source->type) {
    DISPATCH_ALL(part_copy, h, source, target, no_refs)
    default:
      return unknown_type(h, source->type);
  }
}

/* Releases the type part. */
int vqi_defn_part_free(vq_session* h, vq_defn* defn, uint32_t no_refs) {
  assert(defn);
  switch (defn->type) {
    DISPATCH_ALL(part_free, h, defn, no_refs)
    default:
      return unknown_type(h, defn->type);
  }
}

/* Compares the type parts of a (in h) and b (in other); -1 without a
** record for an unknown type of a. */
int vqi_defn_part_compare(vq_session* h, vq_session* other, const vq_defn* a, const vq_defn* b,
                          vq_zmei_item** items, uint32_t item_count, uint32_t* level) {
  assert(a && b && level);
  switch (a->type) {
    DISPATCH_ALL(part_compare, h, other, a, b, items, item_count, level)
    default:
      return VQ_E_GENERIC;
  }
}

/* 1 when name is an element name of the type, 0 otherwise (a null name
** or an unknown type included). */
int vqi_defn_algorithm_name_check(vq_session* h, uint32_t type, const char* name) {
  (void)h;
  if (!name) return 0;
  switch (type) {
    DISPATCH_ALL(algorithm_check, name)
    default:
      return 0;
  }
}

/* The references rebase of locale-guess and standardization definitions;
** other types: nothing, 0. */
int vqi_defn_refs_rebase(vq_session* h, vq_defn* defn, uint32_t base) {
  assert(defn);
  switch (defn->type) {
    case VQ_DEFN_LOCALE_GUESS:
      return vqi_guess_defn_refs_rebase(h, defn, base);
    case VQ_DEFN_STANDARDIZATION:
      return vqi_stdzn_defn_refs_rebase(h, defn, base);
    default:
      return 0;
  }
}

/* The tokens check of extraction and parse definitions; other types:
** nothing, 0. */
int vqi_defn_tokens_check(vq_session* h, vq_defn* defn) {
  assert(defn);
  switch (defn->type) {
    case VQ_DEFN_EXTRACTION:
      return vqi_extraction_defn_tokens_check(h, defn);
    case VQ_DEFN_PARSE:
      return vqi_parse_defn_tokens_check(h, defn);
    default:
      return 0;
  }
}

/* The rename step of match definitions; other types: nothing, 0. */
int vqi_defn_rename_prepare(vq_session* h, vq_defn* defn) {
  assert(defn);
  switch (defn->type) {
    case VQ_DEFN_MATCH:
      return vqi_match_defn_rename_propagate(h, defn);
    default:
      return 0;
  }
}

/* See vqi_defn.h. */
void vqi_defn_errors_put_back(vq_session* h, uint32_t count) {
  if (!h || count >= h->error_count) return;
  h->error_count = count;
  h->last_error = count > 0 ? &h->errors[count - 1] : &vqi_error_empty_record;
}

/* See vqi_defn.h. The data type is the definition's own (its locale code
** and index). */
int vqi_defn_tokens_count_check(vq_session* h, vq_defn* defn) {
  assert(defn);
  if (defn->datatype_index == VQ_DEFN_NONE) return 0;
  vq_datatype* dt = NULL;
  uint32_t saved = h->error_count;
  if (vqi_datatype_get_by_locale(h, (int32_t)defn->locale_code, defn->datatype_index, &dt) != 0 ||
      !dt) {
    /* Reported by the data-type read already; nothing more here. */
    vqi_defn_errors_put_back(h, saved);
    return 0;
  }
  if (defn->tokens.count == dt->token_count) return 0;
  return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_DEFN_TOKEN_COUNT, vqi_defn_type_name_get(defn->type),
                   defn->name, dt->name);
}

/* ======================================================================
** Parse remapping life cycle
*/

/* An empty remapping: no items, no source parse definition. */
void vqi_defn_parse_remapping_init(vq_defn_parse_remap* remap) {
  assert(remap);
  remap->item_count = 0;
  remap->source_index = VQ_DEFN_NONE;
  remap->items = NULL;
}

/* Frees every item with its assignments; the remapping is empty after. */
void vqi_defn_parse_remapping_free(vq_defn_parse_remap* remap) {
  assert(remap);
  for (uint32_t i = 0; i < remap->item_count && remap->items; i++)
    free(remap->items[i].assignments);
  free(remap->items);
  vqi_defn_parse_remapping_init(remap);
}

/* Copies the source index and every item with its assignments into an
** empty target. -600 leaves the target empty. */
int vqi_defn_parse_remapping_copy(vq_defn_parse_remap* target, const vq_defn_parse_remap* source) {
  assert(target && source);
  vqi_defn_parse_remapping_free(target);
  target->source_index = source->source_index;
  if (source->item_count == 0 || !source->items) return 0;
  target->items = (vq_defn_parse_remap_item*)calloc(source->item_count, sizeof *target->items);
  if (!target->items) return VQ_E_MEMORY;
  for (uint32_t i = 0; i < source->item_count; i++) {
    const vq_defn_parse_remap_item* from = &source->items[i];
    vq_defn_parse_remap_item* to = &target->items[i];
    *to = *from;
    to->assignments = NULL;
    to->assignment_count = 0;
    target->item_count = i + 1;
    if (from->assignment_count > 0 && from->assignments) {
      to->assignments = (vq_defn_parse_remap_assignment*)malloc(
          (size_t)from->assignment_count * sizeof *to->assignments);
      if (!to->assignments) {
        vqi_defn_parse_remapping_free(target);
        return VQ_E_MEMORY;
      }
      memcpy(to->assignments, from->assignments,
             (size_t)from->assignment_count * sizeof *to->assignments);
      to->assignment_count = from->assignment_count;
    }
  }
  return 0;
}

/* ======================================================================
** Records
*/

/* Empties the common texts and sets the fields an emptied slot keeps. */
static void record_reset(vq_defn* defn) {
  defn->type = VQ_DEFN_TYPE_FREED;
  defn->name[0] = '\0';
  defn->loaded_name[0] = '\0';
  defn->owner[0] = '\0';
  defn->version[0] = '\0';
  defn->deprecated_replacement[0] = '\0';
  defn->incomplete = 0;
  defn->uses_extraction_defn = 0;
  defn->allow_parsed_input = 0;
  defn->valid = 0;
  defn->editable = 0;
  defn->surface = 0;
  defn->layout_user_modified = 0;
  defn->version_supported = 1;
  defn->stored = 1;
  defn->locale_code = VQ_DEFN_NONE;
  defn->datatype_index = VQ_DEFN_NONE;
  defn->tokenize_defn_index = VQ_DEFN_NONE;
}

/*
** Initialises a record for a type: the whole record zeroed, the common
** fields at their initial values, an empty default-category list (-600,
** message 29, when its storage cannot be made), an empty parse remapping,
** valid 0 with VQ_DEFN_INFO_LOAD_NOTE, then the type part. The part
** init's negative result is returned, otherwise 0.
*/
int vqi_defn_record_init(vq_session* h, uint32_t type, vq_defn* defn) {
  assert(defn);
  memset(defn, 0, sizeof *defn);
  defn->type = type;
  defn->version_supported = 1;
  defn->stored = 1;
  defn->locale_code = VQ_DEFN_NONE;
  defn->surface = 1;
  defn->datatype_index = VQ_DEFN_NONE;
  defn->tokenize_defn_index = VQ_DEFN_NONE;
  defn->chopper_index = VQ_DEFN_NONE;
  defn->postprocessing_regexlib = VQ_DEFN_NONE;
  defn->automatic_uppercasing = 1;
  if (vqi_default_cat_list_init(h, &defn->default_categories) != 0)
    return VQI_ERROR(h, VQ_E_MEMORY, VQ_MSG_DEFN_MEMORY,
                     "Allocating memory for default cats list in defn.");
  vqi_defn_parse_remapping_init(&defn->parse_remapping);
  defn->valid = 0;
  defn->valid_flag_info = VQ_DEFN_INFO_LOAD_NOTE;
  int rc = vqi_defn_part_init(h, defn);
  return rc < 0 ? rc : 0;
}

/*
** Copies source into target (holding nothing yet): texts, scalars (stored
** 0 in the copy), the library lists (references counted unless no_refs),
** default categories, parse remapping, the type part, then the active and
** shelved tokens. Any failure frees target with the same flag and is
** returned.
*/
int vqi_defn_record_copy(vq_session* h, vq_defn* target, const vq_defn* source,
                         uint32_t no_refs) {
  assert(target && source && target != source);
  memcpy(target->name, source->name, sizeof target->name);
  memcpy(target->loaded_name, source->loaded_name, sizeof target->loaded_name);
  memcpy(target->version, source->version, sizeof target->version);
  memcpy(target->owner, source->owner, sizeof target->owner);
  memcpy(target->deprecated_replacement, source->deprecated_replacement,
         sizeof target->deprecated_replacement);
  target->type = source->type;
  target->locale_code = source->locale_code;
  target->editable = source->editable;
  target->incomplete = source->incomplete;
  target->deprecated = source->deprecated;
  target->version_supported = source->version_supported;
  target->surface = source->surface;
  target->datatype_index = source->datatype_index;
  target->uses_extraction_defn = source->uses_extraction_defn;
  target->tokenize_defn_index = source->tokenize_defn_index;
  target->allow_parsed_input = source->allow_parsed_input;
  target->valid = source->valid;
  target->valid_flag_info = source->valid_flag_info;
  target->automatic_uppercasing = source->automatic_uppercasing;
  target->remove_empty_words = source->remove_empty_words;
  target->stored = 0;

  int rc = vqi_defn_regexlibs_copy(h, &target->preprocessing_regexlib_count,
                                   &target->preprocessing_regexlibs,
                                   source->preprocessing_regexlib_count,
                                   source->preprocessing_regexlibs, no_refs);
  if (rc == 0) rc = vqi_defn_chopper_copy(h, target, source, no_refs);
  if (rc == 0)
    rc = vqi_defn_regexlibs_copy(h, &target->normalization_regexlib_count,
                                 &target->normalization_regexlibs,
                                 source->normalization_regexlib_count,
                                 source->normalization_regexlibs, no_refs);
  if (rc == 0) rc = vqi_defn_vocabularies_copy(h, target, source, no_refs);
  if (rc == 0) {
    (void)vqi_default_cat_list_clear(h, &target->default_categories);
    rc = vqi_default_cat_list_copy(h, &source->default_categories, &target->default_categories);
  }
  if (rc == 0) rc = vqi_defn_postprocessing_regexlib_copy(h, target, source, no_refs);
  if (rc == 0 && vqi_defn_parse_remapping_copy(&target->parse_remapping,
                                               &source->parse_remapping) != 0)
    rc = VQ_E_MEMORY;
  if (rc == 0) rc = vqi_defn_part_copy(h, source, target, no_refs);
  if (rc >= 0) rc = vqi_defn_tokens_copy(h, target, source, no_refs);
  if (rc >= 0) rc = vqi_defn_shelved_tokens_copy(h, target, source, no_refs);
  if (rc < 0) {
    (void)vqi_defn_record_free(h, target, no_refs);
    return rc;
  }
  return 0;
}

/*
** Frees everything a record holds, in the order tokens, shelved tokens,
** type part, preprocessing regexlibs, chopper, normalization regexlibs,
** vocabularies, default categories, postprocessing regexlib, parse
** remapping, comments, layouts; with no_refs 0 each library is given back
** once. The record is left an emptied slot. 0.
*/
int vqi_defn_record_free(vq_session* h, vq_defn* defn, uint32_t no_refs) {
  assert(defn);
  (void)vqi_defn_tokens_free(h, defn, no_refs);
  (void)vqi_defn_shelved_tokens_free(h, defn, no_refs);
  if (defn->type < VQ_DEFN_TYPE_COUNT) (void)vqi_defn_part_free(h, defn, no_refs);
  vqi_defn_regexlibs_free(h, &defn->preprocessing_regexlib_count, &defn->preprocessing_regexlibs,
                          no_refs);
  vqi_defn_chopper_free(h, defn, no_refs);
  vqi_defn_regexlibs_free(h, &defn->normalization_regexlib_count, &defn->normalization_regexlibs,
                          no_refs);
  vqi_defn_vocabularies_free(h, defn, no_refs);
  (void)vqi_default_cat_list_free(h, &defn->default_categories);
  vqi_defn_postprocessing_regexlib_free(h, defn, no_refs);
  vqi_defn_parse_remapping_free(&defn->parse_remapping);
  if (defn->comments) (void)vqx_xml_free(h, defn->comments);
  defn->comments = NULL;
  if (defn->layouts) (void)vqx_xml_free(h, defn->layouts);
  defn->layouts = NULL;
  record_reset(defn);
  return 0;
}
