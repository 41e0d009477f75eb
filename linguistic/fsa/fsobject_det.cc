// Subset determinization over any automaton (whole label vectors, or one
// main tape with a default label), and epsilon removal in place.
#include "fsobject_det.h"

#include <string.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "at_l13.h"
#include "fso_rows.h"
#include "fsobject_prune.h"
#include "p_error.h"
#include "p_track.h"

namespace {

using Vec = std::vector<uint32_t>;
using Rows = std::vector<fso_row>;

// The members of one subset with their transitions.
struct Subset {
  std::vector<uint32_t> members;
  std::vector<Rows> rows;
};

Subset load_subset(FSOBJECT* in, lset* subsets, uint32_t q, iarr* work, void* it, uint32_t dim) {
  Subset s;
  uint32_t* seq = get_seq_lset(work, subsets, q);
  for (uint32_t i = 0; seq != nullptr && seq[i] != FSO_END; i++) s.members.push_back(seq[i]);
  for (uint32_t m : s.members) s.rows.push_back(fso_rows_of(in, m, it, dim));
  return s;
}

// The number of the subset of the given targets (sorted, without repeats).
uint32_t subset_number(lset* subsets, Vec targets) {
  std::sort(targets.begin(), targets.end());
  targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
  targets.push_back(FSO_END);
  return add_lset(subsets, targets.data());
}


// Adds the rows to state s as one addTrans call per row in their order
// would; an AT_L13 object takes them in one pass over its list.
void add_rows(FSOBJECT* f, uint32_t s, const fso_flat_rows& rows) {
  uint32_t n = (uint32_t)rows.size();
  if (n == 0) return;
  if (n > 1 && atl13_fso_add_rows(f, s, rows.labels.data(), rows.dim, rows.targets.data(), n)) return;
  for (uint32_t r = 0; r < n; r++) f->addTrans(f, s, rows.labels_of(r), rows.targets[r]);
}

void insert_single(lset* subsets, uint32_t state) {
  const uint32_t seq[2] = {state, FSO_END};
  add_lset(subsets, seq);
}

// The epsilon vector of an object, or an empty one when a tape has none.
Vec epsilon_vector(FSOBJECT* in) {
  fso_props* p = in->props(in);
  uint32_t dim = in->spaceDim(in);
  Vec e(dim);
  for (uint32_t t = 0; t < dim; t++) {
    if (t >= p->tapes || p->tape_value2[t] == FSO_NONE) return Vec();
    e[t] = p->tape_value2[t];
  }
  return e;
}

// The states an epsilon path from s reaches, nearest first, each once, in
// *found. mark and *stamp are the caller's: a state is seen when its mark
// equals the stamp, so no array is cleared per state.
void epsilon_closure(FSOBJECT* in, uint32_t s, const Vec& eps, void* it, std::vector<uint32_t>& mark,
                     uint32_t* stamp, fso_flat_rows& rows, std::vector<uint32_t>* found) {
  uint32_t dim = in->spaceDim(in);
  if (++*stamp == 0) {  // wrapped: start the marks afresh
    std::fill(mark.begin(), mark.end(), 0);
    *stamp = 1;
  }
  found->clear();
  std::vector<uint32_t> stack{s};
  mark[s] = *stamp;
  while (!stack.empty()) {
    uint32_t u = stack.back();
    stack.pop_back();
    rows.clear(dim);
    fso_rows_append(in, u, it, &rows);
    for (size_t r = 0; r < rows.size(); r++) {
      uint32_t t = rows.targets[r];
      if (fso_same_labels(rows.labels_of(r), eps.data(), dim) && t < in->nb_states &&
          mark[t] != *stamp) {
        mark[t] = *stamp;
        found->push_back(t);
        stack.push_back(t);
      }
    }
  }
}

void drop_epsilons(FSOBJECT* in, const Vec& eps) {
  void* it = in->getTransX(in);
  void* prev = in->getTransX(in);
  Vec labels(eps.size());
  struct Drop {
    const Vec* eps;
    Vec* labels;
  } d{&eps, &labels};
  auto drop = [](FSOBJECT* f, void* x, void* data) -> int {
    Drop& d = *(Drop*)data;
    f->labelsX(f, d.labels->data(), x);
    return fso_same_labels(d.labels->data(), d.eps->data(), (uint32_t)d.eps->size());
  };
  for (uint32_t s = 0; s < in->nb_states; s++) delete_trans_fso(in, s, it, prev, drop, &d);
  in->freeTransX(in, it);
  in->freeTransX(in, prev);
}

void clear_epsilon_flags(FSOBJECT* in) {
  fso_props* p = in->props(in);
  FSO_FLAG(p, 1) = 0;
  FSO_FLAG(p, 2) = 0;
}

// Both removals: the closure of every state from the last down, then the
// epsilon transitions dropped. main_tape is 100000000 for the general one.
// The rows of a state are grouped through hash sets, so a state costs what
// its rows and those of its closure cost.
void remove_epsilons(FSOBJECT* in, uint32_t main_tape) {
  Vec eps = epsilon_vector(in);
  if (eps.empty() || in->nb_states == 0 || in->firstTransX == nullptr) {
    clear_epsilon_flags(in);
    return;
  }
  uint32_t dim = in->spaceDim(in);
  fso_props* p = in->props(in);
  uint32_t deflt = main_tape < dim ? p->tape_value3[main_tape] : FSO_NONE;
  void* it = in->getTransX(in);
  std::vector<uint32_t> mark(in->nb_states, 0), reached;
  uint32_t stamp = 0;
  fso_flat_rows rows, closure_rows, adds;  // adds: what s gains, added once its closure is read
  fso_tuple_set own, own_main;  // (labels, target) rows of s; main labels of s
  Vec row(dim + 1);
  bool added = false;
  // A byte automaton's (label, target) pairs of s as bits, when its states
  // are few enough; the other pairs in own.
  const bool pair_bits_on = dim == 1 && (uint64_t)in->nb_states * 256 <= (1u << 22);
  std::vector<uint64_t> pair_bits(pair_bits_on ? ((size_t)in->nb_states * 256 + 63) / 64 : 0, 0);
  std::vector<uint32_t> pair_words;  // the words of pair_bits set for s
  auto own_add = [&](const uint32_t* labels, uint32_t target) {
    if (pair_bits_on && labels[0] < 256 && target < in->nb_states) {
      uint64_t bit = (uint64_t)target * 256 + labels[0];
      uint64_t& word = pair_bits[bit >> 6];
      uint64_t mask = 1ull << (bit & 63);
      if (word & mask) return false;
      if (word == 0) pair_words.push_back((uint32_t)(bit >> 6));
      word |= mask;
      return true;
    }
    std::copy(labels, labels + dim, row.begin());
    row[dim] = target;
    own.add(row.data(), &added);
    return added;
  };
  auto is_eps = [&](const uint32_t* labels) { return fso_same_labels(labels, eps.data(), dim); };
  for (uint32_t s = in->nb_states; s-- > 0;) {
    own.reset(dim + 1);
    own_main.reset(1);
    for (uint32_t w : pair_words) pair_bits[w] = 0;
    pair_words.clear();
    uint32_t default_target = FSO_NONE;
    rows.clear(dim);
    fso_rows_append(in, s, it, &rows);
    for (size_t r = 0; r < rows.size(); r++) {
      const uint32_t* labels = rows.labels_of(r);
      if (main_tape < dim) {
        own_main.add(&labels[main_tape], &added);
        if (labels[main_tape] == deflt) default_target = rows.targets[r];
      } else {
        own_add(labels, rows.targets[r]);
      }
    }
    epsilon_closure(in, s, eps, it, mark, &stamp, closure_rows, &reached);
    adds.clear(dim);
    auto add = [&](const uint32_t* labels, uint32_t target) {
      for (uint32_t k = 0; k < dim; k++) adds.labels.push_back(labels[k]);
      adds.targets.push_back(target);
    };
    // The nearest terminal state gives its type last, so its type stays.
    for (size_t i = reached.size(); i-- > 0;) {
      uint32_t u = reached[i];
      uint32_t type = in->stateType(in, u);
      if (type != 0) in->setStateType(in, s, type);
      rows.clear(dim);
      fso_rows_append(in, u, it, &rows);
      for (size_t r = 0; r < rows.size(); r++) {
        const uint32_t* labels = rows.labels_of(r);
        if (is_eps(labels)) continue;
        if (main_tape >= dim) {
          if (own_add(labels, rows.targets[r])) add(labels, rows.targets[r]);
          continue;
        }
        add(labels, rows.targets[r]);
        if (default_target != FSO_NONE && !own_main.contains(&labels[main_tape])) add(labels, default_target);
      }
    }
    add_rows(in, s, adds);  // s is not in its own closure: nothing above read its new rows
  }
  in->freeTransX(in, it);
  drop_epsilons(in, eps);
  clear_epsilon_flags(in);
}

void set_type_strict(FSOBJECT* out, uint32_t q, uint32_t type, uint32_t* have, const char* conflict) {
  if (type == 0) return;
  if (*have != 0 && *have != type) p_report(0, conflict);
  *have = type;
  out->setStateType(out, q, type);
}

// The default-transition construction; byte_mode selects the byte-alphabet
// variant's handling of terminal-type conflicts (a warning, later wins).
void det_default(FSOBJECT* out, FSOBJECT* in, plmr* pool, lset* subsets, iarr* work, imap* label_map,
                 int byte_mode) {
  fso_props* ip = in->props(in);
  if (FSO_FLAG(ip, 2) != 0) rm_epsilon_default_fso(in, pool, label_map);
  uint32_t dim = in->spaceDim(in);
  uint32_t T = ip->value3;
  uint32_t D = ip->tape_value3[T];
  uint32_t E = ip->tape_value2[T];
  out->reset(out);
  fso_props* op = out->props(out);
  copy_props_fso(op, ip);
  FSO_FLAG(op, 1) = 1;
  if (out->spaceDim(out) == 1) op->tape_flags[0] = 1;
  clear_lset(subsets);
  if (in->nb_states == 0) return;
  insert_single(subsets, 0);
  uint32_t S = ip->value2 < in->nb_states ? ip->value2 : FSO_NONE;
  if (S != FSO_NONE) {
    insert_single(subsets, S);
    op->value2 = 1;
  } else {
    op->value2 = FSO_NONE;
  }
  auto is_default_row = [&](const fso_row& r) { return r.labels[T] == D; };
  // A default row's vector for main label l when it can stand for row L.
  auto merged_vector = [&](const Vec& R, const Vec& L, uint32_t l, Vec* X) {
    X->assign(dim, 0);
    for (uint32_t k = 0; k < dim; k++) {
      if (k == T) (*X)[k] = l;
      else if (R[k] == L[k]) (*X)[k] = L[k];
      else if (R[k] == ip->tape_value3[k]) (*X)[k] = l;
      else return false;
    }
    return true;
  };
  void* it = in->getTransX(in);
  for (uint32_t q = 0; q < subsets->count; q = (q == 0 && S != FSO_NONE) ? 2 : q + 1) {
    out->addState(out);
    if (q == 0 && S != FSO_NONE) out->addState(out);
    Subset sub = load_subset(in, subsets, q, work, it, dim);
    size_t n = sub.members.size();
    std::vector<uint8_t> marked(n, 0);
    for (size_t i = 0; i < n; i++)
      for (const fso_row& r : sub.rows[i]) marked[i] |= is_default_row(r);
    auto has_main = [&](size_t i, uint32_t l) {
      for (const fso_row& r : sub.rows[i])
        if (r.labels[T] == l) return true;
      return false;
    };
    std::set<uint32_t> made_main;
    std::set<Vec> made;
    auto add = [&](const Vec& L, Vec targets) {
      if (S != FSO_NONE && !(targets.size() == 1 && targets[0] == S))
        targets.erase(std::remove(targets.begin(), targets.end(), S), targets.end());
      out->addTrans(out, q, L.data(), subset_number(subsets, targets));
      made.insert(L);
    };
    // Targets of rows with main label l and exactly L: member i from row j
    // on, then every later member.
    auto collect = [&](Vec& targets, size_t i, size_t j, uint32_t l, const Vec& L) {
      for (size_t jj = j; jj < sub.rows[i].size(); jj++)
        if (sub.rows[i][jj].labels[T] == l && sub.rows[i][jj].labels == L) targets.push_back(sub.rows[i][jj].target);
      for (size_t i2 = i + 1; i2 < n; i2++)
        for (const fso_row& r : sub.rows[i2])
          if (r.labels[T] == l && r.labels == L) targets.push_back(r.target);
    };
    uint32_t have = 0;
    for (size_t i = 0; i < n; i++) {
      uint32_t type = in->stateType(in, sub.members[i]);
      if (type != 0) {
        if (have != 0 && have != type) {
          if (byte_mode)
            p_reportf(1, "[%s %d] error 0 det_default_fsobject_buff \nMerging states with different terminal types",
                      "fsobject_det_default_ascii", 238);
          else
            p_report(0, "Merging states with different terminal types\n");
        }
        have = type;
        out->setStateType(out, q, type);
      }
      const Rows& rows = sub.rows[i];
      for (size_t j = 0; j < rows.size(); j++) {
        const Vec& L = rows[j].labels;
        uint32_t l = L[T];
        if (made_main.count(l)) continue;
        if (l == D || l == E) {
          Vec targets;
          collect(targets, i, j, l, L);
          add(L, targets);
          made_main.insert(l);
          continue;
        }
        // a. default transitions of members without label l
        for (size_t i2 = 0; i2 < n; i2++) {
          if (!marked[i2] || has_main(i2, l)) continue;
          const Rows& r2 = sub.rows[i2];
          for (size_t d = 0; d < r2.size(); d++) {
            Vec X;
            if (!is_default_row(r2[d]) || !merged_vector(r2[d].labels, L, l, &X) || made.count(X)) continue;
            Vec targets{r2[d].target};
            Vec Y;
            for (size_t d2 = d + 1; d2 < r2.size(); d2++)
              if (is_default_row(r2[d2]) && merged_vector(r2[d2].labels, L, l, &Y) && Y == X)
                targets.push_back(r2[d2].target);
            for (size_t i3 = i2 + 1; i3 < n; i3++) {
              if (!marked[i3] || has_main(i3, l)) continue;
              for (const fso_row& r3 : sub.rows[i3])
                if (is_default_row(r3) && merged_vector(r3.labels, L, l, &Y) && Y == X) targets.push_back(r3.target);
            }
            collect(targets, i, j, l, X);
            add(X, targets);
          }
        }
        // b. this member's own transitions with label l
        for (size_t j2 = j; j2 < rows.size(); j2++) {
          if (rows[j2].labels[T] != l || made.count(rows[j2].labels)) continue;
          Vec targets;
          collect(targets, i, j2, l, rows[j2].labels);
          add(rows[j2].labels, targets);
        }
        // c. later members' transitions with label l
        for (size_t i2 = i + 1; i2 < n; i2++)
          for (size_t j3 = 0; j3 < sub.rows[i2].size(); j3++) {
            const Vec& L3 = sub.rows[i2][j3].labels;
            if (L3[T] != l || made.count(L3)) continue;
            Vec targets;
            collect(targets, i2, j3, l, L3);
            add(L3, targets);
          }
        made_main.insert(l);
      }
    }
  }
  in->freeTransX(in, it);
  clear_lset(subsets);
}

bool main_tape_is_bytes(FSOBJECT* in) {
  uint32_t T = in->props(in)->value3;
  alph_o* a = in->getAlph ? in->getAlph(in, T) : nullptr;
  return a != nullptr && a->type_id == ALP_ASCII;
}

}  // namespace

extern "C" void rm_epsilon_fso(FSOBJECT* in, plmr*) { remove_epsilons(in, FSO_NONE); }

extern "C" void rm_epsilon_default_fso(FSOBJECT* in, plmr* pool, imap*) {
  uint32_t T = in->props(in)->value3;
  if (T == FSO_NONE || T >= in->spaceDim(in)) {
    rm_epsilon_fso(in, pool);
    return;
  }
  if (in->tapeFlag != nullptr) in->tapeFlag(in, T);  // every class answers 0
  remove_epsilons(in, T);
}

// Each subset's rows are grouped by label tuple in one pass: a label's
// transition goes out in the order of its first row, to the subset of the
// targets of all its rows, as a row-by-row comparison would give it.
extern "C" void det_subset_fso_buff(FSOBJECT* out, FSOBJECT* in, plmr* pool, lset* subsets, tuple_heap*, iarr* work,
                                    uint32_t lenient) {
  fso_props* ip = in->props(in);
  if (FSO_FLAG(ip, 2) != 0) rm_epsilon_fso(in, pool);
  out->reset(out);
  clear_lset(subsets);
  uint32_t dim = in->spaceDim(in);
  if (in->nb_states != 0) {
    insert_single(subsets, 0);
    void* it = in->getTransX(in);
    fso_flat_rows rows;
    fso_tuple_set groups;
    fso_flat_rows adds;
    std::vector<uint32_t> members, first_row, last_row, next_row, targets, previous;
    for (uint32_t q = 0; q < subsets->count; q++) {
      out->addState(out);
      members.clear();
      uint32_t* seq = get_seq_lset(work, subsets, q);
      for (uint32_t i = 0; seq != nullptr && seq[i] != FSO_END; i++) members.push_back(seq[i]);
      uint32_t have = 0;
      rows.clear(dim);
      for (uint32_t m : members) {
        uint32_t type = in->stateType(in, m);
        if (lenient) {
          if (have == 0 && type != 0) {
            have = type;
            out->setStateType(out, q, type);
          }
        } else {
          set_type_strict(out, q, type, &have,
                          "Two different terminal states with different values cannot be merged during determinization\n");
        }
        fso_rows_append(in, m, it, &rows);
      }
      groups.reset(dim);
      first_row.clear();
      last_row.clear();
      next_row.assign(rows.size(), FSO_NONE);
      for (size_t r = 0; r < rows.size(); r++) {
        bool added = false;
        uint32_t g = groups.add(rows.labels_of(r), &added);
        if (added) {
          first_row.push_back((uint32_t)r);
          last_row.push_back((uint32_t)r);
        } else {
          next_row[last_row[g]] = (uint32_t)r;
          last_row[g] = (uint32_t)r;
        }
      }
      adds.clear(dim);
      previous.clear();  // the last group's subset, asked again only when another
      uint32_t number = FSO_NONE;
      for (uint32_t g = 0; g < groups.size(); g++) {
        targets.clear();
        for (uint32_t r = first_row[g]; r != FSO_NONE; r = next_row[r]) targets.push_back(rows.targets[r]);
        if (targets.size() > 1) {
          std::sort(targets.begin(), targets.end());
          targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
        }
        targets.push_back(FSO_END);
        if (number == FSO_NONE || targets != previous) {
          number = add_lset(subsets, targets.data());
          previous.swap(targets);
        }
        for (uint32_t k = 0; k < dim; k++) adds.labels.push_back(groups.tuple(g)[k]);
        adds.targets.push_back(number);
      }
      add_rows(out, q, adds);
    }
    in->freeTransX(in, it);
  }
  fso_props* op = out->props(out);
  copy_props_fso(op, ip);
  FSO_FLAG(op, 1) = 1;
  clear_lset(subsets);
}

extern "C" void det_default_fsobject_buff(FSOBJECT* out, FSOBJECT* in, plmr* pool, lset* subsets, tuple_heap* heap,
                                          iarr* work, imap* label_map, plmr* block_pool) {
  uint32_t T = in->props(in)->value3;
  if (T == FSO_NONE || T >= in->spaceDim(in)) {
    det_subset_fso_buff(out, in, pool, subsets, heap, work, 0);
    return;
  }
  if (main_tape_is_bytes(in)) {
    det_default_ascii_fsobject_buff(out, in, pool, subsets, heap, work, label_map, block_pool);
    return;
  }
  det_default(out, in, pool, subsets, work, label_map, 0);
}

extern "C" void det_default_ascii_fsobject_buff(FSOBJECT* out, FSOBJECT* in, plmr* pool, lset* subsets,
                                                tuple_heap* heap, iarr* work, imap* label_map, plmr* block_pool) {
  uint32_t T = in->props(in)->value3;
  if (T == FSO_NONE || T >= in->spaceDim(in)) {
    det_subset_fso_buff(out, in, pool, subsets, heap, work, 0);
    return;
  }
  if (!main_tape_is_bytes(in)) {
    det_default(out, in, pool, subsets, work, label_map, 0);
    return;
  }
  plmr* own = pool == nullptr ? init_plmr(1000) : nullptr;
  det_default(out, in, pool != nullptr ? pool : own, subsets, work, label_map, 1);
  rm_plmr(own);
  (void)block_pool;
}

extern "C" FSOBJECT* det_default_fso(uint32_t, FSOBJECT* in, uint32_t lenient) {
  FSOBJECT* out = new_empty_fso_like(in);
  if (out == nullptr) return nullptr;
  uint32_t n = in->nb_states + 1;
  lset* subsets = init_lset(n, 2 * n);
  if (subsets == nullptr) return out;
  plmr* pool = init_plmr(n * 8 + 1000);
  tuple_heap* heap = init_tuple_heap(1);
  iarr* work = init_iarr(100);
  imap* labels = init_imap(1000);
  if (in->props(in)->value3 == FSO_NONE) det_subset_fso_buff(out, in, pool, subsets, heap, work, lenient);
  else det_default_fsobject_buff(out, in, pool, subsets, heap, work, labels, nullptr);
  rm_imap(labels);
  rm_iarr(work);
  rm_tuple_heap(heap);
  rm_plmr(pool);
  rm_lset(subsets);
  return out;
}
