/*
** The REST/JSON interface on the SOAP port: the three service kinds with
** their path prefixes, the prefix test, the router with its route tables,
** resource ids, the JSON error body and the CSRF tokens. The program hands
** the interface's entries (rest_router_table) to the port through the
** port's registration hook (soap/rest_hook.h); the port hands it every REST
** request as its call context (the caller, the rid, the request's memory,
** the core) and its HTTP request (rest_http), and the handlers answer
** through the port's calls in the latter. Nothing of the port's own engine
** is seen here.
*/
#ifndef SERVER_REST_REST_FRONT_H
#define SERVER_REST_REST_FRONT_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <unordered_map>

#include "basecore.h"
#include "call_ctx.h"
#include "rest_iface.h"
#include "result_alloc.h"
#include "zns_core.h"

/* The realm that the WWW-Authenticate header of a REST 401 names. */
#define REST_AUTH_REALM "Velquor Zenmark Server"
/* The request content type that selects a run. */
#define REST_METADATA_TYPE "application/vnd.orvane.zenmark.jobflow.metadata+json"

/* Kind codes of the three REST service kinds. */
enum { REST_KIND_DATA = 0, REST_KIND_BATCH = 1, REST_KIND_PROCESS = 3 };

/* One REST service kind; three static records exist (rest_kinds). */
typedef struct rest_kind {
  int code;           /* 0 data service, 3 process service, 1 batch job */
  int object_kind;    /* the schema's object kind of its jobs (equal to code) */
  const char* label;  /* for log lines */
  size_t job_dir;     /* offset in zns_core of the job directory of the kind */
  const char* prefix; /* the path prefix */
  const char* root;   /* prefix + "/" */
  const char* defns;  /* prefix + "/jobFlowDefns" */
  int command;        /* the command id of an execution request */
} rest_kind;

/* The three kinds in the order of the prefix test: data service, process
** service, batch job. */
extern const rest_kind rest_kinds[3];

/* The job directory of a kind in the server core (ends with '/'). */
const char* rest_kind_job_dir(const rest_kind* kind, const zns_core* core);

/* The interface's entries (core/rest_iface.h), for the port's
** registration hook. */
const rest_router* rest_router_table(void);

/* One CSRF token of the server's token list, newest first. */
typedef struct etag_entry {
  char token[41];         /* 40 upper-case hexadecimal digits */
  int64_t created;        /* seconds since the epoch */
  unsigned char owner[32]; /* SHA-256 of whom it was given to (rest_front.cc) */
  struct etag_entry* next;
  struct etag_entry* prev; /* the newer neighbour, null at the head */
} etag_entry;

/* The most tokens the list keeps; an insert drops the oldest beyond. */
enum { REST_ETAG_MAX = 10000 };

/* A server's CSRF tokens: the list (newest first, doubly linked), its
** lookup and its age order, under the etag lock (shared for checks,
** exclusive for changes). */
struct rest_tokens {
  vqLock* lock = nullptr;
  etag_entry* etags = nullptr;
  std::unordered_multimap<uint64_t, etag_entry*> by_key;
  etag_entry* tail = nullptr; /* the oldest token */
  size_t count = 0;
};

/* The server's CSRF tokens (the port keeps them for the interface): made
** empty with their lock, null when out of memory; freed with every token. */
struct rest_tokens* rest_tokens_create(void);
void rest_tokens_free(struct rest_tokens* tokens);

/* The prefix test (rest_iface.h): the kind the path begins with, followed
** by its end, '/' or nothing else, or null; nothing is changed. */
const rest_kind* rest_path_prefixed(const char* path);
/* The prefix test of a request: its kind, or null; a path that is the
** prefix alone gets "/" appended (and so does the endpoint), *overflow set
** when that would not fit. */
const rest_kind* rest_path_match(char* path, char* endpoint, int* overflow);

/* Serves a REST request of the method: 0 after a success answer, or the
** HTTP status of the error that was sent, or the error left in cx (501
** with REST off; 400 without a body for another method; the kind then
** detached). The outputs are filled only by an execution request. */
int rest_route(call_ctx* cx, rest_http* http, int method, int* command, void** service_request);

/* The text of a JSON error body: "version" 1, "errorCode" code,
** "httpStatusCode" status, "details" when given and not empty, "message"
** the message, or "Access Denied" for 403 and "Failed To Authenticate" for
** 401 without one; written by the styled writer. */
std::string rest_error_text(int status, int code, const char* details, const char* message);

/* Sends the JSON error body with the HTTP status: "version" 1, errorCode,
** httpStatusCode, the fault string of cx as "details" when it holds one,
** and the message ("Access Denied" for 403 and "Failed To Authenticate"
** for 401 when none is given); a 401 names the realm, a 503 when to try
** again. Gives the status. */
int rest_send_error(call_ctx* cx, rest_http* http, int status, int code, const char* message);

/* The decoded id behind pattern in the path (the caller made sure the path
** begins with it), in the request's memory, or null (logged) when the id
** is empty, not base64, decodes to nothing or is not in canonical form.
** The id text goes to *id when id is not null. */
const char* rest_url_id(call_ctx* cx, rest_http* http, const char* pattern, const char** id);
/* rest_url_id, and null (logged) when the decoded text is not a valid
** object name. */
const char* rest_url_object_name(call_ctx* cx, rest_http* http, const char* pattern, const char** id);
/* The resource id of a name: its bytes in base64, in the request's memory. */
const char* rest_make_id(call_ctx* cx, const char* name);
/* Decodes base64 text as the SOAP engine's reader does (blanks and
** control characters skipped, the first '=' ends it, a last group of one
** character gives no byte), into the request's memory with a zero byte
** behind the *length bytes; null for a character no base64 text holds or
** when memory runs out. */
unsigned char* rest_base64_decode(call_ctx* cx, const char* text, int* length);

/* The REST kind of the request, or null. */
inline const rest_kind* rest_kind_of(const rest_http* http) { return http->kind; }
/* The REST error of a failed back end or service: the context's HTTP
** status (500 when it holds none) as status and error code, with the
** message. */
int rest_handler_error(call_ctx* cx, rest_http* http, const char* message);

/* What a core back end (zns_backend.h) is called with for the request:
** the server core, the request's result allocator, the caller's user and
** the rid. Taking it clears the context's error and fault, so the call
** leaves its own or none. */
typedef struct rest_backend {
  zns_core* core;
  result_alloc ra;
  auth_user* user;
  unsigned rid;
} rest_backend;
rest_backend rest_backend_of(call_ctx* cx);

/* The CSRF check at a handler's entry: 0 to go on, else the 401 that was
** sent. */
int rest_csrf_check(call_ctx* cx, rest_http* http);
/* A request that no route takes: logged, 400 "Invalid REST URL". */
int rest_no_route(call_ctx* cx, rest_http* http);
/* 1 when the path is under the definitions path: it begins with it and at
** least two characters follow. */
int rest_under(const char* path, const char* defns);

/* 1 with the worker id of a text of digits only (0 when empty; beyond the
** int range clamped, so that it names no worker), else 0. */
int rest_worker_id(const char* digits, int* id);

/* Makes a CSRF token for the response (sent in its ETag header) and puts
** it into the list; nothing while CSRF protection is off. 0. */
int rest_etag_new(call_ctx* cx, rest_http* http);
/* 1 when CSRF protection is off or the request's "eTag" header holds a
** live token of its caller, else 0. */
int rest_etag_check(call_ctx* cx, rest_http* http);
/* The number of tokens in a token list. */
int rest_etag_count(struct rest_tokens* tokens);

#endif /* SERVER_REST_REST_FRONT_H */
