/*
** The batch-job resources of the REST interface: runs of a job flow, the
** status collection of runs (all, by job flow, by user, by state, one run),
** a run's log, cancel and kill, and the deletion of one run or of every run
** in a state. Statuses, logs, cancel, kill and deletions call the job
** manager's back ends directly, as the GetJobStatus2, GetJobLog,
** TerminateJob and DeleteJobLog handlers do, and their codes go through the
** same job map (code_maps.h), so a REST client meets the same checks,
** refusals and texts as a SOAP client. A run reads its inputs from the
** body against the job's interface into the core's run request and calls
** the job manager's RunTolvernJob back end itself.
** Handlers return 0 after the answer was sent, or the HTTP status of the
** REST error that was sent. Tested by rest_batch_test.cc and, against the
** real program, rest_batch_test.py.
*/
#ifndef SERVER_REST_REST_BATCH_H
#define SERVER_REST_REST_BATCH_H

#include <stdint.h>

#include "call_ctx.h"
#include "jobstatus.h"
#include "rest_iface.h"

/* The status code of a state name that no run ever has. */
enum { REST_STATE_UNKNOWN = -123 };

/* A status collection lists a page of runs: REST_JOBS_PAGE of them unless
** the request ends with the parameters "limit=N" (at most
** REST_JOBS_PAGE_MAX) and "start=N" (the index of the first run listed);
** a collection with runs after its page links to the next page ("next"). */
enum { REST_JOBS_PAGE = 100, REST_JOBS_PAGE_MAX = 1000 };

/* The batch kind's method handlers, after the router's steps: the root and
** apiMeta rows, then the CSRF check and the job and definition rows. POST
** sets *command to the batch kind's command id after a run. */
int rest_batch_get(call_ctx* cx, rest_http* http);
int rest_batch_put(call_ctx* cx, rest_http* http);
int rest_batch_post(call_ctx* cx, rest_http* http, int* command);
int rest_batch_delete(call_ctx* cx, rest_http* http);

/* Asks the job manager for the statuses of the request, as GetJobStatus2
** does, and sends the status collection. */
int rest_job_status_list(call_ctx* cx, rest_http* http, job_status2_request* request);
/* Runs the batch job of DEFNS/{id} with the input variables of the body. */
int rest_run_batch_job(call_ctx* cx, rest_http* http, int* command);
/* The first chunk of the log of P/jobs/{jobid}, as "text/plain". */
int rest_get_job_log(call_ctx* cx, rest_http* http);
/* Deletes the finished run P/jobs/{jobid}: 204. */
int rest_delete_job_run(call_ctx* cx, rest_http* http);
/* Cancels (kill 0) or kills (kill 1) the run P/jobs/{jobid}. */
int rest_terminate_job(call_ctx* cx, rest_http* http, int kill);
/* Deletes every run with the status code: 204, or the delete report. */
int rest_delete_jobs_by_state(call_ctx* cx, rest_http* http, int status_code);

/* The status code of a state name (exact comparison), else
** REST_STATE_UNKNOWN. */
int rest_job_state_code(const char* name);
/* The state name of a status code ("unknown" for codes without one). */
const char* rest_job_state_name(int status_code);
/* Local time as "%04d-%02d-%02dT%02d:%02d:%02d" into out[32]; a time the
** library cannot convert is logged and gives the fields of year 1900,
** month 1, day 0. */
void rest_format_time(int64_t seconds, char* out);

#endif /* SERVER_REST_REST_BATCH_H */
