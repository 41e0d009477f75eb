/*
** Connections of the SOAP port. The accept task takes each connection,
** copies the master context for it and hands it to zsoap_accept_conn, which
** gives it its rid, checks its address, attaches the request_ctx and the
** HTTP hooks and gives it to the event loop (soap_loop.cc), where it makes
** its TLS handshake and waits for its request. Its task then answers a
** refused connection, or serves the request and gives the connection back
** to the loop while it is kept alive. A connection the loop cannot take
** gets its task at once and does all of this there.
*/
#include "soap_conn.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <map>
#include <mutex>
#include <set>

#include <openssl/crypto.h>

#include "http_input.h"
#include "http_request.h"
#include "ipaccess.h"
#include "os_file.h"
#include "os_net.h"
#include "os_proc.h"
#include "rest_port.h"
#include "security.h"
#include "soap_dispatch.h"
#include "soap_handlers.h"
#include "soap_loop.h"
#include "soap_refuse.h"
#include "soap_schema.h"
#include "soap_server.h"
#include "soap_services.h"
#include "soap_util.h"
#include "tls_hint.h"

struct soap_conn_list {
  std::mutex mutex;
  std::set<int> sockets;
  /* open connections of each client address, from accept to end */
  std::map<uint32_t, int> per_client;
};

namespace {

/* How long a closing connection waits for the client's rest, in ms. */
constexpr int k_drain_ms = 500;

void conns_add(soap_server* server, int fd) {
  if (!server->conns || fd < 0) return;
  std::lock_guard<std::mutex> hold(server->conns->mutex);
  server->conns->sockets.insert(fd);
}

void conns_remove(soap_server* server, int fd) {
  if (!server || !server->conns || fd < 0) return;
  std::lock_guard<std::mutex> hold(server->conns->mutex);
  server->conns->sockets.erase(fd);
}

/* Every close of a connection's socket leaves the list first, so that a
** shutdown never cuts a descriptor that was given out again. */
int close_listed(struct soap* soap, SOAP_SOCKET fd) {
  request_ctx* ctx = soap_request_ctx(soap);
  if (ctx) conns_remove(ctx->server, fd);
  return vqos_close(fd);
}

/* Counts a new connection of a client address; false (nothing counted)
** when the address has its limit of open connections already. */
bool client_take(soap_server* server, uint32_t ip) {
  if (!server->conns) return true;
  int limit = server->config ? server->config->conns_per_client : 0;
  std::lock_guard<std::mutex> hold(server->conns->mutex);
  int& open = server->conns->per_client[ip];
  if (limit > 0 && open >= limit) {
    if (open == 0) server->conns->per_client.erase(ip);
    return false;
  }
  open++;
  return true;
}

/* Ends a connection: the client's unread rest is drained for a moment, so
** that the answer is not lost to a reset, then the context goes. A client
** that fell short of the least rate is reset at once: what its socket
** still holds for it is dropped. */
void end_connection(struct soap* soap, soap_server* server) {
  int fd = soap->socket;
  (void)server;
  request_ctx* ctx = soap_request_ctx(soap);
  if (soap_valid_socket(fd) && ctx != nullptr && ctx->too_slow) {
    vqos_socket_reset_on_close(fd);
  } else if (soap_valid_socket(fd) && !soap->ssl) {
    vqos_socket_shutdown(fd, VQOS_SHUT_WRITE);
    char sink[4096];
    for (int waited = 0; waited < k_drain_ms; waited += 50) {
      if (vqos_wait_readable(fd, 50) <= 0) continue;
      if (vqos_recv(fd, sink, sizeof sink) <= 0) break;
    }
  }
  if (soap_valid_socket(soap->socket)) soap_force_closesock(soap);
  zsoap_free_copy(soap);
}

/* Sets the refusal fault and sends it. */
void send_refusal(struct soap* soap, const char* text, int sender) {
  soap_begin(soap);
  soap->version = 1;
  if (sender)
    soap_sender_fault(soap, text, nullptr);
  else
    soap_receiver_fault(soap, text, nullptr);
  zsoap_send_error(soap);
}

/* A refusal on the accept task, for a connection that has no task. */
void refuse_now(struct soap* soap, soap_server* server, const char* text, int sender) {
  if (!server->config->ssl) send_refusal(soap, text, sender);
  end_connection(soap, server);
}

/* A refusal that must not hold the accept task: the fault (without TLS)
** goes out at once, without waiting for the client's rest. */
void refuse_quickly(struct soap* soap, soap_server* server, const char* text) {
  if (!server->config->ssl) {
    soap->send_timeout = 1;
    send_refusal(soap, text, 1);
  }
  if (soap_valid_socket(soap->socket)) soap_force_closesock(soap);
  zsoap_free_copy(soap);
}

/* Stores a header value without surrounding quotes. */
char* unquoted(struct soap* soap, const char* value) {
  char* text = soap_strdup(soap, value);
  if (!text) return nullptr;
  size_t n = strlen(text);
  if (n >= 2 && text[0] == '"' && text[n - 1] == '"') {
    text[n - 1] = '\0';
    return text + 1;
  }
  return text;
}

/* Base64 (standard alphabet) into out, at most size - 1 bytes, terminated;
** false for a text that is not base64. */
bool base64_decode(const char* in, unsigned char* out, size_t size, size_t* len) {
  unsigned int acc = 0;
  int bits = 0;
  size_t n = 0;
  bool pad = false;
  for (const char* p = in; *p; p++) {
    unsigned char c = static_cast<unsigned char>(*p);
    int v;
    if (c >= 'A' && c <= 'Z')
      v = c - 'A';
    else if (c >= 'a' && c <= 'z')
      v = c - 'a' + 26;
    else if (c >= '0' && c <= '9')
      v = c - '0' + 52;
    else if (c == '+')
      v = 62;
    else if (c == '/')
      v = 63;
    else if (c == '=') {
      pad = true;
      continue;
    } else
      return false;
    if (pad) return false;
    acc = (acc << 6) | static_cast<unsigned int>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      if (n + 1 < size) out[n++] = static_cast<unsigned char>((acc >> bits) & 0xff);
    }
  }
  out[n] = '\0';
  *len = n;
  return true;
}

/* Stores the user name and password of a basic Authorization value. A
** decoded text with a zero byte, or one longer than the 1023 bytes kept,
** would be compared by a part of it: it stores nothing and marks the
** request's credentials refused, so that the request cannot log in. */
void store_basic_credentials(struct soap* soap, request_ctx* ctx, const char* value) {
  const char* p = value + 5;
  while (*p == ' ' || *p == '\t') p++;
  unsigned char buf[1025];
  size_t len = 0;
  if (base64_decode(p, buf, sizeof buf, &len)) {
    if (len >= sizeof buf - 1 || memchr(buf, '\0', len) != nullptr) {
      if (ctx) ctx->cred_refused = 1;
    } else if (char* colon = static_cast<char*>(memchr(buf, ':', len))) {
      *colon = '\0';
      soap->userid = soap_strdup(soap, reinterpret_cast<char*>(buf));
      soap->passwd = soap_strdup(soap, colon + 1);
    }
  }
  OPENSSL_cleanse(buf, sizeof buf);
}

/* Refuses a request for one of its headers: it is answered with status and
** its connection closes. */
int refuse_header(struct soap* soap, request_ctx* ctx, int status) {
  if (ctx && ctx->framing_status == 0) ctx->framing_status = status;
  soap->keep_alive = 0;
  return soap->error = status;
}

/* A Transfer-Encoding value: 1 when it is "chunked" alone, 0 when it names
** "chunked" more than once or nothing (400), -1 when it names a coding
** this server does not decode (501). */
int transfer_codings(const char* value) {
  int chunked = 0;
  const char* p = value;
  for (;;) {
    while (*p == ' ' || *p == '\t') p++;
    const char* start = p;
    while (*p && *p != ',' && *p != ';' && *p != ' ' && *p != '\t') p++;
    size_t n = static_cast<size_t>(p - start);
    while (*p && *p != ',') p++; /* parameters and blanks up to the next coding */
    if (n == 7 && strncasecmp(start, "chunked", 7) == 0)
      chunked++;
    else if (n > 0)
      return -1;
    if (*p != ',') break;
    p++;
  }
  return chunked == 1 ? 1 : 0;
}

}  // namespace

struct soap_conn_list* zsoap_conns_create(void) { return new (std::nothrow) soap_conn_list; }

void zsoap_conns_destroy(struct soap_conn_list* list) { delete list; }

void zsoap_conns_release(struct soap_conn_list* list, uint32_t ip) {
  if (!list) return;
  std::lock_guard<std::mutex> hold(list->mutex);
  auto it = list->per_client.find(ip);
  if (it == list->per_client.end()) return;
  if (--it->second <= 0) list->per_client.erase(it);
}

void zsoap_conns_cut_all(struct soap_conn_list* list) {
  if (!list) return;
  std::lock_guard<std::mutex> hold(list->mutex);
  for (int fd : list->sockets) vqos_socket_shutdown(fd, VQOS_SHUT_BOTH);
}

void zsoap_conn_master_setup(struct soap* master, soap_server* server) {
  zsoap_schema_setup(master, server->config ? server->config->ignore_ns : 0);
  soap_set_imode(master, SOAP_IO_KEEPALIVE);
  soap_set_omode(master, SOAP_IO_KEEPALIVE);
  /* the accept task looks at the state at least once a second */
  master->accept_timeout = 1;
}

namespace {

/* Connections one turn of the accept task takes at most before the
** connections waiting in the loop have their turn. */
constexpr int k_accepts_a_turn = 64;

/* Accepts one connection and sets it up: 1 when one was taken, 0 when
** none came within the master's accept time-out (or the accept failed), -1
** when the front end stops. */
int accept_one(struct soap* master, soap_server* server) {
  SOAP_SOCKET s = soap_accept(master);
  if (zsoap_state_get(server) != 1) {
    if (soap_valid_socket(s)) soap_force_closesock(master);
    return -1;
  }
  if (!soap_valid_socket(s)) {
    if (master->errnum) {
      log_message("error %d (%d) in soap_accept()", master->error, master->errnum);
      zsoap_log_fault(master);
      vqos_nap_us(10 * 1000); /* a failing accept (out of descriptors) does not spin */
    }
    return 0;
  }
  struct soap* copy = soap_copy(master);
  if (!copy) {
    log_message("new connect; failed to copy gSOAP handle");
    soap_force_closesock(master);
    return 1;
  }
  /* the copy owns the accepted socket; the listening one stays the master's */
  master->socket = SOAP_INVALID_SOCKET;
  copy->master = SOAP_INVALID_SOCKET;
  zsoap_accept_conn(copy, server);
  return 1;
}

}  // namespace

extern "C" void zsoap_accept_loop(void* arg) {
  soap_server* server = static_cast<soap_server*>(arg);
  soap_config* cfg = server->config;
  if (cfg && cfg->preload_during_run) {
    int rc = server->core && server->core->thread_pool
                 ? vqTPEnqueueCall(server->core->thread_pool, rtsvc_preload_task, server, server)
                 : APR_EINVAL;
    if (rc != 0) log_message("failed to start preload thread; APR err: %d", rc);
  } else if (cfg) {
    rtsvc_preload_configured(server);
  }
  struct soap* master = server->master;
  /* the connections past their address's limit, answered here */
  server->refusals = zsoap_refusals_create(server);
  /* With the loop, which waits for the listening socket, each turn takes
  ** the connections that have come (a new connection's first request
  ** waits for its accept) and no accept waits; without it, an accept waits
  ** up to a second. */
  if (master && server->loop != nullptr) master->accept_timeout = -1;
  bool stop = false;
  while (master && !stop && zsoap_state_get(server) == 1) {
    /* the connections waiting for their requests move on meanwhile */
    if (server->loop != nullptr) {
      if (!zsoap_loop_wait(server->loop, master->master, server->refusals)) continue;
    } else if (zsoap_refusals_pending(server->refusals) > 0 &&
               !zsoap_refusals_wait(server->refusals, master->master, 1000)) {
      continue;
    }
    if (zsoap_state_get(server) != 1) break;
    int most = server->loop != nullptr ? k_accepts_a_turn : 1;
    for (int n = 0; n < most; n++) {
      int taken = accept_one(master, server);
      if (taken < 0) stop = true;
      if (taken <= 0) break;
    }
  }
  zsoap_loop_stop(server->loop);
  zsoap_refusals_destroy(server->refusals);
  server->refusals = nullptr;
  log_message("SOAP listen thread was stopped");
  zsoap_state_set(server, -1);
}

void zsoap_accept_conn(struct soap* soap, soap_server* server) {
  zns_core* core = server->core;
  unsigned rid = ++server->rid;
  char ip[16];
  snprintf(ip, sizeof ip, "%d.%d.%d.%d", static_cast<int>((soap->ip >> 24) & 0xff),
           static_cast<int>((soap->ip >> 16) & 0xff), static_cast<int>((soap->ip >> 8) & 0xff),
           static_cast<int>(soap->ip & 0xff));
  log_message(">>>>> rid:%u; accepted connection from IP:port   %s:%d", rid, ip, soap->port);

  /* The address */
  const char* refusal = nullptr;
  int sender = 0;
  uint8_t addr[4] = {0, 0, 0, 0};
  if (parse_ipv4(ip, addr) != 0) {
    log_message("rid:%u; IP access denied; failed to convert IP: %s", rid, ip);
    refusal = "Internal Server Error";
  } else if (core && !ip_access_allowed(&core->ipacc, addr, IPACC_ALL_REQUESTS)) {
    log_message("rid:%u; IP access denied", rid);
    refusal = "IP Access Denied";
    sender = 1;
  }

  bool no_security = !core || !core->security;
  if (!no_security && !refusal && core->ipacc.nosecurity &&
      ip_access_allowed(&core->ipacc, addr, IPACC_NOSECURITY)) {
    log_message("rid:%u; security disabled for IP", rid);
    no_security = true;
  }

  /* The record outlives each request's memory, so it is the
  ** connection's own */
  request_ctx* ctx = static_cast<request_ctx*>(calloc(1, sizeof(request_ctx)));
  if (!ctx) {
    log_message("rid:%u; out of memory", rid);
    refuse_now(soap, server, "Out Of Memory", 0);
    return;
  }
  ctx->owned = 1;
  ctx->accepted_ms = zsoap_clock_ms();
  ctx->rid = rid;
  memcpy(ctx->client_addr, addr, sizeof addr);
  ctx->server = server;
  ctx->auth_user = no_security ? SEC_NO_SECURITY : nullptr;
  ctx->refuse_fault = refusal;
  ctx->refuse_sender = sender;
  soap->user = ctx;
  zsoap_trace_attach(soap, ctx);

  /* one client's connections take at most their share of the pool */
  ctx->client_ip = static_cast<uint32_t>(soap->ip);
  if (!client_take(server, static_cast<uint32_t>(soap->ip))) {
    log_message("rid:%u; too many connections from IP %s", rid, ip);
    /* answered 503 on this task after its request came; without room for
    ** that, the fault goes out at once */
    if (zsoap_refuse_later(server->refusals, soap, rid))
      zsoap_free_copy(soap);
    else
      refuse_quickly(soap, server, "Too Many Connections");
    return;
  }
  ctx->client_counted = 1;

  soap->fget = rest_http_get_hook;
  soap->fput = rest_http_put_hook;
  soap->fdel = rest_http_delete_hook;
  soap->fhead = rest_http_head_hook;
  soap->fopt = rest_http_other_hook;
  soap->fposthdr = http_send_header_hook;
  soap->fparsehdr = http_parse_header_hook;
  soap->fclosesocket = close_listed;
  conns_add(server, soap->socket);

  /* A refused connection without TLS is answered at once; every other
  ** waits in the loop for its handshake and its request. */
  if (!(refusal && !server->config->ssl) && zsoap_loop_take(server->loop, soap)) return;
  int rc = core && core->thread_pool
               ? vqTPEnqueueCall(core->thread_pool, zsoap_request_worker, soap, server)
               : APR_EINVAL;
  if (rc != 0) {
    log_message("rid:%u; APR thread_push error: %d", rid, rc);
    refuse_now(soap, server, "Internal Server Error", 0);
  }
}

void zsoap_request_worker(void* arg) {
  struct soap* soap = static_cast<struct soap*>(arg);
  request_ctx* ctx = soap_request_ctx(soap);
  soap_server* server = ctx->server;
  const soap_config* cfg = server->config;
  zsoap_loop_task_begins(server->loop, soap);

  /* a connection outside the loop makes its handshake here */
  if (cfg->ssl && !soap->ssl) {
    int limit = zsoap_handshake_timeout(cfg->rdwr_timeout, cfg->header_timeout);
    /* plain HTTP gets the https:// address instead of a silent close */
    if (zsoap_plain_http_hint(soap->socket, limit > 0 ? limit * 1000 : -limit / 1000, ctx->rid)) {
      soap_force_closesock(soap);
      zsoap_free_copy(soap);
      return;
    }
    soap->recv_timeout = soap->send_timeout = soap->accept_timeout = limit;
    if (soap_ssl_accept(soap)) {
      log_message("error in soap_ssl_accept()");
      zsoap_log_fault(soap);
      soap_force_closesock(soap);
      zsoap_free_copy(soap);
      return;
    }
    soap->recv_timeout = soap->send_timeout = cfg->rdwr_timeout;
    soap->accept_timeout = 0;
  }

  if (ctx->refuse_fault) {
    send_refusal(soap, ctx->refuse_fault, ctx->refuse_sender);
    end_connection(soap, server);
    return;
  }

  int command = 0;
  void* service_request = nullptr;
  int rc = zsoap_serve(soap, &command, &service_request);
  if (rc == 0 && command >= 0 && ctx->park) {
    /* kept alive: the connection waits for its next request in the loop */
    ctx->park = 0;
    if (zsoap_loop_park(server->loop, soap)) return;
  }
  if (rc != 0) {
    log_message("##### rid:%u; error codes:  %d, %d, %d, %d", ctx->rid, rc, soap->error,
                soap->errnum, soap->status);
    sec_free_user(ctx->auth_user);
    ctx->auth_user = nullptr;
    if (!soap->error) {
      soap_receiver_fault(soap, "Internal Server Error", nullptr);
      zsoap_send_error(soap);
    }
  } else if (command >= 0) {
    log_message("***** rid:%u; sent %llu bytes in response", ctx->rid, ctx->conn_sent_bytes);
    sec_free_user(ctx->auth_user);
    ctx->auth_user = nullptr;
  } else if (command == -1 || command == -2 || command == -4 || command == -6) {
    /* A data-service request. Handed over (0 for a run) or queued, the
    ** context belongs to the pool, which answers and frees it. */
    unsigned rid = ctx->rid;
    auth_user* user = ctx->auth_user;
    int result = zsoap_run_data_svc(soap, command, service_request);
    /* the pool took the user off the context before handing it over: a
    ** context handed over may be answered and freed already */
    sec_free_user(user);
    if (result == 100 || (result == 0 && command != -1 && command != -4)) return;
    ctx->auth_user = nullptr;
    if (result != 0) {
      if (soap->error == SOAP_OK) soap_receiver_fault(soap, "Internal Server Error", nullptr);
      zsoap_send_error(soap);
      log_message("##### rid:%u; sent error to client", rid);
    }
  } else {
    /* A process-service request. Once it runs, the service owns the
    ** context (and the user) and answers and frees it. */
    unsigned rid = ctx->rid;
    int result = zsoap_run_proc_svc(soap, command, service_request);
    if (result == 0) return;
    sec_free_user(ctx->auth_user);
    ctx->auth_user = nullptr;
    if (soap->error == SOAP_OK) soap_receiver_fault(soap, "Internal Server Error", nullptr);
    zsoap_send_error(soap);
    log_message("##### rid:%u; sent error to client", rid);
  }
  end_connection(soap, server);
}

void zsoap_end_connection(struct soap* soap) {
  request_ctx* ctx = soap_request_ctx(soap);
  end_connection(soap, ctx != nullptr ? ctx->server : nullptr);
}

int zsoap_serve(struct soap* soap, int* command, void** service_request) {
  int most = soap->max_keep_alive;
  /* what a request's headers switch on (DIME, MIME) ends with it */
  const soap_mode per_request = SOAP_IO | SOAP_ENC_DIME | SOAP_ENC_MIME;
  request_ctx* ctx = soap_request_ctx(soap);
  /* a connection that waited in the loop between its requests comes back
  ** here for each: its count and first input mode are its own */
  if (ctx && !ctx->base_imode_set) {
    ctx->base_imode = soap->imode & per_request;
    ctx->base_imode_set = 1;
  }
  soap_mode input_mode = ctx ? static_cast<soap_mode>(ctx->base_imode) : soap->imode & per_request;
  const soap_config* cfg = ctx && ctx->server ? ctx->server->config : nullptr;
  int header_timeout = cfg ? cfg->header_timeout : 0;
  int body_timeout = cfg ? cfg->body_timeout : 0;
  int served = 0;
  for (;;) {
    int n = ctx ? ++ctx->requests : ++served;
    soap->imode = (soap->imode & ~per_request) | input_mode;
    /* What the last request allocated goes with it (its answer is sent;
    ** the connection's own records live outside the context's memory). Its
    ** parser tables go too, at the start of the next read: the engine
    ** empties them there in any case, so they are not emptied twice. */
    if (n > 1) {
      soap_destroy(soap);
      soap_dealloc(soap, nullptr);
    }
    soap_begin(soap);
    if (ctx) {
      ctx->accept = ctx->etag = ctx->resp_etag = nullptr;
      ctx->rest = nullptr; /* each request has its own REST kind, or none */
    }
    zsoap_request_begin(soap, header_timeout);
    if (most > 0 && n >= most) soap->keep_alive = 0;
    int begun = soap_begin_recv(soap);
    if (int refused = zsoap_request_refused(soap)) {
      /* the head or a header broke the syntax, or a head that asked for
      ** "100 Continue" did not log in: no hook or operation ran */
      if (refused != 401 && refused != 431)
        log_message("rid:%u; malformed request head; answered %d and closed", ctx->rid, refused);
      soap->error = refused;
      break;
    }
    if (ctx && ctx->timed_out) {
      /* the engine may take the input's end for the end of the headers */
      log_message("rid:%u; no complete request headers within %d s; connection closed", ctx->rid,
                  header_timeout);
      return 0;
    }
    if (begun) {
      /* a kept-alive connection that the client closed has simply ended */
      if (soap->error == SOAP_EOF && n > 1) return 0;
      if (soap->error < SOAP_STOP || zsoap_send_failed(soap)) break;
      /* a method hook answered: the rest of its body goes first */
      if (!zsoap_request_end(soap)) soap->keep_alive = 0;
      soap_closesock(soap);
      if (!soap_valid_socket(soap->socket)) return 0;
      if (ctx && ctx->waiting) {
        if (zsoap_loop_linger(ctx->server->loop, soap)) continue;
        ctx->park = 1;
        return 0;
      }
      continue;
    }
    zsoap_target_origin_form(soap);
    zsoap_request_body_begin(soap);
    if (rest_path_match(soap)) {
      if (rest_route(soap, REST_POST, command, service_request)) break;
    } else {
      if (zsoap_cross_site_refused(soap) || soap_envelope_begin_in(soap) || soap_recv_header(soap) ||
          soap_body_begin_in(soap) ||
          zsoap_dispatch(soap, command, service_request) ||
          (soap->fserveloop && soap->fserveloop(soap)))
        break;
    }
    if (*command < 0 || !soap->keep_alive || !soap_valid_socket(soap->socket)) return 0;
    /* the body's rest is this request's, never the next one's */
    if (!zsoap_request_end(soap)) return 0;
    if (ctx && ctx->waiting) {
      if (zsoap_loop_linger(ctx->server->loop, soap)) continue;
      ctx->park = 1;
      return 0;
    }
  }
  /* an answer that could not be sent ends the connection without more */
  if (zsoap_send_failed(soap)) return soap->error ? soap->error : SOAP_EOF;
  if (int refused = zsoap_request_refused(soap)) {
    /* chunks, characters or markup that broke the body end the connection
    ** with the status (a REST handler that read the body answered
    ** already), a refusal for a bound with the text that names it; a head
    ** that did not log in is answered as its path is (REST or SOAP) */
    if (const char* why = zsoap_request_refusal(soap)) soap_sender_fault(soap, why, nullptr);
    if (refused == 401) rest_path_match(soap);
    soap->error = refused;
    soap->keep_alive = 0;
    return zsoap_send_error(soap);
  }
  /* A body that ends at its Content-Length before its envelope does is
  ** the client's fault; one that did not arrive in time, or came slower
  ** than the least rate (logged where it was read), ends the connection */
  if (ctx && ctx->timed_out) {
    if (!ctx->too_slow)
      log_message("rid:%u; request body not complete within %d s; connection closed", ctx->rid,
                  body_timeout);
    return soap->error;
  }
  if (ctx && !ctx->rest && zsoap_request_cut(soap)) {
    log_message("rid:%u; request body ends before its envelope", ctx->rid);
    soap->keep_alive = 0;
    soap_sender_fault(soap, "Incomplete Request",
                      "the body ends at its Content-Length before its envelope does");
  }
  return zsoap_send_error(soap);
}

int http_parse_header_hook(struct soap* soap, const char* name, const char* value) {
  request_ctx* ctx = soap_request_ctx(soap);
  if (!name) return SOAP_OK;
  if (!value) value = "";
  zsoap_trace_hook(soap, "HTTP header %s\n", name);
  if (!strcasecmp(name, "Accept")) {
    if (ctx) ctx->accept = soap_strdup(soap, value);
  } else if (!strcasecmp(name, "Host")) {
    snprintf(soap->endpoint, sizeof soap->endpoint, "%s%s", soap->ssl ? "https://" : "http://",
             value);
  } else if (!strcasecmp(name, "Content-Type")) {
    soap->http_content = soap_strdup(soap, value);
    /* With CSRF protection on, a SOAP request comes as XML only (the
    ** cross-site check refuses the rest): no attachment reading starts */
    const soap_config* cfg = ctx && ctx->server ? ctx->server->config : nullptr;
    bool attachments = !(cfg && cfg->csrf);
    if (attachments && soap_http_header_attribute(soap, value, "application/dime")) {
      soap->imode |= SOAP_ENC_DIME;
    } else if (attachments && (soap_http_header_attribute(soap, value, "multipart/related") ||
                               soap_http_header_attribute(soap, value, "multipart/form-data"))) {
      soap->mime.boundary = soap_strdup(soap, soap_http_header_attribute(soap, value, "boundary"));
      soap->mime.start = soap_strdup(soap, soap_http_header_attribute(soap, value, "start"));
      soap->imode |= SOAP_ENC_MIME;
    }
    const char* action = soap_http_header_attribute(soap, value, "action");
    if (action) soap->action = unquoted(soap, action);
  } else if (!strcasecmp(name, "Content-Length")) {
    /* one length, however often it is given: two that differ, or a length
    ** beside chunks, leave the body's end to whoever reads it */
    unsigned long long length = 0;
    if (!http_parse_length(value, strlen(value), &length)) return refuse_header(soap, ctx, 400);
    /* a body past the message limit is refused before any of it is read */
    if (soap->recv_maxlength > 0 && length > soap->recv_maxlength) {
      log_message("rid:%u; a body of %llu bytes passes the limit of %llu bytes", zsoap_rid(soap),
                  static_cast<unsigned long long>(length),
                  static_cast<unsigned long long>(soap->recv_maxlength));
      return refuse_header(soap, ctx, 413);
    }
    if (ctx) {
      if (ctx->te_seen || (ctx->length_given && ctx->content_length != length))
        return refuse_header(soap, ctx, 400);
      ctx->length_given = 1;
      ctx->content_length = length;
    }
    soap->length = length;
  } else if (!strcasecmp(name, "Content-Encoding")) {
    if (!strcasecmp(value, "deflate") || !strcasecmp(value, "gzip"))
      return soap->error = SOAP_ZLIB_ERROR;
  } else if (!strcasecmp(name, "Transfer-Encoding")) {
    /* the connection's reader decodes the chunks; the engine reads a body
    ** that ends at the last one */
    int codings = transfer_codings(value);
    if (codings < 0) return refuse_header(soap, ctx, 501);
    if (codings == 0) return refuse_header(soap, ctx, 400);
    if (ctx) {
      if (ctx->te_seen || ctx->length_given) return refuse_header(soap, ctx, 400);
      ctx->te_seen = 1;
      ctx->body_chunked = 1;
    }
  } else if (!strcasecmp(name, "Connection")) {
    if (!strcasecmp(value, "keep-alive"))
      soap->keep_alive = -soap->keep_alive;
    else if (!strcasecmp(value, "close"))
      soap->keep_alive = 0;
  } else if (!strcasecmp(name, "Authorization")) {
    /* two sets of credentials: which one logs in is the reader's guess */
    if (ctx) {
      if (ctx->auth_seen) return refuse_header(soap, ctx, 400);
      ctx->auth_seen = 1;
    }
    if (!strncasecmp(value, "Basic ", 6)) store_basic_credentials(soap, ctx, value);
  } else if (!strcasecmp(name, "WWW-Authenticate")) {
    soap->authrealm = soap_strdup(soap, soap_http_header_attribute(soap, value, "realm"));
  } else if (!strcasecmp(name, "Expect")) {
    /* answered when the body is first read, once the head has logged in */
    if (!strcasecmp(value, "100-continue") && ctx) ctx->expect_continue = 1;
  } else if (!strcasecmp(name, "SOAPAction")) {
    soap->action = unquoted(soap, value);
  } else if (!strcasecmp(name, "X-Forwarded-For")) {
    soap->proxy_from = soap_strdup(soap, value);
  } else if (!strcasecmp(name, "eTag")) {
    if (ctx) ctx->etag = soap_strdup(soap, value);
  } else if (!strcasecmp(name, "Origin")) {
    if (ctx) ctx->origin = soap_strdup(soap, value);
  }
  /* Other headers, "Location" among them, change nothing: the endpoint
  ** that the links of an answer are built from is the scheme, this
  ** server's host (the "Host" header, checked by the REST router) and the
  ** request's path, never a URL that the request itself names. */
  return SOAP_OK;
}

int http_send_header_text(struct soap* soap, const char* text) {
  const char* p = text;
  while (*p) {
    const char* nl = strchr(p, '\n');
    size_t n = nl ? static_cast<size_t>(nl - p) : strlen(p);
    if (n && soap_send_raw(soap, p, n)) return soap->error;
    if (!nl) break;
    p = nl + 1;
  }
  return SOAP_OK;
}

int http_send_header_hook(struct soap* soap, const char* name, const char* value) {
  if (name) {
    if (http_send_header_text(soap, name)) return soap->error;
    request_ctx* ctx = soap_request_ctx(soap);
    if (ctx && ctx->rest && soap->error && !strcasecmp(name, "Content-Type") &&
        soap->http_content && !strcmp(soap->http_content, REST_ERROR_TYPE)) {
      if (soap_send_raw(soap, ": ", 2) || http_send_header_text(soap, REST_ERROR_TYPE))
        return soap->error;
    } else if (value) {
      if (soap_send_raw(soap, ": ", 2) || http_send_header_text(soap, value)) return soap->error;
    }
    return soap_send_raw(soap, "\r\n", 2);
  }
  if (!value) {
    request_ctx* ctx = soap_request_ctx(soap);
    const soap_config* cfg = ctx && ctx->server ? ctx->server->config : nullptr;
    for (int i = 0; cfg && i < SOAP_RESP_HEADERS && cfg->resp_headers[i]; i++)
      if (http_send_header_text(soap, cfg->resp_headers[i]) || soap_send_raw(soap, "\r\n", 2))
        return soap->error;
    /* the CSRF token of a REST root document */
    if (ctx && ctx->resp_etag &&
        (soap_send_raw(soap, "ETag: ", 6) || soap_send_raw(soap, ctx->resp_etag, 40) ||
         soap_send_raw(soap, "\r\n", 2)))
      return soap->error;
  }
  return soap_send_raw(soap, "\r\n", 2);
}
