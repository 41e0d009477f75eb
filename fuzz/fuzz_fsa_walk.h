// Shared piece of the automaton fuzz targets: a breadth-first walk over at
// most a bounded number of states, reading every transition's labels.
#ifndef FUZZ_FSA_WALK_H
#define FUZZ_FSA_WALK_H

#include <stdint.h>

#include <set>
#include <vector>

#include "fsobject.h"

namespace vqfuzz {

// At most limit states from state 0, breadth first.
inline void bounded_walk(FSOBJECT* f, uint32_t limit) {
  std::vector<uint32_t> queue{0};
  std::set<uint32_t> seen{0};
  void* it = f->getTransX(f);
  uint32_t labels[8];
  for (size_t i = 0; i < queue.size() && queue.size() < limit; i++) {
    f->stateType(f, queue[i]);
    for (void* x = f->firstTransX(f, it, queue[i]); x != nullptr; x = f->nextTransX(f, x)) {
      if (f->spaceDim(f) <= 8) f->labelsX(f, labels, x);
      if (seen.insert(f->targetX(f, x)).second) queue.push_back(f->targetX(f, x));
    }
  }
  f->freeTransX(f, it);
}

}  // namespace vqfuzz

#endif  // FUZZ_FSA_WALK_H
