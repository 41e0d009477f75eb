// Concatenation and topological renumbering over the generic object.
#include "fsobject_concat.h"

#include <utility>
#include <vector>

#include "p_track.h"

namespace {

// Copies every transition of src state s onto out state to, targets
// shifted by shift.
void copy_transitions(FSOBJECT* out, FSOBJECT* src, uint32_t s, uint32_t to, uint32_t shift, void* it,
                      uint32_t* labels) {
  for (void* x = src->firstTransX(src, it, s); x != nullptr; x = src->nextTransX(src, x)) {
    src->labelsX(src, labels, x);
    out->addTrans(out, to, labels, src->targetX(src, x) + shift);
  }
}

}  // namespace

// A's states keep their numbers and B's state j, from 1 up, becomes j + na - 1. B's state 0 gets
// no state of its own: its transitions are copied onto each terminal state of A. out must be a
// different object from A and B, because it is reset before they are read.
extern "C" int32_t concat_fso_buff(FSOBJECT* out, FSOBJECT* a, FSOBJECT* b) {
  if (a->nb_states == 0 || b->nb_states == 0) return 0;
  out->reset(out);
  uint32_t na = a->nb_states, nb = b->nb_states;
  uint32_t dim = a->spaceDim(a);
  // B's labels pass through this buffer too, so B may not have more tapes than A.
  uint32_t* labels = (uint32_t*)p_alloc(dim * 4);
  void* ia = a->getTransX(a);
  void* ib = b->getTransX(b);
  std::vector<uint32_t> finals;
  for (uint32_t i = 0; i < na; i++) {
    out->addState(out);
    copy_transitions(out, a, i, i, 0, ia, labels);
    if (a->stateType(a, i) != 0) finals.push_back(i);
  }
  // With na = 2, B's transition 0 -> 1 becomes 1 -> 2 here, before the loop below has added state
  // 2.
  for (uint32_t f : finals) copy_transitions(out, b, 0, f, na - 1, ib, labels);
  for (uint32_t j = 1; j < nb; j++) {
    out->addState(out);
    uint32_t type = b->stateType(b, j);
    if (type != 0) out->setStateType(out, j + na - 1, type);
    copy_transitions(out, b, j, j + na - 1, na - 1, ib, labels);
  }
  a->freeTransX(a, ia);
  b->freeTransX(b, ib);
  p_free(labels);
  return 1;
}

extern "C" FSOBJECT* topo_sort_fso(FSOBJECT* out, FSOBJECT* a, uint8_t* acyclic) {
  if (out == nullptr) out = new_empty_fso_like(a);
  out->reset(out);
  copy_props_fso(out->props(out), a->props(a));
  uint32_t n = a->nb_states;
  uint8_t cyclic = 0;
  std::vector<uint8_t> colour(n, 0);
  std::vector<uint32_t> finish(n, 0), by_finish(n, 0);
  uint32_t next_finish = n;
  uint32_t size = a->sizeTransX(a);
  // The walk stack: a state and its own copy of the transition iterator.
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> stack;
  void* it = a->getTransX(a);
  auto enter = [&](uint32_t s) {
    colour[s] = 1;
    void* x = a->firstTransX(a, it, s);
    std::vector<uint8_t> copy;
    // An empty copy means no transition is left, so a state without any is finished on its next
    // turn.
    if (x != nullptr) copy.assign((uint8_t*)it, (uint8_t*)it + size);
    stack.emplace_back(s, std::move(copy));
  };
  if (n > 0) enter(0);
  while (!stack.empty()) {
    auto& top = stack.back();
    if (top.second.empty()) {
      uint32_t s = top.first;
      colour[s] = 2;
      // Numbers are handed out from n - 1 down, so state 0, finished last, gets the lowest and
      // becomes state 0 of out.
      finish[s] = --next_finish;
      by_finish[next_finish] = s;
      stack.pop_back();
      continue;
    }
    void* x = top.second.data();
    uint32_t t = a->targetX(a, x);
    // This advances the copy in place, so the target is read first. top is not used after enter,
    // which may move the stack's entries.
    if (a->nextTransX(a, x) == nullptr) top.second.clear();
    if (t >= n) continue;
    if (colour[t] == 0) enter(t);
    else if (colour[t] == 1) cyclic = 1;
  }
  uint32_t c = n - next_finish;
  uint32_t dim = a->spaceDim(a);
  uint32_t* labels = (uint32_t*)p_alloc(dim * 4);
  for (uint32_t i = 0; i < c; i++) {
    uint32_t s = by_finish[i + next_finish];
    out->addState(out);
    out->setStateType(out, i, a->stateType(a, s));
    for (void* x = a->firstTransX(a, it, s); x != nullptr; x = a->nextTransX(a, x)) {
      a->labelsX(a, labels, x);
      uint32_t t = a->targetX(a, x);
      if (t < n) out->addTrans(out, i, labels, finish[t] - next_finish);
    }
  }
  p_free(labels);
  a->freeTransX(a, it);
  // Only the part reached from state 0 is judged; a cycle elsewhere in A leaves this at 1.
  FSO_FLAG(out->props(out), 7) = cyclic ? 0 : 1;
  *acyclic = cyclic ? 0 : 1;
  return out;
}
