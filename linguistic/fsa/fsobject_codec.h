/*
** Statistics of coded automata: the value streams of an automaton (target
** offsets, terminal types, the labels of one tape) gathered through its
** slots, with the codec or Huffman table chosen for each; and the
** automaton list record of the matching work area.
*/
#ifndef PM_FSOBJECT_CODEC_H
#define PM_FSOBJECT_CODEC_H

#include <stdint.h>

#include "codec_o.h"
#include "fsobject.h"

#ifdef __cplusplus
extern "C" {
#endif

/* choose_codec over target - source of every transition, states in order. */
codec_o* target_codec_fso(FSOBJECT* a);
/* A Huffman codec when every terminal type is below 256, else the codec
** choose_codec picks for the types of all states. */
codec_o* type_codec_fso(FSOBJECT* a);
huff* type_huff_fso(FSOBJECT* a);
huff* label_huff_fso(FSOBJECT* a, uint32_t tape);
/* The labels on the tape of every transition into out; their number. */
uint32_t labels_fso(iarr* out, FSOBJECT* a, uint32_t tape);

typedef struct fso_list {
  uint32_t ref_count;
  uint32_t owner;
  uint32_t count;    /* automata listed */
  parr* automata;
  dstr* text;
  uint32_t block_count;
  dstr* text2;
  parr* blocks;      /* allocated with p_alloc */
  parr* last;
} fso_list;

fso_list* init_fso_list(void);
void free_fso_list(fso_list* list);

#ifdef __cplusplus
}
#endif
#endif /* PM_FSOBJECT_CODEC_H */
