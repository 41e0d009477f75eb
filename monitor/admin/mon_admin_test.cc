/* Tests of the administration facade: historic metric column names, the
** standard-metric catalogue, the repository-log fields, the list family
** over a small repository and the deletes' errors. */
#include <cstring>
#include <set>
#include <string>

#include "mon_admin_fixture_test.h"

namespace {

using Facade = AdminFile;

// Stores a field with only a name, for tests that need it to exist. The result is checked with
// EXPECT, not ASSERT, so a failed save is reported and the object is still released.
void storeField(DmonAdmin* admin, const char* name) {
  DmonField* field = admin->createField();
  field->setName(VqbString(name));
  EXPECT_EQ(field->save(false), 0);
  field->release();
}

// A column name is split into a prefix, a field name and a metric name. The field is whatever lies
// between the first and the last "$": "HSM$A$B$mean" gives the field "A$B" and the metric "mean",
// with the metric's case kept as written. The field must be stored, so CITY and A$B are saved
// first; TOWN is not and gives 477. MEDIAN parses here although the standard-metric list leaves it
// out.
TEST_F(Facade, HistoricMetricColumnNames) {
  storeField(admin_, "CITY");
  storeField(admin_, "A$B");
  // The expected outputs hold for refused names too. With 477 the metric is still handed out and
  // only the field is empty; with 476, 478 and 479 both texts are empty. The last three rows give
  // their length explicitly, because a plain literal would end at its first zero byte. They show
  // that such a byte counts as part of the text: "SM$CITY$MEAN" with one zero byte behind it is an
  // unknown metric, 478.
  struct Case {
    std::string column;
    int message; /* 0: parses */
    const char* field;
    const char* metric;
    bool historic;
  } cases[] = {
      {"sm$CITY$MEAN", 0, "CITY", "MEAN", false},
      {"HSM$A$B$mean", 0, "A$B", "mean", true},
      {"SM$CITY$MEDIAN", 0, "CITY", "MEDIAN", false},
      {"", 479, "", "", false},
      {"$", 476, "", "", false},
      {"$$", 476, "", "", false},
      {"SM$", 479, "", "", false},
      {"SM$$MEAN", 479, "", "", false},
      {"SM$CITY$", 479, "", "", false},
      {"SMCITY", 479, "", "", false},
      {"XX$CITY$MEAN", 476, "", "", false},
      {"SM$CITY$AVERAGE", 478, "", "", false},
      {"SM$TOWN$MEAN", 477, "", "MEAN", false},
      {"SM$" + std::string(10000, 'F') + "$MEAN", 477, "", "MEAN", false},
      {"SM$\xC3\x28$MEAN", 477, "", "MEAN", false},
      {std::string("SM\0\0$CITY$MEAN", 14), 476, "", "", false},
      {std::string("SM$CITY\0x$MEAN", 14), 477, "", "MEAN", false},
      {std::string("SM$CITY$MEAN\0", 13), 478, "", "", false},
  };
  for (const Case& c : cases) {
    // The outputs start with values that no case expects, and the flag with the opposite of the
    // expected one. A call that returns without setting them therefore fails the comparisons
    // below, even for a refused name.
    VqbString field("x"), metric("y");
    bool historic = !c.historic;
    // Cleared for each case, since neighbouring rows expect the same number and a message left by
    // the row before would pass for this one's.
    session_->setLastError(VqbString(""));
    bool ok = admin_->parseHistoricMetricColumnName(VqbString(c.column), field, metric, historic);
    // One column name is over 10000 bytes long, so failure output shows only the first 40.
    EXPECT_EQ(ok, c.message == 0) << c.column.substr(0, 40);
    if (c.message != 0) {
      EXPECT_TRUE(errorIs("Monitor Admin", c.message)) << c.column.substr(0, 40) << ": "
                                                        << session_->getLastError().c_str();
    }
    EXPECT_EQ(field, VqbString(c.field)) << c.column.substr(0, 40);
    EXPECT_EQ(metric, VqbString(c.metric)) << c.column.substr(0, 40);
    EXPECT_EQ(historic, c.historic) << c.column.substr(0, 40);
  }
  // The way back: one field and one metric give both names, the plain one with SM and the historic
  // one with HSM. The "$" inside the field is not escaped, which works because parsing takes the
  // outermost separators.
  VqbString standard, historic;
  admin_->makeHistoricMetricColumnNames(VqbString("A$B"), VqbString("MAX"), standard, historic);
  EXPECT_EQ(standard, VqbString("SM$A$B$MAX"));
  EXPECT_EQ(historic, VqbString("HSM$A$B$MAX"));
}

// The positions are pinned as well as the names. If MEDIAN stood between MEAN and MODE again, MODE
// would move from index 11 to 12 and the count would be 25.
TEST_F(Facade, StandardMetricsLeaveOutTheMedian) {
  DmonCursor* cursor = admin_->listStandardMetrics();
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(cursor->getColumnName(0), VqbString("NAME"));
  EXPECT_EQ(cursor->getColumnName(1), VqbString("DESCRIPTION"));
  std::vector<std::string> names;
  // Any result other than 1 ends the loop, so a read error halfway shows up as a wrong count
  // below.
  while (cursor->next() == 1) {
    names.push_back(cursor->getString(0).str());
    EXPECT_FALSE(cursor->getString(1).isEmpty());
  }
  cursor->release();
  // Fatal on mismatch, because the checks that follow index the vector up to 23.
  ASSERT_EQ(names.size(), 24u);
  EXPECT_EQ(names[0], "COUNT");
  EXPECT_EQ(names[10], "MEAN");
  EXPECT_EQ(names[11], "MODE") << "MEDIAN is left out in place";
  EXPECT_EQ(names[23], "UNIQUEPERCENT");
}

// Gives the tests below one task (1) and one rule (2), the pair under which their events are
// logged and listed.
class ReposLog : public AdminFile {
 protected:
  void SetUp() override {
    // The override hides the fixture's own set-up, so that is called explicitly, before the first
    // statement is run.
    AdminFile::SetUp();
    sql("INSERT INTO MJOB (JB_ID, JB_DESC, JB_CODE) VALUES (1, 'task', 'T1');"
        "INSERT INTO RULE (RU_ID, RU_DESC, RU_TYPE) VALUES (2, 'rule', 'ROW');");
  }
  // Logs one event for task 1 and rule 2. The event type is inserted with OR IGNORE because tests
  // log several events of one code, and a second plain insert of the type could collide with the
  // first. Only data is escaped, so code must not contain a quote.
  void event(int seq, const std::string& code, const std::string& data) {
    std::string quoted;
    // Doubles each single quote for the SQL literal: it's becomes it''s.
    for (char c : data) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    sql("INSERT OR IGNORE INTO EVENT (EV_CODE, EV_DESC) VALUES ('" + code + "', 'an event');"
        "INSERT INTO RULEVT (JB_ID, RU_ID, EV_CODE, EV_DATA, EV_SEQ) VALUES (1, 2, '" + code + "', '" + quoted +
        "', " + std::to_string(seq) + ")");
  }
};

// Four events, two names. "AMOUNT" in the second event repeats "Amount" and the first spelling is
// kept. The third document does not begin with a field list and adds nothing. The fourth has
// another event code, so its text is never parsed; if it were, the whole call would fail, as the
// next test shows for text that is not XML.
TEST_F(ReposLog, FieldsOfAllEventsOnceWithoutRegardToCase) {
  event(1, "LOGREPOS", "<reposlog><fields><field>Amount</field><field>City</field></fields></reposlog>");
  event(2, "LOGREPOS", "<reposlog><fields><field>AMOUNT</field></fields></reposlog>");
  event(3, "LOGREPOS", "<reposlog><other/></reposlog>");
  event(4, "EMAIL", "not xml at all");
  DmonCursor* cursor = admin_->listRepositoryLogFields(1, 2);
  ASSERT_NE(cursor, nullptr) << session_->getLastError().c_str();
  EXPECT_EQ(cursor->getColumnName(0), VqbString("field"));
  EXPECT_EQ(read(cursor), (std::vector<std::string>{"Amount", "City"}));
}

// One bad document makes the whole list fail with a null cursor. A wrong root element gives 381
// and a foreign element inside the field list 382. Text that is not XML and a document that
// declares an entity are refused with the parser's own message, so for these the test asks only
// that some text is there.
TEST_F(ReposLog, RefusedDocuments) {
  struct Case {
    const char* data;
    int message; /* 0: the DOM's own text */
  } cases[] = {
      {"not xml", 0},
      {"<log><fields><field>a</field></fields></log>", 381},
      {"<reposlog><fields><field>a</field><x/></fields></reposlog>", 382},
      {"<!DOCTYPE r [<!ENTITY e \"boom\">]><reposlog><fields><field>&e;</field></fields></reposlog>", 0},
  };
  for (const Case& c : cases) {
    // Each case must stand alone: a refused document left over from the case before would make
    // this call fail too.
    sql("DELETE FROM RULEVT");
    event(1, "LOGREPOS", c.data);
    // Emptied first, so that the non-empty check below proves that this call set the message.
    session_->setLastError(VqbString(""));
    EXPECT_EQ(admin_->listRepositoryLogFields(1, 2), nullptr) << c.data;
    if (c.message != 0) {
      EXPECT_TRUE(errorIs("Monitor Admin", c.message)) << c.data;
    } else {
      EXPECT_FALSE(session_->getLastError().isEmpty()) << c.data;
    }
  }
  /* "fields" not first: the event is skipped */
  sql("DELETE FROM RULEVT");
  // In contrast to a foreign element inside the list, one before it is no error: the call succeeds
  // and the cursor has no rows.
  event(1, "LOGREPOS", "<reposlog><x/><fields><field>a</field></fields></reposlog>");
  EXPECT_TRUE(read(admin_->listRepositoryLogFields(1, 2)).empty());
  /* many fields */
  std::string many = "<reposlog><fields>";
  // The names f0 to f99999 all differ, so none may be merged, and the exact count shows that a
  // long list is not cut short.
  for (int i = 0; i < 100000; i++) many += "<field>f" + std::to_string(i) + "</field>";
  sql("DELETE FROM RULEVT");
  event(1, "LOGREPOS", many + "</fields></reposlog>");
  EXPECT_EQ(read(admin_->listRepositoryLogFields(1, 2)).size(), 100000u);
}

/* A refused field list adds none of its names, not even those before the
** element that refused it. */
TEST(ReposLogReader, RefusedListAddsNoName) {
  // The order ignores case, so "Amount" and "AMOUNT" are one key in this set and the spelling
  // inserted first stays.
  std::set<VqbString, bool (*)(const VqbString&, const VqbString&)> names(
      [](const VqbString& a, const VqbString& b) { return a.compare(b, false) < 0; });
  VqbString error;
  const char* data = "<reposlog><fields><field>Amount</field><field>City</field><x/></fields></reposlog>";
  // "Amount" and "City" are valid and come before the element that causes the refusal. A reader
  // that inserted names while walking the list would leave two of them behind.
  EXPECT_EQ(DmonAdminImpl::readRepositoryLogFields(data, strlen(data), names, &error), -1);
  EXPECT_FALSE(error.isEmpty());
  EXPECT_TRUE(names.empty());
  const char* good = "<reposlog><fields><field>Amount</field></fields></reposlog>";
  // The same set is passed again, so the size of 1 also shows that nothing of the refused document
  // turned up later.
  EXPECT_EQ(DmonAdminImpl::readRepositoryLogFields(good, strlen(good), names, &error), 1);
  EXPECT_EQ(names.size(), 1u);
}

/* Every list slot gives its repository operation's rows. */
TEST_F(Facade, ListSlotsReturnTheirRepositoryCursors) {
  // The field comes before the rows below, several of which name it: the rule's, the field set's
  // and the metric mapping's.
  storeField(admin_, "F");
  // The lists are compared with the repository's own operations, which need the implementation's
  // repository object, hence the cast.
  MonitorRepository* repo = static_cast<DmonSessionImpl*>(session_)->getRepository();
  // A small connected repository in which each kind has its own id: task 1, rule 2, rule set 3,
  // field set 4, custom metric 5, source 6. A slot that passes the wrong id on would thus find
  // other rows or none.
  sql("INSERT INTO MJOB (JB_ID, JB_DESC, JB_CODE) VALUES (1, 'task', 'T1');"
      "INSERT INTO RULE (RU_ID, RU_DESC, RU_TYPE) VALUES (2, 'rule', 'ROW');"
      "INSERT INTO RUFIME (RU_ID, FI_NAME, RF_SEQ) VALUES (2, 'F', 0);"
      "INSERT INTO JBRUME (JB_ID, RU_ID) VALUES (1, 2);"
      "INSERT INTO RULSET (RS_ID, RS_DESC) VALUES (3, 'set');"
      "INSERT INTO RURSME (RS_ID, RU_ID) VALUES (3, 2);"
      "INSERT INTO FLDSET (FS_ID, FS_DESC) VALUES (4, 'fs');"
      "INSERT INTO FIFSME (FS_ID, FI_NAME) VALUES (4, 'F');"
      "INSERT INTO CUSTM (CM_ID, CM_DESC) VALUES (5, 'cm');"
      "INSERT INTO RUCMME (RU_ID, CM_ID, RM_SEQ) VALUES (2, 5, 0);"
      "INSERT INTO CMFMAP (CM_ID, RU_ID, RM_SEQ, CM_FLDNM, CM_TYPE, FI_NAME) VALUES (5, 2, 0, 'in', 'I', 'F');"
      "INSERT INTO CMFLD (CM_ID, CM_FLDNM, CM_TYPE) VALUES (5, 'in', 'I');"
      "INSERT OR IGNORE INTO EVENT (EV_CODE, EV_DESC) VALUES ('LOGREPOS', 'log');"
      "INSERT INTO RULEVT (JB_ID, RU_ID, EV_SEQ, EV_CODE, EV_DATA) VALUES (1, 2, 0, 'LOGREPOS', '<x/>');"
      "INSERT INTO EXSRC (ES_ID, ES_DESC, ES_NAME) VALUES (6, 'src', 'S');");
  // Pairs each facade call with the repository call whose result it must equal. Names and argument
  // lists differ in places: the field map takes rule then metric (2, 5, 0) in the facade but
  // metric then rule (5, 2, 0) in the repository, and facade lists without a parameter correspond
  // to the id -1. The lambdas capture nothing, so they convert to plain function pointers; a new
  // slot needs just one more row.
  struct Case {
    const char* slot;
    DmonCursor* (*facade)(DmonAdmin*);
    DmonCursor* (*repository)(MonitorRepository*);
  } cases[] = {
      {"findRulesByName", [](DmonAdmin* a) { return a->findRulesByName(VqbString("rule")); },
       [](MonitorRepository* r) { return r->findRulesByName(VqbString("rule")); }},
      {"listRulesOfRuleSet", [](DmonAdmin* a) { return a->listRulesOfRuleSet(3); },
       [](MonitorRepository* r) { return r->listRulesOfRuleSet(3); }},
      {"listRulesOfRuleSet2", [](DmonAdmin* a) { return a->listRulesOfRuleSet2(-1); },
       [](MonitorRepository* r) { return r->listRulesOfRuleSet(-1); }},
      {"listRulesOfField", [](DmonAdmin* a) { return a->listRulesOfField(VqbString("F")); },
       [](MonitorRepository* r) { return r->listRulesOfField(VqbString("F")); }},
      {"listRulesOfCustomMetric", [](DmonAdmin* a) { return a->listRulesOfCustomMetric(5); },
       [](MonitorRepository* r) { return r->listRulesOfCustomMetric(5); }},
      {"listFieldsOfFieldSet", [](DmonAdmin* a) { return a->listFieldsOfFieldSet(-1); },
       [](MonitorRepository* r) { return r->listFieldsOfFieldSet(-1); }},
      {"listFieldsOfRule", [](DmonAdmin* a) { return a->listFieldsOfRule(2); },
       [](MonitorRepository* r) { return r->listRuleFields(2); }},
      {"listFieldSets", [](DmonAdmin* a) { return a->listFieldSets(); },
       [](MonitorRepository* r) { return r->listFieldSets(-1); }},
      {"listFieldSetMembers", [](DmonAdmin* a) { return a->listFieldSetMembers(4); },
       [](MonitorRepository* r) { return r->getFieldSetDetails(4); }},
      {"listRuleSets", [](DmonAdmin* a) { return a->listRuleSets(); },
       [](MonitorRepository* r) { return r->selectRuleSet(-1); }},
      {"listRuleSetMembers", [](DmonAdmin* a) { return a->listRuleSetMembers(3); },
       [](MonitorRepository* r) { return r->getRuleSetDetails(3); }},
      {"findTasksByName", [](DmonAdmin* a) { return a->findTasksByName(VqbString("task")); },
       [](MonitorRepository* r) { return r->findTasksByName(VqbString("task")); }},
      {"listTasks", [](DmonAdmin* a) { return a->listTasks(); }, [](MonitorRepository* r) { return r->listTasks(-1); }},
      {"listTasksOfRule", [](DmonAdmin* a) { return a->listTasksOfRule(2); },
       [](MonitorRepository* r) { return r->listTasksOfRule(2); }},
      {"listTasksOfField", [](DmonAdmin* a) { return a->listTasksOfField(VqbString("F")); },
       [](MonitorRepository* r) { return r->listTasksOfField(VqbString("F")); }},
      {"listTasksOfCustomMetric", [](DmonAdmin* a) { return a->listTasksOfCustomMetric(5); },
       [](MonitorRepository* r) { return r->listTasksOfCustomMetric(5); }},
      {"getTaskDetails", [](DmonAdmin* a) { return a->getTaskDetails(1); },
       [](MonitorRepository* r) { return r->getTaskDetails(1); }},
      {"listRulesOfTask", [](DmonAdmin* a) { return a->listRulesOfTask(1); },
       [](MonitorRepository* r) { return r->listRulesOfTask(1); }},
      {"listEventTypes", [](DmonAdmin* a) { return a->listEventTypes(); },
       [](MonitorRepository* r) { return r->listEventTypes(); }},
      {"listTaskEvents", [](DmonAdmin* a) { return a->listTaskEvents(1, 2); },
       [](MonitorRepository* r) { return r->listTaskEvents(1, 2, nullptr); }},
      {"getRuleDetails", [](DmonAdmin* a) { return a->getRuleDetails(2); },
       [](MonitorRepository* r) { return r->getRuleDetails(2); }},
      {"findCustomMetricsByName", [](DmonAdmin* a) { return a->findCustomMetricsByName(VqbString("cm")); },
       [](MonitorRepository* r) { return r->findCustomMetricsByName(VqbString("cm")); }},
      {"listCustomMetrics", [](DmonAdmin* a) { return a->listCustomMetrics(); },
       [](MonitorRepository* r) { return r->listCustomMetrics(-1); }},
      {"listCustomMetricsForRule", [](DmonAdmin* a) { return a->listCustomMetricsForRule(2); },
       [](MonitorRepository* r) { return r->listCustomMetricsOfRule(2); }},
      {"getCustomMetricDetails", [](DmonAdmin* a) { return a->getCustomMetricDetails(5); },
       [](MonitorRepository* r) { return r->getCustomMetricDetails(5); }},
      {"listFieldMapForCustomMetricRule", [](DmonAdmin* a) { return a->listFieldMapForCustomMetricRule(2, 5, 0); },
       [](MonitorRepository* r) { return r->listCustomMetricFieldMap(5, 2, 0); }},
      {"findExecSourcesByName", [](DmonAdmin* a) { return a->findExecSourcesByName(VqbString("S")); },
       [](MonitorRepository* r) { return r->findExecSourcesByName(VqbString("S")); }},
      {"listExecSources", [](DmonAdmin* a) { return a->listExecSources(-1); },
       [](MonitorRepository* r) { return r->listExecSources(-1); }},
      {"listReportGroups", [](DmonAdmin* a) { return a->listReportGroups(-1); },
       [](MonitorRepository* r) { return r->selectReportGroup(-1, VqbString("")); }},
      {"listDimensions", [](DmonAdmin* a) { return a->listDimensions(-1); },
       [](MonitorRepository* r) { return r->listDimensionRows(-1, VqbString("")); }},
      {"listThresholds", [](DmonAdmin* a) { return a->listThresholds(-1); },
       [](MonitorRepository* r) { return r->selectThreshold(-1, VqbString("")); }},
  };
  for (const Case& c : cases) {
    DmonCursor* mine = c.facade(admin_);
    ASSERT_NE(mine, nullptr) << c.slot << ": " << session_->getLastError().c_str();
    // Column names are copied out as text before the rows are read, so the facade's cursor is not
    // needed once the repository's is open.
    std::vector<std::string> header;
    for (int i = 0; i < mine->getColumnCount(); i++) header.push_back(mine->getColumnName(i).str());
    std::vector<std::string> got = read(mine);
    DmonCursor* theirs = c.repository(repo);
    ASSERT_NE(theirs, nullptr) << c.slot;
    // Names are compared by position. If the facade had fewer columns, at() would throw and fail
    // the test instead of reading past the end.
    for (int i = 0; i < theirs->getColumnCount(); i++) EXPECT_EQ(header.at(i), theirs->getColumnName(i).str()) << c.slot;
    EXPECT_EQ(got, read(theirs)) << c.slot;
    // Two empty lists would be equal and prove nothing. A new slot in the table therefore needs at
    // least one matching row above.
    EXPECT_FALSE(got.empty()) << c.slot << " has rows in this repository";
  }
  // Starts at -1, so the 1 expected below can only come from the lookup. An unknown code returns
  // false and leaves a message in the session.
  int task = -1;
  EXPECT_TRUE(admin_->findTaskIdByCode(VqbString("T1"), task));
  EXPECT_EQ(task, 1);
  EXPECT_FALSE(admin_->findTaskIdByCode(VqbString("T9"), task));
  EXPECT_FALSE(session_->getLastError().isEmpty());
}

TEST_F(Facade, DeletesAndTheirErrors) {
  storeField(admin_, "F");
  EXPECT_TRUE(admin_->deleteField(VqbString("F"), false));
  EXPECT_TRUE(admin_->getField(VqbString("F")) == nullptr);
  /* the resource deletes leave the session's last error as it was */
  session_->setLastError(VqbString("before"));
  EXPECT_FALSE(admin_->deleteDimension(1, 1, 0)) << "the built-in dimension stays";
  EXPECT_EQ(session_->getLastError(), VqbString("before"));
  EXPECT_FALSE(admin_->deleteThreshold(1, 1, 0));
  EXPECT_FALSE(admin_->deleteReportGroup(1, 1, 0));
  EXPECT_EQ(session_->getLastError(), VqbString("before"));
  EXPECT_EQ(admin_->reserved59(), 0);
}

// A get with an unknown id returns null and leaves its message in the session. Five kinds have a
// number of their own, while dimension, threshold and dashboard share 1779 and are told apart only
// by the text.
TEST_F(Facade, CreateGivesNewObjectsAndGetOfUnknownIdsNamesTheKind) {
  VqbString uuid;
  // The 1779 messages end with the repository's UUID, which is read at run time to build the
  // expected text.
  std::string repository = session_->getRepository()->getRepositoryUuid(uuid).str();
  struct Case {
    int number;
    std::string text; /* what the message holds besides its number */
    bool (*call)(DmonAdmin*);
  } cases[] = {
      {511, "77", [](DmonAdmin* a) { return a->getRule(77) == nullptr; }},
      {1358, "77", [](DmonAdmin* a) { return a->getRuleSet(77) == nullptr; }},
      {1356, "77", [](DmonAdmin* a) { return a->getCustomMetric(77) == nullptr; }},
      {1095, "77", [](DmonAdmin* a) { return a->getExecSource(77) == nullptr; }},
      {1779, "Dimension with the id 77 in the Repository " + repository,
       [](DmonAdmin* a) { return a->getDimension(77) == nullptr; }},
      {1779, "Threshold with the id 77 in the Repository " + repository,
       [](DmonAdmin* a) { return a->getThreshold(77) == nullptr; }},
      {1147, "77", [](DmonAdmin* a) { return a->getTask(77) == nullptr; }},
      {1779, "Dashboard with the id 77 in the Repository " + repository,
       [](DmonAdmin* a) { return a->getReportGroup(77) == nullptr; }},
  };
  for (const Case& c : cases) {
    // Without this, a threshold lookup that set no message would still pass the number check on
    // the dimension's 1779.
    session_->setLastError(VqbString(""));
    EXPECT_TRUE(c.call(admin_)) << c.number;
    EXPECT_TRUE(errorIs("Monitor Admin", c.number)) << session_->getLastError().c_str();
    EXPECT_NE(session_->getLastError().str().find(c.text), std::string::npos) << session_->getLastError().c_str();
  }
  DmonRule* rule = admin_->createRule(5);
  ASSERT_NE(rule, nullptr);
  // An object that has never been saved has the id -1, but already has its UUID: 36 characters, 32
  // hexadecimal digits and 4 hyphens.
  EXPECT_EQ(rule->getId(), -1);
  EXPECT_EQ(rule->getFolderId(), 5u);
  EXPECT_EQ(rule->getUuid().str().size(), 36u);
  rule->release();
  DmonExecSource* source = admin_->createExecSource(4);
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->getFolderId(), 4);
  source->release();
  DmonRuleSet* set = admin_->createRuleSet();
  DmonCustomMetric* metric = admin_->createCustomMetric();
  DmonDimension* dimension = admin_->createDimension();
  DmonThreshold* threshold = admin_->createThreshold();
  DmonJob* task = admin_->createTask(6);
  DmonReportGroup* dashboard = admin_->createReportGroup();
  // Fatal if any object is missing, because all six are dereferenced next.
  ASSERT_TRUE(set && metric && dimension && threshold && task && dashboard);
  // Four unsaved objects at -1 each add up to -4; the two below add up to -2.
  EXPECT_EQ(set->getId() + metric->getId() + dimension->getId() + threshold->getId(), -4);
  EXPECT_EQ(task->getId() + dashboard->getId(), -2);
  EXPECT_EQ(task->getFolderId(), 6);
  task->release();
  dashboard->release();
  set->release();
  metric->release();
  dimension->release();
  threshold->release();
}

}  // namespace
