// Recycling pools of automata kept by pool_set2, and their releases.
#include "fso_pool.h"

#include "fsobject.h"
#include "p_track.h"
#include "pool_set.h"

namespace {

// Releases every automaton with owner 0, then the pool's arrays and record;
// blocks listed by the pool go too when free_blocks is set.
void release_pool(fso_pool* p, int free_blocks) {
  if (p == nullptr) return;
  if (p->ref_count >= 2) {
    if (p->owner == 0) p->ref_count--;
    return;
  }
  for (uint32_t i = 0; i < p->count; i++) {
    FSOBJECT* f = (FSOBJECT*)get_parr(p->items, i);
    if (f != nullptr && f->release != nullptr) f->release(f, 0);
  }
  if (free_blocks && p->blocks->data != nullptr)
    for (uint32_t i = 0; i < p->blocks->capacity; i++) p_free(get_parr(p->blocks, i));
  rm_dstr(p->in_use);
  rm_dstr(p->second);
  rm_parr(p->items);
  rm_parr(p->blocks);
  rm_parr(p->spare);
  p_free(p);
}

}  // namespace

extern "C" fso_pool* init_fso_pool(void) {
  fso_pool* p = (fso_pool*)p_calloc(sizeof(fso_pool));
  p->items = init_parr(20);
  p->in_use = init_dstr(20);
  p->second = init_dstr(20);
  p->blocks = init_parr(20);
  p->spare = init_parr(20);
  return p;
}

extern "C" void rm_fso_pool(void* pool) { release_pool((fso_pool*)pool, 1); }

extern "C" void rm_fso9997_pool(void* pool) { release_pool((fso_pool*)pool, 0); }

extern "C" void register_fso_pools(void) {
  set_pool_set2_release(POOL_SET2_FSO, rm_fso_pool);
  set_pool_set2_release(POOL_SET2_FSO9997, rm_fso9997_pool);
}
