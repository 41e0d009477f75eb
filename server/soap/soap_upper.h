/*
** The calls the SOAP port makes up into the real-time services and the REST
** interface, and the one call the real-time services make up into the REST
** interface. The serve loop hands REST requests to the router and data and
** process services to their pools, the connection's HTTP hooks are the
** router's, the handlers answer REST connections with the JSON error body,
** the early refusal writes that body too, and the start and shutdown drive
** the pools, the preload and the CSRF token list; a finished data or
** process service called through REST answers with the REST result. The
** port includes no header of the folders above it, so the few calls it
** needs are declared here, each under the module that defines it, with the
** constants and records of theirs it reads. The upper folders' own headers
** include this one, so that each definition is compiled against the one
** declaration here. Tested by the tests of the defining modules
** (../rest/rest_front_test.cc, ../rest/rest_exec_test.cc,
** ../rtsvc/rtsvc_admin_inproc_test.cc, ../rtsvc/procsvc_callback_test.cc)
** and by the server's tests of the real program.
*/
#ifndef SERVER_SOAP_SOAP_UPPER_H
#define SERVER_SOAP_SOAP_UPPER_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <string_view>

#include "soap_server.h"
#include "svcclient.h"

struct soap;
struct job_wsdl;
struct request_ctx;
struct rest_kind;
struct soap_op_table;
struct tolvxsd__SendTolvernServicePreloadRequestType;
struct tolvxsd__GetTolvernServicePreloadResponseType;
struct tolvxsd__SendWorkFlowServiceRequestType;
struct tolvxsd__GetTolvernServiceParamResponseType;

/* ---- the REST router and its answers (../rest/rest_front.cc) ------------ */

/* The media type of the REST error body. */
#define REST_ERROR_TYPE "application/vnd.orvane.error+json"
/* Seconds a client that the server is too busy for (503: too many
** connections, a full job queue) is asked to wait before it tries again. */
#define ZNS_RETRY_AFTER_SECONDS "1"

/* HTTP methods of rest_route. */
enum { REST_GET = 1, REST_PUT = 2, REST_POST = 3, REST_HEAD = 4, REST_DELETE = 5 };

/* 1 when the request is a REST request, else 0. The prefix that the path
** begins with is attached to the connection as its REST kind; a path with
** no prefix detaches it, so a connection never keeps the kind of an
** earlier request. A path that is the prefix alone gets "/" appended (and
** so does the endpoint). */
int rest_path_match(struct soap* soap);
/* The REST kind whose prefix the path begins with (followed by its end,
** '/' or nothing else), or null; nothing is changed. */
const struct rest_kind* rest_path_prefixed(const char* path);

/* Serves a REST request of the method: 0 after a success answer, or the
** HTTP status of the error that was sent, or the error code left in the
** context (501 with REST off; 400 without a body for another method). The
** outputs are filled only by an execution request. */
int rest_route(struct soap* soap, int method, int* command, void** service_request);

/* The HTTP method hooks of a connection: REST requests go to the router;
** GET of other paths goes to the HTTP GET pages (http_get.h); PUT, DELETE and HEAD of other paths get 400 "Invalid
** HTTP/REST URL". Other methods get 400 without a body. */
int rest_http_get_hook(struct soap* soap);
int rest_http_put_hook(struct soap* soap);
int rest_http_delete_hook(struct soap* soap);
int rest_http_head_hook(struct soap* soap);
int rest_http_other_hook(struct soap* soap);

/* The text of a JSON error body: "version" 1, "errorCode" code,
** "httpStatusCode" status, "details" when given and not empty, "message"
** the message, or "Access Denied" for 403 and "Failed To Authenticate" for
** 401 without one; written by the styled writer. */
std::string rest_error_text(int status, int code, const char* details, const char* message);

/* Sends the JSON error body with the HTTP status: "version" 1, errorCode,
** httpStatusCode, the fault string as "details" when the connection holds
** one, and the message ("Access Denied" for 403 and "Failed To
** Authenticate" for 401 when none is given). Gives the status. */
int rest_send_error(struct soap* soap, int status, int code, const char* message);

/* The HTTP status of an operation handler's failure: the engine's error
** when it is an HTTP status, else 500. */
int rest_failure_status(struct soap* soap);

/* Frees the ETag list of a server (at shutdown, the lock held). */
void rest_etags_free(soap_server* server);

/* rest_send_text of the texts one after the other, without joining them
** first. 0. */
int rest_send_texts(struct soap* soap, int status, const char* type, const std::string_view* pieces,
                    size_t count);

/* ---- the REST result of a real-time run (../rest/rest_exec.cc) ---------- */

/* Sends the outputs of a finished run as the JSON result. 0. */
int rest_send_svc_result(struct soap* soap, struct job_wsdl* copy);

/* ---- the data-service pool (../rtsvc/rtsvc_pool.cc) --------------------- */

/* Command ids of data-service requests. */
enum {
  RTSVC_DESCRIBE = -1,
  RTSVC_RUN = -2,
  RTSVC_VARIABLES = -4,
  RTSVC_RUN_TYPED = -6,
  RTSVC_PRELOAD = 14
};

struct loaded_svc;

/* One data-service request in progress, in the request's SOAP memory. */
typedef struct running_svc {
  struct soap* soap;          /* none for preloading */
  uint32_t run_deadline;      /* 0 none */
  uint32_t rid;
  int command;
  void* wsdl_request;         /* -6 only */
  char user_id[33];
  char* user_name;
  char* user_creds;           /* a secret: never logged */
  char* user_job_id;
  struct tolvxsd__GetTolvernServiceParamResponseType* params_out;
} running_svc;

/* The user data of every callback of a worker. */
typedef struct rtsvc_cb_block {
  soap_server* server;
  struct loaded_svc* worker;
  void* request;              /* the run request being served */
  int rows_sent;
} rtsvc_cb_block;

/* One worker slot record (heap), freed only by the death callback. */
typedef struct loaded_svc {
  char* log_file;
  char* job_name;
  uint32_t job_file_time;
  int in_field_count;
  int* in_index_map;
  vqwlpValue* in_row;
  uint32_t worker_id;
  char load_time[18];
  running_svc* running;
  int uses;
  int errors;
  uint32_t last_use_time;
  uint32_t idle_deadline;
  int state;                  /* 0 in service, 1/2 unload once idle, 3 killed */
  int lowers_max;             /* marked with state 2: its death lowers MAX_NUM, also once killed */
  zns_client* client;
  rtsvc_cb_block cb_block;
} loaded_svc;

#ifdef __cplusplus
extern "C" {
#endif

int rtsvc_run_data_svc(struct soap* soap, int command, void* request,
                       struct tolvxsd__GetTolvernServiceParamResponseType* params_out);
/* Answers every queued request with "Server Is Shutting Down", kills every
** worker, reaps them and waits for their deaths (the shutdown's steps). */
void rtsvc_pool_shutdown(soap_server* server);
/* Job names of the pool and of the instance-count table are compared
** with this, without regard to case. */
int rtsvc_same_job(const char* a, const char* b);

/* ---- administration of the pool (../rtsvc/rtsvc_admin.cc) --------------- */

/* Back end of ServicePreload: the wrapper has refused an empty list and
** null items; a non-zero result without a fault becomes "Preload Failed". */
int rtsvc_preload_request(struct request_ctx* ctx, struct soap* soap,
                          struct tolvxsd__SendTolvernServicePreloadRequestType* request,
                          struct tolvxsd__GetTolvernServicePreloadResponseType* counts);
/* Starts or reuses workers for every entry of the list, one instance of
** each entry a pass, as far as the slots allow; the list's counts are used
** up. Also the configured preload at start (rid 0, no user). */
void rtsvc_preload_instances(soap_server* server, svc_count_list* list, struct running_svc* tmpl,
                             uint32_t rid, int* started, int* not_started);
/* Puts the MaxNumJobs and GetTolvernServiceUnload handlers into the
** operation table. */
void rtsvc_admin_ops_install(struct soap_op_table* ops);

/* ---- process services (../rtsvc/procsvc.cc) ---------------------------- */

/* Runs a process service (command -3, or -5 for a typed request). 0: the
** job runs and its state callback answers; the caller must not touch the
** context again. Otherwise the fault (or HTTP status) is set for the caller
** to send. */
int zsoap_new_flowrun_svc_req(struct soap* soap, int command,
                             struct tolvxsd__SendWorkFlowServiceRequestType* request);
/* The shutdown's part: terminates every process service, answers it
** "Server Is Shutting Down" and releases them all. */
void procsvc_shutdown(soap_server* server);

#ifdef __cplusplus
}
#endif
#endif /* SERVER_SOAP_SOAP_UPPER_H */
