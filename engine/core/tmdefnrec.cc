/*
** Handles that share a knowledge base must never see a half-changed
** definition, so every change goes through one request and release under the
** write lock; this module owns that protocol, and the reading of definition
** elements that makes the records.
**
** This file implements the definition records in the loaded locales: their
** creation in a locale's array, the modify protocol under which every
** change is made (the knowledge-base write lock held from the request to
** the release), reading one definition element into a new or an existing
** record and all definitions of a type from a locale document, and the
** operations on one definition as a whole: reload from disk, file locks,
** save, unload, writing into a document and into a locale document. It
** also gives the definitions' part of a locale load, free and write, and
** the back ends of the per-kind lock ... write exports. See vqi_defn.h.
**
** Tested by defn_test.cc.
*/
#include "vqi_defn.h"

#include <assert.h>
#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_datatype.h"
#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_fcreg.h"
#include "vqi_file.h"
#include "vqi_locale.h"
#include "vqi_lock.h"
#include "vqi_mrl.h"
#include "vqi_trace.h"
#include "vqi_util.h"
#include "vqi_xml.h"
#include "vqx.h"

static const char VQ_MODULE[] = "tmdefnrec";

/* Flags the saving of one definition writes the locale file with: the
** other definitions' references (their files written only when missing),
** and the saved definition's file and reference. */
#define SAVE_OTHERS_REF_FLAGS (VQ_DEFN_REF_ADD | VQ_DEFN_REF_STORED_ONLY)
#define SAVE_OTHERS_FILE_FLAGS \
  (VQ_DEFN_FILE_WRITE | VQ_DEFN_FILE_STORED_ONLY | VQ_DEFN_FILE_KEEP)
#define SAVE_REF_FLAGS (VQ_DEFN_REF_ADD | VQ_DEFN_REF_UNLESS_PRESENT)
#define SAVE_FILE_FLAGS VQ_DEFN_FILE_WRITE

/* Records of a type's array are made this many at a time at first. */
#define FIRST_CAPACITY 4u

/* ======================================================================
** Creating records, the modify protocol
*/

/*
** Appends a new, initialised record of the type to the entry's own array
** (under the write lock); its locale code is the entry's. -600 with
** message 29 when the array cannot grow (nothing changes); the record
** init's failure (the record is dropped again).
*/
int vqi_defn_create(vq_session* h, uint32_t type, vq_mrl_locale* entry, vq_defn** out) {
  assert(entry && out);
  *out = NULL;
  vqi_mrl_write_lock_acquire(h, h->mrl);
  vq_defn** array = NULL;
  uint32_t* count = NULL;
  int rc = vqi_defn_own_slots_get(h, type, entry, &array, &count);
  if (rc == VQ_E_MEMORY)
    rc = VQI_ERROR(h, VQ_E_MEMORY, VQ_MSG_DEFN_MEMORY, "Allocating memory for definition.");
  if (rc == 0) {
    vq_defn_store* store = (vq_defn_store*)entry->defns;
    uint32_t* capacity = &store->own_capacity[type];
    if (*count == 0 && *array) {
      free(*array);
      *array = NULL;
      *capacity = 0;
    }
    if (*count == *capacity) {
      uint32_t wanted = *capacity ? *capacity * 2 : FIRST_CAPACITY;
      vq_defn* grown = wanted > *capacity && wanted < 0x7FFFFFFFu / sizeof(vq_defn)
                           ? (vq_defn*)realloc(*array, (size_t)wanted * sizeof(vq_defn))
                           : NULL;
      if (!grown) {
        rc = VQI_ERROR(h, VQ_E_MEMORY, VQ_MSG_DEFN_MEMORY, "Allocating memory for definition.");
      } else {
        *array = grown;
        *capacity = wanted;
      }
    }
  }
  if (rc == 0) {
    vq_defn* defn = &(*array)[*count];
    (*count)++;
    rc = vqi_defn_record_init(h, type, defn);
    if (rc == 0) {
      defn->locale_code = (uint32_t)entry->code;
      *out = defn;
    } else {
      (void)vqi_defn_record_free(h, defn, 0);
      (*count)--;
    }
  }
  vqi_mrl_write_lock_release(h, h->mrl);
  return rc;
}

/* Takes the definition (type, code, index) for change: the write lock is
** held on success until vqi_defn_release_modify, given back on failure. An
** emptied slot is refused with -603 unless emptied_too is set. */
static int request_modify(vq_session* h, uint32_t type, int32_t code, uint32_t index,
                          int emptied_too, vq_defn** out) {
  static const char fn[] = "vqi_defn_request_modify_by_locale";
  assert(out);
  *out = NULL;
  if (VQI_TRACING(h))
    vqi_trace(h, 0, VQ_MODULE, fn, "Entry, type=%d, locale=%d, index=%d", (int)type, (int)code,
              (int)index);
  int rc = vqi_mrl_write_lock_acquire(h, h->mrl);
  if (rc == 0) {
    rc = vqi_defn_get_by_locale(h, type, code, index, out, NULL);
    if (rc == 0 && !emptied_too && (*out)->type == VQ_DEFN_TYPE_FREED) {
      *out = NULL;
      rc = VQI_ERROR(h, VQ_E_STATE, VQ_MSG_DEFN_INDEX, (int)index, (int)code, (int)type);
    }
    if (rc != 0) vqi_mrl_write_lock_release(h, h->mrl);
  }
  if (VQI_TRACING(h))
    vqi_trace(h, 0, VQ_MODULE, fn, "Exit, rc=%d, type=%s, name=%s", rc,
              vqi_defn_type_name_get(type), *out ? (*out)->name : "");
  return rc;
}

/* request_modify in the current locale. */
static int request_modify_current(vq_session* h, uint32_t type, uint32_t index, int emptied_too,
                                  vq_defn** out) {
  assert(out);
  *out = NULL;
  int32_t code = VQ_LOCALE_NONE;
  int rc = vqx_locale_get(h, &code);
  if (rc != 0) return rc;
  return request_modify(h, type, code, index, emptied_too, out);
}

/* See vqi_defn.h. */
int vqi_defn_request_modify(vq_session* h, uint32_t type, uint32_t index, vq_defn** out) {
  return request_modify_current(h, type, index, 0, out);
}

/* See vqi_defn.h. */
int vqi_defn_request_modify_by_locale(vq_session* h, uint32_t type, int32_t code, uint32_t index,
                                      vq_defn** out) {
  return request_modify(h, type, code, index, 0, out);
}

/* See vqi_defn.h. */
int vqi_defn_request_slot_modify(vq_session* h, uint32_t type, uint32_t index, vq_defn** out) {
  return request_modify_current(h, type, index, 1, out);
}

/* Ends a change: one level of the write lock given back; that release's
** result. */
int vqi_defn_release_modify(vq_session* h, vq_defn* defn) {
  static const char fn[] = "vqi_defn_release_modify";
  if (VQI_TRACING(h))
    vqi_trace(h, 0, VQ_MODULE, fn, "Entry, type=%s, name=%s",
              defn ? vqi_defn_type_name_get(defn->type) : "", defn ? defn->name : "");
  int rc = vqi_mrl_write_lock_release(h, h->mrl);
  if (VQI_TRACING(h)) vqi_trace(h, 0, VQ_MODULE, fn, "Exit, rc=%d", rc);
  return rc;
}

/* ======================================================================
** Reading definitions
*/

/* Notes one property-read result: a non-zero one is kept in *note and
** sets VQ_DEFN_INFO_LOAD_NOTE, a negative one clears valid. Only a
** critical result is passed on (it ends the read); else 0. */
int vqi_defn_load_result_note(vq_session* h, vq_defn* defn, int result, int* note) {
  (void)h;
  if (result == 0) return 0;
  if (note) *note = result;
  if (defn) {
    if (result < 0) defn->valid = 0;
    defn->valid_flag_info |= VQ_DEFN_INFO_LOAD_NOTE;
  }
  return vqi_error_is_critical(result) ? result : 0;
}

/*
** See vqi_defn.h. After the common part: the type part, the active and
** shelved tokens, the comments and the layouts, each noted; a definition
** marked as loaded with warnings has *note non-zero even when no step's
** result was kept (105 then). A record whose
** name could not be stored gets nothing more: it cannot be addressed by
** name and is not written. A definition read as incomplete is not valid
** (VQ_DEFN_INFO_INCOMPLETE), its incomplete flag cleared.
*/
int vqi_defn_props_load(vq_session* h, uint32_t type, const vq_xml* element, int32_t code,
                        uint32_t index, int* note) {
  assert(element && note);
  *note = 0;
  int noted = 0;
  vq_defn* defn = NULL;
  int taken = 0;
  int rc = 0;
  if (index != VQ_DEFN_NONE) {
    if ((rc = vqi_defn_request_slot_modify(h, type, index, &defn)) != 0) return rc;
    taken = 1;
    /* The record stays in the locale that holds it (an ancestor's, for an
    ** edit-mode index with parent steps). */
    if (defn->locale_code != VQ_DEFN_NONE) code = (int32_t)defn->locale_code;
    /* The old contents and their library references go first. */
    (void)vqi_defn_record_free(h, defn, 0);
    rc = vqi_defn_record_init(h, type, defn);
    if (rc == 0) {
      defn->locale_code = (uint32_t)code;
      rc = vqi_defn_common_load(h, code, type, element, defn);
    }
  } else {
    vq_mrl_locale* entry = NULL;
    if ((rc = vqi_locale_entry_find(h, code, &entry)) != 0) return rc;
    if ((rc = vqi_defn_create(h, type, entry, &defn)) != 0) return rc;
    rc = vqi_defn_common_load(h, code, type, element, defn);
  }
  int critical = vqi_defn_load_result_note(h, defn, rc, &noted);
#define NOTE(expr)                                                              \
  if (critical == 0) critical = vqi_defn_load_result_note(h, defn, (expr), &noted)
  if (defn->name[0]) {
    NOTE(vqi_defn_part_read(h, type, element, defn));
    NOTE(vqi_defn_tokens_read(h, defn, element));
    NOTE(vqi_defn_shelved_tokens_read(h, defn, element));
    NOTE(vqi_defn_comments_read(h, defn, element));
    NOTE(vqi_defn_layouts_read(h, defn, element));
  }
#undef NOTE
  /* A part whose failure the read put behind it (a token that could not
  ** be read and was left out, a tokenizing definition that is not valid)
  ** left its mark on the definition only: it counts as noted all the same,
  ** so that the caller hears of every definition loaded with warnings. */
  if (critical == 0 && noted == 0 && (defn->valid_flag_info & VQ_DEFN_INFO_LOAD_NOTE))
    noted = VQ_W_NOTES;
  if (critical == 0 && defn->incomplete) {
    defn->valid = 0;
    defn->valid_flag_info |= VQ_DEFN_INFO_INCOMPLETE;
    defn->incomplete = 0;
  }
  *note = noted;
  if (taken) (void)vqi_defn_release_modify(h, defn);
  return critical;
}

/*
** Reads every element of the locale document whose include name belongs
** to the type as a new definition of the locale of code, under the write
** lock. A failure does not stop the loop, except a critical one, which is
** returned at once. Result: the last negative result of an element, else
** 105 when any definition read noted anything, else 0.
*/
int vqi_defn_load_all_of_type(vq_session* h, int32_t code, uint32_t type,
                              const vq_xml* document) {
  assert(document);
  vqi_mrl_write_lock_acquire(h, h->mrl);
  vq_mrl_locale* entry = NULL;
  int rc = vqi_locale_entry_find(h, code, &entry);
  int failed = 0;
  int noted = 0;
  for (int32_t i = 0; rc == 0 && i < document->include_count; i++) {
    const vq_xml_ref* include = &document->includes[i];
    if (!include->doc || !vqi_defn_algorithm_name_check(h, type, include->name)) continue;
    int note = 0;
    int read = vqi_defn_props_load(h, type, include->doc, code, VQ_DEFN_NONE, &note);
    if (note != 0) noted = 1;
    if (read < 0) failed = read;
    if (read < 0 && vqi_error_is_critical(read)) rc = read;
  }
  vqi_mrl_write_lock_release(h, h->mrl);
  if (rc != 0) return rc;
  if (failed < 0) return failed;
  return noted ? VQ_W_NOTES : 0;
}

/* ======================================================================
** File names and element names
*/

typedef struct element_row {
  uint32_t type;
  int32_t level;
  const char* element;
  const char* reference;
} element_row;

static const element_row element_rows[] = {
    {VQ_DEFN_CASE, 0, "Rirevivozo", "Rirevivozo"},
    {VQ_DEFN_EXTRACTION, 0, "Razaduvevevaz", "Razaduvevevaz"},
    {VQ_DEFN_GENDER, 0, "Vazevovizi", "Vazevovizi"},
    {VQ_DEFN_IDENTIFICATION, 8, "Dovoviraduv V8", "Dovoviraduv V8"},
    {VQ_DEFN_IDENTIFICATION, 7, "Dovoviraduv V7", "Dovoviraduv"},
    {VQ_DEFN_IDENTIFICATION, 5, "Dovoviraduv", "Dovoviraduv"},
    {VQ_DEFN_IDENTIFICATION, 0, "Dovoviraduv", "Dovoviraduv"},
    {VQ_DEFN_LANG_GUESS, 0, "Daraduzazo", "Daraduzazo"},
    {VQ_DEFN_LOCALE_GUESS, 8, "Riderivazid V8", "Riderivazid"},
    {VQ_DEFN_LOCALE_GUESS, 0, "Riderivazid", "Riderivazid"},
    {VQ_DEFN_MATCH, 0, "Revidivirer", "Revidivirer"},
    {VQ_DEFN_PARSE, 0, "Zoridevoda", "Zoridevoda"},
    {VQ_DEFN_PATTERN, 0, "Pattern Analysis Def", "Pattern Analysis Def"},
    {VQ_DEFN_STANDARDIZATION, 0, "Ridozoreziz", "Ridozoreziz"},
};

/* See vqi_defn.h: the row of the record's format level, else level 0. */
int vqi_defn_element_names_get(vq_session* h, const vq_defn* defn, const char** element,
                               const char** reference) {
  (void)h;
  assert(defn && element && reference);
  *element = NULL;
  *reference = NULL;
  const element_row* fallback = NULL;
  for (size_t i = 0; i < sizeof element_rows / sizeof element_rows[0]; i++) {
    const element_row* row = &element_rows[i];
    if (row->type != defn->type) continue;
    if (row->level == defn->format_level) {
      *element = row->element;
      *reference = row->reference;
      return 0;
    }
    if (row->level == 0) fallback = row;
  }
  if (!fallback) return VQ_E_NOT_FOUND;
  *element = fallback->element;
  *reference = fallback->reference;
  return 0;
}

/* See vqi_defn.h. The registry row of (locale, type, the knowledge base's
** release, name) gives "<iso>CODE.loc"; otherwise "<iso>.<type code>.<name>.loc". */
/* The file name of defn as it would be under the name `name`. */
static int defn_file_name_for(vq_session* h, const vq_defn* defn, const char* name, char* buffer,
                              uint32_t size) {
  assert(defn && name && buffer && size > 0);
  buffer[0] = '\0';
  char iso[VQ_LOCALE_ISO_BUFFER];
  int rc = vqi_locale_iso_name_get_by_code(h, (int32_t)defn->locale_code, iso);
  if (rc < 0) return rc;
  for (char* p = iso; *p; p++) *p = (char)tolower((unsigned char)*p);
  const vq_file_code_row* row = vqi_file_code_find_defn((int32_t)defn->locale_code,
                                                        (int32_t)defn->type,
                                                        h->meta.release_text, name);
  /* A name with a path separator never forms a file name of its own: the
  ** file would lie outside the "locale" directory. */
  if (!row && (rc = vqi_defn_name_path_check(h, defn->type, name)) != 0) return rc;
  uint32_t length = row ? vqi_format(buffer, size, "%s%s.loc", iso, row->code)
                        : vqi_format(buffer, size, "%s.%s.%s.loc", iso,
                                     vqi_defn_type_code_get(defn->type), name);
  if (length >= size) {
    buffer[0] = '\0';
    return VQ_E_NAME_TOO_LONG;
  }
  return 0;
}

int vqi_defn_file_name_get(vq_session* h, const vq_defn* defn, char* buffer, uint32_t size) {
  assert(defn);
  return defn_file_name_for(h, defn, defn->name, buffer, size);
}

/* Paths and names of one file operation, on the heap. */
typedef struct defn_paths {
  char file_name[VQ_DEFN_FILE_NAME_SIZE];
  char locale_name[VQ_LOCALE_FILE_NAME_SIZE];
  char locale_path[VQ_FILE_PATH_BUFFER];
  char found[VQ_FILE_PATH_BUFFER];
  char scratch[VQ_FILE_PATH_BUFFER];
} defn_paths;

/* The file a stored definition's lock works on: its own file (kind 9)
** when it is found, else its locale's file. *name the name to lock,
** p->found the found path. */
static int lock_target(vq_session* h, const vq_defn* defn, defn_paths* p, const char** name) {
  int rc = vqi_defn_file_name_get(h, defn, p->file_name, sizeof p->file_name);
  if (rc < 0) return rc;
  *name = p->file_name;
  rc = vqi_file_locate(h, p->file_name, VQ_FILE_DOC, p->found, sizeof p->found);
  if (rc != VQ_E_NOT_FOUND_FILE) return rc;
  char iso[VQ_LOCALE_ISO_BUFFER];
  if ((rc = vqi_locale_iso_name_get_by_code(h, (int32_t)defn->locale_code, iso)) < 0) return rc;
  if ((rc = vqi_locale_file_name_get(h, iso, p->locale_name, sizeof p->locale_name)) < 0) return rc;
  *name = p->locale_name;
  return vqi_file_locate(h, p->locale_name, VQ_FILE_DOC, p->found, sizeof p->found);
}

/* Locks name as a scrambled file, else (unless it is held by another) as a
** plain one. */
static int lock_doc_file(vq_session* h, const char* name, vq_lock* lock) {
  int rc = vqi_lock_acquire(h, name, VQ_FILE_MRL, lock, NULL);
  if (rc < 0 && rc != VQ_E_FILE_IN_USE) rc = vqi_lock_acquire(h, name, VQ_FILE_TMD, lock, NULL);
  return rc;
}

/* The file kind of a found document path: 4 for ".tmd", else 7. */
static uint32_t found_kind(const char* path) {
  size_t n = strlen(path);
  return n >= 4 && strcmp(path + n - 4, ".tmd") == 0 ? VQ_FILE_TMD : VQ_FILE_MRL;
}

/* ======================================================================
** Reload, locks, save, unload, write
*/

/*
** Re-reads the definition (type, index) of the current locale from the
** locale's file: the first element of the type whose "Name" equals the
** definition's name byte for byte. *on_disk 1 when one was read. 105 when
** that read noted anything; its failure otherwise; 0 with *on_disk 0 when
** no element matched (the record unchanged).
*/
int vqi_defn_reload(vq_session* h, uint32_t type, uint32_t index, uint32_t* on_disk) {
  assert(on_disk);
  *on_disk = 0;
  defn_paths* p = (defn_paths*)calloc(1, sizeof *p);
  if (!p) return VQ_E_MEMORY;
  vqi_mrl_write_lock_acquire(h, h->mrl);
  vq_mrl_locale* entry = NULL;
  vq_xml* doc = NULL;
  vq_defn* defn = NULL;
  int rc = vqi_locale_current_get(h, &entry);
  if (rc == 0) rc = vqi_locale_file_name_get(h, entry->iso_name, p->locale_name,
                                             sizeof p->locale_name);
  if (rc == 0) rc = vqi_xml_read(h, p->locale_name, VQ_XML_SCRAMBLED, &doc);
  if (rc == 0) rc = vqi_defn_get(h, type, index, &defn);
  /* An emptied slot has no name to look for. */
  if (rc == 0 && defn->name[0]) {
    char name[VQ_DEFN_NAME_BUFFER];
    int32_t code = entry->code;
    memcpy(name, defn->name, sizeof name);
    for (int32_t i = 0; i < doc->include_count; i++) {
      const vq_xml_ref* include = &doc->includes[i];
      if (!include->doc || !vqi_defn_algorithm_name_check(h, type, include->name)) continue;
      if (strcmp(vqi_xml_getprop(h, include->doc, "Name"), name) != 0) continue;
      int note = 0;
      int read = vqi_defn_props_load(h, type, include->doc, code, index, &note);
      if (read < 0) {
        rc = note ? VQ_W_NOTES : read;
      } else {
        *on_disk = 1;
        rc = note ? VQ_W_NOTES : 0;
      }
      break;
    }
  }
  if (doc) (void)vqx_xml_free(h, doc);
  vqi_mrl_write_lock_release(h, h->mrl);
  free(p);
  return rc;
}

/*
** *locked = 1 when another holder has locked the stored definition's file
** (or its locale's file when it has none of its own); this handle's own
** locks do not count. The probe leaves no error on the list. 0, or the
** failure of finding the file.
*/
int vqi_defn_is_locked(vq_session* h, uint32_t type, uint32_t index, uint32_t* locked) {
  assert(locked);
  *locked = 0;
  defn_paths* p = (defn_paths*)calloc(1, sizeof *p);
  if (!p) return VQ_E_MEMORY;
  vqi_mrl_write_lock_acquire(h, h->mrl);
  vq_defn* defn = NULL;
  int rc = vqi_defn_get(h, type, index, &defn);
  if (rc == 0 && defn->stored && defn->name[0]) {
    const char* name = NULL;
    rc = lock_target(h, defn, p, &name);
    if (rc == 0) {
      vqi_format(p->scratch, sizeof p->scratch, "%s.lck", p->found);
      if (vqi_file_exists(p->scratch, NULL, 0) == 0) {
        vq_lock* probe = NULL;
        uint32_t saved = h->error_count;
        if ((rc = vqx_lock_init(h, &probe)) == 0) {
          int tried = vqi_lock_acquire(h, p->found, found_kind(p->found), probe, NULL);
          if (tried == VQ_E_FILE_IN_USE) *locked = 1;
          (void)vqx_lock_free(h, probe);
        }
        vqi_defn_errors_put_back(h, saved);
      }
    }
  }
  vqi_mrl_write_lock_release(h, h->mrl);
  free(p);
  return rc;
}

/*
** Locks the stored definition's file (or its locale's) into *lock, made
** when the caller has none. -401 when another holder has it. A definition
** that is not stored locks nothing: 0.
*/
int vqi_defn_lock(vq_session* h, uint32_t type, uint32_t index, vq_lock** lock) {
  assert(lock);
  defn_paths* p = (defn_paths*)calloc(1, sizeof *p);
  if (!p) return VQ_E_MEMORY;
  vqi_mrl_write_lock_acquire(h, h->mrl);
  vq_defn* defn = NULL;
  int rc = vqi_defn_get(h, type, index, &defn);
  if (rc == 0 && defn->stored && defn->name[0]) {
    const char* name = NULL;
    rc = lock_target(h, defn, p, &name);
    if (rc == 0 && !*lock) rc = vqx_lock_init(h, lock);
    if (rc == 0) rc = vqi_lock_acquire(h, p->found, found_kind(p->found), *lock, NULL);
  }
  vqi_mrl_write_lock_release(h, h->mrl);
  free(p);
  return rc;
}

/* Releases every file lock of *lock (when there is one). Always 0. */
int vqi_defn_unlock(vq_session* h, vq_lock** lock) {
  if (!lock || !*lock) return 0;
  /* The result stays 0, but a lock object of another handle, or one that
  ** holds nothing, leaves the release's record for the caller to see. */
  (void)vqi_lock_release(h, *lock);
  return 0;
}

/* 1 when an include name is an element of the definition type *context. */
static int is_type_element(vq_session* h, const char* include_name, const void* context) {
  return vqi_defn_algorithm_name_check(h, *(const uint32_t*)context, include_name);
}

/* A reference of the locale document to the definition's file (file) that
** is kept as the definition's entry takes the element name the definition
** is written under now: a definition whose element name changed (an
** identification definition raised to level 8) keeps one entry, in its
** place, rather than gaining a second one beside the old. */
static int kept_ref_rename(vq_session* h, vq_xml* doc, uint32_t type, const vq_defn* defn,
                           const char* file) {
  const char* element = NULL;
  const char* reference = NULL;
  int rc = vqi_defn_element_names_get(h, defn, &element, &reference);
  if (rc != 0 || !reference) return rc;
  for (int32_t i = 0; i < doc->include_count; i++) {
    vq_xml_ref* include = &doc->includes[i];
    if (include->kind == VQ_XML_REF_NAMED && include->ref_name &&
        strcmp(include->ref_name, file) == 0 && is_type_element(h, include->name, &type) &&
        strcmp(include->name, reference) != 0)
      vqi_strlcpy(include->name, reference, sizeof include->name);
  }
  return 0;
}

/* What a save or a delete of one definition does to its locale's file. */
typedef struct defn_change {
  uint32_t type;
  uint32_t index;
  int32_t code; /* the current locale's */
  const vq_defn* defn;
  const char* file_name; /* the definition's own file name */
  vq_lock** lock;        /* a save: the caller's lock object */
  vq_lock* file_lock;    /* a delete: the lock of the definition's own file */
  char* found;           /* a delete: VQ_FILE_PATH_BUFFER bytes */
} defn_change;

/* A locale document built from memory as the locale writer builds it: the
** entry's properties and the references of its stored data types and
** definitions, with file_flags for their files. */
static int locale_doc_build(vq_session* h, vq_mrl_locale* entry, uint32_t file_flags,
                            vq_xml** doc) {
  int rc = vqi_locale_settings_doc_build(h, entry, doc);
  if (rc == 0)
    rc = vqi_locale_datatype_refs_write(h, entry, SAVE_OTHERS_REF_FLAGS, file_flags, *doc);
  if (rc == 0) rc = vqi_defn_locale_refs_write(h, entry, SAVE_OTHERS_REF_FLAGS, file_flags, *doc);
  return rc;
}

/* For a save: the others' files are written when missing. */
static int save_doc_build(vq_session* h, vq_mrl_locale* entry, vq_xml** doc) {
  return locale_doc_build(h, entry, SAVE_OTHERS_FILE_FLAGS, doc);
}

/* For a delete: no file is written but the locale's. */
static int delete_doc_build(vq_session* h, vq_mrl_locale* entry, vq_xml** doc) {
  return locale_doc_build(h, entry, 0, doc);
}

/* The saved definition's file and its reference, in the place of the
** entries that held it. */
static int save_apply(vq_session* h, void* arg, vq_xml* doc) {
  defn_change* c = (defn_change*)arg;
  int rc = kept_ref_rename(h, doc, c->type, c->defn, c->file_name);
  if (rc == 0)
    rc = vqi_defn_locale_ref_write(h, c->type, c->code, c->index, SAVE_REF_FLAGS,
                                   SAVE_FILE_FLAGS, doc, c->lock);
  return rc;
}

/* The deleted definition's own file is locked when it exists, and the
** reference to it goes even when that file could not be read. */
static int delete_apply(vq_session* h, void* arg, vq_xml* doc) {
  defn_change* c = (defn_change*)arg;
  int rc = vqi_file_locate(h, c->file_name, VQ_FILE_DOC, c->found, VQ_FILE_PATH_BUFFER);
  if (rc == 0) {
    rc = vqx_lock_init(h, &c->file_lock);
    if (rc == 0) rc = lock_doc_file(h, c->found, c->file_lock);
  } else if (rc == VQ_E_NOT_FOUND_FILE) {
    rc = 0;
  }
  if (rc == 0) (void)vqi_xml_delref_by_refname(doc, c->file_name);
  return rc;
}

/* The definition (type, index) of the current locale, its locale entry and
** its own file name into p->file_name, for a save or a delete. */
static int change_target(vq_session* h, uint32_t type, uint32_t index, defn_paths* p,
                         vq_mrl_locale** entry, vq_defn** defn) {
  int rc = vqi_locale_current_get(h, entry);
  if (rc == 0) rc = vqi_defn_get(h, type, index, defn);
  if (rc == 0 && (*defn)->name[0] == '\0')
    rc = VQI_ERROR(h, VQ_E_RANGE, VQ_MSG_DEFN_INDEX, (int)index, (int)(*entry)->code, (int)type);
  if (rc == 0) rc = vqi_defn_file_name_get(h, *defn, p->file_name, sizeof p->file_name);
  return rc;
}

/*
** Saves the definition (type, index) of the current locale: its own file
** under *lock and the locale's file that refers to it, as one change of the
** locale file (vqi_locale_file_change): every other entry that holds the
** definition (under its name or the one it was read under) gives way to
** the reference to its file, and what other handles and processes saved
** meanwhile stays. The name it was read under counts only for a definition
** that was stored: a copy that keeps its source's loaded name replaces no
** entry of its source. After the save that name is its name. A save that
** fails leaves every old file as it was.
*/
int vqi_defn_save(vq_session* h, uint32_t type, uint32_t index, vq_lock** lock) {
  assert(lock);
  defn_paths* p = (defn_paths*)calloc(1, sizeof *p);
  if (!p) return VQ_E_MEMORY;
  vqi_mrl_write_lock_acquire(h, h->mrl);
  vq_mrl_locale* entry = NULL;
  vq_defn* defn = NULL;
  int was_stored = 1; /* the definition had a file of its own before */
  int rc = change_target(h, type, index, p, &entry, &defn);
  if (rc == 0) {
    was_stored = (int)defn->stored;
    defn_change c = {type, index, entry->code, defn, p->file_name, lock, NULL, NULL};
    vq_locale_file_change change = {.is_entry = is_type_element,
                                    .context = &type,
                                    .name = defn->name,
                                    .other = was_stored ? defn->loaded_name : NULL,
                                    .keep_file = p->file_name,
                                    .near_its_kind = 0,
                                    .build = save_doc_build,
                                    .apply = save_apply,
                                    .arg = &c};
    rc = vqi_locale_file_change(h, entry, &change);
  }
  vq_defn* taken = NULL;
  if (rc >= 0 && vqi_defn_request_modify(h, type, index, &taken) == 0) {
    /* On disk it has the name it was saved under now. */
    memcpy(taken->loaded_name, taken->name, sizeof taken->loaded_name);
    (void)vqi_defn_release_modify(h, taken);
  } else if (rc < 0 && !was_stored && vqi_defn_request_modify(h, type, index, &taken) == 0) {
    /* The definition's new file went with the failed save. */
    taken->stored = 0;
    (void)vqi_defn_release_modify(h, taken);
  }
  vqi_mrl_write_lock_release(h, h->mrl);
  free(p);
  return rc;
}

/*
** Removes the definition (type, index) of the current locale from its
** locale's file, as one change of that file (vqi_locale_file_change): every
** entry that holds it goes, its element in the locale file as well as a
** reference to its own file (whose lock is held meanwhile); what other
** handles and processes saved meanwhile stays. The record stays loaded and
** its own file on disk.
*/
int vqi_defn_delete(vq_session* h, uint32_t type, uint32_t index) {
  defn_paths* p = (defn_paths*)calloc(1, sizeof *p);
  if (!p) return VQ_E_MEMORY;
  vqi_mrl_write_lock_acquire(h, h->mrl);
  vq_mrl_locale* entry = NULL;
  vq_defn* defn = NULL;
  defn_change c = {type, index, 0, NULL, p->file_name, NULL, NULL, p->found};
  int rc = change_target(h, type, index, p, &entry, &defn);
  if (rc == 0) {
    c.code = entry->code;
    c.defn = defn;
    vq_locale_file_change change = {.is_entry = is_type_element,
                                    .context = &type,
                                    .name = defn->name,
                                    .other = defn->loaded_name,
                                    .keep_file = "",
                                    .near_its_kind = 0,
                                    .build = delete_doc_build,
                                    .apply = delete_apply,
                                    .arg = &c};
    rc = vqi_locale_file_change(h, entry, &change);
  }
  if (c.file_lock) (void)vqx_lock_free(h, c.file_lock);
  vqi_mrl_write_lock_release(h, h->mrl);
  free(p);
  return rc;
}

/*
** Writes the definition's own file (file flags) and/or its named
** reference into the locale document (reference flags); see
** VQ_DEFN_REF_* and VQ_DEFN_FILE_*. *lock: the caller's lock object or
** none; the file is written under a lock object that covers it, made (or
** replacing the caller's) when needed and handed out. A definition
** without a name writes nothing.
*/
int vqi_defn_locale_ref_write(vq_session* h, uint32_t type, int32_t code, uint32_t index,
                              uint32_t ref_flags, uint32_t file_flags, vq_xml* locale_document,
                              vq_lock** lock) {
  assert(lock);
  vq_defn* defn = NULL;
  int rc = vqi_defn_get_by_locale(h, type, code, index, &defn, NULL);
  if (rc != 0 || defn->name[0] == '\0') return rc;
  defn_paths* p = (defn_paths*)calloc(1, sizeof *p);
  if (!p) return VQ_E_MEMORY;
  vq_xml* doc = NULL;
  rc = vqi_defn_file_name_get(h, defn, p->file_name, sizeof p->file_name);
  int add_reference = (ref_flags & VQ_DEFN_REF_ADD) != 0;
  int write_file = (file_flags & VQ_DEFN_FILE_WRITE) != 0;
  int keep = (file_flags & VQ_DEFN_FILE_KEEP) != 0;
  if (!defn->stored) {
    if (ref_flags & VQ_DEFN_REF_STORED_ONLY) add_reference = 0;
    if (file_flags & VQ_DEFN_FILE_STORED_ONLY) write_file = 0;
  }
  if (rc == 0 && write_file) {
    rc = vqi_file_locate(h, p->file_name, VQ_FILE_DOC, p->found, sizeof p->found);
    if (rc == VQ_E_NOT_FOUND_FILE) {
      /* A new file in the "locale" directory, made empty, scrambled, locked. */
      keep = 0;
      rc = vqi_locale_dir_path(h, NULL, p->scratch);
      if (rc == 0 && !*lock) rc = vqx_lock_init(h, lock);
      if (rc == 0) rc = vqi_xml_file_create(h, p->scratch, p->file_name, VQ_XML_SCRAMBLED, *lock);
      if (rc == 0 && vqi_path_join(p->scratch, p->file_name, p->found, sizeof p->found) >=
                         sizeof p->found)
        rc = VQ_E_GENERIC;
      if (rc == 0) {
        memcpy(p->scratch, p->found, sizeof p->scratch);
        rc = vqi_file_name_make(h, VQ_FILE_MRL, 0, p->scratch, p->found, sizeof p->found);
      }
    }
    if (rc == 0 && !keep) {
      uint32_t kind = found_kind(p->found);
      rc = vqi_defn_document_make(h, defn, &doc);
      if (rc == 0 && *lock && (*lock)->locked) {
        uint32_t covered = 0;
        rc = vqi_lock_covers(h, p->found, kind, *lock, &covered, NULL);
        if (rc == 0 && !covered) {
          (void)vqx_lock_free(h, *lock);
          *lock = NULL;
        }
      }
      if (rc == 0 && !*lock) rc = vqx_lock_init(h, lock);
      if (rc == 0 && !(*lock)->locked) rc = vqi_lock_acquire(h, p->found, kind, *lock, NULL);
      if (rc == 0)
        rc = vqi_xml_write(h, VQ_ENCODING_UTF8, p->found, VQ_XML_SCRAMBLED | VQ_XML_NAME_COMPLETE,
                           doc);
      if (rc > 0) rc = 0;
      if (rc == 0 && !defn->stored) {
        vq_defn* taken = NULL;
        if (vqi_defn_request_modify_by_locale(h, type, code, index, &taken) == 0) {
          taken->stored = 1;
          (void)vqi_defn_release_modify(h, taken);
        }
      }
    }
  }
  if (rc == 0 && add_reference) {
    const char* element = NULL;
    const char* reference = NULL;
    rc = vqi_defn_element_names_get(h, defn, &element, &reference);
    if (rc == 0 && !((ref_flags & VQ_DEFN_REF_UNLESS_PRESENT) &&
                     vqi_xml_ref_exists(locale_document, reference, p->file_name))) {
      rc = vqi_xml_addref(h, locale_document, reference, VQ_XML_REF_NAMED, p->file_name);
      if (rc == VQ_E_GENERIC) rc = VQ_E_MEMORY;
    }
  }
  if (doc) (void)vqx_xml_free(h, doc);
  free(p);
  return rc;
}

/* Frees the contents of a record that has a name (its slot stays, emptied).
** 0. */
int vqi_defn_contents_free(vq_session* h, vq_defn* defn) {
  assert(defn);
  if (defn->name[0]) (void)vqi_defn_record_free(h, defn, 0);
  return 0;
}

/* Empties the slot of the definition (type, index) of the current locale;
** the second unload of a slot finds no name and frees nothing. -802 for
** index -1. */
int vqi_defn_unload(vq_session* h, uint32_t type, uint32_t index) {
  if (index == VQ_DEFN_NONE) return VQ_E_ARG;
  vq_defn* defn = NULL;
  int rc = vqi_defn_request_slot_modify(h, type, index, &defn);
  if (rc != 0) return rc;
  (void)vqi_defn_contents_free(h, defn);
  return vqi_defn_release_modify(h, defn);
}

/* Drops the record appended last to the type's array of the current
** locale (unloaded first). */
int vqi_defn_remove_last(vq_session* h, uint32_t type) {
  vqi_mrl_write_lock_acquire(h, h->mrl);
  vq_mrl_locale* entry = NULL;
  int rc = vqi_locale_current_get(h, &entry);
  if (rc == 0) {
    vq_defn** array = NULL;
    uint32_t* count = NULL;
    rc = vqi_defn_own_slots_get(h, type, entry, &array, &count);
    if (rc == 0 && *count > 0) {
      (void)vqi_defn_record_free(h, &(*array)[*count - 1], 0);
      (*count)--;
    }
  }
  vqi_mrl_write_lock_release(h, h->mrl);
  return rc;
}

/* Embeds the definition (type, code, index) into the caller's document
** under its element name; nothing for a definition without a name. */
int vqi_defn_write(vq_session* h, uint32_t type, int32_t code, uint32_t index, vq_xml* document) {
  assert(document);
  vq_defn* defn = NULL;
  int rc = vqi_defn_get_by_locale(h, type, code, index, &defn, NULL);
  if (rc != 0 || defn->name[0] == '\0') return rc;
  return vqi_defn_document_write(h, defn, document);
}

/* A new document of the definition: file type its element name, version
** "7.0", every property written. The caller frees it. */
int vqi_defn_document_make(vq_session* h, vq_defn* defn, vq_xml** out) {
  assert(defn && out);
  *out = NULL;
  const char* element = NULL;
  const char* reference = NULL;
  int rc = vqi_defn_element_names_get(h, defn, &element, &reference);
  if (rc != 0) return rc;
  vq_xml* doc = NULL;
  if ((rc = vqi_xml_create(h, element, VQ_DEFN_DOC_VERSION, &doc)) != 0) return rc;
  if ((rc = vqi_defn_common_write(h, doc, defn)) != 0) {
    (void)vqx_xml_free(h, doc);
    return rc;
  }
  *out = doc;
  return 0;
}

/* ======================================================================
** The definitions' part of a locale
*/

/* See vqi_locale.h. Each type the mask names, in load order: all its
** definitions from the document, then its inherited lists. The last
** non-zero result is returned (a critical one at once). */
int vqi_defn_locale_load(vq_session* h, vq_mrl_locale* entry, vq_xml* document, uint32_t mask,
                         vq_lock* lock) {
  (void)lock;
  assert(entry && document);
  int32_t index = vqi_locale_entry_index(h, entry);
  int remembered = 0;
  for (uint32_t i = 0; i < VQ_LOCALE_DEFN_TYPES; i++) {
    const vq_locale_part* part = &vqi_locale_defn_load_order[i];
    if (!(mask & part->bit)) continue;
    int rc = vqi_defn_load_all_of_type(h, h->mrl->locales[index].code, part->type, document);
    if (rc < 0 && vqi_error_is_critical(rc)) return rc;
    if (rc != 0) remembered = rc;
    rc = vqi_defn_inherited_lists_build(h, part->type, &h->mrl->locales[index]);
    if (rc < 0 && vqi_error_is_critical(rc)) return rc;
    if (rc != 0) remembered = rc;
  }
  return remembered;
}

/* See vqi_locale.h. Every record freed (library references given back),
** the arrays, the store and the inherited lists. 0. */
int vqi_defn_locale_free(vq_session* h, vq_mrl_locale* entry) {
  assert(entry);
  vq_defn_store* store = (vq_defn_store*)entry->defns;
  if (store) {
    for (uint32_t t = 0; t < VQ_DEFN_TYPE_COUNT; t++) {
      for (uint32_t i = 0; i < store->own_count[t]; i++)
        (void)vqi_defn_record_free(h, &store->own[t][i], 0);
      free(store->own[t]);
    }
    free(store);
    entry->defns = NULL;
  }
  if (entry->runtime) {
    for (uint32_t t = 0; t < VQ_DEFN_TYPE_COUNT; t++) {
      free(entry->runtime->defn_inherited[t]);
      entry->runtime->defn_inherited[t] = NULL;
      entry->runtime->defn_inherited_count[t] = 0;
    }
  }
  return 0;
}

/* See vqi_locale.h. The first failure is returned. */
int vqi_defn_locale_embed(vq_session* h, vq_mrl_locale* entry, vq_xml* document) {
  assert(entry && document);
  int32_t index = vqi_locale_entry_index(h, entry);
  for (uint32_t t = 0; t < VQ_DEFN_TYPE_COUNT; t++) {
    uint32_t count = 0;
    vq_defn* own = NULL;
    (void)vqi_defn_own_list_get(h, t, &h->mrl->locales[index], &own, &count);
    for (uint32_t i = 0; i < count; i++) {
      int rc = vqi_defn_write(h, t, h->mrl->locales[index].code, i, document);
      if (rc < 0) return rc;
    }
  }
  return 0;
}

/* See vqi_locale.h. Each definition with a fresh lock object, freed after
** it. The first failure is returned. */
int vqi_defn_locale_refs_write(vq_session* h, vq_mrl_locale* entry, uint32_t ref_flags,
                               uint32_t file_flags, vq_xml* document) {
  assert(entry && document);
  int32_t index = vqi_locale_entry_index(h, entry);
  for (uint32_t t = 0; t < VQ_DEFN_TYPE_COUNT; t++) {
    uint32_t count = 0;
    vq_defn* own = NULL;
    (void)vqi_defn_own_list_get(h, t, &h->mrl->locales[index], &own, &count);
    for (uint32_t i = 0; i < count; i++) {
      vq_lock* lock = NULL;
      int rc = vqi_defn_locale_ref_write(h, t, h->mrl->locales[index].code, i, ref_flags,
                                         file_flags, document, &lock);
      if (lock) (void)vqx_lock_free(h, lock);
      if (rc < 0) return rc;
    }
  }
  return 0;
}

/* ======================================================================
** Back ends of the per-kind exports
*/

/* vq_<kind>_defn_write: the definition of the current locale. */
static int defn_write_current(vq_session* h, uint32_t type, vq_xml* xml, uint32_t index) {
  int32_t code = VQ_LOCALE_NONE;
  int rc = vqx_locale_get(h, &code);
  if (rc != 0) return rc;
  return vqi_defn_write(h, type, code, index, xml);
}

#define RECORD_BACKENDS(kind, type)                                                          \
  int vqx_##kind##_defn_lock(vq_session* handle, uint32_t index, vq_lock** lock) {          \
    return vqi_defn_lock(handle, type, index, lock);                                        \
  }                                                                                          \
  int vqx_##kind##_defn_unlock(vq_session* handle, vq_lock** lock) {                        \
    return vqi_defn_unlock(handle, lock);                                                   \
  }                                                                                          \
  int vqx_##kind##_defn_is_locked(vq_session* handle, uint32_t index, uint32_t* is_locked) { \
    return vqi_defn_is_locked(handle, type, index, is_locked);                              \
  }                                                                                          \
  int vqx_##kind##_defn_reload(vq_session* handle, uint32_t index, uint32_t* on_disk) {     \
    return vqi_defn_reload(handle, type, index, on_disk);                                   \
  }                                                                                          \
  int vqx_##kind##_defn_save(vq_session* handle, uint32_t index, vq_lock** lock) {          \
    return vqi_defn_save(handle, type, index, lock);                                        \
  }                                                                                          \
  int vqx_##kind##_defn_unload(vq_session* handle, uint32_t index) {                        \
    return vqi_defn_unload(handle, type, index);                                            \
  }                                                                                          \
  int vqx_##kind##_defn_write(vq_session* handle, vq_xml* xml, uint32_t index) {            \
    return defn_write_current(handle, type, xml, index);                                    \
  }
VQ_DEFN_FOR_EACH_KIND(RECORD_BACKENDS)
#undef RECORD_BACKENDS
