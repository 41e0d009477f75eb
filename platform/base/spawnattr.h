/*
** The spawn attributes of every child process the stand-ins start with
** posix_spawn: no blocked signals, and the default action for the
** signals that the server itself ignores or handles (SIGPIPE, SIGTERM,
** SIGINT), so that a child starts as a fresh process would; and no
** descriptor of the parent beyond those the child is given (a runner that
** kept the server's listening socket would hold its port after the server
** ended, and its clients' connections open).
*/
#ifndef PLATFORM_SPAWNATTR_H
#define PLATFORM_SPAWNATTR_H

#include <signal.h>
#include <spawn.h>

/* Initialises attr as above; destroy it with posix_spawnattr_destroy. */
static inline void vq_spawnattr_init(posix_spawnattr_t* attr) {
  posix_spawnattr_init(attr);
  sigset_t none, dflt;
  sigemptyset(&none);
  sigemptyset(&dflt);
  sigaddset(&dflt, SIGPIPE);
  sigaddset(&dflt, SIGTERM);
  sigaddset(&dflt, SIGINT);
  posix_spawnattr_setsigmask(attr, &none);
  posix_spawnattr_setsigdefault(attr, &dflt);
  posix_spawnattr_setflags(attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
}

/* Closes, in the child, every descriptor from first up; add it after the
** actions that place the child's own descriptors below first. */
static inline void vq_spawn_close_from(posix_spawn_file_actions_t* actions, int first) {
  posix_spawn_file_actions_addclosefrom_np(actions, first);
}

#endif /* PLATFORM_SPAWNATTR_H */
