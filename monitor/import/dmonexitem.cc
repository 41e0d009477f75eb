/*
** What every export item shares: its way to the two repositories through
** the owning export's sessions, the search-by-name check, the list-and-
** filter check with its in-memory cursor, and the field item, which makes
** no message of its own. Tested by dmonexitem_test.cc.
*/
#include "dmonexitem.h"

#include <new>

#include "dmonexportimpl.h"
#include "mon_memcursor.h"

// Without an owner, as after a reset, this gives null instead of reaching for a session, so
// callers test the result before using it.
DmonAdmin* DmonExItemCore::sourceAdmin() {
  return state_.owner == nullptr ? nullptr : state_.owner->getSourceSession()->getAdmin();
}

DmonAdmin* DmonExItemCore::targetAdmin() {
  return state_.owner == nullptr ? nullptr : state_.owner->getTargetSession()->getAdmin();
}

// Overwrites whatever text the item held; without an owner the text becomes empty.
void DmonExItemCore::takeTargetError() {
  state_.error = state_.owner == nullptr ? VqbString("") : state_.owner->getTargetSession()->getLastError();
}

void DmonExItemCore::takeSourceError() {
  state_.error = state_.owner == nullptr ? VqbString("") : state_.owner->getSourceSession()->getLastError();
}

bool DmonExItemCore::replaceExisting() { return state_.owner != nullptr && state_.owner->isReplaceExisting(); }

void DmonExItemCore::setMessage(int number, const char* file, int line) {
  state_.error = vqb_get_message(MON_IMPORT_COMPONENT, number, file, line);
}

// Always answers false, so a check can return it directly. The state and id are reset because rows
// read before the failure may already have recorded a conflict.
bool DmonExItemCore::queryFailed() {
  takeTargetError();
  /* a cursor that fails while it is read leaves no text in its session */
  if (state_.error.isEmpty()) state_.error = "The target repository could not be searched for a like object.";
  state_.state = 0;
  state_.existingId = -1;
  return false;
}

// next() gives 1 for a row and 2 for a read error; any other value means no like object was found.
// Only one row is ever read.
bool DmonExItemCore::checkFirstRow(DmonCursor* found, int idColumn, int message, const char* file, int line) {
  int step = found->next();
  bool clear = true;
  if (step == 1) {
    state_.existingId = found->getInt(idColumn);
    state_.state = 1;
    setMessage(message, file, line);
    clear = false;
  }
  found->release();
  return step == 2 ? queryFailed() : clear;
}

bool DmonExItemCore::checkListed(DmonCursor* listed, const VqbString& name, int message, const char* file,
                                 int line) {
  bool clear = true;
  int step;
  // Reads on after a match, so with rows (3, "A"), (5, "B"), (9, "A") and the name "A" existingId
  // ends as 9. A read error after a match still ends in queryFailed, which discards that match.
  while ((step = listed->next()) == 1) {
    if (!listed->getString(1).equals(name)) continue;
    setMessage(message, file, line);
    state_.existingId = listed->getInt(0);
    state_.state = 1;
    clear = false;
  }
  listed->release();
  return step == 2 ? queryFailed() : clear;
}

// Takes over the listed cursor and releases it on both paths, so the caller must not use it
// afterwards. It must not be null; findInTarget tests that first.
DmonCursor* DmonExItemCore::filterByName(DmonCursor* listed, const VqbString& name, const char* file,
                                         int viewLine) {
  DmonMemCursorImpl* out = new (std::nothrow) DmonMemCursorImpl();
  if (out == nullptr) {
    listed->release();
    state_.error = vqb_get_message("Monitor View", 29, file, viewLine);
    return nullptr;
  }
  int columns = listed->getColumnCount();
  out->setColumnCount(columns);
  for (int c = 0; c < columns; c++) out->addColumn(listed->getColumnName(c));
  while (listed->next() == 1) {
    if (!listed->getString(1).equals(name)) continue;
    for (int c = 0; c < columns; c++) out->addValue(listed->getValue(c));
  }
  listed->release();
  return out;
}

/* ---- the field item ---- */

bool DmonFieldExImpl::init(DmonExportImpl* owner, const VqbString& name) {
  if (field_ != nullptr) field_->release();
  field_ = nullptr;
  state_.reset();
  // Must follow the reset, which clears the owner, and precede sourceAdmin, which reads it.
  state_.owner = owner;
  fieldName_ = name;
  DmonAdmin* source = sourceAdmin();
  field_ = source == nullptr ? nullptr : source->getField(name);
  return field_ != nullptr;
}

// Needs an init that succeeded, since field_ is used untested. A field of the same name in the
// target is updated whatever the replace switch says; otherwise one is created.
bool DmonFieldExImpl::copy() {
  DmonAdmin* target = targetAdmin();
  DmonField* copied = nullptr;
  if (target != nullptr) {
    copied = target->getField(field_->getName());
    if (copied == nullptr) copied = target->createField();
  }
  // The && chain stops at the first failure, so a null copied is never dereferenced and a
  // half-filled field is not saved. save answers 1 on failure.
  bool done = copied != nullptr && copied->setName(field_->getName()) &&
              copied->setDescription(field_->getDescription()) && copied->save(false) != 1;
  if (!done) {
    takeTargetError();
    if (copied != nullptr) copied->release();
    return false;
  }
  copied->release();
  return true;
}

// The item must come from new and must not be touched after this call.
void DmonFieldExImpl::destroy() {
  if (field_ != nullptr) field_->release();
  delete this;
}
