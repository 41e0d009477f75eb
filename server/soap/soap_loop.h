/*
** Where the SOAP port's connections wait for their requests: one event
** loop on the accept task holds every connection from its accept (or the
** answer of its last request) until its next request is in, and only then
** gives it a pool task. The thread rule: the loop's calls but
** zsoap_loop_park, zsoap_loop_task_begins, zsoap_loop_linger (on the task
** that has the connection), zsoap_loop_wake and zsoap_loop_forget run on
** the accept task alone.
*/
#ifndef SERVER_SOAP_SOAP_LOOP_H
#define SERVER_SOAP_SOAP_LOOP_H

#include "soap_server.h"

struct soap;
struct soap_loop;
struct soap_refusals;
struct loop_conn;

/* The loop of a SOAP server; null when out of memory or when the system
** gives no event set. */
soap_loop* zsoap_loop_create(soap_server* server);
/* Frees the loop; only once every connection task has ended (the loop's
** connections themselves were closed by zsoap_loop_stop). */
void zsoap_loop_destroy(soap_loop* loop);

/* Takes a connection just set up (its request_ctx attached, its address
** counted): it makes its TLS handshake (with TLS on) and then waits for
** its first request. false when the loop cannot take it: it is left as it
** was, for its own task. */
bool zsoap_loop_take(soap_loop* loop, struct soap* connection);
/* Any thread: the connection's request is answered and it is kept alive;
** it waits in the loop for its next request. false when the loop has
** stopped: the caller ends the connection. */
bool zsoap_loop_park(soap_loop* loop, struct soap* connection);
/* Waits (at most a second) for the listening socket listen_fd, the
** waiting connections and the refusals on the accept task, and moves every
** connection that is ready on: a handshake step, reads, a request that is
** in gets its task, and a connection past a time limit or the least rate
** is closed. true when the listening socket has a connection to accept. */
bool zsoap_loop_wait(soap_loop* loop, int listen_fd, soap_refusals* refusals);
/* A task of the loop begins (the loop counts the requests that wait for
** one). */
void zsoap_loop_task_begins(soap_loop* loop, struct soap* connection);
/* A task that answered a request, the connection kept alive: when no
** other request waits for a task, it waits a moment (a millisecond) for
** the connection's next request, reading without waiting. true when that
** request is in (the task serves it as well); false when the connection
** is to be parked, with the bytes read kept. */
bool zsoap_loop_linger(soap_loop* loop, struct soap* connection);
/* Any thread: wakes the wait. */
void zsoap_loop_wake(soap_loop* loop);
/* The end of the accept task: every connection still waiting is closed,
** and from now on no connection is parked. */
void zsoap_loop_stop(soap_loop* loop);
/* Any thread: frees a connection's place in the loop as its context goes;
** the connection is not waiting in the loop then. */
void zsoap_loop_forget(struct loop_conn* place);

/* The longest TLS handshake of a connection, in the engine's units: 30 s,
** or the header (seconds) or read/write time-out (seconds, or us when
** negative) when that is set and shorter. */
int zsoap_handshake_timeout(int rdwr_timeout, int header_timeout);

#endif /* SERVER_SOAP_SOAP_LOOP_H */
