/*
** Calls of a service through its own WSDL: the request element of a job
** WSDL found in the cache, checked against its job file and copied into
** the request's memory; the reader of the typed request into that copy;
** the conversions between the copy and the ordinary run requests and
** answers of the server schema; and the typed response sender. The REST
** execution resources fill the same copy from JSON and use the same
** conversions.
*/
#ifndef SERVER_SOAP_WSDL_CALL_H
#define SERVER_SOAP_WSDL_CALL_H

#include "soap_schema.h"

struct job_wsdl;

/* The cache entry (with one reference for the caller) whose request
** element is the tag of the body's first element, or null. Entries that
** are being generated or were removed do not take part. */
struct job_wsdl* wsdl_find_by_tag(struct soap* soap, const char* tag);

/* Checks the entry against its job file (unless RUN_IGNORE_MTIME is on)
** and copies it into the request's memory. Consumes the caller's
** reference in every case. The copy, or null with the fault "Job Not
** Found", "Job Has Changed" or the engine's error set. */
struct job_wsdl* wsdl_check_and_copy(struct soap* soap, struct job_wsdl* entry);

/* The request copy of an entry in the request's memory, or null. */
struct job_wsdl* wsdl_copy_to_request(struct soap* soap, const struct job_wsdl* entry);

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

/* The run requests of the copy in the request's memory, sharing its
** texts; null when memory runs out, and for the batch-job form also when
** the copy has input tables. A data service's run takes the first input
** table as its fields and rows, a process service's every input table. */
struct tolvxsd__SendTolvernServiceRequestType* wsdl_to_data_svc_req(struct soap* soap,
                                                                    struct job_wsdl* copy);
struct tolvxsd__SendWorkFlowServiceRequestType* wsdl_to_proc_svc_req(struct soap* soap,
                                                                     struct job_wsdl* copy);
struct tolvxsd__SendRunTolvernJobRequestType* wsdl_to_batch_job_req(struct soap* soap,
                                                                    struct job_wsdl* copy);

/* Fills the copy's outputs from a service's answer, matching by position
** and then by name; a process service's output tables take the rows of the
** answer's tables of their names. 0, or -2 when memory runs out. */
int wsdl_from_data_svc_resp(struct soap* soap, struct job_wsdl* copy,
                            struct tolvxsd__GetTolvernServiceResponseType* response);
int wsdl_from_proc_svc_resp(struct soap* soap, struct job_wsdl* copy,
                            struct tolvxsd__GetWorkFlowServiceResponseType* response);

#endif /* SERVER_SOAP_WSDL_CALL_H */
