/*
** Custom metrics. A new metric is inserted by its first save even while
** its name and expressions are empty, so that its fields are written under
** a real id. The kind of a field is compared without regard to case:
** other programs write "i" and "o" too.
*/
#include "mon_custom_metric.h"

#include "mon_admin.h"

// The UUID is made here and not at the insert, so callers can read it before the first save;
// insertRow later stores this same value.
bool DmonCustomMetricImpl::initNew() {
  id_ = -1;
  uuid_ = monNewUuid();
  return true;
}

// Sets each text together with its remembered copy, so changed() is false right after loading. The
// members are touched only once the row has been found. The result is also false when the row was
// read but its fields could not be.
bool DmonCustomMetricImpl::load(int id) {
  DmonCursor* cursor = repository()->listCustomMetrics(id);
  if (!readStoredRow(cursor, 1356, id)) return false;
  id_ = id;
  name_ = rememberedName_ = cursor->getString(1);
  preExpression_ = rememberedPreExpression_ = cursor->getString(2);
  expression_ = rememberedExpression_ = cursor->getString(3);
  postExpression_ = rememberedPostExpression_ = cursor->getString(4);
  uuid_ = cursor->getString(5);
  cursor->release();

  // Loading again must replace the fields, not append to them.
  fields_.clear();
  return readRows(repository()->listCustomMetricFields(id),
                  [&](DmonCursor* c) { fields_.push_back({c->getString(0), c->getString(1)}); });
}

int DmonCustomMetricImpl::countOfKind(const char* kind) const {
  int count = 0;
  for (const auto& field : fields_)
    if (field.kind.compare(VqbString(kind), false) == 0) count++;
  return count;
}

// The index counts down on matching fields only. With (a, I), (b, O), (c, I), index 1 of "I"
// passes a, skips b and returns c.
VqbString DmonCustomMetricImpl::fieldOfKind(const char* kind, int index) const {
  if (index < 0) return VqbString("");
  for (const auto& field : fields_)
    if (field.kind.compare(VqbString(kind), false) == 0 && index-- == 0) return field.name;
  return VqbString("");
}

// Fields are left out: saveChildren rewrites them without needing a change here.
bool DmonCustomMetricImpl::changed() {
  return monTextChanged(name_, rememberedName_) || monTextChanged(expression_, rememberedExpression_) ||
         monTextChanged(preExpression_, rememberedPreExpression_) ||
         monTextChanged(postExpression_, rememberedPostExpression_);
}

// Compares the row with the remembered texts, not the current ones, so it detects changes made by
// others and not this object's own edits. A differing UUID is taken over and does not count as a
// change.
MonStoredRow DmonCustomMetricImpl::compareStored() {
  DmonCursor* cursor = repository()->listCustomMetrics(id_);
  int rc = monReadOneRow(cursor);
  if (rc != 1) return rc == 0 ? MON_STORED_GONE : MON_STORED_FAILED;
  bool same = !monTextChanged(cursor->getString(1), rememberedName_) &&
              !monTextChanged(cursor->getString(2), rememberedPreExpression_) &&
              !monTextChanged(cursor->getString(4), rememberedPostExpression_) &&
              !monTextChanged(cursor->getString(3), rememberedExpression_);
  uuid_ = cursor->getString(5);
  cursor->release();
  return same ? MON_STORED_SAME : MON_STORED_CHANGED;
}

bool DmonCustomMetricImpl::updateRow() {
  return repository()->updateCustomMetric(id_, name_, preExpression_, expression_, postExpression_);
}

bool DmonCustomMetricImpl::insertRow(int* id) {
  return repository()->insertCustomMetric(name_, preExpression_, expression_, postExpression_, uuid_, id);
}

// Makes the current texts the base for the next comparison; without it, the object's own last
// write would look like somebody else's.
void DmonCustomMetricImpl::remember() {
  rememberedName_ = name_;
  rememberedPreExpression_ = preExpression_;
  rememberedExpression_ = expression_;
  rememberedPostExpression_ = postExpression_;
}

// The rows are keyed by id_, so the metric must have its real id by now.
bool DmonCustomMetricImpl::saveFields() { return repository()->replaceCustomMetricFields(id_, fields_); }
