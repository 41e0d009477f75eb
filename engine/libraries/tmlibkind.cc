/*
** The services shared by the library kinds that keep one record per stub:
** the record pointer in the stub's kind part, registering by name,
** unloading and closing,
** creating a library file, the locale and vault information, and the
** metadata items that count, name, describe and save a kind's libraries.
** Each kind reaches them through its vq_libkind record. See vqi_libkind.h.
*/
#include "vqi_libkind.h"

#include <assert.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_encoding.h"
#include "vqi_mrl.h"
#include "vqi_rc.h"
#include "vqi_util.h"
#include "vqi_xml.h"
#include "vqi_xmlops.h"

/* ---- the record in the stub ------------------------------------------------ */

/* See vqi_libkind.h. The kind part holds the pointer's bytes. */
void* vqi_libkind_data(const vq_library_stub* stub) {
  if (!stub) return NULL;
  void* record = NULL;
  memcpy(&record, stub->kind_part, sizeof record);
  return record;
}

/* See vqi_libkind.h. */
void vqi_libkind_data_set(vq_library_stub* stub, void* record) {
  assert(stub != NULL);
  memcpy(stub->kind_part, &record, sizeof record);
}

/* ---- small shared steps ------------------------------------------------------ */

/* See vqi_libkind.h. */
int vqi_libkind_first_warning(int a, int b) { return a > 0 ? a : b > 0 ? b : 0; }

/* See vqi_libkind.h. */
uint32_t vqi_libkind_count(vq_session* h, uint32_t type) {
  assert(type < VQ_LIB_TYPE_COUNT);
  return h && h->mrl ? h->mrl->libraries[type].count : 0;
}

/* See vqi_libkind.h. */
int vqi_libkind_index_check(vq_session* h, uint32_t type, int32_t index) {
  if (index < 0 || (uint32_t)index >= vqi_libkind_count(h, type)) return VQ_E_RANGE;
  return 0;
}

/* See vqi_libkind.h. */
int vqi_libkind_unload(vq_session* h, uint32_t type, uint32_t index,
                       int (*unref)(vq_session* h, vq_library_stub* stub)) {
  vq_library_stub* stub = NULL;
  int rc = vqi_library_stub_request(h, type, index, VQ_LIB_MODE_EDIT, &stub);
  if (rc < 0) return rc;
  rc = unref(h, stub);
  vqi_library_stub_release(h, stub, VQ_LIB_MODE_EDIT);
  return rc;
}

/* See vqi_libkind.h. */
int vqi_libkind_close(vq_session* h, vq_lock* lock) {
  if (lock) (void)vqi_lock_release(h, lock);
  return 0;
}

/* See vqi_libkind.h. The buffer holds the largest class. */
int vqi_libkind_register(vq_session* h, const char* name, vq_lock* lock, int32_t* index,
                         vq_libkind_import_fn import, vq_libkind_instantiate_fn instantiate) {
  *index = -1;
  char* buffer = (char*)malloc(VQ_IMPORT_PATH_BUFFER);
  if (!buffer) return VQ_E_MEMORY;
  int warn = import(h, name, buffer, VQ_STR_CONVERT);
  uint32_t at = VQ_LIB_NO_INDEX;
  int rc = warn < 0 ? warn : instantiate(h, buffer, lock, &at);
  free(buffer);
  if (rc < 0) return rc;
  *index = (int32_t)at;
  return warn > 0 ? warn : 0;
}

/* See vqi_libkind.h. */
int vqi_libkind_index_get_by_name(vq_session* h, uint32_t type, const char* name,
                                  int32_t* index, vq_libkind_import_fn import) {
  *index = -1;
  char* buffer = (char*)malloc(VQ_IMPORT_PATH_BUFFER);
  if (!buffer) return VQ_E_MEMORY;
  int warn = import(h, name, buffer, VQ_STR_CONVERT);
  uint32_t at = VQ_LIB_NO_INDEX;
  int rc = warn < 0 ? warn : vqi_library_index_get_by_name(h, type, buffer, &at);
  free(buffer);
  if (rc < 0) return rc;
  if (at == VQ_LIB_NO_INDEX) return VQ_E_NOT_FOUND_FILE;
  *index = (int32_t)at;
  return warn > 0 ? warn : 0;
}

/* Creates a scrambled XML document file: the default of the kinds. */
static int scrambled_file_create(vq_session* h, const char* dir, const char* name,
                                 vq_lock* lock) {
  return vqi_xml_file_create(h, dir, name, VQ_XML_SCRAMBLED, lock);
}

/* The body of the two edit_new services: the directory is imported first,
** or the file name with name_first. Both buffers hold the largest class,
** so that any class fits. */
static int edit_new(vq_session* h, const char* path, const char* name, vq_lock* lock,
                    vq_libkind_import_fn path_import, vq_libkind_import_fn name_import,
                    vq_libkind_file_fn create, int name_first) {
  char* dir = (char*)malloc(VQ_IMPORT_PATH_BUFFER);
  char* file = (char*)malloc(VQ_IMPORT_PATH_BUFFER);
  int rc = dir && file ? 0 : VQ_E_MEMORY;
  int w1 = 0, w2 = 0; /* the first import's warning, the second's */
  if (rc == 0)
    rc = w1 = name_first ? name_import(h, name, file, VQ_STR_CONVERT)
                         : path_import(h, path, dir, VQ_STR_CONVERT);
  if (rc >= 0)
    rc = w2 = name_first ? path_import(h, path, dir, VQ_STR_CONVERT)
                         : name_import(h, name, file, VQ_STR_CONVERT);
  if (rc >= 0) rc = (create ? create : scrambled_file_create)(h, dir, file, lock);
  free(dir);
  free(file);
  if (rc < 0) return rc;
  return vqi_libkind_first_warning(w1, w2);
}

/* See vqi_libkind.h. */
int vqi_libkind_edit_new(vq_session* h, const char* path, const char* name, vq_lock* lock,
                         vq_libkind_import_fn path_import, vq_libkind_import_fn name_import,
                         vq_libkind_file_fn create) {
  return edit_new(h, path, name, lock, path_import, name_import, create, 0);
}

/* See vqi_libkind.h. */
int vqi_libkind_edit_new_name_first(vq_session* h, const char* path, const char* name,
                                    vq_lock* lock, vq_libkind_import_fn path_import,
                                    vq_libkind_import_fn name_import, vq_libkind_file_fn create) {
  return edit_new(h, path, name, lock, path_import, name_import, create, 1);
}

/* See vqi_libkind.h. */
int vqi_libkind_root_join(vq_session* h, const char* sub, char* dir) {
  assert(h->mrl_root != NULL);
  if (vqi_path_join(h->mrl_root, sub, dir, VQ_EXPORT_PATH_BUFFER) >= VQ_EXPORT_PATH_BUFFER)
    return VQ_E_NAME_TOO_LONG;
  return 0;
}

/* ---- locale and vault information -------------------------------------------- */

/* Empties the three locale outputs; the code reads -1. */
static void locale_outputs_clear(vq_session* h, char* iso, char* desc, int32_t* code) {
  vqi_string_export_clear(h, iso);
  vqi_string_export_clear(h, desc);
  *code = -1;
}

/* See vqi_libkind.h. */
int vqi_libkind_locale_info_get(vq_session* h, const vq_libkind* kind, int32_t index, char* iso,
                                char* desc, int32_t* code, uint32_t clear_first) {
  if (clear_first) locale_outputs_clear(h, iso, desc, code);
  const vq_vault_info* vault = NULL;
  const vq_locale_info* locale = NULL;
  int rc = kind->info(h, (uint32_t)index, &vault, &locale);
  if (rc < 0) return rc;
  if (!locale) {
    locale_outputs_clear(h, iso, desc, code);
    return 0;
  }
  return vqi_locale_info_get(h, locale, iso, desc, code, VQ_STR_CONVERT);
}

/* See vqi_libkind.h. */
int vqi_libkind_locale_info_set(vq_session* h, const vq_libkind* kind, int32_t index,
                                const char* iso, const char* desc, int32_t code) {
  void* token = NULL;
  vq_vault_info* vault = NULL;
  vq_locale_info* locale = NULL;
  int rc = kind->edit_begin(h, index, &token, &vault, &locale);
  if (rc < 0) return rc;
  rc = vqi_locale_info_set(h, locale, iso, desc, code, VQ_STR_CONVERT);
  kind->edit_end(h, token);
  return (kind->flags & VQ_LIBKIND_LOCALE_SET_QUIET) ? 0 : rc;
}

/* Imports the name and the description (short class) into n and d: the
** first failure, else the first positive warning, else 0. */
static int vault_texts_import(vq_session* h, const char* name, const char* desc, char* n,
                              char* d) {
  int w1 = vqi_string_import_short(h, name, n, VQ_STR_CONVERT);
  if (w1 < 0) return w1;
  int w2 = vqi_string_import_short(h, desc, d, VQ_STR_CONVERT);
  if (w2 < 0) return w2;
  return vqi_libkind_first_warning(w1, w2);
}

/* See vqi_libkind.h. */
int vqi_libkind_vault_texts_import(vq_session* h, const char* name, const char* desc, char* n,
                                   char* d) {
  int rc = vault_texts_import(h, name, desc, n, d);
  return rc < 0 ? rc : 0;
}

/* See vqi_libkind.h. */
int vqi_libkind_vault_info_set(vq_session* h, const vq_libkind* kind, int32_t index,
                               const char* name, const char* desc, uint32_t mode) {
  char* n = (char*)malloc(VQ_IMPORT_SHORT_BUFFER);
  char* d = (char*)malloc(VQ_IMPORT_SHORT_BUFFER);
  int rc = n && d ? 0 : VQ_E_MEMORY;
  int warn = 0;
  if (rc == 0 && mode != VQ_LIBKIND_VAULT_LENIENT) rc = warn = vault_texts_import(h, name, desc, n, d);
  void* token = NULL;
  vq_vault_info* vault = NULL;
  vq_locale_info* locale = NULL;
  if (rc >= 0) rc = kind->edit_begin(h, index, &token, &vault, &locale);
  if (rc >= 0) {
    if (mode != VQ_LIBKIND_VAULT_LENIENT || vqi_libkind_vault_texts_import(h, name, desc, n, d) == 0)
      vqi_vault_info_set(vault, n, d);
    kind->edit_end(h, token);
  }
  free(n);
  free(d);
  if (rc < 0) return rc;
  return mode == VQ_LIBKIND_VAULT_WARN ? warn : 0;
}

/* ---- metadata items ---------------------------------------------------------------- */

/* See vqi_libkind.h. */
int vqi_libkind_zmei_count_get(vq_session* h, const vq_libkind* kind, int32_t* count) {
  *count = (int32_t)vqi_libkind_count(h, kind->type);
  return 0;
}

/* See vqi_libkind.h. */
int vqi_libkind_zmei_filename_get(vq_session* h, const vq_libkind* kind, int32_t index,
                                  char* buf) {
  vqi_string_export_clear(h, buf);
  int rc = vqi_libkind_index_check(h, kind->type, index);
  if (rc < 0) return rc;
  return vqi_string_export_short(h, h->mrl->libraries[kind->type].stubs[index]->name, buf,
                                 VQ_STR_CONVERT);
}

/* The information of library index for the metadata getters: -800 out of
** range; both none (and 0) when the library has no record. */
static int zmei_info(vq_session* h, const vq_libkind* kind, int32_t index,
                     const vq_vault_info** vault, const vq_locale_info** locale) {
  *vault = NULL;
  *locale = NULL;
  int rc = vqi_libkind_index_check(h, kind->type, index);
  if (rc < 0) return rc;
  return kind->info(h, (uint32_t)index, vault, locale);
}

/* See vqi_libkind.h. */
int vqi_libkind_zmei_objname_get(vq_session* h, const vq_libkind* kind, int32_t index,
                                 char* buf) {
  vqi_string_export_clear(h, buf);
  const vq_vault_info* vault = NULL;
  const vq_locale_info* locale = NULL;
  int rc = zmei_info(h, kind, index, &vault, &locale);
  if (rc < 0 || !vault) return rc;
  return vqi_string_export_short(h, vault->object_name, buf, VQ_STR_CONVERT);
}

/* See vqi_libkind.h. */
int vqi_libkind_zmei_desc_get(vq_session* h, const vq_libkind* kind, int32_t index, char* buf) {
  vqi_string_export_clear(h, buf);
  const vq_vault_info* vault = NULL;
  const vq_locale_info* locale = NULL;
  int rc = zmei_info(h, kind, index, &vault, &locale);
  if (rc < 0 || !vault) return rc;
  return vqi_string_export_short(h, vault->description, buf, VQ_STR_CONVERT);
}

/* See vqi_libkind.h. */
int vqi_libkind_zmei_locale_get(vq_session* h, const vq_libkind* kind, int32_t index,
                                int32_t* buf) {
  *buf = -1;
  const vq_vault_info* vault = NULL;
  const vq_locale_info* locale = NULL;
  int rc = zmei_info(h, kind, index, &vault, &locale);
  if (rc < 0 || !locale) return rc;
  *buf = locale->code;
  return 0;
}

/* See vqi_libkind.h. */
int vqi_libkind_zmei_prereqs_none(vq_zmei_item*** arr, int32_t* sz) {
  *arr = NULL;
  *sz = 0;
  return 0;
}

/* See vqi_libkind.h. */
int vqi_libkind_zmei_prereqs_free(vq_zmei_item** arr, int32_t sz) {
  if (!arr) return 0;
  for (int32_t i = 0; i < sz; i++) free(arr[i]);
  free(arr);
  return 0;
}

/* See vqi_libkind.h. */
int vqi_libkind_copy_check(vq_session* source, uint32_t type, int32_t source_index) {
  if (!source) return VQ_E_ARG;
  return vqi_libkind_index_check(source, type, source_index);
}

/* See vqi_libkind.h. */
int vqi_libkind_zmei_copy(vq_session* h, vq_session* source, uint32_t type,
                          const vq_libkind_copy_ops* ops, int32_t source_index, const char* file,
                          const char* obj, int32_t locale_code, int32_t* index_dst) {
  *index_dst = -1;
  int rc = vqi_libkind_copy_check(source, type, source_index);
  if (rc < 0) return rc;
  char object[VQ_IMPORT_SHORT_BUFFER];
  rc = vqi_string_import_short(h, obj, object, VQ_STR_CONVERT);
  if (rc < 0) return rc;
  vq_xml* doc = NULL;
  rc = ops->document_of(source, (uint32_t)source_index, &doc);
  if (rc < 0) return rc;
  rc = vqi_xml_vault_props_write(h, object, (uint32_t)locale_code, doc);
  int32_t at = -1;
  if (rc >= 0) rc = ops->create(h, file, &at);
  if (rc >= 0) rc = ops->fill(h, (uint32_t)at, doc);
  vqx_xml_free(h, doc);
  if (rc < 0) return rc;
  *index_dst = at;
  return 0;
}

/* See vqi_libkind.h. */
int vqi_libkind_zmei_replace(vq_session* h, vq_session* source, const vq_libkind_copy_ops* ops,
                             int32_t index, int32_t source_index, uint32_t keep_warnings) {
  if (!source) return VQ_E_ARG;
  vq_xml* doc = NULL;
  int rc = ops->document_of(source, (uint32_t)source_index, &doc);
  if (rc < 0) return rc;
  rc = ops->refill(h, (uint32_t)index, doc);
  vqx_xml_free(h, doc);
  return rc < 0 || keep_warnings ? rc : 0;
}

/* See vqi_libkind.h. */
int vqi_libkind_compare_start(const vq_library_stub* a, const vq_library_stub* b,
                              int32_t locale_a, int32_t locale_b, int32_t* ret) {
  uint32_t differs = 0;
  vqi_library_version_differs(a, b->version, &differs);
  if (differs) *ret = 1;
  if (locale_a == locale_b) return 0;
  *ret = 2;
  return 1;
}

/* See vqi_libkind.h. */
int vqi_libkind_create(vq_session* h, uint32_t type, const char* name,
                       vq_libkind_import_fn import, uint32_t allow_duplicate,
                       vq_library_unload_fn unload, uint32_t* at) {
  *at = VQ_LIB_NO_INDEX;
  /* Large enough for every size class a kind names its libraries in. */
  char* buffer = (char*)malloc(VQ_IMPORT_NAME_BUFFER > VQ_IMPORT_SHORT_BUFFER
                                   ? VQ_IMPORT_NAME_BUFFER
                                   : VQ_IMPORT_SHORT_BUFFER);
  if (!buffer) return VQ_E_MEMORY;
  int warn = import(h, name, buffer, VQ_STR_CONVERT);
  if (warn < 0) {
    free(buffer);
    return warn;
  }
  vq_library_loader loader;
  memset(&loader, 0, sizeof loader);
  loader.unload = unload;
  int rc = vqi_library_create(h, type, buffer, allow_duplicate, &loader, at);
  free(buffer);
  return rc < 0 ? rc : warn;
}

/* See vqi_libkind.h. */
int vqi_libkind_zmei_saveas(vq_session* h, const vq_libkind* kind, int32_t index,
                            const char* file_name, const char* object_name,
                            const char* description, vq_lock* lock) {
  if (!h->mrl_root) return VQ_E_ARG;
  char* dir = (char*)malloc(VQ_EXPORT_PATH_BUFFER);
  char* file = (char*)malloc(VQ_IMPORT_SHORT_BUFFER);
  int rc = dir && file ? 0 : VQ_E_MEMORY;
  if (rc == 0) rc = vqi_string_import_short(h, file_name, file, VQ_STR_CONVERT);
  if (rc >= 0 && vqi_libkind_root_join(h, kind->dir, dir) < 0) rc = VQ_E_NAME_TOO_LONG;
  if (rc >= 0) rc = (kind->file_create ? kind->file_create : scrambled_file_create)(h, dir, file, lock);
  free(dir);
  free(file);
  if (rc < 0) return rc;
  rc = kind->vault_info_set(h, index, object_name, description);
  if (rc < 0) return rc;
  return kind->save(h, index, lock);
}
