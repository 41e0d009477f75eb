// What ODBC costs the monitoring library against the databases' own C
// interfaces, the same statements with the same values on both sides, in
// the same run, measured in turns:
//  - repository writes: 200 execution records as the executor writes them
//    (per execution, in one transaction: the id drawn from UCURID with its
//    SELECT and guarded UPDATE, the INSERT of EXEC, 10 trigger counts and
//    the UPDATE of its result), each statement prepared for its one run as
//    the repository prepares it, through MonitorRepository on a data
//    source, against sqlite3_prepare_v2/step and libpq's PQexecParams;
//  - a TABLEWRITE burst: 5 000 firings of the table write event action
//    (one prepared INSERT, a commit each), against one prepared INSERT run
//    5 000 times with sqlite3_step and PQexecPrepared.
// Each on SQLite (the SQLite ODBC driver on a file in /dev/shm against
// sqlite3 on another file there) and on PostgreSQL (psqlODBC against libpq,
// both on a Unix socket of a throw-away server that the benchmark starts
// with platform/testing/postgresql_server.sh and stops). Rates are
// executions and firings per second; the goal is a ratio of 0.5.
#include <stdio.h>
#include <stdlib.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <libpq-fe.h>
#include <sqlite3.h>

#include "bench_monitor.h"
#include "bench_util.h"
#include "cfgfile.h"
#include "dataaccess.h"
#include "dataaccess_testing.h"
#include "evplugin_tablewrite.h"
#include "evt_plugin_test_fakes.h"
#include "mon_repos.h"
#include "repoadmin.h"

namespace {

constexpr int k_executions = 200;
constexpr int k_counts = 10;
constexpr int k_firings = 5000;

/* ---- the ODBC side ---------------------------------------------------- */

/* The repository of a data source made fresh in the DSN directory. */
MonitorRepository* open_repository(DacTestDatabases& dbs, const std::string& name) {
  std::string error;
  char err[1024] = "";
  if (!dbs.make(name, "", &error) || ra_create_monitor_data_source(name.c_str(), "", "bench", err, sizeof err) != 0) {
    fprintf(stderr, "%s: %s%s\n", name.c_str(), error.c_str(), err);
    exit(1);
  }
  VqbString why;
  MonitorRepository* repo = MonitorRepository::open(MON_OPEN_DATA_SOURCE, VqbString(name.c_str()), VqbString(""), why);
  if (repo == nullptr) {
    fprintf(stderr, "%s: %s\n", name.c_str(), why.c_str());
    exit(1);
  }
  return repo;
}

/* The executions as the executor writes them. */
void record_executions(MonitorRepository* repo, int* next) {
  VqbString empty(""), user("bench"), ok("ok");
  for (int e = 0; e < k_executions; e++) {
    int execution = -1;
    bool done = repo->beginTransaction() &&
                repo->insertExecution(1, VqbDate(46000.0 + (*next)++), empty, -1, user, -1, &execution);
    for (int r = 1; done && r <= k_counts; r++) done = repo->insertTriggerCount(execution, r, r * 3);
    done = done && repo->updateExecution(execution, ok, 100) && repo->endTransaction(true);
    if (!done) {
      fprintf(stderr, "repository writes: %s\n", repo->getLastError().c_str());
      exit(1);
    }
  }
}

/* A table write action on a data source's table RESULTS. */
struct TableWriteSide {
  DmonEventPlugin* action = nullptr;
  FakeEngine engine;
  FakeRow row;
  explicit TableWriteSide(const std::string& source) {
    row.fields.push_back({"RULE_NAME", VqbDatavar::owning("Large orders")});
    VqbDatavar amount;
    amount.setInt(125);
    row.fields.push_back({"AMOUNT", amount});
    row.fields.push_back({"CITY", VqbDatavar::owning("Boston")});
    action = createEvtPluginTableWrite();
    std::string xml = "<tablewrite><table>RESULTS</table><connect>DSN=" + source +
                      "</connect><fields><field name=\"RULE\">RULE_NAME</field><field name=\"VAL\">AMOUNT</field>"
                      "<field name=\"CITY\">CITY</field></fields></tablewrite>";
    if (!initAction(action, &engine, &row, xml)) {
      fprintf(stderr, "table write: %s\n", action->getLastError().c_str());
      exit(1);
    }
  }
  ~TableWriteSide() { action->release(); }
  void burst() {
    for (int i = 0; i < k_firings; i++)
      if (!action->run(&row)) {
        fprintf(stderr, "table write: %s\n", action->getLastError().c_str());
        exit(1);
      }
  }
};

void make_results_table(const std::string& source) {
  std::string error;
  DacConnection* c = dacConnect(source.c_str(), &error);
  if (c == nullptr ||
      !DacTestDatabases::run(c, "CREATE TABLE \"RESULTS\" (\"RULE\" TEXT, \"VAL\" BIGINT, \"CITY\" TEXT)", &error)) {
    fprintf(stderr, "%s: %s\n", source.c_str(), error.c_str());
    exit(1);
  }
  c->release();
}

/* ---- the native peers --------------------------------------------------- */

/* One statement, its values as texts (null: a null value). */
struct Statement {
  std::string sql;
  std::vector<const char*> values;
};

/* The statements of one execution record, with the values the repository
** binds: the id drawn, the execution and its trigger counts. */
std::vector<Statement> execution_statements(int id, double date, std::deque<std::string>* texts) {
  texts->clear();
  auto t = [&](const std::string& v) {
    texts->push_back(v);
    return texts->back().c_str();
  };
  std::string idText = std::to_string(id);
  std::vector<Statement> out;
  out.push_back({"SELECT NI_VAL FROM \"UCURID\" WHERE NI_KEY=? ORDER BY NI_VAL DESC", {"EXEC"}});
  out.push_back({"UPDATE \"UCURID\" SET NI_VAL = ? WHERE NI_KEY=? AND NI_VAL < ?", {t(idText), "EXEC", t(idText)}});
  out.push_back({"INSERT INTO \"EXEC\" (EX_ID, JB_ID, EX_DATE, EX_DESC, ES_ID, EX_USER, GRP_ID) VALUES (?,?,?,?,?,?,?)",
                 {t(idText), "1", t(std::to_string(date)), "", nullptr, "bench", "1"}});
  for (int r = 1; r <= k_counts; r++)
    out.push_back({"INSERT INTO \"TRIG\" (EX_ID, RU_ID, TR_CNT) VALUES (?,?,?)",
                   {t(idText), t(std::to_string(r)), t(std::to_string(r * 3))}});
  out.push_back({"UPDATE \"EXEC\" SET EX_RESLT = ?, EX_NROWS=? WHERE EX_ID = ?", {"ok", "100", t(idText)}});
  return out;
}

/* The counter row the repository made at its first draw. */
const char k_counter[] = "INSERT INTO \"UCURID\" (NI_KEY, NI_VAL) VALUES ('EXEC', 0)";
const char k_insert[] = "INSERT INTO \"RESULTS\" (\"RULE\",\"VAL\",\"CITY\") VALUES (?,?,?)";

void sqlite_check(sqlite3* db, int rc, const char* what) {
  if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW) return;
  fprintf(stderr, "sqlite3 %s: %s\n", what, sqlite3_errmsg(db));
  exit(1);
}

/* sqlite3 on a repository file of its own with the same tables. */
struct SqliteSide {
  sqlite3* db = nullptr;
  int next = 1;
  explicit SqliteSide(const std::string& path) {
    char err[1024] = "";
    if (ra_create_monitor_file(path.c_str(), 4000, "bench", nullptr, nullptr, err, sizeof err) != 0) {
      fprintf(stderr, "%s: %s\n", path.c_str(), err);
      exit(1);
    }
    sqlite_check(db, sqlite3_open(path.c_str(), &db), "open");
    sqlite3_busy_timeout(db, 10000);
    sqlite_check(db, sqlite3_exec(db, k_counter, nullptr, nullptr, nullptr), "counter");
    sqlite_check(db, sqlite3_exec(db, "CREATE TABLE \"RESULTS\" (\"RULE\" TEXT, \"VAL\" BIGINT, \"CITY\" TEXT)", nullptr,
                                  nullptr, nullptr),
                 "create");
  }
  ~SqliteSide() { sqlite3_close(db); }
  void run(const Statement& s) {
    sqlite3_stmt* stmt = nullptr;
    sqlite_check(db, sqlite3_prepare_v2(db, s.sql.c_str(), -1, &stmt, nullptr), "prepare");
    /* Bound by type as the repository binds them: a number as a number. */
    for (size_t i = 0; i < s.values.size(); i++) {
      const char* v = s.values[i];
      char* end = nullptr;
      if (v == nullptr) {
        sqlite3_bind_null(stmt, (int)i + 1);
      } else if (long long n = strtoll(v, &end, 10); *v != '\0' && *end == '\0') {
        sqlite3_bind_int64(stmt, (int)i + 1, n);
      } else if (double d = strtod(v, &end); *v != '\0' && *end == '\0') {
        sqlite3_bind_double(stmt, (int)i + 1, d);
      } else {
        sqlite3_bind_text(stmt, (int)i + 1, v, -1, SQLITE_STATIC);
      }
    }
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    sqlite_check(db, rc, s.sql.c_str());
    sqlite3_finalize(stmt);
  }
  void record_executions() {
    std::deque<std::string> texts;
    for (int e = 0; e < k_executions; e++) {
      sqlite_check(db, sqlite3_exec(db, "BEGIN TRANSACTION", nullptr, nullptr, nullptr), "begin");
      for (const Statement& s : execution_statements(next, 46000.0 + next, &texts)) run(s);
      next++;
      sqlite_check(db, sqlite3_exec(db, "COMMIT TRANSACTION", nullptr, nullptr, nullptr), "commit");
    }
  }
  void burst() {
    sqlite3_stmt* stmt = nullptr;
    sqlite_check(db, sqlite3_prepare_v2(db, k_insert, -1, &stmt, nullptr), "prepare");
    for (int i = 0; i < k_firings; i++) {
      sqlite3_bind_text(stmt, 1, "Large orders", -1, SQLITE_STATIC);
      sqlite3_bind_int64(stmt, 2, 125);
      sqlite3_bind_text(stmt, 3, "Boston", -1, SQLITE_STATIC);
      sqlite_check(db, sqlite3_step(stmt), "step");
      sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
  }
};

/* libpq on a database of its own with the same tables (made through ODBC
** before the measures). */
struct PostgresSide {
  PGconn* conn = nullptr;
  int next = 1;
  PostgresSide(const std::string& socket, const std::string& database) {
    std::string info = "host=" + socket + " port=54329 user=vqtest password=vqtest dbname=" + database;
    conn = PQconnectdb(info.c_str());
    if (PQstatus(conn) != CONNECTION_OK) fail("connect", nullptr);
    exec(k_counter);
    exec("CREATE TABLE \"RESULTS\" (\"RULE\" TEXT, \"VAL\" BIGINT, \"CITY\" TEXT)");
    PGresult* r = PQprepare(conn, "tablewrite", pg_text(k_insert).c_str(), 3, nullptr);
    if (PQresultStatus(r) != PGRES_COMMAND_OK) fail("prepare", r);
    PQclear(r);
  }
  ~PostgresSide() { PQfinish(conn); }
  void fail(const char* what, PGresult* r) {
    fprintf(stderr, "libpq %s: %s\n", what, r != nullptr ? PQresultErrorMessage(r) : PQerrorMessage(conn));
    exit(1);
  }
  void exec(const char* sql) {
    PGresult* r = PQexec(conn, sql);
    if (PQresultStatus(r) != PGRES_COMMAND_OK) fail(sql, r);
    PQclear(r);
  }
  void run(const Statement& s) {
    PGresult* r = PQexecParams(conn, pg_text(s.sql).c_str(), (int)s.values.size(), nullptr, s.values.data(), nullptr,
                               nullptr, 0);
    ExecStatusType status = PQresultStatus(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) fail("statement", r);
    PQclear(r);
  }
  /* The statement with "$n" for its n-th "?", as libpq takes it. */
  static std::string pg_text(const std::string& sql) {
    std::string out;
    int n = 0;
    for (char c : sql) {
      if (c != '?') {
        out += c;
        continue;
      }
      out += '$';
      out += std::to_string(++n);
    }
    return out;
  }
  void record_executions() {
    std::deque<std::string> texts;
    for (int e = 0; e < k_executions; e++) {
      exec("BEGIN");
      for (const Statement& s : execution_statements(next, 46000.0 + next, &texts)) run(s);
      next++;
      exec("COMMIT");
    }
  }
  void burst() {
    const char* values[] = {"Large orders", "125", "Boston"};
    for (int i = 0; i < k_firings; i++) {
      PGresult* r = PQexecPrepared(conn, "tablewrite", 3, values, nullptr, nullptr, 0);
      if (PQresultStatus(r) != PGRES_COMMAND_OK) fail("insert", r);
      PQclear(r);
    }
  }
};

std::string g_state;

void stop_server() {
  if (g_state.empty()) return;
  std::string command = "sh " VQ_POSTGRESQL_SCRIPT " stop " + g_state;
  if (system(command.c_str()) != 0) fprintf(stderr, "the benchmark's PostgreSQL server did not stop\n");
}

}  // namespace

int main() {
  std::string dir = vqbench::monitor_bench_dir("odbc");
  vqb_cfg_set(vqbGetConfigOptions(), "MONITOR/BULK_ROW_SIZE", "1000", nullptr, 0);

  /* SQLite: the driver on one file, sqlite3 on another. */
  {
    std::unique_ptr<DacTestDatabases> dbs = std::make_unique<DacTestDatabases>(dir);
    MonitorRepository* repo = open_repository(*dbs, "lite_repo");
    make_results_table("lite_repo");
    SqliteSide native(dir + "/native.db");
    int next = 1;
    vqbench::report("repository writes, ODBC on SQLite",
                    vqbench::compare_rates([&] { record_executions(repo, &next); }, [&] { native.record_executions(); },
                                           k_executions),
                    "sqlite3 C interface", 0.5);
    TableWriteSide action("lite_repo");
    vqbench::report("TABLEWRITE burst, ODBC on SQLite",
                    vqbench::compare_rates([&] { action.burst(); }, [&] { native.burst(); }, k_firings),
                    "sqlite3 C interface", 0.5);
    repo->close();
  }

  /* PostgreSQL: psqlODBC and libpq on databases of one throw-away server. */
  g_state = dir + "/postgresql";
  std::string start = "sh " VQ_POSTGRESQL_SCRIPT " start " + g_state;
  if (system(start.c_str()) != 0) {
    fprintf(stderr, "no PostgreSQL server could be started (Debian package postgresql)\n");
    return 1;
  }
  /* Stopped however the benchmark ends, a failure's exit too. */
  atexit(stop_server);
  setenv("VQ_TEST_POSTGRESQL", g_state.c_str(), 1);
  {
    std::unique_ptr<DacTestDatabases> dbs = std::make_unique<DacTestDatabases>(dir);
    MonitorRepository* repo = open_repository(*dbs, "pg_repo");
    make_results_table("pg_repo");
    std::string error;
    char err[1024] = "";
    if (!dbs->make("pg_native", "", &error) ||
        ra_create_monitor_data_source("pg_native", "", "bench", err, sizeof err) != 0) {
      fprintf(stderr, "%s%s\n", error.c_str(), err);
      return 1;
    }
    std::ifstream socketFile(g_state + "/socket_dir");
    std::string socket;
    std::getline(socketFile, socket);
    std::ifstream dsn(dir + "/pg_native.dsn");
    std::string line, database;
    while (std::getline(dsn, line))
      if (line.compare(0, 11, "Database = ") == 0) database = line.substr(11);
    {
      PostgresSide native(socket, database);
      int next = 1;
      vqbench::report("repository writes, ODBC on PostgreSQL",
                      vqbench::compare_rates([&] { record_executions(repo, &next); },
                                             [&] { native.record_executions(); }, k_executions),
                      "libpq C interface", 0.5);
      TableWriteSide action("pg_repo");
      vqbench::report("TABLEWRITE burst, ODBC on PostgreSQL",
                      vqbench::compare_rates([&] { action.burst(); }, [&] { native.burst(); }, k_firings),
                      "libpq C interface", 0.5);
    }
    repo->close();
  }
  stop_server();
  g_state.clear();
  std::filesystem::remove_all(dir);
  vqbench::print_peak_rss("bench_monitor_odbc");
  return 0;
}
