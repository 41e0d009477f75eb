// The linguistic containers against the standard library, in one run: the
// string dictionary on the American English word list against
// std::unordered_map, the sequence set on random u32 sequences against
// std::unordered_set of vectors, the queue's heap sort against std::sort and
// qsort, and the tuple heap's sorted distinct output against std::sort +
// std::unique. After the usual table it prints each rate with its ratio to
// the peer.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "bench_rates.h"
#include "heaps.h"
#include "lset.h"
#include "sdic.h"
#include "vqpm_speller.h"

namespace {

using vqbench::print_ratio;
using vqbench::RateReporter;

// Each container benchmark does the same work on the same input as its standard library peer, so
// the item rates can be divided by each other. The random inputs come from getters that build a
// list once from a fixed seed and hand out a reference to it. A benchmark reports its work through
// SetItemsProcessed, the RateReporter passed to the run is then given to print_ratio, and the
// benchmark names there must match the registered functions. The speller subsystem is started
// before the first benchmark and freed after the last ratio. kCount sizes the generated inputs but
// not the word list.
const size_t kCount = 1000000;

const std::vector<std::string>& words() { return vqbench::word_list(); }

void BM_SdicWords(benchmark::State& state) {
  const auto& w = words();
  if (w.empty()) {
    state.SkipWithError("the word list is missing (Debian package wamerican)");
    return;
  }
  for (auto _ : state) {
    // Creation and removal of the dictionary are timed too, just as the map's constructor and
    // destructor are in the peer.
    sdic* d = init_sdic((uint32_t)w.size(), 0);
    for (uint32_t i = 0; i < w.size(); i++) add_sdic(d, w[i].c_str(), i);
    size_t found = 0;
    // The comparison binds tighter than +=, so each word adds 1 when found and 0 when not.
    for (const auto& s : w) found += find_sdic(s.c_str(), d) != P_NONE;
    benchmark::DoNotOptimize(found);
    rm_sdic(d);
  }
  // One add and one find per word count as two items: 3 iterations over 1000 words give 6000.
  state.SetItemsProcessed(state.iterations() * (int64_t)w.size() * 2);
  state.counters["words"] = (double)w.size();
}
BENCHMARK(BM_SdicWords)->Unit(benchmark::kMillisecond);

void BM_UnorderedMapWords(benchmark::State& state) {
  const auto& w = words();
  if (w.empty()) {
    state.SkipWithError("the word list is missing (Debian package wamerican)");
    return;
  }
  for (auto _ : state) {
    std::unordered_map<std::string, uint32_t> t;
    for (uint32_t i = 0; i < w.size(); i++) t[w[i]] = i;
    size_t found = 0;
    for (const auto& s : w) found += t.find(s) != t.end();
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * (int64_t)w.size() * 2);
}
BENCHMARK(BM_UnorderedMapWords)->Unit(benchmark::kMillisecond);

// kCount random sequences of 1 to 8 values, each ended by 100000001.
const std::vector<std::vector<uint32_t>>& sequences() {
  // The lambda runs on the first call only. Both users call this before their timed loops, so
  // generation is not measured.
  static std::vector<std::vector<uint32_t>> list = [] {
    std::mt19937 rng(42);
    std::vector<std::vector<uint32_t>> s(kCount);
    for (auto& v : s) {
      // The remainder is 0 to 7, so the length is 1 to 8 and no sequence is empty.
      v.resize(1 + rng() % 8);
      for (auto& x : v) x = rng() % 1000;
      // add_lset and find_lset get a bare pointer without a length, so the end has to be in the
      // data. The values stay below 1000 and cannot be mistaken for it.
      v.push_back(P_SEQ_END);
    }
    return s;
  }();
  return list;
}

// Multiplies and adds over all elements, the end marker included. For a first value of 1 the state
// goes from 5 to 5 * 62342347 + 1 = 311711736. Overflow wraps, which is well defined for size_t.
struct seq_hash {
  size_t operator()(const std::vector<uint32_t>& v) const {
    size_t h = 5;
    for (uint32_t x : v) h = h * 62342347u + x;
    return h;
  }
};

void BM_LsetSequences(benchmark::State& state) {
  const auto& s = sequences();
  for (auto _ : state) {
    lset* l = init_lset(1024, 4096);
    for (const auto& v : s) add_lset(l, v.data());
    size_t found = 0;
    for (const auto& v : s) found += find_lset(l, v.data()) != P_NONE;
    benchmark::DoNotOptimize(found);
    rm_lset(l);
  }
  state.SetItemsProcessed(state.iterations() * (int64_t)s.size() * 2);
}
BENCHMARK(BM_LsetSequences)->Unit(benchmark::kMillisecond);

void BM_UnorderedSetSequences(benchmark::State& state) {
  const auto& s = sequences();
  for (auto _ : state) {
    std::unordered_set<std::vector<uint32_t>, seq_hash> t;
    // Repeats are dropped here. About one sequence in eight has a single value out of 1000, so a
    // million sequences hold many repeats.
    for (const auto& v : s) t.insert(v);
    size_t found = 0;
    // In a set, count gives 0 or 1, so this matches the found test of the lset benchmark.
    for (const auto& v : s) found += t.count(v);
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * (int64_t)s.size() * 2);
}
BENCHMARK(BM_UnorderedSetSequences)->Unit(benchmark::kMillisecond);

const std::vector<uint32_t>& values() {
  static std::vector<uint32_t> list = [] {
    std::mt19937 rng(7);
    std::vector<uint32_t> v(kCount);
    for (auto& x : v) x = rng();
    return v;
  }();
  return list;
}

int cmp_u32(const void* a, const void* b) {
  uint32_t x = *(const uint32_t*)a, y = *(const uint32_t*)b;
  // Compares instead of subtracting, since an unsigned difference wraps and loses its sign. For 7
  // and 7 both tests fail and the result is 0; for 9 and 7 it is 1.
  return x < y ? -1 : x > y;
}

void BM_HeapsortPqueue(benchmark::State& state) {
  std::vector<uint32_t> v;
  for (auto _ : state) {
    state.PauseTiming();
    // The sort leaves v in order, so every iteration needs a fresh unsorted copy. The copy, and on
    // first use the generation in values(), happens while the clock is stopped.
    v = values();
    state.ResumeTiming();
    heapsort_pqueue(v.data(), (uint32_t)v.size(), 4, cmp_u32, nullptr);
    benchmark::DoNotOptimize(v.data());
  }
  // Runs after the timed loop and therefore sees the result of the last iteration only.
  if (!std::is_sorted(v.begin(), v.end())) state.SkipWithError("not sorted");
  state.SetItemsProcessed(state.iterations() * (int64_t)kCount);
}
BENCHMARK(BM_HeapsortPqueue)->Unit(benchmark::kMillisecond);

void BM_StdSort(benchmark::State& state) {
  std::vector<uint32_t> v;
  for (auto _ : state) {
    state.PauseTiming();
    v = values();
    state.ResumeTiming();
    std::sort(v.begin(), v.end());
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * (int64_t)kCount);
}
BENCHMARK(BM_StdSort)->Unit(benchmark::kMillisecond);

void BM_Qsort(benchmark::State& state) {
  std::vector<uint32_t> v;
  for (auto _ : state) {
    state.PauseTiming();
    v = values();
    state.ResumeTiming();
    // Uses the same comparator as the heap sort, so both pay for the same comparison function,
    // whereas std::sort compares the integers directly.
    qsort(v.data(), v.size(), 4, cmp_u32);
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * (int64_t)kCount);
}
BENCHMARK(BM_Qsort)->Unit(benchmark::kMillisecond);

// kCount pairs drawn from a range small enough to repeat.
const std::vector<std::pair<uint32_t, uint32_t>>& pairs() {
  static std::vector<std::pair<uint32_t, uint32_t>> list = [] {
    std::mt19937 rng(13);
    std::vector<std::pair<uint32_t, uint32_t>> p(kCount);
    // Braces evaluate left to right, so the draw order is fixed. There are 4,000,000 possible
    // pairs, and a million draws leave roughly 885,000 distinct ones.
    for (auto& x : p) x = {rng() % 2000, rng() % 2000};
    return p;
  }();
  return list;
}

void BM_SortUniqTupleHeap(benchmark::State& state) {
  const auto& p = pairs();
  // Asks for 2,000,004: two values for each pair in case none repeat, and four more. The array is
  // made once, outside the timed loop.
  iarr* out = init_iarr(2 * (uint32_t)kCount + 4);
  for (auto _ : state) {
    tuple_heap* h = init_tuple_heap(2);
    for (const auto& x : p) {
      // The array length must agree with the tuple size given to init_tuple_heap.
      uint32_t t[2] = {x.first, x.second};
      push_tuple_heap(h, t);
    }
    benchmark::DoNotOptimize(sort_uniq_tuple_heap(out, h));
    rm_tuple_heap(h);
  }
  rm_iarr(out);
  state.SetItemsProcessed(state.iterations() * (int64_t)kCount);
}
BENCHMARK(BM_SortUniqTupleHeap)->Unit(benchmark::kMillisecond);

void BM_StdSortUnique(benchmark::State& state) {
  const auto& p = pairs();
  for (auto _ : state) {
    // The copy is timed on purpose of symmetry, as the heap's benchmark also times moving the
    // pairs into its container.
    std::vector<std::pair<uint32_t, uint32_t>> v(p);
    std::sort(v.begin(), v.end());
    // std::unique drops equal neighbours only, hence the sort before it. It moves the kept pairs
    // to the front, and erase cuts off the tail.
    v.erase(std::unique(v.begin(), v.end()), v.end());
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * (int64_t)kCount);
}
BENCHMARK(BM_StdSortUnique)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (vqpm_speller_subsystem_init() != 0) return 1;
  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  printf("\nlinguistic containers against the standard library (ratio > 1: the container is faster)\n");
  print_ratio(reporter, "add_sdic + find_sdic, words", "M/s", 1e6, "BM_SdicWords", "BM_UnorderedMapWords",
              "unordered_map<string, u32>");
  print_ratio(reporter, "add_lset + find_lset, 1M seqs", "M/s", 1e6, "BM_LsetSequences",
              "BM_UnorderedSetSequences", "unordered_set<vector<u32>>");
  print_ratio(reporter, "heapsort_pqueue, 1M u32", "M/s", 1e6, "BM_HeapsortPqueue", "BM_StdSort", "std::sort");
  print_ratio(reporter, "heapsort_pqueue, 1M u32", "M/s", 1e6, "BM_HeapsortPqueue", "BM_Qsort", "qsort");
  print_ratio(reporter, "sort_uniq_tuple_heap, 1M pairs", "M/s", 1e6, "BM_SortUniqTupleHeap", "BM_StdSortUnique",
              "std::sort + std::unique");
  vqpm_speller_subsystem_free();
  benchmark::Shutdown();
  return 0;
}
