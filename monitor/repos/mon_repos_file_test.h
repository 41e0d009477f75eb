/* A fresh repository for the tests of the writes, the updates and the
** bulk rows, with plain SQL beside it for seeding and for reading tables
** back, and a snapshot of every table to show that a failed change left
** them as they were. The repository is a file in a temporary folder, or,
** in the tests of both back ends (ReposBackend, the parameter true), its
** tables in a data source: a SQLite file through ODBC, or with
** VQ_TEST_POSTGRESQL a fresh database of the tests' PostgreSQL server,
** reached by the plain SQL through a connection of its own. The plain SQL
** is written for both: its table names are quoted here for a data source,
** whose database folds unquoted names, and reals read back without a
** trailing ".0", which a file's text of a whole real has and the values of
** a data source have not. */
#ifndef MONITOR_REPOS_MON_REPOS_FILE_TEST_H
#define MONITOR_REPOS_MON_REPOS_FILE_TEST_H

#include <ctype.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "cfgfile.h"
#include "dataaccess_testing.h"
#include "mon_repos.h"
#include "repoadmin.h"
#include "tempdir_testing.h"

class ReposFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = tmp_.path();
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    path_ = dir_ + "/r.vqrepo";
    VqbString error;
    if (dataSource_) {
      dbs_ = std::make_unique<DacTestDatabases>(dir_);
      std::string why;
      ASSERT_TRUE(dbs_->make("ds", "", &why)) << why;
      char err[1024] = "";
      ASSERT_EQ(ra_create_monitor_data_source("ds", "", "u-ds", err, sizeof err), 0) << err;
      peer_ = dacConnect("ds", &why);
      ASSERT_NE(peer_, nullptr) << why;
      postgres_ = DacTestDatabases::onPostgres();
      repo_ = MonitorRepository::open(MON_OPEN_DATA_SOURCE, VqbString("ds"), VqbString(""), error);
    } else {
      repo_ = MonitorRepository::open(MON_OPEN_CREATE_FILE, VqbString(path_.c_str()), VqbString(""), error);
    }
    ASSERT_NE(repo_, nullptr) << error.c_str();
  }
  void TearDown() override {
    if (repo_ != nullptr) repo_->close();
    repo_ = nullptr;
    if (peer_ != nullptr) peer_->release();
    peer_ = nullptr;
    dbs_.reset();
    vqb_cfg_unset(vqbGetConfigOptions(), "MONITOR/BULK_ROW_SIZE");
    vqb_cfg_unset(vqbGetConfigOptions(), "DAC/DSN");
  }
  /* The same repository opened once more (by another process, say). */
  MonitorRepository* openAgain(VqbString& error) {
    return dataSource_ ? MonitorRepository::open(MON_OPEN_DATA_SOURCE, VqbString("ds"), VqbString(""), error)
                       : MonitorRepository::open(MON_OPEN_FILE, VqbString(path_.c_str()), VqbString(""), error);
  }
  /* Runs plain SQL, statements separated by ';', beside the library's
  ** connection. */
  void sql(const std::string& text) {
    if (dataSource_) {
      for (const std::string& one : statements(text)) {
        std::string why, quoted = quoteTables(one);
        EXPECT_TRUE(DacTestDatabases::run(peer_, quoted, &why)) << why << "\n" << quoted;
      }
      return;
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    char* msg = nullptr;
    EXPECT_EQ(sqlite3_exec(db, text.c_str(), nullptr, nullptr, &msg), SQLITE_OK) << (msg ? msg : "") << "\n" << text;
    sqlite3_free(msg);
    sqlite3_close(db);
  }
  /* The rows of a plain query, cells joined by "|" (NULL as "~"). */
  std::vector<std::string> rows(const std::string& query) {
    std::vector<std::string> out;
    if (dataSource_) {
      std::string quoted = quoteTables(query);
      DacResultSet* r = peer_->openResultSet(VqbString(quoted.c_str()));
      EXPECT_NE(r, nullptr) << peer_->getLastError().c_str() << "\n" << quoted;
      while (r != nullptr && r->next() == DAC_ROW) {
        std::string row;
        for (int i = 0; i < r->getColumnCount(); i++) {
          VqbDatavar v = r->getValue(i);
          row += (i ? "|" : "") + (v.isNull() ? std::string("~") : whole(v.asString().str()));
        }
        out.push_back(row);
      }
      if (r != nullptr) r->release();
      return out;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open(path_.c_str(), &db) != SQLITE_OK) return out;
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, query.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db) << "\n" << query;
    while (stmt != nullptr && sqlite3_step(stmt) == SQLITE_ROW) {
      std::string row;
      for (int i = 0; i < sqlite3_column_count(stmt); i++) {
        const unsigned char* t = sqlite3_column_text(stmt, i);
        row += (i ? "|" : "") + (t == nullptr ? std::string("~") : whole(std::string((const char*)t)));
      }
      out.push_back(row);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return out;
  }
  /* One number of a plain query. */
  long long number(const std::string& query) {
    std::vector<std::string> r = rows(query);
    return r.empty() ? -1 : std::stoll(r[0]);
  }
  /* The names of the tables, in order. */
  std::vector<std::string> tables() {
    if (postgres_)
      return rows("SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema()"
                  " ORDER BY table_name");
    return rows("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name");
  }
  /* The column that orders a table's rows as they were inserted. */
  const char* insertionOrder() const { return postgres_ ? "ctid" : "rowid"; }
  /* A text the database keeps as given: PostgreSQL's UTF-8 database takes
  ** no invalid UTF-8. */
  bool keepsAnyBytes() const { return !postgres_; }
  /* The number of tables whose name is like the pattern (SQL LIKE). */
  long long tablesLike(const std::string& pattern) {
    long long n = 0;
    for (const std::string& t : tables()) n += like(t, pattern) ? 1 : 0;
    return n;
  }
  /* Every table with its rows in a stable order: equal snapshots mean
  ** equal contents. */
  std::string snapshot() {
    std::string out;
    for (const std::string& table : tables()) {
      out += "[" + table + "]\n";
      std::vector<std::string> all = rows("SELECT * FROM \"" + table + "\"");
      std::sort(all.begin(), all.end());
      for (const std::string& row : all) out += row + "\n";
    }
    return out;
  }
  void setOption(const char* key, const char* value) {
    ASSERT_EQ(vqb_cfg_set(vqbGetConfigOptions(), key, value, nullptr, 0), 0);
  }
  /* The catalogue text of a message. */
  static std::string message(const char* component, int number) {
    return vqb_get_message(component, number, __FILE__, __LINE__).str();
  }
  /* True when the last error is that message (whatever its arguments). */
  bool lastErrorIs(const char* component, int number) {
    std::string prefix = std::string(component) + " " + std::to_string(number);
    return repo_->getLastError().str().compare(0, prefix.size(), prefix) == 0;
  }

  vqtest::TempDir tmp_{"vqmonfile"};
  std::string dir_, path_;
  MonitorRepository* repo_ = nullptr;
  bool dataSource_ = false; /* the tables are in a data source */
  bool postgres_ = false;   /* ... of the tests' PostgreSQL server */

 private:
  /* A whole real's text without its ".0". */
  static std::string whole(std::string cell) {
    if (cell.size() > 2 && cell.compare(cell.size() - 2, 2, ".0") == 0 &&
        cell.find_first_not_of("-0123456789") == cell.size() - 2)
      cell.resize(cell.size() - 2);
    return cell;
  }
  static bool like(const std::string& text, const std::string& pattern) {
    if (pattern.empty()) return text.empty();
    if (pattern[0] == '%')
      for (size_t i = 0; i <= text.size(); i++)
        if (like(text.substr(i), pattern.substr(1))) return true;
    if (text.empty() || pattern[0] == '%') return false;
    if (pattern[0] != '_' && toupper((unsigned char)pattern[0]) != toupper((unsigned char)text[0])) return false;
    return like(text.substr(1), pattern.substr(1));
  }
  /* The statements of a text, at the ';' outside quotes. */
  static std::vector<std::string> statements(const std::string& text) {
    std::vector<std::string> out;
    std::string one;
    char quote = 0;
    for (char c : text) {
      if (quote == 0 && c == ';') {
        if (one.find_first_not_of(" \t\n") != std::string::npos) out.push_back(one);
        one.clear();
        continue;
      }
      if (quote == 0 && (c == '\'' || c == '"')) quote = c;
      else if (quote == c) quote = 0;
      one += c;
    }
    if (one.find_first_not_of(" \t\n") != std::string::npos) out.push_back(one);
    return out;
  }
  /* The tables of the monitoring schema and of the tests, whose unquoted
  ** names the text's database would fold. */
  static bool tableName(const std::string& word) {
    static const std::set<std::string> names = {
        "INFO", "UCURID", "BIGSTR", "MFLD", "FLDSET", "FIFSME", "RULSET", "RULE", "RURSME", "RUFIME",
        "CUSTM", "CMFLD", "RUCMME", "CMFMAP", "JTBLME", "MJOB", "JBRUME", "RULEVT", "EVENT", "EXSRC",
        "EXEC", "TRIG", "ROWLOG", "EXPROP", "HGMETA", "HSMMAP", "HCMMAP", "DIMENS", "RPTGRP", "RGMEMB",
        "THRESH", "EXRES", "T"};
    if (names.count(word) != 0) return true;
    return word.size() > 3 && (word.compare(0, 3, "HSM") == 0 || word.compare(0, 3, "HCM") == 0) &&
           word.find_first_not_of("0123456789", 3) == std::string::npos;
  }
  /* The quoted column "TYPE" of the historic maps is an unquoted one in a
  ** data source, whose database may fold it. */
  static std::string quoteTables(std::string text) {
    for (size_t at; (at = text.find("\"TYPE\"")) != std::string::npos;) text.replace(at, 6, "TYPE");
    std::string out;
    char quote = 0;
    for (size_t i = 0; i < text.size();) {
      char c = text[i];
      if (quote != 0 || c == '\'' || c == '"') {
        if (quote == 0) quote = c;
        else if (c == quote) quote = 0;
        out += c;
        i++;
        continue;
      }
      if (isalpha((unsigned char)c) || c == '_') {
        size_t end = i;
        while (end < text.size() && (isalnum((unsigned char)text[end]) || text[end] == '_' || text[end] == '$')) end++;
        std::string word = text.substr(i, end - i);
        bool qualified = i > 0 && text[i - 1] == '.';
        out += !qualified && tableName(word) ? "\"" + word + "\"" : word;
        i = end;
        continue;
      }
      out += c;
      i++;
    }
    return out;
  }

  DacConnection* peer_ = nullptr;
  std::unique_ptr<DacTestDatabases> dbs_;
};

/* The tests that run on both back ends: the repository file (false) and a
** data source (true). */
class ReposBackend : public ReposFile, public ::testing::WithParamInterface<bool> {
 public:
  static std::string backendName(const ::testing::TestParamInfo<bool>& info) {
    return info.param ? "DataSource" : "File";
  }

 protected:
  void SetUp() override {
    dataSource_ = GetParam();
    ReposFile::SetUp();
  }
};

#define MON_REPOS_ON_BOTH_BACKENDS(Suite) \
  INSTANTIATE_TEST_SUITE_P(Backends, Suite, ::testing::Values(false, true), Suite::backendName)

#endif /* MONITOR_REPOS_MON_REPOS_FILE_TEST_H */
