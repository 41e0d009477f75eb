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

int MonObjectCore::fail(const VqbString& text) {
  lastError_ = text;
  session()->setLastError(text);
  return MON_SAVE_FAILED;
}

int MonObjectCore::failFromRepository() { return fail(repository()->getLastError()); }

int MonSavedObject::saveObject(bool overwrite) {
  if (id_ != -1 && !changed()) return saveChildren() ? MON_SAVE_OK : failFromRepository();
  if (id_ == -1) {
    if (insertWhenNew()) {
      int id = -1;
      if (!insertRow(&id)) return failFromRepository();
      id_ = id;
      remember();
    }
  } else if (overwrite) {
    if (!updateRow()) return failFromRepository();
    remember();
  } else {
    Transaction transaction(repository());
    if (!transaction.begin()) return failFromRepository();
    switch (compareStored()) {
      case MON_STORED_SAME:
        break;
      case MON_STORED_CHANGED:
      case MON_STORED_GONE:
        return MON_SAVE_CONFLICT;
      case MON_STORED_FAILED: {
        VqbString text = repository()->getLastError();
        transaction.rollback();
        return fail(text);
      }
    }
    if (!updateRow()) {
      VqbString text = repository()->getLastError();
      transaction.rollback();
      return fail(text);
    }
    if (!transaction.commit()) return failFromRepository();
    remember();
  }
  return saveChildren() ? MON_SAVE_OK : failFromRepository();
}

int monReadOneRow(DmonCursor* cursor) {
  if (cursor == nullptr) return 2;
  int rc = cursor->next();
  if (rc != 1) {
    cursor->release();
    return rc == 2 ? 2 : 0;
  }
  return 1;
}
