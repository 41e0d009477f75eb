/*
** Dashboards. The resource manager writes on a connection of its own, so
** the repository transaction a save begins does not cover the manager's
** writes: a new dashboard whose members cannot all be written is deleted
** again (with the members already written) before the save fails, and a
** failed save of a stored dashboard leaves the manager's rows as far as
** they got. A save with overwrite begins no transaction; its failure marks
** a transaction the caller holds to roll back.
*/
#include "mon_report_group.h"

#include <new>

#include "mon_admin.h"

/* The columns of MonitorRepository::selectReportGroup. */
enum { RG_COL_NAME = 1, RG_COL_DESCRIPTION = 2, RG_COL_INTERVALS = 3, RG_COL_HOURS = 4, RG_COL_THRESHOLD = 5,
       RG_COL_DATE = 6, RG_COL_FOLDER = 12 };
/* The columns of MonitorRepository::listReportGroupMembers. */
enum { RG_MEMBER_COL_DIMENSION = 0, RG_MEMBER_COL_THRESHOLD = 2, RG_MEMBER_COL_WEIGHT = 3 };
/* The columns of MonitorRepository::listDimensionRows. */
enum { RG_DIMENSION_COL_ID = 0 };

// The new date is printed as text and read back by assign. For example, 2027-06-30 10:11:12 gives
// 2028-06-30 10:11:12, with milliseconds carried along.
VqbDate monDateOneYearAhead(const VqbDate& from) {
  int day = from.day();
  // The year after a leap year is never a leap year, so every 29 February must move: 2028-02-29
  // becomes 2029-02-28. Without this the stamp would name a day that does not exist.
  if (from.month() == 2 && day == 29) day = 28;
  char stamp[64];
  snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d.%03d", from.year() + 1, from.month(), day,
           from.hour(), from.minute(), from.second(), from.millisecond());
  // Starting from a copy means that a stamp assign does not take leaves the original date as the
  // result. That is how 9999-05-01, whose stamp would carry the year 10000, comes back as it was.
  VqbDate ahead = from;
  ahead.assign(stamp);
  return ahead;
}

MonOwned<DmonThresholdImpl> DmonReportGroupImpl::loadThreshold(int id) {
  MonOwned<DmonThresholdImpl> threshold(new (std::nothrow) DmonThresholdImpl(admin_));
  if (!threshold) {
    lastError_ = vqb_get_message(MON_ADMIN_COMPONENT, 530, __FILE__, __LINE__);
    return nullptr;
  }
  if (!threshold->load(id)) {
    // The text is copied now because the threshold object, and its own last error, go away when
    // this function returns.
    lastError_ = threshold->getLastError();
    return nullptr;
  }
  return threshold;
}

// The member is built in a local and appended only after both loads succeed, so a failure here
// never leaves a half-loaded member in members_. The caller finds the reason in lastError_.
bool DmonReportGroupImpl::addMember(int dimension, int threshold, double weight) {
  ReportGroupMember member;
  member.weight = VqbReal(weight);
  member.dimensionId = dimension;
  member.thresholdId = threshold;
  member.dimension.reset(new (std::nothrow) DmonDimensionImpl(admin_));
  if (!member.dimension) {
    lastError_ = vqb_get_message(MON_ADMIN_COMPONENT, 530, __FILE__, __LINE__);
    return false;
  }
  if (!member.dimension->load(dimension)) {
    lastError_ = member.dimension->getLastError();
    return false;
  }
  member.threshold = loadThreshold(threshold);
  if (!member.threshold) return false;
  // The member owns its dimension and threshold, so it is moved into the list and the local is
  // empty afterwards.
  members_.push_back(std::move(member));
  return true;
}

template <class Add>
bool DmonReportGroupImpl::addMembers(DmonCursor* rows, Add add) {
  // Taking ownership first releases the cursor on every way out, including an early return when
  // add fails.
  MonOwned<DmonCursor> hold(rows);
  int next;
  // next gives 1 for a row and 2 for a failed read; another value ends the rows. When add returns
  // false it has already set lastError_, so nothing is set here.
  while ((next = rows->next()) == 1)
    if (!add(rows)) return false;
  if (next == 2) {
    lastError_ = repository()->getLastError();
    return false;
  }
  // The snapshot is taken only once the whole read has succeeded. It appends, so callers must
  // clear members_ and rememberedMembers_ first, as initNew and load do, or entries would be
  // doubled.
  for (const ReportGroupMember& m : members_)
    rememberedMembers_.push_back({m.dimensionId, m.thresholdId, m.weight.value()});
  return true;
}

bool DmonReportGroupImpl::initNew() {
  // An id of -1 marks a dashboard not stored yet; save picks insertNew by it.
  id_ = -1;
  intervals_ = rememberedIntervals_ = MON_DASHBOARD_INTERVALS;
  hours_ = rememberedHours_ = MON_DASHBOARD_HOURS;
  folder_ = rememberedFolder_ = 0;
  editUser_ = getOsUserName();
  date_ = monDateOneYearAhead(VqbDate());
  members_.clear();
  rememberedMembers_.clear();
  // The default threshold must exist in the repository. If it does not load, a new dashboard
  // cannot be made at all, and no member is tried.
  threshold_ = loadThreshold(MON_DASHBOARD_THRESHOLD);
  if (!threshold_) return false;
  DmonCursor* dimensions = repository()->listDimensionRows(-1, VqbString(""));
  if (dimensions == nullptr) {
    lastError_ = repository()->getLastError();
    return false;
  }
  // Each member loads a threshold object of its own although all use the same id, so replacing the
  // threshold of one member leaves the others alone.
  return addMembers(dimensions, [this](DmonCursor* row) {
    return addMember(row->getInt(RG_DIMENSION_COL_ID), MON_DASHBOARD_THRESHOLD, 1.0);
  });
}

bool DmonReportGroupImpl::load(int id) {
  id_ = id;
  editUser_ = getOsUserName();
  // Emptying everything first makes a repeated load start afresh instead of appending to the
  // members of the previous one.
  threshold_.reset();
  members_.clear();
  rememberedMembers_.clear();
  DmonCursor* cursor = repository()->selectReportGroup(id, VqbString(""));
  if (!readStoredResource(cursor, "Dashboard", id)) return false;
  // Each stored value goes into a current and a remembered field. The setters change the current
  // one only, which lets compareStored tell an edit made elsewhere from the caller's own.
  name_ = rememberedName_ = cursor->getString(RG_COL_NAME);
  description_ = rememberedDescription_ = cursor->getString(RG_COL_DESCRIPTION);
  intervals_ = rememberedIntervals_ = cursor->getInt(RG_COL_INTERVALS);
  hours_ = rememberedHours_ = cursor->getInt(RG_COL_HOURS);
  rememberedThreshold_ = cursor->getInt(RG_COL_THRESHOLD);
  rememberedDate_ = cursor->getDouble(RG_COL_DATE);
  date_ = VqbDate(rememberedDate_);
  folder_ = rememberedFolder_ = cursor->getInt(RG_COL_FOLDER);
  // The row is finished with before the threshold and the members are read; all values needed from
  // it were copied above.
  cursor->release();

  threshold_ = loadThreshold(rememberedThreshold_);
  if (!threshold_) return false;
  DmonCursor* members = repository()->listReportGroupMembers(id, -1);
  if (members == nullptr) {
    lastError_ = repository()->getLastError();
    return false;
  }
  return addMembers(members, [this](DmonCursor* row) {
    return addMember(row->getInt(RG_MEMBER_COL_DIMENSION), row->getInt(RG_MEMBER_COL_THRESHOLD),
                     row->getDouble(RG_MEMBER_COL_WEIGHT));
  });
}

bool DmonReportGroupImpl::setThreshold(int threshold) {
  // The same id keeps the loaded object and reads nothing, so pointers from getThreshold stay
  // valid. After a failed call there is no object, and the same id is tried again.
  if (threshold_ && threshold_->getId() == threshold) return true;
  // The old object is dropped before the new one is loaded. If that load fails, the dashboard has
  // no threshold object and a save falls back to MON_DASHBOARD_THRESHOLD.
  threshold_.reset();
  threshold_ = loadThreshold(threshold);
  return (bool)threshold_;
}

// Valid indexes run from 0 to the member count less one. Testing for a negative index first means
// the cast to size_t never sees one. The result points into members_, so it must not be kept
// across a load.
ReportGroupMember* DmonReportGroupImpl::memberAt(int index) {
  if (index < 0 || (size_t)index >= members_.size()) {
    failWithMessage(1516);
    return nullptr;
  }
  return &members_[(size_t)index];
}

DmonDimension* DmonReportGroupImpl::getMemberDimension(int index) {
  ReportGroupMember* member = memberAt(index);
  return member == nullptr ? nullptr : member->dimension.get();
}

// The pointer stays owned by the member. It is dead once setMemberThreshold puts another threshold
// in its place, and it is null after such a call failed.
DmonThreshold* DmonReportGroupImpl::getMemberThreshold(int index) {
  ReportGroupMember* member = memberAt(index);
  return member == nullptr ? nullptr : member->threshold.get();
}

bool DmonReportGroupImpl::setMemberThreshold(int index, int threshold) {
  ReportGroupMember* member = memberAt(index);
  if (member == nullptr) return false;
  // Both tests are needed: after a failed load the id still names the old threshold but the object
  // is gone, and asking for that id again must load it.
  if (member->threshold && member->thresholdId == threshold) return true;
  member->threshold.reset();
  member->threshold = loadThreshold(threshold);
  if (!member->threshold) return false;
  // The id follows only a successful load. If a member with threshold 1 is set to 99 and 99 does
  // not load, thresholdId stays 1 and a save still writes 1.
  member->thresholdId = threshold;
  return true;
}

// A bad index gives 0.0, which can also be a real weight, so the last error is what tells them
// apart.
double DmonReportGroupImpl::getMemberWeight(int index) {
  ReportGroupMember* member = memberAt(index);
  return member == nullptr ? 0.0 : member->weight.value();
}

bool DmonReportGroupImpl::setMemberWeight(int index, double weight) {
  ReportGroupMember* member = memberAt(index);
  if (member == nullptr) return false;
  member->weight = VqbReal(weight);
  return true;
}

bool DmonReportGroupImpl::membersChangedInRepository() {
  DmonCursor* cursor = repository()->listReportGroupMembers(id_, -1);
  if (cursor == nullptr) {
    lastError_ = repository()->getLastError();
    return true;
  }
  MonOwned<DmonCursor> hold(cursor);
  int next;
  while ((next = cursor->next()) == 1) {
    int dimension = cursor->getInt(RG_MEMBER_COL_DIMENSION);
    int threshold = cursor->getInt(RG_MEMBER_COL_THRESHOLD);
    double weight = cursor->getDouble(RG_MEMBER_COL_WEIGHT);
    bool found = false;
    // Rows are matched by value, not by position, so the order in which the repository lists them
    // does not matter. The weight must be exactly equal.
    for (const RememberedMember& m : rememberedMembers_)
      if (m.dimensionId == dimension && m.thresholdId == threshold && m.weight == weight) found = true;
    if (!found) return true;
  }
  if (next == 2) {
    lastError_ = repository()->getLastError();
    return true;
  }
  return false;
}

// The stored row is held against the remembered values, not the current ones, so what the caller
// has set since the load is no conflict.
MonStoredRow DmonReportGroupImpl::compareStored() {
  DmonCursor* cursor = repository()->selectReportGroup(id_, VqbString(""));
  int rc = monReadOneRow(cursor);
  if (rc != 1) return rc == 0 ? MON_STORED_GONE : MON_STORED_FAILED;
  bool same = !monTextChanged(cursor->getString(RG_COL_NAME), rememberedName_) &&
              !monTextChanged(cursor->getString(RG_COL_DESCRIPTION), rememberedDescription_) &&
              cursor->getInt(RG_COL_INTERVALS) == rememberedIntervals_ &&
              cursor->getInt(RG_COL_HOURS) == rememberedHours_ &&
              cursor->getInt(RG_COL_THRESHOLD) == rememberedThreshold_ &&
              cursor->getInt(RG_COL_FOLDER) == rememberedFolder_ &&
              cursor->getDouble(RG_COL_DATE) == rememberedDate_;
  // The row's cursor is released before the member query opens another, and members are read only
  // if the row itself is unchanged.
  cursor->release();
  if (!same) return MON_STORED_CHANGED;
  return membersChangedInRepository() ? MON_STORED_CHANGED : MON_STORED_SAME;
}

int DmonReportGroupImpl::saveStored(bool overwrite) {
  MonitorRepository* repo = repository();
  Transaction transaction(repo);
  if (!overwrite) {
    if (!transaction.begin()) return failFromRepository();
    switch (compareStored()) {
      case MON_STORED_SAME:
        break;
      case MON_STORED_CHANGED:
      case MON_STORED_GONE:
        // A conflict returns before any write, and the caller's values stay in the object, so a
        // later save with overwrite can still store them.
        return MON_SAVE_CONFLICT;
      case MON_STORED_FAILED:
        return transaction.fail(this);
    }
  }
  int threshold = threshold_ ? threshold_->getId() : MON_DASHBOARD_THRESHOLD;
  bool ok = repo->updateReportGroup(id_, name_, description_, intervals_, hours_, threshold, date_, editUser_, folder_);
  // Each member is replaced by a delete and an insert under its dimension id. The first failure
  // clears ok, which ends the loop and skips the remaining writes.
  for (size_t m = 0; ok && m < members_.size(); m++) {
    const ReportGroupMember& member = members_[m];
    ok = repo->deleteReportGroupMember(id_, member.dimensionId) &&
         repo->insertReportGroupMember(id_, member.dimensionId, member.thresholdId, member.weight);
  }
  if (!ok) return transaction.failWrite(this, overwrite);
  if (!overwrite && !transaction.commit()) return failFromRepository();
  return MON_SAVE_OK;
}

int DmonReportGroupImpl::insertNew() {
  MonitorRepository* repo = repository();
  Transaction transaction(repo);
  if (!transaction.begin()) return failFromRepository();
  int threshold = threshold_ ? threshold_->getId() : MON_DASHBOARD_THRESHOLD;
  int id = -1;
  if (!repo->insertReportGroup(name_, description_, intervals_, hours_, threshold, date_, editUser_, monNewUuid(),
                               folder_, &id))
    return transaction.fail(this);
  bool ok = true;
  for (size_t m = 0; ok && m < members_.size(); m++)
    ok = repo->insertReportGroupMember(id, members_[m].dimensionId, members_[m].thresholdId, members_[m].weight);
  // A failed commit takes the same path as a failed member, so the dashboard row is removed in
  // both cases.
  if (ok) ok = transaction.commit();
  if (!ok) {
    // The text is taken before the rollback and the delete, since these are repository calls too
    // and could replace it.
    VqbString text = repo->getLastError();
    transaction.rollback();
    repo->deleteReportGroup(id, 0, 0);
    return fail(text);
  }
  // The id is taken over only when everything is stored. After a failure it stays -1, so another
  // save inserts again instead of updating a row that was deleted.
  id_ = id;
  return MON_SAVE_OK;
}

// For a new dashboard overwrite has no effect, because there is no stored row to compare with.
int DmonReportGroupImpl::save(bool overwrite) { return id_ == -1 ? insertNew() : saveStored(overwrite); }
