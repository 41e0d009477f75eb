/*
** The TLS port's word to a plain HTTP client. A TLS client opens with a
** handshake record (its first byte 22); a plain HTTP client with its
** method ("GET", "POST", ...). Without a look at that first byte the TLS
** handshake fails on the request line and the client sees the connection
** close without a word (curl's "Empty reply from server"); with it, the
** client gets a plain 400 answer whose body names the https:// address to
** use. The look peeks, so a TLS client's bytes stay for the handshake.
**
** Bounds. The look waits no longer than the handshake would. The request
** head is read before the answer (so that the close does not reset the
** answer away with unread bytes), at most k_head_bytes within k_drain_ms;
** after the answer the sending side ends and the client's close is awaited
** as long again, reading at most k_head_bytes more.
**
** Tested by soap_port_test.py.
*/
#include "tls_hint.h"

#include <stdio.h>
#include <string.h>
#include <time.h>

#include <string>

#include "log_message.h"
#include "os_net.h"

namespace {

constexpr size_t k_head_bytes = 8192; /* bytes read before, and again after, the answer */
constexpr int k_drain_ms = 1000;      /* time for each of the two reads */

/* Milliseconds of a monotonic clock. */
long long now_ms() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

/* Reads and drops what the client sends for at most k_drain_ms and
** k_head_bytes; with until_head, stops at the blank line that ends a
** request's head. */
void drain(int fd, bool until_head) {
  char buffer[1024];
  std::string tail; /* the last bytes read, to find the head's end across reads */
  size_t total = 0;
  long long end = now_ms() + k_drain_ms;
  while (total < k_head_bytes) {
    long long left = end - now_ms();
    if (left <= 0 || vqos_wait_readable(fd, (int)left) != 1) return;
    long n = vqos_recv(fd, buffer, sizeof buffer);
    if (n <= 0) return;
    total += (size_t)n;
    if (until_head) {
      tail.append(buffer, (size_t)n);
      if (tail.find("\r\n\r\n") != std::string::npos || tail.find("\n\n") != std::string::npos) return;
      if (tail.size() > 3) tail.erase(0, tail.size() - 3);
    }
  }
}

}  // namespace

bool zsoap_plain_http_hint(int fd, int timeout_ms, uint32_t rid) {
  if (vqos_wait_readable(fd, timeout_ms) != 1) return false;
  unsigned char first = 0;
  if (vqos_recv(fd, &first, 1, VQOS_PEEK) != 1 || first < 'A' || first > 'Z') return false;

  drain(fd, true);
  std::string host = "127.0.0.1";
  int port = 0;
  vqos_socket_local_end(fd, &host, &port);
  char body[512];
  snprintf(body, sizeof body, "This port speaks HTTPS only: send the request to https://%s:%d/ instead.\n",
           host.c_str(), port);
  char head[256];
  snprintf(head, sizeof head,
           "HTTP/1.1 400 Bad Request\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: %zu\r\n"
           "Connection: close\r\n\r\n",
           strlen(body));
  std::string answer = std::string(head) + body;
  vqos_socket_timeout(fd, VQOS_SEND_TIMEOUT, (long long)k_drain_ms * 1000);
  size_t sent = 0;
  while (sent < answer.size()) {
    long n = vqos_send(fd, answer.data() + sent, answer.size() - sent);
    if (n <= 0) break;
    sent += (size_t)n;
  }
  vqos_socket_shutdown(fd, VQOS_SHUT_WRITE);
  drain(fd, false);
  log_message("rid:%u; plain HTTP on the TLS port: answered 400 with the address https://%s:%d/", rid,
              host.c_str(), port);
  return true;
}
