/*
** The security manager's start and stop, the authenticated caller
** `auth_user` and the accessors the job manager uses. Until users, groups
** and command permissions are read, a caller with a user record is granted
** only what the owner of an object may do, and every caller is granted
** everything when security does not apply (the marker SEC_NO_SECURITY).
*/
#ifndef SERVER_CORE_SECURITY_H
#define SERVER_CORE_SECURITY_H

#include <stdint.h>

#include "server_core.h"

#ifdef __cplusplus
extern "C" {
#endif

/* An authenticated caller (also one users-file entry). */
typedef struct auth_user {
  struct auth_user* next; /* next entry; used only inside the users list */
  void* subject;          /* authentication subject; none in users-file entries */
  char user_id[33];
  char permissions[17];
} auth_user;

/* In place of a user: security does not apply to this request. */
#define SEC_NO_SECURITY ((auth_user*)1)

/* Size of an account id buffer and of an account name buffer. */
enum { SEC_ID_SIZE = 33, SEC_NAME_SIZE = 257 };

/* 1 to grant, 0 to deny command (a command id) on an object of kind
** (-1: no kind, -2: quiet) named object, owned by owner_id. */
int sec_check_access(auth_user* user, int command, int kind, const char* object,
                     const char* owner_id, uint32_t rid);
/* Destroys the subject and frees the record; the marker and null are ignored. */
void sec_free_user(auth_user* user);
/* The user's id into buffer (SEC_ID_SIZE); "0" for the marker or null. */
void sec_user_id(auth_user* user, char* buffer);
/* The id of an account name into buffer (SEC_ID_SIZE); "0" when security
** does not apply. */
void sec_account_id_by_name(auth_user* user, const char* name, char* buffer);
/* The account name of an id into buffer (SEC_NAME_SIZE); "PUBLIC" when
** security does not apply. */
void sec_account_name_by_id(auth_user* user, const char* id, char* buffer);

/* Starts the security manager of the core; 0 or a negative server code. */
int sec_init(zns_core* core);
/* Frees what the security manager holds (not the record itself). */
void sec_free(security_mgr* mgr);

#ifdef __cplusplus
}
#endif
#endif /* SERVER_CORE_SECURITY_H */
