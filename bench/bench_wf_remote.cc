// Out-of-process nodes: 200 runs of a no-op test node in a vqwfnode child
// made for each run, 200 runs whose child stays loaded between runs (a
// node kept as a loop member, FLOWRUN/REMOTE_CACHE_COUNT), and 200 runs of
// the same node on the engine thread pool. The peer in the same run is the
// bare cost of a child: posix_spawn and waitpid of a program that exits at
// once. Prints runs per second and the ratios.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <string>

#include "bench_rates.h"
#include "cfgfile.h"
#include "impl_we_job.h"
#include "impl_we_jobnode.h"
#include "job_locks.h"
#include "we_engine.h"
#include "we_exec.h"
#include "we_execnode.h"
#include "wf_bench_engine.h"

extern char** environ;

namespace {

WEEngineImpl* engine() {
  static WEEngineImpl* made = [] {
    setenv("VQEXEC_HOME", VQ_NODE_HOME, 1);
    return vqbench::wf_engine("/tmp/vqbenchwfremote-XXXXXX");
  }();
  return made;
}

/* One run of node to its completion. */
bool run_once(WEJobImpl* job, WEExecImpl* exec, WEExecNodeImpl* node) {
  WECallCtx ctx;
  node->reset();
  vqAtomSet(&exec->pendingNodeTasks, 0);
  vqbEventClear(exec->completeEvent);
  {
    JobLockScope hold(job);
    node->takeStartStamp();
    node->beginVariables();
    if (!exec->engineExec->startNode(&ctx, node)) return false;
  }
  if (vqAtomOr(&exec->pendingNodeTasks, WE_DRAIN_FLAG) != WE_DRAIN_FLAG) vqbEventWait(exec->completeEvent, -1);
  return node->state == 4;
}

/* work type 1 the thread pool, 2 a child; kept: the child stays loaded. */
void BM_Runs(benchmark::State& state, unsigned workType, bool kept) {
  vqb_cfg_set(vqbGetConfigOptions(), "FLOWRUN/REMOTE_CACHE_COUNT", "1", nullptr, 0);
  WECallCtx ctx;
  WEJobImpl* job = engine()->newJob(&ctx);
  WEExecImpl* exec = job != nullptr ? job->getExecImpl(&ctx) : nullptr;
  WEJobNodeImpl* jobNode = exec != nullptr ? job->createNode(&ctx, "TEST_DEFAULT", "n") : nullptr;
  if (jobNode == nullptr || !exec->createExecNodes(&ctx, jobNode, 1)) abort();
  jobNode->loopMember = kept;
  WEExecNodeImpl* node = jobNode->execNodes[0];
  node->setWorkType(&ctx, workType);
  for (auto _ : state)
    if (!run_once(job, exec, node)) state.SkipWithError(node->errorContext.message.c_str());
  state.SetItemsProcessed(state.iterations());
  job->release();
}

void BM_FreshChild(benchmark::State& state) { BM_Runs(state, 2, false); }
void BM_KeptChild(benchmark::State& state) { BM_Runs(state, 2, true); }
void BM_ThreadPool(benchmark::State& state) { BM_Runs(state, 1, false); }

void BM_SpawnAndWait(benchmark::State& state) {
  char* argv[] = {const_cast<char*>("/bin/true"), nullptr};
  for (auto _ : state) {
    pid_t pid = -1;
    if (posix_spawn(&pid, "/bin/true", nullptr, nullptr, argv, environ) != 0) state.SkipWithError("no spawn");
    int status = 0;
    waitpid(pid, &status, 0);
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_FreshChild)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_KeptChild)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ThreadPool)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SpawnAndWait)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  vqbench::RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char* run : {"BM_FreshChild", "BM_KeptChild", "BM_ThreadPool"})
    vqbench::print_ratio(reporter, run + 3, "runs/s", 1.0, std::string(run) + "/iterations:200/real_time",
                         "BM_SpawnAndWait/iterations:200/real_time", "posix_spawn and waitpid of /bin/true");
  return 0;
}
