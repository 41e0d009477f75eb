/*
** What the port makes of a request once its head is read, before a
** handler sees it: the request target in origin form, the decision which
** hosts name this server (for the links of REST answers and the Origin of
** a request), and, with CSRF protection on, the cross-site checks of a
** SOAP POST. Interface of http_request.cc.
*/
#ifndef SERVER_SOAP_HTTP_REQUEST_H
#define SERVER_SOAP_HTTP_REQUEST_H

#include <string>

#include "soap_server.h"

struct soap;

/* An absolute-form request target ("http://host:port/path?query", RFC 9112
** 3.2.2) becomes its origin form: the path "/path?query" ("/" when it has
** none) and the endpoint the connection's scheme, the target's authority
** (which stands for the Host header) and that path. An origin-form target
** is left as it is. Every method hook calls it before it looks at the
** path, and the serve loop before a POST's body. */
void zsoap_target_origin_form(struct soap* soap);

/* The address and port the connection came in on: the address as text (an
** IPv6 address in brackets); false when the connection has no socket. */
bool zsoap_local_end(struct soap* soap, std::string* host, int* port);

/* Whether host (without its port) names this server: the configured
** ZMSERVER/SOAP/LISTEN_HOST (a wildcard address does not count), the
** machine's host name (whole or its first label), "localhost", a loopback
** address, or local, the address the connection came in on. */
bool zsoap_host_is_ours(const std::string& host, const std::string& local, const soap_config* cfg);

/* Whether a configured host is a wildcard address, which names no host a
** client could reach. */
bool zsoap_wildcard_host(const char* host);

/* With ZMSERVER/REST/CSRF_PROTECTION on, what a browser could send to the
** SOAP port from another site is refused before the envelope is read: a
** POST whose content type is not a SOAP one (text/xml or
** application/soap+xml; forms and text/plain are not) gets 415, one whose
** "Origin" header names another site than this server (or "null") gets
** 403. 0 to go on, else the status, set as the engine's error. */
int zsoap_cross_site_refused(struct soap* soap);

#endif /* SERVER_SOAP_HTTP_REQUEST_H */
