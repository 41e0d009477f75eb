/*
** Match definitions between two knowledge bases: the objects a definition
** needs (its prerequisites, as metadata items), the file and object that
** hold it, its copy from another handle's knowledge base under a new name,
** the replacement of one of this handle's definitions by another handle's,
** and their comparison.
**
** A copy goes through the file format: the store writes the source
** definition into a document of the source handle, the names it refers to
** are rewritten through the items (the tokenizing parse definition's too,
** which the generic rewrite keeps) and the destination loads the document
** as a definition read from a file. The other handle runs without a call
** frame of its own; the frame has refused a null one.
** Tested by matzmei_test.cc.
*/
#include <stdlib.h>
#include <string.h>

#include "vqi_defn.h"
#include "vqi_defxcom.h"
#include "vqi_error.h"
#include "vqi_library.h"
#include "vqi_locale.h"
#include "vqi_match.h"
#include "vqi_util.h"
#include "vqi_xml.h"
#include "vqi_xmlops.h"
#include "vqi_zmei.h"
#include "vqx.h"

static const char VQ_MODULE[] = "tmmatzmei";

#define MATCH VQ_DEFN_MATCH

/* ======================================================================
** Prerequisites
*/

/* The number of items a definition can give: the data type, the
** tokenizing definition, every pre-processing scheme and regex library,
** the parse remapping's definitions, every token's eight lists and the
** two speller schemes that are set. */
static int prereqs_capacity(vq_session* h, const vq_defn* defn, uint32_t* cap) {
  const vq_match_defn_part* part = vqi_match_defn_part_of(defn);
  uint32_t n = 1;
  if (defn->tokenize_defn_index != VQ_DEFN_NONE) n++;
  if (part) n += part->preproc_scheme_count;
  n += defn->preprocessing_regexlib_count;
  uint32_t remap = 0;
  int rc = vqi_defn_parse_remapping_prereq_count(h, defn, &remap);
  if (rc < 0) return rc;
  n += remap;
  for (uint32_t i = 0; i < defn->tokens.count; i++) {
    const vq_defn_token* t = &defn->tokens.items[i];
    n += t->regexlib_count + t->scheme_count;
    const vq_match_token_part* tp = vqi_match_token_part_of(t);
    if (!tp) continue;
    n += tp->noise_vocab_count + tp->rezizuz_lib_count + tp->trans_regexlib_count +
         tp->cat_regexlib_count + tp->norm_cat_regexlib_count + tp->vocab_count;
    const vq_match_speller_settings* s = tp->speller_settings;
    if (s) n += (s->known_words_scheme != VQ_DEFN_NONE) + (s->phonetic_model_scheme != VQ_DEFN_NONE);
  }
  *cap = n;
  return 0;
}

/* Every library of a list of indexes, in list order. */
static int libs_add(vq_session* h, vq_defx_prereqs* list, uint32_t type, const uint32_t* libs,
                    uint32_t count) {
  int rc = 0;
  for (uint32_t i = 0; rc >= 0 && i < count; i++)
    rc = vqi_defx_prereq_library_add(h, list, type, libs[i]);
  return rc;
}

/* The items of one token, in the order of the lists below. */
static int token_items_add(vq_session* h, vq_defx_prereqs* list, const vq_defn_token* t) {
  const vq_match_token_part* tp = vqi_match_token_part_of(t);
  int rc = 0;
  if (tp) {
    rc = libs_add(h, list, VQ_LIB_REGEX, tp->norm_cat_regexlibs, tp->norm_cat_regexlib_count);
    for (uint32_t i = 0; rc >= 0 && i < tp->vocab_count; i++)
      rc = vqi_defx_prereq_library_add(h, list, VQ_LIB_VOCAB, tp->vocabs[i].library);
    for (uint32_t i = 0; rc >= 0 && i < tp->cat_regexlib_count; i++)
      rc = vqi_defx_prereq_library_add(h, list, VQ_LIB_REGEX, tp->cat_regexlibs[i]->regexlib);
    const vq_match_speller_settings* s = tp->speller_settings;
    if (rc >= 0 && s) rc = vqi_defx_prereq_library_add(h, list, VQ_LIB_SCHEME, s->known_words_scheme);
    if (rc >= 0 && s)
      rc = vqi_defx_prereq_library_add(h, list, VQ_LIB_SCHEME, s->phonetic_model_scheme);
  }
  if (rc >= 0) rc = libs_add(h, list, VQ_LIB_REGEX, t->regexlibs, t->regexlib_count);
  if (rc >= 0 && tp) rc = libs_add(h, list, VQ_LIB_VOCAB, tp->noise_vocabs, tp->noise_vocab_count);
  if (rc >= 0) rc = libs_add(h, list, VQ_LIB_SCHEME, t->schemes, t->scheme_count);
  if (rc >= 0 && tp)
    rc = libs_add(h, list, VQ_LIB_REGEX, tp->trans_regexlibs, tp->trans_regexlib_count);
  if (rc >= 0 && tp) rc = libs_add(h, list, VQ_LIB_REZIZUZ, tp->rezizuz_libs, tp->rezizuz_lib_count);
  return rc;
}

/* The data type, the tokenizing definition, the first pre-processing
** regex library, the pre-processing schemes, each token's libraries and
** the parse remapping's definitions; references that are not set give no
** item. On failure nothing is returned and what was made is freed. */
int vqx_match_defn_zmei_prereqs_get(vq_session* h, uint32_t index, vq_zmei_item*** arr,
                                    uint32_t* sz) {
  vq_defn* defn = NULL;
  int rc = vqi_defn_get(h, MATCH, index, &defn);
  if (rc < 0) return rc;
  uint32_t cap = 0;
  if ((rc = prereqs_capacity(h, defn, &cap)) < 0) return rc;
  vq_defx_prereqs list = {(vq_zmei_item**)calloc(cap, sizeof(vq_zmei_item*)), cap, 0};
  if (!list.items) return VQI_ERROR(h, VQ_E_MEMORY, VQ_MSG_DEFN_MEMORY, "Allocating items.");
  rc = vqi_defx_prereq_datatype_add(h, &list, defn);
  if (rc >= 0)
    rc = vqi_defx_prereq_defn_add(
        h, &list, defn->uses_extraction_defn ? VQ_DEFN_EXTRACTION : VQ_DEFN_PARSE, h->current_locale,
        defn->tokenize_defn_index,
        defn->uses_extraction_defn ? VQ_ZMEI_KIND_EXTRACTION : VQ_ZMEI_KIND_PARSE);
  if (rc >= 0 && defn->preprocessing_regexlib_count > 0)
    rc = vqi_defx_prereq_library_add(h, &list, VQ_LIB_REGEX, defn->preprocessing_regexlibs[0]);
  const vq_match_defn_part* part = vqi_match_defn_part_of(defn);
  if (rc >= 0 && part)
    rc = libs_add(h, &list, VQ_LIB_SCHEME, part->preproc_schemes, part->preproc_scheme_count);
  for (uint32_t i = 0; rc >= 0 && i < defn->tokens.count; i++)
    rc = token_items_add(h, &list, &defn->tokens.items[i]);
  if (rc >= 0) rc = vqi_defx_prereq_remap_add(h, &list, defn, h->current_locale);
  if (rc < 0) {
    (void)vqi_defx_prereqs_free(h, list.items, list.cap);
    return rc;
  }
  *arr = list.items;
  *sz = list.count;
  return 0;
}

int vqx_match_defn_zmei_prereqs_free(vq_session* h, vq_zmei_item** arr, uint32_t sz) {
  if (!arr) return 0;
  return vqi_defx_prereqs_free(h, arr, sz);
}

/* ======================================================================
** Names, copy, replace and compare
*/

VQI_DEFX_ZMEI_NAME_EXPORTS(match_defn, MATCH)

/* The sections whose record keys are library names, which the generic
** rewrite of a copy leaves alone: the definition's pre-processing schemes
** and four lists of every token. */
static const char* const KEYED_DEFN[] = {"PreProc Schemes"};
static const char* const KEYED_TOKEN[] = {"Noise Vocabs", "RezizuZ Libs", "Transformation Regexlibs",
                                          "Norm Cat Regexlibs"};

/* Rewrites the record keys of section name of doc that the items rename. */
static int keys_rename(vq_session* h, vq_xml* doc, const char* name, vq_zmei_item** items,
                       uint32_t item_count, uint32_t locale_code) {
  vq_xml* list = vqi_xml_ref_doc_get(doc, name);
  int rc = 0;
  for (int32_t r = 0; list && rc == 0 && r < list->data_length; r++) {
    vq_xml_rec* rec = &list->records[r];
    if (!rec->key || !rec->key[0]) continue;
    const char* renamed = vqi_xml_rename_lookup(items, item_count, rec->key, locale_code);
    if (renamed) rc = vqi_xml_setrec(h, list, r, renamed, rec->value, rec->fields);
  }
  return rc;
}

/* The match definition's own step of a copy: the tokenizing parse
** definition ("Zoridevoda") follows the item that renames it for this
** handle's current locale, and the library names kept as record keys
** follow theirs. */
static int copy_prepare(vq_session* h, vq_xml* element, vq_zmei_item** items,
                        uint32_t item_count, uint32_t locale_code) {
  int rc = 0;
  const char* parse = vqi_xml_getprop(h, element, "Zoridevoda");
  if (parse[0]) {
    uint32_t flag = 0;
    const char* renamed = NULL;
    (void)vqi_defn_zmei_item_find(h, vqi_locale_entry_index_of(h, h->current_locale), parse,
                                  items, item_count, VQ_ZMEI_KIND_PARSE, &flag, &renamed);
    if (renamed && renamed[0]) {
      char copy[VQ_ZMEI_NAME_BUFFER];
      vqi_strlcpy(copy, renamed, sizeof copy);
      rc = vqi_xml_setprop(h, element, "Zoridevoda", copy);
    }
  }
  for (const char* name : KEYED_DEFN)
    if (rc == 0) rc = keys_rename(h, element, name, items, item_count, locale_code);
  for (int32_t i = 0; rc == 0 && i < element->include_count; i++) {
    vq_xml* token = element->includes[i].doc;
    if (!token || strcmp(token->file_type, VQ_TOKEN_FILE_TYPE) != 0) continue;
    for (const char* name : KEYED_TOKEN)
      if (rc == 0) rc = keys_rename(h, token, name, items, item_count, locale_code);
  }
  return rc;
}

/* file is required and not otherwise used. Problems of the load that are
** not critical leave the copy marked not valid, with the problems in the
** error list, and give 0. */
int vqx_match_defn_zmei_copy(vq_session* h, vq_session* source, uint32_t source_index,
                             const char* file, const char* obj, vq_zmei_item** items,
                             uint32_t item_count, uint32_t* index_dst) {
  (void)file;
  if (!items) item_count = 0;
  int rc = vqi_defn_zmei_copy_with(h, source, MATCH, source_index, obj, items, item_count,
                                   copy_prepare, index_dst);
  return rc == VQ_W_NOTES ? 0 : rc;
}

/* The items are accepted and not used: nothing is renamed. Problems of
** the load that are not critical leave the definition marked not valid
** and give 0, as for a copy. */
int vqx_match_defn_zmei_replace(vq_session* h, vq_session* source, uint32_t index,
                                uint32_t source_index, vq_zmei_item** items,
                                uint32_t item_count) {
  (void)items;
  (void)item_count;
  int rc = vqi_defn_zmei_replace(h, source, MATCH, index, source_index);
  return rc == VQ_W_NOTES ? 0 : rc;
}
