/*
** Standardization definitions between two knowledge bases: the copy of a
** definition of another knowledge base under a new name (its references
** renamed through the metadata items), the replacement of an existing
** definition by one of another knowledge base, and the list of the objects
** a definition needs (its prerequisites), as metadata items.
**
** The source definition is only written into a document of the source
** handle; the destination's store is changed through the store's load of
** that document, under the destination's write lock.
*/
#include <stdlib.h>
#include <string.h>

#include "vqi_datatype.h"
#include "vqi_defn.h"
#include "vqi_defxcom.h"
#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_library.h"
#include "vqi_locale.h"
#include "vqi_mrl.h"
#include "vqi_regexlib.h"
#include "vqi_scheme.h"
#include "vqi_stdzn.h"
#include "vqi_util.h"
#include "vqi_xml.h"
#include "vqi_xmlops.h"
#include "vqi_zmei.h"
#include "vqx.h"

static const char VQ_MODULE[] = "tmstdzmei";

#define STDZN VQ_DEFN_STANDARDIZATION

/* The loaded-locale index of h's current locale, -1 for none. */
static int32_t current_entry_index(vq_session* h) {
  return vqi_locale_entry_index_of(h, h->current_locale);
}

/* Sets a non-empty reference property of element to the new name an item
** of kind gives it, seen from h's current locale. */
static int ref_rename(vq_session* h, vq_xml* element, const char* prop, uint32_t kind,
                      vq_zmei_item** items, uint32_t item_count) {
  const char* value = vqi_xml_getprop(h, element, prop);
  if (!value[0]) return 0;
  uint32_t flag = 0;
  const char* new_name = NULL;
  (void)vqi_defn_zmei_item_find(h, current_entry_index(h), value, items, item_count, kind, &flag,
                                &new_name);
  if (!new_name || !new_name[0]) return 0;
  char copy[VQ_ZMEI_NAME_BUFFER];
  vqi_strlcpy(copy, new_name, sizeof copy);
  return vqi_xml_setprop(h, element, prop, copy);
}

/* The last embedded definition document of doc, or none. */
static vq_xml* last_element(vq_xml* doc) {
  if (doc->include_count <= 0) return NULL;
  return doc->includes[doc->include_count - 1].doc;
}

/* See vqi_stdzn.h. */
int vqi_stdzn_defn_zmei_copy(vq_session* h, vq_session* source, uint32_t source_index,
                             const char* obj, vq_zmei_item** items, uint32_t item_count,
                             uint32_t* index_dst) {
  *index_dst = VQ_DEFN_NONE;
  if (!h || !source) return VQ_E_NULL_HANDLE;
  vq_xml* doc = NULL;
  int rc = vqi_xml_create(source, VQ_LOCALE_FILE_TYPE, VQ_DEFN_DOC_VERSION, &doc);
  if (rc < 0) return rc;
  rc = vqi_defn_write(source, STDZN, source->current_locale, source_index, doc);
  vq_xml* element = rc >= 0 ? last_element(doc) : NULL;
  if (rc >= 0 && !element) rc = VQ_E_NOT_FOUND;
  if (rc >= 0) rc = vqi_defn_zmei_datatype_copy(h, source, element, items, item_count);
  if (rc >= 0) rc = ref_rename(h, element, "Zoridevoda", VQ_ZMEI_KIND_PARSE, items, item_count);
  if (rc >= 0) rc = ref_rename(h, element, "Rirevivozo", VQ_ZMEI_KIND_CASE, items, item_count);
  if (rc >= 0)
    rc = ref_rename(h, element, "Postprocessing Rirevivozo", VQ_ZMEI_KIND_CASE, items, item_count);
  for (int32_t i = 0; rc >= 0 && i < element->include_count; i++) {
    vq_xml* token = element->includes[i].doc;
    if (token && strcmp(token->file_type, VQ_TOKEN_FILE_TYPE) == 0)
      rc = ref_rename(h, token, "Rirevivozo", VQ_ZMEI_KIND_CASE, items, item_count);
  }
  char name[VQ_IMPORT_SHORT_BUFFER];
  name[0] = '\0';
  int warn = 0;
  if (rc >= 0 && obj) {
    warn = vqi_string_import_short(h, obj, name, VQ_STR_CONVERT);
    if (warn < 0) rc = warn;
  }
  if (rc >= 0) {
    /* The root locale of the current locale. */
    int32_t at = current_entry_index(h);
    int32_t root = -1;
    for (uint32_t steps = 0; at >= 0 && (uint32_t)at < h->mrl->locale_count &&
                             steps <= h->mrl->locale_count;
         steps++) {
      root = h->mrl->locales[at].code;
      at = h->mrl->locales[at].parent;
    }
    rc = vqi_xml_zmei_rename(source, name[0] ? name : NULL, items, item_count, (uint32_t)root,
                             element);
  }
  if (rc >= 0 && (rc = vqi_mrl_write_lock_acquire(h, h->mrl)) == 0) {
    int note = 0;
    rc = vqi_defn_props_load(h, STDZN, element, h->current_locale, VQ_DEFN_NONE, &note);
    uint32_t count = 0;
    if (rc >= 0 && vqi_defn_count_get_by_locale(h, STDZN, h->current_locale, &count) >= 0 &&
        count > 0)
      *index_dst = count - 1;
    (void)vqi_mrl_write_lock_release(h, h->mrl);
  }
  vqx_xml_free(source, doc);
  if (rc < 0) return rc;
  return warn;
}

/* See vqi_stdzn.h. */
int vqi_stdzn_defn_zmei_replace(vq_session* h, vq_session* source, uint32_t target_index,
                                uint32_t source_index) {
  return vqi_defn_zmei_replace(h, source, STDZN, target_index, source_index);
}

/* ---- prerequisites -------------------------------------------------------------- */

/* The number of items the definition can give. */
static int prereqs_count(vq_session* h, const vq_defn* defn, uint32_t* count) {
  const vq_stdzn_defn_part_rec* part = vqi_stdzn_part(defn);
  uint32_t n = 1;
  if (defn->tokenize_defn_index != VQ_DEFN_NONE) n++;
  if (part && part->case_defn_index != VQ_DEFN_NONE) n++;
  if (part && part->post_case_defn_index != VQ_DEFN_NONE) n++;
  if (defn->postprocessing_regexlib != VQ_DEFN_NONE) n++;
  uint32_t remap = 0;
  int rc = vqi_defn_parse_remapping_prereq_count(h, defn, &remap);
  if (rc < 0) return rc;
  n += remap;
  for (uint32_t i = 0; i < defn->tokens.count; i++) {
    const vq_defn_token* t = &defn->tokens.items[i];
    const vq_stdzn_token_part* tp = vqi_stdzn_token_part(t);
    n += t->regexlib_count + t->scheme_count;
    if (tp) n += tp->trans_regexlib_count + (tp->case_defn_index != VQ_DEFN_NONE ? 1u : 0u);
  }
  *count = n;
  return 0;
}

/* See vqi_stdzn.h. */
int vqi_stdzn_defn_zmei_prereqs_get(vq_session* h, uint32_t index, vq_zmei_item*** items,
                                    uint32_t* count) {
  *items = NULL;
  *count = 0;
  vq_defn* defn = NULL;
  int rc = vqi_defn_get(h, STDZN, index, &defn);
  if (rc < 0) return rc;
  uint32_t cap = 0;
  if ((rc = prereqs_count(h, defn, &cap)) < 0) return rc;
  vq_defx_prereqs list = {(vq_zmei_item**)calloc(cap, sizeof(vq_zmei_item*)), cap, 0};
  if (!list.items) return VQI_ERROR(h, VQ_E_MEMORY, VQ_MSG_DEFN_MEMORY, "Allocating items.");
  int32_t code = (int32_t)defn->locale_code;
  const vq_stdzn_defn_part_rec* part = vqi_stdzn_part(defn);

  rc = vqi_defx_prereq_datatype_add(h, &list, defn);
  if (rc >= 0)
    rc = vqi_defx_prereq_defn_add(h, &list, VQ_DEFN_PARSE, code, defn->tokenize_defn_index,
                                  VQ_ZMEI_KIND_PARSE);
  if (rc >= 0 && part)
    rc = vqi_defx_prereq_defn_add(h, &list, VQ_DEFN_CASE, code, part->case_defn_index,
                                  VQ_ZMEI_KIND_CASE);
  for (uint32_t i = 0; rc >= 0 && i < defn->tokens.count; i++) {
    const vq_defn_token* t = &defn->tokens.items[i];
    for (uint32_t k = 0; rc >= 0 && k < t->regexlib_count; k++)
      rc = vqi_defx_prereq_library_add(h, &list, VQ_LIB_REGEX, t->regexlibs[k]);
    for (uint32_t k = 0; rc >= 0 && k < t->scheme_count; k++)
      rc = vqi_defx_prereq_library_add(h, &list, VQ_LIB_SCHEME, t->schemes[k]);
    const vq_stdzn_token_part* tp = vqi_stdzn_token_part(t);
    for (uint32_t k = 0; rc >= 0 && tp && k < tp->trans_regexlib_count; k++)
      rc = vqi_defx_prereq_library_add(h, &list, VQ_LIB_REGEX, tp->trans_regexlibs[k]);
    if (rc >= 0 && tp && tp->own_case)
      rc = vqi_defx_prereq_defn_add(h, &list, VQ_DEFN_CASE, code, tp->case_defn_index,
                                    VQ_ZMEI_KIND_CASE);
  }
  if (rc >= 0 && part)
    rc = vqi_defx_prereq_defn_add(h, &list, VQ_DEFN_CASE, code, part->post_case_defn_index,
                                  VQ_ZMEI_KIND_CASE);
  if (rc >= 0) rc = vqi_defx_prereq_remap_add(h, &list, defn, code);
  if (rc >= 0)
    rc = vqi_defx_prereq_library_add(h, &list, VQ_LIB_REGEX, defn->postprocessing_regexlib);
  if (rc < 0) {
    (void)vqi_stdzn_defn_zmei_prereqs_free(h, list.items, list.cap);
    return rc;
  }
  *items = list.items;
  *count = list.count;
  return 0;
}

/* See vqi_stdzn.h. A failure to free an item ends the call and leaves the
** array. */
int vqi_stdzn_defn_zmei_prereqs_free(vq_session* h, vq_zmei_item** items, uint32_t count) {
  return vqi_defx_prereqs_free(h, items, count);
}
