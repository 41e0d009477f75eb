// Fuzz target of vqmonrun's table reader (examples/vqmonrun_table.h): any
// bytes either read as a header and rows of its width or give an error
// that names a line; a table read is written back as CSV, every cell in
// quotes, and reads again to the same cells; every cell converts to a
// value of each field type or is refused, without a crash.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "../examples/vqmonrun_table.h"

namespace {

std::string quoted(const std::string& cell) {
  std::string out = "\"";
  for (char c : cell) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

std::string written(const std::vector<std::string>& cells) {
  std::string line;
  for (size_t i = 0; i < cells.size(); i++) line += (i ? "," : "") + quoted(cells[i]);
  return line + "\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  MonTable table;
  std::string why;
  if (!monReadTable(text, &table, &why)) {
    if (why.rfind("line ", 0) != 0) abort();
    return 0;
  }
  if (table.columns.empty() || table.rows.size() != table.quoted.size()) abort();
  std::string again = written(table.columns);
  for (const auto& row : table.rows) {
    if (row.size() != table.columns.size()) abort();
    again += written(row);
  }
  MonTable back;
  if (!monReadTable(again, &back, &why) || back.columns != table.columns || back.rows != table.rows) abort();
  VqbDatavar value;
  for (size_t r = 0; r < table.rows.size() && r < 64; r++)
    for (size_t c = 0; c < table.rows[r].size(); c++)
      for (int type : {VQB_TYPE_BOOL, VQB_TYPE_INT, VQB_TYPE_REAL, VQB_TYPE_TEXT, VQB_TYPE_DATE})
        if (monValueOf(table.rows[r][c], table.quoted[r][c], type, &value) && !value.isNull() &&
            value.type() != type)
          abort();
  return 0;
}
