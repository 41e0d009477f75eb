/*
** The call context: what the layers below a front end need to know of one
** request, and how they answer it. The front end that took the request
** (the SOAP port, for SOAP and REST alike) fills one for it from its own
** connection: the core, the caller's user and address, the rid, the
** connection and the bytes sent on it, the request's memory; the REST interface and the
** real-time services take it and their request, and never see the port's
** own context. A call that fails leaves its fault (a sender or receiver
** fault with its text, or an HTTP status) here, and the front end that
** answers turns it into a SOAP fault or a REST error body.
**
** Who answers: most calls return and their front end answers. A real-time
** service answers later, on the thread that has its outcome, through the
** answer table the front end put into the context (a SOAP response, a
** response typed by the job's own WSDL, a REST result), and then ends the
** connection through the port's table. The context lives in the
** connection's record, so it lasts until the connection is ended.
**
** Thread rule: one context serves one request at a time; it is touched by
** the connection's task until the request is handed to a service, and from
** then on only by the service's answering thread. Tested by call_ctx_test.cc
** and through the front ends' tests.
*/
#ifndef SERVER_CORE_CALL_CTX_H
#define SERVER_CORE_CALL_CTX_H

#include <stddef.h>
#include <stdint.h>

#include "result_alloc.h"

#ifdef __cplusplus
extern "C" {
#endif

struct zns_core;
struct auth_user;
struct call_ctx;
struct svc_response;
struct svc_params_response;
struct svc_vars_response;
struct proc_svc_response;

/* The error of a context that holds a fault (the value the SOAP engine
** gives a fault, so that the port passes it on as it is). Any error from
** 100 to 599 is an HTTP status instead. */
enum { CALL_FAULT = 12 };

/* How a real-time service's answer reaches its caller: the front end that
** handed the request over fills one table for each form it answers in.
** Each sender writes the answer on the connection and gives 0, or logs why
** it could not and gives non-zero (ZNS_ERR_NO_MEMORY when the answer could
** not be made, with nothing sent); none of them ends the connection. */
typedef struct call_answer {
  /* The run of a data service (ExecuteTolvernService). */
  int (*data_svc)(struct call_ctx* cx, struct svc_response* answer);
  /* A data service's parameters (GetTolvernServiceParams). */
  int (*data_svc_params)(struct call_ctx* cx, struct svc_params_response* answer);
  /* A data service's variables (GetTolvSvcVariables). */
  int (*data_svc_vars)(struct call_ctx* cx, struct svc_vars_response* answer);
  /* The run of a process service (WorkFlowService). */
  int (*proc_svc)(struct call_ctx* cx, struct proc_svc_response* answer);
  /* Sends the fault or HTTP status the context holds; the send's result. */
  int (*error)(struct call_ctx* cx);
} call_answer;

/* What the port does for the calls on one of its connections. */
typedef struct call_port {
  /* Logs the caller in again by the request's own credentials, into the
  ** context's user slot (after a batch job took the user over). */
  void (*login)(struct call_ctx* cx);
  /* Ends the connection: closes its socket and frees it, the request's
  ** memory and this context with it. */
  void (*end)(struct call_ctx* cx);
} call_port;

/* One request's call context. */
typedef struct call_ctx {
  struct zns_core* core;
  /* The connection's user slot: null (not logged in), SEC_NO_SECURITY
  ** (security does not apply) or the user, which the connection owns; a
  ** call that takes the user over (a batch job, a service handed over)
  ** clears the slot. */
  struct auth_user** user;
  uint32_t rid;                    /* the request id of the connection */
  uint8_t client_addr[4];          /* the caller's IPv4 address */
  void* conn;                      /* the connection, as the port knows it */
  const unsigned long long* sent;  /* bytes sent on it since the request began */
  result_alloc ra;                 /* the request's memory; release does nothing */
  int rest;                        /* set for a request of the REST interface */
  const call_port* port;
  const call_answer* answer;       /* how a service answers, or null */
  void* answer_data;               /* what the answer table needs of the request */
  /* The outcome of the last call that failed: error 0 (none), CALL_FAULT
  ** with the fault's text, or an HTTP status (with a fault text or none). */
  int error;
  int fault_sender;                /* 1 a sender (client) fault, 0 a receiver fault */
  const char* fault;               /* the fault string, or null */
  const char* fault_detail;        /* the fault's detail, or null */
} call_ctx;

/* The caller: the user in the context's slot (null without a slot). */
static inline struct auth_user* call_user(const call_ctx* cx) {
  return cx != NULL && cx->user != NULL ? *cx->user : NULL;
}

/* Bytes sent on the connection since the request began (0 without a
** counter). */
static inline unsigned long long call_sent_bytes(const call_ctx* cx) {
  return cx != NULL && cx->sent != NULL ? *cx->sent : 0;
}

/* Sets a sender or receiver fault: the text (and detail) are kept by
** pointer, so they must live as long as the request's memory. Gives
** CALL_FAULT, which is also the context's error afterwards. */
int call_sender_fault(call_ctx* cx, const char* text, const char* detail);
int call_receiver_fault(call_ctx* cx, const char* text, const char* detail);
/* Makes the error an HTTP status, keeping any fault text; gives the status. */
int call_status(call_ctx* cx, int status);
/* Clears the error and the fault, before a call that leaves its own. */
void call_clear(call_ctx* cx);
/* The HTTP status of a failure: the error when it is one, else 500. */
int call_failure_status(const call_ctx* cx);

/* Memory of the request: size bytes, a copy of text (null for null), or
** count zeroed records of size bytes each (room for one when count is 0).
** Null when memory runs out. */
void* call_malloc(call_ctx* cx, size_t size);
char* call_strdup(call_ctx* cx, const char* text);
void* call_zeroed(call_ctx* cx, size_t size, size_t count);

#ifdef __cplusplus
}

/* count zeroed records of T in the request's memory (room for one when
** count is 0); null when memory runs out. */
template <typename T>
T* call_new(call_ctx* cx, size_t count = 1) {
  return static_cast<T*>(call_zeroed(cx, sizeof(T), count));
}
#endif
#endif /* SERVER_CORE_CALL_CTX_H */
