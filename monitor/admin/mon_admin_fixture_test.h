/* A session of the tests over a fresh repository file in a temporary
** folder, with its facade, plain SQL beside the library's connection, and
** the check of a catalogue message in the session's last error. */
#ifndef MONITOR_ADMIN_MON_ADMIN_FIXTURE_TEST_H
#define MONITOR_ADMIN_MON_ADMIN_FIXTURE_TEST_H

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "cfgfile.h"
#include "mon_admin.h"
#include "mon_session.h"
#include "tempdir_testing.h"

/* True when the session's last error is that catalogue message. */
inline bool monErrorIs(DmonSession* session, const char* component, int number) {
  std::string prefix = std::string(component) + " " + std::to_string(number) + ":";
  return session->getLastError().str().compare(0, prefix.size(), prefix) == 0;
}

class AdminFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = tmp_.path();
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    path_ = dir_ + "/r.vqrepo";
    session_ = static_cast<DmonSessionImpl*>(createDmonSession());
    ASSERT_TRUE(session_->createSqliteFile(VqbString(path_.c_str()), VqbString(""))) << session_->getLastError().c_str();
    admin_ = session_->getAdmin();
    ASSERT_NE(admin_, nullptr);
  }
  void TearDown() override {
    if (session_ != nullptr) session_->close();
  }
  void sql(const std::string& text) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    char* msg = nullptr;
    EXPECT_EQ(sqlite3_exec(db, text.c_str(), nullptr, nullptr, &msg), SQLITE_OK) << (msg ? msg : "") << "\n" << text;
    sqlite3_free(msg);
    sqlite3_close(db);
  }
  std::vector<std::string> rows(const std::string& query) {
    std::vector<std::string> out;
    sqlite3* db = nullptr;
    if (sqlite3_open(path_.c_str(), &db) != SQLITE_OK) return out;
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, query.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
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
  /* The rows of a cursor, cells joined by "|"; the cursor is released. */
  static std::vector<std::string> read(DmonCursor* cursor) {
    std::vector<std::string> out;
    if (cursor == nullptr) return out;
    while (cursor->next() == 1) {
      std::string row;
      for (int i = 0; i < cursor->getColumnCount(); i++) row += (i ? "|" : "") + cursor->getString(i).str();
      out.push_back(row);
    }
    cursor->release();
    return out;
  }
  bool errorIs(const char* component, int number) { return monErrorIs(session_, component, number); }

  vqtest::TempDir tmp_{"vqmonadmin"};
  std::string dir_, path_;
  DmonSessionImpl* session_ = nullptr;
  DmonAdmin* admin_ = nullptr;
};

/* The same with the repository event manager writing to a file of the
** test's folder. */
class AdminEvents : public AdminFile {
 protected:
  void SetUp() override {
    AdminFile::SetUp();
    log_ = dir_ + "/events.log";
    ASSERT_EQ(vqb_cfg_set(vqbGetConfigOptions(), "BASE/REPOS_EVENT_LOG", log_.c_str(), nullptr, 0), 0);
  }
  void TearDown() override {
    vqb_cfg_unset(vqbGetConfigOptions(), "BASE/REPOS_EVENT_LOG");
    AdminFile::TearDown();
  }
  /* The notifications written so far, the repository's UUID as "U"; the
  ** log is emptied. */
  std::vector<std::string> events() {
    VqbString uuid;
    std::string repository = session_->getRepository()->getRepositoryUuid(uuid).str();
    std::vector<std::string> out;
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);) {
      size_t at = line.find(repository);
      if (at != std::string::npos) line.replace(at, repository.size(), "U");
      out.push_back(line);
    }
    in.close();
    std::ofstream(log_, std::ios::trunc).close();
    return out;
  }
  std::string log_;
};

#endif /* MONITOR_ADMIN_MON_ADMIN_FIXTURE_TEST_H */
