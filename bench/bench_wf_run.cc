// Runs of workflow jobs through WEExec::run to the completion callback:
// a chain of 1 000 no-op nodes of the test plug-in, and a fork loop of
// 1 000 branches of one node each. Baseline in the same run: the same
// 1 000 plug-in objects made, given init and run and released by plain
// calls; peer: a oneTBB flow graph of 1 000 continue_nodes in a chain, each
// calling the run of one such object. A dispatch pass visits only the
// contexts that are due, so the fork loop's passes cost what changed, as
// the chain's do.
//
// Events: 1 000 000 events posted with the default buffers (10 000 x 10)
// and one sink lagging at id 0, so that all but the newest 110 000 go to
// the overflow store, against a bare SQLite insert of the same rows in one
// transaction; and the time from a raise to the completion of the sink
// that waits for it. Prints nodes and events per second and the ratios.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <tbb/flow_graph.h>

#include "bench_rates.h"
#include "wf_bench_engine.h"
#include "cfgfile.h"
#include "impl_we_job.h"
#include "impl_we_jobnode.h"
#include "logcore.h"
#include "sqlitewrap.h"
#include "we_engine.h"
#include "we_event.h"
#include "we_exec.h"
#include "we_execnode.h"
#include "wf_state.h"

namespace {

const int k_nodes = 1000;
const int k_events = 1000000;
std::string g_home;

WEEngineImpl* engine() { return vqbench::wf_engine("/tmp/vqbenchwfrun-XXXXXX", &g_home); }

/* Waits for the end of one run. */
class Done final : public WEExecCompleteCB {
 public:
  bool onComplete(bool ok, const VqbString&) override {
    std::lock_guard<std::mutex> hold(lock_);
    ended_ = true;
    ok_ = ok;
    woken_.notify_all();
    return true;
  }
  bool wait() {
    std::unique_lock<std::mutex> hold(lock_);
    woken_.wait(hold, [&] { return ended_; });
    ended_ = false;
    return ok_;
  }

 private:
  std::mutex lock_;
  std::condition_variable woken_;
  bool ended_ = false, ok_ = false;
};

WEJobNodeImpl* top_node(WEJobImpl* job, const char* type, const std::string& id, WEJobNodeImpl* container) {
  WECallCtx ctx;
  WEJobNodeImpl* node = job->createNode(&ctx, type, id.c_str());
  int index = 0;
  if (node == nullptr || (container != nullptr && !container->addNext(&ctx, node, &index))) abort();
  return node;
}

void set_input(WEJobNodeImpl* node, const char* name, const char* value) {
  WECallCtx ctx;
  ImplWEJobNodeDefaultValue* v = node->createDefaultValue(&ctx, name);
  v->addColumn(&ctx, "V");
  v->addRow(&ctx);
  v->setValue(&ctx, value, 0, 0);
}

/* Runs job once per iteration; items are its nodes. */
void run_job(benchmark::State& state, WEJobImpl* job) {
  WEExecImpl* exec = job->getExecImpl(nullptr);
  Done done;
  for (auto _ : state) {
    WECallCtx ctx;
    if (!exec->run(&ctx, &done)) state.SkipWithError(ctx.message.c_str());
    if (!done.wait()) state.SkipWithError("the run failed");
  }
  state.SetItemsProcessed(state.iterations() * k_nodes);
  job->release();
}

void BM_RunChain(benchmark::State& state) {
  WECallCtx ctx;
  WEJobImpl* job = engine()->newJob(&ctx);
  WEJobNodeImpl* last = nullptr;
  for (int i = 0; i < k_nodes; i++) {
    WEJobNodeImpl* node = top_node(job, "TEST_INPROC", "n" + std::to_string(i), last == nullptr ? job->rootNode() : nullptr);
    int index = 0;
    if (last != nullptr && !last->addSubnode(&ctx, node, &index)) abort();
    last = node;
  }
  run_job(state, job);
}

void BM_RunForkLoop(benchmark::State& state) {
  WECallCtx ctx;
  WEJobImpl* job = engine()->newJob(&ctx);
  WEJobNodeImpl* loop = top_node(job, "FORKLOOP", "loop", job->rootNode());
  set_input(loop, "BRANCH_COUNT", std::to_string(k_nodes).c_str());
  top_node(job, "TEST_INPROC", "body", loop);
  run_job(state, job);
}

/* k_nodes plug-in objects of the test type, bound to exec nodes. */
struct Objects {
  WEJobImpl* job = nullptr;
  std::vector<WPNode*> objects;
  Objects() {
    WECallCtx ctx;
    job = engine()->newJob(&ctx);
    WEJobNodeImpl* node = top_node(job, "TEST_INPROC", "n", nullptr);
    if (!job->getExecImpl(&ctx)->createExecNodes(&ctx, node, k_nodes)) abort();
    for (WEExecNodeImpl* exec : node->execNodes) {
      WPNode* object = engine()->registrar().createExecNode("TEST_INPROC");
      if (object == nullptr || !object->init(exec->asPlugin())) abort();
      objects.push_back(object);
    }
  }
  ~Objects() {
    for (WPNode* object : objects) object->release();
    job->release();
  }
};

void BM_PlainCalls(benchmark::State& state) {
  WECallCtx ctx;
  WEJobImpl* job = engine()->newJob(&ctx);
  WEJobNodeImpl* node = top_node(job, "TEST_INPROC", "n", nullptr);
  if (!job->getExecImpl(&ctx)->createExecNodes(&ctx, node, k_nodes)) abort();
  for (auto _ : state)
    for (WEExecNodeImpl* exec : node->execNodes) {
      WPNode* object = engine()->registrar().createExecNode("TEST_INPROC");
      if (object == nullptr || !object->init(exec->asPlugin())) state.SkipWithError("no plug-in object");
      object->run();
      object->release();
    }
  state.SetItemsProcessed(state.iterations() * k_nodes);
  job->release();
}

void BM_TbbChain(benchmark::State& state) {
  Objects made;
  for (auto _ : state) {
    tbb::flow::graph graph;
    std::vector<std::unique_ptr<tbb::flow::continue_node<tbb::flow::continue_msg>>> nodes;
    for (int i = 0; i < k_nodes; i++) {
      WPNode* object = made.objects[(size_t)i];
      nodes.emplace_back(new tbb::flow::continue_node<tbb::flow::continue_msg>(
          graph, [object](const tbb::flow::continue_msg&) { object->run(); }));
      if (i > 0) tbb::flow::make_edge(*nodes[(size_t)i - 1], *nodes[(size_t)i]);
    }
    nodes[0]->try_put(tbb::flow::continue_msg());
    graph.wait_for_all();
  }
  state.SetItemsProcessed(state.iterations() * k_nodes);
}

/* ---- events ----------------------------------------------------------------------------- */

void BM_PostEvents(benchmark::State& state) {
  WECallCtx ctx;
  for (auto _ : state) {
    state.PauseTiming();
    WEJobImpl* job = engine()->newJob(&ctx);
    WEExecImpl* exec = job->getExecImpl(&ctx);
    WEJobNodeImpl* sink = top_node(job, "EVENTSINK", "lagging", nullptr);
    exec->createExecNodes(&ctx, sink, 1);
    sink->execNodes[0]->setPluginVariable("_LAST_SEEN", "0", 0, true, false);
    exec->eventSinks.push_back(sink->execNodes[0]);
    state.ResumeTiming();
    for (int i = 0; i < k_events; i++) {
      WEEventImpl* event = exec->newEvent("tick", "raiser", 0, "TEST_INPROC");
      event->setValue("N", "1");
      exec->eventDispatcher.postEvent(event);
    }
    state.PauseTiming();
    if (exec->eventDispatcher.store == nullptr) state.SkipWithError("nothing was spilled");
    exec->eventSinks.clear();
    job->release();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * k_events);
}

void BM_SqliteInsert(benchmark::State& state) {
  int round = 0;
  for (auto _ : state) {
    std::string path = g_home + "/bare" + std::to_string(round++) + ".db";
    SqlwDatabase* db = createSqliteDatabase(path.c_str(), 0, nullptr);
    if (db == nullptr || !wfsCreateEventTable(db)) abort();
    SqlwStatement* insert = db->prepare(WFS_EVENT_INSERT);
    db->execute("BEGIN");
    std::string data = std::string("N") + '\x07' + "1";
    for (int64_t i = 0; i < k_events; i++) {
      insert->bindInt32(0, 0);
      insert->bindText(1, "[ROOT]");
      insert->bindText(2, "raiser");
      insert->bindInt32(3, 0);
      insert->bindText(4, "tick");
      insert->bindText(5, data.c_str());
      insert->bindInt64(6, i);
      insert->bindText(7, "TEST_INPROC");
      insert->execute();
    }
    db->execute("COMMIT");
    insert->release();
    db->close(true);
  }
  state.SetItemsProcessed(state.iterations() * k_events);
}

/* The sink's completion time, from its state callback. */
class SinkDone final : public WEExecNodeStateCB {
 public:
  bool onStateChange(const VqbString&, unsigned, unsigned state, const VqbString&) override {
    if (state == 2) running = true;
    if (state == 4) at = std::chrono::steady_clock::now(), served = true;
    return true;
  }
  std::atomic<bool> running{false}, served{false};
  std::chrono::steady_clock::time_point at;
};

void BM_RaiseToSink(benchmark::State& state) {
  WECallCtx ctx;
  WEJobImpl* job = engine()->newJob(&ctx);
  WEExecImpl* exec = job->getExecImpl(&ctx);
  WEJobNodeImpl* sink = top_node(job, "EVENTSINK", "sink", job->rootNode());
  set_input(sink, "NAME", "go");
  WEJobNodeImpl* hold = top_node(job, "TEST_INPROC", "hold", job->rootNode());
  set_input(hold, "SLEEP_MS", "50");
  SinkDone seen;
  sink->setStateCallback(&ctx, &seen);
  Done done;
  for (auto _ : state) {
    seen.running = seen.served = false;
    if (!exec->run(&ctx, &done)) state.SkipWithError(ctx.message.c_str());
    while (!seen.running) std::this_thread::yield();
    WEEventMake* event = exec->createEvent(&ctx, "go", "host", 0, "HOST");
    auto raised = std::chrono::steady_clock::now();
    event->raise();
    while (!seen.served) std::this_thread::yield();
    state.SetIterationTime(std::chrono::duration<double>(seen.at - raised).count());
    done.wait();
  }
  job->release();
}

BENCHMARK(BM_RunChain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RunForkLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainCalls)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TbbChain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PostEvents)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_SqliteInsert)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_RaiseToSink)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  vqbench::RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char* run : {"BM_RunChain/real_time", "BM_RunForkLoop/real_time"}) {
    vqbench::print_ratio(reporter, run, "nodes/s", 1.0, run, "BM_PlainCalls/real_time", "plain calls");
    vqbench::print_ratio(reporter, run, "nodes/s", 1.0, run, "BM_TbbChain/real_time", "oneTBB flow graph chain");
  }
  vqbench::print_ratio(reporter, "events posted, one lagging sink", "events/s", 1.0, "BM_PostEvents/iterations:2/real_time",
                       "BM_SqliteInsert/iterations:2/real_time", "bare SQLite insert");
  std::filesystem::remove_all(g_home);
  return 0;
}
