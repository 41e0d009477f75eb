/*
** Security manager: start, stop and the access decision. The users and
** groups files with their command permissions, logins and the one-time
** group resolution come with the security accounts; here a user's own
** permission string and the subject's groups decide, and the object's
** access list has the last word.
*/
#include "security.h"

#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "acl.h"
#include "authsvc.h"
#include "syscore.h"
#include "zns_calls.h"

struct sec_groups {
  const as_subject* subject;
  int next;
};

extern "C" int sec_init(zns_core* core) {
  zns_note_call("sec_init");
  security_mgr* mgr = core->security;
  if (mgr == nullptr) return 0;
  struct {
    np_mutex** lock;
    const char* failure;
  } locks[] = {{&mgr->asal, "failed to create asal mutex"},
               {&mgr->wsal, "failed to create wsal mutex"},
               {&mgr->ajal, "failed to create ajal mutex"}};
  for (auto& l : locks) {
    if (*l.lock == nullptr && np_mutex_create(l.lock) != 0) {
      *l.lock = nullptr;
      log_message("%s", l.failure);
      return -2;
    }
  }
  mgr->initialized = 1;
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
  acl_cache_free(&mgr->data_svc_acls);
  acl_cache_free(&mgr->proc_svc_acls);
  acl_cache_free(&mgr->batch_job_acls);
  for (np_mutex** lock : {&mgr->asal, &mgr->wsal, &mgr->ajal}) {
    if (*lock != nullptr) np_mutex_destroy(*lock);
    *lock = nullptr;
  }
  free(mgr->default_aces);
  mgr->default_aces = nullptr;
  mgr->default_ace_count = 0;
  mgr->initialized = 0;
}

extern "C" int sec_perm_bit(int command, int kind) {
  switch (command) {
    case -6: case -4: case -2: case -1: case 14: case 15: return 0;
    case -5: case -3: return 1;
    case 4: return 2;
    case 5: return 3;
    default: break;
  }
  int by_kind = kind == 0 ? 0 : kind == 3 ? 1 : kind == 1 ? 2 : kind == 4 ? 3 : -1;
  if (command == 12) return by_kind;
  if (command == 25) return by_kind == 3 ? -1 : by_kind;
  if (by_kind < 0) return -1;
  if (command == 2) return 4 + by_kind;
  if (command == 3) return 8 + by_kind;
  if (command == 1 || command == 13 || command == 20 || command == 21) return 12 + by_kind;
  return -1;
}

extern "C" sec_groups* sec_user_groups(security_mgr*, auth_user* user) {
  if (user == nullptr || user == AUTH_USER_NO_SECURITY || user->subject == nullptr) return nullptr;
  sec_groups* cursor = static_cast<sec_groups*>(calloc(1, sizeof(sec_groups)));
  if (cursor == nullptr) return nullptr;
  cursor->subject = static_cast<const as_subject*>(user->subject);
  return cursor;
}

extern "C" int sec_user_groups_next(sec_groups* cursor, char* id, char* name, int* level) {
  if (cursor == nullptr || cursor->next >= cursor->subject->group_count) return 0;
  const as_group& g = cursor->subject->groups[cursor->next++];
  memcpy(id, g.id, sizeof g.id);
  memcpy(name, g.name, sizeof g.name);
  *level = g.level;
  return 1;
}

extern "C" void sec_user_groups_free(sec_groups* cursor) { free(cursor); }

extern "C" int sec_user_in_group(security_mgr* mgr, auth_user* user, const char* group) {
  sec_groups* cursor = sec_user_groups(mgr, user);
  if (cursor == nullptr) return -1;
  char id[33], name[257];
  int level = 0, found = 0;
  while (!found && sec_user_groups_next(cursor, id, name, &level))
    found = strcmp(name, group) == 0;
  sec_user_groups_free(cursor);
  return found;
}

extern "C" int sec_check_access(security_mgr* mgr, auth_user* user, int command, int kind,
                                const char* name, const char* owner, uint32_t rid) {
  if (mgr == nullptr || mgr->authorization == 0 || user == AUTH_USER_NO_SECURITY) return 1;
  if (user == nullptr) {
    log_message("rid:%u; access denied (NULL user)", rid);
    return 0;
  }
  if (user->subject == nullptr) {
    log_message("rid:%u; access denied (NULL subj)", rid);
    return 0;
  }
  int quiet = kind == -2;
  if (sec_user_in_group(mgr, user, mgr->grp_admin) == 1) {
    if (!quiet) log_message("rid:%u; access granted (ADMIN user)", rid);
    return 1;
  }
  if (mgr->grp_deny[0] != '\0' && sec_user_in_group(mgr, user, mgr->grp_deny) != 0) {
    if (!quiet) log_message("rid:%u; access denied (in DENY group)", rid);
    return 0;
  }
  if (mgr->grp_allow[0] != '\0' && sec_user_in_group(mgr, user, mgr->grp_allow) != 1) {
    if (!quiet) log_message("rid:%u; access denied (not in ALLOW group)", rid);
    return 0;
  }
  int admin_only = (command >= 16 && command <= 19) || command == 24 ||
                   ((command == 1 || command == 2 || command == 3 || command == 12) && kind >= 5 &&
                    kind <= 9);
  if (admin_only) {
    log_message("rid:%u; access denied (not administrator)", rid);
    return 0;
  }
  if (command == 7 || command == 8 || command == 9 || command == 23) {
    if (owner != nullptr && strcmp(user->id, owner) == 0) {
      if (!quiet) log_message("rid:%u; access granted (owner)", rid);
      return 1;
    }
    if (!quiet) log_message("rid:%u; access denied (not admin or owner)", rid);
    return 0;
  }
  int pos = sec_perm_bit(command, kind);
  log_message("rid:%u; calculated permission position: %d", rid, pos);
  if (pos < 0) return 0;
  if (user->perms[pos] != '1') {
    log_message("rid:%u; access denied (user command permission)", rid);
    return 0;
  }
  if (name != nullptr && kind != 4) {
    int write = command == 2 || command == 3 || command == 21;
    int granted = sec_acl_check(mgr, user, kind, name, write, nullptr);
    log_message(granted ? "rid:%u; access granted (ACL)" : "rid:%u; access denied (ACL)", rid);
    return granted;
  }
  log_message("rid:%u; access granted (user's command permission)", rid);
  return 1;
}
