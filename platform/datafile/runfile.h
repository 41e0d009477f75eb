/*
** The records of the datafile layer and its run files: one byte layout for
** records in memory and on disk, the one comparison of their keys, the
** check of records read back and the writer and reader of run files.
** Private to datafile.cc (and the fuzz target that feeds run files to the
** reader); no other program reads these files.
**
** A record, all numbers little-endian as the machine holds them:
**   u32 length           bytes of the whole record, this word included
**   u32 keyOffset[K]     where key k's item starts, from the record's start
**   F field items, then the collation-key items
** A field item is a tag byte, then its payload: tag 0x80 | type is a null
** of that type (no payload); 1 boolean (1 byte, 0 or 1), 2 integer (8,
** int64), 3 real (8, double), 5 date (8, double, its real form), 4 text
** (u32 length, the bytes). A collation-key item is the tag 0x40, a u32
** length and the ICU sort key's bytes. Key k's offset names its field's
** item, or, for a key under a collation and a text value, a collation-key
** item.
**
** A run file: the 16-byte head "VQDFRUN1", u32 F, u32 K, then records
** back to back, sorted by the keys. Bounds: a record is at most
** DF_MAX_RECORD bytes; every offset and length is checked against the
** record's length before it is used, so any bytes read back give records
** or VQ_DATAFILE_CORRUPT.
**
** Tested by datafile_test.cc and fuzz/fuzz_datafile_runs.cc.
*/
#ifndef PLATFORM_DATAFILE_RUNFILE_H
#define PLATFORM_DATAFILE_RUNFILE_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "baseclass.h"
#include "sysfileio.h"

/* The largest record: 1 GiB. */
#define DF_MAX_RECORD ((uint32_t)1 << 30)
/* The tags of items. */
#define DF_TAG_NULL 0x80u
#define DF_TAG_COLLKEY 0x40u

/* What the records of one sorter hold. */
struct DfLayout {
  int fields = 0;
  std::vector<int> keyField;    /* per key: its field */
  std::vector<char> ascending;  /* per key */
  int keys() const { return (int)keyField.size(); }
  /* The bytes before the first field item. */
  size_t headBytes() const { return 4 + 4 * keyField.size(); }
};

inline uint32_t df_get32(const uint8_t* p) {
  uint32_t v;
  memcpy(&v, p, 4);
  return v;
}
inline void df_put32(uint8_t* p, uint32_t v) { memcpy(p, &v, 4); }

/* The order of records a and b by the keys of layout: negative, 0 or
** positive. Both records are checked or made by this layer. */
int df_compare(const DfLayout& layout, const uint8_t* a, const uint8_t* b);
/* A record with the leading 16 bytes of its normalized key: the sort
** keys encoded in order so that the bytes compare as the keys do (a null
** is 0x00; a value 0x01, then a text's bytes with 0x00 written 0x00 0xFF
** and 0x00 0x00 behind them, or a number's 8 bytes in unsigned order; a
** descending key's bytes inverted), taken as two big-endian words. Where
** two prefixes differ they order their records as df_compare does; where
** they are equal df_compare decides. */
struct DfKeyed {
  uint64_t hi, lo;
  const uint8_t* record;
};
/* The kind of each key's encoding, from every record's items: texts,
** whole numbers, numbers (as doubles), or none when the items mix kinds
** an encoding cannot order (the prefix then ends before that key). */
enum DfPrefixKind { DF_PREFIX_NONE, DF_PREFIX_TEXT, DF_PREFIX_WHOLE, DF_PREFIX_REAL };
std::vector<DfPrefixKind> df_prefix_kinds(const DfLayout& layout, const uint8_t* const* records, size_t count);
/* The prefix of a record under the kinds. */
void df_prefix(const DfLayout& layout, const std::vector<DfPrefixKind>& kinds, const uint8_t* record, DfKeyed* out);
/* The order of two keyed records: their prefixes, then df_compare. */
inline bool df_keyed_less(const DfLayout& layout, const DfKeyed& a, const DfKeyed& b) {
  if (a.hi != b.hi) return a.hi < b.hi;
  if (a.lo != b.lo) return a.lo < b.lo;
  return df_compare(layout, a.record, b.record) < 0;
}

/* The checks of a record of length bytes (its length word included) under
** layout: false with the reason in *why. */
bool df_check_record(const DfLayout& layout, const uint8_t* record, size_t length, std::string* why);
/* The field values of a record into slots (layout.fields of them). */
void df_decode(const DfLayout& layout, const uint8_t* record, VqbDatavar* slots);

/* Writes one run file into a directory, through a buffer. */
class DfRunWriter {
 public:
  ~DfRunWriter();
  /* Makes the file (np_fio_open_temp, prefix "vqsort-") and writes its
  ** head. false with *error. */
  bool open(const char* dir, const DfLayout& layout, std::string* error);
  bool write(const uint8_t* record, std::string* error);
  /* Where the next record written starts in the file. */
  uint64_t position() const { return written_ + buffer_.size(); }
  /* Writes what is buffered and closes the file; false with *error. */
  bool finish(std::string* error);
  const std::string& path() const { return path_; }
  /* After finish: the path, which the writer then forgets (the caller
  ** deletes the file). */
  std::string keep() {
    std::string p;
    p.swap(path_);
    return p;
  }
  /* Closes the file if open and deletes it. */
  void discard();

 private:
  bool put(const uint8_t* data, size_t size, std::string* error);
  bool flush(std::string* error);
  np_fio_file* file_ = nullptr;
  std::string path_;
  std::vector<uint8_t> buffer_;
  uint64_t written_ = 0; /* bytes handed to the file */
};

/* Reads the records of one run file in order. */
class DfRunReader {
 public:
  ~DfRunReader();
  /* Opens path (shared with other readers) and checks its head against
  ** layout: VQ_DATAFILE_OK or a code with *error. */
  int open(const char* path, const DfLayout* layout, std::string* error, size_t block = kDefaultBlock);
  /* The most bytes one read asks for unless open is told otherwise. */
  static constexpr size_t kDefaultBlock = (size_t)256 << 10;
  /* The next record into *record (valid until the next call): OK, END, or
  ** IO / CORRUPT with *error. */
  int next(const uint8_t** record, std::string* error);
  /* Makes the record starting at offset (a position the writer gave) the
  ** next one: within the buffered bytes at once, else by a seek, after
  ** which the buffer starts small and grows as reading goes on. OK, or IO
  ** / CORRUPT with *error. */
  int seek(uint64_t offset, std::string* error);

 private:
  /* At least want bytes from pos_ in the buffer: OK, END (fewer bytes
  ** left: *got says how many) or IO. */
  int fill(size_t want, size_t* got, std::string* error);
  np_fio_file* file_ = nullptr;
  std::string path_;
  const DfLayout* layout_ = nullptr;
  std::vector<uint8_t> buffer_;
  size_t pos_ = 0, len_ = 0;
  uint64_t left_ = 0; /* bytes of the file not yet in the buffer */
  uint64_t size_ = 0; /* bytes of the file */
  uint64_t base_ = 0; /* the file offset of buffer_[0] */
  size_t window_ = 0; /* the bytes the next read asks for */
  size_t block_ = kDefaultBlock; /* the most bytes one read asks for */
  bool eof_ = false;
};

#endif /* PLATFORM_DATAFILE_RUNFILE_H */
