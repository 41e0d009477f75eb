/* A fresh repository file for the tests of the writes, the updates and the
** bulk rows: made in a temporary folder, opened through the library, with
** plain SQL beside it for seeding and for reading tables back, and a
** snapshot of every table to show that a failed change left them as they
** were. */
#ifndef MONITOR_REPOS_MON_REPOS_FILE_TEST_H
#define MONITOR_REPOS_MON_REPOS_FILE_TEST_H

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "cfgfile.h"
#include "mon_repos.h"
#include "tempdir_testing.h"

class ReposFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = tmp_.path();
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    path_ = dir_ + "/r.vqrepo";
    VqbString error;
    repo_ = MonitorRepository::open(MON_OPEN_CREATE_FILE, VqbString(path_.c_str()), VqbString(""), error);
    ASSERT_NE(repo_, nullptr) << error.c_str();
  }
  void TearDown() override {
    if (repo_ != nullptr) repo_->close();
    vqb_cfg_unset(vqbGetConfigOptions(), "MONITOR/BULK_ROW_SIZE");
  }
  /* Runs plain SQL on the file beside the library's connection. */
  void sql(const std::string& text) {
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
    sqlite3* db = nullptr;
    if (sqlite3_open(path_.c_str(), &db) != SQLITE_OK) return out;
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, query.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db) << "\n" << query;
    while (stmt != nullptr && sqlite3_step(stmt) == SQLITE_ROW) {
      std::string row;
      for (int i = 0; i < sqlite3_column_count(stmt); i++) {
        const unsigned char* t = sqlite3_column_text(stmt, i);
        row += (i ? "|" : "") + (t == nullptr ? std::string("~") : std::string((const char*)t));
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
  /* Every table with its rows in a stable order: equal snapshots mean
  ** equal contents. */
  std::string snapshot() {
    std::string out;
    for (const std::string& table : rows("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name")) {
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
};

#endif /* MONITOR_REPOS_MON_REPOS_FILE_TEST_H */
