/*
** The port's side of the REST interface: what the connections, the serve
** loop and the early refusals call for a REST request, handed on to the
** interface registered through the port's hook (rest_hook.h). rest_path_match and
** rest_route take the connection's request, make the REST request of it
** (rest_http and the call context) and call the registered entries of the
** same names; the method hooks route GET, PUT, DELETE, HEAD and other
** methods; zsoap_rest_send_error writes a REST request's error body. The
** port holds no REST code beyond this. Tested by soap_handlers_test.cc and
** the REST tests of the real program.
*/
#ifndef SERVER_SOAP_REST_PORT_H
#define SERVER_SOAP_REST_PORT_H

#include <stddef.h>

#include <string>
#include <string_view>

#include "rest_hook.h"
#include "soap_server.h"

struct soap;

/* 1 when the request is a REST request, else 0: the kind of the prefix
** that the path begins with is attached to the connection; a path with no
** prefix detaches it, so a connection never keeps the kind of an earlier
** request. 0 while no REST interface is registered. */
int rest_path_match(struct soap* soap);
/* Whether a path begins with a REST prefix; false while none is registered. */
bool zsoap_rest_prefixed(const char* path);

/* The REST request of the connection's current request, as the router
** gets it: the connection's call context, filled for it, and *http; null
** for a context without its request_ctx. */
call_ctx* zsoap_rest_request(struct soap* soap, rest_http* http);

/* Serves the connection's REST request of the method through the
** registered router: 0 after a success answer, the HTTP status of the
** error that was sent, or the error left in the engine's context. The
** outputs are filled only by an execution request. */
int rest_route(struct soap* soap, int method, int* command, void** service_request);

/* The HTTP method hooks of a connection: REST requests go to the router;
** GET of other paths goes to the HTTP GET pages (http_get.h); PUT, DELETE
** and HEAD of other paths get 400 "Invalid HTTP/REST URL". Other methods
** get 400 without a body. */
int rest_http_get_hook(struct soap* soap);
int rest_http_put_hook(struct soap* soap);
int rest_http_delete_hook(struct soap* soap);
int rest_http_head_hook(struct soap* soap);
int rest_http_other_hook(struct soap* soap);

/* Sends the REST error body of the connection's request with the status
** and error code (message null: the one of the status), its fault string as
** "details"; gives the status. */
int zsoap_rest_send_error(struct soap* soap, int status, int code, const char* message);
/* The text of a REST error body (empty while no interface is registered). */
std::string zsoap_rest_error_text(int status, int code, const char* details, const char* message);

/* The HTTP status of a failed request: the engine's error when it is an
** HTTP status, else 500. */
int zsoap_failure_status(struct soap* soap);

/* Sends finished texts, one after the other, as one stored response with
** the status and content type (null: the engine's HTML type); a HEAD
** request gets the head alone, so that a kept-alive client finds the next
** answer where it looks for it. 0 or the engine's error. */
int zsoap_send_stored(struct soap* soap, int status, const char* type, const std::string_view* pieces,
                      size_t count);

/* The REST interface's CSRF tokens of the server: made at the start (0, or
** -2 after logging "failed to create etag rwlock"), freed at the shutdown. */
int zsoap_rest_start(soap_server* server);
void zsoap_rest_stop(soap_server* server);

#endif /* SERVER_SOAP_REST_PORT_H */
