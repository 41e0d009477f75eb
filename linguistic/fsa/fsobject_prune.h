/*
** Generic pruning over the slots of any object: useful states (reached and
** reaching a terminal state), dead-state removal and path counts.
*/
#ifndef PM_FSOBJECT_PRUNE_H
#define PM_FSOBJECT_PRUNE_H

#include <stdint.h>

#include "fsobject.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Mode 0 copies into result, 1 prunes in place, others only mark. marks
** ends with the new number of every kept state, 100000000 for the others.
** 1 when some state reaches a terminal state. */
uint32_t prune_fso(FSOBJECT* result, FSOBJECT* fso, iarr* marks, uint32_t mode);
/* Mode 0 copies the live part into result; any other mode trims in place.
** 1 when state 0 reaches a terminal state. */
uint32_t rm_dead_states_fso(FSOBJECT* result, FSOBJECT* fso, iarr* marks, uint32_t mode);
/* Deletes the transitions of state s for which drop answers non-zero,
** walking with the object's iterators it and prev. */
void delete_trans_fso(FSOBJECT* fso, uint32_t s, void* it, void* prev,
                      int (*drop)(FSOBJECT* fso, void* it, void* data), void* data);
/* counts[s]: accepted paths below s. A cycle is reported; the counts of
** the states that cannot complete stay 0. */
void count_paths_fso(uint32_t* counts, FSOBJECT* fso);

#ifdef __cplusplus
}
#endif
#endif /* PM_FSOBJECT_PRUNE_H */
