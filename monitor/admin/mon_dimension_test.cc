/* Tests of dimensions and execution sources: memberships of every
** dashboard, their failure, repeated saves, taken names, and what a loaded
** execution source reports. */
#include <string>
#include <vector>

#include "mon_admin_fixture_test.h"

namespace {

using V = std::vector<std::string>;

using Dimension = AdminFile;

/* A new dimension named name, saved: the save's result; its id in *id. */
int saveDimension(DmonAdmin* admin, const char* name, int* id) {
  // Nothing is stored until save, which goes through the insert path because a created dimension
  // starts with id -1. The caller gets the plain save result: 0 for success, 1 for a failure, 2
  // for a conflict.
  DmonDimension* d = admin->createDimension();
  d->setName(VqbString(name));
  d->setDescription(VqbString("about it"));
  int rc = d->save(false);
  *id = d->getId();
  // The id has to be read before this, because release deletes the object. After a failed insert
  // it is still -1, since the object takes its id only once the commit has succeeded.
  d->release();
  return rc;
}

TEST_F(Dimension, ANewDimensionJoinsEveryDashboard) {
  // These two join dashboard 1, which the fixture's repository already holds, so three memberships
  // are expected, each with threshold 1 and weight 1.0.
  sql("INSERT INTO RPTGRP(GRP_ID, GRP_NAME) VALUES(20, 'second'), (30, 'third')");
  int id = -1;
  ASSERT_EQ(saveDimension(admin_, "Fresh", &id), 0) << session_->getLastError().c_str();
  std::string d = std::to_string(id);
  EXPECT_EQ(rows("SELECT GRP_ID, THR_ID, WGHT FROM RGMEMB WHERE DIM_ID = " + d + " ORDER BY GRP_ID"),
            (V{"1|1|1.0", "20|1|1.0", "30|1|1.0"}));
  // With no dashboards left the member loop ends at once. That counts as success, so the dimension
  // is stored without memberships.
  sql("DELETE FROM RGMEMB; DELETE FROM RPTGRP");
  ASSERT_EQ(saveDimension(admin_, "Alone", &id), 0) << session_->getLastError().c_str();
  EXPECT_EQ(rows("SELECT COUNT(*) FROM RGMEMB"), V{"0"});
}

TEST_F(Dimension, AFailedMembershipTakesTheDimensionBack) {
  sql("INSERT INTO RPTGRP(GRP_ID, GRP_NAME) VALUES(20, 'second'), (30, 'third')");
  // The trigger refuses just the membership of dashboard 20, so the failure comes after the
  // dimension's own row has been inserted.
  sql("CREATE TRIGGER refuse BEFORE INSERT ON RGMEMB WHEN NEW.GRP_ID = 20 BEGIN SELECT RAISE(ABORT, 'refused'); END");
  // The full contents of both tables are kept, so a leftover row of the dimension or of a
  // membership would show in the comparison below.
  V dimensions = rows("SELECT * FROM DIMENS"), members = rows("SELECT * FROM RGMEMB");
  int id = -1;
  EXPECT_EQ(saveDimension(admin_, "Doomed", &id), 1);
  EXPECT_EQ(id, -1);
  // The trigger's own text arrives here because the insert copies the repository's error before it
  // rolls back and deletes the dimension.
  EXPECT_NE(session_->getLastError().str().find("refused"), std::string::npos) << session_->getLastError().c_str();
  EXPECT_EQ(rows("SELECT * FROM DIMENS"), dimensions);
  EXPECT_EQ(rows("SELECT * FROM RGMEMB"), members);
}

TEST_F(Dimension, StoredDimensionsAreUpdatedAndCheckedAgainstTheirLastSave) {
  int id = -1;
  ASSERT_EQ(saveDimension(admin_, "Mine", &id), 0);
  DmonDimension* d = admin_->getDimension(id);
  ASSERT_NE(d, nullptr) << session_->getLastError().c_str();
  EXPECT_EQ(d->getName().str(), "Mine");
  EXPECT_EQ(d->getDescription().str(), "about it");
  // A dimension accepts a folder and drops it: the call returns true and the folder stays 0.
  EXPECT_TRUE(d->setFolderId(7));
  EXPECT_EQ(d->getFolderId(), 0);
  d->setDescription(VqbString("first"));
  EXPECT_EQ(d->save(false), 0);
  d->setDescription(VqbString("second"));
  // This second save uses the same object without a reload. It passes only because the first save
  // remembered "first" as the stored description; checked against the loaded "about it" it would
  // be a conflict.
  EXPECT_EQ(d->save(false), 0);
  EXPECT_EQ(rows("SELECT DIM_DESC FROM DIMENS WHERE DIM_ID = " + std::to_string(id)), V{"second"});
  sql("UPDATE DIMENS SET DIM_NAME = 'Theirs' WHERE DIM_ID = " + std::to_string(id));
  d->setDescription(VqbString("third"));
  EXPECT_EQ(d->save(false), 2);
  // Overwrite skips the comparison and writes every text the object holds, so the name goes back
  // to "Mine" although only the description was set.
  EXPECT_EQ(d->save(true), 0);
  EXPECT_EQ(rows("SELECT DIM_NAME, DIM_DESC FROM DIMENS WHERE DIM_ID = " + std::to_string(id)), V{"Mine|third"});
  d->release();
}

TEST_F(Dimension, TakenNamesAreRefused) {
  int id = -1;
  ASSERT_EQ(saveDimension(admin_, "Taken", &id), 0);
  int other = -1;
  EXPECT_EQ(saveDimension(admin_, "Taken", &other), 1);
  EXPECT_TRUE(errorIs("Monitor Repository", 1211)) << session_->getLastError().c_str();
}

using ExecSource = AdminFile;

TEST_F(ExecSource, NewSourcesAreInsertedOnlyWithAText) {
  DmonExecSource* s = admin_->createExecSource(6);
  // A new source without texts counts as unchanged, so save reports success, inserts nothing and
  // leaves the id at -1.
  EXPECT_EQ(s->save(false), 0);
  EXPECT_EQ(s->getId(), -1);
  EXPECT_EQ(rows("SELECT COUNT(*) FROM EXSRC"), V{"0"});
  s->setName(VqbString("nightly"));
  s->setDescription(VqbString("the night run"));
  ASSERT_EQ(s->save(false), 0) << s->getLastError().c_str();
  int id = s->getId();
  std::string uuid = s->getUuid().str();
  s->release();
  EXPECT_EQ(rows("SELECT ES_NAME, ES_DESC, ES_UUID, FLDR_ID FROM EXSRC"), V{"nightly|the night run|" + uuid + "|6"});

  s = admin_->getExecSource(id);
  ASSERT_NE(s, nullptr) << session_->getLastError().c_str();
  EXPECT_EQ(s->getName().str(), "nightly");
  // The row holds folder 6 and a UUID, but load reads only the two texts, so the object still
  // shows its initial 0 and empty text.
  EXPECT_EQ(s->getFolderId(), 0);
  EXPECT_EQ(s->getUuid().str(), "");
  sql("UPDATE EXSRC SET ES_DESC = 'theirs'");
  // The new name makes the object count as changed; without it, save would have nothing to write.
  // The conflict then comes from the description, which no longer matches the remembered one.
  s->setName(VqbString("daily"));
  EXPECT_EQ(s->save(false), 2);
  EXPECT_EQ(s->save(true), 0);
  EXPECT_EQ(rows("SELECT ES_NAME, ES_DESC FROM EXSRC"), V{"daily|the night run"});
  s->release();

  /* Execution sources are not keyed by name: a second "daily" is stored. */
  DmonExecSource* twin = admin_->createExecSource2();
  twin->setName(VqbString("daily"));
  EXPECT_EQ(twin->save(false), 0);
  EXPECT_EQ(rows("SELECT COUNT(*) FROM EXSRC WHERE ES_NAME = 'daily'"), V{"2"});
  twin->release();
}

}  // namespace
