/*
** The socket calls of the folders above the platform: the address a
** connection came in on, the loopback test of an address text, the lookup
** of a listening address, shutdowns and resets, kernel time-outs, blocking
** mode, polls, event sets and wake-ups and the send queue of the SOAP
** front end's connections, the runners' channel and the wait for a
** child's output. Each does what the
** call under it does and leaves errno as it left it; vqos_poll, the one
** with a record of its own, translates its events both ways.
** Tested by os_test.cc.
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
** (send with MSG_NOSIGNAL added to flags, the system's MSG_* flags as an
** outside engine hands them over): the count, or -1 with errno. */
long vqos_send(int fd, const void* data, size_t size, int flags = 0);
/* Receives at most size bytes (recv with flags): the count, 0 when the
** peer closed, -1 with errno. */
long vqos_recv(int fd, void* buffer, size_t size, int flags = 0);
/* Gives a socket a kernel time-out of us microseconds, 0 for none, for its
** reads or its sends (SO_RCVTIMEO, SO_SNDTIMEO): 0, or -1 with errno. */
enum : int { VQOS_RECEIVE_TIMEOUT, VQOS_SEND_TIMEOUT };
int vqos_socket_timeout(int fd, int which, long long us);
/* Makes a socket blocking when it is not (clears O_NONBLOCK): 0, or -1
** with errno. */
int vqos_socket_make_blocking(int fd);
/* Makes a socket non-blocking (sets O_NONBLOCK): 0, or -1 with errno. */
int vqos_socket_make_nonblocking(int fd);
/* Waits up to timeout_ms (-1: without end) for any of count sockets to be
** ready as its entry's events ask (poll): the number of entries whose
** revents are set, 0 on the time-out, -1 with errno. revents holds
** VQOS_POLL_IN and VQOS_POLL_OUT as the system reports them, and
** VQOS_POLL_ERROR for an error, a hang-up or a descriptor that is none. */
enum : short { VQOS_POLL_IN = 0x1, VQOS_POLL_OUT = 0x4, VQOS_POLL_ERROR = 0x8 };
struct vqos_poll_entry {
  int fd;
  short events;
  short revents;
};
int vqos_poll(vqos_poll_entry* entries, size_t count, int timeout_ms);
/* The bytes still in a socket's send queue, not yet acknowledged by the
** peer (SIOCOUTQ) into bytes: 0, or -1 with errno. */
int vqos_socket_unsent(int fd, int* bytes);
/* Ends directions of a connection (shutdown): 0, or -1 with errno. */
enum : int { VQOS_SHUT_READ, VQOS_SHUT_WRITE, VQOS_SHUT_BOTH };
int vqos_socket_shutdown(int fd, int how);
/* Makes the close of fd drop what is still unsent and reset the
** connection (SO_LINGER on with no time): 0, or -1 with errno. */
int vqos_socket_reset_on_close(int fd);
/* The socket option that lets a listening socket take an address still
** held by closed connections (SO_REUSEADDR), for interfaces that take the
** option's number. */
extern const int VQOS_REUSE_ADDRESS;
/* The flag of vqos_send and vqos_recv that makes one call on a blocking
** socket return at once rather than wait (MSG_DONTWAIT). */
extern const int VQOS_DONT_WAIT;
/* The flag of vqos_recv that leaves what it reads in the socket, to be
** read again (MSG_PEEK). */
extern const int VQOS_PEEK;
/* The size of an IPv4 address text with its terminator (INET_ADDRSTRLEN). */
constexpr size_t VQOS_IPV4_TEXT_SIZE = 16;
/* The first IPv4 address of a host name or dotted address as text into out
** (getaddrinfo for IPv4 streams); false when the host has none. */
bool vqos_ipv4_of_host(const char* host, char* out, size_t size);
/* Waits up to timeout_ms for fd to have input (poll POLLIN): 1 when it
** has (or its peer closed), 0 on the timeout, -1 with errno. */
int vqos_wait_readable(int fd, int timeout_ms);

/* Event sets (epoll), for a loop that waits on many sockets at once: a
** set's descriptor (closed with vqos_close), or -1 with errno. A socket
** is added with the events it waits for and a pointer handed back with
** them; VQOS_EVENT_ONCE reports it once and then leaves it out until it is
** changed again (EPOLLONESHOT). A closed socket leaves the set by itself.
** Each call is 0, or -1 with errno. */
enum : int { VQOS_EVENT_IN = 0x1, VQOS_EVENT_OUT = 0x4, VQOS_EVENT_ERROR = 0x8, VQOS_EVENT_ONCE = 0x10 };
struct vqos_event {
  void* data;
  int events; /* VQOS_EVENT_IN, _OUT, and _ERROR for an error or a hang-up */
};
int vqos_events_create();
int vqos_events_add(int set, int fd, int events, void* data);
int vqos_events_change(int set, int fd, int events, void* data);
int vqos_events_remove(int set, int fd);
/* Waits up to timeout_ms (-1: without end) for events: the number stored
** in out (at most count, and at most 128), 0 on the time-out, -1 with
** errno. */
int vqos_events_wait(int set, vqos_event* out, int count, int timeout_ms);
/* A wake-up descriptor (eventfd) another thread posts to wake a loop that
** waits on it (input): its descriptor, or -1 with errno; post and clear
** are 0, or -1 with errno. */
int vqos_wakeup_create();
int vqos_wakeup_post(int fd);
int vqos_wakeup_clear(int fd);

#endif
