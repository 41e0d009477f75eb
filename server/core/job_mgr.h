/*
** The batch and profile job manager: the records of queued, running and
** finished jobs, the job id, starting a job in a pooled job process,
** finishing it, the monitor tick that notices ended jobs and purges
** expired ones, terminate, unload and shutdown. Building a job from a run
** request and the status, log and file requests sit on top of it.
**
** Lookups are called with the bjl held. A caller that works with a
** `run_job` outside the lock raises its reference count under the lock
** (job_ref_take) and lowers it when done (job_ref_drop); job_finish waits
** until the count is 0.
*/
#ifndef SERVER_CORE_JOB_MGR_H
#define SERVER_CORE_JOB_MGR_H

#include <stdint.h>

#include "jobproc.h"
#include "security.h"
#include "zns_core.h"
#include "zns_backend.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { JOB_ACCOUNT_ID_SIZE = 36 };

/* Result code of the job manager beyond the common ones. */
enum { ZNS_ERR_NOT_RUNNING = -29 /* no running or queued job with that id */ };

/* Job state codes: 0 to 2 running, 3 success, 4 errors, 5 canceled, 6 the
** process exited, -1 crashed. A job has ended when its state read as an
** unsigned number is above 2. */
enum { JOB_STATE_SUCCESS = 3, JOB_STATE_ERRORS = 4, JOB_STATE_CANCELED = 5, JOB_STATE_EXITED = 6,
       JOB_STATE_CRASHED = -1 };

/* One (name, value) pair of an input list or of the metadata. */
typedef struct job_input {
  char* name;
  char* value; /* may be null in the metadata */
} job_input;

/* An input list: count entries; an entry taken out as metadata stays empty
** (null name). */
typedef struct job_input_list {
  int count;
  job_input* items;
} job_input_list;

/* One batch or profile job. */
typedef struct run_job {
  int32_t state;            /* -1 queued or being started; 0 started */
  int32_t refs;             /* requests working with the record (atomic) */
  uint32_t server_start;    /* job id: start time of this server run */
  uint32_t rid;             /* job id: the job's number (job_rid_next of its request id) */
  char account_id[JOB_ACCOUNT_ID_SIZE]; /* job id: the submitter's id (at most 32 characters) */
  int32_t start_time;       /* submission, seconds since 1970 */
  char* log_file;
  char* job_name;
  char* job_file;           /* null after a temporary file was deleted */
  int32_t temp_job_file;    /* 1: deleted after loading */
  uint32_t kind;            /* 1 batch job, 4 profile job */
  int32_t state_file_flag;  /* 1 when the run generates a state file */
  char* state_file;         /* once known */
  int32_t delete_history;   /* 1: traces are deleted as soon as it ends */
  jp_job* proc;             /* the job process; null once released */
  auth_user* user;          /* batch jobs, until a process is obtained */
  int32_t user_job_id_index; /* index of "__JOB_METADATA/USER_JOBRUN_ID", -1 when none */
  int32_t metadata_count;
  job_input* metadata;
  struct job_mgr* mgr;      /* set by job_start: whom the runner's end is reported to */
  int32_t end_watched;      /* 1: the job process reports the run's end (job_start) */
  int32_t ended_by_report;  /* 1: finished on that report, between ticks */
  int32_t end_reported;     /* 1 once it did (atomic) */
  int32_t finish_claimed;   /* 1 once a finisher or the tick took the job to finish it (atomic) */
} run_job;

/* A finished job. */
typedef struct done_job {
  struct done_job* next;
  run_job* job;
  int32_t finish_time;
  uint32_t final_state;
  int32_t unseen;  /* 1: finished between ticks; the next tick only marks it seen */
} done_job;

/* A job waiting for a slot. */
typedef struct queued_job {
  struct queued_job* next;
  char* job_id_text;
  run_job* job;
  job_input_list inputs;
  uint64_t bytes;  /* what it holds, counted in the job manager's queued bytes */
} queued_job;

/* A parsed job id. */
typedef struct job_id {
  uint32_t server_start;
  uint32_t rid;
  char account_id[JOB_ACCOUNT_ID_SIZE];
} job_id;

/* The TerminateJob request. */
typedef struct terminate_job_request {
  char* jobId;
  int killProc;
  int* waitTime; /* seconds; optional */
} terminate_job_request;

/* Starts the job manager; 0, -1 or -2. */
int job_mgr_init(job_mgr* mgr, zns_core* core);
/* Starts the threads that finish a job as soon as its job process reports
** the run's end (history row, slot freed, next queued job started), instead
** of waiting for the monitor tick. Without them the tick finishes every
** job. 0, or -2 when no thread could be started. Stopped by
** job_mgr_shutdown. */
int job_mgr_start_finishers(job_mgr* mgr);
/* One monitor tick: finishes at most one ended job or purges one expired
** finished job. A job whose job process reports its end is only looked at
** once it did. */
void job_reap(job_mgr* mgr);
/* Empties the queue, ends running jobs and frees every record; accepts a
** zero-filled record. */
void job_mgr_shutdown(job_mgr* mgr);

/* The number of a new job of the request rid, unique in this server run:
** rid itself unless a job already took it or a higher number, else one
** past the highest number taken. Several requests on one connection share
** its rid, and the wire-protocol requests count on their own. */
uint32_t job_rid_next(job_mgr* mgr, uint32_t rid);

/* "%u:%u:%s" with the server start time, rid and the account name of the
** account id; a heap text the caller frees, or null. */
char* job_id_format(security_mgr* sec, auth_user* user, const job_id* id);
/* The parsed form of a job id text, heap memory the caller frees, or null
** when the text has no ':'. Without a second ':' the account id is empty. */
job_id* job_id_parse(security_mgr* sec, auth_user* user, const char* text);
/* The text after the last ':' of text (which must contain one). */
const char* jobid_account_part(const char* text);
/* The status text of a state and, when code is given, the status code. */
const char* job_state_text(int state, int* code);

/* Starts R, which stands in the running array with state -1; failures go
** to the job log, the server log and job_finish with state 4. */
void job_start(job_mgr* mgr, run_job* job, const char* job_id_text, const job_input_list* inputs);
/* Finishes R (in the running array) with the final state; never fails. */
void job_finish(job_mgr* mgr, run_job* job, int final_state);
/* Asks the job process for the state file name and keeps it, unless one
** is known by then. */
void job_state_file_query(job_mgr* mgr, run_job* job);

/* The TerminateJob back end; 0 with *status "success", or -1, -2, -18, -20, -29.
** A queued job leaves the queue and ends at once as canceled (its finished
** entry, history row and log line), without having run. */
int job_terminate(job_mgr* mgr, const result_alloc* ra, auth_user* user, uint32_t rid,
                  const terminate_job_request* req, char** status);
/* The UnloadProcesses back end; 0 or -18; *out is always null. */
int job_unload_processes(job_mgr* mgr, const result_alloc* ra, auth_user* user, uint32_t rid, void** out);
/* Deletes the history row, log file and state directory of a finished
** entry, then frees it with its run_job. */
void job_delete_traces(job_mgr* mgr, done_job* entry, uint32_t rid);
/* Appends text, a line break and "[ROOT]Setting Execution State: ERROR" to
** the log file. */
void job_log_append_error(const char* path, uint32_t rid, const char* text);

/* Lookups (the bjl held): the first match in collection order. */
run_job* running_find_by_id(job_mgr* mgr, const job_id* id);
run_job* running_find_by_user_id(job_mgr* mgr, const char* user_job_id);
queued_job* queued_find_by_id(job_mgr* mgr, const job_id* id);
queued_job* queued_find_by_user_id(job_mgr* mgr, const char* user_job_id);
done_job* done_find_by_id(job_mgr* mgr, const job_id* id, done_job** prev);
done_job* done_find_by_user_id(job_mgr* mgr, const char* user_job_id, done_job** prev);
/* Unlinks the queued job (lowering the queued count and bytes) and returns
** it. */
queued_job* queue_remove_by_id(job_mgr* mgr, const job_id* id);

/* Reference counts of a run_job, changed atomically. */
void job_ref_take(run_job* job);
void job_ref_drop(run_job* job);
/* The reference count and the state, read atomically. */
int32_t job_refs_get(run_job* job);
int32_t job_state_get(run_job* job);
/* Step steps of a wait for the job's references (100 ms each): every 10
** seconds a line says how many are left. */
void job_ref_wait_note(uint32_t rid, run_job* job, int steps);
/* The job id of a record. */
void job_id_of(const run_job* job, job_id* id);
/* The user job id of a record, or null. */
const char* job_user_job_id(const run_job* job);
/* Frees a run_job with everything it owns. */
void run_job_free(run_job* job);
/* Frees the entries of an input list and empties it. */
void job_input_list_free(job_input_list* list);
/* Frees a queued job with its run_job. */
void queued_job_free(queued_job* q);

/* Gives dir + name, when it exists, a new unique name in dir. 0 (also when
** there is nothing to rename) or a negative code, each failure logged. */
int file_backup_rename(const char* dir, const char* name);

#ifdef __cplusplus
}
#endif
#endif /* SERVER_CORE_JOB_MGR_H */
