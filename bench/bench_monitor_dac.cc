// The monitoring repository on a data source against the same repository
// on a SQLite file, in the same run:
//  - one workload on a fresh repository of each kind: 2 000 rule saves
//    (insertRule, a commit each), 100 000 row-log rows through the bulk
//    inserter, and a full read of the execution history of 200 executions
//    with 10 trigger counts each. The data sources are SQLite files reached
//    through the SQLite ODBC driver, with bulk kinds 0, 1 and 2 (no bulk
//    support, the statement inserter, the result-set inserter); the file
//    takes the prepared-statement path of the SQLite wrapper. The ratio
//    shows what the data-access layer adds;
//  - a 1 MB text written and read back through BIGSTR chunks with a longest
//    column text of 4000, against the SQLite back end storing it whole.
// Files lie in /dev/shm when there is one. Prints the rates and the ratios.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "bench_monitor.h"
#include "bench_rates.h"
#include "cfgfile.h"
#include "mon_repos.h"
#include "repoadmin.h"

using vqbench::print_ratio;
using vqbench::RateReporter;

namespace {

constexpr int k_rules = 2000;
constexpr int k_rowlog_rows = 100000;
constexpr int k_executions = 200;
constexpr int k_counts = 10;

std::string& base_dir() {
  static std::string dir = vqbench::monitor_bench_dir("mondac");
  return dir;
}

/* A fresh repository: a data source of that bulk kind (0 to 2), or a file
** (-1). */
MonitorRepository* fresh(int bulk) {
  static int n = 0;
  std::string dir = base_dir() + "/" + std::to_string(++n);
  std::filesystem::create_directories(dir);
  VqbString error;
  MonitorRepository* repo = nullptr;
  if (bulk < 0) {
    repo = MonitorRepository::open(MON_OPEN_CREATE_FILE, VqbString((dir + "/r.vqrepo").c_str()), VqbString(""), error);
  } else {
    std::ofstream(dir + "/ds.dsn") << "[ODBC]\nDriver = SQLite3\nDatabase = " << dir << "/main.db\nBulkKind = " << bulk
                                   << "\nAttach = S:" << dir << "/s.db\n";
    vqb_cfg_set(vqbGetConfigOptions(), "DAC/DSN", dir.c_str(), nullptr, 0);
    char err[1024] = "";
    if (ra_create_monitor_data_source("ds", "S.P_", "bench", err, sizeof err) != 0) {
      fprintf(stderr, "data source: %s\n", err);
      exit(1);
    }
    repo = MonitorRepository::open(MON_OPEN_DATA_SOURCE, VqbString("ds"), VqbString("S.P_"), error);
  }
  if (repo == nullptr) {
    fprintf(stderr, "open: %s\n", error.c_str());
    exit(1);
  }
  return repo;
}

bool workload(MonitorRepository* repo) {
  VqbString empty(""), user("bench");
  int task = -1, id = -1;
  if (!repo->insertTask(VqbString("task"), VqbString("T1"), user, 0, empty, empty, &task)) return false;
  for (int i = 0; i < k_rules; i++) {
    VqbString name;
    name.format("rule %d", i);
    if (!repo->insertRule(name, VqbString("ROW"), VqbString("ZIP <> ''"), empty, empty, user, VqbString("u"), empty,
                          empty, 0, &id))
      return false;
  }
  int longest = 0;
  if (!repo->beginRowLog(1, &longest)) return false;
  for (int i = 0; i < k_rowlog_rows; i++)
    if (!repo->writeRowLog(1 + i % 10, i, 0, VqbString("a,b\\,c,\\*,12345"))) return false;
  if (!repo->endRowLog()) return false;
  if (!repo->beginTransaction()) return false;
  for (int e = 0; e < k_executions; e++) {
    int execution = -1;
    if (!repo->insertExecution(task, VqbDate(46000.0 + e), empty, -1, user, -1, &execution) ||
        !repo->updateExecution(execution, VqbString("ok"), 100))
      return false;
    for (int r = 1; r <= k_counts; r++)
      if (!repo->insertTriggerCount(execution, r, r)) return false;
  }
  if (!repo->endTransaction(true)) return false;
  DmonCursor* cursor = repo->listExecutionHistory(nullptr, nullptr, false, true);
  if (cursor == nullptr) return false;
  size_t bytes = 0;
  while (cursor->next() == 1)
    for (int c = 0; c < cursor->getColumnCount(); c++) bytes += cursor->getString(c).length();
  cursor->release();
  return bytes > 0;
}

void BM_Workload(benchmark::State& state) {
  int bulk = (int)state.range(0);
  for (auto _ : state) {
    state.PauseTiming();
    MonitorRepository* repo = fresh(bulk);
    state.ResumeTiming();
    if (!workload(repo)) state.SkipWithError(repo->getLastError().c_str());
    state.PauseTiming();
    repo->close();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_LongText(benchmark::State& state) {
  MonitorRepository* repo = fresh((int)state.range(0));
  std::string big(1 << 20, 'x');
  for (size_t i = 0; i < big.size(); i += 97) big[i] = (char)('a' + i % 26);
  VqbDatavar text = VqbDatavar::owning(big.c_str());
  VqbString insert, select;
  insert.format("INSERT INTO %s (FI_NAME, FI_DESC) VALUES (?,?)", repo->qualifyName("MFLD", true).c_str());
  select.format("SELECT FI_DESC FROM %s WHERE FI_NAME = ?", repo->qualifyName("MFLD", true).c_str());
  int n = 0;
  for (auto _ : state) {
    std::string key = "f";
    key += std::to_string(++n);
    VqbDatavar name = VqbDatavar::owning(key.c_str());
    if (!repo->beginTransaction() || !repo->execute(true, insert, nullptr, 2, &name, &text) ||
        !repo->endTransaction(true))
      state.SkipWithError(repo->getLastError().c_str());
    DmonCursor* cursor = repo->openQuery(true, select, 1, &name);
    if (cursor == nullptr || cursor->next() != 1 || cursor->getString(0).length() != big.size())
      state.SkipWithError("read back");
    if (cursor != nullptr) cursor->release();
  }
  state.SetBytesProcessed(state.iterations() * (int64_t)big.size() * 2);
  repo->close();
}

BENCHMARK(BM_Workload)->Arg(0)->Arg(1)->Arg(2)->Arg(-1)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongText)->Arg(0)->Arg(-1)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  print_ratio(reporter, "workload, data source bulk 0", "/s", 1.0, "BM_Workload/0/iterations:3", "BM_Workload/-1/iterations:3",
              "file");
  print_ratio(reporter, "workload, data source bulk 1", "/s", 1.0, "BM_Workload/1/iterations:3", "BM_Workload/-1/iterations:3",
              "file");
  print_ratio(reporter, "workload, data source bulk 2", "/s", 1.0, "BM_Workload/2/iterations:3", "BM_Workload/-1/iterations:3",
              "file");
  print_ratio(reporter, "1 MB text in BIGSTR chunks", "MB/s", 1e6, "BM_LongText/0/iterations:20",
              "BM_LongText/-1/iterations:20", "file, stored whole");
  benchmark::Shutdown();
  std::filesystem::remove_all(base_dir());
  return 0;
}
