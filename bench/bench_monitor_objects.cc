// What the monitoring objects' saves cost over the repository file, against
// raw SQLite3 on the same file in the same run:
//  - 5 000 new rules, each with three fields and one custom metric with two
//    mappings, saved through DmonRule::save (insert with the name check,
//    the field rows in a transaction of their own, the custom metric in
//    another), against the same RULE, RUFIME, RUCMME and CMFMAP rows
//    written with statements prepared once, one transaction per rule;
//  - new dimensions saved in a repository with 50 dashboards (the insert
//    through the resource manager and one membership per dashboard),
//    against a raw DIMENS insert and 50 RGMEMB inserts in one transaction.
// The file lies in /dev/shm when there is one, so that the flush of every
// commit does not hide what the layers cost. Prints the rates and ratios.
#include <sys/stat.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "bench_monitor.h"
#include "bench_rates.h"
#include "vqmon.h"

using vqbench::print_ratio;
using vqbench::RateReporter;

namespace {

constexpr int k_rules = 5000;
constexpr int k_dashboards = 50;
// One iteration covers 100 dimensions, which in the peer's statements makes 100 DIMENS rows and
// 100 * 50 = 5000 RGMEMB rows.
constexpr int k_dimensions = 100;

// Both sides write to one repository file through two connections: the session's admin for the
// layers being measured, the peer for raw SQL and for the cleaning between iterations. The session
// has to create the file first, since the peer opens the same path and at once inserts into its
// tables.
struct Fixture {
  std::string dir, path;
  DmonSession* session = nullptr;
  DmonAdmin* admin = nullptr;
  vqbench::SqlitePeer peer;
  sqlite3* db = nullptr; /* the peer's connection */
  Fixture() {
    dir = vqbench::monitor_bench_dir("monobj");
    path = dir + "/bench.vqrepo";
    session = createDmonSession();
    if (!session->createSqliteFile(VqbString(path.c_str()), VqbString(""))) {
      fprintf(stderr, "create: %s\n", session->getLastError().c_str());
      exit(1);
    }
    admin = session->getAdmin();
    peer.open(path);
    db = peer.db;
    // The rules of both benchmarks refer to these rows: fields A, B and C, and custom metric 500.
    // They stay for the whole run, as clearRules does not touch MFLD or CUSTM.
    run("INSERT INTO MFLD VALUES('A',''),('B',''),('C','');"
        "INSERT INTO CUSTM(CM_ID, CM_DESC) VALUES(500, 'metric')");
  }
  ~Fixture() {
    // Both connections are closed before the directory goes, and the error_code overload keeps a
    // failed removal from throwing out of the destructor.
    peer.close();
    session->close();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  void run(const char* sql) { peer.run(sql); }
  // Each iteration writes the names RULE_0 to RULE_4999 again, and the peer also the ids 1 to
  // 5000, so the rows of the one before have to go first. The deletes run on the peer's connection
  // while the timer is paused.
  void clearRules() { run("DELETE FROM RULE; DELETE FROM RUFIME; DELETE FROM RUCMME; DELETE FROM CMFMAP"); }
};

// Built at the first call, which main makes before the benchmarks run, so that creating the
// repository is not measured.
Fixture& fixture() {
  static Fixture f;
  return f;
}

std::string ruleName(int i) { return "RULE_" + std::to_string(i); }

void BM_RuleSave(benchmark::State& state) {
  DmonAdmin* admin = fixture().admin;
  for (auto _ : state) {
    for (int i = 0; i < k_rules; i++) {
      DmonRule* rule = admin->createRule2();
      rule->setName(VqbString(ruleName(i).c_str()));
      rule->setType(VqbString("ROW"));
      rule->setExpression(VqbString("A > B"));
      rule->setUser(VqbString("bench"));
      rule->addField(VqbString("A"));
      rule->addField(VqbString("B"));
      rule->addField(VqbString("C"));
      DmonCustomMetricMapper* mapper = rule->addCustomMetric(500);
      mapper->addInputMapping(VqbString("A"), VqbString("IN"));
      mapper->addOutputMapping(VqbString("B"), VqbString("OUT"));
      // A nonzero result is a failure. SkipWithError records it without leaving the inner loop, so
      // the release below still runs for that rule.
      if (rule->save(false) != 0) state.SkipWithError(rule->getLastError().c_str());
      rule->release();
    }
    state.PauseTiming();
    fixture().clearRules();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * k_rules);
}

void BM_PeerRuleRows(benchmark::State& state) {
  sqlite3* db = fixture().db;
  sqlite3_stmt *rule = nullptr, *field = nullptr, *metric = nullptr, *map = nullptr;
  // Prepared once for all iterations. The constant columns are in the SQL text, so a rule row
  // needs just three binds: id, name and uuid.
  sqlite3_prepare_v2(db,
                     "INSERT INTO \"RULE\" (RU_ID, RU_DESC, RU_TYPE, RU_EXPR, RU_USER, RU_CRDAT, RU_EDDAT, RU_CRUSR,"
                     " RU_UUID, FLDR_ID) VALUES (?, ?, 'ROW', 'A > B', 'bench', 1.0, 1.0, 'bench', ?, 0)",
                     -1, &rule, nullptr);
  sqlite3_prepare_v2(db, "INSERT INTO \"RUFIME\" (RU_ID, FI_NAME, RF_SEQ) VALUES (?, ?, ?)", -1, &field, nullptr);
  sqlite3_prepare_v2(db, "INSERT INTO \"RUCMME\" (RU_ID, CM_ID, RM_SEQ) VALUES (?, 500, 0)", -1, &metric, nullptr);
  sqlite3_prepare_v2(db,
                     "INSERT INTO \"CMFMAP\" (CM_ID, RU_ID, RM_SEQ, CM_FLDNM, CM_TYPE, FI_NAME)"
                     " VALUES (500, ?, 0, ?, ?, ?)",
                     -1, &map, nullptr);
  // An INSERT yields no row, so SQLITE_DONE is its success. The reset is needed before the
  // statement can take the values of the next row.
  auto step = [&](sqlite3_stmt* s) {
    if (sqlite3_step(s) != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(db));
    sqlite3_reset(s);
  };
  for (auto _ : state) {
    for (int i = 0; i < k_rules; i++) {
      // One transaction holds the 1 + 3 + 1 + 2 = 7 rows of a rule. Without BEGIN, SQLite would
      // commit after each insert, seven commits instead of one.
      fixture().run("BEGIN");
      std::string name = ruleName(i), uuid = "uuid-" + std::to_string(i);
      sqlite3_bind_int(rule, 1, i + 1);
      // SQLITE_TRANSIENT makes SQLite copy the text, as name and uuid end with this pass. The
      // literals below outlive the statement and are bound without a copy.
      sqlite3_bind_text(rule, 2, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(rule, 3, uuid.c_str(), -1, SQLITE_TRANSIENT);
      step(rule);
      const char* fields[] = {"A", "B", "C"};
      for (int f = 0; f < 3; f++) {
        sqlite3_bind_int(field, 1, i + 1);
        sqlite3_bind_text(field, 2, fields[f], -1, SQLITE_STATIC);
        sqlite3_bind_int(field, 3, f);
        step(field);
      }
      sqlite3_bind_int(metric, 1, i + 1);
      step(metric);
      const char* maps[2][3] = {{"IN", "I", "A"}, {"OUT", "O", "B"}};
      for (auto& m : maps) {
        sqlite3_bind_int(map, 1, i + 1);
        // Parameter 1 is the rule's id, so entry c goes to parameter 2 + c: in the first mapping
        // "IN" to CM_FLDNM, "I" to CM_TYPE and "A" to FI_NAME.
        for (int c = 0; c < 3; c++) sqlite3_bind_text(map, 2 + c, m[c], -1, SQLITE_STATIC);
        step(map);
      }
      fixture().run("COMMIT");
    }
    state.PauseTiming();
    fixture().clearRules();
    state.ResumeTiming();
  }
  for (sqlite3_stmt* s : {rule, field, metric, map}) sqlite3_finalize(s);
  state.SetItemsProcessed(state.iterations() * k_rules);
}

/* Leaves exactly k_dashboards dashboards and the seeded dimensions. */
void seedDashboards() {
  Fixture& f = fixture();
  // Dimensions up to id 7 are kept; the peer's ids begin at 100 and are removed here. Callers
  // pause the timer around this, so an iteration starts with its 50 dashboards and no memberships
  // at no measured cost.
  f.run("DELETE FROM RGMEMB; DELETE FROM RPTGRP; DELETE FROM DIMENS WHERE DIM_ID > 7");
  for (int d = 1; d <= k_dashboards; d++) {
    std::string sql = "INSERT INTO RPTGRP(GRP_ID, GRP_NAME) VALUES(" + std::to_string(d) + ", 'board " +
                      std::to_string(d) + "')";
    f.run(sql.c_str());
  }
}

void BM_DimensionSave(benchmark::State& state) {
  DmonAdmin* admin = fixture().admin;
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    seedDashboards();
    round++;
    state.ResumeTiming();
    for (int i = 0; i < k_dimensions; i++) {
      DmonDimension* dimension = admin->createDimension();
      // The round keeps the names of different iterations apart: the first saves "dim 1.0" to "dim
      // 1.99", the second begins at "dim 2.0".
      std::string name = "dim " + std::to_string(round) + "." + std::to_string(i);
      dimension->setName(VqbString(name.c_str()));
      if (dimension->save(false) != 0) state.SkipWithError(dimension->getLastError().c_str());
      dimension->release();
    }
  }
  state.SetItemsProcessed(state.iterations() * k_dimensions);
}

void BM_PeerDimensionRows(benchmark::State& state) {
  sqlite3* db = fixture().db;
  sqlite3_stmt *dimension = nullptr, *member = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO \"DIMENS\"(DIM_ID, DIM_NAME, DIM_DESC, DIM_UUID, DIM_CRDAT, DIM_EDDAT, DIM_CRUSR,"
                     " DIM_EDUSR, FLDR_ID) VALUES(?, ?, '', 'u', 1.0, 1.0, 'bench', 'bench', 0)",
                     -1, &dimension, nullptr);
  sqlite3_prepare_v2(db, "INSERT INTO \"RGMEMB\"(GRP_ID, DIM_ID, THR_ID, WGHT) VALUES(?, ?, 1, 1.0)", -1, &member,
                     nullptr);
  for (auto _ : state) {
    state.PauseTiming();
    seedDashboards();
    state.ResumeTiming();
    for (int i = 0; i < k_dimensions; i++) {
      // The dimension and its 50 memberships, 51 inserts, share one commit.
      fixture().run("BEGIN");
      std::string name = "dim " + std::to_string(i);
      sqlite3_bind_int(dimension, 1, 100 + i);
      sqlite3_bind_text(dimension, 2, name.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(dimension) != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(db));
      sqlite3_reset(dimension);
      for (int d = 1; d <= k_dashboards; d++) {
        sqlite3_bind_int(member, 1, d);
        sqlite3_bind_int(member, 2, 100 + i);
        if (sqlite3_step(member) != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(db));
        sqlite3_reset(member);
      }
      fixture().run("COMMIT");
    }
  }
  sqlite3_finalize(dimension);
  sqlite3_finalize(member);
  state.SetItemsProcessed(state.iterations() * k_dimensions);
}

// The fixed count becomes part of the reported name, as in BM_RuleSave/iterations:3, and main asks
// for the results by that name. A count changed here must be changed in the print_ratio calls too.
BENCHMARK(BM_RuleSave)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PeerRuleRows)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DimensionSave)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PeerDimensionRows)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  fixture();
  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  print_ratio(reporter, "new rules saved (3 fields, 1 metric)", "rules/s", 1, "BM_RuleSave/iterations:3",
              "BM_PeerRuleRows/iterations:3", "raw rows, a transaction each");
  print_ratio(reporter, "new dimensions, 50 dashboards", "dims/s", 1, "BM_DimensionSave/iterations:3",
              "BM_PeerDimensionRows/iterations:3", "raw DIMENS + RGMEMB inserts");
  return 0;
}
