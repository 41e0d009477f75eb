/*
** Security manager (security.h): start and stop, logins, the one-time
** resolution of the configured groups and default access-list entries, the
** access decision and the accessors of a caller.
**
** The first successful login resolves the ADMIN, USERS, PUBLIC, DENY and
** ALLOW groups and the default entries under the `resolve` lock with a
** resolved flag: logins that arrive together wait for it, and a failed
** resolution leaves the flag unset so that the next login tries again.
** Tested by security_test.cc.
*/
#include "security.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "accounts.h"
#include "acl.h"
#include "os_file.h"
#include "sec_hold.h"
#include "zns_backend.h"
#include "zns_calls.h"
#include "zns_text.h"

namespace {

enum { ERR_SIZE = 1024 };

const char* or_not_set(const char* value) {
  return value != nullptr && value[0] != '\0' ? value : "[not set]";
}

// Gives "allow" for 1, "deny" for 0 and "[not set]" for everything else, including the -1 that
// sec_resolve_default_aces treats as no entry.
const char* ace_setting_text(int value) {
  return value == 1 ? "allow" : value == 0 ? "deny" : "[not set]";
}

void sec_print_config(const security_mgr* mgr) {
  log_message("%s = %s", "BASE/AUTH_SERVER_LOC", or_not_set(mgr->auth_server_loc));
  // With authorization at 0 the log ends here, so the group and default-entry settings are not
  // printed even when they have values.
  if (mgr->authorization == 0) {
    log_message("%s = %d", "ZMSERVER/SECURE/AUTHORIZATION", 0);
    return;
  }
  log_message("%s = %s", "ZMSERVER/SECURE/GRP_ADMIN", or_not_set(mgr->grp_admin));
  log_message("%s = %s", "ZMSERVER/SECURE/GRP_ALLOW", or_not_set(mgr->grp_allow));
  log_message("%s = %s", "ZMSERVER/SECURE/GRP_DENY", or_not_set(mgr->grp_deny));
  log_message("%s = %s", "ZMSERVER/SECURE/DEFAULT_ACE_USERS", ace_setting_text(mgr->default_ace_users));
  log_message("%s = %s", "ZMSERVER/SECURE/DEFAULT_ACE_PUBLIC", ace_setting_text(mgr->default_ace_public));
  log_message("%s = %s", "ZMSERVER/SECURE/DEFAULT_ACE_USERS_ALLOW", or_not_set(mgr->default_ace_users_allow));
  log_message("%s = %s", "ZMSERVER/SECURE/DEFAULT_ACE_USERS_DENY", or_not_set(mgr->default_ace_users_deny));
  log_message("%s = %s", "ZMSERVER/SECURE/DEFAULT_ACE_GROUPS_ALLOW", or_not_set(mgr->default_ace_groups_allow));
  log_message("%s = %s", "ZMSERVER/SECURE/DEFAULT_ACE_GROUPS_DENY", or_not_set(mgr->default_ace_groups_deny));
}

/* Logs a security directory or file that others may change. */
void check_private(const char* path) {
  vqos_file_info st;
  // This only writes a log line and changes nothing. A path that vqos_stat cannot read is passed
  // over silently, which suits sec_init, where a missing users or groups file is accepted.
  if (vqos_stat(path, &st) == 0 && (st.mode & VQOS_OTHERS_WRITE) != 0)
    log_message("security file %s is writable by others", path);
}


// The marker is the address 1, not a record, so this compares the pointer and does not follow it.
// Functions that can receive the marker must make this test before they read a field of the user.
bool is_marker(const auth_user* user) { return user == SEC_NO_SECURITY; }

/* The id of an account name as the expected kind into buf[33]; 0 or -12. */
int sec_lookup_account_id(const as_subject* subject, unsigned rid, const char* name,
                          bool want_group, char* buf) {
  char id[SEC_ID_SIZE + 1] = "", err[ERR_SIZE] = "";
  int is_group = 0;
  // The call's return value is not used: id starts empty, and an id that is still empty afterwards
  // counts as the failure, with err giving the reason for the log.
  as_account_id(subject, name, id, sizeof id, &is_group, err, sizeof err);
  if (id[0] == '\0') {
    log_message("rid:%u; failed to get ID for account '%s'", rid, name);
    log_message("error: %s", err);
    return ZNS_ERR_SECURITY;
  }
  // The kind must match as well as the name. Otherwise a user who has the name of a configured
  // group would be taken for that group, or the reverse.
  if (want_group && !is_group) {
    log_message("rid:%u; Auth Svr reported group '%s' to be a user", rid, name);
    return ZNS_ERR_SECURITY;
  }
  if (!want_group && is_group) {
    log_message("rid:%u; Auth Svr reported user '%s' to be a group", rid, name);
    return ZNS_ERR_SECURITY;
  }
  // buf is written only after both kind checks, so on failure the caller's buffer keeps what it
  // held before.
  zns_copy_cut(buf, SEC_ID_SIZE, id);
  return ZNS_OK;
}

// Fills in the ids of the ADMIN, USERS and PUBLIC groups and checks the configured DENY and ALLOW
// groups. It stops at the first failure and may then have set some of the ids; the next attempt
// writes them again from the start.
int sec_resolve_groups(security_mgr* mgr, const as_subject* subject, unsigned rid) {
  char err[ERR_SIZE] = "";
  if (sec_lookup_account_id(subject, rid, mgr->grp_admin, true, mgr->admin_group_id) != 0)
    return ZNS_ERR_SECURITY;
  char users[sizeof mgr->grp_users] = "";
  // The name of the USERS group comes from the authentication server and replaces whatever
  // mgr->grp_users held. The id lookup below uses this new name, so the copy must come first.
  as_default_group(subject, users, sizeof users, err, sizeof err);
  if (users[0] == '\0') {
    log_message("rid:%u; failed to get name for USERS group: %s", rid, err);
    return ZNS_ERR_SECURITY;
  }
  zns_copy_cut(mgr->grp_users, sizeof mgr->grp_users, users);
  // The DENY and ALLOW groups are looked up only to prove that they exist and are groups. Their
  // ids are dropped because sec_user_in_group compares these groups by name.
  char unused[SEC_ID_SIZE];
  if (sec_lookup_account_id(subject, rid, mgr->grp_users, true, mgr->users_group_id) != 0 ||
      sec_lookup_account_id(subject, rid, AS_PUBLIC_GROUP, true, mgr->public_group_id) != 0 ||
      (mgr->grp_deny[0] != '\0' && sec_lookup_account_id(subject, rid, mgr->grp_deny, true, unused) != 0) ||
      (mgr->grp_allow[0] != '\0' && sec_lookup_account_id(subject, rid, mgr->grp_allow, true, unused) != 0))
    return ZNS_ERR_SECURITY;
  return ZNS_OK;
}

// The spaces belong to the separator, so "a|b" is a single name while "a | b" is two. sizeof
// counts the terminating null too, hence the "sizeof - 1" wherever the three characters are
// stepped over.
const char k_ace_separator[] = " | ";

/* Splits a " | "-separated list of names and appends one entry per name,
** each resolved as a user or a group; 0 or the first failure's code. */
int sec_parse_ace_list(const as_subject* subject, unsigned rid, const char* text, bool groups,
                       int allow, acl_entry* aces, int* count) {
  // An unset list adds no entries and is a success, in agreement with count_list, which gives 0
  // for it.
  if (text == nullptr || text[0] == '\0') return ZNS_OK;
  std::string all = text;
  size_t start = 0;
  for (;;) {
    size_t at = all.find(k_ace_separator, start);
    std::string name = all.substr(start, at == std::string::npos ? std::string::npos : at - start);
    // There is no bounds check here: the caller must have sized aces with count_list, so both
    // functions have to split the text in the same way. Change one and the other must follow.
    acl_entry* e = &aces[*count];
    // The id goes straight into the array, but *count grows only after the lookup succeeds, so a
    // failed name is not counted as an entry.
    int rc = sec_lookup_account_id(subject, rid, name.c_str(), groups, e->id);
    if (rc != ZNS_OK) return rc;
    e->allow = allow;
    (*count)++;
    if (at == std::string::npos) return ZNS_OK;
    // For "a | b" the separator is found at 1, the name is "a", and the next start is 1 + 4 - 1 =
    // 4, the position of "b". No further separator is found, so "b" is the last name.
    start = at + sizeof k_ace_separator - 1;
  }
}

// Counts separators and adds one: "a | b | c" has two separators and gives 3. Null and empty texts
// give 0.
int count_list(const char* text) {
  if (text == nullptr || text[0] == '\0') return 0;
  int n = 1;
  for (const char* at = strstr(text, k_ace_separator); at != nullptr;
       at = strstr(at + sizeof k_ace_separator - 1, k_ace_separator))
    n++;
  return n;
}

// Builds the default access-list entries in a private array and puts it into the manager only when
// every name is resolved and no id occurs twice. On any failure the manager is left with no
// default entries but still has its configured lists.
int sec_resolve_default_aces(security_mgr* mgr, const as_subject* subject, unsigned rid) {
  free(mgr->default_aces);
  mgr->default_aces = nullptr;
  mgr->default_ace_count = 0;
  // Each comparison adds 1 when its setting is in use. With users_allow "a | b", groups_deny "c",
  // default_ace_users 1 and default_ace_public -1, the total is 2 + 0 + 0 + 1 + 1 + 0 = 4.
  int total = count_list(mgr->default_ace_users_allow) + count_list(mgr->default_ace_users_deny) +
              count_list(mgr->default_ace_groups_allow) + count_list(mgr->default_ace_groups_deny) +
              (mgr->default_ace_users != -1) + (mgr->default_ace_public != -1);
  // Having nothing configured is a success with a null array and a count of 0; it also keeps
  // calloc from being asked for zero entries.
  if (total == 0) return ZNS_OK;
  acl_entry* aces = static_cast<acl_entry*>(calloc((size_t)total, sizeof(acl_entry)));
  if (aces == nullptr) return ZNS_ERR_NO_MEMORY;
  int n = 0;
  // n runs on through the four calls, so each list is appended after the one before. Once a call
  // fails the others are skipped and its code is kept in rc.
  int rc = sec_parse_ace_list(subject, rid, mgr->default_ace_users_allow, false, 1, aces, &n);
  if (rc == ZNS_OK) rc = sec_parse_ace_list(subject, rid, mgr->default_ace_users_deny, false, 0, aces, &n);
  if (rc == ZNS_OK) rc = sec_parse_ace_list(subject, rid, mgr->default_ace_groups_allow, true, 1, aces, &n);
  if (rc == ZNS_OK) rc = sec_parse_ace_list(subject, rid, mgr->default_ace_groups_deny, true, 0, aces, &n);
  if (rc != ZNS_OK) {
    free(aces);
    return rc;
  }
  // The setting's value is used directly as the entry's allow field, 1 or 0. The group ids used
  // here and below were stored by sec_resolve_groups, which must therefore have run before.
  if (mgr->default_ace_users != -1) {
    zns_copy_cut(aces[n].id, SEC_ID_SIZE, mgr->users_group_id);
    aces[n++].allow = mgr->default_ace_users;
  }
  if (mgr->default_ace_public != -1) {
    zns_copy_cut(aces[n].id, SEC_ID_SIZE, mgr->public_group_id);
    aces[n++].allow = mgr->default_ace_public;
  }
  // Each pair is compared once, by id and not by name. A group "c" that stands in both the allow
  // and the deny list gives two entries with the same id, and so does naming the USERS group in a
  // list while default_ace_users is set. Such a configuration has no single answer for that
  // account and is refused with ZNS_ERR_CONFIG.
  for (int i = 0; i < n; i++)
    for (int j = i + 1; j < n; j++)
      if (strcmp(aces[i].id, aces[j].id) == 0) {
        char name[512] = "", err[ERR_SIZE];
        as_account_name(subject, aces[i].id, name, sizeof name, err, sizeof err);
        log_message("duplicate default ACEs configured for '%s' (%s)", name, aces[i].id);
        free(aces);
        return ZNS_ERR_CONFIG;
      }
  // The configured texts are freed only now that the entries are complete. A failed attempt
  // returns earlier and keeps them, because the next login has to parse them again.
  char** lists[] = {&mgr->default_ace_users_allow, &mgr->default_ace_users_deny,
                    &mgr->default_ace_groups_allow, &mgr->default_ace_groups_deny};
  for (char** list : lists) {
    free(*list);
    *list = nullptr;
  }
  mgr->default_aces = aces;
  mgr->default_ace_count = n;
  return ZNS_OK;
}

/* A login's one-time resolution of the groups. false when the login fails. */
bool resolve_once(security_mgr* mgr, const as_subject* subject, unsigned rid) {
  // The lock stays held during the lookups at the authentication server, so the flag is tested and
  // set by one login at a time and the manager's group fields are not written by two at once.
  sec_hold hold(mgr->resolve, VQ_LOCK_EXCLUSIVE);
  if (mgr->groups_resolved) return true;
  if (sec_resolve_groups(mgr, subject, rid) != ZNS_OK) {
    // With authorization off a failed group lookup does not stop the login. The flag is still set
    // below, so the lookup is not repeated by later logins.
    if (mgr->authorization) {
      log_message("rid:%u; failed to resolve required ZNS/AS groups", rid);
      return false;
    }
    log_message("rid:%u; authorization is disabled; groups lookup errors are ignored", rid);
  }
  // Default entries are resolved only with authorization on. Otherwise this step is skipped and
  // the count logged below does not grow.
  if (mgr->authorization && sec_resolve_default_aces(mgr, subject, rid) != ZNS_OK) {
    log_message("rid:%u; error resolving configured default ACEs", rid);
    return false;
  }
  mgr->groups_resolved = 1;
  log_message("rid:%u; resolved groups and %d default ACEs", rid, mgr->default_ace_count);
  return true;
}

/* The decision's walk over the caller's groups: 1 granted by a group, 0 denied
** (logged). */
int decide_by_groups(security_mgr* mgr, auth_user* user, int position, unsigned rid) {
  // Without the groups there is no basis for a grant, so a cursor that cannot be opened means a
  // denial.
  as_group_cursor* cursor = sec_user_groups(mgr, user);
  if (cursor == nullptr) {
    log_message("rid:%u; access denied (failed to get groups)", rid);
    return 0;
  }
  bool group_allows = false, users_allows = false, users_denies = false;
  bool public_allows = false, public_denies = false;
  // Levels arrive in non-decreasing order, and the early stop below depends on that.
  int highest = 0;
  char id[SEC_ID_SIZE + 1], name[512];
  int level = 0;
  while (sec_user_groups_next(cursor, id, sizeof id, name, sizeof name, &level) == 1) {
    // A level is read to its end before an allow in it counts. If one group allows and another
    // denies at level 1, the result is a denial in either order. If a group allows at level 1 and
    // another would deny at level 2, the walk stops on reaching level 2 and the nearer allow wins.
    if (level > highest) {
      if (group_allows) break;
      highest = level;
    }
    char c;
    {
      // The shared lock covers just the search in the list, and the one character needed is copied
      // out. It is not held while the next group is fetched, and no pointer into the list outlives
      // it, since sec_init may replace the list.
      sec_hold hold(mgr->gl, VQ_LOCK_SHARED);
      const group_entry* g = mgr->groups;
      while (g != nullptr && strcmp(g->id, id) != 0) g = g->next;
      c = g != nullptr ? g->perms[position] : 'x';
    }
    // 'x', which also stands for a group without an entry in the list, expresses no opinion and
    // leaves the result to the other groups.
    if (c != '0' && c != '1') continue;
    bool is_users = strcmp(id, mgr->users_group_id) == 0;
    bool is_public = strcmp(id, mgr->public_group_id) == 0;
    // A deny from an ordinary group ends the walk at once. USERS and PUBLIC are only noted,
    // because their verdicts count after those of the ordinary groups, whatever level they appear
    // at.
    if (c == '0') {
      if (is_users) {
        users_denies = true;
      } else if (is_public) {
        public_denies = true;
      } else {
        sec_user_groups_free(cursor);
        log_message("rid:%u; access denied (group command permission)", rid);
        return 0;
      }
    } else if (is_users) {
      users_allows = true;
    } else if (is_public) {
      public_allows = true;
    } else {
      group_allows = true;
    }
  }
  sec_user_groups_free(cursor);
  // The precedence is an allow from an ordinary group or USERS, then a deny from USERS, then an
  // allow from PUBLIC. So a USERS deny beats a PUBLIC allow, but not an allow from an ordinary
  // group. With no opinion at all the answer is a denial.
  if (group_allows || users_allows) return 1;
  if (users_denies) {
    log_message("rid:%u; access denied (USERS group command permission)", rid);
    return 0;
  }
  if (public_allows) return 1;
  if (public_denies)
    log_message("rid:%u; access denied (PUBLIC group command permission)", rid);
  else
    log_message("rid:%u; access denied (no user/group command permissions)", rid);
  return 0;
}

// The range test relies on the numeric order of the CMD_ values: a command numbered between these
// two becomes administrator-only without any change here. The four object commands are restricted
// only for kinds from OBJ_REPOS to OBJ_LOGFILE.
bool admin_only(int command, int kind) {
  if ((command >= CMD_MAX_NUM_JOBS && command <= CMD_DELETE_ACCOUNT) || command == CMD_UNLOAD_PROCESSES)
    return true;
  bool object_command = command == CMD_LIST_OBJECTS || command == CMD_POST_OBJECT ||
                        command == CMD_DELETE_OBJECT || command == CMD_GET_OBJECT_FILE;
  return object_command && kind >= OBJ_REPOS && kind <= OBJ_LOGFILE;
}

// For these commands sec_check_access decides by ownership alone and returns, so the permission
// characters and access lists are not consulted for them.
bool owner_command(int command) {
  return command == CMD_JOB_LOG || command == CMD_TERMINATE_JOB || command == CMD_DELETE_JOB_LOG ||
         command == CMD_EXECUTING_JOB_INFO;
}

}  // namespace

// Prepares the manager in an order that matters: locks first, then the file paths, then both files
// into local lists, and last the exchange of the lists and the initialized flag. A core without a
// manager is a success, since security is then off.
extern "C" int sec_init(zns_core* core) {
  zns_note_call("sec_init");
  security_mgr* mgr = core->security;
  if (mgr == nullptr) return ZNS_OK;
  sec_print_config(mgr);
  if (mgr->security_dir[0] == '\0') {
    log_message("ZNS security path is not set");
    return ZNS_ERR_SECURITY;
  }
  struct {
    vqLock** lock;
    int kind;
    const char* failure;
  } locks[] = {{&mgr->ul, VQ_LOCK_SHARED, "failed to create ul rwlock"},
               {&mgr->gl, VQ_LOCK_SHARED, "failed to create gl rwlock"},
               {&mgr->asal, VQ_LOCK_EXCLUSIVE, "failed to create asal mutex"},
               {&mgr->wsal, VQ_LOCK_EXCLUSIVE, "failed to create wsal mutex"},
               {&mgr->ajal, VQ_LOCK_EXCLUSIVE, "failed to create ajal mutex"},
               {&mgr->resolve, VQ_LOCK_EXCLUSIVE, "failed to create resolve mutex"}};
  // Only missing locks are created, so a second call after a failure keeps the ones already made.
  // On failure nothing is undone here; sec_free destroys whatever locks exist.
  for (auto& l : locks) {
    if (*l.lock == nullptr) *l.lock = vqLockCreate(0, l.kind);
    if (*l.lock == nullptr) {
      log_message("%s", l.failure);
      return ZNS_ERR_NO_MEMORY;
    }
  }
  std::string dir = mgr->security_dir;
  // dir cannot be empty here, because an empty security_dir was refused above, so back() is valid.
  // "/a/sec" and "/a/sec/" both give "/a/sec/users".
  if (dir.back() != '/') dir += '/';
  if (dir.size() + strlen("groups") < ZNS_PATH_SIZE) {
    snprintf(mgr->users_path, sizeof mgr->users_path, "%susers", dir.c_str());
    snprintf(mgr->groups_path, sizeof mgr->groups_path, "%sgroups", dir.c_str());
  }
  check_private(mgr->security_dir);

  log_message("loading users from: %s", mgr->users_path);
  auth_user* users = nullptr;
  int rc = sec_load_users(mgr, &users);
  // ZNS_ERR_NO_SECURITY_FILE is let through, and the manager then starts with the list as the
  // loader left it, which is null if it set nothing.
  if (rc != ZNS_OK && rc != ZNS_ERR_NO_SECURITY_FILE) return rc;
  check_private(mgr->users_path);
  log_message("loading groups from: %s", mgr->groups_path);
  group_entry* groups = nullptr;
  rc = sec_load_groups(mgr, &groups);
  if (rc != ZNS_OK && rc != ZNS_ERR_NO_SECURITY_FILE) {
    // The users list is still local at this point and nobody else will free it. The manager's own
    // lists have not been touched, so a failed reload leaves the old ones in place.
    sec_free_users(users);
    return rc;
  }
  check_private(mgr->groups_path);
  {
    // The exclusive lock keeps out logins that are walking the old list under the shared lock
    // while it is freed and replaced. The groups list below is exchanged in the same way against
    // decide_by_groups.
    sec_hold hold(mgr->ul, VQ_LOCK_EXCLUSIVE);
    sec_free_users(mgr->users);
    mgr->users = users;
  }
  {
    sec_hold hold(mgr->gl, VQ_LOCK_EXCLUSIVE);
    sec_free_groups(mgr->groups);
    mgr->groups = groups;
  }
  mgr->initialized = 1;
  return ZNS_OK;
}

// Frees the lists without taking a lock and then destroys the locks themselves, so no other thread
// may still be using the manager. Pointers are set to null as they are freed, so a later sec_init
// makes new locks.
extern "C" void sec_free(security_mgr* mgr) {
  zns_note_call("sec_free");
  if (mgr == nullptr) return;
  char** lists[] = {&mgr->default_ace_users_allow, &mgr->default_ace_users_deny,
                    &mgr->default_ace_groups_allow, &mgr->default_ace_groups_deny};
  for (char** list : lists) {
    free(*list);
    *list = nullptr;
  }
  free(mgr->default_aces);
  mgr->default_aces = nullptr;
  mgr->default_ace_count = 0;
  sec_free_users(mgr->users);
  mgr->users = nullptr;
  sec_free_groups(mgr->groups);
  mgr->groups = nullptr;
  acl_cache_free(&mgr->data_svc_acls);
  acl_cache_free(&mgr->proc_svc_acls);
  acl_cache_free(&mgr->batch_job_acls);
  vqLock** locks[] = {&mgr->ul, &mgr->gl, &mgr->asal, &mgr->wsal, &mgr->ajal, &mgr->resolve};
  for (vqLock** lock : locks) {
    if (*lock != nullptr) vqLockDestroy(*lock);
    *lock = nullptr;
  }
  // Clearing the flag makes the first login after a new start resolve the groups again.
  mgr->groups_resolved = 0;
  mgr->initialized = 0;
}

extern "C" auth_user* sec_authenticate(security_mgr* mgr, const char* name, const char* password,
                                       unsigned rid) {
  // Security being off is tested before the name, so a request without credentials also gets the
  // marker and not a failed login.
  if (mgr == nullptr) return SEC_NO_SECURITY;
  if (name == nullptr || name[0] == '\0') {
    log_message("rid:%u; failed to authenticate, no user name given", rid);
    return nullptr;
  }
  char err[ERR_SIZE] = "";
  as_subject* subject = nullptr;
  // A missing password is sent as an empty one, which also gives strlen a valid text; the
  // authentication server decides whether to accept it.
  if (password == nullptr) password = "";
  if (as_authenticate(mgr->auth_dir, name, password, strlen(password), &subject, err, sizeof err) != 0) {
    log_message("rid:%u; failed to authenticate '%s'; error: %s", rid, name, err);
    return nullptr;
  }
  log_message("rid:%u; successfully authenticated user '%s'", rid, name);

  char id[SEC_ID_SIZE + 1] = "";
  // A failure here does not end the login: the id is emptied and the caller goes on like one that
  // has no id of its own.
  if (as_subject_info(subject, id, sizeof id, nullptr, 0, nullptr, 0, err, sizeof err) != 0) {
    id[0] = '\0';
    log_message("rid:%u; failed to get subject info: %s", rid, err);
  } else if (id[0] != '\0') {
    log_message("rid:%u; user id: '%s'", rid, id);
  } else {
    log_message("rid:%u; user is PUBLIC", rid);
  }

  // This login's own subject is used to ask for the groups. From here until the subject is stored
  // in the user, each failing path has to free it.
  if (!resolve_once(mgr, subject, rid)) {
    as_subject_free(subject);
    return nullptr;
  }

  auth_user* user = static_cast<auth_user*>(calloc(1, sizeof(auth_user)));
  if (user == nullptr) {
    as_subject_free(subject);
    log_message("rid:%u; failed to authenticate %s; memory alloc failed", rid, name);
    return nullptr;
  }
  bool found = false;
  if (id[0] != '\0') {
    // The id and permissions are copied while the shared lock is held. A pointer to the list entry
    // would not do, since sec_init frees the list when it loads a new one.
    sec_hold hold(mgr->ul, VQ_LOCK_SHARED);
    for (const auth_user* e = mgr->users; e != nullptr && !found; e = e->next)
      if (strcmp(e->id, id) == 0) {
        memcpy(user->id, e->id, sizeof user->id);
        memcpy(user->perms, e->perms, sizeof user->perms);
        found = true;
      }
  }
  // A caller that is not in the users file gets 'x' for every command, so decide_by_groups settles
  // its permissions. One without an id takes the PUBLIC group's id, which sec_check_access later
  // recognises as owning nothing.
  if (!found) {
    zns_copy_cut(user->id, sizeof user->id, id[0] != '\0' ? id : mgr->public_group_id);
    memset(user->perms, 'x', SEC_PERM_COUNT);
    user->perms[SEC_PERM_COUNT] = '\0';
  }
  // The user now owns the subject, and sec_free_user releases both.
  user->subject = subject;
  return user;
}

extern "C" int sec_check_access(security_mgr* mgr, auth_user* user, int command, int kind,
                                const char* name, const char* owner, unsigned rid) {
  const bool quiet = kind == SEC_KIND_QUIET;
  // The marker has to be caught here, before user->subject is read below. With no manager or
  // authorization at 0 even a null user is granted.
  if (mgr == nullptr || mgr->authorization == 0 || is_marker(user)) return 1;
  if (user == nullptr) {
    log_message("rid:%u; access denied (NULL user)", rid);
    return 0;
  }
  if (user->subject == nullptr) {
    log_message("rid:%u; access denied (NULL subj)", rid);
    return 0;
  }
  // ADMIN is tested first, so an administrator who is also in the DENY group is still granted.
  // Only a definite 1 counts; -1, for groups that cannot be read, does not make an administrator.
  if (sec_user_in_group(mgr, user, mgr->grp_admin) == 1) {
    if (!quiet) log_message("rid:%u; access granted (ADMIN user)", rid);
    return 1;
  }
  // The comparison with 0 makes an unreadable group list (-1) count as membership of DENY. The
  // ALLOW test below demands exactly 1 for the same reason, so a failed lookup leads to a denial
  // in both.
  if (mgr->grp_deny[0] != '\0' && sec_user_in_group(mgr, user, mgr->grp_deny) != 0) {
    if (!quiet) log_message("rid:%u; access denied (in DENY group)", rid);
    return 0;
  }
  if (mgr->grp_allow[0] != '\0' && sec_user_in_group(mgr, user, mgr->grp_allow) != 1) {
    if (!quiet) log_message("rid:%u; access denied (not in ALLOW group)", rid);
    return 0;
  }
  // Administrators have already returned above, so whoever gets here with such a command is
  // refused.
  if (admin_only(command, kind)) {
    log_message("rid:%u; access denied (not administrator)", rid);
    return 0;
  }
  /* A caller without an id of its own (it carries the PUBLIC group's
  ** id) owns nothing, or every such caller would own every other's jobs. */
  if (owner_command(command)) {
    bool anonymous = user->id[0] == '\0' || strcmp(user->id, mgr->public_group_id) == 0;
    // An unknown owner (null) matches nobody. Both outcomes return, so no command permission can
    // open another user's job to the caller.
    if (!anonymous && owner != nullptr && strcmp(user->id, owner) == 0) {
      if (!quiet) log_message("rid:%u; access granted (owner)", rid);
      return 1;
    }
    if (!quiet) log_message("rid:%u; access denied (not admin or owner)", rid);
    return 0;
  }
  int position = sec_perm_bit(command, kind);
  log_message("rid:%u; calculated permission position: %d", rid, position);
  // A negative position means that no permission covers this command and kind. It must be refused
  // before it is used as an index into perms.
  if (position < 0) return 0;
  bool by_user = false;
  // The caller's own setting comes before its groups: '0' refuses and '1' skips the group walk,
  // whatever the groups say. Only 'x' leaves the choice to decide_by_groups.
  if (user->perms[position] == '0') {
    log_message("rid:%u; access denied (user command permission)", rid);
    return 0;
  }
  if (user->perms[position] == '1')
    by_user = true;
  else if (!decide_by_groups(mgr, user, position, rid))
    return 0;
  // For a named object the command permission is not enough; the access list must grant as well.
  // Posting, deleting and changing the list ask for write access, other commands do not. Without a
  // name, or for OBJ_REPOSOBJECT, the command permission alone decides.
  if (name != nullptr && kind != OBJ_REPOSOBJECT) {
    bool write = command == CMD_POST_OBJECT || command == CMD_DELETE_OBJECT || command == CMD_SET_ACL;
    int granted = sec_acl_check(mgr, user, kind, name, write, nullptr);
    log_message(granted ? "rid:%u; access granted (ACL)" : "rid:%u; access denied (ACL)", rid);
    return granted ? 1 : 0;
  }
  log_message(by_user ? "rid:%u; access granted (user's command permission)"
                      : "rid:%u; access granted (group's command permission)",
              rid);
  return 1;
}

// Walks the caller's groups until one has exactly this name, with upper and lower case distinct.
// The marker gives 0, while a null user or group gives -1, which callers must tell apart from "not
// a member".
extern "C" int sec_user_in_group(security_mgr* mgr, auth_user* user, const char* group) {
  if (mgr == nullptr || is_marker(user)) return 0;
  if (user == nullptr || group == nullptr) return -1;
  as_group_cursor* cursor = nullptr;
  char err[ERR_SIZE];
  if (as_groups_open(user->subject, AS_GROUPS_NAMES, &cursor, err, sizeof err) != 0) return -1;
  int found = 0;
  while (!found && as_groups_next(cursor) == AS_GROUPS_ROW) {
    const char* name = as_groups_column(cursor, 0);
    found = name != nullptr && strcmp(name, group) == 0;
  }
  as_groups_close(cursor);
  return found;
}

extern "C" as_group_cursor* sec_user_groups(security_mgr* mgr, auth_user* user) {
  (void)mgr;
  as_group_cursor* cursor = nullptr;
  char err[ERR_SIZE] = "";
  // For the marker and for a null user a null subject is passed on, so the marker's address is not
  // read as a record.
  const as_subject* subject = user != nullptr && !is_marker(user) ? user->subject : nullptr;
  if (as_groups_open(subject, AS_GROUPS_NAMES | AS_GROUPS_IDS_LEVELS, &cursor, err, sizeof err) != 0) {
    log_message("get user's groups error: %s", err);
    return nullptr;
  }
  return cursor;
}

extern "C" int sec_user_groups_next(as_group_cursor* cursor, char* id, size_t id_size, char* name,
                                    size_t name_size, int* level) {
  int rc = as_groups_next(cursor);
  if (rc == AS_GROUPS_ERROR) {
    log_message("get next group error: failed to retrieve next group");
    return 0;
  }
  if (rc != AS_GROUPS_ROW) return 0;
  // The column numbers belong to the flags given in sec_user_groups: 0 is the name, 1 the id and 3
  // the level. Null columns become an empty text or level 0, so the caller's buffers are filled
  // for each row.
  const char* column_id = as_groups_column(cursor, 1);
  const char* column_name = as_groups_column(cursor, 0);
  const char* column_level = as_groups_column(cursor, 3);
  zns_copy_cut(id, id_size, column_id != nullptr ? column_id : "");
  zns_copy_cut(name, name_size, column_name != nullptr ? column_name : "");
  if (level != nullptr) *level = column_level != nullptr ? atoi(column_level) : 0;
  return 1;
}

extern "C" void sec_user_groups_free(as_group_cursor* cursor) { as_groups_close(cursor); }

extern "C" void sec_free_user(auth_user* user) {
  if (user == nullptr || is_marker(user)) return;
  as_subject_free(user->subject);
  free(user);
}

extern "C" as_subject* sec_user_subject(security_mgr* mgr, auth_user* user) {
  (void)mgr;
  return user == nullptr || is_marker(user) ? nullptr : user->subject;
}

extern "C" void sec_user_id(security_mgr* mgr, auth_user* user, char* buf) {
  if (mgr == nullptr || user == nullptr || is_marker(user))
    zns_copy_cut(buf, SEC_ID_SIZE, "0");
  else
    zns_copy_cut(buf, SEC_ID_SIZE, user->id);
}

extern "C" void sec_user_name(security_mgr* mgr, auth_user* user, char* buf, size_t size) {
  char name[512] = "", err[ERR_SIZE];
  // With security off or for the marker the lookup is skipped and name stays empty. A failed
  // lookup empties it again, so one test below supplies the PUBLIC name in all these cases.
  if (mgr != nullptr && user != nullptr && !is_marker(user) &&
      as_subject_info(user->subject, nullptr, 0, name, sizeof name, nullptr, 0, err, sizeof err) != 0)
    name[0] = '\0';
  zns_copy_cut(buf, size, name[0] != '\0' ? name : AS_PUBLIC_GROUP);
}

extern "C" int sec_user_creds(security_mgr* mgr, auth_user* user, char** out) {
  *out = nullptr;
  if (mgr == nullptr || is_marker(user)) return ZNS_OK;
  // Room for two characters per credential byte and the terminating null.
  char creds[2 * AS_CREDS_BYTES + 1], err[ERR_SIZE];
  if (as_subject_creds(user != nullptr ? user->subject : nullptr, creds, sizeof creds, err, sizeof err) != 0) {
    log_message("error getting AS credentials string: %s", err);
    return ZNS_ERR_SECURITY;
  }
  *out = strdup(creds);
  memset(creds, 0, sizeof creds);
  if (*out == nullptr) {
    log_message("error allocating memory for credentials string");
    return ZNS_ERR_NO_MEMORY;
  }
  return ZNS_OK;
}

extern "C" void sec_get_auth_server_conn(security_mgr* mgr, auth_user* user, char* buf, size_t size) {
  // The buffer is emptied before any early return and again after a failed call, so the caller
  // finds either the whole text or an empty one.
  zns_copy_cut(buf, size, "");
  if (mgr == nullptr || user == nullptr || is_marker(user)) return;
  char err[ERR_SIZE];
  if (as_subject_info(user->subject, nullptr, 0, nullptr, 0, buf, size, err, sizeof err) != 0) {
    zns_copy_cut(buf, size, "");
    log_message("failed to get subject info: %s", err);
  }
}

extern "C" void sec_account_id_by_name(security_mgr* mgr, auth_user* user, const char* name, char* buf) {
  if (mgr == nullptr || user == nullptr || is_marker(user)) {
    zns_copy_cut(buf, SEC_ID_SIZE, "0");
    return;
  }
  char id[SEC_ID_SIZE + 1] = "", err[ERR_SIZE] = "";
  // An error from the server and an account that does not exist are logged differently, though the
  // caller receives the same PUBLIC text for both.
  if (as_account_id(user->subject, name, id, sizeof id, nullptr, err, sizeof err) != 0) {
    log_message("ERROR getting AS ID for account name '%s':  %s", name, err);
    zns_copy_cut(buf, SEC_ID_SIZE, AS_PUBLIC_GROUP);
  } else if (id[0] == '\0') {
    log_message("AS ID for account name '%s' not found. Using PUBLIC.", name);
    zns_copy_cut(buf, SEC_ID_SIZE, AS_PUBLIC_GROUP);
  } else {
    zns_copy_cut(buf, SEC_ID_SIZE, id);
  }
}

extern "C" int sec_account_kind(security_mgr* mgr, auth_user* user, const char* id) {
  if (mgr == nullptr || user == nullptr || is_marker(user) || user->subject == nullptr)
    return SEC_ACCOUNT_UNCHECKED;
  char name[512] = "", again[SEC_ID_SIZE + 1] = "", err[ERR_SIZE] = "";
  int group = 0;
  // The id is turned into a name and the name back into an id, because only the second lookup
  // tells whether the account is a group. It is skipped when the name is empty.
  if (as_account_name(user->subject, id, name, sizeof name, err, sizeof err) != 0 ||
      (name[0] != '\0' && as_account_id(user->subject, name, again, sizeof again, &group, err, sizeof err) != 0)) {
    log_message("ERROR getting account name by AS ID '%s':  %s", id, err);
    return SEC_ACCOUNT_LOOKUP_FAILED;
  }
  // The id must survive the round trip. If id "7" gives a name whose own id is "9", the name does
  // not identify "7" and the account counts as unknown.
  if (name[0] == '\0' || strcmp(again, id) != 0) return SEC_ACCOUNT_UNKNOWN;
  return group ? SEC_ACCOUNT_GROUP : SEC_ACCOUNT_USER;
}

extern "C" void sec_account_name_by_id(security_mgr* mgr, auth_user* user, const char* id, char* buf,
                                       size_t size) {
  if (mgr == nullptr || user == nullptr || is_marker(user)) {
    zns_copy_cut(buf, size, AS_PUBLIC_GROUP);
    return;
  }
  char name[512] = "", err[ERR_SIZE] = "";
  // A call that succeeds with an empty name is handled like a failed one; err is then empty, so
  // the log line supplies its own reason.
  if (as_account_name(user->subject, id, name, sizeof name, err, sizeof err) != 0 || name[0] == '\0') {
    log_message("ERROR getting account name by AS ID '%s':  %s", id,
                err[0] != '\0' ? err : "no account has this id");
    zns_copy_cut(buf, size, AS_PUBLIC_GROUP);
    return;
  }
  zns_copy_cut(buf, size, name);
}
