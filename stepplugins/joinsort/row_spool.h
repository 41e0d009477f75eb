/*
** A spool of rows read back last to first: the sorted merge of the join
** finds its pairs in the order of the keys, which is the order of the
** rows, and delivers them from the last pair to the first, the order its
** sorted way gives. Rows (byte strings) are packed into blocks of 1 MiB,
** each row followed by its length; full blocks go to a temporary file
** of mode 0600 (removed with the spool, as the datafile layer's run files
** are) and are read back by their offsets, the last block never leaving
** memory. The memory
** is two blocks, whatever the number of rows; a row longer than a block
** has a block of its own. Tested through the join by dts_join_test.cc.
*/
#ifndef STEPPLUGINS_JOINSORT_ROW_SPOOL_H
#define STEPPLUGINS_JOINSORT_ROW_SPOOL_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "sysfileio.h"

class RowSpool {
 public:
  RowSpool() = default;
  ~RowSpool();
  RowSpool(const RowSpool&) = delete;
  RowSpool& operator=(const RowSpool&) = delete;

  /* Forgets every row; dir is where full blocks go (the empty text: the
  ** working folder). */
  void reset(const std::string& dir);
  /* Appends a row of size bytes; false with errorText when a block could
  ** not be written. */
  bool add(const char* bytes, size_t size);
  uint64_t count() const { return count_; }
  /* The next row going backwards, from the last added: true with *bytes
  ** and *size (valid until the next call), false at the first row's end or
  ** on a failure (errorText then not empty). No add after the first call. */
  bool previous(const char** bytes, size_t* size);
  const std::string& errorText() const { return error_; }

 private:
  static constexpr size_t kBlock = (size_t)1 << 20;
  bool writeBlock();
  bool loadBlock(size_t index);
  /* Closes and removes the file. */
  void drop();

  std::string dir_;
  np_fio_file* file_ = nullptr;
  std::string path_;
  uint64_t fileSize_ = 0;
  struct Block {
    uint64_t offset;
    size_t size;
  };
  std::vector<Block> blocks_; /* the blocks written, in order */
  std::string buffer_;        /* the block being filled, then the block being read */
  size_t readBlock_ = 0;      /* reading: blocks_ index of buffer_ + 1; 0: the last block */
  size_t readAt_ = 0;         /* reading: the end of the next row in buffer_ */
  bool reading_ = false;
  uint64_t count_ = 0;
  std::string error_;
};

#endif /* STEPPLUGINS_JOINSORT_ROW_SPOOL_H */
