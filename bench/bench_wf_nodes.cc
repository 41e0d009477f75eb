// The node runner: 10 000 exec nodes of the test plug-in's in-process type,
// each started through EngineExec::startNode and the whole set drained
// (pending counter back to the drain flag), on an engine thread pool of 1
// and of 8 threads. The peer in the same run makes the same 10 000 plug-in
// objects, gives them init and run and releases them by plain calls on one
// thread: the ratio is the per-node cost of the runner, the task, the
// completion processing and its timing variables. Prints nodes per second.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "bench_rates.h"
#include "wf_bench_engine.h"
#include "cfgfile.h"
#include "impl_we_job.h"
#include "job_locks.h"
#include "logcore.h"
#include "we_engine.h"
#include "we_exec.h"
#include "we_execnode.h"

namespace {

const int k_nodes = 10000;

/* An engine over a plug-in directory holding the test plug-in. */
WEEngineImpl* engine() { return vqbench::wf_engine("/tmp/vqbenchwfnodes-XXXXXX"); }

/* A job whose execution has threads pool threads, with one node of k_nodes
** exec nodes. */
struct NodeSet {
  WEJobImpl* job = nullptr;
  WEExecImpl* exec = nullptr;
  WEJobNodeImpl* node = nullptr;
};

NodeSet make_set(int threads) {
  std::string limit = std::to_string(threads);
  vqb_cfg_set(vqbGetConfigOptions(), "FLOWRUN/ENGINE_THREAD_LIMIT", limit.c_str(), nullptr, 0);
  WECallCtx ctx;
  NodeSet set;
  set.job = engine()->newJob(&ctx);
  if (set.job == nullptr || (set.exec = set.job->getExecImpl(&ctx)) == nullptr) abort();
  set.node = set.job->createNode(&ctx, "TEST_INPROC", "n");
  if (set.node == nullptr || !set.exec->createExecNodes(&ctx, set.node, k_nodes)) abort();
  return set;
}

void BM_RunnerNodes(benchmark::State& state) {
  NodeSet set = make_set((int)state.range(0));
  WECallCtx ctx;
  for (auto _ : state) {
    state.PauseTiming();
    for (WEExecNodeImpl* node : set.node->execNodes) node->reset();
    vqAtomSet(&set.exec->pendingNodeTasks, 0);
    vqbEventClear(set.exec->completeEvent);
    state.ResumeTiming();
    {
      JobLockScope hold(set.job);
      for (WEExecNodeImpl* node : set.node->execNodes) {
        node->takeStartStamp();
        node->beginVariables();
        if (!set.exec->engineExec->startNode(&ctx, node)) state.SkipWithError(ctx.message.c_str());
      }
    }
    if (vqAtomOr(&set.exec->pendingNodeTasks, WE_DRAIN_FLAG) != WE_DRAIN_FLAG)
      vqbEventWait(set.exec->completeEvent, -1);
  }
  for (WEExecNodeImpl* node : set.node->execNodes)
    if (node->state != 4) state.SkipWithError("a node did not complete");
  state.SetItemsProcessed(state.iterations() * k_nodes);
  set.job->release();
}

void BM_PlainCalls(benchmark::State& state) {
  NodeSet set = make_set(1);
  PluginRegistrar& registrar = engine()->registrar();
  for (auto _ : state) {
    for (WEExecNodeImpl* node : set.node->execNodes) {
      WPNode* object = registrar.createExecNode("TEST_INPROC");
      if (object == nullptr || !object->init(node->asPlugin())) state.SkipWithError("no plug-in object");
      object->run();
      object->release();
    }
  }
  state.SetItemsProcessed(state.iterations() * k_nodes);
  set.job->release();
}

BENCHMARK(BM_RunnerNodes)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainCalls)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  vqbench::RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  vqbench::print_ratio(reporter, "runner, 1 pool thread", "nodes/s", 1.0, "BM_RunnerNodes/1/real_time",
                       "BM_PlainCalls/real_time", "plain calls, one thread");
  vqbench::print_ratio(reporter, "runner, 8 pool threads", "nodes/s", 1.0, "BM_RunnerNodes/8/real_time",
                       "BM_PlainCalls/real_time", "plain calls, one thread");
  return 0;
}
