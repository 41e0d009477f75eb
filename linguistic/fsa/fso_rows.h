// The transitions of one state copied out as (label tuple, target) rows, in
// the object's own order, through the iterator protocol or, for a class
// that offers only the old one, through its handles. For the algorithms
// that compare or merge whole transition lists.
#ifndef PM_FSO_ROWS_H
#define PM_FSO_ROWS_H

#include <stdint.h>
#include <string.h>

#include <vector>

#include "fsobject.h"

struct fso_row {
  std::vector<uint32_t> labels;
  uint32_t target;
};

// it is one of the object's iterators (NULL for an old-protocol class).
inline std::vector<fso_row> fso_rows_of(FSOBJECT* f, uint32_t s, void* it, uint32_t dim) {
  std::vector<fso_row> rows;
  if (s >= f->nb_states) return rows;
  if (f->firstTransX != nullptr) {
    for (void* x = f->firstTransX(f, it, s); x != nullptr; x = f->nextTransX(f, x)) {
      fso_row r{std::vector<uint32_t>(dim), f->targetX(f, x)};
      f->labelsX(f, r.labels.data(), x);
      rows.push_back(std::move(r));
    }
  } else if (f->firstTrans != nullptr) {
    for (uint32_t h = FSO_firstTrans(f, s); h != 0 && h != FSO_NONE; h = FSO_nextTrans(f, h)) {
      fso_row r{std::vector<uint32_t>(dim), f->target(f, h)};
      f->labels(f, r.labels.data(), h);
      rows.push_back(std::move(r));
    }
  }
  return rows;
}

// True when the label tuples x and y of dim words are equal (a loop: the
// tuples are a word or two, too short for a call of memcmp to pay).
inline bool fso_same_labels(const uint32_t* x, const uint32_t* y, uint32_t dim) {
  for (uint32_t k = 0; k < dim; k++)
    if (x[k] != y[k]) return false;
  return true;
}

// The rows of states appended to one flat buffer that a loop reuses, so
// that reading a state costs no allocation once the buffer has grown:
// labels holds dim words per row, targets one.
struct fso_flat_rows {
  uint32_t dim = 0;
  std::vector<uint32_t> labels;
  std::vector<uint32_t> targets;
  void clear(uint32_t d) {
    dim = d;
    labels.clear();
    targets.clear();
  }
  size_t size() const { return targets.size(); }
  const uint32_t* labels_of(size_t r) const { return labels.data() + r * dim; }
};

// The byte automaton's own reading of its lists for fso_rows_append
// (at_l13_fso.cc): false when f is not one or dim is not 1.
bool atl13_fso_append_rows(FSOBJECT* f, uint32_t s, fso_flat_rows* out);

// Appends the rows of state s to out in the order fso_rows_of gives them.
inline void fso_rows_append(FSOBJECT* f, uint32_t s, void* it, fso_flat_rows* out) {
  if (s >= f->nb_states) return;
  if (f->type_id == T_AT_L13 && atl13_fso_append_rows(f, s, out)) return;
  uint32_t dim = out->dim;
  if (f->firstTransX != nullptr) {
    for (void* x = f->firstTransX(f, it, s); x != nullptr; x = f->nextTransX(f, x)) {
      out->labels.resize(out->labels.size() + dim);
      f->labelsX(f, out->labels.data() + out->labels.size() - dim, x);
      out->targets.push_back(f->targetX(f, x));
    }
  } else if (f->firstTrans != nullptr) {
    for (uint32_t h = FSO_firstTrans(f, s); h != 0 && h != FSO_NONE; h = FSO_nextTrans(f, h)) {
      out->labels.resize(out->labels.size() + dim);
      f->labels(f, out->labels.data() + out->labels.size() - dim, h);
      out->targets.push_back(f->target(f, h));
    }
  }
}

// A set of tuples of a fixed number of words, numbered 0, 1, ... in the
// order they were first added; open addressing over a flat store (a
// direct table for single byte labels), cleared in the time of what it
// held. The determinization and the epsilon
// removal group a state's rows by label tuple through it instead of
// comparing every row with every other.
class fso_tuple_set {
 public:
  void reset(uint32_t width) {
    width_ = width;
    for (uint32_t s : used_) slots_[s] = kEmpty;
    used_.clear();
    for (uint32_t b : bytes_used_) bytes_[b] = kEmpty;
    bytes_used_.clear();
    store_.clear();
    count_ = 0;
    if (slots_.empty()) slots_.assign(64, kEmpty);
  }
  uint32_t size() const { return count_; }
  const uint32_t* tuple(uint32_t n) const { return store_.data() + (size_t)n * width_; }
  // The number of the tuple t; *added tells whether it was new.
  uint32_t add(const uint32_t* t, bool* added) {
    if (width_ == 1 && t[0] < 256) {  // a byte label: the direct table
      uint32_t& n = bytes_[t[0]];
      *added = n == kEmpty;
      if (*added) {
        n = count_++;
        bytes_used_.push_back(t[0]);
        store_.push_back(t[0]);
      }
      return n;
    }
    if (2 * (count_ + 1) > slots_.size()) grow();
    size_t mask = slots_.size() - 1;
    for (size_t s = hash(t) & mask;; s = (s + 1) & mask) {
      uint32_t n = slots_[s];
      if (n == kEmpty) {
        slots_[s] = count_;
        used_.push_back((uint32_t)s);
        store_.insert(store_.end(), t, t + width_);
        *added = true;
        return count_++;
      }
      if (same(tuple(n), t)) {
        *added = false;
        return n;
      }
    }
  }
  bool contains(const uint32_t* t) const {
    if (width_ == 1 && t[0] < 256) return bytes_[t[0]] != kEmpty;
    size_t mask = slots_.size() - 1;
    for (size_t s = hash(t) & mask;; s = (s + 1) & mask) {
      uint32_t n = slots_[s];
      if (n == kEmpty) return false;
      if (same(tuple(n), t)) return true;
    }
  }

 private:
  static constexpr uint32_t kEmpty = 0xFFFFFFFFu;
  bool same(const uint32_t* x, const uint32_t* y) const { return fso_same_labels(x, y, width_); }
  size_t hash(const uint32_t* t) const {
    uint64_t h = 0x9E3779B97F4A7C15ull;
    for (uint32_t k = 0; k < width_; k++) h = (h ^ t[k]) * 0xFF51AFD7ED558CCDull;
    return (size_t)(h ^ (h >> 29));
  }
  void grow() {
    std::vector<uint32_t> bigger(slots_.size() * 2, kEmpty);
    size_t mask = bigger.size() - 1;
    used_.clear();
    for (uint32_t n = 0; n < count_; n++) {
      if (width_ == 1 && tuple(n)[0] < 256) continue;  // in the direct table
      size_t s = hash(tuple(n)) & mask;
      while (bigger[s] != kEmpty) s = (s + 1) & mask;
      bigger[s] = n;
      used_.push_back((uint32_t)s);
    }
    slots_.swap(bigger);
  }
  uint32_t width_ = 1;
  uint32_t count_ = 0;
  std::vector<uint32_t> slots_;  // tuple numbers, kEmpty in a free slot
  std::vector<uint32_t> used_;   // the slots taken since the last reset
  std::vector<uint32_t> store_;  // width_ words per tuple
  std::vector<uint32_t> bytes_ = std::vector<uint32_t>(256, kEmpty);  // width 1: the numbers of labels below 256
  std::vector<uint32_t> bytes_used_;                                  // the labels bytes_ numbers since the reset
};

#endif  // PM_FSO_ROWS_H
