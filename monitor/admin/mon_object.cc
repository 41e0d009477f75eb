/*
** The common head of the monitoring objects and their save protocol. Every
** repository failure rolls back what the save began, copies the
** repository's text to the object and the session, and answers 1; a
** conflict answers 2 and sets no text.
*/
#include "mon_object.h"

#include "mon_admin.h"
#include "mon_session.h"

MonObjectCore::MonObjectCore(DmonAdminImpl* admin) : admin_(admin) {}

MonitorRepository* MonObjectCore::repository() const { return admin_->repository(); }

DmonSessionImpl* MonObjectCore::session() const { return admin_->session(); }

// The constant result lets a failing save return this call directly.
int MonObjectCore::fail(const VqbString& text) {
  lastError_ = text;
  session()->setLastError(text);
  return MON_SAVE_FAILED;
}

int MonObjectCore::failFromRepository() { return fail(repository()->getLastError()); }

// On true the cursor stays open and the caller must release it; on false monReadOneRow has already
// done so.
bool MonObjectCore::readStoredRow(DmonCursor* cursor, int notFound, int id) {
  int rc = monReadOneRow(cursor);
  if (rc == 1) return true;
  if (rc == 0)
    failWithMessage(notFound, VqbString().assignInt(id));
  else
    failFromRepository();
  return false;
}

bool MonObjectCore::readStoredResource(DmonCursor* cursor, const char* kind, int id) {
  int rc = monReadOneRow(cursor);
  if (rc == 1) return true;
  if (rc == 0) {
    VqbString uuid;
    failWithMessage(1779, VqbString(kind), VqbString().assignInt(id), VqbString("Repository"),
                    repository()->getRepositoryUuid(uuid));
  } else {
    failFromRepository();
  }
  return false;
}

// Current and remembered values start equal, so a loaded object counts as unchanged until a setter
// alters it. The cursor stays with the caller.
void MonResourceHead::read(DmonCursor* cursor) {
  name = rememberedName = cursor->getString(MON_RESOURCE_COL_NAME);
  description = rememberedDescription = cursor->getString(MON_RESOURCE_COL_DESCRIPTION);
  uuid = cursor->getString(MON_RESOURCE_COL_UUID);
  createDate = VqbDate(cursor->getDouble(MON_RESOURCE_COL_CREATE_DATE));
  editDate = VqbDate(cursor->getDouble(MON_RESOURCE_COL_EDIT_DATE));
  folder = rememberedFolder = cursor->getInt(MON_RESOURCE_COL_FOLDER);
}

MonStoredRow MonObjectCore::compareResourceRow(DmonCursor* cursor, const MonResourceHead& head) {
  int rc = monReadOneRow(cursor);
  // No error text is set here; the caller takes the repository's when the read failed.
  if (rc != 1) return rc == 0 ? MON_STORED_GONE : MON_STORED_FAILED;
  bool same = !monTextChanged(cursor->getString(MON_RESOURCE_COL_NAME), head.rememberedName) &&
              !monTextChanged(cursor->getString(MON_RESOURCE_COL_DESCRIPTION), head.rememberedDescription) &&
              cursor->getInt(MON_RESOURCE_COL_FOLDER) == head.rememberedFolder;
  // The columns are compared before the release, which ends the use of the row. Unlike the load
  // helpers, this method finishes with the cursor itself.
  cursor->release();
  return same ? MON_STORED_SAME : MON_STORED_CHANGED;
}

void MonObjectCore::markCallerRollback() {
  /* An inner level rolled back marks the outer one; at depth 0 this is an
  ** empty transaction of its own. */
  if (repository()->beginTransaction()) repository()->endTransaction(false);
}

VqbString monNewUuid() {
  VqbString uuid;
  if (!vqbGetUUID(&uuid)) uuid = "";
  return uuid;
}

int MonSavedObject::saveObject(bool overwrite) {
  // A stored object whose main values are unchanged needs no comparison, so changes made elsewhere
  // to its row go unnoticed here.
  if (id_ != -1 && !changed()) return saveChildren() ? MON_SAVE_OK : failFromRepository();
  if (id_ == -1) {
    if (insertWhenNew()) {
      int id = -1;
      if (!insertRow(&id)) return failFromRepository();
      // Id and remembered values are taken before the child lists are written. If those fail, the
      // next save finds a stored, unchanged object and writes only the lists instead of inserting
      // a second row.
      id_ = id;
      remember();
    }
  } else if (overwrite) {
    if (!updateRow()) {
      VqbString text = repository()->getLastError();
      if (marksCallerOnFailedUpdate()) markCallerRollback();
      return fail(text);
    }
    remember();
  } else {
    // Comparison and update share one transaction. Each return before the commit, the conflict
    // included, rolls it back through the destructor at the latest.
    Transaction transaction(repository());
    if (!transaction.begin()) return failFromRepository();
    switch (compareStored()) {
      case MON_STORED_SAME:
        break;
      case MON_STORED_CHANGED:
      case MON_STORED_GONE:
        return MON_SAVE_CONFLICT;
      case MON_STORED_FAILED:
        return transaction.fail(this);
    }
    if (!updateRow()) return transaction.fail(this);
    if (!transaction.commit()) return failFromRepository();
    // Remembered only after the commit: if that fails, the object still counts as changed and the
    // next save compares again.
    remember();
  }
  // The child lists are written after the transaction has ended, since they are not part of it.
  return saveChildren() ? MON_SAVE_OK : failFromRepository();
}

int monReadOneRow(DmonCursor* cursor) {
  if (cursor == nullptr) return 2;
  int rc = cursor->next();
  // On any result but 1 the cursor is released here, so callers must not touch it again. Results
  // other than 1 and 2 count as no row.
  if (rc != 1) {
    cursor->release();
    return rc == 2 ? 2 : 0;
  }
  return 1;
}
