/*
** The connections that a client address opens past its limit, answered on
** the accept task without a pool thread: each is read up to its request's
** head, answered with 503 "Too Many Connections" (a JSON error body on a
** REST path, a SOAP fault elsewhere) and a Retry-After, and its body is
** read on and passed over until it ends, so that the client gets the
** answer rather than a reset.
*/
#ifndef SERVER_SOAP_SOAP_REFUSE_H
#define SERVER_SOAP_SOAP_REFUSE_H

#include <stddef.h>
#include <string>

#include "soap_server.h"

struct soap;
struct soap_refusals;

/* The refusals of one accept task; null when out of memory. */
soap_refusals* zsoap_refusals_create(soap_server* server);
/* Closes every refused connection still open and frees the list. */
void zsoap_refusals_destroy(soap_refusals* list);

/* Takes the accepted socket of connection (a copied context whose TLS
** handshake has not begun) into the list; the caller frees the context.
** false when the list is full or out of memory: the socket stays the
** context's. */
bool zsoap_refuse_later(soap_refusals* list, struct soap* connection, unsigned rid);

/* Waits at most timeout_ms for the listening socket listen_fd or a refused
** connection to be ready, and moves every ready refusal on. true when the
** listening socket has a connection to accept (or none is given). */
bool zsoap_refusals_wait(soap_refusals* list, int listen_fd, int timeout_ms);

/* The number of refused connections still being answered. */
size_t zsoap_refusals_pending(const soap_refusals* list);

/* What the first bytes of a refused connection say: whether its request
** names a REST path, and whether its body ends after body_left more bytes
** (body_known; else it ends when the client closes). Without a whole head
** in them, no REST path and no known end. */
struct refusal_plan {
  bool head_whole;
  bool rest;
  bool body_known;
  unsigned long long body_left;
};
refusal_plan zsoap_refusal_plan(const char* data, size_t len);

/* The answer of a refused request: the whole HTTP message of the 503 with
** its Retry-After, for a REST path (JSON error body) or not (SOAP fault);
** extra_headers are the configured header lines, each ended by CR LF. */
std::string zsoap_refusal_answer(bool rest, const std::string& extra_headers);

#endif /* SERVER_SOAP_SOAP_REFUSE_H */
