// The union and non-key join steps of libjsplug99.so through the step host,
// against SQLite 3 in the same run. UNION: two parents of 1,000,000 rows of
// five fields (integer, string, real, date, boolean) appended, against
// SELECT ... UNION ALL SELECT ... over the same rows in an in-memory
// database, stepped to the end with every column read. NKJOIN: three
// parents of 1,000,000 rows joined by position into six output fields,
// against a join of three tables on rowid. Every output value is read on
// both sides. Prints rows per second of each and the ratios (host / SQLite).
// VQ_BENCH_STEP_ROWS sets another number of rows per parent.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <sqlite3.h>

#include <memory>
#include <string>

#include "bench_rates.h"
#include "bench_steps.h"
#include "bench_report.h"
#include "stepengine.h"

namespace {

size_t row_count() {
  static size_t n = [] {
    const char* v = getenv("VQ_BENCH_STEP_ROWS");
    return v && atol(v) > 0 ? (size_t)atol(v) : (size_t)1000000;
  }();
  return n;
}

/* Field values of row r of table t: the same for the host and SQLite. */
int64_t id_of(size_t t, size_t r) { return (int64_t)(t * 10000000 + r); }
std::string name_of(size_t t, size_t r) { return "name " + std::to_string(t) + "-" + std::to_string(r % 9973); }
double amount_of(size_t r) { return (double)(r % 100000) / 100.0; }
double date_of(size_t r) { return 40000.0 + (double)(r % 3650) + 0.25; }
bool flag_of(size_t r) { return r % 3 == 0; }

StepTable make_table(size_t t) {
  StepTable table;
  table.addField("id", STEP_TYPE_INTEGER);
  table.addField("name", STEP_TYPE_STRING, 20, 20);
  table.addField("amount", STEP_TYPE_REAL);
  table.addField("joined", STEP_TYPE_DATE);
  table.addField("flag", STEP_TYPE_BOOLEAN);
  VqbDatavar v[5];
  for (size_t r = 0; r < row_count(); r++) {
    v[0].setInt(id_of(t, r));
    std::string name = name_of(t, r);
    v[1].assign(STEP_TYPE_STRING, name.data(), name.size());
    v[2].setReal(amount_of(r));
    v[3].setDate(date_of(r));
    v[4].setBool(flag_of(r));
    table.appendRow(v);
  }
  return table;
}

void fill_sqlite(sqlite3* db, const char* table, size_t t) {
  std::string create = std::string("CREATE TABLE ") + table +
                       " (id INTEGER, name TEXT, amount REAL, joined REAL, flag INTEGER)";
  sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  std::string insert = std::string("INSERT INTO ") + table + " VALUES (?, ?, ?, ?, ?)";
  sqlite3_prepare_v2(db, insert.c_str(), -1, &st, nullptr);
  for (size_t r = 0; r < row_count(); r++) {
    std::string name = name_of(t, r);
    sqlite3_bind_int64(st, 1, id_of(t, r));
    sqlite3_bind_text(st, 2, name.data(), (int)name.size(), SQLITE_TRANSIENT);
    sqlite3_bind_double(st, 3, amount_of(r));
    sqlite3_bind_double(st, 4, date_of(r));
    sqlite3_bind_int(st, 5, flag_of(r) ? 1 : 0);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

/* One host with its step declared and built, run once per iteration. */
struct StepRun {
  std::unique_ptr<StepPluginLibrary> lib;
  std::unique_ptr<StepHost> host;
  size_t checksum = 0;
  size_t rows = 0;

  bool set_up(const char* step, size_t parents, std::vector<std::vector<VqbDatavar>> list, const char* param) {
    std::string error;
    lib.reset(StepPluginLibrary::open(VQ_JSPLUG_LIBRARY, &error));
    if (!lib) return fprintf(stderr, "%s\n", error.c_str()), false;
    host = std::make_unique<StepHost>();
    for (size_t t = 0; t < parents; t++) host->addParent(make_table(t), -1, (long long)row_count());
    host->setParameterList(param, list);
    host->setRowSink([this](const StepOutputItems& items) { checksum += vqbench::touch_row(items), rows++; });
    StepPluginStep* s = lib->createStep(step, &error);
    if (s == nullptr || !host->declare(s) || host->buildOutputs(2) != 7)
      return fprintf(stderr, "%s does not build\n", step), false;
    return true;
  }
  bool run() {
    if (!host->prepareRun()) return false;
    int rc;
    while ((rc = host->nextRow()) == 0) {
    }
    return rc == 1;
  }
  ~StepRun() {
    host.reset();
    lib.reset();
  }
};

std::vector<VqbDatavar> row_of(std::initializer_list<const char*> cells) {
  std::vector<VqbDatavar> row;
  for (const char* c : cells) row.push_back(VqbDatavar::owning(c));
  return row;
}

/* One benchmark of a step through the host: each iteration one full run,
** rows_per_run output rows. */
void host_bench(benchmark::State& state, const char* step, size_t parents,
                const std::vector<std::vector<VqbDatavar>>& list, const char* param, size_t rows_per_run) {
  StepRun run;
  if (!run.set_up(step, parents, list, param)) return state.SkipWithError("set-up");
  for (auto _ : state)
    if (!run.run()) return state.SkipWithError("run");
  state.SetItemsProcessed((int64_t)state.iterations() * (int64_t)rows_per_run);
  benchmark::DoNotOptimize(run.checksum);
}

/* One benchmark of a query over tables a, b ... (as many as tables) of the
** same rows in an in-memory database. */
void sqlite_bench(benchmark::State& state, size_t tables, const char* sql, size_t rows_per_run) {
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  for (size_t t = 0; t < tables; t++) fill_sqlite(db, std::string(1, (char)('a' + t)).c_str(), t);
  size_t checksum = 0;
  for (auto _ : state)
    if (vqbench::step_query(db, sql, &checksum) != rows_per_run) return state.SkipWithError("query");
  state.SetItemsProcessed((int64_t)state.iterations() * (int64_t)rows_per_run);
  benchmark::DoNotOptimize(checksum);
  sqlite3_close(db);
}

void BM_UnionHost(benchmark::State& state) {
  std::vector<std::vector<VqbDatavar>> fields;
  for (const char* f : {"id", "name", "amount", "joined", "flag"}) fields.push_back(row_of({f, f, f}));
  host_bench(state, "UNION", 2, fields, "FIELDS", 2 * row_count());
}

void BM_UnionSqlite(benchmark::State& state) {
  sqlite_bench(state, 2,
               "SELECT id, name, amount, joined, flag FROM a UNION ALL "
               "SELECT id, name, amount, joined, flag FROM b",
               2 * row_count());
}

void BM_NKJoinHost(benchmark::State& state) {
  std::vector<std::vector<VqbDatavar>> fields = {
      row_of({"id", "A_ID", "0"}),      row_of({"name", "A_NAME", "0"}), row_of({"amount", "B_AMOUNT", "1"}),
      row_of({"joined", "B_JOINED", "1"}), row_of({"flag", "C_FLAG", "2"}), row_of({"id", "C_ID", "2"})};
  host_bench(state, "NKJOIN", 3, fields, "OUTPUT_FIELDS", row_count());
}

void BM_NKJoinSqlite(benchmark::State& state) {
  sqlite_bench(state, 3,
               "SELECT a.id, a.name, b.amount, b.joined, c.flag, c.id FROM a "
               "JOIN b ON b.rowid = a.rowid JOIN c ON c.rowid = a.rowid",
               row_count());
}

BENCHMARK(BM_UnionHost)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_UnionSqlite)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_NKJoinHost)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_NKJoinSqlite)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  vqbench::RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  vqbench::print_ratio(reporter, "UNION of two parents (rows/s)", "k", 1000.0, "BM_UnionHost/iterations:5",
                       "BM_UnionSqlite/iterations:5", "SQLite UNION ALL");
  vqbench::print_ratio(reporter, "NKJOIN of three parents (rows/s)", "k", 1000.0, "BM_NKJoinHost/iterations:5",
                       "BM_NKJoinSqlite/iterations:5", "SQLite join on rowid");
  /* The same two ratios in make bench's summary. */
  struct Row {
    const char *what, *ours, *peer, *peerName;
    double goal;
  } rows[] = {
      {"UNION in memory, 2 x 1M rows (rows/s)", "BM_UnionHost/iterations:5", "BM_UnionSqlite/iterations:5",
       "SQLite UNION ALL", 4.0},
      {"NKJOIN in memory, 3 x 1M rows (rows/s)", "BM_NKJoinHost/iterations:5", "BM_NKJoinSqlite/iterations:5",
       "SQLite join on rowid", 1.8},
  };
  for (const Row& r : rows) {
    auto a = reporter.rates.find(r.ours), b = reporter.rates.find(r.peer);
    if (a == reporter.rates.end() || b == reporter.rates.end()) continue;
    vqbench::Comparison c;
    c.engine = a->second, c.peer = b->second;
    vqbench::report(r.what, c, r.peerName, r.goal);
  }
  return 0;
}
