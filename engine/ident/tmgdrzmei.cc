/*
** Gender definitions between two knowledge bases: the list of the objects
** a definition needs (its prerequisites) as metadata items, the copy of a
** definition of another knowledge base under a new name, the replacement
** of an existing definition by one of another knowledge base, the compare
** of two, and the file and object names. The replace, compare and names
** are the store's, with type 2. Tested by gdredit_test.cc.
*/
#include <stdlib.h>

#include "vqi_defxcom.h"
#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_gender.h"
#include "vqi_locale.h"
#include "vqi_mrl.h"
#include "vqi_util.h"
#include "vqi_xml.h"
#include "vqi_xmlops.h"
#include "vqi_zmei.h"
#include "vqx.h"

static const char VQ_MODULE[] = "tmgdrzmei";

/* The property of a definition element that names its parse definition. */
static const char PARSE_REF[] = "Zoridevoda";

int vqx_gender_defn_zmei_compare(vq_session* h, vq_session* other, uint32_t index,
                                 uint32_t other_index, vq_zmei_item** arr, uint32_t sz,
                                 uint32_t* result) {
  *result = 0;
  return vqi_defn_zmei_compare_by_index(h, other, VQ_DEFN_GENDER, index, other_index, arr,
                                        arr ? sz : 0, result);
}

/* The loaded-locale index of h's current locale, -1 for none. */
static int32_t current_entry_index(vq_session* h) {
  return vqi_locale_entry_index_of(h, h->current_locale);
}

/* The code of the root locale of h's current locale (parent links followed
** until a locale has none), -1 for none. */
static int32_t root_code(vq_session* h) {
  int32_t at = current_entry_index(h);
  int32_t root = -1;
  for (uint32_t steps = 0;
       at >= 0 && (uint32_t)at < h->mrl->locale_count && steps <= h->mrl->locale_count; steps++) {
    root = h->mrl->locales[at].code;
    at = h->mrl->locales[at].parent;
  }
  return root;
}

/* The parse definition the element references takes the new name an item
** gives it in h's current locale. */
static int parse_ref_rename(vq_session* h, vq_xml* element, vq_zmei_item** items,
                            uint32_t item_count) {
  const char* value = vqi_xml_getprop(h, element, PARSE_REF);
  if (!value[0]) return 0;
  uint32_t flag = 0;
  const char* new_name = NULL;
  (void)vqi_defn_zmei_item_find(h, current_entry_index(h), value, items, item_count,
                                VQ_ZMEI_KIND_PARSE, &flag, &new_name);
  if (!new_name || !new_name[0]) return 0;
  char copy[VQ_ZMEI_NAME_BUFFER];
  vqi_strlcpy(copy, new_name, sizeof copy);
  return vqi_xml_setprop(h, element, PARSE_REF, copy);
}

/* The source definition written by the source handle into a new locale
** document, its definition element the document's first include; this
** handle's copy is the element loaded as a new definition of its current
** locale, after the data type, the parse definition and the names the
** items rename. The file argument is checked by the frame and not used. */
int vqx_gender_defn_zmei_copy(vq_session* h, vq_session* source, uint32_t source_index,
                              const char* file, const char* obj, vq_zmei_item** arr, uint32_t sz,
                              uint32_t* index_dst) {
  (void)file;
  *index_dst = VQ_DEFN_NONE;
  if (!arr) sz = 0;
  int32_t root = root_code(h);
  vq_xml* doc = NULL;
  int rc = vqi_xml_create(source, VQ_LOCALE_FILE_TYPE, VQ_DEFN_DOC_VERSION, &doc);
  if (rc < 0) return rc;
  rc = vqi_defn_write(source, VQ_DEFN_GENDER, source->current_locale, source_index, doc);
  vq_xml* element = rc >= 0 && doc->include_count > 0 ? doc->includes[0].doc : NULL;
  if (rc >= 0 && !element) rc = VQ_E_NOT_FOUND;
  if (rc >= 0) rc = vqi_defn_zmei_datatype_copy(h, source, element, arr, sz);
  if (rc >= 0) rc = parse_ref_rename(h, element, arr, sz);
  char name[VQ_IMPORT_SHORT_BUFFER];
  name[0] = '\0';
  int warn = 0;
  if (rc >= 0) {
    warn = vqi_string_import_short(h, obj, name, VQ_STR_CONVERT);
    if (warn < 0) rc = warn;
  }
  if (rc >= 0)
    rc = vqi_xml_zmei_rename(source, name[0] ? name : NULL, arr, sz, (uint32_t)root, element);
  if (rc >= 0 && (rc = vqi_mrl_write_lock_acquire(h, h->mrl)) == 0) {
    int note = 0;
    rc = vqi_defn_props_load(h, VQ_DEFN_GENDER, element, h->current_locale, VQ_DEFN_NONE, &note);
    uint32_t count = 0;
    if (rc >= 0 &&
        vqi_defn_count_get_by_locale(h, VQ_DEFN_GENDER, h->current_locale, &count) >= 0 &&
        count > 0)
      *index_dst = count - 1;
    (void)vqi_mrl_write_lock_release(h, h->mrl);
  }
  vqx_xml_free(source, doc);
  if (rc < 0) return rc;
  return warn;
}

/* The items are not used: nothing is renamed. */
int vqx_gender_defn_zmei_replace(vq_session* h, vq_session* source, uint32_t index,
                                 uint32_t source_index, vq_zmei_item** arr, uint32_t sz) {
  (void)arr;
  (void)sz;
  return vqi_defn_zmei_replace(h, source, VQ_DEFN_GENDER, index, source_index);
}

int vqx_gender_defn_zmei_filename_get(vq_session* h, uint32_t index, char* buf) {
  return vqi_defn_zmei_filename_get(h, VQ_DEFN_GENDER, index, buf);
}

int vqx_gender_defn_zmei_objname_get(vq_session* h, uint32_t index, char* buf) {
  return vqi_defn_zmei_objname_get(h, VQ_DEFN_GENDER, index, buf);
}

/* ---- prerequisites -------------------------------------------------------------- */

/* The parse definition index seen from the locale of code, with the code
** of the locale that holds it; none gives no item. */
static int parse_defn_add(vq_session* h, vq_defx_prereqs* list, int32_t code, uint32_t index) {
  if (index == VQ_DEFN_NONE) return 0;
  vq_defn* d = NULL;
  vq_mrl_locale* holder = NULL;
  int rc = vqi_defn_get_by_locale(h, VQ_DEFN_PARSE, code, index, &d, &holder);
  if (rc < 0) return rc;
  return vqi_defx_prereq_add(h, list, d->name, VQ_ZMEI_KIND_PARSE,
                             holder ? holder->code : (int32_t)d->locale_code, 0);
}

/* The most items the definition can give. */
static int prereqs_count(vq_session* h, const vq_defn* defn, uint32_t* count) {
  uint32_t n = 1;
  if (defn->tokenize_defn_index != VQ_DEFN_NONE) n++;
  uint32_t remap = 0;
  int rc = vqi_defn_parse_remapping_prereq_count(h, defn, &remap);
  if (rc < 0) return rc;
  n += remap;
  for (uint32_t t = 0; t < defn->tokens.count; t++) {
    const vq_defn_token* token = &defn->tokens.items[t];
    const vq_gender_token_part* p = vqi_gender_token_part_of(token);
    n += token->regexlib_count;
    if (p) n += (p->chopper != VQ_DEFN_NONE ? 1u : 0u) + p->vocab_count + p->regexlib_count;
  }
  *count = n;
  return 0;
}

/* The items in their order: data type, parse definition, then over the
** tokens their choppers, normalization regex libraries, vocabularies and
** match regex libraries, last the parse definitions of the remapping. */
int vqx_gender_defn_zmei_prereqs_get(vq_session* h, uint32_t index, vq_zmei_item*** arr,
                                     uint32_t* sz) {
  vq_defn* defn = NULL;
  int rc = vqi_defn_get(h, VQ_DEFN_GENDER, index, &defn);
  if (rc < 0) return rc;
  uint32_t cap = 0;
  if ((rc = prereqs_count(h, defn, &cap)) < 0) return rc;
  vq_defx_prereqs list = {(vq_zmei_item**)calloc(cap, sizeof(vq_zmei_item*)), cap, 0};
  if (!list.items) return VQI_ERROR(h, VQ_E_MEMORY, VQ_MSG_DEFN_MEMORY, "Allocating items.");
  int32_t code = (int32_t)defn->locale_code;
  const vq_defn_token_list& tokens = defn->tokens;
  rc = vqi_defx_prereq_datatype_add(h, &list, defn);
  if (rc >= 0) rc = parse_defn_add(h, &list, code, defn->tokenize_defn_index);
  for (uint32_t t = 0; rc >= 0 && t < tokens.count; t++) {
    const vq_gender_token_part* p = vqi_gender_token_part_of(&tokens.items[t]);
    if (p) rc = vqi_defx_prereq_library_add(h, &list, VQ_LIB_CHOPPER, p->chopper);
  }
  for (uint32_t t = 0; rc >= 0 && t < tokens.count; t++)
    for (uint32_t k = 0; rc >= 0 && k < tokens.items[t].regexlib_count; k++)
      rc = vqi_defx_prereq_library_add(h, &list, VQ_LIB_REGEX, tokens.items[t].regexlibs[k]);
  for (uint32_t t = 0; rc >= 0 && t < tokens.count; t++) {
    const vq_gender_token_part* p = vqi_gender_token_part_of(&tokens.items[t]);
    for (uint32_t k = 0; rc >= 0 && p && k < p->vocab_count; k++)
      rc = vqi_defx_prereq_library_add(h, &list, VQ_LIB_VOCAB, p->vocabs[k].library);
  }
  for (uint32_t t = 0; rc >= 0 && t < tokens.count; t++) {
    const vq_gender_token_part* p = vqi_gender_token_part_of(&tokens.items[t]);
    for (uint32_t k = 0; rc >= 0 && p && k < p->regexlib_count; k++)
      rc = vqi_defx_prereq_library_add(h, &list, VQ_LIB_REGEX, p->regexlibs[k].regexlib);
  }
  if (rc >= 0) {
    uint32_t remap = 0;
    rc = vqi_defn_parse_remapping_prereq_count(h, defn, &remap);
    if (rc >= 0 && remap > 0) {
      uint32_t* parse = (uint32_t*)calloc(remap, sizeof(uint32_t));
      rc = parse ? vqi_defn_parse_remapping_prereqs_get(h, defn, parse) : VQ_E_MEMORY;
      for (uint32_t k = 0; rc >= 0 && k < remap; k++) rc = parse_defn_add(h, &list, code, parse[k]);
      free(parse);
    }
  }
  if (rc < 0) {
    (void)vqi_defx_prereqs_free(h, list.items, list.cap);
    return rc;
  }
  *arr = list.items;
  *sz = list.count;
  return 0;
}

/* A null list gives 0; a failure to free an item ends the call. */
int vqx_gender_defn_zmei_prereqs_free(vq_session* h, vq_zmei_item** arr, uint32_t sz) {
  if (!arr) return 0;
  return vqi_defx_prereqs_free(h, arr, sz);
}
