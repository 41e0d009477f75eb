// Pruning, dead states and path counts over the generic object.
#include "fsobject_prune.h"

#include "p_error.h"
#include "p_track.h"

namespace {

// Finds which states of an automaton matter and drops or copies accordingly, using only the
// object's own function slots. One mark array carries the work: mark_live decides which states
// reach a terminal or the special state, prune_fso then walks forward from state 0 over the live
// ones, and renumber turns the marks into new state numbers. Those numbers drive either copy_kept,
// which builds a smaller object, or trim_in_place, which deletes transitions and leaves the states
// where they are. count_paths_fso stands apart and sums accepted paths from the targets back to
// their sources.
enum : uint32_t { kUndecided = 0, kLive = 1, kDead = 2, kReached = 3, kUseful = 4 };

// FSO_NONE when the object has no props slot or the slot gives none, so callers compare the result
// without a null check.
uint32_t special_state(FSOBJECT* fso) {
  fso_props* p = fso->props ? fso->props(fso) : nullptr;
  return p == nullptr ? FSO_NONE : p->value2;
}

// Co-accessibility marks: 1 live, 2 dead (states never decided are dead).
// 1 when some state is live.
uint32_t mark_live(FSOBJECT* fso, uint32_t* m, void* it) {
  uint32_t n = fso->nb_states, special = special_state(fso), any = 0;
  for (uint32_t s = 0; s < n; s++) m[s] = kUndecided;
  for (uint32_t changed = 1; changed;) {
    changed = 0;
    // Going down from the highest number settles forward arcs in one sweep: in 0 -> 1 -> 2 with 2
    // terminal, 2, 1 and 0 turn live in that order. Arcs pointing back to lower numbers may need
    // further sweeps.
    for (uint32_t s = n; s-- > 0;) {
      if (m[s] != kUndecided) continue;
      // The special state counts as live even when it is not terminal, so nothing leading to it is
      // cut.
      if (fso->stateType(fso, s) != 0 || s == special) {
        m[s] = kLive;
        any = changed = 1;
        continue;
      }
      uint32_t undecided = 0;
      for (void* x = fso->firstTransX(fso, it, s); x != nullptr && m[s] == kUndecided; x = fso->nextTransX(fso, x)) {
        uint32_t t = fso->targetX(fso, x);
        if (t >= n) continue;
        if (m[t] == kLive) m[s] = kLive;
        else if (m[t] == kUndecided) undecided = 1;
      }
      if (m[s] == kLive) any = changed = 1;
      else if (!undecided) m[s] = kDead;
    }
  }
  // What is left here waits only on other undecided states, such as a loop with no way out to a
  // terminal state.
  for (uint32_t s = 0; s < n; s++)
    if (m[s] == kUndecided) m[s] = kDead;
  return any;
}

// Renumbers the states marked keep; the others get 100000000.
void renumber(uint32_t* m, uint32_t n, uint32_t keep) {
  uint32_t next = 0;
  // Each mark is read once before it is overwritten, so new numbers cannot be mistaken for marks.
  // With keep 4, the marks 4, 4, 2, 4 become 0, 1, FSO_NONE, 2.
  for (uint32_t s = 0; s < n; s++) m[s] = m[s] == keep ? next++ : FSO_NONE;
}

// Deletes every transition of a kept state whose target was removed.
void trim_in_place(FSOBJECT* fso, const uint32_t* m, void* it, void* prev) {
  uint32_t n = fso->nb_states;
  struct Removed {
    const uint32_t* m;
    uint32_t n;
  } removed{m, n};
  auto drop = [](FSOBJECT* f, void* x, void* data) -> int {
    const Removed& r = *(const Removed*)data;
    uint32_t t = f->targetX(f, x);
    return t >= r.n || r.m[t] == FSO_NONE;
  };
  // The new numbers serve only as a keep test here. Surviving transitions still name their targets
  // by the old numbers, because no state is removed.
  for (uint32_t s = 0; s < n; s++)
    if (m[s] != FSO_NONE) delete_trans_fso(fso, s, it, prev, drop, &removed);
}

// Copies the kept states, renumbered, into result.
void copy_kept(FSOBJECT* result, FSOBJECT* fso, const uint32_t* m, void* it) {
  uint32_t n = fso->nb_states, dim = fso->spaceDim(fso);
  uint32_t* labels = (uint32_t*)p_alloc(dim * 4);
  uint32_t special = special_state(fso);
  for (uint32_t s = 0; s < n; s++) {
    if (m[s] == FSO_NONE) continue;
    // Needs an empty result: kept states come in ascending order, so the state appended here gets
    // exactly the number m[s]. A transition may name a target that is appended only later in the
    // loop.
    result->addState(result);
    result->setStateType(result, m[s], fso->stateType(fso, s));
    for (void* x = fso->firstTransX(fso, it, s); x != nullptr; x = fso->nextTransX(fso, x)) {
      uint32_t t = fso->targetX(fso, x);
      if (t >= n || m[t] == FSO_NONE) continue;
      fso->labelsX(fso, labels, x);
      result->addTrans(result, m[s], labels, m[t]);
    }
  }
  p_free(labels);
  fso_props* rp = result->props(result);
  // The special state is carried over under its new number, or as FSO_NONE if it was not kept.
  rp->value2 = special != FSO_NONE && special < n ? m[special] : FSO_NONE;
  FSO_FLAG(rp, 3) = 1;
}

uint32_t* marks_for(iarr* marks, uint32_t n) {
  // Writing the highest index the callers use comes before data is read, so the returned pointer
  // belongs to the array after that write.
  if (n > 0) set_iarr(marks, n - 1, 0);
  return marks->data;
}

}  // namespace

extern "C" void delete_trans_fso(FSOBJECT* fso, uint32_t s, void* it, void* prev,
                                 int (*drop)(FSOBJECT* fso, void* it, void* data), void* data) {
  void* x;
  while ((x = fso->firstTransX(fso, it, s)) != nullptr && drop(fso, x, data)) fso->delFirstTrans(fso, s);
  if (x == nullptr) return;
  // From here prev stays on the last surviving transition, one behind x, which delNextTransX needs
  // for the deletion. With a, b, c, d and drops on b and d, prev sits on a for the first and on c
  // for the second.
  fso->firstTransX(fso, prev, s);
  x = fso->nextTransX(fso, it);
  while (x != nullptr) {
    if (drop(fso, x, data)) {
      x = fso->delNextTransX(fso, s, prev, x);
    } else {
      fso->nextTransX(fso, prev);
      x = fso->nextTransX(fso, x);
    }
  }
}

extern "C" uint32_t prune_fso(FSOBJECT* result, FSOBJECT* fso, iarr* marks, uint32_t mode) {
  uint32_t n = fso->nb_states;
  uint32_t* m = marks_for(marks, n);
  void* it = fso->getTransX(fso);
  void* prev = fso->getTransX(fso);
  uint32_t any = mark_live(fso, m, it);
  // The count is tested first, so m[0] is not read when there is no state.
  if (n == 0 || m[0] == kDead) {
    fso->reset(fso);
    fso->freeTransX(fso, it);
    fso->freeTransX(fso, prev);
    return 0;
  }
  uint32_t special = special_state(fso);
  // Marked before state 0, so that when both are the same state the next line wins and the walk
  // still has a start.
  if (special < n) m[special] = kUseful;
  m[0] = kReached;
  for (uint32_t changed = 1; changed;) {
    changed = 0;
    for (uint32_t s = 0; s < n; s++) {
      if (m[s] != kReached) continue;
      m[s] = kUseful;
      changed = 1;
      for (void* x = fso->firstTransX(fso, it, s); x != nullptr; x = fso->nextTransX(fso, x)) {
        uint32_t t = fso->targetX(fso, x);
        // Only live states are entered, so dead ones are never followed and finished ones are not
        // queued again. A target numbered below s waits for the next sweep, hence the outer loop.
        if (t < n && m[t] == kLive) m[t] = kReached;
      }
    }
  }
  renumber(m, n, kUseful);
  if (mode == 1) {
    trim_in_place(fso, m, it, prev);
    FSO_FLAG(fso->props(fso), 3) = 1;
  } else if (mode == 0) {
    result->reset(result);
    copy_props_fso(result->props(result), fso->props(fso));
    copy_kept(result, fso, m, it);
  }
  fso->freeTransX(fso, it);
  fso->freeTransX(fso, prev);
  return any;
}

extern "C" uint32_t rm_dead_states_fso(FSOBJECT* result, FSOBJECT* fso, iarr* marks, uint32_t mode) {
  uint32_t n = fso->nb_states;
  if (mode == 0) {
    result->reset(result);
    copy_props_fso(result->props(result), fso->props(fso));
  }
  uint32_t* m = marks_for(marks, n);
  void* it = fso->getTransX(fso);
  void* prev = fso->getTransX(fso);
  mark_live(fso, m, it);
  // Read before renumber replaces the marks with state numbers.
  uint32_t live0 = n > 0 && m[0] == kLive;
  renumber(m, n, kLive);
  if (mode == 0) copy_kept(result, fso, m, it);
  else trim_in_place(fso, m, it, prev);
  fso->freeTransX(fso, it);
  fso->freeTransX(fso, prev);
  return live0;
}

extern "C" void count_paths_fso(uint32_t* counts, FSOBJECT* fso) {
  uint32_t n = fso->nb_states;
  // The extra byte keeps the request above zero for an object without states.
  uint8_t* done = (uint8_t*)p_calloc(n + 1);
  void* it = fso->getTransX(fso);
  for (uint32_t s = 0; s < n; s++) counts[s] = 0;
  for (;;) {
    uint32_t waiting = 0, progress = 0;
    for (uint32_t s = n; s-- > 0;) {
      if (done[s]) continue;
      // The sum restarts on every attempt and is stored only once all targets are done, so a
      // partial sum never reaches counts. A terminal state adds 1 for the path ending there.
      uint32_t sum = fso->stateType(fso, s) != 0 ? 1 : 0;
      int ready = 1;
      for (void* x = fso->firstTransX(fso, it, s); x != nullptr; x = fso->nextTransX(fso, x)) {
        uint32_t t = fso->targetX(fso, x);
        if (t >= n || !done[t]) {
          ready = 0;
          break;
        }
        sum += counts[t];
      }
      // The comma keeps both assignments under the if.
      if (ready) done[s] = progress = 1, counts[s] = sum;
      else waiting = 1;
    }
    if (!waiting) break;
    if (!progress) {
      // Only a cycle keeps states waiting without progress.
      p_report(0, "count_paths_fso: the automaton has a cycle");
      break;
    }
  }
  fso->freeTransX(fso, it);
  p_free(done);
}
