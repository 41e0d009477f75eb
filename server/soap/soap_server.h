/*
** The SOAP front end's start and stop as the server core drives them. The
** `soap_server` state protocol: `server_init` sets 1 before soap_server_init,
** soap_server_stop sets 0, and the accept task sets -1 when it ends.
*/
#ifndef SERVER_SOAP_SOAP_SERVER_H
#define SERVER_SOAP_SOAP_SERVER_H

#include "server_core.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The allocator every back end receives for what it returns, three
** operations in this order: allocate (size; memory or null), duplicate
** (text; a copy or null, null for a null text) and release. ctx is the
** allocator's own (the SOAP front end's: the request's SOAP context, whose
** release does nothing). */
typedef struct result_alloc {
  void* (*allocate)(struct result_alloc* self, size_t size);
  char* (*duplicate)(struct result_alloc* self, const char* text);
  void (*release)(struct result_alloc* self, void* piece);
  void* ctx;
} result_alloc;

/* Makes the SOAP part ready; 0, or a non-zero code after logging why. */
int soap_server_init(soap_server* soap, zns_core* core);
/* The accept task (argument: the soap_server): runs while the state is 1,
** then logs "SOAP listen thread was stopped" and sets the state to -1. */
void* soap_accept_loop(apr_thread_t* thread, void* arg);
/* Asks the accept task to stop and waits until it has ended. */
void soap_server_stop(soap_server* soap);
/* Frees the SOAP part; accepts a zero-filled record. */
void soap_server_shutdown(soap_server* soap);

#ifdef __cplusplus
}
#endif
#endif /* SERVER_SOAP_SOAP_SERVER_H */
