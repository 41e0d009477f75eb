/*
** The socket calls of os_net.h over the system's socket interface.
** Tested by os_test.cc.
*/
#include "os_net.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

bool vqos_socket_local_end(int fd, std::string* host, int* port) {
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
  return inet_pton(AF_INET, text, &v4) == 1 && (ntohl(v4.s_addr) >> 24) == 127;
}

long vqos_send(int fd, const void* data, size_t size) {
  return static_cast<long>(send(fd, data, size, MSG_NOSIGNAL));
}

long vqos_recv(int fd, void* buffer, size_t size) { return static_cast<long>(recv(fd, buffer, size, 0)); }

int vqos_wait_readable(int fd, int timeout_ms) {
  struct pollfd p = {fd, POLLIN, 0};
  return poll(&p, 1, timeout_ms);
}
