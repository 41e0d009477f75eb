// The work-table publisher: a one-node job whose WORKTABLEPUBLISHER node
// publishes a table of 100 000 rows of 5 columns into a job variable, run
// through WEExec::run to its completion. The peer in the same run makes the
// same copy directly through the work-table manager (create from URI). The
// published copy is dropped outside the measured time on both sides. Prints
// rows per second and the ratio.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../workflow/testing/run_done.h"
#include "bench_rates.h"
#include "impl_we_job.h"
#include "impl_we_jobnode.h"
#include "wf_bench_engine.h"
#include "we_exec.h"
#include "worktable.h"

namespace {

const int k_rows = 100000;
const int k_columns = 5;
const char* const k_key = "benchpublish";

std::string g_home;

// A job with one publisher of the source table into "GT"; its runs make
// their manager with the key of the source's.
struct PublishJob {
  WEJobImpl* job = nullptr;
  WEExecImpl* exec = nullptr;
  std::string source;
};

PublishJob& publish_job() {
  static PublishJob made = [] {
    PublishJob p;
    WEEngineImpl* engine = vqbench::wf_engine("/tmp/vqbenchwfpublish-XXXXXX", &g_home);
    WECallCtx ctx;
    p.job = engine->newJob(&ctx);
    if (p.job == nullptr || !p.job->setInput(&ctx, "WTMGR_KEY", k_key)) abort();
    p.exec = p.job->getExecImpl(&ctx);
    if (p.exec == nullptr || !p.exec->createWorkTableManager(&ctx)) abort();
    VqWorkTable* table = p.exec->getWorkTableManager()->createTable(k_columns);
    const char* const columns[k_columns] = {"C0", "C1", "C2", "C3", "C4"};
    for (int c = 0; c < k_columns; c++) table->setColumn(c, columns[c], 4);
    std::vector<VqbDatavar> row(k_columns);
    for (int r = 0; r < k_rows; r++) {
      for (int c = 0; c < k_columns; c++) row[(size_t)c] = VqbDatavar(("value " + std::to_string(r * k_columns + c)).c_str());
      if (!table->appendRow(row.data())) abort();
    }
    if (!table->finish()) abort();
    p.source = table->name().str();
    table->release();
    WEJobNodeImpl* node = p.job->createNode(&ctx, "WORKTABLEPUBLISHER", "pub");
    int index = 0;
    if (node == nullptr || !p.job->rootNode()->addNext(&ctx, node, &index)) abort();
    const char* inputs[][3] = {{"JOBVARNAME", "GT", "0"}, {"TRUNCATE", "0", "0"}, {"TABLE", p.source.c_str(), "5"}};
    for (const auto& input : inputs) {
      ImplWEJobNodeDefaultValue* v = node->createDefaultValue(&ctx, input[0]);
      v->table.setType(atoi(input[2]));
      v->table.setValue(&ctx, input[1], 0, 0);
    }
    return p;
  }();
  return made;
}

void BM_PublisherNode(benchmark::State& state) {
  PublishJob& p = publish_job();
  WECallCtx ctx;
  for (auto _ : state) {
    RunDone done;
    if (!p.exec->run(&ctx, &done)) state.SkipWithError(ctx.message.c_str());
    if (!done.wait()) state.SkipWithError("the run did not end");
    if (!done.success) state.SkipWithError(done.message.c_str());
    state.PauseTiming();
    p.exec->removeAllGlobalWorkTables(&ctx);
    p.exec->reset(&ctx);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * k_rows);
}

void BM_ManagerCopy(benchmark::State& state) {
  PublishJob& p = publish_job();
  VqWorkTableManager* manager = p.exec->getWorkTableManager();
  std::string uri = "vqwt:" + p.source;
  for (auto _ : state) {
    VqbString error;
    VqWorkTable* copy = manager->createTableFromURI(0, manager->key().c_str(), uri.c_str(), &error);
    if (copy == nullptr) {
      state.SkipWithError(error.c_str());
      break;
    }
    state.PauseTiming();
    std::string name = copy->name().str();
    copy->release();
    manager->dropTable(name.c_str(), &error);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * k_rows);
}

BENCHMARK(BM_PublisherNode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ManagerCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  vqbench::RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  vqbench::print_ratio(reporter, "publisher node, 100 000 x 5", "rows/s", 1.0, "BM_PublisherNode/real_time",
                       "BM_ManagerCopy/real_time", "create from URI");
  publish_job().job->release();
  std::filesystem::remove_all(g_home);
  return 0;
}
