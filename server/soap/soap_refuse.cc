/*
** Refusals of connections past their client address's limit. Such a client
** holds its share of the pool already, so its extra connections get no
** pool thread: the accept task answers them itself, between accepts, with
** non-blocking reads and writes (and a non-blocking TLS handshake). Closing
** a connection whose request is still arriving makes the kernel reset it
** before the client has read anything, so each refused connection is read
** up to the end of its request's head, answered with 503 and Retry-After,
** and read on until its body has come (by its Content-Length, else until
** the client closes), or until its time is up.
**
** Bounds. At most k_most_refusals connections at once (more are closed at
** once); a head of at most k_head_most bytes within k_head_ms of the
** accept, the whole refusal within k_total_ms; at most the message limit
** of a body is read and passed over.
**
** Tested by soap_refuse_test.cc and soap_limits_test.py (the refusal of a
** client past its limit, with and without TLS).
*/
#include "soap_refuse.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <time.h>

#include <algorithm>
#include <new>
#include <vector>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include "log_message.h"
#include "os_file.h"
#include "os_net.h"
#include "soap_schema.h"
#include "rest_port.h"
#include "stdsoap2.h"

namespace {

constexpr size_t k_most_refusals = 256;
constexpr size_t k_head_most = 16384;
constexpr long long k_head_ms = 2000;
constexpr long long k_total_ms = 10000;

const char k_refusal_text[] = "Too Many Connections";

long long now_ms() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

enum refusal_state { r_handshake, r_head, r_write, r_drain, r_closed };

struct refusal {
  int fd = -1;
  SSL* ssl = nullptr;
  unsigned rid = 0;
  refusal_state state = r_head;
  short events = VQOS_POLL_IN;    /* what the next step waits for */
  long long head_deadline = 0;    /* ms */
  long long deadline = 0;         /* ms */
  std::string head;               /* what arrived up to the end of the head */
  size_t body_seen = 0;           /* body bytes that came with the head */
  bool body_known = false;        /* the body ends at body_left more bytes */
  unsigned long long body_left = 0;
  unsigned long long drained = 0;
  std::string out;
  size_t out_pos = 0;
};

/* What a record-layer call that returned rc <= 0 asks for: -1 to wait
** (events set for the direction it waits in), 0 at the peer's close, -2 on
** an error. */
ssize_t tls_wait(refusal& r, int rc) {
  int err = SSL_get_error(r.ssl, rc);
  if (err == SSL_ERROR_WANT_READ || err == SSL_ERROR_WANT_WRITE) {
    r.events = err == SSL_ERROR_WANT_READ ? VQOS_POLL_IN : VQOS_POLL_OUT;
    return -1;
  }
  return err == SSL_ERROR_ZERO_RETURN ? 0 : -2;
}

/* What a socket call that failed asks for: -1 to wait for events, -2 on
** an error. */
ssize_t socket_wait(refusal& r, short events) {
  if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return -2;
  r.events = events;
  return -1;
}

/* One read: bytes, 0 at the end of the input, -1 to wait (events set), -2
** on an error. */
ssize_t refusal_read(refusal& r, char* buf, size_t len) {
  if (r.ssl) {
    ERR_clear_error();
    int n = SSL_read(r.ssl, buf, static_cast<int>(len));
    return n > 0 ? n : tls_wait(r, n);
  }
  ssize_t n = vqos_recv(r.fd, buf, len);
  return n >= 0 ? n : socket_wait(r, VQOS_POLL_IN);
}

/* One write: bytes, -1 to wait (events set), -2 on an error. */
ssize_t refusal_write(refusal& r, const char* buf, size_t len) {
  if (r.ssl) {
    ERR_clear_error();
    int n = SSL_write(r.ssl, buf, static_cast<int>(len));
    if (n > 0) return n;
    ssize_t w = tls_wait(r, n);
    return w == 0 ? -2 : w;
  }
  ssize_t n = vqos_send(r.fd, buf, len);
  return n >= 0 ? n : socket_wait(r, VQOS_POLL_OUT);
}

void refusal_close(refusal& r) {
  if (r.ssl) SSL_free(r.ssl);
  if (r.fd >= 0) vqos_close(r.fd);
  r.ssl = nullptr;
  r.fd = -1;
  r.state = r_closed;
}

/* The end of a head in text: the offset behind its empty line, or npos. */
size_t head_end(const std::string& text) {
  size_t crlf = text.find("\r\n\r\n");
  size_t lf = text.find("\n\n");
  if (crlf == std::string::npos && lf == std::string::npos) return std::string::npos;
  if (lf == std::string::npos || (crlf != std::string::npos && crlf < lf)) return crlf + 4;
  return lf + 2;
}

/* A header's value in a head, or null: name compared without case. */
bool header_value(const std::string& head, const char* name, std::string* value) {
  size_t n = strlen(name);
  for (size_t at = head.find('\n'); at != std::string::npos; at = head.find('\n', at + 1)) {
    const char* line = head.c_str() + at + 1;
    if (strncasecmp(line, name, n) != 0 || line[n] != ':') continue;
    const char* v = line + n + 1;
    while (*v == ' ' || *v == '\t') v++;
    size_t len = strcspn(v, "\r\n");
    value->assign(v, len);
    return true;
  }
  return false;
}

}  // namespace

struct soap_refusals {
  soap_server* server;
  std::vector<refusal> items;
};

namespace {

std::string configured_headers(const soap_server* server) {
  std::string lines;
  const soap_config* cfg = server ? server->config : nullptr;
  for (int i = 0; cfg && i < SOAP_RESP_HEADERS && cfg->resp_headers[i]; i++)
    lines += std::string(cfg->resp_headers[i]) + "\r\n";
  return lines;
}

/* The head is read, or its time is up: the answer for its path, and how
** much of the body is still to come. */
void refusal_answer(soap_refusals* list, refusal& r) {
  refusal_plan plan = zsoap_refusal_plan(r.head.data(), r.head.size());
  r.body_known = plan.body_known;
  r.body_left = plan.body_left;
  r.out = zsoap_refusal_answer(plan.rest, configured_headers(list->server));
  r.out_pos = 0;
  r.state = r_write;
  r.events = VQOS_POLL_OUT;
}

/* Moves one refusal on as far as it goes without waiting. */
void refusal_step(soap_refusals* list, refusal& r, long long now) {
  char buf[16384];
  for (;;) {
    if (r.state == r_closed) return;
    if (now >= r.deadline) {
      refusal_close(r);
      return;
    }
    switch (r.state) {
      case r_handshake: {
        ERR_clear_error();
        int rc = SSL_accept(r.ssl);
        if (rc == 1) {
          r.state = r_head;
          r.events = VQOS_POLL_IN;
          continue;
        }
        if (tls_wait(r, rc) != -1) refusal_close(r);
        return;
      }
      case r_head: {
        if (now >= r.head_deadline) {
          refusal_answer(list, r);
          continue;
        }
        ssize_t n = refusal_read(r, buf, sizeof buf);
        if (n == -1) return;
        if (n == -2) {
          refusal_close(r);
          return;
        }
        r.head.append(buf, static_cast<size_t>(n));
        size_t end = head_end(r.head);
        if (n == 0 || end != std::string::npos || r.head.size() >= k_head_most) {
          refusal_answer(list, r);
          if (n == 0) {
            /* the client sends no more */
            r.body_known = true;
            r.body_left = 0;
          }
        }
        continue;
      }
      case r_write: {
        ssize_t n = refusal_write(r, r.out.data() + r.out_pos, r.out.size() - r.out_pos);
        if (n == -1) return;
        if (n == -2) {
          refusal_close(r);
          return;
        }
        r.out_pos += static_cast<size_t>(n);
        if (r.out_pos < r.out.size()) continue;
        log_message("<<<<< rid:%u; sent %zu bytes in refusal", r.rid, r.out.size());
        if (r.ssl) SSL_shutdown(r.ssl);
        else vqos_socket_shutdown(r.fd, VQOS_SHUT_WRITE);
        if (r.body_known && r.body_left == 0) {
          refusal_close(r);
          return;
        }
        r.state = r_drain;
        r.events = VQOS_POLL_IN;
        continue;
      }
      case r_drain: {
        ssize_t n = refusal_read(r, buf, sizeof buf);
        if (n == -1) return;
        if (n <= 0) {
          refusal_close(r);
          return;
        }
        r.drained += static_cast<unsigned long long>(n);
        if (r.body_known) r.body_left = r.body_left > static_cast<unsigned long long>(n) ? r.body_left - n : 0;
        if ((r.body_known && r.body_left == 0) || r.drained > static_cast<unsigned long long>(TOLV_MAX_MESSAGE)) {
          refusal_close(r);
          return;
        }
        continue;
      }
      default:
        return;
    }
  }
}

}  // namespace

refusal_plan zsoap_refusal_plan(const char* data, size_t len) {
  refusal_plan plan{false, false, false, 0};
  std::string text(data, len);
  size_t end = head_end(text);
  if (end == std::string::npos) return plan;
  plan.head_whole = true;
  std::string head = text.substr(0, end);
  /* the request target: between the first and the second blank */
  size_t sp = head.find(' ');
  size_t sp2 = sp == std::string::npos ? sp : head.find(' ', sp + 1);
  size_t nl = head.find('\n');
  if (sp2 != std::string::npos && sp2 < nl)
    plan.rest = zsoap_rest_prefixed(head.substr(sp + 1, sp2 - sp - 1).c_str());
  unsigned long long seen = len - end;
  std::string length;
  std::string coding;
  if (header_value(head, "Content-Length", &length)) {
    char* stop = nullptr;
    errno = 0;
    unsigned long long v = strtoull(length.c_str(), &stop, 10);
    if (!length.empty() && length[0] >= '0' && length[0] <= '9' && stop && *stop == '\0' && errno == 0) {
      plan.body_known = true;
      plan.body_left = v > seen ? v - seen : 0;
    }
  } else if (!header_value(head, "Transfer-Encoding", &coding)) {
    plan.body_known = true; /* no body */
  }
  return plan;
}

std::string zsoap_refusal_answer(bool rest, const std::string& extra_headers) {
  std::string body;
  const char* type;
  if (rest) {
    body = zsoap_rest_error_text(503, -1, nullptr, k_refusal_text);
    type = REST_ERROR_TYPE;
  } else {
    body = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                       "<SOAP-ENV:Body><SOAP-ENV:Fault><faultcode>SOAP-ENV:Client</faultcode>"
                       "<faultstring>") + k_refusal_text +
           "</faultstring></SOAP-ENV:Fault></SOAP-ENV:Body></SOAP-ENV:Envelope>\r\n";
    type = "text/xml; charset=utf-8";
  }
  std::string head = "HTTP/1.1 503 Service Unavailable\r\nContent-Type: " + std::string(type) +
                     "\r\nContent-Length: " + std::to_string(body.size()) +
                     "\r\nRetry-After: " ZNS_RETRY_AFTER_SECONDS "\r\nConnection: close\r\n" +
                     extra_headers + "\r\n";
  return head + body;
}

soap_refusals* zsoap_refusals_create(soap_server* server) {
  soap_refusals* list = new (std::nothrow) soap_refusals;
  if (list) list->server = server;
  return list;
}

void zsoap_refusals_destroy(soap_refusals* list) {
  if (!list) return;
  for (refusal& r : list->items) refusal_close(r);
  delete list;
}

size_t zsoap_refusals_pending(const soap_refusals* list) { return list ? list->items.size() : 0; }

bool zsoap_refuse_later(soap_refusals* list, struct soap* soap, unsigned rid) {
  if (!list || !soap_valid_socket(soap->socket) || list->items.size() >= k_most_refusals) return false;
  int fd = soap->socket;
  if (vqos_socket_make_nonblocking(fd) != 0) return false;
  refusal r;
  r.fd = fd;
  r.rid = rid;
  long long now = now_ms();
  r.head_deadline = now + k_head_ms;
  r.deadline = now + k_total_ms;
  const soap_config* cfg = list->server ? list->server->config : nullptr;
  if (cfg && cfg->ssl) {
    r.ssl = soap->ctx ? SSL_new(soap->ctx) : nullptr;
    if (!r.ssl || SSL_set_fd(r.ssl, fd) != 1) {
      if (r.ssl) SSL_free(r.ssl);
      return false;
    }
    SSL_set_accept_state(r.ssl);
    r.state = r_handshake;
  }
  try {
    list->items.push_back(std::move(r));
  } catch (const std::bad_alloc&) {
    if (r.ssl) SSL_free(r.ssl);
    return false;
  }
  soap->socket = SOAP_INVALID_SOCKET; /* the list's now */
  refusal_step(list, list->items.back(), now);
  if (list->items.back().state == r_closed) list->items.pop_back();
  return true;
}

bool zsoap_refusals_wait(soap_refusals* list, int listen_fd, int timeout_ms) {
  std::vector<vqos_poll_entry> fds;
  long long now = now_ms();
  long long wake = now + timeout_ms;
  if (list) {
    for (const refusal& r : list->items) {
      fds.push_back({r.fd, r.events, 0});
      long long due = r.state == r_head ? std::min(r.head_deadline, r.deadline) : r.deadline;
      if (due < wake) wake = due;
    }
  }
  if (listen_fd >= 0) fds.push_back({listen_fd, VQOS_POLL_IN, 0});
  int wait = wake > now ? static_cast<int>(wake - now) : 0;
  int ready = vqos_poll(fds.data(), fds.size(), wait);
  bool listen_ready = listen_fd < 0;
  if (ready < 0) return true; /* the accept sees what went wrong */
  now = now_ms();
  if (list) {
    for (size_t i = 0; i < list->items.size(); i++) {
      refusal& r = list->items[i];
      /* a refusal whose socket is ready, or whose time ran out, moves on */
      long long due = r.state == r_head ? std::min(r.head_deadline, r.deadline) : r.deadline;
      if (fds[i].revents != 0 || now >= due) refusal_step(list, r, now);
    }
    size_t kept = 0;
    for (size_t i = 0; i < list->items.size(); i++)
      if (list->items[i].state != r_closed) list->items[kept++] = std::move(list->items[i]);
    list->items.erase(list->items.begin() + static_cast<long>(kept), list->items.end());
  }
  if (listen_fd >= 0 && fds.back().revents != 0) listen_ready = true;
  return listen_ready;
}
