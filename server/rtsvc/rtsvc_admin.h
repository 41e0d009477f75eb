/*
** Administration of the data-service worker pool: preloading workers with
** services (the ServicePreload operation and the configured preload at
** start), changing the pool maximum while the server runs (MaxNumJobs) and
** unloading or killing workers (ServiceUnload, also the REST engines
** resource). Each back end receives the request's SOAP context, fills the
** answer record and returns 0, or a failure with the fault (or, for REST,
** the HTTP status) set. The preload back ends and the operation-table
** install, which the port calls, are declared in soap_upper.h.
*/
#ifndef SERVER_CORE_RTSVC_ADMIN_H
#define SERVER_CORE_RTSVC_ADMIN_H

#include <stdint.h>

#include "soap_server.h"
#include "soap_upper.h"

struct soap;
struct request_ctx;
struct tolvxsd__SendMaxNumJobsRequestType;
struct tolvxsd__GetMaxNumJobsResponseType;
struct tolvxsd__SendTolvernServiceUnloadRequestType;
struct tolvxsd__GetTolvernServiceUnloadResponseType;

/* notYetSet of the MaxNumJobs answer. */
enum {
  RTSVC_MAX_SET = 0,        /* the new maximum is in force */
  RTSVC_MAX_PENDING = 1,    /* busy workers go when idle, lowering it as they do */
  RTSVC_MAX_STARTING = 2    /* as 1, and some workers still starting could not be marked */
};

/* Command ids of the access checks. */
enum {
  RTSVC_CMD_KILL_REQUEST = 8,
  RTSVC_CMD_PRELOAD = 14,
  RTSVC_CMD_UNLOAD = 15,
  RTSVC_CMD_MAX_NUM = 16
};

#ifdef __cplusplus
extern "C" {
#endif

/* Back ends of MaxNumJobs: the request check, then the change. */
int rtsvc_set_max_num_request(struct soap* soap, struct tolvxsd__SendMaxNumJobsRequestType* request,
                              struct tolvxsd__GetMaxNumJobsResponseType* answer);
int rtsvc_set_max_num(struct request_ctx* ctx, struct soap* soap,
                      struct tolvxsd__SendMaxNumJobsRequestType* request,
                      struct tolvxsd__GetMaxNumJobsResponseType* answer);
/* Back end of ServiceUnload. */
int rtsvc_unload_request(struct soap* soap, struct tolvxsd__SendTolvernServiceUnloadRequestType* request,
                         struct tolvxsd__GetTolvernServiceUnloadResponseType* answer);
/* Unloads or kills workers by entry; for a REST connection a failure is an
** HTTP status (404, 403, 500), else -1 with the fault set. */
int rtsvc_unload_services(struct soap* soap, struct tolvxsd__SendTolvernServiceUnloadRequestType* request,
                          struct tolvxsd__GetTolvernServiceUnloadResponseType* answer);
/* Kills the data-service worker that runs the request with this user job
** id: 0, -1 (refused, HTTP 403) or -16 (none). */
int rtsvc_kill_by_user_job_id(struct soap* soap, struct tolvxsd__SendTolvernServiceUnloadRequestType* request,
                              struct tolvxsd__GetTolvernServiceUnloadResponseType* answer);
/* Unloads one slot (caller holds lsa): kills it now, or with kill 0 marks
** a busy worker to go once idle; 0 done, -1 refused. */
int rtsvc_unload_slot(struct request_ctx* ctx, int index, int kill);

#ifdef __cplusplus
}
#endif
#endif /* SERVER_CORE_RTSVC_ADMIN_H */
