/*
** Job logs, files, execution info and job parameters: the back ends of
** DeleteJobLog (remove a finished job with its log, state directory and
** history row), GetExecutingJobInfo (a running job's execution info as
** XML), GetJobLog (one chunk of a job's log file, state file or a file the
** run generated in its state directory) and WorkFlowJobParams (the inputs
** and outputs of a batch job or process service, read by loading it into a
** pooled job process). Tested by joblogs_test.cc.
*/
#ifndef SERVER_CORE_JOBLOGS_H
#define SERVER_CORE_JOBLOGS_H

#include <stddef.h>
#include <stdint.h>

#include "jobstatus.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Further server codes of the file, delete and parameter requests. */
enum {
  ZNS_ERR_NO_FINISHED_JOB = -22, /* no finished job with that id */
  ZNS_ERR_NO_STATE_FILE = -23,   /* the job generated no state file */
  ZNS_ERR_OBJECT_TYPE = -25      /* object type not supported */
};

/* The FieldType values of the schema. */
enum { FIELD_UNKNOWN = 0, FIELD_BOOLEAN = 1, FIELD_INTEGER = 2, FIELD_REAL = 3, FIELD_STRING = 4, FIELD_DATE = 5 };

/* The DeleteJobLog request. */
typedef struct delete_job_log_request {
  char* jobId;
} delete_job_log_request;

/* The GetExecutingJobInfo request; infoFlag must be 0. */
typedef struct exec_job_info_request {
  char* jobId;
  int infoFlag;
} exec_job_info_request;

/* The GetJobLog request: getStats 0 the log file, 1 the state file (-1
** once a filePath was checked); chunkIdx from 0. */
typedef struct job_log_request {
  char* jobId;
  char* filePath; /* optional: a full path of a file the run generated */
  int getStats;
  int chunkIdx;
} job_log_request;

/* The GetJobLog response: the name of the file read relative to its store
** (the job logs directory, or the state directories for a state file or a
** file the job made), the chunk and the next index to ask for (-1 after
** the last chunk). */
typedef struct job_log_response {
  char* fileName;
  unsigned char* data;
  size_t dataSize;
  int nextchunkIdx;
} job_log_response;

/* The WorkFlowJobParams request: objectType 1 batch job, 3 process service. */
typedef struct job_params_request {
  job_object* object;
  char* reserved1;
} job_params_request;

/* FieldDefinition and DataTable (without rows). */
typedef struct job_field_def {
  char* fieldName;
  int fieldType;
  int fieldLength; /* always -1 here */
} job_field_def;

typedef struct job_data_table {
  char* tableName;
  int tableFieldsCount;
  job_field_def** tableFields;
} job_data_table;

/* The WorkFlowJobParams response. */
typedef struct job_params_response {
  int inDataTablesCount;
  job_data_table** inDataTables;
  int outDataTablesCount;
  job_data_table** outDataTables;
  int inputNameCount;
  char** inputName;
  int outputNameCount;
  char** outputName;
} job_params_response;

/* DeleteJobLog: waits until no other request uses the finished job, then
** deletes its traces; 0 with *status "success", or -1, -2, -18, -20, -22. */
int job_delete_log(job_mgr* mgr, const result_alloc* ra, auth_user* user, uint32_t rid,
                   const delete_job_log_request* req, char** status);
/* GetExecutingJobInfo: 0 with *info_xml, or -1, -2, -16, -18, -20. */
int job_get_exec_info(job_mgr* mgr, const result_alloc* ra, auth_user* user, uint32_t rid,
                      const exec_job_info_request* req, char** info_xml);
/* GetJobLog: 0, -1, -2, -16, -18, -20 or -23; the request is normalised in
** place. */
int job_get_file(job_mgr* mgr, const result_alloc* ra, auth_user* user, uint32_t rid, job_log_request* req,
                 job_log_response* resp);
/* Checks and normalises a GetJobLog request; 0, -1 or -20. */
int job_file_req_check(uint32_t rid, job_log_request* req);
/* Reads chunk chunk_index (2 × chunk_setting bytes from a 64-bit offset)
** of the file into a buffer of the allocator; 0, or -1 with nothing
** returned. */
int job_read_chunk(const char* path, uint32_t rid, int chunk_setting, int chunk_index, const result_alloc* ra,
                   unsigned char** data, size_t* size, int* next_index);

/* WorkFlowJobParams. With file_time, the job file's modification time is
** given and no access check is made; with description, the job's
** "_DESCRIPTION" value or null (copied through the allocator). 0, -1, -2,
** -4, -6, -18, -19, -20 or -25. */
int job_get_params(job_mgr* mgr, const result_alloc* ra, auth_user* user, uint32_t rid, uint32_t* file_time,
                   char** description, const job_params_request* req, job_params_response* resp);
/* Builds the input (input 1) or output (0) tables of the loaded job, count
** of them expected; 0, -1 or -2. */
int job_params_tables(jp_job* proc, const result_alloc* ra, uint32_t rid, job_params_response* resp, int count,
                      int input);
/* Releases a partly or fully built response and empties it. */
void job_params_free(const result_alloc* ra, job_params_response* resp);
/* Why the job of a name and type (1 batch job, 3 process service) cannot
** be loaded, as job_get_params would load it for the user: 0 when it
** loads; -6 when it is not there (or leads out of its store), -19, -18,
** -2, -4 from the lookup and the pool; -1 with the job process's text of
** the load error in err (err_size bytes; empty for other failures); -20
** or -25 for a name or type that names no job. */
int job_load_error(job_mgr* mgr, auth_user* user, uint32_t rid, int type, const char* name, char* err,
                   size_t err_size);
/* The FieldType of a job field type code: 1 to 5 stay, others are 0. */
int job_field_type(int code);

#ifdef __cplusplus
}
#endif
#endif /* SERVER_CORE_JOBLOGS_H */
