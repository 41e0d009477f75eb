/*
** Services shared by the library kinds that keep one record per stub
** (regex libraries, vocabularies, schemes, RezizuZ libraries, choppers,
** grammars): the record pointer in the stub's kind part, registering a
** library by name, the unload and close calls, creating a library file,
** the locale and vault information, and the metadata items that count,
** name and describe a kind's libraries and save one under a new name.
** Implemented in tmlibkind.cc.
**
** A kind describes itself once in a vq_libkind record: its library type,
** its directory below a knowledge-base root and the few calls through which
** the shared services reach its records. Where two kinds answer
** differently on purpose (a code, the order of steps), the service takes
** the difference as a parameter.
*/
#ifndef VQI_LIBKIND_H
#define VQI_LIBKIND_H

#include <stdint.h>

#include "vqi_library.h"
#include "vqi_rc.h"
#include "vqi_locale.h"
#include "vqi_lock.h"
#include "vqi_session.h"
#include "vqi_vault.h"

struct vq_zmei_item;

/* An import of one size class (vqi_string_import_short/_name/_path). */
typedef int (*vq_libkind_import_fn)(vq_session* h, const char* text, char* buffer, uint32_t flags);

/* Creates or empties file name in directory dir and takes its lock into
** lock when given. */
typedef int (*vq_libkind_file_fn)(vq_session* h, const char* dir, const char* name, vq_lock* lock);

/* How the shared services reach the records of one library kind. */
typedef struct vq_libkind {
  uint32_t type;   /* VQ_LIB_* */
  const char* dir; /* the kind's directory below a knowledge-base root */
  /* The vault and locale information of library index, for reading (the
  ** library is loaded when needed); both none when it has no record. 0 or
  ** the access's failure. */
  int (*info)(vq_session* h, uint32_t index, const vq_vault_info** vault,
              const vq_locale_info** locale);
  /* Opens library index for editing: its vault and locale information and
  ** the token that edit_end takes. 0 (access held) or the failure (nothing
  ** held). */
  int (*edit_begin)(vq_session* h, int32_t index, void** token, vq_vault_info** vault,
                    vq_locale_info** locale);
  void (*edit_end)(vq_session* h, void* token);
  /* The library file of the kind; none: a scrambled XML document. */
  vq_libkind_file_fn file_create;
  /* The kind's own back ends that the save-as metadata item runs. */
  int (*vault_info_set)(vq_session* h, int32_t index, const char* name, const char* desc);
  int (*save)(vq_session* h, int32_t index, vq_lock* lock);
  uint32_t flags; /* VQ_LIBKIND_* below; 0 for the common answers */
} vq_libkind;

/* Kind flags. */
#define VQ_LIBKIND_LOCALE_SET_QUIET 1 /* setting the locale information answers 0
                                      ** once the library is open, whatever the
                                      ** setting gave */

/* Registers library name (UTF-8) of a kind with its loader, lock (may be
** none) handed to it; *index. */
typedef int (*vq_libkind_instantiate_fn)(vq_session* h, const char* name, vq_lock* lock,
                                         uint32_t* index);

/* ---- the record in the stub -------------------------------------------- */

/* The record pointer kept in the stub's kind part; none for no stub or
** before a record was made. */
void* vqi_libkind_data(const vq_library_stub* stub);

/* Stores the record pointer (none clears it) in the stub's kind part. */
void vqi_libkind_data_set(vq_library_stub* stub, void* record);

/* ---- small shared steps ---------------------------------------------------- */

/* The first positive of a and b, else 0. */
int vqi_libkind_first_warning(int a, int b);

/* The number of stubs of the type's table, loaded or not; 0 without handle
** or knowledge base. */
uint32_t vqi_libkind_count(vq_session* h, uint32_t type);

/* 0 when index numbers a stub of the type's table; else -800. */
int vqi_libkind_index_check(vq_session* h, uint32_t type, int32_t index);

/* One reference less on stub index of the type, taken on the stub without
** loading it; the last one unloads the library. The request's or unref's
** result. */
int vqi_libkind_unload(vq_session* h, uint32_t type, uint32_t index,
                       int (*unref)(vq_session* h, vq_library_stub* stub));

/* Releases the file locks of lock when given. 0. */
int vqi_libkind_close(vq_session* h, vq_lock* lock);

/* Imports name with the given size class and registers it through
** instantiate with lock. *index -1 first; the import's or the
** registration's failure, else *index and the import's warning. */
int vqi_libkind_register(vq_session* h, const char* name, vq_lock* lock, int32_t* index,
                         vq_libkind_import_fn import, vq_libkind_instantiate_fn instantiate);

/* The index of the registered library name of the type (imported with the
** given size class), without loading it. *index -1 first; the import's
** failure, -404 when none, else *index and the import's warning. */
int vqi_libkind_index_get_by_name(vq_session* h, uint32_t type, const char* name,
                                  int32_t* index, vq_libkind_import_fn import);

/* Imports directory path and file name with the given size classes, then
** creates the file (create none: a scrambled XML document) and takes its
** lock into lock when given. A failure, else the path's import warning,
** else the name's, else 0. */
int vqi_libkind_edit_new(vq_session* h, const char* path, const char* name, vq_lock* lock,
                         vq_libkind_import_fn path_import, vq_libkind_import_fn name_import,
                         vq_libkind_file_fn create);

/* As vqi_libkind_edit_new with the file name imported before the
** directory: its failure comes first, and its warning before the
** directory's. */
int vqi_libkind_edit_new_name_first(vq_session* h, const char* path, const char* name,
                                    vq_lock* lock, vq_libkind_import_fn path_import,
                                    vq_libkind_import_fn name_import, vq_libkind_file_fn create);

/* Joins the handle's knowledge-base root and sub into dir (which holds
** VQ_EXPORT_PATH_BUFFER bytes). 0, or -805 when the path does not fit. */
int vqi_libkind_root_join(vq_session* h, const char* sub, char* dir);

/* ---- locale and vault information ------------------------------------------- */

/* The locale ISO code, description and code of library index. With
** clear_first the outputs are emptied (code -1) before the library is read;
** a library without record gives them empty (code -1) and 0. */
int vqi_libkind_locale_info_get(vq_session* h, const vq_libkind* kind, int32_t index, char* iso,
                                char* desc, int32_t* code, uint32_t clear_first);

/* Sets the library's locale information; the setting's result (0 for a
** kind with VQ_LIBKIND_LOCALE_SET_QUIET). */
int vqi_libkind_locale_info_set(vq_session* h, const vq_libkind* kind, int32_t index,
                                const char* iso, const char* desc, int32_t code);

/* Imports a vault object name and description (short class) into n and d.
** 0 or the first failure. */
int vqi_libkind_vault_texts_import(vq_session* h, const char* name, const char* desc, char* n,
                                   char* d);

/* The ways vqi_libkind_vault_info_set treats texts that do not import. */
#define VQ_LIBKIND_VAULT_STRICT 0  /* imported first; a failure is returned */
#define VQ_LIBKIND_VAULT_LENIENT 1 /* the library opened first; a text that does
                                   ** not import leaves the information, 0 */
#define VQ_LIBKIND_VAULT_WARN 2    /* as strict, and the first positive import
                                   ** warning is returned */

/* Sets the vault object name and description of library index; mode as
** above. The access's failure, an import failure (strict, warn), else 0
** (warn: the first import warning). */
int vqi_libkind_vault_info_set(vq_session* h, const vq_libkind* kind, int32_t index,
                               const char* name, const char* desc, uint32_t mode);

/* ---- metadata items ------------------------------------------------------------- */

/* The number of stubs of the kind's table. 0. */
int vqi_libkind_zmei_count_get(vq_session* h, const vq_libkind* kind, int32_t* count);

/* The registered name of stub index (without loading); -800 out of
** range. */
int vqi_libkind_zmei_filename_get(vq_session* h, const vq_libkind* kind, int32_t index,
                                  char* buf);

/* The vault object name, the vault description and the locale code of
** library index (loaded when needed); emptied (code -1) first; -800 out of
** range. */
int vqi_libkind_zmei_objname_get(vq_session* h, const vq_libkind* kind, int32_t index, char* buf);
int vqi_libkind_zmei_desc_get(vq_session* h, const vq_libkind* kind, int32_t index, char* buf);
int vqi_libkind_zmei_locale_get(vq_session* h, const vq_libkind* kind, int32_t index,
                                int32_t* buf);

/* No prerequisites: none and 0. */
int vqi_libkind_zmei_prereqs_none(struct vq_zmei_item*** arr, int32_t* sz);

/* Frees each item and the array; none does nothing. 0. */
int vqi_libkind_zmei_prereqs_free(struct vq_zmei_item** arr, int32_t sz);

/* The checks that open a copy from another knowledge base: -802 without
** source handle, -800 for a source index out of its table; else 0. */
int vqi_libkind_copy_check(vq_session* source, uint32_t type, int32_t source_index);

/* The steps of a copy or replace from another knowledge base for a kind
** whose library goes through one document: the source library's document,
** a new empty library named file, filling library index from a document
** (its access taken and given back; a failed fill of a new library leaves
** it empty), and replacing the contents of library index by the document's
** (the library emptied first, its access taken and given back). */
typedef struct vq_libkind_copy_ops {
  int (*document_of)(vq_session* source, uint32_t index, struct vq_xml** doc);
  int (*create)(vq_session* h, const char* file, int32_t* index);
  int (*fill)(vq_session* h, uint32_t index, const struct vq_xml* doc);
  int (*refill)(vq_session* h, uint32_t index, const struct vq_xml* doc);
} vq_libkind_copy_ops;

/* Replaces the contents of library index of h by those of library
** source_index of source, through the source's document: -802 without
** source, else the document's or the refill's failure; a positive result
** of the refill is passed on with keep_warnings, else 0. */
int vqi_libkind_zmei_replace(vq_session* h, vq_session* source, const vq_libkind_copy_ops* ops,
                             int32_t index, int32_t source_index, uint32_t keep_warnings);

/* ---- comparing libraries of two knowledge bases ----------------------------- */

/* The two libraries a compare reads: -802 without other, else library
** index of h and then library other_index of other through the kind's get,
** the first failure ending it. */
template <typename Record>
int vqi_libkind_compare_get(vq_session* h, vq_session* other, int32_t index, int32_t other_index,
                            int (*get)(vq_session*, uint32_t, Record**), Record** a,
                            Record** b) {
  if (!other) return VQ_E_ARG;
  int rc = get(h, (uint32_t)index, a);
  if (rc < 0) return rc;
  return get(other, (uint32_t)other_index, b);
}

/* The first verdict of a compare, from the two stubs and locale codes: 1
** (settled, *ret 2: not comparable) when the locales differ; else 0, with
** *ret 1 when the versions differ and left as it is otherwise. */
int vqi_libkind_compare_start(const vq_library_stub* a, const vq_library_stub* b,
                              int32_t locale_a, int32_t locale_b, int32_t* ret);

/* Makes a new library stub of the type named name (imported with the
** given size class) in memory, unloaded by unload, refusing a name already
** registered unless allow_duplicate: *at its index (VQ_LIB_NO_INDEX first).
** The import's or the creation's failure, else the import's warning. */
int vqi_libkind_create(vq_session* h, uint32_t type, const char* name,
                       vq_libkind_import_fn import, uint32_t allow_duplicate,
                       vq_library_unload_fn unload, uint32_t* at);

/* Copies library source_index of source into a new library named file of
** h, with the vault object name obj (short class) and locale_code written
** into its document first; *index_dst the new index, -1 on failure. The
** copy checks, the import's or a step's failure end it. */
int vqi_libkind_zmei_copy(vq_session* h, vq_session* source, uint32_t type,
                          const vq_libkind_copy_ops* ops, int32_t source_index, const char* file,
                          const char* obj, int32_t locale_code, int32_t* index_dst);

/* Creates file_name (short class) in the root's directory of the kind,
** locks it into lock, sets the vault information and saves the library
** there: -802 without knowledge-base root, -805 for a path too long, else
** the first failing step's result or the save's. */
int vqi_libkind_zmei_saveas(vq_session* h, const vq_libkind* kind, int32_t index,
                            const char* file_name, const char* object_name,
                            const char* description, vq_lock* lock);

/* ---- the kinds' common back ends ------------------------------------------------ */

/*
** The back ends that every kind answers the same way but for its table,
** generated once per kind in its export file. prefix names the back ends
** (vqx_<prefix>_...), TYPE is the kind's VQ_LIB_* and KIND the address of
** its vq_libkind record.
**
** VQI_LIBKIND_OWNER_EXPORTS: owner_get and owner_set, texts in the session
** encoding.
** VQI_LIBKIND_INFO_EXPORTS: locale_info_get (CLEAR_FIRST as for
** vqi_libkind_locale_info_get), locale_info_set and vault_info_set
** (VAULT_MODE, a VQ_LIBKIND_VAULT_*).
** VQI_LIBKIND_ZMEI_EXPORTS: zmei_count_get, zmei_filename_get,
** zmei_objname_get, zmei_desc_get, zmei_locale_get and zmei_prereqs_free.
** VQI_LIBKIND_ZMEI_NO_PREREQS: zmei_prereqs_get of a kind whose libraries
** need nothing else (none and 0).
** VQI_LIBKIND_COMMON_EXPORTS: all four.
*/
#define VQI_LIBKIND_OWNER_EXPORTS(prefix, TYPE)                                                  \
  int vqx_##prefix##_owner_get(vq_session* handle, int32_t index, char* owner) {                 \
    return vqi_library_owner_get(handle, TYPE, (uint32_t)index, VQ_STR_CONVERT, owner);          \
  }                                                                                              \
  int vqx_##prefix##_owner_set(vq_session* handle, int32_t index, const char* owner) {           \
    return vqi_library_owner_set(handle, TYPE, (uint32_t)index, owner, VQ_STR_CONVERT);          \
  }

#define VQI_LIBKIND_INFO_EXPORTS(prefix, KIND, CLEAR_FIRST, VAULT_MODE)                          \
  int vqx_##prefix##_locale_info_get(vq_session* handle, int32_t index, char* iso, char* desc,   \
                                     int32_t* code) {                                            \
    return vqi_libkind_locale_info_get(handle, KIND, index, iso, desc, code, CLEAR_FIRST);       \
  }                                                                                              \
  int vqx_##prefix##_locale_info_set(vq_session* handle, int32_t index, const char* iso,         \
                                     const char* desc, int32_t code) {                           \
    return vqi_libkind_locale_info_set(handle, KIND, index, iso, desc, code);                    \
  }                                                                                              \
  int vqx_##prefix##_vault_info_set(vq_session* handle, int32_t index, const char* name,         \
                                    const char* desc) {                                          \
    return vqi_libkind_vault_info_set(handle, KIND, index, name, desc, VAULT_MODE);              \
  }

#define VQI_LIBKIND_ZMEI_EXPORTS(prefix, KIND)                                                   \
  int vqx_##prefix##_zmei_count_get(vq_session* handle, int32_t* count) {                        \
    return vqi_libkind_zmei_count_get(handle, KIND, count);                                      \
  }                                                                                              \
  int vqx_##prefix##_zmei_filename_get(vq_session* handle, int32_t index, char* buf) {           \
    return vqi_libkind_zmei_filename_get(handle, KIND, index, buf);                              \
  }                                                                                              \
  int vqx_##prefix##_zmei_objname_get(vq_session* handle, int32_t index, char* buf) {            \
    return vqi_libkind_zmei_objname_get(handle, KIND, index, buf);                               \
  }                                                                                              \
  int vqx_##prefix##_zmei_desc_get(vq_session* handle, int32_t index, char* buf) {               \
    return vqi_libkind_zmei_desc_get(handle, KIND, index, buf);                                  \
  }                                                                                              \
  int vqx_##prefix##_zmei_locale_get(vq_session* handle, int32_t index, int32_t* buf) {          \
    return vqi_libkind_zmei_locale_get(handle, KIND, index, buf);                                \
  }                                                                                              \
  int vqx_##prefix##_zmei_prereqs_free(vq_session* handle, vq_zmei_item** arr, int32_t sz) {     \
    (void)handle;                                                                                \
    return vqi_libkind_zmei_prereqs_free(arr, sz);                                               \
  }

#define VQI_LIBKIND_ZMEI_NO_PREREQS(prefix)                                                      \
  int vqx_##prefix##_zmei_prereqs_get(vq_session* handle, int32_t index, vq_zmei_item*** arr,    \
                                      int32_t* sz) {                                             \
    (void)handle;                                                                                \
    (void)index;                                                                                 \
    return vqi_libkind_zmei_prereqs_none(arr, sz);                                               \
  }

#define VQI_LIBKIND_COMMON_EXPORTS(prefix, TYPE, KIND, CLEAR_FIRST, VAULT_MODE)                  \
  VQI_LIBKIND_OWNER_EXPORTS(prefix, TYPE)                                                        \
  VQI_LIBKIND_INFO_EXPORTS(prefix, KIND, CLEAR_FIRST, VAULT_MODE)                                \
  VQI_LIBKIND_ZMEI_EXPORTS(prefix, KIND)                                                         \
  VQI_LIBKIND_ZMEI_NO_PREREQS(prefix)

/*
** VQI_LIBKIND_DOCUMENT_EXPORTS: zmei_copy, zmei_replace and zmei_saveas of a
** kind whose library goes through one document, COPY the address of its
** vq_libkind_copy_ops and KEEP_WARNINGS as for vqi_libkind_zmei_replace.
** Copy makes a new library in memory from the source's document with the
** vault object name and locale given; replace refills library index from
** it; save-as creates the file in the root's directory of the kind, locks
** it, sets the vault information and saves the library there.
*/
#define VQI_LIBKIND_DOCUMENT_EXPORTS(prefix, TYPE, COPY, KIND, KEEP_WARNINGS)                    \
  int vqx_##prefix##_zmei_copy(vq_session* handle, vq_session* source, int32_t source_index,     \
                               const char* file, const char* obj, int32_t locale_code,           \
                               vq_zmei_item** items, int32_t item_count, int32_t* index_dst) {   \
    (void)items;                                                                                 \
    (void)item_count;                                                                            \
    return vqi_libkind_zmei_copy(handle, source, TYPE, COPY, source_index, file, obj,            \
                                 locale_code, index_dst);                                        \
  }                                                                                              \
  int vqx_##prefix##_zmei_replace(vq_session* handle, vq_session* source, int32_t index,         \
                                  int32_t source_index, vq_zmei_item** items,                    \
                                  int32_t item_count) {                                          \
    (void)items;                                                                                 \
    (void)item_count;                                                                            \
    return vqi_libkind_zmei_replace(handle, source, COPY, index, source_index, KEEP_WARNINGS);   \
  }                                                                                              \
  int vqx_##prefix##_zmei_saveas(vq_session* handle, int32_t index, const char* file_name,       \
                                 const char* object_name, const char* description,               \
                                 vq_lock* lock) {                                                \
    return vqi_libkind_zmei_saveas(handle, KIND, index, file_name, object_name, description,     \
                                   lock);                                                        \
  }

/*
** The three access callbacks of a kind's vq_libkind record (kind_info,
** kind_edit_begin, kind_edit_end, file-local), for a kind whose record
** carries `vault` and `locale`:
**   RECORD_ACCESS  get(h, index, &record) and request(h, index, &record)
**                  give the record itself, which is the editing token;
**   STUB_ACCESS    they give the stub, whose record data(stub) may be none
**                  when read; the stub is the editing token.
*/
#define VQI_LIBKIND_RECORD_ACCESS(TYPE, GET, REQUEST, RELEASE)                              \
  static int kind_info(vq_session* h, uint32_t index, const vq_vault_info** vault,          \
                       const vq_locale_info** locale) {                                     \
    *vault = NULL;                                                                          \
    *locale = NULL;                                                                         \
    TYPE* record = NULL;                                                                    \
    int rc = GET(h, index, &record);                                                        \
    if (rc < 0) return rc;                                                                  \
    *vault = &record->vault;                                                                \
    *locale = &record->locale;                                                              \
    return 0;                                                                               \
  }                                                                                         \
  static int kind_edit_begin(vq_session* h, int32_t index, void** token,                    \
                             vq_vault_info** vault, vq_locale_info** locale) {              \
    TYPE* record = NULL;                                                                    \
    int rc = REQUEST(h, index, &record);                                                    \
    if (rc < 0) return rc;                                                                  \
    *token = record;                                                                        \
    *vault = &record->vault;                                                                \
    *locale = &record->locale;                                                              \
    return 0;                                                                               \
  }                                                                                         \
  static void kind_edit_end(vq_session* h, void* token) { RELEASE(h, (TYPE*)token); }

#define VQI_LIBKIND_STUB_ACCESS(TYPE, GET, DATA, REQUEST, RELEASE)                          \
  static int kind_info(vq_session* h, uint32_t index, const vq_vault_info** vault,          \
                       const vq_locale_info** locale) {                                     \
    *vault = NULL;                                                                          \
    *locale = NULL;                                                                         \
    vq_library_stub* stub = NULL;                                                           \
    int rc = GET(h, index, &stub);                                                          \
    if (rc < 0) return rc;                                                                  \
    const TYPE* record = DATA(stub);                                                        \
    if (record) {                                                                           \
      *vault = &record->vault;                                                              \
      *locale = &record->locale;                                                            \
    }                                                                                       \
    return 0;                                                                               \
  }                                                                                         \
  static int kind_edit_begin(vq_session* h, int32_t index, void** token,                    \
                             vq_vault_info** vault, vq_locale_info** locale) {              \
    vq_library_stub* stub = NULL;                                                           \
    int rc = REQUEST(h, (uint32_t)index, &stub);                                            \
    if (rc < 0) return rc;                                                                  \
    TYPE* record = DATA(stub);                                                              \
    *token = stub;                                                                          \
    *vault = &record->vault;                                                                \
    *locale = &record->locale;                                                              \
    return 0;                                                                               \
  }                                                                                         \
  static void kind_edit_end(vq_session* h, void* token) {                                   \
    RELEASE(h, (vq_library_stub*)token);                                                    \
  }

#endif /* VQI_LIBKIND_H */
