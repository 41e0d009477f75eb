// The engine's init over a plug-in directory of 20 copies of the test node
// plug-in, against the same init over an empty directory: the ratio is the
// cost of scanning 20 libraries (each loaded, asked for its types and
// unloaded). Prints inits per second of both.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "bench_rates.h"
#include "cfgfile.h"
#include "we_engine.h"

namespace {

struct Directories {
  std::string empty, full;
};

const Directories& directories() {
  static Directories made = [] {
    char home[] = "/tmp/vqbenchwfeng-XXXXXX";
    if (mkdtemp(home) == nullptr) abort();
    Directories d{std::string(home) + "/empty", std::string(home) + "/full"};
    std::filesystem::create_directory(d.empty);
    std::filesystem::create_directory(d.full);
    chmod(d.empty.c_str(), 0755);
    chmod(d.full.c_str(), 0755);
    for (int i = 0; i < 20; i++) {
      std::string target = d.full + "/libwpntest" + std::to_string(i) + ".so";
      std::filesystem::copy_file(std::string(VQ_WF_TEST_PLUGINS) + "/libwpntest.so", target);
      chmod(target.c_str(), 0755);
    }
    vqb_cfg_set(vqbGetConfigOptions(), "BASE/TEMP", home, nullptr, 0);
    return d;
  }();
  return made;
}

void run_init(benchmark::State& state, const std::string& directory) {
  vqb_cfg_set(vqbGetConfigOptions(), "BASE/PLUGIN_PATH", directory.c_str(), nullptr, 0);
  for (auto _ : state) {
    WEEngine* engine = createWorkflowEngine(1);
    VqbString error;
    if (!engine->init(error)) state.SkipWithError(error.c_str());
    engine->release();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_InitTwentyPlugins(benchmark::State& state) { run_init(state, directories().full); }
void BM_InitEmpty(benchmark::State& state) { run_init(state, directories().empty); }

BENCHMARK(BM_InitTwentyPlugins)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InitEmpty)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  vqbench::RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  vqbench::print_ratio(reporter, "engine init over 20 plug-ins", "inits/s", 1.0, "BM_InitTwentyPlugins",
                       "BM_InitEmpty", "over an empty directory");
  return 0;
}
