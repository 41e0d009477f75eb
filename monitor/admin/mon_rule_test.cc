/* Tests of rules and rule sets: rows written only when a text changed,
** the event manager's notifications, conflicts and overwrite, the list
** rewrites and their failures, the transactions a save ends, and the
** indexed getters. */
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cfgfile.h"
#include "mon_admin_fixture_test.h"

namespace {

using V = std::vector<std::string>;

// Fixture for the rule tests. Field rows must name a field known to MFLD, so SetUp stores a, b and
// c; any other name makes the field list fail. Each stored rule starts from storeRule, which lets
// go of its object, so a test reads the row back through getRule with remembered values taken from
// the database.
class Rule : public AdminEvents {
 protected:
  void SetUp() override {
    AdminEvents::SetUp();
    sql("INSERT INTO MFLD VALUES('a',''),('b',''),('c','')");
  }
  /* A stored rule "r" reading the fields a and b; its id. */
  int storeRule(const char* name = "r") {
    DmonRule* rule = admin_->createRule2();
    rule->setName(VqbString(name));
    rule->setType(VqbString("ROW"));
    rule->setExpression(VqbString("a > 1"));
    rule->addField(VqbString("a"));
    rule->addField(VqbString("b"));
    EXPECT_EQ(rule->save(false), 0) << rule->getLastError().c_str();
    int id = rule->getId();
    rule->release();
    // Reading the events uses them up. The notification of this insert is dropped here, so a later
    // events() in a test holds just what the test itself caused.
    events();
    return id;
  }
};

TEST_F(Rule, ANewRuleIsInsertedWithItsFieldsAndReadBack) {
  DmonRule* rule = admin_->createRule(3);
  rule->setName(VqbString("r"));
  rule->setComment(VqbString("note"));
  rule->addField(VqbString("b"));
  rule->addField(VqbString("a"));
  ASSERT_EQ(rule->save(false), 0) << rule->getLastError().c_str();
  int id = rule->getId();
  std::string uuid = rule->getUuid().str();
  // The number after U is the kind of change: 0 for an inserted rule here, 2 for an updated one in
  // the rename test.
  EXPECT_EQ(events(), V{"objectChanged\tU\t0\tRule\t" + std::to_string(id) + "\t" + uuid});
  rule->release();
  rule = admin_->getRule(id);
  ASSERT_NE(rule, nullptr) << session_->getLastError().c_str();
  EXPECT_EQ(rule->getName().str(), "r");
  EXPECT_EQ(rule->getComment().str(), "note");
  // No user was set, so the null text was filled with the operating system's user name on the way
  // to the row.
  EXPECT_EQ(rule->getUser(), getOsUserName());
  EXPECT_EQ(rule->getFolderId(), 3u);
  EXPECT_EQ(rule->getUuid().str(), uuid);
  EXPECT_EQ(rule->getFieldCount(), 2);
  // The fields went in as b, a and the first one read back is a: a caller can't count on the order
  // of adding after a load.
  EXPECT_EQ(rule->getField(0).str(), "a");
  // With two fields the valid indexes are 0 and 1, so -1 and 2 are the nearest bad ones on both
  // sides.
  for (int bad : {-1, 2}) {
    try {
      rule->getField(bad);
      ADD_FAILURE() << bad;
    } catch (const std::out_of_range& e) {
      EXPECT_STREQ(e.what(), "invalid vector<T> subscript");
    }
  }
  rule->release();
}

// An empty user differs from a null one: null is replaced by the system user, as in the test
// above, while "" is stored as it is. The lower-case "row" passes the type check and keeps its
// case in the row.
TEST_F(Rule, AnEmptyUserIsKeptAndTypesAreStoredAsGiven) {
  for (const char* type : {"row", "", "SET"}) {
    DmonRule* rule = admin_->createRule2();
    // The type is part of the name (trow, t, tSET) because two rules can't share a name.
    rule->setName(VqbString((std::string("t") + type).c_str()));
    rule->setType(VqbString(type));
    rule->setUser(VqbString(""));
    ASSERT_EQ(rule->save(false), 0) << type;
    int id = rule->getId();
    rule->release();
    rule = admin_->getRule(id);
    EXPECT_EQ(rule->getType().str(), type);
    EXPECT_EQ(rule->getUser().str(), "");
    rule->release();
  }
}

/* A type that names no kind of rule, and a group rule of more group-by
** fields than its runs could store, are refused before anything is
** written, naming the rule and the value; a stored rule changed so is
** refused too, and its row stays. */
TEST_F(Rule, TypesThatMeanNothingAndTooManyGroupByFieldsAreRefused) {
  // Joins f0 to f100 with commas, which makes 101 names, one more than the default bound of 100.
  std::string many;
  for (int i = 0; i < 101; i++) many += (i ? "," : "") + std::string("f") + std::to_string(i);
  const struct {
    const char* type;
    std::string groupBy;
    int message;
    const char* says;
  } cases[] = {
      {"RWO", "", 1822, "\"RWO\""},
      {"GROUPS", "a", 1822, "\"GROUPS\""},
      {"GROUP", many, 1823, "groups by 101 fields; a rule groups by at most 100"},
  };
  for (const auto& c : cases) {
    DmonRule* rule = admin_->createRule2();
    rule->setName(VqbString("bad"));
    rule->setType(VqbString(c.type));
    rule->setGroupBy(VqbString(c.groupBy.c_str()));
    // Two cases in a row expect 1822. Without this reset the message left by the first could
    // satisfy the check of the second.
    session_->setLastError(VqbString(""));
    EXPECT_EQ(rule->save(false), 1) << c.type;
    std::string error = rule->getLastError().str();
    EXPECT_TRUE(errorIs("Monitor Admin", c.message)) << error;
    EXPECT_NE(error.find("\"bad\""), std::string::npos) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    // The id is still the -1 of an unsaved rule, so the refusal came before an insert could set
    // it.
    EXPECT_EQ(rule->getId(), -1);
    rule->release();
  }
  EXPECT_TRUE(rows("SELECT * FROM RULE").empty());
  /* The bound is a setting; a stored rule changed past it keeps its row. */
  vqb_cfg_set(vqbGetConfigOptions(), "MONITOR/MAX_GROUP_FIELDS", "2", nullptr, 0);
  DmonRule* rule = admin_->createRule2();
  rule->setName(VqbString("g"));
  rule->setType(VqbString("group"));
  // Two names meet the bound of 2 exactly and pass; "a, b, c" makes three and is refused. The
  // lower-case type "group" is held to the bound like GROUP.
  rule->setGroupBy(VqbString("a, b"));
  EXPECT_EQ(rule->save(false), 0) << rule->getLastError().c_str();
  rule->setGroupBy(VqbString("a, b, c"));
  EXPECT_EQ(rule->save(false), 1);
  EXPECT_TRUE(errorIs("Monitor Admin", 1823)) << session_->getLastError().c_str();
  // The setting outlives this test's objects, so it is taken back for the tests that run after it.
  vqb_cfg_unset(vqbGetConfigOptions(), "MONITOR/MAX_GROUP_FIELDS");
  EXPECT_EQ(rows("SELECT RU_TYPE, RU_GROUP FROM RULE"), V{"group|a, b"});
  rule->release();
}

TEST_F(Rule, UnchangedTextsWithChangedFieldsWriteOnlyTheFieldRows) {
  int id = storeRule();
  DmonRule* rule = admin_->getRule(id);
  // A marker in the edit date: if the save wrote the rule's row with a new date, 1.5 would be gone
  // and the comparison of whole rows below would fail.
  sql("UPDATE RULE SET RU_EDDAT = 1.5");
  V before = rows("SELECT * FROM RULE");
  rule->clearFields();
  rule->addField(VqbString("c"));
  EXPECT_EQ(rule->save(false), 0);
  EXPECT_EQ(rows("SELECT * FROM RULE"), before);
  EXPECT_EQ(rows("SELECT FI_NAME FROM RUFIME"), V{"c"});
  // The notification follows a written rule row, not the lists, so a save that rewrites just the
  // fields sends nothing.
  EXPECT_EQ(events(), V{});
  rule->release();
}

TEST_F(Rule, RenamesAndUpdatesSendTheirNotificationsInOrder) {
  int id = storeRule();
  DmonRule* rule = admin_->getRule(id);
  std::string head = "objectChanged\tU\t2\tRule\t" + std::to_string(id) + "\t" + rule->getUuid().str();
  rule->setName(VqbString("renamed"));
  EXPECT_EQ(rule->save(false), 0);
  // The change comes first, then the rename with the old name before the new one.
  EXPECT_EQ(events(), (V{head, "objectRenamed\tU\tRule\t" + std::to_string(id) + "\t" + rule->getUuid().str() +
                                   "\tr\trenamed"}));
  rule->setMeta(VqbString("m"));
  EXPECT_EQ(rule->save(false), 0);
  // Saving again sends no second rename. The first save must have made "renamed" the remembered
  // name, or r would still count as the old one.
  EXPECT_EQ(events(), V{head});
  EXPECT_EQ(rows("SELECT RU_DESC, RU_META FROM RULE"), V{"renamed|m"});
  rule->release();
}

TEST_F(Rule, ACommentChangedElsewhereIsAConflictUnlessOverwritten) {
  int id = storeRule();
  DmonRule* rule = admin_->getRule(id);
  sql("UPDATE RULE SET RU_COMM = 'theirs'");
  V before = rows("SELECT * FROM RULE");
  rule->setComment(VqbString("mine"));
  // The row now holds "theirs" where the rule remembers no comment, so the save stops with 2 and
  // leaves the row alone.
  EXPECT_EQ(rule->save(false), 2);
  EXPECT_EQ(rows("SELECT * FROM RULE"), before);
  // A conflict is told by the return value alone; the error text stays empty.
  EXPECT_EQ(rule->getLastError().str(), "");
  // The refused save kept the pending text, so the same object can be saved again with overwrite
  // and writes "mine".
  EXPECT_EQ(rule->save(true), 0);
  EXPECT_EQ(rows("SELECT RU_COMM FROM RULE"), V{"mine"});
  sql("DELETE FROM RULE");
  rule->setComment(VqbString("again"));
  // A row that has been deleted counts as a conflict too, not as a failure with 1.
  EXPECT_EQ(rule->save(false), 2);
  rule->release();
}

TEST_F(Rule, ANameAnotherRuleHoldsFailsWithItsOwnTextAndSpoilsTheCallersTransaction) {
  int first = storeRule("one");
  (void)first;
  int second = storeRule("two");
  MonitorRepository* repository = session_->getRepository();
  // Overwrite settles a conflict with the rule's own row. It doesn't let a rule take a name that
  // another row holds, so both passes fail alike.
  for (bool overwrite : {false, true}) {
    DmonRule* rule = admin_->getRule(second);
    rule->setName(VqbString("one"));
    EXPECT_EQ(rule->save(overwrite), 1) << overwrite;
    EXPECT_EQ(rule->getLastError().str().rfind("Monitor Admin 1385", 0), 0u) << rule->getLastError().c_str();
    EXPECT_TRUE(errorIs("Monitor Admin", 1385));
    rule->release();
  }
  /* Inside a transaction of the caller: the caller's commit fails. */
  ASSERT_TRUE(repository->beginTransaction());
  int id = -1;
  // This insert succeeds and serves as a witness: it must vanish with the transaction that the
  // failed rule save spoils.
  ASSERT_TRUE(repository->insertRuleSet(VqbString("grouped"), &id));
  DmonRule* rule = admin_->getRule(second);
  rule->setName(VqbString("one"));
  EXPECT_EQ(rule->save(true), 1);
  EXPECT_TRUE(errorIs("Monitor Admin", 1385));
  rule->release();
  // The caller asks for a commit and gets false, because the failed save inside has marked the
  // whole transaction. The rule set is rolled back with it, hence the count of 0.
  EXPECT_FALSE(repository->endTransaction(true));
  EXPECT_EQ(rows("SELECT COUNT(*) FROM RULSET"), V{"0"});
  EXPECT_EQ(rows("SELECT RU_DESC FROM RULE ORDER BY RU_ID"), (V{"one", "two"}));
  /* A new rule under a taken name. */
  rule = admin_->createRule2();
  rule->setName(VqbString("two"));
  EXPECT_EQ(rule->save(false), 1);
  EXPECT_EQ(rule->getId(), -1);
  rule->release();
}

TEST_F(Rule, FieldsThatAreNotFieldsFailTheListButKeepTheRowAndTheNotification) {
  DmonRule* rule = admin_->createRule2();
  rule->setName(VqbString("wide"));
  // Every hundredth name is unknown: i = 99, 199 and so on to 999, ten bad ones among the 1000,
  // the first after 99 good ones.
  for (int i = 0; i < 1000; i++) rule->addField(VqbString(i % 100 == 99 ? "nofield" : "a"));
  EXPECT_EQ(rule->save(false), 1);
  EXPECT_NE(rule->getLastError().str().find("nofield"), std::string::npos) << rule->getLastError().c_str();
  EXPECT_TRUE(errorIs("Monitor Repository", 1079));
  // The row is written before the lists, so a new rule can return 1 and still have its id. A
  // return of 1 doesn't mean that nothing was stored.
  EXPECT_NE(rule->getId(), -1);
  EXPECT_EQ(rows("SELECT RU_DESC FROM RULE"), V{"wide"});
  EXPECT_EQ(events().size(), 1u);
  rule->release();
}

TEST_F(Rule, CustomMetricsAreWrittenInSequenceEachWithItsMappings) {
  sql("INSERT INTO CUSTM(CM_ID, CM_DESC) VALUES(40, 'cm')");
  int id = storeRule();
  DmonRule* rule = admin_->getRule(id);
  DmonCustomMetricMapper* first = rule->addCustomMetric(40);
  first->addInputMapping(VqbString("a"), VqbString("in"));
  first->addOutputMapping(VqbString("b"), VqbString("out"));
  // The same metric is used twice. The rows of the two uses share the metric id 40 and are told
  // apart by RM_SEQ, 0 and 1.
  DmonCustomMetricMapper* second = rule->addCustomMetric(40);
  second->addInputMapping(VqbString("b"), VqbString("in"));
  /* An earlier pointer stays usable (only the last is meant to be). */
  first->addInputMapping(VqbString("a"), VqbString("in2"));
  EXPECT_EQ(rule->save(false), 0) << rule->getLastError().c_str();
  std::string r = std::to_string(id);
  EXPECT_EQ(rows("SELECT RU_ID, CM_ID, RM_SEQ FROM RUCMME ORDER BY RM_SEQ"), (V{r + "|40|0", r + "|40|1"}));
  // Within a sequence the rowid gives the order of insertion. "in2" was added after the second
  // mapper was made, yet it belongs to sequence 0, after "in" and "out".
  EXPECT_EQ(rows("SELECT RM_SEQ, CM_FLDNM, CM_TYPE, FI_NAME FROM CMFMAP ORDER BY RM_SEQ, rowid"),
            (V{"0|in|I|a", "0|out|O|b", "0|in2|I|a", "1|in|I|b"}));
  /* The list stays changed: the next save rewrites it again. */
  rule->clearCustomMetrics();
  rule->addCustomMetric(40)->addOutputMapping(VqbString("c"), VqbString("o"));
  EXPECT_EQ(rule->save(false), 0);
  // The old rows are gone and the numbering starts at 0 again for the new list.
  EXPECT_EQ(rows("SELECT RM_SEQ, CM_FLDNM FROM CMFMAP"), V{"0|o"});
  rule->release();
}

TEST_F(Rule, AFailedCustomMetricRewriteRollsBackOnlyItself) {
  sql("INSERT INTO CUSTM(CM_ID, CM_DESC) VALUES(40, 'cm')");
  int id = storeRule();
  DmonRule* rule = admin_->getRule(id);
  rule->addCustomMetric(40)->addInputMapping(VqbString("a"), VqbString("in"));
  ASSERT_EQ(rule->save(false), 0);
  // The trigger lets mapping x of field b through and refuses y, so the rewrite fails when it is
  // partly done and has something to undo.
  sql("CREATE TRIGGER refuse BEFORE INSERT ON CMFMAP WHEN NEW.FI_NAME = 'bad'"
      " BEGIN SELECT RAISE(ABORT, 'refused'); END");
  rule->setComment(VqbString("written"));
  rule->clearCustomMetrics();
  DmonCustomMetricMapper* mapper = rule->addCustomMetric(40);
  mapper->addInputMapping(VqbString("b"), VqbString("x"));
  mapper->addInputMapping(VqbString("bad"), VqbString("y"));
  EXPECT_EQ(rule->save(false), 1);
  // The comment was stored before the metric lists were touched and stays, although save returned
  // 1.
  EXPECT_EQ(rows("SELECT RU_COMM FROM RULE"), V{"written"});
  // The mapping from the first save is back, and b, which had been accepted, is not there: the
  // lists are replaced whole or not at all.
  EXPECT_EQ(rows("SELECT CM_FLDNM, FI_NAME FROM CMFMAP"), V{"in|a"});
  EXPECT_EQ(rows("SELECT COUNT(*) FROM RUCMME"), V{"1"});
  EXPECT_FALSE(session_->getRepository()->endTransaction(true));  // nothing left open
  rule->release();
}

TEST_F(Rule, LongTextsAreKeptWhole) {
  std::string big(1 << 20, 'x');
  DmonRule* rule = admin_->createRule2();
  rule->setName(VqbString("long"));
  rule->setExpression(VqbString(big.c_str(), big.size()));
  // The bound on group-by fields is for group rules and this rule has no type, so the text of
  // 1,048,576 characters is stored without that check.
  rule->setGroupBy(VqbString(big.c_str(), big.size()));
  ASSERT_EQ(rule->save(false), 0) << rule->getLastError().c_str();
  int id = rule->getId();
  rule->release();
  rule = admin_->getRule(id);
  EXPECT_EQ(rule->getExpression().str(), big);
  EXPECT_EQ(rule->getGroupBy().str(), big);
  rule->release();
}

TEST_F(Rule, RuleSetsRewriteTheirMembersOnEverySave) {
  int one = storeRule("one"), two = storeRule("two");
  DmonRuleSet* set = admin_->createRuleSet();
  set->setName(VqbString("s"));
  set->addRule((unsigned)one);
  ASSERT_EQ(set->save(false), 0) << set->getLastError().c_str();
  int id = set->getId();
  set->release();
  set = admin_->getRuleSet(id);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->getName().str(), "s");
  ASSERT_EQ(set->getRuleCount(), 1);
  EXPECT_EQ(set->getRuleAt(0), (unsigned)one);
  EXPECT_THROW(set->getRuleAt(1), std::out_of_range);
  set->addRule((unsigned)two);
  // The name hasn't changed since the load, yet the new member is stored: members don't wait for a
  // changed name.
  EXPECT_EQ(set->save(false), 0);
  EXPECT_EQ(rows("SELECT COUNT(*) FROM RURSME"), V{"2"});
  // No rule has this id, so the member rows fail with 1083. The number stays in the set's list
  // until clearRules takes it out.
  set->addRule(9999);
  EXPECT_EQ(set->save(false), 1);
  EXPECT_TRUE(errorIs("Monitor Repository", 1083));
  sql("UPDATE RULSET SET RS_DESC = 'theirs'");
  set->clearRules();
  set->setName(VqbString("mine"));
  // The stored name is now "theirs" while the set remembers "s", which is a conflict as it is for
  // rules.
  EXPECT_EQ(set->save(false), 2);
  EXPECT_EQ(set->save(true), 0);
  EXPECT_EQ(rows("SELECT RS_DESC FROM RULSET"), V{"mine"});
  // An empty list is written as well: the overwriting save removes the member rows and adds none.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM RURSME"), V{"0"});
  set->release();
}

}  // namespace
