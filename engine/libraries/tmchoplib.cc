/*
** The chopper library kind: the chopper record kept with a stub of type 0,
** the two built-in choppers every handle owns, registration and requests
** through the library manager, the loader and unloader, the "Chopping
** Table" document (built and read), saving, and the back ends of the
** library, property and metadata-item exports of the chopper family.
**
** Tested by chop_test.cc.
*/
#include <assert.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_chop.h"
#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_file.h"
#include "vqi_libkind.h"
#include "vqi_lock.h"
#include "vqi_rc.h"
#include "vqi_trace.h"
#include "vqi_util.h"
#include "vqi_vocab.h"
#include "vqi_xml.h"
#include "vqi_xmlops.h"
#include "vqi_zmei.h"
#include "vqx.h"

static const char VQ_MODULE[] = "tmchoplib";

#define FILE_TYPE "Chopping Table"
#define FILE_VERSION "7.0"
#define PROP_VERSION "9.0"
#define CHOPPER_DIR "chopinfo"
#define BUILTIN_DESCRIPTION "For internal use only"
#define GLOBAL_CODE 800010

/* ---- the record ------------------------------------------------------------- */

const char* vqi_chopper_name(const vq_chopper* chopper) {
  if (!chopper) return "";
  return chopper->stub ? chopper->stub->name : chopper->builtin_name;
}

/* The record pointer kept in the stub's kind part; none before one was made. */
vq_chopper* vqi_chopper_of_stub(vq_library_stub* stub) {
  return (vq_chopper*)vqi_libkind_data(stub);
}

/* Empty vault and locale information, the default table, no rules. The
** stub and built-in fields stay. 0 or -600. */
int vqi_chopper_init(vq_chopper* chopper) {
  assert(chopper != NULL);
  vqi_vault_info_init(&chopper->vault);
  vqi_locale_info_init(&chopper->locale);
  vqi_chopper_rules_init(&chopper->rules);
  return vqi_chopper_table_init(&chopper->table);
}

/* Frees the table entries and the rules (their vocabulary references
** dropped through h when given); the table-edit mark is cleared. 0. */
int vqi_chopper_clear_h(vq_session* h, vq_chopper* chopper) {
  if (!chopper) return 0;
  vqi_chopper_table_free(&chopper->table);
  vqi_chopper_rules_free_h(h, &chopper->rules);
  return 0;
}

int vqi_chopper_clear(vq_chopper* chopper) { return vqi_chopper_clear_h(NULL, chopper); }

/* A new heap record for stub, initialised. 0 or -600. */
static int record_make(vq_library_stub* stub, vq_chopper** out) {
  *out = NULL;
  vq_chopper* chopper = (vq_chopper*)calloc(1, sizeof *chopper);
  if (!chopper) return VQ_E_MEMORY;
  chopper->stub = stub;
  int rc = vqi_chopper_init(chopper);
  if (rc < 0) {
    vqi_chopper_clear(chopper);
    free(chopper);
    return rc;
  }
  *out = chopper;
  return 0;
}

/* ---- built-in choppers ---------------------------------------------------------- */

/* -3 the whitespace-and-CJK chopper, -1 and -2 the whitespace-only one;
** -802 for another index, -600. */
int vqi_chopper_builtin_create(int32_t index, vq_chopper** out) {
  *out = NULL;
  const char* name;
  if (index == -1 || index == -2)
    name = VQ_CHOPPER_WS_ONLY_NAME;
  else if (index == -3)
    name = VQ_CHOPPER_WS_CJK_NAME;
  else
    return VQ_E_ARG;
  vq_chopper* chopper = NULL;
  int rc = record_make(NULL, &chopper);
  if (rc < 0) return rc;
  chopper->builtin_index = index == -1 ? -2 : index;
  vqi_strlcpy(chopper->builtin_name, name, sizeof chopper->builtin_name);
  vqi_locale_info_set_raw(&chopper->locale, "GB", "Global", GLOBAL_CODE);
  vqi_vault_info_set(&chopper->vault, name, BUILTIN_DESCRIPTION);
  *out = chopper;
  return 0;
}

int vqi_chopper_builtin_get(vq_session* h, int32_t index, vq_chopper** out) {
  *out = NULL;
  if (index == -1 || index == -2)
    *out = h->chopper_ws_only;
  else if (index == -3)
    *out = h->chopper_ws_cjk;
  else
    return VQ_E_ARG;
  return *out ? 0 : VQ_E_STATE;
}

int vqi_chopper_builtin_free(vq_chopper* chopper) {
  if (!chopper) return 0;
  vqi_chopper_clear(chopper);
  free(chopper);
  return 0;
}

/* ---- registration and requests ---------------------------------------------------- */

/* Registers the chopper of name (UTF-8) with the loader, lock (may be
** none) handed to it. 0 or the manager's failure; *index. */
int vqi_chopper_instantiate(vq_session* h, const char* name, vq_lock* lock, uint32_t* index) {
  *index = VQ_LIB_NO_INDEX;
  if (!name) return VQ_E_ARG;
  vq_library_loader loader;
  memset(&loader, 0, sizeof loader);
  loader.load = vqi_chopper_load;
  loader.unload = vqi_chopper_unload;
  loader.load_arg = (uintptr_t)lock;
  int rc = vqi_library_instantiate(h, VQ_LIB_CHOPPER, name, &loader, index);
  return rc < 0 ? rc : 0;
}

/* A chopper for reading: a built-in for -1..-3, else the library of that
** index, requested and released at once (loaded on first use). A stub
** made in memory without a record gets one. */
int vqi_chopper_get(vq_session* h, int32_t index, vq_chopper** out) {
  *out = NULL;
  if (index < 0) return vqi_chopper_builtin_get(h, index, out);
  vq_library_stub* stub = NULL;
  int rc = vqi_library_request(h, VQ_LIB_CHOPPER, (uint32_t)index, VQ_LIB_MODE_READ, &stub);
  if (rc < 0) return rc;
  vq_chopper* chopper = vqi_chopper_of_stub(stub);
  vqi_library_release(h, stub, VQ_LIB_MODE_READ);
  if (!chopper) return VQ_E_STATE;
  *out = chopper;
  return 0;
}

/* A chopper for editing: the write lock is held until vqi_chopper_release.
** Built-ins cannot be edited (-800). */
int vqi_chopper_request(vq_session* h, int32_t index, vq_chopper** out) {
  *out = NULL;
  if (index < 0) return VQ_E_RANGE;
  vq_library_stub* stub = NULL;
  int rc = vqi_library_request(h, VQ_LIB_CHOPPER, (uint32_t)index, VQ_LIB_MODE_EDIT, &stub);
  if (rc < 0) return rc;
  vq_chopper* chopper = vqi_chopper_of_stub(stub);
  if (!chopper) {
    rc = record_make(stub, &chopper);
    if (rc < 0) {
      vqi_library_release(h, stub, VQ_LIB_MODE_EDIT);
      return rc;
    }
    vqi_libkind_data_set(stub, chopper);
  }
  *out = chopper;
  return 0;
}

int vqi_chopper_release(vq_session* h, vq_chopper* chopper) {
  if (!chopper || !chopper->stub) return 0;
  return vqi_library_release(h, chopper->stub, VQ_LIB_MODE_EDIT);
}

/* The field of a switch. */
static uint32_t* switch_field(vq_chopper* chopper, uint32_t which) {
  switch (which) {
    case VQ_CHOPPER_SWITCH_RULES: return &chopper->rules.rules_enabled;
    case VQ_CHOPPER_SWITCH_TABLE: return &chopper->table.use_table;
    default: assert(which == VQ_CHOPPER_SWITCH_IMPSEP); return &chopper->table.implicit_separation;
  }
}

int vqi_chopper_switch_get(vq_session* h, int32_t index, uint32_t which, int32_t* value) {
  vq_chopper* chopper = NULL;
  int rc = vqi_chopper_get(h, index, &chopper);
  if (rc < 0) return rc;
  uint32_t on = *switch_field(chopper, which);
  *value = which == VQ_CHOPPER_SWITCH_IMPSEP ? (on ? 1 : 0) : (int32_t)on;
  return 0;
}

int vqi_chopper_switch_set(vq_session* h, int32_t index, uint32_t which, int32_t value) {
  vq_chopper* chopper = NULL;
  int rc = vqi_chopper_request(h, index, &chopper);
  if (rc < 0) return rc;
  if (which == VQ_CHOPPER_SWITCH_IMPSEP) {
    chopper->table.implicit_separation = value ? 1 : 0;
    chopper->table.separation = value ? &vqi_chop_matrix_on : &vqi_chop_matrix_off;
    vqi_chopper_table_steps_make(&chopper->table);
  } else {
    *switch_field(chopper, which) = (uint32_t)value;
  }
  vqi_chopper_release(h, chopper);
  return 0;
}

int vqi_chopper_get_edit(vq_session* h, int32_t index, vq_chopper** out) {
  return vqi_chopper_request(h, index, out);
}

int vqi_chopper_release_edit(vq_session* h, vq_chopper* chopper) {
  return vqi_chopper_release(h, chopper);
}

/* ---- the document ------------------------------------------------------------------ */

/*
** The "Chopping Table" document of a chopper: version and owner, locale
** properties, "Encoding" "UTF-8", the character table, the rules and the
** vault properties. 0 and *out, or the failure (nothing handed out).
*/
int vqi_chopper_doc_build(vq_session* h, vq_chopper* chopper, vq_xml** out) {
  *out = NULL;
  if (!chopper) return VQ_E_ARG;
  vq_xml* doc = NULL;
  int rc = vqi_xml_create(h, FILE_TYPE, FILE_VERSION, &doc);
  if (rc < 0) return rc;
  vq_library_stub* stub = chopper->stub;
  if (stub && stub->version[0])
    rc = vqi_xml_addprop_versioned(h, doc, PROP_VERSION, "Version", stub->version);
  if (rc >= 0 && stub && stub->owner[0])
    rc = vqi_xml_addprop_versioned(h, doc, PROP_VERSION, "Owner", stub->owner);
  if (rc >= 0) rc = vqi_locale_info_write(h, &chopper->locale, doc);
  if (rc >= 0) rc = vqi_xml_addprop(h, doc, "Encoding", "UTF-8");
  if (rc >= 0) rc = vqi_chopper_table_write(h, &chopper->table, doc);
  if (rc >= 0) rc = vqi_chopper_rules_write(h, chopper, doc);
  if (rc >= 0) rc = vqi_vault_info_write(h, doc, &chopper->vault);
  if (rc < 0) {
    vqx_xml_free(h, doc);
    return rc;
  }
  *out = doc;
  return 0;
}

/* Takes a document into an initialised chopper: version, owner, locale
** (message 207 on failure), character table, rules, vault information. */
int vqi_chopper_doc_read(vq_session* h, vq_chopper* chopper, const vq_xml* doc) {
  if (!chopper || !doc) return VQ_E_ARG;
  int rc = 0;
  if (chopper->stub) {
    rc = vqi_library_version_read(h, chopper->stub, doc);
    if (rc < 0) return rc;
    rc = vqi_library_owner_read(h, chopper->stub, doc);
    if (rc < 0) return rc;
  }
  rc = vqi_locale_info_read(h, doc, &chopper->locale);
  if (rc < 0) return VQI_ERROR(h, rc, VQ_MSG_CHOP_LOCALE, vqi_chopper_name(chopper));
  rc = vqi_chopper_table_read(h, chopper, doc);
  if (rc < 0) return rc;
  rc = vqi_chopper_rules_read(h, chopper, doc);
  if (rc < 0) return rc;
  rc = vqi_vault_info_read(h, doc, &chopper->vault);
  return rc < 0 ? rc : 0;
}

/* Writes the chopper, scrambled, to the file that lock holds. */
int vqi_chopper_write(vq_session* h, vq_chopper* chopper, vq_lock* lock) {
  vq_xml* doc = NULL;
  int rc = vqi_chopper_doc_build(h, chopper, &doc);
  if (rc < 0) return rc;
  rc = vqi_xml_write_locked(h, VQ_XML_SCRAMBLED, VQ_ENCODING_UTF8, lock, doc);
  vqx_xml_free(h, doc);
  return rc;
}

/* ---- loader and unloader ---------------------------------------------------------------- */

/*
** Reads the chopper's file (under the lock object's file lock when one
** was given) into a new record. Failures of the read or the take-in are
** recorded with message 205, of the initialisation with 206; the record is
** then freed, the lock released and the stub stays not loaded.
*/
int vqi_chopper_load(vq_session* h, vq_library_stub* stub, uintptr_t load_arg,
                     vq_library_arg* arg) {
  static const char fn[] = "vqi_chopper_load";
  (void)arg;
  vq_lock* lock = (vq_lock*)load_arg;
  if (VQI_TRACING(h)) vqi_trace(h, 0, VQ_MODULE, fn, "Entry, name=%s", stub->name);
  vq_xml* doc = NULL;
  vq_chopper* chopper = NULL;
  int rc = vqi_xml_read_locked(h, stub->name, VQ_XML_SCRAMBLED, lock, &doc);
  if (rc >= 0 && !doc) rc = VQ_E_CONTENT;
  if (rc < 0) {
    (void)VQI_ERROR(h, rc, VQ_MSG_CHOP_LOAD, stub->name);
  } else {
    rc = record_make(stub, &chopper);
    if (rc < 0) {
      (void)VQI_ERROR(h, rc, VQ_MSG_CHOP_INIT, stub->name);
    } else {
      rc = vqi_chopper_doc_read(h, chopper, doc);
      if (rc < 0) (void)VQI_ERROR(h, rc, VQ_MSG_CHOP_LOAD, stub->name);
    }
  }
  vqx_xml_free(h, doc);
  if (rc < 0) {
    if (chopper) {
      vqi_chopper_clear_h(h, chopper);
      free(chopper);
    }
    if (lock) vqi_lock_release(h, lock);
  } else {
    vqi_libkind_data_set(stub, chopper);
    rc = 0;
  }
  if (VQI_TRACING(h)) vqi_trace(h, 0, VQ_MODULE, fn, "Exit, rc=%d", rc);
  return rc;
}

/* Frees the stub's record. 0. */
int vqi_chopper_unload(vq_session* h, vq_library_stub* stub, vq_library_arg* arg) {
  (void)arg;
  if (!stub) return 0;
  vq_chopper* chopper = vqi_chopper_of_stub(stub);
  if (chopper) {
    vqi_libkind_data_set(stub, NULL);
    vqi_chopper_clear_h(h, chopper);
    free(chopper);
  }
  return 0;
}

/* ---- vocabulary references in a document ----------------------------------------------- */

/* Writes into every "Vocab" cell of a vocabulary rule the new name of the
** first item of kind 5 whose name equals the cell and whose locale is not
** Global or whose new locale is locale_code. 0 or -600. */
int vqi_chopper_vocab_refs_rename(vq_session* h, vq_zmei_item* const* items, uint32_t count,
                                  int32_t locale_code, vq_xml* doc) {
  if (!doc || !items || count == 0) return 0;
  vq_xml* top = vqi_xml_ref_doc_get(doc, "Chopping Rules");
  vq_xml* list = top ? vqi_xml_ref_doc_get(top, "Rule List") : NULL;
  if (!list) return 0;
  int32_t c_method = -1, c_vocab = -1;
  if (vqi_xml_col_index_get(list, "Method", &c_method) != 0 ||
      vqi_xml_col_index_get(list, "Vocab", &c_vocab) != 0)
    return 0;
  for (int32_t i = 0; i < list->data_length; i++) {
    vq_xml_rec* rec = &list->records[i];
    if (!rec->fields) continue;
    const vq_xml_field* m = &rec->fields[c_method];
    const vq_xml_field* v = &rec->fields[c_vocab];
    if (m->type != VQ_XML_TYPE_STRING || !m->text || strcmp(m->text, "Vocab") != 0) continue;
    if (v->type != VQ_XML_TYPE_STRING || !v->text) continue;
    for (uint32_t k = 0; k < count; k++) {
      const vq_zmei_item* item = items[k];
      if (!item || item->kind != VQ_LIB_VOCAB || strcmp(item->name, v->text) != 0) continue;
      if (item->locale_code == GLOBAL_CODE && vqi_zmei_target_locale(item) != locale_code)
        continue;
      if (!item->new_name[0]) break;
      int rc = vqi_xml_setrecstring(h, list, i, c_vocab, item->new_name);
      if (rc < 0) return rc;
      break;
    }
  }
  return 0;
}

/* ---- the kind's record for the shared services ------------------------------------------ */

/* Reading and editing access for the shared services: the chopper record;
** reading answers for the built-ins -1..-3 too (the index comes back to its
** signed value). */
VQI_LIBKIND_RECORD_ACCESS(vq_chopper, vqi_chopper_get, vqi_chopper_request, vqi_chopper_release)

static const vq_libkind KIND = {VQ_LIB_CHOPPER,  CHOPPER_DIR,   kind_info,
                                kind_edit_begin, kind_edit_end, NULL,
                                vqx_chopper_vault_info_set, vqx_chopper_save, 0};

/* ---- back ends: library calls ------------------------------------------------------------- */

/* A new chopper in memory, named name, with the current locale's
** information; an existing name is not refused. */
int vqx_chopper_create(vq_session* handle, const char* name, int32_t* index) {
  *index = -1;
  uint32_t at = VQ_LIB_NO_INDEX;
  int warn = vqi_libkind_create(handle, VQ_LIB_CHOPPER, name, vqi_string_import_short, 1,
                                vqi_chopper_unload, &at);
  if (warn < 0) return warn;
  vq_chopper* chopper = NULL;
  int rc = vqi_chopper_request(handle, (int32_t)at, &chopper);
  if (rc < 0) return rc;
  vq_mrl_locale* entry = NULL;
  if (vqi_locale_current_get(handle, &entry) == 0 && entry)
    vqi_locale_info_set_raw(&chopper->locale, entry->iso_name, entry->description, entry->code);
  vqi_chopper_release(handle, chopper);
  *index = (int32_t)at;
  return warn;
}

/* Load and edit import the name as a path and register it. */
int vqx_chopper_load(vq_session* handle, const char* name, int32_t* index) {
  return vqi_libkind_register(handle, name, NULL, index, vqi_string_import_path,
                              vqi_chopper_instantiate);
}

int vqx_chopper_edit(vq_session* handle, const char* name, vq_lock* lock, int32_t* index) {
  return vqi_libkind_register(handle, name, lock, index, vqi_string_import_path,
                              vqi_chopper_instantiate);
}

/* Creates (or empties) the chopper file name in directory path, scrambled,
** and takes its file lock into lock when given. */
int vqx_chopper_edit_new(vq_session* handle, const char* path, const char* name, vq_lock* lock) {
  return vqi_libkind_edit_new(handle, path, name, lock, vqi_string_import_short,
                              vqi_string_import_short, NULL);
}

int vqx_chopper_save(vq_session* handle, int32_t index, vq_lock* lock) {
  if (index < 0) return VQ_E_RANGE;
  vq_chopper* chopper = NULL;
  int rc = vqi_chopper_get(handle, index, &chopper);
  if (rc < 0) return rc;
  return vqi_chopper_write(handle, chopper, lock);
}

int vqx_chopper_close(vq_session* handle, vq_lock* lock) {
  return vqi_libkind_close(handle, lock);
}

/* One reference less; the last one unloads the chopper. Built-ins: -800. */
int vqx_chopper_unload(vq_session* handle, int32_t index) {
  if (index < 0) return VQ_E_RANGE;
  return vqi_libkind_unload(handle, VQ_LIB_CHOPPER, (uint32_t)index, vqi_chopper_unref);
}

/* Owner; locale information (a built-in's included; setting it on a
** built-in: -800); vault information (an import failure is returned, else
** the first import warning). */
VQI_LIBKIND_OWNER_EXPORTS(chopper, VQ_LIB_CHOPPER)
VQI_LIBKIND_INFO_EXPORTS(chopper, &KIND, 0, VQ_LIBKIND_VAULT_WARN)

/* ---- back ends: metadata items ---------------------------------------------------------------- */

/* Count, names, description, locale, and freeing the prerequisites. */
VQI_LIBKIND_ZMEI_EXPORTS(chopper, &KIND)

/* One item (kind 5) per vocabulary rule, in list order. */
int vqx_chopper_zmei_prereqs_get(vq_session* handle, int32_t index, vq_zmei_item*** arr,
                                 int32_t* sz) {
  *arr = NULL;
  *sz = 0;
  int rc = vqi_libkind_index_check(handle, VQ_LIB_CHOPPER, index);
  if (rc < 0) return rc;
  vq_chopper* chopper = NULL;
  rc = vqi_chopper_get(handle, index, &chopper);
  if (rc < 0) return rc;
  const vq_ptrarray* list = &chopper->rules.rules;
  int32_t n = 0;
  for (int32_t i = 0; i < vqi_ptrarray_count(list); i++) {
    const vq_chopper_rule* r = (const vq_chopper_rule*)vqi_ptrarray_get(list, i);
    if (r->method == VQ_CHOPPER_METHOD_VOCAB) n++;
  }
  if (n == 0) return 0;
  vq_zmei_item** items = (vq_zmei_item**)calloc((size_t)n, sizeof *items);
  if (!items) return VQ_E_MEMORY;
  int32_t made = 0;
  for (int32_t i = 0; i < vqi_ptrarray_count(list); i++) {
    const vq_chopper_rule* r = (const vq_chopper_rule*)vqi_ptrarray_get(list, i);
    if (r->method != VQ_CHOPPER_METHOD_VOCAB) continue;
    vq_zmei_item* item = (vq_zmei_item*)calloc(1, sizeof *item);
    if (!item) {
      vqx_chopper_zmei_prereqs_free(handle, items, made);
      return VQ_E_MEMORY;
    }
    item->kind = VQ_LIB_VOCAB;
    item->flags = VQ_ZMEI_FLAG_LIBRARY;
    item->new_locale_code = VQ_ZMEI_SAME_LOCALE;
    const char* name = r->vocab_name ? r->vocab_name : "";
    vq_library_stub* stub = NULL;
    if (r->vocab != VQ_LIB_NO_INDEX && handle->mrl &&
        r->vocab < handle->mrl->libraries[VQ_LIB_VOCAB].count)
      stub = handle->mrl->libraries[VQ_LIB_VOCAB].stubs[r->vocab];
    if (stub) name = stub->name;
    vqi_strlcpy(item->name, name, sizeof item->name);
    vq_vocab* vocab = NULL;
    item->locale_code = (uint32_t)-1;
    if (stub && vqi_vocab_get(handle, r->vocab, &vocab) == 0 && vocab)
      item->locale_code = (uint32_t)vocab->locale.code;
    items[made++] = item;
  }
  *arr = items;
  *sz = made;
  return 0;
}

/* *ret 0 same, 1 different, 2 other locale or a vocabulary copied under a
** new name. */
int vqx_chopper_zmei_compare(vq_session* handle, vq_session* other, int32_t index,
                             int32_t other_index, vq_zmei_item** items, int32_t item_count,
                             int32_t* ret) {
  *ret = 0;
  if (!other) return VQ_E_ARG;
  if (index < 0 || other_index < 0) return VQ_E_RANGE;
  vq_chopper *a = NULL, *b = NULL;
  int rc = vqi_chopper_get(handle, index, &a);
  if (rc < 0) return rc;
  rc = vqi_chopper_get(other, other_index, &b);
  if (rc < 0) return rc;
  uint32_t differs = 0;
  if (a->stub && b->stub) vqi_library_version_differs(a->stub, b->stub->version, &differs);
  uint32_t status = differs ? 1 : 0;
  if (a->locale.code != b->locale.code) {
    *ret = 2;
    return 0;
  }
  uint32_t level = 0;
  rc = vqi_chopper_rules_compare(handle, other, &a->rules, &b->rules, items,
                                 item_count > 0 ? (uint32_t)item_count : 0, &level);
  if (rc < 0) return rc;
  if (level > status) status = level;
  rc = vqi_chopper_table_compare(handle, other, &a->table, &b->table, &level);
  if (level > status) status = level;
  *ret = (int32_t)status;
  return 0;
}

/* The topmost loaded ancestor of a locale code in h. */
static int topmost_ancestor(vq_session* h, int32_t code, int32_t* top) {
  *top = code;
  for (int guard = 0; guard < 64; guard++) {
    int32_t parent = -1;
    int rc = vqx_parent_locale_get(h, *top, &parent);
    if (rc < 0) return rc;
    if (parent == -1) return 0;
    *top = parent;
  }
  return 0;
}

/* The document of chopper source_index of source (see vqi_chopper_get). */
static int source_doc(vq_session* source, int32_t source_index, vq_xml** doc) {
  *doc = NULL;
  vq_chopper* from = NULL;
  int rc = vqi_chopper_get(source, source_index, &from);
  if (rc < 0) return rc;
  return vqi_chopper_doc_build(source, from, doc);
}

/* Empties the chopper held for editing and takes doc into it. */
static int doc_take(vq_session* h, vq_chopper* to, const vq_xml* doc) {
  vqi_chopper_clear_h(h, to);
  int rc = vqi_chopper_init(to);
  if (rc >= 0) rc = vqi_chopper_doc_read(h, to, doc);
  return rc;
}

/* Copies the source chopper into a new chopper named file that belongs to
** locale; *index_dst its index (-1 on failure). */
int vqx_chopper_zmei_copy(vq_session* handle, vq_session* source, int32_t source_index,
                          const char* file, const char* obj, int32_t locale_code,
                          vq_zmei_item** items, int32_t item_count, int32_t* index_dst) {
  *index_dst = -1;
  int rc = vqi_libkind_copy_check(source, VQ_LIB_CHOPPER, source_index);
  if (rc < 0) return rc;
  char object[VQ_IMPORT_SHORT_BUFFER];
  rc = vqi_string_import_short(handle, obj, object, VQ_STR_CONVERT);
  if (rc < 0) return rc;
  int32_t at = -1;
  rc = vqx_chopper_create(handle, file, &at);
  if (rc < 0) return rc;
  int32_t top = locale_code;
  rc = topmost_ancestor(handle, locale_code, &top);
  if (rc < 0) return rc;
  vq_xml* doc = NULL;
  rc = source_doc(source, source_index, &doc);
  if (rc < 0) return rc;
  rc = vqi_xml_vault_props_write(handle, object, (uint32_t)locale_code, doc);
  if (rc >= 0)
    rc = vqi_chopper_vocab_refs_rename(handle, items, item_count > 0 ? (uint32_t)item_count : 0,
                                       top, doc);
  if (rc >= 0) {
    vq_chopper* to = NULL;
    rc = vqi_chopper_request(handle, at, &to);
    if (rc >= 0) {
      rc = doc_take(handle, to, doc);
      vqi_chopper_release(handle, to);
    }
  }
  vqx_xml_free(handle, doc);
  if (rc < 0) return rc;
  *index_dst = at;
  return 0;
}

/* Replaces chopper index by a copy of the source chopper. */
int vqx_chopper_zmei_replace(vq_session* handle, vq_session* source, int32_t index,
                             int32_t source_index, vq_zmei_item** items, int32_t item_count) {
  if (!source) return VQ_E_ARG;
  vq_xml* doc = NULL;
  int rc = source_doc(source, source_index, &doc);
  if (rc < 0) return rc;
  vq_chopper* to = NULL;
  rc = vqi_chopper_request(handle, index, &to);
  if (rc >= 0) {
    int32_t top = to->locale.code;
    rc = topmost_ancestor(handle, to->locale.code, &top);
    if (rc >= 0)
      rc = vqi_chopper_vocab_refs_rename(handle, items, item_count > 0 ? (uint32_t)item_count : 0,
                                         top, doc);
    if (rc >= 0) rc = doc_take(handle, to, doc);
    vqi_chopper_release(handle, to);
  }
  vqx_xml_free(handle, doc);
  return rc;
}

/* Creates file_name in the root's "chopinfo", locks it into lock, sets the
** vault information and saves the chopper there. */
int vqx_chopper_zmei_saveas(vq_session* handle, int32_t index, const char* file_name,
                            const char* object_name, const char* description, vq_lock* lock) {
  return vqi_libkind_zmei_saveas(handle, &KIND, index, file_name, object_name, description, lock);
}
