/*
** Stand-in for the outside worker-client library (svcclient), the part
** that the worker launch uses: a client handle with its user data and
** death callback, attached to a connected wire-protocol child. The client
** owns the child once attached: when the child ends, the client's
** child-exit callback destroys it. The death callback comes exactly once
** per released handle, after zns_release, once the child (if any) is gone.
*/
#ifndef PLATFORM_SVCCLIENT_H
#define PLATFORM_SVCCLIENT_H

#include "wirelaunch.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct zns_client zns_client;
typedef void (*zns_death_fn)(void* user_data);
typedef void (*zns_child_exit_fn)(zns_client* client);

/* A new client; null when out of memory. */
zns_client* zns_create(void* user_data, zns_death_fn death);
/* The callback that the child's exit is to be reported to. */
zns_child_exit_fn zns_getChildExitCallback(zns_client* client);
/* Attaches the child; 0, or 1 when a child is attached already, the
** client was released or the child has ended. */
int zns_setChild(zns_client* client, vqwlpChild* child);
/* The attached child while it runs, or null. */
vqwlpChild* zns_getChild(zns_client* client);
void* zns_getUserData(zns_client* client);
/* Gives the handle up: a running child is killed; the death callback
** follows once the child is gone (at once without one). */
void zns_release(zns_client* client);

#ifdef __cplusplus
}
#endif
#endif /* PLATFORM_SVCCLIENT_H */
