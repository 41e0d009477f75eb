// Minimization of AT_L13 in place by partition refinement: one class per
// terminal type, classes split by position-wise labels and target classes,
// then compaction to one state per class or redirection to representatives.
// The work tables are a context of their own, so minimizations in two
// threads never share them.
#include <string.h>

#include <vector>

#include "at_l13.h"
#include "partition_work.h"
#include "p_track.h"

using partition_work::class_for;
using partition_work::fill_none;
using partition_work::reset_noted;

namespace {

// Merges states that agree in terminal type and, position by position, in labels and in the
// classes of their targets. minimize_atl13 drives it: states are first grouped by type, classes
// are split until a whole pass moves nothing, and the result is then compacted or redirected. The
// context holds the partition twice, as member lists in class_members and as class numbers in
// class_of_state, and both must agree whenever a split begins. Since lists are compared by
// position, equal states are recognised only if their transitions stand in the same order.
void* work_alloc(plmr* pool, uint32_t n) { return partition_work::zeroed(pool, n); }

}  // namespace

extern "C" min_atl13* init_min_atl13(AT_L13* a, plmr* work_pool) {
  min_atl13* m = (min_atl13*)p_calloc(sizeof(min_atl13));
  uint32_t n = a->nb_states;
  uint32_t max_type = 0;
  for (uint32_t s = 0; s < n; s++)
    if (a->states[s]->type > max_type) max_type = a->states[s]->type;
  m->n = n;
  m->work_pool = work_pool;
  // class_of_type is indexed by terminal types at first and by class numbers during splitting, so
  // it must cover both ranges. With 5 states and a highest type of 9 it gets 10 slots.
  m->type_slots = (max_type > n ? max_type : n) + 1;
  m->class_of_type = (uint32_t*)work_alloc(work_pool, m->type_slots * 4);
  fill_none(m->class_of_type, m->type_slots);
  // A class gets a member as soon as it is numbered, so there are never more than n classes and n
  // + 1 slots suffice.
  m->class_members = (atl13_member**)work_alloc(work_pool, (n + 1) * sizeof(atl13_member*));
  m->cursor = (atl13_trans**)work_alloc(work_pool, (n + 1) * sizeof(atl13_trans*));
  m->class_of_state = (uint32_t*)work_alloc(work_pool, (n + 1) * 4);
  fill_none(m->class_of_state, n + 1);
  fill_none(m->label_class, 256);
  return m;
}

// Must be given the same work_pool as init_min_atl13. With a pool, one reset drops the tables and
// members together, along with anything else in that pool; without one they are freed singly.
extern "C" void free_min_atl13(min_atl13* m, plmr* work_pool) {
  if (m == nullptr) return;
  if (work_pool != nullptr) {
    reset_plmr(work_pool);
  } else {
    for (uint32_t k = 0; k < m->n; k++)
      for (atl13_member* x = m->class_members[k]; x != nullptr;) {
        atl13_member* next = x->next;
        p_free(x);
        x = next;
      }
    p_free(m->class_of_type);
    p_free(m->class_members);
    p_free(m->cursor);
    p_free(m->class_of_state);
  }
  p_free(m);
}

extern "C" uint32_t init_partition_atl13(min_atl13* m, AT_L13* a, plmr* work_pool, plmr*) {
  uint32_t count = 0;
  std::vector<uint32_t> noted;
  for (uint32_t s = 0; s < a->nb_states; s++) {
    // Classes are numbered in the order their types are met: types 0, 0, 8, 0 give classes 0, 0,
    // 1, 0.
    uint32_t c = class_for(m->class_of_type, a->states[s]->type, &count, noted);
    atl13_member* x = (atl13_member*)work_alloc(work_pool, sizeof(atl13_member));
    x->state = s;
    x->next = m->class_members[c];
    m->class_members[c] = x;
    m->class_of_state[s] = c;
  }
  // split_class_atl13 uses the same map for target classes, so no entry may be left from the
  // types.
  reset_noted(m->class_of_type, noted);
  return count;
}

// Compares the members of class k with its first member r, which stays, and moves those that
// differ into new classes. Members moved together may still differ from each other; later calls
// part them. Returns 1 if anything moved.
extern "C" uint32_t split_class_atl13(min_atl13* m, uint32_t k, uint32_t* count, AT_L13* a, plmr*) {
  uint32_t at_entry = *count;
  uint32_t moved = 0;
  std::vector<uint32_t> noted_labels, noted_targets;
  for (atl13_member* x = m->class_members[k]; x != nullptr; x = x->next) m->cursor[x->state] = a->states[x->state]->first;
  atl13_member* r = m->class_members[k];
  if (r == nullptr) return 0;
  // Takes out the member after prev and leaves prev in place, so the calling loop finds the next
  // candidate at prev->next.
  auto move_after = [&](atl13_member* prev, uint32_t c) {
    atl13_member* x = prev->next;
    prev->next = x->next;
    x->next = m->class_members[c];
    m->class_members[c] = x;
    moved = 1;
  };
  if (r->next != nullptr && a->states[r->state]->first != nullptr) {
    for (atl13_trans* t = a->states[r->state]->first; t != nullptr; t = t->next) {
      uint32_t label = ATL13_LABEL(t);
      uint32_t T = m->class_of_state[ATL13_TARGET(t)];
      uint32_t short_class = FSO_NONE;
      atl13_member* prev = r;
      while (prev->next != nullptr) {
        uint32_t s = prev->next->state;
        atl13_trans* c = m->cursor[s];
        // This member has fewer transitions than r. Those that run out at the same position share
        // one new class.
        if (c == nullptr) {
          if (short_class == FSO_NONE) short_class = (*count)++;
          move_after(prev, short_class);
          continue;
        }
        uint32_t U = m->class_of_state[ATL13_TARGET(c)];
        if (ATL13_LABEL(c) == label && U == T) {
          m->cursor[s] = c->next;
          prev = prev->next;
        } else if (ATL13_LABEL(c) == label) {
          move_after(prev, class_for(m->class_of_type, U, count, noted_targets));
        } else {
          move_after(prev, class_for(m->label_class, ATL13_LABEL(c), count, noted_labels));
        }
      }
      reset_noted(m->class_of_type, noted_targets);
    }
  }
  // Here r's list is used up, so a cursor that is not null belongs to a longer list. If r has only
  // label 97 and a member has 97 and 98, that member leaves under label 98.
  for (atl13_member* prev = r; prev->next != nullptr;) {
    atl13_trans* c = m->cursor[prev->next->state];
    if (c != nullptr) move_after(prev, class_for(m->label_class, ATL13_LABEL(c), count, noted_labels));
    else prev = prev->next;
  }
  reset_noted(m->label_class, noted_labels);
  // The class numbers are updated only now, so that all comparisons in this call see the same
  // partition. Moved members are found in the classes numbered from at_entry on.
  for (uint32_t c = at_entry; c < *count; c++)
    for (atl13_member* x = m->class_members[c]; x != nullptr; x = x->next) m->class_of_state[x->state] = c;
  return moved;
}

extern "C" void rebuild_partition_atl13(min_atl13* m, AT_L13* a, uint32_t classes) {
  if (a->nb_states == 0) return;
  uint32_t c0 = m->class_of_state[0];
  // Swaps class c0 with class 0, so that the class of the start state becomes state 0. The swap is
  // its own inverse and serves in both directions: with c0 equal to 2, classes 0, 1, 2 become
  // states 2, 1, 0.
  auto state_of_class = [c0](uint32_t c) { return c == c0 ? 0 : c == 0 ? c0 : c; };
  uint32_t cap = a->capacity;
  atl13_state** states = (atl13_state**)p_alloc((uint32_t)((uint64_t)cap * sizeof(atl13_state*)));
  atl13_state* block = (atl13_state*)p_calloc((uint32_t)((uint64_t)cap * sizeof(atl13_state)));
  for (uint32_t s = 0; s < cap; s++) states[s] = &block[s];
  for (uint32_t j = 0; j < classes; j++) {
    uint32_t cls = state_of_class(j);
    uint32_t r = m->class_members[cls]->state;
    states[j]->type = a->states[r]->type;
    atl13_trans** tail = &states[j]->first;
    for (atl13_trans* t = a->states[r]->first; t != nullptr; t = t->next) {
      // The old lists are still being read, so new nodes are taken from the pool and the old ones
      // stay there unused until it is reset.
      atl13_trans* n = (atl13_trans*)alloc_plmr(a->pool, sizeof(atl13_trans));
      uint32_t target = ATL13_TARGET(t);
      uint32_t to = target == 0 ? 0 : state_of_class(m->class_of_state[target]);
      n->packed = (t->packed & 0xFF000000u) | to;
      n->next = nullptr;
      *tail = n;
      tail = &n->next;
    }
  }
  p_free(a->states);
  p_free(a->block);
  a->states = states;
  a->block = block;
  a->nb_states = classes;
  a->handles_valid = 0;
}

extern "C" void redirect_partition_atl13(min_atl13* m, AT_L13* a) {
  if (a->nb_states <= 1) return;
  uint32_t c0 = m->class_of_state[0];
  for (uint32_t s = 0; s + 1 < a->nb_states; s++)
    for (atl13_trans* t = a->states[s]->first; t != nullptr; t = t->next) {
      uint32_t target = ATL13_TARGET(t);
      if (target == 0) continue;
      uint32_t c = m->class_of_state[target];
      // Keeps all states and only turns transitions to the first member of the target's class, or
      // to state 0 for the start state's class.
      uint32_t to = c == c0 ? 0 : m->class_members[c]->state;
      t->packed = (t->packed & 0xFF000000u) | to;
    }
  a->handles_valid = 0;
}

extern "C" void minimize_atl13(AT_L13* a, uint32_t mode, plmr* work_pool, plmr* list_pool) {
  min_atl13* m = init_min_atl13(a, work_pool);
  uint32_t count = init_partition_atl13(m, a, work_pool, list_pool);
  for (uint32_t changed = 1; changed;) {
    changed = 0;
    // count is passed by address, so classes made during the pass are visited in it too. Passes
    // repeat because a split can separate states whose transitions led into the same class before.
    for (uint32_t k = 0; k < count; k++) changed |= split_class_atl13(m, k, &count, a, list_pool);
  }
  if (mode == 1) rebuild_partition_atl13(m, a, count);
  else redirect_partition_atl13(m, a);
  // Wrapped only after the rebuild, because the wrapper copies the state count. The transitions
  // are counted anew since rebuilding keeps one list per class.
  FSOBJECT* f = atl13_to_fso(a);
  a->nb_transitions = count_transitions_fso(f);
  free_fso(&f);
  FSO_FLAG(a->props, 9) = 1;
  FSO_FLAG(a->props, 6) = 3;
  free_min_atl13(m, work_pool);
}
