/*
** The wire-protocol server: the API listener (when ZMSERVER/WLP is "yes"),
** where client programs call the server's classes (wlp_classes.cc) or are
** passed to a pooled API process or to a worker child of their own, and
** the child listener (always), where the worker children that the server
** launches connect back and may call the class wlp_child.
*/
#ifndef SERVER_CORE_WLP_SERVER_H
#define SERVER_CORE_WLP_SERVER_H

#include <stdint.h>

#include "basecore.h"
#include "security.h"
#include "zns_core.h"
#include "svcclient.h"
#include "wirelaunch.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Wire-protocol error codes that the server sends to peers. */
enum {
  WLP_ERR_NO_MEMORY = 1,
  WLP_ERR_FAILED = 2,       /* a failure with a text */
  WLP_ERR_UNKNOWN = 3,      /* an unknown class */
  WLP_ERR_CHILD = 6,        /* a child failure */
  WLP_ERR_AUTH = 7,         /* authentication failed */
  WLP_ERR_NOT_READY = 101,
  WLP_ERR_TOO_MANY = 102,   /* too many children, or jobs */
  WLP_ERR_DENIED = 103,
  WLP_ERR_ROWSET = 104,
  WLP_ERR_PARAMETER = 105,
  WLP_ERR_NOT_FOUND = 106,
  WLP_ERR_EMPTY_LOG = 107,
  WLP_ERR_NO_FINISHED = 108
};

enum { WLP_MSG_SIZE = 2048 };
/* Tags of the two application contexts. */
#define WLP_CHILD_TAG 0x63686C6Du
#define WLP_PEER_TAG 0x706E6E72u

/* The listener configuration. */
typedef struct wlp_config {
  char* api_listen;          /* null when the API listener is off */
  char* child_listen;
  char* child_listen_actual; /* the child listener's own options when they differ */
  char worker_path[ZNS_PATH_SIZE];
  int32_t data_svc_max;      /* ZMSERVER/WLP/DATA_SVC/MAX_NUM, 0 when absent */
  /* A peer's frame, once begun, must be whole within frame_timeout seconds
  ** (ZMSERVER/WLP/FRAME_TIMEOUT) and come at min_rate bytes a second at
  ** least (ZMSERVER/WLP/MIN_RATE, 0: none). */
  int32_t frame_timeout;
  int32_t min_rate;
} wlp_config;

/* One launched worker child: the library child's application context. */
typedef struct child_ctx {
  void (*free_fn)(void* self);   /* wlp_child_free */
  wlp_server* wlp;
  auth_user* user;               /* the peer's user (owned), for children of API peers */
  uint32_t tag;                  /* WLP_CHILD_TAG */
  vqwlpChild* child;
  uint32_t handoff;              /* 1 when an API peer's connection is to be handed over */
  vqwlpConn* handoff_conn;
  char* log_name;                /* owned */
  vqbEvent* event;               /* for wlp_child_start */
  uint32_t launching;
  uint32_t connected;
  zns_client* client;
  zns_child_exit_fn client_exit;
  char message[WLP_MSG_SIZE];    /* the first failure text */
  char** argv;                   /* "-conn", listen text, "-log", log name, extras, null */
} child_ctx;

/* The application context of an API peer that uses the server's classes. */
typedef struct wlp_peer_ctx {
  void (*free_fn)(void* self);
  wlp_server* wlp;
  auth_user* user;               /* null without security (owned) */
  uint32_t tag;                  /* WLP_PEER_TAG */
} wlp_peer_ctx;

/* Reads the listener configuration into a new record: 0 or 444. */
int wlp_config_read(wlp_server* wlp, const char* program_dir, int enabled);
/* Writes the configuration dump to the server log. */
void wlp_config_print(wlp_server* wlp);

/* Registers the classes and creates the listeners (the API listener only
** when enabled); soap_max is ZMSERVER/SOAP/DATA_SVC/MAX_NUM. 0, 444 or the
** library's code, after wlp_server_destroy on failure. */
int wlp_server_init(wlp_server* wlp, zns_core* core, int enabled, int soap_max);
/* Accepts API connections from now on; 0. */
int wlp_server_start(wlp_server* wlp);
/* Stops accepting and destroys the API listener, then the child listener. */
void wlp_server_stop(wlp_server* wlp);
/* The same, ends the children that still run, then frees the
** configuration; accepts a zero-filled record. */
void wlp_server_destroy(wlp_server* wlp);

/* Peer callbacks of the two listeners and the child-exit callback. */
int wlp_api_peer_connected(void* wlp, vqwlpPeer* peer);
int wlp_child_connected(void* wlp, vqwlpPeer* peer);
void wlp_child_exited(vqwlpChild* child);

/* A worker child for an API peer (launched; the peer is handed to it when
** it connects): 0, else the peer was answered with the error. */
int wlp_launch_for_peer(wlp_server* wlp, auth_user* user, vqwlpPeer* peer);
/* A new child record with its library child, not launched; null when out
** of memory or (with counting) at the WLP data-service maximum, *limit set
** then. The user is the record's from then on. */
child_ctx* wlp_child_new(wlp_server* wlp, auth_user* user, vqwlpPeer* peer, const char* log_name,
                         int extra_count, const char* const* extra, int counting, int* limit);
/* The record's free function. */
void wlp_child_free(void* record);
/* Starts a worker child for a service client: 0 with *client attached to
** the connected child, else 444, 1 (the child did not start), 2 (it could
** not be attached) or the launch code, with err (2048 bytes) telling why. */
int wlp_child_start(wlp_server* wlp, const char* log_name, void* user_data, zns_death_fn death,
                    int extra_count, const char* const* extra, zns_client** client, char* err);

/* The class tables (wlp_classes.cc), registered by wlp_server_init with
** the wlp_server as class data. */
extern const vqwlpClass wlp_batch_class;
extern const vqwlpClass wlp_jfc_class;
extern const vqwlpClass wlp_info_class;
extern const vqwlpClass wlp_child_class;

#ifdef __cplusplus
}
#endif
#endif /* SERVER_CORE_WLP_SERVER_H */
