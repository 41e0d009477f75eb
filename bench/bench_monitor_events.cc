// Event actions' services, each against a peer in the same run:
//  - writeRowLog of 100 000 rows of 10 fields through the row log (escaping,
//    chunking at the RL_DATA width, the repository's bulk insert), against
//    raw SQLite inserts of the same escaped texts;
//  - expanding a 200-character template with five references 1 000 000
//    times, against a loop of std::string::find and replace over the same
//    template;
//  - 1 000 000 rows through a task whose one row rule fires on 10 % of them
//    and whose event is an action of a dtm_ library that does nothing,
//    against the same run of a task with the same rule and no event; the
//    difference of the best of seven alternating runs of each, divided by
//    the 100 000 firings, is the dispatch cost of one firing (the registry
//    scan, the action's creation and its init and end are in it too, once a
//    run);
//  - storing the history of a grouping of 10 000 groups (one group field,
//    two fields of 25 standard metrics: 20 000 HSM rows) through the
//    engine's three history callbacks, then loading it at the next start,
//    against SQLite's INSERT ... SELECT of the same rows into a table of the
//    same shape.
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "bench_monitor.h"
#include "bench_rates.h"
#include "cfgfile.h"
#include "event_row_log.h"
#include "evt_plugin_macros.h"
#include "mon_exec.h"
#include "mon_repos.h"
#include "mon_session.h"

using vqbench::print_ratio;
using vqbench::RateReporter;

namespace {

constexpr int k_rows = 100000;
constexpr int k_fields = 10;
constexpr int k_expansions = 1000000;

struct Fixture {
  std::string dir, path;
  MonitorRepository* repo = nullptr;
  vqbench::SqlitePeer peer;
  std::vector<VqbString> values;
  std::string escaped; /* the row's text as the log writes it */
  Fixture() {
    dir = vqbench::monitor_bench_dir("monevents");
    vqb_cfg_set(vqbGetConfigOptions(), "MONITOR/BULK_ROW_SIZE", "1000", nullptr, 0);
    path = dir + "/bench.vqrepo";
    VqbString error;
    repo = MonitorRepository::open(MON_OPEN_CREATE_FILE, VqbString(path.c_str()), VqbString(""), error);
    if (repo == nullptr) {
      fprintf(stderr, "open: %s\n", error.c_str());
      exit(1);
    }
    peer.open(path);
    for (int f = 0; f < k_fields; f++) values.push_back(VqbString(f % 3 == 0 ? "Main St, 12" : "Boston"));
    writeRowLogChunks(values.data(), k_fields, 1 << 20, [&](int, const VqbString& c, bool) {
      escaped = c.str();
      return true;
    });
  }
  ~Fixture() {
    peer.close();
    repo->close();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_WriteRowLog(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    EventRowLog log(f.repo, 1, [&](const VqbString& e) { state.SkipWithError(e.c_str()); });
    log.begin();
    for (int i = 0; i < k_rows; i++) log.write(1, i, f.values.data(), k_fields);
    log.end();
    state.PauseTiming();
    f.peer.run("DELETE FROM ROWLOG");
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * k_rows);
}

void BM_PeerRowLogInserts(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    if (!vqbench::insert_rowlog(f.peer, 1, 0, k_rows, [&](int) -> const std::string& { return f.escaped; }))
      state.SkipWithError("insert");
    state.PauseTiming();
    f.peer.run("DELETE FROM ROWLOG");
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * k_rows);
}

/* The fields of a firing: five names that the template refers to. */
class Fields : public DmonEventData {
 public:
  std::vector<std::pair<std::string, VqbDatavar>> rows;
  int getFieldCount() override { return (int)rows.size(); }
  VqbString getFieldName(int i) override { return VqbString(rows[i].first); }
  int getFieldType(int) override { return VQB_TYPE_TEXT; }
  int getFieldLength(int) override { return 0; }
  VqbDatavar getFieldValue(int i) override { return rows[i].second; }
};

const char* const k_names[] = {"CITY", "STATE", "ZIP", "AMOUNT", "RULE"};
const char* const k_values[] = {"Boston", "MA", "02116", "125.50", "Large orders"};

std::string templateText() {
  std::string t = "Rule %%RULE%% fired for an order of %%AMOUNT%% from %%CITY%%, %%STATE%% %%ZIP%%.";
  while (t.size() < 200) t += " Please check the order and reply to the monitoring team.";
  return t.substr(0, 200);
}

void BM_ExpandTemplate(benchmark::State& state) {
  Fields fields;
  for (int i = 0; i < 5; i++) fields.rows.push_back({k_names[i], VqbDatavar::owning(k_values[i])});
  EvtPluginMacros macros;
  macros.setEventData(&fields);
  VqbString text(templateText()), out;
  for (auto _ : state)
    for (int i = 0; i < k_expansions; i++) {
      macros.expand(text, out);
      benchmark::DoNotOptimize(out);
    }
  state.SetItemsProcessed(state.iterations() * k_expansions);
}

void BM_PeerFindReplace(benchmark::State& state) {
  const std::string text = templateText();
  std::string out;
  for (auto _ : state)
    for (int i = 0; i < k_expansions; i++) {
      out = text;
      for (int n = 0; n < 5; n++) {
        std::string ref = std::string("%%") + k_names[n] + "%%";
        size_t at = out.find(ref);
        if (at != std::string::npos) out.replace(at, ref.size(), k_values[n]);
      }
      benchmark::DoNotOptimize(out);
    }
  state.SetItemsProcessed(state.iterations() * k_expansions);
}

/* ---- dispatch: a task with the event against the same task without ---- */

constexpr int k_dispatchRows = 1000000;
constexpr int k_firings = k_dispatchRows / 10;

/* A repository with two tasks of the same row rule, AMOUNT < 100 over
** AMOUNT = row % 1000: task 1's rule has the event NOOP, task 2's none; and
** a task 3 without rules for the history. The plug-in directory holds a
** copy of the do-nothing library. */
struct Tasks {
  std::string dir, path, plugins;
  Tasks() {
    dir = vqbench::monitor_bench_dir("dispatch");
    path = dir + "/tasks.vqrepo";
    plugins = dir + "/plugins";
    mkdir(plugins.c_str(), 0700);
    std::filesystem::copy_file(VQ_DTM_NOOP_LIBRARY, plugins + "/libdtm_noop.so");
    chmod((plugins + "/libdtm_noop.so").c_str(), 0755);
    vqb_cfg_set(vqbGetConfigOptions(""), "BASE/PLUGIN_PATH", plugins.c_str(), nullptr, 0);
    DmonSession* s = createDmonSession();
    if (!s->createSqliteFile(VqbString(path.c_str()), VqbString(""))) {
      fprintf(stderr, "create: %s\n", s->getLastError().c_str());
      exit(1);
    }
    s->close();
    vqbench::SqlitePeer peer;
    peer.open(path);
    peer.run("INSERT INTO MFLD(FI_NAME) VALUES('AMOUNT'), ('CITY'), ('PRICE')");
    peer.run("INSERT INTO MJOB(JB_ID, JB_DESC) VALUES(1, 'with event'), (2, 'without'), (3, 'history')");
    peer.run("INSERT INTO RULE(RU_ID, RU_DESC, RU_TYPE, RU_EXPR) VALUES(10, 'small', 'ROW', 'AMOUNT < 100'),"
             " (20, 'small', 'ROW', 'AMOUNT < 100')");
    peer.run("INSERT INTO JBRUME(RU_ID, JB_ID) VALUES(10, 1), (20, 2)");
    peer.run("INSERT INTO RUFIME(RU_ID, FI_NAME, RF_SEQ) VALUES(10, 'AMOUNT', 0), (20, 'AMOUNT', 0)");
    peer.run("INSERT INTO EVENT(EV_CODE, EV_DESC) VALUES('NOOP', 'does nothing')");
    peer.run("INSERT INTO RULEVT(JB_ID, RU_ID, EV_SEQ, EV_CODE, EV_DATA) VALUES(1, 10, 0, 'NOOP', '')");
    peer.close();
  }
  ~Tasks() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

Tasks& tasks() {
  static Tasks t;
  return t;
}

/* A session on the tasks' file and its executor; ends the program when
** the file cannot be opened. */
DmonSession* openTasks(DmonExecImpl** exec) {
  DmonSession* session = createDmonSession();
  if (!session->openSqliteFile(VqbString(tasks().path.c_str()))) {
    fprintf(stderr, "open: %s\n", session->getLastError().c_str());
    exit(1);
  }
  *exec = static_cast<DmonExecImpl*>(session->getExec());
  return session;
}

/* One run of task 1 or 2; the rule's trigger count and the action's (-1
** without one). */
std::pair<int, int> runDispatch(int task) {
  DmonExecImpl* exec = nullptr;
  DmonSession* session = openTasks(&exec);
  exec->addField(VqbString("AMOUNT"), 2, 0, false);
  if (!exec->start(task, nullptr, nullptr, VqbString("bench"), VqbString("bench"), -1, -1)) {
    fprintf(stderr, "start: %s\n", session->getLastError().c_str());
    exit(1);
  }
  VqbDatavar amount;
  for (int i = 0; i < k_dispatchRows; i++) {
    amount.setInt(i % 1000);
    exec->setFieldValue(0, amount, false);
    if (!exec->processRow()) {
      fprintf(stderr, "row: %s\n", session->getLastError().c_str());
      exit(1);
    }
  }
  exec->finish();
  std::pair<int, int> counts{meRuleTriggerCount(exec->engine(), 0),
                             exec->actions().empty() ? -1 : exec->actions()[0]->triggerCount};
  session->close();
  return counts;
}

void BM_RowsWithEvent(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(runDispatch(1));
  state.SetItemsProcessed(state.iterations() * k_dispatchRows);
}

void BM_RowsWithoutEvent(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(runDispatch(2));
  state.SetItemsProcessed(state.iterations() * k_dispatchRows);
}

/* ---- history: store and load of 10 000 groups against INSERT ... SELECT ---- */

constexpr int k_groups = 10000;
constexpr int k_historicFields = 2;
constexpr int k_metrics = 25;

/* The grouping the engine would report: CITY over AMOUNT and PRICE. */
class Grouping final : public MEHistoricGrouping {
 public:
  int getGroupCount() override { return 1; }
  int getStandardFieldCount() override { return k_historicFields; }
  int getCustomMetricCount() override { return 0; }
  VqbString getGroupField(int, int* type, int* length) override {
    *type = VQB_TYPE_TEXT, *length = 20;
    return VqbString("CITY");
  }
  VqbString getStandardField(int i, int* type, int* length) override {
    *type = i == 0 ? VQB_TYPE_INT : VQB_TYPE_REAL, *length = 0;
    return VqbString(i == 0 ? "AMOUNT" : "PRICE");
  }
  VqbString getCustomMetric(int, int* type, int* length, int* ruleId) override {
    *type = VQB_TYPE_REAL, *length = 0, *ruleId = -1;
    return VqbString("");
  }
};

/* One group's values: the group's name and metric values of their types. */
class GroupRow final : public MEHistoricRow {
 public:
  VqbDatavar group;
  std::vector<VqbDatavar> metrics; /* k_metrics, the same for both fields */
  GroupRow() {
    for (int m = 0; m < k_metrics; m++) {
      int length = 0, type = getGenericMetricTypeInfo(m, &length);
      VqbDatavar v;
      if (type == VQB_TYPE_INT) v.setInt(1000 + m);
      else if (type == VQB_TYPE_REAL) v.setReal(12.5 * (m + 1));
      else v.assign("Boston");
      metrics.push_back(v);
    }
  }
  VqbDatavar getGroupValue(int) override { return group; }
  VqbDatavar getStandardValue(int, int metric) override { return metrics[metric]; }
  VqbDatavar getCustomValue(int) override { return VqbDatavar(); }
};

/* A host whose log must stay free of failures. */
struct QuietHost final : DmonExecHost {
  bool queryHost(int, const VqbString&) override { return true; }
  void logMessage(const VqbString& text) override {
    if (text.str().find("failed") != std::string::npos || text.str().find("range") != std::string::npos) {
      fprintf(stderr, "history: %s\n", text.c_str());
      exit(1);
    }
  }
  void noticeHostA(int, const VqbString&) override {}
  void noticeHostB(int, const VqbString&) override {}
  void raiseEvent(const VqbString&, const VqbString*, int) override {}
};

/* Starts task 3 (its start loads the newest grouping) and, when store is
** set, stores a grouping of k_groups groups through the callbacks the
** engine calls at the end of a run. */
void historyRun(bool store) {
  QuietHost host;
  DmonExecImpl* exec = nullptr;
  DmonSession* session = openTasks(&exec);
  exec->addField(VqbString("CITY"), 4, 20, false);
  if (!exec->start(3, &host, nullptr, VqbString("bench"), VqbString("bench"), -1, -1)) {
    fprintf(stderr, "start: %s\n", session->getLastError().c_str());
    exit(1);
  }
  if (store) {
    Grouping grouping;
    GroupRow row;
    VqbString error;
    bool ok = exec->onHistoricGrouping(&grouping, error);
    char name[16];
    for (int g = 0; ok && g < k_groups; g++) {
      snprintf(name, sizeof name, "G%05d", g);
      row.group.assign(name);
      ok = exec->onHistoricRow(&row, error);
    }
    if (!exec->onHistoricEnd(error) || !ok) {
      fprintf(stderr, "store: %s\n", error.c_str());
      exit(1);
    }
  }
  exec->finish();
  session->close();
}

/* Drops every stored grouping and its tables, so that a storing run's own
** start loads nothing. */
void forgetHistory() {
  vqbench::SqlitePeer peer;
  peer.open(tasks().path);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(peer.db, "SELECT HGM_ID FROM HGMETA", -1, &stmt, nullptr);
  std::vector<int> ids;
  while (sqlite3_step(stmt) == SQLITE_ROW) ids.push_back(sqlite3_column_int(stmt, 0));
  sqlite3_finalize(stmt);
  for (int id : ids) peer.run(("DROP TABLE IF EXISTS HSM" + std::to_string(id)).c_str());
  peer.run("DELETE FROM HSMMAP; DELETE FROM HGMETA");
  peer.close();
}

void BM_HistoryStoreAndLoad(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    forgetHistory();
    state.ResumeTiming();
    historyRun(true);
    historyRun(false);
  }
  state.SetItemsProcessed(state.iterations() * k_groups);
}

/* The two halves alone: a store after the history was dropped, and a
** start that loads the newest grouping. */
void BM_HistoryStore(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    forgetHistory();
    state.ResumeTiming();
    historyRun(true);
  }
  state.SetItemsProcessed(state.iterations() * k_groups);
}

void BM_HistoryLoad(benchmark::State& state) {
  for (auto _ : state) historyRun(false);
  state.SetItemsProcessed(state.iterations() * k_groups);
}

/* The newest grouping's HSM table, as the peer reads it. */
std::string newestStandardTable(vqbench::SqlitePeer& peer) {
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(peer.db, "SELECT max(HGM_ID) FROM HGMETA", -1, &stmt, nullptr);
  std::string table = "HSM";
  if (sqlite3_step(stmt) == SQLITE_ROW) table += std::to_string(sqlite3_column_int(stmt, 0));
  sqlite3_finalize(stmt);
  return table;
}

void BM_PeerInsertSelect(benchmark::State& state) {
  vqbench::SqlitePeer peer;
  peer.open(tasks().path);
  std::string source = newestStandardTable(peer);
  peer.run(("DROP TABLE IF EXISTS PEERHSM; CREATE TABLE PEERHSM AS SELECT * FROM " + source + " WHERE 0").c_str());
  std::string copy = "INSERT INTO PEERHSM SELECT * FROM " + source + " ORDER BY GRPFLD1, FIELDIDX";
  for (auto _ : state) {
    peer.run(copy.c_str());
    state.PauseTiming();
    peer.run("DELETE FROM PEERHSM");
    state.ResumeTiming();
  }
  peer.run("DROP TABLE PEERHSM");
  peer.close();
  state.SetItemsProcessed(state.iterations() * k_groups);
}

/* The rows of the newest grouping's HSM table. */
int newestStandardRows() {
  vqbench::SqlitePeer peer;
  peer.open(tasks().path);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(peer.db, ("SELECT count(*) FROM " + newestStandardTable(peer)).c_str(), -1, &stmt, nullptr);
  int rows = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : -1;
  sqlite3_finalize(stmt);
  peer.close();
  return rows;
}

BENCHMARK(BM_WriteRowLog)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PeerRowLogInserts)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExpandTemplate)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PeerFindReplace)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RowsWithEvent)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_RowsWithoutEvent)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_HistoryStoreAndLoad)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_HistoryStore)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_HistoryLoad)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PeerInsertSelect)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  fixture();
  /* Both tasks fire on the same rows; only the first has an action. */
  std::pair<int, int> with = runDispatch(1), without = runDispatch(2);
  historyRun(true);
  int stored = newestStandardRows();
  printf("firings %d (action %d), without the event %d (action %d); HSM rows stored %d\n", with.first, with.second,
         without.first, without.second, stored);
  if (with.first != k_firings || with.second != k_firings || without.first != k_firings || without.second != -1 ||
      stored != k_groups * k_historicFields) {
    fprintf(stderr, "the runs do not fire, count or store as they should\n");
    return 1;
  }
  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  print_ratio(reporter, "writeRowLog, 10 fields", "k rows/s", 1e3, "BM_WriteRowLog/iterations:3",
              "BM_PeerRowLogInserts/iterations:3", "prepared INSERT of the escaped text");
  print_ratio(reporter, "expand, 200 characters, 5 references", "k texts/s", 1e3, "BM_ExpandTemplate/iterations:1",
              "BM_PeerFindReplace/iterations:1", "find + replace");
  print_ratio(reporter, "1M rows, 10 % firing a no-op event", "k rows/s", 1e3, "BM_RowsWithEvent/iterations:10",
              "BM_RowsWithoutEvent/iterations:10", "the same rows without the event");
  /* The difference of two rates is lost in the noise of a loaded machine:
  ** the cost per firing is taken from the best of alternating pairs. */
  double best[2] = {1e30, 1e30};
  for (int round = 0; round < 7; round++)
    for (int task = 1; task <= 2; task++) {
      auto begun = std::chrono::steady_clock::now();
      runDispatch(task);
      best[task - 1] = std::min(best[task - 1],
                                std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count());
    }
  printf("best of 7 alternating runs: %.1f ms with the event, %.1f ms without (ratio %.2f); dispatch cost per "
         "firing %.1f ns\n",
         best[0] * 1e3, best[1] * 1e3, best[1] / best[0], (best[0] - best[1]) * 1e9 / k_firings);
  print_ratio(reporter, "history, store + load", "k groups/s", 1e3, "BM_HistoryStoreAndLoad/iterations:3",
              "BM_PeerInsertSelect/iterations:3", "INSERT ... SELECT of the rows");
  print_ratio(reporter, "history, store alone", "k groups/s", 1e3, "BM_HistoryStore/iterations:3",
              "BM_PeerInsertSelect/iterations:3", "INSERT ... SELECT of the rows");
  print_ratio(reporter, "history, load alone", "k groups/s", 1e3, "BM_HistoryLoad/iterations:3",
              "BM_PeerInsertSelect/iterations:3", "INSERT ... SELECT of the rows");
  return 0;
}
