/*
** Data types name the tokens that parse and standardization definitions
** fill; they live per locale and are inherited like definitions, so their
** addressing and lookups follow the same rules.
**
** This file implements the data types of the loaded locales: the records
** and their tokens, the per-locale store, addressing by index (run-time:
** own data types, then inherited ones; edit: parent steps in bits 8 and
** up), lookup by name, the checks on names and token texts, the inherited
** list, and the back ends of the data-type exports that read and edit the
** records or compare and copy them between two knowledge bases. The files
** of data types are tmdtfile.cc's. See vqi_datatype.h.
**
** Every change runs under the knowledge-base write lock: a record is taken
** with vqi_datatype_request (or the current locale under the lock for add
** and copy), changed and given back with vqi_datatype_release on every path.
**
** Tested by datatype_test.cc.
*/
#include "vqi_datatype.h"

#include <assert.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_frame.h"
#include "vqi_locale.h"
#include "vqi_mrl.h"
#include "vqi_trace.h"
#include "vqi_util.h"
#include "vqi_xml.h"
#include "vqi_xmlops.h"
#include "vqx.h"

static const char VQ_MODULE[] = "tmdtype";

/* Bytes imported to count the characters of a checked text. */
#define DT_CHECK_IMPORT_SIZE 640

/* ======================================================================
** Records and the store
*/

/* See vqi_datatype.h. */
void vqi_datatype_clear(vq_datatype* dt) {
  assert(dt != NULL);
  memset(dt, 0, sizeof *dt);
  dt->index = VQ_DATATYPE_NONE;
  dt->editable = 1;
}

/* Frees what a record owns (its tokens and comments) and leaves the fields
** as they are otherwise. */
static void dt_content_free(vq_session* h, vq_datatype* dt) {
  free(dt->tokens);
  dt->tokens = NULL;
  dt->token_count = 0;
  if (dt->comments) (void)vqx_xml_free(h, dt->comments);
  dt->comments = NULL;
}

/* See vqi_datatype.h. A record without a name keeps its index; what it
** owns is freed in every case. */
void vqi_datatype_free(vq_session* h, vq_datatype* dt) {
  if (dt == NULL) return;
  dt_content_free(h, dt);
  if (dt->name[0] == '\0') return;
  dt->name[0] = '\0';
  dt->example[0] = '\0';
  dt->owner[0] = '\0';
  dt->index = VQ_DATATYPE_NONE;
}

/* See vqi_datatype.h. */
int vqi_datatype_store_init(vq_datatype_store* store) {
  assert(store != NULL);
  memset(store, 0, sizeof *store);
  return 0;
}

/* See vqi_datatype.h. */
void vqi_datatype_store_free(vq_session* h, vq_datatype_store* store) {
  if (store == NULL) return;
  for (uint32_t i = 0; i < store->own_count; i++) dt_content_free(h, &store->own[i]);
  free(store->own);
  free(store->inherited);
  memset(store, 0, sizeof *store);
}

/* See vqi_datatype.h. */
int vqi_datatype_append(vq_session* h, vq_datatype_store* store, vq_datatype** out) {
  (void)h;
  assert(store != NULL && out != NULL);
  *out = NULL;
  if (store->own_count == store->own_capacity) {
    uint32_t capacity = store->own_capacity ? store->own_capacity * 2 : 8;
    if (capacity > 0x00FFFFFFu) return VQ_E_MEMORY;
    vq_datatype* grown = (vq_datatype*)realloc(store->own, (size_t)capacity * sizeof *grown);
    if (grown == NULL) return VQ_E_MEMORY;
    store->own = grown;
    store->own_capacity = capacity;
  }
  vq_datatype* dt = &store->own[store->own_count];
  vqi_datatype_clear(dt);
  dt->index = store->own_count;
  store->own_count++;
  *out = dt;
  return 0;
}

/* See vqi_datatype.h. */
void vqi_datatype_remove_last(vq_session* h, vq_datatype_store* store) {
  if (store == NULL || store->own_count == 0) return;
  dt_content_free(h, &store->own[store->own_count - 1]);
  store->own_count--;
}

/* Appends an inherited reference to the store's list. 0 or -600. */
static int dt_ref_append(vq_datatype_store* store, uint32_t locale_index, uint32_t position) {
  if (store->inherited_count == store->inherited_capacity) {
    uint32_t capacity = store->inherited_capacity ? store->inherited_capacity * 2 : 8;
    if (capacity > 0x00FFFFFFu) return VQ_E_MEMORY;
    vq_datatype_ref* grown =
        (vq_datatype_ref*)realloc(store->inherited, (size_t)capacity * sizeof *grown);
    if (grown == NULL) return VQ_E_MEMORY;
    store->inherited = grown;
    store->inherited_capacity = capacity;
  }
  store->inherited[store->inherited_count].locale_index = locale_index;
  store->inherited[store->inherited_count].position = position;
  store->inherited_count++;
  return 0;
}

/* Grows a record's token array by one empty token at the end. 0 and
** *out, or -600 with the record unchanged. */
static int dt_token_append(vq_datatype* dt, vq_datatype_token** out) {
  if (dt->token_count >= 0x00FFFFFFu) return VQ_E_MEMORY;
  vq_datatype_token* grown = (vq_datatype_token*)realloc(
      dt->tokens, ((size_t)dt->token_count + 1) * sizeof *grown);
  if (grown == NULL) return VQ_E_MEMORY;
  dt->tokens = grown;
  vq_datatype_token* token = &grown[dt->token_count];
  token->index = dt->token_count;
  token->text[0] = '\0';
  dt->token_count++;
  *out = token;
  return 0;
}

/* Copies text into a field of size bytes, cut on a character boundary. */
static void dt_field_set(char* field, size_t size, const char* text) {
  size_t n = vqi_utf8_cut(text ? text : "", strnlen(text ? text : "", size - 1));
  memcpy(field, text ? text : "", n);
  field[n] = '\0';
}

/* ======================================================================
** Loaded locales
*/

/* The live entry at a loaded-locale index, or none. */
static vq_mrl_locale* dt_entry_at(vq_session* h, int32_t index) {
  if (h == NULL || h->mrl == NULL || index < 0 || (uint32_t)index >= h->mrl->locale_count)
    return NULL;
  vq_mrl_locale* entry = &h->mrl->locales[index];
  return entry->code == -1 ? NULL : entry;
}

/* The parent entry of an entry, or none. */
static vq_mrl_locale* dt_parent(vq_session* h, const vq_mrl_locale* entry) {
  return entry->parent < 0 ? NULL : dt_entry_at(h, entry->parent);
}

/* The record an inherited reference designates, or none. */
static vq_datatype* dt_ref_follow(vq_session* h, const vq_datatype_ref* ref,
                                  vq_mrl_locale** owner) {
  vq_mrl_locale* holder = dt_entry_at(h, (int32_t)ref->locale_index);
  if (holder == NULL || ref->position >= holder->datatypes.own_count) return NULL;
  if (owner) *owner = holder;
  return &holder->datatypes.own[ref->position];
}

/* The current entry; -707 (nothing recorded) when there is none. */
static int dt_current(vq_session* h, vq_mrl_locale** entry) {
  *entry = NULL;
  if (h->mrl == NULL) return VQ_E_NO_LOCALE;
  return vqi_locale_current_get(h, entry);
}

/* ======================================================================
** Addressing and lookup
*/

/* See vqi_datatype.h. */
int vqi_datatype_resolve(vq_session* h, vq_mrl_locale* entry, uint32_t index, vq_datatype** out,
                         vq_mrl_locale** owner) {
  if (out) *out = NULL;
  if (owner) *owner = NULL;
  if (entry == NULL) return VQ_E_NO_LOCALE;
  if (index == VQ_DATATYPE_NONE) return VQ_E_RANGE;
  vq_datatype_store* store = &entry->datatypes;
  vq_datatype* found = NULL;
  vq_mrl_locale* holder = entry;
  if (index < store->own_count) {
    found = &store->own[index];
  } else if (vqi_is_edit(h)) {
    uint32_t steps = index >> 8;
    uint32_t position = index & 0xFFu;
    if (steps == 0) return VQI_ERROR(h, VQ_E_RANGE, VQ_MSG_DT_INDEX, index);
    for (uint32_t s = 0; s < steps; s++) {
      holder = dt_parent(h, holder);
      if (holder == NULL) return VQI_ERROR(h, VQ_E_STATE, VQ_MSG_DT_NO_ANCESTOR);
    }
    if (position >= holder->datatypes.own_count)
      return VQI_ERROR(h, VQ_E_RANGE, VQ_MSG_DT_INDEX, index);
    found = &holder->datatypes.own[position];
  } else {
    uint32_t k = index - store->own_count;
    if (k >= store->inherited_count) return VQI_ERROR(h, VQ_E_RANGE, VQ_MSG_DT_INDEX, index);
    found = dt_ref_follow(h, &store->inherited[k], &holder);
    if (found == NULL) return VQI_ERROR(h, VQ_E_RANGE, VQ_MSG_DT_INDEX, index);
  }
  if (out) *out = found;
  if (owner) *owner = holder;
  return 0;
}

/* See vqi_datatype.h. */
int vqi_datatype_get(vq_session* h, uint32_t index, vq_datatype** out) {
  vq_mrl_locale* entry = NULL;
  *out = NULL;
  int rc = dt_current(h, &entry);
  return rc < 0 ? rc : vqi_datatype_resolve(h, entry, index, out, NULL);
}

/* See vqi_datatype.h. */
int vqi_datatype_get_by_locale(vq_session* h, int32_t code, uint32_t index, vq_datatype** out) {
  vq_mrl_locale* entry = NULL;
  *out = NULL;
  int rc = vqi_locale_entry_find(h, code, &entry);
  return rc < 0 ? rc : vqi_datatype_resolve(h, entry, index, out, NULL);
}

/* See vqi_datatype.h. */
int vqi_datatype_request(vq_session* h, uint32_t index, vq_datatype** out) {
  *out = NULL;
  int rc = vqi_mrl_write_lock_acquire(h, h->mrl);
  if (rc < 0) return rc;
  rc = vqi_datatype_get(h, index, out);
  if (rc < 0) (void)vqi_mrl_write_lock_release(h, h->mrl);
  return rc;
}

/* See vqi_datatype.h. */
int vqi_datatype_request_by_locale(vq_session* h, int32_t code, uint32_t index,
                                   vq_datatype** out) {
  *out = NULL;
  int rc = vqi_mrl_write_lock_acquire(h, h->mrl);
  if (rc < 0) return rc;
  rc = vqi_datatype_get_by_locale(h, code, index, out);
  if (rc < 0) (void)vqi_mrl_write_lock_release(h, h->mrl);
  return rc;
}

/* See vqi_datatype.h. */
int vqi_datatype_release(vq_session* h, vq_datatype* dt) {
  (void)dt;
  return vqi_mrl_write_lock_release(h, h->mrl);
}

/* The position of the first record of store's own array named name (any
** case), or -1. An empty name finds nothing (unloaded slots have one). */
static int32_t dt_own_find(const vq_datatype_store* store, const char* name) {
  if (name == NULL || name[0] == '\0') return -1;
  for (uint32_t i = 0; i < store->own_count; i++)
    if (store->own[i].name[0] && vqi_utf8_icompare(store->own[i].name, name) == 0)
      return (int32_t)i;
  return -1;
}

/* Index by name in an entry (the search of vqi_datatype_index_get_by_name). */
static int dt_index_by_name(vq_session* h, vq_mrl_locale* entry, const char* name,
                            uint32_t* index) {
  *index = VQ_DATATYPE_NONE;
  int32_t p = dt_own_find(&entry->datatypes, name);
  if (p >= 0) {
    *index = (uint32_t)p;
    return 0;
  }
  if (name != NULL && name[0] != '\0') {
    if (vqi_is_edit(h)) {
      uint32_t steps = 0;
      for (vq_mrl_locale* up = dt_parent(h, entry); up && steps < 0x00FFFFFFu;
           up = dt_parent(h, up)) {
        steps++;
        p = dt_own_find(&up->datatypes, name);
        if (p < 0) continue;
        /* An ancestor's address must not name an own data type of this
        ** locale, and positions past 255 have no address at all: both are
        ** refused rather than naming the wrong data type. */
        uint32_t address = steps << 8 | (uint32_t)p;
        if (p >= VQ_DATATYPE_PARENT_STEP || address < entry->datatypes.own_count)
          return VQI_ERROR(h, VQ_E_RANGE, VQ_MSG_DT_INDEX, (int)address);
        *index = address;
        return 0;
      }
    } else {
      const vq_datatype_store* store = &entry->datatypes;
      for (uint32_t q = 0; q < store->inherited_count; q++) {
        const vq_datatype* dt = dt_ref_follow(h, &store->inherited[q], NULL);
        if (dt && dt->name[0] && vqi_utf8_icompare(dt->name, name) == 0) {
          *index = store->own_count + q;
          return 0;
        }
      }
    }
  }
  return VQI_ERROR(h, VQ_E_NO_NAME, VQ_MSG_DT_NOT_FOUND, name ? name : "");
}

/* See vqi_datatype.h. */
int vqi_datatype_index_get_by_name(vq_session* h, int32_t code, const char* name,
                                   uint32_t* index) {
  *index = VQ_DATATYPE_NONE;
  vq_mrl_locale* entry = NULL;
  int rc = vqi_locale_entry_find(h, code, &entry);
  return rc < 0 ? rc : dt_index_by_name(h, entry, name, index);
}

/* See vqi_datatype.h. */
int vqi_datatype_find_by_name(vq_session* h, vq_mrl_locale* entry, const char* name,
                              vq_datatype** out) {
  *out = NULL;
  for (vq_mrl_locale* at = entry; at; at = dt_parent(h, at)) {
    int32_t p = dt_own_find(&at->datatypes, name);
    if (p >= 0) {
      *out = &at->datatypes.own[p];
      return 0;
    }
  }
  return VQI_ERROR(h, VQ_E_NO_NAME, VQ_MSG_DT_NOT_FOUND, name ? name : "");
}

/* ======================================================================
** Checks
*/

/* See vqi_datatype.h. */
int vqi_datatype_name_check_skip(vq_session* h, vq_mrl_locale* entry, const char* name,
                         const vq_datatype* skip) {
  int rc = vqi_api_arg_empty_check(h, VQ_MODULE, __LINE__, VQ_ARGCHK_EMPTY, "name", name);
  if (rc < 0) return rc;
  const vq_datatype_store* store = &entry->datatypes;
  for (uint32_t i = 0; i < store->own_count; i++) {
    const vq_datatype* dt = &store->own[i];
    if (dt != skip && dt->name[0] && vqi_utf8_icompare(dt->name, name) == 0)
      return VQI_ERROR(h, VQ_E_DT_IN_USE, VQ_MSG_DT_NAME_DUPLICATE, name);
  }
  if (vqi_has_comma(name)) return VQI_ERROR(h, VQ_E_NO_NAME, VQ_MSG_DT_NAME_COMMA, name);
  return 0;
}

/* See vqi_datatype.h. */
int vqi_datatype_name_validate(vq_session* h, vq_mrl_locale* entry, const char* name) {
  if (entry == NULL) return VQ_E_NO_LOCALE;
  return vqi_datatype_name_check_skip(h, entry, name, NULL);
}

/* See vqi_datatype.h. An empty text is never taken for a duplicate: new
** tokens are empty, and a data type saved with two of them must load. */
int vqi_datatype_token_validate(vq_session* h, const vq_datatype* dt,
                                const vq_datatype_token* token, const char* text) {
  if (text == NULL) text = "";
  if (dt != NULL && text[0] != '\0') {
    for (uint32_t i = 0; i < dt->token_count; i++) {
      const vq_datatype_token* other = &dt->tokens[i];
      if (other != token && vqi_utf8_icompare(other->text, text) == 0)
        return VQI_ERROR(h, VQ_E_DT_IN_USE, VQ_MSG_DT_TOKEN_DUPLICATE, text, dt->name);
    }
  }
  if (vqi_has_comma(text))
    return VQI_ERROR(h, VQ_E_NO_NAME, VQ_MSG_DT_TOKEN_COMMA, text,
                     dt ? dt->name : VQ_DATATYPE_UNKNOWN_NAME);
  return 0;
}

/* ======================================================================
** The inherited list
*/

/* 1 when one of store's own records has the name, byte for byte in its
** first VQ_DATATYPE_NAME_MAX bytes. */
static int dt_own_has_exact(const vq_datatype_store* store, const char* name) {
  for (uint32_t i = 0; i < store->own_count; i++)
    if (strncmp(store->own[i].name, name, VQ_DATATYPE_NAME_MAX) == 0) return 1;
  return 0;
}

/* See vqi_datatype.h. */
int vqi_datatype_inherited_list_build(vq_session* h, vq_mrl_locale* entry) {
  if (entry == NULL || vqi_is_edit(h) || entry->parent < 0) return 0;
  int rc = vqi_mrl_write_lock_acquire(h, h->mrl);
  if (rc < 0) return rc;
  vq_mrl_locale* parent = dt_parent(h, entry);
  vq_datatype_store* store = &entry->datatypes;
  if (parent == NULL) {
    rc = VQ_E_STATE;
  } else {
    const vq_datatype_store* up = &parent->datatypes;
    for (uint32_t i = 0; rc == 0 && i < up->own_count; i++)
      if (!dt_own_has_exact(store, up->own[i].name))
        rc = dt_ref_append(store, (uint32_t)entry->parent, i);
    for (uint32_t q = 0; rc == 0 && q < up->inherited_count; q++) {
      vq_datatype_ref ref = up->inherited[q];
      const vq_datatype* dt = dt_ref_follow(h, &ref, NULL);
      if (dt && !dt_own_has_exact(store, dt->name))
        rc = dt_ref_append(store, ref.locale_index, ref.position);
    }
  }
  (void)vqi_mrl_write_lock_release(h, h->mrl);
  return rc;
}

/* ======================================================================
** Imports
*/

/* Imports a caller's text of at most size bytes (buffer: size + 1) from the
** session encoding. */
static int dt_import(vq_session* h, const char* text, char* buffer, uint32_t size) {
  buffer[0] = '\0';
  return vqi_string_import(h, text ? text : "", buffer, size, VQ_STR_CONVERT);
}

/* Trims a text in place and cuts it to max bytes on a character boundary. */
static void dt_trim_cut(char* text, size_t max) {
  (void)vqi_utf8_trim(text);
  size_t n = strlen(text);
  if (n > max) text[vqi_utf8_cut(text, max)] = '\0';
}

/* The first warning of an import when the call itself succeeded. */
static int dt_result(int imported, int rc) { return rc == 0 && imported > 0 ? imported : rc; }

/* ======================================================================
** Adding and copying
*/

/* Adds a data type named name (imported and trimmed) to the entry under the
** write lock the caller holds: the name checks, then the appended record.
** 0 and *index, or the failure with nothing added. */
static int dt_add(vq_session* h, vq_mrl_locale* entry, const char* name, uint32_t* index) {
  int rc = vqi_datatype_name_check_skip(h, entry, name, NULL);
  if (rc < 0) return rc;
  vq_datatype* dt = NULL;
  if ((rc = vqi_datatype_append(h, &entry->datatypes, &dt)) < 0) return rc;
  dt_field_set(dt->name, sizeof dt->name, name);
  *index = dt->index;
  return 0;
}

/* vq_datatype_add: appends an empty data type to the current locale. */
int vqx_datatype_add(vq_session* handle, const char* name, uint32_t* index) {
  *index = VQ_DATATYPE_NONE;
  if (vqi_string_is_empty(handle, name, VQ_STR_CONVERT))
    return VQI_ERROR(handle, VQ_E_ARG, VQ_MSG_DT_NAME_EMPTY);
  char imported[VQ_DATATYPE_NAME_BUFFER];
  int warn = dt_import(handle, name, imported, VQ_DATATYPE_NAME_MAX);
  if (warn < 0) return warn;
  (void)vqi_utf8_trim(imported);
  int rc = vqi_mrl_write_lock_acquire(handle, handle->mrl);
  if (rc < 0) return rc;
  vq_mrl_locale* entry = NULL;
  rc = dt_current(handle, &entry);
  if (rc == 0) rc = dt_add(handle, entry, imported, index);
  (void)vqi_mrl_write_lock_release(handle, handle->mrl);
  return dt_result(warn, rc);
}

/* vq_datatype_copy: a new data type of the current locale named dest with
** the example, owner and tokens of the data type named source (own, else an
** ancestor's). A failure leaves the locale as it was. */
int vqx_datatype_copy(vq_session* handle, const char* source, const char* dest, uint32_t* index) {
  *index = VQ_DATATYPE_NONE;
  if (vqi_string_is_empty(handle, source, VQ_STR_CONVERT) ||
      vqi_string_is_empty(handle, dest, VQ_STR_CONVERT))
    return VQI_ERROR(handle, VQ_E_ARG, VQ_MSG_DT_NAME_EMPTY);
  char from[VQ_DATATYPE_NAME_BUFFER];
  char to[VQ_DATATYPE_NAME_BUFFER];
  int warn = dt_import(handle, source, from, VQ_DATATYPE_NAME_MAX);
  if (warn < 0) return warn;
  int rc = dt_import(handle, dest, to, VQ_DATATYPE_NAME_MAX);
  if (rc < 0) return rc;
  (void)vqi_utf8_trim(to);
  if ((rc = vqi_mrl_write_lock_acquire(handle, handle->mrl)) < 0) return rc;
  vq_mrl_locale* entry = NULL;
  uint32_t added = VQ_DATATYPE_NONE;
  rc = dt_current(handle, &entry);
  if (rc == 0) rc = dt_add(handle, entry, to, &added);
  if (rc == 0) {
    /* The append may have moved the array: both records are found now. */
    vq_datatype* src = NULL;
    vq_datatype* copy = &entry->datatypes.own[added];
    rc = vqi_datatype_find_by_name(handle, entry, from, &src);
    if (rc < 0) {
      vqi_datatype_remove_last(handle, &entry->datatypes);
    } else {
      vqi_strlcpy(copy->example, src->example, sizeof copy->example);
      vqi_strlcpy(copy->owner, src->owner, sizeof copy->owner);
      if (src->token_count > 0) {
        copy->tokens = (vq_datatype_token*)malloc((size_t)src->token_count * sizeof(vq_datatype_token));
        if (copy->tokens == NULL) {
          rc = VQ_E_MEMORY;
        } else {
          memcpy(copy->tokens, src->tokens, (size_t)src->token_count * sizeof(vq_datatype_token));
          copy->token_count = src->token_count;
        }
      }
      *index = added;
    }
  }
  (void)vqi_mrl_write_lock_release(handle, handle->mrl);
  return dt_result(warn, rc);
}

/* ======================================================================
** Editing
*/

/* vq_datatype_name_set: renames after the name checks (against the table
** that holds the data type); the name is stored only when they pass. */
int vqx_datatype_name_set(vq_session* handle, uint32_t index, const char* name) {
  char imported[VQ_DATATYPE_NAME_BUFFER];
  int warn = dt_import(handle, name, imported, VQ_DATATYPE_NAME_MAX);
  if (warn < 0) return warn;
  dt_trim_cut(imported, VQ_DATATYPE_NAME_MAX);
  int rc = vqi_mrl_write_lock_acquire(handle, handle->mrl);
  if (rc < 0) return rc;
  vq_mrl_locale* entry = NULL;
  vq_mrl_locale* owner = NULL;
  vq_datatype* dt = NULL;
  rc = dt_current(handle, &entry);
  if (rc == 0) rc = vqi_datatype_resolve(handle, entry, index, &dt, &owner);
  if (rc == 0) rc = vqi_datatype_name_check_skip(handle, owner, imported, NULL);
  if (rc == 0) dt_field_set(dt->name, sizeof dt->name, imported);
  (void)vqi_mrl_write_lock_release(handle, handle->mrl);
  return dt_result(warn, rc);
}

/* Sets a text field of the data type of index: imported (max bytes),
** stored cut to the field. */
static int dt_text_set(vq_session* h, uint32_t index, const char* text, uint32_t max,
                       size_t field_offset, size_t field_size) {
  char* imported = (char*)malloc((size_t)max + 1);
  if (imported == NULL) return VQ_E_MEMORY;
  int warn = dt_import(h, text, imported, max);
  int rc = warn;
  if (warn >= 0) {
    vq_datatype* dt = NULL;
    rc = vqi_datatype_request(h, index, &dt);
    if (rc == 0) {
      dt_field_set((char*)dt + field_offset, field_size, imported);
      (void)vqi_datatype_release(h, dt);
    }
  }
  free(imported);
  return dt_result(warn, rc);
}

/* vq_datatype_example_set: at most 1024 bytes. */
int vqx_datatype_example_set(vq_session* handle, uint32_t index, const char* example) {
  return dt_text_set(handle, index, example, VQ_DATATYPE_TEXT_MAX, offsetof(vq_datatype, example),
                     VQ_DATATYPE_TEXT_BUFFER);
}

/* vq_datatype_owner_set: at most 320 bytes. */
int vqx_datatype_owner_set(vq_session* handle, uint32_t index, const char* owner) {
  return dt_text_set(handle, index, owner, VQ_DATATYPE_OWNER_MAX, offsetof(vq_datatype, owner),
                     VQ_DATATYPE_OWNER_BUFFER);
}

/* 1 when the document holds at least one data record. */
static int dt_doc_has_records(const vq_xml* doc) {
  for (int32_t i = 0; i < doc->data_length; i++)
    if (doc->records[i].key != NULL) return 1;
  return 0;
}

/* vq_datatype_comments_set: frees the old comments; the document becomes
** the data type's when it holds a data record, else the data type has
** none and the caller keeps it. */
int vqx_datatype_comments_set(vq_session* handle, uint32_t index, vq_xml* comments) {
  vq_datatype* dt = NULL;
  int rc = vqi_datatype_request(handle, index, &dt);
  if (rc < 0) return rc;
  if (dt->comments && dt->comments != comments) (void)vqx_xml_free(handle, dt->comments);
  dt->comments = dt_doc_has_records(comments) ? comments : NULL;
  (void)vqi_datatype_release(handle, dt);
  return 0;
}

/* vq_datatype_token_add: appends an empty token; at most 32. */
int vqx_datatype_token_add(vq_session* handle, uint32_t index, uint32_t* token_index) {
  *token_index = VQ_DATATYPE_NONE;
  vq_datatype* dt = NULL;
  int rc = vqi_datatype_request(handle, index, &dt);
  if (rc < 0) return rc;
  vq_datatype_token* token = NULL;
  if (dt->token_count >= VQ_DATATYPE_TOKEN_MAX)
    rc = VQI_ERROR(handle, VQ_E_CONTENT, VQ_MSG_DT_TOKEN_LIMIT, VQ_DATATYPE_TOKEN_MAX, dt->name);
  else if ((rc = dt_token_append(dt, &token)) == 0)
    *token_index = token->index;
  (void)vqi_datatype_release(handle, dt);
  return rc;
}

/* vq_datatype_token_delete: the tokens after the deleted one move down and
** take their new positions. */
int vqx_datatype_token_delete(vq_session* handle, uint32_t index, uint32_t token_index) {
  vq_datatype* dt = NULL;
  int rc = vqi_datatype_request(handle, index, &dt);
  if (rc < 0) return rc;
  if (token_index >= dt->token_count) {
    rc = VQI_ERROR(handle, VQ_E_RANGE, VQ_MSG_DT_TOKEN_INDEX, dt->name, token_index);
  } else {
    uint32_t after = dt->token_count - token_index - 1;
    memmove(&dt->tokens[token_index], &dt->tokens[token_index + 1],
            (size_t)after * sizeof(vq_datatype_token));
    dt->token_count--;
    for (uint32_t i = token_index; i < dt->token_count; i++) dt->tokens[i].index = i;
    if (dt->token_count == 0) {
      free(dt->tokens);
      dt->tokens = NULL;
    }
  }
  (void)vqi_datatype_release(handle, dt);
  return rc;
}

/* vq_datatype_token_value_set: the trimmed text is checked against the
** other tokens first and stored only when it passes, so a data type never
** holds a text its own file could not be loaded with. */
int vqx_datatype_token_value_set(vq_session* handle, uint32_t index, uint32_t token_index,
                                 const char* value) {
  char imported[VQ_DATATYPE_TEXT_BUFFER];
  int warn = dt_import(handle, value, imported, VQ_DATATYPE_TEXT_MAX);
  if (warn < 0) return warn;
  (void)vqi_utf8_trim(imported);
  vq_datatype* dt = NULL;
  int rc = vqi_datatype_request(handle, index, &dt);
  if (rc < 0) return rc;
  if (token_index >= dt->token_count) {
    rc = VQI_ERROR(handle, VQ_E_RANGE, VQ_MSG_DT_TOKEN_INDEX, dt->name, token_index);
  } else {
    vq_datatype_token* token = &dt->tokens[token_index];
    rc = vqi_datatype_token_validate(handle, dt, token, imported);
    if (rc == 0) dt_field_set(token->text, sizeof token->text, imported);
  }
  (void)vqi_datatype_release(handle, dt);
  return dt_result(warn, rc);
}

/* vq_datatype_unload: empties the data type in place; the other indexes
** do not change. */
int vqx_datatype_unload(vq_session* handle, uint32_t index) {
  vq_datatype* dt = NULL;
  int rc = vqi_datatype_request(handle, index, &dt);
  if (rc < 0) return rc;
  vqi_datatype_free(handle, dt);
  (void)vqi_datatype_release(handle, dt);
  return 0;
}

/* ======================================================================
** Reading
*/

/* vq_datatype_name_get_by_index: the name into the caller's 320 bytes. */
int vqx_datatype_name_get_by_index(vq_session* handle, uint32_t index, char* name) {
  vqi_string_export_clear(handle, name);
  vq_datatype* dt = NULL;
  int rc = vqi_datatype_get(handle, index, &dt);
  if (rc < 0) return rc;
  return vqi_string_export(handle, dt->name, name, VQ_DATATYPE_NAME_MAX - VQ_EXPORT_TERMINATOR_ROOM,
                           VQ_STR_CONVERT);
}

/* vq_datatype_example_get: into the caller's 1028 bytes. */
int vqx_datatype_example_get(vq_session* handle, uint32_t index, char* example) {
  vqi_string_export_clear(handle, example);
  vq_datatype* dt = NULL;
  int rc = vqi_datatype_get(handle, index, &dt);
  return rc < 0 ? rc : vqi_string_export_short(handle, dt->example, example, VQ_STR_CONVERT);
}

/* vq_datatype_owner_get: into the caller's 1028 bytes. */
int vqx_datatype_owner_get(vq_session* handle, uint32_t index, char* owner) {
  vqi_string_export_clear(handle, owner);
  vq_datatype* dt = NULL;
  int rc = vqi_datatype_get(handle, index, &dt);
  return rc < 0 ? rc : vqi_string_export_short(handle, dt->owner, owner, VQ_STR_CONVERT);
}

/* vq_datatype_editable_flag_get */
int vqx_datatype_editable_flag_get(vq_session* handle, uint32_t index, uint32_t* flag) {
  *flag = 0;
  vq_datatype* dt = NULL;
  int rc = vqi_datatype_get(handle, index, &dt);
  if (rc == 0) *flag = dt->editable;
  return rc;
}

/* vq_datatype_token_count_get */
int vqx_datatype_token_count_get(vq_session* handle, uint32_t index, uint32_t* count) {
  *count = 0;
  vq_datatype* dt = NULL;
  int rc = vqi_datatype_get(handle, index, &dt);
  if (rc == 0) *count = dt->token_count;
  return rc;
}

/* vq_datatype_token_value_get: into the caller's 1028 bytes. */
int vqx_datatype_token_value_get(vq_session* handle, uint32_t index, uint32_t token_index,
                                 char* value) {
  vqi_string_export_clear(handle, value);
  vq_datatype* dt = NULL;
  int rc = vqi_datatype_get(handle, index, &dt);
  if (rc < 0) return rc;
  if (token_index >= dt->token_count)
    return VQI_ERROR(handle, VQ_E_RANGE, VQ_MSG_DT_TOKEN_INDEX, dt->name, token_index);
  return vqi_string_export_short(handle, dt->tokens[token_index].text, value, VQ_STR_CONVERT);
}

/* vq_datatype_comments_get: the document itself, still the data type's. */
int vqx_datatype_comments_get(vq_session* handle, uint32_t index, vq_xml** comments) {
  *comments = NULL;
  vq_datatype* dt = NULL;
  int rc = vqi_datatype_get(handle, index, &dt);
  if (rc == 0) *comments = dt->comments;
  return rc;
}

/* vq_datatype_index_get_by_name: case-insensitive, in the current locale;
** the name is not trimmed. */
int vqx_datatype_index_get_by_name(vq_session* handle, const char* name, uint32_t* index) {
  *index = VQ_DATATYPE_NONE;
  char imported[VQ_IMPORT_SHORT_BUFFER];
  int warn = dt_import(handle, name, imported, VQ_IMPORT_SHORT_SIZE);
  if (warn < 0) return warn;
  vq_mrl_locale* entry = NULL;
  int rc = dt_current(handle, &entry);
  if (rc == 0) rc = dt_index_by_name(handle, entry, imported, index);
  return dt_result(warn, rc);
}

/* vq_datatype_count_get: own plus inherited (run-time handles). */
int vqx_datatype_count_get(vq_session* handle, uint32_t* count) {
  *count = 0;
  vq_mrl_locale* entry = NULL;
  int rc = dt_current(handle, &entry);
  if (rc == 0) *count = entry->datatypes.own_count + entry->datatypes.inherited_count;
  return rc;
}

/* vq_datatype_count_get_by_locale: the own data types of a loaded locale. */
int vqx_datatype_count_get_by_locale(vq_session* handle, int32_t locale, uint32_t* count) {
  *count = 0;
  vq_mrl_locale* entry = NULL;
  int rc = vqi_locale_entry_find(handle, locale, &entry);
  if (rc == 0) *count = entry->datatypes.own_count;
  return rc;
}

/* ======================================================================
** Checks without change
*/

/* Imports text twice, as a 320-byte text into small (VQ_DATATYPE_NAME_BUFFER)
** and as a 640-byte one to count its characters into *chars. */
static int dt_check_import(vq_session* h, const char* text, char* small, uint32_t* chars) {
  char wide[DT_CHECK_IMPORT_SIZE + 1];
  int warn = dt_import(h, text, small, VQ_DATATYPE_NAME_MAX);
  if (warn < 0) return warn;
  int rc = dt_import(h, text, wide, DT_CHECK_IMPORT_SIZE);
  if (rc < 0) return rc;
  (void)vqi_utf8_length(wide, chars);
  return warn;
}

/* vq_datatype_name_check: the name checks without a change. */
int vqx_datatype_name_check(vq_session* handle, const char* name) {
  char imported[VQ_DATATYPE_NAME_BUFFER];
  uint32_t chars = 0;
  int warn = dt_check_import(handle, name, imported, &chars);
  if (warn < 0) return warn;
  if (chars > VQ_DATATYPE_CHECK_CHARS)
    return VQI_ERROR(handle, VQ_E_NAME_TOO_LONG, VQ_MSG_DT_NAME_LONG);
  (void)vqi_utf8_trim(imported);
  if (imported[0] == '\0') return VQI_ERROR(handle, VQ_E_NAME_EMPTY, VQ_MSG_DT_NAME_EMPTY);
  vq_mrl_locale* entry = NULL;
  int rc = dt_current(handle, &entry);
  if (rc == 0) rc = vqi_datatype_name_check_skip(handle, entry, imported, NULL);
  return dt_result(warn, rc);
}

/* vq_datatype_token_value_check: the token-text checks without a change;
** index -1 checks for commas only. */
int vqx_datatype_token_value_check(vq_session* handle, uint32_t index, const char* value) {
  if (vqi_string_is_empty(handle, value, VQ_STR_CONVERT))
    return VQI_ERROR(handle, VQ_E_NAME_EMPTY, VQ_MSG_DT_TOKEN_EMPTY);
  char imported[VQ_DATATYPE_NAME_BUFFER];
  uint32_t chars = 0;
  int warn = dt_check_import(handle, value, imported, &chars);
  if (warn < 0) return warn;
  if (chars > VQ_DATATYPE_CHECK_CHARS)
    return VQI_ERROR(handle, VQ_E_NAME_TOO_LONG, VQ_MSG_DT_TOKEN_LONG);
  (void)vqi_utf8_trim(imported);
  vq_datatype* dt = NULL;
  int rc = 0;
  if (index != VQ_DATATYPE_NONE) rc = vqi_datatype_get(handle, index, &dt);
  if (rc == 0) rc = vqi_datatype_token_validate(handle, dt, NULL, imported);
  return dt_result(warn, rc);
}

/* ======================================================================
** Between two knowledge bases
*/

/* The data type of index in the current locale of another handle; -802
** (recorded) for a missing handle. A failure is recorded on the other
** handle; the frame records its code on this one. */
static int dt_other_get(vq_session* h, vq_session* other, const char* what, uint32_t index,
                        vq_datatype** out) {
  *out = NULL;
  int rc = vqi_api_arg_null_check(h, VQ_MODULE, __LINE__, 1, what, other);
  return rc < 0 ? rc : vqi_datatype_get(other, index, out);
}

/* vq_datatype_zmei_compare: 2 when the tokens differ (count, or a text of
** the first without a byte-equal text among the second's); else 0 or 1 by
** the comments documents. Names, examples, owners, flags do not count. */
int vqx_datatype_zmei_compare(vq_session* handle, vq_session* other, uint32_t index,
                              uint32_t other_index, vq_zmei_item** items, uint32_t item_count,
                              uint32_t* result) {
  (void)items;
  (void)item_count;
  *result = 0;
  vq_datatype* a = NULL;
  vq_datatype* b = NULL;
  int rc = vqi_datatype_get(handle, index, &a);
  if (rc == 0) rc = dt_other_get(handle, other, "other", other_index, &b);
  if (rc < 0) return rc;
  if (a->token_count != b->token_count) {
    *result = 2;
    return 0;
  }
  for (uint32_t i = 0; i < a->token_count; i++) {
    uint32_t j = 0;
    while (j < b->token_count && strcmp(a->tokens[i].text, b->tokens[j].text) != 0) j++;
    if (j == b->token_count) {
      *result = 2;
      return 0;
    }
  }
  if (a->comments == NULL || b->comments == NULL)
    *result = (a->comments == NULL) != (b->comments == NULL);
  else
    *result = (uint32_t)vqi_xml_compare(a->comments, b->comments);
  return 0;
}

/* vq_datatype_zmei_copy: the source handle's data type, renamed obj, is
** loaded into the current locale as a locale document would load it. */
int vqx_datatype_zmei_copy(vq_session* handle, vq_session* source, uint32_t source_index,
                           const char* file, const char* obj, vq_zmei_item** items,
                           uint32_t item_count, uint32_t* index_dst) {
  (void)file;
  (void)items;
  (void)item_count;
  *index_dst = VQ_DATATYPE_NONE;
  char name[VQ_IMPORT_SHORT_BUFFER];
  int warn = dt_import(handle, obj, name, VQ_IMPORT_SHORT_SIZE);
  if (warn < 0) return warn;
  int rc = vqi_mrl_write_lock_acquire(handle, handle->mrl);
  if (rc < 0) return rc;
  vq_datatype* src = NULL;
  vq_mrl_locale* entry = NULL;
  vq_xml* settings = NULL;
  vq_xml* doc = NULL;
  rc = dt_current(handle, &entry);
  if (rc == 0) rc = dt_other_get(handle, source, "source", source_index, &src);
  if (rc == 0) rc = vqi_xml_create(handle, VQ_LOCALE_FILE_TYPE, VQ_LOCALE_FILE_VERSION, &settings);
  if (rc == 0) rc = vqi_datatype_document_make(handle, src, &doc);
  if (rc == 0) rc = vqi_xml_setprop(handle, doc, "Name", name);
  if (rc == 0 && (rc = vqi_xml_addref(handle, settings, VQ_DATATYPE_INCLUDE, VQ_XML_REF_EMBEDDED, doc)) == 0)
    doc = NULL;
  if (rc == 0) {
    uint32_t before = entry->datatypes.own_count;
    rc = vqi_datatypes_read(handle, entry, settings, NULL);
    if (entry->datatypes.own_count > before) {
      entry->datatypes.own[entry->datatypes.own_count - 1].stored = 0;
      if (rc == 0) *index_dst = entry->datatypes.own_count - 1;
    }
  }
  if (doc) (void)vqx_xml_free(handle, doc);
  if (settings) (void)vqx_xml_free(handle, settings);
  (void)vqi_mrl_write_lock_release(handle, handle->mrl);
  return dt_result(warn, rc);
}

/* vq_datatype_zmei_replace: the data type of dst_index is read again from
** the source handle's data type of src_index. */
int vqx_datatype_zmei_replace(vq_session* handle, vq_session* source, uint32_t dst_index,
                              uint32_t src_index, vq_zmei_item** items, uint32_t item_count) {
  (void)items;
  (void)item_count;
  vq_datatype* src = NULL;
  vq_xml* doc = NULL;
  int rc = dt_other_get(handle, source, "source", src_index, &src);
  if (rc == 0) rc = vqi_datatype_document_make(handle, src, &doc);
  if (rc == 0 && (rc = vqi_mrl_write_lock_acquire(handle, handle->mrl)) == 0) {
    vq_mrl_locale* entry = NULL;
    vq_mrl_locale* owner = NULL;
    vq_datatype* dt = NULL;
    rc = dt_current(handle, &entry);
    if (rc == 0) rc = vqi_datatype_resolve(handle, entry, dst_index, &dt, &owner);
    if (rc == 0) rc = vqi_datatype_reread(handle, owner, (uint32_t)(dt - owner->datatypes.own), doc);
    (void)vqi_mrl_write_lock_release(handle, handle->mrl);
  }
  if (doc) (void)vqx_xml_free(handle, doc);
  return rc;
}

/* vq_datatype_zmei_objname_get: the name into the caller's 1028 bytes. */
int vqx_datatype_zmei_objname_get(vq_session* handle, uint32_t index, char* buf) {
  vqi_string_export_clear(handle, buf);
  vq_datatype* dt = NULL;
  int rc = vqi_datatype_get(handle, index, &dt);
  return rc < 0 ? rc : vqi_string_export_short(handle, dt->name, buf, VQ_STR_CONVERT);
}

/* vq_datatype_zmei_prereqs_get: a data type needs nothing else. */
int vqx_datatype_zmei_prereqs_get(vq_session* handle, uint32_t index, vq_zmei_item*** arr,
                                  uint32_t* sz) {
  (void)handle;
  (void)index;
  *arr = NULL;
  *sz = 0;
  return 0;
}

/* vq_datatype_zmei_prereqs_free: frees the items (zero-filled heap records,
** as the metadata-item calls make them) and the array. */
int vqx_datatype_zmei_prereqs_free(vq_session* handle, vq_zmei_item** arr, uint32_t sz) {
  (void)handle;
  if (arr == NULL) return 0;
  for (uint32_t i = 0; i < sz; i++) free(arr[i]);
  free(arr);
  return 0;
}

/* See vqi_datatype.h. */
int vqi_datatype_zmei_new_name_find(vq_session* h, int32_t locale_index, const char* name,
                                    vq_zmei_item** items, uint32_t item_count, uint32_t* flag,
                                    const char** new_name) {
  *flag = 0;
  *new_name = NULL;
  if (items == NULL || name == NULL) return 0;
  uint32_t guard = 0;
  for (vq_mrl_locale* at = dt_entry_at(h, locale_index); at && guard < VQ_LOCALE_MAX_CHAIN;
       at = dt_parent(h, at), guard++) {
    for (uint32_t k = 0; k < item_count; k++) {
      const vq_zmei_item* item = items[k];
      if (item == NULL || item->kind != 6 || item->locale_code == VQ_LOCALE_GLOBAL) continue;
      if ((int32_t)item->new_locale_code != at->code || strcmp(item->name, name) != 0) continue;
      *flag = (item->flags & 0x2u) ? 1 : 0;
      *new_name = item->new_name;
      return 0;
    }
  }
  return 0;
}

/* See vqi_datatype.h. */
int vqi_datatype_zmei_name_compare(vq_session* h, vq_session* other, uint32_t index,
                                   uint32_t other_index, vq_zmei_item** items, uint32_t item_count,
                                   uint32_t* level) {
  *level = 0;
  vq_datatype* a = NULL;
  vq_datatype* b = NULL;
  int rc = vqi_datatype_get(h, index, &a);
  if (rc == 0) rc = dt_other_get(h, other, "other", other_index, &b);
  if (rc < 0) return rc;
  uint32_t flag = 0;
  const char* renamed = NULL;
  rc = vqi_datatype_zmei_new_name_find(h, vqi_locale_entry_index_of(h, h->current_locale), b->name,
                                       items, item_count, &flag, &renamed);
  if (rc < 0) return rc;
  if (flag != 0 || strcmp(a->name, renamed ? renamed : b->name) != 0) *level = 2;
  return 0;
}
