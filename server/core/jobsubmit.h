/*
** Job submission: the RunTolvernJob back end for batch jobs (a job file of
** the batch jobs directory, a job fetched by URL, or job XML inside the
** request) and the RunProfileJob back end, which runs a profile job of the
** default repository through the profile executor job "ProfileExec.vjf"
** of the repository directory. Both follow zns_backend.h.
*/
#ifndef SERVER_CORE_JOBSUBMIT_H
#define SERVER_CORE_JOBSUBMIT_H

#include <stdbool.h>
#include <stdint.h>

#include "job_mgr.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Further server codes of job submission. */
enum {
  ZNS_ERR_NO_SLOT = -4,          /* no free job slot or pooled process */
  ZNS_ERR_JOB_NOT_FOUND = -6,
  ZNS_ERR_REPOSITORY = -10,
  ZNS_ERR_INVALID_NAME = -19,
  ZNS_ERR_NOT_INSTALLED = -24,   /* the profile executor job is missing */
  ZNS_ERR_JOB_INPUT = -27,
  ZNS_ERR_NO_STATE = -28,        /* state generation is not allowed */
  ZNS_ERR_QUEUE_FULL = -30,      /* the job queue holds its most jobs or bytes */
  ZNS_ERR_INPUT_TOO_LONG = -31   /* an input does not fit in a line of the job process's channel */
};

/* The most bytes an input's name and value take as the job process's
** channel carries them (JSON strings): a line of the channel holds
** JP_MAX_LINE bytes (jobproc.h), less the room of the request around
** them. A longer input is refused at submission with the fault text below,
** which names the bound. */
enum { JOB_INPUT_MAX = (1 << 20) - 256 };
#define JOB_INPUT_TOO_LONG_TEXT "Job Input Too Long: an input's name and value hold at most 1048320 bytes"
/* The bytes an input's name and value take on the job process's channel
** (more than JOB_INPUT_MAX: they do not fit; then maybe only their own). */
size_t job_input_channel_size(const char* name, const char* value);

/* The defaults of the job queue's bounds (ZMSERVER/JOBS_QUEUE_MAX_NUM,
** ZMSERVER/JOBS_QUEUE_MAX_BYTES) and of a job log's size
** (ZMSERVER/JOBS_LOG_MAX_SIZE), which is also the runner's own bound
** without its option LOG_MAX_SIZE (workflow/tools/vqwfproc.cc): a job
** process is given the option only for another bound. */
enum { JOB_QUEUE_MAX_NUM_DEFAULT = 10000 };
#define JOB_QUEUE_MAX_BYTES_DEFAULT (256LL << 20)
#define JOB_LOG_MAX_SIZE_DEFAULT (64LL << 20)

/* One request input: a name and an optional value. */
typedef struct var_value {
  char* varName;
  char* varValue; /* may be null */
} var_value;

/* The RunTolvernJob request. */
typedef struct run_tolvern_job_request {
  char* job;
  int genStats;           /* 1 asks for a state file */
  void* inDataTables;     /* not read here */
  int varValueCount;
  var_value** varValue;   /* entries may be null (refused) */
  char* reserved1;
} run_tolvern_job_request;

/* The RunProfileJob request. */
typedef struct run_profile_job_request {
  char* jobName;
  char* reportName;       /* optional */
  char* description;      /* optional */
  int append;
  void* inDataTables;     /* not read here */
  int varValueCount;
  var_value** varValue;
  char* reserved1;
} run_profile_job_request;

/* The answer of both. */
typedef struct run_job_response {
  char* jobId;
  char* logFile;
} run_job_response;

/* Reserved input names of a batch request. */
#define JOB_META_MARK "__JOB_METADATA"
#define JOB_META_TEMPJOB_XML "__JOB_METADATA/TEMPJOB_XML"
#define JOB_META_USER_JOBRUN_ID "__JOB_METADATA/USER_JOBRUN_ID"
#define JOB_META_DELETE_RUN_HISTORY "__JOB_METADATA/DELETE_RUN_HISTORY"

/* Runs a batch job. The job takes over *user (set to null). 0 (started,
** queued, or finished with errors when it could not start) or -1, -2, -3,
** -4, -6, -18, -19, -20, -28, -30 (the queue is full), -31 (an input is
** longer than JOB_INPUT_MAX). The answer's log file is the log's name in
** the job logs directory, as GetObjFile of a LOGFILE object names it. */
int job_run_batch(job_mgr* mgr, const result_alloc* ra, auth_user** user, uint32_t rid,
                  run_tolvern_job_request* req, run_job_response* resp);
/* Runs a profile job; the user stays the caller's. 0 or -1, -2, -4, -6,
** -10, -18, -19, -20, -24, -27, -31. */
int job_run_profile(job_mgr* mgr, const result_alloc* ra, auth_user* user, uint32_t rid,
                    run_profile_job_request* req, run_job_response* resp);

/* Checks a batch request; *xml_index is the entry of the job XML or -1.
** 0, -1 or -20. */
int batch_req_check(const run_tolvern_job_request* req, int* xml_index);
/* Checks a profile request: 0, -1 or -20. */
int profile_req_check(const run_profile_job_request* req);
/* Moves the metadata inputs of the request into the job and writes the job
** XML of entry xml_index (or -1) into a temporary file of dir: 0, -2 or -3. */
int run_job_metadata(const run_tolvern_job_request* req, int xml_index, const char* dir, run_job* job,
                     uint32_t rid);
/* A queue entry with copies of the id text and the inputs, or null. */
queued_job* queued_job_new(run_job* job, const char* job_id_text, const job_input_list* inputs);
/* The request inputs as rows of the loaded job's input table
** "PROFILE_MACROS"; true on success. */
bool profile_macros_set(const run_profile_job_request* req, jp_job* proc, uint32_t rid);

#ifdef __cplusplus
}
#endif
#endif /* SERVER_CORE_JOBSUBMIT_H */
