/* Tests of the export set: reference counts and the closure over what
** objects need, removes, sessions and their messages, the accessors. */
#include "dmonexportimpl.h"

#include <climits>
#include <stdexcept>

#include "dmonexport_fixture_test.h"
#include "tempdir_testing.h"

namespace {

class ExportSet : public ExportFiles {
 protected:
  /* The custom metric item of that source id, or none. */
  DmonCustomMetricEx* metricItem(int id) {
    for (int i = 0; i < exp_->getCustomMetricCount(); i++)
      if (exp_->getCustomMetricAt(i)->getSourceId() == id) return exp_->getCustomMetricAt(i);
    return nullptr;
  }
  DmonFieldEx* fieldItem(const char* name) {
    for (int i = 0; i < exp_->getFieldCount(); i++)
      if (exp_->getFieldAt(i)->getFieldName().str() == name) return exp_->getFieldAt(i);
    return nullptr;
  }
  int total() {
    return exp_->getFieldCount() + exp_->getCustomMetricCount() + exp_->getRuleCount() + exp_->getTaskCount() +
           exp_->getExecSourceCount() + exp_->getThresholdCount() + exp_->getDimensionCount() +
           exp_->getReportGroupCount();
  }
};

TEST_F(ExportSet, ARuleAddedTwiceCountsOnceAndOneRemoveTakesItsClosure) {
  int m = metric(sa_, "m", {"in"}, {"out"});
  int r = rule(sa_, "r", {"a", "b"}, {{m, {MonMapping{"a", "in", true}}}});
  ASSERT_TRUE(exp_->addRule(r)) << exp_->getLastError().c_str();
  ASSERT_TRUE(exp_->addRule(r));
  ASSERT_EQ(exp_->getRuleCount(), 1);
  EXPECT_EQ(exp_->getRuleAt(0)->getReferenceCount(), 1);
  EXPECT_TRUE(exp_->getRuleAt(0)->isExplicitOnly());
  ASSERT_NE(metricItem(m), nullptr);
  EXPECT_EQ(metricItem(m)->getReferenceCount(), 1);
  EXPECT_FALSE(metricItem(m)->isExplicitOnly());
  ASSERT_EQ(exp_->getFieldCount(), 2);
  EXPECT_EQ(exp_->getFieldAt(0)->getFieldName().str(), "a");
  EXPECT_EQ(exp_->getFieldAt(1)->getReferenceCount(), 1);
  EXPECT_TRUE(exp_->removeRule(r));
  EXPECT_EQ(total(), 0);
}

TEST_F(ExportSet, SharedAndHandAddedCustomMetricsKeepTheirReasons) {
  int m = metric(sa_, "shared");
  int r1 = rule(sa_, "r1", {"a"}, {{m, {}}});
  int r2 = rule(sa_, "r2", {"a"}, {{m, {}}});
  ASSERT_TRUE(exp_->addRule(r1));
  ASSERT_TRUE(exp_->addRule(r2));
  EXPECT_EQ(metricItem(m)->getReferenceCount(), 2);
  EXPECT_EQ(fieldItem("a")->getReferenceCount(), 2);
  /* only rules hold it: the caller's remove changes nothing */
  EXPECT_TRUE(exp_->removeCustomMetric(m));
  EXPECT_EQ(metricItem(m)->getReferenceCount(), 2);
  exp_->removeRule(r1);
  EXPECT_EQ(metricItem(m)->getReferenceCount(), 1);
  exp_->removeRule(r2);
  EXPECT_EQ(metricItem(m), nullptr);
  EXPECT_EQ(total(), 0);

  /* by hand, then through a rule */
  ASSERT_TRUE(exp_->addCustomMetric(m));
  ASSERT_TRUE(exp_->addRule(r1));
  EXPECT_EQ(metricItem(m)->getReferenceCount(), 2);
  EXPECT_FALSE(metricItem(m)->isExplicitOnly());
  exp_->removeRule(r1);
  ASSERT_NE(metricItem(m), nullptr);
  EXPECT_EQ(metricItem(m)->getReferenceCount(), 1);
  EXPECT_TRUE(metricItem(m)->isExplicitOnly());
  exp_->removeCustomMetric(m);
  EXPECT_EQ(total(), 0);
}

TEST_F(ExportSet, ATaskBringsItsThresholdsDimensionsRulesMetricsAndFields) {
  int shared = threshold(sa_, "shared");
  int other = threshold(sa_, "other");
  int d = dimension(sa_, "closeness");
  int m = metric(sa_, "m");
  int r1 = rule(sa_, "r1", {"x"}, {{m, {}}});
  int r2 = rule(sa_, "r2", {"x", "y"}, {{m, {}}});
  int r3 = rule(sa_, "r3", {"y"});
  int t = task(sa_, "t", {r1, r2, r3}, {shared, shared, other}, {d, d, d});
  ASSERT_TRUE(exp_->addTask(t)) << exp_->getLastError().c_str();
  ASSERT_EQ(exp_->getThresholdCount(), 2);
  EXPECT_EQ(exp_->getThresholdAt(0)->getSourceId(), shared);
  EXPECT_EQ(exp_->getThresholdAt(0)->getReferenceCount(), 2);
  EXPECT_EQ(exp_->getThresholdAt(1)->getReferenceCount(), 1);
  ASSERT_EQ(exp_->getDimensionCount(), 1);
  EXPECT_EQ(exp_->getDimensionAt(0)->getReferenceCount(), 3);
  EXPECT_EQ(exp_->getRuleCount(), 3);
  EXPECT_EQ(metricItem(m)->getReferenceCount(), 2);
  EXPECT_EQ(fieldItem("x")->getReferenceCount(), 2);
  EXPECT_EQ(fieldItem("y")->getReferenceCount(), 2);
  /* dependencies removed by hand stay */
  exp_->removeThreshold(shared);
  exp_->removeRule(r1);
  exp_->removeField(VqbString("x"));
  EXPECT_EQ(exp_->getThresholdAt(0)->getReferenceCount(), 2);
  EXPECT_EQ(exp_->getRuleCount(), 3);
  exp_->removeTask(t);
  EXPECT_EQ(total(), 0);
}

TEST_F(ExportSet, BadIdsFailWithTheKindsMessageAndChangeNothing) {
  struct Case {
    bool (DmonExport::*add)(int);
    int id;
    const char* prefix;
  } cases[] = {
      {&DmonExport::addRule, 0, "Monitor Import 511:"},
      {&DmonExport::addRule, -1, "Monitor Import 511:"},
      {&DmonExport::addCustomMetric, 0, "Monitor Import 510:"},
      {&DmonExport::addTask, 0, "Monitor Import 512:"},
      {&DmonExport::addThreshold, -1, "Monitor Import 512:"},
      {&DmonExport::addDimension, 0, "Monitor Import 512:"},
      {&DmonExport::addReportGroup, 0, "Monitor Import 512:"},
      {&DmonExport::addExecSource, 0, "Monitor Import 758:"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE((exp_->*c.add)(c.id));
    EXPECT_TRUE(monStartsWith(exp_->getLastError(), c.prefix)) << exp_->getLastError().c_str();
  }
  exp_->addRule(-1);
  EXPECT_NE(exp_->getLastError().str().find("-1"), std::string::npos);
  /* ids that no object has fail with the load's text */
  for (int id : {INT_MAX, 4711}) {
    exp_->setLastError(VqbString(""));
    EXPECT_FALSE(exp_->addRule(id));
    EXPECT_FALSE(exp_->getLastError().isEmpty());
    EXPECT_FALSE(exp_->addCustomMetric(id));
    EXPECT_FALSE(exp_->addTask(id));
    EXPECT_FALSE(exp_->addThreshold(id));
  }
  EXPECT_EQ(total(), 0);
  for (int id : {0, -1, 5, INT_MAX}) {
    EXPECT_TRUE(exp_->removeRule(id));
    EXPECT_TRUE(exp_->removeTask(id));
    EXPECT_TRUE(exp_->removeCustomMetric(id));
  }
}

TEST_F(ExportSet, FieldNamesAreKeptExactly) {
  field(sa_, "City", "where");
  field(sa_, "CITY", "where, loud");
  EXPECT_TRUE(exp_->addField(VqbString()));
  EXPECT_EQ(exp_->getFieldCount(), 0);
  ASSERT_TRUE(exp_->addField(VqbString("City")));
  EXPECT_TRUE(exp_->removeField(VqbString("CITY")));
  EXPECT_EQ(exp_->getFieldCount(), 1);
  ASSERT_TRUE(exp_->addField(VqbString("CITY")));
  ASSERT_EQ(exp_->getFieldCount(), 2);
  EXPECT_EQ(exp_->getFieldAt(1)->getSourceDescription().str(), "where, loud");
  /* the item removed is the one of that exact name */
  exp_->removeField(VqbString("CITY"));
  ASSERT_EQ(exp_->getFieldCount(), 1);
  EXPECT_EQ(exp_->getFieldAt(0)->getFieldName().str(), "City");
  for (int i = 0; i < 1000; i++) exp_->addField(VqbString("City"));
  EXPECT_EQ(exp_->getFieldAt(0)->getReferenceCount(), 1);
  EXPECT_FALSE(exp_->addField(VqbString("")));
  EXPECT_FALSE(exp_->addField(VqbString(std::string(10000, 'f'))));
  EXPECT_EQ(exp_->getFieldCount(), 1);
}

TEST_F(ExportSet, ARuleWhoseFieldsAreGoneStillEntersTheSet) {
  int r = rule(sa_, "r", {"gone", "kept"});
  /* the field row goes; the rule still names it */
  ASSERT_EQ(system(("sqlite3 '" + sourcePath_ + "' \"DELETE FROM MFLD WHERE FI_NAME = 'gone'\"").c_str()), 0);
  ASSERT_TRUE(exp_->addRule(r)) << exp_->getLastError().c_str();
  EXPECT_EQ(exp_->getRuleCount(), 1);
  ASSERT_EQ(exp_->getFieldCount(), 1);
  EXPECT_EQ(exp_->getFieldAt(0)->getFieldName().str(), "kept");
  EXPECT_TRUE(exp_->removeRule(r));
  EXPECT_EQ(total(), 0);
}

TEST_F(ExportSet, AccessorsThrowOutsideTheirLists) {
  int m = metric(sa_, "m");
  ASSERT_TRUE(exp_->addCustomMetric(m));
  EXPECT_THROW(exp_->getRuleAt(exp_->getRuleCount()), std::out_of_range);
  EXPECT_THROW(exp_->getCustomMetricAt(1), std::out_of_range);
  EXPECT_THROW(exp_->getCustomMetricAt(-1), std::out_of_range);
  EXPECT_THROW(exp_->getFieldAt(0), std::out_of_range);
  EXPECT_THROW(exp_->getTaskConflictAt(0), std::out_of_range);
  EXPECT_EQ(exp_->getCustomMetricConflictCount(), 0);
}

TEST_F(ExportSet, ManyObjectsRemovedInReverseOrderLeaveNothing) {
  std::vector<int> rules;
  for (int i = 0; i < 20; i++) {
    int m = metric(sa_, ("m" + std::to_string(i % 4)).c_str());
    rules.push_back(rule(sa_, ("r" + std::to_string(i)).c_str(), {"f1", "f2"}, {{m, {}}}));
  }
  int t = task(sa_, "t", rules);
  ASSERT_TRUE(exp_->addTask(t));
  for (int r : rules) ASSERT_TRUE(exp_->addRule(r));
  for (auto at = rules.rbegin(); at != rules.rend(); ++at) exp_->removeRule(*at);
  EXPECT_EQ(exp_->getRuleCount(), 20) << "the task still holds them";
  exp_->removeTask(t);
  EXPECT_EQ(total(), 0);
}

/* The sessions of a fresh export: what each side needs. */
TEST(ExportSessions, MissingSidesAndVersionsGiveTheirMessages) {
  vqtest::TempDir tmp("vqmonexport");
  std::string dir = tmp.path();
  setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  DmonExportImpl* e = static_cast<DmonExportImpl*>(createDmonExport(1));
  EXPECT_TRUE(e->isReplaceExisting());
  EXPECT_FALSE(e->addRule(1));
  EXPECT_TRUE(monStartsWith(e->getLastError(), "Monitor Import 506:")) << e->getLastError().c_str();
  EXPECT_FALSE(e->addField(VqbString("a")));
  EXPECT_TRUE(monStartsWith(e->getLastError(), "Monitor Import 506:"));
  EXPECT_TRUE(e->connect(2, VqbString(""), VqbString("x")));
  EXPECT_TRUE(e->openSqliteFile(-1, VqbString("/nowhere")));
  EXPECT_FALSE(e->checkSessions(false));
  EXPECT_FALSE(e->openSqliteFile(0, VqbString((dir + "/none/x.vqrepo").c_str())));
  EXPECT_FALSE(e->getLastError().isEmpty());
  std::string path = dir + "/s.vqrepo";
  ASSERT_TRUE(e->createSqliteFile(0, VqbString(path.c_str()), VqbString(""))) << e->getLastError().c_str();
  EXPECT_TRUE(e->checkSessions(false));
  EXPECT_FALSE(e->checkSessions(true));
  EXPECT_TRUE(monStartsWith(e->getLastError(), "Monitor Import 507:"));
  EXPECT_EQ(e->listTargetTasksOfRule(1), nullptr);
  EXPECT_EQ(e->listTargetRulesOfField(VqbString("a")), nullptr);
  e->release();

  /* a source of schema version 9 opens (the check is off) and is refused */
  DmonSession* s = createDmonSession();
  ASSERT_TRUE(s->openSqliteFile(VqbString(path.c_str())));
  s->close();
  {
    std::string sql = "sqlite3 '" + path + "' \"UPDATE INFO SET I_VERS = 9\"";
    if (system(sql.c_str()) != 0) GTEST_SKIP() << "no sqlite3 program";
  }
  e = static_cast<DmonExportImpl*>(createDmonExport(0));
  ASSERT_TRUE(e->openSqliteFile(0, VqbString(path.c_str()))) << e->getLastError().c_str();
  EXPECT_FALSE(e->addTask(1));
  EXPECT_TRUE(monStartsWith(e->getLastError(), "Monitor Import 508:")) << e->getLastError().c_str();
  ASSERT_TRUE(e->openSqliteFile(1, VqbString(path.c_str())));
  EXPECT_FALSE(e->checkSessions(true));
  EXPECT_TRUE(monStartsWith(e->getLastError(), "Monitor Import 508:"));
  e->release();
}

TEST_F(ExportSet, TargetUsageQueriesAskTheTarget) {
  int m = metric(ta_, "tm");
  int r = rule(ta_, "tr", {"tf"}, {{m, {}}});
  task(ta_, "tt", {r});
  auto rows = [](DmonCursor* c) {
    int n = 0;
    if (c == nullptr) return -1;
    while (c->next() == 1) n++;
    c->release();
    return n;
  };
  EXPECT_EQ(rows(exp_->listTargetTasksOfRule(r)), 1);
  EXPECT_EQ(rows(exp_->listTargetRulesOfCustomMetric(m)), 1);
  EXPECT_EQ(rows(exp_->listTargetTasksOfCustomMetric(m)), 1);
  EXPECT_EQ(rows(exp_->listTargetRulesOfField(VqbString("tf"))), 1);
  EXPECT_EQ(rows(exp_->listTargetTasksOfField(VqbString("tf"))), 1);
  EXPECT_EQ(rows(exp_->listTargetTasksOfField(VqbString("none"))), 0);
}

TEST_F(ExportSet, NewIdLookupsOfUncopiedObjectsAnswerZero) {
  EXPECT_EQ(exp_->getNewRuleId(5), 0);
  EXPECT_EQ(exp_->getNewRuleId(5), 0);
  EXPECT_EQ(exp_->getNewThresholdId(1), 0);
}

}  // namespace
