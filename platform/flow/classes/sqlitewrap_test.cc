/* Tests of the SQLite wrapper against real files: every operation of the
** database, statement and cursor, create on an existing file, the three
** answers of next, 64-bit values, the file mode and the discarding close,
** the ways of opening a file, the caller's busy time-out against a lock
** held by another process, and blobs. */
#include "sqlitewrap.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "tempdir_testing.h"

namespace {

class SqliteWrapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = tmp_.path();
    path_ = dir_ + "/a.db";
  }
  vqtest::TempDir tmp_{"sqlw_test"};
  std::string dir_, path_;
};

TEST_F(SqliteWrapTest, CreateOpenAndCloseWithOrWithoutDiscard) {
  VqbString error;
  SqlwDatabase* db = createSqliteDatabase(path_.c_str(), 0, &error);
  ASSERT_NE(db, nullptr) << error.c_str();
  struct stat st;
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_TRUE(db->execute("CREATE TABLE t (a INTEGER, b TEXT)"));
  db->close();

  /* Create refuses an existing file and leaves it alone. */
  EXPECT_EQ(createSqliteDatabase(path_.c_str(), 0, &error), nullptr);
  EXPECT_NE(std::string(error.c_str()).find("exists"), std::string::npos) << error.c_str();

  db = openSqliteDatabase(path_.c_str(), &error);
  ASSERT_NE(db, nullptr) << error.c_str();
  EXPECT_TRUE(db->execute("INSERT INTO t VALUES (1, 'x')"));
  db->close(true);
  EXPECT_NE(access(path_.c_str(), F_OK), 0);

  /* Open does not make a file that is not there. */
  error.setNull();
  EXPECT_EQ(openSqliteDatabase(path_.c_str(), &error), nullptr);
  EXPECT_FALSE(error.isEmpty());
  EXPECT_NE(access(path_.c_str(), F_OK), 0);
}

TEST_F(SqliteWrapTest, DatabaseExecuteQueryPrepareAndErrors) {
  VqbString error;
  SqlwDatabase* db = createSqliteDatabase(path_.c_str(), 0, &error);
  ASSERT_NE(db, nullptr);
  ASSERT_TRUE(db->execute("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT); INSERT INTO t (v) VALUES ('a');"
                          "INSERT INTO t (v) VALUES ('b')"));
  EXPECT_EQ(db->lastInsertRowId(), 2);
  EXPECT_FALSE(db->execute("INSERT INTO missing VALUES (1)"));
  EXPECT_NE(std::string(db->lastError()).find("missing"), std::string::npos);

  /* Stepping form: rows, the end, and rewind. */
  SqlwCursor* c = db->query("SELECT id, v FROM t ORDER BY id");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->rowCount(), -1);
  ASSERT_EQ(c->next(), SQLW_ROW);
  EXPECT_EQ(c->int32(0), 1);
  EXPECT_STREQ(c->text(1), "a");
  ASSERT_EQ(c->next(), SQLW_ROW);
  EXPECT_STREQ(c->text(1), "b");
  EXPECT_EQ(c->next(), SQLW_END);
  EXPECT_EQ(c->next(), SQLW_END);
  ASSERT_TRUE(c->rewind());
  ASSERT_EQ(c->next(), SQLW_ROW);
  EXPECT_EQ(c->text(5), nullptr);
  c->release();

  /* All-rows form: the count, the rows, and rewind. */
  int64_t count = -5;
  c = db->queryAll("SELECT v FROM t ORDER BY id", &count);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(c->rowCount(), 2);
  EXPECT_EQ(c->text(0), nullptr); /* before the first row */
  ASSERT_EQ(c->next(), SQLW_ROW);
  ASSERT_EQ(c->next(), SQLW_ROW);
  EXPECT_STREQ(c->text(0), "b");
  EXPECT_EQ(c->next(), SQLW_END);
  ASSERT_TRUE(c->rewind());
  ASSERT_EQ(c->next(), SQLW_ROW);
  EXPECT_STREQ(c->text(0), "a");
  c->release();

  EXPECT_EQ(db->query("SELEKT 1"), nullptr);
  EXPECT_NE(std::string(db->lastError()).find("syntax"), std::string::npos);
  EXPECT_EQ(db->queryAll("SELECT * FROM missing", &count), nullptr);
  EXPECT_EQ(db->prepare("UPDATE missing SET a = 1"), nullptr);
  EXPECT_NE(std::string(db->lastError()).find("missing"), std::string::npos);
  db->close();
}

TEST_F(SqliteWrapTest, StatementBindsExecutesAndQueries) {
  VqbString error;
  SqlwDatabase* db = createSqliteDatabase(path_.c_str(), 0, &error);
  ASSERT_NE(db, nullptr);
  ASSERT_TRUE(db->execute("CREATE TABLE t (a INTEGER, b INTEGER, c TEXT, d TEXT)"));
  SqlwStatement* ins = db->prepare("INSERT INTO t VALUES (?, ?, ?, ?)");
  ASSERT_NE(ins, nullptr);
  const int64_t big = (int64_t)1 << 40 | 12345; /* above 2^32 */
  ASSERT_TRUE(ins->bindInt32(0, -7));
  ASSERT_TRUE(ins->bindInt64(1, big));
  ASSERT_TRUE(ins->bindText(2, "it's \"quoted\"; DROP TABLE t"));
  ASSERT_TRUE(ins->bindNull(3));
  int64_t changed = 0;
  ASSERT_TRUE(ins->execute(&changed));
  EXPECT_EQ(changed, 1);
  ASSERT_TRUE(ins->bindInt32(0, 2));
  ASSERT_TRUE(ins->execute());
  EXPECT_FALSE(ins->bindInt32(4, 1)); /* there are four parameters, 0 to 3 */
  EXPECT_FALSE(std::string(ins->lastError()).empty());
  ins->release();

  SqlwStatement* upd = db->prepare("UPDATE t SET d = 'x' WHERE b = ?");
  ASSERT_NE(upd, nullptr);
  ASSERT_TRUE(upd->bindInt64(0, big));
  ASSERT_TRUE(upd->execute(&changed));
  EXPECT_EQ(changed, 2);
  upd->release();

  SqlwStatement* sel = db->prepare("SELECT a, b, c, d FROM t WHERE a = ?");
  ASSERT_NE(sel, nullptr);
  ASSERT_TRUE(sel->bindInt32(0, -7));
  SqlwCursor* c = sel->query();
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->next(), SQLW_ROW);
  EXPECT_EQ(c->int32(0), -7);
  EXPECT_EQ(c->int64(1), big);
  EXPECT_STREQ(c->text(2), "it's \"quoted\"; DROP TABLE t");
  EXPECT_STREQ(c->text(3), "x");
  EXPECT_EQ(c->next(), SQLW_END);
  c->release();
  /* The statement runs again with another bound value, all-rows form. */
  ASSERT_TRUE(sel->bindInt32(0, 2));
  int64_t count = 0;
  c = sel->queryAll(&count);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(count, 1);
  ASSERT_EQ(c->next(), SQLW_ROW);
  EXPECT_EQ(c->int64(1), big);
  EXPECT_EQ(c->int32(0), 2);
  c->release();
  sel->release();

  /* A failing execute gives the statement's text. */
  ASSERT_TRUE(db->execute("CREATE TABLE u (k INTEGER PRIMARY KEY)"));
  SqlwStatement* dup = db->prepare("INSERT INTO u VALUES (?)");
  ASSERT_TRUE(dup->bindInt32(0, 1));
  ASSERT_TRUE(dup->execute());
  EXPECT_FALSE(dup->execute());
  EXPECT_NE(std::string(dup->lastError()).find("UNIQUE"), std::string::npos) << dup->lastError();
  dup->release();
  db->close();
}

TEST_F(SqliteWrapTest, NextAnswersTwoOnAFailingStep) {
  VqbString error;
  SqlwDatabase* db = createSqliteDatabase(path_.c_str(), 0, &error);
  ASSERT_NE(db, nullptr);
  /* abs() of the smallest integer fails at run time, on the second row. */
  ASSERT_TRUE(db->execute("CREATE TABLE t (v INTEGER); INSERT INTO t VALUES (1); "
                          "INSERT INTO t VALUES (-9223372036854775808)"));
  SqlwCursor* c = db->query("SELECT abs(v) FROM t ORDER BY rowid");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->next(), SQLW_ROW);
  EXPECT_EQ(c->next(), SQLW_FAIL);
  EXPECT_NE(std::string(c->lastError()).find("overflow"), std::string::npos) << c->lastError();
  c->release();
  int64_t count = 0;
  EXPECT_EQ(db->queryAll("SELECT abs(v) FROM t", &count), nullptr);
  EXPECT_NE(std::string(db->lastError()).find("overflow"), std::string::npos);
  db->close(true);
}

TEST_F(SqliteWrapTest, AFileThatIsNotADatabaseFailsWithAText) {
  FILE* f = fopen(path_.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fputs("this is not a database file, but it is long enough to have a header of a hundred bytes........"
        "................................",
        f);
  fclose(f);
  VqbString error;
  SqlwDatabase* db = openSqliteDatabase(path_.c_str(), &error);
  ASSERT_NE(db, nullptr); /* SQLite reads the header on first use */
  EXPECT_FALSE(db->execute("CREATE TABLE t (a)"));
  EXPECT_NE(std::string(db->lastError()).find("not a database"), std::string::npos) << db->lastError();
  db->close();
}

}  // namespace

namespace {

TEST_F(SqliteWrapTest, RealsColumnsNullsAndTheOpenWithoutAnErrorArgument) {
  VqbString error;
  SqlwDatabase* db = createSqliteDatabase(path_.c_str(), 0, &error);
  ASSERT_NE(db, nullptr) << error.c_str();
  ASSERT_TRUE(db->execute("CREATE TABLE t(i INTEGER, r REAL, s TEXT)"));
  SqlwStatement* insert = db->prepare("INSERT INTO t VALUES(?,?,?)");
  ASSERT_NE(insert, nullptr);
  ASSERT_TRUE(insert->bindInt64(0, 7) && insert->bindReal(1, 0.25) && insert->bindText(2, "x"));
  ASSERT_TRUE(insert->execute());
  ASSERT_TRUE(insert->bindNull(0) && insert->bindNull(1) && insert->bindNull(2));
  ASSERT_TRUE(insert->execute());
  insert->release();
  int64_t changed = -1;
  ASSERT_TRUE(db->execute("UPDATE t SET s = 'y'", &changed));
  EXPECT_EQ(changed, 2);

  SqlwCursor* c = db->query("SELECT i, r, s FROM t ORDER BY i IS NULL");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->columnCount(), 3);
  EXPECT_STREQ(c->columnName(1), "r");
  EXPECT_EQ(c->columnName(3), nullptr);
  ASSERT_EQ(c->next(), SQLW_ROW);
  struct { int column; int type; } types[] = {{0, 1}, {1, 2}, {2, 3}, {3, 5}};
  for (const auto& t : types) EXPECT_EQ(c->columnType(t.column), t.type) << t.column;
  EXPECT_DOUBLE_EQ(c->real(1), 0.25);
  EXPECT_FALSE(c->isNull(0));
  ASSERT_EQ(c->next(), SQLW_ROW);
  EXPECT_TRUE(c->isNull(0) && c->isNull(1) && !c->isNull(2));
  EXPECT_EQ(c->real(1), 0.0);
  EXPECT_EQ(c->next(), SQLW_END);
  c->release();

  double value = 0;
  EXPECT_EQ(db->singleReal("SELECT r FROM t WHERE i = 7", &value), SQLW_ROW);
  EXPECT_DOUBLE_EQ(value, 0.25);
  EXPECT_EQ(db->singleReal("SELECT r FROM t WHERE i = 8", &value), SQLW_END);
  EXPECT_EQ(db->singleReal("SELECT nothing FROM t", &value), SQLW_FAIL);
  EXPECT_NE(std::string(db->lastError()).find("nothing"), std::string::npos);
  db->close();

  /* the open without an error argument keeps the thread's reason */
  SqlwDatabase* again = openSqliteDatabase(path_.c_str());
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(getSqliteErrorMessage().isEmpty());
  again->close();
  EXPECT_EQ(openSqliteDatabase((dir_ + "/missing.db").c_str()), nullptr);
  EXPECT_NE(getSqliteErrorMessage().str().find("missing.db"), std::string::npos);
}

}  // namespace

namespace {

/* Makes a database at path with one row in t, through the plain open. */
void make_database(const std::string& path) {
  VqbString error;
  SqlwDatabase* db = createSqliteDatabase(path.c_str(), 0, &error);
  ASSERT_NE(db, nullptr) << error.c_str();
  ASSERT_TRUE(db->execute("CREATE TABLE t (v TEXT); INSERT INTO t VALUES ('kept')"));
  db->close();
}

/* The one value of t, or "" when the database cannot be read. */
std::string stored_value(SqlwDatabase* db) {
  SqlwCursor* c = db->query("SELECT v FROM t");
  if (c == nullptr) return "";
  std::string value = c->next() == SQLW_ROW && c->text(0) != nullptr ? c->text(0) : "";
  c->release();
  return value;
}

TEST_F(SqliteWrapTest, OpenFileModesOnAMissingAndAnExistingFile) {
  const mode_t mask = umask(022);
  umask(mask);
  const std::string existing = dir_ + "/existing.db";
  make_database(existing);
  struct Case {
    int mode;
    bool missing_opens;  /* on a file that is not there: opens, making it */
    unsigned made_mode;  /* the mode of the file it made */
    bool existing_opens; /* on an existing database */
    bool writes;         /* a write succeeds once open */
    const char* missing; /* part of the reason of a failed open of the missing file */
    const char* refusal; /* part of the reason of a failed open of the existing one, or of a failed write */
  } cases[] = {
      {SQLW_OPEN_READWRITE, false, 0, true, true, "unable to open", ""},
      {SQLW_OPEN_READONLY, false, 0, true, false, "unable to open", "readonly"},
      {SQLW_OPEN_CREATE, true, 0644u & ~(unsigned)mask, true, true, "", ""},
      {SQLW_OPEN_NEW, true, 0600u, false, true, "", "exists"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    std::string reason;
    const std::string missing = dir_ + "/missing" + std::to_string(c.mode) + ".db";
    SqlwDatabase* db = openSqliteFile(missing.c_str(), c.mode, 0, &reason);
    ASSERT_EQ(db != nullptr, c.missing_opens) << reason;
    struct stat st;
    if (c.missing_opens) {
      ASSERT_EQ(stat(missing.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, c.made_mode);
      EXPECT_TRUE(db->execute("CREATE TABLE t (v TEXT)")) << db->lastError();
      db->close();
    } else {
      EXPECT_NE(reason.find(c.missing), std::string::npos) << reason;
      EXPECT_EQ(reason.find(missing), std::string::npos) << "the reason is bare: " << reason;
      EXPECT_NE(stat(missing.c_str(), &st), 0) << "no file is made";
    }

    reason.clear();
    db = openSqliteFile(existing.c_str(), c.mode, 0, &reason);
    ASSERT_EQ(db != nullptr, c.existing_opens) << reason;
    if (db == nullptr) {
      EXPECT_NE(reason.find(c.refusal), std::string::npos) << reason;
    } else {
      EXPECT_EQ(stored_value(db), "kept");
      EXPECT_EQ(db->execute("UPDATE t SET v = 'kept'"), c.writes);
      if (!c.writes) {
        EXPECT_NE(std::string(db->lastError()).find(c.refusal), std::string::npos) << db->lastError();
      }
      db->close();
    }
  }
  /* The refused new file left the existing database as it was. */
  SqlwDatabase* db = openSqliteDatabase(existing.c_str(), nullptr);
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(stored_value(db), "kept");
  db->close();

  std::string reason;
  EXPECT_EQ(openSqliteFile("", SQLW_OPEN_CREATE, 0, &reason), nullptr);
  EXPECT_FALSE(reason.empty());
  EXPECT_EQ(openSqliteFile(existing.c_str(), 99, 0, &reason), nullptr);
  EXPECT_FALSE(reason.empty());
}

/* Holds the write lock of path in a child process for hold_ms: the child's
** pid once the child holds it, -1 when it could not take it. */
pid_t hold_write_lock(const std::string& path, int hold_ms) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    SqlwDatabase* db = openSqliteDatabase(path.c_str(), nullptr);
    char held = db != nullptr && db->execute("BEGIN IMMEDIATE; INSERT INTO t VALUES ('child')") ? 'y' : 'n';
    if (write(fds[1], &held, 1) != 1) _exit(2);
    usleep((useconds_t)hold_ms * 1000);
    bool ok = held == 'y' && db->execute("COMMIT");
    _exit(ok ? 0 : 1);
  }
  close(fds[1]);
  char held = 'n';
  ssize_t n = pid > 0 ? read(fds[0], &held, 1) : -1;
  close(fds[0]);
  if (pid > 0 && (n != 1 || held != 'y')) {
    waitpid(pid, nullptr, 0);
    return -1;
  }
  return pid;
}

int64_t now_ms() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (int64_t)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

TEST_F(SqliteWrapTest, TheCallersBusyTimeOutIsTheOneWaitedAndTheDefaultStaysTenSeconds) {
  make_database(path_);
  /* Another process holds the write lock for two seconds; the caller's
  ** wait of 0.3 s gives up after it, before the lock goes. */
  pid_t holder = hold_write_lock(path_, 2000);
  ASSERT_GT(holder, 0);
  std::string reason;
  SqlwDatabase* brief = openSqliteFile(path_.c_str(), SQLW_OPEN_READWRITE, 300, &reason);
  ASSERT_NE(brief, nullptr) << reason;
  int64_t start = now_ms();
  EXPECT_FALSE(brief->execute("INSERT INTO t VALUES ('brief')"));
  int64_t waited = now_ms() - start;
  EXPECT_NE(std::string(brief->lastError()).find("locked"), std::string::npos) << brief->lastError();
  EXPECT_GE(waited, 250);
  EXPECT_LT(waited, 2000);
  brief->close();
  int status = -1;
  ASSERT_EQ(waitpid(holder, &status, 0), holder);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  /* The plain open keeps waiting up to ten seconds: it outlasts a lock held
  ** for one and a half. */
  holder = hold_write_lock(path_, 1500);
  ASSERT_GT(holder, 0);
  SqlwDatabase* patient = openSqliteDatabase(path_.c_str(), nullptr);
  ASSERT_NE(patient, nullptr);
  EXPECT_TRUE(patient->execute("INSERT INTO t VALUES ('patient')")) << patient->lastError();
  int64_t rows = 0;
  SqlwCursor* c = patient->queryAll("SELECT v FROM t", &rows);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(rows, 4); /* kept, the two children's and the patient one */
  c->release();
  patient->close();
  ASSERT_EQ(waitpid(holder, &status, 0), holder);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(SqliteWrapTest, BlobsKeepEveryByteInBothCursorForms) {
  make_database(path_);
  SqlwDatabase* db = openSqliteDatabase(path_.c_str(), nullptr);
  ASSERT_NE(db, nullptr);
  ASSERT_TRUE(db->execute("CREATE TABLE b (k INTEGER, v BLOB)"));
  SqlwStatement* ins = db->prepare("INSERT INTO b VALUES (?, ?)");
  ASSERT_NE(ins, nullptr);
  const char bytes[] = {'a', '\0', 'b', '\xff', '\0'};
  struct {
    int key;
    const void* data;
    int64_t size;
    int type;          /* storage class read back */
    int64_t read_size; /* size read back */
  } cases[] = {
      {1, bytes, (int64_t)sizeof bytes, SQLW_BLOB, (int64_t)sizeof bytes},
      {2, nullptr, 0, SQLW_BLOB, 0}, /* empty, not NULL */
      {3, nullptr, 7, SQLW_BLOB, 0}, /* no data: nothing read past it */
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(ins->bindInt32(0, c.key));
    ASSERT_TRUE(ins->bindBlob(1, c.data, c.size)) << ins->lastError();
    ASSERT_TRUE(ins->execute()) << ins->lastError();
  }
  ASSERT_TRUE(ins->bindInt32(0, 4) && ins->bindNull(1) && ins->execute());
  ins->release();

  SqlwCursor* c = db->query("SELECT v FROM b ORDER BY k");
  ASSERT_NE(c, nullptr);
  for (const auto& want : cases) {
    SCOPED_TRACE(want.key);
    ASSERT_EQ(c->next(), SQLW_ROW);
    EXPECT_EQ(c->columnType(0), want.type);
    int64_t size = -1;
    const void* data = c->blob(0, &size);
    ASSERT_EQ(size, want.read_size);
    if (size > 0) {
      EXPECT_EQ(memcmp(data, bytes, (size_t)size), 0);
    }
  }
  ASSERT_EQ(c->next(), SQLW_ROW);
  int64_t size = -1;
  EXPECT_EQ(c->blob(0, &size), nullptr);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(c->blob(3, &size), nullptr);
  c->release();

  int64_t count = 0;
  c = db->queryAll("SELECT v FROM b WHERE k = 1", &count);
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->next(), SQLW_ROW);
  const void* data = c->blob(0, &size);
  ASSERT_EQ(size, (int64_t)sizeof bytes);
  EXPECT_EQ(memcmp(data, bytes, sizeof bytes), 0);
  c->release();
  db->close();
}

}  // namespace
