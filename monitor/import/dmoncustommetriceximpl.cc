/*
** The custom metric item: its copy (the three expressions and the fields
** by kind, written again in full on a metric the copy updates) and its
** export file. Tested by dmonexitem_test.cc and dmonexportxml_test.cc.
*/
#include "dmonexitems.h"
#include "dmonexportxml.h"

bool MonCustomMetricKind::fill(DmonExItemCore&, Object* from, Object* to, bool fetched) {
  if (fetched) to->clearFields();
  to->setName(from->getName());
  to->setPreExpression(from->getPreExpression());
  to->setExpression(from->getExpression());
  to->setPostExpression(from->getPostExpression());
  for (int i = 0; i < from->getInputFieldCount(); i++) to->addInputField(from->getInputField(i));
  for (int i = 0; i < from->getOutputFieldCount(); i++) to->addOutputField(from->getOutputField(i));
  return true;
}

bool DmonCustomMetricExImpl::writeXml(const VqbString& directory) {
  DmonCustomMetric* m = object_;
  MonCustomMetricDoc doc;
  doc.uuid = m->getUuid();
  doc.id = m->getId();
  doc.name = m->getName();
  doc.preExpression = m->getPreExpression();
  doc.expression = m->getExpression();
  doc.postExpression = m->getPostExpression();
  for (int i = 0; i < m->getInputFieldCount(); i++) doc.inputs.push_back(m->getInputField(i));
  for (int i = 0; i < m->getOutputFieldCount(); i++) doc.outputs.push_back(m->getOutputField(i));
  return monWriteCustomMetricFile(doc, directory, state_.error);
}
