/*
** The REST front end: what every REST resource shares. A request is a REST
** request when its path begins with one of three prefixes; the router
** authenticates it, decodes and normalises the path and picks the handler
** by the kind and the method from the route tables below. Resource ids,
** the JSON senders and the CSRF tokens follow.
**
** The path and the endpoint live in the engine's two 1024-byte buffers and
** are edited in place; a step that would make either longer than 1023
** characters refuses the request as an invalid URL. Tested by
** rest_front_test.cc and, against the real program, rest_port_test.py.
*/
#include "rest_front.h"

#include <limits.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <new>
#include <string>
#include <string_view>
#include <unordered_map>

#include <json/json.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include "http_get.h"
#include "http_request.h"
#include "names.h"
#include "rest_batch.h"
#include "rest_defns.h"
#include "rest_exec.h"
#include "rest_host.h"
#include "rest_json.h"
#include "rest_meta.h"
#include "security.h"
#include "soap_dispatch.h"
#include "soap_handlers.h"
#include "soap_util.h"
#include "stdsoap2.h"
#include "zns_text.h"

/* The lookup and the age order of a server's CSRF tokens: the list itself
** (newest first, doubly linked) has its head in soap_server. */
struct etag_index {
  std::unordered_multimap<uint64_t, etag_entry*> by_key;
  etag_entry* tail = nullptr; /* the oldest token */
  size_t count = 0;
};

const rest_kind rest_kinds[3] = {
    {REST_KIND_DATA, REST_KIND_DATA, "data service", offsetof(zns_core, data_svc_dir),
     "/OrvaneZenmarkRTDataJob/rest", "/OrvaneZenmarkRTDataJob/rest/",
     "/OrvaneZenmarkRTDataJob/rest/jobFlowDefns", -6},
    {REST_KIND_PROCESS, REST_KIND_PROCESS, "process service", offsetof(zns_core, proc_svc_dir),
     "/OrvaneZenmarkRTProcessJob/rest", "/OrvaneZenmarkRTProcessJob/rest/",
     "/OrvaneZenmarkRTProcessJob/rest/jobFlowDefns", -5},
    {REST_KIND_BATCH, REST_KIND_BATCH, "batch job", offsetof(zns_core, batch_jobs_dir),
     "/OrvaneZenmarkBatchJob/rest", "/OrvaneZenmarkBatchJob/rest/",
     "/OrvaneZenmarkBatchJob/rest/jobFlowDefns", 4},
};

const char* rest_kind_job_dir(const rest_kind* kind, const zns_core* core) {
  return reinterpret_cast<const char*>(core) + kind->job_dir;
}

namespace {

const char k_invalid_url[] = "Invalid REST URL";

bool contains(const char* text, const char* part) { return strstr(text, part) != nullptr; }

/* "Under DEFNS": the path begins with it and at least two characters follow. */
bool under(const char* path, const char* defns) {
  return zns_starts_with(path, defns) && strlen(path) >= strlen(defns) + 2;
}

/* Appends "/" to an engine text buffer; false when it would not fit. */
bool append_slash(char* text) {
  size_t n = strlen(text);
  if (n + 1 > REST_URL_MAX) return false;
  text[n] = '/';
  text[n + 1] = '\0';
  return true;
}

/* Removes every trailing "/" but the first character. */
void strip_slashes(char* text) {
  size_t n = strlen(text);
  while (n > 1 && text[n - 1] == '/') text[--n] = '\0';
}

soap_server* server_of(struct soap* soap) {
  request_ctx* ctx = soap_request_ctx(soap);
  return ctx ? ctx->server : nullptr;
}

const soap_config* config_of(struct soap* soap) {
  soap_server* server = server_of(soap);
  return server ? server->config : nullptr;
}

/* A request that no route takes: 400 "Invalid REST URL". */
int no_route(struct soap* soap) {
  log_message("rid:%u; invalid REST URL: %s", zsoap_rid(soap), soap->endpoint);
  return rest_send_error(soap, 400, -1, k_invalid_url);
}

/* The CSRF check at a handler's entry: 0 to go on, else the 401 sent. */
int csrf_refused(struct soap* soap) {
  if (rest_etag_check(soap)) return 0;
  return rest_send_error(soap, 401, -1, nullptr);
}

/* A handler behind the CSRF check. */
template <typename Fn>
int guarded(struct soap* soap, Fn handler) {
  int rc = csrf_refused(soap);
  return rc ? rc : handler();
}

/* GET of a data-service path containing "engines"; -1 when no engine row
** takes it (the next rows try). */
int get_engines(struct soap* soap, const rest_kind* kind) {
  const char* path = soap->path;
  std::string collection = std::string(kind->prefix) + "/engines";
  if (collection == path) return guarded(soap, [&] { return rest_list_engines(soap, nullptr, -1); });
  if (const char* q = strstr(path, "?name=")) {
    const char* filter = soap_strdup(soap, q + 6);
    return guarded(soap, [&] { return rest_list_engines(soap, filter, -1); });
  }
  int id = 0;
  const char* behind = strstr(path, "engines") + 7;
  if (*behind && rest_worker_id(behind + 1, &id))
    return guarded(soap, [&] { return rest_list_engines(soap, nullptr, id); });
  if (zns_ends_with(path, "engines")) {
    return guarded(soap, [&] {
      /* the definition is the text before "/engines": DEFNS/{id} */
      char* cut = soap->path + strlen(soap->path) - 7;
      const char* name = nullptr;
      std::string defns = std::string(kind->defns) + "/";
      if (cut > soap->path && cut[-1] == '/') {
        cut[-1] = '\0';
        if (under(soap->path, kind->defns) && zns_starts_with(soap->path, defns.c_str()))
          name = rest_url_object_name(soap, kind->defns, nullptr);
        cut[-1] = '/';
      }
      if (!name) return rest_send_error(soap, 404, -1, "Invalid Job ID/Name");
      return rest_list_engines(soap, name, -1);
    });
  }
  return -1;
}

/* The GET rows of the definitions: the collection, serverInfo, metadata,
** content, by name and by id. */
int defn_rows_get(struct soap* soap) {
  return guarded(soap, [&] { return rest_get_defns_dispatch(soap); });
}

/* GET of the real-time kinds. */
int rt_get(struct soap* soap, const rest_kind* kind) {
  const char* path = soap->path;
  if (!strcmp(path, kind->root)) return rest_rt_root(soap);
  if (contains(path, "apiMeta")) return guarded(soap, [&] { return rest_rt_api_meta(soap); });
  if (kind->code == REST_KIND_DATA && contains(path, "engines")) {
    int rc = get_engines(soap, kind);
    if (rc >= 0) return rc;
  }
  return defn_rows_get(soap);
}

int rt_put(struct soap* soap, const rest_kind* kind) {
  const char* path = soap->path;
  if (under(path, kind->defns) && !contains(path, "?name=") && zns_ends_with(path, "content"))
    return guarded(soap, [&] { return rest_put_defn_content(soap); });
  const char* engines = strstr(path, "engines");
  if (kind->code == REST_KIND_DATA && engines && contains(engines, "onCompletion"))
    return guarded(soap, [&] { return rest_delete_engines(soap, 0); });
  return no_route(soap);
}

int rt_delete(struct soap* soap, const rest_kind* kind) {
  const char* path = soap->path;
  if (under(path, kind->defns) && !contains(path, "?name="))
    return guarded(soap, [&] { return rest_delete_defn(soap); });
  if (kind->code == REST_KIND_DATA && contains(path, "engines") && !contains(path, "onCompletion"))
    return guarded(soap, [&] { return rest_delete_engines(soap, 1); });
  return no_route(soap);
}

/* The real-time handlers by method. */
int rt_handler(struct soap* soap, const rest_kind* kind, int method, int* command,
               void** service_request) {
  switch (method) {
    case REST_GET: return rt_get(soap, kind);
    case REST_PUT: return rt_put(soap, kind);
    case REST_POST: return rest_rt_post(soap, command, service_request);
    case REST_DELETE: return rt_delete(soap, kind);
    default: return no_route(soap);
  }
}

/* The batch handlers by method (rest_batch.h). */
int batch_handler(struct soap* soap, int method, int* command) {
  switch (method) {
    case REST_GET: return rest_batch_get(soap);
    case REST_PUT: return rest_batch_put(soap);
    case REST_POST: return rest_batch_post(soap, command);
    case REST_DELETE: return rest_batch_delete(soap);
    default: return no_route(soap);
  }
}

/* HEAD: the CSRF check, then the definition head for a path under DEFNS. */
int head_handler(struct soap* soap, const rest_kind* kind) {
  int rc = csrf_refused(soap);
  if (rc) return rc;
  if (under(soap->path, kind->defns)) return rest_get_defn(soap);
  return no_route(soap);
}

const char* method_name(int method) {
  switch (method) {
    case REST_GET: return "GET";
    case REST_PUT: return "PUT";
    case REST_POST: return "POST";
    case REST_HEAD: return "HEAD";
    case REST_DELETE: return "DELETE";
    default: return nullptr;
  }
}

/* Whether a decoded byte of a path goes into a URL as it is: visible ASCII
** but what would end the path or read as an escape. */
bool url_byte(unsigned char c) {
  return c > 0x20 && c < 0x7f && !strchr("\"#%<>\\^`{|}", c);
}

/* Makes the endpoint's path the decoded path, written as a URL again (each
** byte that cannot stand in one as "%XX"), so that the links built from the
** endpoint name exactly what the handlers found in the path: one decoding,
** the same for both. false when the endpoint would not fit its buffer. */
bool endpoint_of_decoded_path(struct soap* soap) {
  const char* scheme_end = strstr(soap->endpoint, "://");
  if (!scheme_end) return true;
  const char* path_at = strchr(scheme_end + 3, '/');
  size_t keep = path_at ? static_cast<size_t>(path_at - soap->endpoint) : strlen(soap->endpoint);
  std::string text(soap->endpoint, keep);
  static const char hex[] = "0123456789ABCDEF";
  for (const char* p = soap->path; *p; p++) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (url_byte(c)) {
      text.push_back(static_cast<char>(c));
    } else {
      text.push_back('%');
      text.push_back(hex[c >> 4]);
      text.push_back(hex[c & 15]);
    }
  }
  if (text.size() > REST_URL_MAX) return false;
  memcpy(soap->endpoint, text.c_str(), text.size() + 1);
  return true;
}

/* The router's checks before the route: REST switched on, the caller
** authenticated, a known method, the path decoded once (no zero byte) and
** logged, the endpoint's path the same decoded path, a login and a path
** that fits; 0 to go on to the handler, else the code of the answer (sent,
** or left in the context). */
int route_prepare(struct soap* soap, int method) {
  request_ctx* ctx = soap_request_ctx(soap);
  const soap_config* cfg = config_of(soap);
  if (!ctx || !ctx->rest || !cfg || !cfg->rest) {
    log_message("rid:%u; REST API disabled: %s", zsoap_rid(soap), soap->path);
    if (ctx) ctx->rest = nullptr;
    return soap->error = 501;
  }
  /* every request logs in by its own credentials */
  zsoap_authenticate(soap, ctx);
  const char* name = method_name(method);
  if (!name) {
    ctx->rest = nullptr; /* no body: answered as a non-REST error */
    return soap->error = 400;
  }
  log_message("rid:%u; request:  REST HTTP %s", ctx->rid, name);
  /* a decoded zero byte would cut the path short: "DEFNS/%00x" would name
  ** the collection, "?name=a%00x" the name a */
  bool zero_byte = strstr(soap->path, "%00") != nullptr;
  url_decode(soap->path, soap->path);
  log_message("rid:%u; %s", ctx->rid, soap->path);
  if (!ctx->auth_user) return rest_send_error(soap, 401, -1, nullptr);
  if (zero_byte) {
    log_message("rid:%u; the path holds an encoded zero byte", ctx->rid);
    return no_route(soap);
  }
  if (ctx->rest_url_overflow || !endpoint_of_decoded_path(soap)) return no_route(soap);
  /* the links of the answer name this server, whatever "Host" says */
  if (rest_endpoint_own_host(soap) != 0) return no_route(soap);
  if (strcmp(soap->path, ctx->rest->root) != 0) {
    strip_slashes(soap->path);
    strip_slashes(soap->endpoint);
  }
  return 0;
}

/* Routes a REST request from a method hook. */
int hook_route(struct soap* soap, int method) {
  int command = 0;
  void* request = nullptr;
  int rc = rest_route(soap, method, &command, &request);
  /* an answer that went out lets the connection serve its next request */
  return rc == 0 || (soap->http_content && !strcmp(soap->http_content, REST_ERROR_TYPE))
             ? soap->error = SOAP_STOP
             : rc;
}

/* PUT, DELETE and HEAD: REST requests are routed, others refused. */
int method_hook(struct soap* soap, int method) {
  if (int refused = zsoap_request_refused(soap)) return soap->error = refused;
  zsoap_target_origin_form(soap);
  if (rest_path_match(soap)) return hook_route(soap, method);
  rest_send_error(soap, 400, -1, "Invalid HTTP/REST URL");
  return soap->error = SOAP_STOP; /* answered: the serve loop goes on */
}

/* Sends finished texts, one after the other, as one stored response with
** the status and content type (null: the engine's HTML type); 0 or the
** engine's error. The answer to a HEAD request is the head alone, so that
** on a kept-alive connection the client finds the next answer where it
** looks for it. */
int send_stored(struct soap* soap, int status, const char* type, const std::string_view* pieces,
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

int send_stored(struct soap* soap, int status, const char* type, const char* text, size_t len) {
  std::string_view piece(text, len);
  return send_stored(soap, status, type, &piece, 1);
}

int64_t now_seconds() { return static_cast<int64_t>(time(nullptr)); }

/* A token's key in the index: the first 8 bytes of its SHA-256, so that
** the lookup compares digests and never the token's own bytes. */
uint64_t token_key(const char* token) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(token), 40, digest);
  uint64_t key;
  memcpy(&key, digest, sizeof key);
  return key;
}

/* Whom a token is given to, and who may present it: a digest of the
** user's id and login name, or of nothing for a connection that security
** does not apply to (those are all one caller). */
void token_owner(struct soap* soap, unsigned char out[SHA256_DIGEST_LENGTH]) {
  request_ctx* ctx = soap_request_ctx(soap);
  auth_user* user = ctx ? ctx->auth_user : nullptr;
  std::string who;
  if (user && user != SEC_NO_SECURITY) {
    security_mgr* security = ctx->server && ctx->server->core ? ctx->server->core->security : nullptr;
    char id[SEC_ID_SIZE];
    char name[512];
    sec_user_id(security, user, id);
    sec_user_name(security, user, name, sizeof name);
    who.append(id).append(1, '\0').append(name);
  }
  SHA256(reinterpret_cast<const unsigned char*>(who.data()), who.size(), out);
}

bool expired(const etag_entry* e, const soap_config* cfg, int64_t now) {
  return e->created + cfg->csrf_timeout < now;
}

/* Unlinks and frees one token (etag lock held exclusively). */
void etag_drop(soap_server* server, etag_entry* e) {
  etag_index* index = server->etag_index;
  auto range = index->by_key.equal_range(token_key(e->token));
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second == e) {
      index->by_key.erase(it);
      break;
    }
  }
  if (e->prev) e->prev->next = e->next; else server->etags = e->next;
  if (e->next) e->next->prev = e->prev; else index->tail = e->prev;
  index->count--;
  free(e);
}

/* The index of the server's tokens, made on first use; null when out of
** memory (etag lock held exclusively). */
etag_index* etag_index_of(soap_server* server) {
  if (!server->etag_index) server->etag_index = new (std::nothrow) etag_index();
  return server->etag_index;
}

/* Pushes a token at the head of the list and into the index. */
bool etag_insert(soap_server* server, etag_entry* e) {
  etag_index* index = server->etag_index;
  try {
    index->by_key.emplace(token_key(e->token), e);
  } catch (const std::bad_alloc&) {
    return false;
  }
  e->prev = nullptr;
  e->next = server->etags;
  if (e->next) e->next->prev = e; else index->tail = e;
  server->etags = e;
  index->count++;
  return true;
}


}  // namespace

const rest_kind* rest_path_prefixed(const char* path) {
  if (path == nullptr) return nullptr;
  for (const rest_kind& k : rest_kinds) {
    size_t n = strlen(k.prefix);
    if (strncmp(path, k.prefix, n) != 0) continue;
    return path[n] == '\0' || path[n] == '/' ? &k : nullptr;
  }
  return nullptr;
}

int rest_path_match(struct soap* soap) {
  request_ctx* ctx = soap_request_ctx(soap);
  if (ctx) {
    ctx->rest = nullptr;
    ctx->rest_url_overflow = 0;
  }
  const rest_kind* k = rest_path_prefixed(soap->path);
  if (!k) return 0;
  if (ctx) ctx->rest = k;
  if (soap->path[strlen(k->prefix)] == '\0' &&
      !(append_slash(soap->path) && append_slash(soap->endpoint)) && ctx)
    ctx->rest_url_overflow = 1;
  return 1;
}

int rest_route(struct soap* soap, int method, int* command, void** service_request) {
  int unused_command = 0;
  void* unused_request = nullptr;
  if (!command) command = &unused_command;
  if (!service_request) service_request = &unused_request;
  int rc = route_prepare(soap, method);
  if (rc) return rc;
  const rest_kind* kind = soap_request_ctx(soap)->rest;
  if (method == REST_HEAD) return head_handler(soap, kind);
  switch (kind->code) {
    case REST_KIND_DATA:
    case REST_KIND_PROCESS: return rt_handler(soap, kind, method, command, service_request);
    case REST_KIND_BATCH: return batch_handler(soap, method, command);
    default: return rest_send_error(soap, 405, -1, "Unsupported REST HTTP Method");
  }
}

int rest_csrf_check(struct soap* soap) { return csrf_refused(soap); }

const rest_kind* rest_kind_of(struct soap* soap) {
  request_ctx* ctx = soap_request_ctx(soap);
  return ctx ? ctx->rest : nullptr;
}

zns_core* rest_core_of(struct soap* soap) {
  request_ctx* ctx = soap_request_ctx(soap);
  return ctx && ctx->server ? ctx->server->core : nullptr;
}

rest_backend rest_backend_of(struct soap* soap) {
  request_ctx* ctx = soap_request_ctx(soap);
  rest_backend call{};
  call.core = rest_core_of(soap);
  zsoap_result_alloc_init(&call.ra, soap);
  call.user = ctx ? ctx->auth_user : nullptr;
  call.rid = zsoap_rid(soap);
  soap->error = SOAP_OK;
  soap->fault = nullptr;
  return call;
}

int rest_handler_error(struct soap* soap, const char* message) {
  int status = rest_failure_status(soap);
  return rest_send_error(soap, status, status, message);
}

int rest_no_route(struct soap* soap) { return no_route(soap); }

int rest_under(const char* path, const char* defns) { return under(path, defns) ? 1 : 0; }

int rest_failure_status(struct soap* soap) {
  return soap->error >= 100 && soap->error < 600 ? soap->error : 500;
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

std::string rest_error_text(int status, int code, const char* details, const char* message) {
  Json::Value body(Json::objectValue);
  body["version"] = 1;
  body["errorCode"] = code;
  body["httpStatusCode"] = status;
  if (details && *details) body["details"] = details;
  if (message)
    body["message"] = message;
  else if (status == 403)
    body["message"] = "Access Denied";
  else if (status == 401)
    body["message"] = "Failed To Authenticate";
  return Json::StyledWriter().write(body);
}

int rest_send_error(struct soap* soap, int status, int code, const char* message) {
  std::string text =
      rest_error_text(status, code, soap->fault ? soap_fault_string(soap) : nullptr, message);
  /* A POST that fails ends its connection (the serve loop returns), so its
  ** answer says so: a client must not send its next request there. */
  if (soap->status == SOAP_POST) soap->keep_alive = 0;
  /* a 401 names the scheme and realm that would authenticate */
  if (status == 401)
    soap->http_extra_header = "WWW-Authenticate: Basic realm=\"" REST_AUTH_REALM "\"";
  /* a 503 (the job queue is full) says when to try again */
  else if (status == 503)
    soap->http_extra_header = "Retry-After: " ZNS_RETRY_AFTER_SECONDS;
  send_stored(soap, status, REST_ERROR_TYPE, text.data(), text.size());
  soap->error = status;
  log_message("<<<<< rid:%u; sent %llu bytes in REST Error", zsoap_rid(soap), zsoap_sent_bytes(soap));
  return status;
}

int rest_send_json(struct soap* soap, const Json::Value& value, int log) {
  return rest_send_json_text(soap, Json::StyledWriter().write(value), log);
}

int rest_send_json_text(struct soap* soap, const std::string& text, int log) {
  send_stored(soap, 200, "application/json", text.data(), text.size());
  if (log) log_message("<<<<< rid:%u; finished processing request", zsoap_rid(soap));
  return 0;
}

int rest_send_text(struct soap* soap, int status, const char* type, const char* text,
                   size_t len) {
  send_stored(soap, status, type, text, len);
  return 0;
}

int rest_send_texts(struct soap* soap, int status, const char* type, const std::string_view* pieces,
                    size_t count) {
  send_stored(soap, status, type, pieces, count);
  return 0;
}

int rest_send_empty(struct soap* soap, int status) {
  soap->http_content = nullptr;
  soap_send_empty_response(soap, status);
  soap->error = SOAP_OK;
  return 0;
}

int rest_worker_id(const char* digits, int* id) {
  long long v = 0;
  for (const char* p = digits; *p; p++) {
    if (*p < '0' || *p > '9') return 0;
    if (v < INT_MAX) v = v * 10 + (*p - '0');
  }
  *id = v > INT_MAX ? INT_MAX : static_cast<int>(v);
  return 1;
}

const char* rest_url_id(struct soap* soap, const char* pattern, const char** id) {
  unsigned rid = zsoap_rid(soap);
  size_t skip = strlen(pattern) + 1;
  const char* text = strlen(soap->path) >= skip ? soap->path + skip : "";
  if (!*text) {
    log_message("rid:%u; empty ID in URL", rid);
    return nullptr;
  }
  int n = 0;
  int saved = soap->error;
  const char* decoded = soap_base642s(soap, text, nullptr, 0, &n);
  soap->error = saved;
  if (!decoded || n <= 0) {
    log_message("rid:%u; invalid ID in URL: %s", rid, text);
    return nullptr;
  }
  char* bytes = static_cast<char*>(soap_malloc(soap, static_cast<size_t>(n) + 1));
  if (!bytes) return nullptr;
  memcpy(bytes, decoded, static_cast<size_t>(n));
  bytes[n] = '\0';
  const char* again = soap_s2base64(soap, reinterpret_cast<const unsigned char*>(bytes), nullptr, n);
  if (!again || strcmp(again, text) != 0) {
    log_message("rid:%u; invalid ID in URL : %s", rid, text);
    return nullptr;
  }
  if (id) *id = soap_strdup(soap, text);
  return bytes;
}

const char* rest_url_object_name(struct soap* soap, const char* pattern, const char** id) {
  const char* text = nullptr;
  const char* name = rest_url_id(soap, pattern, &text);
  if (!name) return nullptr;
  /* a name with a zero byte inside would name its first part: refused */
  if (!is_valid_object_name(name) || strcmp(rest_make_id(soap, name), text) != 0) {
    unsigned rid = zsoap_rid(soap);
    log_message("rid:%u; invalid ID/object name:", rid);
    log_message("rid:%u; %s", rid, text);
    log_message("rid:%u; %s", rid, name);
    return nullptr;
  }
  if (id) *id = text;
  return name;
}

const char* rest_make_id(struct soap* soap, const char* name) {
  const char* id = soap_s2base64(soap, reinterpret_cast<const unsigned char*>(name), nullptr,
                                 static_cast<int>(strlen(name)));
  return id ? id : "";
}

int rest_etag_new(struct soap* soap) {
  const soap_config* cfg = config_of(soap);
  request_ctx* ctx = soap_request_ctx(soap);
  if (!cfg || !cfg->csrf || !ctx) return 0;
  soap_server* server = ctx->server;
  char* token = static_cast<char*>(soap_malloc(soap, 41));
  if (!token) {
    log_message("Trying to allocate gsoap etag; out of memory");
    soap_receiver_fault(soap, "Out Of Memory", nullptr);
    return 0;
  }
  /* 40 bytes of the cryptographic source, hashed */
  unsigned char seed[40];
  unsigned char digest[SHA_DIGEST_LENGTH];
  if (RAND_bytes(seed, sizeof seed) != 1) {
    log_message("rid:%u; failed to make a CSRF token", ctx->rid);
    soap_receiver_fault(soap, "Out Of Memory", nullptr);
    return 0;
  }
  SHA1(seed, sizeof seed, digest);
  OPENSSL_cleanse(seed, sizeof seed);
  static const char hex[] = "0123456789ABCDEF";
  for (int i = 0; i < SHA_DIGEST_LENGTH; i++) {
    token[2 * i] = hex[digest[i] >> 4];
    token[2 * i + 1] = hex[digest[i] & 15];
  }
  token[40] = '\0';
  etag_entry* entry = static_cast<etag_entry*>(calloc(1, sizeof(etag_entry)));
  if (!entry) {
    log_message("Trying to allocate generated_etags; out of memory");
    soap_receiver_fault(soap, "Out Of Memory", nullptr);
    return 0;
  }
  memcpy(entry->token, token, sizeof entry->token);
  token_owner(soap, entry->owner);
  int64_t now = now_seconds();
  entry->created = now;
  /* Pushed at the head; expired tokens and those beyond the newest
  ** REST_ETAG_MAX leave the list at once, from its old end */
  vqLockGet(server->etag_lock, VQ_LOCK_EXCLUSIVE, 1);
  if (!etag_index_of(server) || !etag_insert(server, entry)) {
    vqLockRelease(server->etag_lock);
    free(entry);
    log_message("Trying to allocate generated_etags; out of memory");
    soap_receiver_fault(soap, "Out Of Memory", nullptr);
    return 0;
  }
  etag_index* index = server->etag_index;
  while (index->tail && (index->count > REST_ETAG_MAX || expired(index->tail, cfg, now)))
    etag_drop(server, index->tail);
  vqLockRelease(server->etag_lock);
  ctx->resp_etag = token;
  return 0;
}

int rest_etag_check(struct soap* soap) {
  const soap_config* cfg = config_of(soap);
  request_ctx* ctx = soap_request_ctx(soap);
  if (!cfg || !cfg->csrf) return 1;
  if (!ctx || !ctx->etag) return 0;
  if (strlen(ctx->etag) != 40) return 0;
  soap_server* server = ctx->server;
  int64_t now = now_seconds();
  /* Found by a digest of the header, then compared in constant time; a
  ** token serves only the user it was given to */
  uint64_t key = token_key(ctx->etag);
  unsigned char owner[SHA256_DIGEST_LENGTH];
  token_owner(soap, owner);
  int found = 0;
  int valid = 0;
  int owned = 0;
  vqLockGet(server->etag_lock, VQ_LOCK_SHARED, 1);
  if (etag_index* index = server->etag_index) {
    auto range = index->by_key.equal_range(key);
    for (auto it = range.first; it != range.second; ++it) {
      if (!found && CRYPTO_memcmp(it->second->token, ctx->etag, 40) == 0) {
        found = 1;
        valid = now < it->second->created + cfg->csrf_timeout;
        owned = CRYPTO_memcmp(it->second->owner, owner, sizeof owner) == 0;
      }
    }
  }
  vqLockRelease(server->etag_lock);
  if (found && !owned) {
    log_message("rid:%u; CSRF token of another user", ctx->rid);
    return 0;
  }
  if (!found || valid) return valid;
  /* Every token with created + time-out < now goes */
  vqLockGet(server->etag_lock, VQ_LOCK_EXCLUSIVE, 1);
  for (etag_entry* e = server->etags; e;) {
    etag_entry* next = e->next;
    if (expired(e, cfg, now)) etag_drop(server, e);
    e = next;
  }
  vqLockRelease(server->etag_lock);
  return 0;
}

int rest_etag_count(struct soap* soap) {
  soap_server* server = server_of(soap);
  if (!server || !server->etag_lock) return 0;
  vqLockGet(server->etag_lock, VQ_LOCK_SHARED, 1);
  int n = server->etag_index ? static_cast<int>(server->etag_index->count) : 0;
  vqLockRelease(server->etag_lock);
  return n;
}

void rest_etags_free(soap_server* server) {
  while (etag_entry* e = server->etags) {
    server->etags = e->next;
    free(e);
  }
  delete server->etag_index;
  server->etag_index = nullptr;
}
