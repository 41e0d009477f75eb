/* Two repository files in a temporary folder, a session on each for the
** tests to fill and inspect them, and an export over both; the makers of
** the monitoring objects the export tests need. */
#ifndef MONITOR_IMPORT_DMONEXPORT_FIXTURE_TEST_H
#define MONITOR_IMPORT_DMONEXPORT_FIXTURE_TEST_H

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "cfgfile.h"
#include "dmonexportimpl.h"
#include "dmonimport_testing.h"
#include "repoadmin.h"
#include "tempdir_testing.h"

/* A rule field, a metric field and "I" or "O". */
using MonMapping = std::tuple<const char*, const char*, bool>;
/* One use of a custom metric in a rule. */
struct MonUse {
  int metric;
  std::vector<MonMapping> mappings;
};

inline bool monStartsWith(const VqbString& text, const std::string& prefix) {
  return text.str().compare(0, prefix.size(), prefix) == 0;
}

class ExportFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = tmp_.path();
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    sourcePath_ = dir_ + "/source.vqrepo";
    targetPath_ = dir_ + "/target.vqrepo";
    source_ = open(sourcePath_);
    target_ = open(targetPath_);
    sa_ = source_->getAdmin();
    ta_ = target_->getAdmin();
    exp_ = static_cast<DmonExportImpl*>(createDmonExport(0));
    ASSERT_TRUE(exp_->openSqliteFile(0, VqbString(sourcePath_.c_str()))) << exp_->getLastError().c_str();
    ASSERT_TRUE(exp_->openSqliteFile(1, VqbString(targetPath_.c_str()))) << exp_->getLastError().c_str();
  }
  void TearDown() override {
    if (exp_ != nullptr) exp_->release();
    source_->close();
    target_->close();
  }
  DmonSession* open(const std::string& path) {
    DmonSession* s = createDmonSession();
    EXPECT_TRUE(s->createSqliteFile(VqbString(path.c_str()), VqbString(""))) << s->getLastError().c_str();
    return s;
  }


 public:
  /* Runs statements on a repository file behind the sessions' backs. */
  static void sqlOn(const std::string& path, const std::string& text) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    char* msg = nullptr;
    EXPECT_EQ(sqlite3_exec(db, text.c_str(), nullptr, nullptr, &msg), SQLITE_OK) << (msg ? msg : "");
    sqlite3_free(msg);
    sqlite3_close(db);
  }
  /* The lines of two repository files copied between from and to
  ** (dmonimport_testing.h), expected the same; the second's lines into
  ** *lines. */
  static void expectSameLines(const std::string& reference, const std::string& other, double from, double to,
                              std::vector<std::string>* lines) {
    std::string error;
    std::vector<std::string> a = vqmon_testing::repositoryLines(reference, from, to, &error);
    *lines = vqmon_testing::repositoryLines(other, from, to, &error);
    EXPECT_FALSE(lines->empty()) << error;
    EXPECT_TRUE(a == *lines) << vqmon_testing::firstDifference(a, *lines);
  }
  /* The rows of a query on a repository file, columns joined by "|". */
  static std::vector<std::string> rowsOf(const std::string& path, const std::string& query) {
    sqlite3* db = nullptr;
    std::vector<std::string> out;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, query.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    while (st != nullptr && sqlite3_step(st) == SQLITE_ROW) {
      std::string row;
      for (int c = 0; c < sqlite3_column_count(st); c++) {
        const unsigned char* v = sqlite3_column_text(st, c);
        row += (c ? "|" : "") + std::string(v ? (const char*)v : "");
      }
      out.push_back(row);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
  }

 protected:
  /* A monitoring repository as the data source "ds" of the data-access
  ** layer (SQLite files, schema "S", table prefix "P_"), found through
  ** DAC/DSN and BASE/REPOS_SYS_PATH in the test's folder; forgetDataSource
  ** takes the two keys back. */
  void makeDataSource() {
    setOption("DAC/DSN", dir_);
    setOption("BASE/REPOS_SYS_PATH", dir_);
    std::ofstream(dir_ + "/ds.dsn") << "[ODBC]\nDriver = SQLite3\nDatabase = " << dir_ << "/main.db\nAttach = S:"
                                    << dir_ << "/s.db\n";
    ra_admin* admin = nullptr;
    char err[1024] = "";
    ASSERT_EQ(ra_admin_create(dir_.c_str(), &admin, err, sizeof err), 0) << err;
    ASSERT_EQ(ra_admin_create_monitor_data_source(admin, "mon", "ds", "S.P_", 4000, err, sizeof err), 0) << err;
    ra_admin_release(admin);
  }
  static void forgetDataSource() {
    for (const char* key : {"DAC/DSN", "BASE/REPOS_SYS_PATH"}) vqb_cfg_unset(vqbGetConfigOptions(), key);
  }
  static void setOption(const char* key, const std::string& value) {
    ASSERT_EQ(vqb_cfg_set(vqbGetConfigOptions(), key, value.c_str(), nullptr, 0), 0);
  }
  static void field(DmonAdmin* a, const char* name, const char* description = "") {
    DmonField* f = a->createField();
    f->setName(VqbString(name));
    f->setDescription(VqbString(description));
    EXPECT_EQ(f->save(false), 0) << name << ": " << f->getLastError().c_str();
    f->release();
  }
  static int metric(DmonAdmin* a, const char* name, std::vector<const char*> inputs = {},
                    std::vector<const char*> outputs = {}) {
    DmonCustomMetric* m = a->createCustomMetric();
    m->setName(VqbString(name));
    m->setExpression(VqbString("x = 1"));
    for (const char* i : inputs) m->addInputField(VqbString(i));
    for (const char* o : outputs) m->addOutputField(VqbString(o));
    EXPECT_EQ(m->save(false), 0) << m->getLastError().c_str();
    int id = m->getId();
    m->release();
    return id;
  }
  /* A rule of those fields (made in the repository when new) and uses. */
  static int rule(DmonAdmin* a, const char* name, std::vector<const char*> fields, std::vector<MonUse> uses = {}) {
    for (const char* f : fields) {
      DmonField* there = a->getField(VqbString(f));
      if (there != nullptr)
        there->release();
      else
        field(a, f);
    }
    DmonRule* r = a->createRule2();
    r->setName(VqbString(name));
    r->setType(VqbString("ROW"));
    r->setExpression(VqbString("true"));
    for (const char* f : fields) r->addField(VqbString(f));
    for (const MonUse& use : uses) {
      DmonCustomMetricMapper* mapper = r->addCustomMetric((unsigned)use.metric);
      for (const MonMapping& m : use.mappings) {
        if (std::get<2>(m))
          mapper->addInputMapping(VqbString(std::get<0>(m)), VqbString(std::get<1>(m)));
        else
          mapper->addOutputMapping(VqbString(std::get<0>(m)), VqbString(std::get<1>(m)));
      }
    }
    EXPECT_EQ(r->save(false), 0) << r->getLastError().c_str();
    int id = r->getId();
    r->release();
    return id;
  }
  static int threshold(DmonAdmin* a, const char* name, int levels = 1) {
    DmonThreshold* t = a->createThreshold();
    t->setName(VqbString(name));
    t->setDescription(VqbString("about ") .append(name));
    int width = 100 / levels;
    for (int i = 0; i < levels; i++)
      EXPECT_TRUE(t->addLevel(VqbString(("L" + std::to_string(i)).c_str()), i * width, true,
                              i == levels - 1 ? 100 : (i + 1) * width, i == levels - 1, i + 1))
          << t->getLastError().c_str();
    EXPECT_EQ(t->save(false), 0) << t->getLastError().c_str();
    int id = t->getId();
    t->release();
    return id;
  }
  static int dimension(DmonAdmin* a, const char* name) {
    DmonDimension* d = a->createDimension();
    d->setName(VqbString(name));
    d->setDescription(VqbString("about ").append(name));
    EXPECT_EQ(d->save(false), 0) << d->getLastError().c_str();
    int id = d->getId();
    d->release();
    return id;
  }
  /* A task of those rules, each entry with the threshold and dimension at
  ** its index when one is given (0: none). */
  static int task(DmonAdmin* a, const char* name, std::vector<int> rules, std::vector<int> thresholds = {},
                  std::vector<int> dimensions = {}, std::string* code = nullptr) {
    DmonJob* t = a->createTask2();
    t->setName(VqbString(name));
    for (size_t i = 0; i < rules.size(); i++) {
      EXPECT_TRUE(t->addRule(rules[i]));
      if (i < thresholds.size() && thresholds[i] > 0) {
        EXPECT_TRUE(t->setRuleThreshold(rules[i], thresholds[i]));
      }
      if (i < dimensions.size() && dimensions[i] > 0) {
        EXPECT_TRUE(t->setRuleDimension(rules[i], dimensions[i]));
      }
    }
    EXPECT_EQ(t->save(false), 0) << t->getLastError().c_str();
    int id = t->getId();
    if (code != nullptr) *code = t->getCode().str();
    t->release();
    return id;
  }

  vqtest::TempDir tmp_{"vqmonexport"};
  std::string dir_, sourcePath_, targetPath_;
  DmonSession* source_ = nullptr;
  DmonSession* target_ = nullptr;
  DmonAdmin* sa_ = nullptr;
  DmonAdmin* ta_ = nullptr;
  DmonExportImpl* exp_ = nullptr;
};

#endif /* MONITOR_IMPORT_DMONEXPORT_FIXTURE_TEST_H */
