/*
** SOAP front end, start and stop only: no port is opened yet, so the accept
** task waits for the stop and ends, and shutdown has nothing queued, loaded
** or running to answer.
*/
#include "soap_server.h"

#include <unistd.h>

#include "cfgfile.h"
#include "logcore.h"
#include "zns_calls.h"

namespace {

/* How long the accept task sleeps between looks at the state. */
constexpr useconds_t k_accept_poll_us = 10 * 1000;

/* Reads an integer limit of the front end: a value of 0 or less, or none,
** gives the default. */
int read_limit(const char* key, int fallback) {
  int v = 0;
  if (vqb_cfg_get_int(vqbGetConfigOptions(), key, &v) != 0 || v <= 0) return fallback;
  return v;
}

}  // namespace

extern "C" int soap_state_get(soap_server* soap) {
  return __atomic_load_n(&soap->state, __ATOMIC_SEQ_CST);
}

extern "C" void soap_state_set(soap_server* soap, int state) {
  __atomic_store_n(&soap->state, state, __ATOMIC_SEQ_CST);
}

extern "C" int soap_server_init(soap_server* soap, zns_core* core) {
  zns_note_call("soap_server_init");
  soap->core = core;
  /* The front end's loggers; their level-2 output is off by default. */
  vq_log_get_logger("VQ.GSOAP");
  vq_log_get_logger("VQ.GSOAP.PAC");
  soap->config.data_svc_max_num = read_limit("ZMSERVER/SOAP/DATA_SVC/MAX_NUM", 10);
  soap->config.proc_svc_max_num = read_limit("ZMSERVER/SOAP/PROC_SVC/MAX_NUM", 10);
  soap->initialized = 1;
  return 0;
}

extern "C" void* soap_accept_loop(apr_thread_t* thread, void* arg) {
  (void)thread;
  soap_server* soap = static_cast<soap_server*>(arg);
  while (soap_state_get(soap) == 1) usleep(k_accept_poll_us);
  log_message("SOAP listen thread was stopped");
  soap_state_set(soap, -1);
  return nullptr;
}

/* Waits in steps of 500 ms, each ending early once the task has ended. */
extern "C" void soap_server_stop(soap_server* soap) {
  zns_note_call("soap_server_stop");
  if (!soap->initialized) return;
  log_message("setting SOAP STOP");
  if (soap_state_get(soap) == 1) soap_state_set(soap, 0);
  while (soap_state_get(soap) != -1) {
    for (int slept = 0; slept < 500 && soap_state_get(soap) != -1; slept += 5) usleep(5 * 1000);
  }
}

extern "C" void soap_server_shutdown(soap_server* soap) {
  zns_note_call("soap_server_shutdown");
  log_message("begin SOAP shutdown");
  soap->initialized = 0;
  soap->core = nullptr;
}
