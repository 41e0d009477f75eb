/*
** A free TCP port on 127.0.0.1 for one test's server.
*/
#ifndef SERVER_TESTING_FREE_PORT_H
#define SERVER_TESTING_FREE_PORT_H

namespace vqsrv {

/* A port that the system just gave to a bound and closed loopback socket;
** 0 when none could be had. */
int free_loopback_port();

}  // namespace vqsrv

#endif /* SERVER_TESTING_FREE_PORT_H */
