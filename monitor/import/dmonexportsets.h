/*
** The copy of an export set in sets: copyToTarget (dmonexportimpl.h) of a
** set between two repository files, with one statement per table over the
** source attached to the target's connection (the common part:
** dmonsetcopy.h), the same result as the copy item by item.
**
** When. A first copy of the set (no item copied before), of a set without
** dashboards, whose source has not changed since its objects were loaded
** (the items copy the objects as they were loaded, the lists of uses and
** events as they are: both agree only then), between two files. Inside the
** write transaction and before the first write the copy asks what the
** check of the target would find in conflict and what a save would refuse
** (names the resource manager takes without regard to case, a rule or task
** code twice in the set, a field name a field cannot take, an entry whose
** rule, threshold or dimension the set does not hold, an unknown event
** code, ties in the orders the object path numbers by, rows under the new
** ids, odd texts); any such answer leaves the copy to the items, which make
** those conflicts and refusals themselves.
**
** What it leaves. Each item's new id and the export's maps of new ids as
** the items' copies leave them, the conflict lists empty; the event
** manager hears of the new rules and tasks. A step that fails keeps the
** kinds before it, their new ids known, as the item copies keep what they
** saved before a failure.
**
** Tested by dmonexportsets_test.cc.
*/
#ifndef MONITOR_IMPORT_DMONEXPORTSETS_H
#define MONITOR_IMPORT_DMONEXPORTSETS_H

#include "dmonsetcopy.h"

class DmonExportImpl;

/* Copies the export's set in sets. Both sessions have open repositories
** (checked by the caller). why, when given, receives the reason of
** MON_SETS_BY_OBJECTS. */
MonSetsResult monCopyExportInSets(DmonExportImpl& exp, VqbString& error, VqbString* why);

#endif /* MONITOR_IMPORT_DMONEXPORTSETS_H */
