/*
** Chopping: the chopper library kind (VQ_LIB_CHOPPER, "Chopping Table"
** files in "chopinfo"), its character table and its rules, the chop engine
** that cuts a UTF-8 text of at most 1024 bytes into words, separators and
** suppressed pieces, the chop results that carry those pieces between the
** modules, and the analysed word lists the morphological analyzer builds
** from them.
**
**   tmchoptb.cc   character table: classes, operations, lookup, editing,
**                 the table part of the file, comparison
**   tmchoprl.cc   rules: flag names, rule creation and editing, the
**                 "Chopping Rules" document, comparison
**   tmchopexpr.cc the prerequisite expression language: syntax check and
**                 compilation into postfix programs
**   tmchoprlapi.cc the back ends of the rule exports
**   tmchoplib.cc  the chopper record, built-in choppers, loader/unloader,
**                 file, metadata calls
**   tmchop.cc     the chop engine (table pass, rule pass, merge, build)
**   tmchopres.cc  chop results, word lists, category item lists, hits
**
** The back ends of the chop, chop-info and chopper exports sit in the file
** of what they reach: the chop and chop info in tmchop.cc, chopper
** records and files in tmchoplib.cc, rules in tmchoprlapi.cc, the table in
** tmchoptb.cc.
**
** Ownership. A library chopper lives in the stub's kind part as a pointer
** to a heap vq_chopper (made at load or create, freed at unload). The two
** built-in choppers are heap vq_chopper records owned by their handle.
** Every function that takes a chopper takes the vq_chopper record.
**
** Threads. A chopper is only read by the chop; it changes only under the
** knowledge-base write lock (vqi_chopper_request / _release). The chop work
** area is the handle's own.
*/
#ifndef VQI_CHOP_H
#define VQI_CHOP_H

#include <stdint.h>

#include "vqi_category.h"
#include "vqi_containers.h"
#include "vqi_library.h"
#include "vqi_locale.h"
#include "vqi_regex.h"
#include "vqi_session.h"
#include "vqi_vault.h"

struct vq_xml;
struct vq_lock;
struct vq_zmei_item;

/* ---- sizes ------------------------------------------------------------- */

#define VQ_CHOP_TEXT_MAX 1024                  /* longest text chopped */
#define VQ_CHOP_TEXT_BUFFER (VQ_CHOP_TEXT_MAX + 1)
#define VQ_CHOP_PIECE_TEXT_SIZE 1028           /* piece text field */
#define VQ_CHOP_STACK_SIZE 32                  /* prerequisite evaluation stack */
#define VQ_CHOP_PENDING_MAX 31                 /* pending operators while compiling */
#define VQ_CHOP_FLAG_COUNT 256
#define VQ_CHOP_FLAG_NAME_MAX 128              /* bytes of a flag name kept */
#define VQ_CHOP_DESC_MAX 83                    /* bytes of an entry description */
#define VQ_CHOP_DESC_BUFFER 84
#define VQ_CHOP_ASCII_ENTRIES 128
#define VQ_CHOP_EMPTY_MATCH_LIMIT 256          /* empty rule matches at one position */

/* Word lists hold at most this many words. */
/* Result of a table finish whose first 128 entries are not 0..127. */
#define VQ_E_CHOP_TABLE_SHAPE (-706)
/* Result of a prerequisite operator that finds too few values. */
#define VQ_E_CHOP_STACK (-602)

#define VQ_WORD_LIST_MAX 128
#define VQ_VOCAB_HIT_WORD_MAX 256

/* ---- classes and operations -------------------------------------------- */

enum {
  VQ_CHOP_CLASS_LETTER = 0,        /* "LETTER/SYMBOL" ("LETTER") */
  VQ_CHOP_CLASS_LOWER = 1,         /* "LOWERCASE LETTER" (internal) */
  VQ_CHOP_CLASS_UPPER = 2,         /* "UPPERCASE LETTER" (internal) */
  VQ_CHOP_CLASS_NUMBER = 3,        /* "NUMBER" */
  VQ_CHOP_CLASS_LEAD_SEP = 4,      /* "LEAD SEPARATOR" */
  VQ_CHOP_CLASS_TRAIL_SEP = 5,     /* "TRAIL SEPARATOR" */
  VQ_CHOP_CLASS_FULL_SEP = 6,      /* "FULL SEPARATOR" */
  VQ_CHOP_CLASS_NULL = 7,          /* "NULL" (internal; no previous character) */
  VQ_CHOP_CLASS_COUNT = 8          /* also the "unknown" answer of a name lookup */
};

enum {
  VQ_CHOP_OPER_USE = 0,
  VQ_CHOP_OPER_TRIM = 1,
  VQ_CHOP_OPER_SUPPRESS = 2,
  VQ_CHOP_OPER_REPLACE = 3,        /* internal; chops as USE */
  VQ_CHOP_OPER_COUNT = 4           /* also the "unknown" answer of a name lookup */
};

/* Piece codes of the passes, one signed byte per byte of the text. */
enum {
  VQ_CHOP_CODE_WORD = 0,
  VQ_CHOP_CODE_SEPARATOR = 1,
  VQ_CHOP_CODE_SUPPRESSED = 2,
  VQ_CHOP_CODE_UNUSED = 3,
  VQ_CHOP_CODE_CONTINUE = 4
};

/* Source types of a chop info. */
enum {
  VQ_CHOP_SOURCE_SEPARATOR = 1,    /* data: the separator's code point */
  VQ_CHOP_SOURCE_RULE = 2,         /* data: the rule id */
  VQ_CHOP_SOURCE_IMPLICIT = 3      /* data: the code point split at */
};

/* Class table: code -> names; name -> code. */
int vqi_chop_class_get_by_name(const char* name, uint32_t* code);  /* 0, or -1 with 8 */
const char* vqi_chop_class_name_get(uint32_t code);                /* first name, none */
int vqi_chop_class_is_public(uint32_t code);
int vqi_chop_oper_get_by_name(const char* name, uint32_t* code);   /* 0, or -1 with 4 */
const char* vqi_chop_oper_name_get(uint32_t code);
int vqi_chop_oper_is_public(uint32_t code);
/* The same under the names the text-library modules use. */
int vqi_chop_class_id_get(const char* name, uint32_t* id);
int vqi_chop_class_listed(uint32_t id);
int vqi_chop_oper_id_get(const char* name, uint32_t* id);
int vqi_chop_oper_listed(uint32_t id);

/* ---- character table ---------------------------------------------------- */

typedef struct vq_chopper_char {
  uint32_t value;                          /* code point */
  char description[VQ_CHOP_DESC_BUFFER];
  uint32_t classification;
  uint32_t operation;
  uint32_t drop;                           /* 1: removed at the next finish */
} vq_chopper_char;
typedef vq_chopper_char vq_chop_char;

/* One implicit-separation matrix: [previous class][current class]. */
typedef uint8_t vq_chop_matrix[VQ_CHOP_CLASS_COUNT][VQ_CHOP_CLASS_COUNT];
extern const vq_chop_matrix vqi_chop_matrix_on;
extern const vq_chop_matrix vqi_chop_matrix_off;

/* A state of the table pass: the piece in progress (VQ_CHOP_STEP_MODE_*)
** times 8 plus the class of the previous character; a step holds the next
** state in its low 5 bits and the code written (CONTINUE when none) above. */
enum {
  VQ_CHOP_STEP_MODE_WORD = 0,
  VQ_CHOP_STEP_MODE_SEPARATOR = 1,
  VQ_CHOP_STEP_MODE_SUPPRESSED = 2,
  VQ_CHOP_STEP_MODE_NONE = 3,
  VQ_CHOP_STEP_STATES = 32,
  VQ_CHOP_STEP_START = VQ_CHOP_STEP_MODE_NONE * 8 + VQ_CHOP_CLASS_NULL,
  VQ_CHOP_FOLLOW_START = 16
};

typedef struct vq_chopper_table {
  uint32_t table_editing;                  /* between set_begin and set_end */
  uint32_t use_table;                      /* "Use Table" */
  uint32_t implicit_separation;            /* "Implicit Separation" */
  uint32_t char_count;                     /* at least 128 once initialised */
  uint32_t char_capacity;                  /* entries allocated */
  vq_chopper_char* chars;                  /* 0..127 by code point, then descending */
  const vq_chop_matrix* separation;        /* the matrix the switch selects */
  uint32_t cjk_split;                      /* the further switch; stays 0 */
  uint8_t ascii_codes[VQ_CHOP_ASCII_ENTRIES]; /* entries 0..127 as the chop reads them:
                                           ** vqi_chop_ascii_code of class and operation,
                                           ** kept with every change of those entries */
  /* The table pass's steps over ASCII bytes, made from the ASCII codes and
  ** the matrix that steps_key holds a copy of (used only while both are
  ** still the table's own): per state of the pass and byte, the next state
  ** and the code written (VQ_CHOP_STEP_*). */
  uint32_t steps_ready;
  uint8_t steps_key[VQ_CHOP_ASCII_ENTRIES + VQ_CHOP_CLASS_COUNT * VQ_CHOP_CLASS_COUNT];
  uint8_t steps[VQ_CHOP_STEP_STATES][VQ_CHOP_ASCII_ENTRIES];
  /* The same two ASCII bytes at a time, made with the steps when the bytes
  ** 1..127 have at most 16 codes: the index of each byte's code, and per
  ** state and pair of indexes (first times 16 plus second) the next state
  ** and the two codes written (the first in the low byte). */
  uint32_t pairs_ready;
  uint8_t pair_class[VQ_CHOP_ASCII_ENTRIES];
  uint8_t pair_next[VQ_CHOP_STEP_STATES][256];
  uint16_t pair_codes[VQ_CHOP_STEP_STATES][256];
  /* Made with the pairs when, as the steps have it, the code written at an
  ** ASCII byte depends on that byte and the one before alone: per index of
  ** the byte before (VQ_CHOP_FOLLOW_START at the first byte) times 16 plus
  ** the index of the byte, the code written there. */
  uint32_t follow_ready;
  uint8_t follow_codes[(VQ_CHOP_FOLLOW_START + 1) * 16];
} vq_chopper_table;

/* Makes the table's steps from its ASCII codes and matrix. */
void vqi_chopper_table_steps_make(vq_chopper_table* table);

/* An ASCII entry as the chop reads it: the class (an unknown one reads as
** a letter) in the low bits, the operation (an unknown one reads as USE)
** above them. */
static inline uint8_t vqi_chop_ascii_code(uint32_t cls, uint32_t op) {
  if (cls >= VQ_CHOP_CLASS_COUNT) cls = VQ_CHOP_CLASS_LETTER;
  if (op != VQ_CHOP_OPER_TRIM && op != VQ_CHOP_OPER_SUPPRESS) op = VQ_CHOP_OPER_USE;
  return (uint8_t)(cls | op << 4);
}
#define VQ_CHOP_ASCII_CLASS(code) ((uint32_t)(code) & 0x0Fu)
#define VQ_CHOP_ASCII_OPER(code) ((uint32_t)(code) >> 4)

/* ---- rules -------------------------------------------------------------- */

enum { VQ_CHOPPER_METHOD_REGEX = 0, VQ_CHOPPER_METHOD_VOCAB = 1 };
enum { VQ_CHOPPER_RULE_BREAK_BEFORE = 1, VQ_CHOPPER_RULE_BREAK_AFTER = 2 };
enum { VQ_CHOPPER_RULE_ERR_VOCAB = 1, VQ_CHOPPER_RULE_ERR_CATEGORY = 2 };

/* Program element types (4 and 5, the parentheses, only while compiling). */
enum {
  VQ_CHOP_OP_AND = 1,
  VQ_CHOP_OP_OR = 2,
  VQ_CHOP_OP_NOT = 3,
  VQ_CHOP_OP_CLOSE = 4,
  VQ_CHOP_OP_OPEN = 5,
  VQ_CHOP_OP_FLAG = 6
};

typedef struct vq_chopper_prereq_op {
  uint32_t type;                           /* VQ_CHOP_OP_* */
  int32_t value;                           /* flag id for VQ_CHOP_OP_FLAG, else -1 */
} vq_chopper_prereq_op;

/* Flag names: at most one name per id. */
typedef struct vq_chopper_flag_table {
  uint8_t free_ids[VQ_CHOP_FLAG_COUNT];    /* 1: the id is unused */
  char* names[VQ_CHOP_FLAG_COUNT];         /* heap name of each used id */
  uint32_t count;                          /* names held */
} vq_chopper_flag_table;

/* What the rule pass knows of the matches of a regular-expression rule
** before it runs the pattern, made when the pattern is compiled. */
enum {
  VQ_CHOP_GATE_FIRST = 1, /* a match may start with this byte */
  VQ_CHOP_GATE_AFTER = 2, /* a match may start right after this byte */
  VQ_CHOP_GATE_SECOND = 4 /* a match may go on with this byte after its first */
};
#define VQ_CHOP_GATE_RUNS 8
/* A set of byte values as a scan of 16 bytes at a time tests it: all the
** bytes; every byte from 0x80 up (high); runs of ASCII values, compared with
** each byte with 0x20 set when fold is 1 (which holds for the other case
** of a letter too, so a few more bytes than the set's); runs of values from
** 0x80 up when high is 0. Lows and spans (high minus low) of the runs,
** ASCII ones first, each value repeated 16 times. */
typedef struct vq_chop_gate_set {
  uint8_t all, high, fold, ascii_runs, high_runs;
  uint8_t low[VQ_CHOP_GATE_RUNS][16];
  uint8_t span[VQ_CHOP_GATE_RUNS][16];
} vq_chop_gate_set;
#define VQ_CHOP_GATE_PREFIXES 8
#define VQ_CHOP_GATE_PREFIX_MAX 8
typedef struct vq_chopper_rule_gate {
  const struct pcre2_real_code_8* code; /* the compiled pattern it describes; none: no gate */
  uint64_t serial;                      /* unique to each gate made, from 1 */
  uint32_t searchable;                  /* 1: a search forward finds what a match tried
                                        ** at each position would */
  uint32_t lookbehind;                  /* 1: the pattern opens with a one-character
                                        ** lookbehind that bytes describes */
  uint8_t bytes[256];                   /* VQ_CHOP_GATE_* of every byte value */
  uint32_t prefix_count;                /* texts one of which every match starts with
                                        ** (0: none known) */
  uint32_t prefix_caseless;             /* 1: they are compared caselessly */
  uint8_t prefix_length[VQ_CHOP_GATE_PREFIXES];
  char prefixes[VQ_CHOP_GATE_PREFIXES][VQ_CHOP_GATE_PREFIX_MAX];
  /* The AFTER, FIRST and SECOND sets as runs of byte values, for a scan of
  ** 16 bytes at a time; sets_ready 0 when one has too many runs. */
  uint32_t sets_ready;
  vq_chop_gate_set sets[3];
  vq_regexlib_rule anchored;            /* the pattern compiled anchored, tried at the
                                        ** positions bytes leaves; code none when not made */
} vq_chopper_rule_gate;

typedef struct vq_chopper_rule {
  uint32_t id;
  uint32_t method;                         /* VQ_CHOPPER_METHOD_* */
  vq_regexlib_rule regex;                  /* Regex rules; regex.regex null when none */
  vq_chopper_rule_gate gate;               /* of regex, made with it */
  uint32_t vocab;                          /* vocabulary library index, VQ_LIB_NO_INDEX */
  uint32_t vocab_category;                 /* category index, 0xFFFFFFFF for all */
  uint32_t use_shortest;
  char* prereq_text;                       /* "" when none */
  vq_chopper_prereq_op* prereq_program;    /* postfix; none when empty */
  uint32_t prereq_count;                   /* elements of the program */
  uint8_t output_flags[VQ_CHOP_FLAG_COUNT];
  uint32_t options;                        /* VQ_CHOPPER_RULE_BREAK_* */
  char* notes;                             /* none when none */
  uint32_t errors;                         /* VQ_CHOPPER_RULE_ERR_* */
  char* vocab_name;                        /* the name given or read (kept when unresolved) */
  char* category_name;                     /* the category name given or read, none for all */
} vq_chopper_rule;

typedef struct vq_chopper_rules {
  uint32_t rules_enabled;                  /* "Use Rules" */
  uint8_t initial_flags[VQ_CHOP_FLAG_COUNT];
  vq_chopper_flag_table flag_names;
  vq_ptrarray rules;                       /* of vq_chopper_rule*, owned */
  uint32_t next_rule_id;
} vq_chopper_rules;

/* ---- the chopper record -------------------------------------------------- */

typedef struct vq_chopper {
  vq_library_stub* stub;                   /* the library's stub; none for a built-in */
  char builtin_name[64];                   /* a built-in's name */
  int32_t builtin_index;                   /* -2 or -3 for a built-in, else 0 */
  vq_locale_info locale;
  vq_vault_info vault;
  vq_chopper_table table;
  vq_chopper_rules rules;
} vq_chopper;

#define VQ_CHOPPER_WS_ONLY_NAME "Velquor Whitespace-Only Chopper"
#define VQ_CHOPPER_WS_CJK_NAME "Velquor Whitespace and CJK Chopper"

/* The chopper's name (the stub's, or the built-in's). */
const char* vqi_chopper_name(const vq_chopper* chopper);
/* The chopper record a stub of type 0 holds; none before it was made. */
vq_chopper* vqi_chopper_of_stub(vq_library_stub* stub);

/* ---- chop results ------------------------------------------------------- */

typedef struct vq_chop_piece {
  char text[VQ_CHOP_PIECE_TEXT_SIZE];      /* at most 1024 bytes and a terminator */
  uint32_t start;                          /* byte offset, suppressed pieces counted */
  uint32_t length;                         /* bytes */
  uint32_t char_count;                     /* code points */
  vq_pool* pool;                           /* the pool it came from */
  void* block;                             /* its block in that pool */
} vq_chop_piece;

typedef struct vq_chop_result {
  char text[VQ_CHOP_TEXT_BUFFER];          /* words and separators, in order */
  vq_ptrarray words;                       /* of vq_chop_piece* */
  vq_ptrarray separators;
  vq_ptrarray suppressed;
} vq_chop_result;

/* Typed forms of the pointer-array calls for piece lists. */
static inline int32_t vqi_chop_pieces_count(const vq_ptrarray* list) {
  return vqi_ptrarray_count(list);
}
static inline vq_chop_piece* vqi_chop_pieces_get(const vq_ptrarray* list, int32_t i) {
  return (vq_chop_piece*)vqi_ptrarray_get(list, i);
}

int vqi_chop_result_init(vq_session* h, vq_chop_result* result);
void vqi_chop_result_free(vq_chop_result* result);
int vqi_chop_result_copy(vq_session* h, const vq_chop_result* source, vq_chop_result* destination);
int vqi_chop_piece_create(vq_session* h, vq_pool* pool, vq_chop_piece** out, uint32_t start);
int vqi_chop_piece_copy(vq_session* h, const vq_chop_piece* piece, vq_chop_piece** out);
void vqi_chop_piece_release(vq_chop_piece* piece);
/* text receives at most VQ_CHOP_PIECE_TEXT_SIZE bytes. */
int vqi_chop_result_word_get(vq_session* h, const vq_chop_result* result, int32_t index,
                             char* text);
/* The out texts below receive at most VQ_CHOP_TEXT_BUFFER bytes. */
int vqi_chop_result_substring_get(char* text, const vq_chop_result* result, int32_t first,
                                  int32_t end);
int vqi_chop_result_string_get(char* text, const vq_chop_result* result, int32_t mode);
int vqi_chop_result_full_string_get(char* text, const vq_chop_result* result);
int vqi_chop_result_word_remove(vq_session* h, vq_chop_result* result, int32_t index);
int vqi_chop_result_extract(vq_session* h, const vq_chop_result* source, int32_t first,
                            int32_t last, vq_chop_result* destination);
int vqi_chop_result_words_sort(vq_session* h, vq_chop_result* result);

/* ---- analysed word lists -------------------------------------------------- */

/* A category item list: vq_cat_likelihood* items. */
typedef vq_ptrarray vq_cat_item_list;

/* The word block attached to a word list. */
typedef struct vq_word_block {
  vq_arena* arena;                         /* the list's arena, none on the heap */
  char* texts[VQ_WORD_LIST_MAX];           /* word texts, none when not kept */
} vq_word_block;

/* Element i of list is word i's category item list (vq_cat_item_list*). */
typedef struct vq_word_list {
  vq_ptrarray list;
  vq_word_block* block;
} vq_word_list;

int vqi_word_list_create(vq_session* h, vq_arena* arena, vq_word_list** out);
int vqi_word_list_word_add(vq_session* h, vq_word_list* list, const char* text,
                           vq_cat_item_list* items);
int32_t vqi_word_list_count(const vq_word_list* list);
/* Word i's item list and text (none out of range or when not kept). */
vq_cat_item_list* vqi_word_list_items_get(const vq_word_list* list, int32_t word);
const char* vqi_word_list_text_get(const vq_word_list* list, int32_t word);
int vqi_word_list_cat_count_get(vq_session* h, const vq_word_list* list, int32_t word,
                                int32_t* count);
int vqi_word_list_cat_get(vq_session* h, const vq_word_list* list, int32_t word, int32_t item,
                          vq_cat_likelihood** out);
vq_cat_likelihood* vqi_word_list_cat_find_by_id(const vq_word_list* list, int32_t word,
                                                uint32_t category_id);
int vqi_word_list_copy(vq_session* h, vq_arena* arena, const vq_word_list* source,
                       vq_word_list** out, uint32_t own_categories);
int vqi_word_list_free(vq_session* h, vq_word_list* list, uint32_t drop_categories);
void vqi_word_list_clear(vq_word_list* list);

int vqi_cat_item_list_create(vq_session* h, vq_arena* arena, vq_cat_item_list** out);
int vqi_cat_item_list_init(vq_pool* pool, vq_cat_item_list* list);
static inline int32_t vqi_cat_item_list_count(const vq_cat_item_list* list) {
  return vqi_ptrarray_count(list);
}
static inline vq_cat_likelihood* vqi_cat_item_list_get(const vq_cat_item_list* list, int32_t i) {
  return (vq_cat_likelihood*)vqi_ptrarray_get(list, i);
}
static inline int vqi_cat_item_list_append(vq_cat_item_list* list, vq_cat_likelihood* item) {
  return vqi_ptrarray_append(list, item);
}
void vqi_cat_likelihood_set(vq_category* category, uint32_t likelihood, vq_cat_likelihood* item);
uint32_t vqi_cat_likelihood_get(const vq_cat_likelihood* item, uint32_t* likelihood);
int vqi_cat_likelihood_copy(vq_session* h, const vq_cat_likelihood* source,
                            vq_cat_likelihood* destination, uint32_t own_category);
int vqi_cat_likelihood_free(vq_session* h, vq_cat_likelihood* item);

/* One vocabulary lookup as the analyzer keeps it (in an arena). */
typedef struct vq_vocab_hit {
  char word[VQ_VOCAB_HIT_WORD_MAX + 1];
  vq_cat_item_list cats;
} vq_vocab_hit;

/* A hit in the arena from a filled vocabulary entry record (the word and
** its pairs; the items share the pairs' category records). */
int vqi_vocab_hit_create(vq_session* h, vq_arena* arena, const struct vq_vocab_entry_info* entry,
                         vq_vocab_hit** out);
void vqi_vocab_hit_release(vq_vocab_hit* hit);
vq_cat_item_list* vqi_vocab_hit_cats_get(vq_vocab_hit* hit);

/* ---- chop info and work area ------------------------------------------------ */

typedef struct vq_chop_source {
  uint32_t type;                           /* VQ_CHOP_SOURCE_*, 0 when none */
  uint32_t data;
} vq_chop_source;

struct vq_chop_info {
  const int8_t* table_codes;               /* of the last chop; none when the pass did not run */
  const int8_t* rule_codes;
  vq_chop_source table_sources[VQ_CHOP_TEXT_BUFFER];
  vq_chop_source rule_sources[VQ_CHOP_TEXT_BUFFER];
  vq_chop_source merged_sources[VQ_CHOP_TEXT_BUFFER];
  vq_chop_source word_sources[VQ_CHOP_TEXT_BUFFER];
  uint32_t word_count;
};
typedef struct vq_chop_info vq_chop_info;

typedef struct vq_chop_context {
  int8_t rule_codes[VQ_CHOP_TEXT_BUFFER];
  int8_t table_codes[VQ_CHOP_TEXT_BUFFER];
  int32_t stack[VQ_CHOP_STACK_SIZE];
  vq_pool* pieces;                         /* blocks of one vq_chop_piece */
  char upper[VQ_CHOP_TEXT_BUFFER];         /* upper-cased rest for vocabulary rules */
  /* The rule pass's table of the gate bits of its marked rules by byte,
  ** kept with the serials of the gates it was made from (0: none). */
  uint64_t gate_serials[2];
  uint8_t gate_table[256];
  /* The gate bits of the text being chopped by that table, with room for
  ** the groups that read past its end. */
  uint8_t gate_bits[VQ_CHOP_TEXT_BUFFER + 32];
} vq_chop_context;

/* The handle's chop work area (h->chop_context). */
static inline vq_chop_context* vqi_chop_context_get(vq_session* h) {
  return (vq_chop_context*)h->chop_context;
}

/* ---- the chop engine ---------------------------------------------------------- */

/* Chops text (UTF-8, terminated) with the chopper of index (>= 0 a library,
** -1/-2 whitespace-only, -3 whitespace and CJK) into result, which the call
** initialises; the owner frees it on every path. area none: the handle's. */
int vqi_chopper_chop(vq_session* h, vq_chop_context* area, int32_t index, const char* text,
                     vq_chop_result* result);
int vqi_chopper_chop_with_info(vq_session* h, vq_chop_context* area, int32_t index,
                               const char* text, vq_chop_result* result, vq_chop_info* info);
/* The same with a chopper record in hand. */
int vqi_chopper_chop_record(vq_session* h, vq_chop_context* area, const vq_chopper* chopper,
                            const char* text, vq_chop_result* result, vq_chop_info* info);
/* Evaluates a postfix program on a flag set: *holds 1 or 0; 0, -601, -602,
** -603. */
int vqi_chop_prereq_eval(const vq_chopper_prereq_op* program, uint32_t count,
                         const uint8_t* flags, int32_t* stack, int32_t* holds);

/* ---- choppers: registration, requests, built-ins ----------------------------- */

int vqi_chopper_instantiate(vq_session* h, const char* name, struct vq_lock* lock,
                            uint32_t* index);
/* Index >= 0: requests and releases the library (loading it); -1..-3: the
** built-ins. */
int vqi_chopper_get(vq_session* h, int32_t index, vq_chopper** out);
/* For editing: holds the write lock until vqi_chopper_release. */
int vqi_chopper_request(vq_session* h, int32_t index, vq_chopper** out);
int vqi_chopper_release(vq_session* h, vq_chopper* chopper);
int vqi_chopper_get_edit(vq_session* h, int32_t index, vq_chopper** out);
int vqi_chopper_release_edit(vq_session* h, vq_chopper* chopper);

/* The on/off switches of a chopper that the enabled and flag calls read
** and set. */
#define VQ_CHOPPER_SWITCH_RULES 0  /* "Use Rules" */
#define VQ_CHOPPER_SWITCH_TABLE 1  /* "Use Table" */
#define VQ_CHOPPER_SWITCH_IMPSEP 2 /* "Implicit Separation" (read and set as
                                   ** 0 or 1; it selects its matrix) */
/* The switch's value for reading (the get's failure). */
int vqi_chopper_switch_get(vq_session* h, int32_t index, uint32_t which, int32_t* value);
/* Sets the switch under an edit request (the request's failure). */
int vqi_chopper_switch_set(vq_session* h, int32_t index, uint32_t which, int32_t value);
int vqi_chopper_builtin_create(int32_t index, vq_chopper** out);
int vqi_chopper_builtin_get(vq_session* h, int32_t index, vq_chopper** out);
int vqi_chopper_builtin_free(vq_chopper* chopper);
int vqi_chopper_init(vq_chopper* chopper);
int vqi_chopper_clear(vq_chopper* chopper);
/* The same, dropping the rules' vocabulary references through h. */
int vqi_chopper_clear_h(vq_session* h, vq_chopper* chopper);
int vqi_chopper_load(vq_session* h, vq_library_stub* stub, uintptr_t load_arg,
                     vq_library_arg* arg);
int vqi_chopper_unload(vq_session* h, vq_library_stub* stub, vq_library_arg* arg);
int vqi_chopper_doc_build(vq_session* h, vq_chopper* chopper, struct vq_xml** out);
int vqi_chopper_doc_read(vq_session* h, vq_chopper* chopper, const struct vq_xml* doc);
int vqi_chopper_write(vq_session* h, vq_chopper* chopper, struct vq_lock* lock);
int vqi_chopper_vocab_refs_rename(vq_session* h, struct vq_zmei_item* const* items,
                                  uint32_t count, int32_t locale_code, struct vq_xml* doc);
int vqi_chop_context_create(void** area);
int vqi_chop_context_free(void* area);

/* ---- the table module ------------------------------------------------------------ */

int vqi_chopper_table_init(vq_chopper_table* table);
void vqi_chopper_table_free(vq_chopper_table* table);
/* Class and operation of a code point; chopper none: the whitespace-only
** built-in. 0, -802 above 0x10FFFF, -500 while the table is edited. */
int vqi_chopper_char_lookup(vq_session* h, const vq_chopper* chopper, uint32_t code_point,
                            uint32_t* classification, uint32_t* operation);
int vqi_chopper_table_lookup(vq_session* h, const vq_chopper* chopper, uint32_t code_point,
                             uint32_t* classification, uint32_t* operation);
uint32_t vqi_chopper_separation_get(const vq_chopper* chopper, uint32_t previous,
                                    uint32_t current);
uint32_t vqi_chopper_table_implicit_split(const vq_chopper* chopper, uint32_t previous,
                                          uint32_t current);
int vqi_chopper_char_set(vq_session* h, vq_chopper_table* table, uint32_t code_point,
                         const char* description, uint32_t classification, uint32_t operation,
                         uint32_t loading);
int vqi_chopper_table_finish(vq_session* h, vq_chopper* chopper);
int vqi_chopper_table_read(vq_session* h, vq_chopper* chopper, const struct vq_xml* doc);
int vqi_chopper_table_write(vq_session* h, const vq_chopper_table* table, struct vq_xml* doc);
int vqi_chopper_table_compare(vq_session* h, vq_session* other, const vq_chopper_table* table,
                              const vq_chopper_table* other_table, uint32_t* result);
int vqi_chop_char_copy(vq_chopper_char* destination, const vq_chopper_char* source);
int vqi_chop_char_entry_copy(vq_chopper_char* destination, const vq_chopper_char* source);
int vqi_chop_char_sort_cmp(const void* a, const void* b);
int vqi_chop_char_value_cmp(const void* key, const void* entry);
/* The default class and operation of a code point without an entry. */
void vqi_chopper_char_default(uint32_t code_point, uint32_t* classification,
                              uint32_t* operation);

/* ---- the rule module ------------------------------------------------------------- */

void vqi_chopper_rules_init(vq_chopper_rules* rules);
void vqi_chopper_rules_free(vq_chopper_rules* rules);
/* The same, dropping the rules' vocabulary references through h. */
void vqi_chopper_rules_free_h(vq_session* h, vq_chopper_rules* rules);
int vqi_chopper_flags_copy(uint8_t* destination, const uint8_t* source);
int vqi_chop_flags_copy(uint8_t* destination, const uint8_t* source);
vq_chopper_rule* vqi_chopper_rule_get_by_id(const vq_chopper* chopper, uint32_t id);
int vqi_chopper_rule_create(vq_session* h, vq_chopper* chopper, uint32_t method,
                            const char* regex, const char* vocab_name, const char* category_name,
                            uint32_t use_shortest, const char* prereq, const char* output_flags,
                            uint32_t options, const char* notes, uint32_t* id);
int vqi_chopper_rule_add(vq_session* h, vq_chopper* chopper, uint32_t method, const char* regex,
                         const char* vocab_name, const char* category_name,
                         uint32_t use_shortest, const char* prereq, const char* output_flags,
                         uint32_t options, const char* notes, uint32_t* id);
void vqi_chopper_rule_free(vq_session* h, vq_chopper_rule* rule);
int vqi_chopper_rules_read(vq_session* h, vq_chopper* chopper, const struct vq_xml* doc);
int vqi_chopper_rules_write(vq_session* h, const vq_chopper* chopper, struct vq_xml* doc);
int vqi_chopper_rules_compare(vq_session* h, vq_session* other, const vq_chopper_rules* rules,
                              const vq_chopper_rules* other_rules,
                              struct vq_zmei_item* const* items, uint32_t count,
                              uint32_t* result);
/* Syntax check of a prerequisite: 0, or -803 with *message (754..757) and
** the 1-based *position. */
int vqi_chopper_expr_check(const char* text, int32_t* message, uint32_t* position);
/* Compiles text into a heap program (none and 0 elements when empty),
** registering flag names in table (chopper for messages, may be none). */
int vqi_chopper_expr_compile(vq_session* h, const vq_chopper* chopper,
                             vq_chopper_flag_table* table, const char* text,
                             vq_chopper_prereq_op** program, uint32_t* count);
int vqi_chopper_flag_id_make(vq_session* h, const vq_chopper* chopper,
                             vq_chopper_flag_table* table, const char* name, uint32_t* id);
int vqi_chopper_flag_name_is_valid(const char* name);
/* The rule operations behind the rule exports (tmchoprl.cc, used by
** tmchoprlapi.cc). */
/* Every id free, no names; and every name freed, every id free. */
void vqi_chopper_flag_table_init(vq_chopper_flag_table* table);
void vqi_chopper_flag_table_free(vq_chopper_flag_table* table);
/* The id of a registered name, or -1. */
int32_t vqi_chopper_flag_find(const vq_chopper_flag_table* table, const char* name);
/* The vocabulary stub of an index, or none. */
vq_library_stub* vqi_chopper_vocab_stub(vq_session* h, uint32_t index);
/* Drops the rule's vocabulary reference (h none: only forgets it). */
void vqi_chopper_rule_vocab_drop(vq_session* h, vq_chopper_rule* rule);
/* Replaces *field by a heap copy of text (none for none). 0 or -600. */
int vqi_chopper_text_replace(char** field, const char* text);
/* A new regular expression for the rule: compiled first, the old one stays
** on failure. */
int vqi_chopper_rule_regex_set(vq_session* h, vq_chopper_rule* rule, const char* text);
/* Compiles text into regex and its gate (the gate of a pattern that does
** not compile: none); on failure neither holds anything. */
int vqi_chopper_rule_regex_compile(vq_session* h, const char* text, vq_regexlib_rule* regex,
                                   vq_chopper_rule_gate* gate);
/* Frees the rule's regular expression and gate and takes regex and gate
** in their place. */
void vqi_chopper_rule_regex_install(vq_chopper_rule* rule, const vq_regexlib_rule* regex,
                                    const vq_chopper_rule_gate* gate);
/* The gate of a compiled pattern (tmchopgate.cc, see vqi_chop_gate.h): 0, or -600
** (gate then none). */
int vqi_chopper_rule_gate_make(vq_session* h, const vq_regexlib_rule* regex,
                               vq_chopper_rule_gate* gate);
void vqi_chopper_rule_gate_free(vq_chopper_rule_gate* gate);
/* The first position from `from` (below n) where the rule matches and the
** match's length, n when none: by its gate when with_gate is 1 (2: by the
** marks the rule pass makes from the gate) and it has one, else by a match
** tried at every position. The text is well-formed UTF-8 of n bytes
** without a zero byte. */
int vqi_chop_regex_next(vq_session* h, const vq_chopper_rule* rule, const char* text, uint32_t n,
                        uint32_t from, int with_gate, uint32_t* at, uint32_t* length);
/* The rule's vocabulary by name, registered and loaded now when needed; the
** name is kept in every case; on failure the rule has no vocabulary. */
int vqi_chopper_rule_vocab_set(vq_session* h, vq_chopper_rule* rule, const char* name);
/* The rule's category by abbreviation (none: every category) and the
** use-shortest switch; -802 for a text the vocabulary lacks or a rule
** without a vocabulary (only the kept name changes then). */
int vqi_chopper_rule_category_set(vq_session* h, vq_chopper_rule* rule, const char* category,
                                  uint32_t use_shortest);
/* A new prerequisite: syntax check (its -803 with *message and *position),
** copy, compilation against the chopper's flag table; the old one stays on
** failure. */
int vqi_chopper_rule_prereq_set(vq_session* h, vq_chopper* chopper, vq_chopper_rule* rule,
                                const char* text, int32_t* message, uint32_t* position);
/* The category abbreviation of a resolved rule, else the kept name. */
const char* vqi_chopper_rule_category_text(vq_session* h, const vq_chopper_rule* rule);
/* Records the -803 of a syntax failure with its message and position. */
int vqi_chopper_expr_failure_record(vq_session* h, int rc, int32_t message, uint32_t position);

/* Copies the length bytes of name into buffer (VQ_CHOP_FLAG_NAME_MAX + 1
** bytes), cut to at most 128 bytes on a character boundary, terminated. */
void vqi_chopper_flag_name_cut(char* buffer, const char* name, size_t length);
int vqi_chopper_flag_name_get(const vq_chopper_flag_table* table, uint32_t id,
                              const char** name);
uint32_t vqi_chopper_flag_use_count(const vq_chopper* chopper, uint32_t id);
void vqi_chopper_flag_release(vq_chopper_flag_table* table, uint32_t id);
void vqi_chopper_flags_release_unused(vq_chopper* chopper);
int vqi_chopper_flags_from_text(vq_session* h, vq_chopper* chopper, const char* text,
                                uint8_t* flags);
/* The names of the set flags, ascending, joined by ","; heap text. */
int vqi_chopper_flags_to_text(const vq_chopper_flag_table* table, const uint8_t* flags,
                              char** text);

/* ---- catalogue messages ------------------------------------------------------------ */

#define VQ_MSG_CHOP_LOAD 205               /* chopper */
#define VQ_MSG_CHOP_INIT 206               /* chopper */
#define VQ_MSG_CHOP_LOCALE 207             /* chopper */
#define VQ_MSG_CHOP_COLUMN 209             /* column, chopper */
#define VQ_MSG_CHOP_VALUE 210              /* chopper */
#define VQ_MSG_CHOP_CLASS 211              /* name, chopper, record */
#define VQ_MSG_CHOP_OPER 212               /* name, chopper, record */
#define VQ_MSG_CHOP_EXPR_CLOSE 754         /* position */
#define VQ_MSG_CHOP_EXPR_OPEN 755          /* position */
#define VQ_MSG_CHOP_EXPR_COMMA 756         /* position */
#define VQ_MSG_CHOP_EXPR_TOKEN 757         /* position */
#define VQ_MSG_CHOP_FLAGS_SYNTAX 1475      /* chopper, position, text */
#define VQ_MSG_CHOP_FLAGS_FULL 1476        /* chopper */
#define VQ_MSG_CHOP_FLAG_UNKNOWN 1477      /* chopper, name */
#define VQ_MSG_CHOP_RULE_VOCAB 1549        /* vocabulary, chopper */
#define VQ_MSG_CHOP_RULE_CATEGORY 1550     /* category, chopper */

#endif /* VQI_CHOP_H */
