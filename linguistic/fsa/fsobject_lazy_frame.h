// The frame the three lazy classes share, for their sources only: the
// slots that hand a walk to the cache, the expanded marks, the reset
// policy, and the release and stream checks every class runs the same way.
#ifndef PM_FSOBJECT_LAZY_FRAME_H
#define PM_FSOBJECT_LAZY_FRAME_H

#include <string.h>

#include <vector>

#include "fsobject_lazy.h"
#include "p_error.h"
#include "p_track.h"
#include "stream_left.h"

namespace lazy {

inline lazy_head* head(FSOBJECT* f) { return (lazy_head*)f->storage; }
inline lazy_frame& frame(FSOBJECT* f) { return head(f)->frame; }
inline FSOBJECT* cache(FSOBJECT* f) { return frame(f).cache; }

inline bool expanded(const lazy_frame& fr, uint32_t s) { return s < fr.expanded->capacity && fr.expanded->text[s] != 0; }
inline void mark(lazy_frame& fr, uint32_t s, char v) {
  if (s + 1 > fr.expanded->capacity) resize_dstr(fr.expanded, 2 * (uint64_t)(s + 1));
  fr.expanded->text[s] = v;
}

// The frame set up over a new cache (which gains a reference).
inline void open_frame(lazy_frame& fr, FSOBJECT* cache, uint32_t policy, uint32_t bound, uint32_t marks) {
  fr.policy = policy;
  fr.bound = bound;
  fr.cache = cache;
  fso_take_ref(&cache->ref_count, cache->keep);
  fr.expanded = init_dstr(marks);
  memset(fr.expanded->text, 0, fr.expanded->capacity);
}

inline void close_frame(lazy_frame& fr) {
  if (fr.cache != nullptr) fr.cache->release(fr.cache, 0);
  fr.cache = nullptr;
  rm_dstr(fr.expanded);
  fr.expanded = nullptr;
}

// Empties the cache, keeping the properties its creator gave it.
inline void reset_cache(FSOBJECT* cache) {
  fso_props* p = cache->props(cache);
  fso_props* keep = init_props_fso(p->tapes);
  copy_props_fso(keep, p);
  cache->reset(cache);
  copy_props_fso(cache->props(cache), keep);
  rm_props_fso(keep);
}

// Empties the cache and forgets which states were expanded.
inline void clear_frame(lazy_frame& fr) {
  if (fr.cache != nullptr) reset_cache(fr.cache);
  memset(fr.expanded->text, 0, fr.expanded->capacity);
}

// Whether the policy wants the cache emptied before a lookup.
inline bool wants_reset(const lazy_frame& fr) {
  if (fr.policy == LAZY_RESET_NEVER) return false;
  if (fr.policy == LAZY_RESET_BOUND) return fr.cache != nullptr && fr.cache->nb_states > fr.bound;
  return true;
}

// A cache state that exists: asked about any other number, a lazy object
// answers as for a state without type or transitions.
inline bool in_cache(FSOBJECT* f, uint32_t s) { return cache(f) != nullptr && s < cache(f)->nb_states; }

inline uint32_t cache_state_type(FSOBJECT* f, uint32_t s) {
  return in_cache(f, s) ? cache(f)->stateType(cache(f), s) : 0;
}

// The release rule of every lazy object: 1 when the caller frees now.
inline bool release_now(FSOBJECT* f, uint32_t owner) {
  if (f->ref_count > 1) {
    if (owner == f->keep) f->ref_count--;
    return false;
  }
  return true;
}

// The release slot of a class whose storage S is freed with Free: the
// record's rule, then the storage's own (counted down while shared).
template <typename S, void (*Free)(S*)>
void release(FSOBJECT* f, uint32_t owner) {
  if (!release_now(f, owner)) return;
  S* d = (S*)f->storage;
  if (d != nullptr) {
    if (d->ref_count <= 1) Free(d);
    else if (d->owner == 0) d->ref_count--;
  }
  if (f->data_word != nullptr) rm_dstr(f->data_word);
  p_free(f);
}

// The slots a lazy class fills itself.
struct class_slots {
  uint32_t (*spaceDim)(FSOBJECT*);
  uint32_t (*stateType)(FSOBJECT*, uint32_t);
  void* (*firstTransX)(FSOBJECT*, void*, uint32_t);
  void (*prepareLookup)(FSOBJECT*, const uint32_t*);
  void (*write)(FSOBJECT*, vstream*);
  void (*read)(FSOBJECT*, vstream*);
  void (*reset)(FSOBJECT*);
  void (*release)(FSOBJECT*, uint32_t);
};

// A zeroed class record with the cache slots and the class's own.
FSOBJECT* new_record(uint32_t type_id, const class_slots& slots);

// The walking slots of a class whose storage S builds its state 0 with
// Build (nothing once built), expands a state with Expand and empties its
// cache with Reset.
template <typename S, void (*Build)(S*), void (*Expand)(S*, uint32_t), void (*Reset)(S*)>
struct walking {
  static uint32_t state_type(FSOBJECT* f, uint32_t s) {
    Build((S*)f->storage);
    return cache_state_type(f, s);
  }
  static void* first_trans_x(FSOBJECT* f, void* it, uint32_t s) {
    S* d = (S*)f->storage;
    Build(d);
    if (!in_cache(f, s)) return nullptr;
    if (!expanded(d->frame, s)) Expand(d, s);
    return d->frame.cache->firstTransX(d->frame.cache, it, s);
  }
  static void prepare_lookup(FSOBJECT* f, const uint32_t*) {
    if (wants_reset(frame(f))) Reset((S*)f->storage);
  }
};

// The states an object has: the lazy ones say 100000000 (not known).
inline bool has_state(FSOBJECT* f, uint32_t s) { return f->nb_states == FSO_NONE ? true : s < f->nb_states; }

// Runs what a reader does after it read its inputs: when a report ends the
// call on the way, the inputs are released before the unwinding goes on (a
// lazy input holds storage that the thread's sweep does not know).
template <typename Fn>
void releasing_on_unwind(FSOBJECT* a, FSOBJECT* b, Fn fn) {
  try {
    fn();
  } catch (p_unwind&) {
    if (a != nullptr) a->release(a, 0);
    if (b != nullptr) b->release(b, 0);
    throw;
  }
}

// An object read from the stream, or NULL after the ERROR.
inline FSOBJECT* read_input(vstream* vs) {
  if (stream_left(vs) < 4) {
    p_report(0, "Incorrect object type\n");
    return nullptr;
  }
  return read_fso(vs);
}

}  // namespace lazy

#endif  // PM_FSOBJECT_LAZY_FRAME_H
