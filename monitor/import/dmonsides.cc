/*
** The sides check of the export and the import (dmonsides.h). Tested by
** dmonexportimpl_test.cc and dmonimportimpl_test.cc.
*/
#include "dmonsides.h"

#include <limits.h>
#include <stdlib.h>

#include "dmonexitem.h"

// Checks that both ends of a copy can take part, and holds the batches the copy runs in.
// monCheckSides stops at the first bad side, source before target. MonCopyBatch keeps a pointer
// just for a batch that began, so finish ends no other.
bool monCheckSides(DmonSessionImpl* source, DmonSessionImpl* target, bool both, const char* file, int line,
                   VqbString& error) {
  struct Side {
    DmonSessionImpl* session;
    int missing, badVersion;
  } sides[] = {{source, 506, 508}, {target, 507, 509}};
  for (int i = 0; i < (both ? 2 : 1); i++) {
    MonitorRepository* repository = sides[i].session == nullptr ? nullptr : sides[i].session->getRepository();
    int number = 0;
    if (repository == nullptr)
      number = sides[i].missing;
    else if (repository->getSchemaVersion() < MON_COPY_MIN_VERSION ||
             repository->getSchemaVersion() > MON_COPY_MAX_VERSION)
      number = sides[i].badVersion;
    if (number != 0) {
      // A target of version 9 gives 509; a null session there gives 507.
      error = vqb_get_message(MON_IMPORT_COMPONENT, number, file, line);
      return false;
    }
  }
  return true;
}

bool monSameRepositoryFile(MonitorRepository* a, MonitorRepository* b) {
  if (a->getConnection() != nullptr || b->getConnection() != nullptr) return false;
  char first[PATH_MAX], second[PATH_MAX];
  VqbString pa = a->getLocation(), pb = b->getLocation();
  // realpath fails for a path that does not exist; the locations are then compared as text.
  if (realpath(pa.c_str(), first) == nullptr || realpath(pb.c_str(), second) == nullptr) return pa.equals(pb, true);
  return strcmp(first, second) == 0;
}

MonCopyBatch::MonCopyBatch(DmonSessionImpl* source, DmonSessionImpl* target) {
  MonitorRepository* from = source != nullptr ? source->getRepository() : nullptr;
  MonitorRepository* to = target != nullptr ? target->getRepository() : nullptr;
  if (to != nullptr && to->beginBatch()) target_ = to;
  // The null test on the target must precede monSameRepositoryFile, which dereferences both.
  if (from != nullptr && from != to && (to == nullptr || !monSameRepositoryFile(from, to)) && from->beginBatch())
    source_ = from;
}

bool MonCopyBatch::finish(VqbString& error) {
  if (source_ != nullptr) source_->endBatch();
  source_ = nullptr;
  if (target_ == nullptr) return true;
  MonitorRepository* target = target_;
  // Cleared before the commit, so the destructor's later finish does not end the batch twice, even
  // after a failure.
  target_ = nullptr;
  if (target->endBatch()) return true;
  error = target->getLastError();
  return false;
}

// An early return still commits here, but the error text is lost.
MonCopyBatch::~MonCopyBatch() {
  VqbString ignored;
  finish(ignored);
}
