/* Tests of dashboards: what a new one is made with, loading, thresholds
** replaced or kept, the indexed member operations, and saves of new and
** stored dashboards against changes made elsewhere. */
#include <string>
#include <vector>

#include "mon_admin_fixture_test.h"
#include "mon_report_group.h"

namespace {

using V = std::vector<std::string>;

using Dashboard = AdminFile;

/* A second threshold with one level; its id. */
int addThreshold(DmonAdmin* admin, const char* name) {
  DmonThreshold* threshold = admin->createThreshold();
  threshold->setName(VqbString(name));
  threshold->addLevel(VqbString("good"), 0, true, 100, true, 1);
  // This is EXPECT and not ASSERT because the fatal form returns without a value and cannot be
  // used in a function returning int.
  EXPECT_EQ(threshold->save(false), 0) << threshold->getLastError().c_str();
  int id = threshold->getId();
  threshold->release();
  return id;
}

TEST_F(Dashboard, ANewDashboardHasOneMemberPerDimension) {
  // Leaves dimensions 1 to 3 only, and drops the members of the others with them, so the counts
  // and ids below are fixed: member i must hold dimension i + 1.
  sql("DELETE FROM RGMEMB WHERE DIM_ID > 3; DELETE FROM DIMENS WHERE DIM_ID > 3");
  DmonReportGroup* dashboard = admin_->createReportGroup();
  ASSERT_NE(dashboard, nullptr) << session_->getLastError().c_str();
  EXPECT_EQ(dashboard->getId(), -1);
  EXPECT_EQ(dashboard->getIntervalCount(), 7);
  EXPECT_EQ(dashboard->getIntervalHours(), 24);
  EXPECT_EQ(dashboard->getFolderId(), 0);
  ASSERT_NE(dashboard->getThreshold(), nullptr);
  EXPECT_EQ(dashboard->getThreshold()->getId(), 1);
  VqbDate now;
  VqbDate date = dashboard->getDate();
  // Only year and month are compared. The day may rightly differ, as a 29 February becomes the
  // 28th, and the clock moves on between creating the dashboard and reading now.
  EXPECT_EQ(date.year(), now.year() + 1);
  EXPECT_EQ(date.month(), now.month());
  ASSERT_EQ(dashboard->getMemberCount(), 3);
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(dashboard->getMemberWeight(i), 1.0);
    ASSERT_NE(dashboard->getMemberThreshold(i), nullptr);
    EXPECT_EQ(dashboard->getMemberThreshold(i)->getId(), 1);
    ASSERT_NE(dashboard->getMemberDimension(i), nullptr);
    EXPECT_EQ(dashboard->getMemberDimension(i)->getId(), i + 1);
  }
  // Checks that the dimension was really loaded and not just given an id; index 1 is dimension 2.
  EXPECT_EQ(dashboard->getMemberDimension(1)->getName().str(), "Accuracy");
  dashboard->release();
}

TEST(DashboardDate, OneYearAheadKeepsTheTimeAndMakesThe29thOfFebruaryThe28th) {
  struct Case {
    const char* from;
    const char* ahead;
  } cases[] = {
      {"2027-06-30 10:11:12", "2028-06-30 10:11:12"},
      {"2028-02-29 23:59:59", "2029-02-28 23:59:59"},
      {"2028-02-28 00:00:00", "2029-02-28 00:00:00"},
      {"2027-12-31 23:30:00", "2028-12-31 23:30:00"},
      {"9999-05-01 08:00:00", "9999-05-01 08:00:00"},
  };
  // The cases cover a plain date, the leap day, the day before it, the end of a year and the last
  // year with four digits, where the date must come back unchanged.
  for (const Case& c : cases) {
    VqbDate from;
    ASSERT_TRUE(from.assign(c.from)) << c.from;
    EXPECT_EQ(monDateOneYearAhead(from).asString().str(), c.ahead) << c.from;
  }
}

TEST_F(Dashboard, ANewDashboardNeedsThresholdOne) {
  // With threshold 1 gone, initNew fails at its first load, and createReportGroup must give no
  // object while the load's message reaches the session.
  sql("DELETE FROM THRESH WHERE THR_ID = 1");
  EXPECT_EQ(admin_->createReportGroup(), nullptr);
  EXPECT_TRUE(errorIs("Monitor Admin", 1779));
  // The blank after the 1 keeps the search from matching a longer id such as 10.
  EXPECT_NE(session_->getLastError().str().find("Threshold with the id 1 "), std::string::npos)
      << session_->getLastError().c_str();
}

TEST_F(Dashboard, ThresholdsAreReplacedOnlyWhenTheIdChanges) {
  int second = addThreshold(admin_, "second");
  DmonReportGroup* dashboard = admin_->getReportGroup(1);
  ASSERT_NE(dashboard, nullptr) << session_->getLastError().c_str();
  ASSERT_EQ(dashboard->getMemberCount(), 7);
  // The pointer is kept so that the test can show the very same object survives, not merely one
  // with an equal id.
  DmonThreshold* kept = dashboard->getMemberThreshold(0);
  ASSERT_NE(kept, nullptr);
  /* threshold 1 is gone from the repository: keeping it must not reload it */
  sql("UPDATE THRESH SET THR_ID = 90 WHERE THR_ID = 1");
  // Row 1 is now numbered 90, so a reload of id 1 would fail. Success here proves that the early
  // return for an equal id was taken.
  EXPECT_TRUE(dashboard->setMemberThreshold(0, 1));
  EXPECT_EQ(dashboard->getMemberThreshold(0), kept);
  EXPECT_TRUE(dashboard->setThreshold(1));
  EXPECT_TRUE(dashboard->setMemberThreshold(0, second));
  ASSERT_NE(dashboard->getMemberThreshold(0), nullptr);
  EXPECT_EQ(dashboard->getMemberThreshold(0)->getId(), second);

  /* ids that name nothing: false with the load's text and no object */
  session_->setLastError(VqbString(""));
  // The member loses its object but keeps threshold id 1, which the stored rows below confirm.
  EXPECT_FALSE(dashboard->setMemberThreshold(1, 99));
  EXPECT_EQ(dashboard->getMemberThreshold(1), nullptr);
  EXPECT_FALSE(dashboard->setThreshold(98));
  EXPECT_EQ(dashboard->getThreshold(), nullptr);
  EXPECT_NE(dashboard->getLastError().str().find("Threshold with the id 98 "), std::string::npos)
      << dashboard->getLastError().c_str();
  /* a dashboard without a threshold object is stored with threshold 1 */
  ASSERT_EQ(dashboard->save(true), 0) << dashboard->getLastError().c_str();
  // setThreshold(98) left no object, so the save wrote the default id 1.
  EXPECT_EQ(rows("SELECT THR_ID FROM RPTGRP WHERE GRP_ID = 1"), V{"1"});
  // Member 0 took the new threshold; member 1, whose change to 99 failed, is stored with its
  // former id 1.
  EXPECT_EQ(rows("SELECT THR_ID FROM RGMEMB WHERE GRP_ID = 1 AND DIM_ID IN (1, 2) ORDER BY DIM_ID"),
            (V{std::to_string(second), "1"}));
  dashboard->release();
}

TEST_F(Dashboard, BadMemberIndexesGiveMessage1516AndTheFailureValue) {
  DmonReportGroup* dashboard = admin_->getReportGroup(1);
  ASSERT_NE(dashboard, nullptr);
  int count = dashboard->getMemberCount();
  // -1 and the count are the nearest indexes outside the valid range on either side, so an
  // off-by-one in the bounds test would show.
  for (int index : {-1, count}) {
    struct Case {
      const char* name;
      // The lambdas capture nothing and so convert to plain function pointers, which lets one
      // table hold calls with different results and failure values.
      bool (*failed)(DmonReportGroup*, int);
    } cases[] = {
        {"getMemberDimension", [](DmonReportGroup* d, int i) { return d->getMemberDimension(i) == nullptr; }},
        {"getMemberThreshold", [](DmonReportGroup* d, int i) { return d->getMemberThreshold(i) == nullptr; }},
        {"setMemberThreshold", [](DmonReportGroup* d, int i) { return !d->setMemberThreshold(i, 1); }},
        {"getMemberWeight", [](DmonReportGroup* d, int i) { return d->getMemberWeight(i) == 0.0; }},
        {"setMemberWeight", [](DmonReportGroup* d, int i) { return !d->setMemberWeight(i, 2.0); }},
    };
    for (const Case& c : cases) {
      // The session's error is cleared before each call; otherwise message 1516 from the previous
      // case would satisfy the check.
      session_->setLastError(VqbString(""));
      EXPECT_TRUE(c.failed(dashboard, index)) << c.name << " " << index;
      EXPECT_TRUE(errorIs("Monitor Admin", 1516)) << c.name << " " << index;
    }
  }
  dashboard->release();
}

TEST_F(Dashboard, NewDashboardsAreStoredWithTheirMembersUnderAFreeName) {
  DmonReportGroup* dashboard = admin_->createReportGroup();
  ASSERT_NE(dashboard, nullptr);
  dashboard->setName(VqbString("weekly"));
  dashboard->setDescription(VqbString("seven days"));
  dashboard->setIntervalCount(4);
  dashboard->setIntervalHours(6);
  dashboard->setFolderId(3);
  ASSERT_TRUE(dashboard->setMemberWeight(2, 2.5));
  ASSERT_EQ(dashboard->save(false), 0) << dashboard->getLastError().c_str();
  int id = dashboard->getId();
  // Dashboard 1 is already in the fixture's repository, so a new one must get a higher id.
  EXPECT_GT(id, 1);
  std::string key = std::to_string(id);
  EXPECT_EQ(rows("SELECT GRP_NAME, GRP_DESC, GRP_NINT, GRP_HOURS, THR_ID, FLDR_ID FROM RPTGRP WHERE GRP_ID = " + key),
            V{"weekly|seven days|4|6|1|3"});
  // Seven members, six with weight 1.0 and one with 2.5, add up to 8.5.
  EXPECT_EQ(rows("SELECT COUNT(*), SUM(WGHT) FROM RGMEMB WHERE GRP_ID = " + key), V{"7|8.5"});
  dashboard->release();

  // A fresh object reads the values back from the repository, so this checks load as well as the
  // save before it.
  DmonReportGroup* loaded = admin_->getReportGroup(id);
  ASSERT_NE(loaded, nullptr) << session_->getLastError().c_str();
  EXPECT_EQ(loaded->getName().str(), "weekly");
  EXPECT_EQ(loaded->getIntervalHours(), 6);
  EXPECT_EQ(loaded->getMemberWeight(2), 2.5);
  EXPECT_EQ(loaded->getDate().year(), VqbDate().year() + 1);
  loaded->release();

  DmonReportGroup* twin = admin_->createReportGroup();
  // The name differs from the stored one in case only and must still be refused as taken.
  twin->setName(VqbString("WEEKLY"));
  session_->setLastError(VqbString(""));
  EXPECT_EQ(twin->save(false), 1);
  EXPECT_TRUE(errorIs("Monitor Repository", 1211)) << session_->getLastError().c_str();
  EXPECT_EQ(twin->getId(), -1);
  // The first dashboard and "weekly" make two rows; the refused twin added none.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM RPTGRP"), V{"2"});
  twin->release();
}

TEST_F(Dashboard, ANewDashboardWhoseMembersFailIsTakenBack) {
  // The trigger refuses dimension 3 only. The members before it are already written when the save
  // fails, so there is something to take back.
  sql("CREATE TRIGGER refuse BEFORE INSERT ON RGMEMB WHEN NEW.DIM_ID = 3 BEGIN SELECT RAISE(ABORT, 'refused'); END");
  DmonReportGroup* dashboard = admin_->createReportGroup();
  ASSERT_NE(dashboard, nullptr);
  dashboard->setName(VqbString("half"));
  EXPECT_EQ(dashboard->save(false), 1);
  EXPECT_NE(dashboard->getLastError().str().find("refused"), std::string::npos) << dashboard->getLastError().c_str();
  EXPECT_EQ(dashboard->getId(), -1);
  // Only the fixture's dashboard may remain, and the next check wants no member rows left under
  // the removed id either.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM RPTGRP"), V{"1"});
  EXPECT_EQ(rows("SELECT COUNT(*) FROM RGMEMB WHERE GRP_ID <> 1"), V{"0"});
  dashboard->release();
}

TEST_F(Dashboard, StoredDashboardsAreCheckedAgainstWhatWasReadAtLoad) {
  DmonReportGroup* dashboard = admin_->getReportGroup(1);
  ASSERT_NE(dashboard, nullptr);
  ASSERT_TRUE(dashboard->setMemberWeight(0, 3.0));
  dashboard->setDescription(VqbString("changed"));
  // The caller's own edits must not count as a conflict, since the stored rows still equal what
  // was read at load.
  ASSERT_EQ(dashboard->save(false), 0) << dashboard->getLastError().c_str();
  EXPECT_EQ(rows("SELECT WGHT FROM RGMEMB WHERE GRP_ID = 1 AND DIM_ID = 1"), V{"3.0"});
  EXPECT_EQ(rows("SELECT GRP_DESC FROM RPTGRP WHERE GRP_ID = 1"), V{"changed"});
  /* what the save wrote is not remembered: the stored weight now differs
  ** from the one read at load */
  EXPECT_EQ(dashboard->save(false), 2);
  dashboard->release();

  struct Case {
    const char* change;
  } cases[] = {
      {"UPDATE RGMEMB SET WGHT = 5 WHERE GRP_ID = 1 AND DIM_ID = 4"},
      {"UPDATE RGMEMB SET THR_ID = 2 WHERE GRP_ID = 1 AND DIM_ID = 4"},
      {"UPDATE RPTGRP SET GRP_NAME = 'other' WHERE GRP_ID = 1"},
      {"UPDATE RPTGRP SET GRP_NINT = 9 WHERE GRP_ID = 1"},
      {"UPDATE RPTGRP SET GRP_DATE = GRP_DATE + 1 WHERE GRP_ID = 1"},
      {"UPDATE RPTGRP SET FLDR_ID = 8 WHERE GRP_ID = 1"},
      {"DELETE FROM RPTGRP WHERE GRP_ID = 1"},
  };
  for (const Case& c : cases) {
    // Each case loads the dashboard, changes the repository behind its back and expects 2 from a
    // plain save. The save with overwrite then writes the loaded values back, so the next case
    // starts from them again.
    dashboard = admin_->getReportGroup(1);
    ASSERT_NE(dashboard, nullptr) << c.change;
    sql(c.change);
    EXPECT_EQ(dashboard->save(false), 2) << c.change;
    // The deleting case has no row left to overwrite. It must stay last in the table, because no
    // later case could load dashboard 1.
    if (std::string(c.change).rfind("DELETE", 0) != 0) { EXPECT_EQ(dashboard->save(true), 0) << c.change; }
    dashboard->release();
  }
}

}  // namespace
