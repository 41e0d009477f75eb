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
//
// Table write and local job actions: see their block below.
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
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
  // Name and text of the fields by position; callers must keep the index within 0 to 2. AMOUNT is
  // handed out as text like the others. BM_PeerRtaCalls reads this same vector, which keeps the
  // values equal on both sides.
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
  // Ends in a slash, so that relative names can be appended directly.
  std::string home;
  int port = 0;
  vqsrv::child_process child;
  bool up = false;
  // Lays out the home directory, starts the server and waits until it answers. A failed start does
  // not end the program: up stays false, and the two benchmarks that need the server check it and
  // skip themselves.
  Server() {
    home = vqbench::monitor_bench_dir("outward_server") + "/";
    std::filesystem::create_directories(home + "etc/security");
    std::filesystem::create_directories(home + "var/batch_jobs");
    std::filesystem::create_directories(home + "units");
    // The link puts the built server programs under the new home without copying them.
    std::filesystem::create_symlink(VQ_SERVER_BIN_DIR, home + "bin");
    // Chosen before the configuration is written, since the server, the action's XML and the
    // peer's client must all use this one port.
    port = vqsrv::free_loopback_port();
    vqsrv::write_file(home + "etc/zmserver.cfg", "ZMSERVER/IGNORE_REPOS_VER = yes\nZMSERVER/WLP = yes\n"
                                                 "ZMSERVER/WLP/LISTEN_PORT = " + std::to_string(port) +
                                                     "\nZMSERVER/JOBS_MAX_NUM = 25\nZMSERVER/JOBS_QUEUE = yes\n");
    vqsrv::write_file(home + "var/batch_jobs/quick.wf", "#vqwfproc\nlog done\n");
    // Both paths lie under home, so the destructor removes them with the rest.
    const std::vector<std::string> env = {"VQ_EVENTLOG_FILE=" + home + "events.log", "VQ_UNIT_DIR=" + home + "units/"};
    if (!vqsrv::spawn(VQ_SERVER_PROGRAM, {VQ_SERVER_PROGRAM, "-home", home}, env, "/dev/null", &child, "/dev/null"))
      return;
    // Tries every 10 ms for at most 60 seconds, with a new client each time. A connection alone is
    // not enough: the server counts as up once it has also answered hello.
    for (double end = vqsrv::now_ms() + 60000; vqsrv::now_ms() < end && !up; usleep(10000)) {
      wlpc::client probe;
      up = probe.connect("127.0.0.1", port) && probe.hello("", "", "").ok;
    }
  }
  ~Server() {
    // A pid of 0 means that there is no process to stop. Otherwise the server gets SIGTERM and up
    // to 60 seconds to end before it is killed, and its home is removed after that, not while it
    // may still be using the files.
    if (child.pid != 0) {
      kill(child.pid, SIGTERM);
      int code = 0;
      if (!vqsrv::wait_exit(&child, 60000, &code)) vqsrv::kill_hard(&child);
    }
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
  }
};

// The server starts when the first benchmark asks for it, ahead of that benchmark's timed loop,
// and is then shared. It is stopped at program exit.
Server& server() {
  static Server s;
  return s;
}

// This is a printf format: %d takes the port, and each %% comes out as one percent sign, so
// %%%%CUSTOMER%%%% reaches the action as %%CUSTOMER%%. Other percent signs added here need the
// same doubling.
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
    // Creating and initialising the action is timed, as connect and hello are on the peer's side;
    // both are spread over 1000 launches. The context it is given by address lives outside the
    // loop and so outlasts each action.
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
  // What the three macros expand to with the fields of Row: "rule %%RULE%% for %%CUSTOMER%%"
  // becomes "rule Large orders for acme". A change to Row or to k_job_xml has to be repeated here
  // by hand, or the two sides send different data.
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

// Used as it stands, not as a printf format, so a percent sign would not be doubled here. The
// to_name values and their order match the names array in BM_PeerRtaCalls.
const char* const k_svc_xml =
    "<tolvsvc><znshost>rt.example</znshost><znsport>21036</znsport><svcname>score</svcname><fields>"
    "<fieldmap to_name=\"in_customer\">CUSTOMER</fieldmap><fieldmap to_name=\"in_rule\">RULE</fieldmap>"
    "<fieldmap to_name=\"in_amount\">AMOUNT</fieldmap></fields></tolvsvc>";

void BM_TolvSvcFirings(benchmark::State& state) {
  FakeEngine engine; /* keeps the launch lines: the executor logs them too */
  Row row;
  int context = 1;
  // Unlike the TOLVJOB action, this one is made and initialised before the timed loop, just as the
  // peer sets up its client first. What is measured is run alone.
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
  // The fields are described once, before the first row. The length 32 is the one that Row reports
  // for its fields.
  for (int f = 0; f < 3; f++) rta_set_infield_info(c, f, names[f], 4, 32);
  for (auto _ : state)
    for (int i = 0; i < k_calls; i++) {
      // A call is built in this order: a new row, its three values by field index, then the run
      // that sends it.
      rta_add_row(c);
      for (int f = 0; f < 3; f++) rta_set_data_value(c, f, row.fields[f].second.c_str());
      if (rta_run(c) != JSC_OK) state.SkipWithError("call failed");
    }
  rta_terminate(c);
  state.SetItemsProcessed(state.iterations() * k_calls);
}

// The launches wait for another process, so these two are timed by the wall clock, which adds
// "/real_time" to their names. The TOLVSVC pair keeps CPU time and has no such suffix; printRatios
// must spell the names accordingly.
BENCHMARK(BM_TolvJobFirings)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_PeerWlpRunTolvJob)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_TolvSvcFirings)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PeerRtaCalls)->Unit(benchmark::kMillisecond)->Iterations(3);

/* The ratio lines of this block. */
void printRatios(const RateReporter& reporter) {
  print_ratio(reporter, "TOLVJOB firings, 3 macros", "launch/s", 1, "BM_TolvJobFirings/iterations:2/real_time",
              "BM_PeerWlpRunTolvJob/iterations:2/real_time", "wlpc run_tolv_job");
  // The scale of 1e3 goes with the unit: 250 000 calls a second are shown as 250 k call/s.
  print_ratio(reporter, "TOLVSVC firings, 3 fields", "k call/s", 1e3, "BM_TolvSvcFirings/iterations:3",
              "BM_PeerRtaCalls/iterations:3", "rta_* calls directly");
}

}  // namespace outward_remote
/* ====================================================================== */
/* end of TOLVJOB and TOLVSVC                                              */
/* ====================================================================== */

// ==== TABLEWRITE and TOLVERN ================================================
//  - TABLEWRITE: 100 000 firings of one table write event, against raw
//    prepared inserts of the same rows through the same data-access
//    connection (the pool's, for the same connect text);
//  - TOLVERN: 50 runs of a "#vqwfproc" job (testdata/jobs/settings.wf) by
//    the local job event, which makes a pool of its own each run as it
//    must, against the same job started through the job-process calls
//    directly on one warm pool whose runner is reused.
#include "dataaccess.h"
#include "evplugin_localjob.h"
#include "evplugin_tablewrite.h"
#include "jobproc.h"
#include "procpool.h"

namespace tablewrite_localjob {

constexpr int k_firings = 100000;
constexpr int k_runs = 50;


// Must stay the same text as the connect element in BM_TableWriteFirings, because the pool is
// asked for its connection by this text.
const char k_connect[] = "DSN=bench";
const char k_insert[] = "INSERT INTO \"RESULTS\" (\"RULE\",\"VAL\",\"CITY\") VALUES (?,?,?)";

struct Fixture {
  std::string dir;
  FakeRow row;   /* the fields of a firing */
  FakeEngine engine;
  Fixture() {
    dir = vqbench::monitor_bench_dir("outward_tw");
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // on disk before dacConnect looks for it.
    std::ofstream(dir + "/bench.dsn") << "[ODBC]\nDriver = SQLite3\nDatabase = " << dir << "/bench.db\n";
    vqb_cfg* cfg = vqbGetConfigOptions();
    // Has to come before dacConnect: it names the directory in which "bench" is found as
    // bench.dsn.
    vqb_cfg_set(cfg, "DAC/DSN", dir.c_str(), nullptr, 0);
    std::string error;
    DacConnection* c = dacConnect("bench", &error);
    DacStatement* create = c != nullptr ? c->prepare(VqbString("CREATE TABLE RESULTS (RULE TEXT, VAL INTEGER, CITY TEXT)"))
                                        : nullptr;
    if (create == nullptr || !create->execute(nullptr)) {
      fprintf(stderr, "setup: %s\n", error.c_str());
      exit(1);
    }
    create->release();
    c->release();
    // The order matters: the peer binds field 0, 1 and 2 to the columns RULE, VAL and CITY of
    // k_insert by position, while the action finds them by name through its XML.
    row.fields.push_back({"RULE_NAME", VqbDatavar::owning("Large orders")});
    VqbDatavar amount;
    amount.setInt(125);
    row.fields.push_back({"AMOUNT", amount});
    row.fields.push_back({"CITY", VqbDatavar::owning("Boston")});
    std::filesystem::create_directories(dir + "/repos");
    std::filesystem::create_directories(dir + "/logs");
    std::filesystem::copy_file(std::string(VQ_TESTDATA_DIR) + "/jobs/settings.wf", dir + "/settings.wf");
    // These options are set for the whole process. BM_PeerWarmPoolRuns creates its pool from them,
    // so they must be in place before it runs.
    vqb_cfg_set(cfg, "BASE/REPOS_SYS_PATH", (dir + "/repos").c_str(), nullptr, 0);
    vqb_cfg_set(cfg, "POOLING/POOLS", "FLOWRUNJOB", nullptr, 0);
    vqb_cfg_set(cfg, "POOLING/PROGRAM_DIR", VQ_SERVER_BIN_DIR, nullptr, 0);
  }
  ~Fixture() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // Runs on the caller's connection with the timer paused. Each iteration thus fills an empty
  // table with 100 000 rows instead of adding to those of the one before.
  void clearRows(DacConnection* c) {
    DacStatement* s = c->prepare(VqbString("DELETE FROM RESULTS"));
    s->execute(nullptr);
    s->release();
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_TableWriteFirings(benchmark::State& state) {
  Fixture& f = fixture();
  DmonEventPlugin* p = createEvtPluginTableWrite();
  VqbString code("TABLEWRITE"), xml(
      "<tablewrite><table>RESULTS</table><connect>DSN=bench</connect><fields><field name=\"RULE\">RULE_NAME</field>"
      "<field name=\"VAL\">AMOUNT</field><field name=\"CITY\">CITY</field></fields></tablewrite>");
  if (!p->init(&f.engine, &f.row, 1, code, xml)) state.SkipWithError(p->getLastError().c_str());
  // The benchmark takes the pool and its connection for itself just to empty the table between
  // iterations; the firings go through the action. Each take needs its drop and each acquire its
  // release, the connection being given back first.
  TableWriteConnPool* pool = TableWriteConnPool::take();
  DacConnection* c = pool->acquire(VqbString(k_connect), nullptr);
  for (auto _ : state) {
    for (int i = 0; i < k_firings; i++)
      if (!p->run(&f.row)) state.SkipWithError(p->getLastError().c_str());
    state.PauseTiming();
    f.clearRows(c);
    state.ResumeTiming();
  }
  pool->release(VqbString(k_connect));
  TableWriteConnPool::drop(pool);
  p->release();
  state.SetItemsProcessed(state.iterations() * k_firings);
}

void BM_PeerPreparedInserts(benchmark::State& state) {
  Fixture& f = fixture();
  TableWriteConnPool* pool = TableWriteConnPool::take();
  DacConnection* c = pool->acquire(VqbString(k_connect), nullptr);
  // Without a connection there is no statement either. The SkipWithError that follows makes the
  // timed loop run zero times, so clearRows is not reached with a null connection.
  DacStatement* s = c != nullptr ? c->prepare(VqbString(k_insert)) : nullptr;
  if (s == nullptr) state.SkipWithError("prepare");
  for (auto _ : state) {
    for (int i = 0; s != nullptr && i < k_firings; i++) {
      // Columns count from 0 here, unlike the parameters of sqlite3_bind, which count from 1.
      for (int col = 0; col < 3; col++) s->bind(col, f.row.fields[(size_t)col].second);
      if (!s->execute(nullptr)) state.SkipWithError("insert");
    }
    state.PauseTiming();
    f.clearRows(c);
    state.ResumeTiming();
  }
  if (s != nullptr) s->release();
  pool->release(VqbString(k_connect));
  TableWriteConnPool::drop(pool);
  state.SetItemsProcessed(state.iterations() * k_firings);
}

void BM_LocalJobRuns(benchmark::State& state) {
  Fixture& f = fixture();
  DmonEventPlugin* p = createEvtPluginTolvern();
  // Static, so the pointer given to the action stays valid for as long as the action may use it.
  static const char context[] = "bench";
  p->setOption(0, (void*)context);
  VqbString code("TOLVERN"), xml(("<tolvern><prog>" + f.dir + "/settings.wf</prog><logdir>" + f.dir +
                                  "/logs</logdir><logfile>event.log</logfile></tolvern>")
                                     .c_str());
  if (!p->init(&f.engine, &f.row, 1, code, xml)) state.SkipWithError(p->getLastError().c_str());
  for (auto _ : state)
    for (int i = 0; i < k_runs; i++)
      if (!p->run(&f.row)) state.SkipWithError(p->getLastError().c_str());
  p->release();
  state.SetItemsProcessed(state.iterations() * k_runs);
}

void BM_PeerWarmPoolRuns(benchmark::State& state) {
  Fixture& f = fixture();
  pp_pool* pool = nullptr;
  char err[512];
  if (pp_pool_create(vqbGetConfigOptions(), nullptr, &pool, err, sizeof err) != 0) {
    state.SkipWithError(err);
    return;
  }
  pp_pool_set_program_dir(pool, VQ_SERVER_BIN_DIR);
  std::string job = f.dir + "/settings.wf", log = f.dir + "/logs/peer.log";
  // Runs the job once from start to end. The chain stops at the first step that fails, the polling
  // is then skipped, and jp_release is reached either way. A run counts as good if the job ends
  // with jp_state at 3.
  auto once = [&]() {
    jp_job* j = jp_create(nullptr);
    int code = 0;
    bool ok = jp_init(j) && jp_set_config(j, "POOLING/LOG", log.c_str()) &&
              jp_obtain(j, pool, &code, err, sizeof err) && jp_load(j, job.c_str()) && jp_run(j);
    while (ok && jp_run_check(j, 1000)) {
    }
    ok = ok && jp_state(j) == 3;
    jp_release(j);
    return ok;
  };
  // Done before the timed loop, so that starting the runner is not measured and the 50 timed runs
  // can reuse it.
  once();  // the warm runner
  for (auto _ : state)
    for (int i = 0; i < k_runs; i++)
      if (!once()) state.SkipWithError("peer run");
  pp_pool_destroy(pool);
  state.SetItemsProcessed(state.iterations() * k_runs);
}

BENCHMARK(BM_TableWriteFirings)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_PeerPreparedInserts)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
// One iteration is enough to time 50 runs; the count is again part of the name that printRatios
// asks for.
BENCHMARK(BM_LocalJobRuns)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_PeerWarmPoolRuns)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Lets main build the fixture before any benchmark runs. A failed setup thus ends the program at
// once, and the options are set before the first pool is made.
void prepare() { fixture(); }

void printRatios(const RateReporter& r) {
  print_ratio(r, "TABLEWRITE firings, 3 columns", "k rows/s", 1e3, "BM_TableWriteFirings/iterations:3/real_time",
              "BM_PeerPreparedInserts/iterations:3/real_time", "prepared INSERT, same connection");
  print_ratio(r, "TOLVERN runs, pool per run", "runs/s", 1, "BM_LocalJobRuns/iterations:1/real_time",
              "BM_PeerWarmPoolRuns/iterations:1/real_time", "job-process calls, warm pool");
}

}  // namespace tablewrite_localjob
// ==== end of TABLEWRITE and TOLVERN =========================================

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  /* No journal and no script: every service call succeeds. */
  vqb_cfg_unset(vqbGetConfigOptions(), "JOBSVC/JOURNAL");
  vqb_cfg_unset(vqbGetConfigOptions(), "JOBSVC/SCRIPT");
  tablewrite_localjob::prepare();
  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  outward_remote::printRatios(reporter);
  tablewrite_localjob::printRatios(reporter);
  return 0;
}
