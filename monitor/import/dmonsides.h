/*
** The check that the export and the import make of their two sessions
** before they read or write: each side needs an open repository of a
** schema version the library can copy. Tested by dmonexportimpl_test.cc
** and dmonimportimpl_test.cc.
*/
#ifndef MONITOR_IMPORT_DMONSIDES_H
#define MONITOR_IMPORT_DMONSIDES_H

#include "mon_session.h"

/* The schema versions a copy reads from and writes into. */
#define MON_COPY_MIN_VERSION 1
#define MON_COPY_MAX_VERSION 8

/* True when the source (and, with both, the target) has an open
** repository of a schema version from 1 to 8; else false with "Monitor
** Import" 506 or 508 for the source, 507 or 509 for the target, looked up
** for that file and line, in error. */
bool monCheckSides(DmonSessionImpl* source, DmonSessionImpl* target, bool both, const char* file, int line,
                   VqbString& error);

#endif /* MONITOR_IMPORT_DMONSIDES_H */
