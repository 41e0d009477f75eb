/* Tests of the copy of an export set in sets against the copy item by
** item: the same set from one source into two equal copies of one target,
** once each way, must give the same tables (dmonimport_testing.h), the same
** result and error, and the same state of the export (each item's new id,
** state and error, the maps of new ids, the conflict lists). A set of every
** kind but dashboards goes in sets; each thing the items would find in
** conflict, refuse or read otherwise sends the copy item by item. */
#include "dmonexportsets.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dmonexport_fixture_test.h"
#include "dmonimport_testing.h"
#include "repoassets.h"

namespace {

/* What a copy did, as the caller, the export and the files see it. */
struct Outcome {
  bool ok = false, inSets = false;
  std::string error, why;
  std::vector<std::string> state;
  std::vector<std::string> lines;
};

/* The export's state after a copy, one line per item and per kind. */
std::vector<std::string> stateOf(DmonExportImpl* e) {
  std::vector<std::string> out;
  auto line = [&](const char* kind, DmonExItemState& s) {
    out.push_back(std::string(kind) + " " + std::to_string(s.sourceId) + " -> " + std::to_string(s.newId) + " state " +
                  std::to_string(s.state) + " existing " + std::to_string(s.existingId) + " error " +
                  (s.error.isNull() ? "null" : s.error.str()));
  };
  for (int i = 0; i < e->getCustomMetricCount(); i++)
    line("metric", static_cast<DmonCustomMetricExImpl*>(e->getCustomMetricAt(i))->itemState());
  for (int i = 0; i < e->getRuleCount(); i++) line("rule", static_cast<DmonRuleExImpl*>(e->getRuleAt(i))->itemState());
  for (int i = 0; i < e->getTaskCount(); i++) line("task", static_cast<DmonJobExImpl*>(e->getTaskAt(i))->itemState());
  for (int i = 0; i < e->getExecSourceCount(); i++)
    line("source", static_cast<DmonSourceExImpl*>(e->getExecSourceAt(i))->itemState());
  for (int i = 0; i < e->getThresholdCount(); i++)
    line("threshold", static_cast<DmonThresholdExImpl*>(e->getThresholdAt(i))->itemState());
  for (int i = 0; i < e->getDimensionCount(); i++)
    line("dimension", static_cast<DmonDimensionExImpl*>(e->getDimensionAt(i))->itemState());
  for (int i = 0; i < e->getRuleCount(); i++) {
    int id = e->getRuleAt(i)->getSourceId();
    out.push_back("new rule id of " + std::to_string(id) + " " + std::to_string(e->getNewRuleId(id)));
  }
  for (int i = 0; i < e->getCustomMetricCount(); i++) {
    int id = e->getCustomMetricAt(i)->getSourceId();
    out.push_back("new metric id of " + std::to_string(id) + " " + std::to_string(e->getNewCustomMetricId(id)));
  }
  out.push_back("conflicts " + std::to_string(e->getCustomMetricConflictCount()) + " " +
                std::to_string(e->getRuleConflictCount()) + " " + std::to_string(e->getTaskConflictCount()) + " " +
                std::to_string(e->getExecSourceConflictCount()) + " " + std::to_string(e->getThresholdConflictCount()) +
                " " + std::to_string(e->getDimensionConflictCount()));
  out.push_back("last error " + e->getLastError().str());
  return out;
}

class ExportInSets : public ExportFiles {
 protected:
  /* The set that fill makes, copied into a fresh copy of the target. */
  Outcome copyInto(const std::string& copy, bool sets, const std::function<void(DmonExportImpl*)>& fill,
                   bool replace = false) {
    std::filesystem::copy_file(targetPath_, copy, std::filesystem::copy_options::overwrite_existing);
    Outcome out;
    DmonExportImpl* e = static_cast<DmonExportImpl*>(createDmonExport(replace ? 1 : 0));
    e->allowSets(sets);
    EXPECT_TRUE(e->openSqliteFile(0, VqbString(sourcePath_.c_str()))) << e->getLastError().c_str();
    EXPECT_TRUE(e->openSqliteFile(1, VqbString(copy.c_str()))) << e->getLastError().c_str();
    fill(e);
    out.ok = e->copyToTarget();
    out.error = e->getLastError().str();
    out.inSets = e->ranInSets();
    out.why = e->whyByObjects().str();
    out.state = stateOf(e);
    e->release();
    return out;
  }
  /* Both ways, compared; the copy in sets. With ownSources, each way copies
  ** from a copy of the source of its own, which fill may change. */
  Outcome bothWays(const std::function<void(DmonExportImpl*)>& fill, bool replace = false, bool ownSources = false) {
    double from = VqbDate::now().asDouble();
    const std::string source = sourcePath_;
    auto own = [&](const char* name) {
      if (!ownSources) return;
      sourcePath_ = dir_ + name;
      std::filesystem::copy_file(source, sourcePath_, std::filesystem::copy_options::overwrite_existing);
    };
    own("/source_items.vqrepo");
    Outcome items = copyInto(dir_ + "/by_items.vqrepo", false, fill, replace);
    own("/source_sets.vqrepo");
    Outcome sets = copyInto(dir_ + "/in_sets.vqrepo", true, fill, replace);
    sourcePath_ = source;
    double to = VqbDate::now().asDouble();
    EXPECT_FALSE(items.inSets);
    expectSameLines(dir_ + "/by_items.vqrepo", dir_ + "/in_sets.vqrepo", from, to, &sets.lines);
    EXPECT_EQ(items.ok, sets.ok);
    EXPECT_EQ(items.error, sets.error);
    EXPECT_EQ(items.state, sets.state);
    return sets;
  }

  /* Tasks of every kind of entry, rules with ties of no kind the items
  ** number by, metrics with odd field kinds, thresholds with unnamed and
  ** moved levels, an exec source, fields the target has with other
  ** descriptions; and a target with objects of its own. */
  void fillRichSource() {
    field(sa_, "a", "first");
    field(sa_, "b", "Second");
    field(sa_, "c");
    field(ta_, "b", "second");       /* the same without regard to case: kept */
    field(ta_, "c", "the target's"); /* another: rewritten */
    m1_ = metric(sa_, "m1", {"x", "y"}, {"z"});
    m2_ = metric(sa_, "m2", {"p"}, {"q"});
    sqlOn(sourcePath_, "INSERT INTO CMFLD VALUES (" + std::to_string(m2_) + ", 'lower', 'i'), (" + std::to_string(m2_) +
                           ", 'other', 'X')");
    r1_ = rule(sa_, "r1", {"a", "b"}, {{m1_, {MonMapping{"a", "x", true}, MonMapping{"b", "z", false}}}});
    r2_ = rule(sa_, "r2", {"c", "a"},
               {{m2_, {MonMapping{"a", "p", true}, MonMapping{"c", "q", false}}}, {m1_, {MonMapping{"c", "y", true}}}});
    r3_ = rule(sa_, "r3", {"c"});
    sqlOn(sourcePath_, "UPDATE RULE SET RU_USER = NULL, RU_COMM = 'said', RU_DISP = 'R three' WHERE RU_ID = " +
                           std::to_string(r3_) + "; UPDATE RULE SET RU_USER = 'someone' WHERE RU_ID = " +
                           std::to_string(r1_));
    gold_ = threshold(sa_, "gold", 3);
    silver_ = threshold(sa_, "silver", 2);
    sqlOn(sourcePath_, "UPDATE THRESH SET LV1_NAME = NULL WHERE THR_ID = " + std::to_string(gold_));
    reach_ = dimension(sa_, "reach");
    depth_ = dimension(sa_, "depth");
    t1_ = task(sa_, "t1", {r2_, r1_}, {gold_, silver_}, {reach_, depth_}, &t1Code_);
    t2_ = task(sa_, "t2", {r3_}, {silver_}, {depth_});
    DmonJob* job = sa_->getTask(t1_);
    ASSERT_TRUE(job->addEvent(r2_, VqbString("EMAIL"), VqbString("<mail/>")));
    ASSERT_TRUE(job->addEvent(r1_, VqbString("RAISEEVENT"), VqbString("<raise/>")));
    ASSERT_TRUE(job->setRuleWeight(r1_, 2.5));
    job->setComment(VqbString("nightly"));
    ASSERT_EQ(job->save(false), 0) << job->getLastError().c_str();
    job->release();
    DmonExecSource* es = sa_->createExecSource2();
    es->setName(VqbString("feed"));
    es->setDescription(VqbString("the feed"));
    ASSERT_EQ(es->save(false), 0);
    source_id_ = es->getId();
    es->release();
    /* the target's own: counters, a dashboard for the new dimensions */
    metric(ta_, "theirs");
    rule(ta_, "their rule", {"c"});
    DmonReportGroup* g = ta_->createReportGroup();
    g->setName(VqbString("their dashboard"));
    ASSERT_EQ(g->save(false), 0) << g->getLastError().c_str();
    g->release();
  }
  std::function<void(DmonExportImpl*)> everything() {
    return [this](DmonExportImpl* e) {
      EXPECT_TRUE(e->addTask(t1_)) << e->getLastError().c_str();
      EXPECT_TRUE(e->addTask(t2_)) << e->getLastError().c_str();
      EXPECT_TRUE(e->addExecSource(source_id_)) << e->getLastError().c_str();
      EXPECT_TRUE(e->addCustomMetric(m2_));
      EXPECT_TRUE(static_cast<DmonJobExImpl*>(e->getTaskAt(1))->setNewCode(VqbString("second-code")));
    };
  }

  int m1_ = 0, m2_ = 0, r1_ = 0, r2_ = 0, r3_ = 0, gold_ = 0, silver_ = 0, reach_ = 0, depth_ = 0, t1_ = 0, t2_ = 0;
  int source_id_ = 0;
  std::string t1Code_;
};

TEST_F(ExportInSets, ASetOfEveryKindGoesInSetsAsItGoesItemByItem) {
  fillRichSource();
  Outcome sets = bothWays(everything());
  EXPECT_TRUE(sets.inSets) << sets.why;
  EXPECT_TRUE(sets.ok) << sets.error;
  EXPECT_GT(sets.lines.size(), 60u);
  EXPECT_NE(std::find_if(sets.state.begin(), sets.state.end(),
                         [](const std::string& l) { return l.rfind("task", 0) == 0 && l.find("-> 0") == std::string::npos; }),
            sets.state.end())
      << "the tasks have new ids";
}

TEST_F(ExportInSets, AnEmptySetGoesInSets) {
  Outcome sets = bothWays([](DmonExportImpl*) {});
  EXPECT_TRUE(sets.inSets) << sets.why;
  EXPECT_TRUE(sets.ok);
}

/* Each thing the items would find in conflict, refuse or read otherwise
** sends the copy item by item: the outcome is then the items'. */
TEST_F(ExportInSets, WhatTheItemsWouldDoOtherwiseSendsTheCopyItemByItem) {
  fillRichSource();
  const struct {
    const char* why;
    std::function<void()> make;
    bool replace;
  } cases[] = {
      {"custom metric the target has", [&] { metric(ta_, "m1"); }, false},
      {"custom metric the target has", [&] { metric(ta_, "m1"); }, true},
      {"rule the target has", [&] { rule(ta_, "r2", {}); }, false},
      {"task the target has by name", [&] { task(ta_, "t1", {}); }, false},
      {"task the target has by code",
       [&] { sqlOn(targetPath_, "INSERT INTO MJOB (JB_ID, JB_DESC, JB_CODE) VALUES (90, 'x', '" + t1Code_ + "')"); },
       false},
      {"exec source the target has", [&] {
         DmonExecSource* es = ta_->createExecSource2();
         es->setName(VqbString("feed"));
         ASSERT_EQ(es->save(false), 0);
         es->release();
       }, false},
      {"threshold name the target refuses", [&] { threshold(ta_, "GOLD"); }, false},
      {"dimension name the target refuses", [&] { dimension(ta_, "Reach"); }, false},
      {"field name the target refuses",
       [&] { sqlOn(sourcePath_, "UPDATE MFLD SET FI_NAME = 'abcdefghijklmnopqrstuvwxyz0123456' WHERE FI_NAME = 'c';"
                                "UPDATE RUFIME SET FI_NAME = 'abcdefghijklmnopqrstuvwxyz0123456' WHERE FI_NAME = 'c'"); },
       false},
      {"event code the target does not know", [&] {
         sqlOn(sourcePath_, "INSERT INTO EVENT VALUES ('MINE', 'mine', 0);"
                            "INSERT INTO RULEVT VALUES (" + std::to_string(t2_) + ", " + std::to_string(r3_) +
                                ", 0, 'MINE', 'a')");
       }, false},
      {"threshold or dimension the set does not hold", [&] {
         sqlOn(sourcePath_, "UPDATE JBRUME SET THR_ID = 999 WHERE JB_ID = " + std::to_string(t2_));
       }, false},
      {"or of no weight", [&] {
         sqlOn(sourcePath_, "UPDATE JBRUME SET WGHT = 'heavy' WHERE JB_ID = " + std::to_string(t2_));
       }, false},
  };
  const std::string pristineSource = sourcePath_, pristineTarget = targetPath_;
  const std::string caseSource = dir_ + "/case_source.vqrepo", caseTarget = dir_ + "/case_target.vqrepo";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    /* each case on copies of the files as they are now, the makers on
    ** sessions of the copies */
    std::filesystem::copy_file(pristineSource, caseSource, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(pristineTarget, caseTarget, std::filesystem::copy_options::overwrite_existing);
    sourcePath_ = caseSource;
    targetPath_ = caseTarget;
    DmonSession* s = createDmonSession();
    DmonSession* t = createDmonSession();
    ASSERT_TRUE(s->openSqliteFile(VqbString(caseSource.c_str())));
    ASSERT_TRUE(t->openSqliteFile(VqbString(caseTarget.c_str())));
    DmonAdmin* keepSa = sa_;
    DmonAdmin* keepTa = ta_;
    sa_ = s->getAdmin();
    ta_ = t->getAdmin();
    c.make();
    sa_ = keepSa;
    ta_ = keepTa;
    s->close();
    t->close();
    Outcome sets = bothWays(everything(), c.replace);
    EXPECT_FALSE(sets.inSets);
    EXPECT_NE(sets.why.find(c.why), std::string::npos) << sets.why;
  }
  sourcePath_ = pristineSource;
  targetPath_ = pristineTarget;
}

/* A set with a dashboard, a set copied before and a source changed since
** its objects were loaded go item by item. */
TEST_F(ExportInSets, DashboardsASecondCopyAndAChangedSourceGoItemByItem) {
  fillRichSource();
  DmonReportGroup* g = sa_->createReportGroup();
  g->setName(VqbString("golden"));
  ASSERT_EQ(g->save(false), 0);
  int group = g->getId();
  g->release();
  Outcome sets = bothWays([&](DmonExportImpl* e) { EXPECT_TRUE(e->addReportGroup(group)); });
  EXPECT_FALSE(sets.inSets);
  EXPECT_NE(sets.why.find("dashboards"), std::string::npos) << sets.why;

  std::string copy = dir_ + "/twice.vqrepo";
  std::filesystem::copy_file(targetPath_, copy);
  DmonExportImpl* e = static_cast<DmonExportImpl*>(createDmonExport(0));
  ASSERT_TRUE(e->openSqliteFile(0, VqbString(sourcePath_.c_str())));
  ASSERT_TRUE(e->openSqliteFile(1, VqbString(copy.c_str())));
  ASSERT_TRUE(e->addTask(t2_));
  ASSERT_TRUE(e->copyToTarget()) << e->getLastError().c_str();
  EXPECT_TRUE(e->ranInSets()) << e->whyByObjects().c_str();
  EXPECT_TRUE(e->copyToTarget()) << "the items update their copies" << e->getLastError().c_str();
  EXPECT_FALSE(e->ranInSets());
  EXPECT_NE(e->whyByObjects().str().find("copied before"), std::string::npos) << e->whyByObjects().c_str();
  e->release();

  /* the items copy the rule as they loaded it, the uses as they are */
  sets = bothWays(
      [&](DmonExportImpl* x) {
        EXPECT_TRUE(x->addTask(t2_));
        sqlOn(sourcePath_, "UPDATE RULE SET RU_EXPR = 'changed' WHERE RU_ID = " + std::to_string(r3_));
      },
      false, true);
  EXPECT_FALSE(sets.inSets);
  EXPECT_NE(sets.why.find("source changed"), std::string::npos) << sets.why;
}

/* A kind that fails in sets is taken back alone: the kinds before it stay
** with their new ids, the copy answers false with the text. */
TEST_F(ExportInSets, AFailedKindKeepsTheKindsBeforeIt) {
  fillRichSource();
  sqlOn(targetPath_, "CREATE TRIGGER no_rules BEFORE INSERT ON RULE BEGIN SELECT RAISE(ABORT, 'no rules here'); END");
  Outcome sets = copyInto(dir_ + "/copy.vqrepo", true, everything());
  ASSERT_TRUE(sets.inSets) << sets.why;
  EXPECT_FALSE(sets.ok);
  EXPECT_NE(sets.error.find("no rules here"), std::string::npos) << sets.error;
  const std::string copy = dir_ + "/copy.vqrepo";
  EXPECT_EQ(rowsOf(copy, "SELECT COUNT(*) FROM CUSTM WHERE CM_DESC IN ('m1', 'm2')"), std::vector<std::string>{"2"});
  EXPECT_EQ(rowsOf(copy, "SELECT COUNT(*) FROM RULE WHERE RU_DESC LIKE 'r_'"), std::vector<std::string>{"0"});
  EXPECT_EQ(rowsOf(copy, "SELECT COUNT(*) FROM THRESH WHERE THR_NAME = 'gold'"), std::vector<std::string>{"1"});
  bool metricKept = false, ruleKept = false;
  for (const std::string& l : sets.state) {
    if (l.rfind("metric", 0) == 0 && l.find("-> 0 ") == std::string::npos) metricKept = true;
    if (l.rfind("rule", 0) == 0 && l.find("-> 0 ") == std::string::npos) ruleKept = true;
  }
  EXPECT_TRUE(metricKept);
  EXPECT_FALSE(ruleKept);
}

TEST_F(ExportInSets, TheEventManagerHearsOfTheNewRulesAndTasksAsFromTheItems) {
  struct Events final : RepositoryEventManager {
    std::vector<std::string> heard;
    bool objectChanged(const VqbString&, int change, const char* kind, int id, const VqbString& name) override {
      heard.push_back(std::to_string(change) + " " + kind + " " + std::to_string(id) +
                      (vqmon_testing::isUuid(name.c_str(), (int)name.length()) ? " <uuid>" : " " + name.str()));
      return true;
    }
    bool objectRenamed(const VqbString&, const char* kind, int, const VqbString&, const VqbString&,
                       const VqbString&) override {
      heard.push_back(std::string("renamed ") + kind);
      return true;
    }
  } byItems, inSets;
  fillRichSource();
  repoassetsTestSetEventManager(&byItems);
  Outcome items = copyInto(dir_ + "/a.vqrepo", false, everything());
  repoassetsTestSetEventManager(&inSets);
  Outcome sets = copyInto(dir_ + "/b.vqrepo", true, everything());
  repoassetsTestSetEventManager(nullptr);
  ASSERT_TRUE(sets.inSets) << sets.why;
  EXPECT_FALSE(byItems.heard.empty());
  EXPECT_EQ(inSets.heard, byItems.heard);
}

/* A target reached as a data source cannot be attached to: the copy goes
** item by item through the data-access layer. */
TEST_F(ExportInSets, ADataSourceGoesItemByItem) {
  makeDataSource();
  int m = metric(sa_, "m", {"x"});
  rule(sa_, "r", {"a"}, {{m, {MonMapping{"a", "x", true}}}});
  DmonExportImpl* e = static_cast<DmonExportImpl*>(createDmonExport(0));
  ASSERT_TRUE(e->openSqliteFile(0, VqbString(sourcePath_.c_str())));
  ASSERT_TRUE(e->connectDataSource(1, VqbString("ds"), VqbString("S.P_"))) << e->getLastError().c_str();
  ASSERT_TRUE(e->addCustomMetric(m));
  EXPECT_TRUE(e->copyToTarget()) << e->getLastError().c_str();
  EXPECT_FALSE(e->ranInSets());
  EXPECT_NE(e->whyByObjects().str().find("data source"), std::string::npos) << e->whyByObjects().c_str();
  e->release();
  forgetDataSource();
}

}  // namespace
