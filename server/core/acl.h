/*
** Object access lists: the evaluation that `sec_check_access` asks last.
*/
#ifndef SERVER_CORE_ACL_H
#define SERVER_CORE_ACL_H

#include "security.h"

#ifdef __cplusplus
extern "C" {
#endif

struct obj_acl;

/* 1 grants, 0 denies access to the object name of kind, as a write when
** write is non-zero. With acl_out the list is only found and handed out. */
int sec_acl_check(security_mgr* mgr, auth_user* user, int kind, const char* name, int write,
                  struct obj_acl** acl_out);

#ifdef __cplusplus
}
#endif
#endif /* SERVER_CORE_ACL_H */
