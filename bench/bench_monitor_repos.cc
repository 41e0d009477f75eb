// The monitoring repository's SQLite back end on a repository file in a
// temporary directory, against raw SQLite3 on the same file in the same run:
//  - 100 000 single-row INSERTs through MonitorRepository::execute with four
//    bound parameters inside one transaction, against one sqlite3 statement
//    prepared once and re-executed for the same rows (the back end prepares
//    every statement with parameters anew);
//  - reading 1 000 000 rows through openQuery and getString, against
//    sqlite3_step and sqlite3_column_text on the same statement, and reading
//    them a second time after reset, from the cursor's cache.
// Prints rows per second of each and the ratios.
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "bench_rates.h"
#include "mon_repos.h"

using vqbench::print_ratio;
using vqbench::RateReporter;

namespace {

constexpr int k_inserts = 100000;
// Must equal the 1000000 written out in the statement that fills R: the read benchmarks multiply
// by this constant and do not count the rows they get.
constexpr int k_reads = 1000000;

struct Fixture {
  std::string dir, path;
  MonitorRepository* repo = nullptr;
  Fixture() {
    // mkdtemp changes this text in place, so it has to be a writable array.
    char tmpl[] = "/tmp/vq_bench_monrepos_XXXXXX";
    dir = mkdtemp(tmpl);
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1); /* no trace log */
    path = dir + "/bench.vqrepo";
    VqbString error;
    repo = MonitorRepository::open(MON_OPEN_CREATE_FILE, VqbString(path.c_str()), VqbString(""), error);
    if (repo == nullptr) {
      fprintf(stderr, "open: %s\n", error.c_str());
      exit(1);
    }
    // The last argument is the number of bound parameters that follow, none here. W is written by
    // the repository and P, with the same columns, by the peer, so neither works on rows the other
    // left.
    repo->execute(false, VqbString("CREATE TABLE W (A INTEGER, B TEXT, C REAL, D TEXT)"), nullptr, 0);
    repo->execute(false, VqbString("CREATE TABLE P (A INTEGER, B TEXT, C REAL, D TEXT)"), nullptr, 0);
    /* the rows read: one INSERT ... SELECT of a counting query */
    repo->execute(false,
                  VqbString("CREATE TABLE R AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                            "WHERE i < 1000000) SELECT i AS A, 'row ' || i AS B FROM n"),
                  nullptr, 0);
  }
  // Closes the repository before deleting the directory that holds its file. The error_code
  // overload keeps a failed removal from throwing out of the destructor.
  ~Fixture() {
    repo->close();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

// The first call builds the file; later calls return the same one, so tables W, P and R are shared
// by all runs of the benchmarks.
Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_RepositoryInsert(benchmark::State& state) {
  MonitorRepository* repo = fixture().repo;
  VqbString sql("INSERT INTO W VALUES (?, ?, ?, ?)");
  // Passed by address to each execute. b and d are set once, while a and c take new values for
  // every row.
  VqbDatavar a, b, c, d;
  b.assign("a text of the row");
  d.assign("another text");
  for (auto _ : state) {
    // Each iteration starts from an empty table, or W would grow by 100 000 rows a time. The
    // deletion is inside the timed loop and before the transaction, as it is in the peer.
    repo->execute(false, VqbString("DELETE FROM W"), nullptr, 0);
    // Without a transaction around the loop each INSERT would be committed by itself, and the time
    // would be mostly that of the commits.
    repo->beginTransaction();
    for (int i = 0; i < k_inserts; i++) {
      a.setInt(i);
      c.setReal(i * 0.5);
      if (!repo->execute(false, sql, nullptr, 4, &a, &b, &c, &d)) state.SkipWithError("insert");
    }
    repo->endTransaction(true);
  }
  state.SetItemsProcessed(state.iterations() * k_inserts);
}

void BM_PeerPreparedInsert(benchmark::State& state) {
  sqlite3* db = nullptr;
  sqlite3_open(fixture().path.c_str(), &db);
  // The repository keeps its own connection to this file open, so a lock held there is waited for
  // up to 10 seconds before SQLite reports it as busy.
  sqlite3_busy_timeout(db, 10000);
  sqlite3_stmt* insert = nullptr;
  // Outside the timed loop, so the peer pays for compiling the statement once and not per row.
  sqlite3_prepare_v2(db, "INSERT INTO P VALUES (?, ?, ?, ?)", -1, &insert, nullptr);
  for (auto _ : state) {
    sqlite3_exec(db, "DELETE FROM P; BEGIN TRANSACTION", nullptr, nullptr, nullptr);
    for (int i = 0; i < k_inserts; i++) {
      sqlite3_bind_int64(insert, 1, i);
      // SQLITE_TRANSIENT makes SQLite take its own copy of the text at each bind, though a literal
      // would outlive the statement.
      sqlite3_bind_text(insert, 2, "a text of the row", -1, SQLITE_TRANSIENT);
      sqlite3_bind_double(insert, 3, i * 0.5);
      sqlite3_bind_text(insert, 4, "another text", -1, SQLITE_TRANSIENT);
      if (sqlite3_step(insert) != SQLITE_DONE) state.SkipWithError("insert");
      // A statement that has been stepped must be reset before new values can be bound to it;
      // otherwise the next sqlite3_bind call fails.
      sqlite3_reset(insert);
    }
    sqlite3_exec(db, "COMMIT TRANSACTION", nullptr, nullptr, nullptr);
  }
  // Finalized first, because sqlite3_close refuses to close a connection that still has prepared
  // statements.
  sqlite3_finalize(insert);
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * k_inserts);
}

void BM_RepositoryRead(benchmark::State& state) {
  MonitorRepository* repo = fixture().repo;
  size_t bytes = 0;
  for (auto _ : state) {
    // Opened in every iteration, so the time includes opening the query. Columns count from 0: the
    // getString(1) below reads B, such as 'row 7' for A = 7.
    DmonCursor* cursor = repo->openQuery(false, VqbString("SELECT A, B FROM R"), 0);
    while (cursor->next() == 1) bytes += cursor->getString(1).length();
    cursor->release();
  }
  benchmark::DoNotOptimize(bytes);
  state.SetItemsProcessed(state.iterations() * k_reads);
}

void BM_RepositoryReadAgainFromCache(benchmark::State& state) {
  MonitorRepository* repo = fixture().repo;
  DmonCursor* cursor = repo->openQuery(false, VqbString("SELECT A, B FROM R"), 0);
  cursor->reset(); /* caches every row once */
  size_t bytes = 0;
  for (auto _ : state) {
    // The previous iteration read to the end, so the cursor has to go back to the first row;
    // without this the loop below would find no rows.
    cursor->reset();
    while (cursor->next() == 1) bytes += cursor->getString(1).length();
  }
  cursor->release();
  benchmark::DoNotOptimize(bytes);
  state.SetItemsProcessed(state.iterations() * k_reads);
}

void BM_PeerStepRead(benchmark::State& state) {
  sqlite3* db = nullptr;
  sqlite3_open(fixture().path.c_str(), &db);
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(db, "SELECT A, B FROM R", -1, &select, nullptr);
  size_t bytes = 0;
  // The statement is prepared once, before the timing. B is never NULL in R, since it is built as
  // 'row ' || i, so its text goes to strlen unchecked.
  for (auto _ : state) {
    while (sqlite3_step(select) == SQLITE_ROW) bytes += strlen((const char*)sqlite3_column_text(select, 1));
    // Rewinds the statement so that the next iteration reads all of R again.
    sqlite3_reset(select);
  }
  sqlite3_finalize(select);
  sqlite3_close(db);
  benchmark::DoNotOptimize(bytes);
  state.SetItemsProcessed(state.iterations() * k_reads);
}

BENCHMARK(BM_RepositoryInsert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerPreparedInsert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepositoryRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepositoryReadAgainFromCache)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerStepRead)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Creating the million rows of R happens here, before any benchmark runs.
  fixture();
  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  print_ratio(reporter, "repository INSERT, 4 parameters", "k/s", 1e3, "BM_RepositoryInsert",
              "BM_PeerPreparedInsert", "sqlite3 prepared once");
  print_ratio(reporter, "repository read, getString", "k/s", 1e3, "BM_RepositoryRead", "BM_PeerStepRead",
              "sqlite3_step + column_text");
  // Set against the same peer as the first read, so the two ratios can be compared directly.
  print_ratio(reporter, "repository read again, from cache", "k/s", 1e3, "BM_RepositoryReadAgainFromCache",
              "BM_PeerStepRead", "sqlite3_step + column_text");
  return 0;
}
