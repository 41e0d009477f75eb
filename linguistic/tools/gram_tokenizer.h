/*
** The grammar tokenizer: a hand-written word tokenizer over three byte
** classes (alphabetic, separator, digit), an automaton of listed
** abbreviations and a case-semantics object. It finds dash runs, numbers
** with inner separators, punctuation with sentence ends and the English
** possessive, dotted and listed abbreviations, web addresses, words with
** digits, slashes and (optionally) glued dashes, and English-style
** contractions for English and Spanish. Tested by gram_tokenizer_test.cc.
*/
#ifndef PM_GRAM_TOKENIZER_H
#define PM_GRAM_TOKENIZER_H

#include <stdint.h>

#include "case_tab.h"
#include "fsobject.h"
#include "tokenizer_o.h"

#ifdef __cplusplus
extern "C" {
#endif

#define GRAM_TKZ_VERSION 2u
/* The languages whose words take English-style contractions. */
#define GRAM_LANG_ENGLISH 2u
#define GRAM_LANG_SPANISH 4u

typedef struct gram_tokenizer {
  uint32_t ref_count;
  uint32_t owner;
  uint8_t* alphabetic;   /* 256 entries, not 0: alphabetic byte */
  uint8_t* separator;    /* 256 */
  uint8_t* digit;        /* 256 */
  FSOBJECT* abbreviations;
  case_semantic* case_semantics;
  uint32_t language;     /* language_id_from_name; 0: none */
  uint32_t glue_dashes;  /* 1: a dash between word bytes stays in the word */
} gram_tokenizer;

/* Zero tables and nothing else. */
gram_tokenizer* init_gram_tokenizer(void);
/* The settings text of an open stream; NULL (after its ERROR) when the
** settings give no abbreviation automaton or no case-semantics object. */
gram_tokenizer* parse_gram_config(vstream* vs);
void write_gram_tokenizer(vstream* vs, gram_tokenizer* g);
/* NULL after an ERROR for an unknown version, a stream that ends early, or
** a record without both the abbreviations and the case semantics. */
gram_tokenizer* read_gram_tokenizer(vstream* vs);
void rm_gram_tokenizer(gram_tokenizer* g, uint32_t owner);
/* The version written for a compatibility date. */
uint32_t gram_tokenizer_version(uint32_t date);
token_state* gram_search(token_state* s, uint32_t start, const char* text, uint32_t limit, gram_tokenizer* g);
/* The class record of type 243359 without implementation. */
tokenizer_o* init_gram_tokenizer_o(void);
/* The class record over g (a reference taken when g's owner is 0). */
tokenizer_o* gram_tokenizer_over(gram_tokenizer* g);
/* The limited listing's searches for this class: the ordinal and counter
** rules of first_token_buff and next_token_buff. */
token_state* gram_first_token(token_state* s, gram_tokenizer* g, const char* text, uint32_t limit);
token_state* gram_next_token(token_state* s, gram_tokenizer* g, const char* text, uint32_t limit);

#ifdef __cplusplus
}
#endif
#endif /* PM_GRAM_TOKENIZER_H */
