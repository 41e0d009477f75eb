/*
** The trace hook and packet logger of a connection, and the small routines
** the other parts of the front end share. The stock engine has no hook of
** its own for packets, so the packet logger wraps the context's send and
** receive calls; the trace logger gets the lines this server writes itself.
** The same wrappers do a connection's waiting: its socket blocks, and each
** read or send (or TLS record call) waits in its own call, bounded by
** SO_RCVTIMEO and SO_SNDTIMEO as the engine's time-outs and the request's
** deadline give them, where the engine's calls would select first.
*/
#include "soap_util.h"

#include <ctype.h>
#include <errno.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <atomic>
#include <string>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include "http_input.h"
#include "logcore.h"
#include "os_file.h"
#include "os_net.h"
#include "rest_port.h"
#include "soap_conn.h"
#include "soap_dispatch.h"
#include "soap_loop.h"
#include "stdsoap2.h"
#include "zns_path.h"

namespace {

/* The engine's own send and receive calls, taken from the first context
** that gets the packet logger (every context starts with the same). */
std::atomic<int (*)(struct soap*, const char*, size_t)> g_send{nullptr};
std::atomic<size_t (*)(struct soap*, char*, size_t)> g_recv{nullptr};

/* Headers whose values are credentials: the packet logger writes "****"
** in their place. The first two keep their scheme word ("Basic ") shown. */
const char* const k_secret_headers[] = {"authorization", "proxy-authorization", "cookie",
                                        "set-cookie",    "x-api-key",           "x-auth-token"};
constexpr int k_secret_count = sizeof k_secret_headers / sizeof k_secret_headers[0];
constexpr int k_scheme_shown = 2;
const char k_basic[] = "basic ";
constexpr int k_basic_len = sizeof k_basic - 1;
/* States of zsoap_packet_mask. 0 is the start of a line; from k_name on, a
** header name being matched: the bits (mask << 5) are the secret headers
** that its bytes so far match, the low 5 bits how many bytes matched. */
enum {
  k_after_colon = 100,       /* a value that shows its scheme word */
  k_after_colon_plain = 101, /* a value masked whole */
  k_scheme = 110,
  k_masked = 120,
  k_other_line = 200,
  k_after_cr = 300,
  k_name = 1 << 20
};
constexpr int k_all_secrets = (1 << k_secret_count) - 1;

/* The state after one byte of a header name (st is 0 or a k_name state). */
int name_step(int st, char c) {
  int mask = st == 0 ? k_all_secrets : (st - k_name) >> 5;
  int pos = st == 0 ? 0 : (st - k_name) & 31;
  if (c == '\n') return 0;
  if (c == ':') {
    for (int i = 0; i < k_secret_count; i++)
      if ((mask & (1 << i)) && strlen(k_secret_headers[i]) == static_cast<size_t>(pos))
        return i < k_scheme_shown ? k_after_colon : k_after_colon_plain;
    return k_other_line;
  }
  int lc = tolower(static_cast<unsigned char>(c));
  int next = 0;
  for (int i = 0; i < k_secret_count; i++)
    if ((mask & (1 << i)) && static_cast<size_t>(pos) < strlen(k_secret_headers[i]) &&
        k_secret_headers[i][pos] == lc)
      next |= 1 << i;
  return next == 0 ? k_other_line : k_name + (next << 5) + pos + 1;
}

/* The end of a line inside a value. */
int line_end(char c) { return c == '\n' ? 0 : k_after_cr; }

/* Logs one packet of the connection with the packet logger. */
void log_packet(request_ctx* ctx, const char* data, size_t len, int* state) {
  vq_logger* logger = ctx && ctx->server ? ctx->server->packet_log : nullptr;
  if (logger == nullptr || len < 2) return;
  char* text = static_cast<char*>(malloc(len * 2 + 16));
  if (text == nullptr) {
    log_message("rid:%u; failed to allocate %d Bytes for gSOAP log message", ctx->rid,
                static_cast<int>(len));
    return;
  }
  zsoap_packet_mask(data, len, state, text);
  vq_log_write(logger, 2, __FILE__, __LINE__, "rid:%u;   [GSOAP]   %s", ctx->rid, text);
  vq_log_write(logger, 2, __FILE__, __LINE__, "rid:%u;   [GSOAP]   ---------------", ctx->rid);
  free(text);
}

/* The wait of a read past its request's deadline, in us. */
constexpr long long k_late_read_us = 1000;
/* The largest buffer of bytes read ahead that a connection keeps once it is
** empty; a larger one (a large body's) is freed. */
constexpr size_t k_kept_buffer = 256 * 1024;

long long now_ms() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

/* A time-out of the engine (seconds; negative: us; 0: none) in us. */
long long engine_us(int timeout) {
  return timeout > 0 ? timeout * 1000000LL : -static_cast<long long>(timeout);
}

long long now_us() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

/* Gives the socket a kernel time-out (VQOS_RECEIVE_TIMEOUT,
** VQOS_SEND_TIMEOUT) of us (0: none) unless it has it already. */
bool set_kernel_timeout(int fd, int option, long long us, long long* current) {
  if (*current == us) return true;
  if (vqos_socket_timeout(fd, option, us) != 0) return false;
  *current = us;
  return true;
}

/* The socket of a connection, made blocking at its first read or send:
** each read or send then waits in its call, bounded by the kernel's
** time-outs, instead of in a select or poll before a call that does not
** wait; with TLS, the record layer's calls do the same. -1 without a
** socket, on streams, or when the socket stays as the engine set it (its
** own calls take it then). */
int kernel_socket(struct soap* soap, request_ctx* ctx) {
  if (!soap_valid_socket(soap->socket) || soap->is || soap->os) return -1;
  int fd = soap->socket;
  if (ctx->kernel_sock == fd + 1) return fd;
  /* the engine's own time-outs from the start, so that no call waits
  ** without them */
  long long rcv_us = -1, snd_us = -1;
  if (!set_kernel_timeout(fd, VQOS_RECEIVE_TIMEOUT, engine_us(soap->recv_timeout), &rcv_us) ||
      !set_kernel_timeout(fd, VQOS_SEND_TIMEOUT, engine_us(soap->send_timeout), &snd_us))
    return -1;
  if (vqos_socket_make_blocking(fd) != 0) return -1;
  ctx->kernel_sock = fd + 1;
  ctx->sock_rcv_us = rcv_us;
  ctx->sock_snd_us = snd_us;
  return fd;
}

/* The SO_RCVTIMEO for a read that may wait wait_us (0: without end). A
** time-out already set stays while it is no longer than the wait and not
** far shorter, so that kept-alive requests with the same limits set
** nothing; a new one is three quarters of the wait. A read that it ends
** before its limits waits on. */
bool set_read_window(int fd, request_ctx* ctx, long long wait_us) {
  long long set = ctx->sock_rcv_us;
  if (wait_us == 0) return set_kernel_timeout(fd, VQOS_RECEIVE_TIMEOUT, 0, &ctx->sock_rcv_us);
  if (set > 0 && set <= wait_us && set * 16 >= wait_us) return true;
  long long window = wait_us > 4 * k_late_read_us ? wait_us / 4 * 3 : wait_us;
  return set_kernel_timeout(fd, VQOS_RECEIVE_TIMEOUT, window, &ctx->sock_rcv_us);
}

/* What one read or send call did when it moved no bytes. */
enum call_outcome : ssize_t {
  k_waited_read = -1,  /* a wait for input ended (its time-out, a signal) */
  k_waited_write = -2, /* a wait for room to send ended */
  k_failed = -3,       /* an error: errnum is set (0 for one of the TLS layer) */
};

/* The outcome of a record-layer call that returned rc <= 0 (0 for the
** peer's close of the TLS session); sys is errno right after the call,
** waited the outcome of a wait of the call's own direction that ended. */
ssize_t tls_outcome(struct soap* soap, int rc, int sys, ssize_t waited) {
  int err = SSL_get_error(soap->ssl, rc);
  if (err == SSL_ERROR_ZERO_RETURN) return 0;
  if (err == SSL_ERROR_WANT_READ) return k_waited_read;
  if (err == SSL_ERROR_WANT_WRITE) return k_waited_write;
  if (err == SSL_ERROR_SYSCALL && (sys == EAGAIN || sys == EWOULDBLOCK || sys == EINTR))
    return waited;
  soap->errnum = err == SSL_ERROR_SYSCALL ? sys : 0;
  return k_failed;
}

/* One read call: the bytes (0 at the end of the input), or an outcome. */
ssize_t read_call(struct soap* soap, int fd, char* data, size_t len) {
  if (soap->ssl) {
    ERR_clear_error();
    int n = SSL_read(soap->ssl, data, len > INT_MAX ? INT_MAX : static_cast<int>(len));
    return n > 0 ? n : tls_outcome(soap, n, errno, k_waited_read);
  }
  ssize_t n = vqos_recv(fd, data, len, soap->socket_flags);
  if (n >= 0) return n;
  if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) return k_waited_read;
  soap->errnum = errno;
  return k_failed;
}

/* One send call: the bytes sent, or an outcome. */
ssize_t send_call(struct soap* soap, int fd, const char* data, size_t len) {
  if (soap->ssl) {
    ERR_clear_error();
    int n = SSL_write(soap->ssl, data, len > INT_MAX ? INT_MAX : static_cast<int>(len));
    return n > 0 ? n : tls_outcome(soap, n, errno, k_waited_write);
  }
  ssize_t n = vqos_send(fd, data, len, soap->socket_flags);
  if (n > 0) return n;
  if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return k_waited_write;
  soap->errnum = n < 0 ? errno : 0;
  return k_failed;
}

/* The least rate a client must keep while a body is read or an answer is
** sent (bytes a second; 0: none), and the window over which it is judged. */
int min_rate(const request_ctx* ctx) {
  return ctx->server != nullptr && ctx->server->config != nullptr ? ctx->server->config->min_rate : 0;
}
constexpr long long k_rate_window_ms = 5000;

/* Judges the read window at now (ms): true, with too_slow set, when the
** bytes of a window that has run its length fall short of the rate; a
** window that kept the rate starts the next. */
bool read_too_slow(request_ctx* ctx, long long now) {
  if (ctx->rate_window_ms == 0 || now - ctx->rate_window_ms < k_rate_window_ms) return false;
  unsigned long long need =
      static_cast<unsigned long long>(min_rate(ctx)) * static_cast<unsigned long long>(now - ctx->rate_window_ms) / 1000;
  if (ctx->rate_window_bytes < need) {
    ctx->too_slow = 1;
    return true;
  }
  ctx->rate_window_ms = now;
  ctx->rate_window_bytes = 0;
  return false;
}

/* One read of the connection: what has arrived, else a wait within the
** engine's read time-out, the request's deadline (past the deadline, only
** for what arrives at once) and the end of the read window. 0 at the end of
** the input, on an error (errnum set), at a time-out (errnum 0) and when the
** window fell short of the rate (too_slow set), as the engine's read. */
size_t sock_recv(struct soap* soap, request_ctx* ctx, int fd, char* data, size_t len) {
  long long limit_us = engine_us(soap->recv_timeout);
  long long start_us = now_us();
  long long now = start_us;
  for (;;) {
    long long wait_us = limit_us != 0 ? start_us + limit_us - now : 0;
    if (ctx->read_deadline != 0) {
      long long left_us = ctx->read_deadline * 1000 - now;
      if (left_us < k_late_read_us) left_us = k_late_read_us;
      if (wait_us == 0 || left_us < wait_us) wait_us = left_us;
    }
    if (ctx->rate_window_ms != 0) {
      long long left_us = (ctx->rate_window_ms + k_rate_window_ms) * 1000 - now;
      if (left_us < k_late_read_us) left_us = k_late_read_us;
      if (wait_us == 0 || left_us < wait_us) wait_us = left_us;
    }
    if (!set_read_window(fd, ctx, wait_us)) {
      soap->errnum = errno;
      return 0;
    }
    ssize_t n = read_call(soap, fd, data, len);
    if (n > 0) {
      ctx->rate_window_bytes += static_cast<unsigned long long>(n);
      if (read_too_slow(ctx, now_ms())) break;
      return static_cast<size_t>(n);
    }
    if (n == 0 || n == k_failed) return 0;
    /* a wait that ended before the limits goes on */
    now = now_us();
    if (read_too_slow(ctx, now / 1000)) break;
    if (limit_us != 0 && now - start_us >= limit_us) break;
    if (ctx->read_deadline != 0 && now >= ctx->read_deadline * 1000) break;
  }
  soap->errnum = 0;
  return 0;
}

/* The bytes written to the connection's socket (by the record layer with
** TLS). */
unsigned long long written_bytes(struct soap* soap, const request_ctx* ctx) {
  if (!soap->ssl) return ctx->wire_sent;
  BIO* bio = SSL_get_wbio(soap->ssl);
  return bio != nullptr ? BIO_number_written(bio) : 0;
}

/* The bytes of the connection the client has acknowledged: those written
** to the socket less those still in its send queue. */
unsigned long long acked_bytes(struct soap* soap, request_ctx* ctx, int fd) {
  unsigned long long written = written_bytes(soap, ctx);
  int queued = 0;
  if (vqos_socket_unsent(fd, &queued) != 0 || queued < 0) queued = 0;
  unsigned long long q = static_cast<unsigned long long>(queued);
  return written > q ? written - q : 0;
}

/* Judges the answer's send window after a wait for room ended: true when a
** window of its length passed in which the client acknowledged fewer bytes
** than the rate asks; a window that kept the rate starts the next. */
bool send_too_slow(struct soap* soap, request_ctx* ctx, int fd, long long window_ms) {
  long long now = now_ms();
  long long elapsed = now - ctx->snd_window_ms;
  if (elapsed < window_ms) return false;
  unsigned long long acked = acked_bytes(soap, ctx, fd);
  unsigned long long moved = acked > ctx->snd_window_base ? acked - ctx->snd_window_base : 0;
  unsigned long long need =
      static_cast<unsigned long long>(min_rate(ctx)) * static_cast<unsigned long long>(elapsed) / 1000;
  if (moved < need) return true;
  ctx->snd_window_ms = now;
  ctx->snd_window_base = acked;
  return false;
}

/* Sends all of data. Without a least rate, no call waits longer than the
** engine's send time-out for room (one with TLS that must read first waits
** on within it); with one, the waits last the rate's window (or the send
** time-out when that is shorter) and the answer goes on while the client
** acknowledges the rate over each window since the answer began. SOAP_EOF
** on an error (errnum set) or at a time-out or a shortfall (errnum 0), as
** the engine's send. */
int sock_send(struct soap* soap, request_ctx* ctx, int fd, const char* data, size_t len) {
  long long limit_us = engine_us(soap->send_timeout);
  int rate = min_rate(ctx);
  long long window_ms = k_rate_window_ms;
  if (limit_us != 0 && limit_us < window_ms * 1000) window_ms = limit_us / 1000 > 0 ? limit_us / 1000 : 1;
  long long wait_us = rate > 0 ? window_ms * 1000 : limit_us;
  if (!set_kernel_timeout(fd, VQOS_SEND_TIMEOUT, wait_us, &ctx->sock_snd_us)) {
    soap->errnum = errno;
    return SOAP_EOF;
  }
  if (rate > 0 && ctx->snd_window_ms == 0) {
    /* the answer's first bytes: its window counts from here */
    ctx->snd_window_ms = now_ms();
    ctx->snd_window_base = written_bytes(soap, ctx);
  }
  long long moved_us = soap->ssl ? now_us() : 0;
  while (len > 0) {
    ssize_t n = send_call(soap, fd, data, len);
    if (n > 0) {
      data += n;
      len -= static_cast<size_t>(n);
      if (!soap->ssl) ctx->wire_sent += static_cast<unsigned long long>(n);
      if (soap->ssl) moved_us = now_us();
      /* a call that waited its time-out for room returns what it moved */
      if (rate == 0 || len == 0 || !send_too_slow(soap, ctx, fd, window_ms)) continue;
    } else {
      if (n == k_failed) return SOAP_EOF;
      if (errno == EINTR) continue;
      if (rate > 0 && !send_too_slow(soap, ctx, fd, window_ms)) continue;
    }
    if (rate > 0) {
      log_message("rid:%u; answer taken slower than %d bytes/s; connection closed", ctx->rid, rate);
      ctx->too_slow = 1;
      break;
    }
    if (n == k_waited_read && (limit_us == 0 || now_us() - moved_us < limit_us)) continue;
    break;
  }
  if (len == 0) return SOAP_OK;
  soap->errnum = 0;
  return SOAP_EOF;
}

int conn_send(struct soap* soap, const char* data, size_t len) {
  request_ctx* ctx = soap_request_ctx(soap);
  if (ctx == nullptr) return g_send.load()(soap, data, len);
  log_packet(ctx, data, len, &ctx->packet_out_state);
  int fd = kernel_socket(soap, ctx);
  int rc = fd >= 0 ? sock_send(soap, ctx, fd, data, len) : g_send.load()(soap, data, len);
  if (rc == SOAP_OK) {
    ctx->sent_bytes += len;
    ctx->conn_sent_bytes += len;
  } else {
    ctx->send_failed = 1;
  }
  return rc;
}

/* Reads what the connection brings: first the bytes kept for the next
** request, then the socket (or stream) within the current deadline. 0 at
** the end of the input, on an error, at a time-out and when the body came
** slower than the least rate; the last two end the request. */
size_t raw_read(struct soap* soap, request_ctx* ctx, char* data, size_t len) {
  if (ctx->ahead_pos < ctx->ahead_len) {
    size_t n = ctx->ahead_len - ctx->ahead_pos < len ? ctx->ahead_len - ctx->ahead_pos : len;
    memcpy(data, ctx->ahead + ctx->ahead_pos, n);
    ctx->ahead_pos += n;
    return n;
  }
  if (ctx->timed_out) return 0; /* the request has ended */
  size_t n = 0;
  int fd = kernel_socket(soap, ctx);
  if (fd >= 0) {
    n = sock_recv(soap, ctx, fd, data, len);
  } else {
    int timeout = soap->recv_timeout;
    if (ctx->read_deadline != 0) {
      /* past the deadline a read takes only what arrives at once, so that
      ** a connection that waited for a task still has its request */
      long long left_us = (ctx->read_deadline - now_ms()) * 1000;
      if (left_us < k_late_read_us) left_us = k_late_read_us;
      /* the engine takes a negative time-out as microseconds */
      long long cur_us = timeout > 0 ? timeout * 1000000LL : -static_cast<long long>(timeout);
      if (cur_us == 0 || left_us < cur_us)
        soap->recv_timeout = left_us <= INT_MAX ? -static_cast<int>(left_us)
                                                : static_cast<int>(left_us / 1000000);
    }
    n = g_recv.load()(soap, data, len);
    soap->recv_timeout = timeout;
  }
  if (ctx->too_slow) {
    log_message("rid:%u; request body arrives slower than %d bytes/s; connection closed", ctx->rid,
                min_rate(ctx));
    ctx->timed_out = 1;
    return 0;
  }
  if (n == 0 && ctx->read_deadline != 0 && now_ms() >= ctx->read_deadline) ctx->timed_out = 1;
  if (n > 0) log_packet(ctx, data, n, &ctx->packet_in_state);
  return n;
}

/* Puts n bytes back in front of those kept for the next request; false
** when out of memory (the bytes are lost). */
bool raw_unread(request_ctx* ctx, const char* data, size_t n) {
  if (n == 0) return true;
  if (ctx->ahead_pos >= n) {
    ctx->ahead_pos -= n;
    memcpy(ctx->ahead + ctx->ahead_pos, data, n);
    return true;
  }
  size_t rest = ctx->ahead_len - ctx->ahead_pos;
  size_t need = n + rest;
  if (need > ctx->ahead_cap) {
    size_t cap = ctx->ahead_cap * 2 > need ? ctx->ahead_cap * 2 : need;
    char* grown = static_cast<char*>(malloc(cap));
    if (grown == nullptr) return false;
    if (rest > 0) memcpy(grown + n, ctx->ahead + ctx->ahead_pos, rest);
    free(ctx->ahead);
    ctx->ahead = grown;
    ctx->ahead_cap = cap;
  } else if (rest > 0) {
    memmove(ctx->ahead + n, ctx->ahead + ctx->ahead_pos, rest);
  }
  memcpy(ctx->ahead, data, n);
  ctx->ahead_pos = 0;
  ctx->ahead_len = need;
  return true;
}

/* Ends the request's input where its framing broke: the engine reads its
** end, and the request is answered with status and the connection closed. */
void refuse_input(struct soap* soap, request_ctx* ctx, int status) {
  if (ctx->framing_status == 0) ctx->framing_status = status;
  ctx->read_phase = REQ_DONE;
  soap->keep_alive = 0;
}

/* The head scan's line bounds are the engine's line buffers: a longer line
** would fail in the engine instead of being refused with its status */
static_assert(HTTP_REQUEST_LINE_MAX <= SOAP_TMPLEN - 2 && HTTP_HEADER_LINE_MAX <= SOAP_HDRLEN - 2,
              "a head line the scan lets through must fit the engine's buffer");

/* The reads of a request's head: no byte past the empty line that ends it
** goes to the engine (those wait for the body or the next request), and
** empty lines before the request line are passed over. */
size_t recv_head(struct soap* soap, request_ctx* ctx, char* data, size_t len) {
  for (;;) {
    if (ctx->head_too_long && ctx->ahead_pos >= ctx->ahead_len) {
      log_message("rid:%u; request head longer than the server takes; answered 431 and closed",
                  ctx->rid);
      refuse_input(soap, ctx, 431);
      return 0;
    }
    size_t n = raw_read(soap, ctx, data, len);
    if (n == 0) return 0;
    size_t lead = 0;
    size_t used = http_head_scan_bytes(&ctx->head, data, n, &lead);
    if (ctx->head.result == HTTP_INPUT_BAD) {
      refuse_input(soap, ctx, ctx->head.status);
      return 0;
    }
    if (ctx->head.result == HTTP_INPUT_DONE) {
      ctx->read_phase = REQ_HEAD_END;
      if (!raw_unread(ctx, data + used, n - used)) refuse_input(soap, ctx, 500);
    }
    if (lead > 0) memmove(data, data + lead, used - lead);
    if (used > lead) return used - lead;
  }
}

/* The body of a request that expects "100 Continue" is about to be read:
** once an answer went out it is not wanted (the connection closes after
** that answer); else the request's head logs in first, and only a head
** that does gets the interim answer; one that does not is answered 401
** before the client sends its body. */
void continue_or_refuse(struct soap* soap, request_ctx* ctx) {
  if (ctx->sent_bytes > 0) {
    ctx->body_unread = 1;
    ctx->read_phase = REQ_DONE;
    soap->keep_alive = 0;
    return;
  }
  zsoap_authenticate(soap, ctx);
  if (ctx->auth_user == nullptr) {
    log_message("rid:%u; the request's head does not log in; answered 401 before its body", ctx->rid);
    ctx->body_unread = 1;
    refuse_input(soap, ctx, 401);
    return;
  }
  /* the interim answer is no part of the request's own */
  unsigned long long before = ctx->sent_bytes;
  if (conn_send(soap, http_continue_line, strlen(http_continue_line)) != SOAP_OK) {
    ctx->read_phase = REQ_DONE;
    soap->keep_alive = 0;
    return;
  }
  ctx->sent_bytes = before;
  ctx->continue_sent = 1;
}

/* The body begins: its deadline, its read window, and how it ends (at its
** Content-Length, at its last chunk, or at once without either). */
void body_enter(struct soap* soap, request_ctx* ctx) {
  if (ctx->read_phase != REQ_HEAD_END) return;
  ctx->read_phase = REQ_BODY;
  const soap_config* cfg = ctx->server != nullptr ? ctx->server->config : nullptr;
  int body_timeout = cfg != nullptr ? cfg->body_timeout : 0;
  long long now = now_ms();
  ctx->read_deadline = body_timeout > 0 ? now + body_timeout * 1000LL : 0;
  if (min_rate(ctx) > 0) {
    ctx->rate_window_ms = now;
    ctx->rate_window_bytes = 0;
  }
  ctx->chunks = http_chunks{};
  ctx->chunked_read = 0;
  if (ctx->body_chunked) {
    ctx->body_left = 0;
  } else {
    ctx->body_left = ctx->length_given ? ctx->content_length : 0;
    if (ctx->body_left == 0) ctx->read_phase = REQ_DONE;
  }
  /* an envelope holds XML characters only; REST bodies and attachments are
  ** their readers' to judge. The markup of every body the engine may read
  ** as XML (attachments and all) is counted against its bounds. */
  bool soap_body = soap->status == SOAP_POST && !zsoap_rest_prefixed(soap->path);
  ctx->xml_check = soap_body && !(soap->imode & (SOAP_ENC_DIME | SOAP_ENC_MIME));
  ctx->xml = xml_char_scan{};
  ctx->markup_check = soap_body;
  ctx->markup = xml_markup_scan{};
  if (ctx->expect_continue && !ctx->continue_sent && ctx->read_phase == REQ_BODY)
    continue_or_refuse(soap, ctx);
}

/* The fault text of a body past a markup bound, as the refusal names it. */
void markup_refusal(request_ctx* ctx, const xml_markup_limits* limits) {
  const char* what = "";
  const char* key = "";
  unsigned long bound = 0;
  switch (ctx->markup.refused) {
    case XML_MARKUP_ATTRIBUTES:
      what = "An element of the request holds more than %lu attributes (%s)";
      key = "ZMSERVER/SOAP/XML_ATTRIBUTES";
      bound = limits->attributes;
      break;
    case XML_MARKUP_NAMESPACES:
      what = "An element of the request declares more than %lu namespaces (%s)";
      key = "ZMSERVER/SOAP/XML_NAMESPACES";
      bound = limits->namespaces;
      break;
    case XML_MARKUP_ATTRIBUTES_ALL:
      what = "The request holds more than %lu attributes (%s)";
      key = "ZMSERVER/SOAP/XML_ATTRIBUTES_ALL";
      bound = limits->attributes_all;
      break;
    default:
      what = "The request declares more than %lu namespaces (%s)";
      key = "ZMSERVER/SOAP/XML_NAMESPACES_ALL";
      bound = limits->namespaces_all;
      break;
  }
  snprintf(ctx->refusal, sizeof ctx->refusal, what, bound, key);
}

/* The markup bounds of the connection's server. */
xml_markup_limits markup_limits(const request_ctx* ctx) {
  const soap_config* cfg = ctx->server != nullptr ? ctx->server->config : nullptr;
  int attributes = cfg ? cfg->xml_attributes : static_cast<int>(SOAP_DEFAULT_XML_ATTRIBUTES);
  int namespaces = cfg ? cfg->xml_namespaces : static_cast<int>(SOAP_DEFAULT_XML_NAMESPACES);
  int attributes_all = cfg ? cfg->xml_attributes_all : static_cast<int>(SOAP_DEFAULT_XML_ATTRIBUTES_ALL);
  int namespaces_all = cfg ? cfg->xml_namespaces_all : static_cast<int>(SOAP_DEFAULT_XML_NAMESPACES_ALL);
  xml_markup_limits limits;
  limits.attributes = static_cast<unsigned long>(attributes);
  limits.namespaces = static_cast<unsigned long>(namespaces);
  limits.attributes_all = static_cast<unsigned long>(attributes_all);
  limits.namespaces_all = static_cast<unsigned long>(namespaces_all);
  return limits;
}

/* The reads of a body: its bytes and then its end, whatever follows it. */
size_t recv_body(struct soap* soap, request_ctx* ctx, char* data, size_t len) {
  size_t out = 0;
  if (!ctx->body_chunked) {
    if (ctx->read_phase != REQ_BODY || ctx->body_left == 0) {
      ctx->read_past_end = 1;
      return 0;
    }
    if (len > ctx->body_left) len = static_cast<size_t>(ctx->body_left);
    out = raw_read(soap, ctx, data, len);
    ctx->body_left -= out;
    if (ctx->body_left == 0) ctx->read_phase = REQ_DONE;
  } else {
    while (out == 0 && ctx->read_phase == REQ_BODY) {
      size_t n = raw_read(soap, ctx, data, len);
      if (n == 0) return 0;
      size_t used = 0;
      out = http_chunks_decode(&ctx->chunks, data, n, &used);
      if (ctx->chunks.result == HTTP_INPUT_BAD) {
        refuse_input(soap, ctx, 400);
        return 0;
      }
      /* a chunked envelope has no length to refuse at its head: it is
      ** refused once what came of it passes the message limit (REST reads
      ** its bodies to their end and answers their limit itself) */
      ctx->chunked_read += out;
      if (ctx->markup_check && soap->recv_maxlength > 0 && ctx->chunked_read > soap->recv_maxlength) {
        log_message("rid:%u; a chunked body passes the limit of %llu bytes; answered 413 and closed", ctx->rid,
                    static_cast<unsigned long long>(soap->recv_maxlength));
        refuse_input(soap, ctx, 413);
        return 0;
      }
      if (ctx->chunks.result == HTTP_INPUT_DONE) {
        ctx->read_phase = REQ_DONE;
        if (!raw_unread(ctx, data + used, n - used)) soap->keep_alive = 0;
      }
    }
  }
  if (ctx->xml_check && out > 0 && xml_char_scan_bytes(&ctx->xml, data, out) < out) {
    log_message("rid:%u; the request holds a character that XML cannot hold", ctx->rid);
    refuse_input(soap, ctx, 400);
    return 0;
  }
  if (ctx->markup_check && out > 0) {
    /* before the engine reads any of these bytes */
    xml_markup_limits limits = markup_limits(ctx);
    if (xml_markup_scan_bytes(&ctx->markup, &limits, data, out) < out) {
      markup_refusal(ctx, &limits);
      log_message("rid:%u; request refused: %s", ctx->rid, ctx->refusal);
      refuse_input(soap, ctx, 400);
      return 0;
    }
  }
  return out;
}

/* The engine's reads of a connection: one request's head, then its body,
** then nothing until the next request begins. */
size_t conn_recv(struct soap* soap, char* data, size_t len) {
  request_ctx* ctx = soap_request_ctx(soap);
  if (ctx == nullptr) return g_recv.load()(soap, data, len);
  switch (ctx->read_phase) {
    case REQ_HEAD:
      return recv_head(soap, ctx, data, len);
    case REQ_HEAD_END:
      body_enter(soap, ctx);
      return recv_body(soap, ctx, data, len);
    case REQ_BODY:
      return recv_body(soap, ctx, data, len);
    default:
      ctx->read_past_end = 1;
      return 0;
  }
}

/* Most bytes of a body that the end of its request reads and passes over;
** a longer rest ends the connection instead. */
constexpr unsigned long long k_drain_most = 64 * 1024;

}  // namespace

request_ctx* soap_request_ctx(struct soap* soap) {
  return soap ? static_cast<request_ctx*>(soap->user) : nullptr;
}

unsigned zsoap_rid(struct soap* soap) {
  request_ctx* ctx = soap_request_ctx(soap);
  return ctx ? ctx->rid : 0;
}

void zsoap_trace_hook(struct soap* soap, const char* format, ...) {
  request_ctx* ctx = soap_request_ctx(soap);
  if (!ctx || !ctx->trace || !format || !*format) return;
  char line[1024];
  va_list ap;
  va_start(ap, format);
  vsnprintf(line, sizeof line, format, ap);
  va_end(ap);
  ctx->trace(ctx, line);
}

void zsoap_trace_line(request_ctx* ctx, const char* line) {
  vq_logger* logger = ctx && ctx->server ? ctx->server->trace_log : nullptr;
  if (logger == nullptr || line == nullptr) return;
  std::string text(line);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  vq_log_write(logger, 2, __FILE__, __LINE__, "rid:%u;   [GSOAP]   %s", ctx->rid, text.c_str());
}

void zsoap_trace_attach(struct soap* soap, request_ctx* ctx) {
  soap_server* server = ctx->server;
  if (server != nullptr)
    ctx->trace = server->trace_log || server->packet_log ? zsoap_trace_line : nullptr;
  if (soap->fsend == conn_send) return;
  int (*no_send)(struct soap*, const char*, size_t) = nullptr;
  g_send.compare_exchange_strong(no_send, soap->fsend);
  size_t (*no_recv)(struct soap*, char*, size_t) = nullptr;
  g_recv.compare_exchange_strong(no_recv, soap->frecv);
  soap->fsend = conn_send;
  soap->frecv = conn_recv;
}

void zsoap_request_begin(struct soap* soap, int header_timeout) {
  request_ctx* ctx = soap_request_ctx(soap);
  if (ctx == nullptr) return;
  ctx->sent_bytes = 0;
  ctx->timed_out = 0;
  ctx->too_slow = 0;
  ctx->read_phase = REQ_HEAD;
  ctx->head = http_head_scan{};
  ctx->body_chunked = 0;
  ctx->length_given = 0;
  ctx->content_length = ctx->body_left = 0;
  ctx->te_seen = ctx->auth_seen = 0;
  ctx->origin = nullptr;
  ctx->framing_status = 0;
  ctx->refusal[0] = '\0';
  ctx->read_past_end = 0;
  ctx->send_failed = 0;
  ctx->xml_check = 0;
  ctx->markup_check = 0;
  ctx->expect_continue = 0;
  ctx->continue_sent = ctx->pre_continue;
  ctx->pre_continue = 0;
  ctx->body_unread = 0;
  /* a large body's buffer goes once it has been read */
  if (ctx->ahead_pos >= ctx->ahead_len && ctx->ahead_cap > k_kept_buffer) {
    free(ctx->ahead);
    ctx->ahead = nullptr;
    ctx->ahead_cap = ctx->ahead_len = ctx->ahead_pos = 0;
  }
  ctx->rate_window_ms = 0;
  ctx->rate_window_bytes = 0;
  ctx->snd_window_ms = 0;
  /* a connection's first request counts from its accept */
  long long from = ctx->accepted_ms != 0 ? ctx->accepted_ms : now_ms();
  ctx->accepted_ms = 0;
  ctx->read_deadline = header_timeout > 0 ? from + header_timeout * 1000LL : 0;
}

void zsoap_request_body_begin(struct soap* soap) {
  request_ctx* ctx = soap_request_ctx(soap);
  if (ctx != nullptr) body_enter(soap, ctx);
}

int zsoap_request_end(struct soap* soap) {
  request_ctx* ctx = soap_request_ctx(soap);
  if (ctx == nullptr) return 1;
  if (ctx->framing_status != 0 || ctx->timed_out || ctx->read_phase == REQ_HEAD || ctx->body_unread)
    return 0;
  body_enter(soap, ctx);
  if (ctx->body_unread) return 0;
  char sink[4096];
  unsigned long long passed = 0;
  while (ctx->read_phase == REQ_BODY && passed <= k_drain_most) {
    size_t n = recv_body(soap, ctx, sink, sizeof sink);
    if (n == 0) break;
    passed += n;
  }
  if (passed > 0)
    log_message("rid:%u; %llu bytes of the body after its request were passed over", ctx->rid, passed);
  return ctx->read_phase == REQ_DONE && ctx->framing_status == 0 && !ctx->timed_out;
}

int zsoap_request_refused(struct soap* soap) {
  request_ctx* ctx = soap_request_ctx(soap);
  return ctx != nullptr ? ctx->framing_status : 0;
}

const char* zsoap_request_refusal(struct soap* soap) {
  request_ctx* ctx = soap_request_ctx(soap);
  return ctx != nullptr && ctx->refusal[0] != '\0' ? ctx->refusal : nullptr;
}

int zsoap_body_chunked(struct soap* soap) {
  request_ctx* ctx = soap_request_ctx(soap);
  return ctx != nullptr && ctx->body_chunked;
}

int zsoap_request_cut(struct soap* soap) {
  request_ctx* ctx = soap_request_ctx(soap);
  return ctx != nullptr && !ctx->body_chunked && ctx->length_given && ctx->read_past_end &&
         !ctx->send_failed && soap->error == SOAP_EOF;
}

int zsoap_send_failed(struct soap* soap) {
  request_ctx* ctx = soap_request_ctx(soap);
  return ctx != nullptr && ctx->send_failed;
}

long long zsoap_clock_ms(void) { return now_ms(); }

int zsoap_input_keep(struct soap* soap, const char* data, size_t len) {
  request_ctx* ctx = soap_request_ctx(soap);
  if (ctx == nullptr) return 0;
  if (len == 0) return 1;
  log_packet(ctx, data, len, &ctx->packet_in_state);
  if (ctx->ahead_pos >= ctx->ahead_len) ctx->ahead_pos = ctx->ahead_len = 0;
  if (ctx->ahead_len + len > ctx->ahead_cap) {
    size_t rest = ctx->ahead_len - ctx->ahead_pos;
    size_t need = rest + len;
    size_t cap = ctx->ahead_cap * 2 > need ? ctx->ahead_cap * 2 : need;
    if (cap < 4096) cap = 4096;
    char* grown = static_cast<char*>(malloc(cap));
    if (grown == nullptr) return 0;
    if (rest > 0) memcpy(grown, ctx->ahead + ctx->ahead_pos, rest);
    free(ctx->ahead);
    ctx->ahead = grown;
    ctx->ahead_cap = cap;
    ctx->ahead_pos = 0;
    ctx->ahead_len = rest;
  }
  memcpy(ctx->ahead + ctx->ahead_len, data, len);
  ctx->ahead_len += len;
  return 1;
}

void zsoap_input_kept(struct soap* soap, const char** data, size_t* len) {
  request_ctx* ctx = soap_request_ctx(soap);
  if (ctx == nullptr || ctx->ahead_pos >= ctx->ahead_len) {
    *data = nullptr;
    *len = 0;
    return;
  }
  *data = ctx->ahead + ctx->ahead_pos;
  *len = ctx->ahead_len - ctx->ahead_pos;
}

unsigned long long zsoap_sent_bytes(struct soap* soap) {
  request_ctx* ctx = soap_request_ctx(soap);
  return ctx != nullptr ? ctx->sent_bytes : 0;
}

void zsoap_packet_mask(const char* data, size_t len, int* state, char* out) {
  int st = *state;
  char* o = out;
  for (size_t i = 0; i < len; i++) {
    char c = data[i];
    if (st == 0 || st >= k_name) {
      *o++ = c;
      st = name_step(st, c);
      continue;
    }
    if (st > k_scheme && st < k_scheme + k_basic_len) {
      /* inside "Basic ": only that scheme name is shown */
      int at = st - k_scheme;
      if (c == '\r' || c == '\n') {
        *o++ = c;
        st = line_end(c);
      } else if (tolower(static_cast<unsigned char>(c)) == k_basic[at]) {
        *o++ = c;
        st++;
        if (st == k_scheme + k_basic_len) {
          memcpy(o, "****", 4);
          o += 4;
          st = k_masked;
        }
      } else {
        memcpy(o, "****", 4);
        o += 4;
        st = k_masked;
      }
      continue;
    }
    switch (st) {
      case k_after_colon:
      case k_after_colon_plain:
        if (c == ' ' || c == '\t') {
          *o++ = c;
        } else if (c == '\r' || c == '\n') {
          *o++ = c;
          st = line_end(c);
        } else if (st == k_after_colon && tolower(static_cast<unsigned char>(c)) == k_basic[0]) {
          *o++ = c;
          st = k_scheme + 1;
        } else {
          memcpy(o, "****", 4);
          o += 4;
          st = k_masked;
        }
        break;
      case k_masked:
        if (c == '\r' || c == '\n') {
          *o++ = c;
          st = line_end(c);
        }
        break;
      case k_after_cr:
        *o++ = c;
        st = c == '\n' ? 0 : k_other_line;
        break;
      default: /* another header or the body */
        *o++ = c;
        if (c == '\n') st = 0;
        break;
    }
  }
  *o = '\0';
  *state = st;
}

const char* socket_error_text(int code) {
  switch (code) {
    case 10053:
      return "the connection has been dropped, possibly due to a timeout on the remote host";
    case 10054:
      return "the connection was reset by the remote host";
    default:
      return "standard socket error code";
  }
}

namespace {

/* A chunked body to its end (the connection's reader decodes the chunks and
** ends the input at the last), through the engine's buffer, into the
** connection's memory; null with the engine's error set on failure. */
char* read_to_end(struct soap* soap, size_t* len) {
  std::string text;
  if (soap->ahead) {
    text.push_back(static_cast<char>(soap->ahead));
    soap->ahead = 0;
  }
  for (;;) {
    if (soap->bufidx < soap->buflen) {
      text.append(soap->buf + soap->bufidx, soap->buflen - soap->bufidx);
      soap->bufidx = soap->buflen;
    }
    if (soap->recv_maxlength > 0 && text.size() > static_cast<size_t>(soap->recv_maxlength)) {
      soap->error = SOAP_LENGTH;
      return nullptr;
    }
    if (soap_recv(soap)) break;
  }
  /* the engine's own count of the message passed the limit: it stopped
  ** handing over the input there, whatever the connection's reader had
  ** decoded, and what came is not the whole body */
  if (soap->error == SOAP_EOM || (soap->recv_maxlength > 0 && soap->count > soap->recv_maxlength)) {
    soap->error = SOAP_LENGTH;
    return nullptr;
  }
  request_ctx* ctx = soap_request_ctx(soap);
  if (ctx != nullptr && ctx->framing_status != 0) {
    /* a chunked body the reader refused at the limit is too long, as one
    ** the engine stopped at */
    soap->error = ctx->framing_status == 413 ? SOAP_LENGTH : ctx->framing_status;
    return nullptr;
  }
  if (ctx == nullptr || ctx->read_phase != REQ_DONE) {
    soap->error = SOAP_EOF; /* the input ended before the last chunk */
    return nullptr;
  }
  soap->error = SOAP_OK;
  char* out = static_cast<char*>(soap_malloc(soap, text.size() + 1));
  if (out == nullptr) {
    soap->error = SOAP_EOM;
    return nullptr;
  }
  memcpy(out, text.data(), text.size());
  out[text.size()] = '\0';
  *len = text.size();
  return out;
}

}  // namespace

int http_read_body(struct soap* soap, char** body, size_t* length) {
  *body = nullptr;
  *length = 0;
  size_t len = 0;
  char* text = nullptr;
  bool chunked = zsoap_body_chunked(soap) != 0;
  ULONG64 announced = soap->length;
  /* A length past the connection's message limit, or one no body can have
  ** (a negative Content-Length reads as one), is refused before anything is
  ** allocated for it: the body reader sizes its buffer by the announced
  ** length. */
  if (announced > static_cast<ULONG64>(INT64_MAX) ||
      (soap->recv_maxlength > 0 && announced > static_cast<ULONG64>(soap->recv_maxlength)))
    return soap->error = SOAP_LENGTH;
  if (chunked) {
    text = read_to_end(soap, &len);
    if (text == nullptr) return soap->error ? soap->error : SOAP_EOM;
  } else if (announced > 0) {
    text = soap_http_get_body(soap, &len);
    if (text == nullptr) return soap->error ? soap->error : SOAP_EOM;
    /* fewer bytes than announced: the input ended early */
    if (len != announced) return soap->error = SOAP_EOF;
  } else {
    text = static_cast<char*>(soap_malloc(soap, 1));
    if (text == nullptr) return SOAP_EOM;
    text[0] = '\0';
  }
  if (soap_end_recv(soap)) return soap->error;
  *body = text;
  *length = len;
  return SOAP_OK;
}

void zsoap_free_copy(struct soap* soap) {
  if (soap == nullptr) return;
  request_ctx* ctx = soap_request_ctx(soap);
  soap->user = nullptr;
  if (ctx != nullptr && ctx->owned) {
    if (ctx->client_counted && ctx->server != nullptr)
      zsoap_conns_release(ctx->server->conns, ctx->client_ip);
    zsoap_loop_forget(ctx->waiting);
    free(ctx->ahead);
    free(ctx);
  }
  soap_destroy(soap);
  soap_end(soap);
  soap_free(soap);
}
