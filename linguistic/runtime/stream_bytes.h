// Test helper: stored objects assembled word by word, and the bytes an
// object's writer produces.
#ifndef PM_STREAM_BYTES_H
#define PM_STREAM_BYTES_H

#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "fs_frame.h"
#include "p_file.h"
#include "runtime_fixture.h"

// Little-endian u32 words and raw bytes, in order.
class Bytes {
 public:
  Bytes& u(uint32_t v) {
    for (int i = 0; i < 4; i++) s_ += (char)((v >> (8 * i)) & 0xFF);
    return *this;
  }
  Bytes& raw(const std::string& b) {
    s_ += b;
    return *this;
  }
  const std::string& str() const { return s_; }

 private:
  std::string s_;
};

// The values and the end mark 100000001 of a u32 sequence.
inline std::vector<uint32_t> seq(std::vector<uint32_t> v) {
  v.push_back(100000001u);
  return v;
}

// What write does to a fresh stream (its cookies ended before the close).
inline std::string written(const std::function<void(vstream*)>& write) {
  vstream* vs = p_fopen("written", "w");
  write(vs);
  end_cookie_fs(vs);
  p_fclose(vs);
  std::string bytes = Runtime::file_text_for_tests("written");
  p_remove("written");
  return bytes;
}

// Runs read over a stream holding bytes; its cookies are ended afterwards.
template <typename T>
T read_back(const std::string& bytes, const std::function<T(vstream*)>& read) {
  Runtime::put_file_for_tests("to read", bytes);
  vstream* vs = p_fopen("to read", "r");
  T result = read(vs);
  end_cookie_fs(vs);
  p_fclose(vs);
  return result;
}

#endif  // PM_STREAM_BYTES_H
