/*
** The framework's factory body over tables of its own: the walk from step
** index to row with and without an enabled column (a row switched off in
** the middle is skipped), the property rules, release inside the factory,
** and the report and log helpers through the real host.
*/
#include <string>

#include <gtest/gtest.h>

#include "step_plugin.h"

namespace {

// The tests compare only the address of this function. A factory hands the pointer back without
// calling it, so returning null does no harm.
StepPluginStep* no_step() { return nullptr; }

// The row in the middle is off, so step index and row index part from step 1 on: with the enabled
// column step 1 is row 2, without it row 1. The last row has no creator but a second property,
// which covers both of those cases.
const StepTypeRow k_rows[] = {
    {"A", "first", no_step, 1, "cat-a", nullptr},
    {"B", "off", no_step, 0, "cat-b", nullptr},
    {"C", "third", nullptr, 1, "cat-c", "second property"},
};

struct WithEnabled {
  static constexpr const StepTypeRow* kRows = k_rows;
  static constexpr int kRowCount = 3;
  static constexpr bool kEnabledColumn = true;
};
struct WithoutEnabled {
  static constexpr const StepTypeRow* kRows = k_rows;
  static constexpr int kRowCount = 3;
  static constexpr bool kEnabledColumn = false;
};

TEST(StepTableFactory, StepIndexToRow) {
  // The factories must come from new, because release deletes the object itself.
  StepPluginFactory* on = new StepTableFactory<WithEnabled>();
  StepPluginFactory* all = new StepTableFactory<WithoutEnabled>();
  EXPECT_EQ(on->getStepCount(), 2);
  EXPECT_EQ(all->getStepCount(), 3);
  EXPECT_EQ(on->getStepName(1).str(), "C") << "the switched-off row is skipped";
  EXPECT_EQ(all->getStepName(1).str(), "B");
  EXPECT_EQ(on->getStepDescription(1).str(), "third");
  EXPECT_TRUE(on->getStepName(2).isNull());
  EXPECT_FALSE(all->getStepName(2).isNull());
  EXPECT_EQ(on->getStepCreator(0), &no_step);
  // Null here is the creator of row C. For step -1 it means that there is no such row.
  EXPECT_EQ(on->getStepCreator(1), nullptr);
  EXPECT_EQ(on->getStepCreator(-1), nullptr);
  /* properties are by row index */
  VqbString value;
  int type = 0;
  // Row 1 is the switched-off "B". It still answers, because the property lookup doesn't read the
  // enabled column.
  EXPECT_TRUE(on->getStepProperty(1, 0, &value, &type));
  EXPECT_EQ(value.str(), "cat-b");
  EXPECT_TRUE(on->getStepProperty(2, 1, &value, &type));
  EXPECT_EQ(value.str(), "second property");
  EXPECT_EQ(type, 2);
  // Index 3 is one past the last row.
  EXPECT_FALSE(on->getStepProperty(3, 0, &value, &type));
  on->release();
  all->release();
}

/* A step that reports through the helpers. */
class ReportingStep final : public StepPluginStep {
 public:
  bool declare(PlugStep* host, int* maxParents, int* maxChildren) override {
    // Kept because buildOutputs is not given the host.
    host_ = host;
    *maxParents = 0, *maxChildren = 1;
    return true;
  }
  void release() override { delete this; }
  int buildOutputs(int) override {
    stepReportMessage(host_, "test_step", __LINE__, "Join Sort Plugin", 656, "left", "right");
    stepReportText(host_, "Field '%s' not found", "x");
    stepLogf(host_, "%d rows", 3);
    stepWarnf(host_, "careful %s", "now");
    return 0;
  }
  bool prepareRun() override { return true; }
  int nextRow(unsigned) override { return 1; }
  void finishRun() override {}
  bool getStatus(int*, VqbString*) override { return false; }
  bool estimateRowCount(unsigned long long*) override { return false; }
  int reservedValue() override { return 0; }
  void reservedHook() override {}

 private:
  PlugStep* host_ = nullptr;
};

TEST(StepHelpers, ReportsAndLogLinesReachTheHost) {
  StepHost host;
  // The run makes the host call buildOutputs, where all four helper calls stand. The exact counts
  // below also show that it happens once.
  EXPECT_EQ(host.run(new ReportingStep()), 1);
  ASSERT_EQ(host.errors().size(), 2u);
  // The expected text is made with another source name and line than the step used, so the two are
  // equal only while neither shows in the message.
  EXPECT_EQ(host.errors()[0], vqb_get_message("Join Sort Plugin", 656, "x", 0, "left", "right").str());
  EXPECT_EQ(host.errors()[1], "Field 'x' not found");
  ASSERT_EQ(host.logLines().size(), 2u);
  EXPECT_EQ(host.logLines()[0].level, 0);
  EXPECT_EQ(host.logLines()[0].text, "3 rows");
  // stepWarnf goes through the host context, not through logMessage, and its line arrives with
  // level 2 where stepLogf's has 0.
  EXPECT_EQ(host.logLines()[1].level, 2);
  EXPECT_EQ(host.logLines()[1].text, "careful now");
  VqbDatavar v;
  v.setInt(12);
  EXPECT_EQ(stepValueText(v), "12");
  EXPECT_EQ(stepValueText(VqbDatavar()), "");
}

}  // namespace
