/*
** A locale is usable only with its parents, whose definitions and data types
** it inherits, so loading is the one place that walks the parent chain,
** counts loads and decides what a partly failed load leaves behind.
**
** This file implements loading and unloading locales into the knowledge
** base: the load call and its run (the parent chain first, then the
** locale's "Locale Settings" file, its data types and its definitions as
** the load mask asks), unloading by counts, the entries of the locale
** table, importing a settings document into the current locale, writing a
** locale's file through a lock object, the one change of a locale's file
** that every save and delete of a definition or data type makes (read
** under its lock, merged, written in one batch), making the locale files
** of a new knowledge base, and the back ends of the knowledge-base calls
** that load, unload, test and create locales. See vqi_locale.h for the
** counting rules.
**
** Every load and unload runs under the knowledge-base write lock; a load
** runs inside the base library's morphed call, which runs it at once on
** the caller's thread.
**
** Tested by locale_load_test.cc; the locale-file change by defn_save_test.cc,
** defn_edit_test.cc and datatype_test.cc.
*/
#include <assert.h>
#include <stdlib.h>
#include <string.h>

#include "basecore.h"
#include "vqi_datatype.h"
#include "vqi_defn.h"
#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_file.h"
#include "vqi_locale.h"
#include "vqi_lock.h"
#include "vqi_mrl.h"
#include "vqi_trace.h"
#include "vqi_util.h"
#include "vqi_xml.h"
#include "vqx.h"

static const char VQ_MODULE[] = "tmlocld";

/* Definition types in the order a load reads them, with their mask bits. */
const vq_locale_part vqi_locale_defn_load_order[VQ_LOCALE_DEFN_TYPES] = {
    {8, VQ_LOCALE_LOAD_PATTERN},     {0, VQ_LOCALE_LOAD_CASE},  {7, VQ_LOCALE_LOAD_PARSE},
    {1, VQ_LOCALE_LOAD_EXTRACT},     {3, VQ_LOCALE_LOAD_IDENT}, {9, VQ_LOCALE_LOAD_STAND},
    {2, VQ_LOCALE_LOAD_GENDER},      {6, VQ_LOCALE_LOAD_MATCH}, {4, VQ_LOCALE_LOAD_LANG_GUESS},
    {5, VQ_LOCALE_LOAD_LOCALE_GUESS}};

/* Catalogue messages of this module beyond those of vqi_locale.h. */
#define VQ_MSG_LOCALE_WRITE_UNLOCKED 1733 /* the locale file name */
#define VQ_MSG_LOCALE_FILE_EXISTS 1734    /* the locale file name */

/* ======================================================================
** Small helpers
*/

/* Drops the errors recorded after the list held count records. */
static void errors_put_back(vq_session* h, uint32_t count) {
  if (h->error_count <= count) return;
  h->error_count = count;
  h->last_error = count > 0 ? &h->errors[count - 1] : &vqi_error_empty_record;
}

/* Makes an unlocked lock object of the handle in place (for one operation). */
static void lock_object_init(vq_lock* lock, vq_session* h) {
  memset(lock, 0, sizeof *lock);
  lock->owner = h;
}

/* -802 (message 1493) for a lock object of another handle, else 0. */
static int lock_owner_check(vq_session* h, const vq_lock* lock) {
  if (!lock || lock->owner == h) return VQ_OK;
  return VQI_ERROR(h, VQ_E_ARG, VQ_MSG_LOCK_FOREIGN, lock->primary ? lock->primary->path : "");
}

/* Copies text into a field of size bytes, cut on a character boundary. */
static void field_copy(char* field, size_t size, const char* text) {
  size_t length = strlen(text);
  if (length >= size) length = vqi_utf8_cut(text, size - 1);
  memcpy(field, text, length);
  field[length] = '\0';
}

/* 1 when the root codes of the five ISO-8859 roots hold code. */
static int is_iso8859_root(int32_t code) {
  return code == VQ_LOCALE_ROOT_LATIN1 || code == VQ_LOCALE_ROOT_LATIN2 ||
         code == VQ_LOCALE_ROOT_THAI || code == VQ_LOCALE_ROOT_CYRILLIC ||
         code == VQ_LOCALE_ROOT_LATIN5;
}

/* The locale file name of an ISO name into file (VQ_LOCALE_FILE_NAME_SIZE
** bytes). */
static int file_name_of(vq_session* h, const char* iso_name, char* file) {
  return vqi_locale_file_name_get(h, iso_name, file, VQ_LOCALE_FILE_NAME_SIZE);
}

/* 1 when the handle's search path finds the locale file of an ISO name as
** a scrambled or plain knowledge-base document. */
static int locale_file_exists(vq_session* h, const char* iso_name) {
  char file[VQ_LOCALE_FILE_NAME_SIZE];
  if (file_name_of(h, iso_name, file) != 0) return 0;
  char* path = (char*)malloc(VQ_FILE_PATH_BUFFER);
  if (!path) return 0;
  int found = vqi_file_locate(h, file, VQ_FILE_DOC, path, VQ_FILE_PATH_BUFFER) == 0;
  free(path);
  return found;
}

/* Walks an entry and its ancestors: the next index up the chain, or -1;
** steps counts the entries visited, so that a damaged chain ends. */
static int32_t chain_next(const vq_mrl* mrl, int32_t index, uint32_t* steps) {
  if (index < 0 || (uint32_t)index >= mrl->locale_count || ++*steps > mrl->locale_count) return -1;
  int32_t parent = mrl->locales[index].parent;
  return parent >= 0 && (uint32_t)parent < mrl->locale_count ? parent : -1;
}

/* ======================================================================
** Entries
*/

/*
** Takes an entry for a new load: the first free one (code -1 and no loads)
** or one added at the end of the table (which may move the table). It is
** set to code -1, empty names, encoding 13, load count 1, explicit-load
** count 1 when explicit_load else 0, parent -1, no data types,
** definitions or run-time record. *index is its index. 0; -600; -603
** without a knowledge base.
*/
int vqi_locale_entry_new(vq_session* h, uint32_t explicit_load, int32_t* index) {
  assert(index);
  *index = -1;
  vq_mrl* mrl = h->mrl;
  if (!mrl) return VQ_E_STATE;
  uint32_t at = 0;
  while (at < mrl->locale_count &&
         !(mrl->locales[at].code == VQ_LOCALE_NONE && mrl->locales[at].load_count == 0))
    at++;
  if (at == mrl->locale_count) {
    vq_mrl_locale* grown =
        (vq_mrl_locale*)realloc(mrl->locales, (mrl->locale_count + 1) * sizeof *grown);
    if (!grown) return VQ_E_MEMORY;
    mrl->locales = grown;
    mrl->locale_count++;
  }
  vq_mrl_locale* entry = &mrl->locales[at];
  memset(entry, 0, sizeof *entry);
  entry->code = VQ_LOCALE_NONE;
  entry->encoding = VQ_ENCODING_UTF8;
  entry->load_count = 1;
  entry->parent = -1;
  entry->explicit_count = explicit_load ? 1 : 0;
  vqi_datatype_store_init(&entry->datatypes);
  *index = (int32_t)at;
  return VQ_OK;
}

/* Sets the entry's parent index: -1 for none; -603 for an index not below
** the number of entries. */
int vqi_locale_entry_parent_set(vq_session* h, vq_mrl_locale* entry, int32_t index) {
  assert(entry);
  if (index < -1 || (index >= 0 && (!h->mrl || (uint32_t)index >= h->mrl->locale_count)))
    return VQ_E_STATE;
  entry->parent = index;
  return VQ_OK;
}

/* Gives the entry its run-time record: none on an edit handle, else a
** zeroed record. 0 or -600. */
int vqi_locale_entry_runtime_alloc(vq_session* h, vq_mrl_locale* entry) {
  assert(entry && !entry->runtime);
  if (vqi_is_edit(h)) return VQ_OK;
  entry->runtime = (vq_mrl_locale_runtime*)calloc(1, sizeof *entry->runtime);
  return entry->runtime ? VQ_OK : VQ_E_MEMORY;
}

/* Frees the entry's definitions, data types and run-time record and marks
** it free (code -1, encoding -1, empty names, parent -1, no loads). 0. */
int vqi_locale_entry_free_content(vq_session* h, vq_mrl_locale* entry) {
  assert(entry);
  (void)vqi_defn_locale_free(h, entry);
  vqi_datatype_store_free(h, &entry->datatypes);
  free(entry->runtime);
  entry->runtime = NULL;
  entry->defns = NULL;
  entry->code = VQ_LOCALE_NONE;
  entry->encoding = -1;
  entry->iso_name[0] = '\0';
  entry->description[0] = '\0';
  entry->parent = -1;
  entry->load_count = 0;
  entry->explicit_count = 0;
  return VQ_OK;
}

/* ======================================================================
** Unloading
*/

/*
** Drops one load of the entry at index. Nothing for a free entry or one
** without loads. With explicit_unload one explicit load goes too (not
** below 0). When loads remain, each ancestor up the parent chain loses
** one load (never its last, which belongs to this entry's chain); the last
** load frees the entry (the handle's current locale is cleared when it is
** this one) and unloads its parent in the same way, not explicitly. With a
** lock object its file locks are released. 0.
*/
int vqi_locale_unload(vq_session* h, int32_t index, uint32_t explicit_unload, vq_lock* lock) {
  vq_mrl* mrl = h->mrl;
  if (!mrl || index < 0 || (uint32_t)index >= mrl->locale_count) return VQ_OK;
  vqi_mrl_write_lock_acquire(h, mrl);
  vq_mrl_locale* entry = &mrl->locales[index];
  if (entry->code == VQ_LOCALE_NONE || entry->load_count == 0) {
    vqi_mrl_write_lock_release(h, mrl);
    return VQ_OK;
  }
  if (explicit_unload && entry->explicit_count > 0) entry->explicit_count--;
  entry->load_count--;
  if (entry->load_count > 0) {
    uint32_t steps = 0;
    for (int32_t at = chain_next(mrl, index, &steps); at >= 0; at = chain_next(mrl, at, &steps))
      if (mrl->locales[at].load_count > 1) mrl->locales[at].load_count--;
  } else {
    if (VQI_TRACING(h))
      vqi_trace(h, 0, VQ_MODULE, "vqi_locale_unload", "freeing %s (%d)", entry->iso_name,
                (int)entry->code);
    if (h->current_locale == entry->code) h->current_locale = VQ_LOCALE_NONE;
    int32_t parent = entry->parent;
    vqi_locale_entry_free_content(h, entry);
    if (parent >= 0 && parent != index) vqi_locale_unload(h, parent, 0, NULL);
  }
  if (lock && lock->locked) (void)vqi_lock_release(h, lock);
  vqi_mrl_write_lock_release(h, mrl);
  return VQ_OK;
}

/* Unloads every entry of the object, in table order, each as explicit
** unloads without a lock object until it is freed, and frees the table.
** Called when the object's last handle closes. 0. */
int vqi_locale_entries_free(vq_session* h, vq_mrl* mrl) {
  if (!mrl) return VQ_OK;
  vq_mrl* held = h->mrl;
  h->mrl = mrl;
  for (uint32_t i = 0; i < mrl->locale_count; i++) {
    while (mrl->locales[i].code != VQ_LOCALE_NONE && mrl->locales[i].load_count > 0)
      vqi_locale_unload(h, (int32_t)i, 1, NULL);
    if (mrl->locales[i].code != VQ_LOCALE_NONE) vqi_locale_entry_free_content(h, &mrl->locales[i]);
  }
  free(mrl->locales);
  mrl->locales = NULL;
  mrl->locale_count = 0;
  h->mrl = held;
  return VQ_OK;
}

/* ======================================================================
** Loading
*/

/* The record of one load, run through the morphed call. The fields after
** result chain the loads in progress, so that a parent chain that comes
** back to a locale being loaded is refused instead of followed forever. */
typedef struct vq_locale_load_call {
  void (*worker)(void* record); /* first member: the base library calls it */
  vq_session* handle;
  const char* iso_name; /* the locale to load */
  uint32_t mask;        /* VQ_LOCALE_LOAD_* */
  vq_lock* lock;        /* none, or the lock object of an edit */
  uint32_t as_ancestor; /* 1 for a parent loaded on behalf of a child */
  int32_t* code;        /* receives the code loaded */
  int result;
  const struct vq_locale_load_call* child; /* the load this one serves, none at the top */
  uint32_t depth;                          /* loads above this one */
  int32_t asked;                           /* code of iso_name, once known */
  int32_t described;                       /* code the file's description names, once known */
} vq_locale_load_call;

/* Buffers of one load, kept off the stack: parent loads nest. */
typedef struct load_buffers {
  char file[VQ_LOCALE_FILE_NAME_SIZE];
  char parent_file[VQ_LOCALE_FILE_NAME_SIZE];
  char parent_iso[VQ_LOCALE_FILE_NAME_SIZE];
} load_buffers;

static int locale_load_chain(vq_session* h, const char* iso_name, uint32_t mask, vq_lock* lock,
                             uint32_t as_ancestor, int32_t* code, const vq_locale_load_call* child);

/* 1 when a load in progress in the chain from call upwards is for code. */
static int chain_loading(const vq_locale_load_call* call, int32_t code) {
  for (; call; call = call->child)
    if (call->asked == code || call->described == code) return 1;
  return 0;
}

/* Locks the locale file of an ISO name into lock: scrambled ("mrl") and,
** unless that failed because another holder has it, plain ("tmd"). */
static int locale_file_lock(vq_session* h, const char* iso_name, vq_lock* lock) {
  char file[VQ_LOCALE_FILE_NAME_SIZE];
  int rc = file_name_of(h, iso_name, file);
  if (rc != 0) return rc;
  rc = vqi_lock_acquire(h, file, VQ_FILE_MRL, lock, NULL);
  if (rc != 0 && rc != VQ_E_FILE_IN_USE) rc = vqi_lock_acquire(h, file, VQ_FILE_TMD, lock, NULL);
  return rc;
}

/*
** *locked = 1 when another holder has locked the file of the locale of
** code: its file lock is taken with a fresh lock object and let go again.
** -401 (held by another) gives 1 and -404 (no such file) 0, each with
** result 0 and nothing left recorded; other failures are returned.
*/
static int locale_file_is_locked(vq_session* h, int32_t code, uint32_t* locked) {
  *locked = 0;
  const vq_locale_desc* row = vqi_locale_desc_get_by_code(code);
  if (!row) return VQI_ERROR(h, VQ_E_ARG, VQ_MSG_LOCALE_CODE_UNKNOWN, (int)code);
  char file[VQ_LOCALE_FILE_NAME_SIZE];
  int rc = file_name_of(h, row->iso_name, file);
  if (rc != 0) return rc;
  vq_lock probe;
  lock_object_init(&probe, h);
  uint32_t errors = h->error_count;
  rc = vqi_lock_acquire(h, file, VQ_FILE_DOC, &probe, NULL);
  if (rc == 0) return vqi_lock_release(h, &probe);
  if (rc == VQ_E_FILE_IN_USE || rc == VQ_E_NOT_FOUND_FILE) {
    errors_put_back(h, errors);
    *locked = rc == VQ_E_FILE_IN_USE;
    return VQ_OK;
  }
  return rc;
}

/* Before a locale is read for editing: the file of the locale of code, or
** for an ISO-8859 root the files of all five roots, must not be locked by
** another holder; -401 (message 1503 with the file name) when one is. */
static int foreign_lock_test(vq_session* h, int32_t code) {
  static const int32_t roots[] = {VQ_LOCALE_ROOT_LATIN1, VQ_LOCALE_ROOT_LATIN2, VQ_LOCALE_ROOT_THAI,
                                  VQ_LOCALE_ROOT_CYRILLIC, VQ_LOCALE_ROOT_LATIN5};
  const int32_t* codes = is_iso8859_root(code) ? roots : &code;
  size_t count = is_iso8859_root(code) ? sizeof roots / sizeof roots[0] : 1;
  for (size_t i = 0; i < count; i++) {
    uint32_t locked = 0;
    int rc = locale_file_is_locked(h, codes[i], &locked);
    if (rc != 0) return rc;
    if (locked) {
      char file[VQ_LOCALE_FILE_NAME_SIZE];
      (void)file_name_of(h, vqi_locale_desc_get_by_code(codes[i])->iso_name, file);
      return VQI_ERROR(h, VQ_E_FILE_IN_USE, VQ_MSG_LOCK_IN_USE, file);
    }
  }
  return VQ_OK;
}

/*
** A load of a locale that has an entry already: with a lock object, the
** files of the locale and of its ancestors are locked into it (a failure
** ends the load, nothing counted); then the locale and every ancestor count
** one more load. A load for the locale itself also counts one more
** explicit load, and makes the locale the handle's current one when the
** handle has none. *code receives the code. 0 or the lock's failure.
*/
static int existing_load(vq_locale_load_call* call, int32_t index, int32_t code) {
  vq_session* h = call->handle;
  vq_mrl* mrl = h->mrl;
  uint32_t steps = 0;
  if (call->lock) {
    for (int32_t at = index; at >= 0; at = chain_next(mrl, at, &steps)) {
      int rc = locale_file_lock(h, mrl->locales[at].iso_name, call->lock);
      if (rc != 0) return rc;
    }
  }
  steps = 0;
  for (int32_t at = index; at >= 0; at = chain_next(mrl, at, &steps)) mrl->locales[at].load_count++;
  if (!call->as_ancestor) {
    mrl->locales[index].explicit_count++;
    if (vqi_locale_entry_index_of(h, h->current_locale) < 0) h->current_locale = code;
  }
  *call->code = code;
  return VQ_OK;
}

/* Records the failure to read a locale file: -405 with message 1830, -401
** with 1503, anything else with 1583, each with the file name. */
static int read_failed(vq_session* h, int rc, const char* file) {
  if (rc == VQ_E_FILE_ACCESS) return VQI_ERROR(h, rc, VQ_MSG_LOCK_ACCESS, file);
  if (rc == VQ_E_FILE_IN_USE) return VQI_ERROR(h, rc, VQ_MSG_LOCK_IN_USE, file);
  return VQI_ERROR(h, rc, VQ_MSG_LOCK_OPEN, file);
}

/*
** The parent of the locale being loaded (code, the code its file
** describes): the document's "Parent Locale" or, when it is empty, the file
** name of the catalogue's parent of code. b->parent_file and b->parent_iso
** receive the file name and its ISO name, both empty when there is no
** parent. A "Parent Locale" with '/', '\' or "..", or one whose ISO name is
** not in the catalogue, is -300 (message 1731).
*/
static int parent_find(vq_session* h, const vq_xml* doc, int32_t code, load_buffers* b) {
  b->parent_file[0] = '\0';
  b->parent_iso[0] = '\0';
  const vq_locale_desc* row = vqi_locale_desc_get_by_code(code);
  assert(row);
  const char* text = vqi_xml_getprop(h, doc, VQ_LOCALE_PROP_PARENT);
  if (text[0] != '\0') {
    if (vqi_locale_name_unsafe(text) || strlen(text) >= sizeof b->parent_file)
      return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_LOCALE_PARENT_NAME, row->iso_name, text);
    vqi_strlcpy(b->parent_file, text, sizeof b->parent_file);
  } else {
    const vq_locale_desc* parent = vqi_locale_desc_get_by_code(row->parent);
    if (!parent) return VQ_OK;
    int rc = file_name_of(h, parent->iso_name, b->parent_file);
    if (rc != 0) return rc;
  }
  int rc =
      vqi_locale_iso_name_from_file_name(h, b->parent_file, b->parent_iso, sizeof b->parent_iso);
  if (rc == VQ_E_MEMORY) return rc;
  int32_t parent_code = VQ_LOCALE_NONE;
  uint32_t errors = h->error_count;
  if (rc != 0 || b->parent_iso[0] == '\0' ||
      vqi_locale_code_get_by_iso_name(h, b->parent_iso, &parent_code) != 0) {
    errors_put_back(h, errors);
    return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_LOCALE_PARENT_NAME, row->iso_name, b->parent_file);
  }
  return VQ_OK;
}

/* Notes the result of a part of a load: any non-zero result is
** remembered; 1 when it is critical (the load stops). */
static int part_note(int rc, int* remembered) {
  if (rc != 0) *remembered = 1;
  return rc < 0 && vqi_error_is_critical(rc);
}

/* The locale a read locale document is: its description decides, and a
** "Locale Code" that says otherwise is refused (-300, file named). 0 with
** *described, or the recorded failure. */
static int described_code_of(vq_locale_load_call* call, vq_xml* doc, const char* file,
                             int32_t* described) {
  vq_session* h = call->handle;
  const char* description = vqi_xml_getprop(h, doc, VQ_LOCALE_PROP_DESC);
  uint32_t errors = h->error_count;
  if (vqi_locale_code_get_by_description(h, description, described) != 0) {
    errors_put_back(h, errors);
    return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_LOCALE_DESC_FILE, call->iso_name, description);
  }
  const char* code_text = vqi_xml_getprop(h, doc, VQ_LOCALE_PROP_CODE);
  if (code_text[0] != '\0') {
    char* end = NULL;
    long long value = strtoll(code_text, &end, 10);
    if (end == code_text || value != *described)
      return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_LOCALE_WRONG_CODE, file, code_text, description,
                       (int)*described);
  }
  return 0;
}

/* Loads the parent chain of the locale described (as ancestors) when the
** document names a parent: *parent_index its entry (-1 for none),
** *remembered set by a partial load. 0, or the failure (recorded with the
** parent's file for a failed parent load). */
static int parent_chain_load(vq_locale_load_call* call, vq_xml* doc, int32_t described,
                             load_buffers* b, int32_t* parent_index, int* remembered) {
  vq_session* h = call->handle;
  int rc = parent_find(h, doc, described, b);
  if (rc != 0 || b->parent_iso[0] == '\0') return rc;
  int32_t parent_code = VQ_LOCALE_NONE;
  rc = locale_load_chain(h, b->parent_iso, call->mask, call->lock, 1, &parent_code, call);
  if (rc < 0) {
    VQI_ERROR(h, rc, VQ_MSG_LOCALE_PARENT_FAILED, b->parent_file,
              vqi_locale_desc_get_by_code(described)->iso_name);
    return rc;
  }
  if (rc > 0) *remembered = 1;
  *parent_index = vqi_locale_entry_index_of(h, parent_code);
  return *parent_index < 0 ? VQ_E_STATE : 0;
}

/* A new entry under parent_index with its run-time part: *index. On
** failure nothing is left of it and the parent's load is undone. */
static int entry_make(vq_locale_load_call* call, int32_t parent_index, int32_t* index) {
  vq_session* h = call->handle;
  int rc = vqi_locale_entry_new(h, !call->as_ancestor, index);
  if (rc == 0) {
    vq_mrl_locale* entry = &h->mrl->locales[*index];
    rc = vqi_locale_entry_parent_set(h, entry, parent_index);
    if (rc == 0) rc = vqi_locale_entry_runtime_alloc(h, entry);
    if (rc != 0) vqi_locale_entry_free_content(h, entry);
  }
  if (rc != 0) vqi_locale_unload(h, parent_index, 0, NULL);
  return rc;
}

/* The entry's code, description, ISO name and encoding from the document. */
static void entry_describe(vq_session* h, vq_mrl_locale* entry, vq_xml* doc, int32_t described) {
  const vq_locale_desc* row = vqi_locale_desc_get_by_code(described);
  entry->code = described;
  field_copy(entry->description, sizeof entry->description,
             vqi_xml_getprop(h, doc, VQ_LOCALE_PROP_DESC));
  vqi_strlcpy(entry->iso_name, row->iso_name, sizeof entry->iso_name);
  uint32_t encoding = VQ_ENCODING_NONE;
  if (vqi_encoding_index_get_by_name(vqi_xml_getprop(h, doc, VQ_LOCALE_PROP_ENCODING),
                                     &encoding) == 0)
    entry->encoding = (int32_t)encoding;
}

/* The parts the mask asks for (data types with their inherited list, then
** the definitions), from the document read for the entry; a non-critical
** failure sets *remembered and the load goes on. 0, or a critical
** failure, after which the entry is unloaded. */
static int entry_parts_load(vq_locale_load_call* call, vq_xml* doc, int32_t index,
                            int* remembered) {
  vq_session* h = call->handle;
  vq_mrl_locale* entry = &h->mrl->locales[index];
  int part = 0;
  if (call->mask & VQ_LOCALE_LOAD_DATATYPES) {
    part = vqi_datatypes_read(h, entry, doc, call->lock);
    if (!part_note(part, remembered)) {
      entry = &h->mrl->locales[index];
      part = vqi_datatype_inherited_list_build(h, entry);
      (void)part_note(part, remembered);
    }
  }
  if (part >= 0 || !vqi_error_is_critical(part)) {
    entry = &h->mrl->locales[index];
    part = vqi_defn_locale_load(h, entry, doc, call->mask, call->lock);
    (void)part_note(part, remembered);
  }
  if (part < 0 && vqi_error_is_critical(part)) {
    vqi_locale_unload(h, index, !call->as_ancestor, NULL);
    return part;
  }
  return 0;
}

/*
** The load itself (the worker of the load call); see vqi_locale_load. Runs
** under the knowledge-base write lock, taken here.
*/
static int locale_load_run(vq_locale_load_call* call) {
  vq_session* h = call->handle;
  if (!h->mrl) return VQ_E_STATE;
  int32_t code = VQ_LOCALE_NONE;
  int rc = vqi_locale_code_get_by_iso_name(h, call->iso_name, &code);
  if (rc != 0) return rc;
  call->asked = code;
  if (call->depth >= VQ_LOCALE_MAX_CHAIN || chain_loading(call->child, code))
    return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_LOCALE_CYCLE, call->iso_name);
  if (VQI_TRACING(h))
    vqi_trace(h, 0, VQ_MODULE, "vqi_locale_load", "%s mask=0x%x ancestor=%u", call->iso_name,
              call->mask, call->as_ancestor);

  vqi_mrl_write_lock_acquire(h, h->mrl);
  const int lock_was_free = call->lock && !call->lock->locked;
  const int32_t saved_current = h->current_locale;
  load_buffers* b = NULL;
  vq_xml* doc = NULL;
  int remembered = 0;
  int32_t parent_index = -1, index = -1, described = VQ_LOCALE_NONE;

  /* A locale loaded already only counts one more load. */
  int32_t existing = vqi_locale_entry_index_of(h, code);
  if (existing >= 0) {
    rc = existing_load(call, existing, code);
    if (rc != 0) goto failed;
    goto done;
  }
  b = (load_buffers*)malloc(sizeof *b);
  if (!b) {
    rc = VQ_E_MEMORY;
    goto failed;
  }
  if (call->lock && (rc = foreign_lock_test(h, code)) != 0) goto failed;

  /* The locale's file. */
  *call->code = VQ_LOCALE_NONE;
  if ((rc = file_name_of(h, call->iso_name, b->file)) != 0) goto failed;
  rc = vqi_xml_read_locked(h, b->file, VQ_XML_SCRAMBLED, call->lock, &doc);
  if (rc != 0) {
    read_failed(h, rc, b->file);
    goto failed;
  }

  if ((rc = described_code_of(call, doc, b->file, &described)) != 0) goto failed;
  call->described = described;
  if (described != code && chain_loading(call->child, described)) {
    rc = VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_LOCALE_CYCLE,
                   vqi_locale_desc_get_by_code(described)->iso_name);
    goto failed;
  }
  existing = vqi_locale_entry_index_of(h, described);
  if (existing >= 0) {
    rc = existing_load(call, existing, described);
    if (rc != 0) goto failed;
    goto done;
  }

  /* The parent chain first, then the entry and its parts. */
  if ((rc = parent_chain_load(call, doc, described, b, &parent_index, &remembered)) != 0)
    goto failed;
  if ((rc = entry_make(call, parent_index, &index)) != 0) goto failed;
  entry_describe(h, &h->mrl->locales[index], doc, described);
  h->current_locale = described;
  if ((rc = entry_parts_load(call, doc, index, &remembered)) != 0) goto failed;
  *call->code = described;
  rc = remembered ? VQ_W_PARTLY_LOADED : VQ_OK;
  goto done;

failed:
  h->current_locale = saved_current;
  if (!call->as_ancestor && lock_was_free && call->lock->locked)
    (void)vqi_lock_release(h, call->lock);
done:
  if (doc) vqx_xml_free(h, doc);
  free(b);
  vqi_mrl_write_lock_release(h, h->mrl);
  return rc;
}

static void locale_load_worker(void* record) {
  vq_locale_load_call* call = (vq_locale_load_call*)record;
  call->result = locale_load_run(call);
}

/* Fills a load call record and runs it through the morphed call. */
static int locale_load_chain(vq_session* h, const char* iso_name, uint32_t mask, vq_lock* lock,
                             uint32_t as_ancestor, int32_t* code,
                             const vq_locale_load_call* child) {
  int32_t ignored = VQ_LOCALE_NONE;
  vq_locale_load_call call = {locale_load_worker,
                              h,
                              iso_name,
                              mask,
                              lock,
                              as_ancestor,
                              code ? code : &ignored,
                              0,
                              child,
                              child ? child->depth + 1 : 0,
                              VQ_LOCALE_NONE,
                              VQ_LOCALE_NONE};
  if (vqThreadMorphedCall(0, &call) != 0) locale_load_worker(&call);
  return call.result;
}

/*
** Loads the locale of an ISO name with its parent chain into the handle's
** knowledge base (mask: VQ_LOCALE_LOAD_* parts; lock: the lock object of
** an edit, which then holds the locale's files, or none; as_ancestor: 1
** for a parent loaded on behalf of a child). A locale loaded already
** counts one more load (see existing_load). Otherwise the file is read
** (scrambled form first); its "Locale Description" decides which locale
** it is (a description the catalogue lacks is -300, message 140; a
** "Locale Code" that names another locale -300, message 1728); the parent
** ("Parent Locale", else the catalogue's) is loaded first; a new entry
** becomes the handle's current locale and the parts follow. *code (may
** be none) receives the code loaded. 0; 104 when a part or the parent
** loaded with failures; the failure otherwise, with the handle's current
** locale as it was and, for a load asked for by the caller with a lock
** object that held nothing before, the lock object released.
*/
int vqi_locale_load(vq_session* h, const char* iso_name, uint32_t mask, vq_lock* lock,
                    uint32_t as_ancestor, int32_t* code) {
  return locale_load_chain(h, iso_name, mask, lock, as_ancestor, code, NULL);
}

/* ======================================================================
** "Locale Settings" documents and files
*/

/* The properties of a "Locale Settings" document. */
typedef struct locale_props {
  int32_t code;
  char iso_name[VQ_LOCALE_ISO_BUFFER];
  char description[VQ_LOCALE_DESC_BUFFER];
  int32_t encoding;                      /* invalid: "UTF-8" is written */
  char parent_iso[VQ_LOCALE_ISO_BUFFER]; /* empty: no "Parent Locale" */
} locale_props;

/* The properties of a loaded entry of mrl. */
static void entry_props(const vq_mrl* mrl, const vq_mrl_locale* entry, locale_props* props) {
  memset(props, 0, sizeof *props);
  props->code = entry->code;
  vqi_strlcpy(props->iso_name, entry->iso_name, sizeof props->iso_name);
  vqi_strlcpy(props->description, entry->description, sizeof props->description);
  props->encoding = entry->encoding;
  if (entry->parent >= 0 && (uint32_t)entry->parent < mrl->locale_count)
    vqi_strlcpy(props->parent_iso, mrl->locales[entry->parent].iso_name, sizeof props->parent_iso);
}

/* The properties of a catalogue row: with catalogue_parent its parent
** column and default encoding, else no parent and UTF-8. */
static void catalogue_props(const vq_locale_desc* row, int catalogue_parent, locale_props* props) {
  memset(props, 0, sizeof *props);
  props->code = (int32_t)row->code;
  vqi_strlcpy(props->iso_name, row->iso_name, sizeof props->iso_name);
  vqi_strlcpy(props->description, row->description, sizeof props->description);
  props->encoding = VQ_ENCODING_UTF8;
  if (catalogue_parent) {
    props->encoding = (int32_t)row->encoding;
    const vq_locale_desc* parent = vqi_locale_desc_get_by_code(row->parent);
    if (parent) vqi_strlcpy(props->parent_iso, parent->iso_name, sizeof props->parent_iso);
  }
}

/* A new "Locale Settings" document (version "7.0") of props: "Locale ISO
** Code", "Locale Description", "Locale Code", "Parent Locale" (the
** parent's file name, when there is a parent) and "Encoding". 0 and *out;
** on failure the document is freed and *out is none. */
static int props_doc_build(vq_session* h, const locale_props* props, vq_xml** out) {
  *out = NULL;
  vq_xml* doc = NULL;
  int rc = vqi_xml_create(h, VQ_LOCALE_FILE_TYPE, VQ_LOCALE_FILE_VERSION, &doc);
  if (rc != 0) return rc;
  vq_locale_info info;
  vqi_locale_info_set_raw(&info, props->iso_name, props->description, props->code);
  rc = vqi_locale_info_write(h, &info, doc);
  if (rc == 0 && props->parent_iso[0] != '\0') {
    char file[VQ_LOCALE_FILE_NAME_SIZE];
    rc = file_name_of(h, props->parent_iso, file);
    if (rc == 0) rc = vqi_xml_addprop(h, doc, VQ_LOCALE_PROP_PARENT, file);
  }
  if (rc == 0) {
    char name[VQ_ENCODING_NAME_MAX + 1];
    if (props->encoding < 0 || vqi_encoding_name_get((uint32_t)props->encoding, name) != 0)
      (void)vqi_encoding_name_get(VQ_ENCODING_UTF8, name);
    rc = vqi_xml_addprop(h, doc, VQ_LOCALE_PROP_ENCODING, name);
  }
  if (rc != 0) {
    vqx_xml_free(h, doc);
    return rc;
  }
  *out = doc;
  return VQ_OK;
}

/* 1 when an element's "Name" is one of the two names (the second may be
** none or empty). */
static int element_named(vq_session* h, const vq_xml* element, const char* name,
                         const char* other) {
  const char* has = vqi_xml_getprop(h, element, "Name");
  return strcmp(has, name) == 0 || (other && other[0] && strcmp(has, other) == 0);
}

/* See vqi_locale.h. */
int32_t vqi_locale_doc_entries_drop(vq_session* h, vq_xml* doc, vq_locale_entry_test is_entry,
                                    const void* context, const char* name, const char* other,
                                    const char* keep_file) {
  assert(doc && is_entry && name && keep_file);
  uint32_t saved = h->error_count;
  int32_t first = -1;
  /* When the document refers to keep_file already, that reference is the
  ** entry, and the files of the others need not be read. */
  int kept = 0;
  for (int32_t i = 0; !kept && i < doc->include_count; i++) {
    const vq_xml_ref* include = &doc->includes[i];
    kept = include->kind == VQ_XML_REF_NAMED && include->ref_name &&
           strcmp(include->ref_name, keep_file) == 0 && is_entry(h, include->name, context);
  }
  for (int32_t i = doc->include_count - 1; i >= 0; i--) {
    const vq_xml_ref* include = &doc->includes[i];
    if (!is_entry(h, include->name, context)) continue;
    int drop = 0;
    if (include->kind == VQ_XML_REF_EMBEDDED && include->doc) {
      drop = element_named(h, include->doc, name, other);
    } else if (!kept && include->kind == VQ_XML_REF_NAMED && include->ref_name &&
               strcmp(include->ref_name, keep_file) != 0) {
      vq_xml* element = NULL;
      if (vqi_xml_read(h, include->ref_name, VQ_XML_SCRAMBLED | VQ_XML_REFS_UNREAD, &element) == 0)
        drop = element_named(h, element, name, other);
      if (element) (void)vqx_xml_free(h, element);
    }
    if (drop) {
      (void)vqx_xml_free(h, vqi_xml_ref_detach(doc, i));
      first = i;
    }
  }
  /* A file that cannot be read is not the entry's to judge: it stays, and
  ** the error list stays as it was. */
  vqi_defn_errors_put_back(h, saved);
  return first;
}

/* See vqi_locale.h. */
int vqi_locale_doc_read_for_save(vq_session* h, vq_lock* lock, vq_xml** out) {
  *out = NULL;
  char* path = (char*)malloc(VQ_LOCK_PATH_BUFFER);
  if (!path) return VQ_E_MEMORY;
  int rc = vqi_lock_path_get(h, lock, path);
  if (rc == 0)
    rc = vqi_xml_read(h, path, VQ_XML_SCRAMBLED | VQ_XML_NAME_COMPLETE | VQ_XML_REFS_UNREAD, out);
  free(path);
  return rc;
}

/* See vqi_locale.h. */
int vqi_locale_dir_path(vq_session* h, const char* name, char* path) {
  path[0] = '\0';
  if (!h->mrl_root) return VQ_E_ARG;
  char* dir = (char*)malloc(VQ_FILE_PATH_BUFFER);
  if (!dir) return VQ_E_MEMORY;
  int rc = 0;
  if (vqi_path_join(h->mrl_root, VQ_LOCALE_DIR, dir, VQ_FILE_PATH_BUFFER) >= VQ_FILE_PATH_BUFFER)
    rc = VQ_E_GENERIC;
  else if (!name)
    vqi_strlcpy(path, dir, VQ_FILE_PATH_BUFFER);
  else if (vqi_path_join(dir, name, path, VQ_FILE_PATH_BUFFER) >= VQ_FILE_PATH_BUFFER)
    rc = VQ_E_GENERIC;
  free(dir);
  return rc;
}

/* The place after the last include of doc that is an entry of the change's
** kind, or -1 when there is none. */
static int32_t after_last_entry(vq_session* h, const vq_xml* doc, const vq_locale_file_change* c) {
  for (int32_t i = doc->include_count - 1; i >= 0; i--)
    if (c->is_entry(h, doc->includes[i].name, c->context)) return i + 1;
  return -1;
}

/*
** See vqi_locale.h. The locale file is locked in the "locale" directory
** (scrambled, else plain; another holder gives -401 and nothing is
** written). A locale without a file gets one made empty under that lock,
** and its document is built from memory; otherwise the file is read as it
** is on disk and only the object's entries in it change, so that what
** other handles and processes saved meanwhile stays. Every file the
** change writes is written whole, in one batch, before any takes the place
** of its old content: a change that fails leaves every old file as it was.
*/
int vqi_locale_file_change(vq_session* h, vq_mrl_locale* entry,
                           const vq_locale_file_change* change) {
  assert(entry && change && change->is_entry && change->build && change->apply);
  char* path = (char*)malloc(VQ_FILE_PATH_BUFFER);
  if (!path) return VQ_E_MEMORY;
  char name[VQ_LOCALE_FILE_NAME_SIZE];
  vq_lock* lock = NULL;
  vq_xml* doc = NULL;
  int fresh = 0;      /* the locale had no file: its document is built from memory */
  int32_t place = -1; /* where the object's new entry goes; -1 at the end */
  vqi_file_batch_begin(h);
  int rc = file_name_of(h, entry->iso_name, name);
  if (rc == 0) rc = vqi_locale_dir_path(h, name, path);
  if (rc == 0) rc = vqx_lock_init(h, &lock);
  if (rc == 0) {
    rc = vqi_lock_acquire(h, path, VQ_FILE_MRL, lock, NULL);
    if (rc < 0 && rc != VQ_E_FILE_IN_USE) rc = vqi_lock_acquire(h, path, VQ_FILE_TMD, lock, NULL);
    if (rc == VQ_E_NOT_FOUND_FILE) {
      fresh = 1;
      rc = vqi_locale_dir_path(h, NULL, path);
      if (rc == 0) rc = vqi_xml_file_create(h, path, name, VQ_XML_SCRAMBLED, lock);
      if (rc == 0) rc = vqi_locale_dir_path(h, name, path);
    }
  }
  if (rc == 0 && fresh) {
    rc = change->build(h, entry, &doc);
  } else if (rc == 0) {
    rc = vqi_locale_doc_read_for_save(h, lock, &doc);
    if (rc == 0)
      place = vqi_locale_doc_entries_drop(h, doc, change->is_entry, change->context, change->name,
                                          change->other, change->keep_file);
  }
  if (rc == 0 && place < 0 && change->near_its_kind) place = after_last_entry(h, doc, change);
  int32_t includes = doc ? doc->include_count : 0;
  if (rc == 0) rc = change->apply(h, change->arg, doc);
  /* The new entry takes the place of the one it replaces, so that the
  ** entries keep their order. */
  if (rc == 0 && place >= 0 && doc->include_count > includes)
    vqi_xml_ref_move(doc, doc->include_count - 1, place);
  if (rc == 0) {
    rc = vqi_xml_write(h, VQ_ENCODING_UTF8, path, VQ_XML_SCRAMBLED, doc);
    if (rc > 0) rc = 0;
  }
  rc = vqi_file_batch_end(h, rc);
  if (doc) (void)vqx_xml_free(h, doc);
  if (lock) (void)vqx_lock_free(h, lock);
  free(path);
  return rc;
}

/* A new "Locale Settings" document of the entry's properties ("Parent
** Locale" from the ISO name of its parent entry). 0 and *out; on failure
** nothing is left. */
int vqi_locale_settings_doc_build(vq_session* h, const vq_mrl_locale* entry, vq_xml** out) {
  assert(entry && out && h->mrl);
  locale_props props;
  entry_props(h->mrl, entry, &props);
  return props_doc_build(h, &props, out);
}

/* The data types' files and/or references of the entry into a locale
** document (reference and file flags of vqi_datatype_locale_ref_write). */
int vqi_locale_datatype_refs_write(vq_session* h, vq_mrl_locale* entry, uint32_t ref_flags,
                                   uint32_t file_flags, vq_xml* doc) {
  return vqi_datatypes_write(h, entry, ref_flags, file_flags, doc);
}

/* The definitions' files and/or references of the entry into a locale
** document. */
int vqi_locale_defn_refs_write(vq_session* h, vq_mrl_locale* entry, uint32_t ref_flags,
                               uint32_t file_flags, vq_xml* doc) {
  return vqi_defn_locale_refs_write(h, entry, ref_flags, file_flags, doc);
}

/* Embeds every data type of the entry into the document. */
int vqi_locale_datatypes_embed(vq_session* h, vq_mrl_locale* entry, vq_xml* doc) {
  return vqi_datatypes_embed(h, entry, doc);
}

/* Embeds every definition of the entry into the document. */
int vqi_locale_defns_embed(vq_session* h, vq_mrl_locale* entry, vq_xml* doc) {
  return vqi_defn_locale_embed(h, entry, doc);
}

/* Writes a "Locale Settings" file of props into the knowledge base's
** "locale" directory, scrambled, under a lock object of its own that is
** let go afterwards. 0 or the failure; -603 for a handle without a
** knowledge-base root. */
static int props_file_write(vq_session* h, const locale_props* props) {
  if (!h->mrl_root) return VQ_E_STATE;
  char file[VQ_LOCALE_FILE_NAME_SIZE];
  int rc = file_name_of(h, props->iso_name, file);
  if (rc != 0) return rc;
  char* dir = (char*)malloc(VQ_FILE_PATH_BUFFER);
  if (!dir) return VQ_E_MEMORY;
  if (vqi_path_join(h->mrl_root, VQ_LOCALE_DIR, dir, VQ_FILE_PATH_BUFFER) >= VQ_FILE_PATH_BUFFER) {
    free(dir);
    return VQ_E_GENERIC;
  }
  vq_xml* doc = NULL;
  rc = props_doc_build(h, props, &doc);
  vq_lock lock;
  lock_object_init(&lock, h);
  /* Made (or emptied) and written in one batch: the file changes once. */
  vqi_file_batch_begin(h);
  if (rc == 0) rc = vqi_xml_file_create(h, dir, file, VQ_XML_SCRAMBLED, &lock);
  if (rc == 0) rc = vqi_xml_write_locked(h, VQ_XML_SCRAMBLED, VQ_ENCODING_UTF8, &lock, doc);
  rc = vqi_file_batch_end(h, rc);
  if (lock.locked) (void)vqi_lock_release(h, &lock);
  if (doc) vqx_xml_free(h, doc);
  free(dir);
  return rc;
}

/* Writes a fresh "Locale Settings" file for the catalogue locale of code
** (no "Parent Locale", encoding "UTF-8") into the knowledge base's "locale"
** directory. -802 (message 144) for an unknown code. */
int vqi_locale_file_create(vq_session* h, int32_t code) {
  const vq_locale_desc* row = vqi_locale_desc_get_by_code(code);
  if (!row) return VQI_ERROR(h, VQ_E_ARG, VQ_MSG_LOCALE_CODE_UNKNOWN, (int)code);
  locale_props props;
  catalogue_props(row, 0, &props);
  return props_file_write(h, &props);
}

/* The properties of a loaded entry of source's knowledge base and of its
** ancestors, the entry first; *count of them (0 when the index names no
** live entry). */
static void chain_collect(vq_session* source, int32_t index, locale_props* chain, uint32_t* count) {
  *count = 0;
  const vq_mrl* mrl = source->mrl;
  if (!mrl) return;
  uint32_t steps = 0;
  for (int32_t at = index; at >= 0 && *count < VQ_LOCALE_MAX_CHAIN;
       at = chain_next(mrl, at, &steps)) {
    if ((uint32_t)at >= mrl->locale_count || mrl->locales[at].code == VQ_LOCALE_NONE) break;
    entry_props(mrl, &mrl->locales[at], &chain[(*count)++]);
  }
}

/* Writes the files of a chain: every ancestor's whose file the handle's
** knowledge base lacks, from the top down, then the first's. */
static int chain_files_write(vq_session* h, const locale_props* chain, uint32_t count) {
  for (uint32_t i = count; i-- > 1;) {
    if (locale_file_exists(h, chain[i].iso_name)) continue;
    int rc = props_file_write(h, &chain[i]);
    if (rc != 0) return rc;
  }
  return count > 0 ? props_file_write(h, &chain[0]) : VQ_E_STATE;
}

/* Writes the file of the loaded entry at index of source's knowledge base
** into this handle's knowledge base, after the file of every ancestor
** that this knowledge base lacks. 0 or the first failure; -603 when the
** index names no live entry. */
int vqi_locale_files_create(vq_session* h, vq_session* source, int32_t index) {
  locale_props* chain = (locale_props*)malloc(VQ_LOCALE_MAX_CHAIN * sizeof *chain);
  if (!chain) return VQ_E_MEMORY;
  uint32_t count = 0;
  chain_collect(source, index, chain, &count);
  int rc = chain_files_write(h, chain, count);
  free(chain);
  return rc;
}

/* ======================================================================
** Import and write of the current locale
*/

/*
** vq_locale_import: loads the data types and the definitions of every type
** of a "Locale Settings" document into the current locale (-707 without
** one), each followed by its inherited lists, under the write lock. A
** critical failure is returned at once; otherwise the last non-zero result
** of the parts, or 0.
*/
int vqx_locale_import(vq_session* handle, vq_xml* settings) {
  vq_mrl_locale* entry = NULL;
  int rc = vqi_locale_current_get_locked(handle, &entry);
  if (rc != 0) return rc;
  int32_t index = vqi_locale_entry_index(handle, entry);
  int last = 0;
  int part = vqi_datatypes_read(handle, entry, settings, NULL);
  if (part != 0) last = part;
  if (!(part < 0 && vqi_error_is_critical(part))) {
    part = vqi_datatype_inherited_list_build(handle, &handle->mrl->locales[index]);
    if (part != 0) last = part;
  }
  if (!(part < 0 && vqi_error_is_critical(part))) {
    part = vqi_defn_locale_load(handle, &handle->mrl->locales[index], settings, VQ_LOCALE_LOAD_ALL,
                                NULL);
    if (part != 0) last = part;
  }
  vqi_locale_entry_release(handle);
  return part < 0 && vqi_error_is_critical(part) ? part : last;
}

/* The record of a locale write, run through the morphed call. */
typedef struct vq_locale_write_call {
  void (*worker)(void* record);
  vq_session* handle;
  int32_t code;
  const char* path; /* the file the lock object covers */
  int result;
} vq_locale_write_call;

/* The write: the entry of the code becomes current (-707, message 1727,
** when it is not loaded); its settings document with every data type and
** definition embedded is written scrambled to the path ("tmd" becomes
** "mrl"). */
static void locale_write_worker(void* record) {
  vq_locale_write_call* call = (vq_locale_write_call*)record;
  vq_session* h = call->handle;
  vq_mrl_locale* entry = NULL;
  int rc = vqi_locale_entry_find(h, call->code, &entry);
  vq_xml* doc = NULL;
  if (rc == 0) {
    h->current_locale = call->code;
    rc = vqi_locale_settings_doc_build(h, entry, &doc);
  }
  /* Warnings of the embedding steps do not stop the write. */
  if (rc >= 0) rc = vqi_locale_datatypes_embed(h, entry, doc);
  if (rc >= 0) rc = vqi_locale_defns_embed(h, entry, doc);
  if (rc >= 0) rc = vqi_xml_write(h, VQ_ENCODING_UTF8, call->path, VQ_XML_SCRAMBLED, doc);
  if (doc) vqx_xml_free(h, doc);
  call->result = rc;
}

/*
** vq_locale_write: writes the locale file of a loaded locale to the file
** that the lock object covers, as the scrambled ("mrl") file or else the
** plain ("tmd") one; -405 (message 1733) when it covers neither. The
** locale becomes the handle's current one. A covered "tmd" file is
** written as its "mrl" twin, which the lock object then also locks.
*/
int vqx_locale_write(vq_session* handle, int32_t code, vq_lock* lock) {
  const vq_locale_desc* row = vqi_locale_desc_get_by_code(code);
  if (!row) return VQI_ERROR(handle, VQ_E_ARG, VQ_MSG_LOCALE_CODE_UNKNOWN, (int)code);
  char file[VQ_LOCALE_FILE_NAME_SIZE];
  int rc = file_name_of(handle, row->iso_name, file);
  if (rc != 0) return rc;
  char* path = (char*)malloc(VQ_LOCK_PATH_BUFFER);
  if (!path) return VQ_E_MEMORY;
  uint32_t covered = 0, kind = VQ_FILE_MRL;
  rc = vqi_lock_covers(handle, file, VQ_FILE_MRL, lock, &covered, path);
  if ((rc == 0 || rc == VQ_E_NOT_FOUND_FILE) && !covered) {
    kind = VQ_FILE_TMD;
    rc = vqi_lock_covers(handle, file, VQ_FILE_TMD, lock, &covered, path);
  }
  if (rc == 0 || rc == VQ_E_NOT_FOUND_FILE) {
    if (!covered) {
      rc = VQI_ERROR(handle, VQ_E_FILE_ACCESS, VQ_MSG_LOCALE_WRITE_UNLOCKED, file);
    } else {
      vq_locale_write_call call = {locale_write_worker, handle, code, path, 0};
      if (vqThreadMorphedCall(0, &call) != 0) locale_write_worker(&call);
      rc = call.result;
      if (rc == 0 && kind == VQ_FILE_TMD) rc = vqi_lock_add(handle, file, VQ_FILE_MRL, lock, NULL);
    }
  }
  free(path);
  return rc;
}

/*
** vq_xml_locale_file_create: *file = a new "Locale Settings" document for
** the current locale (-707 without one) with the catalogue's values: its
** ISO name, description and code, "Parent Locale" from the catalogue's
** parent column and "Encoding" from its default encoding. The caller owns
** the document.
*/
int vqx_xml_locale_file_create(vq_session* handle, vq_xml** file) {
  *file = NULL;
  int32_t code = VQ_LOCALE_NONE;
  int rc = vqi_locale_current_code_get(handle, &code);
  if (rc != 0) return rc;
  locale_props props;
  catalogue_props(vqi_locale_desc_get_by_code(code), 1, &props);
  return props_doc_build(handle, &props, file);
}

/* ======================================================================
** Back ends of the knowledge-base calls
*/

/* Loads the locale of code under the write lock (mask, lock as for
** vqi_locale_load; a load for the caller). */
static int mrl_locale_load(vq_session* h, uint32_t locale_code, uint32_t mask, vq_lock* lock) {
  if (!h->mrl) return VQ_E_STATE;
  int rc = lock_owner_check(h, lock);
  if (rc != 0) return rc;
  vqi_mrl_write_lock_acquire(h, h->mrl);
  char iso[VQ_LOCALE_ISO_BUFFER];
  rc = vqi_locale_iso_name_get_by_code(h, (int32_t)locale_code, iso);
  if (rc == 0) {
    int32_t code = VQ_LOCALE_NONE;
    rc = vqi_locale_load(h, iso, mask, lock, 0, &code);
  }
  vqi_mrl_write_lock_release(h, h->mrl);
  return rc;
}

/* vq_mrl_locale_load: loads a locale with its parents; it becomes the
** handle's current locale (a locale loaded already only when the handle
** has none). 0, 104, or the failure. */
int vqx_mrl_locale_load(vq_session* handle, uint32_t locale_code, uint32_t load_mask) {
  return mrl_locale_load(handle, locale_code, load_mask, NULL);
}

/* vq_mrl_locale_load_edit: the same, the lock object taking the file
** locks of the locale's files. */
int vqx_mrl_locale_load_edit(vq_session* handle, uint32_t locale_code, uint32_t load_mask,
                             vq_lock* lock) {
  return mrl_locale_load(handle, locale_code, load_mask, lock);
}

/* Unloads the locale of code once when it was loaded by request (its
** explicit-load count is above 0); a locale not loaded, or held only as an
** ancestor of others, stays as it is. 0. */
static int mrl_locale_unload(vq_session* h, uint32_t locale_code, vq_lock* lock) {
  if (!h->mrl) return VQ_OK;
  int rc = lock_owner_check(h, lock);
  if (rc != 0) return rc;
  vqi_mrl_write_lock_acquire(h, h->mrl);
  int32_t index = vqi_locale_entry_index_of(h, (int32_t)locale_code);
  if (index >= 0 && h->mrl->locales[index].explicit_count > 0)
    rc = vqi_locale_unload(h, index, 1, lock);
  vqi_mrl_write_lock_release(h, h->mrl);
  return rc;
}

/* vq_mrl_locale_unload. */
int vqx_mrl_locale_unload(vq_session* handle, uint32_t locale_code) {
  return mrl_locale_unload(handle, locale_code, NULL);
}

/* vq_mrl_locale_unload_edit: the same, releasing the lock object's file
** locks. */
int vqx_mrl_locale_unload_edit(vq_session* handle, uint32_t locale_code, vq_lock* lock) {
  return mrl_locale_unload(handle, locale_code, lock);
}

/* vq_mrl_locale_is_locked: *is_locked = 1 when another holder has locked
** the file of the locale of code (scrambled, else plain), else 0; -802
** (message 144) for an unknown code; other failures of the test. */
int vqx_mrl_locale_is_locked(vq_session* handle, uint32_t locale_code, uint32_t* is_locked) {
  *is_locked = 0;
  if (handle->mrl) vqi_mrl_write_lock_acquire(handle, handle->mrl);
  int rc = locale_file_is_locked(handle, (int32_t)locale_code, is_locked);
  if (handle->mrl) vqi_mrl_write_lock_release(handle, handle->mrl);
  return rc;
}

/*
** vq_mrl_locale_create_empty: makes the locale files of an empty locale of
** code in this handle's knowledge base and loads it for editing with the
** caller's lock object (mask all bits). When the source handle's knowledge
** base has the locale loaded, its file and those of its ancestors that
** this knowledge base lacks are written from the source's entries (a
** source knowledge base of metadata version 1 whose chain ends in an
** ISO-8859 root, copied into one of version 2 or more, gets this
** knowledge base's first locale in place of that root); otherwise a fresh
** file is written from the catalogue, after those of its catalogue
** ancestors that this knowledge base lacks. A locale whose file this
** knowledge base has already is refused with -407 (message 1734): an
** empty locale is not written over one with content. A null source handle
** is -802.
*/
int vqx_mrl_locale_create_empty(vq_session* handle, vq_session* source_handle, uint32_t locale_code,
                                vq_lock* lock) {
  if (!source_handle || source_handle->magic != VQ_SESSION_MAGIC)
    return vqi_api_arg_null_check(handle, VQ_MODULE, __LINE__, 1, "source_handle", NULL);
  int32_t code = (int32_t)locale_code;
  const vq_locale_desc* row = vqi_locale_desc_get_by_code(code);
  if (!row) return VQI_ERROR(handle, VQ_E_ARG, VQ_MSG_LOCALE_CODE_UNKNOWN, (int)code);
  if (!handle->mrl) return VQ_E_STATE;
  int rc = lock_owner_check(handle, lock);
  if (rc != 0) return rc;
  locale_props* chain = (locale_props*)malloc(VQ_LOCALE_MAX_CHAIN * sizeof *chain);
  if (!chain) return VQ_E_MEMORY;

  /* What the source knows of the locale, read under its own lock unless it
  ** shares this knowledge base (whose lock this call holds). */
  uint32_t count = 0;
  vq_mrl* source_mrl = source_handle->mrl;
  if (source_mrl) {
    int own_lock = source_mrl != handle->mrl;
    if (own_lock) vqi_mrl_read_lock_acquire(source_handle, source_mrl);
    chain_collect(source_handle, vqi_locale_entry_index_of(source_handle, code), chain, &count);
    if (own_lock) vqi_mrl_read_lock_release(source_handle, source_mrl);
  }

  vqi_mrl_write_lock_acquire(handle, handle->mrl);
  if (locale_file_exists(handle, row->iso_name)) {
    char file[VQ_LOCALE_FILE_NAME_SIZE];
    (void)file_name_of(handle, row->iso_name, file);
    rc = VQI_ERROR(handle, VQ_E_NAME_IN_USE, VQ_MSG_LOCALE_FILE_EXISTS, file);
  } else if (count > 0) {
    const vq_mrl* own = handle->mrl;
    if (count >= 2 && source_handle->meta.version == 1 && handle->meta.version >= 2 &&
        is_iso8859_root(chain[count - 1].code) && own->locale_count > 0 &&
        own->locales[0].code != VQ_LOCALE_NONE) {
      entry_props(own, &own->locales[0], &chain[count - 1]);
      vqi_strlcpy(chain[count - 2].parent_iso, chain[count - 1].iso_name,
                  sizeof chain[count - 2].parent_iso);
    }
    rc = chain_files_write(handle, chain, count);
  } else {
    for (const vq_locale_desc* at = row; at && count < VQ_LOCALE_MAX_CHAIN;
         at = vqi_locale_desc_get_by_code(at->parent))
      catalogue_props(at, 0, &chain[count++]);
    rc = chain_files_write(handle, chain, count);
  }
  if (rc == 0) rc = vqi_locale_load(handle, row->iso_name, VQ_LOCALE_LOAD_ALL, lock, 0, NULL);
  vqi_mrl_write_lock_release(handle, handle->mrl);
  free(chain);
  return rc;
}
