/*
** The wire-protocol server: the API listener (when ZMSERVER/WLP is on) and
** the child listener of the data-service workers.
*/
#ifndef SERVER_CORE_WLP_SERVER_H
#define SERVER_CORE_WLP_SERVER_H

#include "server_core.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Prepares the wire-protocol part; 0 or a negative server code. */
int wlp_server_init(wlp_server* wlp, zns_core* core, int enabled, int max_workers);
/* Starts the listeners; 0 or the failure code. */
int wlp_server_start(wlp_server* wlp);
/* Destroys the listeners. */
void wlp_server_stop(wlp_server* wlp);
/* Frees the wire-protocol part; accepts a zero-filled record. */
void wlp_server_destroy(wlp_server* wlp);

#ifdef __cplusplus
}
#endif
#endif /* SERVER_CORE_WLP_SERVER_H */
