/*
** The packed record store of the memory-load join (lookupjoin.h gives the
** record format). Rows are packed into 16 MiB blocks without an allocation
** per row; sealing walks the blocks into a table of record pointers, which
** the sort orders by key fields and the indexes copy. Tested through the
** step by dts_join_test.cc.
*/
#include <stdlib.h>
#include <string.h>

#include <new>
#include <utility>

#include "lookupjoin.h"

namespace {

// Keeps rows as packed byte records and turns them back into values on demand. A store passes
// through three states: init opens it for loading, add packs the current values_ into the last
// block, and seal builds the table of record pointers; only then do selecting and sorting work.
// Sorting moves pointers in the table and never the records, so a pointer taken from recordAt
// stays valid until release. Selecting decodes into the same values_ that add reads from.
constexpr const char* kSource = "mem_records";
// Seal can tell this byte from the start of a record: while loading, a record begins either with a
// stamp of four 0 bytes or with a tag from 0 to 7.
constexpr uint8_t kEndOfBlock = 'd';

enum : uint8_t { kNull = 0, kInt = 1, kBool = 2, kReal = 3, kDate = 4, kText1 = 5, kText2 = 6, kText4 = 7 };

uint32_t get32(const uint8_t* p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
void put32(uint8_t* p, uint32_t v) {
  p[0] = (uint8_t)v, p[1] = (uint8_t)(v >> 8), p[2] = (uint8_t)(v >> 16), p[3] = (uint8_t)(v >> 24);
}

/* The bytes of the field at p (its tag included). */
size_t field_length(const uint8_t* p) {
  // Stepping over a field needs no decoding: the text abc is a tag, a length byte and 3 bytes, so
  // 2 + 3 = 5. Null has only its tag and falls under the default.
  switch (p[0]) {
    case kInt:
    case kDate:
      return 9;
    case kBool:
      return 2;
    case kReal:
      return 1 + VqbReal::kRawSize;
    case kText1:
      return 2 + (size_t)p[1];
    case kText2:
      return 3 + ((size_t)p[1] | (size_t)p[2] << 8);
    case kText4:
      return 5 + (size_t)get32(p + 1);
    default:
      return 1;
  }
}

/* The bytes and length of a text field at p. */
const uint8_t* text_of(const uint8_t* p, size_t* length) {
  switch (p[0]) {
    case kText1:
      *length = p[1];
      return p + 2;
    case kText2:
      *length = (size_t)p[1] | (size_t)p[2] << 8;
      return p + 3;
    default:
      *length = get32(p + 1);
      return p + 5;
  }
}

}  // namespace

bool MemRecords::init(int fieldCount, int budget, bool stamped) {
  if (state_ != 0) {
    vqbAssertFailure("invalid state", kSource, __LINE__);
    return false;
  }
  release();
  values_ = new (std::nothrow) VqbDatavar[fieldCount > 0 ? fieldCount : 1];
  keys_ = new (std::nothrow) SortKey[fieldCount > 0 ? fieldCount : 1];
  offsets_ = new (std::nothrow) int[fieldCount > 0 ? fieldCount : 1];
  if (values_ == nullptr || keys_ == nullptr || offsets_ == nullptr) return false;
  fields_ = fieldCount;
  for (int i = 0; i < fieldCount; i++) keys_[i] = {0, 0}, offsets_[i] = -1;
  count_ = 0, bytes_ = 0, blockCount_ = 0, blockUsed_ = 0;
  budget_ = budget;
  stamped_ = stamped;
  state_ = 1;
  return true;
}

bool MemRecords::add() {
  if (state_ != 1) {
    vqbAssertFailure("invalid state", kSource, __LINE__);
    return false;
  }
  // An upper bound, taken before packing so that the scratch buffer can be grown once: every field
  // is charged a tag and a four-byte length, though only the longest texts use both.
  uint64_t estimate = stamped_ ? 4 : 0;
  for (int i = 0; i < fields_; i++) {
    size_t raw = 0;
    values_[i].getRaw(&raw);
    estimate += 5 + raw;
  }
  if (estimate > 2147483647u) return false;
  // Includes the table pointers that seal allocates later. With a budget of 100, 60 bytes packed
  // in 2 records and an estimate of 20, the sum 60 + 8 * 3 + 20 = 104 is refused. A budget of 0
  // sets no limit.
  if (budget_ != 0 && (int64_t)bytes_ + 8 * ((int64_t)count_ + 1) + (int64_t)estimate > (int64_t)budget_) return false;
  if (estimate > packCap_) {
    uint8_t* grown = (uint8_t*)realloc(pack_, (size_t)estimate);
    if (grown == nullptr) return false;
    pack_ = grown, packCap_ = (size_t)estimate;
  }
  uint8_t* p = pack_;
  if (stamped_) put32(p, 0), p += 4;
  for (int i = 0; i < fields_; i++) {
    const VqbDatavar& v = values_[i];
    size_t raw = 0;
    const void* bytes = v.isNull() ? nullptr : v.getRaw(&raw);
    if (v.isNull()) {
      *p++ = kNull;
      continue;
    }
    switch (v.type()) {
      case VQB_TYPE_INT:
        *p++ = kInt;
        memcpy(p, bytes, 8), p += 8;
        break;
      case VQB_TYPE_BOOL:
        *p++ = kBool;
        memcpy(p, bytes, 1), p += 1;
        break;
      case VQB_TYPE_REAL:
        *p++ = kReal;
        memcpy(p, bytes, VqbReal::kRawSize), p += VqbReal::kRawSize;
        break;
      case VQB_TYPE_DATE:
        *p++ = kDate;
        memcpy(p, bytes, 8), p += 8;
        break;
      case VQB_TYPE_TEXT:
        if (raw < 256) {
          *p++ = kText1;
          *p++ = (uint8_t)raw;
        } else if (raw <= 65535) {
          *p++ = kText2;
          *p++ = (uint8_t)raw, *p++ = (uint8_t)(raw >> 8);
        } else {
          *p++ = kText4;
          put32(p, (uint32_t)raw), p += 4;
        }
        memcpy(p, bytes, raw), p += raw;
        break;
      default:
        *p++ = kNull;
        break;
    }
  }
  size_t size = (size_t)(p - pack_);
  if (blockCount_ == 0 || size > kBlockBytes - blockUsed_) {
    /* A record never spans blocks; one larger than a block is refused. */
    if (size > kBlockBytes || blockCount_ == kMaxBlocks) return false;
    uint8_t* block = (uint8_t*)malloc(kBlockBytes);
    if (block == nullptr) return false;
    blocks_[blockCount_++] = block;
    blockUsed_ = 0;
  }
  uint8_t* block = blocks_[blockCount_ - 1];
  memcpy(block + blockUsed_, pack_, size);
  blockUsed_ += size;
  // The next record overwrites this mark, so only the one behind the last record remains. A block
  // filled to its last byte has no mark, and seal stops at the block's end instead.
  if (blockUsed_ < kBlockBytes) block[blockUsed_] = kEndOfBlock;
  bytes_ += (int)size;
  count_++;
  return true;
}

bool MemRecords::seal() {
  if (state_ != 1) {
    vqbAssertFailure("invalid state", kSource, __LINE__);
    return false;
  }
  if (count_ > 0) {
    table_ = (const uint8_t**)malloc(sizeof(const uint8_t*) * (size_t)count_);
    if (table_ == nullptr) return false;
    bytes_ += 8 * count_;
    int n = 0;
    for (int b = 0; b < blockCount_; b++) {
      const uint8_t* at = blocks_[b];
      const uint8_t* end = at + kBlockBytes;
      // Records carry no length of their own, so the next start is found by adding up field
      // lengths. The walk must come before any stamp is written, since a stamp whose low byte
      // equals the mark would end it early.
      while (at < end && *at != kEndOfBlock && n < count_) {
        table_[n++] = at;
        const uint8_t* f = at + (stamped_ ? 4 : 0);
        for (int i = 0; i < fields_; i++) f += field_length(f);
        at = f;
      }
    }
  }
  state_ = 2;
  return true;
}

void MemRecords::selectAt(int i, bool lazy) {
  if (state_ != 2 || i < 0 || i >= count_) {
    vqbAssertFailure("invalid state or idx", kSource, __LINE__);
    return;
  }
  select(table_[i], lazy);
}

// With lazy set, only the offsets are noted and field() decodes on request. Otherwise all values
// are decoded at once, which a caller needs when it reads them through pointers from fieldSlot, as
// LookupJoin does.
void MemRecords::select(const uint8_t* record, bool lazy) {
  if (state_ != 2) {
    vqbAssertFailure("invalid state", kSource, __LINE__);
    return;
  }
  current_ = record;
  const uint8_t* f = record + (stamped_ ? 4 : 0);
  for (int i = 0; i < fields_; i++) {
    offsets_[i] = (int)(f - record);
    size_t len = field_length(f);
    if (!lazy) decode(i, f);
    f += len;
  }
}

void MemRecords::decode(int i, const uint8_t* at) {
  VqbDatavar& v = values_[i];
  switch (at[0]) {
    case kInt:
      v.assign(VQB_TYPE_INT, at + 1, 8);
      break;
    case kBool:
      v.assign(VQB_TYPE_BOOL, at + 1, 1);
      break;
    case kReal:
      v.assign(VQB_TYPE_REAL, at + 1, VqbReal::kRawSize);
      break;
    case kDate:
      v.assign(VQB_TYPE_DATE, at + 1, 8);
      break;
    case kText1:
    case kText2:
    case kText4: {
      size_t length = 0;
      const uint8_t* bytes = text_of(at, &length);
      v.assign(VQB_TYPE_TEXT, bytes, length);
      break;
    }
    default:
      v.setNull();
      break;
  }
  offsets_[i] = -1;
}

VqbDatavar* MemRecords::field(int i) {
  if (offsets_[i] >= 0) decode(i, current_ + offsets_[i]);
  return &values_[i];
}

void MemRecords::clearSortKeys() {
  for (int i = 0; i < fields_; i++) keys_[i] = {0, 0};
}

// Keys must be set from 0 without gaps, since compareRecords stops at the first key whose
// direction is 0.
void MemRecords::setSortKey(int k, int field, int direction) {
  if (state_ != 2 || k < 0 || k >= fields_ || field < 0 || field >= fields_) {
    vqbAssertFailure("invalid state or idx", kSource, __LINE__);
    return;
  }
  keys_[k] = {field, direction};
}

const uint8_t* MemRecords::fieldAt(const uint8_t* record, int field) const {
  const uint8_t* f = record + (stamped_ ? 4 : 0);
  for (int i = 0; i < field; i++) f += field_length(f);
  return f;
}

int MemRecords::compareRecords(const uint8_t* a, const uint8_t* b) const {
  for (int k = 0; k < fields_ && keys_[k].direction != 0; k++) {
    int d = keys_[k].direction;
    const uint8_t* fa = fieldAt(a, keys_[k].field);
    const uint8_t* fb = fieldAt(b, keys_[k].field);
    bool na = fa[0] == kNull, nb = fb[0] == kNull;
    if (na && nb) continue;
    // Nulls come first with direction 1 and last with direction -1; two nulls count as equal and
    // leave the decision to the next key.
    if (na) return -d;
    if (nb) return d;
    int c = 0;
    switch (fa[0]) {
      case kInt: {
        int64_t x, y;
        memcpy(&x, fa + 1, 8), memcpy(&y, fb + 1, 8);
        c = x < y ? -1 : (x > y ? 1 : 0);
        break;
      }
      case kBool:
        c = fa[1] < fb[1] ? -1 : (fa[1] > fb[1] ? 1 : 0);
        break;
      case kReal: {
        VqbReal x = VqbReal::fromRaw(fa + 1), y = VqbReal::fromRaw(fb + 1);
        c = x < y ? -1 : (x > y ? 1 : 0);
        break;
      }
      case kDate: {
        double x, y;
        memcpy(&x, fa + 1, 8), memcpy(&y, fb + 1, 8);
        c = x < y ? -1 : (x > y ? 1 : 0);
        break;
      }
      default: {
        size_t la = 0, lb = 0;
        const uint8_t* ta = text_of(fa, &la);
        const uint8_t* tb = text_of(fb, &lb);
        size_t n = la < lb ? la : lb;
        /* Bytes compare unsigned; the shorter text comes first. */
        int m = memcmp(ta, tb, n);
        // For ab and abc the first 2 bytes agree, so the lengths 2 and 3 decide and ab is the
        // smaller. The two texts may carry different length tags, hence a text_of call for each.
        c = m != 0 ? m : (la < lb ? -1 : (la > lb ? 1 : 0));
        break;
      }
    }
    if (c < 0) return -d;
    if (c > 0) return d;
  }
  return 0;
}

void MemRecords::sort() {
  if (state_ != 2) {
    vqbAssertFailure("invalid state or idx", kSource, __LINE__);
    return;
  }
  if (count_ > 1) quicksort(0, count_ - 1);
}

void MemRecords::quicksort(int lo, int hi) {
  while (lo < hi) {
    int mid = lo + (hi - lo) / 2;
    auto order = [this](int x, int y) {
      if (compareRecords(table_[x], table_[y]) > 0) {
        const uint8_t* t = table_[x];
        table_[x] = table_[y], table_[y] = t;
      }
    };
    order(lo, mid), order(lo, hi), order(mid, hi);
    // The three calls above leave the entries at lo, mid and hi in order, so a part of at most
    // three entries is finished.
    if (hi - lo < 3) return;
    /* The median of three stands next to the first as the pivot. */
    std::swap(table_[mid], table_[lo + 1]);
    const uint8_t* pivot = table_[lo + 1];
    int i = lo + 1, j = hi;
    // The pivot itself at lo + 1 and an entry not smaller than it at hi stop the two scans, so no
    // bounds test is needed. Both also stop at equal records, which keeps the parts balanced when
    // many keys repeat.
    for (;;) {
      do i++;
      while (compareRecords(table_[i], pivot) < 0);
      do j--;
      while (compareRecords(table_[j], pivot) > 0);
      if (i >= j) break;
      std::swap(table_[i], table_[j]);
    }
    // The entry at j is not greater than the pivot, so the exchange puts the pivot at its final
    // place and both parts can leave it out.
    std::swap(table_[lo + 1], table_[j]);
    /* The smaller part recursively keeps the depth logarithmic. */
    if (j - lo < hi - j) {
      quicksort(lo, j - 1);
      lo = j + 1;
    } else {
      quicksort(j + 1, hi);
      hi = j - 1;
    }
  }
}

uint32_t MemRecords::stamp(const uint8_t* record) { return get32(record); }
void MemRecords::setStamp(uint8_t* record, uint32_t value) { put32(record, value); }

// Works in every state, also after an init that failed halfway, because pointers not yet set are
// null. State 0 lets init run again; record and slot pointers handed out earlier are invalid
// afterwards.
void MemRecords::release() {
  for (int b = 0; b < blockCount_; b++) free(blocks_[b]);
  blockCount_ = 0, blockUsed_ = 0;
  free(pack_), pack_ = nullptr, packCap_ = 0;
  free(table_), table_ = nullptr;
  delete[] values_, values_ = nullptr;
  delete[] keys_, keys_ = nullptr;
  delete[] offsets_, offsets_ = nullptr;
  current_ = nullptr;
  count_ = 0, bytes_ = 0, fields_ = 0;
  state_ = 0;
}
