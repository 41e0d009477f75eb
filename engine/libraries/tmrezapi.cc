/*
** The back ends of the phonetics exports (vq_rezizuz_*): loading, creating
** and unloading RezizuZ libraries, adding rules, preparing and running
** them, saving, the rules as read on edit handles, the library's
** properties, and the metadata items that compare and copy libraries
** between knowledge bases. Each runs behind the common call frame
** (vq_exports_rezizuz.def).
**
** Tested by rezizuz_library_test.cc.
*/
#include <stdlib.h>
#include <string.h>

#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_file.h"
#include "vqi_libkind.h"
#include "vqi_rc.h"
#include "vqi_rezizuz.h"
#include "vqi_trace.h"
#include "vqi_util.h"
#include "vqi_xml.h"
#include "vqi_xmlops.h"
#include "vqx.h"

static const char VQ_MODULE[] = "tmrezapi";

/* ---- the kind's record for the shared services -------------------------------- */

/* Reading and editing access for the shared services: the library record. */
VQI_LIBKIND_RECORD_ACCESS(vq_rezizuz, vqi_rezizuz_get, vqi_rezizuz_request, vqi_rezizuz_release)

static const vq_libkind KIND = {VQ_LIB_REZIZUZ,  VQ_REZIZUZ_DIR, kind_info,
                                kind_edit_begin, kind_edit_end,  NULL,
                                vqx_rezizuz_vault_info_set, vqx_rezizuz_save, 0};

/* ---- load, create and unload ---------------------------------------------- */

int vqx_rezizuz_load(vq_session* handle, const char* name, int32_t* index) {
  uint32_t at = VQ_LIB_NO_INDEX;
  int rc = vqi_rezizuz_instantiate(handle, name, NULL, &at, 1);
  *index = (int32_t)at;
  return rc;
}

/* As vqx_rezizuz_load with the lock object under whose file lock the
** library's file is read; an edit handle keeps the rules as read. */
int vqx_rezizuz_edit(vq_session* handle, const char* name, vq_lock* lock, int32_t* idx) {
  uint32_t at = VQ_LIB_NO_INDEX;
  int rc = vqi_rezizuz_instantiate(handle, name, lock, &at, 1);
  *idx = (int32_t)at;
  return rc;
}

/* A new empty library held in memory (an existing name is not refused);
** *index -1 when it cannot be made. The initialisation's failure, else the
** name's import warning, else 0. */
int vqx_rezizuz_create(vq_session* handle, const char* name, int32_t* index) {
  *index = -1;
  uint32_t at = VQ_LIB_NO_INDEX;
  int warn = vqi_libkind_create(handle, VQ_LIB_REZIZUZ, name, vqi_string_import_name, 1,
                                vqi_rezizuz_unloader, &at);
  if (warn < 0) return warn;
  *index = (int32_t)at;
  vq_library_stub* stub = NULL;
  int rc = vqi_library_request(handle, VQ_LIB_REZIZUZ, at, VQ_LIB_MODE_EDIT, &stub);
  if (rc < 0) return rc;
  rc = vqi_rezizuz_init(handle, stub);
  vqi_library_release(handle, stub, VQ_LIB_MODE_EDIT);
  if (rc < 0) return rc;
  return warn > 0 ? warn : 0;
}

/* Creates or empties the library file name in directory path (scrambled
** kind) and takes its file lock into lock. A failure, else the path's
** import warning, else the name's, else 0. */
int vqx_rezizuz_edit_new(vq_session* handle, const char* path, const char* name, vq_lock* lock) {
  return vqi_libkind_edit_new(handle, path, name, lock, vqi_string_import_path,
                              vqi_string_import_name, NULL);
}

/* One reference less, taken on the stub without loading it; the last one
** unloads the library (and drops its edit record). */
int vqx_rezizuz_unload(vq_session* handle, int32_t index) {
  return vqi_libkind_unload(handle, VQ_LIB_REZIZUZ, (uint32_t)index, vqi_rezizuz_unref);
}

/* Writes the library to the file that the lock object holds. */
int vqx_rezizuz_save(vq_session* handle, int32_t index, vq_lock* lock) {
  vq_rezizuz* lib = NULL;
  int rc = vqi_rezizuz_get(handle, (uint32_t)index, &lib);
  if (rc < 0) return rc;
  return vqi_rezizuz_save_locked(handle, lib, lock);
}

/* Releases every file lock of the lock object. 0. */
int vqx_rezizuz_close(vq_session* handle, vq_lock* lock) {
  return vqi_libkind_close(handle, lock);
}

/* ---- rules and rewriting ------------------------------------------------------ */

/* Appends a rule, its priority kept within 10..90; *rule_index the number
** of raw rules less one (-1 on failure). A failure, else the first
** positive import warning (rule text first), else 0. */
int vqx_rezizuz_rule_add(vq_session* handle, int32_t index, const char* rule_text,
                         const char* replace_text, int32_t priority, int32_t flags,
                         int32_t* rule_index) {
  *rule_index = -1;
  if (priority < VQ_REZIZUZ_PRIORITY_MIN) priority = VQ_REZIZUZ_PRIORITY_MIN;
  if (priority > VQ_REZIZUZ_PRIORITY_MAX) priority = VQ_REZIZUZ_PRIORITY_MAX;
  vq_rezizuz* lib = NULL;
  int rc = vqi_rezizuz_request(handle, (uint32_t)index, &lib);
  if (rc < 0) return rc;
  char search[VQ_IMPORT_SHORT_BUFFER], replace[VQ_IMPORT_SHORT_BUFFER];
  int w1 = vqi_string_import_short(handle, rule_text, search, VQ_STR_CONVERT);
  int w2 = w1 < 0 ? 0 : vqi_string_import_short(handle, replace_text, replace, VQ_STR_CONVERT);
  rc = w1 < 0 ? w1 : w2 < 0 ? w2 : 0;
  if (rc == 0) rc = vqi_phx_rule_add(handle, lib, search, replace, priority, (uint32_t)flags);
  if (rc == 0) *rule_index = (int32_t)lib->raw_rules->count - 1;
  vqi_rezizuz_release(handle, lib);
  if (rc < 0) return rc;
  return vqi_libkind_first_warning(w1, w2);
}

/* Builds the check tree of an open library; -603 (message 1488) when it is
** compiled already. */
int vqx_rezizuz_prepare(vq_session* handle, int32_t index) {
  vq_rezizuz* lib = NULL;
  int rc = vqi_rezizuz_request(handle, (uint32_t)index, &lib);
  if (rc < 0) return rc;
  rc = vqi_phx_compile(handle, lib);
  vqi_rezizuz_release(handle, lib);
  return rc;
}

/* The library a run rewrites with. A loaded library that has its record is
** taken from its slot at once: what vqi_rezizuz_get finds there, without
** the manager's request and release around it (whose trace lines run only
** with tracing on). Anything else goes through vqi_rezizuz_get, which loads
** the library or gives it a record. */
static int run_library(vq_session* h, int32_t index, vq_rezizuz** lib) {
  vq_library_stub* stub = NULL;
  if (!VQI_TRACING(h) && vqi_library_get(h, VQ_LIB_REZIZUZ, (uint32_t)index, &stub) == 0 &&
      stub->status != VQ_LIB_NOT_LOADED && (*lib = vqi_rezizuz_data(stub)) != NULL)
    return 0;
  return vqi_rezizuz_get(h, (uint32_t)index, lib);
}

/* Rewrites input into result, writing at most result_size bytes (never
** more than 1024). -1 for a library not prepared. The run's warnings 114
** and 115 stay in the error list and are not returned: a failure, else the
** input's import warning, else the export's, else 0. */
int vqx_rezizuz_execute(vq_session* handle, int32_t index, const char* input, char* result,
                        int32_t result_size) {
  vqi_string_export_clear(handle, result);
  vq_rezizuz* lib = NULL;
  int rc = run_library(handle, index, &lib);
  if (rc < 0) return rc;
  char in[VQ_IMPORT_SHORT_BUFFER], out[VQ_REZIZUZ_TEXT_BUFFER];
  int warn = vqi_string_import_short(handle, input, in, VQ_STR_CONVERT);
  if (warn < 0) return warn;
  uint32_t room = result_size < 0 ? 0 : (uint32_t)result_size;
  if (room > VQ_REZIZUZ_TEXT_MAX) room = VQ_REZIZUZ_TEXT_MAX;
  rc = vqi_phx_execute(handle, lib, (vq_rezizuz_context*)handle->rezizuz_context, in, out, room);
  if (rc < 0) return rc;
  int exported = vqi_string_export_short(handle, out, result, VQ_STR_CONVERT);
  if (exported < 0) return exported;
  return vqi_libkind_first_warning(warn, exported);
}

/* ---- rules as read (edit handles) ------------------------------------------------ */

/* The edit record of library index on this handle: -800 when it has none. */
static int edit_record(vq_session* h, int32_t index, const vq_rezizuz_edit_record** out) {
  *out = NULL;
  vq_rezizuz* lib = NULL;
  int rc = vqi_rezizuz_get(h, (uint32_t)index, &lib);
  if (rc < 0) return rc;
  *out = vqi_rezizuz_edit_record_get(h, lib->stub->name);
  return *out ? 0 : VQ_E_RANGE;
}

int vqx_rezizuz_edit_rule_count_get(vq_session* handle, int32_t index, int32_t* count) {
  const vq_rezizuz_edit_record* record = NULL;
  int rc = edit_record(handle, index, &record);
  if (rc < 0) return rc;
  *count = (int32_t)record->rule_count;
  return 0;
}

/* Texts emptied, priority 50 and flags 0 first; -800 without a record or
** for a rule number not below its count. Export warnings are not passed
** on. */
int vqx_rezizuz_edit_rule_get(vq_session* handle, int32_t index, int32_t rule_index,
                              char* rule_text, char* replace_text, int32_t* priority,
                              int32_t* flags) {
  vqi_string_export_clear(handle, rule_text);
  vqi_string_export_clear(handle, replace_text);
  *priority = VQ_REZIZUZ_PRIORITY_DEFAULT;
  *flags = 0;
  const vq_rezizuz_edit_record* record = NULL;
  int rc = edit_record(handle, index, &record);
  if (rc < 0) return rc;
  if (rule_index < 0 || (uint32_t)rule_index >= record->rule_count) return VQ_E_RANGE;
  const vq_rezizuz_edit_rule* rule = &record->rules[rule_index];
  *priority = (int32_t)rule->priority;
  *flags = (int32_t)rule->flags;
  rc = vqi_string_export_short(handle, rule->search_for, rule_text, VQ_STR_CONVERT);
  if (rc < 0) return rc;
  rc = vqi_string_export_short(handle, rule->replace_with, replace_text, VQ_STR_CONVERT);
  return rc < 0 ? rc : 0;
}

/* The locale kept with the edit record; texts cleared and code 0 first. */
int vqx_rezizuz_edit_locale_info_get(vq_session* handle, int32_t index, char* iso, char* desc,
                                     int32_t* code) {
  vqi_string_export_clear(handle, iso);
  vqi_string_export_clear(handle, desc);
  *code = 0;
  const vq_rezizuz_edit_record* record = NULL;
  int rc = edit_record(handle, index, &record);
  if (rc < 0) return rc;
  rc = vqi_locale_info_get(handle, &record->locale, iso, desc, code, VQ_STR_CONVERT);
  return rc < 0 ? rc : 0;
}

/* ---- library properties ---------------------------------------------------------- */

/* Owner, locale and vault information, and the metadata items that count,
** name and describe the RezizuZ libraries (which need no others;
** the locale information is left as it is when one cannot be read). */
VQI_LIBKIND_COMMON_EXPORTS(rezizuz, VQ_LIB_REZIZUZ, &KIND, 0, VQ_LIBKIND_VAULT_LENIENT)

/* *ret 0 same, 1 different (version, rule count or data), 2 not comparable
** (other locale codes). The item array is not read. */
int vqx_rezizuz_zmei_compare(vq_session* handle, vq_session* other, int32_t index,
                             int32_t other_index, vq_zmei_item** items, int32_t item_count,
                             int32_t* ret) {
  (void)items;
  (void)item_count;
  *ret = 0;
  vq_rezizuz *a = NULL, *b = NULL;
  int rc = vqi_libkind_compare_get(handle, other, index, other_index, vqi_rezizuz_get, &a, &b);
  if (rc < 0) return rc;
  if (vqi_libkind_compare_start(a->stub, b->stub, a->locale.code, b->locale.code, ret)) return 0;
  if (a->rule_count != b->rule_count) {
    *ret = 1;
    return 0;
  }
  vq_xml *da = NULL, *db = NULL;
  rc = vqi_rezizuz_to_document(handle, a, &da);
  if (rc >= 0) rc = vqi_rezizuz_to_document(other, b, &db);
  if (rc >= 0 && vqi_xml_data_compare(da, db) != 0) *ret = 1;
  vqx_xml_free(handle, da);
  vqx_xml_free(other, db);
  return rc < 0 ? rc : 0;
}

/* Copies library source_index of the source handle's knowledge base into a
** new library named file, with the vault object name obj and the locale
** code written into its document first; *index_dst the new index (-1 on
** failure; a library whose filling failed stays registered, empty). */
int vqx_rezizuz_zmei_copy(vq_session* handle, vq_session* source, int32_t source_index,
                          const char* file, const char* obj, int32_t locale_code,
                          vq_zmei_item** items, int32_t item_count, int32_t* index_dst) {
  (void)items;
  (void)item_count;
  *index_dst = -1;
  int rc = vqi_libkind_copy_check(source, VQ_LIB_REZIZUZ, source_index);
  if (rc < 0) return rc;
  int32_t at = -1;
  rc = vqx_rezizuz_create(handle, file, &at);
  if (rc < 0) return rc;
  vq_rezizuz* from = NULL;
  rc = vqi_rezizuz_get(source, (uint32_t)source_index, &from);
  if (rc < 0) return rc;
  vq_xml* doc = NULL;
  rc = vqi_rezizuz_to_document(source, from, &doc);
  if (rc < 0) return rc;
  char object[VQ_IMPORT_SHORT_BUFFER];
  rc = vqi_string_import_short(handle, obj, object, VQ_STR_CONVERT);
  if (rc >= 0) rc = vqi_xml_vault_props_write(handle, object, (uint32_t)locale_code, doc);
  if (rc >= 0) {
    vq_rezizuz* to = NULL;
    rc = vqi_rezizuz_request(handle, (uint32_t)at, &to);
    if (rc >= 0) {
      rc = vqi_rezizuz_from_document(handle, to, doc);
      vqi_rezizuz_release(handle, to);
    }
  }
  vqx_xml_free(source, doc);
  if (rc < 0) return rc;
  *index_dst = at;
  return 0;
}

/* Replaces the content of library index by that of the source's library:
** the destination is unloaded, initialised and read from the source's
** document. Both requests end whatever step failed. */
int vqx_rezizuz_zmei_replace(vq_session* handle, vq_session* source, int32_t index,
                             int32_t source_index, vq_zmei_item** items, int32_t item_count) {
  (void)items;
  (void)item_count;
  if (!source) return VQ_E_ARG;
  vq_rezizuz* to = NULL;
  int rc = vqi_rezizuz_request(handle, (uint32_t)index, &to);
  if (rc < 0) return rc;
  vq_library_stub* stub = to->stub;
  vq_rezizuz* from = NULL;
  vq_xml* doc = NULL;
  rc = vqi_rezizuz_get(source, (uint32_t)source_index, &from);
  if (rc >= 0) rc = vqi_rezizuz_to_document(source, from, &doc);
  if (rc >= 0) {
    vqi_rezizuz_unloader(handle, stub, NULL);
    rc = vqi_rezizuz_init(handle, stub);
    if (rc >= 0) rc = vqi_rezizuz_from_document(handle, vqi_rezizuz_data(stub), doc);
  }
  vqx_xml_free(source, doc);
  vqi_library_release(handle, stub, VQ_LIB_MODE_EDIT);
  return rc < 0 ? rc : 0;
}

/* Creates file_name in the root's "rezizuz" directory, locks it into lock,
** sets the vault information and saves the library there. */
int vqx_rezizuz_zmei_saveas(vq_session* handle, int32_t index, const char* file_name,
                            const char* object_name, const char* description, vq_lock* lock) {
  return vqi_libkind_zmei_saveas(handle, &KIND, index, file_name, object_name, description, lock);
}
