/*
** MUL_DIR_4: the compressed read-only multi-tape automaton. Every state is
** a base position in one shared array of cells; its transition with label
** L on the direct band tape is the cell base + L when that cell's band
** value is L. PDT_L44: the write-only four-tape object with a bottom
** symbol, made from a four-tape automaton.
*/
#ifndef PM_MUL_DIR_4_H
#define PM_MUL_DIR_4_H

#include <stdint.h>

#include "fsobject.h"
#include "pools.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MUL_DIR_4_VERSION 1u
#define T_PDT_L44 123127u

typedef struct MUL_DIR_4 {
  uint32_t ref_count;
  uint32_t owner;
  uint32_t dimension;
  alph_o** alphabets;     /* per tape, NULL when not set */
  fso_props* props;
  uint32_t nb_states;
  uint32_t nb_transitions;
  uint32_t band;          /* 100000000 in a fresh record */
  uint32_t empty_label;
  uint32_t final_label;
  void** label_arrays;    /* per tape: cell_count labels of label_width bytes */
  uint32_t* label_width;
  uint32_t* max_label;
  void* targets;          /* cell_count entries of target_width bytes */
  uint32_t target_width;
  uint32_t cell_count;
} MUL_DIR_4;

MUL_DIR_4* init_mul_dir_4(uint32_t dimension);
void free_mul_dir_4(MUL_DIR_4* m);
/* NULL after an ERROR when the band tape is not deterministic. */
MUL_DIR_4* fso_to_mul_dir_4(FSOBJECT* source, uint32_t band);
void write_mul_dir_4(vstream* vs, MUL_DIR_4* m);
MUL_DIR_4* read_mul_dir_4(vstream* vs);
/* The label of cell c on tape t (0 outside the array). */
uint32_t cell_label_mul_dir_4(const MUL_DIR_4* m, uint32_t t, uint64_t c);
uint64_t mem_size_mul_dir_4(MUL_DIR_4* m);
uint64_t mul_dir_4_to_buff(void* buffer, MUL_DIR_4* m);
FSOBJECT* init_mul_dir_4_fso(void);
FSOBJECT* mul_dir_4_to_fso(MUL_DIR_4* m);

typedef struct pdt_l44_trans {
  uint32_t target;
  uint32_t labels[4];
  struct pdt_l44_trans* next;
} pdt_l44_trans;

typedef struct pdt_l44_state {
  pdt_l44_trans* first;
  uint32_t type;
} pdt_l44_state;

typedef struct PDT_L44 {
  uint32_t ref_count;
  alph_o* alphabets[4];   /* the source's, without references of their own */
  fso_props* props;
  uint32_t bottom;
  uint32_t nb_states;
  uint32_t nb_transitions;
  pdt_l44_state* states;
  uint32_t capacity;
  plmr* pool;
} PDT_L44;

PDT_L44* init_pdt_l44(uint32_t capacity);
void free_pdt_l44(PDT_L44* p);
pdt_l44_trans* add_trans_pdt_l44(PDT_L44* p, uint32_t state, uint32_t l0, uint32_t l1, uint32_t l2, uint32_t l3,
                                 uint32_t target);
/* NULL after "The input object should be of dimension 4". */
PDT_L44* fso_to_pdt_l44(FSOBJECT* source, const char* bottom);
void write_pdt_l44(vstream* vs, PDT_L44* p);

#ifdef __cplusplus
}
#endif
#endif /* PM_MUL_DIR_4_H */
