// The repository log action through its contract: the header row, the
// numbered rows, the fields it picks and the failures that end its row log.
#include "evplugin_reposlog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "evt_plugin_test_fakes.h"

namespace {

using Values = std::vector<std::string>;

// Gives each test a new action, a fake engine and the row Name=ann, CITY=Lyon, count=3. The mixed
// case of the names lets the tests show that matching ignores it.
class ReposLog : public ::testing::Test {
 protected:
  void SetUp() override {
    row_.text("Name", "ann");
    row_.text("CITY", "Lyon");
    VqbDatavar n;
    n.setInt(3);
    row_.fields.push_back({"count", n});
  }
  // Releases the action while engine_ still exists, because the release may call endRowLog on it.
  void TearDown() override {
    if (p_ != nullptr) p_->release();
    EXPECT_EQ(engine_.rowLogUsers, 0) << "the row log is ended on release";
  }
  DmonEventPlugin* p_ = createEvtPluginReposLog();
  FakeEngine engine_;
  FakeRow row_;
};

// nobody matches no row field and drops out, so four of the five names remain, in the order and
// spelling of the XML and with the repeated city kept.
TEST_F(ReposLog, HeaderThenNumberedRowsOfTheChosenFields) {
  ASSERT_TRUE(initAction(p_, &engine_, &row_,
                         "<REPOSLOG><Fields><field>city</field><FIELD>nobody</FIELD><field>COUNT</field>"
                         "<field>city</field><field>city</field></Fields></REPOSLOG>"));
  EXPECT_EQ(engine_.rowLogUsers, 1);
  for (int i = 0; i < 3; i++) EXPECT_TRUE(p_->run(&row_));
  ASSERT_EQ(engine_.rows.size(), 4u);
  EXPECT_EQ(engine_.rows[0].rowId, 0);
  EXPECT_EQ(engine_.rows[0].ruleId, 1);
  EXPECT_EQ(engine_.rows[0].values, (Values{"city", "COUNT", "city", "city"}));
  for (int i = 1; i <= 3; i++) {
    EXPECT_EQ(engine_.rows[i].rowId, i);
    EXPECT_EQ(engine_.rows[i].values, (Values{"Lyon", "3", "Lyon", "Lyon"}));
  }
  EXPECT_TRUE(p_->end(&row_));
}

// The first child is other, so the fields element behind it is not read. init still succeeds, and
// both the header and the row are written with zero values.
TEST_F(ReposLog, FieldsNotFirstLogsNoValues) {
  ASSERT_TRUE(initAction(p_, &engine_, &row_,
                         "<reposlog><other/><fields><field>city</field></fields></reposlog>"));
  EXPECT_TRUE(p_->run(&row_));
  ASSERT_EQ(engine_.rows.size(), 2u);
  EXPECT_TRUE(engine_.rows[0].values.empty());
  EXPECT_EQ(engine_.rows[1].rowId, 1);
  EXPECT_TRUE(engine_.rows[1].values.empty());
}

// The cases follow init's own order: loading the XML, the root name, a child that is not a field,
// the begin of the row log and the write of the header.
TEST_F(ReposLog, FailedInitLeavesNoBegunRowLog) {
  struct {
    const char* xml;
    bool refuseBegin;
    int refuseWriteAt;
    const char* inMessage;
  } cases[] = {
      {"", false, -1, ""},
      {"<reposlog>", false, -1, ""},
      {"<tolvconf/>", false, -1, "Event Plugin 381"},
      {"<reposlog><fields><field>city</field><name>x</name></fields></reposlog>", false, -1,
       "Event Plugin 382"},
      {"<reposlog/>", true, -1, "the row log refused"},
      {"<reposlog/>", false, 0, "the row log refused"},
  };
  for (const auto& c : cases) {
    // An action and an engine for each case, so that no refusal or error text carries over into
    // the next.
    DmonEventPlugin* p = createEvtPluginReposLog();
    FakeEngine engine;
    engine.refuseBegin = c.refuseBegin;
    engine.refuseWriteAt = c.refuseWriteAt;
    EXPECT_FALSE(initAction(p, &engine, &row_, c.xml)) << c.xml;
    std::string error = p->getLastError().str();
    EXPECT_FALSE(error.empty()) << c.xml;
    EXPECT_NE(error.find(c.inMessage), std::string::npos) << error;
    EXPECT_EQ(engine.rowLogUsers, 0) << c.xml;
    EXPECT_FALSE(p->run(&row_));
    EXPECT_FALSE(p->end(&row_));
    p->release();
    // Checked again because release must not end a row log that the failed init has already ended.
    EXPECT_EQ(engine.rowLogUsers, 0) << c.xml;
  }
}

// The header is written and row 1 is refused. The next run writes row 2, so the log holds the rows
// 0 and 2 and the gap shows the lost one.
TEST_F(ReposLog, FailedRunKeepsTheNumbering) {
  ASSERT_TRUE(initAction(p_, &engine_, &row_, "<reposlog><fields><field>name</field></fields></reposlog>"));
  engine_.refuseWriteAt = 1;
  EXPECT_FALSE(p_->run(&row_));
  EXPECT_EQ(p_->getLastError().str(), "the row log refused");
  EXPECT_TRUE(p_->run(&row_));
  ASSERT_EQ(engine_.rows.size(), 2u);
  EXPECT_EQ(engine_.rows[1].rowId, 2);
  EXPECT_EQ(engine_.rows[1].values, (Values{"ann"}));
}

}  // namespace
