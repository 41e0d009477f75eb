/* Tests of the rule engine stand-in: the standard-metric catalogue, row and
** group rules over value slots, the 25 metrics of a group, custom metrics,
** getvar and setvar, the historic load and grouping, and the callbacks in
** their order. */
#include "monengine.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

// The position of a row in k is the metric number, so this table pins the numbering as well as the
// names. Other tests rely on it, for example where number 10 is read as MEAN.
TEST(MonEngine, CatalogueInOrderWithTypes) {
  struct Case {
    const char* name;
    int type, length;
  } k[] = {{"COUNT", 2, 0},         {"NULLCOUNT", 2, 0},     {"BLANKCOUNT", 2, 0},    {"NONBLANKCOUNT", 2, 0},
           {"UNIQUECOUNT", 2, 0},   {"DUPLICATECOUNT", 2, 0}, {"MIN", 3, 0},          {"MAX", 3, 0},
           {"RANGE", 3, 0},         {"SUM", 3, 0},           {"MEAN", 3, 0},          {"MEDIAN", 3, 0},
           {"MODE", 4, 255},        {"STDDEV", 3, 0},        {"VARIANCE", 3, 0},      {"MINLENGTH", 2, 0},
           {"MAXLENGTH", 2, 0},     {"MEANLENGTH", 3, 0},    {"NUMERICCOUNT", 2, 0},  {"ALPHACOUNT", 2, 0},
           {"PATTERNCOUNT", 2, 0},  {"FIRSTQUARTILE", 3, 0}, {"THIRDQUARTILE", 3, 0}, {"NULLPERCENT", 3, 0},
           {"UNIQUEPERCENT", 3, 0}};
  MEMain* engine = createMEMain(0);
  ASSERT_NE(engine, nullptr);
  ASSERT_EQ(engine->getStandardMetricCount(), 25);
  for (int i = 0; i < 25; i++) {
    EXPECT_STREQ(engine->getStandardMetricName(i), k[i].name);
    EXPECT_NE(std::string(engine->getStandardMetricDescription(i)), "") << k[i].name;
    // Starts at -1 so that a match with the table, where most lengths are 0, shows that the call
    // wrote the length itself.
    int length = -1;
    EXPECT_EQ(getGenericMetricTypeInfo(i, &length), k[i].type) << k[i].name;
    EXPECT_EQ(length, k[i].length) << k[i].name;
  }
  EXPECT_STREQ(engine->getStandardMetricName(25), "");
  EXPECT_STREQ(engine->getStandardMetricName(-1), "");
  // Starts at 7 for the same reason: a number outside the catalogue must still write length 0
  // along with type 0.
  int length = 7;
  EXPECT_EQ(getGenericMetricTypeInfo(25, &length), 0);
  EXPECT_EQ(length, 0);
  engine->release();
  EXPECT_EQ(createMEMain(1), nullptr);
}

TEST(MonEngine, FrequencyDistributionIgnoresCase) {
  // The names are in mixed case on purpose. Quartiles, median and mode need the full set of
  // values, while COUNT or MEAN below can be kept up row by row.
  for (const char* yes : {"UNIQUECOUNT", "duplicatecount", "Median", "MODE", "PATTERNCOUNT",
                          "FIRSTQUARTILE", "thirdquartile", "UNIQUEPERCENT"})
    EXPECT_TRUE(needFreqDist(yes)) << yes;
  // MEDIANX checks that the whole name is compared and not just its beginning. NULLPERCENT is
  // refused although UNIQUEPERCENT is accepted, since a share of nulls needs only counts.
  for (const char* no : {"COUNT", "MEAN", "", "MEDIANX", "NULLPERCENT"}) EXPECT_FALSE(needFreqDist(no)) << no;
  EXPECT_FALSE(needFreqDist(nullptr));
}

namespace {

using V = std::vector<std::string>;

/* A callback that records what the engine tells it. */
struct Recorder final : MEEventCallback {
  // One list for all callbacks, so that a test can compare their order across kinds and not just
  // their number.
  V calls;
  std::string refuseFire;  /* fireEvent refuses with this text when set */
  bool refuseStart = false;
  // Joins the fields as name=value with commas and writes a null as ~, which keeps it apart from
  // an empty text. A row with CITY null and AMOUNT 5 gives "CITY=~,AMOUNT=5".
  static std::string describe(MEEvent* e) {
    std::string out;
    for (int i = 0; i < e->getFieldCount(); i++) {
      VqbDatavar v = e->getFieldValue(i);
      out += (i ? "," : "") + e->getFieldName(i).str() + "=" + (v.isNull() ? "~" : v.text());
    }
    return out;
  }
  bool initEvent(MEEvent* e, VqbString&) override {
    std::string fields = describe(e);
    // The comma operator records the call first and then returns true. An event without fields is
    // noted as a bare "init", with no trailing blank.
    return calls.push_back(fields.empty() ? "init" : "init " + fields), true;
  }
  bool fireEvent(MEEvent* e, VqbString& error) override {
    // The call is recorded before the refusal is decided, so a refused firing still appears in
    // calls. The blank after "fire" is written even without fields, because fired() looks for
    // these five characters.
    calls.push_back("fire " + describe(e));
    if (refuseFire.empty()) return true;
    error = refuseFire.c_str();
    return false;
  }
  bool endEvent(MEEvent*, VqbString&) override { return calls.push_back("end"), true; }
  bool queryHost(int code, const VqbString& text) override {
    calls.push_back("query " + std::to_string(code) + " " + text.str());
    // The answer is the same for every code, so refuseStart refuses whatever the engine asks.
    return !refuseStart;
  }
  void logMessage(const VqbString& text) override { calls.push_back("log " + text.str()); }
  // Only the code of a notice is kept; its text is dropped, so tests do not depend on it.
  void noticeHostA(int code, const VqbString&) override { calls.push_back("A " + std::to_string(code)); }
  void noticeHostB(int code, const VqbString&) override { calls.push_back("B " + std::to_string(code)); }
  bool onHistoricGrouping(MEHistoricGrouping* g, VqbString&) override {
    std::string out = "grouping";
    // Left unset because each getter fills them through the pointers. Only custom metrics put type
    // and rule id into the text, as in "c:HALF/3/-1".
    int type, length, rule;
    for (int i = 0; i < g->getGroupCount(); i++) out += " g:" + g->getGroupField(i, &type, &length).str();
    for (int i = 0; i < g->getStandardFieldCount(); i++)
      out += " f:" + g->getStandardField(i, &type, &length).str();
    for (int i = 0; i < g->getCustomMetricCount(); i++) {
      std::string name = g->getCustomMetric(i, &type, &length, &rule).str();
      out += " c:" + name + "/" + std::to_string(type) + "/" + std::to_string(rule);
    }
    return calls.push_back(out), true;
  }
  bool onHistoricRow(MEHistoricRow* row, VqbString&) override {
    // Reads position 0 of each part, and metric 10 (MEAN), without asking for the counts. A run
    // with no standard field therefore relies on a null coming back, which shows as the ~ in "row
    // a ~ 17.5".
    VqbDatavar g = row->getGroupValue(0), mean = row->getStandardValue(0, 10), c = row->getCustomValue(0);
    calls.push_back(std::string("row ") + (g.isNull() ? "~" : g.text()) + " " + (mean.isNull() ? "~" : mean.text()) +
                    " " + (c.isNull() ? "~" : c.text()));
    return true;
  }
  bool onHistoricEnd(VqbString&) override { return calls.push_back("historic end"), true; }
};

/* An engine over a recorder, with the slots of the names asked. */
struct EngineRun {
  // The engine keeps a pointer to this recorder from init on, so it must live as long as the
  // engine. The destructor body releases the engine before the members are destroyed.
  Recorder recorder;
  MEMain* engine = createMEMain(0);
  // Only its address matters: it serves as the user data of the events.
  int tag = 0;
  EngineRun() { EXPECT_TRUE(engine->init(nullptr, &recorder)); }
  ~EngineRun() { engine->release(); }
  // Call it after prepare. It feeds one row per entry of values, with row[i] going to the slot of
  // names[i], and it expects every row to be accepted; tests that want a refusal call processRow
  // themselves.
  void rows(const V& names, const std::vector<std::vector<const char*>>& values, int type = 2) {
    std::vector<VqbDatavar*> slots;
    // The slots are fetched once, before the rows, since a slot stays valid for the run.
    for (const std::string& n : names) slots.push_back(engine->getValueSlot(VqbString(n.c_str())));
    for (const auto& row : values) {
      for (size_t i = 0; i < row.size(); i++) {
        // The same slots serve all rows, so a null is written out and not skipped; otherwise the
        // slot could still hold the value of the row before.
        if (row[i] == nullptr) slots[i]->setNull();
        else *slots[i] = VqbDatavar::owning(row[i]);
        // The first column stays text whatever type says, which suits a group key such as CITY.
        // With {"b", "20"} and type 2, "b" is left alone and "20" becomes the integer 20.
        if (row[i] != nullptr && type != 4 && i > 0) slots[i]->convertTo(type);
      }
      EXPECT_TRUE(engine->processRow());
    }
  }
  V fired() const {
    V out;
    for (const std::string& c : recorder.calls)
      if (c.compare(0, 5, "fire ") == 0) out.push_back(c.substr(5));
    return out;
  }
};

}  // namespace

TEST(MonEngineRules, RowRuleTriggersOnTrueOnly) {
  EngineRun run;
  MERule* rule = run.engine->addRule(VqbString("AMOUNT > 100"), 0);
  rule->addField(VqbString("AMOUNT"), 2, 0, false);
  rule->addEvent(&run.tag);
  ASSERT_TRUE(run.engine->prepare());
  // 50 fails the test, 150 and 101 pass it, and the null makes the comparison null, which does not
  // count as true. That leaves two triggers. The values arrive as text here, being in the first
  // column.
  run.rows({"AMOUNT"}, {{"50"}, {"150"}, {nullptr}, {"101"}});
  EXPECT_EQ(meRuleTriggerCount(run.engine, 0), 2);
  EXPECT_EQ(run.fired(), (V{"AMOUNT=150", "AMOUNT=101"}));
  ASSERT_TRUE(run.engine->finish());
  // The whole list is compared, so it also shows that a run with only a row rule reports no
  // historic grouping, and that "end" comes between the two notices.
  EXPECT_EQ(run.recorder.calls, (V{"query 0 start", "init AMOUNT=~", "fire AMOUNT=150", "fire AMOUNT=101", "A 4", "end", "B 2"}));
}

/* An action takes field positions from its init event; every firing keeps
** the rule's fields at those positions, whatever order the row has. */
TEST(MonEngineRules, InitEventNamesTheFieldsOfEveryFiring) {
  EngineRun run;
  MERule* rule = run.engine->addRule(VqbString("AMOUNT > 1"), 0);
  rule->addField(VqbString("CITY"), 4, 10, false);
  rule->addField(VqbString("AMOUNT"), 2, 0, false);
  rule->addEvent(&run.tag);
  ASSERT_TRUE(run.engine->prepare());
  // NAME is not bound to the rule and stands first in the row, and CITY and AMOUNT come in the
  // opposite order to their addField calls.
  run.rows({"NAME", "AMOUNT", "CITY"}, {{"n", "5", "Lyon"}});
  // Entry 0 is the start query, so the init event is entry 1.
  EXPECT_EQ(run.recorder.calls.at(1), "init CITY=~,AMOUNT=~");
  // The rule's own fields keep their addField order, and the unbound NAME follows them, so
  // positions learned from the init event stay right.
  EXPECT_EQ(run.fired(), (V{"CITY=Lyon,AMOUNT=5,NAME=n"}));
}

/* A row rule may name the output of one of its custom metrics, which only
** groups compute: in a row it is null, and the row is evaluated. */
TEST(MonEngineRules, RowRuleReadsItsCustomMetricOutputAsNull) {
  EngineRun run;
  // HALF is bound by no addField; the expression compiles because bindOutput below gives the
  // metric's value that name.
  MERule* rule = run.engine->addRule(VqbString("isnull(HALF) and AMOUNT > 1"), 0);
  rule->addField(VqbString("AMOUNT"), 2, 0, false);
  MEMetric* metric = rule->addCustomMetric(VqbString("0"), VqbString("ACC + AMOUNT"), VqbString("ACC / 2"));
  metric->bindInput(VqbString("AMOUNT"), VqbString("AMOUNT"));
  metric->bindOutput(VqbString("OUT"), VqbString("HALF"));
  rule->addEvent(&run.tag);
  ASSERT_TRUE(run.engine->prepare());
  run.rows({"AMOUNT"}, {{"5"}, {"1"}, {"7"}});
  // HALF is null in each row, so AMOUNT decides: 5 and 7 pass, 1 does not.
  EXPECT_EQ(meRuleTriggerCount(run.engine, 0), 2);
  EXPECT_TRUE(run.engine->finish());
}

TEST(MonEngineRules, CompileAndEvaluationErrors) {
  {
    EngineRun run;
    // A valid first rule, so that the error must name the second one. Messages count rules from 1,
    // while getRuleTriggerCount counts from 0.
    run.engine->addRule(VqbString("1 = 1"), 0);
    run.engine->addRule(VqbString("AMOUNT >"), 0)->addField(VqbString("AMOUNT"), 2, 0, false);
    EXPECT_FALSE(run.engine->prepare());
    VqbString error;
    run.engine->getLastError(error);
    // Only the 17 characters of the prefix are compared, leaving the wording after it free. Error
    // 1 stands for an expression that breaks off, Error 2 further down for an unknown name.
    EXPECT_EQ(error.str().compare(0, 17, "rule 2: Error 1: "), 0) << error.c_str();
    // After a failed prepare the engine takes no rows.
    EXPECT_FALSE(run.engine->processRow());
  }
  {
    EngineRun run;
    run.engine->addRule(VqbString("UNKNOWN = 1"), 0);
    EXPECT_FALSE(run.engine->prepare());
    VqbString error;
    run.engine->getLastError(error);
    EXPECT_EQ(error.str().compare(0, 17, "rule 1: Error 2: "), 0) << error.c_str();
  }
  {
    /* An impossible pattern is logged and the rule does not trigger. */
    EngineRun run;
    run.engine->addRule(VqbString("matches(NAME, '(')"), 0)->addField(VqbString("NAME"), 4, 10, false);
    // The pattern is not checked here: prepare succeeds and the fault shows only when a row is
    // evaluated. Even then processRow returns true, as rows() expects.
    ASSERT_TRUE(run.engine->prepare());
    run.rows({"NAME"}, {{"x"}}, 4);
    EXPECT_EQ(meRuleTriggerCount(run.engine, 0), 0);
    EXPECT_EQ(run.recorder.calls.back().compare(0, 12, "log rule 1: "), 0) << run.recorder.calls.back();
  }
  {
    EngineRun run;
    // A host that answers false to the start query makes prepare fail.
    run.recorder.refuseStart = true;
    EXPECT_FALSE(run.engine->prepare());
    MEMain* bare = createMEMain(0);
    EXPECT_FALSE(bare->init(nullptr, nullptr));
    // A failed init does not free the object; the caller still has to release it.
    bare->release();
    EXPECT_EQ(createMEMain(1), nullptr);
  }
}

TEST(MonEngineRules, FireRefusalEndsTheRowAndTheTestHookRefusesOnce) {
  EngineRun run;
  MERule* rule = run.engine->addRule(VqbString("true"), 0);
  rule->addEvent(&run.tag);
  ASSERT_TRUE(run.engine->prepare());
  run.recorder.refuseFire = "action failed";
  // The refusal of the callback becomes the result of processRow, and its text becomes the last
  // error.
  EXPECT_FALSE(run.engine->processRow());
  VqbString error;
  run.engine->getLastError(error);
  EXPECT_EQ(error.str(), "action failed");
  run.recorder.refuseFire = "";
  // The hook is not tied to an engine: it hits the next processRow of whichever engine comes
  // first. It must be used up here, or it would fail a row of a later test.
  meTestRefuseNextRow("refused row");
  EXPECT_FALSE(run.engine->processRow());
  run.engine->getLastError(error);
  EXPECT_EQ(error.str(), "refused row");
  // The same rule and event now pass, which shows that neither refusal leaves the engine unusable.
  EXPECT_TRUE(run.engine->processRow());
}

TEST(MonEngineRules, MacrosVariablesGetvarAndSetvar) {
  EngineRun run;
  // A macro is read through getvar under its full name, including the leading "_$".
  run.engine->defineMacro(VqbString("_$TASK_NAME"), VqbString("t"));
  ASSERT_TRUE(run.engine->declareVariable(VqbString("LIMIT"), 2, 0));
  run.engine->addRule(VqbString("getvar('_$TASK_NAME') = 't'"), 0);
  // This relies on evaluation from left to right and on setvar giving a true value: x is set
  // before it is read. y was not set, so getvar returns its second argument, 7.
  run.engine->addRule(VqbString("setvar('x', 5) and getvar('x') = 5 and getvar('y', 7) = 7"), 0);
  // An unset variable without a default is no error; the comparison is simply not true, so rule
  // number 2 is the one expected to stay at 0.
  run.engine->addRule(VqbString("getvar('none') = 1"), 0);
  run.engine->addRule(VqbString("LIMIT = 3"), 0);
  ASSERT_TRUE(run.engine->prepare());
  // declareVariable made the name known to the compiler; its value comes through a slot, like that
  // of a field.
  run.engine->getValueSlot(VqbString("LIMIT"))->setInt(3);
  EXPECT_TRUE(run.engine->processRow());
  for (int rule = 0; rule < 4; rule++) EXPECT_EQ(meRuleTriggerCount(run.engine, rule), rule == 2 ? 0 : 1) << rule;
  // The four rules are numbered 0 to 3, so 4 names none.
  EXPECT_EQ(meRuleTriggerCount(run.engine, 4), -1);
}

TEST(MonEngineGroups, GroupsFireInAscendingOrderOfTheirValues) {
  EngineRun run;
  // SM$AMOUNT$MEAN names the standard metric MEAN of the field AMOUNT, taken over the rows of one
  // group.
  MERule* rule = run.engine->addRule(VqbString("SM$AMOUNT$MEAN > 10"), 1);
  rule->addField(VqbString("CITY"), 4, 10, false);
  rule->addGroupBy(VqbString("CITY"));
  rule->addField(VqbString("AMOUNT"), 2, 0, false);
  rule->addEvent(&run.tag);
  ASSERT_TRUE(run.engine->prepare());
  run.rows({"CITY", "AMOUNT"}, {{"b", "20"}, {"a", "5"}, {"a", "30"}, {nullptr, "50"}, {"c", "1"}, {"b", "2"}});
  // A group rule cannot be decided until all rows are in, so nothing fires before finish.
  EXPECT_TRUE(run.fired().empty());
  ASSERT_TRUE(run.engine->finish());
  // The means are 50 for the null group, 17.5 for a, 11 for b and 1 for c, so c drops out. Null is
  // a group of its own and sorts first. The events carry the group-by field but not AMOUNT.
  EXPECT_EQ(run.fired(), (V{"CITY=~", "CITY=a", "CITY=b"}));
  EXPECT_EQ(meRuleTriggerCount(run.engine, 0), 3);
  /* Numbers order by value, before texts. */
  EngineRun numbers;
  MERule* byNumber = numbers.engine->addRule(VqbString("true"), 1);
  byNumber->addField(VqbString("N"), 2, 0, false);
  byNumber->addGroupBy(VqbString("N"));
  byNumber->addEvent(&numbers.tag);
  ASSERT_TRUE(numbers.engine->prepare());
  std::vector<VqbDatavar*> slot{numbers.engine->getValueSlot(VqbString("N"))};
  for (int n : {10, 9, -1}) slot[0]->setInt(n), numbers.engine->processRow();
  // A text "1" is a different group from a number and sorts after all of them, which is why it
  // follows 10 in the expected list.
  slot[0]->assign("1"), numbers.engine->processRow();
  ASSERT_TRUE(numbers.engine->finish());
  EXPECT_EQ(numbers.fired(), (V{"N=-1", "N=9", "N=10", "N=1"}));
}

TEST(MonEngineGroups, TheTwentyFiveMetricsOfAField) {
  EngineRun run;
  MERule* rule = run.engine->addRule(VqbString("true"), 1);
  rule->addField(VqbString("V"), 4, 10, false);
  rule->addField(VqbString("V"), 4, 10, true); /* the second binding adds the flag */
  ASSERT_TRUE(run.engine->prepare());
  VqbDatavar* slot = run.engine->getValueSlot(VqbString("V"));
  const char* values[] = {"10", nullptr, "", "  ", "abc", "20", "10", nullptr, "Abc", "5.5", "x1", "30"};
  for (const char* v : values) {
    if (v == nullptr) slot->setNull();
    else slot->assign(v);
    ASSERT_TRUE(run.engine->processRow());
  }
  ASSERT_TRUE(run.engine->finish());
  struct Case {
    const char* metric;
    const char* value;
  } cases[] = {{"COUNT", "12"},          {"NULLCOUNT", "2"},      {"BLANKCOUNT", "2"},     {"NONBLANKCOUNT", "8"},
               {"UNIQUECOUNT", "9"},     {"DUPLICATECOUNT", "1"}, {"MIN", "5.5"},          {"MAX", "30"},
               {"RANGE", "24.5"},        {"SUM", "75.5"},         {"MEAN", "15.1"},        {"MEDIAN", "10"},
               {"MODE", "10"},           {"STDDEV", "8.83402"},   {"VARIANCE", "78.04"},   {"MINLENGTH", "0"},
               {"MAXLENGTH", "3"},       {"MEANLENGTH", "2.1"},   {"NUMERICCOUNT", "5"},   {"ALPHACOUNT", "2"},
               {"PATTERNCOUNT", "6"},    {"FIRSTQUARTILE", "10"}, {"THIRDQUARTILE", "20"}, {"NULLPERCENT", "16.6667"},
               {"UNIQUEPERCENT", "90"}};
  for (const Case& c : cases) {
    int metric = meStandardMetricIndex(c.metric);
    ASSERT_GE(metric, 0) << c.metric;
    // The rule has no group-by field, so all rows form one group, which is addressed with no group
    // values.
    VqbDatavar v = meGroupMetric(run.engine, 0, nullptr, 0, "V", metric);
    ASSERT_FALSE(v.isNull()) << c.metric;
    double expected, got;
    // MODE comes back as text and is compared as text, even though "10" also reads as a number.
    // The others get a tolerance because expected values such as 16.6667 are rounded.
    if (VqbDatavar(c.value).asReal(&expected) && v.type() != 4) {
      got = v.toReal();
      EXPECT_NEAR(got, expected, 1e-4) << c.metric;
    } else {
      EXPECT_STREQ(v.text(), c.value) << c.metric;
    }
  }
}

TEST(MonEngineGroups, WithoutFrequencyDistributionOnlyRunningMetrics) {
  EngineRun run;
  MERule* rule = run.engine->addRule(VqbString("true"), 1);
  rule->addField(VqbString("V"), 2, 0, false);
  ASSERT_TRUE(run.engine->prepare());
  // X is filler: it takes the first column, which rows() leaves as text, so that V is converted to
  // integers.
  run.rows({"X", "V"}, {{"-", "4"}, {"-", "4"}, {"-", nullptr}});
  ASSERT_TRUE(run.engine->finish());
  EXPECT_EQ(meGroupMetric(run.engine, 0, nullptr, 0, "V", meStandardMetricIndex("SUM")).toReal(), 8.0);
  // Null here means not computed, as V was bound without a frequency distribution; SUM above is
  // still there, and skips the null row.
  EXPECT_TRUE(meGroupMetric(run.engine, 0, nullptr, 0, "V", meStandardMetricIndex("MEDIAN")).isNull());
  EXPECT_TRUE(meGroupMetric(run.engine, 0, nullptr, 0, "V", meStandardMetricIndex("UNIQUECOUNT")).isNull());
  EXPECT_TRUE(meGroupMetric(run.engine, 0, nullptr, 0, "NONE", 0).isNull());
}

TEST(MonEngineGroups, CustomMetricGivesHalfTheSumPerGroup) {
  EngineRun run;
  MERule* rule = run.engine->addRule(VqbString("HALF > 1"), 1);
  rule->addField(VqbString("CITY"), 4, 10, false);
  rule->addGroupBy(VqbString("CITY"));
  // The first expression gives the starting ACC, the second runs for each row of the group, and
  // the third turns ACC into the result. Group a goes 0, 5, 35 and ends at 35 / 2 = 17.5.
  MEMetric* metric = rule->addCustomMetric(VqbString("0"), VqbString("ACC + X"), VqbString("ACC / 2"));
  metric->bindInput(VqbString("AMOUNT"), VqbString("X"));
  // The argument order is the reverse of bindInput: the metric's own field comes first, and the
  // task name, which the rule's expression uses, second.
  metric->bindOutput(VqbString("OUT"), VqbString("HALF"));
  rule->addEvent(&run.tag);
  ASSERT_TRUE(run.engine->prepare());
  run.rows({"CITY", "AMOUNT"}, {{"a", "5"}, {"b", "1"}, {"a", "30"}, {"c", "4"}});
  ASSERT_TRUE(run.engine->finish());
  EXPECT_EQ(run.recorder.calls.at(1), "init CITY=~,HALF=~") << "the fields of every firing, without values";
  // Group b ends at 0.5 and fails HALF > 1, so it does not fire.
  EXPECT_EQ(run.fired(), (V{"CITY=a,HALF=17.5", "CITY=c,HALF=2"}));
  /* The historic grouping of the run: the custom output typed real, no rule id. */
  V historic;
  for (const std::string& c : run.recorder.calls)
    if (c.compare(0, 4, "grou") == 0 || c.compare(0, 4, "row ") == 0 || c == "historic end") historic.push_back(c);
  // Group b appears here although the rule did not trigger for it: the historic rows cover every
  // group. The ~ is the mean, absent because AMOUNT was bound only to the metric and not to the
  // rule.
  EXPECT_EQ(historic, (V{"grouping g:CITY c:HALF/3/-1", "row a ~ 17.5", "row b ~ 0.5", "row c ~ 2", "historic end"}));
}

TEST(MonEngineGroups, HistoricLoadGivesThePreviousValueOfTheGroup) {
  EngineRun run;
  // HSM$ reads the metric of the previous run. The second half checks that a metric the load
  // leaves out, here SUM, reads as null.
  MERule* rule = run.engine->addRule(VqbString("HSM$AMOUNT$MEAN = 99 and isnull(HSM$AMOUNT$SUM)"), 1);
  rule->addField(VqbString("CITY"), 4, 10, false);
  rule->addGroupBy(VqbString("CITY"));
  rule->addField(VqbString("AMOUNT"), 2, 0, false);
  rule->addEvent(&run.tag);
  ASSERT_TRUE(run.engine->prepare());
  MEHistoricLoad* load = run.engine->createHistoricLoad(1, 1, 0);
  ASSERT_NE(load, nullptr);
  // A negative count gives no load object. The engine owns the loads it hands out, so the test
  // frees neither the one above nor the one below.
  EXPECT_EQ(run.engine->createHistoricLoad(-1, 0, 0), nullptr);
  load = run.engine->createHistoricLoad(1, 1, 0);
  load->setGroupField(0, VqbString("CITY"), 4, 10);
  // Lower case on purpose: the loaded field must match the rule's AMOUNT without regard to case.
  load->setStandardField(0, VqbString("amount"), 2, 0);
  load->setGroupValue(0, VqbDatavar("a"));
  VqbDatavar mean;
  mean.setReal(99);
  load->setStandardValue(0, meStandardMetricIndex("MEAN"), mean);
  // Closes the group after its group value and metrics are set.
  load->endStandardGroup();
  run.rows({"CITY", "AMOUNT"}, {{"a", "1"}, {"b", "1"}});
  ASSERT_TRUE(run.engine->finish());
  // Group b has no previous values, so its HSM$AMOUNT$MEAN is null and the rule does not trigger.
  EXPECT_EQ(run.fired(), V{"CITY=a"});
  // The grouping uses the rule's spelling AMOUNT, not that of the load. CITY is bound with
  // addField as well but is listed only as a group field.
  EXPECT_NE(std::find(run.recorder.calls.begin(), run.recorder.calls.end(), "grouping g:CITY f:AMOUNT"),
            run.recorder.calls.end());
}

TEST(MonEngineGroups, RunningMetricsEqualSqlite) {
  const std::vector<std::pair<const char*, const char*>> data = {
      {"a", "50"}, {"b", "150"}, {"a", nullptr}, {"b", "101"}, {"c", "-3"}, {"a", "7"}, {"c", nullptr}, {"b", "2"}};
  EngineRun run;
  MERule* rule = run.engine->addRule(VqbString("true"), 1);
  rule->addField(VqbString("CITY"), 4, 10, false);
  rule->addGroupBy(VqbString("CITY"));
  rule->addField(VqbString("A"), 2, 0, false);
  ASSERT_TRUE(run.engine->prepare());
  std::vector<std::vector<const char*>> rows;
  for (const auto& d : data) rows.push_back({d.first, d.second});
  run.rows({"CITY", "A"}, rows);
  ASSERT_TRUE(run.engine->finish());
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  sqlite3_exec(db, "CREATE TABLE t(CITY TEXT, A INTEGER)", nullptr, nullptr, nullptr);
  for (const auto& d : data) {
    // A missing value becomes an unquoted NULL, so both sides see the same nulls.
    std::string sql = std::string("INSERT INTO t VALUES('") + d.first + "', " + (d.second ? d.second : "NULL") + ")";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  }
  sqlite3_stmt* stmt = nullptr;
  // COUNT(*) and not COUNT(A), because the engine's COUNT includes rows with a null. For city a,
  // with 50, null and 7, both give a count of 3, a sum of 57 and a mean of 28.5.
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT CITY, COUNT(*), SUM(A), AVG(A), MIN(A), MAX(A) FROM t GROUP BY CITY", -1,
                               &stmt, nullptr),
            SQLITE_OK);
  // The order must follow the columns of the query after CITY, since metric m is compared with
  // column m + 1.
  const char* metrics[] = {"COUNT", "SUM", "MEAN", "MIN", "MAX"};
  int groups = 0;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    groups++;
    // SQLite owns this text and keeps it only until the next step, so it is used within this pass.
    // Its address serves as the array of one group value.
    const char* city = (const char*)sqlite3_column_text(stmt, 0);
    for (int m = 0; m < 5; m++) {
      VqbDatavar ours = meGroupMetric(run.engine, 0, &city, 1, "A", meStandardMetricIndex(metrics[m]));
      EXPECT_DOUBLE_EQ(ours.toReal(), sqlite3_column_double(stmt, m + 1)) << city << " " << metrics[m];
    }
  }
  // Without this check, a query that returned no rows would skip the loop and let the test pass.
  EXPECT_EQ(groups, 3);
  // The statement goes first, as sqlite3_close refuses a connection that still has an open
  // statement.
  sqlite3_finalize(stmt);
  sqlite3_close(db);
}
