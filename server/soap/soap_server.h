/*
** The SOAP front end's configuration and life cycle as the server core
** drives them. The `soap_server` state protocol: `server_init` sets 1 before
** soap_server_init, soap_server_stop sets 0, and the accept task sets -1
** when it ends.
*/
#ifndef SERVER_SOAP_SOAP_SERVER_H
#define SERVER_SOAP_SOAP_SERVER_H

#include "server_core.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The port of a configuration without ZMSERVER/SOAP/LISTEN_PORT. */
enum { SOAP_DEFAULT_PORT = 21036 };
/* Defaults of the client bounds, in seconds: a stalled read or write, a
** request's headers, a request's body. */
enum {
  SOAP_DEFAULT_RDWR_TIMEOUT = 30,
  SOAP_DEFAULT_HEADER_TIMEOUT = 5,
  SOAP_DEFAULT_BODY_TIMEOUT = 120
};

/* Reads the SOAP, REST and WSDL keys into cfg (zero-filled by the caller):
** 0, -1 (server definition not found, listen port not a number) or -2 (out
** of memory while building the response headers). */
int soap_config_read(soap_config* cfg);
/* The normalisations of the values read. */
void soap_config_apply_defaults(soap_config* cfg);
/* Writes the configuration to the server log; never the key password. */
void soap_config_print(const soap_config* cfg);
/* Frees what the configuration owns (lists and response header lines). */
void soap_config_free(soap_config* cfg);

/* Makes the SOAP part ready; 0, or -1, -2 after logging why. */
int soap_server_init(soap_server* soap, zns_core* core);
/* The accept task (argument: the soap_server), pushed by the server core:
** accepts connections while the state is 1, then logs "SOAP listen thread
** was stopped" and sets the state to -1. */
void* soap_accept_loop(apr_thread_t* thread, void* arg);
/* Asks the accept task to stop and waits until it has ended. */
void soap_server_stop(soap_server* soap);
/* Frees the SOAP part; accepts a zero-filled or partly started record. */
void soap_server_shutdown(soap_server* soap);

/* Parses the text of a count-and-service list ("count:name" entries between
** white space); label names the list in the log. 0 or -2. */
int rtsvc_parse_svc_counts(soap_server* soap, svc_count_list* list, const char* label);
/* Fills the list with every data service, each with the list's default
** count; 0, -2 or the code of the listing. */
int rtsvc_list_all_for_preload(soap_server* soap, svc_count_list* list);
/* Preloads the configured services; failures are logged only. */
void rtsvc_preload_configured(soap_server* soap);
/* The thread-pool task around rtsvc_preload_configured. */
void* rtsvc_preload_task(apr_thread_t* task, void* soap);
/* The instance-count table from the maximum and minimum lists; 0 or -2. */
int svc_instance_table_init(soap_server* soap);
/* Lowers the loaded-instance count of a service (names compare without
** regard to case): the new count, or -1 when the name is not in the table. */
int rtsvc_instances_decrement(soap_server* soap, const char* name);

#ifdef __cplusplus
}
#endif
#endif /* SERVER_SOAP_SOAP_SERVER_H */
