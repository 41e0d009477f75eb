/*
** The administration facade: five families of operations over the
** repository of its session. Create and get build an object and hand it
** over only when its preparation or load worked; list, find and delete
** forward to one repository operation; the catalogues are built in memory.
** The historic metric column names ("SM$field$metric" and
** "HSM$field$metric") are made and read here, and the field names of the
** "LOGREPOS" events of a rule are gathered from their "reposlog"
** documents.
*/
#include "mon_admin.h"

#include <vector>

#include "domxml.h"
#include "exprengine.h"
#include "mon_custom_metric.h"
#include "mon_dimension.h"
#include "mon_field.h"
#include "mon_memcursor.h"
#include "mon_object.h"
#include "mon_report_group.h"
#include "mon_rule.h"
#include "mon_session.h"
#include "mon_task.h"
#include "mon_threshold.h"
#include "monengine.h"

namespace {

/* The event code of the repository-log events. */
const char k_reposlog_code[] = "LOGREPOS";

// Order for the set of field names. Two names that differ in case alone are equal here, so of
// "Age" and "AGE" the set keeps the one inserted first.
bool foldLess(const VqbString& a, const VqbString& b) { return a.compare(b, false) < 0; }

}  // namespace

// Must run before any other operation, since session_ and repository_ are null until then. The
// repository pointer is taken once and not fetched again.
void DmonAdminImpl::init(DmonSessionImpl* session) {
  session_ = session;
  repository_ = session->getRepository();
}

// The session has to drop its pointer while the facade still exists, and the delete comes last, so
// nothing may touch a member after it. The destructor is protected, which makes this the way for
// outside callers to end the facade.
void DmonAdminImpl::destroy() {
  exp_clean(expressionEngine_);
  expressionEngine_ = nullptr;
  session_->forgetAdmin();
  delete this;
}

// The file and line in the message are those of this helper, the same for each caller, so the
// number is what tells the failures apart.
template <class... A>
void DmonAdminImpl::setMessage(int number, const A&... args) {
  session_->setLastError(vqb_get_message(MON_ADMIN_COMPONENT, number, __FILE__, __LINE__, args...));
}

// Takes over the new object. On failure its text is copied to the session first, because the
// object may be gone after the release; on success the caller gets the object and has to release
// it.
template <class T>
T* DmonAdminImpl::prepared(T* object) {
  if (!object->initNew()) {
    session_->setLastError(object->getLastError());
    object->release();
    return nullptr;
  }
  return object;
}

// Key is an int id for most kinds and a VqbString for fields. Ownership and the order of copying
// the error and releasing are as in prepared().
template <class T, class Key>
T* DmonAdminImpl::loaded(T* object, const Key& key) {
  if (!object->load(key)) {
    session_->setLastError(object->getLastError());
    object->release();
    return nullptr;
  }
  return object;
}

// A null cursor is the one sign of failure. On success the session's last error is left as it was,
// so a caller must look at the pointer before reading the text.
DmonCursor* DmonAdminImpl::passCursor(DmonCursor* cursor) {
  if (cursor == nullptr) session_->setLastError(repository_->getLastError());
  return cursor;
}

// The boolean twin of passCursor(): the repository's text is copied on false, and true leaves an
// older message in place.
bool DmonAdminImpl::passResult(bool ok) {
  if (!ok) session_->setLastError(repository_->getLastError());
  return ok;
}

/* ---- rules ---- */

DmonCursor* DmonAdminImpl::findRulesByName(const VqbString& name) {
  return passCursor(repository_->findRulesByName(name));
}
DmonCursor* DmonAdminImpl::listRulesOfRuleSet(int ruleSet) {
  return passCursor(repository_->listRulesOfRuleSet(ruleSet));
}
DmonCursor* DmonAdminImpl::listRulesOfField(const VqbString& field) {
  return passCursor(repository_->listRulesOfField(field));
}
DmonCursor* DmonAdminImpl::listRulesOfCustomMetric(int metric) {
  return passCursor(repository_->listRulesOfCustomMetric(metric));
}
DmonRule* DmonAdminImpl::createRule(int folder) {
  DmonRuleImpl* rule = prepared(new DmonRuleImpl(this));
  // The folder is set after the preparation worked, since on failure prepared() has already
  // released the rule and returned null.
  if (rule != nullptr) rule->setFolderId((unsigned int)folder);
  return rule;
}
bool DmonAdminImpl::deleteRule(int rule, bool force) { return passResult(repository_->deleteRule(rule, force)); }
DmonRule* DmonAdminImpl::getRule(int rule) { return loaded(new DmonRuleImpl(this), rule); }
DmonCursor* DmonAdminImpl::listFieldsOfRule(int rule) { return passCursor(repository_->listRuleFields(rule)); }
DmonCursor* DmonAdminImpl::getRuleDetails(int rule) { return passCursor(repository_->getRuleDetails(rule)); }

/* ---- fields and field sets ---- */

DmonCursor* DmonAdminImpl::listFieldsOfFieldSet(int fieldSet) {
  return passCursor(repository_->listFieldsOfFieldSet(fieldSet));
}

DmonField* DmonAdminImpl::createField() {
  DmonFieldImpl* field = new DmonFieldImpl(this);
  // A default-constructed name is loaded here in place of the initNew() step of the other create
  // operations. The result of the load is not looked at, so this operation does not return null.
  field->load(VqbString());
  return field;
}

DmonField* DmonAdminImpl::getField(const VqbString& name) {
  // A null name is turned into an empty one before the load, which keeps a get apart from
  // createField(), where the default-constructed name is passed on purpose.
  return loaded(new DmonFieldImpl(this), name.isNull() ? VqbString("") : name);
}

bool DmonAdminImpl::deleteField(const VqbString& name, bool force) {
  return passResult(repository_->deleteField(name, force));
}
// The caller gives no id, so -1 is passed in its place, as in listRuleSets(), listTasks() and
// listCustomMetrics().
DmonCursor* DmonAdminImpl::listFieldSets() { return passCursor(repository_->listFieldSets(-1)); }
DmonCursor* DmonAdminImpl::listFieldSetMembers(int fieldSet) {
  return passCursor(repository_->getFieldSetDetails(fieldSet));
}

DmonFieldSet* DmonAdminImpl::createFieldSet() { return prepared(new DmonFieldSetImpl(this)); }

DmonFieldSet* DmonAdminImpl::getFieldSet(int fieldSet) { return loaded(new DmonFieldSetImpl(this), fieldSet); }

bool DmonAdminImpl::deleteFieldSet(int fieldSet) { return passResult(repository_->deleteFieldSet(fieldSet)); }

/* ---- rule sets ---- */

DmonCursor* DmonAdminImpl::listRuleSets() { return passCursor(repository_->selectRuleSet(-1)); }
DmonCursor* DmonAdminImpl::listRuleSetMembers(int ruleSet) {
  return passCursor(repository_->getRuleSetDetails(ruleSet));
}
DmonRuleSet* DmonAdminImpl::createRuleSet() { return prepared(new DmonRuleSetImpl(this)); }
DmonRuleSet* DmonAdminImpl::getRuleSet(int ruleSet) { return loaded(new DmonRuleSetImpl(this), ruleSet); }
bool DmonAdminImpl::deleteRuleSet(int ruleSet) { return passResult(repository_->deleteRuleSet(ruleSet)); }

/* ---- tasks and events ---- */

DmonCursor* DmonAdminImpl::findTasksByName(const VqbString& name) {
  return passCursor(repository_->findTasksByName(name));
}
DmonCursor* DmonAdminImpl::listTasks() { return passCursor(repository_->listTasks(-1)); }
DmonCursor* DmonAdminImpl::listTasksOfRule(int rule) { return passCursor(repository_->listTasksOfRule(rule)); }
DmonCursor* DmonAdminImpl::listTasksOfField(const VqbString& field) {
  return passCursor(repository_->listTasksOfField(field));
}
DmonCursor* DmonAdminImpl::listTasksOfCustomMetric(int metric) {
  return passCursor(repository_->listTasksOfCustomMetric(metric));
}
DmonCursor* DmonAdminImpl::getTaskDetails(int task) { return passCursor(repository_->getTaskDetails(task)); }
DmonJob* DmonAdminImpl::createTask(int folder) {
  DmonJobImpl* task = prepared(new DmonJobImpl(this));
  if (task != nullptr) task->setFolderId(folder);
  return task;
}
DmonJob* DmonAdminImpl::getTask(int task) { return loaded(new DmonJobImpl(this), task); }
bool DmonAdminImpl::deleteTask(int task) { return passResult(repository_->deleteTask(task)); }
DmonCursor* DmonAdminImpl::listRulesOfTask(int task) { return passCursor(repository_->listRulesOfTask(task)); }
DmonCursor* DmonAdminImpl::listEventTypes() { return passCursor(repository_->listEventTypes()); }
DmonCursor* DmonAdminImpl::listTaskEvents(int task, int rule) {
  // The null is the event code: no code is asked for here, whereas listRepositoryLogFields()
  // passes "LOGREPOS" to the same operation.
  return passCursor(repository_->listTaskEvents(task, rule, nullptr));
}
bool DmonAdminImpl::findTaskIdByCode(const VqbString& code, int& task) {
  // The caller's reference is handed on as a pointer and filled by the repository, so task should
  // be read only after a true result.
  return passResult(repository_->findTaskIdByCode(code, &task));
}

/* ---- custom metrics ---- */

DmonCursor* DmonAdminImpl::findCustomMetricsByName(const VqbString& name) {
  return passCursor(repository_->findCustomMetricsByName(name));
}
DmonCursor* DmonAdminImpl::listCustomMetrics() { return passCursor(repository_->listCustomMetrics(-1)); }
DmonCursor* DmonAdminImpl::listCustomMetricsForRule(int rule) {
  return passCursor(repository_->listCustomMetricsOfRule(rule));
}
DmonCursor* DmonAdminImpl::getCustomMetricDetails(int metric) {
  return passCursor(repository_->getCustomMetricDetails(metric));
}
DmonCursor* DmonAdminImpl::listFieldMapForCustomMetricRule(int rule, int metric, int sequence) {
  // The repository takes the metric before the rule, the reverse of this method's own order. Both
  // are ints, so the compiler would not notice a swap.
  return passCursor(repository_->listCustomMetricFieldMap(metric, rule, sequence));
}
bool DmonAdminImpl::deleteCustomMetric(int metric, bool force) {
  return passResult(repository_->deleteCustomMetric(metric, force));
}
DmonCustomMetric* DmonAdminImpl::createCustomMetric() { return prepared(new DmonCustomMetricImpl(this)); }
DmonCustomMetric* DmonAdminImpl::getCustomMetric(int metric) {
  return loaded(new DmonCustomMetricImpl(this), metric);
}

/* ---- execution sources ---- */

DmonCursor* DmonAdminImpl::findExecSourcesByName(const VqbString& name) {
  return passCursor(repository_->findExecSourcesByName(name));
}
DmonCursor* DmonAdminImpl::listExecSources(int source) { return passCursor(repository_->listExecSources(source)); }
bool DmonAdminImpl::deleteExecSource(int source) { return passResult(repository_->deleteExecSource(source)); }
DmonExecSource* DmonAdminImpl::createExecSource(int folder) {
  DmonExecSourceImpl* source = prepared(new DmonExecSourceImpl(this));
  if (source != nullptr) source->setFolderId(folder);
  return source;
}
DmonExecSource* DmonAdminImpl::getExecSource(int source) {
  return loaded(new DmonExecSourceImpl(this), source);
}

/* ---- dashboards, dimensions and thresholds: their deletes leave their
** failure text in the repository only ---- */

DmonCursor* DmonAdminImpl::listReportGroups(int dashboard) {
  return passCursor(repository_->selectReportGroup(dashboard, VqbString("")));
}
DmonReportGroup* DmonAdminImpl::createReportGroup() { return prepared(new DmonReportGroupImpl(this)); }
DmonReportGroup* DmonAdminImpl::getReportGroup(int dashboard) {
  return loaded(new DmonReportGroupImpl(this), dashboard);
}
bool DmonAdminImpl::deleteReportGroup(int dashboard, int refuseInUse, int reserved) {
  // The result bypasses passResult(), so after a false the session's last error may still be that
  // of an earlier operation. The deletes of dimensions and thresholds work alike.
  return repository_->deleteReportGroup(dashboard, refuseInUse, reserved);
}
DmonCursor* DmonAdminImpl::listDimensions(int dimension) {
  return passCursor(repository_->listDimensionRows(dimension, VqbString("")));
}
DmonDimension* DmonAdminImpl::createDimension() { return prepared(new DmonDimensionImpl(this)); }
DmonDimension* DmonAdminImpl::getDimension(int dimension) {
  return loaded(new DmonDimensionImpl(this), dimension);
}
bool DmonAdminImpl::deleteDimension(int dimension, int refuseInUse, int reserved) {
  return repository_->deleteDimension(dimension, refuseInUse, reserved);
}
DmonCursor* DmonAdminImpl::listThresholds(int threshold) {
  return passCursor(repository_->selectThreshold(threshold, VqbString("")));
}
DmonThreshold* DmonAdminImpl::createThreshold() { return prepared(new DmonThresholdImpl(this)); }
DmonThreshold* DmonAdminImpl::getThreshold(int threshold) {
  return loaded(new DmonThresholdImpl(this), threshold);
}
bool DmonAdminImpl::deleteThreshold(int threshold, int refuseInUse, int reserved) {
  return repository_->deleteThreshold(threshold, refuseInUse, reserved);
}

/* ---- the standard-metric catalogue and the historic column names ---- */

DmonCursor* DmonAdminImpl::listStandardMetrics() {
  // The cursor is filled cell by cell, and the column count of 2 is what splits the cells into
  // rows. Each pass must therefore add a name and then a description, or none at all.
  DmonMemCursorImpl* cursor = new DmonMemCursorImpl();
  cursor->setColumnCount(2);
  cursor->addColumn(VqbString("NAME"));
  cursor->addColumn(VqbString("DESCRIPTION"));
  // The engine is created just to read its catalogue and is released before the cursor is handed
  // out.
  MEMain* engine = createMEMain(0);
  for (int i = 0; i < engine->getStandardMetricCount(); i++) {
    VqbString name(engine->getStandardMetricName(i));
    /* The median is computed for the historic tables but not offered. */
    if (name.equals(VqbString("MEDIAN"), false)) continue;
    // The name ends with this pass while the cursor lives on, hence the owning form of the cell.
    cursor->addValue(VqbDatavar::owning(name.c_str()));
    cursor->addValue(VqbDatavar::owning(engine->getStandardMetricDescription(i)));
  }
  engine->release();
  return cursor;
}

// Field AGE and metric MEAN give "SM$AGE$MEAN" and "HSM$AGE$MEAN". Neither part is checked against
// the repository or the catalogue. The outputs are overwritten while the inputs are still needed,
// so they must be different objects from field and metric.
void DmonAdminImpl::makeHistoricMetricColumnNames(const VqbString& field, const VqbString& metric,
                                                  VqbString& standardName, VqbString& historicName) {
  standardName = "SM$";
  standardName.append(field).append("$").append(metric);
  historicName = "HSM$";
  historicName.append(field).append("$").append(metric);
}

// Splits at the first and the last '$', so a field name may itself hold one: "SM$A$B$MEAN" has
// them at 2 and 6 and gives field "A$B" and metric "MEAN". Outputs count only after a true result,
// because a late failure can leave metric and historic already set. The column must not be the
// same object as field or metric, which are cleared before it is read.
bool DmonAdminImpl::parseHistoricMetricColumnName(const VqbString& column, VqbString& field,
                                                  VqbString& metric, bool& historic) {
  field = "";
  metric = "";
  historic = false;
  const std::string& text = column.str();
  size_t first = text.find('$');
  if (first == std::string::npos) {
    setMessage(479);
    return false;
  }
  /* Compared over its whole length: a NUL must not end the prefix early. */
  VqbString prefix(text.substr(0, first));
  // The position of the '$' fixes the prefix length, 3 for HSM and 2 for SM, and case does not
  // matter: "hsm$AGE$MEAN" is historic too. Any other prefix gives message 476.
  if (first == 3 && prefix.equals(VqbString("HSM"), false)) {
    historic = true;
  } else if (first != 2 || !prefix.equals(VqbString("SM"), false)) {
    setMessage(476);
    return false;
  }
  size_t last = text.rfind('$');
  // Three malformed shapes share message 479: a single '$' as in "SM$AGE", an empty field as in
  // "SM$$MEAN" (2 and 3), and an empty metric as in "SM$AGE$", where the last '$' at 6 ends a text
  // of 7.
  if (last == first || last == first + 1 || last + 1 == text.size()) {
    setMessage(479);
    return false;
  }
  VqbString wanted(text.substr(last + 1));
  // The whole engine catalogue is searched, without the MEDIAN exception of listStandardMetrics(),
  // so a column name may use a metric that the list does not offer.
  MEMain* engine = createMEMain(0);
  bool known = false;
  /* No metric name holds a NUL, and the comparison would stop at one. */
  for (int i = 0; i < engine->getStandardMetricCount() && !known && !monHasNul(wanted); i++)
    known = wanted.equals(VqbString(engine->getStandardMetricName(i)), false);
  engine->release();
  if (!known) {
    setMessage(478);
    return false;
  }
  // The metric keeps the spelling of the column name, while the field below takes the name its
  // loaded object reports.
  metric = wanted;
  // For "HSM$AGE$MEAN" the positions are 3 and 7, so the field is the 3 characters from position
  // 4. The field is really loaded, which makes the parse depend on the repository's content.
  DmonField* found = getField(VqbString(text.substr(first + 1, last - first - 1)));
  if (found == nullptr) {
    // getField() has already put its own text in the session; message 477 replaces it.
    setMessage(477);
    return false;
  }
  field = found->getName();
  found->release();
  return true;
}

/* ---- repository-log fields ---- */

int DmonAdminImpl::readRepositoryLogFields(
    const char* data, size_t length,
    std::set<VqbString, bool (*)(const VqbString&, const VqbString&)>& names, VqbString* error) {
  VqDom document;
  // A null pointer is read as an empty text and its length is dropped, so the parser does not run
  // over memory that is not there.
  if (!document.loadXML(data != nullptr ? data : "", data != nullptr ? length : 0)) {
    *error = document.getErrorMessage();
    return -1;
  }
  VqDomNode root = document.getRoot();
  if (!root.getName().equals(VqbString("reposlog"))) {
    *error = vqb_get_message(MON_ADMIN_COMPONENT, 381, __FILE__, __LINE__);
    return -1;
  }
  VqDomNode fields = root.getFirstChild();
  // Just the first child of the root is looked at. A document with none, or with another element
  // there, returns 0, which the caller passes over without an error.
  if (fields.null() || !fields.getName().equals(VqbString("fields"))) return 0;
  /* A refused list adds none of its names, also those before the fault. */
  std::vector<VqbString> read;
  // The names gather in a local list until the last child has been checked. After a fault in the
  // third field, names is still as the caller passed it.
  for (VqDomNode child = fields.getFirstChild(); !child.null(); child = child.getNextSibling()) {
    if (!child.getName().equals(VqbString("field"))) {
      *error = vqb_get_message(MON_ADMIN_COMPONENT, 382, __FILE__, __LINE__);
      return -1;
    }
    read.push_back(child.getValue());
  }
  // Repeats within the document and names known from earlier events fall together here under the
  // set's order. An empty "fields" element adds nothing and still returns 1.
  names.insert(read.begin(), read.end());
  return 1;
}

// Joins the fields of all matching events of the task and rule into one sorted list without
// repeats. One refused document fails the whole call; no matching events give an empty cursor, not
// a null one.
DmonCursor* DmonAdminImpl::listRepositoryLogFields(int task, int rule) {
  DmonCursor* events = passCursor(repository_->listTaskEvents(task, rule, k_reposlog_code));
  if (events == nullptr) return nullptr;
  std::set<VqbString, bool (*)(const VqbString&, const VqbString&)> names(foldLess);
  // Declared outside the loop because its last value is needed afterwards: 1 is a row, 2 is a
  // failure, and any other value is taken as the end of the rows.
  int rc;
  while ((rc = events->next()) == 1) {
    // Columns count from 0, so the document is in the third one. The length is passed along with
    // the pointer, so the parser need not rely on a terminating NUL.
    VqbString data = events->getString(2);
    VqbString error;
    if (readRepositoryLogFields(data.c_str(), data.length(), names, &error) < 0) {
      events->release();
      // The text is in a local string, not in the cursor, so it can still be used after the
      // release.
      session_->setLastError(error);
      return nullptr;
    }
  }
  // Released before the result is tested, so that the failure and the normal path both let go of
  // the event cursor.
  events->release();
  if (rc == 2) return nullptr;
  DmonMemCursorImpl* cursor = new DmonMemCursorImpl();
  cursor->setColumnCount(1);
  cursor->addColumn(VqbString("field"));
  // The set is walked in its own order, which makes the rows come out sorted without regard to
  // case.
  for (const VqbString& name : names) cursor->addValue(VqbDatavar::owning(name.c_str()));
  return cursor;
}
