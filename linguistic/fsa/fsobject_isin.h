/*
** Membership and transduction over any automaton: the terminal type of a
** word (deterministic walk, or a product with the word's own automaton for
** a non-deterministic object), the output of a transducer, and the word
** numbering of numbered transducers. Holds the label-sequence automaton of
** one looked-up word.
*/
#ifndef PM_FSOBJECT_ISIN_H
#define PM_FSOBJECT_ISIN_H

#include <stdint.h>

#include "fsobject.h"
#include "lset.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct label_seq {
  uint32_t tapes;
  alph_o** alphabets;  /* tapes entries, copied from the caller */
  uint32_t* labels;    /* length x tapes labels, then 100000001 */
  uint32_t length;     /* tuples */
  uint32_t own_labels; /* 1 when labels were allocated here */
} label_seq;

uint32_t isin_fso(const char* word, FSOBJECT* fso, char s1, char s2, uint32_t* buffer);
uint32_t isin_det_fso(const char* word, FSOBJECT* fso, char s1, char s2, uint32_t* buffer);
uint32_t isin_num_fso(FSOBJECT* fso, const uint32_t* labels);
/* 0 when a token of the word is unknown to its alphabet. */
uint32_t isin_undet_fso(const char* word, FSOBJECT* fso, char s1, char s2, uint32_t* buffer, lset2* pairs);
/* NULL when a token is unknown. */
FSOBJECT* new_label_seq_fso(uint32_t* buffer, const char* word, char s1, char s2, uint32_t tapes, alph_o** alphabets);
FSOBJECT* init_label_seq_fso(void);
/* The terminal type of the automaton's state where both walks end in
** terminal states, or 100000000. */
uint32_t accepts_product_fso(FSOBJECT* fso, FSOBJECT* word, lset2* pairs);
uint32_t str_to_num_fso(iarr* out, FSOBJECT* fso, uint32_t ignored, uint32_t ignored2, const char* word,
                        uint32_t ignored3, void* it);
uint32_t transduce_fso(dstr* out, const char* word, FSOBJECT* fso, uint32_t ignored, uint32_t ignored2,
                       dstr* scratch);
/* The word of a number, or NULL. */
const char* num_to_str_fso(dstr* out, uint32_t number, FSOBJECT* fso);

#ifdef __cplusplus
}
#endif
#endif /* PM_FSOBJECT_ISIN_H */
