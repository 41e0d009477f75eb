// Work tables: 100 000 rows of 5 text columns appended to a work table and
// read back through a table cursor, against the same rows through a bare
// prepared SQLite INSERT in transactions of 1000 rows and a SELECT of all
// rows, in a file with the same settings (WAL, synchronous NORMAL), in the
// same run. Prints rows per second of both and their ratio.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <sqlite3.h>

#include <chrono>
#include <string>
#include <vector>

#include "worktable.h"

namespace {

constexpr int k_rows = 100000;
constexpr int k_cols = 5;

double now_s() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

/* The cell texts of row r. */
void cells(int r, std::vector<std::string>* out) {
  // Row 7 gives "value 7/0" to "value 7/4". The vector must already hold k_cols strings, as they
  // are assigned in place.
  for (int c = 0; c < k_cols; c++) (*out)[(size_t)c] = "value " + std::to_string(r) + "/" + std::to_string(c);
}

}  // namespace

int main() {
  char tmpl[] = "/tmp/vq_bench_worktable_XXXXXX";
  if (mkdtemp(tmpl) == nullptr) return 1;
  std::string dir = tmpl;
  std::vector<std::string> row((size_t)k_cols);

  /* The work table. */
  VqbString error;
  VqWorkTableManager* m = vqwtCreateManager("bench", dir.c_str(), &error);
  // The comma operator discards what fprintf returns, so the exit code is 1.
  if (m == nullptr) return fprintf(stderr, "%s\n", error.c_str()), 1;
  // The time covers creating the table, naming its columns and finish, just as the bare loop's
  // time covers CREATE TABLE.
  double t = now_s();
  VqWorkTable* table = m->createTable(k_cols, &error);
  if (table == nullptr) return fprintf(stderr, "%s\n", error.c_str()), 1;
  for (int c = 0; c < k_cols; c++) table->setColumn(c, ("COL" + std::to_string(c)).c_str(), VQWT_TYPE_TEXT);
  std::vector<VqbDatavar> values((size_t)k_cols);
  for (int r = 0; r < k_rows; r++) {
    cells(r, &row);
    for (int c = 0; c < k_cols; c++) values[(size_t)c].assign(row[(size_t)c].c_str());
    if (!table->appendRow(values.data())) return fprintf(stderr, "%s\n", table->lastError().c_str()), 1;
  }
  if (!table->finish()) return 1;
  double write_ours = now_s() - t;
  // The URI is fetched while the table is still held; after release it is all that is needed to
  // open the cursor through the manager.
  VqbString uri = table->uri();
  table->release();
  t = now_s();
  VqWorkTableCursor* cursor = m->openCursor(uri.c_str(), 0, &error);
  if (cursor == nullptr) return fprintf(stderr, "%s\n", error.c_str()), 1;
  int read = 0;
  size_t bytes = 0;
  while (cursor->fetch(values.data()) == 1) read++, bytes += strlen(values[0].text());
  cursor->close();
  double read_ours = now_s() - t;
  m->release();
  if (read != k_rows) return fprintf(stderr, "read %d rows\n", read), 1;

  /* The bare loop. */
  sqlite3* db = nullptr;
  if (sqlite3_open((dir + "/bare.db").c_str(), &db) != SQLITE_OK) return 1;
  sqlite3_busy_timeout(db, 10000);
  sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  t = now_s();
  sqlite3_exec(db, "CREATE TABLE t (_r INTEGER PRIMARY KEY, c0 TEXT, c1 TEXT, c2 TEXT, c3 TEXT, c4 TEXT)", nullptr,
               nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO t (c0, c1, c2, c3, c4) VALUES (?, ?, ?, ?, ?)", -1, &st, nullptr);
  for (int r = 0; r < k_rows; r++) {
    // Row 0 opens a transaction and row 999 commits it. The last row, 99999, also commits, so
    // k_rows must remain a multiple of 1000 or the tail would be left uncommitted.
    if (r % 1000 == 0) sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    cells(r, &row);
    // SQLITE_TRANSIENT makes SQLite take its own copy of the text. Parameters count from 1, hence
    // c + 1.
    for (int c = 0; c < k_cols; c++) sqlite3_bind_text(st, c + 1, row[(size_t)c].c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(st) != SQLITE_DONE) return 1;
    // A statement that has been stepped must be reset before new values can be bound to it.
    sqlite3_reset(st);
    if (r % 1000 == 999) sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }
  sqlite3_finalize(st);
  double write_bare = now_s() - t;
  t = now_s();
  // _r is the table's integer primary key, so this order follows the rowid and needs no sort.
  sqlite3_prepare_v2(db, "SELECT c0, c1, c2, c3, c4 FROM t ORDER BY _r", -1, &st, nullptr);
  int bare_read = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    bare_read++;
    bytes += strlen((const char*)sqlite3_column_text(st, 0));
    // The other columns are fetched only so that their text is produced as well.
    for (int c = 1; c < k_cols; c++) sqlite3_column_text(st, c);
  }
  sqlite3_finalize(st);
  double read_bare = now_s() - t;
  sqlite3_close(db);
  if (bare_read != k_rows) return 1;

  // Both sides handle the same rows, so the seconds divide the other way round: 0.5 s bare against
  // 1.0 s here gives 0.50, and above 1 the work table is faster.
  printf("work table append: %.0f rows/s; bare SQLite insert: %.0f rows/s; ratio %.2f\n", k_rows / write_ours,
         k_rows / write_bare, write_bare / write_ours);
  printf("work table cursor: %.0f rows/s; bare SQLite select: %.0f rows/s; ratio %.2f\n", k_rows / read_ours,
         k_rows / read_bare, read_bare / read_ours);
  printf("(%d rows of %d text columns, transactions of 1000 rows; %zu bytes checked)\n", k_rows, k_cols, bytes);
  return system(("rm -rf '" + dir + "'").c_str()) == 0 ? 0 : 1;
}
