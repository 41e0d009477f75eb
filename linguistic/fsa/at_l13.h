/*
** AT_L13: the modifiable one-tape byte automaton. Every state has a terminal
** type and a label-sorted list of transitions, each packed in one u32 (label
** byte on top, 24-bit target below), the nodes taken from one pool.
*/
#ifndef PM_AT_L13_H
#define PM_AT_L13_H

#include <stdint.h>

#include "fsobject.h"
#include "lset.h"
#include "pools.h"

#ifdef __cplusplus
extern "C" {
#endif

#define AT_L13_MAX_STATES 16777216u
#define MAX_AT_L13_STATES 1000000000u
#define AT_L13_POOL_CHUNK 160000u
#define AT_L13_CHUNK_LINES 65536u

typedef struct atl13_trans {
  uint32_t packed;  /* label << 24 | target */
  struct atl13_trans* next;
} atl13_trans;

typedef struct atl13_state {
  uint32_t type;
  atl13_trans* first;
} atl13_state;

typedef struct AT_L13 {
  uint32_t ref_count;
  uint32_t keep;
  fso_props* props;
  uint32_t nb_states;
  uint32_t nb_transitions;
  atl13_state** states;
  uint32_t capacity;
  plmr* pool;
  atl13_state* block;       /* the entries behind states */
  atl13_trans** handles;    /* old-protocol handle h names handles[h - 1] */
  uint32_t handle_count;
  uint32_t handles_valid;
} AT_L13;

#define ATL13_LABEL(t) ((t)->packed >> 24)
#define ATL13_TARGET(t) ((t)->packed & 0xFFFFFFu)

/* The next line of the stream into buf (at most size - 1 bytes, the rest
** left for the next read), cut at its first CR or LF; 0 with the end flag
** set when the data ends before a line feed. */
int read_fixed_line(vstream* vs, char* buf, uint32_t size);
AT_L13* init_atl13(uint32_t capacity);
void free_atl13(AT_L13* a);
void reset_atl13(AT_L13* a);
uint32_t add_state_atl13(AT_L13* a);
void adjust_to_size_atl13(AT_L13* a, uint32_t n);
void add_trans_atl13(AT_L13* a, uint32_t state, uint32_t label, uint32_t target);
/* Adds n transitions (labels[i], targets[i]) to state, leaving the list as
** n calls of add_trans_atl13 in that order would, in one pass over it. */
void add_trans_batch_atl13(AT_L13* a, uint32_t state, const uint32_t* labels, const uint32_t* targets, uint32_t n);
void add_path_atl13(AT_L13* a, uint32_t ignored, const char* key, uint32_t type);
void lst_atl13(AT_L13* a, vstream* vs, uint32_t numbered, char sep, uint32_t ignored, uint32_t mode);
void write_atl13(vstream* vs, AT_L13* a);
AT_L13* read_atl13(vstream* vs);
void union_atl13(AT_L13* out, AT_L13* first, AT_L13* second, lset2* pairs);
uint32_t is_sorted_atl13(AT_L13* a);
uint32_t count_paths_atl13(uint32_t* counts, AT_L13* a);
/* The live part copied renumbered into out, or, without out, the record
** trimmed in place; marks as for rm_dead_states_fso. */
uint32_t rm_dead_states_atl13(AT_L13* out, AT_L13* a, iarr* marks);
FSOBJECT* init_atl13_fso(void);
/* The transition deletions of the slots, shared by every class whose
** record and nodes begin as AT_L13's do. */
void atl13_del_first_trans(FSOBJECT* f, uint32_t s);
void* atl13_del_next_trans_x(FSOBJECT* f, uint32_t s, void* previous, void* current);
FSOBJECT* atl13_to_fso(AT_L13* a);
/* The addTrans of an AT_L13 object n times over (labels: dim words a row,
** the first one read), through add_trans_batch_atl13: 0 when f is not an
** AT_L13 object and nothing was added, else 1. */
int atl13_fso_add_rows(FSOBJECT* f, uint32_t state, const uint32_t* labels, uint32_t dim, const uint32_t* targets,
                       uint32_t n);

/* Minimization by partition refinement. The work tables live in a context
** so that two threads may minimize at once. */
typedef struct atl13_member {
  uint32_t state;
  struct atl13_member* next;
} atl13_member;

typedef struct min_atl13 {
  uint32_t* class_of_type;
  uint32_t type_slots;
  atl13_member** class_members;
  atl13_trans** cursor;
  uint32_t* class_of_state;
  uint32_t label_class[256];
  uint32_t n;
  plmr* work_pool;
} min_atl13;

min_atl13* init_min_atl13(AT_L13* a, plmr* work_pool);
void free_min_atl13(min_atl13* m, plmr* work_pool);
uint32_t init_partition_atl13(min_atl13* m, AT_L13* a, plmr* work_pool, plmr* list_pool);
uint32_t split_class_atl13(min_atl13* m, uint32_t k, uint32_t* count, AT_L13* a, plmr* list_pool);
void rebuild_partition_atl13(min_atl13* m, AT_L13* a, uint32_t classes);
void redirect_partition_atl13(min_atl13* m, AT_L13* a);
void minimize_atl13(AT_L13* a, uint32_t mode, plmr* work_pool, plmr* list_pool);

#ifdef __cplusplus
}
#endif
#endif /* PM_AT_L13_H */
