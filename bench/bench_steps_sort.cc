// The sort step of libjsplug99.so through the step host, against SQLite 3
// and GNU sort in the same run, on the same generated rows of six fields
// (id integer, name string, amount real, joined date, flag boolean, code
// integer) sorted by name ascending, then amount descending:
//   - SORT through the host, every output value read (1 child);
//   - SQLite ORDER BY over the same rows in an in-memory database, and in
//     a file database with its temporary store on disk, stepped to the end
//     with every column read;
//   - GNU sort (LC_ALL=C, one thread) on a CSV of the same rows with the
//     same key order, writing to /dev/null.
// Two sizes: 1,000,000 rows with the default memory budget, and
// 10,000,000 rows with 64 MiB (SORTBYTES for the step, cache_size for
// SQLite's file database, -S for sort) so that each spills to disk.
// Prints rows per second and peak resident memory above the rows' own
// (VmHWM after a reset of /proc/self/clear_refs; a child's maxrss for
// sort), and the ratios (host / peer). VQ_BENCH_SORT_ROWS sets the smaller
// size (the larger is ten times it); temporary files go to TMPDIR.
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench_rates.h"
#include "bench_steps.h"
#include "stepengine.h"

extern char** environ;

namespace {

size_t small_rows() {
  static size_t n = vqbench::rows_from_env("VQ_BENCH_SORT_ROWS", 1000000);
  return n;
}

using vqbench::mix;
using vqbench::temp_dir;

/* Field values of row r: the same for every peer. Names repeat, so the
** second key decides often. */
int64_t id_of(size_t r) { return (int64_t)r; }
std::string name_of(size_t r) { return "name " + std::to_string(mix(r) % 200003); }
double amount_of(size_t r) { return (double)(mix(r + 7) % 100000) / 100.0; }
double date_of(size_t r) { return 40000.0 + (double)(r % 3650) + 0.25; }
bool flag_of(size_t r) { return r % 3 == 0; }
int64_t code_of(size_t r) { return (int64_t)(mix(r + 13) % 1000); }

using vqbench::reset_peak;
using vqbench::status_kib;

/* The rows of one size in every form the peers read; made once per size. */
struct Rows {
  size_t count = 0;
  StepTable table;
  std::string csv;       /* the CSV file for sort */
  sqlite3* memory = nullptr;
  sqlite3* file = nullptr;
  std::string dbPath;
  ~Rows() {
    if (memory) sqlite3_close(memory);
    if (file) sqlite3_close(file);
    if (!dbPath.empty()) unlink(dbPath.c_str());
    if (!csv.empty()) unlink(csv.c_str());
  }
};

void fill_sqlite(sqlite3* db, size_t count) {
  sqlite3_exec(db, "CREATE TABLE t (id INTEGER, name TEXT, amount REAL, joined REAL, flag INTEGER, code INTEGER)",
               nullptr, nullptr, nullptr);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?, ?, ?, ?, ?, ?)", -1, &st, nullptr);
  for (size_t r = 0; r < count; r++) {
    std::string name = name_of(r);
    sqlite3_bind_int64(st, 1, id_of(r));
    sqlite3_bind_text(st, 2, name.data(), (int)name.size(), SQLITE_TRANSIENT);
    sqlite3_bind_double(st, 3, amount_of(r));
    sqlite3_bind_double(st, 4, date_of(r));
    sqlite3_bind_int(st, 5, flag_of(r) ? 1 : 0);
    sqlite3_bind_int64(st, 6, code_of(r));
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

/* The rows of count, made on first use; another count frees the last. */
Rows& rows_of(size_t count) {
  static std::unique_ptr<Rows> rows;
  if (rows && rows->count == count) return *rows;
  rows.reset();
  rows = std::make_unique<Rows>();
  Rows& r = *rows;
  r.count = count;
  r.table.addField("id", STEP_TYPE_INTEGER);
  r.table.addField("name", STEP_TYPE_STRING, 20, 20);
  r.table.addField("amount", STEP_TYPE_REAL);
  r.table.addField("joined", STEP_TYPE_DATE);
  r.table.addField("flag", STEP_TYPE_BOOLEAN);
  r.table.addField("code", STEP_TYPE_INTEGER);
  VqbDatavar v[6];
  r.csv = temp_dir() + "/bench_steps_sort." + std::to_string(getpid()) + ".csv";
  FILE* out = fopen(r.csv.c_str(), "w");
  for (size_t i = 0; i < count; i++) {
    std::string name = name_of(i);
    v[0].setInt(id_of(i));
    v[1].assign(STEP_TYPE_STRING, name.data(), name.size());
    v[2].setReal(amount_of(i));
    v[3].setDate(date_of(i));
    v[4].setBool(flag_of(i));
    v[5].setInt(code_of(i));
    r.table.appendRow(v);
    if (out) fprintf(out, "%lld,%s,%.2f,%.2f,%d,%lld\n", (long long)id_of(i), name.c_str(), amount_of(i),
                     date_of(i), flag_of(i) ? 1 : 0, (long long)code_of(i));
  }
  if (out) fclose(out);
  return r;
}

sqlite3* memory_db(Rows& r) {
  if (!r.memory) {
    sqlite3_open(":memory:", &r.memory);
    fill_sqlite(r.memory, r.count);
  }
  return r.memory;
}

sqlite3* file_db(Rows& r, bool spill) {
  if (!r.file) {
    r.dbPath = temp_dir() + "/bench_steps_sort." + std::to_string(getpid()) + ".db";
    unlink(r.dbPath.c_str());
    sqlite3_open(r.dbPath.c_str(), &r.file);
    sqlite3_exec(r.file, "PRAGMA journal_mode=OFF", nullptr, nullptr, nullptr);
    fill_sqlite(r.file, r.count);
  }
  sqlite3_exec(r.file, "PRAGMA temp_store=FILE", nullptr, nullptr, nullptr);
  /* 64 MiB of pages when the budget is to spill; SQLite's default else. */
  sqlite3_exec(r.file, spill ? "PRAGMA cache_size=-65536" : "PRAGMA cache_size=-2000", nullptr, nullptr, nullptr);
  return r.file;
}

const char* kOrderBy = "SELECT id, name, amount, joined, flag, code FROM t ORDER BY name, amount DESC";

void set_memory(benchmark::State& state, long base) {
  state.counters["peak_MiB"] = (double)(status_kib("VmHWM") - base) / 1024.0;
}

void BM_SortHost(benchmark::State& state) {
  size_t count = (size_t)state.range(0);
  bool spill = state.range(1) != 0;
  Rows& r = rows_of(count);
  std::string error;
  std::unique_ptr<StepPluginLibrary> lib(StepPluginLibrary::open(VQ_JSPLUG_LIBRARY, &error));
  if (!lib) return state.SkipWithError(error.c_str());
  std::unique_ptr<StepHost> host = std::make_unique<StepHost>();
  host->addParent(std::move(r.table), -1, (long long)count); /* the host alone reads it */
  host->setOption("BASE/SORTTEMP", temp_dir().c_str());
  if (spill) host->setOption("BASE/SORTBYTES", std::to_string(64 << 20).c_str());
  host->setParameterList("SORT_FIELDS", {{VqbDatavar::owning("name"), VqbDatavar::owning("true")},
                                         {VqbDatavar::owning("amount"), VqbDatavar::owning("false")}});
  size_t checksum = 0, rows = 0;
  host->setRowSink([&](const StepOutputItems& items) { checksum += vqbench::touch_row(items), rows++; });
  StepPluginStep* step = lib->createStep("SORT", &error);
  if (step == nullptr || !host->declare(step) || host->buildOutputs(2) != 7) return state.SkipWithError("set-up");
  reset_peak();
  long base = status_kib("VmRSS");
  for (auto _ : state) {
    rows = 0;
    if (!host->prepareRun()) return state.SkipWithError("prepare");
    int rc;
    while ((rc = host->nextRow(0)) == 0) {
    }
    host->finishRun();
    if (rc != 1 || rows != count) return state.SkipWithError("run");
  }
  set_memory(state, base);
  state.SetItemsProcessed((int64_t)state.iterations() * (int64_t)count);
  benchmark::DoNotOptimize(checksum);
  host.reset();
}

/* ORDER BY over db, stepped to the end. */
void sqlite_order_by(benchmark::State& state, Rows& r, sqlite3* db) {
  size_t checksum = 0;
  reset_peak();
  long base = status_kib("VmRSS");
  for (auto _ : state)
    if (vqbench::step_query(db, kOrderBy, &checksum) != r.count) return state.SkipWithError("query");
  set_memory(state, base);
  state.SetItemsProcessed((int64_t)state.iterations() * (int64_t)r.count);
  benchmark::DoNotOptimize(checksum);
}

void BM_SortSqliteMemory(benchmark::State& state) {
  Rows& r = rows_of((size_t)state.range(0));
  sqlite_order_by(state, r, memory_db(r));
}

void BM_SortSqliteFile(benchmark::State& state) {
  Rows& r = rows_of((size_t)state.range(0));
  sqlite_order_by(state, r, file_db(r, state.range(1) != 0));
}

void BM_SortGnu(benchmark::State& state) {
  Rows& r = rows_of((size_t)state.range(0));
  bool spill = state.range(1) != 0;
  std::string tmp = "--temporary-directory=" + temp_dir();
  std::vector<std::string> args = {"sort", "--parallel=1", "-t,", "-k2,2", "-k3,3gr", tmp, "-o", "/dev/null"};
  if (spill) args.push_back("--buffer-size=64M");
  args.push_back(r.csv);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = {"LC_ALL=C", "PATH=/usr/bin:/bin", "TMPDIR=" + temp_dir()};
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  long peak = 0;
  for (auto _ : state) {
    pid_t pid;
    if (posix_spawnp(&pid, "sort", nullptr, nullptr, argv.data(), envp.data()) != 0)
      return state.SkipWithError("sort does not start");
    int status = 0;
    struct rusage usage;
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      return state.SkipWithError("sort failed");
    peak = std::max(peak, usage.ru_maxrss);
  }
  state.counters["peak_MiB"] = (double)peak / 1024.0;
  state.SetItemsProcessed((int64_t)state.iterations() * (int64_t)r.count);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  /* By size, so that each size's rows are made once. */
  for (int64_t big = 0; big < 2; big++) {
    int64_t n = (int64_t)small_rows() * (big ? 10 : 1);
    for (auto bm : {std::make_pair("BM_SortHost", BM_SortHost), std::make_pair("BM_SortSqliteMemory", BM_SortSqliteMemory),
                    std::make_pair("BM_SortSqliteFile", BM_SortSqliteFile), std::make_pair("BM_SortGnu", BM_SortGnu)})
      benchmark::RegisterBenchmark(bm.first, bm.second)->Args({n, big})->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
  }
  vqbench::RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  for (int big = 0; big < 2; big++) {
    char buffer[64];
    snprintf(buffer, sizeof buffer, "/%zu/%d/iterations:1/real_time", small_rows() * (big ? 10 : 1), big);
    std::string args = buffer;
    std::string what = std::string("SORT ") + (big ? "spilling" : "in memory") + " (rows/s)";
    vqbench::print_ratio(reporter, what.c_str(), "k", 1000.0, "BM_SortHost" + args, "BM_SortSqliteMemory" + args,
                         "SQLite ORDER BY, in memory");
    vqbench::print_ratio(reporter, what.c_str(), "k", 1000.0, "BM_SortHost" + args, "BM_SortSqliteFile" + args,
                         "SQLite ORDER BY, file + temp");
    vqbench::print_ratio(reporter, what.c_str(), "k", 1000.0, "BM_SortHost" + args, "BM_SortGnu" + args,
                         "GNU sort, one thread");
  }
  return 0;
}
