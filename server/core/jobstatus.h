/*
** Job status queries: the back ends of GetJobStatus and GetJobStatus2. One
** job, chosen by its job id or its user job id, or a filtered and paged
** list of every known job (running, then queued, then finished), read
** under the shared bjl of the job manager. GetJobStatus answers the plain
** form (the JobStatusDefinition part only), GetJobStatus2 the full form
** with the log and state file, the account name and the metadata.
** Tested by jobstatus_test.cc; the request checks are fuzzed by
** fuzz/fuzz_status_request.cc.
*/
#ifndef SERVER_CORE_JOBSTATUS_H
#define SERVER_CORE_JOBSTATUS_H

#include <stdbool.h>
#include <stdint.h>

#include "job_mgr.h"
#include "jobsubmit.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Further server code of the status and file requests. */
enum { ZNS_ERR_NO_JOB = -16 /* no job with that id */ };

/* The GetJobStatus request; every member is optional (null when absent).
** A DateTime's unixTime of -1 means the current time once normalised. */
typedef struct job_status_request {
  char* jobId;
  int* startIdx;
  int* numItems;
  char* filterAccId;
  char* filterJobName;
  zns_date_time* filterStartedBefore;
  zns_date_time* filterStartedAfter;
  zns_date_time* filterEndedBefore;
  zns_date_time* filterEndedAfter;
} job_status_request;

/* In place of a userJobId text: the request asks for the plain form. */
#define JOB_STATUS_PLAIN_MARKER ((char*)1)

/* The GetJobStatus2 request; every member is optional. */
typedef struct job_status2_request {
  char* userJobId; /* or JOB_STATUS_PLAIN_MARKER */
  char* filterUserJobId;
  int* filterStatusCode;
  job_status_request* statusRequest;
} job_status2_request;

/* The job of a status entry: its name and kind (1 batch, 4 profile). */
typedef struct job_object {
  char* objectName;
  int objectType;
} job_object;

/* JobStatusDefinition. */
typedef struct job_status_def {
  job_object* job;
  char* jobid;
  char* status;
  int statusCode;
  int timeStart;
  int timeStop;   /* -1 while the job has not finished */
  int hasState;
} job_status_def;

/* JobStatus2Definition: the plain part and, in the full form, the rest. */
typedef struct job_status2_def {
  job_status_def* jobStatus;
  char* stateFile;
  char* logFile;
  char* userName;
  int metaDataCount;
  var_value** metaData;
} job_status2_def;

typedef struct job_status_response {
  int statusCount;
  job_status_def** status;
} job_status_response;

typedef struct job_status2_response {
  int statusCount;
  job_status2_def** status;
} job_status2_response;

/* The two back ends; 0, -1 (a job id could not be formatted), -2 (out of
** memory, also a job id text that does not parse), -16 (no such job) or
** -20 (invalid request). On failure the response holds no entries. The
** request is normalised in place. */
int job_get_status(job_mgr* mgr, const result_alloc* ra, auth_user* user, uint32_t rid,
                   job_status_request* req, job_status_response* resp);
int job_get_status2(job_mgr* mgr, const result_alloc* ra, auth_user* user, uint32_t rid,
                    job_status2_request* req, job_status2_response* resp);

/* Waits, at most timeout_ms, while the job of the id text is still being
** started (a dequeued job whose process is being obtained, loaded and run),
** so that an answer about a job just accepted can find it. True when the job
** is no longer being started or was never among the running jobs. */
bool job_wait_started(job_mgr* mgr, auth_user* user, const char* id_text, int timeout_ms);

/* Checks and normalises a GetJobStatus2 request in place (empty texts
** become absent, the job name filter is normalised, time filters are
** normalised); 0 or -20. */
int status_req_check(job_status2_request* req);
/* Normalises a DateTime so that only unixTime counts; 0 or -20. */
int status_time_normalize(zns_date_time* when);

/* Fill one entry: the job with the id text (by_user false) or the user job
** id (by_user true), or every job that passes the filters. 0 or a code of
** the back ends. */
int job_status_one(job_mgr* mgr, const result_alloc* ra, auth_user* user, uint32_t rid,
                   const job_status2_request* req, const char* id_text, bool by_user, bool plain,
                   job_status2_response* resp);
int job_status_all(job_mgr* mgr, const result_alloc* ra, auth_user* user, uint32_t rid,
                   const job_status2_request* req, bool plain, job_status2_response* resp);
/* True when the job is filtered out: a running job (done null, status code
** 0), a queued job (status code -1) or a finished entry (its code). */
bool status_filter_reject(const job_status2_request* req, const run_job* job, const done_job* done,
                          int status_code);

/* The fill routines of one entry; 0, -1 or -2. */
int status_fill_common(job_mgr* mgr, const result_alloc* ra, auth_user* user, uint32_t rid,
                       job_status2_def* entry, const run_job* job, int status_code, const char* text,
                       int stop_time, int has_state);
int status_fill_extras(job_mgr* mgr, const result_alloc* ra, auth_user* user, uint32_t rid,
                       job_status2_def* entry, const run_job* job);
int status_fill_running(job_mgr* mgr, const result_alloc* ra, auth_user* user, uint32_t rid,
                        job_status2_def* entry, const run_job* job, bool plain);
int status_fill_queued(job_mgr* mgr, const result_alloc* ra, auth_user* user, uint32_t rid,
                       job_status2_def* entry, const run_job* job, bool plain);
int status_fill_done(job_mgr* mgr, const result_alloc* ra, auth_user* user, uint32_t rid,
                     job_status2_def* entry, const done_job* done, bool plain);

/* count empty entries (each with its JobStatusDefinition and job object),
** or null. */
job_status2_def** status_list_alloc(const result_alloc* ra, int count);
/* Releases entries from .. to-1 of a list with everything they hold. */
void status_list_free(const result_alloc* ra, job_status2_def** list, int from, int to);
/* Releases a plain list of count entries and the list itself. */
void status_defs_free(const result_alloc* ra, job_status_def** list, int count);

#ifdef __cplusplus
}
#endif
#endif /* SERVER_CORE_JOBSTATUS_H */
