/*
** The repository import: its sessions, the connection check, and the ten
** steps of a run, one function each. Every step lists its kind in the
** source, and per row makes the object in the target, sets its values,
** tells the callback its name, saves it and keeps its new id where a later
** kind refers to it. The built-in rows of every repository (threshold,
** dimension and dashboard 1, and the six named dimensions) are passed
** over, since the target has its own. Tested by dmonimportimpl_test.cc.
*/
#include "dmonimportimpl.h"

#include "dmonexitem.h"
#include "dmonimportsets.h"
#include "dmonsides.h"
#include "mon_object.h"
#include "mon_upper.h"

/* The id of every repository's built-in threshold, dimension and dashboard. */
#define MON_IMPORT_BUILTIN_ID 1
#define MON_IMPORT_FILE "dmonimportimpl.cc"

/* The source's built-in threshold stands for the target's own, so that a
** dashboard of the default threshold keeps the default in the target. */
DmonImportImpl::DmonImportImpl() : callback_(&dummy_) {
  thresholdIds_[MON_IMPORT_BUILTIN_ID] = MON_IMPORT_BUILTIN_ID;
}

template <class Operation>
bool DmonImportImpl::onSide(int side, Operation operation) {
  if (side != 0 && side != 1) return true;
  DmonSessionImpl*& session = side == 0 ? source_ : target_;
  if (session == nullptr) session = new DmonSessionImpl();
  if (operation(session)) return true;
  lastError_ = session->getLastError();
  return false;
}

bool DmonImportImpl::connect(int side, const VqbString& configuration, const VqbString& name) {
  return onSide(side, [&](DmonSessionImpl* s) { return s->connect(configuration, name); });
}
bool DmonImportImpl::connectDataSource(int side, const VqbString& dataSource, const VqbString& qualifier) {
  return onSide(side, [&](DmonSessionImpl* s) { return s->connectDataSource(dataSource, qualifier); });
}
bool DmonImportImpl::createSqliteFile(int side, const VqbString& path, const VqbString& configuration) {
  return onSide(side, [&](DmonSessionImpl* s) { return s->createSqliteFile(path, configuration); });
}
bool DmonImportImpl::openSqliteFile(int side, const VqbString& path) {
  return onSide(side, [&](DmonSessionImpl* s) { return s->openSqliteFile(path); });
}

void DmonImportImpl::release() {
  if (source_ != nullptr) source_->close();
  if (target_ != nullptr) target_->close();
  delete this;
}

bool DmonImportImpl::checkConnections() {
  if (!monCheckSides(source_, target_, true, MON_IMPORT_FILE, __LINE__, lastError_)) return false;
  from_ = source_->getAdmin();
  to_ = target_->getAdmin();
  if (from_ == nullptr || to_ == nullptr) {
    lastError_ = (from_ == nullptr ? source_ : target_)->getLastError();
    return false;
  }
  return true;
}

bool DmonImportImpl::fail(const VqbString& text) {
  lastError_ = text;
  VqbString told = text;
  callback_->onMessage(told);
  return false;
}

void DmonImportImpl::tell(const VqbString& name) {
  VqbString told = name;
  callback_->onMessage(told);
}

int DmonImportImpl::lookup(std::map<int, int>& ids, int id) {
  auto found = ids.find(id);
  if (found != ids.end()) return found->second;
  ids[id] = 0;
  return 0;
}

/* The steps run in one batch of each side (dmonsides.h), up to the
** thresholds: those, the dimensions and the dashboards are written by the
** repository's resource manager over a connection of its own, which the
** batch would hold up, so the batch ends before them. */
bool DmonImportImpl::run() {
  if (!checkConnections()) return false;
  ranInSets_ = false;
  whyByObjects_ = "sets are not allowed";
  /* in sets only while the maps hold what a first run finds, since a later
  ** object-path run reads what an earlier one left in them */
  if (setsAllowed_ && customMetricIds_.empty() && ruleIds_.empty() && thresholdIds_.size() == 1) {
    VqbString error;
    MonImportIdMaps maps = {&customMetricIds_, &ruleIds_, &thresholdIds_};
    switch (monImportInSets(source_, target_, callback_, callback_ != &dummy_, maps, error, &whyByObjects_)) {
      case MON_SETS_COPIED:
        ranInSets_ = true;
        return true;
      case MON_SETS_FAILED:
        ranInSets_ = true;
        return fail(error);
      case MON_SETS_BY_OBJECTS:
        break;
    }
  } else if (setsAllowed_) {
    whyByObjects_ = "an earlier run left its ids";
  }
  struct Step {
    const char* text;
    bool (DmonImportImpl::*copy)();
    bool resources; /* written by the resource manager */
  } steps[] = {
      {"Creating Fields", &DmonImportImpl::copyFields, false},
      {"Creating Field Sets", &DmonImportImpl::copyFieldSets, false},
      {"Creating Custom Metrics", &DmonImportImpl::copyCustomMetrics, false},
      {"Creating Rules", &DmonImportImpl::copyRules, false},
      {"Creating Rule Sets", &DmonImportImpl::copyRuleSets, false},
      {"Creating Tasks", &DmonImportImpl::copyTasks, false},
      {"Creating Exec Sources", &DmonImportImpl::copyExecSources, false},
      {"Creating Thresholds", &DmonImportImpl::copyThresholds, true},
      {"Creating Dimensions", &DmonImportImpl::copyDimensions, true},
      {"Creating Dashboards", &DmonImportImpl::copyDashboards, true},
  };
  MonCopyBatch batch(source_, target_);
  VqbString error;
  for (const Step& step : steps) {
    if (step.resources && !batch.finish(error)) return fail(error);
    VqbString text(step.text);
    callback_->onStep(text);
    if (!checkConnections() || !(this->*step.copy)()) return false;
  }
  return true;
}

/* ---- the steps ---- */

/* A field of a name the target has is not a failure: its save answers 2
** and the target's field stays. */
bool DmonImportImpl::copyFields() {
  MonOwned<DmonCursor> list(from_->listFieldsOfFieldSet(-1));
  if (!list) return failSource();
  while (list->next() == 1) {
    MonOwned<DmonField> field(to_->createField());
    if (!field) return failTarget();
    field->setName(list->getString(0));
    field->setDescription(list->getString(1));
    tell(field->getName());
    if (!save(field.get())) return false;
  }
  return true;
}

bool DmonImportImpl::copyFieldSets() {
  MonOwned<DmonCursor> list(from_->listFieldSets());
  if (!list) return failSource();
  while (list->next() == 1) {
    MonOwned<DmonFieldSet> set(to_->createFieldSet());
    if (!set) return failTarget();
    set->setName(list->getString(1));
    tell(set->getName());
    MonOwned<DmonFieldSet> source(from_->getFieldSet(list->getInt(0)));
    if (!source) return failSource();
    for (int i = 0; i < source->getFieldCount(); i++) set->addField(source->getFieldAt(i));
    if (!save(set.get())) return false;
  }
  return true;
}

bool DmonImportImpl::copyCustomMetrics() {
  MonOwned<DmonCursor> list(from_->listCustomMetrics());
  if (!list) return failSource();
  while (list->next() == 1) {
    MonOwned<DmonCustomMetric> metric(to_->createCustomMetric());
    if (!metric) return failTarget();
    metric->setName(list->getString(1));
    tell(metric->getName());
    metric->setPreExpression(list->getString(2));
    metric->setExpression(list->getString(3));
    metric->setPostExpression(list->getString(4));
    MonOwned<DmonCustomMetric> source(from_->getCustomMetric(list->getInt(0)));
    if (!source) return failSource();
    for (int i = 0; i < source->getInputFieldCount(); i++) metric->addInputField(source->getInputField(i));
    for (int i = 0; i < source->getOutputFieldCount(); i++) metric->addOutputField(source->getOutputField(i));
    if (!save(metric.get())) return false;
    customMetricIds_[list->getInt(0)] = metric->getId();
  }
  return true;
}

/* Each use of a custom metric goes over under the metric's target id with
** the field map of its own sequence number; a map row of type "i" in
** either case is an input, any other an output. */
bool DmonImportImpl::copyRules() {
  MonOwned<DmonCursor> list(from_->listRulesOfRuleSet(-1));
  if (!list || !list->cacheRows()) return failSource();
  while (list->next() == 1) {
    int id = list->getInt(0);
    MonOwned<DmonRule> rule(to_->createRule2());
    if (!rule) return failTarget();
    rule->setName(list->getString(1));
    tell(rule->getName());
    rule->setType(list->getString(2));
    rule->setExpression(list->getString(3));
    rule->setGroupBy(list->getString(4));
    rule->setMeta(list->getString(5));
    MonOwned<DmonRule> source(from_->getRule(id));
    if (!source) return failSource();
    for (int i = 0; i < source->getFieldCount(); i++) rule->addField(source->getField(i));
    MonOwned<DmonCursor> uses(from_->listCustomMetricsForRule(id));
    if (!uses || !uses->cacheRows()) return failSource();
    while (uses->next() == 1) {
      int metric = uses->getInt(0);
      DmonCustomMetricMapper* mapper = rule->addCustomMetric((unsigned)lookup(customMetricIds_, metric));
      MonOwned<DmonCursor> map(from_->listFieldMapForCustomMetricRule(id, metric, uses->getInt(6)));
      if (!map || !map->cacheRows()) return failSource();
      while (map->next() == 1) {
        if (map->getString(1).equals(VqbString("i"), false))
          mapper->addInputMapping(map->getString(2), map->getString(0));
        else
          mapper->addOutputMapping(map->getString(2), map->getString(0));
      }
    }
    if (!save(rule.get())) return false;
    ruleIds_[id] = rule->getId();
  }
  return true;
}

/* A member the run did not copy goes over as rule 0. */
bool DmonImportImpl::copyRuleSets() {
  MonOwned<DmonCursor> list(from_->listRuleSets());
  if (!list) return failSource();
  while (list->next() == 1) {
    MonOwned<DmonRuleSet> set(to_->createRuleSet());
    if (!set) return failTarget();
    set->setName(list->getString(1));
    tell(set->getName());
    MonOwned<DmonRuleSet> source(from_->getRuleSet(list->getInt(0)));
    if (!source) return failSource();
    for (int i = 0; i < source->getRuleCount(); i++) set->addRule((unsigned)lookup(ruleIds_, (int)source->getRuleAt(i)));
    if (!save(set.get())) return false;
  }
  return true;
}

/* The task's rules under their target ids (0 for a rule not copied), each
** with its events in order. */
bool DmonImportImpl::copyTasks() {
  MonOwned<DmonCursor> list(from_->listTasks());
  if (!list || !list->cacheRows()) return failSource();
  while (list->next() == 1) {
    int id = list->getInt(0);
    MonOwned<DmonJob> task(to_->createTask2());
    if (!task) return failTarget();
    task->setName(list->getString(1));
    tell(task->getName());
    MonOwned<DmonJob> source(from_->getTask(id));
    if (!source) return failSource();
    for (int i = 0; i < source->getRuleCount(); i++) {
      int rule = source->getRuleId(i);
      int copied = lookup(ruleIds_, rule);
      (void)task->addRule(copied);
      MonOwned<DmonCursor> events(from_->listTaskEvents(id, rule));
      if (!events) return failSource();
      while (events->next() == 1) task->addEvent(copied, events->getString(0), events->getString(2));
    }
    if (!save(task.get())) return false;
  }
  return true;
}

bool DmonImportImpl::copyExecSources() {
  MonOwned<DmonCursor> list(from_->listExecSources(-1));
  if (!list) return failSource();
  while (list->next() == 1) {
    MonOwned<DmonExecSource> source(to_->createExecSource2());
    if (!source) return failTarget();
    source->setName(list->getString(2));
    tell(source->getName());
    source->setDescription(list->getString(0));
    if (!save(source.get())) return false;
  }
  return true;
}

/* A threshold's failures are its own texts, the refused level's or the
** refused save's. */
bool DmonImportImpl::copyThresholds() {
  MonOwned<DmonCursor> list(from_->listThresholds(-1));
  if (!list || !list->cacheRows()) return failSource();
  while (list->next() == 1) {
    int id = list->getInt(0);
    if (id == MON_IMPORT_BUILTIN_ID) continue;
    MonOwned<DmonThreshold> source(from_->getThreshold(id));
    if (!source) return failSource();
    MonOwned<DmonThreshold> threshold(to_->createThreshold());
    if (!threshold) return failTarget();
    threshold->setName(source->getName());
    tell(threshold->getName());
    threshold->setDescription(source->getDescription());
    for (int i = 0; i < source->getLevelCount(); i++)
      if (!threshold->addLevel(source->getLevelName(i), source->getLevelLow(i), source->getLevelLowInclusive(i),
                               source->getLevelHigh(i), source->getLevelHighInclusive(i), source->getLevelValue(i)))
        return fail(threshold->getLastError());
    if (threshold->save(false) == 1) return fail(threshold->getLastError());
    thresholdIds_[id] = threshold->getId();
  }
  return true;
}

/* The six built-in dimension names of every repository, compared exactly:
** a source's "accuracy" is its own dimension and goes over. */
static bool isBuiltinDimension(const VqbString& name) {
  static const char* const names[] = {"Accuracy", "Consistency", "Structure", "Integrity", "Validity",
                                      "Completeness"};
  for (const char* builtin : names)
    if (name.equals(VqbString(builtin))) return true;
  return false;
}

bool DmonImportImpl::copyDimensions() {
  MonOwned<DmonCursor> list(from_->listDimensions(-1));
  if (!list || !list->cacheRows()) return failSource();
  while (list->next() == 1) {
    if (list->getInt(0) == MON_IMPORT_BUILTIN_ID) continue;
    MonOwned<DmonDimension> dimension(to_->createDimension());
    if (!dimension) return failTarget();
    dimension->setName(list->getString(1));
    if (isBuiltinDimension(dimension->getName())) continue;
    tell(dimension->getName());
    dimension->setDescription(list->getString(2));
    if (!save(dimension.get())) return false;
  }
  return true;
}

bool DmonImportImpl::copyDashboards() {
  MonOwned<DmonCursor> list(from_->listReportGroups(-1));
  if (!list || !list->cacheRows()) return failSource();
  while (list->next() == 1) {
    if (list->getInt(0) == MON_IMPORT_BUILTIN_ID) continue;
    MonOwned<DmonReportGroup> group(to_->createReportGroup());
    if (!group) return failTarget();
    group->setName(list->getString(1));
    tell(group->getName());
    group->setDescription(list->getString(2));
    group->setDate(VqbDate(list->getDouble(6)));
    group->setIntervalHours(list->getInt(4));
    group->setIntervalCount(list->getInt(3));
    (void)group->setThreshold(lookup(thresholdIds_, list->getInt(5)));
    if (!save(group.get())) return false;
  }
  return true;
}

/* ---- the export of the library (admin/mon_upper.h) ---- */

DmonImport* monImportCreate() { return new DmonImportImpl(); }
