/*
** MUL_L4: the modifiable multi-tape automaton, the general buffer of the
** library. Any number of tapes, a u32 label on every tape, u32 states, the
** transitions of a state in one list sorted by label vector, and per state
** and tape a list of u32 info values. Transitions, label vectors and info
** nodes all come from one pool.
*/
#ifndef PM_MUL_L4_H
#define PM_MUL_L4_H

#include <stdint.h>

#include "fsobject.h"
#include "heaps.h"
#include "lset.h"
#include "pools.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MUL_L4_POOL_CHUNK 10000u

typedef struct mul_l4_trans {
  uint32_t* labels;  /* one per tape, then the target */
  struct mul_l4_trans* next;
} mul_l4_trans;

typedef struct mul_l4_state {
  uint32_t type;
  mul_l4_trans* first;
} mul_l4_state;

typedef struct MUL_L4 {
  uint32_t ref_count;
  uint32_t owner;
  uint32_t nb_transitions;
  uint32_t dimension;
  alph_o** alphabets;       /* dimension entries, NULL when not set */
  fso_props* props;
  uint32_t nb_states;
  mul_l4_state** states;
  uint32_t capacity;
  plmr* pool;
  ilist*** info;            /* per tape, capacity list heads */
  mul_l4_state* block;      /* the entries behind states */
  mul_l4_trans** handles;   /* old-protocol handle h names handles[h - 1] */
  uint32_t handle_count;
  uint32_t handles_valid;
} MUL_L4;

#define MUL_L4_TARGET(m, t) ((t)->labels[(m)->dimension])

MUL_L4* init_mul_l4(uint32_t capacity, uint32_t dimension);
void free_mul_l4(MUL_L4* m, uint32_t owner);
void destroy_mul_l4(MUL_L4* m);
void resize_mul_l4(MUL_L4* m, uint32_t capacity);
mul_l4_trans* add_trans_mul_l4(MUL_L4* m, uint32_t state, const uint32_t* labels, uint32_t target);
void reset_mul_l4(MUL_L4* m);
void write_mul_l4(vstream* vs, MUL_L4* m);
/* NULL after an ERROR whose callback returns. */
MUL_L4* read_mul_l4(vstream* vs);
MUL_L4* unify_mul_l4(MUL_L4* a, MUL_L4* b);
void unify_mul_l4_buff(MUL_L4* result, MUL_L4* a, MUL_L4* b, lset2* extra);
uint64_t mem_size_mul_l4(MUL_L4* m);
FSOBJECT* init_mul_l4_fso(void);
FSOBJECT* mul_l4_to_fso(MUL_L4* m);

#ifdef __cplusplus
}
#endif
#endif /* PM_MUL_L4_H */
