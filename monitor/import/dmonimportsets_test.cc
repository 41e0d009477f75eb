/* Tests of the import in sets against the import object by object: the
** same source into two equal copies of one target, once each way, must
** give the same tables (dmonimport_testing.h), the same result, the same
** error and the same report. A source of every kind with what other
** writers leave (ties of names, dangling rows, odd map types, empty and
** null texts) goes in sets; each thing the object path would refuse or
** read otherwise sends the run object by object. */
#include "dmonimportsets.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dmonexport_fixture_test.h"
#include "dmonimport_testing.h"
#include "dmonimportimpl.h"
#include "repoassets.h"

namespace {

/* What a run did, as the caller and the files see it. */
struct Outcome {
  bool ok = false, inSets = false;
  std::string error, why;
  std::vector<std::string> told; /* steps and messages in the order told */
  std::vector<std::string> lines;
};

struct Recorder final : DmonImportCallback {
  std::vector<std::string>* told;
  bool onStep(VqbString& step) override {
    told->push_back("step " + step.str());
    return true;
  }
  void onMessage(VqbString& text) override { told->push_back((text.isNull() ? "null " : "message ") + text.str()); }
};

class ImportInSets : public ExportFiles {
 protected:
  /* The import of the source into a fresh copy of the target. */
  Outcome importInto(const std::string& copy, bool sets, bool told = true) {
    std::filesystem::copy_file(targetPath_, copy, std::filesystem::copy_options::overwrite_existing);
    Outcome out;
    Recorder recorder;
    recorder.told = &out.told;
    DmonImportImpl* imp = static_cast<DmonImportImpl*>(createDmonImport());
    imp->allowSets(sets);
    if (told) imp->setCallback(&recorder);
    EXPECT_TRUE(imp->openSqliteFile(0, VqbString(sourcePath_.c_str()))) << imp->getLastError().c_str();
    EXPECT_TRUE(imp->openSqliteFile(1, VqbString(copy.c_str()))) << imp->getLastError().c_str();
    out.ok = imp->run();
    out.error = imp->getLastError().str();
    out.inSets = imp->ranInSets();
    out.why = imp->whyByObjects().str();
    imp->release();
    return out;
  }
  /* Both ways, compared; the run in sets. */
  Outcome bothWays() {
    double from = VqbDate::now().asDouble();
    Outcome objects = importInto(dir_ + "/by_objects.vqrepo", false);
    Outcome sets = importInto(dir_ + "/in_sets.vqrepo", true);
    double to = VqbDate::now().asDouble();
    EXPECT_FALSE(objects.inSets);
    expectSameLines(dir_ + "/by_objects.vqrepo", dir_ + "/in_sets.vqrepo", from, to, &sets.lines);
    EXPECT_EQ(objects.ok, sets.ok);
    EXPECT_EQ(objects.error, sets.error);
    EXPECT_EQ(objects.told, sets.told);
    return sets;
  }

  /* A source of every kind, with what other writers may leave in it, and
  ** a target that has objects of its own. */
  void fillRichSource() {
    field(sa_, "a", "first");
    field(sa_, "b");
    field(sa_, "shared", "the source's");
    field(sa_, "\xc3\xbcn\xc3\xaf" "code");
    field(ta_, "shared", "the target's");
    int m1 = metric(sa_, "m1", {"x", "y"}, {"z"});
    int m1b = metric(sa_, "m1", {"w"});
    int m2 = metric(sa_, "m2", {"p"}, {"q"});
    int m3 = metric(sa_, "m3");
    sqlOn(sourcePath_,
          "INSERT INTO CMFLD VALUES (" + std::to_string(m2) + ", 'lower', 'i'), (" + std::to_string(m2) +
              ", 'other', 'X'), (" + std::to_string(m2) + ", 'out2', 'o');"
              "UPDATE CUSTM SET CM_PREXP = NULL, CM_POSTXP = '' WHERE CM_ID = " + std::to_string(m3));
    int r1 = rule(sa_, "r1", {"a", "b"},
                  {{m1, {MonMapping{"a", "x", true}, MonMapping{"b", "y", true}, MonMapping{"shared", "z", false}}}});
    int r2 = rule(sa_, "r2", {"shared", "a", "c"},
                  {{m3, {MonMapping{"a", "m3in", true}}},
                   {m2, {MonMapping{"a", "p", true}, MonMapping{"c", "q", false}, MonMapping{"b", "r", false}}},
                   {m1b, {}}});
    int r3 = rule(sa_, "r3", {"b"});
    int r4 = rule(sa_, "r4", {});
    /* map types as other writers leave them, two rules without a name, a
    ** field and a use that the source does not have */
    sqlOn(sourcePath_, "UPDATE CMFMAP SET CM_TYPE = 'i' WHERE FI_NAME = 'c';"
                       "UPDATE CMFMAP SET CM_TYPE = NULL WHERE FI_NAME = 'b' AND CM_FLDNM = 'r';"
                       "UPDATE RULE SET RU_DESC = NULL, RU_META = '' WHERE RU_ID IN (" +
                           std::to_string(r3) + "," + std::to_string(r4) + ");"
                           "INSERT INTO RUFIME VALUES (" + std::to_string(r1) + ", 'gone', 5);"
                           "INSERT INTO RUCMME VALUES (" + std::to_string(r1) + ", 999, 4)");
    for (const char* name : {"people", "people", ""}) {
      DmonFieldSet* fs = sa_->createFieldSet();
      fs->setName(VqbString(name));
      ASSERT_TRUE(fs->addField(VqbString("a")));
      ASSERT_TRUE(fs->addField(VqbString(*name ? "shared" : "b")));
      ASSERT_EQ(fs->save(false), 0) << fs->getLastError().c_str();
      fs->release();
    }
    sqlOn(sourcePath_, "INSERT INTO FIFSME SELECT FS_ID, 'a' FROM FLDSET LIMIT 1;"
                       "INSERT INTO FIFSME SELECT FS_ID, 'nowhere' FROM FLDSET LIMIT 1");
    for (const char* name : {"all", "all"}) {
      DmonRuleSet* rs = sa_->createRuleSet();
      rs->setName(VqbString(name));
      ASSERT_TRUE(rs->addRule((unsigned)r2));
      ASSERT_TRUE(rs->addRule((unsigned)r1));
      ASSERT_EQ(rs->save(false), 0) << rs->getLastError().c_str();
      rs->release();
    }
    sqlOn(sourcePath_, "INSERT INTO RURSME SELECT 999, RS_ID FROM RULSET LIMIT 1");
    int gold = threshold(sa_, "gold", 3);
    int silver = threshold(sa_, "silver", 2);
    /* a level without a name, and levels that do not start in the first slot */
    sqlOn(sourcePath_, "UPDATE THRESH SET LV1_NAME = NULL WHERE THR_ID = " + std::to_string(gold) + ";"
                       "UPDATE THRESH SET LV3_NAME = LV1_NAME, LV3_LOW = LV1_LOW, LV3_HIGH = LV1_HIGH,"
                       " LV3_VAL = LV1_VAL, LV1_NAME = NULL, LV1_LOW = NULL, LV1_HIGH = NULL, LV1_VAL = NULL"
                       " WHERE THR_ID = " + std::to_string(silver));
    int reach = dimension(sa_, "reach");
    /* names are unique without regard to case: the target's built-in
    ** "Accuracy" makes room for the source's own "accuracy", which the
    ** source's facade would refuse beside its own "Accuracy" */
    sqlOn(sourcePath_, "INSERT INTO DIMENS (DIM_ID, DIM_NAME, DIM_DESC, FLDR_ID) VALUES (100, 'accuracy', 'x', 0)");
    sqlOn(targetPath_, "UPDATE DIMENS SET DIM_NAME = 'Exactness' WHERE DIM_NAME = 'Accuracy'");
    sqlOn(sourcePath_, "UPDATE DIMENS SET DIM_DESC = NULL WHERE DIM_ID = " + std::to_string(reach));
    int t1 = task(sa_, "t1", {r1, r2}, {gold, silver}, {reach});
    task(sa_, "t1", {r3});
    task(sa_, "t2", {});
    DmonJob* job = sa_->getTask(t1);
    ASSERT_TRUE(job->addEvent(r2, VqbString("EMAIL"), VqbString("<mail/>")));
    ASSERT_TRUE(job->addEvent(r1, VqbString("RAISEEVENT"), VqbString("<raise n='1'/>")));
    ASSERT_TRUE(job->addEvent(r1, VqbString("RAISEEVENT"), VqbString("")));
    ASSERT_TRUE(job->addEvent(r2, VqbString("LOGFILE"), VqbString("<log/>")));
    ASSERT_EQ(job->save(false), 0) << job->getLastError().c_str();
    job->release();
    /* an event of a code the source does not know is not listed */
    sqlOn(sourcePath_, "INSERT INTO RULEVT VALUES (" + std::to_string(t1) + ", " + std::to_string(r1) +
                           ", 9, 'NOPE', '<x/>')");
    for (const char* name : {"es", "es", "other"}) {
      DmonExecSource* es = sa_->createExecSource2();
      es->setName(VqbString(name));
      es->setDescription(VqbString("about ").append(name));
      ASSERT_EQ(es->save(false), 0) << es->getLastError().c_str();
      es->release();
    }
    for (const char* name : {"golden", "plain", "lost"}) {
      DmonReportGroup* g = sa_->createReportGroup();
      g->setName(VqbString(name));
      if (std::string(name) == "golden") {
        ASSERT_TRUE(g->setThreshold(gold));
      }
      g->setIntervalHours(12);
      ASSERT_EQ(g->save(false), 0) << g->getLastError().c_str();
      g->release();
    }
    /* a threshold the source does not have, a count written as a real, a
    ** date the base library cannot hold */
    sqlOn(sourcePath_, "UPDATE RPTGRP SET THR_ID = 777, GRP_NINT = 3.7 WHERE GRP_NAME = 'lost';"
                       "UPDATE RPTGRP SET GRP_DATE = 1e9 WHERE GRP_NAME = 'plain'");
    /* the target's own objects: counters, a dashboard and a dimension */
    metric(ta_, "theirs");
    int own = rule(ta_, "their rule", {"shared"});
    task(ta_, "their task", {own});
    dimension(ta_, "their dimension");
    threshold(ta_, "their threshold");
    DmonReportGroup* g = ta_->createReportGroup();
    g->setName(VqbString("their dashboard"));
    ASSERT_EQ(g->save(false), 0) << g->getLastError().c_str();
    g->release();
  }
};

TEST_F(ImportInSets, ASourceOfEveryKindGoesInSetsAsItGoesObjectByObject) {
  fillRichSource();
  Outcome sets = bothWays();
  EXPECT_TRUE(sets.inSets) << sets.why;
  EXPECT_TRUE(sets.ok) << sets.error;
  /* what the comparison stands on */
  EXPECT_GT(sets.lines.size(), 150u);
  EXPECT_EQ(std::count(sets.told.begin(), sets.told.end(), "message people"), 2);
  EXPECT_EQ(std::count(sets.told.begin(), sets.told.end(), "null "), 2) << "two rules without a name";
}

TEST_F(ImportInSets, AnEmptySourceGoesInSets) {
  Outcome sets = bothWays();
  EXPECT_TRUE(sets.inSets) << sets.why;
  EXPECT_EQ(sets.told.size(), 10u);
}

/* Without a callback of the caller's the run in sets reads no names. */
TEST_F(ImportInSets, WithoutACallbackTheCopyIsTheSame) {
  fillRichSource();
  double from = VqbDate::now().asDouble();
  Outcome objects = importInto(dir_ + "/a.vqrepo", false, false);
  Outcome sets = importInto(dir_ + "/b.vqrepo", true, false);
  double to = VqbDate::now().asDouble();
  ASSERT_TRUE(sets.inSets) << sets.why;
  EXPECT_TRUE(sets.told.empty());
  EXPECT_EQ(vqmon_testing::repositoryLines(dir_ + "/a.vqrepo", from, to),
            vqmon_testing::repositoryLines(dir_ + "/b.vqrepo", from, to));
}

/* Each thing that would make the object path refuse an object, skip one
** or read a value otherwise than SQL copies it sends the run object by
** object: the outcome is then the object path's. */
TEST_F(ImportInSets, WhatTheObjectPathWouldDoOtherwiseSendsTheRunObjectByObject) {
  int m = metric(sa_, "m", {"x"});
  int r = rule(sa_, "r", {"a"}, {{m, {MonMapping{"a", "x", true}}}});
  int t = task(sa_, "t", {r});
  threshold(sa_, "gold", 2);
  dimension(sa_, "reach");
  DmonReportGroup* g = sa_->createReportGroup();
  g->setName(VqbString("golden"));
  ASSERT_EQ(g->save(false), 0);
  g->release();
  const std::string rid = std::to_string(r), tid = std::to_string(t), mid = std::to_string(m);
  const struct {
    const char* why;
    std::function<void(const std::string& source, const std::string& target)> make;
  } cases[] = {
      {"field name",
       [](auto& s, auto&) { sqlOn(s, "INSERT INTO MFLD VALUES ('abcdefghijklmnopqrstuvwxyz0123456', '')"); }},
      {"field name", [](auto& s, auto&) { sqlOn(s, "INSERT INTO MFLD VALUES (' \t ', '')"); }},
      {"a text of MFLD", [](auto& s, auto&) { sqlOn(s, "UPDATE MFLD SET FI_DESC = x'41ff' WHERE FI_NAME = 'a'"); }},
      {"a text of RULE", [](auto& s, auto&) { sqlOn(s, "UPDATE RULE SET RU_EXPR = 'a' || char(0) || 'b'"); }},
      {"rule name the target has",
       [](auto&, auto& t) { sqlOn(t, "INSERT INTO RULE (RU_ID, RU_DESC) VALUES (900, 'r')"); }},
      {"rule name used twice", [](auto& s, auto&) { sqlOn(s, "INSERT INTO RULE (RU_ID, RU_DESC) VALUES (900, 'r')"); }},
      {"custom metrics of one name",
       [&](auto& s, auto&) { sqlOn(s, "INSERT INTO RUCMME VALUES (" + rid + ", " + mid + ", 7)"); }},
      {"place is no int", [](auto& s, auto&) { sqlOn(s, "UPDATE RUCMME SET RM_SEQ = 0.5"); }},
      {"rule entries of one task", [](auto& s, auto&) { sqlOn(s, "INSERT INTO JBRUME SELECT * FROM JBRUME"); }},
      {"events of one rule", [&](auto& s, auto&) {
         sqlOn(s, "INSERT INTO RULEVT VALUES (" + tid + ", " + rid + ", 0, 'EMAIL', 'a');"
                  "INSERT INTO RULEVT VALUES (" + tid + ", " + rid + ", 0, 'EMAIL', 'b')");
       }},
      {"event code the target does not know", [&](auto& s, auto&) {
         sqlOn(s, "INSERT INTO EVENT VALUES ('MINE', 'mine', 0);"
                  "INSERT INTO RULEVT VALUES (" + tid + ", " + rid + ", 0, 'MINE', 'a')");
       }},
      {"counter", [](auto&, auto& t) { sqlOn(t, "INSERT INTO UCURID VALUES ('RULE', 'many')"); }},
      {"under a new id", [](auto&, auto& t) { sqlOn(t, "INSERT INTO RUFIME VALUES (1, 'a', 0)"); }},
      {"under a new id", [](auto&, auto& t) { sqlOn(t, "INSERT INTO MJOB (JB_ID, JB_DESC) VALUES (1, 'theirs')"); }},
      {"threshold level",
       [](auto& s, auto&) { sqlOn(s, "UPDATE THRESH SET LV2_LOW = 10.1 WHERE THR_NAME = 'gold'"); }},
      {"threshold name",
       [](auto&, auto& t) { sqlOn(t, "INSERT INTO THRESH (THR_ID, THR_NAME) VALUES (900, 'GOLD')"); }},
      {"dimension name",
       [](auto& s, auto&) { sqlOn(s, "UPDATE DIMENS SET DIM_NAME = NULL WHERE DIM_NAME = 'reach'"); }},
      {"dashboard name",
       [](auto& s, auto&) { sqlOn(s, "INSERT INTO RPTGRP (GRP_ID, GRP_NAME) VALUES (50, 'GOLDEN')"); }},
      {"member of the target", [](auto&, auto& t) { sqlOn(t, "INSERT INTO RGMEMB VALUES (1, 500, 1, 1.0)"); }},
  };
  /* each case on copies of the files as they are now */
  const std::string pristineSource = sourcePath_, pristineTarget = targetPath_;
  sourcePath_ = dir_ + "/case_source.vqrepo";
  targetPath_ = dir_ + "/case_target.vqrepo";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    std::filesystem::copy_file(pristineSource, sourcePath_, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(pristineTarget, targetPath_, std::filesystem::copy_options::overwrite_existing);
    c.make(sourcePath_, targetPath_);
    Outcome sets = bothWays();
    EXPECT_FALSE(sets.inSets);
    EXPECT_NE(sets.why.find(c.why), std::string::npos) << sets.why;
  }
  sourcePath_ = pristineSource;
  targetPath_ = pristineTarget;
}

/* A step that fails in sets is taken back alone: the steps before it stay,
** the caller hears the error last, the run answers false. */
TEST_F(ImportInSets, AFailedStepKeepsTheStepsBeforeIt) {
  int m = metric(sa_, "m", {"x"});
  rule(sa_, "r", {"a"}, {{m, {MonMapping{"a", "x", true}}}});
  threshold(sa_, "gold");
  sqlOn(targetPath_, "CREATE TRIGGER no_rules BEFORE INSERT ON RULE BEGIN SELECT RAISE(ABORT, 'no rules here'); END");
  Outcome sets = importInto(dir_ + "/copy.vqrepo", true);
  ASSERT_TRUE(sets.inSets) << sets.why;
  EXPECT_FALSE(sets.ok);
  EXPECT_NE(sets.error.find("no rules here"), std::string::npos) << sets.error;
  ASSERT_FALSE(sets.told.empty());
  EXPECT_EQ(sets.told.back(), "message " + sets.error);
  EXPECT_EQ(std::count(sets.told.begin(), sets.told.end(), "step Creating Rule Sets"), 0);
  const std::string copy = dir_ + "/copy.vqrepo";
  EXPECT_EQ(rowsOf(copy, "SELECT COUNT(*) FROM CUSTM WHERE CM_DESC = 'm'"), std::vector<std::string>{"1"});
  EXPECT_EQ(rowsOf(copy, "SELECT NI_VAL FROM UCURID WHERE NI_KEY = 'CUSTM'"), std::vector<std::string>{"1"});
  EXPECT_EQ(rowsOf(copy, "SELECT COUNT(*) FROM RULE"), std::vector<std::string>{"0"});
  EXPECT_EQ(rowsOf(copy, "SELECT COUNT(*) FROM UCURID WHERE NI_KEY = 'RULE'"), std::vector<std::string>{"0"});
  EXPECT_EQ(rowsOf(copy, "SELECT COUNT(*) FROM THRESH WHERE THR_NAME = 'gold'"), std::vector<std::string>{"0"});
}

/* The event manager hears of the new rules, then of the new tasks, as it
** does from the object path. */
TEST_F(ImportInSets, TheEventManagerHearsOfTheNewRulesAndTasks) {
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
  } byObjects, inSets;
  int r1 = rule(sa_, "r1", {"a"});
  int r2 = rule(sa_, "r2", {"a"});
  task(sa_, "t", {r1, r2});
  repoassetsTestSetEventManager(&byObjects);
  Outcome objects = importInto(dir_ + "/a.vqrepo", false);
  repoassetsTestSetEventManager(&inSets);
  Outcome sets = importInto(dir_ + "/b.vqrepo", true);
  repoassetsTestSetEventManager(nullptr);
  ASSERT_TRUE(sets.inSets) << sets.why;
  EXPECT_EQ(byObjects.heard, (std::vector<std::string>{"0 Rule 1 <uuid>", "0 Rule 2 <uuid>", "0 Task 1 <uuid>"}));
  EXPECT_EQ(inSets.heard, byObjects.heard);
}

TEST_F(ImportInSets, OneFileAndALaterRunGoObjectByObject) {
  rule(sa_, "r", {"a"});
  DmonImportImpl* imp = static_cast<DmonImportImpl*>(createDmonImport());
  ASSERT_TRUE(imp->openSqliteFile(0, VqbString(sourcePath_.c_str())));
  ASSERT_TRUE(imp->openSqliteFile(1, VqbString(sourcePath_.c_str())));
  EXPECT_FALSE(imp->run()) << "the rule is there";
  EXPECT_FALSE(imp->ranInSets());
  EXPECT_NE(imp->whyByObjects().str().find("one file"), std::string::npos) << imp->whyByObjects().c_str();
  imp->release();

  imp = static_cast<DmonImportImpl*>(createDmonImport());
  ASSERT_TRUE(imp->openSqliteFile(0, VqbString(sourcePath_.c_str())));
  ASSERT_TRUE(imp->openSqliteFile(1, VqbString(targetPath_.c_str())));
  ASSERT_TRUE(imp->run()) << imp->getLastError().c_str();
  EXPECT_TRUE(imp->ranInSets()) << imp->whyByObjects().c_str();
  EXPECT_FALSE(imp->run()) << "the rule is there now";
  EXPECT_FALSE(imp->ranInSets());
  EXPECT_TRUE(monStartsWith(imp->getLastError(), "Monitor Admin 1385:")) << imp->getLastError().c_str();
  imp->release();
}

/* A target reached as a data source cannot be attached to: the run goes
** object by object through the data-access layer. */
TEST_F(ImportInSets, ADataSourceGoesObjectByObject) {
  makeDataSource();
  int m = metric(sa_, "m", {"x"});
  rule(sa_, "r", {"a"}, {{m, {MonMapping{"a", "x", true}}}});
  DmonImportImpl* imp = static_cast<DmonImportImpl*>(createDmonImport());
  ASSERT_TRUE(imp->openSqliteFile(0, VqbString(sourcePath_.c_str())));
  ASSERT_TRUE(imp->connectDataSource(1, VqbString("ds"), VqbString("S.P_"))) << imp->getLastError().c_str();
  EXPECT_TRUE(imp->run()) << imp->getLastError().c_str();
  EXPECT_FALSE(imp->ranInSets());
  EXPECT_NE(imp->whyByObjects().str().find("data source"), std::string::npos) << imp->whyByObjects().c_str();
  imp->release();
  forgetDataSource();
}

}  // namespace
