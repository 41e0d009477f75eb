/*
** The request dispatcher of the SOAP port and the four response senders of
** the real-time services. The serve loop calls zsoap_dispatch after the
** envelope, the SOAP header and the start of the body were read.
*/
#ifndef SERVER_SOAP_SOAP_DISPATCH_H
#define SERVER_SOAP_SOAP_DISPATCH_H

#include "soap_schema.h"

/* Command ids of the real-time service requests, handed to the connection
** task; the operations answered in the serve loop carry their own ids. */
enum {
  SOAP_CMD_DATA_SVC_PARAMS = -1,
  SOAP_CMD_DATA_SVC_RUN = -2,
  SOAP_CMD_PROC_SVC_RUN = -3,
  SOAP_CMD_DATA_SVC_VARS = -4,
  SOAP_CMD_PROC_SVC_WSDL = -5,
  SOAP_CMD_DATA_SVC_WSDL = -6
};

/* Authenticates the connection when needed, recognises the request by the
** first element of the body, sets *command and logs the request line, then
** serves the request, or for the four real-time operations only reads it
** into *service_request. 0, the engine's error code, 401 or 13. */
int zsoap_dispatch(struct soap* soap, int* command, void** service_request);

/* Authenticates the request by its own HTTP basic credentials: the user of
** the connection's last login serves it when it brings the same ones, else
** it logs in again; without credentials, or with refused ones, it has no
** user (with security on). The user (null on failure) stays in the
** request_ctx; the marker of a connection without security stays. */
void zsoap_authenticate(struct soap* soap, struct request_ctx* ctx);

/* The readers of the real-time requests: the request record in *out, 0 or
** the engine's error code. Nothing is answered. */
int zsoap_read_data_svc_run(struct soap* soap, struct tolvxsd__SendTolvernServiceRequestType** out);
int zsoap_read_data_svc_params(struct soap* soap,
                              struct tolvxsd__SendTolvernServiceParamRequestType** out);
int zsoap_read_data_svc_vars(struct soap* soap,
                            struct tolvxsd__SendTolvSvcVariablesRequestType** out);
int zsoap_read_proc_svc_run(struct soap* soap, struct tolvxsd__SendWorkFlowServiceRequestType** out);

/* The senders of the real-time answers: the whole response (counted, then
** sent with status 200), the log line "<<<<< rid:%u; sent %d bytes in
** response" and the socket close. 0 or the engine's error code. */
int zsoap_send_data_svc_resp(struct soap* soap, struct tolvxsd__GetTolvernServiceResponseType* resp);
int zsoap_send_data_svc_params_resp(struct soap* soap,
                                   struct tolvxsd__GetTolvernServiceParamResponseType* resp);
int zsoap_send_data_svc_vars_resp(struct soap* soap,
                                 struct tolvxsd__GetTolvSvcVariablesResponseType* resp);
int zsoap_send_proc_svc_resp(struct soap* soap, struct tolvxsd__GetWorkFlowServiceResponseType* resp);

#endif /* SERVER_SOAP_SOAP_DISPATCH_H */
