// The cost of the engine proxy: a forwarded call against the same engine
// function called directly, in the same run.
//
//   - vq_error_count_get, the cheapest export, on the real engine
//     (version index 9, no lock), through proxy__vq_error_count_get and
//     directly (looked up by name in the same loaded file);
//   - the same forwarder into recording fake engines (recording off) of
//     version index 0 (the family lock around every call) and 9;
//   - vq_chop_string on the sample knowledge base's chopper enusa_words,
//     a real piece of work, to show the proxy's share of it;
//   - the first call of a forwarder, which looks its function up by name;
//   - 4 threads, each on its own clone of one version-0 family (one lock)
//     against 4 threads on version-9 clones;
//   - an info-object round trip on the sample knowledge base
//     (vq_parse_info_init, vq_parse_with_info, three getters,
//     vq_parse_info_free), through the proxy and directly;
//   - vq_scheme_zmei_compare between two handles (two proxy handles
//     against two direct sessions), each with the sample nicknames scheme.
//
// A counting allocator (malloc and friends, which operator new uses) shows
// that a forwarded call allocates nothing beyond what the engine does.
// The summary gives ns per call of each pair and their ratio; the goal for
// the version-9 forwarder of the cheap call is within 1.3x of the direct
// call.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>

#include <atomic>
#include <string>
#include <vector>

#include "bench_rates.h"
#include "proxy_context.h"
#include "proxy_test_util.h"
#include "tmproxy.h"

// ---- the counting allocator ------------------------------------------------

extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void __libc_free(void*);

static std::atomic<long> g_allocations{0};

extern "C" void* malloc(size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(n);
}
extern "C" void* calloc(size_t n, size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(n, size);
}
extern "C" void* realloc(void* p, size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(p, n);
}
extern "C" void free(void* p) { __libc_free(p); }

namespace {

constexpr int32_t kLocale = 29840;

// The engine called directly, through the test's own load of the file.
struct Direct {
  void* lib = nullptr;
  vq_session* session = nullptr;
  decltype(&vq_error_count_get) error_count_get = nullptr;
  decltype(&vq_chop_string) chop_string = nullptr;
  int32_t chopper = -1;
  vq_session* other = nullptr; // a second session, for the two-handle call
  int32_t scheme = -1, other_scheme = -1;
};

struct Setup {
  Direct direct;
  vq_proxy* engine = nullptr; // version 9 on the real engine
  int32_t chopper = -1;
  vq_proxy* other = nullptr; // a second handle, for the two-handle call
  int32_t scheme = -1, other_scheme = -1;
  FakeEngine* fake9 = nullptr;
  FakeEngine* fake0 = nullptr;
  vq_proxy* fake9_handle = nullptr;
  vq_proxy* fake0_handle = nullptr;
  std::vector<vq_proxy*> clones9, clones0; // 4 each
};

Setup& setup() {
  static Setup s;
  return s;
}

void fail(const char* what) {
  fprintf(stderr, "bench_proxy: %s\n", what);
  exit(1);
}

template <typename F>
F symbol(void* lib, const char* name) {
  F f = reinterpret_cast<F>(dlsym(lib, name));
  if (f == nullptr) fail(name);
  return f;
}

void open_all() {
  Setup& s = setup();
  Direct& d = s.direct;
  d.lib = dlopen(VQ_TAMSEL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (d.lib == nullptr) fail(dlerror());
  if (symbol<decltype(&vq_init2)>(d.lib, "vq_init2")(&d.session, VQ_TAMSEL_DIR, VQ_SAMPLE_KB_DIR) < 0 ||
      symbol<decltype(&vq_mrl_locale_load)>(d.lib, "vq_mrl_locale_load")(d.session, kLocale,
                                                                           0xFFFFFFFFu) < 0 ||
      symbol<decltype(&vq_chopper_load)>(d.lib, "vq_chopper_load")(d.session, "enusa_words",
                                                                     &d.chopper) < 0)
    fail("the engine does not open the sample knowledge base");
  auto init2 = symbol<decltype(&vq_init2)>(d.lib, "vq_init2");
  auto locale_load = symbol<decltype(&vq_mrl_locale_load)>(d.lib, "vq_mrl_locale_load");
  auto locale_set = symbol<decltype(&vq_locale_set)>(d.lib, "vq_locale_set");
  auto scheme_load = symbol<decltype(&vq_transf_scheme_load)>(d.lib, "vq_transf_scheme_load");
  if (init2(&d.other, VQ_TAMSEL_DIR, VQ_SAMPLE_KB_DIR) < 0 ||
      locale_load(d.other, kLocale, 0xFFFFFFFFu) < 0 || locale_set(d.session, kLocale) != 0 ||
      locale_set(d.other, kLocale) != 0 ||
      scheme_load(d.session, "enusa_nicknames", 0x2, -1, 0, &d.scheme) != 0 ||
      scheme_load(d.other, "enusa_nicknames", 0x0, -1, 0, &d.other_scheme) != 0)
    fail("the engine does not open a second session with the nicknames scheme");
  d.error_count_get = symbol<decltype(&vq_error_count_get)>(d.lib, "vq_error_count_get");
  d.chop_string = symbol<decltype(&vq_chop_string)>(d.lib, "vq_chop_string");

  char err[VQ_PROXY_ERROR_TEXT_SIZE];
  if (vq_proxy_init(&s.engine, VQ_TAMSEL_DIR, 9, err) != 0) fail(err);
  if (proxy__vq_mrl_path_set(s.engine, VQ_SAMPLE_KB_DIR) < 0 ||
      proxy__vq_mrl_locale_load(s.engine, kLocale, 0xFFFFFFFFu) < 0 ||
      proxy__vq_chopper_load(s.engine, "enusa_words", &s.chopper) < 0)
    fail("the proxy does not open the sample knowledge base");
  if (vq_proxy_init(&s.other, VQ_TAMSEL_DIR, 9, err) != 0) fail(err);
  if (proxy__vq_mrl_path_set(s.other, VQ_SAMPLE_KB_DIR) < 0 ||
      proxy__vq_mrl_locale_load(s.other, kLocale, 0xFFFFFFFFu) < 0 ||
      proxy__vq_locale_set(s.engine, kLocale) != 0 || proxy__vq_locale_set(s.other, kLocale) != 0 ||
      proxy__vq_transf_scheme_load(s.engine, "enusa_nicknames", 0x2, -1, 0, &s.scheme) != 0 ||
      proxy__vq_transf_scheme_load(s.other, "enusa_nicknames", 0x0, -1, 0, &s.other_scheme) != 0)
    fail("the proxy does not open a second handle with the nicknames scheme");

  s.fake9 = new FakeEngine("v98");
  s.fake0 = new FakeEngine("v82");
  if (!s.fake9->loaded() || !s.fake0->loaded()) fail("no fake engines");
  s.fake9->recording(false);
  s.fake0->recording(false);
  if (vq_proxy_init(&s.fake9_handle, s.fake9->dir().c_str(), 9, err) != 0 ||
      vq_proxy_init(&s.fake0_handle, s.fake0->dir().c_str(), 0, err) != 0)
    fail("the fake engines do not open");
  for (int i = 0; i < 4; i++) {
    vq_proxy* c9 = nullptr;
    vq_proxy* c0 = nullptr;
    if (vq_proxy_clone(s.fake9_handle, &c9, err) != 0 || vq_proxy_clone(s.fake0_handle, &c0, err) != 0)
      fail("the fake engines do not clone");
    s.clones9.push_back(c9);
    s.clones0.push_back(c0);
  }
}

void close_all() {
  Setup& s = setup();
  for (vq_proxy* c : s.clones9) vq_proxy_close(c);
  for (vq_proxy* c : s.clones0) vq_proxy_close(c);
  vq_proxy_close(s.fake9_handle);
  vq_proxy_close(s.fake0_handle);
  vq_proxy_close(s.other);
  vq_proxy_close(s.engine);
  delete s.fake9;
  delete s.fake0;
  symbol<decltype(&vq_close)>(s.direct.lib, "vq_close")(s.direct.other);
  symbol<decltype(&vq_close)>(s.direct.lib, "vq_close")(s.direct.session);
  dlclose(s.direct.lib);
}

// Allocations per call of the timed loop.
struct AllocationCount {
  long start = g_allocations.load();
  void report(benchmark::State& state) {
    long n = g_allocations.load() - start;
    state.counters["allocs/call"] = state.iterations() ? (double)n / (double)state.iterations() : 0;
  }
};

void BM_ErrorCountDirect(benchmark::State& state) {
  Direct& d = setup().direct;
  uint32_t n = 0;
  AllocationCount allocs;
  for (auto _ : state) benchmark::DoNotOptimize(d.error_count_get(d.session, &n));
  allocs.report(state);
  state.SetItemsProcessed(state.iterations());
}

void BM_ErrorCountProxy(benchmark::State& state) {
  vq_proxy* h = setup().engine;
  uint32_t n = 0;
  AllocationCount allocs;
  for (auto _ : state) benchmark::DoNotOptimize(proxy__vq_error_count_get(h, &n));
  allocs.report(state);
  state.SetItemsProcessed(state.iterations());
}

void BM_ErrorCountFake9(benchmark::State& state) {
  vq_proxy* h = setup().fake9_handle;
  uint32_t n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(proxy__vq_error_count_get(h, &n));
  state.SetItemsProcessed(state.iterations());
}

void BM_ErrorCountFake0(benchmark::State& state) {
  vq_proxy* h = setup().fake0_handle;
  uint32_t n = 0;
  AllocationCount allocs;
  for (auto _ : state) benchmark::DoNotOptimize(proxy__vq_error_count_get(h, &n));
  allocs.report(state);
  state.SetItemsProcessed(state.iterations());
}

const char* const kValues[] = {"1600 Pennsylvania Ave NW, Washington DC 20500",
                               "Mr. John Q. Public, Jr.", "4500 N Washington Ave Apt 12",
                               "Dr Mary Ellen Jones, Ph.D."};

struct Words {
  std::vector<std::vector<char>> space = std::vector<std::vector<char>>(64, std::vector<char>(1028));
  std::vector<char*> out;
  Words() {
    for (auto& s : space) out.push_back(s.data());
  }
};

// Chops the values in turn with chop(value, words, &count).
template <typename Chop>
void chop_values(benchmark::State& state, Chop chop) {
  Words w;
  size_t i = 0;
  for (auto _ : state) {
    int32_t n = 64;
    benchmark::DoNotOptimize(chop(kValues[i++ & 3], w.out.data(), &n));
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_ChopDirect(benchmark::State& state) {
  Direct& d = setup().direct;
  chop_values(state, [&](const char* v, char** out, int32_t* n) {
    return d.chop_string(d.session, d.chopper, v, out, n);
  });
}

void BM_ChopProxy(benchmark::State& state) {
  Setup& s = setup();
  chop_values(state, [&](const char* v, char** out, int32_t* n) {
    return proxy__vq_chop_string(s.engine, s.chopper, v, out, n);
  });
}

// Every call finds its entry empty and looks the function up by name.
void BM_FirstCallProxy(benchmark::State& state) {
  vq_proxy* h = setup().engine;
  uint32_t n = 0;
  for (auto _ : state) {
    h->context->entries[PROXY_ENTRY_vq_error_count_get] = nullptr;
    benchmark::DoNotOptimize(proxy__vq_error_count_get(h, &n));
  }
  state.SetItemsProcessed(state.iterations());
}

// Each thread on a clone of its own; the version-0 clones share one lock.
void threads_on(benchmark::State& state, const std::vector<vq_proxy*>& clones) {
  vq_proxy* h = clones[(size_t)state.thread_index() % clones.size()];
  uint32_t n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(proxy__vq_error_count_get(h, &n));
  state.SetItemsProcessed(state.iterations());
}
void BM_Threads4Fake0(benchmark::State& state) { threads_on(state, setup().clones0); }
void BM_Threads4Fake9(benchmark::State& state) { threads_on(state, setup().clones9); }

// One info-object round trip per value: init, run, three getters, free.
// E is either the proxy handle or the direct session, with the matching
// calls.
struct ParseInfoCalls {
  decltype(&vq_parse_info_init) init;
  decltype(&vq_parse_with_info) run;
  decltype(&vq_parse_info_solution_list_count_get) solutions;
  decltype(&vq_parse_info_best_solution_score_get) best;
  decltype(&vq_parse_info_chopped_word_list_count_get) chopped;
  decltype(&vq_parse_info_free) free_info;
};

template <typename Handle, typename Calls>
void parse_info_round_trips(benchmark::State& state, Handle h, const Calls& c) {
  size_t i = 0;
  vq_parse_result_token tokens[VQ_PARSE_RESULT_TOKENS];
  int failures = 0;
  for (auto _ : state) {
    vq_parse_info* info = nullptr;
    uint32_t count = 0, n = 0;
    int32_t score = 0;
    int rc = c.init(h, &info);
    rc |= c.run(h, "Name", kValues[i++ & 3], tokens, &count, info) < 0;
    rc |= c.solutions(h, info, &n);
    rc |= c.best(h, info, &score);
    rc |= c.chopped(h, info, &n);
    rc |= c.free_info(h, info);
    failures += rc != 0;
    benchmark::DoNotOptimize(score);
  }
  if (failures != 0) state.SkipWithError("a parse-info round trip failed");
  state.SetItemsProcessed(state.iterations());
}

void BM_ParseInfoDirect(benchmark::State& state) {
  Direct& d = setup().direct;
  ParseInfoCalls c{symbol<decltype(&vq_parse_info_init)>(d.lib, "vq_parse_info_init"),
                   symbol<decltype(&vq_parse_with_info)>(d.lib, "vq_parse_with_info"),
                   symbol<decltype(&vq_parse_info_solution_list_count_get)>(
                       d.lib, "vq_parse_info_solution_list_count_get"),
                   symbol<decltype(&vq_parse_info_best_solution_score_get)>(
                       d.lib, "vq_parse_info_best_solution_score_get"),
                   symbol<decltype(&vq_parse_info_chopped_word_list_count_get)>(
                       d.lib, "vq_parse_info_chopped_word_list_count_get"),
                   symbol<decltype(&vq_parse_info_free)>(d.lib, "vq_parse_info_free")};
  parse_info_round_trips(state, d.session, c);
}

void BM_ParseInfoProxy(benchmark::State& state) {
  struct {
    decltype(&proxy__vq_parse_info_init) init = proxy__vq_parse_info_init;
    decltype(&proxy__vq_parse_with_info) run = proxy__vq_parse_with_info;
    decltype(&proxy__vq_parse_info_solution_list_count_get) solutions =
        proxy__vq_parse_info_solution_list_count_get;
    decltype(&proxy__vq_parse_info_best_solution_score_get) best =
        proxy__vq_parse_info_best_solution_score_get;
    decltype(&proxy__vq_parse_info_chopped_word_list_count_get) chopped =
        proxy__vq_parse_info_chopped_word_list_count_get;
    decltype(&proxy__vq_parse_info_free) free_info = proxy__vq_parse_info_free;
  } c;
  parse_info_round_trips(state, setup().engine, c);
}

void BM_ZmeiCompareDirect(benchmark::State& state) {
  Direct& d = setup().direct;
  auto compare = symbol<decltype(&vq_scheme_zmei_compare)>(d.lib, "vq_scheme_zmei_compare");
  int32_t ret = -1;
  int failures = 0;
  for (auto _ : state) failures += compare(d.session, d.other, d.scheme, d.other_scheme, nullptr, 0, &ret) != 0;
  if (failures != 0) state.SkipWithError("vq_scheme_zmei_compare failed");
  state.SetItemsProcessed(state.iterations());
}

void BM_ZmeiCompareProxy(benchmark::State& state) {
  Setup& s = setup();
  int32_t ret = -1;
  int failures = 0;
  for (auto _ : state) {
    failures += proxy__vq_scheme_zmei_compare(s.engine, s.other, s.scheme, s.other_scheme, nullptr, 0,
                                              &ret) != 0;
  }
  if (failures != 0) state.SkipWithError("proxy__vq_scheme_zmei_compare failed");
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_ErrorCountDirect);
BENCHMARK(BM_ErrorCountProxy);
BENCHMARK(BM_ErrorCountFake9);
BENCHMARK(BM_ErrorCountFake0);
BENCHMARK(BM_ChopDirect);
BENCHMARK(BM_ChopProxy);
BENCHMARK(BM_FirstCallProxy);
BENCHMARK(BM_Threads4Fake0)->Threads(4)->UseRealTime();
BENCHMARK(BM_Threads4Fake9)->Threads(4)->UseRealTime();
BENCHMARK(BM_ParseInfoDirect);
BENCHMARK(BM_ParseInfoProxy);
BENCHMARK(BM_ZmeiCompareDirect);
BENCHMARK(BM_ZmeiCompareProxy);

// One line per pair: ns per call of each and the ratio of the times.
void print_pair(const vqbench::RateReporter& r, const char* what, const std::string& ours,
                const std::string& peer, const char* peer_name) {
  auto a = r.rates.find(ours), b = r.rates.find(peer);
  if (a == r.rates.end() || b == r.rates.end() || a->second <= 0 || b->second <= 0) return;
  printf("%-40s %9.1f ns/call  %-28s %9.1f ns/call  ratio %.2fx\n", what, 1e9 / a->second,
         peer_name, 1e9 / b->second, b->second / a->second);
}

}  // namespace

int main(int argc, char** argv) {
  open_all();
  benchmark::Initialize(&argc, argv);
  vqbench::RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  printf("\nThe proxy against its peer in this run (ratio: the proxy's time over the peer's):\n");
  print_pair(reporter, "proxy__vq_error_count_get, version 9", "BM_ErrorCountProxy",
             "BM_ErrorCountDirect", "vq_error_count_get direct");
  printf("  goal: within 1.30x of the direct call\n");
  print_pair(reporter, "fake engine, version 0 (lock)", "BM_ErrorCountFake0", "BM_ErrorCountFake9",
             "fake engine, version 9");
  print_pair(reporter, "proxy__vq_chop_string, sample chopper", "BM_ChopProxy", "BM_ChopDirect",
             "vq_chop_string direct");
  print_pair(reporter, "first call (look-up by name)", "BM_FirstCallProxy", "BM_ErrorCountProxy",
             "a cached call");
  print_pair(reporter, "4 threads, version-0 clones (one lock)", "BM_Threads4Fake0/real_time/threads:4",
             "BM_Threads4Fake9/real_time/threads:4", "4 threads, version-9 clones");
  print_pair(reporter, "parse-info round trip (6 calls)", "BM_ParseInfoProxy", "BM_ParseInfoDirect",
             "the same calls direct");
  print_pair(reporter, "proxy__vq_scheme_zmei_compare, 2 handles", "BM_ZmeiCompareProxy",
             "BM_ZmeiCompareDirect", "vq_scheme_zmei_compare direct");
  close_all();
  return 0;
}
