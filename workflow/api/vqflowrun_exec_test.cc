/*
** Tests of the execution table of the plain-function interface, its three
** adapters and the event handle, through the tables and real runs of the
** test node plug-in.
*/
#include <algorithm>
#include <atomic>
#include <thread>

#include "../testing/plain_fixture.h"
#include "vqflowrun_impl.h"
#include "we_exec.h"

namespace {

// Drives the execution table slot by slot through pcall, as a plain host would, and checks return
// codes, output parameters and reports. A test builds nodes on the fixture's job, starts a run
// with runToEnd or the run slot, and learns of its end through a CompletionRecord. Callback
// records derive from PlainRecord: their static fn gets the raw record back, finds its object with
// of() and stores what it saw, under a lock or in atomics where threads meet. Some tests skip the
// table and call an adapter on the cast execution handle, to give it input at will.
class PlainExec : public PlainRunFixture {
 protected:
  /* The reports of the execution handle's sink. */
  std::vector<std::string> execReports() {
    std::vector<std::string> mine;
    // One failure can be reported to several sinks, so only the entries with the five-character
    // prefix count and the prefix is cut off: "exec:abc" gives "abc", while "job:abc" is dropped.
    for (const std::string& r : reports)
      if (r.rfind("exec:", 0) == 0) mine.push_back(r.substr(5));
    return mine;
  }
  int jobVariableCount() {
    // Starts at -1 so that a call that leaves the output unwritten is not taken for zero
    // variables.
    int count = -1;
    EXPECT_EQ(pcall(exec, VQWF_EXEC_GETJOBVARIABLECOUNT, &count), 0);
    return count;
  }
};

TEST_F(PlainExec, OptionBitsMoveFromTheHostsPositions) {
  // Bit 30 becomes 1, bit 29 becomes 2 and bit 28 becomes 4; other bits are dropped. 0x8FFFFFFF
  // has all bits but these three and gives 0, and so does 7, so a value read with the getter
  // cannot be handed back to the setter as it is.
  struct {
    unsigned host, model;
  } cases[] = {{0x40000000u, 1}, {0x20000000u, 2}, {0x10000000u, 4}, {0x70000000u, 7},
               {0xFFFFFFFFu, 7}, {0x8FFFFFFFu, 0}, {7u, 0}};
  for (auto c : cases) {
    EXPECT_EQ(pcall(exec, VQWF_EXEC_SETOPTIONS, c.host), 0);
    // 99 is outside 0 to 7, so an output that was not written fails the comparison.
    unsigned options = 99;
    EXPECT_EQ(pcall(exec, VQWF_EXEC_GETOPTIONS, &options), 0);
    EXPECT_EQ(options, c.model) << std::hex << c.host;
  }
}

TEST_F(PlainExec, PresetsAndYesNoOutputs) {
  /* the embedded handle before getExec wraps nothing: only the presets */
  vqwf_handle* other = pcall<vqwf_handle*>(eh, VQWF_ENGINE_CREATEJOB);
  // The execution handle is a member of the job handle, so this pointer is valid only until the
  // job is released below and is not released by itself.
  vqwf_handle* empty = reinterpret_cast<vqwf_handle*>(&reinterpret_cast<VqwfJobHandle*>(other)->exec);
  const char* text = "x";
  // The start values differ from the presets expected below, which shows that the calls really
  // write their outputs.
  int length = 5, state = 3, step = 9, sub = 9, keep = 9;
  EXPECT_EQ(pcall(empty, VQWF_EXEC_SNAPSHOTTOXML, &text, &length), 0);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(pcall(empty, VQWF_EXEC_GETSTATE, &state, &text), 0);
  EXPECT_EQ(state, 0);
  EXPECT_EQ(pcall(empty, VQWF_EXEC_GETSINGLESTEPMODE, &step, &sub), 0);
  EXPECT_EQ(step, -1);
  EXPECT_EQ(sub, -1);
  EXPECT_EQ(pcall(empty, VQWF_EXEC_GETKEEPWORKTABLES, &keep), 0);
  EXPECT_EQ(keep, -1);
  pcall<void>(other, VQWF_JOB_RELEASE);
  // The calls on the empty handle answered 0 and reported nothing: wrapping no execution is not
  // treated as a failure here.
  EXPECT_TRUE(reports.empty());

  /* the live execution: yes is 0, no is -1 */
  EXPECT_EQ(pcall(exec, VQWF_EXEC_SETSINGLESTEPMODE, 5, 0), 0);
  // Setter and getter use different scales: the 5 given for the first mode reads back as 0 and the
  // 0 given for the second as -1. A value read must be translated before it is set again, since a
  // 0 read as yes would be set as no.
  EXPECT_EQ(pcall(exec, VQWF_EXEC_GETSINGLESTEPMODE, &step, &sub), 0);
  EXPECT_EQ(step, 0);
  EXPECT_EQ(sub, -1);
  EXPECT_EQ(pcall(exec, VQWF_EXEC_SETKEEPWORKTABLES, 1), 0);
  EXPECT_EQ(pcall(exec, VQWF_EXEC_GETKEEPWORKTABLES, &keep), 0);
  EXPECT_EQ(keep, 0);
  EXPECT_EQ(pcall(exec, VQWF_EXEC_SETKEEPWORKTABLES, 0), 0);
  EXPECT_EQ(pcall(exec, VQWF_EXEC_GETKEEPWORKTABLES, &keep), 0);
  EXPECT_EQ(keep, -1);
  EXPECT_EQ(pcall(exec, VQWF_EXEC_GETSTATE, &state, &text), 0);
  EXPECT_EQ(state, 0);
  EXPECT_STREQ(text, "");
  /* the snapshot on success */
  text = "x";
  length = 5;
  ASSERT_EQ(pcall(exec, VQWF_EXEC_SNAPSHOTTOXML, &text, &length), 0) << (reports.empty() ? "" : reports.back());
  ASSERT_NE(text, nullptr);
  EXPECT_NE(strstr(text, "<?xml"), nullptr);
  // The length leaves out the terminating zero.
  EXPECT_EQ((size_t)length, strlen(text));
}

/* state(record, code, text) */
struct StateRecord : PlainRecord<StateRecord> {
  std::vector<int> seen;
  static int fn(vqwf_callback* record, int state, const char*) {
    StateRecord* self = of(record);
    {
      // The inner block gives the lock back before counted() runs; std::mutex is not recursive, so
      // counted() could not take it while it is held here.
      std::lock_guard<std::mutex> hold(self->lock);
      self->seen.push_back(state);
    }
    // What counted() returns goes back to the adapter: with answer set to 1 the adapter's
    // onStateChange gives false.
    return self->counted();
  }
};

TEST_F(PlainExec, TheStateAdapterGivesStatesOutsideTheModelsAsFive) {
  VqwfExecHandle* handle = reinterpret_cast<VqwfExecHandle*>(exec);
  // Built by hand so that the test can pass in any state number, whatever states a real run goes
  // through.
  VQWFExecStateCB adapter(handle);
  EXPECT_TRUE(adapter.onStateChange(1, VqbString(""))) << "no record: true, nothing called";
  StateRecord record;
  // The record is set after the adapter was built and is still called, so the adapter looks it up
  // in the handle at the time of the call and keeps no copy from its construction.
  handle->stateRecord = &record.base;
  // 0 and 4 arrive unchanged, 9 and 0xFFFFFFFF arrive as 5. Without the mapping the last one would
  // reach the record's int as -1.
  for (unsigned state : {0u, 4u, 5u, 9u, 0xFFFFFFFFu}) EXPECT_TRUE(adapter.onStateChange(state, VqbString("t")));
  EXPECT_EQ(record.seen, (std::vector<int>{0, 4, 5, 5, 5}));
  record.answer = 1;
  EXPECT_FALSE(adapter.onStateChange(2, VqbString("")));
  // Takes out the record that answers 1 before the real run below.
  handle->stateRecord = nullptr;

  /* through the table, during a run; a record replaced while no run goes */
  StateRecord first, second;
  pcall<void>(exec, VQWF_EXEC_SETSTATECALLBACK, &first.base);
  // The second record replaces the first and is not added to it, hence no calls on the first after
  // the run.
  pcall<void>(exec, VQWF_EXEC_SETSTATECALLBACK, &second.base);
  node("TEST_INPROC", "n");
  EXPECT_EQ(runToEnd(), 3);
  EXPECT_EQ(first.calls, 0);
  // Must stop the test here when nothing was seen, because front() and back() are undefined on an
  // empty vector.
  ASSERT_FALSE(second.seen.empty());
  // The first state reported is 1: the idle state 0 is not announced, and the last one equals the
  // result of runToEnd.
  EXPECT_EQ(second.seen.front(), 1);
  EXPECT_EQ(second.seen.back(), 3);
}

TEST_F(PlainExec, RunCallsTheCompletionRecordOnceWithTheOutcome) {
  vqwf_handle* ok = node("TEST_INPROC", "ok");
  CompletionRecord done;
  EXPECT_EQ(runToEnd(&done), 3);
  EXPECT_EQ(done.calls, 1);
  EXPECT_EQ(done.success, 1);
  EXPECT_EQ(done.text, "");

  /* a failing node fails the job (error behaviour 0) with its text */
  pcall(job, VQWF_JOB_DELETENODE, "ok");
  // The fixture's list must not keep a handle that is released on the next line. erase needs an
  // element that was found; the node was added above, so find does not give end().
  nodes.erase(std::find(nodes.begin(), nodes.end(), ok));
  pcall<void>(ok, VQWF_JOBNODE_RELEASE);
  node("TEST_INPROC", "bad", {{"RESULT", "fail"}, {"ERROR_TEXT", "the node broke"}});
  // A new record starts its count at zero, so one call means one call for this run.
  CompletionRecord failed;
  EXPECT_EQ(runToEnd(&failed), 4);
  EXPECT_EQ(failed.calls, 1);
  EXPECT_EQ(failed.success, 0);
  // Without this check the comparisons below would also hold if the texts were all empty.
  EXPECT_FALSE(failed.text.empty());
  int state = 0;
  const char* text = nullptr;
  pcall(exec, VQWF_EXEC_GETSTATE, &state, &text);
  // Completion record, state and last error must carry the same text. The comparison is by
  // content, as the calls may hand out different buffers.
  EXPECT_EQ(std::string(text), failed.text);
  const char* last = nullptr;
  EXPECT_EQ(pcall(exec, VQWF_EXEC_GETLASTERROR, &last), 0);
  EXPECT_EQ(std::string(last), failed.text);
}

TEST_F(PlainExec, ASecondRunWhileOneGoesIsRefusedAndTheFirstKeepsItsRecord) {
  // The node sleeps 300 ms so that the second run, asked for right after the first, finds it still
  // going.
  node("TEST_INPROC", "slow", {{"SLEEP_MS", "300"}});
  CompletionRecord first, second;
  ASSERT_EQ(pcall(exec, VQWF_EXEC_RUN, &first.base), 0);
  EXPECT_EQ(pcall(exec, VQWF_EXEC_RUN, &second.base), -1);
  EXPECT_EQ(execReports(), (std::vector<std::string>{message(1614)}));
  ASSERT_TRUE(first.waitFor(1));
  EXPECT_EQ(first.success, 1);
  // Checked after the first run has ended, so a late call to the refused record would have shown
  // by then.
  EXPECT_EQ(second.calls, 0);
}

/* A host that asks for runs while one goes on, as a poller retrying its
** refused run does: the run that ends calls the record it was started
** with, whenever it ends among the refusals. */
TEST_F(PlainExec, RefusedRunsBesideARunThatEndsNeverTakeItsCompletion) {
  // The short sleep lets the run end in the middle of the polling below, and the 40 rounds vary
  // the moment at which it does.
  node("TEST_INPROC", "short", {{"SLEEP_MS", "5"}});
  // Lives across the rounds and is never reset, so its count must be round + 1 after each of them.
  CompletionRecord refused;
  for (int round = 0; round < 40; ++round) {
    CompletionRecord started;
    ASSERT_EQ(pcall(exec, VQWF_EXEC_RUN, &started.base), 0);
    // Asks until a run is accepted. Each refusal passes the same record, which must leave the
    // record of the run still going untouched.
    while (pcall(exec, VQWF_EXEC_RUN, &refused.base) != 0) {
    }
    /* the last ask started a run of its own, with its record */
    ASSERT_TRUE(refused.waitFor(round + 1)) << "round " << round;
    ASSERT_TRUE(started.waitFor(1, 5)) << "the ending run did not call its own record, round " << round;
    EXPECT_EQ(started.calls, 1) << "round " << round;
    // In round 0 the count must be 1; it would be 2 if the ending run had called this record as
    // well as the accepted one.
    ASSERT_EQ(refused.calls, round + 1) << "the ending run called a refused ask's record, round " << round;
  }
}

/* event(record, event handle): reads the handle during the callback */
struct EventRecord : PlainRecord<EventRecord> {
  // Copies of the texts, since the test looks at them after the callback, when the event handle is
  // no longer to be used.
  std::string name, source, sourceType, values;
  static int fn(vqwf_callback* record, vqwf_cursor* event) {
    EventRecord* self = of(record);
    self->name = pcall<const char*>(event, VQWF_EVENT_GETNAME);
    self->source = pcall<const char*>(event, VQWF_EVENT_GETSOURCE);
    self->sourceType = pcall<const char*>(event, VQWF_EVENT_GETSOURCETYPE);
    vqwf_cursor* cursor = pcall<vqwf_cursor*>(event, VQWF_EVENT_GETVALUESCURSOR);
    if (cursor != nullptr) {
      while (pcall(cursor, VQWF_CURSOR_NEXT) == 0) {
        const char* key = nullptr;
        const char* value = nullptr;
        pcall(cursor, VQWF_CURSOR_GETVALUE, 0, &key);
        // Copied before the second read, so that the key does not depend on its buffer surviving
        // the next GETVALUE.
        std::string k = key;
        pcall(cursor, VQWF_CURSOR_GETVALUE, 1, &value);
        self->values += k + "=" + value + ";";
      }
      // The callback opened the cursor and releases it; the event handle is only lent for the call
      // and is not released.
      pcall<void>(cursor, VQWF_CURSOR_RELEASE);
    }
    return self->counted();
  }
};

TEST_F(PlainExec, TheEventHandleShowsTheEventDuringTheCallback) {
  // The two pairs of EVENT_DATA come out as two cursor rows, which the record joins again with a
  // semicolon after each: "k=v;n=1;".
  node("TEST_INPROC", "raiser", {{"RAISE", "go"}, {"EVENT_DATA", "k=v;n=1"}});
  EventRecord events;
  pcall<void>(exec, VQWF_EXEC_SETEVENTCALLBACK, &events.base);
  EXPECT_EQ(runToEnd(), 3);
  ASSERT_EQ(events.calls, 1);
  EXPECT_EQ(events.name, "go");
  EXPECT_EQ(events.source, "raiser");
  EXPECT_EQ(events.sourceType, "TEST_INPROC");
  EXPECT_EQ(events.values, "k=v;n=1;");

  /* a record that answers non-zero: the execution reports the refusal */
  uint64_t asserts = vqbAssertCount();
  events.answer = 1;
  // The refusal does not fail the run, which still ends in state 3; it shows as one more assert.
  // The count of 2 includes the call from the first run.
  EXPECT_EQ(runToEnd(), 3);
  EXPECT_EQ(events.calls, 2);
  EXPECT_EQ(vqbAssertCount(), asserts + 1) << "\"event callback failed\"";

  /* the adapter without a record or without an event answers true */
  VqwfExecHandle* handle = reinterpret_cast<VqwfExecHandle*>(exec);
  VQWFExecEvent adapter(handle);
  EXPECT_TRUE(adapter.onEvent(nullptr));
}

/* A thread of the host reads the execution's state and its exec nodes'
** while another starts the run and the run's threads change them: the
** execution's only goes forward, each node ends done. */
TEST_F(PlainExec, StatesReadWhileARunChangesThem) {
  std::vector<vqwf_handle*> jobNodes;
  for (int i = 0; i < 4; i++)
    jobNodes.push_back(node("TEST_INPROC", ("s" + std::to_string(i)).c_str(), {{"SLEEP_MS", "20"}}));
  // The reader fills these slots as exec nodes appear; the test thread looks at them after the
  // join.
  std::vector<vqwf_handle*> execNodes(jobNodes.size(), nullptr);
  CompletionRecord done;
  std::vector<int> seen; /* the execution's states, each once */
  // The run starts once the reader has taken its first state, so the list of states begins before
  // the run.
  std::atomic<bool> reading{false};
  std::thread reader([&] {
    for (bool ended = false; !ended;) {
      {
        // The end is looked up before the states are read. The pass that finds the run ended
        // therefore still reads once more, which brings in the final state 3 and any exec node not
        // found earlier.
        std::lock_guard<std::mutex> hold(done.lock);
        ended = done.calls != 0;
      }
      int state = -1;
      const char* text = nullptr;
      EXPECT_EQ(pcall(exec, VQWF_EXEC_GETSTATE, &state, &text), 0);
      // Notes changes only: reads of 0, 0, 1, 1, 3 give 0, 1, 3. A step back would be added too
      // and break the sorted order checked below.
      if (seen.empty() || seen.back() != state) seen.push_back(state);
      reading = true;
      for (size_t i = 0; i < jobNodes.size(); i++) {
        // No exec node may exist yet for this job node, so a null result is asked for again on the
        // next pass.
        if (execNodes[i] == nullptr) execNodes[i] = pcall<vqwf_handle*>(jobNodes[i], VQWF_JOBNODE_GETEXECNODE, 0);
        if (execNodes[i] != nullptr) {
          EXPECT_EQ(pcall(execNodes[i], VQWF_EXECNODE_GETSTATE, &state, &text), 0);
        }
      }
    }
  });
  while (!reading) std::this_thread::yield();
  EXPECT_EQ(pcall(exec, VQWF_EXEC_RUN, &done.base), 0);
  // The join waits for the run's end and also makes seen and execNodes readable here without a
  // lock.
  reader.join();
  EXPECT_EQ(done.success, 1);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << "the state went back";
  EXPECT_EQ(seen.back(), 3);
  for (size_t i = 0; i < execNodes.size(); i++) {
    ASSERT_NE(execNodes[i], nullptr) << i;
    int state = -1;
    const char* text = nullptr;
    EXPECT_EQ(pcall(execNodes[i], VQWF_EXECNODE_GETSTATE, &state, &text), 0);
    // Nodes have their own scale of states: a node that is done shows 4, an execution that is done
    // shows 3.
    EXPECT_EQ(state, 4) << i;
    pcall<void>(execNodes[i], VQWF_EXECNODE_RELEASE);
  }
}

/* event(record, event handle): whether the handle shows one event, the one
** raised on this thread (name and source are the raising node's id). */
struct SameEventRecord : PlainRecord<SameEventRecord> {
  // Atomic because nodes raising side by side may enter the same record at once, and this fn does
  // not go through counted().
  std::atomic<int> seen{0}, mixed{0};
  static int fn(vqwf_callback* record, vqwf_cursor* event) {
    SameEventRecord* self = of(record);
    std::string name = pcall<const char*>(event, VQWF_EVENT_GETNAME);
    // Gives other threads a chance to raise between the two reads; a handle shared between threads
    // would then show a name and a source of different nodes.
    std::this_thread::yield();
    std::string source = pcall<const char*>(event, VQWF_EVENT_GETSOURCE);
    if (name != source) self->mixed++;
    self->seen++;
    return 0;
  }
};

TEST_F(PlainExec, EventsOfNodesSideBySideEachHaveTheirHandleWhileTheHostSetsTheRecord) {
  const int nodeCount = 4, raises = 300;
  for (int i = 0; i < nodeCount; i++) {
    // The id serves as node id and as event name, which is what lets the record compare name with
    // source.
    std::string id = "r" + std::to_string(i);
    node("TEST_INPROC", id.c_str(), {{"RAISE", id}, {"RAISE_COUNT", std::to_string(raises)}});
  }
  SameEventRecord first, second;
  pcall<void>(exec, VQWF_EXEC_SETEVENTCALLBACK, &first.base);
  CompletionRecord done;
  ASSERT_EQ(pcall(exec, VQWF_EXEC_RUN, &done.base), 0);
  /* the host sets the record again and again while the nodes raise */
  for (int sets = 0;; sets++) {
    {
      std::lock_guard<std::mutex> hold(done.lock);
      // At least two sets are made even if the run ends early, so both records have been set again
      // by then.
      if (done.calls != 0 && sets >= 2) break;
    }
    // Even rounds set the second record, odd ones the first.
    pcall<void>(exec, VQWF_EXEC_SETEVENTCALLBACK, sets % 2 == 0 ? &second.base : &first.base);
    std::this_thread::yield();
  }
  ASSERT_TRUE(done.waitFor(1));
  EXPECT_EQ(done.success, 1);
  // Either record may get an event, so only the sum is fixed: 4 nodes times 300 raises is 1200,
  // with none lost or doubled by the change of record.
  EXPECT_EQ(first.seen + second.seen, nodeCount * raises);
  EXPECT_EQ(first.mixed + second.mixed, 0) << "an event handle showed another thread's event";
}

TEST_F(PlainExec, JobInputsTextSetsJobVariablesOfTypeZero) {
  // The quote is left open. The text is refused as a whole: no variable is set, as the count below
  // shows.
  EXPECT_EQ(pcall(exec, VQWF_EXEC_SETJOBINPUTSTEXT, "a=\"open"), -1);
  EXPECT_EQ(execReports(), (std::vector<std::string>{"Failed to parse job inputs."}));
  EXPECT_EQ(jobVariableCount(), 0);

  EXPECT_EQ(pcall(exec, VQWF_EXEC_SETJOBINPUTSTEXT, "a=1 b=2"), 0);
  EXPECT_EQ(jobVariableCount(), 2);
  const char* value = nullptr;
  int type = 9, failed = 0;
  EXPECT_EQ(pcall(exec, VQWF_EXEC_GETJOBVARIABLE, "b", &value, &type, &failed), 0);
  EXPECT_STREQ(value, "2");
  EXPECT_EQ(type, 0);
  EXPECT_EQ(failed, 0);
  const char* name = nullptr;
  EXPECT_EQ(pcall(exec, VQWF_EXEC_GETJOBVARIABLEAT, 0, &name, &value, &type), 0);
  // Both texts are held at the same time; in a shared buffer the value would overwrite the name.
  EXPECT_NE((const void*)name, (const void*)value) << "one buffer each";
  EXPECT_STREQ(name, "a");
  EXPECT_STREQ(value, "1");
  EXPECT_EQ(type, 0);
  EXPECT_EQ(pcall(exec, VQWF_EXEC_GETJOBVARIABLEAT, 1, &name, &value, &type), 0);
  EXPECT_STREQ(name, "b");

  /* a missing variable: failed 1 and the execution's text */
  reports.clear();
  EXPECT_EQ(pcall(exec, VQWF_EXEC_GETJOBVARIABLE, "none", &value, &type, &failed), -1);
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(execReports(), (std::vector<std::string>{"Job variable none not found"}));
  /* typed variables convert both ways */
  EXPECT_EQ(pcall(exec, VQWF_EXEC_SETJOBVARIABLE, "t", "x", 0), 0);
  EXPECT_EQ(pcall(exec, VQWF_EXEC_INITJOBVARIABLES), 0);
}

/* A host cursor of two columns and four rows whose next fails on the row
** given (-1: never). */
struct HostRows {
  // Must stay the first member: self() casts the cursor pointer straight back to the struct.
  vqwf_host_cursor base{table};
  // Row -1 stands before the first row. With failAt at -1 next never fails, since row + 1 is at
  // least 0.
  int row = -1, failAt = -1;
  static HostRows* self(vqwf_host_cursor* c) { return reinterpret_cast<HostRows*>(c); }
  static int one(vqwf_host_cursor*) { return 1; }
  static int columnName(vqwf_host_cursor*, int index, const char** text) {
    *text = index == 0 ? "ID" : "NAME";
    return 0;
  }
  static const char* lastError(vqwf_host_cursor*) { return "the host's rows broke"; }
  static int columnCount(vqwf_host_cursor*) { return 2; }
  static int rowCount(vqwf_host_cursor*) { return 4; }
  static int value(vqwf_host_cursor* c, int column, const char** text) {
    // The text is valid until the next value() on the same thread, so a reader has to copy it
    // before asking for another cell.
    static thread_local std::string cell;
    cell = (column == 0 ? "id" : "name") + std::to_string(self(c)->row);
    *text = cell.c_str();
    return 0;
  }
  static int next(vqwf_host_cursor* c) {
    HostRows* h = self(c);
    // Fails without moving: with failAt 2, rows 0 and 1 are given, then row stays 1 and a repeated
    // call fails again.
    if (h->row + 1 == h->failAt) return -1;
    // 0 means a row is there and 1 means the end, reached when row becomes 4.
    return ++h->row < 4 ? 0 : 1;
  }
  static int reset(vqwf_host_cursor* c) { return self(c)->row = -1, 0; }
  // Entries are found by position, so the order is the interface: 4 column name, 5 last error, 6
  // column count, 7 row count, 8 value, 10 next and 13 reset. The remaining slots just answer 1.
  static inline const vqwf_entry table[14] = {
      reinterpret_cast<vqwf_entry>(&one),         reinterpret_cast<vqwf_entry>(&one),
      reinterpret_cast<vqwf_entry>(&one),         reinterpret_cast<vqwf_entry>(&one),
      reinterpret_cast<vqwf_entry>(&columnName),  reinterpret_cast<vqwf_entry>(&lastError),
      reinterpret_cast<vqwf_entry>(&columnCount), reinterpret_cast<vqwf_entry>(&rowCount),
      reinterpret_cast<vqwf_entry>(&value),       reinterpret_cast<vqwf_entry>(&one),
      reinterpret_cast<vqwf_entry>(&next),        reinterpret_cast<vqwf_entry>(&one),
      reinterpret_cast<vqwf_entry>(&one),         reinterpret_cast<vqwf_entry>(&reset)};
};

TEST_F(PlainExec, GlobalWorkTablesFromHostRowsAndTheirView) {
  EXPECT_EQ(pcall<vqwf_cursor*>(exec, VQWF_EXEC_OPENGLOBALWORKTABLE, "WT_NONE"), nullptr);
  ASSERT_EQ(execReports().size(), 1u);
  EXPECT_NE(execReports()[0], "");

  HostRows rows;
  ASSERT_EQ(pcall(exec, VQWF_EXEC_SETJOBVARIABLES, "CUSTOMERS", &rows.base), 0);
  const char* table = nullptr;
  int type = 0, failed = 0;
  ASSERT_EQ(pcall(exec, VQWF_EXEC_GETJOBVARIABLE, "CUSTOMERS", &table, &type, &failed), 0);
  EXPECT_EQ(type, 2) << "a table";
  std::string name = table;
  // The variable's value may carry the prefix "vqwt:". The view is opened with the bare name,
  // while the text call further down takes the value as it is.
  if (name.rfind("vqwt:", 0) == 0) name = name.substr(5);

  vqwf_cursor* view = pcall<vqwf_cursor*>(exec, VQWF_EXEC_OPENGLOBALWORKTABLE, name.c_str());
  ASSERT_NE(view, nullptr) << (reports.empty() ? "" : reports.back());
  EXPECT_EQ(pcall(view, VQWF_CURSOR_GETCOLUMNCOUNT), 2);
  EXPECT_EQ(pcall(view, VQWF_CURSOR_GETROWCOUNT), 4);
  for (int slot : {0, 1, 2, 3, 9, 12}) EXPECT_EQ(pcall(view, slot), 1) << slot;
  std::string seen;
  const char* cell = nullptr;
  pcall(view, VQWF_CURSOR_GETCOLUMNNAME, 1, &cell);
  seen += std::string(cell) + ":";
  while (pcall(view, VQWF_CURSOR_NEXT) == 0) {
    pcall(view, VQWF_CURSOR_GETVALUE, 0, &cell);
    seen += std::string(cell) + ",";
  }
  // Column indexes start at 0, so index 1 names the second column, NAME.
  EXPECT_EQ(seen, "NAME:id0,id1,id2,id3,");
  EXPECT_EQ(pcall(view, VQWF_CURSOR_RESET), 0);
  // After a reset the cursor stands before the first row again, so a next is needed before a value
  // can be read.
  EXPECT_EQ(pcall(view, VQWF_CURSOR_NEXT), 0);
  pcall(view, VQWF_CURSOR_GETVALUE, 1, &cell);
  EXPECT_STREQ(cell, "name0");
  pcall<void>(view, VQWF_CURSOR_RELEASE);

  /* the table as bean text, at most 2 of its 4 rows */
  const char* beans = nullptr;
  int length = 0;
  ASSERT_EQ(pcall(exec, VQWF_EXEC_OPENWORKTABLETEXT, table, 0, 2, &beans, &length), 0)
      << (reports.empty() ? "" : reports.back());
  std::string text = beans;
  EXPECT_EQ((size_t)length, text.size());
  EXPECT_NE(text.find("<value>ID</value><value>NAME</value>"), std::string::npos);
  // The second closing list tag directly after id1 shows that the rows end there.
  EXPECT_NE(text.find("<list><value>id0</value><value>name0</value></list>"
                      "<list><value>id1</value><value>name1</value></list></list>"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("id2"), std::string::npos);

  /* a host cursor whose next fails in the middle ends the rows there, as
  ** the work-table copy treats a failing cursor; the host cursor is only
  ** read during the call */
  reports.clear();
  HostRows broken;
  // Rows 0 and 1 are delivered before the failure.
  broken.failAt = 2;
  EXPECT_EQ(pcall(exec, VQWF_EXEC_SETJOBVARIABLES, "BROKEN", &broken.base), 0);
  ASSERT_EQ(pcall(exec, VQWF_EXEC_GETJOBVARIABLE, "BROKEN", &table, &type, &failed), 0);
  name = strncmp(table, "vqwt:", 5) == 0 ? table + 5 : table;
  view = pcall<vqwf_cursor*>(exec, VQWF_EXEC_OPENGLOBALWORKTABLE, name.c_str());
  ASSERT_NE(view, nullptr);
  // The host cursor's own row count still says 4, so the 2 comes from the rows really copied.
  EXPECT_EQ(pcall(view, VQWF_CURSOR_GETROWCOUNT), 2) << "the rows before the failure";
  pcall<void>(view, VQWF_CURSOR_RELEASE);
  // Neither the return code nor a report tells of the shortened copy; here the row count alone
  // shows it.
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(pcall(exec, VQWF_EXEC_REMOVEGLOBALWORKTABLE, "CUSTOMERS"), 0);
}

TEST_F(PlainExec, NodeVariablesAfterARun) {
  node("TEST_INPROC", "setter", {{"SET", "x=1;y=2"}, {"PUBLIC", "*"}});
  EXPECT_EQ(runToEnd(), 3);
  int count = -1;
  ASSERT_EQ(pcall(exec, VQWF_EXEC_GETNODEVARIABLECOUNT, &count), 0);
  // There are more rows than the two that were set, so the test searches for them and relies on no
  // position.
  ASSERT_GT(count, 2);
  std::vector<std::string> rows;
  for (int i = 0; i < count; i++) {
    const char *node = nullptr, *instance = nullptr, *name = nullptr, *value = nullptr;
    ASSERT_EQ(pcall(exec, VQWF_EXEC_GETNODEVARIABLEAT, i, &node, &instance, &name, &value), 0);
    rows.push_back(std::string(node) + "|" + instance + "|" + name + "|" + value);
  }
  EXPECT_NE(std::find(rows.begin(), rows.end(), "setter|0|x|1"), rows.end());
  EXPECT_NE(std::find(rows.begin(), rows.end(), "setter|0|y|2"), rows.end());
  /* a row after the last one fails with the cursor's text */
  const char *a, *b, *c, *d;
  // Valid indexes run from 0 to count - 1, so count is the first one outside. The outputs are not
  // read after the failure.
  EXPECT_EQ(pcall(exec, VQWF_EXEC_GETNODEVARIABLEAT, count, &a, &b, &c, &d), -1);
}

TEST_F(PlainExec, BadArgumentsAreRefusedWithReports) {
  /* terminate of an idle execution with an unknown mode */
  EXPECT_EQ(pcall(exec, VQWF_EXEC_TERMINATE, 7), 0);
  /* state-file modes out of range: the calls answer and report, never crash */
  for (int mode : {-1, 9}) {
    const char* path = nullptr;
    reports.clear();
    int opened = pcall(exec, VQWF_EXEC_OPENSTATEFILE, home.c_str(), "tag", "d", mode, &path);
    int created = pcall(exec, VQWF_EXEC_CREATESTATEFILE, home.c_str(), "job", "d", mode);
    // Whether these modes succeed is left open; a non-zero answer must come with a report.
    if (opened != 0 || created != 0) { EXPECT_FALSE(execReports().empty()) << mode; }
  }
  reports.clear();
  const char* text = nullptr;
  int length = 0;
  EXPECT_EQ(pcall(exec, VQWF_EXEC_OPENWORKTABLETEXT, "vqwt:WT_NONE", 0, 2, &text, &length), -1);
  EXPECT_EQ(execReports().size(), 1u);
  /* a node handle that wraps nothing passes no node */
  int notFound = 0;
  // An unknown id still yields a handle, one without a node, and it has to be released like any
  // other.
  vqwf_handle* none = pcall<vqwf_handle*>(job, VQWF_JOB_FINDNODE, "nothing", &notFound);
  // Drops whatever the search reported, so that the count below belongs to the add alone.
  reports.clear();
  EXPECT_EQ(pcall(exec, VQWF_EXEC_ADDNODE, none, 1, 1), -1);
  EXPECT_EQ(execReports().size(), 1u);
  pcall<void>(none, VQWF_JOBNODE_RELEASE);
  /* the reserved slot does nothing */
  pcall<void>(exec, VQWF_EXEC_RESERVED2);
}

TEST_F(PlainExec, FailuresGoToTheExecutionJobAndEngineSinks) {
  reports.clear();
  EXPECT_EQ(pcall(exec, VQWF_EXEC_STEPONE), -1) << "nothing is held";
  // Must stop the test on a different count, as the three entries are indexed below. One failure
  // passes from the execution's sink to the job's and then the engine's.
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(reports[0].substr(0, 5), "exec:");
  EXPECT_EQ(reports[1].substr(0, 4), "job:");
  EXPECT_EQ(reports[2].substr(0, 7), "engine:");
}

}  // namespace
