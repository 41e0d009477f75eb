// Fuzz target of the step host's CSV reader of parent tables: any bytes
// either read as a typed table or give an error text that names a line and
// a column, leaving the table empty; a table read is walked whole, every
// cell of its field's kind, and written back and read again to the same
// row count.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "stepengine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StepTable table;
  std::string error;
  if (!stepReadCsv(reinterpret_cast<const char*>(data), size, &table, &error)) {
    if (error.rfind("line ", 0) != 0 || error.find(", column ") == std::string::npos) abort();
    if (table.fieldCount() != 0 || table.rowCount() != 0) abort();
    return 0;
  }
  if (table.fieldCount() == 0) abort();
  std::string again;
  for (size_t f = 0; f < table.fieldCount(); f++) {
    const StepTable::Field& field = table.field(f);
    if (field.name.find_first_of(",\"\r\n") != std::string::npos) return 0; /* not written back plainly */
    again += (f ? "," : "") + field.name + ":" + stepTypeName(field.type);
    if (field.maxBytes > 0) again += "(" + std::to_string(field.maxBytes) + ")";
  }
  again += "\n";
  VqbDatavar v;
  for (size_t r = 0; r < table.rowCount(); r++) {
    for (size_t f = 0; f < table.fieldCount(); f++) {
      table.cell(r, f, &v);
      if (v.type() != table.field(f).type) abort();
      if (f) again += ",";
      if (v.isNull()) continue;
      std::string t = stepValueText(v);
      again += "\"";
      for (char c : t) again += c == '"' ? std::string("\"\"") : std::string(1, c);
      again += "\"";
    }
    again += "\n";
  }
  StepTable back;
  if (!stepReadCsv(again.data(), again.size(), &back, &error)) abort();
  if (back.rowCount() != table.rowCount() || back.fieldCount() != table.fieldCount()) abort();
  return 0;
}
