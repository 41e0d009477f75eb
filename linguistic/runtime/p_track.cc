/*
** Tracked allocation and the recursive mutex (see p_track.h). One lock round
** trip on the thread's own stripe and one C-heap allocation per block;
** freed slots are reused last-freed-first, so a table does not grow with
** short-lived blocks. Each thread also notes the slots it took since its
** last sweep, so that orphaning or freeing its blocks visits those slots
** only, not the whole table of its stripe: the time a sweep holds the lock
** then follows the thread's own work. Tested by track_test.cc.
*/
#include "p_track.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "basecore.h"
#include "p_error.h"

track_set* track_table = nullptr;
rmutex* track_lock = nullptr;

namespace {

const uint32_t kTableStep = 256;  /* growth of both arrays */

/* The next thread's stripe number (taken modulo TRACK_STRIPES). */
std::atomic<uint32_t> next_stripe{0};

/* The calling thread's stripe number, taken on its first use. */
uint32_t stripe_number() {
  static thread_local const uint32_t n = next_stripe.fetch_add(1, std::memory_order_relaxed) % TRACK_STRIPES;
  return n;
}

/* Takes the lock of stripe t; true once held. A stripe's lock is held for
** a few stores, and mostly by one thread only, so a waiter spins on a read
** (yielding now and then) rather than sleeping in the kernel; and the lock
** is a word of the stripe itself, so that the locks of two stripes never
** share a cache line as separately allocated mutexes would. */
bool lock_stripe(track_tab* t) {
  for (uint32_t spins = 0;; spins++) {
    if (__atomic_load_n(&t->busy, __ATOMIC_RELAXED) == 0 && __atomic_exchange_n(&t->busy, 1u, __ATOMIC_ACQUIRE) == 0)
      return true;
    if (spins % 64 == 63) std::this_thread::yield();
  }
}

void unlock_stripe(track_tab* t) { __atomic_store_n(&t->busy, 0u, __ATOMIC_RELEASE); }

/* The calling thread's stripe, locked; NULL when there is no table or the
** lock cannot be taken. */
track_tab* lock_own_stripe() {
  track_set* set = track_table;
  if (set == nullptr) return nullptr;
  track_tab* t = &set->stripes[stripe_number()];
  return lock_stripe(t) ? t : nullptr;
}

/* True when h is the header of a live block of stripe t. */
bool is_live(const track_tab* t, const track_header* h) {
  return h->slot < t->slot_count && t->blocks[h->slot] == h;
}

/* The slots the calling thread took since its last sweep, all in its own
** stripe. Every live block the thread owns has its slot here; an entry may
** also name a slot freed or taken by another thread since, or appear
** twice, so the sweeps check each one against the table. When the list
** cannot grow it is marked incomplete and the next sweep visits the
** stripe's whole table instead. Only its own thread reads or changes it,
** always under its stripe's lock (the checks read the table). */
struct owned_slots {
  uint32_t* slots = nullptr;
  uint32_t count = 0;
  uint32_t capacity = 0;
  bool incomplete = false;
  ~owned_slots() { free(slots); }
};

thread_local owned_slots taken;

/* True when slot s holds a live block of thread me. */
bool owned_by(const track_tab* t, uint32_t s, uint32_t me) {
  return s < t->slot_count && t->blocks[s] != nullptr && t->blocks[s]->owner == me;
}

/* Sorts the list and keeps each slot that still holds a block of me once. */
void compact_taken(const track_tab* t, uint32_t me) {
  std::sort(taken.slots, taken.slots + taken.count);
  uint32_t kept = 0;
  for (uint32_t i = 0; i < taken.count; i++) {
    uint32_t s = taken.slots[i];
    if ((kept == 0 || taken.slots[kept - 1] != s) && owned_by(t, s, me)) taken.slots[kept++] = s;
  }
  taken.count = kept;
}

/* Notes a slot the calling thread has just taken (its stripe's lock held).
** A slot taken again right after it was freed is noted once. A full list
** is first rid of what its thread no longer owns, and grows only when that
** leaves it half full or more. */
void note_taken(const track_tab* t, uint32_t slot, uint32_t me) {
  if (taken.incomplete) return;
  if (taken.count > 0 && taken.slots[taken.count - 1] == slot) return;
  if (taken.count == taken.capacity) {
    compact_taken(t, me);
    if (taken.count >= taken.capacity / 2) {
      uint32_t cap = taken.capacity < kTableStep ? kTableStep : taken.capacity * 2;
      uint32_t* grown = cap > taken.capacity ? (uint32_t*)realloc(taken.slots, (size_t)cap * sizeof(uint32_t)) : nullptr;
      if (grown == nullptr) {
        taken.incomplete = true;
        return;
      }
      taken.slots = grown;
      taken.capacity = cap;
    }
  }
  taken.slots[taken.count++] = slot;
}

/* Starts the list afresh after a sweep that visited every slot. */
void reset_taken() {
  taken.count = 0;
  taken.incomplete = false;
}

}  // namespace

/* Asked on every lock and allocation, so each thread asks the platform once. */
extern "C" uint32_t p_thread_id(void) {
  static thread_local const uint32_t id = vqThreadID();
  return id;
}

extern "C" track_set* init_track_table(void) {
  return (track_set*)calloc(1, sizeof(track_set));
}

extern "C" void rm_track_table(track_set* table) {
  if (table == nullptr) return;
  for (track_tab& t : table->stripes) {
    for (uint32_t s = 0; s < t.slot_count; s++) free(t.blocks[s]);
    free(t.blocks);
    free(t.free_slots);
  }
  free(table);
}

extern "C" track_tab* track_stripe_of_thread(void) {
  track_set* set = track_table;
  return set == nullptr ? nullptr : &set->stripes[stripe_number()];
}

extern "C" uint32_t track_live_count(uint32_t owner) {
  track_set* set = track_table;
  uint32_t live = 0;
  if (set == nullptr) return 0;
  for (const track_tab& t : set->stripes)
    for (uint32_t s = 0; s < t.slot_count; s++)
      live += t.blocks[s] != nullptr && (owner == 0 || t.blocks[s]->owner == owner);
  return live;
}

extern "C" int track_push_slot(track_tab* t, uint32_t slot) {
  if (t->free_count == t->free_capacity) {
    uint32_t cap = t->free_capacity + kTableStep;
    uint32_t* grown = (uint32_t*)realloc(t->free_slots, (size_t)cap * sizeof(uint32_t));
    if (grown == nullptr) return -100;
    t->free_slots = grown;
    t->free_capacity = cap;
  }
  t->free_slots[t->free_count++] = slot;
  return 0;
}

extern "C" void* track_alloc(uint32_t n) {
  /* The sum is taken in size_t so that no n can wrap it; the C heap is
  ** asked before the lock is taken. */
  if (track_table == nullptr) return nullptr;
  size_t total = (size_t)n + sizeof(track_header);
  track_header* h = total >= (size_t)n ? (track_header*)malloc(total) : nullptr;
  if (h == nullptr) return nullptr;
  track_tab* t = lock_own_stripe();
  if (t == nullptr) {
    free(h);
    return nullptr;
  }
  uint32_t slot;
  if (t->free_count > 0) {
    slot = t->free_slots[--t->free_count];
  } else {
    slot = t->slot_count;
    if (slot == t->slot_capacity) {
      uint32_t cap = t->slot_capacity + kTableStep;
      track_header** grown = (track_header**)realloc(t->blocks, (size_t)cap * sizeof(track_header*));
      if (grown == nullptr) {
        unlock_stripe(t);
        free(h);
        return nullptr;
      }
      memset(grown + t->slot_capacity, 0, (size_t)kTableStep * sizeof(track_header*));
      t->blocks = grown;
      t->slot_capacity = cap;
    }
    t->slot_count++;
  }
  h->slot = slot;
  h->owner = p_thread_id();
  h->stripe = stripe_number();
  h->unused = 0;
  t->blocks[slot] = h;
  note_taken(t, slot, h->owner);
  unlock_stripe(t);
  return h + 1;
}

extern "C" void* p_alloc(uint32_t n) {
  if (n == 0) return nullptr;
  void* block = track_alloc(n);
  if (block == nullptr) {
    char text[64];
    snprintf(text, sizeof text, "Unable to allocate %u bytes", n);
    p_mem_exception(text);
  }
  return block;
}

extern "C" void* p_calloc(uint32_t n) {
  void* block = p_alloc(n);
  if (block != nullptr) memset(block, 0, n);
  return block;
}

/* A pointer the tables do not record (foreign, or freed already) is left
** alone. */
extern "C" void track_free(void* block) {
  track_set* set = track_table;
  if (set == nullptr) return;
  track_header* h = (track_header*)((char*)block - sizeof(track_header));
  uint32_t stripe = h->stripe;
  if (stripe >= TRACK_STRIPES) return;
  track_tab* t = &set->stripes[stripe];
  if (!lock_stripe(t)) return;
  bool freed = is_live(t, h) && track_push_slot(t, h->slot) == 0;
  if (freed) t->blocks[h->slot] = nullptr;
  unlock_stripe(t);
  if (freed) free(h);
}

extern "C" void p_free(void* block) {
  if (block != nullptr) track_free(block);
}

/* Frees the block in slot s and pushes the slot: false when the free stack
** cannot grow (the block stays). */
static bool free_slot(track_tab* t, uint32_t s) {
  if (track_push_slot(t, s) != 0) return false;
  free(t->blocks[s]);
  t->blocks[s] = nullptr;
  return true;
}

/* The slots are visited in ascending order either way, so the free stack
** ends alike whether the list or the whole table is walked. */
extern "C" int track_free_thread(void) {
  track_tab* t = lock_own_stripe();
  if (t == nullptr) return -101;
  uint32_t me = p_thread_id();
  int rc = 0;
  if (taken.incomplete) {
    uint32_t s = 0;
    for (; s < t->slot_count; s++) {
      if (owned_by(t, s, me) && !free_slot(t, s)) break;
    }
    if (s < t->slot_count) rc = -100;
    else reset_taken();  /* else the next sweep visits every slot again */
  } else {
    compact_taken(t, me);
    uint32_t i = 0;
    while (i < taken.count && free_slot(t, taken.slots[i])) i++;
    if (i < taken.count) rc = -100;
    /* What the sweep could not free stays noted. */
    if (i > 0 && i < taken.count) memmove(taken.slots, taken.slots + i, (size_t)(taken.count - i) * sizeof(uint32_t));
    taken.count -= i;
  }
  unlock_stripe(t);
  return rc;
}

extern "C" int track_orphan_thread(void) {
  track_tab* t = lock_own_stripe();
  if (t == nullptr) return -101;
  uint32_t me = p_thread_id();
  if (taken.incomplete) {
    for (uint32_t s = 0; s < t->slot_count; s++) {
      if (owned_by(t, s, me)) t->blocks[s]->owner = TRACK_ORPHAN;
    }
  } else {
    for (uint32_t i = 0; i < taken.count; i++) {
      if (owned_by(t, taken.slots[i], me)) t->blocks[taken.slots[i]]->owner = TRACK_ORPHAN;
    }
  }
  reset_taken();
  unlock_stripe(t);
  return 0;
}

/* ======================================================================
** Recursive mutex
*/

extern "C" int p_rmutex_create(rmutex** out) {
  *out = nullptr;
  rmutex* m = (rmutex*)calloc(1, sizeof(rmutex));
  if (m == nullptr) return -100;
  if (np_mutex_create(&m->outer) != 0) {
    free(m);
    return -101;
  }
  if (np_mutex_create(&m->guard) != 0) {
    np_mutex_destroy(m->outer);
    free(m);
    return -101;
  }
  *out = m;
  return 0;
}

extern "C" int p_rmutex_lock(rmutex* m) {
  uint32_t me = p_thread_id();
  if (np_mutex_lock(m->guard) != 0) return -101;
  if (m->owner == me) {
    m->depth++;
    np_mutex_unlock(m->guard);
    return 0;
  }
  np_mutex_unlock(m->guard);
  if (np_mutex_lock(m->outer) != 0) return -101;
  if (np_mutex_lock(m->guard) != 0) {
    np_mutex_unlock(m->outer);
    return -101;
  }
  m->owner = me;
  m->depth = 1;
  np_mutex_unlock(m->guard);
  return 0;
}

extern "C" int p_rmutex_unlock(rmutex* m) {
  if (np_mutex_lock(m->guard) != 0) return -101;
  if (m->owner == p_thread_id() && m->depth > 0) {
    if (--m->depth == 0) {
      m->owner = 0xFFFFFFFFu;
      np_mutex_unlock(m->guard);
      np_mutex_unlock(m->outer);
    } else {
      np_mutex_unlock(m->guard);
    }
    return 0;
  }
  np_mutex_unlock(m->guard);
  return -201;
}

extern "C" void p_rmutex_destroy(rmutex* m) {
  if (m == nullptr) return;
  np_mutex_destroy(m->outer);
  np_mutex_destroy(m->guard);
  free(m);
}
