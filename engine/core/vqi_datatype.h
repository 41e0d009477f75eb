/*
** Data types: the named, ordered token lists of a locale (tmdtype.cc), and
** their files (tmdtfile.cc).
**
** A data type names a kind of value ("Name", "Address", "Phone") and lists
** the parts of such a value, its tokens, in order. Every loaded locale keeps
** its own data types in a vq_datatype_store (embedded in its vq_mrl_locale
** entry); a run-time handle also sees the data types that the locale
** inherits from its ancestors through the store's inherited list of
** (loaded-locale index, own position) pairs. Edit handles leave that list
** empty and address an ancestor's own data type as parent steps times 256
** plus its position (VQ_DATATYPE_PARENT_STEP).
**
** Ownership: the store owns its records (heap memory, shared by every
** handle of the knowledge base); a record owns its token array and its
** comments document. Adding a data type may move the own array, so a
** record's address is valid only while the knowledge-base write lock is
** held or while nothing is added to that locale.
**
** On disk each data type is a "Datatype" document of its own; the locale's
** "Locale Settings" file refers to it by file name (include "Datatype",
** kind 2) or embeds it (kind 1).
*/
#ifndef VQI_DATATYPE_H
#define VQI_DATATYPE_H

#include <stdint.h>

#include "vqi_session.h"

struct vq_mrl_locale;
struct vq_xml;
struct vq_lock;
struct vq_zmei_item;

/* Field sizes, terminator included. */
#define VQ_DATATYPE_NAME_MAX 320
#define VQ_DATATYPE_NAME_BUFFER 321
#define VQ_DATATYPE_TEXT_MAX 1024
#define VQ_DATATYPE_TEXT_BUFFER 1025
#define VQ_DATATYPE_OWNER_MAX 320
#define VQ_DATATYPE_OWNER_BUFFER 321
/* Tokens one data type takes through token add (files may hold more). */
#define VQ_DATATYPE_TOKEN_MAX 32
/* Characters the name and token-text checks accept. */
#define VQ_DATATYPE_CHECK_CHARS 80
/* Edit-mode addressing: parent steps in bits 8 and up. */
#define VQ_DATATYPE_PARENT_STEP 256
/* No data type, no token. */
#define VQ_DATATYPE_NONE 0xFFFFFFFFu
/* Size of a data type's file name, terminator included. */
#define VQ_DATATYPE_FILE_NAME_SIZE 1100

/* Result of a name or token text already used (the checks below). */
#define VQ_E_DT_IN_USE (-807)

/* The data-type name the comma check names when it is given none. */
#define VQ_DATATYPE_UNKNOWN_NAME "UKNOWN"

/* The document of one data type. */
#define VQ_DATATYPE_FILE_TYPE "Datatype"
#define VQ_DATATYPE_FILE_VERSION "7.0"
#define VQ_DATATYPE_OWNER_VERSION "9.0"
#define VQ_DATATYPE_INCLUDE "Datatype"

/* Reference flags and file flags of vqi_datatype_locale_ref_write. */
#define VQ_DT_REF_ADD 0x01u          /* add a named reference */
#define VQ_DT_REF_STORED_ONLY 0x10u  /* no reference for a data type not stored */
#define VQ_DT_REF_UNLESS_PRESENT 0x20u /* no reference when one of that file name is there */
#define VQ_DT_FILE_WRITE 0x01u       /* write the data type's own file */
#define VQ_DT_FILE_STORED_ONLY 0x10u /* nothing at all for a data type not stored */
#define VQ_DT_FILE_KEEP 0x20u        /* do not rewrite an existing file */

/* Catalogue messages of the data-type modules. */
#define VQ_MSG_DT_MEMORY 29            /* the text of what was being allocated */
#define VQ_MSG_DT_EMPTY_ARG 57         /* "'%s' is empty.": the argument's name */
#define VQ_MSG_DT_TOKEN_INDEX 163      /* data-type name, token index */
#define VQ_MSG_DT_TOKEN_LIMIT 164      /* 32, data-type name */
#define VQ_MSG_DT_NAME_EMPTY 165       /* none */
#define VQ_MSG_DT_NO_ANCESTOR 166      /* none */
#define VQ_MSG_DT_INDEX 167            /* the index */
#define VQ_MSG_DT_TOKEN_DUPLICATE 168  /* text, data-type name */
#define VQ_MSG_DT_TOKEN_COMMA 169      /* text, data-type name or "UKNOWN" */
#define VQ_MSG_DT_NOT_FOUND 170        /* the name */
#define VQ_MSG_DT_NAME_DUPLICATE 1360  /* the name */
#define VQ_MSG_DT_NAME_COMMA 1361      /* the name */
#define VQ_MSG_DT_NAME_LONG 1832       /* none */
#define VQ_MSG_DT_TOKEN_EMPTY 1833     /* none */
#define VQ_MSG_DT_TOKEN_LONG 1834      /* none */

/* One token: its position in the data type and its text (UTF-8). */
typedef struct vq_datatype_token {
  uint32_t index;
  char text[VQ_DATATYPE_TEXT_BUFFER];
} vq_datatype_token;

typedef struct vq_datatype {
  char name[VQ_DATATYPE_NAME_BUFFER];      /* empty after unload */
  char loaded_name[VQ_DATATYPE_NAME_BUFFER]; /* the name read from its file; empty for a new one */
  char example[VQ_DATATYPE_TEXT_BUFFER];
  char owner[VQ_DATATYPE_OWNER_BUFFER];
  uint32_t index;                          /* own position when read or added; -1 after unload */
  uint32_t token_count;
  vq_datatype_token* tokens;               /* token_count entries (heap), or none */
  uint32_t editable;                       /* "Editable" */
  struct vq_xml* comments;                 /* owned; none when there is none */
  uint32_t stored;                         /* 1 when the locale file refers to its own file */
} vq_datatype;

/* An inherited data type: the ancestor's loaded-locale index and the
** position in that ancestor's own array. */
typedef struct vq_datatype_ref {
  uint32_t locale_index;
  uint32_t position;
} vq_datatype_ref;

/* The data types of one loaded locale. */
typedef struct vq_datatype_store {
  vq_datatype* own;            /* own_count records (heap), in file order, new ones appended */
  uint32_t own_count;
  uint32_t own_capacity;
  vq_datatype_ref* inherited;  /* run-time handles only; empty on edit handles */
  uint32_t inherited_count;
  uint32_t inherited_capacity;
} vq_datatype_store;

/* ------------------------------------------------------------------------
** The store (tmdtype.cc)
*/

/* Makes an empty store. Returns 0. */
int vqi_datatype_store_init(vq_datatype_store* store);
/* Frees every record, the own array and the inherited list; the store is
** empty afterwards. h frees the comments documents. */
void vqi_datatype_store_free(vq_session* h, vq_datatype_store* store);
/* Appends a cleared record (index = its position, editable 1, stored 0).
** 0 and *out, or -600 (nothing recorded). The array may move. */
int vqi_datatype_append(vq_session* h, vq_datatype_store* store, vq_datatype** out);
/* Drops the record appended last (freeing it). */
void vqi_datatype_remove_last(vq_session* h, vq_datatype_store* store);
/* Empties a record: tokens (count 0) and comments (none) are freed; a
** record with a name also loses its name, example and owner and gets
** index -1. The slot stays in its array. */
void vqi_datatype_free(vq_session* h, vq_datatype* dt);
/* Clears a record in place without freeing (all fields initial). */
void vqi_datatype_clear(vq_datatype* dt);

/* Addressing (run-time: own then inherited; edit: parent steps). *out and
** *owner (each optional) receive the record and the entry that holds it.
** -800 for -1 (no message) or an index past the data types, -603 for a
** missing ancestor. */
int vqi_datatype_resolve(vq_session* h, struct vq_mrl_locale* entry, uint32_t index,
                         vq_datatype** out, struct vq_mrl_locale** owner);
/* The data type of the current locale; no lock taken. */
int vqi_datatype_get(vq_session* h, uint32_t index, vq_datatype** out);
int vqi_datatype_get_by_locale(vq_session* h, int32_t code, uint32_t index, vq_datatype** out);
/* The same under the knowledge-base write lock, kept on success and given
** back by vqi_datatype_release; on failure the lock is given back. */
int vqi_datatype_request(vq_session* h, uint32_t index, vq_datatype** out);
int vqi_datatype_request_by_locale(vq_session* h, int32_t code, uint32_t index,
                                   vq_datatype** out);
int vqi_datatype_release(vq_session* h, vq_datatype* dt);

/* Index of the first data type whose name equals name (UTF-8, any case) in
** the locale of code: own first, then ancestors (edit) or the inherited
** list (run-time). -801 (message 170) when none; *index -1 then. */
int vqi_datatype_index_get_by_name(vq_session* h, int32_t code, const char* name,
                                   uint32_t* index);
/* The first data type of that name in the entry's own array, then in each
** ancestor's own array upwards; -801 (message 170) when none. */
int vqi_datatype_find_by_name(vq_session* h, struct vq_mrl_locale* entry, const char* name,
                              vq_datatype** out);
/* The name checks against the entry's own array. */
int vqi_datatype_name_validate(vq_session* h, struct vq_mrl_locale* entry, const char* name);
/* The same checks with one record that does not count (the one whose
** name is being read again); skip none counts every record. */
int vqi_datatype_name_check_skip(vq_session* h, struct vq_mrl_locale* entry, const char* name,
                                 const vq_datatype* skip);
/* The token-text checks; dt may be none (only the comma check then);
** token is the token whose text is checked (skipped in the duplicate test),
** or none. */
int vqi_datatype_token_validate(vq_session* h, const vq_datatype* dt,
                                const vq_datatype_token* token, const char* text);
/* Builds the entry's inherited list (run-time handles, locales with a
** parent); appends. 0 or -600. */
int vqi_datatype_inherited_list_build(vq_session* h, struct vq_mrl_locale* entry);

/* Metadata-item helpers used when definitions are copied or compared.
** new_name_find: from the loaded locale at locale_index up its parents,
** the first data-type item (kind 6, not of the Global locale) whose new
** locale is the locale looked at and whose name equals name byte for byte
** gives *flag (its flag 0x2, as 0 or 1) and *new_name (the item's text);
** 0 and none when no item matches. name_compare: *level 0 when the other
** handle's data type keeps the name of this one's under the items, else
** 2. */
int vqi_datatype_zmei_new_name_find(vq_session* h, int32_t locale_index, const char* name,
                                    struct vq_zmei_item** items, uint32_t item_count,
                                    uint32_t* flag, const char** new_name);
int vqi_datatype_zmei_name_compare(vq_session* h, vq_session* other, uint32_t index,
                                   uint32_t other_index, struct vq_zmei_item** items,
                                   uint32_t item_count, uint32_t* level);

/* ------------------------------------------------------------------------
** Files (tmdtfile.cc)
*/

/* The file name of a data type of the locale of code: the registry's
** "<iso>CODE.loc", else "<iso>.dat.<name>.loc" (iso lower-cased). buffer
** holds size bytes (VQ_DATATYPE_FILE_NAME_SIZE is enough). */
int vqi_datatype_file_name_get(vq_session* h, int32_t code, const vq_datatype* dt, char* buffer,
                               uint32_t size);

/* Appends every data type that the locale document embeds or refers to
** (includes whose document has the file type "Datatype") to the entry's own
** array, in order, each stored 1. Takes the knowledge-base write lock. The
** first failure ends the reading; what was read before stays. Comments
** documents are detached from locale_document. lock is accepted for the
** loader's convenience and not used: the reader of the locale document
** has already read the referenced files. */
int vqi_datatypes_read(vq_session* h, struct vq_mrl_locale* entry, struct vq_xml* locale_document,
                       struct vq_lock* lock);
/* Fills dt (freed and cleared first, index set) from a "Datatype"
** document, with the name checks against entry's own array. A token text
** that fails the token-text checks ends the reading and is not kept. */
int vqi_datatype_read(vq_session* h, struct vq_mrl_locale* entry, vq_datatype* dt,
                      uint32_t index, struct vq_xml* doc);
/* Reads the entry's own data type at position again from a "Datatype"
** document (index and stored kept). The reading goes into a fresh record
** first: the data type changes only when it succeeds, and its own name
** does not count against it in the name checks. */
int vqi_datatype_reread(vq_session* h, struct vq_mrl_locale* entry, uint32_t position,
                        struct vq_xml* doc);
/* A new "Datatype" document of dt; the caller frees it. */
int vqi_datatype_document_make(vq_session* h, const vq_datatype* dt, struct vq_xml** out);
/* Embeds the document of the entry's data type of index into doc as include
** "Datatype" (kind 1); nothing for an empty name. */
int vqi_datatype_write(vq_session* h, struct vq_mrl_locale* entry, uint32_t index,
                       struct vq_xml* doc);
/* Writes the data type's own file and/or its named reference into a locale
** document as the flags say (VQ_DT_REF_*, VQ_DT_FILE_*). *lock: the
** caller's lock object or none; when one is needed and there is none, one
** is made and handed out (the caller frees it). */
int vqi_datatype_locale_ref_write(vq_session* h, struct vq_mrl_locale* entry, uint32_t index,
                                  uint32_t ref_flags, uint32_t file_flags,
                                  struct vq_xml* locale_document, struct vq_lock** lock);
/* For every own data type of the entry in index order: its file and/or
** reference as vqi_datatype_locale_ref_write writes them, each with a fresh
** lock object freed after it. The first failure is returned. The file
** names of all of them are made first: one that cannot be made (a name
** with '/', '\' or "..") fails the step before anything is written. This
** is the locale writer's data-type step (reference flags 17, file flags
** 49). */
int vqi_datatypes_write(vq_session* h, struct vq_mrl_locale* entry, uint32_t ref_flags,
                        uint32_t file_flags, struct vq_xml* locale_document);
/* Embeds every own data type of the entry (vqi_datatype_write) into doc. */
int vqi_datatypes_embed(vq_session* h, struct vq_mrl_locale* entry, struct vq_xml* doc);

#endif /* VQI_DATATYPE_H */
