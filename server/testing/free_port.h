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

}  // namespace vqsrv

#endif /* SERVER_TESTING_FREE_PORT_H */
