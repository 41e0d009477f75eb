/*
** The port's side of the call context (core/call_ctx.h): a request's
** context filled from the engine's context of its connection, the port's
** table of what a call may ask of the connection (log in again, end it),
** and the hand-over of a call's fault to the engine. Every call the port
** makes into the core, the services or the REST interface with a call
** context goes through here. Tested by soap_handlers_test.cc and through
** the port's tests of the real program.
*/
#ifndef SERVER_SOAP_SOAP_CALL_H
#define SERVER_SOAP_SOAP_CALL_H

#include "call_ctx.h"

struct soap;

/* The call context of the connection's current request, filled from the
** engine's context: the core, the user slot, the rid, the connection, its
** byte count, a result allocator over the connection's memory, whether it
** is a REST request, the port's table; no answer table, no fault. Null for
** a context without a request_ctx. */
call_ctx* zsoap_call(struct soap* soap);
/* The same filling into a context of the caller's own (the connection's
** may be in a service's hands); nothing without a request_ctx. */
void zsoap_call_fill(struct soap* soap, call_ctx* cx);

/* The fault or HTTP status that a call left in cx, into the engine's
** context: a fault as a sender or receiver fault, a status as the engine's
** error; nothing when cx holds none. Gives the engine's error. */
int zsoap_call_fault(struct soap* soap, const call_ctx* cx);

#endif /* SERVER_SOAP_SOAP_CALL_H */
