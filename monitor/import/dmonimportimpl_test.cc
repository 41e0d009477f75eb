/* Tests of the repository import: the connection check, the ten steps as
** the callback sees them, what each step carries over and passes by, and
** where a refused save stops the run. */
#include "dmonimportimpl.h"

#include <functional>
#include <string>
#include <vector>

#include "dmonexport_fixture_test.h"

namespace {

/* Records what the import tells its caller. */
struct Recorder final : DmonImportCallback {
  // Steps and messages go into separate lists, so the order within each is kept but not how the
  // two interleave.
  std::vector<std::string> steps, messages;
  bool onStep(VqbString& step) override {
    steps.push_back(step.str());
    return true;
  }
  void onMessage(VqbString& text) override { messages.push_back(text.str()); }
};

// The texts and their order match the step table of DmonImportImpl::run, and tests compare the
// whole list, so a step renamed, added or moved there has to change here as well.
const std::vector<std::string> k_steps = {
    "Creating Fields",       "Creating Field Sets", "Creating Custom Metrics", "Creating Rules",
    "Creating Rule Sets",    "Creating Tasks",      "Creating Exec Sources",   "Creating Thresholds",
    "Creating Dimensions",   "Creating Dashboards"};

// A fresh import between the fixture's source and target files, with told_ as its callback. A test
// first fills the files through sa_ and ta_, then connects and runs, and afterwards reads the
// target by SQL.
class Import : public ExportFiles {
 protected:
  void SetUp() override {
    ExportFiles::SetUp();
    imp_ = createDmonImport();
    ASSERT_NE(imp_, nullptr);
    imp_->setCallback(&told_);
  }
  void TearDown() override {
    // release closes both sessions and deletes the object, so it comes before the base teardown
    // and imp_ is not used again. The null test matters because TearDown runs even when SetUp's
    // assertion has failed.
    if (imp_ != nullptr) imp_->release();
    ExportFiles::TearDown();
  }
  // Side 0 is the source and side 1 the target. A failed assertion here leaves only this helper,
  // and the test goes on to a run that reports the side as not connected.
  void connectBoth() {
    ASSERT_TRUE(imp_->openSqliteFile(0, VqbString(sourcePath_.c_str()))) << imp_->getLastError().c_str();
    ASSERT_TRUE(imp_->openSqliteFile(1, VqbString(targetPath_.c_str()))) << imp_->getLastError().c_str();
  }
  // Reads the target by its path rather than through the import's session. The columns of a row
  // come back joined by "|".
  std::vector<std::string> target(const std::string& query) { return rowsOf(targetPath_, query); }
  static bool told(const std::vector<std::string>& messages, const std::string& text) {
    for (const std::string& m : messages)
      if (m == text) return true;
    return false;
  }

  DmonImport* imp_ = nullptr;
  Recorder told_;
};

TEST_F(Import, ARunNeedsBothSidesAndTellsNothingWithout) {
  // onSide answers true for a side other than 0 and 1 before it makes a session, so the path is
  // not even looked at.
  EXPECT_TRUE(imp_->openSqliteFile(2, VqbString("/no/such/file"))) << "another side does nothing";
  EXPECT_TRUE(imp_->connect(-1, VqbString("x"), VqbString("y")));
  // With neither side connected the source is reported first, as 506. Once it is open, the same
  // call gives 507 for the target.
  EXPECT_FALSE(imp_->run());
  EXPECT_TRUE(monStartsWith(imp_->getLastError(), "Monitor Import 506:")) << imp_->getLastError().c_str();
  ASSERT_TRUE(imp_->openSqliteFile(0, VqbString(sourcePath_.c_str())));
  EXPECT_FALSE(imp_->run());
  EXPECT_TRUE(monStartsWith(imp_->getLastError(), "Monitor Import 507:")) << imp_->getLastError().c_str();
  // The failed open still leaves a session object for side 1, but one without an open repository,
  // so the next run answers 507 just as it did with no session.
  EXPECT_FALSE(imp_->openSqliteFile(1, VqbString((dir_ + "/missing/x.vqrepo").c_str())));
  EXPECT_FALSE(imp_->getLastError().isEmpty());
  EXPECT_FALSE(imp_->run());
  EXPECT_TRUE(monStartsWith(imp_->getLastError(), "Monitor Import 507:"));
  // checkConnections sets the last error without going through fail, so a refused run is heard of
  // only from getLastError.
  EXPECT_TRUE(told_.steps.empty());
  EXPECT_TRUE(told_.messages.empty());
}

TEST_F(Import, AnEmptySourceRunsTheTenStepsAndCopiesNoBuiltInRow) {
  connectBoth();
  // UNION ALL keeps one row per table even when two counts are equal, where UNION would merge
  // them.
  std::vector<std::string> before = target("SELECT COUNT(*) FROM DIMENS UNION ALL SELECT COUNT(*) FROM THRESH"
                                           " UNION ALL SELECT COUNT(*) FROM RPTGRP");
  ASSERT_TRUE(imp_->run()) << imp_->getLastError().c_str();
  EXPECT_EQ(told_.steps, k_steps);
  // Built-in rows are passed over before their names are told. The streamed front() is evaluated
  // only when the list is not empty.
  EXPECT_TRUE(told_.messages.empty()) << told_.messages.front();
  EXPECT_EQ(target("SELECT COUNT(*) FROM DIMENS UNION ALL SELECT COUNT(*) FROM THRESH"
                   " UNION ALL SELECT COUNT(*) FROM RPTGRP"),
            before);
}

TEST_F(Import, EveryKindGoesOverWithItsReferencesTranslated) {
  field(ta_, "addr", "the target's own");
  // This metric takes an id in the target first, so that "score" gets another id there than in the
  // source. With equal ids, a reference copied untranslated would go unnoticed.
  metric(ta_, "pad");
  field(sa_, "addr", "the source's");
  int m = metric(sa_, "score", {"mi"}, {"mo"});
  // Two fields map to the input "mi" and two to the output "mo", so each direction has one row to
  // keep its type and one to be altered by the SQL below.
  int r = rule(sa_, "r", {"addr", "f2"},
               {{m, {MonMapping{"addr", "mi", true}, MonMapping{"f2", "mi", true}, MonMapping{"f3", "mo", false},
                     MonMapping{"f4", "mo", false}}}});
  /* map types as other writers leave them */
  sqlOn(sourcePath_, "UPDATE CMFMAP SET CM_TYPE='i' WHERE FI_NAME='f2';"
                     "UPDATE CMFMAP SET CM_TYPE='x' WHERE FI_NAME='f4'");
  DmonFieldSet* fs = sa_->createFieldSet();
  fs->setName(VqbString("people"));
  ASSERT_TRUE(fs->addField(VqbString("addr")));
  ASSERT_EQ(fs->save(false), 0) << fs->getLastError().c_str();
  fs->release();
  DmonRuleSet* rs = sa_->createRuleSet();
  rs->setName(VqbString("checks"));
  ASSERT_TRUE(rs->addRule((unsigned)r));
  ASSERT_EQ(rs->save(false), 0) << rs->getLastError().c_str();
  rs->release();
  int t = task(sa_, "nightly", {r});
  // The task is loaded again by its id to add the event, which belongs to rule r within the task
  // and must arrive under the rule's new id.
  DmonJob* job = sa_->getTask(t);
  ASSERT_TRUE(job->addEvent(r, VqbString("RAISEEVENT"), VqbString("<raise/>")));
  ASSERT_EQ(job->save(false), 0) << job->getLastError().c_str();
  job->release();
  int gold = threshold(sa_, "gold", 7);
  /* names are unique without regard to case: each side's built-in
  ** "Accuracy" makes room for the source's own "accuracy" */
  sqlOn(sourcePath_, "UPDATE DIMENS SET DIM_NAME='accuracy' WHERE DIM_NAME='Accuracy'");
  sqlOn(targetPath_, "UPDATE DIMENS SET DIM_NAME='Exactness' WHERE DIM_NAME='Accuracy'");
  DmonReportGroup* g = sa_->createReportGroup();
  g->setName(VqbString("golden"));
  ASSERT_TRUE(g->setThreshold(gold));
  g->setIntervalHours(12);
  ASSERT_EQ(g->save(false), 0) << g->getLastError().c_str();
  g->release();
  // No threshold is set here, so the group keeps the default, id 1. The map of thresholds starts
  // with 1 to 1; without that entry the lookup would give 0.
  g = sa_->createReportGroup();
  g->setName(VqbString("plain"));
  ASSERT_EQ(g->save(false), 0) << g->getLastError().c_str();
  g->release();

  connectBoth();
  ASSERT_TRUE(imp_->run()) << imp_->getLastError().c_str();
  EXPECT_EQ(told_.steps, k_steps);
  for (const char* name : {"addr", "people", "score", "r", "checks", "nightly", "gold", "accuracy", "golden", "plain"})
    EXPECT_TRUE(told(told_.messages, name)) << name;
  // told compares exactly, so the copied "accuracy" does not count as "Accuracy".
  EXPECT_FALSE(told(told_.messages, "Accuracy"));
  EXPECT_FALSE(told(told_.messages, "Default"));

  EXPECT_EQ(target("SELECT FI_DESC FROM MFLD WHERE FI_NAME='addr'"), std::vector<std::string>{"the target's own"});
  // The new ids are found by name, since the target numbers its own rows.
  std::string newMetric = target("SELECT CM_ID FROM CUSTM WHERE CM_DESC='score'")[0];
  std::string newRule = target("SELECT RU_ID FROM RULE WHERE RU_DESC='r'")[0];
  EXPECT_NE(newMetric, std::to_string(m));
  EXPECT_EQ(target("SELECT CM_ID FROM RUCMME WHERE RU_ID=" + newRule), std::vector<std::string>{newMetric});
  // The altered types come out normalized: "i" is read as an input and written "I", "x" is read as
  // an output and written "O".
  EXPECT_EQ(target("SELECT FI_NAME, CM_TYPE FROM CMFMAP WHERE RU_ID=" + newRule + " ORDER BY FI_NAME"),
            (std::vector<std::string>{"addr|I", "f2|I", "f3|O", "f4|O"}));
  // One input field and one output field make the two rows.
  EXPECT_EQ(target("SELECT COUNT(*) FROM CMFLD WHERE CM_ID=" + newMetric)[0], "2");
  EXPECT_EQ(target("SELECT B.RU_ID FROM RULSET A JOIN RURSME B ON A.RS_ID=B.RS_ID WHERE A.RS_DESC='checks'"
                   " ORDER BY B.RU_ID"),
            std::vector<std::string>{newRule});
  std::string newTask = target("SELECT JB_ID FROM MJOB WHERE JB_DESC='nightly'")[0];
  EXPECT_EQ(target("SELECT RU_ID FROM JBRUME WHERE JB_ID=" + newTask), std::vector<std::string>{newRule});
  EXPECT_EQ(target("SELECT EV_CODE, EV_DATA FROM RULEVT WHERE JB_ID=" + newTask),
            std::vector<std::string>{"RAISEEVENT|<raise/>"});
  std::string newGold = target("SELECT THR_ID FROM THRESH WHERE THR_NAME='gold'")[0];
  // The level names count from 0, so the seventh level is "L6"; finding it shows that the last
  // level was carried too.
  EXPECT_EQ(target("SELECT LV7_NAME FROM THRESH WHERE THR_ID=" + newGold), std::vector<std::string>{"L6"});
  EXPECT_EQ(target("SELECT COUNT(*) FROM DIMENS WHERE DIM_NAME='accuracy'")[0], "1");
  EXPECT_EQ(target("SELECT THR_ID, GRP_HOURS FROM RPTGRP WHERE GRP_NAME='golden'"),
            std::vector<std::string>{newGold + "|12"});
  EXPECT_EQ(target("SELECT THR_ID FROM RPTGRP WHERE GRP_NAME='plain'"), std::vector<std::string>{"1"})
      << "the source's default threshold is the target's";
}

/* Object by object, the steps up to the exec sources write the target in
** one transaction: another reader of the target sees none of their objects
** while they run, and all of them once the thresholds' step (written by
** the resource manager over its own connection) begins. In sets, the
** reader sees nothing until the run's end. */
TEST_F(Import, TheStepsBeforeTheThresholdsWriteInOneTransaction) {
  field(sa_, "f");
  int m = metric(sa_, "m");
  int r = rule(sa_, "r", {"f"}, {{m, {MonMapping{"f", "mi", true}}}});
  task(sa_, "t", {r});
  threshold(sa_, "late");
  struct Watcher final : DmonImportCallback {
    std::function<std::string()> look;
    std::vector<std::string> seen;
    bool onStep(VqbString& step) override {
      // onStep comes before the step's own work. At "Creating Tasks" the field and rule are
      // already saved but not committed, and at "Creating Thresholds" the batch has just been
      // finished.
      if (step.str() == "Creating Tasks" || step.str() == "Creating Thresholds") seen.push_back(step.str() + look());
      return true;
    }
    void onMessage(VqbString&) override {}
  } watcher;
  watcher.look = [this] {
    return " " + target("SELECT COUNT(*) FROM RULE WHERE RU_DESC='r'")[0] + " " +
           target("SELECT COUNT(*) FROM MFLD WHERE FI_NAME='f'")[0];
  };
  // The watcher is local and gone by the time TearDown releases the import; this holds because
  // release does not call the callback.
  imp_->setCallback(&watcher);
  // allowSets belongs to the implementation and not to the interface, hence the cast. It has to be
  // set before run, which otherwise tries sets first.
  static_cast<DmonImportImpl*>(imp_)->allowSets(false);
  connectBoth();
  ASSERT_TRUE(imp_->run()) << imp_->getLastError().c_str();
  EXPECT_EQ(watcher.seen, (std::vector<std::string>{"Creating Tasks 0 0", "Creating Thresholds 1 1"}));
  EXPECT_EQ(target("SELECT COUNT(*) FROM MJOB WHERE JB_DESC='t'")[0], "1");
  EXPECT_EQ(target("SELECT COUNT(*) FROM THRESH WHERE THR_NAME='late'")[0], "1");

  // Clears what the first run left: a rule of the same name would be refused, and a remaining
  // field would already count as 1 when the watcher looks.
  sqlOn(targetPath_, "DELETE FROM RULE; DELETE FROM MFLD; DELETE FROM THRESH WHERE THR_NAME='late'");
  // A new object is needed, since the first one's id maps are filled and would send its next run
  // object by object.
  DmonImportImpl* sets = static_cast<DmonImportImpl*>(createDmonImport());
  watcher.seen.clear();
  sets->setCallback(&watcher);
  ASSERT_TRUE(sets->openSqliteFile(0, VqbString(sourcePath_.c_str())));
  ASSERT_TRUE(sets->openSqliteFile(1, VqbString(targetPath_.c_str())));
  ASSERT_TRUE(sets->run()) << sets->getLastError().c_str();
  // Asked before release, which deletes the object.
  EXPECT_TRUE(sets->ranInSets()) << sets->whyByObjects().c_str();
  sets->release();
  EXPECT_EQ(watcher.seen, (std::vector<std::string>{"Creating Tasks 0 0", "Creating Thresholds 0 0"}));
  EXPECT_EQ(target("SELECT COUNT(*) FROM RULE WHERE RU_DESC='r'")[0], "1");
}

TEST_F(Import, ARuleNameInTheTargetStopsTheRunAfterTheMetrics) {
  field(sa_, "f");
  metric(sa_, "m");
  rule(sa_, "taken", {"f"});
  threshold(sa_, "late");
  // The same rule name on both sides makes the save in the fourth step fail.
  rule(ta_, "taken", {"f"});
  connectBoth();
  EXPECT_FALSE(imp_->run());
  EXPECT_TRUE(monStartsWith(imp_->getLastError(), "Monitor Admin 1385:")) << imp_->getLastError().c_str();
  EXPECT_EQ(told_.steps, std::vector<std::string>(k_steps.begin(), k_steps.begin() + 4));
  ASSERT_FALSE(told_.messages.empty());
  // fail tells the error text as the last message, after the name "taken" was told for the refused
  // rule.
  EXPECT_EQ(told_.messages.back(), imp_->getLastError().str());
  // The metric saved in the step before stays in the target although the run failed, while the
  // threshold's step was never reached.
  EXPECT_EQ(target("SELECT COUNT(*) FROM CUSTM WHERE CM_DESC='m'")[0], "1");
  EXPECT_EQ(target("SELECT COUNT(*) FROM THRESH WHERE THR_NAME='late'")[0], "0");
}

/* Many thresholds of seven levels go over with every level: names, bounds
** with their inclusive ends, and values. The first is made through the
** facade and copied by SQL under new ids and names, its top level renamed
** in each, so that a level taken from the wrong threshold shows. 1,000
** rather than 10,000: each threshold is one load and one committed save,
** and 10,000 took 50 s to 4 minutes under the sanitizers. */
TEST_F(Import, AThousandThresholdsOfSevenLevels) {
  int first = threshold(sa_, "T0", 7);
  // The column list is read from the table itself, so the copies carry every column without naming
  // them here.
  std::vector<std::string> columns = rowsOf(sourcePath_, "SELECT name FROM pragma_table_info('THRESH')");
  std::string names, values;
  for (const std::string& c : columns) {
    names += (names.empty() ? "" : ",") + c;
    // A column not listed selects itself and so repeats the first threshold's value. For i = 5 the
    // row gets id first+5, name "T5", top level "top5" and 5 as the third level's value.
    std::string v = c == "THR_ID"     ? std::to_string(first) + "+i"
                    : c == "THR_NAME" ? "'T'||i"
                    : c == "THR_UUID" ? "NULL"
                    : c == "LV7_NAME" ? "'top'||i"
                    : c == "LV3_VAL"  ? "i"
                                      : c;
    values += (values.empty() ? "" : ",") + v;
  }
  // n runs from 1 to 999 and is joined to the single row of the first threshold, which gives 999
  // copies and 1,000 thresholds with the first.
  sqlOn(sourcePath_, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 999) INSERT INTO "
                     "THRESH(" + names + ") SELECT " + values + " FROM n, THRESH WHERE THR_ID=" +
                         std::to_string(first));
  ASSERT_EQ(rowsOf(sourcePath_, "SELECT COUNT(*) FROM THRESH WHERE THR_ID<>1"), std::vector<std::string>{"1000"});
  connectBoth();
  ASSERT_TRUE(imp_->run()) << imp_->getLastError().c_str();
  EXPECT_EQ(told_.messages.size(), 1000u) << "one line per threshold";
  // The ids are left out because they differ between the sides. The names are distinct, so sorting
  // by them puts both sides in the same order, by text: T0, T1, T10, T100.
  const std::string levels =
      "SELECT THR_NAME, THR_DESC, LV1_NAME, LV1_LOW, LV1_HIGH, LV1_VAL, LV2_NAME, LV2_LOW, LV2_HIGH, LV2_VAL,"
      " LV3_NAME, LV3_LOW, LV3_HIGH, LV3_VAL, LV4_NAME, LV4_LOW, LV4_HIGH, LV4_VAL, LV5_NAME, LV5_LOW, LV5_HIGH,"
      " LV5_VAL, LV6_NAME, LV6_LOW, LV6_HIGH, LV6_VAL, LV7_NAME, LV7_LOW, LV7_HIGH, LV7_VAL FROM THRESH"
      " WHERE THR_ID<>1 ORDER BY THR_NAME";
  std::vector<std::string> from = rowsOf(sourcePath_, levels), to = rowsOf(targetPath_, levels);
  ASSERT_EQ(to.size(), 1000u);
  // Comparing as a plain truth value keeps a failure's output to the first row of each side.
  EXPECT_TRUE(from == to) << (from.empty() ? "" : from[0]) << "\n" << (to.empty() ? "" : to[0]);
  // Equal rows alone would also pass if both sides lacked the seventh level.
  EXPECT_EQ(rowsOf(targetPath_, "SELECT COUNT(*) FROM THRESH WHERE LV7_NAME IS NULL AND THR_ID<>1"),
            std::vector<std::string>{"0"});
}

}  // namespace
