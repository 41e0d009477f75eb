/* Tests of the dashboard scores: which interval a result lands in, merged
** and separate rule rows, weights of 0 and dimensions that are not
** members, the three levels of scores, the columns and the threshold
** texts, the failures, windows at the edges of what dates hold, and the
** trace lines. Each case makes the rule results it needs; "now" is fixed. */
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "cfgfile.h"
#include "mon_admin_fixture_test.h"
#include "mon_view.h"

namespace {

// Dates count in days, so this is the middle of day 46000 and 24 hours before it is exactly
// 45999.5. The replacement clock can read it without a capture because it lives at namespace
// scope.
const double k_now = 46000.5; /* the fixed "now" of every case */

/* One output row, by column name. */
using Out = std::map<std::string, std::string>;

// Replaces the view's clock, fills the tables through SQL and reads the scores back as text. A
// case calls base() first, because that empties the tables, then entry() and result(), and
// scores() last.
class Scores : public AdminFile {
 protected:
  // The clock is a static function pointer of DmonViewImpl and not part of a session, so the old
  // one is kept for TearDown. The text of threshold 1 is taken here because base() gives that
  // threshold to the dashboard and its members, and entry() gives it to rules by default.
  void SetUp() override {
    AdminFile::SetUp();
    view_ = session_->getView();
    ASSERT_NE(view_, nullptr);
    kept_ = DmonViewImpl::clock;
    DmonViewImpl::clock = [] { return k_now; };
    DmonThreshold* one = admin_->getThreshold(1);
    ASSERT_NE(one, nullptr);
    thresholdOne_ = one->toString().str();
    one->release();
  }
  // Without this, later tests in the same process would still be told that it is day 46000.5.
  void TearDown() override {
    DmonViewImpl::clock = kept_;
    AdminFile::TearDown();
  }
  /* Dashboard 2 "D" (intervals and hours as given) with members of
  ** dimensions 2 and 3 of weight 2; tasks 1 and 2, rules 11 to 14. */
  void base(int intervals = 7, int hours = 24) {
    // Tasks, rules and executions all go, along with dashboard 2 and its members, so a second call
    // starts again from the same state. The two member weights are equal, so both dimensions count
    // alike whenever both take part in a score.
    sql("DELETE FROM EXEC; DELETE FROM TRIG; DELETE FROM MJOB; DELETE FROM JBRUME; DELETE FROM RULE;"
        "DELETE FROM RPTGRP WHERE GRP_ID = 2; DELETE FROM RGMEMB WHERE GRP_ID = 2;"
        "INSERT INTO RPTGRP (GRP_ID, GRP_NAME, GRP_DESC, GRP_NINT, GRP_HOURS, THR_ID, GRP_DATE, FLDR_ID) VALUES"
        " (2, 'D', 'dd', " + std::to_string(intervals) + ", " + std::to_string(hours) + ", 1, 47000, 0);"
        "INSERT INTO RGMEMB (GRP_ID, DIM_ID, THR_ID, WGHT) VALUES (2, 2, 1, 2.0), (2, 3, 1, 2.0);"
        "INSERT INTO MJOB (JB_ID, JB_DESC, JB_CODE, JB_COMM, JB_DISP) VALUES (1, 't1', 'c1', 'tc1', 'T1'),"
        " (2, 't2', 'c2', 'tc2', 'T2');"
        "INSERT INTO RULE (RU_ID, RU_DESC, RU_COMM, RU_DISP) VALUES (11, 'r11', 'rc11', 'R11'), (12, 'r12', '', ''),"
        " (13, 'r13', '', ''), (14, 'r14', '', '');");
    // EXEC has just been emptied, so ids can start from 1 again without a clash.
    executions_ = 0;
  }

 public:
  /* The rule of a task, scored along a dimension with a weight. */
  void entry(int task, int rule, int dimension, double weight, int threshold = 1) {
    sql("INSERT INTO JBRUME (JB_ID, RU_ID, DIM_ID, THR_ID, WGHT) VALUES (" + std::to_string(task) + ", " +
        std::to_string(rule) + ", " + std::to_string(dimension) + ", " + std::to_string(threshold) + ", " +
        std::to_string(weight) + ")");
  }
  /* An execution of the task the hours before now with the rows checked
  ** and, per rule, the triggers ("NULL" for none); its id. */
  int result(int task, double hoursAgo, const std::string& rows, std::map<int, std::string> triggers) {
    int id = ++executions_;
    char date[64];
    // Seventeen significant digits bring a double back unchanged. The case of exactly 24 hours
    // needs this: a rounded date could fall on the other side of the bound between two intervals.
    snprintf(date, sizeof date, "%.17g", k_now - hoursAgo / 24.0);
    sql("INSERT INTO EXEC (EX_ID, JB_ID, EX_DATE, GRP_ID, EX_NROWS) VALUES (" + std::to_string(id) + ", " +
        std::to_string(task) + ", " + date + ", 2, " + rows + ")");
    // The counts, like the rows checked, go into the statement without quotes, so "NULL" becomes
    // an SQL null and not a text.
    for (const auto& [rule, count] : triggers)
      sql("INSERT INTO TRIG (EX_ID, RU_ID, TR_CNT) VALUES (" + std::to_string(id) + ", " + std::to_string(rule) +
          ", " + count + ")");
    return id;
  }
 protected:
  /* The rows of the scores, each by column name (a null cell as "~"); an
  ** empty list when there is no cursor. */
  std::vector<Out> scores(int threshold = -1, int hours = -1, int intervals = -1, bool allRules = false,
                          int dashboard = 2) {
    // An argument of -1 leaves the stored value in force; after base() that means 7 intervals of
    // 24 hours and threshold 1 on the dashboard and its members.
    std::vector<Out> out;
    DmonCursor* cursor = view_->listReportGroupData(dashboard, threshold, hours, intervals, allRules);
    if (cursor == nullptr) return out;
    while (cursor->next() == 1) {
      Out row;
      for (int i = 0; i < cursor->getColumnCount(); i++)
        row[cursor->getColumnName(i).str()] = cursor->isNull(i) ? "~" : cursor->getString(i).str();
      // Columns 4 and 5 are START_DATE and END_DATE. Their distance from now in days is added
      // under lower-case keys, which cannot clash with the column names; a bound one day back
      // reads "-1.000000".
      row["start"] = std::to_string(cursor->getDouble(4) - k_now);
      row["end"] = std::to_string(cursor->getDouble(5) - k_now);
      out.push_back(row);
    }
    cursor->release();
    return out;
  }
  /* The rows of one type, as "interval:name:score". */
  static std::vector<std::string> of(const std::vector<Out>& rows, const char* type) {
    // The cursor's order is kept, so comparing with an expected list checks the order of the rows
    // as well as their content.
    std::vector<std::string> out;
    for (const Out& row : rows)
      if (row.at("TYPE") == type) out.push_back(row.at("INTERVAL") + ":" + row.at("NAME") + ":" + row.at("SCORE"));
    return out;
  }
  DmonView* view_ = nullptr;
  double (*kept_)() = nullptr;
  std::string thresholdOne_;
  int executions_ = 0;
};

using S = std::vector<std::string>;

TEST_F(Scores, ResultsLandInTheirIntervalAndAreScored) {
  struct Case {
    const char* name;
    std::function<void(Scores*)> make;
    // -1 takes the dashboard's own value; other numbers, 0 and negative ones included, are passed
    // on as they are.
    int hours, intervals;
    bool allRules;
    S rules, dimensions, dashboard;
  } cases[] = {
      {"30 hours ago is interval 1",
       [](Scores* t) {
         // 30 / 24 is 1.25, hence interval 1, and 2 triggers in 10 rows give 1 - 2/10 = 0.8. With
         // one rule in one dimension the same score passes up unchanged to the dashboard.
         t->entry(1, 11, 2, 1);
         t->result(1, 30, "10", {{11, "2"}});
       },
       -1, -1, false, {"1:t1:0.8"}, {"1:Accuracy:0.8"}, {"1:D:0.8"}},
      {"exactly 24 hours ago is interval 1, 23 hours ago interval 0",
       [](Scores* t) {
         // A result on the bound belongs to the older interval: an interval takes in its newer
         // bound and leaves its older one to the next.
         t->entry(1, 11, 2, 1);
         t->result(1, 24, "10", {{11, "5"}});
         t->result(1, 23, "10", {{11, "0"}});
       },
       -1, -1, false, {"0:t1:1", "1:t1:0.5"}, {"0:Accuracy:1", "1:Accuracy:0.5"}, {"0:D:1", "1:D:0.5"}},
      {"two results of one task and rule are merged",
       [](Scores* t) {
         // Rows and triggers are added up before the division: 6 triggers in 20 rows give 1 - 0.3
         // = 0.7.
         t->entry(1, 11, 2, 1);
         t->result(1, 2, "10", {{11, "2"}});
         t->result(1, 3, "10", {{11, "4"}});
       },
       -1, -1, false, {"0:t1:0.7"}, {"0:Accuracy:0.7"}, {"0:D:0.7"}},
      {"with the all-rules flag they stay apart",
       [](Scores* t) {
         // Each execution keeps its own row, 1 - 4/10 = 0.6 and 1 - 2/10 = 0.8, and the dimension
         // averages them to 0.7. The row of 3 hours ago comes first although it was inserted last.
         t->entry(1, 11, 2, 1);
         t->result(1, 2, "10", {{11, "2"}});
         t->result(1, 3, "10", {{11, "4"}});
       },
       -1, -1, true, {"0:t1:0.6", "0:t1:0.8"}, {"0:Accuracy:0.7"}, {"0:D:0.7"}},
      {"weights 1 and 3, a second dimension, member weights 2 and 2",
       [](Scores* t) {
         // Accuracy is (0.8 * 1 + 0.4 * 3) / 4 = 0.5, while Consistency has no triggers and scores
         // 1. The dashboard weighs them by membership: (0.5 * 2 + 1 * 2) / 4 = 0.75.
         t->entry(1, 11, 2, 1);
         t->entry(1, 12, 2, 3);
         t->entry(2, 13, 3, 1);
         t->result(1, 5, "10", {{11, "2"}, {12, "6"}});
         t->result(2, 5, "10", {{13, "0"}});
       },
       -1, -1, false, {"0:t1:0.8", "0:t1:0.4", "0:t2:1"}, {"0:Accuracy:0.5", "0:Consistency:1"}, {"0:D:0.75"}},
      {"a rule of weight 0 has no row and does not make its dimension appear",
       [](Scores* t) {
         // Dimension 3 has no row, yet as a member with a result it still adds its weight of 2 to
         // the divisor: 0.8 * 2 / (2 + 2) = 0.4.
         t->entry(1, 11, 2, 1);
         t->entry(1, 12, 3, 0);
         t->result(1, 5, "10", {{11, "2"}, {12, "5"}});
       },
       -1, -1, false, {"0:t1:0.8"}, {"0:Accuracy:0.8"}, {"0:D:0.4"}},
      {"a dimension that is not a member adds no weight and has no row",
       [](Scores* t) {
         // The rule in dimension 5 keeps its own row, with 10 triggers in 10 rows scoring 0, but
         // the dashboard divides by Accuracy's weight alone: 0.8 * 2 / 2 = 0.8.
         t->entry(1, 11, 2, 1);
         t->entry(1, 13, 5, 1);
         t->result(1, 5, "10", {{11, "2"}, {13, "10"}});
       },
       -1, -1, false, {"0:t1:0.8", "0:t1:0"}, {"0:Accuracy:0.8"}, {"0:D:0.8"}},
      {"only weights of 0 give scores of 0, never a division by 0",
       [](Scores* t) {
         // Rule 13 sits in a dimension outside the dashboard and rule 12 weighs 0, so nothing adds
         // to the weighted sum and the dashboard falls back to 0.
         t->entry(1, 13, 5, 1);
         t->entry(1, 12, 3, 0);
         t->result(1, 5, "10", {{13, "2"}, {12, "2"}});
       },
       -1, -1, false, {"0:t1:0.8"}, {}, {"0:D:0"}},
      {"no rows checked and no trigger count are skipped; no dimension gives only the dashboard row",
       [](Scores* t) {
         // The first two results leave no trace in interval 0. Rule 14 has no entry() for task 2
         // and so no dimension, but its result still makes the dashboard row of interval 1 appear,
         // with a score of 0.
         t->entry(1, 11, 2, 1);
         t->result(1, 5, "0", {{11, "2"}});
         t->result(1, 5, "10", {{11, "NULL"}});
         t->result(2, 30, "10", {{14, "2"}});
       },
       -1, -1, false, {}, {}, {"1:D:0"}},
      {"results outside the window are not read",
       [](Scores* t) {
         // The window is 7 * 24 = 168 hours, so 169 hours ago is just too old; -5 hours ago lies
         // in the future.
         t->entry(1, 11, 2, 1);
         t->result(1, 7 * 24 + 1, "10", {{11, "2"}});
         t->result(1, -5, "10", {{11, "2"}});
         t->result(1, 24.0 * 40000, "10", {{11, "2"}});
       },
       -1, -1, false, {}, {}, {}},
      {"the inputs replace the dashboard's intervals and hours",
       [](Scores* t) {
         // Three intervals of 12 hours reach back 36 hours: 30 / 12 is 2.5, hence interval 2, and
         // the result of 50 hours ago drops out.
         t->entry(1, 11, 2, 1);
         t->result(1, 30, "10", {{11, "2"}});
         t->result(1, 50, "10", {{11, "5"}});
       },
       12, 3, false, {"2:t1:0.8"}, {"2:Accuracy:0.8"}, {"2:D:0.8"}},
      {"no intervals read nothing",
       [](Scores* t) {
         // A result of one hour ago would fit a window of a single interval, so the empty lists
         // come from the count of 0, which is taken as given and not replaced by the dashboard's
         // 7.
         t->entry(1, 11, 2, 1);
         t->result(1, 1, "10", {{11, "2"}});
       },
       24, 0, false, {}, {}, {}},
      {"hours of 0 and a huge length",
       [](Scores* t) {
         // 7 * 2147483647 hours is beyond a 32-bit int, and counted in days it reaches back far
         // before day 0. The results must still be found in interval 0.
         t->entry(1, 11, 2, 1);
         t->result(1, 30, "10", {{11, "2"}});
         t->result(1, 24.0 * 36500, "10", {{11, "2"}});
       },
       2147483647, 7, false, {"0:t1:0.8"}, {"0:Accuracy:0.8"}, {"0:D:0.8"}},
  };
  for (const Case& c : cases) {
    base();
    c.make(this);
    std::vector<Out> rows = scores(-1, c.hours, c.intervals, c.allRules);
    EXPECT_EQ(of(rows, "2"), c.rules) << c.name;
    EXPECT_EQ(of(rows, "1"), c.dimensions) << c.name;
    // scores() also gives an empty list when there is no cursor, so the session's error text is
    // printed to tell a failed call from a window without results.
    EXPECT_EQ(of(rows, "0"), c.dashboard) << c.name << ": " << session_->getLastError().c_str();
  }
  base();
  entry(1, 11, 2, 1);
  result(1, 1, "10", {{11, "2"}});
  // Seven intervals of no length make an empty window, so even a result of one hour ago stays
  // outside; 0 does not fall back to the dashboard's 24.
  EXPECT_EQ(of(scores(-1, 0, 7), "0"), S{}) << "hours of 0";
  /* -5 intervals of -3 hours make a window of 15 hours before now; the
  ** search for the interval ends at once */
  EXPECT_EQ(of(scores(-1, -3, -5), "0"), S{"0:D:0.8"}) << "negative hours and intervals";
  EXPECT_EQ(of(scores(-1, 3, -5), "0"), S{}) << "a window that ends before it begins";
}

// Both results are in interval 1 and merge into one rule row of 2 + 4 triggers in 10 + 10 rows, a
// score of 0.7.
TEST_F(Scores, RowsCarryTheirIntervalTheirColumnsAndThresholdTexts) {
  base();
  entry(1, 11, 2, 1);
  result(1, 30, "10", {{11, "2"}});
  result(1, 31, "10", {{11, "4"}});
  DmonCursor* cursor = view_->listReportGroupData(2, -1, -1, -1, false);
  ASSERT_NE(cursor, nullptr) << session_->getLastError().c_str();
  S names;
  for (int i = 0; i < cursor->getColumnCount(); i++) names.push_back(cursor->getColumnName(i).str());
  // The order is part of the check: scores() reads START_DATE and END_DATE by their positions 4
  // and 5.
  EXPECT_EQ(names, (S{"TYPE", "NAME", "DESCRIPTION", "INTERVAL", "START_DATE", "END_DATE", "WEIGHT", "TOTAL_WEIGHT",
                      "SCORE", "ROWS", "TRIGGERS", "THRESHOLD", "RULE_ID", "RULE_NAME", "RULE_DISPLAY", "RULE_DESC",
                      "TASK_ID", "TASK_NAME", "TASK_DISPLAY", "TASK_DESC", "TASK_CODE", "EXEC_DATE", "GROUP_ID",
                      "DIMENSION_ID"}));
  cursor->release();

  std::vector<Out> rows = scores();
  // One rule row, then its dimension, then the dashboard; the indexes below rely on this order.
  ASSERT_EQ(rows.size(), 3u);
  const Out& rule = rows[0];
  EXPECT_EQ(rule.at("TYPE"), "2");
  EXPECT_EQ(rule.at("start"), std::to_string(-1.0)) << "START_DATE is the later bound";
  EXPECT_EQ(rule.at("end"), std::to_string(-2.0));
  Out expected = {{"NAME", "t1"}, {"DESCRIPTION", "tc1"}, {"WEIGHT", "1"}, {"TOTAL_WEIGHT", "1"}, {"SCORE", "0.7"},
                  {"ROWS", "20"}, {"TRIGGERS", "6"}, {"THRESHOLD", thresholdOne_}, {"RULE_ID", "11"},
                  {"RULE_NAME", "r11"}, {"RULE_DISPLAY", "R11"}, {"RULE_DESC", "rc11"}, {"TASK_ID", "1"},
                  {"TASK_NAME", "t1"}, {"TASK_DISPLAY", "T1"}, {"TASK_DESC", "tc1"}, {"TASK_CODE", "c1"},
                  {"EXEC_DATE", "~"}, {"GROUP_ID", "2"}, {"DIMENSION_ID", "2"}};
  for (const auto& [column, value] : expected) EXPECT_EQ(rule.at(column), value) << column;
  const Out& dimension = rows[1];
  // TOTAL_WEIGHT is 2 and not 4, because no result belongs to the other member, dimension 3. Cells
  // that describe a rule or a task are null at this level.
  Out dimensionExpected = {{"TYPE", "1"}, {"NAME", "Accuracy"}, {"WEIGHT", "2"}, {"TOTAL_WEIGHT", "2"},
                           {"ROWS", "~"}, {"TRIGGERS", "~"}, {"RULE_ID", "~"}, {"TASK_CODE", "~"},
                           {"THRESHOLD", thresholdOne_}, {"DIMENSION_ID", "2"}, {"GROUP_ID", "2"}};
  for (const auto& [column, value] : dimensionExpected) EXPECT_EQ(dimension.at(column), value) << column;
  const Out& dashboard = rows[2];
  Out dashboardExpected = {{"TYPE", "0"}, {"NAME", "D"}, {"DESCRIPTION", "dd"}, {"WEIGHT", "~"},
                           {"TOTAL_WEIGHT", "~"}, {"DIMENSION_ID", "~"}, {"THRESHOLD", thresholdOne_},
                           {"INTERVAL", "1"}};
  for (const auto& [column, value] : dashboardExpected) EXPECT_EQ(dashboard.at(column), value) << column;

  /* without merging, each row keeps its execution date */
  rows = scores(-1, -1, -1, true);
  // Two rule rows now, one per execution, plus the dimension and the dashboard. The merged row
  // above had a null EXEC_DATE, as it stood for two executions.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_NE(rows[0].at("EXEC_DATE"), "~");

  /* an input threshold replaces every row's own */
  DmonThreshold* other = admin_->createThreshold();
  other->setName(VqbString("other"));
  other->addLevel(VqbString("all"), 0, true, 100, true, 3);
  // The view is given only an id, so the threshold has to be saved before scores() can use it. Its
  // text and id are read before the release, after which the object must not be touched.
  ASSERT_EQ(other->save(false), 0) << other->getLastError().c_str();
  std::string text = other->toString().str();
  int id = other->getId();
  other->release();
  rows = scores(id);
  ASSERT_EQ(rows.size(), 3u);
  for (const Out& row : rows) EXPECT_EQ(row.at("THRESHOLD"), text);
}

TEST_F(Scores, FailuresLeaveNoCursorAndTheirReason) {
  base();
  entry(1, 11, 2, 1);
  result(1, 5, "10", {{11, "2"}});
  struct Case {
    int dashboard, threshold;
    const char* component;
    int number;
  } cases[] = {
      {0, -1, "Monitor View", 1527},
      {-4, -1, "Monitor View", 1527},
      {2, 5, "Monitor View", 1516},
      {99, -1, "Monitor Admin", 1779},
  };
  for (const Case& c : cases) {
    // Emptied before each call, so an error left by the case before cannot pass for this one's.
    session_->setLastError(VqbString(""));
    EXPECT_EQ(view_->listReportGroupData(c.dashboard, c.threshold, -1, -1, false), nullptr) << c.dashboard;
    EXPECT_TRUE(errorIs(c.component, c.number)) << session_->getLastError().c_str();
  }
  /* a result's own threshold that names nothing */
  sql("UPDATE JBRUME SET THR_ID = 77");
  EXPECT_EQ(view_->listReportGroupData(2, -1, -1, -1, false), nullptr);
  EXPECT_TRUE(errorIs("Monitor View", 1516)) << session_->getLastError().c_str();
}

TEST_F(Scores, EveryStepIsTraced) {
  base();
  entry(1, 11, 2, 1);
  result(1, 5, "10", {{11, "2"}});
  std::string log = dir_ + "/trace.log";
  ASSERT_EQ(vqb_cfg_set(vqbGetConfigOptions(), "BASE/LOG_LEVEL/VQ.Monitor", "1", nullptr, 0), 0);
  ASSERT_EQ(vq_log_open(log.c_str()), 0);
  EXPECT_EQ(scores().size(), 3u);
  vqb_cfg_unset(vqbGetConfigOptions(), "BASE/LOG_LEVEL/VQ.Monitor");
  vq_log_set_level(vq_log_get_logger(MON_VIEW_LOGGER), 3);
  std::ifstream in(log);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t at = 0;
  // The first marker shows the inputs as they were passed, with -1 for hours and intervals, and
  // not the 24 and 7 taken from the dashboard.
  for (const char* marker : {">>>---------------------------------------listReportGroupData for group 2 threshold -1"
                             " hours -1 intervals -1 all rules false",
                             ">>>thresholds", "<<<thresholds", ">>>dimensions", "<<<dimensions",
                             ">>>rpt grp dimensions", "<<<rpt grp dimensions", ">>>rpt grp data", "<<<rpt grp data",
                             ">>>final", "TYPE|NAME|DESCRIPTION", "<<<final",
                             "<<<---------------------------------------listReportGroupData"}) {
    size_t found = text.find(marker, at);
    ASSERT_NE(found, std::string::npos) << marker << "\n" << text;
    // Each search starts behind the previous hit, so the markers must appear in this order and a
    // step that closes before it opens fails the test.
    at = found + 1;
  }
}

}  // namespace
