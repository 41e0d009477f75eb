/*
** The generic tokenizer: one record of operation slots over a class's own
** implementation record, the token record every class fills, and the
** simplest classes (byte-table and sequence character sets, the markup
** tokenizer and the tokenizer pair) with the default tokenizer built from
** them. The registry reads a tokenizer by its type id or builds one from a
** description string. Tested by tokenizer_test.cc.
*/
#ifndef PM_TOKENIZER_O_H
#define PM_TOKENIZER_O_H

#include <stdint.h>

#include "containers.h"
#include "fsobject.h"
#include "lingp_params.h"
#include "p_file.h"

#ifdef __cplusplus
extern "C" {
#endif

#define TKZ_FILE_TAG 8872393u
#define TKZ_CHARSET 3837483u
#define TKZ_MARKUP 41691u
#define TKZ_PAIR 32983u
#define TKZ_RULE_AUT 23987483u
#define TKZ_GRAMMAR 243359u
#define TKZ_LANGUAGE 8265028u

typedef struct tokenizer_o tokenizer_o;
typedef struct case_semantic case_semantic;

typedef struct token_state {
  uint32_t ref_count;
  uint32_t owner;
  uint32_t char_start;
  uint32_t char_end;     /* inclusive */
  uint32_t word_start;
  uint32_t word_end;
  uint8_t variant;
  dstr* text;
  uint32_t token_count;
  uint32_t token_type;
  uint32_t case_class;
  void* class_part;      /* the pair: a token_pair_part */
  uint32_t sentence_end;
  uint32_t dash_flag;
  dstr* tag;             /* the rule-automaton fields */
  uint32_t tag_number_count;
  uint32_t contraction;
  uint32_t part_index;
  uint32_t saved_end;
  dstr* norm1;
  dstr* norm2;
} token_state;

struct tokenizer_o {
  uint32_t ref_count;
  uint32_t owner;
  void* implementation;
  uint32_t type_id;
  token_state* (*firstToken)(tokenizer_o* t, token_state* s, const char* text);   /* 1 */
  token_state* (*nextToken)(tokenizer_o* t, token_state* s, const char* text);    /* 2 */
  void (*write)(tokenizer_o* t, vstream* vs);                                     /* 3 */
  void* (*read)(tokenizer_o* t, vstream* vs);                                     /* 4 */
  uint32_t (*canWrite)(tokenizer_o* t);                                           /* 5 */
  void (*release)(tokenizer_o* t, uint32_t owner);                                /* 6 */
  token_state* (*newTokenState)(tokenizer_o* t);                                  /* 7 */
  void (*freeTokenState)(tokenizer_o* t, token_state* s, uint32_t owner);         /* 8 */
  case_semantic* (*getCaseSemantic)(tokenizer_o* t);                              /* 9 */
  void (*setCaseSemantic)(tokenizer_o* t, case_semantic* cs);                     /* 10 */
  void* empty11;                                                                  /* 11 */
  void (*setOwner)(tokenizer_o* t, uint32_t owner, uint32_t force);               /* 12 */
  void (*copyToken)(tokenizer_o* t, token_state* dst, const token_state* src);    /* 13 */
  uint64_t (*memSize)(tokenizer_o* t);                                            /* 14 */
  uint64_t (*flatten)(tokenizer_o* t, void* buffer);                              /* 15 */
  uint64_t (*flattenToStream)(tokenizer_o* t, vstream* vs);                       /* 16 */
  void (*freeFlat)(tokenizer_o* t);                                               /* 17 */
};

/* The character set: a byte table, or byte sequences (type 1 separator,
** type 2 word). */
typedef struct charset {
  uint32_t ref_count;
  uint32_t owner;
  uint8_t* table;        /* 256 */
  uint32_t has_table;
  FSOBJECT* sequences;
} charset;

typedef struct markup_tokenizer {
  uint32_t ref_count;
  uint32_t owner;
  uint32_t return_tags;
} markup_tokenizer;

typedef struct tokenizer_pair {
  uint32_t ref_count;
  uint32_t owner;
  tokenizer_o* outer;
  tokenizer_o* inner;
} tokenizer_pair;

/* The class part of a pair's token record. */
typedef struct token_pair_part {
  token_state* outer;
  token_state* inner;
} token_pair_part;

/* ---- the generic record and the registry (tokenizer_o_2.cc) ---------- */

/* A zero-filled record of type type_id without slots. */
tokenizer_o* new_tokenizer_o(uint32_t type_id);
/* A zero-filled token record with its text at capacity 20. */
token_state* new_token_state(void);
/* Frees the record and its strings (not the class part). */
void free_token_state_base(token_state* s);
/* The common freeTokenState and setOwner. */
void free_token_state_common(tokenizer_o* t, token_state* s, uint32_t owner);
void set_owner_common(tokenizer_o* t, uint32_t owner, uint32_t force);
void copy_token_base(token_state* dst, const token_state* src);
/* The read slot's common part: impl (a record that begins with its count)
** becomes the implementation with one reference, and the type id is set. */
void* adopt_implementation(tokenizer_o* t, void* impl, uint32_t type_id);
/* The release slot of a class whose record frees with rm: nothing for
** another owner; below two references rm (implementation, owner) and the
** record freed; else one reference less. */
void release_owned_tokenizer(tokenizer_o* t, uint32_t owner, void (*rm)(void* impl, uint32_t owner));

/* The class named by the stream's u32 type id, read by its own read slot;
** NULL for an unknown id (reported) or a class record that does not read. */
tokenizer_o* read_tokenizer_o(vstream* vs);
/* A tokenizer file: u32 family, u32 8872393, then read_tokenizer_o. */
tokenizer_o* load_tokenizer_o(const char* name);
/* Writes a tokenizer file (family 1, the file tag, the class's write). */
void write_tokenizer_file_o(vstream* vs, tokenizer_o* t);
tokenizer_o* get_specified_tokenizer_o(const lingp_params* params);
/* The same from a description string (NULL: the default). */
tokenizer_o* tokenizer_from_spec_o(const char* spec);

void print_tokens_tokenizer_o(vstream* out, vstream* in, tokenizer_o* t, uint32_t mode);
void print_tokens_buff(vstream* out, vstream* in, tokenizer_o* t, uint32_t mode, uint32_t limit);
token_state* first_token_buff(tokenizer_o* t, token_state* s, const char* text, uint32_t limit);
token_state* next_token_buff(tokenizer_o* t, token_state* s, const char* text, uint32_t limit);
int print_sentences_tokenizer_o(vstream* out, vstream* in, tokenizer_o* t);
/* The sentence reader's state: the line, the position in it. */
int read_sentence_tokenizer_o(dstr* sentence, dstr* line, uint32_t* pos, vstream* in, tokenizer_o* t);
uint32_t sentence_end_tokenizer_o(tokenizer_o* t, const char* text);

/* ---- character sets, markup, pairs (charset_tokenizer.cc) ------------ */

charset* init_charset(void);
charset* init_charset_expr(const char* expression);
uint32_t parse_charset_expr(uint8_t* table, const char* expression);
charset* read_charset_file(const char* name);
charset* read_fcharset_file(const char* name);
charset* read_charset_utf8_file(const char* name);
charset* init_utf8_charset(void);
/* A charset whose table marks every byte but the listed ones. */
charset* init_sepset_charset(const char* list);
void write_charset(vstream* vs, const charset* c);
charset* read_charset(vstream* vs);
void rm_charset(charset* c);
token_state* search_charset_table(token_state* s, uint32_t start, const char* text, uint32_t limit, const charset* c);
token_state* search_charset_seq(token_state* s, uint32_t start, const char* text, uint32_t limit, const charset* c);
tokenizer_o* init_charset_tokenizer_o(void);
/* A character-set tokenizer holding c (a reference taken). */
tokenizer_o* charset_tokenizer_over(charset* c);
tokenizer_o* init_markup_tokenizer_o(void);
tokenizer_o* init_tokenizer_pair(tokenizer_o* outer, tokenizer_o* inner);
tokenizer_o* init_tokenizer_pair_o(void);
tokenizer_o* init_default_tokenizer_o(void);

#ifdef __cplusplus
}
#endif
#endif /* PM_TOKENIZER_O_H */
