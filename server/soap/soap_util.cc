/*
** The trace hook and packet logger of a connection, and the small routines
** the other parts of the front end share. The stock engine has no hook of
** its own for packets, so the packet logger wraps the context's send and
** receive calls; the trace logger gets the lines this server writes itself.
*/
#include "soap_util.h"

#include <ctype.h>
#include <errno.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>

#include <atomic>
#include <string>

#include "logcore.h"
#include "soap_conn.h"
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

long long now_ms() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

/* Follows the end of the headers through bytes read for a request; the
** bytes after it count as the body's. */
void scan_headers(request_ctx* ctx, const char* data, size_t len) {
  size_t i = 0;
  for (; i < len && ctx->header_state < 4; i++) {
    char c = data[i];
    switch (ctx->header_state) {
      case 0: ctx->header_state = c == '\n' ? 1 : 0; break;
      case 1: ctx->header_state = c == '\n' ? 4 : c == '\r' ? 2 : 0; break;
      default: ctx->header_state = c == '\n' ? 4 : 0; break;
    }
  }
  if (ctx->header_state == 4) ctx->body_seen += len - i;
}

/* Sends what the socket takes at once; the engine's send, which waits
** within the send time-out, takes the rest. Without TLS only. */
size_t send_ready(struct soap* soap, const char* data, size_t len) {
  if (soap->ssl || !soap_valid_socket(soap->socket)) return 0;
  ssize_t n = send(soap->socket, data, len, MSG_DONTWAIT | MSG_NOSIGNAL);
  return n > 0 ? static_cast<size_t>(n) : 0;
}

/* Reads what has arrived already: the bytes, or -1 when nothing has (or on
** TLS, or on an error that the engine's read is to report). */
ssize_t recv_ready(struct soap* soap, char* data, size_t len) {
  if (soap->ssl || !soap_valid_socket(soap->socket)) return -1;
  ssize_t n = recv(soap->socket, data, len, MSG_DONTWAIT);
  return n >= 0 ? n : -1;
}

int conn_send(struct soap* soap, const char* data, size_t len) {
  request_ctx* ctx = soap_request_ctx(soap);
  if (ctx) log_packet(ctx, data, len, &ctx->packet_out_state);
  size_t done = send_ready(soap, data, len);
  int rc = done == len ? SOAP_OK : g_send.load()(soap, data + done, len - done);
  if (ctx && rc == SOAP_OK) {
    ctx->sent_bytes += len;
    ctx->conn_sent_bytes += len;
  }
  return rc;
}

/* The engine's reads of a connection: first the bytes of the next request
** that an earlier body's read took along; then at most the rest of a
** limited body (its end reads as the end of the input), within the
** current deadline. */
size_t conn_recv(struct soap* soap, char* data, size_t len) {
  request_ctx* ctx = soap_request_ctx(soap);
  if (ctx == nullptr) return g_recv.load()(soap, data, len);
  size_t n = 0;
  if (ctx->timed_out) return 0; /* the request has ended */
  if (!ctx->body_limited && ctx->ahead_pos < ctx->ahead_len) {
    n = ctx->ahead_len - ctx->ahead_pos < len ? ctx->ahead_len - ctx->ahead_pos : len;
    memcpy(data, ctx->ahead + ctx->ahead_pos, n);
    ctx->ahead_pos += n;
  } else {
    if (ctx->body_limited) {
      if (ctx->body_left == 0) return 0;
      if (len > ctx->body_left) len = static_cast<size_t>(ctx->body_left);
    }
    ssize_t ready = recv_ready(soap, data, len);
    if (ready >= 0) {
      n = static_cast<size_t>(ready);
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
      if (n == 0 && ctx->read_deadline != 0 && now_ms() >= ctx->read_deadline) ctx->timed_out = 1;
    }
    if (ctx->body_limited) ctx->body_left -= n;
  }
  if (n > 0) {
    if (!ctx->body_limited) scan_headers(ctx, data, n);
    log_packet(ctx, data, n, &ctx->packet_in_state);
  }
  return n;
}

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
  ctx->body_limited = 0;
  ctx->body_left = ctx->body_seen = 0;
  ctx->header_state = 0;
  ctx->length_given = 0;
  /* a connection's first request counts from its accept */
  long long from = ctx->accepted_ms != 0 ? ctx->accepted_ms : now_ms();
  ctx->accepted_ms = 0;
  ctx->read_deadline = header_timeout > 0 ? from + header_timeout * 1000LL : 0;
  if (ctx->ahead != nullptr && ctx->ahead_pos >= ctx->ahead_len) {
    free(ctx->ahead);
    ctx->ahead = nullptr;
    ctx->ahead_len = ctx->ahead_pos = 0;
  }
  /* what the engine holds already is this request's beginning */
  if (soap->buflen > soap->bufidx)
    scan_headers(ctx, soap->buf + soap->bufidx, soap->buflen - soap->bufidx);
}

void zsoap_request_body_begin(struct soap* soap, int body_timeout) {
  request_ctx* ctx = soap_request_ctx(soap);
  if (ctx == nullptr) return;
  ctx->read_deadline = body_timeout > 0 ? now_ms() + body_timeout * 1000LL : 0;
  bool chunked = (soap->imode & SOAP_IO) == SOAP_IO_CHUNK;
  if (chunked || !ctx->length_given || ctx->header_state != 4) return;
  ULONG64 length = soap->length;
  if (ctx->body_seen <= length) {
    ctx->body_left = length - ctx->body_seen;
  } else {
    /* the read took the next request's first bytes along: they wait in
    ** ahead, and the engine's buffer ends with the body */
    size_t extra = static_cast<size_t>(ctx->body_seen - length);
    size_t held = soap->buflen - soap->bufidx;
    if (extra > held) {
      soap->keep_alive = 0; /* gone already: this connection ends with its answer */
      extra = held;
    }
    size_t waiting = ctx->ahead_len - ctx->ahead_pos;
    char* copy = extra > 0 ? static_cast<char*>(malloc(extra + waiting)) : nullptr;
    if (extra > 0 && copy == nullptr) {
      soap->keep_alive = 0;
    } else if (copy != nullptr) {
      memcpy(copy, soap->buf + soap->buflen - extra, extra);
      if (waiting > 0) memcpy(copy + extra, ctx->ahead + ctx->ahead_pos, waiting);
      size_t total = extra + waiting;
      free(ctx->ahead);
      ctx->ahead = copy;
      ctx->ahead_len = total;
      ctx->ahead_pos = 0;
    }
    soap->buflen -= extra;
    ctx->body_left = 0;
  }
  ctx->body_limited = 1;
}

int zsoap_request_cut(struct soap* soap) {
  request_ctx* ctx = soap_request_ctx(soap);
  return ctx != nullptr && ctx->body_limited && ctx->body_left == 0 && soap->error == SOAP_EOF;
}

long long zsoap_clock_ms(void) { return now_ms(); }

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

void xml_sanitize_chars(char* text) {
  if (text == nullptr) return;
  for (unsigned char* p = reinterpret_cast<unsigned char*>(text); *p; p++)
    if (*p < 0x20 && *p != '\t' && *p != '\n' && *p != '\r') *p = '?';
}

int http_read_body(struct soap* soap, char** body, size_t* length) {
  *body = nullptr;
  *length = 0;
  size_t len = 0;
  char* text = nullptr;
  bool chunked = (soap->imode & SOAP_IO) == SOAP_IO_CHUNK || (soap->mode & SOAP_IO) == SOAP_IO_CHUNK;
  ULONG64 announced = soap->length;
  /* A length past the connection's message limit (a negative one reads as
  ** past it) is refused before anything is allocated for it. */
  if (!chunked && soap->recv_maxlength > 0 && announced > static_cast<ULONG64>(soap->recv_maxlength))
    return soap->error = SOAP_EOM;
  if (chunked || announced > 0) {
    text = soap_http_get_body(soap, &len);
    if (text == nullptr) return soap->error ? soap->error : SOAP_EOM;
    /* fewer bytes than announced: the input ended early */
    if (!chunked && len != announced) return soap->error = SOAP_EOF;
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

const char* field_type_name(int type) {
  static const char* const k_names[] = {"boolean", "integer", "decimal", "string", "date"};
  return type >= 1 && type <= 5 ? k_names[type - 1] : "unknownType";
}

void path_strip_file(char* path) {
  if (path == nullptr) return;
  char* cut = nullptr;
  for (char* p = path; *p; p++)
    if (*p == '\\' || *p == '/') cut = p;
  if (cut)
    cut[1] = '\0';
  else
    path[0] = '\0';
}

int create_parent_dirs(const char* path) {
  std::string dir(path ? path : "");
  for (char& c : dir)
    if (c == '\\') c = '/';
  size_t cut = dir.rfind('/');
  if (cut == std::string::npos) return 0;
  dir.resize(cut + 1);
  int rc = zns_make_dirs(dir.c_str());
  if (rc != 0) {
    log_message("failed to create dirs for %s; err: %d - %s", path, rc, strerror(rc));
    return -3;
  }
  return 0;
}

int stat_object_file(uint32_t rid, const char* directory, const char* name, uint32_t* mtime) {
  char path[ZNS_PATH_SIZE];
  struct stat st;
  if (zns_store_path(path, sizeof path, directory, name) != 0 || stat(path, &st) != 0) {
    log_message("rid:%u; failed to stat file: %s; err: %d", rid, path, errno);
    return -6;
  }
  if (mtime) *mtime = static_cast<uint32_t>(st.st_mtime);
  return 0;
}

void zsoap_free_copy(struct soap* soap) {
  if (soap == nullptr) return;
  request_ctx* ctx = soap_request_ctx(soap);
  soap->user = nullptr;
  if (ctx != nullptr && ctx->owned) {
    if (ctx->client_counted && ctx->server != nullptr)
      zsoap_conns_release(ctx->server->conns, ctx->client_ip);
    free(ctx->ahead);
    free(ctx);
  }
  soap_destroy(soap);
  soap_end(soap);
  soap_free(soap);
}
