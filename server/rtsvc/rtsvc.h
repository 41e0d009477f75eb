/*
** Real-time services: the housekeeping of the data-service worker pool and
** of the process services, run once per monitor tick.
*/
#ifndef SERVER_CORE_RTSVC_H
#define SERVER_CORE_RTSVC_H

#include "soap_server.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Reaps at most one dead, idle or overrunning data-service worker. */
void rtsvc_reap_workers(soap_server* soap);
/* Releases at most one finished process service. */
void rtsvc_reap_proc_svc(soap_server* soap);

#ifdef __cplusplus
}
#endif
#endif /* SERVER_CORE_RTSVC_H */
