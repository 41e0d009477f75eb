// The cost of the common call frame: a framed export against its bare back
// end, string import and export through the session encoding, and clones on
// several threads calling an export that holds the shared knowledge-base lock.
#include <benchmark/benchmark.h>

#include "bench_util.h"
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "vqi_frame.h"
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

int main(int argc, char** argv) {
  shared_source = open_handle();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  vq_close(shared_source);
  return 0;
}
