/*
** Object access lists. Objects keep no access lists yet, so every object
** is open to whoever the command permissions let through.
*/
#include "acl.h"

extern "C" int sec_acl_check(security_mgr* mgr, auth_user* user, int kind, const char* name,
                             int write, struct obj_acl** acl_out) {
  (void)mgr;
  (void)user;
  (void)kind;
  (void)name;
  (void)write;
  if (acl_out != nullptr) *acl_out = nullptr;
  return 1;
}
