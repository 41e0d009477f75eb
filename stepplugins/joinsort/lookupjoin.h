/*
** The memory side of the join step: MemRecords packs rows of values into
** 16 MiB blocks and seals them into a table of records; LookupIndex keeps
** one sorted copy of that table per join condition; LookupJoin loads the
** memory side, probes the indexes with each streamed row and delivers the
** matches, the unmatched streamed rows and, at the end, the unmatched
** memory rows through the output pointers it is given.
**
** A packed record: a 4-byte match stamp when the store stamps, then per
** field a tag byte and its payload (little-endian): 0 null; 1 integer (8
** bytes); 2 boolean (1); 3 real (24, the VqbReal raw form); 4 date (8, a
** double); 5, 6, 7 a text with a 1-, 2- or 4-byte length before its bytes.
** A byte 'd' behind the last record of a block that is not full ends it.
**
** JOINBYTES bounds the whole load: the packed records, 8 bytes per record
** for the record table and 16 per record for every condition's index.
** Nothing here talks to the host; the step turns a false into a message.
** Tested through the step by dts_join_test.cc.
*/
#ifndef STEPPLUGINS_JOINSORT_LOOKUPJOIN_H
#define STEPPLUGINS_JOINSORT_LOOKUPJOIN_H

#include <stddef.h>
#include <stdint.h>

#include "baseclass.h"

class MemRecords {
 public:
  static constexpr size_t kBlockBytes = (size_t)16 << 20;
  static constexpr int kMaxBlocks = 256;

  MemRecords() = default;
  ~MemRecords() { release(); }
  MemRecords(const MemRecords&) = delete;
  MemRecords& operator=(const MemRecords&) = delete;

  bool init(int fieldCount, int budget, bool stamped);
  VqbDatavar* fieldSlot(int i) { return &values_[i]; }
  bool add();
  bool seal();
  int recordCount() const { return count_; }
  int bytesUsed() const { return bytes_; }
  void selectAt(int i, bool lazy);
  void select(const uint8_t* record, bool lazy);
  const uint8_t* recordAt(int i) const { return table_[i]; }
  const uint8_t* current() const { return current_; }
  VqbDatavar* field(int i);
  void clearSortKeys();
  void setSortKey(int k, int field, int direction);
  void sort();
  void release();
  /* The stamp of a record (stamped stores only). */
  static uint32_t stamp(const uint8_t* record);
  static void setStamp(uint8_t* record, uint32_t value);
  int compareRecords(const uint8_t* a, const uint8_t* b) const;

 private:
  const uint8_t* fieldAt(const uint8_t* record, int field) const;
  void decode(int i, const uint8_t* at);
  void quicksort(int lo, int hi);

  int state_ = 0;
  int fields_ = 0;
  bool stamped_ = false;
  VqbDatavar* values_ = nullptr;
  uint8_t* pack_ = nullptr;
  size_t packCap_ = 0;
  uint8_t* blocks_[kMaxBlocks] = {};
  int blockCount_ = 0;
  size_t blockUsed_ = 0;
  int count_ = 0;
  int bytes_ = 0;
  int budget_ = 0;
  const uint8_t** table_ = nullptr;
  struct SortKey {
    int field;
    int direction;
  };
  SortKey* keys_ = nullptr;
  const uint8_t* current_ = nullptr;
  int* offsets_ = nullptr;
};

class LookupIndex {
 public:
  ~LookupIndex() { release(); }
  bool init(MemRecords* store, int keyCount, int budget);
  void setKey(int j, uint32_t memoryField, const VqbDatavar* probe);
  bool build();
  bool findFirst();
  bool findNext();
  int64_t size() const { return 16 * (int64_t)count_; }
  const uint8_t* record() const { return entries_[pos_].record; }
  void release();

 private:
  struct Entry {
    const uint8_t* record;
    uint32_t run;
  };
  /* A slot of the hash table over the runs: the hash of the run's keys
  ** and the entry where it starts (kNoRun: an empty slot). */
  struct Slot {
    uint64_t hash;
    uint32_t start;
  };
  static constexpr uint32_t kNoRun = 0xffffffffu;
  /* The hash of the keys of the selected record, or of the probes. */
  uint64_t recordHash();
  uint64_t probeHash() const;
  /* Whether the probes equal the keys of the record at entry i. */
  bool probesEqual(uint32_t i);
  MemRecords* store_ = nullptr;
  int keys_ = 0;
  uint32_t* fields_ = nullptr;
  const VqbDatavar** probes_ = nullptr;
  Entry* entries_ = nullptr;
  uint32_t count_ = 0;
  int pos_ = 0;
  Slot* slots_ = nullptr; /* a power of two, at least twice the runs */
  uint64_t mask_ = 0;
};

struct LookupCondition {
  int keys = 0;
  uint32_t* streamed = nullptr;
  uint32_t* memory = nullptr;
};

class LookupJoin {
 public:
  LookupJoin() = default;
  ~LookupJoin() { release(); }
  LookupJoin(const LookupJoin&) = delete;
  LookupJoin& operator=(const LookupJoin&) = delete;

  bool init(int streamedCount, int memoryCount, bool keepStreamed, bool keepMemory, int conditionCount,
            int budget, bool joinNulls);
  /* side 0 the streamed side, 1 the memory side; other sides are ignored. */
  void setInput(int side, int i, const VqbDatavar* value);
  void setOutput(int side, int i, VqbDatavar* value);
  bool setConditionSize(int c, int keyCount);
  void setKeyPair(int c, int j, int streamedField, int memoryField);
  bool addMemoryRow();
  bool finishLoading();
  void nextStreamRow();
  void endOfStream();
  bool next();
  void release();

 private:
  bool streamedKeyNull(int c) const;
  void deliverMemory(bool nullStreamed);

  int streamed_ = 0, memory_ = 0;
  int64_t budget_ = 0;
  const VqbDatavar** sIn_ = nullptr;
  VqbDatavar** sOut_ = nullptr;
  const VqbDatavar** mIn_ = nullptr;
  VqbDatavar** mOut_ = nullptr;
  VqbDatavar** values_ = nullptr;
  bool keepStreamed_ = false, keepMemory_ = false;
  int conditions_ = 0;
  LookupCondition* cond_ = nullptr;
  MemRecords store_;
  bool track_ = false;
  int current_ = -1;
  uint32_t row_ = 0;
  bool finished_ = false, joinNulls_ = false;
  LookupIndex* indexes_ = nullptr;
};

#endif /* STEPPLUGINS_JOINSORT_LOOKUPJOIN_H */
