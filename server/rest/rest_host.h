/*
** The host that the links of REST answers name. A link's "href" is built
** from the request's endpoint, whose host is what the client's "Host"
** header says; a header that names another host would make every link of
** the answer lead there. Interface of rest_host.cc.
*/
#ifndef SERVER_REST_REST_HOST_H
#define SERVER_REST_REST_HOST_H

#include <string>

#include "call_ctx.h"
#include "rest_iface.h"

struct soap_config;

/* Keeps the endpoint's host when it names this server: the configured
** ZMSERVER/SOAP/LISTEN_HOST, the machine's host name (whole or its first
** label), "localhost", a loopback address, or the address the connection
** came in on; and its port, when one is given, is the one the connection
** came in on. Else the endpoint's scheme and path are kept and its host
** becomes the configured host (a wildcard address does not count) or the
** address the connection came in on, with that port, and a line says so;
** so does an endpoint without scheme and host (a request without a Host
** header). A connection without a socket (a test's memory connection)
** keeps its endpoint. 0, or -1 when the new endpoint would not fit its buffer. */
int rest_endpoint_own_host(call_ctx* cx, rest_http* http);
/* The decision of rest_endpoint_own_host over an endpoint text, for a
** connection that came in on local (an address as text, an IPv6 one in
** brackets) and local_port: 0 when its host names this server, else 1
** with the endpoint to use in *fixed. The port decides which hosts name
** this server (its calls in http). */
int rest_endpoint_for_host(rest_http* http, const char* endpoint, const char* local, int local_port,
                           const soap_config* cfg, std::string* fixed);

#endif /* SERVER_REST_REST_HOST_H */
