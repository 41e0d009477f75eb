/* The repository's updates on a real repository file: rule names, task
** codes, the field rename with its references, and the list rewrites,
** each failed rewrite leaving every table as it was and no transaction
** open. */
#include <string>
#include <vector>

#include "mon_repos_file_test.h"

namespace {

using V = std::vector<std::string>;

// Runs the update methods against a seeded repository and compares what the tables hold
// afterwards. SetUp adds a small set of linked rows after the base class has prepared the
// repository, and the tests change them and read them back as texts with columns joined by a bar.
// Refusals go through refused(), which takes a snapshot before the call and expects the same one
// after it. The expected values depend on the seeded rows, so a change in SetUp reaches most of
// the tests.
class ReposUpdates : public ReposBackend {
 protected:
  // The mapping rows cover the cases that the code tells apart: City as input and as output, one
  // metric field name (in) with both kinds, one field (in2) that CMFLD does not list, and a
  // mapping that belongs to rule 2.
  void SetUp() override {
    // The base class goes first, as the inserts need its repository.
    ReposBackend::SetUp();
    /* rules 1 and 2, tasks 1 and 2, fields City and Zip, metric 1 */
    sql("INSERT INTO RULE (RU_ID, RU_DESC, RU_TYPE) VALUES (1, 'Zip present', 'ROW'), (2, 'City count', 'GROUP');"
        "INSERT INTO MJOB (JB_ID, JB_DESC, JB_CODE, JB_EDDAT) VALUES (1, 'Daily', 'D1', 0), (2, 'Weekly', 'W1', 0);"
        "INSERT INTO MFLD VALUES ('City', 'c'), ('Zip', 'z');"
        "INSERT INTO JBRUME VALUES (1, 1, 1, 1, 1.0), (2, 1, 1, 1, 1.0);"
        "INSERT INTO RULEVT VALUES (1, 1, 0, 'EMAIL', 'old');"
        "INSERT INTO RUFIME VALUES (1, 'City', 0), (1, 'Zip', 1);"
        "INSERT INTO FIFSME VALUES (1, 'City');"
        "INSERT INTO CUSTM (CM_ID, CM_DESC) VALUES (1, 'm');"
        "INSERT INTO CMFLD VALUES (1, 'in', 'I'), (1, 'out', 'O');"
        "INSERT INTO CMFMAP VALUES (1, 1, 0, 'in', 'I', 'City'), (1, 1, 0, 'in2', 'I', 'Zip'),"
        " (1, 2, 0, 'out', 'O', 'City'), (1, 1, 0, 'in', 'O', 'City');");
  }
  /* The rewrite fails, with the message, and changes nothing. */
  template <class Rewrite>
  void refused(Rewrite rewrite, int number) {
    // Taken before the call, so that rows inserted ahead of the refusal show up as a difference if
    // they are not rolled back.
    std::string before = snapshot();
    EXPECT_FALSE(rewrite());
    EXPECT_TRUE(lastErrorIs("Monitor Repository", number)) << repo_->getLastError().c_str();
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(repo_->endTransaction(true)); /* no transaction is left open */
  }
};

// Covers the two uniqueness checks from both sides: the object's own name or code is accepted,
// that of another object is refused.
TEST_P(ReposUpdates, RuleNamesAndTaskCodes) {
  VqbString e("");
  EXPECT_TRUE(repo_->updateRule(1, VqbString("Zip present"), VqbString("ROW"), VqbString("x"), e, e, VqbString("ann"), e, e))
      << repo_->getLastError().c_str();
  // Not sent through refused(), which expects a message of Monitor Repository; 1385 comes from
  // Monitor Admin.
  EXPECT_FALSE(repo_->updateRule(1, VqbString("City count"), VqbString("ROW"), e, e, e, e, e, e));
  EXPECT_TRUE(lastErrorIs("Monitor Admin", 1385));
  // Still the values of the first call, so the refused one wrote nothing to this rule.
  EXPECT_EQ(rows("SELECT RU_EXPR, RU_USER FROM RULE WHERE RU_ID = 1"), V{"x|ann"});

  refused([&] { return repo_->updateTask(1, VqbString("Daily"), VqbString(""), e, e, e); }, 1086);
  refused([&] { return repo_->updateTask(1, VqbString("Daily"), VqbString(), e, e, e); }, 1086);
  refused([&] { return repo_->updateTask(1, VqbString("Daily"), VqbString("W1"), e, e, e); }, 1085);
  // D1 is the code task 1 already has. The search leaves the task's own row out, so this is no
  // duplicate.
  EXPECT_TRUE(repo_->updateTask(1, VqbString("Daily 2"), VqbString("D1"), VqbString("bob"), e, e));
  EXPECT_TRUE(repo_->updateTask(1, VqbString("Daily 2"), VqbString("D1"), VqbString("bob"), e, e)); /* saved twice */
  EXPECT_EQ(rows("SELECT JB_DESC, JB_CODE, JB_EDUSR, JB_EDDAT > 0 FROM MJOB WHERE JB_ID = 1"), V{"Daily 2|D1|bob|1"});
}

TEST_P(ReposUpdates, SingleRowUpdates) {
  // SetUp in this fixture inserts no RULSET row, and the update is still expected to answer true.
  ASSERT_TRUE(repo_->updateRuleSet(4, VqbString("x")));
  ASSERT_TRUE(repo_->updateCustomMetric(1, VqbString("m2"), VqbString("p"), VqbString("e"), VqbString("q")));
  EXPECT_EQ(rows("SELECT CM_DESC, CM_PREXP, CM_EXP, CM_POSTXP FROM CUSTM"), V{"m2|p|e|q"});
  sql("INSERT INTO EXSRC (ES_ID, ES_NAME) VALUES (1, 'a'); INSERT INTO FLDSET VALUES (1, 'f');"
      "INSERT INTO EXEC (EX_ID, JB_ID) VALUES (3, 1)");
  ASSERT_TRUE(repo_->updateExecSource(1, VqbString("d"), VqbString("b"), VqbString("ann")));
  EXPECT_EQ(rows("SELECT ES_DESC, ES_NAME, ES_EDUSR, ES_EDDAT > 0 FROM EXSRC"), V{"d|b|ann|1"});
  ASSERT_TRUE(repo_->updateFieldSet(1, VqbString("g")));
  EXPECT_EQ(rows("SELECT FS_DESC FROM FLDSET"), V{"g"});
  // The -1 has to come back unchanged, as the row count is not checked on the way in.
  ASSERT_TRUE(repo_->updateExecution(3, VqbString("done"), -1));
  ASSERT_TRUE(repo_->insertTriggerCount(3, 1, 12));
  EXPECT_EQ(rows("SELECT EX_RESLT, EX_NROWS FROM EXEC"), V{"done|-1"});
  EXPECT_EQ(rows("SELECT * FROM TRIG"), V{"3|1|12"});
  // Rule 2 has only an output mapping, so the count of 0 below shows that the delete does not
  // depend on the kind.
  ASSERT_TRUE(repo_->deleteRuleCustomMetricFieldMaps(2));
  ASSERT_TRUE(repo_->deleteRuleCustomMetrics(2));
  EXPECT_EQ(number("SELECT COUNT(*) FROM CMFMAP WHERE RU_ID = 2"), 0);
}

// Renames City to CITY, a change that a comparison without regard to case would miss, and follows
// it through RUFIME, FIFSME, CMFMAP and MFLD.
TEST_P(ReposUpdates, ACaseOnlyFieldRenameKeepsTheFieldInItsRulesAndSets) {
  ASSERT_TRUE(repo_->updateField(VqbString("City"), VqbString("CITY"), VqbString("the city"))) << repo_->getLastError().c_str();
  EXPECT_EQ(rows("SELECT FI_NAME, FI_DESC FROM MFLD ORDER BY FI_NAME"), (V{"CITY|the city", "Zip|z"}));
  EXPECT_EQ(rows("SELECT FI_NAME FROM RUFIME ORDER BY RF_SEQ"), (V{"CITY", "Zip"}));
  EXPECT_EQ(rows("SELECT FI_NAME FROM FIFSME"), V{"CITY"});
  /* input mappings follow; output mappings keep their name */
  EXPECT_EQ(rows("SELECT CM_FLDNM, CM_TYPE, FI_NAME FROM CMFMAP WHERE FI_NAME IN ('City', 'CITY') ORDER BY 1, 2"),
            (V{"in|I|CITY", "in|O|City", "out|O|City"}));
  // Reads the fields through the repository's own listing as well. A RUFIME row left at City would
  // no longer match the field CITY.
  DmonCursor* fields = repo_->listRuleFields(1);
  ASSERT_NE(fields, nullptr);
  std::vector<std::string> names;
  while (fields->next() == 1) names.push_back(fields->getString(0).str());
  fields->release();
  EXPECT_EQ(names, (V{"CITY", "Zip"}));
  // With equal names the references are left alone and only the description changes.
  ASSERT_TRUE(repo_->updateField(VqbString("Zip"), VqbString("Zip"), VqbString("same name")));
  EXPECT_EQ(rows("SELECT FI_DESC FROM MFLD WHERE FI_NAME = 'Zip'"), V{"same name"});
}

TEST_P(ReposUpdates, TaskRulesAndEvents) {
  using R = MonitorRepository::TaskRule;
  using E = MonitorRepository::TaskEvent;
  // Rule 1 comes first on purpose: it is inserted before 99 is refused, so the snapshot proves the
  // rollback of a half-written list.
  refused([&] { return repo_->replaceTaskRules(1, {R{1, 2, 3, 0.5}, R{99, 1, 1, 1.0}}); }, 1084);
  ASSERT_TRUE(repo_->replaceTaskRules(2, {R{2, 3, 4, 0.5}}));
  // The entry is rule 2, dimension 3, threshold 4, weight 0.5; the second 2 in the row is the
  // task.
  EXPECT_EQ(rows("SELECT * FROM JBRUME WHERE JB_ID = 2"), V{"2|2|3|4|0.5"});
  ASSERT_TRUE(repo_->replaceTaskRules(2, {}));
  EXPECT_EQ(number("SELECT COUNT(*) FROM JBRUME WHERE JB_ID = 2"), 0);

  // Task 1 holds rules 1 and 2, so the event for rule 7 is refused after the first event was
  // already inserted.
  refused([&] { return repo_->replaceTaskEvents(1, {E{1, VqbString("EMAIL"), VqbString("a")}, E{7, VqbString("EMAIL"), VqbString("")}}); },
          1089);
  refused([&] { return repo_->replaceTaskEvents(1, {E{1, VqbString("email"), VqbString("a")}}); }, 1090);
  EXPECT_EQ(rows("SELECT EV_DATA FROM RULEVT"), V{"old"});
  // The second round has to replace the rows of the first; if it added to them, four events would
  // be found below.
  for (int round = 0; round < 2; round++)
    ASSERT_TRUE(repo_->replaceTaskEvents(1, {E{2, VqbString("LOGREPOS"), VqbString("<x/>")}, E{1, VqbString("EMAIL"), VqbString("b")}}))
        << repo_->getLastError().c_str();
  EXPECT_EQ(rows("SELECT JB_ID, RU_ID, EV_SEQ, EV_CODE, EV_DATA FROM RULEVT ORDER BY EV_SEQ"),
            (V{"1|2|0|LOGREPOS|<x/>", "1|1|1|EMAIL|b"}));
  // The seeded date is 0, so a value above it comes from the event rewrite.
  EXPECT_EQ(number("SELECT JB_EDDAT > 0 FROM MJOB WHERE JB_ID = 1"), 1);
}

TEST_P(ReposUpdates, SetMembersAndRuleFields) {
  // Rule 42 does not exist, and rule 1 before it is already in when it is refused.
  refused([&] { return repo_->replaceRuleSetMembers(3, {1, 42}); }, 1083);
  ASSERT_TRUE(repo_->replaceRuleSetMembers(3, {1, 2}));
  EXPECT_EQ(rows("SELECT RU_ID, RS_ID FROM RURSME ORDER BY RU_ID"), (V{"1|3", "2|3"}));
  refused([&] { return repo_->replaceFieldSetMembers(1, {VqbString("Zip"), VqbString("Nowhere")}); }, 1079);
  refused([&] { return repo_->replaceFieldSetMembers(1, {VqbString("zip")}); }, 1079); /* names compare exactly */
  ASSERT_TRUE(repo_->replaceFieldSetMembers(1, {VqbString("Zip")}));
  EXPECT_EQ(rows("SELECT FI_NAME FROM FIFSME"), V{"Zip"});
  ASSERT_TRUE(repo_->replaceFieldSetMembers(1, {}));
  EXPECT_EQ(number("SELECT COUNT(*) FROM FIFSME"), 0);

  refused([&] { return repo_->replaceRuleFields(1, {VqbString("Zip"), VqbString("Nowhere")}); }, 1079);
  ASSERT_TRUE(repo_->replaceRuleFields(1, {VqbString("Zip")})) << repo_->getLastError().c_str();
  // Zip had place 1 behind City and gets 0, as places are counted anew from the list.
  EXPECT_EQ(rows("SELECT FI_NAME, RF_SEQ FROM RUFIME"), V{"Zip|0"});
  /* the input mapping of City goes; Zip's and the output mappings stay */
  EXPECT_EQ(rows("SELECT RU_ID, CM_FLDNM, CM_TYPE, FI_NAME FROM CMFMAP ORDER BY 1, 2, 3"),
            (V{"1|in|O|City", "1|in2|I|Zip", "2|out|O|City"}));
}

// The new list keeps (in, I), drops (out, O) and adds (new, I). The added field gets no mapping,
// and the mapping of rule 2 goes along with those of rule 1.
TEST_P(ReposUpdates, CustomMetricFields) {
  using F = MonitorRepository::MetricField;
  ASSERT_TRUE(repo_->replaceCustomMetricFields(1, {F{VqbString("in"), VqbString("I")}, F{VqbString("new"), VqbString("I")}}));
  EXPECT_EQ(rows("SELECT CM_FLDNM, CM_TYPE FROM CMFLD ORDER BY 1"), (V{"in|I", "new|I"}));
  /* the mappings of (in2, I), (out, O) and (in, O) went; (in, I) stayed */
  EXPECT_EQ(rows("SELECT RU_ID, CM_FLDNM, CM_TYPE FROM CMFMAP"), V{"1|in|I"});
}

// A TEST_P body runs only for parameters that are instantiated, so the cases above depend on this
// line.
MON_REPOS_ON_BOTH_BACKENDS(ReposUpdates);

}  // namespace
