/*
** Stand-in for the outside wire-protocol library (wirelaunch): an instance
** with the process's global thread pool (the base library's pool of
** basecore.h, on which calls are queued with an owner and withdrawn by
** owner: the server and the workflow run on one pool implementation), the classes that peers call, TCP listeners with their peers and
** connections, requests with typed values and row sets, and the worker
** children that the server launches and that connect back to it.
**
** Listen options are texts "type=tcp;host=H;port=P"; without a port the
** system chooses one and the listener's own options name it. The wire
** format (wirelaunch/wlp_wire.h) is one JSON object per frame of a 4-byte
** big-endian length; the first frame of a peer carries its credentials and
** the service it asks for. Children are started with posix_spawn (no
** shell); each gets a child id and a random secret in its environment
** (VQWLP_CHILD_ID, VQWLP_CHILD_SECRET) and, unless it takes no hand-offs,
** a socketpair on descriptor 3 (VQWLP_HANDOFF_FD) over which peers'
** sockets are passed.
**
** An application context (of a connection, peer or child) is a record
** whose first member is its free function (vqwlpAppCtx).
*/
#ifndef PLATFORM_WIRELAUNCH_H
#define PLATFORM_WIRELAUNCH_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <apr_pools.h>

#include "basecore.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct wl_instance wl_instance;

/* Starts the library: a thread pool of at most thread_max threads, of which
** at most idle_max stay idle, each for at most idle_timeout microseconds.
** 0 with *out set, or an APR status (EINVAL for values below 1). */
int wl_initialize(int thread_max, int idle_max, int idle_timeout, wl_instance** out);
/* The time a launched child has to contact its listener before it is
** killed (30 s unless set; for tests). */
void wl_set_contact_timeout(wl_instance* inst, int timeout_ms);
/* The global thread pool of an instance, or null. */
vqTPool* wl_thread_pool(wl_instance* inst);
/* The memory pool of an instance, for the mutexes of its users. */
apr_pool_t* wl_memory_pool(wl_instance* inst);
/* Cancels every queued task, waits for the running ones, kills the
** children that still run, waits for their reapers and ends the library;
** nothing for null. */
void wl_terminate(wl_instance* inst);


/* ----------------------------------------------------------------------
** Typed values, row sets, classes and requests.
*/

/* Type codes of values and row-set columns (the one table of codes; 8 is
** an integer value, sent by some callers as a byte from -128 to 127). */
enum {
  VQWLP_BYTES = 1,
  VQWLP_BOOLEAN = 2,
  VQWLP_DOUBLE = 4,
  VQWLP_INT16 = 5,
  VQWLP_INT32 = 6,
  VQWLP_INT64 = 7,
  VQWLP_OBJTYPE = 8,
  VQWLP_ROWSET = 10,
  VQWLP_TEXT = 11
};

/* Result codes of the library's calls (0 is success). */
enum {
  VQWLP_ERR_ARGS = 1,      /* a null or invalid argument */
  VQWLP_ERR_MEMORY = 2,
  VQWLP_ERR_SYSTEM = 3,    /* a socket or process call failed */
  VQWLP_ERR_DETAIL = 4,    /* failed; the error object tells why */
  VQWLP_ERR_STATE = 5,     /* not possible in this state (answered twice, closed, ...) */
  VQWLP_ERR_LIMIT = 6      /* past the row or column limit of row sets */
};
/* The rendezvous of an async call that is still running. */
enum { VQWLP_ERR_STILL_RUNNING = 3 };

typedef struct vqwlpRowSet vqwlpRowSet;

/* A value: its type, whether it is present, and its content: num for
** booleans and integers, real for doubles, data and length for texts and
** bytes (a text is also zero-terminated), rowset for row sets. Values that
** the library gives stay valid while their request (or row set) lives. */
typedef struct vqwlpValue {
  int type;
  int present;
  int64_t num;
  const char* data;
  size_t length;
  vqwlpRowSet* rowset;
  double real;
} vqwlpValue;

/* The values a caller hands the library, made in one place. A text of
** length bytes at data (not copied), absent (the null text) when present
** is 0. */
static inline vqwlpValue vqwlpValue_text(const char* data, size_t length, int present) {
  vqwlpValue v = {VQWLP_TEXT, present ? 1 : 0, 0, data, length, NULL, 0.0};
  return v;
}
/* The text of a zero-terminated string, absent for null. */
static inline vqwlpValue vqwlpValue_cstr(const char* text) {
  return vqwlpValue_text(text, text != NULL ? strlen(text) : 0, text != NULL);
}
/* A boolean or integer value of type (VQWLP_BOOLEAN to VQWLP_OBJTYPE). */
static inline vqwlpValue vqwlpValue_number(int type, int64_t num, int present) {
  vqwlpValue v = {type, present ? 1 : 0, num, NULL, 0, NULL, 0.0};
  return v;
}
/* A row set value (not copied), absent for null. */
static inline vqwlpValue vqwlpValue_rowset(vqwlpRowSet* rows) {
  vqwlpValue v = {VQWLP_ROWSET, rows != NULL, 0, NULL, 0, rows, 0.0};
  return v;
}

/* Limits of one row set. */
enum { VQWLP_MAX_ROWS = 100000, VQWLP_MAX_COLUMNS = 1024 };

/* A new empty row set of format with count columns of the given types
** (no row sets among them); 0 with *out, or a code. */
int vqwlpRowSet_create(vqwlpRowSet** out, int format, int count, const int* types);
/* Adds a row of one value per column (types as the columns'; texts and
** bytes are copied); 0, VQWLP_ERR_LIMIT past VQWLP_MAX_ROWS, or a code. */
int vqwlpRowSet_addRow(vqwlpRowSet* rs, const vqwlpValue* row);
/* Number of rows. */
int vqwlpRowSet_getRows(vqwlpRowSet* rs);
/* Number of columns and their types. */
int vqwlpRowSet_getColumns(vqwlpRowSet* rs, int* count, const int** types);
/* The next row (one value per column) in *row: 0, or 1 after the last. */
int vqwlpRowSet_nextRow(vqwlpRowSet* rs, const vqwlpValue** row);
/* Bytes of the texts and byte strings in all rows. */
size_t vqwlpRowSet_getDataSize(vqwlpRowSet* rs);
/* The format of a row set. */
int vqwlpRowSet_format(vqwlpRowSet* rs);
/* Frees a row set that a caller created (not one of a request's values). */
void vqwlpRowSet_destroy(vqwlpRowSet* rs);

typedef struct vqwlpRequest vqwlpRequest;

/* A method handler: called on a connection's thread with the class data
** and the request, which it answers and destroys. */
typedef int (*vqwlpHandler)(void* class_data, vqwlpRequest* request);

/* A method: its name, the parameter signature (a zero-terminated string of
** type codes, one per parameter) and its handler. */
typedef struct vqwlpMethod {
  const char* name;
  size_t name_len;
  const char* signature;
  vqwlpHandler handler;
} vqwlpMethod;

/* A class: its name and its methods. The table stays the caller's and
** must outlive the instance. */
typedef struct vqwlpClass {
  const char* name;
  size_t name_len;
  int method_count;
  const vqwlpMethod* methods;
} vqwlpClass;

/* Registers a class with its class data; a call whose parameters do not
** match a method's signature is refused before its handler runs. 0, or
** VQWLP_ERR_STATE when a class of that name exists. */
int vqwlpClasses_add(wl_instance* inst, void* class_data, const vqwlpClass* cls);
/* Unregisters the class of that name: later calls of it are refused as of
** an unknown class (a handler already running finishes). 0, or
** VQWLP_ERR_STATE when no class of that name exists. */
int vqwlpClasses_remove(wl_instance* inst, const char* name, size_t name_len);

/* The parameters of a request. */
int vqwlpRequest_parameters(vqwlpRequest* req, int* count, const vqwlpValue** values);
/* The application context of the request's connection, or null. */
void* vqwlpRequest_appctxt_get(vqwlpRequest* req);
/* The request's number: unique among the instance's requests (the peer's
** own number only goes back with the answer). */
uint32_t vqwlpRequest_number(vqwlpRequest* req);
/* Answers with count values; 0 or a code (VQWLP_ERR_STATE when answered). */
int vqwlpRequest_respond(vqwlpRequest* req, int count, const vqwlpValue* values);
/* Answers with an error code and text; 0 or a code. */
int vqwlpRequest_error(vqwlpRequest* req, int code, const char* text, size_t length);
/* The row-set format the peer expects in answers. */
int vqwlpRequest_expected_real(vqwlpRequest* req);
/* Frees the request; one never answered gets the error 2 first. */
void vqwlpRequest_destroy(vqwlpRequest* req);

/* ----------------------------------------------------------------------
** Errors, connections, peers and listeners.
*/

typedef struct vqwlpError vqwlpError;
int vqwlpError_code(vqwlpError* e);
const char* vqwlpError_text(vqwlpError* e);
void vqwlpError_destroy(vqwlpError* e);

/* The head of every application context. */
typedef struct vqwlpAppCtx {
  void (*free_fn)(void* self);
} vqwlpAppCtx;

typedef struct vqwlpConn vqwlpConn;
typedef struct vqwlpPeer vqwlpPeer;
typedef struct vqwlpListen vqwlpListen;
typedef struct vqwlpConnAttr vqwlpConnAttr;
typedef struct vqwlpListenAttr vqwlpListenAttr;

/* The peer callback of a listener, called on one of the listener's
** workers once a peer's whole first frame has arrived. A peer that the callback
** neither accepted (vqwlpPeer_ok) nor gave away stays open and unread
** until its connection is destroyed or handed to a child; a non-zero
** result without either closes it. */
typedef int (*vqwlpPeerCallback)(void* data, vqwlpPeer* peer);

int vqwlpConnAttr_create(vqwlpConnAttr** out);
/* Sets the listen options text. */
int vqwlpConnAttr_CTLOptions(vqwlpConnAttr* attr, const char* options);
void vqwlpConnAttr_destroy(vqwlpConnAttr* attr);

int vqwlpListenAttr_create(vqwlpListenAttr** out);
/* Attaches the connection attributes (copied); VQWLP_ERR_DETAIL with *err
** for options that cannot be used. Options without a host listen on every
** interface. */
int vqwlpListenAttr_connattr(vqwlpListenAttr* attr, vqwlpConnAttr* conn, vqwlpError** err);
int vqwlpListenAttr_peercb(vqwlpListenAttr* attr, vqwlpPeerCallback cb, void* data);
/* Thread-pool values: (minimum, maximum, idle minimum, idle maximum,
** flags); the maximum bounds the peers served at once (default 256). */
int vqwlpListenAttr_thread_pool(vqwlpListenAttr* attr, const int values[5]);
/* Time limits of the peers' frames: a frame begun must be whole within
** seconds (1 to 86400; default VQWLP_DEFAULT_FRAME_SECONDS) and keep
** coming at min_rate bytes a second (0: no rate; default
** VQWLP_DEFAULT_MIN_RATE), judged over windows of 5 s; a peer past either
** is closed. VQWLP_ERR_ARGS for values out of range. */
enum { VQWLP_DEFAULT_FRAME_SECONDS = 120, VQWLP_DEFAULT_MIN_RATE = 1024 };
int vqwlpListenAttr_frame_limits(vqwlpListenAttr* attr, int seconds, int min_rate);
void vqwlpListenAttr_destroy(vqwlpListenAttr* attr);

/* Binds and starts accepting; 0 with *out, or VQWLP_ERR_SYSTEM (port in
** use, bad host). A listener made with child_listener 1 identifies the
** instance's children by id and secret. */
int vqwlpListen_create(wl_instance* inst, vqwlpListenAttr* attr, int child_listener, vqwlpListen** out);
/* The listener's actual options, with the port it listens on. */
const char* vqwlpListen_CTLOptions(vqwlpListen* l);
/* The address the listener is bound to ("0.0.0.0" for every interface)
** and its port ("" and 0 for null). */
const char* vqwlpListen_address(vqwlpListen* l);
int vqwlpListen_port(vqwlpListen* l);
/* Stops accepting, closes every connection, waits for the listener's
** threads and frees it; nothing for null. */
void vqwlpListen_destroy(vqwlpListen* l);

/* The peer's credentials: user name and secret (for a child: the child id
** and the process id), each with its length; texts may hold NUL bytes. */
int vqwlpPeer_credentials(vqwlpPeer* p, const char** name, size_t* name_len, const char** secret,
                          size_t* secret_len);
/* The service the peer asks for and its length. */
int vqwlpPeer_services(vqwlpPeer* p, const char** name, size_t* len);
/* Accepts the peer: it is answered ok and its calls are served. */
int vqwlpPeer_ok(vqwlpPeer* p);
/* Sends an error to the peer (it stays open until its connection goes). */
int vqwlpPeer_error(vqwlpPeer* p, int code, const char* text, size_t length);
void* vqwlpPeer_appctxt_get(vqwlpPeer* p);
int vqwlpPeer_appctxt_set(vqwlpPeer* p, void* ctx);
vqwlpConn* vqwlpPeer_connection(vqwlpPeer* p);
/* Asks that the peer's calls be served one at a time, in order. Every
** connection of this library is served by one thread, so this only
** confirms it: 0, or VQWLP_ERR_ARGS for null. */
int vqwlpPeer_single_threaded(vqwlpPeer* p);

/* The application context of a connection; the context set on a peer
** connection of a non-child listener is freed with it. */
void* vqwlpConn_appctxt_get(vqwlpConn* c);
int vqwlpConn_appctxt_set(vqwlpConn* c, void* ctx);
/* The row-set format the connection's peer expects (0 for null). */
int vqwlpConn_expected_real(vqwlpConn* c);
/* The owner keeps the connection past its loss: when the peer goes, the
** library calls the context's first member once, as a connection-lost call
** (with the context), and frees neither; vqwlpConn_destroy frees the
** connection. Without it a lost connection is destroyed by the library and
** its owned context freed. 0, or VQWLP_ERR_ARGS. */
int vqwlpConn_keep(vqwlpConn* c);

/* Calls of this side on an accepted connection: the peer answers them,
** and may call this side's classes while an answer is awaited (those are
** served on the connection's own thread, whose handlers therefore must not
** wait for a call on that same connection). */
typedef struct vqwlpResponse vqwlpResponse;
typedef struct vqwlpCall vqwlpCall;

/* In place of a response-type string: the response is not checked. */
#define VQWLP_UNCHECKED ((const char*)(intptr_t)-1)

/* Calls method of class cls with count values and waits for the answer.
** types is a zero-terminated string of the expected response's type codes
** ("" none) or VQWLP_UNCHECKED. 0 with *response; VQWLP_ERR_DETAIL with
** *response holding the peer's error (or, for an answer that does not
** match types, error 4); VQWLP_ERR_STATE when the connection is closed or
** lost; another code otherwise (*response null). */
int vqwlpConn_call(vqwlpConn* c, const char* cls, const char* method, const char* types, int count,
                   const vqwlpValue* values, vqwlpResponse** response);
/* The same call without waiting: 0 with *call, or a code. */
int vqwlpConn_call_async(vqwlpConn* c, const char* cls, const char* method, const char* types, int count,
                         const vqwlpValue* values, vqwlpCall** call);
/* Waits at most timeout_ms (0: does not wait, -1: no limit) for an async
** call: VQWLP_ERR_STILL_RUNNING (3) while it runs (the call stays);
** otherwise the result of vqwlpConn_call, and the call is freed. */
int vqwlpConn_call_rendezvous(vqwlpCall* call, int timeout_ms, vqwlpResponse** response);
/* Forgets an async call (its answer is dropped when it comes) and frees it. */
void vqwlpConn_call_cancel(vqwlpCall* call);
/* The values of a response; they stay valid while it lives. */
int vqwlpResponse_parameters(vqwlpResponse* r, int* count, const vqwlpValue** values);
/* The peer's error of a response that failed with VQWLP_ERR_DETAIL, or
** null; it belongs to the response. */
vqwlpError* vqwlpResponse_error(vqwlpResponse* r);
void vqwlpResponse_destroy(vqwlpResponse* r);
/* Closes the connection and frees it (and its owned context). */
void vqwlpConn_destroy(vqwlpConn* c);
/* Gives the connection's socket away over a Unix socket (SCM_RIGHTS)
** with the peer's service name (cut to 256 bytes) and row-set format as the note; the
** connection is then closed here. 0 or VQWLP_ERR_SYSTEM. */
int vqwlpConn_handoff(vqwlpConn* c, int unix_socket);

/* ----------------------------------------------------------------------
** Worker children.
*/

typedef struct vqwlpChild vqwlpChild;
typedef struct vqwlpChildAttr vqwlpChildAttr;
/* Called once per child on the instance's reaper thread after it ended. */
typedef void (*vqwlpChildExit)(vqwlpChild* child);

int vqwlpChildAttr_create(vqwlpChildAttr** out);
/* The child's application context; the attributes own it (and free it
** when destroyed) until a child is created from them. */
int vqwlpChildAttr_appctxt(vqwlpChildAttr* a, void* ctx);
/* The peer whose connection is to be handed to the child. */
int vqwlpChildAttr_peer(vqwlpChildAttr* a, vqwlpPeer* peer);
/* The child takes no hand-offs (no socketpair). */
int vqwlpChildAttr_noHandoffs(vqwlpChildAttr* a);
int vqwlpChildAttr_child_exit(vqwlpChildAttr* a, vqwlpChildExit cb);
int vqwlpChildAttr_command(vqwlpChildAttr* a, const char* path);
/* The argument vector after the program name, null-terminated (copied). */
int vqwlpChildAttr_args(vqwlpChildAttr* a, const char* const* args);
void vqwlpChildAttr_destroy(vqwlpChildAttr* a);

/* A child of the instance from the attributes (not launched yet). */
int vqwlpChild_create(wl_instance* inst, vqwlpChildAttr* a, vqwlpChild** out);
/* Starts the process; 0 or errno of the spawn (the error message set). */
int vqwlpChild_launch(vqwlpChild* c);
/* Waits at most timeout_ms for the process to end; 1 when it has ended. */
int vqwlpChild_wait(vqwlpChild* c, int timeout_ms);
/* Hands a connection to the child over its socketpair; 0 or a code. */
int vqwlpChild_sendConn(vqwlpChild* c, vqwlpConn* conn);
/* The child's application context, and whether it had contacted the server. */
void* vqwlpChild_appctxt(vqwlpChild* c, int* had_contacted);
/* Forgets the application context and frees it. */
void vqwlpChild_appctxt_release(vqwlpChild* c);
/* The child's connection on the child listener, or null. */
vqwlpConn* vqwlpChild_connection(vqwlpChild* c);
/* The child's last error text ("" when none). */
const char* vqwlpChild_error_msg(vqwlpChild* c);
/* Sends an error to the child's peer while it waits for its hand-off. */
int vqwlpChild_peer_error(vqwlpChild* c, int code, const char* text, size_t length);
/* No exit callback from now on; when one runs on another thread, waits
** until it has returned. */
void vqwlpChild_child_exit_clear(vqwlpChild* c);
/* SIGKILL; 0, or VQWLP_ERR_STATE when it has ended. */
int vqwlpChild_kill(vqwlpChild* c);
/* A duplicate of this side of the child's socketpair (-1 when it takes no
** hand-offs or has ended); the caller closes it. A service client talks
** to its worker over it. */
int vqwlpChild_channel(vqwlpChild* c);
/* The process id (0 before the launch). */
int vqwlpChild_getPid(vqwlpChild* c);
/* Kills every child of the instance that still runs and waits until the
** exit of each has been reported (wl_terminate does it too). */
void vqwlpChildren_end(wl_instance* inst);
/* Kills a process that still runs, frees the application context and
** forgets the child; the reaper still waits for the process. */
void vqwlpChild_destroy(vqwlpChild* c);

#ifdef __cplusplus
}
#endif
#endif /* PLATFORM_WIRELAUNCH_H */
