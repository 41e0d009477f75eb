/* The node runner on an engine with the test node plug-in: where a node
** runs, the plug-in object's life between runs, what a run leaves in its
** exec node, exceptions of plug-ins, and the pending counter with its
** drain. */
#include "engine_exec.h"

#include <atomic>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "../testing/engine_fixture.h"
#include "impl_we_job.h"
#include "job_locks.h"
#include "wf_state.h"
#include "we_event.h"
#include "we_exec.h"
#include "we_execnode.h"

namespace {

/* The log text of a completed (1689) or failed (1690) run of instance 0. */
std::string ended(int number, const char* nodeId) {
  // The expected text comes from the message catalogue through wf_message, as in the runner, so a
  // reworded message does not break the comparisons with the log.
  WECallCtx text;
  wf_message(&text, __FILE__, __LINE__, number, nodeId, 0);
  return text.message.str();
}

using Inputs = std::map<std::string, std::string>;

// Fixture for one engine, job and execution. A test makes a node with execNode, starts it with
// start or run, and reads the outcome from the exec node once drain has seen the tasks end. The
// node start of the run loop is imitated here, so the tests drive EngineExec directly and set the
// drain flag themselves.
class Runner : public EngineFixture {
 protected:
  // The logger of the execution is opened down to level 1 because several tests look for lines of
  // levels 2, 3 and 5 in the captured log. An ASSERT that fails here ends only the set-up;
  // TearDown still runs.
  void SetUp() override {
    EngineFixture::SetUp();
    setenv("VQEXEC_HOME", VQ_NODE_HOME, 1); /* out-of-process runs find vqwfnode there */
    addPlugins({"wpntest"});
    vq_log_set_level(vq_log_get_logger("VQ.WorkFlow.Exec"), 1);
    VqbString error;
    ASSERT_TRUE(makeEngine()->init(error)) << error.c_str();
    job = engine->newJob(&ctx);
    ASSERT_NE(job, nullptr) << ctx.message.c_str();
    exec = job->getExecImpl(&ctx);
    ASSERT_NE(exec, nullptr) << ctx.message.c_str();
  }
  void TearDown() override {
    // job is still null when the set-up stopped before newJob, hence the test. exec was obtained
    // from the job and is not released separately.
    if (job != nullptr) job->release();
    // The options are shared by the whole process, so a reuse count set by one test would
    // otherwise decide about the objects of the next one.
    for (const char* key : {"FLOWRUN/NODE_REINIT_COUNT", "FLOWRUN/ENGINE_THREAD_LIMIT"})
      vqb_cfg_unset(vqbGetConfigOptions(), key);
    EngineFixture::TearDown();
  }
  /* A job node of that type with one exec node, given the inputs. */
  WEExecNodeImpl* execNode(const char* type, const char* id, const Inputs& inputs = {}) {
    WEJobNodeImpl* node = job->createNode(&ctx, type, id);
    EXPECT_NE(node, nullptr) << ctx.message.c_str();
    EXPECT_TRUE(exec->createExecNodes(&ctx, node, 1));
    // createExecNodes was asked for one exec node, so index 0 is the only instance and the log
    // shows it as id_0.
    WEExecNodeImpl* made = node->execNodes[0];
    setInputs(made, inputs);
    return made;
  }
  static void setInputs(WEExecNodeImpl* node, const Inputs& inputs) {
    for (const auto& [name, value] : inputs) node->addInputValue(name.c_str(), 0, value.c_str());
  }
  /* What the node start does before the runner, then the runner. */
  bool start(WEExecNodeImpl* node, WECallCtx* call = nullptr) {
    // startNode must be called under the job lock. The lock also lets several threads use start at
    // once with the shared ctx, and it is given back on return, before anything waits for the run.
    JobLockScope hold(job);
    node->takeStartStamp();
    node->beginVariables();
    return exec->engineExec->startNode(call != nullptr ? call : &ctx, node);
  }
  /* Sets the drain flag and waits (bounded) until every task has ended;
  ** answers whether the complete event had to be waited for. The counter
  ** and the event are made ready for the next round. */
  bool drain() {
    // vqAtomOr answers the new value. With three tasks pending it is 0x40000003, and the last
    // decrement leaves 0x40000000 and posts the event. With none pending it is exactly the flag:
    // no decrement will follow, so waiting would only run into the time limit.
    bool waited = vqAtomOr(&exec->pendingNodeTasks, WE_DRAIN_FLAG) != WE_DRAIN_FLAG;
    if (waited) { EXPECT_GT(vqbEventWait(exec->completeEvent, 30000), 0) << "the drain did not end"; }
    // The flag has to go before the next start: a counter that still carries it would let the
    // first task that ends post the event while its round is still dispatching.
    vqAtomSet(&exec->pendingNodeTasks, 0);
    vqbEventClear(exec->completeEvent);
    return waited;
  }
  /* Starts a node and waits for its run. */
  void run(WEExecNodeImpl* node) {
    // A start that fails through the node also answers true but queues nothing; drain then finds
    // the counter at 0 and returns at once.
    ASSERT_TRUE(start(node)) << ctx.message.c_str();
    drain();
  }
  static std::string variable(WEExecNodeImpl* node, const char* name) {
    return node->getPluginVariable(name, nullptr, nullptr).str();
  }
  static std::string error(WEExecNodeImpl* node) { return node->errorContext.message.str(); }
  // Gives the whole run log, or an empty string when no run has written the file. The path is the
  // one that the reinitialisation test passes to the plug-in as RUN_LOG.
  std::string runLog() {
    std::ifstream in(home + "/runs.log");
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }

  WEJobImpl* job = nullptr;
  WEExecImpl* exec = nullptr;
  WECallCtx ctx;
};

// The rows set the rules against each other: in the first, flag 1 gives 1 although both work types
// say 2, and in the second, flag 2 gives 2 although both say 1. A changed order of the rules
// therefore shows up as a wrong answer.
TEST(ChooseWorkType, TheFirstRuleThatAppliesWins) {
  struct {
    int flags;
    unsigned options, node;
    int engine, expected;
  } cases[] = {
      {1, 0, 2, 2, 1},  /* flag 1 always in-process */
      {2, 0, 1, 1, 2},  /* flag 2 in a child process without option 2 */
      {2, 2, 2, 2, 1},  /* and in-process with it */
      {4, 0, 0, 0, 1},  /* flag 4 in-process by default */
      {0, 0, 0, 0, 2},  /* no flag: a child process */
      {4, 0, 2, 0, 2},  /* the node's work type over flag 4 */
      {4, 0, 0, 2, 2},  /* the engine's work type over flag 4 */
      {0, 0, 1, 2, 1},  /* the node's over the engine's */
      {0, 0, 0, 1, 1},
      {8, 2, 0, 0, 2},  /* dynamic discovery alone decides nothing */
      {0, 0, 3, 1, 3},  /* an unknown work type reaches the caller */
  };
  // The inputs are printed with a failure because the rows have no names of their own.
  for (const auto& c : cases)
    EXPECT_EQ(chooseWorkType(c.flags, c.options, c.node, c.engine), c.expected)
        << c.flags << " " << c.options << " " << c.node << " " << c.engine;
}

// Repeats the rules of chooseWorkType with real runs and reads from the log where each node ran.
// TEST_OPTION follows option 2 alone, TEST_DEFAULT stays in the process unless a work type says 2,
// and TEST_REMOTE leaves it unless one says 1.
TEST_F(Runner, NodesRunWhereTheTypeFlagsAndWorkTypesSay) {
  struct {
    const char* type;
    unsigned options, node;
    int engine;
    bool inProcess;
  } cases[] = {
      {"TEST_INPROC", 0, 2, 2, true},   {"TEST_OPTION", 0, 1, 1, false}, {"TEST_OPTION", 2, 2, 2, true},
      {"TEST_DEFAULT", 0, 0, 0, true},  {"TEST_REMOTE", 0, 0, 0, false}, {"TEST_DEFAULT", 0, 2, 0, false},
      {"TEST_DEFAULT", 0, 0, 2, false}, {"TEST_REMOTE", 0, 1, 2, true},  {"TEST_REMOTE", 0, 0, 1, true},
  };
  int i = 0;
  for (const auto& c : cases) {
    // The nodes of earlier rows stay in the job, so each row needs an id of its own; it also keeps
    // the log searches apart.
    std::string id = "n" + std::to_string(i++);
    SCOPED_TRACE(id + " " + c.type);
    // Options and the engine's work type outlive a row, so both are set again for each one, also
    // when the value is 0.
    ASSERT_TRUE(exec->setOptions(&ctx, c.options));
    engine->setWorkType(c.engine);
    WEExecNodeImpl* node = execNode(c.type, id.c_str());
    ASSERT_TRUE(node->setWorkType(&ctx, c.node));
    // The answer is dropped on purpose: it takes away the lines logged so far, so that the next
    // call gives just those of this run.
    newLogLines();
    run(node);
    std::string log = newLogLines();
    // State 4 is expected on both sides, so only the log tells them apart: message 1691 belongs to
    // a run on the pool, and a line with the process id of vqwfnode to a child process.
    if (c.inProcess) {
      EXPECT_EQ(node->state, 4u) << error(node);
      EXPECT_NE(log.find(" 2 VQ.WorkFlow.Exec: [ROOT]Running Node: " + id + " Type: " + c.type + " in thread pool"),
                std::string::npos)
          << log;
      EXPECT_NE(log.find(" 3 VQ.WorkFlow.Exec: [ROOT]" + message(1691, id.c_str())), std::string::npos) << log;
      EXPECT_NE(log.find("[ROOT][" + id + "_0]Started Execution"), std::string::npos);
    } else {
      EXPECT_EQ(node->state, 4u) << error(node);
      EXPECT_NE(log.find("[ROOT]Running Node: " + id + " Type: " + c.type + " out of process"), std::string::npos);
      EXPECT_EQ(log.find(message(1691, id.c_str())), std::string::npos);
      EXPECT_NE(log.find(" vqwfnode pid "), std::string::npos) << log;
    }
  }
}

// Shows both ways a start can fail. An unknown type is the node's failure: startNode answers true
// and the node ends in state 3 on slot 0. An unknown work type is the call's failure: the answer
// is false and the message is in the call context.
TEST_F(Runner, UnknownTypesAndWorkTypes) {
  WEExecNodeImpl* unknown = execNode("NO_SUCH_TYPE", "u");
  EXPECT_TRUE(start(unknown));
  EXPECT_EQ(unknown->state, 3u);
  EXPECT_EQ(error(unknown), "The node type NO_SUCH_TYPE of node u is not registered.");
  EXPECT_EQ(unknown->childSlot, 0);

  WEExecNodeImpl* odd = execNode("TEST_REMOTE", "w");
  // TEST_REMOTE has no flag that settles the place before the work types are looked at, so the 3
  // gets through to startNode. With TEST_INPROC flag 1 would win and the node would simply run.
  ASSERT_TRUE(odd->setWorkType(&ctx, 3));
  // A context of its own shows that the message was written by this call and is not left over in
  // ctx.
  WECallCtx call;
  EXPECT_FALSE(start(odd, &call));
  EXPECT_EQ(call.message.str(), message(1593));
  // Neither failure queued a task, so the counter must be untouched; a leftover count would keep a
  // later drain waiting.
  EXPECT_EQ(vqAtomGet(&exec->pendingNodeTasks), 0);
}

// A plug-in object counts its own runs, and the log shows the count: 1 2 3 means one object served
// three starts, 1 1 1 means three objects. For REINIT 1 only the first start writes a line; the
// second and third are refused before a run.
TEST_F(Runner, ReinitialisationDecidesAboutTheKeptObject) {
  ASSERT_TRUE(exec->setOptions(&ctx, 1));
  job->markLoopNodes(exec); /* option 1 marks every node reusable */
  std::string log = home + "/runs.log";
  struct {
    const char* reinit;
    const char* lines; /* the run counts of three starts */
    unsigned finalState;
  } cases[] = {
      {"0", "1 2 3 ", 4},  /* reused */
      {"-1", "1 1 1 ", 4}, /* a new object before every further run */
      {"1", "1 ", 3},      /* the second start fails without a run */
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reinit);
    // Each row reads the file from its beginning, so the lines of the row before must be gone.
    std::filesystem::remove(log);
    WEExecNodeImpl* node = execNode("TEST_INPROC", "x", {{"REINIT", c.reinit}, {"RUN_LOG", log}});
    // The node was created after markLoopNodes ran, so it has to be marked by hand; without the
    // mark its object would be released after the first run.
    node->jobNode()->loopMember = 1;
    for (int run_ = 0; run_ < 3; run_++) {
      run(node);
      node->reset();
    }
    std::string counts;
    std::istringstream lines(runLog());
    // A log line is three words: node id, instance and run count. Only the count goes into the
    // compared text, while the first two must be the same on each line.
    for (std::string nodeId, instance, count; lines >> nodeId >> instance >> count;) {
      EXPECT_EQ(nodeId + " " + instance, "x 0");
      counts += count + " ";
    }
    EXPECT_EQ(counts, c.lines);
    // A fourth run, without a reset after it, so that the state can be read as the run left it. It
    // comes after the counts were collected and does not disturb them.
    run(node);
    EXPECT_EQ(node->state, c.finalState);
    // The next row uses the id x again, so the node has to leave the job first.
    ASSERT_TRUE(job->deleteNode(&ctx, "x")) << ctx.message.c_str();
  }
}

// An object is kept only when REUSABLE is 1, the node is a loop member and the count is not used
// up. A count of 3 gives KKR: the third run is the last one of the object. A count of 2 gives KRK,
// since the third run already belongs to a new object. Negative counts set no limit.
TEST_F(Runner, TheReleaseRules) {
  struct {
    const char* maxReuse; /* null: no input */
    const char* reinitCount;
    const char* reusable;
    bool loopMember;
    const char* kept; /* after each of three runs: K kept, R released */
  } cases[] = {
      {nullptr, nullptr, "1", true, "KKK"},     {nullptr, nullptr, "0", true, "RRR"},
      {"0", nullptr, "1", true, "RRR"},          {"3", nullptr, "1", true, "KKR"},
      {"", "2", "1", true, "KRK"},               {"x", "1", "1", true, "RRR"},
      {"x", nullptr, "1", true, "KKK"},          {"-1", nullptr, "1", true, "KKK"},
      {"99999999999", "2", "1", true, "KRK"},    {"-1", nullptr, "1", false, "RRR"},
      {nullptr, "-7", "1", true, "KKK"},
  };
  int i = 0;
  for (const auto& c : cases) {
    std::string id = "m" + std::to_string(i++);
    SCOPED_TRACE(id);
    // 99999999999 does not fit a 32-bit number, so that row falls back to this option and releases
    // after two runs. Rows without the option must not see the one of the row before.
    if (c.reinitCount) set("FLOWRUN/NODE_REINIT_COUNT", c.reinitCount);
    else vqb_cfg_unset(vqbGetConfigOptions(), "FLOWRUN/NODE_REINIT_COUNT");
    /* the count is read when the execution is made */
    WEJobImpl* fresh = engine->newJob(&ctx);
    // The member takes the new job before the old one is released, so TearDown finds a live job
    // even when a check below ends the test early.
    std::swap(fresh, job);
    fresh->release();
    exec = job->getExecImpl(&ctx);
    ASSERT_NE(exec, nullptr);
    Inputs inputs = {{"REUSABLE", c.reusable}};
    // Without a value the input is left out altogether, which is a case of its own beside an input
    // that is not a number.
    if (c.maxReuse) inputs["__MAX_REUSE"] = c.maxReuse;
    WEExecNodeImpl* node = execNode("TEST_INPROC", id.c_str(), inputs);
    node->jobNode()->loopMember = c.loopMember;
    std::string kept;
    for (int r = 0; r < 3; r++) {
      run(node);
      EXPECT_EQ(node->state, 4u) << error(node);
      // Read after drain and before reset: the decision to keep or release the object is part of
      // the run's end, and __PLUGIN_LOADED must agree with the pointer.
      kept += node->plugin != nullptr ? "K" : "R";
      EXPECT_EQ(variable(node, "__PLUGIN_LOADED"), node->plugin != nullptr ? "1" : "0");
      node->reset();
    }
    EXPECT_EQ(kept, c.kept);
  }
}

// The plug-in reports the names in the order it received them: first the job's own objects in the
// order they were set, then the engine and the job.
TEST_F(Runner, NamedObjectsReachTheObjectAfterInit) {
  int a = 0, b = 0;
  job->setObject("alpha", &a);
  job->setObject("beta", &b);
  WEExecNodeImpl* node = execNode("TEST_INPROC", "o", {{"OBJECTS", "1"}});
  run(node);
  EXPECT_EQ(variable(node, "OBJECTS"), "alpha,beta,__WE_ENGINE__,__WE_JOB__");
}

// One row per way a run can end. A run without a completion counts as failed with message 1621,
// and an exception gives state 3 on slot 0 with its text. The exception from init ends the start
// itself, so that row has no run at all.
TEST_F(Runner, WhatARunLeavesInItsExecNode) {
  struct {
    Inputs inputs;
    unsigned state;
    int slot;
    std::string error; /* "" for success */
  } cases[] = {
      {{}, 4, 0, ""},
      {{{"SLOT", "1,2"}}, 4, 2, ""}, /* the last completion counts */
      {{{"RESULT", "fail"}, {"ERROR_TEXT", "no rows"}, {"SLOT", "1"}}, 3, 1, "no rows"},
      {{{"NO_COMPLETION", "1"}}, 3, 0, message(1621)},
      {{{"THROW", "run"}}, 3, 0, "test plug-in failed in run"},
      {{{"THROW", "init"}}, 3, 0, "test plug-in failed in init"},
      {{{"CHECKPOINT", "1"}, {"SET", "a=1"}}, 4, 0, ""},
  };
  int i = 0;
  for (const auto& c : cases) {
    std::string id = "c" + std::to_string(i++);
    SCOPED_TRACE(id);
    WEExecNodeImpl* node = execNode("TEST_INPROC", id.c_str(), c.inputs);
    newLogLines();
    run(node);
    std::string log = newLogLines();
    EXPECT_EQ(node->state, c.state);
    EXPECT_EQ(node->childSlot, c.slot);
    // Success is checked by its log line alone; everything after the continue applies to failed
    // runs, whose text must be the same in the state, the variable, the log and the event.
    if (c.error.empty()) {
      EXPECT_NE(log.find(" 3 VQ.WorkFlow.Exec: " + ended(1689, id.c_str())), std::string::npos) << log;
      continue;
    }
    unsigned state = 0;
    VqbString text;
    node->getState(&ctx, &state, &text);
    EXPECT_EQ(text.str(), c.error);
    EXPECT_EQ(variable(node, "__ERRORMSG"), c.error);
    EXPECT_NE(log.find(" 5 VQ.WorkFlow.Exec: [ROOT][" + id + "_0]Node " + id + " error: " + c.error), std::string::npos)
        << log;
    /* the failed completion raised "ERROR" into the execution's events */
    exec->eventDispatcher.lockEvents();
    // Starting at lastId asks for the newest event only, so the test also shows that nothing was
    // posted after the error.
    int64_t at = exec->eventDispatcher.lastId;
    WEEventImpl* raised = exec->eventDispatcher.findEvent(&at, nullptr, nullptr, nullptr);
    ASSERT_NE(raised, nullptr);
    EXPECT_EQ(raised->name.str(), "ERROR");
    EXPECT_EQ(raised->source.str(), id);
    const VqbString* sent = raised->values.find(VqbString("MESSAGE"));
    // The text is copied while the events are locked. The event belongs to a buffer of the
    // dispatcher, which may delete it once other threads can post again.
    std::string message = sent != nullptr ? sent->str() : "(none)";
    exec->eventDispatcher.unlockEvents();
    EXPECT_EQ(message, c.error);
  }
  /* the pool still runs nodes after the exceptions */
  WEExecNodeImpl* after = execNode("TEST_INPROC", "after");
  // Exceptions were thrown on pool threads in the rows above; a plain node that still completes
  // shows that the pool survived them.
  run(after);
  EXPECT_EQ(after->state, 4u);
}

TEST_F(Runner, ExceptionsOfReinitCancelAndStatusFailTheNode) {
  ASSERT_TRUE(exec->setOptions(&ctx, 1));
  job->markLoopNodes(exec);
  WEExecNodeImpl* node = execNode("TEST_INPROC", "t");
  node->jobNode()->loopMember = 1;
  // reinit and getStatus are called on a kept object only, so a first run without THROW has to
  // succeed and leave one behind. THROW is added afterwards.
  run(node);
  ASSERT_NE(node->plugin, nullptr);
  node->reset();
  node->addInputValue("THROW", 0, "reinit");
  run(node);
  EXPECT_EQ(node->state, 3u);
  EXPECT_EQ(error(node), "test plug-in failed in reinit");

  WEExecNodeImpl* other = execNode("TEST_INPROC", "s", {{"PLUGIN_STATUS", "k=v"}});
  other->jobNode()->loopMember = 1;
  run(other);
  other->addInputValue("THROW", 0, "getStatus");
  WECursor* rows = other->getStatusCursor(&ctx, false);
  // The status cursor is made even when the plug-in throws; the exception shows only in the node's
  // error.
  ASSERT_NE(rows, nullptr);
  rows->release();
  EXPECT_EQ(error(other), "test plug-in failed in getStatus");
  other->addInputValue("THROW", 0, "cancel");
  other->cancel();
  // The flag is set although the plug-in's cancel threw, so the cancellation holds for the node
  // whatever the object does with it.
  EXPECT_EQ(other->cancelledFlag, 1u);
  EXPECT_EQ(error(other), "test plug-in failed in cancel");
}

TEST_F(Runner, ACancelledRunFailsEvenWhenThePluginReportsSuccess) {
  WEExecNodeImpl* node = execNode("TEST_INPROC", "wait", {{"WAIT_CANCEL", "1"}});
  // start is used instead of run because run would wait in drain for a task that itself waits for
  // the cancel below.
  ASSERT_TRUE(start(node));
  /* the object is attached before the task runs; cancel reaches it */
  node->cancel();
  drain();
  EXPECT_EQ(node->state, 3u);
  EXPECT_EQ(error(node), message(1620));
  EXPECT_EQ(node->childSlot, 0);
}

TEST_F(Runner, CompletionKeepsOnlyWhatTheRunSet) {
  WEExecNodeImpl* node =
      execNode("TEST_INPROC", "v", {{"SET", "out=1;hidden=2"}, {"PUBLIC", "out"}, {"METRIC", "out"}, {"NULL_NAME", "1"}});
  // Both variables exist before the start. An ordinary one left from earlier must be gone after
  // the run, while __WARNING survives it.
  node->setVariable("stale", "old", 0, true, false);
  node->setVariable("__WARNING", "kept", 0, true, false);
  newLogLines();
  run(node);
  std::string log = newLogLines();
  EXPECT_NE(log.find("A variable without a name was refused"), std::string::npos);
  EXPECT_EQ(node->getPluginVariable("stale", nullptr, nullptr).isNull(), true);
  EXPECT_EQ(variable(node, "__WARNING"), "kept");
  for (const char* name : {"__ERRORMSG", "__SUMMARY"}) EXPECT_FALSE(node->getPluginVariable(name, nullptr, nullptr).isNull());
  unsigned type = 9;
  VqbString value;
  bool metric = false;
  // getVariable finds public variables only, so out is found and hidden is not. getPluginVariable
  // finds both and says which kind it is.
  EXPECT_TRUE(node->getVariable(&ctx, "out", &type, &value, &metric));
  EXPECT_TRUE(metric);
  EXPECT_FALSE(node->getVariable(&ctx, "hidden", &type, &value, &metric));
  // Preset to the opposite of the expected answer, so that the check fails if the call leaves it
  // unwritten.
  bool isPublic = true;
  EXPECT_EQ(node->getPluginVariable("hidden", &type, &isPublic).str(), "2");
  EXPECT_FALSE(isPublic);
  // Digits, a point and exactly six decimals: 12.000345 matches, 12.3 does not.
  std::regex stamp("[0-9]+\\.[0-9]{6}");
  for (const char* name : {"__START_TIME", "__START_TIX", "__END_TIME", "__ELAPSED"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(node->getVariable(&ctx, name, &type, &value, &metric));
    EXPECT_TRUE(metric);
  }
  for (const char* name : {"__START_TIX", "__ELAPSED"}) EXPECT_TRUE(std::regex_match(variable(node, name), stamp)) << name;
  EXPECT_TRUE(node->getVariable(&ctx, "__PLUGIN_LOADED", &type, &value, &metric));
  EXPECT_FALSE(metric);
  EXPECT_NE(log.find("[ROOT][v_0]Out: out (STRING): 1"), std::string::npos) << log;
  EXPECT_NE(log.find("[ROOT][v_0]Child slot: 0"), std::string::npos);
}

TEST_F(Runner, StatusValuesReachTheCallbackAndTheCursor) {
  // Collects the status values in the order they arrive. The run calls it from a pool thread,
  // hence the mutex, and it answers true because false would cancel the node.
  struct Heard : WEExecNodeStatusCB {
    bool onStatus(const VqbString&, unsigned, const VqbString& key, const VqbString& value) override {
      std::lock_guard<std::mutex> hold(mutex);
      seen += key.str() + "=" + value.str() + ";";
      return true;
    }
    std::mutex mutex;
    std::string seen;
  } heard;
  ASSERT_TRUE(exec->setOptions(&ctx, 1));
  job->markLoopNodes(exec);
  WEExecNodeImpl* node = execNode("TEST_INPROC", "st", {{"STATUS", "a=1;JOB=j"}, {"PLUGIN_STATUS", "p=9"}});
  node->jobNode()->loopMember = 1;
  ASSERT_TRUE(node->setStatusCallback(&ctx, &heard));
  newLogLines();
  run(node);
  std::string log = newLogLines();
  // The two built-in values come last and empty, as the plug-in set neither. p=9 is absent: it is
  // not reported by the run but fetched from the object when a cursor is made, which is why the
  // node must keep its object here.
  EXPECT_EQ(heard.seen, "a=1;JOB=j;__OVERALL=;__PCT_COMPLETE=;");
  EXPECT_NE(log.find("[ROOT][st_0]NODE: st(0), KEY: a, VALUE: 1"), std::string::npos);
  EXPECT_NE(log.find("[ROOT][st_0]NODE: st(0), KEY: JOB, VALUE: j"), std::string::npos); /* the logger traces */
  VqbString value;
  ASSERT_TRUE(node->getStatusValue(&ctx, "a", &value));
  EXPECT_EQ(value.str(), "1");
  auto rows = [&](bool clear) {
    std::string out;
    WECursor* cursor = node->getStatusCursor(&ctx, clear);
    while (cursor->next() == 1) {
      VqbString k, v;
      cursor->getValue(k, 0);
      cursor->getValue(v, 1);
      out += k.str() + "=" + v.str() + ";";
    }
    cursor->release();
    return out;
  };
  EXPECT_EQ(rows(true), "a=1;JOB=j;__OVERALL=;__PCT_COMPLETE=;p=9;");
  // The cursor before this one was asked to clear, so nothing is left, not even the value that
  // came from the plug-in object.
  EXPECT_EQ(rows(false), "");
}

TEST_F(Runner, ACheckpointCallbackMayReadTheExecNode) {
  // Calls back into the exec node that is reporting the checkpoint. This would hang if the
  // callback were made while holding a lock that getVariable needs.
  struct Reader : WEExecNodeCheckPointCB {
    bool onCheckPoint(const VqbString&, unsigned) override {
      unsigned type = 0;
      VqbString value;
      bool metric = false;
      node->getVariable(nullptr, "a", &type, &value, &metric);
      read = value.str();
      return true;
    }
    WEExecNodeImpl* node = nullptr;
    std::string read;
  } reader;
  // a has to be public, because the callback reads it with getVariable.
  WEExecNodeImpl* node = execNode("TEST_INPROC", "cp", {{"CHECKPOINT", "1"}, {"SET", "a=7"}, {"PUBLIC", "a"}});
  reader.node = node;
  ASSERT_TRUE(node->setCheckPointCallback(&ctx, &reader));
  run(node);
  EXPECT_EQ(reader.read, "7");
  EXPECT_EQ(node->state, 4u);
}

TEST_F(Runner, CallbacksThatAnswerFalseCancelTheNode) {
  // Refuses the first variable it is shown. The node then ends as a cancelled one does, in state 3
  // with message 1620.
  struct No : WEExecNodeVariableCB {
    bool onVariable(const VqbString&, unsigned, const VqbString&, const VqbString&, unsigned, bool, bool) override {
      return false;
    }
  } no;
  WEExecNodeImpl* node = execNode("TEST_INPROC", "no", {{"SET", "a=1"}});
  ASSERT_TRUE(node->setVariableCallback(&ctx, &no));
  run(node);
  EXPECT_EQ(node->state, 3u);
  EXPECT_EQ(error(node), message(1620));
}

TEST_F(Runner, ACompletionWritesItsRecordsToTheStateFile) {
  WorkFlowState state;
  VqbString failure;
  VqbString jobId;
  ASSERT_TRUE(job->getId(&ctx, jobId));
  ASSERT_EQ(state.create(home.c_str(), "t", jobId.c_str(), "test", 0, "", false, &failure), 0) << failure.c_str();
  ASSERT_TRUE(exec->attachStateFile(&ctx, &state));
  // Both endings must write records: a failed run still stores its public variable, and only the
  // stored state, 4 or 3, and the flag of its stamp tell the two apart.
  for (const char* result : {"ok", "fail"}) {
    SCOPED_TRACE(result);
    std::string id = std::string("f_") + result;
    WEExecNodeImpl* node = execNode("TEST_INPROC", id.c_str(), {{"SET", "a=1"}, {"PUBLIC", "a"}, {"RESULT", result}});
    run(node);
    VqbString value;
    int valueType = -1;
    EXPECT_EQ(state.findKey("[ROOT]", id.c_str(), 0, "a", 1, &value), 0);
    EXPECT_EQ(value.str(), "1");
    EXPECT_EQ(state.findKey("[ROOT]", id.c_str(), 0, "__WFS_STATE__", 3, &value, &valueType), 0);
    EXPECT_EQ(value.str(), std::string(result) == "ok" ? "4" : "3");
    int count = 0, flag = -1;
    EXPECT_EQ(state.getLastStamp("[ROOT]", id.c_str(), 0, &count, nullptr, &flag), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(flag, std::string(result) == "ok" ? 1 : 0);
  }
  // state is a local variable and ends before TearDown releases the job, so the execution must let
  // go of it here.
  exec->attachStateFile(&ctx, nullptr);
}

TEST_F(Runner, ManyVariablesAndStatusValues) {
  WEExecNodeImpl* node = execNode("TEST_INPROC", "many", {{"COUNT_VARS", "100000"}, {"COUNT_STATUS", "100000"}});
  // Raised from 1 to 3 so that the run does not also write log lines of the lower levels for its
  // 200000 values.
  vq_log_set_level(vq_log_get_logger("VQ.WorkFlow.Exec"), 3);
  run(node);
  EXPECT_EQ(node->state, 4u);
  EXPECT_EQ(variable(node, "V99999"), "99999");
  VqbString value;
  node->getStatusValue(&ctx, "S99999", &value);
  EXPECT_EQ(value.str(), "99999");
}

// First many short tasks that end before the flag is set, then a few long ones that end after it.
// The first part must not post the complete event, the second must post it exactly once.
TEST_F(Runner, ThePendingCounterDrains) {
  WEJobNodeImpl* jobNode = job->createNode(&ctx, "TEST_INPROC", "p");
  ASSERT_TRUE(exec->createExecNodes(&ctx, jobNode, 1000));
  vq_log_set_level(vq_log_get_logger("VQ.WorkFlow.Exec"), 4);
  std::atomic<int> refused{0};
  std::vector<std::thread> hosts;
  for (int t = 0; t < 8; t++)
    hosts.emplace_back([&, t] {
      // Thread t takes every eighth node from t on, so thread 3 starts nodes 3, 11, 19 and so on
      // up to 995, and no node is started twice.
      for (int i = t; i < 1000; i += 8)
        if (!start(jobNode->execNodes[(size_t)i])) refused++;
    });
  for (std::thread& host : hosts) host.join();
  EXPECT_EQ(refused.load(), 0);
  /* every task ends; the flag set afterwards finds nothing pending */
  for (int i = 0; i < 3000 && vqAtomGet(&exec->pendingNodeTasks) != 0; i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(vqAtomGet(&exec->pendingNodeTasks), 0);
  // With the counter at 0 the flag is all that drain sees, so it must not wait, and the event
  // checked next must not have been posted.
  EXPECT_FALSE(drain());
  EXPECT_EQ(vqbEventValue(exec->completeEvent), 0);
  for (WEExecNodeImpl* node : jobNode->execNodes) EXPECT_EQ(node->state, 4u);

  /* with tasks still running the last one posts the event, once */
  for (size_t i = 0; i < 8; i++) {
    WEExecNodeImpl* node = jobNode->execNodes[i];
    node->reset();
    // The sleep keeps tasks running until the flag is set below; had they all ended by then,
    // nobody would post the event.
    node->addInputValue("SLEEP_MS", 0, "300");
    ASSERT_TRUE(start(node));
  }
  // Eight running tasks give 0x40000008; with the flag masked out 8 remain. At least one must be
  // left for the wait to mean anything.
  EXPECT_GT(vqAtomOr(&exec->pendingNodeTasks, WE_DRAIN_FLAG) & ~WE_DRAIN_FLAG, 0);
  EXPECT_GT(vqbEventWait(exec->completeEvent, 30000), 0);
  // The last decrement leaves the flag in place; taking it away is up to whoever set it.
  EXPECT_EQ(vqAtomGet(&exec->pendingNodeTasks), WE_DRAIN_FLAG);
  vqbEventClear(exec->completeEvent);
  // A wait that times out answers 0, so this shows that no second post follows the first.
  EXPECT_EQ(vqbEventWait(exec->completeEvent, 100), 0);
  vqAtomSet(&exec->pendingNodeTasks, 0);
}

}  // namespace
