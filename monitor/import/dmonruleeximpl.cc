/*
** The rule item's export file. Both lists are read into memory first,
** since the field map of each use is asked while the list of uses is
** being read; either list missing ends the writer without a file. Tested
** by dmonexportxml_test.cc.
*/
#include "dmonexitems.h"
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
