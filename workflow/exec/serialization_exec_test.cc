/* The execution state in the job document: what a snapshot writes (events,
** contexts, exec nodes, sub-jobs) and what a read in mode 2 restores. */
#include "wf_upper.h"

#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "../testing/run_fixture.h"
#include "domxml.h"
#include "exec_context.h"
#include "serialization.h"
#include "we_event.h"

namespace {

// Fixture for round trips: a test builds or runs a job, takes its snapshot as text, may edit that
// text, and reads it back as a second, separate job that the test must release.
class Snapshot : public RunFixture {
 protected:
  // Takes the snapshot of the given job, or of the fixture's job when none is given. A failure is
  // reported with its message, but the test goes on with whatever text there is.
  std::string snapshot(WEJobImpl* of = nullptr) {
    WECallCtx call;
    VqbString text;
    EXPECT_TRUE(execOf(of != nullptr ? of : job)->snapshotToXml(&call, &text)) << call.message.c_str();
    return text.str();
  }
  /* The document read back as a job in mode 2, or null with the reason in
  ** failure. */
  WEJobImpl* read(const std::string& text, std::string* failure = nullptr) {
    WEJob* made = engine->convertJob(text.c_str(), nullptr);
    if (made == nullptr && failure != nullptr) *failure = engine->getLastError().str();
    return static_cast<WEJobImpl*>(made);
  }
  /* The first element of that name in the document. */
  static VqDomNode find(VqDom& dom, const char* name) {
    // New children go to the front and nodes are taken from the back, so the search runs level by
    // level. An element of the outer job is found before one of the same name nested deeper.
    // Without a match the result is a null node.
    std::vector<VqDomNode> todo{dom.getRoot()};
    while (!todo.empty()) {
      VqDomNode n = todo.back();
      todo.pop_back();
      if (n.getName() == VqbString(name)) return n;
      for (VqDomNode c = n.getFirstChild(); !c.null(); c = c.getNextSibling()) todo.insert(todo.begin(), c);
    }
    return VqDomNode();
  }
  static int children(const VqDomNode& n, const char* name) {
    int count = 0;
    // Counts direct children only; each comparison adds 0 or 1.
    for (VqDomNode c = n.getFirstChild(); !c.null(); c = c.getNextSibling()) count += c.getName() == VqbString(name);
    return count;
  }
  // Posts n events named E0 to E(n-1), each with one value. The numbering starts at E0 on every
  // call.
  void postEvents(int n) {
    WEExecImpl* exec = execOf(job);
    for (int i = 0; i < n; i++) {
      WEEventImpl* event = exec->newEvent(("E" + std::to_string(i)).c_str(), "src", 0, "TEST_INPROC");
      event->setValue("k", "v");
      exec->eventDispatcher.postEvent(event);
    }
  }
  /* A completed run of a chain a -> b. */
  void ranChain() {
    WEJobNodeImpl* a = node("TEST_INPROC", "a", {{"SET", "OUT=1"}});
    WEJobNodeImpl* b = node("TEST_INPROC", "b");
    link(a, b);
    // State 3 is the end of the run that the tests below build on. The assertion leaves only this
    // helper, not the test that called it.
    ASSERT_EQ(runToEnd(), 3u) << lastMessage;
  }
};

// Checks both sides of the limit. With 50 events all are written from index 0; with 51 the start
// is 51 - 50 = 1, so E0 is dropped and E1 comes first. With none, the events element is still
// there, with 0 and 0.
TEST_F(Snapshot, AtMostTheFiftyNewestEventsAreWritten) {
  struct {
    int posted;
    const char* start;
    const char* end;
    int written;
    const char* first;
  } cases[] = {{0, "0", "0", 0, ""}, {50, "0", "50", 50, "E0"}, {51, "1", "51", 50, "E1"}};
  for (auto& c : cases) {
    // Each case needs an empty event store, so the job of the fixture or of the previous case is
    // replaced by a new one.
    if (job != nullptr) job->release();
    job = newJob();
    postEvents(c.posted);
    VqDom dom;
    ASSERT_TRUE(dom.loadXML(snapshot().c_str()));
    VqDomNode events = find(dom, "events");
    ASSERT_FALSE(events.null());
    EXPECT_EQ(events.getAttributeValue("startidx").str(), c.start) << c.posted;
    EXPECT_EQ(events.getAttributeValue("endidx").str(), c.end) << c.posted;
    EXPECT_EQ(children(events, "event"), c.written) << c.posted;
    if (c.written > 0) { EXPECT_EQ(events.getFirstChild().getAttributeValue("name").str(), c.first); }
  }
}

TEST_F(Snapshot, AnIdleJobWritesEmptySectionsAndNodesWithoutExecNodes) {
  // The node is never run, so it has no exec nodes: the count is written as 0 and the execnodes
  // list is left out, while the contexts and exec__tlf elements are present even when empty.
  node("TEST_INPROC", "lonely");
  VqDom dom;
  ASSERT_TRUE(dom.loadXML(snapshot().c_str()));
  VqDomNode contexts = find(dom, "contexts");
  ASSERT_FALSE(contexts.null());
  EXPECT_TRUE(contexts.getFirstChild().null());
  VqDomNode lonely = find(dom, "node");
  EXPECT_EQ(lonely.getAttributeValue("execnodecount").str(), "0");
  EXPECT_EQ(children(lonely, "execnodes"), 0);
  EXPECT_FALSE(find(dom, "exec__tlf").null());
  VqDomNode job = find(dom, "job");
  EXPECT_EQ(job.getAttributeValue("execstate").str(), "0");
  EXPECT_EQ(job.getAttributeValue("execsinglestepmode").str(), "0");
}

TEST_F(Snapshot, ARunningSnapshotRestoresEveryExecNodeAnEndedOneOnlyEndedNodes) {
  ranChain();
  std::string text = snapshot();
  /* b as if it had been running when the snapshot was taken */
  std::string running = std::regex_replace(text, std::regex("execstate=\"3\""), "execstate=\"1\"");
  // Finds b's element first, so that the next search for state="4" hits b's exec node and not the
  // one of a. The replaced text is 9 characters long, the same as its replacement.
  size_t at = running.find("<node id=\"b\"");
  ASSERT_NE(at, std::string::npos);
  size_t state = running.find("state=\"4\"", at);
  running.replace(state, 9, "state=\"2\"");
  // Only the job's state differs between the two texts; b stays in state 2 in both. What happens
  // to b on reading thus depends on the job's state alone.
  std::string ended = std::regex_replace(running, std::regex("execstate=\"1\""), "execstate=\"3\"");

  WEJobImpl* resumed = read(running);
  ASSERT_NE(resumed, nullptr) << engine->getLastError().c_str();
  EXPECT_TRUE(execOf(resumed)->restoredRunning) << "marked as a loaded snapshot";
  EXPECT_EQ(execOf(resumed)->state, 1u);
  ASSERT_EQ(resumed->findNodeNoLock("b")->execNodes.size(), 1u);
  EXPECT_EQ(resumed->findNodeNoLock("b")->execNodes[0]->state, 2u);
  // A variable of a's exec node shows that the values come back too, not just the states.
  EXPECT_EQ(resumed->findNodeNoLock("a")->execNodes[0]->getPluginVariable("OUT", nullptr, nullptr).str(), "1");
  resumed->release();

  WEJobImpl* over = read(ended);
  ASSERT_NE(over, nullptr) << engine->getLastError().c_str();
  EXPECT_FALSE(execOf(over)->restoredRunning);
  // a had ended in state 4 and is kept, whereas b in state 2 is skipped and its slot is never
  // made.
  EXPECT_EQ(over->findNodeNoLock("a")->execNodes.size(), 1u);
  EXPECT_EQ(over->findNodeNoLock("b")->execNodes.size(), 0u) << "a node that had not ended is not restored";
  over->release();
}

TEST_F(Snapshot, ContextsComeBackAtTheirNodesParentsFirst) {
  ranChain();
  std::string text = snapshot();
  // The root id is in lower case here on purpose of the match: node_of accepts it in any case,
  // while the writer puts it in upper case.
  const std::string root = "<context nodeid=\"__tlf\" nodeinstanceid=\"0\" parentnodeid=\"\" "
                           "parentnodeinstanceid=\"\" state=\"0\" movetype=\"0\" childmovetype=\"0\"/>";
  const std::string child = "<context nodeid=\"a\" nodeinstanceid=\"0\" parentnodeid=\"__TLF\" "
                            "parentnodeinstanceid=\"0\" state=\"0\" movetype=\"1\" childmovetype=\"0\"/>";
  // The finished run has no contexts left, so the snapshot holds the empty element, 11 characters
  // long, and the two contexts are put in its place.
  size_t at = text.find("<contexts/>");
  ASSERT_NE(at, std::string::npos) << text;
  std::string ordered = text, reversed = text;
  ordered.replace(at, 11, "<contexts>" + root + child + "</contexts>");
  reversed.replace(at, 11, "<contexts>" + child + root + "</contexts>");

  WEJobImpl* placed = read(ordered);
  ASSERT_NE(placed, nullptr) << engine->getLastError().c_str();
  WEExecImpl* exec = execOf(placed);
  ASSERT_EQ(exec->contexts.size(), 2u);
  EXPECT_EQ(exec->contexts[0]->node, placed->rootNode()->execNodes[0]);
  // The child's parent must be the very context created from the first element, found through the
  // root's exec node.
  EXPECT_EQ(exec->contexts[1]->parent, exec->contexts[0]);
  EXPECT_EQ(exec->contexts[1]->moveType, 1u);
  EXPECT_EQ(exec->contexts[1]->stateFile, nullptr);
  /* written again, the contexts keep their order and parents */
  std::string again = snapshot(placed);
  EXPECT_NE(again.find("parentnodeid=\"__TLF\""), std::string::npos);
  placed->release();

  std::string failure;
  // The root's exec node exists at this point, but its context element comes second, so the child
  // finds no context to hang on.
  EXPECT_EQ(read(reversed, &failure), nullptr);
  EXPECT_EQ(failure, "Parent exec node missing execution context");
}

// The same round trip through a file: saveSnapshot writes it, and loadJob has to restore the
// execution along with the job.
TEST_F(Snapshot, ASavedSnapshotLoadsAsAJobWithItsExecution) {
  ranChain();
  std::string path = home + "/snapshot.xml";
  WECallCtx call;
  ASSERT_TRUE(execOf(job)->saveSnapshot(&call, path.c_str())) << call.message.c_str();
  bool converted = false;
  WEJob* loaded = engine->loadJob(path.c_str(), &converted);
  ASSERT_NE(loaded, nullptr) << engine->getLastError().c_str();
  WEJobImpl* back = static_cast<WEJobImpl*>(loaded);
  EXPECT_EQ(execOf(back)->state, 3u);
  EXPECT_EQ(back->findNodeNoLock("b")->execNodes[0]->state, 4u);
  back->release();
}

TEST_F(Snapshot, ASubJobTravelsAsAWorkflowResource) {
  WEJobNodeImpl* runner = node("JOB", "sub");
  WECallCtx call;
  ASSERT_NE(runner, nullptr);
  ASSERT_TRUE(execOf(job)->createExecNodes(&call, runner, 1));
  WEExecNodeImpl* exec = runner->execNodes[0];
  exec->addInputValue("FILENAME", 0, "/jobs/inner.vjf");
  // The job is idle, so on reading only exec nodes with a state above 2 are restored. State 4
  // makes sure the node, and with it the FILENAME input, is read at all.
  exec->setState(4, "");
  int before = 0;
  job->getResourceCount(&call, &before);

  /* without a registered sub-job the input is written empty */
  std::string bare = snapshot();
  EXPECT_NE(bare.find("<input name=\"FILENAME\" value=\"\" type=\"STRING\"/>"), std::string::npos) << bare;
  WEJobImpl* plain = read(bare);
  ASSERT_NE(plain, nullptr) << engine->getLastError().c_str();
  // The empty value is accepted on reading and registers no sub-job.
  EXPECT_EQ(plain->getSubJob(&call, "sub", 0), nullptr);
  plain->release();

  WEJobImpl* inner = newJob();
  VqbString innerId;
  // The id INNER and the node "deep" let the rebuilt sub-job be recognised further down.
  inner->setId(&call, innerId, "INNER");
  node("TEST_INPROC", "deep", {}, inner);
  job->registerSubJob("sub", 0, inner);
  std::string text = snapshot();
  int after = 0;
  job->getResourceCount(&call, &after);
  EXPECT_EQ(after, before) << "the job keeps exactly its resources";
  std::smatch match;
  // The resource id is new in each snapshot, so it is captured from the input. The WORKFLOW
  // element must carry the same id, or the reader could not find the text.
  ASSERT_TRUE(std::regex_search(text, match, std::regex("<input name=\"FILENAME\" value=\"([^\"]+)\" type=\"RESOURCE\"/>")))
      << text;
  EXPECT_NE(text.find("<WORKFLOW id=\"" + match[1].str() + "\">"), std::string::npos);

  WEJobImpl* rebuilt = read(text);
  ASSERT_NE(rebuilt, nullptr) << engine->getLastError().c_str();
  WEJobImpl* sub = rebuilt->getSubJob(&call, "sub", 0);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->idNoLock().str(), "INNER");
  EXPECT_NE(sub->findNodeNoLock("deep"), nullptr);
  EXPECT_NE(rebuilt->findResource(&call, match[1].str().c_str()), nullptr);
  // getSubJob handed out a reference, which is given back before the rebuilt job is released.
  sub->release();
  rebuilt->release();
  job->unregisterSubJob(inner);
  inner->release();

  /* a resource that holds no job document fails the read */
  std::string broken = std::regex_replace(text, std::regex("<WORKFLOW id=\"([^\"]+)\">.*</WORKFLOW>"),
                                          "<WORKFLOW id=\"$1\"><nothing/></WORKFLOW>");
  // The pattern keeps the resource's id and replaces only its content. The lookup therefore
  // succeeds, and the failure comes from converting the text.
  std::string failure;
  EXPECT_EQ(read(broken, &failure), nullptr);
  EXPECT_FALSE(failure.empty());
}

/* An event of 10,000 data rows, with the characters markup must escape,
** comes back from a snapshot whole and in order, beside a plain event. */
TEST_F(Snapshot, AnEventOfTenThousandRowsComesBackWhole) {
  WEExecImpl* exec = execOf(job);
  WEEventImpl* big = exec->newEvent("big", "src", 2, "TEST_INPROC");
  auto key = [](int i) { return "K" + std::to_string(i); };
  // Each value holds the five characters with a special meaning in XML and one two-byte UTF-8
  // character, around a number that ties it to its row.
  auto value = [](int i) { return "<v&\"" + std::to_string(i) + "'>\xc3\xa9"; };
  for (int i = 0; i < 10000; i++) big->setValue(key(i).c_str(), value(i).c_str());
  big->setValue(key(17).c_str(), "again"); /* replaced in its place */
  exec->eventDispatcher.postEvent(big);
  postEvents(1);
  std::string text = snapshot();
  WEJobImpl* back = read(text);
  ASSERT_NE(back, nullptr) << engine->getLastError().c_str();
  EventDispatcher& events = execOf(back)->eventDispatcher;
  events.lockEvents();
  // The cursor starts at the first event and is moved on by findEvent, so the second call below,
  // which has no filters, returns the event after "big".
  int64_t cursor = 0;
  WEEventImpl* event = events.findEvent(&cursor, "big", "src", "TEST_INPROC");
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(event->sourceInstance, 2);
  // Setting K17 a second time replaced its value and added no row, so the count stays at 10,000
  // and K17 keeps its position.
  ASSERT_EQ(event->values.count(), 10000u);
  for (int i = 0; i < 10000; i++) {
    ASSERT_EQ(event->values.keyAt((size_t)i).str(), key(i)) << i;
    ASSERT_EQ(event->values.valueAt((size_t)i).str(), i == 17 ? "again" : value(i)) << i;
  }
  WEEventImpl* plain = events.findEvent(&cursor, nullptr, nullptr, nullptr);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->name.str(), "E0");
  EXPECT_EQ(plain->values.count(), 1u);
  events.unlockEvents();
  back->release();
}

TEST_F(Snapshot, BadExecutionSectionsAreRefusedOrIgnored) {
  ranChain();
  std::string text = snapshot();
  // An execstate that is no number still loads, and so does a wrong execnodecount, because the
  // reader does not use the count. An exec node id of 1000000 is beyond WF_SNAPSHOT_MAX_EXEC_NODE
  // and fails the read.
  struct {
    std::string from, to;
    bool loads;
  } cases[] = {
      {"execstate=\"3\"", "execstate=\"x\"", true},
      {"execnodecount=\"1\"", "execnodecount=\"7\"", true},
      {"id=\"0\" subnodeslot", "id=\"1000000\" subnodeslot", false},
  };
  for (auto& c : cases) {
    std::string changed = text;
    // Only the first occurrence is changed. The assertion guards against a pattern that no longer
    // matches, which would leave the text unedited.
    size_t at = changed.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.from;
    changed.replace(at, c.from.size(), c.to);
    std::string failure;
    WEJobImpl* made = read(changed, &failure);
    EXPECT_EQ(made != nullptr, c.loads) << c.to << ": " << failure;
    if (made != nullptr) made->release();
  }
}

}  // namespace
