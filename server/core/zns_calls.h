/*
** A recorder of calls into the entries that the program's start, monitor
** tick and shutdown call (the security manager, the job manager, the
** version report, the reapers of the real-time services): each calls
** zns_note_call with its name, and a test installs a recorder to see which
** ran, and in which order. A second recorder sees the server's log lines.
** Tested by server/server_core_test.cc.
*/
#ifndef SERVER_CORE_ZNS_CALLS_H
#define SERVER_CORE_ZNS_CALLS_H

#ifdef __cplusplus
extern "C" {
#endif

/* Installs the recorder (null removes it). */
void zns_set_call_recorder(void (*recorder)(const char* name));
/* Passes name to the recorder when one is installed. */
void zns_note_call(const char* name);
/* Installs a recorder of the server's log messages, each formatted as one
** line (null removes it); it sees the messages also when no logger runs. */
void zns_set_log_recorder(void (*recorder)(const char* line));
/* The installed log recorder, or null. */
void (*zns_log_recorder(void))(const char* line);

#ifdef __cplusplus
}
#endif
#endif /* SERVER_CORE_ZNS_CALLS_H */
