/*
** The exec source item's copy: name, description and folder. Tested by
** dmonexitem_test.cc.
*/
#include "dmonexitems.h"

bool MonExecSourceKind::fill(DmonExItemCore&, Object* from, Object* to, bool) {
  if (!to->setName(from->getName()) || !to->setDescription(from->getDescription())) return false;
  to->setFolderId(from->getFolderId());
  return true;
}
