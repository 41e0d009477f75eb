// Event actions that reach other systems, each against a peer in the same
// run. The cases come in blocks, one per pair of actions, each with its
// fixture, its benchmarks and its ratio lines; main runs every block.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_monitor.h"
#include "bench_rates.h"
#include "cfgfile.h"

using vqbench::print_ratio;
using vqbench::RateReporter;

// ==== TABLEWRITE and TOLVERN ================================================
//  - TABLEWRITE: 100 000 firings of one table write event, against raw
//    prepared inserts of the same rows through the same data-access
//    connection (the pool's, for the same connect text);
//  - TOLVERN: 50 runs of a "#vqwfproc" job (testdata/jobs/settings.wf) by
//    the local job event, which makes a pool of its own each run as it
//    must, against the same job started through the job-process calls
//    directly on one warm pool whose runner is reused.
#include "dataaccess.h"
#include "evplugin_localjob.h"
#include "evplugin_tablewrite.h"
#include "evt_plugin_test_fakes.h"
#include "jobproc.h"
#include "procpool.h"

namespace tablewrite_localjob {

constexpr int k_firings = 100000;
constexpr int k_runs = 50;


const char k_connect[] = "DSN=bench";
const char k_insert[] = "INSERT INTO \"RESULTS\" (\"RULE\",\"VAL\",\"CITY\") VALUES (?,?,?)";

struct Fixture {
  std::string dir;
  FakeRow row;   /* the fields of a firing */
  FakeEngine engine;
  Fixture() {
    dir = vqbench::monitor_bench_dir("outward_tw");
    std::ofstream(dir + "/bench.db").close();
    std::ofstream(dir + "/sources.txt") << "bench = file=" << dir << "/bench.db\n";
    vqb_cfg* cfg = vqbGetConfigOptions();
    vqb_cfg_set(cfg, "DAC/DATA_SOURCES", (dir + "/sources.txt").c_str(), nullptr, 0);
    std::string error;
    DacConnection* c = dacConnect("bench", &error);
    DacStatement* create = c != nullptr ? c->prepare(VqbString("CREATE TABLE RESULTS (RULE TEXT, VAL INTEGER, CITY TEXT)"))
                                        : nullptr;
    if (create == nullptr || !create->execute(nullptr)) {
      fprintf(stderr, "setup: %s\n", error.c_str());
      exit(1);
    }
    create->release();
    c->release();
    row.fields.push_back({"RULE_NAME", VqbDatavar::owning("Large orders")});
    VqbDatavar amount;
    amount.setInt(125);
    row.fields.push_back({"AMOUNT", amount});
    row.fields.push_back({"CITY", VqbDatavar::owning("Boston")});
    std::filesystem::create_directories(dir + "/repos");
    std::filesystem::create_directories(dir + "/logs");
    std::filesystem::copy_file(std::string(VQ_TESTDATA_DIR) + "/jobs/settings.wf", dir + "/settings.wf");
    vqb_cfg_set(cfg, "BASE/REPOS_SYS_PATH", (dir + "/repos").c_str(), nullptr, 0);
    vqb_cfg_set(cfg, "POOLING/POOLS", "FLOWRUNJOB", nullptr, 0);
    vqb_cfg_set(cfg, "POOLING/PROGRAM_DIR", VQ_SERVER_BIN_DIR, nullptr, 0);
  }
  ~Fixture() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  void clearRows(DacConnection* c) {
    DacStatement* s = c->prepare(VqbString("DELETE FROM RESULTS"));
    s->execute(nullptr);
    s->release();
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_TableWriteFirings(benchmark::State& state) {
  Fixture& f = fixture();
  DmonEventPlugin* p = createEvtPluginTableWrite();
  VqbString code("TABLEWRITE"), xml(
      "<tablewrite><table>RESULTS</table><connect>DSN=bench</connect><fields><field name=\"RULE\">RULE_NAME</field>"
      "<field name=\"VAL\">AMOUNT</field><field name=\"CITY\">CITY</field></fields></tablewrite>");
  if (!p->init(&f.engine, &f.row, 1, code, xml)) state.SkipWithError(p->getLastError().c_str());
  TableWriteConnPool* pool = TableWriteConnPool::take();
  DacConnection* c = pool->acquire(VqbString(k_connect), nullptr);
  for (auto _ : state) {
    for (int i = 0; i < k_firings; i++)
      if (!p->run(&f.row)) state.SkipWithError(p->getLastError().c_str());
    state.PauseTiming();
    f.clearRows(c);
    state.ResumeTiming();
  }
  pool->release(VqbString(k_connect));
  TableWriteConnPool::drop(pool);
  p->release();
  state.SetItemsProcessed(state.iterations() * k_firings);
}

void BM_PeerPreparedInserts(benchmark::State& state) {
  Fixture& f = fixture();
  TableWriteConnPool* pool = TableWriteConnPool::take();
  DacConnection* c = pool->acquire(VqbString(k_connect), nullptr);
  DacStatement* s = c != nullptr ? c->prepare(VqbString(k_insert)) : nullptr;
  if (s == nullptr) state.SkipWithError("prepare");
  for (auto _ : state) {
    for (int i = 0; s != nullptr && i < k_firings; i++) {
      for (int col = 0; col < 3; col++) s->bind(col, f.row.fields[(size_t)col].second);
      if (!s->execute(nullptr)) state.SkipWithError("insert");
    }
    state.PauseTiming();
    f.clearRows(c);
    state.ResumeTiming();
  }
  if (s != nullptr) s->release();
  pool->release(VqbString(k_connect));
  TableWriteConnPool::drop(pool);
  state.SetItemsProcessed(state.iterations() * k_firings);
}

void BM_LocalJobRuns(benchmark::State& state) {
  Fixture& f = fixture();
  DmonEventPlugin* p = createEvtPluginTolvern();
  static const char context[] = "bench";
  p->setOption(0, (void*)context);
  VqbString code("TOLVERN"), xml(("<tolvern><prog>" + f.dir + "/settings.wf</prog><logdir>" + f.dir +
                                  "/logs</logdir><logfile>event.log</logfile></tolvern>")
                                     .c_str());
  if (!p->init(&f.engine, &f.row, 1, code, xml)) state.SkipWithError(p->getLastError().c_str());
  for (auto _ : state)
    for (int i = 0; i < k_runs; i++)
      if (!p->run(&f.row)) state.SkipWithError(p->getLastError().c_str());
  p->release();
  state.SetItemsProcessed(state.iterations() * k_runs);
}

void BM_PeerWarmPoolRuns(benchmark::State& state) {
  Fixture& f = fixture();
  pp_pool* pool = nullptr;
  char err[512];
  if (pp_pool_create(vqbGetConfigOptions(), nullptr, &pool, err, sizeof err) != 0) {
    state.SkipWithError(err);
    return;
  }
  pp_pool_set_program_dir(pool, VQ_SERVER_BIN_DIR);
  std::string job = f.dir + "/settings.wf", log = f.dir + "/logs/peer.log";
  auto once = [&]() {
    jp_job* j = jp_create(nullptr);
    int code = 0;
    bool ok = jp_init(j) && jp_set_config(j, "POOLING/LOG", log.c_str()) &&
              jp_obtain(j, pool, &code, err, sizeof err) && jp_load(j, job.c_str()) && jp_run(j);
    while (ok && jp_run_check(j, 1000)) {
    }
    ok = ok && jp_state(j) == 3;
    jp_release(j);
    return ok;
  };
  once();  // the warm runner
  for (auto _ : state)
    for (int i = 0; i < k_runs; i++)
      if (!once()) state.SkipWithError("peer run");
  pp_pool_destroy(pool);
  state.SetItemsProcessed(state.iterations() * k_runs);
}

BENCHMARK(BM_TableWriteFirings)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_PeerPreparedInserts)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_LocalJobRuns)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_PeerWarmPoolRuns)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void prepare() { fixture(); }

void printRatios(const RateReporter& r) {
  print_ratio(r, "TABLEWRITE firings, 3 columns", "k rows/s", 1e3, "BM_TableWriteFirings/iterations:3/real_time",
              "BM_PeerPreparedInserts/iterations:3/real_time", "prepared INSERT, same connection");
  print_ratio(r, "TOLVERN runs, pool per run", "runs/s", 1, "BM_LocalJobRuns/iterations:1/real_time",
              "BM_PeerWarmPoolRuns/iterations:1/real_time", "job-process calls, warm pool");
}

}  // namespace tablewrite_localjob
// ==== end of TABLEWRITE and TOLVERN =========================================

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  tablewrite_localjob::prepare();
  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  tablewrite_localjob::printRatios(reporter);
  return 0;
}
