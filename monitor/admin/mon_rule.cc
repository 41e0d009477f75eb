/*
** Rules and rule sets. A rule's save writes its row only when one of its
** eight texts changed (a new rule is always inserted, so that its lists
** are written under a real id), rewrites a list once it was changed, and
** afterwards tells the event manager: created, modified, then renamed.
** A failed update with overwrite leaves a transaction the caller holds
** marked to roll back and ends none itself. The custom metrics are
** rewritten in a transaction of their own: its failure leaves the row.
*/
#include "mon_rule.h"

#include <stdexcept>

#include "mon_admin.h"
#include "repoassets.h"

/* The selectRule column of each editable text. */
static const int k_rule_columns[] = {0, 1, 2, 3, 4, 5, 11, 12};
/* The other selectRule columns read. */
enum { RULE_COL_CREATE_DATE = 6, RULE_COL_EDIT_DATE = 7, RULE_COL_CREATE_USER = 8, RULE_COL_FOLDER = 9,
       RULE_COL_UUID = 10 };

static const char k_rule_kind[] = "Rule";

/* ---- rules ---- */

bool DmonRuleImpl::initNew() {
  // With -1 the save inserts a row; the real id comes from the repository then. The uuid is made
  // here already and goes into that insert and into the events.
  id_ = -1;
  fieldsChanged_ = customMetricsChanged_ = false;
  uuid_ = monNewUuid();
  folder_ = 0;
  return true;
}

bool DmonRuleImpl::load(int id) {
  id_ = id;
  fieldsChanged_ = customMetricsChanged_ = false;
  DmonCursor* cursor = repository()->selectRule(id);
  if (!readStoredRow(cursor, 511, id)) return false;
  for (int a = 0; a < MON_RULE_ATTRIBUTES; a++) {
    // The setters' working copy and the remembered copy start equal, so a rule that is loaded and
    // not edited writes no row. stored_ is emptied, as it holds only what readStored finds during
    // a save.
    current_[a] = remembered_[a] = cursor->getString(k_rule_columns[a]);
    stored_[a] = VqbString();
  }
  createDate_ = VqbDate(cursor->getDouble(RULE_COL_CREATE_DATE));
  editDate_ = VqbDate(cursor->getDouble(RULE_COL_EDIT_DATE));
  createUser_ = rememberedCreateUser_ = cursor->getString(RULE_COL_CREATE_USER);
  folder_ = (unsigned int)cursor->getInt(RULE_COL_FOLDER);
  uuid_ = cursor->getString(RULE_COL_UUID);
  cursor->release();

  fields_.clear();
  // Only the fields are read back. Custom metrics are not loaded, and since a save replaces the
  // stored ones with those held here, a caller who changes them must add the whole list.
  return readRows(repository()->listRuleFields(id), [&](DmonCursor* c) { fields_.push_back(c->getString(0)); });
}

VqbString DmonRuleImpl::getField(int index) {
  // A bad index throws here, where the indexed dashboard calls give a failure value and a message,
  // so callers must keep the index in range or catch.
  if (index < 0 || (size_t)index >= fields_.size()) throw std::out_of_range(MON_BAD_SUBSCRIPT);
  return fields_[(size_t)index];
}

void DmonRuleImpl::clearFields() {
  fields_.clear();
  // The flag is set even if the list was empty already, so clearing and saving always removes the
  // stored list.
  fieldsChanged_ = true;
}

void DmonRuleImpl::addField(const VqbString& name) {
  fields_.push_back(name);
  fieldsChanged_ = true;
}

void DmonRuleImpl::clearCustomMetrics() {
  customMetrics_.clear();
  customMetricsChanged_ = true;
}

DmonCustomMetricMapper* DmonRuleImpl::addCustomMetric(unsigned int metric) {
  customMetricsChanged_ = true;
  // The rule owns the mapper; the caller fills it through the returned pointer before the save.
  // Since the vector holds unique pointers, adding further metrics does not move earlier mappers,
  // but clearCustomMetrics ends them.
  customMetrics_.push_back(std::make_unique<DmonCustomMetricMapperImpl>((int)metric));
  return customMetrics_.back().get();
}

bool DmonRuleImpl::attributesChanged() const {
  for (int a = 0; a < MON_RULE_ATTRIBUTES; a++)
    if (monTextChanged(current_[a], remembered_[a])) return true;
  return false;
}

// Returns the code of monReadOneRow: 1 for a row, 0 for none, 2 for a failed read. Besides filling
// stored_, it takes over the stored creating user, uuid and folder, and none of these three counts
// as a conflict.
int DmonRuleImpl::readStored() {
  DmonCursor* cursor = repository()->selectRule(id_);
  int rc = monReadOneRow(cursor);
  if (rc != 1) return rc;
  for (int a = 0; a < MON_RULE_ATTRIBUTES; a++) stored_[a] = cursor->getString(k_rule_columns[a]);
  createUser_ = cursor->getString(RULE_COL_CREATE_USER);
  uuid_ = cursor->getString(RULE_COL_UUID);
  folder_ = (unsigned int)cursor->getInt(RULE_COL_FOLDER);
  cursor->release();
  return 1;
}

// Three sets of texts meet here: remembered_ against stored_ decides on a conflict, and current_
// is written. If a name was read as "a", set to "b" and is now stored as "c", the result is a
// conflict and "b" is not written.
int DmonRuleImpl::updateStored(bool overwrite, Written* written) {
  Transaction transaction(repository());
  if (!overwrite) {
    if (!transaction.begin()) return failFromRepository();
    int rc = readStored();
    if (rc == 0) return MON_SAVE_CONFLICT;
    if (rc == 2) return transaction.fail(this);
    for (int a = 0; a < MON_RULE_ATTRIBUTES; a++)
      if (monTextChanged(remembered_[a], stored_[a])) return MON_SAVE_CONFLICT;
  }
  const VqbString* v = current_;
  if (!repository()->updateRule(id_, v[MON_RULE_NAME], v[MON_RULE_TYPE], v[MON_RULE_EXPRESSION],
                                v[MON_RULE_GROUP_BY], v[MON_RULE_META], v[MON_RULE_USER], v[MON_RULE_COMMENT],
                                v[MON_RULE_DISPLAY]))
    return transaction.failWrite(this, overwrite);
  if (!overwrite && !transaction.commit()) return failFromRepository();
  // oldName refers into remembered_, so the rename test and the copy into written must both come
  // before the loop that overwrites remembered_. A null or empty old name is not reported as a
  // rename.
  const VqbString& oldName = remembered_[MON_RULE_NAME];
  written->renamed = !oldName.isNull() && !oldName.isEmpty() && monTextChanged(oldName, v[MON_RULE_NAME]);
  written->oldName = oldName;
  // What was written becomes the new base, so a second save without edits skips the row. This
  // happens only after the commit; a failed save keeps the old base.
  for (int a = 0; a < MON_RULE_ATTRIBUTES; a++) remembered_[a] = current_[a];
  written->modified = true;
  return MON_SAVE_OK;
}

int DmonRuleImpl::checkDefinition() {
  const VqbString& type = current_[MON_RULE_TYPE];
  // A null name is shown as an empty text in the messages below; the rule's own name stays as it
  // is.
  VqbString name = current_[MON_RULE_NAME].isNull() ? VqbString("") : current_[MON_RULE_NAME];
  // An empty type passes, as do ROW, GROUP and SET; another text is refused with message 1822.
  if (!type.isEmpty() && !type.equals(VqbString("ROW"), false) && !type.equals(VqbString("GROUP"), false) &&
      !type.equals(VqbString("SET"), false))
    return failWithMessage(1822, name, type);
  if (type.equals(VqbString("GROUP"), false)) {
    // The limit itself is allowed: with a limit of 3, three fields pass and a fourth gives message
    // 1823. The list is counted for GROUP rules only.
    int count = (int)monSplitGroupBy(current_[MON_RULE_GROUP_BY]).size();
    if (count > monMaxGroupFields())
      return failWithMessage(1823, name, VqbString().assignInt(count), VqbString().assignInt(monMaxGroupFields()));
  }
  return MON_SAVE_OK;
}

int DmonRuleImpl::save(bool overwrite) {
  Written written;
  /* A type or a group-by list that would mean nothing, or fail the runs,
  ** is refused before anything is written. */
  if ((id_ == -1 || attributesChanged()) && checkDefinition() != MON_SAVE_OK) return MON_SAVE_FAILED;
  // An update is skipped when no text differs, but the lists below are still saved, so a rule with
  // only its fields changed never touches its row.
  if (id_ != -1 && attributesChanged()) {
    int rc = updateStored(overwrite, &written);
    if (rc != MON_SAVE_OK) return rc;
  } else if (id_ == -1) {
    VqbString* v = current_;
    // The operating-system user fills in only for a null user; one the caller has set, even an
    // empty one, is kept.
    if (v[MON_RULE_USER].isNull()) v[MON_RULE_USER] = getOsUserName();
    int id = -1;
    if (!repository()->insertRule(v[MON_RULE_NAME], v[MON_RULE_TYPE], v[MON_RULE_EXPRESSION], v[MON_RULE_GROUP_BY],
                                  v[MON_RULE_META], v[MON_RULE_USER], uuid_, v[MON_RULE_COMMENT],
                                  v[MON_RULE_DISPLAY], (int)folder_, &id))
      return failFromRepository();
    // The id must be set before saveLists, which writes under id_. If a list then fails, the rule
    // is already stored, and the next save updates it instead of inserting a second one.
    id_ = id;
    for (int a = 0; a < MON_RULE_ATTRIBUTES; a++) remembered_[a] = current_[a];
    written.created = true;
  }
  int result = saveLists();
  // The events are sent even when a list failed, because the row itself was written. If neither
  // insert nor update took place, written is all unset and nothing is sent.
  notify(written);
  return result;
}

// The fields go first, and their failure skips the custom metrics. The flags are not reset here,
// so later saves of the same object write the lists again.
int DmonRuleImpl::saveLists() {
  if (fieldsChanged_ && !repository()->replaceRuleFields(id_, fields_)) return failFromRepository();
  if (customMetricsChanged_) return replaceCustomMetrics();
  return MON_SAVE_OK;
}

int DmonRuleImpl::replaceCustomMetrics() {
  Transaction transaction(repository());
  if (!transaction.begin()) return failFromRepository();
  MonitorRepository* repo = repository();
  // The field maps are deleted before the metrics they belong to, and the inserts below run the
  // other way round, each metric before its maps.
  bool ok = repo->deleteRuleCustomMetricFieldMaps(id_) && repo->deleteRuleCustomMetrics(id_);
  for (size_t s = 0; ok && s < customMetrics_.size(); s++) {
    const DmonCustomMetricMapperImpl& mapper = *customMetrics_[s];
    // The position s is stored with the metric and repeated in its maps, so the same metric can be
    // added twice: the two get positions 0 and 1, and each keeps its own maps.
    ok = repo->insertRuleCustomMetric(mapper.metric(), id_, (int)s);
    for (size_t m = 0; ok && m < mapper.size(); m++)
      ok = repo->insertRuleCustomMetricFieldMap(mapper.metric(), id_, (int)s, mapper.metricField(m), mapper.kind(m),
                                                mapper.ruleField(m));
  }
  if (!ok) return transaction.fail(this);
  if (!transaction.commit()) return failFromRepository();
  return MON_SAVE_OK;
}

void DmonRuleImpl::notify(const Written& written) {
  RepositoryEventManager* events = getRepositoryEventManager();
  // Without an event manager there is nobody to tell, and the save's result is not affected.
  if (events == nullptr) return;
  VqbString repositoryUuid;
  // One save sets created or modified, not both, and renamed comes only together with modified.
  // The order of these tests is the order in which listeners hear of them.
  if (written.created) events->objectChanged(repository()->getRepositoryUuid(repositoryUuid), 0, k_rule_kind, id_, uuid_);
  if (written.modified) events->objectChanged(repository()->getRepositoryUuid(repositoryUuid), 2, k_rule_kind, id_, uuid_);
  if (written.renamed)
    events->objectRenamed(repository()->getRepositoryUuid(repositoryUuid), k_rule_kind, id_, uuid_, written.oldName,
                          current_[MON_RULE_NAME]);
}

/* ---- rule sets ---- */

bool DmonRuleSetImpl::load(int id) {
  DmonCursor* cursor = repository()->selectRuleSet(id);
  if (!readStoredRow(cursor, 1358, id)) return false;
  // The id is taken over only after the row was read, so a failed load leaves the previous id,
  // name and rules in place.
  id_ = id;
  name_ = rememberedName_ = cursor->getString(1);
  cursor->release();
  rules_.clear();
  return readRows(repository()->listRulesOfRuleSet(id),
                  [&](DmonCursor* c) { rules_.push_back((unsigned int)c->getInt(0)); });
}

unsigned int DmonRuleSetImpl::getRuleAt(int index) {
  if (index < 0 || (size_t)index >= rules_.size()) throw std::out_of_range(MON_BAD_SUBSCRIPT);
  return rules_[(size_t)index];
}

MonStoredRow DmonRuleSetImpl::compareStored() {
  DmonCursor* cursor = repository()->selectRuleSet(id_);
  int rc = monReadOneRow(cursor);
  if (rc != 1) return rc == 0 ? MON_STORED_GONE : MON_STORED_FAILED;
  // The name alone is compared; the list of rules plays no part in the result.
  bool same = !monTextChanged(cursor->getString(1), rememberedName_);
  cursor->release();
  return same ? MON_STORED_SAME : MON_STORED_CHANGED;
}

bool DmonRuleSetImpl::saveChildren() {
  // The ids are copied because the set holds them as unsigned and the repository call takes ints.
  // The whole list is handed over, so an empty set is passed on as an empty list.
  std::vector<int> rules(rules_.begin(), rules_.end());
  return repository()->replaceRuleSetMembers(id_, rules);
}
