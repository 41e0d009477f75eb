/*
** Fields and field sets. A field is keyed by its name, so its save checks
** the stored description and the name's owner itself instead of a row by
** id: it always runs in a transaction of its own, a rename to a taken name
** is a conflict unless overwrite is set (which then writes the row of that
** name), and a field deleted meanwhile is inserted again only with
** overwrite. A new field set is inserted by its first save even without a
** name, and its members are written under the new id.
*/
#include "mon_field.h"

#include <stdexcept>

#include "mon_admin.h"
#include "mon_session.h"

/* ---- fields ---- */

int DmonFieldImpl::readStoredDescription(const VqbString& name, VqbString* description) {
  DmonCursor* cursor = repository()->selectFieldDescription(name);
  int rc = monReadOneRow(cursor);
  if (rc == 1) {
    if (description != nullptr) *description = cursor->getString(0);
    cursor->release();
  }
  return rc;
}

bool DmonFieldImpl::load(const VqbString& name) {
  name_ = rememberedName_ = name;
  if (name.isNull()) return true;
  VqbString stored;
  /* No stored name holds a NUL (setName refuses one): the lookup, bound as
  ** a C text, would find the name cut at it. */
  int found = monHasNul(name) ? 0 : readStoredDescription(name, &stored);
  switch (found) {
    case 1:
      description_ = rememberedDescription_ = stored;
      return true;
    case 0:
      failWithMessage(1023, name);
      return false;
    default:
      failFromRepository();
      return false;
  }
}

bool DmonFieldImpl::setName(const VqbString& name) {
  if (name.charLength() > MON_FIELD_NAME_MAX) {
    failWithMessage(1820);
    return false;
  }
  if (monHasNul(name)) {
    failWithMessage(1821);
    return false;
  }
  name_ = name;
  return true;
}

int DmonFieldImpl::save(bool overwrite) {
  if (name_.isNull()) return failWithMessage(304);
  if (!monTextChanged(name_, rememberedName_) && !monTextChanged(description_, rememberedDescription_))
    return MON_SAVE_OK;
  VqbString trimmed = name_;
  if (trimmed.trim().isEmpty()) return failWithMessage(304);

  Transaction transaction(repository());
  if (!transaction.begin()) return failFromRepository();
  auto failed = [&]() { return transaction.fail(this); };
  bool insert = false;
  VqbString oldName = rememberedName_;
  if (rememberedName_.isNull()) {
    int rc = readStoredDescription(name_, nullptr);
    if (rc == 2) return failed();
    if (rc == 0) {
      insert = true;
    } else if (overwrite) {
      oldName = name_;
    } else {
      return MON_SAVE_CONFLICT;
    }
  } else {
    VqbString stored;
    int rc = readStoredDescription(rememberedName_, &stored);
    if (rc == 2) return failed();
    if (rc == 0) {
      if (!overwrite) return MON_SAVE_CONFLICT;
      insert = true;
    } else if (monTextChanged(name_, rememberedName_)) {
      int taken = readStoredDescription(name_, nullptr);
      if (taken == 2) return failed();
      if (taken == 1) {
        if (!overwrite) return MON_SAVE_CONFLICT;
        oldName = name_;
      }
    } else if (!overwrite && monTextChanged(stored, rememberedDescription_)) {
      return MON_SAVE_CONFLICT;
    }
  }
  bool written = insert ? repository()->insertField(name_, description_)
                        : repository()->updateField(oldName, name_, description_);
  if (!written) return failed();
  if (!transaction.commit()) return failFromRepository();
  rememberedName_ = name_;
  rememberedDescription_ = description_;
  return MON_SAVE_OK;
}

/* ---- field sets ---- */

bool DmonFieldSetImpl::load(int id) {
  DmonCursor* cursor = repository()->listFieldSets(id);
  if (!readStoredRow(cursor, 1357, id)) return false;
  id_ = id;
  name_ = rememberedName_ = cursor->getString(1);
  cursor->release();
  fields_.clear();
  return readRows(repository()->listFieldsOfFieldSet(id), [&](DmonCursor* c) { fields_.push_back(c->getString(0)); });
}

VqbString DmonFieldSetImpl::getFieldAt(int index) {
  if (index < 0 || (size_t)index >= fields_.size())
    throw std::out_of_range("field index outside the field set");
  return fields_[(size_t)index];
}

MonStoredRow DmonFieldSetImpl::compareStored() {
  DmonCursor* cursor = repository()->listFieldSets(id_);
  int rc = monReadOneRow(cursor);
  if (rc != 1) return rc == 0 ? MON_STORED_GONE : MON_STORED_FAILED;
  bool same = !monTextChanged(cursor->getString(1), rememberedName_);
  cursor->release();
  return same ? MON_STORED_SAME : MON_STORED_CHANGED;
}

bool DmonFieldSetImpl::updateRow() { return repository()->updateFieldSet(id_, name_); }

bool DmonFieldSetImpl::insertRow(int* id) { return repository()->insertFieldSet(name_, id); }

bool DmonFieldSetImpl::saveChildren() { return repository()->replaceFieldSetMembers(id_, fields_); }
