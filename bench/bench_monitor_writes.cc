// The monitoring repository's writes on a repository file, against raw
// SQLite3 on the same file in the same run:
//  - 1 000 000 row-log rows through beginRowLog, writeRowLog and endRowLog
//    (fallback path, MONITOR/BULK_ROW_SIZE 1000), against one prepared
//    INSERT into ROWLOG committed every 1000 rows;
//  - 100 000 ids from one counter through nextUniqueId, against one
//    "UPDATE ... SET NI_VAL = NI_VAL + 1 ... RETURNING NI_VAL" per id;
//  - insertRule of 20 000 rules (the name count, the id, the insert with
//    long texts), against a plain INSERT of the same values into RULE with
//    SQLite assigning the rowid;
//  - replaceTaskEvents of a task with 10 rules and 100 events, against a
//    DELETE and 100 INSERTs in one transaction;
//  - deleteExecution of an execution with a historic grouping, against the
//    same deletes and DROP TABLEs run directly.
// The file lies in /dev/shm when there is one: every id and rule is a
// commit of its own, and on a disk the flush of each commit would hide what
// the repository's layers cost. Prints the rates and the ratios.
#include <sys/stat.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "bench_monitor.h"
#include "bench_rates.h"
#include "cfgfile.h"
#include "mon_repos.h"

using vqbench::print_ratio;
using vqbench::RateReporter;

namespace {

constexpr int k_rowlog_rows = 1000000;
constexpr int k_ids = 100000;
constexpr int k_rules = 20000;
constexpr int k_events = 100;

struct Fixture {
  std::string dir, path;
  MonitorRepository* repo = nullptr;
  vqbench::SqlitePeer peer;
  sqlite3* db = nullptr; /* the peer's connection */
  Fixture() {
    dir = vqbench::monitor_bench_dir("monwrites");
    vqb_cfg_set(vqbGetConfigOptions(), "MONITOR/BULK_ROW_SIZE", "1000", nullptr, 0);
    path = dir + "/bench.vqrepo";
    VqbString error;
    repo = MonitorRepository::open(MON_OPEN_CREATE_FILE, VqbString(path.c_str()), VqbString(""), error);
    if (repo == nullptr) {
      fprintf(stderr, "open: %s\n", error.c_str());
      exit(1);
    }
    peer.open(path);
    db = peer.db;
    /* a task of 10 rules for the event rewrites */
    std::string seed = "INSERT INTO MJOB (JB_ID, JB_DESC, JB_CODE) VALUES (1, 'Daily', 'D1');";
    for (int r = 1; r <= 10; r++) seed += "INSERT INTO JBRUME VALUES (" + std::to_string(900000 + r) + ", 1, 1, 1, 1.0);";
    run(seed.c_str());
  }
  ~Fixture() {
    peer.close();
    repo->close();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  void run(const char* sql) { peer.run(sql); }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

const char k_chunk[] = "12345|Boston|MA|02116|a row as the executor logs it";

void BM_RowLog(benchmark::State& state) {
  MonitorRepository* repo = fixture().repo;
  VqbString chunk(k_chunk);
  for (auto _ : state) {
    int longest = 0;
    if (!repo->beginRowLog(1, &longest)) state.SkipWithError(repo->getLastError().c_str());
    for (int i = 0; i < k_rowlog_rows; i++)
      if (!repo->writeRowLog(1, i, 0, chunk)) state.SkipWithError(repo->getLastError().c_str());
    if (!repo->endRowLog()) state.SkipWithError(repo->getLastError().c_str());
    state.PauseTiming();
    fixture().run("DELETE FROM ROWLOG");
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * k_rowlog_rows);
}

void BM_PeerRowLog(benchmark::State& state) {
  sqlite3* db = fixture().db;
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO \"ROWLOG\" (RU_ID, EX_ID, RL_ROWID, RL_SEQ, RL_DATA) VALUES (?,?,?,?,?)", -1,
                     &insert, nullptr);
  for (auto _ : state) {
    fixture().run("BEGIN");
    for (int i = 0; i < k_rowlog_rows; i++) {
      sqlite3_bind_int(insert, 1, 1);
      sqlite3_bind_int(insert, 2, 2);
      sqlite3_bind_int(insert, 3, i);
      sqlite3_bind_int(insert, 4, 0);
      sqlite3_bind_text(insert, 5, k_chunk, -1, SQLITE_TRANSIENT);
      if (sqlite3_step(insert) != SQLITE_DONE) state.SkipWithError("insert");
      sqlite3_reset(insert);
      if ((i + 1) % 1000 == 0) fixture().run("COMMIT; BEGIN");
    }
    fixture().run("COMMIT");
    state.PauseTiming();
    fixture().run("DELETE FROM ROWLOG");
    state.ResumeTiming();
  }
  sqlite3_finalize(insert);
  state.SetItemsProcessed(state.iterations() * k_rowlog_rows);
}

void BM_UniqueIds(benchmark::State& state) {
  MonitorRepository* repo = fixture().repo;
  VqbDatavar id;
  for (auto _ : state)
    for (int i = 0; i < k_ids; i++)
      if (!repo->nextUniqueId("BENCH", &id)) state.SkipWithError(repo->getLastError().c_str());
  state.SetItemsProcessed(state.iterations() * k_ids);
}

void BM_PeerUpdateReturning(benchmark::State& state) {
  sqlite3* db = fixture().db;
  fixture().run("INSERT INTO UCURID VALUES ('PEER', 0)");
  sqlite3_stmt* update = nullptr;
  sqlite3_prepare_v2(db, "UPDATE \"UCURID\" SET NI_VAL = NI_VAL + 1 WHERE NI_KEY = ? RETURNING NI_VAL", -1, &update,
                     nullptr);
  long long last = 0;
  for (auto _ : state)
    for (int i = 0; i < k_ids; i++) {
      sqlite3_bind_text(update, 1, "PEER", -1, SQLITE_STATIC);
      if (sqlite3_step(update) != SQLITE_ROW) state.SkipWithError("update");
      last = sqlite3_column_int64(update, 0);
      while (sqlite3_step(update) == SQLITE_ROW) {
      }
      sqlite3_reset(update);
    }
  benchmark::DoNotOptimize(last);
  sqlite3_finalize(update);
  state.SetItemsProcessed(state.iterations() * k_ids);
}

void BM_InsertRule(benchmark::State& state) {
  MonitorRepository* repo = fixture().repo;
  VqbString type("ROW"), expr("length(ZIP) = 5"), none(""), user("ann"), uuid("6f1c-uuid");
  int round = 0;
  for (auto _ : state) {
    round++;
    for (int i = 0; i < k_rules; i++) {
      std::string name = "rule " + std::to_string(round) + "." + std::to_string(i);
      int id = 0;
      if (!repo->insertRule(VqbString(name.c_str()), type, expr, none, none, user, uuid, none, none, 0, &id))
        state.SkipWithError(repo->getLastError().c_str());
    }
  }
  state.SetItemsProcessed(state.iterations() * k_rules);
}

void BM_PeerInsertRule(benchmark::State& state) {
  sqlite3* db = fixture().db;
  fixture().run("CREATE TABLE PRULE AS SELECT * FROM RULE WHERE 0");
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO PRULE (RU_DESC, RU_TYPE, RU_EXPR, RU_GROUP, RU_META, RU_USER, RU_CRDAT, RU_EDDAT,"
                     " RU_CRUSR, RU_UUID, FLDR_ID, RU_COMM, RU_DISP) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)",
                     -1, &insert, nullptr);
  int round = 0;
  for (auto _ : state) {
    round++;
    for (int i = 0; i < k_rules; i++) {
      std::string name = "rule " + std::to_string(round) + "." + std::to_string(i);
      const char* texts[] = {name.c_str(), "ROW", "length(ZIP) = 5", "", "", "ann"};
      for (int c = 0; c < 6; c++) sqlite3_bind_text(insert, c + 1, texts[c], -1, SQLITE_TRANSIENT);
      sqlite3_bind_double(insert, 7, 46000.5);
      sqlite3_bind_double(insert, 8, 46000.5);
      sqlite3_bind_text(insert, 9, "ann", -1, SQLITE_STATIC);
      sqlite3_bind_text(insert, 10, "6f1c-uuid", -1, SQLITE_STATIC);
      sqlite3_bind_int(insert, 11, 0);
      sqlite3_bind_text(insert, 12, "", -1, SQLITE_STATIC);
      sqlite3_bind_text(insert, 13, "", -1, SQLITE_STATIC);
      if (sqlite3_step(insert) != SQLITE_DONE) state.SkipWithError("insert");
      sqlite3_reset(insert);
    }
  }
  sqlite3_finalize(insert);
  state.SetItemsProcessed(state.iterations() * k_rules);
}

std::vector<MonitorRepository::TaskEvent> events() {
  std::vector<MonitorRepository::TaskEvent> list;
  for (int i = 0; i < k_events; i++)
    list.push_back({900001 + i % 10, VqbString(i % 2 ? "EMAIL" : "LOGREPOS"), VqbString("<action to=\"ops\"/>")});
  return list;
}

void BM_ReplaceTaskEvents(benchmark::State& state) {
  MonitorRepository* repo = fixture().repo;
  std::vector<MonitorRepository::TaskEvent> list = events();
  for (auto _ : state)
    if (!repo->replaceTaskEvents(1, list)) state.SkipWithError(repo->getLastError().c_str());
  state.SetItemsProcessed(state.iterations());
}

void BM_PeerReplaceTaskEvents(benchmark::State& state) {
  sqlite3* db = fixture().db;
  std::vector<MonitorRepository::TaskEvent> list = events();
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO \"RULEVT\" (JB_ID, RU_ID, EV_SEQ, EV_CODE, EV_DATA) VALUES (2,?,?,?,?)", -1,
                     &insert, nullptr);
  for (auto _ : state) {
    fixture().run("BEGIN; DELETE FROM \"RULEVT\" WHERE JB_ID = 2");
    for (int i = 0; i < k_events; i++) {
      sqlite3_bind_int(insert, 1, list[(size_t)i].rule);
      sqlite3_bind_int(insert, 2, i);
      sqlite3_bind_text(insert, 3, list[(size_t)i].code.c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_text(insert, 4, list[(size_t)i].data.c_str(), -1, SQLITE_STATIC);
      if (sqlite3_step(insert) != SQLITE_DONE) state.SkipWithError("insert");
      sqlite3_reset(insert);
    }
    fixture().run("COMMIT");
  }
  sqlite3_finalize(insert);
  state.SetItemsProcessed(state.iterations());
}

/* An execution of 100 row-log rows, 10 trigger counts and a historic
** grouping with both tables; its id. */
int make_historic_execution(MonitorRepository* repo) {
  int execution = -1, grouping = -1;
  repo->insertExecution(1, VqbDate(46000.0), VqbString(""), -1, VqbString(""), -1, &execution);
  VqbString names[1] = {VqbString("CITY")};
  int types[1] = {VQB_TYPE_TEXT}, sizes[1] = {40}, mt[2] = {VQB_TYPE_INT, VQB_TYPE_REAL}, ms[2] = {0, 0};
  repo->insertHistoricMeta(execution, &grouping, 1, names, types, sizes);
  repo->createStandardMetricTable(grouping, 1, types, sizes, 2, mt, ms);
  repo->createCustomMetricTable(grouping, 1, types, sizes, 2, mt, ms);
  repo->insertHistoricStandardMetricMap(grouping, 0, VqbString("CITY"), VQB_TYPE_TEXT, 40);
  repo->insertHistoricCustomMetricMap(grouping, 1, VqbString("out"), VQB_TYPE_INT, 0, 1);
  std::string sql = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100) INSERT INTO ROWLOG "
                    "SELECT 1, " + std::to_string(execution) + ", i, 0, 'x' FROM n;"
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10) INSERT INTO TRIG "
                    "SELECT " + std::to_string(execution) + ", i, i FROM n;";
  fixture().run(sql.c_str());
  return execution;
}

void BM_DeleteExecution(benchmark::State& state) {
  MonitorRepository* repo = fixture().repo;
  for (auto _ : state) {
    state.PauseTiming();
    int execution = make_historic_execution(repo);
    state.ResumeTiming();
    if (!repo->deleteExecution(execution)) state.SkipWithError(repo->getLastError().c_str());
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_PeerDeleteExecution(benchmark::State& state) {
  MonitorRepository* repo = fixture().repo;
  for (auto _ : state) {
    state.PauseTiming();
    int execution = make_historic_execution(repo);
    int grouping = repo->findHistoricMetaOfExecution(execution);
    std::string e = std::to_string(execution), g = std::to_string(grouping);
    std::string sql = "BEGIN; DELETE FROM \"ROWLOG\" WHERE EX_ID = " + e + "; DELETE FROM \"TRIG\" WHERE EX_ID = " + e +
                      "; DELETE FROM \"EXEC\" WHERE EX_ID = " + e + "; COMMIT;"
                      "DELETE FROM \"HGMETA\" WHERE HGM_ID = " + g + "; DELETE FROM \"HSMMAP\" WHERE HGM_ID = " + g +
                      "; DROP TABLE \"HSM" + g + "\"; DELETE FROM \"HCMMAP\" WHERE HGM_ID = " + g +
                      "; DROP TABLE \"HCM" + g + "\";";
    state.ResumeTiming();
    fixture().run(sql.c_str());
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_RowLog)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PeerRowLog)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UniqueIds)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PeerUpdateReturning)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_InsertRule)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PeerInsertRule)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReplaceTaskEvents)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerReplaceTaskEvents)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteExecution)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_PeerDeleteExecution)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  fixture();
  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  print_ratio(reporter, "row log, 1000 rows a batch", "k rows/s", 1e3, "BM_RowLog/iterations:3", "BM_PeerRowLog/iterations:3",
              "prepared INSERT, commit / 1000");
  print_ratio(reporter, "nextUniqueId", "k ids/s", 1e3, "BM_UniqueIds/iterations:1", "BM_PeerUpdateReturning/iterations:1",
              "UPDATE ... RETURNING");
  print_ratio(reporter, "insertRule", "k rules/s", 1e3, "BM_InsertRule/iterations:1", "BM_PeerInsertRule/iterations:1", "INSERT, rowid");
  print_ratio(reporter, "replaceTaskEvents, 100 events", "rewrites/s", 1, "BM_ReplaceTaskEvents",
              "BM_PeerReplaceTaskEvents", "DELETE + 100 INSERTs");
  print_ratio(reporter, "deleteExecution, historic", "deletes/s", 1, "BM_DeleteExecution/iterations:50", "BM_PeerDeleteExecution/iterations:50",
              "same deletes and DROPs");
  return 0;
}
