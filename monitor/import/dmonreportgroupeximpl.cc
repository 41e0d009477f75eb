/*
** The dashboard item. Its row (dmonexitems.h) lists the target's
** dashboards and keeps the exact name; its copy, which finds the
** dashboard's thresholds and dimensions in the target by name, comes with
** the copy driver. The item's code is emitted here. Tested by
** dmonexitem_test.cc.
*/
#include "dmonexitems.h"

template class DmonExItemImpl<DmonReportGroupEx, MonReportGroupKind>;
