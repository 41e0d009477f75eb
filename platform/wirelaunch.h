/*
** Stand-in for the outside wire-protocol library (wirelaunch), start only:
** an instance with the process's global thread pool, an APR-util
** apr_thread_pool on which tasks are pushed with a priority and an owner and
** cancelled by owner.
*/
#ifndef PLATFORM_WIRELAUNCH_H
#define PLATFORM_WIRELAUNCH_H

#include <apr_pools.h>
#include <apr_thread_pool.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct wl_instance wl_instance;

/* Starts the library: a thread pool of at most thread_max threads, of which
** at most idle_max stay idle, each for at most idle_timeout microseconds.
** 0 with *out set, or an APR status (EINVAL for values below 1). */
int wl_initialize(int thread_max, int idle_max, int idle_timeout, wl_instance** out);
/* The global thread pool of an instance, or null. */
apr_thread_pool_t* wl_thread_pool(wl_instance* inst);
/* The memory pool of an instance, for the mutexes of its users. */
apr_pool_t* wl_memory_pool(wl_instance* inst);
/* Cancels every queued task, waits for the running ones and ends the
** library; nothing for null. */
void wl_terminate(wl_instance* inst);

#ifdef __cplusplus
}
#endif
#endif /* PLATFORM_WIRELAUNCH_H */
