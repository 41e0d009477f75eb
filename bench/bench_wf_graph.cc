// The job model's graph: a chain of 2 000 job nodes made with createNode
// (generated ids) and linked with addSubnode, then markLoopNodes, against
// the same nodes and links kept as a vector of adjacency lists with the
// same checks (a link is refused when it exists already; every node is
// tested for a cycle through it). addSubnode checks that both ends lie in
// one container's branch, which the components of the job's links answer
// without a search, so its cost stays the same however long the chain:
// BM_AddSubnode times the links alone at 500, 1 000 and 2 000 nodes.
// Prints both rates, their ratio and the time per addSubnode.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "bench_rates.h"
#include "impl_we_job.h"

namespace {

WEJobImpl* new_job() {
  auto* job = new WEJobImpl();
  WECallCtx ctx;
  if (!job->init(&ctx, nullptr)) {
    delete job;
    return nullptr;
  }
  return job;
}

/* Makes n nodes and links each to the next; the links are timed only when
** links_only is set (the nodes are then made with the timer paused). */
void build_chain(benchmark::State& state, WEJobImpl* job, int n, bool links_only) {
  WECallCtx ctx;
  std::vector<WEJobNodeImpl*> nodes;
  nodes.reserve((size_t)n);
  if (links_only) state.PauseTiming();
  for (int i = 0; i < n; i++) nodes.push_back(job->createNode(&ctx, "DATAFLOW", nullptr));
  if (links_only) state.ResumeTiming();
  for (int i = 0; i + 1 < n; i++)
    if (!nodes[(size_t)i]->addSubnode(&ctx, nodes[(size_t)i + 1], nullptr)) state.SkipWithError("addSubnode failed");
}

void BM_JobGraph(benchmark::State& state) {
  int n = (int)state.range(0);
  for (auto _ : state) {
    state.PauseTiming();
    WEJobImpl* job = new_job();
    state.ResumeTiming();
    build_chain(state, job, n, false);
    job->markLoopNodes(nullptr);
    state.PauseTiming();
    job->release();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_AddSubnode(benchmark::State& state) {
  int n = (int)state.range(0);
  for (auto _ : state) {
    state.PauseTiming();
    WEJobImpl* job = new_job();
    state.ResumeTiming();
    build_chain(state, job, n, true);
    state.PauseTiming();
    job->release();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * (n - 1));
}

/* The peer: nodes with generated ids in a vector, successor and
** predecessor lists of indexes, and the cycle test by a marked walk. */
struct PlainNode {
  std::string id;
  std::vector<int> next, previous;
};

bool on_cycle(const std::vector<PlainNode>& nodes, int from, std::vector<char>& seen) {
  std::fill(seen.begin(), seen.end(), 0);
  std::vector<int> todo(nodes[(size_t)from].next.begin(), nodes[(size_t)from].next.end());
  while (!todo.empty()) {
    int at = todo.back();
    todo.pop_back();
    if (at == from) return true;
    if (seen[(size_t)at]) continue;
    seen[(size_t)at] = 1;
    for (int s : nodes[(size_t)at].next) todo.push_back(s);
  }
  return false;
}

void BM_AdjacencyLists(benchmark::State& state) {
  int n = (int)state.range(0);
  for (auto _ : state) {
    std::vector<PlainNode> nodes;
    std::unordered_set<std::string> ids;
    unsigned counter = 0;
    for (int i = 0; i < n; i++) {
      std::string id;
      do id = "DATAFLOW_" + std::to_string(counter++);
      while (ids.count(id));
      ids.insert(id);
      nodes.push_back({id, {}, {}});
    }
    for (int i = 0; i + 1 < n; i++) {
      auto& next = nodes[(size_t)i].next;
      bool present = false;
      for (int s : next) present |= s == i + 1;
      if (present) continue;
      next.push_back(i + 1);
      nodes[(size_t)i + 1].previous.push_back(i);
    }
    std::vector<char> seen((size_t)n);
    int loops = 0;
    for (int i = 0; i < n; i++) loops += on_cycle(nodes, i, seen);
    benchmark::DoNotOptimize(loops);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK(BM_JobGraph)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdjacencyLists)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddSubnode)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  vqbench::RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  vqbench::print_ratio(reporter, "chain of 2000 + markLoopNodes", "knodes/s", 1e3, "BM_JobGraph/2000",
                       "BM_AdjacencyLists/2000", "adjacency lists");
  for (const char* n : {"500", "1000", "2000"}) {
    auto rate = reporter.rates.find(std::string("BM_AddSubnode/") + n);
    if (rate != reporter.rates.end())
      printf("addSubnode on a chain of %5s nodes: %8.2f us per link\n", n, 1e6 / rate->second);
  }
  return 0;
}
