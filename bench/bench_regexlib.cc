// A 50-rule regex library applied to 100,000 values through the library's
// application (vqi_regexlib_apply), beside a bare PCRE2 loop that runs the
// same patterns with global substitution over the same values. The ratio of
// the two is printed at the end of the run.
#include <benchmark/benchmark.h>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "bench_util.h"
#include "vqi_encoding.h"
#include "vqi_library.h"
#include "vqi_regexlib.h"

namespace {

constexpr int kValues = 100000;

struct Pattern {
  std::string regex;
  std::string sub;      // the library's substitution (\1)
  std::string pcre_sub; // the same for pcre2_substitute ($1)
};

std::vector<Pattern> patterns() {
  std::vector<Pattern> p = {
      {"\\s+", " ", " "},
      {"^ | $", "", ""},
      {"[.,;:]", "", ""},
      {"\\bStreet\\b", "St", "St"},
      {"\\bAvenue\\b", "Ave", "Ave"},
      {"\\bApartment\\b", "Apt", "Apt"},
      {"\\bNorth\\b", "N", "N"},
      {"\\bSouth\\b", "S", "S"},
      {"([0-9]+)-([0-9]+)", "\\1 \\2", "$1 $2"},
      {"(?i)\\bsuite\\b", "Ste", "Ste"},
  };
  const char* words[] = {"Road", "Drive", "Lane", "Court", "Place", "Square", "Boulevard",
                         "Highway", "Parkway", "Terrace"};
  for (int i = 0; p.size() < 50; i++) {
    std::string w = words[i % 10];
    std::string suffix = std::to_string(i / 10);
    p.push_back({"\\b" + w + suffix + "\\b", w.substr(0, 2), w.substr(0, 2)});
  }
  return p;
}

std::vector<std::string> values() {
  const char* streets[] = {"Main Street", "Park Avenue", "Oak Road1", "Elm Drive2",
                           "North Lane3", "South Court0", "Hill Place4"};
  std::vector<std::string> v;
  v.reserve(kValues);
  for (int i = 0; i < kValues; i++) {
    char text[160];
    snprintf(text, sizeof text, "  %d  %s, Apartment %d; suite 12-%d ", i % 997, streets[i % 7],
             i % 31, i % 89);
    v.push_back(text);
  }
  return v;
}

// A library stub made by hand (no knowledge base): the 50 rules compiled.
struct Library {
  vq_session* h = nullptr;
  vq_library_stub* stub = nullptr;
  Library() {
    h = vqbench::open_handle("vqbench-regexlib");
    vq_session_encoding_set(h, VQ_ENCODING_UTF8);
    stub = static_cast<vq_library_stub*>(calloc(1, sizeof *stub));
    if (!stub || vqi_regexlib_data_init(h, stub) != 0) abort();
    vq_regexlib* lib = vqi_regexlib_data(stub);
    std::vector<Pattern> p = patterns();
    lib->rules = static_cast<vq_regexlib_rule*>(calloc(p.size(), sizeof *lib->rules));
    for (const Pattern& r : p) {
      vq_regexlib_rule* rule = &lib->rules[lib->rule_count++];
      if (vqi_regexlib_rule_init(h, rule, r.regex.c_str(), r.sub.c_str(), "", 1) != 0) abort();
      if (vqi_regexlib_compile(h, rule) != 0) abort();
    }
  }
  ~Library() {
    vqi_regexlib_unloader(h, stub, nullptr);
    free(stub);
    vq_close(h);
  }
};

double g_library_ns = 0, g_bare_ns = 0;

void BM_Library(benchmark::State& state) {
  Library lib;
  std::vector<std::string> v = values();
  char out[VQ_EXPORT_SHORT_BUFFER];
  int64_t matched = 0;
  for (auto _ : state) {
    for (const std::string& s : v) matched += vqi_regexlib_apply(lib.h, lib.stub, s.c_str(), out, 0, nullptr);
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations() * kValues);
  state.counters["matched"] = (double)matched / (double)state.iterations();
}

void BM_BarePcre2(benchmark::State& state) {
  std::vector<Pattern> p = patterns();
  std::vector<pcre2_code*> codes;
  for (const Pattern& r : p) {
    int err = 0;
    PCRE2_SIZE off = 0;
    pcre2_code* c = pcre2_compile((PCRE2_SPTR)r.regex.c_str(), PCRE2_ZERO_TERMINATED, PCRE2_UTF,
                                  &err, &off, nullptr);
    if (!c) abort();
    pcre2_jit_compile(c, PCRE2_JIT_COMPLETE);
    codes.push_back(c);
  }
  pcre2_match_data* md = pcre2_match_data_create(10, nullptr);
  std::vector<std::string> v = values();
  char bufs[2][2048];
  int64_t matched = 0;
  for (auto _ : state) {
    for (const std::string& s : v) {
      int cur = 0;
      snprintf(bufs[0], sizeof bufs[0], "%s", s.c_str());
      for (size_t i = 0; i < codes.size(); i++) {
        PCRE2_SIZE len = sizeof bufs[0];
        int rc = pcre2_substitute(codes[i], (PCRE2_SPTR)bufs[cur], PCRE2_ZERO_TERMINATED, 0,
                                  PCRE2_SUBSTITUTE_GLOBAL, md, nullptr,
                                  (PCRE2_SPTR)p[i].pcre_sub.c_str(), PCRE2_ZERO_TERMINATED,
                                  (PCRE2_UCHAR*)bufs[1 - cur], &len);
        if (rc > 0) {
          cur = 1 - cur;
          matched++;
        }
      }
      benchmark::DoNotOptimize(bufs[cur]);
    }
  }
  state.SetItemsProcessed(state.iterations() * kValues);
  state.counters["rule_matches"] = (double)matched / (double)state.iterations();
  pcre2_match_data_free(md);
  for (pcre2_code* c : codes) pcre2_code_free(c);
}

BENCHMARK(BM_Library)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BarePcre2)->Unit(benchmark::kMillisecond)->Iterations(3);

// Prints the ratio of the two after the run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      double ns = r.GetAdjustedRealTime();
      if (r.benchmark_name().find("BM_Library") == 0) g_library_ns = ns;
      if (r.benchmark_name().find("BM_BarePcre2") == 0) g_bare_ns = ns;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (g_bare_ns > 0 && g_library_ns > 0)
    printf("library / bare PCRE2 = %.3f\n", g_library_ns / g_bare_ns);
  benchmark::Shutdown();
  return 0;
}
