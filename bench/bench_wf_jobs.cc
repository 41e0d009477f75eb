// Workflow jobs in one pooled runner, as the server drives them: 1 000 runs
// of a workflow job document of three test nodes in a chain (the test node
// plug-in libwpntest.so in BASE/PLUGIN_PATH), each through a job process of
// its own (create, the server's options, obtain the runner, load, run, the
// state callback at the end, state, release), against as many runs of the
// runner's own "#vqwfproc" job of three log lines through the same calls
// and the same runner. The pool keeps one runner (FLOWRUNJOB maximum 1), so
// both kinds reuse it from job to job; one untimed run of each makes the
// runner and its workflow engine first. The two kinds take turns in blocks
// of 100 runs, so that the load of a shared machine falls on both alike.
// Prints runs per second of both and the ratio, and adds a row to the
// summary file that VQ_BENCH_SUMMARY names.
//
// Then a chain of 1 000 test nodes, run in the same runner job after job as
// the server runs it (each run its own job process: load, run, release),
// against a oneTBB flow graph of 1 000 continue_nodes in a chain built for
// every run, each calling the run of a plug-in object of the same test
// type in this process (its exec node given by the workflow library).
// Before timing, both are checked to run every node once to its
// completion: the job log of a first run at "info" holds the line of 1 000
// completed nodes, the graph's objects all completed. The job log is at "warn" as in
// the other workflow benchmarks (the two info lines of every node are not
// measured); the rate with it at "info", as the server sets it, is printed
// beside. Nodes per second of both, the ratio, a summary row (goal 0.3x).
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include <tbb/flow_graph.h>

#include "bench_report.h"
#include "cfgfile.h"
#include "impl_we_job.h"
#include "impl_we_jobnode.h"
#include "jobproc.h"
#include "procpool.h"
#include "tempdir_testing.h"
#include "wf_bench_engine.h"
#include "we_exec.h"
#include "we_execnode.h"

namespace {

constexpr int k_runs = 1000;
constexpr int k_block = 100;

const char k_three_nodes[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><velquordocument class=\"wfjob\" version=\"1\">"
    "<job id=\"5f0c8c1e-2b7d-4a35-9d0e-6a1f3b2c4d5e\" newnodecounter=\"0\" errbehavior=\"0\" mapfailbehavior=\"0\">"
    "<node id=\"n1\" type=\"TEST_DEFAULT\" errbehavior=\"0\" mapfailbehavior=\"0\" worktype=\"0\" skipexecflag=\"0\""
    " istoplevel=\"1\"><valset><val name=\"SET\" type=\"STRING\" nullmacro=\"0\"><row><col>DONE=n1</col></row>"
    "</val></valset><subnodes><subnode id=\"n2\" slot=\"0\"/></subnodes></node>"
    "<node id=\"n2\" type=\"TEST_DEFAULT\" errbehavior=\"0\" mapfailbehavior=\"0\" worktype=\"0\" skipexecflag=\"0\""
    " istoplevel=\"0\"><valset><val name=\"SET\" type=\"STRING\" nullmacro=\"0\"><row><col>DONE=n2</col></row>"
    "</val></valset><subnodes><subnode id=\"n3\" slot=\"0\"/></subnodes></node>"
    "<node id=\"n3\" type=\"TEST_DEFAULT\" errbehavior=\"0\" mapfailbehavior=\"0\" worktype=\"0\" skipexecflag=\"0\""
    " istoplevel=\"0\"><valset><val name=\"SET\" type=\"STRING\" nullmacro=\"0\"><row><col>DONE=n3</col></row>"
    "</val></valset></node></job></velquordocument>\n";

const char k_three_lines[] = "#vqwfproc\nlog one\nlog two\nlog three\n";

/* The end of one run, told by the state callback. */
struct run_end {
  std::mutex mutex;
  std::condition_variable changed;
  int state = 0;
};

void on_end(void* data, int state) {
  auto* end = static_cast<run_end*>(data);
  std::lock_guard<std::mutex> hold(end->mutex);
  end->state = state;
  end->changed.notify_all();
}

constexpr int k_chain = 1000;
constexpr int k_chain_rounds = 20;

/* A job document of k_chain test nodes, each the successor of the one
** before. */
std::string chain_document() {
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><velquordocument class=\"wfjob\" version=\"1\">"
      "<job id=\"7a1d3c2e-5b8f-4e61-9c0d-2f4e6a8b1c3d\" newnodecounter=\"0\" errbehavior=\"0\" mapfailbehavior=\"0\">";
  for (int i = 0; i < k_chain; i++) {
    text += "<node id=\"n" + std::to_string(i) + "\" type=\"TEST_DEFAULT\" errbehavior=\"0\" mapfailbehavior=\"0\""
            " worktype=\"0\" skipexecflag=\"0\" istoplevel=\"" + (i == 0 ? "1" : "0") + "\">";
    if (i + 1 < k_chain) text += "<subnodes><subnode id=\"n" + std::to_string(i + 1) + "\" slot=\"0\"/></subnodes>";
    text += "</node>";
  }
  return text + "</job></velquordocument>\n";
}

/* One job through its own job process and the pooled runner, as job_start
** and job_finish drive it, its log at threshold; false when it does not end
** in success. */
bool run_one(pp_pool* pool, const std::string& file, const std::string& log, int n, const char* threshold = "info") {
  jp_job* job = jp_create(nullptr);
  std::string id = "1:" + std::to_string(n) + ":PUBLIC";
  bool ok = job != nullptr && jp_init(job) && jp_set_pool_option(job, "PUDDLE", "FLOWRUNJOB") &&
            jp_set_pool_option(job, "POOLING/LOG", log.c_str()) && jp_set_pool_option(job, "LOG_THRESHOLD", threshold) &&
            jp_set_config(job, "REPOSITORY", "") && jp_set_run_option(job, "VQINTL_ZNS_JOBID", id.c_str()) &&
            jp_set_run_option(job, "VQINTL_ZNS_JOBLOG", log.c_str());
  int code = 0;
  char err[512] = "";
  run_end end;
  ok = ok && jp_obtain(job, pool, &code, err, sizeof err) && jp_load(job, file.c_str()) &&
       jp_set_state_callback(job, on_end, &end) && jp_run(job);
  if (ok) {
    std::unique_lock<std::mutex> hold(end.mutex);
    end.changed.wait(hold, [&] { return end.state != 0; });
    ok = end.state == 3;
  }
  if (ok) ok = jp_state(job) == 3;
  if (!ok) fprintf(stderr, "bench_wf_jobs: a run of %s failed: %s%s\n", file.c_str(), err, job ? jp_last_error(job) : "");
  jp_release(job);
  return ok;
}

/* How often needle stands in text. */
size_t occurrences(const std::string& text, const char* needle) {
  size_t n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) n++;
  return n;
}

/* The peer's plug-in objects: k_chain objects of the test type, each bound
** to an exec node of a job of this process. */
struct ChainObjects {
  WEJobImpl* job = nullptr;
  WEJobNodeImpl* node = nullptr;
  std::vector<WPNode*> objects;
  ChainObjects() {
    WEEngineImpl* engine = vqbench::wf_engine("/tmp/vqbenchwfchain-XXXXXX");
    WECallCtx ctx;
    job = engine->newJob(&ctx);
    node = job != nullptr ? job->createNode(&ctx, "TEST_DEFAULT", "n") : nullptr;
    if (node == nullptr || !job->getExecImpl(&ctx)->createExecNodes(&ctx, node, k_chain)) abort();
    for (WEExecNodeImpl* exec : node->execNodes) {
      WPNode* object = engine->registrar().createExecNode("TEST_DEFAULT");
      if (object == nullptr || !object->init(exec->asPlugin())) abort();
      objects.push_back(object);
    }
  }
  ~ChainObjects() {
    for (WPNode* object : objects) object->release();
    job->release();
  }
  /* The chain as a flow graph made for this run, run to its end. */
  void run() {
    tbb::flow::graph graph;
    std::vector<std::unique_ptr<tbb::flow::continue_node<tbb::flow::continue_msg>>> nodes;
    for (int i = 0; i < k_chain; i++) {
      WPNode* object = objects[(size_t)i];
      nodes.emplace_back(new tbb::flow::continue_node<tbb::flow::continue_msg>(
          graph, [object](const tbb::flow::continue_msg&) { object->run(); }));
      if (i > 0) tbb::flow::make_edge(*nodes[(size_t)i - 1], *nodes[(size_t)i]);
    }
    nodes[0]->try_put(tbb::flow::continue_msg());
    graph.wait_for_all();
  }
  /* Whether every object completed its run with success since the last
  ** question. */
  bool allCompleted() {
    bool all = true;
    for (WEExecNodeImpl* exec : node->execNodes) {
      all = all && exec->completionSet && exec->success;
      exec->completionSet = exec->success = 0;
    }
    return all;
  }
};

double now_s() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int main() {
  /* removed with what the runs left in it on every way out */
  vqtest::TempDir scratch("vqbenchwfjobs");
  const std::string& dir = scratch.path();
  std::string plugins = dir + "/plugins";
  std::filesystem::create_directory(plugins);
  std::filesystem::copy_file(std::string(VQ_WF_TEST_PLUGINS) + "/libwpntest.so", plugins + "/libwpntest.so");
  chmod(plugins.c_str(), 0755);
  std::string document = dir + "/three.vjf", lines = dir + "/three.wf", log = dir + "/job.log";
  std::ofstream(document) << k_three_nodes;
  std::ofstream(lines) << k_three_lines;

  vqb_cfg* cfg = vqb_cfg_create();
  vqb_cfg_set(cfg, "POOLING/POOLS", "FLOWRUNJOB", nullptr, 0);
  vqb_cfg_set(cfg, "POOLING/FLOWRUNJOB/MAXIMUM_PROCESSES", "1", nullptr, 0);
  pp_pool* pool = nullptr;
  char err[256];
  if (pp_pool_create(cfg, nullptr, &pool, err, sizeof err) != 0) {
    fprintf(stderr, "bench_wf_jobs: %s\n", err);
    return 1;
  }
  pp_pool_set_program_dir(pool, VQ_SERVER_BIN_DIR);
  std::string plugin_path = "BASE/PLUGIN_PATH=" + plugins;
  std::string temp = "BASE/TEMP=" + dir;
  if (pp_puddle_add_args(pool, "FLOWRUNJOB", "-OPTIONS", plugin_path.c_str(), err, sizeof err) != 0 ||
      pp_puddle_add_args(pool, "FLOWRUNJOB", "-OPTIONS", temp.c_str(), err, sizeof err) != 0) {
    fprintf(stderr, "bench_wf_jobs: %s\n", err);
    return 1;
  }

  int n = 0;
  bool ok = run_one(pool, document, log, ++n) && run_one(pool, lines, log, ++n);
  double spent[2] = {0, 0}; /* 0 the workflow document, 1 the line-format job */
  for (int done = 0; ok && done < k_runs; done += k_block)
    for (int kind = 0; kind < 2 && ok; kind++) {
      double t = now_s();
      for (int i = 0; i < k_block && ok; i++) ok = run_one(pool, kind == 0 ? document : lines, log, ++n);
      spent[kind] += now_s() - t;
    }
  if (!ok) {
    pp_pool_destroy(pool);
    vqb_cfg_free(cfg);
    return 1;
  }
  vqbench::Comparison c{k_runs / spent[0], k_runs / spent[1]};
  printf("%d runs in one runner: workflow document of 3 test nodes %.3f ms a run, #vqwfproc job of 3 log lines"
         " %.3f ms a run\n",
         k_runs, spent[0] * 1000 / k_runs, spent[1] * 1000 / k_runs);
  vqbench::report("Workflow job of 3 nodes in one runner (runs)", c, "#vqwfproc job, same runner", 0.8);

  /* the chain: both checked to run every node once, then in turns */
  std::string chain = dir + "/chain.vjf";
  std::ofstream(chain) << chain_document();
  ChainObjects peer;
  std::string checked = dir + "/chain.log";
  ok = run_one(pool, chain, checked, ++n, "info");
  std::stringstream logged;
  logged << std::ifstream(checked).rdbuf();
  size_t completed = occurrences(logged.str(), ") completed.");
  peer.run();
  if (!ok || completed < (size_t)k_chain || !peer.allCompleted()) {
    fprintf(stderr, "bench_wf_jobs: the chain did not run every node (%zu exec nodes completed)\n", completed);
    pp_pool_destroy(pool);
    vqb_cfg_free(cfg);
    return 1;
  }
  double ours = 0, theirs = 0, atInfo = 0;
  for (int round = 0; ok && round < k_chain_rounds; round++) {
    double t = now_s();
    ok = run_one(pool, chain, log, ++n, "warn");
    ours += now_s() - t;
    t = now_s();
    peer.run();
    theirs += now_s() - t;
    if (round % 4 == 0) {
      t = now_s();
      ok = ok && run_one(pool, chain, log, ++n, "info");
      atInfo += now_s() - t;
    }
  }
  pp_pool_destroy(pool);
  vqb_cfg_free(cfg);
  if (!ok) return 1;
  double nodes = (double)k_chain * k_chain_rounds;
  vqbench::Comparison chained{nodes / ours, nodes / theirs};
  printf("chain of %d nodes: %.2f us a node in the runner (%.2f us with the job log at info), %.2f us a node in the"
         " flow graph\n",
         k_chain, ours * 1e6 / nodes, atInfo * 1e6 / ((double)k_chain * ((k_chain_rounds + 3) / 4)),
         theirs * 1e6 / nodes);
  vqbench::report("Workflow chain of 1000 nodes in one runner (nodes)", chained, "oneTBB flow graph built per run",
                  0.3);
  vqbench::print_peak_rss("bench_wf_jobs");
  return 0;
}
