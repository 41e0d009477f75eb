/*
** The check that the export and the import make of their two sessions
** before they read or write: each side needs an open repository of a
** schema version the library can copy; and the batches a copy runs in.
** Tested by dmonexportimpl_test.cc and dmonimportimpl_test.cc.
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

/* Whether two repositories are one file (its path resolved), so that a
** read of the one holds up the other's writes; data sources never are. */
bool monSameRepositoryFile(MonitorRepository* a, MonitorRepository* b);

/* One copy's writes into the target as one batch of the target repository
** (one physical transaction; the objects' own transactions keep their
** meaning), and its reads of the source in one read transaction when the
** source is another file. A copy that fails keeps what it wrote before the
** failure, as each object's own commits would; a kill keeps nothing. */
class MonCopyBatch {
 public:
  /* Begins both batches; a batch that cannot begin is left out, and the
  ** copy runs as it would without it. */
  MonCopyBatch(DmonSessionImpl* source, DmonSessionImpl* target);
  MonCopyBatch(const MonCopyBatch&) = delete;
  MonCopyBatch& operator=(const MonCopyBatch&) = delete;
  /* Ends the batches: the source's, then the target's commit; false with
  ** the target's text in error when that commit fails. */
  bool finish(VqbString& error);
  ~MonCopyBatch();

 private:
  MonitorRepository* source_ = nullptr; /* with a batch begun, else none */
  MonitorRepository* target_ = nullptr;
};

#endif /* MONITOR_IMPORT_DMONSIDES_H */
