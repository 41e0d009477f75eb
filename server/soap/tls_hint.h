/*
** The answer of the TLS port to a client that speaks plain HTTP to it
** (tls_hint.cc).
*/
#ifndef SERVER_SOAP_TLS_HINT_H
#define SERVER_SOAP_TLS_HINT_H

#include <stdint.h>

/* Looks at the first byte a client sent on the TLS port, waiting for it at
** most timeout_ms. When it begins a plain HTTP request (a method's capital
** letter, where a TLS client sends its handshake record), reads the
** request's head, answers 400 with a line that names the https:// address
** of the port, ends the sending side and returns true: the caller then
** closes the connection. false, with nothing read, when the client speaks
** TLS or sent nothing in time (the handshake then fails or times out as
** it would). */
bool zsoap_plain_http_hint(int fd, int timeout_ms, uint32_t rid);

#endif /* SERVER_SOAP_TLS_HINT_H */
