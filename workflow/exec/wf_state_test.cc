/* The state file: its directory and naming, its tables and private keys,
** the checks of open, remove and the listing of state files. */
#include "wf_state.h"

#include <stdlib.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <time.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../testing/fault_vfs.h"
#include "cfgfile.h"
#include "sqlitewrap.h"
#include "sysfileio.h"
#include "worktable.h"
#include "tempdir_testing.h"

namespace {

namespace fs = std::filesystem;

// Declared ahead of its definition because the test of remove, further up, already needs a state
// with a work table, while the body stands next to the copy tests that use it most.
std::string make_table(WorkFlowState& s, const char* cell);

// Each test runs on a new object of this fixture, so the states one test leaves in base_ are not
// seen by another. Tests that count directories or expect an empty base_ rely on that.
class WfState : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = tmp_.path();
  }
  /* A new state of mode m in base_. */
  std::unique_ptr<WorkFlowState> make(int m = 0, const char* job = "J1") {
    auto s = std::make_unique<WorkFlowState>();
    VqbString err;
    // The check is an EXPECT because a fatal assertion cannot stand in a function that returns a
    // value. After a failed create the caller still gets the object, one that holds no file.
    EXPECT_EQ(s->create(base_.c_str(), "Orders", job, "a run", m, "Main", true, &err), 0) << err.c_str();
    return s;
  }
  /* Runs sql on the file at path. */
  static void exec(const std::string& path, const char* sql) {
    VqbString err;
    SqlwDatabase* db = openSqliteDatabase(path.c_str(), &err);
    // A fatal failure here leaves only this helper, not the test that called it: the test goes on
    // with the file unchanged, and its later checks may then fail as a consequence.
    ASSERT_NE(db, nullptr) << err.c_str();
    EXPECT_TRUE(db->execute(sql)) << db->lastError();
    db->close();
  }
  vqtest::TempDir tmp_{"vqwfstate"};
  fs::path base_;
};

TEST_F(WfState, CreateNamesTheDirectoryAndTheFile) {
  time_t before = time(nullptr);
  auto s = make();
  fs::path file = s->getPath().c_str();
  fs::path dir = file.parent_path();
  EXPECT_EQ(dir.parent_path(), base_);
  EXPECT_EQ(file.filename(), "J1.wfs");
  struct tm local;
  localtime_r(&before, &local);
  char prefix[64];
  // tm_year counts from 1900 and tm_mon from 0, hence the two corrections. A create on 5 March
  // 2024 at 09:07 gives the prefix "20240305-09.07_Orders_".
  snprintf(prefix, sizeof prefix, "%d%02d%02d-%02d.%02d_Orders_", local.tm_year + 1900, local.tm_mon + 1,
           local.tm_mday, local.tm_hour, local.tm_min);
  std::string name = dir.filename();
  // The name is the prefix and eight more characters. A wrong size ends the test here, since
  // substr below would throw if the name were shorter than the prefix.
  ASSERT_EQ(name.size(), strlen(prefix) + 8);
  EXPECT_EQ(name.substr(0, strlen(prefix)), prefix);
  for (char c : name.substr(strlen(prefix))) EXPECT_TRUE(isalnum((unsigned char)c)) << name;
  struct stat st;
  ASSERT_EQ(stat(dir.c_str(), &st), 0);
  // The mask keeps the permission bits and drops the file type bits of st_mode. The directory
  // belongs to its owner alone, and so does the file, which lacks the execute bits as well.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(s->getStateId().length(), 36u);
}

/* A kill at any moment while a state file is made leaves no state file, or
** one that opens whole with its job document: the file is made under
** another name and renamed. Each child is killed at one more write, sync,
** truncation, deletion or creation of a file, until one makes its file. */
TEST_F(WfState, AKillWhileTheFileIsMadeLeavesItWholeOrNone) {
  // Installed in the parent before the first fork, so that each child inherits it and only has to
  // arm its own kill.
  faultvfs::install();
  const char* document = "<velquordocument class=\"wfjob\" version=\"1\"><job id=\"J1\"/></velquordocument>";
  int none = 0, whole = 0;
  bool made = false;
  // n is the number of the file operation at which the child dies, so each round gets one step
  // further into the create. The bound of 400 ends the loop if no child ever finishes.
  for (int n = 1; n <= 400 && !made; n++) {
    SCOPED_TRACE(n);
    // A directory for each round keeps what a killed child left behind out of the listing of the
    // next round, which expects one file at most.
    fs::path base = base_ / ("kill" + std::to_string(n));
    fs::create_directories(base);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Armed in the child alone: the parent lists and opens the file afterwards and must not be
      // killed by its own reads and writes.
      faultvfs::arm_kill(base.string(), n);
      WorkFlowState s;
      VqbString err;
      WorkFlowStateDocument saved{"[ROOT]", document};
      // _exit ends the child at once, without the destructor of s, without the exit handlers and
      // without flushing output buffers copied from the parent, so the test program's own ending
      // does not run twice.
      _exit(s.create(base.c_str(), "Job", "J1", "", 0, "Main", true, &err, &saved) == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child that ended by itself got through the whole create without reaching operation n. That
    // ends the loop after this round, whose file is still checked below like the others.
    made = WIFEXITED(status);
    if (made) EXPECT_EQ(WEXITSTATUS(status), 0) << "the create failed without a kill";
    else EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    std::vector<VqbString> paths;
    std::vector<int64_t> times;
    VqbString err;
    ASSERT_EQ(listStateFiles(base.c_str(), "J1", &paths, &times, &err), 0) << err.c_str();
    // No listed file is a valid result for a killed child only. What the killed child left under
    // another name does not count, as the listing looks for the job's own file name.
    if (paths.empty()) {
      EXPECT_FALSE(made) << "a file that was made is not there";
      none++;
      continue;
    }
    ASSERT_EQ(paths.size(), 1u);
    WorkFlowState s;
    ASSERT_EQ(s.open(paths[0].c_str(), "J1", &err), 0) << err.c_str();
    VqbString text;
    // Opening proves the tables and private keys; reading the job document back proves that it
    // came in with the file and not in a later step that a kill could cut off.
    EXPECT_EQ(s.readValue("[ROOT]", WFS_JOB_KEY, &text), 0) << s.getLastError().c_str();
    EXPECT_EQ(text.str(), document);
    whole++;
  }
  EXPECT_TRUE(made) << "no child got to make its file";
  // The two counters show that the kills really fell into the making of the file: at least six
  // rounds must leave nothing. The child that finishes already gives one whole file, so the second
  // bound needs no kill after the rename.
  EXPECT_GT(none, 5);
  EXPECT_GE(whole, 1);
}

/* A file system too full for the file: the create fails with the reason
** and leaves neither a file nor the state directory behind. */
TEST_F(WfState, ACreateOnAFullDiskLeavesNothingAndSaysWhy) {
  faultvfs::install();
  // The budgets let the create fail at different depths: at 0 nothing can be written, while the
  // larger ones let some of the file through first. The outcome has to be the same for each.
  for (int64_t budget : {0, 2048, 8192, 20000}) {
    SCOPED_TRACE(budget);
    fs::path base = base_ / ("full" + std::to_string(budget));
    fs::create_directories(base);
    faultvfs::arm_budget(base.string(), budget);
    WorkFlowState s;
    VqbString err;
    WorkFlowStateDocument saved{"[ROOT]", "<velquordocument/>"};
    int rc = s.create(base.c_str(), "Job", "J1", "", 0, "Main", true, &err, &saved);
    // Disarmed before the checks, so that the limit covers the create alone and does not reach
    // into the next round.
    faultvfs::disarm();
    EXPECT_EQ(rc, 1);
    EXPECT_NE(err.str().find("database or disk is full"), std::string::npos) << err.c_str();
    // The base was made empty for this round, so a leftover state directory shows here just as a
    // leftover file would.
    EXPECT_TRUE(fs::is_empty(base)) << "something was left in " << base;
  }
}

TEST_F(WfState, TablesIndexesAndPrivateKeysAreStoredAsWritten) {
  auto s = make(2);
  VqbString err;
  SqlwDatabase* db = openSqliteDatabase(s->getPath().c_str(), &err);
  ASSERT_NE(db, nullptr);
  int64_t count = 0;
  // The order of rowid in sqlite_master is the order in which the tables and indexes were made, so
  // the list of expected texts fixes that order too: the six tables first, then the four indexes.
  SqlwCursor* c = db->queryAll("SELECT type, name, sql FROM sqlite_master ORDER BY rowid", &count);
  ASSERT_NE(c, nullptr) << db->lastError();
  const char* expected[][2] = {
      {"wfs_priv", "CREATE TABLE \"wfs_priv\" (ID INTEGER PRIMARY KEY, TIME INTEGER, TYPE INTEGER, KEY VARCHAR, VAL VARCHAR)"},
      {"wfs_keyval", "CREATE TABLE \"wfs_keyval\" (ID INTEGER PRIMARY KEY, TIME INTEGER, JLID VARCHAR, NID VARCHAR, NINST INTEGER, KEY VARCHAR, VAL VARCHAR, VTYPE INTEGER, UTYPE INTEGER, METRIC INTEGER)"},
      {"wfs_event", "CREATE TABLE \"wfs_event\" (ID INTEGER PRIMARY KEY, TIME INTEGER, JLID VARCHAR, NID VARCHAR, NINST INTEGER, NAME VARCHAR, DATA VARCHAR, EVID INTEGER, NTYPE VARCHAR)"},
      {"wfs_exeptr", "CREATE TABLE \"wfs_exeptr\" (ID INTEGER PRIMARY KEY, TIME INTEGER, JLID VARCHAR, NID VARCHAR, NINST INTEGER, PNID VARCHAR, PNINST INTEGER, STATE INTEGER, MTYPE INTEGER, CLDMTYPE INTEGER)"},
      {"wfs_jobvars", "CREATE TABLE \"wfs_jobvars\" (ID INTEGER PRIMARY KEY, TIME INTEGER, JLID VARCHAR, JID VARCHAR, KEY VARCHAR, VAL VARCHAR, VTYPE INTEGER)"},
      {"wfs_jobfile", "CREATE TABLE \"wfs_jobfile\" (ID INTEGER PRIMARY KEY, JID VARCHAR, JOB VARCHAR)"},
      {"wfs_jobvars_JLID_KEY", "CREATE INDEX wfs_jobvars_JLID_KEY on wfs_jobvars(JLID, KEY)"},
      {"wfs_keyval_JLID_NID_NINST_KEY", "CREATE INDEX wfs_keyval_JLID_NID_NINST_KEY on wfs_keyval(JLID, NID, NINST, KEY)"},
      {"wfs_event_JLID_EVID", "CREATE INDEX wfs_event_JLID_EVID on wfs_event(JLID, EVID)"},
      {"wfs_exeptr_JLID_NID_NINST", "CREATE INDEX wfs_exeptr_JLID_NID_NINST on wfs_exeptr(JLID, NID, NINST)"},
  };
  // Six tables and four indexes make ten. An INTEGER PRIMARY KEY is the rowid itself and brings no
  // index of its own, so no automatic entries join the count.
  ASSERT_EQ(count, 10);
  // WAL mode is kept in the database file, so this second connection sees the mode the state
  // chose, without setting anything itself.
  SqlwCursor* journal = db->query("PRAGMA journal_mode");
  ASSERT_NE(journal, nullptr);
  ASSERT_EQ(journal->next(), SQLW_ROW);
  EXPECT_STREQ(journal->text(0), "wal");
  journal->release();
  for (const auto& e : expected) {
    ASSERT_EQ(c->next(), SQLW_ROW);
    EXPECT_STREQ(c->text(1), e[0]);
    EXPECT_STREQ(c->text(2), e[1]);
  }
  c->release();
  // "TYPE IS NULL" answers 1 for a null, which tells a null TYPE from a stored 0; reading the
  // column as an integer would show 0 for both.
  c = db->queryAll("SELECT KEY, TYPE IS NULL, typeof(VAL), VAL FROM wfs_priv ORDER BY ID", &count);
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(count, 6);
  VqbString id = s->getStateId();
  /* VAL is a VARCHAR column: its text affinity keeps the integers bound for
  ** "version" and "mode" as their decimal texts. */
  const char* rows[][3] = {{"version", "text", "1"}, {"jobID", "text", "J1"},
                           {"stateID", "text", id.c_str()}, {"mode", "text", "2"},
                           {"description", "text", "a run"}, {"repository", "text", "Main"}};
  for (const auto& r : rows) {
    ASSERT_EQ(c->next(), SQLW_ROW);
    EXPECT_STREQ(c->text(0), r[0]);
    EXPECT_EQ(c->int32(1), 1);
    EXPECT_STREQ(c->text(2), r[1]);
    EXPECT_STREQ(c->text(3), r[2]);
  }
  c->release();
  db->close();
}

TEST_F(WfState, SharedOutputPathAndSecondCreate) {
  auto s = std::make_unique<WorkFlowState>();
  VqbString err;
  // The seventh argument is false here, unlike in make(): with it the create puts the state's
  // directory into the configuration as the shared output path, which the next lines read back.
  ASSERT_EQ(s->create(base_.c_str(), "Job", "J1", "", 0, "Main", false, &err), 0) << err.c_str();
  char value[4096] = "";
  ASSERT_EQ(vqb_cfg_get(vqbGetConfigOptions(), "BASE/SHARED_OUTPUT_PATH", value, sizeof value), 0);
  EXPECT_EQ(fs::path(value), fs::path(s->getPath().c_str()).parent_path());
  VqbString path = s->getPath();
  // An object holds one state file at a time. The refused second create must leave the first state
  // as it was, and the count of directories below shows that it made none for J2.
  EXPECT_EQ(s->create(base_.c_str(), "Job", "J2", "", 0, "Main", false, &err), 1);
  EXPECT_NE(std::string(err.c_str()).find("already open"), std::string::npos) << err.c_str();
  EXPECT_EQ(s->getPath(), path);
  int dirs = 0;
  for (auto& e : fs::directory_iterator(base_)) (void)e, ++dirs;
  EXPECT_EQ(dirs, 1);
}

TEST_F(WfState, OpenChecksEachPrivateKey) {
  // One damage to a good file: the statement that does it, the job id that open is asked for, and
  // a piece of the text it must answer. "SELECT 1" damages nothing, as that case fails by its job
  // id alone.
  struct Case {
    const char* sql;
    const char* expected;
    const char* message;
  } cases[] = {
      {"UPDATE wfs_priv SET VAL = 2 WHERE KEY = 'version'", "J1", "version 2;"},
      {"UPDATE wfs_priv SET VAL = '1.0' WHERE KEY = 'version'", "J1", "has version"},
      {"DELETE FROM wfs_priv WHERE KEY = 'version'", "J1", "no version entry"},
      {"DELETE FROM wfs_priv WHERE KEY = 'mode'", "J1", "no mode entry"},
      {"UPDATE wfs_priv SET VAL = 3 WHERE KEY = 'mode'", "J1", "out of range (1)"},
      {"UPDATE wfs_priv SET VAL = -1 WHERE KEY = 'mode'", "J1", "out of range (1)"},
      {"UPDATE wfs_priv SET VAL = 1099511627776 WHERE KEY = 'mode'", "J1", "out of range (1)"},
      {"UPDATE wfs_priv SET VAL = 'x' WHERE KEY = 'mode'", "J1", "out of range (1)"},
      {"SELECT 1", "J2", "belongs to another job"},
      {"DELETE FROM wfs_priv WHERE KEY = 'jobID'", "J1", "no job id entry"},
      {"DELETE FROM wfs_priv WHERE KEY = 'stateID'", "J1", "no state id entry"},
      {"DELETE FROM wfs_priv WHERE KEY = 'repository'", "J1", "no repository entry"},
      {"DROP TABLE wfs_priv", "J1", "no such table"},
  };
  // Each case starts from a new file, closed again before the statement runs. The mode
  // 1099511627776 is 2 to the power of 40, whose lower 32 bits are zero: cut down to an int it
  // would pass as mode 0, so the range has to be checked on the wide value.
  for (const Case& c : cases) {
    std::string path;
    {
      auto s = make();
      path = s->getPath().c_str();
    }
    exec(path, c.sql);
    WorkFlowState o;
    VqbString err;
    EXPECT_EQ(o.open(path.c_str(), c.expected, &err), 1) << c.sql;
    EXPECT_NE(std::string(err.c_str()).find(c.message), std::string::npos) << c.sql << ": " << err.c_str();
    // A refused open must leave the object without a path, like one that was never opened.
    EXPECT_TRUE(o.getPath().isNull());
  }
  std::string path;
  {
    auto s = make(1);
    path = s->getPath().c_str();
  }
  WorkFlowState any;
  VqbString err;
  // A null job id turns the comparison off. The state then reports no job id, although the file
  // holds "J1"; the id is known only to an open that named it, as the second object shows.
  ASSERT_EQ(any.open(path.c_str(), nullptr, &err), 0) << err.c_str();
  EXPECT_TRUE(any.getJobId().isNull());
  EXPECT_EQ(any.getMode(), 1);
  EXPECT_STREQ(any.getRepository().c_str(), "Main");
  WorkFlowState named;
  ASSERT_EQ(named.open(path.c_str(), "J1", &err), 0) << err.c_str();
  EXPECT_STREQ(named.getJobId().c_str(), "J1");
  // An open on an object that already holds a file is refused, even for the same path and job.
  EXPECT_EQ(named.open(path.c_str(), "J1", &err), 1);
  // The stream is a temporary, destroyed at the end of this statement, so the text is in the file
  // before the open below reads it.
  std::ofstream(base_ / "junk.wfs") << "not a database at all, only some text\n";
  WorkFlowState junk;
  EXPECT_EQ(junk.open((base_ / "junk.wfs").c_str(), nullptr, &err), 1);
  EXPECT_FALSE(err.isEmpty());
}

TEST_F(WfState, JobIdsAndTagsThatCannotNameFilesAreRefusedOrCleaned) {
  // The ids either hold a separator, are empty, name the parent directory or hold a line break.
  // Each becomes the file name before ".wfs", so none is altered to fit: the create is refused and
  // repeats the id in its message.
  for (const char* id : {"../x", "a/b", "", "..", "a\nb"}) {
    WorkFlowState s;
    VqbString err;
    EXPECT_EQ(s.create(base_.c_str(), "Job", id, "", 0, "Main", true, &err), 1);
    EXPECT_EQ(std::string(err.c_str()), "job id '" + std::string(id) + "' cannot name a state file");
  }
  WorkFlowState longId;
  VqbString err;
  // Ten thousand characters are more than a file name can hold on the usual file systems. After
  // this and the refusals above the base must still be empty, so no directory stays behind.
  EXPECT_EQ(longId.create(base_.c_str(), "Job", std::string(10000, 'j').c_str(), "", 0, "Main", true, &err), 1);
  EXPECT_TRUE(fs::is_empty(base_));
  WorkFlowState s;
  // A tag, unlike a job id, is cleaned: the slash in "a/b" becomes an underscore, so the directory
  // name holds "_a_b_" and the state still lies one level below the base.
  ASSERT_EQ(s.create(base_.c_str(), "a/b", "J1", "", 0, "Main", true, &err), 0) << err.c_str();
  std::string dir = fs::path(s.getPath().c_str()).parent_path().filename();
  EXPECT_NE(dir.find("_a_b_"), std::string::npos) << dir;
  EXPECT_EQ(fs::path(s.getPath().c_str()).parent_path().parent_path(), base_);
}

TEST_F(WfState, CreateWhereNoDirectoryCanBeMadeFails) {
  std::ofstream(base_ / "plain") << "a file, not a directory\n";
  WorkFlowState s;
  VqbString err;
  EXPECT_EQ(s.create((base_ / "plain").c_str(), "Job", "J1", "", 0, "Main", true, &err), 1);
  EXPECT_NE(std::string(err.c_str()).find("could not be created (file library code 5)"), std::string::npos)
      << err.c_str();
}

TEST_F(WfState, CreateInAReadOnlyDirectoryFails) {
  VqbString err;
  // The permission bits do not hold root back, so the create would succeed there and the test
  // would fail for no reason in the code.
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only directories";
  fs::permissions(base_, fs::perms::owner_read | fs::perms::owner_exec);
  WorkFlowState r;
  EXPECT_EQ(r.create(base_.c_str(), "Job", "J1", "", 0, "Main", true, &err), 1);
  EXPECT_NE(std::string(err.c_str()).find("could not be created (file library code 4)"), std::string::npos)
      << err.c_str();
}

TEST_F(WfState, RemoveDeletesOnlyTheStatesFiles) {
  WorkFlowState never;
  VqbString err;
  // An object that has no file answers 1 with a text of its own. The same result comes back
  // further down from a second remove, since the first one ended the state.
  EXPECT_EQ(never.remove(&err), 1);
  EXPECT_STREQ(err.c_str(), "WorkFlow State was not initialized");
  auto s = make();
  fs::path dir = fs::path(s->getPath().c_str()).parent_path();
  ASSERT_EQ(s->remove(&err), 0) << err.c_str();
  EXPECT_FALSE(fs::exists(dir));
  EXPECT_EQ(s->remove(&err), 1);
  auto w = make();
  dir = fs::path(w->getPath().c_str()).parent_path();
  std::string uri = make_table(*w, "x");
  w->setJobVar("[ROOT]", "J1", "t", uri.c_str(), 1);
  // The work tables of a state lie beside its file, in a store named by the state id. Remove has
  // to take that store along, or the directory could not go.
  EXPECT_TRUE(fs::exists(dir / (std::string(w->getStateId().c_str()) + ".vqwt")));
  ASSERT_EQ(w->remove(&err), 0) << err.c_str();
  EXPECT_FALSE(fs::exists(dir));
  auto t = make();
  dir = fs::path(t->getPath().c_str()).parent_path();
  std::ofstream(dir / "notes.txt") << "keep me\n";
  // Here remove fails and still deletes: the state's own files are gone, the log included, while
  // the directory and the foreign file in it stay. A caller cannot take the 1 to mean that nothing
  // was touched.
  EXPECT_EQ(t->remove(&err), 1);
  EXPECT_NE(std::string(err.c_str()).find("holds files that are not part of the state"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "notes.txt"));
  EXPECT_FALSE(fs::exists(dir / "J1.wfs"));
  EXPECT_FALSE(fs::exists(dir / "J1.wfs-wal"));
}

TEST_F(WfState, ListStateFilesLooksOneLevelDown) {
  auto a = make(0, "J1");
  auto b = make(0, "J1");
  auto c = make(0, "J2");
  // This file lies too high, directly in the base, and the one under x/y lies too deep. Neither
  // may be listed, nor the file of J2, so two paths remain.
  std::ofstream(base_ / "J1.wfs") << "";
  fs::create_directories(base_ / "x" / "y");
  std::ofstream(base_ / "x" / "y" / "J1.wfs") << "";
  std::vector<VqbString> paths;
  std::vector<int64_t> times;
  VqbString err;
  ASSERT_EQ(listStateFiles(base_.c_str(), "J1", &paths, &times, &err), 0);
  ASSERT_EQ(paths.size(), 2u);
  ASSERT_EQ(times.size(), 2u);
  for (size_t i = 0; i < paths.size(); ++i) {
    // The test accepts the two paths in either order; the listing's order is not fixed here.
    EXPECT_TRUE(paths[i] == a->getPath() || paths[i] == b->getPath()) << paths[i].c_str();
    EXPECT_GT(times[i], 0);
  }
  EXPECT_EQ(listStateFiles((base_ / "missing").c_str(), "J1", &paths, &times, &err), NP_FIO_NOTFOUND);
  EXPECT_FALSE(err.isEmpty());
}

/* The rows of the node instance n of "[ROOT]"/N1 as "KEY=VAL" texts. */
std::vector<std::string> keys_of(WorkFlowState& s, int n, int* checkpoint, int* rc) {
  // The result code and the checkpoint number go back through the pointers, so a caller can tell a
  // node without rows (rc -1) from one whose rows were read (rc 0).
  std::vector<WorkFlowStateKeyVal> keys;
  *rc = s.getCheckpointKeys("[ROOT]", "N1", n, &keys, checkpoint);
  std::vector<std::string> out;
  for (auto& k : keys) out.push_back(k.key.str() + "=" + k.value.str());
  return out;
}

TEST_F(WfState, PutKeyUpdatesCurrentKeysAndAddsRowsAfterAStamp) {
  for (int m : {0, 1, 2}) {
    auto s = make(m);
    VqbString err, value;
    int type = 0, cp = 0;
    int64_t first = 0, again = 0;
    ASSERT_EQ(s->putKeyLocked("[ROOT]", "N1", 1, "k", "a", 0, 0, 0, &err), 0) << err.c_str();
    ASSERT_EQ(s->findKey("[ROOT]", "N1", 1, "k", 0, &value, &type, &cp, &first), 0);
    // The checkpoint number -1 marks a row that no stamp has closed yet. After the first stamp the
    // same key answers 1, the number of the stamp that covers it.
    EXPECT_EQ(cp, -1);
    // The second write gives value type 1, yet the row keeps its id and its type 0: before a stamp
    // a write to the same key changes the value in place and adds no row.
    ASSERT_EQ(s->putKeyLocked("[ROOT]", "N1", 1, "k", "b", 1, 0, 1, &err), 0);
    ASSERT_EQ(s->findKey("[ROOT]", "N1", 1, "k", 0, &value, &type, &cp, &again), 0);
    EXPECT_EQ(again, first);
    EXPECT_STREQ(value.c_str(), "b");
    EXPECT_EQ(type, 0) << "the value type stays as first written";
    EXPECT_EQ(s->findKey("[ROOT]", "N1", 1, "k", 1, &value), -1) << "use type 1 is another key";
    // The use type belongs to the identity of a key, so this makes a second row "k" beside the
    // first. The value "b" under use type 0 is not touched.
    ASSERT_EQ(s->putKeyLocked("[ROOT]", "N1", 1, "k", "pub", 0, 1, 0, &err), 0);
    ASSERT_EQ(s->findKey("[ROOT]", "N1", 1, "k", 1, &value), 0);
    EXPECT_STREQ(value.c_str(), "pub");
    ASSERT_EQ(s->putCheckpointStampLocked("[ROOT]", "N1", 1, 7, &err), 0);
    int count = 0, flag = 0;
    int64_t stamp = 0;
    ASSERT_EQ(s->getLastStamp("[ROOT]", "N1", 1, &count, &stamp, &flag), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(flag, 7);
    ASSERT_EQ(s->findKey("[ROOT]", "N1", 1, "k", 0, &value, nullptr, &cp), 0);
    EXPECT_EQ(cp, 1);
    // The stamp closed the row holding "b", so this write has to add a new one instead of changing
    // what the checkpoint saved. The new row is open again, hence -1.
    ASSERT_EQ(s->putKeyLocked("[ROOT]", "N1", 1, "k", "c", 0, 0, 0, &err), 0);
    ASSERT_EQ(s->findKey("[ROOT]", "N1", 1, "k", 0, &value, nullptr, &cp, &again), 0);
    EXPECT_STREQ(value.c_str(), "c");
    EXPECT_EQ(cp, -1);
    // Row ids give the order of keys and stamps, so the new row must come after the stamp. Mode 1
    // is left out because it drops the older rows, and SQLite can hand out their ids again when
    // the highest ones are deleted.
    if (m != 1) { EXPECT_GT(again, stamp); }
    int rc = 0;
    auto keys = keys_of(*s, 1, &cp, &rc);
    ASSERT_EQ(s->putCheckpointStampLocked("[ROOT]", "N1", 1, 0, &err), 0);
    // In modes 0 and 2 both stamps are kept and can be found by their numbers, 1 and 2. In mode 1
    // the first one went with the old rows, so the count is 1 once more.
    ASSERT_EQ(s->getLastStamp("[ROOT]", "N1", 1, &count), 0);
    if (m == 1) {
      EXPECT_EQ(keys, std::vector<std::string>{"k=c"}) << "mode 1 drops the instance's rows, stamps too";
      EXPECT_EQ(count, 1);
    } else {
      EXPECT_EQ(keys, std::vector<std::string>{"k=c"});
      EXPECT_EQ(count, 2);
      int64_t id = 0;
      EXPECT_EQ(s->findStampId("[ROOT]", "N1", 1, 2, &id), 0);
      EXPECT_EQ(s->findStampId("[ROOT]", "N1", 1, 3, &id), -1);
    }
  }
}

TEST_F(WfState, CheckpointKeysFollowTheStamps) {
  auto s = make(0);
  VqbString err;
  int cp = 0, rc = 0;
  EXPECT_TRUE(keys_of(*s, 1, &cp, &rc).empty());
  EXPECT_EQ(rc, -1);
  s->putKey("[ROOT]", "N1", 1, "a", "1", 0, 0, 0);
  s->putKey("[ROOT]", "N1", 1, "b", "2", 0, 0, 0);
  // Without any stamp the rows written so far are returned with checkpoint -1. Once a stamp
  // follows and nothing is written after it, the same rows come back as those of checkpoint 1.
  EXPECT_EQ(keys_of(*s, 1, &cp, &rc), (std::vector<std::string>{"a=1", "b=2"}));
  EXPECT_EQ(cp, -1);
  s->putCheckpointStamp("[ROOT]", "N1", 1, 0);
  EXPECT_EQ(keys_of(*s, 1, &cp, &rc), (std::vector<std::string>{"a=1", "b=2"}));
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(cp, 1);
  s->putKey("[ROOT]", "N1", 1, "b", "3", 0, 0, 0);
  s->putCheckpointStamp("[ROOT]", "N1", 1, 0);
  // A checkpoint holds only the keys written since the stamp before it. "a" was last written
  // before stamp 1, so it is not carried over into checkpoint 2.
  EXPECT_EQ(keys_of(*s, 1, &cp, &rc), (std::vector<std::string>{"b=3"}));
  EXPECT_EQ(cp, 2);
  int n = 0;
  // Instance 1 has rows and stamps, yet there is no highest instance: only instances with a
  // "__START_TIME" key count. Writing 4 before 2 below shows that the highest number wins, not the
  // latest row.
  EXPECT_EQ(s->getMaxInstance("[ROOT]", "N1", &n), -1);
  s->putKey("[ROOT]", "N1", 4, "__START_TIME", "t", 0, 3, 0);
  s->putKey("[ROOT]", "N1", 2, "__START_TIME", "t", 0, 3, 0);
  EXPECT_EQ(s->getMaxInstance("[ROOT]", "N1", &n), 0);
  EXPECT_EQ(n, 4);
}

TEST_F(WfState, ExecPointersEventsAndJobVariables) {
  auto s = make(0);
  VqbString err;
  ASSERT_EQ(s->addExecPtrLocked("[ROOT]", "N1", 1, "P", 0, 1, 2, 3, &err), 0) << err.c_str();
  ASSERT_EQ(s->addExecPtrLocked("[ROOT]", "N2", 1, "P", 0, 1, 2, 3, &err), 0);
  // The results tell the cases apart: 2 for a pointer that already stands at the place, -1 for one
  // that is not there to be moved, 0 for success.
  EXPECT_EQ(s->addExecPtrLocked("[ROOT]", "N1", 1, "P", 0, 1, 2, 3, &err), 2);
  EXPECT_NE(std::string(err.c_str()).find("stands at node N1"), std::string::npos) << err.c_str();
  EXPECT_EQ(s->moveExecPtrLocked("[ROOT]", "N1", 1, "N2", 1, &err), 2);
  EXPECT_STREQ(err.c_str(), "New exec ptr for node ID N2(1) already exists");
  EXPECT_EQ(s->moveExecPtrLocked("[ROOT]", "N9", 1, "N3", 1, &err), -1);
  EXPECT_EQ(s->moveExecPtrLocked("[ROOT]", "N1", 1, "N3", 5, &err), 0);
  EXPECT_EQ(s->updateExecPtrStateLocked("[ROOT]", "N3", 5, 9, 8, 7, &err), 0);
  EXPECT_EQ(s->deleteExecPtrLocked("[ROOT]", "N2", 1, &err), 0);
  std::vector<WorkFlowStateExecPtr> ptrs;
  ASSERT_EQ(s->listExecPtrs("[ROOT]", &ptrs), 0);
  ASSERT_EQ(ptrs.size(), 1u);
  EXPECT_STREQ(ptrs[0].nodeId.c_str(), "N3");
  EXPECT_EQ(ptrs[0].instance, 5);
  EXPECT_STREQ(ptrs[0].parentNodeId.c_str(), "P");
  // The three numbers are folded into one so that a swap shows: state 9, move type 8 and child
  // move type 7 give 900 + 80 + 7 = 987.
  EXPECT_EQ(ptrs[0].state * 100 + ptrs[0].moveType * 10 + ptrs[0].childMoveType, 987);

  // This id needs more than 32 bits, so it comes back whole only if it is bound, stored and read
  // as a 64-bit integer.
  const int64_t big = int64_t(1) << 40;
  ASSERT_EQ(s->addEventLocked("[ROOT]", "N1", 1, "Task", "done", "d", big, &err), 0) << err.c_str();
  EXPECT_EQ(s->addEventLocked("[ROOT]", "N1", 1, "Task", "done", "d", big, &err), 2);
  EXPECT_NE(std::string(err.c_str()).find("1099511627776"), std::string::npos) << err.c_str();
  // An event id is unique within one JLID only, so the same id is accepted under "[ROOT]/Sub".
  EXPECT_EQ(s->addEventLocked("[ROOT]/Sub", "N1", 1, "Task", "done", "d", big, &err), 0);
  ASSERT_EQ(s->addEventLocked("[ROOT]", "N1", 1, "Task", "early", "e", 3, &err), 0);
  std::string path = s->getPath().c_str();
  s.reset();
  // Event 3 was added last and now has a time in the year 2100, so an order by row or by time
  // would put it second. It is expected first: the listing goes by event id.
  exec(path, "UPDATE wfs_event SET TIME = 4102444800 WHERE EVID = 3");
  WorkFlowState o;
  ASSERT_EQ(o.open(path.c_str(), "J1", &err), 0) << err.c_str();
  std::vector<WorkFlowStateEvent> events;
  ASSERT_EQ(o.listEvents("[ROOT]", &events), 0);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].eventId, 3);
  EXPECT_EQ(events[0].time, 4102444800);
  EXPECT_EQ(events[1].eventId, big);
  EXPECT_STREQ(events[1].nodeType.c_str(), "Task");

  const char* doc = "<job>the document</job>";
  ASSERT_EQ(o.setJobVarLocked("[ROOT]", "J1", "__WFS_JOB__", doc, 0, &err), 0) << err.c_str();
  // Setting the document a second time must not store it twice: the count of wfs_jobfile at the
  // end of the test is 1. The variable reads back as the document itself, by readValue and in the
  // listing alike.
  ASSERT_EQ(o.setJobVarLocked("[ROOT]", "J1", "__WFS_JOB__", doc, 0, &err), 0);
  ASSERT_EQ(o.setJobVarLocked("[ROOT]", "J1", "v", "1", 0, &err), 0);
  ASSERT_EQ(o.setJobVarLocked("[ROOT]", "J1", "v", "2", 1, &err), 0);
  VqbString value;
  int type = -1;
  ASSERT_EQ(o.readValue("[ROOT]", "__WFS_JOB__", &value), 0);
  EXPECT_STREQ(value.c_str(), doc);
  ASSERT_EQ(o.getJobVar("[ROOT]", "v", &value, &type), 0);
  EXPECT_STREQ(value.c_str(), "2");
  // The second write of "v" gave type 1, but the type stays as it was first written, as it does
  // for keys.
  EXPECT_EQ(type, 0);
  EXPECT_EQ(o.getJobVar("[ROOT]", "none", &value), -1);
  std::vector<WorkFlowStateJobVar> vars;
  ASSERT_EQ(o.listJobVars("[ROOT]", &vars), 0);
  ASSERT_EQ(vars.size(), 2u);
  EXPECT_STREQ(vars[0].value.c_str(), doc);
  EXPECT_STREQ(vars[1].key.c_str(), "v");
  VqbString e2;
  SqlwDatabase* db = openSqliteDatabase(path.c_str(), &e2);
  ASSERT_NE(db, nullptr);
  int64_t count = 0;
  SqlwCursor* c = db->queryAll("SELECT * FROM wfs_jobfile", &count);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(count, 1);
  c->release();
  db->close();
}

TEST_F(WfState, SuspendedWritesAreSkipped) {
  auto s = make(0);
  VqbString err;
  ASSERT_EQ(s->addExecPtrLocked("[ROOT]", "N1", 1, "P", 0, 1, 0, 0, &err), 0);
  s->suspendWrites();
  // A skipped write answers 0 like one that was done, so its caller runs on unchanged. Only the
  // reads after the resume show what reached the file.
  EXPECT_EQ(s->putKeyLocked("[ROOT]", "N1", 1, "k", "a", 0, 0, 0, &err), 0);
  EXPECT_EQ(s->putCheckpointStampLocked("[ROOT]", "N1", 1, 0, &err), 0);
  EXPECT_EQ(s->addExecPtrLocked("[ROOT]", "N2", 1, "P", 0, 1, 0, 0, &err), 0);
  EXPECT_EQ(s->moveExecPtrLocked("[ROOT]", "N1", 1, "N3", 1, &err), 0);
  EXPECT_EQ(s->addEventLocked("[ROOT]", "N1", 1, "T", "e", "d", 1, &err), 0);
  EXPECT_EQ(s->setJobVarLocked("[ROOT]", "J1", "v", "x", 0, &err), 0);
  // This is the one write of the list that is not skipped. The move before it and the delete after
  // it are, so the pointer is still at N1 and ends with state 5.
  EXPECT_EQ(s->updateExecPtrStateLocked("[ROOT]", "N1", 1, 5, 0, 0, &err), 0);
  EXPECT_EQ(s->deleteExecPtrLocked("[ROOT]", "N1", 1, &err), 0);
  s->resumeWrites();
  s->resumeWrites();
  VqbString value;
  int cp = 0, rc = 0;
  EXPECT_EQ(s->findKey("[ROOT]", "N1", 1, "k", 0, &value), -1);
  EXPECT_TRUE(keys_of(*s, 1, &cp, &rc).empty());
  EXPECT_EQ(s->getJobVar("[ROOT]", "v", &value), -1);
  std::vector<WorkFlowStateEvent> events;
  EXPECT_EQ(s->listEvents("[ROOT]", &events), 0);
  EXPECT_TRUE(events.empty());
  std::vector<WorkFlowStateExecPtr> ptrs;
  ASSERT_EQ(s->listExecPtrs("[ROOT]", &ptrs), 0);
  ASSERT_EQ(ptrs.size(), 1u);
  EXPECT_STREQ(ptrs[0].nodeId.c_str(), "N1");
  EXPECT_EQ(ptrs[0].state, 5) << "the state of a pointer is written while writes are suspended";
  /* Resumed below zero stays at zero: the next write happens. */
  EXPECT_EQ(s->setJobVarLocked("[ROOT]", "J1", "v", "x", 0, &err), 0);
  EXPECT_EQ(s->getJobVar("[ROOT]", "v", &value), 0);
}

TEST_F(WfState, BrokenRowsAnswerATextNotACrash) {
  auto s = make(0);
  VqbString err, value;
  ASSERT_EQ(s->setJobVar("[ROOT]", "J1", "__WFS_JOB__", "<job/>", 0), 0);
  s->putKey("[ROOT]", "N1", 1, "k", "a", 0, 0, 0);
  std::string path = s->getPath().c_str();
  s.reset();
  exec(path, "UPDATE wfs_jobvars SET VAL = NULL; UPDATE wfs_keyval SET VAL = NULL; "
             "INSERT INTO wfs_event VALUES (NULL, 'x', '[ROOT]', NULL, 'y', NULL, NULL, 'z', NULL)");
  WorkFlowState o;
  ASSERT_EQ(o.open(path.c_str(), nullptr, &err), 0) << err.c_str();
  // A job document whose row reference is null is an error, 1, and not a missing variable, which
  // would be -1. It also fails the whole listing of job variables, while a null key value is read
  // as an empty text.
  EXPECT_EQ(o.getJobVar("[ROOT]", "__WFS_JOB__", &value), 1);
  EXPECT_FALSE(o.getLastError().isEmpty());
  std::vector<WorkFlowStateJobVar> vars;
  EXPECT_EQ(o.listJobVars("[ROOT]", &vars), 1);
  int cp = 0, rc = 0;
  auto keys = keys_of(o, 1, &cp, &rc);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(keys, std::vector<std::string>{"k="});
  std::vector<WorkFlowStateEvent> events;
  // SQLite stores a text in an INTEGER column if it cannot be made a number, so the row really
  // holds 'x' and 'z'. Such a row is still listed, and its null data stays null.
  EXPECT_EQ(o.listEvents("[ROOT]", &events), 0);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_TRUE(events[0].data.isNull());
}

/* A work table of one row in the store of s; its URI. */
std::string make_table(WorkFlowState& s, const char* cell) {
  VqbString err;
  // The manager is made with the state's own id and directory, so the table lands in the store
  // that remove, copy and the destructor of the state work on.
  VqWorkTableManager* m =
      vqwtCreateManager(s.getStateId().c_str(), fs::path(s.getPath().c_str()).parent_path().c_str(), &err);
  EXPECT_NE(m, nullptr) << err.c_str();
  if (m == nullptr) return "";
  VqWorkTable* t = m->createTable(1, &err);
  EXPECT_NE(t, nullptr) << err.c_str();
  t->setColumn(0, "C", 4);
  VqbDatavar v;
  v.assign(cell);
  EXPECT_TRUE(t->appendRow(&v));
  // The URI is copied into a string before the table is released, and the table is released before
  // the manager it came from.
  std::string uri = t->uri().c_str();
  t->release();
  m->release();
  return uri;
}

/* Whether the table of uri exists in the store of directory/key. */
bool table_exists(const std::string& dir, const std::string& key, const std::string& uri) {
  VqbString err;
  VqWorkTableManager* m = vqwtCreateManager(key.c_str(), dir.c_str(), &err);
  // A store that cannot be opened answers false like a missing table, so a false result does not
  // say which of the two it was.
  if (m == nullptr) return false;
  VqWorkTable* t = m->openTable(uri.c_str(), 0, &err);
  bool found = t != nullptr;
  if (t != nullptr) t->release();
  m->release();
  return found;
}

TEST_F(WfState, CopyChecksItsArgumentsAndModes) {
  WorkFlowState empty;
  VqbString err;
  EXPECT_EQ(empty.copy(base_.c_str(), "C", "", 0, "Main", &err), nullptr);
  EXPECT_STREQ(err.c_str(), "State file not loaded");
  auto s = make(2);
  uint64_t reports = vqbAssertCount();
  // Without a place for the error text the call is a mistake of the program: it is reported as one
  // assertion, and the text can still be read from the state itself.
  EXPECT_EQ(s->copy(base_.c_str(), "C", "", 0, "Main", nullptr), nullptr);
  EXPECT_EQ(vqbAssertCount(), reports + 1);
  EXPECT_STREQ(s->getLastError().c_str(), "caller failed to specify out_err");
  EXPECT_EQ(s->copy(base_.c_str(), "C", "", 5, "Main", &err), nullptr);
  EXPECT_STREQ(err.c_str(), "State mode mismatch");
  // The mode asked for has to be the mode of the state. Mode 2 may be copied as mode 2, which the
  // last call shows, but not turned into mode 0.
  EXPECT_EQ(s->copy(base_.c_str(), "C", "", 0, "Main", &err), nullptr);
  EXPECT_NE(std::string(err.c_str()).find("mode 2 cannot be copied"), std::string::npos) << err.c_str();
  // copy returns a plain pointer that the caller owns, so it is put under a unique_ptr at once.
  std::unique_ptr<WorkFlowState> c(s->copy(base_.c_str(), "C", "", 2, "Main", &err));
  ASSERT_NE(c, nullptr) << err.c_str();
  EXPECT_EQ(c->getMode(), 2);
}

TEST_F(WfState, CopyHoldsTheSameContentWithItsOwnWorkTables) {
  char before[4096] = "";
  vqb_cfg_get(vqbGetConfigOptions(), "BASE/SHARED_OUTPUT_PATH", before, sizeof before);
  auto s = make(0);
  VqbString err;
  std::string uri = make_table(*s, "cell");
  ASSERT_FALSE(uri.empty());
  s->addExecPtr("[ROOT]", "N1", 1, "P", 0, 1, 2, 3);
  s->addEvent("[ROOT]", "N1", 1, "Task", "done", "d", int64_t(1) << 40);
  s->setJobVar("[ROOT]", "J1", "__WFS_JOB__", "<job/>", 0);
  s->setJobVar("[ROOT]", "J1", "table", uri.c_str(), 1);
  s->putKey("[ROOT]", "N1", 1, "k", "a", 0, 0, 0);
  // Both value type 1 rows, this key and the job variable above, hold the URI of the same work
  // table. The copy has to rewrite each, or it would go on pointing into the store of the
  // original.
  s->putKey("[ROOT]", "N1", 1, "t", uri.c_str(), 1, 1, 0);
  s->putCheckpointStamp("[ROOT]", "N1", 1, 0);
  s->putKey("[ROOT]", "N1", 1, "k", "b", 0, 0, 0);
  std::unique_ptr<WorkFlowState> c(s->copy(base_.c_str(), "C", "copy", 0, "Other", &err));
  ASSERT_NE(c, nullptr) << err.c_str();
  char after[4096] = "";
  vqb_cfg_get(vqbGetConfigOptions(), "BASE/SHARED_OUTPUT_PATH", after, sizeof after);
  // A copy must not redirect the shared output path, which belongs to the run going on.
  EXPECT_STREQ(after, before);
  EXPECT_NE(c->getStateId(), s->getStateId());
  EXPECT_STREQ(c->getRepository().c_str(), "Other");
  std::vector<WorkFlowStateExecPtr> ptrs;
  ASSERT_EQ(c->listExecPtrs("[ROOT]", &ptrs), 0);
  ASSERT_EQ(ptrs.size(), 1u);
  EXPECT_EQ(ptrs[0].childMoveType, 3);
  std::vector<WorkFlowStateEvent> events;
  ASSERT_EQ(c->listEvents("[ROOT]", &events), 0);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].eventId, int64_t(1) << 40);
  VqbString value;
  ASSERT_EQ(c->getJobVar("[ROOT]", "__WFS_JOB__", &value), 0);
  EXPECT_STREQ(value.c_str(), "<job/>");
  ASSERT_EQ(c->getJobVar("[ROOT]", "table", &value), 0);
  std::string newDir = fs::path(c->getPath().c_str()).parent_path();
  EXPECT_TRUE(table_exists(newDir, c->getStateId().c_str(), value.c_str())) << value.c_str();
  int cp = 0, rc = 0;
  // Only the key written after the stamp is returned, so the copy has kept the order of rows and
  // stamps and not just their contents.
  EXPECT_EQ(keys_of(*c, 1, &cp, &rc), std::vector<std::string>{"k=b"});
  std::vector<WorkFlowStateKeyVal> keys;
  ASSERT_EQ(c->getLastStamp("[ROOT]", "N1", 1), 0);
  ASSERT_EQ(c->findKey("[ROOT]", "N1", 1, "t", 1, &value), 0);
  EXPECT_TRUE(table_exists(newDir, c->getStateId().c_str(), value.c_str())) << value.c_str();
}

TEST_F(WfState, CopyRefusesAnotherUriSchemeAndLeavesNoDirectory) {
  fs::create_directories(base_ / "src");
  auto s = std::make_unique<WorkFlowState>();
  VqbString err;
  // The original gets a base of its own, so that "dst" is empty before the copy and anything found
  // there afterwards comes from the failed copy.
  ASSERT_EQ(s->create((base_ / "src").c_str(), "Job", "J1", "", 0, "Main", true, &err), 0);
  s->setJobVar("[ROOT]", "J1", "table", "http://example.invalid/t", 1);
  fs::create_directories(base_ / "dst");
  EXPECT_EQ(s->copy((base_ / "dst").c_str(), "C", "", 0, "Main", &err), nullptr);
  EXPECT_STREQ(err.c_str(), "URI in not a worktable definition");
  EXPECT_TRUE(fs::is_empty(base_ / "dst"));
}

TEST_F(WfState, DestroyingAModeTwoStateDropsItsWorkTables) {
  for (int m : {0, 2}) {
    std::string dir, key, a, b, stamp;
    {
      auto s = make(m);
      dir = fs::path(s->getPath().c_str()).parent_path();
      key = s->getStateId().c_str();
      a = make_table(*s, "a");
      b = make_table(*s, "b");
      stamp = make_table(*s, "s");
      s->setJobVar("[ROOT]", "J1", "va", a.c_str(), 1);
      s->putKey("[ROOT]", "N1", 1, "vb", b.c_str(), 1, 0, 0);
      // The table under "_CStamp_" outlives the state even in mode 2, where the tables of the job
      // variable and of the other key are dropped. In mode 0 all three stay.
      s->putKey("[ROOT]", "N1", 1, "_CStamp_", stamp.c_str(), 1, 3, 0);
    }
    EXPECT_EQ(table_exists(dir, key, a), m == 0) << m;
    EXPECT_EQ(table_exists(dir, key, b), m == 0) << m;
    EXPECT_TRUE(table_exists(dir, key, stamp)) << m;
  }
}

TEST_F(WfState, AKilledWriterLeavesEveryFinishedStamp) {
  std::string path;
  {
    // The file is made and closed before the fork, and the child opens it anew: an SQLite
    // connection must not be carried across a fork.
    auto s = make(0);
    path = s->getPath().c_str();
  }
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    WorkFlowState w;
    VqbString err;
    if (w.open(path.c_str(), "J1", &err) != 0) _exit(2);
    for (int n = 1;; ++n) {
      for (int k = 0; k < 3; ++k) {
        std::string key = "k" + std::to_string(k);
        if (w.putKeyLocked("[ROOT]", "N1", 1, key.c_str(), std::to_string(n).c_str(), 0, 0, 0, &err) != 0) _exit(3);
      }
      if (w.putCheckpointStampLocked("[ROOT]", "N1", 1, 0, &err) != 0) _exit(4);
      // The number is sent only after its stamp has returned, so each number the parent reads
      // stands for a finished checkpoint.
      if (write(fds[1], &n, sizeof n) != (ssize_t)sizeof n) _exit(5);
    }
  }
  // The parent has to give up its own writing end, or its reads would never see the end of the
  // pipe after the child is dead.
  close(fds[1]);
  int last = 0, n = 0;
  srand((unsigned)time(nullptr));
  int wanted = 5 + rand() % 20;
  while (last < wanted && read(fds[0], &n, sizeof n) == (ssize_t)sizeof n) last = n;
  // Between 5 and 24 stamps and then up to 20 milliseconds pass before the kill, so over many runs
  // it falls at different points of a write.
  usleep((useconds_t)(rand() % 20000));
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << status;
  while (read(fds[0], &n, sizeof n) == (ssize_t)sizeof n) last = n;
  close(fds[0]);
  ASSERT_GT(last, 0);
  WorkFlowState o;
  VqbString err;
  ASSERT_EQ(o.open(path.c_str(), "J1", &err), 0) << err.c_str();
  int count = 0;
  ASSERT_EQ(o.getLastStamp("[ROOT]", "N1", 1, &count), 0);
  // The count may be higher than the last number read: the child can be killed after a stamp is in
  // the file but before its number is in the pipe.
  EXPECT_GE(count, last);
  int64_t id = 0;
  EXPECT_EQ(o.findStampId("[ROOT]", "N1", 1, last, &id), 0);
  SqlwDatabase* db = openSqliteDatabase(path.c_str(), &err);
  ASSERT_NE(db, nullptr);
  SqlwCursor* c = db->query("PRAGMA integrity_check");
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->next(), SQLW_ROW);
  EXPECT_STREQ(c->text(0), "ok");
  c->release();
  db->close();
}

/* Every row of the two tables a batch writes into, without the times. */
std::vector<std::string> rows_of(const std::string& path) {
  std::vector<std::string> rows;
  VqbString err;
  SqlwDatabase* db = openSqliteDatabase(path.c_str(), &err);
  EXPECT_NE(db, nullptr) << err.c_str();
  if (db == nullptr) return rows;
  for (const char* sql : {"SELECT ID, JLID, NID, NINST, KEY, VAL, VTYPE, UTYPE, METRIC FROM wfs_keyval ORDER BY ID",
                          "SELECT ID, JLID, NID, NINST, PNID, PNINST, STATE, MTYPE, CLDMTYPE FROM wfs_exeptr ORDER BY ID",
                          "SELECT ID, JLID, JID, KEY, VAL, VTYPE FROM wfs_jobvars WHERE KEY != '__WFS_JOB__' ORDER BY ID"}) {
    SqlwCursor* c = db->query(sql);
    EXPECT_NE(c, nullptr) << db->lastError();
    while (c != nullptr && c->next() == SQLW_ROW) {
      std::string row;
      // The first two statements read nine columns and the one on wfs_jobvars reads six, so the
      // loop stops at six there. A null becomes the word NULL, to differ from an empty text.
      for (int i = 0; i < 9 && (i < 6 || std::string(sql).find("wfs_jobvars") == std::string::npos); i++)
        row += std::string(c->text(i) != nullptr ? c->text(i) : "NULL") + "|";
      rows.push_back(row);
    }
    if (c != nullptr) c->release();
  }
  db->close();
  return rows;
}

/* The writes of a node's run: keys written again before and after stamps,
** a context's pointer added, moved, set and deleted, a job variable set
** twice; in a batch they are one transaction and leave the rows they leave
** written one by one, in every mode. */
TEST_F(WfState, ABatchLeavesTheRowsItsWritesLeaveOneByOne) {
  // The results of the single writes are not checked here, as both states run the same list and
  // the rows are compared at the end.
  auto writes = [](WorkFlowState& s) {
    VqbString err;
    s.putKeyLocked("[ROOT]", "N1", 0, "k", "a", 1, 0, 0, &err);
    s.putKeyLocked("[ROOT]", "N1", 0, "other", "o", 0, 1, 1, &err);
    s.putKeyLocked("[ROOT]", "N1", 0, "k", "b", 0, 0, 1, &err);
    s.putKeyLocked("[ROOT]", "N1", 0, "k", "b", 0, 1, 0, &err); /* use type 1: another key */
    s.addExecPtrLocked("[ROOT]", "N1", 0, "__TLF", 0, 0, 0, 0, &err);
    s.updateExecPtrStateLocked("[ROOT]", "N1", 0, 1, 0, 0, &err);
    s.updateExecPtrStateLocked("[ROOT]", "N1", 0, 2, 1, 1, &err);
    s.putCheckpointStampLocked("[ROOT]", "N1", 0, 1, &err);
    s.putKeyLocked("[ROOT]", "N1", 0, "k", "c", 0, 0, 0, &err);
    s.putKeyLocked("[ROOT]", "N1", 0, "k", "d", 0, 0, 1, &err);
    s.moveExecPtrLocked("[ROOT]", "N1", 0, "N2", 0, &err);
    s.updateExecPtrStateLocked("[ROOT]", "N2", 0, 1, 0, 0, &err);
    s.setJobVarLocked("[ROOT]", "J1", "x", "1", 0, &err);
    s.setJobVarLocked("[ROOT]", "J1", "x", "2", 1, &err);
    s.putCheckpointStampLocked("[ROOT]", "N1", 0, 0, &err);
    s.putKeyLocked("[ROOT]", "N1", 0, "k", "e", 0, 0, 0, &err);
    s.deleteExecPtrLocked("[ROOT]", "N2", 0, &err);
  };
  for (int m : {0, 1, 2}) {
    SCOPED_TRACE(m);
    auto plain = make(m, "Plain");
    writes(*plain);
    auto batched = make(m, "Batched");
    batched->beginBatch();
    writes(*batched);
    // rows_of reads through a connection of its own and so sees only what is committed. The empty
    // answer shows that the batch has put nothing into the file yet.
    EXPECT_TRUE(rows_of(batched->getPath().c_str()).empty()) << "nothing is written before the commit";
    VqbString err;
    ASSERT_EQ(batched->commitBatch(&err), 0) << err.c_str();
    EXPECT_FALSE(batched->inBatch());
    std::vector<std::string> expected = rows_of(plain->getPath().c_str());
    ASSERT_FALSE(expected.empty());
    // The ids are part of the rows, so the batch must not only end with the same values but
    // insert, change and delete in a way that gives each row the same id.
    EXPECT_EQ(rows_of(batched->getPath().c_str()), expected);
  }
}

TEST_F(WfState, ABatchIsOneTransaction) {
  auto s = make(0);
  std::string path = s->getPath().c_str();
  VqbString err;
  /* nested batches write with the outermost commit; a flush writes what is kept so far */
  s->beginBatch();
  s->beginBatch();
  ASSERT_EQ(s->putKeyLocked("[ROOT]", "N1", 0, "first", "1", 0, 0, 0, &err), 0);
  // This commit only closes the inner batch and answers 0 without writing. The state stays in a
  // batch until the outer one is committed.
  ASSERT_EQ(s->commitBatch(&err), 0);
  EXPECT_TRUE(s->inBatch());
  ASSERT_EQ(s->flushBatch(&err), 0) << err.c_str();
  VqbString value;
  EXPECT_EQ(s->findKey("[ROOT]", "N1", 0, "first", 0, &value), 0);
  /* a refused write leaves out only itself */
  ASSERT_EQ(s->addExecPtrLocked("[ROOT]", "N1", 0, "", 0, 1, 0, 0, &err), 0);
  // In a batch a write is only kept for later, so even a duplicate pointer answers 0. The refusal,
  // 2, comes with the flush, which still writes the key that was added after it.
  ASSERT_EQ(s->addExecPtrLocked("[ROOT]", "N1", 0, "", 0, 1, 0, 0, &err), 0);
  ASSERT_EQ(s->putKeyLocked("[ROOT]", "N1", 0, "after", "2", 0, 0, 0, &err), 0);
  EXPECT_EQ(s->flushBatch(&err), 2);
  EXPECT_EQ(s->getLastError().str(), err.str());
  EXPECT_NE(err.str().find("N1"), std::string::npos) << err.c_str();
  EXPECT_EQ(s->findKey("[ROOT]", "N1", 0, "after", 0, &value), 0);
  std::vector<WorkFlowStateExecPtr> ptrs;
  ASSERT_EQ(s->listExecPtrs("[ROOT]", &ptrs), 0);
  EXPECT_EQ(ptrs.size(), 1u);
  /* a write the file fails takes the whole transaction back */
  ASSERT_EQ(s->putKeyLocked("[ROOT]", "N1", 0, "lost", "3", 0, 0, 0, &err), 0);
  ASSERT_EQ(s->addEventLocked("[ROOT]", "N1", 0, "T", "e", "", 1, &err), 0);
  // The table is dropped by another connection, so the kept event can no longer be written. This
  // is a failure of the file, 1, unlike the refusal before, and the key kept ahead of the event
  // goes back with it.
  exec(path, "DROP TABLE wfs_event");
  EXPECT_EQ(s->commitBatch(&err), 1);
  EXPECT_FALSE(err.isEmpty());
  EXPECT_FALSE(s->inBatch());
  EXPECT_EQ(s->findKey("[ROOT]", "N1", 0, "lost", 0, &value), -1) << "the key of the failed transaction";
  /* and stops the file's writes: it keeps the last step it took, every
  ** later write (in a batch or alone) is refused with the first failure's
  ** text, and nothing of them reaches the file */
  VqbString reason;
  EXPECT_TRUE(s->writeFailed(&reason));
  EXPECT_EQ(reason.str(), err.str());
  VqbString refused;
  EXPECT_EQ(s->putKeyLocked("[ROOT]", "N1", 0, "alone", "4", 0, 0, 0, &refused), 1);
  EXPECT_EQ(refused.str(), reason.str());
  s->beginBatch();
  // Keeping the write still answers 0 although the file takes no more; only the commit reports the
  // failure. A caller in a batch has to look at the commit's result.
  ASSERT_EQ(s->putKeyLocked("[ROOT]", "N1", 0, "batched", "5", 0, 0, 0, &refused), 0);
  EXPECT_EQ(s->commitBatch(&refused), 1);
  EXPECT_EQ(s->findKey("[ROOT]", "N1", 0, "alone", 0, &value), -1);
  EXPECT_EQ(s->findKey("[ROOT]", "N1", 0, "batched", 0, &value), -1);
  EXPECT_EQ(s->findKey("[ROOT]", "N1", 0, "after", 0, &value), 0) << "what the file took stays";
}

}  // namespace

namespace {

/* A writer of many small transactions has its log written back into the
** database while it goes on writing (not only at its own checkpoint, every
** 4096 pages, nor at its close): the database file grows past its tables
** of the start; at the close every row is there and no log is left. */
/* A commit here logs two or three pages, so the writer's own checkpoint
** (at 4096 pages of log) comes after some 1500 commits: before that only
** the write-back (due every 256 commits) writes the database file. A
** write-back that finds the writer amid a commit leaves the pages of that
** commit, the newest ones, to the next, and one refused leaves them all:
** so the writer goes on in rounds of 256 commits until the file has grown,
** waiting a while after each round, and then goes on far past the
** writer's checkpoint: the log is used again from its start each time and
** stays near those 4096 pages however long the writer goes on. */
TEST_F(WfState, TheLogIsWrittenBackWhileTheWriterGoesOn) {
  auto s = make(0);
  std::string path = s->getPath().c_str();
  VqbString err;
  int count = 0; /* the commits so far, each a new key */
  // The ASSERT in this lambda returns from the lambda only. Each commit writes a key of a new
  // instance, so it always adds a row and never changes one in place.
  auto write = [&](int n) {
    for (int end = count + n; count < end; count++)
      ASSERT_EQ(s->putKeyLocked("[ROOT]", "N1", count, "k", std::to_string(count).c_str(), 0, 0, 0, &err), 0)
          << err.c_str();
  };
  const uintmax_t page = 4096 + 24; /* a page in the log, with its frame header */
  uintmax_t before = fs::file_size(path);
  bool grew = false;
  // Five rounds are at most 1280 commits, which stays below the some 1500 after which the writer's
  // own checkpoint would come and make the growth prove nothing.
  for (int round = 0; round < 5 && !grew; round++) {
    write(256);
    ASSERT_LT(fs::file_size(path + "-wal"), 4096 * page) << "the writer's own checkpoint came first";
    // Up to 40 waits of 50 milliseconds give the write-back about two seconds a round to show in
    // the size of the database file; the loop ends as soon as it does.
    for (int tries = 0; tries < 40 && !(grew = fs::file_size(path) > before); tries++) usleep(50000);
  }
  EXPECT_TRUE(grew) << "the log was not written back during " << count << " commits";
  write(6000 - count); /* some 13000 pages of log */
  // The bound is twice 4096 pages of 4120 bytes, about 34 million bytes. A log that was never used
  // again from its start would hold some 13000 pages, about 54 million bytes, and fail.
  EXPECT_LT(fs::file_size(path + "-wal"), 2 * 4096 * page) << "the log grew with the writes";
  s.reset();
  EXPECT_FALSE(fs::exists(path + "-wal"));
  WorkFlowState o;
  ASSERT_EQ(o.open(path.c_str(), "J1", &err), 0) << err.c_str();
  // Instances 0, 3000 and 5999 are read as samples of the first, the middle and the last commits,
  // now that the log is gone and the database file has to hold them all.
  for (int i : {0, count / 2, count - 1}) {
    VqbString value;
    EXPECT_EQ(o.findKey("[ROOT]", "N1", i, "k", 0, &value), 0) << i;
    EXPECT_EQ(value.str(), std::to_string(i));
  }
}

}  // namespace
