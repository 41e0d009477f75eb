// The local job actions through their contract, running real "#vqwfproc"
// job files of testdata/jobs in runners of the pool: settings.wf and the
// profile executor log every option and input they received into the file
// that POOLING/LOG names, and a recording stand-in runner shows what was
// set when that file is no path at all.
#include "evplugin_localjob.h"

#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cfgfile.h"
#include "evt_plugin_test_fakes.h"
#include "repoadmin.h"
#include "tempdir_testing.h"

namespace {

using Texts = std::vector<std::string>;

// The action only compares the run context with null and never reads it, so any address would do.
const char kRunContext[] = "run context";

/* A runner that appends each request it is sent to the file after -record
** and answers every request as a job that ended successfully. */
const char kRecordingRunner[] = R"(#!/usr/bin/python3
import os, sys
record = open(os.environ.get('VQ_TEST_RECORD', '/dev/null'), 'ab')
buf = b''
while True:
    chunk = os.read(3, 65536)
    if not chunk:
        sys.exit(0)
    buf += chunk
    while b'\n' in buf:
        line, buf = buf.split(b'\n', 1)
        record.write(line + b'\n')
        record.flush()
        os.write(3, b'{"ok":true,"running":false,"state":3}\n')
)";

// These options belong to the whole process, so a key set here also has to be in the list that
// TearDown unsets. A failed assertion leaves only this helper, not the test that called it.
void setOption(const char* key, const std::string& value) {
  ASSERT_EQ(vqb_cfg_set(vqbGetConfigOptions(), key, value.c_str(), nullptr, 0), 0) << key;
}

// Each test gets a directory of its own with repos, logs and jobs in it, and the options point
// there. action keeps what it makes in held_, so the returned pointers stay good until TearDown
// releases them.
class LocalJob : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = tmp_.path();
    std::filesystem::create_directories(dir_ + "/repos");
    std::filesystem::create_directories(dir_ + "/logs");
    std::filesystem::create_directories(dir_ + "/jobs");
    for (const char* job : {"settings.wf", "fails.wf", "bad_directive.wf"})
      std::filesystem::copy_file(std::string(VQ_TESTDATA_DIR) + "/jobs/" + job, dir_ + "/jobs/" + job);
    // A profile run loads BASE/REPOS_SYS_PATH, '/', "ProfileExec.vjf", so the test job has to
    // carry exactly this name.
    std::filesystem::copy_file(std::string(VQ_TESTDATA_DIR) + "/jobs/profile_event.wf",
                               dir_ + "/repos/ProfileExec.vjf");
    setOption("BASE/REPOS_SYS_PATH", dir_ + "/repos");
    setOption("POOLING/POOLS", "FLOWRUNJOB");
    setOption("POOLING/PROGRAM_DIR", VQ_RUNNER_DIR);
    // Lets a job path take its directory from %%TEST/JOBDIR%%. Values from the configuration may
    // hold '/', while those from row fields may not.
    setOption("TEST/JOBDIR", dir_ + "/jobs");
    // The order matters: tests replace values by position, RUN as fields[1] and CUSTOMER as
    // fields[3], so new fields belong at the end.
    row_.text("JOB", "settings.wf");
    row_.text("RUN", "run1");
    row_.text("EMPTY", "");
    row_.text("CUSTOMER", "acme");
  }
  void TearDown() override {
    for (DmonEventPlugin* p : held_) p->release();
    // POOLING/FLOWRUNJOB/EXE_NAME is set by one test only, but if it stayed, later tests would
    // start the recorder instead of the real runner.
    for (const char* key : {"BASE/REPOS_SYS_PATH", "POOLING/POOLS", "POOLING/PROGRAM_DIR", "TEST/JOBDIR",
                            "POOLING/FLOWRUNJOB/EXE_NAME"})
      vqb_cfg_unset(vqbGetConfigOptions(), key);
    unsetenv("VQ_TEST_RECORD");
  }
  /* A new action of the kind, with the run context, initialised with xml. */
  DmonEventPlugin* action(int kind, const std::string& xml, bool expectInit = true) {
    // Kept before init is called, so that an action whose init fails is released too.
    held_.push_back(kind == 1 ? createEvtPluginProfile() : createEvtPluginTolvern());
    DmonEventPlugin* p = held_.back();
    p->setOption(0, (void*)kRunContext);
    EXPECT_EQ(initAction(p, &engine_, &row_, xml), expectInit) << xml << "\n" << p->getLastError().str();
    return p;
  }
  Texts lines(const std::string& path) {
    // A file that does not exist gives an empty list, so a missing log shows up as a missing line
    // in has.
    std::ifstream in(path);
    Texts out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
  bool has(const Texts& all, const std::string& line) { return std::find(all.begin(), all.end(), line) != all.end(); }
  /* A repository "Prof" with the profile job reports/p1; its id. */
  int makeRepository() {
    ra_admin* admin = nullptr;
    ra_repos* repos = nullptr;
    char err[512] = "";
    int id = -1;
    EXPECT_EQ(ra_admin_create((dir_ + "/repos").c_str(), &admin, err, sizeof err), 0) << err;
    EXPECT_EQ(ra_admin_create_repos(admin, "Prof", 0, 1, "u-1", err, sizeof err), 0) << err;
    EXPECT_EQ(ra_admin_open(admin, "Prof", &repos, err, sizeof err), 0) << err;
    // The folder is made before the object whose path leads through it.
    int folder = 0;
    EXPECT_EQ(ra_folder_add(repos, 0, "reports", &folder, err, sizeof err), 0) << err;
    EXPECT_EQ(ra_object_create(repos, "reports/p1", "ProfileJob", "job", 3, err, sizeof err), 0) << err;
    // The id is looked up by path with the same call that a profile run uses, so both see the same
    // number.
    EXPECT_EQ(ra_profile_job_find(repos, "reports/p1", &id, err, sizeof err), 0) << err;
    // The repository goes before the admin object that opened it, the order that run keeps as
    // well.
    ra_repos_release(repos);
    ra_admin_release(admin);
    return id;
  }
  // rest lands behind the log elements, so a test can add a variable file or macros. With the
  // fixture's row the log file becomes run1.log.
  std::string tolvern(const std::string& prog, const std::string& rest = "") {
    return "<tolvern><prog>" + prog + "</prog><logdir>" + dir_ + "/logs</logdir><logfile>%%RUN%%.log</logfile>" +
           rest + "</tolvern>";
  }
  std::string logOf(const char* run = "run1") { return dir_ + "/logs/" + run + ".log"; }

  vqtest::TempDir tmp_{"vq_localjob"};
  std::string dir_;
  FakeEngine engine_;
  FakeRow row_;
  std::vector<DmonEventPlugin*> held_;
};

TEST_F(LocalJob, RefusedEventData) {
  // The fourth case shows that element names match in any case: PROFILE passes the root check of
  // kind 1, and init fails only because prog is missing.
  struct Case {
    int kind;
    std::string xml, error;
    bool logged;  // the wrong-root line in the engine's log
  } cases[] = {
      {0, "<profile><prog>x</prog></profile>", "Event Plugin 1391:", true},
      {1, "<TOLVERN><prog>x</prog></TOLVERN>", "Event Plugin 1391:", true},
      {0, "<tolvern><logfile>x</logfile></tolvern>", "Event Plugin 376:", false},
      {1, "<PROFILE><Macros><macro key=\"A\">1</macro></Macros></PROFILE>", "Event Plugin 376:", false},
      {0, "<tolvern><prog>x</prog>", "", false},
  };
  for (const Case& c : cases) {
    engine_.logged.clear();
    DmonEventPlugin* p = action(c.kind, c.xml, false);
    // This tests for a prefix, which an empty expected text always satisfies; the next check
    // therefore asks for some error in every case.
    EXPECT_EQ(p->getLastError().str().rfind(c.error, 0), 0u) << c.xml << ": " << p->getLastError().str();
    EXPECT_FALSE(p->getLastError().isEmpty()) << c.xml;
    EXPECT_EQ(engine_.logged, c.logged ? Texts{"Failed to find correct event plugin XML root"} : Texts{}) << c.xml;
    // A failed init leaves the action not ready, so run refuses before it makes anything.
    EXPECT_FALSE(p->run(&row_));
  }
  // What init asks for is the element, not a value in it.
  DmonEventPlugin* empty = action(0, "<tolvern><prog/></tolvern>");
  EXPECT_TRUE(empty->end(&row_)) << "an empty prog is given";
}

TEST_F(LocalJob, NothingRunsWithoutRunContextOrSystemPath) {
  // Made without the action helper, which would set the run context, and so released by hand
  // below.
  DmonEventPlugin* noContext = createEvtPluginTolvern();
  ASSERT_TRUE(initAction(noContext, &engine_, &row_, tolvern(dir_ + "/jobs/settings.wf")));
  EXPECT_FALSE(noContext->run(&row_));
  // run returns at its first check, before any step that sets an error.
  EXPECT_TRUE(noContext->getLastError().isEmpty());
  noContext->release();
  vqb_cfg_unset(vqbGetConfigOptions(), "BASE/REPOS_SYS_PATH");
  // The system path is the first thing a run reads, so a job of kind 0 fails without it too,
  // although it never loads the profile executor.
  for (int kind : {0, 1}) {
    DmonEventPlugin* p = action(kind, kind == 0 ? tolvern(dir_ + "/jobs/settings.wf")
                                                : "<profile><prog>vqrepo://Prof/reports/p1</prog></profile>");
    EXPECT_FALSE(p->run(&row_));
    EXPECT_EQ(p->getLastError().str().rfind("Event Plugin 1400:", 0), 0u) << p->getLastError().str();
    // Nothing of the failure is remembered; the second run reads the option again and fails on its
    // own.
    EXPECT_FALSE(p->run(&row_)) << "every run";
  }
  EXPECT_EQ(engine_.logged, Texts{}) << "no job started";
  EXPECT_FALSE(std::filesystem::exists(logOf()));
}

TEST_F(LocalJob, JobGetsItsMacrosLogPathAndVariableFileInOrder) {
  // The file has a comment, a blank line, a key in small letters and TEST/ONE, which a macro sets
  // as well.
  std::ofstream(dir_ + "/vars.cfg") << "# job settings\nTEST/FROM_FILE = first\n\ntest/second = 2\nTEST/ONE = from file\n";
  // Two macros reach the job. Those that use %%EMPTY%% are dropped in run, once key or value has
  // expanded to nothing; the one without a key and the one without a value are already dropped in
  // init.
  DmonEventPlugin* p = action(0, tolvern("%%TEST/JOBDIR%%/%%JOB%%",
                                         "<varfile>" + dir_ + "/vars.cfg</varfile><runmode>0</runmode><macros>"
                                         "<macro key=\"TEST/ONE\">v1</macro>"
                                         "<macro key=\"TEST/%%CUSTOMER%%\">for %%CUSTOMER%%</macro>"
                                         "<macro key=\"%%EMPTY%%\">skipped</macro>"
                                         "<macro key=\"TEST/BLANK\">%%EMPTY%%</macro>"
                                         "<macro>no key</macro><macro key=\"TEST/NOVALUE\"></macro>"
                                         "</macros>"));
  ASSERT_TRUE(p->run(&row_)) << p->getLastError().str();
  std::string job = dir_ + "/jobs/settings.wf";
  EXPECT_EQ(engine_.logged, (Texts{"Run: " + job, "Succeeded"}));
  Texts log = lines(logOf());
  EXPECT_TRUE(has(log, "option POOLING/LOG = " + logOf())) << "the expanded directory, '/', the expanded name";
  EXPECT_TRUE(has(log, "option TEST/acme = for acme"));
  EXPECT_TRUE(has(log, "option TEST/FROM_FILE = first"));
  // The file spells this key test/second, and the job reports it in capitals.
  EXPECT_TRUE(has(log, "option TEST/SECOND = 2"));
  EXPECT_TRUE(has(log, "option TEST/ONE = from file")) << "the variable file comes after the macros";
  for (const std::string& line : log) {
    EXPECT_EQ(line.find("skipped"), std::string::npos) << line;
    EXPECT_EQ(line.find("TEST/BLANK"), std::string::npos) << line;
    EXPECT_EQ(line.find("no key"), std::string::npos) << line;
    EXPECT_EQ(line.find("NOVALUE"), std::string::npos) << line;
  }

  // The same action runs again without a new init, so whatever differs now comes from the row and
  // from the removed file. run2 gives it a log of its own.
  row_.fields[1].second = VqbDatavar::owning("run2");
  row_.fields[3].second = VqbDatavar::owning("zenith");
  std::filesystem::remove(dir_ + "/vars.cfg");
  engine_.logged.clear();
  ASSERT_TRUE(p->run(&row_)) << "a missing variable file is skipped: " << p->getLastError().str();
  Texts second = lines(logOf("run2"));
  EXPECT_TRUE(has(second, "option TEST/zenith = for zenith")) << "expanded again for each firing";
  // The macro's value stands this time, since no variable file sets the key again.
  EXPECT_TRUE(has(second, "option TEST/ONE = v1"));
  // Each run makes a new job process, so no setting of the first firing is left over.
  EXPECT_FALSE(has(second, "option TEST/acme = for acme"));
}

TEST_F(LocalJob, FailuresOfTheRunAndOfTheJob) {
  // A missing variable file is skipped, but a bad line in one that can be read ends the run: the
  // first entry is set, the second fails and gives its text as the error.
  std::ofstream(dir_ + "/bad.cfg") << "TEST/GOOD = 1\nthis is no setting\n";
  struct Case {
    std::string prog, rest, error;  // error: a text the last error holds
    Texts logged;
  } cases[] = {
      {dir_ + "/jobs/settings.wf", "<varfile>" + dir_ + "/bad.cfg</varfile>", "line 2 is not of the form", {}},
      {dir_ + "/jobs/bad_directive.wf", "", "frobnicate", {}},
      {dir_ + "/jobs/nosuch.wf", "", "", {}},
      {dir_ + "/jobs/fails.wf", "", "", {"Run: " + dir_ + "/jobs/fails.wf", "Failed"}},
  };
  for (const Case& c : cases) {
    engine_.logged.clear();
    DmonEventPlugin* p = action(0, tolvern(c.prog, c.rest));
    EXPECT_FALSE(p->run(&row_)) << c.prog;
    EXPECT_NE(p->getLastError().str().find(c.error), std::string::npos) << c.prog << ": " << p->getLastError().str();
    EXPECT_EQ(engine_.logged, c.logged) << c.prog;
    // An empty log means the run ended before the job started, and then a reason has to be there.
    // A job that ran and failed leaves the last error as it was, so none is asked for.
    if (c.logged.empty()) {
      EXPECT_FALSE(p->getLastError().isEmpty()) << c.prog << ": the job process's text";
    }
  }
}

TEST_F(LocalJob, WithoutTheJobPuddleThePoolsTextIsTheError) {
  // The pool list is there but lacks the pool that jobs need; further down the list itself is
  // missing. One action serves for both, because each run makes its pool from the options as they
  // are then.
  setOption("POOLING/POOLS", "OTHER");
  DmonEventPlugin* p = action(0, tolvern(dir_ + "/jobs/settings.wf"));
  EXPECT_FALSE(p->run(&row_));
  EXPECT_NE(p->getLastError().str().find("FLOWRUNJOB"), std::string::npos) << p->getLastError().str();
  vqb_cfg_unset(vqbGetConfigOptions(), "POOLING/POOLS");
  EXPECT_FALSE(p->run(&row_));
  EXPECT_NE(p->getLastError().str().find("POOLING/POOLS"), std::string::npos) << p->getLastError().str();
  EXPECT_EQ(engine_.logged, Texts{});
}

TEST_F(LocalJob, RowFieldsMayNotMakeTheJobPath) {
  // The three fields reach different texts: JOB the job file, RUN the log file name and DIR the
  // log directory. ".." holds no separator and is refused as a value of its own.
  struct Case {
    const char* field;
    const char* value;
    std::string xml;
  } cases[] = {
      {"JOB", "../x", tolvern(dir_ + "/jobs/%%JOB%%")},
      {"JOB", "..", tolvern(dir_ + "/jobs/%%JOB%%")},
      {"RUN", "a\\b", tolvern(dir_ + "/jobs/settings.wf")},
      {"RUN", "/etc/x", tolvern(dir_ + "/jobs/settings.wf")},
      {"DIR", "/tmp", "<tolvern><prog>" + dir_ + "/jobs/settings.wf</prog><logdir>%%DIR%%</logdir></tolvern>"},
  };
  for (const Case& c : cases) {
    FakeRow row;
    row.text("JOB", "settings.wf");
    row.text("RUN", "run1");
    row.text("DIR", dir_.c_str());
    // Only the field under test gets the bad value; the others keep plain ones, so the error can
    // name no other field.
    for (auto& f : row.fields)
      if (f.first == c.field) f.second = VqbDatavar::owning(c.value);
    engine_.logged.clear();
    DmonEventPlugin* p = action(0, c.xml);
    EXPECT_FALSE(p->run(&row)) << c.value;
    EXPECT_EQ(p->getLastError().str(), std::string("The job path of a TOLVERN event may not take ") + c.value +
                                           " from the row field " + c.field);
    // The row values are checked before the job process and the pool are made.
    EXPECT_EQ(engine_.logged, Texts{}) << "no job started for " << c.value;
  }
}

TEST_F(LocalJob, LogPathOfEmptyDirectoryAndEmptyName) {
  std::string bin = dir_ + "/bin";
  std::filesystem::create_directories(bin);
  // The stream is a temporary that closes at the end of this statement, so the script is complete
  // before it is made executable and started.
  std::ofstream(bin + "/recorder") << kRecordingRunner;
  chmod((bin + "/recorder").c_str(), 0755);
  setOption("POOLING/PROGRAM_DIR", bin);
  setOption("POOLING/FLOWRUNJOB/EXE_NAME", "recorder");
  // The '/' depends on the directory alone: "d" with an empty name gives "d/", while an empty
  // directory gives just the name. A directory that expands to nothing counts as empty.
  struct Case {
    std::string dir, file, expected;
  } cases[] = {
      {"", "%%RUN%%.log", "run1.log"},
      {"", "", ""},
      {"%%EMPTY%%", "%%EMPTY%%", ""},
      {"d", "", "d/"},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string record = dir_ + "/record" + std::to_string(n++);
    // The runner inherits the environment, so the variable has to be set before run starts it. A
    // new file for each case keeps requests of earlier cases out of the search.
    setenv("VQ_TEST_RECORD", record.c_str(), 1);
    // job.wf need not exist, since the recorder accepts every request and reports state 3, which
    // run takes as success.
    DmonEventPlugin* p = action(0, "<tolvern><prog>job.wf</prog><logdir>" + c.dir + "</logdir><logfile>" + c.file +
                                       "</logfile></tolvern>");
    ASSERT_TRUE(p->run(&row_)) << p->getLastError().str();
    std::string set = "{\"kind\":\"config\",\"name\":\"POOLING/LOG\",\"op\":\"set\",\"value\":\"" + c.expected + "\"}";
    EXPECT_TRUE(has(lines(record), set)) << c.dir << " + " << c.file;
  }
}

TEST_F(LocalJob, ProfileJobGetsItsRepositoryJobAndReport) {
  int id = makeRepository();
  ASSERT_GT(id, 0);
  std::string idText = std::to_string(id);
  // An empty report name becomes the id of the job. Append is on by default and stays on for
  // "maybe", which is no truth value; only "no" and "0" turn it off here.
  struct Case {
    std::string report, append, reportName, reportAppend;
  } cases[] = {
      {"", "", idText, "1"},
      {"R %%CUSTOMER%%", "maybe", "R acme", "1"},
      {"plain", "no", "plain", "0"},
      {"", "TRUE", idText, "1"},
      {"", "0", idText, "0"},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string run = "p" + std::to_string(n++);
    row_.fields[1].second = VqbDatavar::owning(run.c_str());
    engine_.logged.clear();
    // The URI is written with backslashes and still finds reports/p1 in Prof.
    DmonEventPlugin* p = action(1, "<profile><prog>vqrepo://Prof\\reports\\p1</prog><logdir>" + dir_ +
                                       "/logs</logdir><logfile>%%RUN%%.log</logfile><report>" + c.report +
                                       "</report><description>about %%CUSTOMER%%</description><appendflag>" +
                                       c.append + "</appendflag></profile>");
    ASSERT_TRUE(p->run(&row_)) << p->getLastError().str();
    // The job that runs is the executor; the profile job reaches it only as inputs.
    EXPECT_EQ(engine_.logged, (Texts{"Run: " + dir_ + "/repos/ProfileExec.vjf", "Succeeded"}));
    Texts log = lines(logOf(run.c_str()));
    EXPECT_TRUE(has(log, "input REPOS_NAME = Prof"));
    EXPECT_TRUE(has(log, "input JOB_ID = " + idText));
    EXPECT_TRUE(has(log, "input REPORT_NAME = " + c.reportName)) << c.report;
    EXPECT_TRUE(has(log, "input REPORT_DESCRIPTION = about acme"));
    EXPECT_TRUE(has(log, "input REPORT_APPEND = " + c.reportAppend)) << c.append;
  }
}

TEST_F(LocalJob, ProfileJobsThatCannotBeFound) {
  // The repository and its job exist, so each failure below comes from the URI alone.
  makeRepository();
  struct Case {
    std::string prog, error;
  } cases[] = {
      {"vqrepo:///reports/p1", "Event Plugin 1363:"},
      {"vqrepo://Prof/reports/none", "the repository has no profile job reports/none"},
      {"vqrepo://Prof/elsewhere/p1", "the repository has no profile job elsewhere/p1"},
      {"vqrepo://Nobody/reports/p1", "Event Plugin 1050:"},
      {"reports/p1", ""},
      {"http://Prof/reports/p1", ""},
  };
  for (const Case& c : cases) {
    engine_.logged.clear();
    DmonEventPlugin* p = action(1, "<profile><prog>" + c.prog + "</prog></profile>");
    EXPECT_FALSE(p->run(&row_)) << c.prog;
    EXPECT_EQ(p->getLastError().str().rfind(c.error, 0), 0u) << c.prog << ": " << p->getLastError().str();
    // For the last two cases no repository URI can be made from prog, and run then answers false
    // without setting an error. An empty prefix would match any text, so emptiness is checked
    // here.
    if (c.error.empty()) {
      EXPECT_TRUE(p->getLastError().isEmpty()) << c.prog;
    }
    // The executor is already loaded when these lookups fail, but "Run:" is logged only after all
    // inputs are set.
    EXPECT_EQ(engine_.logged, Texts{}) << c.prog;
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir_ + "/repos/Prof.vqrepo").c_str(), &db), SQLITE_OK);
  // A negative id is written straight into the repository's database. The lookup still succeeds
  // with -4, and run refuses it with 512 instead of passing it on as JOB_ID.
  EXPECT_EQ(sqlite3_exec(db, "UPDATE items SET id = -4 WHERE name = 'p1'", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  DmonEventPlugin* p = action(1, "<profile><prog>vqrepo://Prof/reports/p1</prog></profile>");
  EXPECT_FALSE(p->run(&row_));
  EXPECT_EQ(p->getLastError().str().rfind("Event Plugin 512:", 0), 0u) << p->getLastError().str();
}

}  // namespace
