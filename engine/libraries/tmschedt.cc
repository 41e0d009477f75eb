/*
** Editing schemes: the back ends of the scheme exports that create a
** scheme in memory or as a file, register one for editing, list, add,
** delete, import and merge its entries, finalize it for lookups, set its
** chopper, locale and vault information and write it. The calls marked in
** memory need option 0x8 in the scheme's effective options (-501 without
** it). See vqi_scheme.h.
**
** Order of the entries. A scheme held in memory keeps its entries in the
** order they were read, added or imported; the calls that search it by
** data (adding, deleting, merging) first sort it when it may be unsorted
** (after an import began, or after a load for editing), so that the check
** for existing data holds and the order after an addition is always the
** sort order by data.
**
** Tested by scheme_test.cc.
*/
#include <stdlib.h>
#include <string.h>

#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_locale_table.h"
#include "vqi_rc.h"
#include "vqi_scheme.h"
#include "vqi_util.h"
#include "vqi_xml.h"
#include "vqx.h"

static const char VQ_MODULE[] = "tmschedt";

/* Requests scheme index for editing; with in_memory, -501 unless its
** effective options have 0x8 (nothing is then held). */
static int edit_begin(vq_session* h, int32_t index, uint32_t in_memory, vq_library_stub** stub,
                      vq_scheme** s, uint32_t* options) {
  uint32_t eff = 0;
  int rc = vqi_scheme_request(h, (uint32_t)index, stub, &eff);
  if (rc < 0) return rc;
  if (in_memory && !(eff & VQ_SCHEME_OPT_IN_MEMORY)) {
    vqi_scheme_release(h, *stub);
    return VQ_E_RUNTIME_HANDLE;
  }
  *s = vqi_scheme_data(*stub);
  if (options) *options = eff;
  return 0;
}

/* Gets scheme index for reading; -501 unless it is held in memory. */
static int read_begin(vq_session* h, int32_t index, vq_library_stub** stub, vq_scheme** s,
                      uint32_t* options) {
  uint32_t eff = 0;
  int rc = vqi_scheme_get(h, (uint32_t)index, stub, &eff);
  if (rc < 0) return rc;
  if (!(eff & VQ_SCHEME_OPT_IN_MEMORY)) return VQ_E_RUNTIME_HANDLE;
  *s = vqi_scheme_data(*stub);
  if (options) *options = eff;
  return 0;
}

/* The vault and locale information of scheme index as vqi_scheme_get
** gives it, for the shared services. */
static int kind_info(vq_session* h, uint32_t index, const vq_vault_info** vault,
                     const vq_locale_info** locale) {
  *vault = NULL;
  *locale = NULL;
  vq_library_stub* stub = NULL;
  int rc = vqi_scheme_get(h, index, &stub, NULL);
  if (rc < 0) return rc;
  const vq_scheme* s = vqi_scheme_data(stub);
  if (s) {
    *vault = &s->vault;
    *locale = &s->locale;
  }
  return 0;
}

/* edit_begin for a scheme held in memory; the stub is the token. */
static int kind_edit_begin(vq_session* h, int32_t index, void** token, vq_vault_info** vault,
                           vq_locale_info** locale) {
  vq_library_stub* stub = NULL;
  vq_scheme* s = NULL;
  int rc = edit_begin(h, index, 1, &stub, &s, NULL);
  if (rc < 0) return rc;
  *token = stub;
  *vault = &s->vault;
  *locale = &s->locale;
  return 0;
}

static void kind_edit_end(vq_session* h, void* token) {
  vqi_scheme_release(h, (vq_library_stub*)token);
}

const vq_libkind vqi_scheme_kind = {VQ_LIB_SCHEME,   VQ_SCHEME_DIR, kind_info,
                                    kind_edit_begin, kind_edit_end, vqi_scheme_file_create,
                                    vqx_scheme_vault_info_set, vqx_scheme_write, 0};

/* Sorts the entries by data when they may be unsorted. */
static void sorted_ensure(vq_scheme* s) {
  if (!s->sorted) vqi_scheme_entries_sort(s, 0);
}

/* ---- creating, loading and unloading --------------------------------------- */

int vqx_scheme_load_edit(vq_session* handle, const char* scheme_name, vq_lock* lock,
                         int32_t* index) {
  uint32_t at = VQ_LIB_NO_INDEX;
  int rc = vqi_scheme_instantiate(handle, scheme_name, VQ_SCHEME_OPT_IN_MEMORY, VQ_SCHEME_NO_MDEF,
                                  0, lock, 1, &at);
  *index = at == VQ_LIB_NO_INDEX ? -1 : (int32_t)at;
  return rc == VQ_W_LIB_INSTANTIATED ? 0 : rc;
}

/*
** A new empty scheme held in memory (own options = options with 0x8) in
** the handle's current locale: -802 for an empty name, -805 for a name of
** more than 1024 characters, -707 without a current locale. *index -1 on
** failure (the new stub is given back).
*/
int vqx_scheme_create_in_memory(vq_session* handle, const char* scheme_name, int32_t options,
                                int32_t* index) {
  *index = -1;
  if (vqi_string_is_empty(handle, scheme_name, VQ_STR_CONVERT)) return VQ_E_ARG;
  char* name = (char*)malloc(VQ_IMPORT_NAME_BUFFER);
  if (!name) return VQ_E_MEMORY;
  int warn = vqi_string_import_name(handle, scheme_name, name, VQ_STR_CONVERT);
  vq_mrl_locale* current = NULL;
  int rc = warn;
  if (rc >= 0) rc = vqi_locale_current_get(handle, &current);
  vq_locale_info locale;
  vqi_locale_info_init(&locale);
  if (rc >= 0)
    vqi_locale_info_set_raw(&locale, current->iso_name, current->description, current->code);
  vq_scheme_instance* inst = NULL;
  if (rc >= 0) {
    inst = (vq_scheme_instance*)calloc(1, sizeof *inst);
    if (!inst) rc = VQ_E_MEMORY;
  }
  uint32_t at = VQ_LIB_NO_INDEX;
  if (rc >= 0) {
    inst->options = (uint32_t)options;
    inst->match_index = VQ_LIB_NO_INDEX;
    inst->sensitivity = VQ_SCHEME_MEMORY_SENSITIVITY;
    vq_library_loader loader;
    memset(&loader, 0, sizeof loader);
    loader.unload = vqi_scheme_unloader;
    loader.match_loaded = vqi_scheme_instance_match;
    loader.match_unloaded = vqi_scheme_instance_match_exact;
    loader.arg = &inst->base;
    rc = vqi_library_create(handle, VQ_LIB_SCHEME, name, 1, &loader, &at);
  }
  free(name);
  if (rc < 0) return rc;
  vq_library_stub* stub = NULL;
  rc = vqi_scheme_request(handle, at, &stub, NULL);
  if (rc >= 0) {
    vq_scheme* s = vqi_scheme_data(stub);
    rc = vqi_scheme_data_init(handle, stub);
    if (rc >= 0) {
      s->entries = (vq_scheme_entry*)calloc(VQ_SCHEME_INITIAL_CAPACITY, sizeof *s->entries);
      if (!s->entries) rc = VQ_E_MEMORY;
      s->capacity = s->entries ? VQ_SCHEME_INITIAL_CAPACITY : 0;
      vqi_locale_info_copy(&locale, &s->locale);
      s->options = (uint32_t)options | VQ_SCHEME_OPT_IN_MEMORY;
      s->sorted = 0;
    }
    vqi_scheme_release(handle, stub);
  }
  if (rc < 0) {
    vqi_scheme_unload(handle, at);
    return rc;
  }
  *index = (int32_t)at;
  return warn;
}

/* Creates or empties the scheme file in directory path, its lock taken
** into lock when given. The first positive warning (path first). */
int vqx_scheme_create_file(vq_session* handle, const char* path, const char* scheme_name,
                           vq_lock* lock) {
  return vqi_libkind_edit_new(handle, path, scheme_name, lock, vqi_string_import_path,
                              vqi_string_import_short, vqi_scheme_file_create);
}

/* create_in_memory then create_file; either failing leaves no scheme. */
int vqx_scheme_create(vq_session* handle, const char* path, const char* scheme_name,
                      int32_t options, vq_lock* lock, int32_t* index) {
  int32_t at = -1;
  int rc = vqx_scheme_create_in_memory(handle, scheme_name, options, &at);
  if (rc < 0) {
    *index = -1;
    return rc;
  }
  int w = rc;
  rc = vqx_scheme_create_file(handle, path, scheme_name, lock);
  if (rc < 0) {
    vqi_scheme_unload(handle, (uint32_t)at);
    *index = -1;
    return rc;
  }
  *index = at;
  return vqi_libkind_first_warning(w, rc);
}

/* Releases the lock object's file locks when given. 0. */
int vqx_scheme_close(vq_session* handle, vq_lock* lock) {
  return vqi_libkind_close(handle, lock);
}

/* Unloads the scheme, then closes the lock object. */
int vqx_scheme_unload_edit(vq_session* handle, int32_t index, vq_lock* lock) {
  int rc = vqi_scheme_unload(handle, (uint32_t)index);
  if (rc < 0) return rc;
  return vqx_scheme_close(handle, lock);
}

/* ---- entries ------------------------------------------------------------------ */

int vqx_scheme_clear(vq_session* handle, int32_t index) {
  vq_library_stub* stub = NULL;
  vq_scheme* s = NULL;
  int rc = edit_begin(handle, index, 1, &stub, &s, NULL);
  if (rc < 0) return rc;
  for (uint32_t i = 0; i < s->count; i++) vqi_scheme_entry_free(s, &s->entries[i]);
  free(s->entries);
  free(s->text_pool);
  s->text_pool = NULL;
  s->text_pool_size = 0;
  s->count = 0;
  s->entries = (vq_scheme_entry*)calloc(VQ_SCHEME_INITIAL_CAPACITY, sizeof *s->entries);
  s->capacity = s->entries ? VQ_SCHEME_INITIAL_CAPACITY : 0;
  if (!s->entries) rc = VQ_E_MEMORY;
  if (s->chopper != VQ_SCHEME_NO_CHOPPER) vqi_scheme_chopper_drop(handle, s->chopper);
  s->chopper = VQ_SCHEME_NO_CHOPPER;
  s->sorted = 1;
  s->mdef = VQ_SCHEME_NO_MDEF;
  s->mdef_name[0] = 0;
  s->sensitivity = 0;
  vqi_scheme_release(handle, stub);
  return rc;
}

int vqx_scheme_element_count_get(vq_session* handle, int32_t index, int32_t* count) {
  *count = 0;
  vq_library_stub* stub = NULL;
  vq_scheme* s = NULL;
  int rc = read_begin(handle, index, &stub, &s, NULL);
  if (rc < 0) return rc;
  *count = (int32_t)s->count;
  return 0;
}

/* The data (which 0) or standard (1) of an entry. */
static int element_text_get(vq_session* h, int32_t index, int32_t element, char* out, int which) {
  vqi_string_export_clear(h, out);
  vq_library_stub* stub = NULL;
  vq_scheme* s = NULL;
  int rc = read_begin(h, index, &stub, &s, NULL);
  if (rc < 0) return rc;
  if (element < 0 || (uint32_t)element >= s->count) return VQ_E_ARG;
  const vq_scheme_entry* e = &s->entries[element];
  const char* text = which ? e->standard : e->data;
  return vqi_string_export_short(h, text ? text : "", out, VQ_STR_CONVERT);
}

int vqx_scheme_element_data_get(vq_session* handle, int32_t index, int32_t element_index,
                                char* data) {
  return element_text_get(handle, index, element_index, data, 0);
}

int vqx_scheme_element_standard_get(vq_session* handle, int32_t index, int32_t element_index,
                                    char* standard) {
  return element_text_get(handle, index, element_index, standard, 1);
}

/* Imports a caller's data and standard (data trimmed unless no_trim). */
static int pair_import(vq_session* h, const char* data, const char* standard, char* d, char* t,
                       uint32_t no_trim) {
  int w1 = vqi_string_import_short(h, data, d, VQ_STR_CONVERT);
  if (w1 < 0) return w1;
  int w2 = vqi_string_import_short(h, standard, t, VQ_STR_CONVERT);
  if (w2 < 0) return w2;
  if (!no_trim) vqi_utf8_trim(d);
  return vqi_libkind_first_warning(w1, w2);
}

/* Adds an entry and sorts again: -407 for data already there (unless
** 0x400); empty data adds nothing. */
int vqx_scheme_entry_add(vq_session* handle, int32_t index, const char* data,
                         const char* standard) {
  vq_library_stub* stub = NULL;
  vq_scheme* s = NULL;
  uint32_t eff = 0;
  int rc = edit_begin(handle, index, 1, &stub, &s, &eff);
  if (rc < 0) return rc;
  char d[VQ_IMPORT_SHORT_BUFFER], t[VQ_IMPORT_SHORT_BUFFER];
  int warn = pair_import(handle, data, standard, d, t, eff & VQ_SCHEME_OPT_NO_TRIM);
  if (warn < 0) rc = warn;
  if (rc >= 0 && d[0]) {
    sorted_ensure(s);
    uint32_t at = 0;
    if (!(eff & VQ_SCHEME_OPT_DUPLICATES) && vqi_scheme_entry_find(s, eff, s->count, d, &at) == 0)
      rc = VQ_E_NAME_IN_USE;
    if (rc >= 0) rc = vqi_scheme_entry_append(s, d, t);
    if (rc >= 0) vqi_scheme_entries_sort(s, 0);
  }
  vqi_scheme_release(handle, stub);
  return rc < 0 ? rc : warn;
}

/* Removes entries of a scheme held in memory (-501 otherwise): every entry
** with the data (no standard given), or the one with the data and the
** standard. Empty or absent data: nothing removed, 0. */
static int entries_delete(vq_session* h, int32_t index, const char* data, const char* standard) {
  char d[VQ_IMPORT_SHORT_BUFFER], t[VQ_IMPORT_SHORT_BUFFER];
  int warn = vqi_string_import_short(h, data, d, VQ_STR_CONVERT);
  if (warn < 0) return warn;
  if (standard) {
    int w = vqi_string_import_short(h, standard, t, VQ_STR_CONVERT);
    if (w < 0) return w;
    warn = vqi_libkind_first_warning(warn, w);
  }
  vq_library_stub* stub = NULL;
  vq_scheme* s = NULL;
  int rc = edit_begin(h, index, 1, &stub, &s, NULL);
  if (rc < 0) return rc;
  if (!d[0]) {
    vqi_scheme_release(h, stub);
    return warn;
  }
  sorted_ensure(s);
  for (;;) {
    uint32_t at = 0;
    int found = standard ? vqi_scheme_entry_find_with_standard(s, d, t, &at)
                         : vqi_scheme_entry_find(s, 0, s->count, d, &at);
    if (found != 0) break;
    vqi_scheme_entry_free(s, &s->entries[at]);
    memmove(&s->entries[at], &s->entries[at + 1], (s->count - at - 1) * sizeof *s->entries);
    s->count--;
    if (standard) break;
  }
  vqi_scheme_release(h, stub);
  return warn;
}

int vqx_scheme_entry_delete(vq_session* handle, int32_t index, const char* data) {
  return entries_delete(handle, index, data, NULL);
}

int vqx_scheme_entry_with_standard_delete(vq_session* handle, int32_t index, const char* data,
                                          const char* std) {
  return entries_delete(handle, index, data, std);
}

int vqx_scheme_import_begin(vq_session* handle, int32_t index) {
  vq_library_stub* stub = NULL;
  vq_scheme* s = NULL;
  int rc = edit_begin(handle, index, 1, &stub, &s, NULL);
  if (rc < 0) return rc;
  s->sorted = 0;
  vqi_scheme_release(handle, stub);
  return 0;
}

/* Appends an entry without sorting; empty data (before or after the trim)
** is skipped with 0. */
int vqx_scheme_import_record(vq_session* handle, int32_t index, const char* data,
                             const char* standard) {
  if (vqi_string_is_empty(handle, data, VQ_STR_CONVERT)) return 0;
  vq_library_stub* stub = NULL;
  vq_scheme* s = NULL;
  uint32_t eff = 0;
  int rc = edit_begin(handle, index, 1, &stub, &s, &eff);
  if (rc < 0) return rc;
  char d[VQ_IMPORT_SHORT_BUFFER], t[VQ_IMPORT_SHORT_BUFFER];
  int warn = pair_import(handle, data, standard, d, t, eff & VQ_SCHEME_OPT_NO_TRIM);
  if (warn < 0) rc = warn;
  if (rc >= 0 && d[0]) {
    rc = vqi_scheme_entry_append(s, d, t);
    s->sorted = 0;
  }
  vqi_scheme_release(handle, stub);
  return rc < 0 ? rc : warn;
}

/* Ends an import: sorted, duplicates removed unless 0x10 (112 when any
** was), then the preparation. */
int vqx_scheme_import_end(vq_session* handle, int32_t index) {
  vq_library_stub* stub = NULL;
  vq_scheme* s = NULL;
  uint32_t eff = 0;
  int rc = edit_begin(handle, index, 1, &stub, &s, &eff);
  if (rc < 0) return rc;
  int removed = 0;
  if (!(eff & VQ_SCHEME_OPT_MULTIPLE)) {
    removed = vqi_scheme_entries_dedupe(handle, s, eff & ~VQ_SCHEME_OPT_MATCH_CODE, 0);
    if (removed < 0) rc = removed;
  } else {
    vqi_scheme_entries_sort(s, 0);
  }
  if (rc >= 0) rc = vqi_scheme_prepare(handle, stub, eff);
  vqi_scheme_release(handle, stub);
  if (rc < 0) return rc;
  return removed > 0 ? VQ_SCHEME_W_DUPLICATES : rc;
}

/* Takes 0x8 away from the scheme's own options word (a word pushed on the
** handle's stack only decides whether the call is allowed) and prepares
** the scheme for lookups under the result. */
int vqx_scheme_finalize_in_memory(vq_session* handle, int32_t index) {
  vq_library_stub* stub = NULL;
  vq_scheme* s = NULL;
  int rc = edit_begin(handle, index, 1, &stub, &s, NULL);
  if (rc < 0) return rc;
  s->options &= ~VQ_SCHEME_OPT_IN_MEMORY;
  rc = vqi_scheme_prepare(handle, stub, s->options);
  vqi_scheme_release(handle, stub);
  return rc;
}

/* Adds the source's entries whose data the target did not hold before
** (every entry with 0x400), then sorts; a scheme that is not in memory is
** prepared again. */
int vqx_scheme_merge(vq_session* handle, int32_t index, int32_t source_index) {
  vq_library_stub* from = NULL;
  uint32_t ignored = 0;
  int rc = vqi_scheme_get(handle, (uint32_t)source_index, &from, &ignored);
  if (rc < 0) return rc;
  vq_library_stub* stub = NULL;
  vq_scheme* s = NULL;
  uint32_t eff = 0;
  rc = edit_begin(handle, index, 0, &stub, &s, &eff);
  if (rc < 0) return rc;
  const vq_scheme* src = vqi_scheme_data(from);
  sorted_ensure(s);
  uint32_t before = s->count;
  uint32_t total = src ? src->count : 0;
  for (uint32_t i = 0; rc >= 0 && i < total; i++) {
    const char* data = src->entries[i].data;
    const char* standard = src->entries[i].standard;
    uint32_t at = 0;
    if (!(eff & VQ_SCHEME_OPT_DUPLICATES) && vqi_scheme_entry_find(s, eff, before, data, &at) == 0)
      continue;
    rc = vqi_scheme_entry_append(s, data, standard);
  }
  if (rc >= 0) {
    if (eff & VQ_SCHEME_OPT_IN_MEMORY) {
      vqi_scheme_entries_sort(s, 0);
    } else {
      s->sorted = 0;
      rc = vqi_scheme_prepare(handle, stub, eff);
    }
  }
  vqi_scheme_release(handle, stub);
  return rc;
}

/* ---- properties and writing ------------------------------------------------------ */

int vqx_scheme_chopper_name_get(vq_session* handle, int32_t index, char* name) {
  vqi_string_export_clear(handle, name);
  vq_library_stub* stub = NULL;
  int rc = vqi_scheme_get(handle, (uint32_t)index, &stub, NULL);
  if (rc < 0) return rc;
  const vq_scheme* s = vqi_scheme_data(stub);
  const char* chopper = vqi_scheme_chopper_name(handle, s->chopper);
  if (s->chopper == VQ_SCHEME_NO_CHOPPER || !chopper) return VQ_E_NOT_FOUND;
  return vqi_string_export_name(handle, chopper, name, VQ_STR_CONVERT);
}

/* Replaces the chopper by the chopper library name; a null or empty name
** removes it. */
int vqx_scheme_chopper_name_set(vq_session* handle, int32_t index, const char* name) {
  char* wanted = (char*)malloc(VQ_IMPORT_PATH_BUFFER);
  if (!wanted) return VQ_E_MEMORY;
  int warn = vqi_string_import_path(handle, name ? name : "", wanted, VQ_STR_CONVERT);
  vq_library_stub* stub = NULL;
  vq_scheme* s = NULL;
  int rc = warn < 0 ? warn : edit_begin(handle, index, 0, &stub, &s, NULL);
  if (rc >= 0) {
    const char* have = vqi_scheme_chopper_name(handle, s->chopper);
    if (s->chopper != VQ_SCHEME_NO_CHOPPER &&
        (!have || strncmp(have, wanted, VQ_IMPORT_PATH_SIZE) != 0)) {
      vqi_scheme_chopper_drop(handle, s->chopper);
      s->chopper = VQ_SCHEME_NO_CHOPPER;
    }
    if (s->chopper == VQ_SCHEME_NO_CHOPPER && wanted[0]) {
      int32_t at = VQ_SCHEME_NO_CHOPPER;
      rc = vqi_scheme_chopper_register(handle, wanted, &at);
      if (rc >= 0) s->chopper = at;
    }
    vqi_scheme_release(handle, stub);
  }
  free(wanted);
  return rc < 0 ? rc : warn;
}

int vqx_scheme_locale_info_get(vq_session* handle, int32_t index, char* iso, char* desc,
                               int32_t* code) {
  vq_library_stub* stub = NULL;
  vq_scheme* s = NULL;
  int rc = read_begin(handle, index, &stub, &s, NULL);
  if (rc < 0) return rc;
  return vqi_locale_info_get(handle, &s->locale, iso, desc, code, VQ_STR_CONVERT);
}

int vqx_scheme_locale_info_set(vq_session* handle, int32_t index, const char* iso,
                               const char* desc, int32_t code) {
  return vqi_libkind_locale_info_set(handle, &vqi_scheme_kind, index, iso, desc, code);
}

/* Gives the scheme the locale of code from the locale table; -700
** (message 1531) for a code the table does not hold. */
int vqx_scheme_locale_set(vq_session* handle, int32_t index, int32_t locale_code) {
  const vq_locale_desc* row = vqi_locale_desc_get_by_code(locale_code);
  if (!row) return VQI_ERROR(handle, VQ_E_REFUSED, VQ_MSG_SCHEME_LOCALE, (int)locale_code);
  vq_library_stub* stub = NULL;
  vq_scheme* s = NULL;
  int rc = edit_begin(handle, index, 1, &stub, &s, NULL);
  if (rc < 0) return rc;
  vqi_locale_info_set_raw(&s->locale, row->iso_name, row->description, locale_code);
  vqi_scheme_release(handle, stub);
  return 0;
}

int vqx_scheme_vault_info_set(vq_session* handle, int32_t index, const char* name,
                              const char* desc) {
  return vqi_libkind_vault_info_set(handle, &vqi_scheme_kind, index, name, desc,
                                    VQ_LIBKIND_VAULT_STRICT);
}

/* Writes the scheme (held in memory) to the file that lock holds. */
int vqx_scheme_write(vq_session* handle, int32_t index, vq_lock* lock) {
  vq_library_stub* stub = NULL;
  vq_scheme* s = NULL;
  uint32_t eff = 0;
  int rc = read_begin(handle, index, &stub, &s, &eff);
  if (rc < 0) return rc;
  vq_xml* doc = NULL;
  rc = vqi_scheme_write(handle, stub, eff, &doc);
  if (rc < 0) return rc;
  rc = vqi_xml_write_locked(handle, VQ_XML_SCRAMBLED, VQ_ENCODING_UTF8, lock, doc);
  vqx_xml_free(handle, doc);
  return rc;
}
