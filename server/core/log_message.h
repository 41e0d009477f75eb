/*
** The server log: every message of the server goes through `log_message`,
** which writes to the "VQ.ZNS" logger once the start has attached it and
** hands each line to the test recorder of zns_calls.h when one is set;
** during the start it also keeps the newest lines for the reason of a
** failed start. Tested by server/server_core_test.cc.
*/
#ifndef SERVER_CORE_LOG_MESSAGE_H
#define SERVER_CORE_LOG_MESSAGE_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

struct vq_logger;

/* Logs one server message at level 3 (dropped when no logger exists). */
void log_message(const char* format, ...) __attribute__((format(printf, 1, 2)));
/* Makes logger the server log, or detaches it (null); the start attaches
** the logger before its first message and the shutdown detaches it. */
void log_message_attach(struct vq_logger* logger);
/* While on, the newest messages (the last LOG_MESSAGE_KEPT, as they were
** written, line ends included) are also kept in memory, whatever the logger's level, so
** that a start that fails can tell its caller why; turning it on or off
** forgets what was kept. */
enum { LOG_MESSAGE_KEPT = 8 };
void log_message_keep(int on);
/* The kept message back steps before the newest (0: the newest) into out;
** 0, or -1 (out empty) when there is none. */
int log_message_kept(int back, char* out, size_t size);

#ifdef __cplusplus
}
#endif
#endif /* SERVER_CORE_LOG_MESSAGE_H */
