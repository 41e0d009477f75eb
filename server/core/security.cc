/*
** Security manager: start and stop. Nothing is read at start yet; sec_free
** releases the default access-list texts that the configuration copied.
*/
#include "security.h"

#include <stdlib.h>

#include "zns_calls.h"

extern "C" int sec_init(zns_core* core) {
  zns_note_call("sec_init");
  if (core->security != nullptr) core->security->initialized = 1;
  return 0;
}

extern "C" void sec_free(security_mgr* mgr) {
  zns_note_call("sec_free");
  if (mgr == nullptr) return;
  char** lists[] = {&mgr->default_ace_users_allow, &mgr->default_ace_users_deny,
                    &mgr->default_ace_groups_allow, &mgr->default_ace_groups_deny};
  for (char** list : lists) {
    free(*list);
    *list = nullptr;
  }
  mgr->initialized = 0;
}
