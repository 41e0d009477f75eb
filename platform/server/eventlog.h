/*
** Stand-in for the event log: service events go to syslog under the
** service's name and, when VQ_EVENTLOG_FILE names a file, are appended to it
** as one line "<id> <type> <text>".
*/
#ifndef PLATFORM_EVENTLOG_H
#define PLATFORM_EVENTLOG_H

#ifdef __cplusplus
extern "C" {
#endif

enum {
  VQ_EVENT_ERROR = 1,
  VQ_EVENT_WARNING = 2,
  VQ_EVENT_INFORMATION = 4
};

/* Writes one event of the source (the service name) with its final text.
** 0, or errno when the events file could not be written. */
int vq_eventlog_report(const char* source, int type, unsigned id, const char* text);

/* The word of an event type in the events file: "error", "warning",
** "information" (or "unknown"). */
const char* vq_eventlog_type_name(int type);

#ifdef __cplusplus
}
#endif
#endif /* PLATFORM_EVENTLOG_H */
