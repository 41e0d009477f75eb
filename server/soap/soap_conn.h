/*
** The road of every connection to the SOAP port: the accept task, the set-up
** of an accepted connection with its checks and request_ctx, the HTTP
** header hooks, the connection task and its serve loop, and the list of
** live connection sockets that shutdown cuts.
*/
#ifndef SERVER_SOAP_SOAP_CONN_H
#define SERVER_SOAP_SOAP_CONN_H

#include <stdint.h>


#include "soap_server.h"

struct soap;

/* Gives the master context the server's modes (keep-alive included), the
** namespace table and the input limits. */
void zsoap_conn_master_setup(struct soap* master, soap_server* server);

/* Sets up one accepted connection (a copy of the master context) and hands
** it to the event loop, or, for a refusal without TLS or a connection the
** loop cannot take, to a pool task. */
void zsoap_accept_conn(struct soap* connection, soap_server* server);

/* The connection task (argument: the connection's context). */
void zsoap_request_worker(void* connection);

/* Serves the requests of one connection while it is kept alive. 0, or the
** code of the error that was sent; *command and *service_request as the
** dispatcher left them for the last request. A connection of the event
** loop returns once a request it stays open for is answered (its park
** flag set) unless the next request comes at once (zsoap_loop_linger), and
** comes back here for the next. */
int zsoap_serve(struct soap* connection, int* command, void** service_request);

/* The replaced HTTP header parser: 0 or the engine's error code. */
int http_parse_header_hook(struct soap* connection, const char* name, const char* value);
/* The replaced HTTP header writer (see soap_conn.cc): 0 or the engine's
** error code. */
int http_send_header_hook(struct soap* connection, const char* name, const char* value);
/* Sends a header text with every line feed left out. */
int http_send_header_text(struct soap* connection, const char* text);

/* The live connection sockets. */
/* Ends an answered connection as the request task does: the client's
** unread rest is drained for a moment, then the context is freed. */
void zsoap_end_connection(struct soap* connection);
struct soap_conn_list* zsoap_conns_create(void);
void zsoap_conns_destroy(struct soap_conn_list* list);
/* Gives back the place of one ended connection of a client address. */
void zsoap_conns_release(struct soap_conn_list* list, uint32_t ip);
/* Shuts every listed socket down, so that blocked reads and writes end. */
void zsoap_conns_cut_all(struct soap_conn_list* list);

#endif /* SERVER_SOAP_SOAP_CONN_H */
