/*
** Process services: a process job run in a pooled job process (puddle
** FLOWRUNSVC) for one request, answered by the job process's state
** callback with the job's outputs and output tables. The services in
** progress form the list `proc_svcs` of `rtsvc_server`, bounded by
** ZMSERVER/SOAP/PROC_SVC/MAX_NUM; the monitor tick releases finished ones.
**
** `wfs` guards the list, the count and every `state`. The state callback
** claims a service by moving its state from 0 to 1, a kill or the shutdown
** by moving it from 0 to 3; whoever claims it answers its client. A service
** is freed (its job process released, its connection ended) only by the
** monitor tick, once its state is 2 or 3 and no answer is being sent. A
** service answers through the answer table of its call context.
*/
#ifndef SERVER_RTSVC_PROCSVC_H
#define SERVER_RTSVC_PROCSVC_H

#include <stdint.h>

#include "rtsvc.h"
#include "svc_iface.h"

struct jp_job;
struct auth_user;

/* States of a process service. */
enum {
  PROCSVC_RUNNING = 0,
  PROCSVC_ANSWERING = 1,
  PROCSVC_ANSWERED = 2,
  PROCSVC_TERMINATED = 3
};

/* One process service in progress, in the request's memory. */
typedef struct proc_svc {
  int state;
  char* job_name;
  char* log_file;               /* the server's name, then the pool process's log */
  uint32_t rid;
  char start_time[18];          /* "%04d%02d%02d_%02d:%02d:%02d" */
  call_ctx* cx;
  struct jp_job* job_proc;
  char user_id[33];
  char* user_job_id;
  struct proc_svc* next;
  /* The caller, taken off the connection: the job process runs for its
  ** subject. Freed with the service. */
  struct auth_user* user;
  /* Set while a kill or the shutdown sends the fault, so that the monitor
  ** tick leaves the service alone until it is sent. */
  int sending;
} proc_svc;

#ifdef __cplusplus
extern "C" {
#endif

/* 0, or -20 after logging the first fault of the request. */
int procsvc_check_request(uint32_t rid, proc_svc_request* request);
/* The process-service entry of the core's table (svc_iface.h): 0 when the
** job runs and its state callback answers (the caller must not touch the
** context again); otherwise the fault (or HTTP status) is set for the
** caller to send. */
int rtsvc_run_proc_svc(call_ctx* cx, int command, proc_svc_request* request);
/* Copies one request table into the job's input table of its name. */
int procsvc_fill_input_table(struct jp_job* job_proc, svc_data_table* table, uint32_t rid);
/* The answer of a finished job in the service's request memory, or null. */
proc_svc_response* procsvc_build_response(proc_svc* svc);
int procsvc_collect_output_tables(struct jp_job* job_proc, uint32_t rid, int table_count, call_ctx* cx,
                                  proc_svc_response* answer);
/* The job process's state callback (user data: the proc_svc). */
void procsvc_state_callback(void* svc, int job_state);
/* Kills the running process service with this user job id. */
int procsvc_kill_by_user_job_id(call_ctx* cx, svc_unload_request* request, svc_unload_response* answer);
/* The shutdown's part: terminates every process service, answers it
** "Server Is Shutting Down" and releases them all. */
void procsvc_shutdown(rtsvc_server* server);

#ifdef __cplusplus
}
#endif
#endif /* SERVER_RTSVC_PROCSVC_H */
