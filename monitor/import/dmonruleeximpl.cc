/*
** The rule item's export file. Both lists are read into memory first,
** since the field map of each use is asked while the list of uses is
** being read; either list missing ends the writer without a file. Tested
** by dmonexportxml_test.cc.
*/
#include "dmonexitems.h"
#include "dmonexportimpl.h"
#include "dmonexportxml.h"

bool DmonRuleExImpl::writeXml(const VqbString& directory) {
  DmonRule* r = object_;
  MonRuleDoc doc;
  doc.uuid = r->getUuid();
  doc.id = r->getId();
  doc.display = r->getDisplayName();
  doc.name = r->getName();
  doc.type = r->getType();
  doc.expression = r->getExpression();
  doc.groupBy = r->getGroupBy();
  doc.user = r->getUser();
  for (int i = 0; i < r->getFieldCount(); i++) doc.fields.push_back(r->getField(i));
  DmonAdmin* source = sourceAdmin();
  DmonCursor* uses = source == nullptr ? nullptr : source->listCustomMetricsForRule(state_.sourceId);
  if (uses == nullptr || !uses->cacheRows()) {
    if (uses != nullptr) uses->release();
    state_.error = "listCustomMetricsForRule(): failure";
    return false;
  }
  bool ok = true;
  while (ok && uses->next() == 1) {
    MonRuleDoc::MetricUse use;
    use.metric = uses->getInt(0);
    use.uuid = uses->getString(5);
    DmonCursor* map = source->listFieldMapForCustomMetricRule(state_.sourceId, use.metric, uses->getInt(6));
    if (map == nullptr || !map->cacheRows()) {
      ok = false;
    } else {
      while (map->next() == 1) use.mappings.push_back({map->getString(2), map->getString(0), map->getString(1)});
    }
    if (map != nullptr) map->release();
    doc.metrics.push_back(std::move(use));
  }
  uses->release();
  if (!ok) {
    state_.error = "listFieldMapForCustomMetricRule(): failure";
    return false;
  }
  return monWriteRuleFile(doc, directory, state_.error);
}

/* The rule's copy: its eight texts and fields as they are, each use of a
** custom metric under the metric's id in the target, with the field map of
** that use. A metric this export has not copied fails the copy with 516,
** which stands in the target session as well. */
bool MonRuleKind::fill(DmonExItemCore& item, Object* from, Object* to, bool fetched) {
  if (fetched) {
    to->clearFields();
    to->clearCustomMetrics();
  }
  to->setName(from->getName());
  to->setType(from->getType());
  to->setExpression(from->getExpression());
  to->setGroupBy(from->getGroupBy());
  to->setMeta(from->getMeta());
  to->setUser(from->getUser());
  to->setComment(from->getComment());
  to->setDisplayName(from->getDisplayName());
  for (int i = 0; i < from->getFieldCount(); i++) to->addField(from->getField(i));

  DmonExItemState& state = item.itemState();
  DmonAdmin* source = item.sourceAdmin();
  DmonCursor* uses = source == nullptr ? nullptr : source->listCustomMetricsForRule(state.sourceId);
  if (uses == nullptr || !uses->cacheRows()) {
    if (uses != nullptr) uses->release();
    item.takeSourceError();
    return false;
  }
  bool ok = true;
  while (ok && uses->next() == 1) {
    int metric = uses->getInt(0);
    int copied = state.owner->getNewCustomMetricId(metric);
    if (copied == 0) {
      item.setMessage(516, file, 173);
      state.owner->getTargetSession()->setLastError(state.error);
      ok = false;
      break;
    }
    DmonCustomMetricMapper* mapper = to->addCustomMetric((unsigned)copied);
    DmonCursor* map = source->listFieldMapForCustomMetricRule(state.sourceId, metric, uses->getInt(6));
    if (map == nullptr || !map->cacheRows()) {
      if (map != nullptr) map->release();
      item.takeSourceError();
      ok = false;
      break;
    }
    while (map->next() == 1) {
      if (map->getString(1).equals(VqbString("i"), false))
        mapper->addInputMapping(map->getString(2), map->getString(0));
      else
        mapper->addOutputMapping(map->getString(2), map->getString(0));
    }
    map->release();
  }
  uses->release();
  return ok;
}
