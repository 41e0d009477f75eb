/*
** The lookup join of the memory-load way (lookupjoin.h): one index per
** condition over the shared store, found by a hash of the streamed row's
** keys (a probe decodes the key fields of the one run it lands on, where
** a bisection decoded a record at every step; the run it finds is the
** one the bisection found),
** match stamps so that a memory row matched under two conditions comes out
** once per streamed row, and the final pass over the unmatched memory
** rows. Tested through the step by dts_join_test.cc.
*/
#include <stdlib.h>
#include <string.h>

#include <new>

#include "lookupjoin.h"

namespace {
// Joins streamed rows against rows held in memory. Memory rows are packed into one store, which
// finishLoading seals and indexes once per condition. After that the caller announces every
// streamed row with nextStreamRow and calls next until it answers false, then calls endOfStream
// and drains next once more. The indexes share the records, and with them the match stamps, but
// each keeps its own order of pointers. The indexes capture the streamed input pointers in
// finishLoading, so these must be set before it and stay valid.
constexpr const char* kSource = "lookupjoin";

inline uint64_t mix64(uint64_t h) {
  h ^= h >> 33, h *= 0xff51afd7ed558ccdULL, h ^= h >> 33, h *= 0xc4ceb9fe1a85ec53ULL, h ^= h >> 33;
  return h;
}

/* The hash of a value, equal for values that VqbDatavar::compare finds
** equal: numbers of every kind by their value as a double, texts by their
** bytes, nulls alike. */
uint64_t value_hash(const VqbDatavar& v) {
  if (v.isNull()) return 0x51ed27fULL;
  size_t n = 0;
  if (v.type() == VQB_TYPE_TEXT) {
    const unsigned char* p = (const unsigned char*)v.getRaw(&n);
    uint64_t h = 0xcbf29ce484222325ULL ^ n;
    for (size_t i = 0; i < n; i++) h = (h ^ p[i]) * 0x100000001b3ULL;
    return mix64(h);
  }
  double d = v.toReal();
  // Minus zero compares equal to zero but has other bits, so both become plus zero before the bits
  // are hashed.
  if (d == 0.0) d = 0.0;
  uint64_t bits;
  memcpy(&bits, &d, 8);
  return mix64(bits ^ 0x7f4a7c15ULL);
}
}  // namespace

/* ---------------------------------------------------------------- index */

bool LookupIndex::init(MemRecords* store, int keyCount, int budget) {
  release();
  store_ = store;
  keys_ = keyCount;
  fields_ = new (std::nothrow) uint32_t[keyCount > 0 ? keyCount : 1];
  probes_ = new (std::nothrow) const VqbDatavar*[keyCount > 0 ? keyCount : 1];
  if (fields_ == nullptr || probes_ == nullptr) return false;
  count_ = (uint32_t)store->recordCount();
  // A budget of 0 sets no limit here; otherwise sixteen bytes per record must fit, so 1000 records
  // need at least 16000.
  if (budget != 0 && 16 * (int64_t)count_ > (int64_t)budget) return false;
  entries_ = (Entry*)malloc(sizeof(Entry) * (count_ > 0 ? count_ : 1));
  return entries_ != nullptr;
}

void LookupIndex::setKey(int j, uint32_t memoryField, const VqbDatavar* probe) {
  fields_[j] = memoryField;
  probes_[j] = probe;
}

// Sorts the shared table by this index's keys, which brings equal keys together, then numbers each
// run and hashes its first entry. The next index sorts the same table anew, which is why the
// record pointers are copied into entries_.
bool LookupIndex::build() {
  store_->clearSortKeys();
  for (int j = 0; j < keys_; j++) store_->setSortKey(j, (int)fields_[j], 1);
  store_->sort();
  VqbDatavar* previous = new (std::nothrow) VqbDatavar[keys_ > 0 ? keys_ : 1];
  if (previous == nullptr) return false;
  // Doubling up to at least twice the record count keeps the table at most half full, so a search
  // always meets an empty slot and ends. Five records give 2, 4, 8, 16. The power of two lets
  // mask_ replace a division.
  uint64_t size = 2;
  while (size < 2 * (uint64_t)count_) size *= 2;
  slots_ = (Slot*)malloc(sizeof(Slot) * size);
  if (slots_ == nullptr) {
    delete[] previous;
    return false;
  }
  mask_ = size - 1;
  for (uint64_t s = 0; s < size; s++) slots_[s].start = kNoRun;
  for (uint32_t i = 0; i < count_; i++) {
    store_->selectAt((int)i, false);
    entries_[i].record = store_->recordAt((int)i);
    bool same = i > 0;
    for (int j = 0; same && j < keys_; j++)
      if (store_->field((int)fields_[j])->compare(previous[j]) != 0) same = false;
    // The number is the position inside a group of equal keys: keys A, A, A, B give 0, 1, 2, 0,
    // and a number that does not rise starts a new group.
    entries_[i].run = same ? entries_[i - 1].run + 1 : 0;
    for (int j = 0; j < keys_; j++) previous[j] = *store_->field((int)fields_[j]);
    if (same) continue;
    uint64_t h = recordHash();
    uint64_t at = h & mask_;
    while (slots_[at].start != kNoRun) at = (at + 1) & mask_;
    slots_[at] = {h, i};
  }
  delete[] previous;
  return true;
}

// Must combine the key hashes in the same order and way as probeHash, or a probe would miss the
// run that equals it.
uint64_t LookupIndex::recordHash() {
  uint64_t h = 0;
  for (int j = 0; j < keys_; j++) h = mix64(h + value_hash(*store_->field((int)fields_[j])));
  return h;
}

uint64_t LookupIndex::probeHash() const {
  uint64_t h = 0;
  for (int j = 0; j < keys_; j++) h = mix64(h + value_hash(*probes_[j]));
  return h;
}

// The lazy select notes offsets only, and field() decodes just the keys compared. Other value
// slots may still hold an earlier record, so a hit is selected again in full before delivery.
bool LookupIndex::probesEqual(uint32_t i) {
  store_->select(entries_[i].record, true);
  for (int j = 0; j < keys_; j++)
    if (probes_[j]->compare(*store_->field((int)fields_[j])) != 0) return false;
  return true;
}

// Walks from the home slot to a match or an empty slot. Keys are decoded only when the full hashes
// agree, and the comparison then decides, since different keys can share a hash.
bool LookupIndex::findFirst() {
  if (count_ == 0) return false;
  uint64_t h = probeHash();
  for (uint64_t at = h & mask_; slots_[at].start != kNoRun; at = (at + 1) & mask_) {
    if (slots_[at].hash != h || !probesEqual(slots_[at].start)) continue;
    pos_ = (int)slots_[at].start;
    store_->select(entries_[pos_].record, false);
    return true;
  }
  return false;
}

// Continues from pos_, so a successful findFirst must come before it. In runs 0, 1, 2, 0 it stops
// at the 2, because the following 0 is not greater.
bool LookupIndex::findNext() {
  if (pos_ + 1 >= (int)count_ || entries_[pos_ + 1].run <= entries_[pos_].run) return false;
  pos_++;
  store_->select(entries_[pos_].record, false);
  return true;
}

void LookupIndex::release() {
  delete[] fields_, fields_ = nullptr;
  delete[] probes_, probes_ = nullptr;
  free(entries_), entries_ = nullptr;
  free(slots_), slots_ = nullptr;
  mask_ = 0;
  count_ = 0, pos_ = 0, keys_ = 0;
}

/* ----------------------------------------------------------------- join */

bool LookupJoin::init(int streamedCount, int memoryCount, bool keepStreamed, bool keepMemory, int conditionCount,
                      int budget, bool joinNulls) {
  if (streamedCount == 0 || memoryCount == 0 || conditionCount == 0) {
    vqbAssertFailure("invalid counts", kSource, __LINE__);
    return false;
  }
  release();
  streamed_ = streamedCount, memory_ = memoryCount;
  keepStreamed_ = keepStreamed, keepMemory_ = keepMemory;
  conditions_ = conditionCount;
  budget_ = budget;
  joinNulls_ = joinNulls;
  // Stamps serve two ends: a row already delivered under an earlier condition is recognised, and
  // unmatched memory rows are found at the end. When neither is needed, four bytes per record are
  // saved.
  track_ = conditionCount > 1 || keepMemory;
  sIn_ = new (std::nothrow) const VqbDatavar*[streamedCount]();
  sOut_ = new (std::nothrow) VqbDatavar*[streamedCount]();
  mIn_ = new (std::nothrow) const VqbDatavar*[memoryCount]();
  mOut_ = new (std::nothrow) VqbDatavar*[memoryCount]();
  values_ = new (std::nothrow) VqbDatavar*[memoryCount]();
  cond_ = new (std::nothrow) LookupCondition[conditionCount];
  if (!sIn_ || !sOut_ || !mIn_ || !mOut_ || !values_ || !cond_) return false;
  if (!store_.init(memoryCount, budget, track_)) return false;
  for (int i = 0; i < memoryCount; i++) values_[i] = store_.fieldSlot(i);
  current_ = -1, row_ = 0, finished_ = false;
  return true;
}

void LookupJoin::setInput(int side, int i, const VqbDatavar* value) {
  if (side != 0 && side != 1) return;
  if (i < 0 || i >= (side == 0 ? streamed_ : memory_)) {
    vqbAssertFailure("invalid idx", kSource, __LINE__);
    return;
  }
  (side == 0 ? sIn_ : mIn_)[i] = value;
}

void LookupJoin::setOutput(int side, int i, VqbDatavar* value) {
  if (side != 0 && side != 1) return;
  if (i < 0 || i >= (side == 0 ? streamed_ : memory_)) {
    vqbAssertFailure("invalid idx", kSource, __LINE__);
    return;
  }
  (side == 0 ? sOut_ : mOut_)[i] = value;
}

bool LookupJoin::setConditionSize(int c, int keyCount) {
  if (c < 0 || c >= conditions_) {
    vqbAssertFailure("invalid index", kSource, __LINE__);
    return false;
  }
  LookupCondition& k = cond_[c];
  delete[] k.streamed;
  delete[] k.memory;
  k.keys = keyCount;
  k.streamed = new (std::nothrow) uint32_t[keyCount > 0 ? keyCount : 1]();
  k.memory = new (std::nothrow) uint32_t[keyCount > 0 ? keyCount : 1]();
  return k.streamed != nullptr && k.memory != nullptr;
}

void LookupJoin::setKeyPair(int c, int j, int streamedField, int memoryField) {
  if (c < 0 || c >= conditions_ || j < 0 || j >= cond_[c].keys) {
    vqbAssertFailure("invalid index", kSource, __LINE__);
    return;
  }
  cond_[c].streamed[j] = (uint32_t)streamedField;
  cond_[c].memory[j] = (uint32_t)memoryField;
}

bool LookupJoin::addMemoryRow() {
  for (int i = 0; i < memory_; i++) *values_[i] = mIn_[i] ? *mIn_[i] : VqbDatavar();
  return store_.add();
}

// Seals first, then builds the indexes in turn, each paid from what the budget has left. If 1000
// records use 50000 of 90000 bytes, 40000 remain; a first index leaves 24000 and a second 8000.
bool LookupJoin::finishLoading() {
  if (!store_.seal()) return false;
  if (budget_ <= store_.bytesUsed()) return false;
  budget_ -= store_.bytesUsed();
  indexes_ = new (std::nothrow) LookupIndex[conditions_];
  if (indexes_ == nullptr) return false;
  for (int c = 0; c < conditions_; c++) {
    LookupIndex& index = indexes_[c];
    if (!index.init(&store_, cond_[c].keys, (int)budget_)) return false;
    if (budget_ <= index.size()) return false;
    budget_ -= index.size();
    for (int j = 0; j < cond_[c].keys; j++) index.setKey(j, cond_[c].memory[j], sIn_[cond_[c].streamed[j]]);
    if (!index.build()) return false;
  }
  row_ = 0;
  return true;
}

void LookupJoin::nextStreamRow() {
  // Counting from 1 keeps 0 free as the stamp of a memory row without a match, so this must be
  // called before the first next.
  row_++;
  current_ = -1;
  finished_ = false;
}

void LookupJoin::endOfStream() {
  finished_ = true;
  // From here on row_ is no longer a row number but the position of the final pass in the record
  // table.
  row_ = 0;
}

bool LookupJoin::streamedKeyNull(int c) const {
  for (int j = 0; j < cond_[c].keys; j++) {
    const VqbDatavar* v = sIn_[cond_[c].streamed[j]];
    if (v == nullptr || v->isNull()) return true;
  }
  return false;
}

void LookupJoin::deliverMemory(bool nullStreamed) {
  for (int i = 0; i < memory_; i++)
    if (mOut_[i]) *mOut_[i] = *values_[i];
  for (int i = 0; i < streamed_; i++)
    if (sOut_[i]) {
      if (nullStreamed) sOut_[i]->setNull(sOut_[i]->type());
      else *sOut_[i] = *sIn_[i];
    }
}

bool LookupJoin::next() {
  if (indexes_ == nullptr) return false;
  if (!finished_) {
    // True only in the first call for a streamed row; if that call runs out of conditions, the row
    // had no match at all.
    bool first = current_ == -1;
    if (first) current_ = 0;
    bool restart = first;
    while (current_ < conditions_) {
      if (!joinNulls_ && streamedKeyNull(current_)) {
        current_++;
        restart = true;
        continue;
      }
      LookupIndex& index = indexes_[current_];
      bool found = restart ? index.findFirst() : index.findNext();
      restart = false;
      while (found && track_ && current_ != 0 && MemRecords::stamp(index.record()) == row_) found = index.findNext();
      if (!found) {
        current_++;
        restart = true;
        continue;
      }
      // The stamp is the streamed row's number. If row 7 matches a record under condition 0,
      // condition 1 finds the 7 and passes over it, while row 8 may match it again. Condition 0
      // needs no such test, as its index holds each record once.
      if (track_) MemRecords::setStamp(const_cast<uint8_t*>(index.record()), row_);
      deliverMemory(false);
      return true;
    }
    if (first && keepStreamed_) {
      for (int i = 0; i < streamed_; i++)
        if (sOut_[i]) *sOut_[i] = *sIn_[i];
      for (int i = 0; i < memory_; i++)
        if (mOut_[i]) mOut_[i]->setNull(mOut_[i]->type());
      return true;
    }
    return false;
  }
  if (!keepMemory_) return false;
  while ((int)row_ < store_.recordCount()) {
    const uint8_t* record = store_.recordAt((int)row_);
    row_++;
    if (MemRecords::stamp(record) != 0) continue;
    store_.select(record, false);
    deliverMemory(true);
    return true;
  }
  return false;
}

void LookupJoin::release() {
  delete[] sIn_, sIn_ = nullptr;
  delete[] sOut_, sOut_ = nullptr;
  delete[] mIn_, mIn_ = nullptr;
  delete[] mOut_, mOut_ = nullptr;
  delete[] values_, values_ = nullptr;
  if (cond_) {
    // The loop needs the old count, so conditions_ is cleared only at the end.
    for (int c = 0; c < conditions_; c++) delete[] cond_[c].streamed, delete[] cond_[c].memory;
    delete[] cond_;
    cond_ = nullptr;
  }
  delete[] indexes_, indexes_ = nullptr;
  store_.release();
  conditions_ = 0, streamed_ = 0, memory_ = 0;
}
