/*
** Tracked allocation and the recursive mutex (see p_track.h). One lock round
** trip and one C-heap allocation per block; freed slots are reused
** last-freed-first, so the table does not grow with short-lived blocks.
** Tested by track_test.cc.
*/
#include "p_track.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "basecore.h"
#include "p_error.h"

track_tab* track_table = nullptr;
rmutex* track_lock = nullptr;

namespace {

const uint32_t kTableStep = 256;  /* growth of both arrays */

/* Takes track_lock; false when there is no lock or it cannot be taken. */
bool lock_table() { return track_lock != nullptr && track_table != nullptr && p_rmutex_lock(track_lock) == 0; }

void unlock_table() { (void)p_rmutex_unlock(track_lock); }

/* The header of a block handed out by track_alloc, or NULL when the table
** does not record it there (a foreign or already freed pointer). */
track_header* header_of(void* block) {
  track_header* h = (track_header*)((char*)block - sizeof(track_header));
  if (h->slot >= track_table->slot_count || track_table->blocks[h->slot] != h) return nullptr;
  return h;
}

}  // namespace

/* Asked on every lock and allocation, so each thread asks the platform once. */
extern "C" uint32_t p_thread_id(void) {
  static thread_local const uint32_t id = vqThreadID();
  return id;
}

extern "C" track_tab* init_track_table(void) { return (track_tab*)calloc(1, sizeof(track_tab)); }

extern "C" void rm_track_table(track_tab* table) {
  if (table == nullptr) return;
  for (uint32_t s = 0; s < table->slot_count; s++) free(table->blocks[s]);
  free(table->blocks);
  free(table->free_slots);
  free(table);
}

extern "C" int track_push_slot(uint32_t slot) {
  track_tab* t = track_table;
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
  if (!lock_table()) return nullptr;
  track_tab* t = track_table;
  void* result = nullptr;
  bool popped = false;
  uint32_t slot;
  if (t->free_count > 0) {
    slot = t->free_slots[--t->free_count];
    popped = true;
  } else {
    slot = t->slot_count;
    if (slot == t->slot_capacity) {
      uint32_t cap = t->slot_capacity + kTableStep;
      track_header** grown = (track_header**)realloc(t->blocks, (size_t)cap * sizeof(track_header*));
      if (grown == nullptr) {
        unlock_table();
        return nullptr;
      }
      memset(grown + t->slot_capacity, 0, (size_t)kTableStep * sizeof(track_header*));
      t->blocks = grown;
      t->slot_capacity = cap;
    }
  }
  /* The sum is taken in size_t so that no n can wrap it. */
  size_t total = (size_t)n + sizeof(track_header);
  track_header* h = total >= (size_t)n ? (track_header*)malloc(total) : nullptr;
  if (h == nullptr) {
    if (popped) t->free_slots[t->free_count++] = slot;  /* cannot fail: just popped */
  } else {
    h->slot = slot;
    h->owner = p_thread_id();
    t->blocks[slot] = h;
    if (!popped) t->slot_count++;
    result = h + 1;
  }
  unlock_table();
  return result;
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

extern "C" void track_free(void* block) {
  if (!lock_table()) return;
  track_header* h = header_of(block);
  if (h != nullptr && track_push_slot(h->slot) == 0) {
    track_table->blocks[h->slot] = nullptr;
    free(h);
  }
  unlock_table();
}

extern "C" void p_free(void* block) {
  if (block != nullptr) track_free(block);
}

extern "C" int track_free_thread(void) {
  if (!lock_table()) return -101;
  track_tab* t = track_table;
  uint32_t me = p_thread_id();
  int rc = 0;
  for (uint32_t s = 0; s < t->slot_count; s++) {
    track_header* h = t->blocks[s];
    if (h == nullptr || h->owner != me) continue;
    if (track_push_slot(s) != 0) {
      rc = -100;
      break;
    }
    t->blocks[s] = nullptr;
    free(h);
  }
  unlock_table();
  return rc;
}

extern "C" int track_orphan_thread(void) {
  if (!lock_table()) return -101;
  track_tab* t = track_table;
  uint32_t me = p_thread_id();
  for (uint32_t s = 0; s < t->slot_count; s++) {
    if (t->blocks[s] != nullptr && t->blocks[s]->owner == me) t->blocks[s]->owner = TRACK_ORPHAN;
  }
  unlock_table();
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
