/*
** The language tokenizer: UTF-8 text cut by a table-driven lexer compiled
** from a built-in lexer-rule text (Russian: Cyrillic words, numbers of two
** or more digits, one-character separators); and the language
** identification record a multi-language speller keeps. Tested by
** lang_tokenizer_test.cc.
*/
#ifndef PM_LANG_TOKENIZER_H
#define PM_LANG_TOKENIZER_H

#include <stdint.h>

#include "case_tab.h"
#include "pools.h"
#include "rule_compilers.h"
#include "tokenizer_o.h"

#ifdef __cplusplus
extern "C" {
#endif

#define LANGUAGE_ID_TAG 23948u
#define LANG_RUSSIAN 15u

typedef struct lang_buf_holder {
  uint32_t ref_count;
  uint32_t owner;
  tkz_buf* buf;
} lang_buf_holder;

typedef struct lang_tokenizer {
  uint32_t ref_count;
  uint32_t owner;
  uint32_t language;
  tlex_o* lexer;
  lang_buf_holder* holder;
  tlex_token* cursor;
  case_semantic* case_sem;
} lang_tokenizer;

typedef struct language_id {
  uint32_t ref_count;
  uint32_t owner;
  uint32_t count_a;
  uint32_t* array_a;
  FSOBJECT* automaton;
  uint32_t count_b;
  uint32_t* array_b;
  uint32_t count_c;
  uint32_t* array_c;
  tokenizer_o* tokenizer;
} language_id;

/* The built-in lexer-rule text of the Russian tokenizer. */
const char* russian_lexer_rules(void);

lang_tokenizer* init_russian_lang_tokenizer(void);
void write_lang_tokenizer(vstream* vs, lang_tokenizer* l);
lang_tokenizer* read_lang_tokenizer(vstream* vs);
void rm_lang_tokenizer(lang_tokenizer* l, uint32_t owner);
token_state* lang_first_token(token_state* s, lang_tokenizer* l, const char* text);
token_state* lang_next_token(token_state* s, lang_tokenizer* l, const char* text);
tokenizer_o* init_lang_tokenizer_o(void);
/* The class record over l (a reference taken). */
tokenizer_o* lang_tokenizer_over(lang_tokenizer* l);

language_id* load_language_id(const char* name);
language_id* read_language_id(vstream* vs);
void write_language_id(vstream* vs, const language_id* id);
void free_language_id(language_id* id);

#ifdef __cplusplus
}
#endif
#endif /* PM_LANG_TOKENIZER_H */
