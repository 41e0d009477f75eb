/*
** Stand-in for the service control manager on Linux: a service is a systemd
** unit file "<name>.service" of Type=notify, the dispatcher runs the
** service's main on a thread of its own while the calling thread turns
** SIGTERM and SIGINT into one stop control, status reports are recorded,
** and the service tells systemd when it is ready and when it stops
** (vq_svc_notify).
*/
#ifndef PLATFORM_SVCHOST_H
#define PLATFORM_SVCHOST_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Service states and control codes, numbered as the service host reports
** them. */
enum {
  VQ_SVC_STOPPED = 1,
  VQ_SVC_START_PENDING = 2,
  VQ_SVC_STOP_PENDING = 3,
  VQ_SVC_RUNNING = 4
};
enum {
  VQ_SVC_CONTROL_STOP = 1,
  VQ_SVC_CONTROL_PAUSE = 2,
  VQ_SVC_CONTROL_CONTINUE = 3,
  VQ_SVC_CONTROL_INTERROGATE = 4,
  VQ_SVC_CONTROL_SHUTDOWN = 5
};

/* The directory of unit files: $VQ_UNIT_DIR when set, else
** /etc/systemd/system; written with a trailing '/'. 0, or -1 when it does
** not fit. */
int vq_svc_unit_dir(char* buffer, size_t size);
/* Non-zero when name is 1 to 63 of [A-Za-z0-9_.@-]. */
int vq_svc_name_valid(const char* name);
/* Escapes text for a double-quoted argument of a unit's ExecStart= line
** ('\\' and '"' get a backslash, '%' becomes "%%", '$' becomes "$$").
** 0, EINVAL when text holds a control character or a line end, ENAMETOOLONG
** when the result does not fit. */
int vq_svc_quote_arg(const char* text, char* out, size_t size);

/* Writes the unit file of a service. exec_start is the ExecStart= command
** line (already quoted); each of the comments becomes a "# " line. 0, or
** errno: EINVAL for a name that vq_svc_name_valid refuses or a display
** text or comment with a control character. */
int vq_svc_install(const char* name, const char* display, const char* exec_start,
                   const char* const* comments, size_t comment_count);
/* Deletes the unit file; 0 or errno (EINVAL for an invalid name). */
int vq_svc_uninstall(const char* name);
/* Non-zero when the unit file of a valid name exists. */
int vq_svc_installed(const char* name);

/* Tells the init system that started the program a change of the
** service's state: state is one or more "KEY=value" lines ("READY=1" once
** it serves, "STOPPING=1" when a stop begins, "STATUS=text"), sent to the
** socket that NOTIFY_SOCKET names (sd_notify of libsystemd). 1 when sent,
** 0 when nothing listens (the program was not started by systemd), a
** negative errno when the sending failed. */
int vq_svc_notify(const char* state);

/* Writes one debug trace line of a service (syslog, debug priority). */
void vq_svc_trace(const char* source, const char* line);

/* The resolved path of the running program; 0, or -1. */
int vq_svc_program_path(char* buffer, size_t size);

/* The dispatcher. service_main runs on a new thread with the given name as
** its only argument; the calling thread waits for SIGTERM or SIGINT and
** calls the registered handler once with VQ_SVC_CONTROL_STOP (a stop that
** arrives while the service is still starting waits until it reports
** running or stopped). Returns when service_main has returned: 0, or errno
** when the thread could not start. */
int vq_svc_dispatch(const char* name, void (*service_main)(int argc, char** argv));
/* Registers the control handler of the running service; a non-null status
** handle, or null when no dispatcher runs. */
void* vq_svc_register_handler(const char* name, void (*handler)(unsigned long control));
/* Records a state of the service (for the dispatcher's stop rule). */
int vq_svc_set_status(void* handle, unsigned long state);
/* The last recorded state, VQ_SVC_STOPPED before any. */
unsigned long vq_svc_current_state(void);

#ifdef __cplusplus
}
#endif
#endif /* PLATFORM_SVCHOST_H */
