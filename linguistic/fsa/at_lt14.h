/*
** AT_LT14 and AT_LT44: the array automata the conversion tool builds from
** any automaton. AT_LT14 is a read-only row form (per-state offsets into
** one array of byte labels and one of u32 targets); AT_LT44 keeps per state
** a list of (u32 label, u32 target) pairs in one array, each list ended by
** 100000001, grows state by state and carries an alphabet of its own.
*/
#ifndef PM_AT_LT14_H
#define PM_AT_LT14_H

#include <stdint.h>

#include "fsobject.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct AT_LT14 {
  uint32_t ref_count;
  uint32_t keep;
  fso_props* props;
  uint32_t nb_states;
  uint8_t* byte_types;   /* or NULL */
  uint32_t* word_types;  /* or NULL */
  uint32_t* offsets;     /* nb_states + 1 */
  uint32_t nb_transitions;
  uint8_t* labels;
  uint32_t* targets;
  uint32_t state_capacity;
  uint32_t trans_capacity;
} AT_LT14;

typedef struct AT_LT44 {
  uint32_t ref_count;
  uint32_t keep;
  alph_o* alphabet;
  fso_props* props;
  uint32_t nb_states;
  uint32_t nb_transitions;
  uint32_t* offsets;
  uint32_t* pairs;
  uint32_t used;          /* index of the last state's end mark */
  uint32_t* types;
  uint32_t state_capacity;
  uint32_t pair_capacity;
  uint32_t* handles;      /* old-protocol handle h names the pair at handles[h - 1] */
  uint32_t handle_count;
  uint32_t handles_valid;
} AT_LT44;

/* A recycling pool of AT_LT44 records. */
typedef struct at_lt44_pool {
  uint32_t ref_count;
  uint32_t keep;
  uint32_t count;
  parr* records;
  dstr* used_flags;
} at_lt44_pool;

AT_LT14* fso_to_at_lt14(FSOBJECT* fso);
void write_at_lt14(vstream* vs, AT_LT14* a);
AT_LT14* read_at_lt14(vstream* vs);
void free_at_lt14(AT_LT14* a);
FSOBJECT* init_at_lt14_fso(void);
FSOBJECT* at_lt14_to_fso(AT_LT14* a);

/* 100000000 for a capacity: 1000 states, 10000 pair entries. */
AT_LT44* init_at_lt44(uint32_t state_capacity, uint32_t pair_capacity);
void free_at_lt44(AT_LT44* a, uint32_t owner);
void rm_at_lt44_pool(at_lt44_pool* pool);
uint32_t add_state_at_lt44(AT_LT44* a);
/* Appends a pair to the list of the state created last. */
void add_trans_at_lt44(AT_LT44* a, uint32_t label, uint32_t target);
AT_LT44* fso_to_at_lt44(FSOBJECT* fso);
void write_at_lt44(vstream* vs, AT_LT44* a);
AT_LT44* read_at_lt44(vstream* vs);
FSOBJECT* init_at_lt44_fso(void);
FSOBJECT* at_lt44_to_fso(AT_LT44* a);

#ifdef __cplusplus
}
#endif
#endif /* PM_AT_LT14_H */
