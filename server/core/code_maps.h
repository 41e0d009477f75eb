/*
** The code maps: how a back end's result code becomes an answer. Each of
** the four maps (job, security, list, WSDL generation) gives a code its
** fault (sender, receiver, or the HTTP status 403 alone), its fault string
** and detail, and the HTTP status a REST request gets; a code a map does
** not list becomes the receiver fault "Request Failed (server log has
** details)". The tables are here, once, for both front ends: the SOAP
** port applies them to its engine's context (soap/soap_handlers.h), and
** the call-context forms below apply them to a call_ctx for the REST
** interface and the services. Tested by call_ctx_test.cc and
** server/soap/soap_handlers_test.cc.
*/
#ifndef SERVER_CORE_CODE_MAPS_H
#define SERVER_CORE_CODE_MAPS_H

#include "call_ctx.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The fault string of every code that a map does not list. */
#define ZNS_FAULT_REQUEST_FAILED "Request Failed (server log has details)"

/* The maps. */
enum { ZNS_MAP_JOB = 0, ZNS_MAP_SECURITY = 1, ZNS_MAP_LIST = 2, ZNS_MAP_WSDL_GEN = 3 };

/* What a row answers: a sender or receiver fault, or the status 403 alone. */
enum { ZNS_FAULT_SENDER = 0, ZNS_FAULT_RECEIVER = 1, ZNS_FAULT_FORBIDDEN = 2 };

/* One row of a map: the code, its fault, the fault string and detail (or
** null), and the HTTP status of a REST request (0: the fault's status). */
typedef struct zns_code_row {
  int code;
  int fault;
  const char* text;
  int rest_status;
  const char* detail;
} zns_code_row;

/* The row of code in the map, or null when the map does not list it. */
const zns_code_row* zns_code_find(int map, int code);

/* The job map applied to a call context, as the job operations end: logs
** "<<<<< rid:%u; finished processing request" and, for a failure, "rid:%u;
** ZNS error %d"; 0 for code 0, else the context's error: the fault of the
** row (a fault the back end set wins), with the row's HTTP status in place
** of CALL_FAULT for a REST request. */
int call_job_error(call_ctx* cx, int code);
/* The list map applied to a call context: the finish line only for
** requests that are not REST ones; a REST request's failure ends with the
** status 500 unless it is 403. */
int call_list_error(call_ctx* cx, int code);

#ifdef __cplusplus
}
#endif
#endif /* SERVER_CORE_CODE_MAPS_H */
