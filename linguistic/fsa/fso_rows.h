// The transitions of one state copied out as (label tuple, target) rows, in
// the object's own order, through the iterator protocol or, for a class
// that offers only the old one, through its handles. For the algorithms
// that compare or merge whole transition lists.
#ifndef PM_FSO_ROWS_H
#define PM_FSO_ROWS_H

#include <stdint.h>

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

#endif  // PM_FSO_ROWS_H
