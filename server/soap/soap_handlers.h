/*
** The operation handlers of the SOAP and REST front ends, their result
** allocator over the connection's memory, the four code maps that turn a
** back end's code into a SOAP fault or an HTTP status, the fault log and
** the one routine that sends the error of a request.
*/
#ifndef SERVER_SOAP_SOAP_HANDLERS_H
#define SERVER_SOAP_SOAP_HANDLERS_H

#include "code_maps.h"
#include "result_alloc.h"
#include "soap_schema.h"

/* The fault string every map falls back on (code_maps.h). */
#define SOAP_FAULT_REQUEST_FAILED ZNS_FAULT_REQUEST_FAILED

/* A result_alloc over the connection's SOAP memory; release does nothing. */
void zsoap_result_alloc_init(result_alloc* ra, struct soap* soap);

/* Fills the rows of the operation table that this module serves: the job,
** security and list operations. */
void zsoap_handlers_install(soap_op_table* ops);

/* The code maps: 0 for code 0, else the engine error that was set. */
int zsoap_job_error(struct soap* soap, int code);
int zsoap_security_error(struct soap* soap, int code);
int zsoap_list_error(struct soap* soap, int code);
int zsoap_wsdl_gen_error(struct soap* soap, int code);

/* Appends "<name> :: <reason>" to an error list of the WSDL generation in
** the connection's memory (*count goes up by one). */
void zsoap_wsdl_gen_item_error(struct soap* soap, char*** list, int* count, const char* name,
                              int code);

/* Writes the engine's current fault to the server log. */
void zsoap_log_fault(struct soap* soap);

/* Sends the error of a request: a REST JSON error body for a REST request
** (unless it was sent), else the SOAP fault or HTTP status; the result of
** the send. */
int zsoap_send_error(struct soap* soap);

#endif /* SERVER_SOAP_SOAP_HANDLERS_H */
