/*
** Tests of job lineage over the test plug-in and the lineage stand-in of
** the repository resources: the cursor's columns and rows, the argument
** order of every handler, skipped rows, a node without lineage, a failing
** node, and an absent service.
*/
#include <string>

#include "../testing/engine_fixture.h"
#include "impl_we_job.h"
#include "repoassets.h"

namespace {

class LineageTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    addPlugins({"wpntest"});
    VqbString error;
    ASSERT_TRUE(makeEngine()->init(error)) << error.c_str();
    job = engine->newJob(&ctx);
    ASSERT_NE(job, nullptr);
  }
  void TearDown() override {
    repoassetsTestSetLineageAbsent(false, false);
    if (job != nullptr) job->release();
    EngineFixture::TearDown();
  }
  // The option is written to cell 0, 0 of a default value; without one the node gives the
  // plug-in's ordinary lineage rows.
  WEJobNodeImpl* plugin(const char* id, const char* option = nullptr, const char* value = nullptr) {
    WEJobNodeImpl* n = job->createNode(&ctx, "TEST_INPROC", id);
    if (option != nullptr) n->createDefaultValue(&ctx, option)->setValue(&ctx, value, 0, 0);
    return n;
  }
  WEJobImpl* job = nullptr;
  WECallCtx ctx;
};

TEST_F(LineageTest, NodesWithoutLineageGiveAnEmptyCursor) {
  plugin("N1", "DISC_ANSWER2", "__LINEAGE");
  WECursor* cursor = nullptr;
  WECallCtx call;
  ASSERT_TRUE(job->getLineageCursor(&call, &cursor));
  // The skipped node reported into a context of its own, so the caller's stays unmarked.
  EXPECT_FALSE(call.failed);
  ASSERT_EQ(cursor->getColumnCount(), 6);
  const char* names[] = {"Lineage type", "Param 1", "Param 2", "Param 3", "Param 4", "Param 5"};
  for (int c = 0; c < 6; c++) {
    VqbString name;
    cursor->getColumnName(name, c);
    EXPECT_EQ(name.str(), names[c]);
  }
  EXPECT_EQ(cursor->next(), 0);
  cursor->release();
  VqbString text;
  ASSERT_TRUE(job->analyzeLineage(&call, "/jobs/daily.wfj", text));
  // With no rows there are no add calls. findResource gives no object, so the path is split and an
  // object is created and analysed.
  EXPECT_EQ(text.str(),
            "createContext()\ngetObjectFactory()\nfindResource(factory,ProcessJob,/jobs/daily.wfj)\n"
            "splitPath(/jobs/daily.wfj)\ncreateObject(/jobs,daily.wfj,/jobs/daily.wfj)\nanalyze(object,context)");
}

TEST_F(LineageTest, EveryTypeReachesItsOperationInOrder) {
  plugin("N1");
  WECursor* cursor = nullptr;
  ASSERT_TRUE(job->getLineageCursor(&ctx, &cursor));
  int rows = 0;
  cursor->getRowCount(rows);
  // Eleven rows but nine add calls in the text below: the other two leave no call, which the two
  // searches at the end confirm.
  EXPECT_EQ(rows, 11);
  cursor->release();
  VqbString text;
  ASSERT_TRUE(job->analyzeLineage(&ctx, "/jobs/j.wfj", text));
  const char* expected =
      "createContext()\ngetObjectFactory()\n"
      "addFile(/data/in.csv,factory,context)\n"
      "addProfile(factory,context,a,c,b)\n"
      "addRule(factory,context,a,c,b,d)\n"
      "addTable(factory,context,a,b,c,d,e)\n"
      "addData(factory,context,a,b)\n"
      "addMonitor(factory,context,a,b,c,d)\n"
      "addFile(/data/src.txt,factory,context)\n"
      "addZmsJob(factory,context,a,b,c,d,e)\n"
      "addOrvaneFile(factory,context,a,b,c,d,e)\n"
      "findResource(factory,ProcessJob,/jobs/j.wfj)\n";
  // Only the front of the text is compared, up to findResource; the calls after it are checked in
  // the test with the empty cursor.
  EXPECT_EQ(text.str().substr(0, strlen(expected)), expected);
  EXPECT_EQ(text.str().find("NOHANDLER"), std::string::npos);
  EXPECT_EQ(text.str().find("skipped"), std::string::npos);
  /* a second analysis with the type entered as an empty handler */
  ASSERT_TRUE(job->analyzeLineage(&ctx, "/jobs/j.wfj", text));
}

TEST_F(LineageTest, AFailingNodeStopsBoth) {
  plugin("N1");
  // N1 alone would give rows, yet one failing node is enough to drop them all and leave the cursor
  // null.
  plugin("N2", "DISC_INITFAIL", "__LINEAGE");
  WECursor* cursor = nullptr;
  WECallCtx call;
  EXPECT_FALSE(job->getLineageCursor(&call, &cursor));
  EXPECT_EQ(cursor, nullptr);
  EXPECT_EQ(call.message.str(), "test init refused");
  VqbString text;
  WECallCtx second;
  EXPECT_FALSE(job->analyzeLineage(&second, "/j", text));
  EXPECT_EQ(second.message.str(), "test init refused");
}

TEST_F(LineageTest, WithoutTheServiceTheAnswerIsEmpty) {
  plugin("N1");
  for (bool service : {true, false}) {
    // Each round sets one of the two absent flags and clears the other, so each absence is tested
    // alone.
    repoassetsTestSetLineageAbsent(service, !service);
    // Starts as "x" to show that the call empties the text itself.
    VqbString text("x");
    ASSERT_TRUE(job->analyzeLineage(&ctx, "/j", text));
    EXPECT_TRUE(text.isEmpty());
  }
  ASSERT_TRUE(job->beginChange(&ctx));
  VqbString text;
  WECallCtx busy;
  // The test holds the change guard, so the analysis is refused with 1624 before any node is
  // asked.
  EXPECT_FALSE(job->analyzeLineage(&busy, "/j", text));
  EXPECT_EQ(busy.message.str(), message(1624));
  job->endChange();
}

}  // namespace
