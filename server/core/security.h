/*
** The security manager's start and stop. Authentication, users, groups and
** access decisions come with the security accounts.
*/
#ifndef SERVER_CORE_SECURITY_H
#define SERVER_CORE_SECURITY_H

#include "server_core.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Starts the security manager of the core; 0 or a negative server code. */
int sec_init(zns_core* core);
/* Frees what the security manager holds (not the record itself). */
void sec_free(security_mgr* mgr);

#ifdef __cplusplus
}
#endif
#endif /* SERVER_CORE_SECURITY_H */
