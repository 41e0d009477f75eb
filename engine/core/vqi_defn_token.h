/*
** Definition tokens: the token record of extraction, gender-analysis,
** match, parse and standardization definitions (tmdeftokrec.cc), the two token
** lists a definition holds (tmdeftoklist.cc), and the per-token operations of
** the token-based type modules (their placeholders in tmdeftokpart.cc).
**
** A token record has a common part, kept here, and a type part that
** belongs to the module of the owning definition's type and is reached
** only through the type dispatch below. The common part holds the token's
** name, its link to the data-type token of the same name, two ordered
** lists of library references (regex libraries and scheme instances, each
** entry with a sensitivity range), the automatic-uppercasing switch, the
** separator switch and text, and a format level.
**
** Ownership: a token owns its arrays and its type part. Each list entry
** holds one reference on its library in the library manager, taken when
** the entry is made or copied and given back when it is released, unless
** the caller asks for a copy or release without references.
**
** Locking: no operation here takes a lock. The caller holds the
** knowledge-base write lock, as the definitions store's modify protocol
** and its definition reads do.
**
** The list operations (vqi_defn_token_at ... vqi_defn_shelved_tokens_write)
** work on a definition record (vq_defn, vqi_defn.h). They rely on these
** fields of it: type, name, version, locale_code, datatype_index,
** tokenize_defn_index, tokens and shelved_tokens (both vq_defn_token_list).
*/
#ifndef VQI_DEFN_TOKEN_H
#define VQI_DEFN_TOKEN_H

#include <stdint.h>

#include "vqi_session.h"

struct vq_defn;
struct vq_xml;
struct vq_zmei_item;

/* Token indexes from this base address the shelved list. */
#define VQ_DEFN_SHELVED_BASE 32u

/* Field sizes, terminator included. */
#define VQ_DEFN_TOKEN_NAME_MAX 320
#define VQ_DEFN_TOKEN_NAME_BUFFER 321
#define VQ_DEFN_TOKEN_SEP_MAX 64
#define VQ_DEFN_TOKEN_SEP_BUFFER 65
/* The buffer the separator is exported into: 64 bytes of text and the
** widest terminator of a session encoding. */
#define VQ_DEFN_TOKEN_SEP_GET_BUFFER 68
/* The buffer a scheme entry's name is exported into. */
#define VQ_DEFN_TOKEN_SCHEME_NAME_BUFFER 4100

/* The type of a released token record. */
#define VQ_DEFN_TOKEN_FREED 0xFFFFFFFEu
/* Data-type token index while unresolved. */
#define VQ_DEFN_TOKEN_UNRESOLVED (-1)

/* Directions of vqi_defn_token_move. */
#define VQ_DEFN_TOKEN_TO_SHELVED 0u
#define VQ_DEFN_TOKEN_TO_ACTIVE 1u

/* Scheme options word of a scheme instance. None of the three output bits
** means exact output; of several, upper wins over lower, lower over proper. */
#define VQ_SCHEME_ELEMENT 0x01u          /* element scheme (clear: phrase) */
#define VQ_SCHEME_CASE_INSENSITIVE 0x02u /* case-insensitive lookup */
#define VQ_SCHEME_OUTPUT_UPPER 0x20u
#define VQ_SCHEME_OUTPUT_LOWER 0x40u
#define VQ_SCHEME_OUTPUT_PROPER 0x80u

/* Range given to entries read from a file without range columns. */
#define VQ_DEFN_TOKEN_RANGE_HIGH_DEFAULT 100u
#define VQ_DEFN_TOKEN_RANGE_LOW_DEFAULT 50u

/* The token's documents. */
#define VQ_TOKEN_FILE_TYPE "Token"
#define VQ_TOKEN_GENDER_FILE_TYPE "Parse Substring"
#define VQ_TOKEN_SHELVED_FILE_TYPE "Shelved Token"
#define VQ_TOKEN_FILE_VERSION "7.0"
#define VQ_TOKEN_SHELVED_FILE_VERSION "9.5"
#define VQ_TOKEN_PROPS_VERSION "9.0"
#define VQ_TOKEN_REGEXLIBS "Regexlibs"
#define VQ_TOKEN_SCHEMES "Stdz Schemes"
#define VQ_TOKEN_LIST_VERSION "7.0"

/* Catalogue messages. */
#define VQ_MSG_TOKEN_NAME_EMPTY 86   /* type name, definition name, token name */
#define VQ_MSG_TOKEN_NAME_UNKNOWN 87 /* token name, data-type name, type name, definition name */
#define VQ_MSG_TOKEN_REGEXLIB 88     /* library name, token name, type name, definition name */
#define VQ_MSG_TOKEN_SCHEME 89       /* scheme name, token name, type name, definition name */
#define VQ_MSG_TOKEN_INDEX 194       /* type name, definition name, token index */

/* A sensitivity range; either value may be -1, stored as given. */
typedef struct vq_sens_range {
  uint32_t low;
  uint32_t high;
} vq_sens_range;

/* One token. */
typedef struct vq_defn_token {
  uint32_t type;                        /* vq_defn_type of the owner; VQ_DEFN_TOKEN_FREED */
  char name[VQ_DEFN_TOKEN_NAME_BUFFER]; /* UTF-8, at most 320 bytes */
  int32_t datatype_token_index;         /* -1 while unresolved */
  uint32_t regexlib_count;
  uint32_t* regexlibs;            /* regex-library indexes (library type 3) */
  vq_sens_range* regexlib_ranges; /* one per entry, or none at all */
  uint32_t automatic_uppercasing; /* 1 on (default), 0 off */
  uint32_t scheme_count;
  uint32_t* schemes;                        /* scheme-instance indexes (library type 4) */
  vq_sens_range* scheme_ranges;             /* one per entry */
  uint32_t* scheme_disable_phonetics;       /* one per entry, as given */
  uint32_t use_separator;                   /* 1 (default) or 0 */
  char separator[VQ_DEFN_TOKEN_SEP_BUFFER]; /* default " " */
  uint32_t format_level;                    /* 0; gender tokens with format-9 settings: 9 */
  void* part;                               /* type part, owned by the type module; none */
} vq_defn_token;

/* A list of tokens: a contiguous array, in token order. A record's address
** is valid until the next change of its list. */
typedef struct vq_defn_token_list {
  uint32_t count;
  vq_defn_token* items; /* count records (heap), none when count is 0 */
} vq_defn_token_list;

/* ------------------------------------------------------------------------
** The token record (tmdeftokrec.cc). All take the handle first and return 0,
** a positive warning or a negative code.
*/

/* Sets the common defaults for a definition type, then the type part's
** initialisation (types 2, 6, 7, 9). The record needs no prior state. */
int vqi_defn_token_init(vq_session* h, uint32_t type, vq_defn_token* token);
/* Releases the type part and both lists (references given back unless
** keep_refs) and leaves the record released (type VQ_DEFN_TOKEN_FREED). */
int vqi_defn_token_free(vq_session* h, vq_defn_token* token, uint32_t keep_refs);
/* Copies src into dst, which holds nothing yet (initialised or released).
** Each copied library index takes one more reference unless no_refs. On
** failure dst is released (same flag) and the failure returned. */
int vqi_defn_token_copy(vq_session* h, vq_defn_token* dst, const vq_defn_token* src,
                        uint32_t no_refs);
/* Stores name (cut to 320 bytes) and resolves the data-type token index
** against defn's data type. -300 with message 86 (empty) or 87 (no such
** token); the name stays stored. */
int vqi_defn_token_name_resolve(vq_session* h, const char* name, const struct vq_defn* defn,
                                vq_defn_token* token);

/* Regex-library list. name is converted from the session encoding when
** flags has VQ_STR_CONVERT. */
int vqi_defn_token_regexlib_append(vq_session* h, vq_defn_token* token, const char* name,
                                   uint32_t high, uint32_t low, uint32_t flags);
int vqi_defn_token_regexlib_replace(vq_session* h, vq_defn_token* token, uint32_t entry,
                                    const char* name, uint32_t high, uint32_t low, uint32_t flags);
int vqi_defn_token_regexlibs_release(vq_session* h, vq_defn_token* token, uint32_t keep_refs);

/* Scheme list. */
int vqi_defn_token_scheme_append(vq_session* h, vq_defn_token* token, const char* name,
                                 uint32_t options, uint32_t disable_phonetics, uint32_t high,
                                 uint32_t low, uint32_t flags);
/* name: VQ_DEFN_TOKEN_SCHEME_NAME_BUFFER bytes. */
int vqi_defn_token_scheme_entry_get(vq_session* h, const vq_defn_token* token, uint32_t entry,
                                    uint32_t flags, char* name, uint32_t* options);
int vqi_defn_token_scheme_entry_set(vq_session* h, vq_defn_token* token, uint32_t entry,
                                    const char* name, uint32_t options, uint32_t disable_phonetics,
                                    uint32_t high, uint32_t low, uint32_t flags);
int vqi_defn_token_schemes_release(vq_session* h, vq_defn_token* token, uint32_t keep_refs);

/* Separator. buffer of sep_get holds VQ_DEFN_TOKEN_SEP_GET_BUFFER bytes. */
int vqi_defn_token_sep_get(vq_session* h, const vq_defn_token* token, char* buffer, uint32_t flags);
int vqi_defn_token_sep_set(vq_session* h, vq_defn_token* token, const char* text, uint32_t flags);
int vqi_defn_token_use_sep_flag_get(vq_session* h, const vq_defn_token* token, uint32_t* flag);
int vqi_defn_token_use_sep_flag_set(vq_session* h, vq_defn_token* token, uint32_t flag);

/* File form. read: fills an initialised token from the document embedded
** by include position of element (the definition's document). write: adds
** the token's document to parent (active or, with shelved, shelved form);
** position is the token's position in its list. */
int vqi_defn_token_read(vq_session* h, const struct vq_defn* defn, const struct vq_xml* element,
                        int32_t position, vq_defn_token* token);
int vqi_defn_token_write(vq_session* h, const struct vq_defn* defn, struct vq_xml* parent,
                         uint32_t position, const vq_defn_token* token, uint32_t shelved);

/* Between two knowledge bases: h holds a, other holds b. */
int vqi_defn_token_zmei_compare(vq_session* h, vq_session* other, const vq_defn_token* a,
                                const vq_defn_token* b, uint32_t type, struct vq_zmei_item** items,
                                uint32_t item_count, uint32_t* level);
int vqi_defn_token_zmei_refs_check(vq_session* h, vq_session* other, const vq_defn_token* token,
                                   uint32_t type, struct vq_zmei_item** items, uint32_t item_count,
                                   uint32_t* flag);

/* ------------------------------------------------------------------------
** The token lists of a definition (tmdeftoklist.cc)
*/

/* The record the index addresses (shelved from VQ_DEFN_SHELVED_BASE);
** -800 with message 194 when none. */
int vqi_defn_token_at(vq_session* h, struct vq_defn* defn, uint32_t index, vq_defn_token** out);
/* Appends an initialised token to the active list; *index its position.
** A name (when given, not empty) is resolved; its failure is returned and
** the token stays appended. */
int vqi_defn_token_append(vq_session* h, struct vq_defn* defn, const char* name, uint32_t* index);
int vqi_defn_token_remove(vq_session* h, struct vq_defn* defn, uint32_t index);
/* direction VQ_DEFN_TOKEN_TO_ACTIVE or VQ_DEFN_TOKEN_TO_SHELVED; *index
** (optional) the token's position in the target list, -1 when no token of
** that name is in the source list (result 0). */
int vqi_defn_token_move(vq_session* h, struct vq_defn* defn, const char* name, uint32_t direction,
                        uint32_t* index);
int vqi_defn_tokens_copy(vq_session* h, struct vq_defn* target, const struct vq_defn* source,
                         uint32_t no_refs);
int vqi_defn_shelved_tokens_copy(vq_session* h, struct vq_defn* target,
                                 const struct vq_defn* source, uint32_t no_refs);
int vqi_defn_tokens_free(vq_session* h, struct vq_defn* defn, uint32_t no_refs);
int vqi_defn_shelved_tokens_free(vq_session* h, struct vq_defn* defn, uint32_t no_refs);
int vqi_defn_tokens_free_all(vq_session* h, struct vq_defn* defn);
/* Reads the active ("Token", "Parse Substring") or shelved ("Shelved
** Token") tokens of a definition element, each result through the
** store's load-result note (vqi_defn_load_result_note). */
int vqi_defn_tokens_read(vq_session* h, struct vq_defn* defn, const struct vq_xml* element);
int vqi_defn_shelved_tokens_read(vq_session* h, struct vq_defn* defn, const struct vq_xml* element);
int vqi_defn_tokens_write(vq_session* h, struct vq_xml* element, const struct vq_defn* defn);
int vqi_defn_shelved_tokens_write(vq_session* h, struct vq_xml* element,
                                  const struct vq_defn* defn);
/* Operations on a bare list, for holders other than a definition. */
void vqi_defn_token_list_init(vq_defn_token_list* list);
int vqi_defn_token_list_free(vq_session* h, vq_defn_token_list* list, uint32_t no_refs);
int vqi_defn_token_list_copy(vq_session* h, vq_defn_token_list* target,
                             const vq_defn_token_list* source, uint32_t no_refs);

/* Provided by the definitions store (type dispatch, vqi_defn.h), called by
** vqi_defn_tokens_read: the tokens check of extraction and parse
** definitions, and the load-result note. */
int vqi_defn_tokens_check(vq_session* h, struct vq_defn* defn);
int vqi_defn_load_result_note(vq_session* h, struct vq_defn* defn, int result, int* note);

/* ------------------------------------------------------------------------
** The per-token operations of the type modules, reached by type from the
** record operations above. Types 2, 6, 7 and 9 supply all of them, type 1
** only compare (always equal) and refs check (nothing found). Until a type
** module is built its functions are placeholders in tmdeftokpart.cc (the type
** part stays none); the module takes them over by deleting its line there.
** The declarations below name them vqi_<word>_defn_token_<op>.
**
** init: the type part's defaults. free: releases it (library references
** given back unless keep_refs). copy: deep copy into a dst whose part is
** none (references counted unless no_refs). read: from the token's own
** document (a positive result is a note). write: into the token's
** document. compare: raises *level (0, 1, 2). refs_check: sets *flag when a
** library the part references is among the metadata items.
*/
#define VQI_DEFN_TOKEN_ZMEI_OPS_DECLARE(word)                                                 \
  int vqi_##word##_defn_token_compare(vq_session* h, vq_session* other,                       \
                                      const vq_defn_token* token,                             \
                                      const vq_defn_token* other_token,                       \
                                      struct vq_zmei_item** items, uint32_t item_count,       \
                                      uint32_t* level);                                       \
  int vqi_##word##_defn_token_refs_check(vq_session* h, vq_session* other,                    \
                                         const vq_defn_token* token,                          \
                                         struct vq_zmei_item** items, uint32_t item_count,    \
                                         uint32_t* flag);
#define VQI_DEFN_TOKEN_DOC_OPS_DECLARE(word)                                                  \
  int vqi_##word##_defn_token_read(vq_session* h, const struct vq_defn* defn,                 \
                                   const struct vq_xml* doc, vq_defn_token* token);           \
  int vqi_##word##_defn_token_write(vq_session* h, struct vq_xml* doc,                        \
                                    const vq_defn_token* token);
#define VQI_DEFN_TOKEN_OPS_DECLARE(word)                                                      \
  int vqi_##word##_defn_token_init(vq_session* h, vq_defn_token* token);                      \
  int vqi_##word##_defn_token_free(vq_session* h, vq_defn_token* token, uint32_t keep_refs);  \
  int vqi_##word##_defn_token_copy(vq_session* h, vq_defn_token* dst,                         \
                                   const vq_defn_token* src, uint32_t no_refs);               \
  VQI_DEFN_TOKEN_DOC_OPS_DECLARE(word)                                                        \
  VQI_DEFN_TOKEN_ZMEI_OPS_DECLARE(word)

VQI_DEFN_TOKEN_OPS_DECLARE(gender)
VQI_DEFN_TOKEN_OPS_DECLARE(match)
VQI_DEFN_TOKEN_OPS_DECLARE(stdzn)

/* Parse tokens: reset initialises the part and releases what it held. */
int vqi_parse_defn_token_reset(vq_session* h, vq_defn_token* token);
int vqi_parse_defn_token_copy(vq_session* h, vq_defn_token* dst, const vq_defn_token* src);
VQI_DEFN_TOKEN_DOC_OPS_DECLARE(parse)
VQI_DEFN_TOKEN_ZMEI_OPS_DECLARE(parse)

/* Extraction tokens: compare and refs check only. */
VQI_DEFN_TOKEN_ZMEI_OPS_DECLARE(extraction)

/* ------------------------------------------------------------------------
** Placeholder token parts, which tmdeftokpart.cc defines from the word of each
** token kind until its type module is built. The module then deletes the
** kind's line there and defines the same functions (names and signatures
** as declared above) with its real token part.
**
** VQI_DEFN_TOKEN_ZMEI_PLACEHOLDER(word): compare finds no difference (the
** level stays); refs_check finds no reference (*flag 0). Both return 0.
** Final for extraction tokens, which have no part.
**
** VQI_DEFN_TOKEN_DOC_PLACEHOLDER(word): read and write take and give
** nothing. Both return 0.
**
** VQI_DEFN_TOKEN_PART_PLACEHOLDER(word): a kind with no token part yet:
** init, free and copy leave the part none (dst's part for copy), then the
** two groups above. Each returns 0.
*/
#define VQI_DEFN_TOKEN_ZMEI_PLACEHOLDER(word)                                                 \
  int vqi_##word##_defn_token_compare(vq_session* h, vq_session* other,                       \
                                      const vq_defn_token* token,                             \
                                      const vq_defn_token* other_token,                       \
                                      struct vq_zmei_item** items, uint32_t item_count,       \
                                      uint32_t* level) {                                      \
    (void)h;                                                                                  \
    (void)other;                                                                              \
    (void)token;                                                                              \
    (void)other_token;                                                                        \
    (void)items;                                                                              \
    (void)item_count;                                                                         \
    (void)level;                                                                              \
    return 0;                                                                                 \
  }                                                                                           \
  int vqi_##word##_defn_token_refs_check(vq_session* h, vq_session* other,                    \
                                         const vq_defn_token* token,                          \
                                         struct vq_zmei_item** items, uint32_t item_count,    \
                                         uint32_t* flag) {                                    \
    (void)h;                                                                                  \
    (void)other;                                                                              \
    (void)token;                                                                              \
    (void)items;                                                                              \
    (void)item_count;                                                                         \
    *flag = 0;                                                                                \
    return 0;                                                                                 \
  }

#define VQI_DEFN_TOKEN_DOC_PLACEHOLDER(word)                                                  \
  int vqi_##word##_defn_token_read(vq_session* h, const struct vq_defn* defn,                 \
                                   const struct vq_xml* doc, vq_defn_token* token) {          \
    (void)h;                                                                                  \
    (void)defn;                                                                               \
    (void)doc;                                                                                \
    (void)token;                                                                              \
    return 0;                                                                                 \
  }                                                                                           \
  int vqi_##word##_defn_token_write(vq_session* h, struct vq_xml* doc,                        \
                                    const vq_defn_token* token) {                             \
    (void)h;                                                                                  \
    (void)doc;                                                                                \
    (void)token;                                                                              \
    return 0;                                                                                 \
  }

#define VQI_DEFN_TOKEN_PART_PLACEHOLDER(word)                                                 \
  int vqi_##word##_defn_token_init(vq_session* h, vq_defn_token* token) {                     \
    (void)h;                                                                                  \
    token->part = nullptr;                                                                    \
    return 0;                                                                                 \
  }                                                                                           \
  int vqi_##word##_defn_token_free(vq_session* h, vq_defn_token* token, uint32_t keep_refs) { \
    (void)h;                                                                                  \
    (void)keep_refs;                                                                          \
    token->part = nullptr;                                                                    \
    return 0;                                                                                 \
  }                                                                                           \
  int vqi_##word##_defn_token_copy(vq_session* h, vq_defn_token* dst,                         \
                                   const vq_defn_token* src, uint32_t no_refs) {              \
    (void)h;                                                                                  \
    (void)src;                                                                                \
    (void)no_refs;                                                                            \
    dst->part = nullptr;                                                                      \
    return 0;                                                                                 \
  }                                                                                           \
  VQI_DEFN_TOKEN_DOC_PLACEHOLDER(word)                                                        \
  VQI_DEFN_TOKEN_ZMEI_PLACEHOLDER(word)

#endif /* VQI_DEFN_TOKEN_H */
