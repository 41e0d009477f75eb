// The key join step of libjsplug99.so through the step host, against
// SQLite 3 in the same run, on the same generated tables: a left table of
// 1,000,000 rows and a right table of 200,000 (id integer, k1 integer, k2
// string, v string), 10% null keys on each key, about 3 right rows per key
// value, joined LEFT on one condition (k1) and on two (k1, then k2):
//   - JOIN with MEMLOAD RIGHT, with MEMLOAD LEFT and with NONE (the sorted
//     way, in memory with the default budget);
//   - JOIN with NONE spilling (BASE/SORTBYTES 4 MiB: the pair sorter
//     writes run files) on a tenth of the rows. A side's data file that
//     spills is read by record number by merging it again from its first
//     record whenever the wanted record lies before the last one read, so
//     a run whose data files spill grows with the square of their rows;
//     the sizes here keep the data files in memory;
//   - SQLite in an in-memory database, the join written as the equality
//     join it is: "l LEFT JOIN r ON l.k1 = r.k1" for one condition; for
//     two, the union of the two equality joins (UNION drops a pair both
//     give) and the left rows neither matches, with both row ids in the
//     output (so pairs stay distinct); with an index on each right key,
//     and for one condition without one too (SQLite then builds an
//     automatic index), stepped to the end. The output rows of both
//     sides are counted and compared.
// Prints output rows per second, peak resident memory above the tables'
// own (VmHWM after a reset of /proc/self/clear_refs) and the ratio against
// SQLite on the same size and conditions, and the ratios into make bench's
// summary. VQ_BENCH_JOIN_ROWS sets the left
// size (the right one is a fifth of it); temporary files go to TMPDIR.
#include <malloc.h>
#include <stdlib.h>
#include <string.h>

#include <sqlite3.h>

#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include <benchmark/benchmark.h>

#include "bench_steps.h"
#include "bench_report.h"
#include "stepengine.h"

namespace {

size_t left_rows() {
  static size_t n = vqbench::rows_from_env("VQ_BENCH_JOIN_ROWS", 1000000);
  return n;
}

using vqbench::mix;
using vqbench::temp_dir;


/* Row r of a side: keys null one time in ten; the right side's key values
** repeat about three times. */
struct Row {
  int64_t id;
  bool k1Null, k2Null;
  int64_t k1;
  std::string k2, v;
};
Row row_of(int side, size_t r, size_t rightCount) {
  uint64_t domain = rightCount / 3 + 1;
  Row row;
  row.id = (int64_t)r;
  uint64_t h = mix(r * 2 + (uint64_t)side + 1);
  row.k1Null = h % 10 == 0;
  row.k2Null = (h >> 8) % 10 == 0;
  row.k1 = (int64_t)((side == 1 ? r : h >> 16) % domain);
  row.k2 = "key " + std::to_string((side == 1 ? mix(r) : h >> 24) % domain);
  row.v = "value " + std::to_string(r);
  return row;
}

using vqbench::reset_peak;
using vqbench::status_kib;

StepTable table_of(int side, size_t count, size_t rightCount) {
  StepTable t;
  t.addField("id", STEP_TYPE_INTEGER);
  t.addField("k1", STEP_TYPE_INTEGER);
  t.addField("k2", STEP_TYPE_STRING, 16, 16);
  t.addField("v", STEP_TYPE_STRING, 16, 16);
  VqbDatavar v[4];
  for (size_t r = 0; r < count; r++) {
    Row row = row_of(side, r, rightCount);
    v[0].setInt(row.id);
    if (row.k1Null) v[1].setNull(STEP_TYPE_INTEGER);
    else v[1].setInt(row.k1);
    if (row.k2Null) v[2].setNull(STEP_TYPE_STRING);
    else v[2].assign(row.k2.c_str());
    v[3].assign(row.v.c_str());
    t.appendRow(v);
  }
  return t;
}

sqlite3* sqlite_of(size_t left, size_t right, bool indexed) {
  static std::map<std::pair<size_t, bool>, sqlite3*> dbs;
  auto it = dbs.find({left, indexed});
  if (it != dbs.end()) return it->second;
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  sqlite3_exec(db,
               "CREATE TABLE l (id INTEGER, k1 INTEGER, k2 TEXT, v TEXT);"
               "CREATE TABLE r (id INTEGER, k1 INTEGER, k2 TEXT, v TEXT); BEGIN",
               nullptr, nullptr, nullptr);
  for (int side = 0; side < 2; side++) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, side == 0 ? "INSERT INTO l VALUES (?,?,?,?)" : "INSERT INTO r VALUES (?,?,?,?)", -1, &st,
                       nullptr);
    for (size_t r = 0; r < (side == 0 ? left : right); r++) {
      Row row = row_of(side, r, right);
      sqlite3_bind_int64(st, 1, row.id);
      if (row.k1Null) sqlite3_bind_null(st, 2);
      else sqlite3_bind_int64(st, 2, row.k1);
      if (row.k2Null) sqlite3_bind_null(st, 3);
      else sqlite3_bind_text(st, 3, row.k2.data(), (int)row.k2.size(), SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 4, row.v.data(), (int)row.v.size(), SQLITE_TRANSIENT);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  if (indexed) sqlite3_exec(db, "CREATE INDEX r1 ON r(k1); CREATE INDEX r2 ON r(k2);", nullptr, nullptr, nullptr);
  dbs[{left, indexed}] = db;
  return db;
}

/* Rows per second and output rows of each side, by left size, conditions
** and (SQLite) index or (host) mode. */
struct Measured {
  double rate = 0;
  size_t rows = 0;
};
std::map<std::tuple<size_t, int, int>, Measured>& peer_rates() {
  static std::map<std::tuple<size_t, int, int>, Measured> rates;
  return rates;
}
std::map<std::tuple<size_t, int, int>, Measured>& host_rates() {
  static std::map<std::tuple<size_t, int, int>, Measured> rates;
  return rates;
}

void BM_JoinSQLite(benchmark::State& state) {
  size_t left = (size_t)state.range(0), right = left / 5;
  int conditions = (int)state.range(1);
  bool indexed = state.range(2) != 0;
  sqlite3* db = sqlite_of(left, right, indexed);
  const char* sql = conditions == 1
                        ? "SELECT l.id, l.v, r.id, r.v FROM l LEFT JOIN r ON l.k1 = r.k1"
                        : "SELECT l.id, l.v, r.id, r.v FROM l JOIN r ON l.k1 = r.k1"
                          " UNION SELECT l.id, l.v, r.id, r.v FROM l JOIN r ON l.k2 = r.k2"
                          " UNION ALL SELECT l.id, l.v, NULL, NULL FROM l"
                          " WHERE NOT EXISTS (SELECT 1 FROM r WHERE r.k1 = l.k1)"
                          " AND NOT EXISTS (SELECT 1 FROM r WHERE r.k2 = l.k2)";
  reset_peak();
  long base = status_kib("VmRSS");
  size_t rows = 0, checksum = 0;
  double seconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    rows = vqbench::step_query(db, sql, &checksum);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  benchmark::DoNotOptimize(checksum);
  double rate = (double)rows * (double)state.iterations() / seconds;
  peer_rates()[{left, conditions, indexed ? 1 : 0}] = {rate, rows};
  state.counters["rows_out"] = (double)rows;
  state.counters["rows_per_s"] = rate;
  state.counters["peak_MiB"] = (double)(status_kib("VmHWM") - base) / 1024.0;
}

/* mode: 0 MEMLOAD RIGHT, 1 MEMLOAD LEFT, 2 NONE, 3 NONE spilling. */
void BM_JoinHost(benchmark::State& state) {
  size_t left = (size_t)state.range(0), right = left / 5;
  int conditions = (int)state.range(1);
  int mode = (int)state.range(2);
  static const char* const kMemload[] = {"RIGHT", "LEFT", "NONE", "NONE"};
  std::string error;
  std::unique_ptr<StepPluginLibrary> lib(StepPluginLibrary::open(VQ_JSPLUG_LIBRARY, &error));
  if (!lib) return state.SkipWithError(error.c_str());
  StepTable tables[2] = {table_of(0, left, right), table_of(1, right, right)};
  size_t rows = 0, checksum = 0;
  double seconds = 0;
  long peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    StepHost host;
    host.addParent(tables[0], 0, (long long)left);
    host.addParent(tables[1], 1, (long long)right);
    host.setOption("BASE/SORTTEMP", temp_dir().c_str());
    if (mode == 3) host.setOption("BASE/SORTBYTES", std::to_string(4 << 20).c_str());
    std::vector<std::vector<VqbDatavar>> joins = {
        {VqbDatavar::owning("0"), VqbDatavar::owning("k1"), VqbDatavar::owning("k1")}};
    if (conditions == 2) joins.push_back({VqbDatavar::owning("1"), VqbDatavar::owning("k2"), VqbDatavar::owning("k2")});
    host.setParameterList("JOINS", joins);
    host.setParameterList("OUTPUT_FIELDS",
                          {{VqbDatavar::owning("id"), VqbDatavar::owning("LID"), VqbDatavar::owning("0")},
                           {VqbDatavar::owning("v"), VqbDatavar::owning("LV"), VqbDatavar::owning("0")},
                           {VqbDatavar::owning("id"), VqbDatavar::owning("RID"), VqbDatavar::owning("1")},
                           {VqbDatavar::owning("v"), VqbDatavar::owning("RV"), VqbDatavar::owning("1")}});
    host.setParameter("JOINTYPE", VqbDatavar::owning("LEFT"));
    host.setParameter("MEMLOAD", VqbDatavar::owning(kMemload[mode]));
    host.setParameter("JOINBYTES", VqbDatavar::owning("2000000000"));
    rows = 0;
    host.setRowSink([&](const StepOutputItems& items) { checksum += vqbench::touch_row(items), rows++; });
    StepPluginStep* step = lib->createStep("JOIN", &error);
    if (step == nullptr || !host.declare(step) || host.buildOutputs(2) != 7 || !host.prepareRun()) {
      state.ResumeTiming();
      return state.SkipWithError(host.errors().empty() ? "set-up" : host.errors()[0].c_str());
    }
    reset_peak();
    long base = status_kib("VmRSS");
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    int rc;
    while ((rc = host.nextRow()) == 0) {
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    peak = status_kib("VmHWM") - base;
    if (rc != 1) return state.SkipWithError(host.errors().empty() ? "run" : host.errors()[0].c_str());
    host.finishRun();
    host.releaseStep();
    state.ResumeTiming();
  }
  benchmark::DoNotOptimize(checksum);
  double rate = (double)rows * (double)state.iterations() / seconds;
  state.counters["rows_out"] = (double)rows;
  state.counters["rows_per_s"] = rate;
  state.counters["peak_MiB"] = (double)peak / 1024.0;
  host_rates()[{left, conditions, mode}] = {rate, rows};
  auto peer = peer_rates().find({left, conditions, 1});
  if (peer != peer_rates().end() && peer->second.rate > 0) state.counters["ratio_vs_sqlite"] = rate / peer->second.rate;
}

void args(benchmark::internal::Benchmark* b, bool host) {
  for (int conditions : {1, 2}) {
    if (!host) {
      /* Without an index SQLite plans the union of two conditions as
      ** scans of the right table per left row: one condition only. */
      b->Args({(long)left_rows(), conditions, 1});
      if (conditions == 1) b->Args({(long)left_rows(), conditions, 0});
      b->Args({(long)left_rows() / 10, conditions, 1});
      continue;
    }
    for (int mode = 0; mode < 3; mode++) b->Args({(long)left_rows(), conditions, mode});
    b->Args({(long)left_rows() / 10, conditions, 3});
  }
}

BENCHMARK(BM_JoinSQLite)->Apply([](benchmark::internal::Benchmark* b) { args(b, false); })->Iterations(1)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_JoinHost)->Apply([](benchmark::internal::Benchmark* b) { args(b, true); })->Iterations(1)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

/* The summary rows: each way of the step against SQLite with and without
** its index, on the full size; the row counts must agree. */
void summary() {
  static const char* const kWays[] = {"MEMLOAD RIGHT", "MEMLOAD LEFT", "MEMLOAD NONE"};
  for (int conditions : {1, 2})
    for (int mode = 0; mode < 3; mode++)
      for (int indexed : {1, 0}) {
        auto h = host_rates().find({left_rows(), conditions, mode});
        auto p = peer_rates().find({left_rows(), conditions, indexed});
        if (h == host_rates().end() || p == peer_rates().end()) continue;
        if (h->second.rows != p->second.rows) {
          printf("JOIN output rows differ: %zu against SQLite's %zu\n", h->second.rows, p->second.rows);
          exit(1);
        }
        std::string what = std::string("JOIN in memory, ") + (conditions == 1 ? "1 condition, " : "2 conditions, ") +
                           kWays[mode] + " (rows out/s)";
        vqbench::Comparison c;
        c.engine = h->second.rate, c.peer = p->second.rate;
        vqbench::report(what.c_str(), c, indexed ? "SQLite ON =, index" : "SQLite ON =, no index", 0);
      }
}

}  // namespace

int main(int argc, char** argv) { return vqbench::run_with_summary(argc, argv, summary, "bench_steps_join"); }
