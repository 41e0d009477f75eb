/*
** The context of one accepted connection, kept as the gSOAP context's user
** data. Its first field is the trace hook, so the message layer can trace
** through any context without knowing the rest.
*/
#ifndef SERVER_SOAP_REQUEST_CTX_H
#define SERVER_SOAP_REQUEST_CTX_H

#include <stdint.h>

#include "soap_server.h"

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
  /* Set when the connection allocated this record (calloc), which
  ** zsoap_free_copy then frees: it outlives each request's memory. */
  int owned;
  /* Set when the connection counts among its client address's open ones;
  ** client_ip is that address as the engine gave it. */
  int client_counted;
  uint32_t client_ip;
  /* Bytes sent on the connection since the current request began, and
  ** since the connection began. */
  unsigned long long sent_bytes;
  unsigned long long conn_sent_bytes;
  /* Reading of the current request (soap_util.cc, soap_conn_recv): the
  ** monotonic time in ms after which a read ends the request (0: none), set
  ** when the deadline passed; while body_limited, the bytes of the body
  ** still to be read, and where the end of the headers stands. */
  long long read_deadline;
  long long accepted_ms;        /* when the connection was accepted, until its first request */
  int timed_out;
  int body_limited;
  unsigned long long body_left;
  unsigned long long body_seen; /* body bytes read with the headers' packets */
  int header_state;             /* 0..3: matched bytes of CR LF CR LF; 4 at the body */
  int length_given;             /* the request carried a Content-Length */
  /* Bytes read past the end of a body: the next request's, read first. */
  char* ahead;
  size_t ahead_len;
  size_t ahead_pos;
  /* The connection's socket once its reads and sends wait in their calls
  ** (soap_util.cc): its descriptor + 1 (0: not yet), and the SO_RCVTIMEO
  ** and SO_SNDTIMEO last given to it, in us (0: none). */
  int kernel_sock;
  long long sock_rcv_us;
  long long sock_snd_us;
} request_ctx;

#ifdef __cplusplus
}
#endif
#endif /* SERVER_SOAP_REQUEST_CTX_H */
