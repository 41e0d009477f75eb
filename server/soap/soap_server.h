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

#include "zns_core.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One count-and-service list of the SOAP configuration: names and counts
** are parallel arrays of count entries; text is the owned configured text,
** split in place when parsed; default_count is the PRELOAD_ALL count of the
** preload list. */
typedef struct svc_count_list {
  int default_count;
  char* text;
  char** names;
  int* counts;
  int count;
} svc_count_list;

/* Places of the response header list: 20 lines and the empty slot that ends
** the list. */
enum { SOAP_RESP_HEADERS = 21 };

/* The values of the SOAP front end read at its start (zsoap_config_read). */
typedef struct soap_config {
  int listen_port;
  char listen_host[256];
  int backlog;
  int rdwr_timeout;
  int ignore_ns;
  int validate_xml_chars;
  int ssl;
  int fips;
  char key_file[4096];
  char key_passwd[4096];   /* the configured (encrypted) form */
  char ca_cert_file[4096];
  char ca_cert_path[4096];
  int tls_locking;
  int data_svc_max_num;
  int data_svc_max_errs;
  int data_svc_max_requests;
  int data_svc_max_runtime;
  int data_svc_idle_timeout;
  int proc_svc_max_num;
  int data_svc_queue;
  int return_nulls;
  int rest;
  int csrf;
  int csrf_timeout;
  int wsdl;
  int wsdl_gen;
  int wsdl_gen_on_get;
  int wsdl_run_ignore_mtime;
  svc_count_list job_count_max;
  svc_count_list job_count_min;
  int preload_during_run;
  svc_count_list preload;
  char* resp_headers[SOAP_RESP_HEADERS];
  int listen_host_set;     /* the host came from the configuration or the server definition */
  /* Bounds of one client: seconds for a request's headers and for its
  ** body, open connections of one client address (0: none), and the least
  ** rate in bytes a second at which it must send a body and take an
  ** answer, judged over windows of 5 s (0: none). */
  int header_timeout;
  int body_timeout;
  int conns_per_client;
  int min_rate;
  /* Bounds of an envelope's markup, refused with 400 as it arrives:
  ** attributes (namespace declarations among them) and namespace
  ** declarations of one element, and of the whole request. */
  int xml_attributes;
  int xml_namespaces;
  int xml_attributes_all;
  int xml_namespaces_all;
} soap_config;

struct soap;
struct vq_logger;
struct loaded_svc;
struct svc_queue_elem;
struct proc_svc;
struct job_wsdl;
struct wsdl_index;
struct etag_entry;
struct etag_index;
struct soap_conn_list;
struct soap_refusals;
struct soap_loop;

/* The SOAP front end's part of `server_core`. `state` is 1 while the front end runs, 0
** once a stop is asked for and -1 when the accept task has ended; it is read
** and written with atomic operations (zsoap_state_get, zsoap_state_set). */
typedef struct soap_server {
  int state;
  struct wlp_server* wlp;
  struct zns_core* core;
  soap_config* config;
  uint32_t rid;
  struct soap* master;
  struct vq_logger* trace_log;    /* "VQ.GSOAP", null when disabled */
  struct vq_logger* packet_log;   /* "VQ.GSOAP.PAC", null when disabled */
  struct loaded_svc** slots;
  int slot_count;
  int slot_capacity;              /* entries of slots once MaxNumJobs changed it; 0 before */
  int next_worker_id;
  char** inst_names;
  int* inst_counts;
  int inst_count;
  char* worker_args[2];
  struct svc_queue_elem* queue_head;
  struct svc_queue_elem* queue_tail;
  int queue_size;
  int32_t pending_deaths;         /* worker ends still to come (atomic builtins) */
  int pending_deaths_made;
  struct proc_svc* proc_svcs;     /* list head, new entries at the end */
  int proc_svc_count;
  struct job_wsdl* wsdl_cache;
  int wsdl_cache_count;
  struct wsdl_index* wsdl_index;  /* the first entry of each kind and name (wsdl_cache.cc) */
  vqLock* etag_lock;
  vqLock* wh_lock;
  vqLock* jcs_lock;
  vqLock* lsa_lock;
  vqLock* sq_lock;
  vqLock* wfs_lock;
  struct etag_entry* etags;
  struct etag_index* etag_index;  /* lookup and age order of the etags (rest_front.cc) */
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

/* Parses the text of a count-and-service list ("count:name" entries between
** white space); label names the list in the log. ZNS_OK or
** ZNS_ERR_NO_MEMORY. */
int rtsvc_parse_svc_counts(soap_server* soap, svc_count_list* list, const char* label);
/* Fills the list with every data service, each with the list's default
** count; ZNS_OK, ZNS_ERR_NO_MEMORY or the code of the listing. */
int rtsvc_list_all_for_preload(soap_server* soap, svc_count_list* list);
/* Preloads the configured services; failures are logged only. */
void rtsvc_preload_configured(soap_server* soap);
/* The thread-pool task around rtsvc_preload_configured. */
void rtsvc_preload_task(void* soap);
/* The instance-count table from the maximum and minimum lists; ZNS_OK or
** ZNS_ERR_NO_MEMORY. */
int svc_instance_table_init(soap_server* soap);
/* Lowers the loaded-instance count of a service (names compare without
** regard to case): the new count, or -1 when the name is not in the table. */
int rtsvc_instances_decrement(soap_server* soap, const char* name);

#ifdef __cplusplus
}
#endif
#endif /* SERVER_SOAP_SOAP_SERVER_H */
