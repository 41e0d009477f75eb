/*
** The SOAP front end's records, `soap_config` and `soap_server`, and its
** configuration and life cycle as the program's start and shutdown drive
** them. The `soap_server` state protocol: `server_init` sets 1 before
** zsoap_server_init, zsoap_server_stop sets 0, and the accept task sets -1
** when it ends. Tested by soap_server_test.cc.
*/
#ifndef SERVER_SOAP_SOAP_SERVER_H
#define SERVER_SOAP_SOAP_SERVER_H

#include <stdint.h>

#include <apr_thread_proc.h>

#include "front_config.h"
#include "zns_core.h"

#ifdef __cplusplus
extern "C" {
#endif

struct soap;
struct vq_logger;
struct soap_conn_list;
struct soap_refusals;
struct rest_tokens;
struct soap_loop;

/* The SOAP front end's part of `server_core`. `state` is 1 while the front end runs, 0
** once a stop is asked for and -1 when the accept task has ended; it is read
** and written with atomic operations (zsoap_state_get, zsoap_state_set).
** The real-time services, the REST interface and the job WSDL cache keep
** their own state (rtsvc_server, the REST tokens, zns_core); the port
** drives their start and stop with its own. */
typedef struct soap_server {
  int state;
  struct zns_core* core;
  soap_config* config;
  uint32_t rid;
  struct soap* master;
  struct vq_logger* trace_log;    /* "VQ.GSOAP", null when disabled */
  struct vq_logger* packet_log;   /* "VQ.GSOAP.PAC", null when disabled */
  struct rest_tokens* rest;       /* the REST interface's CSRF tokens (rest_iface.h) */
  struct soap_conn_list* conns;   /* live connection sockets, cut at shutdown */
  struct soap_refusals* refusals; /* the accept task's refused connections (soap_refuse.h) */
  struct soap_loop* loop;         /* where connections wait for their requests (soap_loop.h) */
  int initialized;
  int thread_max;                 /* the thread pool's size, given before the start */
} soap_server;

/* The state of the SOAP part, read and written atomically. */
int zsoap_state_get(soap_server* soap);
void zsoap_state_set(soap_server* soap, int state);

/* The port of a configuration without ZMSERVER/SOAP/LISTEN_PORT. */
enum { SOAP_DEFAULT_PORT = 21036 };
/* Defaults of the client bounds, in seconds: a stalled read or write, a
** request's headers, a request's body; and in bytes a second, the least
** rate of a body or an answer. */
enum {
  SOAP_DEFAULT_RDWR_TIMEOUT = 30,
  SOAP_DEFAULT_HEADER_TIMEOUT = 5,
  SOAP_DEFAULT_BODY_TIMEOUT = 120,
  SOAP_DEFAULT_MIN_RATE = 1024
};
/* Defaults of the markup bounds: a few dozen attributes an element, far
** more than any request of the interface carries, keep the reader's cost
** of one element small; the totals keep the whole request's small. */
enum {
  SOAP_DEFAULT_XML_ATTRIBUTES = 64,
  SOAP_DEFAULT_XML_NAMESPACES = 32,
  SOAP_DEFAULT_XML_ATTRIBUTES_ALL = 100000,
  SOAP_DEFAULT_XML_NAMESPACES_ALL = 10000
};

/* Reads the SOAP, REST and WSDL keys into cfg (zero-filled by the caller):
** ZNS_OK, ZNS_ERR_GENERAL (server definition not found, listen port not a
** number) or ZNS_ERR_NO_MEMORY (out of memory while building the response
** headers). */
int zsoap_config_read(soap_config* cfg);
/* The normalisations of the values read. */
void zsoap_config_apply_defaults(soap_config* cfg);
/* Writes the configuration to the server log; never the key password. */
void zsoap_config_print(const soap_config* cfg);
/* Frees what the configuration owns (lists and response header lines). */
void zsoap_config_free(soap_config* cfg);

/* Makes the SOAP part ready; ZNS_OK, or ZNS_ERR_GENERAL or
** ZNS_ERR_NO_MEMORY after logging why. */
int zsoap_server_init(soap_server* soap, zns_core* core);
/* The accept task (argument: the soap_server), pushed by the server core:
** accepts connections while the state is 1, then logs "SOAP listen thread
** was stopped" and sets the state to -1. */
void zsoap_accept_loop(void* arg);
/* Asks the accept task to stop and waits until it has ended. */
void zsoap_server_stop(soap_server* soap);
/* Frees the SOAP part; accepts a zero-filled or partly started record. */
void zsoap_server_shutdown(soap_server* soap);

/* The accept task's preload of the configured services, through the
** core's table of the services: rtsvc_preload_configured on the accept
** task itself, rtsvc_preload_task (argument: the soap_server) as a task of
** the thread pool with ZMSERVER/SOAP/DATA_SVC/PRELOAD_DURING_RUN. */
void rtsvc_preload_configured(soap_server* soap);
void rtsvc_preload_task(void* soap);

#ifdef __cplusplus
}
#endif
#endif /* SERVER_SOAP_SOAP_SERVER_H */
