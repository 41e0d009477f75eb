// The %%NAME%% macros of workflow default values: expandMacros of 100 000
// texts of 200 bytes with three macros each, the names taken from the job
// inputs. The peer in the same run makes the same replacements with a plain
// find-and-replace over std::string and a map (one pass, no re-scan of what
// a value brings). Prints texts per second and the ratio.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench_rates.h"
#include "impl_we_job.h"
#include "job_locks.h"
#include "wf_bench_engine.h"
#include "we_exec.h"

namespace {

const int k_texts = 100000;
const size_t k_text_bytes = 200;

std::string g_home;

const std::vector<std::pair<std::string, std::string>>& macros() {
  static const std::vector<std::pair<std::string, std::string>> list = {
      {"CUSTOMER_DB", "orders_2026"}, {"REGION", "north-west"}, {"OUT_DIR", "/data/out"},
      {"RUN_DATE", "2026-12-28"},     {"USER", "analyst"},      {"LIMIT", "5000"},
      {"TABLE", "customers"},         {"MODE", "FULL"}};
  return list;
}

// 100 000 texts of 200 bytes: filler, three macros of the list, filler.
const std::vector<std::string>& texts() {
  static const std::vector<std::string> made = [] {
    std::vector<std::string> out;
    out.reserve(k_texts);
    unsigned seed = 17;
    for (int i = 0; i < k_texts; i++) {
      std::string t;
      for (int m = 0; m < 3; m++) {
        seed = seed * 1103515245u + 12345u;
        t += "select * from source where key = " + std::to_string(i % 97) + " and ";
        t += "%%" + macros()[(seed >> 16) % macros().size()].first + "%% ";
      }
      while (t.size() < k_text_bytes) t += 'x';
      t.resize(k_text_bytes);
      out.push_back(t);
    }
    return out;
  }();
  return made;
}

WEJobImpl* macro_job() {
  static WEJobImpl* made = [] {
    WEEngineImpl* engine = vqbench::wf_engine("/tmp/vqbenchwfmacros-XXXXXX", &g_home);
    WECallCtx ctx;
    WEJobImpl* job = engine->newJob(&ctx);
    if (job == nullptr || job->getExec(&ctx) == nullptr) abort();
    for (const auto& [name, value] : macros())
      if (!job->setInput(&ctx, name.c_str(), value.c_str())) abort();
    return job;
  }();
  return made;
}

// The peer: every complete "%%" pair whose name the map holds is replaced.
std::string plain_replace(const std::string& text, const std::unordered_map<std::string, std::string>& map) {
  std::string out;
  out.reserve(text.size() + 64);
  size_t at = 0;
  for (;;) {
    size_t first = text.find("%%", at);
    size_t second = first == std::string::npos ? std::string::npos : text.find("%%", first + 2);
    if (second == std::string::npos) break;
    auto found = map.find(text.substr(first + 2, second - first - 2));
    out.append(text, at, first - at);
    out += found != map.end() ? found->second : text.substr(first, second + 2 - first);
    at = second + 2;
  }
  out.append(text, at, std::string::npos);
  return out;
}

void BM_ExpandMacros(benchmark::State& state) {
  WEJobImpl* job = macro_job();
  WEExecImpl* exec = job->getExecIfMade();
  std::vector<VqbString> given;
  for (const std::string& t : texts()) given.emplace_back(t);
  size_t bytes = 0;
  for (auto _ : state) {
    JobLockScope hold(job);
    for (const VqbString& text : given) {
      WECallCtx ctx;
      VqbString out;
      if (!exec->expandMacros(&ctx, text, false, &out)) state.SkipWithError(ctx.message.c_str());
      bytes += out.length();
    }
  }
  benchmark::DoNotOptimize(bytes);
  state.SetItemsProcessed(state.iterations() * k_texts);
}

void BM_PlainReplace(benchmark::State& state) {
  std::unordered_map<std::string, std::string> map(macros().begin(), macros().end());
  size_t bytes = 0;
  for (auto _ : state)
    for (const std::string& text : texts()) bytes += plain_replace(text, map).size();
  benchmark::DoNotOptimize(bytes);
  state.SetItemsProcessed(state.iterations() * k_texts);
}

BENCHMARK(BM_ExpandMacros)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainReplace)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // Both sides must give the same texts before either is measured.
  {
    WEJobImpl* job = macro_job();
    std::unordered_map<std::string, std::string> map(macros().begin(), macros().end());
    JobLockScope hold(job);
    for (size_t i = 0; i < texts().size(); i += 997) {
      WECallCtx ctx;
      VqbString out;
      if (!job->getExecIfMade()->expandMacros(&ctx, VqbString(texts()[i]), false, &out) ||
          out.str() != plain_replace(texts()[i], map))
        abort();
    }
  }
  benchmark::Initialize(&argc, argv);
  vqbench::RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  vqbench::print_ratio(reporter, "expandMacros, 3 macros in 200 bytes", "texts/s", 1.0, "BM_ExpandMacros/real_time",
                       "BM_PlainReplace/real_time", "find-and-replace with a map");
  macro_job()->release();
  std::filesystem::remove_all(g_home);
  return 0;
}
