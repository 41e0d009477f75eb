/* Job nodes: successor slots, containers and their checks, the access
** check, exec nodes, self links and cycles, the loop marks of a run, the
** copy, and two graph searches on two threads. */
#include "impl_we_jobnode.h"

#include <algorithm>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "../testing/job_fixture.h"
#include "flowbase.h"

namespace {

using Node = JobFixture;

// A new successor gets the largest slot in use plus one, whatever the number of successors. The
// slots here run 0, then 5 by hand, then 6 and 7.
TEST_F(Node, SuccessorSlotsFollowTheLargest) {
  WEJobNodeImpl* a = node("T", "a");
  WEJobNodeImpl *b = node("T", "b"), *c = node("T", "c"), *d = node("T", "d");
  int index = -5, slot = -1;
  ASSERT_TRUE(a->addSubnode(&ctx, b, &index));
  EXPECT_EQ(index, 0);
  a->getSubnode(&ctx, 0, &slot);
  EXPECT_EQ(slot, 0);
  ASSERT_TRUE(a->setSubnodeSlot(&ctx, 0, 5));
  // The index answered is the place in the list (1), while the slot follows the largest, 5, and
  // becomes 6.
  ASSERT_TRUE(a->addSubnode(&ctx, c, &index));
  a->getSubnode(&ctx, 1, &slot);
  EXPECT_EQ(slot, 6);
  ASSERT_TRUE(a->addSubnode(&ctx, d, nullptr));
  int count = 0;
  // The count answered is the number of successors left. Removing c closes the gap in the list, so
  // d moves to index 1, but the slots 5 and 7 are not renumbered.
  ASSERT_TRUE(a->removeSubnode(&ctx, c, &count));
  EXPECT_EQ(count, 2);
  EXPECT_EQ(a->getSubnode(&ctx, 0, &slot), b);
  EXPECT_EQ(slot, 5);
  EXPECT_EQ(a->getSubnode(&ctx, 1, &slot), d);
  EXPECT_EQ(slot, 7);
  EXPECT_TRUE(c->predecessors().empty());
  /* a link that is not there: both halves reported, no message */
  uint64_t reports = vqbAssertCount();
  WECallCtx absent;
  EXPECT_FALSE(a->removeSubnode(&absent, c, nullptr));
  // Two reports are expected for one call: the link is missing from a's successors and also from
  // c's predecessors.
  EXPECT_EQ(vqbAssertCount(), reports + 2);
  EXPECT_FALSE(absent.failed);
  WECallCtx again;
  // A refused link sets the index to -1, so the value left from an earlier call cannot be taken
  // for a result.
  EXPECT_FALSE(a->addSubnode(&again, b, &index));
  EXPECT_EQ(index, -1);
  EXPECT_EQ(again.message.str(), message(1632));
  WECallCtx root;
  // The root node takes no successors; it reaches other nodes only by containing them.
  EXPECT_FALSE(job->rootNode()->addSubnode(&root, b, nullptr));
  EXPECT_EQ(root.message.str(), message(1631));
}

// The fork has exactly one successor and one contained node, so -1 lies just before each list and
// 1 just past its end.
TEST_F(Node, PositionsOutsideTheListsGive1420) {
  WEJobNodeImpl* a = node("FORK", "a");
  a->addSubnode(&ctx, node("T", "b"), nullptr);
  a->addNext(&ctx, node("T", "c"), nullptr);
  for (int bad : {-1, 1}) {
    SCOPED_TRACE(bad);
    WECallCtx c1, c2, c3, c4, c5, c6, c7;
    // The node has no predecessors, so position 0 is already outside that list.
    EXPECT_EQ(a->getPrevious(&c1, bad < 0 ? -1 : 0), nullptr);
    EXPECT_EQ(a->getSubnode(&c2, bad, nullptr), nullptr);
    EXPECT_FALSE(a->setSubnodeSlot(&c3, bad, 1));
    EXPECT_FALSE(a->removeSubnodeAt(&c4, bad, nullptr));
    EXPECT_EQ(a->getNext(&c5, bad), nullptr);
    EXPECT_FALSE(a->removeNextAt(&c6, bad, nullptr));
    // Position -1 is not an error for exec nodes, as it asks for one to be made; 0 and 1 are used
    // instead, both outside the still empty list.
    EXPECT_EQ(a->getExecNode(&c7, bad < 0 ? 0 : 1), nullptr);
    for (WECallCtx* c : {&c1, &c2, &c3, &c4, &c5, &c6, &c7}) EXPECT_EQ(c->message.str(), message(1420));
  }
  // Default values and mappings follow another rule: a position outside the list gives null, or
  // true for a deletion, and sets no failure in the context.
  EXPECT_EQ(a->getDefaultValueAt(&ctx, 0), nullptr);
  EXPECT_EQ(a->getMappingAt(&ctx, -1), nullptr);
  EXPECT_TRUE(a->deleteDefaultValueAt(&ctx, 3));
  EXPECT_TRUE(a->deleteMappingAt(&ctx, -1));
  EXPECT_FALSE(ctx.failed);
}

TEST_F(Node, ContainersAcceptOnlyWhatTheirKindAllows) {
  WEJobNodeImpl* plain = node("DATAFLOW", "plain");
  // The lower-case type shows that type names are compared without regard to case.
  WEJobNodeImpl* fork = node("fork", "fork");
  WEJobNodeImpl* loop = node("FORKLOOP", "loop");
  WEJobNodeImpl *x = node("T", "x"), *y = node("T", "y"), *z = node("T", "z");
  WECallCtx c1;
  EXPECT_FALSE(plain->addNext(&c1, x, nullptr));
  EXPECT_EQ(c1.message.str(),
            "Node plain cannot contain node x: it is of type DATAFLOW, and only FORK and FORKLOOP nodes can contain "
            "other nodes.");
  int index = -1;
  ASSERT_TRUE(fork->addNext(&ctx, x, &index)) << ctx.message.c_str();
  EXPECT_EQ(index, 0);
  EXPECT_EQ(x->getParent(&ctx), fork);
  WECallCtx c2;
  // A second attempt with the same container is refused as well, not answered as already done.
  EXPECT_FALSE(fork->addNext(&c2, x, nullptr));
  EXPECT_EQ(c2.message.str(), message(1634));
  ASSERT_TRUE(loop->addNext(&ctx, y, nullptr));
  WECallCtx c3;
  // A FORKLOOP holds a single node, and y already fills it. The two checks after the message make
  // sure that the refusal changed neither the container's list nor z.
  EXPECT_FALSE(loop->addNext(&c3, z, nullptr));
  EXPECT_EQ(c3.message.str(), message(1636));
  EXPECT_EQ(loop->containedNodes().size(), 1u);
  EXPECT_EQ(z->container(), nullptr);
  /* a node of another container moves only after it is taken out */
  WECallCtx c4;
  EXPECT_FALSE(fork->addNext(&c4, y, nullptr));
  EXPECT_EQ(c4.message.str(), message(1634));
}

// The fork holds the heads a and b of two branches. The node after is not put into the fork
// itself; it belongs to the first branch through its link from a.
TEST_F(Node, BranchesOfOneContainerStayApart) {
  WEJobNodeImpl* fork = node("FORK", "f");
  WEJobNodeImpl *a = node("T", "a"), *b = node("T", "b"), *after = node("T", "after");
  ASSERT_TRUE(fork->addNext(&ctx, a, nullptr));
  ASSERT_TRUE(fork->addNext(&ctx, b, nullptr));
  ASSERT_TRUE(a->addSubnode(&ctx, after, nullptr));
  /* the texts name both nodes, a node by its name too when it has one */
  b->getPropertySet(&ctx)->getProperty(VqbString("description"))->setValue(VqbString("Load orders"), 0);
  WECallCtx across;
  // This link would make b a successor within a's branch although b is the head of its own.
  EXPECT_FALSE(after->addSubnode(&across, b, nullptr));
  EXPECT_EQ(across.message.str(), "The nodes after and b (Load orders) would lie in different branches of containers.");
  WECallCtx contained;
  // A node that already lies in a branch cannot become the head of one in another container.
  EXPECT_FALSE(node("FORK", "g")->addNext(&contained, after, nullptr));
  EXPECT_EQ(contained.message.str(), "The nodes after and a would lie in different branches of containers.");
  WECallCtx check;
  // Both nodes are held by the same fork, yet the check fails: what counts is the branch head,
  // here a against b. For a and after the head is a in both cases.
  EXPECT_FALSE(a->checkSameContainer(&check, b));
  EXPECT_TRUE(a->checkSameContainer(&ctx, after));
  WEJobNode* head = nullptr;
  ASSERT_TRUE(after->findBranchHead(&ctx, &head));
  EXPECT_EQ(head, a);
  EXPECT_EQ(after->getBranchHead(&ctx), a);
  // A node that no container reaches has no head, and null is the answer.
  EXPECT_EQ(node("T", "alone")->getBranchHead(&ctx), nullptr);
}

/* The link checks answer from the components what the head searches
** answer, in any graph: random links, containers, removals and deletions
** on a few nodes, each check compared with the searches alone before the
** change is made (the odd graphs too, a node before a branch's head or a
** cycle of links). */
TEST_F(Node, LinkChecksAgreeWithTheHeadSearches) {
  // Two of the three types are containers, so that branches and nested containers come up often in
  // such small graphs.
  const char* const types[] = {"T", "FORK", "FORKLOOP"};
  for (unsigned seed = 1; seed <= 150; seed++) {
    SCOPED_TRACE(seed);
    WEJobImpl* g = newJob();
    ASSERT_NE(g, nullptr);
    std::mt19937 random(seed);
    // The argument must not be 0, since it is the divisor. The cases below see to that before they
    // pick from a list.
    auto pick = [&](size_t n) { return (size_t)(random() % n); };
    std::vector<WEJobNodeImpl*> nodes{g->rootNode()};
    int made = 0;
    auto make = [&] {
      WECallCtx c;
      // The counter goes on after deletions, so an id is never used twice within one job.
      std::string id = "n" + std::to_string(made++);
      nodes.push_back(g->createNode(&c, types[pick(3)], id.c_str()));
    };
    for (int i = 0; i < 8; i++) make();
    for (int step = 0; step < 80; step++) {
      WEJobNodeImpl* a = nodes[pick(nodes.size())];
      // Index 0 is the root. Starting at 1 keeps it from being a link's target, put into a
      // container or deleted, while a may still be the root.
      WEJobNodeImpl* b = nodes[1 + pick(nodes.size() - 1)];
      WECallCtx c;
      // Of the ten numbers four try a link and two a container; unlinking, taking out, deleting
      // and making a node have one each. The graphs therefore tend to gain links faster than they
      // lose them.
      switch (pick(10)) {
        case 0: case 1: case 2: case 3: {
          bool linked = false;
          for (const auto& s : a->successors()) linked |= s.node == b;
          WECallCtx expected;
          // The expected answer must be worked out before addSubnode, which changes the graph that
          // the search walks. The search writes to its own context, apart from the one given to
          // the call under test.
          bool allowed = a != g->rootNode() && !linked && a->checkSameContainerBySearch(&expected, b);
          EXPECT_EQ(a->addSubnode(&c, b, nullptr), allowed) << a->id().c_str() << " -> " << b->id().c_str();
          break;
        }
        case 4: case 5: {
          // Nodes of other types are passed over; their refusal is covered by
          // ContainersAcceptOnlyWhatTheirKindAllows.
          if (!wfTypeIs(a->type(), "FORK") && !wfTypeIs(a->type(), "FORKLOOP")) break;
          bool contained = false;
          for (WEJobNodeImpl* n : a->containedNodes()) contained |= n == b;
          // The node may enter if it is in no container yet, if a FORKLOOP is still empty, and if
          // the search finds no branch head for it, that is, no container reaches it through links
          // either.
          bool allowed = !contained && b->container() == nullptr &&
                         !(wfTypeIs(a->type(), "FORKLOOP") && !a->containedNodes().empty()) &&
                         !WEJobNodeImpl::headFoundBySearch(b);
          EXPECT_EQ(a->addNext(&c, b, nullptr), allowed) << a->id().c_str() << " holds " << b->id().c_str();
          break;
        }
        case 6:
          if (!a->successors().empty()) a->removeSubnode(&c, a->successors()[pick(a->successors().size())].node, nullptr);
          break;
        case 7:
          if (b->container() != nullptr) b->container()->removeNext(&c, b, nullptr);
          break;
        case 8:
          // A deletion needs more than three entries and so leaves at least the root and two
          // nodes; the pick of b, which divides by the size less one, never divides by 0.
          if (nodes.size() > 3) {
            EXPECT_TRUE(g->deleteNode(&c, b->id().c_str()));
            // The pointer must leave the vector with the node, or a later step could pick a node
            // that the job no longer has.
            nodes.erase(std::find(nodes.begin(), nodes.end(), b));
          }
          break;
        default:
          make();
      }
    }
    g->release();
  }
}

// The flow is start, loop, after, with body inside the loop. Access is one-sided: body may reach
// out to start, but after may not reach into the loop.
TEST_F(Node, AccessReachesTheOwnFlowButNotALoopBody) {
  WEJobNodeImpl* root = job->rootNode();
  WEJobNodeImpl *start = node("T", "start"), *loop = node("FORKLOOP", "loop"), *body = node("T", "body"),
                *after = node("T", "after");
  ASSERT_TRUE(root->addNext(&ctx, start, nullptr));
  ASSERT_TRUE(start->addSubnode(&ctx, loop, nullptr));
  ASSERT_TRUE(loop->addNext(&ctx, body, nullptr));
  ASSERT_TRUE(loop->addSubnode(&ctx, after, nullptr));
  WECallCtx refused;
  EXPECT_FALSE(after->checkNodeAccess(&refused, body));
  EXPECT_EQ(refused.message.str(), message(1630));
  EXPECT_TRUE(after->checkNodeAccess(&ctx, start)) << ctx.message.c_str();
  // No node at all counts as accessible.
  EXPECT_TRUE(after->checkNodeAccess(&ctx, nullptr));
  EXPECT_TRUE(body->checkNodeAccess(&ctx, start));
  /* a node in no flow of the other: refused only inside a loop body */
  WEJobNodeImpl* stray = node("T", "stray");
  // The stray node shares no flow with after and is allowed; inner shares none either but sits in
  // a FORKLOOP, and that alone makes the refusal.
  EXPECT_TRUE(after->checkNodeAccess(&ctx, stray));
  WEJobNodeImpl *loop2 = node("FORKLOOP", "loop2"), *inner = node("T", "inner");
  ASSERT_TRUE(loop2->addNext(&ctx, inner, nullptr));
  WECallCtx inside;
  EXPECT_FALSE(after->checkNodeAccess(&inside, inner));
  EXPECT_EQ(inside.message.str(), message(1630));
}

TEST_F(Node, AccessChecksOnTwoThreadsAnswerAsAlone) {
  WEJobNodeImpl* root = job->rootNode();
  WEJobNodeImpl *start = node("T", "start"), *loop = node("FORKLOOP", "loop"), *body = node("T", "body"),
                *after = node("T", "after");
  root->addNext(&ctx, start, nullptr);
  start->addSubnode(&ctx, loop, nullptr);
  loop->addNext(&ctx, body, nullptr);
  loop->addSubnode(&ctx, after, nullptr);
  // A plain bool is enough: only the second thread writes it, and this thread reads it after the
  // join.
  bool wrong = false;
  // One thread searches for branch heads while the other checks access in the same job, each with
  // contexts of its own. The graph itself is not changed while both run, so every answer must be
  // the one a single thread gets.
  std::thread heads([&] {
    WECallCtx c;
    for (int i = 0; i < 1000; i++)
      if (after->getBranchHead(&c) != start || body->getBranchHead(&c) != body) wrong = true;
  });
  for (int i = 0; i < 1000; i++) {
    WECallCtx refused, allowed;
    ASSERT_FALSE(after->checkNodeAccess(&refused, body));
    ASSERT_EQ(refused.message.str(), message(1630));
    ASSERT_TRUE(after->checkNodeAccess(&allowed, start)) << allowed.message.c_str();
  }
  heads.join();
  EXPECT_FALSE(wrong);
}

TEST_F(Node, RemoveNextOfAnotherContainersNodeClearsOnlyItsContainer) {
  WEJobNodeImpl *f = node("FORK", "f"), *g = node("FORK", "g"), *x = node("T", "x");
  ASSERT_TRUE(g->addNext(&ctx, x, nullptr));
  int count = -1;
  EXPECT_TRUE(f->removeNext(&ctx, x, &count));
  // The count is that of f, the container asked, which holds nothing; it says nothing about g.
  EXPECT_EQ(count, 0);
  EXPECT_EQ(x->container(), nullptr);
  EXPECT_EQ(g->containedNodes().size(), 1u);
  EXPECT_TRUE(f->containedNodes().empty());
}

TEST_F(Node, SelfLinksAndCyclesAreLoops) {
  WEJobNodeImpl* self = node("T", "self");
  ASSERT_TRUE(self->addSubnode(&ctx, self, nullptr));
  EXPECT_EQ(self->successors().front().node, self);
  EXPECT_EQ(self->predecessors().front(), self);
  // The query is asked on cleared marks, as in LoopMarksAgreeWithTheLoopQueries.
  job->clearMarks(true, true);
  EXPECT_TRUE(WEJobNodeImpl::isOnSuccessorCycle(self, self));

  std::vector<WEJobNodeImpl*> ring;
  for (int i = 0; i < 1000; i++) ring.push_back(node("T", ("r" + std::to_string(i)).c_str()));
  // The remainder closes the ring: the last node, 999, links back to node 0.
  for (int i = 0; i < 1000; i++) ASSERT_TRUE(ring[i]->addSubnode(&ctx, ring[(i + 1) % 1000], nullptr));
  WEJobNodeImpl* fork = node("FORK", "f");
  WEJobNodeImpl* inside = node("T", "inside");
  ASSERT_TRUE(fork->addNext(&ctx, inside, nullptr));
  // The way from node 10 over the fork to node 11 runs beside their direct link and puts the fork
  // on a cycle. The node inside has no links of its own and is marked only because its container
  // is on one.
  ASSERT_TRUE(ring[10]->addSubnode(&ctx, fork, nullptr));
  ASSERT_TRUE(fork->addSubnode(&ctx, ring[11], nullptr));
  WEJobNodeImpl* plain = node("T", "plain");
  // This node leads into the ring, but nothing leads back to it, so it is expected to stay
  // unmarked.
  ASSERT_TRUE(plain->addSubnode(&ctx, ring[0], nullptr));

  job->markLoopNodes(job->getExecImpl(&ctx));
  EXPECT_EQ(self->loopMember, 1);
  EXPECT_EQ(ring[500]->loopMember, 1);
  EXPECT_EQ(fork->loopMember, 1);
  EXPECT_EQ(inside->loopMember, 1);
  EXPECT_EQ(plain->loopMember, 0);
  EXPECT_EQ(job->rootNode()->loopMember, 0);

  // With this option set at the execution, the same walk marks also the nodes that lie on no
  // cycle, the root among them.
  ASSERT_TRUE(job->getExec(&ctx)->setOptions(&ctx, 1));
  job->markLoopNodes(job->getExecImpl(&ctx));
  EXPECT_EQ(plain->loopMember, 1);
  EXPECT_EQ(job->rootNode()->loopMember, 1);
}

/* The marks that markLoopNodes sets in one walk are, on graphs of every
** shape the model lets a job have, those of the two loop queries asked
** node by node. */
TEST_F(Node, LoopMarksAgreeWithTheLoopQueries) {
  int loops = 0, others = 0, contained = 0;
  for (unsigned seed = 1; seed <= 40; seed++) {
    SCOPED_TRACE(seed);
    // The fixture's job is replaced for each seed, so every graph starts empty and the ids n0, n1
    // and so on can be used again.
    job->release();
    job = newJob();
    unsigned state = seed;
    // A small generator of its own makes the same graph for the same seed everywhere. Unsigned
    // arithmetic may wrap, and the division drops the low 16 bits. With seed 1 the state becomes
    // 1103527590, the quotient 16838 and the remainder by 40 is 38, so the first graph has 46
    // nodes.
    auto next = [&](unsigned n) { return (state = state * 1103515245u + 12345u) / 65536u % n; };
    std::vector<WEJobNodeImpl*> nodes;
    const int count = 8 + (int)next(40);
    for (int i = 0; i < count; i++) {
      // About one node in five is a FORK and one in six of the rest a FORKLOOP; some two thirds
      // are plain.
      const char* type = next(5) == 0 ? "FORK" : next(6) == 0 ? "FORKLOOP" : "T";
      nodes.push_back(node(type, ("n" + std::to_string(i)).c_str()));
    }
    for (int i = 0; i < count; i++) {
      WECallCtx refused; /* links the model refuses are left out */
      if (next(3) == 0) job->rootNode()->addNext(&refused, nodes[(size_t)i], nullptr);
      if (next(3) == 0) nodes[next((unsigned)count)]->addNext(&refused, nodes[(size_t)i], nullptr);
    }
    for (int k = 0; k < count * 2; k++) {
      WECallCtx refused;
      // Both ends are drawn freely, so self links and repeated links are tried too.
      nodes[next((unsigned)count)]->addSubnode(&refused, nodes[next((unsigned)count)], nullptr);
    }
    std::vector<int> expected;
    for (WEJobNodeImpl* n : nodes) {
      // The marks are cleared for every node, so that each is asked as if it were the only one.
      job->clearMarks(false, true);
      // Asked on its own line and not within the condition below: there it would be skipped for
      // nodes on a cycle, and the count of contained nodes would come out too low.
      bool inContainer = WEJobNodeImpl::isInLoopContainer(n);
      bool loop = WEJobNodeImpl::isOnSuccessorCycle(n, n) || inContainer;
      expected.push_back(loop ? 1 : 0);
      (loop ? loops : others)++;
      contained += inContainer;
    }
    job->markLoopNodes(nullptr);
    for (size_t i = 0; i < nodes.size(); i++) EXPECT_EQ(nodes[i]->loopMember, expected[i]) << nodes[i]->id().c_str();
  }
  /* the graphs had loops, nodes off them and nodes in loop containers */
  EXPECT_GT(loops, 0);
  EXPECT_GT(others, 0);
  EXPECT_GT(contained, 0);
}

// One fork holds itself, and two forks hold each other. A walk that climbs from container to
// container finds no outermost one here and has to end by itself, in the access check, the loop
// marks and the deletion.
TEST_F(Node, ContainersThatHoldThemselvesEndTheWalks) {
  WEJobNodeImpl* a = node("FORK", "a");
  ASSERT_TRUE(a->addNext(&ctx, a, nullptr));
  WEJobNodeImpl *b = node("FORK", "b"), *c = node("FORK", "c");
  ASSERT_TRUE(b->addNext(&ctx, c, nullptr));
  ASSERT_TRUE(c->addNext(&ctx, b, nullptr));
  WEJobNodeImpl* x = node("T", "x");
  EXPECT_TRUE(x->checkNodeAccess(&ctx, a));
  EXPECT_TRUE(x->checkNodeAccess(&ctx, b));
  job->markLoopNodes(nullptr);
  // Containing itself does not make a node a loop member; that takes a cycle of links or a loop
  // container.
  EXPECT_EQ(a->loopMember, 0);
  EXPECT_TRUE(job->deleteNode(&ctx, "a"));
  EXPECT_TRUE(job->deleteNode(&ctx, "b"));
}

TEST_F(Node, ExecNodesAreMadeOnDemand) {
  WEJobNodeImpl* n = node("T", "n");
  ASSERT_EQ(job->getExecIfMade(), nullptr);
  // Position -1 makes the first exec node, and with it the job's execution, which did not exist
  // before. Once there is one, -1 and 0 both answer that same node.
  WEExecNode* first = n->getExecNode(&ctx, -1);
  ASSERT_NE(first, nullptr) << ctx.message.c_str();
  EXPECT_NE(job->getExecIfMade(), nullptr);
  EXPECT_EQ(n->getExecNode(&ctx, 0), first);
  EXPECT_EQ(n->getExecNode(&ctx, -1), first);
  int count = 0;
  n->getExecNodeCount(&ctx, &count);
  WECallCtx past;
  // The count is the first position past the end.
  EXPECT_EQ(n->getExecNode(&past, count), nullptr);
  EXPECT_EQ(past.message.str(), message(1420));
  unsigned required = 0;
  n->getRequiredExecNodeCount(&ctx, &required);
  EXPECT_EQ(required, 1u);
}

TEST_F(Node, ResetExecNeedsAnExecution) {
  WEJobNodeImpl* n = node("T", "n");
  WECallCtx none;
  EXPECT_FALSE(n->resetExec(&none));
  EXPECT_EQ(none.message.str(), message(1612));
  // The refused reset must not create the execution it found missing.
  EXPECT_EQ(job->getExecIfMade(), nullptr);
}

TEST_F(Node, CopyTakesSettingsAndLeavesIdentityAndLinks) {
  WEJobNodeImpl* from = node("SOURCE", "from");
  // The settings get values that differ from each other, so a field copied into the wrong place
  // would show.
  from->setSkipExec(&ctx, 2);
  from->setErrorBehavior(&ctx, 3);
  from->setMapFailBehavior(&ctx, 4);
  from->setWorkType(&ctx, 1);
  from->setBreakFlags(&ctx, 2);
  from->createDefaultValue(&ctx, "in")->setValue(&ctx, "v", 0, 0);
  from->createDefaultValue(&ctx, "in")->setNullMacro(true);
  WEJobNodeMapping* m = from->createMapping(&ctx, "IN2");
  m->setSource(&ctx, "X.OUT");
  m->setMappingType(&ctx, 1);
  m->addColumnMapping(&ctx, "a", "b");
  from->getPropertySet(&ctx)->getProperty(VqbString("description"))->setValue(VqbString("d"), 0);

  WEJobNodeImpl* to = node("TARGET", "to");
  // This default value is not in the source node and must be gone afterwards: the copy replaces
  // the list and does not merge into it.
  to->createDefaultValue(&ctx, "gone");
  WEJobNodeImpl* next = node("T", "next");
  to->addSubnode(&ctx, next, nullptr);
  // The exec node and the link to next belong to the target node and have to survive the copy.
  ASSERT_NE(to->getExecNode(&ctx, -1), nullptr);
  to->copyFrom(from);

  EXPECT_EQ(to->getTypeNoLock().str(), "SOURCE");
  EXPECT_EQ(to->getIdNoLock().str(), "to");
  EXPECT_EQ(to->skipExec, 2);
  EXPECT_EQ(to->errorBehavior, 3);
  EXPECT_EQ(to->mapFailBehavior, 4);
  EXPECT_EQ(to->workType, 1);
  // The break flags are the one setting made above that is not carried over.
  EXPECT_EQ(to->breakFlags, 0u);
  EXPECT_EQ(to->successors().size(), 1u);
  EXPECT_EQ(to->execNodes.size(), 1u);
  EXPECT_EQ(to->findDefaultValue(&ctx, "gone"), nullptr);
  ImplWEJobNodeDefaultValue* in = to->findDefaultValue(&ctx, "in");
  ASSERT_NE(in, nullptr);
  EXPECT_TRUE(in->getNullMacro());
  // The copied value must name its new node as owner, not the one it was copied from.
  EXPECT_EQ(in->getOwner(), to);
  // The mapping was created as "IN2"; the lookup ignores case.
  ImplWEJobNodeMapping* copied = to->findMapping(&ctx, "in2");
  ASSERT_NE(copied, nullptr);
  VqbString text;
  copied->getSource(text);
  EXPECT_EQ(text.str(), "X.OUT");
  EXPECT_EQ(copied->getColumnMappingCount(), 1);
  EXPECT_EQ(to->getPropertySet(&ctx)->findProperty(VqbString("description"))->getValue(0).str(), "d");
}

TEST_F(Node, LogPrefixNamesJobAndNode) {
  EXPECT_EQ(node("T", "Node_3")->getLogPrefix().str(), "[ROOT][Node_3]");
}

}  // namespace
