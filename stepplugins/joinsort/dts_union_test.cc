/*
** The union step through the real host, loaded from libjsplug99.so: the
** order of rows with and without ALTERNATE, the type merge of output
** fields and the conversion of values, status and percent, the row
** estimate, every failure with its catalogue text, and raw rows that write
** what values write.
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

// Handed to catalogue() and catalogue_field() so that an expected message is built from the
// plug-in's own catalogue entry and not typed into the test.
constexpr const char* kComponent = "Join Sort Plugin";

// Loads the plug-in library afresh for each test. A test's StepHost is a local of the test body
// and lib a member of the fixture, so the host is destroyed before the library handle is.
class UnionTest : public ::testing::Test {
 protected:
  void SetUp() override { lib = steptest::open_plugin(VQ_JSPLUG_LIBRARY); }
  // The check is an EXPECT because gtest's ASSERT macros return without a value and cannot stand
  // in a function that returns a pointer. A failed creation is therefore recorded with its error
  // text and the null is still returned.
  StepPluginStep* make() {
    std::string error;
    StepPluginStep* step = lib->createStep("UNION", &error);
    EXPECT_NE(step, nullptr) << error;
    return step;
  }
  std::unique_ptr<StepPluginLibrary> lib;
};

/* Written as CSV (vqsteprun's output), a union gives the same bytes
** whether its lines pass as their bytes (raw rows) or as values: sides
** that are the output (renames only), sides whose cells are taken out of
** order, cells whose type changes, fields one side lacks, quoted and empty
** cells and lines that are not canonical among the others. */
TEST_F(UnionTest, RawRowsWriteWhatValuesWrite) {
  // The lines mix plain cells with a quoted comma, doubled quotes, empty cells and a line of
  // nothing but empty cells. The line with +4 and 7.50 holds forms that a parsed number does not
  // keep, so copying its bytes unchecked could differ from the run by values.
  const char* people = "id:integer,name,score:real\n1,Ann,7.5\n2,\"Roy, Bob\",\n3,\"\",9\n+4,\"plain\",7.50\n,,\n"
                       "5,\"say \"\"hi\"\"\",0.001\n";
  // The quoted cell of row 100 contains a line break, so this record spans two physical lines and
  // a reader that splits at every newline would cut it in half.
  const char* orders = "id:integer,name,score:real\n100,\"two\nlines\",20.5\n101,x,-0\n";
  // Each entry of fields is one row of the FIELDS list in the order LEFT, RIGHT, OUTPUT. An empty
  // name means that side does not supply the field.
  struct Case {
    const char* what;
    const char* left;
    const char* right;
    std::vector<std::vector<const char*>> fields;
    bool alternate;
  } cases[] = {
      {"both sides are the output, renamed", people, orders,
       {{"id", "id", "key"}, {"name", "name", "who"}, {"score", "score", "amount"}}, false},
      {"the same, alternating", people, orders,
       {{"id", "id", "key"}, {"name", "name", "who"}, {"score", "score", "amount"}}, true},
      {"cells out of order, one side's only", people, orders, {{"score", "score", "s"}, {"name", "", "n"}}, false},
      {"integers become reals", "n:integer,t\n1,a\n,b\n-7,\"c,d\"\n", "n:real,t\n2.5,e\n1e5,f\n",
       {{"n", "n", "N"}, {"t", "t", "T"}}, false},
      {"dates and integers become texts", "d:date\n2024-01-02 03:04:05\n\n", "d:integer\n7\n012\n",
       {{"d", "d", "D"}}, false},
      {"booleans and texts", "b:boolean,s:string(10)\ntrue,x\nyes,\"\"\n", "b:string(3),s:string(40)\nabc,y\n",
       {{"b", "b", "B"}, {"s", "s", "S"}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    steptest::CsvRun runs[2];
    // Pass 0 runs by values and pass 1 with raw rows. Both get a new host and a new step, so
    // nothing from the first pass can colour the second.
    for (int raw = 0; raw < 2; raw++) {
      StepHost host;
      host.addParent(steptest::csv_source(c.left));
      host.addParent(steptest::csv_source(c.right));
      host.setParameterList("FIELDS", rows(c.fields));
      VqbDatavar alternate;
      alternate.setBool(c.alternate);
      host.setParameter("ALTERNATE", alternate);
      runs[raw] = steptest::run_csv(host, make(), raw == 1);
      EXPECT_EQ(runs[raw].rc, 0) << (host.errors().empty() ? "" : host.errors()[0]);
    }
    // Equal text alone would also hold if the raw run had quietly gone by values. The two counts
    // after it rule that out: no line passes as bytes in run 0, and at least one does in run 1.
    EXPECT_EQ(runs[1].text, runs[0].text);
    EXPECT_EQ(runs[0].asText, 0u);
    EXPECT_GT(runs[1].asText, 0u) << "no line went as its bytes";
  }
}

// The table pins the type merge by its codes. Integer with real gives 3, the code of real; boolean
// with integer gives 2, and true arrives as 1; two strings keep the larger size, so 12 and 40 give
// 40; string with boolean and date with integer become a string of 30.
TEST_F(UnionTest, RowsTypesAndStatus) {
  struct Case {
    const char* what;
    const char* left;
    const char* right;
    std::vector<std::vector<const char*>> fields;
    bool alternate;
    std::vector<std::vector<std::string>> out;
    std::vector<std::vector<int>> types; /* per output field: type, max bytes, max characters */
  } cases[] = {
      {"empty left", "a:integer\n", "a:integer\n1\n2\n", {{"a", "a", "A"}}, false, {{"1"}, {"2"}}, {{2, 0, 0}}},
      {"both empty", "a:integer\n", "a:integer\n", {{"a", "a", "A"}}, false, {}, {{2, 0, 0}}},
      {"left then right", "v:string(4)\nL1\nL2\n", "v:string(4)\nR1\n", {{"v", "v", "V"}}, false,
       {{"L1"}, {"L2"}, {"R1"}}, {{4, 4, 4}}},
      {"alternate, 3 left and 1 right", "v:string(4)\nL1\nL2\nL3\n", "v:string(4)\nR1\n", {{"v", "v", "V"}}, true,
       {{"L1"}, {"R1"}, {"L2"}, {"L3"}}, {{4, 4, 4}}},
      {"alternate, right longer", "v:string(4)\nL1\n", "v:string(4)\nR1\nR2\n", {{"v", "v", "V"}}, true,
       {{"L1"}, {"R1"}, {"R2"}}, {{4, 4, 4}}},
      {"a row naming only RIGHT", "a:integer\n1\n2\n", "a:integer,b:string(8)\n3,x\n",
       {{"a", "a", "A"}, {"", "b", "B"}}, false, {{"1", "<null>"}, {"2", "<null>"}, {"3", "x"}},
       {{2, 0, 0}, {4, 8, 8}}},
      {"integer with real", "n:integer\n1\n", "n:real\n2.5\n", {{"n", "n", "N"}}, false, {{"1"}, {"2.5"}},
       {{3, 0, 0}}},
      {"date with integer", "d:date\n2024-01-02 03:04:05\n", "d:integer\n7\n", {{"d", "d", "D"}}, false,
       {{"2024-01-02 03:04:05"}, {"7"}}, {{4, 30, 30}}},
      {"string(10) with boolean", "s:string(10)\nabc\n", "s:boolean\ntrue\n", {{"s", "s", "S"}}, false,
       {{"abc"}, {"true"}}, {{4, 30, 30}}},
      {"string(12) with string(40)", "s:string(12)\nx\n", "s:string(40)\ny\n", {{"s", "s", "S"}}, false,
       {{"x"}, {"y"}}, {{4, 40, 40}}},
      {"boolean with integer", "b:boolean\ntrue\n", "b:integer\n5\n", {{"b", "b", "B"}}, false, {{"1"}, {"5"}},
       {{2, 0, 0}}},
      {"real with real", "r:real\n0.5\n", "r:real\n\n1\n", {{"r", "r", "R"}}, false, {{"0.5"}, {"<null>"}, {"1"}},
       {{3, 0, 0}}},
      {"nulls stay null across a conversion", "n:integer\n\n3\n", "n:real\n1.5\n", {{"n", "n", "N"}}, false,
       {{"<null>"}, {"3"}, {"1.5"}}, {{3, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StepHost host;
    host.addParent(csv(c.left));
    host.addParent(csv(c.right));
    host.setParameterList("FIELDS", rows(c.fields));
    VqbDatavar alternate;
    alternate.setBool(c.alternate);
    host.setParameter("ALTERNATE", alternate);
    StepPluginStep* step = make();
    ASSERT_TRUE(host.declare(step));
    // The argument 2 carries the mapping bit and a complete build answers 7. With 0 the same call
    // answers 3, as the declaration test shows.
    ASSERT_EQ(host.buildOutputs(2), 7);
    const StepOutputItems* items = host.outputItems();
    // This has to be an ASSERT, since the loop below indexes c.types by the item count and would
    // run past its end on a mismatch.
    ASSERT_EQ(items->count, (int)c.types.size());
    for (int k = 0; k < items->count; k++) {
      EXPECT_EQ(items->items[k].type, c.types[k][0]) << k;
      EXPECT_EQ(items->items[k].maxBytes, c.types[k][1]) << k;
      EXPECT_EQ(items->items[k].maxChars, c.types[k][2]) << k;
    }
    ASSERT_TRUE(host.prepareRun());
    int rc;
    // The loop keeps the last return code, so the check after it tells a normal end (1) from a
    // stop by failure or cancel (2).
    while ((rc = host.nextRow()) == 0) {
    }
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(steptest::output(host), c.out);
    /* every value carries its output field's type */
    for (const auto& row : host.rows())
      for (size_t k = 0; k < row.size(); k++)
        if (!row[k].isNull()) {
          EXPECT_EQ(row[k].type(), items->items[k].type);
        }
    int percent = -1;
    VqbString status;
    EXPECT_TRUE(step->getStatus(&percent, &status));
    EXPECT_EQ(status.str(), "Complete");
    EXPECT_EQ(percent, 100);
    // Asks the step itself once more after the end, since a host may call again and must get 1 and
    // not a repeated row.
    EXPECT_EQ(step->nextRow(0), 1) << "stays at the end";
    EXPECT_TRUE(host.errors().empty());
    host.finishRun();
    host.releaseStep();
  }
}

TEST_F(UnionTest, DeclaresItsParametersAndLogsItsCounts) {
  StepHost host;
  // The sides have different row counts, 3 and 1, so that exchanged counters would show up in the
  // log lines checked at the end.
  host.addParent(csv("a:integer\n1\n2\n3\n"));
  host.addParent(csv("a:integer\n4\n"));
  host.setParameterList("FIELDS", rows({{"a", "a", "A"}}));
  StepPluginStep* step = make();
  ASSERT_TRUE(host.declare(step));
  EXPECT_EQ(host.maxParents(), 2);
  EXPECT_EQ(host.maxChildren(), 1);
  ASSERT_EQ(host.declared().size(), 2u);
  EXPECT_EQ(host.declared()[0].name, "FIELDS");
  EXPECT_EQ(host.declared()[0].columns, (std::vector<std::string>{"LEFT", "RIGHT", "OUTPUT"}));
  EXPECT_EQ(host.declared()[1].name, "ALTERNATE");
  EXPECT_EQ(host.declared()[1].type, STEP_TYPE_BOOLEAN);
  // Starts as true so that the false expected below must have been written by asBool and cannot be
  // a leftover initial value.
  bool b = true;
  EXPECT_TRUE(host.declared()[1].defaultValue.asBool(&b));
  EXPECT_FALSE(b) << "ALTERNATE defaults to false";
  /* without the mapping bit only the names are built */
  EXPECT_EQ(host.buildOutputs(0), 3);
  EXPECT_EQ(host.outputItems()->items[0].name.str(), "A");
  // Each request is a pair of parent number and field name: the one FIELDS row asks for a from
  // parent 0 and for a from parent 1.
  EXPECT_EQ(host.requests(), (std::vector<std::pair<int, std::string>>{{0, "a"}, {1, "a"}}));
  ASSERT_EQ(host.buildOutputs(2), 7);
  ASSERT_TRUE(host.prepareRun());
  while (host.nextRow() == 0) {
  }
  host.finishRun();
  // The counts are looked up from the back of the log because other lines may stand before them.
  // The size check protects the index size() - 2.
  ASSERT_GE(host.logLines().size(), 2u);
  EXPECT_EQ(host.logLines()[host.logLines().size() - 2].text, "3 rows read from left");
  EXPECT_EQ(host.logLines().back().text, "1 rows read from right");
  host.releaseStep();
}

/* 2,000 left and 1,000 right rows, so that progress updates happen. */
std::string numbers(int count) {
  // The result is a header and one line per number from 0 to count - 1, so numbers(2) is the
  // header followed by 0 and 1.
  std::string t = "n:integer\n";
  for (int i = 0; i < count; i++) t += std::to_string(i) + "\n";
  return t;
}

// Each side takes up to 50 percent, so the divisor on the left is that side's estimate and not the
// total: 1000 x 50 / 3000 would give 16 where 25 is expected. In the last case 1000 x 50 / 1000
// gives 50.
TEST_F(UnionTest, PercentFollowsTheEstimates) {
  struct Case {
    long long leftEstimate, rightEstimate;
    int percentAfter1000; /* after the 1,000th row */
    bool estimate;
  } cases[] = {
      {-1, -1, 0, false},       /* no estimates: the percent stays 0 */
      {2000, 1000, 25, true},   /* 1000 x 50 / 2000 */
      {1000, -1, 50, false},    /* one side without an estimate counts as 0 */
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.leftEstimate);
    StepHost host;
    host.addParent(csv(numbers(2000)), -1, c.leftEstimate);
    host.addParent(csv(numbers(1000)), -1, c.rightEstimate);
    host.setParameterList("FIELDS", rows({{"n", "n", "N"}}));
    StepPluginStep* step = make();
    ASSERT_TRUE(host.declare(step));
    unsigned long long estimate = 0;
    // A row estimate is offered when both sides have one and is then their sum, 2000 + 1000. With
    // one side unknown the call must answer false, even though the percent still moves.
    EXPECT_EQ(step->estimateRowCount(&estimate), c.estimate);
    if (c.estimate) {
      EXPECT_EQ(estimate, 3000u);
    }
    ASSERT_EQ(host.buildOutputs(2), 7);
    ASSERT_TRUE(host.prepareRun());
    int percent = -1;
    VqbString status;
    // Exactly 1,000 rows are drawn because the percent is checked right after that progress
    // update. The left side has 2,000, so the status still names the left.
    for (int i = 0; i < 1000; i++) ASSERT_EQ(host.nextRow(), 0);
    step->getStatus(&percent, &status);
    EXPECT_EQ(percent, c.percentAfter1000);
    EXPECT_EQ(status.str(), "Reading left side");
    while (host.nextRow() == 0) {
    }
    EXPECT_EQ(host.rows().size(), 3000u);
    host.releaseStep();
  }
}

// Each failure must stop the build with 1 and leave exactly one message. 404 has the missing
// field's name filled into its text, which is why its expected value is built by another function
// than 652 and 653.
TEST_F(UnionTest, FailuresReportTheirCatalogueTexts) {
  struct Case {
    const char* what;
    std::vector<std::vector<const char*>> fields;
    bool hideRight;
    int number;
  } cases[] = {
      {"a LEFT that parent 0 lacks", {{"nope", "a", "A"}}, false, 404},
      {"a RIGHT that parent 1 lacks", {{"a", "nope", "A"}}, false, 404},
      {"a row with neither side", {{"a", "a", "A"}, {"", "", "B"}}, false, 653},
      {"a parent without field items", {{"a", "a", "A"}}, true, 652},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StepHost host;
    host.addParent(csv("a:integer\n1\n"));
    host.addParent(csv("a:integer\n2\n"));
    if (c.hideRight) host.hideParentItems(1);
    host.setParameterList("FIELDS", rows(c.fields));
    ASSERT_TRUE(host.declare(make()));
    int built = host.buildOutputs(2);
    EXPECT_EQ(built, 1);
    // An ASSERT, because the next check reads errors()[0].
    ASSERT_EQ(host.errors().size(), 1u);
    EXPECT_EQ(host.errors()[0],
              c.number == 404 ? catalogue_field(kComponent, 404, "nope") : catalogue(kComponent, c.number));
    host.releaseStep();
  }
}

// The left side has 1,500 rows so that the run reaches the 1,000th row, where the cancel is
// noticed, before it ever turns to the right side.
TEST_F(UnionTest, ACancelledRunStopsAtAProgressUpdate) {
  StepHost host;
  host.addParent(csv(numbers(1500)));
  host.addParent(csv(numbers(10)));
  host.setParameterList("FIELDS", rows({{"n", "n", "N"}}));
  host.cancelAfter(0);
  ASSERT_TRUE(host.declare(make()));
  ASSERT_EQ(host.buildOutputs(2), 7);
  ASSERT_TRUE(host.prepareRun());
  int rc;
  while ((rc = host.nextRow()) == 0) {
  }
  // A cancel ends with 2, which a caller can tell from the 1 of a completed read.
  EXPECT_EQ(rc, 2);
  EXPECT_EQ(host.rows().size(), 999u) << "the 1,000th row meets the cancel";
  ASSERT_EQ(host.errors().size(), 1u);
  EXPECT_EQ(host.errors()[0], catalogue(kComponent, 421));
  host.releaseStep();
}

TEST_F(UnionTest, AReadErrorEndsTheRunWithoutAMessageOfTheStep) {
  StepHost host;
  host.addParent(csv("a:integer\n1\n2\n"));
  host.addParent(csv("a:integer\n3\n"));
  // Parent 0 fails after delivering one row, so exactly one output row is expected although both
  // sides hold more.
  host.failParentAfter(0, 1);
  host.setParameterList("FIELDS", rows({{"a", "a", "A"}}));
  EXPECT_EQ(host.run(make()), 1);
  EXPECT_EQ(host.rows().size(), 1u);
  // The failure is already recorded in hostErrors, so the step must end without adding a message;
  // otherwise one fault would be reported twice.
  EXPECT_TRUE(host.errors().empty());
  EXPECT_EQ(host.hostErrors().size(), 1u);
}

}  // namespace
