/*
** The registry of cached work objects that a pool set keeps (its release
** list): objects by kind number, each freed by the function registered with
** it when the pool set goes. The alphabet lookup over an automaton caches
** its transition iterator here.
*/
#ifndef PM_OBJ_REGISTRY_H
#define PM_OBJ_REGISTRY_H

#include <stdint.h>

#include "fsobject.h"
#include "pool_set.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef release_list obj_registry;

#define LOOKUP_ITER_KIND 12438u

/* One transition iterator of an automaton, kept between lookups. */
typedef struct lookup_iter {
  FSOBJECT* fso;
  void* it;
} lookup_iter;

/* Owner set: nothing. Two references or more: one fewer. Else every
** registered free function in registration order, then the registry. */
void rm_obj_registry(obj_registry* registry);
/* Keeps rec under its kind unless an object is already kept there. */
void register_lookup_iter(obj_registry* registry, lookup_iter* rec);

#ifdef __cplusplus
}
#endif
#endif /* PM_OBJ_REGISTRY_H */
