// The registry of cached work objects and its lookup-iterator record.
#include "obj_registry.h"

#include "p_track.h"

namespace {

void free_lookup_iter(void* object) {
  lookup_iter* rec = (lookup_iter*)object;
  if (rec == nullptr) return;
  if (rec->it != nullptr && rec->fso != nullptr) rec->fso->freeTransX(rec->fso, rec->it);
  p_free(rec);
}

}  // namespace

extern "C" void rm_obj_registry(obj_registry* registry) { rm_release_list(registry); }

extern "C" void register_lookup_iter(obj_registry* registry, lookup_iter* rec) {
  if (get_release_list(registry, LOOKUP_ITER_KIND) != nullptr) return;
  add_release_list(registry, LOOKUP_ITER_KIND, rec, free_lookup_iter);
}
