// The cost of the plain-function interface: the job entries getNodeCount
// and findNode and the node entry getId, called through the tables as the
// C test host calls them, against the same three calls on the class
// interface in the same run. The ratio is what the handle, the call
// context and the text buffers cost a host; BM_*/calls report calls per
// second (each iteration is the three calls).
#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include <benchmark/benchmark.h>

#include "cfgfile.h"
#include "flowrun.h"
#include "vqflowrun.h"

namespace {

template <class R = int, class... A>
R call(vqwf_handle* handle, int slot, A... args) {
  using Fn = R (*)(vqwf_handle*, A...);
  return reinterpret_cast<Fn>(handle->table[slot])(handle, args...);
}

/* One engine handle with a job of 20 nodes for the whole run. */
struct Fixture {
  vqwf_handle* engine = nullptr;
  vqwf_handle* job = nullptr;
  Fixture() {
    char home[] = "/tmp/vqbenchwfplain-XXXXXX";
    if (mkdtemp(home) == nullptr) abort();
    std::string plugins = std::string(home) + "/plugins";
    mkdir(plugins.c_str(), 0755);
    vqb_cfg_set(vqbGetConfigOptions(), "BASE/TEMP", home, nullptr, 0);
    vqb_cfg_set(vqbGetConfigOptions(), "BASE/PLUGIN_PATH", plugins.c_str(), nullptr, 0);
    engine = vqwfEngineCreate(0x80000000u, nullptr);
    if (engine == nullptr) abort();
    job = call<vqwf_handle*>(engine, VQWF_ENGINE_CREATEJOB);
    for (int i = 0; i < 20; i++) {
      std::string id = "node" + std::to_string(i);
      vqwf_handle* node = call<vqwf_handle*>(job, VQWF_JOB_CREATENODE, "FORK", id.c_str());
      call<void>(node, VQWF_JOBNODE_RELEASE);
    }
  }
};
Fixture& fixture() {
  static Fixture made;
  return made;
}

void BM_PlainFunctionCalls(benchmark::State& state) {
  vqwf_handle* job = fixture().job;
  for (auto _ : state) {
    int count = call(job, VQWF_JOB_GETNODECOUNT);
    int notFound = 0;
    vqwf_handle* node = call<vqwf_handle*>(job, VQWF_JOB_FINDNODE, "node7", &notFound);
    const char* id = call<const char*>(node, VQWF_JOBNODE_GETID);
    benchmark::DoNotOptimize(count);
    benchmark::DoNotOptimize(id);
    call<void>(node, VQWF_JOBNODE_RELEASE);
  }
  state.counters["calls/s"] = benchmark::Counter(3.0 * (double)state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainFunctionCalls)->Iterations(333334);

void BM_ClassInterfaceCalls(benchmark::State& state) {
  WEJob* job = static_cast<WEJob*>(fixture().job->object);
  for (auto _ : state) {
    WECallCtx ctx;
    int count = 0;
    job->getNodeCount(&ctx, &count);
    WEJobNode* node = job->findNode(&ctx, "node7");
    VqbString id = node->getId(&ctx);
    benchmark::DoNotOptimize(count);
    benchmark::DoNotOptimize(id);
  }
  state.counters["calls/s"] = benchmark::Counter(3.0 * (double)state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ClassInterfaceCalls)->Iterations(333334);

}  // namespace

BENCHMARK_MAIN();
