/* Tests of the data-source back end on real data sources of the
** data-access layer: a SQLite file per data source with its schemas
** attached under the qualifier's schema names, or (with VQ_TEST_POSTGRESQL)
** a fresh database of the tests' PostgreSQL server with those schemas; the
** monitoring tables made by the repository administration, and the
** statement log read back. */
#include "mon_repos_dac.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cfgfile.h"
#include "dataaccess_testing.h"
#include "mon_admin.h"
#include "mon_session.h"
#include "repoadmin.h"
#include "tempdir_testing.h"

namespace {

// Fixture of the tests that need a database. A test calls define (data source and schemas), then
// make (monitoring tables), then open; openMade does all three. Two connections look at the same
// tables: repo_ is the back end under test, plain_ reads and writes beside it, so what plain_ sees
// of repo_'s work has been committed.
class DacRepos : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = tmp_.path();
    // The last argument replaces the value an earlier test left, so that each test works in its
    // own temporary directory.
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    log_ = dir_ + "/statements.log";
    dbs_ = std::make_unique<DacTestDatabases>(dir_);
    set("DAC/STATEMENT_LOG", log_);
    set("BASE/REPOS_SYS_PATH", dir_);
  }
  // The repository and the plain connection go before dbs_, as both still use its databases. The
  // null checks cover tests that were skipped or stopped before they opened anything. The options
  // belong to the whole process, so the key that just one test sets is unset here as well.
  void TearDown() override {
    if (repo_ != nullptr) repo_->close();
    if (plain_ != nullptr) plain_->release();
    dbs_.reset();
    for (const char* key : {"DAC/DSN", "DAC/STATEMENT_LOG", "BASE/REPOS_SYS_PATH", "MONITOR/BULK_ROW_SIZE"})
      vqb_cfg_unset(vqbGetConfigOptions(), key);
  }
  static void set(const char* key, const std::string& value) {
    // A fatal assertion returns from this helper only; the test that called it records the failure
    // and goes on.
    ASSERT_EQ(vqb_cfg_set(vqbGetConfigOptions(), key, value.c_str(), nullptr, 0), 0);
  }
  static bool pg() { return DacTestDatabases::onPostgres(); }
  /* Defines the data source "ds" of a kind (further "key = value" lines
  ** in extra), its schemas S and ABC. */
  void define(int kind, const std::string& extra = "") {
    std::string lines = "DataSourceKind = " + std::to_string(kind) + "\n" + extra;
    // On SQLite a schema is a database file of its own, attached under the schema's name. On
    // PostgreSQL the schemas are made below, once there is a connection.
    if (!pg()) lines += "Attach = S:" + dir_ + "/s.db,ABC:" + dir_ + "/abc.db\n";
    std::string error;
    ASSERT_TRUE(dbs_->make("ds", lines, &error)) << error;
    if (plain_ != nullptr) plain_->release();
    plain_ = dacConnect("ds", &error);
    ASSERT_NE(plain_, nullptr) << error;
    // PostgreSQL tells the quoted names "ABC" and "abc" apart, so both must exist: one for the
    // kinds that upper-case the qualifier, one for kind 17, which keeps it. SQLite compares schema
    // names without regard to case and needs one only.
    for (const char* schema : {"S", "ABC", "abc"}) {
      if (pg()) {
        ASSERT_TRUE(DacTestDatabases::run(plain_, std::string("CREATE SCHEMA \"") + schema + "\"", &error)) << error;
      }
    }
  }
  /* Makes the monitoring tables and registers them as "mon". */
  void make(const char* qualifier, int maxText) {
    ra_admin* admin = nullptr;
    char err[1024] = "";
    ASSERT_EQ(ra_admin_create(dir_.c_str(), &admin, err, sizeof err), 0) << err;
    // An expectation and not an assertion, so that the administration is released even when the
    // creation fails.
    EXPECT_EQ(ra_admin_create_monitor_data_source(admin, "mon", "ds", qualifier, maxText, err, sizeof err), 0) << err;
    ra_admin_release(admin);
  }
  // Gives none on failure and leaves the reason in error_. The result is not kept in repo_: a test
  // either assigns it there, for TearDown to close, or closes it itself.
  MonitorRepository* open(const char* qualifier, int flags = MON_OPEN_DATA_SOURCE) {
    VqbString error;
    MonitorRepository* r = MonitorRepository::open(flags, VqbString("ds"), VqbString(qualifier), error);
    error_ = error.str();
    return r;
  }
  void openMade(int kind, const char* qualifier, int maxText = 4000, const std::string& extra = "") {
    define(kind, extra);
    make(qualifier, maxText);
    repo_ = open(qualifier);
    ASSERT_NE(repo_, nullptr) << error_;
  }
  MonReposDAC* dac() { return static_cast<MonReposDAC*>(repo_); }
  std::string log() {
    std::ifstream in(log_);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
  }
  /* Cells of a query on a connection of its own to "ds", joined by "|". */
  std::vector<std::string> rows(const std::string& query) {
    // A query that fails is reported and gives an empty list, so the comparison in the test fails
    // too and does not crash.
    std::vector<std::string> out;
    DacResultSet* r = plain_->openResultSet(VqbString(query.c_str()));
    EXPECT_NE(r, nullptr) << query << ": " << plain_->getLastError().c_str();
    if (r == nullptr) return out;
    while (r->next() == DAC_ROW) {
      std::string row;
      for (int i = 0; i < r->getColumnCount(); i++) {
        VqbDatavar v = r->getValue(i);
        // A null cell becomes "~", which keeps it apart from an empty text. A row with the cells
        // 1, null and "x" reads "1|~|x".
        row += (i ? "|" : "") + (v.isNull() ? std::string("~") : v.asString().str());
      }
      out.push_back(row);
    }
    r->release();
    return out;
  }
  void exec(const std::string& sql) {
    std::string error;
    EXPECT_TRUE(DacTestDatabases::run(plain_, sql, &error)) << sql << ": " << error;
  }
  /* The column names of a table of a schema, joined by ",", or "(none)". */
  std::string columns(const char* schema, const char* table) {
    // An absent table gives no definition, which the tests use to check that a table was not made
    // or is gone. A definition that is returned has to be released.
    DacTableDefinition* d = plain_->getTableDefinition(VqbString(table), VqbString(schema), VqbString(""));
    if (d == nullptr) return "(none)";
    std::string out;
    for (int i = 0; i < d->getColumnCount(); i++) out += (i ? "," : "") + d->getColumn(i)->getName().str();
    d->release();
    return out;
  }
  /* Writes a text with long texts on into a fresh field's description and
  ** reads it back through the long-text cursor. */
  std::string roundTrip(const std::string& text, std::string* stored = nullptr) {
    // The counter runs on over all tests of the process, so each call writes a field name not used
    // before (f1, f2, ...) and the select by name below finds exactly the row just written.
    static int n = 0;
    std::string name = "f" + std::to_string(++n);
    VqbDatavar a = VqbDatavar::owning(name.c_str()), b = VqbDatavar::owning(text.c_str());
    VqbString sql;
    sql.format("INSERT INTO %s (FI_NAME, FI_DESC) VALUES (?,?)", repo_->qualifyName("MFLD", true).c_str());
    EXPECT_TRUE(repo_->execute(true, sql, nullptr, 2, &a, &b)) << repo_->getLastError().c_str();
    sql.format("SELECT FI_DESC FROM %s WHERE FI_NAME = ?", repo_->qualifyName("MFLD", true).c_str());
    DmonCursor* c = repo_->openQuery(true, sql, 1, &a);
    EXPECT_NE(c, nullptr);
    if (c == nullptr) return "";
    EXPECT_EQ(c->next(), 1);
    std::string back = c->getString(0).str();
    // getString puts the long text in place of a marker, while getValue gives the cell as it is in
    // the table. For a text that went to chunks, stored therefore receives the marker.
    if (stored != nullptr) *stored = c->getValue(0).asString().str();
    c->release();
    return back;
  }

  vqtest::TempDir tmp_{"vqmondac"};
  std::string dir_, log_, error_;
  std::unique_ptr<DacTestDatabases> dbs_;
  DacConnection* plain_ = nullptr; /* the tests' own connection to "ds" */
  MonitorRepository* repo_ = nullptr;
};

TEST(DacChunks, CuttingKeepsEveryTextAndTakesAtLeastOneCharacter) {
  // The cases aim at the edges of the cut: texts of white space only, texts that contain the
  // protection "_@_" themselves and must not lose it, a limit too small for the protection and a
  // character together, and two-byte characters. In the "caf" case the first of these takes bytes
  // 4 and 5, so a cut after 4 bytes would split it.
  const struct {
    std::string text;
    int longest;
    bool protect;
  } cases[] = {
      {std::string(11, 'a'), 10, false}, {"   ", 5, true}, {"x_@_y_@_", 4, true},
      {"_@_start", 6, true},             {"end_@_", 3, true}, {" lead", 1, true},
      {"caf\xc3\xa9\xc3\xa9", 5, false}, {"\t\n ", 2, true}, {"_@a\t en_d", 6, true},
  };
  for (const auto& c : cases) {
    std::string rest = c.text, back, chunk;
    int chunks = 0;
    // The bound on the count ends the loop should the cutting make no headway; the text joined so
    // far then differs from the original and the case fails.
    while (!rest.empty() && chunks < 1000) {
      size_t taken = mrDacCutChunk(rest, c.longest, c.protect, &chunk);
      ASSERT_GT(taken, 0u) << c.text;
      back += mrDacChunkText(chunk, c.protect);
      rest.erase(0, taken);
      chunks++;
    }
    EXPECT_EQ(back, c.text) << "L=" << c.longest;
  }
  std::string chunk;
  // A chunk stays one byte below the limit: 9 of the 11 bytes are taken at a limit of 10.
  EXPECT_EQ(mrDacCutChunk(std::string(11, 'a'), 10, false, &chunk), 9u);
  // The leading blank calls for 3 bytes of protection, which count against the limit: 3 + 6 makes
  // a chunk of 9 bytes. The return value counts bytes of the text alone, hence 6.
  EXPECT_EQ(mrDacCutChunk(" abcdef", 10, true, &chunk), 6u);
  EXPECT_EQ(chunk, "_@_ abcde");
  // The first 6 bytes, "abcd  ", would end in a blank. With 3 bytes given to the trailing
  // protection, 3 are left for text, so "abc" is taken and the blanks move into a later chunk.
  EXPECT_EQ(mrDacCutChunk("abcd  xyz", 7, true, &chunk), 3u);
  EXPECT_EQ(chunk, "abc_@_");
}

TEST(DacChunks, MarkersAreRecognisedOnlyWhole) {
  int ref = 0;
  EXPECT_TRUE(mrDacParseMarker("_~_velquorRef_42_~_", &ref));
  EXPECT_EQ(ref, 42);
  // In order: a number too large for a 32-bit int, no end mark, no digits, text after the end
  // mark, and a prefix that is cut short. Each has to be refused, or a user's text would be
  // mistaken for a reference.
  for (const char* text : {"_~_velquorRef_1234567890123456_~_", "_~_velquorRef_42", "_~_velquorRef__~_",
                           "_~_velquorRef_42_~_x", "velquorRef_42_~_"})
    EXPECT_FALSE(mrDacParseMarker(text, &ref)) << text;
}

TEST_F(DacRepos, AQualifierIsUpperCasedAndNamesAreQuotedWithTheDataSourcesQuote) {
  // The qualifier splits at the dot into the schema ABC and the prefix PRE_. The administration
  // gets the same lower-case spelling in make, so the query on "ABC"."PRE_INFO" below also shows
  // that it cases names the way the back end does.
  openMade(0, "abc.pre_");
  EXPECT_EQ(repo_->qualifyName("RULE", true), VqbString("\"ABC\".\"PRE_RULE\""));
  EXPECT_EQ(repo_->qualifyName("RULE", false), VqbString("PRE_RULE"));
  EXPECT_EQ(repo_->getSchema(), VqbString("ABC"));
  EXPECT_EQ(repo_->getSchemaVersion(), 8);
  EXPECT_NE(repo_->getConnection(), nullptr);
  EXPECT_EQ(rows("SELECT I_VERS FROM \"ABC\".\"PRE_INFO\""), std::vector<std::string>{"8"});
}

TEST_F(DacRepos, KindSeventeenKeepsTheCaseAndAPrefixAloneHasNoSchema) {
  openMade(17, "abc.pre_");
  EXPECT_EQ(repo_->qualifyName("RULE", true), VqbString("\"abc\".\"pre_RULE\""));
  EXPECT_EQ(rows("SELECT I_VERS FROM \"abc\".\"pre_INFO\""), std::vector<std::string>{"8"});
  EXPECT_TRUE(repo_->usesLowerCaseNames());
  repo_->close();
  // The pointer is cleared so that TearDown does not close the repository a second time if the
  // rest of the test stops early.
  repo_ = nullptr;
  // The first registration file is removed because the next make registers the name "mon" again,
  // this time for tables with a prefix and no schema.
  std::filesystem::remove(dir_ + "/mon.vqrepo");
  make("P_", 4000);
  repo_ = open("P_");
  ASSERT_NE(repo_, nullptr) << error_;
  EXPECT_EQ(repo_->getSchema(), VqbString(""));
  EXPECT_EQ(repo_->qualifyName("RULE", false), VqbString("P_RULE"));
}

TEST_F(DacRepos, BadQualifiersAndDataSourcesAreRefusedWithAText) {
  define(0);
  make("S.P_", 4000);
  // Refused are an empty schema, more than two parts, a quote, a semicolon and a leading digit.
  // The qualifier ends up inside the text of SQL statements, where a name cannot be bound as a
  // parameter.
  for (const char* q : {".", ".P", "A.B.C", "A\"B", "A;DROP", "1A"}) {
    EXPECT_EQ(open(q), nullptr) << q;
    EXPECT_NE(error_.find(q), std::string::npos) << error_;
  }
  std::string longName(300, 'Q');
  EXPECT_EQ(open(longName.c_str()), nullptr); /* a name, but no tables carry it */
  EXPECT_FALSE(error_.empty());
  VqbString error;
  EXPECT_EQ(MonitorRepository::open(1, VqbString("nosuch"), VqbString("S.P_"), error), nullptr);
  EXPECT_NE(error.str().find("nosuch"), std::string::npos);
  /* A statement that fails when it runs gives no cursor and no value. */
  repo_ = open("S.P_");
  ASSERT_NE(repo_, nullptr) << error_;
  VqbDatavar bad;
  if (pg())
    bad = VqbDatavar::owning("not a number");
  else
    bad.setInt(INT64_MIN); /* abs() of it overflows */
  // Both statements can be prepared and fail only when a row is computed. That is why they read
  // from P_INFO, whose single row makes the expression run.
  VqbString failing(pg() ? "SELECT CAST(? AS INTEGER) FROM \"S\".\"P_INFO\"" : "SELECT abs(?) FROM \"S\".\"P_INFO\"");
  EXPECT_EQ(repo_->openQuery(false, failing, 1, &bad), nullptr);
  EXPECT_FALSE(repo_->getLastError().isEmpty());
  int value = 0;
  EXPECT_FALSE(repo_->queryInt(false, failing, &value, 1, &bad));
  EXPECT_FALSE(repo_->getLastError().isEmpty());
  /* A data source without the tables, and one that is not a database. */
  EXPECT_EQ(MonitorRepository::open(1, VqbString("ds"), VqbString(""), error), nullptr);
  EXPECT_FALSE(error.isEmpty());
  // SQLite notices that a file is not a database when it first reads from it, so this error can
  // come after the connection itself was made.
  std::ofstream(dir_ + "/junk.db") << "this is not a database, only some text that is long enough to be read";
  std::ofstream(dir_ + "/junk.dsn") << "[ODBC]\nDriver = SQLite3\nDatabase = " << dir_ << "/junk.db\n";
  EXPECT_EQ(MonitorRepository::open(1, VqbString("junk"), VqbString(""), error), nullptr);
  EXPECT_FALSE(error.isEmpty());
}

TEST_F(DacRepos, AFailedCreationLeavesNoRegistrationAndTheTablesAsTheyWere) {
  define(0);
  make("S.P_", 4000);
  ra_admin* admin = nullptr;
  char err[1024] = "";
  ASSERT_EQ(ra_admin_create(dir_.c_str(), &admin, err, sizeof err), 0);
  // On kind 0 the qualifier "s.p_" is upper-cased to "S.P_" and so names the tables made above.
  // The creation must stop there, without touching the one row of P_INFO that is counted below.
  EXPECT_NE(ra_admin_create_monitor_data_source(admin, "again", "ds", "s.p_", 4000, err, sizeof err), 0);
  EXPECT_NE(std::string(err).find("already exists"), std::string::npos) << err;
  EXPECT_NE(ra_admin_create_monitor_data_source(admin, "bad", "ds", "A;DROP", 4000, err, sizeof err), 0);
  EXPECT_NE(ra_admin_create_monitor_data_source(admin, "none", "nosuch", "S.P_", 4000, err, sizeof err), 0);
  ra_admin_release(admin);
  for (const char* name : {"again", "bad", "none"})
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/" + name + ".vqrepo")) << name;
  EXPECT_EQ(rows("SELECT count(*) FROM \"S\".\"P_INFO\""), std::vector<std::string>{"1"});
  // The longest text is looked up by data source and qualifier, not by the registered name; a
  // qualifier that nobody registered gets the default.
  EXPECT_EQ(ra_data_source_max_text("ds", "S.P_"), 4000);
  EXPECT_EQ(ra_data_source_max_text("ds", "OTHER"), RA_DEFAULT_MAX_TEXT);
}

TEST_F(DacRepos, TheSchemaVersionIsCheckedUnlessSkipped) {
  define(0);
  make("S.P_", 4000);
  const struct {
    const char* set;
    int message;
  } cases[] = {{"UPDATE \"S\".\"P_INFO\" SET I_VERS = 9", 1051}, {"UPDATE \"S\".\"P_INFO\" SET I_VERS = 7", 1052},
               {"DELETE FROM \"S\".\"P_INFO\"", 1050}};
  // The cases change the same table one after the other, so their order matters: after the DELETE
  // there is no row left that an UPDATE could change. Skipping the version check lets versions 9
  // and 7 pass, but a table without a version row is refused all the same.
  for (const auto& c : cases) {
    exec(c.set);
    EXPECT_EQ(open("S.P_"), nullptr);
    EXPECT_EQ(error_, vqb_get_message(MON_REPOS_COMPONENT, c.message, "", 0).str());
    MonitorRepository* r = open("S.P_", MON_OPEN_DATA_SOURCE | MON_OPEN_SKIP_VERSION);
    EXPECT_EQ(r != nullptr, c.message != 1050) << c.set;
    if (r != nullptr) r->close();
  }
}

TEST_F(DacRepos, TextsUpToTheLongestAreBoundInPlaceAndLongerOnesGoToChunks) {
  openMade(0, "S.P_", 10);
  std::string stored;
  EXPECT_EQ(roundTrip(std::string(10, 'a'), &stored), std::string(10, 'a'));
  EXPECT_EQ(stored, std::string(10, 'a'));
  EXPECT_EQ(roundTrip(std::string(11, 'b'), &stored), std::string(11, 'b'));
  int ref = 0;
  ASSERT_TRUE(mrDacParseMarker(stored.c_str(), &ref)) << stored;
  // The limit is 10 and a chunk takes at most 9 bytes, so the 11 bytes are stored as sequence 0
  // with 9 bytes and sequence 1 with 2.
  EXPECT_EQ(rows("SELECT BS_SEQ, length(BS_DATA) FROM \"S\".\"P_BIGSTR\" WHERE BS_REFID = " + std::to_string(ref) +
                 " ORDER BY BS_SEQ"),
            (std::vector<std::string>{"0|9", "1|2"}));
  /* Long texts off: bound whole. */
  VqbDatavar a = VqbDatavar::owning("whole"), b = VqbDatavar::owning(std::string(11, 'c').c_str());
  VqbString sql;
  sql.format("INSERT INTO %s (FI_NAME, FI_DESC) VALUES (?,?)", repo_->qualifyName("MFLD", true).c_str());
  ASSERT_TRUE(repo_->execute(false, sql, nullptr, 2, &a, &b));
  EXPECT_EQ(rows("SELECT FI_DESC FROM \"S\".\"P_MFLD\" WHERE FI_NAME = 'whole'"),
            std::vector<std::string>{std::string(11, 'c')});
  /* One megabyte and a multi-byte character across the limit. */
  std::string big(1 << 20, 'x');
  // One transaction spans the field's row and all its chunks. At 9 bytes a chunk, the 1048576
  // bytes make 116509 rows.
  ASSERT_TRUE(repo_->beginTransaction());
  EXPECT_EQ(roundTrip(big), big);
  ASSERT_TRUE(repo_->endTransaction(true));
  // The text is 11 bytes long and its two-byte character takes bytes 9 and 10, so a cut after 9
  // bytes would fall inside it.
  EXPECT_EQ(roundTrip("12345678\xc3\xa9z"), "12345678\xc3\xa9z");
  // Also 11 bytes and so cut into chunks. Kind 0 does not protect edges, so each "_@_" here is the
  // user's own text and must stay.
  EXPECT_EQ(roundTrip("_@_a_@_b_@_"), "_@_a_@_b_@_");
  /* A date is bound as its real number (PostgreSQL takes no parameter
  ** whose type the statement does not give). */
  VqbDatavar when;
  when.setDate(45000.5);
  if (!pg()) {
    // typeof gives the storage class of the value SQLite received, which shows how the date was
    // bound without going through a column's type.
    DmonCursor* c = repo_->openQuery(false, VqbString("SELECT typeof(?)"), 1, &when);
    ASSERT_NE(c, nullptr) << repo_->getLastError().c_str();
    ASSERT_EQ(c->next(), 1);
    EXPECT_EQ(c->getString(0), VqbString("real"));
    c->release();
  }
  /* No value of the log is a bound value. */
  std::string text = log();
  // Nine letters are searched for because a chunk holds 9 bytes at this limit: a longer run would
  // not be found even if a chunk's text were logged.
  EXPECT_EQ(text.find("bbbbbbbbb"), std::string::npos);
  EXPECT_EQ(text.find("ccccccccc"), std::string::npos);
  EXPECT_EQ(text.find("xxxxxxxxx"), std::string::npos);
  EXPECT_EQ(text.find("45000"), std::string::npos);
  struct stat st;
  ASSERT_EQ(stat(log_.c_str(), &st), 0);
  // The log can be read and written by its owner only.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(DacRepos, KindNineProtectsWhiteSpaceEdgesAndReadsEveryTextBack) {
  openMade(9, "S.P_", 5);
  // Each text is longer than the limit of 5 and therefore goes through chunks. The ten blanks are
  // the hardest case, as every possible cut has white space on both sides.
  for (const std::string& text : {std::string(" begins with a blank"), std::string("x_@_y_@_"),
                                  std::string("          "), std::string("ends  ")})
    EXPECT_EQ(roundTrip(text), text);
}

TEST_F(DacRepos, TextsThatLookLikeMarkersAreReturnedAsStored) {
  openMade(0, "S.P_", 4000);
  // All three are shorter than the limit and stored in place. The first two are no markers at all;
  // the third is a well-formed one, but no chunks exist under 999, so the text itself must come
  // back.
  for (const std::string& text : {std::string("_~_velquorRef_1234567890123456_~_"), std::string("_~_velquorRef_7"),
                                  std::string("_~_velquorRef_999_~_")})
    EXPECT_EQ(roundTrip(text), text);
}

TEST_F(DacRepos, NestedTransactionsReachTheConnectionOnceAndAFalseEndRollsBack) {
  openMade(0, "S.P_", 4000);
  // The log only grows, so its length now marks where the statements of this test begin.
  std::string before = log();
  ASSERT_TRUE(repo_->beginTransaction());
  ASSERT_TRUE(repo_->beginTransaction());
  VqbString sql;
  sql.format("INSERT INTO %s (FI_NAME) VALUES ('t1')", repo_->qualifyName("MFLD", true).c_str());
  ASSERT_TRUE(repo_->execute(false, sql, nullptr, 0));
  EXPECT_TRUE(repo_->endTransaction(true));
  EXPECT_EQ(log().substr(before.size()).find("COMMIT"), std::string::npos);
  EXPECT_TRUE(repo_->endTransaction(true));
  std::string added = log().substr(before.size());
  // The first and the last occurrence are the same one: the inner begin raised the depth and sent
  // nothing.
  EXPECT_EQ(added.find("BEGIN TRANSACTION"), added.rfind("BEGIN TRANSACTION"));
  EXPECT_NE(added.find("COMMIT TRANSACTION"), std::string::npos);
  ASSERT_TRUE(repo_->beginTransaction());
  sql.format("INSERT INTO %s (FI_NAME) VALUES ('t2')", repo_->qualifyName("MFLD", true).c_str());
  ASSERT_TRUE(repo_->execute(false, sql, nullptr, 0));
  EXPECT_TRUE(repo_->endTransaction(false));
  EXPECT_EQ(rows("SELECT FI_NAME FROM \"S\".\"P_MFLD\" ORDER BY 1"), std::vector<std::string>{"t1"});
  // The depth is back at 0, so an end without a begin fails with message 1065. Further down the
  // same call follows a failed statement, and message 1068 then carries that earlier error along
  // instead of hiding it.
  EXPECT_FALSE(repo_->endTransaction(true));
  EXPECT_EQ(repo_->getLastError(), vqb_get_message(MON_REPOS_COMPONENT, 1065, "", 0));
  sql = "SELECT * FROM nowhere";
  EXPECT_FALSE(repo_->execute(false, sql, nullptr, 0));
  VqbString earlier = repo_->getLastError();
  EXPECT_FALSE(repo_->endTransaction(true));
  EXPECT_EQ(repo_->getLastError(), vqb_get_message(MON_REPOS_COMPONENT, 1068, "", 0, earlier));
}

TEST_F(DacRepos, HistoricTablesOnKindFourteenGetTheIdentityColumn) {
  if (pg()) GTEST_SKIP() << "kind 14's primary index clause is made runnable on SQLite only";
  openMade(14, "S.P_", 4000);
  int types[] = {VQB_TYPE_TEXT}, sizes[] = {20}, mtypes[] = {VQB_TYPE_INT, VQB_TYPE_BOOL}, msizes[] = {0, 0};
  // With no groups and no metrics there is nothing to store: the call succeeds and makes no table.
  EXPECT_TRUE(repo_->createStandardMetricTable(3, 0, types, sizes, 0, mtypes, msizes));
  EXPECT_EQ(columns("S", "P_HSM3"), "(none)");
  ASSERT_TRUE(repo_->createStandardMetricTable(3, 1, types, sizes, 2, mtypes, msizes)) << repo_->getLastError().c_str();
  std::string text = log();
  size_t at = text.find("CREATE TABLE \"S\".\"P_HSM3\"");
  ASSERT_NE(at, std::string::npos) << text;
  std::string line = text.substr(at, text.find('\n', at) - at);
  EXPECT_NE(line.find("SM2 INTEGER, TDPIFLD INTEGER GENERATED BY DEFAULT AS IDENTITY"), std::string::npos) << line;
  // The clause is 24 characters long and has to be the very end of the statement, after the column
  // list.
  EXPECT_EQ(line.substr(line.size() - 24), " PRIMARY INDEX (TDPIFLD)");
  ASSERT_TRUE(repo_->createStandardMetricIndexes(3, 1)) << repo_->getLastError().c_str();
  // SQLite wants the schema in front of the index name and the table without one. F is the index
  // over the field number, G0 the one over the first group column.
  EXPECT_NE(log().find("CREATE INDEX \"S\".\"P_HS3F\" ON \"P_HSM3\" (FIELDIDX)"), std::string::npos);
  EXPECT_NE(log().find("\"S\".\"P_HS3G0\""), std::string::npos);
  EXPECT_TRUE(repo_->dropStandardMetricTable(3));
  // The second drop finds no table and still succeeds, so a caller may drop without asking first
  // whether the table exists.
  EXPECT_TRUE(repo_->dropStandardMetricTable(3));
  EXPECT_EQ(columns("S", "P_HSM3"), "(none)");
}

TEST_F(DacRepos, KindSeventeenWritesHistoricColumnsInLowerCase) {
  openMade(17, "S.P_", 4000);
  int types[] = {VQB_TYPE_TEXT}, sizes[] = {20}, mtypes[] = {VQB_TYPE_REAL}, msizes[] = {0};
  ASSERT_TRUE(repo_->createStandardMetricTable(4, 1, types, sizes, 1, mtypes, msizes));
  ASSERT_TRUE(repo_->createCustomMetricTable(4, 1, types, sizes, 1, mtypes, msizes));
  // Only the standard table has the column for the field number; the custom table below starts
  // with its group column.
  EXPECT_EQ(columns("S", "P_HSM4"), "fieldidx,grpfld1,sm1");
  /* The custom table's group columns are written in upper case, which
  ** PostgreSQL folds as it folds every unquoted name. */
  EXPECT_EQ(columns("S", "P_HCM4"), pg() ? "grpfld1,cm1" : "GRPFLD1,cm1");
  EXPECT_TRUE(repo_->createCustomMetricIndexes(4, 1)) << repo_->getLastError().c_str();
  EXPECT_TRUE(repo_->insertHistoricStandardMetricMap(4, 0, VqbString("CITY"), VQB_TYPE_TEXT, 20));
  EXPECT_NE(log().find("\"type\""), std::string::npos);
}

TEST_F(DacRepos, AnIndexColumnOfAnotherNameGivesItsMessage) {
  openMade(0, "S.P_", 4000);
  // Column 0 has the expected name and column 1 does not. The check goes by position, so the
  // message names index 1 and the expected GRPFLD1.
  exec("CREATE TABLE \"S\".\"P_HSM5\" (FIELDIDX INTEGER, OTHER TEXT, SM1 INTEGER)");
  EXPECT_FALSE(repo_->createStandardMetricIndexes(5, 1));
  EXPECT_EQ(repo_->getLastError(), vqb_get_message(MON_REPOS_COMPONENT, 1056, "", 0, 1, "GRPFLD1"));
  EXPECT_FALSE(repo_->createStandardMetricIndexes(5, 5)); /* beyond the columns: no text */
  // The table P_HCM6 was never made, which gives message 1054 with its name.
  EXPECT_FALSE(repo_->createCustomMetricIndexes(6, 1));
  EXPECT_EQ(repo_->getLastError(), vqb_get_message(MON_REPOS_COMPONENT, 1054, "", 0, "P_HCM6"));
}

TEST_F(DacRepos, KindOneAsksForJoinParentheses) {
  openMade(1, "S.P_", 4000);
  EXPECT_TRUE(repo_->needsJoinParentheses());
  for (DmonCursor* c : {repo_->listTasksOfCustomMetric(1), repo_->listTasksOfField(VqbString("CITY"))}) {
    ASSERT_NE(c, nullptr) << repo_->getLastError().c_str();
    // The tables hold no tasks, so the cursors end at once; what counts is the text of the two
    // statements in the log.
    EXPECT_EQ(c->next(), 0);
    c->release();
  }
  std::string text = log();
  size_t metric = text.rfind("RUCMME"), field = text.rfind("RUFIME");
  ASSERT_NE(metric, std::string::npos);
  ASSERT_NE(field, std::string::npos);
  for (size_t at : {metric, field}) {
    // Cuts the whole log line around the position found. On the first line rfind finds no line
    // break, and npos + 1 wraps to 0, the start of the text.
    size_t begin = text.rfind('\n', at) + 1;
    std::string line = text.substr(begin, text.find('\n', at) - begin);
    EXPECT_NE(line.find("( "), std::string::npos) << line;
    EXPECT_NE(line.find(") "), std::string::npos) << line;
  }
}

// Runs the fixture once for each bulk kind; the parameter goes into the data source's definition
// as its BulkKind line.
class DacBulk : public DacRepos, public ::testing::WithParamInterface<int> {};

TEST_P(DacBulk, TheBulkKindsWriteTheRowLogInOrder) {
  openMade(0, "S.P_", 4000, "BulkKind = " + std::to_string(GetParam()) + "\n");
  int longest = 0;
  ASSERT_TRUE(repo_->beginRowLog(7, &longest));
  const int rows_ = 100000;
  for (int i = 0; i < rows_; i++)
    ASSERT_TRUE(repo_->writeRowLog(1, i, 0, VqbString(std::to_string(i).c_str()))) << repo_->getLastError().c_str();
  ASSERT_TRUE(repo_->endRowLog()) << repo_->getLastError().c_str();
  // Each row's number was also written as its data, so the sum counts the rows whose two values
  // still belong together. A lost, doubled or mixed-up row changes one of the two numbers.
  EXPECT_EQ(rows("SELECT count(*), sum(CASE WHEN RL_ROWID = CAST(RL_DATA AS INTEGER) THEN 1 ELSE 0 END)"
                 " FROM \"S\".\"P_ROWLOG\" WHERE EX_ID = 7"),
            std::vector<std::string>{"100000|100000"});
  /* One row a batch: each row is written at its end. */
  set("MONITOR/BULK_ROW_SIZE", "1");
  ASSERT_TRUE(repo_->beginRowLog(8, &longest));
  ASSERT_TRUE(repo_->writeRowLog(1, 1, 0, VqbString("one")));
  // Read on the tests' own connection and before endRowLog, so the row must already be written and
  // committed at this point.
  EXPECT_EQ(rows("SELECT RL_DATA FROM \"S\".\"P_ROWLOG\" WHERE EX_ID = 8"), std::vector<std::string>{"one"});
  ASSERT_TRUE(repo_->endRowLog());
}

INSTANTIATE_TEST_SUITE_P(Kinds, DacBulk, ::testing::Values(0, 1, 2));

TEST_F(DacRepos, ASessionOpensTheSameRepositoryByDataSourceAndByName) {
  define(0);
  make("S.P_", 10);
  DmonSessionImpl* direct = new DmonSessionImpl();
  // This session knows only the data source and the qualifier, the other one only the directory
  // and the registered name. The equal text limits and identifiers below show that both reach the
  // same repository.
  ASSERT_TRUE(direct->connectDataSource(VqbString("ds"), VqbString("S.P_"))) << direct->getLastError().c_str();
  DmonSessionImpl* named = new DmonSessionImpl();
  ASSERT_TRUE(named->connect(VqbString(dir_.c_str()), VqbString("mon"))) << named->getLastError().c_str();
  MonitorRepository* a = direct->getRepository();
  MonitorRepository* b = named->getRepository();
  EXPECT_EQ(a->getMaxTextLength(), 10);
  EXPECT_EQ(b->getMaxTextLength(), 10);
  VqbString ua, ub;
  EXPECT_EQ(a->getRepositoryUuid(ua), b->getRepositoryUuid(ub));
  EXPECT_FALSE(ua.isEmpty());
  direct->close();
  named->close();
}

/* The executor's host: nothing to answer, nothing kept. */
struct QuietHost final : DmonExecHost {
  bool queryHost(int, const VqbString&) override { return true; }
  void logMessage(const VqbString&) override {}
  void noticeHostA(int, const VqbString&) override {}
  void noticeHostB(int, const VqbString&) override {}
  void raiseEvent(const VqbString&, const VqbString*, int) override {}
};

/* A task made, run and read back through a session on the data source:
** its execution row and the view's list, as on a file. */
TEST_F(DacRepos, ATaskRunOnTheDataSourceCountsItsRowsAndIsReadBack) {
  define(0);
  make("S.P_", 4000);
  // The rows below tie together by their keys: task 1 has rule 10 through P_JBRUME, and rule 10
  // uses the field AMOUNT through P_RUFIME.
  exec("INSERT INTO \"S\".\"P_MFLD\"(FI_NAME) VALUES('AMOUNT'), ('CITY')");
  exec("INSERT INTO \"S\".\"P_MJOB\"(JB_ID, JB_DESC, JB_CODE) VALUES(1, 'task one', 'T1')");
  exec("INSERT INTO \"S\".\"P_RULE\"(RU_ID, RU_DESC, RU_TYPE, RU_EXPR) VALUES(10, 'r10', 'row', 'AMOUNT > 100')");
  exec("INSERT INTO \"S\".\"P_JBRUME\"(RU_ID, JB_ID) VALUES(10, 1)");
  exec("INSERT INTO \"S\".\"P_RUFIME\"(RU_ID, FI_NAME, RF_SEQ) VALUES(10, 'AMOUNT', 0)");
  DmonSession* session = createDmonSession();
  ASSERT_TRUE(session->connectDataSource(VqbString("ds"), VqbString("S.P_"))) << session->getLastError().c_str();
  DmonExec* run = session->getExec();
  ASSERT_NE(run, nullptr) << session->getLastError().c_str();
  // The fields are declared before the start, and their order gives the indexes used below: 0 for
  // AMOUNT, 1 for CITY.
  run->addField(VqbString("AMOUNT"), VQB_TYPE_INT, 0, false);
  run->addField(VqbString("CITY"), VQB_TYPE_TEXT, 20, false);
  QuietHost host;
  ASSERT_TRUE(run->start(1, &host, nullptr, VqbString("run"), VqbString("tester"), -1, -1))
      << session->getLastError().c_str();
  /* On PostgreSQL the repository's server process ends between the rows
  ** and before the finish, as at a restart: the run goes on, on a
  ** connection made again, and records all of it. */
  DacConnection* connection =
      static_cast<MonReposDAC*>(static_cast<DmonSessionImpl*>(session)->getRepository())->getDataConnection();
  std::string why;
  // The rule is AMOUNT > 100, so 50 does not meet it while 150 and 101 do: three rows are counted
  // in P_EXEC and two hits in P_TRIG.
  for (int amount : {50, 150, 101}) {
    VqbDatavar a, c = VqbDatavar::owning("Boston");
    a.setInt(amount);
    run->setFieldValue(0, a, false);
    run->setFieldValue(1, c, false);
    EXPECT_TRUE(run->processRow()) << session->getLastError().c_str();
    if (pg()) {
      EXPECT_TRUE(DacTestDatabases::terminateBackend(connection, &why)) << why;
    }
  }
  ASSERT_TRUE(run->finish()) << session->getLastError().c_str();
  EXPECT_EQ(rows("SELECT JB_ID, EX_DESC, EX_USER, EX_RESLT, EX_NROWS FROM \"S\".\"P_EXEC\""),
            std::vector<std::string>{"1|run|tester|Completed successfully|3"});
  EXPECT_EQ(rows("SELECT RU_ID, TR_CNT FROM \"S\".\"P_TRIG\""), std::vector<std::string>{"10|2"});
  EXPECT_EQ(connection->getReconnectCount(), pg() ? 3 : 0); /* each end but the first found by the next use */
  DmonCursor* listed = session->getView()->listExecutions(nullptr, nullptr, 1, false);
  ASSERT_NE(listed, nullptr) << session->getLastError().c_str();
  EXPECT_EQ(listed->next(), 1);
  EXPECT_EQ(listed->next(), 0);
  listed->release();
  session->close();
}

TEST_F(DacRepos, ARuleWithAOneMegabyteExpressionIsSavedAndLoadedWhole) {
  define(0);
  make("S.P_", 4000);
  DmonSession* session = createDmonSession();
  ASSERT_TRUE(session->connectDataSource(VqbString("ds"), VqbString("S.P_"))) << session->getLastError().c_str();
  DmonAdmin* admin = session->getAdmin();
  std::string big(1 << 20, 'e');
  DmonRule* rule = admin->createRule2();
  rule->setName(VqbString("long"));
  rule->setExpression(VqbString(big.c_str(), big.size()));
  ASSERT_EQ(rule->save(false), 0) << rule->getLastError().c_str();
  int id = rule->getId();
  rule->release();
  // At a limit of 4000 bytes, 1048576 bytes need at least 263 chunks. The query asks for more than
  // 200, so the test does not depend on the exact size of a chunk.
  EXPECT_EQ(rows("SELECT CASE WHEN count(*) > 200 THEN 1 ELSE 0 END FROM \"S\".\"P_BIGSTR\""),
            std::vector<std::string>{"1"});
  rule = admin->getRule(id);
  ASSERT_NE(rule, nullptr);
  EXPECT_EQ(rule->getExpression().str(), big);
  rule->release();
  session->close();
  // The expression travelled as bound values, so no piece of it may appear in the statement log.
  EXPECT_EQ(log().find("eeeeeeee"), std::string::npos);
}

}  // namespace
