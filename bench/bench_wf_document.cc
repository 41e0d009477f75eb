// The job document: jobToXml then jobFromXml of a job of 1 000 nodes (each
// with 3 default values, 2 mappings and a property; 100 fork containers
// linked as a chain, each holding a chain of 9 nodes), against the DOM
// alone loading and serialising the same document text. The ratio is the
// cost of the model beside the DOM. Prints documents per second of both.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <string>

#include "bench_rates.h"
#include "cfgfile.h"
#include "domxml.h"
#include "flowbase.h"
#include "impl_we_job.h"
#include "serialization.h"

namespace {

// Returns a job the caller ends with release(), or null when init fails; a job that failed init is
// deleted directly instead.
WEJobImpl* new_job() {
  auto* job = new WEJobImpl();
  WECallCtx ctx;
  if (!job->init(&ctx, nullptr)) {
    delete job;
    return nullptr;
  }
  return job;
}

void fill(WEJobNodeImpl* node) {
  WECallCtx ctx;
  for (const char* name : {"A", "B", "C"}) node->createDefaultValue(&ctx, name)->setValue(&ctx, "some value", 0, 0);
  for (const char* name : {"IN1", "IN2"}) node->createMapping(&ctx, name)->setSource(&ctx, "DATAFLOW_0.OUT");
  node->getPropertySet(&ctx)->getProperty(VqbString("description"))->setValue(VqbString("a node"), 0);
}

// Builds the text on the first call only and keeps it in a static, so both benchmarks read exactly
// the same bytes and the ratio compares equal input.
const std::string& document_text() {
  static std::string text = [] {
    char home[] = "/tmp/vqbenchwfdoc-XXXXXX";
    if (mkdtemp(home) == nullptr) abort();
    vqb_cfg_set(vqbGetConfigOptions(), "BASE/TEMP", home, nullptr, 0);
    WEJobImpl* job = new_job();
    WECallCtx ctx;
    WEJobNodeImpl* previousFork = nullptr;
    // 100 forks with 9 inner nodes each give 100 + 900 = 1000 nodes.
    for (int f = 0; f < 100; f++) {
      WEJobNodeImpl* fork = job->createNode(&ctx, "FORK", nullptr);
      fill(fork);
      // Only the first fork hangs from the root; fork 1 follows fork 0, fork 2 follows fork 1, and
      // so on.
      if (previousFork == nullptr) job->rootNode()->addNext(&ctx, fork, nullptr);
      else previousFork->addSubnode(&ctx, fork, nullptr);
      WEJobNodeImpl* previous = nullptr;
      for (int i = 0; i < 9; i++) {
        WEJobNodeImpl* node = job->createNode(&ctx, "DATAFLOW", nullptr);
        fill(node);
        // addNext on the fork puts the first node inside the container; the other eight are
        // chained with addSubnode, each to the one before.
        if (previous == nullptr) fork->addNext(&ctx, node, nullptr);
        else previous->addSubnode(&ctx, node, nullptr);
        previous = node;
      }
      previousFork = fork;
    }
    VqbString out;
    if (!jobToXml(&ctx, job, out, false)) abort();
    job->release();
    return out.str();
  }();
  return text;
}

void BM_JobDocument(benchmark::State& state) {
  // Fetched ahead of the loop so that building the document on the first call is not timed.
  const std::string& text = document_text();
  for (auto _ : state) {
    // A new job for each pass, so every read starts from an empty model; creating and releasing it
    // is part of the measured time.
    WEJobImpl* job = new_job();
    WECallCtx ctx;
    if (!jobFromXml(&ctx, job, text.c_str(), 0)) state.SkipWithError(ctx.message.c_str());
    VqbString out;
    if (!jobToXml(&ctx, job, out, false)) state.SkipWithError(ctx.message.c_str());
    benchmark::DoNotOptimize(out.length());
    job->release();
  }
  // One item is a whole document, not a node, which makes the reported rate documents per second.
  state.SetItemsProcessed(state.iterations());
}

void BM_DomOnly(benchmark::State& state) {
  const std::string& text = document_text();
  for (auto _ : state) {
    VqDom dom;
    VqbString out;
    // A failed load skips the serialising, and either failure marks the benchmark as failed.
    if (!dom.loadXML(text.c_str()) || !dom.serialize(out, true)) state.SkipWithError("dom");
    benchmark::DoNotOptimize(out.length());
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_JobDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DomOnly)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  vqbench::RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The two names must match the registered benchmarks exactly; neither has an argument or
  // real-time suffix here.
  vqbench::print_ratio(reporter, "job document of 1000 nodes, read and written", "documents/s", 1.0,
                       "BM_JobDocument", "BM_DomOnly", "the DOM alone");
  return 0;
}
