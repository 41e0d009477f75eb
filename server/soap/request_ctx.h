/*
** The context of one accepted connection, kept as the gSOAP context's user
** data. Its first field is the trace hook, so the message layer can trace
** through any context without knowing the rest.
*/
#ifndef SERVER_SOAP_REQUEST_CTX_H
#define SERVER_SOAP_REQUEST_CTX_H

#include <stdint.h>

#include "server_core.h"

#ifdef __cplusplus
extern "C" {
#endif

struct auth_user;
struct request_ctx;
struct rest_kind;

/* Receives one finished trace line (with its newline). */
typedef void (*soap_trace_fn)(struct request_ctx* ctx, const char* line);

typedef struct request_ctx {
  soap_trace_fn trace;          /* trace hook, null for none */
  unsigned rid;                 /* request id of the connection */
  uint8_t client_addr[4];       /* client IPv4 address */
  soap_server* server;          /* the SOAP part of server_core */
  struct auth_user* auth_user;  /* null, SEC_NO_SECURITY or the user */
  char* accept;                 /* the request's "Accept" text, or null */
  const struct rest_kind* rest; /* REST service kind, null for SOAP */
  /* SHA-256 of the user name and password that gave auth_user, valid when
  ** cred_known is set (a login, not an address rule, set the user). */
  unsigned char cred_digest[32];
  int cred_known;
  /* The request's "eTag" header for the CSRF check, or null. */
  char* etag;
  /* The CSRF token the response carries in its ETag header, or null. */
  char* resp_etag;
  /* Set when making a REST path end with "/" did not fit its buffer. */
  int rest_url_overflow;
  /* A connection refused at its set-up gets this fault (sender when
  ** refuse_sender is set) from its task, after the TLS handshake. */
  const char* refuse_fault;
  int refuse_sender;
  /* Where the packet logger stands in a header split between packets. */
  int packet_in_state;
  int packet_out_state;
} request_ctx;

#ifdef __cplusplus
}
#endif
#endif /* SERVER_SOAP_REQUEST_CTX_H */
