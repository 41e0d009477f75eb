/*
** The non-key join step through the real host, loaded from
** libjsplug99.so: rows joined by position with the nulls of parents that
** ran out, parents named by their ids, status and estimates, the limit of
** 32 parents, and every failure with its catalogue text.
*/
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "step_testing.h"

namespace {

using steptest::catalogue;
using steptest::catalogue_field;
using steptest::csv;
using steptest::rows;

// Drives the step through a StepHost in the order a run needs: parents and OUTPUT_FIELDS first,
// then declare, buildOutputs, prepareRun, nextRow until it stops giving 0, and releaseStep. The
// fixture opens the plugin library anew for each test and creates the steps from it. Parents are
// small csv texts, so the expected rows can be written out by hand. The last two tests leave the
// call order to host.run and look at its result, rows and errors.
constexpr const char* kComponent = "Join Sort Plugin";

class NKJoinTest : public ::testing::Test {
 protected:
  void SetUp() override { lib = steptest::open_plugin(VQ_JSPLUG_LIBRARY); }
  // EXPECT, because gtest's ASSERT macros cannot leave a function that returns a value; after a
  // failed creation the caller still gets the null pointer.
  StepPluginStep* make() {
    std::string error;
    StepPluginStep* step = lib->createStep("NKJOIN", &error);
    EXPECT_NE(step, nullptr) << error;
    return step;
  }
  // The steps' code lives in this library, so it has to stay open until they are released. As a
  // fixture member it outlives the hosts, which are locals of the test bodies.
  std::unique_ptr<StepPluginLibrary> lib;
};

TEST_F(NKJoinTest, ParentsOfThreeFiveAndNoRows) {
  StepHost host;
  host.addParent(csv("a:integer\n1\n2\n3\n"), -1, 3);
  host.addParent(csv("b:string(4)\nb1\nb2\nb3\nb4\nb5\n"), -1, 4);
  host.addParent(csv("c:real\n"));
  // These parents were added without ids of their own and answer to their positions 0, 1 and 2.
  // Field b is taken twice, so one input item has to fill two output fields in the same row.
  host.setParameterList("OUTPUT_FIELDS",
                        rows({{"a", "A", "0"}, {"b", "B", "1"}, {"c", "C", "2"}, {"b", "B2", "1"}}));
  StepPluginStep* step = make();
  ASSERT_TRUE(host.declare(step));
  EXPECT_EQ(host.maxParents(), 32);
  EXPECT_EQ(host.maxChildren(), 1);
  ASSERT_EQ(host.buildOutputs(2), 7);
  const StepOutputItems* items = host.outputItems();
  ASSERT_EQ(items->count, 4);
  EXPECT_EQ(items->items[1].type, STEP_TYPE_STRING);
  EXPECT_EQ(items->items[1].maxBytes, 4);
  EXPECT_EQ(items->items[2].type, STEP_TYPE_REAL);
  ASSERT_TRUE(host.prepareRun());
  for (int i = 0; i < 5; i++) ASSERT_EQ(host.nextRow(), 0) << i;
  // The fifth row comes from the second parent alone. The step learns that this parent has ended
  // only when it reads again, so the end shows on call six, not together with the last row.
  EXPECT_EQ(host.nextRow(), 1) << "the sixth call";
  EXPECT_EQ(host.nextRow(), 1) << "and every call after it";
  std::vector<std::vector<std::string>> want = {
      {"1", "b1", "<null>", "b1"},      {"2", "b2", "<null>", "b2"}, {"3", "b3", "<null>", "b3"},
      {"<null>", "b4", "<null>", "b4"}, {"<null>", "b5", "<null>", "b5"},
  };
  EXPECT_EQ(steptest::output(host), want);
  /* five rows against the largest estimate of 4: above 100 */
  int percent = 0;
  VqbString status;
  EXPECT_TRUE(step->getStatus(&percent, &status));
  EXPECT_EQ(percent, 125);
  EXPECT_EQ(status.str(), "Joining");
  // Before the end this would be 4, the largest parent estimate. A finished run answers with its
  // own row count instead.
  unsigned long long estimate = 0;
  EXPECT_TRUE(step->estimateRowCount(&estimate));
  EXPECT_EQ(estimate, 5u) << "once finished, the rows output";
  host.finishRun();
  ASSERT_EQ(host.logLines().size(), 3u);
  // The log numbers parents from 1 by position, while SOURCE in this test counts from 0. The empty
  // parent still gets its line.
  EXPECT_EQ(host.logLines()[0].text, "3 rows read from parent 1");
  EXPECT_EQ(host.logLines()[1].text, "5 rows read from parent 2");
  EXPECT_EQ(host.logLines()[2].text, "0 rows read from parent 3");
  EXPECT_TRUE(host.errors().empty());
  host.releaseStep();
}

TEST_F(NKJoinTest, ParentsNamedByTheirIdsAndRunsPreparedAgain) {
  StepHost host;
  host.addParent(csv("x:integer\n1\n2\n"), 10);
  host.addParent(csv("y:integer\n7\n"), 20);
  host.setParameterList("OUTPUT_FIELDS", rows({{"y", "Y", "20"}, {"x", "X", "10"}}));
  StepPluginStep* step = make();
  ASSERT_TRUE(host.declare(step));
  // Starts at 9 so that the check for 0 proves the step writes the value even when it returns
  // false.
  unsigned long long estimate = 9;
  EXPECT_FALSE(step->estimateRowCount(&estimate)) << "no parent gives an estimate";
  EXPECT_EQ(estimate, 0u);
  ASSERT_EQ(host.buildOutputs(2), 7);
  // Both runs follow a single buildOutputs, so the second prepareRun must find ids 20 and 10 again
  // and start reading from the first rows. Y is listed first although its parent was added second,
  // which tells ids from positions.
  for (int run = 0; run < 2; run++) {
    ASSERT_TRUE(host.prepareRun()) << run;
    while (host.nextRow() == 0) {
    }
    EXPECT_EQ(steptest::output(host), (std::vector<std::vector<std::string>>{{"7", "1"}, {"<null>", "2"}}))
        << run;
  }
  host.releaseStep();
}

TEST_F(NKJoinTest, RowsWithoutFieldsAndEmptyParents) {
  {
    StepHost host;
    host.addParent(csv("a:integer\n1\n"));
    host.addParent(csv("b:integer\n1\n2\n3\n"));
    ASSERT_TRUE(host.declare(make()));
    // No OUTPUT_FIELDS were set. That is no failure: the run gives three rows, as many as the
    // longer parent has, each without fields.
    EXPECT_EQ(host.buildOutputs(2), 7);
    ASSERT_TRUE(host.prepareRun());
    while (host.nextRow() == 0) {
    }
    EXPECT_EQ(host.rows().size(), 3u);
    EXPECT_EQ(host.outputItems()->count, 0);
    host.releaseStep();
  }
  {
    StepHost host;
    host.addParent(csv("a:integer\n"));
    host.addParent(csv("b:integer\n"));
    host.setParameterList("OUTPUT_FIELDS", rows({{"a", "A", "0"}}));
    ASSERT_TRUE(host.declare(make()));
    ASSERT_EQ(host.buildOutputs(2), 7);
    ASSERT_TRUE(host.prepareRun());
    EXPECT_EQ(host.nextRow(), 1) << "every parent empty: the first call ends";
    host.releaseStep();
  }
}

TEST_F(NKJoinTest, FailuresReportTheirCatalogueTexts) {
  struct Case {
    const char* what;
    std::vector<const char*> field; /* FIELDNAME, OUTPUTNAME, SOURCE */
    bool hideItems;
    int number;
    bool atPrepare;
  } cases[] = {
      {"SOURCE is not a number", {"a", "A", "x"}, false, 619, false},
      {"SOURCE is null", {"a", "A", "<null>"}, false, 619, false},
      {"an empty FIELDNAME", {"", "A", "0"}, false, 620, false},
      {"an empty OUTPUTNAME", {"a", "", "0"}, false, 621, false},
      {"a FIELDNAME the parent lacks", {"nope", "A", "0"}, false, 404, false},
      {"a parent without field items", {"a", "A", "0"}, true, 531, false},
      {"a SOURCE that is no parent", {"a", "A", "5"}, false, 315, true},
  };
  // Each case has one defect, so the order of the step's checks does not matter. The 404 and 531
  // cases need the mapping bit, as the parent's items are looked up only with it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StepHost host;
    host.addParent(csv("a:integer\n1\n"));
    if (c.hideItems) host.hideParentItems(0);
    host.setParameterList("OUTPUT_FIELDS", rows({c.field}));
    ASSERT_TRUE(host.declare(make()));
    if (c.atPrepare) {
      /* without the mapping bit the unknown parent is found at prepareRun */
      EXPECT_EQ(host.buildOutputs(0), 3);
      EXPECT_FALSE(host.prepareRun());
    } else {
      EXPECT_EQ(host.buildOutputs(2), 0);
    }
    ASSERT_EQ(host.errors().size(), 1u);
    EXPECT_EQ(host.errors()[0],
              c.number == 404 ? catalogue_field(kComponent, 404, c.field[0]) : catalogue(kComponent, c.number));
    host.releaseStep();
  }
}

TEST_F(NKJoinTest, ThirtyTwoParentsWorkAndTheHostRefusesAThirtyThird) {
  for (int parents : {32, 33}) {
    SCOPED_TRACE(parents);
    StepHost host;
    std::vector<std::vector<const char*>> fields;
    std::vector<std::string> sources;
    // fields keeps c_str pointers into these strings. All of them are pushed before the first
    // pointer is taken, and nothing is added later, so no reallocation can move them.
    sources.reserve(33);
    for (int p = 0; p < parents; p++) sources.push_back(std::to_string(p));
    for (int p = 0; p < parents; p++) {
      host.addParent(csv("v:integer\n" + std::to_string(p) + "\n"));
      fields.push_back({"v", "V", sources[p].c_str()});
    }
    host.setParameterList("OUTPUT_FIELDS", rows(fields));
    if (parents == 33) {
      EXPECT_EQ(host.run(make()), 1);
      ASSERT_EQ(host.hostErrors().size(), 1u);
      EXPECT_NE(host.hostErrors()[0].find("at most 32"), std::string::npos);
      continue;
    }
    EXPECT_EQ(host.run(make()), 0);
    ASSERT_EQ(host.rows().size(), 1u);
    // All fields share the name v and differ only in SOURCE; the last column holding 31 shows that
    // it was read from the last parent.
    EXPECT_EQ(steptest::shown(host.rows()[0][31]), "31");
  }
}

TEST_F(NKJoinTest, AReadErrorEndsTheCallWithoutAMessageOfTheStep) {
  StepHost host;
  host.addParent(csv("a:integer\n1\n2\n"));
  host.addParent(csv("b:integer\n1\n2\n"));
  // Parent 1 fails after one row. No output field uses it, yet the run must fail, because the step
  // reads every parent that has not ended for each row.
  host.failParentAfter(1, 1);
  host.setParameterList("OUTPUT_FIELDS", rows({{"a", "A", "0"}}));
  EXPECT_EQ(host.run(make()), 1);
  EXPECT_EQ(host.rows().size(), 1u) << "the row of the failed call is not output";
  EXPECT_TRUE(host.errors().empty());
}

}  // namespace
