/*
** The repository import in sets: a whole repository file copied into
** another as the ten steps of the import (dmonimportimpl.h) would copy it
** object by object, one statement per table over the source attached to the
** target's connection (the common part: dmonsetcopy.h). The few rows of
** thresholds, dimensions and dashboards are read through the source's
** facade, as the object path reads them.
**
** Why the result is the object path's. Before anything is written the
** source and the target are asked, in set queries inside the write
** transaction, every question whose answer would make the object path
** refuse an object, skip one or read a value other than SQL copies it: a
** rule, threshold, dimension or dashboard name already taken; a field name
** a field cannot take; an event code the target does not know; a level a
** threshold refuses; ids or child rows of the new ids already in the
** target; ties in an order that numbers what it orders; values that are
** no text where texts are copied. Any such answer, and any source or target
** that is not a plain repository file, leaves the copy to the object path,
** which makes the same refusals at the same objects. The callback is told
** the same steps and the same names in the same order.
**
** Tested by dmonimportsets_test.cc.
*/
#ifndef MONITOR_IMPORT_DMONIMPORTSETS_H
#define MONITOR_IMPORT_DMONIMPORTSETS_H

#include <map>

#include "dmonsetcopy.h"

/* The source ids and their copies' ids of the kinds that later kinds refer
** to, as the object path keeps them. */
struct MonImportIdMaps {
  std::map<int, int>* customMetrics;
  std::map<int, int>* rules;
  std::map<int, int>* thresholds;
};

/* Copies the source's repository into the target's in sets. Both
** sessions have open repositories (checked by the caller). The callback
** hears each step's text and, when tellNames is set, each copied object's
** name, as the object path tells them (nothing on MON_SETS_BY_OBJECTS);
** on MON_SETS_FAILED it has not yet heard the error. The maps receive the
** ids of the steps kept. why, when given, receives the reason of
** MON_SETS_BY_OBJECTS. */
MonSetsResult monImportInSets(DmonSessionImpl* source, DmonSessionImpl* target, DmonImportCallback* callback,
                              bool tellNames, const MonImportIdMaps& maps, VqbString& error, VqbString* why);

#endif /* MONITOR_IMPORT_DMONIMPORTSETS_H */
