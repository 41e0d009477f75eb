/*
** The spool of rows read back last to first (row_spool.h). A row is its
** bytes, then its length in 4 bytes (little-endian), so that a block is
** walked from its end.
*/
#include "row_spool.h"

#include <string.h>

RowSpool::~RowSpool() { drop(); }

// Clearing file_ and path_ makes a second call do nothing, so the destructor may follow a reset.
void RowSpool::drop() {
  if (file_) np_fio_close(file_);
  file_ = nullptr;
  if (!path_.empty()) np_fio_delete(path_.c_str());
  path_.clear();
}

void RowSpool::reset(const std::string& dir) {
  drop();
  dir_ = dir;
  fileSize_ = 0;
  blocks_.clear();
  buffer_.clear();
  readBlock_ = readAt_ = 0;
  reading_ = false;
  count_ = 0;
  error_.clear();
}

bool RowSpool::writeBlock() {
  // The file is made at the first full block, so rows that fit in one block never touch the disk.
  if (file_ == nullptr) {
    char path[4096];
    int rc = np_fio_open_temp(dir_.c_str(), "joinspool_", &file_, path, sizeof path);
    if (rc != 0) {
      error_ = std::string("The join's spool file could not be made in ") + (dir_.empty() ? "." : dir_) + ": " +
               np_fio_errdesc(rc);
      return false;
    }
    path_ = path;
  }
  size_t written = 0;
  int rc = np_fio_write(file_, buffer_.data(), buffer_.size(), &written);
  // A short write fails the spool even when rc is 0; NP_FIO_IO then supplies the error text.
  if (rc != 0 || written != buffer_.size()) {
    int cause = rc != 0 ? np_fio_last_cause() : NP_FIO_CAUSE_NONE;
    error_ = "The join's spool file \"" + path_ + "\" could not be written: " +
             (cause == NP_FIO_CAUSE_NOSPACE    ? "no space is left on the device"
              : cause == NP_FIO_CAUSE_TOOLARGE ? "the file would grow beyond the file size limit"
                                               : np_fio_errdesc(rc ? rc : NP_FIO_IO));
    return false;
  }
  // Recorded only once wholly written, at the file's size before it: blocks of 1000 and 900 bytes
  // get offsets 0 and 1000.
  blocks_.push_back({fileSize_, buffer_.size()});
  fileSize_ += buffer_.size();
  buffer_.clear();
  return true;
}

bool RowSpool::add(const char* bytes, size_t size) {
  if (size > UINT32_MAX) {
    error_ = "A row of the join is too long for its spool file";
    return false;
  }
  // The 4 is the row's length field. An empty buffer is not written out, so a row longer than
  // kBlock goes in alone and the next add writes it.
  if (buffer_.size() + size + 4 > kBlock && !buffer_.empty() && !writeBlock()) return false;
  buffer_.append(bytes, size);
  uint32_t n = (uint32_t)size;
  unsigned char length[4] = {(unsigned char)n, (unsigned char)(n >> 8), (unsigned char)(n >> 16),
                             (unsigned char)(n >> 24)};
  buffer_.append((const char*)length, 4);
  count_++;
  return true;
}

bool RowSpool::loadBlock(size_t index) {
  const Block& b = blocks_[index];
  // Overwrites the rows of the block just finished, which ends the validity of pointers previous
  // gave out.
  buffer_.resize(b.size);
  size_t got = 0;
  int rc = np_fio_seek(file_, (int64_t)b.offset, NP_FIO_SEEK_SET, nullptr);
  if (rc == 0) rc = np_fio_read(file_, buffer_.data(), b.size, &got);
  if (rc != 0 || got != b.size) {
    error_ = "The join's spool file \"" + path_ + "\" could not be read: " + np_fio_errdesc(rc ? rc : NP_FIO_IO);
    return false;
  }
  readAt_ = b.size;
  return true;
}

bool RowSpool::previous(const char** bytes, size_t* size) {
  if (!reading_) {
    /* The block being filled is the last: it is read where it is. */
    reading_ = true;
    // One past the last written block stands for the one in memory, so the first decrement below
    // loads the newest from the file.
    readBlock_ = blocks_.size();
    readAt_ = buffer_.size();
  }
  while (readAt_ == 0) {
    if (readBlock_ == 0) return false;
    if (!loadBlock(--readBlock_)) return false;
  }
  const unsigned char* end = (const unsigned char*)buffer_.data() + readAt_;
  uint32_t n = (uint32_t)end[-4] | (uint32_t)end[-3] << 8 | (uint32_t)end[-2] << 16 | (uint32_t)end[-1] << 24;
  // The row's start is also the end of the row before it. With "abc" then "de" buffered, readAt_
  // goes from 13 to 7, then to 0.
  readAt_ -= 4 + (size_t)n;
  *bytes = buffer_.data() + readAt_;
  *size = n;
  return true;
}
