/*
** The port's side of the real-time services (core/svc_iface.h): the
** schema's message records turned into the services' records and back,
** the three ways the port answers a service's request (the schema's
** responses, the response typed by a job's own WSDL, and for a REST
** request the REST interface's own table, which it set), the hand-over of
** a request read by the dispatcher or prepared by the REST router, and the
** rows of MaxNumJobs and GetTolvernServiceUnload (ServicePreload and
** GetLoadedObjectList, which have more of their own, are in soap_admin.cc
** and soap_state_ops.cc). Tested by soap_dispatch_test.cc and the
** services' tests of the real program.
*/
#ifndef SERVER_SOAP_SOAP_SERVICES_H
#define SERVER_SOAP_SOAP_SERVICES_H

#include "call_ctx.h"
#include "soap_schema.h"
#include "svc_iface.h"

/* Hands a data-service request (command -1, -2, -4 or -6) to the services:
** the schema's record read by the dispatcher, the copy of a call typed by a
** job's WSDL, or the request the REST router prepared with its own answer
** table. The connection ends with the answer (its keep-alive is switched
** off). 0 (for a run: handed over), RTSVC_QUEUED (queued), or a failure
** with the fault set in the engine's context. */
int zsoap_run_data_svc(struct soap* soap, int command, void* request);
/* Hands a process-service request (command -3 or -5) to the services: 0
** when it runs (the service then owns the connection and the user), or a
** failure with the fault set in the engine's context. */
int zsoap_run_proc_svc(struct soap* soap, int command, void* request);

/* The schema's records of the services' requests in the services' form,
** in the request's memory (that of cx), sharing their texts and keeping
** every null entry and count; null for a null request and when memory runs
** out. */
svc_request* zsoap_svc_request_of(call_ctx* cx, int command, void* request);
proc_svc_request* zsoap_proc_svc_request_of(call_ctx* cx,
                                            struct tolvxsd__SendWorkFlowServiceRequestType* request);
/* The services' answers as the schema's responses, in the request's
** memory; null when memory runs out. */
struct tolvxsd__GetTolvernServiceResponseType* zsoap_svc_response_of(call_ctx* cx, const svc_response* answer);
struct tolvxsd__GetTolvernServiceParamResponseType* zsoap_svc_params_of(call_ctx* cx,
                                                                        const svc_params_response* answer);
struct tolvxsd__GetWorkFlowServiceResponseType* zsoap_proc_svc_response_of(call_ctx* cx,
                                                                          const proc_svc_response* answer);

/* The answer tables of the port: the schema's responses, and the response
** typed by a job's WSDL (answer_data: the request's copy). */
extern const call_answer zsoap_soap_answer;
extern const call_answer zsoap_typed_answer;

/* The services' entries of the connection's core, or null. */
const zns_services* zsoap_services(struct soap* soap);

/* Fills the rows of MaxNumJobs and GetTolvernServiceUnload. */
void zsoap_services_install(soap_op_table* ops);

#endif /* SERVER_SOAP_SOAP_SERVICES_H */
