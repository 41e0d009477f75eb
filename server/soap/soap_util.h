/*
** Small helpers of the SOAP front end shared by the message layer, the
** dispatcher and the senders: the trace hook of a connection.
*/
#ifndef SERVER_SOAP_SOAP_UTIL_H
#define SERVER_SOAP_SOAP_UTIL_H

#include "request_ctx.h"

struct soap;

/* Formats one trace line and hands it to the trace hook of the context's
** request_ctx; nothing when the context has no request_ctx or no hook. */
void soap_trace_hook(struct soap* soap, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

/* The request_ctx of a context, or null. */
request_ctx* soap_request_ctx(struct soap* soap);

/* The rid of the context's connection, 0 without a request_ctx. */
unsigned soap_rid(struct soap* soap);

#endif /* SERVER_SOAP_SOAP_UTIL_H */
