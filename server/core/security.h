/*
** The security manager: its start and stop, the authenticated caller
** (`auth_user`), logins against the authentication server, and the one
** access decision of the server, `sec_check_access`, made from the caller's
** ADMIN, ALLOW and DENY memberships, the command permissions of the caller
** and its groups (accounts.h) and the object's access list (acl.h).
**
** Every operation takes the `security_mgr` first, null when security is
** off; every operation that takes a user accepts SEC_NO_SECURITY, the
** marker of a request that security does not apply to.
*/
#ifndef SERVER_CORE_SECURITY_H
#define SERVER_CORE_SECURITY_H

#include <stddef.h>

#include "authsvc.h"
#include "zns_core.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { SEC_ID_SIZE = 33, SEC_PERM_SIZE = 17 };

/* An authenticated caller, and also the record of one users-file entry
** (linked in the users list, without a subject). */
typedef struct auth_user {
  struct auth_user* next;
  as_subject* subject;
  char id[SEC_ID_SIZE];      /* the PUBLIC group's id for a caller without one */
  char perms[SEC_PERM_SIZE]; /* 16 of '1', '0' or 'x' */
} auth_user;

/* In place of an auth_user pointer: security does not apply (addresses on
** the NOSECURITY list, and every login while security is off). */
#define SEC_NO_SECURITY ((auth_user*)1)

/* An access-list entry. */
typedef struct acl_entry {
  char id[SEC_ID_SIZE];
  int allow; /* 1 allow, 0 deny */
} acl_entry;

/* Object kind -2 decides quietly (fewer log lines); -1 names no kind. */
enum { SEC_KIND_QUIET = -2, SEC_KIND_NONE = -1 };

/* Starts the security manager of the core: the locks, then the users and
** groups files (missing or empty files are accepted). 0, -12 (no security
** directory), -2 (a lock could not be made) or the files' failure code. */
int sec_init(zns_core* core);
/* Frees the locks, lists and default entries (not the record itself). */
void sec_free(security_mgr* mgr);

/* Logs in with the HTTP basic credentials. A new user owned by the caller
** (free it with sec_free_user), SEC_NO_SECURITY when security is off, or
** null when the login failed. The first successful login also resolves the
** configured groups and default access-list entries. */
auth_user* sec_authenticate(security_mgr* mgr, const char* name, const char* password,
                            unsigned rid);
/* 1 grants, 0 denies command (see accounts.h) on an object of kind, named
** name (or null), owned by the account id owner (or null). */
int sec_check_access(security_mgr* mgr, auth_user* user, int command, int kind, const char* name,
                     const char* owner, unsigned rid);
/* 1 when the caller is in the group of that name, 0 when not, -1 when its
** groups cannot be read. */
int sec_user_in_group(security_mgr* mgr, auth_user* user, const char* group);

/* A cursor over the caller's groups, levels not decreasing; null when the
** groups cannot be read. next gives 1 with the group's id, name and level,
** or 0 at the end and on an error. */
as_group_cursor* sec_user_groups(security_mgr* mgr, auth_user* user);
int sec_user_groups_next(as_group_cursor* cursor, char* id, size_t id_size, char* name,
                         size_t name_size, int* level);
void sec_user_groups_free(as_group_cursor* cursor);

/* Destroys the subject and frees the user; the marker and null are ignored. */
void sec_free_user(auth_user* user);
/* The subject of a user; null for the marker. */
as_subject* sec_user_subject(security_mgr* mgr, auth_user* user);
/* The user id ("0" with security off and for the marker) into buf[33]. */
void sec_user_id(security_mgr* mgr, auth_user* user, char* buf);
/* The login name into buf of size bytes; "PUBLIC" with security off, for
** the marker or when the subject cannot tell. */
void sec_user_name(security_mgr* mgr, auth_user* user, char* buf, size_t size);
/* A new serialised credentials text of the subject in *out (free it with
** free): 0, -12 or -2; *out stays null with security off and for the
** marker. The text is a secret: it is never logged. */
int sec_user_creds(security_mgr* mgr, auth_user* user, char** out);
/* The authentication-server connection text of the subject (empty when
** unavailable). */
void sec_get_auth_server_conn(security_mgr* mgr, auth_user* user, char* buf, size_t size);
/* The id of an account name into buf[33]; "PUBLIC" when it cannot be
** found, "0" with security off and for the marker. */
void sec_account_id_by_name(security_mgr* mgr, auth_user* user, const char* name, char* buf);
/* The account name of an id into buf of size bytes; "PUBLIC" when it cannot
** be found and with security off. */
void sec_account_name_by_id(security_mgr* mgr, auth_user* user, const char* id, char* buf,
                            size_t size);
/* What the authentication server knows of an account id: SEC_ACCOUNT_USER,
** SEC_ACCOUNT_GROUP, SEC_ACCOUNT_UNKNOWN (no account has it) or
** SEC_ACCOUNT_LOOKUP_FAILED (logged); SEC_ACCOUNT_UNCHECKED with security
** off and for the marker, where there is nobody to ask. */
enum { SEC_ACCOUNT_USER = 0, SEC_ACCOUNT_GROUP = 1, SEC_ACCOUNT_UNKNOWN = -1,
       SEC_ACCOUNT_LOOKUP_FAILED = -2, SEC_ACCOUNT_UNCHECKED = -3 };
int sec_account_kind(security_mgr* mgr, auth_user* user, const char* id);

#ifdef __cplusplus
}
#endif
#endif /* SERVER_CORE_SECURITY_H */
