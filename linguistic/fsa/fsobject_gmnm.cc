// Minimization of any automaton through its slots, the transition stack
// and the walk over the words of an acyclic automaton.
#include "fsobject_gmnm.h"

#include "partition_work.h"

#include <string.h>

#include <vector>

#include "p_track.h"

using partition_work::class_for;
using partition_work::fill_none;
using partition_work::reset_noted;

namespace {

// Zeroed memory matters here: null entries in class_members are read as empty classes. With a null
// pool, free_gmnm_fso frees the blocks one by one.
void* work_alloc(plmr* pool, uint32_t n) { return partition_work::zeroed(pool, n); }

// The transition cursors of one context, over either protocol.
struct Cursors {
  gmnm_ctx* c;
  FSOBJECT* f;
  uint32_t dim;
  lset* tuples;

  // A nonzero iterator_size, set only when the automaton has firstTransX, selects the iterator
  // protocol; otherwise cursors are 4-byte handles.
  bool x() const { return c->iterator_size != 0; }
  void* at(uint32_t s) const { return c->cursors + (size_t)s * (x() ? c->iterator_size : 4); }
  uint32_t& handle(uint32_t s) const { return *(uint32_t*)at(s); }

  // Puts the cursor of s on its first transition. The shared `walk` iterator is copied into the
  // state's own slot, so `walk` can be reused at once. A state without transitions gets an
  // all-zero slot, the mark that `has` looks for.
  void first(uint32_t s) {
    if (x()) {
      void* it = f->firstTransX(f, c->walk, s);
      memcpy(at(s), it ? c->walk : c->zero, c->iterator_size);
    } else {
      uint32_t h = FSO_firstTrans(f, s);
      // Both 0 and FSO_NONE mean "no transition"; they are folded into 0 so one test is enough.
      handle(s) = h == FSO_NONE ? 0 : h;
    }
  }
  bool has(uint32_t s) const { return x() ? memcmp(at(s), c->zero, c->iterator_size) != 0 : handle(s) != 0; }
  void next(uint32_t s) {
    if (x()) {
      // The slot is advanced in place. At the end of the list it is overwritten with zeros, since
      // `has` knows no other end mark.
      if (f->nextTransX(f, at(s)) == nullptr) memcpy(at(s), c->zero, c->iterator_size);
    } else {
      uint32_t h = FSO_nextTrans(f, handle(s));
      handle(s) = h == FSO_NONE ? 0 : h;
    }
  }
  uint32_t number_of(uint32_t* labels) {
    // Writes one element past the labels, so the buffer needs room for dim + 1 entries, as
    // c->tuple has.
    labels[dim] = FSO_END;
    uint32_t k = add_lset(tuples, labels);
    if (k >= c->tuple_slots) {
      // tuple_class is indexed by tuple number and has to grow with the set: number 40 beyond the
      // table gives 96 slots. New slots start as FSO_NONE, and old ones are copied because classes
      // noted during a running split must survive.
      uint32_t grown = 2 * k + 16;
      uint32_t* t = (uint32_t*)p_alloc(grown * 4);
      fill_none(t, grown);
      memcpy(t, c->tuple_class, c->tuple_slots * 4);
      p_free(c->tuple_class);
      c->tuple_class = t;
      c->tuple_slots = grown;
    }
    return k;
  }
  uint32_t label(uint32_t s) {
    if (x()) f->labelsX(f, c->tuple, at(s));
    else f->labels(f, c->tuple, handle(s));
    return number_of(c->tuple);
  }
  uint32_t target(uint32_t s) const { return x() ? f->targetX(f, at(s)) : f->target(f, handle(s)); }
};

// Every transition of s as (tuple number, target), in list order.
template <typename Fn>
void each_transition(Cursors& k, uint32_t s, Fn fn) {
  FSOBJECT* f = k.f;
  if (k.x()) {
    // Walks with the shared iterator, so `fn` must not call Cursors::first, which would move it.
    // `fn` gets the iterator here and a handle in the other branch; the unused argument is null or
    // 0.
    for (void* it = f->firstTransX(f, k.c->walk, s); it != nullptr; it = f->nextTransX(f, it)) {
      f->labelsX(f, k.c->tuple, it);
      uint32_t label = k.number_of(k.c->tuple);
      fn(label, f->targetX(f, it), it, 0u);
    }
  } else {
    for (uint32_t h = FSO_firstTrans(f, s); h != 0 && h != FSO_NONE; h = FSO_nextTrans(f, h)) {
      f->labels(f, k.c->tuple, h);
      uint32_t label = k.number_of(k.c->tuple);
      fn(label, f->target(f, h), (void*)nullptr, h);
    }
  }
}

}  // namespace

extern "C" gmnm_ctx* init_gmnm_fso(FSOBJECT* fso, plmr* work_pool) {
  gmnm_ctx* c = (gmnm_ctx*)p_calloc(sizeof(gmnm_ctx));
  uint32_t n = fso->nb_states;
  uint32_t max_type = 0;
  for (uint32_t s = 0; s < n; s++) {
    uint32_t t = fso->stateType(fso, s);
    // FSO_NONE is passed over as a type, or it would blow up the table size.
    if (t > max_type && t < FSO_NONE) max_type = t;
  }
  c->n = n;
  c->work_pool = work_pool;
  // The table is indexed by state types in init_partition_fso and by class numbers in
  // split_class_fso, so it must fit the larger range. Ten states with highest type 3 give 11
  // slots; with highest type 40 they give 41.
  c->type_slots = (max_type > n ? max_type : n) + 1;
  c->class_of_type = (uint32_t*)work_alloc(work_pool, c->type_slots * 4);
  fill_none(c->class_of_type, c->type_slots);
  c->class_members = (gmnm_member**)work_alloc(work_pool, (n + 1) * sizeof(gmnm_member*));
  c->class_of_state = (uint32_t*)work_alloc(work_pool, (n + 1) * 4);
  fill_none(c->class_of_state, n + 1);
  c->tuple_slots = fso->nb_transitions + 1;
  c->tuple_class = (uint32_t*)p_alloc(c->tuple_slots * 4);
  fill_none(c->tuple_class, c->tuple_slots);
  c->tuple = (uint32_t*)p_calloc((fso->spaceDim(fso) + 1) * 4);
  if (fso->firstTransX != nullptr) {
    c->iterator_size = fso->sizeTransX(fso);
    c->walk = fso->getTransX(fso);
    // `zero` is not walked with: it is an all-zero image of an iterator that cursors are compared
    // with and reset from.
    c->zero = fso->getTransX(fso);
    memset(c->zero, 0, c->iterator_size);
    c->cursors = (char*)work_alloc(work_pool, (n + 1) * c->iterator_size);
  } else {
    c->cursors = (char*)work_alloc(work_pool, (n + 1) * 4);
  }
  return c;
}

// Needs the same pool as init_gmnm_fso, and the automaton still alive to take its iterators back.
// Resetting the pool drops everything allocated from it, including blocks from other users.
extern "C" void free_gmnm_fso(gmnm_ctx* c, plmr* work_pool, FSOBJECT* fso) {
  if (c == nullptr) return;
  if (c->iterator_size != 0) {
    fso->freeTransX(fso, c->walk);
    fso->freeTransX(fso, c->zero);
  }
  if (work_pool != nullptr) {
    reset_plmr(work_pool);
  } else {
    // Classes are not empty, so there are at most n of them and this range reaches all member
    // lists.
    for (uint32_t k = 0; k < c->n; k++)
      for (gmnm_member* x = c->class_members[k]; x != nullptr;) {
        gmnm_member* next = x->next;
        p_free(x);
        x = next;
      }
    p_free(c->class_of_type);
    p_free(c->class_members);
    p_free(c->class_of_state);
    p_free(c->cursors);
  }
  p_free(c->tuple_class);
  p_free(c->tuple);
  p_free(c);
}

// The first partition groups states by type: types 0,2,0 give classes 0,1,0 and a count of 2.
// Members are pushed at the front, so class 0 lists state 2 before state 0.
extern "C" uint32_t init_partition_fso(gmnm_ctx* c, FSOBJECT* fso, plmr* work_pool, plmr*) {
  uint32_t count = 0;
  std::vector<uint32_t> noted;
  for (uint32_t s = 0; s < c->n; s++) {
    uint32_t t = fso->stateType(fso, s);
    if (t >= c->type_slots) t = 0;  // a type beyond every table is no terminal type
    uint32_t k = class_for(c->class_of_type, t, &count, noted);
    gmnm_member* x = (gmnm_member*)work_alloc(work_pool, sizeof(gmnm_member));
    x->state = s;
    x->next = c->class_members[k];
    c->class_members[k] = x;
    c->class_of_state[s] = k;
  }
  // split_class_fso uses the same table for target classes and expects it to be all FSO_NONE.
  reset_noted(c->class_of_type, noted);
  return count;
}

extern "C" uint32_t split_class_fso(gmnm_ctx* c, uint32_t k, uint32_t* count, FSOBJECT* fso, plmr*, lset* tuples) {
  // The head of class k serves as reference and stays in k. Other members are compared with its
  // transition list position by position and moved out at the first difference, so what remains
  // matches the reference in labels and target classes.
  Cursors cur{c, fso, fso->spaceDim(fso), tuples};
  uint32_t at_entry = *count;
  uint32_t moved = 0;
  std::vector<uint32_t> noted_labels, noted_targets;
  gmnm_member* r = c->class_members[k];
  if (r == nullptr) return 0;
  for (gmnm_member* x = r; x != nullptr; x = x->next) cur.first(x->state);
  // Unlinks the member after `prev` and pushes it onto class `to`. `prev` then already precedes
  // the next candidate, so callers must not advance it.
  auto move_after = [&](gmnm_member* prev, uint32_t to) {
    gmnm_member* x = prev->next;
    prev->next = x->next;
    x->next = c->class_members[to];
    c->class_members[to] = x;
    moved = 1;
  };
  if (r->next != nullptr && cur.has(r->state)) {
    // The reference member's list, read first: the walking iterator also
    // serves the cursors' own first steps.
    std::vector<std::pair<uint32_t, uint32_t>> ref;
    each_transition(cur, r->state, [&](uint32_t label, uint32_t target, void*, uint32_t) { ref.emplace_back(label, target); });
    for (const auto& [label, target] : ref) {
      uint32_t T = c->class_of_state[target];
      // Members whose list ends before this position share one new class, made when the first of
      // them turns up.
      uint32_t short_class = FSO_NONE;
      gmnm_member* prev = r;
      while (prev->next != nullptr) {
        uint32_t s = prev->next->state;
        if (!cur.has(s)) {
          if (short_class == FSO_NONE) short_class = (*count)++;
          move_after(prev, short_class);
          continue;
        }
        uint32_t b = cur.label(s);
        uint32_t U = c->class_of_state[cur.target(s)];
        if (b == label && U == T) {
          cur.next(s);
          // Same label and same target class: the member stays and its cursor moves to the next
          // position.
          prev = prev->next;
        } else if (b == label) {
          // Same label, but a target in class U: members are grouped by U. class_of_type is
          // borrowed as the map from U to the new class.
          move_after(prev, class_for(c->class_of_type, U, count, noted_targets));
        } else {
          // A different label: members are grouped by that label across all positions. Such a
          // group may still mix unlike states, which later calls separate.
          move_after(prev, class_for(c->tuple_class, b, count, noted_labels));
        }
      }
      // A group by target class is valid for this position only, so the map is emptied before the
      // next one.
      reset_noted(c->class_of_type, noted_targets);
    }
  }
  // Members that still have transitions after the reference's list ended are longer than it, and
  // they leave by their next label.
  for (gmnm_member* prev = r; prev->next != nullptr;) {
    uint32_t s = prev->next->state;
    if (cur.has(s)) move_after(prev, class_for(c->tuple_class, cur.label(s), count, noted_labels));
    else prev = prev->next;
  }
  reset_noted(c->tuple_class, noted_labels);
  // class_of_state is brought up to date only now, so all comparisons above saw the partition as
  // it was on entry. Members left in k need no change.
  for (uint32_t j = at_entry; j < *count; j++)
    for (gmnm_member* x = c->class_members[j]; x != nullptr; x = x->next) c->class_of_state[x->state] = j;
  return moved;
}

extern "C" void redirect_partition_fso(gmnm_ctx* c, FSOBJECT* fso) {
  if (c->n == 0) return;
  uint32_t c0 = c->class_of_state[0];
  // The state that stands for the class of t: state 0 for the start state's class, since the start
  // must remain 0, otherwise the head of the member list.
  auto canonical = [&](uint32_t t) {
    uint32_t k = c->class_of_state[t];
    return k == c0 ? 0u : c->class_members[k]->state;
  };
  for (uint32_t v = 0; v < c->n; v++) {
    // States that no longer stand for their class lose their type. They are not removed, so
    // nb_states does not change here.
    if (v != 0 && c->class_members[c->class_of_state[v]]->state != v) fso->setStateType(fso, v, 0);
    if (c->iterator_size != 0) {
      for (void* it = fso->firstTransX(fso, c->walk, v); it != nullptr; it = fso->nextTransX(fso, it)) {
        uint32_t t = fso->targetX(fso, it);
        if (t != 0 && t < c->n) fso->chgTargetX(fso, it, canonical(t));
      }
    } else {
      for (uint32_t h = FSO_firstTrans(fso, v); h != 0 && h != FSO_NONE; h = FSO_nextTrans(fso, h)) {
        uint32_t t = fso->target(fso, h);
        if (t != 0 && t < c->n) fso->chgTarget(fso, h, canonical(t));
      }
    }
  }
}

extern "C" void gmnm_fso(FSOBJECT* fso, plmr* work_pool, plmr* list_pool, lset* tuples) {
  bool usable = fso->firstTransX != nullptr || fso->firstTrans != nullptr;
  if (fso->nb_states != 0 && fso->nb_transitions != 0 && usable) {
    gmnm_ctx* c = init_gmnm_fso(fso, work_pool);
    uint32_t count = init_partition_fso(c, fso, work_pool, list_pool);
    uint32_t dim = fso->spaceDim(fso);
    lset* own = nullptr;
    // A tuple set from the caller is emptied first because its numbers index tuple_class. An own
    // set is made, and removed again, when none is given.
    if (tuples != nullptr) clear_lset(tuples);
    else tuples = own = init_lset(fso->nb_transitions + 1, (fso->nb_transitions + 10) * (dim + 1));
    // Splitting one class can tell apart states that lead into it, so passes repeat until one
    // moves nothing. `count` grows during a pass, and classes made in it are visited in the same
    // pass.
    for (uint32_t changed = 1; changed;) {
      changed = 0;
      for (uint32_t k = 0; k < count; k++) changed |= split_class_fso(c, k, &count, fso, list_pool, tuples);
    }
    redirect_partition_fso(c, fso);
    free_gmnm_fso(c, work_pool, fso);
    if (own != nullptr) rm_lset(own);
  }
  fso_props* p = fso->props ? fso->props(fso) : nullptr;
  if (p != nullptr) FSO_FLAG(p, 6) = 3;
}

/* ---- transition stack -------------------------------------------------- */

extern "C" trans_stack* init_trans_stack_fso(uint32_t capacity, FSOBJECT* fso) {
  trans_stack* s = (trans_stack*)p_calloc(sizeof(trans_stack));
  // Without sizeTransX a slot takes 8 bytes.
  s->iterator_size = fso->sizeTransX ? fso->sizeTransX(fso) : 8;
  s->capacity = capacity;
  s->states = (uint32_t*)p_calloc((capacity + 1) * 4);
  s->iterators = (char*)p_calloc((capacity + 1) * s->iterator_size);
  return s;
}

// Existing entries are kept and the stack is not shrunk. Capacity 10 asked for 15 becomes 45, with
// 46 slots. Pointers into the old arrays are invalid afterwards.
extern "C" void grow_trans_stack_fso(trans_stack* s, uint32_t n) {
  if (s->capacity >= n) return;
  uint32_t cap = n + 30;
  uint32_t* states = (uint32_t*)p_calloc((cap + 1) * 4);
  char* its = (char*)p_calloc((cap + 1) * s->iterator_size);
  memcpy(states, s->states, (s->capacity + 1) * 4);
  memcpy(its, s->iterators, (size_t)(s->capacity + 1) * s->iterator_size);
  p_free(s->states);
  p_free(s->iterators);
  s->states = states;
  s->iterators = its;
  s->capacity = cap;
}

extern "C" void rm_trans_stack_fso(trans_stack* s) {
  if (s == nullptr) return;
  p_free(s->states);
  p_free(s->iterators);
  p_free(s);
}

/* ---- words of an acyclic automaton ------------------------------------- */

namespace {

// Reading past the array gives 0, which stands for the start state or for no handle.
uint32_t at(iarr* a, uint32_t i) { return i < a->capacity ? a->data[i] : 0; }

uint32_t real_handle(uint32_t h) { return h == FSO_NONE ? 0 : h; }

// Takes transition h at level i of the walk: the type of the state it
// reaches (the walk's depth set when terminal).
uint32_t take(path_walk* w, FSOBJECT* f, uint32_t i, uint32_t h) {
  // handles[i - 1] is the transition from states[i - 1] to states[i], so both arrays describe one
  // path. `depth` changes only at terminal states and so marks the end of the last word found.
  set_iarr(w->handles, i - 1, h);
  uint32_t s = f->target(f, h);
  set_iarr(w->states, i, s);
  uint32_t type = f->stateType(f, s);
  if (type != 0) w->depth = i;
  return type;
}

// Follows first transitions from states[d] until a terminal state.
uint32_t descend(path_walk* w, FSOBJECT* f, uint32_t d) {
  // Relies on the automaton being acyclic: a cycle of states without type would not end. A state
  // with neither type nor transitions ends the search with FSO_NONE.
  for (uint32_t i = d + 1;; i++) {
    uint32_t h = real_handle(FSO_firstTrans(f, at(w->states, i - 1)));
    if (h == 0) return FSO_NONE;
    uint32_t type = take(w, f, i, h);
    if (type != 0) return type;
  }
}

}  // namespace

extern "C" path_walk* init_path_walk(void) {
  path_walk* w = (path_walk*)p_calloc(sizeof(path_walk));
  w->states = init_iarr(64);
  w->handles = init_iarr(64);
  return w;
}

extern "C" void rm_path_walk(path_walk* w) {
  if (w == nullptr) return;
  rm_iarr(w->states);
  rm_iarr(w->handles);
  p_free(w);
}

// Restarts the walk at state 0. The search begins one level below, so the type of state 0 itself
// is not looked at.
extern "C" uint32_t first_path_fso(path_walk* w, FSOBJECT* f) {
  if (f->nb_states == 0) return FSO_NONE;
  set_iarr(w->states, 0, 0);
  w->depth = 0;
  return descend(w, f, 0);
}

extern "C" uint32_t next_path_fso(path_walk* w, FSOBJECT* f) {
  uint32_t d = w->depth;
  // Longer words that extend the current one come first. With words a, ab and b, the walk goes
  // from a down to ab before it reaches b.
  if (real_handle(FSO_firstTrans(f, at(w->states, d))) != 0) return descend(w, f, d);
  // Backs up level by level to the nearest transition with a successor. After ab, level 2 has none
  // and level 1 moves on from a to b. When level 1 has none left either, the words are exhausted.
  for (uint32_t k = d; k >= 1; k--) {
    uint32_t h = real_handle(FSO_nextTrans(f, at(w->handles, k - 1)));
    if (h == 0) continue;
    uint32_t type = take(w, f, k, h);
    return type != 0 ? type : descend(w, f, k);
  }
  return FSO_NONE;
}
