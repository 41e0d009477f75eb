/*
** The sides check of the export and the import (dmonsides.h). Tested by
** dmonexportimpl_test.cc and dmonimportimpl_test.cc.
*/
#include "dmonsides.h"

#include "dmonexitem.h"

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
      error = vqb_get_message(MON_IMPORT_COMPONENT, number, file, line);
      return false;
    }
  }
  return true;
}
