// A monitoring task run against the tools a user would otherwise reach for,
// in the same run:
//  - 1 000 000 rows of six fields through setFieldValue and processRow for
//    a task with three row rules (the rule engine's trigger counts), against
//    pandas boolean filters over a loaded frame (bench/monitor_exec_pandas.py,
//    run beside it over the same rows, which this program writes to a file
//    for it; its counts must equal ours) and SQLite summing the three
//    predicates over the same rows already loaded into an in-memory table
//    (its counts must equal ours too). Our host does what a host does for
//    each row: it sets the row's values from its own record (numbers set,
//    texts handed over where they lie) and calls processRow;
//  - the same rows through one group rule over 10 000 groups (the engine
//    computes all 25 standard metrics of two fields), against pandas'
//    groupby and SQLite's GROUP BY with COUNT, SUM, AVG, MIN and MAX (the
//    number of groups above the rule's mean must agree).
// Our run is the whole task: session, start, rows and finish. The summary
// rows take the median of five rounds of each side, run in turns.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "bench_monitor.h"
#include "bench_util.h"
#include "mon_exec.h"
#include "mon_session.h"

namespace {

constexpr int k_rows = 1000000;
constexpr int k_groups = 10000;
const char* const k_rules[] = {"AMOUNT > 500", "QTY < 10 and CITY = 'Paris'", "PRICE * QTY > 2000 or isnull(CODE)"};
const char* const k_sql[] = {"AMOUNT > 500", "QTY < 10 AND CITY = 'Paris'",
                             "PRICE * QTY > 2000 OR CODE IS NULL"};
const char* const k_cities[] = {"Paris", "Lyon", "Nice", "Brest", "Lille"};

struct Row {
  int64_t amount, qty, group;
  double price;
  const char* city;
  bool codeNull;
};

std::vector<Row>& rows() {
  static std::vector<Row> r = [] {
    std::vector<Row> out;
    std::mt19937 random(7);
    for (int i = 0; i < k_rows; i++)
      out.push_back({(int64_t)(random() % 1000), (int64_t)(random() % 50), (int64_t)(random() % k_groups),
                     (double)(random() % 10000) / 100.0, k_cities[random() % 5], random() % 20 == 0});
    return out;
  }();
  return r;
}

/* A repository with the row task (1) and the group task (2). */
struct Repository {
  std::string dir, path;
  Repository() {
    dir = vqbench::monitor_bench_dir("exec");
    path = dir + "/r.vqrepo";
    DmonSession* s = createDmonSession();
    if (!s->createSqliteFile(VqbString(path.c_str()), VqbString(""))) exit(1);
    s->close();
    vqbench::SqlitePeer peer;
    peer.open(path);
    peer.run("INSERT INTO MFLD(FI_NAME) VALUES('AMOUNT'),('QTY'),('PRICE'),('CITY'),('CODE'),('GRP')");
    peer.run("INSERT INTO MJOB(JB_ID, JB_DESC) VALUES(1, 'rows'), (2, 'groups')");
    for (int i = 0; i < 3; i++) {
      std::string id = std::to_string(10 + i), quoted;
      for (const char* c = k_rules[i]; *c; c++) quoted += *c == '\'' ? "''" : std::string(1, *c);
      peer.run(("INSERT INTO RULE(RU_ID, RU_DESC, RU_TYPE, RU_EXPR) VALUES(" + id + ", 'r" + id + "', 'ROW', '" +
                quoted + "')").c_str());
    }
    peer.run("INSERT INTO JBRUME(RU_ID, JB_ID) VALUES(10, 1), (11, 1), (12, 1), (20, 2)");
    peer.run("INSERT INTO RUFIME(RU_ID, FI_NAME, RF_SEQ) VALUES(10,'AMOUNT',0),(11,'QTY',0),(11,'CITY',1),"
             "(12,'PRICE',0),(12,'QTY',1),(12,'CODE',2),(20,'AMOUNT',0),(20,'PRICE',1)");
    peer.run("INSERT INTO RULE(RU_ID, RU_DESC, RU_TYPE, RU_EXPR, RU_GROUP) VALUES(20, 'g', 'GROUP', "
             "'SM$AMOUNT$MEAN > 540', 'GRP')");
    peer.close();
  }
  ~Repository() { std::filesystem::remove_all(dir); }
};

Repository& repository() {
  static Repository r;
  return r;
}

/* One run of a task over every row; the engine's trigger counts. */
std::vector<int> runTask(int task, int rules) {
  DmonSession* session = createDmonSession();
  if (!session->openSqliteFile(VqbString(repository().path.c_str()))) exit(1);
  DmonExec* exec = session->getExec();
  const char* names[] = {"AMOUNT", "QTY", "PRICE", "CITY", "CODE", "GRP"};
  const int types[] = {2, 2, 3, 4, 4, 2};
  for (int i = 0; i < 6; i++) exec->addField(VqbString(names[i]), types[i], types[i] == 4 ? 20 : 0, false);
  if (!exec->start(task, nullptr, nullptr, VqbString("bench"), VqbString("bench"), -1, -1)) {
    fprintf(stderr, "start: %s\n", session->getLastError().c_str());
    exit(1);
  }
  VqbDatavar v[3], code;
  code.setNull(4);
  for (const Row& r : rows()) {
    v[0].setInt(r.amount), v[1].setInt(r.qty), v[2].setReal(r.price);
    exec->setFieldValue(0, v[0], false);
    exec->setFieldValue(1, v[1], false);
    exec->setFieldValue(2, v[2], false);
    exec->setFieldValue(3, VqbDatavar(r.city), false);
    exec->setFieldValue(4, r.codeNull ? code : VqbDatavar("C1"), false);
    v[0].setInt(r.group);
    exec->setFieldValue(5, v[0], false);
    exec->processRow();
  }
  exec->finish();
  std::vector<int> counts;
  for (int i = 0; i < rules; i++) counts.push_back(meRuleTriggerCount(static_cast<DmonExecImpl*>(exec)->engine(), i));
  session->close();
  return counts;
}

/* The SQLite peer: the rows loaded once into an in-memory table, before any
** timing. */
sqlite3* peerDatabase() {
  static sqlite3* db = [] {
    sqlite3* made = nullptr;
    sqlite3_open(":memory:", &made);
    sqlite3_exec(made, "CREATE TABLE t(AMOUNT INTEGER, QTY INTEGER, PRICE REAL, CITY TEXT, CODE TEXT, GRP INTEGER)",
                 nullptr, nullptr, nullptr);
    sqlite3_exec(made, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(made, "INSERT INTO t VALUES(?,?,?,?,?,?)", -1, &insert, nullptr);
    for (const Row& r : rows()) {
      sqlite3_bind_int64(insert, 1, r.amount);
      sqlite3_bind_int64(insert, 2, r.qty);
      sqlite3_bind_double(insert, 3, r.price);
      sqlite3_bind_text(insert, 4, r.city, -1, SQLITE_STATIC);
      if (r.codeNull) sqlite3_bind_null(insert, 5);
      else sqlite3_bind_text(insert, 5, "C1", -1, SQLITE_STATIC);
      sqlite3_bind_int64(insert, 6, r.group);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(made, "COMMIT", nullptr, nullptr, nullptr);
    return made;
  }();
  return db;
}

std::vector<int> peerCounts() {
  std::string sql = "SELECT SUM(" + std::string(k_sql[0]) + "), SUM(" + k_sql[1] + "), SUM(" + k_sql[2] + ") FROM t";
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(peerDatabase(), sql.c_str(), -1, &stmt, nullptr);
  std::vector<int> counts;
  if (sqlite3_step(stmt) == SQLITE_ROW)
    for (int i = 0; i < 3; i++) counts.push_back(sqlite3_column_int(stmt, i));
  sqlite3_finalize(stmt);
  return counts;
}

int peerGroups() {
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(peerDatabase(),
                     "SELECT GRP, COUNT(*), SUM(AMOUNT), AVG(AMOUNT), MIN(AMOUNT), MAX(AMOUNT), SUM(PRICE), "
                     "AVG(PRICE), MIN(PRICE), MAX(PRICE) FROM t GROUP BY GRP HAVING AVG(AMOUNT) > 540",
                     -1, &stmt, nullptr);
  int groups = 0;
  while (sqlite3_step(stmt) == SQLITE_ROW) groups++;
  sqlite3_finalize(stmt);
  return groups;
}

/* The rows as the pandas peer reads them (monitor_exec_pandas.py): the
** count, then the columns AMOUNT, QTY, GRP (64-bit integers), PRICE
** (doubles), CITY (an index into k_cities, a byte) and CODE (1 null, a
** byte), in the byte order of this machine, which the script takes as
** little-endian. */
std::string rowsFile() {
  static std::string path = [] {
    std::string file = repository().dir + "/rows.bin";
    FILE* f = fopen(file.c_str(), "wb");
    if (f == nullptr) exit(1);
    const int64_t n = k_rows;
    fwrite(&n, sizeof n, 1, f);
    auto column = [&](auto value) {
      for (const Row& r : rows()) {
        auto x = value(r);
        fwrite(&x, sizeof x, 1, f);
      }
    };
    column([](const Row& r) { return r.amount; });
    column([](const Row& r) { return r.qty; });
    column([](const Row& r) { return r.group; });
    column([](const Row& r) { return r.price; });
    column([](const Row& r) {
      uint8_t city = 0;
      while (strcmp(k_cities[city], r.city) != 0) city++;
      return city;
    });
    column([](const Row& r) { return (uint8_t)(r.codeNull ? 1 : 0); });
    if (fclose(f) != 0) exit(1);
    return file;
  }();
  return path;
}

/* One run of the pandas peer over our rows: the three trigger counts and
** the groups above the mean it computed, then its rates of the filters and
** the groupby in rows per second; false when pandas is not installed. */
bool pandasRun(std::vector<int>* counts, int* groups, double* filters, double* grouped) {
  std::string command = std::string("/usr/bin/python3 ") + VQ_PANDAS_PEER + " '" + rowsFile() + "' --rates";
  FILE* peer = popen(command.c_str(), "r");
  if (peer == nullptr) return false;
  int c[3] = {0, 0, 0};
  bool read = fscanf(peer, "%d %d %d %d %lf %lf", &c[0], &c[1], &c[2], groups, filters, grouped) == 6;
  *counts = {c[0], c[1], c[2]};
  return pclose(peer) == 0 && read;
}

void BM_RowRules(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(runTask(1, 3));
  state.SetItemsProcessed(state.iterations() * k_rows);
}

void BM_PeerSqliteSums(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(peerCounts());
  state.SetItemsProcessed(state.iterations() * k_rows);
}

void BM_GroupRule(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(runTask(2, 1));
  state.SetItemsProcessed(state.iterations() * k_rows);
}

void BM_PeerSqliteGroupBy(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(peerGroups());
  state.SetItemsProcessed(state.iterations() * k_rows);
}

BENCHMARK(BM_RowRules)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PeerSqliteSums)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GroupRule)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PeerSqliteGroupBy)->Unit(benchmark::kMillisecond)->Iterations(3);

void summary() {
  std::vector<int> ours = runTask(1, 3), theirs = peerCounts();
  std::vector<int> groups = runTask(2, 1);
  int peerGroupCount = peerGroups();
  printf("trigger counts %d %d %d, SQLite %d %d %d; groups above the mean %d, SQLite %d\n", ours[0], ours[1], ours[2],
         theirs.size() > 2 ? theirs[0] : -1, theirs.size() > 2 ? theirs[1] : -1, theirs.size() > 2 ? theirs[2] : -1,
         groups[0], peerGroupCount);
  if (ours != theirs || groups[0] != peerGroupCount) {
    fprintf(stderr, "the rule engine and SQLite disagree\n");
    exit(1);
  }
  /* Rounds in turns: our two runs, pandas, SQLite's two queries. */
  std::vector<double> rowRules, groupRule, pandasFilters, pandasGroups, sqliteSums, sqliteGroups;
  bool pandas = true;
  for (int round = 0; round < 5; round++) {
    rowRules.push_back(vqbench::rate_of([] { benchmark::DoNotOptimize(runTask(1, 3)); }, k_rows));
    groupRule.push_back(vqbench::rate_of([] { benchmark::DoNotOptimize(runTask(2, 1)); }, k_rows));
    double filters = 0, grouped = 0;
    std::vector<int> pandasCounts;
    int pandasGroupCount = -1;
    if (pandas && pandasRun(&pandasCounts, &pandasGroupCount, &filters, &grouped)) {
      /* Its rates count only when it found what we found. */
      if (pandasCounts != ours || pandasGroupCount != groups[0]) {
        fprintf(stderr, "the rule engine and pandas disagree: pandas counts %d %d %d, groups %d\n",
                pandasCounts[0], pandasCounts[1], pandasCounts[2], pandasGroupCount);
        exit(1);
      }
      pandasFilters.push_back(filters);
      pandasGroups.push_back(grouped);
    } else {
      pandas = false;
    }
    sqliteSums.push_back(vqbench::rate_of([] { benchmark::DoNotOptimize(peerCounts()); }, k_rows));
    sqliteGroups.push_back(vqbench::rate_of([] { benchmark::DoNotOptimize(peerGroups()); }, k_rows));
  }
  double rowRate = vqbench::median(rowRules), groupRate = vqbench::median(groupRule);
  if (pandas) {
    vqbench::report("rule engine, 3 row rules (rows)", {rowRate, vqbench::median(pandasFilters)},
                    "pandas boolean filters", 0.5);
    vqbench::report("rule engine, group rule 10 000 groups", {groupRate, vqbench::median(pandasGroups)},
                    "pandas groupby", 0);
  } else {
    printf("pandas is not installed (python3-pandas): no pandas rows\n");
  }
  vqbench::report("rule engine, 3 row rules (rows)", {rowRate, vqbench::median(sqliteSums)},
                  "SQLite SUM over loaded rows", 0);
  vqbench::report("rule engine, group rule 10 000 groups", {groupRate, vqbench::median(sqliteGroups)},
                  "SQLite GROUP BY, loaded rows", 0);
}

}  // namespace

int main(int argc, char** argv) {
  repository();
  peerDatabase();
  return vqbench::run_with_summary(argc, argv, summary, "bench_monitor_exec");
}
