/* Tests of custom metrics: the field accessors by kind, saves that write
** only the field rows, changes made by another program, 1 MB expressions,
** the not-found message. */
#include <string>
#include <vector>

#include "mon_admin_fixture_test.h"

namespace {

using V = std::vector<std::string>;

// Tests share one stored metric whose input fields stand on both sides of an output field, so that
// picking by kind differs from picking by position.
class CustomMetric : public AdminFile {
 protected:
  /* A stored metric "m" with the fields (a, I), (b, O), (c, I); its id. */
  int storeMetric() {
    DmonCustomMetric* metric = admin_->createCustomMetric();
    metric->setName(VqbString("m"));
    metric->setExpression(VqbString("x+1"));
    metric->addInputField(VqbString("a"));
    metric->addOutputField(VqbString("b"));
    metric->addInputField(VqbString("c"));
    EXPECT_EQ(metric->save(false), 0) << metric->getLastError().c_str();
    int id = metric->getId();
    metric->release();
    return id;
  }
};

// Works on an unsaved metric: the accessors read the list in memory. Input 1 is "c", the third
// entry, because "b" is of the other kind.
TEST_F(CustomMetric, FieldAccessorsCountAndPickByKind) {
  DmonCustomMetric* metric = admin_->createCustomMetric();
  metric->addInputField(VqbString("a"));
  metric->addOutputField(VqbString("b"));
  metric->addInputField(VqbString("c"));
  EXPECT_EQ(metric->getInputFieldCount(), 2);
  EXPECT_EQ(metric->getOutputFieldCount(), 1);
  EXPECT_EQ(metric->getInputField(1).str(), "c");
  EXPECT_EQ(metric->getOutputField(0).str(), "b");
  // There is one output field, so index 0 is the only valid one; the others give an empty text and
  // no error.
  for (int bad : {-1, 1, 2}) EXPECT_EQ(metric->getOutputField(bad).str(), "") << bad;
  EXPECT_EQ(metric->getInputField(2).str(), "");
  metric->clearFields();
  EXPECT_EQ(metric->getInputFieldCount(), 0);
  metric->release();
}

TEST_F(CustomMetric, KindsWrittenByAnotherProgramAreCountedWithoutRegardToCase) {
  int id = storeMetric();
  // Replaces the stored fields by lower-case kinds, an unknown kind and an empty one. The last two
  // are loaded but counted neither as input nor as output.
  sql("DELETE FROM CMFLD; INSERT INTO CMFLD VALUES(" + std::to_string(id) + ",'p','i'),(" + std::to_string(id) +
      ",'q','o'),(" + std::to_string(id) + ",'r','X'),(" + std::to_string(id) + ",'s','')");
  DmonCustomMetric* metric = admin_->getCustomMetric(id);
  ASSERT_NE(metric, nullptr) << session_->getLastError().c_str();
  EXPECT_EQ(metric->getInputFieldCount(), 1);
  EXPECT_EQ(metric->getOutputFieldCount(), 1);
  EXPECT_EQ(metric->getInputField(0).str(), "p");
  EXPECT_EQ(metric->getOutputField(0).str(), "q");
  metric->release();
}

TEST_F(CustomMetric, ANewMetricIsInsertedAndReadBack) {
  // Name and expressions stay empty, so no text differs from its remembered value; a new metric
  // must be inserted all the same, and its field written under the id just assigned.
  DmonCustomMetric* empty = admin_->createCustomMetric();
  empty->addInputField(VqbString("f"));
  ASSERT_EQ(empty->save(false), 0);
  EXPECT_NE(empty->getId(), -1);
  EXPECT_EQ(rows("SELECT CM_FLDNM, CM_TYPE FROM CMFLD WHERE CM_ID = " + std::to_string(empty->getId())), V{"f|I"});
  empty->release();

  int id = storeMetric();
  DmonCustomMetric* metric = admin_->getCustomMetric(id);
  ASSERT_NE(metric, nullptr);
  EXPECT_EQ(metric->getName().str(), "m");
  EXPECT_EQ(metric->getExpression().str(), "x+1");
  EXPECT_EQ(metric->getUuid().str().size(), 36u);
  EXPECT_EQ(metric->getInputFieldCount(), 2);
  metric->release();
}

TEST_F(CustomMetric, ChangingOnlyAFieldRewritesOnlyTheFieldRows) {
  int id = storeMetric();
  // Done before loading, so this text is part of what the metric remembers and is no conflict
  // later.
  sql("UPDATE CUSTM SET CM_POSTXP = 'untouched' WHERE CM_ID = " + std::to_string(id));
  DmonCustomMetric* metric = admin_->getCustomMetric(id);
  // Done after loading: the UUID is not among the compared texts, so the save still returns 0 and
  // leaves the foreign value in the row.
  sql("UPDATE CUSTM SET CM_UUID = 'other' WHERE CM_ID = " + std::to_string(id));
  V before = rows("SELECT * FROM CUSTM");
  metric->addOutputField(VqbString("d"));
  EXPECT_EQ(metric->save(false), 0);
  EXPECT_EQ(rows("SELECT * FROM CUSTM"), before);
  EXPECT_EQ(rows("SELECT CM_FLDNM, CM_TYPE FROM CMFLD ORDER BY CM_FLDNM"), (V{"a|I", "b|O", "c|I", "d|O"}));
  metric->release();
}

TEST_F(CustomMetric, AnExpressionChangedElsewhereIsAConflictUnlessOverwritten) {
  int id = storeMetric();
  DmonCustomMetric* metric = admin_->getCustomMetric(id);
  // Changed after loading: the row now says "theirs" while the metric remembers "x+1", which the
  // save reports as 2.
  sql("UPDATE CUSTM SET CM_EXP = 'theirs' WHERE CM_ID = " + std::to_string(id));
  metric->setExpression(VqbString("mine"));
  metric->addInputField(VqbString("z"));
  // Both tables are captured, because a refused save must leave the fields alone too, although "z"
  // has been added to the list.
  V custm = rows("SELECT * FROM CUSTM"), fields = rows("SELECT * FROM CMFLD");
  EXPECT_EQ(metric->save(false), 2);
  EXPECT_EQ(rows("SELECT * FROM CUSTM"), custm);
  EXPECT_EQ(rows("SELECT * FROM CMFLD"), fields);
  EXPECT_EQ(metric->save(true), 0);
  EXPECT_EQ(rows("SELECT CM_EXP FROM CUSTM"), V{"mine"});
  // The three stored fields and "z".
  EXPECT_EQ(rows("SELECT COUNT(*) FROM CMFLD"), V{"4"});
  /* Remembered now: a save without overwrite goes through. */
  metric->setName(VqbString("m2"));
  // The row holds "mine". Had the overwriting save not updated the remembered "x+1", this one
  // would return 2 again.
  EXPECT_EQ(metric->save(false), 0);
  metric->release();
}

TEST_F(CustomMetric, LongExpressionsAndManyFieldsAreKeptWhole) {
  // 1,048,576 bytes with one two-byte UTF-8 character in the middle, so both the length and
  // non-ASCII bytes have to survive.
  std::string big(1 << 20, 'e');
  big[12345] = '\xc3';
  big[12346] = '\xa9';
  DmonCustomMetric* metric = admin_->createCustomMetric();
  metric->setName(VqbString("big"));
  metric->setPreExpression(VqbString(big.c_str(), big.size()));
  for (int i = 0; i < 10000; i++) metric->addInputField(VqbString(("f" + std::to_string(i)).c_str()));
  ASSERT_EQ(metric->save(false), 0) << metric->getLastError().c_str();
  int id = metric->getId();
  // Released and fetched anew, so the checks see what was stored and not the object's own memory.
  metric->release();
  metric = admin_->getCustomMetric(id);
  ASSERT_NE(metric, nullptr);
  EXPECT_EQ(metric->getPreExpression().str(), big);
  EXPECT_EQ(metric->getInputFieldCount(), 10000);
  metric->release();
}

// With no object to ask, the message has to be read from the session.
TEST_F(CustomMetric, AnUnknownIdGivesNoneWithItsMessage) {
  EXPECT_EQ(admin_->getCustomMetric(4242), nullptr);
  EXPECT_TRUE(errorIs("Monitor Admin", 1356));
  EXPECT_NE(session_->getLastError().str().find("4242"), std::string::npos);
}

}  // namespace
