/* The execution: its initialisation with the three integer options and
** the work-table manager's inputs, exec-node creation, the guarded and
** locked short operations and the ones still to come. */
#include "we_exec.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "../testing/job_fixture.h"
#include "job_locks.h"
#include "logcore.h"
#include "wf_state.h"
#include "we_execnode.h"
#include "worktable.h"

namespace {

/* The log text of a completed (1689) or failed (1690) run of instance 0. */
std::string ended(int number, const char* nodeId) {
  WECallCtx text;
  wf_message(&text, __FILE__, __LINE__, number, nodeId, 0);
  return text.message.str();
}

class Exec : public JobFixture {
 protected:
  void TearDown() override {
    for (const char* key : {"FLOWRUN/ENGINE_THREAD_LIMIT", "FLOWRUN/NODE_REINIT_COUNT", "FLOWRUN/REMOTE_CACHE_COUNT"})
      vqb_cfg_unset(vqbGetConfigOptions(), key);
    JobFixture::TearDown();
  }
  void set(const char* key, const char* value) {
    ASSERT_EQ(vqb_cfg_set(vqbGetConfigOptions(), key, value, nullptr, 0), 0);
  }
  /* The log of the process, from a file of the home, as written so far. */
  std::string logText() {
    if (logPath.empty()) {
      logPath = home + "/exec.log";
      EXPECT_EQ(vq_log_open(logPath.c_str()), 0);
    }
    std::ifstream in(logPath);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  std::string logPath;
};

TEST_F(Exec, InitReadsTheIntegerOptionsWithTheirFloors) {
  struct {
    const char* threads;
    const char* reinit;
    const char* cache;
    int32_t reinitCount, cacheCount;
  } cases[] = {
      {nullptr, nullptr, nullptr, -1, 5},
      {"many", "-7", "-1", -1, 5},
      {"-5", "3", "0", 3, 0},
      {"4", "x", "12", -1, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.threads ? c.threads : "(none)");
    for (auto [key, value] : {std::pair{"FLOWRUN/ENGINE_THREAD_LIMIT", c.threads},
                              std::pair{"FLOWRUN/NODE_REINIT_COUNT", c.reinit},
                              std::pair{"FLOWRUN/REMOTE_CACHE_COUNT", c.cache}}) {
      if (value) set(key, value);
      else vqb_cfg_unset(vqbGetConfigOptions(), key);
    }
    WEJobImpl* fresh = newJob();
    WEExecImpl* exec = fresh->getExecImpl(&ctx);
    ASSERT_NE(exec, nullptr) << ctx.message.c_str();
    EXPECT_EQ(exec->nodeReinitCount, c.reinitCount);
    EXPECT_EQ(exec->remoteCacheCount, c.cacheCount);
    EXPECT_NE(exec->engineExec->threadPool, nullptr);
    EXPECT_NE(exec->engineExec->processPool, nullptr);
    EXPECT_EQ(exec->runPool, fresh->getRunPool());
    EXPECT_EQ(exec->eventDispatcher.bufferSize, 10000);
    EXPECT_NE(exec->eventDispatcher.current, nullptr);
    fresh->release();
  }
}

TEST_F(Exec, AThreadLimitOfZeroFailsTheEngineThreadPool) {
  set("FLOWRUN/ENGINE_THREAD_LIMIT", "0");
  WECallCtx failed;
  EXPECT_EQ(job->getExec(&failed), nullptr);
  EXPECT_EQ(failed.message.str(), message(1585, "engine exec thread pool"));
  EXPECT_EQ(job->getExecIfMade(), nullptr);
}

TEST_F(Exec, TheWorkTableManagerComesFromTheJobInputs) {
  std::string dirs = home + "/wt";
  std::filesystem::create_directory(dirs);
  ASSERT_TRUE(job->setInput(&ctx, "WTMGR_DIRS", dirs.c_str()));
  ASSERT_TRUE(job->setInput(&ctx, "WTMGR_KEY", "run-key"));
  WEExecImpl* exec = job->getExecImpl(&ctx);
  ASSERT_NE(exec, nullptr) << ctx.message.c_str();
  EXPECT_EQ(exec->getWorkTableManager()->key().str(), "run-key");
  EXPECT_EQ(exec->getWorkTableManager()->directories().str(), dirs);

  WEJobImpl* other = newJob();
  WEExecImpl* keyless = other->getExecImpl(&ctx);
  ASSERT_NE(keyless, nullptr);
  std::string first = keyless->getWorkTableManager()->key().str();
  ASSERT_TRUE(keyless->createWorkTableManager(&ctx));
  EXPECT_NE(keyless->getWorkTableManager()->key().str(), first);
  EXPECT_EQ(keyless->getWorkTableManager()->directories().str(), home);
  /* a store of a key of its own goes with its manager, and with the
  ** execution; one named by WTMGR_KEY is someone else's and stays */
  std::string second = keyless->getWorkTableManager()->key().str();
  VqWorkTable* table = keyless->getWorkTableManager()->createTable(1); /* a store is made with its first table */
  ASSERT_NE(table, nullptr);
  table->release();
  ASSERT_TRUE(std::filesystem::exists(home + "/" + second + ".vqwt"));
  EXPECT_FALSE(std::filesystem::exists(home + "/" + first + ".vqwt"));
  other->release();
  EXPECT_FALSE(std::filesystem::exists(home + "/" + second + ".vqwt"));
  EXPECT_FALSE(std::filesystem::exists(home + "/" + second + ".vqwt-wal"));
  ASSERT_TRUE(exec->createWorkTableManager(&ctx));
  table = exec->getWorkTableManager()->createTable(1);
  ASSERT_NE(table, nullptr);
  table->release();
  EXPECT_TRUE(std::filesystem::exists(dirs + "/run-key.vqwt"));
}

TEST_F(Exec, CreateExecNodesMakesWhatIsMissingAndCopiesTheCallbacks) {
  struct States : WEExecNodeStateCB {
    bool onStateChange(const VqbString&, unsigned, unsigned, const VqbString&) override { return true; }
  } states;
  WEJobNodeImpl* n = node("T", "n");
  ASSERT_TRUE(n->setStateCallback(&ctx, &states));
  ASSERT_TRUE(n->setWorkType(&ctx, 2));
  WEExecImpl* exec = job->getExecImpl(&ctx);
  ASSERT_TRUE(exec->createExecNodes(&ctx, n, 3));
  ASSERT_EQ(n->execNodes.size(), 3u);
  for (unsigned i = 0; i < 3; i++) {
    EXPECT_EQ(n->execNodes[i]->getInstance(), i);
    EXPECT_EQ(n->execNodes[i]->stateCallback, &states);
    EXPECT_EQ(n->execNodes[i]->workType, 2u);
  }
  n->setStateCallback(&ctx, nullptr);
  ASSERT_TRUE(exec->createExecNodes(&ctx, n, 2));
  EXPECT_EQ(n->execNodes.size(), 3u);
  EXPECT_EQ(n->requiredExecNodes, 2u);
  EXPECT_EQ(n->execNodes[0]->stateCallback, &states);
}

TEST_F(Exec, GuardedOperationsAreRefusedDuringAChange) {
  WEExecImpl* exec = job->getExecImpl(&ctx);
  ASSERT_TRUE(exec->setOptions(&ctx, 4));
  unsigned options = 0;
  ASSERT_TRUE(job->beginChange(&ctx));
  WECallCtx refused;
  EXPECT_FALSE(exec->getOptions(&refused, &options));
  EXPECT_EQ(refused.message.str(), message(1624));
  EXPECT_FALSE(exec->setKeepWorkTables(&refused, true));
  EXPECT_FALSE(exec->createWorkTableManager(&refused));
  for (bool refusedToo : {exec->setJobVariable(&refused, "v", "1", 0), exec->addNode(&refused, nullptr, 0, 0),
                          exec->initJobVariables(&refused), exec->run(&refused, nullptr)}) {
    EXPECT_FALSE(refusedToo);
    EXPECT_EQ(refused.message.str(), message(1624));
  }
  /* job-locked ones answer */
  unsigned state = 9;
  VqbString error("x");
  EXPECT_TRUE(exec->getState(&ctx, &state, &error));
  EXPECT_EQ(state, 0u);
  EXPECT_TRUE(error.isNull());
  job->endChange();
  ASSERT_TRUE(exec->getOptions(&ctx, &options));
  EXPECT_EQ(options, 4u);
}

TEST_F(Exec, ANodeIsBusyWhenAContextStandsAtItOrAfterIt) {
  WEJobNodeImpl *a = node("T", "a"), *b = node("T", "b"), *c = node("T", "c"), *other = node("T", "other");
  ASSERT_TRUE(a->addSubnode(&ctx, b, nullptr));
  ASSERT_TRUE(b->addSubnode(&ctx, c, nullptr));
  WEExecImpl* exec = job->getExecImpl(&ctx);
  for (WEJobNodeImpl* n : {a, b, c, other}) ASSERT_TRUE(exec->createExecNodes(&ctx, n, 1));
  EXPECT_TRUE(exec->checkNodeIdle(&ctx, a));
  /* a stand-in for a context: only its presence is read */
  c->execNodes[0]->context = reinterpret_cast<ExecContext*>(c);
  WECallCtx busy;
  EXPECT_FALSE(exec->checkNodeIdle(&busy, a));
  EXPECT_EQ(busy.message.str(), message(1601));
  EXPECT_FALSE(exec->checkNodeIdle(&busy, c));
  EXPECT_TRUE(exec->checkNodeIdle(&ctx, other));
  c->execNodes[0]->context = nullptr;
}

TEST_F(Exec, SingleStepReachesTheSubJobs) {
  WEJobImpl* sub = newJob();
  WEJobNodeImpl* n = node("JOB", "n");
  ASSERT_NE(n->getExecNode(&ctx, -1), nullptr);
  job->registerSubJob("n", 0, sub);
  WEExecImpl* exec = job->getExecImpl(&ctx);
  ASSERT_TRUE(exec->setSingleStepMode(&ctx, true, false));
  EXPECT_EQ(sub->getExecIfMade(), nullptr);
  ASSERT_TRUE(exec->setSingleStepMode(&ctx, true, true));
  ASSERT_NE(sub->getExecIfMade(), nullptr);
  bool step = false, subStep = false;
  sub->getExecIfMade()->getSingleStepMode(&ctx, &step, &subStep);
  EXPECT_TRUE(step && subStep);
  job->unregisterSubJob(sub);
  sub->release();
}

TEST_F(Exec, ShortBodies) {
  WEExecImpl* exec = job->getExecImpl(&ctx);
  exec->state = 4;
  exec->error.message = "it broke";
  unsigned state = 0;
  VqbString error;
  exec->getState(&ctx, &state, &error);
  EXPECT_EQ(error.str(), "it broke");
  bool step = true, sub = true;
  ASSERT_TRUE(exec->getSingleStepMode(&ctx, &step, &sub));
  EXPECT_FALSE(step || sub);
  VqbString path("x");
  ASSERT_TRUE(exec->getStateFilePath(&ctx, &path));
  EXPECT_TRUE(path.isNull());
  WECallCtx refused;
  EXPECT_FALSE(exec->setSnapshotCompleteCallback(&refused, nullptr));
  EXPECT_EQ(refused.message.str(), "set complete callback only valid on a loaded a snapshot");
  WECallCtx saved;
  std::string snapshot = home + "/snapshot.xml";
  EXPECT_TRUE(exec->saveSnapshot(&saved, snapshot.c_str())) << saved.message.c_str();
  EXPECT_FALSE(exec->saveSnapshot(&saved, (home + "/no/such/dir/snapshot.xml").c_str()));
  EXPECT_FALSE(saved.message.isEmpty());
}

TEST_F(Exec, AThreadLimitThatIsNoNumberIsWarnedAbout) {
  logText();
  struct {
    const char* text;
    bool warned;
  } cases[] = {{"abc", true}, {"-5", false}, {"100000", false}, {"12x", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    set("FLOWRUN/ENGINE_THREAD_LIMIT", c.text);
    size_t before = logText().size();
    WEJobImpl* fresh = newJob();
    WEExecImpl* exec = fresh->getExecImpl(&ctx);
    ASSERT_NE(exec, nullptr) << ctx.message.c_str();
    std::string warning = std::string(" 4 VQ.WorkFlow.Exec: [ROOT]Failed to convert 'FLOWRUN/ENGINE_THREAD_LIMIT' option value '") +
                          c.text + "' to an integer.  Using the default value '250'.";
    EXPECT_EQ(logText().substr(before).find(warning) != std::string::npos, c.warned);
    fresh->release();
  }
}

TEST_F(Exec, SettingTheStateStoresItTellsTheCallbackAndWritesTheStateFile) {
  struct Answer : WEExecStateCB {
    bool onStateChange(unsigned state, const VqbString& error) override {
      seen += std::to_string(state) + ":" + error.str() + ";";
      return answer;
    }
    bool answer = true;
    std::string seen;
  } callback;
  WEExecImpl* exec = job->getExecImpl(&ctx);
  ASSERT_TRUE(exec->setStateCallback(&ctx, &callback));
  WorkFlowState state;
  VqbString failure, jobId;
  ASSERT_TRUE(job->getId(&ctx, jobId));
  ASSERT_EQ(state.create(home.c_str(), "s", jobId.c_str(), "test", 0, "", false, &failure), 0) << failure.c_str();
  ASSERT_TRUE(exec->attachStateFile(&ctx, &state));
  VqbString document;
  EXPECT_EQ(state.getJobVar("[ROOT]", "__WFS_JOB__", &document), 0);
  EXPECT_NE(document.str().find("<?xml"), std::string::npos);

  ASSERT_TRUE(exec->setExecutionState(&ctx, 1, nullptr));
  VqbString value;
  EXPECT_EQ(state.getJobVar("[ROOT]", "__WFS_STATE__", &value), 0);
  EXPECT_EQ(value.str(), "1");
  ASSERT_TRUE(exec->setExecutionState(&ctx, 4, "it broke"));
  EXPECT_EQ(state.getJobVar("[ROOT]", "__WFS_STATE__", &value), 0);
  EXPECT_EQ(value.str(), "4");
  EXPECT_EQ(state.getJobVar("[ROOT]", "__WFS_STATE_ERROR__", &value), 0);
  EXPECT_EQ(value.str(), "it broke");
  EXPECT_EQ(callback.seen, "1:;4:it broke;");
  unsigned now = 0;
  VqbString error;
  exec->getState(&ctx, &now, &error);
  EXPECT_EQ(error.str(), "it broke");
  ASSERT_TRUE(exec->setExecutionState(&ctx, 3, nullptr));
  exec->getState(&ctx, &now, &error);
  EXPECT_TRUE(error.isNull()); /* the text only for state 4 */

  callback.answer = false;
  WECallCtx refused;
  size_t before = logText().size();
  EXPECT_FALSE(exec->setExecutionState(&refused, 5, nullptr));
  EXPECT_EQ(refused.message.str(), "Execution State callback returned false");
  EXPECT_EQ(exec->state, 5u);
  EXPECT_NE(logText().substr(before).find(" 5 VQ.WorkFlow.Exec: [ROOT]Execution State callback returned false"),
            std::string::npos);
  exec->setStateCallback(&ctx, nullptr);
  exec->attachStateFile(&ctx, nullptr);
}

TEST_F(Exec, ClearingTheExecutionClearsTheRunInfoOfEveryExecNode) {
  WEJobNodeImpl* n = node("T", "n");
  WEExecImpl* exec = job->getExecImpl(&ctx);
  ASSERT_TRUE(exec->createExecNodes(&ctx, n, 2));
  for (WEExecNodeImpl* e : n->execNodes) {
    e->addInputValue("IN", 0, "x");
    e->setVariable("v", "1", 0, true, false);
    e->state = 4;
    e->cancelledFlag = 1;
  }
  exec->state = 4;
  exec->restoredRunning = true;
  ASSERT_TRUE(exec->clearExecution(&ctx));
  EXPECT_EQ(exec->state, 0u);
  EXPECT_FALSE(exec->restoredRunning);
  for (WEExecNodeImpl* e : n->execNodes) {
    EXPECT_EQ(e->state, 0u);
    EXPECT_EQ(e->cancelledFlag, 0u);
    EXPECT_EQ(e->inputs.count(), 0u);
    EXPECT_EQ(e->variables().count(), 0u);
  }
}

TEST_F(Exec, ExecNodeCreationAndTheRootsCompletionAreLogged) {
  logText();
  vq_log_set_level(vq_log_get_logger("VQ.WorkFlow.Exec"), 2);
  WEJobNodeImpl* n = node("T", "n");
  WEExecImpl* exec = job->getExecImpl(&ctx);
  size_t before = logText().size();
  ASSERT_TRUE(exec->createExecNodes(&ctx, n, 2));
  ASSERT_TRUE(exec->createExecNodes(&ctx, n, 2));
  std::string log = logText().substr(before);
  for (const char* line : {"[ROOT]Node n, requires 2 exec nodes", "[ROOT]Done create/init 2 exec nodes for Node n",
                           "[ROOT]Done Reinit 2 exec nodes for Node n", "[ROOT]Done create/init 0 exec nodes for Node n",
                           "[ROOT]Done Reinit 0 exec nodes for Node n"})
    EXPECT_NE(log.find(line), std::string::npos) << line;

  /* the hidden root logs its completion at debug level, other nodes at info */
  ASSERT_TRUE(exec->createExecNodes(&ctx, job->rootNode(), 1));
  before = logText().size();
  job->rootNode()->execNodes[0]->completeWith(true, 0);
  n->execNodes[0]->completeWith(false, 0);
  log = logText().substr(before);
  EXPECT_NE(log.find(" 2 VQ.WorkFlow.Exec: " + ended(1689, "__TLF")), std::string::npos) << log;
  EXPECT_NE(log.find(" 3 VQ.WorkFlow.Exec: " + ended(1690, "n")), std::string::npos) << log;
}

TEST_F(Exec, AJobLockedOperationWaitsForTheJobLock) {
  WEExecImpl* exec = job->getExecImpl(&ctx);
  std::atomic<bool> held{false}, answered{false};
  std::thread holder([&] {
    JobLockScope hold(job);
    held = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(answered.load());
  });
  while (!held) std::this_thread::yield();
  unsigned state = 9;
  EXPECT_TRUE(exec->getState(&ctx, &state, nullptr));
  answered = true;
  EXPECT_EQ(state, 0u);
  holder.join();
}

}  // namespace
