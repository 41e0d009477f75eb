// The monitoring repository's reads on a repository file of 100 000
// executions, each with 3 trigger counts and 2 properties (of its first
// rule), against their peers in the same run:
//  - listExecutionHistory with properties, every cell read through
//    getString, against the same statement text (as the repository built
//    it) run with sqlite3_prepare_v2 and sqlite3_step, every cell read with
//    sqlite3_column_text;
//  - listReportGroupResults over a week of those executions, through the
//    resource manager and the copy into the repository's cache cursor,
//    against the manager's own query read directly from its cursor.
// Prints rows per second of each and the ratios: what the cursor and copy
// layers cost.
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "bench_rates.h"
#include "mon_repos.h"
#include "mon_repos_double_test.h"
#include "repoassets.h"

using vqbench::print_ratio;
using vqbench::RateReporter;

namespace {

constexpr int k_executions = 100000;
// Dates are counted in days here, so a minute is 1/1440. The seed takes this value through
// std::to_string, which writes six decimals: the step in the file is 0.000694, and execution 100
// 000 falls on day 69.4, well past k_week_end.
constexpr double k_minute = 1.0 / 1440.0; /* executions are a minute apart */
// With that step, days 20 to 27 hold executions 28 819 to 38 904 (20 / 0.000694 = 28 818.4 and 27
// / 0.000694 = 38 904.9), about a tenth of the history.
constexpr double k_week_start = 20.0, k_week_end = 27.0;

/* Keeps the text of the statement the repository builds. */
class StatementRecorder final : public MonReposDouble {
 public:
  std::string sql;
  // Quotes the bare table name with no prefix, so that the recorded text also runs on a plain
  // sqlite3 connection to the file.
  VqbString qualifyName(const char* table, bool) override { return VqbString((std::string("\"") + table + "\"").c_str()); }
  // Returns no cursor, so nothing is run. A later call replaces the text, and the parameters are
  // dropped, so the text can be run alone only if the recorded call binds none.
  DmonCursor* openQuery(bool, const VqbString& text, int, ...) override {
    sql = text.str();
    return nullptr;
  }
};

// Set up in a fixed order: the repository creates the file, a plain connection fills it, and the
// manager is created on the filled file. A failure to open or to seed ends the program.
struct Fixture {
  std::string dir, path, history;
  MonitorRepository* repo = nullptr;
  RepositoryResourceManager* manager = nullptr;
  long long historyRows = 0, weekRows = 0;
  Fixture() {
    // An array and not a pointer to a literal, because mkdtemp writes the directory's name over
    // the X characters.
    char tmpl[] = "/tmp/vq_bench_monreads_XXXXXX";
    dir = mkdtemp(tmpl);
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1); /* no trace log */
    path = dir + "/bench.vqrepo";
    VqbString error;
    // The tables have to exist after this call: the seed inserts into MJOB, RULE, EXEC and the
    // others without creating them.
    repo = MonitorRepository::open(MON_OPEN_CREATE_FILE, VqbString(path.c_str()), VqbString(""), error);
    if (repo == nullptr) {
      fprintf(stderr, "open: %s\n", error.c_str());
      exit(1);
    }
    // EXEC is filled before TRIG and EXPROP, which select from it. Execution 10, for example, gets
    // date 0.00694 and 1010 rows, the trigger counts 10 % 7 = 3, 10 % 5 = 0 and 10 % 3 = 1 for
    // rules 1 to 3, and the properties 'file 10' and '1010' under rule 1. In all that makes 300
    // 000 TRIG rows and 200 000 EXPROP rows.
    std::string seed =
        "INSERT INTO MJOB (JB_ID, JB_DESC, JB_CODE) VALUES (1, 'Daily', 'D1');"
        "INSERT INTO RULE (RU_ID, RU_DESC, RU_TYPE) VALUES (1, 'Zip present', 'ROW'), (2, 'City count', 'GROUP'),"
        " (3, 'Name case', 'ROW');"
        "INSERT INTO JBRUME VALUES (1, 1, 2, 1, 1.0), (2, 1, 3, 1, 0.5), (3, 1, 4, 1, 2.0);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
        std::to_string(k_executions) +
        ") INSERT INTO EXEC (EX_ID, JB_ID, EX_DATE, EX_DESC, EX_USER, GRP_ID, EX_RESLT, EX_NROWS)"
        " SELECT i, 1, i * " + std::to_string(k_minute) + ", 'run ' || i, 'ann', 1, 'done', 1000 + i FROM n;"
        "INSERT INTO TRIG SELECT EX_ID, 1, EX_ID % 7 FROM EXEC;"
        "INSERT INTO TRIG SELECT EX_ID, 2, EX_ID % 5 FROM EXEC;"
        "INSERT INTO TRIG SELECT EX_ID, 3, EX_ID % 3 FROM EXEC;"
        "INSERT INTO EXPROP SELECT EX_ID, 1, 'source', 'file ' || EX_ID FROM EXEC;"
        "INSERT INTO EXPROP SELECT EX_ID, 1, 'rows', CAST(EX_NROWS AS TEXT) FROM EXEC;";
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    char* msg = nullptr;
    // sqlite3_exec stops at the first statement that fails and leaves its message in msg.
    if (sqlite3_exec(db, seed.c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
      fprintf(stderr, "seed: %s\n", msg);
      exit(1);
    }
    sqlite3_close(db);
    StatementRecorder recorder;
    // The arguments must stay the same as in BM_ExecutionHistory, or the peer would time a
    // different statement.
    recorder.listExecutionHistory(nullptr, nullptr, false, true);
    history = recorder.sql;
    manager = createRepositoryResourceManager(VqbString(path.c_str()));
  }
  // The manager and the repository let go of the file before its directory is deleted. remove_all
  // with an error_code reports a failure there without throwing out of the destructor.
  ~Fixture() {
    manager->release();
    repo->close();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

// Built at the first call and shared by the benchmarks, so the file is seeded once; the destructor
// runs when the program exits normally.
Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_ExecutionHistory(benchmark::State& state) {
  MonitorRepository* repo = fixture().repo;
  size_t bytes = 0;
  long long rows = 0;
  for (auto _ : state) {
    DmonCursor* cursor = repo->listExecutionHistory(nullptr, nullptr, false, true);
    if (cursor == nullptr) {
      state.SkipWithError(repo->getLastError().c_str());
      return;
    }
    int columns = cursor->getColumnCount();
    while (cursor->next() == 1) {
      for (int i = 0; i < columns; i++) bytes += cursor->getString(i).length();
      rows++;
    }
    cursor->release();
  }
  benchmark::DoNotOptimize(bytes);
  // rows has grown over all iterations, so it is not multiplied by their number.
  state.SetItemsProcessed(rows);
}

void BM_PeerExecutionHistory(benchmark::State& state) {
  sqlite3* db = nullptr;
  sqlite3_open(fixture().path.c_str(), &db);
  size_t bytes = 0;
  long long rows = 0;
  for (auto _ : state) {
    sqlite3_stmt* select = nullptr;
    // Prepared inside the timed loop, because the repository's side also opens its query anew in
    // each iteration.
    if (sqlite3_prepare_v2(db, fixture().history.c_str(), -1, &select, nullptr) != SQLITE_OK) {
      state.SkipWithError(sqlite3_errmsg(db));
      return;
    }
    int columns = sqlite3_column_count(select);
    while (sqlite3_step(select) == SQLITE_ROW) {
      for (int i = 0; i < columns; i++) {
        const unsigned char* text = sqlite3_column_text(select, i);
        // sqlite3_column_text gives a null pointer for an SQL NULL, which strlen must not receive.
        if (text != nullptr) bytes += strlen((const char*)text);
      }
      rows++;
    }
    sqlite3_finalize(select);
  }
  sqlite3_close(db);
  benchmark::DoNotOptimize(bytes);
  state.SetItemsProcessed(rows);
}

void BM_ReportGroupResults(benchmark::State& state) {
  MonitorRepository* repo = fixture().repo;
  VqbDate start(k_week_start), end(k_week_end);
  double sum = 0;
  long long rows = 0;
  for (auto _ : state) {
    DmonCursor* cursor = repo->listReportGroupResults(1, start, end);
    if (cursor == nullptr) {
      state.SkipWithError(repo->getLastError().c_str());
      return;
    }
    while (cursor->next() == 1) {
      // The same three columns as in BM_PeerManagerResults, so both sides do the same sum.
      sum += cursor->getDouble(1) + cursor->getDouble(3) + cursor->getDouble(15);
      rows++;
    }
    cursor->release();
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(rows);
}

void BM_PeerManagerResults(benchmark::State& state) {
  RepositoryResourceManager* manager = fixture().manager;
  double sum = 0;
  long long rows = 0;
  for (auto _ : state) {
    RepositoryCursor* cursor = manager->listRuleResults(1, k_week_start, k_week_end);
    if (cursor == nullptr) {
      state.SkipWithError(manager->getLastError().c_str());
      return;
    }
    int columns = cursor->getColumnCount();
    while (cursor->next() == 1) {
      // Fetches every cell, not just the three summed, as a copy of the whole row would have to;
      // DoNotOptimize keeps the reads whose values are not used.
      for (int i = 0; i < columns; i++) benchmark::DoNotOptimize(cursor->getValue(i));
      sum += cursor->getValue(1).toReal() + cursor->getValue(3).toReal() + cursor->getValue(15).toReal();
      rows++;
    }
    cursor->release();
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(rows);
}

BENCHMARK(BM_ExecutionHistory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerExecutionHistory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportGroupResults)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerManagerResults)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Seeds the file before the first benchmark starts, so a failed setup ends the program before
  // any rate is printed.
  fixture();
  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The benchmarks are named here by strings, which must follow any renaming of the functions
  // registered above.
  print_ratio(reporter, "execution history, properties", "k rows/s", 1e3, "BM_ExecutionHistory",
              "BM_PeerExecutionHistory", "sqlite3 step + column_text");
  print_ratio(reporter, "dashboard rule results, a week", "k rows/s", 1e3, "BM_ReportGroupResults",
              "BM_PeerManagerResults", "manager's cursor read directly");
  return 0;
}
