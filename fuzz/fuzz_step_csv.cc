// Fuzz target of the step host's CSV reader of parent tables: any bytes
// either read as a typed table or give an error text that names a line and
// a column, leaving the table empty; a table read is walked whole, every
// cell of its field's kind, and written back and read again to the same
// row count. The same bytes read from a file in small blocks (records
// then span blocks) give the same rows, or the same refusal, read row by
// row raw (a canonical line is the very bytes the writer writes of its
// values) and read in runs of lines.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "stepengine.h"

namespace {

/* A row as the CSV writer writes it, without its line end. */
std::string written(const std::vector<VqbDatavar>& values) {
  std::string out;
  for (size_t f = 0; f < values.size(); f++) {
    if (f) out += ',';
    stepCsvCell(values[f], &out);
  }
  return out;
}

/* The file read in runs of lines: every line handed out is the writer's
** bytes of its row of the table, the rows that stop a run are the table's
** too, and the count and the refusal are the table's. */
void check_lines(const std::string& path, size_t size, const StepTable& whole, bool whole_ok, const std::string& why) {
  StepCsvReader reader;
  std::string error;
  if (!reader.openFile(path.c_str(), &error, 1 + size % 7)) return;
  std::vector<StepTable::Field> fields;
  if (!reader.readHeader(&fields, &error)) return;
  std::vector<VqbDatavar> values(fields.size()), expected(fields.size());
  std::vector<VqbDatavar*> slots;
  for (VqbDatavar& v : values) slots.push_back(&v);
  StepRawLine line;
  std::string scratch;
  size_t row = 0;
  int stop = StepRawRows::kLinesLimit;
  auto row_of = [&](size_t r) {
    for (size_t f = 0; f < fields.size(); f++) whole.cell(r, f, &expected[f]);
    return written(expected);
  };
  while (stop == StepRawRows::kLinesLimit || stop == StepRawRows::kLinesHeld) {
    const char* text = nullptr;
    size_t n = 0;
    uint64_t rows = reader.nextLines(slots.data(), nullptr, &line, 1 + row % 5, &scratch, &text, &n, &stop, &error);
    /* A run of several lines holds no quote, so no line end in a cell; a
    ** line alone may. */
    for (size_t at = 0, k = 0; k < rows; k++, row++) {
      const char* end = rows == 1 ? (n > 0 ? text + n - 1 : nullptr) : (const char*)memchr(text + at, '\n', n - at);
      if (end != nullptr && *end != '\n') abort();
      if (end == nullptr) abort();
      if (whole_ok && (row >= whole.rowCount() || std::string(text + at, end) != row_of(row))) abort();
      at = (size_t)(end - text) + 1;
    }
    if (stop == StepRawRows::kLinesHeld) {
      if (whole_ok && (row >= whole.rowCount() || written(values) != row_of(row))) abort();
      row++;
    }
  }
  bool ok = stop == StepRawRows::kLinesEnd;
  if (ok != whole_ok || (ok && row != whole.rowCount()) || (!ok && error != why)) abort();
}

/* The bytes as a file, read in blocks of block bytes: the same table and
** the same refusal as the text read whole. */
void check_blocks(const uint8_t* data, size_t size, const StepTable& whole, bool whole_ok, const std::string& why) {
  static int fd = memfd_create("fuzz_step_csv", 0);
  if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != (ssize_t)size) return;
  std::string path = "/proc/self/fd/" + std::to_string(fd), error;
  StepCsvReader reader;
  if (!reader.openFile(path.c_str(), &error, 1 + size % 13)) return;
  std::vector<StepTable::Field> fields;
  bool ok = reader.readHeader(&fields, &error);
  std::vector<VqbDatavar> values(fields.size());
  std::vector<VqbDatavar*> slots;
  for (VqbDatavar& v : values) slots.push_back(&v);
  size_t row = 0;
  int rc = 1;
  VqbDatavar cell;
  std::vector<unsigned char> all(fields.size(), 1);
  StepRawLine line;
  while (ok && (rc = reader.next(slots.data(), all.data(), &line, &error)) == 1) {
    if (whole_ok) {
      if (row >= whole.rowCount()) abort();
      for (size_t f = 0; f < fields.size(); f++) {
        whole.cell(row, f, &cell);
        if (cell.isNull() != values[f].isNull() || (!cell.isNull() && cell.compare(values[f]) != 0)) abort();
      }
    }
    if (line.text && std::string(line.text, line.size) != written(values)) abort();
    row++;
  }
  ok = ok && rc == 0;
  if (ok != whole_ok) abort();
  if (ok && row != whole.rowCount()) abort();
  if (!ok && error != why) abort();
  check_lines(path, size, whole, whole_ok, why);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StepTable table;
  std::string error;
  if (!stepReadCsv(reinterpret_cast<const char*>(data), size, &table, &error)) {
    if (error.rfind("line ", 0) != 0 || error.find(", column ") == std::string::npos) abort();
    if (table.fieldCount() != 0 || table.rowCount() != 0) abort();
    check_blocks(data, size, table, false, error);
    return 0;
  }
  check_blocks(data, size, table, true, error);
  if (table.fieldCount() == 0) abort();
  std::string again;
  for (size_t f = 0; f < table.fieldCount(); f++) {
    const StepTable::Field& field = table.field(f);
    if (field.name.find_first_of(",\"\r\n") != std::string::npos) return 0; /* not written back plainly */
    /* A first name that begins with a byte-order mark reads back without it. */
    if (f == 0 && field.name.compare(0, 3, "\xEF\xBB\xBF") == 0) return 0;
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
