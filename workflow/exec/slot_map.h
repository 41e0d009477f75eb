/*
** The maps of an exec node's names (its variables, inputs and status
** values): insertion-ordered, keyed by the name's slot in the job's names
** (wf_names.h), so that a look-up compares numbers and never folds case. A
** key keeps the spelling it was first entered with, and entering a key
** that is present replaces its value in place, as multi_container does
** with its keys compared without regard to case.
**
** The first Fixed slots (the reserved names, WE_SLOT_*) keep their values
** in a fixed array, found without a search; the others are searched among
** the entries, through an index once a map holds many. Callers hold the
** exec node's mutex. Tested by we_execnode_test.cc and ../model/wf_names_test.cc.
*/
#ifndef WORKFLOW_EXEC_SLOT_MAP_H
#define WORKFLOW_EXEC_SLOT_MAP_H

#include <stddef.h>
#include <stdint.h>

#include <array>
#include <unordered_map>
#include <utility>
#include <vector>

#include "baseclass.h"
#include "wf_names.h"

template <class V, uint32_t Fixed = 0>
class SlotMap {
 public:
  explicit SlotMap(WENames* names) : names_(names) { fixedAt_.fill(-1); }

  /* The value of slot, or null. */
  V* find(uint32_t slot) {
    long at = indexOf(slot);
    return at < 0 ? nullptr : &valueAt((size_t)at);
  }
  const V* find(uint32_t slot) const { return const_cast<SlotMap*>(this)->find(slot); }
  /* The value of a name, or null. */
  V* find(const VqbString& name) { return find(names_->slot(name)); }

  /* Enters value under slot: in place of the value present, else as a new
  ** last entry spelled name. Answers the value entered. */
  V& put(uint32_t slot, const VqbString& name, const V& value) {
    if (V* present = find(slot)) return *present = value;
    return add(slot, name, value);
  }
  /* The same by name (multi_container's insert): answers the position. */
  size_t insert(const VqbString& name, const V& value) {
    uint32_t slot = names_->slot(name);
    put(slot, name, value);
    return (size_t)indexOf(slot);
  }

  size_t count() const { return entries_.size(); }
  uint32_t slotAt(size_t i) const { return entries_.at(i).slot; }
  const VqbString& keyAt(size_t i) const { return entries_.at(i).name; }
  V& valueAt(size_t i) {
    Entry& e = entries_.at(i);
    return e.slot < Fixed ? fixed_[e.slot] : e.value;
  }
  const V& valueAt(size_t i) const { return const_cast<SlotMap*>(this)->valueAt(i); }

  /* Removes the entry at a position; false when there is none. */
  bool eraseAt(size_t i) {
    if (i >= entries_.size()) return false;
    uint32_t slot = entries_[i].slot;
    if (slot < Fixed) fixed_[slot] = V(), fixedAt_[slot] = -1;
    entries_.erase(entries_.begin() + (long)i);
    /* the later entries moved up */
    for (long& at : fixedAt_)
      if (at > (long)i) at--;
    if (!index_.empty() || entries_.size() >= kIndexFrom) reindex();
    return true;
  }
  void clear() {
    for (const Entry& e : entries_)
      if (e.slot < Fixed) fixed_[e.slot] = V();
    entries_.clear();
    fixedAt_.fill(-1);
    index_.clear();
  }

 private:
  static constexpr size_t kIndexFrom = 32;
  struct Entry {
    uint32_t slot;
    VqbString name;
    V value; /* unused for a fixed slot: its value is in fixed_ */
  };

  long indexOf(uint32_t slot) const {
    if (slot < Fixed) return fixedAt_[slot];
    if (!index_.empty()) {
      auto found = index_.find(slot);
      return found == index_.end() ? -1 : (long)found->second;
    }
    for (size_t i = 0; i < entries_.size(); i++)
      if (entries_[i].slot == slot) return (long)i;
    return -1;
  }
  V& add(uint32_t slot, const VqbString& name, const V& value) {
    size_t at = entries_.size();
    if (slot < Fixed) {
      entries_.push_back(Entry{slot, name, V()});
      fixedAt_[slot] = (long)at;
      return fixed_[slot] = value;
    }
    entries_.push_back(Entry{slot, name, value});
    if (!index_.empty()) index_.emplace(slot, at);
    else if (entries_.size() >= kIndexFrom) reindex();
    return entries_[at].value;
  }
  /* The index of a map of many entries (none for a small one). */
  void reindex() {
    index_.clear();
    if (entries_.size() < kIndexFrom) return;
    for (size_t i = 0; i < entries_.size(); i++)
      if (entries_[i].slot >= Fixed) index_.emplace(entries_[i].slot, i);
  }

  WENames* names_;
  std::vector<Entry> entries_;
  std::array<V, Fixed> fixed_{};
  std::array<long, Fixed> fixedAt_{};
  std::unordered_map<uint32_t, size_t> index_; /* slot -> position, for a map of many entries */
};

#endif /* WORKFLOW_EXEC_SLOT_MAP_H */
