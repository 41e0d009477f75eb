// Fuzzes the writing of the row log: the input gives a width W from 1 to 16
// (first byte) and values (NUL-ended texts of any bytes; a text that begins
// with byte 0x01 is a null value). The chunks go to a recording sink; none
// holds more than W characters unless one escape alone is wider, and read
// back through the row-log cursor they give the same values, with every
// invalid UTF-8 sequence as "?" (and an empty value as null, as the cursor
// reads an empty field).
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "event_row_log.h"
#include "mon_rowlog_pieces_test.h"
#include "mon_view.h"
#include "syschar.h"

namespace {

// The value as the log must give it back: invalid sequences as "?".
std::string cleaned(const std::string& s) {
  std::string out;
  size_t at = 0;
  while (at < s.size()) {
    uint32_t cp = 0;
    int n = np_uchar_toint(s.c_str() + at, &cp);
    if (n >= 1 && n <= 4) {
      out.append(s, at, (size_t)n);
      at += (size_t)n;
    } else {
      out += '?';
      at += n < 0 ? (size_t)-n : 1;
    }
  }
  return out;
}

// Characters of a chunk, an escape counting 2 as the writer counts it.
size_t units(const std::string& c) {
  size_t n = 0;
  for (size_t at = 0; at < c.size();) {
    uint32_t cp = 0;
    int size = np_uchar_toint(c.c_str() + at, &cp);
    at += size >= 1 ? (size_t)size : 1;
    n++;
  }
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  int width = 1 + data[0] % 16;
  std::vector<VqbString> values;
  size_t at = 1;
  while (at < size && values.size() < 64) {
    size_t start = at;
    while (at < size && data[at] != 0) at++;
    std::string text((const char*)data + start, at - start);
    at++;
    if (!text.empty() && text[0] == '\x01')
      values.push_back(VqbString());
    else
      values.push_back(VqbString(text));
  }
  if (values.empty()) return 0;
  std::vector<RowLogPiece> pieces;
  bool ok = writeRowLogChunks(values.data(), (int)values.size(), width, [&](int seq, const VqbString& c, bool) {
    if (seq != (int)pieces.size()) abort();
    if (units(c.str()) > (size_t)width && !(width < 2 && units(c.str()) == 2 && c.str()[0] == '\\')) abort();
    pieces.push_back({1, 1, c.str()});
    return true;
  });
  if (!ok || pieces.empty()) abort();
  MRowLogCursor* cursor = new MRowLogCursor(new RowLogPieces(pieces));
  if (cursor->open() != 1 || cursor->next() != 1) abort();
  if (cursor->getColumnCount() != (int)values.size() + 2) abort();
  for (size_t i = 0; i < values.size(); i++) {
    int column = (int)i + 2;
    if (values[i].isNull() || values[i].isEmpty()) {  // the cursor reads "" as null
      if (!cursor->isNull(column)) abort();
    } else if (cursor->isNull(column) || cursor->getString(column).str() != cleaned(values[i].str())) {
      abort();
    }
  }
  cursor->release();
  return 0;
}
