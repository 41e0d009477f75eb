/*
** The definitions store: the ten definition types, the definition record
** (vq_defn) and the per-locale arrays that hold the records, with the
** operations every definition module works through.
**
**   tmdefn.cc     type numbering, the per-type name tables, the dispatch of
**                 the type operations and the generic record operations
**                 (init, copy, free)
**   tmdefnrec.cc  creating records, the modify protocol, reading a
**                 definition element, reading all definitions of a type,
**                 reload, file locks, save, unload and writing; the
**                 definitions' part of a locale load, free and write; the
**                 back ends of the per-kind lock ... write exports
**   tmdefprop.cc  the common properties of a definition element, read and
**                 written, and the generic back ends of the common
**                 attributes
**   tmdeflook.cc  addressing (run-time flat indexes, edit-mode parent
**                 steps), counts, lookup by name, inherited lists, rebase
**                 and the run-time check; the count and index-by-name back
**                 ends of every kind
**
** The type part of a record belongs to the module of its type
** (engine/case, ident, match, parse); the store reaches it only through
** the operations declared at the end of this header.
**
** Storage. Each loaded locale (vq_mrl_locale) points at one vq_defn_store
** (its `defns`), made at the locale's first definition: per type one
** contiguous array of records with its count. Creating a record may move
** its array, so a record's address is valid only while the knowledge-base
** write lock is held, or while no record of that type and locale is
** created. A run-time handle's entry also holds per type the inherited
** list (vq_defn_ref) in its run-time record; edit handles have none.
**
** Indexes. A definition index is an unsigned 32-bit number; -1 names no
** definition. On a run-time handle an index below the locale's own count
** names an own definition and the ones above it the inherited list. On an
** edit handle an index below the own count names an own definition, and
** any other index is s * 256 + p: position p of the own array of the
** ancestor s parent steps up. An address the store makes for an ancestor
** that would be below the own count of the locale it is used in (and so
** would name an own definition), or whose position would not fit into 8
** bits, is refused with -800.
**
** Locking. Every change of a record runs between vqi_defn_request_modify
** and vqi_defn_release_modify, which hold the knowledge-base write lock.
** Lookups read under the shared lock the public frame takes.
*/
#ifndef VQI_DEFN_H
#define VQI_DEFN_H

#include <stdint.h>
#include <stdlib.h> /* the placeholder parts */
#include <string.h>

#include "vqi_category.h"
#include "vqi_containers.h"
#include "vqi_defn_token.h"
#include "vqi_fuzzy.h"
#include "vqi_session.h"

struct vq_xml;
struct vq_lock;
struct vq_mrl_locale;
struct vq_zmei_item;

/* ------------------------------------------------------------------------
** Types
*/

typedef uint32_t vq_defn_type;

enum {
  VQ_DEFN_CASE = 0,
  VQ_DEFN_EXTRACTION = 1,
  VQ_DEFN_GENDER = 2,
  VQ_DEFN_IDENTIFICATION = 3,
  VQ_DEFN_LANG_GUESS = 4,
  VQ_DEFN_LOCALE_GUESS = 5,
  VQ_DEFN_MATCH = 6,
  VQ_DEFN_PARSE = 7,
  VQ_DEFN_PATTERN = 8,
  VQ_DEFN_STANDARDIZATION = 9,
  VQ_DEFN_TYPE_COUNT = 10
};

/* The kinds of the public calls, with their type numbers: X(kind, type). */
#define VQ_DEFN_FOR_EACH_KIND(X) \
  X(case, 0)                     \
  X(extraction, 1)               \
  X(gender, 2)                   \
  X(identification, 3)           \
  X(lang, 4)                     \
  X(guess, 5)                    \
  X(match, 6)                    \
  X(parse, 7)                    \
  X(patrn, 8)                    \
  X(stdzn, 9)

/* The type of a record whose contents were freed (an emptied slot). */
#define VQ_DEFN_TYPE_FREED 0xFFFFFFFEu
/* No definition (index), no library, no locale. */
#define VQ_DEFN_NONE 0xFFFFFFFFu
/* Edit-mode addressing: parent steps in bits 8 and up, the position in the
** low 8 bits. */
#define VQ_DEFN_PARENT_STEP 256u
#define VQ_DEFN_POSITION_MASK 0xFFu

/* valid_flag_info bits. */
#define VQ_DEFN_INFO_LOAD_NOTE 0x1u  /* a property read gave a non-zero result */
#define VQ_DEFN_INFO_INCOMPLETE 0x8u /* read with its incomplete flag set */

/* Field sizes, terminator included. */
#define VQ_DEFN_NAME_MAX 320
#define VQ_DEFN_NAME_BUFFER 321
#define VQ_DEFN_VERSION_MAX 16
#define VQ_DEFN_VERSION_BUFFER 17
/* Library names are read in at most this many bytes. */
#define VQ_DEFN_LIBRARY_NAME_MAX 4100
/* Size of a definition's file name, terminator included. */
#define VQ_DEFN_FILE_NAME_SIZE 1100

/* The version of the engine's definition format; a file of a newer version
** loads with warning 117 and is refused at run time. */
#define VQ_DEFN_FORMAT_VERSION "9.8"
/* The version of a definition's own document. */
#define VQ_DEFN_DOC_VERSION "7.0"
/* The edition word of the knowledge-base files of this product's edition:
** a type whose element name has an edition form spells it as the name,
** " -- " and this word. */
#define VQ_DEFN_EDITION_WORD "Velquor"
#define VQ_DEFN_EDITION_SEPARATOR " -- "

/* Flags of a lookup by name (and of name reads). */
#define VQ_DEFN_FIND_CONVERT 0x1u /* the name is in the session encoding */
#define VQ_DEFN_FIND_ANY 0x2u     /* a definition that is not usable is found too */

/* Reference flags and file flags of vqi_defn_locale_ref_write. */
#define VQ_DEFN_REF_ADD 0x01u            /* add a named reference */
#define VQ_DEFN_REF_STORED_ONLY 0x10u    /* no reference for a definition not stored */
#define VQ_DEFN_REF_UNLESS_PRESENT 0x20u /* none when the document holds that reference */
#define VQ_DEFN_FILE_WRITE 0x01u         /* write the definition's own file */
#define VQ_DEFN_FILE_STORED_ONLY 0x10u   /* nothing of the file for a definition not stored */
#define VQ_DEFN_FILE_KEEP 0x20u          /* do not rewrite an existing file */

/* Result of a name that another own definition of the type has already. */
#define VQ_E_DEFN_NAME_IN_USE (-807)

/* Catalogue messages of the store. */
#define VQ_MSG_DEFN_MEMORY 29          /* the text of what was being allocated */
#define VQ_MSG_DEFN_NULL_ARG 57        /* the whole text ("'%s' is null.") */
#define VQ_MSG_DEFN_DT_UNKNOWN 152     /* data-type name, type name, definition name */
#define VQ_MSG_DEFN_TYPE 171           /* the type number */
#define VQ_MSG_DEFN_INDEX 172          /* position, locale code, type */
#define VQ_MSG_DEFN_NAME_EMPTY 174     /* none */
#define VQ_MSG_DEFN_NOT_USABLE 175     /* name */
#define VQ_MSG_DEFN_NOT_FOUND 176      /* name */
#define VQ_MSG_DEFN_CAT_POSITION 179   /* type name, definition name, index */
#define VQ_MSG_DEFN_NAME_DUPLICATE 181 /* type name, name */
#define VQ_MSG_DEFN_NAME_COMMA 182     /* type name, name */
#define VQ_MSG_DEFN_NO_DATATYPE 183    /* type name, definition name */
#define VQ_MSG_DEFN_NAME_LOAD 186      /* type name */
#define VQ_MSG_DEFN_PREPROC 187        /* library name, type name, definition name */
#define VQ_MSG_DEFN_CHOPPER 188        /* chopper name, type name, definition name */
#define VQ_MSG_DEFN_NORMAL 189         /* library name, type name, definition name */
#define VQ_MSG_DEFN_NO_VOCAB 191       /* type name, definition name */
#define VQ_MSG_DEFN_VOCAB 192          /* vocabulary name, type name, definition name */
#define VQ_MSG_DEFN_PARSE_REF 193      /* name, type name, definition name */
#define VQ_MSG_DEFN_TOKEN_COUNT 1403   /* type name, definition name, data-type name */
#define VQ_MSG_DEFN_VERSION 1538       /* type name, definition name, version */
#define VQ_MSG_DEFN_NEWER 1558         /* type name, definition name */
#define VQ_MSG_DEFN_EXTRACT_REF 1818   /* name, type name, definition name */
#define VQ_MSG_DEFN_PARSE_DT 1842      /* name, definition name, type name */
#define VQ_MSG_DEFN_EXTRACT_DT 1843    /* name, definition name, type name */

/* ------------------------------------------------------------------------
** Records
*/

/* The fuzzy lookup of one vocabulary (enabled flag, threshold, category
** names) is the vocabulary module's vq_fuzzy_vocab_lookup_params, made and
** changed through its calls (vqi_fuzzy.h). */

/* One vocabulary of a definition: its library index (type 5) and its info
** value (the vocabulary's stop flag). */
typedef struct vq_defn_vocab {
  uint32_t library;
  uint32_t info;
} vq_defn_vocab;

/* Parse remapping (its operations are the remapping module's). */
enum { VQ_DEFN_REMAP_PARSE = 0, VQ_DEFN_REMAP_CONCATENATE = 1, VQ_DEFN_REMAP_NONE = 2 };

typedef struct vq_defn_parse_remap_assignment {
  char first[VQ_DEFN_NAME_BUFFER];
  char second[VQ_DEFN_NAME_BUFFER];
} vq_defn_parse_remap_assignment;

typedef struct vq_defn_parse_remap_item {
  uint32_t action;                              /* VQ_DEFN_REMAP_* */
  char token_name[VQ_DEFN_NAME_BUFFER];
  uint32_t subsidiary_index;                    /* parse definition, -1 for none */
  uint32_t assignment_count;
  vq_defn_parse_remap_assignment* assignments;  /* heap, or none */
} vq_defn_parse_remap_item;

typedef struct vq_defn_parse_remap {
  uint32_t item_count;
  uint32_t source_index;                        /* source parse definition, -1 */
  vq_defn_parse_remap_item* items;              /* heap, or none */
} vq_defn_parse_remap;

/* One definition. Texts are UTF-8; index fields hold -1 for none; library
** indexes are indexes of the library manager, each one instantiation that
** the record gives back when it lets the index go. */
typedef struct vq_defn {
  uint32_t type;                                /* 0..9; VQ_DEFN_TYPE_FREED */
  char name[VQ_DEFN_NAME_BUFFER];
  char loaded_name[VQ_DEFN_NAME_BUFFER];        /* the name when last read */
  char owner[VQ_DEFN_NAME_BUFFER];
  char version[VQ_DEFN_VERSION_BUFFER];
  int32_t format_level;                         /* selects the element names */
  uint32_t stored;                              /* has a file of its own */
  uint32_t version_supported;                   /* 0: newer than the engine */
  uint32_t incomplete;
  uint32_t deprecated;
  char deprecated_replacement[VQ_DEFN_NAME_BUFFER];
  uint32_t locale_code;                         /* the locale whose array holds it */
  uint32_t surface;
  uint32_t valid;
  uint32_t valid_flag_info;                     /* VQ_DEFN_INFO_* */
  uint32_t datatype_index;
  uint32_t editable;
  uint32_t preprocessing_regexlib_count;
  uint32_t* preprocessing_regexlibs;            /* regex libraries (type 3), heap */
  uint32_t uses_extraction_defn;                /* 1: tokenizing with an extraction definition */
  uint32_t tokenize_defn_index;
  uint32_t allow_parsed_input;
  uint32_t chopper_index;                       /* chopper library (type 0) */
  uint32_t normalization_regexlib_count;
  uint32_t* normalization_regexlibs;            /* heap */
  uint32_t automatic_uppercasing;
  uint32_t remove_empty_words;
  uint32_t vocabulary_count;
  vq_defn_vocab* vocabularies;                  /* heap, vocabulary_count entries */
  vq_fuzzy_vocab_lookup_params* fuzzy_params;   /* heap, one per vocabulary */
  vq_ptrarray default_categories;               /* vq_cat_likelihood pairs */
  uint32_t postprocessing_regexlib;
  vq_defn_token_list tokens;                    /* active tokens */
  struct vq_xml* comments;                      /* owned, or none */
  struct vq_xml* layouts;                       /* owned, or none */
  vq_defn_parse_remap parse_remapping;
  vq_defn_token_list shelved_tokens;            /* addressed from token index 32 */
  uint32_t layout_user_modified;
  void* part;                                   /* the type part: the type module's */
} vq_defn;

/* An inherited definition: the loaded-locale index of the ancestor that
** holds it and its position in that ancestor's own array. */
typedef struct vq_defn_ref {
  uint32_t locale_index;
  uint32_t position;
} vq_defn_ref;

/* The own definitions of one loaded locale (vq_mrl_locale.defns). */
typedef struct vq_defn_store {
  vq_defn* own[VQ_DEFN_TYPE_COUNT];             /* heap arrays, contiguous */
  uint32_t own_count[VQ_DEFN_TYPE_COUNT];
  uint32_t own_capacity[VQ_DEFN_TYPE_COUNT];
} vq_defn_store;

/* ------------------------------------------------------------------------
** Types, dispatch and records (tmdefn.cc)
*/

/* "Case" ... "Standardization"; "" for a type outside 0..9. */
const char* vqi_defn_type_name_get(uint32_t type);
/* "cse" ... "std"; "" for a type outside 0..9. */
const char* vqi_defn_type_code_get(uint32_t type);
/* The word of the public calls: "case" ... "stdzn"; "" outside 0..9. */
const char* vqi_defn_type_word_get(uint32_t type);

/* The dispatches. A type outside 0..9 records -802 (message 171 with the
** number) and returns -802; compare returns -1 without a record; the
** algorithm check answers 0; the hooks do nothing for other types. */
int vqi_defn_part_init(vq_session* h, vq_defn* defn);
int vqi_defn_part_read(vq_session* h, uint32_t type, const struct vq_xml* element, vq_defn* defn);
int vqi_defn_part_write(vq_session* h, struct vq_xml* doc, const vq_defn* defn);
int vqi_defn_part_copy(vq_session* h, const vq_defn* source, vq_defn* target, uint32_t no_refs);
int vqi_defn_part_free(vq_session* h, vq_defn* defn, uint32_t no_refs);
int vqi_defn_part_compare(vq_session* h, vq_session* other, const vq_defn* a, const vq_defn* b,
                          struct vq_zmei_item** items, uint32_t item_count, uint32_t* level);
/* 1 when the element name belongs to the type, else 0. */
int vqi_defn_algorithm_name_check(vq_session* h, uint32_t type, const char* name);
/* Rebases the definition indexes of the type part by the parent steps of
** base (types 5 and 9). */
int vqi_defn_refs_rebase(vq_session* h, vq_defn* defn, uint32_t base);
/* vqi_defn_tokens_check (types 1 and 7) is declared in vqi_defn_token.h. */
/* The rename step before a match definition whose name changed is
** written (type 6). */
int vqi_defn_rename_prepare(vq_session* h, vq_defn* defn);

/* Zeroes the record, sets the initial values of the common part (an empty
** default-category list: -600 with message 29 when it cannot be made),
** then the type part. valid 0, valid_flag_info VQ_DEFN_INFO_LOAD_NOTE. */
int vqi_defn_record_init(vq_session* h, uint32_t type, vq_defn* defn);
/* Copies the common part, its lists and the type part of source into
** target, which holds nothing yet; the copy's stored flag is 0. With
** no_refs 0 every library index copied counts one more reference. On
** failure target is freed (same flag) and the failure returned. Comments,
** layouts and layout_user_modified are not copied. */
int vqi_defn_record_copy(vq_session* h, vq_defn* target, const vq_defn* source,
                         uint32_t no_refs);
/* Frees the tokens, the type part, every list and document; with no_refs
** 0 each library is given back once. Leaves an emptied slot (type -2).
** 0. */
int vqi_defn_record_free(vq_session* h, vq_defn* defn, uint32_t no_refs);

/* Puts the handle's error list back to count entries (a probe's or a
** quiet look-up's errors dropped). */
void vqi_defn_errors_put_back(vq_session* h, uint32_t count);

/* Tokens check shared by types 1 and 7: the active token count must equal
** the token count of the definition's data type, else -300 with message
** 1403. A definition without a data type is passed (its read already
** failed). */
int vqi_defn_tokens_count_check(vq_session* h, vq_defn* defn);

/* Parse remapping life cycle used by the record operations. */
void vqi_defn_parse_remapping_init(vq_defn_parse_remap* remap);
void vqi_defn_parse_remapping_free(vq_defn_parse_remap* remap);
/* -600 (target empty then). */
int vqi_defn_parse_remapping_copy(vq_defn_parse_remap* target, const vq_defn_parse_remap* source);

/* ------------------------------------------------------------------------
** Records in locales, the modify protocol, files (tmdefnrec.cc)
*/

int vqi_defn_create(vq_session* h, uint32_t type, struct vq_mrl_locale* entry, vq_defn** out);
/* The definition (type, index) taken for change: the write lock is held
** until vqi_defn_release_modify. The slot of an unloaded definition is
** refused with -603 (message 172) before anything is changed, so that no
** setter leaves a setting or a library reference on the emptied record. */
int vqi_defn_request_modify(vq_session* h, uint32_t type, uint32_t index, vq_defn** out);
int vqi_defn_request_modify_by_locale(vq_session* h, uint32_t type, int32_t code, uint32_t index,
                                      vq_defn** out);
/* As vqi_defn_request_modify, an emptied slot taken too: for unloading a
** definition and for reading a whole definition into its slot. */
int vqi_defn_request_slot_modify(vq_session* h, uint32_t type, uint32_t index, vq_defn** out);
int vqi_defn_release_modify(vq_session* h, vq_defn* defn);

/* vqi_defn_load_result_note is declared in vqi_defn_token.h. */
/* Reads a definition element into a new record (index -1) of the locale
** of code, or into the existing definition (type, index) of the current
** locale, whose old contents and library references are freed first (the
** record keeps the locale code it had).
** *note: the last non-zero result noted for the definition, else 0.
** Result: a failure to make or take the record, a critical failure, or
** 0. */
int vqi_defn_props_load(vq_session* h, uint32_t type, const struct vq_xml* element, int32_t code,
                        uint32_t index, int* note);
int vqi_defn_load_all_of_type(vq_session* h, int32_t code, uint32_t type,
                              const struct vq_xml* document);

int vqi_defn_reload(vq_session* h, uint32_t type, uint32_t index, uint32_t* on_disk);
int vqi_defn_is_locked(vq_session* h, uint32_t type, uint32_t index, uint32_t* locked);
int vqi_defn_lock(vq_session* h, uint32_t type, uint32_t index, struct vq_lock** lock);
int vqi_defn_unlock(vq_session* h, struct vq_lock** lock);
int vqi_defn_save(vq_session* h, uint32_t type, uint32_t index, struct vq_lock** lock);
int vqi_defn_unload(vq_session* h, uint32_t type, uint32_t index);
int vqi_defn_write(vq_session* h, uint32_t type, int32_t code, uint32_t index,
                   struct vq_xml* document);
int vqi_defn_locale_ref_write(vq_session* h, uint32_t type, int32_t code, uint32_t index,
                              uint32_t ref_flags, uint32_t file_flags,
                              struct vq_xml* locale_document, struct vq_lock** lock);
int vqi_defn_contents_free(vq_session* h, vq_defn* defn);
int vqi_defn_remove_last(vq_session* h, uint32_t type);
int vqi_defn_document_make(vq_session* h, vq_defn* defn, struct vq_xml** out);
/* The element name (file type of the definition's own document) and the
** reference name (its include name in a locale document) for the record's
** type and format level; -708 when the type has neither row. */
int vqi_defn_element_names_get(vq_session* h, const vq_defn* defn, const char** element,
                               const char** reference);
/* The definition's file name: the registry's "<iso>CODE.loc", else
** "<iso>.<code>.<name>.loc" (iso lower-cased). size: whole buffer. */
int vqi_defn_file_name_get(vq_session* h, const vq_defn* defn, char* buffer, uint32_t size);

/* ------------------------------------------------------------------------
** Common properties (tmdefprop.cc)
*/

int vqi_defn_common_load(vq_session* h, int32_t code, uint32_t type, const struct vq_xml* element,
                         vq_defn* defn);
int vqi_defn_common_load_new(vq_session* h, int32_t code, uint32_t type,
                             const struct vq_xml* element, vq_defn** out);
int vqi_defn_common_reload(vq_session* h, int32_t code, uint32_t type,
                           const struct vq_xml* element, vq_defn* defn);
int vqi_defn_common_write(vq_session* h, struct vq_xml* element, vq_defn* defn);
int vqi_defn_document_write(vq_session* h, vq_defn* defn, struct vq_xml* target);

/* Reads "Comments" and "Layouts" (copies of the first child of each name). */
int vqi_defn_comments_read(vq_session* h, vq_defn* defn, const struct vq_xml* element);
int vqi_defn_layouts_read(vq_session* h, vq_defn* defn, const struct vq_xml* element);

int vqi_defn_name_store(vq_session* h, struct vq_mrl_locale* entry, vq_defn* defn,
                        const char* name);
int vqi_defn_name_validate(vq_session* h, uint32_t type, struct vq_mrl_locale* entry,
                           const char* name);
/* buffer: VQ_DEFN_NAME_BUFFER bytes. */
int vqi_defn_name_copy_out(vq_session* h, const vq_defn* defn, char* buffer);
int vqi_defn_owner_store(vq_session* h, void* unused, vq_defn* defn, const char* owner);
/* Raises the version text to at least version (under the write lock). */
int vqi_defn_version_raise(vq_session* h, vq_defn* defn, const char* version);

/* The list copies and frees of the record operations. */
int vqi_defn_regexlibs_copy(vq_session* h, uint32_t* count_out, uint32_t** array_out,
                            uint32_t count, const uint32_t* array, uint32_t no_refs);
void vqi_defn_regexlibs_free(vq_session* h, uint32_t* count, uint32_t** array, uint32_t no_refs);
int vqi_defn_chopper_copy(vq_session* h, vq_defn* target, const vq_defn* source, uint32_t no_refs);
void vqi_defn_chopper_free(vq_session* h, vq_defn* defn, uint32_t no_refs);
int vqi_defn_vocabularies_copy(vq_session* h, vq_defn* target, const vq_defn* source,
                               uint32_t no_refs);
void vqi_defn_vocabularies_free(vq_session* h, vq_defn* defn, uint32_t no_refs);
int vqi_defn_postprocessing_regexlib_copy(vq_session* h, vq_defn* target, const vq_defn* source,
                                          uint32_t no_refs);
void vqi_defn_postprocessing_regexlib_free(vq_session* h, vq_defn* defn, uint32_t no_refs);

/* Registers the vocabulary of name in its compiled form for defn (*index
** -1 on failure, recorded with message 192). 0 or the failure. */
int vqi_defn_vocabulary_instantiate(vq_session* h, const vq_defn* defn, const char* name,
                                    uint32_t* index);
/* Registers the vocabulary of name and appends it to defn's list with
** info and default fuzzy-lookup parameters; the list is unchanged on
** failure (message 192, or -600). */
int vqi_defn_vocabulary_append(vq_session* h, vq_defn* defn, const char* name, uint32_t info);

/* The libraries a definition names: instantiated by name (a positive
** result of the library manager counts as 0) and given back by index. */
int vqi_defn_library_instantiate(vq_session* h, uint32_t library_type, const char* name,
                                 uint32_t* index);
void vqi_defn_library_unload(vq_session* h, uint32_t library_type, uint32_t index);

/* The generic back ends of the common attributes (type, index in the
** current locale first). flags: VQ_STR_CONVERT for caller texts. */
int vqi_defn_automatic_uppercasing_get(vq_session* h, uint32_t type, uint32_t index,
                                       uint32_t* flag);
int vqi_defn_automatic_uppercasing_set(vq_session* h, uint32_t type, uint32_t index,
                                       uint32_t flag);
/* name: VQ_NAME_TEXT_SIZE bytes. */
int vqi_defn_chopper_name_get(vq_session* h, uint32_t type, uint32_t index, uint32_t flags,
                              char* name);
int vqi_defn_chopper_name_set(vq_session* h, uint32_t type, uint32_t index, const char* name,
                              uint32_t flags);
int vqi_defn_comments_get(vq_session* h, uint32_t type, uint32_t index, struct vq_xml** doc);
int vqi_defn_comments_set(vq_session* h, uint32_t type, uint32_t index, struct vq_xml* doc);
/* The two documents a record keeps as read (comments, layouts): get gives
** the record's own one (not a copy) or none; set frees the old one and
** keeps doc (owning it) when it has an include, else holds none and the
** caller keeps doc. */
#define VQ_DEFN_DOC_COMMENTS 0u
#define VQ_DEFN_DOC_LAYOUTS 1u
int vqi_defn_document_get(vq_session* h, uint32_t type, uint32_t index, uint32_t which,
                          struct vq_xml** doc);
int vqi_defn_document_set(vq_session* h, uint32_t type, uint32_t index, uint32_t which,
                          struct vq_xml* doc);
int vqi_defn_datatype_index_get(vq_session* h, uint32_t type, uint32_t index, uint32_t* out);
int vqi_defn_datatype_index_set(vq_session* h, uint32_t type, uint32_t index,
                                uint32_t datatype_index);
int vqi_defn_default_categories_delete_all(vq_session* h, uint32_t type, uint32_t index);
int vqi_defn_default_category_add(vq_session* h, uint32_t type, uint32_t index,
                                  uint32_t* position);
int vqi_defn_default_category_count_get(vq_session* h, uint32_t type, uint32_t index,
                                        uint32_t* count);
int vqi_defn_default_category_delete(vq_session* h, uint32_t type, uint32_t index,
                                     uint32_t position);
/* abbreviation: VQ_SHORT_TEXT_SIZE bytes. */
int vqi_defn_default_category_info_get(vq_session* h, uint32_t type, uint32_t index,
                                       uint32_t position, uint32_t flags, char* abbreviation,
                                       uint32_t* likelihood);
int vqi_defn_default_category_info_set(vq_session* h, uint32_t type, uint32_t index,
                                       uint32_t position, const char* abbreviation,
                                       uint32_t likelihood, uint32_t flags);
/* text: VQ_SHORT_TEXT_SIZE bytes. */
int vqi_defn_deprecated_info_get(vq_session* h, uint32_t type, uint32_t index, uint32_t* flag,
                                 char* text, uint32_t flags);
int vqi_defn_deprecated_info_set(vq_session* h, uint32_t type, uint32_t index, uint32_t flag,
                                 const char* text, uint32_t flags);
int vqi_defn_editable_flag_get(vq_session* h, uint32_t type, uint32_t index, uint32_t* flag);
int vqi_defn_incomplete_get(vq_session* h, uint32_t type, uint32_t index, uint32_t* flag);
int vqi_defn_incomplete_set(vq_session* h, uint32_t type, uint32_t index, uint32_t flag);
int vqi_defn_incoming_tokenize_defn_index_get(vq_session* h, uint32_t type, uint32_t index,
                                              uint32_t* kind, uint32_t* defn_index);

/* ------------------------------------------------------------------------
** Lookup and inheritance (tmdeflook.cc)
*/

int vqi_defn_get(vq_session* h, uint32_t type, uint32_t index, vq_defn** out);
int vqi_defn_get_by_locale(vq_session* h, uint32_t type, int32_t code, uint32_t index,
                           vq_defn** out, struct vq_mrl_locale** holder);
int vqi_defn_get_at(vq_session* h, uint32_t type, uint32_t locale_index, uint32_t position,
                    vq_defn** out);
int vqi_defn_get_by_name(vq_session* h, uint32_t type, const char* name, uint32_t flags,
                         vq_defn** out);
int vqi_defn_count_get(vq_session* h, uint32_t type, uint32_t* count);
int vqi_defn_count_get_by_locale(vq_session* h, uint32_t type, int32_t code, uint32_t* count);
int vqi_defn_index_get_by_name(vq_session* h, uint32_t type, const char* name, uint32_t flags,
                               uint32_t* index);
int vqi_defn_index_get_by_name_and_locale(vq_session* h, uint32_t type, const char* name,
                                          int32_t code, uint32_t flags, uint32_t* index);
/* A definition name as the look-up reads it (flags VQ_DEFN_FIND_CONVERT: in
** the session encoding), in UTF-8 in buffer (VQ_DEFN_NAME_BUFFER bytes),
** for a message; nothing is recorded. Returns buffer. */
const char* vqi_defn_name_shown(vq_session* h, const char* name, uint32_t flags, char* buffer);
/* The rebase of an index f found relative to a source whose edit-mode
** index is b: f when b < 256, else the parent steps of both added. 0, or
** -800 when the steps do not fit. */
int vqi_defn_index_rebase(uint32_t base, uint32_t found, uint32_t* out);
/* -800 (nothing recorded) when index is an ancestor address (parent steps
** above 0) below own_count, which would name an own definition; else 0. */
int vqi_defn_edit_index_check(uint32_t index, uint32_t own_count);
int vqi_defn_inherited_lists_build(vq_session* h, uint32_t type, struct vq_mrl_locale* entry);
int vqi_defn_runtime_check(vq_session* h, const vq_defn* defn);
int vqi_defn_surface_of(vq_session* h, const vq_defn* defn, uint32_t* flag);
int vqi_defn_valid_of(vq_session* h, const vq_defn* defn, uint32_t* flag);
int vqi_defn_surfaced_check_by_locale(vq_session* h, uint32_t type, int32_t code, uint32_t index,
                                      uint32_t* surfaced);
int vqi_defn_surfaced_check(vq_session* h, uint32_t type, uint32_t index, uint32_t* surfaced);

/* The storage of a type in a loaded locale. count may be none. */
int vqi_defn_own_list_get(vq_session* h, uint32_t type, struct vq_mrl_locale* entry,
                          vq_defn** array, uint32_t* count);
int vqi_defn_inherited_list_get(vq_session* h, uint32_t type, struct vq_mrl_locale* entry,
                                vq_defn_ref** array, uint32_t* count);
/* The addresses of the fields themselves; the own store is made when the
** entry has none (-600). The inherited slots need a run-time record
** (-603 on an edit handle). */
int vqi_defn_own_slots_get(vq_session* h, uint32_t type, struct vq_mrl_locale* entry,
                           vq_defn*** array, uint32_t** count);
int vqi_defn_inherited_slots_get(vq_session* h, uint32_t type, struct vq_mrl_locale* entry,
                                 vq_defn_ref*** array, uint32_t** count);

/* ------------------------------------------------------------------------
** The type operations of the type modules (engine/case, ident, match,
** parse), named vqi_<word>_defn_part_<op>. part: the record's type part
** pointer, which init sets and free clears.
*/

#define VQI_DEFN_TYPE_OPS_DECLARE(word, type)                                                  \
  int vqi_##word##_defn_part_init(vq_session* h, vq_defn* defn);                               \
  int vqi_##word##_defn_part_read(vq_session* h, const struct vq_xml* element, vq_defn* defn); \
  int vqi_##word##_defn_part_write(vq_session* h, struct vq_xml* doc, const vq_defn* defn);    \
  int vqi_##word##_defn_part_copy(vq_session* h, const vq_defn* source, vq_defn* target,       \
                                  uint32_t no_refs);                                           \
  int vqi_##word##_defn_part_free(vq_session* h, vq_defn* defn, uint32_t no_refs);             \
  int vqi_##word##_defn_part_compare(vq_session* h, vq_session* other, const vq_defn* a,       \
                                     const vq_defn* b, struct vq_zmei_item** items,            \
                                     uint32_t item_count, uint32_t* level);                    \
  int vqi_##word##_defn_algorithm_check(const char* name);
VQ_DEFN_FOR_EACH_KIND(VQI_DEFN_TYPE_OPS_DECLARE)
#undef VQI_DEFN_TYPE_OPS_DECLARE

/* The hooks of three types. */
int vqi_guess_defn_refs_rebase(vq_session* h, vq_defn* defn, uint32_t base);
int vqi_stdzn_defn_refs_rebase(vq_session* h, vq_defn* defn, uint32_t base);
int vqi_extraction_defn_tokens_check(vq_session* h, vq_defn* defn);
int vqi_parse_defn_tokens_check(vq_session* h, vq_defn* defn);
int vqi_match_defn_rename_propagate(vq_session* h, vq_defn* defn);
/* The default data type of a locale-guess definition named name (buffer
** of VQ_DEFN_NAME_BUFFER bytes, left empty when it has none). 0. */
int vqi_guess_defn_datatype_default_get(vq_session* h, const char* name, char* datatype);

/* The type part of a locale-guess definition (its module is
** engine/case, which defines the pattern and analyzer records it points
** at; the store's rebase hook reaches the language-guess index). */
struct vq_guess_pattern;
struct vq_morph_analyzer;
typedef struct vq_guess_known_regexlib {
  uint32_t regexlib_index; /* regex library (type 3), -1 for none */
  uint32_t likelihood;     /* a regex-library likelihood (0..5) as stored */
} vq_guess_known_regexlib;
typedef struct vq_guess_defn_part {
  uint32_t word_analysis;                   /* 1: words analysed, patterns scored */
  uint32_t force_guess_choice;              /* 1: a locale is chosen when none scores */
  uint32_t lang_defn_index;                 /* the language-guess definition, -1 for none */
  uint32_t* known_word_vocabs;              /* vocabulary libraries (type 5), -1 for none */
  uint32_t known_word_vocab_count;
  vq_guess_known_regexlib* known_regexlibs; /* heap */
  uint32_t known_regexlib_count;
  vq_cat_regexlib** cat_regexlibs;          /* items owned by the part */
  uint32_t cat_regexlib_count;
  struct vq_guess_pattern* patterns;        /* heap */
  uint32_t pattern_count;
  struct vq_morph_analyzer* morph_analyzer; /* owned; filled at configuration */
  uint32_t configured;
} vq_guess_defn_part;

/* A standardization definition's type part begins with its case
** definition index (the module's vq_stdzn_defn_part_rec goes on with the
** case type and the post-processing case definition). */
typedef struct vq_stdzn_defn_part {
  uint32_t case_defn_index; /* -1 for none */
} vq_stdzn_defn_part;

/* A standardization token's type part begins with its case definition
** index (a token without a part has none). */
typedef struct vq_stdzn_token_part_head {
  uint32_t case_defn_index;
} vq_stdzn_token_part_head;

/* ------------------------------------------------------------------------
** Placeholder type parts. A type module whose type settings are not read
** or written yet defines its part operations with one of these lines;
** when the module brings its real part, it replaces the line by its own
** operations (same names and signatures, declared above).
**
** VQI_DEFN_PART_SETTINGS_PLACEHOLDER(word): read and write take and give
** nothing, compare finds no difference (the level stays). Each returns 0.
**
** VQI_DEFN_PART_PLACEHOLDER(word): a type with no part at all. The
** settings above, and init, copy and free that leave the part none (the
** copy's part too). Each returns 0.
**
** VQI_DEFN_INDEX_PART_PLACEHOLDER(word, record, index_field): a type whose
** part is a flat record (no pointers) holding so far only definition
** indexes that the rebase hook reaches. init frees any old part and makes
** a zeroed record with index_field -1 (-600 when it cannot, the part none
** then); copy replaces the target's part by a byte copy of the source's
** (none for none; -600, the part none then); free releases it and leaves
** none. The settings as above.
*/
#define VQI_DEFN_PART_SETTINGS_PLACEHOLDER(word)                                              \
  int vqi_##word##_defn_part_read(vq_session* h, const struct vq_xml* element, vq_defn* defn) { \
    (void)h;                                                                                   \
    (void)element;                                                                             \
    (void)defn;                                                                                \
    return 0;                                                                                  \
  }                                                                                            \
  int vqi_##word##_defn_part_write(vq_session* h, struct vq_xml* doc, const vq_defn* defn) {    \
    (void)h;                                                                                   \
    (void)doc;                                                                                 \
    (void)defn;                                                                                \
    return 0;                                                                                  \
  }                                                                                            \
  int vqi_##word##_defn_part_compare(vq_session* h, vq_session* other, const vq_defn* a,       \
                                     const vq_defn* b, struct vq_zmei_item** items,            \
                                     uint32_t item_count, uint32_t* level) {                   \
    (void)h;                                                                                   \
    (void)other;                                                                               \
    (void)a;                                                                                   \
    (void)b;                                                                                   \
    (void)items;                                                                               \
    (void)item_count;                                                                          \
    (void)level;                                                                               \
    return 0;                                                                                  \
  }

#define VQI_DEFN_PART_PLACEHOLDER(word)                                                  \
  int vqi_##word##_defn_part_init(vq_session* h, vq_defn* defn) {                        \
    (void)h;                                                                             \
    defn->part = NULL;                                                                   \
    return 0;                                                                            \
  }                                                                                      \
  int vqi_##word##_defn_part_copy(vq_session* h, const vq_defn* source, vq_defn* target, \
                                  uint32_t no_refs) {                                    \
    (void)h;                                                                             \
    (void)source;                                                                        \
    (void)no_refs;                                                                       \
    target->part = NULL;                                                                 \
    return 0;                                                                            \
  }                                                                                      \
  int vqi_##word##_defn_part_free(vq_session* h, vq_defn* defn, uint32_t no_refs) {      \
    (void)h;                                                                             \
    (void)no_refs;                                                                       \
    defn->part = NULL;                                                                   \
    return 0;                                                                            \
  }                                                                                      \
  VQI_DEFN_PART_SETTINGS_PLACEHOLDER(word)

#define VQI_DEFN_INDEX_PART_PLACEHOLDER(word, record, index_field)                       \
  int vqi_##word##_defn_part_init(vq_session* h, vq_defn* defn) {                        \
    (void)h;                                                                             \
    free(defn->part);                                                                    \
    record* part = (record*)calloc(1, sizeof *part);                                     \
    defn->part = part;                                                                   \
    if (!part) return VQ_E_MEMORY;                                                       \
    part->index_field = VQ_DEFN_NONE;                                                    \
    return 0;                                                                            \
  }                                                                                      \
  int vqi_##word##_defn_part_copy(vq_session* h, const vq_defn* source, vq_defn* target, \
                                  uint32_t no_refs) {                                    \
    (void)h;                                                                             \
    (void)no_refs;                                                                       \
    free(target->part);                                                                  \
    target->part = NULL;                                                                 \
    if (!source->part) return 0;                                                         \
    record* part = (record*)malloc(sizeof *part);                                        \
    if (!part) return VQ_E_MEMORY;                                                       \
    memcpy(part, source->part, sizeof *part);                                            \
    target->part = part;                                                                 \
    return 0;                                                                            \
  }                                                                                      \
  int vqi_##word##_defn_part_free(vq_session* h, vq_defn* defn, uint32_t no_refs) {      \
    (void)h;                                                                             \
    (void)no_refs;                                                                       \
    free(defn->part);                                                                    \
    defn->part = NULL;                                                                   \
    return 0;                                                                            \
  }                                                                                      \
  VQI_DEFN_PART_SETTINGS_PLACEHOLDER(word)


/* ------------------------------------------------------------------------
** Parsed input (the remapping's arrays): 32 entries, entry k carrying the
** token whose key is k; key -1 for an entry without a token.
*/
#define VQ_PARSED_TOKEN_COUNT 32
#define VQ_PARSED_TOKEN_TEXT_BUFFER 1028
/* A joined text of the remapping stays below this many bytes. */
#define VQ_PARSED_TOKEN_JOIN_LIMIT 1024
typedef struct vq_parsed_token {
  uint32_t key;
  char text[VQ_PARSED_TOKEN_TEXT_BUFFER];
} vq_parsed_token;

/* More catalogue messages of the store. */
#define VQ_MSG_DEFN_COPY_NAME_EMPTY 180 /* none */
#define VQ_MSG_DEFN_NAME_LENGTH 1835    /* the number of code points allowed */
/* Longest definition name in code points. */
#define VQ_DEFN_NAME_MAX_CHARS 80u

/* ------------------------------------------------------------------------
** Adding, copying and deleting definitions (tmdefedit.cc; delete and the
** file name in tmdefnrec.cc)
*/

/* -801 (message 182) for a name that holds '/' or '\', which could lead a
** definition's file out of the "locale" directory; else 0. */
int vqi_defn_name_path_check(vq_session* h, uint32_t type, const char* name);
/* A new empty definition named name (trimmed) in the current locale.
** *out (may be none) the record, *index its index. A failure after the
** record was appended removes it again. */
int vqi_defn_add(vq_session* h, uint32_t type, const char* name, uint32_t flags, vq_defn** out,
                 uint32_t* index);
int vqi_defn_copy(vq_session* h, uint32_t type, const char* source, const char* name,
                  uint32_t flags, uint32_t* index);
/* Removes the definition's reference from its locale's file (the record
** stays loaded). */
int vqi_defn_delete(vq_session* h, uint32_t type, uint32_t index);

/* ------------------------------------------------------------------------
** Attributes (tmdefattr.cc). Type and definition index of the current
** locale first. Names are exported in the 320-byte class into caller
** buffers of VQ_SHORT_TEXT_SIZE bytes, library names in the 4100-byte
** class into buffers of VQ_NAME_TEXT_SIZE bytes.
*/

int vqi_defn_name_check(vq_session* h, uint32_t type, const char* name, uint32_t flags);
int vqi_defn_name_get_by_index(vq_session* h, uint32_t type, uint32_t index, uint32_t flags,
                               char* name);
int vqi_defn_name_set(vq_session* h, uint32_t type, uint32_t index, const char* name,
                      uint32_t flags);
int vqi_defn_owner_get(vq_session* h, uint32_t type, uint32_t index, uint32_t flags, char* owner);
int vqi_defn_owner_set(vq_session* h, uint32_t type, uint32_t index, const char* owner,
                       uint32_t flags);
int vqi_defn_version_raise_by_index(vq_session* h, uint32_t type, uint32_t index,
                                    const char* version);
int vqi_defn_version_level_raise(vq_session* h, uint32_t type, uint32_t index, int32_t level);
int vqi_defn_valid_get(vq_session* h, uint32_t type, uint32_t index, uint32_t* valid);
int vqi_defn_valid_set(vq_session* h, uint32_t type, uint32_t index, uint32_t valid);
int vqi_defn_valid_flag_info_get(vq_session* h, uint32_t type, uint32_t index, uint32_t* info);
int vqi_defn_valid_flag_info_set(vq_session* h, uint32_t type, uint32_t index, uint32_t info);
int vqi_defn_surface_flag_get(vq_session* h, uint32_t type, uint32_t index, uint32_t* flag);
int vqi_defn_surface_flag_set(vq_session* h, uint32_t type, uint32_t index, uint32_t flag);
int vqi_defn_layouts_get(vq_session* h, uint32_t type, uint32_t index, struct vq_xml** layouts);
int vqi_defn_layouts_set(vq_session* h, uint32_t type, uint32_t index, struct vq_xml* layouts);
int vqi_defn_layout_user_modified_get(vq_session* h, uint32_t type, uint32_t index,
                                      uint32_t* flag);
int vqi_defn_layout_user_modified_set(vq_session* h, uint32_t type, uint32_t index,
                                      uint32_t flag);
int vqi_defn_parsed_input_flag_get(vq_session* h, uint32_t type, uint32_t index, uint32_t* flag);
int vqi_defn_parsed_input_flag_set(vq_session* h, uint32_t type, uint32_t index, uint32_t flag);
int vqi_defn_parsed_input_allowed(vq_session* h, const vq_defn* defn, uint32_t* flag);
int vqi_defn_remove_empty_words_get(vq_session* h, uint32_t type, uint32_t index,
                                    uint32_t* flag);
int vqi_defn_remove_empty_words_set(vq_session* h, uint32_t type, uint32_t index, uint32_t flag);

int vqi_defn_normalization_regexlib_add(vq_session* h, uint32_t type, uint32_t index,
                                        const char* name, uint32_t flags);
int vqi_defn_normalization_regexlib_count_get(vq_session* h, uint32_t type, uint32_t index,
                                              uint32_t* count);
int vqi_defn_normalization_regexlib_count_of(vq_session* h, const vq_defn* defn,
                                             uint32_t* count);
int vqi_defn_normalization_regexlib_delete_all(vq_session* h, uint32_t type, uint32_t index);
int vqi_defn_normalization_regexlib_name_get_by_index(vq_session* h, uint32_t type,
                                                      uint32_t index, uint32_t position,
                                                      uint32_t flags, char* name);
int vqi_defn_normalization_regexlib_name_set_by_index(vq_session* h, uint32_t type,
                                                      uint32_t index, uint32_t position,
                                                      uint32_t flags, const char* name);
int vqi_defn_preprocessing_regexlib_add(vq_session* h, uint32_t type, uint32_t index,
                                        const char* name, uint32_t flags);
int vqi_defn_preprocessing_regexlib_count_get(vq_session* h, uint32_t type, uint32_t index,
                                              uint32_t* count);
int vqi_defn_preprocessing_regexlib_count_of(vq_session* h, const vq_defn* defn,
                                             uint32_t* count);
int vqi_defn_preprocessing_regexlib_delete_all(vq_session* h, uint32_t type, uint32_t index);
int vqi_defn_preprocessing_regexlib_name_get(vq_session* h, uint32_t type, uint32_t index,
                                             uint32_t flags, char* name);
int vqi_defn_preprocessing_regexlib_name_get_by_index(vq_session* h, uint32_t type,
                                                      uint32_t index, uint32_t position,
                                                      uint32_t flags, char* name);
int vqi_defn_preprocessing_regexlib_name_set(vq_session* h, uint32_t type, uint32_t index,
                                             const char* name, uint32_t flags);
int vqi_defn_preprocessing_regexlib_name_set_by_index(vq_session* h, uint32_t type,
                                                      uint32_t index, uint32_t position,
                                                      uint32_t flags, const char* name);
int vqi_defn_postprocessing_regexlib_name_get(vq_session* h, uint32_t type, uint32_t index,
                                              uint32_t flags, char* name);
int vqi_defn_postprocessing_regexlib_name_set(vq_session* h, uint32_t type, uint32_t index,
                                              const char* name, uint32_t flags);

int vqi_defn_tokenize_defn_index_get(vq_session* h, uint32_t type, uint32_t index,
                                     uint32_t* kind, uint32_t* defn_index);
int vqi_defn_tokenize_defn_index_set(vq_session* h, uint32_t type, uint32_t index,
                                     uint32_t kind, uint32_t defn_index);
int vqi_defn_parse_defn_index_get(vq_session* h, uint32_t type, uint32_t index,
                                  uint32_t* defn_index);
int vqi_defn_parse_defn_index_set(vq_session* h, uint32_t type, uint32_t index,
                                  uint32_t defn_index);
int vqi_defn_parse_defn_name_get(vq_session* h, uint32_t type, uint32_t index, uint32_t flags,
                                 char* name);
int vqi_defn_locale_second_level_get(vq_session* h, const vq_defn* defn, int32_t* code);

/* ------------------------------------------------------------------------
** Parse remapping (tmdefremap.cc). Type and index of the current locale
** first; texts UTF-8, names of VQ_DEFN_NAME_BUFFER bytes.
*/

int vqi_defn_parse_remapping_item_add(vq_session* h, uint32_t type, uint32_t index,
                                      uint32_t action, const char* token,
                                      const char* subsidiary);
int vqi_defn_parse_remapping_item_assignment_add(vq_session* h, uint32_t type, uint32_t index,
                                                 uint32_t item, const char* first,
                                                 const char* second);
int vqi_defn_parse_remapping_item_assignment_count_get(vq_session* h, uint32_t type,
                                                       uint32_t index, uint32_t item,
                                                       uint32_t* count);
int vqi_defn_parse_remapping_item_assignment_delete_all(vq_session* h, uint32_t type,
                                                        uint32_t index, uint32_t item);
int vqi_defn_parse_remapping_item_assignment_get(vq_session* h, uint32_t type, uint32_t index,
                                                 uint32_t item, uint32_t assignment,
                                                 char* first, char* second);
int vqi_defn_parse_remapping_item_count_get(vq_session* h, uint32_t type, uint32_t index,
                                            uint32_t* count);
int vqi_defn_parse_remapping_item_delete_all(vq_session* h, uint32_t type, uint32_t index);
int vqi_defn_parse_remapping_item_get(vq_session* h, uint32_t type, uint32_t index,
                                      uint32_t item, uint32_t* action, char* token,
                                      char* subsidiary, uint32_t* assignment_count);
int vqi_defn_parse_remapping_src_defn_get(vq_session* h, uint32_t type, uint32_t index,
                                          char* name);
int vqi_defn_parse_remapping_src_defn_set(vq_session* h, uint32_t type, uint32_t index,
                                          const char* name);
int vqi_defn_parse_remapping_used_get(vq_session* h, uint32_t type, uint32_t index,
                                      uint32_t* used);
int vqi_defn_parse_remapping_prereq_count(vq_session* h, const vq_defn* defn, uint32_t* count);
/* indexes: room for vqi_defn_parse_remapping_prereq_count entries. */
int vqi_defn_parse_remapping_prereqs_get(vq_session* h, const vq_defn* defn, uint32_t* indexes);
/* Remaps caller-parsed input (source parse definition's keys) into output
** (the definition's own parse-definition keys); both 32 entries. */
int vqi_defn_parse_remapping_apply(vq_session* h, const vq_defn* defn,
                                   const vq_parsed_token* input, vq_parsed_token* output,
                                   uint32_t* count);
/* The child "Parse Definition Remapping" of a definition element, read
** into / written from the record (its locale is the record's). */
int vqi_defn_parse_remapping_read(vq_session* h, vq_defn* defn, const struct vq_xml* element);
int vqi_defn_parse_remapping_write(vq_session* h, const vq_defn* defn, struct vq_xml* element);

/* ------------------------------------------------------------------------
** Tokens and vocabularies of a definition (tmdeftok.cc)
*/

int vqi_defn_token_count_get(vq_session* h, uint32_t type, uint32_t index, uint32_t* count);
int vqi_defn_token_add(vq_session* h, uint32_t type, uint32_t index, const char* name,
                       uint32_t* token_index);
int vqi_defn_token_delete(vq_session* h, uint32_t type, uint32_t index, uint32_t token_index,
                          uint32_t permanent, uint32_t* shelved_position);
int vqi_defn_token_rearrange(vq_session* h, uint32_t type, uint32_t index, const uint32_t* order);
/* names: VQ_PARSED_TOKEN_COUNT buffers of VQ_SHORT_TEXT_SIZE bytes. */
int vqi_defn_token_names_get(vq_session* h, uint32_t type, const char* defn_name, uint32_t flags,
                             char** names, uint32_t* count);
int vqi_defn_token_name_get(vq_session* h, uint32_t type, uint32_t index, uint32_t token_index,
                            uint32_t flags, char* name);
int vqi_defn_token_name_set(vq_session* h, uint32_t type, uint32_t index, uint32_t token_index,
                            const char* name, uint32_t flags);
int vqi_defn_token_key_get_by_name(vq_session* h, uint32_t type, uint32_t index,
                                   const char* name, uint32_t flags, uint32_t* key);
int vqi_defn_shelved_token_index_get(vq_session* h, uint32_t type, uint32_t index,
                                     const char* name, uint32_t* token_index);
int vqi_defn_token_automatic_uppercasing_get(vq_session* h, uint32_t type, uint32_t index,
                                             uint32_t token_index, uint32_t* flag);
int vqi_defn_token_automatic_uppercasing_set(vq_session* h, uint32_t type, uint32_t index,
                                             uint32_t token_index, uint32_t flag);
int vqi_defn_token_regexlib_add(vq_session* h, uint32_t type, uint32_t index,
                                uint32_t token_index, const char* name, uint32_t flags,
                                uint32_t high, uint32_t low);
int vqi_defn_token_regexlib_count_get(vq_session* h, uint32_t type, uint32_t index,
                                      uint32_t token_index, uint32_t* count);
int vqi_defn_token_regexlibs_delete_all(vq_session* h, uint32_t type, uint32_t index,
                                        uint32_t token_index);
int vqi_defn_token_regexlib_set(vq_session* h, uint32_t type, uint32_t index,
                                uint32_t token_index, uint32_t position, const char* name,
                                uint32_t flags, uint32_t high, uint32_t low);
/* name: VQ_NAME_TEXT_SIZE bytes. */
int vqi_defn_token_regexlib_name_get(vq_session* h, uint32_t type, uint32_t index,
                                     uint32_t token_index, uint32_t position, uint32_t flags,
                                     char* name);
int vqi_defn_token_regexlib_name_set(vq_session* h, uint32_t type, uint32_t index,
                                     uint32_t token_index, uint32_t position, uint32_t flags,
                                     const char* name);
int vqi_defn_token_scheme_add(vq_session* h, uint32_t type, uint32_t index,
                              uint32_t token_index, const char* name, uint32_t options,
                              uint32_t disable_phonetics, uint32_t high, uint32_t low,
                              uint32_t flags);
int vqi_defn_token_scheme_count_get(vq_session* h, uint32_t type, uint32_t index,
                                    uint32_t token_index, uint32_t* count);
/* name: VQ_DEFN_TOKEN_SCHEME_NAME_BUFFER bytes. */
int vqi_defn_token_scheme_info_get(vq_session* h, uint32_t type, uint32_t index,
                                   uint32_t token_index, uint32_t position, uint32_t flags,
                                   char* name, uint32_t* options);
int vqi_defn_token_scheme_info_set(vq_session* h, uint32_t type, uint32_t index,
                                   uint32_t token_index, uint32_t position, const char* name,
                                   uint32_t options, uint32_t disable_phonetics, uint32_t high,
                                   uint32_t low, uint32_t flags);
int vqi_defn_token_schemes_delete_all(vq_session* h, uint32_t type, uint32_t index,
                                      uint32_t token_index);
/* The token for change: write lock, definition and token; released with
** vqi_defn_token_release_modify (one level of the write lock). */
int vqi_defn_token_request_modify(vq_session* h, uint32_t type, uint32_t index,
                                  uint32_t token_index, vq_defn_token** token);
int vqi_defn_token_release_modify(vq_session* h, vq_defn_token* token);
/* -800 when the definition or the token cannot be found. */
int vqi_defn_token_get(vq_session* h, uint32_t type, uint32_t index, uint32_t token_index,
                       vq_defn_token** token);
int vqi_defn_token_count_get_by_locale(vq_session* h, uint32_t type, uint32_t index,
                                       int32_t code, uint32_t* count);
int vqi_defn_token_get_by_locale(vq_session* h, uint32_t type, uint32_t index, int32_t code,
                                 uint32_t token_index, vq_defn_token** token);
int vqi_defn_token_key_get_by_name_and_locale(vq_session* h, uint32_t type, uint32_t index,
                                              int32_t code, const char* name, uint32_t flags,
                                              uint32_t* key);
int vqi_defn_parse_defn_token_name_get(vq_session* h, uint32_t type, uint32_t index,
                                       int32_t code, uint32_t token_index, uint32_t flags,
                                       char* name);

int vqi_defn_vocabulary_add(vq_session* h, uint32_t type, uint32_t index, const char* name,
                            uint32_t stop, uint32_t flags);
int vqi_defn_vocabulary_count_get(vq_session* h, uint32_t type, uint32_t index,
                                  uint32_t* count);
int vqi_defn_vocabulary_delete_all(vq_session* h, uint32_t type, uint32_t index);
/* name: VQ_NAME_TEXT_SIZE bytes. */
int vqi_defn_vocabulary_info_get_by_index(vq_session* h, uint32_t type, uint32_t index,
                                          uint32_t position, uint32_t flags, char* name,
                                          uint32_t* stop);
int vqi_defn_vocabulary_info_set_by_index(vq_session* h, uint32_t type, uint32_t index,
                                          uint32_t position, uint32_t flags, const char* name,
                                          uint32_t stop);
/* name: VQ_PATH_TEXT_SIZE bytes. */
int vqi_defn_vocabulary_name_get(vq_session* h, uint32_t type, uint32_t index, uint32_t flags,
                                 char* name);
int vqi_defn_vocabulary_name_set(vq_session* h, uint32_t type, uint32_t index, const char* name,
                                 uint32_t flags);
/* The one getter of every family: the threshold reads 80 while disabled. */
int vqi_defn_fuzzy_vocab_lookup_params_get_by_index(vq_session* h, uint32_t type, uint32_t index,
                                                    uint32_t position, uint32_t* enabled,
                                                    uint32_t* threshold);
int vqi_defn_fuzzy_vocab_lookup_params_set_by_index(vq_session* h, uint32_t type, uint32_t index,
                                                    uint32_t position, uint32_t enabled,
                                                    uint32_t threshold);
int vqi_defn_fuzzy_vocab_lookup_params_cat_add(vq_session* h, uint32_t type, uint32_t index,
                                               uint32_t position, const char* text);
int vqi_defn_fuzzy_vocab_lookup_params_cat_count_get(vq_session* h, uint32_t type,
                                                     uint32_t index, uint32_t position,
                                                     uint32_t* count);
/* text: VQ_SHORT_TEXT_SIZE bytes. */
int vqi_defn_fuzzy_vocab_lookup_params_cat_get(vq_session* h, uint32_t type, uint32_t index,
                                               uint32_t position, uint32_t category,
                                               char* text);
int vqi_defn_fuzzy_vocab_lookup_params_cats_delete_all(vq_session* h, uint32_t type,
                                                       uint32_t index, uint32_t position);

/* ------------------------------------------------------------------------
** Surfaced definitions (tmdefsurf.cc)
*/

int vqi_defn_surfaced_count_get(vq_session* h, uint32_t type, uint32_t* count);
int vqi_defn_surfaced_count_get_by_locale(vq_session* h, uint32_t type, int32_t code,
                                          uint32_t* count);
int vqi_defn_surfaced_index_get(vq_session* h, uint32_t type, uint32_t position,
                                uint32_t* index);
/* name: VQ_SHORT_TEXT_SIZE bytes. */
int vqi_defn_surfaced_name_get(vq_session* h, uint32_t type, uint32_t position, char* name);

#endif /* VQI_DEFN_H */
