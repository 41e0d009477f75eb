// Lazy union: two automata with the same tapes walked side by side, pair
// by pair, their transitions merged by label vector as callers walk it.
#include <string.h>

#include "fso_rows.h"
#include "fsobject_lazy_frame.h"
#include "fsobject_unify.h"
#include "lset.h"
#include "tool_options.h"

namespace {

using Vec = std::vector<uint32_t>;

// Storage behind one lazy union. Cache state k stands for pair k: a state of each input, or
// kAbsent on the side that could not follow the labels read so far.
struct dyn_union : lazy_head {
  uint32_t tapes = 0;
  FSOBJECT* in[2] = {nullptr, nullptr};
  lset2* pairs = nullptr;
  // Stays 1 while input 2's labels can be used as they are. It becomes 0 when alphabets differ and
  // were not unified, and translated then has work to do.
  uint32_t agree = 1;
  std::vector<alph_o*> alphs[2];
  void* it[2] = {nullptr, nullptr};
  dstr* text = nullptr;
};

// An input once absent stays absent in all pairs reached from there, so the union goes on as a
// walk through the other input alone.
const uint32_t kAbsent = FSO_END;

dyn_union* st(FSOBJECT* f) { return (dyn_union*)f->storage; }

uint32_t type_of(FSOBJECT* f, uint32_t s) {
  // kAbsent is tested first, so it is not passed to the input as a state number.
  return s != kAbsent && lazy::has_state(f, s) ? f->stateType(f, s) : 0;
}

// Input 2's labels in input 1's numbering. A label that input 2's alphabet
// cannot spell (a dictionary that keeps no texts) is taken as it is, as
// unify takes it: turning it into the empty text would lose its word.
Vec translated(dyn_union* d, const Vec& l) {
  if (d->agree) return l;
  // Each label goes from number to text in input 2's alphabet and from text to number in input
  // 1's. If "cat" is 7 in the second and 3 in the first, a 7 becomes 3. Tapes that lack either
  // alphabet or the needed operation keep their label.
  Vec out = l;
  for (uint32_t t = 0; t < d->tapes && t < l.size(); t++) {
    alph_o* from = d->alphs[1][t];
    alph_o* to = d->alphs[0][t];
    if (from == nullptr || to == nullptr || from->ops.getStr == nullptr || to->ops.getNum == nullptr) continue;
    // The scratch string is shared by all labels, so it is emptied before each one.
    set_dstr(d->text, "");
    if (from->ops.getStr(from, d->text, l[t]) == FSO_NONE) continue;
    out[t] = to->ops.getNum(to, d->text->text);
  }
  return out;
}

uint32_t state_of(dyn_union* d, uint32_t u1, uint32_t u2) {
  FSOBJECT* cache = d->frame.cache;
  // The set hands out numbers in order, so a result equal to the old count means a new pair. Its
  // cache state must be added at once to keep both numberings equal.
  uint32_t next = d->pairs->count;
  uint32_t k = add_lset2(d->pairs, u1, u2);
  if (k == next) {
    cache->addState(cache);
    lazy::mark(d->frame, k, 0);
    // Either side accepting is enough, and input 1's type wins: types (0,3) give 3, types (2,3)
    // give 2.
    uint32_t t = type_of(d->in[0], u1);
    if (t == 0) t = type_of(d->in[1], u2);
    if (t != 0) cache->setStateType(cache, k, t);
  }
  return k;
}

void emit(dyn_union* d, uint32_t q, const Vec& l, uint32_t u1, uint32_t u2) {
  FSOBJECT* cache = d->frame.cache;
  // The target state has to exist before the transition to it is added.
  uint32_t target = state_of(d, u1, u2);
  cache->addTrans(cache, q, l.data(), target);
}

// Label vectors compared as byte strings of little-endian labels.
int cmp_bytes(const Vec& x, const Vec& y) {
  // The lowest byte counts first, so this is not numeric order: 256 has low byte 0 and sorts
  // before 1. The merge in expand needs both row lists ascending in this order. y must be at least
  // as long as x.
  for (size_t t = 0; t < x.size(); t++)
    for (int b = 0; b < 4; b++) {
      uint32_t bx = (x[t] >> (8 * b)) & 0xFF, by = (y[t] >> (8 * b)) & 0xFF;
      if (bx != by) return bx < by ? -1 : 1;
    }
  return 0;
}

void expand(dyn_union* d, uint32_t q) {
  lazy::mark(d->frame, q, 1);
  uint32_t s1 = d->pairs->first[q], s2 = d->pairs->second[q];
  std::vector<fso_row> r1, r2;
  if (s1 != kAbsent && lazy::has_state(d->in[0], s1)) r1 = fso_rows_of(d->in[0], s1, d->it[0], d->tapes);
  if (s2 != kAbsent && lazy::has_state(d->in[1], s2)) r2 = fso_rows_of(d->in[1], s2, d->it[1], d->tapes);
  // Labels are translated before any comparison, since equal numbers mean equal labels only within
  // one numbering.
  for (fso_row& r : r2) r.labels = translated(d, r.labels);
  // With one side absent there is nothing to merge: the other side's rows are copied and their
  // targets paired with kAbsent again.
  if (s1 == kAbsent) {
    for (const fso_row& r : r2) emit(d, q, r.labels, kAbsent, r.target);
    return;
  }
  if (s2 == kAbsent) {
    for (const fso_row& r : r1) emit(d, q, r.labels, r.target, kAbsent);
    return;
  }
  size_t i = 0, j = 0;
  // Merges two sorted lists. Rows labelled 1,3 and 2,3 give 1 with input 2 absent, 2 with input 1
  // absent, and a single 3 leading to the pair of both targets.
  while (i < r1.size() || j < r2.size()) {
    while (i < r1.size() && (j == r2.size() || cmp_bytes(r1[i].labels, r2[j].labels) <= 0)) {
      if (j == r2.size() || cmp_bytes(r1[i].labels, r2[j].labels) != 0) {
        emit(d, q, r1[i].labels, r1[i].target, kAbsent);
      } else {
        // Equal vectors become one transition and use up one row from each side. Against rows 3,3
        // a lone 3 is joined with the first, and the second goes on with input 2 absent.
        emit(d, q, r1[i].labels, r1[i].target, r2[j].target);
        j++;
      }
      i++;
    }
    while (j < r2.size() && (i == r1.size() || cmp_bytes(r2[j].labels, r1[i].labels) <= 0)) {
      if (i == r1.size() || cmp_bytes(r2[j].labels, r1[i].labels) != 0) {
        // At this point the row of input 2 sorts before whatever is left of input 1, so no equal
        // row can follow there.
        emit(d, q, r2[j].labels, kAbsent, r2[j].target);
      } else {
        emit(d, q, r1[i].labels, r1[i].target, r2[j].target);
        i++;
      }
      j++;
    }
  }
}

void build_state0(dyn_union* d) {
  if (d->pairs->count != 0) return;
  lazy::reset_cache(d->frame.cache);
  // With the pair set empty, the two start states receive number 0, the cache's start state.
  state_of(d, 0, 0);
}

// Cached states are numbers into `pairs`, so both are emptied together. Input 1's tape_value2
// entries are then written to the cache's props again, for the tapes both cover.
void full_reset(dyn_union* d) {
  lazy::clear_frame(d->frame);
  clear_lset2(d->pairs);
  fso_props* c = d->frame.cache->props(d->frame.cache);
  fso_props* p = d->in[0]->props ? d->in[0]->props(d->in[0]) : nullptr;
  for (uint32_t t = 0; p != nullptr && t < c->tapes && t < p->tapes; t++) c->tape_value2[t] = p->tape_value2[t];
}

using walk = lazy::walking<dyn_union, build_state0, expand, full_reset>;

uint32_t space_dim(FSOBJECT* f) { return st(f)->tapes; }

void write_slot(FSOBJECT* f, vstream* vs) {
  dyn_union* d = st(f);
  write_u32_fs(vs, T_LAZY_UNION);
  d->in[0]->write(d->in[0], vs);
  d->in[1]->write(d->in[1], vs);
  write_u32_fs(vs, d->frame.policy);
  write_u32_fs(vs, d->frame.bound);
  // Stored as a single byte and read back as the `unify` argument. A union whose alphabets did not
  // agree is therefore rebuilt without unifying and goes on translating its labels.
  uint8_t flag = (uint8_t)(d->agree & 0xFF);
  p_fwrite(&flag, 1, 1, vs);
}

void read_slot(FSOBJECT* f, vstream* vs) {
  f->type_id = T_LAZY_UNION;
  FSOBJECT* in1 = lazy::read_input(vs);
  if (in1 == nullptr) return;
  FSOBJECT* in2 = nullptr;
  lazy::releasing_on_unwind(in1, nullptr, [&] { in2 = lazy::read_input(vs); });
  if (in2 == nullptr) {
    in1->release(in1, 0);
    return;
  }
  bool cut = false;
  // `unify` stays 1 when the stream ends right after the bound, so a record without the trailing
  // flag byte is still accepted.
  uint32_t policy = 0, bound = 0, unify = 1;
  lazy::releasing_on_unwind(in1, in2, [&] {
    policy = read_u32_fs(vs);
    bound = read_u32_fs(vs);
    if (!vs->eof && vs->pos < vs->file->size) unify = (uint8_t)vs->file->data[vs->pos++] != 0;
    // Reached with eof set when policy or bound could not be read in full. The inputs are released
    // outside the lambda, as init_dyn_union_fso has not taken them yet.
    if (vs->eof) {
      cut = true;
      p_report(0, "Incorrect object type\n");
    }
  });
  if (cut) {
    in1->release(in1, 0);
    in2->release(in2, 0);
    return;
  }
  lazy_to_fso(f, init_dyn_union_fso(in1, in2, unify, policy, bound));
}

// Iterators are freed in either case, before their input may go away; `inputs` decides whether the
// inputs themselves are released.
void free_storage(dyn_union* d, bool inputs) {
  for (int k = 0; k < 2; k++) {
    if (d->in[k] == nullptr) continue;
    if (d->it[k] != nullptr) d->in[k]->freeTransX(d->in[k], d->it[k]);
    if (inputs) d->in[k]->release(d->in[k], 0);
  }
  lazy::close_frame(d->frame);
  rm_lset2(d->pairs);
  rm_dstr(d->text);
  delete d;
}

void free_all(dyn_union* d) { free_storage(d, true); }

// Drops the pairs and the cache but leaves inputs, iterators and scratch text in place for
// free_storage.
void reset_slot(FSOBJECT* f) {
  dyn_union* d = st(f);
  clear_lset2(d->pairs);
  if (d->frame.cache != nullptr) d->frame.cache->release(d->frame.cache, 0);
  d->frame.cache = nullptr;
}


}  // namespace

extern "C" FSOBJECT* new_dyn_union_fso(void) {
  FSOBJECT* f = lazy::new_record(T_LAZY_UNION, {space_dim, walk::state_type, walk::first_trans_x, walk::prepare_lookup,
                                               write_slot, read_slot, reset_slot, lazy::release<dyn_union, free_all>});
  return f;
}

// The tape count comes from in1, and expand reads in2's rows with that same count, so both inputs
// must have the same tapes.
extern "C" void* init_dyn_union_fso(FSOBJECT* in1, FSOBJECT* in2, uint32_t unify, uint32_t policy, uint32_t bound) {
  if (log_calls) {
    char name[40];
    p_fprintf(p_stderr(), "init_dyn_union_fso(fso1(d:%d,s:%d),fso2(d:%d,s:%d),%s,%d)\n", (int)in1->spaceDim(in1),
              (int)in1->nb_states, (int)in2->spaceDim(in2), (int)in2->nb_states,
              lazy_policy_name(policy, "DUF", name, sizeof name), (int)bound);
  }
  dyn_union* d = new dyn_union();
  d->tapes = in1->spaceDim(in1);
  d->in[0] = in1;
  d->in[1] = in2;
  for (uint32_t k = 0; k < d->tapes; k++) {
    alph_o* a = in1->getAlph ? in1->getAlph(in1, k) : nullptr;
    alph_o* b = in2->getAlph && k < in2->spaceDim(in2) ? in2->getAlph(in2, k) : nullptr;
    if (a != b) {
      // Unifying alters in2 itself, to use in1's alphabet on tape k. It has to happen before the
      // alphabets are recorded in `alphs` below. Without it, in2 is left alone and each expansion
      // pays for translation.
      if (unify) unify_alph_fso(in2, a, k);
      else d->agree = 0;
    }
  }
  for (int k = 0; k < 2; k++) {
    fso_take_ref(&d->in[k]->ref_count, d->in[k]->keep);
    d->it[k] = d->in[k]->firstTransX ? d->in[k]->getTransX(d->in[k]) : nullptr;
    for (uint32_t t = 0; t < d->tapes; t++)
      d->alphs[k].push_back(d->in[k]->getAlph && t < d->in[k]->spaceDim(d->in[k]) ? d->in[k]->getAlph(d->in[k], t) : nullptr);
  }
  FSOBJECT* cache = new_empty_fso_like(in1);
  fso_props* c = cache->props(cache);
  fso_props* p1 = in1->props ? in1->props(in1) : nullptr;
  fso_props* p2 = in2->props ? in2->props(in2) : nullptr;
  // Kept for the union only when both inputs have props and both carry the flag.
  FSO_FLAG(c, 1) = p1 != nullptr && p2 != nullptr && FSO_FLAG(p1, 1) != 0 && FSO_FLAG(p2, 1) != 0 ? 1 : 0;
  lazy::open_frame(d->frame, cache, policy, bound, 100);
  d->pairs = init_lset2(100);
  d->text = init_dstr(101);
  return d;
}

// Convenience form: the full-reset policy with FSO_NONE as its bound.
extern "C" FSOBJECT* dyn_union_fso(FSOBJECT* in1, FSOBJECT* in2, uint32_t unify) {
  return lazy_to_fso(new_dyn_union_fso(), init_dyn_union_fso(in1, in2, unify, LAZY_RESET_FULL, FSO_NONE));
}
