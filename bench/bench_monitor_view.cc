// The monitoring view on a repository file, against peers in the same run:
//  - the dashboard scores (listReportGroupData) of a dashboard with 5
//    member dimensions over 10 000 executions of 20 tasks with 5 rules each
//    (50 000 rule results) spread over its 7 intervals of 24 hours, against
//    one SQLite query over the same EXEC, TRIG, JBRUME and RGMEMB rows that
//    computes the rule, dimension and dashboard scores per interval with
//    GROUP BY, every value bound. Before timing, both are checked to give
//    the same scores (within 1e-9);
//  - the same scores of a dashboard fed by one execution of one task of
//    2 000 and of 16 000 rules, against the same query: the summary shows
//    how the time grows from the one to the other (linear: x8);
//  - 100 000 row-log rows of three pieces each read through the row-log
//    cursor (every field read), against the raw row-log query on
//    sqlite3_step with the pieces of each row joined here.
// Prints rule results or rows per second of each and the ratios.
#include <math.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "bench_monitor.h"
#include "bench_rates.h"
#include "mon_session.h"
#include "mon_view.h"

using vqbench::print_ratio;
using vqbench::RateReporter;

namespace {

constexpr int k_executions = 10000;
constexpr int k_tasks = 20;
constexpr int k_rules_per_task = 5;
constexpr int k_rowlog_rows = 100000;
constexpr double k_now = 46000.25; /* the view's "now", fixed so that the peer sees the same window */
constexpr int k_intervals = 7, k_hours = 24;

/* The peer: rule (2), dimension (1) and dashboard (0) scores per interval. */
const char k_peer_scores[] =
    "WITH base AS (SELECT CAST((?1 - A.EX_DATE) / ?2 AS INTEGER) AS k, A.JB_ID AS task, B.RU_ID AS rule,"
    " G.DIM_ID AS dim, G.WGHT AS w, A.EX_NROWS AS nrows, B.TR_CNT AS trig"
    " FROM EXEC A JOIN TRIG B ON A.EX_ID = B.EX_ID JOIN JBRUME G ON A.JB_ID = G.JB_ID AND B.RU_ID = G.RU_ID"
    " WHERE A.GRP_ID = ?3 AND A.EX_DATE > ?4 AND A.EX_DATE <= ?1 AND A.EX_NROWS <> 0 AND B.TR_CNT IS NOT NULL"
    " AND G.DIM_ID IS NOT NULL),"
    " rules AS (SELECT k, task, rule, dim, MIN(w) AS w, 1.0 - SUM(trig) * 1.0 / SUM(nrows) AS score"
    " FROM base GROUP BY k, task, rule),"
    " dims AS (SELECT k, dim, CASE WHEN SUM(w) = 0 THEN 0 ELSE SUM(w * score) / SUM(w) END AS score"
    " FROM rules GROUP BY k, dim),"
    " scored AS (SELECT d.k, d.dim, d.score, COALESCE(m.WGHT, 0) AS mw FROM dims d"
    " LEFT JOIN RGMEMB m ON m.GRP_ID = ?3 AND m.DIM_ID = d.dim)"
    " SELECT 2, k, task, rule, score FROM rules"
    " UNION ALL SELECT 1, k, dim, 0, score FROM dims"
    " UNION ALL SELECT 0, k, 0, 0, CASE WHEN SUM(mw) = 0 THEN 0 ELSE SUM(mw * score) / SUM(mw) END"
    " FROM scored GROUP BY k";

const char k_peer_rowlog[] =
    "SELECT RU_ID, RL_ROWID, RL_SEQ, RL_DATA FROM ROWLOG WHERE EX_ID = ?1 ORDER BY RU_ID, RL_ROWID, RL_SEQ";

using Key = std::tuple<int, int, int, int>; /* type, interval, first id, second id */

/* A new repository file with its session and view, seeded by the peer. */
struct Repository {
  std::string dir, path;
  DmonSession* session = nullptr;
  DmonView* view = nullptr;
  explicit Repository(const char* tag) {
    dir = vqbench::monitor_bench_dir(tag);
    path = dir + "/bench.vqrepo";
    session = createDmonSession();
    if (!session->createSqliteFile(VqbString(path.c_str()), VqbString(""))) {
      fprintf(stderr, "create: %s\n", session->getLastError().c_str());
      exit(1);
    }
    DmonViewImpl::clock = [] { return k_now; };
    view = session->getView();
  }
  ~Repository() {
    session->close();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

struct Fixture : Repository {
  long long results = 0; /* rule results the scores read */
  Fixture() : Repository("monview") {
    vqbench::SqlitePeer peer;
    peer.open(path);
    peer.run("BEGIN");
    peer.run("DELETE FROM RGMEMB WHERE DIM_ID > 5; DELETE FROM DIMENS WHERE DIM_ID > 5;"
             "UPDATE RGMEMB SET WGHT = DIM_ID WHERE GRP_ID = 1");
    std::string seed =
        "WITH RECURSIVE t(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM t WHERE i < " + std::to_string(k_tasks) +
        ") INSERT INTO MJOB (JB_ID, JB_DESC, JB_CODE) SELECT i, 'task ' || i, 'code' || i FROM t;"
        "WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r WHERE i < " +
        std::to_string(k_tasks * k_rules_per_task) +
        ") INSERT INTO RULE (RU_ID, RU_DESC, RU_TYPE) SELECT i, 'rule ' || i, 'ROW' FROM r;"
        "INSERT INTO JBRUME (RU_ID, JB_ID, DIM_ID, THR_ID, WGHT)"
        " SELECT RU_ID, (RU_ID - 1) / " + std::to_string(k_rules_per_task) + " + 1, RU_ID % 5 + 1, 1,"
        " 1 + RU_ID % 3 FROM RULE;"
        "WITH RECURSIVE e(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM e WHERE i < " +
        std::to_string(k_executions) +
        ") INSERT INTO EXEC (EX_ID, JB_ID, EX_DATE, GRP_ID, EX_NROWS)"
        " SELECT i, i % " + std::to_string(k_tasks) + " + 1, " + std::to_string(k_now) + " - (i - 0.5) * " +
        std::to_string(k_intervals) + ".0 / " + std::to_string(k_executions) + ", 1, 1000 + i % 100 FROM e;"
        "INSERT INTO TRIG (EX_ID, RU_ID, TR_CNT) SELECT A.EX_ID, G.RU_ID, (A.EX_ID * G.RU_ID) % 50"
        " FROM EXEC A JOIN JBRUME G ON G.JB_ID = A.JB_ID;"
        "WITH RECURSIVE l(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM l WHERE i < " +
        std::to_string(k_rowlog_rows) +
        ") INSERT INTO ROWLOG (RU_ID, EX_ID, RL_ROWID, RL_SEQ, RL_DATA)"
        " SELECT 1, 1, i, 0, 'Anne Smith,12 High' FROM l UNION ALL"
        " SELECT 1, 1, i, 1, ' Street\\, Flat 3,\\*,Spring' FROM l UNION ALL"
        " SELECT 1, 1, i, 2, 'field,' || i FROM l;";
    peer.run(seed.c_str());
    peer.run("COMMIT");
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(peer.db, "SELECT COUNT(*) FROM TRIG", -1, &count, nullptr);
    sqlite3_step(count);
    results = sqlite3_column_int64(count, 0);
    sqlite3_finalize(count);
    peer.close();
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

/* A repository of one task of rules rules, every one with a result in
** one execution of the latest interval, in dimensions 1 to 5. */
struct Wide : Repository {
  explicit Wide(int rules) : Repository("monwide") {
    vqbench::SqlitePeer peer;
    peer.open(path);
    peer.run("BEGIN");
    std::string seed =
        "DELETE FROM RGMEMB WHERE DIM_ID > 5; DELETE FROM DIMENS WHERE DIM_ID > 5;"
        "INSERT INTO MJOB (JB_ID, JB_DESC, JB_CODE) VALUES (1, 'wide', 'wide');"
        "WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r WHERE i < " + std::to_string(rules) +
        ") INSERT INTO RULE (RU_ID, RU_DESC, RU_TYPE) SELECT i, 'rule ' || i, 'ROW' FROM r;"
        "INSERT INTO JBRUME (RU_ID, JB_ID, DIM_ID, THR_ID, WGHT) SELECT RU_ID, 1, RU_ID % 5 + 1, 1, 1 FROM RULE;"
        "INSERT INTO EXEC (EX_ID, JB_ID, EX_DATE, GRP_ID, EX_NROWS) VALUES (1, 1, " + std::to_string(k_now - 0.5) +
        ", 1, 1000);"
        "INSERT INTO TRIG (EX_ID, RU_ID, TR_CNT) SELECT 1, RU_ID, RU_ID % 50 FROM RULE;";
    peer.run(seed.c_str());
    peer.run("COMMIT");
    peer.close();
  }
};

Wide& wide(int rules) {
  static std::map<int, std::unique_ptr<Wide>> made;
  std::unique_ptr<Wide>& one = made[rules];
  if (one == nullptr) one = std::make_unique<Wide>(rules);
  return *one;
}

/* The view's scores by level, interval and ids; false without a cursor. */
bool view_scores(std::map<Key, double>* out, DmonView* view = nullptr) {
  DmonCursor* cursor = (view != nullptr ? view : fixture().view)->listReportGroupData(1, -1, -1, -1, false);
  if (cursor == nullptr) return false;
  while (cursor->next() == 1) {
    int type = cursor->getInt(0), interval = cursor->getInt(3);
    Key key = type == 2 ? Key{2, interval, cursor->getInt(16), cursor->getInt(12)}
              : type == 1 ? Key{1, interval, cursor->getInt(23), 0}
                          : Key{0, interval, 0, 0};
    if (out != nullptr) (*out)[key] = cursor->getDouble(8);
  }
  cursor->release();
  return true;
}

/* The peer's scores likewise. */
bool peer_scores(sqlite3* db, std::map<Key, double>* out) {
  sqlite3_stmt* select = nullptr;
  if (sqlite3_prepare_v2(db, k_peer_scores, -1, &select, nullptr) != SQLITE_OK) return false;
  sqlite3_bind_double(select, 1, k_now);
  sqlite3_bind_double(select, 2, k_hours / 24.0);
  sqlite3_bind_int(select, 3, 1);
  sqlite3_bind_double(select, 4, k_now - k_intervals * (k_hours / 24.0));
  while (sqlite3_step(select) == SQLITE_ROW) {
    Key key{sqlite3_column_int(select, 0), sqlite3_column_int(select, 1), sqlite3_column_int(select, 2),
            sqlite3_column_int(select, 3)};
    if (out != nullptr) (*out)[key] = sqlite3_column_double(select, 4);
  }
  return sqlite3_finalize(select) == SQLITE_OK;
}

/* Both give the same scores of a repository, or the benchmark stops. */
void check_scores(const std::string& path, DmonSession* session, DmonView* view, size_t results) {
  std::map<Key, double> ours, theirs;
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  bool ok = view_scores(&ours, view) && peer_scores(db, &theirs);
  if (!ok) fprintf(stderr, "scores: %s / %s\n", session->getLastError().c_str(), sqlite3_errmsg(db));
  sqlite3_close(db);
  if (!ok) exit(1);
  size_t differ = ours.size() == theirs.size() ? 0 : 1;
  for (const auto& [key, score] : ours) {
    auto other = theirs.find(key);
    if (other == theirs.end() || fabs(other->second - score) > 1e-9) differ++;
  }
  printf("scores compared: %zu rows (%zu rule results), %zu differ\n", ours.size(), results, differ);
  if (differ != 0 || ours.empty()) exit(1);
}

constexpr int k_few_rules = 2000, k_many_rules = 16000;

void BM_ReportGroupData(benchmark::State& state) {
  for (auto _ : state) {
    if (!view_scores(nullptr)) {
      state.SkipWithError(fixture().session->getLastError().c_str());
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * fixture().results);
}

void BM_PeerScoresQuery(benchmark::State& state) {
  sqlite3* db = nullptr;
  sqlite3_open(fixture().path.c_str(), &db);
  for (auto _ : state) {
    if (!peer_scores(db, nullptr)) {
      state.SkipWithError(sqlite3_errmsg(db));
      break;
    }
  }
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * fixture().results);
}

void BM_ScoresOfOneTask(benchmark::State& state) {
  Wide& w = wide((int)state.range(0));
  for (auto _ : state) {
    if (!view_scores(nullptr, w.view)) {
      state.SkipWithError(w.session->getLastError().c_str());
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_PeerScoresOfOneTask(benchmark::State& state) {
  Wide& w = wide((int)state.range(0));
  sqlite3* db = nullptr;
  sqlite3_open(w.path.c_str(), &db);
  for (auto _ : state) {
    if (!peer_scores(db, nullptr)) {
      state.SkipWithError(sqlite3_errmsg(db));
      break;
    }
  }
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_RowLogCursor(benchmark::State& state) {
  DmonView* view = fixture().view;
  size_t bytes = 0;
  long long rows = 0;
  for (auto _ : state) {
    DmonCursor* cursor = view->getRowLog(1, -1, -1, -1, true);
    if (cursor == nullptr) {
      state.SkipWithError(fixture().session->getLastError().c_str());
      return;
    }
    int columns = cursor->getColumnCount();
    while (cursor->next() == 1) {
      for (int i = 0; i < columns; i++) bytes += cursor->getString(i).length();
      rows++;
    }
    cursor->release();
  }
  benchmark::DoNotOptimize(bytes);
  state.SetItemsProcessed(rows);
}

void BM_PeerRowLogJoined(benchmark::State& state) {
  sqlite3* db = nullptr;
  sqlite3_open(fixture().path.c_str(), &db);
  size_t bytes = 0;
  long long rows = 0;
  for (auto _ : state) {
    sqlite3_stmt* select = nullptr;
    if (sqlite3_prepare_v2(db, k_peer_rowlog, -1, &select, nullptr) != SQLITE_OK) {
      state.SkipWithError(sqlite3_errmsg(db));
      break;
    }
    sqlite3_bind_int(select, 1, 1);
    std::string row;
    long long rule = -1, id = -1;
    while (sqlite3_step(select) == SQLITE_ROW) {
      long long r = sqlite3_column_int64(select, 0), i = sqlite3_column_int64(select, 1);
      if (r != rule || i != id) {
        if (id != -1) bytes += row.size(), rows++;
        row.clear();
        rule = r, id = i;
      }
      const unsigned char* text = sqlite3_column_text(select, 3);
      if (text != nullptr) row += (const char*)text;
    }
    if (id != -1) bytes += row.size(), rows++;
    sqlite3_finalize(select);
  }
  sqlite3_close(db);
  benchmark::DoNotOptimize(bytes);
  state.SetItemsProcessed(rows);
}

BENCHMARK(BM_ReportGroupData)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerScoresQuery)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScoresOfOneTask)->Arg(k_few_rules)->Arg(k_many_rules)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerScoresOfOneTask)->Arg(k_few_rules)->Arg(k_many_rules)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RowLogCursor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerRowLogJoined)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  check_scores(fixture().path, fixture().session, fixture().view, (size_t)fixture().results);
  for (int rules : {k_few_rules, k_many_rules}) check_scores(wide(rules).path, wide(rules).session, wide(rules).view, rules);
  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  print_ratio(reporter, "dashboard scores", "k res/s", 1e3, "BM_ReportGroupData", "BM_PeerScoresQuery",
              "one GROUP BY query");
  const std::string few = "/" + std::to_string(k_few_rules), many = "/" + std::to_string(k_many_rules);
  print_ratio(reporter, "scores, one task of 2 000 rules", "k res/s", 1e3, "BM_ScoresOfOneTask" + few,
              "BM_PeerScoresOfOneTask" + few, "one GROUP BY query");
  print_ratio(reporter, "scores, one task of 16 000 rules", "k res/s", 1e3, "BM_ScoresOfOneTask" + many,
              "BM_PeerScoresOfOneTask" + many, "one GROUP BY query");
  /* The time of a call grows by the ratio of the rates times that of the rules. */
  auto growth = [&](const std::string& name) {
    double a = reporter.rates[name + few], b = reporter.rates[name + many];
    return b > 0 ? a / b * k_many_rules / k_few_rules : 0.0;
  };
  printf("%-34s %12.1fx %-8s %-32s %12.1fx          (linear: x%d)\n", "scores, 2 000 -> 16 000 rules", growth("BM_ScoresOfOneTask"),
         "time", "one GROUP BY query", growth("BM_PeerScoresOfOneTask"), k_many_rules / k_few_rules);
  print_ratio(reporter, "row log, 3 pieces a row", "k rows/s", 1e3, "BM_RowLogCursor", "BM_PeerRowLogJoined",
              "raw query, pieces joined");
  return 0;
}
