/*
** The selective export's set: its sessions, the adds with the closure over
** what each object needs, the removes that take the closure back, the
** target usage queries and the release. Items reach the repositories only
** through the two sessions made here. The driver of the whole set checks
** it against the target, copies it there kind by kind so that every
** object follows those it refers to, and writes its files; it opens no
** transaction, so a failed copy keeps what was saved before it. Tested by
** dmonexportimpl_test.cc.
*/
#include "dmonexportimpl.h"

#include "dmonexportsets.h"
#include "dmonsides.h"
#include "mon_object.h"
#include "mon_upper.h"


/* ---- sessions ---- */

DmonSessionImpl* DmonExportImpl::makeSession(DmonSessionImpl*& session) {
  if (session == nullptr) {
    session = new DmonSessionImpl();
    session->setSkipVersionCheck(true);
  }
  return session;
}

DmonSessionImpl* DmonExportImpl::getSourceSession() { return makeSession(source_); }
DmonSessionImpl* DmonExportImpl::getTargetSession() { return makeSession(target_); }

template <class Operation>
bool DmonExportImpl::onSide(int side, Operation operation) {
  if (side != 0 && side != 1) return true;
  DmonSessionImpl* session = side == 0 ? getSourceSession() : getTargetSession();
  if (operation(session)) return true;
  lastError_ = session->getLastError();
  return false;
}

bool DmonExportImpl::connect(int side, const VqbString& configuration, const VqbString& name) {
  return onSide(side, [&](DmonSessionImpl* s) { return s->connect(configuration, name); });
}

bool DmonExportImpl::connectDataSource(int side, const VqbString& dataSource, const VqbString& qualifier) {
  return onSide(side, [&](DmonSessionImpl* s) { return s->connectDataSource(dataSource, qualifier); });
}

bool DmonExportImpl::createSqliteFile(int side, const VqbString& path, const VqbString& configuration) {
  return onSide(side, [&](DmonSessionImpl* s) { return s->createSqliteFile(path, configuration); });
}

bool DmonExportImpl::openSqliteFile(int side, const VqbString& path) {
  return onSide(side, [&](DmonSessionImpl* s) { return s->openSqliteFile(path); });
}

void DmonExportImpl::setMessage(int number, int line) {
  lastError_ = vqb_get_message(MON_IMPORT_COMPONENT, number, "dmonexportimpl.cc", line);
}

void DmonExportImpl::setMessage(int number, int line, int argument) {
  /* catalogue texts take every argument as text */
  VqbString text;
  text.assignInt(argument);
  lastError_ = vqb_get_message(MON_IMPORT_COMPONENT, number, "dmonexportimpl.cc", line, text);
}

int64_t DmonExportImpl::sourceVersion() {
  MonitorRepository* repository = source_ == nullptr ? nullptr : source_->getRepository();
  if (repository == nullptr || repository->getConnection() != nullptr) return -1;
  MonOwned<DmonCursor> version(repository->openQuery(false, VqbString("PRAGMA data_version"), 0));
  return version && version->next() == 1 ? version->getValue(0).toInt64() : -1;
}

void DmonExportImpl::noteSourceLoad() {
  int64_t version = sourceVersion();
  if (loadedVersion_ != -1 && version != loadedVersion_) loadedTwice_ = true;
  loadedVersion_ = version;
}

bool DmonExportImpl::sourceUnchanged() {
  bool loaded = !fields_.empty() || !metrics_.items.empty() || !rules_.items.empty() || !tasks_.items.empty() ||
                !sources_.items.empty() || !thresholds_.items.empty() || !dimensions_.items.empty();
  return !loaded || (!loadedTwice_ && loadedVersion_ != -1 && sourceVersion() == loadedVersion_);
}

bool DmonExportImpl::checkSessions(bool both) {
  return monCheckSides(source_, target_, both, "dmonexportimpl.cc", __LINE__, lastError_);
}

/* ---- adds ---- */

template <class Item>
bool DmonExportImpl::addById(MonExKindSet<Item>& set, int id, bool byCaller, int message) {
  if (!checkSessions(false)) return false;
  if (id <= 0) {
    if (message == 511)
      setMessage(message, __LINE__, id);
    else
      setMessage(message, __LINE__);
    return false;
  }
  auto found = set.byId.find(id);
  if (found != set.byId.end()) {
    found->second->addReference(byCaller);
    return true;
  }
  if (!addDependencies(id, (Item*)nullptr)) return false;
  Item* item = new Item();
  if (!item->init(this, id)) {
    item->destroy();
    lastError_ = getSourceSession()->getLastError();
    return false;
  }
  noteSourceLoad();
  item->addReference(byCaller);
  addFollowers(item);
  set.byId[id] = item;
  set.items.push_back(item);
  return true;
}

bool DmonExportImpl::addDependencies(int id, DmonJobExImpl*) {
  DmonAdmin* source = getSourceSession()->getAdmin();
  DmonJob* task = source == nullptr ? nullptr : source->getTask(id);
  if (task == nullptr) {
    lastError_ = getSourceSession()->getLastError();
    return false;
  }
  bool ok = true;
  for (int i = 0; ok && i < task->getRuleCount(); i++) {
    int rule = task->getRuleId(i);
    if (DmonThreshold* threshold = task->getRuleThreshold(rule)) {
      ok = addThreshold(threshold->getId(), false);
      threshold->release();
    }
    if (!ok) break;
    if (DmonDimension* dimension = task->getRuleDimension(rule)) {
      ok = addDimension(dimension->getId(), false);
      dimension->release();
    }
  }
  task->release();
  if (!ok) return false;
  DmonCursor* rules = source->listRulesOfTask(id);
  if (rules == nullptr) {
    lastError_ = getSourceSession()->getLastError();
    return false;
  }
  while (ok && rules->next() == 1) ok = addRule(rules->getInt(0), false);
  rules->release();
  return ok;
}

bool DmonExportImpl::addDependencies(int id, DmonRuleExImpl*) {
  DmonAdmin* source = getSourceSession()->getAdmin();
  DmonCursor* metrics = source == nullptr ? nullptr : source->listCustomMetricsForRule(id);
  if (metrics == nullptr) {
    lastError_ = getSourceSession()->getLastError();
    return false;
  }
  bool ok = true;
  while (ok && metrics->next() == 1) ok = addCustomMetric(metrics->getInt(0), false);
  metrics->release();
  return ok;
}

/* A rule's fields come in after the rule; a field that fails to load is
** left out of the set and does not fail the rule. */
void DmonExportImpl::addFollowers(DmonRuleExImpl* rule) {
  DmonRule* loaded = rule->object();
  for (int i = 0; i < loaded->getFieldCount(); i++) (void)addField(loaded->getField(i), false);
}

bool DmonExportImpl::addCustomMetric(int id, bool byCaller) { return addById(metrics_, id, byCaller, 510); }
bool DmonExportImpl::addRule(int id, bool byCaller) { return addById(rules_, id, byCaller, 511); }
bool DmonExportImpl::addTask(int id, bool byCaller) { return addById(tasks_, id, byCaller, 512); }
bool DmonExportImpl::addExecSource(int id, bool byCaller) { return addById(sources_, id, byCaller, 758); }
bool DmonExportImpl::addThreshold(int id, bool byCaller) { return addById(thresholds_, id, byCaller, 512); }
bool DmonExportImpl::addDimension(int id, bool byCaller) { return addById(dimensions_, id, byCaller, 512); }
bool DmonExportImpl::addReportGroup(int id, bool byCaller) { return addById(groups_, id, byCaller, 512); }

bool DmonExportImpl::addField(const VqbString& name, bool byCaller) {
  if (!checkSessions(false)) return false;
  if (name.isNull()) return true;
  auto found = fieldsByName_.find(name.str());
  if (found != fieldsByName_.end()) {
    found->second->addReference(byCaller);
    return true;
  }
  DmonFieldExImpl* item = new DmonFieldExImpl();
  if (!item->init(this, name)) {
    item->destroy();
    lastError_ = getSourceSession()->getLastError();
    return false;
  }
  noteSourceLoad();
  item->addReference(byCaller);
  fieldsByName_[name.str()] = item;
  fields_.push_back(item);
  return true;
}

/* ---- removes ---- */

/* The item leaves its list by identity: two items never share an id, and
** two field items may share a name that differs only in case. */
template <class Item>
static void dropItem(std::vector<Item*>& items, Item* item) {
  for (auto at = items.begin(); at != items.end(); ++at)
    if (*at == item) {
      items.erase(at);
      return;
    }
}

template <class Item>
bool DmonExportImpl::removeById(MonExKindSet<Item>& set, int id, bool byCaller) {
  if (id < 1) return true;
  auto found = set.byId.find(id);
  if (found == set.byId.end()) return true;
  Item* item = found->second;
  if (item->releaseReference(byCaller) > 0) return true;
  releaseDependencies(item);
  dropItem(set.items, item);
  dropItem(set.conflicts, item);
  set.byId.erase(id);
  item->destroy();
  return true;
}

void DmonExportImpl::releaseDependencies(DmonJobExImpl* task) {
  DmonAdmin* source = getSourceSession()->getAdmin();
  if (DmonCursor* rules = source == nullptr ? nullptr : source->listRulesOfTask(task->getSourceId())) {
    while (rules->next() == 1) removeRule(rules->getInt(0), false);
    rules->release();
  }
  DmonJob* loaded = task->object();
  for (int i = 0; i < loaded->getRuleCount(); i++) {
    int rule = loaded->getRuleId(i);
    if (DmonThreshold* threshold = loaded->getRuleThreshold(rule)) {
      removeThreshold(threshold->getId(), false);
      threshold->release();
    }
    if (DmonDimension* dimension = loaded->getRuleDimension(rule)) {
      removeDimension(dimension->getId(), false);
      dimension->release();
    }
  }
}

void DmonExportImpl::releaseDependencies(DmonRuleExImpl* rule) {
  DmonAdmin* source = getSourceSession()->getAdmin();
  if (DmonCursor* metrics = source == nullptr ? nullptr : source->listCustomMetricsForRule(rule->getSourceId())) {
    while (metrics->next() == 1) removeCustomMetric(metrics->getInt(0), false);
    metrics->release();
  }
  DmonRule* loaded = rule->object();
  for (int i = 0; i < loaded->getFieldCount(); i++) removeField(loaded->getField(i), false);
}

bool DmonExportImpl::removeCustomMetric(int id, bool byCaller) { return removeById(metrics_, id, byCaller); }
bool DmonExportImpl::removeRule(int id, bool byCaller) { return removeById(rules_, id, byCaller); }
bool DmonExportImpl::removeTask(int id, bool byCaller) { return removeById(tasks_, id, byCaller); }
bool DmonExportImpl::removeExecSource(int id, bool byCaller) { return removeById(sources_, id, byCaller); }
bool DmonExportImpl::removeThreshold(int id, bool byCaller) { return removeById(thresholds_, id, byCaller); }
bool DmonExportImpl::removeDimension(int id, bool byCaller) { return removeById(dimensions_, id, byCaller); }
bool DmonExportImpl::removeReportGroup(int id, bool byCaller) { return removeById(groups_, id, byCaller); }

bool DmonExportImpl::removeField(const VqbString& name, bool byCaller) {
  if (name.isNull()) return true;
  auto found = fieldsByName_.find(name.str());
  if (found == fieldsByName_.end()) return true;
  DmonFieldExImpl* item = found->second;
  if (item->releaseReference(byCaller) > 0) return true;
  dropItem(fields_, item);
  fieldsByName_.erase(found);
  item->destroy();
  return true;
}

/* ---- target usage queries ---- */

template <class Query>
DmonCursor* DmonExportImpl::askTarget(Query query) {
  MonitorRepository* repository = target_ == nullptr ? nullptr : target_->getRepository();
  DmonAdmin* target = repository == nullptr ? nullptr : target_->getAdmin();
  return target == nullptr ? nullptr : query(target);
}

DmonCursor* DmonExportImpl::listTargetTasksOfField(const VqbString& name) {
  return askTarget([&](DmonAdmin* a) { return a->listTasksOfField(name); });
}
DmonCursor* DmonExportImpl::listTargetRulesOfField(const VqbString& name) {
  return askTarget([&](DmonAdmin* a) { return a->listRulesOfField(name); });
}
DmonCursor* DmonExportImpl::listTargetTasksOfCustomMetric(int id) {
  return askTarget([&](DmonAdmin* a) { return a->listTasksOfCustomMetric(id); });
}
DmonCursor* DmonExportImpl::listTargetRulesOfCustomMetric(int id) {
  return askTarget([&](DmonAdmin* a) { return a->listRulesOfCustomMetric(id); });
}
DmonCursor* DmonExportImpl::listTargetTasksOfRule(int id) {
  return askTarget([&](DmonAdmin* a) { return a->listTasksOfRule(id); });
}

/* ---- the whole set ---- */

int DmonExportImpl::newId(std::map<int, int>& ids, int id) {
  auto found = ids.find(id);
  if (found != ids.end()) return found->second;
  ids[id] = 0;
  return 0;
}

/* Checks every item of a kind, in list order, into a fresh conflict list;
** with textual, each failing item's text becomes the export's last error. */
template <class Item>
static bool checkKind(MonExKindSet<Item>& set, bool textual, VqbString& lastError) {
  set.conflicts.clear();
  for (Item* item : set.items) {
    if (item->check()) continue;
    set.conflicts.push_back(item);
    if (textual) lastError = item->itemState().error;
  }
  return set.conflicts.empty();
}

bool DmonExportImpl::checkTarget() {
  /* every kind is checked, whatever the kinds before it gave */
  bool clear = checkKind(metrics_, false, lastError_);
  clear = checkKind(rules_, false, lastError_) && clear;
  clear = checkKind(tasks_, false, lastError_) && clear;
  clear = checkKind(sources_, false, lastError_) && clear;
  clear = checkKind(thresholds_, true, lastError_) && clear;
  clear = checkKind(dimensions_, true, lastError_) && clear;
  clear = checkKind(groups_, true, lastError_) && clear;
  return clear;
}

/* Copies every item of a kind in list order and records its new id; the
** first failure ends the kind with its item's text as the last error. */
template <class Item>
bool DmonExportImpl::copyKind(std::vector<Item*>& items, std::map<int, int>* ids) {
  for (Item* item : items) {
    if (!item->copy()) {
      lastError_ = item->itemState().error;
      return false;
    }
    if (ids != nullptr) (*ids)[item->itemState().sourceId] = item->itemState().newId;
  }
  return true;
}

bool DmonExportImpl::copyToTarget() {
  if (!checkSessions(true)) return false;
  ranInSets_ = false;
  whyByObjects_ = "sets are not allowed";
  if (setsAllowed_) {
    VqbString error;
    switch (monCopyExportInSets(*this, error, &whyByObjects_)) {
      case MON_SETS_COPIED:
        ranInSets_ = true;
        return true;
      case MON_SETS_FAILED:
        ranInSets_ = true;
        lastError_ = error;
        return false;
      case MON_SETS_BY_OBJECTS:
        break;
    }
  }
  /* a conflict leaves its report in the conflict lists */
  if (!checkTarget() && !replaceExisting_) return false;
  /* every object comes after the objects it refers to; nothing written
  ** before a failure is taken back; the kinds between the dimensions and
  ** the report groups run in one batch of each side (dmonsides.h), the
  ** thresholds, dimensions and report groups being written by the
  ** repository's resource manager over a connection of its own */
  if (!copyKind(thresholds_.items, &thresholds_.newIds) || !copyKind(dimensions_.items, &dimensions_.newIds))
    return false;
  MonCopyBatch batch(source_, target_);
  bool copied = copyKind(fields_, nullptr) && copyKind(metrics_.items, &metrics_.newIds) &&
                copyKind(rules_.items, &rules_.newIds) && copyKind(tasks_.items, &tasks_.newIds) &&
                copyKind(sources_.items, &sources_.newIds);
  VqbString error;
  if (!batch.finish(error)) {
    if (copied) lastError_ = error;
    return false;
  }
  return copied && copyKind(groups_.items, &groups_.newIds);
}

/* Writes the file of every item of a kind; the first failure ends it. */
template <class Item>
static bool writeKind(std::vector<Item*>& items, const VqbString& directory, VqbString& lastError) {
  for (Item* item : items) {
    if (item->writeXml(directory)) continue;
    lastError = item->itemState().error;
    return false;
  }
  return true;
}

bool DmonExportImpl::writeXmlFiles(const VqbString& directory) {
  if (!checkSessions(false)) return false;
  return writeKind(metrics_.items, directory, lastError_) && writeKind(rules_.items, directory, lastError_) &&
         writeKind(tasks_.items, directory, lastError_);
}

template <class Item>
static void destroyAll(std::vector<Item*>& items) {
  for (Item* item : items) item->destroy();
  items.clear();
}

void DmonExportImpl::release() {
  destroyAll(fields_);
  fieldsByName_.clear();
  destroyAll(metrics_.items);
  destroyAll(rules_.items);
  destroyAll(tasks_.items);
  destroyAll(sources_.items);
  destroyAll(thresholds_.items);
  destroyAll(dimensions_.items);
  destroyAll(groups_.items);
  if (source_ != nullptr) source_->close();
  if (target_ != nullptr) target_->close();
  source_ = target_ = nullptr;
  delete this;
}

/* ---- the export of the library (admin/mon_upper.h) ---- */

DmonExport* monExportCreate(int flags) { return new DmonExportImpl((flags & 1) != 0); }
