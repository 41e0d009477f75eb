/*
** Administration of the data-service worker pool: preloading workers with
** services (the ServicePreload operation and the configured preload at
** start), changing the pool maximum while the server runs (MaxNumJobs) and
** unloading or killing workers (ServiceUnload, also the REST engines
** resource). Each back end receives the request's SOAP context, fills the
** answer record and returns 0, or a failure with the fault (or, for REST,
** the HTTP status) set.
*/
#ifndef SERVER_CORE_RTSVC_ADMIN_H
#define SERVER_CORE_RTSVC_ADMIN_H

#include <stdint.h>

#include "soap_server.h"

struct soap;
struct request_ctx;
struct running_svc;
struct soap_op_table;
struct tolvxsd__SendTolvernServicePreloadRequestType;
struct tolvxsd__GetTolvernServicePreloadResponseType;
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

/* Back end of ServicePreload: the wrapper has refused an empty list and
** null items; a non-zero result without a fault becomes "Preload Failed". */
int rtsvc_preload_request(struct request_ctx* ctx, struct soap* soap,
                          struct tolvxsd__SendTolvernServicePreloadRequestType* request,
                          struct tolvxsd__GetTolvernServicePreloadResponseType* counts);
/* Starts or reuses workers for every entry of the list, one instance of
** each entry a pass, as far as the slots allow; the list's counts are used
** up. Also the configured preload at start (rid 0, no user). */
void rtsvc_preload_instances(soap_server* server, svc_count_list* list, struct running_svc* tmpl,
                             uint32_t rid, int* started, int* not_started);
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

/* Puts the MaxNumJobs and GetTolvernServiceUnload handlers into the
** operation table. */
void rtsvc_admin_ops_install(struct soap_op_table* ops);

#ifdef __cplusplus
}
#endif
#endif /* SERVER_CORE_RTSVC_ADMIN_H */
