// Lazy intersection: the product of two automata moving together on one
// tape each, with result tapes taken from either, computed pair by pair as
// callers walk it. Composes transducers as well as it intersects automata.
#include <string.h>

#include "fso_rows.h"
#include "fsobject_lazy_frame.h"
#include "fsobject_unify.h"
#include "lset.h"
#include "mul_l4.h"
#include "tool_options.h"

namespace {

using Vec = std::vector<uint32_t>;

// Storage behind one lazy intersection. A pair's number in `pairs` is also its state number in the
// cache, so the two must grow, and be cleared, together. Both inputs are held until release_inputs
// lets them go.
struct dyn_inter : lazy_head {
  uint32_t n = 0;                // result tapes
  uint32_t default_mode = 0;
  FSOBJECT* in[2] = {nullptr, nullptr};
  uint32_t tapes[2] = {0, 0};
  uint32_t sync[2] = {0, 0};     // t1, t2
  Vec list;                      // (source, tape) pairs
  // Set when either input's props has a nonzero value1. Pair states then carry no type; a pair
  // terminal on both sides gets an extra transition to one shared final state instead.
  uint32_t final_mode = 0;
  uint32_t final_state = FSO_NONE;
  Vec eps[2], deflt[2];          // tape_epsilon and tape_labels of each input
  // Epsilon and default label on each input's synchronized tape, copied out of `eps` and `deflt`
  // because expand compares them row by row. FSO_NONE means the tape has none.
  uint32_t E[2] = {FSO_NONE, FSO_NONE}, D[2] = {FSO_NONE, FSO_NONE};
  uint32_t first_main = FSO_NONE;
  // Each input's props value2, a state that gets special treatment: while a reserved state exists,
  // a pair holding either one collapses into cache state 1.
  uint32_t W[2] = {FSO_NONE, FSO_NONE};
  uint32_t reserved = FSO_NONE;
  lset2* pairs = nullptr;
  uint32_t agree = 1;
  void* it[2] = {nullptr, nullptr};
};

dyn_inter* st(FSOBJECT* f) { return (dyn_inter*)f->storage; }

// A state the input does not have counts as type 0, so stateType is not called for it.
uint32_t type_of(FSOBJECT* f, uint32_t s) { return lazy::has_state(f, s) ? f->stateType(f, s) : 0; }

// One entry per tape of f. Tapes the props do not cover, or all of them when f has no props, keep
// FSO_NONE, so callers may index by any tape below spaceDim.
Vec props_array(FSOBJECT* f, int which) {
  uint32_t dim = f->spaceDim(f);
  Vec v(dim, FSO_NONE);
  fso_props* p = f->props ? f->props(f) : nullptr;
  for (uint32_t t = 0; p != nullptr && t < dim && t < p->tapes; t++) v[t] = which == 0 ? p->tape_value2[t] : p->tape_value3[t];
  return v;
}

// The result vector from the labels each input contributes.
Vec result_of(dyn_inter* d, const Vec& l1, const Vec& l2) {
  // With list (0,0),(1,1), the vectors l1 = (5,6) and l2 = (5,8) give the result (5,8): tape 0 of
  // input 1, then tape 1 of input 2.
  Vec r(d->n);
  for (uint32_t i = 0; i < d->n; i++) {
    uint32_t src = d->list[2 * i], tape = d->list[2 * i + 1];
    const Vec& from = src == 0 ? l1 : l2;
    r[i] = tape < from.size() ? from[tape] : FSO_NONE;
  }
  return r;
}

void final_transition(dyn_inter* d, uint32_t q, uint32_t s1, uint32_t s2);

// The cache state of a pair, made (with its type) when new.
uint32_t state_of(dyn_inter* d, uint32_t u1, uint32_t u2) {
  // Tested before the pair is numbered, so pairs folded into the reserved state use up no number
  // and no cache state.
  if (d->reserved != FSO_NONE && (u1 == d->W[0] || u2 == d->W[1])) return 1;
  FSOBJECT* cache = d->frame.cache;
  // A pair is new exactly when it receives the number that was next. With a count of 5, a new pair
  // gets 5 and a cache state is added; a known pair comes back with a smaller number and nothing
  // is added.
  uint32_t next = d->pairs->count;
  uint32_t k = add_lset2(d->pairs, u1, u2);
  if (k == next) {
    cache->addState(cache);
    lazy::mark(d->frame, k, 0);
    uint32_t t1 = type_of(d->in[0], u1), t2 = type_of(d->in[1], u2);
    // The product accepts only where both inputs do, and input 1 supplies the type: types 2 and 3
    // give 2, types 2 and 0 give none.
    if (t1 != 0 && t2 != 0 && !d->final_mode) cache->setStateType(cache, k, t1);
  }
  return k;
}

void emit(dyn_inter* d, uint32_t q, const Vec& l1, const Vec& l2, uint32_t u1, uint32_t u2) {
  FSOBJECT* cache = d->frame.cache;
  Vec r = result_of(d, l1, l2);
  // Creates the target state if needed before the transition that points at it is added.
  uint32_t target = state_of(d, u1, u2);
  cache->addTrans(cache, q, r.data(), target);
}

void final_transition(dyn_inter* d, uint32_t q, uint32_t s1, uint32_t s2) {
  FSOBJECT* cache = d->frame.cache;
  // The final state is made on first use and remembered in final_state until the pairs are
  // cleared. It also takes a number in `pairs`, which keeps pair numbers and cache states aligned.
  if (d->final_state == FSO_NONE) {
    uint32_t next = d->pairs->count;
    d->final_state = add_lset2(d->pairs, d->in[0]->nb_states, d->in[1]->nb_states);
    if (d->final_state == next) {
      cache->addState(cache);
      // Marked as expanded from the start, because this state has no transitions of its own to
      // compute.
      lazy::mark(d->frame, d->final_state, 1);
      cache->setStateType(cache, d->final_state, 5);
    }
  }
  Vec r(d->n);
  for (uint32_t i = 0; i < d->n; i++) {
    uint32_t src = d->list[2 * i], tape = d->list[2 * i + 1];
    FSOBJECT* f = d->in[src];
    uint32_t s = src == 0 ? s1 : s2;
    // The label starts as the source tape's epsilon. If the input can give information for the
    // terminal state on that tape, the value of the returned node replaces it.
    r[i] = tape < d->eps[src].size() ? d->eps[src][tape] : FSO_NONE;
    if (f->getInfo != nullptr) {
      void* node = nullptr;
      f->getInfo(f, &node, s, tape);
      if (node != nullptr) r[i] = ((ilist*)node)->value;
    }
  }
  cache->addTrans(cache, q, r.data(), d->final_state);
}

// Input 1's default vector standing for label b: its synchronized tape and
// every tape carrying its default label take b.
Vec with_label(const Vec& l, uint32_t sync, uint32_t deflt, uint32_t b) {
  // With sync 0, default label 9 and b = 7, the vector (9,9,4) becomes (7,7,4).
  Vec out = l;
  for (size_t k = 0; k < out.size(); k++)
    if (k == sync || out[k] == deflt) out[k] = b;
  return out;
}

void expand(dyn_inter* d, uint32_t q) {
  FSOBJECT* cache = d->frame.cache;
  lazy::mark(d->frame, q, 1);
  // The final state's pair holds the inputs' state counts, not states to be walked, so it must not
  // reach the row reading below.
  if (q == d->final_state) return;
  uint32_t s1 = d->pairs->first[q], s2 = d->pairs->second[q];
  // Runs before any row is read, so the transition to the final state comes first in q's list.
  if (d->final_mode && type_of(d->in[0], s1) != 0 && type_of(d->in[1], s2) != 0) final_transition(d, q, s1, s2);
  auto rows1 = fso_rows_of(d->in[0], s1, d->it[0], d->tapes[0]);
  auto rows2 = fso_rows_of(d->in[1], s2, d->it[1], d->tapes[1]);
  if (!lazy::has_state(d->in[0], s1)) rows1.clear();
  if (!lazy::has_state(d->in[1], s2)) rows2.clear();
  uint32_t t1 = d->sync[0], t2 = d->sync[1];
  uint32_t E1 = d->E[0], E2 = d->E[1], D1 = d->D[0], D2 = d->D[1];
  bool dm = d->default_mode != 0;
  long noted_eps2 = -1;
  long default1 = -1, default2 = -1;
  for (size_t i = 0; i < rows1.size(); i++) {
    const fso_row& r1 = rows1[i];
    uint32_t a = r1.labels[t1];
    // Default rows are put aside, since they may stand only for labels that have no row of their
    // own, and that is known once all rows have been seen. The first index is kept so later loops
    // can start there.
    if (dm && a == D1) {
      if (default1 < 0) default1 = (long)i;
      continue;
    }
    // An ordinary label must be matched by each equal label of input 2: one row here and two equal
    // rows there give two transitions.
    if (a != E1) {
      for (size_t j = 0; j < rows2.size(); j++) {
        uint32_t b = rows2[j].labels[t2];
        if (dm && b == D2 && default2 < 0) default2 = (long)j;
        if (b == a) emit(d, q, r1.labels, rows2[j].labels, r1.target, rows2[j].target);
        else if (b == E2 && noted_eps2 < 0) noted_eps2 = (long)j;
      }
    } else {
      // Input 1 moves alone on its epsilon. Input 2 stays in s2 and supplies the epsilon labels of
      // its own tapes.
      emit(d, q, r1.labels, d->eps[1], r1.target, s2);
    }
  }
  if (noted_eps2 >= 0)
    for (size_t j = (size_t)noted_eps2; j < rows2.size(); j++)
      if (rows2[j].labels[t2] == E2) emit(d, q, d->eps[0], rows2[j].labels, s1, rows2[j].target);
  if (!dm) return;
  // Finishes the search for a default row of input 2. The main loop looks at input 2 only for
  // ordinary labels of input 1, so it may not have come across one.
  for (size_t j = 0; j < rows2.size() && default2 < 0; j++)
    if (rows2[j].labels[t2] == D2) default2 = (long)j;
  // Tells whether input 1 has an explicit row for b. Such a row takes precedence over its default
  // rows.
  auto s1_has = [&](uint32_t b) {
    for (const fso_row& r : rows1)
      if (r.labels[t1] == b) return true;
    return false;
  };
  auto s2_has = [&](uint32_t a) {
    for (const fso_row& r : rows2)
      if (r.labels[t2] == a) return true;
    return false;
  };
  // Input 1's default rows answer for labels only input 2 has. If input 1 has 5 and a default
  // while input 2 has 5 and 7, then 5 was matched above, and here 7 is joined with the default
  // row, whose default labels become 7.
  if (default1 >= 0)
    for (const fso_row& r2 : rows2) {
      uint32_t b = r2.labels[t2];
      if (b == E2 || b == D2 || s1_has(b)) continue;
      for (size_t i = (size_t)default1; i < rows1.size(); i++)
        if (rows1[i].labels[t1] == D1) emit(d, q, with_label(rows1[i].labels, t1, D1, b), r2.labels, rows1[i].target, r2.target);
    }
  // Default against default: both vectors keep their default labels, so the result still stands
  // for labels that neither input names.
  if (default1 >= 0 && default2 >= 0)
    for (const fso_row& r2 : rows2)
      if (r2.labels[t2] == D2)
        for (const fso_row& r1 : rows1)
          if (r1.labels[t1] == D1) emit(d, q, r1.labels, r2.labels, r1.target, r2.target);
  // The mirror case: input 2's default rows answer for labels only input 1 has, and the label is
  // filled into input 2's vector.
  if (default2 >= 0)
    for (const fso_row& r1 : rows1) {
      uint32_t a = r1.labels[t1];
      if (a == E1 || a == D1 || s2_has(a)) continue;
      for (const fso_row& r2 : rows2)
        if (r2.labels[t2] == D2) emit(d, q, r1.labels, with_label(r2.labels, t2, D2, a), r1.target, r2.target);
    }
  (void)cache;
}

// Frame, pairs and final_state go together, since cached states and final_state are numbers into
// `pairs`. Leaving one behind would make old numbers point at new pairs.
void clear_pairs(dyn_inter* d) {
  lazy::clear_frame(d->frame);
  clear_lset2(d->pairs);
  d->final_state = FSO_NONE;
}

void build_state0(dyn_inter* d) {
  // Pairs already present mean the start state exists, so repeated calls do nothing.
  if (d->pairs->count != 0) return;
  FSOBJECT* cache = d->frame.cache;
  lazy::reset_cache(cache);
  d->final_state = FSO_NONE;
  // The first pair added to an empty set gets number 0, which makes the pair of both start states
  // the cache's state 0.
  add_lset2(d->pairs, 0, 0);
  cache->addState(cache);
  lazy::mark(d->frame, 0, 0);
  uint32_t t1 = type_of(d->in[0], 0), t2 = type_of(d->in[1], 0);
  if (t1 != 0 && t2 != 0 && !d->final_mode) cache->setStateType(cache, 0, t1);
  d->reserved = FSO_NONE;
  // The reserved state is wanted when at least one input has a value2 state and some result tape
  // was taken from an input's value3 tape.
  if ((d->W[0] != FSO_NONE || d->W[1] != FSO_NONE) && d->first_main != FSO_NONE) {
    // Must be the second pair added, directly after (0,0), because state_of returns the literal 1
    // for it. It is marked as expanded, and the cache's own value2 names it just as the inputs'
    // props name theirs.
    add_lset2(d->pairs, d->W[0], d->W[1]);
    cache->addState(cache);
    lazy::mark(d->frame, 1, 1);
    cache->props(cache)->value2 = 1;
    d->reserved = 1;
  }
}

using walk = lazy::walking<dyn_inter, build_state0, expand, clear_pairs>;

uint32_t space_dim(FSOBJECT* f) { return st(f)->n; }

// The iterator goes back through its input before that input is released. Pointers are nulled as
// they go, so calling this again, as when reset_slot is followed by free_storage, releases nothing
// twice.
void release_inputs(dyn_inter* d) {
  for (int k = 0; k < 2; k++) {
    if (d->in[k] == nullptr) continue;
    if (d->it[k] != nullptr) d->in[k]->freeTransX(d->in[k], d->it[k]);
    d->it[k] = nullptr;
    d->in[k]->release(d->in[k], 0);
    d->in[k] = nullptr;
  }
}

// read_slot takes these fields in the same order, apart from the type tag, which it does not read
// itself. A change to one must be made in the other.
void write_slot(FSOBJECT* f, vstream* vs) {
  dyn_inter* d = st(f);
  write_u32_fs(vs, T_LAZY_INTER);
  d->in[0]->write(d->in[0], vs);
  d->in[1]->write(d->in[1], vs);
  write_u32_fs(vs, d->frame.policy);
  write_u32_fs(vs, d->frame.bound);
  write_u32_fs(vs, d->agree);
  write_u32_fs(vs, d->sync[0]);
  write_u32_fs(vs, d->sync[1]);
  // The count includes the end mark: two result tapes give 5 words, four for the pairs and one
  // FSO_END.
  write_u32_fs(vs, 2 * d->n + 1);
  for (uint32_t v : d->list) write_u32_fs(vs, v);
  write_u32_fs(vs, FSO_END);
}

// Owns both inputs until init_dyn_inter_fso accepts them. Each early exit therefore releases
// whatever has been read so far and leaves f without storage.
void read_slot(FSOBJECT* f, vstream* vs) {
  f->type_id = T_LAZY_INTER;
  FSOBJECT* in1 = lazy::read_input(vs);
  if (in1 == nullptr) return;
  FSOBJECT* in2 = nullptr;
  void* storage = nullptr;
  lazy::releasing_on_unwind(in1, nullptr, [&] { in2 = lazy::read_input(vs); });
  if (in2 == nullptr) {
    in1->release(in1, 0);
    return;
  }
  lazy::releasing_on_unwind(in1, in2, [&] {
    // Declarators in one declaration are initialized from left to right, so these reads follow the
    // stream order.
    uint32_t policy = read_u32_fs(vs), bound = read_u32_fs(vs), unify = read_u32_fs(vs);
    uint32_t t1 = read_u32_fs(vs), t2 = read_u32_fs(vs), m = read_u32_fs(vs);
    Vec list;
    // The count comes from the stream and is checked before the loop relies on it. If the check
    // refuses it, the list stays empty and the size comparison below rejects the record.
    if (!vs->eof && stream_holds(vs, m, 4))
      for (uint32_t i = 0; i < m; i++) list.push_back(read_u32_fs(vs));
    // At least one pair plus the end mark makes 3 words, and whole pairs plus the mark make the
    // count odd. The mark itself is vital: init_dyn_inter_fso gets no length and walks until it
    // meets FSO_END.
    if (!vs->eof && m == list.size() && m >= 3 && m % 2 == 1 && list.back() == FSO_END)
      storage = init_dyn_inter_fso(in1, in2, unify, t1, t2, list.data(), policy, bound);
    else
      p_report(0, "Incorrect object type\n");
  });
  if (storage == nullptr) {
    in1->release(in1, 0);
    in2->release(in2, 0);
    return;
  }
  lazy_to_fso(f, storage);
}

void free_storage(dyn_inter* d) {
  release_inputs(d);
  lazy::close_frame(d->frame);
  rm_lset2(d->pairs);
  delete d;
}

// Drops cached states and both inputs but keeps the storage, its frame and the emptied pair set,
// so free_storage can still run afterwards.
void reset_slot(FSOBJECT* f) {
  dyn_inter* d = st(f);
  clear_pairs(d);
  release_inputs(d);
}


}  // namespace

extern "C" FSOBJECT* new_dyn_inter_fso(void) {
  FSOBJECT* f = lazy::new_record(T_LAZY_INTER, {space_dim, walk::state_type, walk::first_trans_x, walk::prepare_lookup,
                                               write_slot, read_slot, reset_slot, lazy::release<dyn_inter, free_storage>});
  return f;
}

// `tapes` holds (source, tape) pairs ended by FSO_END, with source 0 for in1 and 1 for in2. On a
// null result no reference was taken and no alphabet changed, so the caller still has to release
// both inputs.
extern "C" void* init_dyn_inter_fso(FSOBJECT* in1, FSOBJECT* in2, uint32_t unify, uint32_t t1, uint32_t t2,
                                    const uint32_t* tapes, uint32_t policy, uint32_t bound) {
  if (log_calls) {
    char name[40];
    p_fprintf(p_stderr(), "init_dyn_inter_fso(fso1(d:%d,s:%d),fso2(d:%d,s:%d),%s,%d)\n", (int)in1->spaceDim(in1),
              (int)in1->nb_states, (int)in2->spaceDim(in2), (int)in2->nb_states,
              lazy_policy_name(policy, "DIF", name, sizeof name), (int)bound);
  }
  uint32_t dim1 = in1->spaceDim(in1), dim2 = in2->spaceDim(in2);
  Vec list;
  for (const uint32_t* p = tapes; *p != FSO_END && p[1] != FSO_END; p += 2) {
    // A pair naming an unknown source or a tape beyond that input's dimension replaces the list by
    // a single FSO_NONE, which ends the loop and makes the check below fail.
    if (p[0] > 1 || p[1] >= (p[0] == 0 ? dim1 : dim2)) list.clear(), list.push_back(FSO_NONE);
    if (!list.empty() && list[0] == FSO_NONE) break;
    list.push_back(p[0]);
    list.push_back(p[1]);
  }
  // The synchronized tapes must exist too, because eps and deflt are indexed with them below
  // without a further check.
  if (list.empty() || list[0] == FSO_NONE || t1 >= dim1 || t2 >= dim2) {
    p_report(0, "Incorrect object type\n");
    return nullptr;
  }
  dyn_inter* d = new dyn_inter();
  d->in[0] = in1;
  d->in[1] = in2;
  d->tapes[0] = dim1;
  d->tapes[1] = dim2;
  d->sync[0] = t1;
  d->sync[1] = t2;
  d->list = list;
  d->n = (uint32_t)list.size() / 2;
  for (uint32_t k = 0; k < d->n; k++) {
    uint32_t src = list[2 * k], tape = list[2 * k + 1];
    FSOBJECT* f = d->in[src];
    alph_o* mine = in1->getAlph ? in1->getAlph(in1, k < dim1 ? k : 0) : nullptr;
    alph_o* other = in2->getAlph && k < dim2 ? in2->getAlph(in2, k) : nullptr;
    if (k < dim1 && k < dim2 && mine != other) {
      if (unify) unify_alph_fso(in2, mine, k);
      else d->agree = 0;
    }
    (void)f;
    (void)tape;
  }
  for (int k = 0; k < 2; k++) {
    fso_take_ref(&d->in[k]->ref_count, d->in[k]->keep);
    d->eps[k] = props_array(d->in[k], 0);
    d->deflt[k] = props_array(d->in[k], 1);
    d->E[k] = d->eps[k][d->sync[k]];
    d->D[k] = d->deflt[k][d->sync[k]];
    fso_props* p = d->in[k]->props ? d->in[k]->props(d->in[k]) : nullptr;
    d->W[k] = p != nullptr ? p->value2 : FSO_NONE;
    // One input with a nonzero value1 is enough to switch the whole product to the shared final
    // state.
    if (p != nullptr && p->value1 != 0) d->final_mode = 1;
    // Stays null for an input without the iterator protocol, and release_inputs then has nothing
    // to hand back.
    d->it[k] = d->in[k]->firstTransX ? d->in[k]->getTransX(d->in[k]) : nullptr;
  }
  // One default label on either synchronized tape turns on the default passes in expand. The side
  // without one keeps FSO_NONE as its default.
  d->default_mode = d->D[0] != FSO_NONE || d->D[1] != FSO_NONE;
  MUL_L4* m = init_mul_l4(100, d->n);
  FSOBJECT* cache = mul_l4_to_fso(m);
  fso_props* cp = cache->props(cache);
  for (uint32_t i = 0; i < d->n; i++) {
    uint32_t src = list[2 * i], tape = list[2 * i + 1];
    FSOBJECT* f = d->in[src];
    cache->setAlph(cache, i, f->getAlph ? f->getAlph(f, tape) : nullptr);
    fso_props* p = f->props ? f->props(f) : nullptr;
    // Only result tapes taken from a source's value3 tape pass their default and epsilon labels on
    // to the cache's props. The first of them becomes the cache's own value3, and build_state0
    // needs it for the reserved state.
    if (p != nullptr && p->value3 == tape) {
      cp->tape_value3[i] = d->deflt[src][tape];
      cp->tape_value2[i] = d->eps[src][tape];
      if (d->first_main == FSO_NONE) d->first_main = i;
    }
  }
  if (d->first_main != FSO_NONE) cp->value3 = d->first_main;
  fso_props* p1 = in1->props ? in1->props(in1) : nullptr;
  fso_props* p2 = in2->props ? in2->props(in2) : nullptr;
  // The flag holds for the product only if both inputs have props and both carry it.
  FSO_FLAG(cp, 1) = p1 != nullptr && p2 != nullptr && FSO_FLAG(p1, 1) != 0 && FSO_FLAG(p2, 1) != 0 ? 1 : 0;
  lazy::open_frame(d->frame, cache, policy, bound, 101);
  d->pairs = init_lset2(100);
  return d;
}
