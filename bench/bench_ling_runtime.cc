// The linguistic run time against the C library's equivalents, measured in
// one run: tracked allocation against malloc and free (1 and 8 threads),
// in-memory file writes against open_memstream, the string-keyed hash table
// against std::unordered_map on the American English word list, and the
// message formatter against snprintf. After the usual table it prints each
// rate with its ratio to the peer.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench_rates.h"
#include "containers.h"
#include "htab.h"
#include "p_file.h"
#include "p_track.h"
#include "vqpm_speller.h"

namespace {

using vqbench::print_ratio;
using vqbench::RateReporter;

// Every benchmark here repeats one small job, and its peer does the same job with the C or C++
// library. Allocation and formatting count one item per iteration, the hash tables count an insert
// and a search per word, and the file writers count bytes. The two writers share kFileBytes, so
// they must keep the same loop bound and byte count. main starts the speller subsystem, runs
// everything through one reporter, and prints the ratios from it before freeing the subsystem.
const size_t kFileBytes = 64u << 20;  // written in 100-byte pieces

void BM_TrackedAlloc(benchmark::State& state) {
  for (auto _ : state) {
    void* p = p_alloc(64);
    benchmark::DoNotOptimize(p);
    p_free(p);
  }
  state.SetItemsProcessed(state.iterations());
}
// Threads and UseRealTime add "/real_time/threads:N" to the benchmark's name, and main spells out
// those suffixes. Wall time is used so that the rate with 8 threads shows their combined
// throughput.
BENCHMARK(BM_TrackedAlloc)->Threads(1)->Threads(8)->UseRealTime();

void BM_Malloc(benchmark::State& state) {
  for (auto _ : state) {
    void* p = malloc(64);
    benchmark::DoNotOptimize(p);
    free(p);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Malloc)->Threads(1)->Threads(8)->UseRealTime();

void BM_FileWrites(benchmark::State& state) {
  char piece[100];
  memset(piece, 'w', sizeof piece);
  for (auto _ : state) {
    vstream* vs = p_fopen("bench file", "w");
    // Writes whole pieces only: 67,108,864 bytes allow 671,088 pieces, or 67,108,800 bytes, and
    // the last 64 bytes are left out.
    for (size_t n = 0; n + sizeof piece <= kFileBytes; n += sizeof piece) p_fwrite(piece, 1, sizeof piece, vs);
    benchmark::DoNotOptimize(vs->file->data);
    p_fclose(vs);
    // Must use the name given to p_fopen. Removal is part of the timed work, as free is in the
    // peer.
    p_remove("bench file");
  }
  // Dividing and multiplying by 100 rounds down to the bytes really written, 67,108,800 per
  // iteration.
  state.SetBytesProcessed(state.iterations() * (int64_t)(kFileBytes / 100 * 100));
}
BENCHMARK(BM_FileWrites)->Unit(benchmark::kMillisecond);

void BM_MemstreamWrites(benchmark::State& state) {
  char piece[100];
  memset(piece, 'w', sizeof piece);
  for (auto _ : state) {
    char* data = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&data, &size);
    for (size_t n = 0; n + sizeof piece <= kFileBytes; n += sizeof piece) fwrite(piece, 1, sizeof piece, f);
    // The stream sets data and size on a flush or close, so data may be used only after this. The
    // buffer then belongs to the caller, who frees it.
    fclose(f);
    benchmark::DoNotOptimize(data);
    free(data);
  }
  state.SetBytesProcessed(state.iterations() * (int64_t)(kFileBytes / 100 * 100));
}
BENCHMARK(BM_MemstreamWrites)->Unit(benchmark::kMillisecond);

const std::vector<std::string>& words() { return vqbench::word_list(); }

void BM_HtabWords(benchmark::State& state) {
  const auto& w = words();
  if (w.empty()) {
    state.SkipWithError("the word list is missing (Debian package wamerican)");
    return;
  }
  for (auto _ : state) {
    htab* t = init_htab();
    // The stored value is the address of the string in the word list. It is never null, so a null
    // from the search can only mean a missing word.
    for (const auto& s : w) insert_htab(t, s.c_str(), (void*)&s);
    size_t found = 0;
    for (const auto& s : w) found += search_htab(t, s.c_str()) != nullptr;
    // Repeated words are looked up as often as they occur, so the count equals the list size
    // exactly when every search succeeds.
    if (found != w.size()) state.SkipWithError("a word was not found");
    rm_htab(t);
  }
  state.SetItemsProcessed(state.iterations() * (int64_t)w.size() * 2);
  state.counters["words"] = (double)w.size();
}
BENCHMARK(BM_HtabWords)->Unit(benchmark::kMillisecond);

void BM_UnorderedMapWords(benchmark::State& state) {
  const auto& w = words();
  if (w.empty()) {
    state.SkipWithError("the word list is missing (Debian package wamerican)");
    return;
  }
  for (auto _ : state) {
    std::unordered_map<std::string, void*> t;
    // emplace leaves an existing entry alone, so a repeated word keeps the pointer to its first
    // occurrence.
    for (const auto& s : w) t.emplace(s, (void*)&s);
    size_t found = 0;
    for (const auto& s : w) found += t.find(s) != t.end();
    if (found != w.size()) state.SkipWithError("a word was not found");
  }
  state.SetItemsProcessed(state.iterations() * (int64_t)w.size() * 2);
}
BENCHMARK(BM_UnorderedMapWords)->Unit(benchmark::kMillisecond);

void BM_DstrFormat(benchmark::State& state) {
  int i = 0;
  for (auto _ : state) {
    // The counter changes the text each time: "speller.rs:0", then "speller.rs:1".
    dstr* d = init_dstr_fmt("%s:%d", "speller.rs", i++);
    benchmark::DoNotOptimize(d->text);
    rm_dstr(d);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DstrFormat);

void BM_SnprintfString(benchmark::State& state) {
  int i = 0;
  for (auto _ : state) {
    std::string s(100, '\0');
    // The size passed is 101, which includes the string's own terminator. The longest text for a
    // non-negative counter is 21 characters, so nothing is cut and the resize below only shrinks
    // the string.
    int n = snprintf(s.data(), s.size() + 1, "%s:%d", "speller.rs", i++);
    s.resize((size_t)n);
    benchmark::DoNotOptimize(s.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SnprintfString);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (vqpm_speller_subsystem_init() != 0) return 1;
  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  printf("\nlinguistic run time against the C library (ratio > 1: the run time is faster)\n");
  print_ratio(reporter, "p_alloc/p_free pairs, 1 thread", "M/s", 1e6, "BM_TrackedAlloc/real_time/threads:1",
              "BM_Malloc/real_time/threads:1", "malloc/free");
  print_ratio(reporter, "p_alloc/p_free pairs, 8 threads", "M/s", 1e6, "BM_TrackedAlloc/real_time/threads:8",
              "BM_Malloc/real_time/threads:8", "malloc/free");
  // The byte rate is divided by 1 << 20, so MB here means 1,048,576 bytes.
  print_ratio(reporter, "100-byte writes to 64 MB", "MB/s", 1 << 20, "BM_FileWrites", "BM_MemstreamWrites",
              "open_memstream + fwrite");
  print_ratio(reporter, "htab insert + search, words", "M/s", 1e6, "BM_HtabWords", "BM_UnorderedMapWords",
              "unordered_map<string, void*>");
  print_ratio(reporter, "init_dstr_fmt \"%s:%d\"", "M/s", 1e6, "BM_DstrFormat", "BM_SnprintfString",
              "snprintf into std::string");
  vqpm_speller_subsystem_free();
  benchmark::Shutdown();
  return 0;
}
