/*
** The port's side of the REST interface (rest_port.h): the REST request
** made of the engine's context (its path and endpoint buffers, headers,
** body reader and senders) and handed to the registered router. The
** senders keep the engine's state as its own answers leave it: the content
** type of the answer (which tells the serve loop that an error body went
** out), the error of a refused request, and a POST that failed ending its
** connection.
*/
#include "rest_port.h"

#include <string.h>

#include "http_get.h"
#include "http_request.h"
#include "request_ctx.h"
#include "soap_call.h"
#include "soap_util.h"
#include "stdsoap2.h"
#include "zns_backend.h"

namespace {

/* The registered interface; set once before the port starts. */
const rest_router* g_router = nullptr;

struct soap* conn_of(rest_http* http) { return static_cast<struct soap*>(http->conn); }

const soap_config* config_of(struct soap* soap) {
  request_ctx* ctx = soap_request_ctx(soap);
  return ctx && ctx->server ? ctx->server->config : nullptr;
}

int read_body(rest_http* http, char** body, size_t* length, int* too_long) {
  int rc = http_read_body(conn_of(http), body, length);
  *too_long = rc == SOAP_LENGTH;
  return rc;
}

int send(rest_http* http, int status, const char* type, const std::string_view* pieces, size_t count) {
  return zsoap_send_stored(conn_of(http), status, type, pieces, count);
}

void send_error(rest_http* http, int status, const char* header, const std::string& body) {
  struct soap* soap = conn_of(http);
  /* A POST that fails ends its connection (the serve loop returns), so its
  ** answer says so: a client must not send its next request there. */
  if (soap->status == SOAP_POST) soap->keep_alive = 0;
  if (header) soap->http_extra_header = header;
  std::string_view piece(body);
  zsoap_send_stored(soap, status, REST_ERROR_TYPE, &piece, 1);
  soap->error = status;
}

void send_empty(rest_http* http, int status) {
  struct soap* soap = conn_of(http);
  soap->http_content = nullptr;
  soap_send_empty_response(soap, status);
  soap->error = SOAP_OK;
}

bool local_end(rest_http* http, std::string* host, int* port) {
  return zsoap_local_end(conn_of(http), host, port);
}

bool host_is_ours(rest_http* http, const std::string& host, const std::string& local) {
  return zsoap_host_is_ours(host, local, config_of(conn_of(http)));
}

bool wildcard_host(const char* host) { return zsoap_wildcard_host(host); }

const rest_http_ops k_ops = {read_body, send, send_error, send_empty, local_end, host_is_ours, wildcard_host};

/* The REST request of the connection's current request. */
void http_of(struct soap* soap, request_ctx* ctx, rest_http* http) {
  *http = rest_http{};
  http->path = soap->path;
  http->endpoint = soap->endpoint;
  http->head = soap->status == SOAP_HEAD;
  http->tls = soap->ssl != nullptr;
  http->content_type = soap->http_content;
  http->etag = ctx->etag;
  http->resp_etag = &ctx->resp_etag;
  http->kind = ctx->rest;
  http->url_overflow = ctx->rest_url_overflow;
  http->tokens = ctx->server ? ctx->server->rest : nullptr;
  http->ops = &k_ops;
  http->conn = soap;
}

/* Whether the request's error body went out already. */
bool error_body_sent(struct soap* soap) {
  return soap->http_content && strcmp(soap->http_content, REST_ERROR_TYPE) == 0;
}

/* Routes a REST request from a method hook. */
int hook_route(struct soap* soap, int method) {
  int command = 0;
  void* request = nullptr;
  int rc = rest_route(soap, method, &command, &request);
  /* an answer that went out lets the connection serve its next request */
  return rc == 0 || error_body_sent(soap) ? soap->error = SOAP_STOP : rc;
}

/* PUT, DELETE and HEAD: REST requests are routed, others refused. */
int method_hook(struct soap* soap, int method) {
  if (int refused = zsoap_request_refused(soap)) return soap->error = refused;
  zsoap_target_origin_form(soap);
  if (rest_path_match(soap)) return hook_route(soap, method);
  zsoap_rest_send_error(soap, 400, -1, "Invalid HTTP/REST URL");
  return soap->error = SOAP_STOP; /* answered: the serve loop goes on */
}

}  // namespace

void zsoap_rest_register(const rest_router* router) { g_router = router; }

bool zsoap_rest_prefixed(const char* path) { return g_router && g_router->prefixed(path) != nullptr; }

int rest_path_match(struct soap* soap) {
  request_ctx* ctx = soap_request_ctx(soap);
  if (ctx) {
    ctx->rest = nullptr;
    ctx->rest_url_overflow = 0;
  }
  if (!g_router) return 0;
  int overflow = 0;
  const rest_kind* kind = g_router->match(soap->path, soap->endpoint, &overflow);
  if (!kind) return 0;
  if (ctx) {
    ctx->rest = kind;
    ctx->rest_url_overflow = overflow;
  }
  return 1;
}

call_ctx* zsoap_rest_request(struct soap* soap, rest_http* http) {
  request_ctx* ctx = soap_request_ctx(soap);
  if (!ctx) return nullptr;
  call_ctx* cx = zsoap_call(soap);
  cx->rest = 1;
  http_of(soap, ctx, http);
  return cx;
}

int rest_route(struct soap* soap, int method, int* command, void** service_request) {
  request_ctx* ctx = soap_request_ctx(soap);
  if (!g_router || !ctx) return soap->error = 501;
  rest_http http;
  call_ctx* cx = zsoap_rest_request(soap, &http);
  int rc = g_router->route(cx, &http, method, command, service_request);
  /* the router detaches the kind of a request it answers as no REST one */
  ctx->rest = http.kind;
  cx->rest = http.kind != nullptr;
  if (rc != 0 && !error_body_sent(soap)) zsoap_call_fault(soap, cx);
  return rc;
}

int rest_http_get_hook(struct soap* soap) {
  /* a head whose syntax broke is answered by the serve loop, never served */
  if (int refused = zsoap_request_refused(soap)) return soap->error = refused;
  zsoap_target_origin_form(soap);
  if (rest_path_match(soap)) return hook_route(soap, REST_GET);
  return http_get_handler(soap);
}

int rest_http_put_hook(struct soap* soap) { return method_hook(soap, REST_PUT); }
int rest_http_delete_hook(struct soap* soap) { return method_hook(soap, REST_DELETE); }
int rest_http_head_hook(struct soap* soap) { return method_hook(soap, REST_HEAD); }

int rest_http_other_hook(struct soap* soap) {
  if (int refused = zsoap_request_refused(soap)) return soap->error = refused;
  zsoap_target_origin_form(soap);
  if (!rest_path_match(soap)) return soap->error = 405;
  int rc = rest_route(soap, 0, nullptr, nullptr);
  if (rc != 400) return rc;
  /* the method is none of the five: the status line alone */
  soap_send_empty_response(soap, 400);
  return soap->error = SOAP_STOP;
}

int zsoap_rest_send_error(struct soap* soap, int status, int code, const char* message) {
  request_ctx* ctx = soap_request_ctx(soap);
  if (!g_router || !ctx) return soap->error = status;
  /* a context of its own: the connection's may be a service's, in its
  ** answer */
  call_ctx cx{};
  zsoap_call_fill(soap, &cx);
  if (soap->fault) call_sender_fault(&cx, soap_fault_string(soap), nullptr);
  rest_http http;
  http_of(soap, ctx, &http);
  return g_router->send_error(&cx, &http, status, code, message);
}

std::string zsoap_rest_error_text(int status, int code, const char* details, const char* message) {
  return g_router ? g_router->error_text(status, code, details, message) : std::string();
}

int zsoap_failure_status(struct soap* soap) {
  return soap->error >= 100 && soap->error < 600 ? soap->error : 500;
}

int zsoap_send_stored(struct soap* soap, int status, const char* type, const std::string_view* pieces,
                      size_t count) {
  soap_mode omode = soap->omode;
  bool head = soap->status == SOAP_HEAD;
  soap->omode = (soap->omode & ~SOAP_IO) | (head ? SOAP_IO_BUFFER : SOAP_IO_STORE);
  soap->http_content = type;
  soap->error = SOAP_OK;
  int rc = soap_response(soap, type ? SOAP_FILE + status : SOAP_HTML);
  for (size_t i = 0; rc == SOAP_OK && !head && i < count; i++)
    rc = soap_send_raw(soap, pieces[i].data(), pieces[i].size());
  if (rc == SOAP_OK) rc = soap_end_send(soap);
  soap->omode = omode;
  soap->http_content = type;
  return rc;
}

int zsoap_rest_start(soap_server* server) {
  if (!g_router) return 0;
  server->rest = g_router->tokens_create();
  if (!server->rest) {
    log_message("failed to create etag rwlock");
    return ZNS_ERR_NO_MEMORY;
  }
  return 0;
}

void zsoap_rest_stop(soap_server* server) {
  if (!server->rest) return;
  if (g_router) g_router->tokens_free(server->rest);
  server->rest = nullptr;
  log_message("done cleaning locks");
}
