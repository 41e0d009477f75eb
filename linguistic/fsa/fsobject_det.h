/*
** Subset determinization of any automaton into a new object, and the
** in-place removal of epsilon transitions that runs first when an input
** says it has some.
*/
#ifndef PM_FSOBJECT_DET_H
#define PM_FSOBJECT_DET_H

#include <stdint.h>

#include "fsobject.h"
#include "heaps.h"
#include "lset.h"
#include "pools.h"
#include "sdic.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A new deterministic object of the input's language (the input loses its
** epsilon transitions first when its flag2 is set). lenient 0: two members
** of one subset with different terminal types are an ERROR; 1: the first
** type met among the members holds. */
FSOBJECT* det_default_fso(uint32_t ignored, FSOBJECT* in, uint32_t lenient);
void det_subset_fso_buff(FSOBJECT* out, FSOBJECT* in, plmr* pool, lset* subsets, tuple_heap* heap, iarr* work,
                         uint32_t lenient);
/* The construction with a default label on the main tape word3 (strict). */
void det_default_fsobject_buff(FSOBJECT* out, FSOBJECT* in, plmr* pool, lset* subsets, tuple_heap* heap, iarr* work,
                               imap* label_map, plmr* block_pool);
void det_default_ascii_fsobject_buff(FSOBJECT* out, FSOBJECT* in, plmr* pool, lset* subsets, tuple_heap* heap,
                                     iarr* work, imap* label_map, plmr* block_pool);
/* In place: every state gains what its epsilon closure reaches, then the
** epsilon transitions go. Cycles of epsilon transitions are walked once. */
void rm_epsilon_fso(FSOBJECT* in, plmr* pool);
void rm_epsilon_default_fso(FSOBJECT* in, plmr* pool, imap* label_map);

#ifdef __cplusplus
}
#endif
#endif /* PM_FSOBJECT_DET_H */
