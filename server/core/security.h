/*
** The security manager's start and stop, the authenticated user record and
** the access decision with the group lookups it rests on.
*/
#ifndef SERVER_CORE_SECURITY_H
#define SERVER_CORE_SECURITY_H

#include <stdint.h>

#include "server_core.h"

#ifdef __cplusplus
extern "C" {
#endif

/* An authenticated caller. The value AUTH_USER_NO_SECURITY in place of a
** pointer means that security does not apply to the request. */
typedef struct auth_user {
  struct auth_user* next;   /* inside the users list only */
  void* subject;            /* the authentication subject (an as_subject) */
  char id[33];              /* the PUBLIC group's id for a caller without one */
  char perms[17];           /* 16 positions of '1', '0' or 'x' */
} auth_user;

#define AUTH_USER_NO_SECURITY ((auth_user*)1)

/* Starts the security manager of the core; 0 or a negative server code. */
int sec_init(zns_core* core);
/* Frees what the security manager holds (not the record itself). */
void sec_free(security_mgr* mgr);

/* The access decision: 1 grant, 0 deny. kind -1 means no object kind, -2
** the same decision with fewer log lines. */
int sec_check_access(security_mgr* mgr, auth_user* user, int command, int kind,
                     const char* name, const char* owner, uint32_t rid);
/* The permission position of a command on an object kind, or -1. */
int sec_perm_bit(int command, int kind);
/* 1 when the user is a member of the group of that name, 0 when not, -1
** when the groups cannot be read. */
int sec_user_in_group(security_mgr* mgr, auth_user* user, const char* group);

/* A cursor over the user's groups, levels not decreasing. */
typedef struct sec_groups sec_groups;
sec_groups* sec_user_groups(security_mgr* mgr, auth_user* user);
/* 1 with the next group's id (33 bytes), name (257 bytes) and level; 0 at
** the end. */
int sec_user_groups_next(sec_groups* cursor, char* id, char* name, int* level);
void sec_user_groups_free(sec_groups* cursor);

#ifdef __cplusplus
}
#endif
#endif /* SERVER_CORE_SECURITY_H */
