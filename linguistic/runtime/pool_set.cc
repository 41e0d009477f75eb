/*
** Recycling pools and the pool sets (see pool_set.h).
*/
#include "pool_set.h"

#include "p_track.h"

namespace {

/* The first free item (marked in use), or NULL when every item is in use. */
void* take_free(pool* p) {
  // Items are found by a scan from the front, so the lowest free one is reused first. It comes
  // back with its old contents; clearing it is left to the getter.
  for (uint32_t i = 0; i < p->count; i++) {
    // in_use is a string used as an array of flags, 1 for taken and 0 for free. An item whose flag
    // lies past its capacity counts as taken.
    if (i < p->in_use->capacity && p->in_use->text[i] == 0) {
      p->in_use->text[i] = 1;
      return get_parr(p->items, i);
    }
  }
  return nullptr;
}

/* Stores a new item at index count, in use. */
void* add_item(pool* p, void* item) {
  // The item and its flag go in at index count before count is raised, so each index below count
  // has both. The pool keeps the pointer and frees the item later; the user must not.
  set_parr(p->items, p->count, item);
  setc_dstr(p->in_use, p->count, 1);
  p->count++;
  return item;
}

// Adapters to the one void* signature a pool's release takes. Calling rm_iarr and the others
// through a pointer of another function type would be undefined.
void release_iarr(void* item) { rm_iarr((iarr*)item); }
void release_imat(void* item) { rm_imat((imat*)item); }
void release_dstr(void* item) { rm_dstr((dstr*)item); }
void release_stab(void* item) { rm_stab((stab*)item); }
void release_lset(void* item) { rm_lset((lset*)item); }
void release_imap(void* item) { rm_imap((imap*)item); }
void release_lset2(void* item) { rm_lset2((lset2*)item); }
void release_sdic(void* item) { rm_sdic((sdic*)item); }
void release_istack(void* item) {
  istack* s = (istack*)item;
  if (s == nullptr) return;
  // The array goes first, as its pointer is read from the record freed next.
  rm_iarr(s->values);
  p_free(s);
}

// One table for the whole process, shared by all pool_set2 objects. It starts zeroed, so a slot
// without a registered function gives NULL.
pool2_release_fn pool2_releases[3];  /* slots 1, 2 and 10 */

int pool2_index(uint32_t slot) {
  switch (slot) {
    case POOL_SET2_FSO: return 0;
    case POOL_SET2_FSO9997: return 1;
    case POOL_SET2_SPELLER_WORK: return 2;
    default: return -1;
  }
}

void release_pool2_slot(uint32_t slot, void* p) {
  // An object whose slot has no function is left alone, so the functions must be registered before
  // rm_pool_set2 runs.
  pool2_release_fn fn = get_pool_set2_release(slot);
  if (p != nullptr && fn != nullptr) fn(p);
}

}  // namespace

extern "C" pool* init_pool(void) {
  pool* p = (pool*)p_calloc(sizeof(pool));
  p->items = init_parr(20);
  p->in_use = init_dstr(20);
  return p;
}

extern "C" iarr* get_iarr_pool(pool* p) {
  iarr* a = (iarr*)take_free(p);
  // A reused array is returned as its last user left it, unlike the strings and tables below,
  // which are emptied first.
  return a != nullptr ? a : (iarr*)add_item(p, init_iarr(100));
}

extern "C" dstr* get_dstr_pool(pool* p) {
  dstr* d = (dstr*)take_free(p);
  if (d == nullptr) return (dstr*)add_item(p, init_dstr(100));
  // Only the length and the first byte are reset; the string keeps the room it has grown to.
  d->length = 0;
  d->text[0] = '\0';
  return d;
}

extern "C" stab* get_stab_pool(pool* p) {
  stab* st = (stab*)take_free(p);
  if (st == nullptr) return (stab*)add_item(p, init_stab(100, 100));
  reset_stab(st);
  return st;
}

extern "C" void rm_iarr_pool(pool* p) { release_recycle_pool(p, release_iarr); }
extern "C" void rm_imat_pool(pool* p) { release_recycle_pool(p, release_imat); }
extern "C" void rm_dstr_pool(pool* p) { release_recycle_pool(p, release_dstr); }
extern "C" void rm_stabs_pool(pool* p) { release_recycle_pool(p, release_stab); }
extern "C" void rm_lset_pool(pool* p) { release_recycle_pool(p, release_lset); }
extern "C" void rm_imap_pool(pool* p) { release_recycle_pool(p, release_imap); }
extern "C" void rm_lset2_pool(pool* p) { release_recycle_pool(p, release_lset2); }
extern "C" void rm_istack_pool(pool* p) { release_recycle_pool(p, release_istack); }
extern "C" void rm_sdic_pool(pool* p) { release_recycle_pool(p, release_sdic); }

/* ---- release list -------------------------------------------------------- */

extern "C" release_list* init_release_list(void) {
  release_list* list = (release_list*)p_calloc(sizeof(release_list));
  list->indexes = init_iarr(100);
  list->objects = init_parr(10000);
  list->functions = init_parr(1000);
  return list;
}

extern "C" uint32_t add_release_list(release_list* list, uint32_t index, void* object, release_fn fn) {
  // Objects stand at the caller's index, while indexes and functions follow the order of the
  // calls. A first call with index 7 fills objects[7], indexes[0] = 7 and functions[0]. An entry
  // remembers the index and not the object, so the release works on whatever stands there at that
  // time.
  set_parr(list->objects, index, object);
  set_iarr(list->indexes, list->count, index);
  set_parr(list->functions, list->count, (void*)fn);
  return ++list->count;
}

extern "C" void* get_release_list(const release_list* list, uint32_t index) {
  return index < list->objects->capacity ? list->objects->data[index] : nullptr;
}

extern "C" void rm_release_list(release_list* list) {
  // A list with a nonzero owner is neither counted down nor freed here.
  if (list == nullptr || list->owner != 0) return;
  if (list->ref_count >= 2) {
    list->ref_count--;
    return;
  }
  for (uint32_t i = 0; i < list->count; i++) {
    release_fn fn = i < list->functions->capacity ? (release_fn)list->functions->data[i] : nullptr;
    uint32_t index = i < list->indexes->capacity ? list->indexes->data[i] : P_NONE;
    void* object = index < list->objects->capacity ? list->objects->data[index] : nullptr;
    // Functions run in the order they were added. The object may be NULL, so a registered function
    // has to accept that.
    if (fn != nullptr) fn(object);
  }
  rm_iarr(list->indexes);
  rm_parr(list->objects);
  rm_parr(list->functions);
  p_free(list);
}

/* ---- pool_set -------------------------------------------------------------- */

extern "C" pool_set* init_pool_set(void) {
  pool_set* ps = (pool_set*)p_calloc(sizeof(pool_set));
  ps->strings = init_pool();
  ps->arrays = init_pool();
  ps->arrays2 = init_pool();
  ps->arrays3 = init_pool();
  ps->matrices = init_pool();
  ps->tables = init_pool();
  ps->plmrs = init_pool();
  ps->lsets = init_pool();
  ps->imaps = init_pool();
  ps->sdics = init_pool();
  ps->istacks = init_pool();
  ps->table_holders = init_pool();
  ps->releases = init_release_list();
  ps->lset2s = init_pool();
  return ps;
}

extern "C" void rm_pool_set(pool_set* ps) {
  if (ps == nullptr) return;
  if (ps->ref_count >= 2) {
    if (ps->owner == 0) ps->ref_count--;
    return;
  }
  // A pool does not record what its items are, so each one must be given to the release of the
  // type it was filled with.
  rm_dstr_pool(ps->strings);
  rm_iarr_pool(ps->arrays);
  rm_iarr_pool(ps->arrays2);
  rm_iarr_pool(ps->arrays3);
  rm_imat_pool(ps->matrices);
  rm_stabs_pool(ps->tables);
  rm_plmr_pool(ps->plmrs);
  rm_lset_pool(ps->lsets);
  rm_imap_pool(ps->imaps);
  rm_sdic_pool(ps->sdics);
  rm_istack_pool(ps->istacks);
  rm_stab_pool(ps->table_holders);
  // The registered functions run after the pools above are gone and must not use anything taken
  // from them.
  rm_release_list(ps->releases);
  rm_lset2_pool(ps->lset2s);
  p_free(ps);
}

extern "C" void free_iarr_pool(pool_set* ps, iarr* a) {
  // Only arrays2 is searched; an array from another pool is not found and nothing changes. A match
  // just clears the flag, so the array stays in the pool with its contents for the next
  // get_iarr_pool.
  pool* p = ps->arrays2;
  for (uint32_t i = 0; i < p->count; i++) {
    if (get_parr(p->items, i) == a) {
      if (i < p->in_use->capacity) p->in_use->text[i] = 0;
      return;
    }
  }
}

/* ---- pool_set2 ------------------------------------------------------------- */

extern "C" void set_pool_set2_release(uint32_t slot, pool2_release_fn fn) {
  int i = pool2_index(slot);
  // A later call replaces the function for every set not yet released; an unknown slot is ignored.
  if (i >= 0) pool2_releases[i] = fn;
}

extern "C" pool2_release_fn get_pool_set2_release(uint32_t slot) {
  int i = pool2_index(slot);
  return i >= 0 ? pool2_releases[i] : nullptr;
}

extern "C" pool_set2* init_pool_set2(void) {
  // The zeroed record leaves fsos, fsos9997 and speller_work NULL, and release_pool2_slot skips
  // them if they are never filled.
  pool_set2* ps = (pool_set2*)p_calloc(sizeof(pool_set2));
  ps->strings = init_pool();
  ps->arrays = init_pool();
  ps->plmrs = init_pool();
  ps->lsets = init_pool();
  ps->lset2s = init_pool();
  ps->imaps = init_pool();
  ps->istacks = init_pool();
  return ps;
}

extern "C" void rm_pool_set2(pool_set2* ps) {
  if (ps == nullptr) return;
  if (ps->ref_count >= 2) {
    if (ps->owner == 0) ps->ref_count--;
    return;
  }
  release_pool2_slot(POOL_SET2_FSO, ps->fsos);
  release_pool2_slot(POOL_SET2_FSO9997, ps->fsos9997);
  rm_dstr_pool(ps->strings);
  rm_iarr_pool(ps->arrays);
  rm_plmr_pool(ps->plmrs);
  rm_lset_pool(ps->lsets);
  rm_lset2_pool(ps->lset2s);
  rm_imap_pool(ps->imaps);
  rm_istack_pool(ps->istacks);
  // This release runs after the pools are freed, unlike the two at the top, so its function must
  // not reach into them.
  release_pool2_slot(POOL_SET2_SPELLER_WORK, ps->speller_work);
  p_free(ps);
}
