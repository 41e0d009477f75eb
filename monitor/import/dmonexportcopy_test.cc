/* Tests of the copy of a whole export set: the check with its conflict
** lists and last error, the copy's kind order, its id maps and refusals,
** the files, and the copies of rules, tasks and dashboards that point
** their references at the target's objects. */
#include <map>
#include <string>
#include <vector>

#include "dmonexport_fixture_test.h"

namespace {

// The tests put objects into the source file through sa_ and into the target file through ta_,
// then run exp_ over both. Results are checked either through ta_ or by SQL on targetPath_, which
// shows link tables such as RUCMME and CMFMAP directly. The helpers that return an id use EXPECT,
// since the ASSERT macros of GoogleTest only compile in functions returning void.
class ExportCopy : public ExportFiles {
 protected:
  static std::vector<std::string> rows(const std::string& path, const std::string& query) {
    return rowsOf(path, query);
  }
  std::string count(const char* table) { return rows(targetPath_, std::string("SELECT COUNT(*) FROM ") + table)[0]; }
  /* An export with the replace-existing switch on over the same files. */
  DmonExportImpl* replacing() {
    // The new export starts with an empty set and empty id maps, so a test must add its objects
    // again. The caller ends it with release(), which closes both sessions and deletes it.
    auto* e = static_cast<DmonExportImpl*>(createDmonExport(1));
    EXPECT_TRUE(e->openSqliteFile(0, VqbString(sourcePath_.c_str())));
    EXPECT_TRUE(e->openSqliteFile(1, VqbString(targetPath_.c_str())));
    return e;
  }
  static int ruleIdByName(DmonAdmin* a, const char* name) {
    DmonCursor* c = a->findRulesByName(VqbString(name));
    // A missing cursor and an empty result both give -1, so a test can use -1 for "no such rule"
    // and a value above 0 for a found one. If several rows match, the first one counts.
    int id = c != nullptr && c->next() == 1 ? c->getInt(0) : -1;
    if (c != nullptr) c->release();
    return id;
  }
  static int execSource(DmonAdmin* a, const char* name, const char* description = "") {
    DmonExecSource* s = a->createExecSource(0);
    s->setName(VqbString(name));
    s->setDescription(VqbString(description));
    EXPECT_EQ(s->save(false), 0) << s->getLastError().c_str();
    // The id is read after the save and before release(), after which s must not be used.
    int id = s->getId();
    s->release();
    return id;
  }
  static int group(DmonAdmin* a, const char* name, int threshold) {
    DmonReportGroup* g = a->createReportGroup();
    g->setName(VqbString(name));
    // A threshold of 0 means none is chosen: setThreshold is not called and the group keeps what
    // createReportGroup gave it.
    if (threshold > 0) {
      EXPECT_TRUE(g->setThreshold(threshold));
    }
    EXPECT_EQ(g->save(false), 0) << g->getLastError().c_str();
    int id = g->getId();
    g->release();
    return id;
  }
};

TEST_F(ExportCopy, AnEmptySetChecksCopiesAndWritesNothing) {
  // The counts are taken first and compared as text afterwards, so the test holds whatever rows a
  // fresh target file starts with.
  std::string rules = count("RULE"), metrics = count("CUSTM"), thresholds = count("THRESH");
  EXPECT_TRUE(exp_->checkTarget()) << exp_->getLastError().c_str();
  EXPECT_TRUE(exp_->copyToTarget()) << exp_->getLastError().c_str();
  EXPECT_TRUE(exp_->writeXmlFiles(VqbString(dir_.c_str()))) << exp_->getLastError().c_str();
  EXPECT_EQ(count("RULE"), rules);
  EXPECT_EQ(count("CUSTM"), metrics);
  EXPECT_EQ(count("THRESH"), thresholds);
}

TEST_F(ExportCopy, AMetricInTheTargetStopsTheCopyUnlessReplacing) {
  // Only the rule is added below. The metric enters the set as a dependency of the rule, and this
  // is how a rule without a namesake in the target can still be stopped by a conflict.
  int m = metric(sa_, "m", {"a"}, {"b"});
  int r = rule(sa_, "r", {"f"}, {{m, {MonMapping{"f", "a", true}}}});
  int there = metric(ta_, "m");
  ASSERT_TRUE(exp_->addRule(r));
  EXPECT_FALSE(exp_->checkTarget());
  ASSERT_EQ(exp_->getCustomMetricConflictCount(), 1);
  EXPECT_EQ(exp_->getCustomMetricConflictAt(0)->getSourceId(), m);
  // Every kind is checked even after the metrics have failed, so a count of 0 here means the rule
  // was looked at and found free, not that it was passed over.
  EXPECT_EQ(exp_->getRuleConflictCount(), 0);
  std::string rules = count("RULE");
  EXPECT_FALSE(exp_->copyToTarget());
  // With the switch off, the conflict has to end the copy before the rule is written, so both the
  // row count and the name lookup must show no trace of it.
  EXPECT_EQ(count("RULE"), rules);
  EXPECT_EQ(ruleIdByName(ta_, "r"), -1);

  DmonExportImpl* e = replacing();
  ASSERT_TRUE(e->addRule(r));
  ASSERT_TRUE(e->copyToTarget()) << e->getLastError().c_str();
  // Replacing keeps the id of the metric already in the target, and the map from source to target
  // ids must lead to that id, because the rule's link row is written from it.
  EXPECT_EQ(e->getNewCustomMetricId(m), there) << "the like-named metric is overwritten";
  int copied = ruleIdByName(ta_, "r");
  ASSERT_GT(copied, 0);
  EXPECT_EQ(rows(targetPath_, "SELECT CM_ID FROM RUCMME WHERE RU_ID=" + std::to_string(copied)),
            std::vector<std::string>{std::to_string(there)});
  e->release();
}

TEST_F(ExportCopy, TheLastConflictingDimensionLeavesItsText) {
  int m = metric(sa_, "m");
  metric(ta_, "m");
  int d1 = dimension(sa_, "d1"), d2 = dimension(sa_, "d2");
  dimension(ta_, "d1");
  dimension(ta_, "d2");
  ASSERT_TRUE(exp_->addDimension(d1));
  ASSERT_TRUE(exp_->addDimension(d2));
  // The metric is added last on purpose. The order of the adds does not decide the text: kinds are
  // checked in a fixed order with metrics first, and a metric conflict fills its list without
  // touching the last error.
  ASSERT_TRUE(exp_->addCustomMetric(m));
  EXPECT_FALSE(exp_->checkTarget());
  EXPECT_EQ(exp_->getDimensionConflictCount(), 2);
  EXPECT_EQ(exp_->getReportGroupConflictCount(), 0);
  // Each failing dimension overwrites the last error, in list order, so the text left is that of
  // index 1, d2. The cast is needed to reach itemState().
  DmonDimensionExImpl* second = static_cast<DmonDimensionExImpl*>(exp_->getDimensionAt(1));
  EXPECT_EQ(exp_->getLastError().str(), second->itemState().error.str());
  EXPECT_TRUE(monStartsWith(exp_->getLastError(), "Monitor Import 1806:")) << "not the metric's 505";
}

TEST_F(ExportCopy, FilesNeedOnlyTheSourceAndTheCopyNeedsBoth) {
  int m = metric(sa_, "m", {"a"});
  int r = rule(sa_, "r", {"a"}, {{m, {}}});
  auto* e = static_cast<DmonExportImpl*>(createDmonExport(0));
  // Only side 0 is opened. Adding and writing files check the source session alone, while
  // copyToTarget asks for both and fails with 507.
  ASSERT_TRUE(e->openSqliteFile(0, VqbString(sourcePath_.c_str())));
  ASSERT_TRUE(e->addRule(r));
  std::string out = dir_ + "/files";
  // The directory starts out empty, so the entries counted below are exactly the files written.
  std::filesystem::create_directory(out);
  EXPECT_TRUE(e->writeXmlFiles(VqbString(out.c_str()))) << e->getLastError().c_str();
  // The set holds the metric m, the rule r and the field a, yet two files are expected: files are
  // written for metrics, rules and tasks, and a field has none of its own.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out), std::filesystem::directory_iterator()), 2);
  EXPECT_FALSE(e->copyToTarget());
  EXPECT_TRUE(monStartsWith(e->getLastError(), "Monitor Import 507:")) << e->getLastError().c_str();
  /* a directory that does not exist: the first file fails */
  EXPECT_FALSE(e->writeXmlFiles(VqbString((dir_ + "/missing").c_str())));
  EXPECT_FALSE(e->getLastError().isEmpty());
  e->release();
}

TEST_F(ExportCopy, KindsAreCopiedAfterWhatTheyReferTo) {
  /* the target records the order of its inserts */
  const char* tables[] = {"THRESH", "DIMENS", "MFLD", "CUSTM", "RULE", "MJOB", "EXSRC", "RPTGRP"};
  std::string sql = "CREATE TABLE COPYLOG(N INTEGER PRIMARY KEY AUTOINCREMENT, T TEXT);";
  for (const char* t : tables)
    sql += std::string("CREATE TRIGGER LOG_") + t + " AFTER INSERT ON " + t +
           " BEGIN INSERT INTO COPYLOG(T) VALUES('" + t + "'); END;";
  sqlOn(targetPath_, sql);
  int th = threshold(sa_, "gold", 3);
  int d = dimension(sa_, "reach");
  int m = metric(sa_, "m", {"a"});
  int r = rule(sa_, "r", {"a"}, {{m, {MonMapping{"a", "a", true}}}});
  int t = task(sa_, "t", {r}, {th}, {d});
  int sid = execSource(sa_, "feed");
  int g = group(sa_, "board", th);
  // The task brings its rule, metric, field, threshold and dimension along. Nothing in the set
  // refers to the execution source or the report group, so these two are added by hand.
  ASSERT_TRUE(exp_->addTask(t)) << exp_->getLastError().c_str();
  ASSERT_TRUE(exp_->addExecSource(sid));
  ASSERT_TRUE(exp_->addReportGroup(g));
  ASSERT_TRUE(exp_->copyToTarget()) << exp_->getLastError().c_str();
  std::vector<std::string> order;
  // Runs of the same table are folded into one entry, so THRESH, DIMENS, DIMENS, MFLD becomes
  // THRESH, DIMENS, MFLD. A table that is written again after another kind has started appears
  // twice and fails the comparison.
  for (const std::string& row : rows(targetPath_, "SELECT T FROM COPYLOG ORDER BY N"))
    if (order.empty() || order.back() != row) order.push_back(row);
  EXPECT_EQ(order, std::vector<std::string>(std::begin(tables), std::end(tables)));
}

TEST_F(ExportCopy, ARuleRefersToTheMetricsCopiedWithTheirMappings) {
  /* ids differ between the two files */
  metric(ta_, "pad1");
  metric(ta_, "pad2");
  int m = metric(sa_, "m", {"mi"}, {"mo"});
  // The rule uses the same metric twice. The first use maps f1 to the input mi and f2 to the
  // output mo, the second maps f2 to mi. The metric id alone cannot tell the uses apart, so the
  // copy has to keep the sequence number.
  int r = rule(sa_, "r", {"f1", "f2"},
               {{m, {MonMapping{"f1", "mi", true}, MonMapping{"f2", "mo", false}}}, {m, {MonMapping{"f2", "mi", true}}}});
  ASSERT_TRUE(exp_->addRule(r));
  ASSERT_TRUE(exp_->copyToTarget()) << exp_->getLastError().c_str();
  int newMetric = exp_->getNewCustomMetricId(m);
  int newRule = exp_->getNewRuleId(r);
  ASSERT_GT(newMetric, 0);
  // This is what the two padding metrics are for: if both files gave the metric the same id, a
  // copy that forgot to translate it would pass unnoticed.
  EXPECT_NE(newMetric, m);
  EXPECT_EQ(newRule, ruleIdByName(ta_, "r"));
  std::string of = " WHERE RU_ID=" + std::to_string(newRule);
  EXPECT_EQ(rows(targetPath_, "SELECT CM_ID FROM RUCMME" + of + " ORDER BY RM_SEQ"),
            (std::vector<std::string>{std::to_string(newMetric), std::to_string(newMetric)}));
  /* two uses, each with the mappings of its own sequence number */
  std::vector<std::string> maps =
      rows(targetPath_, "SELECT CM_ID, CM_TYPE, FI_NAME, CM_FLDNM FROM CMFMAP" + of + " ORDER BY RM_SEQ, FI_NAME");
  std::string n = std::to_string(newMetric);
  EXPECT_EQ(maps, (std::vector<std::string>{n + "|I|f1|mi", n + "|O|f2|mo", n + "|I|f2|mi"}));
  DmonRule* copied = ta_->getRule(newRule);
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->getFieldCount(), 2);
  EXPECT_EQ(copied->getType().str(), "ROW");
  EXPECT_EQ(copied->getExpression().str(), "true");
  copied->release();

  /* the source drops one use; copied again with the switch on, so does the target */
  DmonRule* changed = sa_->getRule(r);
  changed->clearCustomMetrics();
  changed->addCustomMetric((unsigned)m)->addInputMapping(VqbString("f1"), VqbString("mi"));
  ASSERT_EQ(changed->save(false), 0) << changed->getLastError().c_str();
  changed->release();
  // A new export is needed because exp_ loaded the rule when it was added and does not know of the
  // change saved since.
  DmonExportImpl* e = replacing();
  ASSERT_TRUE(e->addRule(r));
  ASSERT_TRUE(e->copyToTarget()) << e->getLastError().c_str();
  EXPECT_EQ(e->getNewRuleId(r), newRule);
  // Replacing must take the old uses and mappings away before writing the new ones. The target had
  // two uses and the source now has one, so 1 is right, whereas adding to the old rows would leave
  // more.
  EXPECT_EQ(rows(targetPath_, "SELECT COUNT(*) FROM RUCMME" + of)[0], "1");
  EXPECT_EQ(rows(targetPath_, "SELECT CM_TYPE, FI_NAME FROM CMFMAP" + of), std::vector<std::string>{"I|f1"});
  /* a second copy of the same set runs again and keeps one rule */
  ASSERT_TRUE(e->copyToTarget()) << e->getLastError().c_str();
  EXPECT_EQ(rows(targetPath_, "SELECT COUNT(*) FROM RULE WHERE RU_DESC='r'")[0], "1");
  e->release();
}

TEST_F(ExportCopy, ARuleWithAnUncopiedMetricOrATakenNameIsNotSaved) {
  int m = metric(sa_, "m", {"a"});
  int r = rule(sa_, "r", {"a"}, {{m, {}}});
  ASSERT_TRUE(exp_->addRule(r));
  DmonRuleExImpl* item = static_cast<DmonRuleExImpl*>(exp_->getRuleAt(0));
  std::string rules = count("RULE");
  // The rule is copied on its own, before its metric. The metric has no new id yet, which the map
  // reports as 0, and the rule must refuse with 516 instead of saving a link to nothing.
  EXPECT_FALSE(item->copy());
  EXPECT_TRUE(monStartsWith(item->itemState().error, "Monitor Import 516:")) << item->itemState().error.c_str();
  EXPECT_EQ(exp_->getTargetSession()->getLastError().str(), item->itemState().error.str());
  // A new id of 0 marks an item that has not been copied.
  EXPECT_EQ(item->getNewId(), 0);
  EXPECT_EQ(count("RULE"), rules);

  /* the name is taken between the check and the copy */
  int plain = rule(sa_, "plain", {"a"});
  ASSERT_TRUE(exp_->addRule(plain));
  EXPECT_TRUE(exp_->checkTarget()) << exp_->getLastError().c_str();
  EXPECT_EQ(exp_->getRuleConflictCount(), 0);
  // The check has already passed, so this time the refusal comes from saving in the target. That
  // is why the text below is an Admin message and not an Import one.
  rule(ta_, "plain", {"a"});
  DmonRuleExImpl* late = static_cast<DmonRuleExImpl*>(exp_->getRuleAt(1));
  EXPECT_FALSE(late->copy());
  EXPECT_TRUE(monStartsWith(late->itemState().error, "Monitor Admin 1385:")) << late->itemState().error.c_str();
}

TEST_F(ExportCopy, ATaskArrivesWithItsEntriesRemapped) {
  // The extra threshold and dimension shift the ids in the target, so that a source id carried
  // over unchanged would be noticed below.
  threshold(ta_, "pad");
  dimension(ta_, "pad");
  int th = threshold(sa_, "gold", 2);
  int d = dimension(sa_, "reach");
  int r1 = rule(sa_, "r1", {"a"});
  int r2 = rule(sa_, "r2", {"b"});
  int t = task(sa_, "t", {r1, r2}, {th, th}, {d, d});
  DmonJob* source = sa_->getTask(t);
  // Only r2 gets a weight. r1 keeps 1.0, which shows below that weights follow their own rule and
  // are not spread over the task.
  ASSERT_TRUE(source->setRuleWeight(r2, 2.5));
  ASSERT_TRUE(source->addEvent(r1, VqbString("RAISEEVENT"), VqbString("<raise/>")));
  source->setComment(VqbString("nightly"));
  ASSERT_EQ(source->save(false), 0) << source->getLastError().c_str();
  std::string code = source->getCode().str();
  source->release();
  ASSERT_TRUE(exp_->addTask(t));
  ASSERT_TRUE(exp_->copyToTarget()) << exp_->getLastError().c_str();
  DmonJob* copied = ta_->getTask(exp_->getTaskAt(0)->getNewId());
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->getCode().str(), code);
  EXPECT_EQ(copied->getName().str(), "t");
  EXPECT_EQ(copied->getComment().str(), "nightly");
  ASSERT_EQ(copied->getRuleCount(), 2);
  int n1 = exp_->getNewRuleId(r1), n2 = exp_->getNewRuleId(r2);
  EXPECT_EQ(copied->getRuleId(0), n1);
  EXPECT_EQ(copied->getRuleId(1), n2);
  EXPECT_DOUBLE_EQ(copied->getRuleWeight(n1), 1.0);
  EXPECT_DOUBLE_EQ(copied->getRuleWeight(n2), 2.5);
  DmonThreshold* ct = copied->getRuleThreshold(n2);
  ASSERT_NE(ct, nullptr);
  EXPECT_EQ(ct->getId(), exp_->getNewThresholdId(th));
  EXPECT_NE(ct->getId(), th);
  // getRuleThreshold and getRuleDimension hand out objects that the caller has to release,
  // separately from the task.
  ct->release();
  DmonDimension* cd = copied->getRuleDimension(n1);
  ASSERT_NE(cd, nullptr);
  EXPECT_EQ(cd->getName().str(), "reach");
  cd->release();
  copied->release();
  EXPECT_EQ(rows(targetPath_, "SELECT EV_CODE, EV_DATA FROM RULEVT WHERE RU_ID=" + std::to_string(n1)),
            std::vector<std::string>{"RAISEEVENT|<raise/>"});

  /* under a new code, as a second task */
  DmonExportImpl* e = static_cast<DmonExportImpl*>(createDmonExport(0));
  ASSERT_TRUE(e->openSqliteFile(0, VqbString(sourcePath_.c_str())));
  ASSERT_TRUE(e->openSqliteFile(1, VqbString(targetPath_.c_str())));
  int plain = task(sa_, "plain", {});
  ASSERT_TRUE(e->addTask(plain));
  // The new code must be set before the copy, which then saves the task under it in place of the
  // source's code.
  ASSERT_TRUE(e->getTaskAt(0)->setNewCode(VqbString("NEWCODE")));
  ASSERT_TRUE(e->copyToTarget()) << e->getLastError().c_str();
  DmonJob* renamed = ta_->getTask(e->getTaskAt(0)->getNewId());
  ASSERT_NE(renamed, nullptr);
  EXPECT_EQ(renamed->getCode().str(), "NEWCODE");
  EXPECT_EQ(renamed->getRuleCount(), 0);
  renamed->release();
  e->release();
}

TEST_F(ExportCopy, ADashboardFindsItsThresholdsAndDimensionsByName) {
  // Seven extra thresholds keep the two Gold entries from sharing an id, so only a lookup by name
  // can lead to targetGold.
  for (int i = 0; i < 7; i++) threshold(ta_, ("pad" + std::to_string(i)).c_str());
  int targetGold = threshold(ta_, "Gold");
  int gold = threshold(sa_, "Gold");
  int silver = threshold(sa_, "Silver");
  // The dimensions are made before the groups. The helper group() adds no members itself, yet the
  // loop below expects to find both of these among the members of g1.
  dimension(sa_, "onlySource");
  dimension(sa_, "both");
  dimension(ta_, "both");
  int g1 = group(sa_, "withGold", gold);
  int g2 = group(sa_, "withSilver", silver);
  int g3 = group(sa_, "plain", 0);
  DmonReportGroup* src = sa_->getReportGroup(g1);
  for (int i = 0; i < src->getMemberCount(); i++) {
    // Member dimensions are used without a release, unlike those from getRuleDimension. They must
    // not be used after the group is released.
    VqbString name = src->getMemberDimension(i)->getName();
    if (name.str() == "both" || name.str() == "onlySource") {
      ASSERT_TRUE(src->setMemberWeight(i, 4.5));
      ASSERT_TRUE(src->setMemberThreshold(i, gold));
    }
  }
  ASSERT_EQ(src->save(false), 0) << src->getLastError().c_str();
  src->release();
  for (int g : {g1, g2, g3}) ASSERT_TRUE(exp_->addReportGroup(g));
  ASSERT_TRUE(exp_->copyToTarget()) << exp_->getLastError().c_str();
  // The index is the position in the export's group list, the threshold the id expected in the
  // target. Gold is found there by name. Silver is not in the target and plain never chose one, so
  // both end at threshold 1.
  struct Case {
    int index, threshold;
  } cases[] = {{0, targetGold}, {1, 1}, {2, 1}};
  for (const Case& c : cases) {
    DmonReportGroup* copied = ta_->getReportGroup(exp_->getReportGroupAt(c.index)->getNewId());
    ASSERT_NE(copied, nullptr) << c.index;
    ASSERT_NE(copied->getThreshold(), nullptr);
    EXPECT_EQ(copied->getThreshold()->getId(), c.threshold) << c.index;
    if (c.index == 0) {
      bool seen = false;
      for (int i = 0; i < copied->getMemberCount(); i++) {
        std::string name = copied->getMemberDimension(i)->getName().str();
        // This dimension is neither in the target nor in the set, so its member has nothing to
        // refer to and is dropped.
        EXPECT_NE(name, "onlySource");
        if (name == "both") {
          seen = true;
          EXPECT_DOUBLE_EQ(copied->getMemberWeight(i), 4.5);
          EXPECT_EQ(copied->getMemberThreshold(i)->getId(), targetGold);
        } else {
          // Members for the target's other dimensions have the default weight. The 4.5 must reach
          // "both" alone.
          EXPECT_DOUBLE_EQ(copied->getMemberWeight(i), 1.0) << name;
        }
      }
      // Without this flag the test would pass even if the member had been lost, as the checks
      // inside the loop would never run.
      EXPECT_TRUE(seen);
    }
    copied->release();
  }
}

/* Every row of a cursor as "name=value" pairs, without the id columns
** (ids differ between the files and are compared through the maps). */
std::vector<std::string> withoutIds(DmonCursor* c) {
  std::vector<std::string> out;
  // The marker row keeps a failed query from looking like a task without events.
  if (c == nullptr) return {"(no cursor)"};
  while (c->next() == 1) {
    std::string row;
    for (int i = 0; i < c->getColumnCount(); i++) {
      std::string name = c->getColumnName(i).str();
      // RU_ID is dropped and EV_CODE stays. The length test must come first: for a name of two
      // characters, size() - 3 would wrap to a huge position and compare would throw.
      if (name.size() >= 3 && name.compare(name.size() - 3, 3, "_ID") == 0) continue;
      row += name + "=" + c->getString(i).str() + ";";
    }
    out.push_back(row);
  }
  c->release();
  return out;
}

/* A task with every kind of object behind it, copied to an empty target
** and read back through the facade: each object matches its source, and
** every reference points at the copy the id maps name. */
TEST_F(ExportCopy, AWholeCopyReadsBackAsTheSource) {
  int gold = threshold(sa_, "gold", 3), silver = threshold(sa_, "silver", 7);
  int reach = dimension(sa_, "reach"), depth = dimension(sa_, "depth");
  int m1 = metric(sa_, "m1", {"i1", "i2"}, {"o1"});
  int m2 = metric(sa_, "m2", {"j"});
  field(sa_, "f3", "the third");
  int r1 = rule(sa_, "r1", {"f1", "f2"},
                {{m1, {MonMapping{"f1", "i1", true}, MonMapping{"f2", "i2", true}, MonMapping{"f2", "o1", false}}},
                 {m2, {MonMapping{"f1", "j", true}}}});
  // The second use of m2 has no mappings. It leaves a row in RUCMME but none in CMFMAP, a case
  // that is easily lost in a copy.
  int r2 = rule(sa_, "r2", {"f3"}, {{m2, {MonMapping{"f3", "j", true}}}, {m2, {}}});
  int r3 = rule(sa_, "r3", {"f1", "f3"});
  int t = task(sa_, "nightly", {r1, r2, r3}, {gold, silver, gold}, {reach, depth, depth});
  DmonJob* job = sa_->getTask(t);
  ASSERT_TRUE(job->setRuleWeight(r2, 2.5));
  ASSERT_TRUE(job->setRuleWeight(r3, 0.25));
  ASSERT_TRUE(job->addEvent(r1, VqbString("RAISEEVENT"), VqbString("<raise name=\"a\"/>")));
  ASSERT_TRUE(job->addEvent(r1, VqbString("LOGREPOS"), VqbString("<log/>")));
  ASSERT_TRUE(job->addEvent(r3, VqbString("TOLVCONF"), VqbString("")));
  job->setComment(VqbString("every night"));
  ASSERT_EQ(job->save(false), 0) << job->getLastError().c_str();
  job->release();
  int feed = execSource(sa_, "feed", "the nightly feed");
  int board = group(sa_, "board", silver);

  ASSERT_TRUE(exp_->addTask(t)) << exp_->getLastError().c_str();
  ASSERT_TRUE(exp_->addExecSource(feed));
  ASSERT_TRUE(exp_->addReportGroup(board));
  ASSERT_TRUE(exp_->checkTarget()) << exp_->getLastError().c_str();
  ASSERT_TRUE(exp_->copyToTarget()) << exp_->getLastError().c_str();

  for (int th : {gold, silver}) {
    DmonThreshold* a = sa_->getThreshold(th);
    DmonThreshold* b = ta_->getThreshold(exp_->getNewThresholdId(th));
    ASSERT_TRUE(a != nullptr && b != nullptr) << th;
    EXPECT_EQ(b->getName().str(), a->getName().str());
    EXPECT_EQ(b->getDescription().str(), a->getDescription().str());
    ASSERT_EQ(b->getLevelCount(), a->getLevelCount());
    for (int i = 0; i < a->getLevelCount(); i++) {
      EXPECT_EQ(b->getLevelName(i).str(), a->getLevelName(i).str()) << i;
      EXPECT_EQ(b->getLevelLow(i), a->getLevelLow(i)) << i;
      EXPECT_EQ(b->getLevelLowInclusive(i), a->getLevelLowInclusive(i)) << i;
      EXPECT_EQ(b->getLevelHigh(i), a->getLevelHigh(i)) << i;
      EXPECT_EQ(b->getLevelHighInclusive(i), a->getLevelHighInclusive(i)) << i;
      EXPECT_EQ(b->getLevelValue(i), a->getLevelValue(i)) << i;
    }
    a->release();
    b->release();
  }
  // The map is filled from the items of the set. Looking up an id that is not in it yields 0,
  // which the ASSERT_GT below turns into a failure.
  std::map<int, int> dimensions;
  for (int i = 0; i < exp_->getDimensionCount(); i++)
    dimensions[exp_->getDimensionAt(i)->getSourceId()] = exp_->getDimensionAt(i)->getNewId();
  for (int d : {reach, depth}) {
    ASSERT_GT(dimensions[d], 0) << d;
    DmonDimension* a = sa_->getDimension(d);
    DmonDimension* b = ta_->getDimension(dimensions[d]);
    ASSERT_TRUE(a != nullptr && b != nullptr);
    EXPECT_EQ(b->getName().str(), a->getName().str());
    EXPECT_EQ(b->getDescription().str(), a->getDescription().str());
    a->release();
    b->release();
  }
  // Fields are matched by name and have no id map. A field that fails to load is left out of the
  // set without failing its rule, so the null check here is what would reveal it.
  for (const char* name : {"f1", "f2", "f3"}) {
    DmonField* a = sa_->getField(VqbString(name));
    DmonField* b = ta_->getField(VqbString(name));
    ASSERT_TRUE(a != nullptr && b != nullptr) << name;
    EXPECT_EQ(b->getDescription().str(), a->getDescription().str()) << name;
    a->release();
    b->release();
  }
  for (int m : {m1, m2}) {
    DmonCustomMetric* a = sa_->getCustomMetric(m);
    DmonCustomMetric* b = ta_->getCustomMetric(exp_->getNewCustomMetricId(m));
    ASSERT_TRUE(a != nullptr && b != nullptr) << m;
    EXPECT_EQ(b->getName().str(), a->getName().str());
    EXPECT_EQ(b->getExpression().str(), a->getExpression().str());
    EXPECT_EQ(b->getPreExpression().str(), a->getPreExpression().str());
    EXPECT_EQ(b->getPostExpression().str(), a->getPostExpression().str());
    ASSERT_EQ(b->getInputFieldCount(), a->getInputFieldCount());
    for (int i = 0; i < a->getInputFieldCount(); i++) EXPECT_EQ(b->getInputField(i).str(), a->getInputField(i).str());
    ASSERT_EQ(b->getOutputFieldCount(), a->getOutputFieldCount());
    for (int i = 0; i < a->getOutputFieldCount(); i++) EXPECT_EQ(b->getOutputField(i).str(), a->getOutputField(i).str());
    a->release();
    b->release();
  }
  for (int r : {r1, r2, r3}) {
    int copy = exp_->getNewRuleId(r);
    DmonRule* a = sa_->getRule(r);
    DmonRule* b = ta_->getRule(copy);
    ASSERT_TRUE(a != nullptr && b != nullptr) << r;
    for (auto get : {&DmonRule::getName, &DmonRule::getType, &DmonRule::getExpression, &DmonRule::getGroupBy,
                     &DmonRule::getComment, &DmonRule::getDisplayName})
      EXPECT_EQ((b->*get)().str(), (a->*get)().str()) << r;
    ASSERT_EQ(b->getFieldCount(), a->getFieldCount());
    for (int i = 0; i < a->getFieldCount(); i++) EXPECT_EQ(b->getField(i).str(), a->getField(i).str());
    a->release();
    b->release();
    /* the uses and their mappings, each metric id through the map */
    auto uses = [&](const std::string& path, int rule, bool mapped) {
      std::vector<std::string> out;
      // The LEFT JOIN keeps a use that has no mappings, which an inner join would hide. The fixed
      // order makes the rows of both files comparable one by one.
      for (const std::string& row :
           rows(path, "SELECT u.RM_SEQ, u.CM_ID, m.CM_TYPE, m.FI_NAME, m.CM_FLDNM FROM RUCMME u LEFT JOIN CMFMAP m"
                      " ON m.RU_ID=u.RU_ID AND m.RM_SEQ=u.RM_SEQ WHERE u.RU_ID=" + std::to_string(rule) +
                      " ORDER BY u.RM_SEQ, m.CM_TYPE, m.FI_NAME")) {
        // The id lies between the first two bars: in "1|12|I|f1|i1" these are at positions 1 and
        // 4, which gives 12.
        size_t a = row.find('|'), b = row.find('|', a + 1);
        int metric = std::stoi(row.substr(a + 1, b - a - 1));
        // Rows from the target have their metric id turned back into the source's id, so that they
        // can be compared with the source rows as plain text.
        if (mapped) {
          for (int m : {m1, m2})
            if (exp_->getNewCustomMetricId(m) == metric) metric = m;
        }
        out.push_back(row.substr(0, a + 1) + std::to_string(metric) + row.substr(b));
      }
      return out;
    };
    std::vector<std::string> from = uses(sourcePath_, r, false);
    EXPECT_EQ(uses(targetPath_, copy, true), from) << r;
    // Only r3 uses no metrics. For r1 and r2 this proves that the comparison above was not between
    // two empty lists.
    EXPECT_EQ(from.empty(), r == r3);
  }
  int copiedTask = exp_->getTaskAt(0)->getNewId();
  DmonJob* a = sa_->getTask(t);
  DmonJob* b = ta_->getTask(copiedTask);
  ASSERT_TRUE(a != nullptr && b != nullptr);
  EXPECT_EQ(b->getName().str(), a->getName().str());
  EXPECT_EQ(b->getCode().str(), a->getCode().str());
  EXPECT_EQ(b->getComment().str(), a->getComment().str());
  EXPECT_EQ(b->getDisplayName().str(), a->getDisplayName().str());
  ASSERT_EQ(b->getRuleCount(), a->getRuleCount());
  for (int i = 0; i < a->getRuleCount(); i++) {
    // The same position is read on both sides, so this also checks that the rules keep their
    // order. Weights, thresholds and dimensions are then asked for by each side's own rule id.
    int from = a->getRuleId(i), to = b->getRuleId(i);
    EXPECT_EQ(to, exp_->getNewRuleId(from)) << i;
    EXPECT_DOUBLE_EQ(b->getRuleWeight(to), a->getRuleWeight(from)) << i;
    DmonThreshold* ta = a->getRuleThreshold(from);
    DmonThreshold* tb = b->getRuleThreshold(to);
    ASSERT_TRUE(ta != nullptr && tb != nullptr) << i;
    EXPECT_EQ(tb->getId(), exp_->getNewThresholdId(ta->getId())) << i;
    ta->release();
    tb->release();
    DmonDimension* da = a->getRuleDimension(from);
    DmonDimension* db = b->getRuleDimension(to);
    ASSERT_TRUE(da != nullptr && db != nullptr) << i;
    EXPECT_EQ(db->getId(), dimensions[da->getId()]) << i;
    da->release();
    db->release();
    std::vector<std::string> events = withoutIds(sa_->listTaskEvents(t, from));
    EXPECT_EQ(withoutIds(ta_->listTaskEvents(copiedTask, to)), events) << i;
    // r1 has two events, r3 one and r2 none. The fixed numbers keep the comparison above from
    // passing on events missing from both sides.
    EXPECT_EQ(events.size(), from == r1 ? 2u : from == r3 ? 1u : 0u) << i;
  }
  a->release();
  b->release();
  DmonExecSource* sa = sa_->getExecSource(feed);
  DmonExecSource* sb = ta_->getExecSource(exp_->getExecSourceAt(0)->getNewId());
  ASSERT_TRUE(sa != nullptr && sb != nullptr);
  EXPECT_EQ(sb->getName().str(), sa->getName().str());
  EXPECT_EQ(sb->getDescription().str(), sa->getDescription().str());
  sa->release();
  sb->release();
  DmonReportGroup* ga = sa_->getReportGroup(board);
  DmonReportGroup* gb = ta_->getReportGroup(exp_->getReportGroupAt(0)->getNewId());
  ASSERT_TRUE(ga != nullptr && gb != nullptr);
  EXPECT_EQ(gb->getName().str(), ga->getName().str());
  EXPECT_EQ(gb->getDescription().str(), ga->getDescription().str());
  EXPECT_EQ(gb->getIntervalCount(), ga->getIntervalCount());
  EXPECT_EQ(gb->getIntervalHours(), ga->getIntervalHours());
  // These thresholds are not released here, unlike those of a task's rules, and are read while
  // both groups are still held.
  DmonThreshold* ha = ga->getThreshold();
  DmonThreshold* hb = gb->getThreshold();
  ASSERT_TRUE(ha != nullptr && hb != nullptr);
  EXPECT_EQ(hb->getId(), exp_->getNewThresholdId(ha->getId()));
  /* members by dimension name: the same weights and thresholds of the same name */
  auto members = [](DmonReportGroup* g) {
    // Keying by name leaves ids and member order out of the comparison. Weights are compared as
    // text with six decimals, so 1.0 becomes "1.000000".
    std::map<std::string, std::string> out;
    for (int i = 0; i < g->getMemberCount(); i++) {
      DmonDimension* d = g->getMemberDimension(i);
      DmonThreshold* h = g->getMemberThreshold(i);
      out[d != nullptr ? d->getName().str() : "(none)"] =
          std::to_string(g->getMemberWeight(i)) + "|" + (h != nullptr ? h->getName().str() : "(none)");
    }
    return out;
  };
  EXPECT_EQ(members(gb), members(ga));
  // Two groups without members would also compare equal, so the source must have at least one.
  EXPECT_GT(ga->getMemberCount(), 0);
  ga->release();
  gb->release();
}

}  // namespace
