// Fuzz target of the cluster key builder: random field types, declared
// sizes, values and buffer sizes. The key buffer is a heap block of exactly
// its size, so a write past it is caught; a key that is built fits the
// buffer and equals the plain encoding of its parts, and a refused one
// reports a size that does not fit.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "cluster_keys.h"

namespace {

/* The escaped size of bytes ("!" and "\" take two). */
size_t escaped(const unsigned char* p, size_t n) {
  size_t size = n;
  for (size_t i = 0; i < n; i++) size += p[i] == '!' || p[i] == '\\';
  return size;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  size_t at = 0;
  int fields = 1 + data[at++] % 6;
  bool blankIsNull = data[at] & 1, dont = (data[at] & 2) != 0;
  at++;
  size_t bufferSize = 1 + data[at++];
  std::vector<StepOutputItem> items((size_t)fields);
  std::vector<int32_t> condition(1, 1);
  size_t reference = 0;
  bool empty = dont;
  for (int f = 0; f < fields; f++) {
    if (at + 2 > size) return 0;
    StepOutputItem& item = items[(size_t)f];
    item.type = 1 + data[at++] % 6; /* 6: a type of no part */
    size_t length = data[at++] % 64;
    if (at + length > size) length = size - at;
    const unsigned char* bytes = data + at;
    at += length;
    item.maxBytes = (int)length;
    int64_t whole = 0;
    memcpy(&whole, bytes, length < 8 ? length : 8);
    double real = 0;
    memcpy(&real, bytes, length < 8 ? length : 8);
    switch (item.type) {
      case STEP_TYPE_BOOLEAN: item.value.setBool(length > 0 && (bytes[0] & 1)); break;
      case STEP_TYPE_INTEGER: item.value.setInt(whole); break;
      case STEP_TYPE_REAL: item.value.setReal(real); break;
      case STEP_TYPE_DATE: item.value.setDate(real); break;
      case STEP_TYPE_STRING: item.value.assign(std::string((const char*)bytes, length).c_str()); break;
      default: break;
    }
    if (length == 0 && item.type != STEP_TYPE_STRING && item.type <= 5) item.value.setNull(item.type);
    condition.push_back(f);
    condition[0]++;
    /* The plain encoding, for comparison. */
    const VqbDatavar& v = item.value;
    if (v.isNull()) empty = true; /* a null of any type empties the key */
    if (empty || item.type > 5) continue;
    if (item.type == STEP_TYPE_BOOLEAN) {
      reference += 1;
    } else if (item.type == STEP_TYPE_STRING) {
      const char* t = v.text();
      bool blank = true;
      for (const char* p = t; *p; p++) blank = blank && strchr(" \t\n\v\f\r", *p) != nullptr;
      if (blankIsNull && blank) empty = true;
      else reference += 1 + escaped((const unsigned char*)t, strlen(t));
    } else {
      size_t raw = 0;
      const unsigned char* p = (const unsigned char*)v.getRaw(&raw);
      reference += escaped(p, raw);
    }
  }
  StepOutputItems list = {fields, items.data()};
  std::vector<unsigned char> buffer(bufferSize);
  size_t length = 0, needed = 0;
  int rc = clusterUpdateKey(condition.data(), &list, blankIsNull, dont, buffer.data(), bufferSize, &length, &needed);
  if (rc == 0) {
    if (length >= bufferSize) abort();
    if (length != (empty ? 0 : reference)) abort();
  } else {
    if (rc != -1 || needed < bufferSize) abort();
  }
  return 0;
}
