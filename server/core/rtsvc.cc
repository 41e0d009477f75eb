/*
** Real-time services: no process services exist yet, so there is nothing
** to reap. The data-service workers are reaped in rtsvc_pool.cc.
*/
#include "rtsvc.h"

#include "zns_calls.h"

extern "C" void rtsvc_reap_proc_svc(soap_server* soap) {
  (void)soap;
  zns_note_call("rtsvc_reap_proc_svc");
}
