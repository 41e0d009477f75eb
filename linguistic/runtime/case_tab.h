/*
** Character tables of an 8-bit character set and the case semantics built
** on them. A case_tab says which bytes are upper-case letters and which of
** those are accented variants, how to upper-case a byte and strip its
** accent, and which lower-case forms and family letters belong to each
** letter. It is built from a short text (one line per letter family, such
** as "Aa Àà Áá" in the set's own bytes), kept in binary form and written
** back as text. A case_semantic adds a case mode and the case shapes each
** word class may take, for the first word of a text and for any word.
*/
#ifndef PM_CASE_TAB_H
#define PM_CASE_TAB_H

#include <stdint.h>

#include "p_file.h"

#ifdef __cplusplus
extern "C" {
#endif

#define CASE_TAB_MAGIC 23093u
#define CASE_SEMANTIC_MAGIC 230983u
#define CASE_BORROWED 0xFFFFFFFFu  /* owner mark: maps and strings are not ours */

typedef struct case_tab {
  uint32_t ref_count;
  uint32_t owner;
  uint32_t id;
  uint8_t* upper_flags;   /* 256: upper-case letters, base and accented */
  uint8_t* accent_flags;  /* 256: accented upper-case variants */
  uint8_t* base_upper;    /* 256: lower forms of a base letter -> the base letter */
  uint8_t* to_upper;      /* 256: listed lower-case bytes -> their partners */
  uint8_t* unaccent;      /* 256: variants -> the family's letter in the same case */
  uint32_t lower_size;
  char* lower_pool;
  char** lower_of;        /* 256: lower-case forms of each upper-case letter, or NULL */
  uint32_t family_size;
  char* family_pool;
  char** family_of;       /* 256: the family of a base letter (base first), or NULL */
} case_tab;

/* Word classes and the codes of a rule. */
#define CASE_CLASS_UPPER 0
#define CASE_CLASS_START_UPPER 1
#define CASE_CLASS_LOWER 2
#define CASE_CLASS_DIGIT 3
#define CASE_CLASSES 10
#define CASE_CODE_UPPER 0
#define CASE_CODE_START_UPPER 1
#define CASE_CODE_LOWER 2
#define CASE_CODE_PN 6
#define CASE_CODE_RULE_END 8
#define CASE_CODE_LIST_END 9

#define CASE_INVARIANT 0
#define CASE_STANDARD 1
#define CASE_LOWER_AMBIGUOUS 2

typedef struct case_semantic {
  uint32_t ref_count;
  uint32_t owner;
  uint32_t mode;
  case_tab* table;
  uint32_t any_offsets[CASE_CLASSES];
  uint32_t any_count;
  uint32_t* any_codes;
  uint32_t first_offsets[CASE_CLASSES];
  uint32_t first_count;
  uint32_t* first_codes;
  char* tags[CASE_CLASSES];
  uint32_t* tag_values;  /* 10, 100000001 when created */
} case_semantic;

/* Flags 0, the three maps identity, no strings. */
case_tab* init_case_tab(void);
/* The text form from the handle's position, up to an empty line, a line
** starting with a space or the end. */
case_tab* build_case_tab(vstream* vs);
void write_case_tab(vstream* vs, const case_tab* t);
/* Another version is reported ("ADD MESSAGE.") and the empty table comes
** back all the same. */
case_tab* read_case_tab(vstream* vs);
void write_case_tab_txt(vstream* vs, const case_tab* t);
void rm_case_tab(case_tab* t);

case_semantic* init_case_semantic(void);
/* The mode line, the case table text and the rule lines. */
case_semantic* parse_case_semantic(vstream* vs);
/* NULL after the ERROR "Unable to open %s." */
case_semantic* read_case_semantic_file(const char* name);
void write_case_semantic(vstream* vs, const case_semantic* cs);
/* An unknown version is reported ("Unknown version.") and an empty object
** comes back. */
case_semantic* read_case_semantic(vstream* vs);
void rm_case_semantic(case_semantic* cs, uint32_t owner);
/* 0 when every byte is upper-case (also for ""), 1 when only the first is,
** 2 otherwise. */
uint32_t word_case_semantic(const char* word, const case_semantic* cs);

#ifdef __cplusplus
}
#endif
#endif /* PM_CASE_TAB_H */
