// The built-in event actions through the executor: a task whose one row
// rule fires on every row, its event the action under test, each against a
// baseline that does the action's bare work in the same run:
//  - TOLVCONF (a value set per firing) and RAISEEVENT (an event raised per
//    firing to the host), 100 000 firings each, against the same rule whose
//    action does nothing (a "tolvconf" event without pairs);
//  - LOGREPOS, 100 000 rows of three fields logged, against raw SQLite
//    inserts of the same escaped texts into the same table;
//  - EMAIL, 1 000 mails through vqmailspool (one process per mail), against
//    writing the same spool files directly;
//  - LOGFILE, 100 000 lines written to a log file (with a header and a
//    footer), against fprintf of the same lines to a file;
//  - EXEC, 1 000 runs of /bin/true with run mode "SYNC", against posix_spawn
//    and waitpid of /bin/true.
// Another action joins with a row of kCases, its peer's function and a row
// of kRatios (see "More actions" below). Prints firings per second and the
// ratios.
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "bench_monitor.h"
#include "bench_rates.h"
#include "cfgfile.h"
#include "event_row_log.h"
#include "mon_exec.h"
#include "mon_session.h"

using vqbench::print_ratio;
using vqbench::RateReporter;

namespace {

constexpr int k_rows = 100000;
constexpr int k_mails = 1000;
constexpr int k_runs = 1000;

/* One action under test: a task of its own (its index plus one) with one
** row rule that always fires and one event. */
struct ActionCase {
  const char* name;  /* the benchmark's name */
  const char* code;
  const char* data;  /* the event data; "@LOGDIR@" stands for the log file's directory */
  int firings;
};

const ActionCase kCases[] = {
    {"BM_NoAction", "TOLVCONF", "<tolvconf/>", k_rows},
    {"BM_TolvConf", "TOLVCONF", "<tolvconf><pair><key>LAST</key><value>%%NAME%%</value></pair></tolvconf>", k_rows},
    {"BM_RaiseEvent", "RAISEEVENT",
     "<raiseevent><eventname>checked</eventname><pair><key>NAME</key><value>%%NAME%%</value></pair></raiseevent>",
     k_rows},
    {"BM_LogRepos", "LOGREPOS",
     "<reposlog><fields><field>NAME</field><field>AMOUNT</field><field>MAILTO</field></fields></reposlog>", k_rows},
    {"BM_Email", "EMAIL",
     "<email><to>%%MAILTO%%</to><from>monitor@example.com</from><subject>Order %%NAME%%</subject>"
     "<message>Order %%NAME%% came to %%AMOUNT%%.</message></email>",
     k_mails},
    {"BM_LogFile", "LOGFILE",
     "<filelog><path>@LOGDIR@</path><name>orders.log</name><header>Orders</header>"
     "<message>Order %%NAME%% came to %%AMOUNT%% for %%MAILTO%%.</message><footer>End of orders</footer></filelog>",
     k_rows},
    {"BM_Exec", "EXEC", "<progexec><prog>/bin/true</prog><runmode>SYNC</runmode></progexec>", k_runs},
    /* More actions: another action adds its row here. */
};
constexpr int k_cases = (int)(sizeof kCases / sizeof kCases[0]);

/* The executor's host: counts the events raised to it. */
class CountingHost : public DmonExecHost {
 public:
  long raised = 0;
  bool queryHost(int, const VqbString&) override { return true; }
  void logMessage(const VqbString&) override {}
  void noticeHostA(int, const VqbString&) override {}
  void noticeHostB(int, const VqbString&) override {}
  void raiseEvent(const VqbString&, const VqbString*, int) override { raised++; }
};

/* The repository with one task per case, the mail spool and temporary
** directory, the rows and their escaped row-log texts. */
struct Fixture {
  std::string dir, path, spool, temp, peerSpool, plugins, logs, peerLogs;
  vqbench::SqlitePeer peer;
  std::vector<std::vector<VqbDatavar>> rows; /* AMOUNT, NAME, MAILTO */
  std::vector<std::string> escaped;          /* each row as LOGREPOS logs it */
  Fixture() {
    dir = vqbench::monitor_bench_dir("actions");
    path = dir + "/r.vqrepo";
    spool = dir + "/spool";
    temp = dir + "/temp";
    peerSpool = dir + "/peer";
    plugins = dir + "/plugins";
    logs = dir + "/logs";
    peerLogs = dir + "/peerlogs";
    for (const std::string* d : {&spool, &temp, &peerSpool, &plugins, &logs, &peerLogs})
      std::filesystem::create_directory(*d);
    vqb_cfg* cfg = vqbGetConfigOptions();
    vqb_cfg_set(cfg, "BASE/PLUGIN_PATH", plugins.c_str(), nullptr, 0);
    vqb_cfg_set(cfg, "BASE/TEMP", temp.c_str(), nullptr, 0);
    vqb_cfg_set(cfg, "BASE/EMAILCMD", (std::string(VQ_MAILSPOOL_PROGRAM) + " " + spool).c_str(), nullptr, 0);
    vqb_cfg_set(cfg, "MONITOR/BULK_ROW_SIZE", "1000", nullptr, 0);
    DmonSession* s = createDmonSession();
    if (!s->createSqliteFile(VqbString(path.c_str()), VqbString(""))) exit(1);
    s->close();
    peer.open(path);
    peer.run("INSERT INTO MFLD(FI_NAME) VALUES('AMOUNT'),('NAME'),('MAILTO')");
    for (int i = 0; i < k_cases; i++) {
      std::string task = std::to_string(i + 1), rule = std::to_string(10 + i), data;
      for (const char* c = kCases[i].data; *c; c++) {
        if (strncmp(c, "@LOGDIR@", 8) == 0) {
          data += logs;
          c += 7;
        } else {
          data += *c == '\'' ? "''" : std::string(1, *c);
        }
      }
      peer.run(("INSERT INTO MJOB(JB_ID, JB_DESC) VALUES(" + task + ", 'task " + task + "');"
                "INSERT INTO RULE(RU_ID, RU_DESC, RU_TYPE, RU_EXPR) VALUES(" + rule + ", 'r" + rule +
                "', 'ROW', 'AMOUNT >= 0');"
                "INSERT INTO JBRUME(RU_ID, JB_ID) VALUES(" + rule + ", " + task + ");"
                "INSERT INTO RUFIME(RU_ID, FI_NAME, RF_SEQ) VALUES(" + rule + ", 'AMOUNT', 0), (" + rule + ", 'NAME', 1), (" +
                rule + ", 'MAILTO', 2);"
                "INSERT INTO RULEVT(JB_ID, RU_ID, EV_SEQ, EV_CODE, EV_DATA) VALUES(" + task + ", " + rule +
                ", 0, '" + kCases[i].code + "', '" + data + "')")
                   .c_str());
    }
    for (int i = 0; i < k_rows; i++) {
      std::string name = "Order-" + std::to_string(i % 1000), mailto = "ops" + std::to_string(i % 10) + "@example.com";
      std::vector<VqbDatavar> v(3);
      v[0].setInt(i);
      v[1].assign(name.c_str());
      v[2].assign(mailto.c_str());
      rows.push_back(v);
      VqbString texts[3] = {VqbString(name), VqbString(std::to_string(i)), VqbString(mailto)};
      writeRowLogChunks(texts, 3, 1 << 20, [&](int, const VqbString& c, bool) {
        escaped.push_back(c.str());
        return true;
      });
    }
  }
  ~Fixture() {
    peer.close();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  /* Empties what a run leaves: the spools, the log files and the logged
  ** rows. */
  void clear() {
    for (const std::string* d : {&spool, &peerSpool, &logs, &peerLogs})
      for (const auto& e : std::filesystem::directory_iterator(*d)) std::filesystem::remove(e.path());
    peer.run("DELETE FROM ROWLOG");
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

/* The one number a query answers (-1 when it fails). */
long countRows(sqlite3* db, const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  long n = -1;
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
    n = sqlite3_column_int64(stmt, 0);
  sqlite3_finalize(stmt);
  return n;
}

/* The number of lines of a file (-1 when it cannot be read). */
long countLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return -1;
  long n = 0;
  for (std::string line; std::getline(in, line);) n++;
  return n;
}

int runContext; /* the engine context the actions get as their run context */

/* One task run of case c over its firings. */
void runTask(benchmark::State& state, int c) {
  Fixture& f = fixture();
  CountingHost host;
  DmonSession* session = createDmonSession();
  if (!session->openSqliteFile(VqbString(f.path.c_str()))) exit(1);
  DmonExec* exec = session->getExec();
  exec->addField(VqbString("AMOUNT"), 2, 0, false);
  exec->addField(VqbString("NAME"), 4, 20, false);
  exec->addField(VqbString("MAILTO"), 4, 40, false);
  if (!exec->start(c + 1, &host, &runContext, VqbString("bench"), VqbString("bench"), -1, -1)) {
    state.SkipWithError(session->getLastError().c_str());
    session->close();
    return;
  }
  for (int i = 0; i < kCases[c].firings; i++) {
    for (int k = 0; k < 3; k++) exec->setFieldValue(k, f.rows[i][k], false);
    if (!exec->processRow()) {
      state.SkipWithError(session->getLastError().c_str());
      break;
    }
  }
  if (!exec->finish() && !state.error_occurred()) state.SkipWithError(session->getLastError().c_str());
  session->close();
  /* Every firing did its work. */
  std::string code = kCases[c].code;
  if (code == "RAISEEVENT" && host.raised != kCases[c].firings) state.SkipWithError("an event was not raised");
  if (code == "EMAIL" && std::distance(std::filesystem::directory_iterator(f.spool), std::filesystem::directory_iterator()) !=
                             kCases[c].firings)
    state.SkipWithError("a mail was not spooled");
  if (code == "LOGREPOS" && countRows(f.peer.db, "SELECT count(*) FROM ROWLOG") != kCases[c].firings + 1)
    state.SkipWithError("a row was not logged");
  if (code == "LOGFILE" && countLines(f.logs + "/orders.log") != kCases[c].firings + 2)
    state.SkipWithError("a line was not written");
}

void BM_Action(benchmark::State& state, int c) {
  for (auto _ : state) {
    runTask(state, c);
    if (state.error_occurred()) break;
    state.PauseTiming();
    fixture().clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kCases[c].firings);
}

/* LOGREPOS's peer: the same escaped texts, prepared inserts in
** transactions of the bulk size. */
void BM_PeerSqliteInserts(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    if (!vqbench::insert_rowlog(f.peer, 13, 1, k_rows, [&](int i) -> const std::string& { return f.escaped[i]; }))
      state.SkipWithError("insert");
    state.PauseTiming();
    f.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * k_rows);
}

/* EMAIL's peer: the same messages written as numbered spool files. */
void BM_PeerSpoolFiles(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    for (int i = 0; i < k_mails; i++) {
      std::string name = f.rows[i][1].asString().str();
      std::string message = "To: " + f.rows[i][2].asString().str() +
                            "\nFrom: monitor@example.com\nSubject: Order " + name +
                            "\nDate: Mon, 28 Dec 2026 18:12:22 +0000\n\nOrder " + name + " came to " +
                            std::to_string(i) + ".";
      std::string path = f.peerSpool + "/" + std::to_string(i + 1) + ".eml";
      int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (fd < 0 || write(fd, message.data(), message.size()) != (ssize_t)message.size()) {
        state.SkipWithError("spool file");
      }
      if (fd >= 0) close(fd);
    }
    state.PauseTiming();
    f.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * k_mails);
}

/* LOGFILE's peer: the same lines, header and footer included, each ending
** with "\r\n", through fprintf to a new file. */
void BM_PeerFprintf(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    std::string path = f.peerLogs + "/orders.log";
    FILE* out = fopen(path.c_str(), "wx");
    if (out == nullptr) {
      state.SkipWithError("log file");
      break;
    }
    bool ok = fprintf(out, "Orders\r\n") > 0;
    for (int i = 0; i < k_rows && ok; i++)
      ok = fprintf(out, "Order %s came to %d for %s.\r\n", f.rows[i][1].asString().c_str(), i,
                   f.rows[i][2].asString().c_str()) > 0;
    ok = ok && fprintf(out, "End of orders\r\n") > 0;
    if (fclose(out) != 0 || !ok) state.SkipWithError("log line");
    state.PauseTiming();
    if (countLines(path) != k_rows + 2) state.SkipWithError("a line was not written");
    f.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * k_rows);
}

/* EXEC's peer: /bin/true started with posix_spawn and waited for. */
void BM_PeerSpawn(benchmark::State& state) {
  for (auto _ : state) {
    for (int i = 0; i < k_runs; i++) {
      char program[] = "/bin/true";
      char* argv[] = {program, nullptr};
      pid_t pid;
      int status = 0;
      if (posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0 || waitpid(pid, &status, 0) != pid ||
          !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        state.SkipWithError("spawn");
        break;
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * k_runs);
}

/* More actions: another action's peer goes here. */

BENCHMARK(BM_PeerSqliteInserts)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PeerSpoolFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PeerFprintf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PeerSpawn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

/* Each line: the action, its peer and the peer's name. */
struct Ratio {
  const char* what;
  const char* unit;
  double scale;
  const char* ours;
  const char* peer;
  const char* peerName;
};
const Ratio kRatios[] = {
    {"TOLVCONF firings", "k/s", 1e3, "BM_TolvConf", "BM_NoAction", "an action doing nothing"},
    {"RAISEEVENT firings", "k/s", 1e3, "BM_RaiseEvent", "BM_NoAction", "an action doing nothing"},
    {"LOGREPOS rows", "k/s", 1e3, "BM_LogRepos", "BM_PeerSqliteInserts", "raw SQLite inserts"},
    {"EMAIL mails", "/s", 1.0, "BM_Email", "BM_PeerSpoolFiles", "spool files written directly"},
    {"LOGFILE lines", "k/s", 1e3, "BM_LogFile", "BM_PeerFprintf", "fprintf to a file"},
    {"EXEC runs", "/s", 1.0, "BM_Exec", "BM_PeerSpawn", "posix_spawn and waitpid"},
    /* More actions: another action adds its line here. */
};

}  // namespace

int main(int argc, char** argv) {
  for (int c = 0; c < k_cases; c++)
    benchmark::RegisterBenchmark(kCases[c].name, BM_Action, c)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
  benchmark::Initialize(&argc, argv);
  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  printf("\n");
  for (const Ratio& r : kRatios) {
    std::string ours = std::string(r.ours) + "/iterations:3/real_time";
    std::string peer = std::string(r.peer) + "/iterations:3/real_time";
    print_ratio(reporter, r.what, r.unit, r.scale, ours, peer, r.peerName);
    auto a = reporter.rates.find(ours), b = reporter.rates.find(peer);
    if (a != reporter.rates.end() && b != reporter.rates.end() && a->second < 0.05 * b->second)
      printf("%-34s ratio %.4f (the peer is %.0f times as fast)\n", "", a->second / b->second, b->second / a->second);
  }
  benchmark::Shutdown();
  return 0;
}
