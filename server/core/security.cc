/*
** Security manager: start and stop. Nothing is read at start yet; sec_free
** releases the default access-list texts that the configuration copied.
*/
#include "security.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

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

/* Without the users and groups files, only an object's owner is known:
** command 8 (owner or administrator) is granted to the owner. */
extern "C" int sec_check_access(auth_user* user, int command, int kind, const char* object,
                                const char* owner_id, uint32_t rid) {
  (void)kind;
  (void)object;
  (void)rid;
  if (user == SEC_NO_SECURITY) return 1;
  if (user == nullptr) return 0;
  return command == 8 && owner_id != nullptr && strcmp(user->user_id, owner_id) == 0 ? 1 : 0;
}

extern "C" void sec_free_user(auth_user* user) {
  if (user == nullptr || user == SEC_NO_SECURITY) return;
  free(user);
}

extern "C" void sec_user_id(auth_user* user, char* buffer) {
  if (user == nullptr || user == SEC_NO_SECURITY)
    snprintf(buffer, SEC_ID_SIZE, "%s", "0");
  else
    snprintf(buffer, SEC_ID_SIZE, "%s", user->user_id);
}

/* Without an authentication server an account's name is its id. */
extern "C" void sec_account_id_by_name(auth_user* user, const char* name, char* buffer) {
  if (user == nullptr || user == SEC_NO_SECURITY)
    snprintf(buffer, SEC_ID_SIZE, "%s", "0");
  else
    snprintf(buffer, SEC_ID_SIZE, "%s", name != nullptr ? name : "");
}

extern "C" void sec_account_name_by_id(auth_user* user, const char* id, char* buffer) {
  if (user == nullptr || user == SEC_NO_SECURITY || id == nullptr)
    snprintf(buffer, SEC_NAME_SIZE, "%s", "PUBLIC");
  else
    snprintf(buffer, SEC_NAME_SIZE, "%s", id);
}
