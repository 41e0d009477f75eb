/*
** The speller's two word tokenizers: the normal one (type 234338) over the
** process-wide speller separator set, and the tex one (type 2343389), which
** also skips TeX control words and tokens with digits or formula symbols.
** Both are objects of the generic tokenizer interface. Also the work record
** of the line protocol. Tested by sp_tokenizer_test.cc.
*/
#ifndef PM_SP_TOKENIZER_H
#define PM_SP_TOKENIZER_H

#include <stdint.h>

#include "containers.h"
#include "tokenizer_o.h"

#ifdef __cplusplus
extern "C" {
#endif

#define TKZ_SPELLER_NORMAL 234338u
#define TKZ_SPELLER_TEX 2343389u

/* The speller separator set (1 per separating byte), one table for the
** whole process: a change applies to every speller at once. */
extern uint8_t speller_separators[256];

uint32_t is_speller_separator(uint8_t byte);
/* 1 when the byte at pos belongs to a word (the end of the text counts as
** 1), 0 when it separates. */
uint32_t is_word_byte_normal(const char* text, uint32_t pos);
uint32_t is_word_byte_tex(const char* text, uint32_t pos);
tokenizer_o* init_normal_tokenizer(void);
tokenizer_o* init_tex_tokenizer(void);
/* The first token of text, or the next one after token->char_end; the
** token record is filled (char_start, char_end inclusive, text), or NULL. */
token_state* first_token(tokenizer_o* t, token_state* token, const char* text);
token_state* next_token(tokenizer_o* t, token_state* token, const char* text);

/* The work record of the line protocol. */
typedef struct protocol_word {
  uint32_t ref_count;
  uint32_t first;
  uint32_t last;
  dstr* text;
} protocol_word;

typedef struct protocol_tokens {
  uint32_t ref_count;
  parr* tokens;
} protocol_tokens;

typedef struct protocol_work {
  uint32_t ref_count;
  dstr* line;
  dstr* second;
  dstr* third;
  iarr* numbers;
  protocol_tokens* token_list;
  protocol_word* word;
  token_state* token;
} protocol_work;

protocol_work* init_protocol_work(void);
void free_protocol_work(protocol_work* w);

#ifdef __cplusplus
}
#endif
#endif /* PM_SP_TOKENIZER_H */
