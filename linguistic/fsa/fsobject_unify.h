/*
** The union of two automata by a product walk over pairs of states, and
** the alphabet unification it starts with.
*/
#ifndef PM_FSOBJECT_UNIFY_H
#define PM_FSOBJECT_UNIFY_H

#include <stdint.h>

#include "fsobject.h"
#include "lset.h"

#ifdef __cplusplus
extern "C" {
#endif

/* -1, 0 or 1 as the first tuple of dim labels is smaller, equal, greater. */
int cmp_label_tuples(const uint32_t* x, const uint32_t* y, uint32_t dim);
uint32_t unify_alph_fso(FSOBJECT* a, alph_o* b, uint32_t tape);
uint32_t unify_alphs_fso(FSOBJECT* a, FSOBJECT* b);
/* The union of a and b written into result (reset first); pairs is left
** empty. */
void unify_fso_buff(FSOBJECT* result, FSOBJECT* a, FSOBJECT* b, lset2* pairs);
/* A new object holding the union, or NULL after an ERROR when the
** alphabets cannot be made to agree. */
FSOBJECT* unify_fso(FSOBJECT* a, FSOBJECT* b);

#ifdef __cplusplus
}
#endif
#endif /* PM_FSOBJECT_UNIFY_H */
