/* Runs of real jobs on an engine with the test node plug-in: forks and
** fork loops, the dispatch pass with its error behaviours, moves, single
** steps, event sinks, terminate, the run loop's settings and the error
** text a run carries. Each run is waited for (bounded) through its
** completion callback. */
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "../testing/engine_fixture.h"
#include "exec_context.h"
#include "impl_we_job.h"
#include "impl_we_jobnode.h"
#include "job_locks.h"
#include "we_event.h"
#include "we_exec.h"
#include "we_execnode.h"

namespace {

using Inputs = std::map<std::string, std::string>;

/* The completion of a run, waited for by the test. */
class Done final : public WEExecCompleteCB {
 public:
  // Giving an execution makes the callback also call setOptions on it, which shows whether a
  // guarded call gets through at that moment. Without one, guardedWorked stays false.
  explicit Done(WEExecImpl* exec = nullptr) : exec_(exec) {}
  bool onComplete(bool ok, const VqbString& text) override {
    // The results are written under the lock before the wake-up. The test reads them after wait()
    // has taken the same lock, so it sees them complete although they come from another thread.
    std::lock_guard<std::mutex> hold(lock_);
    calls++;
    success = ok;
    message = text.str();
    thread = std::this_thread::get_id();
    if (exec_ != nullptr) {
      // A call context of its own, because this runs on the completion's thread while the test's
      // own contexts may be in use.
      WECallCtx ctx;
      guardedWorked = exec_->setOptions(&ctx, 0);
    }
    woken_.notify_all();
    return true;
  }
  // The predicate looks at calls, so a completion that came before the wait is not lost. The count
  // is not set back: a Done that has served one run returns at once for the next, so take a fresh
  // one for each wait. Answers false when the time runs out.
  bool wait(int seconds = 30) {
    std::unique_lock<std::mutex> hold(lock_);
    return woken_.wait_for(hold, std::chrono::seconds(seconds), [&] { return calls > 0; });
  }
  int calls = 0;
  bool success = false;
  bool guardedWorked = false;
  std::string message;
  std::thread::id thread;

 private:
  WEExecImpl* exec_;
  std::mutex lock_;
  std::condition_variable woken_;
};

/* The execution's states in order, with the error text of each. */
class States final : public WEExecStateCB {
 public:
  bool onStateChange(unsigned state, const VqbString& error) override {
    // This lock guards the lists while states are added. The tests read them without it, once the
    // run has completed.
    std::lock_guard<std::mutex> hold(lock);
    seen.push_back(state);
    texts.push_back(error.str());
    return true;
  }
  std::mutex lock;
  std::vector<unsigned> seen;
  std::vector<std::string> texts;
};

/* Counts the events the host receives. */
class HostEvents final : public WEExecEventCB {
 public:
  // Answering true takes the event for the host. SinksThatCanNeverBeServedAreReleased relies on
  // this: the sink waiting for the same event goes without it.
  bool onEvent(WEEvent* event) override {
    names.push_back(event->getName().str());
    return true;
  }
  std::vector<std::string> names;
};

/* Sets a sink's "_LAST_SEEN" just before its start. */
class Positioner final : public WEExecPreExecuteCB {
 public:
  // The position is kept as a pointer, so the text must outlive the run; the callers pass string
  // literals.
  Positioner(WEJobNodeImpl* sink, const char* position) : sink_(sink), position_(position) {}
  bool onPreExecute(WEExecNodePE* node) override {
    // Called for other nodes of the run too, hence the comparison by identity. The sink may have
    // no exec node yet, and just its first instance is positioned.
    if (!sink_->execNodes.empty() && sink_->execNodes[0]->asInputs() == node)
      sink_->execNodes[0]->setPluginVariable("_LAST_SEEN", position_, 0, true, false);
    return true;
  }

 private:
  WEJobNodeImpl* sink_;
  const char* position_;
};

class Run : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // The plug-in is named before the engine is initialised, and the job and its execution come
    // from the initialised engine. An ASSERT that fails here keeps the test body from running on
    // null pointers.
    addPlugins({"wpntest"});
    vq_log_set_level(vq_log_get_logger("VQ.WorkFlow.Exec"), 1);
    VqbString error;
    ASSERT_TRUE(makeEngine()->init(error)) << error.c_str();
    job = engine->newJob(&ctx);
    ASSERT_NE(job, nullptr) << ctx.message.c_str();
    exec = job->getExecImpl(&ctx);
    ASSERT_NE(exec, nullptr) << ctx.message.c_str();
    runLog = home + "/runs.log";
  }
  // A test may have released the job itself and set it to null. The option is taken back because
  // it lives in the shared configuration and would otherwise reach the tests that follow. The job
  // goes before the fixture takes down its engine.
  void TearDown() override {
    if (job != nullptr) job->release();
    vqb_cfg_unset(vqbGetConfigOptions(), "FLOWRUN/CANCEL_TIMEOUT");
    EngineFixture::TearDown();
  }
  /* A node with its inputs as default values, inside container (the root
  ** when none is given); test nodes write the run log. */
  WEJobNodeImpl* node(const char* type, const char* id, Inputs inputs = {}, WEJobNodeImpl* container = nullptr) {
    WEJobNodeImpl* made = job->createNode(&ctx, type, id);
    EXPECT_NE(made, nullptr) << ctx.message.c_str();
    // The comparison at position 0 is a starts-with test. The inputs came by value, so adding
    // RUN_LOG does not touch the caller's map, and a RUN_LOG given by the caller is kept.
    if (std::string(type).rfind("TEST_", 0) == 0 && !inputs.count("RUN_LOG")) inputs["RUN_LOG"] = runLog;
    for (const auto& [name, value] : inputs) {
      // Each input becomes a small table of one column and one row, which must exist before the
      // value is set.
      ImplWEJobNodeDefaultValue* v = made->createDefaultValue(&ctx, name.c_str());
      EXPECT_NE(v, nullptr) << ctx.message.c_str();
      v->addColumn(&ctx, "V");
      v->addRow(&ctx);
      v->setValue(&ctx, value.c_str(), 0, 0);
    }
    if (container == nullptr || container != made) {
      // The new node becomes a direct branch of its container. A test that wants it to run only
      // after another node takes it off again with removeNext and then calls link().
      int index = 0;
      EXPECT_TRUE((container != nullptr ? container : job->rootNode())->addNext(&ctx, made, &index))
          << ctx.message.c_str();
    }
    return made;
  }
  /* A successor link from a to b on slot (-1: the next free slot). */
  void link(WEJobNodeImpl* a, WEJobNodeImpl* b, int slot = -1) {
    // addSubnode answers the position of the new link, and setSubnodeSlot needs that position to
    // name the link whose slot changes.
    int index = 0;
    ASSERT_TRUE(a->addSubnode(&ctx, b, &index)) << ctx.message.c_str();
    if (slot >= 0) { ASSERT_TRUE(a->setSubnodeSlot(&ctx, index, slot)) << ctx.message.c_str(); }
  }
  /* A chain of n test nodes id0..id(n-1) in container; answers the head. */
  WEJobNodeImpl* chain(const std::string& id, int n, WEJobNodeImpl* container = nullptr, Inputs inputs = {}) {
    // For example chain("a", 3) leaves a0 as a branch of the container, a1 behind a0 and a2 behind
    // a1, linked on slot 0. With n = 0 the answer is null.
    WEJobNodeImpl* head = nullptr;
    WEJobNodeImpl* last = nullptr;
    for (int i = 0; i < n; i++) {
      WEJobNodeImpl* made = node("TEST_INPROC", (id + std::to_string(i)).c_str(), inputs, container);
      if (last != nullptr) {
        // node() has just put the new node directly into the container. If it stayed there it
        // would start as a branch of its own, besides running after its predecessor.
        WECallCtx call;
        (container != nullptr ? container : job->rootNode())->removeNext(&call, made, nullptr);
        link(last, made, 0);
      }
      if (head == nullptr) head = made;
      last = made;
    }
    return head;
  }
  /* Runs the job to its end; answers the final state. */
  unsigned runToEnd(Done* done = nullptr) {
    // Serves when the caller has no interest in the completion itself. It lives on this stack
    // frame, which is why the wait has to come before the return.
    Done local;
    Done* waiting = done != nullptr ? done : &local;
    WECallCtx call;
    EXPECT_TRUE(exec->run(&call, waiting)) << call.message.c_str();
    EXPECT_TRUE(waiting->wait()) << "the run did not end";
    lastMessage = waiting->message;
    unsigned state = 0;
    VqbString text;
    // The tests compare this number: 3 is a completed run, 4 a run ended by an error and 5 a
    // cancelled one. While a run goes on, 1 and then 2 are reported.
    exec->getState(&call, &state, &text);
    return state;
  }
  // A run adds one line per executed test node, with the node's id up to the first blank, so ids
  // used here must hold no blank. A log that does not exist gives an empty list. The log grows
  // over several runs until a test removes it.
  std::vector<std::string> runLines() {
    std::ifstream in(runLog);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line.substr(0, line.find(' ')));
    return lines;
  }
  // Whole ids are compared, so "body" does not count the lines of "body3".
  int runsOf(const std::string& id) {
    auto lines = runLines();
    return (int)std::count(lines.begin(), lines.end(), id);
  }
  static std::string var(WEJobNodeImpl* node, const char* name, size_t instance = 0) {
    // An instance that was not made gives a marker text, so the comparison reports it instead of
    // the test reading beyond the vector.
    if (instance >= node->execNodes.size()) return "(no exec node)";
    return node->execNodes[instance]->getPluginVariable(name, nullptr, nullptr).str();
  }

  WEJobImpl* job = nullptr;
  // Belongs to the current job. A test that makes job anew must fetch this again, or runToEnd()
  // would work on the execution of the released one.
  WEExecImpl* exec = nullptr;
  WECallCtx ctx;
  std::string runLog, lastMessage;
};

TEST_F(Run, AForkOfThreeChainsRunsEveryNodeOnceAndReportsInOrder) {
  // Three branches of five nodes: 15 log lines after the first run and 30 after the second, as the
  // log is not cleared in between.
  for (const char* branch : {"a", "b", "c"}) chain(branch, 5);
  States states;
  exec->setStateCallback(&ctx, &states);
  Done done(exec);
  EXPECT_EQ(runToEnd(&done), 3u) << lastMessage;
  EXPECT_TRUE(done.success);
  EXPECT_EQ(done.calls, 1);
  // The completion arrives on a thread other than the one that called run(), which is why Done
  // needs its lock.
  EXPECT_NE(done.thread, std::this_thread::get_id());
  EXPECT_TRUE(done.guardedWorked) << "the guard was given back before the callback";
  auto lines = runLines();
  EXPECT_EQ(lines.size(), 15u);
  for (const char* branch : {"a", "b", "c"})
    for (int i = 0; i < 5; i++) EXPECT_EQ(runsOf(branch + std::to_string(i)), 1) << branch << i;
  /* the three heads started in one pass, in the order of the branches */
  std::string log = newLogLines();
  // The positions of the three Submit lines in the log stand for the order in which the heads were
  // started.
  size_t a = log.find("[ROOT][a0_0]Submit a0(0)"), b = log.find("[ROOT][b0_0]Submit b0(0)"),
         c = log.find("[ROOT][c0_0]Submit c0(0)");
  // Checking c is enough: a missing line has the position npos, the largest value, so a missing a
  // or b fails the comparison that follows.
  ASSERT_NE(c, std::string::npos) << log;
  EXPECT_TRUE(a < b && b < c);
  // Both checks are needed. This one demands that a1 was submitted after c0; the next one,
  // searching from the start, that it was not submitted before. Alone, the next one would also
  // pass if a1 were not found.
  EXPECT_EQ(log.find("Submit a1(0)", c) != std::string::npos, true);
  EXPECT_LT(c, log.find("Submit a1(0)")) << "the heads start in the first pass";
  // RUNNING, ENDING and COMPLETED, one report each. The second run adds the same three again.
  EXPECT_EQ(states.seen, (std::vector<unsigned>{1, 2, 3}));
  EXPECT_TRUE(exec->contexts.empty());
  /* a second run starts at the root again */
  EXPECT_EQ(runToEnd(), 3u);
  EXPECT_EQ(runLines().size(), 30u);
  EXPECT_EQ(states.seen, (std::vector<unsigned>{1, 2, 3, 1, 2, 3}));
}

TEST_F(Run, ForksAndForkLoopsCountTheirBranches) {
  WEJobNodeImpl* empty = node("FORK", "emptyfork");
  std::vector<WEJobNodeImpl*> loops;
  // An empty, zero, negative or non-numeric count makes no branch, and it is no error: the run
  // still ends in state 3.
  for (const char* count : {"", "0", "-3", "abc"}) {
    WEJobNodeImpl* loop = node("FORKLOOP", (std::string("loop") + count).c_str(), {{"BRANCH_COUNT", count}});
    node("TEST_INPROC", (std::string("body") + count).c_str(), {}, loop);
    loops.push_back(loop);
  }
  WEJobNodeImpl* three = node("FORKLOOP", "three", {{"BRANCH_COUNT", "3"}});
  WEJobNodeImpl* body = node("TEST_INPROC", "body3", {}, three);
  WEJobNodeImpl* four = node("FORKLOOP", "four", {{"BRANCH_COUNT", "4"}});
  WEJobNodeImpl* inner = node("TEST_INPROC", "inner", {}, four);
  WEJobNodeImpl* after = node("TEST_INPROC", "after");
  WECallCtx call;
  // after hangs behind inner, outside the loop's container. Each of the four branches must still
  // reach it with its own instance, giving four exec nodes and not one shared by the branches.
  ASSERT_TRUE(job->rootNode()->removeNext(&call, after, nullptr));
  link(inner, after, 0);
  EXPECT_EQ(runToEnd(), 3u) << lastMessage;
  EXPECT_EQ(var(empty, "CONTEXT_COUNT"), "0");
  for (WEJobNodeImpl* loop : loops) EXPECT_EQ(var(loop, "CONTEXT_COUNT"), "0") << loop->id().str();
  EXPECT_EQ(runsOf("body"), 0);
  EXPECT_EQ(runsOf("body3"), 3);
  EXPECT_EQ(body->execNodes.size(), 3u);
  // Exec nodes have their own state numbers: 4 here is a node that has run to its end, while 4 as
  // the state of the execution is an error.
  for (size_t k = 0; k < 3; k++) EXPECT_EQ(body->execNodes[k]->state, 4u) << k;
  // The counter falls as branches end, so a loop whose three branches are through shows the same 0
  // as one that made none.
  EXPECT_EQ(var(three, "CONTEXT_COUNT"), "0");
  EXPECT_EQ(after->execNodes.size(), 4u);
  for (size_t k = 0; k < 4; k++) EXPECT_EQ(after->execNodes[k]->state, 4u) << "each branch goes on with its instance";
}

/* Counts, at each end of the loop body's first node (a JOBVARIABLE: on the
** run thread, under the job lock), how many exec nodes the body holds. */
class HeldExecNodes final : public WEExecNodeStateCB {
 public:
  explicit HeldExecNodes(std::vector<WEJobNodeImpl*> body) : body_(std::move(body)) {}
  bool onStateChange(const VqbString&, unsigned, unsigned state, const VqbString&) override {
    // State 4 is the end of the node, so the body is measured once per branch.
    if (state != 4) return true;
    for (WEJobNodeImpl* node : body_) {
      // The lists may hold null entries for branches that were let go. Counting the non-null ones
      // gives what is really held; the length of the list would not.
      size_t held = (size_t)std::count_if(node->execNodes.begin(), node->execNodes.end(),
                                          [](WEExecNodeImpl* e) { return e != nullptr; });
      most = std::max(most, held);
    }
    starts++;
    return true;
  }
  size_t most = 0;
  int starts = 0;

 private:
  std::vector<WEJobNodeImpl*> body_;
};

/* A fork loop makes its branches as they run: with more branches than run
** at once, it holds the exec nodes of only about as many as run at once,
** lets those of an ended branch go, and every branch runs once, its body
** going on with its own instance. */
TEST_F(Run, AForkLoopMakesItsBranchesAsTheyRun) {
  // A window of 4 against 600 branches makes the bound below 8. A loop that made its branches up
  // front would hold 600 and fail clearly.
  exec->branchWindow = 4;
  WECallCtx defined;
  WEJobVariableDefinitionImpl* x = job->createVariableDefinition(&defined, "X");
  ASSERT_NE(x, nullptr) << defined.message.c_str();
  ASSERT_TRUE(x->setType(&defined, 0));
  WEJobNodeImpl* loop = node("FORKLOOP", "loop", {{"BRANCH_COUNT", "600"}});
  // Adding 1 in each branch makes X a second count of the branches, independent of the run log: a
  // lost or doubled branch shows as a value other than 600.
  WEJobNodeImpl* add = node("JOBVARIABLE", "add", {{"NAME", "X"}, {"OPERATION", "ADD"}, {"PARAMETER", "1"}}, loop);
  WEJobNodeImpl* work = node("TEST_INPROC", "work");
  WECallCtx call;
  // work stands behind add and outside the loop's container, so the check covers the nodes a
  // branch reaches by its links as well.
  ASSERT_TRUE(job->rootNode()->removeNext(&call, work, nullptr));
  link(add, work, 0);
  HeldExecNodes held({add, work});
  // add is the body's first node, so its end is a moment at which the branch is surely alive and
  // its exec nodes are made.
  ASSERT_TRUE(add->setStateCallback(&ctx, &held));
  EXPECT_EQ(runToEnd(), 3u) << lastMessage;
  EXPECT_EQ(held.starts, 600);
  EXPECT_LE(held.most, 2 * exec->branchWindow) << "the loop held more branches than run at once";
  EXPECT_GE(held.most, 1u);
  VqbString value;
  unsigned type = 0;
  ASSERT_TRUE(exec->getJobVariable(&ctx, "X", &value, &type));
  EXPECT_EQ(value.str(), "600");
  EXPECT_EQ(runsOf("work"), 600);
  // A loop larger than the window keeps no exec nodes of its body afterwards. The loops of 3 and 4
  // branches in the test above still have theirs.
  EXPECT_TRUE(add->execNodes.empty());
  EXPECT_TRUE(work->execNodes.empty());
  EXPECT_EQ(var(loop, "CONTEXT_COUNT"), "0");
  /* a second run makes them again */
  EXPECT_EQ(runToEnd(), 3u) << lastMessage;
  ASSERT_TRUE(exec->getJobVariable(&ctx, "X", &value, &type));
  // Still 600 and not 1200, because the job variable starts anew with the run. The run log is a
  // file that goes on growing, so there the count doubles.
  EXPECT_EQ(value.str(), "600");
  EXPECT_EQ(runsOf("work"), 1200);
}

/* A terminated run makes no more branches of a fork loop: those running
** are cancelled and the run ends cancelled. */
TEST_F(Run, ATerminatedForkLoopMakesNoMoreBranches) {
  // With a window of 2, exactly two of the 50 branches can wait at a time, which gives the test a
  // steady state to terminate in.
  exec->branchWindow = 2;
  WEJobNodeImpl* loop = node("FORKLOOP", "loop", {{"BRANCH_COUNT", "50"}});
  WEJobNodeImpl* body = node("TEST_INPROC", "body", {{"WAIT_CANCEL", "1"}}, loop);
  // Ending as completed is the hard case: an ended branch makes room in the window, and the loop
  // must still not fill it with the next one.
  body->errorBehavior = 2; /* a cancelled branch ends as if it had completed */
  Done done;
  WECallCtx call;
  ASSERT_TRUE(exec->run(&call, &done));
  // Waits up to 10 seconds (2000 times 5 ms) until both branches have written their line, so that
  // the terminate meets running nodes.
  for (int i = 0; i < 2000 && runLines().size() < 2; i++) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(runsOf("body"), 2);
  EXPECT_TRUE(exec->terminate(&call, 1));
  ASSERT_TRUE(done.wait());
  // The run counts as cancelled even though its branches ended as if completed.
  EXPECT_EQ(exec->state, 5u);
  EXPECT_EQ(runsOf("body"), 2) << "a branch was started after the terminate";
}

/* A BRANCH_COUNT above FLOWRUN/MAX_BRANCH_COUNT fails the loop node with a
** text naming the limit, before a branch or an exec node is made; one at
** the limit runs. */
TEST_F(Run, ABranchCountAboveTheLimitIsRefusedBeforeAnythingIsMade) {
  const struct {
    const char* count;
    const char* limit; /* null: the default */
    bool runs;
  } cases[] = {{"2000000000", nullptr, false}, {"11", "10", false}, {"10", "10", true}};
  // 2000000000 still fits a 32-bit integer, so it is refused by the limit and not as a bad number.
  // The pair 11 and 10 against a limit of 10 shows that the limit itself is allowed.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    // Set before the job is made, so that the new execution works under this limit.
    if (c.limit != nullptr) vqb_cfg_set(vqbGetConfigOptions(), "FLOWRUN/MAX_BRANCH_COUNT", c.limit, nullptr, 0);
    WEJobImpl* limited = engine->newJob(&ctx);
    ASSERT_NE(limited, nullptr) << ctx.message.c_str();
    // node() and runToEnd() work on the members, so the new job takes the place of the fixture's
    // job for this round, and limited holds the fixture's job meanwhile.
    std::swap(job, limited);
    exec = job->getExecImpl(&ctx);
    WEJobNodeImpl* loop = node("FORKLOOP", "loop", {{"BRANCH_COUNT", c.count}});
    WEJobNodeImpl* body = node("TEST_INPROC", "body", {}, loop);
    unsigned state = runToEnd();
    if (c.runs) {
      EXPECT_EQ(state, 3u) << lastMessage;
    } else {
      EXPECT_EQ(state, 4u);
      // The whole sentence is compared, with the number as it was written in the input. With no
      // limit set, the default of 1000000 appears in it.
      std::string expected = "The fork loop loop asks for " + std::string(c.count) +
                             " branches; FLOWRUN/MAX_BRANCH_COUNT allows at most " +
                             (c.limit != nullptr ? c.limit : "1000000") + ".";
      EXPECT_NE(lastMessage.find(expected), std::string::npos) << lastMessage;
      EXPECT_TRUE(body->execNodes.empty());
    }
    vqb_cfg_unset(vqbGetConfigOptions(), "FLOWRUN/MAX_BRANCH_COUNT");
    // Swapped back, job is the fixture's again and limited the one of this round, which is then
    // released. exec must follow the swap, or it would point into the released job.
    std::swap(job, limited);
    exec = job->getExecImpl(&ctx);
    limited->release();
  }
}

TEST_F(Run, ErrorBehaviours) {
  struct {
    // A 0 at the node leaves the choice to the job: {0, 3} ends like {3, 0}. Any other node value
    // wins: {1, 2} ends in error in spite of the job's 2. With 3 the failing branch alone is given
    // up; with 2 the error is ignored and the next node runs.
    int nodeBehaviour, jobBehaviour;
    // The value 2 ends the branch at the node. In the last case the error is ignored first and
    // then the branch is killed, so next does not run although the node's behaviour is 2.
    unsigned breakFlags;
    unsigned state;
    // A -1 in the column after this one means not checked: when the run is cancelled, whether the
    // other branch got to run depends on timing.
    int nextRuns; /* runs of the node after the failing one */
    int otherRuns; /* runs of the other branch */
  } cases[] = {
      {0, 0, 0, 4, 0, -1}, {1, 2, 0, 4, 0, -1}, {0, 3, 0, 3, 0, 1},
      {3, 0, 0, 3, 0, 1},  {2, 0, 0, 3, 1, 1},  {2, 0, 2, 3, 0, 1},
  };
  int round = 0;
  for (const auto& c : cases) {
    job->release();
    job = engine->newJob(&ctx);
    exec = job->getExecImpl(&ctx);
    // Removed so that the counts below belong to this case alone.
    std::remove(runLog.c_str());
    std::string tag = std::to_string(round++);
    // The round's number in the error text keeps a message left over from an earlier case from
    // passing as this one's.
    WEJobNodeImpl* bad = node("TEST_INPROC", "bad", {{"RESULT", "fail"}, {"ERROR_TEXT", "broken " + tag}});
    WEJobNodeImpl* next = node("TEST_INPROC", "next");
    WECallCtx call;
    job->rootNode()->removeNext(&call, next, nullptr);
    link(bad, next, 0);
    // The pause is meant to keep this branch busy while bad fails, so that there is something left
    // to cancel or to let go on.
    node("TEST_INPROC", "other", {{"SLEEP_MS", "50"}});
    bad->errorBehavior = c.nodeBehaviour;
    bad->breakFlags = c.breakFlags;
    job->setErrorBehavior(&call, (unsigned)c.jobBehaviour);
    // Reading the log here drops the lines written so far, so the searches after the run find
    // lines of this run.
    std::string log = newLogLines();
    EXPECT_EQ(runToEnd(), c.state) << tag;
    log = newLogLines();
    EXPECT_EQ(runsOf("next"), c.nextRuns) << tag;
    if (c.otherRuns >= 0) { EXPECT_EQ(runsOf("other"), c.otherRuns) << tag; }
    if (c.state == 4) {
      WECallCtx expected;
      // The expected text is built from the same message the engine uses, with the node's id, its
      // instance 0 and its error text, and is then compared as a whole.
      wf_message(&expected, __FILE__, __LINE__, 1757, "bad", 0, ("broken " + tag).c_str());
      EXPECT_EQ(lastMessage, expected.message.str()) << tag;
      EXPECT_NE(log.find("Cancel all running nodes due to error"), std::string::npos) << tag;
    }
    if (c.breakFlags == 2) {
      EXPECT_NE(log.find("Terminate breakpoint set on node (bad), killing context"), std::string::npos);
      EXPECT_NE(log.find("Ignoring error in node bad(0)"), std::string::npos);
    }
  }
}

TEST_F(Run, MovesFollowTheChildSlot) {
  // SLOT 1 would lead to one, but the node is skipped and its input has no effect: it moves on
  // slot 0, so zero runs and one does not.
  WEJobNodeImpl* skipped = node("TEST_INPROC", "skipped", {{"SLOT", "1"}});
  WEJobNodeImpl* zero = node("TEST_INPROC", "zero");
  WEJobNodeImpl* one = node("TEST_INPROC", "one");
  // This node asks for slot 3 while its two links are both on slot 0. The move finds nothing, the
  // branch ends there and the run still completes.
  WEJobNodeImpl* three = node("TEST_INPROC", "three", {{"SLOT", "3"}});
  WEJobNodeImpl* first = node("TEST_INPROC", "first");
  WEJobNodeImpl* second = node("TEST_INPROC", "second");
  WECallCtx call;
  for (WEJobNodeImpl* n : {zero, one, first, second}) job->rootNode()->removeNext(&call, n, nullptr);
  skipped->skipExec = 2;
  link(skipped, zero, 0);
  link(skipped, one, 1);
  link(three, first, 0);
  link(three, second, 0); /* two links on slot 0: the first is taken */
  EXPECT_EQ(runToEnd(), 3u) << lastMessage;
  EXPECT_EQ(runsOf("skipped"), 0);
  EXPECT_EQ(runsOf("zero"), 1);
  EXPECT_EQ(runsOf("one"), 0);
  EXPECT_EQ(runsOf("first"), 0) << "slot 3 has no link";
  std::string log = newLogLines();
  EXPECT_NE(log.find("[ROOT][three_0]Node three(0) moves to empty slot 3. Kill context."), std::string::npos);
  EXPECT_NE(log.find("Skip node skipped(0) (slot 0)"), std::string::npos);
  (void)three;

  /* slot 0 with two links: the first */
  job->release();
  job = engine->newJob(&ctx);
  exec = job->getExecImpl(&ctx);
  std::remove(runLog.c_str());
  WEJobNodeImpl* fork = node("TEST_INPROC", "fork");
  WEJobNodeImpl* left = node("TEST_INPROC", "left");
  WEJobNodeImpl* right = node("TEST_INPROC", "right");
  job->rootNode()->removeNext(&call, left, nullptr);
  job->rootNode()->removeNext(&call, right, nullptr);
  link(fork, left, 0);
  link(fork, right, 0);
  EXPECT_EQ(runToEnd(), 3u);
  EXPECT_EQ(runsOf("left"), 1);
  EXPECT_EQ(runsOf("right"), 0);
}

TEST_F(Run, SingleStepHoldsEveryBranchUntilStepOrResume) {
  WECallCtx call;
  // A step needs a held branch and fails without one; a resume with nothing held is accepted.
  EXPECT_FALSE(exec->step(&call)) << "nothing is held";
  EXPECT_TRUE(exec->resume(&call));
  chain("s", 2);
  chain("t", 1);
  exec->setSingleStepMode(&call, true, false);
  Done done;
  ASSERT_TRUE(exec->run(&call, &done)) << call.message.c_str();
  // The run's threads change the contexts, so the list is read under the job lock. The lock is
  // taken anew for each look and given back between them, so that the run can go on.
  auto held_count = [&] {
    JobLockScope hold(job);
    int n = 0;
    for (ExecContext* c : exec->contexts) n += c->state == WE_CONTEXT_HELD && c->node->state == 1;
    return n;
  };
  // Polls for up to 15 seconds (3000 times 5 ms) and answers the test's last result.
  auto until = [&](auto test) {
    for (int i = 0; i < 3000 && !test(); i++) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return test();
  };
  EXPECT_TRUE(until([&] { return held_count() == 2; }));
  EXPECT_EQ(runLines().size(), 0u);
  EXPECT_TRUE(exec->step(&call));
  // The step lets one node of the s branch run: s0 is done, and s1 and t0 are held, which is two
  // again. Had t0 gone first, its branch would be over and just one context would be held.
  EXPECT_TRUE(until([&] { return runLines().size() == 1 && held_count() == 2; })) << runLines().size();
  // The mode goes off before the resume; otherwise the branches would be held again at their next
  // node.
  exec->setSingleStepMode(&call, false, false);
  EXPECT_TRUE(exec->resume(&call));
  ASSERT_TRUE(done.wait());
  EXPECT_TRUE(done.success) << done.message;
  // s0, s1 and t0, each once.
  EXPECT_EQ(runLines().size(), 3u);
}

TEST_F(Run, EventSinksTakeMatchingEvents) {
  // The pause gives the sinks time to be waiting when the event is raised. The event data is a
  // list of name=value pairs separated by semicolons, and the control character inside the first
  // value must survive.
  WEJobNodeImpl* raiser =
      node("TEST_INPROC", "raiser", {{"SLEEP_MS", "100"}, {"RAISE", "go"}, {"EVENT_DATA", "k=v\x07w;n=1"}});
  // Three ways to match: by name, by name and source, and with no condition at all. The one event
  // must serve all three sinks.
  WEJobNodeImpl* sinkA = node("EVENTSINK", "sinkA", {{"NAME", "go"}});
  WEJobNodeImpl* sinkB = node("EVENTSINK", "sinkB", {{"NAME", "go"}, {"SOURCE", "raiser"}});
  WEJobNodeImpl* any = node("EVENTSINK", "any");
  WEJobNodeImpl* served = node("TEST_INPROC", "served");
  WECallCtx call;
  job->rootNode()->removeNext(&call, served, nullptr);
  WEJobNodeImpl* unserved = node("TEST_INPROC", "unserved");
  job->rootNode()->removeNext(&call, unserved, nullptr);
  // The slot tells how a sink ended: 1 when it took an event, 0 when it was released without one.
  // Linking a node to each makes the difference visible in the run log.
  link(sinkA, unserved, 0);
  link(sinkA, served, 1);
  EXPECT_EQ(runToEnd(), 3u) << lastMessage;
  for (WEJobNodeImpl* sink : {sinkA, sinkB, any}) {
    EXPECT_EQ(var(sink, "_NAME"), "go") << sink->id().str();
    EXPECT_EQ(var(sink, "_SOURCE"), "raiser");
    EXPECT_EQ(var(sink, "_SOURCETYPE"), "TEST_INPROC");
    EXPECT_EQ(var(sink, "k"), "v\x07w");
    EXPECT_EQ(sink->execNodes[0]->childSlot, 1);
  }
  EXPECT_EQ(runsOf("served"), 1);
  EXPECT_EQ(runsOf("unserved"), 0);
  /* the root fork empties the events; the sinks of a second run see the new one */
  EXPECT_EQ(runToEnd(), 3u) << lastMessage;
  EXPECT_EQ(runsOf("served"), 2);
  EXPECT_EQ(var(sinkA, "_NAME"), "go");
  // The dispatcher's ids are read between lockEvents and unlockEvents, as its events are shared
  // with the run.
  exec->eventDispatcher.lockEvents();
  EXPECT_EQ(exec->eventDispatcher.firstId, 0);
  EXPECT_EQ(exec->eventDispatcher.current->firstId, exec->eventDispatcher.keptFromId) << "run 1's events are gone";
  exec->eventDispatcher.unlockEvents();
  (void)raiser;
}

TEST_F(Run, SinksThatCanNeverBeServedAreReleased) {
  // Both branches of this fork are sinks waiting for an event that no node raises. They must be
  // released, or the run would not end.
  WEJobNodeImpl* fork = node("FORK", "allsinks");
  WEJobNodeImpl* a = node("EVENTSINK", "a", {{"NAME", "never"}}, fork);
  WEJobNodeImpl* b = node("EVENTSINK", "b", {{"NAME", "never"}}, fork);
  HostEvents host;
  exec->setEventCallback(&ctx, &host);
  // Here a raiser does send the awaited event, but the host's callback takes it first. The sink is
  // then left without a source and is released on slot 0 as well.
  WEJobNodeImpl* mixed = node("FORK", "mixed");
  WEJobNodeImpl* waiting = node("EVENTSINK", "waiting", {{"NAME", "go"}}, mixed);
  node("TEST_INPROC", "raiser", {{"SLEEP_MS", "50"}, {"RAISE", "go"}}, mixed);
  EXPECT_EQ(runToEnd(), 3u) << lastMessage;
  for (WEJobNodeImpl* sink : {a, b, waiting}) {
    EXPECT_EQ(sink->execNodes[0]->childSlot, 0) << sink->id().str();
    EXPECT_EQ(var(sink, "_NAME"), "") << "the host took the event";
  }
  EXPECT_EQ(var(fork, "CONTEXT_COUNT"), "0");
  // The host sees one event, the raised one; releasing the sinks produces none for it.
  EXPECT_EQ(host.names, (std::vector<std::string>{"go"}));
}

/* A sink whose "_LAST_SEEN" lies before 0 or beyond the last event id
** examines nothing: the event raised beside it does not serve it, and it is
** released on slot 0 once it is the only branch left waiting. A negative
** position is reported as an assertion; neither position is changed. */
TEST_F(Run, ASinkPositionedOutsideTheEventsExaminesNothing) {
  for (const char* position : {"-5", "1000"}) {
    job->release();
    job = engine->newJob(&ctx);
    exec = job->getExecImpl(&ctx);
    WEJobNodeImpl* fork = node("FORK", "mixed");
    WEJobNodeImpl* sink = node("EVENTSINK", "sink", {{"NAME", "go"}}, fork);
    node("TEST_INPROC", "raiser", {{"SLEEP_MS", "50"}, {"RAISE", "go"}}, fork);
    /* the position is set as the sink starts, after the fork's reset */
    Positioner positioner(sink, position);
    ASSERT_TRUE(exec->setPreExecuteCallback(&ctx, &positioner));
    // The counter runs on over the tests, so the increase counts and not the value.
    uint64_t asserts = vqbAssertCount();
    EXPECT_EQ(runToEnd(), 3u) << position << " " << lastMessage;
    EXPECT_EQ(runsOf("raiser"), 1) << position;
    EXPECT_EQ(sink->execNodes[0]->childSlot, 0) << position;
    EXPECT_EQ(var(sink, "_NAME"), "") << position;
    EXPECT_EQ(var(sink, "_LAST_SEEN"), position);
    exec->eventDispatcher.lockEvents();
    // Without this check the sink's empty result could also come from an event that was not raised
    // at all.
    EXPECT_GE(exec->eventDispatcher.lastId, 0) << "the event was raised";
    exec->eventDispatcher.unlockEvents();
    if (position[0] == '-') {
      EXPECT_GT(vqbAssertCount(), asserts);
      EXPECT_NE(newLogLines().find("Assertion failed: index is out of range"), std::string::npos);
    } else {
      EXPECT_EQ(vqbAssertCount(), asserts) << "a position beyond the events is no fault";
    }
    // The next round expects exactly one line of raiser.
    std::remove(runLog.c_str());
  }
}

/* A sink that lags behind the events is not taken for one that can never
** be served: with buffers of two events it reads one buffer a pass, and
** the event it waits for, raised last, still reaches it after the nodes
** beside it have ended. */
TEST_F(Run, ALaggingSinkReadsOnToItsEvent) {
  // Both options are set before the job is made again, so that its execution is made with the
  // small buffers.
  vqb_cfg_set(vqbGetConfigOptions(), "FLOWRUN/EVENT_BUFFER_SIZE", "2", nullptr, 0);
  vqb_cfg_set(vqbGetConfigOptions(), "FLOWRUN/EVENT_BUFFER_COUNT", "1", nullptr, 0);
  job->release();
  job = engine->newJob(&ctx);
  exec = job->getExecImpl(&ctx);
  WEJobNodeImpl* fork = node("FORK", "fork");
  WEJobNodeImpl* sink = node("EVENTSINK", "sink", {{"NAME", "late"}}, fork);
  WEJobNodeImpl* noisy = node("TEST_INPROC", "noisy", {{"RAISE", "noise"}, {"RAISE_COUNT", "2000"}}, fork);
  // late runs after noisy and raises the awaited event at the very end, when the sink still has up
  // to 2000 events to read through.
  WEJobNodeImpl* late = node("TEST_INPROC", "late", {{"RAISE", "late"}});
  WECallCtx call;
  fork->removeNext(&call, late, nullptr);
  job->rootNode()->removeNext(&call, late, nullptr);
  link(noisy, late, 0);
  EXPECT_EQ(runToEnd(), 3u) << lastMessage;
  vqb_cfg_unset(vqbGetConfigOptions(), "FLOWRUN/EVENT_BUFFER_SIZE");
  vqb_cfg_unset(vqbGetConfigOptions(), "FLOWRUN/EVENT_BUFFER_COUNT");
  EXPECT_EQ(runsOf("late"), 1);
  EXPECT_EQ(var(sink, "_NAME"), "late");
  EXPECT_EQ(sink->execNodes[0]->childSlot, 1);
  // 2000 noise events and the one of late make 2001, and the ids start at 0. The position
  // therefore stands just behind the last event, with none passed over.
  EXPECT_EQ(var(sink, "_LAST_SEEN"), "2001");
}

TEST_F(Run, TerminateEndsTheRunCancelled) {
  // This node ends when it is cancelled, so the run cannot complete before the terminate.
  node("TEST_INPROC", "long", {{"WAIT_CANCEL", "1"}});
  Done done;
  WECallCtx call;
  ASSERT_TRUE(exec->run(&call, &done));
  // The node's line in the log shows that it has started, so the terminate meets a running node.
  for (int i = 0; i < 2000 && runLines().empty(); i++) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  WECallCtx second;
  // A second run is refused while the first goes on. It gets a context of its own, so the
  // refusal's text does not mix with that of the other calls.
  EXPECT_FALSE(exec->run(&second, &done));
  EXPECT_EQ(second.message.str(), message(1614));
  EXPECT_TRUE(exec->terminate(&call, 1));
  ASSERT_TRUE(done.wait());
  EXPECT_FALSE(done.success);
  unsigned state = 0;
  VqbString text;
  exec->getState(&call, &state, &text);
  EXPECT_EQ(state, 5u);
  EXPECT_EQ(exec->error.message.str(), message(1579));
}

TEST_F(Run, TerminateNodes) {
  struct {
    const char* type;
    unsigned state;
    int slowRuns;
  } cases[] = {{"KILL", 5, 1}, {"NICE", 5, 1}, {"kill", 4, 1}};
  // KILL and NICE both end the run as cancelled. The type is compared with regard to case: "kill"
  // is no known type, and the run ends in error with message 1605.
  for (const auto& c : cases) {
    job->release();
    job = engine->newJob(&ctx);
    exec = job->getExecImpl(&ctx);
    std::remove(runLog.c_str());
    // The 200 ms keep slow running while stop does its work. It does start, but the run is over
    // before the branch may move on to later.
    WEJobNodeImpl* slow = node("TEST_INPROC", "slow", {{"SLEEP_MS", "200"}});
    WEJobNodeImpl* later = node("TEST_INPROC", "later");
    WECallCtx call;
    job->rootNode()->removeNext(&call, later, nullptr);
    link(slow, later, 0);
    node("TERMINATE", "stop", {{"TYPE", c.type}});
    EXPECT_EQ(runToEnd(), c.state) << c.type << " " << lastMessage;
    EXPECT_EQ(runsOf("later"), 0) << c.type;
    if (c.state == 4) { EXPECT_NE(lastMessage.find(message(1605)), std::string::npos) << lastMessage; }
  }
}

TEST_F(Run, StartVariablesAndRunSettings) {
  WEJobNodeImpl* one = node("TEST_INPROC", "one");
  // The job already exists here, yet the run reports the bad value: the option is read for the run
  // and not when the job is made.
  vqb_cfg_set(vqbGetConfigOptions(), "FLOWRUN/CANCEL_TIMEOUT", "abc", nullptr, 0);
  newLogLines();
  EXPECT_EQ(runToEnd(), 3u);
  std::string log = newLogLines();
  EXPECT_NE(log.find("[ROOT]Failed to convert 'FLOWRUN/CANCEL_TIMEOUT' option value 'abc' to an integer.  Using the "
                     "default value '3000'."),
            std::string::npos)
      << log;
  std::string tix = var(one, "__START_TIX");
  // Seconds, a dot and exactly six digits.
  EXPECT_TRUE(std::regex_match(tix, std::regex("[0-9]+\\.[0-9]{6}"))) << tix;
  for (const char* name : {"__START_TIME", "__ERRORMSG", "__WARNING", "__SUMMARY", "__END_TIME"})
    EXPECT_FALSE(one->execNodes[0]->getPluginVariable(name, nullptr, nullptr).isNull()) << name;
  // Negative and zero values are valid integers, so the run takes them without the conversion
  // message and still completes.
  for (const char* timeout : {"-5", "0"}) {
    vqb_cfg_set(vqbGetConfigOptions(), "FLOWRUN/CANCEL_TIMEOUT", timeout, nullptr, 0);
    EXPECT_EQ(runToEnd(), 3u) << timeout;
    EXPECT_EQ(newLogLines().find("Failed to convert"), std::string::npos) << timeout;
  }
  // The names are compared without regard to case, and an unknown name is treated like "stats".
  EXPECT_EQ(wfStateModeOf("full"), 0u);
  EXPECT_EQ(wfStateModeOf("Last"), 1u);
  EXPECT_EQ(wfStateModeOf("stats"), 2u);
  EXPECT_EQ(wfStateModeOf("other"), 2u);
  // The ending is cut off only when something stands before it; a null name becomes "Job".
  EXPECT_EQ(wfJobFileNameOf(".vjf").str(), ".vjf");
  EXPECT_EQ(wfJobFileNameOf("a.vjf").str(), "a");
  EXPECT_EQ(wfJobFileNameOf(nullptr).str(), "Job");
}

TEST_F(Run, ContextsOfTheExecution) {
  WEJobNodeImpl* one = node("TEST_INPROC", "one");
  // The test changes the contexts by hand, with no run going on, and holds the job lock for it as
  // the run would.
  JobLockScope hold(job);
  ASSERT_TRUE(exec->createExecNodes(&ctx, one, 1));
  ExecContext* context = exec->createContext(nullptr, nullptr, 0, 0);
  ASSERT_TRUE(context->setNode(one->execNodes[0], nullptr, nullptr));
  // Removing a context also clears the exec node's pointer to it, which the next check shows; a
  // pointer left behind would lead to a context that is gone.
  EXPECT_TRUE(exec->removeContext(context)) << "removed with its node, after the report";
  EXPECT_EQ(one->execNodes[0]->context, nullptr);
  // A context that the execution did not make is not in its list; the removal answers false and
  // leaves the list alone.
  ExecContext stranger(nullptr, nullptr, 0, 0);
  EXPECT_FALSE(exec->removeContext(&stranger));
  /* move types need a context at the exec node */
  unsigned type = 0;
  WECallCtx call;
  EXPECT_FALSE(one->execNodes[0]->getMoveType(&call, &type));
  EXPECT_EQ(call.message.str(), message(1623));
}

TEST_F(Run, MoveTypeStepMovesOnceAndHolds) {
  chain("s", 2);
  WECallCtx call;
  // The step move is given for the root, so the run holds in front of a node without the single
  // step mode being on.
  ASSERT_TRUE(exec->addNode(&call, job->rootNode(), WE_MOVE_STEP, WE_MOVE_STEP)) << call.message.c_str();
  Done done;
  ASSERT_TRUE(exec->run(&call, &done)) << call.message.c_str();
  // A branch is held in front of the node it stands at, so s0 is held before it has run.
  auto held_at = [&](const char* id) {
    JobLockScope hold(job);
    for (ExecContext* c : exec->contexts)
      if (c->state == WE_CONTEXT_HELD && c->node->jobNode()->id() == VqbString(id)) return true;
    return false;
  };
  auto until = [&](auto test) {
    for (int i = 0; i < 3000 && !test(); i++) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return test();
  };
  EXPECT_TRUE(until([&] { return held_at("s0"); }));
  EXPECT_EQ(runsOf("s0"), 0);
  EXPECT_TRUE(exec->step(&call));
  // One step runs s0, moves once and holds again in front of s1, which has not run yet.
  EXPECT_TRUE(until([&] { return held_at("s1"); }));
  EXPECT_EQ(runsOf("s0"), 1);
  EXPECT_EQ(runsOf("s1"), 0);
  // The second step runs s1. Nothing follows it, so the run ends without another hold.
  EXPECT_TRUE(exec->step(&call));
  ASSERT_TRUE(done.wait());
  EXPECT_TRUE(done.success) << done.message;
  EXPECT_EQ(runsOf("s1"), 1);
}

TEST_F(Run, AStartedForkOnlyMarksItselfRunning) {
  WEJobNodeImpl* fork = node("FORK", "fork");
  node("TEST_INPROC", "inside", {}, fork);
  JobLockScope hold(job);
  ASSERT_TRUE(exec->createExecNodes(&ctx, fork, 1));
  // The counter is set by hand to the one branch the fork would have, because startFork is called
  // here without the steps that come before it in a run.
  fork->execNodes[0]->setPluginVariable("CONTEXT_COUNT", "1", 0, true, false);
  ExecContext* context = exec->createContext(nullptr, nullptr, 0, 0);
  ASSERT_TRUE(context->setNode(fork->execNodes[0], nullptr, nullptr));
  EXPECT_TRUE(exec->startFork(&ctx, context));
  // Still just the fork's own context: starting the fork makes none for its branch. State 2 is the
  // running exec node.
  EXPECT_EQ(exec->contexts.size(), 1u);
  EXPECT_EQ(fork->execNodes[0]->state, 2u);
  exec->removeAllContexts();
}

/* A job variable node ADD 1 on COUNT, after count nodes of the test plug-in. */
TEST_F(Run, EveryRunStartsFromTheJobVariablesInitialValues) {
  // In the second case both runs give 5 + 1 = 6, not 7, so the first result is not carried over.
  // In the third, the host's 10 given between the runs replaces the initial value, and the second
  // run gives 11.
  struct Case {
    const char* defaultValue; /* null: the definition has none */
    const char* hostValue;    /* given by the host before the second run */
    const char* first;
    const char* second;
  };
  const Case cases[] = {
      {nullptr, nullptr, "1", "1"},
      {"5", nullptr, "6", "6"},
      {nullptr, "10", "1", "11"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.defaultValue != nullptr ? c.defaultValue : "(no default)");
    if (job != nullptr) job->release();
    job = engine->newJob(&ctx);
    exec = job->getExecImpl(&ctx);
    WEJobVariableDefinitionImpl* d = job->createVariableDefinition(&ctx, "COUNT");
    ASSERT_NE(d, nullptr) << ctx.message.c_str();
    if (c.defaultValue != nullptr) job->createDefaultValue(&ctx, "COUNT")->setValue(&ctx, c.defaultValue, 0, 0);
    node("JOBVARIABLE", "add", {{"NAME", "COUNT"}, {"OPERATION", "ADD"}, {"PARAMETER", "1"}});
    VqbString value;
    unsigned type = 0;
    ASSERT_EQ(runToEnd(), 3u) << lastMessage;
    ASSERT_TRUE(exec->getJobVariable(&ctx, "COUNT", &value, &type));
    EXPECT_EQ(value.str(), c.first);
    if (c.hostValue != nullptr) {
      // Set between the two runs. The result of the first is already in the variable and must give
      // way to the host's value.
      ASSERT_TRUE(exec->setJobVariable(&ctx, "COUNT", c.hostValue, 0));
    }
    ASSERT_EQ(runToEnd(), 3u) << lastMessage;
    ASSERT_TRUE(exec->getJobVariable(&ctx, "COUNT", &value, &type));
    EXPECT_EQ(value.str(), c.second);
  }
}

TEST_F(Run, ARunCarriesTheErrorTextOfWhatFailedItAndNoOther) {
  /* The host keeps the values it gives (option 4) and gives NAME; the job
  ** sets GREETING itself. That GREETING was not given is no failure of the
  ** run: a completed run carries no error text, and a run whose default
  ** value of GREETING fails carries that failure's text. */
  struct Case {
    const char* greetingDefault; /* null: the definition has none */
    unsigned state;
    std::vector<std::string> texts; /* of RUNNING, ENDING and the end */
  };
  // The expected text is made from the engine's own message, as the macro in the default value
  // cannot be resolved.
  const std::string macro = message(1619, "NO_SUCH_MACRO");
  const Case cases[] = {
      {nullptr, 3u, {"", "", ""}},
      {"%%NO_SUCH_MACRO%%", 4u, {"", macro, macro}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.greetingDefault != nullptr ? c.greetingDefault : "(no default)");
    if (job != nullptr) job->release();
    job = engine->newJob(&ctx);
    exec = job->getExecImpl(&ctx);
    for (const char* name : {"NAME", "GREETING"})
      ASSERT_NE(job->createVariableDefinition(&ctx, name), nullptr) << ctx.message.c_str();
    if (c.greetingDefault != nullptr)
      job->createDefaultValue(&ctx, "GREETING")->setValue(&ctx, c.greetingDefault, 0, 0);
    node("JOBVARIABLE", "greet", {{"NAME", "GREETING"}, {"OPERATION", "ASSIGN"}, {"PARAMETER", "hello"}});
    ASSERT_TRUE(exec->setOptions(&ctx, 4)) << ctx.message.c_str();
    ASSERT_TRUE(exec->setJobVariable(&ctx, "NAME", "world", 0)) << ctx.message.c_str();
    States states;
    exec->setStateCallback(&ctx, &states);
    // Drops the earlier log lines, so that the searches below see this run alone.
    newLogLines();
    Done done;
    ASSERT_EQ(runToEnd(&done), c.state) << done.message;
    EXPECT_EQ(done.message, c.state == 3u ? "" : c.texts.back());
    // In the failing case the text is there from ENDING on, but not yet at RUNNING.
    EXPECT_EQ(states.texts, c.texts);
    std::string log = newLogLines();
    std::string last = std::string("[ROOT]Setting Execution State: ") + (c.state == 3u ? "COMPLETED" : "ERROR") +
                       ", Error message:(" + c.texts.back() + ")";
    EXPECT_NE(log.find(last), std::string::npos) << log;
    // The lookup of a value that was not given must not even leave a line in the log.
    EXPECT_EQ(log.find("Job variable GREETING not found"), std::string::npos) << log;
    if (c.state == 3u) {
      VqbString value;
      ASSERT_TRUE(exec->getJobVariable(&ctx, "GREETING", &value, nullptr)) << ctx.message.c_str();
      EXPECT_EQ(value.str(), "hello");
    }
    // states lives for this round only, so the execution must let go of it before it is destroyed.
    exec->setStateCallback(&ctx, nullptr);
  }
}

TEST_F(Run, AnUnknownNodeTypeEndsTheRunBeforeAnyNodeRuns) {
  WEJobNodeImpl* first = chain("a", 2);
  // Made without the helper node(), which would have put it directly under the root; here it is
  // reached by its link alone.
  WEJobNodeImpl* unknown = job->createNode(&ctx, "NO_SUCH_TYPE", "late");
  ASSERT_NE(unknown, nullptr);
  unknown->getPropertySet(&ctx)->getProperty(VqbString("description"))->setValue(VqbString("Write totals"), 0);
  // The unknown node stands behind a1, two moves from the start. That neither a0 nor a1 runs shows
  // that the types are checked before the first node is started.
  link(first->successors()[0].node, unknown, 0);
  EXPECT_EQ(runToEnd(), 4u);
  EXPECT_EQ(lastMessage, "The node type NO_SUCH_TYPE of node late (Write totals) is not registered.");
  EXPECT_EQ(runsOf("a0"), 0);
  EXPECT_EQ(runsOf("a1"), 0);
  EXPECT_TRUE(exec->contexts.empty());
}

TEST_F(Run, ResetExecClearsTheNodeItsContainedNodesAndSuccessors) {
  /* before: a -> fork{x -> y} -> after; beside: other */
  WEJobNodeImpl* a = node("TEST_INPROC", "a");
  WEJobNodeImpl* fork = node("FORK", "fork");
  WECallCtx call;
  job->rootNode()->removeNext(&call, fork, nullptr);
  link(a, fork, 0);
  WEJobNodeImpl* x = chain("x", 2, fork);
  WEJobNodeImpl* after = node("TEST_INPROC", "after");
  job->rootNode()->removeNext(&call, after, nullptr);
  link(fork, after, 0);
  WEJobNodeImpl* other = node("TEST_INPROC", "other");
  ASSERT_EQ(runToEnd(), 3u) << lastMessage;
  // y is the second node of the chain, reached over the first link of x.
  WEJobNodeImpl* y = x->successors()[0].node;
  for (WEJobNodeImpl* n : {a, fork, x, y, after, other}) {
    ASSERT_EQ(n->execNodes.size(), 1u) << n->id().c_str();
    EXPECT_EQ(n->execNodes[0]->state, 4u) << n->id().c_str();
  }
  ASSERT_TRUE(fork->resetExec(&ctx)) << ctx.message.c_str();
  // State 0 and an empty end time mark a node as not yet run. The reset covers the fork, what it
  // contains and what follows it, but neither the node before it nor the branch beside it.
  for (WEJobNodeImpl* n : {fork, x, y, after}) {
    EXPECT_EQ(n->execNodes[0]->state, 0u) << n->id().c_str();
    EXPECT_EQ(var(n, "__END_TIME"), "") << n->id().c_str();
  }
  for (WEJobNodeImpl* n : {a, other}) EXPECT_EQ(n->execNodes[0]->state, 4u) << n->id().c_str();
  EXPECT_NE(var(a, "__END_TIME"), "");

  /* a context standing at a node of the walk makes it refuse */
  {
    // The lock is held in this block alone, so it is given back before resetExec is called below.
    JobLockScope hold(job);
    ExecContext* context = exec->createContext(nullptr, nullptr, 0, 0);
    ASSERT_TRUE(context->setNode(y->execNodes[0], nullptr, nullptr));
  }
  WECallCtx busy;
  EXPECT_FALSE(fork->resetExec(&busy));
  EXPECT_EQ(busy.message.str(), message(1601));
  JobLockScope hold(job);
  // Takes away the context set by hand, which would otherwise still stand at y when the job is
  // released.
  exec->removeAllContexts();
}

/* A job made again as loaded runs on the exec nodes of its last run, which
** carry nothing of it: no variables, status values, state, error, times or
** plug-in object (its run count starts again). */
TEST_F(Run, ExecNodesKeptForTheNextRunCarryNothingOfTheLast) {
  WEJobNodeImpl* one = node("TEST_INPROC", "one",
                            {{"SET", "LEFT=x"}, {"STATUS", "STEP=9"}, {"RESULT", "fail"}, {"ERROR_TEXT", "broken"}});
  // Called before the first run, so the state that resetToLoaded goes back to holds nothing of a
  // run.
  ASSERT_TRUE(job->keepLoaded());
  EXPECT_EQ(runToEnd(), 4u);
  ASSERT_EQ(one->execNodes.size(), 1u);
  // The pointer is kept to prove later that the second run took this very exec node and not a new
  // one.
  WEExecNodeImpl* ran = one->execNodes[0];
  EXPECT_EQ(var(one, "LEFT"), "x");
  EXPECT_EQ(var(one, "__ERRORMSG"), "broken");
  std::string tix = var(one, "__START_TIX");
  // A variable given from outside the node has to go as well, besides the ones the run set.
  ran->setPluginVariable("HOST", "h", 0, true, false);

  ASSERT_TRUE(job->resetToLoaded());
  // The exec node has moved from the node's list to its spares, where the next run finds it.
  ASSERT_EQ(one->spareExecNodes.size(), 1u);
  EXPECT_EQ(ran->state, 0u);
  EXPECT_EQ(ran->completionSet, 0u);
  EXPECT_EQ(ran->plugin, nullptr);
  EXPECT_TRUE(ran->errorContext.message.isEmpty());
  EXPECT_EQ(ran->startSeconds, 0u);
  WECursor* left = ran->asPlugin()->getVariablesCursor();
  EXPECT_EQ(left->next(), 0) << "no variable is left";
  left->release();
  VqbString status;
  // Asking for a status value that is not there succeeds and gives null.
  EXPECT_TRUE(ran->getStatusValue(&ctx, "STEP", &status));
  EXPECT_TRUE(status.isNull());

  // With these inputs emptied, the second run succeeds and sets nothing itself, so any value found
  // afterwards would be left over from the first.
  for (const char* name : {"SET", "STATUS", "RESULT"})
    (*one->defaultValues().find(VqbString(name)))->setValue(&ctx, "", 0, 0);
  exec = job->getExecImpl(&ctx);
  ASSERT_NE(exec, nullptr) << ctx.message.c_str();
  // Makes sure the second start time differs from the first, which is compared below.
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_EQ(runToEnd(), 3u) << lastMessage;
  ASSERT_EQ(one->execNodes.size(), 1u);
  EXPECT_EQ(one->execNodes[0], ran) << "the kept exec node is taken";
  EXPECT_TRUE(one->spareExecNodes.empty());
  EXPECT_EQ(ran->state, 4u);
  EXPECT_EQ(ran->success, 1u);
  for (const char* name : {"LEFT", "HOST"})
    EXPECT_TRUE(ran->getPluginVariable(name, nullptr, nullptr).isNull()) << name;
  EXPECT_EQ(var(one, "__ERRORMSG"), "");
  EXPECT_NE(var(one, "__START_TIX"), tix);
  EXPECT_TRUE(ran->getStatusValue(&ctx, "STEP", &status));
  EXPECT_TRUE(status.isNull());
  EXPECT_EQ(runLines(), (std::vector<std::string>{"one", "one"}));
  // runLines() cuts a line off after the id, so the file is read directly here: the rest of the
  // line has to be equal in both runs too.
  std::ifstream in(runLog);
  std::string first, second;
  std::getline(in, first);
  std::getline(in, second);
  EXPECT_EQ(second, first) << "a new plug-in object, its first run";
}

TEST_F(Run, AReleasedJobLeavesNoThreadBehind) {
  // On Linux this directory holds one subdirectory per thread of the process.
  auto threads = [] {
    size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) n += entry.is_directory();
    return n;
  };
  job->release();
  job = nullptr;
  // Counted after the fixture's job is gone, so its threads are not part of the base.
  size_t before = threads();
  WEJobImpl* other = engine->newJob(&ctx);
  exec = other->getExecImpl(&ctx);
  job = other;
  for (const char* branch : {"x", "y", "z"}) chain(branch, 2);
  EXPECT_EQ(runToEnd(), 3u);
  // The run has ended, but the job still keeps threads; they go when it is released.
  EXPECT_GT(threads(), before);
  job->release();
  // Null keeps TearDown from releasing the job a second time.
  job = nullptr;
  /* a joined thread can stay listed for a moment after the join */
  for (int i = 0; i < 500 && threads() > before; i++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_LE(threads(), before);
}

}  // namespace
