/* Runs with a state file and restarts from one: the state directory and
** file a run makes, restores of ended, interrupted and killed runs, the
** checkpoint rule of restored nodes, copies of a state file and the keys
** of work-table managers. */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "../testing/fault_vfs.h"
#include "../testing/run_fixture.h"
#include "exec_context.h"
#include "event_dispatcher.h"
#include "job_locks.h"
#include "sqlitewrap.h"
#include "we_event.h"
#include "wf_state.h"
#include "worktable.h"

namespace {

/* The one ".wfs" file below dir, "" when there is none. */
std::string stateFileIn(const std::string& dir) {
  if (!std::filesystem::exists(dir)) return "";
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
    if (entry.path().extension() == ".wfs") return entry.path().string();
  return "";
}

class State : public RunFixture {
 protected:
  /* A chain n1..n<count> of test nodes; n<slow> pauses by the macro
  ** %%N_PAUSE%% (the configuration of the process that runs it). */
  void buildChain(int count, int slow = 0, WEJobNodeImpl* beforeSlow = nullptr) {
    WEJobNodeImpl* last = nullptr;
    for (int i = 1; i <= count; i++) {
      if (i == slow && beforeSlow != nullptr) link(last, beforeSlow), last = beforeSlow;
      Inputs inputs;
      if (i == slow) inputs["SLEEP_MS"] = "%%N_PAUSE%%";
      inputs["SET"] = "OUT=" + std::to_string(i);
      WEJobNodeImpl* made = node("TEST_INPROC", ("n" + std::to_string(i)).c_str(), inputs);
      if (last != nullptr) link(last, made);
      last = made;
    }
  }
  /* A run with STATE_DIR in FULL mode; answers the state file's path. */
  std::string runWithState(unsigned* state = nullptr) {
    WECallCtx call;
    std::filesystem::create_directories(home + "/state");
    EXPECT_TRUE(job->setInput(&call, "STATE_DIR", (home + "/state").c_str()));
    EXPECT_TRUE(job->setInput(&call, "STATE_MODE", "FULL"));
    EXPECT_TRUE(job->setInput(&call, "JOBFILENAME", "flow.vjf"));
    unsigned final = runToEnd();
    if (state != nullptr) *state = final;
    return stateFileIn(home + "/state");
  }
  WEJobImpl* load(const std::string& path) {
    WEJob* loaded = engine->loadJobFromStateFile(path.c_str());
    EXPECT_NE(loaded, nullptr) << engine->getLastError().c_str();
    return static_cast<WEJobImpl*>(loaded);
  }
};

TEST_F(State, ARunWithAStateDirectoryKeepsItsCheckpointsThere) {
  buildChain(2);
  newLogLines();
  unsigned final = 0;
  std::string path = runWithState(&final);
  EXPECT_EQ(final, 3u) << lastMessage;
  ASSERT_FALSE(path.empty()) << "no state file was made";
  VqbString id = job->idNoLock();
  EXPECT_EQ(std::filesystem::path(path).filename().string(), id.str() + ".wfs");
  std::string directory = std::filesystem::path(path).parent_path().filename().string();
  EXPECT_NE(directory.find("_flow_"), std::string::npos) << directory;
  EXPECT_NE(newLogLines().find("New state file:(" + path + ")"), std::string::npos);
  VqbString held;
  WECallCtx call;
  ASSERT_TRUE(execOf(job)->getStateFilePath(&call, &held));
  EXPECT_EQ(held.str(), path);
  EXPECT_EQ(job->findInputNoLock("STATE_DIR"), nullptr);
  EXPECT_EQ(job->findInputNoLock("STATE_MODE"), nullptr);
  ASSERT_NE(job->findInputNoLock("JOBFILENAME"), nullptr);

  WorkFlowState file;
  VqbString error, document;
  ASSERT_EQ(file.open(path.c_str(), id.c_str(), &error), 0) << error.c_str();
  ASSERT_EQ(file.readValue("[ROOT]", WFS_JOB_KEY, &document), 0);
  EXPECT_NE(document.str().find("<job id=\"" + id.str() + "\""), std::string::npos) << document.c_str();
  /* every file of the state lies in the state directory itself */
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home + "/state"))
    if (entry.is_regular_file()) { EXPECT_EQ(entry.path().parent_path(), std::filesystem::path(path).parent_path()); }
}

TEST_F(State, ARestoredEndedRunKeepsItsEndAndRunsNothing) {
  buildChain(3);
  std::string path = runWithState();
  ASSERT_FALSE(path.empty());
  WEJobImpl* restored = load(path);
  ASSERT_NE(restored, nullptr);
  WEExecImpl* exec = execOf(restored);
  EXPECT_EQ(exec->state, 3u);
  EXPECT_FALSE(exec->restoredRunning);
  EXPECT_TRUE(exec->contexts.empty()) << "no execution pointer was left";
  for (const char* id : {"n1", "n2", "n3"}) {
    WEJobNodeImpl* n = restored->findNodeNoLock(id);
    ASSERT_EQ(n->execNodes.size(), 1u) << id;
    EXPECT_EQ(n->execNodes[0]->state, 4u) << id;
    EXPECT_EQ(n->execNodes[0]->getPluginVariable("OUT", nullptr, nullptr).str(), std::string(id).substr(1)) << id;
  }
  restored->release();
}

TEST_F(State, BadStateFilesAreRefusedWithTheirReason) {
  buildChain(1);
  std::string path = runWithState();
  ASSERT_FALSE(path.empty());
  /* another job's execution refuses the file */
  WEJobImpl* other = newJob();
  WECallCtx call;
  EXPECT_FALSE(execOf(other)->initWorkTableManager(&call, path.c_str(), 1));
  EXPECT_EQ(call.message.str().rfind(message(1597, "").substr(0, 20), 0), 0u) << call.message.c_str();
  other->release();
  /* a file that is no state file, and one without a job document: each
  ** refusal tells why, never an empty reason */
  std::string junk = writeFile("junk.wfs", "not a database");
  EXPECT_EQ(engine->loadJobFromStateFile(junk.c_str()), nullptr);
  EXPECT_GT(engine->getLastError().str().size(), message(1597, "").size()) << engine->getLastError().c_str();
  {
    WorkFlowState bare;
    VqbString error;
    std::filesystem::create_directories(home + "/bare");
    ASSERT_EQ(bare.create((home + "/bare").c_str(), "Job", "J", "", 0, "", true, &error), 0) << error.c_str();
    EXPECT_EQ(engine->loadJobFromStateFile(bare.getPath().c_str()), nullptr);
    EXPECT_EQ(engine->getLastError().str(), message(1597, "it holds no job document"));
  }
  /* a saved execution state out of range restores as idle */
  {
    WorkFlowState file;
    VqbString error;
    ASSERT_EQ(file.open(path.c_str(), nullptr, &error), 0) << error.c_str();
    ASSERT_EQ(file.setJobVar("[ROOT]", job->idNoLock().c_str(), "__WFS_STATE__", "9", 0), 0);
  }
  WEJobImpl* restored = load(path);
  ASSERT_NE(restored, nullptr);
  EXPECT_FALSE(execOf(restored)->restoredRunning);
  restored->release();
}

TEST_F(State, AStateFileNamingANodeTheJobLacksEndsTheRestore) {
  buildChain(1);
  std::string path = runWithState();
  ASSERT_FALSE(path.empty());
  {
    WorkFlowState file;
    VqbString error;
    ASSERT_EQ(file.open(path.c_str(), nullptr, &error), 0) << error.c_str();
    ASSERT_EQ(file.addExecPtr("[ROOT]", "gone", 0, "", 0, 1, 0, 0), 0) << file.getLastError().c_str();
  }
  EXPECT_EQ(engine->loadJobFromStateFile(path.c_str()), nullptr);
  EXPECT_NE(engine->getLastError().str().find("gone"), std::string::npos) << engine->getLastError().c_str();
}

/* An event of 10,000 data rows raised in a run with a state file, BEL and
** ESC in its values, is restored from the state file whole and in order. */
TEST_F(State, AnEventOfTenThousandRowsIsRestoredWhole) {
  std::string data;
  auto value = [](int i) { return "v" + std::to_string(i) + (i % 3 == 0 ? "\x07" : i % 3 == 1 ? "\x1b" : "\x1b" "a"); };
  for (int i = 0; i < 10000; i++) data += (i ? ";k" : "k") + std::to_string(i) + "=" + value(i);
  node("TEST_INPROC", "raiser", {{"RAISE", "big"}, {"EVENT_DATA", data}});
  unsigned final = 0;
  std::string path = runWithState(&final);
  ASSERT_EQ(final, 3u) << lastMessage;
  ASSERT_FALSE(path.empty());
  WEJobImpl* restored = load(path);
  ASSERT_NE(restored, nullptr);
  EventDispatcher& events = execOf(restored)->eventDispatcher;
  events.lockEvents();
  int64_t cursor = 0;
  WEEventImpl* event = events.findEvent(&cursor, "big", "raiser", "TEST_INPROC");
  ASSERT_NE(event, nullptr) << "the event was not restored";
  ASSERT_EQ(event->values.count(), 10000u);
  for (int i = 0; i < 10000; i++) {
    ASSERT_EQ(event->values.keyAt((size_t)i).str(), "k" + std::to_string(i)) << i;
    ASSERT_EQ(event->values.valueAt((size_t)i).str(), value(i)) << i;
  }
  EXPECT_EQ(events.findEvent(&cursor, nullptr, nullptr, nullptr), nullptr) << "one event only";
  events.unlockEvents();
  restored->release();
}

TEST_F(State, KeysSinceTheLastStampKeepTheNodesSavedState) {
  buildChain(2);
  std::string path = runWithState();
  ASSERT_FALSE(path.empty());
  {
    /* n2 started again after its checkpoint and wrote a newer state */
    WorkFlowState file;
    VqbString error;
    ASSERT_EQ(file.open(path.c_str(), nullptr, &error), 0) << error.c_str();
    ASSERT_EQ(file.putKey("[ROOT]", "n2", 0, "__WFS_STATE__", "3", 0, 3, 0), 0);
    ASSERT_EQ(file.putKey("[ROOT]", "n2", 0, "__ERRORMSG", "it broke", 0, 1, 0), 0);
  }
  WEJobImpl* restored = load(path);
  ASSERT_NE(restored, nullptr);
  WEExecNodeImpl* n1 = restored->findNodeNoLock("n1")->execNodes[0];
  WEExecNodeImpl* n2 = restored->findNodeNoLock("n2")->execNodes[0];
  EXPECT_EQ(n1->state, 4u) << "the keys of its last checkpoint";
  EXPECT_EQ(n2->state, 3u) << "the keys written after its stamp";
  EXPECT_EQ(n2->errorContext.message.str(), "it broke");
  restored->release();
}

TEST_F(State, ACopyOfTheStateFileLeavesTheExecutionOnItsOwn) {
  buildChain(1);
  std::string path = runWithState();
  ASSERT_FALSE(path.empty());
  WEExecImpl* exec = execOf(job);
  WECallCtx call;
  VqbString copy;
  std::filesystem::create_directories(home + "/copies");
  ASSERT_TRUE(exec->openStateFile(&call, (home + "/copies").c_str(), "copy", "a copy", 0, &copy)) << call.message.c_str();
  EXPECT_NE(copy.str(), path);
  EXPECT_TRUE(std::filesystem::exists(copy.str()));
  VqbString held;
  exec->getStateFilePath(&call, &held);
  EXPECT_EQ(held.str(), path);
  /* without a state file there is nothing to copy */
  WEJobImpl* other = newJob();
  WECallCtx refused;
  EXPECT_FALSE(execOf(other)->openStateFile(&refused, home.c_str(), "copy", "", 0, &copy));
  EXPECT_TRUE(refused.failed);
  other->release();
}

TEST_F(State, WithoutAKeyEveryManagerGetsANewOne) {
  WEExecImpl* exec = execOf(job);
  WECallCtx call;
  ASSERT_TRUE(exec->createWorkTableManager(&call)) << call.message.c_str();
  VqbString first = exec->getWorkTableManager()->key();
  ASSERT_TRUE(exec->createWorkTableManager(&call));
  EXPECT_NE(first.str(), exec->getWorkTableManager()->key().str());
  EXPECT_FALSE(first.isEmpty());
  ASSERT_TRUE(job->setInput(&call, "WTMGR_KEY", "fixed"));
  ASSERT_TRUE(exec->createWorkTableManager(&call));
  EXPECT_EQ(exec->getWorkTableManager()->key().str(), "fixed");
}

TEST_F(State, AStateFileThatCannotBeMadeFailsTheRun) {
  buildChain(1);
  std::string blocker = writeFile("blocker", "a file where the state directory should go");
  WECallCtx call;
  ASSERT_TRUE(job->setInput(&call, "STATE_DIR", (blocker + "/state").c_str()));
  RunDone done;
  EXPECT_FALSE(execOf(job)->run(&call, &done));
  EXPECT_EQ(call.message.str().rfind(message(1618), 0), 0u) << call.message.c_str();
  EXPECT_FALSE(done.ended);
}

/* ---- restores of runs cut off between their steps ---- */

class Resume : public State {
 protected:
  /* A job variable definition and a node that adds 1 to it. */
  WEJobNodeImpl* adder(const char* id, const char* variable, WEJobImpl* of = nullptr) {
    WECallCtx call;
    (of != nullptr ? of : job)->createVariableDefinition(&call, variable);
    return node("JOBVARIABLE", id, {{"NAME", variable}, {"OPERATION", "ADD"}, {"PARAMETER", "1"}}, of);
  }
  /* The loop job: a fork loop of three branches adding to X, then Y. */
  void buildLoop() {
    WEJobNodeImpl* loop = node("FORKLOOP", "loop", {{"BRANCH_COUNT", "3"}});
    WEJobNodeImpl* add = adder("add", "X");
    WECallCtx call;
    job->rootNode()->removeNext(&call, add, nullptr);
    ASSERT_TRUE(loop->addNext(&call, add, nullptr)) << call.message.c_str();
    link(loop, adder("after", "Y"));
  }
  /* Changes a state file as a run cut off at another moment would have
  ** left it: sql on the file, then the writes of patch. */
  static void rewrite(const std::string& path, const std::vector<const char*>& sql,
                      const std::function<void(WorkFlowState&)>& patch) {
    VqbString error;
    SqlwDatabase* db = openSqliteDatabase(path.c_str(), &error);
    ASSERT_NE(db, nullptr) << error.c_str();
    for (const char* statement : sql) EXPECT_TRUE(db->execute(statement)) << db->lastError();
    db->close();
    WorkFlowState file;
    ASSERT_EQ(file.open(path.c_str(), nullptr, &error), 0) << error.c_str();
    patch(file);
  }
  /* Restores path, runs what is left (bounded) and answers the job
  ** variables it ended with, "NAME=VALUE" in name order. */
  std::string resumeToEnd(const std::string& path, unsigned* state = nullptr) {
    WEJobImpl* restored = load(path);
    if (restored == nullptr) return "(not restored)";
    WEExecImpl* exec = execOf(restored);
    EXPECT_TRUE(exec->restoredRunning);
    RunDone done;
    WECallCtx call;
    EXPECT_TRUE(exec->run(&call, &done)) << call.message.c_str();
    bool ended = done.wait();
    EXPECT_TRUE(ended) << "the restored run did not end";
    if (!ended) {
      exec->terminate(&call, 1);
      done.wait();
    }
    if (state != nullptr) *state = exec->state;
    std::map<std::string, std::string> values;
    for (const char* name : {"A", "B", "X", "Y"}) {
      VqbString value;
      unsigned type = 0;
      if (exec->getJobVariable(&call, name, &value, &type)) values[name] = value.str();
    }
    restored->release();
    std::string text;
    for (const auto& [name, value] : values) text += name + "=" + value + " ";
    return text;
  }
};

TEST_F(Resume, AContextHeldAtANodeThatNeverStartedIsRestored) {
  link(adder("a", "A"), adder("b", "B"));
  WEExecImpl* exec = execOf(job);
  WECallCtx call;
  ASSERT_TRUE(exec->setSingleStepMode(&call, true, false));
  std::filesystem::create_directories(home + "/state");
  ASSERT_TRUE(job->setInput(&call, "STATE_DIR", (home + "/state").c_str()));
  RunDone done;
  ASSERT_TRUE(exec->run(&call, &done)) << call.message.c_str();
  auto heldAt = [&](const char* id) {
    for (int i = 0; i < 600; i++) {
      {
        JobLockScope hold(job);
        for (ExecContext* context : exec->contexts)
          if (context->state == WE_CONTEXT_HELD && context->node != nullptr && context->node->jobNode()->id() == VqbString(id))
            return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  };
  ASSERT_TRUE(heldAt("a"));
  ASSERT_TRUE(exec->step(&call));
  ASSERT_TRUE(heldAt("b"));
  /* the state file as it is while the run waits at b, which never started */
  std::string path = stateFileIn(home + "/state");
  std::filesystem::create_directories(home + "/copy");
  std::string copy;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path())) {
    std::string name = entry.path().filename().string();
    if (name.size() > 4 && name.compare(name.size() - 4, 4, "-shm") == 0) continue;
    std::filesystem::copy_file(entry.path(), home + "/copy/" + name);
    if (entry.path() == path) copy = home + "/copy/" + name;
  }
  ASSERT_TRUE(exec->terminate(&call, 1));
  ASSERT_TRUE(done.wait());
  unsigned state = 0;
  EXPECT_EQ(resumeToEnd(copy, &state), "A=1 B=1 ");
  EXPECT_EQ(state, 3u);
}

/* State files as a run cut off at other moments would have left them, made
** from the file of a whole run: what the restored run does next must give
** every node's effect once. */
TEST_F(Resume, RunsCutOffBetweenTheirStepsGoOnFromThere) {
  struct Case {
    const char* moment;
    bool loop; /* the loop job; else a chain a -> b */
    std::vector<const char*> sql;
    std::function<void(WorkFlowState&)> patch;
    const char* values;
  };
  const Case cases[] = {
      {"after the last branch of a fork loop ended, before the loop moved on",
       true,
       {"DELETE FROM wfs_keyval WHERE NID = 'after'", "DELETE FROM wfs_jobvars WHERE KEY = 'Y'"},
       [](WorkFlowState& file) {
         file.putKey("[ROOT]", "loop", 0, "__WFS_STATE__", "2", 0, 3, 0);
         file.putKey("[ROOT]", "__TLF", 0, "__WFS_STATE__", "2", 0, 3, 0);
         file.addExecPtr("[ROOT]", "__TLF", 0, "", 0, 1, 0, 0);
         file.addExecPtr("[ROOT]", "loop", 0, "__TLF", 0, 1, 0, 0);
         file.setJobVar("[ROOT]", "J", "__WFS_STATE__", "1", 0);
       },
       "X=3 Y=1 "},
      {"after every node ended, before the run's end was written",
       true,
       {},
       [](WorkFlowState& file) { file.setJobVar("[ROOT]", "J", "__WFS_STATE__", "2", 0); },
       "X=3 Y=1 "},
      {"after a ended, before its context moved to b",
       false,
       {"DELETE FROM wfs_keyval WHERE NID = 'b'", "DELETE FROM wfs_jobvars WHERE KEY = 'B'"},
       [](WorkFlowState& file) {
         file.putKey("[ROOT]", "__TLF", 0, "__WFS_STATE__", "2", 0, 3, 0);
         file.addExecPtr("[ROOT]", "__TLF", 0, "", 0, 1, 0, 0);
         file.addExecPtr("[ROOT]", "a", 0, "__TLF", 0, 1, 0, 0);
         file.setJobVar("[ROOT]", "J", "__WFS_STATE__", "1", 0);
       },
       "A=1 B=1 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moment);
    job->release();
    job = newJob();
    std::filesystem::remove_all(home + "/state");
    if (c.loop) buildLoop();
    else link(adder("a", "A"), adder("b", "B"));
    std::string path = runWithState();
    ASSERT_FALSE(path.empty());
    rewrite(path, c.sql, c.patch);
    unsigned state = 0;
    EXPECT_EQ(resumeToEnd(path, &state), c.values);
    EXPECT_EQ(state, 3u);
  }
}

/* ---- a run killed while a node runs, then restarted ---- */

/* The run of the killed process: it writes its state where the parent
** says and pauses in n4 until it is killed. */
TEST_F(State, KilledChild) {
  const char* stateDir = getenv("VQ_WF_KILL_STATE");
  const char* log = getenv("VQ_WF_KILL_LOG");
  if (stateDir == nullptr || log == nullptr) GTEST_SKIP() << "run by KillWhileNode4RunsThenRestart";
  runLog = log;
  set("N_PAUSE", "60000");
  WECallCtx call;
  job->createVariableDefinition(&call, "MARK");
  /* n1, n2, n3, then mark sets the job variable, then n4 pauses */
  WEJobNodeImpl* mark = node("JOBVARIABLE", "mark", {{"NAME", "MARK"}, {"OPERATION", "ASSIGN"}, {"PARAMETER", "set"}});
  buildChain(6, 4, mark);
  job->setInput(&call, "STATE_DIR", stateDir);
  job->setInput(&call, "JOBFILENAME", "killed");
  RunDone done;
  ASSERT_TRUE(execOf(job)->run(&call, &done)) << call.message.c_str();
  done.wait();
  FAIL() << "the run ended before it was killed";
}

TEST_F(State, KillWhileNode4RunsThenRestart) {
  std::string stateDir = home + "/state";
  std::filesystem::create_directories(stateDir);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setenv("VQ_WF_KILL_STATE", stateDir.c_str(), 1);
    setenv("VQ_WF_KILL_LOG", runLog.c_str(), 1);
    execl("/proc/self/exe", "/proc/self/exe", "--gtest_filter=State.KilledChild", (char*)nullptr);
    _exit(127);
  }
  /* n4 has started when its line is in the run log */
  bool started = false;
  for (int i = 0; i < 600 && !started; i++) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    auto lines = runLines();
    started = std::find(lines.begin(), lines.end(), "n4") != lines.end();
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(started) << "node 4 never started in the child";
  std::string path = stateFileIn(stateDir);
  ASSERT_FALSE(path.empty());

  /* a restore then terminate: cancelled without running */
  WEJobImpl* stopped = load(path);
  ASSERT_NE(stopped, nullptr);
  WEExecImpl* stoppedExec = execOf(stopped);
  EXPECT_TRUE(stoppedExec->restoredRunning);
  RunDone cancelled;
  WECallCtx call;
  ASSERT_TRUE(stoppedExec->setSnapshotCompleteCallback(&call, &cancelled)) << call.message.c_str();
  ASSERT_TRUE(stoppedExec->terminate(&call, 0)) << call.message.c_str();
  EXPECT_TRUE(cancelled.ended);
  EXPECT_FALSE(cancelled.success);
  EXPECT_EQ(stoppedExec->state, 5u);
  stopped->release();

  /* a restore then run: the job goes on from node 4, without the pause */
  set("N_PAUSE", "0");
  WEJobImpl* restored = load(path);
  ASSERT_NE(restored, nullptr);
  WEExecImpl* exec = execOf(restored);
  VqbString value;
  unsigned type = 0;
  ASSERT_TRUE(exec->getJobVariable(&call, "MARK", &value, &type)) << call.message.c_str();
  EXPECT_EQ(value.str(), "set");
  EXPECT_EQ(runToEnd(restored), 3u) << lastMessage;
  for (const char* id : {"n1", "n2", "n3", "n5", "n6"}) EXPECT_EQ(runsOf(id), 1) << id;
  EXPECT_EQ(runsOf("n4"), 2);
  ASSERT_TRUE(exec->getJobVariable(&call, "MARK", &value, &type));
  EXPECT_EQ(value.str(), "set") << "the job variables were not set up again";
  EXPECT_EQ(restored->findNodeNoLock("n1")->execNodes[0]->getPluginVariable("OUT", nullptr, nullptr).str(), "1");
  /* the rule that let the restored run go on is spent */
  EXPECT_FALSE(exec->restoredRunning);
  restored->release();
  vqb_cfg_unset(vqbGetConfigOptions(), "N_PAUSE");
}

/* ---- runs whose state file does not take a write ---- */

/* Runs of the jobs of testdata/wfjobs with their state directory on a file
** system that is full at a chosen size (fault_vfs.h): each size is one
** moment at which the file stops taking writes. */
class StateWrites : public State {
 protected:
  void SetUp() override {
    State::SetUp();
    faultvfs::install();
  }
  void TearDown() override {
    faultvfs::disarm();
    State::TearDown();
  }
  /* The job file of testdata/wfjobs, loaded. */
  WEJobImpl* loadFile(const char* name) {
    std::string file = std::string(VQ_SOURCE_DIR) + "/testdata/wfjobs/" + name;
    WEJob* loaded = engine->loadJob(file.c_str(), nullptr);
    EXPECT_NE(loaded, nullptr) << engine->getLastError().c_str();
    return static_cast<WEJobImpl*>(loaded);
  }
  /* A run of of with its state directory in dir under a budget of bytes;
  ** the state it ended in (0 when it did not start), its text, and the
  ** writes the file system refused. */
  struct Outcome {
    unsigned state = 0;
    std::string text;
    int refused = 0;
  };
  Outcome runUnder(WEJobImpl* of, const std::string& dir, int64_t budget) {
    Outcome got;
    std::filesystem::create_directories(dir);
    WECallCtx call;
    EXPECT_TRUE(of->setInput(&call, "STATE_DIR", dir.c_str()));
    faultvfs::arm_budget(dir, budget);
    RunDone done;
    WEExecImpl* exec = execOf(of);
    if (!exec->run(&call, &done)) {
      got.text = call.message.str();
    } else {
      EXPECT_TRUE(done.wait()) << "the run did not end";
      got.state = exec->state;
      got.text = done.message;
    }
    got.refused = faultvfs::refused();
    faultvfs::disarm(); /* room is freed */
    return got;
  }
  /* The job variables of a restored run that went on to its end, "name=value" in name order. */
  static std::string variables(WEExecImpl* exec) {
    WECursor* rows = exec->getVariablesCursor(nullptr);
    std::map<std::string, std::string> values;
    while (rows != nullptr && rows->next() == 1) {
      VqbString name, value;
      rows->getValue(name, 0);
      rows->getValue(value, 1);
      values[name.str()] = value.str();
    }
    if (rows != nullptr) rows->release();
    std::string text;
    for (const auto& [name, value] : values) text += name + "=" + value + " ";
    return text;
  }
};

/* Whatever write the file does not take, the run ends failed with a text
** that says so, never completed; a run that could not make its file is
** refused with the reason. */
TEST_F(StateWrites, AnyWriteTheStateFileDoesNotTakeFailsTheRun) {
  int stopped = 0, refusedAtStart = 0;
  for (int64_t budget = 8 * 1024; budget <= 520 * 1024; budget += 16 * 1024) {
    SCOPED_TRACE(budget);
    WEJobImpl* counting = loadFile("counting.vjf");
    ASSERT_NE(counting, nullptr);
    Outcome got = runUnder(counting, home + "/budget" + std::to_string(budget), budget);
    if (got.refused == 0) {
      EXPECT_EQ(got.state, 3u) << got.text;
    } else if (got.state == 0) {
      /* the file could not be made, or not take the run's start */
      refusedAtStart++;
      bool named = got.text.rfind(message(1618), 0) == 0 || got.text.rfind("The state file did not take a write", 0) == 0;
      EXPECT_TRUE(named) << got.text;
      EXPECT_NE(got.text.find("database or disk is full"), std::string::npos) << "a refusal without its reason";
    } else {
      stopped++;
      EXPECT_EQ(got.state, 4u) << "a run whose state file refused " << got.refused << " writes ended " << got.state;
      EXPECT_NE(got.text.find("The state file did not take a write of the run (database or disk is full)"),
                std::string::npos)
          << got.text;
    }
    counting->release();
  }
  EXPECT_GT(stopped, 10) << "the sizes hardly cut a run off";
  EXPECT_GT(refusedAtStart, 0);
}

/* A file that stopped taking writes holds the last step it took: once
** there is room again, its restore says that the run stopped and why, and
** the run goes on from there to the end, every node's effect once. */
TEST_F(StateWrites, AStateFileThatStoppedRestoresToItsLastStep) {
  const std::string expected =
      "a1=1 a2=1 a3=1 b1=1 b2=1 b3=1 s1=1 t1=1 t2=1 t3=1 t4=1 t5=1 t6=1 t7=1 t8=1 t9=1 x1=8 x2=8 ";
  int restored = 0, said = 0;
  for (int64_t budget = 56 * 1024; budget <= 320 * 1024; budget += 8 * 1024) {
    SCOPED_TRACE(budget);
    WEJobImpl* forks = loadFile("forks_and_loop.vjf");
    ASSERT_NE(forks, nullptr);
    std::string dir = home + "/budget" + std::to_string(budget);
    Outcome got = runUnder(forks, dir, budget);
    forks->release();
    if (got.refused == 0) {
      EXPECT_EQ(got.state, 3u) << got.text;
      continue;
    }
    std::string path = stateFileIn(dir);
    if (got.state == 0) continue; /* refused at its start: nothing ran */
    ASSERT_EQ(got.state, 4u) << got.text;
    ASSERT_FALSE(path.empty());
    /* the run marked the file as stopped when the file took that much */
    bool marked = false;
    {
      WorkFlowState file;
      VqbString error;
      ASSERT_EQ(file.open(path.c_str(), nullptr, &error), 0) << error.c_str();
      marked = !file.failedMark().isNull();
      if (marked) {
        EXPECT_EQ(file.failedMark().str(), "database or disk is full");
      }
    }
    WEJob* loaded = engine->loadJobFromStateFile(path.c_str());
    if (loaded == nullptr) { /* refused: with its reason */
      EXPECT_GT(engine->getLastError().str().size(), message(1597, "").size()) << engine->getLastError().c_str();
      continue;
    }
    WEJobImpl* back = static_cast<WEJobImpl*>(loaded);
    WEExecImpl* exec = execOf(back);
    unsigned state = 0;
    VqbString text;
    WECallCtx call;
    exec->getState(&call, &state, &text);
    if (marked) {
      EXPECT_EQ(state, 4u) << "the restore does not say that the run stopped";
      EXPECT_NE(text.str().find("stopped because the file did not take a write (database or disk is full)"),
                std::string::npos)
          << text.c_str();
      said++;
    }
    EXPECT_TRUE(exec->restoredRunning) << "the restore does not go on from the last step";
    EXPECT_EQ(runToEnd(back), 3u) << lastMessage;
    EXPECT_EQ(variables(exec), expected);
    back->release();
    restored++;
    /* the file of the run that went on is not marked any more */
    WEJob* again = engine->loadJobFromStateFile(path.c_str());
    ASSERT_NE(again, nullptr) << engine->getLastError().c_str();
    execOf(static_cast<WEJobImpl*>(again))->getState(&call, &state, &text);
    EXPECT_EQ(state, 3u) << text.c_str();
    again->release();
  }
  EXPECT_GT(restored, 10);
  EXPECT_GT(said, restored / 2) << "most stopped runs could not mark their file";
}

}  // namespace
