/* Tests of the work-table library: managers and their store files (made at
** once, opened at their first table), keys and
** names refused before SQL or a path, tables written and read back through
** URIs with mappings and row limits, copies, appends by column name, name
** locks and two writers across processes, the busy time-out, and the URI
** texts. */
#include "worktable.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "cfgfile.h"
#include "sqlitewrap.h"
#include "tempdir_testing.h"

namespace {

// GoogleTest builds a new fixture object for each test, so each one works in the directory of its
// own tmp_. The helpers hand out raw pointers: nothing is released on teardown, so the test itself
// must release() managers and tables and close() cursors.
class WorkTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = tmp_.path();
  }

  // An empty dirs means dir_, so a test of the empty directory list has to call vqwtCreateManager
  // itself. A failure is only recorded here and null is returned, which is why callers assert on
  // the result before they use it.
  VqWorkTableManager* manager(const char* key = "k1", std::string dirs = "") {
    VqbString error;
    VqWorkTableManager* m = vqwtCreateManager(key, (dirs.empty() ? dir_ : dirs).c_str(), &error);
    EXPECT_NE(m, nullptr) << error.c_str();
    return m;
  }

  /* A finished table of the given columns and rows "<column><row>". */
  VqbString makeTable(VqWorkTableManager* m, std::vector<const char*> columns, int rows) {
    VqbString error;
    VqWorkTable* t = m->createTable((int)columns.size(), &error);
    EXPECT_NE(t, nullptr) << error.c_str();
    // An ASSERT cannot be used in a function that returns a value, so the null case leaves by hand
    // and the caller gets an empty URI.
    if (t == nullptr) return VqbString();
    for (size_t i = 0; i < columns.size(); i++) EXPECT_TRUE(t->setColumn((int)i, columns[i], VQWT_TYPE_TEXT));
    std::vector<VqbDatavar> values(columns.size());
    for (int r = 0; r < rows; r++) {
      // With the columns "A" and "B", row 2 becomes "A2" and "B2", so a cell read back tells both
      // its source column and its row.
      for (size_t i = 0; i < columns.size(); i++) values[i].assign((std::string(columns[i]) + std::to_string(r)).c_str());
      EXPECT_TRUE(t->appendRow(values.data())) << t->lastError().c_str();
    }
    // Rows are committed by the thousand; without finish() the rest of a batch would not yet be
    // visible to other connections.
    EXPECT_TRUE(t->finish()) << t->lastError().c_str();
    // Taken before release(), since t must not be touched after it.
    VqbString uri = t->uri();
    t->release();
    return uri;
  }

  /* Every row of a cursor, cells joined with ','. */
  static std::vector<std::string> rowsOf(VqWorkTableCursor* c) {
    // The cursor is read to its end but left open, so the caller still has to close it.
    std::vector<std::string> rows;
    std::vector<VqbDatavar> row((size_t)c->columnCount());
    int rc;
    while ((rc = c->fetch(row.data())) == 1) {
      std::string line;
      // A cell that never got a value comes out as empty text, as in "A0,,C0".
      for (size_t i = 0; i < row.size(); i++) line += (i ? "," : "") + std::string(row[i].text());
      rows.push_back(line);
    }
    // fetch() gives 1 for a row and 0 at the end. Without this check a read that failed halfway
    // would look like a shorter table.
    EXPECT_EQ(rc, 0) << c->lastError().c_str();
    return rows;
  }

  vqtest::TempDir tmp_{"wt_test"};
  std::string dir_;
};

TEST_F(WorkTableTest, ManagerMakesAPrivateStoreAndRefusesBadKeys) {
  VqWorkTableManager* m = manager("k1");
  ASSERT_NE(m, nullptr);
  struct stat st;
  ASSERT_EQ(stat((dir_ + "/k1.vqwt").c_str(), &st), 0);
  // The mask drops the file type bits of st_mode and leaves the permissions: read and write for
  // the owner, nothing for anyone else.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_STREQ(m->key().c_str(), "k1");
  EXPECT_EQ(m->directories().str(), dir_);
  m->release();

  // The key becomes part of a file name, so the list covers path steps, a leading dot, quotes, the
  // empty key and one far too long for a file name.
  const std::string longKey(4096, 'k');
  for (const char* key : {"../x", "", ".x", "a/b", "..", "a\"b", "a'b", "x;y", longKey.c_str()}) {
    VqbString error;
    EXPECT_EQ(vqwtCreateManager(key, dir_.c_str(), &error), nullptr) << key;
    EXPECT_NE(error.str().find("is not allowed"), std::string::npos) << error.c_str();
  }
  // With no error string to fill, the refusal has to show in the null result alone.
  EXPECT_EQ(vqwtCreateManager(nullptr, dir_.c_str(), nullptr), nullptr);
  /* Only the store of "k1" is there. */
  EXPECT_EQ(system(("test \"$(ls -A '" + dir_ + "' | grep -v '^k1\\.vqwt')\" = ''").c_str()), 0);
}

TEST_F(WorkTableTest, AStoreIsOpenedAtItsFirstTableByAnyOfItsManagers) {
  VqWorkTableManager* first = manager("lazy");
  // Both managers are made before any table exists, so neither has had a reason to open the store
  // yet.
  VqWorkTableManager* second = manager("lazy");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  /* Made and private, but nothing written yet: no journal, no WAL. */
  struct stat st;
  ASSERT_EQ(stat((dir_ + "/lazy.vqwt").c_str(), &st), 0);
  // SQLite takes an empty file as a valid empty database, so the file can be made first and opened
  // later.
  EXPECT_EQ(st.st_size, 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The whole listing is compared with one name, so a journal or any other extra file would make
  // the strings differ.
  EXPECT_EQ(system(("test \"$(ls -A '" + dir_ + "')\" = lazy.vqwt").c_str()), 0);
  /* The second writes a table; the first, opening the store only now, reads it. */
  VqbString uri = makeTable(second, {"A", "B"}, 3);
  VqbString error;
  // This is the first call on this manager since it was made, so the store is opened here, after
  // the other manager has already filled it.
  VqWorkTableCursor* c = first->openCursor(uri.c_str(), 0, &error);
  ASSERT_NE(c, nullptr) << error.c_str();
  EXPECT_EQ(rowsOf(c), (std::vector<std::string>{"A0,B0", "A1,B1", "A2,B2"}));
  c->close();
  first->release();
  second->release();
  /* A manager made afterwards opens the store that holds tables at once. */
  VqWorkTableManager* third = manager("lazy");
  ASSERT_NE(third, nullptr);
  c = third->openCursor(uri.c_str(), 0, &error);
  ASSERT_NE(c, nullptr) << error.c_str();
  EXPECT_EQ(rowsOf(c).size(), 3u);
  c->close();
  third->release();
  // SQLite deletes its -wal and -shm files when the last connection closes, so this also shows
  // that no cursor or manager kept a connection open.
  EXPECT_EQ(system(("test \"$(ls -A '" + dir_ + "')\" = lazy.vqwt").c_str()), 0) << "the WAL went with the last connection";
}

TEST_F(WorkTableTest, RemovingAStoreTakesItsFilesAndLocksOnly) {
  VqbString error;
  VqWorkTableManager* m = vqwtCreateManager("gone", dir_.c_str(), &error);
  ASSERT_NE(m, nullptr) << error.c_str();
  VqWorkTableManager* kept = vqwtCreateManager("kept", dir_.c_str(), &error);
  ASSERT_NE(kept, nullptr) << error.c_str();
  // Both stores lock the same name, so the removal has to tell the lock files apart by the key in
  // front: gone.T1.lock must go and kept.T1.lock must stay.
  ASSERT_TRUE(m->lockName("T1"));
  ASSERT_TRUE(kept->lockName("T1"));
  // Releasing a manager gives its locks back but leaves the lock files on disk, as the check on
  // kept.T1.lock below shows. The removal therefore has lock files to delete.
  m->release();
  kept->release();
  ASSERT_TRUE(std::filesystem::exists(dir_ + "/gone.vqwt"));
  // The list may have more than one entry; the store is found in the first, and the second need
  // not exist.
  ASSERT_TRUE(vqwtRemoveStore("gone", (dir_ + ":/elsewhere").c_str(), &error)) << error.c_str();
  for (const char* file : {"gone.vqwt", "gone.vqwt-wal", "gone.vqwt-shm", "gone.T1.lock", "gone.vqwt-locks"})
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/" + file)) << file;
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/kept.vqwt"));
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/kept.T1.lock"));
  EXPECT_TRUE(vqwtRemoveStore("gone", dir_.c_str(), &error)) << "a store that is not there";
  EXPECT_FALSE(vqwtRemoveStore("../x", dir_.c_str(), &error));
  // An empty list is refused here, while vqwtCreateManager falls back to a temporary directory. A
  // removal has to be told where to look.
  EXPECT_FALSE(vqwtRemoveStore("gone", "", &error));
}

TEST_F(WorkTableTest, ManagerDirectoriesTempAndBadStores) {
  char err[256];
  /* No directories: BASE/TEMP; the list keeps its other entries. */
  ASSERT_EQ(vqb_cfg_set(vqbGetConfigOptions(), "BASE/TEMP", dir_.c_str(), err, sizeof err), 0);
  VqbString error;
  VqWorkTableManager* m = vqwtCreateManager("tmpk", "", &error);
  ASSERT_NE(m, nullptr) << error.c_str();
  EXPECT_EQ(m->directories().str(), dir_);
  m->release();
  EXPECT_EQ(access((dir_ + "/tmpk.vqwt").c_str(), F_OK), 0);
  /* Without BASE/TEMP: TMPDIR, as every program of the system takes it. */
  vqb_cfg_unset(vqbGetConfigOptions(), "BASE/TEMP");
  const char* was = getenv("TMPDIR");
  // setenv may invalidate the pointer from getenv, so the value is copied first. Afterwards the
  // old pointer serves only to tell whether the variable was set at all.
  std::string saved = was != nullptr ? was : "";
  // This local name hides the function system() for the rest of the test.
  std::string system = dir_ + "/system";
  std::filesystem::create_directories(system);
  setenv("TMPDIR", system.c_str(), 1);
  m = vqwtCreateManager("tmpk", nullptr, &error);
  // The environment is put back before the assertion, so that a failure here cannot leave TMPDIR
  // changed for the tests that follow.
  if (was != nullptr) setenv("TMPDIR", saved.c_str(), 1);
  else unsetenv("TMPDIR");
  ASSERT_NE(m, nullptr) << error.c_str();
  EXPECT_EQ(m->directories().str(), system);
  m->release();

  m = manager("two", dir_ + ":/nonexistent/second");
  ASSERT_NE(m, nullptr);
  // The list is kept as it was given although its second directory does not exist. The store is
  // made in the first one.
  EXPECT_EQ(m->directories().str(), dir_ + ":/nonexistent/second");
  m->release();

  // A missing first directory is an error, unlike the missing second one above: the store needs a
  // place to be made in.
  EXPECT_EQ(vqwtCreateManager("k", (dir_ + "/missing").c_str(), &error), nullptr);
  EXPECT_FALSE(error.isEmpty());

  FILE* f = fopen((dir_ + "/junk.vqwt").c_str(), "w");
  ASSERT_NE(f, nullptr);
  // An empty file would pass as a new store, so the file needs content. 200 bytes are more than
  // the 100-byte header of an SQLite file, and none of them form a valid one.
  fputs(std::string(200, 'x').c_str(), f);
  fclose(f);
  // The file is not empty, so it is opened while the manager is made and the error shows here, not
  // at the first table.
  EXPECT_EQ(vqwtCreateManager("junk", dir_.c_str(), &error), nullptr);
  EXPECT_NE(error.str().find("not a database"), std::string::npos) << error.c_str();

  if (geteuid() != 0) { /* root writes anywhere */
    std::string ro = dir_ + "/ro";
    // Mode 0500 lets the owner list and enter the directory but not create files in it.
    ASSERT_EQ(mkdir(ro.c_str(), 0500), 0);
    EXPECT_EQ(vqwtCreateManager("k", ro.c_str(), &error), nullptr);
    // The first letter is left out so that both "Permission" and "permission" match.
    EXPECT_NE(error.str().find("ermission"), std::string::npos) << error.c_str();
  }
}

TEST_F(WorkTableTest, ThousandRowsReadBackByURIInOrder) {
  VqWorkTableManager* m = manager();
  ASSERT_NE(m, nullptr);
  VqbString uri = makeTable(m, {"A", "B", "C"}, 1000);
  // rfind with position 0 can match only at the very start, which makes it a test for a prefix.
  ASSERT_EQ(uri.str().rfind("vqwt:WT_", 0), 0u) << uri.c_str();
  // 5 is the length of "vqwt:", so this cuts a URI without parameters down to the bare table name.
  // The other tests use the same step.
  const std::string name = uri.str().substr(5);
  EXPECT_EQ(name.size(), 3u + 32u);
  EXPECT_EQ(name.find_first_not_of("0123456789abcdef", 3), std::string::npos) << name;

  VqbString error;
  VqWorkTableCursor* c = m->openCursor(uri.c_str(), 7, &error);
  ASSERT_NE(c, nullptr) << error.c_str();
  ASSERT_EQ(c->columnCount(), 3);
  const char* names[] = {"A", "B", "C"};
  for (int i = 0; i < 3; i++) {
    VqbString n;
    int type = 0;
    ASSERT_TRUE(c->describeColumn(i, &n, &type));
    EXPECT_STREQ(n.c_str(), names[i]);
    EXPECT_EQ(type, VQWT_TYPE_TEXT);
  }
  // Index 3 is one past the last column. The call reports that by its result and has to cope with
  // null outputs.
  EXPECT_FALSE(c->describeColumn(3, nullptr, nullptr));
  int64_t count = 0;
  ASSERT_TRUE(c->rowCount(&count));
  EXPECT_EQ(count, 1000);
  // Counting the rows has not moved the cursor: the first fetch after rowCount() still gives row
  // 0.
  std::vector<std::string> rows = rowsOf(c);
  ASSERT_EQ(rows.size(), 1000u);
  for (int r = 0; r < 1000; r++) {
    std::string n = std::to_string(r);
    // Each row is compared by its position, so rows sorted as text, with A10 before A2, would
    // fail.
    ASSERT_EQ(rows[(size_t)r], "A" + n + ",B" + n + ",C" + n);
  }
  c->close();

  /* The same through a table object opened by name. */
  VqWorkTable* t = m->openTable(name.c_str(), 0, &error);
  ASSERT_NE(t, nullptr) << error.c_str();
  EXPECT_EQ(t->uri(), uri);
  EXPECT_EQ(t->name().str(), name);
  VqbString cname;
  // The starting values of -1 make sure that the zeros checked below were really written by
  // getColumn().
  int type = 0, length = -1, flags = -1;
  ASSERT_TRUE(t->getColumn(1, &cname, &type, &length, &flags));
  EXPECT_STREQ(cname.c_str(), "B");
  // makeTable() set VQWT_TYPE_TEXT, so this ties that constant to 4, the plain number which other
  // tests pass to setColumn().
  EXPECT_EQ(type, 4);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(flags, 0);
  EXPECT_FALSE(t->getColumn(3, &cname, &type, &length, &flags));
  VqbDatavar values[3];
  bool end = false;
  int read = 0;
  while (t->readRow(values, &end) && !end) read++;
  EXPECT_TRUE(end);
  EXPECT_EQ(read, 1000);
  t->release();
  m->release();
}

TEST_F(WorkTableTest, RowsAreWrittenInTransactionsOfAThousand) {
  VqWorkTableManager* writer = manager();
  VqWorkTableManager* reader = manager(); /* a connection of its own */
  ASSERT_NE(writer, nullptr);
  ASSERT_NE(reader, nullptr);
  VqbString error;
  VqWorkTable* t = writer->createTable(1, &error);
  ASSERT_NE(t, nullptr) << error.c_str();
  VqbDatavar v[1];
  v[0].assign("x");
  // Counts the rows that the second connection can see, which are the committed ones. A new cursor
  // is opened for each count, so that no earlier snapshot is read again.
  auto seen = [&]() -> int64_t {
    int64_t count = -1;
    VqWorkTableCursor* c = reader->openCursor(t->name().c_str(), 0, &error);
    EXPECT_NE(c, nullptr) << error.c_str();
    if (c != nullptr) {
      EXPECT_TRUE(c->rowCount(&count));
      c->close();
    }
    return count;
  };
  for (int r = 0; r < 999; r++) ASSERT_TRUE(t->appendRow(v));
  // The 999 rows are still in an open transaction. The cursor opens all the same, so the table
  // itself was committed when it was created.
  EXPECT_EQ(seen(), 0);
  ASSERT_TRUE(t->appendRow(v));
  // The 1000th row completes the batch and commits it without any call to finish().
  EXPECT_EQ(seen(), 1000);
  for (int r = 0; r < 5; r++) ASSERT_TRUE(t->appendRow(v));
  EXPECT_EQ(seen(), 1000);
  ASSERT_TRUE(t->finish());
  // finish() commits the incomplete batch: 1000 + 5 rows.
  EXPECT_EQ(seen(), 1005);
  t->release();
  reader->release();
  writer->release();
}

TEST_F(WorkTableTest, MappingAndRowLimitViews) {
  VqWorkTableManager* m = manager();
  ASSERT_NE(m, nullptr);
  VqbString uri = makeTable(m, {"A", "B", "C"}, 20);
  VqbString error;

  // A mapping reads target:source, so column B appears under the name X. Columns that no pair
  // names are left out of the view.
  VqWorkTableCursor* c = m->openCursor((uri.str() + "?map=X:B").c_str(), 0, &error);
  ASSERT_NE(c, nullptr) << error.c_str();
  ASSERT_EQ(c->columnCount(), 1);
  VqbString n;
  c->describeColumn(0, &n, nullptr);
  EXPECT_STREQ(n.c_str(), "X");
  std::vector<std::string> rows = rowsOf(c);
  ASSERT_EQ(rows.size(), 20u);
  EXPECT_EQ(rows[0], "B0");
  EXPECT_EQ(rows[19], "B19");
  c->close();

  /* Pair order, one source twice. */
  c = m->openCursor((uri.str() + "?map=Z:C&map=Y:A&map=W:A&first=10&count=5").c_str(), 0, &error);
  ASSERT_NE(c, nullptr) << error.c_str();
  int64_t count = 0;
  // The count is that of the view, not of the 20 rows in the table.
  ASSERT_TRUE(c->rowCount(&count));
  EXPECT_EQ(count, 5);
  rows = rowsOf(c);
  EXPECT_EQ(rows, (std::vector<std::string>{"C10,A10,A10", "C11,A11,A11", "C12,A12,A12", "C13,A13,A13",
                                            "C14,A14,A14"}));
  c->close();

  // With 20 rows, first=18 leaves rows 18 and 19, and first=19 with count=9 is cut to the one row
  // there is. A start past the end, such as 25, gives an empty view and no error.
  struct {
    const char* query;
    int64_t count;
    const char* firstRow;
  } limits[] = {{"?first=18", 2, "A18,B18,C18"}, {"?first=25", 0, nullptr}, {"?count=0", 0, nullptr},
                {"?first=19&count=9", 1, "A19,B19,C19"}};
  for (const auto& limit : limits) {
    c = m->openCursor((uri.str() + limit.query).c_str(), 0, &error);
    ASSERT_NE(c, nullptr) << error.c_str();
    ASSERT_TRUE(c->rowCount(&count));
    EXPECT_EQ(count, limit.count) << limit.query;
    rows = rowsOf(c);
    EXPECT_EQ((int64_t)rows.size(), limit.count) << limit.query;
    if (limit.firstRow) {
      EXPECT_EQ(rows.at(0), limit.firstRow);
    }
    c->close();
  }

  // The unknown source column is reported on opening, so a caller never gets a cursor that would
  // fail at its first fetch.
  EXPECT_EQ(m->openCursor((uri.str() + "?map=X:Q").c_str(), 0, &error), nullptr);
  EXPECT_NE(error.str().find("column Q is not in table"), std::string::npos) << error.c_str();
  // The manager keeps the same text that was given to the caller.
  EXPECT_EQ(m->lastError(), error);
  EXPECT_EQ(m->openTable((uri.str() + "?map=X:Q").c_str(), 0, &error), nullptr);

  /* A table opened through a view reads the view and cannot be written. */
  VqWorkTable* t = m->openTable((uri.str() + "?map=X:B&first=3&count=1").c_str(), 0, &error);
  ASSERT_NE(t, nullptr) << error.c_str();
  EXPECT_EQ(t->columnCount(), 1);
  // The URI names the whole view, so it can be used to open the same columns and rows again.
  EXPECT_EQ(t->uri().str(), uri.str() + "?map=X:B&first=3&count=1");
  VqbDatavar v[1];
  bool end = false;
  ASSERT_TRUE(t->readRow(v, &end));
  ASSERT_FALSE(end);
  EXPECT_STREQ(v[0].text(), "B3");
  ASSERT_TRUE(t->readRow(v, &end));
  EXPECT_TRUE(end);
  EXPECT_FALSE(t->appendRow(v));
  EXPECT_FALSE(t->setColumn(0, "Y", 4));
  t->release();

  /* A copy from a URI: limited, or the columns alone. */
  t = m->createTableFromURI(0, "k1", (uri.str() + "?first=10&count=5").c_str(), &error);
  ASSERT_NE(t, nullptr) << error.c_str();
  // The copy is read while t is still open and without a finish() on it: its rows are already
  // committed when createTableFromURI() returns.
  c = m->openCursor(t->name().c_str(), 0, &error);
  ASSERT_NE(c, nullptr);
  rows = rowsOf(c);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0], "A10,B10,C10");
  c->close();
  EXPECT_NE(t->uri(), uri);
  t->release();
  // With count=0 the columns are copied and no rows, which gives an empty table of the same
  // layout.
  t = m->createTableFromURI(0, "", (uri.str() + "?count=0").c_str(), &error);
  ASSERT_NE(t, nullptr) << error.c_str();
  EXPECT_EQ(t->columnCount(), 3);
  c = m->openCursor(t->uri().c_str(), 0, &error);
  ASSERT_TRUE(c->rowCount(&count));
  EXPECT_EQ(count, 0);
  EXPECT_EQ(c->columnCount(), 3);
  c->close();
  t->release();
  EXPECT_EQ(m->createTableFromURI(0, "k1", "vqwt:WT_nothere", &error), nullptr);
  EXPECT_NE(error.str().find("does not exist"), std::string::npos);
  m->release();
}

TEST_F(WorkTableTest, AppendMatchesColumnsByName) {
  VqWorkTableManager* m = manager();
  ASSERT_NE(m, nullptr);
  VqbString dest = makeTable(m, {"A", "B", "C"}, 2);
  // The source has its columns in another order and no B, so a match by position would put the C
  // values into A.
  VqbString src = makeTable(m, {"C", "A"}, 3);
  VqbString error;
  ASSERT_TRUE(m->appendTable(dest.str().substr(5).c_str(), src.c_str(), &error)) << error.c_str();
  VqWorkTableCursor* c = m->openCursor(dest.c_str(), 0, &error);
  ASSERT_NE(c, nullptr);
  // Source row 0 is C0,A0. By name it becomes A0, nothing for B, and C0, hence "A0,,C0".
  EXPECT_EQ(rowsOf(c), (std::vector<std::string>{"A0,B0,C0", "A1,B1,C1", "A0,,C0", "A1,,C1", "A2,,C2"}));
  c->close();

  /* A mapped source appends its view. */
  ASSERT_TRUE(m->appendTable(dest.c_str(), (src.str() + "?map=B:C&first=2").c_str(), &error)) << error.c_str();
  // Skipping five rows, the 2 made with the table and the 3 appended first, leaves just the new
  // one.
  c = m->openCursor((dest.str() + "?first=5").c_str(), 0, &error);
  EXPECT_EQ(rowsOf(c), (std::vector<std::string>{",C2,"}));
  c->close();

  VqbString other = makeTable(m, {"A", "Q"}, 1);
  // A source column that the target lacks refuses the append, while a target column that the
  // source lacks is only left empty.
  EXPECT_FALSE(m->appendTable(dest.c_str(), other.c_str(), &error));
  EXPECT_NE(error.str().find("column Q is not in table " + dest.str().substr(5)), std::string::npos) << error.c_str();
  EXPECT_FALSE(m->appendTable("WT_missing", src.c_str(), &error));
  EXPECT_NE(error.str().find("does not exist"), std::string::npos);
  c = m->openCursor(dest.c_str(), 0, &error);
  int64_t count = 0;
  ASSERT_TRUE(c->rowCount(&count));
  // 2 + 3 + 1 rows: the refused appends have added nothing.
  EXPECT_EQ(count, 6);
  c->close();
  m->release();
}

TEST_F(WorkTableTest, CopyIntoAnotherDirectoryKeepsTheName) {
  VqWorkTableManager* m = manager();
  ASSERT_NE(m, nullptr);
  std::string other = dir_ + "/other";
  ASSERT_EQ(mkdir(other.c_str(), 0700), 0);
  // The key is the same but the directory differs, so this is a separate store in which the table
  // name is still free.
  VqWorkTableManager* m2 = manager("k1", other);
  ASSERT_NE(m2, nullptr);
  // 1500 rows are more than one transaction of a thousand, so the copy has to carry on across a
  // commit and then write the remaining 500.
  VqbString uri = makeTable(m, {"A", "B"}, 1500);
  std::string name = uri.str().substr(5);
  VqbString error;
  // The manager that is called receives the copy; the one passed in is the source.
  VqWorkTable* t = m2->copyTable(m, name.c_str(), &error);
  ASSERT_NE(t, nullptr) << error.c_str();
  EXPECT_EQ(t->name().str(), name);
  t->release();
  VqWorkTableCursor* a = m->openCursor(name.c_str(), 0, &error);
  VqWorkTableCursor* b = m2->openCursor(name.c_str(), 0, &error);
  ASSERT_NE(b, nullptr) << error.c_str();
  std::vector<std::string> rows = rowsOf(b);
  EXPECT_EQ(rows.size(), 1500u);
  EXPECT_EQ(rowsOf(a), rows);
  a->close();
  b->close();

  /* A copy within one store: rows are written while the source is read. */
  t = m->createTableFromURI(0, "k1", uri.c_str(), &error);
  ASSERT_NE(t, nullptr) << error.c_str();
  a = m->openCursor(t->name().c_str(), 0, &error);
  ASSERT_NE(a, nullptr) << error.c_str();
  EXPECT_EQ(rowsOf(a), rows);
  a->close();
  t->release();

  /* The name is taken now: a second copy gets a new one. */
  t = m2->copyTable(m, name.c_str(), &error);
  ASSERT_NE(t, nullptr) << error.c_str();
  EXPECT_NE(t->name().str(), name);
  EXPECT_EQ(t->name().str().rfind("WT_", 0), 0u);
  t->release();
  EXPECT_EQ(m2->copyTable(m, "WT_none", &error), nullptr);
  EXPECT_EQ(m2->copyTable(nullptr, name.c_str(), &error), nullptr);
  m2->release();
  m->release();
}

TEST_F(WorkTableTest, RemoveEraseDropAndOtherSchemes) {
  VqWorkTableManager* m = manager();
  ASSERT_NE(m, nullptr);
  VqbString error;
  VqbString a = makeTable(m, {"A"}, 1), b = makeTable(m, {"A"}, 1), c = makeTable(m, {"A"}, 1);
  // A bare name is taken as well as a URI, and the table then reports its full URI.
  VqWorkTable* t = m->openOtherURI(b.str().substr(5).c_str(), 0, &error);
  ASSERT_NE(t, nullptr) << error.c_str();
  EXPECT_EQ(t->uri(), b);
  t->release();
  EXPECT_EQ(m->openOtherURI("http://x/y", 0, &error), nullptr);
  EXPECT_NE(error.str().find("http"), std::string::npos);
  EXPECT_EQ(m->openOtherURI("WT_nothere", 0, &error), nullptr);

  // The row limit does not narrow the removal: the whole table goes, as the loop below shows.
  EXPECT_TRUE(m->removeTable((a.str() + "?count=1").c_str(), &error)) << error.c_str();
  EXPECT_TRUE(m->eraseTable(b.str().substr(5).c_str(), &error)) << error.c_str();
  EXPECT_TRUE(m->dropTable(c.str().substr(5).c_str(), &error)) << error.c_str();
  for (const VqbString& uri : {a, b, c}) EXPECT_EQ(m->openCursor(uri.c_str(), 0, &error), nullptr);
  // Dropping a table that is gone is an error, whereas vqwtRemoveStore accepts a store that is not
  // there.
  EXPECT_FALSE(m->dropTable(c.str().substr(5).c_str(), &error));
  EXPECT_NE(error.str().find("does not exist"), std::string::npos);
  m->release();
}

TEST_F(WorkTableTest, BadNamesAreRefusedBeforeAnySql) {
  VqWorkTableManager* m = manager();
  ASSERT_NE(m, nullptr);
  VqbString keep = makeTable(m, {"A"}, 1);
  const std::string longName(4096, 'n');
  // A table name ends up in SQL text and a lock name in a file name, so quotes, semicolons,
  // blanks, slashes, the empty name and excessive length are refused alike by the calls below.
  for (const char* name : {"a\"b", "x; DROP", "a/b", "", "a b", "t'", longName.c_str()}) {
    VqbString error;
    EXPECT_EQ(m->openTable(name, 0, &error), nullptr) << name;
    EXPECT_NE(error.str().find("is not allowed"), std::string::npos) << error.c_str();
    EXPECT_EQ(m->openCursor(name, 0, &error), nullptr);
    EXPECT_NE(error.str().find("is not allowed"), std::string::npos) << error.c_str();
    EXPECT_FALSE(m->eraseTable(name, &error));
    EXPECT_NE(error.str().find("is not allowed"), std::string::npos) << error.c_str();
    EXPECT_FALSE(m->dropTable(name, &error));
    EXPECT_FALSE(m->lockName(name, &error));
    EXPECT_NE(error.str().find("is not allowed"), std::string::npos) << error.c_str();
    EXPECT_EQ(m->copyTable(m, name, &error), nullptr);
    // The bad name is tried on each side, once as the target and once as the source, since both
    // reach the store.
    EXPECT_FALSE(m->appendTable(name, keep.c_str(), &error));
    EXPECT_FALSE(m->appendTable(keep.c_str(), name, &error));
  }
  /* The store still holds the one table, and no stray file was made. */
  VqbString error;
  VqWorkTableCursor* c = m->openCursor(keep.c_str(), 0, &error);
  ASSERT_NE(c, nullptr) << error.c_str();
  c->close();
  m->release();
  // The store is read directly, past the manager, so that a table added by one of the refused
  // calls would show in its own list.
  SqlwDatabase* db = openSqliteDatabase((dir_ + "/k1.vqwt").c_str(), &error);
  ASSERT_NE(db, nullptr);
  int64_t count = 0;
  SqlwCursor* rows = db->queryAll("SELECT name FROM vqwt_tables", &count);
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(count, 1);
  rows->release();
  db->close();
}

TEST_F(WorkTableTest, ThreadsShareOneManager) {
  VqWorkTableManager* m = manager();
  ASSERT_NE(m, nullptr);
  // 2500 is no multiple of 1000, so each thread commits twice on the way and leaves 500 rows to
  // finish(), with the transactions of four tables interleaved on one manager.
  const int kThreads = 4, kRows = 2500;
  // The vector has its full size before the threads start and each thread writes only its own
  // element, so no lock is needed. The index is captured by value because the loop goes on
  // changing it.
  std::vector<std::string> names(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; i++)
    threads.emplace_back([&, i] {
      VqbString error;
      VqWorkTable* t = m->createTable(1, &error);
      // A thread that fails leaves its name empty, and the main thread reports that after the
      // join.
      if (t == nullptr) return;
      VqbDatavar v[1];
      bool ok = t->setColumn(0, "N", 4);
      for (int r = 0; ok && r < kRows; r++) {
        v[0].assign(std::to_string(r).c_str());
        ok = t->appendRow(v);
      }
      if (ok && t->finish()) names[(size_t)i] = t->name().str();
      t->release();
    });
  for (auto& thread : threads) thread.join();
  for (const std::string& name : names) {
    ASSERT_FALSE(name.empty());
    VqbString error;
    VqWorkTableCursor* c = m->openCursor(name.c_str(), 0, &error);
    ASSERT_NE(c, nullptr) << error.c_str();
    std::vector<std::string> rows = rowsOf(c);
    ASSERT_EQ(rows.size(), (size_t)kRows);
    // The last row must be "2499": appends from other threads have not disturbed the order within
    // this table.
    EXPECT_EQ(rows.back(), std::to_string(kRows - 1));
    c->close();
  }
  m->release();
}

/* Reads one byte from fd (a pipe), 0 at its end. */
char wait_byte(int fd) {
  char c = 0;
  // read() blocks until the other process writes, which is what puts the steps of the two
  // processes in order. An error gives 0 as well.
  return read(fd, &c, 1) == 1 ? c : 0;
}

TEST_F(WorkTableTest, ASecondProcessWaitsForTheNameLock) {
  int toParent[2], toChild[2];
  ASSERT_EQ(pipe(toParent), 0);
  ASSERT_EQ(pipe(toChild), 0);
  const std::string marker = dir_ + "/unlocked";
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The child makes its manager after the fork, so it shares no connection or lock with the
    // parent. It reports by exit code, and _exit skips the destructors, so it does not tear down
    // the fixture under the parent.
    VqWorkTableManager* m = vqwtCreateManager("k1", dir_.c_str(), nullptr);
    if (m == nullptr || !m->lockName("JOBVAR", nullptr)) _exit(2);
    // Sent only once the lock is held, so the parent cannot get to JOBVAR first.
    if (write(toParent[1], "L", 1) != 1) _exit(3);
    wait_byte(toChild[0]); /* the parent is about to lock */
    // Gives the parent time to reach lockName() and wait there while the lock is still held.
    usleep(300 * 1000);
    // The marker must be made before the unlock. Then a parent that gets the lock in the proper
    // order is sure to find the file.
    FILE* f = fopen(marker.c_str(), "w");
    if (f != nullptr) fclose(f);
    m->unlockName("JOBVAR");
    m->release();
    _exit(0);
  }
  ASSERT_EQ(wait_byte(toParent[0]), 'L');
  VqWorkTableManager* m = manager();
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(write(toChild[1], "G", 1), 1);
  VqbString error;
  /* Another name is free at once. */
  ASSERT_TRUE(m->lockName("OTHER", &error)) << error.c_str();
  // The marker is not there yet, so OTHER was granted while the child still held JOBVAR.
  EXPECT_NE(access(marker.c_str(), F_OK), 0);
  ASSERT_TRUE(m->lockName("JOBVAR", &error)) << error.c_str();
  EXPECT_EQ(access(marker.c_str(), F_OK), 0) << "the lock was taken before the other process gave it back";
  EXPECT_TRUE(m->unlockName("JOBVAR"));
  // The second unlock fails because this manager no longer holds the name.
  EXPECT_FALSE(m->unlockName("JOBVAR"));
  m->release(); /* gives OTHER back */
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]}) close(fd);
}

TEST_F(WorkTableTest, TwoProcessesWriteOneStoreAtTheSameTime) {
  const int kRows = 5000;
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  // Runs in both processes, each time with a manager of its own, so it must be called after the
  // fork. It makes no test assertions, which would be lost in the child: any failure gives an
  // empty name.
  auto writeTable = [&](const char* column) -> std::string {
    VqbString error;
    VqWorkTableManager* m = vqwtCreateManager("shared", dir_.c_str(), &error);
    if (m == nullptr) return "";
    VqWorkTable* t = m->createTable(2, &error);
    bool ok = t != nullptr && t->setColumn(0, column, 4) && t->setColumn(1, "N", 4);
    VqbDatavar v[2];
    for (int r = 0; ok && r < kRows; r++) {
      v[0].assign(column);
      v[1].assign(std::to_string(r).c_str());
      ok = t->appendRow(v);
    }
    ok = ok && t->finish();
    // Only a finished table gives its name away, so a name that is not empty means all rows were
    // committed.
    std::string name = ok ? t->name().str() : "";
    if (t != nullptr) t->release();
    m->release();
    return name;
  };
  /* The store exists before both start, so they race on writes only. No
  ** connection is open across the fork: SQLite's locks are per process. */
  VqWorkTableManager* m = manager("shared");
  ASSERT_NE(m, nullptr);
  m->release();
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The child waits for the parent's byte, so that the two start writing at nearly the same
    // moment.
    wait_byte(go[0]);
    std::string name = writeTable("CHILD");
    // The child's memory is not shared with the parent, so the name travels in a file. It has to
    // be closed explicitly, because _exit does not flush stdio buffers. The parent reads it only
    // after waitpid().
    FILE* f = fopen((dir_ + "/child_table").c_str(), "w");
    if (f != nullptr) fputs(name.c_str(), f), fclose(f);
    _exit(name.empty() ? 1 : 0);
  }
  ASSERT_EQ(write(go[1], "G", 1), 1);
  std::string mine = writeTable("PARENT");
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_FALSE(mine.empty());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  char theirs[64] = {0};
  FILE* f = fopen((dir_ + "/child_table").c_str(), "r");
  ASSERT_NE(f, nullptr);
  ASSERT_NE(fgets(theirs, sizeof theirs, f), nullptr);
  fclose(f);
  m = manager("shared");
  ASSERT_NE(m, nullptr);
  for (const std::string& name : {mine, std::string(theirs)}) {
    VqbString error;
    VqWorkTableCursor* c = m->openCursor(name.c_str(), 0, &error);
    ASSERT_NE(c, nullptr) << error.c_str();
    int64_t count = 0;
    ASSERT_TRUE(c->rowCount(&count));
    // Each table must hold exactly its own 5000 rows: no batch was lost or written twice while the
    // other process held the store.
    EXPECT_EQ(count, kRows);
    c->close();
  }
  m->release();
  close(go[0]), close(go[1]);
}

TEST_F(WorkTableTest, AWriterHeldPastTheBusyTimeOutGivesAnError) {
  VqWorkTableManager* m = manager();
  ASSERT_NE(m, nullptr);
  m->release(); /* no connection open across the fork */
  int toParent[2], toChild[2];
  ASSERT_EQ(pipe(toParent), 0);
  ASSERT_EQ(pipe(toChild), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    SqlwDatabase* db = openSqliteDatabase((dir_ + "/k1.vqwt").c_str(), nullptr);
    // BEGIN IMMEDIATE takes SQLite's write lock at once, without a write of its own, and holds it
    // until the ROLLBACK.
    if (db == nullptr || !db->execute("BEGIN IMMEDIATE")) _exit(2);
    if (write(toParent[1], "L", 1) != 1) _exit(3);
    wait_byte(toChild[0]);
    db->execute("ROLLBACK");
    db->close();
    _exit(0);
  }
  ASSERT_EQ(wait_byte(toParent[0]), 'L');
  // Making a manager needs no write lock, so this succeeds while the child holds it. The wait
  // comes only with createTable().
  m = manager();
  ASSERT_NE(m, nullptr);
  time_t start = time(nullptr);
  VqbString error;
  EXPECT_EQ(m->createTable(2, &error), nullptr);
  time_t waited = time(nullptr) - start;
  EXPECT_NE(error.str().find("locked"), std::string::npos) << error.c_str();
  // time() counts whole seconds, so the measured span can be off by nearly one. The bounds show
  // that the call did wait, and that it did not wait for ever.
  EXPECT_GE(waited, 9);
  EXPECT_LE(waited, 30);
  // The child may let go only now; an earlier signal would let createTable() succeed.
  ASSERT_EQ(write(toChild[1], "D", 1), 1);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  /* Once the other writer is gone the store works again. */
  VqWorkTable* t = m->createTable(1, &error);
  ASSERT_NE(t, nullptr) << error.c_str();
  t->release();
  m->release();
  for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]}) close(fd);
}

/* Entry slot of a text cursor's plain-function view. */
template <class R = int, class... A>
R viewCall(void* view, int slot, A... args) {
  using Fn = R (*)(void*, A...);
  // The view points to an object whose first word is the address of a table of functions; slot
  // picks one, and the view itself goes in as first argument. The cast checks nothing, so R and
  // the argument types must fit the function in that slot: viewCall(view, 4, 1, &text) calls it as
  // int(void*, int, const char**).
  return reinterpret_cast<Fn>((*static_cast<void* const* const*>(view))[slot])(view, args...);
}

TEST_F(WorkTableTest, TheTextCursorReadsATableThroughItsView) {
  VqWorkTableManager* m = manager();
  VqbString uri = makeTable(m, {"A", "B"}, 3);
  std::string name = uri.str().substr(5);

  VqwtTextCursor* refused = vqwtCreateStringVQWFCursor(m);
  ASSERT_NE(refused, nullptr);
  VqbString error;
  EXPECT_FALSE(refused->open("WT_MISSING", &error));
  EXPECT_FALSE(error.isEmpty());
  // The view can be had although open() failed. Its functions then report errors: next gives -1,
  // which differs from the 1 at the end of a table, and slot 5 returns the error text.
  void* empty = refused->getVQWFCursor();
  EXPECT_EQ(viewCall(empty, 10), -1) << "no table: next fails";
  EXPECT_STRNE(viewCall<const char*>(empty, 5), "");
  refused->release();
  // A cursor can be made without a manager, but it has no store to open a table from.
  VqwtTextCursor* unmanaged = vqwtCreateStringVQWFCursor(nullptr);
  EXPECT_FALSE(unmanaged->open(name.c_str(), &error));
  unmanaged->release();

  VqwtTextCursor* cursor = vqwtCreateStringVQWFCursor(m);
  ASSERT_TRUE(cursor->open(name.c_str(), &error)) << error.c_str();
  void* view = cursor->getVQWFCursor();
  for (int slot : {0, 1, 2, 3, 9, 12}) EXPECT_EQ(viewCall(view, slot, 0, 0), 1) << "read only: " << slot;
  EXPECT_EQ(viewCall(view, 6), 2);
  EXPECT_EQ(viewCall(view, 7), 3);
  const char* text = nullptr;
  // Columns count from zero, so index 1 is "B". The text is only borrowed: the test never frees
  // it.
  EXPECT_EQ(viewCall(view, 4, 1, &text), 0);
  EXPECT_STREQ(text, "B");
  std::string seen;
  // Slot 10 moves to the next row and gives 0 for a row or 1 at the end; slot 8 reads a cell of
  // that row. Slot 13 goes back to the start, so the second pass must read the same three rows.
  for (int pass = 0; pass < 2; pass++) {
    while (viewCall(view, 10) == 0) {
      viewCall(view, 8, 0, &text);
      seen += std::string(text) + ",";
    }
    EXPECT_EQ(viewCall(view, 10), 1) << "still at the end";
    EXPECT_EQ(viewCall(view, 13), 0);
  }
  EXPECT_EQ(seen, "A0,A1,A2,A0,A1,A2,");
  /* the manager goes first: the table's store stays with the cursor */
  m->release();
  // The rewind at the end of the second pass put the cursor before row 0, so this step reads row 0
  // and its second cell is "B0".
  EXPECT_EQ(viewCall(view, 10), 0);
  viewCall(view, 8, 1, &text);
  EXPECT_STREQ(text, "B0");
  // The test ends the cursor through its view and does not call release() as well. The slot
  // returns nothing, hence the explicit void.
  viewCall<void>(view, 11);
}

TEST(WorkTableURITest, BadURIsAreRefusedWithAText) {
  std::string many = "vqwt:x";
  // All targets differ, T0 to T9999, so it is the limit on their number that refuses this text and
  // not the check for a target mapped twice.
  for (int i = 0; i < 10000; i++) many += (i ? "&map=T" : "?map=T") + std::to_string(i) + ":S";
  // A map value is decoded twice, first as part of the URI and then each half by itself. "A%252"
  // becomes "A%2", whose escape is cut short, and "A%2500" becomes "A%00", a NUL. Names are
  // checked after decoding, so "a%2Fb" is refused as "a/b". A count too large for 64 bits is an
  // error and does not wrap.
  struct {
    std::string text;
    const char* says;
  } cases[] = {
      {"vqwt:", "is not allowed"},
      {"vqwt:a b", "is not allowed"},
      {"vqwt:a%2Fb", "is not allowed"},
      {"vqwt:x?map=A", "is not <target>:<source>"},
      {"vqwt:x?map=A:x&map=A:y", "mapped twice"},
      {"vqwt:x?map=:y", "needs a target"},
      {"vqwt:x?map", "has no value"},
      {"vqwt:x?first=-1", "whole number"},
      {"vqwt:x?count=abc", "whole number"},
      {"vqwt:x?count=99999999999999999999", "whole number"},
      {"vqwt:x?zz=1", "unknown work table URI parameter zz"},
      {"http://x/y", "not a work table URI"},
      {"no scheme", "not a URI"},
      {many, "at most 2000"},
      {"vqwt:x?map=A%zz:B", "not a URI"},
      {"vqwt:x?map=A%252:B", "not hexadecimal"},
      {"vqwt:x%00y", "NUL"},
      {"vqwt:x?map=A%2500:B", "NUL"},
  };
  for (const auto& c : cases) {
    VqbString error;
    // The text is cut to 60 characters because one case is many thousands long.
    EXPECT_EQ(vqwtParseURI(c.text.c_str(), &error), nullptr) << c.text.substr(0, 60);
    EXPECT_NE(error.str().find(c.says), std::string::npos) << c.text.substr(0, 60) << ": " << error.c_str();
  }
  EXPECT_EQ(vqwtParseURI(nullptr, nullptr), nullptr);
}

TEST(WorkTableURITest, ComponentsMappingsLimitsAndTheirText) {
  VqbString error;
  VqWorkTableURI* uri = getWorkTableURIFromComponents("WT_1", 3, -1, &error);
  ASSERT_NE(uri, nullptr) << error.c_str();
  EXPECT_STREQ(uri->text().c_str(), "vqwt:WT_1");
  EXPECT_TRUE(uri->addColumnMapping("X", "B"));
  // The pair is split at its plain colon before the halves are decoded. The escaped one therefore
  // stays within the target and does not end it at "a".
  EXPECT_TRUE(uri->addParameter("map", "a%3Ab:c d")); /* the target "a:b" */
  // A refused mapping changes nothing: the count further down is still 2 and X still stands for B.
  EXPECT_FALSE(uri->addColumnMapping("X", "C"));
  EXPECT_NE(uri->lastError().str().find("mapped twice"), std::string::npos);
  EXPECT_FALSE(uri->addParameter("zz", "1"));
  EXPECT_NE(uri->lastError().str().find("unknown"), std::string::npos);
  EXPECT_FALSE(uri->setRowLimit(-1, 2));
  EXPECT_TRUE(uri->setRowLimit(10, 5));
  ASSERT_EQ(uri->mappingCount(), 2u);
  EXPECT_STREQ(uri->mappingTarget(1).c_str(), "a:b");
  EXPECT_STREQ(uri->mappingSource(1).c_str(), "c d");
  VqbString text = uri->text();
  // Writing escapes twice, to match the two decodings on reading: "a:b" becomes "a%3Ab", and its
  // percent sign is then escaped to give "a%253Ab". In the same way "c d" becomes "c%2520d". The
  // colon between target and source stays plain.
  EXPECT_STREQ(text.c_str(), "vqwt:WT_1?map=X:B&map=a%253Ab:c%2520d&first=10&count=5");
  uri->release();

  /* The text reads back to the same URI. */
  VqWorkTableURI* back = vqwtParseURI(text.c_str(), &error);
  ASSERT_NE(back, nullptr) << error.c_str();
  // Writing the parsed URI again must give the same characters, so its text can be stored and
  // compared.
  EXPECT_EQ(back->text(), text);
  EXPECT_STREQ(back->mappingTarget(1).c_str(), "a:b");
  EXPECT_EQ(back->first(), 10);
  EXPECT_EQ(back->count(), 5);
  back->release();

  EXPECT_EQ(getWorkTableURIFromComponents("a\"b", 0, -1, &error), nullptr);
  EXPECT_NE(error.str().find("is not allowed"), std::string::npos);
  EXPECT_EQ(getWorkTableURIFromComponents(nullptr, 0, -1, nullptr), nullptr);
}

}  // namespace
