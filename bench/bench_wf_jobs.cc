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
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

#include "bench_report.h"
#include "cfgfile.h"
#include "jobproc.h"
#include "procpool.h"
#include "tempdir_testing.h"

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

/* One job through its own job process and the pooled runner, as job_start
** and job_finish drive it; false when it does not end in success. */
bool run_one(pp_pool* pool, const std::string& file, const std::string& log, int n) {
  jp_job* job = jp_create(nullptr);
  std::string id = "1:" + std::to_string(n) + ":PUBLIC";
  bool ok = job != nullptr && jp_init(job) && jp_set_pool_option(job, "PUDDLE", "FLOWRUNJOB") &&
            jp_set_pool_option(job, "POOLING/LOG", log.c_str()) && jp_set_pool_option(job, "LOG_THRESHOLD", "info") &&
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
  pp_pool_destroy(pool);
  vqb_cfg_free(cfg);
  if (!ok) return 1;
  vqbench::Comparison c{k_runs / spent[0], k_runs / spent[1]};
  printf("%d runs in one runner: workflow document of 3 test nodes %.3f ms a run, #vqwfproc job of 3 log lines"
         " %.3f ms a run\n",
         k_runs, spent[0] * 1000 / k_runs, spent[1] * 1000 / k_runs);
  vqbench::report("Workflow job of 3 nodes in one runner (runs)", c, "#vqwfproc job, same runner", 0.8);
  vqbench::print_peak_rss("bench_wf_jobs");
  return 0;
}
