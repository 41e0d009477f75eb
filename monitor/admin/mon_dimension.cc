/*
** Dimensions and execution sources. The resource manager writes on a
** connection of its own, so the repository transaction of a dimension's
** save does not cover its writes: a new dimension whose membership of a
** dashboard cannot be written is deleted again (with the memberships
** already written) before the save fails. A successful dimension save
** remembers what it wrote, so that the next save of the same object
** checks against it.
*/
#include "mon_dimension.h"

#include "mon_admin.h"

/* What a new dimension is made member of every dashboard with. */
#define DIM_MEMBER_THRESHOLD 1
#define DIM_MEMBER_WEIGHT 1.0

/* ---- dimensions ---- */

bool DmonDimensionImpl::initNew() {
  id_ = -1;
  head_.folder = 0;
  head_.uuid = monNewUuid();
  head_.editUser = getOsUserName();
  return true;
}

bool DmonDimensionImpl::load(int id) {
  id_ = id;
  head_.folder = -1;
  head_.editUser = getOsUserName();
  DmonCursor* cursor = repository()->listDimensionRows(id, VqbString(""));
  if (!readStoredResource(cursor, "Dimension", id)) return false;
  head_.read(cursor);
  cursor->release();
  return true;
}

int DmonDimensionImpl::insertNew() {
  Transaction transaction(repository());
  if (!transaction.begin()) return failFromRepository();
  MonitorRepository* repo = repository();
  int id = -1;
  if (!repo->insertDimension(head_.name, head_.description, head_.editUser, head_.uuid, head_.folder, &id)) return transaction.fail(this);
  DmonCursor* dashboards = admin_->listReportGroups(-1);
  bool ok = dashboards != nullptr;
  int next = 0;
  while (ok && (next = dashboards->next()) == 1)
    ok = repo->insertReportGroupMember(dashboards->getInt(0), id, DIM_MEMBER_THRESHOLD, VqbReal(DIM_MEMBER_WEIGHT));
  if (dashboards != nullptr) dashboards->release();
  if (next == 2) ok = false;
  if (!ok) {
    VqbString text = repo->getLastError();
    transaction.rollback();
    repo->deleteDimension(id, 0, 0);
    return fail(text);
  }
  if (!transaction.commit()) {
    VqbString text = repo->getLastError();
    repo->deleteDimension(id, 0, 0);
    return fail(text);
  }
  id_ = id;
  return MON_SAVE_OK;
}

int DmonDimensionImpl::save(bool overwrite) {
  if (id_ == -1) {
    int rc = insertNew();
    if (rc != MON_SAVE_OK) return rc;
  } else {
    Transaction transaction(repository());
    if (!overwrite) {
      if (!transaction.begin()) return failFromRepository();
      MonStoredRow stored = compareResourceRow(repository()->listDimensionRows(id_, VqbString("")), head_);
      if (stored == MON_STORED_FAILED) return transaction.fail(this);
      if (stored != MON_STORED_SAME) return MON_SAVE_CONFLICT;
    }
    if (!repository()->updateDimension(id_, head_.name, head_.description, head_.editUser, head_.folder)) return transaction.fail(this);
    if (!overwrite && !transaction.commit()) return failFromRepository();
  }
  head_.rememberedName = head_.name;
  head_.rememberedDescription = head_.description;
  head_.rememberedFolder = head_.folder;
  return MON_SAVE_OK;
}

/* ---- execution sources ---- */

bool DmonExecSourceImpl::initNew() {
  id_ = -1;
  uuid_ = monNewUuid();
  folder_ = 0;
  return true;
}

bool DmonExecSourceImpl::load(int id) {
  DmonCursor* cursor = repository()->listExecSources(id);
  if (!readStoredRow(cursor, 1095, id)) return false;
  id_ = id;
  description_ = rememberedDescription_ = cursor->getString(0);
  name_ = rememberedName_ = cursor->getString(2);
  cursor->release();
  return true;
}

bool DmonExecSourceImpl::changed() {
  return monTextChanged(description_, rememberedDescription_) || monTextChanged(name_, rememberedName_);
}

MonStoredRow DmonExecSourceImpl::compareStored() {
  DmonCursor* cursor = repository()->listExecSources(id_);
  int rc = monReadOneRow(cursor);
  if (rc != 1) return rc == 0 ? MON_STORED_GONE : MON_STORED_FAILED;
  bool same = !monTextChanged(cursor->getString(0), rememberedDescription_) &&
              !monTextChanged(cursor->getString(2), rememberedName_);
  cursor->release();
  return same ? MON_STORED_SAME : MON_STORED_CHANGED;
}

bool DmonExecSourceImpl::updateRow() {
  return repository()->updateExecSource(id_, description_, name_, getOsUserName());
}

bool DmonExecSourceImpl::insertRow(int* id) {
  return repository()->insertExecSource(folder_, uuid_, getOsUserName(), description_, name_, id);
}

void DmonExecSourceImpl::remember() {
  rememberedDescription_ = description_;
  rememberedName_ = name_;
}
