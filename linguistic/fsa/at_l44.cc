// AT_L44 storage: growth, sorted transitions, paths, the stored form with
// its checks, and the copy of a byte automaton.
#include "at_l44.h"

#include <string.h>

#include <string>
#include <vector>

#include "p_error.h"
#include "p_track.h"
#include "stream_left.h"

namespace {

// Keeps an automaton as a table of state pointers into one block, with each state's transitions in
// a label-sorted list whose records come from a pool. Paths, loading and conversion all build
// through add_state_at_l44 and add_trans_at_l44, which keep the order, the counts and the spare
// table entry right and mark the handles out of date. Growing the table moves the states, so a
// state pointer must not be kept across an added state. Damaged input and failed allocation end in
// p_throw, so whatever is held has to be released first.
void fail_to_stderr(const char* first, const char* second) {
  p_fputs(first, p_stderr());
  p_fputs(second, p_stderr());
  p_throw();
}

// p_throw does not come back to the reader, so the half-built automaton is destroyed here; null
// means none was built yet.
void read_fail(AT_L44* a, const char* text) {
  if (a != nullptr) destroy_at_l44(a);
  p_report(0, text);
  p_throw();
}

}  // namespace

// alloc_node_pool is given no size, so a record must have exactly the size the pool deals in: two
// 4-byte numbers and an 8-byte pointer.
static_assert(sizeof(atl44_trans) == 16, "transition records fit the node pool");

// Exactly one of pool and nodes is set, and later code tests pool to tell which. Capacity 0 leaves
// the table null until the first state is added.
extern "C" AT_L44* init_at_l44(uint32_t capacity, node_pool* nodes) {
  AT_L44* a = (AT_L44*)p_calloc(sizeof(AT_L44));
  a->props = init_props_fso(1);
  FSO_FLAG(a->props, 6) = 1;
  if (nodes != nullptr) {
    a->nodes = nodes;
    hold_ref(&nodes->ref_count, nodes->owner);
  } else {
    a->pool = init_plmr(10000);
  }
  if (capacity > 0) adjust_to_size_at_l44(a, capacity);
  return a;
}

namespace {

// Transition records are not freed one by one: they go with the automaton's own pool, or stay with
// the shared one, where only the reference taken at creation is given up.
void free_parts(AT_L44* a) {
  rm_props_fso(a->props);
  p_free(a->block);
  p_free(a->states);
  p_free(a->handles);
  if (a->pool != nullptr) rm_plmr(a->pool);
  else rm_node_pool(a->nodes);
  p_free(a);
}

}  // namespace

// Counts 0 and 1 both mean the last holder. At 2 the first call lowers the count to 1 and the next
// one frees; a nonzero keep stops both.
extern "C" void free_at_l44(AT_L44* a) {
  if (a == nullptr) return;
  if (a->ref_count > 1) {
    if (a->keep == 0) a->ref_count--;
    return;
  }
  if (a->keep != 0) return;
  if (a->alphabet != nullptr) a->alphabet->ops.release(a->alphabet, 0);
  free_parts(a);
}

// Unlike free_at_l44 this looks at neither ref_count nor keep, and it destroys the alphabet
// instead of releasing it.
extern "C" void destroy_at_l44(AT_L44* a) {
  if (a == nullptr) return;
  if (a->alphabet != nullptr && a->alphabet->ops.destroy != nullptr) a->alphabet->ops.destroy(a->alphabet);
  free_parts(a);
}

extern "C" void adjust_to_size_at_l44(AT_L44* a, uint32_t c) {
  if (c < a->nb_states) {
    p_fputs("WARNING adjust_to_size_atl13 0.\n", p_stderr());
    p_fputs("I can't make the size of the automaton smaller than the number of states + 1.\n", p_stderr());
    return;
  }
  if (c <= a->capacity) return;
  atl44_state** states = (atl44_state**)p_alloc((uint32_t)((uint64_t)c * sizeof(atl44_state*)));
  if (states == nullptr)
    fail_to_stderr("error 1 add_state_at_l44.\n",
                   "I cannot allocate the memory necessary                       for this function, malloc returns "
                   "NULL.\n");
  atl44_state* block = (atl44_state*)p_calloc((uint32_t)((uint64_t)c * sizeof(atl44_state)));
  if (block == nullptr)
    fail_to_stderr("error 2 adjust_to_size_at_l44.\n",
                   "I cannot allocate the memory necessary for                       this function, malloc returns "
                   "NULL.\n");
  for (uint32_t s = 0; s < c; s++) states[s] = &block[s];
  // The old entries must be copied before their block is freed. The rest stay zeroed, which is a
  // state of type 0 without transitions.
  for (uint32_t s = 0; s < a->capacity; s++) block[s] = *a->states[s];
  p_free(a->block);
  p_free(a->states);
  a->states = states;
  a->block = block;
  a->capacity = c;
}

// Returns the number of the new state, counting from 0. One entry stays spare: with capacity 10,
// states 0 to 8 fit, and adding state 9 first doubles the table to 20.
extern "C" uint32_t add_state_at_l44(AT_L44* a) {
  a->handles_valid = 0;
  if (a->nb_states + 1 < a->capacity) return a->nb_states++;
  if (a->capacity == 0) {
    adjust_to_size_at_l44(a, 10);
    a->nb_states = 1;
    return 0;
  }
  adjust_to_size_at_l44(a, (uint32_t)(2ull * a->capacity > 0xFFFFFFF0u ? 0xFFFFFFF0u : 2ull * a->capacity));
  return a->nb_states++;
}

extern "C" void add_trans_at_l44(AT_L44* a, uint32_t s, uint32_t label, uint32_t target) {
  atl44_trans* node = (atl44_trans*)(a->pool != nullptr ? alloc_plmr(a->pool, sizeof(atl44_trans))
                                                          : alloc_node_pool(a->nodes));
  node->label = label;
  node->target = target;
  node->next = nullptr;
  atl44_state* st = a->states[s];
  // The head is replaced only by a smaller label, and the walk below passes equal ones, so
  // transitions with the same label stay in the order they were added.
  if (st->first == nullptr || st->first->label > label) {
    node->next = st->first;
    st->first = node;
  } else {
    atl44_trans* t = st->first;
    while (t->next != nullptr && t->next->label <= label) t = t->next;
    node->next = t->next;
    t->next = node;
  }
  a->nb_transitions++;
  a->handles_valid = 0;
}

// The table, capacity and alphabet stay. Type and list are cleared here because add_state_at_l44
// hands the entries out again without clearing them, and the lists would point into the reset
// pool.
extern "C" void reset_at_l44(AT_L44* a) {
  reset_props_fso(a->props);
  for (uint32_t s = 0; s < a->nb_states; s++) {
    a->states[s]->type = 0;
    a->states[s]->first = nullptr;
  }
  if (a->pool != nullptr) reset_plmr(a->pool);  // a node pool gets nothing back
  a->nb_states = 0;
  a->nb_transitions = 0;
  a->handles_valid = 0;
}

extern "C" void add_path_at_l44(AT_L44* a, const uint32_t* labels, uint32_t type) {
  size_t n = 0;
  while (labels[n] != FSO_END) n++;
  if (n == 0) return;
  // State 0 must exist already; this function does not create it.
  uint32_t cur = 0;
  size_t i = 0;
  for (; i < n; i++) {
    atl44_trans* t = a->states[cur]->first;
    while (t != nullptr && t->label != labels[i]) t = t->next;
    if (t == nullptr) break;
    cur = t->target;
  }
  // The whole path was there already. An inner state of type 0 becomes terminal this way: with ab
  // stored, adding a only sets a type.
  if (i == n) {
    uint32_t old = a->states[cur]->type;
    if (old == 0 || old == type) {
      a->states[cur]->type = type;
      return;
    }
    if (a->alphabet != nullptr && a->alphabet->ops.getStr != nullptr) {
      std::string path;
      dstr* d = init_dstr(100);
      for (size_t k = 0; k < n; k++) {
        a->alphabet->ops.getStr(a->alphabet, d, labels[k]);
        path += std::string(d->text, d->length) + "/";
      }
      rm_dstr(d);
      p_reportf(0,
                "The automaton already contains a path labeled \"%s\", but the number associated to the terminal "
                "number (%u) is incompatible with the new one (%u).\n",
                path.c_str(), old, type);
    } else {
      p_reportf(0,
                "The automaton already contains a path labeled %u, but the number associated to the terminal number "
                "(%u) is incompatible with the new one (%u).\n",
                labels[0], old, type);
    }
    p_throw();
  }
  for (; i < n; i++) {
    // The transition is added before its target exists: with three states it leads to 3, the
    // number add_state_at_l44 returns next.
    add_trans_at_l44(a, cur, labels[i], a->nb_states);
    cur = add_state_at_l44(a);
  }
  a->states[cur]->type = type;
}

// Each 16-bit unit becomes one label, so a surrogate pair gives two.
extern "C" void add_path_u16_at_l44(AT_L44* a, const uint16_t* units, uint32_t type) {
  std::vector<uint32_t> labels;
  for (const uint16_t* u = units; *u != 0; u++) labels.push_back(*u);
  labels.push_back(FSO_END);
  add_path_at_l44(a, labels.data(), type);
}

extern "C" void write_at_l44(vstream* vs, AT_L44* a) {
  write_head_fs(vs, FS_FAMILY, T_AT_L44);
  if (a->alphabet != nullptr) {
    write_u32_fs(vs, 8533);
    write_alph_o(vs, a->alphabet);
  } else {
    write_u32_fs(vs, 0);
  }
  write_props_fso(vs, a->props);
  write_u32_fs(vs, a->nb_states);
  write_u32_fs(vs, a->nb_transitions);
  write_u32_fs(vs, a->capacity);
  for (uint32_t s = 0; s < a->nb_states; s++) {
    write_u32_fs(vs, a->states[s]->type);
    for (atl44_trans* t = a->states[s]->first; t != nullptr; t = t->next) {
      write_u32_fs(vs, t->label);
      write_u32_fs(vs, t->target);
    }
    // No count of transitions per state is stored; this word ends the list, so FSO_END cannot
    // serve as a label.
    write_u32_fs(vs, FSO_END);
  }
}

extern "C" AT_L44* read_at_l44(vstream* vs) {
  read_u32_fs(vs);
  if (read_u32_fs(vs) != T_AT_L44) read_fail(nullptr, "Incorrect object type\n");
  alph_o* alph = nullptr;
  if (read_u32_fs(vs) == 8533) {
    alph = read_alph_o(vs);
    if (alph == nullptr) p_throw();
    if (alph->owner == 0) alph->ref_count++;
  }
  fso_props* props = read_props_fso(vs);
  if (props == nullptr) {
    if (alph != nullptr) alph->ops.release(alph, 0);
    p_throw();
  }
  uint32_t nb_states = read_u32_fs(vs);
  read_u32_fs(vs);  // rebuilt from the transitions
  // Checked against the bytes left before anything is allocated from it: with 80 bytes left, no
  // more than 10 states are accepted.
  uint32_t capacity = read_u32_fs(vs);
  // Every state takes at least two words.
  if (vs->eof || nb_states > stream_left(vs) / 8 || !stored_capacity_fits(capacity, nb_states, stream_left(vs) / 8)) {
    rm_props_fso(props);
    if (alph != nullptr) alph->ops.release(alph, 0);
    read_fail(nullptr, "Incorrect object type\n");
  }
  // The table holds every state read and one spare entry.
  if (capacity < nb_states + 1) capacity = nb_states + 1;
  AT_L44* a = init_at_l44(capacity, nullptr);
  rm_props_fso(a->props);
  // From here the automaton owns the properties and alphabet, so read_fail frees them with it; the
  // exits above release them by hand.
  a->props = props;
  a->alphabet = alph;
  a->nb_states = nb_states;
  for (uint32_t s = 0; s < nb_states; s++) {
    a->states[s]->type = read_u32_fs(vs);
    for (;;) {
      // The end of the stream is tested before the value is used. A file cut inside a target is
      // caught at the latest when the next label is read.
      uint32_t label = read_u32_fs(vs);
      if (vs->eof) read_fail(a, "Incorrect object type\n");
      if (label == FSO_END) break;
      uint32_t target = read_u32_fs(vs);
      if (target >= nb_states) read_fail(a, "Corrupted automaton: a transition leads outside the automaton.");
      add_trans_at_l44(a, s, label, target);
    }
  }
  return a;
}

// States are added in source order, so their numbers carry over, and targets may name states not
// added yet. The capacity equals the state count, so the last add doubles the table: five states
// end with capacity 10. No alphabet is set.
extern "C" AT_L44* atl13_to_at_l44(AT_L13* src) {
  AT_L44* a = init_at_l44(src->nb_states, nullptr);
  for (uint32_t s = 0; s < src->nb_states; s++) {
    add_state_at_l44(a);
    a->states[s]->type = src->states[s]->type;
    for (atl13_trans* t = src->states[s]->first; t != nullptr; t = t->next)
      add_trans_at_l44(a, s, ATL13_LABEL(t), ATL13_TARGET(t));
  }
  return a;
}
