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

#endif /* VQI_ZMEI_H */
