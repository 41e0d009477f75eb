/*
** Kept apart from the records of tmdtype.cc because a data type's file form
** and file-name rules are what other tools read and write.
**
** This file implements the files of data types: the "Datatype" document of
** one data type, its file name (the file-code registry's short name, else
** "<iso>.dat.<name>.loc"), reading the data types a locale document embeds
** or refers to, writing a data type's own file and its reference into a
** locale document, and the back ends of the data-type exports that save,
** lock, unlock, reload and delete data types or report their files. The
** records themselves are tmdtype.cc's. See vqi_datatype.h.
**
** Files are written scrambled (file kind 7) in the knowledge base's
** "locale" directory and found through the search path as kind 7, else 4.
** Rewriting a locale file always happens under that file's lock, so two
** editors cannot overwrite each other's change unnoticed.
**
** Tested by datatype_test.cc.
*/
#include <assert.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_case.h"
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
#include "vqi_xmlops.h"
#include "vqx.h"

static const char VQ_MODULE[] = "tmdtfile";

/* Reference flags and file flags of the locale writer, and of a save for
** the data type being saved. */
#define DT_WRITER_REF_FLAGS (VQ_DT_REF_ADD | VQ_DT_REF_STORED_ONLY)
#define DT_WRITER_FILE_FLAGS (VQ_DT_FILE_WRITE | VQ_DT_FILE_STORED_ONLY | VQ_DT_FILE_KEEP)
#define DT_SAVE_REF_FLAGS (VQ_DT_REF_ADD | VQ_DT_REF_UNLESS_PRESENT)
#define DT_SAVE_FILE_FLAGS VQ_DT_FILE_WRITE

/* ======================================================================
** Names and paths
*/

/* See vqi_datatype.h. A name that would lead the long form out of the
** locale directory is refused (-802, message 1836). */
int vqi_datatype_file_name_get(vq_session* h, int32_t code, const vq_datatype* dt, char* buffer,
                               uint32_t size) {
  assert(buffer != NULL && size > 0);
  buffer[0] = '\0';
  if (dt == NULL || dt->name[0] == '\0') return VQ_E_ARG;
  char iso[VQ_LOCALE_ISO_BUFFER];
  int rc = vqi_locale_iso_name_get_by_code(h, code, iso);
  if (rc < 0) return rc;
  vqi_lower_by_locale(h, iso, VQ_LOCALE_ENUSA, sizeof iso);
  uint32_t product = h->meta.product ? h->meta.product->code : 0;
  const vq_file_code_row* row =
      vqi_file_code_find_datatype(product, h->meta.release_text, code, dt->name);
  size_t need;
  if (row) {
    need = strlen(iso) + strlen(row->code) + 4;
    if (need >= size) return VQ_E_NAME_TOO_LONG;
    vqi_format(buffer, size, "%s%s.loc", iso, row->code);
  } else {
    if ((rc = vqi_file_name_part_check(h, dt->name)) < 0) return rc;
    need = strlen(iso) + 5 + strlen(dt->name) + 4;
    if (need >= size) return VQ_E_NAME_TOO_LONG;
    vqi_format(buffer, size, "%s.dat.%s.loc", iso, dt->name);
  }
  return 0;
}

/* The file kind of a found document path: 4 for ".tmd", else 7. */
static uint32_t dt_found_kind(const char* path) {
  size_t n = strlen(path);
  return n >= 4 && strcmp(path + n - 4, ".tmd") == 0 ? VQ_FILE_TMD : VQ_FILE_MRL;
}

/* Locks name as a scrambled file or, when that fails with anything but
** -401, as a plain one. */
static int dt_lock_name(vq_session* h, const char* name, vq_lock* lock) {
  int rc = vqi_lock_acquire(h, name, VQ_FILE_MRL, lock, NULL);
  if (rc < 0 && rc != VQ_E_FILE_IN_USE) rc = vqi_lock_acquire(h, name, VQ_FILE_TMD, lock, NULL);
  return rc;
}

/* A new lock object of the handle in *lock; 0 or -600. */
static int dt_lock_new(vq_session* h, vq_lock** lock) { return vqx_lock_init(h, lock); }

/* Releases and frees a lock object made here; none is nothing. */
static void dt_lock_free(vq_session* h, vq_lock* lock) {
  if (lock) (void)vqx_lock_free(h, lock);
}

/* ======================================================================
** Documents
*/

/* See vqi_datatype.h. */
int vqi_datatype_document_make(vq_session* h, const vq_datatype* dt, vq_xml** out) {
  *out = NULL;
  vq_xml* doc = NULL;
  int rc = vqi_xml_create(h, VQ_DATATYPE_FILE_TYPE, VQ_DATATYPE_FILE_VERSION, &doc);
  if (rc < 0) return rc;
  rc = vqi_xml_addprop(h, doc, "Name", dt->name);
  if (rc == 0) rc = vqi_xml_addprop(h, doc, "Example", dt->example);
  if (rc == 0 && dt->owner[0])
    rc = vqi_xml_addprop_versioned(h, doc, VQ_DATATYPE_OWNER_VERSION, "Owner", dt->owner);
  if (rc == 0) rc = vqi_xml_addprop_bool(h, doc, "Editable", dt->editable == 1, 1);
  if (rc == 0 && dt->comments) {
    vq_xml* copy = NULL;
    rc = vqi_xml_copy(h, &copy, dt->comments);
    if (rc == 0) rc = vqi_xml_addref(h, doc, "Comments", VQ_XML_REF_EMBEDDED, copy);
    else if (copy) (void)vqx_xml_free(h, copy);
  }
  for (uint32_t i = 0; rc == 0 && i < dt->token_count; i++)
    rc = vqi_xml_addrec(h, doc, NULL, dt->tokens[i].text, NULL);
  if (rc < 0) {
    (void)vqx_xml_free(h, doc);
    return rc == VQ_E_GENERIC ? VQ_E_MEMORY : rc;
  }
  *out = doc;
  return 0;
}

/* Fills dt (cleared first) from a "Datatype" document, checking the name
** against the entry's own array without the record skip. The first
** failure ends the reading; what was read stays in dt. A token text that
** fails its checks is not kept. */
static int dt_read(vq_session* h, vq_mrl_locale* entry, vq_datatype* dt, uint32_t index,
                   vq_xml* doc, const vq_datatype* skip) {
  vqi_datatype_clear(dt);
  dt->index = index;
  char* text = (char*)malloc(VQ_DATATYPE_TEXT_BUFFER);
  if (text == NULL) return VQ_E_MEMORY;
  vqi_utf8_copy(text, vqi_xml_getprop(h, doc, "Name"), VQ_DATATYPE_TEXT_BUFFER);
  (void)vqi_utf8_trim(text);
  text[vqi_utf8_cut(text, strnlen(text, VQ_DATATYPE_NAME_MAX))] = '\0';
  int rc = vqi_datatype_name_check_skip(h, entry, text, skip);
  if (rc == 0) {
    vqi_strlcpy(dt->name, text, sizeof dt->name);
    vqi_strlcpy(dt->loaded_name, text, sizeof dt->loaded_name);
    vqi_utf8_copy(dt->example, vqi_xml_getprop(h, doc, "Example"), sizeof dt->example);
    vqi_utf8_copy(dt->owner, vqi_xml_getprop(h, doc, "Owner"), sizeof dt->owner);
    dt->editable = strcmp(vqi_xml_getprop(h, doc, "Editable"), "Y") == 0 ? 1 : 0;
    for (int32_t i = 0; i < doc->include_count; i++) {
      if (strcmp(doc->includes[i].name, "Comments") != 0) continue;
      dt->comments = vqi_xml_ref_detach(doc, i);
      break;
    }
    for (int32_t r = 0; rc == 0 && r < doc->data_length; r++) {
      const vq_xml_rec* rec = &doc->records[r];
      if (rec->key == NULL) continue;
      vqi_utf8_copy(text, rec->value ? rec->value : "", VQ_DATATYPE_TEXT_BUFFER);
      (void)vqi_utf8_trim(text);
      rc = vqi_datatype_token_validate(h, dt, NULL, text);
      if (rc < 0) break;
      vq_datatype_token* grown = (vq_datatype_token*)realloc(
          dt->tokens, ((size_t)dt->token_count + 1) * sizeof(vq_datatype_token));
      if (grown == NULL) {
        char what[VQ_DATATYPE_NAME_BUFFER + 64];
        vqi_format(what, sizeof what, "Allocating memory for token of datatype %s.", dt->name);
        rc = VQI_ERROR(h, VQ_E_MEMORY, VQ_MSG_DT_MEMORY, what);
        break;
      }
      dt->tokens = grown;
      grown[dt->token_count].index = dt->token_count;
      vqi_strlcpy(grown[dt->token_count].text, text, sizeof grown[0].text);
      dt->token_count++;
    }
  }
  free(text);
  return rc;
}

/* See vqi_datatype.h. */
int vqi_datatype_read(vq_session* h, vq_mrl_locale* entry, vq_datatype* dt, uint32_t index,
                      vq_xml* doc) {
  assert(entry != NULL && dt != NULL && doc != NULL);
  vqi_datatype_free(h, dt);
  return dt_read(h, entry, dt, index, doc, dt);
}

/* See vqi_datatype.h. */
int vqi_datatype_reread(vq_session* h, vq_mrl_locale* entry, uint32_t position, vq_xml* doc) {
  if (entry == NULL || position >= entry->datatypes.own_count) return VQ_E_RANGE;
  vq_datatype* fresh = (vq_datatype*)malloc(sizeof *fresh);
  if (fresh == NULL) return VQ_E_MEMORY;
  vq_datatype* dt = &entry->datatypes.own[position];
  int rc = dt_read(h, entry, fresh, position, doc, dt);
  if (rc == 0) {
    fresh->stored = dt->stored;
    vqi_datatype_free(h, dt);
    *dt = *fresh;
  } else {
    vqi_datatype_free(h, fresh);
  }
  free(fresh);
  return rc;
}

/* See vqi_datatype.h. */
int vqi_datatypes_read(vq_session* h, vq_mrl_locale* entry, vq_xml* locale_document,
                       vq_lock* lock) {
  (void)lock;
  if (entry == NULL || locale_document == NULL) return VQ_E_ARG;
  int rc = vqi_mrl_write_lock_acquire(h, h->mrl);
  if (rc < 0) return rc;
  for (int32_t i = 0; rc == 0 && i < locale_document->include_count; i++) {
    vq_xml* doc = locale_document->includes[i].doc;
    if (doc == NULL || strcmp(doc->file_type, VQ_DATATYPE_FILE_TYPE) != 0) continue;
    vq_datatype* dt = NULL;
    if (vqi_datatype_append(h, &entry->datatypes, &dt) < 0) {
      rc = VQI_ERROR(h, VQ_E_MEMORY, VQ_MSG_DT_MEMORY, "Allocating memory for datatype.");
      break;
    }
    rc = dt_read(h, entry, dt, dt->index, doc, dt);
    dt->stored = 1;
  }
  if (VQI_TRACING(h))
    vqi_trace(h, 0, VQ_MODULE, "vqi_datatypes_read", "locale=%d count=%u rc=%d", entry->code,
              entry->datatypes.own_count, rc);
  (void)vqi_mrl_write_lock_release(h, h->mrl);
  return rc;
}

/* See vqi_datatype.h. */
int vqi_datatype_write(vq_session* h, vq_mrl_locale* entry, uint32_t index, vq_xml* doc) {
  vq_datatype* dt = NULL;
  int rc = vqi_datatype_resolve(h, entry, index, &dt, NULL);
  if (rc < 0 || dt->name[0] == '\0') return rc;
  vq_xml* made = NULL;
  if ((rc = vqi_datatype_document_make(h, dt, &made)) < 0) return rc;
  rc = vqi_xml_addref(h, doc, VQ_DATATYPE_INCLUDE, VQ_XML_REF_EMBEDDED, made);
  if (rc < 0) (void)vqx_xml_free(h, made);
  return rc == VQ_E_GENERIC ? VQ_E_MEMORY : rc;
}

/* See vqi_datatype.h. */
int vqi_datatypes_embed(vq_session* h, vq_mrl_locale* entry, vq_xml* doc) {
  int rc = 0;
  for (uint32_t i = 0; rc >= 0 && entry && i < entry->datatypes.own_count; i++)
    rc = vqi_datatype_write(h, entry, i, doc);
  return rc < 0 ? rc : 0;
}

/* ======================================================================
** Own files and references
*/

/* Writes dt's document to its file, found as kind 9 or made in the
** "locale" directory, under the lock object *lock (made or replaced when it
** does not cover the file). keep: an existing file is not rewritten.
** *written: 1 when the file was written. */
static int dt_file_write(vq_session* h, const vq_datatype* dt, const char* file_name, int keep,
                         vq_lock** lock, int* written) {
  *written = 0;
  char* found = (char*)malloc(2 * (size_t)VQ_FILE_PATH_BUFFER);
  if (found == NULL) return VQ_E_MEMORY;
  char* dir = found + VQ_FILE_PATH_BUFFER;
  vq_xml* doc = NULL;
  int rc = vqi_file_locate(h, file_name, VQ_FILE_DOC, found, VQ_FILE_PATH_BUFFER);
  if (rc == VQ_E_NOT_FOUND_FILE) {
    /* A new file in the "locale" directory, made empty and scrambled. */
    keep = 0;
    rc = vqi_locale_dir_path(h, NULL, dir);
    if (rc == 0) rc = vqi_xml_file_create(h, dir, file_name, VQ_XML_SCRAMBLED, *lock);
    if (rc == 0 && vqi_path_join(dir, file_name, found, VQ_FILE_PATH_BUFFER) >= VQ_FILE_PATH_BUFFER)
      rc = VQ_E_GENERIC;
    if (rc == 0) {
      vqi_strlcpy(dir, found, VQ_FILE_PATH_BUFFER);
      rc = vqi_file_name_make(h, VQ_FILE_MRL, 0, dir, found, VQ_FILE_PATH_BUFFER);
    }
  }
  if (rc == 0 && !keep) {
    uint32_t kind = dt_found_kind(found);
    rc = vqi_datatype_document_make(h, dt, &doc);
    if (rc == 0 && *lock && (*lock)->locked) {
      uint32_t covered = 0;
      rc = vqi_lock_covers(h, found, kind, *lock, &covered, NULL);
      if (rc == 0 && !covered) {
        dt_lock_free(h, *lock);
        *lock = NULL;
      }
    }
    if (rc == 0 && *lock == NULL) rc = dt_lock_new(h, lock);
    if (rc == 0 && !(*lock)->locked) rc = vqi_lock_acquire(h, found, kind, *lock, NULL);
    if (rc == 0)
      rc = vqi_xml_write(h, VQ_ENCODING_UTF8, found, VQ_XML_SCRAMBLED | VQ_XML_NAME_COMPLETE, doc);
    if (rc == 0) *written = 1;
  }
  if (doc) (void)vqx_xml_free(h, doc);
  free(found);
  return rc;
}

/* 1 when vqi_datatype_locale_ref_write with these flags writes a file or a
** reference for dt (and so needs its file name). */
static int dt_ref_write_acts(const vq_datatype* dt, uint32_t ref_flags, uint32_t file_flags) {
  if (dt->name[0] == '\0') return 0;
  if (dt->stored) return (ref_flags & VQ_DT_REF_ADD) || (file_flags & VQ_DT_FILE_WRITE);
  return ((ref_flags & VQ_DT_REF_ADD) && !(ref_flags & VQ_DT_REF_STORED_ONLY)) ||
         ((file_flags & VQ_DT_FILE_WRITE) && !(file_flags & VQ_DT_FILE_STORED_ONLY));
}

/* See vqi_datatype.h. */
int vqi_datatype_locale_ref_write(vq_session* h, vq_mrl_locale* entry, uint32_t index,
                                  uint32_t ref_flags, uint32_t file_flags,
                                  vq_xml* locale_document, vq_lock** lock) {
  assert(lock != NULL);
  vq_datatype* dt = NULL;
  int rc = vqi_datatype_resolve(h, entry, index, &dt, NULL);
  if (rc < 0 || dt->name[0] == '\0') return rc;
  int add_reference = (ref_flags & VQ_DT_REF_ADD) != 0;
  int write_file = (file_flags & VQ_DT_FILE_WRITE) != 0;
  if (!dt->stored) {
    if (ref_flags & VQ_DT_REF_STORED_ONLY) add_reference = 0;
    if (file_flags & VQ_DT_FILE_STORED_ONLY) write_file = 0;
  }
  assert((add_reference || write_file) == dt_ref_write_acts(dt, ref_flags, file_flags));
  if (!add_reference && !write_file) return 0;
  char file_name[VQ_DATATYPE_FILE_NAME_SIZE];
  if ((rc = vqi_datatype_file_name_get(h, entry->code, dt, file_name, sizeof file_name)) < 0)
    return rc;
  if (write_file) {
    int written = 0;
    rc = dt_file_write(h, dt, file_name, (file_flags & VQ_DT_FILE_KEEP) != 0, lock, &written);
    if (rc < 0) return rc;
    if (written && !dt->stored) {
      /* Marked under the write lock: the record is found again there. */
      if ((rc = vqi_mrl_write_lock_acquire(h, h->mrl)) < 0) return rc;
      if (vqi_datatype_resolve(h, entry, index, &dt, NULL) == 0) dt->stored = 1;
      (void)vqi_mrl_write_lock_release(h, h->mrl);
    }
  }
  if (add_reference &&
      !((ref_flags & VQ_DT_REF_UNLESS_PRESENT) &&
        vqi_xml_ref_exists(locale_document, VQ_DATATYPE_INCLUDE, file_name))) {
    rc = vqi_xml_addref(h, locale_document, VQ_DATATYPE_INCLUDE, VQ_XML_REF_NAMED, file_name);
    if (rc < 0) return rc == VQ_E_GENERIC ? VQ_E_MEMORY : rc;
  }
  return 0;
}

/* See vqi_datatype.h. Every file name is made before anything is written,
** so a data type whose name cannot be a file name stops the whole step
** with the knowledge base as it was. */
int vqi_datatypes_write(vq_session* h, vq_mrl_locale* entry, uint32_t ref_flags,
                        uint32_t file_flags, vq_xml* locale_document) {
  if (entry == NULL) return VQ_E_NO_LOCALE;
  char file_name[VQ_DATATYPE_FILE_NAME_SIZE];
  for (uint32_t i = 0; i < entry->datatypes.own_count; i++) {
    const vq_datatype* dt = &entry->datatypes.own[i];
    if (!dt_ref_write_acts(dt, ref_flags, file_flags)) continue;
    int rc = vqi_datatype_file_name_get(h, entry->code, dt, file_name, sizeof file_name);
    if (rc < 0) return rc;
  }
  for (uint32_t i = 0; i < entry->datatypes.own_count; i++) {
    vq_lock* lock = NULL;
    int rc = vqi_datatype_locale_ref_write(h, entry, i, ref_flags, file_flags, locale_document,
                                           &lock);
    dt_lock_free(h, lock);
    if (rc < 0) return rc;
  }
  return 0;
}

/* Builds the locale document of an entry from memory as the locale writer
** does: its properties and the references of its stored data types and
** definitions (their files written when missing). */
static int dt_locale_doc_build(vq_session* h, vq_mrl_locale* entry, vq_xml** out) {
  *out = NULL;
  vq_xml* doc = NULL;
  int rc = vqi_locale_settings_doc_build(h, entry, &doc);
  if (rc < 0) return rc;
  rc = vqi_datatypes_write(h, entry, DT_WRITER_REF_FLAGS, DT_WRITER_FILE_FLAGS, doc);
  if (rc >= 0) rc = vqi_locale_defn_refs_write(h, entry, DT_WRITER_REF_FLAGS, DT_WRITER_FILE_FLAGS, doc);
  if (rc < 0) {
    (void)vqx_xml_free(h, doc);
    return rc;
  }
  *out = doc;
  return 0;
}

/* ======================================================================
** File operations of the exports
*/

/* Paths and names one operation needs, on the heap. */
typedef struct dt_paths {
  char locale_name[VQ_LOCALE_FILE_NAME_SIZE];
  char locale_path[VQ_FILE_PATH_BUFFER];
  char file_name[VQ_DATATYPE_FILE_NAME_SIZE];
  char found[VQ_FILE_PATH_BUFFER];
} dt_paths;

/* 1 for an include of a locale document that holds a data type. */
static int dt_is_entry(vq_session* h, const char* include_name, const void* context) {
  (void)h;
  (void)context;
  return strcmp(include_name, VQ_DATATYPE_INCLUDE) == 0;
}

/* What a save of one data type does to its locale's file. */
typedef struct dt_change {
  vq_mrl_locale* entry;
  uint32_t index;
  vq_lock** lock;        /* a save: the caller's lock object; a delete: its own file's */
  const char* file_name; /* a delete: the data type's own file name */
} dt_change;

/* The saved data type's file and its reference, in the place of the
** entries that held it. */
static int dt_save_apply(vq_session* h, void* arg, vq_xml* doc) {
  dt_change* c = (dt_change*)arg;
  return vqi_datatype_locale_ref_write(h, c->entry, c->index, DT_SAVE_REF_FLAGS,
                                       DT_SAVE_FILE_FLAGS, doc, c->lock);
}

/* vq_datatype_save: writes the data type's own file and the locale file
** that refers to it, as one change of the locale file under its lock
** (vqi_locale_file_change): the entries that held the data type (under its
** name or the one it was read under) give way to the reference to its
** file, and what other handles and processes saved meanwhile stays. When
** the locale file cannot be locked nothing is written at all; a save that
** fails leaves every old file as it was. */
int vqx_datatype_save(vq_session* handle, uint32_t index, vq_lock** lock) {
  dt_paths* p = (dt_paths*)calloc(1, sizeof *p);
  if (p == NULL) return VQ_E_MEMORY;
  int rc = vqi_mrl_write_lock_acquire(handle, handle->mrl);
  if (rc < 0) {
    free(p);
    return rc;
  }
  vq_mrl_locale* entry = NULL;
  vq_datatype* dt = NULL;
  rc = vqi_locale_current_get(handle, &entry);
  if (rc == 0) rc = vqi_datatype_resolve(handle, entry, index, &dt, NULL);
  if (rc == 0 && dt->name[0] == '\0') rc = VQI_ERROR(handle, VQ_E_RANGE, VQ_MSG_DT_INDEX, index);
  /* A name that cannot be a file name ends the save before any write. */
  if (rc == 0) rc = vqi_datatype_file_name_get(handle, entry->code, dt, p->file_name, sizeof p->file_name);
  if (rc == 0) {
    dt_change c = {entry, index, lock, p->file_name};
    vq_locale_file_change change = {.is_entry = dt_is_entry,
                                    .context = NULL,
                                    .name = dt->name,
                                    .other = dt->loaded_name,
                                    .keep_file = p->file_name,
                                    .near_its_kind = 1,
                                    .build = dt_locale_doc_build,
                                    .apply = dt_save_apply,
                                    .arg = &c};
    rc = vqi_locale_file_change(handle, entry, &change);
  }
  /* On disk it has the name it was saved under now (found again: the
  ** table may have moved). */
  if (rc >= 0 && vqi_datatype_resolve(handle, entry, index, &dt, NULL) == 0)
    vqi_strlcpy(dt->loaded_name, dt->name, sizeof dt->loaded_name);
  (void)vqi_mrl_write_lock_release(handle, handle->mrl);
  free(p);
  return rc;
}

/* The file a stored data type's lock and lock test work on: its own file
** when it is found, else its locale's file. name (VQ_FILE_PATH_BUFFER) gets
** the name to lock, found (VQ_FILE_PATH_BUFFER) the found path. */
static int dt_lock_target(vq_session* h, vq_mrl_locale* entry, const vq_datatype* dt,
                          dt_paths* p, const char** name) {
  int rc = vqi_datatype_file_name_get(h, entry->code, dt, p->file_name, sizeof p->file_name);
  if (rc < 0) return rc;
  *name = p->file_name;
  rc = vqi_file_locate(h, p->file_name, VQ_FILE_DOC, p->found, sizeof p->found);
  if (rc != VQ_E_NOT_FOUND_FILE) return rc;
  rc = vqi_locale_file_name_get(h, entry->iso_name, p->locale_name, sizeof p->locale_name);
  if (rc < 0) return rc;
  *name = p->locale_name;
  return vqi_file_locate(h, p->locale_name, VQ_FILE_DOC, p->found, sizeof p->found);
}

/* The file to lock for data type index of the current locale, under the
** write lock the caller holds: *name none (and 0) for a data type that is
** not stored, else the target that dt_lock_target finds into p. */
static int dt_stored_target(vq_session* handle, uint32_t index, dt_paths* p, const char** name) {
  *name = NULL;
  vq_mrl_locale* entry = NULL;
  vq_datatype* dt = NULL;
  int rc = vqi_locale_current_get(handle, &entry);
  if (rc == 0) rc = vqi_datatype_resolve(handle, entry, index, &dt, NULL);
  if (rc == 0 && dt->stored && dt->name[0]) rc = dt_lock_target(handle, entry, dt, p, name);
  return rc;
}

/* vq_datatype_lock: locks a stored data type's file (or, when it has none,
** its locale's file) into the caller's lock object, made when it holds
** none. A data type that is not stored locks nothing. */
int vqx_datatype_lock(vq_session* handle, uint32_t index, vq_lock** lock) {
  dt_paths* p = (dt_paths*)calloc(1, sizeof *p);
  if (p == NULL) return VQ_E_MEMORY;
  int rc = vqi_mrl_write_lock_acquire(handle, handle->mrl);
  if (rc < 0) {
    free(p);
    return rc;
  }
  const char* name = NULL;
  rc = dt_stored_target(handle, index, p, &name);
  if (rc == 0 && name) {
    if (*lock == NULL) rc = dt_lock_new(handle, lock);
    if (rc == 0) rc = dt_lock_name(handle, name, *lock);
  }
  (void)vqi_mrl_write_lock_release(handle, handle->mrl);
  free(p);
  return rc;
}

/* vq_datatype_unlock: releases every file lock of the lock object; 0. */
int vqx_datatype_unlock(vq_session* handle, vq_lock** lock) {
  if (*lock) (void)vqi_lock_release(handle, *lock);
  return 0;
}

/* vq_datatype_is_locked: 1 when the stored data type's file (or its
** locale's) has a lock companion, this handle's own locks included. */
int vqx_datatype_is_locked(vq_session* handle, uint32_t index, uint32_t* is_locked) {
  *is_locked = 0;
  dt_paths* p = (dt_paths*)calloc(1, sizeof *p);
  if (p == NULL) return VQ_E_MEMORY;
  int rc = vqi_mrl_write_lock_acquire(handle, handle->mrl);
  if (rc < 0) {
    free(p);
    return rc;
  }
  const char* name = NULL;
  rc = dt_stored_target(handle, index, p, &name);
  if (rc == 0 && name) {
    vqi_strlcpy(p->locale_path, p->found, sizeof p->locale_path);
    size_t n = strlen(p->locale_path);
    if (n + 4 >= sizeof p->locale_path) {
      rc = VQ_E_GENERIC;
    } else {
      memcpy(p->locale_path + n, ".lck", 5);
      rc = vqi_file_exists(p->locale_path, NULL, 0);
      if (rc == 0) *is_locked = 1;
      if (rc == VQ_E_NOT_FOUND_FILE) rc = 0;
    }
  }
  (void)vqi_mrl_write_lock_release(handle, handle->mrl);
  free(p);
  return rc;
}

/* vq_datatype_reload: reads the data type of index again from the locale
** file's data type at the same position (counting the data-type includes
** only). Nothing changes when the file holds fewer, or when the reading
** fails. on_disk is 1 once the locale file was read without a failure. */
int vqx_datatype_reload(vq_session* handle, uint32_t index, uint32_t* on_disk) {
  char name[VQ_LOCALE_FILE_NAME_SIZE];
  int rc = vqi_mrl_write_lock_acquire(handle, handle->mrl);
  if (rc < 0) return rc;
  vq_mrl_locale* entry = NULL;
  vq_xml* doc = NULL;
  rc = vqi_locale_current_get(handle, &entry);
  if (rc == 0) rc = vqi_locale_file_name_get(handle, entry->iso_name, name, sizeof name);
  if (rc == 0) rc = vqi_xml_read(handle, name, VQ_XML_SCRAMBLED, &doc);
  if (rc == 0) {
    uint32_t position = 0;
    for (int32_t i = 0; rc == 0 && i < doc->include_count; i++) {
      vq_xml* sub = doc->includes[i].doc;
      if (sub == NULL || strcmp(sub->file_type, VQ_DATATYPE_FILE_TYPE) != 0) continue;
      if (position++ != index) continue;
      /* The entry may have moved while the file was read: found again. */
      if (index < entry->datatypes.own_count) rc = vqi_datatype_reread(handle, entry, index, sub);
      break;
    }
    if (rc == 0) *on_disk = 1;
  }
  if (doc) (void)vqx_xml_free(handle, doc);
  (void)vqi_mrl_write_lock_release(handle, handle->mrl);
  return rc;
}

/* The deleted data type's own file is locked when it exists (into the
** change's lock), and the reference to it goes even when that file could
** not be read. */
static int dt_delete_apply(vq_session* h, void* arg, vq_xml* doc) {
  dt_change* c = (dt_change*)arg;
  int rc = dt_lock_new(h, c->lock);
  if (rc == 0) {
    rc = dt_lock_name(h, c->file_name, *c->lock);
    if (rc == VQ_E_NOT_FOUND_FILE) rc = 0;
  }
  if (rc == 0) (void)vqi_xml_delref_by_refname(doc, c->file_name);
  return rc;
}

/* vq_datatype_delete: removes the data type from the locale file, as one
** change of that file under its lock (vqi_locale_file_change): every entry
** that holds it goes, its element in the locale file as well as a
** reference to its own file (whose lock is held meanwhile); what other
** handles and processes saved meanwhile stays. The data type stays in
** memory and its own file on disk. */
int vqx_datatype_delete(vq_session* handle, uint32_t index) {
  dt_paths* p = (dt_paths*)calloc(1, sizeof *p);
  if (p == NULL) return VQ_E_MEMORY;
  int rc = vqi_mrl_write_lock_acquire(handle, handle->mrl);
  if (rc < 0) {
    free(p);
    return rc;
  }
  vq_mrl_locale* entry = NULL;
  vq_datatype* dt = NULL;
  vq_lock* file_lock = NULL;
  rc = vqi_locale_current_get(handle, &entry);
  if (rc == 0) rc = vqi_datatype_resolve(handle, entry, index, &dt, NULL);
  if (rc == 0 && dt->name[0] == '\0') rc = VQI_ERROR(handle, VQ_E_RANGE, VQ_MSG_DT_INDEX, index);
  if (rc == 0) rc = vqi_datatype_file_name_get(handle, entry->code, dt, p->file_name, sizeof p->file_name);
  if (rc == 0) {
    dt_change c = {entry, index, &file_lock, p->file_name};
    vq_locale_file_change change = {.is_entry = dt_is_entry,
                                    .context = NULL,
                                    .name = dt->name,
                                    .other = dt->loaded_name,
                                    .keep_file = "",
                                    .near_its_kind = 0,
                                    .build = dt_locale_doc_build,
                                    .apply = dt_delete_apply,
                                    .arg = &c};
    rc = vqi_locale_file_change(handle, entry, &change);
  }
  dt_lock_free(handle, file_lock);
  (void)vqi_mrl_write_lock_release(handle, handle->mrl);
  free(p);
  return rc;
}

/* vq_datatype_write: embeds the data type's document into the caller's. */
int vqx_datatype_write(vq_session* handle, vq_xml* xml, uint32_t index) {
  vq_mrl_locale* entry = NULL;
  int rc = vqi_locale_current_get(handle, &entry);
  if (rc == 0) rc = vqi_datatype_write(handle, entry, index, xml);
  return rc > 0 ? 0 : rc;
}

/* vq_datatype_zmei_filename_get: the file name of the locale that holds
** the data type, into the caller's 1028 bytes. */
int vqx_datatype_zmei_filename_get(vq_session* handle, uint32_t index, char* buf) {
  vqi_string_export_clear(handle, buf);
  vq_mrl_locale* entry = NULL;
  vq_mrl_locale* owner = NULL;
  int rc = vqi_locale_current_get(handle, &entry);
  if (rc == 0) rc = vqi_datatype_resolve(handle, entry, index, NULL, &owner);
  char name[VQ_LOCALE_FILE_NAME_SIZE];
  if (rc == 0) rc = vqi_locale_file_name_get(handle, owner->iso_name, name, sizeof name);
  return rc < 0 ? rc : vqi_string_export_short(handle, name, buf, VQ_STR_CONVERT);
}
