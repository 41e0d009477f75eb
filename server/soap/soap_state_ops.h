/*
** The SOAP handlers of the operations that report the server's state:
** ServerVersion (the version record prepared at start, with the current
** date and time and the caller's authentication-server connection) and
** GetLoadedObjectList (the data-service worker slots), over the core's
** version answer and the services' list; the REST interface reads the same
** two for serverInfo and the engine collection. Tested by
** soap_state_ops_test.cc and, through the real program, ../rest/rest_port_test.py.
*/
#ifndef SERVER_SOAP_SOAP_STATE_OPS_H
#define SERVER_SOAP_SOAP_STATE_OPS_H

#include "soap_server.h"
#include "soap_schema.h"

/* Fills the response from the version record; always 0. */
int zsoap_server_version(struct soap* soap, char* request,
                        struct tolvxsd__GetServerVersionResponseType* response);

/* The loaded-service list of an object kind after the access check of
** command 13; 0 or the engine error (403 refused, a sender fault for a bad
** kind, "Out Of Memory" [500]). */
int zsoap_list_loaded_svcs(struct soap* soap, enum tolvxsd__ObjectType kind,
                          struct tolvxsd__GetLoadedObjectListResponseType* response);

/* Fills the two rows of the operation table. */
void zsoap_state_ops_install(soap_op_table* ops);

#endif /* SERVER_SOAP_SOAP_STATE_OPS_H */
