/*
** Stand-in for the outside worker-client library (svcclient): a client
** handle that drives one data-service worker (vqwsvc) attached to a
** connected wire-protocol child. The client talks to its worker over the
** child's socketpair, one JSON frame per message (the wire format of
** wirelaunch/wlp_wire.h):
**   - requests of the server, answered in order: load a job, pass keys and
**     values, fetch variables, fields and properties, reset, check, run;
**   - what a running job says on its own: it wants input rows, it has its
**     output, an error, a log line.
** Each attached client has one thread of its own, which reads the worker
** and runs every callback (input, output, status, log and death). The
** death callback comes exactly once per released handle, after zns_release
** and after the process has ended (at once when it had ended already).
** zns_endAll kills the workers of the clients still alive and waits until
** every client thread has finished.
*/
#ifndef PLATFORM_SVCCLIENT_H
#define PLATFORM_SVCCLIENT_H

#include "wirelaunch.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct zns_client zns_client;
typedef void (*zns_death_fn)(void* user_data);
typedef void (*zns_child_exit_fn)(zns_client* client);
/* The job wants up to rows more input rows: 0 or the failing code. */
typedef int (*zns_input_fn)(zns_client* client, int rows);
/* The run's output (either row set may be null): 0 or 1. The row sets
** stay the client's. */
typedef int (*zns_output_fn)(void* user_data, vqwlpRowSet* data, vqwlpRowSet* vars);
/* The run failed with message; cancel is 1 (the run has ended). */
typedef void (*zns_status_fn)(void* user_data, const char* message, int* cancel);
/* One log line of the worker. */
typedef void (*zns_log_fn)(const char* text);

/* Result codes besides 0. */
enum {
  ZNS_SVC_ERR_ARGS = 1,    /* a null or invalid argument, or an index out of range */
  ZNS_SVC_ERR_GONE = 2,    /* no worker, or it has ended */
  ZNS_SVC_ERR_WORKER = 3,  /* the worker refused; zns_getErrorMessage tells why */
  ZNS_SVC_ERR_MEMORY = 4,
  ZNS_SVC_ERR_STATE = 5    /* not now (a run is going on, no run, no fields fetched) */
};

/* A new client; null when out of memory. */
zns_client* zns_create(void* user_data, zns_death_fn death);
/* The callback that the child's exit is to be reported to. */
zns_child_exit_fn zns_getChildExitCallback(zns_client* client);
/* Attaches the child and starts the client's thread; 0, or 1 when a child
** is attached already, the client was released or the child has ended. */
int zns_setChild(zns_client* client, vqwlpChild* child);
/* The attached child while it runs, or null. The child stays valid until
** the death callback has returned. */
vqwlpChild* zns_getChild(zns_client* client);
void* zns_getUserData(zns_client* client);
/* Gives the handle up: a running child is killed; the death callback
** follows once the child is gone. */
void zns_release(zns_client* client);
/* Kills the worker of every client not yet dead and waits until every
** client thread has ended (their death callbacks have returned). */
void zns_endAll(void);
/* Number of client threads that still run. */
int zns_liveThreads(void);

int zns_setStatusCallback(zns_client* client, zns_status_fn fn);
int zns_setInputCallbackVQSVC(zns_client* client, zns_input_fn fn);
int zns_setOutputCallbackVQSVC(zns_client* client, zns_output_fn fn);
int zns_setLogCallback(zns_client* client, zns_log_fn fn);

/* Loads a job (its name relative to the data-service directory). */
int zns_loadJob2(zns_client* client, const char* job);
/* Passes key and value rows (two text columns; an absent value passes as
** absent). The row set stays the caller's. */
int zns_setMultiKeyValue(zns_client* client, vqwlpRowSet* rows);

/* Fetch what the count and item calls then read. kind: 0 job, 1 EDP. */
int zns_getVariables(zns_client* client);
int zns_getFields(zns_client* client);
int zns_getProperties(zns_client* client, int kind);
int zns_getInputVariablesCount(zns_client* client);
int zns_getInputVariable(zns_client* client, int i, const char** name);
int zns_getOutputVariablesCount(zns_client* client);
int zns_getOutputVariable(zns_client* client, int i, const char** name);
int zns_getInputFieldCount(zns_client* client);
int zns_getInputField(zns_client* client, int i, const char** name, int* type, int* length);
int zns_getOutputFieldCount(zns_client* client);
int zns_getOutputField(zns_client* client, int i, const char** name, int* type, int* length);
int zns_getPropertiesCount(zns_client* client, int kind);
int zns_getPropertyInfo(zns_client* client, int kind, int i, const char** name, int* values);
int zns_getPropertyValue(zns_client* client, int kind, int i, int j, const char** value);

/* Starts the loaded job on the keys passed; the callbacks follow. */
int zns_runAsync(zns_client* client);
/* A new row set of one text column per input field (fields fetched). */
int zns_createInputRowSet(zns_client* client, vqwlpRowSet** out);
/* The rows for the next zns_sendInputVQSVC; the client takes the row set. */
int zns_setInputRowSet(zns_client* client, vqwlpRowSet* rows);
/* Sends the rows set (none: an empty set) with the last-rows and error
** flags; the error flag ends the run. */
int zns_sendInputVQSVC(zns_client* client, int last, int error);
/* Readies the worker for a new request or job. */
int zns_resetVQSVC(zns_client* client);
/* Nonzero when the worker process is dead (or was never attached). */
int zns_checkVQSVC(zns_client* client);
/* The text of the last failure of a call on this client ("" when none). */
const char* zns_getErrorMessage(zns_client* client);

#ifdef __cplusplus
}
#endif
#endif /* PLATFORM_SVCCLIENT_H */
