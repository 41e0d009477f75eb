/*
** The server log: every message of the server goes through `log_message`,
** which writes to the "VQ.ZNS" logger once the start has attached it and
** hands each line to the test recorder of zns_calls.h when one is set.
** Tested by server/server_core_test.cc.
*/
#ifndef SERVER_CORE_LOG_MESSAGE_H
#define SERVER_CORE_LOG_MESSAGE_H

#ifdef __cplusplus
extern "C" {
#endif

struct vq_logger;

/* Logs one server message at level 3 (dropped when no logger exists). */
void log_message(const char* format, ...) __attribute__((format(printf, 1, 2)));
/* Makes logger the server log, or detaches it (null); the start attaches
** the logger before its first message and the shutdown detaches it. */
void log_message_attach(struct vq_logger* logger);

#ifdef __cplusplus
}
#endif
#endif /* SERVER_CORE_LOG_MESSAGE_H */
