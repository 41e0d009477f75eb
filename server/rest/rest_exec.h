/*
** Running a real-time data service or process service through REST: a POST
** of JSON inputs to the service's definition URL fills a copy of the job's
** interface (job WSDL cache, wsdl_call.h) and hands it with the kind's
** command id back to the serve loop, which starts the run as for a call
** through the service's own WSDL; when the run ends, the server core sends
** the outputs through rest_send_svc_result (declared in soap_upper.h, as
** the pools below call it). The batch run of rest_batch.h reads its inputs
** the same way. Tested by rest_exec_test.cc, the fuzz
** target fuzz_rest_inputs and, against the real program, rest_defns_test.py.
*/
#ifndef SERVER_REST_REST_EXEC_H
#define SERVER_REST_REST_EXEC_H

#include <json/json.h>

#include "soap_upper.h"

struct soap;
struct job_wsdl;

/* The POST handler of the real-time kinds: an execution (the metadata
** content type, a path beginning with DEFNS), a create (exactly DEFNS), else
** 400 "Invalid REST URL". */
int rest_rt_post(struct soap* soap, int* command, void** service_request);

/* Prepares a run of DEFNS/{id}: 0 with *service_request the filled copy
** and *command the kind's command id (nothing sent yet), or the status of
** the REST error that was sent. */
int rest_prepare_svc_run(struct soap* soap, int* command, void** service_request);

/* What a run of either kind does before its request is built: the name of
** DEFNS/{id} (normalised), the interface, its checked copy in connection
** memory and the inputs of the body read into it. 0 with *copy, or the
** status of the REST error that was sent. */
int rest_prepare_copy(struct soap* soap, struct job_wsdl** copy);

/* Reads the inputs of a JSON body into the copy: 0, -1 (not JSON, or not
** of the shape) or -2 (out of memory), with the sender or receiver fault
** set in the connection on failure. An empty or missing body is 0. */
int rest_parse_svc_inputs(struct soap* soap, const char* body, struct job_wsdl* copy);

/* Sets rows[row][column] from the cell text typed by the field type: a
** boolean, 64-bit integer or real for 1, 2 and 3 (null when the text does
** not convert), the text for 4 and 5, null for other types and null cells. */
void rest_set_cell(Json::Value& rows, int row, int column, const char* text, int type);

#endif /* SERVER_REST_REST_EXEC_H */
