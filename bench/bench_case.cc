// Casing of 10,000 sample names and addresses through the public calls, in
// values per second: upper- and propercasing without a definition, and
// propercasing with the sample knowledge base's "Proper (Name)" (known
// words and known patterns), each without and with an info record. The
// peer in the same run is a bare loop of ICU's UTF-8 case mapping over the
// same values (one case map made once, upper or title case per value), the
// least any casing of UTF-8 text costs on this machine.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unicode/ucasemap.h>

#include <string>
#include <vector>

#include "bench_util.h"

namespace {

const char* const kGiven[] = {"mary", "ROBERT", "jean-luc", "Patricia", "sean", "linda",
                              "MICHAEL", "Elizabeth", "david", "susan", "ann", "joe"};
const char* const kFamily[] = {"van der berg", "MCBRIDE", "o'hara", "smith", "de la cruz",
                               "MACDONALD", "garcia", "Miller", "o'neill", "mcdonald jr",
                               "brown iii", "wilson"};
const char* const kStreet[] = {"north main street", "elm st. apt 3b", "po box 7",
                               "oak avenue suite 200", "1st st", "market sq."};

constexpr size_t kValues = 10000;

// Half personal names, half street addresses.
std::vector<std::string> sample_values() {
  std::vector<std::string> out;
  for (size_t i = 0; out.size() < kValues; i++) {
    if (i % 2 == 0)
      out.push_back(std::string(kGiven[i % 12]) + " " + kFamily[(i / 12) % 12]);
    else
      out.push_back(std::to_string(10 + i % 990) + " " + kStreet[(i / 2) % 6]);
  }
  return out;
}

vq_session* handle() {
  static vq_session* h = [] {
    vq_session* s = vqbench::sample_kb_handle("vq_bench_case");
    if (vq_session_encoding_set(s, 13) != 0) abort();  // UTF-8 in and out
    return s;
  }();
  return h;
}

enum Run { kUpper, kProper, kProperName };
struct Mode {
  Run run;
  const char* label;
};
const Mode kModes[] = {{kUpper, "upper, no definition"},
                       {kProper, "proper, no definition"},
                       {kProperName, "proper, Proper (Name)"}};

size_t case_all(vq_session* h, Run run, const std::vector<std::string>& values,
                vq_case_info* info) {
  char out[1100];
  size_t bytes = 0;
  const char* defn = run == kProperName ? "Proper (Name)" : nullptr;
  for (const std::string& v : values) {
    int rc = run == kUpper ? (info ? vq_uppercase_with_info(h, defn, v.c_str(), out, sizeof out, info)
                                   : vq_uppercase(h, defn, v.c_str(), out, sizeof out))
                           : (info ? vq_propercase_with_info(h, defn, v.c_str(), out, sizeof out, info)
                                   : vq_propercase(h, defn, v.c_str(), out, sizeof out));
    if (rc < 0) abort();
    bytes += strlen(out);
  }
  return bytes;
}

// The peer: ICU's UTF-8 case mapping, one map for the run.
class IcuCasing {
 public:
  IcuCasing() {
    UErrorCode status = U_ZERO_ERROR;
    map_ = ucasemap_open("en", 0, &status);
    if (U_FAILURE(status)) abort();
  }
  ~IcuCasing() { ucasemap_close(map_); }
  size_t run(bool title, const std::vector<std::string>& values) {
    char out[1100];
    size_t bytes = 0;
    for (const std::string& v : values) {
      UErrorCode status = U_ZERO_ERROR;
      int32_t n = title ? ucasemap_utf8ToTitle(map_, out, sizeof out, v.data(), (int32_t)v.size(),
                                               &status)
                        : ucasemap_utf8ToUpper(map_, out, sizeof out, v.data(), (int32_t)v.size(),
                                               &status);
      if (U_FAILURE(status)) abort();
      bytes += (size_t)n;
    }
    return bytes;
  }

 private:
  UCaseMap* map_ = nullptr;
};

void BM_Case(benchmark::State& state) {
  const Mode& mode = kModes[state.range(0)];
  vq_session* h = handle();
  std::vector<std::string> values = sample_values();
  vq_case_info* info = nullptr;
  if (state.range(1) && vq_case_info_init(h, &info) != 0) abort();
  size_t sink = 0;
  for (auto _ : state) {
    // A fresh record per round: a record keeps every entry it is given.
    if (info) {
      vq_case_info_free(h, info);
      if (vq_case_info_init(h, &info) != 0) abort();
    }
    sink += case_all(h, mode.run, values, info);
  }
  if (info) vq_case_info_free(h, info);
  state.SetItemsProcessed((int64_t)(state.iterations() * values.size()));
  state.SetLabel(std::string(mode.label) + (state.range(1) ? ", info" : ""));
  benchmark::DoNotOptimize(sink);
}

void BM_IcuBaseline(benchmark::State& state) {
  IcuCasing icu;
  std::vector<std::string> values = sample_values();
  size_t sink = 0;
  for (auto _ : state) sink += icu.run(state.range(0) != 0, values);
  state.SetItemsProcessed((int64_t)(state.iterations() * values.size()));
  state.SetLabel(state.range(0) ? "ICU title case" : "ICU upper case");
  benchmark::DoNotOptimize(sink);
}

BENCHMARK(BM_Case)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IcuBaseline)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Each mode's rate beside ICU's, measured in turns. Upper casing is set
// beside ICU's upper case, propercasing beside its title case.
void summary() {
  vq_session* h = handle();
  IcuCasing icu;
  std::vector<std::string> values = sample_values();
  size_t sink = 0;
  for (const Mode& mode : kModes) {
    bool title = mode.run != kUpper;
    auto peer = [&] { sink += icu.run(title, values); };
    for (int with_info = 0; with_info < 2; with_info++) {
      auto engine = [&] {
        vq_case_info* info = nullptr;
        if (with_info && vq_case_info_init(h, &info) != 0) abort();
        sink += case_all(h, mode.run, values, info);
        if (info) vq_case_info_free(h, info);
      };
      std::string op = std::string("casing, ") + mode.label + (with_info ? ", info" : "");
      vqbench::report(op.c_str(), vqbench::compare_rates(engine, peer, values.size(), 3),
                      title ? "ICU UTF-8 title case" : "ICU UTF-8 upper case", 0);
    }
  }
  if (sink == 1) printf(" ");
}

}  // namespace

int main(int argc, char** argv) { return vqbench::run_with_summary(argc, argv, summary, "bench_case"); }
