// Event actions that reach other systems, each against a peer in the same
// run.
//
// Remote job and remote service actions:
//  - TOLVJOB: 1 000 firings of the action with three job macros (one taken
//    from the firing row) against the real server program on loopback
//    (security off, a "#vqwfproc" job that ends at once), against wlpc::client
//    calls of wlp_batch run_tolv_job with the same row sets on one
//    connection, timed by the wall clock (the launches wait for the server).
//    The ratio shows the cost of expansion and record building.
//  - TOLVSVC: 100 000 firings of the action with three mapped fields
//    against the scripted client, against the same rta_add_row,
//    rta_set_data_value and rta_run calls made directly with the same values.
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_monitor.h"
#include "bench_rates.h"
#include "cfgfile.h"
#include "evplugin_tolvjob.h"
#include "evplugin_tolvsvc.h"
#include "evt_plugin_test_fakes.h"
#include "free_port.h"
#include "jobsvcclient.h"
#include "server_process.h"
#include "vqmon_plugin.h"
#include "wlpclient.h"

using vqbench::print_ratio;
using vqbench::RateReporter;

/* ====================================================================== */
/* TOLVJOB and TOLVSVC                                                     */
/* ====================================================================== */
namespace outward_remote {

constexpr int k_launches = 1000;
constexpr int k_calls = 100000;

/* The firing row: three text fields. */
class Row : public DmonEventData {
 public:
  std::vector<std::pair<std::string, std::string>> fields = {
      {"CUSTOMER", "acme"}, {"RULE", "Large orders"}, {"AMOUNT", "125.50"}};
  int getFieldCount() override { return (int)fields.size(); }
  VqbString getFieldName(int i) override { return VqbString(fields[i].first); }
  int getFieldType(int) override { return VQB_TYPE_TEXT; }
  int getFieldLength(int) override { return 32; }
  VqbDatavar getFieldValue(int i) override { return VqbDatavar::owning(fields[i].second.c_str()); }
};

/* The real server in a home of its own, with its API listener on. */
struct Server {
  std::string home;
  int port = 0;
  vqsrv::child_process child;
  bool up = false;
  Server() {
    home = vqbench::monitor_bench_dir("outward_server") + "/";
    std::filesystem::create_directories(home + "etc/security");
    std::filesystem::create_directories(home + "var/batch_jobs");
    std::filesystem::create_directories(home + "units");
    std::filesystem::create_symlink(VQ_SERVER_BIN_DIR, home + "bin");
    port = vqsrv::free_loopback_port();
    vqsrv::write_file(home + "etc/zmserver.cfg", "ZMSERVER/IGNORE_REPOS_VER = yes\nZMSERVER/WLP = yes\n"
                                                 "ZMSERVER/WLP/LISTEN_PORT = " + std::to_string(port) +
                                                     "\nZMSERVER/JOBS_MAX_NUM = 25\nZMSERVER/JOBS_QUEUE = yes\n");
    vqsrv::write_file(home + "var/batch_jobs/quick.wf", "#vqwfproc\nlog done\n");
    const std::vector<std::string> env = {"VQ_EVENTLOG_FILE=" + home + "events.log", "VQ_UNIT_DIR=" + home + "units/"};
    if (!vqsrv::spawn(VQ_SERVER_PROGRAM, {VQ_SERVER_PROGRAM, "-home", home}, env, "/dev/null", &child, "/dev/null"))
      return;
    for (double end = vqsrv::now_ms() + 60000; vqsrv::now_ms() < end && !up; usleep(10000)) {
      wlpc::client probe;
      up = probe.connect("127.0.0.1", port) && probe.hello("", "", "").ok;
    }
  }
  ~Server() {
    if (child.pid != 0) {
      kill(child.pid, SIGTERM);
      int code = 0;
      if (!vqsrv::wait_exit(&child, 60000, &code)) vqsrv::kill_hard(&child);
    }
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
  }
};

Server& server() {
  static Server s;
  return s;
}

const char* const k_job_xml =
    "<tolvjob><znshost>127.0.0.1</znshost><znsport>%d</znsport><jobname>quick.wf</jobname><macros>"
    "<macro key=\"CUSTOMER\">%%%%CUSTOMER%%%%</macro><macro key=\"RUN\">nightly</macro>"
    "<macro key=\"NOTE\">rule %%%%RULE%%%% for %%%%CUSTOMER%%%%</macro></macros></tolvjob>";

void BM_TolvJobFirings(benchmark::State& state) {
  Server& s = server();
  if (!s.up) return state.SkipWithError("the server did not start");
  char xml[1024];
  snprintf(xml, sizeof xml, k_job_xml, s.port);
  FakeEngine engine; /* keeps the launch lines: the executor logs them too */
  Row row;
  int context = 1;
  for (auto _ : state) {
    DmonEventPlugin* action = createEvtPluginTolvJob();
    action->setOption(0, &context);
    VqbString code("TOLVJOB"), text(xml);
    if (!action->init(&engine, &row, 1, code, text)) state.SkipWithError(action->getLastError().c_str());
    for (int i = 0; i < k_launches; i++)
      if (!action->run(&row)) state.SkipWithError(action->getLastError().c_str());
    action->release();
  }
  state.SetItemsProcessed(state.iterations() * k_launches);
}

void BM_PeerWlpRunTolvJob(benchmark::State& state) {
  Server& s = server();
  if (!s.up) return state.SkipWithError("the server did not start");
  wlpc::rowset rs = wlpc::text_rows(2, {{"CUSTOMER", "acme"}, {"RUN", "nightly"}, {"NOTE", "rule Large orders for acme"}});
  for (auto _ : state) {
    wlpc::client c;
    if (!c.connect("127.0.0.1", s.port) || !c.hello("", "", "").ok) state.SkipWithError("no connection");
    for (int i = 0; i < k_launches; i++)
      if (!c.call("wlp_batch", "run_tolv_job", {wlpc::text("quick.wf"), wlpc::rows(rs)}).ok)
        state.SkipWithError("launch refused");
  }
  state.SetItemsProcessed(state.iterations() * k_launches);
}

const char* const k_svc_xml =
    "<tolvsvc><znshost>rt.example</znshost><znsport>21036</znsport><svcname>score</svcname><fields>"
    "<fieldmap to_name=\"in_customer\">CUSTOMER</fieldmap><fieldmap to_name=\"in_rule\">RULE</fieldmap>"
    "<fieldmap to_name=\"in_amount\">AMOUNT</fieldmap></fields></tolvsvc>";

void BM_TolvSvcFirings(benchmark::State& state) {
  FakeEngine engine; /* keeps the launch lines: the executor logs them too */
  Row row;
  int context = 1;
  DmonEventPlugin* action = createEvtPluginTolvSvc();
  action->setOption(0, &context);
  VqbString code("TOLVSVC"), text(k_svc_xml);
  if (!action->init(&engine, &row, 1, code, text)) state.SkipWithError(action->getLastError().c_str());
  for (auto _ : state)
    for (int i = 0; i < k_calls; i++)
      if (!action->run(&row)) state.SkipWithError(action->getLastError().c_str());
  action->release();
  state.SetItemsProcessed(state.iterations() * k_calls);
}

void BM_PeerRtaCalls(benchmark::State& state) {
  Row row;
  rta_client* c = rta_initialize("rt.example", 21036, "score", 3);
  const char* names[] = {"in_customer", "in_rule", "in_amount"};
  for (int f = 0; f < 3; f++) rta_set_infield_info(c, f, names[f], 4, 32);
  for (auto _ : state)
    for (int i = 0; i < k_calls; i++) {
      rta_add_row(c);
      for (int f = 0; f < 3; f++) rta_set_data_value(c, f, row.fields[f].second.c_str());
      if (rta_run(c) != JSC_OK) state.SkipWithError("call failed");
    }
  rta_terminate(c);
  state.SetItemsProcessed(state.iterations() * k_calls);
}

BENCHMARK(BM_TolvJobFirings)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_PeerWlpRunTolvJob)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_TolvSvcFirings)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PeerRtaCalls)->Unit(benchmark::kMillisecond)->Iterations(3);

/* The ratio lines of this block. */
void printRatios(const RateReporter& reporter) {
  print_ratio(reporter, "TOLVJOB firings, 3 macros", "launch/s", 1, "BM_TolvJobFirings/iterations:2/real_time",
              "BM_PeerWlpRunTolvJob/iterations:2/real_time", "wlpc run_tolv_job");
  print_ratio(reporter, "TOLVSVC firings, 3 fields", "k call/s", 1e3, "BM_TolvSvcFirings/iterations:3",
              "BM_PeerRtaCalls/iterations:3", "rta_* calls directly");
}

}  // namespace outward_remote
/* ====================================================================== */
/* end of TOLVJOB and TOLVSVC                                              */
/* ====================================================================== */

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  /* No journal and no script: every service call succeeds. */
  vqb_cfg_unset(vqbGetConfigOptions(), "JOBSVC/JOURNAL");
  vqb_cfg_unset(vqbGetConfigOptions(), "JOBSVC/SCRIPT");
  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  outward_remote::printRatios(reporter);
  return 0;
}
