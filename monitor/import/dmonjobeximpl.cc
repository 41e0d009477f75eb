/*
** The task item: its check, which looks at the code before the name, the
** new code a caller gives to get past a code in use, and its export file.
** A rule whose events or details cannot be read writes that rule's
** "events" or "field_mappings" empty; only a missing rule list empties
** "fields" and "rules". Tested by dmonexitem_test.cc and
** dmonexportxml_test.cc.
*/
#include "dmonexitems.h"
#include "dmonexportimpl.h"
#include "dmonexportxml.h"
#include "mon_task.h"

int DmonJobExImpl::findCodeInTarget() {
  DmonAdmin* target = targetAdmin();
  int id = -1;
  if (target == nullptr || object_ == nullptr || !target->findTaskIdByCode(object_->getCode(), id)) return -1;
  return id;
}

bool DmonJobExImpl::check() {
  if (state_.newId > 0) return true;
  DmonAdmin* target = targetAdmin();
  if (target == nullptr) return queryFailed();
  int found = -1;
  bool newCode = !newCode_.isNull();
  if (target->findTaskIdByCode(newCode ? newCode_ : object_->getCode(), found)) {
    state_.existingId = found;
    state_.state = 2;
    setMessage(513, MonTaskKind::file, newCode ? 92 : 107);
    return false;
  }
  if (newCode) return true;
  DmonCursor* named = target->findTasksByName(getSourceName());
  if (named == nullptr) return queryFailed();
  return checkFirstRow(named, MonTaskKind::idColumn, MonTaskKind::message, MonTaskKind::file, MonTaskKind::line);
}

bool DmonJobExImpl::setNewCode(const VqbString& code) {
  DmonAdmin* target = targetAdmin();
  int found = -1;
  if (target != nullptr && target->findTaskIdByCode(code, found)) {
    setMessage(513, MonTaskKind::file, 438);
    newCode_.setNull();
    return false;
  }
  newCode_ = code;
  return true;
}

bool DmonJobExImpl::writeXml(const VqbString& directory) {
  DmonJob* t = object_;
  MonTaskDoc doc;
  doc.code = t->getCode();
  doc.id = t->getId();
  doc.name = t->getName();
  doc.comment = t->getComment();
  doc.createUser = t->getCreateUser();
  doc.createDate = t->getCreateDate().asString(false);
  doc.displayName = t->getDisplayName();
  doc.folderId = t->getFolderId();
  doc.modifyUser = t->getModifyUser();
  doc.modifyDate = t->getModifyDate().asString(false);
  DmonAdmin* source = sourceAdmin();
  DmonCursor* rules = source == nullptr ? nullptr : source->listRulesOfTask(state_.sourceId);
  if (rules != nullptr && rules->cacheRows()) {
    while (rules->next() == 1) {
      MonTaskDoc::Rule rule;
      rule.id = rules->getInt(0);
      rule.uuid = rules->getString(14);
      if (DmonCursor* events = source->listTaskEvents(state_.sourceId, rule.id)) {
        while (events->next() == 1)
          rule.events.push_back({events->getString(3), events->getString(0), events->getString(1), events->getString(2)});
        events->release();
      }
      if (DmonCursor* details = source->getRuleDetails(rule.id)) {
        while (details->next() == 1) rule.fieldNames.push_back(details->getString(14));
        details->release();
      }
      doc.rules.push_back(std::move(rule));
    }
  }
  if (rules != nullptr) rules->release();
  return monWriteTaskFile(doc, directory, state_.error);
}

/* The task's copy: its code (the new one when given), name, comment and
** display name, then per rule entry the rule's id in the target (0 when
** this export has not copied it), its events, threshold, dimension and
** weight. Dates, users and folder stay the target's. */
bool MonTaskKind::fill(DmonExItemCore& item, Object* from, Object* to, bool fetched) {
  if (fetched) {
    to->clearRules();
    to->clearEvents();
  }
  DmonJobExImpl& task = static_cast<DmonJobExImpl&>(item);
  DmonExItemState& state = item.itemState();
  DmonExportImpl* owner = state.owner;
  to->setCode(task.getNewCode().isNull() ? from->getCode() : task.getNewCode());
  to->setName(from->getName());
  to->setComment(from->getComment());
  to->setDisplayName(from->getDisplayName());
  DmonAdmin* source = item.sourceAdmin();
  for (int i = 0; i < from->getRuleCount(); i++) {
    int rule = from->getRuleId(i);
    int copied = owner->getNewRuleId(rule);
    to->addRule(copied);
    DmonCursor* events = source == nullptr ? nullptr : source->listTaskEvents(state.sourceId, rule);
    if (events == nullptr) {
      item.takeSourceError();
      return false;
    }
    while (events->next() == 1) to->addEvent(copied, events->getString(0), events->getString(2));
    events->release();
    /* A threshold or dimension the set holds loaded when it was added, so
    ** its id stands for the object the task would load again. */
    DmonJobImpl* loaded = static_cast<DmonJobImpl*>(from);
    int thresholdId = loaded->ruleThresholdId(rule), dimensionId = loaded->ruleDimensionId(rule);
    if (owner->holdsThreshold(thresholdId)) {
      to->setRuleThreshold(copied, owner->getNewThresholdId(thresholdId));
    } else if (DmonThreshold* threshold = from->getRuleThreshold(rule)) {
      to->setRuleThreshold(copied, owner->getNewThresholdId(threshold->getId()));
      threshold->release();
    }
    if (owner->holdsDimension(dimensionId)) {
      to->setRuleDimension(copied, owner->getNewDimensionId(dimensionId));
    } else if (DmonDimension* dimension = from->getRuleDimension(rule)) {
      to->setRuleDimension(copied, owner->getNewDimensionId(dimension->getId()));
      dimension->release();
    }
    to->setRuleWeight(copied, from->getRuleWeight(rule));
  }
  return true;
}
