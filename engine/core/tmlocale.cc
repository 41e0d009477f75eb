/*
** This file implements what the engine knows of loaded locales without
** loading any: the locale identification that library and definition
** files carry (vq_locale_info and its three properties), the lookups on
** the knowledge base's table of loaded-locale entries, the handle's
** current locale, the test whether a locale is in the current locale's
** ancestry (used by the library manager), the iterator over the locales
** whose files a knowledge base has, and the back ends of the locale
** exports that read them. Loading and unloading are in tmlocld.cc. See
** vqi_locale.h for the counting rules and the meaning of the current
** locale.
**
** Tested by locale_test.cc.
*/
#include <assert.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_file.h"
#include "vqi_locale.h"
#include "vqi_mrl.h"
#include "vqi_util.h"
#include "vqi_xml.h"
#include "vqx.h"

static const char VQ_MODULE[] = "tmlocale";

/* ======================================================================
** Locale identification
*/

/* Copies text into a field of size bytes, cut on a character boundary. */
static void field_copy(char* field, size_t size, const char* text) {
  assert(size > 0);
  size_t length = strlen(text);
  if (length >= size) length = vqi_utf8_cut(text, size - 1);
  memcpy(field, text, length);
  field[length] = '\0';
}

/* The leading decimal number of a property text (white space, a sign,
** digits), saturated to the range of 64 bits; *digits is 0 when the text
** does not start with a number. */
static int64_t leading_number(const char* text, int* digits) {
  char* end = NULL;
  long long value = strtoll(text, &end, 10);
  *digits = end != text;
  return (int64_t)value;
}

/* Makes an empty identification: code -1, empty names. 0. */
int vqi_locale_info_init(vq_locale_info* info) {
  assert(info);
  info->code = VQ_LOCALE_NONE;
  info->iso_name[0] = '\0';
  info->description[0] = '\0';
  return VQ_OK;
}

/*
** Reads the three locale properties of a file's document into info (which
** starts as code -1 with empty names). "Locale Code" missing or empty:
** -300, message 142; its value not a catalogue code: -300, message 144
** with the value; "Locale ISO Code" empty: -300, message 143; "Locale
** Description" empty: -300, message 145. The ISO name is cut to 20 bytes,
** the description to 320. 0 when all three are good.
*/
int vqi_locale_info_read(vq_session* h, const vq_xml* doc, vq_locale_info* info) {
  assert(doc && info);
  vqi_locale_info_init(info);
  const char* code_text = vqi_xml_getprop(h, doc, VQ_LOCALE_PROP_CODE);
  if (code_text[0] == '\0') return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_LOCALE_NO_CODE);
  int digits = 0;
  int64_t value = leading_number(code_text, &digits);
  if (!digits || value < INT32_MIN || value > INT32_MAX ||
      !vqi_locale_code_is_valid((int32_t)value)) {
    int shown = value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : (int)value;
    return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_LOCALE_CODE_UNKNOWN, shown);
  }
  const char* iso = vqi_xml_getprop(h, doc, VQ_LOCALE_PROP_ISO);
  if (iso[0] == '\0') return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_LOCALE_NO_ISO);
  const char* description = vqi_xml_getprop(h, doc, VQ_LOCALE_PROP_DESC);
  if (description[0] == '\0') return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_LOCALE_NO_DESC);
  info->code = (int32_t)value;
  field_copy(info->iso_name, sizeof info->iso_name, iso);
  field_copy(info->description, sizeof info->description, description);
  return VQ_OK;
}

/*
** Writes "Locale ISO Code", "Locale Description" and "Locale Code" (in
** decimal) of info into doc, in this order. 0 or -600.
*/
int vqi_locale_info_write(vq_session* h, const vq_locale_info* info, vq_xml* doc) {
  assert(info && doc);
  char number[16];
  vqi_format(number, sizeof number, "%d", (int)info->code);
  int rc = vqi_xml_addprop(h, doc, VQ_LOCALE_PROP_ISO, info->iso_name);
  if (rc == 0) rc = vqi_xml_addprop(h, doc, VQ_LOCALE_PROP_DESC, info->description);
  if (rc == 0) rc = vqi_xml_addprop(h, doc, VQ_LOCALE_PROP_CODE, number);
  return rc;
}

/*
** Sets info from caller texts: the ISO name imported into 20 bytes and the
** description into 320 (flags: VQ_STR_CONVERT converts from the session
** encoding), and the code. Either text may be none (empty). The first
** failure of an import leaves info as it was; otherwise 0 or the first
** positive result of the imports.
*/
int vqi_locale_info_set(vq_session* h, vq_locale_info* info, const char* iso_name,
                        const char* description, int32_t code, uint32_t flags) {
  assert(info);
  char iso[VQ_LOCALE_ISO_BUFFER];
  char text[VQ_LOCALE_DESC_BUFFER];
  int iso_rc = vqi_string_import(h, iso_name ? iso_name : "", iso, VQ_LOCALE_ISO_MAX, flags);
  if (iso_rc < 0) return iso_rc;
  int desc_rc =
      vqi_string_import(h, description ? description : "", text, VQ_LOCALE_DESC_MAX, flags);
  if (desc_rc < 0) return desc_rc;
  memcpy(info->iso_name, iso, sizeof iso);
  memcpy(info->description, text, sizeof text);
  info->code = code;
  return iso_rc > 0 ? iso_rc : desc_rc;
}

/* Sets info from internal texts (none reads as empty), cut to 20 and 320
** bytes. 0. */
int vqi_locale_info_set_raw(vq_locale_info* info, const char* iso_name, const char* description,
                            int32_t code) {
  assert(info);
  field_copy(info->iso_name, sizeof info->iso_name, iso_name ? iso_name : "");
  field_copy(info->description, sizeof info->description, description ? description : "");
  info->code = code;
  return VQ_OK;
}

/*
** Exports the ISO name (20 bytes) and the description (320 bytes) of info
** into the caller's buffers (either may be none) and gives the code (code
** may be none). flags as for vqi_locale_info_set. 0, the first positive
** result of the exports, or the first failure.
*/
int vqi_locale_info_get(vq_session* h, const vq_locale_info* info, char* iso_name,
                        char* description, int32_t* code, uint32_t flags) {
  assert(info);
  int iso_rc = 0, desc_rc = 0;
  if (iso_name) iso_rc = vqi_string_export(h, info->iso_name, iso_name, VQ_LOCALE_ISO_MAX, flags);
  if (iso_rc < 0) return iso_rc;
  if (description)
    desc_rc = vqi_string_export(h, info->description, description, VQ_LOCALE_DESC_MAX, flags);
  if (desc_rc < 0) return desc_rc;
  if (code) *code = info->code;
  return iso_rc > 0 ? iso_rc : desc_rc;
}

/* Copies an identification. 0. */
int vqi_locale_info_copy(const vq_locale_info* source, vq_locale_info* destination) {
  assert(source && destination);
  if (source != destination) memcpy(destination, source, sizeof *destination);
  return VQ_OK;
}

/* 1 when name holds '/', '\' or "..": as a file name it could lead out of
** the knowledge base's directories. */
int vqi_locale_name_unsafe(const char* name) {
  return strchr(name, '/') != NULL || strchr(name, '\\') != NULL || strstr(name, "..") != NULL;
}

/* ======================================================================
** Loaded entries
*/

/* The index of the live entry of code, or -1. Records nothing. */
int32_t vqi_locale_entry_index_of(vq_session* h, int32_t code) {
  if (!h || !h->mrl || code < 0) return -1;
  const vq_mrl* mrl = h->mrl;
  for (uint32_t i = 0; i < mrl->locale_count; i++)
    if (mrl->locales[i].code == code && mrl->locales[i].load_count > 0) return (int32_t)i;
  return -1;
}

/* The entry index of an entry's address in the handle's table. */
int32_t vqi_locale_entry_index(vq_session* h, const vq_mrl_locale* entry) {
  assert(h->mrl && entry >= h->mrl->locales && entry < h->mrl->locales + h->mrl->locale_count);
  return (int32_t)(entry - h->mrl->locales);
}

/* Records the failed lookup of a code: -802 (message 144) for a code the
** catalogue lacks, else -707 (message 1727 with its ISO name and code). */
static int entry_not_found(vq_session* h, int32_t code) {
  const vq_locale_desc* row = vqi_locale_desc_get_by_code(code);
  if (!row) return VQI_ERROR(h, VQ_E_ARG, VQ_MSG_LOCALE_CODE_UNKNOWN, (int)code);
  return VQI_ERROR(h, VQ_E_NO_LOCALE, VQ_MSG_LOCALE_NOT_LOADED, row->iso_name, (int)code);
}

/*
** *index = the index of the loaded entry of code; 0. A code of the catalogue
** that is not loaded gives -707 (message 1727), an unknown code -802
** (message 144); *index is -1 then.
*/
int vqi_locale_entry_index_find(vq_session* h, int32_t code, int32_t* index) {
  assert(index);
  *index = vqi_locale_entry_index_of(h, code);
  return *index < 0 ? entry_not_found(h, code) : VQ_OK;
}

/* *entry = the loaded entry of code; failures as vqi_locale_entry_index_find
** (*entry none then). The address is valid while the lock is held and no
** locale is loaded. */
int vqi_locale_entry_find(vq_session* h, int32_t code, vq_mrl_locale** entry) {
  assert(entry);
  *entry = NULL;
  int32_t index = -1;
  int rc = vqi_locale_entry_index_find(h, code, &index);
  if (rc == 0) *entry = &h->mrl->locales[index];
  return rc;
}

/* vqi_locale_entry_find under the knowledge-base write lock, which is kept
** on success (vqi_locale_entry_release gives it back) and given back on
** failure. */
int vqi_locale_entry_find_locked(vq_session* h, int32_t code, vq_mrl_locale** entry) {
  assert(entry);
  *entry = NULL;
  if (!h->mrl) return entry_not_found(h, code);
  vqi_mrl_write_lock_acquire(h, h->mrl);
  int rc = vqi_locale_entry_find(h, code, entry);
  if (rc != 0) vqi_mrl_write_lock_release(h, h->mrl);
  return rc;
}

/* Gives back the write lock of a locked lookup. 0, or -603 when none is
** held. */
int vqi_locale_entry_release(vq_session* h) {
  return h->mrl ? vqi_mrl_write_lock_release(h, h->mrl) : VQ_E_STATE;
}

/* *entry = the entry at index (live or free); -800 when the index is not
** below the number of entries. Records nothing. */
int vqi_locale_entry_get_by_index(vq_session* h, uint32_t index, vq_mrl_locale** entry) {
  assert(entry);
  *entry = NULL;
  if (!h->mrl || index >= h->mrl->locale_count) return VQ_E_RANGE;
  *entry = &h->mrl->locales[index];
  return VQ_OK;
}

/* The same under the write lock, kept on success. */
int vqi_locale_entry_get_by_index_locked(vq_session* h, uint32_t index, vq_mrl_locale** entry) {
  assert(entry);
  *entry = NULL;
  if (!h->mrl) return VQ_E_RANGE;
  vqi_mrl_write_lock_acquire(h, h->mrl);
  int rc = vqi_locale_entry_get_by_index(h, index, entry);
  if (rc != 0) vqi_mrl_write_lock_release(h, h->mrl);
  return rc;
}

/* ======================================================================
** The current locale
*/

/* *entry = the entry of the handle's current locale; -707 (nothing
** recorded) when the table is empty, no locale is current, or the current
** locale is not loaded any more. */
int vqi_locale_current_get(vq_session* h, vq_mrl_locale** entry) {
  assert(entry);
  *entry = NULL;
  int32_t index = vqi_locale_entry_index_of(h, h->current_locale);
  if (index < 0) return VQ_E_NO_LOCALE;
  *entry = &h->mrl->locales[index];
  return VQ_OK;
}

/* The same under the write lock, kept on success. */
int vqi_locale_current_get_locked(vq_session* h, vq_mrl_locale** entry) {
  assert(entry);
  *entry = NULL;
  if (!h->mrl) return VQ_E_NO_LOCALE;
  vqi_mrl_write_lock_acquire(h, h->mrl);
  int rc = vqi_locale_current_get(h, entry);
  if (rc != 0) vqi_mrl_write_lock_release(h, h->mrl);
  return rc;
}

/* *code = the code of the current locale; -1 and -707 without one. */
int vqi_locale_current_code_get(vq_session* h, int32_t* code) {
  assert(code);
  vq_mrl_locale* entry = NULL;
  int rc = vqi_locale_current_get(h, &entry);
  *code = rc == 0 ? entry->code : VQ_LOCALE_NONE;
  return rc;
}

/* Makes the loaded locale of code the handle's current one. -707 when the
** code is in the catalogue but not loaded, -802 when it is unknown; nothing
** is recorded and the current locale stays then. */
int vqi_locale_current_set(vq_session* h, int32_t code) {
  if (!vqi_locale_code_is_valid(code)) return VQ_E_ARG;
  if (vqi_locale_entry_index_of(h, code) < 0) return VQ_E_NO_LOCALE;
  h->current_locale = code;
  return VQ_OK;
}

/* 1 when code is the locale of the entry at index or of one up its parent
** chain, else 0. The walk stops after as many steps as there are entries,
** so a damaged chain cannot loop. */
int vqi_locale_entry_chain_holds(vq_session* h, int32_t index, int32_t code) {
  const vq_mrl* mrl = h->mrl;
  if (!mrl) return 0;
  for (uint32_t steps = 0;
       index >= 0 && (uint32_t)index < mrl->locale_count && steps <= mrl->locale_count; steps++) {
    const vq_mrl_locale* entry = &mrl->locales[index];
    if (entry->code == code) return 1;
    index = entry->parent;
  }
  return 0;
}

/*
** *result = 1 when code is in the current locale's ancestry: the step
** parent of the current locale in the catalogue, the current locale itself,
** or a locale up the parent chain of its entry; else 0 (always 0 for code
** -1 and without a current locale). 0.
*/
int vqi_locale_in_current_ancestry(vq_session* h, int32_t code, uint32_t* result) {
  assert(result);
  *result = 0;
  int32_t current = h->current_locale;
  if (code == VQ_LOCALE_NONE || current == VQ_LOCALE_NONE) return VQ_OK;
  int32_t step_parent = VQ_LOCALE_NONE;
  (void)vqi_locale_ancestors_get(h, current, NULL, NULL, NULL, &step_parent);
  if (step_parent == code || current == code) {
    *result = 1;
    return VQ_OK;
  }
  *result = (uint32_t)vqi_locale_entry_chain_holds(h, vqi_locale_entry_index_of(h, current), code);
  return VQ_OK;
}

/* ======================================================================
** Back ends of the exports of the current locale and the loaded table
*/

/* vq_locale_get: *locale = the code of the current locale; -1 and -707
** without one. */
int vqx_locale_get(vq_session* handle, int32_t* locale) {
  return vqi_locale_current_code_get(handle, locale);
}

/* vq_locale_set: makes a loaded locale current (-707 not loaded, -802
** unknown). */
int vqx_locale_set(vq_session* handle, int32_t code) {
  return vqi_locale_current_set(handle, code);
}

/* vq_parent_locale_get: *parent = the code of the parent entry of a loaded
** locale, -1 when it has none; -707 (message 1727) or -802 (message 144)
** as for a lookup, *parent -1 then. */
int vqx_parent_locale_get(vq_session* handle, int32_t code, int32_t* parent) {
  *parent = VQ_LOCALE_NONE;
  vq_mrl_locale* entry = NULL;
  int rc = vqi_locale_entry_find(handle, code, &entry);
  if (rc != 0) return rc;
  if (entry->parent >= 0 && (uint32_t)entry->parent < handle->mrl->locale_count)
    *parent = handle->mrl->locales[entry->parent].code;
  return VQ_OK;
}

/*
** vq_parent_locale_nonloaded_get_from_file: the ISO name (imported with 21
** bytes) names a locale file, read (scrambled form first) without loading
** it; its "Parent Locale" (cut to 20 bytes) gives the parent's file name,
** whose ISO name is exported into parent_iso (20 bytes). -1 when the
** property is empty. A name that cannot be part of a file name ('/', '\'
** or "..") is refused with -802 (message 1735) before any file is read;
** reading failures are returned as the reader recorded them.
*/
int vqx_parent_locale_nonloaded_get_from_file(vq_session* handle, const char* iso,
                                              char* parent_iso) {
  (void)vqi_string_export(handle, "", parent_iso, 0, VQ_STR_CONVERT);
  char name[VQ_LOCALE_ISO_BUFFER + 1];
  int imported = vqi_string_import(handle, iso, name, VQ_LOCALE_ISO_BUFFER, VQ_STR_CONVERT);
  if (imported < 0) return imported;
  if (vqi_locale_name_unsafe(name))
    return VQI_ERROR(handle, VQ_E_ARG, VQ_MSG_LOCALE_NAME_UNSAFE, name);
  char file[VQ_LOCALE_FILE_NAME_SIZE];
  int rc = vqi_locale_file_name_get(handle, name, file, sizeof file);
  if (rc != 0) return rc;
  vq_xml* doc = NULL;
  rc = vqi_xml_read(handle, file, VQ_XML_SCRAMBLED, &doc);
  if (rc == 0) {
    char parent_file[VQ_LOCALE_ISO_BUFFER];
    field_copy(parent_file, sizeof parent_file,
               vqi_xml_getprop(handle, doc, VQ_LOCALE_PROP_PARENT));
    if (parent_file[0] == '\0') {
      rc = VQ_E_GENERIC;
    } else {
      char parent[VQ_LOCALE_FILE_NAME_SIZE];
      rc = vqi_locale_iso_name_from_file_name(handle, parent_file, parent, sizeof parent);
      if (rc == 0)
        rc = vqi_string_export(handle, parent, parent_iso, VQ_LOCALE_ISO_MAX, VQ_STR_CONVERT);
    }
  }
  if (doc) vqx_xml_free(handle, doc);
  return rc == 0 ? imported : rc;
}

/* ======================================================================
** Available locales
*/

/*
** vq_available_locale_code_get_begin: a new iterator over the codes of
** the catalogue, in table order, whose locale file the handle's search
** path finds as a scrambled ("mrl") or plain ("tmd") knowledge-base
** document. -600 when memory runs out (*locale_handle_ptr none then).
*/
int vqx_available_locale_code_get_begin(vq_session* handle,
                                        vq_locale_iterator** locale_handle_ptr) {
  *locale_handle_ptr = NULL;
  vq_locale_iterator* iter = (vq_locale_iterator*)calloc(1, sizeof *iter);
  int32_t* codes = (int32_t*)malloc(VQ_LOCALE_COUNT * sizeof *codes);
  char* path = (char*)malloc(VQ_FILE_PATH_BUFFER);
  if (!iter || !codes || !path) {
    free(iter);
    free(codes);
    free(path);
    return VQ_E_MEMORY;
  }
  uint32_t count = 0;
  for (uint32_t i = 0; i < VQ_LOCALE_COUNT; i++) {
    char file[VQ_LOCALE_FILE_NAME_SIZE];
    if (vqi_locale_file_name_get(handle, vqi_locale_table[i].iso_name, file, sizeof file) != 0)
      continue;
    if (vqi_file_locate(handle, file, VQ_FILE_DOC, path, VQ_FILE_PATH_BUFFER) == 0)
      codes[count++] = (int32_t)vqi_locale_table[i].code;
  }
  free(path);
  if (count == 0) {
    free(codes);
    codes = NULL;
  } else {
    int32_t* shrunk = (int32_t*)realloc(codes, count * sizeof *codes);
    if (shrunk) codes = shrunk;
  }
  iter->count = count;
  iter->codes = codes;
  *locale_handle_ptr = iter;
  return VQ_OK;
}

/* vq_available_locale_code_get_next: *code = the next code, or -1 after
** the last; 0. -802 when either argument is none. */
int vqx_available_locale_code_get_next(vq_session* handle, vq_locale_iterator* iterator,
                                       int32_t* code) {
  (void)handle;
  if (!iterator || !code) return VQ_E_ARG;
  *code =
      iterator->position < iterator->count ? iterator->codes[iterator->position++] : VQ_LOCALE_NONE;
  return VQ_OK;
}

/* vq_available_locale_code_get_end: frees the iterator; none gives 0. */
int vqx_available_locale_code_get_end(vq_session* handle, vq_locale_iterator* iterator) {
  (void)handle;
  if (!iterator) return VQ_OK;
  free(iterator->codes);
  free(iterator);
  return VQ_OK;
}
