// Whole runs through the plain-function interface: a job of 200 test
// nodes in a chain, run 50 times through the execution table as the C
// test host runs it (run with a completion record, the check-point, log,
// status and variable records set on every node), against the same runs
// through the class interface without callbacks in the same process. The
// ratio is what the adapters and the host's callbacks cost; BM_*/runs
// report runs per second.
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

#include "bench_rates.h"
#include "flowrun.h"
#include "vqflowrun.h"
#include "wf_bench_engine.h"

namespace {

const int k_nodes = 200;
const int k_runs = 50;

template <class R = int, class... A>
R call(vqwf_handle* handle, int slot, A... args) {
  using Fn = R (*)(vqwf_handle*, A...);
  return reinterpret_cast<Fn>(handle->table[slot])(handle, args...);
}

/* The end of one run, whichever interface started it. */
struct Ended {
  std::mutex lock;
  std::condition_variable woken;
  int runs = 0;
  bool ok = true;
  void end(bool success) {
    std::lock_guard<std::mutex> hold(lock);
    runs++;
    ok = ok && success;
    woken.notify_all();
  }
  void waitFor(int n) {
    std::unique_lock<std::mutex> hold(lock);
    woken.wait(hold, [&] { return runs >= n; });
  }
};

/* The host's records: a completion record and the four node records,
** which count what they see as a host would. */
struct Host {
  vqwf_callback complete{completeTable};
  vqwf_callback checkPoint{checkPointTable}, log{logTable}, status{statusTable}, variable{variableTable};
  static inline Ended ended;
  static inline std::atomic<long> seen{0};
  static int onComplete(vqwf_callback*, int success, const char*) {
    ended.end(success == 1);
    return 0;
  }
  static int onCheckPoint(vqwf_callback*, const char*, int) { return seen++, 0; }
  static int onLog(vqwf_callback*, const char*, int, const char*) { return seen++, 0; }
  static int onStatus(vqwf_callback*, const char*, int, const char*, const char*) { return seen++, 0; }
  static int onVariable(vqwf_callback*, const char*, int, const char*, const char*, int, int, int) {
    return seen++, 0;
  }
  static inline const vqwf_entry completeTable[1] = {reinterpret_cast<vqwf_entry>(&onComplete)};
  static inline const vqwf_entry checkPointTable[1] = {reinterpret_cast<vqwf_entry>(&onCheckPoint)};
  static inline const vqwf_entry logTable[1] = {reinterpret_cast<vqwf_entry>(&onLog)};
  static inline const vqwf_entry statusTable[1] = {reinterpret_cast<vqwf_entry>(&onStatus)};
  static inline const vqwf_entry variableTable[1] = {reinterpret_cast<vqwf_entry>(&onVariable)};
};

/* The completion of a class-interface run. */
class ClassDone final : public WEExecCompleteCB {
 public:
  explicit ClassDone(Ended* ended) : ended_(ended) {}
  bool onComplete(bool ok, const VqbString&) override { return ended_->end(ok), true; }

 private:
  Ended* ended_;
};

/* A chain of k_nodes test nodes, each setting one variable; the node
** records are set on every node when host is given. */
vqwf_handle* chainJob(vqwf_handle* engine, Host* host) {
  vqwf_handle* job = call<vqwf_handle*>(engine, VQWF_ENGINE_CREATEJOB);
  vqwf_handle* root = call<vqwf_handle*>(job, VQWF_JOB_GETROOTNODE);
  vqwf_handle* last = nullptr;
  for (int i = 0; i < k_nodes; i++) {
    std::string id = "n" + std::to_string(i);
    vqwf_handle* node = call<vqwf_handle*>(job, VQWF_JOB_CREATENODE, "TEST_INPROC", id.c_str());
    vqwf_handle* value = call<vqwf_handle*>(node, VQWF_JOBNODE_CREATEDEFAULTVALUE, "SET");
    call(value, VQWF_DEFAULTVALUE_SETVALUE, 0, 0, "v=1");
    call<void>(value, VQWF_DEFAULTVALUE_RELEASE);
    if (host != nullptr) {
      call<void>(node, VQWF_JOBNODE_SETCHECKPOINTCALLBACK, &host->checkPoint);
      call<void>(node, VQWF_JOBNODE_SETLOGCALLBACK, &host->log);
      call<void>(node, VQWF_JOBNODE_SETSTATUSCALLBACK, &host->status);
      call<void>(node, VQWF_JOBNODE_SETVARIABLECALLBACK, &host->variable);
    }
    if (last == nullptr) {
      call(root, VQWF_JOBNODE_ADDNEXT, node);
    } else {
      call(last, VQWF_JOBNODE_ADDSUBNODE, node);
      call<void>(last, VQWF_JOBNODE_RELEASE);
    }
    last = node;
  }
  call<void>(last, VQWF_JOBNODE_RELEASE);
  call<void>(root, VQWF_JOBNODE_RELEASE);
  return job;
}

struct Fixture {
  vqwf_handle* engine = nullptr;
  Fixture() {
    vqbench::wf_engine("/tmp/vqbenchwfplainrun-XXXXXX"); /* the home, the plug-in, the log levels */
    engine = vqwfEngineCreate(0x80000000u, nullptr);
    if (engine == nullptr) abort();
  }
};
Fixture& fixture() {
  static Fixture made;
  return made;
}

void BM_PlainRunsWithCallbacks(benchmark::State& state) {
  static Host host;
  vqwf_handle* job = chainJob(fixture().engine, &host);
  vqwf_handle* exec = call<vqwf_handle*>(job, VQWF_JOB_GETEXEC);
  for (auto _ : state) {
    int before = Host::ended.runs;
    for (int i = 0; i < k_runs; i++) {
      if (call(exec, VQWF_EXEC_RUN, &host.complete) != 0) abort();
      Host::ended.waitFor(before + i + 1);
    }
  }
  if (!Host::ended.ok || Host::seen.load() == 0) state.SkipWithError("a run failed or no callback came");
  state.counters["runs/s"] = benchmark::Counter((double)k_runs * (double)state.iterations(), benchmark::Counter::kIsRate);
  state.SetItemsProcessed((int64_t)k_runs * state.iterations());
  call<void>(job, VQWF_JOB_RELEASE);
}
BENCHMARK(BM_PlainRunsWithCallbacks)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ClassRunsWithoutCallbacks(benchmark::State& state) {
  vqwf_handle* job = chainJob(fixture().engine, nullptr);
  WEExec* exec = static_cast<WEJob*>(job->object)->getExec(nullptr);
  Ended ended;
  ClassDone done(&ended);
  for (auto _ : state) {
    int before = ended.runs;
    for (int i = 0; i < k_runs; i++) {
      WECallCtx ctx;
      if (!exec->run(&ctx, &done)) abort();
      ended.waitFor(before + i + 1);
    }
  }
  if (!ended.ok) state.SkipWithError("a run failed");
  state.counters["runs/s"] = benchmark::Counter((double)k_runs * (double)state.iterations(), benchmark::Counter::kIsRate);
  state.SetItemsProcessed((int64_t)k_runs * state.iterations());
  call<void>(job, VQWF_JOB_RELEASE);
}
BENCHMARK(BM_ClassRunsWithoutCallbacks)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  vqbench::RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  vqbench::print_ratio(reporter, "job runs, tables with callbacks", "runs/s", 1.0,
                       "BM_PlainRunsWithCallbacks/iterations:1/real_time",
                       "BM_ClassRunsWithoutCallbacks/iterations:1/real_time", "class interface, no callbacks");
  benchmark::Shutdown();
  return 0;
}
