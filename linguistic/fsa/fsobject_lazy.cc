// The shared frame of the lazy automata: the slots that walk the cache,
// the policy names and the wrapper.
#include "fsobject_lazy_frame.h"

#include <stdio.h>

namespace {

using lazy::cache;

// These slots pass a walk straight to the cache automaton, so an iterator or label obtained from a
// lazy object is the cache's own. They compute nothing and need a cache to be present: states
// appear through the stateType and firstTransX slots that each class supplies to new_record. A
// record becomes usable once lazy_to_fso has attached its storage.
uint32_t size_trans_x(FSOBJECT* f) { return cache(f)->sizeTransX(cache(f)); }
void* get_trans_x(FSOBJECT* f) { return cache(f)->getTransX(cache(f)); }
void free_trans_x(FSOBJECT*, void* it) { p_free(it); }
void* next_trans_x(FSOBJECT* f, void* it) { return cache(f)->nextTransX(cache(f), it); }
void labels_x(FSOBJECT* f, uint32_t* out, void* it) { cache(f)->labelsX(cache(f), out, it); }
uint32_t label_x(FSOBJECT* f, void* it, uint32_t tape) { return cache(f)->labelX(cache(f), it, tape); }
uint32_t target_x(FSOBJECT* f, void* it) { return cache(f)->targetX(cache(f), it); }
alph_o* get_alph(FSOBJECT* f, uint32_t tape) { return cache(f)->getAlph(cache(f), tape); }
fso_props* props(FSOBJECT* f) { return cache(f)->props(cache(f)); }

}  // namespace

namespace lazy {

// The record has no storage yet, so the forwarding slots must not be called before it is attached.
FSOBJECT* new_record(uint32_t type_id, const class_slots& slots) {
  FSOBJECT* f = (FSOBJECT*)p_calloc(sizeof(FSOBJECT));
  f->spaceDim = slots.spaceDim;
  f->stateType = slots.stateType;
  f->firstTransX = slots.firstTransX;
  f->prepareLookup = slots.prepareLookup;
  f->write = slots.write;
  f->read = slots.read;
  f->reset = slots.reset;
  f->release = slots.release;
  f->type_id = type_id;
  f->sizeTransX = size_trans_x;
  f->getTransX = get_trans_x;
  f->freeTransX = free_trans_x;
  f->nextTransX = next_trans_x;
  f->labelsX = labels_x;
  f->labelX = label_x;
  f->targetX = target_x;
  f->getAlph = get_alph;
  f->props = props;
  return f;
}

}  // namespace lazy

// The pointer leads into the storage and lives no longer than it.
extern "C" lazy_frame* lazy_frame_of(FSOBJECT* fso) {
  return fso != nullptr && fso->storage != nullptr ? &lazy::frame(fso) : nullptr;
}

extern "C" const char* lazy_policy_name(uint32_t policy, const char* suffix, char* buffer, uint32_t size) {
  const char* kind = policy == LAZY_RESET_BOUND ? "BOUND" : policy == LAZY_RESET_NEVER ? "NORESET"
                     : policy == LAZY_RESET_FULL ? "FULL" : nullptr;
  if (kind == nullptr) snprintf(buffer, size, "INCORRECT RESET TYPE");
  else snprintf(buffer, size, "RESET_%s_%s", kind, suffix);
  return buffer;
}

extern "C" FSOBJECT* lazy_to_fso(FSOBJECT* record, void* storage) {
  // Without both parts nothing is attached and no reference is taken.
  if (record == nullptr || storage == nullptr) return record;
  record->storage = storage;
  lazy_head* h = (lazy_head*)storage;
  // The storage has its own count beside the record's, which the release slot checks before
  // freeing it.
  fso_take_ref(&h->ref_count, h->owner);
  // The totals are unknown until everything is walked; has_state reads FSO_NONE as no upper limit.
  record->nb_states = FSO_NONE;
  record->nb_transitions = FSO_NONE;
  return record;
}
