/*
** Small helpers of the SOAP front end shared by the message layer, the
** dispatcher, the connections and the senders: the trace hook and packet
** logger of a connection, socket error texts, the XML character filter,
** body reading, field type names, path and file routines and the freeing
** of a connection's context.
*/
#ifndef SERVER_SOAP_SOAP_UTIL_H
#define SERVER_SOAP_SOAP_UTIL_H

#include <stddef.h>
#include <stdint.h>

#include "request_ctx.h"
#include "zns_path.h"
#include "zns_text.h"

struct soap;

/* Formats one trace line and hands it to the trace hook of the context's
** request_ctx; nothing when the context has no request_ctx or no hook. */
void zsoap_trace_hook(struct soap* soap, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

/* The trace hook of a served connection: the line goes to the trace logger
** "VQ.GSOAP" at level 2 as "rid:%u;   [GSOAP]   %s". */
void zsoap_trace_line(request_ctx* ctx, const char* line);

/* Gives a connection its trace hook and the send and receive wrappers. The
** receive wrapper hands the engine one request at a time: its head up to
** the empty line that ends it, then its body to its Content-Length or
** decoded to its last chunk, then the end of the input; bytes beyond wait
** for the next request. A head or chunk that breaks the syntax, or an
** envelope that holds a character XML cannot hold, ends the input with a
** status to answer (zsoap_request_refused). Each read keeps within the
** request's deadline and, while a body is read, its least rate; each send
** of an answer keeps to the least rate the client must take it at. When the
** packet logger is enabled, every packet is logged (credential headers
** masked). A body's first read answers "Expect: 100-continue", once the
** head has logged in; a body the engine may read as XML has its markup
** counted against the configured bounds before the engine sees it. On a
** socket they wait in the read and send calls themselves (with or without
** TLS), bounded by the kernel's time-outs. */
void zsoap_trace_attach(struct soap* soap, request_ctx* ctx);

/* The start of a request's reading: its state is reset and its headers
** must arrive within header_timeout seconds (0: no limit). */
void zsoap_request_begin(struct soap* soap, int header_timeout);
/* The headers are read: the body's deadline (ZMSERVER/SOAP/BODY_TIMEOUT)
** and least rate start. The body's first read does the same. */
void zsoap_request_body_begin(struct soap* soap);
/* The request is answered: what is left of its body is read and passed
** over (at most 64 KiB). 1 when the next request may follow on the
** connection, 0 when it must close. */
int zsoap_request_end(struct soap* soap);
/* The status that the current request's framing must be answered with
** (400 or 505 for its head, 400 for its chunks, its characters or its
** markup past a bound, 400 or 501 for its headers, 401 for a head asking
** "100 Continue" that does not log in), or 0. */
int zsoap_request_refused(struct soap* soap);
/* The text naming the bound that refused the current request ("An element
** of the request holds more than 64 attributes
** (ZMSERVER/SOAP/XML_ATTRIBUTES)"), or null when no bound did. */
const char* zsoap_request_refusal(struct soap* soap);
/* Non-zero when the current request's body is chunked. */
int zsoap_body_chunked(struct soap* soap);
/* Non-zero when the request failed at the end of its input because its
** body ended at its Content-Length. */
int zsoap_request_cut(struct soap* soap);
/* Non-zero when a send of the current request's answer failed (the client
** is gone or too slow): nothing more is sent on the connection. */
int zsoap_send_failed(struct soap* soap);
/* The monotonic clock of the request deadlines, in ms. */
long long zsoap_clock_ms(void);

/* Keeps len bytes that the connection's event loop read (logged by the
** packet logger) behind those already kept for the connection's requests:
** its reader hands them to the engine before it reads the socket. 1, or 0
** when out of memory (nothing kept). */
int zsoap_input_keep(struct soap* soap, const char* data, size_t len);
/* The bytes kept and not yet read (null and 0 for none); they stay the
** connection's. */
void zsoap_input_kept(struct soap* soap, const char** data, size_t* len);
/* Bytes sent on the connection since its current request began. */
unsigned long long zsoap_sent_bytes(struct soap* soap);

/* The text of a packet as the packet logger writes it: the value of every
** credential header (Authorization, Proxy-Authorization, Cookie,
** Set-Cookie, X-Api-Key, X-Auth-Token) replaced by "****", the scheme word
** "Basic " of the first two left shown. state carries a header that is
** split between two packets (0 before the first). */
void zsoap_packet_mask(const char* data, size_t len, int* state, char* out);

/* The request_ctx of a context, or null. */
request_ctx* soap_request_ctx(struct soap* soap);

/* The rid of the context's connection, 0 without a request_ctx. */
unsigned zsoap_rid(struct soap* soap);

/* "the connection has been dropped, ..." for 10053, "the connection was
** reset by the remote host" for 10054, else "standard socket error code". */
const char* socket_error_text(int code);

/* Reads the request body (chunked to its end, else the announced length)
** into the connection's memory, terminated; completes the receive. 0, or
** the engine's error code: SOAP_LENGTH for a body longer than the
** connection's message limit (recv_maxlength), SOAP_EOM when memory ran
** out (no body). */
int http_read_body(struct soap* soap, char** body, size_t* length);

/* Detaches the request_ctx (and frees it when the connection made it), then
** deletes, ends and frees a copied context; nothing for null. */
void zsoap_free_copy(struct soap* soap);

#endif /* SERVER_SOAP_SOAP_UTIL_H */
