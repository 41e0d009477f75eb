/*
** Tests of paste (into the job itself, into an empty job, colliding
** resources, renamed mapping sources, refused texts) and of job fragments
** (empty, with links and resources, a missing resource).
*/
#include <string>
#include <vector>

#include "flowbase.h"
#include "impl_we_jobfragment.h"
#include "../testing/job_fixture.h"

namespace {

// Extends the job fixture, which supplies job, ctx and newJob(), with two helpers that turn a
// paste cursor and a node list into vectors of strings. One EXPECT_EQ can then check content and
// order together.
class PasteTest : public JobFixture {
 protected:
  /* The rows of a two-column cursor as "a>b" texts; releases it. */
  static std::vector<std::string> rows(WECursor* cursor) {
    std::vector<std::string> out;
    if (cursor == nullptr) return out;
    while (cursor->next() == 1) {
      VqbString a, b;
      cursor->getValue(a, 0);
      cursor->getValue(b, 1);
      out.push_back(a.str() + ">" + b.str());
    }
    cursor->release();
    return out;
  }
  std::vector<std::string> ids(WEJobImpl* of) {
    std::vector<std::string> out;
    for (WEJobNodeImpl* n : of->nodes()) out.push_back(n->id().str());
    return out;
  }
};

// Pastes a job into itself, so each incoming id collides. The two nodes take the next free
// numbers, and the cursor reports each pair as new id, then old id.
TEST_F(PasteTest, IntoItselfRenamesEveryNode) {
  WEJobNodeImpl* a = job->createNode(&ctx, "DATAFLOW", nullptr);
  WEJobNodeImpl* b = job->createNode(&ctx, "DATAFLOW", nullptr);
  WEJobNodeImpl* root = job->rootNode();
  ASSERT_TRUE(root->addNext(&ctx, a, nullptr));
  int index = -1;
  ASSERT_TRUE(a->addSubnode(&ctx, b, &index));
  // Slot 3 differs from the 0 that a first successor gets by itself, so the check on the copied
  // link proves that the slot was carried over and not assigned again.
  ASSERT_TRUE(a->setSubnodeSlot(&ctx, index, 3));
  WEResource* resource = job->createResource(&ctx, "FILE", "R1");
  resource->setLocation(&ctx, "<file path=\"/data/r1\"/>");
  WECursor* pasted = nullptr;
  ASSERT_TRUE(job->pasteJob(&ctx, job, &pasted)) << ctx.message.c_str();
  EXPECT_EQ(ids(job), (std::vector<std::string>{"DATAFLOW_0", "DATAFLOW_1", "DATAFLOW_2", "DATAFLOW_3"}));
  EXPECT_EQ(rows(pasted), (std::vector<std::string>{"DATAFLOW_2>DATAFLOW_0", "DATAFLOW_3>DATAFLOW_1"}));
  int count = 0;
  job->getResourceCount(&ctx, &count);
  // The pasted R1 has the same id and location as the one already there, so it is shared and the
  // count stays at 1.
  EXPECT_EQ(count, 1);
  /* the copies are linked among themselves, under the root */
  WEJobNodeImpl* c = job->findNodeNoLock("DATAFLOW_2");
  ASSERT_EQ(c->successors().size(), 1u);
  EXPECT_EQ(c->successors()[0].node->id().str(), "DATAFLOW_3");
  EXPECT_EQ(c->successors()[0].slot, 3);
  EXPECT_EQ(c->container(), root);
  /* the counter goes on from the larger one */
  EXPECT_EQ(job->createNode(&ctx, "DATAFLOW", nullptr)->id().str(), "DATAFLOW_4");
}

// Each paste doubles the job, copies of earlier pastes included: 1, 2, 4 and so on up to 2^10 =
// 1024 nodes. No paste may fail on an id made by an earlier one. The null third argument shows
// that the cursor is optional.
TEST_F(PasteTest, TenTimesIntoItself) {
  job->createNode(&ctx, "DATAFLOW", nullptr);
  for (int i = 0; i < 10; i++) ASSERT_TRUE(job->pasteJob(&ctx, job, nullptr)) << i << ctx.message.c_str();
  int count = 0;
  job->getNodeCount(&ctx, &count);
  EXPECT_EQ(count, 1024);
}

// Without a collision the node keeps its id N1. The cursor still exists with its two columns, but
// has no rows, since it lists renamed nodes and not all pasted ones.
TEST_F(PasteTest, IntoAnEmptyJobChangesNoId) {
  WEJobImpl* other = newJob();
  WECallCtx c2;
  other->createNode(&c2, "DATAFLOW", "N1");
  WECursor* pasted = nullptr;
  ASSERT_TRUE(job->pasteJob(&ctx, other, &pasted));
  ASSERT_NE(pasted, nullptr);
  EXPECT_EQ(pasted->getColumnCount(), 2);
  VqbString name;
  pasted->getColumnName(name, 0);
  EXPECT_EQ(name.str(), "NEWID");
  pasted->getColumnName(name, 1);
  EXPECT_EQ(name.str(), "OLDID");
  EXPECT_TRUE(rows(pasted).empty());
  EXPECT_EQ(ids(job), (std::vector<std::string>{"N1"}));
  other->release();
}

// Three kinds of collision in one paste: node N1 exists on both sides, resource R1 exists on both
// with different locations, and R2 is new to the target. References inside the pasted nodes have
// to follow whatever was renamed.
TEST_F(PasteTest, CollidingResourcesAndMappings) {
  WEResource* mine = job->createResource(&ctx, "FILE", "R1");
  mine->setLocation(&ctx, "<file path=\"/mine\"/>");
  job->createNode(&ctx, "DATAFLOW", "N1");
  WEJobImpl* other = newJob();
  WECallCtx c2;
  WEResource* theirs = other->createResource(&c2, "FILE", "R1");
  theirs->setLocation(&c2, "<file path=\"/theirs\"/>");
  WEResource* same = other->createResource(&c2, "FILE", "R2");
  same->setLocation(&c2, "<file path=\"/same\"/>");
  WEJobNodeImpl* n1 = other->createNode(&c2, "DATAFLOW", "N1");
  WEJobNodeImpl* n2 = other->createNode(&c2, "DATAFLOW", "N2");
  WEJobNodeDefaultValue* value = n2->createDefaultValue(&c2, "IN");
  value->setType(&c2, 2);
  value->setValue(&c2, "R1", 0, 0);
  // A value naming a resource that neither job has must come through unchanged as R404. Paste
  // rewrites just the names it has replaced and does not refuse the unknown one, unlike addNode of
  // a fragment in FragmentsMakeJobs.
  WEJobNodeDefaultValue* missing = n2->createDefaultValue(&c2, "NONE");
  missing->setType(&c2, 2);
  missing->setValue(&c2, "R404", 0, 0);
  n2->createMapping(&c2, "FROM_N1")->setSource(&c2, "N1.OUT");
  // N77 is no node of the pasted job, so this source has no new id to follow and stays N77.OUT,
  // while N1.OUT becomes the new id plus .OUT.
  n2->createMapping(&c2, "FROM_ELSEWHERE")->setSource(&c2, "N77.OUT");
  (void)n1;
  WECursor* pasted = nullptr;
  ASSERT_TRUE(job->pasteJob(&ctx, other, &pasted)) << ctx.message.c_str();
  // The row reads new>old. N2 collides with nothing and so must not show up, which leaves exactly
  // one row, ending in N1.
  std::vector<std::string> renamed = rows(pasted);
  ASSERT_EQ(renamed.size(), 1u);
  EXPECT_EQ(renamed[0].substr(renamed[0].find('>') + 1), "N1");
  std::string newId = renamed[0].substr(0, renamed[0].find('>'));
  int count = 0;
  job->getResourceCount(&ctx, &count);
  EXPECT_EQ(count, 3); /* R1 stays, R2 is added, their R1 comes in under a UUID */
  WEJobNodeImpl* copy = job->findNodeNoLock("N2");
  ASSERT_NE(copy, nullptr);
  VqbString uuid;
  copy->findDefaultValue(&ctx, "IN")->getValue(0, 0, uuid);
  EXPECT_NE(uuid.str(), "R1");
  WEResource* moved = job->findResource(&ctx, uuid.c_str());
  ASSERT_NE(moved, nullptr);
  VqbString location;
  moved->getLocation(location);
  EXPECT_EQ(location.str(), "<file path=\"/theirs\"/>");
  VqbString text;
  copy->findDefaultValue(&ctx, "NONE")->getValue(0, 0, text);
  EXPECT_EQ(text.str(), "R404");
  copy->findMapping(&ctx, "FROM_N1")->getSource(text);
  EXPECT_EQ(text.str(), newId + ".OUT");
  copy->findMapping(&ctx, "FROM_ELSEWHERE")->getSource(text);
  EXPECT_EQ(text.str(), "N77.OUT");
  other->release();
}

// Both jobs define V, with scope 1 here and scope 2 plus a column in the pasted job. There is no
// renaming for variables: one V remains, with the incoming scope and column. The pasted job's own
// properties arrive as well.
TEST_F(PasteTest, VariableDefinitionsAreMerged) {
  job->createVariableDefinition(&ctx, "V")->setScope(&ctx, 1);
  WEJobImpl* other = newJob();
  WECallCtx c2;
  WEJobVariableDefinition* def = other->createVariableDefinition(&c2, "V");
  def->setType(&c2, 1);
  def->setScope(&c2, 2);
  def->addColumn(&c2, "COL");
  other->getPropertySet(&c2)->getProperty(VqbString("owner"))->setValue(VqbString("them"), 0);
  ASSERT_TRUE(job->pasteJob(&ctx, other, nullptr));
  WEJobVariableDefinition* merged = job->findVariableDefinition(&ctx, "V");
  ASSERT_NE(merged, nullptr);
  EXPECT_EQ(merged->getScope(), 2);
  EXPECT_EQ(merged->getColumnCount(), 1);
  EXPECT_NE(job->getPropertySet(&ctx)->findProperty(VqbString("owner")), nullptr);
  other->release();
}

TEST_F(PasteTest, RefusedTexts) {
  WECallCtx call;
  EXPECT_FALSE(job->pasteXml(&call, "<notajob/>", nullptr));
  EXPECT_TRUE(call.failed);
  WECallCtx empty;
  EXPECT_FALSE(job->pasteXml(&empty, "", nullptr));
  // With a change already open on the job, the paste is refused with message 1624, whatever the
  // text holds. endChange must follow, so that the job is not left in the open change.
  ASSERT_TRUE(job->beginChange(&ctx));
  WECallCtx busy;
  EXPECT_FALSE(job->pasteXml(&busy, "<x/>", nullptr));
  EXPECT_EQ(busy.message.str(), message(1624));
  job->endChange();
}

TEST_F(PasteTest, FragmentsMakeJobs) {
  WEJobFragment* fragment = createJobFragment();
  ASSERT_NE(fragment, nullptr);
  WEJob* empty = fragment->createJob(nullptr);
  ASSERT_NE(empty, nullptr);
  VqbString emptyId, mineId;
  empty->getId(&ctx, emptyId);
  job->getId(&ctx, mineId);
  EXPECT_NE(emptyId.str(), mineId.str());
  int count = -1;
  empty->getNodeCount(&ctx, &count);
  EXPECT_EQ(count, 0);
  empty->release();
  /* nodes with their links and the resources their values name */
  WEJobNodeImpl* fork = job->createNode(&ctx, "FORK", "F");
  WEJobNodeImpl* a = job->createNode(&ctx, "DATAFLOW", "A");
  WEJobNodeImpl* b = job->createNode(&ctx, "DATAFLOW", "B");
  // LEFT follows A in the job but is not put into the fragment at first, so the made job must drop
  // that link and A keeps B as its one successor.
  WEJobNodeImpl* left = job->createNode(&ctx, "DATAFLOW", "LEFT");
  job->rootNode()->addNext(&ctx, fork, nullptr);
  fork->addNext(&ctx, a, nullptr);
  int index = -1;
  a->addSubnode(&ctx, b, &index);
  a->addSubnode(&ctx, left, &index);
  WEResource* resource = job->createResource(&ctx, "FILE", "R1");
  resource->setLocation(&ctx, "/r1");
  WEJobNodeDefaultValue* value = b->createDefaultValue(&ctx, "IN");
  value->setType(&ctx, 2);
  value->setValue(&ctx, "R1", 0, 0);
  // A is added twice on purpose: the second call succeeds too, yet the made job holds it once. R1
  // is not added by hand; it comes along because the value of B, with type 2, names it.
  for (WEJobNodeImpl* n : {fork, a, b, a}) EXPECT_TRUE(fragment->addNode(n));
  auto* made = static_cast<WEJobImpl*>(fragment->createJob(nullptr));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(ids(made), (std::vector<std::string>{"F", "A", "B"}));
  EXPECT_EQ(made->findNodeNoLock("F")->container(), made->rootNode());
  EXPECT_EQ(made->findNodeNoLock("A")->container(), made->findNodeNoLock("F"));
  ASSERT_EQ(made->findNodeNoLock("A")->successors().size(), 1u);
  EXPECT_NE(made->findResource(&ctx, "R1"), nullptr);
  made->release();
  /* the fragment is empty again and can be filled anew */
  WEJob* again = fragment->createJob(nullptr);
  again->getNodeCount(&ctx, &count);
  EXPECT_EQ(count, 0);
  again->release();
  /* a value naming a resource the job lacks */
  WEJobNodeDefaultValue* dangling = left->createDefaultValue(&ctx, "IN");
  dangling->setType(&ctx, 2);
  dangling->setValue(&ctx, "R9", 0, 0);
  // The refusal comes when the node is added, not when the job is made, and the reason is kept in
  // the fragment for getLastError instead of in a call context.
  EXPECT_FALSE(fragment->addNode(left));
  VqbString error;
  fragment->getLastError(error);
  EXPECT_EQ(error.str(), "Resource 'R9' named by default value 'IN' of node 'LEFT' is not in the job.");
  fragment->release();
}

}  // namespace
