/*
** Records and run files of the datafile layer: the key order, the checks
** that make any bytes read back safe to compare and decode, and the
** buffered writer and reader of run files (layout in runfile.h).
**
** Bounds. A record is at most DF_MAX_RECORD bytes; the reader's buffer
** grows to the largest record it meets and no further. Every item is
** checked to end inside its record before a record is handed out.
**
** Tested by datafile_test.cc and fuzz/fuzz_datafile_runs.cc.
*/
#include "runfile.h"

#include <stdio.h>
#include <algorithm>

#include "datafile.h"

namespace {

const char kMagic[8] = {'V', 'Q', 'D', 'F', 'R', 'U', 'N', '1'};
constexpr size_t kHeadBytes = 16;
/* Run files are written and read in blocks of this size. */
constexpr size_t kBlock = (size_t)256 << 10;
/* The first read after a seek: small, as reads by record number jump. */
constexpr size_t kSeekWindow = (size_t)8 << 10;

/* The type of an item as VqbDatavar::compare ranks it: collation keys are
** texts. */
inline int rank_type(uint8_t tag) { return tag == DF_TAG_COLLKEY ? VQB_TYPE_TEXT : (tag & 0x7f); }

// Bytes are compared as unsigned values over the shared length, and a tie goes to the shorter run,
// so "ab" comes before "abc". The result is reduced to -1, 0 or 1, which lets df_compare negate it
// for a descending key without overflow.
inline int compare_bytes(const uint8_t* a, uint32_t na, const uint8_t* b, uint32_t nb) {
  int c = memcmp(a, b, na < nb ? na : nb);
  if (c != 0) return c < 0 ? -1 : 1;
  return na < nb ? -1 : (na > nb ? 1 : 0);
}

// The payload starts one byte after the tag and so may be unaligned, hence memcpy. The item must
// be a non-null boolean or number. An integer beyond 2^53 in size may be rounded here, which is
// why compare_items takes whole pairs through whole_of instead.
inline double real_of(const uint8_t* item) {
  uint8_t tag = item[0];
  if (tag == VQB_TYPE_BOOL) return item[1] ? 1.0 : 0.0;
  if (tag == VQB_TYPE_INT) {
    int64_t v;
    memcpy(&v, item + 1, 8);
    return (double)v;
  }
  double d;
  memcpy(&d, item + 1, 8);
  return d;
}

inline int64_t whole_of(const uint8_t* item) {
  if (item[0] == VQB_TYPE_BOOL) return item[1] ? 1 : 0;
  int64_t v;
  memcpy(&v, item + 1, 8);
  return v;
}

/* The order of two items, as VqbDatavar::compare orders their values. */
int compare_items(const uint8_t* a, const uint8_t* b) {
  bool a_null = (a[0] & DF_TAG_NULL) != 0, b_null = (b[0] & DF_TAG_NULL) != 0;
  // Nulls are settled first because a null item has no payload to read. Two nulls are equal even
  // when their types differ.
  if (a_null || b_null) return a_null && b_null ? 0 : (a_null ? -1 : 1);
  int ta = rank_type(a[0]), tb = rank_type(b[0]);
  bool a_text = ta == VQB_TYPE_TEXT, b_text = tb == VQB_TYPE_TEXT;
  if (a_text && b_text) return compare_bytes(a + 5, df_get32(a + 1), b + 5, df_get32(b + 1));
  // Between a text and a number the type alone decides: text (4) follows booleans, integers and
  // reals and precedes dates (5).
  if (a_text || b_text) return ta < tb ? -1 : 1;
  bool a_whole = ta == VQB_TYPE_BOOL || ta == VQB_TYPE_INT;
  bool b_whole = tb == VQB_TYPE_BOOL || tb == VQB_TYPE_INT;
  // Whole values are compared as int64 to stay exact: 2^53 and 2^53 + 1 would be equal as doubles.
  if (a_whole && b_whole) {
    int64_t x = whole_of(a), y = whole_of(b);
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  double x = real_of(a), y = real_of(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

/* The bytes of the item at p (at most left bytes there), or 0 when it does
** not fit or its tag is unknown. */
size_t item_size(const uint8_t* p, size_t left) {
  if (left < 1) return 0;
  uint8_t tag = p[0];
  // A null is its tag byte alone, so 0x82, a null integer, has size 1. The range test refuses
  // 0x80, which names no type.
  if (tag & DF_TAG_NULL) return (tag & 0x7f) >= VQB_TYPE_BOOL && (tag & 0x7f) <= VQB_TYPE_DATE ? 1 : 0;
  size_t need;
  switch (tag) {
    case VQB_TYPE_BOOL: need = 2; break;
    case VQB_TYPE_INT:
    case VQB_TYPE_REAL:
    case VQB_TYPE_DATE: need = 9; break;
    case VQB_TYPE_TEXT:
    case DF_TAG_COLLKEY:
      if (left < 5) return 0;
      // The sum is made in size_t: in 32 bits a length of 0xFFFFFFFF plus 5 would wrap to 4 and
      // pass the test against left.
      need = 5 + (size_t)df_get32(p + 1);
      break;
    default: return 0;
  }
  if (need > left) return 0;
  // This follows the size test because p[1] may lie beyond the record until then.
  if (tag == VQB_TYPE_BOOL && p[1] > 1) return 0;
  return need;
}

}  // namespace

int df_compare(const DfLayout& layout, const uint8_t* a, const uint8_t* b) {
  int keys = layout.keys();
  for (int k = 0; k < keys; k++) {
    // The length word fills bytes 0 to 3, so key 0's offset is at byte 4, key 1's at byte 8.
    uint32_t offset = 4 + 4 * (uint32_t)k;
    int c = compare_items(a + df_get32(a + offset), b + df_get32(b + offset));
    if (c != 0) return layout.ascending[(size_t)k] ? c : -c;
  }
  return 0;
}

namespace {

/* The item of key k of a record. */
inline const uint8_t* key_item(const uint8_t* record, int k) { return record + df_get32(record + 4 + 4 * (size_t)k); }

/* Writes the bytes of a normalized key into 16 bytes. */
class PrefixWriter {
 public:
  bool full() const { return at_ == 16; }
  void put(uint8_t b) {
    // Bytes past the sixteenth are dropped, so a caller may put a whole key without checking for
    // room.
    if (at_ < 16) bytes_[at_++] = (uint8_t)(b ^ flip_);
  }
  void setDescending(bool descending) { flip_ = descending ? 0xff : 0; }
  // The first byte written becomes the most significant, so comparing two words as integers gives
  // the order of their bytes on any machine.
  uint64_t word(int w) const {
    uint64_t v = 0;
    for (int i = 0; i < 8; i++) v = v << 8 | bytes_[8 * w + i];
    return v;
  }

 private:
  // Bytes never written stay 0, also after a descending key: the flip touches only bytes that are
  // put.
  uint8_t bytes_[16] = {};
  size_t at_ = 0;
  uint8_t flip_ = 0;
};

}  // namespace

// The kinds hold only for the records scanned here, as one further item of another type could
// change them. A key with nothing but nulls comes out as whole, which does no harm: df_prefix
// writes a null without looking at the kind.
std::vector<DfPrefixKind> df_prefix_kinds(const DfLayout& layout, const uint8_t* const* records, size_t count) {
  std::vector<DfPrefixKind> kinds;
  for (int k = 0; k < layout.keys(); k++) {
    bool text = false, whole = false, real = false, bad = false;
    for (size_t i = 0; i < count && !bad; i++) {
      const uint8_t* item = key_item(records[i], k);
      uint8_t tag = item[0];
      if (tag & DF_TAG_NULL) continue;
      int type = rank_type(tag);
      if (type == VQB_TYPE_TEXT) text = true;
      else if (type == VQB_TYPE_BOOL || type == VQB_TYPE_INT) whole = true;
      else {
        real = true;
        double d = real_of(item);
        bad = d != d; /* a NaN orders with nothing */
      }
    }
    DfPrefixKind kind = bad || (text && (whole || real)) ? DF_PREFIX_NONE
                        : text                          ? DF_PREFIX_TEXT
                        : real                          ? DF_PREFIX_REAL
                                                        : DF_PREFIX_WHOLE;
    // Later keys are left out too. If they were encoded, they could decide an order that this key,
    // which ranks before them, has not yet settled.
    if (kind == DF_PREFIX_NONE) break;
    kinds.push_back(kind);
  }
  return kinds;
}

// An ascending integer 5 becomes 01 80 00 00 00 00 00 00 05, nine bytes, which leaves seven for
// the next key. With no kinds all prefixes are zero and df_compare does the whole work.
void df_prefix(const DfLayout& layout, const std::vector<DfPrefixKind>& kinds, const uint8_t* record, DfKeyed* out) {
  PrefixWriter w;
  for (size_t k = 0; k < kinds.size() && !w.full(); k++) {
    const uint8_t* item = key_item(record, (int)k);
    w.setDescending(!layout.ascending[k]);
    if (item[0] & DF_TAG_NULL) {
      w.put(0x00);
      continue;
    }
    w.put(0x01);
    if (kinds[k] == DF_PREFIX_TEXT) {
      uint32_t n = df_get32(item + 1);
      const uint8_t* bytes = item + 5;
      for (uint32_t i = 0; i < n && !w.full(); i++) {
        // The escape keeps a zero inside a text apart from its end: "a" gives 01 61 00 00, while
        // "a" with a zero byte behind it gives 01 61 00 FF 00 00 and sorts after it.
        w.put(bytes[i]);
        if (bytes[i] == 0) w.put(0xff);
      }
      w.put(0x00);
      w.put(0x00);
      continue;
    }
    uint64_t v;
    if (kinds[k] == DF_PREFIX_WHOLE) {
      // Flipping the sign bit puts negatives below the rest in unsigned order: -1 becomes
      // 7FFF...FF and 0 becomes 8000...00.
      v = (uint64_t)whole_of(item) ^ ((uint64_t)1 << 63);
    } else {
      double d = real_of(item);
      if (d == 0.0) d = 0.0; /* -0 and 0 are equal */
      memcpy(&v, &d, 8);
      // Negatives are inverted whole, as their bits grow with their size; others only gain the top
      // bit. So -1.0 (BFF0...) becomes 400F..., below 1.0 (3FF0...), which becomes BFF0....
      v = (v >> 63) ? ~v : v ^ ((uint64_t)1 << 63);
    }
    for (int i = 7; i >= 0; i--) w.put((uint8_t)(v >> (8 * i)));
  }
  out->hi = w.word(0);
  out->lo = w.word(1);
  out->record = record;
}

bool df_check_record(const DfLayout& layout, const uint8_t* record, size_t length, std::string* why) {
  size_t head = layout.headBytes();
  // Every field item takes at least its tag byte, which gives the least length. That test comes
  // first so that the length word and the key offsets lie within length when they are read.
  if (length < head + (size_t)layout.fields || length > DF_MAX_RECORD || df_get32(record) != length) {
    *why = "a record's length does not fit its fields";
    return false;
  }
  /* The start of each field item, then of each collation-key item. */
  std::vector<size_t> fieldAt((size_t)layout.fields);
  std::vector<size_t> keyItems;
  size_t at = head;
  for (int f = 0; f < layout.fields; f++) {
    size_t n = item_size(record + at, length - at);
    // A collation key is refused here because df_decode would take it for a text and hand its
    // bytes out as a field's value.
    if (n == 0 || record[at] == DF_TAG_COLLKEY) {
      *why = "a field of a record is damaged";
      return false;
    }
    fieldAt[(size_t)f] = at;
    at += n;
  }
  // Whatever follows the fields must divide into collation keys exactly, with no stray bytes at
  // the end. Each item is at least one byte, so the loop ends.
  while (at < length) {
    size_t n = item_size(record + at, length - at);
    if (n == 0 || record[at] != DF_TAG_COLLKEY) {
      *why = "a collation key of a record is damaged";
      return false;
    }
    keyItems.push_back(at);
    at += n;
  }
  for (int k = 0; k < layout.keys(); k++) {
    size_t offset = df_get32(record + 4 + 4 * (size_t)k);
    bool ok = offset == fieldAt[(size_t)layout.keyField[(size_t)k]];
    // Only the start of an item will do. An offset into the middle of one would make compare_items
    // read payload bytes as a tag and a length.
    for (size_t item : keyItems) ok = ok || offset == item;
    if (!ok) {
      *why = "a key of a record points outside its items";
      return false;
    }
  }
  return true;
}

// Fields are walked from the head on, each item's size leading to the next, without bounds checks:
// the record must have passed df_check_record or been made by this layer. Collation keys behind
// the fields are not visited.
void df_decode(const DfLayout& layout, const uint8_t* record, VqbDatavar* slots) {
  const uint8_t* p = record + layout.headBytes();
  for (int f = 0; f < layout.fields; f++) {
    uint8_t tag = *p;
    VqbDatavar& slot = slots[f];
    if (tag & DF_TAG_NULL) {
      slot.setNull(tag & 0x7f);
      p += 1;
      continue;
    }
    switch (tag) {
      case VQB_TYPE_BOOL: slot.setBool(p[1] != 0), p += 2; break;
      case VQB_TYPE_INT: slot.setInt(whole_of(p)), p += 9; break;
      case VQB_TYPE_REAL: slot.setReal(real_of(p)), p += 9; break;
      case VQB_TYPE_DATE: slot.setDate(real_of(p)), p += 9; break;
      default: {
        uint32_t n = df_get32(p + 1);
        slot.assign(VQB_TYPE_TEXT, p + 5, n);
        p += 5 + n;
      }
    }
  }
}

/* ======================================================================
** Run writer
*/

DfRunWriter::~DfRunWriter() { discard(); }

bool DfRunWriter::open(const char* dir, const DfLayout& layout, std::string* error) {
  char path[4096];
  int rc = np_fio_open_temp(dir, "vqsort-", &file_, path, sizeof path);
  if (rc != NP_FIO_OK) {
    *error = std::string("Could not make a run file in the directory \"") + dir + "\" (file error " +
             std::to_string(rc) + ")";
    return false;
  }
  path_ = path;
  buffer_.reserve(kBlock);
  // The head goes through the buffer like any record, so position() is 16 after this and names the
  // first record's start.
  buffer_.assign(kMagic, kMagic + 8);
  uint8_t counts[8];
  df_put32(counts, (uint32_t)layout.fields);
  df_put32(counts + 4, (uint32_t)layout.keys());
  buffer_.insert(buffer_.end(), counts, counts + 8);
  return true;
}

bool DfRunWriter::put(const uint8_t* data, size_t size, std::string* error) {
  int rc = np_fio_write(file_, data, size, nullptr);
  if (rc == NP_FIO_OK) written_ += size;
  if (rc == NP_FIO_OK) return true;
  int cause = np_fio_last_cause();
  const char* reason = cause == NP_FIO_CAUSE_NOSPACE    ? "no space is left on the device"
                       : cause == NP_FIO_CAUSE_TOOLARGE ? "the file would grow beyond the file size limit"
                                                        : "the write failed";
  *error = "Could not write the run file \"" + path_ + "\": " + reason;
  return false;
}

bool DfRunWriter::flush(std::string* error) {
  bool ok = buffer_.empty() || put(buffer_.data(), buffer_.size(), error);
  // The buffer is emptied even when the write failed, so those bytes are not tried again.
  buffer_.clear();
  return ok;
}

bool DfRunWriter::write(const uint8_t* record, std::string* error) {
  uint32_t n = df_get32(record);
  // Buffered bytes must go out first, or a large record written directly below would land ahead of
  // earlier ones.
  if (buffer_.size() + n > kBlock && !flush(error)) return false;
  if (n >= kBlock) return put(record, n, error);
  buffer_.insert(buffer_.end(), record, record + n);
  return true;
}

bool DfRunWriter::finish(std::string* error) {
  bool ok = flush(error);
  // The file is closed even after a failed flush, whose message is then kept. The path stays set,
  // so the destructor deletes the file unless keep() has taken it.
  if (np_fio_close(file_) != NP_FIO_OK && ok) {
    *error = "Could not close the run file \"" + path_ + "\"";
    ok = false;
  }
  file_ = nullptr;
  return ok;
}

void DfRunWriter::discard() {
  if (file_ != nullptr) np_fio_close(file_);
  file_ = nullptr;
  // After keep() the path is empty and nothing is deleted. A second call finds nothing left to do.
  if (!path_.empty()) np_fio_delete(path_.c_str());
  path_.clear();
  buffer_.clear();
}

/* ======================================================================
** Run reader
*/

DfRunReader::~DfRunReader() {
  if (file_ != nullptr) np_fio_close(file_);
}

int DfRunReader::open(const char* path, const DfLayout* layout, std::string* error, size_t block) {
  path_ = path;
  block_ = std::max(kHeadBytes, block);
  // Only the pointer is kept, and next() uses it for each record, so the layout must outlive the
  // reader.
  layout_ = layout;
  int rc = np_fio_open(path, NP_FIO_MODE_READ | NP_FIO_MODE_SHARE, &file_);
  if (rc != NP_FIO_OK) {
    file_ = nullptr;
    *error = "Could not open the run file \"" + path_ + "\" (file error " + std::to_string(rc) + ")";
    return VQ_DATAFILE_IO;
  }
  np_fio_statbuf st;
  // If the size cannot be had it counts as 0; fill then reports the end at once and the file is
  // refused as corrupt.
  left_ = size_ = np_fio_stat(path, &st) == NP_FIO_OK ? st.size : 0;
  buffer_.resize(block_);
  window_ = block_;
  size_t got = 0;
  rc = fill(kHeadBytes, &got, error);
  if (rc == VQ_DATAFILE_IO) return rc;
  if (rc != VQ_DATAFILE_OK || memcmp(buffer_.data(), kMagic, 8) != 0 ||
      df_get32(buffer_.data() + 8) != (uint32_t)layout->fields ||
      df_get32(buffer_.data() + 12) != (uint32_t)layout->keys()) {
    *error = "The run file \"" + path_ + "\" is not a run file of this sort";
    return VQ_DATAFILE_CORRUPT;
  }
  pos_ += kHeadBytes;
  return VQ_DATAFILE_OK;
}

int DfRunReader::fill(size_t want, size_t* got, std::string* error) {
  /* A length word beyond the file's end is not believed. */
  if (want > len_ - pos_ + left_) eof_ = true;
  while (len_ - pos_ < want && !eof_) {
    // Unread bytes slide to the front to make room, which is why a record pointer lasts only until
    // the next call. base_ moves along, so base_ + pos_ remains the same file offset.
    if (pos_ > 0) {
      memmove(buffer_.data(), buffer_.data() + pos_, len_ - pos_);
      base_ += pos_;
      len_ -= pos_, pos_ = 0;
    }
    if (buffer_.size() < want) buffer_.resize(want);
    size_t n = 0;
    // At least the missing bytes are asked for, even beyond the window. After a seek the first
    // read is 8192 bytes; if the record there is 100000 long, the next asks for 91808, not the
    // window's 16384.
    size_t room = std::max(want - (len_ - pos_), std::min(buffer_.size() - len_, window_));
    window_ = std::min(block_, window_ * 2);
    int rc = np_fio_read(file_, buffer_.data() + len_, room, &n);
    if (rc != NP_FIO_OK) {
      *error = "Could not read the run file \"" + path_ + "\" (file error " + std::to_string(rc) + ")";
      return VQ_DATAFILE_IO;
    }
    len_ += n;
    // The count stops at 0 rather than wrapping, should more bytes arrive than the size taken at
    // open.
    left_ -= n < left_ ? n : left_;
    if (n < room) eof_ = true;
  }
  *got = len_ - pos_;
  return *got >= want ? VQ_DATAFILE_OK : VQ_DATAFILE_END;
}

int DfRunReader::seek(uint64_t offset, std::string* error) {
  if (offset < kHeadBytes || offset > size_) {
    *error = "The run file \"" + path_ + "\" has no record at offset " + std::to_string(offset);
    return VQ_DATAFILE_CORRUPT;
  }
  // The end of the buffered bytes counts as inside: the file already stands there, so the next
  // read continues without a seek.
  if (offset >= base_ && offset <= base_ + len_) {
    pos_ = (size_t)(offset - base_);
    return VQ_DATAFILE_OK;
  }
  if (np_fio_seek(file_, (int64_t)offset, NP_FIO_SEEK_SET, nullptr) != NP_FIO_OK) {
    *error = "Could not seek in the run file \"" + path_ + "\"";
    return VQ_DATAFILE_IO;
  }
  base_ = offset;
  pos_ = len_ = 0;
  left_ = size_ - offset;
  eof_ = false;
  window_ = std::min(block_, kSeekWindow);
  return VQ_DATAFILE_OK;
}

int DfRunReader::next(const uint8_t** record, std::string* error) {
  size_t got = 0;
  int rc = fill(4, &got, error);
  // Only zero remaining bytes are a proper end; one to three are a cut-off length word and
  // reported as damage.
  if (rc == VQ_DATAFILE_END && got == 0) return VQ_DATAFILE_END;
  if (rc == VQ_DATAFILE_OK) {
    uint32_t n = df_get32(buffer_.data() + pos_);
    // The length is bounded before fill, which may grow the buffer to that size.
    if (n < 4 || n > DF_MAX_RECORD) {
      rc = VQ_DATAFILE_CORRUPT;
    } else {
      rc = fill(n, &got, error);
      if (rc == VQ_DATAFILE_OK) {
        std::string why;
        // The pointer is taken after fill, which may have moved or reallocated the buffer.
        const uint8_t* p = buffer_.data() + pos_;
        if (!df_check_record(*layout_, p, n, &why)) {
          *error = "The run file \"" + path_ + "\" is damaged: " + why;
          return VQ_DATAFILE_CORRUPT;
        }
        pos_ += n;
        *record = p;
        return VQ_DATAFILE_OK;
      }
    }
  }
  if (rc == VQ_DATAFILE_IO) return rc;
  *error = "The run file \"" + path_ + "\" is damaged: it ends inside a record";
  return VQ_DATAFILE_CORRUPT;
}
