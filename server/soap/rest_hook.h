/*
** The port's registration hook of the REST interface: the one call by
** which the interface's entries (core/rest_iface.h) reach the port. The
** program makes it once, before the port starts, with the table the REST
** interface gives (rest_router_table, server/rest/rest_front.h); until then
** the port serves no REST request and treats every path as its own. Tested
** by soap_handlers_test.cc and the REST tests of the real program.
*/
#ifndef SERVER_SOAP_REST_HOOK_H
#define SERVER_SOAP_REST_HOOK_H

#include "rest_iface.h"

/* Registers the REST interface with the port (once, before the port
** starts; a later call replaces the table). */
void zsoap_rest_register(const rest_router* router);

#endif /* SERVER_SOAP_REST_HOOK_H */
