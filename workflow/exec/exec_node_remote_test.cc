/* Out-of-process nodes with a real vqwfnode child running the test node
** plug-in: what reaches the parent's exec node (variables, status values,
** events, checkpoints, the completion, the child's death), the status
** frequency, cancel and kill, and children that misbehave (stand-in
** programs in a home of their own). */
#include "exec_node_remote.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "../testing/engine_fixture.h"
#include "../testing/run_done.h"
#include "engine_exec.h"
#include "impl_we_job.h"
#include "impl_we_jobnode.h"
#include "job_locks.h"
#include "we_exec.h"
#include "we_execnode.h"
#include "worktable.h"

namespace {

using Inputs = std::map<std::string, std::string>;

// Keeps each event as one line of text, the name and source first and then its values, in order of
// arrival. An event EV of node r with the rows x=1 and y=2 is kept as "EV@r x=1 y=2".
class Events final : public WEExecEventCB {
 public:
  bool onEvent(WEEvent* event) override {
    std::string text = event->getName().str() + "@" + event->getSource().str();
    // An event without values has no cursor, and its text then ends after the source. The cursor
    // is the callback's to release once the rows are read.
    if (WECursor* rows = event->getValuesCursor()) {
      while (rows->next() == 1) {
        VqbString key, value;
        rows->getValue(key, 0);
        rows->getValue(value, 1);
        text += " " + key.str() + "=" + value.str();
      }
      rows->release();
    }
    // The lock covers only the push, because the text is built from locals. The tests read the
    // list without the lock, so they must do so after the node has drained.
    std::lock_guard<std::mutex> hold(mutex);
    seen.push_back(text);
    return true;
  }
  std::mutex mutex;
  std::vector<std::string> seen;
};

// Counts the calls and accepts each one. The counter is atomic because a checkpoint may be
// reported on a thread other than the test's.
class CheckPoints final : public WEExecNodeCheckPointCB {
 public:
  bool onCheckPoint(const VqbString&, unsigned) override {
    count++;
    return true;
  }
  std::atomic<int> count{0};
};

// Gives each test a job and its execution but no run loop: start puts a node to work directly and
// drain waits for its tasks. A test that wants dispatching, mappings and macros calls exec->run
// instead.
class Remote : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // The node program is looked for below this directory, so it has to be set before a node
    // starts. fakeChild points it elsewhere for its own programs.
    setenv("VQEXEC_HOME", VQ_NODE_HOME, 1);
    addPlugins({"wpntest"});
    set("FLOWRUN/WORKTYPE", "op");
    // waitForLog, childPid and many expectations read what these loggers write, so their level is
    // lowered before the engine is made.
    for (const char* name : {"VQ.WorkFlow.Exec", "VQ.WorkFlow.Plugin.Remote"})
      vq_log_set_level(vq_log_get_logger(name), 1);
    VqbString error;
    ASSERT_TRUE(makeEngine()->init(error)) << error.c_str();
    job = engine->newJob(&ctx);
    ASSERT_NE(job, nullptr) << ctx.message.c_str();
    exec = job->getExecImpl(&ctx);
    ASSERT_NE(exec, nullptr) << ctx.message.c_str();
  }
  void TearDown() override {
    // An assertion that fails in SetUp can leave the job null. The job goes before the base class
    // takes down the engine that made it.
    if (job != nullptr) job->release();
    // The options and the environment belong to the process, not to the fixture, so a value left
    // here would change the tests that follow.
    for (const char* key : {"FLOWRUN/STATUS_FREQUENCY", "FLOWRUN/CANCEL_TIMEOUT", "POOLING/NODE_EXE_NAME"})
      vqb_cfg_unset(vqbGetConfigOptions(), key);
    unsetenv("VQEXEC_HOME");
    EngineFixture::TearDown();
  }
  // Makes a job node of the test type with a single exec node and puts the inputs on that exec
  // node directly, since no run resolves them here. The id must be new within the job, which is
  // why loops over cases number their nodes.
  WEExecNodeImpl* execNode(const char* id, const Inputs& inputs) {
    WEJobNodeImpl* node = job->createNode(&ctx, "TEST_DEFAULT", id);
    EXPECT_NE(node, nullptr) << ctx.message.c_str();
    EXPECT_TRUE(exec->createExecNodes(&ctx, node, 1));
    WEExecNodeImpl* made = node->execNodes[0];
    for (const auto& [name, value] : inputs) {
      WEExecNodeInput input;
      input.value = VqbString(value.c_str());
      input.source = 1;
      // The input is entered both as a source and as a resolved value, so that the node finds it
      // without a mapping or default value on the job node.
      made->addInputSource(name.c_str(), input);
      made->addInput(name.c_str(), input);
    }
    return made;
  }
  // Takes the start time and sets up the variables before the node starts, all under the job lock.
  // It returns while the node may still be running, so each successful start needs a drain before
  // the results are read.
  bool start(WEExecNodeImpl* node) {
    JobLockScope hold(job);
    node->takeStartStamp();
    node->beginVariables();
    return exec->engineExec->startNode(&ctx, node);
  }
  void drain() {
    // The counter carries the drain flag beside the number of tasks. If the result is the flag
    // alone, no task is left and nothing will post the event, so waiting would only run into the
    // 60 seconds.
    if (vqAtomOr(&exec->pendingNodeTasks, WE_DRAIN_FLAG) != WE_DRAIN_FLAG) {
      EXPECT_GT(vqbEventWait(exec->completeEvent, 60000), 0) << "the drain did not end";
    }
    // Counter and event go back to their idle state so that the same test can start and drain
    // another node, as the loops over cases do.
    vqAtomSet(&exec->pendingNodeTasks, 0);
    vqbEventClear(exec->completeEvent);
  }
  void run(WEExecNodeImpl* node) {
    // A failed assertion here leaves only this helper, not the test that called it; the drain is
    // then skipped.
    ASSERT_TRUE(start(node)) << ctx.message.c_str();
    drain();
  }
  /* Waits (bounded) until the log shows text; answers the new lines. */
  std::string waitForLog(const std::string& text) {
    std::string seen;
    // At most 1000 rounds of 10 ms, so about 10 seconds. The search covers everything gathered so
    // far, so text split between two reads is still found. A time-out is not reported here: the
    // caller sees it by what is lacking in the answer. The lines read are used up, and a later
    // newLogLines does not give them again.
    for (int i = 0; i < 1000 && seen.find(text) == std::string::npos; i++) {
      seen += newLogLines();
      if (seen.find(text) == std::string::npos) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return seen;
  }
  /* The pid of the child that the start line names. */
  static pid_t childPid(const std::string& log) {
    std::smatch m;
    std::regex pidOf("vqwfnode pid ([0-9]+)");
    // A log without a start line gives -1, which the callers tell from a real pid by comparing
    // with 0.
    return std::regex_search(log, m, pidOf) ? (pid_t)std::stol(m[1]) : -1;
  }
  static std::string variable(WEExecNodeImpl* node, const char* name) {
    return node->getPluginVariable(name, nullptr, nullptr).str();
  }
  static std::string status(WEExecNodeImpl* node, const char* key) {
    WECallCtx ignored;
    VqbString value;
    node->getStatusValue(&ignored, key, &value);
    return value.isNull() ? "<none>" : value.str();
  }
  static std::string error(WEExecNodeImpl* node) { return node->errorContext.message.str(); }
  /* A stand-in node program in a home of its own. */
  void fakeChild(const std::string& script) {
    std::string bin = home + "/fake/bin";
    std::filesystem::create_directories(bin);
    std::string path = bin + "/fakenode";
    // The stream is a temporary that closes at the end of the statement, so the script is complete
    // on disk before it is made executable and started. Each call overwrites the script of the
    // call before.
    std::ofstream(path) << "#!/bin/bash\n" << script;
    chmod(path.c_str(), 0755);
    setenv("VQEXEC_HOME", (home + "/fake").c_str(), 1);
    set("POOLING/NODE_EXE_NAME", "fakenode");
  }

  // The fixture holds one reference to the job and gives it back in TearDown. The execution is
  // obtained from the job and is not released separately.
  WEJobImpl* job = nullptr;
  WEExecImpl* exec = nullptr;
  WECallCtx ctx;
};

TEST_F(Remote, TheNodeRunsInAChildAndItsResultsReachTheParent) {
  Events events;
  ASSERT_TRUE(exec->setEventCallback(&ctx, &events));
  CheckPoints checkPoints;
  WEExecNodeImpl* node = execNode("r", {{"SET", "A=1;B=two;__START_TIME=bogus;__ERRORMSG=child text"},
                                        {"PUBLIC", "*"},
                                        {"STATUS", "k=v"},
                                        {"RAISE", "EV"},
                                        {"EVENT_DATA", "x=1;y=2"},
                                        {"CHECKPOINT", "1"}});
  // Set on the exec node itself, because the copying of callbacks from the job node is done by the
  // run loop, which this test does not use.
  node->checkPointCallback = &checkPoints;
  // Drops the lines written so far, so that the log read after the run holds this run only.
  newLogLines();
  run(node);
  std::string log = newLogLines();
  // In these tests 4 is the state of a node that succeeded and 3 that of one that failed or was
  // cancelled.
  EXPECT_EQ(node->state, 4u) << error(node);
  EXPECT_NE(log.find("Type: TEST_DEFAULT out of process"), std::string::npos) << log;
  pid_t child = childPid(log);
  EXPECT_GT(child, 0) << log;
  EXPECT_NE(child, getpid());
  // Only the first 17 characters of the message are compared, so the text after them may vary.
  EXPECT_NE(log.find(message(1692, "r").substr(0, 17)), std::string::npos) << log;
  EXPECT_NE(log.find("REMOTE LOG: NODE: r, LOG: "), std::string::npos) << log;
  EXPECT_EQ(variable(node, "A"), "1");
  EXPECT_EQ(variable(node, "B"), "two");
  EXPECT_EQ(status(node, "k"), "v");
  /* the engine's own timing; the child's error text is no variable */
  EXPECT_NE(variable(node, "__START_TIME"), "bogus");
  EXPECT_EQ(variable(node, "__START_TIME"), node->startTime.str());
  // The text set as __ERRORMSG in the child becomes the message of the node's error context, even
  // though the node succeeds.
  EXPECT_EQ(error(node), "child text");
  EXPECT_NE(variable(node, "__ERRORMSG"), "child text");
  EXPECT_NE(log.find("Skipping remote timing variable (__START_TIME=bogus"), std::string::npos);
  // An assertion, not an expectation, since the next line reads the first element.
  ASSERT_EQ(events.seen.size(), 1u);
  EXPECT_EQ(events.seen[0], "EV@r x=1 y=2");
  EXPECT_EQ(checkPoints.count.load(), 2) << "the child's and the completion's";
  EXPECT_NE(log.find("REMOTE NODE: called checkpoint"), std::string::npos);
}

TEST_F(Remote, AFailedRunCarriesTheChildsError) {
  WEExecNodeImpl* node = execNode("f", {{"RESULT", "fail"}, {"ERROR_TEXT", "it broke"}, {"SLOT", "1"}});
  run(node);
  EXPECT_EQ(node->state, 3u);
  EXPECT_EQ(error(node), "it broke");
  // The slot chosen in the child arrives with a failure too, whereas a cancel or a death leaves it
  // at 0.
  EXPECT_EQ(node->childSlot, 1);
}

TEST_F(Remote, StatusFrequencyReadsAndPolls) {
  /* not a number: the warning and polls every 250 ms */
  set("FLOWRUN/STATUS_FREQUENCY", "x");
  WEExecNodeImpl* node = execNode("s", {{"PLUGIN_STATUS", "p=1"}, {"SLEEP_MS", "700"}});
  newLogLines();
  ASSERT_TRUE(start(node));
  // The run sleeps 700 ms and the polls come every 250 ms, so at 450 ms one poll is due while the
  // run is still going. The value can therefore not have come with the completion.
  std::this_thread::sleep_for(std::chrono::milliseconds(450));
  EXPECT_EQ(status(node, "p"), "1") << "a poll forwards the child's rows";
  WECallCtx ignored;
  drain();
  std::string log = newLogLines();
  EXPECT_NE(log.find("REMOTE NODE: Failed to convert 'FLOWRUN/STATUS_FREQUENCY' option value 'x' to an integer.  "
                     "Using the default value '250'."),
            std::string::npos)
      << log;
  EXPECT_EQ(node->state, 4u) << error(node);
}

TEST_F(Remote, WithoutPollingAStatusRequestIsAnsweredOnce) {
  set("FLOWRUN/STATUS_FREQUENCY", "-5");
  WEExecNodeImpl* node = execNode("q", {{"PLUGIN_STATUS", "p=7"}, {"SLEEP_MS", "800"}});
  ASSERT_TRUE(start(node));
  waitForLog("REMOTE NODE: Calling run");
  // The run lasts 800 ms, so this reading and the request below both fall while the child is still
  // running. A negative frequency means no polls, hence the value is not there until it is asked
  // for.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(status(node, "p"), "<none>") << "nothing polls";
  WECallCtx asked;
  // Unlike getStatusValue above, the cursor brings rows fetched from the child on request.
  WECursor* rows = node->getStatusCursor(&asked, false);
  ASSERT_NE(rows, nullptr);
  std::string seen;
  while (rows->next() == 1) {
    VqbString key, value;
    rows->getValue(key, 0);
    rows->getValue(value, 1);
    seen += key.str() + "=" + value.str() + ";";
  }
  rows->release();
  // Other rows may stand beside this one. The semicolon closes the value, so that p=70 would not
  // pass for p=7.
  EXPECT_NE(seen.find("p=7;"), std::string::npos) << seen;
  drain();
  EXPECT_EQ(node->state, 4u) << error(node);
}

TEST_F(Remote, CancelWaitsOrKillsAsTheTimeOutsSay) {
  // The first run obeys the cancel within 3000 ms and is not killed. The second ignores it with a
  // time-out of 0 and is killed at once. The third also ignores it, but has 3000 ms, and the
  // second cancel ends the wait early.
  struct {
    const char* cancelTimeout;
    const char* sleep;  /* a run that ignores the cancel */
    bool twice;
    bool killed;
    const char* logged;
  } cases[] = {
      {"3000", nullptr, false, false, "REMOTE NODE: Cancel request."},
      {"0", "20000", false, true, "REMOTE NODE: Cancel did not complete before timeout."},
      {"3000", "20000", true, true, "REMOTE NODE: Subsequent cancel request."},
  };
  int i = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.logged);
    set("FLOWRUN/STATUS_FREQUENCY", "250");
    set("FLOWRUN/CANCEL_TIMEOUT", c.cancelTimeout);
    Inputs inputs = {{"WAIT_CANCEL", "1"}};
    // Replaces the inputs instead of adding to them: a run that sleeps must not also wait for the
    // cancel.
    if (c.sleep != nullptr) inputs = {{"SLEEP_MS", c.sleep}};
    WEExecNodeImpl* node = execNode(("c" + std::to_string(i++)).c_str(), inputs);
    newLogLines();
    auto began = std::chrono::steady_clock::now();
    ASSERT_TRUE(start(node));
    waitForLog("REMOTE NODE: Calling run");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    node->plugin->cancel();
    if (c.twice) {
      // The second cancel goes out only after the log shows that the first was taken; otherwise it
      // might not count as a subsequent one.
      waitForLog("REMOTE NODE: Cancel request.");
      node->plugin->cancel();
    }
    drain();
    std::string log = newLogLines();
    // The sleeping runs would last 20 seconds, so ending within 15 shows that they were cut short.
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(15));
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    // Checked both ways: the line must be there for a killed child and must be absent for one that
    // ended by itself.
    EXPECT_EQ(log.find("REMOTE NODE: Killing the child process") != std::string::npos, c.killed) << log;
    EXPECT_EQ(node->state, 3u);
    // The parent reports the same state, text and slot whether the child obeyed or was killed.
    EXPECT_EQ(error(node), "User initiated cancel.");
    EXPECT_EQ(node->childSlot, 0);
  }
}

TEST_F(Remote, AChildKilledFromOutsideIsADeath) {
  WEExecNodeImpl* node = execNode("d", {{"SLEEP_MS", "20000"}});
  newLogLines();
  ASSERT_TRUE(start(node));
  std::string log = waitForLog("REMOTE NODE: Calling run");
  pid_t child = childPid(log);
  // This has to stop the test: with the -1 that childPid gives for no match, kill would signal
  // every process the user may signal.
  ASSERT_GT(child, 0) << log;
  ASSERT_EQ(kill(child, SIGKILL), 0);
  drain();
  // The parent leaves this status value when the child's end was noticed as a death rather than as
  // a completion.
  EXPECT_EQ(status(node, "__DEATHCB"), "Death CallBack Fired");
  EXPECT_EQ(node->state, 3u);
  EXPECT_EQ(node->childSlot, 0);
}

TEST_F(Remote, ALoopMemberKeepsItsChildWithinTheCacheCount) {
  exec->remoteCacheCount = 1; /* FLOWRUN/REMOTE_CACHE_COUNT as read at the execution's init */
  std::string runs = home + "/runs.log";
  WEExecNodeImpl* kept = execNode("k", {{"RUN_LOG", runs}});
  WEExecNodeImpl* other = execNode("o", {{"RUN_LOG", runs}});
  // Marked by hand, since these nodes are started without the run loop.
  kept->jobNode()->loopMember = 1;
  other->jobNode()->loopMember = 1;
  std::set<pid_t> keptPids, otherPids;
  for (int round = 0; round < 3; round++) {
    // The order matters: k runs first in round one and takes the single place in the cache, so o
    // finds none in this or any later round.
    for (auto [node, pids] : {std::make_pair(kept, &keptPids), std::make_pair(other, &otherPids)}) {
      newLogLines();
      // An ended node has to be reset before it can start again; the kept child outlives the
      // reset.
      node->reset();
      run(node);
      EXPECT_EQ(node->state, 4u) << error(node);
      // The start line is expected for a reused child too. A run without it would put -1 into the
      // set and spoil the counts below.
      pids->insert(childPid(newLogLines()));
    }
  }
  EXPECT_EQ(keptPids.size(), 1u) << "one child for every run";
  EXPECT_EQ(otherPids.size(), 3u) << "the one place is taken: a new child each run";
  std::ifstream in(runs);
  std::stringstream all;
  all << in.rdbuf();
  // The last number goes 1, 2, 3 for k, whose runs share one process, and stays at 1 for o, whose
  // process is new each time.
  EXPECT_EQ(all.str(), "k 0 1\no 0 1\nk 0 2\no 0 1\nk 0 3\no 0 1\n");
}

/* A job run: the first node runs in a child, with its inputs resolved by
** the parent, and writes a work table into the run's store; the next node
** runs in the parent's thread pool and reads it through the mapping of the
** first node's table variable. */
TEST_F(Remote, AWorkTableMadeByTheChildIsReadByTheParentsNextNode) {
  WEJobNodeImpl* writer = job->createNode(&ctx, "TEST_DEFAULT", "writer");
  WEJobNodeImpl* reader = job->createNode(&ctx, "TEST_INPROC", "reader");
  ASSERT_TRUE(writer != nullptr && reader != nullptr) << ctx.message.c_str();
  int index = 0;
  // The chain is root, writer, reader, so the reader starts after the writer has ended and its
  // table variable is known.
  ASSERT_TRUE(job->rootNode()->addNext(&ctx, writer, &index)) << ctx.message.c_str();
  ASSERT_TRUE(writer->addSubnode(&ctx, reader, &index)) << ctx.message.c_str();
  ImplWEJobNodeDefaultValue* rows = writer->createDefaultValue(&ctx, "WRITE_TABLE");
  rows->table.setType(0);
  // Semicolons part the rows and commas the columns, the first row being the column names. The
  // reader gives the same table back with bars between the columns.
  rows->table.setValue(&ctx, "NAME,CITY;Ann Lee,Oslo;Bo Ek,Lund", 0, 0);
  /* the child's node gets its inputs as resolved here, macros substituted */
  ASSERT_TRUE(job->setInput(&ctx, "WHO", "the parent")) << ctx.message.c_str();
  ImplWEJobNodeDefaultValue* set = writer->createDefaultValue(&ctx, "SET");
  set->table.setType(0);
  // The macro takes the job input set above, so the child sees WHO=the parent and not the macro's
  // name.
  set->table.setValue(&ctx, "WHO=%%WHO%%", 0, 0);
  ImplWEJobNodeMapping* mapped = reader->createMapping(&ctx, "READ_TABLE");
  ASSERT_TRUE(mapped->setSource(&ctx, "writer.TABLE")) << ctx.message.c_str();
  ASSERT_TRUE(mapped->setMappingType(&ctx, 1)) << ctx.message.c_str();
  newLogLines();
  RunDone done;
  WECallCtx call;
  ASSERT_TRUE(exec->run(&call, &done)) << call.message.c_str();
  // run returns once the run has started, so the exec nodes and the log may be read only after the
  // completion callback has come.
  ASSERT_TRUE(done.wait()) << "the run did not end";
  std::string log = newLogLines();
  ASSERT_TRUE(done.success) << done.message << log;
  pid_t child = childPid(log);
  EXPECT_GT(child, 0) << log;
  EXPECT_NE(child, getpid());
  WEExecNodeImpl* wrote = writer->execNodes.at(0);
  WEExecNodeImpl* read = reader->execNodes.at(0);
  // Only the fixed start of the table's name is compared; what follows it is not.
  EXPECT_EQ(variable(wrote, "TABLE").substr(0, 8), "vqwt:WT_");
  EXPECT_EQ(variable(wrote, "WHO"), "the parent");
  EXPECT_EQ(variable(read, "READ"), "NAME|CITY;Ann Lee|Oslo;Bo Ek|Lund;") << error(read);
}

TEST_F(Remote, ProgramsThatCannotRun) {
  struct {
    const char* name;
    const char* error;
  } cases[] = {
      /* the places looked in are named */
      {"nosuchnode", "the node process nosuchnode was not found in " VQ_NODE_HOME "/bin, "},
      {"bin/vqwfnode", "POOLING/NODE_EXE_NAME names a program, not a path: bin/vqwfnode"},
  };
  int i = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    set("POOLING/NODE_EXE_NAME", c.name);
    WEExecNodeImpl* node = execNode(("p" + std::to_string(i++)).c_str(), {});
    // The start itself succeeds, as run asserts; the program that cannot be used shows afterwards,
    // as a failed node with an error text.
    run(node);
    EXPECT_EQ(node->state, 3u);
    EXPECT_NE(error(node).find(c.error), std::string::npos) << error(node);
  }
}

/* Stand-ins that answer the requests by their ids as a child would, then
** misbehave. */
const char* k_answering = R"(
answer() { echo "{\"id\":$1,\"ok\":true$2}" >&3; }
while IFS= read -r line <&3; do
  id=$(printf '%s' "$line" | sed -n 's/.*"id":\([0-9]*\).*/\1/p')
  case "$line" in
    *'"op":"load"'*) on_load ;;
    *'"op":"run"'*) answer "$id"; on_run ;;
    *'"op":"status"'*) on_status ;;
    *'"op":"release"'*) exit 0 ;;
  esac
done
)";

TEST_F(Remote, ChildrenThatMisbehave) {
  set("FLOWRUN/CANCEL_TIMEOUT", "0");
  struct {
    const char* what;
    const char* handlers;
    unsigned state;
    const char* error;  /* a part of the node's error text */
    int slot;
  } cases[] = {
      {"exits at once", "exit 0\n", 3, "the node process has ended", 0},
      {"dies during load", "on_load() { exit 3; }\n", 3, "the node process has ended", 0},
      {"invalid JSON", "on_load() { echo 'not json' >&3; sleep 30; }\n", 3, "node process sent an invalid message",
       0},
      {"a line of 100 MB",
       "on_load() { head -c 100000000 /dev/zero | tr '\\0' 'a' >&3 2>/dev/null; sleep 30; }\n", 3,
       "node process sent an invalid message", 0},
      {"two completions",
       "on_load() { answer \"$id\"; }\non_run() { echo '{\"event\":\"completion\",\"state\":4,\"slot\":1}' >&3;"
       " echo '{\"event\":\"completion\",\"state\":3,\"slot\":2}' >&3; echo '{\"event\":\"ended\"}' >&3; }\n"
       "on_status() { answer \"$id\" ',\"rows\":[]'; }\n",
       4, "", 1},
      {"never answers a status poll",
       "on_load() { answer \"$id\"; }\non_run() { :; }\non_status() { :; }\n", 3,
       "the node process did not answer within", 0},
  };
  int i = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The handlers stand before the answering loop, so they are defined when the loop calls them,
    // and a plain exit there ends the child before it reads a request.
    fakeChild(std::string(c.handlers) + k_answering);
    WEExecNodeImpl* node = execNode(("m" + std::to_string(i++)).c_str(), {});
    run(node);
    // With two completions the first one counts: state 4 and slot 1 stay, and the later state 3
    // and slot 2 change nothing.
    EXPECT_EQ(node->state, c.state) << error(node);
    // An empty text is found in every string, so the case that succeeds puts no demand on the
    // error.
    EXPECT_NE(error(node).find(c.error), std::string::npos) << error(node);
    EXPECT_EQ(node->childSlot, c.slot);
  }
}

}  // namespace
