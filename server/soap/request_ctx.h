/*
** The context of one accepted connection, kept as the gSOAP context's user
** data. Its first field is the trace hook, so the message layer can trace
** through any context without knowing the rest.
*/
#ifndef SERVER_SOAP_REQUEST_CTX_H
#define SERVER_SOAP_REQUEST_CTX_H

#include <stdint.h>

#include "call_ctx.h"
#include "http_input.h"
#include "soap_server.h"

#ifdef __cplusplus
extern "C" {
#endif

struct auth_user;
struct loop_conn;
struct request_ctx;
struct rest_kind;

/* Where the input of a connection's current request stands. */
enum request_phase {
  REQ_HEAD = 0,     /* its head is being read */
  REQ_HEAD_END = 1, /* its head is read, its body not begun */
  REQ_BODY = 2,     /* its body is being read */
  REQ_DONE = 3      /* its input ended: the engine reads nothing more */
};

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
  /* The request's "Origin" header for the cross-site check, or null. */
  char* origin;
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
  /* Reading of the current request (soap_util.cc, conn_recv): the
  ** monotonic time in ms after which a read ends the request (0: none), set
  ** when the deadline passed or the body came slower than the least rate;
  ** too_slow when the body or the answer fell short of the least rate (the
  ** connection is then reset); the phase the request's input is in. */
  long long read_deadline;
  long long accepted_ms;        /* when the connection was accepted, until its first request */
  int timed_out;
  int too_slow;
  int read_phase;               /* REQ_HEAD .. REQ_DONE */
  http_head_scan head;          /* the scan of the request's head */
  /* What the headers said of the body (the header hook sets these): a
  ** Content-Length (length_given, content_length), chunks (body_chunked),
  ** and whether a Transfer-Encoding or an Authorization header came. */
  int length_given;
  unsigned long long content_length;
  int body_chunked;
  int te_seen;
  int auth_seen;
  /* Set when the credentials held a zero byte or did not fit: refused. */
  int cred_refused;
  /* The body: bytes still to come of a Content-Length, the chunk decoder,
  ** and the scan for characters an envelope cannot hold (xml_check). */
  unsigned long long body_left;
  /* bytes of a chunked body decoded so far, against the message limit */
  unsigned long long chunked_read;
  http_chunks chunks;
  int xml_check;
  xml_char_scan xml;
  /* The markup count of an envelope against the configured bounds
  ** (markup_check: the body is one to count). */
  int markup_check;
  xml_markup_scan markup;
  /* The status a request whose framing broke is answered with (0: none);
  ** the connection closes after it. refusal: the fault text that names
  ** why, when the request was refused for a bound ("" for none). */
  int framing_status;
  char refusal[160];
  /* "Expect: 100-continue": asked by the request (expect_continue); the
  ** interim answer sent (continue_sent; pre_continue when the connection's
  ** event loop sent it before the request's task began); the body left
  ** unread, as no interim answer went out before the final one
  ** (body_unread: the connection closes after the answer). */
  int expect_continue;
  int continue_sent;
  int pre_continue;
  int body_unread;
  /* Set when the engine read on past the end of the request's input, and
  ** when a send of its answer failed. */
  int read_past_end;
  int send_failed;
  /* The least rate's windows: of the body being read (start in ms, bytes
  ** since), and of the answer being sent (start in ms, bytes acknowledged
  ** at the start); wire_sent counts what a plain socket was given. */
  long long rate_window_ms;
  unsigned long long rate_window_bytes;
  long long snd_window_ms;
  unsigned long long snd_window_base;
  unsigned long long wire_sent;
  /* Bytes read past the end of a request: the next request's, read first
  ** (ahead_cap: the buffer's size). */
  char* ahead;
  size_t ahead_len;
  size_t ahead_pos;
  size_t ahead_cap;
  /* The connection's socket once its reads and sends wait in their calls
  ** (soap_util.cc): its descriptor + 1 (0: not yet), and the SO_RCVTIMEO
  ** and SO_SNDTIMEO last given to it, in us (0: none). */
  int kernel_sock;
  long long sock_rcv_us;
  long long sock_snd_us;
  /* The call context of the current request (zsoap_call, soap_call.h):
  ** what the REST interface, the services and the core's calls take. A
  ** request handed to a service keeps it until its answer. */
  call_ctx call;
  /* The connection's place in the event loop where it waits for each
  ** request (soap_loop.cc), null for a connection outside it; requests
  ** served so far, and the input mode each request begins with. */
  struct loop_conn* waiting;
  /* Set when the loop gave the request to its task with more bytes of
  ** head than it takes (the head is refused once they are read). */
  int head_too_long;
  int requests;
  int base_imode_set;
  unsigned long long base_imode;
  /* Set when the connection is to wait in the event loop for its next
  ** request once the current one is answered. */
  int park;
} request_ctx;

#ifdef __cplusplus
}
#endif
#endif /* SERVER_SOAP_REQUEST_CTX_H */
