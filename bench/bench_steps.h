// What the step benchmarks share: reading every value of a step's output
// row as a child step would, and stepping an SQLite query to its end with
// every column read.
#ifndef BENCH_STEPS_H
#define BENCH_STEPS_H

#include <sqlite3.h>
#include <stddef.h>

#include "stepengine.h"

namespace vqbench {

/* Reads every value of an output row the way a child step would. */
inline size_t touch_row(const StepOutputItems& items) {
  size_t sum = 0;
  for (int k = 0; k < items.count; k++) {
    size_t n = 0;
    const void* raw = items.items[k].value.getRaw(&n);
    sum += raw ? n + *(const unsigned char*)raw : 0;
  }
  return sum;
}

/* Steps a query to its end reading every column into *checksum; answers
** the rows (0 when it does not prepare). */
inline size_t step_query(sqlite3* db, const char* sql, size_t* checksum) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return 0;
  size_t rows = 0;
  int columns = sqlite3_column_count(st);
  while (sqlite3_step(st) == SQLITE_ROW) {
    rows++;
    for (int c = 0; c < columns; c++) {
      switch (sqlite3_column_type(st, c)) {
        case SQLITE_INTEGER: *checksum += (size_t)sqlite3_column_int64(st, c); break;
        case SQLITE_FLOAT: *checksum += (size_t)sqlite3_column_double(st, c); break;
        case SQLITE_TEXT: *checksum += (size_t)sqlite3_column_bytes(st, c) + *sqlite3_column_text(st, c); break;
        default: break;
      }
    }
  }
  sqlite3_finalize(st);
  return rows;
}

}  // namespace vqbench

#endif  // BENCH_STEPS_H
