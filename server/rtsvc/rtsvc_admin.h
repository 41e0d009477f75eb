/*
** Administration of the data-service worker pool: preloading workers with
** services (the ServicePreload operation and the configured preload at
** start), changing the pool maximum while the server runs (MaxNumJobs) and
** unloading or killing workers (ServiceUnload, also the REST engines
** resource). Each back end receives the request's call context, fills the
** answer record and returns 0, or a failure with the fault (or, for REST,
** the HTTP status) set in the context; the front ends reach them through
** the core's table of the services (svc_iface.h).
*/
#ifndef SERVER_RTSVC_RTSVC_ADMIN_H
#define SERVER_RTSVC_RTSVC_ADMIN_H

#include <stdint.h>

#include "rtsvc.h"
#include "svc_iface.h"

struct running_svc;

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
int rtsvc_set_max_num_request(call_ctx* cx, svc_max_num_request* request, svc_max_num_response* answer);
int rtsvc_set_max_num(call_ctx* cx, svc_max_num_request* request, svc_max_num_response* answer);
/* Back end of ServiceUnload. */
int rtsvc_unload_request(call_ctx* cx, svc_unload_request* request, svc_unload_response* answer);
/* Unloads or kills workers by entry; for a REST request a failure is an
** HTTP status (404, 403, 500), else -1 with the fault set. */
int rtsvc_unload_services(call_ctx* cx, svc_unload_request* request, svc_unload_response* answer);
/* Kills the data-service worker that runs the request with this user job
** id: 0, -1 (refused, HTTP 403) or -16 (none). */
int rtsvc_kill_by_user_job_id(call_ctx* cx, svc_unload_request* request, svc_unload_response* answer);
/* Unloads one slot (caller holds lsa): kills it now, or with kill 0 marks
** a busy worker to go once idle; 0 done, -1 refused. */
int rtsvc_unload_slot(call_ctx* cx, int index, int kill);

/* Back end of ServicePreload: the wrapper has refused an empty list and
** null items; a non-zero result without a fault becomes "Preload Failed". */
int rtsvc_preload_request(call_ctx* cx, svc_preload_request* request, svc_preload_response* counts);
/* Starts or reuses workers for every entry of the list, one instance of
** each entry a pass, as far as the slots allow; the list's counts are used
** up. Also the configured preload at start (rid 0, no user). */
void rtsvc_preload_instances(rtsvc_server* server, svc_count_list* list, struct running_svc* tmpl,
                             uint32_t rid, int* started, int* not_started);
/* GetLoadedObjectList of an object kind after the access check of command
** 13: 0, or the failure set (403, the sender fault of a kind, "Out Of
** Memory" [500 for REST]). */
int rtsvc_list_loaded_svcs(call_ctx* cx, int kind, svc_loaded_list* answer);
/* The worker slots of kind 0 under the lsa lock: 0, -1 (another kind, with
** the sender fault "Unsupported Object Type in SOAP Request") or -2. */
int loaded_svcs_list(rtsvc_server* server, call_ctx* cx, unsigned rid, int kind, svc_loaded_list* answer);

#ifdef __cplusplus
}
#endif
#endif /* SERVER_RTSVC_RTSVC_ADMIN_H */
