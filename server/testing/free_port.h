/*
** A free TCP port on 127.0.0.1 for one test's server.
*/
#ifndef SERVER_TESTING_FREE_PORT_H
#define SERVER_TESTING_FREE_PORT_H

namespace vqsrv {

/* A loopback port below the kernel's ephemeral range that can be bound
** now and that this process has reserved against the other test programs
** until it ends; 0 when none could be had. */
int free_loopback_port();

/* A socket listening on a loopback port of the kernel's choice, which is
** stored in *port; the kernel completes peers' connections while nobody
** accepts them, so a peer that waits for an answer waits in vain. -1 when
** it cannot be made. The caller closes it. */
int silent_loopback_listener(int* port);

}  // namespace vqsrv

#endif /* SERVER_TESTING_FREE_PORT_H */
