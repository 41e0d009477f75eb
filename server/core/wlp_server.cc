/*
** Wire-protocol server: the listeners are not built yet, so start and stop
** only keep the record's flags.
*/
#include "wlp_server.h"

#include "zns_calls.h"

extern "C" int wlp_server_init(wlp_server* wlp, zns_core* core, int enabled, int max_workers) {
  zns_note_call("wlp_server_init");
  wlp->core = core;
  wlp->enabled = enabled;
  wlp->max_workers = max_workers;
  wlp->initialized = 1;
  return 0;
}

extern "C" int wlp_server_start(wlp_server* wlp) {
  zns_note_call("wlp_server_start");
  wlp->started = 1;
  return 0;
}

extern "C" void wlp_server_stop(wlp_server* wlp) {
  zns_note_call("wlp_server_stop");
  wlp->started = 0;
}

extern "C" void wlp_server_destroy(wlp_server* wlp) {
  zns_note_call("wlp_server_destroy");
  wlp->started = 0;
  wlp->initialized = 0;
}
