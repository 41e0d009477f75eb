// The work-table helpers that both partition refinements share: zeroed
// blocks from a pool or the tracked heap, tables of undefined entries, and
// classes created on first use and noted so that they can be undone.
#ifndef PM_PARTITION_WORK_H
#define PM_PARTITION_WORK_H

#include <stdint.h>
#include <string.h>

#include <vector>

#include "fsobject.h"
#include "pools.h"

namespace partition_work {

inline void* zeroed(plmr* pool, uint32_t n) {
  void* p = pool ? alloc_plmr(pool, n) : p_alloc(n);
  memset(p, 0, n);
  return p;
}

inline void fill_none(uint32_t* t, uint32_t n) {
  for (uint32_t i = 0; i < n; i++) t[i] = FSO_NONE;
}

// The class a key names in map, created (number *count) at its first use.
inline uint32_t class_for(uint32_t* map, uint32_t key, uint32_t* count, std::vector<uint32_t>& noted) {
  if (map[key] == FSO_NONE) {
    map[key] = (*count)++;
    noted.push_back(key);
  }
  return map[key];
}

inline void reset_noted(uint32_t* map, std::vector<uint32_t>& noted) {
  for (uint32_t k : noted) map[k] = FSO_NONE;
  noted.clear();
}

}  // namespace partition_work

#endif  // PM_PARTITION_WORK_H
