// The cost of the common call frame: a framed export against its bare back
// end, string import and export through the session encoding, and clones on
// several threads calling an export that holds the shared knowledge-base lock.
//
// The summary sets the public phonetic call (vq_rezizuz_execute on the
// sample library enusa_names, 20,000 dictionary words, UTF-8 session) beside
// the same rewrites run straight through the rule engine, and a framed export
// with the shared lock beside its bare back end; the gap per call is the
// frame's cost: the wrapper, the library look-up, the lock, the import of the
// word and the export of the key.
#include <benchmark/benchmark.h>

#include "bench_util.h"
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "vqi_encoding.h"
#include "vqi_frame.h"
#include "vqi_rezizuz.h"
#include "vqx.h"

// A bench-only export with the shared lock, expanded like every table row.
static int vqx_bench_shared(vq_session* h, uint32_t* out) {
  *out = h->read_depth;
  return 0;
}
VQI_DEFINE_EXPORT(bench_shared, VQ_MODE_ANY, 1, VQ_FRAME_PLAIN, (N, uint32_t*, out))

namespace {

vq_session* open_handle() { return vqbench::open_handle("vqbench-home"); }

void BM_FramedExport(benchmark::State& state) {
  vq_session* h = open_handle();
  uint32_t enc = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(vq_session_encoding_get(h, &enc));
  }
  state.SetItemsProcessed(state.iterations());
  vq_close(h);
}
BENCHMARK(BM_FramedExport);

void BM_UnframedBackEnd(benchmark::State& state) {
  vq_session* h = open_handle();
  uint32_t enc = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(vqx_session_encoding_get(h, &enc));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
  vq_close(h);
}
BENCHMARK(BM_UnframedBackEnd);

void BM_ImportExportLatin1(benchmark::State& state) {
  vq_session* h = open_handle();
  char session_text[VQ_SHORT_TEXT_SIZE];
  char utf8[VQ_SHORT_TEXT_SIZE];
  const char* value = "J\xc3\xbcrgen M\xc3\xbcller-Lef\xc3\xa8vre, 12 Rue de la Paix";
  for (auto _ : state) {
    vq_xcode_session(h, value, session_text);
    vq_xcode_utf8(h, session_text, utf8);
    benchmark::DoNotOptimize(utf8);
  }
  state.SetItemsProcessed(state.iterations() * 2);
  vq_close(h);
}
BENCHMARK(BM_ImportExportLatin1);

// Each benchmark thread works on its own clone of one source handle, which
// main opens before the benchmarks run.
vq_session* shared_source = nullptr;

void BM_ClonesSharedLock(benchmark::State& state) {
  vq_session* clone = nullptr;
  if (vq_clone(shared_source, &clone) != 0) abort();
  uint32_t depth = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(vq_bench_shared(clone, &depth));
  }
  state.SetItemsProcessed(state.iterations());
  vq_close(clone);
}
BENCHMARK(BM_ClonesSharedLock)->ThreadRange(1, 8)->UseRealTime();

}  // namespace

// Nanoseconds per call that the slower of two rates adds.
double gap_ns(const vqbench::Comparison& c) {
  return c.engine > 0 && c.peer > 0 ? 1e9 / c.engine - 1e9 / c.peer : 0;
}

// The public phonetic call against the rule engine alone over the same
// words, in turns, after both gave every key alike; the gap per call is the
// frame's.
void phonetic_frame(vq_session* h, int32_t index, const std::vector<std::string>& words,
                    const char* operation) {
  vq_rezizuz* lib = nullptr;
  if (vqi_rezizuz_get(h, (uint32_t)index, &lib) < 0) exit(1);
  auto* ctx = (vq_rezizuz_context*)h->rezizuz_context;
  char framed[1025], bare[1025];
  for (const std::string& w : words) {
    int a = vq_rezizuz_execute(h, index, w.c_str(), framed, 1024);
    int b = vqi_phx_execute(h, lib, ctx, w.c_str(), bare, 1024);
    if (a < 0 || b < 0 || strcmp(framed, bare) != 0) {
      fprintf(stderr, "bench_frame: the keys of %s differ: %s, %s\n", w.c_str(), framed, bare);
      exit(1);
    }
  }
  size_t sink = 0;
  auto through_frame = [&] {
    for (const std::string& w : words) {
      vq_rezizuz_execute(h, index, w.c_str(), framed, 1024);
      sink += (unsigned char)framed[0];
    }
  };
  auto engine_alone = [&] {
    for (const std::string& w : words) {
      vqi_phx_execute(h, lib, ctx, w.c_str(), bare, 1024);
      sink += (unsigned char)bare[0];
    }
  };
  vqbench::Comparison c = vqbench::compare_rates(through_frame, engine_alone, words.size(), 15);
  vqbench::report(operation, c, "rule engine alone", 0);
  printf("  the frame of vq_rezizuz_execute: %.1f ns a call\n", gap_ns(c));
  if (sink == 1) printf(" ");
}

// The phonetic frame on the sample library and on a library of one rule
// (made on an edit handle through the public calls, so that the rewriting
// itself costs little), and the framed export with the shared lock against
// its back end.
void summary() {
  std::vector<std::string> words = vqbench::dictionary_words(20000, 5);
  if (words.size() < 20000) {
    fprintf(stderr, "bench_frame: the word list (Debian wamerican) is missing\n");
    exit(1);
  }
  vq_session* h = vqbench::sample_kb_handle("vqbench-frame-kb");
  int32_t index = -1;
  if (vq_rezizuz_load(h, "enusa_names", &index) < 0) {
    fprintf(stderr, "bench_frame: the library enusa_names does not load\n");
    exit(1);
  }
  vq_session_encoding_set(h, VQ_ENCODING_UTF8);
  phonetic_frame(h, index, words, "frame, phonetic key, 20k words");

  vq_session* edit = vqbench::edit_handle("vqbench-frame-edit");
  int32_t small = -1, at = -1;
  if (vq_rezizuz_create(edit, "one_rule", &small) < 0 ||
      vq_rezizuz_rule_add(edit, small, "ph", "f", 50, 0, &at) < 0 ||
      vq_rezizuz_prepare(edit, small) < 0) {
    fprintf(stderr, "bench_frame: the one-rule library cannot be made\n");
    exit(1);
  }
  phonetic_frame(edit, small, words, "frame, phonetic key of one rule");

  constexpr size_t kCalls = 2000000;
  uint32_t depth = 0;
  auto framed_export = [&] {
    for (size_t i = 0; i < kCalls; i++) benchmark::DoNotOptimize(vq_bench_shared(h, &depth));
  };
  auto bare_export = [&] {
    for (size_t i = 0; i < kCalls; i++) {
      benchmark::DoNotOptimize(vqx_bench_shared(h, &depth));
      benchmark::ClobberMemory();
    }
  };
  vqbench::Comparison trivial = vqbench::compare_rates(framed_export, bare_export, kCalls, 9);
  vqbench::report("frame, export with the shared lock", trivial, "its back end alone", 0);
  printf("  the frame of a trivial export with the shared lock: %.1f ns a call\n", gap_ns(trivial));
  vq_rezizuz_unload(edit, small);
  vq_close(edit);
  vq_rezizuz_unload(h, index);
}

int main(int argc, char** argv) {
  shared_source = open_handle();
  int rc = vqbench::run_with_summary(argc, argv, summary, "bench_frame");
  vq_close(shared_source);
  return rc;
}
