/*
** The metadata item (vq_zmei_item): one knowledge-base object (a library,
** a data type or a definition) named for the operations that copy, replace
** and compare objects between two knowledge bases, with the name and the
** locale it gets in the target. Callers pass arrays of pointers to items.
*/
#ifndef VQI_ZMEI_H
#define VQI_ZMEI_H

#include <stdint.h>

#define VQ_ZMEI_NAME_BUFFER 16385
struct vq_zmei_item {
  char name[VQ_ZMEI_NAME_BUFFER];      /* the object's name */
  char new_name[VQ_ZMEI_NAME_BUFFER];  /* its name in the target; empty for none */
  uint32_t flags;
  uint32_t kind;                       /* 0..5 library types, 6 data type, 7.. definitions */
  uint32_t locale_code;                /* the object's locale */
  uint32_t new_locale_code;            /* its locale in the target; -1 for the same */
};
typedef struct vq_zmei_item vq_zmei_item;

/* Item kinds beyond the library types 0..5 (VQ_LIB_*). */
#define VQ_ZMEI_KIND_DATATYPE 6
#define VQ_ZMEI_KIND_CASE 7
#define VQ_ZMEI_KIND_EXTRACTION 8
#define VQ_ZMEI_KIND_LANGUAGE_GUESS 12
#define VQ_ZMEI_KIND_MATCH 13
#define VQ_ZMEI_KIND_PARSE 14

/* Flags: set on library items by the prerequisite lists; consulted when a
** referenced library is renamed. */
#define VQ_ZMEI_FLAG_LIBRARY 0x1u
#define VQ_ZMEI_FLAG_RENAMED_REF 0x2u

/* New locale code: the object keeps its locale. */
#define VQ_ZMEI_SAME_LOCALE 0xFFFFFFFFu

/* The locale an item's object goes to: its new locale code, or its own
** locale code when the new one is VQ_ZMEI_SAME_LOCALE. */
static inline int32_t vqi_zmei_target_locale(const vq_zmei_item* item) {
  return (int32_t)(item->new_locale_code == VQ_ZMEI_SAME_LOCALE ? item->locale_code
                                                                : item->new_locale_code);
}

/* ------------------------------------------------------------------------
** Definitions between two knowledge bases (tmdefcmp.cc). Handle A (h)
** receives what handle B (other, source) gives; the items describe what
** is being copied and under which names. Difference levels: 0 the same,
** 1 different settings, names or lists, 2 different in a way that touches
** what depends on the definition or on the copy.
*/

struct vq_session;
struct vq_defn;
struct vq_xml;

/* Compares definition a (in h) with b (in other); *level only rises (it
** starts at the value passed in). 0 or the first failure, *level holding
** what was found before it.
**
** Two strategies, in this order. The structure (the data type, the
** objects the items replace, the token structure and the tokens'
** references) is compared first, because any of its differences decides
** level 2, the highest, and then nothing the settings or lists could show
** changes the answer: the comparison ends there, without walking a list
** or comparing a type part. Only a definition whose structure agrees has
** its settings, lists, tokens, comments and type part compared, each
** raising the level to 1 or passing on a referenced object's level.
** defn_compare_test.cc holds the level of each kind of difference, and
** fuzz/fuzz_match_zmei.cc compares read definitions with themselves and
** with their copies. */
int vqi_defn_zmei_compare(struct vq_session* h, struct vq_session* other, const struct vq_defn* a,
                          const struct vq_defn* b, vq_zmei_item** items, uint32_t item_count,
                          uint32_t* level);
/* Searches the items for an object of kind named name (byte for byte),
** from the loaded locale at locale_index up its parents: an item whose
** new locale code is the locale looked at gives *flag (its flag 0x2 as 0
** or 1) and *new_name (may be none to ask only); a definition kind (7, 8,
** 12, 14) whose own array in the locale holds that name ends the search
** with flag 0; for other kinds only the items count. Always 0. */
int vqi_defn_zmei_item_find(struct vq_session* h, int32_t locale_index, const char* name,
                            vq_zmei_item** items, uint32_t item_count, uint32_t kind,
                            uint32_t* flag, const char** new_name);
/* *flag 1 when the definition (kind's type, index in h's current locale)
** is among the items with flag 0x2. 0 (index -1 included), -1 for a kind
** other than 7, 8, 12, 14, or the fetch's failure. */
int vqi_defn_zmei_ref_check(struct vq_session* h, uint32_t index, uint32_t kind,
                            vq_zmei_item** items, uint32_t item_count, uint32_t* flag);
/* *flag 1 when the reference index_a (in h) and index_b (in other) name
** different definitions once the items' renames are applied. 0, -1 for a
** bad kind, or a fetch's failure (A's first). */
int vqi_defn_zmei_ref_compare(struct vq_session* h, struct vq_session* other, uint32_t index_a,
                              uint32_t index_b, uint32_t kind, vq_zmei_item** items,
                              uint32_t item_count, uint32_t* flag);
/* Renames the "Datatype" property of a definition element written from
** source when an item (kind 6) found from target's current locale upward
** gives the data type a new name. 0 or the failure. */
int vqi_defn_zmei_datatype_copy(struct vq_session* target, struct vq_session* source,
                                struct vq_xml* element, vq_zmei_item** items,
                                uint32_t item_count);
/* *flag 1 for a gender, match or standardization definition without a
** tokenizing definition whose one active token is named as its data type.
** 0 or the data-type fetch's failure. */
int vqi_defn_datatype_token_only(struct vq_session* h, const struct vq_defn* defn,
                                 uint32_t* flag);

/* The generic bodies of the type families' zmei back ends. */

/* *result := the level of definition (type, index) of h against
** (type, other_index) of other, each in its handle's current locale. */
int vqi_defn_zmei_compare_by_index(struct vq_session* h, struct vq_session* other, uint32_t type,
                                   uint32_t index, uint32_t other_index, vq_zmei_item** items,
                                   uint32_t item_count, uint32_t* result);
/* Copies source's definition (type, source_index) into h's current locale
** as a new definition named object_name (caller's encoding; none or empty
** keeps the source's name): the data type carried over and the names the
** items rename rewritten. *target_index: the new index, -1 on failure. */
int vqi_defn_zmei_copy(struct vq_session* h, struct vq_session* source, uint32_t type,
                       uint32_t source_index, const char* object_name, vq_zmei_item** items,
                       uint32_t item_count, uint32_t* target_index);
/* A type's own step of a copy, run on the definition element written from
** the source after the data type is carried over and before the names are
** rewritten (locale_code: the one vqi_xml_zmei_rename gets); it rewrites
** what the generic rewrite keeps. 0 or the failure, which ends the copy. */
typedef int (*vq_zmei_copy_prepare_fn)(struct vq_session* h, struct vq_xml* element,
                                       vq_zmei_item** items, uint32_t item_count,
                                       uint32_t locale_code);
/* As vqi_defn_zmei_copy, with the type's own step (none: no step). */
int vqi_defn_zmei_copy_with(struct vq_session* h, struct vq_session* source, uint32_t type,
                            uint32_t source_index, const char* object_name, vq_zmei_item** items,
                            uint32_t item_count, vq_zmei_copy_prepare_fn prepare,
                            uint32_t* target_index);
/* Reads source's definition (type, source_index) into h's existing
** definition (type, target_index), which keeps h's current locale; no
** renaming and no data-type carry-over. */
int vqi_defn_zmei_replace(struct vq_session* h, struct vq_session* source, uint32_t type,
                          uint32_t target_index, uint32_t source_index);
/* The file name of the locale that holds the definition and the
** definition's name, each into the caller's 1028 bytes (session encoding). */
int vqi_defn_zmei_filename_get(struct vq_session* h, uint32_t type, uint32_t index, char* buffer);
int vqi_defn_zmei_objname_get(struct vq_session* h, uint32_t type, uint32_t index, char* buffer);

#endif /* VQI_ZMEI_H */
