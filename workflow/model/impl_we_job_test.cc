/* The workflow job: generated node ids, the change guard under two
** threads, inputs and repository variables, resources and the replacing
** creators, sub-jobs, the execution, state files and release. */
#include "impl_we_job.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "../testing/job_fixture.h"
#include "repoadmin.h"
#include "we_exec.h"
#include "wf_state.h"
#include "worktable.h"

namespace {

using Job = JobFixture;

// Reads the id through a context of its own, so the helper leaves the fixture's ctx as the test
// last saw it.
std::string id_of(WEJobNode* node) {
  WECallCtx ctx;
  return node->getId(&ctx).str();
}

TEST_F(Job, GeneratedNodeIdsSkipTakenOnes) {
  EXPECT_EQ(id_of(job->createNode(&ctx, "DATAFLOW", nullptr)), "DATAFLOW_0");
  EXPECT_EQ(id_of(job->createNode(&ctx, "DATAFLOW", nullptr)), "DATAFLOW_1");
  // The caller claims the id that is next in the generated row, so the unnamed node after it has
  // to pass over DATAFLOW_2 and land on DATAFLOW_3.
  EXPECT_EQ(id_of(job->createNode(&ctx, "DATAFLOW", "DATAFLOW_2")), "DATAFLOW_2");
  EXPECT_EQ(id_of(job->createNode(&ctx, "DATAFLOW", nullptr)), "DATAFLOW_3");
  // Remembered before the refused call: a creation that fails with 1626 because its id is taken
  // must not use up a number.
  unsigned counter = job->getNodeCounter();
  WECallCtx taken;
  EXPECT_EQ(job->createNode(&taken, "DATAFLOW", "DATAFLOW_1"), nullptr);
  EXPECT_EQ(taken.message.str(), message(1626, "DATAFLOW_1"));
  EXPECT_EQ(job->getNodeCounter(), counter);
}

TEST_F(Job, NodeIdsOfEveryShape) {
  std::string longest(4096, 'n');
  // An empty string is an id like another, while nullptr asks for a generated one. "Case" and
  // "case" both succeed, so ids that differ only in letter case are two nodes. That makes four
  // nodes for the count below.
  for (const char* id : {"", "Case", "case", longest.c_str()}) EXPECT_NE(job->createNode(&ctx, "T", id), nullptr) << id;
  EXPECT_EQ(id_of(job->findNode(&ctx, "case")), "case");
  EXPECT_EQ(id_of(job->findNode(&ctx, longest.c_str())), longest);
  WECallCtx missing;
  // Differs from both stored ids by letter case alone, so a lookup that folded case would find a
  // node here.
  EXPECT_EQ(job->findNode(&missing, "CASE"), nullptr);
  EXPECT_EQ(missing.message.str(), message(1625));
  int count = 0;
  job->getNodeCount(&ctx, &count);
  EXPECT_EQ(count, 4);
}

TEST_F(Job, TheRootIsNeitherCountedNorDeleted) {
  node("A", "a");
  // Starts at -1 so that a call which never writes the count cannot pass for a right answer.
  int count = -1;
  job->getNodeCount(&ctx, &count);
  EXPECT_EQ(count, 1);
  WEJobNodeImpl* root = job->getRootNode(&ctx);
  EXPECT_EQ(root->getTypeNoLock().str(), "FORK");
  EXPECT_EQ(root->getIdNoLock().str(), "__TLF");
  WECallCtx refused;
  // The root can be looked up by its id like other nodes, so deletion by id and by pointer must
  // each refuse it with 1627.
  EXPECT_FALSE(job->deleteNode(&refused, "__TLF"));
  EXPECT_EQ(refused.message.str(), message(1627));
  refused = WECallCtx();
  EXPECT_FALSE(job->deleteNodeNoGuard(&refused, root));
  EXPECT_EQ(refused.message.str(), message(1627));
  refused = WECallCtx();
  // The index covers node "a" at 0 and nothing else. Position 1 is therefore out of range and
  // answers 1625, not 1627: the root cannot even be addressed by index.
  EXPECT_FALSE(job->deleteNodeAt(&refused, 1));
  EXPECT_EQ(refused.message.str(), message(1625));
  EXPECT_EQ(job->getNodeAt(&refused, -1), nullptr);
  EXPECT_TRUE(job->deleteNodeAt(&ctx, 0));
  job->getNodeCount(&ctx, &count);
  EXPECT_EQ(count, 0);
}

TEST_F(Job, DeletingAWellLinkedNodeLeavesNoLinkBehind) {
  WEJobNodeImpl* hub = node("T", "hub");
  std::vector<WEJobNodeImpl*> around;
  // Gives the hub 100 predecessors and 100 successors. Each link is recorded at both ends, so
  // deleting the hub has to clear 200 entries held by other nodes.
  for (int i = 0; i < 100; i++) {
    WEJobNodeImpl* before = node("T", ("p" + std::to_string(i)).c_str());
    WEJobNodeImpl* after = node("T", ("s" + std::to_string(i)).c_str());
    ASSERT_TRUE(before->addSubnode(&ctx, hub, nullptr));
    ASSERT_TRUE(hub->addSubnode(&ctx, after, nullptr));
    around.push_back(before);
    around.push_back(after);
  }
  // The self link puts the hub into its own successor and predecessor lists, so the deletion also
  // meets the node it is removing while it walks them.
  ASSERT_TRUE(hub->addSubnode(&ctx, hub, nullptr));
  WEJobNodeImpl* fork = node("FORK", "f");
  // Containment is a separate relation from the successor links, kept in the container's own list,
  // and it must lose the hub as well.
  ASSERT_TRUE(fork->addNext(&ctx, hub, nullptr));
  ASSERT_TRUE(job->deleteNode(&ctx, "hub"));
  // These pointers stay valid because only the hub was deleted; its neighbours still belong to the
  // job.
  for (WEJobNodeImpl* n : around) {
    EXPECT_TRUE(n->successors().empty());
    EXPECT_TRUE(n->predecessors().empty());
  }
  EXPECT_TRUE(fork->containedNodes().empty());
}

TEST_F(Job, TwoChangersAtOnceOneIsRefused) {
  for (int round = 0; round < 1000; round++) {
    std::atomic<int> ready{0};
    WEJobNodeImpl* made[2] = {nullptr, nullptr};
    WECallCtx contexts[2];
    /* the first changer holds the guard while the second tries */
    ASSERT_TRUE(job->beginChange(&ctx));
    std::thread second([&] {
      ready++;
      made[1] = job->createNode(&contexts[1], "T", nullptr);
    });
    // Joining before endChange keeps the whole second call inside the first change. If createNode
    // waited for the guard instead of failing, this join would never return.
    second.join();
    job->endChange();
    // The same call succeeds once the change has ended, so the refusal left the guard usable.
    made[0] = job->createNode(&contexts[0], "T", nullptr);
    ASSERT_NE(made[0], nullptr);
    ASSERT_EQ(made[1], nullptr);
    ASSERT_EQ(contexts[1].message.str(), message(1624));
  }
  /* and truly at the same moment: a call that meets the other's change
  ** fails at once with 1624, it never waits for it */
  for (int round = 0; round < 1000; round++) {
    // Both threads spin on this flag, which brings their calls as close together as the scheduler
    // allows. Without it the first thread would often be done before the second starts.
    std::atomic<bool> go{false};
    WEJobNodeImpl* made[2] = {nullptr, nullptr};
    WECallCtx contexts[2];
    auto run = [&](int i) {
      while (!go) std::this_thread::yield();
      made[i] = job->createNode(&contexts[i], "T", nullptr);
    };
    std::thread a(run, 0), b(run, 1);
    go = true;
    a.join();
    b.join();
    // Two outcomes are allowed. If the calls did not overlap both succeed and the sum is 2; if
    // they did, one is refused and the sum is 1. A sum of 0 would mean that the calls shut each
    // other out.
    int succeeded = (made[0] != nullptr) + (made[1] != nullptr);
    if (succeeded == 1) {
      // Each thread has its own context, so the refusal can be read from the loser's without a
      // race on the message.
      WECallCtx& failed = made[0] ? contexts[1] : contexts[0];
      ASSERT_EQ(failed.message.str(), message(1624));
    }
    ASSERT_GE(succeeded, 1);
  }
}

TEST_F(Job, InputsKeepTheirPlaceAndAbsentOnesReadEmpty) {
  ASSERT_TRUE(job->setInput(&ctx, "A", "1"));
  ASSERT_TRUE(job->setInput(&ctx, "B", "2"));
  // Setting A again replaces its value in place. Index 0 then reads A with 3, where removing and
  // appending would have put B first.
  ASSERT_TRUE(job->setInput(&ctx, "A", "3"));
  VqbString name, value("x");
  ASSERT_TRUE(job->getInputAt(&ctx, 0, name, value));
  EXPECT_EQ(name.str() + value.str(), "A3");
  // The value still holds "3" from the call before, so an empty result proves that the output is
  // written for an absent name too. The call succeeds, and the text is empty rather than null.
  ASSERT_TRUE(job->getInput(&ctx, "missing", value));
  EXPECT_FALSE(value.isNull());
  EXPECT_EQ(value.str(), "");
  int count = 0;
  job->getInputCount(&ctx, &count);
  WECallCtx bad;
  // The count is one past the last index. Unlike an absent name, a bad index is a failure, with
  // 1516.
  EXPECT_FALSE(job->getInputAt(&bad, count, name, value));
  EXPECT_EQ(bad.message.str(), message(1516));
}

TEST_F(Job, TheRepositoryInputSetsTheRepositoryVariablesOfAKnownRepository) {
  std::string repos = home + "/repos";
  std::filesystem::create_directory(repos);
  ASSERT_EQ(vqb_cfg_set(vqbGetConfigOptions(), "BASE/REPOS_SYS_PATH", repos.c_str(), nullptr, 0), 0);
  char err[512] = "";
  ra_admin* admin = nullptr;
  ASSERT_EQ(ra_admin_create(repos.c_str(), &admin, err, sizeof err), 0) << err;
  ASSERT_EQ(ra_admin_create_repos(admin, "Main", 1, 1, "u", err, sizeof err), 0) << err;
  ra_repos* opened = nullptr;
  ASSERT_EQ(ra_admin_open(admin, "Main", &opened, err, sizeof err), 0) << err;
  // These three texts come back in the variables below. The full prefix is put together from two
  // of them: "DQ", a dot and "R_" give "DQ.R_".
  ASSERT_EQ(ra_repos_set_connection(opened, "DSN=m", "DQ", "R_", err, sizeof err), 0) << err;
  ra_repos_release(opened);
  ra_admin_release(admin);

  // An unknown repository is no error: the input is stored and no variable is set. Setting it in
  // lower case and reading it in upper case also shows that input names ignore case.
  ASSERT_TRUE(job->setInput(&ctx, "repository", "Nowhere"));
  EXPECT_EQ(job->repositoryVariables().count(), 0u);
  VqbString value;
  job->getInput(&ctx, "REPOSITORY", value);
  EXPECT_EQ(value.str(), "Nowhere");

  ASSERT_TRUE(job->setInput(&ctx, "REPOSITORY", "Main"));
  // Held by reference, so the check after the next setInput sees the job's current variables and
  // not an earlier copy.
  const auto& vars = job->repositoryVariables();
  struct {
    const char* name;
    const char* value;
  } expected[] = {{"_CURRENT_REPOSITORY", "Main"},
                  {"_CURRENT_REPOS_CONN", "DSN=m"},
                  {"_CURRENT_REPOS_FULL_PREFIX", "DQ.R_"},
                  {"_CURRENT_REPOS_SCHEMA", "DQ"},
                  {"_CURRENT_REPOS_PREFIX", "R_"}};
  ASSERT_EQ(vars.count(), 5u);
  for (const auto& e : expected) {
    ASSERT_NE(vars.find(VqbString(e.name)), nullptr) << e.name;
    EXPECT_EQ(vars.find(VqbString(e.name))->str(), e.value);
  }
  // Changing to an unknown repository leaves the variables of the last known one standing; they
  // are not cleared.
  ASSERT_TRUE(job->setInput(&ctx, "REPOSITORY", "Nowhere"));
  EXPECT_EQ(vars.find(VqbString("_CURRENT_REPOSITORY"))->str(), "Main");
  // Takes back the option set at the start, so the path does not outlive the test.
  vqb_cfg_unset(vqbGetConfigOptions(), "BASE/REPOS_SYS_PATH");
}

TEST_F(Job, ResourcesRefuseATakenIdWhileValuesAndDefinitionsReplace) {
  WEResource* r = job->createResource(&ctx, "file", "R");
  ASSERT_NE(r, nullptr);
  WECallCtx taken;
  EXPECT_EQ(job->createResource(&taken, "file", "R"), nullptr);
  EXPECT_EQ(taken.message.str(), message(1509));
  // Without an id the job makes one up; 36 characters is the length of a UUID in its usual text
  // form.
  WEResource* generated = job->createResource(&ctx, "file", nullptr);
  VqbString id, type;
  generated->getId(id);
  generated->getType(type);
  EXPECT_EQ(id.length(), 36u);
  EXPECT_EQ(type.str(), "file");
  // The job holds two resources, so index 2 is one past the end. That raises one assertion report
  // and returns null, but does not mark the context as failed.
  uint64_t reports = vqbAssertCount();
  EXPECT_EQ(job->getResourceAt(&ctx, 2), nullptr);
  EXPECT_EQ(vqbAssertCount(), reports + 1);
  EXPECT_FALSE(ctx.failed);
  // Deleting at an index that does not exist still answers true, unlike deleteNodeAt.
  EXPECT_TRUE(job->deleteResourceAt(&ctx, 7));
  EXPECT_TRUE(job->deleteResource(&ctx, "R"));
  EXPECT_EQ(job->findResource(&ctx, "R"), nullptr);

  // The value set here must be gone after the second creation under the same name: one entry
  // remains, with no rows and type 0. It is also found as "v", so these names ignore case.
  job->createDefaultValue(&ctx, "V")->setValue(&ctx, "old", 0, 0);
  WEJobDefaultValue* fresh = job->createDefaultValue(&ctx, "V");
  int count = 0;
  job->getDefaultValueCount(&ctx, &count);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(job->findDefaultValue(&ctx, "v"), fresh);
  EXPECT_EQ(fresh->getRowCount(), 0);
  EXPECT_EQ(fresh->getType(), 0);
  EXPECT_FALSE(fresh->getNullMacro());

  WEJobVariableDefinition* first = job->createVariableDefinition(&ctx, "D");
  first->setDescription(&ctx, "first");
  // The second definition takes the place of the first in the job, so the pointer to the first is
  // not used from here on.
  WEJobVariableDefinition* second = job->createVariableDefinition(&ctx, "D");
  VqbString text;
  second->getDescription(text);
  EXPECT_EQ(text.str(), "");
  job->getVariableDefinitionCount(&ctx, &count);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(job->getVariableDefinitionAt(&ctx, 0), second);
  EXPECT_EQ(job->getVariableDefinitionAt(&ctx, 1), nullptr);
}

TEST_F(Job, SubJobsAreFoundByNodeAndInstance) {
  WEJobImpl* sub = newJob();
  ASSERT_NE(sub, nullptr);
  WEJobNodeImpl* n = node("JOB", "Node_3");
  // The exec node has to exist before the registration, which links the sub-job to the one at the
  // given instance, here execNodes[0].
  ASSERT_NE(n->getExecNode(&ctx, -1), nullptr) << ctx.message.c_str();
  job->registerSubJob("Node_3", 0, sub);
  EXPECT_EQ(sub->getParentJob(), job);
  EXPECT_EQ(sub->getParentExecNode(), n->execNodes[0]);
  VqbString id;
  job->getId(&ctx, id);
  // The parent's log name is extended by job id, node id and instance: node Node_3 at instance 0
  // ends in "_Node_3_0".
  EXPECT_EQ(sub->getLogName().str(), "[ROOT][" + id.str() + "_Node_3_0]");
  WEJobImpl* got = job->getSubJob(&ctx, "Node_3", 0);
  EXPECT_EQ(got, sub);
  got->release(); /* the registered one lives on */
  WECallCtx none;
  // The node exists but has no sub-job at instance 1. The message is the same as for an
  // unregistered one and names the node, not the instance.
  EXPECT_EQ(job->getSubJob(&none, "Node_3", 1), nullptr);
  EXPECT_EQ(none.message.str(), message(1628, "Node_3"));
  job->unregisterSubJob(sub);
  none = WECallCtx();
  EXPECT_EQ(job->getSubJob(&none, "Node_3", 0), nullptr);
  EXPECT_EQ(none.message.str(), message(1628, "Node_3"));
  EXPECT_EQ(sub->getParentJob(), nullptr);
  EXPECT_TRUE(sub->getLogName().isNull());
  /* an unknown node leaves the sub-job without exec node and log name */
  job->registerSubJob("Nowhere", 0, sub);
  EXPECT_EQ(sub->getParentExecNode(), nullptr);
  job->unregisterSubJob(sub);
  job->unregisterSubJob(nullptr);
  sub->release();
}

TEST_F(Job, TheExecutionIsMadeOnceAndAFailedOneIsNotKept) {
  WEExecImpl* exec = job->getExecImpl(&ctx);
  ASSERT_NE(exec, nullptr) << ctx.message.c_str();
  EXPECT_EQ(job->getExec(&ctx), exec);
  EXPECT_EQ(exec->getJob(), job);

  WEJobImpl* other = newJob();
  // The work table manager cannot be made with this key, so the execution fails halfway.
  // getExecIfMade then shows that nothing of it was stored in the job.
  ASSERT_TRUE(other->setInput(&ctx, "WTMGR_KEY", "../not a key"));
  WECallCtx failed;
  EXPECT_EQ(other->getExec(&failed), nullptr);
  EXPECT_EQ(failed.message.str(), message(1585, "WorkTable Manager"));
  EXPECT_EQ(other->getExecIfMade(), nullptr);
  other->release();
}

TEST_F(Job, StateFilesOfTheJob) {
  WECursor* cursor = nullptr;
  // A directory without state files is a success: the cursor comes with its two columns and no
  // rows.
  ASSERT_TRUE(job->getStateFilesCursor(&ctx, home.c_str(), &cursor)) << ctx.message.c_str();
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(cursor->getColumnCount(), 2);
  VqbString name;
  cursor->getColumnName(name, 0);
  EXPECT_EQ(name.str(), "STATEFILE");
  cursor->getColumnName(name, 1);
  EXPECT_EQ(name.str(), "TIMESTAMP");
  EXPECT_EQ(cursor->next(), 0);
  cursor->release();

  /* a state file of another job is refused and stays */
  WorkFlowState other;
  VqbString error;
  // The third argument is the job id the file is stored under; it alone makes this file foreign to
  // the job, since directory and tag are the same for both files.
  ASSERT_EQ(other.create(home.c_str(), "tag", "another-job", "d", 0, "", false, &error), 0) << error.c_str();
  std::string path = other.getPath().str();
  WECallCtx refused;
  EXPECT_FALSE(job->deleteStateFile(&refused, path.c_str()));
  EXPECT_TRUE(refused.failed);
  EXPECT_TRUE(std::filesystem::exists(path));

  WorkFlowState mine;
  VqbString id;
  job->getId(&ctx, id);
  ASSERT_EQ(mine.create(home.c_str(), "tag", id.c_str(), "d", 0, "", false, &error), 0) << error.c_str();
  ASSERT_TRUE(job->getStateFilesCursor(&ctx, home.c_str(), &cursor));
  // Both files now lie in the directory, and the row must be the one with this job's id.
  ASSERT_EQ(cursor->next(), 1);
  VqbString file, stamp;
  cursor->getValue(file, 0);
  cursor->getValue(stamp, 1);
  EXPECT_EQ(file.str(), mine.getPath().str());
  EXPECT_EQ(stamp.length(), 19u) << stamp.c_str();
  cursor->release();

  WECallCtx missing;
  // A directory that does not exist fails, where an empty one gave an empty cursor.
  EXPECT_FALSE(job->getStateFilesCursor(&missing, (home + "/none").c_str(), &cursor));
  EXPECT_TRUE(missing.failed);
}

TEST_F(Job, NamedObjectsGoToPluginsInNameOrderUnlessAChangeIsOn) {
  // Joins the names in the order they arrive, so the single text "ab" proves both the order and
  // that "c" was left out.
  struct Recorder : WPNode {
    bool init(WPExecNode*) override { return true; }
    int reinit() override { return 0; }
    bool isReusable() override { return true; }
    void release() override {}
    void run() override {}
    WECursor* getStatus(bool) override { return nullptr; }
    void cancel() override {}
    void setObject(const char* name, void*) override { names += name; }
    std::string names;
  } recorder;
  int a = 0;
  job->setObject("b", &a);
  job->setObject("a", &a);
  // While the guard is held setObject drops its object without a word, as it has no context or
  // result to report through.
  ASSERT_TRUE(job->beginChange(&ctx));
  job->setObject("c", &a);
  job->endChange();
  job->passObjectsToNode(&recorder);
  EXPECT_EQ(recorder.names, "ab");
}

TEST_F(Job, ReleaseOfTheLastReferenceFreesEverything) {
  /* AddressSanitizer reports what a release leaves behind */
  WEJobImpl* full = newJob();
  WEJobNodeImpl* a = full->createNode(&ctx, "FORK", "a");
  WEJobNodeImpl* b = full->createNode(&ctx, "T", "b");
  a->addNext(&ctx, b, nullptr);
  b->createDefaultValue(&ctx, "d")->setValue(&ctx, "v", 0, 0);
  b->createMapping(&ctx, "m")->addColumnMapping(&ctx, "x", "y");
  ASSERT_NE(b->getExecNode(&ctx, -1), nullptr);
  full->createResource(&ctx, "t", "r");
  full->createVariableDefinition(&ctx, "v");
  full->createDefaultValue(&ctx, "d");
  // With two references the first release must leave the job whole; only the second may free it,
  // together with the nodes, mappings, values and exec node made above.
  full->addRef();
  full->release();
  full->release();
}

TEST_F(Job, AReleasedJobLeavesNoWorkTableStoreBehind) {
  /* the job's own store of discovery tables lies in BASE/TEMP under the
  ** job's key; a host that loads job after job would gather them */
  auto stores = [this] {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(home))
      if (entry.path().extension() == ".vqwt") count++;
    return count;
  };
  // Comparing against a count taken first keeps stores that already lie in the directory out of
  // the result.
  int before = stores();
  WEJobImpl* job = newJob();
  ASSERT_NE(job->getWorkTableManagerNoLock(), nullptr);
  VqbString failure;
  VqWorkTable* table = job->getWorkTableManagerNoLock()->createTable(1, &failure);
  ASSERT_NE(table, nullptr) << failure.c_str();
  // The table is released but the store is still counted on the next line; it goes only with the
  // job.
  table->release();
  EXPECT_EQ(stores(), before + 1);
  job->release();
  EXPECT_EQ(stores(), before);
}

}  // namespace
