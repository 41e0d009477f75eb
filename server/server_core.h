/*
** The program's record and its start, run and stop. One `server_core` lives
** inside the service object for the life of the process and holds both
** parts of the server: the core (`zns_core`, with the wire-protocol
** server), the SOAP port (`soap_server`) and the real-time services
** (`rtsvc_server`) beside it. It is zero-filled before
** the start, filled by `server_init`, run by `zns_start_gsoap_server` and
** `server_monitor_loop`, and torn down by `server_shutdown`, which accepts
** it in any state from zero-filled to started. Tested by
** server_core_test.cc and server_main_test.cc.
*/
#ifndef SERVER_SERVER_CORE_H
#define SERVER_SERVER_CORE_H

#include <stddef.h>
#include <stdint.h>

#include "rtsvc.h"
#include "soap_server.h"
#include "zns_core.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The server's one central record. */
typedef struct server_core {
  uint32_t state;      /* 0 not started or start failed, 1 started */
  int soap_on;
  int wlp_on;
  int thread_max;
  int idle_max;
  int idle_timeout;
  soap_server soap;
  rtsvc_server svc;
  wlp_server wlp;
  zns_core core;
  char* work_strings[3];
} server_core;

/* Start: 0 with state 1, or a non-zero code after the full shutdown (not
** when the base library did not start). err receives the base library's
** text when it cannot start, else the reason of a failed start
** (server_start_failure), or "See log file for error details." when the
** start logged none. */
int server_init(server_core* srv, const char* program_dir, const char* home_dir, char* err,
                size_t err_size);
/* Starts the listeners; 0, -1 when the server is not started, or the code of
** the failing step. */
int zns_start_gsoap_server(server_core* srv);
/* Why the last start (server_init or zns_start_gsoap_server) failed, in one
** line for the terminal: the newest message it logged before the lines
** that only name the failed step, and what to change where the start knows
** it; empty after a start that did not fail. server_init also gives it in
** its error slot. */
const char* server_start_failure(void);
/* The path of the server log of the last start into out (the log's folder
** need not exist when the start failed early): 0, or -1 when that start
** had not chosen its log yet. */
int server_log_path(const server_core* srv, char* out, size_t size);
/* Runs the 100 ms housekeeping loop until the stop event is posted, then
** stops the listeners. */
void server_monitor_loop(server_core* srv);
/* One pass of the loop's housekeeping: the three reapers in their order. */
void server_monitor_tick(server_core* srv);
/* Posts the stop event; callable from any thread. */
void server_all_stop(void);
/* Tears down whatever exists; never fails. */
void server_shutdown(server_core* srv);

/* Reads the installation root, etc/zmserver.cfg and the environment into
** the record, opens the server log and makes the directories; 0, or the
** code of the failing step after logging why (server_config.cc). */
int server_load_config(server_core* srv, const char* program_dir, const char* home_dir);
/* Writes the configuration to the server log. */
void server_print_config(server_core* srv);

#ifdef __cplusplus
}
#endif
#endif /* SERVER_SERVER_CORE_H */
