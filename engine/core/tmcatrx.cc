/*
** This file implements the categorization regex-library items of
** extraction, identification, locale-guess, match and parse definitions
** and of match tokens: filling an item (with the category of a grammar
** when it has one of the abbreviation, else a record of the item's own),
** binding its category when the owning definition is configured, copying,
** releasing, comparing two lists between knowledge bases, and the item's
** columns in a definition file with the nested "Categorization Regexlibs
** 9.0" document that carries the stop flags. See vqi_category.h.
**
** Requesting a grammar keeps the knowledge-base write lock until it is
** released; items themselves change only under the locks the owning
** definition's code holds.
**
** Tested by catrx_test.cc.
*/
#include <assert.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_case.h"
#include "vqi_category.h"
#include "vqi_defn.h"
#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_upper.h"
#include "vqi_library.h"
#include "vqi_util.h"
#include "vqi_xml.h"

static const char VQ_MODULE[] = "tmcatrx";

/* Copies an abbreviation into the item's field (at most 128 bytes). */
static void abbreviation_copy(vq_cat_regexlib* item, const char* text) {
  vqi_utf8_copy(item->abbreviation, text ? text : "", sizeof item->abbreviation);
}

/* A heap record of the abbreviation, an empty name and id -1 (not
** registered); none when memory is short. */
static vq_category* unregistered_record(const char* abbreviation) {
  vq_category* record = (vq_category*)calloc(1, sizeof *record);
  if (!record) return NULL;
  vqi_utf8_copy(record->abbreviation, abbreviation, sizeof record->abbreviation);
  record->id = VQ_CATEGORY_NO_ID;
  return record;
}

/* Frees the item's record when it is its own. */
static void record_drop(vq_cat_regexlib* item) {
  if (item->pair.category && !item->borrowed) free(item->pair.category);
  item->pair.category = NULL;
  item->borrowed = 0;
}

/* Empty abbreviation, likelihood 0, no record, no library, stop 0. */
void vqi_cat_regexlib_init(vq_session* h, vq_cat_regexlib* item) {
  (void)h;
  assert(item);
  memset(item, 0, sizeof *item);
  item->regexlib = VQ_DEFN_NONE;
}

/*
** Fills an item: the abbreviation as given, the category a grammar's of
** that abbreviation (borrowed) or a record of the item's own with id -1,
** the likelihood, the regex library registered by name and, when that
** succeeds, the stop flag and attached 1. The result is the library's.
*/
int vqi_cat_regexlib_set(vq_session* h, vq_cat_regexlib* item, const char* abbreviation,
                         uint32_t grammar, uint32_t likelihood, uint32_t stop,
                         const char* regexlib) {
  assert(item);
  if (likelihood < VQ_CAT_REGEXLIB_LIKELIHOOD_MIN || likelihood > VQ_CAT_REGEXLIB_LIKELIHOOD_MAX)
    return VQ_E_ARG;
  vqi_cat_regexlib_init(h, item);
  abbreviation_copy(item, abbreviation);
  vq_library_stub* stub = NULL;
  if (grammar != VQ_DEFN_NONE) {
    int rc = vqi_grammar_request(h, grammar, &stub);
    if (rc < 0) return rc;
    vq_category* found = vqi_grammar_category_record(stub, item->abbreviation);
    if (found) {
      item->pair.category = found;
      item->borrowed = 1;
    }
  }
  if (!item->pair.category) {
    item->pair.category = unregistered_record(item->abbreviation);
    if (!item->pair.category) {
      if (stub) (void)vqi_grammar_release(h, stub);
      return VQ_E_MEMORY;
    }
  }
  item->pair.likelihood = likelihood;
  uint32_t index = VQ_DEFN_NONE;
  int rc = vqi_defn_library_instantiate(h, VQ_LIB_REGEX, regexlib ? regexlib : "", &index);
  if (rc == 0) {
    item->regexlib = index;
    item->stop = stop;
    item->attached = 1;
  } else {
    record_drop(item);
  }
  if (stub) (void)vqi_grammar_release(h, stub);
  return rc;
}

/* Replaces an item from caller texts (converted when convert is set). */
int vqi_cat_regexlib_info_set(vq_session* h, vq_cat_regexlib* item, const char* abbreviation,
                              uint32_t grammar, uint32_t likelihood, const char* regexlib,
                              uint32_t stop, uint32_t convert) {
  assert(item);
  char abbrev[VQ_CATEGORY_ABBREV_BUFFER + 3];
  int first = vqi_string_import(h, abbreviation ? abbreviation : "", abbrev,
                                VQ_CATEGORY_ABBREV_MAX, convert & VQ_STR_CONVERT);
  if (first < 0) return first;
  char* name = (char*)malloc(VQ_IMPORT_PATH_BUFFER);
  if (!name) return VQ_E_MEMORY;
  int second = vqi_string_import(h, regexlib ? regexlib : "", name, VQ_CAT_REGEXLIB_NAME_MAX,
                                 convert & VQ_STR_CONVERT);
  int rc = second;
  if (second >= 0) {
    vqi_cat_regexlib_clear(h, item, 0);
    rc = vqi_cat_regexlib_set(h, item, abbrev, grammar, likelihood, stop, name);
  }
  free(name);
  if (rc < 0) return rc;
  if (first > 0) return first;
  return second > 0 ? second : rc;
}

/* Copies the item out: abbreviation, library name (empty without one),
** likelihood and stop flag. */
int vqi_cat_regexlib_info_get(vq_session* h, const vq_cat_regexlib* item, char* abbreviation,
                              char* regexlib, uint32_t* likelihood, uint32_t* stop,
                              uint32_t convert) {
  assert(item && abbreviation && regexlib && likelihood && stop);
  *likelihood = item->pair.likelihood;
  *stop = item->stop;
  int rc = vqi_string_export(h, item->abbreviation, abbreviation, VQ_CATEGORY_ABBREV_MAX,
                             convert & VQ_STR_CONVERT);
  if (rc < 0) return rc;
  const char* name = "";
  vq_library_stub* stub = NULL;
  if (item->regexlib != VQ_DEFN_NONE && vqi_library_get(h, VQ_LIB_REGEX, item->regexlib, &stub) == 0)
    name = stub->name;
  int second = vqi_string_export_path(h, name, regexlib, convert & VQ_STR_CONVERT);
  return second != 0 ? second : rc;
}

/* A registered record of the item's own (abbreviation, empty name). */
int vqi_cat_regexlib_category_make(vq_session* h, vq_cat_regexlib* item) {
  assert(item);
  vq_category* record = (vq_category*)calloc(1, sizeof *record);
  if (!record) return VQ_E_MEMORY;
  int rc = vqi_category_init(h, record, item->abbreviation, "");
  if (rc < 0) {
    free(record);
    return rc;
  }
  record_drop(item);
  item->pair.category = record;
  item->borrowed = 0;
  return 0;
}

/* Binds the category when the owning definition is configured: the
** grammar's of the abbreviation (borrowed) or a registered record of the
** item's own. */
int vqi_cat_regexlib_category_resolve(vq_session* h, vq_cat_regexlib* item, uint32_t grammar) {
  assert(item);
  if (grammar == VQ_DEFN_NONE) {
    int rc = vqi_cat_regexlib_category_make(h, item);
    if (rc == 0) item->attached = 1;
    return rc;
  }
  vq_library_stub* stub = NULL;
  int rc = vqi_grammar_request(h, grammar, &stub);
  if (rc < 0) return rc;
  vq_category* found = vqi_grammar_category_record(stub, item->abbreviation);
  if (found) {
    record_drop(item);
    item->pair.category = found;
    item->borrowed = 1;
    item->attached = 1;
  } else {
    rc = vqi_cat_regexlib_category_make(h, item);
  }
  (void)vqi_grammar_release(h, stub);
  return rc < 0 ? rc : 0;
}

/* Copies an item. Its category is bound again when its definition is
** configured; until then a copy that got a record of its own (a bound
** source owning its record, or no_refs) holds it attached so that release
** frees it, and a copy that shares the source's record holds it borrowed. */
int vqi_cat_regexlib_copy(vq_session* h, const vq_cat_regexlib* source,
                          vq_cat_regexlib* destination, uint32_t no_refs) {
  assert(source && destination);
  memset(destination, 0, sizeof *destination);
  destination->regexlib = VQ_DEFN_NONE;
  memcpy(destination->abbreviation, source->abbreviation, sizeof destination->abbreviation);
  int own_copy = source->attached && (no_refs || !source->borrowed);
  destination->pair.likelihood = source->pair.likelihood;
  if (own_copy && source->pair.category) {
    vq_category* record = (vq_category*)malloc(sizeof *record);
    if (!record) return VQ_E_MEMORY;
    *record = *source->pair.category;
    destination->pair.category = record;
  } else {
    destination->pair.category = source->pair.category;
  }
  destination->regexlib = source->regexlib;
  if (!no_refs && source->regexlib != VQ_DEFN_NONE) {
    int rc = vqi_library_ref(h, VQ_LIB_REGEX, source->regexlib);
    if (rc < 0) {
      if (own_copy) free(destination->pair.category);
      destination->pair.category = NULL;
      destination->regexlib = VQ_DEFN_NONE;
      return rc;
    }
  }
  destination->stop = source->stop;
  /* A record the copy refers to without copying it is someone else's (a
  ** grammar's, or the source's own): neither release nor binding may free
  ** it through the copy. */
  if (!own_copy) destination->borrowed = 1;
  destination->attached = 0;
  /* A record copied for the destination is its own whatever its flags say:
  ** mark it so that release frees it. */
  if (own_copy && destination->pair.category) {
    destination->attached = 1;
    destination->borrowed = 0;
  }
  return 0;
}

/* Releases an item: its own record freed when attached, the library given
** back unless keep_library. */
void vqi_cat_regexlib_clear(vq_session* h, vq_cat_regexlib* item, uint32_t keep_library) {
  if (!item) return;
  item->abbreviation[0] = '\0';
  if (item->attached) {
    record_drop(item);
  } else if (!item->borrowed) {
    /* A record an unattached item made for itself (set without a file). */
    record_drop(item);
  }
  item->pair.category = NULL;
  item->borrowed = 0;
  item->attached = 0;
  if (!keep_library && item->regexlib != VQ_DEFN_NONE) {
    vqi_defn_library_unload(h, VQ_LIB_REGEX, item->regexlib);
    item->regexlib = VQ_DEFN_NONE;
  }
}

/* ---- file form -------------------------------------------------------- */

/* The nested stop document of an element, or none. */
static vq_xml* stop_doc(const vq_xml* element) {
  for (int32_t i = 0; i < element->include_count; i++) {
    vq_xml* doc = element->includes[i].doc;
    if (doc && strcmp(doc->file_type, VQ_CAT_REGEXLIB_FILE_TYPE) == 0) return doc;
  }
  return NULL;
}

/* The text of a string field (column c of record r), "" when none. */
static const char* text_at(const vq_xml* doc, int32_t r, int32_t c) {
  if (r < 0 || r >= doc->data_length || !doc->records[r].fields) return "";
  const vq_xml_field* f = &doc->records[r].fields[c];
  return f->type == VQ_XML_TYPE_STRING && f->text ? f->text : "";
}

/*
** Reads record r of a definition element into an initialised item. -1
** without the "Category" or "Regexlib" column or for a stop text other
** than "Yes" or "No"; -300 for a record without a library name; the
** library's failure. The item is not attached.
*/
int vqi_cat_regexlib_read(vq_session* h, const vq_xml* element, int32_t record,
                          vq_cat_regexlib* item) {
  assert(element && item);
  int32_t c_cat = 0, c_rgx = 0, c_lik = 0;
  if (vqi_xml_col_index_get(element, VQ_CAT_REGEXLIB_COL_CATEGORY, &c_cat) != 0 ||
      vqi_xml_col_index_get(element, VQ_CAT_REGEXLIB_COL_REGEXLIB, &c_rgx) != 0)
    return VQ_E_GENERIC;
  int has_likelihood = vqi_xml_col_index_get(element, VQ_CAT_REGEXLIB_COL_LIKELIHOOD, &c_lik) == 0;
  if (record < 0 || record >= element->data_length) return VQ_E_GENERIC;
  abbreviation_copy(item, text_at(element, record, c_cat));
  vqi_upper(h, item->abbreviation, VQ_CATEGORY_ABBREV_BUFFER);
  item->pair.likelihood = VQ_CAT_REGEXLIB_LIKELIHOOD_FILE_DEFAULT;
  if (has_likelihood && element->records[record].fields) {
    const vq_xml_field* f = &element->records[record].fields[c_lik];
    if (f->type == VQ_XML_TYPE_INT) item->pair.likelihood = (uint32_t)f->number;
  }
  const char* name = text_at(element, record, c_rgx);
  if (name[0] == '\0') return VQ_E_CONTENT;
  uint32_t index = VQ_DEFN_NONE;
  int rc = vqi_defn_library_instantiate(h, VQ_LIB_REGEX, name, &index);
  if (rc < 0) return rc;
  item->regexlib = index;
  item->stop = 0;
  const vq_xml* stops = stop_doc(element);
  int32_t c_stop = 0;
  if (stops && vqi_xml_col_index_get(stops, VQ_CAT_REGEXLIB_COL_STOP, &c_stop) == 0) {
    const char* text = text_at(stops, record, c_stop);
    if (strcmp(text, "Yes") == 0) item->stop = 1;
    else if (strcmp(text, "No") != 0) return VQ_E_GENERIC;
  }
  item->attached = 0;
  return 0;
}

/* Declares the item's four columns from position first on and embeds the
** nested stop document; *count 4. */
int vqi_cat_regexlib_layout_write(vq_session* h, vq_xml* element, uint32_t first,
                                  vq_xml_field** fields, uint32_t* capacity, uint32_t* count) {
  assert(element && fields && capacity && count);
  *count = 0;
  if (first > 0xFFFFu) return VQ_E_ARG;
  if (*capacity < first + 4) {
    vq_xml_field* grown = (vq_xml_field*)realloc(*fields, (size_t)(first + 4) * sizeof **fields);
    if (!grown) return VQ_E_MEMORY;
    memset(grown + *capacity, 0, (size_t)(first + 4 - *capacity) * sizeof *grown);
    *fields = grown;
    *capacity = first + 4;
  }
  (*fields)[first].type = VQ_XML_TYPE_STRING;
  (*fields)[first + 1].type = VQ_XML_TYPE_STRING;
  (*fields)[first + 2].type = VQ_XML_TYPE_INT;
  (*fields)[first + 3].type = VQ_XML_TYPE_STRING;
  int rc = vqi_xml_addcol(h, element, VQ_CAT_REGEXLIB_COL_CATEGORY, VQ_XML_TYPE_STRING);
  if (rc == 0) rc = vqi_xml_addcol(h, element, VQ_CAT_REGEXLIB_COL_REGEXLIB, VQ_XML_TYPE_STRING);
  if (rc == 0) rc = vqi_xml_addcol(h, element, VQ_CAT_REGEXLIB_COL_LIKELIHOOD, VQ_XML_TYPE_INT);
  if (rc != 0) return rc;
  vq_xml* nested = NULL;
  if ((rc = vqi_xml_create(h, VQ_CAT_REGEXLIB_FILE_TYPE, VQ_CAT_REGEXLIB_VERSION, &nested)) != 0)
    return rc;
  rc = vqi_xml_addcol(h, nested, VQ_CAT_REGEXLIB_COL_STOP, VQ_XML_TYPE_STRING);
  if (rc == 0) rc = vqi_xml_addref(h, element, VQ_CAT_REGEXLIB_FILE_TYPE, VQ_XML_REF_EMBEDDED, nested);
  if (rc != 0) {
    (void)vqx_xml_free(h, nested);
    return rc;
  }
  *count = 4;
  return 0;
}

/* Writes the item as a record of the element (all fields of the array)
** and its stop flag into the nested document when there is one. */
int vqi_cat_regexlib_write(vq_session* h, vq_xml* element, const vq_cat_regexlib* item,
                           uint32_t first, vq_xml_field* fields) {
  assert(element && item && fields);
  const char* name = "";
  vq_library_stub* stub = NULL;
  if (item->regexlib != VQ_DEFN_NONE && vqi_library_get(h, VQ_LIB_REGEX, item->regexlib, &stub) == 0)
    name = stub->name;
  fields[first].type = VQ_XML_TYPE_STRING;
  fields[first].text = (char*)item->abbreviation;
  fields[first + 1].type = VQ_XML_TYPE_STRING;
  fields[first + 1].text = (char*)name;
  fields[first + 2].type = VQ_XML_TYPE_INT;
  fields[first + 2].number = (int32_t)item->pair.likelihood;
  int rc = vqi_xml_addrec(h, element, NULL, NULL, fields);
  if (rc != 0) return rc;
  vq_xml* stops = stop_doc(element);
  if (!stops) return 0;
  vq_xml_field stop;
  stop.type = VQ_XML_TYPE_STRING;
  stop.text = (char*)(item->stop ? "Yes" : "No");
  return vqi_xml_addrec(h, stops, NULL, NULL, &stop);
}

/* See vqi_category.h. */
int vqi_cat_regexlib_list_copy(vq_session* h, vq_cat_regexlib* const* items, uint32_t count,
                               vq_cat_regexlib*** out, uint32_t* out_count, uint32_t no_refs) {
  *out = NULL;
  *out_count = 0;
  if (count == 0) return 0;
  *out = (vq_cat_regexlib**)calloc(count, sizeof **out);
  if (!*out) return VQ_E_MEMORY;
  for (uint32_t i = 0; i < count; i++) {
    vq_cat_regexlib* item = (vq_cat_regexlib*)calloc(1, sizeof *item);
    if (!item) return VQ_E_MEMORY;
    vqi_cat_regexlib_init(h, item);
    (*out)[(*out_count)++] = item;
    int rc = vqi_cat_regexlib_copy(h, items[i], item, no_refs);
    if (rc < 0) return rc;
  }
  return 0;
}

/* See vqi_category.h. */
void vqi_cat_regexlib_list_free(vq_session* h, vq_cat_regexlib*** items, uint32_t* count,
                                uint32_t keep_library) {
  for (uint32_t i = 0; *items && i < *count; i++) {
    if (!(*items)[i]) continue;
    vqi_cat_regexlib_clear(h, (*items)[i], keep_library);
    free((*items)[i]);
  }
  free(*items);
  *items = NULL;
  *count = 0;
}

/* See vqi_category.h. */
int vqi_cat_regexlib_list_write(vq_session* h, vq_xml* parent, const char* include_name,
                                const char* file_type, const char* version,
                                vq_cat_regexlib* const* items, uint32_t count) {
  if (count == 0) return 0;
  vq_xml* doc = NULL;
  int rc = vqi_xml_create(h, file_type, version, &doc);
  if (rc != 0) return rc;
  vq_xml_field* fields = NULL;
  uint32_t capacity = 0, columns = 0;
  rc = vqi_cat_regexlib_layout_write(h, doc, 0, &fields, &capacity, &columns);
  for (uint32_t i = 0; rc == 0 && i < count; i++)
    rc = vqi_cat_regexlib_write(h, doc, items[i], 0, fields);
  free(fields);
  if (rc == 0) rc = vqi_xml_addref(h, parent, include_name, VQ_XML_REF_EMBEDDED, doc);
  if (rc != 0) (void)vqx_xml_free(h, doc);
  return rc;
}

/* Raises *level to value. */
static void level_raise(uint32_t* level, uint32_t value) {
  if (value > *level) *level = value;
}

/*
** The difference level of two lists between two knowledge bases: 2 when a
** library of the other list is among the items being copied, 1 for
** different counts, else item by item the library comparison's level and 1
** for a different abbreviation, stop flag or likelihood.
*/
int vqi_cat_regexlib_list_compare(vq_session* h, vq_session* other,
                                  vq_cat_regexlib* const* list, uint32_t count,
                                  vq_cat_regexlib* const* other_list, uint32_t other_count,
                                  struct vq_zmei_item* const* items, uint32_t item_count,
                                  uint32_t* level) {
  assert(level);
  *level = 0;
  for (uint32_t i = 0; i < other_count; i++) {
    if (!other_list[i] || other_list[i]->regexlib == VQ_DEFN_NONE) continue;
    uint32_t flag = 0;
    int rc = vqi_library_zmei_item_check(other, h, other_list[i]->regexlib, VQ_LIB_REGEX, items,
                                         item_count, &flag);
    if (rc < 0) return rc;
    if (flag) {
      *level = 2;
      return 0;
    }
  }
  if (count != other_count) {
    *level = 1;
    return 0;
  }
  int rc = 0;
  for (uint32_t i = 0; i < count; i++) {
    const vq_cat_regexlib* a = list[i];
    const vq_cat_regexlib* b = other_list[i];
    if (!a || !b) continue;
    uint32_t step = 0;
    rc = vqi_library_zmei_compare(h, other, a->regexlib, b->regexlib, VQ_LIB_REGEX, items,
                                  item_count, &step);
    if (rc < 0) return rc;
    level_raise(level, step);
    if (strcmp(a->abbreviation, b->abbreviation) != 0 || a->stop != b->stop ||
        a->pair.likelihood != b->pair.likelihood)
      level_raise(level, 1);
  }
  return rc;
}
