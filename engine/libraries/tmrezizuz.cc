/*
** RezizuZ libraries: the library record kept with a stub, its
** initialisation, loader and unloader, registration and requests through
** the library manager, the library's document (reading and writing), the
** edit cache of edit handles (a library's file as it was loaded), and the
** run used by match codes. The rule engine is in tmrezeng.cc; see
** vqi_rezizuz.h.
**
** Tested by rezizuz_library_test.cc.
*/
#include <assert.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_libkind.h"
#include "vqi_rc.h"
#include "vqi_rezizuz.h"
#include "vqi_trace.h"
#include "vqi_util.h"
#include "vqi_workareas.h"
#include "vqi_xml.h"

static const char VQ_MODULE[] = "tmrezizuz";

/* ---- the library record ------------------------------------------------ */

/* See vqi_rezizuz.h: the record pointer is kept in the stub's kind part. */
vq_rezizuz* vqi_rezizuz_data(vq_library_stub* stub) {
  return (vq_rezizuz*)vqi_libkind_data(stub);
}

/* Frees the tree (when compiled) and the raw rules; the record stays. */
static void rules_free(vq_rezizuz* lib) {
  if (lib->state == VQ_REZIZUZ_COMPILED) vqi_phx_tree_free(lib->fsm_root);
  lib->fsm_root = NULL;
  vqi_phx_table_free(lib->table);
  lib->table = NULL;
  vqi_phx_raw_holder_free(lib->raw_rules);
  lib->raw_rules = NULL;
}

/* See vqi_rezizuz.h. A record that held rules lets them go first. */
int vqi_rezizuz_init(vq_session* h, vq_library_stub* stub) {
  (void)h;
  assert(stub != NULL);
  vq_rezizuz* lib = vqi_rezizuz_data(stub);
  if (!lib) {
    lib = (vq_rezizuz*)calloc(1, sizeof *lib);
    if (!lib) return VQ_E_MEMORY;
    vqi_libkind_data_set(stub, lib);
  } else {
    rules_free(lib);
  }
  lib->stub = stub;
  lib->state = VQ_REZIZUZ_OPEN;
  lib->rule_count = 0;
  lib->fsm_root = NULL;
  lib->table = NULL;
  lib->raw_rules = vqi_phx_raw_holder_create();
  vqi_vault_info_init(&lib->vault);
  return lib->raw_rules ? 0 : VQ_E_MEMORY;
}

/* ---- the edit cache -------------------------------------------------------- */

/* Frees one edit record with every rule's texts. */
static void edit_record_free(vq_rezizuz_edit_record* record) {
  if (!record) return;
  for (uint32_t i = 0; i < record->rule_count; i++) {
    free(record->rules[i].search_for);
    free(record->rules[i].replace_with);
  }
  free(record->rules);
  free(record);
}

/* The handle's edit cache, or none (run-time handles have none). */
static vq_rezizuz_edit_cache* edit_cache(vq_session* h) {
  if (!h || !vqi_is_edit(h)) return NULL;
  return (vq_rezizuz_edit_cache*)h->rezizuz_edit_cache;
}

/* Makes an edit handle's cache around a text-keyed table (keys copied).
** 0 and *cache, -600 or the table's code. */
int vqi_rezizuz_edit_cache_create(void** cache) {
  *cache = NULL;
  vq_rezizuz_edit_cache* c = (vq_rezizuz_edit_cache*)calloc(1, sizeof *c);
  if (!c) return VQ_E_MEMORY;
  int rc = vqi_hash_init(&c->table, VQ_HASH_TEXT, 1, 0);
  if (rc != 0) {
    free(c);
    return rc;
  }
  *cache = c;
  return 0;
}

/* Frees every record of the cache, the table and the cache; none is
** accepted. 0. */
int vqi_rezizuz_edit_cache_free(void* cache) {
  vq_rezizuz_edit_cache* c = (vq_rezizuz_edit_cache*)cache;
  if (!c) return 0;
  for (vq_hash_entry* e = c->table.head; e; e = e->next)
    edit_record_free((vq_rezizuz_edit_record*)e->value);
  vqi_hash_destroy(&c->table);
  free(c);
  return 0;
}

/* See vqi_rezizuz.h. */
const vq_rezizuz_edit_record* vqi_rezizuz_edit_record_get(vq_session* h, const char* name) {
  vq_rezizuz_edit_cache* c = edit_cache(h);
  if (!c || !name) return NULL;
  return (const vq_rezizuz_edit_record*)vqi_hash_get(&c->table, name, -1);
}

/* The text of string column c of rec ("" when missing). */
static const char* field_text(const vq_xml* doc, const vq_xml_rec* rec, int32_t c) {
  if (c < 0 || c >= doc->width || !rec->fields) return "";
  if (rec->fields[c].type != VQ_XML_TYPE_STRING || !rec->fields[c].text) return "";
  return rec->fields[c].text;
}

/* The number of int column c of rec, or deflt when missing. */
static int32_t field_number(const vq_xml* doc, const vq_xml_rec* rec, int32_t c, int32_t deflt) {
  if (c < 0 || c >= doc->width || !rec->fields) return deflt;
  if (rec->fields[c].type != VQ_XML_TYPE_INT) return deflt;
  return rec->fields[c].number;
}

/* The column indexes of the four rule columns (-1 when missing). */
typedef struct rule_columns {
  int32_t search, replace, priority, flags;
} rule_columns;

static rule_columns columns_of(const vq_xml* doc) {
  rule_columns c;
  if (vqi_xml_col_index_get(doc, VQ_REZIZUZ_COL_SEARCH, &c.search) != 0) c.search = -1;
  if (vqi_xml_col_index_get(doc, VQ_REZIZUZ_COL_REPLACE, &c.replace) != 0) c.replace = -1;
  if (vqi_xml_col_index_get(doc, VQ_REZIZUZ_COL_PRIORITY, &c.priority) != 0) c.priority = -1;
  if (vqi_xml_col_index_get(doc, VQ_REZIZUZ_COL_FLAGS, &c.flags) != 0) c.flags = -1;
  return c;
}

/* A record of doc's rules as read, with lib's locale. None without
** memory. */
static vq_rezizuz_edit_record* edit_record_build(const vq_rezizuz* lib, const vq_xml* doc) {
  vq_rezizuz_edit_record* record = (vq_rezizuz_edit_record*)calloc(1, sizeof *record);
  if (!record) return NULL;
  vqi_locale_info_copy(&lib->locale, &record->locale);
  uint32_t count = 0;
  for (int32_t i = 0; i < doc->data_length; i++)
    if (doc->records[i].key) count++;
  if (count == 0) return record;
  record->rules = (vq_rezizuz_edit_rule*)calloc(count, sizeof *record->rules);
  if (!record->rules) {
    free(record);
    return NULL;
  }
  rule_columns c = columns_of(doc);
  for (int32_t i = 0; i < doc->data_length; i++) {
    const vq_xml_rec* rec = &doc->records[i];
    if (!rec->key) continue;
    vq_rezizuz_edit_rule* rule = &record->rules[record->rule_count++];
    rule->priority = VQ_REZIZUZ_PRIORITY_DEFAULT;
    rule->flags = 0;
    rule->search_for = vqi_strdup(field_text(doc, rec, c.search));
    rule->replace_with = vqi_strdup(field_text(doc, rec, c.replace));
    if (!rule->search_for || !rule->replace_with) {
      edit_record_free(record);
      return NULL;
    }
    rule->priority = (uint32_t)field_number(doc, rec, c.priority, VQ_REZIZUZ_PRIORITY_DEFAULT);
    rule->flags = (uint32_t)field_number(doc, rec, c.flags, 0);
  }
  return record;
}

/* See vqi_rezizuz.h. */
int vqi_rezizuz_edit_record_add(vq_session* h, vq_rezizuz* lib, const vq_xml* doc) {
  vq_rezizuz_edit_cache* c = edit_cache(h);
  if (!c) return 0;
  const char* name = lib->stub->name;
  if (vqi_hash_get(&c->table, name, -1)) return 0;
  vq_rezizuz_edit_record* record = edit_record_build(lib, doc);
  if (!record) return VQ_E_MEMORY;
  void* old = NULL;
  vqi_hash_put_ex(&c->table, name, -1, record, &old);
  if (old == record) {
    edit_record_free(record);
    return VQ_E_MEMORY;
  }
  return 0;
}

/* Removes and frees the handle's edit record of the name. */
static void edit_record_remove(vq_session* h, const char* name) {
  vq_rezizuz_edit_cache* c = edit_cache(h);
  if (!c) return;
  edit_record_free((vq_rezizuz_edit_record*)vqi_hash_remove(&c->table, name, -1));
}

/* ---- loading and unloading ------------------------------------------------------ */

/* Frees the tree, the raw rules and the record; on an edit handle the edit
** record of the library's name goes too. 0. */
int vqi_rezizuz_unloader(vq_session* h, vq_library_stub* stub, vq_library_arg* arg) {
  (void)arg;
  if (!stub) return 0;
  vq_rezizuz* lib = vqi_rezizuz_data(stub);
  if (lib) {
    rules_free(lib);
    free(lib);
    vqi_libkind_data_set(stub, NULL);
  }
  edit_record_remove(h, stub->name);
  return 0;
}

/* See vqi_rezizuz.h. */
int vqi_rezizuz_from_document(vq_session* h, vq_rezizuz* lib, const vq_xml* doc) {
  assert(lib != NULL && lib->stub != NULL && doc != NULL);
  vq_library_stub* stub = lib->stub;
  int rc = vqi_library_version_read(h, stub, doc);
  if (rc < 0) return rc;
  rc = vqi_library_owner_read(h, stub, doc);
  if (rc < 0) return rc;
  rc = vqi_locale_info_read(h, doc, &lib->locale);
  if (rc < 0) return VQI_ERROR(h, rc, VQ_MSG_REZIZUZ_LOCALE, stub->name);
  rc = vqi_vault_info_read(h, doc, &lib->vault);
  if (rc < 0) return rc;
  rule_columns c = columns_of(doc);
  for (int32_t i = 0; i < doc->data_length; i++) {
    const vq_xml_rec* rec = &doc->records[i];
    if (!rec->key) continue;
    rc = vqi_phx_rule_add(h, lib, field_text(doc, rec, c.search), field_text(doc, rec, c.replace),
                          field_number(doc, rec, c.priority, VQ_REZIZUZ_PRIORITY_DEFAULT),
                          (uint32_t)field_number(doc, rec, c.flags, 0));
    if (rc < 0) return rc;
  }
  return vqi_phx_compile(h, lib);
}

/* See vqi_rezizuz.h. The lock object (load_arg, may be none) holds the
** file lock under which the file is read. On failure the library's data
** goes, its reference is dropped once and the lock object's file locks are
** released. */
int vqi_rezizuz_loader(vq_session* h, vq_library_stub* stub, uintptr_t load_arg,
                       vq_library_arg* arg) {
  static const char fn[] = "vqi_rezizuz_loader";
  (void)arg;
  vq_lock* lock = (vq_lock*)load_arg;
  if (VQI_TRACING(h)) vqi_trace(h, 0, VQ_MODULE, fn, "Entry, name=%s", stub->name);
  vq_xml* doc = NULL;
  int rc = vqi_xml_read_locked(h, stub->name, VQ_XML_SCRAMBLED, lock, &doc);
  if (rc >= 0 && !doc) rc = VQ_E_CONTENT;
  if (rc >= 0) rc = vqi_rezizuz_init(h, stub);
  if (rc >= 0) rc = vqi_rezizuz_from_document(h, vqi_rezizuz_data(stub), doc);
  if (rc >= 0) rc = vqi_rezizuz_edit_record_add(h, vqi_rezizuz_data(stub), doc);
  vqx_xml_free(h, doc);
  if (rc < 0) {
    vqi_rezizuz_unloader(h, stub, NULL);
    vqi_rezizuz_unref(h, stub);
    if (lock) vqi_lock_release(h, lock);
  } else {
    rc = 0;
  }
  if (VQI_TRACING(h)) vqi_trace(h, 0, VQ_MODULE, fn, "Exit, rc=%d", rc);
  return rc;
}

/* See vqi_rezizuz.h. The manager's 100 (registered before) and other
** non-negative results become 0; the name's import warning is not passed
** on. */
int vqi_rezizuz_instantiate(vq_session* h, const char* name, vq_lock* lock, uint32_t* index,
                            uint32_t convert) {
  *index = VQ_LIB_NO_INDEX;
  if (!name) return VQ_E_ARG;
  char* buffer = (char*)malloc(VQ_IMPORT_NAME_BUFFER);
  if (!buffer) return VQ_E_MEMORY;
  int rc = vqi_string_import_name(h, name, buffer, convert ? VQ_STR_CONVERT : 0);
  if (rc >= 0) {
    vq_library_loader loader;
    memset(&loader, 0, sizeof loader);
    loader.load = vqi_rezizuz_loader;
    loader.unload = vqi_rezizuz_unloader;
    loader.load_arg = (uintptr_t)lock;
    rc = vqi_library_instantiate(h, VQ_LIB_REZIZUZ, buffer, &loader, index);
  }
  free(buffer);
  return rc < 0 ? rc : 0;
}

/* Gives a loaded stub without a record (made in memory, or let go by its
** last reference) an empty open one, under the write lock. */
static int record_ensure(vq_session* h, uint32_t index, vq_library_stub* stub) {
  if (vqi_rezizuz_data(stub)) return 0;
  vq_library_stub* again = NULL;
  int rc = vqi_library_request(h, VQ_LIB_REZIZUZ, index, VQ_LIB_MODE_EDIT, &again);
  if (rc < 0) return rc;
  if (!vqi_rezizuz_data(again)) rc = vqi_rezizuz_init(h, again);
  vqi_library_release(h, again, VQ_LIB_MODE_EDIT);
  return rc;
}

/* See vqi_rezizuz.h. */
int vqi_rezizuz_get(vq_session* h, uint32_t index, vq_rezizuz** out) {
  *out = NULL;
  vq_library_stub* stub = NULL;
  int rc = vqi_library_request(h, VQ_LIB_REZIZUZ, index, VQ_LIB_MODE_READ, &stub);
  if (rc < 0) return rc;
  vqi_library_release(h, stub, VQ_LIB_MODE_READ);
  rc = record_ensure(h, index, stub);
  if (rc < 0) return rc;
  *out = vqi_rezizuz_data(stub);
  return 0;
}

/* See vqi_rezizuz.h. */
int vqi_rezizuz_request(vq_session* h, uint32_t index, vq_rezizuz** out) {
  *out = NULL;
  vq_library_stub* stub = NULL;
  int rc = vqi_library_request(h, VQ_LIB_REZIZUZ, index, VQ_LIB_MODE_EDIT, &stub);
  if (rc < 0) return rc;
  if (!vqi_rezizuz_data(stub)) {
    rc = vqi_rezizuz_init(h, stub);
    if (rc < 0) {
      vqi_library_release(h, stub, VQ_LIB_MODE_EDIT);
      return rc;
    }
  }
  *out = vqi_rezizuz_data(stub);
  return 0;
}

/* See vqi_rezizuz.h. */
int vqi_rezizuz_release(vq_session* h, vq_rezizuz* lib) {
  return vqi_library_release(h, lib->stub, VQ_LIB_MODE_EDIT);
}

/* ---- documents -------------------------------------------------------------------- */

/* See vqi_rezizuz.h. A space rule is written with the search text it was
** given; texts are UTF-8 of at most 1024 bytes. */
int vqi_rezizuz_to_document(vq_session* h, vq_rezizuz* lib, vq_xml** out) {
  *out = NULL;
  vq_xml* doc = NULL;
  int rc = vqi_xml_create(h, VQ_REZIZUZ_FILE_TYPE, VQ_REZIZUZ_FILE_VERSION, &doc);
  if (rc < 0) return rc;
  const vq_library_stub* stub = lib->stub;
  rc = vqi_xml_addcol(h, doc, VQ_REZIZUZ_COL_SEARCH, VQ_XML_TYPE_STRING);
  if (rc >= 0) rc = vqi_xml_addcol(h, doc, VQ_REZIZUZ_COL_REPLACE, VQ_XML_TYPE_STRING);
  if (rc >= 0) rc = vqi_xml_addcol(h, doc, VQ_REZIZUZ_COL_PRIORITY, VQ_XML_TYPE_INT);
  if (rc >= 0) rc = vqi_xml_addcol(h, doc, VQ_REZIZUZ_COL_FLAGS, VQ_XML_TYPE_INT);
  if (rc >= 0 && stub->version[0])
    rc = vqi_xml_addprop_versioned(h, doc, VQ_REZIZUZ_PROP_VERSION, "Version", stub->version);
  if (rc >= 0 && stub->owner[0])
    rc = vqi_xml_addprop_versioned(h, doc, VQ_REZIZUZ_PROP_VERSION, "Owner", stub->owner);
  if (rc >= 0) rc = vqi_locale_info_write(h, &lib->locale, doc);
  if (rc >= 0) rc = vqi_vault_info_write(h, doc, &lib->vault);
  const vq_phx_raw_holder* holder = lib->raw_rules;
  char search[VQ_REZIZUZ_TEXT_BUFFER], replace[VQ_REZIZUZ_TEXT_BUFFER];
  for (uint32_t i = 0; rc >= 0 && holder && i < holder->count; i++) {
    const vq_phx_raw_rule* rule = holder->rules[i];
    if (rule->derived) continue;
    const uint32_t* given = rule->given_search ? rule->given_search : rule->search;
    uint32_t n = 0;
    while (given[n]) n++;
    vqi_phx_encode(given, n, search, sizeof search);
    vqi_phx_encode(rule->replace, rule->replace_length, replace, sizeof replace);
    vq_xml_field fields[4];
    fields[0].type = VQ_XML_TYPE_STRING;
    fields[0].text = search;
    fields[1].type = VQ_XML_TYPE_STRING;
    fields[1].text = replace;
    fields[2].type = VQ_XML_TYPE_INT;
    fields[2].number = rule->priority;
    fields[3].type = VQ_XML_TYPE_INT;
    fields[3].number = (int32_t)rule->flags;
    rc = vqi_xml_addrec(h, doc, "", NULL, fields);
  }
  if (rc < 0) {
    vqx_xml_free(h, doc);
    return rc;
  }
  *out = doc;
  return 0;
}

/* See vqi_rezizuz.h. */
int vqi_rezizuz_save_locked(vq_session* h, vq_rezizuz* lib, vq_lock* lock) {
  vq_xml* doc = NULL;
  int rc = vqi_rezizuz_to_document(h, lib, &doc);
  if (rc < 0) return rc;
  rc = vqi_xml_write_locked(h, VQ_XML_SCRAMBLED, VQ_ENCODING_UTF8, lock, doc);
  vqx_xml_free(h, doc);
  return rc < 0 ? rc : 0;
}

/* ---- the match-code run ---------------------------------------------------------- */

/* See vqi_rezizuz.h. */
int vqi_rezizuz_apply(vq_session* h, const vq_rezizuz* lib, const char* input, char* output) {
  int rc = vqi_phx_execute(h, lib, (vq_rezizuz_context*)h->rezizuz_context, input, output,
                           VQ_REZIZUZ_TEXT_MAX);
  output[VQ_REZIZUZ_TEXT_MAX] = 0;
  return rc;
}
