/*
** The back-end convention of the server. A back end is called as (job
** manager or core part, result allocator, user, rid, request, result out)
** and returns ZNS_OK or a negative server code; on failure the result holds
** nothing that a front end would send. Everything a back end returns is
** built through the caller's `result_alloc`, and a partial result is
** released through it before a failure is returned.
*/
#ifndef SERVER_CORE_ZNS_BACKEND_H
#define SERVER_CORE_ZNS_BACKEND_H

#include "result_alloc.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Server result codes. */
enum {
  ZNS_OK = 0,
  ZNS_ERR_GENERAL = -1,         /* general failure, the fault set */
  ZNS_ERR_NO_MEMORY = -2,       /* an allocation gave null */
  ZNS_ERR_TEMP_FILE = -3,       /* no unique temporary file */
  ZNS_ERR_NOT_FOUND = -6,       /* the named job or object file does not exist */
  ZNS_ERR_CONFIG = -7,          /* invalid configuration */
  ZNS_ERR_SECURITY = -12,       /* security file or authentication-server failure */
  ZNS_ERR_NO_ENTRY = -14,       /* no such entry */
  ZNS_ERR_NO_SECURITY_FILE = -15, /* users or groups file missing or empty */
  ZNS_ERR_DENIED = -18,         /* the caller may not do this */
  ZNS_ERR_BAD_NAME = -19,       /* not a valid job or object name */
  ZNS_ERR_BAD_REQUEST = -20,    /* invalid request contents */
  ZNS_ERR_NOT_AVAILABLE = -23   /* security or authorization is off */
};

#ifdef __cplusplus
}
#endif
#endif /* SERVER_CORE_ZNS_BACKEND_H */
