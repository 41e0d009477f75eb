/* Tests of tasks: the new task's code, rule entries and their defaults,
** what a save writes (the row only when a text changed, the rule entries
** always, the events only when changed), conflicts, the event manager's
** notifications, and the objects of a rule's dimension and threshold. */
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cfgfile.h"
#include "mon_admin_fixture_test.h"

namespace {

using V = std::vector<std::string>;

// Adds three rules to the base fixture and can store a task that uses two of them. Tests then load
// that task anew, so they see what reached the tables rather than what the saving object still
// holds.
class Task : public AdminEvents {
 protected:
  void SetUp() override {
    AdminEvents::SetUp();
    // The descriptions matter for the order: "eight" sorts before "seven", so a loaded task lists
    // rule 8 first. Rule 9 exists but stays out of the stored task.
    sql("INSERT INTO RULE(RU_ID, RU_DESC, RU_TYPE) VALUES(7,'seven','ROW'),(8,'eight','ROW'),(9,'nine','GROUP')");
  }
  /* A stored task "t" with rules 7 and 8 and an event of each; its id. */
  int storeTask() {
    DmonJob* task = admin_->createTask2();
    task->setName(VqbString("t"));
    task->setComment(VqbString("c"));
    EXPECT_TRUE(task->addRule(7));
    EXPECT_TRUE(task->addRule(8));
    // Rule 7 keeps the defaults and rule 8 gets dimension 2, so mixed-up entries would show.
    EXPECT_TRUE(task->setRuleDimension(8, 2));
    task->addEvent(7, VqbString("EMAIL"), VqbString("<a/>"));
    task->addEvent(8, VqbString("LOGREPOS"), VqbString("<b/>"));
    EXPECT_EQ(task->save(false), 0) << task->getLastError().c_str();
    int id = task->getId();
    task->release();
    // events() hands over the notifications recorded so far and empties the record; without this
    // call the insert's own would turn up in the tests' expectations.
    events();
    return id;
  }
};

TEST_F(Task, ANewTaskIsCodedWithAUuidAndFoundByItAfterItsSave) {
  DmonJob* task = admin_->createTask(4);
  ASSERT_NE(task, nullptr);
  std::string code = task->getCode().str();
  // The text form of a UUID: 32 hexadecimal digits and 4 hyphens.
  EXPECT_EQ(code.size(), 36u);
  EXPECT_EQ(task->getCreateUser(), getOsUserName());
  EXPECT_EQ(task->getModifyUser(), getOsUserName());
  EXPECT_EQ(task->getRuleCount(), 0);
  task->setName(VqbString("daily"));
  task->setDisplayName(VqbString("Daily"));
  ASSERT_EQ(task->save(false), 0) << task->getLastError().c_str();
  int id = task->getId();
  EXPECT_GT(id, 0);
  task->release();
  int found = -1;
  ASSERT_TRUE(admin_->findTaskIdByCode(VqbString(code.c_str()), found));
  EXPECT_EQ(found, id);
  /* the repository's insert told of the new task; the object told nothing more */
  EXPECT_EQ(events(), V{"objectChanged\tU\t0\tTask\t" + std::to_string(id) + "\t" + code});

  task = admin_->getTask(id);
  ASSERT_NE(task, nullptr) << session_->getLastError().c_str();
  EXPECT_EQ(task->getName().str(), "daily");
  EXPECT_EQ(task->getDisplayName().str(), "Daily");
  EXPECT_EQ(task->getCode().str(), code);
  EXPECT_EQ(task->getFolderId(), 4);
  EXPECT_EQ(task->getCreateUser(), getOsUserName());
  // Checked on the reloaded task because the create date is filled by load(); the object that did
  // the insert still holds 0.0.
  EXPECT_GT(task->getCreateDate().asDouble(), 40000.0);
  task->release();
}

TEST_F(Task, RuleEntriesKeepOneEntryPerRuleAndTheirDefaults) {
  DmonJob* task = admin_->createTask2();
  // A marker: it must survive the refused addRule() below, which sets the task's own error and not
  // the session's.
  session_->setLastError(VqbString("before"));
  EXPECT_TRUE(task->addRule(7));
  EXPECT_FALSE(task->addRule(7));
  // rfind with position 0 matches at the start alone, so this tests the prefix of the message.
  EXPECT_EQ(task->getLastError().str().rfind("Monitor Admin 483:", 0), 0u) << task->getLastError().c_str();
  EXPECT_EQ(session_->getLastError().str(), "before") << "483 is the task's own";
  EXPECT_EQ(task->getRuleCount(), 1);
  EXPECT_EQ(task->getRuleId(0), 7);
  // With one entry, -1 and 1 are the nearest indexes on either side of the valid range.
  EXPECT_THROW(task->getRuleId(-1), std::out_of_range);
  EXPECT_THROW(task->getRuleId(1), std::out_of_range);

  /* a rule that is not in the task */
  EXPECT_EQ(task->getRuleWeight(99), 1.0);
  EXPECT_FALSE(task->setRuleWeight(99, 2.0));
  EXPECT_FALSE(task->setRuleDimension(99, 2));
  EXPECT_FALSE(task->setRuleThreshold(99, 1));
  // The clearers work through the setters with the default value, so they too answer false for a
  // rule without an entry.
  EXPECT_FALSE(task->clearRuleWeight(99));
  EXPECT_FALSE(task->clearRuleDimension(99));
  EXPECT_FALSE(task->clearRuleThreshold(99));
  EXPECT_EQ(task->getRuleDimension(99), nullptr);
  EXPECT_EQ(task->getRuleThreshold(99), nullptr);

  /* setters and clearers of a rule in the task */
  EXPECT_TRUE(task->setRuleWeight(7, 3.5));
  EXPECT_EQ(task->getRuleWeight(7), 3.5);
  EXPECT_TRUE(task->clearRuleWeight(7));
  EXPECT_EQ(task->getRuleWeight(7), 1.0);
  task->clearRules();
  EXPECT_EQ(task->getRuleCount(), 0);
  EXPECT_TRUE(task->addRule(7)) << "a cleared rule can be added again";
  task->release();
}

TEST_F(Task, RuleObjectsAreLoadedByIdAndNoneForIdsThatDoNotExist) {
  DmonJob* task = admin_->createTask2();
  task->addRule(7);
  ASSERT_TRUE(task->setRuleDimension(7, 2));
  DmonDimension* dimension = task->getRuleDimension(7);
  ASSERT_NE(dimension, nullptr) << session_->getLastError().c_str();
  EXPECT_EQ(dimension->getId(), 2);
  EXPECT_EQ(dimension->getName().str(), "Accuracy");
  dimension->release();
  DmonThreshold* threshold = task->getRuleThreshold(7);
  ASSERT_NE(threshold, nullptr) << session_->getLastError().c_str();
  // No threshold was set for the rule, so the id 1 is the default that addRule() gave the entry.
  EXPECT_EQ(threshold->getId(), 1);
  threshold->release();

  // The setters take an id without looking it up; 77 and 78 are noticed when the object is asked
  // for, as a null result and an error in the session.
  ASSERT_TRUE(task->setRuleDimension(7, 77));
  ASSERT_TRUE(task->setRuleThreshold(7, 78));
  EXPECT_EQ(task->getRuleDimension(7), nullptr);
  EXPECT_TRUE(errorIs("Monitor Admin", 1779));
  EXPECT_NE(session_->getLastError().str().find("Dimension with the id 77"), std::string::npos);
  EXPECT_EQ(task->getRuleThreshold(7), nullptr);
  EXPECT_NE(session_->getLastError().str().find("Threshold with the id 78"), std::string::npos);
  task->release();
}

TEST_F(Task, ALoadedTaskWritesItsRuleEntriesAndLeavesItsRowAndEventsAlone) {
  int id = storeTask();
  // The whole row is kept for the comparison below, so an update of a column no getter shows would
  // be noticed too.
  V task = rows("SELECT * FROM MJOB");
  V stored = rows("SELECT JB_ID, RU_ID, EV_SEQ, EV_CODE, EV_DATA FROM RULEVT ORDER BY EV_SEQ");
  ASSERT_EQ(stored.size(), 2u);
  DmonJob* loaded = admin_->getTask(id);
  ASSERT_NE(loaded, nullptr) << session_->getLastError().c_str();
  ASSERT_EQ(loaded->getRuleCount(), 2);
  EXPECT_EQ(loaded->getRuleId(0), 8) << "ordered by rule name";
  DmonDimension* dimension = loaded->getRuleDimension(8);
  ASSERT_NE(dimension, nullptr);
  EXPECT_EQ(dimension->getId(), 2);
  dimension->release();
  // A weight is not one of the compared texts, so save() skips the row and goes straight to the
  // rule entries.
  ASSERT_TRUE(loaded->setRuleWeight(7, 2.5));
  EXPECT_EQ(loaded->save(false), 0) << loaded->getLastError().c_str();
  // Both entries are rewritten: rule 7 has the new weight with its defaults, and rule 8 comes back
  // with the dimension 2 that load() had read.
  EXPECT_EQ(rows("SELECT RU_ID, DIM_ID, THR_ID, WGHT FROM JBRUME ORDER BY RU_ID"), (V{"7|1|1|2.5", "8|2|1|1.0"}));
  EXPECT_EQ(rows("SELECT * FROM MJOB"), task);
  EXPECT_EQ(rows("SELECT JB_ID, RU_ID, EV_SEQ, EV_CODE, EV_DATA FROM RULEVT ORDER BY EV_SEQ"), stored);
  EXPECT_EQ(events(), V{}) << "nothing of the row changed";

  // No event is added afterwards: the raised flag with an empty list is what deletes the two
  // stored events.
  loaded->clearEvents();
  EXPECT_EQ(loaded->save(false), 0) << loaded->getLastError().c_str();
  EXPECT_EQ(rows("SELECT COUNT(*) FROM RULEVT WHERE JB_ID = " + std::to_string(id)), V{"0"});
  loaded->release();
}

TEST_F(Task, EventsAreStoredAsGivenInAnyNumber) {
  int id = storeTask();
  DmonJob* task = admin_->getTask(id);
  ASSERT_NE(task, nullptr);
  task->clearEvents();
  // 1 << 20 is 1048576 characters in a single event.
  const std::string big(1 << 20, 'x');
  // Ten thousand equal events of one rule: duplicates are not merged, and data that is not
  // well-formed XML is not refused.
  for (int i = 0; i < 10000; i++) task->addEvent(7, VqbString("EMAIL"), VqbString("not xml <"));
  task->addEvent(8, VqbString("LOGREPOS"), VqbString(big.c_str()));
  ASSERT_EQ(task->save(true), 0) << task->getLastError().c_str();
  // The comparison counts 1 for each equal row, so 10000|10000 means that all arrived and none was
  // altered.
  EXPECT_EQ(rows("SELECT COUNT(*), SUM(EV_DATA = 'not xml <') FROM RULEVT WHERE RU_ID = 7"), V{"10000|10000"});
  EXPECT_EQ(rows("SELECT LENGTH(EV_DATA) FROM RULEVT WHERE RU_ID = 8"), V{std::to_string(big.size())});
  task->release();
}

TEST_F(Task, ChangedTextsAreWrittenOnceAndConflictsAreSeen) {
  int id = storeTask();
  DmonJob* task = admin_->getTask(id);
  ASSERT_NE(task, nullptr);
  task->setComment(VqbString("new comment"));
  EXPECT_EQ(task->save(false), 0) << task->getLastError().c_str();
  // The first save remembered the new comment, so changed() is false here and the row is not read.
  EXPECT_EQ(task->save(false), 0) << "the second save has nothing of the row to compare";
  EXPECT_EQ(rows("SELECT JB_COMM, JB_EDUSR FROM MJOB"), V{"new comment|" + getOsUserName().str()});
  events();

  /* another program renames the task: a save without overwrite conflicts */
  sql("UPDATE MJOB SET JB_DESC = 'elsewhere'");
  // The edit is needed to see the conflict: with no changed text, save() would not look at the row
  // at all.
  task->setDisplayName(VqbString("D"));
  // 2 is the conflict, 1 a failure and 0 success. The query below shows that the display name was
  // not written either.
  EXPECT_EQ(task->save(false), 2);
  EXPECT_EQ(rows("SELECT JB_DESC, JB_DISP FROM MJOB"), V{"elsewhere|~"});
  // Overwriting sends all four texts, so the name goes back from "elsewhere" to this object's "t"
  // along with the new display name.
  EXPECT_EQ(task->save(true), 0) << task->getLastError().c_str();
  EXPECT_EQ(rows("SELECT JB_DESC, JB_DISP FROM MJOB"), V{"t|D"});
  events();

  /* a code change alone is not checked against the stored row */
  sql("UPDATE MJOB SET JB_CODE = 'other'");
  // The stored "other" differs from the remembered code, yet the save goes through and replaces
  // it, since the check covers name, comment and display name.
  task->setCode(VqbString("mine"));
  EXPECT_EQ(task->save(false), 0) << task->getLastError().c_str();
  EXPECT_EQ(rows("SELECT JB_CODE FROM MJOB"), V{"mine"});

  /* the repository refuses an empty code */
  task->setCode(VqbString(""));
  // Reset first, so the error found afterwards must come from this save.
  session_->setLastError(VqbString(""));
  EXPECT_EQ(task->save(true), 1);
  EXPECT_TRUE(errorIs("Monitor Repository", 1086)) << session_->getLastError().c_str();
  EXPECT_EQ(task->getLastError(), session_->getLastError());

  /* a deleted task conflicts */
  task->setCode(VqbString("again"));
  sql("DELETE FROM MJOB");
  // The failed save remembered nothing, so the code still counts as changed; the row is then
  // looked for, and finding none is a conflict, not a failure.
  EXPECT_EQ(task->save(false), 2);
  task->release();
}

TEST_F(Task, ARenameTellsOfTheChangeAndThenOfTheRename) {
  int id = storeTask();
  DmonJob* task = admin_->getTask(id);
  ASSERT_NE(task, nullptr);
  std::string code = task->getCode().str();
  std::string head = "\tTask\t" + std::to_string(id) + "\t" + code;
  task->setName(VqbString("renamed"));
  ASSERT_EQ(task->save(false), 0) << task->getLastError().c_str();
  // The order is part of the expectation: the change first, then the rename with the old and the
  // new name.
  EXPECT_EQ(events(), (V{"objectChanged\tU\t2" + head, "objectRenamed\tU" + head + "\tt\trenamed"}));
  /* texts are compared ignoring case: a change of case alone writes nothing */
  task->setName(VqbString("RENAMED"));
  ASSERT_EQ(task->save(false), 0);
  EXPECT_EQ(events(), V{});
  EXPECT_EQ(rows("SELECT JB_DESC FROM MJOB"), V{"renamed"});
  task->release();
}

TEST_F(Task, FailedListsFailTheSaveWithTheRepositorysText) {
  int id = storeTask();
  DmonJob* task = admin_->getTask(id);
  ASSERT_NE(task, nullptr);
  task->clearEvents();
  // Rule 9 exists in the repository, but this task has entries of 7 and 8 alone.
  task->addEvent(9, VqbString("EMAIL"), VqbString("<a/>"));
  session_->setLastError(VqbString(""));
  EXPECT_EQ(task->save(false), 1) << "rule 9 is not in the task";
  EXPECT_TRUE(errorIs("Monitor Repository", 1089)) << session_->getLastError().c_str();
  EXPECT_EQ(rows("SELECT COUNT(*) FROM RULEVT"), V{"2"}) << "the stored events stay";
  // Drops the refused event and keeps the flag raised, so this save replaces the two stored events
  // with none.
  task->clearEvents();
  EXPECT_EQ(task->save(false), 0) << "the events are still to be written";
  EXPECT_EQ(rows("SELECT COUNT(*) FROM RULEVT"), V{"0"});
  task->release();
}

}  // namespace
