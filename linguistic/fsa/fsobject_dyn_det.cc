// Lazy determinization: the subset construction of an input automaton,
// computed state by state as callers walk it, with epsilon closures
// computed once per input state.
#include <algorithm>
#include <set>
#include <string>

#include "fso_rows.h"
#include "fsobject_lazy_frame.h"
#include "lset.h"
#include "tool_options.h"

namespace {

using Vec = std::vector<uint32_t>;

// Keeps an automaton whose states stand for sets of input states and fills it in on demand.
// init_dyn_det_fso makes the storage and takes a reference on the input, build_state0 makes the
// start subset, and expand computes one state's transitions and adds the subsets they reach. The
// cache and the subset store share their numbering: subset n is cache state n, so the two have to
// be cleared together. Streams carry only the settings and the input, so a reader starts with an
// empty cache.
struct dyn_det : lazy_head {
  // 0 or 1 once init_dyn_det_fso has finished; FSO_NONE is only a request to choose.
  uint32_t access_type = 0;
  // Set once state 0 exists; full_reset clears it so that build_state0 runs again.
  uint32_t initialized = 0;
  FSOBJECT* input = nullptr;
  // Nonzero when every tape has an epsilon label. Only then is eps compared with transitions.
  uint32_t eps_mode = 0;
  uint32_t tapes = 0;
  lset* subsets = nullptr;
  Vec eps;
  // Empty for access type 0, otherwise one entry per tape.
  Vec bands;
  std::vector<Vec> closures;       // by input state, once computed
  std::vector<uint8_t> closure_done;
  void* it = nullptr;              // an iterator of the input
};

dyn_det* st(FSOBJECT* f) { return (dyn_det*)f->storage; }

// The states one or more epsilon transitions lead to from t, ascending.
const Vec& closure(dyn_det* d, uint32_t t) {
  // Growing the tables can move them, so a reference returned earlier must not be held across
  // another call.
  if (t >= d->closures.size()) {
    d->closures.resize(t + 1000);
    d->closure_done.resize(t + 1000, 0);
  }
  if (d->closure_done[t]) return d->closures[t];
  std::set<uint32_t> found;
  std::vector<uint32_t> stack{t};
  // t counts as walked from the start but is not in found. With 0 -e-> 1 -e-> 0 the closure of 0
  // is {0, 1}; without the cycle back it would be {1}.
  std::set<uint32_t> on_walk{t};
  while (!stack.empty()) {
    uint32_t u = stack.back();
    stack.pop_back();
    for (const fso_row& r : fso_rows_of(d->input, u, d->it, d->tapes))
      if (r.labels == d->eps) {
        found.insert(r.target);
        if (on_walk.insert(r.target).second) stack.push_back(r.target);
      }
  }
  d->closures[t].assign(found.begin(), found.end());
  d->closure_done[t] = 1;
  return d->closures[t];
}

uint32_t input_type(dyn_det* d, uint32_t s) {
  return lazy::has_state(d->input, s) ? d->input->stateType(d->input, s) : 0;
}

// The type of each terminal member in ascending order: the last one stays.
void give_types(FSOBJECT* cache, uint32_t q, dyn_det* d, const Vec& members) {
  // Ascending order matters: if members 2 and 5 have types 3 and 7, the state ends with 7. No
  // conflict is reported.
  for (uint32_t m : members) {
    uint32_t t = input_type(d, m);
    if (t != 0) cache->setStateType(cache, q, t);
  }
}

// Returns a copy, empty when the store gives no sequence, so it outlives the buffer and later
// additions to the store.
Vec members_of(dyn_det* d, uint32_t q) {
  iarr* out = init_iarr(16);
  Vec members;
  uint32_t* seq = get_seq_lset(out, d->subsets, q);
  for (uint32_t i = 0; seq != nullptr && seq[i] != FSO_END; i++) members.push_back(seq[i]);
  rm_iarr(out);
  return members;
}

// Sorting and dropping duplicates gives equal sets one number: 3, 1, 3 and 1, 3 are both stored as
// 1, 3, FSO_END.
uint32_t number_of(lset* subsets, Vec v) {
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
  v.push_back(FSO_END);
  return add_lset(subsets, v.data());
}

// Leaves the input and its iterator in place, so the next walk can start over.
void full_reset(dyn_det* d) {
  lazy::clear_frame(d->frame);
  clear_lset(d->subsets);
  d->closures.clear();
  d->closure_done.clear();
  d->initialized = 0;
}

void build_state0(dyn_det* d) {
  if (d->initialized) return;
  FSOBJECT* cache = d->frame.cache;
  lazy::reset_cache(cache);
  cache->addState(cache);
  Vec members{0};
  if (d->eps_mode && lazy::has_state(d->input, 0))
    for (uint32_t t : closure(d, 0)) members.push_back(t);
  // number_of sorts its own copy; this order is for give_types, where the last type stays.
  std::sort(members.begin(), members.end());
  members.erase(std::unique(members.begin(), members.end()), members.end());
  // The store must be empty here so that the start subset gets number 0, matching the cache state
  // just added.
  clear_lset(d->subsets);
  number_of(d->subsets, members);
  give_types(cache, 0, d, members);
  lazy::mark(d->frame, 0, 0);
  d->initialized = 1;
}

void expand(dyn_det* d, uint32_t q) {
  FSOBJECT* cache = d->frame.cache;
  lazy::mark(d->frame, q, 1);
  Vec members = members_of(d, q);
  std::vector<std::vector<fso_row>> rows;
  // Rows are copied out first because closure uses the same iterator further down.
  for (uint32_t m : members)
    rows.push_back(lazy::has_state(d->input, m) ? fso_rows_of(d->input, m, d->it, d->tapes) : std::vector<fso_row>());
  std::set<Vec> handled;
  for (size_t i = 0; i < members.size(); i++)
    for (size_t j = 0; j < rows[i].size(); j++) {
      const Vec& L = rows[i][j].labels;
      // Epsilon moves were already followed when this subset was formed, so they give no
      // transitions of their own.
      if (d->eps_mode && L == d->eps) continue;
      if (!handled.insert(L).second) continue;
      Vec targets;
      // Starting at the current row loses nothing, since an earlier row with these labels would
      // have put them in handled.
      for (size_t i2 = i; i2 < members.size(); i2++)
        for (size_t j2 = i2 == i ? j : 0; j2 < rows[i2].size(); j2++)
          if (rows[i2][j2].labels == L) targets.push_back(rows[i2][j2].target);
      if (d->eps_mode) {
        Vec more;
        for (uint32_t t : targets)
          for (uint32_t u : closure(d, t)) more.push_back(u);
        targets.insert(targets.end(), more.begin(), more.end());
      }
      // Read before number_of. With states 0 to 2 cached, a new subset gets 3, equal to next, and
      // needs a state; a known one gets a smaller number and needs only the transition.
      uint32_t next = cache->nb_states;
      uint32_t n = number_of(d->subsets, targets);
      if (n == next) {
        cache->addState(cache);
        lazy::mark(d->frame, n, 0);
        give_types(cache, n, d, members_of(d, n));
      }
      cache->addTrans(cache, q, L.data(), n);
    }
}

using walk = lazy::walking<dyn_det, build_state0, expand, full_reset>;

uint32_t space_dim(FSOBJECT* f) { return st(f)->tapes; }




// Gives text such as (1,4), or () for a state not yet in the cache. It builds state 0 if needed
// but expands nothing.
void state_to_str(FSOBJECT* f, dstr* text, uint32_t s) {
  dyn_det* d = st(f);
  build_state0(d);
  std::string out = "(";
  if (lazy::in_cache(f, s)) {
    Vec members = members_of(d, s);
    dstr* inner = init_dstr(16);
    for (size_t i = 0; i < members.size(); i++) {
      if (i) out += ",";
      if (d->input->stateToStr != nullptr) {
        d->input->stateToStr(d->input, inner, members[i]);
        out += inner->text;
      } else {
        out += std::to_string(members[i]);
      }
    }
    rm_dstr(inner);
  }
  out += ")";
  set_dstr(text, out.c_str());
}

void free_storage(dyn_det* d) {
  // The iterator is freed through the input, so this has to come before the input's release.
  if (d->it != nullptr) d->input->freeTransX(d->input, d->it);
  lazy::close_frame(d->frame);
  rm_lset(d->subsets);
  if (d->input != nullptr) d->input->release(d->input, 0);
  delete d;
}

void write_slot(FSOBJECT* f, vstream* vs) {
  dyn_det* d = st(f);
  write_u32_fs(vs, T_LAZY_DET);
  write_u32_fs(vs, d->frame.policy);
  write_u32_fs(vs, d->frame.bound);
  write_u32_fs(vs, d->access_type);
  if (d->access_type != 0) {
    write_u32_fs(vs, d->tapes);
    // Missing bands are written as 0 so that the count just written holds.
    for (uint32_t t = 0; t < d->tapes; t++) write_u32_fs(vs, t < d->bands.size() ? d->bands[t] : 0);
  }
  d->input->write(d->input, vs);
}

void read_slot(FSOBJECT* f, vstream* vs) {
  f->type_id = T_LAZY_DET;
  uint32_t policy = read_u32_fs(vs);
  uint32_t bound = read_u32_fs(vs);
  uint32_t access = read_u32_fs(vs);
  Vec bands;
  if (access != 0 && !vs->eof) {
    uint32_t n = read_u32_fs(vs);
    // Checks the count against the stream before looping, so a damaged count cannot drive a huge
    // read.
    if (vs->eof || !stream_holds(vs, n, 4)) {
      p_report(0, "Incorrect object type\n");
      return;
    }
    for (uint32_t i = 0; i < n; i++) bands.push_back(read_u32_fs(vs));
  }
  if (vs->eof) {
    p_report(0, "Incorrect object type\n");
    return;
  }
  FSOBJECT* input = lazy::read_input(vs);
  if (input == nullptr) return;
  // init_dyn_det_fso copies as many entries as the input has tapes, so a shorter list would be
  // read past its end.
  if (!bands.empty()) bands.resize(input->spaceDim(input), 0);
  void* storage = nullptr;
  lazy::releasing_on_unwind(input, nullptr, [&] {
    storage = init_dyn_det_fso(input, policy, bound, access, bands.empty() ? nullptr : bands.data());
  });
  // Null means the access type was refused before a reference was taken, so the input is released
  // here.
  if (storage == nullptr) {
    input->release(input, 0);
    return;
  }
  lazy_to_fso(f, storage);
}

// Drops the input as well as the computed states but keeps the storage record, with both pointers
// nulled.
void reset_slot(FSOBJECT* f) {
  dyn_det* d = st(f);
  full_reset(d);
  if (d->it != nullptr) d->input->freeTransX(d->input, d->it);
  d->it = nullptr;
  if (d->input != nullptr) d->input->release(d->input, 0);
  d->input = nullptr;
}


}  // namespace

extern "C" FSOBJECT* new_dyn_det_fso(void) {
  FSOBJECT* f = lazy::new_record(T_LAZY_DET, {space_dim, walk::state_type, walk::first_trans_x, walk::prepare_lookup,
                                               write_slot, read_slot, reset_slot, lazy::release<dyn_det, free_storage>});
  f->stateToStr = state_to_str;
  f->data_word = init_dstr(100);
  return f;
}

extern "C" void* init_dyn_det_fso(FSOBJECT* input, uint32_t policy, uint32_t bound, uint32_t access_type,
                                  const uint32_t* bands) {
  uint32_t tapes = input->spaceDim(input);
  if (log_calls) {
    char name[40];
    p_fprintf(p_stderr(), "init_dyn_det_fso(fso1(d:%d,s:%d),%s,%d,%d,bands)\n", (int)tapes, (int)input->nb_states,
              lazy_policy_name(policy, "DDF", name, sizeof name), (int)bound, (int)access_type);
  }
  // Tested before anything is allocated or referenced, so a refusal leaves nothing to undo.
  if (access_type != 0 && access_type != 1 && access_type != FSO_NONE) {
    p_reportf(0, "[%s,%d,%s] error 0 init_dyn_det_fso.\n%d is an incorrect access_type.\n", "fsobject_dyn_det", 858,
              "init_dyn_det_fso", (int)access_type);
    return nullptr;
  }
  dyn_det* d = new dyn_det();
  d->ref_count = 0;
  d->owner = 0;
  FSOBJECT* cache = new_empty_fso_like(input);
  lazy::open_frame(d->frame, cache, policy, bound, 100);
  d->input = input;
  fso_take_ref(&input->ref_count, input->keep);
  d->tapes = tapes;
  fso_props* p = input->props ? input->props(input) : nullptr;
  d->eps.assign(tapes, FSO_NONE);
  // One tape without an epsilon label turns the mode off for all. With epsilons 0 and 0, the
  // vector (0, 5) is still an ordinary label.
  d->eps_mode = p != nullptr && p->tapes >= tapes;
  for (uint32_t t = 0; t < tapes && d->eps_mode; t++) {
    d->eps[t] = p->tape_value2[t];
    if (d->eps[t] == FSO_NONE) d->eps_mode = 0;
  }
  d->subsets = init_lset(100, 100);
  d->it = input->firstTransX ? input->getTransX(input) : nullptr;
  // Picks bands from the tapes with an ASCII alphabet: {0} for one tape, {0, 1} when the first of
  // two has it, {1, 0} when only the second does. Otherwise access falls back to 0.
  if (access_type == FSO_NONE) {
    alph_o* a0 = input->getAlph ? input->getAlph(input, 0) : nullptr;
    alph_o* a1 = tapes == 2 && input->getAlph ? input->getAlph(input, 1) : nullptr;
    bool b0 = a0 != nullptr && a0->type_id == ALP_ASCII, b1 = a1 != nullptr && a1->type_id == ALP_ASCII;
    if (tapes == 1 && b0) d->bands = {0};
    else if (tapes == 2 && b0) d->bands = {0, 1};
    else if (tapes == 2 && b1) d->bands = {1, 0};
    access_type = d->bands.empty() ? 0 : 1;
  } else if (access_type == 1 && bands != nullptr) {
    d->bands.assign(bands, bands + tapes);
  } else if (access_type == 1) {
    d->bands.assign(tapes, 0);
  }
  d->access_type = access_type;
  return d;
}

// bands receives a pointer into the storage, not a copy, or null when there are none.
extern "C" uint32_t dyn_det_access_type(FSOBJECT* fso, const uint32_t** bands) {
  dyn_det* d = st(fso);
  *bands = d->bands.empty() ? nullptr : d->bands.data();
  return d->access_type;
}
