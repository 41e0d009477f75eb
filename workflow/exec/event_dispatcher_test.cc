/* The event dispatcher on its own: numbering, buffers and the overflow
** store on a real SQLite file, look-ups, the DATA encoding, clear, and
** the event object's views. */
#include "event_dispatcher.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../testing/job_fixture.h"
#include "logcore.h"
#include "sqlitewrap.h"
#include "we_event.h"
#include "we_exec.h"
#include "we_execnode.h"
#include "job_locks.h"

namespace {

// Fixture for driving the dispatcher that belongs to a real execution: SetUp takes the WEExecImpl
// from the job and every helper goes through exec->eventDispatcher. A test that needs small
// buffers calls sizes() before its first post.
class Dispatcher : public JobFixture {
 protected:
  void SetUp() override {
    JobFixture::SetUp();
    logPath = home + "/events.log";
    ASSERT_EQ(vq_log_open(logPath.c_str()), 0);
    // The renumbering lines that NumbersEventsWithoutGaps searches for are debug lines, so the
    // level is lowered before anything is posted.
    vq_log_set_level(vq_log_get_logger("VQ.WorkFlow.EventDispatch"), 1);
    exec = job->getExecImpl(&ctx);
    ASSERT_NE(exec, nullptr);
  }
  void TearDown() override {
    // The options are shared by the whole process. Left set, they would give a later test tiny
    // buffers where it counts on the defaults.
    for (const char* key : {"FLOWRUN/EVENT_BUFFER_SIZE", "FLOWRUN/EVENT_BUFFER_COUNT"})
      vqb_cfg_unset(vqbGetConfigOptions(), key);
    JobFixture::TearDown();
  }
  // init() is what reads the two options, so they are set first and the dispatcher is initialised
  // again. A failing ASSERT here leaves only this helper; the calling test runs on.
  void sizes(const char* size, const char* count) {
    vqb_cfg_set(vqbGetConfigOptions(), "FLOWRUN/EVENT_BUFFER_SIZE", size, nullptr, 0);
    vqb_cfg_set(vqbGetConfigOptions(), "FLOWRUN/EVENT_BUFFER_COUNT", count, nullptr, 0);
    ASSERT_TRUE(events().init(exec));
  }
  EventDispatcher& events() { return exec->eventDispatcher; }
  // An id of -1 leaves the numbering to the dispatcher; any other id plays the saved id of a
  // restore. Id and value are set before postEvent, which takes ownership of the event.
  int64_t post(const char* name, int64_t id = -1, const char* value = nullptr) {
    WEEventImpl* event = exec->newEvent(name, "src", 0, "TEST_INPROC");
    event->eventId = id;
    if (value != nullptr) event->setValue("V", value);
    return events().postEvent(event);
  }
  /* The name of the event at id, read back through findEvent. */
  std::string at(int64_t id) {
    // The name is copied while the lock is held, because the event stays the dispatcher's and its
    // buffer may be spilled afterwards. With no criteria the first event scanned matches, so the
    // answer is the event at id itself, unless a clear dropped it.
    events().lockEvents();
    int64_t cursor = id;
    WEEventImpl* found = events().findEvent(&cursor, nullptr, nullptr, nullptr);
    std::string name = found != nullptr ? found->name.str() : "(none)";
    events().unlockEvents();
    return name;
  }
  std::string logText() {
    std::ifstream in(logPath);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }

  std::string logPath;
  WEExecImpl* exec = nullptr;
};

TEST(EventData, EncodesAsGivenAndEscapesOnlyBelAndEsc) {
  WEEventValues two = {{"a", "1"}, {"b", "2"}};
  // The literals are split because a hex escape swallows every hex digit after it: "\x071" would
  // be read as one escape, not as BEL followed by 1.
  EXPECT_EQ(encodeEventData(two).str(), "a\x07" "1\x07" "b\x07" "2");
  EXPECT_EQ(encodeEventData({}).str(), "");
  WEEventValues odd = {{"n\x07m", "v\x1b" "w\x07"}};
  // BEL in the name becomes ESC a, the bare BEL after m separates name from value, and in the
  // value ESC doubles while the last BEL becomes ESC a.
  EXPECT_EQ(encodeEventData(odd).str(), "n\x1b" "am\x07v\x1b\x1bw\x1b" "a");
  EXPECT_EQ(decodeEventData(encodeEventData(odd).c_str()), odd);
  struct {
    const char* text;
    WEEventValues values;
  } cases[] = {
      {"plain", {{"", "plain"}}},
      {"", {}},
      {"a\x07" "1\x07" "b", {{"a", "1"}, {"b", ""}}},
      {"\x07", {{"", ""}}},
      {"a\x07\x07" "b\x07" "2", {{"a", ""}, {"b", "2"}}},
      {"x\x1bz", {{"", "x\x1bz"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(decodeEventData(c.text), c.values) << c.text;
}

TEST_F(Dispatcher, NumbersEventsWithoutGaps) {
  // The first event may start the sequence at any saved id, here 5. After that only the next id is
  // kept: the second 6 becomes 7, and 9 would leave a gap, so it becomes 8.
  EXPECT_EQ(post("a", 5), 5);
  EXPECT_EQ(post("b", 6), 6);
  EXPECT_EQ(post("c", 6), 7);
  EXPECT_EQ(post("d", 9), 8);
  std::string log = logText();
  EXPECT_NE(log.find("Event Id(6) smaller then next valid id(7), Id renumberd(7)"), std::string::npos) << log;
  EXPECT_NE(log.find("Ordered sequence required, Event Id(9) > next valid id, Id renumberd(8)"), std::string::npos);
  EXPECT_EQ(at(7), "c");
  EXPECT_EQ(events().firstId, 5);
}

TEST_F(Dispatcher, SpillsToTheStoreAndLoadsBack) {
  // Two events a buffer and one full buffer: after five posts ids 0 and 1 are in the store, 2 and
  // 3 in the full buffer, and 4 in the current one.
  sizes("2", "1");
  for (const char* name : {"e0", "e1", "e2", "e3", "e4"}) post(name, -1, "\x07value\x1b");
  EXPECT_EQ(events().current->events.size(), 1u);
  ASSERT_EQ(events().full.size(), 1u);
  EXPECT_EQ(events().full[0]->firstId, 2);
  ASSERT_NE(events().store, nullptr);
  struct stat sb;
  // A copy of the path, needed to look for the file again after clear() has deleted it.
  std::string store = events().storePath;
  ASSERT_EQ(stat(store.c_str(), &sb), 0);
  EXPECT_EQ(sb.st_mode & 0777, 0600u);
  EXPECT_EQ(store.rfind(home + "/", 0), 0u) << store;
  /* id 0 comes back from the store with its values intact */
  events().lockEvents();
  int64_t cursor = 0;
  WEEventImpl* first = events().findEvent(&cursor, nullptr, nullptr, nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->name.str(), "e0");
  EXPECT_EQ(first->values.find(VqbString("V"))->str(), "\x07value\x1b");
  EXPECT_EQ(first->sourceType.str(), "TEST_INPROC");
  EXPECT_EQ(cursor, 1);
  /* a named search stays within one buffer: 1 is passed, 2 is elsewhere */
  cursor = 0;
  // The scan covers ids 0 and 1 and leaves the cursor at 2, so a caller finds e2 by calling again
  // with the same cursor.
  EXPECT_EQ(events().findEvent(&cursor, "e2", nullptr, nullptr), nullptr);
  EXPECT_EQ(cursor, 2);
  EXPECT_NE(events().findEvent(&cursor, "e2", nullptr, nullptr), nullptr);
  cursor = 9;
  EXPECT_EQ(events().findEvent(&cursor, nullptr, nullptr, nullptr), nullptr);
  events().unlockEvents();
  EXPECT_EQ(at(1), "e1");
  EXPECT_EQ(at(4), "e4");

  events().clear();
  EXPECT_EQ(stat(store.c_str(), &sb), -1) << "the store is deleted";
  EXPECT_EQ(post("after"), 5);
  EXPECT_EQ(at(5), "after");
  /* a sink that starts again at 0 reads on from the first event kept */
  EXPECT_EQ(at(0), "after");
}

TEST_F(Dispatcher, AFailingStoreKeepsTheEventsInMemory) {
  sizes("2", "1");
  for (int i = 0; i < 5; i++) post("e", -1, "v");
  ASSERT_NE(events().store, nullptr);
  // query_only makes SQLite refuse writes but still answer reads, so ids 0 and 1, spilled before
  // this, can still be loaded while each new spill fails.
  ASSERT_TRUE(events().store->execute("PRAGMA query_only = 1"));
  for (int i = 5; i < 12; i++) post(i % 2 ? "odd" : "even", -1, "\x07\x1b");
  std::string log = logText();
  EXPECT_NE(log.find("Event overflow store failed, keeping 2 events in memory: "), std::string::npos) << log;
  EXPECT_GT(events().full.size(), 1u);
  for (int64_t id = 0; id < 12; id++) EXPECT_NE(at(id), "(none)") << id;
  /* the store works again: the next spill goes through */
  ASSERT_TRUE(events().store->execute("PRAGMA query_only = 0"));
  for (int i = 12; i < 16; i++) post("late");
  for (int64_t id = 0; id < 16; id++) EXPECT_NE(at(id), "(none)") << id;
}

TEST_F(Dispatcher, BadSizesFallBackToTheDefaults) {
  for (const char* text : {"0", "-1", "x"}) {
    sizes(text, text);
    EXPECT_EQ(events().bufferSize, 10000) << text;
    EXPECT_EQ(events().bufferCount, 10) << text;
  }
  // The smallest sizes: every event fills a buffer, so after six posts ids 0 to 3 are in the store
  // and each must come back as a block of one.
  sizes("1", "1");
  EXPECT_EQ(events().bufferSize, 1);
  for (int i = 0; i < 6; i++) post("one");
  for (int64_t id = 0; id < 6; id++) EXPECT_EQ(at(id), "one") << id;
}

/* Many events with the default buffers (400,000: a million takes about
** 30 s under the sanitizers, and the bound is reached after 110,000):
** memory never holds more than the bound, the buffer a lagging sink still
** needs is never the one spilled, and every event comes back, from memory
** or from the store. */
TEST_F(Dispatcher, ManyEventsStayWithinTheBound) {
  ASSERT_TRUE(events().init(exec));
  ASSERT_EQ(events().bufferSize, 10000);
  ASSERT_EQ(events().bufferCount, 10);
  WEJobNodeImpl* sinkNode = node("EVENTSINK", "lagging");
  WEExecNodeImpl* sink = nullptr;
  {
    JobLockScope hold(job);
    ASSERT_TRUE(exec->createExecNodes(&ctx, sinkNode, 1)) << ctx.message.c_str();
    sink = sinkNode->execNodes[0];
    // Position 15000 lies in the buffer of ids 10000 to 19999, which chooseVictim must therefore
    // pass over.
    sink->setPluginVariable("_LAST_SEEN", "15000", 0, true, false);
  }
  events().lockEvents();
  exec->eventSinks.push_back(sink);
  events().unlockEvents();

  const int64_t total = 400000;
  size_t most = 0;
  char number[32];
  for (int64_t i = 0; i < total; i++) {
    WEEventImpl* event = exec->newEvent(i % 7 == 0 ? "seventh" : "e", "src", 0, "TEST_INPROC");
    snprintf(number, sizeof number, "%lld", (long long)i);
    event->setValue("I", number);
    ASSERT_EQ(events().postEvent(event), i);
    most = std::max(most, events().full.size());
  }
  EXPECT_LE(most, 10u);
  // 400,000 events fill exactly 40 buffers. A filled buffer stays current until the next post, so
  // the last 10,000 are still here and not in full.
  EXPECT_EQ(events().current->count, 10000);
  EXPECT_EQ(events().eventCount, total);
  ASSERT_NE(events().store, nullptr);
  /* the sink's buffer (ids 10000..19999) stayed in memory all along */
  auto pinned = events().byFirstId.find(10000);
  ASSERT_NE(pinned, events().byFirstId.end());
  EXPECT_FALSE(pinned->second->fromStore);
  EXPECT_EQ(pinned->second->count, 10000);

  events().lockEvents();
  // The ids sit on the edges of blocks: 0 and 9999 bound the first, 389999 ends the last full
  // buffer, 390000 and 399999 bound the current one. 15000 is in the sink's buffer.
  for (int64_t id : {(int64_t)0, (int64_t)9999, (int64_t)15000, (int64_t)123457, (int64_t)250000,
                     total - 10001, total - 10000, total - 1}) {
    int64_t cursor = id;
    WEEventImpl* found = events().findEvent(&cursor, nullptr, nullptr, nullptr);
    ASSERT_NE(found, nullptr) << id;
    EXPECT_EQ(found->eventId, id);
    EXPECT_EQ(found->values.find(VqbString("I"))->str(), std::to_string(id));
    EXPECT_EQ(cursor, id + 1);
    EXPECT_LE(events().full.size(), 10u) << "a reload spills first";
  }
  /* a named search from a spilled block reads within that block only */
  int64_t cursor = 300001;
  WEEventImpl* seventh = events().findEvent(&cursor, "seventh", nullptr, nullptr);
  ASSERT_NE(seventh, nullptr);
  EXPECT_EQ(seventh->eventId, 300006);
  cursor = total;
  EXPECT_EQ(events().findEvent(&cursor, nullptr, nullptr, nullptr), nullptr);
  exec->eventSinks.clear();
  events().unlockEvents();
}

/* Names and values of a megabyte, with BEL and ESC in them, survive the
** store, and so do the source fields beside them. */
TEST_F(Dispatcher, MegabyteNamesAndValuesSurviveTheStore) {
  sizes("1", "1");
  std::string big(1 << 20, 'n');
  // The step is odd, so i alternates between even and odd and both special characters occur: ESC
  // at 0, BEL at 4099, and so on.
  for (size_t i = 0; i < big.size(); i += 4099) big[i] = i % 2 ? '\x07' : '\x1b';
  std::string value(1 << 20, 'v');
  for (size_t i = 0; i < value.size(); i += 997) value[i] = i % 3 ? '\x1b' : '\x07';
  WEEventImpl* event = exec->newEvent(big.c_str(), "src", 3, "TEST_INPROC");
  event->setValue(big.c_str(), value.c_str());
  event->setValue("small", "");
  // The empty value followed by an empty name puts three BELs in a row after "small", so decoding
  // must keep empty parts in place to get three pairs back.
  event->setValue("", value.c_str());
  events().postEvent(event);
  for (int i = 0; i < 3; i++) post("later"); /* id 0 is spilled */
  ASSERT_NE(events().store, nullptr);
  // Makes sure id 0 has really left memory; otherwise the look-up below would not test the store.
  ASSERT_TRUE(events().full.empty() || events().full[0]->firstId != 0);

  events().lockEvents();
  int64_t cursor = 0;
  WEEventImpl* back = events().findEvent(&cursor, big.c_str(), "src", "TEST_INPROC");
  ASSERT_NE(back, nullptr);
  // With room for one full buffer, loading id 0 had to spill the one in memory first, so only the
  // reloaded block is left.
  EXPECT_TRUE(events().full.size() == 1 && events().full[0]->fromStore);
  EXPECT_EQ(back->name.str(), big);
  EXPECT_EQ(back->sourceInstance, 3);
  ASSERT_EQ(back->values.count(), 3u);
  EXPECT_EQ(back->values.keyAt(0).str(), big);
  EXPECT_EQ(back->values.valueAt(0).str(), value);
  EXPECT_EQ(back->values.keyAt(1).str(), "small");
  EXPECT_EQ(back->values.valueAt(1).str(), "");
  EXPECT_EQ(back->values.keyAt(2).str(), "");
  EXPECT_EQ(back->values.valueAt(2).str(), value);
  events().unlockEvents();
}

}  // namespace
