/* Runs with a state file and restarts from one: the state directory and
** file a run makes, restores of ended, interrupted and killed runs, the
** checkpoint rule of restored nodes, copies of a state file and the keys
** of work-table managers. */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "../testing/run_fixture.h"
#include "exec_context.h"
#include "event_dispatcher.h"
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
  /* a file that is no state file */
  std::string junk = writeFile("junk.wfs", "not a database");
  EXPECT_EQ(engine->loadJobFromStateFile(junk.c_str()), nullptr);
  EXPECT_FALSE(engine->getLastError().isEmpty());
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

}  // namespace
