// The plug-in cache and node discovery.
//  - The engine's init over a directory of 20 copies of the test node
//    plug-in (each under its own name), scanning, against the same init
//    with a valid wfEngine.bin made for that directory: with the cache no
//    library is loaded, and the ratio shows what that saves.
//  - discoverNode of one node of the test plug-in, against jobToXml of a
//    one-node job: the cost of the discovery document beside the job
//    document.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "bench_rates.h"
#include "cfgfile.h"
#include "impl_we_job.h"
#include "serialization.h"
#include "sysstr.h"
#include "we_engine.h"

namespace {

struct Setup {
  std::string home, scanned, cached;
};

const Setup& setup() {
  static Setup made = [] {
    char home[] = "/tmp/vqbenchwfplug-XXXXXX";
    if (mkdtemp(home) == nullptr) abort();
    Setup s{home, std::string(home) + "/scanned", std::string(home) + "/cached"};
    for (const std::string& dir : {s.scanned, s.cached}) {
      std::filesystem::create_directory(dir);
      chmod(dir.c_str(), 0755);
      for (int i = 0; i < 20; i++) {
        std::string target = dir + "/libwpntest" + std::to_string(i) + ".so";
        std::filesystem::copy_file(std::string(VQ_WF_TEST_PLUGINS) + "/libwpntest.so", target);
        chmod(target.c_str(), 0755);
      }
    }
    std::string key = s.home + "/bench.key";
    if (vqs_xcini_make_key(key.c_str()) != 0) abort();
    vqb_cfg_set(vqbGetConfigOptions(), "BASE/TEMP", home, nullptr, 0);
    vqb_cfg_set(vqbGetConfigOptions(), "BASE/XCINI_KEY_FILE", key.c_str(), nullptr, 0);
    vqb_cfg_set(vqbGetConfigOptions(), "BASE/PLUGIN_PATH", s.cached.c_str(), nullptr, 0);
    if (!workflowEngineCreatePluginsCache()) abort();
    return s;
  }();
  return made;
}

void run_init(benchmark::State& state, const std::string& directory) {
  vqb_cfg_set(vqbGetConfigOptions(), "BASE/PLUGIN_PATH", directory.c_str(), nullptr, 0);
  for (auto _ : state) {
    WEEngineImpl* engine = static_cast<WEEngineImpl*>(createWorkflowEngine(1));
    VqbString error;
    if (!engine->init(error)) state.SkipWithError(error.c_str());
    if (engine->registrar().typeCount() != 9 + 5) state.SkipWithError("the types are not all there");
    engine->release();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_InitScanning(benchmark::State& state) { run_init(state, setup().scanned); }
void BM_InitFromCache(benchmark::State& state) { run_init(state, setup().cached); }

/* An engine over the cached directory with a one-node job. */
struct OneNode {
  WEEngineImpl* engine = nullptr;
  WEJobImpl* job = nullptr;
  WEJobNodeImpl* node = nullptr;
};

const OneNode& one_node() {
  static OneNode made = [] {
    setup();
    vqb_cfg_set(vqbGetConfigOptions(), "BASE/PLUGIN_PATH", setup().cached.c_str(), nullptr, 0);
    OneNode o;
    o.engine = static_cast<WEEngineImpl*>(createWorkflowEngine(1));
    VqbString error;
    WECallCtx ctx;
    if (!o.engine->init(error) || (o.job = o.engine->newJob(&ctx)) == nullptr) abort();
    o.node = o.job->createNode(&ctx, "TEST_INPROC", "Node_1");
    o.node->createDefaultValue(&ctx, "REGION")->setValue(&ctx, "north", 0, 0);
    return o;
  }();
  return made;
}

void BM_DiscoverNode(benchmark::State& state) {
  const OneNode& o = one_node();
  for (auto _ : state) {
    WECallCtx ctx;
    VqbString text;
    if (!o.node->discoverNode(&ctx, text)) state.SkipWithError(ctx.message.c_str());
    benchmark::DoNotOptimize(text);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_JobToXmlOneNode(benchmark::State& state) {
  const OneNode& o = one_node();
  for (auto _ : state) {
    WECallCtx ctx;
    VqbString text;
    if (!jobToXml(&ctx, o.job, text, false)) state.SkipWithError(ctx.message.c_str());
    benchmark::DoNotOptimize(text);
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_InitScanning)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InitFromCache)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DiscoverNode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JobToXmlOneNode)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  vqbench::RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  vqbench::print_ratio(reporter, "engine init over 20 plug-ins, scanning", "inits/s", 1.0, "BM_InitScanning",
                       "BM_InitFromCache", "with wfEngine.bin");
  vqbench::print_ratio(reporter, "discoverNode of one node", "documents/s", 1.0, "BM_DiscoverNode",
                       "BM_JobToXmlOneNode", "jobToXml of a one-node job");
  return 0;
}
