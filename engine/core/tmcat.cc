/*
** This file implements categories: the category record and its id from
** the knowledge base's category registry, the (likelihood, category) pairs
** and the default-category lists of definitions and tokens with their
** "Deflt Cat List" file form. See vqi_category.h for the registry's rules
** and for who owns what.
**
** Tested by category_test.cc.
*/
#include <assert.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_case.h"
#include "vqi_upper.h"
#include "vqi_category.h"
#include "vqi_error.h"
#include "vqi_mrl.h"
#include "vqi_trace.h"
#include "vqi_util.h"
#include "vqi_xml.h"

static const char VQ_MODULE[] = "tmcat";

/* ======================================================================
** The registry
*/

/* Makes the table and registers "NUM" as id 0. The id is kept in the
** entry's value word. 0, or -600 (the table is then destroyed and zeroed,
** which is still safe to destroy again). */
int vqi_category_registry_init(vq_session* h, vq_hash* registry) {
  (void)h;
  assert(registry);
  int rc = vqi_hash_init(registry, VQ_HASH_TEXT, 1, 0);
  if (rc != 0) return VQ_E_MEMORY;
  void* old = nullptr;
  if (vqi_hash_put_ex(registry, VQ_CATEGORY_NUMBER_ABBREV, sizeof VQ_CATEGORY_NUMBER_ABBREV,
                      (void*)(uintptr_t)VQ_CATEGORY_NUMBER_ID, &old) != 0) {
    vqi_hash_destroy(registry);
    return VQ_E_MEMORY;
  }
  return 0;
}

/* Frees the table. The ids live in the value words, so there is nothing
** else to free. 0. */
int vqi_category_registry_free(vq_session* h, vq_hash* registry) {
  (void)h;
  if (registry) vqi_hash_destroy(registry);
  return 0;
}

/* The id of key (its bytes and terminator) in the registry, registering it
** with the next id when it is new. 0, or -600 with *id VQ_CATEGORY_NO_ID.
** The caller holds the registry. */
static int registry_id(vq_hash* registry, const char* key, uint32_t* id) {
  int32_t length = (int32_t)strlen(key) + 1;
  void* value = nullptr;
  if (vqi_hash_lookup(registry, key, length, &value)) {
    *id = (uint32_t)(uintptr_t)value;
    return 0;
  }
  uint32_t next = registry->count;
  void* old = nullptr;
  if (vqi_hash_put_ex(registry, key, length, (void*)(uintptr_t)next, &old) != 0) {
    *id = VQ_CATEGORY_NO_ID;
    return VQ_E_MEMORY;
  }
  *id = next;
  return 0;
}

/* ======================================================================
** Records
*/

/*
** Fills record from abbreviation and name and gives it its id. The record's
** abbreviation is the given one upper-cased with the handle's current
** locale (at most 128 bytes); the registry key is the given abbreviation as
** passed, cut the same way, so a record and a later record made from its
** abbreviation agree. Every caller upper-cases before it calls. Holds the
** registry (the write lock) for the look-up. Returns 0, the registry's
** failure, the casing's failure, or -600 (the record's id is then
** VQ_CATEGORY_NO_ID).
*/
int vqi_category_init(vq_session* h, vq_category* record, const char* abbreviation,
                      const char* name) {
  assert(record);
  record->abbreviation[0] = '\0';
  record->name[0] = '\0';
  record->id = VQ_CATEGORY_NO_ID;
  vq_hash* registry = nullptr;
  int rc = vqi_category_registry_get(h, &registry);
  if (rc < 0) return rc;

  char key[VQ_CATEGORY_ABBREV_BUFFER];
  vqi_utf8_copy(key, abbreviation ? abbreviation : "", sizeof key);
  rc = vqi_uppercase_apply(h, nullptr, key, record->abbreviation, sizeof record->abbreviation, 0,
                           nullptr);
  if (rc >= 0) {
    vqi_utf8_copy(record->name, name ? name : "", sizeof record->name);
    rc = registry_id(registry, key, &record->id);
  }
  int released = vqi_category_registry_release(h);
  if (rc >= 0 && released < 0) rc = released;
  if (VQI_TRACING(h))
    vqi_trace(h, 0, VQ_MODULE, "vqi_category_init", "abbrev=%s, id=%d, rc=%d", record->abbreviation,
              (int)record->id, rc);
  return rc < 0 ? rc : 0;
}

/* The built-in category "NUM", "Number", id 0, without the registry. 0. */
int vqi_category_init_number(vq_session* h, vq_category* record) {
  (void)h;
  assert(record);
  vqi_strlcpy(record->abbreviation, VQ_CATEGORY_NUMBER_ABBREV, sizeof record->abbreviation);
  vqi_strlcpy(record->name, VQ_CATEGORY_NUMBER_NAME, sizeof record->name);
  record->id = VQ_CATEGORY_NUMBER_ID;
  return 0;
}

/* Copies abbreviation, name and id. 0. */
int vqi_category_copy(vq_session* h, const vq_category* source, vq_category* destination) {
  (void)h;
  assert(source && destination);
  if (source != destination) memcpy(destination, source, sizeof *destination);
  return 0;
}

/* ======================================================================
** Pairs
*/

/* The abbreviation cut to 128 bytes and upper-cased in place. */
static void abbreviation_upper(vq_session* h, const char* abbreviation,
                               char buffer[VQ_CATEGORY_ABBREV_BUFFER]) {
  vqi_utf8_copy(buffer, abbreviation, VQ_CATEGORY_ABBREV_BUFFER);
  vqi_upper(h, buffer, VQ_CATEGORY_ABBREV_BUFFER);
}

/* An abbreviation that makes a record: given and not empty. */
static int has_abbreviation(const char* abbreviation) { return abbreviation && abbreviation[0]; }

/*
** Makes pair (likelihood, record). With an abbreviation the record is
** storage when given, else a new heap record; it is filled by
** vqi_category_init with the abbreviation upper-cased and an empty name.
** Without one (none or empty) the pair holds no record. On failure a
** record made here is freed, the pair is (0, none) and the failure is
** returned; storage is left filled as far as it got.
*/
int vqi_default_cat_init_into(vq_session* h, vq_cat_likelihood* pair, const char* abbreviation,
                              uint32_t likelihood, vq_category* storage) {
  assert(pair);
  pair->likelihood = 0;
  pair->category = nullptr;
  if (!has_abbreviation(abbreviation)) {
    pair->likelihood = likelihood;
    return 0;
  }
  char upper[VQ_CATEGORY_ABBREV_BUFFER];
  abbreviation_upper(h, abbreviation, upper);
  vq_category* record = storage;
  if (!record) {
    record = static_cast<vq_category*>(malloc(sizeof *record));
    if (!record) return VQ_E_MEMORY;
  }
  int rc = vqi_category_init(h, record, upper, "");
  if (rc < 0) {
    if (record != storage) free(record);
    return rc;
  }
  pair->likelihood = likelihood;
  pair->category = record;
  return 0;
}

/* A pair with a new heap record (see vqi_default_cat_init_into). */
int vqi_default_cat_init(vq_session* h, vq_cat_likelihood* pair, const char* abbreviation,
                         uint32_t likelihood) {
  return vqi_default_cat_init_into(h, pair, abbreviation, likelihood, nullptr);
}

/*
** Replaces the pair's category and likelihood: a new heap record of the
** abbreviation upper-cased, registered; then the old record is freed. An
** abbreviation that is none or empty leaves the pair without a record. On
** failure (-600, the registry's) the pair is unchanged.
*/
int vqi_default_cat_set(vq_session* h, vq_cat_likelihood* pair, const char* abbreviation,
                        uint32_t likelihood) {
  assert(pair);
  vq_category* record = nullptr;
  if (has_abbreviation(abbreviation)) {
    char upper[VQ_CATEGORY_ABBREV_BUFFER];
    abbreviation_upper(h, abbreviation, upper);
    record = static_cast<vq_category*>(malloc(sizeof *record));
    if (!record) return VQ_E_MEMORY;
    int rc = vqi_category_init(h, record, upper, "");
    if (rc < 0) {
      free(record);
      return rc;
    }
  }
  free(pair->category);
  pair->category = record;
  pair->likelihood = likelihood;
  return 0;
}

/* destination := a new pair of source's abbreviation and likelihood. */
int vqi_default_cat_copy(vq_session* h, const vq_cat_likelihood* source,
                         vq_cat_likelihood* destination) {
  assert(source && destination);
  return vqi_default_cat_init_into(h, destination,
                                   source->category ? source->category->abbreviation : nullptr,
                                   source->likelihood, nullptr);
}

/* The same into the caller's storage (when given). */
int vqi_default_cat_copy_into(vq_session* h, const vq_cat_likelihood* source,
                              vq_cat_likelihood* destination, vq_category* storage) {
  assert(source && destination);
  return vqi_default_cat_init_into(h, destination,
                                   source->category ? source->category->abbreviation : nullptr,
                                   source->likelihood, storage);
}

/* Frees the pair's record, which must be a heap record (not storage that
** the pair's maker gave); likelihood 0, no record. 0. */
int vqi_default_cat_clear(vq_session* h, vq_cat_likelihood* pair) {
  (void)h;
  if (!pair) return 0;
  free(pair->category);
  pair->category = nullptr;
  pair->likelihood = 0;
  return 0;
}

/* ======================================================================
** Lists
*/

/* Empty storage for a few pairs; the heap's free frees a pair. 0 or
** -600 (the list is then empty without storage, still safe to free). */
int vqi_default_cat_list_init(vq_session* h, vq_ptrarray* list) {
  (void)h;
  assert(list);
  int rc = vqi_ptrarray_init(list, 4);
  if (rc != 0) return VQ_E_MEMORY;
  vqi_ptrarray_free_fn_set(list, free);
  return 0;
}

/* Clears every pair (its record freed), then lets the list's free
** function free the pairs; the storage stays. 0. */
int vqi_default_cat_list_clear(vq_session* h, vq_ptrarray* list) {
  if (!list) return 0;
  int32_t count = vqi_ptrarray_count(list);
  for (int32_t i = 0; i < count; i++)
    vqi_default_cat_clear(h, static_cast<vq_cat_likelihood*>(vqi_ptrarray_get(list, i)));
  vqi_ptrarray_free_items(list);
  return 0;
}

/* Clears the list and frees its storage; the list may be initialised
** again. 0. */
int vqi_default_cat_list_free(vq_session* h, vq_ptrarray* list) {
  if (!list) return 0;
  vqi_default_cat_list_clear(h, list);
  vqi_ptrarray_destroy(list);
  return 0;
}

/* Appends a new pair of abbreviation (upper-cased and registered) and
** likelihood. 0, -600 or the registry's failure; on failure nothing is
** appended. */
int vqi_default_cat_list_append(vq_session* h, vq_ptrarray* list, const char* abbreviation,
                                uint32_t likelihood) {
  assert(list);
  vq_cat_likelihood* pair = static_cast<vq_cat_likelihood*>(malloc(sizeof *pair));
  if (!pair) return VQ_E_MEMORY;
  int rc = vqi_default_cat_init(h, pair, abbreviation, likelihood);
  if (rc >= 0 && vqi_ptrarray_append(list, pair) != 0) {
    vqi_default_cat_clear(h, pair);
    rc = VQ_E_MEMORY;
  }
  if (rc < 0) {
    free(pair);
    return rc;
  }
  return 0;
}

/*
** Appends a copy of every pair of source to destination, in order. When a
** pair cannot be made or appended, destination is cleared and its storage
** freed, and the failure returned. 0, -600 or the registry's failure.
*/
int vqi_default_cat_list_copy(vq_session* h, const vq_ptrarray* source, vq_ptrarray* destination) {
  assert(source && destination);
  int32_t count = vqi_ptrarray_count(source);
  for (int32_t i = 0; i < count; i++) {
    const vq_cat_likelihood* from =
        static_cast<const vq_cat_likelihood*>(vqi_ptrarray_get(source, i));
    vq_cat_likelihood* pair = static_cast<vq_cat_likelihood*>(malloc(sizeof *pair));
    int rc = pair ? vqi_default_cat_copy(h, from, pair) : VQ_E_MEMORY;
    if (rc >= 0 && vqi_ptrarray_append(destination, pair) != 0) {
      vqi_default_cat_clear(h, pair);
      rc = VQ_E_MEMORY;
    }
    if (rc < 0) {
      free(pair);
      vqi_default_cat_list_free(h, destination);
      return rc;
    }
  }
  return 0;
}

/* Clears the pair at position and takes it out of the list (the pair is
** freed). -800 unless 0 <= position < count. */
int vqi_default_cat_list_delete(vq_session* h, vq_ptrarray* list, int32_t position) {
  assert(list);
  if (position < 0 || position >= vqi_ptrarray_count(list)) return VQ_E_RANGE;
  vq_cat_likelihood* pair = static_cast<vq_cat_likelihood*>(vqi_ptrarray_get(list, position));
  vqi_default_cat_clear(h, pair);
  /* Pairs are distinct allocations, so the first equal element is this one. */
  vqi_ptrarray_remove(list, pair);
  free(pair);
  return 0;
}

/* The document of the first include of doc whose document has the file
** type, or none. */
static const vq_xml* include_by_file_type(const vq_xml* doc, const char* file_type) {
  for (int32_t i = 0; i < doc->include_count; i++) {
    const vq_xml* child = doc->includes[i].doc;
    if (child && strcmp(child->file_type, file_type) == 0) return child;
  }
  return nullptr;
}

/*
** Appends the pairs of doc's default-category element: the first include
** whose document has the file type "Deflt Cat List". None: 0 and the list
** unchanged. A missing "Category" or "Likelihood" column gives -300. Each
** record (empty slots passed over) becomes a pair of its "Category" text
** and "Likelihood" number; a pair that cannot be allocated gives -600
** with message 29; a pair that cannot be made or appended ends the reading
** with its failure. Pairs read before a failure stay in the list.
*/
int vqi_default_cat_list_read(vq_session* h, vq_ptrarray* list, const vq_xml* doc) {
  assert(list && doc);
  const vq_xml* cats = include_by_file_type(doc, VQ_DEFAULT_CATS_FILE_TYPE);
  if (!cats) return 0;
  int32_t cat_col = -1, like_col = -1;
  if (vqi_xml_col_index_get(cats, VQ_DEFAULT_CATS_COL_CATEGORY, &cat_col) != 0 ||
      vqi_xml_col_index_get(cats, VQ_DEFAULT_CATS_COL_LIKELIHOOD, &like_col) != 0)
    return VQ_E_CONTENT;
  for (int32_t r = 0; r < cats->data_length; r++) {
    const vq_xml_rec* rec = &cats->records[r];
    if (!rec->key) continue;
    const char* abbreviation = "";
    uint32_t likelihood = 0;
    if (rec->fields) {
      const vq_xml_field* cat = &rec->fields[cat_col];
      const vq_xml_field* like = &rec->fields[like_col];
      if (cat->type == VQ_XML_TYPE_STRING && cat->text) abbreviation = cat->text;
      if (like->type == VQ_XML_TYPE_INT) likelihood = (uint32_t)like->number;
    }
    vq_cat_likelihood* pair = static_cast<vq_cat_likelihood*>(malloc(sizeof *pair));
    if (!pair)
      return VQI_ERROR(h, VQ_E_MEMORY, VQ_MSG_CAT_MEMORY,
                       "Allocating memory for default category.");
    int rc = vqi_default_cat_init(h, pair, abbreviation, likelihood);
    if (rc >= 0 && vqi_ptrarray_append(list, pair) != 0) rc = VQ_E_MEMORY;
    if (rc < 0) {
      vqi_default_cat_clear(h, pair);
      free(pair);
      return rc;
    }
  }
  return 0;
}

/*
** Embeds a "Deflt Cat List" document (version "7.0", columns "Category"
** string and "Likelihood" int, one record without key and value per pair
** in list order) into doc under the include name "Deflt Cat List". Nothing
** for an empty list. A pair without a record writes an empty category. On
** failure the new document is freed. 0, -600 or the model's failure.
*/
int vqi_default_cat_list_write(vq_session* h, const vq_ptrarray* list, vq_xml* doc) {
  assert(list && doc);
  int32_t count = vqi_ptrarray_count(list);
  if (count == 0) return 0;
  vq_xml* cats = nullptr;
  int rc = vqi_xml_create(h, VQ_DEFAULT_CATS_FILE_TYPE, VQ_DEFAULT_CATS_VERSION, &cats);
  if (rc < 0) return rc;
  rc = vqi_xml_addcol(h, cats, VQ_DEFAULT_CATS_COL_CATEGORY, VQ_XML_TYPE_STRING);
  if (rc >= 0) rc = vqi_xml_addcol(h, cats, VQ_DEFAULT_CATS_COL_LIKELIHOOD, VQ_XML_TYPE_INT);
  for (int32_t i = 0; i < count && rc >= 0; i++) {
    const vq_cat_likelihood* pair =
        static_cast<const vq_cat_likelihood*>(vqi_ptrarray_get(list, i));
    vq_xml_field fields[2];
    fields[0].type = VQ_XML_TYPE_STRING;
    fields[0].text = const_cast<char*>(pair->category ? pair->category->abbreviation : "");
    fields[1].type = VQ_XML_TYPE_INT;
    fields[1].number = (int32_t)pair->likelihood;
    rc = vqi_xml_addrec(h, cats, nullptr, nullptr, fields);
  }
  if (rc >= 0) rc = vqi_xml_addref(h, doc, VQ_DEFAULT_CATS_FILE_TYPE, VQ_XML_REF_EMBEDDED, cats);
  if (rc < 0) {
    vqx_xml_free(h, cats);
    return rc;
  }
  return 0;
}
