/*
** The rule-automaton tokenizer: one deterministic automaton compiled from
** a configuration of regular-expression rules, each with its token type,
** and the layers that refine its tokens (multiword compounds with tags,
** contractions split into parts, known byte sequences that cut tokens and
** a normalizing transducer). Tested by aut_tokenizer_test.cc.
*/
#ifndef PM_AUT_TOKENIZER_H
#define PM_AUT_TOKENIZER_H

#include <stdint.h>

#include "rule_compilers.h"
#include "sdic.h"
#include "tokenizer_o.h"

#ifdef __cplusplus
extern "C" {
#endif

#define AUT_TKZ_VERSION 7u
#define AUT_TKZ_RUN_END 100000000u   /* ends a compound's run of tags */
#define AUT_TKZ_FLAT_OWNER 4294967295u /* owner of a flat copy: its release does nothing */

typedef struct aut_tokenizer {
  uint32_t ref_count;
  uint32_t owner;
  uint32_t lookahead;
  uint32_t marker_label;
  FSOBJECT* main;
  FSOBJECT* compounds;
  uint32_t compound_count;
  uint32_t* compound_type;
  uint32_t* compound_first_tag;
  uint32_t tag_entry_count;
  uint32_t* compound_tags;
  uint32_t tag_count;
  pstr_list* tag_names;
  FSOBJECT* contractions;
  uint32_t contraction_count;
  uint32_t* part_count;
  uint32_t* first_part;
  uint32_t part_total;
  uint32_t* part_label;
  uint32_t* part_offset;
  alph_o* part_alphabet;
  FSOBJECT* known_types;
  FSOBJECT* normalizer;
} aut_tokenizer;

aut_tokenizer* init_aut_tokenizer(void);
/* The class record of type 23987483 without implementation. */
tokenizer_o* init_aut_tokenizer_o(void);
/* The class record over a (a reference taken). */
tokenizer_o* aut_tokenizer_over(aut_tokenizer* a);
aut_tokenizer* read_aut_config(sdic* map, const char* name);
aut_tokenizer* read_aut_config_lookahead(sdic* map, const char* name);
uint32_t add_compounds_aut_tokenizer(aut_tokenizer* a, const char* name);
uint32_t add_contractions_aut_tokenizer(aut_tokenizer* a, const char* name);
uint32_t add_known_types_aut_tokenizer(aut_tokenizer* a, const char* name);
/* Replaces the normalizer by f (a reference taken). */
void set_normalizer_aut_tokenizer(aut_tokenizer* a, FSOBJECT* f);
void write_aut_tokenizer(vstream* vs, aut_tokenizer* a);
aut_tokenizer* read_aut_tokenizer(vstream* vs);
token_state* first_token_aut(token_state* s, aut_tokenizer* a, const char* text, uint32_t limit);
token_state* next_token_aut(token_state* s, aut_tokenizer* a, const char* text, uint32_t limit);
token_state* search_aut(token_state* s, uint32_t start, const char* text, uint32_t limit, aut_tokenizer* a);
void rm_aut_tokenizer(aut_tokenizer* a, uint32_t owner);
/* The bytes of the flat copy (the record and every part, pieces holding
** references at multiples of 8); 0 when an automaton of the record has no
** flat form. */
uint64_t size_aut_tokenizer_buff(aut_tokenizer* a);
/* The flat copy into buffer (8-aligned, size_aut_tokenizer_buff bytes): a
** record whose references point into the buffer and that tokenizes as a
** does; the bytes used, or 0 when a part has no flat form. The copy's
** owner is AUT_TKZ_FLAT_OWNER: it is given back by freeing the buffer. */
uint64_t aut_tokenizer_to_buff(void* buffer, aut_tokenizer* a);
/* The version written for a compatibility date. */
uint32_t aut_tokenizer_version(uint32_t date);

#ifdef __cplusplus
}
#endif
#endif /* PM_AUT_TOKENIZER_H */
