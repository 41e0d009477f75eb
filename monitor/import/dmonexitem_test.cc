/* Tests of the export items: the checks against the target (both
** searches, the task's code, a target that cannot be asked) and the
** copies of custom metrics, fields, thresholds, dimensions and exec
** sources. */
#include "dmonexitems.h"

#include <sqlite3.h>

#include <fstream>

#include "cfgfile.h"
#include "dmonexport_fixture_test.h"
#include "repoadmin.h"

namespace {

// Each test starts from two fresh repository files. sa_ and ta_ fill and inspect them through
// sessions of their own, while exp_ opens both files again, so what an item reports was read from
// the files and not from objects the test still holds.
class ExportItem : public ExportFiles {
 protected:
  // Runs on a separate SQLite connection, so a table can vanish or rows appear in the target
  // without the open sessions taking part.
  void targetSql(const std::string& text) { sqlOn(targetPath_, text); }
  /* The export's item of a custom metric made in the source. */
  DmonCustomMetricExImpl* metricItem(const char* name, std::vector<const char*> in = {"a", "b"},
                                     std::vector<const char*> out = {"c"}) {
    // The metric has to be saved in the source first, because the export takes it by its id.
    int id = metric(sa_, name, in, out);
    EXPECT_TRUE(exp_->addCustomMetric(id)) << exp_->getLastError().c_str();
    // Relies on the new item being the last of the list. The export keeps ownership: the tests do
    // not release items, and a pointer is not to be used after its item is removed or the export
    // released.
    return static_cast<DmonCustomMetricExImpl*>(exp_->getCustomMetricAt(exp_->getCustomMetricCount() - 1));
  }
  // The colon is part of the prefix, so that number 50 would not match a text beginning "Monitor
  // Import 505:".
  static bool isMessage(const VqbString& text, int number) {
    return monStartsWith(text, "Monitor Import " + std::to_string(number) + ":");
  }
};

TEST_F(ExportItem, AKnownNewIdPassesWithoutAskingTheTarget) {
  DmonCustomMetricExImpl* item = metricItem("m");
  metric(ta_, "m");
  /* a target that cannot answer: the check could only pass unasked */
  targetSql("DROP TABLE CUSTM");
  // The id need not belong to an object of the target: any lookup would fail here, as the table is
  // gone.
  item->setNewId(7);
  EXPECT_TRUE(item->check());
  // Zero means that no new id is known, so the check has to search the target again.
  item->setNewId(0);
  EXPECT_FALSE(item->check()) << "a target that cannot be asked does not pass";
  // State 0 with a failed check means the question could not be answered, as opposed to a conflict
  // found. A caller has to look at the result of check() as well as at the state.
  EXPECT_EQ(item->getState(), 0);
  EXPECT_EQ(item->itemState().existingId, -1);
  EXPECT_FALSE(item->itemState().error.isEmpty());
  EXPECT_FALSE(isMessage(item->itemState().error, 505)) << item->itemState().error.c_str();
}

TEST_F(ExportItem, SearchByNameFindsTheFirstLikeObject) {
  DmonCustomMetricExImpl* item = metricItem("m");
  EXPECT_TRUE(item->check());
  EXPECT_EQ(item->getState(), 0);
  int there = metric(ta_, "m");
  EXPECT_FALSE(item->check());
  EXPECT_EQ(item->getState(), 1);
  EXPECT_EQ(item->itemState().existingId, there);
  EXPECT_TRUE(isMessage(item->itemState().error, 505)) << item->itemState().error.c_str();
  // The cursor belongs to the caller, stands before its first row and has to be released.
  DmonCursor* found = item->findInTarget();
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->next(), 1);
  EXPECT_EQ(found->getInt(0), there);
  found->release();
  /* renamed in memory, the item no longer conflicts; the source is unchanged */
  EXPECT_TRUE(item->setSourceName(VqbString("m2")));
  // Clears the conflict kind left by the failed check, so that the next check starts from a clean
  // state.
  item->itemState().state = 0;
  EXPECT_TRUE(item->check());
  // Read through the test's own session, so this is the name in the file and not the one the item
  // holds in memory.
  DmonCustomMetric* stored = sa_->getCustomMetric(item->getSourceId());
  EXPECT_EQ(stored->getName().str(), "m");
  stored->release();

  /* exec sources answer their id from column 1 */
  DmonExecSource* s = sa_->createExecSource(0);
  s->setName(VqbString("feed"));
  ASSERT_EQ(s->save(false), 0);
  int sid = s->getId();
  s->release();
  // A source of another name goes in first, so that "feed" is not the first source of the target
  // and its id can be told from that of the source repository.
  DmonExecSource* t = ta_->createExecSource(0);
  t->setName(VqbString("x"));
  t->save(false);
  t->release();
  t = ta_->createExecSource(0);
  t->setName(VqbString("feed"));
  ASSERT_EQ(t->save(false), 0);
  int tid = t->getId();
  t->release();
  ASSERT_TRUE(exp_->addExecSource(sid));
  DmonSourceEx* source = exp_->getExecSourceAt(0);
  EXPECT_FALSE(source->check());
  // findExecSourcesByName gives description, id, name. Reading column 0, as for the other kinds,
  // would give the description instead of tid.
  EXPECT_EQ(static_cast<DmonSourceExImpl*>(source)->itemState().existingId, tid);
  EXPECT_TRUE(isMessage(static_cast<DmonSourceExImpl*>(source)->itemState().error, 759));
}

// The search of a listed kind ignores the name and lists every object, so the item itself has to
// pick out the matching rows.
TEST_F(ExportItem, ListedKindsMatchTheExactNameAndKeepTheLastId) {
  int d = dimension(sa_, "Region");
  dimension(ta_, "region");
  ASSERT_TRUE(exp_->addDimension(d));
  DmonDimensionExImpl* item = static_cast<DmonDimensionExImpl*>(exp_->getDimensionAt(0));
  EXPECT_TRUE(item->check()) << "names differing in case do not conflict";
  // No match gives a cursor without rows. Null is kept for a query that failed, as after the table
  // is dropped below.
  DmonCursor* none = item->findInTarget();
  ASSERT_NE(none, nullptr);
  EXPECT_NE(none->next(), 1);
  none->release();
  // Written straight into the table to get two dimensions of one name with known ids.
  targetSql("INSERT INTO DIMENS(DIM_ID, DIM_NAME, DIM_DESC) VALUES(901, 'Region', 'one'), (902, 'Region', 'two')");
  EXPECT_FALSE(item->check());
  EXPECT_EQ(item->getState(), 1);
  // Both rows match and the later one overwrites the earlier, so 902 remains and not 901.
  EXPECT_EQ(item->itemState().existingId, 902);
  EXPECT_TRUE(isMessage(item->itemState().error, 1806)) << item->itemState().error.c_str();
  DmonCursor* found = item->findInTarget();
  ASSERT_NE(found, nullptr);
  std::vector<int> ids;
  while (found->next() == 1) ids.push_back(found->getInt(0));
  // The picked rows keep all the columns of the list, not only the id.
  EXPECT_EQ(found->getColumnCount(), 9);
  found->release();
  EXPECT_EQ(ids, (std::vector<int>{901, 902}));
  /* a target without the list fails the check with its text */
  targetSql("DROP TABLE DIMENS");
  EXPECT_FALSE(item->check());
  // The 902 of the check before must not survive a check that failed to read the list.
  EXPECT_EQ(item->itemState().existingId, -1);
  EXPECT_EQ(item->findInTarget(), nullptr);

  int th = threshold(sa_, "Gate");
  threshold(ta_, "Gate");
  ASSERT_TRUE(exp_->addThreshold(th));
  DmonThresholdExImpl* gate = static_cast<DmonThresholdExImpl*>(exp_->getThresholdAt(0));
  EXPECT_FALSE(gate->check());
  EXPECT_TRUE(isMessage(gate->itemState().error, 1805));
}

TEST_F(ExportItem, ATaskIsCheckedByItsCodeFirst) {
  int r = rule(sa_, "r", {"a"});
  std::string code;
  int t = task(sa_, "daily", {r}, {}, {}, &code);
  ASSERT_TRUE(exp_->addTask(t));
  DmonJobExImpl* item = static_cast<DmonJobExImpl*>(exp_->getTaskAt(0));
  EXPECT_TRUE(item->check());
  // -1 says that no task of the target has the code.
  EXPECT_EQ(item->findCodeInTarget(), -1);
  /* the target's task takes the source's code, under another name */
  int there = task(ta_, "weekly", {});
  DmonJob* tt = ta_->getTask(there);
  tt->setCode(VqbString(code.c_str()));
  ASSERT_EQ(tt->save(false), 0) << tt->getLastError().c_str();
  tt->release();
  // The names "daily" and "weekly" differ, so only the code can have led to this task.
  EXPECT_EQ(item->findCodeInTarget(), there);
  EXPECT_FALSE(item->check());
  // State 2 is a conflict of the code, state 1 one of the name.
  EXPECT_EQ(item->getState(), 2);
  EXPECT_EQ(item->itemState().existingId, there);
  EXPECT_TRUE(isMessage(item->itemState().error, 513));
  /* a used code is refused and leaves no new code */
  EXPECT_FALSE(item->setNewCode(VqbString(code.c_str())));
  EXPECT_TRUE(item->getNewCode().isNull());
  EXPECT_TRUE(isMessage(item->itemState().error, 513));
  /* an unused one passes even with a task of the same name in the target */
  int named = task(ta_, "daily", {});
  ASSERT_TRUE(item->setNewCode(VqbString("fresh-code")));
  EXPECT_EQ(item->getNewCode().str(), "fresh-code");
  // With a new code set, only that code is checked, so the "daily" now in the target does not
  // count.
  EXPECT_TRUE(item->check());
  /* without the new code the name is looked at once the code is free */
  DmonJobExImpl* other = item;
  // Frees the code. Otherwise the check below would stop at state 2 and never reach the name.
  ASSERT_TRUE(ta_->deleteTask(there));
  // Removing the task and adding it again gives an item whose new code is null. The old pointer is
  // not used after this, and the item is fetched anew.
  EXPECT_TRUE(exp_->removeTask(t));
  ASSERT_TRUE(exp_->addTask(t));
  other = static_cast<DmonJobExImpl*>(exp_->getTaskAt(0));
  EXPECT_FALSE(other->check());
  EXPECT_EQ(other->getState(), 1);
  EXPECT_EQ(other->itemState().existingId, named);
  EXPECT_TRUE(isMessage(other->itemState().error, 514));
}

TEST_F(ExportItem, ACustomMetricCopyCreatesOrReplaces) {
  // Of the names the metric uses, only "a" is a field of the target beforehand.
  field(ta_, "a");
  DmonCustomMetricExImpl* item = metricItem("m", {"a", "b"}, {"c"});
  /* the target's like metric, with other fields */
  DmonCustomMetric* old = ta_->createCustomMetric();
  old->setName(VqbString("m"));
  old->addInputField(VqbString("z"));
  ASSERT_EQ(old->save(false), 0);
  int there = old->getId();
  old->release();
  EXPECT_FALSE(item->check());

  /* switch off: a second metric of the name */
  ASSERT_TRUE(item->copy()) << item->itemState().error.c_str();
  EXPECT_NE(item->getNewId(), there);
  DmonCursor* named = ta_->findCustomMetricsByName(VqbString("m"));
  int count = 0;
  while (named->next() == 1) count++;
  named->release();
  EXPECT_EQ(count, 2);

  /* switch on: the like metric, its fields written again */
  int sourceId = item->getSourceId();
  exp_->release();
  // The switch is given when the export is made, so turning it on takes a new export with both
  // files opened again.
  exp_ = static_cast<DmonExportImpl*>(createDmonExport(1));
  ASSERT_TRUE(exp_->openSqliteFile(0, VqbString(sourcePath_.c_str())));
  ASSERT_TRUE(exp_->openSqliteFile(1, VqbString(targetPath_.c_str())));
  ASSERT_TRUE(exp_->addCustomMetric(sourceId));
  DmonCustomMetricExImpl* again = static_cast<DmonCustomMetricExImpl*>(exp_->getCustomMetricAt(0));
  /* the like metric the check would find first */
  again->itemState().existingId = there;
  ASSERT_TRUE(again->copy()) << again->itemState().error.c_str();
  EXPECT_EQ(again->getNewId(), there);
  DmonCustomMetric* copied = ta_->getCustomMetric(there);
  ASSERT_NE(copied, nullptr);
  // The old input "z" is gone: the fields are replaced, not added to.
  ASSERT_EQ(copied->getInputFieldCount(), 2);
  EXPECT_EQ(copied->getInputField(0).str(), "a");
  EXPECT_EQ(copied->getInputField(1).str(), "b");
  ASSERT_EQ(copied->getOutputFieldCount(), 1);
  EXPECT_EQ(copied->getOutputField(0).str(), "c");
  EXPECT_EQ(copied->getExpression().str(), "x = 1");
  copied->release();
}

TEST_F(ExportItem, FieldsThresholdsDimensionsAndSourcesArriveAsTheyAre) {
  field(sa_, "city", "the town");
  field(ta_, "city", "old text");
  ASSERT_TRUE(exp_->addField(VqbString("city")));
  DmonFieldExImpl* f = static_cast<DmonFieldExImpl*>(exp_->getFieldAt(0));
  // The switch is off, yet the existing field is updated, because a field is identified by its
  // name and has no second copy.
  ASSERT_TRUE(f->copy()) << f->itemState().error.c_str();
  DmonField* tf = ta_->getField(VqbString("city"));
  ASSERT_NE(tf, nullptr);
  EXPECT_EQ(tf->getDescription().str(), "the town");
  tf->release();

  int th = threshold(sa_, "three", 3);
  int old = threshold(ta_, "three", 2);
  ASSERT_TRUE(exp_->addThreshold(th));
  DmonThresholdExImpl* t = static_cast<DmonThresholdExImpl*>(exp_->getThresholdAt(0));
  // A new id set beforehand directs the copy into that existing threshold, even with the switch
  // off.
  t->setNewId(old);
  ASSERT_TRUE(t->copy()) << t->itemState().error.c_str();
  EXPECT_EQ(t->getNewId(), old);
  DmonThreshold* copied = ta_->getThreshold(old);
  // The target's two levels give way to the source's three. The fixture cuts 100 into widths of
  // 33, giving 0 to 33, 33 to 66 and 66 to 100.
  ASSERT_EQ(copied->getLevelCount(), 3);
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(copied->getLevelName(i).str(), "L" + std::to_string(i));
    EXPECT_EQ(copied->getLevelValue(i), i + 1);
  }
  // The last level is closed at 100 and not at 3 * 33 = 99, so this value shows that the bound was
  // carried over.
  EXPECT_EQ(copied->getLevelHigh(2), 100);
  copied->release();

  int d = dimension(sa_, "Depth");
  ASSERT_TRUE(exp_->addDimension(d));
  DmonDimensionExImpl* di = static_cast<DmonDimensionExImpl*>(exp_->getDimensionAt(0));
  ASSERT_TRUE(di->copy()) << di->itemState().error.c_str();
  // Nothing of this name was in the target, so the copy makes a new object and leaves its id in
  // getNewId().
  DmonDimension* td = ta_->getDimension(di->getNewId());
  ASSERT_NE(td, nullptr);
  EXPECT_EQ(td->getName().str(), "Depth");
  EXPECT_EQ(td->getDescription().str(), "about Depth");
  td->release();

  DmonExecSource* s = sa_->createExecSource(0);
  s->setName(VqbString("feed"));
  s->setDescription(VqbString("nightly"));
  ASSERT_EQ(s->save(false), 0);
  int sid = s->getId();
  s->release();
  ASSERT_TRUE(exp_->addExecSource(sid));
  DmonSourceExImpl* si = static_cast<DmonSourceExImpl*>(exp_->getExecSourceAt(0));
  ASSERT_TRUE(si->copy()) << si->itemState().error.c_str();
  DmonExecSource* ts = ta_->getExecSource(si->getNewId());
  ASSERT_NE(ts, nullptr);
  EXPECT_EQ(ts->getDescription().str(), "nightly");
  ts->release();
}

TEST_F(ExportItem, ACopyIntoATargetThatFailsKeepsItsText) {
  DmonCustomMetricExImpl* item = metricItem("m");
  targetSql("DROP TABLE CUSTM");
  EXPECT_FALSE(item->copy());
  EXPECT_FALSE(item->itemState().error.isEmpty());
  // The new id has to stay 0 after a failure, since any other value would let the next check pass
  // without asking the target.
  EXPECT_EQ(item->getNewId(), 0);
}

}  // namespace

namespace {

/* A target reached as a data source of the data-access layer. */
class ExportToDataSource : public ExportFiles {
 protected:
  void SetUp() override {
    // Comes first, because it sets the folder in which the data source is made.
    ExportFiles::SetUp();
    makeDataSource();
  }
  void TearDown() override {
    // The export is released while the data source can still be found. The two options are global
    // to the process and would otherwise reach later tests.
    ExportFiles::TearDown();
    forgetDataSource();
  }
};

TEST_F(ExportToDataSource, ItemsAreCheckedAndCopiedThroughTheDataSource) {
  // The fixture's export has the target file open, so it is replaced by one whose target is the
  // data source. ta_ still looks at the file and sees nothing of these copies.
  exp_->release();
  exp_ = static_cast<DmonExportImpl*>(createDmonExport(0));
  ASSERT_TRUE(exp_->openSqliteFile(0, VqbString(sourcePath_.c_str())));
  ASSERT_TRUE(exp_->connectDataSource(1, VqbString("ds"), VqbString("S.P_"))) << exp_->getLastError().c_str();
  EXPECT_TRUE(exp_->checkSessions(true)) << exp_->getLastError().c_str();
  int id = metric(sa_, "m", {"a"}, {"b"});
  ASSERT_TRUE(exp_->addCustomMetric(id));
  DmonCustomMetricExImpl* item = static_cast<DmonCustomMetricExImpl*>(exp_->getCustomMetricAt(0));
  EXPECT_TRUE(item->check()) << item->itemState().error.c_str();
  ASSERT_TRUE(item->copy()) << item->itemState().error.c_str();
  EXPECT_GT(item->getNewId(), 0);
  // Forgetting the new id makes the check search again. It now meets the item's own copy, which
  // shows that the copy arrived.
  item->setNewId(0);
  EXPECT_FALSE(item->check());
  EXPECT_EQ(item->getState(), 1);
  EXPECT_TRUE(monStartsWith(item->itemState().error, "Monitor Import 505:"));
  int th = threshold(sa_, "Gate", 3);
  ASSERT_TRUE(exp_->addThreshold(th));
  DmonThresholdExImpl* gate = static_cast<DmonThresholdExImpl*>(exp_->getThresholdAt(0));
  EXPECT_TRUE(gate->check()) << gate->itemState().error.c_str();
  ASSERT_TRUE(gate->copy()) << gate->itemState().error.c_str();
  // The same round for a listed kind, whose search reads the whole list through the data source.
  gate->setNewId(0);
  EXPECT_FALSE(gate->check());
  EXPECT_TRUE(monStartsWith(gate->itemState().error, "Monitor Import 1805:"));
}

/* The whole set and the whole repository go through the data source as
** through a file: the copies depend on the facade only. */
TEST_F(ExportToDataSource, ASetAndARepositoryAreCopiedThroughTheDataSource) {
  exp_->release();
  exp_ = static_cast<DmonExportImpl*>(createDmonExport(0));
  ASSERT_TRUE(exp_->openSqliteFile(0, VqbString(sourcePath_.c_str())));
  ASSERT_TRUE(exp_->connectDataSource(1, VqbString("ds"), VqbString("S.P_"))) << exp_->getLastError().c_str();
  // Built from the bottom up, as each object refers to the ids of those before it.
  int m = metric(sa_, "m", {"a"});
  int r = rule(sa_, "r", {"a"}, {{m, {MonMapping{"a", "a", true}}}});
  int th = threshold(sa_, "Gate", 2);
  int d = dimension(sa_, "reach");
  int t = task(sa_, "t", {r}, {th}, {d});
  // Only the task is added by hand. The rule and the metric it needs come into the set with it, as
  // their new ids below show.
  ASSERT_TRUE(exp_->addTask(t));
  ASSERT_TRUE(exp_->copyToTarget()) << exp_->getLastError().c_str();
  // Taken from the export's own session, as ta_ is on the file. It is not to be used after the
  // export is released.
  DmonAdmin* target = exp_->getTargetSession()->getAdmin();
  DmonCursor* uses = target->listCustomMetricsForRule(exp_->getNewRuleId(r));
  ASSERT_NE(uses, nullptr);
  ASSERT_EQ(uses->next(), 1);
  // The copied rule must refer to the metric's id in the target, not to the one it had in the
  // source.
  EXPECT_EQ(uses->getInt(0), exp_->getNewCustomMetricId(m));
  uses->release();
  DmonJob* copied = target->getTask(exp_->getTaskAt(0)->getNewId());
  ASSERT_NE(copied, nullptr);
  // A threshold is attached to a rule within the task, so it is looked up by the rule's new id.
  DmonThreshold* gate = copied->getRuleThreshold(exp_->getNewRuleId(r));
  ASSERT_NE(gate, nullptr);
  EXPECT_EQ(gate->getName().str(), "Gate");
  gate->release();
  copied->release();
  exp_->release();
  // Keeps TearDown from releasing the export a second time.
  exp_ = nullptr;

  /* the whole source once more: the rule's name is taken now */
  DmonImport* imp = createDmonImport();
  ASSERT_TRUE(imp->openSqliteFile(0, VqbString(sourcePath_.c_str())));
  ASSERT_TRUE(imp->connectDataSource(1, VqbString("ds"), VqbString("S.P_"))) << imp->getLastError().c_str();
  // Unlike the export's items, the import is not asked for conflicts beforehand: the run itself
  // fails, with a message of the admin layer.
  EXPECT_FALSE(imp->run());
  EXPECT_TRUE(monStartsWith(imp->getLastError(), "Monitor Admin 1385:")) << imp->getLastError().c_str();
  imp->release();
}

}  // namespace
