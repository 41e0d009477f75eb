// The table write action through its contract, against data sources of the
// DSN directory (SQLite files, or with VQ_TEST_POSTGRESQL databases of the
// tests' PostgreSQL server): the statement text (read from the statement
// log), the quoting of names, the shared connections and their use counts,
// the catalog switch, the refused event data and the rows that reach the
// table.
#include "evplugin_tablewrite.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cfgfile.h"
#include "dataaccess_testing.h"
#include "evt_plugin_test_fakes.h"
#include "tempdir_testing.h"

namespace {

using Texts = std::vector<std::string>;

// Builds three data sources in a temporary directory and keeps a list of the live actions, so that
// TearDown can release what a test leaves and then check that the pool is gone. The row is
// RULE_NAME=r1, AMOUNT=42, WORD=abc.
class TableWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = tmp_->path();
    /* plain: a driver without an identifier quote; on SQLite plain and
    ** quoted share the file of their schema STAGE. */
    dbs_ = std::make_unique<DacTestDatabases>(dir_);
    // On SQLite STAGE is a file attached under that schema name; on PostgreSQL the schema is
    // created below, in each of the two databases.
    std::string stage = pg() ? "" : "Attach = STAGE:" + dir_ + "/stage.db\n", error;
    ASSERT_TRUE(dbs_->make("plain", "IdentifierQuote =\n" + stage, &error)) << error;
    ASSERT_TRUE(dbs_->make("quoted", "Catalogs = no\n" + stage, &error)) << error;
    ASSERT_TRUE(dbs_->make("switching", "Catalogs = yes\n", &error)) << error;
    // Set before the first action connects; logLines reads the same file back.
    vqb_cfg_set(vqbGetConfigOptions(), "DAC/STATEMENT_LOG", (dir_ + "/log").c_str(), nullptr, 0);
    if (pg()) {
      // PostgreSQL folds the unquoted STAGE to lower case, and the unquoted INSERT of the plain
      // source is folded alike. The quoted source needs the upper-case name kept, so its schema
      // and table are made with quotes.
      sql("plain", "CREATE SCHEMA STAGE");
      sql("quoted", "CREATE SCHEMA \"STAGE\"");
      sql("quoted", "CREATE TABLE \"STAGE\".\"RESULTS\" (\"RULE\" TEXT, \"VAL\" BIGINT)");
    }
    /* The action quotes every name, so the names are made quoted too (as a
    ** database that folds unquoted names needs them). */
    sql("plain", "CREATE TABLE STAGE.RESULTS (RULE TEXT, VAL BIGINT)");
    // NOTE is there for the test of a column that no row field feeds.
    sql("quoted", "CREATE TABLE \"RESULTS\" (\"RULE\" TEXT, \"VAL\" BIGINT, \"NOTE\" TEXT)");
    // A doubled quote inside quotes stands for one, so the table is named RE"S and its column A B.
    sql("quoted", "CREATE TABLE \"RE\"\"S\" (\"A B\" TEXT)");
    // The unique RULE makes a second insert of r1 fail, which the catalog test needs to see a use
    // given back after an error.
    sql("switching", "CREATE TABLE \"RESULTS\" (\"RULE\" TEXT UNIQUE, \"VAL\" BIGINT)");
    row_.text("RULE_NAME", "r1");
    VqbDatavar amount;
    amount.setInt(42);
    row_.fields.push_back({"AMOUNT", amount});
    row_.text("WORD", "abc");
  }
  void TearDown() override {
    // The actions go before the data sources, since they hold connections and prepared statements
    // on them.
    for (DmonEventPlugin* p : actions_) p->release();
    EXPECT_EQ(VqbSingleton::getRef(TABLE_WRITE_POOL_NAME), nullptr) << "the last release frees the pool";
    dbs_.reset();
    // The options outlive the fixture, so they are taken back before the next test sets its own.
    vqb_cfg_unset(vqbGetConfigOptions(), "DAC/DSN");
    vqb_cfg_unset(vqbGetConfigOptions(), "DAC/STATEMENT_LOG");
  }
  /* Runs a statement on a connection of its own. */
  void sql(const char* source, const char* text) {
    // The connection is made outside the pool, so the use counts that the tests check are not
    // touched.
    std::string error;
    DacConnection* c = dacConnect(source, &error);
    // A failing ASSERT ends this helper, not the test that called it; gtest allows it here because
    // the function returns void.
    ASSERT_NE(c, nullptr) << error;
    DacStatement* s = c->prepare(VqbString(text));
    ASSERT_NE(s, nullptr) << c->getLastError().str();
    EXPECT_TRUE(s->execute(nullptr)) << s->getLastError().str();
    s->release();
    c->release();
  }
  /* The rows of a query, columns joined by '|', a null as "NULL". */
  Texts rows(const char* source, const char* query) {
    std::string error;
    Texts out;
    DacConnection* c = dacConnect(source, &error);
    // A failure comes back as a line of text, so the caller's comparison fails and prints the
    // reason.
    if (c == nullptr) return {"no connection: " + error};
    DacResultSet* r = c->openResultSet(VqbString(query));
    if (r == nullptr) out.push_back("query failed: " + c->getLastError().str());
    // After a failed query r is null: the loop is skipped and the failure text is returned alone.
    while (r != nullptr && r->next() == DAC_ROW) {
      std::string line;
      for (int i = 0; i < r->getColumnCount(); i++) {
        VqbDatavar v = r->getValue(i);
        line += (i ? "|" : "") + (v.isNull() ? std::string("NULL") : v.asString().str());
      }
      out.push_back(line);
    }
    if (r != nullptr) r->release();
    c->release();
    return out;
  }
  // Reads the whole log again at each call, so the counts grow within a test, as from 1 to 2 to 3
  // for the catalog CAT2.
  Texts logLines() {
    std::ifstream in(dir_ + "/log");
    Texts out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
  // Counts the lines equal to the text; a line that merely contains it does not count.
  int count(const Texts& lines, const std::string& line) { return (int)std::count(lines.begin(), lines.end(), line); }
  // Listed at once, so that TearDown releases the action even when an ASSERT ends the test early.
  DmonEventPlugin* made() {
    actions_.push_back(createEvtPluginTableWrite());
    return actions_.back();
  }
  // Taken off the list first, because release frees the action and TearDown would otherwise
  // release it again.
  void releaseAction(DmonEventPlugin* p) {
    actions_.erase(std::find(actions_.begin(), actions_.end(), p));
    p->release();
  }
  // Holds a pool reference only while asking. With no action holding the pool, take makes an empty
  // one, the answer is 0 and drop frees it again, so the check in TearDown still finds none.
  int uses(const char* connect) {
    TableWriteConnPool* pool = TableWriteConnPool::take();
    int n = pool->useCount(VqbString(connect));
    TableWriteConnPool::drop(pool);
    return n;
  }
  // The texts go into the XML unescaped: a quote may stand in the table name, but a < or & would
  // break the document. fields and extra are markup themselves.
  static std::string doc(const std::string& table, const std::string& schema, const std::string& connect,
                         const std::string& fields, const std::string& extra = "") {
    return "<tablewrite><table>" + table + "</table><schema>" + schema + "</schema><connect>" + connect +
           "</connect>" + extra + "<fields>" + fields + "</fields></tablewrite>";
  }
  // amount is in lower case while the row has AMOUNT, so the tests using this also show that row
  // fields are matched without regard to case.
  const std::string kTwoFields = "<field name=\"RULE\">RULE_NAME</field><field name=\"VAL\">amount</field>";
  static bool pg() { return DacTestDatabases::onPostgres(); }

  /* in memory where there is a memory file system */
  std::unique_ptr<vqtest::TempDir> tmp_ = std::make_unique<vqtest::TempDir>(
      "vq_tablewrite", access("/dev/shm", W_OK) == 0 ? "/dev/shm" : nullptr);
  std::string dir_;
  std::unique_ptr<DacTestDatabases> dbs_;
  FakeEngine engine_;
  FakeRow row_;
  std::vector<DmonEventPlugin*> actions_;
};

// The plain source gets the names bare and the quoted one gets each between quotes; RE"S shows
// that a quote inside a name is doubled.
TEST_F(TableWrite, StatementTextsQuoteEveryNameWithTheConnectionsQuote) {
  struct Case {
    const char* source;
    std::string table, schema, fields, statement;
  } cases[] = {
      {"plain", "RESULTS", "STAGE", kTwoFields, "INSERT INTO STAGE.RESULTS (RULE,VAL) VALUES (?,?)"},
      {"quoted", "RESULTS", "STAGE", kTwoFields, "INSERT INTO \"STAGE\".\"RESULTS\" (\"RULE\",\"VAL\") VALUES (?,?)"},
      {"quoted", "RESULTS", "", kTwoFields, "INSERT INTO \"RESULTS\" (\"RULE\",\"VAL\") VALUES (?,?)"},
      {"quoted", "RE\"S", "", "<field name=\"A B\">WORD</field>", "INSERT INTO \"RE\"\"S\" (\"A B\") VALUES (?)"},
  };
  for (const Case& c : cases) {
    DmonEventPlugin* p = made();
    std::string connect = std::string("DSN=") + c.source;
    ASSERT_TRUE(initAction(p, &engine_, &row_, doc(c.table, c.schema, connect, c.fields).c_str()))
        << c.statement << ": " << p->getLastError().str();
    // Counted after init and before run, so the line comes from the prepare. The texts of the
    // cases differ, hence one line for each.
    EXPECT_EQ(count(logLines(), c.statement), 1) << c.statement;
    EXPECT_TRUE(p->run(&row_)) << p->getLastError().str();
    EXPECT_TRUE(p->end(&row_));
  }
  // On PostgreSQL plain and quoted are separate databases with a STAGE each, so each table holds
  // one row; on SQLite the two rows meet in one file.
  if (pg()) {
    EXPECT_EQ(rows("plain", "SELECT RULE, VAL FROM STAGE.RESULTS"), (Texts{"r1|42"}));
    EXPECT_EQ(rows("quoted", "SELECT \"RULE\", \"VAL\" FROM \"STAGE\".\"RESULTS\""), (Texts{"r1|42"}));
  } else {
    EXPECT_EQ(rows("plain", "SELECT RULE, VAL, typeof(VAL) FROM STAGE.RESULTS ORDER BY rowid"),
              (Texts{"r1|42|integer", "r1|42|integer"}))
        << "plain and quoted wrote into the one STAGE file";
  }
  EXPECT_EQ(rows("quoted", "SELECT \"RULE\", \"VAL\" FROM \"RESULTS\""), (Texts{"r1|42"}));
  EXPECT_EQ(rows("quoted", "SELECT \"A B\" FROM \"RE\"\"S\""), (Texts{"abc"}));
}

// The position of a case matters: the checks after the loop pick actions by index, and the use
// counts add up over the list. A case put in between shifts both.
TEST_F(TableWrite, RefusedEventData) {
  std::string longName(1000, 'N');
  struct Case {
    std::string xml, error;  // error: the start of the last error
  } cases[] = {
      {"<other><table>T</table></other>", "Event Plugin 383:"},
      {doc("", "", "DSN=quoted", kTwoFields), "Event Plugin 384:"},
      {doc("RESULTS", "", "", kTwoFields), "Event Plugin 390:"},
      {doc("RESULTS", "", "DSN=quoted", ""), "Event Plugin 386:"},
      {doc("RESULTS", "", "DSN=nosuch", kTwoFields), "Event Plugin 387: The table write event cannot get a connection: "},
      {doc("NOTHERE", "", "DSN=quoted", kTwoFields), ""},
      {doc("RESULTS", "STAGE", "DSN=plain", "<field name=\"RULE VAL\">RULE_NAME</field>"),
       "The table write name RULE VAL is not a plain identifier"},
      {doc("RE\"S", "", "DSN=plain", kTwoFields), "The table write name RE\"S is not a plain identifier"},
      {doc("RESULTS", "1STAGE", "DSN=plain", kTwoFields), "The table write name 1STAGE is not a plain identifier"},
      {doc("RESULTS", "", "DSN=plain", "<field>RULE_NAME</field>"), "The table write name  is not a plain identifier"},
      {doc(longName + "\"", "", "DSN=quoted", kTwoFields), ""},
  };
  /* The drivers check a statement when it first runs: a missing table is
  ** then told by the run (389), with the driver's text too. */
  for (const Case& c : cases) {
    DmonEventPlugin* p = made();
    // An empty error marks a case whose init succeeds and whose run has to fail.
    if (c.error.empty()) {
      EXPECT_TRUE(initAction(p, &engine_, &row_, c.xml)) << c.xml << ": " << p->getLastError().str();
      EXPECT_FALSE(p->run(&row_));
      // rfind with the start 0 can match only at the beginning, so this is a test for a prefix.
      EXPECT_EQ(p->getLastError().str().rfind("Event Plugin 389:", 0), 0u) << p->getLastError().str();
      continue;
    }
    EXPECT_FALSE(initAction(p, &engine_, &row_, c.xml)) << c.xml;
    EXPECT_EQ(p->getLastError().str().rfind(c.error, 0), 0u) << c.xml << "\n" << p->getLastError().str();
    EXPECT_FALSE(p->run(&row_)) << "a run after a failed init does nothing";
  }
  // Counted from 0, action 4 is the one with DSN=nosuch, 5 the one with the table NOTHERE and 10
  // the one with the long name.
  EXPECT_NE(actions_[4]->getLastError().str().find("nosuch"), std::string::npos) << "387 says why";
  EXPECT_NE(actions_[5]->getLastError().str().find("SQLSTATE"), std::string::npos) << "389 has the driver's text";
  EXPECT_NE(actions_[5]->getLastError().str().find(pg() ? "does not exist" : "no such table"), std::string::npos);
  Texts log = logLines();
  for (const std::string& line : log) EXPECT_EQ(line.find("not a plain"), std::string::npos);
  // The column name is refused while the text is being built, so init returns before it reaches
  // the prepare.
  EXPECT_EQ(count(log, "INSERT INTO STAGE.RESULTS (RULE VAL) VALUES (?)"), 0) << "nothing prepared for a bad name";
  EXPECT_NE(actions_[10]->getLastError().str().find(pg() ? "does not exist" : "no such table"), std::string::npos)
      << "the quote inside the long name is doubled: " << actions_[10]->getLastError().str();
  // The cases 5 and 10 hold quoted. Case 3 names it too but fails for want of columns before the
  // pool is asked. The cases 6 to 9 fail on a name after the acquire, which makes four uses of
  // plain.
  EXPECT_EQ(uses("DSN=quoted"), 2) << "failed inits keep their connection until release; none before 387";
  EXPECT_EQ(uses("DSN=plain"), 4);
  while (!actions_.empty()) releaseAction(actions_[0]);
  // The pool went with the last action, so this asks a new, empty one.
  EXPECT_EQ(uses("DSN=quoted"), 0);
}

TEST_F(TableWrite, LongAndQuotedNamesReachTheirTable) {
  std::string longName(1000, 'L');
  // The name x...x"y has 998 + 2 = 1000 characters; the doubled quote and the outer two make it
  // 1003 in the statement.
  std::string quotedLong = "\"" + std::string(998, 'x') + "\"\"y\"";  // the table x...x"y
  sql("quoted", ("CREATE TABLE " + quotedLong + " (\"" + longName + "\" TEXT)").c_str());
  DmonEventPlugin* p = made();
  ASSERT_TRUE(initAction(p, &engine_, &row_,
                         doc(std::string(998, 'x') + "\"y", "", "DSN=quoted",
                             "<field name=\"" + longName + "\">RULE_NAME</field>")))
      << p->getLastError().str();
  EXPECT_TRUE(p->run(&row_));
  EXPECT_EQ(rows("quoted", ("SELECT * FROM " + quotedLong).c_str()), (Texts{"r1"}));
}

TEST_F(TableWrite, ColumnWithoutRowFieldIsNullInEveryRunAndTypesAreBoundAsGiven) {
  DmonEventPlugin* p = made();
  // VAL is a BIGINT column but is fed the text abc, and NOTE names a row field that does not
  // exist.
  const std::string fields = "<field name=\"RULE\">RULE_NAME</field><field name=\"VAL\">WORD</field>"
                             "<field name=\"NOTE\">NOSUCH</field>";
  EXPECT_FALSE(initAction(p, &engine_, &row_, doc("RESULTS", "", "DSN=%%WHERE%%", fields)))
      << "a name nobody knows expands to nothing: no data source";
  // The same action is initialised again once the row has the field, so init must also work after
  // a failed one.
  row_.text("WHERE", "quoted");
  ASSERT_TRUE(initAction(p, &engine_, &row_, doc("RESULTS", "", "DSN=%%WHERE%%", fields)))
      << p->getLastError().str();
  if (pg()) {
    /* PostgreSQL keeps a text out of an integer column: the insert fails
    ** with its text and writes nothing. */
    EXPECT_FALSE(p->run(&row_));
    EXPECT_EQ(p->getLastError().str().rfind("Event Plugin 389:", 0), 0u) << p->getLastError().str();
    EXPECT_NE(p->getLastError().str().find("SQLSTATE 22P02"), std::string::npos) << p->getLastError().str();
    EXPECT_EQ(rows("quoted", "SELECT COUNT(*) FROM \"RESULTS\""), (Texts{"0"}));
  } else {
    // SQLite takes a column type as a preference only: abc cannot become an integer and is stored
    // as text, so typeof gives text. Three runs show that the null for NOTE is bound each time.
    for (int i = 0; i < 3; i++) EXPECT_TRUE(p->run(&row_));
    EXPECT_EQ(rows("quoted", "SELECT RULE, VAL, typeof(VAL), NOTE FROM RESULTS"),
              (Texts{"r1|abc|text|NULL", "r1|abc|text|NULL", "r1|abc|text|NULL"}));
  }
  // One use although init ran twice, since the first init got no connection.
  EXPECT_EQ(uses("DSN=quoted"), 1) << "the connect text is the expanded one";
}

TEST_F(TableWrite, EventsWithOneConnectTextShareOneConnection) {
  DmonEventPlugin* a = made();
  DmonEventPlugin* b = made();
  ASSERT_TRUE(initAction(a, &engine_, &row_, doc("RESULTS", "", "DSN=quoted", kTwoFields)));
  ASSERT_TRUE(initAction(b, &engine_, &row_, doc("RESULTS", "", "DSN=quoted", kTwoFields)));
  EXPECT_EQ(uses("DSN=quoted"), 2);
  releaseAction(a);
  EXPECT_EQ(uses("DSN=quoted"), 1);
  // a has already given its use back, so these inserts show that the connection and the statement
  // of b outlive it.
  for (int i = 0; i < 10000; i++) ASSERT_TRUE(b->run(&row_)) << b->getLastError().str();
  EXPECT_EQ(rows("quoted", "SELECT count(*) FROM \"RESULTS\""), (Texts{"10000"}));
  releaseAction(b);
  EXPECT_EQ(uses("DSN=quoted"), 0);
}

/* On PostgreSQL the server process of the shared connection ends between
** two firings, as at a restart: the next insert runs on the connection
** made again, with its statement prepared again, and no row is lost. */
TEST_F(TableWrite, AFiringAfterTheServerProcessEndedWritesItsRowOnTheConnectionMadeAgain) {
  if (!pg()) GTEST_SKIP() << "a server process to end";
  DmonEventPlugin* a = made();
  ASSERT_TRUE(initAction(a, &engine_, &row_, doc("RESULTS", "", "DSN=quoted", kTwoFields)));
  ASSERT_TRUE(a->run(&row_)) << a->getLastError().str();
  TableWriteConnPool* pool = TableWriteConnPool::take();
  // acquire hands out the pooled connection itself, so the process ended here is the one serving
  // the action. The extra use and the pool reference are given back before the next firing.
  DacConnection* shared = pool->acquire(VqbString("DSN=quoted"), nullptr);
  std::string why;
  EXPECT_TRUE(DacTestDatabases::terminateBackend(shared, &why)) << why;
  pool->release(VqbString("DSN=quoted"));
  TableWriteConnPool::drop(pool);
  EXPECT_TRUE(a->run(&row_)) << a->getLastError().str();
  EXPECT_EQ(rows("quoted", "SELECT count(*) FROM \"RESULTS\""), (Texts{"2"}));
  // shared may still be read here because the action keeps its own use until it is released below.
  EXPECT_EQ(shared->getReconnectCount(), 1);
  releaseAction(a);
}

TEST_F(TableWrite, CatalogIsSetBeforeEveryInsertOnlyWhereTheConnectionSwitches) {
  // The quoted source is made with Catalogs = no, so the catalog in its event is ignored and the
  // insert still works.
  DmonEventPlugin* ignoring = made();
  ASSERT_TRUE(initAction(ignoring, &engine_, &row_,
                         doc("RESULTS", "", "DSN=quoted", kTwoFields, "<catalog>CAT1</catalog>")));
  EXPECT_TRUE(ignoring->run(&row_));
  EXPECT_EQ(count(logLines(), "-- catalog CAT1"), 0);

  DmonEventPlugin* p = made();
  ASSERT_TRUE(initAction(p, &engine_, &row_, doc("RESULTS", "", "DSN=switching", kTwoFields, "<catalog>CAT2</catalog>")));
  EXPECT_EQ(count(logLines(), "-- catalog CAT2"), 1) << "set at init";
  ASSERT_TRUE(p->run(&row_)) << p->getLastError().str();
  EXPECT_EQ(count(logLines(), "-- catalog CAT2"), 2) << "and again before the insert";
  EXPECT_EQ(uses("DSN=switching"), 1);
  EXPECT_FALSE(p->run(&row_)) << "RULE is unique";
  EXPECT_EQ(p->getLastError().str().rfind("Event Plugin 389: The insert of the table write event failed: ", 0), 0u)
      << p->getLastError().str();
  EXPECT_NE(p->getLastError().str().find(pg() ? "unique" : "UNIQUE"), std::string::npos) << p->getLastError().str();
  EXPECT_EQ(uses("DSN=switching"), 1) << "the failed insert gave its extra use back";
  // Three times: once at init and once for each of the two runs, as the catalog is set before the
  // insert that fails.
  EXPECT_EQ(count(logLines(), "-- catalog CAT2"), 3);
  EXPECT_EQ(rows("switching", "SELECT \"RULE\", \"VAL\" FROM \"RESULTS\""), (Texts{"r1|42"}));
}

TEST_F(TableWrite, PoolSurvivesUntilTheLastActionIsReleased) {
  DmonEventPlugin* a = made();
  ASSERT_TRUE(initAction(a, &engine_, &row_, doc("RESULTS", "", "DSN=quoted", kTwoFields)));
  // This reference is the test's own, beside the action's. decRef below gives it back and returns
  // false, because only the last reference frees the pool.
  void* pool = VqbSingleton::getRef(TABLE_WRITE_POOL_NAME);
  ASSERT_NE(pool, nullptr);
  EXPECT_FALSE(VqbSingleton::decRef(TABLE_WRITE_POOL_NAME)) << "the action still holds it";
  releaseAction(a);
  EXPECT_EQ(VqbSingleton::getRef(TABLE_WRITE_POOL_NAME), nullptr);
}

}  // namespace
