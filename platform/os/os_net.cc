/*
** The socket calls of os_net.h over the system's socket interface.
** Tested by os_test.cc.
*/
#include "os_net.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <string.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

// Turns the project's names, flags and records into socket, poll, epoll and eventfd calls and
// turns their answers back. Nothing is remembered between calls: timeouts, modes, event sets and
// wake-up counts live in the descriptors. An event set is created first, sockets are then added
// with a pointer, and each wait hands back that pointer with the translated events. A wake-up
// descriptor can sit in such a set, readable from a post until it is cleared.
bool vqos_socket_local_end(int fd, std::string* host, int* port) {
  // Large enough for an address of either family; which one it holds is known only from ss_family
  // after the call.
  struct sockaddr_storage addr;
  socklen_t size = sizeof addr;
  if (getsockname(fd, reinterpret_cast<struct sockaddr*>(&addr), &size) != 0) return false;
  char text[INET6_ADDRSTRLEN] = "";
  if (addr.ss_family == AF_INET) {
    const auto* in = reinterpret_cast<const struct sockaddr_in*>(&addr);
    if (!inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) return false;
    *host = text;
    *port = ntohs(in->sin_port);
    return true;
  }
  // The brackets keep the colons of the address apart from a port that a caller may append.
  if (addr.ss_family == AF_INET6) {
    const auto* in6 = reinterpret_cast<const struct sockaddr_in6*>(&addr);
    if (!inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text)) return false;
    *host = std::string("[") + text + "]";
    *port = ntohs(in6->sin6_port);
    return true;
  }
  return false;
}

bool vqos_ipv4_loopback(const char* text) {
  struct in_addr v4;
  // inet_pton takes only a dotted address, so a host name or IPv6 text gives false. In host order
  // the first number is the top byte: 0x7F000001 shifted by 24 leaves 127.
  return inet_pton(AF_INET, text, &v4) == 1 && (ntohl(v4.s_addr) >> 24) == 127;
}

long vqos_send(int fd, const void* data, size_t size, int flags) {
  return static_cast<long>(send(fd, data, size, flags | MSG_NOSIGNAL));
}

long vqos_recv(int fd, void* buffer, size_t size, int flags) {
  return static_cast<long>(recv(fd, buffer, size, flags));
}

int vqos_socket_timeout(int fd, int which, long long us) {
  struct timeval tv;
  // Split because the microseconds part must stay below a million: 1500000 becomes 1 s and 500000
  // us.
  tv.tv_sec = static_cast<time_t>(us / 1000000);
  tv.tv_usec = static_cast<suseconds_t>(us % 1000000);
  return setsockopt(fd, SOL_SOCKET, which == VQOS_SEND_TIMEOUT ? SO_SNDTIMEO : SO_RCVTIMEO, &tv, sizeof tv);
}

int vqos_socket_make_blocking(int fd) {
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return -1;
  // Clears only the one flag and keeps the others; a socket that already blocks gives 0 without a
  // second fcntl.
  return (flags & O_NONBLOCK) && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ? -1 : 0;
}

int vqos_socket_unsent(int fd, int* bytes) { return ioctl(fd, SIOCOUTQ, bytes); }

int vqos_wait_readable(int fd, int timeout_ms) {
  // poll reports errors and hang-ups unasked, so 1 can also mean a broken connection; the read
  // that follows tells which.
  struct pollfd p = {fd, POLLIN, 0};
  return poll(&p, 1, timeout_ms);
}

int vqos_socket_shutdown(int fd, int how) {
  // Any value other than READ and WRITE ends both directions.
  return shutdown(fd, how == VQOS_SHUT_READ ? SHUT_RD : how == VQOS_SHUT_WRITE ? SHUT_WR : SHUT_RDWR);
}

int vqos_socket_reset_on_close(int fd) {
  struct linger reset = {1, 0};
  return setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
}

// A const at this level would be private to this source; the extern declarations in the header are
// what let other sources link to these three.
const int VQOS_REUSE_ADDRESS = SO_REUSEADDR;
const int VQOS_DONT_WAIT = MSG_DONTWAIT;
const int VQOS_PEEK = MSG_PEEK;

// The header writes the size as a plain number to avoid a system include; the build stops here if
// the two ever differ.
static_assert(VQOS_IPV4_TEXT_SIZE == INET_ADDRSTRLEN, "the IPv4 text size is the system's");

bool vqos_ipv4_of_host(const char* host, char* out, size_t size) {
  struct addrinfo hints;
  // getaddrinfo expects the hint fields that are not used to be zero.
  memset(&hints, 0, sizeof hints);
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  struct addrinfo* found = nullptr;
  if (getaddrinfo(host, nullptr, &hints, &found) != 0 || found == nullptr) return false;
  const struct sockaddr_in* in = reinterpret_cast<const struct sockaddr_in*>(found->ai_addr);
  // Has to come before freeaddrinfo, since in points into the list. A buffer too small for the
  // text makes inet_ntop fail, and the result is then false.
  bool ok = inet_ntop(AF_INET, &in->sin_addr, out, static_cast<socklen_t>(size)) != nullptr;
  freeaddrinfo(found);
  return ok;
}

int vqos_socket_make_nonblocking(int fd) {
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return -1;
  return fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0 ? -1 : 0;
}

int vqos_poll(vqos_poll_entry* entries, size_t count, int timeout_ms) {
  // Entry i and fds[i] stay paired by index, which the copy back relies on.
  std::vector<struct pollfd> fds(count);
  for (size_t i = 0; i < count; i++) {
    short events = 0;
    if (entries[i].events & VQOS_POLL_IN) events |= POLLIN;
    if (entries[i].events & VQOS_POLL_OUT) events |= POLLOUT;
    fds[i] = {entries[i].fd, events, 0};
  }
  int ready = poll(fds.data(), fds.size(), timeout_ms);
  // Runs after a time-out or an error as well, so no entry keeps revents from an earlier call.
  for (size_t i = 0; i < count; i++) {
    short got = 0;
    if (ready > 0) {
      if (fds[i].revents & POLLIN) got |= VQOS_POLL_IN;
      if (fds[i].revents & POLLOUT) got |= VQOS_POLL_OUT;
      // These can be set without being asked for: an entry with events 0 may still come back with
      // VQOS_POLL_ERROR.
      if (fds[i].revents & (POLLERR | POLLHUP | POLLNVAL | POLLPRI | POLLRDHUP)) got |= VQOS_POLL_ERROR;
    }
    entries[i].revents = got;
  }
  return ready;
}

namespace {

uint32_t epoll_events(int events) {
  uint32_t out = 0;
  // Also asks for the peer's end of sending, which the wait reports as VQOS_EVENT_ERROR. IN and
  // ERROR together can therefore mean that the last data is still there to be read.
  if (events & VQOS_EVENT_IN) out |= EPOLLIN | EPOLLRDHUP;
  if (events & VQOS_EVENT_OUT) out |= EPOLLOUT;
  if (events & VQOS_EVENT_ONCE) out |= EPOLLONESHOT;
  return out;
}

int events_ctl(int set, int op, int fd, int events, void* data) {
  struct epoll_event ev;
  memset(&ev, 0, sizeof ev);
  ev.events = epoll_events(events);
  // The set stores only the pointer, so what it leads to must live as long as events for it can
  // arrive. The descriptor is not handed back; a caller that needs it keeps it behind data.
  ev.data.ptr = data;
  return epoll_ctl(set, op, fd, &ev);
}

}  // namespace

int vqos_events_create() { return epoll_create1(EPOLL_CLOEXEC); }

int vqos_events_add(int set, int fd, int events, void* data) {
  return events_ctl(set, EPOLL_CTL_ADD, fd, events, data);
}

// Replaces the events and the pointer rather than adding to them, so all that is wanted must be
// passed again.
int vqos_events_change(int set, int fd, int events, void* data) {
  return events_ctl(set, EPOLL_CTL_MOD, fd, events, data);
}

int vqos_events_remove(int set, int fd) { return events_ctl(set, EPOLL_CTL_DEL, fd, 0, nullptr); }

int vqos_events_wait(int set, vqos_event* out, int count, int timeout_ms) {
  struct epoll_event got[128];
  // Keeps within the local array. Events beyond it are not lost: with 200 sockets ready, 128 come
  // now and the rest stay for later calls. A count of 0 or less is refused by epoll_wait.
  if (count > 128) count = 128;
  int n = epoll_wait(set, got, count, timeout_ms);
  // On an error n is -1, so the loop is skipped and out is left alone.
  for (int i = 0; i < n; i++) {
    int events = 0;
    if (got[i].events & EPOLLIN) events |= VQOS_EVENT_IN;
    if (got[i].events & EPOLLOUT) events |= VQOS_EVENT_OUT;
    if (got[i].events & (EPOLLERR | EPOLLHUP | EPOLLRDHUP)) events |= VQOS_EVENT_ERROR;
    out[i].data = got[i].data.ptr;
    out[i].events = events;
  }
  return n;
}

int vqos_wakeup_create() { return eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); }

// Posts add up in the descriptor's counter: three posts before a clear need only one clear, and
// the loop may see them as a single wake-up.
int vqos_wakeup_post(int fd) {
  uint64_t one = 1;
  return write(fd, &one, sizeof one) == static_cast<ssize_t>(sizeof one) ? 0 : -1;
}

int vqos_wakeup_clear(int fd) {
  uint64_t count = 0;
  // The read takes the whole count and sets it to 0. With nothing posted the descriptor does not
  // block, so the result is -1 with EAGAIN.
  return read(fd, &count, sizeof count) == static_cast<ssize_t>(sizeof count) ? 0 : -1;
}
