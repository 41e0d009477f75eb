/* Tests of thresholds: the level checks, the indexed getters, the text
** form, the stored bounds, and saves that compare with what was read at
** load. */
#include <string>
#include <vector>

#include "mon_admin_fixture_test.h"

namespace {

using V = std::vector<std::string>;

class Threshold : public AdminFile {
 protected:
  /* A stored threshold "Quality" with Bad [0-50) 1 and Good [50-100] 2; its id. */
  int storeQuality() {
    DmonThreshold* t = admin_->createThreshold();
    t->setName(VqbString("Quality"));
    t->setDescription(VqbString("Q"));
    EXPECT_TRUE(t->addLevel(VqbString("Bad"), 0, true, 50, false, 1));
    EXPECT_TRUE(t->addLevel(VqbString("Good"), 50, true, 100, true, 2));
    EXPECT_EQ(t->save(false), 0) << t->getLastError().c_str();
    int id = t->getId();
    t->release();
    return id;
  }
};

TEST_F(Threshold, LevelsAreCheckedAgainstTheScaleTheirNamesAndEachOther) {
  DmonThreshold* t = admin_->createThreshold();
  EXPECT_TRUE(t->addLevel(VqbString("All"), 0, true, 100, true, 1));
  EXPECT_TRUE(t->addLevel(VqbString("Top"), 100, true, 100, true, 2));
  struct Case {
    const char* name;
    int low, high;
  } refused[] = {
      {"Below", -1, 10}, {"Above", 10, 101}, {"all", 100, 100}, {"Inside", 20, 30}, {"Across", -0, 50},
  };
  for (const Case& c : refused) {
    session_->setLastError(VqbString(""));
    EXPECT_FALSE(t->addLevel(VqbString(c.name), c.low, false, c.high, false, 9)) << c.name;
    EXPECT_TRUE(errorIs("Monitor Admin", 1527)) << c.name;
    EXPECT_EQ(t->getLastError().str().rfind("Monitor Admin 1527", 0), 0u);
  }
  EXPECT_EQ(t->getLevelCount(), 2);
  t->clearLevels();
  t->setName(VqbString("Quality"));
  /* A level that holds no value: from above its end, or a point without
  ** both its bounds; the text names the level, its bounds and the
  ** threshold. */
  const Case empty[] = {{"Inverted", 60, 40}, {"Point", 30, 30}};
  for (const Case& c : empty) {
    EXPECT_FALSE(t->addLevel(VqbString(c.name), c.low, true, c.high, false, 1)) << c.name;
    std::string error = t->getLastError().str();
    EXPECT_TRUE(errorIs("Monitor Admin", 1824)) << error;
    EXPECT_NE(error.find("\"" + std::string(c.name) + "\" from " + std::to_string(c.low) + " to " +
                         std::to_string(c.high) + " of the threshold \"Quality\""),
              std::string::npos)
        << error;
  }
  EXPECT_TRUE(t->addLevel(VqbString("Point"), 30, true, 30, true, 2));
  t->clearLevels();
  EXPECT_TRUE(t->addLevel(VqbString("High"), 60, false, 80, false, 1));
  EXPECT_TRUE(t->addLevel(VqbString("Mid"), 10, true, 20, false, 3));
  EXPECT_TRUE(t->addLevel(VqbString("Around"), 5, false, 30, true, 4));  // enclosing is accepted
  /* The bounds of an existing level: its name and value change, its flags stay. */
  EXPECT_TRUE(t->addLevel(VqbString("Renamed"), 10, false, 20, true, 7));
  EXPECT_EQ(t->getLevelCount(), 3);
  EXPECT_EQ(t->getLevelName(1).str(), "Renamed");
  EXPECT_EQ(t->getLevelValue(1), 7);
  EXPECT_TRUE(t->getLevelLowInclusive(1));
  EXPECT_FALSE(t->getLevelHighInclusive(1));
  t->release();
}

TEST_F(Threshold, BadIndexesAnswerTheirDefaultsWith1420) {
  DmonThreshold* t = admin_->createThreshold();
  t->addLevel(VqbString("a"), 0, true, 10, true, 1);
  t->addLevel(VqbString("b"), 10, false, 20, true, 2);
  struct Case {
    const char* what;
    bool (*check)(DmonThreshold*, int);
  } cases[] = {
      {"low", [](DmonThreshold* x, int i) { return x->getLevelLow(i) == -1; }},
      {"low inclusive", [](DmonThreshold* x, int i) { return !x->getLevelLowInclusive(i); }},
      {"high", [](DmonThreshold* x, int i) { return x->getLevelHigh(i) == 0; }},
      {"high inclusive", [](DmonThreshold* x, int i) { return !x->getLevelHighInclusive(i); }},
      {"value", [](DmonThreshold* x, int i) { return x->getLevelValue(i) == 0; }},
      {"name", [](DmonThreshold* x, int i) { return x->getLevelName(i).str().empty(); }},
      {"remove", [](DmonThreshold* x, int i) { return !x->removeLevel(i); }},
  };
  for (const Case& c : cases) {
    for (int index : {-1, 2, 5}) {
      session_->setLastError(VqbString(""));
      EXPECT_TRUE(c.check(t, index)) << c.what << " " << index;
      EXPECT_TRUE(errorIs("Monitor Admin", 1420)) << c.what << " " << index;
    }
  }
  EXPECT_EQ(t->getLevelCount(), 2);
  EXPECT_TRUE(t->removeLevel(0));
  EXPECT_EQ(t->getLevelName(0).str(), "b");
  t->release();
}

TEST_F(Threshold, TheTextForm) {
  DmonThreshold* t = admin_->createThreshold();
  t->setName(VqbString("Quality"));
  t->setDescription(VqbString("Q"));
  EXPECT_EQ(t->toString().str(), "Quality,Q,0|");
  t->addLevel(VqbString("Bad"), 0, true, 50, false, 1);
  t->addLevel(VqbString("Good"), 50, true, 100, true, 2);
  EXPECT_EQ(t->toString().str(), "Quality,Q,2|Bad,[0-50),1|Good,[50-100],2|");
  t->release();
}

TEST_F(Threshold, BoundsAreStoredAsRealsAndReadBack) {
  int id = storeQuality();
  EXPECT_EQ(rows("SELECT THR_NAME, LV1_NAME, LV1_LOW, LV1_HIGH, LV2_LOW, LV2_HIGH FROM THRESH WHERE THR_ID = " +
                 std::to_string(id)),
            V{"Quality|Bad|0.1|50.0|50.1|100.1"});
  DmonThreshold* t = admin_->getThreshold(id);
  ASSERT_NE(t, nullptr) << session_->getLastError().c_str();
  t->clearLevels();
  t->addLevel(VqbString("In"), 20, true, 30, false, 1);
  t->addLevel(VqbString("Out"), 30, false, 40, false, 2);
  ASSERT_EQ(t->save(false), 0) << t->getLastError().c_str();
  t->release();
  EXPECT_EQ(rows("SELECT LV1_LOW, LV2_LOW, LV3_NAME FROM THRESH WHERE THR_ID = " + std::to_string(id)),
            V{"20.1|30.0|~"});
  t = admin_->getThreshold(id);
  EXPECT_EQ(t->toString().str(), "Quality,Q,2|In,[20-30),1|Out,(30-40),2|");
  EXPECT_EQ(t->getFolderId(), 0);
  EXPECT_TRUE(t->setFolderId(9));
  EXPECT_EQ(t->getFolderId(), 0);
  t->release();
}

TEST_F(Threshold, ASaveComparesWithWhatWasReadAtLoad) {
  int id = storeQuality();
  DmonThreshold* t = admin_->getThreshold(id);
  t->setName(VqbString("Renamed"));
  EXPECT_EQ(t->save(false), 0);
  t->setDescription(VqbString("again"));
  EXPECT_EQ(t->save(false), 2);  // the remembered name is still the one read at load
  EXPECT_EQ(t->save(true), 0);
  t->release();

  t = admin_->getThreshold(id);
  sql("UPDATE THRESH SET LV2_VAL = 5 WHERE THR_ID = " + std::to_string(id));
  V before = rows("SELECT * FROM THRESH");
  t->setDescription(VqbString("mine"));
  EXPECT_EQ(t->save(false), 2);
  EXPECT_EQ(rows("SELECT * FROM THRESH"), before);
  t->release();
  t = admin_->getThreshold(id);
  sql("DELETE FROM THRESH WHERE THR_ID = " + std::to_string(id));
  EXPECT_EQ(t->save(false), 2);
  t->release();
}

TEST_F(Threshold, AnEighthLevelIsKeptInMemoryAndRefusedBySave) {
  DmonThreshold* t = admin_->createThreshold();
  t->setName(VqbString("Eight"));
  for (int i = 0; i < 8; i++) EXPECT_TRUE(t->addLevel(VqbString(std::to_string(i).c_str()), i * 10, true, i * 10 + 10, false, i));
  EXPECT_EQ(t->getLevelCount(), 8);
  EXPECT_EQ(t->save(false), 1);
  EXPECT_NE(t->getLastError().str().find("at most 7"), std::string::npos) << t->getLastError().c_str();
  EXPECT_EQ(session_->getLastError(), t->getLastError());
  EXPECT_EQ(t->getId(), -1);
  EXPECT_EQ(t->getLevelCount(), 8);
  t->release();
}

}  // namespace
