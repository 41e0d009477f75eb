/*
** Calls of a service through its own WSDL: the request element of a job
** WSDL found in the cache (whose check and copy into the request's memory
** are the core's, wsdl_cache.h); the reader of the typed request into that
** copy; the conversions of the copy into the run requests of the
** real-time services (core/svc_iface.h); and the typed response sender.
*/
#ifndef SERVER_SOAP_WSDL_CALL_H
#define SERVER_SOAP_WSDL_CALL_H

#include "call_ctx.h"
#include "soap_schema.h"
#include "svc_iface.h"

struct job_wsdl;

/* The prefix of the schema namespace in a copy's element and type names. */
#define WSDL_SCHEMA_PREFIX "tolvxsd:"

/* The cache entry (with one reference for the caller) whose request
** element is the tag of the body's first element, or null. Entries that
** are being generated or were removed do not take part. */
struct job_wsdl* wsdl_find_by_tag(struct soap* soap, const char* tag);

/* Reads the typed request into the copy and ends the receive: *command is
** -6 for a data service and -5 for any other kind, *service_request the
** copy. 0 or the engine's error code. */
int wsdl_req_serve(struct soap* soap, struct job_wsdl* copy, int* command,
                   void** service_request);

/* The readers: the copy, or null with the engine's error set. */
struct job_wsdl* wsdl_in_ptr_req(struct soap* soap, struct job_wsdl* copy);
struct job_wsdl* wsdl_in_reqType(struct soap* soap, struct job_wsdl* copy);
struct job_wsdl* zsoap_in_ptr_table(struct soap* soap, struct job_wsdl* copy, int table);
struct job_wsdl* zsoap_in_table(struct soap* soap, struct job_wsdl* copy, int table);
struct job_wsdl* zsoap_in_ptr_tblrow(struct soap* soap, struct job_wsdl* copy, int table);
struct job_wsdl* zsoap_in_tblrow(struct soap* soap, struct job_wsdl* copy, int table);

/* Sends the copy's outputs as the typed response element (counted, then
** sent with status 200), logs the sent bytes and closes the socket. 0 or
** the engine's error code. */
int wsdl_soap_marshall(struct soap* soap, struct job_wsdl* copy);
/* Writes the response element, or one row of an output table. 0 or the
** engine's error code. */
int wsdl_out_response(struct soap* soap, struct job_wsdl* copy);
int wsdl_out_row(struct soap* soap, struct job_wsdl* copy, int table, int row);

/* The run requests of the copy in the request's memory (that of cx),
** sharing its texts; null when memory runs out. A data service's run takes
** the first input table as its fields and rows, a process service's every
** input table. */
svc_request* wsdl_to_data_svc_req(call_ctx* cx, struct job_wsdl* copy);
proc_svc_request* wsdl_to_proc_svc_req(call_ctx* cx, struct job_wsdl* copy);

#endif /* SERVER_SOAP_WSDL_CALL_H */
