// What checkpoints cost: a chain of 1 000 no-op nodes of the test plug-in
// run with STATE_DIR in mode FULL (a state file, keys, stamps and the
// execution pointers of every move), against the same job run without a
// state file; the ratio is the price of the checkpoints per node. Then the
// restart read: loadJobFromStateFile of the last such run's state file
// (open, the job document, every node's checkpoint keys, the contexts)
// against a DOM walk of the same file's job document (the file opened,
// the document read, loaded into a DOM and every element's name and text
// read); and snapshotToXml of the job after its run against toXml of the
// same job and against the DOM writing the snapshot's own document.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "../workflow/testing/run_done.h"
#include "bench_rates.h"
#include "domxml.h"
#include "impl_we_job.h"
#include "impl_we_jobnode.h"
#include "we_engine.h"
#include "we_exec.h"
#include "wf_bench_engine.h"
#include "wf_state.h"

namespace {

const int k_nodes = 1000;
std::string g_home;
std::string g_lastStateFile;

WEEngineImpl* engine() { return vqbench::wf_engine("/tmp/vqbenchwfckpt-XXXXXX", &g_home); }


/* A chain n0 -> n1 -> ... of k_nodes test nodes. */
WEJobImpl* chain_job() {
  WECallCtx ctx;
  WEJobImpl* job = engine()->newJob(&ctx);
  WEJobNodeImpl* last = nullptr;
  for (int i = 0; i < k_nodes; i++) {
    std::string id = "n";
    id += std::to_string(i); /* not "n" + ...: the compiler warns of a false overlap there */
    WEJobNodeImpl* node = job->createNode(&ctx, "TEST_INPROC", id.c_str());
    int index = 0;
    if (node == nullptr) abort();
    if (last == nullptr ? !job->rootNode()->addNext(&ctx, node, &index) : !last->addSubnode(&ctx, node, &index))
      abort();
    last = node;
  }
  return job;
}

void run_chain(benchmark::State& state, bool withState) {
  WEJobImpl* job = chain_job();
  WEExecImpl* exec = job->getExecImpl(nullptr);
  std::string base = g_home + "/states";
  std::filesystem::create_directories(base);
  for (auto _ : state) {
    RunDone done;
    WECallCtx ctx;
    if (withState) {
      job->setInput(&ctx, "STATE_DIR", base.c_str());
      job->setInput(&ctx, "STATE_MODE", "FULL");
    }
    if (!exec->run(&ctx, &done)) state.SkipWithError(ctx.message.c_str());
    while (!done.wait()) {
    } /* a run with durable checkpoints may take longer than one wait */
    if (!done.success) state.SkipWithError(("the run failed: " + done.message).c_str());
  }
  if (withState) g_lastStateFile = exec->stateFile != nullptr ? exec->stateFile->getPath().str() : "";
  state.SetItemsProcessed(state.iterations() * k_nodes);
  job->release();
}

void BM_ChainWithStateFile(benchmark::State& state) { run_chain(state, true); }
void BM_ChainWithoutStateFile(benchmark::State& state) { run_chain(state, false); }

void BM_LoadJobFromStateFile(benchmark::State& state) {
  if (g_lastStateFile.empty()) {
    state.SkipWithError("no state file was left");
    return;
  }
  for (auto _ : state) {
    WEJob* job = engine()->loadJobFromStateFile(g_lastStateFile.c_str());
    if (job == nullptr) {
      state.SkipWithError(engine()->getLastError().c_str());
      break;
    }
    job->release();
  }
  state.SetItemsProcessed(state.iterations() * k_nodes);
}

/* The names and texts of node and its descendants, in bytes. */
size_t walk(VqDomNode node) {
  size_t seen = 0;
  for (VqDomNode child = node.getFirstChild(); !child.null(); child = child.getNextSibling())
    seen += child.getName().length() + child.getValue().length() + walk(child);
  return seen;
}

/* The peer of the restart read: the same file's job document as a DOM. */
void BM_DomWalkOfTheStateFile(benchmark::State& state) {
  if (g_lastStateFile.empty()) {
    state.SkipWithError("no state file was left");
    return;
  }
  for (auto _ : state) {
    WorkFlowState file;
    VqbString error, text;
    if (file.open(g_lastStateFile.c_str(), nullptr, &error) != 0 ||
        file.readValue("[ROOT]", WFS_JOB_KEY, &text) != 0) {
      state.SkipWithError(error.c_str());
      break;
    }
    VqDom dom;
    if (!dom.loadXML(text.c_str(), text.length())) {
      state.SkipWithError(dom.getErrorMessage().c_str());
      break;
    }
    benchmark::DoNotOptimize(walk(dom.getRoot()));
  }
  state.SetItemsProcessed(state.iterations() * k_nodes);
}

/* The job after one run, written with and without its execution, or (dom)
** the snapshot's document loaded into a DOM and written by it. */
void write_job(benchmark::State& state, bool snapshot, bool dom = false) {
  WEJobImpl* job = chain_job();
  WEExecImpl* exec = job->getExecImpl(nullptr);
  RunDone done;
  WECallCtx ctx;
  if (!exec->run(&ctx, &done)) abort();
  while (!done.wait()) {
  }
  if (!done.success) abort();
  VqDom document;
  if (dom) {
    VqbString text;
    if (!exec->snapshotToXml(&ctx, &text) || !document.loadXML(text.c_str(), text.length())) abort();
  }
  for (auto _ : state) {
    VqbString text;
    bool ok = dom ? document.serialize(text, true)
                  : snapshot ? exec->snapshotToXml(&ctx, &text) : job->toXml(&ctx, text);
    if (!ok) state.SkipWithError(ctx.message.c_str());
    benchmark::DoNotOptimize(text.length());
  }
  state.SetItemsProcessed(state.iterations() * k_nodes);
  job->release();
}

void BM_SnapshotToXml(benchmark::State& state) { write_job(state, true); }
void BM_ToXml(benchmark::State& state) { write_job(state, false); }
void BM_DomWriteOfTheSnapshot(benchmark::State& state) { write_job(state, true, true); }

BENCHMARK(BM_ChainWithoutStateFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChainWithStateFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_LoadJobFromStateFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DomWalkOfTheStateFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SnapshotToXml)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ToXml)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DomWriteOfTheSnapshot)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  vqbench::RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  vqbench::print_ratio(reporter, "chain with a FULL state file", "nodes/s", 1.0, "BM_ChainWithStateFile/iterations:2/real_time",
                       "BM_ChainWithoutStateFile/real_time", "the same chain without one");
  vqbench::print_ratio(reporter, "loadJobFromStateFile after the run", "nodes/s", 1.0,
                       "BM_LoadJobFromStateFile/real_time", "BM_DomWalkOfTheStateFile/real_time",
                       "a DOM walk of its job document");
  vqbench::print_ratio(reporter, "snapshotToXml after the run", "nodes/s", 1.0, "BM_SnapshotToXml/real_time",
                       "BM_ToXml/real_time", "toXml of the same job");
  vqbench::print_ratio(reporter, "snapshotToXml after the run", "nodes/s", 1.0, "BM_SnapshotToXml/real_time",
                       "BM_DomWriteOfTheSnapshot/real_time", "the DOM writing the same document");
  auto with = reporter.rates.find("BM_ChainWithStateFile/iterations:2/real_time");
  auto without = reporter.rates.find("BM_ChainWithoutStateFile/real_time");
  if (with != reporter.rates.end() && without != reporter.rates.end())
    printf("checkpoint cost per node: %.1f us\n", (1e6 / with->second - 1e6 / without->second));
  std::filesystem::remove_all(g_home);
  return 0;
}
