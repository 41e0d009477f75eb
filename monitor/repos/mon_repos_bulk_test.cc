/* Ids and bulk rows: the counters on a real file (also two processes at
** once) and on a double that loses every try; the bulk inserter's batch
** size, text cuts, refused columns, a failed batch kept for another try;
** the historic and row-log writers with their begins and ends, a logged
** row's pieces written together; and the two data-access paths against a
** recording connection, with and without groups. */
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "mon_repos_double_test.h"
#include "mon_repos_file_test.h"

namespace {

using V = std::vector<std::string>;

/* The counters, the inserter and the writers on both back ends. */
class ReposRows : public ReposBackend {};

TEST_P(ReposRows, ANewCounterGivesOneThenTwo) {
  VqbDatavar id;
  ASSERT_TRUE(repo_->nextUniqueId("RULE", &id)) << repo_->getLastError().c_str();
  EXPECT_EQ(id.toInt(), 1);
  ASSERT_TRUE(repo_->nextUniqueId("RULE", &id));
  EXPECT_EQ(id.toInt(), 2);
  ASSERT_TRUE(repo_->nextUniqueId("MJOB", &id));
  EXPECT_EQ(id.toInt(), 1);
  std::string longName(10000, 'k');
  ASSERT_TRUE(repo_->nextUniqueId(longName.c_str(), &id));
  EXPECT_EQ(id.toInt(), 1);
  EXPECT_EQ(rows("SELECT NI_VAL FROM UCURID WHERE NI_KEY = 'RULE'"), V{"2"});
}

TEST_P(ReposRows, ACounterWithoutAValueFails) {
  sql("CREATE TABLE T (X INTEGER); DROP TABLE UCURID; CREATE TABLE UCURID (NI_KEY TEXT, NI_VAL INTEGER);"
      "INSERT INTO UCURID VALUES ('RULE', NULL)");
  VqbDatavar id;
  EXPECT_FALSE(repo_->nextUniqueId("RULE", &id));
  EXPECT_TRUE(lastErrorIs("Monitor Repository", 1143)) << repo_->getLastError().c_str();
}

TEST_P(ReposRows, TwoProcessesNeverShareAnId) {
  const int per = 2000;
  std::vector<pid_t> children;
  for (int p = 0; p < 2; p++) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      VqbString error;
      MonitorRepository* r = openAgain(error);
      std::ofstream out(dir_ + "/ids" + std::to_string(p));
      int status = r == nullptr ? 2 : 0;
      for (int i = 0; i < per && status == 0; i++) {
        VqbDatavar id;
        if (!r->nextUniqueId("EXEC", &id)) {
          fprintf(stderr, "child %d: %s\n", p, r->getLastError().c_str());
          status = 3;
        }
        else out << id.toInt() << "\n";
      }
      out.close();
      _exit(status);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  std::set<int> ids;
  size_t drawn = 0;
  for (int p = 0; p < 2; p++) {
    std::ifstream in(dir_ + "/ids" + std::to_string(p));
    for (int id; in >> id; drawn++) ids.insert(id);
  }
  EXPECT_EQ(drawn, 2u * per);
  EXPECT_EQ(ids.size(), 2u * per);
  EXPECT_EQ(*ids.begin(), 1);
  EXPECT_EQ(*ids.rbegin(), 2 * per);
}

/* A counter that another writer always takes first. */
class LosingCounter final : public MonReposDouble {
 public:
  int updates = 0;
  DmonCursor* openQuery(bool, const VqbString&, int, ...) override {
    MrCacheCursor* c = new MrCacheCursor();
    OneRow* row = new OneRow();
    c->load(row);
    row->release();
    return c;
  }
  bool execute(bool, const VqbString&, int* rows, int, ...) override {
    updates++;
    if (rows != nullptr) *rows = 0;
    return true;
  }

 private:
  class OneRow final : public RepositoryCursor {
   public:
    int next() override { return done_++ == 0 ? 1 : 0; }
    int getColumnCount() override { return 1; }
    VqbString getColumnName(int) override { return VqbString("NI_VAL"); }
    VqbDatavar getValue(int) override {
      VqbDatavar v;
      v.setInt(5);
      return v;
    }
    void release() override { delete this; }

   private:
    int done_ = 0;
  };
};

TEST(ReposCounters, AThousandLostTriesFail) {
  LosingCounter r;
  VqbDatavar id;
  EXPECT_FALSE(r.nextUniqueId("RULE", &id));
  EXPECT_EQ(r.updates, 1000);
  EXPECT_EQ(r.getLastError().str().compare(0, 23, "Monitor Repository 1143"), 0);
}

TEST(ReposBulk, TheBatchSizeOption) {
  struct {
    const char* value;
    int rows;
  } cases[] = {{nullptr, 1000}, {"abc", 1000}, {"1", 1}, {"250", 250}, {"0", 1}, {"-5", 1}};
  for (auto& c : cases) {
    if (c.value == nullptr)
      vqb_cfg_unset(vqbGetConfigOptions(), "MONITOR/BULK_ROW_SIZE");
    else
      ASSERT_EQ(vqb_cfg_set(vqbGetConfigOptions(), "MONITOR/BULK_ROW_SIZE", c.value, nullptr, 0), 0);
    EXPECT_EQ(mrBulkRowsPerBatch(), c.rows) << (c.value ? c.value : "absent");
  }
  vqb_cfg_unset(vqbGetConfigOptions(), "MONITOR/BULK_ROW_SIZE");
}

TEST_P(ReposRows, RowsOfABatchOfOneAreWrittenAtTheirEnd) {
  setOption("MONITOR/BULK_ROW_SIZE", "1");
  sql("CREATE TABLE T (A INTEGER, B TEXT)");
  MrBulkInsert* insert = new MrBulkInsert();
  ASSERT_TRUE(insert->open(VqbString("\"T\""), VqbString("A, B"), repo_, 2));
  insert->declareColumn(0, VQB_TYPE_INT, 0);
  insert->declareColumn(1, VQB_TYPE_TEXT, 10);
  VqbDatavar a;
  a.setInt(7);
  ASSERT_TRUE(insert->setValue(0, a));
  ASSERT_TRUE(insert->setValue(1, VqbDatavar("abcdefghijklmnopqrst")));
  ASSERT_TRUE(insert->endRow());
  EXPECT_EQ(rows("SELECT A, B FROM T"), V{"7|abcdefghij"});
  /* a column beyond the declared ones is refused */
  EXPECT_FALSE(insert->setValue(2, a));
  EXPECT_FALSE(insert->getLastError().isEmpty());
  EXPECT_FALSE(insert->setValue(-1, a));
  insert->destroy();
}

TEST_P(ReposRows, TextsAreCutAtWholeCharacters) {
  sql("CREATE TABLE T (B TEXT)");
  std::string big(1 << 20, 'x');
  struct {
    std::string given;
    int size;
    std::string stored;
  } cases[] = {
      {"abcdefghijklmnopqrst", 10, "abcdefghij"},
      {"\xc3\xa9\xc3\xa9\xc3\xa9", 2, "\xc3\xa9\xc3\xa9"},          /* é counts as one character */
      {keepsAnyBytes() ? "ab\xff\xfe" "cd" : "abcd", 3, keepsAnyBytes() ? "ab\xff" : "abc"}, /* an invalid byte is one character */
      {big, 10, "xxxxxxxxxx"},
      {"short", 10, "short"},
  };
  MrBulkInsert* insert = new MrBulkInsert();
  ASSERT_TRUE(insert->open(VqbString("\"T\""), VqbString("B"), repo_, 1));
  for (auto& c : cases) {
    insert->declareColumn(0, VQB_TYPE_TEXT, c.size);
    ASSERT_TRUE(insert->setValue(0, VqbDatavar(c.given.c_str())));
    ASSERT_TRUE(insert->endRow());
  }
  ASSERT_TRUE(repo_->flushBulkInsert(insert));
  insert->destroy();
  V want;
  for (auto& c : cases) want.push_back(c.stored);
  EXPECT_EQ(rows(std::string("SELECT B FROM T ORDER BY ") + insertionOrder()), want);
}

TEST_P(ReposRows, AFailedBatchIsKeptAndRolledBack) {
  sql("CREATE TABLE T (A INTEGER CHECK (A < 10))");
  MrBulkInsert* insert = new MrBulkInsert();
  ASSERT_TRUE(insert->open(VqbString("\"T\""), VqbString("A"), repo_, 1));
  insert->declareColumn(0, VQB_TYPE_INT, 0);
  for (int a : {1, 20, 3}) {
    VqbDatavar v;
    v.setInt(a);
    ASSERT_TRUE(insert->setValue(0, v));
    ASSERT_TRUE(insert->endRow());
  }
  EXPECT_FALSE(repo_->flushBulkInsert(insert));
  std::string error = insert->getLastError().str();
  for (char& ch : error) ch = (char)toupper((unsigned char)ch);
  EXPECT_NE(error.find("CHECK"), std::string::npos) << insert->getLastError().c_str();
  EXPECT_EQ(number("SELECT COUNT(*) FROM T"), 0);
  /* the depth is back at 0: an end now has no begin */
  EXPECT_FALSE(repo_->endTransaction(true));
  EXPECT_TRUE(lastErrorIs("Monitor Repository", 1068) || lastErrorIs("Monitor Repository", 1065));
  /* the kept rows go at the next flush once the table takes them */
  sql("DROP TABLE T; CREATE TABLE T (A INTEGER)");
  ASSERT_TRUE(repo_->flushBulkInsert(insert)) << insert->getLastError().c_str();
  EXPECT_EQ(rows(std::string("SELECT A FROM T ORDER BY ") + insertionOrder()), (V{"1", "20", "3"}));
  insert->destroy();
}

TEST_P(ReposRows, MetricWritersBeginOnceAndEndWithTheirRows) {
  int gt[] = {VQB_TYPE_TEXT, VQB_TYPE_INT}, gs[] = {5, 0};
  int mt[] = {VQB_TYPE_REAL, VQB_TYPE_INT}, ms[] = {0, 0};
  ASSERT_TRUE(repo_->createStandardMetricTable(4, 2, gt, gs, 2, mt, ms)) << repo_->getLastError().c_str();
  ASSERT_TRUE(repo_->createCustomMetricTable(4, 2, gt, gs, 1, mt, ms)) << repo_->getLastError().c_str();
  /* without a writer */
  VqbDatavar groups[2] = {VqbDatavar("Boston-long"), VqbDatavar()};
  groups[1].setInt(3);
  VqbDatavar metrics[2];
  metrics[0].setReal(0.5);
  metrics[1].setInt(9);
  EXPECT_FALSE(repo_->writeHistoricStandardMetricRow(1, 2, groups, 2, metrics));
  EXPECT_TRUE(lastErrorIs("Monitor Repository", 1097));
  EXPECT_FALSE(repo_->writeHistoricCustomMetricRow(2, groups, 1, metrics));
  EXPECT_TRUE(lastErrorIs("Monitor Repository", 1098));
  EXPECT_FALSE(repo_->writeRowLog(1, 1, 0, VqbString("x")));
  EXPECT_TRUE(lastErrorIs("Monitor Repository", 1100));
  /* a begin with no metrics opens nothing; its rows are dropped */
  ASSERT_TRUE(repo_->beginHistoricStandardMetrics(4, 2, gt, gs, 0, mt, ms));
  EXPECT_TRUE(repo_->writeHistoricStandardMetricRow(1, 2, groups, 0, metrics));
  EXPECT_TRUE(repo_->endHistoricStandardMetrics());
  /* an end without a writer leaves the count at 0: the next writer is
  ** flushed by its own end */
  EXPECT_TRUE(repo_->endHistoricStandardMetrics());
  ASSERT_TRUE(repo_->beginHistoricStandardMetrics(4, 2, gt, gs, 2, mt, ms));
  ASSERT_TRUE(repo_->beginHistoricStandardMetrics(4, 2, gt, gs, 2, mt, ms)); /* keeps the open writer */
  ASSERT_TRUE(repo_->writeHistoricStandardMetricRow(7, 2, groups, 2, metrics));
  ASSERT_TRUE(repo_->beginHistoricCustomMetrics(4, 2, gt, gs, 1, mt, ms));
  ASSERT_TRUE(repo_->writeHistoricCustomMetricRow(2, groups, 1, metrics));
  EXPECT_EQ(number("SELECT COUNT(*) FROM HSM4"), 0); /* still buffered */
  ASSERT_TRUE(repo_->endHistoricStandardMetrics()) << repo_->getLastError().c_str();
  ASSERT_TRUE(repo_->endHistoricCustomMetrics()) << repo_->getLastError().c_str();
  EXPECT_EQ(rows("SELECT FIELDIDX, GRPFLD1, GRPFLD2, SM1, SM2 FROM HSM4"), V{"7|Bosto|3|0.5|9"});
  EXPECT_EQ(rows("SELECT GRPFLD1, GRPFLD2, CM1 FROM HCM4"), V{"Bosto|3|0.5"});
  EXPECT_FALSE(repo_->writeHistoricStandardMetricRow(7, 2, groups, 2, metrics)); /* closed again */
}

TEST_P(ReposRows, AFailedEndKeepsItsWriter) {
  int gt[] = {VQB_TYPE_INT}, gs[] = {0}, mt[] = {VQB_TYPE_INT}, ms[] = {0};
  ASSERT_TRUE(repo_->createStandardMetricTable(5, 1, gt, gs, 1, mt, ms));
  sql("DROP TABLE HSM5; CREATE TABLE HSM5 (FIELDIDX INTEGER, GRPFLD1 INTEGER, SM1 INTEGER CHECK (SM1 < 10))");
  ASSERT_TRUE(repo_->beginHistoricStandardMetrics(5, 1, gt, gs, 1, mt, ms)) << repo_->getLastError().c_str();
  VqbDatavar g, m;
  g.setInt(1);
  m.setInt(50);
  ASSERT_TRUE(repo_->writeHistoricStandardMetricRow(0, 1, &g, 1, &m));
  EXPECT_FALSE(repo_->endHistoricStandardMetrics());
  const std::string prefix = "Error finalizing historic standard metric data: ";
  EXPECT_EQ(repo_->getLastError().str().compare(0, prefix.size(), prefix), 0) << repo_->getLastError().c_str();
  EXPECT_GT(repo_->getLastError().length(), prefix.size());
  /* still open: rows are accepted, and a later end tries again */
  ASSERT_TRUE(repo_->writeHistoricStandardMetricRow(0, 1, &g, 1, &m));
  EXPECT_FALSE(repo_->endHistoricStandardMetrics());
}

TEST_P(ReposRows, TheRowLogWritesItsChunksAtItsEnd) {
  EXPECT_FALSE(repo_->endRowLog());
  EXPECT_TRUE(lastErrorIs("Monitor Repository", 1099));
  int longest = -1;
  ASSERT_TRUE(repo_->beginRowLog(12, &longest)) << repo_->getLastError().c_str();
  EXPECT_EQ(longest, repo_->getMaxTextLength());
  int again = -7;
  ASSERT_TRUE(repo_->beginRowLog(99, &again));
  EXPECT_EQ(again, -7); /* a second begin keeps the open log */
  std::string chunk(longest + 5, 'z');
  ASSERT_TRUE(repo_->writeRowLog(3, 1, 0, VqbString(chunk.c_str())));
  ASSERT_TRUE(repo_->writeRowLog(3, 1, 1, VqbString("tail")));
  ASSERT_TRUE(repo_->endRowLog()) << repo_->getLastError().c_str();
  EXPECT_EQ(rows("SELECT RU_ID, EX_ID, RL_ROWID, RL_SEQ, length(RL_DATA) FROM ROWLOG ORDER BY RL_SEQ"),
            (V{"3|12|1|0|" + std::to_string(longest), "3|12|1|1|4"}));
  EXPECT_FALSE(repo_->endRowLog());
  /* a log left open is given up by the close */
  ASSERT_TRUE(repo_->beginRowLog(13, &longest));
  ASSERT_TRUE(repo_->writeRowLog(3, 2, 0, VqbString("lost")));
}

/* The pieces of one logged row reach the table together: a batch is
** written only at the end of a row, however its pieces fall on the batch
** size, a row longer than a batch is written whole at its end, and the
** pieces of a row whose writer gave up (a new row began before its last
** piece) are never written. */
TEST_P(ReposRows, TheRowLogWritesWholeRowsOnly) {
  setOption("MONITOR/BULK_ROW_SIZE", "3");
  int longest = 0;
  ASSERT_TRUE(repo_->beginRowLog(12, &longest)) << repo_->getLastError().c_str();
  auto stored = [this] { return number("SELECT COUNT(*) FROM ROWLOG"); };
  struct {
    int row, pieces;
    bool last;      /* the row's last piece is written */
    int afterEach;  /* pieces in the table after each piece but the last */
    int afterLast;  /* and after the last */
  } cases[] = {
      {1, 2, true, 0, 0},   /* 2 pieces, the batch not full */
      {2, 3, true, 0, 5},   /* the batch fills inside the row: written at its end */
      {3, 7, true, 5, 12},  /* longer than a batch */
      {4, 2, false, 12, 12}, /* given up after 2 pieces */
      {5, 3, true, 12, 15},
  };
  for (const auto& c : cases) {
    for (int p = 0; p < c.pieces; p++) {
      bool last = c.last && p == c.pieces - 1;
      ASSERT_TRUE(repo_->writeRowLog(3, c.row, p, VqbString("x"), last)) << repo_->getLastError().c_str();
      EXPECT_EQ(stored(), last ? c.afterLast : c.afterEach) << "row " << c.row << " piece " << p;
    }
  }
  ASSERT_TRUE(repo_->endRowLog()) << repo_->getLastError().c_str();
  EXPECT_EQ(rows("SELECT RL_ROWID, COUNT(*), MAX(RL_SEQ) FROM ROWLOG GROUP BY RL_ROWID ORDER BY RL_ROWID"),
            (V{"1|2|1", "2|3|2", "3|7|6", "5|3|2"}));
}

/* A data-access connection that records the calls of its inserters. */
class RecordingConnection final : public MrDataConnection {
 public:
  explicit RecordingConnection(int kind) : kind_(kind) {}
  std::string calls;
  int getBulkKind() override { return kind_; }
  MrBatchInserter* createBatchInserter(const VqbString& insert, int rows) override {
    calls += "batch(" + insert.str() + "," + std::to_string(rows) + ");";
    return new Batch(calls);
  }
  MrResultSetInserter* createResultSetInserter(const VqbString& query, int rows) override {
    calls += "resultSet(" + query.str() + "," + std::to_string(rows) + ");";
    return new ResultSet(calls);
  }
  VqbString getLastError() override { return VqbString("no connection"); }

 private:
  static std::string text(const VqbDatavar& v) { return v.isNull() ? "~" : v.asString().str(); }
  class Batch final : public MrBatchInserter {
   public:
    explicit Batch(std::string& calls) : calls_(calls) {}
    bool declareColumn(int c, int t, int s, int f) override {
      calls_ += "declare(" + std::to_string(c) + "," + std::to_string(t) + "," + std::to_string(s) + "," +
                std::to_string(f) + ");";
      return true;
    }
    bool setValue(int r, int c, const VqbDatavar& v) override {
      calls_ += "set(" + std::to_string(r) + "," + std::to_string(c) + "," + text(v) + ");";
      return true;
    }
    bool executeBatch() override {
      calls_ += "execute;";
      return true;
    }
    VqbString getLastError() override { return VqbString(""); }
    void release() override {
      calls_ += "release;";
      delete this;
    }

   private:
    std::string& calls_;
  };
  class ResultSet final : public MrResultSetInserter {
   public:
    explicit ResultSet(std::string& calls) : calls_(calls) {}
    bool setValue(int c, const VqbDatavar& v) override {
      calls_ += "set(" + std::to_string(c) + "," + text(v) + ");";
      return true;
    }
    bool addRow() override {
      calls_ += "add;";
      return true;
    }
    bool flush() override {
      calls_ += "flush;";
      return true;
    }
    VqbString getLastError() override { return VqbString(""); }
    void release() override {
      calls_ += "release;";
      delete this;
    }

   private:
    std::string& calls_;
  };
  int kind_;
};

class ConnectedDouble final : public MonReposDouble {
 public:
  explicit ConnectedDouble(MrDataConnection* c) : connection_(c) {}
  void* getConnection() override { return connection_; }

 private:
  MrDataConnection* connection_;
};

TEST(ReposBulk, TheDataAccessPathsMakeTheirCallsInOrder) {
  ASSERT_EQ(vqb_cfg_set(vqbGetConfigOptions(), "MONITOR/BULK_ROW_SIZE", "2", nullptr, 0), 0);
  struct {
    int kind;
    const char* calls;
  } cases[] = {
      {1, "batch(INSERT INTO T (A, B) VALUES (?,?),2);declare(0,2,0,0);declare(1,4,3,0);"
          "set(0,0,1);set(0,1,abc);set(1,0,2);set(1,1,abc);execute;set(0,0,3);set(0,1,abc);execute;release;"},
      {2, "resultSet(SELECT A, B FROM T WHERE 1=0,2);"
          "set(0,1);set(1,abc);add;set(0,2);set(1,abc);add;set(0,3);set(1,abc);add;flush;release;"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.kind);
    RecordingConnection connection(c.kind);
    ConnectedDouble repository(&connection);
    MrBulkInsert* insert = new MrBulkInsert();
    ASSERT_TRUE(insert->open(VqbString("T"), VqbString("A, B"), &repository, 2));
    insert->declareColumn(0, VQB_TYPE_INT, 0);
    insert->declareColumn(1, VQB_TYPE_TEXT, 3);
    for (int row = 1; row <= 3; row++) {
      VqbDatavar a;
      a.setInt(row);
      ASSERT_TRUE(insert->setValue(0, a));
      ASSERT_TRUE(insert->setValue(1, VqbDatavar("abcdef")));
      ASSERT_TRUE(insert->endRow());
    }
    ASSERT_TRUE(repository.flushBulkInsert(insert));
    insert->destroy();
    EXPECT_EQ(connection.calls, c.calls);
  }
  vqb_cfg_unset(vqbGetConfigOptions(), "MONITOR/BULK_ROW_SIZE");
}

/* Groups over a connection's inserters (two rows a batch): a group that
** would not fit into the batch begun sends that batch first, one longer
** than a batch goes in batches of its own and is written whole at its end,
** and a group left open is never handed over. */
TEST(ReposBulk, TheDataAccessPathsKeepGroupsInOneBatch) {
  ASSERT_EQ(vqb_cfg_set(vqbGetConfigOptions(), "MONITOR/BULK_ROW_SIZE", "2", nullptr, 0), 0);
  struct {
    int kind;
    const char* calls;
  } cases[] = {
      {1, "batch(INSERT INTO T (A) VALUES (?),2);declare(0,2,0,0);"
          "set(0,0,1);execute;set(0,0,2);set(1,0,2);execute;set(0,0,3);set(1,0,3);execute;set(0,0,3);"
          "execute;release;"},
      {2, "resultSet(SELECT A FROM T WHERE 1=0,2);"
          "set(0,1);add;flush;set(0,2);add;set(0,2);add;set(0,3);add;set(0,3);add;set(0,3);add;flush;flush;release;"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.kind);
    RecordingConnection connection(c.kind);
    ConnectedDouble repository(&connection);
    MrBulkInsert* insert = new MrBulkInsert();
    ASSERT_TRUE(insert->open(VqbString("T"), VqbString("A"), &repository, 1));
    insert->declareColumn(0, VQB_TYPE_INT, 0);
    /* groups of 1, 2 and 3 rows, then one left open */
    for (int group = 1; group <= 4; group++) {
      insert->beginGroup();
      for (int row = 0; row < (group < 4 ? group : 2); row++) {
        VqbDatavar a;
        a.setInt(group);
        ASSERT_TRUE(insert->setValue(0, a));
        ASSERT_TRUE(insert->endRow());
      }
      if (group < 4) {
        ASSERT_TRUE(insert->endGroup());
      }
    }
    ASSERT_TRUE(repository.flushBulkInsert(insert));
    insert->destroy();
    EXPECT_EQ(connection.calls, c.calls);
  }
  vqb_cfg_unset(vqbGetConfigOptions(), "MONITOR/BULK_ROW_SIZE");
}

MON_REPOS_ON_BOTH_BACKENDS(ReposRows);

}  // namespace
