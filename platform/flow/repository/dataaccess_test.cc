/* Tests of the data-access layer through unixODBC on real databases: a
** SQLite file per data source, or (with VQ_TEST_POSTGRESQL) a fresh
** database of the tests' PostgreSQL server. Connect texts and DSN files,
** statements and result sets, table definitions, transactions, the bulk
** inserters, the statement log, refused connects with their SQLSTATE and
** masked credentials. */
#include "dataaccess.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "cfgfile.h"
#include "dataaccess_testing.h"
#include "tempdir_testing.h"

namespace {

// Every fixture test works in a temporary directory that holds its databases, DSN files and
// statement log. A test usually has connect() write a data source and open it, then sends SQL
// through run() and compares what one() or a result set reads back. Connections, statements and
// inserters are released by hand, before TearDown drops the databases and the configuration keys.
// The same test bodies serve SQLite and PostgreSQL, so expected texts and kinds branch on
// onPostgres(), and tests that need a server process skip without one. The tests at the end use no
// fixture, because they only parse and mask texts.
class DataAccess : public ::testing::Test {
 protected:
  // The log file is named before a test opens its first connection, so the statements of every
  // connection the test makes can be found in it. DAC/DSN is not set here, yet the tests count on
  // it naming dir_ once a data source has been made.
  void SetUp() override {
    dir_ = tmp_.path();
    dbs_ = std::make_unique<DacTestDatabases>(dir_);
    vqb_cfg_set(vqbGetConfigOptions(), "DAC/STATEMENT_LOG", (dir_ + "/log").c_str(), nullptr, 0);
  }
  // The databases go first, while the configuration still stands. The options are shared by the
  // whole process, so keys left set would point the next test at a directory that is gone.
  void TearDown() override {
    dbs_.reset();
    vqb_cfg_unset(vqbGetConfigOptions(), "DAC/DSN");
    vqb_cfg_unset(vqbGetConfigOptions(), "DAC/STATEMENT_LOG");
  }
  // Reads the whole log in one go. A log that does not exist gives an empty text, so a check that
  // something is absent means little unless another check finds a text that must be there.
  std::string log() {
    std::ifstream in(dir_ + "/log");
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
  }
  // The extra text is whole DSN lines, each ended by a line feed, such as "BulkKind = 2\n".
  // Failures are recorded without leaving the test, since a function that returns a value cannot
  // use ASSERT, so callers check for a null connection themselves. A second connection to the same
  // database is opened with dacConnect, not by making the data source again.
  DacConnection* connect(const char* name, const std::string& extra = "") {
    std::string error;
    EXPECT_TRUE(dbs_->make(name, extra, &error)) << error;
    DacConnection* c = dacConnect(name, &error);
    EXPECT_NE(c, nullptr) << error;
    return c;
  }
  // Records a test failure with the statement and the driver's text. Statements that are meant to
  // fail go to DacTestDatabases::run directly, which reports through its result alone.
  static bool run(DacConnection* c, const std::string& sql) {
    std::string error;
    bool ok = DacTestDatabases::run(c, sql, &error);
    EXPECT_TRUE(ok) << sql << ": " << error;
    return ok;
  }
  /* The first column of the first row of a query, as text. */
  static std::string one(DacConnection* c, const char* sql) {
    DacResultSet* r = c->openResultSet(VqbString(sql));
    // The error is returned in place of the value, so the failed comparison in the test prints the
    // driver's reason.
    if (r == nullptr) return "(failed: " + c->getLastError().str() + ")";
    std::string out = r->next() == DAC_ROW ? r->getValue(0).asString().str() : "(no row)";
    r->release();
    return out;
  }
  // Declared before dbs_, hence destroyed after it: the directory outlives the databases that live
  // in it.
  vqtest::TempDir tmp_{"vqdac"};
  std::string dir_;
  std::unique_ptr<DacTestDatabases> dbs_;
};

// One row makes the round trip with a value of every type, then two more rows reuse the same
// prepared statement with nulls and with a much longer text.
TEST_F(DataAccess, StatementsBindEveryTypeAndResultSetsGiveThemBack) {
  DacConnection* c = connect("ds");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->getIdentifierQuote(), VqbString("\""));
  EXPECT_EQ(c->getDataSourceKind(), DacTestDatabases::onPostgres() ? 17 : 0);
  // The integer type has to come from the dialect: the value bound below, 5000000000, is beyond
  // the 32-bit limit of 2147483647, which a plain INTEGER column on PostgreSQL could not hold.
  ASSERT_TRUE(run(c, std::string("CREATE TABLE \"T\" (A ") + c->getSqlType(VQB_TYPE_INT) + ", B TEXT, C " +
                        c->getSqlType(VQB_TYPE_REAL) + ")"));
  DacStatement* s = c->prepare(VqbString("INSERT INTO \"T\" (A, B, C) VALUES (?,?,?)"));
  ASSERT_NE(s, nullptr) << c->getLastError().c_str();
  // The word "secret" in this bound value is what the last check searches the log for. The two
  // bytes at its end are one UTF-8 character, so text beyond ASCII is covered too.
  VqbDatavar a, b = VqbDatavar::owning("secret value \xc3\xa9"), r;
  a.setInt(5000000000LL);
  r.setReal(45000.123456789);
  int rows = 0;
  ASSERT_TRUE(s->bind(0, a) && s->bind(1, b) && s->bind(2, r) && s->execute(&rows)) << s->getLastError().c_str();
  EXPECT_EQ(rows, 1);
  /* Nulls of each type, then a value again into the same buffers. */
  ASSERT_TRUE(s->bind(0, VqbDatavar()) && s->bind(1, VqbDatavar()) && s->bind(2, VqbDatavar()) && s->execute(&rows));
  // Far longer than the first text, so the buffer bound for parameter 1 has to grow. Parameters 0
  // and 2 are not bound again and keep their nulls, which makes the third row (null, long text,
  // null).
  std::string longText(20000, 'x');
  ASSERT_TRUE(s->bind(1, VqbDatavar::owning(longText.c_str())) && s->execute(&rows)) << s->getLastError().c_str();
  // Parameters count from 0, so the three markers are 0 to 2 and 3 is the first index out of
  // range.
  EXPECT_FALSE(s->bind(3, a));
  s->release();
  DacResultSet* rs = c->openResultSet(VqbString("SELECT A, B, C FROM \"T\" WHERE A IS NOT NULL"));
  ASSERT_NE(rs, nullptr) << c->getLastError().c_str();
  EXPECT_EQ(rs->getColumnCount(), 3);
  EXPECT_EQ(rs->getColumnName(1), VqbString("B"));
  ASSERT_EQ(rs->next(), DAC_ROW);
  EXPECT_EQ(rs->getValue(0).type(), VQB_TYPE_INT);
  EXPECT_EQ(rs->getValue(0).toInt64(), 5000000000LL);
  EXPECT_EQ(rs->getValue(1).asString(), VqbString("secret value \xc3\xa9"));
  EXPECT_DOUBLE_EQ(rs->getValue(2).toReal(), 45000.123456789);
  EXPECT_EQ(rs->next(), DAC_END);
  // Asking again after the end must repeat DAC_END, not turn into an error or start the rows over.
  EXPECT_EQ(rs->next(), DAC_END);
  rs->release();
  rs = c->openResultSet(VqbString("SELECT A, B, C FROM \"T\" WHERE A IS NULL"));
  ASSERT_NE(rs, nullptr) << c->getLastError().c_str();
  // The query has no ORDER BY, so the two rows may come in either order. Counting one null and one
  // long text holds for both orders.
  int nulls = 0, longs = 0;
  for (int i = 0; i < 2; i++) {
    ASSERT_EQ(rs->next(), DAC_ROW);
    if (rs->getValue(1).isNull()) nulls++;
    if (rs->getValue(1).asString().str() == longText) longs++;
    EXPECT_TRUE(rs->getValue(0).isNull() && rs->getValue(2).isNull());
  }
  EXPECT_EQ(nulls, 1);
  EXPECT_EQ(longs, 1);
  EXPECT_EQ(rs->next(), DAC_END);
  rs->release();
  /* A failure carries the driver's SQLSTATE and text. */
  /* A database may find the missing table at the prepare or at the run. */
  EXPECT_EQ(c->openResultSet(VqbString("SELECT * FROM nowhere")), nullptr);
  EXPECT_NE(c->getLastError().str().find("SQLSTATE "), std::string::npos) << c->getLastError().c_str();
  EXPECT_NE(c->getLastError().str().find("nowhere"), std::string::npos) << c->getLastError().c_str();
  /* Neither database leaves the database of its connection. */
  VqbDatavar catalog;
  EXPECT_TRUE(c->getInfo(DAC_INFO_CATALOG, &catalog));
  EXPECT_EQ(catalog.asString(), VqbString("false"));
  // An information item other than DAC_INFO_CATALOG is refused.
  EXPECT_FALSE(c->getInfo(3, &catalog));
  // template1 exists on a PostgreSQL server by default, so there the refusal cannot be put down to
  // an unknown name: the connection has to stay in its own database.
  EXPECT_FALSE(c->setCatalog(VqbString("template1")));
  EXPECT_NE(c->getLastError().str().find("template1"), std::string::npos) << c->getLastError().c_str();
  c->release();
  // Finding the INSERT text shows that the log was written, which gives the next check its
  // meaning: the statement is logged with its markers, and the bound value is not.
  EXPECT_NE(log().find("INSERT INTO \"T\" (A, B, C) VALUES (?,?,?)"), std::string::npos);
  EXPECT_EQ(log().find("secret"), std::string::npos);
}

// Covers both ends of a transaction, a statement that fails in the middle of one, and the return
// to auto-commit afterwards.
TEST_F(DataAccess, TransactionsCommitRollBackAndKeepWhatAFailedStatementDidNotTouch) {
  DacConnection* c = connect("ds");
  ASSERT_NE(c, nullptr);
  ASSERT_TRUE(run(c, "CREATE TABLE \"T\" (A INTEGER NOT NULL)"));
  ASSERT_TRUE(c->beginTransaction());
  // A second begin is refused and must leave the open transaction alone, which the next check
  // confirms.
  EXPECT_FALSE(c->beginTransaction());
  EXPECT_TRUE(c->inTransaction());
  run(c, "INSERT INTO \"T\" (A) VALUES (1)");
  EXPECT_TRUE(c->rollback());
  EXPECT_FALSE(c->inTransaction());
  EXPECT_EQ(one(c, "SELECT COUNT(*) FROM \"T\""), "0");
  ASSERT_TRUE(c->beginTransaction());
  run(c, "INSERT INTO \"T\" (A) VALUES (2)");
  // The null breaks the NOT NULL column. PostgreSQL by itself would then refuse every further
  // statement until a rollback, but here the row before it and the row after it must both survive
  // the commit: 2 + 3 = 5.
  EXPECT_FALSE(DacTestDatabases::run(c, "INSERT INTO \"T\" (A) VALUES (NULL)"));
  run(c, "INSERT INTO \"T\" (A) VALUES (3)");
  EXPECT_TRUE(c->commit()) << c->getLastError().c_str();
  EXPECT_EQ(one(c, "SELECT SUM(A) FROM \"T\""), "5");
  // The commit above ended the transaction, so neither end has anything left to act on and both
  // answer false.
  EXPECT_FALSE(c->commit());
  EXPECT_FALSE(c->rollback());
  /* Auto-commit is on again: a second connection sees a single insert. */
  run(c, "INSERT INTO \"T\" (A) VALUES (10)");
  std::string error;
  // Another connection sees only what is committed. The sum 5 + 10 = 15 therefore proves that the
  // last insert was committed without a call to commit().
  DacConnection* other = dacConnect("ds", &error);
  ASSERT_NE(other, nullptr) << error;
  EXPECT_EQ(one(other, "SELECT SUM(A) FROM \"T\""), "15");
  other->release();
  c->release();
}

TEST_F(DataAccess, TableDefinitionsMakeTheirStatementsAndReadExistingTables) {
  bool pg = DacTestDatabases::onPostgres();
  // The tables below live in a schema S. On SQLite that is a further file attached under this
  // name, while PostgreSQL gets a real schema.
  DacConnection* c = connect("ds", pg ? "" : "Attach = S:" + dir_ + "/s.db\n");
  ASSERT_NE(c, nullptr);
  if (pg) {
    ASSERT_TRUE(run(c, "CREATE SCHEMA \"S\""));
  }
  DacTableDefinition* d = c->getTableDefinition(VqbString(""), VqbString(""), VqbString(""));
  d->setName(VqbString("P_H1"));
  d->setSchema(VqbString("S"));
  ASSERT_NE(d->addColumn(VqbString("FIELDIDX"), VQB_TYPE_INT, 0), nullptr);
  ASSERT_NE(d->addColumn(VqbString("GRPFLD1"), VQB_TYPE_TEXT, 20), nullptr);
  ASSERT_NE(d->addColumn(VqbString("SM1"), VQB_TYPE_REAL, 0), nullptr);
  // Type code 7 has no SQL type and the next call has an empty name. Both are refused without
  // leaving a trace, as the CREATE text below still lists three columns.
  EXPECT_EQ(d->addColumn(VqbString("X"), 7, 0), nullptr);
  EXPECT_EQ(d->addColumn(VqbString(""), VQB_TYPE_INT, 0), nullptr);
  VqbString create = d->getCreateTableStatement();
  d->release();
  EXPECT_EQ(create.str(), pg ? "CREATE TABLE \"S\".\"P_H1\" (FIELDIDX BIGINT, GRPFLD1 TEXT, SM1 DOUBLE PRECISION)"
                            : "CREATE TABLE \"S\".\"P_H1\" (FIELDIDX INTEGER, GRPFLD1 TEXT, SM1 REAL)");
  ASSERT_TRUE(run(c, create.str()));
  ASSERT_TRUE(run(c, "INSERT INTO \"S\".\"P_H1\" (FIELDIDX, SM1) VALUES (1, 0.1)"));
  // The value must read back as the short text it was written as, not with the long tail of digits
  // of the nearest binary number.
  EXPECT_EQ(one(c, "SELECT SM1 FROM \"S\".\"P_H1\""), "0.1");
  d = c->getTableDefinition(VqbString("P_H1"), VqbString("S"), VqbString(""));
  ASSERT_NE(d, nullptr) << c->getLastError().c_str();
  ASSERT_EQ(d->getColumnCount(), 3);
  // The names were created without quotes, and PostgreSQL folds such names to lower case, so the
  // catalogue gives grpfld1 there. The false makes the comparison ignore case.
  EXPECT_TRUE(d->getColumn(1)->getName().equals(VqbString("GRPFLD1"), false));
  EXPECT_EQ(d->getColumn(0)->getType(), VQB_TYPE_INT);
  EXPECT_EQ(d->getColumn(2)->getType(), VQB_TYPE_REAL);
  EXPECT_EQ(d->getColumn(3), nullptr);
  // Indexes are numbered among the flagged columns only: with column 1 alone flagged, it becomes
  // index 0, and index 1 does not exist.
  d->getColumn(1)->setIndex(true);
  EXPECT_EQ(d->getIndexCount(), 1);
  // The schema stands in a different place in each database. SQLite takes it on the index name and
  // wants the table bare, PostgreSQL takes it on the table and wants the index name bare.
  EXPECT_EQ(d->getCreateIndexStatement(0, VqbString("S.P_HS1G0")),
            VqbString(pg ? "CREATE INDEX \"P_HS1G0\" ON \"S\".\"P_H1\" (grpfld1)"
                         : "CREATE INDEX \"S\".\"P_HS1G0\" ON \"P_H1\" (GRPFLD1)"));
  EXPECT_TRUE(run(c, d->getCreateIndexStatement(0, VqbString("S.P_HS1G0")).str()));
  EXPECT_TRUE(run(c, d->getDropIndexStatement(0, VqbString("S.P_HS1G0")).str()));
  // An index number past the last flagged column gives a null text, not a statement that would
  // fail later.
  EXPECT_TRUE(d->getCreateIndexStatement(1, VqbString("x")).isNull());
  EXPECT_TRUE(run(c, d->getDropTableStatement().str()));
  d->release();
  // The table has just been dropped, so the catalogue finds no columns for it and no definition is
  // made, with the schema named or left empty.
  EXPECT_EQ(c->getTableDefinition(VqbString("P_H1"), VqbString("S"), VqbString("")), nullptr);
  EXPECT_EQ(c->getTableDefinition(VqbString("P_H1"), VqbString(""), VqbString("")), nullptr);
  c->release();
}

// The DSN attribute overrides the kind that SQLite would report, and the connection then rewrites
// two constructs that SQLite itself does not accept: the identity column and the PRIMARY INDEX
// clause.
TEST_F(DataAccess, KindFourteenTablesGetAnIdentityOnSqlite) {
  if (DacTestDatabases::onPostgres()) GTEST_SKIP() << "the identity constructs are SQLite's rewrite";
  DacConnection* c = connect("ds", "DataSourceKind = 14\n");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->getDataSourceKind(), 14);
  ASSERT_TRUE(run(c, "CREATE TABLE \"H\" (FIELDIDX INTEGER, TDPIFLD INTEGER GENERATED BY DEFAULT AS IDENTITY "
                     "(START WITH 1 NO CYCLE)) PRIMARY INDEX (TDPIFLD)"));
  // TDPIFLD is left out on purpose. It reads back as 1, the START WITH value, only if the
  // rewritten column still numbers its rows.
  ASSERT_TRUE(run(c, "INSERT INTO \"H\" (FIELDIDX) VALUES (7)"));
  EXPECT_EQ(one(c, "SELECT TDPIFLD FROM \"H\""), "1");
  c->release();
}

// Runs the same 2100 rows through each inserter, on a database of its own per kind (b1 and b2),
// and then checks both tables with the same queries.
TEST_F(DataAccess, BothInsertersWriteEveryRowInOrderAndAFailedBatchWritesNothing) {
  for (int kind : {DAC_BULK_STATEMENT, DAC_BULK_RESULT_SET}) {
    std::string name = "b" + std::to_string(kind);
    DacConnection* c = connect(name.c_str(), "BulkKind = " + std::to_string(kind) + "\n");
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(run(c, "CREATE TABLE \"R\" (A INTEGER NOT NULL, B TEXT, C " +
                           std::string(c->getSqlType(VQB_TYPE_REAL)) + ")"));
    VqbDatavar v, t, r;
    // Derives a row from its number, so that the queries below can foretell the results. Row 6 has
    // a null text and the real 3.0; row 7 has the text "row 7" and the integer 7. Column C thus
    // gets integers and reals within one batch, which an inserter that settles on one type per
    // column would have to reconcile.
    auto value = [&](int i) {
      v.setInt(i);
      t = i % 3 == 0 ? VqbDatavar() : VqbDatavar::owning(("row " + std::to_string(i)).c_str());
      if (i % 2 == 0) {
        r.setReal(i / 2.0);
      } else {
        r.setInt(i);
      }
    };
    if (kind == DAC_BULK_STATEMENT) {
      // A connection offers the inserter of its own bulk kind and refuses the other; the part on
      // the open transaction below tells the kinds apart by this.
      EXPECT_EQ(c->createResultSetInserter(VqbString("SELECT A, B, C FROM \"R\" WHERE 1=0"), 10), nullptr);
      DacBatchInserter* in = c->createBatchInserter(VqbString("INSERT INTO \"R\" (A, B, C) VALUES (?,?,?)"), 700);
      ASSERT_NE(in, nullptr) << c->getLastError().c_str();
      for (int batch = 0; batch < 3; batch++) {
        for (int row = 0; row < 700; row++) {
          // Row numbers start at 0 again in every batch, while the value runs on: batch 2, row 699
          // gives 2 * 700 + 699 = 2099, the last of the 2100 rows.
          value(batch * 700 + row);
          ASSERT_TRUE(in->setValue(row, 0, v) && in->setValue(row, 1, t) && in->setValue(row, 2, r));
        }
        ASSERT_TRUE(in->executeBatch()) << in->getLastError().c_str();
      }
      // With 700 rows to a batch the last valid row is 699.
      EXPECT_FALSE(in->setValue(700, 0, v));
      /* A batch with a null in the NOT NULL column: none of its rows. */
      v.setInt(1);
      // Row 0 is good and row 1 breaks the NOT NULL column. The batch is one transaction, so row 0
      // must vanish with it, and the count below stays at 2100.
      in->setValue(0, 0, v);
      in->setValue(1, 0, VqbDatavar());
      EXPECT_FALSE(in->executeBatch());
      EXPECT_NE(in->getLastError().str().find("SQLSTATE"), std::string::npos) << in->getLastError().c_str();
      in->release();
    } else {
      EXPECT_EQ(c->createBatchInserter(VqbString("INSERT INTO \"R\" (A, B, C) VALUES (?,?,?)"), 10), nullptr);
      DacResultSetInserter* in = c->createResultSetInserter(VqbString("SELECT A, B, C FROM \"R\" WHERE 1=0"), 700);
      ASSERT_NE(in, nullptr) << c->getLastError().c_str();
      for (int row = 0; row < 2100; row++) {
        value(row);
        ASSERT_TRUE(in->setValue(0, v) && in->setValue(1, t) && in->setValue(2, r) && in->addRow());
      }
      // 2100 rows are exactly three batches of 700, so there is no partial batch at the end, and
      // the flush still has to answer true.
      ASSERT_TRUE(in->flush());
      in->setValue(0, VqbDatavar());
      in->addRow();
      // The row count is far below a full batch, so the bad row reaches the database at the flush
      // and the error shows up here, not at addRow().
      EXPECT_FALSE(in->flush());
      in->release();
    }
    /* Inside an open transaction a failed batch leaves the rows before it. */
    EXPECT_EQ(one(c, "SELECT COUNT(*) FROM \"R\""), "2100") << name;
    // The sum of 0 to 2099 is 2203950. Together with the row count it would show a row that was
    // lost, doubled or written with another row's value.
    EXPECT_EQ(one(c, "SELECT SUM(A) FROM \"R\""), std::to_string(2099 * 2100 / 2)) << name;
    // Row 700 is the first of the second batch, where a mistake at the batch boundary would show.
    // It has a text because 700 is not a multiple of 3.
    EXPECT_EQ(one(c, "SELECT B FROM \"R\" WHERE A = 700"), "row 700") << name;
    // The multiples of 3 from 0 to 2099 number 700, and these are the rows given a null text.
    EXPECT_EQ(one(c, "SELECT COUNT(*) FROM \"R\" WHERE B IS NULL"), "700") << name;
    // Row 9 is odd and was set as an integer in a REAL column; it must still read back as 9.
    EXPECT_EQ(one(c, "SELECT C FROM \"R\" WHERE A = 9"), "9") << name;
    ASSERT_TRUE(c->beginTransaction());
    // No inserter here means that the connection is of the statement kind, so the same steps
    // follow with a batch inserter.
    DacResultSetInserter* in = c->createResultSetInserter(VqbString("SELECT A FROM \"R\" WHERE 1=0"), 10);
    if (in == nullptr) {
      DacBatchInserter* bi = c->createBatchInserter(VqbString("INSERT INTO \"R\" (A) VALUES (?)"), 10);
      ASSERT_NE(bi, nullptr);
      v.setInt(-1);
      bi->setValue(0, 0, v);
      EXPECT_TRUE(bi->executeBatch());
      bi->setValue(0, 0, VqbDatavar());
      // Inside an open transaction the batch cannot simply roll back, as that would take the row
      // -1 with it. Only the failed batch may be undone, and the commit must then keep exactly one
      // such row.
      EXPECT_FALSE(bi->executeBatch());
      bi->release();
    } else {
      v.setInt(-1);
      in->setValue(0, v);
      in->addRow();
      EXPECT_TRUE(in->flush());
      in->setValue(0, VqbDatavar());
      in->addRow();
      EXPECT_FALSE(in->flush());
      in->release();
    }
    EXPECT_TRUE(c->commit()) << c->getLastError().c_str();
    EXPECT_EQ(one(c, "SELECT COUNT(*) FROM \"R\" WHERE A = -1"), "1") << name;
    c->release();
  }
}

// Covers a name, a file name, DSN= with further pairs and a full connection string, then the
// default directory, and last the data source object.
TEST_F(DataAccess, ConnectTextsResolveToTheirDataSource) {
  std::string error, connection;
  ASSERT_TRUE(dbs_->make("ds", "", &error)) << error;
  const std::string file = "FILEDSN=" + dir_ + "/ds.dsn";
  // A name with or without ".dsn" leads to the same file, and further pairs are kept behind it.
  // Braces are dropped around a value that does not need them. A name without a file is passed on
  // as DSN=, for unixODBC to look up.
  const struct {
    std::string text;
    std::string resolved;
  } good[] = {
      {"ds", file},
      {"ds.dsn", file},
      {" DSN=ds;Timeout=100", file + ";Timeout=100"},
      {"DRIVER={SQLite3};Database=" + dir_ + "/x.db", "DRIVER=SQLite3;Database=" + dir_ + "/x.db"},
      {"DSN=not-in-the-folder", "DSN=not-in-the-folder"},
      {"DSN=ds;BulkKind=2", file + ";BulkKind=2"},
  };
  for (const auto& g : good) {
    ASSERT_TRUE(dacResolveConnectText(g.text, &connection, &error)) << g.text << ": " << error;
    EXPECT_EQ(connection, g.resolved) << g.text;
  }
  // These fail for different reasons: nothing to connect to, names with a '/' or a leading '.',
  // which could lead out of the DSN directory or to hidden files, a brace left open, a missing
  // key, and a piece without '='.
  for (const char* bad : {"", "  ", "DSN=", "DSN=../etc/x", "DSN=a/b", ".hidden", "DRIVER={x;Database=y",
                          "=x", "DSN=ds;junk"}) {
    EXPECT_FALSE(dacResolveConnectText(bad, &connection, &error)) << bad;
    EXPECT_FALSE(error.empty());
  }
  /* Without DAC/DSN the server's default directory of its home. */
  vqb_cfg_unset(vqbGetConfigOptions(), "DAC/DSN");
  std::filesystem::create_directories(dir_ + "/etc/vqtkdsn");
  // Copied under a name that dir_ itself does not hold, so "homed" can only be found through the
  // default directory.
  std::filesystem::copy_file(dir_ + "/ds.dsn", dir_ + "/etc/vqtkdsn/homed.dsn");
  setenv("VQEXEC_HOME", dir_.c_str(), 1);
  ASSERT_TRUE(dacResolveConnectText("homed", &connection, &error)) << error;
  EXPECT_EQ(connection, "FILEDSN=" + dir_ + "/etc/vqtkdsn/homed.dsn");
  unsetenv("VQEXEC_HOME");
  ASSERT_TRUE(dacResolveConnectText("homed", &connection, &error)) << error;
  // With neither DAC/DSN nor VQEXEC_HOME set there is no file to find, and the name is left to
  // unixODBC.
  EXPECT_EQ(connection, "DSN=homed");
  // Puts the directory back, since the data source object below looks up "ds" in it.
  vqb_cfg_set(vqbGetConfigOptions(), "DAC/DSN", dir_.c_str(), nullptr, 0);
  DacDataSource* source = dacCreateDataSource(0);
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(dacCreateDataSource(1), nullptr);
  VqbString resolved;
  ASSERT_TRUE(source->resolveConnectText(VqbString("DSN=ds"), &resolved, 0, 0));
  // The two steps belong together: connect() is given the connection string that
  // resolveConnectText() made, not the name.
  DacConnection* c = source->connect(resolved, 0, 0);
  ASSERT_NE(c, nullptr) << source->getLastError().c_str();
  c->release();
  EXPECT_FALSE(source->resolveConnectText(VqbString(""), &resolved, 0, 0));
  EXPECT_FALSE(source->getLastError().isEmpty());
  source->release();
}

// The cases fail at different stages, some while this layer reads the text or the DSN file and
// others in unixODBC or the driver. Whatever the stage, the password given must not appear in the
// message.
TEST_F(DataAccess, RefusedConnectsSayWhyWithTheirSqlstateAndNoPassword) {
  std::string error;
  const std::string secret = "pa55-secret";
  std::ofstream(dir_ + "/nodriver.dsn") << "[ODBC]\nDriver = no such driver\nDatabase = x\n";
  std::ofstream(dir_ + "/nosection.dsn") << "[Other]\nDriver = SQLite3\n";
  std::ofstream(dir_ + "/badkind.dsn") << "[ODBC]\nDriver = SQLite3\nDatabase = " << dir_ << "/k.db\nDataSourceKind = x\n";
  std::ofstream(dir_ + "/gone.dsn") << "[ODBC]\nDriver = SQLite3\nNoCreat = 1\nDatabase = " << dir_ << "/none/x.db\n";
  const struct {
    std::string text;
    const char* says;
  } cases[] = {
      {"DSN=unknown;UID=u;PWD=" + secret, "SQLSTATE IM002"},
      {"DRIVER={no such driver};Password=" + secret, "SQLSTATE 01000"},
      {"nodriver", "SQLSTATE"},
      {"nosection", "[ODBC]"},
      {"badkind", "DataSourceKind"},
      {"gone", "SQLSTATE"},
      {"DSN=ds;Attach=S;PWD=" + secret, "no ':'"},
  };
  for (const auto& c : cases) {
    // Cleared for each case, so that the message of the case before cannot satisfy the checks.
    error.clear();
    EXPECT_EQ(dacConnect(c.text.c_str(), &error), nullptr) << c.text;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.text << ": " << error;
    EXPECT_EQ(error.find(secret), std::string::npos) << error;
  }
  if (!DacTestDatabases::onPostgres()) return;
  /* The server refuses a wrong password, and a server that is not there is
  ** told as such. */
  std::ifstream in(DacTestDatabases::postgresState() + "/postgresql.dsn");
  std::string line, lines, socket;
  // Copies the running server's DSN file with another password, and remembers its Servername line
  // so that it can be replaced below.
  while (std::getline(in, line)) {
    if (line.compare(0, 8, "Password") == 0) line = "Password = " + secret;
    if (line.compare(0, 10, "Servername") == 0) socket = line;
    lines += line + "\n";
  }
  std::ofstream(dir_ + "/wrongpw.dsn") << lines;
  std::string stopped = lines;
  // Points the copy at the test's own directory, where no server listens, so that the connect
  // fails before any password is looked at.
  stopped.replace(stopped.find(socket), socket.size(), "Servername = " + dir_);
  std::ofstream(dir_ + "/stopped.dsn") << stopped;
  EXPECT_EQ(dacConnect("wrongpw", &error), nullptr);
  EXPECT_NE(error.find("SQLSTATE 08001"), std::string::npos) << error;
  // This text comes from the server and shows that it was reached and refused the login. The
  // SQLSTATE alone does not tell, as a missing server gives 08001 too.
  EXPECT_NE(error.find("password authentication failed"), std::string::npos) << error;
  EXPECT_EQ(error.find(secret), std::string::npos) << error;
  EXPECT_EQ(dacConnect("stopped", &error), nullptr);
  EXPECT_NE(error.find("SQLSTATE 08001"), std::string::npos) << error;
  EXPECT_EQ(error.find(secret), std::string::npos) << error;
}

TEST_F(DataAccess, TheSampleHomesDataSourceConnects) {
  std::ifstream in(std::string(VQ_SAMPLE_DSN_DIR) + "/Sample.dsn");
  std::ostringstream all;
  all << in.rdbuf();
  std::string text = all.str();
  // Without the placeholder the loop below would replace nothing, and the test would no longer
  // show that the sample works in another home.
  ASSERT_NE(text.find("<HOME>"), std::string::npos);
  // Each pass replaces one placeholder of six characters and searches again from the start. This
  // ends because the directory put in its place does not contain the placeholder.
  for (size_t at; (at = text.find("<HOME>")) != std::string::npos;) text.replace(at, 6, dir_);
  // SQLite creates a missing database file but not a missing directory, so the path named by the
  // sample has to exist first.
  std::filesystem::create_directories(dir_ + "/var/data");
  std::ofstream(dir_ + "/Sample.dsn") << text;
  std::string error;
  DacConnection* c = dacConnect("Sample", &error);
  ASSERT_NE(c, nullptr) << error;
  EXPECT_EQ(c->getDbmsName(), "SQLite");
  EXPECT_TRUE(run(c, "CREATE TABLE \"T\" (A INTEGER)"));
  c->release();
  // The database file must lie below the home put in for the placeholder.
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/var/data/sample.db"));
}

/* A PostgreSQL server of a test's own (testing/postgresql_server.sh in
** dir/own), reached as the data source "own"; stopped when the test ends,
** also early. */
struct OwnServer {
  std::string state;
  bool started;
  // The DSN file is copied into the directory where names are looked up, which makes "own" a
  // connect text. A failed start leaves started false and copies nothing, so tests assert it
  // before they connect. The state path is set first because run() uses it.
  explicit OwnServer(const std::string& dir) : state(dir + "/own") {
    started = run("start");
    if (started) std::filesystem::copy_file(state + "/postgresql.dsn", dir + "/own.dsn");
  }
  // Also runs after a test has stopped the server itself; the result of this second stop is
  // ignored.
  ~OwnServer() { run("stop"); }
  /* start, stop, halt or resume. */
  bool run(const char* action) {
    // True only when the shell ran the script and it ended with exit code 0.
    return system(("sh " VQ_POSTGRESQL_SCRIPT " " + std::string(action) + " " + state).c_str()) == 0;
  }
};

/* A server that stops under an open connection: every later call fails
** with the driver's SQLSTATE and text, none is taken for a success, and
** the connection is released as any other. The server is one of the
** test's own, so that the other tests keep theirs. */
TEST_F(DataAccess, AServerThatStopsUnderAConnectionGivesItsErrorToEveryCall) {
  if (!DacTestDatabases::onPostgres()) GTEST_SKIP() << "a server of its own";
  OwnServer own(dir_);
  ASSERT_TRUE(own.started);
  std::string error;
  DacConnection* c = dacConnect("own", &error);
  ASSERT_NE(c, nullptr) << error;
  EXPECT_TRUE(run(c, "CREATE TABLE \"T\" (A BIGINT)"));
  DacStatement* insert = c->prepare(VqbString("INSERT INTO \"T\" (A) VALUES (?)"));
  ASSERT_NE(insert, nullptr);
  VqbDatavar v;
  v.setInt(1);
  ASSERT_TRUE(insert->bind(0, v) && insert->execute(nullptr)) << insert->getLastError().c_str();
  ASSERT_TRUE(c->beginTransaction());
  v.setInt(2);
  ASSERT_TRUE(insert->bind(0, v) && insert->execute(nullptr)) << insert->getLastError().c_str();
  // The server goes while row 2 is written but not committed, so the statement and the commit that
  // follow both meet a dead connection inside a transaction.
  ASSERT_TRUE(own.run("stop"));
  v.setInt(3);
  EXPECT_FALSE(insert->bind(0, v) && insert->execute(nullptr));
  EXPECT_NE(insert->getLastError().str().find("SQLSTATE"), std::string::npos) << insert->getLastError().c_str();
  // A commit that answered true here would claim that row 2 was kept.
  EXPECT_FALSE(c->commit());
  EXPECT_NE(c->getLastError().str().find("SQLSTATE"), std::string::npos) << c->getLastError().c_str();
  // The transaction has ended, so this statement is free to connect again. With the server stopped
  // that fails too, and the caller must get the error, not an empty result.
  EXPECT_EQ(c->openResultSet(VqbString("SELECT COUNT(*) FROM \"T\"")), nullptr);
  EXPECT_NE(c->getLastError().str().find("SQLSTATE"), std::string::npos) << c->getLastError().c_str();
  insert->release();
  c->release();
  EXPECT_EQ(dacConnect("own", &error), nullptr);
  EXPECT_NE(error.find("SQLSTATE 08001"), std::string::npos) << error;
  EXPECT_EQ(error.find("vqtest"), std::string::npos) << error;
}

/* Sets a configuration key for the life of a test. */
struct Setting {
  const char* key;
  // Keeps the pointer, not a copy of the key, so the key must outlive the object; the tests pass
  // literals. They create the setting before they connect.
  Setting(const char* k, const char* value) : key(k) { vqb_cfg_set(vqbGetConfigOptions(), k, value, nullptr, 0); }
  // Removes the key and does not bring back a value it had before.
  ~Setting() { vqb_cfg_unset(vqbGetConfigOptions(), key); }
};

// A failed ASSERT leaves only this helper; the calling test goes on and fails at its own checks.
void terminateBackend(DacConnection* c) {
  std::string error;
  ASSERT_TRUE(DacTestDatabases::terminateBackend(c, &error)) << error;
}

/* A connection whose server process is ended under it connects again and
** goes on: a statement prepared before runs with its values, a query
** prepared before reads the rows, an inserter's batch is written whole.
** Inside a transaction nothing is run again: the statement and the commit
** fail, and the next statement after it connects again. */
TEST_F(DataAccess, AConnectionWhoseServerProcessEndsConnectsAgainAndGoesOn) {
  if (!DacTestDatabases::onPostgres()) GTEST_SKIP() << "a server process to end";
  DacConnection* c = connect("ds");
  ASSERT_NE(c, nullptr);
  ASSERT_TRUE(run(c, "CREATE TABLE \"T\" (A BIGINT, B TEXT)"));
  DacStatement* insert = c->prepare(VqbString("INSERT INTO \"T\" (A, B) VALUES (?,?)"));
  DacStatement* count = c->prepare(VqbString("SELECT COUNT(*), SUM(A) FROM \"T\""));
  ASSERT_TRUE(insert != nullptr && count != nullptr) << c->getLastError().c_str();
  // Binds both values on every call, while reporting a failure with its row number. Rows are told
  // apart by their sum later on.
  auto add = [&](int a) {
    VqbDatavar v;
    v.setInt(a);
    bool ok = insert->bind(0, v) && insert->bind(1, VqbDatavar::owning(("row " + std::to_string(a)).c_str())) &&
              insert->execute(nullptr);
    if (!ok) ADD_FAILURE() << "row " << a << ": " << insert->getLastError().c_str();
    return ok;
  };
  // Gives "count/sum" in one text, so that a single comparison shows both a missing row and a
  // doubled one.
  auto rows = [&]() {
    DacResultSet* r = count->executeQuery();
    if (r == nullptr) return "(failed: " + count->getLastError().str() + ")";
    std::string out = r->next() == DAC_ROW ? r->getValue(0).asString().str() + "/" + r->getValue(1).asString().str()
                                           : "(no row)";
    r->release();
    return out;
  };
  ASSERT_TRUE(add(1));
  terminateBackend(c);
  EXPECT_TRUE(add(2));
  EXPECT_EQ(c->getReconnectCount(), 1);
  // Rows 1 and 2 are there once each: two rows, sum 3. Had the insert been run twice after the
  // loss, this would read 3/5.
  EXPECT_EQ(rows(), "2/3");

  // The process ends before the inserter exists, so its first batch is what meets the lost
  // connection.
  terminateBackend(c);
  DacBatchInserter* batch = c->createBatchInserter(VqbString("INSERT INTO \"T\" (A, B) VALUES (?,?)"), 10);
  ASSERT_NE(batch, nullptr);
  for (int r = 0; r < 2; r++) {
    VqbDatavar v;
    v.setInt(3 + r);
    ASSERT_TRUE(batch->setValue(r, 0, v) && batch->setValue(r, 1, VqbDatavar::owning("batch")));
  }
  EXPECT_TRUE(batch->executeBatch()) << batch->getLastError().c_str();
  batch->release();
  EXPECT_EQ(c->getReconnectCount(), 2);
  // The batch added 3 and 4: four rows, sum 1 + 2 + 3 + 4 = 10.
  EXPECT_EQ(rows(), "4/10");

  ASSERT_TRUE(c->beginTransaction());
  EXPECT_TRUE(add(5));
  terminateBackend(c);
  VqbDatavar six;
  six.setInt(6);
  EXPECT_FALSE(insert->bind(0, six) && insert->execute(nullptr));
  EXPECT_FALSE(c->commit());
  // Neither failure inside the transaction may connect again. A new connection would know nothing
  // of row 5, and going on would split the transaction unnoticed.
  EXPECT_EQ(c->getReconnectCount(), 2);
  EXPECT_TRUE(add(7));
  EXPECT_EQ(c->getReconnectCount(), 3);
  // Row 5 was lost with its transaction and row 6 never ran, which leaves 1, 2, 3, 4 and 7: five
  // rows, sum 17.
  EXPECT_EQ(rows(), "5/17");
  insert->release();
  count->release();
  c->release();

  /* With no tries the loss stands. */
  Setting none("DAC/RECONNECT_TRIES", "0");
  std::string error;
  c = dacConnect("ds", &error);
  ASSERT_NE(c, nullptr) << error;
  terminateBackend(c);
  EXPECT_EQ(c->openResultSet(VqbString("SELECT 1")), nullptr);
  EXPECT_NE(c->getLastError().str().find("SQLSTATE"), std::string::npos) << c->getLastError().c_str();
  EXPECT_EQ(c->getReconnectCount(), 0);
  c->release();
}

/* A server of the test's own restarts under a connection, which is used
** again; then it stays away: a statement fails after the tries with their
** number, the next one at once, and once the server is back a statement a
** second later runs. */
TEST_F(DataAccess, AServerThatRestartsIsUsedAgainAndOneThatStaysAwayCostsOneConnectASecond) {
  if (!DacTestDatabases::onPostgres()) GTEST_SKIP() << "a server of its own";
  OwnServer own(dir_);
  ASSERT_TRUE(own.started);
  // Three tries keep the test short: one at once, then waits of 0.25 s and 0.5 s.
  Setting tries("DAC/RECONNECT_TRIES", "3");
  std::string error;
  DacConnection* c = dacConnect("own", &error);
  ASSERT_NE(c, nullptr) << error;
  ASSERT_TRUE(run(c, "CREATE TABLE \"T\" (A BIGINT)"));
  DacStatement* insert = c->prepare(VqbString("INSERT INTO \"T\" (A) VALUES (?)"));
  ASSERT_NE(insert, nullptr);
  VqbDatavar v;
  v.setInt(1);
  ASSERT_TRUE(own.run("halt"));
  ASSERT_TRUE(own.run("resume"));
  // The connection was idle during the restart, so the loss is first noticed by this statement,
  // which must still succeed.
  EXPECT_TRUE(insert->bind(0, v) && insert->execute(nullptr)) << insert->getLastError().c_str();
  EXPECT_EQ(c->getReconnectCount(), 1);

  ASSERT_TRUE(own.run("halt"));
  // Value 1 is still bound from before. All three tries fail, and their number is part of the
  // message.
  EXPECT_FALSE(insert->execute(nullptr));
  EXPECT_NE(insert->getLastError().str().find("(3 tries)"), std::string::npos) << insert->getLastError().c_str();
  time_t before = time(nullptr);
  EXPECT_FALSE(insert->execute(nullptr));
  // time() counts whole seconds, so a call that returns at once can still appear to take 1 when
  // the clock ticks over in between.
  EXPECT_LE(time(nullptr) - before, 1) << "a second statement waits for no tries";
  ASSERT_TRUE(own.run("resume"));
  // Longer than the one second in which statements fail without trying to connect, so the next
  // statement makes a real try.
  sleep(2);
  v.setInt(2);
  EXPECT_TRUE(insert->bind(0, v) && insert->execute(nullptr)) << insert->getLastError().c_str();
  // Only the first insert and the last one left a row, 1 + 2 = 3; the two failed runs of value 1
  // added nothing.
  EXPECT_EQ(one(c, "SELECT SUM(A) FROM \"T\""), "3");
  // Counts connections that were made again, not tries: the failed rounds in between do not add to
  // it.
  EXPECT_EQ(c->getReconnectCount(), 2);
  insert->release();
  c->release();
}

/* A statement that waits for a lock that another connection holds ends
** at DAC/STATEMENT_TIMEOUT with the database's reason, and the next one
** runs once the lock is given back. */
TEST_F(DataAccess, AStatementWaitingForALockHeldElsewhereEndsAtTheStatementTimeout) {
  // Set before either connection is opened, in place of the default of 300 seconds.
  Setting timeout("DAC/STATEMENT_TIMEOUT", "1");
  DacConnection* c = connect("ds");
  ASSERT_NE(c, nullptr);
  ASSERT_TRUE(run(c, "CREATE TABLE \"T\" (A INTEGER)"));
  std::string error;
  DacConnection* other = dacConnect("ds", &error);
  ASSERT_NE(other, nullptr) << error;
  ASSERT_TRUE(other->beginTransaction());
  // On SQLite an uncommitted insert is enough, as it holds the write lock of the whole file.
  // PostgreSQL lets inserts into one table run side by side, so an explicit exclusive lock is
  // needed there.
  ASSERT_TRUE(run(other, DacTestDatabases::onPostgres() ? "LOCK TABLE \"T\" IN ACCESS EXCLUSIVE MODE"
                                                          : "INSERT INTO \"T\" VALUES (9)"));
  DacStatement* insert = c->prepare(VqbString("INSERT INTO \"T\" VALUES (1)"));
  ASSERT_NE(insert, nullptr);
  time_t before = time(nullptr);
  EXPECT_FALSE(insert->execute(nullptr));
  // Leaves room for a slow machine, but is far below the default timeout, so a setting that was
  // ignored would show.
  EXPECT_LE(time(nullptr) - before, 10);
  EXPECT_NE(insert->getLastError().str().find("SQLSTATE"), std::string::npos) << insert->getLastError().c_str();
  // A timeout is an ordinary failure: the connection is still good and must not be taken for lost.
  EXPECT_EQ(c->getReconnectCount(), 0);
  EXPECT_TRUE(other->rollback());
  // The same prepared statement runs once the lock is gone, so the timeout has not spoiled its
  // handle.
  EXPECT_TRUE(insert->execute(nullptr)) << insert->getLastError().c_str();
  insert->release();
  other->release();
  c->release();
}

TEST(DataAccessTexts, ConnectStringsReadAsPairs) {
  // Empty pieces between semicolons are skipped, but a text of nothing else is refused. Inside
  // braces a ';' is part of the value and "}}" stands for one brace, so {a}}b} reads as a}b.
  // Anything between the closing brace and the next ';' is an error.
  const struct {
    const char* text;
    bool ok;
    std::vector<std::pair<std::string, std::string>> pairs;
  } cases[] = {
      {"DSN=a", true, {{"DSN", "a"}}},
      {" DSN = a ; UID=b;;", true, {{"DSN", "a"}, {"UID", "b"}}},
      {"DRIVER={SQLite3};Database={/x;y/z.db}", true, {{"DRIVER", "SQLite3"}, {"Database", "/x;y/z.db"}}},
      {"PWD={a}}b};X=1", true, {{"PWD", "a}b"}, {"X", "1"}}},
      {"A=", true, {{"A", ""}}},
      {"A={x", false, {}},
      {"A={x}y", false, {}},
      {"=x", false, {}},
      {"noequals", false, {}},
      {";;", false, {}},
  };
  for (const auto& c : cases) {
    std::vector<std::pair<std::string, std::string>> out;
    std::string error;
    EXPECT_EQ(dacParseConnectText(c.text, &out, &error), c.ok) << c.text;
    // Compared for refused texts as well, which must leave no pairs behind here.
    EXPECT_EQ(out, c.pairs) << c.text;
    if (!c.ok) {
      EXPECT_FALSE(error.empty());
    }
  }
}

TEST(DataAccessTexts, CredentialsAreMaskedInEveryFormOfAConnectText) {
  // Keys match in any case and also when they merely contain the word, as sslpassword does. A
  // braced value is replaced with its braces. A text that breaks off inside a brace is hidden
  // whole, because the extent of its password cannot be told.
  const struct {
    const char* text;
    const char* masked;
  } cases[] = {
      {"DSN=a;UID=bob;PWD=s3cret", "DSN=a;UID=bob;PWD=*****"},
      {"DSN=a;Password={s;3}}c}", "DSN=a;Password=*****"},
      {"DSN=a;sslpassword=x;pwd=y", "DSN=a;sslpassword=*****;pwd=*****"},
      {"name-only", "name-only"},
      {"DSN=a;PWD={broken", "(a connect text)"},
  };
  for (const auto& c : cases) EXPECT_EQ(dacMaskConnectText(c.text), c.masked) << c.text;
}

TEST(DataAccessTexts, ConnectTextsThatGiveAPasswordAreKnown) {
  // An attribute with an empty value gives no password, so "PWD=" counts as none, and so does a
  // text that does not read. UserPassword counts because its key contains the word.
  const struct {
    const char* text;
    bool secret;
  } cases[] = {
      {"Orders", false},
      {"DSN=Orders", false},
      {"DRIVER={PostgreSQL ANSI};Servername=/tmp;Database=db;Username=u", false},
      {"DRIVER={PostgreSQL ANSI};Username=u;Password=s3cret", true},
      {"DSN=Orders;PWD={a;b}", true},
      {"DSN=Orders;UserPassword=x", true},
      {"DSN=Orders;PWD=", false},
      {"DSN={unclosed", false},
  };
  for (const auto& c : cases) EXPECT_EQ(dacConnectTextHasSecret(c.text), c.secret) << c.text;
}

TEST(DataAccessTexts, DsnFilesReadTheirOdbcSection) {
  // The section name matches in any case, other sections are passed over, and a carriage return at
  // a line's end is dropped. An empty [ODBC] section is valid and gives no pairs, whereas a file
  // without that section is an error.
  const struct {
    const char* text;
    bool ok;
    std::vector<std::pair<std::string, std::string>> pairs;
  } cases[] = {
      {"[ODBC]\nDriver = SQLite3\r\nDatabase=/x.db\n", true, {{"Driver", "SQLite3"}, {"Database", "/x.db"}}},
      {"; comment\n# another\n[other]\nA=1\n[odbc]\nB = 2\n", true, {{"B", "2"}}},
      {"[ODBC]\n", true, {}},
      {"Driver = x\n", false, {}},
      {"[ODBC]\nno equals\n", false, {}},
      {"[ODBC\nA=1\n", false, {}},
      {"[ODBC]\n= x\n", false, {}},
  };
  for (const auto& c : cases) {
    std::vector<std::pair<std::string, std::string>> out;
    std::string error;
    EXPECT_EQ(dacParseDsnFile(c.text, strlen(c.text), &out, &error), c.ok) << c.text;
    EXPECT_EQ(out, c.pairs) << c.text;
  }
}

}  // namespace
