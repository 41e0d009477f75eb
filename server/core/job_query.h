/*
** The job status, job log and delete-log back ends that the wire-protocol
** classes call, in the plain form those classes need: the status of one
** job by its id or of every job, the first chunks of a job's log or state
** file, and the removal of a finished job with its traces. They follow
** zns_backend.h.
*/
#ifndef SERVER_CORE_JOB_QUERY_H
#define SERVER_CORE_JOB_QUERY_H

#include <stdint.h>

#include "job_mgr.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Further server codes of these back ends. */
enum {
  ZNS_ERR_NOT_FOUND = -16,       /* no such job */
  ZNS_ERR_NO_FINISHED = -22,     /* no such finished job */
  ZNS_ERR_NO_STATE_FILE = -23
};

/* The GetJobStatus request: one job by its id, or all jobs. */
typedef struct job_status_request {
  char* jobId; /* null or empty: every job */
} job_status_request;

/* One job's status (JobStatusDefinition). */
typedef struct job_status_def {
  char* objectName;
  int objectType;   /* 1 batch, 4 profile */
  char* jobid;
  char* status;
  int statusCode;
  int timeStart;
  int timeStop;     /* -1 while not finished */
  int hasState;
} job_status_def;

typedef struct job_status_response {
  int count;
  job_status_def** status;
} job_status_response;

/* The GetJobLog request and answer. */
typedef struct job_log_request {
  char* jobId;
  char* filePath;  /* not read: the log or the state file only */
  int getStats;    /* 0 the log file, 1 the state file */
  int chunkIdx;
} job_log_request;

typedef struct job_log_response {
  char* fileName;
  unsigned char* data;
  int size;
  int nextchunkIdx; /* -1 after the last chunk */
} job_log_response;

typedef struct delete_job_log_request {
  char* jobId;
} delete_job_log_request;

/* Status of one job or of all (running, queued, finished); 0, -1, -2, -16, -20. */
int job_get_status(job_mgr* mgr, const result_alloc* ra, auth_user* user, uint32_t rid,
                   const job_status_request* req, job_status_response* resp);
/* Releases a status list built by job_get_status. */
void status_defs_free(const result_alloc* ra, job_status_response* resp);
/* One chunk (2 x LOG_CHUNK_SIZE bytes) of a job's log or state file;
** 0, -1, -2, -16, -18, -20, -23. */
int job_get_file(job_mgr* mgr, const result_alloc* ra, auth_user* user, uint32_t rid,
                 const job_log_request* req, job_log_response* resp);
/* Removes a finished job with its log, state directory and history row;
** 0 with *status "success", or -1, -18, -20, -22. */
int job_delete_log(job_mgr* mgr, const result_alloc* ra, auth_user* user, uint32_t rid,
                   const delete_job_log_request* req, char** status);

#ifdef __cplusplus
}
#endif
#endif /* SERVER_CORE_JOB_QUERY_H */
