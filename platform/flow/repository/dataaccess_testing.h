/*
** The databases behind the data sources of the tests. A test binary runs
** against SQLite files of a temporary folder, or, when VQ_TEST_POSTGRESQL
** names the state folder that platform/testing/postgresql_server.sh left
** (CTest runs the binaries a second time so), against fresh databases of
** that throw-away PostgreSQL server, made per data source and dropped at
** the end. Either way a data source is a DSN file "<name>.dsn" in the DSN
** directory DAC/DSN that the test names, so the tests reach both through
** the same data source names.
*/
#ifndef PLATFORM_DATAACCESS_TESTING_H
#define PLATFORM_DATAACCESS_TESTING_H

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cfgfile.h"
#include "dataaccess.h"

/* The ODBC drivers keep a few allocations of their own error paths (the
** PostgreSQL driver's prepare of a statement on a missing table): not this
** layer's, so the leak checker of the sanitizer build leaves them out. */
extern "C" __attribute__((used, visibility("default"))) inline const char* __lsan_default_suppressions() {
  return "leak:psqlodbca.so\nleak:psqlodbcw.so\nleak:libsqlite3odbc\n";
}

class DacTestDatabases {
 public:
  /* The PostgreSQL state folder, or empty for SQLite. */
  static std::string postgresState() {
    const char* state = getenv("VQ_TEST_POSTGRESQL");
    return state != nullptr ? std::string(state) : std::string();
  }
  static bool onPostgres() { return !postgresState().empty(); }

  /* Data sources in the DSN directory dsnDir (also set as DAC/DSN). */
  explicit DacTestDatabases(const std::string& dsnDir) : dir_(dsnDir) {
    vqb_cfg_set(vqbGetConfigOptions(), "DAC/DSN", dir_.c_str(), nullptr, 0);
  }
  ~DacTestDatabases() {
    if (made_.empty()) return;
    std::string error;
    DacConnection* admin = dacConnect(("FILEDSN=" + postgresState() + "/postgresql.dsn").c_str(), &error);
    for (const std::string& db : made_) run(admin, "DROP DATABASE IF EXISTS \"" + db + "\" WITH (FORCE)");
    if (admin != nullptr) admin->release();
  }
  DacTestDatabases(const DacTestDatabases&) = delete;
  DacTestDatabases& operator=(const DacTestDatabases&) = delete;

  /* Writes the DSN file of a data source name on a fresh database (the
  ** SQLite file "<dsnDir>/<name>.db"), with further "key = value" lines;
  ** false with *error. */
  bool make(const std::string& name, const std::string& extra = "", std::string* error = nullptr) {
    std::ostringstream dsn;
    dsn << "[ODBC]\n";
    if (onPostgres()) {
      static int count = 0;
      std::string db = "vqt_" + std::to_string(getpid()) + "_" + std::to_string(++count);
      std::string why;
      DacConnection* admin = dacConnect(("FILEDSN=" + postgresState() + "/postgresql.dsn").c_str(), &why);
      bool ok = admin != nullptr && run(admin, "CREATE DATABASE \"" + db + "\"", &why);
      if (admin != nullptr) admin->release();
      if (!ok) {
        if (error != nullptr) *error = why;
        return false;
      }
      made_.push_back(db);
      std::ifstream in(postgresState() + "/postgresql.dsn");
      std::string line;
      while (std::getline(in, line))
        if (line.compare(0, 8, "Database") != 0 && line != "[ODBC]") dsn << line << "\n";
      dsn << "Database = " << db << "\n";
    } else {
      dsn << "Driver = SQLite3\nDatabase = " << dir_ << "/" << name << ".db\n";
    }
    dsn << extra;
    std::ofstream(dir_ + "/" + name + ".dsn") << dsn.str();
    return true;
  }

  /* Ends the server process behind a connection of the tests' PostgreSQL
  ** server (pg_terminate_backend), as a restart or an administrator does,
  ** and waits until it is gone; false with *error. */
  static bool terminateBackend(DacConnection* c, std::string* error) {
    DacResultSet* r = c->openResultSet(VqbString("SELECT pg_backend_pid()"));
    std::string pid = r != nullptr && r->next() == DAC_ROW ? r->getValue(0).asString().str() : "";
    if (r != nullptr) r->release();
    if (pid.empty()) return *error = "no server process: " + c->getLastError().str(), false;
    DacConnection* admin = dacConnect(("FILEDSN=" + postgresState() + "/postgresql.dsn").c_str(), error);
    bool ok = run(admin, "SELECT pg_terminate_backend(" + pid + ")", error);
    for (int i = 0; ok && i < 100; i++) {
      DacResultSet* left =
          admin->openResultSet(VqbString(("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = " + pid).c_str()));
      bool gone = left != nullptr && left->next() == DAC_ROW && left->getValue(0).toInt() == 0;
      if (left != nullptr) left->release();
      if (gone) break;
      usleep(20000);
    }
    if (admin != nullptr) admin->release();
    return ok;
  }

  /* Runs a statement on a connection; false with *error (may be none). */
  static bool run(DacConnection* c, const std::string& sql, std::string* error = nullptr) {
    if (c == nullptr) return false;
    DacStatement* s = c->prepare(VqbString(sql.c_str()));
    bool ok = s != nullptr && s->execute(nullptr);
    if (!ok && error != nullptr) *error = s != nullptr ? s->getLastError().str() : c->getLastError().str();
    if (s != nullptr) s->release();
    return ok;
  }

 private:
  std::string dir_;
  std::vector<std::string> made_;
};

#endif /* PLATFORM_DATAACCESS_TESTING_H */
