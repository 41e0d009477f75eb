/*
** AT_L44: the modifiable one-tape automaton with u32 labels and u32 states,
** an optional alphabet whose symbol numbers are the labels, and per state a
** label-sorted list of transitions taken from the automaton's own pool.
*/
#ifndef PM_AT_L44_H
#define PM_AT_L44_H

#include <stdint.h>

#include "at_l13.h"
#include "fsobject.h"
#include "pools.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct atl44_trans {
  uint32_t label;
  uint32_t target;
  struct atl44_trans* next;
} atl44_trans;

typedef struct atl44_state {
  uint32_t type;
  atl44_trans* first;
} atl44_state;

typedef struct AT_L44 {
  uint32_t ref_count;
  uint32_t keep;
  alph_o* alphabet;
  fso_props* props;
  uint32_t nb_states;
  uint32_t nb_transitions;
  atl44_state** states;
  uint32_t capacity;
  plmr* pool;
  atl44_state* block;       /* the entries behind states */
  atl44_trans** handles;    /* old-protocol handle h names handles[h - 1] */
  uint32_t handle_count;
  uint32_t handles_valid;
  node_pool* nodes;         /* shared transition records, when pool is NULL */
} AT_L44;

/* With a node pool the transition records come from it (one reference is
** taken); without one the record gets its own pool. */
AT_L44* init_at_l44(uint32_t capacity, node_pool* nodes);
void free_at_l44(AT_L44* a);
void destroy_at_l44(AT_L44* a);
void adjust_to_size_at_l44(AT_L44* a, uint32_t capacity);
/* The state creation rule: the new state's number. */
uint32_t add_state_at_l44(AT_L44* a);
void add_trans_at_l44(AT_L44* a, uint32_t state, uint32_t label, uint32_t target);
void reset_at_l44(AT_L44* a);
void add_path_at_l44(AT_L44* a, const uint32_t* labels, uint32_t type);
void add_path_u16_at_l44(AT_L44* a, const uint16_t* units, uint32_t type);
void write_at_l44(vstream* vs, AT_L44* a);
AT_L44* read_at_l44(vstream* vs);
AT_L44* atl13_to_at_l44(AT_L13* a);
FSOBJECT* init_at_l44_fso(void);
FSOBJECT* at_l44_to_fso(AT_L44* a);

#ifdef __cplusplus
}
#endif
#endif /* PM_AT_L44_H */
