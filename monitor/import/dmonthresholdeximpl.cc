/*
** The threshold item's copy: name, description and exactly the source's
** levels in their order, whatever levels the target threshold had; a
** level the target refuses fails the copy. Tested by dmonexitem_test.cc.
*/
#include "dmonexitems.h"

bool MonThresholdKind::fill(DmonExItemCore&, Object* from, Object* to, bool) {
  if (!to->setName(from->getName()) || !to->setDescription(from->getDescription())) return false;
  to->clearLevels();
  for (int i = 0; i < from->getLevelCount(); i++)
    if (!to->addLevel(from->getLevelName(i), from->getLevelLow(i), from->getLevelLowInclusive(i),
                      from->getLevelHigh(i), from->getLevelHighInclusive(i), from->getLevelValue(i)))
      return false;
  return true;
}
