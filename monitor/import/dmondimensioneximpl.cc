/*
** The dimension item's copy: name and description (a dimension keeps no
** number of its own). Tested by dmonexitem_test.cc.
*/
#include "dmonexitems.h"

bool MonDimensionKind::fill(DmonExItemCore&, Object* from, Object* to, bool) {
  return to->setName(from->getName()) && to->setDescription(from->getDescription());
}
