// Fuzz target of vqeng's CSV reader (examples/vqeng_csv.h): any bytes read
// as records or end in a refusal that names a line, within the record
// limit the first byte chooses (a small one or the default); the records
// read, written back by vqeng's writer, read again to the same cells.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "../examples/vqeng_csv.h"

namespace {

// The records of text up to the end or a refusal; false for a refusal.
bool read_all(const std::string& text, size_t limit, std::vector<std::vector<std::string>>* records) {
  if (text.empty()) return true;
  FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
  if (!f) abort();
  EngCsvReader reader(f, limit);
  std::vector<std::string> cells;
  std::string why;
  int rc;
  while ((rc = reader.next(&cells, records->empty() ? 0 : (*records)[0].size(), &why)) == 1) {
    size_t bytes = cells.size() - 1;
    for (const std::string& c : cells) bytes += c.size();
    if (bytes > limit) abort();
    records->push_back(cells);
  }
  fclose(f);
  if (rc == -1 && why.rfind("line ", 0) != 0) abort();
  return rc == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t limit = size > 0 && (data[0] & 1) ? 1 + data[0] % 97 : EngCsvReader::kDefaultRecordBytes;
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::vector<std::string>> records;
  if (!read_all(text, limit, &records)) return 0;
  std::string again;
  for (const auto& r : records) again += engCsvLine(r);
  std::vector<std::vector<std::string>> back;
  if (!read_all(again, EngCsvReader::kDefaultRecordBytes, &back) || back != records) abort();
  return 0;
}
