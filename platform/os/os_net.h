/*
** The socket calls of the folders above the platform that are not the
** server's connection loop itself: the address a connection came in on,
** the loopback test of an address text, the runners' channel and the wait
** for a child's output. Each does what the call under it does and leaves
** errno as it left it. The SOAP front end's socket loop (accept, timeouts,
** refusals) stays with its own code: there the system calls are the
** logic. Tested by os_test.cc.
*/
#ifndef VQ_PLATFORM_OS_NET_H
#define VQ_PLATFORM_OS_NET_H

#include <cstddef>
#include <string>

/* The address and port the connected socket fd came in on (getsockname):
** the address as text, an IPv6 one in brackets; false when the socket
** shows no IPv4 or IPv6 address. */
bool vqos_socket_local_end(int fd, std::string* host, int* port);
/* Whether text is an IPv4 address in 127.0.0.0/8. */
bool vqos_ipv4_loopback(const char* text);
/* Sends at most size bytes on a connected socket without raising SIGPIPE
** (send MSG_NOSIGNAL): the count, or -1 with errno. */
long vqos_send(int fd, const void* data, size_t size);
/* Receives at most size bytes (recv): the count, 0 when the peer closed,
** -1 with errno. */
long vqos_recv(int fd, void* buffer, size_t size);
/* Waits up to timeout_ms for fd to have input (poll POLLIN): 1 when it
** has (or its peer closed), 0 on the timeout, -1 with errno. */
int vqos_wait_readable(int fd, int timeout_ms);

#endif
