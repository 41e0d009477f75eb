/*
** mul_hf: the Huffman-coded read-only multi-tape automaton. Every state is
** a run of bits in one bit array (its terminal type, then per transition
** the label of every tape and the target offset), each field coded with a
** codec chosen from the whole automaton's statistics; a compressed table
** gives the bit position where each state starts.
*/
#ifndef PM_MUL_HF_H
#define PM_MUL_HF_H

#include <stdint.h>

#include "codec_o.h"
#include "fsobject.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MUL_HF_VERSION 2u
#define MUL_HF_MARKER 543u

/* pos(i) = entry i (kind 0), or floor(i x slope) + entry i (kind 1). */
typedef struct mul_hf_positions {
  uint32_t reserved;     /* 100000000 in memory, 0 in files */
  uint32_t kind;
  uint32_t param_count;  /* 0 for kind 0, 1 for kind 1 */
  double* params;        /* the slope */
  uint32_t count;        /* nb_states + 1 */
  uint32_t width;        /* bits per entry */
  uint32_t is_signed;    /* 1: a sign bit, then width - 1 bits of magnitude */
  bitarr* entries;
} mul_hf_positions;

typedef struct mul_hf {
  uint32_t ref_count;
  uint32_t owner;
  fso_props* props;
  uint32_t reserved;
  uint32_t nb_states;
  uint32_t nb_transitions;
  uint32_t dimension;
  bitarr* bits;
  codec_o* type_codec;
  codec_o** label_codecs;   /* per tape */
  codec_o* target_codec;
  mul_hf_positions* positions;
  uint32_t marker;
  alph_o** alphabets;       /* per tape: only alphabets other than byte and integer ones */
  alph_o** alph_cache;      /* per tape: the byte or integer alphabets handed out, made on demand */
} mul_hf;

mul_hf* fso_to_mul_hf_buff(FSOBJECT* source);
mul_hf* init_mul_hf(uint32_t dimension);
void free_mul_hf(mul_hf* m);
void write_mul_hf(vstream* vs, mul_hf* m);
mul_hf* read_mul_hf(vstream* vs);
/* The bit position where state i starts (i up to nb_states). */
uint64_t state_pos_mul_hf(const mul_hf* m, uint32_t i);
/* The position table of values v[0..n-1]: the cheapest of the direct, the
** unsigned linear and the signed linear forms. */
mul_hf_positions* build_positions_mul_hf(const uint32_t* v, uint32_t n);
void free_positions_mul_hf(mul_hf_positions* p);
uint64_t mem_size_mul_hf(mul_hf* m);
uint64_t mul_hf_to_buff(mul_hf* m, void* buffer);
FSOBJECT* init_mul_hf_fso(void);
FSOBJECT* mul_hf_to_fso(mul_hf* m);

#ifdef __cplusplus
}
#endif
#endif /* PM_MUL_HF_H */
