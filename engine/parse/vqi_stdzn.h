/*
** Standardization definitions (type 9) and pattern-analysis definitions
** (type 8): their type parts as the definitions store keeps them, the
** per-token part of standardization tokens, and the internal services the
** standardize run time and the public families reach them through.
**
**   tmstddef.cc   the standardization type part and token part: defaults,
**                 file form, copy, rebase, compare, reference check
**   tmstdzmei.cc  standardization definitions between two knowledge bases:
**                 copy, replace, prerequisites
**   tmpatdef.cc   the pattern-analysis type part
**   tmpatrn.cc    the pattern analysis, its info object and the
**                 pattern-analysis family's own back ends
**
** Case types: 0 None, 1 Upper, 2 Lower, 3 Proper. Index fields hold -1
** (VQ_DEFN_NONE) for none. Case-definition indexes are relative to the
** locale of the definition that holds them.
*/
#ifndef VQI_STDZN_H
#define VQI_STDZN_H

#include <stddef.h>
#include <stdint.h>

#include "vqi_case.h"

#include "vqi_defn.h"
#include "vqi_session.h"

struct vq_zmei_item;


/* Catalogue messages of the two types. */
#define VQ_MSG_STDZN_CASE_TYPE 90    /* text, type name, definition name */
#define VQ_MSG_STDZN_CASE_DEFN 91    /* case definition, type name, definition name */
#define VQ_MSG_STDZN_TOKEN_CASE 92   /* case definition, token, type name, definition name */
#define VQ_MSG_STDZN_TRANS_LIB 1542  /* library, token, type name, definition name */
#define VQ_MSG_STDZN_TOKENIZER 1975  /* "parse"/"extraction", name, definition name, type name */
#define VQ_MSG_PATRN_NO_LIB 213      /* definition name */
#define VQ_MSG_PATRN_LIB 201         /* library, type name, definition name */

/* File form of the standardization settings. */
#define VQ_STDZN_TRANS_REGEXLIBS "Transformation Regexlibs"
#define VQ_STDZN_PROPS_VERSION "9.0"
#define VQ_STDZN_TRIM_VERSION "9.3"

/*
** The type part of a standardization definition (defn->part). Its first
** field is the one the store's rebase hook view (vq_stdzn_defn_part)
** reaches first; the module rebases all case references itself.
*/
typedef struct vq_stdzn_defn_part_rec {
  uint32_t case_defn_index;      /* Case definition of case_type, -1 none */
  uint32_t case_type;            /* default case of the tokens; 1 Upper */
  uint32_t post_case_defn_index; /* Case definition of post_case_type, -1 none */
  uint32_t post_case_type;       /* case of the whole value after post-processing; 0 */
} vq_stdzn_defn_part_rec;

/*
** The part of a standardization token (token->part). Its first field is
** the one the store's token view (vq_stdzn_token_part_head) names.
*/
typedef struct vq_stdzn_token_part {
  uint32_t case_defn_index;       /* Case definition, -1 none */
  uint32_t trim;                  /* 1: the value is trimmed (default) */
  uint32_t own_case;              /* 1: case_type / case_defn_index are the token's own */
  uint32_t case_type;             /* meaningful while own_case is 1; starts at 0 */
  uint32_t* trans_regexlibs;      /* regex libraries (type 3) in order; heap, owned */
  uint32_t trans_regexlib_count;  /* entries; -1 entries could not be registered */
} vq_stdzn_token_part;

/* The parts of a record or token (none when it has none: a definition of
** another type, or a record whose part could not be made). */
vq_stdzn_defn_part_rec* vqi_stdzn_part(const vq_defn* defn);
vq_stdzn_token_part* vqi_stdzn_token_part(const vq_defn_token* token);

/* The effective case of a token of defn: the token's own when own_case is
** 1, else the definition's. *type and *case_defn (each optional). */
void vqi_stdzn_token_case_get(const vq_defn* defn, const vq_defn_token* token, uint32_t* type,
                              uint32_t* case_defn);

/* Case-type names: "None", "Upper", "Lower", "Proper". by_name compares
** the first six characters; 0 and *type, else -1. name_get: -1 for a type
** outside 0..3. */
int vqi_stdzn_case_type_get_by_name(const char* text, uint32_t* type);
int vqi_stdzn_case_type_name_get(uint32_t type, const char** name);

/* The transformation list of a token for the editing calls. append:
** registers the library name (UTF-8) and appends its index (the index
** taken holds one reference); replace: the entry's reference is given back
** and the new library registered in its place (-1 when that fails, the
** failure returned); clear: every reference given back, list empty. */
int vqi_stdzn_token_trans_append(vq_session* h, vq_defn_token* token, const char* name);
int vqi_stdzn_token_trans_replace(vq_session* h, vq_defn_token* token, uint32_t entry,
                                  const char* name);
void vqi_stdzn_token_trans_clear(vq_session* h, vq_defn_token* token, uint32_t no_refs);

/* ------------------------------------------------------------------------
** Standardization definitions between two knowledge bases (tmstdzmei.cc).
** h receives, source gives; definitions of each handle's current locale.
*/

/* A copy of source's definition under the new name obj (session
** encoding) in h's current locale; *index_dst the new index, -1 on
** failure. Case and parse references are renamed through the items. */
int vqi_stdzn_defn_zmei_copy(vq_session* h, vq_session* source, uint32_t source_index,
                             const char* obj, struct vq_zmei_item** items, uint32_t item_count,
                             uint32_t* index_dst);
/* The definition at target_index takes the properties of source's. */
int vqi_stdzn_defn_zmei_replace(vq_session* h, vq_session* source, uint32_t target_index,
                                uint32_t source_index);
/* The objects the definition needs, as new items (heap records, flag bit 0
** on libraries); *items and *count, or none and 0 on failure. */
int vqi_stdzn_defn_zmei_prereqs_get(vq_session* h, uint32_t index, struct vq_zmei_item*** items,
                                    uint32_t* count);
/* Frees a list of prerequisite items; none is a success. */
int vqi_stdzn_defn_zmei_prereqs_free(vq_session* h, struct vq_zmei_item** items,
                                     uint32_t count);

/* ------------------------------------------------------------------------
** Pattern analysis (tmpatdef.cc, tmpatrn.cc)
*/

/* The type part of a pattern-analysis definition. */
typedef struct vq_patrn_defn_part {
  uint32_t regexlib_index;  /* regex library (type 3), -1 none; one reference held */
} vq_patrn_defn_part;

/* The info object of the public calls (vq_patrn_info in tamsel.h). */
struct vq_patrn_info {
  uint32_t matched;  /* 1 when a rule matched in the last analysis */
};

/* The library index of a pattern-analysis definition, -1 for none. */
uint32_t vqi_patrn_defn_regexlib_of(const vq_defn* defn);

/* Analyses input (UTF-8, at most 1024 bytes) with definition index of the
** current locale into output (VQ_REGEXLIB_TEXT_BUFFER + 3 bytes, UTF-8).
** matched (may be none) receives 1 or 0 when the definition names a
** library, and is left alone otherwise. 0, -800, -704, -705 or the
** library's failure; output empty on failure. */
int vqi_pattern_analyze(vq_session* h, uint32_t index, const char* input, char* output);
int vqi_pattern_analyze_with_info(vq_session* h, uint32_t index, const char* input, char* output,
                                  uint32_t* matched);

#endif /* VQI_STDZN_H */
