// Name filters and gender token edits. vq_filter_apply with 1, 10 and 50
// patterns over 10,000 sample names, beside a bare PCRE2 loop over the
// same patterns compiled for UTF-8 (the first match decides, as the filter
// does); both give the same result for every name, or the program stops.
// And one gender token edit on the sample knowledge base's "Name"
// definition that runs the conversion to the per-token layout (the token's
// fuzzy-lookup switch) beside one that does not (the token's stop flag),
// each edit followed by the same edit back.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#include <stdio.h>
#include <stdlib.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_util.h"

namespace {

const char* const kGiven[] = {"James", "Mary",    "John",  "Patricia", "Robert", "Jennifer",
                              "Michael", "Linda", "Paula", "Elizabeth", "Jordan", "Zed"};
const char* const kFamily[] = {"Smith", "Johnson", "Williams", "Brown", "Jones", "Garcia",
                               "Miller", "Davis", "Wilson", "Taylor", "Moore", "Clark"};

std::vector<std::string> names() {
  std::vector<std::string> out;
  for (size_t i = 0; out.size() < 10000; i++)
    out.push_back(std::string(i % 7 == 0 ? "Dr. " : "") + kGiven[i % 12] + " " +
                  kFamily[(i / 12) % 12]);
  return out;
}

// n patterns: family names at the end, and one title at the start.
std::vector<std::string> patterns(size_t n) {
  std::vector<std::string> out;
  out.push_back("^Dr\\.");
  for (size_t i = 1; i < n; i++)
    out.push_back("\\b" + std::string(kFamily[i % 12]) + std::to_string(i / 12 ? i / 12 : 0) +
                  "?$");
  return out;
}

vq_session* handle() { return vqbench::sample_kb_handle("vq_bench_gender_edit"); }

struct Bare {
  std::vector<pcre2_code*> codes;
  pcre2_match_data* md = pcre2_match_data_create(10, nullptr);
  explicit Bare(const std::vector<std::string>& list) {
    for (const std::string& p : list) {
      int err = 0;
      PCRE2_SIZE off = 0;
      pcre2_code* c =
          pcre2_compile((PCRE2_SPTR)p.c_str(), PCRE2_ZERO_TERMINATED, PCRE2_UTF, &err, &off, nullptr);
      if (!c) abort();
      codes.push_back(c);
    }
  }
  ~Bare() {
    for (pcre2_code* c : codes) pcre2_code_free(c);
    pcre2_match_data_free(md);
  }
  Bare(const Bare&) = delete;
  Bare& operator=(const Bare&) = delete;
  uint32_t include(const std::string& in) {
    for (pcre2_code* c : codes)
      if (pcre2_match(c, (PCRE2_SPTR)in.c_str(), in.size(), 0, 0, md, nullptr) >= 0) return 1;
    return 0;
  }
};

vq_filter* filter_of(vq_session* h, const std::vector<std::string>& list) {
  vq_filter* f = nullptr;
  if (vq_filter_create(h, 1, &f) != 0) abort();
  for (const std::string& p : list)
    if (vq_filter_append(h, f, p.c_str()) != 0) abort();
  return f;
}

size_t apply_all(vq_session* h, vq_filter* f, const std::vector<std::string>& list) {
  size_t passed = 0;
  for (const std::string& n : list) {
    uint32_t r = 0;
    if (vq_filter_apply(h, f, n.c_str(), &r) != 0) abort();
    passed += r;
  }
  return passed;
}

void BM_FilterApply(benchmark::State& state) {
  vq_session* h = handle();
  std::vector<std::string> list = names();
  vq_filter* f = filter_of(h, patterns((size_t)state.range(0)));
  size_t passed = 0;
  for (auto _ : state) passed += apply_all(h, f, list);
  vq_filter_destroy(h, f);
  state.SetItemsProcessed((int64_t)(state.iterations() * list.size()));
  benchmark::DoNotOptimize(passed);
}

void BM_BarePcre2(benchmark::State& state) {
  std::vector<std::string> list = names();
  Bare bare(patterns((size_t)state.range(0)));
  size_t passed = 0;
  for (auto _ : state)
    for (const std::string& n : list) passed += bare.include(n);
  state.SetItemsProcessed((int64_t)(state.iterations() * list.size()));
  benchmark::DoNotOptimize(passed);
}

BENCHMARK(BM_FilterApply)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarePcre2)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

// An edit handle on the sample knowledge base (its first locale loaded).
vq_session* editor() {
  static vq_session* e = nullptr;
  if (e) return e;
  // An edit handle finds the engine in VQEXEC_HOME's "bin" folder; the
  // edits stay in memory.
  auto exec = vqbench::temp_dir("vq_bench_gender_edit_exec");
  std::filesystem::create_directories(exec / "bin");
  std::ofstream(exec / "bin" / "libtamsl98.so").put('\n');
  setenv("VQEXEC_HOME", exec.c_str(), 1);
  if (vq_init_edit_mode(&e, vqbench::sample_kb_root().c_str()) != 0) abort();
  if (vq_mrl_locale_load(e, 29840, 0xFFFFFFFFu) < 0) abort();
  return e;
}

uint32_t name_index(vq_session* e) {
  uint32_t index = 0;
  if (vq_gender_defn_index_get_by_name(e, "Name", &index) != 0) abort();
  return index;
}

// 1000 edits and their reverts; convert: the fuzzy switch (converts), else
// the stop flag (does not).
void edits(vq_session* e, uint32_t index, bool convert) {
  for (int i = 0; i < 500; i++) {
    int rc = convert
                 ? vq_gender_defn_token_fuzzy_vocab_lookup_params_set_by_index(e, index, 0, 0,
                                                                               i & 1, 80)
                 : vq_gender_defn_token_stop_flag_set(e, index, 0, (uint32_t)(i & 1));
    if (rc != 0) abort();
  }
}

void BM_GenderTokenEdit(benchmark::State& state) {
  vq_session* e = editor();
  uint32_t index = name_index(e);
  for (auto _ : state) edits(e, index, state.range(0) != 0);
  state.SetItemsProcessed((int64_t)(state.iterations() * 500));
  state.SetLabel(state.range(0) ? "with the layout conversion" : "without");
}
BENCHMARK(BM_GenderTokenEdit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void summary() {
  vq_session* h = handle();
  std::vector<std::string> list = names();
  size_t sink = 0;
  for (size_t n : {1, 10, 50}) {
    std::vector<std::string> p = patterns(n);
    vq_filter* f = filter_of(h, p);
    Bare bare(p);
    for (const std::string& name : list) {
      uint32_t r = 0;
      if (vq_filter_apply(h, f, name.c_str(), &r) != 0 || r != bare.include(name)) {
        fprintf(stderr, "the filter and the bare loop differ on '%s'\n", name.c_str());
        abort();
      }
    }
    auto engine = [&] { sink += apply_all(h, f, list); };
    auto peer = [&] {
      for (const std::string& name : list) sink += bare.include(name);
    };
    std::string op = "filter apply, " + std::to_string(n) + " pattern" + (n > 1 ? "s" : "");
    vqbench::report(op.c_str(), vqbench::compare_rates(engine, peer, list.size(), 3),
                    "bare PCRE2 loop", 0);
    vq_filter_destroy(h, f);
  }
  vq_session* e = editor();
  uint32_t index = name_index(e);
  auto converting = [&] { edits(e, index, true); };
  auto plain = [&] { edits(e, index, false); };
  vqbench::report("gender token edit with layout conversion",
                  vqbench::compare_rates(converting, plain, 500, 3), "edit without conversion", 0);
  if (sink == 1) printf(" ");
}

}  // namespace

int main(int argc, char** argv) { return vqbench::run_with_summary(argc, argv, summary, "bench_gender_edit"); }
