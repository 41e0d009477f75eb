/*
** Whole-automaton copies over the generic object: the concatenation of two
** automata, and the reachable part renumbered in depth-first reverse
** finishing order (a topological order when there is no cycle).
*/
#ifndef PM_FSOBJECT_CONCAT_H
#define PM_FSOBJECT_CONCAT_H

#include <stdint.h>

#include "fsobject.h"

#ifdef __cplusplus
extern "C" {
#endif

/* 0 (out untouched) when A or B has no state, else 1 with A.B in out. */
int32_t concat_fso_buff(FSOBJECT* out, FSOBJECT* a, FSOBJECT* b);
/* out (a new object like A when NULL) holding A's reachable part
** renumbered; *acyclic is 1 when no cycle was met, else 0. */
FSOBJECT* topo_sort_fso(FSOBJECT* out, FSOBJECT* a, uint8_t* acyclic);

#ifdef __cplusplus
}
#endif
#endif /* PM_FSOBJECT_CONCAT_H */
