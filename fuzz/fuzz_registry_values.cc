// Fuzzes the reader of the per-user registry's values files: any text, any
// name drawn from its first line, and buffers of several sizes. A value
// read is always terminated, fits its buffer and is a prefix of the value
// read into a larger buffer.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  const char* eol = static_cast<const char*>(memchr(text, '\n', size));
  std::string name = eol != nullptr ? std::string(text, (size_t)(eol - text)) : std::string("logfile");
  name = name.substr(0, strnlen(name.c_str(), name.size()));
  char big[2048], small[17];
  memset(big, 'x', sizeof big);
  memset(small, 'x', sizeof small);
  int rc_big = vq_reg_find_value(text, size, name.c_str(), big, sizeof big);
  int rc_small = vq_reg_find_value(text, size, name.c_str(), small, sizeof small);
  if (rc_big != rc_small) abort();
  if (memchr(big, '\0', sizeof big) == nullptr || memchr(small, '\0', sizeof small) == nullptr) abort();
  if (rc_big != 0 && (big[0] != '\0' || small[0] != '\0')) abort();
  if (strncmp(big, small, strlen(small)) != 0) abort();
  if (vq_reg_find_value(text, size, name.c_str(), nullptr, 0) != rc_big) abort();
  return 0;
}
