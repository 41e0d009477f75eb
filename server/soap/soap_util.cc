/*
** The trace hook and packet logger of a connection, and the small routines
** the other parts of the front end share. The stock engine has no hook of
** its own for packets, so the packet logger wraps the context's send and
** receive calls; the trace logger gets the lines this server writes itself.
*/
#include "soap_util.h"

#include <ctype.h>
#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <atomic>
#include <string>

#include "logcore.h"
#include "stdsoap2.h"
#include "zns_path.h"

namespace {

/* The engine's own send and receive calls, taken from the first context
** that gets the packet logger (every context starts with the same). */
std::atomic<int (*)(struct soap*, const char*, size_t)> g_send{nullptr};
std::atomic<size_t (*)(struct soap*, char*, size_t)> g_recv{nullptr};

const char k_auth_name[] = "authorization:";
const char k_basic[] = "basic ";
constexpr int k_basic_len = sizeof k_basic - 1;
constexpr int k_auth_len = sizeof k_auth_name - 1;
/* States of soap_packet_mask besides 0..k_auth_len-1 (bytes of the header
** name matched at the start of a line). */
enum { k_after_colon = 100, k_scheme = 110, k_masked = 120, k_other_line = 200, k_after_cr = 300 };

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
  soap_packet_mask(data, len, state, text);
  vq_log_write(logger, 2, __FILE__, __LINE__, "rid:%u;   [GSOAP]   %s", ctx->rid, text);
  vq_log_write(logger, 2, __FILE__, __LINE__, "rid:%u;   [GSOAP]   ---------------", ctx->rid);
  free(text);
}

int packet_send(struct soap* soap, const char* data, size_t len) {
  request_ctx* ctx = soap_request_ctx(soap);
  if (ctx) log_packet(ctx, data, len, &ctx->packet_out_state);
  return g_send.load()(soap, data, len);
}

size_t packet_recv(struct soap* soap, char* data, size_t len) {
  size_t n = g_recv.load()(soap, data, len);
  request_ctx* ctx = soap_request_ctx(soap);
  if (ctx && n > 0) log_packet(ctx, data, n, &ctx->packet_in_state);
  return n;
}

}  // namespace

request_ctx* soap_request_ctx(struct soap* soap) {
  return soap ? static_cast<request_ctx*>(soap->user) : nullptr;
}

unsigned soap_rid(struct soap* soap) {
  request_ctx* ctx = soap_request_ctx(soap);
  return ctx ? ctx->rid : 0;
}

void soap_trace_hook(struct soap* soap, const char* format, ...) {
  request_ctx* ctx = soap_request_ctx(soap);
  if (!ctx || !ctx->trace || !format || !*format) return;
  char line[1024];
  va_list ap;
  va_start(ap, format);
  vsnprintf(line, sizeof line, format, ap);
  va_end(ap);
  ctx->trace(ctx, line);
}

void soap_trace_line(request_ctx* ctx, const char* line) {
  vq_logger* logger = ctx && ctx->server ? ctx->server->trace_log : nullptr;
  if (logger == nullptr || line == nullptr) return;
  std::string text(line);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  vq_log_write(logger, 2, __FILE__, __LINE__, "rid:%u;   [GSOAP]   %s", ctx->rid, text.c_str());
}

void soap_trace_attach(struct soap* soap, request_ctx* ctx) {
  soap_server* server = ctx->server;
  if (server == nullptr) return;
  ctx->trace = server->trace_log || server->packet_log ? soap_trace_line : nullptr;
  if (server->packet_log == nullptr || soap->fsend == packet_send) return;
  int (*no_send)(struct soap*, const char*, size_t) = nullptr;
  g_send.compare_exchange_strong(no_send, soap->fsend);
  size_t (*no_recv)(struct soap*, char*, size_t) = nullptr;
  g_recv.compare_exchange_strong(no_recv, soap->frecv);
  soap->fsend = packet_send;
  soap->frecv = packet_recv;
}

void soap_packet_mask(const char* data, size_t len, int* state, char* out) {
  int st = *state;
  char* o = out;
  for (size_t i = 0; i < len; i++) {
    char c = data[i];
    if (st >= 0 && st < k_auth_len) {
      *o++ = c;
      if (tolower(static_cast<unsigned char>(c)) == k_auth_name[st])
        st = st + 1 == k_auth_len ? k_after_colon : st + 1;
      else
        st = c == '\n' ? 0 : k_other_line;
      continue;
    }
    if (st > k_scheme && st < k_scheme + k_basic_len) {
      /* inside "Basic ": only that scheme name is shown */
      int at = st - k_scheme;
      if (c == '\r' || c == '\n') {
        *o++ = c;
        st = c == '\n' ? 0 : k_after_cr;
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
        if (c == ' ' || c == '\t') {
          *o++ = c;
        } else if (c == '\r' || c == '\n') {
          *o++ = c;
          st = c == '\n' ? 0 : k_after_cr;
        } else if (tolower(static_cast<unsigned char>(c)) == k_basic[0]) {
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
          st = c == '\n' ? 0 : k_after_cr;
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
  if (zns_path_join(path, sizeof path, directory, name) != 0 || stat(path, &st) != 0) {
    log_message("rid:%u; failed to stat file: %s; err: %d", rid, path, errno);
    return -6;
  }
  if (mtime) *mtime = static_cast<uint32_t>(st.st_mtime);
  return 0;
}

void soap_free_copy(struct soap* soap) {
  if (soap == nullptr) return;
  soap->user = nullptr;
  soap_destroy(soap);
  soap_end(soap);
  soap_free(soap);
}
