/*
** Loaded locales of a knowledge base and the handle's current locale.
**
** tmlocale.cc keeps the locale identification of files (vq_locale_info),
** the loaded-locale entries of the knowledge base (vq_mrl.locales), the
** handle's current locale, the available-locale iterator, the ancestry
** test the library manager uses, and the back ends of the locale exports
** that read them. tmlocld.cc loads and unloads locales, builds and writes
** their "Locale Settings" files and gives the knowledge-base back ends
** that load, unload and create locales.
**
** The knowledge base keeps one entry per loaded locale in one contiguous
** array that grows by one entry at a time: an entry's address is valid only
** while the knowledge-base write lock is held and no locale is loaded.
** Entries refer to each other by index; a freed entry (code -1) is reused
** by a later load, so an index is valid only while the entry it names has
** loads.
**
** Counting. Every load of a locale, made for itself or for one of its
** descendants, counts one load on the locale and on each of its
** ancestors; every unload takes one load off the locale and off each
** ancestor, so an ancestor lives at least as long as any descendant. The
** explicit-load count counts the loads made through the public calls for
** the locale itself; only those can be undone by the public unload.
**
** The current locale of a handle is kept in vq_session.current_locale as a
** numeric locale code (-1 for none), the form the casing and regex modules
** read. The entry is found from the code, so a handle whose current locale
** was unloaded by another handle of the same knowledge base finds no entry
** (-707) instead of a reused one.
*/
#ifndef VQI_LOCALE_H
#define VQI_LOCALE_H

#include <stdint.h>

#include "vqi_datatype.h"
#include "vqi_locale_table.h"
#include "vqi_session.h"

struct vq_xml;
struct vq_lock;
struct vq_mrl;

/* The ten definition types, in the order of their type numbers. */
#define VQ_LOCALE_DEFN_TYPES 10

/* Load-mask bits: the parts of a locale a load reads. */
#define VQ_LOCALE_LOAD_DATATYPES 0x002u  /* data types */
#define VQ_LOCALE_LOAD_PARSE 0x004u       /* type 7 */
#define VQ_LOCALE_LOAD_IDENT 0x008u       /* type 3 */
#define VQ_LOCALE_LOAD_STAND 0x010u       /* type 9 */
#define VQ_LOCALE_LOAD_GENDER 0x020u      /* type 2 */
#define VQ_LOCALE_LOAD_MATCH 0x040u       /* type 6 */
#define VQ_LOCALE_LOAD_CASE 0x080u        /* type 0 */
#define VQ_LOCALE_LOAD_LOCALE_GUESS 0x100u /* type 5 */
#define VQ_LOCALE_LOAD_PATTERN 0x200u     /* type 8 */
#define VQ_LOCALE_LOAD_EXTRACT 0x400u     /* type 1 */
#define VQ_LOCALE_LOAD_LANG_GUESS 0x800u  /* type 4 */
#define VQ_LOCALE_LOAD_ALL 0xFFFFFFFFu

/* One definition type in the order a load reads them, with its mask bit. */
typedef struct vq_locale_part {
  uint32_t type;  /* definition type 0..9 */
  uint32_t bit;   /* VQ_LOCALE_LOAD_* */
} vq_locale_part;

/* Definition types in load order: 8, 0, 7, 1, 3, 9, 2, 6, 4, 5. */
extern const vq_locale_part vqi_locale_defn_load_order[VQ_LOCALE_DEFN_TYPES];

/* The "Locale Settings" document. */
#define VQ_LOCALE_FILE_TYPE "Locale Settings"
#define VQ_LOCALE_FILE_VERSION "7.0"
#define VQ_LOCALE_PROP_ISO "Locale ISO Code"
#define VQ_LOCALE_PROP_DESC "Locale Description"
#define VQ_LOCALE_PROP_CODE "Locale Code"
#define VQ_LOCALE_PROP_PARENT "Parent Locale"
#define VQ_LOCALE_PROP_ENCODING "Encoding"
/* The knowledge-base directory of locale files. */
#define VQ_LOCALE_DIR "locale"

/* Parent chains a load follows at most (the catalogue's are at most four
** deep; a longer chain named by files is refused). */
#define VQ_LOCALE_MAX_CHAIN 16

/* Catalogue messages of the locale modules. */
#define VQ_MSG_LOCALE_DESC_FILE 140     /* ISO name asked for, the file's description */
#define VQ_MSG_LOCALE_NO_CODE 142       /* none: "Locale Code" missing or empty */
#define VQ_MSG_LOCALE_NO_ISO 143        /* none: "Locale ISO Code" empty */
#define VQ_MSG_LOCALE_NO_DESC 145       /* none: "Locale Description" empty */
#define VQ_MSG_LOCALE_NOT_LOADED 1727   /* ISO name, code */
#define VQ_MSG_LOCALE_WRONG_CODE 1728   /* file name, the code text, the description, its code */
#define VQ_MSG_LOCALE_PARENT_FAILED 1729 /* parent file name, ISO name of the child */
#define VQ_MSG_LOCALE_CYCLE 1730        /* ISO name of the locale met again */
#define VQ_MSG_LOCALE_PARENT_NAME 1731  /* ISO name of the child, the "Parent Locale" text */
#define VQ_MSG_LOCALE_NAME_UNSAFE 1735  /* a name that cannot become a locale file name */

/* The locale identification of a library or definition. */
typedef struct vq_locale_info {
  int32_t code;                             /* -1: none */
  char iso_name[VQ_LOCALE_ISO_BUFFER];
  char description[VQ_LOCALE_DESC_BUFFER];
} vq_locale_info;

/* The run-time record of an entry (run-time handles only): the inherited
** definition lists, one array of the definitions store's references and
** its count per definition type. The definitions store owns the arrays;
** the entry owns the record. The data types keep their inherited list in
** their store. */
typedef struct vq_mrl_locale_runtime {
  void* defn_inherited[VQ_LOCALE_DEFN_TYPES];
  uint32_t defn_inherited_count[VQ_LOCALE_DEFN_TYPES];
} vq_mrl_locale_runtime;

/* One loaded locale of the knowledge base. */
typedef struct vq_mrl_locale {
  int32_t code;                             /* -1: a free entry a later load reuses */
  char iso_name[VQ_LOCALE_ISO_BUFFER];
  char description[VQ_LOCALE_DESC_BUFFER];
  int32_t encoding;                         /* index of the encoding table; 13 when new */
  uint32_t load_count;                      /* loads of the locale and of its descendants */
  int32_t parent;                           /* entry index of the parent, -1 for none */
  uint32_t explicit_count;                  /* loads made for the locale itself */
  vq_datatype_store datatypes;              /* own data types (and inherited list) */
  void* defns;                              /* the ten definition arrays: the
                                            ** definitions store's, none until it fills them */
  vq_mrl_locale_runtime* runtime;           /* none on edit handles */
} vq_mrl_locale;

/* The available-locale iterator of vq_available_locale_code_get_*. */
struct vq_locale_iterator {
  uint32_t count;     /* codes found */
  uint32_t position;  /* the next code to hand out */
  int32_t* codes;     /* count codes in catalogue order, none when count is 0 */
};

/* ------------------------------------------------------------------------
** Locale identification of files (tmlocale.cc)
*/

int vqi_locale_info_init(vq_locale_info* info);
int vqi_locale_info_read(vq_session* h, const struct vq_xml* doc, vq_locale_info* info);
int vqi_locale_info_write(vq_session* h, const vq_locale_info* info, struct vq_xml* doc);
int vqi_locale_info_set(vq_session* h, vq_locale_info* info, const char* iso_name,
                        const char* description, int32_t code, uint32_t flags);
int vqi_locale_info_set_raw(vq_locale_info* info, const char* iso_name, const char* description,
                            int32_t code);
/* iso_name and description are caller buffers of VQ_LOCALE_ISO_MAX + 4
** and VQ_LOCALE_DESC_MAX + 4 bytes (either may be none). */
int vqi_locale_info_get(vq_session* h, const vq_locale_info* info, char* iso_name,
                        char* description, int32_t* code, uint32_t flags);
int vqi_locale_info_copy(const vq_locale_info* source, vq_locale_info* destination);

/* ------------------------------------------------------------------------
** Loaded entries and the current locale (tmlocale.cc)
*/

/* The index of the live entry of code in the handle's knowledge base, or
** -1; records nothing. */
int32_t vqi_locale_entry_index_of(vq_session* h, int32_t code);
int vqi_locale_entry_find(vq_session* h, int32_t code, vq_mrl_locale** entry);
int vqi_locale_entry_index_find(vq_session* h, int32_t code, int32_t* index);
int vqi_locale_entry_find_locked(vq_session* h, int32_t code, vq_mrl_locale** entry);
int vqi_locale_entry_release(vq_session* h);
int vqi_locale_entry_get_by_index(vq_session* h, uint32_t index, vq_mrl_locale** entry);
int vqi_locale_entry_get_by_index_locked(vq_session* h, uint32_t index, vq_mrl_locale** entry);
int vqi_locale_current_get(vq_session* h, vq_mrl_locale** entry);
int vqi_locale_current_get_locked(vq_session* h, vq_mrl_locale** entry);
int vqi_locale_current_code_get(vq_session* h, int32_t* code);
int vqi_locale_current_set(vq_session* h, int32_t code);
int vqi_locale_in_current_ancestry(vq_session* h, int32_t code, uint32_t* result);
/* 1 when code is the locale of the entry at index or of an entry up its
** parent chain (the entry itself included), else 0. */
int vqi_locale_entry_chain_holds(vq_session* h, int32_t index, int32_t code);
/* The entry index of an entry's address. */
int32_t vqi_locale_entry_index(vq_session* h, const vq_mrl_locale* entry);
/* 1 when a name could lead a file name out of the knowledge base's
** directories: it holds '/', '\' or "..". */
int vqi_locale_name_unsafe(const char* name);

/* ------------------------------------------------------------------------
** Loading, unloading, locale files (tmlocld.cc)
*/

int vqi_locale_load(vq_session* h, const char* iso_name, uint32_t mask, struct vq_lock* lock,
                    uint32_t as_ancestor, int32_t* code);
int vqi_locale_unload(vq_session* h, int32_t index, uint32_t explicit_unload,
                      struct vq_lock* lock);
/* Unloads every entry of the knowledge base (its destruction): in table
** order, each entry as explicit unloads without a lock object until it is
** freed; then frees the entry array. h->mrl is the object. */
int vqi_locale_entries_free(vq_session* h, struct vq_mrl* mrl);

int vqi_locale_entry_new(vq_session* h, uint32_t explicit_load, int32_t* index);
int vqi_locale_entry_parent_set(vq_session* h, vq_mrl_locale* entry, int32_t index);
int vqi_locale_entry_runtime_alloc(vq_session* h, vq_mrl_locale* entry);
int vqi_locale_entry_free_content(vq_session* h, vq_mrl_locale* entry);

/* Reads the locale file that lock holds, as it is on disk, for a save that
** changes one entry of it: named references stay references, the files
** they name are not read. 0 and *out (the caller frees it), or the read's
** failure. */
int vqi_locale_doc_read_for_save(vq_session* h, vq_lock* lock, vq_xml** out);
/* 1 when an include name is one of the entries a save works on. */
typedef int (*vq_locale_entry_test)(vq_session* h, const char* include_name, const void* context);
/* Drops from a locale document read for a save every entry for which
** is_entry says 1 and that holds the element named name (or other, when
** given: the name it was read under): an embedded element, or a reference
** to a file other than keep_file whose element has that name (the file is
** read to see). Everything else stays, so that what other handles and
** processes saved meanwhile is kept. A file that cannot be read stays.
** When an entry refers to keep_file already, no other file is read.
** The place of the first entry dropped, where the new one belongs, or -1. */
int32_t vqi_locale_doc_entries_drop(vq_session* h, vq_xml* doc, vq_locale_entry_test is_entry,
                                    const void* context, const char* name, const char* other,
                                    const char* keep_file);
/* The path of name in the knowledge base's "locale" directory into path
** (VQ_FILE_PATH_BUFFER bytes); the directory alone with name none. -1 when
** it does not fit, -802 without a root, -600. */
int vqi_locale_dir_path(vq_session* h, const char* name, char* path);
/* One change of a locale's file that concerns one object (a definition or
** a data type): its old entries are dropped as vqi_locale_doc_entries_drop
** says (is_entry, context, name, other, keep_file; an empty keep_file keeps
** no reference), then apply makes the change on the document (adds the
** object's new entry, or drops what a delete still has to drop); a new
** entry takes the place of the first entry dropped, else, with
** near_its_kind, the place after the last entry of its kind, else the end.
** A locale without a file has its document built from memory by build
** (its old entries are not dropped then). */
typedef struct vq_locale_file_change {
  vq_locale_entry_test is_entry;
  const void* context;
  const char* name;
  const char* other;
  const char* keep_file;
  uint32_t near_its_kind;
  int (*build)(vq_session* h, vq_mrl_locale* entry, struct vq_xml** doc);
  int (*apply)(vq_session* h, void* arg, struct vq_xml* doc);
  void* arg;
} vq_locale_file_change;
/* Makes one change of the locale file of entry under that file's lock:
** the file on disk is read and only the object's entries change, so that
** what others saved meanwhile stays; the files are written whole, in one
** batch. The caller holds the knowledge-base write lock. 0 or the first
** failure, every old file then as it was. */
int vqi_locale_file_change(vq_session* h, vq_mrl_locale* entry,
                           const vq_locale_file_change* change);
int vqi_locale_settings_doc_build(vq_session* h, const vq_mrl_locale* entry,
                                  struct vq_xml** out);
int vqi_locale_datatype_refs_write(vq_session* h, vq_mrl_locale* entry, uint32_t ref_flags,
                                   uint32_t file_flags, struct vq_xml* doc);
int vqi_locale_defn_refs_write(vq_session* h, vq_mrl_locale* entry, uint32_t ref_flags,
                               uint32_t file_flags, struct vq_xml* doc);
int vqi_locale_datatypes_embed(vq_session* h, vq_mrl_locale* entry, struct vq_xml* doc);
int vqi_locale_defns_embed(vq_session* h, vq_mrl_locale* entry, struct vq_xml* doc);
int vqi_locale_file_create(vq_session* h, int32_t code);
int vqi_locale_files_create(vq_session* h, vq_session* source, int32_t index);

/* ------------------------------------------------------------------------
** The definitions' part of a locale (tmdefnrec.cc; the definitions
** store fills them)
*/

/* Loads the definitions of the types the mask names from the locale
** document into the entry, type by type in vqi_locale_defn_load_order,
** each followed by that type's inherited lists. 0, a warning, a
** non-critical failure (the load goes on with 104) or a critical one. */
int vqi_defn_locale_load(vq_session* h, vq_mrl_locale* entry, struct vq_xml* document,
                         uint32_t mask, struct vq_lock* lock);
/* Frees every definition of the entry and the inherited definition lists
** of its run-time record. */
int vqi_defn_locale_free(vq_session* h, vq_mrl_locale* entry);
/* Embeds every definition of the entry, the ten types in type order and
** each in index order, into the document. */
int vqi_defn_locale_embed(vq_session* h, vq_mrl_locale* entry, struct vq_xml* document);
/* Writes the definitions' own files and/or their references into a
** locale document as the reference and file flags say. */
int vqi_defn_locale_refs_write(vq_session* h, vq_mrl_locale* entry, uint32_t ref_flags,
                               uint32_t file_flags, struct vq_xml* document);

#endif /* VQI_LOCALE_H */
