/*
** Lazy automata: objects whose states are computed from one or two input
** automata the first time a caller walks them, and kept in a cache object
** from then on. Three classes share this frame: the lazy determinization,
** intersection and union. A reset policy, applied before every lookup,
** bounds what the cache keeps.
*/
#ifndef PM_FSOBJECT_LAZY_H
#define PM_FSOBJECT_LAZY_H

#include <stdint.h>

#include "fsobject.h"

#ifdef __cplusplus
extern "C" {
#endif

#define LAZY_RESET_FULL 1u
#define LAZY_RESET_BOUND 2u
#define LAZY_RESET_NEVER 3u

/* What the three classes share, behind their reference count and owner. */
typedef struct lazy_frame {
  uint32_t policy;
  uint32_t bound;
  FSOBJECT* cache;   /* every computed state with all its transitions */
  dstr* expanded;    /* one byte per cache state: 1 once expanded */
} lazy_frame;

typedef struct lazy_head {
  uint32_t ref_count;
  uint32_t owner;
  lazy_frame frame;
} lazy_head;

/* The frame of a lazy object. */
lazy_frame* lazy_frame_of(FSOBJECT* fso);
/* "RESET_FULL_", "RESET_BOUND_" or "RESET_NORESET_" and the class's
** suffix, or "INCORRECT RESET TYPE". */
const char* lazy_policy_name(uint32_t policy, const char* suffix, char* buffer, uint32_t size);

/* Lazy determinization (type 623492). */
void* init_dyn_det_fso(FSOBJECT* input, uint32_t policy, uint32_t bound, uint32_t access_type, const uint32_t* bands);
FSOBJECT* new_dyn_det_fso(void);
/* The access type and bands stored (bands NULL without them). */
uint32_t dyn_det_access_type(FSOBJECT* fso, const uint32_t** bands);

/* Lazy intersection (type 623491): tapes lists (source, tape) pairs, the
** source 0 for input 1 and 1 for input 2, ended by 100000001. */
void* init_dyn_inter_fso(FSOBJECT* input1, FSOBJECT* input2, uint32_t unify, uint32_t t1, uint32_t t2,
                         const uint32_t* tapes, uint32_t policy, uint32_t bound);
FSOBJECT* new_dyn_inter_fso(void);
/* Wraps a storage record of either lazy class made by its init function. */
FSOBJECT* lazy_to_fso(FSOBJECT* record, void* storage);

/* Lazy union (type 623490). */
void* init_dyn_union_fso(FSOBJECT* input1, FSOBJECT* input2, uint32_t unify, uint32_t policy, uint32_t bound);
FSOBJECT* new_dyn_union_fso(void);
FSOBJECT* dyn_union_fso(FSOBJECT* input1, FSOBJECT* input2, uint32_t unify);

#ifdef __cplusplus
}
#endif
#endif /* PM_FSOBJECT_LAZY_H */
