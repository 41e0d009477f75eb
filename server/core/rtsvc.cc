/*
** Real-time services: no workers or process services exist yet, so there
** is nothing to reap.
*/
#include "rtsvc.h"

#include "zns_calls.h"

extern "C" void rtsvc_reap_workers(soap_server* soap) {
  (void)soap;
  zns_note_call("rtsvc_reap_workers");
}

extern "C" void rtsvc_reap_proc_svc(soap_server* soap) {
  (void)soap;
  zns_note_call("rtsvc_reap_proc_svc");
}
