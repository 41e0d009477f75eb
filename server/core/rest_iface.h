/*
** The REST interface as a port sees it: what a port gives one REST request
** (`rest_http`: its target and endpoint buffers, the headers the interface
** reads, and the port's calls to read the body and send the answer) and
** the table of the interface's entries (`rest_router`). The port serves
** REST requests on its own HTTP port but knows nothing of their resources;
** the REST interface knows nothing of the port's engine; both stand on the
** core and meet here. The program hands the interface's table to the port
** through the port's registration hook (soap/rest_hook.h) before the port
** starts. A REST request is served as (call context, rest_http); a run of
** a real-time service prepared by the router goes back to the port with
** its command id and the services' request, and is answered through the
** answer table the interface put into the call context. Tested by
** server/rest/rest_front_test.cc and the REST tests of the real program.
*/
#ifndef SERVER_CORE_REST_IFACE_H
#define SERVER_CORE_REST_IFACE_H

#include <stddef.h>

#include <string>
#include <string_view>

#include "call_ctx.h"

struct rest_kind;
struct rest_tokens;
struct rest_http;
struct soap_config;

/* The media type of the REST error body. */
#define REST_ERROR_TYPE "application/vnd.orvane.error+json"
/* Seconds a client that the server is too busy for (503: too many
** connections, a full job queue) is asked to wait before it tries again. */
#define ZNS_RETRY_AFTER_SECONDS "1"

/* HTTP methods of the router. */
enum { REST_GET = 1, REST_PUT = 2, REST_POST = 3, REST_HEAD = 4, REST_DELETE = 5 };

/* The longest path or endpoint text of a request (the port's buffers hold
** one byte more). */
enum { REST_URL_MAX = 1023 };

/* What the port does for one REST request on its connection. */
typedef struct rest_http_ops {
  /* Reads the body (chunked to its end, else the announced length) into
  ** the request's memory, terminated, and completes the receive: 0, or the
  ** engine's code, with *too_long set when the body passed the message
  ** limit. */
  int (*read_body)(struct rest_http* http, char** body, size_t* length, int* too_long);
  /* Sends a stored answer with the status and the content type (null: the
  ** engine's HTML type), the body in pieces one after the other (a HEAD
  ** request gets the head alone). 0 or the engine's code. */
  int (*send)(struct rest_http* http, int status, const char* type, const std::string_view* pieces,
              size_t count);
  /* Sends a REST error body with its status: the connection of a failed
  ** POST ends, and says so; header (a line, or null) goes with the head;
  ** the request's error becomes the status. */
  void (*send_error)(struct rest_http* http, int status, const char* header, const std::string& body);
  /* Sends the status line and head without a body (204, HEAD). */
  void (*send_empty)(struct rest_http* http, int status);
  /* The address and port the connection came in on (an IPv6 address in
  ** brackets); false when the connection has no socket. */
  bool (*local_end)(struct rest_http* http, std::string* host, int* port);
  /* Whether host (without its port) names this server, as the port decides
  ** it (http_request.h); and whether a configured host is a wildcard
  ** address, which names no host a client could reach. */
  bool (*host_is_ours)(struct rest_http* http, const std::string& host, const std::string& local);
  bool (*wildcard_host)(const char* host);
} rest_http_ops;

/* One REST request as the port gives it. */
typedef struct rest_http {
  char* path;                  /* the request target, REST_URL_MAX + 1 bytes, edited in place */
  char* endpoint;              /* scheme, host and path, REST_URL_MAX + 1 bytes */
  int head;                    /* a HEAD request */
  int tls;                     /* the connection speaks TLS */
  const char* content_type;    /* the request's Content-Type, or null */
  const char* etag;            /* its "eTag" header (a CSRF token), or null */
  char** resp_etag;            /* where the answer's CSRF token goes (its ETag header) */
  const struct rest_kind* kind;/* the REST kind of the path; the router may detach it (null) */
  int url_overflow;            /* making the prefix end with "/" did not fit */
  struct rest_tokens* tokens;  /* the server's CSRF tokens */
  const rest_http_ops* ops;
  void* conn;                  /* the connection, as the port knows it */
} rest_http;

/* The entries of the REST interface. */
typedef struct rest_router {
  /* The REST kind whose prefix the path begins with (followed by its end,
  ** '/' or nothing else), or null; nothing is changed. */
  const struct rest_kind* (*prefixed)(const char* path);
  /* The prefix test of a request: its kind, or null for no REST request; a
  ** path that is the prefix alone gets "/" appended (and so does the
  ** endpoint), *overflow set when that would not fit. */
  const struct rest_kind* (*match)(char* path, char* endpoint, int* overflow);
  /* Serves a REST request of the method: 0 after a success answer, or the
  ** HTTP status of the error that was sent, or the error left in cx (501
  ** with REST off; 400 without a body for another method; the kind then
  ** detached). The outputs are filled only by an execution request. */
  int (*route)(call_ctx* cx, rest_http* http, int method, int* command, void** service_request);
  /* Sends the JSON error body of status and code (message null: the one of
  ** the status), the fault of cx as its "details"; gives the status. */
  int (*send_error)(call_ctx* cx, rest_http* http, int status, int code, const char* message);
  /* The text of a JSON error body. */
  std::string (*error_text)(int status, int code, const char* details, const char* message);
  /* The server's CSRF tokens: made at the port's start (null when out of
  ** memory), freed at its shutdown. */
  struct rest_tokens* (*tokens_create)(void);
  void (*tokens_free)(struct rest_tokens* tokens);
} rest_router;

#endif /* SERVER_CORE_REST_IFACE_H */
