/*
** The data-service worker pool and the conversation with each worker.
** rtsvc_pool.cc owns the slot array of `rtsvc_server`: the choice of a
** worker for a request, the per-job instance limits, the request queue,
** the release of slots, kills and the monitor tick. rtsvc_worker.cc is
** what the server says to one worker (vqwsvc, driven through svcclient)
** and what it does with the worker's callbacks.
**
** Locks: `lsa` guards the slot array, slot_count, next_worker_id and each
** record's `running` and `idle_deadline`; `jcs` the instance counts and may
** be taken under `lsa`, never the reverse; `sq` the queue, never held with
** `lsa`. A request running on a worker is answered by whoever clears its
** `running` under `lsa` first (the claim): a callback that finds nothing to
** claim sends nothing and frees nothing. A request is answered through the
** answer table of its call context and its connection ended through the
** port's table (call_ctx.h).
*/
#ifndef SERVER_RTSVC_RTSVC_POOL_H
#define SERVER_RTSVC_RTSVC_POOL_H

#include <stdint.h>

#include "rtsvc.h"
#include "svc_iface.h"
#include "svcclient.h"

struct loaded_svc;

/* One data-service request in progress, in the request's memory. */
typedef struct running_svc {
  call_ctx* cx;               /* none for preloading */
  uint32_t run_deadline;      /* 0 none */
  uint32_t rid;
  int command;
  char user_id[33];
  char* user_name;
  char* user_creds;           /* a secret: never logged */
  char* user_job_id;
  svc_params_response* params_out;
} running_svc;

/* The user data of every callback of a worker. */
typedef struct rtsvc_cb_block {
  rtsvc_server* server;
  struct loaded_svc* worker;
  void* request;              /* the run request being served */
  int rows_sent;
} rtsvc_cb_block;

/* One worker slot record (heap), freed only by the death callback. */
typedef struct loaded_svc {
  char* log_file;
  char* job_name;
  uint32_t job_file_time;
  int in_field_count;
  int* in_index_map;
  vqwlpValue* in_row;
  uint32_t worker_id;
  char load_time[18];
  running_svc* running;
  int uses;
  int errors;
  uint32_t last_use_time;
  uint32_t idle_deadline;
  int state;                  /* 0 in service, 1/2 unload once idle, 3 killed */
  int lowers_max;             /* marked with state 2: its death lowers MAX_NUM, also once killed */
  zns_client* client;
  rtsvc_cb_block cb_block;
} loaded_svc;

/* Result codes of the pool and the worker conversation (and RTSVC_QUEUED,
** svc_iface.h). */
enum {
  RTSVC_OK = 0,
  RTSVC_FAILED = -1,
  RTSVC_NO_MEMORY = -2,
  RTSVC_NO_WORKER = -4,
  RTSVC_NO_START = -5,
  RTSVC_NOT_FOUND = -6,
  RTSVC_NOT_LOADED = -109,
  RTSVC_AT_MIN = -110,
  RTSVC_AT_MAX = -111
};

/* One queued request, in the request's memory. */
typedef struct svc_queue_elem {
  running_svc* rsvc;
  char* service_name;
  int tries;
  uint32_t file_time;
  void* request;
  struct svc_queue_elem* next;
} svc_queue_elem;

/* Takes and gives back one of the pool's locks (lsa, jcs, sq); a lock
** that was not made (sq without the queue) is nothing. */
static inline void pool_lock(vqLock* lock) {
  if (lock != NULL) vqLockGet(lock, VQ_LOCK_EXCLUSIVE, 1);
}
static inline void pool_unlock(vqLock* lock) {
  if (lock != NULL) vqLockRelease(lock);
}

/* Describe, list-variables and preload requests are finished once their
** preparation returns: the worker is idle again. */
static inline int rtsvc_done_at_prepare(int command) {
  return command == RTSVC_DESCRIBE || command == RTSVC_VARIABLES || command == RTSVC_PRELOAD;
}

#ifdef __cplusplus
extern "C" {
#endif

/* The pool (rtsvc_pool.cc). */
/* The data-service entry of the core's table (svc_iface.h). */
int rtsvc_run_data_svc(call_ctx* cx, int command, svc_request* request, svc_params_response* params_out);
/* Answers every queued request with "Server Is Shutting Down", kills every
** worker, reaps them and waits for their deaths (the shutdown's steps). */
void rtsvc_pool_shutdown(rtsvc_server* server);
int rtsvc_find_slot(svc_queue_elem* elem, running_svc* rsvc, const char* service_name,
                    uint32_t file_time, void* request);
svc_queue_elem* rtsvc_enqueue(running_svc* rsvc, const char* service_name, uint32_t file_time,
                              void* request);
void rtsvc_schedule_queue(rtsvc_server* server);
void rtsvc_queue_worker(void* server);
void rtsvc_release_slot(rtsvc_server* server, int index);
int rtsvc_reuse_same_job(rtsvc_server* server, loaded_svc* worker, int index, running_svc* rsvc,
                         void* request);
int rtsvc_reuse_worker(rtsvc_server* server, loaded_svc* worker, int index, running_svc* rsvc,
                       const char* service_name, uint32_t file_time, void* request);
int rtsvc_count_instance_in(rtsvc_server* server, uint32_t rid, const char* job);
int rtsvc_count_instance_out(rtsvc_server* server, uint32_t rid, const char* job);
int rtsvc_kill_worker(rtsvc_server* server, int index, uint32_t rid);
/* Ends a data-service request's connection through the port: closes its
** socket and frees it with the request's memory; nothing for null. */
void rtsvc_end_request(call_ctx* cx);
/* 1 when the worker has served as many requests as a worker may: it is
** unloaded once its answer is out, and no request may be given to it. */
int rtsvc_at_reuse_limit(const rtsvc_server* server, const loaded_svc* worker);

/* The worker conversation (rtsvc_worker.cc). */
int wlpsl_start_new_proc(rtsvc_server* server, int index, running_svc* rsvc, const char* service_name,
                         uint32_t file_time, void* request, loaded_svc** out);
int rtsvc_load_job(rtsvc_server* server, loaded_svc* worker, void* request);
int rtsvc_prepare_request(rtsvc_server* server, loaded_svc* worker, void* request);
int rtsvc_set_variables(loaded_svc* worker, int count, void* variables);
int rtsvc_send_params(loaded_svc* worker);
int rtsvc_send_vars(loaded_svc* worker);
void rtsvc_set_idle(rtsvc_server* server, loaded_svc* worker);
int rtsvc_cb_input(zns_client* client, int rows);
int rtsvc_cb_output(void* cb_block, vqwlpRowSet* data, vqwlpRowSet* vars);
void rtsvc_cb_status(void* cb_block, const char* message, int* cancel);
void rtsvc_cb_log(const char* text);
void rtsvc_cb_death(void* cb_block);
svc_response* rtsvc_build_response(rtsvc_cb_block* cb, running_svc* rsvc, vqwlpRowSet* data,
                                   vqwlpRowSet* vars);
/* Kills the worker's process after a request (errors or reuse limit, or an
** unload asked for); logs with rid. */
void rtsvc_unload_worker(loaded_svc* worker, uint32_t rid);

#ifdef __cplusplus
}
#endif
#endif /* SERVER_RTSVC_RTSVC_POOL_H */
