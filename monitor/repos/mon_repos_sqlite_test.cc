/* The SQLite back end on real repository files: creation and open with
** every kind of bad file, nested transactions, batches, kept statements,
** the binding of every type,
** re-readable cursors, and the historic metric tables as SQLite stores
** them. Files are read and altered through the SQLite C library. */
#include "mon_repos_sqlite.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "tempdir_testing.h"

namespace {

namespace fs = std::filesystem;

// Every test gets its own temporary directory and a repository path inside it. A test opens its
// repository through repo_, and TearDown closes what is left there, so a test that closes it early
// must null or replace the pointer.
class ReposSqlite : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = tmp_.path();
    /* no values file: the trace log stays off */
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    // The file must not exist yet, because a creation over an existing file is refused.
    path_ = dir_ + "/mon.vqrepo";
  }
  // This also runs after a failed ASSERT. The fixture's members are destroyed later, so the
  // repository is closed while tmp_ still exists.
  void TearDown() override {
    if (repo_ != nullptr) repo_->close();
  }
  /* Creates and opens the repository file of the fixture. */
  void create() {
    // The result goes into repo_ and is not returned, because ASSERT_NE needs a function that
    // returns void.
    VqbString error;
    repo_ = MonitorRepository::open(MON_OPEN_CREATE_FILE, VqbString(path_.c_str()), VqbString(""), error);
    ASSERT_NE(repo_, nullptr) << error.c_str();
  }
  /* Runs SQL on a file through the SQLite C library; the first column of
  ** the first row, "<none>" without one, "<null>" for NULL. */
  static std::string sql(const std::string& path, const std::string& text) {
    sqlite3* db = nullptr;
    std::string out = "<none>";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
      sqlite3_stmt* stmt = nullptr;
      if (sqlite3_prepare_v2(db, text.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
        if (sqlite3_step(stmt) == SQLITE_ROW)
          out = sqlite3_column_text(stmt, 0) ? (const char*)sqlite3_column_text(stmt, 0) : "<null>";
      } else {
        out = std::string("<error ") + sqlite3_errmsg(db) + ">";
      }
      // After a failed prepare stmt is null, which sqlite3_finalize accepts. It must come before
      // the close, since sqlite3_close refuses a connection that still has statements.
      sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return out;
  }
  // Each call uses a connection of its own, so it sees what the repository has committed and
  // nothing of an open transaction. The transaction and batch tests rest on this.
  std::string sql(const std::string& text) { return sql(path_, text); }
  // Binary mode keeps the bytes as they are, so two results can be compared to show that a file
  // was not touched. A file that cannot be read gives an empty string.
  static std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
  }
  vqtest::TempDir tmp_{"vqmonrepo"};
  std::string dir_, path_;
  MonitorRepository* repo_ = nullptr;
};

// The expected text of a message without inserted values, for comparison as a whole. It passes its
// own file and line, so the comparison relies on a text that does not depend on them. Messages
// with details are checked by starts_with instead.
VqbString message(int number) {
  VqbString m = vqb_get_message(MON_REPOS_COMPONENT, number, __FILE__, __LINE__);
  return m;
}

// Searching backwards from position 0 can match at position 0 alone, so a prefix later in the text
// does not count.
bool starts_with(const VqbString& text, const char* prefix) { return text.str().rfind(prefix, 0) == 0; }

TEST_F(ReposSqlite, CreateMakesAPrivateFileThatOpensAgain) {
  create();
  EXPECT_TRUE(repo_->getLastError().isEmpty()) << repo_->getLastError().c_str();
  EXPECT_EQ(repo_->getSchemaVersion(), 8);
  EXPECT_EQ(repo_->getMaxTextLength(), 4000);
  EXPECT_STREQ(repo_->qualifyName("RULE", true).c_str(), "\"RULE\"");
  EXPECT_STREQ(repo_->qualifyName("RULE", false).c_str(), "RULE");
  EXPECT_TRUE(repo_->getSchema().isEmpty());
  EXPECT_STREQ(repo_->getIdentifierQuote().c_str(), "\"");
  EXPECT_EQ(repo_->getConnection(), nullptr);
  EXPECT_FALSE(repo_->needsJoinParentheses());
  EXPECT_FALSE(repo_->usesLowerCaseNames());
  repo_->close();
  // Nulled so that TearDown does not close the repository a second time if an assertion below
  // fails.
  repo_ = nullptr;
  struct stat st;
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions: read and write for the owner,
  // nothing for group and others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Reads the record from the file itself, so the version above is shown to be stored and not just
  // held in memory.
  EXPECT_EQ(sql("SELECT I_VERS FROM INFO WHERE I_TYPE='VQREPOSITORY'"), "8");

  VqbString error;
  repo_ = MonitorRepository::open(MON_OPEN_FILE, VqbString(path_.c_str()), VqbString(""), error);
  ASSERT_NE(repo_, nullptr) << error.c_str();
  repo_->close();
  repo_ = nullptr;
  /* creating it again fails, names the path and leaves the file alone */
  std::string before = contents(path_);
  EXPECT_EQ(MonitorRepository::open(MON_OPEN_CREATE_FILE, VqbString(path_.c_str()), VqbString(""), error),
            nullptr);
  EXPECT_NE(error.str().find(path_), std::string::npos) << error.c_str();
  EXPECT_EQ(contents(path_), before);
}

TEST_F(ReposSqlite, TheLongestTextComesFromTheRepositoryRecord) {
  // The command goes through the shell, hence the quotes around the directory. The program puts
  // small.vqrepo there, which is opened next.
  std::string command = std::string(VQ_REPOADM_PROGRAM) + " '" + dir_ + "' create-monitor small --max-text 100";
  ASSERT_EQ(system(command.c_str()), 0);
  VqbString error;
  repo_ = MonitorRepository::open(MON_OPEN_FILE, VqbString((dir_ + "/small.vqrepo").c_str()), VqbString(""), error);
  ASSERT_NE(repo_, nullptr) << error.c_str();
  EXPECT_EQ(repo_->getMaxTextLength(), 100);
  // repo_ is not nulled here because the next open overwrites it, with null if that open fails.
  repo_->close();
  /* and from the configuration of a creation */
  repo_ = MonitorRepository::open(MON_OPEN_CREATE_FILE, VqbString(path_.c_str()),
                                  VqbString("REPOSITORY/MAX_TEXT = 2000\n"), error);
  ASSERT_NE(repo_, nullptr) << error.c_str();
  EXPECT_EQ(repo_->getMaxTextLength(), 2000);
}

TEST_F(ReposSqlite, BadFilesGiveTheirMessagesAndStayAsTheyWere) {
  /* a file made and then altered with plain SQL */
  auto altered = [this](const char* name, const char* change) {
    std::string path = dir_ + "/" + name;
    VqbString error;
    MonitorRepository* r = MonitorRepository::open(MON_OPEN_CREATE_FILE, VqbString(path.c_str()), VqbString(""), error);
    EXPECT_NE(r, nullptr) << error.c_str();
    if (r != nullptr) r->close();
    if (change != nullptr) { EXPECT_EQ(sql(path, change), "<none>") << change; }
    return path;
  };
  std::ofstream(dir_ + "/text.vqrepo") << "This is not a database, but it is long enough to look like one.\n";
  // The temporary stream creates a file of zero bytes and closes it at once. SQLite takes such a
  // file as a valid empty database, so the refusal has to come from more than opening it.
  std::ofstream(dir_ + "/empty.vqrepo");
  fs::create_directory(dir_ + "/dir.vqrepo");
  // The order of the rows matters: the two "unchecked" rows reuse v9.vqrepo and v7.vqrepo, which
  // earlier rows create while the list is evaluated from first to last. Version 8 is the current
  // one: 7 opens with a message, 9 is refused unless the check is skipped, and 8.9 is read as 8.
  struct {
    const char* what;
    std::string path;
    int flags;
    int number;   /* the message; 0 none */
    bool opens;
    // The expected schema version, compared only when the file opens. A refused file has 0 here.
    int version;
  } cases[] = {
      {"missing", dir_ + "/missing.vqrepo", MON_OPEN_FILE, 1057, false, 0},
      {"a directory", dir_ + "/dir.vqrepo", MON_OPEN_FILE, 1057, false, 0},
      {"not SQLite", dir_ + "/text.vqrepo", MON_OPEN_FILE, 1058, false, 0},
      {"empty", dir_ + "/empty.vqrepo", MON_OPEN_FILE, 1058, false, 0},
      {"no INFO", altered("noinfo.vqrepo", "DROP TABLE INFO"), MON_OPEN_FILE, 1058, false, 0},
      {"no row", altered("norow.vqrepo", "DELETE FROM INFO"), MON_OPEN_FILE, 1059, false, 0},
      {"other rows only", altered("other.vqrepo", "UPDATE INFO SET I_TYPE='OTHER'"), MON_OPEN_FILE, 1059, false, 0},
      {"a text", altered("eight.vqrepo", "UPDATE INFO SET I_VERS='eight'"), MON_OPEN_FILE, 1058, false, 0},
      {"7", altered("v7.vqrepo", "UPDATE INFO SET I_VERS=7"), MON_OPEN_FILE, 1061, true, 7},
      {"-1", altered("vm1.vqrepo", "UPDATE INFO SET I_VERS=-1"), MON_OPEN_FILE, 1061, true, -1},
      {"8.9", altered("v89.vqrepo", "UPDATE INFO SET I_VERS=8.9"), MON_OPEN_FILE, 0, true, 8},
      {"9", altered("v9.vqrepo", "UPDATE INFO SET I_VERS=9"), MON_OPEN_FILE, 1060, false, 0},
      {"9 unchecked", dir_ + "/v9.vqrepo", MON_OPEN_FILE | MON_OPEN_SKIP_VERSION, 0, true, 9},
      {"1e9", altered("v1e9.vqrepo", "UPDATE INFO SET I_VERS=1e9"), MON_OPEN_FILE, 1060, false, 0},
      {"7 unchecked", dir_ + "/v7.vqrepo", MON_OPEN_FILE | MON_OPEN_SKIP_VERSION, 0, true, 7},
  };
  for (const auto& c : cases) {
    // A missing file and a directory have no contents to compare, so they get an empty string.
    std::string before = fs::is_regular_file(c.path) ? contents(c.path) : "";
    for (int attempt = 0; attempt < 2; attempt++) { /* the caller may try again */
      VqbString error;
      MonitorRepository* r = MonitorRepository::open(c.flags, VqbString(c.path.c_str()), VqbString(""), error);
      ASSERT_EQ(r != nullptr, c.opens) << c.what << ": " << error.c_str();
      // A repository that opens with a warning, such as 1061 for version 7, carries it in its own
      // last error. When the open fails there is no object, and the text comes back through error.
      VqbString text = r != nullptr ? r->getLastError() : error;
      if (c.number == 0) {
        EXPECT_TRUE(text.isEmpty()) << c.what << ": " << text.c_str();
      } else {
        std::string prefix = "Monitor Repository " + std::to_string(c.number) + ":";
        EXPECT_TRUE(starts_with(text, prefix.c_str())) << c.what << ": " << text.c_str();
      }
      if (r != nullptr) {
        EXPECT_EQ(r->getSchemaVersion(), c.version) << c.what;
        r->close();
      } else if (fs::is_regular_file(c.path)) {
        // Only refused files are compared byte for byte; a file that opens is judged by its
        // message and version.
        EXPECT_EQ(contents(c.path), before) << c.what;
      }
    }
  }
  // Opening without the creation flag must not leave a new file behind, even after two attempts.
  EXPECT_FALSE(fs::exists(dir_ + "/missing.vqrepo"));
}

TEST_F(ReposSqlite, NestedTransactions) {
  create();
  ASSERT_TRUE(repo_->execute(false, VqbString("CREATE TABLE T (A INTEGER)"), nullptr, 0));
  // Counts through a separate connection, so a row shows up only once its transaction has been
  // committed.
  auto rows = [this] { return sql("SELECT count(*) FROM T"); };
  /* nested begins reach the database once: the inner end commits nothing */
  ASSERT_TRUE(repo_->beginTransaction());
  ASSERT_TRUE(repo_->beginTransaction());
  ASSERT_TRUE(repo_->execute(false, VqbString("INSERT INTO T VALUES (1)"), nullptr, 0));
  ASSERT_TRUE(repo_->endTransaction(true));
  EXPECT_EQ(rows(), "0"); /* another connection sees nothing yet */
  ASSERT_TRUE(repo_->endTransaction(true));
  EXPECT_EQ(rows(), "1");
  /* the flag off at depth 1 rolls back */
  ASSERT_TRUE(repo_->beginTransaction());
  ASSERT_TRUE(repo_->execute(false, VqbString("INSERT INTO T VALUES (2)"), nullptr, 0));
  ASSERT_TRUE(repo_->endTransaction(false));
  EXPECT_EQ(rows(), "1");
  /* the flag off at depth 2 only lowers the depth, but the outer commit then
  ** rolls back and fails */
  ASSERT_TRUE(repo_->beginTransaction());
  ASSERT_TRUE(repo_->execute(false, VqbString("INSERT INTO T VALUES (3)"), nullptr, 0));
  ASSERT_TRUE(repo_->beginTransaction());
  EXPECT_TRUE(repo_->endTransaction(false));
  // The inner end asked for a rollback and returned true, lowering the depth from 2 to 1. The
  // outer end asks for a commit but must undo row 3 and report failure, so the count stays 1.
  EXPECT_FALSE(repo_->endTransaction(true));
  EXPECT_TRUE(starts_with(repo_->getLastError(), "Monitor Repository 1067:")) << repo_->getLastError().c_str();
  EXPECT_EQ(rows(), "1");
  /* the next transaction is a clean one */
  ASSERT_TRUE(repo_->beginTransaction());
  ASSERT_TRUE(repo_->execute(false, VqbString("INSERT INTO T VALUES (4)"), nullptr, 0));
  ASSERT_TRUE(repo_->endTransaction(true));
  EXPECT_EQ(rows(), "2");
  /* an end at depth 0: 1065, or 1068 after an error; the depth stays 0 */
  ASSERT_TRUE(repo_->execute(false, VqbString("SELECT 1"), nullptr, 0));
  EXPECT_FALSE(repo_->endTransaction(true));
  EXPECT_EQ(repo_->getLastError(), message(1065));
  EXPECT_FALSE(repo_->endTransaction(true));
  EXPECT_TRUE(starts_with(repo_->getLastError(), "Monitor Repository 1068:")) << repo_->getLastError().c_str();
  // If the two failed ends had taken the depth below 0, this pair would not begin and commit
  // properly and row 5 would not be seen. The table now holds 1, 4 and 5.
  ASSERT_TRUE(repo_->beginTransaction());
  ASSERT_TRUE(repo_->execute(false, VqbString("INSERT INTO T VALUES (5)"), nullptr, 0));
  ASSERT_TRUE(repo_->endTransaction(true));
  EXPECT_EQ(rows(), "3");
}

/* A batch writes in one transaction that another connection sees only at
** its end, while each transaction begun inside keeps its meaning: one that
** rolls back undoes its own work and nothing else, one that commits keeps
** its work, an inner rollback still fails its outer level, and work outside
** any transaction is kept too. */
TEST_F(ReposSqlite, ABatchKeepsTheMeaningOfTheTransactionsInside) {
  create();
  ASSERT_TRUE(repo_->execute(false, VqbString("CREATE TABLE T (A INTEGER)"), nullptr, 0));
  // Lists the committed values in order, so a wrong result shows which insert was lost or kept.
  // group_concat over an empty table is NULL, which sql() gives as "<null>".
  auto rows = [this] { return sql("SELECT group_concat(A) FROM (SELECT A FROM T ORDER BY A)"); };
  auto insert = [this](int a) {
    VqbDatavar v;
    v.setInt(a);
    // The value is passed by address, so v has to live until execute returns.
    return repo_->execute(false, VqbString("INSERT INTO T VALUES (?)"), nullptr, 1, &v);
  };
  ASSERT_TRUE(repo_->beginBatch()) << repo_->getLastError().c_str();
  ASSERT_TRUE(insert(1));                       /* outside any transaction */
  ASSERT_TRUE(repo_->beginTransaction());
  ASSERT_TRUE(insert(2));
  ASSERT_TRUE(repo_->endTransaction(true));     /* kept */
  ASSERT_TRUE(repo_->beginTransaction());
  ASSERT_TRUE(insert(3));
  ASSERT_TRUE(repo_->endTransaction(false));    /* undone alone */
  ASSERT_TRUE(repo_->beginTransaction());
  ASSERT_TRUE(insert(4));
  ASSERT_TRUE(repo_->beginTransaction());
  ASSERT_TRUE(repo_->endTransaction(false));
  EXPECT_FALSE(repo_->endTransaction(true));    /* the inner rollback undoes the level */
  EXPECT_TRUE(starts_with(repo_->getLastError(), "Monitor Repository 1067:")) << repo_->getLastError().c_str();
  // After the failed level the batch is still open, and this insert belongs to it as work outside
  // any transaction.
  ASSERT_TRUE(insert(5));
  // T was committed before the batch, so the other connection finds the table but no rows in it.
  EXPECT_EQ(rows(), "<null>") << "nothing is seen before the batch ends";
  /* a batch begun inside a batch or a transaction adds nothing */
  ASSERT_TRUE(repo_->beginBatch());
  // This end matches the inner begin and must not commit. The outer endBatch does that.
  ASSERT_TRUE(repo_->endBatch());
  EXPECT_EQ(rows(), "<null>");
  ASSERT_TRUE(repo_->endBatch()) << repo_->getLastError().c_str();
  // 3 went with its own rollback and 4 with the level that failed. 1, 2 and 5 are committed
  // together here.
  EXPECT_EQ(rows(), "1,2,5");
  ASSERT_TRUE(repo_->beginTransaction());
  ASSERT_TRUE(repo_->beginBatch());
  ASSERT_TRUE(insert(6));
  // The batch found a transaction open, so its end succeeds without committing. Row 6 waits for
  // endTransaction.
  ASSERT_TRUE(repo_->endBatch());
  EXPECT_EQ(rows(), "1,2,5") << "a batch inside a transaction is the transaction's";
  ASSERT_TRUE(repo_->endTransaction(true));
  EXPECT_EQ(rows(), "1,2,5,6");
}

/* Statements run again are prepared once and kept: two cursors open on one
** text at once read their own rows, a cursor read to its end gives its
** statement back for the next use, and a cursor still open when the
** repository closes is released on its own. */
TEST_F(ReposSqlite, KeptStatementsServeCursorsOpenAtOnce) {
  create();
  ASSERT_TRUE(repo_->execute(false, VqbString("CREATE TABLE T (A INTEGER, B TEXT)"), nullptr, 0));
  ASSERT_TRUE(repo_->execute(false, VqbString("INSERT INTO T VALUES (1, 'a'), (2, 'b'), (2, 'c'), (3, 'd')"), nullptr, 0));
  // Statements are kept by their exact text, so every use below shares this one string.
  VqbString query("SELECT B FROM T WHERE A = ? ORDER BY B");
  // Reads from the cursor's present position to its end and releases it. A row that was already
  // read is not in the result.
  auto all = [](DmonCursor* c) {
    std::string out;
    while (c->next() == 1) out += c->getString(0).str();
    c->release();
    return out;
  };
  // The first round has to prepare both statements. Later rounds can take the two that were given
  // back, and these must come with no binding or position left from before.
  for (int round = 0; round < 3; round++) {
    VqbDatavar one, two;
    one.setInt(1);
    two.setInt(2);
    DmonCursor* first = repo_->openQuery(false, query, 1, &two);
    // Opened while the first cursor is still in use on the same text. With one statement for both,
    // binding 1 here would disturb the rows of the first, which was bound to 2.
    DmonCursor* second = repo_->openQuery(false, query, 1, &one);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(first->next(), 1);
    EXPECT_EQ(first->getString(0).str(), "b");
    EXPECT_EQ(all(second), "a");
    // The first cursor has already delivered "b", so only "c" remains, although the second one was
    // read to its end and released in between.
    EXPECT_EQ(all(first), "c");
  }
  VqbDatavar three;
  three.setInt(3);
  int count = 0;
  ASSERT_TRUE(repo_->queryInt(false, VqbString("SELECT COUNT(*) FROM T WHERE A = ?"), &count, 1, &three));
  EXPECT_EQ(count, 1);
  DmonCursor* left = repo_->openQuery(false, query, 1, &three);
  ASSERT_NE(left, nullptr);
  ASSERT_EQ(left->next(), 1);
  repo_->close();
  repo_ = nullptr;
  // The current row was fetched before the close and must stay readable after it. The cursor
  // shares ownership of the statement cache, so the cache object still exists when the release
  // below hands the statement over.
  EXPECT_EQ(left->getString(0).str(), "d");
  left->release();
}

TEST_F(ReposSqlite, EveryTypeIsBoundAsItIsStored) {
  create();
  // X is declared without a type, so SQLite stores each value as it was bound. In a TEXT column,
  // for example, the integer -5 would become a text and typeof would hide how it was bound.
  ASSERT_TRUE(repo_->execute(false, VqbString("CREATE TABLE V (K INTEGER, X)"), nullptr, 0));
  VqbDatavar key, b, i, r, t, d, n;
  b.setBool(true);
  i.setInt(-5);
  r.setReal(0.5);
  // The leading zeros show whether the value was treated as a number: it would then come back as
  // 7.
  t.assign("007");
  d.setDate(45291.75);
  n.setNull(VQB_TYPE_TEXT);
  struct {
    VqbDatavar* value;
    const char* type;
    const char* text;
  } cases[] = {{&b, "text", "true"}, {&i, "integer", "-5"}, {&r, "real", "0.5"}, {&t, "text", "007"},
               {&d, "real", "45291.75"}, {&n, "null", "<null>"}};
  int k = 0;
  for (const auto& c : cases) {
    // Each case gets its own key, from 1 to 6, so the queries below find just the row of that
    // case.
    key.setInt(++k);
    int changed = 0;
    ASSERT_TRUE(repo_->execute(false, VqbString("INSERT INTO V VALUES (?, ?)"), &changed, 2, &key, c.value))
        << repo_->getLastError().c_str();
    EXPECT_EQ(changed, 1);
    std::string where = " FROM V WHERE K=" + std::to_string(k);
    EXPECT_EQ(sql("SELECT typeof(X)" + where), c.type) << c.text;
    EXPECT_EQ(sql("SELECT X" + where), c.text);
  }
  /* a type code without a binding */
  VqbDatavar odd;
  // The value is null but its type code is 7, outside the codes 1 to 5 that bindValue takes. The
  // calls must fail, so being null does not excuse an unknown type.
  odd.setNull(7);
  EXPECT_FALSE(repo_->execute(false, VqbString("INSERT INTO V VALUES (?, ?)"), nullptr, 2, &key, &odd));
  EXPECT_TRUE(starts_with(repo_->getLastError(), "Monitor Repository 687:"));
  EXPECT_NE(repo_->getLastError().str().find("Invalid/unknown data type"), std::string::npos);
  EXPECT_EQ(repo_->openQuery(false, VqbString("SELECT * FROM V WHERE X = ?"), 1, &odd), nullptr);
  EXPECT_TRUE(starts_with(repo_->getLastError(), "Monitor Repository 687:"));
  /* a prepared statement binds the same way */
  MonitorRepositoryStatement* s = repo_->prepare(VqbString("INSERT INTO V VALUES (?, ?)"));
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->declareParameter(0, 2, 0));
  // 100 is above the keys used so far, which makes the row easy to find and is used again as the
  // bound of the count below.
  key.setInt(100);
  EXPECT_TRUE(s->bind(0, key) && s->bind(1, b));
  EXPECT_TRUE(s->execute());
  EXPECT_FALSE(s->bind(1, odd));
  // A prepared statement keeps its own last error, so the text is read from s and not from the
  // repository.
  EXPECT_TRUE(starts_with(s->getLastError(), "Monitor Repository 687:"));
  s->release();
  EXPECT_EQ(sql("SELECT X FROM V WHERE K=100"), "true");
  EXPECT_EQ(repo_->prepare(VqbString("NOT SQL")), nullptr);
  EXPECT_FALSE(repo_->getLastError().isEmpty());
  /* single values */
  int out = -1;
  // key still holds 100, the largest K in the table, so no row is counted. A count of 0 is still a
  // row and therefore a success, unlike the next query, which returns no row and fails with 1053.
  EXPECT_TRUE(repo_->queryInt(false, VqbString("SELECT count(*) FROM V WHERE K > ?"), &out, 1, &key));
  EXPECT_EQ(out, 0);
  EXPECT_FALSE(repo_->queryInt(false, VqbString("SELECT K FROM V WHERE K > 1000"), &out, 0));
  EXPECT_EQ(repo_->getLastError(), message(1053));
  EXPECT_FALSE(repo_->queryInt(false, VqbString("SELECT nothing FROM V"), &out, 0));
  EXPECT_FALSE(repo_->getLastError().isEmpty());
  /* statements empty the last error first */
  EXPECT_TRUE(repo_->execute(false, VqbString("SELECT 1"), nullptr, 0));
  EXPECT_TRUE(repo_->getLastError().isEmpty());
}

TEST_F(ReposSqlite, CursorsAreForwardOnlyUntilCachedOrReset) {
  create();
  ASSERT_TRUE(repo_->execute(false, VqbString("CREATE TABLE R (N INTEGER, X REAL, S TEXT)"), nullptr, 0));
  for (int n = 1; n <= 4; n++) {
    VqbString insert;
    // The rows are (1, 1.5, 's') to (4, 4.5, NULL). The last text is NULL so that reading a null
    // column can be tested.
    insert.format("INSERT INTO R VALUES (%d, %d.5, %s)", n, n, n == 4 ? "NULL" : "'s'");
    ASSERT_TRUE(repo_->execute(false, insert, nullptr, 0));
  }
  VqbDatavar zero;
  zero.setInt(0);
  // Appends the code that ended the loop, so a normal end, "<0>", can be told from a read after
  // the end of a forward-only cursor, "<2>".
  auto read_all = [](DmonCursor* c) {
    std::string out;
    int rc;
    while ((rc = c->next()) == 1) out += std::to_string(c->getInt(0)) + ";";
    return out + "<" + std::to_string(rc) + ">";
  };
  struct {
    const char* what;
    int params;
    int skip;         /* rows read before the reset; -1 no reset */
    const char* reads[3];
  } cases[] = {
      {"forward only", 0, -1, {"1;2;3;4;<0>", "<2>", "<2>"}},
      {"reset fresh", 0, 0, {"1;2;3;4;<0>", "1;2;3;4;<0>", "1;2;3;4;<0>"}},
      {"reset fresh, with parameters", 1, 0, {"1;2;3;4;<0>", "1;2;3;4;<0>", "1;2;3;4;<0>"}},
      {"reset after two rows", 0, 2, {"3;4;<0>", "3;4;<0>", "3;4;<0>"}},
  };
  for (const auto& c : cases) {
    // With a parameter the cursor also owns a bound statement, and reset must work for that form
    // too. Since each N is above 0, both queries give the same rows.
    DmonCursor* cursor = c.params ? repo_->openQuery(false, VqbString("SELECT N, X, S FROM R WHERE N > ? ORDER BY N"), 1, &zero)
                                  : repo_->openQuery(false, VqbString("SELECT N, X, S FROM R ORDER BY N"), 0);
    ASSERT_NE(cursor, nullptr) << repo_->getLastError().c_str();
    EXPECT_EQ(cursor->getColumnCount(), 3);
    EXPECT_STREQ(cursor->getColumnName(2).c_str(), "S");
    // A skip of -1 or 0 reads nothing here.
    for (int i = 0; i < c.skip; i++) ASSERT_EQ(cursor->next(), 1);
    // Reset keeps the rows not yet read. After two reads these are 3 and 4, so rows 1 and 2 are
    // gone for good and later resets return to 3.
    if (c.skip >= 0) { ASSERT_TRUE(cursor->reset()); }
    for (int i = 0; i < 3; i++) {
      EXPECT_EQ(read_all(cursor), c.reads[i]) << c.what << " read " << i;
      if (c.skip >= 0) { ASSERT_TRUE(cursor->reset()); }
    }
    cursor->release();
  }
  /* values by column type, the same from the result set and from the cache */
  for (int pass = 0; pass < 2; pass++) {
    // The descending order puts row 4, the one with the NULL text, first.
    DmonCursor* cursor = repo_->openQuery(false, VqbString("SELECT N, X, S FROM R ORDER BY N DESC"), 0);
    ASSERT_NE(cursor, nullptr);
    if (pass == 1) { ASSERT_TRUE(cursor->cacheRows()); }
    ASSERT_EQ(cursor->next(), 1);
    EXPECT_EQ(cursor->getValue(0).type(), VQB_TYPE_INT);
    EXPECT_EQ(cursor->getValue(1).type(), VQB_TYPE_REAL);
    EXPECT_DOUBLE_EQ(cursor->getDouble(1), 4.5);
    // The type follows the column's declaration, so a NULL in a TEXT column is still a text value
    // that is null.
    EXPECT_EQ(cursor->getValue(2).type(), VQB_TYPE_TEXT);
    EXPECT_TRUE(cursor->getValue(2).isNull());
    EXPECT_TRUE(cursor->isNull(2));
    EXPECT_TRUE(cursor->getString(2).isNull());
    EXPECT_STREQ(cursor->getString(1).c_str(), "4.5");
    EXPECT_EQ(cursor->getInt(0), 4);
    // In pass 0 this is the first call, made after a row has already been read; in pass 1 the rows
    // are cached already.
    EXPECT_TRUE(cursor->cacheRows()); /* a second call answers true at once */
    cursor->release();
  }
  // The unknown column is found when the query is opened, so there is no cursor to release.
  EXPECT_EQ(repo_->openQuery(false, VqbString("SELECT nothing FROM R"), 0), nullptr);
  EXPECT_FALSE(repo_->getLastError().isEmpty());
}

TEST_F(ReposSqlite, HistoricMetricTables) {
  create();
  const int text[] = {VQB_TYPE_TEXT}, integer[] = {VQB_TYPE_INT}, real[] = {VQB_TYPE_REAL};
  const int sizes[] = {40}, odd[] = {7};
  ASSERT_TRUE(repo_->createStandardMetricTable(12, 1, text, sizes, 1, integer, sizes))
      << repo_->getLastError().c_str();
  // SQLite keeps the text of the CREATE statement, so this comparison includes its spacing. The
  // size 40 does not appear: a text column is plain TEXT.
  EXPECT_EQ(sql("SELECT sql FROM sqlite_master WHERE name='HSM12'"),
            "CREATE TABLE \"HSM12\" (FIELDIDX integer , GRPFLD1 TEXT, SM1 INTEGER)");
  ASSERT_TRUE(repo_->createCustomMetricTable(12, 1, text, sizes, 1, real, sizes));
  EXPECT_EQ(sql("SELECT sql FROM sqlite_master WHERE name='HCM12'"),
            "CREATE TABLE \"HCM12\" (GRPFLD1 TEXT,CM1 FLOAT)");
  ASSERT_TRUE(repo_->createStandardMetricIndexes(12, 1));
  ASSERT_TRUE(repo_->createCustomMetricIndexes(12, 1));
  // An index is named after its table and column, so its first five characters are the table
  // expected: "HSM12_FIELDIDX_idx" gives "HSM12".
  for (const char* index : {"HSM12_FIELDIDX_idx", "HSM12_GRPFLD1_idx", "HCM12_GRPFLD1_idx"})
    EXPECT_EQ(sql(std::string("SELECT tbl_name FROM sqlite_master WHERE type='index' AND name='") + index + "'"),
              std::string(index).substr(0, 5))
        << index;
  /* a second index of the same name fails with the table's name */
  EXPECT_FALSE(repo_->createStandardMetricIndexes(12, 1));
  EXPECT_TRUE(starts_with(repo_->getLastError(), "Monitor Repository 1063:"));
  EXPECT_NE(repo_->getLastError().str().find("HSM12"), std::string::npos);
  /* a text group value stays a text */
  VqbDatavar group;
  group.assign("007");
  ASSERT_TRUE(repo_->execute(false, VqbString("INSERT INTO \"HSM12\" VALUES (0, ?, 1)"), nullptr, 1, &group));
  DmonCursor* c = repo_->openQuery(false, VqbString("SELECT GRPFLD1 FROM \"HSM12\""), 0);
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->next(), 1);
  EXPECT_STREQ(c->getString(0).c_str(), "007");
  EXPECT_EQ(c->getValue(0).type(), VQB_TYPE_TEXT);
  c->release();

  /* no metric creates nothing; an odd code fails and creates nothing */
  EXPECT_TRUE(repo_->createStandardMetricTable(13, 1, text, sizes, 0, integer, sizes));
  EXPECT_FALSE(repo_->createStandardMetricTable(14, 1, odd, sizes, 1, integer, sizes));
  EXPECT_EQ(repo_->getLastError(), message(1062));
  // 0 and 6 lie just outside the valid codes 1 to 5, and -1 is negative.
  for (int code : {0, 6, -1}) {
    const int codes[] = {code};
    EXPECT_FALSE(repo_->createCustomMetricTable(14, 1, text, sizes, 1, codes, sizes)) << code;
  }
  // Covers the table without metrics, which answered true, and those with odd codes, which failed:
  // none of them may exist.
  EXPECT_EQ(sql("SELECT count(*) FROM sqlite_master WHERE name IN ('HSM13', 'HSM14', 'HCM14')"), "0");
  /* the extreme grouping ids and sizes */
  const int big[] = {INT_MAX}, none[] = {0};
  EXPECT_TRUE(repo_->createStandardMetricTable(0, 1, text, none, 1, integer, big));
  EXPECT_TRUE(repo_->createStandardMetricTable(INT_MAX, 0, text, big, 1, real, none));
  EXPECT_EQ(sql("SELECT count(*) FROM sqlite_master WHERE name IN ('HSM0', 'HSM2147483647')"), "2");
  // No custom table was created for this id, but with 0 group fields there is no column to index,
  // so the call succeeds.
  EXPECT_TRUE(repo_->createCustomMetricIndexes(INT_MAX, 0));

  /* drops: indexes go with their table; a missing table answers true */
  EXPECT_TRUE(repo_->dropStandardMetricIndexes(12));
  EXPECT_TRUE(repo_->dropCustomMetricIndexes(12));
  EXPECT_TRUE(repo_->dropStandardMetricTable(12));
  EXPECT_TRUE(repo_->dropCustomMetricTable(12));
  // The pattern catches the two tables as well as their indexes. HSM2147483647 still exists but
  // does not contain "12", so it does not disturb the count.
  EXPECT_EQ(sql("SELECT count(*) FROM sqlite_master WHERE name LIKE '%12%'"), "0");
  EXPECT_TRUE(repo_->dropStandardMetricTable(99));
  EXPECT_TRUE(repo_->dropCustomMetricTable(99));
  /* a drop inside an open transaction cannot VACUUM; a missing table runs
  ** neither DROP nor VACUUM and still answers true there */
  ASSERT_TRUE(repo_->beginTransaction());
  EXPECT_TRUE(repo_->dropStandardMetricTable(98));
  // HSM0 was created above, so here DROP does run and the VACUUM after it fails inside the
  // transaction.
  EXPECT_FALSE(repo_->dropStandardMetricTable(0));
  ASSERT_TRUE(repo_->endTransaction(false));
}

TEST_F(ReposSqlite, HistoricGroupFieldsAreCountedFromTheirMetaRow) {
  create();
  ASSERT_TRUE(repo_->execute(false,
      VqbString("INSERT INTO \"HGMETA\" (HGM_ID, EX_ID, GRP1, GRP2, GRP3, TYPE1, TYPE2, TYPE3) "
                "VALUES (5, 1, 'a', 'b', 'c', 'S40', 'I', 'D')"), nullptr, 0));
  // GRP2 and TYPE2 stay NULL here. The count expected below is 1 and not 2, because counting stops
  // at the first empty group field and GRP3 is not reached.
  ASSERT_TRUE(repo_->execute(false,
      VqbString("INSERT INTO \"HGMETA\" (HGM_ID, EX_ID, GRP1, GRP3) VALUES (6, 1, 'a', 'c')"), nullptr, 0));
  struct { int grouping, count; } cases[] = {{5, 3}, {6, 1}, {7, 0}};
  for (const auto& c : cases) {
    // Starts at -1 so that a count of 0, as for grouping 7, which has no row, must come from the
    // call.
    int count = -1;
    EXPECT_TRUE(repo_->countHistoricGroupFields(c.grouping, &count)) << c.grouping;
    EXPECT_EQ(count, c.count) << c.grouping;
  }
  // Without the table the count cannot be read. The call must then return false, set the count to
  // 0 and leave message 1096 as the last error.
  ASSERT_TRUE(repo_->execute(false, VqbString("DROP TABLE \"HGMETA\""), nullptr, 0));
  int count = -1;
  EXPECT_FALSE(repo_->countHistoricGroupFields(5, &count));
  EXPECT_EQ(count, 0);
  EXPECT_EQ(repo_->getLastError(), message(1096));
}

}  // namespace
