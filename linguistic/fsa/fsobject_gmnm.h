/*
** Minimization of any automaton in place through its slots (partition
** refinement over label tuples numbered in a sequence set), and two walks
** over any automaton: a stack of states with transition iterators, and the
** depth-first walk over the words of an acyclic object.
*/
#ifndef PM_FSOBJECT_GMNM_H
#define PM_FSOBJECT_GMNM_H

#include <stdint.h>

#include "fsobject.h"
#include "lset.h"
#include "pools.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct gmnm_member {
  uint32_t state;
  struct gmnm_member* next;
} gmnm_member;

/* The work tables of one minimization: a context handed to every step, so
** that minimizations in two threads never share them. */
typedef struct gmnm_ctx {
  uint32_t n;               /* states */
  uint32_t type_slots;      /* entries of class_of_type */
  uint32_t* class_of_type;
  gmnm_member** class_members;
  uint32_t* class_of_state;
  uint32_t tuple_slots;     /* entries of tuple_class */
  uint32_t* tuple_class;
  uint32_t iterator_size;   /* 0: the old protocol */
  char* cursors;            /* n iterators, or n u32 handles */
  void* walk;               /* the walking iterator */
  void* zero;               /* all zero: no further transition */
  uint32_t* tuple;          /* spaceDim labels and the end mark */
  plmr* work_pool;
} gmnm_ctx;

gmnm_ctx* init_gmnm_fso(FSOBJECT* fso, plmr* work_pool);
uint32_t init_partition_fso(gmnm_ctx* ctx, FSOBJECT* fso, plmr* work_pool, plmr* list_pool);
uint32_t split_class_fso(gmnm_ctx* ctx, uint32_t k, uint32_t* count, FSOBJECT* fso, plmr* list_pool, lset* tuples);
void redirect_partition_fso(gmnm_ctx* ctx, FSOBJECT* fso);
void free_gmnm_fso(gmnm_ctx* ctx, plmr* work_pool, FSOBJECT* fso);
void gmnm_fso(FSOBJECT* fso, plmr* work_pool, plmr* list_pool, lset* tuples);

typedef struct trans_stack {
  uint32_t* states;    /* capacity + 1 */
  char* iterators;     /* capacity + 1 iterators in one block */
  uint32_t iterator_size;
  uint32_t depth;
  uint32_t capacity;
} trans_stack;

trans_stack* init_trans_stack_fso(uint32_t capacity, FSOBJECT* fso);
void grow_trans_stack_fso(trans_stack* stack, uint32_t n);
void rm_trans_stack_fso(trans_stack* stack);

/* The current word: states[0..depth] and the old-protocol handles[0..depth
** - 1] of its transitions. Both arrays belong to the walk and grow with the
** path; free them with rm_path_walk. */
typedef struct path_walk {
  iarr* states;
  iarr* handles;
  uint32_t depth;
} path_walk;

path_walk* init_path_walk(void);
void rm_path_walk(path_walk* walk);
/* The terminal type of the first / next word, or 100000000. */
uint32_t first_path_fso(path_walk* walk, FSOBJECT* fso);
uint32_t next_path_fso(path_walk* walk, FSOBJECT* fso);

#ifdef __cplusplus
}
#endif
#endif /* PM_FSOBJECT_GMNM_H */
