/*
** Running a job through REST: a POST of JSON inputs to the definition URL
** of a data service, a process service or a batch job. The reader takes the
** job's interface from the job WSDL cache (checked against the job file
** and copied, core/wsdl_cache.h) and reads the body's inputs against it
** straight into the pieces of the core's run request: one variable value
** per input and one table per input table. A real-time run goes back to
** the port with the kind's command id and the services' request
** (core/svc_iface.h), which the port hands to the services; the services
** answer through the REST answer table put into the call context, which
** writes the outputs as the JSON result. The batch run of rest_batch.h
** reads its inputs the same way. Tested by rest_exec_test.cc, the fuzz
** target fuzz_rest_inputs and, against the real program, rest_defns_test.py.
*/
#ifndef SERVER_REST_REST_EXEC_H
#define SERVER_REST_REST_EXEC_H

#include <json/json.h>

#include "call_ctx.h"
#include "rest_iface.h"
#include "svc_iface.h"

struct job_wsdl;
struct var_value;

/* The inputs of a run read against a job's interface: one variable value
** per input of the interface, in its order (the value null when the body
** names none), and one table per input table with the interface's columns
** and the body's rows, in the request's memory. */
typedef struct rest_inputs {
  struct var_value** vars;
  int var_count;
  svc_data_table** tables;
  int table_count;
} rest_inputs;

/* A prepared run of DEFNS/{id}: the copy of the job's interface, which its
** answer is written through, the inputs read from the body, and the REST
** request, kept for the answer that comes later. */
typedef struct rest_run {
  struct job_wsdl* copy;
  rest_inputs inputs;
  rest_http http;
} rest_run;

/* The POST handler of the real-time kinds: an execution (the metadata
** content type, a path beginning with DEFNS), a create (exactly DEFNS), else
** 400 "Invalid REST URL". */
int rest_rt_post(call_ctx* cx, rest_http* http, int* command, void** service_request);

/* Prepares a real-time run of DEFNS/{id}: 0 with *service_request the
** services' request (a data service's svc_request, a process service's
** proc_svc_request), *command the kind's command id and the REST answer
** table in cx (nothing sent yet), or the status of the REST error that was
** sent. */
int rest_prepare_svc_run(call_ctx* cx, rest_http* http, int* command, void** service_request);

/* What a run of any kind does before its request is built: the name of
** DEFNS/{id} (normalised), the interface, its checked copy and the inputs
** of the body read against it. 0 with the run in the request's memory, or
** the status of the REST error that was sent. */
int rest_prepare_run(call_ctx* cx, rest_http* http, rest_run** run);

/* Reads the inputs of a JSON body against the interface: 0, -1 (not JSON,
** or not of the shape) or -2 (out of memory), with the sender or receiver
** fault set in cx on failure. An empty or missing body is 0 (every input
** without a value, every table without rows). */
int rest_parse_svc_inputs(call_ctx* cx, const char* body, const struct job_wsdl* iface, rest_inputs* in);

/* The REST answer table of a run (its answer_data: the rest_run). */
extern const call_answer rest_run_answer;

/* Sends the outputs of a finished run, filled into the copy, as the JSON
** result. 0. */
int rest_send_svc_result(call_ctx* cx, rest_http* http, struct job_wsdl* copy);

/* Sets rows[row][column] from the cell text typed by the field type: a
** boolean, 64-bit integer or real for 1, 2 and 3 (null when the text does
** not convert), the text for 4 and 5, null for other types and null cells. */
void rest_set_cell(Json::Value& rows, int row, int column, const char* text, int type);

#endif /* SERVER_REST_REST_EXEC_H */
