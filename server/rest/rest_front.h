/*
** The REST/JSON interface on the SOAP port: the three service kinds with
** their path prefixes, the prefix test, the router with its route tables,
** the method hooks of a connection, resource ids, the JSON error body and
** the CSRF tokens. The serve loop and the connection's HTTP hooks
** (soap_conn.cc) call in here; the resources answer through
** rest_send_json (rest_json.h) and rest_send_error. What the SOAP port
** calls (the prefix test, the router, the hooks, the error body) is
** declared in soap_upper.h, which this header includes.
*/
#ifndef SERVER_REST_REST_FRONT_H
#define SERVER_REST_REST_FRONT_H

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "result_alloc.h"
#include "soap_server.h"
#include "soap_schema.h"
#include "soap_upper.h"

struct soap;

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

/* The longest path or endpoint text the router keeps (the engine's
** buffers hold 1024 bytes). */
enum { REST_URL_MAX = 1023 };

/* One CSRF token of the ETag list of soap_server, newest first. */
typedef struct etag_entry {
  char token[41];         /* 40 upper-case hexadecimal digits */
  int64_t created;        /* seconds since the epoch */
  unsigned char owner[32]; /* SHA-256 of whom it was given to (rest_front.cc) */
  struct etag_entry* next;
  struct etag_entry* prev; /* the newer neighbour, null at the head */
} etag_entry;

/* The most tokens the list keeps; an insert drops the oldest beyond. */
enum { REST_ETAG_MAX = 10000 };

/* The decoded id behind pattern in the path (the caller made sure the path
** begins with it), in connection memory, or null (logged) when the id is
** empty, not base64, decodes to nothing or is not in canonical form. The
** id text goes to *id when id is not null. */
const char* rest_url_id(struct soap* soap, const char* pattern, const char** id);
/* rest_url_id, and null (logged) when the decoded text is not a valid
** object name. */
const char* rest_url_object_name(struct soap* soap, const char* pattern, const char** id);
/* The resource id of a name: its bytes in base64, in connection memory. */
const char* rest_make_id(struct soap* soap, const char* name);

/* The REST kind of the connection's request, or null. */
const rest_kind* rest_kind_of(struct soap* soap);
/* The server core of the connection, or null. */
zns_core* rest_core_of(struct soap* soap);
/* The REST error of a failed operation handler: its HTTP status (500 when
** it left none) as status and error code, with the message. */
int rest_handler_error(struct soap* soap, const char* message);

/* Calls an operation handler of the table with a clean error and fault;
** a missing row is refused as the dispatcher refuses an operation it does
** not serve. The handler's result. */
template <typename Req, typename Resp>
int rest_call(struct soap* soap, int (*handler)(struct soap*, Req*, Resp*), Req* req, Resp* resp) {
  soap->error = 0;
  soap->fault = nullptr; /* each call leaves its own fault text, or none */
  if (!handler) return zsoap_refuse_request(soap);
  return handler(soap, req, resp);
}

/* What a core back end (zns_backend.h) is called with for the connection's
** request, as the operation handlers call it: the server core (null when
** the connection has none), a result allocator over the connection's
** memory, the caller's user and the rid. Taking it clears the engine's
** error and fault, so the call leaves its own or none. */
typedef struct rest_backend {
  zns_core* core;
  result_alloc ra;
  auth_user* user;
  unsigned rid;
} rest_backend;
rest_backend rest_backend_of(struct soap* soap);

/* The CSRF check at a handler's entry: 0 to go on, else the 401 that was
** sent. */
int rest_csrf_check(struct soap* soap);
/* A request that no route takes: logged, 400 "Invalid REST URL". */
int rest_no_route(struct soap* soap);
/* 1 when the path is under the definitions path: it begins with it and at
** least two characters follow. */
int rest_under(const char* path, const char* defns);

/* 1 with the worker id of a text of digits only (0 when empty; beyond the
** int range clamped, so that it names no worker), else 0. */
int rest_worker_id(const char* digits, int* id);

/* Makes a CSRF token for the response (sent in its ETag header) and puts
** it into the list; nothing while CSRF protection is off. 0. */
int rest_etag_new(struct soap* soap);
/* 1 when CSRF protection is off or the request's "eTag" header holds a
** live token, else 0. */
int rest_etag_check(struct soap* soap);
/* The number of tokens in the list of the connection's server. */
int rest_etag_count(struct soap* soap);

#endif /* SERVER_REST_REST_FRONT_H */
