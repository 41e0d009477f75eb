// Union of two automata by a product walk, and alphabet unification.
#include "fsobject_unify.h"

#include <string.h>

#include <vector>

#include "fso_rows.h"
#include "p_error.h"
#include "p_track.h"

namespace {

using Row = fso_row;

// Builds the union of two automata by walking both at once, after bringing their alphabets
// together. unify_fso first relabels a to match b, then creates the result and hands over to
// unify_fso_buff. There each result state stands for a pair of operand states, and its number is
// the pair's index in the list. Sorted transition rows of both states are merged by
// cmp_label_tuples, so a label found on both sides leads to one common pair.
std::vector<Row> rows_of(FSOBJECT* f, uint32_t s, void* it, uint32_t dim) { return fso_rows_of(f, s, it, dim); }

// Gives 1 only when both flags are 1. Any other mix, including 0, becomes 2.
uint8_t both_one(uint8_t x, uint8_t y) { return x == 1 && y == 1 ? 1 : 2; }

}  // namespace

extern "C" int cmp_label_tuples(const uint32_t* x, const uint32_t* y, uint32_t dim) {
  // The first differing tape decides: (1, 5) is smaller than (1, 7), and (2, 0) is greater than
  // both. The merge in unify_fso_buff needs its rows in this order.
  for (uint32_t t = 0; t < dim; t++)
    if (x[t] != y[t]) return x[t] > y[t] ? 1 : -1;
  return 0;
}

extern "C" uint32_t unify_alph_fso(FSOBJECT* a, alph_o* b, uint32_t tape) {
  alph_o* mine = a->getAlph(a, tape);
  if (b == nullptr || mine == b) return 1;
  // Both alphabets share the same symbol data, so the labels already agree and only the pointer is
  // exchanged.
  if (b->type_id == ALP_DIC_D143 && mine != nullptr && mine->data == b->data) {
    a->setAlph(a, tape, b);
    return 1;
  }
  if (b->type_id != ALP_DIC_D143 && b->type_id != ALP_ALP4) return 1;
  // Relabelling goes through symbol texts, so a's own alphabet must be one of the two kinds
  // handled here.
  if (mine == nullptr || (mine->type_id != ALP_DIC_D143 && mine->type_id != ALP_ALP4)) return 0;
  // Relabel the tape through the symbol texts.
  dstr* text = init_dstr(16);
  // Turns a label into its text in the old alphabet and then into b's number for that text. If a
  // text is 12 in the old one and 40 in b, 12 becomes 40. The buffer serves all calls and is
  // emptied each time.
  auto map_label = [&](uint32_t label) {
    set_dstr(text, "");
    mine->ops.getStr(mine, text, label);
    return b->ops.getNum(b, text->text);
  };
  void* it = a->getTransX(a);
  for (uint32_t s = 0; s < a->nb_states; s++)
    for (void* x = a->firstTransX(a, it, s); x != nullptr; x = a->nextTransX(a, x))
      if (a->chgLabelX) a->chgLabelX(a, x, tape, map_label(a->labelX(a, x, tape)));
  a->freeTransX(a, it);
  fso_props* p = a->props(a);
  // These two properties hold labels of this tape as well, so they are translated too unless they
  // are unset.
  if (p->tape_value2[tape] != FSO_NONE) p->tape_value2[tape] = map_label(p->tape_value2[tape]);
  if (p->tape_value3[tape] != FSO_NONE) p->tape_value3[tape] = map_label(p->tape_value3[tape]);
  rm_dstr(text);
  // Comes last because map_label reads the old alphabet up to this point.
  a->setAlph(a, tape, b);
  return 1;
}

extern "C" uint32_t unify_alphs_fso(FSOBJECT* a, FSOBJECT* b) {
  uint32_t ok = 1;
  // Every tape is tried even after one has failed. A single 0 makes the result 0.
  for (uint32_t k = 0; k < a->spaceDim(a); k++) ok &= unify_alph_fso(a, b->getAlph(b, k), k);
  return ok;
}

extern "C" void unify_fso_buff(FSOBJECT* result, FSOBJECT* a, FSOBJECT* b, lset2* pairs) {
  const uint32_t none = FSO_END;
  uint32_t dim = a->spaceDim(a);
  result->reset(result);
  fso_props* pa = a->props(a);
  fso_props* pb = b->props(b);
  // Label-2 loops that the other operand's anchors ask for.
  FSOBJECT* ops[2] = {a, b};
  // This changes the operands themselves, and ext3 records it so that a later call does not add
  // the loops twice. It runs before the iterators and rows are taken, so the walk sees the new
  // transitions.
  for (int k = 0; k < 2; k++) {
    fso_props* self = ops[k]->props(ops[k]);
    fso_props* other = k == 0 ? pb : pa;
    if (self->ext3 != 0) continue;
    std::vector<uint32_t> loop(dim, 0);
    loop[0] = 2;
    if (other->ext1 != 0 && ops[k]->nb_states > 0) {
      ops[k]->addTrans(ops[k], 0, loop.data(), 0);
      self->ext3 = 1;
    }
    if (other->ext2 != 0) {
      for (uint32_t s = 0; s < ops[k]->nb_states; s++)
        if (ops[k]->stateType(ops[k], s) != 0) ops[k]->addTrans(ops[k], s, loop.data(), s);
      self->ext3 = 1;
    }
  }
  void* ia = a->getTransX(a);
  void* ib = b->getTransX(b);
  // The list must be empty on entry. The start pair then gets index 0 and becomes state 0 of the
  // result.
  add_lset2(pairs, 0, 0);
  // The count is read again on each turn, since the body appends the pairs it discovers.
  for (uint32_t i = 0; i < pairs->count; i++) {
    result->addState(result);
    uint32_t p = pairs->first[i], q = pairs->second[i];
    uint32_t tp = p != none && p < a->nb_states ? a->stateType(a, p) : 0;
    uint32_t tq = q != none && q < b->nb_states ? b->stateType(b, q) : 0;
    // When both states are terminal a's type wins: 5 and 3 give 5.
    uint32_t type = tp != 0 ? tp : tq;
    if (type != 0) result->setStateType(result, i, type);
    std::vector<Row> ra = p != none ? rows_of(a, p, ia, dim) : std::vector<Row>();
    std::vector<Row> rb = q != none ? rows_of(b, q, ib, dim) : std::vector<Row>();
    size_t x = 0, y = 0;
    while (x < ra.size() || y < rb.size()) {
      // An exhausted side counts as greater, so the remaining rows of the other are taken one by
      // one.
      int c = x == ra.size() ? 1 : y == rb.size() ? -1 : cmp_label_tuples(ra[x].labels.data(), rb[y].labels.data(), dim);
      uint32_t n;
      const uint32_t* labels;
      if (c == 0) {
        n = add_lset2(pairs, ra[x].target, rb[y].target);
        labels = ra[x].labels.data();
        x++, y++;
      } else if (c < 0) {
        // With none on one side the walk goes on in the other operand alone. For the words ab and
        // ac, a leads to a common pair, then b and c lead to two separate one-sided pairs.
        n = add_lset2(pairs, ra[x].target, none);
        labels = ra[x].labels.data();
        x++;
      } else {
        n = add_lset2(pairs, none, rb[y].target);
        labels = rb[y].labels.data();
        y++;
      }
      result->addTrans(result, i, labels, n);
    }
  }
  clear_lset2(pairs);
  a->freeTransX(a, ia);
  b->freeTransX(b, ib);
  fso_props* pr = result->props(result);
  // a's properties are the base, so the combined flags and ext values must be written after this
  // copy.
  copy_props_fso(pr, pa);
  for (int f : {1, 6, 7}) FSO_FLAG(pr, f) = both_one(FSO_FLAG(pa, f), FSO_FLAG(pb, f));
  pr->ext1 = (pa->ext1 || pb->ext1) ? 1 : 0;
  pr->ext2 = (pa->ext2 || pb->ext2) ? 1 : 0;
  pr->ext3 = (pa->ext3 || pb->ext3) ? 1 : 0;
}

extern "C" FSOBJECT* unify_fso(FSOBJECT* a, FSOBJECT* b) {
  if (!unify_alphs_fso(a, b)) {
    p_report(0, "The alphabets of the objects to be unified are incompatible");
    return nullptr;
  }
  uint32_t dim = a->spaceDim(a);
  std::vector<alph_o*> alphs(dim);
  // Read after the unification, so the result gets the alphabets that a has now.
  for (uint32_t t = 0; t < dim; t++) alphs[t] = a->getAlph(a, t);
  FSOBJECT* result = new_mul_l4_fso(dim, alphs.data(), 1);
  if (result == nullptr) return nullptr;
  // The starting size grows with both operands: 3 and 4 states give 16.
  lset2* pairs = init_lset2(2 * (a->nb_states + b->nb_states) + 2);
  unify_fso_buff(result, a, b, pairs);
  rm_lset2(pairs);
  return result;
}
