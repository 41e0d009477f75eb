/*
** The REST front end: what every REST resource shares. A request is a REST
** request when its path begins with one of three prefixes; the router
** authenticates it, decodes and normalises the path and picks the handler
** by the kind and the method from the route tables below. Resource ids,
** the JSON senders, the CSRF tokens and the registration with the port
** follow.
**
** The path and the endpoint live in the port's two 1024-byte buffers and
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
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include "front_config.h"
#include "names.h"
#include "rest_batch.h"
#include "rest_defns.h"
#include "rest_exec.h"
#include "rest_host.h"
#include "rest_json.h"
#include "rest_meta.h"
#include "security.h"
#include "zns_text.h"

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

const soap_config* config_of(call_ctx* cx) { return cx->core ? cx->core->front_config : nullptr; }

bool contains(const char* text, const char* part) { return strstr(text, part) != nullptr; }

/* "Under DEFNS": the path begins with it and at least two characters follow. */
bool under(const char* path, const char* defns) {
  return zns_starts_with(path, defns) && strlen(path) >= strlen(defns) + 2;
}

/* Appends "/" to a buffer of the port; false when it would not fit. */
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

/* A request that no route takes: 400 "Invalid REST URL". */
int no_route(call_ctx* cx, rest_http* http) {
  log_message("rid:%u; invalid REST URL: %s", cx->rid, http->endpoint);
  return rest_send_error(cx, http, 400, -1, k_invalid_url);
}

/* The CSRF check at a handler's entry: 0 to go on, else the 401 sent. */
int csrf_refused(call_ctx* cx, rest_http* http) {
  if (rest_etag_check(cx, http)) return 0;
  return rest_send_error(cx, http, 401, -1, nullptr);
}

/* A handler behind the CSRF check. */
template <typename Fn>
int guarded(call_ctx* cx, rest_http* http, Fn handler) {
  int rc = csrf_refused(cx, http);
  return rc ? rc : handler();
}

/* GET of a data-service path containing "engines"; -1 when no engine row
** takes it (the next rows try). */
int get_engines(call_ctx* cx, rest_http* http, const rest_kind* kind) {
  const char* path = http->path;
  std::string collection = std::string(kind->prefix) + "/engines";
  if (collection == path) return guarded(cx, http, [&] { return rest_list_engines(cx, http, nullptr, -1); });
  if (const char* q = strstr(path, "?name=")) {
    const char* filter = call_strdup(cx, q + 6);
    return guarded(cx, http, [&] { return rest_list_engines(cx, http, filter, -1); });
  }
  int id = 0;
  const char* behind = strstr(path, "engines") + 7;
  if (*behind && rest_worker_id(behind + 1, &id))
    return guarded(cx, http, [&] { return rest_list_engines(cx, http, nullptr, id); });
  if (zns_ends_with(path, "engines")) {
    return guarded(cx, http, [&] {
      /* the definition is the text before "/engines": DEFNS/{id} */
      char* cut = http->path + strlen(http->path) - 7;
      const char* name = nullptr;
      std::string defns = std::string(kind->defns) + "/";
      if (cut > http->path && cut[-1] == '/') {
        cut[-1] = '\0';
        if (under(http->path, kind->defns) && zns_starts_with(http->path, defns.c_str()))
          name = rest_url_object_name(cx, http, kind->defns, nullptr);
        cut[-1] = '/';
      }
      if (!name) return rest_send_error(cx, http, 404, -1, "Invalid Job ID/Name");
      return rest_list_engines(cx, http, name, -1);
    });
  }
  return -1;
}

/* The GET rows of the definitions: the collection, serverInfo, metadata,
** content, by name and by id. */
int defn_rows_get(call_ctx* cx, rest_http* http) {
  return guarded(cx, http, [&] { return rest_get_defns_dispatch(cx, http); });
}

/* GET of the real-time kinds. */
int rt_get(call_ctx* cx, rest_http* http, const rest_kind* kind) {
  const char* path = http->path;
  if (!strcmp(path, kind->root)) return rest_rt_root(cx, http);
  if (contains(path, "apiMeta")) return guarded(cx, http, [&] { return rest_rt_api_meta(cx, http); });
  if (kind->code == REST_KIND_DATA && contains(path, "engines")) {
    int rc = get_engines(cx, http, kind);
    if (rc >= 0) return rc;
  }
  return defn_rows_get(cx, http);
}

int rt_put(call_ctx* cx, rest_http* http, const rest_kind* kind) {
  const char* path = http->path;
  if (under(path, kind->defns) && !contains(path, "?name=") && zns_ends_with(path, "content"))
    return guarded(cx, http, [&] { return rest_put_defn_content(cx, http); });
  const char* engines = strstr(path, "engines");
  if (kind->code == REST_KIND_DATA && engines && contains(engines, "onCompletion"))
    return guarded(cx, http, [&] { return rest_delete_engines(cx, http, 0); });
  return no_route(cx, http);
}

int rt_delete(call_ctx* cx, rest_http* http, const rest_kind* kind) {
  const char* path = http->path;
  if (under(path, kind->defns) && !contains(path, "?name="))
    return guarded(cx, http, [&] { return rest_delete_defn(cx, http); });
  if (kind->code == REST_KIND_DATA && contains(path, "engines") && !contains(path, "onCompletion"))
    return guarded(cx, http, [&] { return rest_delete_engines(cx, http, 1); });
  return no_route(cx, http);
}

/* The real-time handlers by method. */
int rt_handler(call_ctx* cx, rest_http* http, const rest_kind* kind, int method, int* command,
               void** service_request) {
  switch (method) {
    case REST_GET: return rt_get(cx, http, kind);
    case REST_PUT: return rt_put(cx, http, kind);
    case REST_POST: return rest_rt_post(cx, http, command, service_request);
    case REST_DELETE: return rt_delete(cx, http, kind);
    default: return no_route(cx, http);
  }
}

/* The batch handlers by method (rest_batch.h). */
int batch_handler(call_ctx* cx, rest_http* http, int method, int* command) {
  switch (method) {
    case REST_GET: return rest_batch_get(cx, http);
    case REST_PUT: return rest_batch_put(cx, http);
    case REST_POST: return rest_batch_post(cx, http, command);
    case REST_DELETE: return rest_batch_delete(cx, http);
    default: return no_route(cx, http);
  }
}

/* HEAD: the CSRF check, then the definition head for a path under DEFNS. */
int head_handler(call_ctx* cx, rest_http* http, const rest_kind* kind) {
  int rc = csrf_refused(cx, http);
  if (rc) return rc;
  if (under(http->path, kind->defns)) return rest_get_defn(cx, http);
  return no_route(cx, http);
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
bool endpoint_of_decoded_path(rest_http* http) {
  const char* scheme_end = strstr(http->endpoint, "://");
  if (!scheme_end) return true;
  const char* path_at = strchr(scheme_end + 3, '/');
  size_t keep = path_at ? static_cast<size_t>(path_at - http->endpoint) : strlen(http->endpoint);
  std::string text(http->endpoint, keep);
  static const char hex[] = "0123456789ABCDEF";
  for (const char* p = http->path; *p; p++) {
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
  memcpy(http->endpoint, text.c_str(), text.size() + 1);
  return true;
}

/* The router's checks before the route: REST switched on, the caller
** authenticated, a known method, the path decoded once (no zero byte) and
** logged, the endpoint's path the same decoded path, a login and a path
** that fits; 0 to go on to the handler, else the code of the answer (sent,
** or left in the context). */
int route_prepare(call_ctx* cx, rest_http* http, int method) {
  const soap_config* cfg = config_of(cx);
  if (!http->kind || !cfg || !cfg->rest) {
    log_message("rid:%u; REST API disabled: %s", cx->rid, http->path);
    http->kind = nullptr;
    return call_status(cx, 501);
  }
  /* every request logs in by its own credentials */
  cx->port->login(cx);
  const char* name = method_name(method);
  if (!name) {
    http->kind = nullptr; /* no body: answered as a non-REST error */
    return call_status(cx, 400);
  }
  log_message("rid:%u; request:  REST HTTP %s", cx->rid, name);
  /* a decoded zero byte would cut the path short: "DEFNS/%00x" would name
  ** the collection, "?name=a%00x" the name a */
  bool zero_byte = strstr(http->path, "%00") != nullptr;
  url_decode(http->path, http->path);
  log_message("rid:%u; %s", cx->rid, http->path);
  if (!call_user(cx)) return rest_send_error(cx, http, 401, -1, nullptr);
  if (zero_byte) {
    log_message("rid:%u; the path holds an encoded zero byte", cx->rid);
    return no_route(cx, http);
  }
  if (http->url_overflow || !endpoint_of_decoded_path(http)) return no_route(cx, http);
  /* the links of the answer name this server, whatever "Host" says */
  if (rest_endpoint_own_host(cx, http) != 0) return no_route(cx, http);
  if (strcmp(http->path, http->kind->root) != 0) {
    strip_slashes(http->path);
    strip_slashes(http->endpoint);
  }
  return 0;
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
void token_owner(call_ctx* cx, unsigned char out[SHA256_DIGEST_LENGTH]) {
  auth_user* user = call_user(cx);
  std::string who;
  if (user && user != SEC_NO_SECURITY) {
    security_mgr* security = cx->core ? cx->core->security : nullptr;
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
void etag_drop(rest_tokens* t, etag_entry* e) {
  auto range = t->by_key.equal_range(token_key(e->token));
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second == e) {
      t->by_key.erase(it);
      break;
    }
  }
  if (e->prev) e->prev->next = e->next; else t->etags = e->next;
  if (e->next) e->next->prev = e->prev; else t->tail = e->prev;
  t->count--;
  free(e);
}

/* Pushes a token at the head of the list and into the index. */
bool etag_insert(rest_tokens* t, etag_entry* e) {
  try {
    t->by_key.emplace(token_key(e->token), e);
  } catch (const std::bad_alloc&) {
    return false;
  }
  e->prev = nullptr;
  e->next = t->etags;
  if (e->next) e->next->prev = e; else t->tail = e;
  t->etags = e;
  t->count++;
  return true;
}

/* The value of a base64 digit of RFC 4648's alphabet, or -1. */
int b64_value(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

/* The base64 text of bytes with '=' pads, in the request's memory. */
const char* base64_text(call_ctx* cx, const unsigned char* bytes, size_t n) {
  if (n > static_cast<size_t>(INT_MAX) / 4 * 3 - 3) return nullptr;
  char* out = static_cast<char*>(call_malloc(cx, (n + 2) / 3 * 4 + 1));
  if (!out) return nullptr;
  EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out), bytes, static_cast<int>(n));
  return out;
}

/* The interface's entries (rest_iface.h). */
const rest_router k_router = {rest_path_prefixed, rest_path_match, rest_route, rest_send_error,
                              rest_error_text, rest_tokens_create, rest_tokens_free};

}  // namespace

const rest_router* rest_router_table(void) { return &k_router; }

const rest_kind* rest_path_prefixed(const char* path) {
  if (path == nullptr) return nullptr;
  for (const rest_kind& k : rest_kinds) {
    size_t n = strlen(k.prefix);
    if (strncmp(path, k.prefix, n) != 0) continue;
    return path[n] == '\0' || path[n] == '/' ? &k : nullptr;
  }
  return nullptr;
}

const rest_kind* rest_path_match(char* path, char* endpoint, int* overflow) {
  *overflow = 0;
  const rest_kind* k = rest_path_prefixed(path);
  if (!k) return nullptr;
  if (path[strlen(k->prefix)] == '\0' && !(append_slash(path) && append_slash(endpoint))) *overflow = 1;
  return k;
}

int rest_route(call_ctx* cx, rest_http* http, int method, int* command, void** service_request) {
  int unused_command = 0;
  void* unused_request = nullptr;
  if (!command) command = &unused_command;
  if (!service_request) service_request = &unused_request;
  int rc = route_prepare(cx, http, method);
  if (rc) return rc;
  const rest_kind* kind = http->kind;
  if (method == REST_HEAD) return head_handler(cx, http, kind);
  switch (kind->code) {
    case REST_KIND_DATA:
    case REST_KIND_PROCESS: return rt_handler(cx, http, kind, method, command, service_request);
    case REST_KIND_BATCH: return batch_handler(cx, http, method, command);
    default: return rest_send_error(cx, http, 405, -1, "Unsupported REST HTTP Method");
  }
}

int rest_csrf_check(call_ctx* cx, rest_http* http) { return csrf_refused(cx, http); }

rest_backend rest_backend_of(call_ctx* cx) {
  rest_backend call{};
  call.core = cx->core;
  call.ra = cx->ra;
  call.user = call_user(cx);
  call.rid = cx->rid;
  call_clear(cx);
  return call;
}

int rest_handler_error(call_ctx* cx, rest_http* http, const char* message) {
  int status = call_failure_status(cx);
  return rest_send_error(cx, http, status, status, message);
}

int rest_no_route(call_ctx* cx, rest_http* http) { return no_route(cx, http); }

int rest_under(const char* path, const char* defns) { return under(path, defns) ? 1 : 0; }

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

int rest_send_error(call_ctx* cx, rest_http* http, int status, int code, const char* message) {
  std::string text = rest_error_text(status, code, cx->fault, message);
  /* a 401 names the scheme and realm that would authenticate; a 503 (the
  ** job queue is full) says when to try again */
  const char* header = status == 401   ? "WWW-Authenticate: Basic realm=\"" REST_AUTH_REALM "\""
                       : status == 503 ? "Retry-After: " ZNS_RETRY_AFTER_SECONDS
                                       : nullptr;
  http->ops->send_error(http, status, header, text);
  log_message("<<<<< rid:%u; sent %llu bytes in REST Error", cx->rid, call_sent_bytes(cx));
  return status;
}

int rest_send_json(call_ctx* cx, rest_http* http, const Json::Value& value, int log) {
  return rest_send_json_text(cx, http, Json::StyledWriter().write(value), log);
}

int rest_send_json_text(call_ctx* cx, rest_http* http, const std::string& text, int log) {
  std::string_view piece(text);
  http->ops->send(http, 200, "application/json", &piece, 1);
  if (log) log_message("<<<<< rid:%u; finished processing request", cx->rid);
  return 0;
}

int rest_send_text(rest_http* http, int status, const char* type, const char* text, size_t len) {
  std::string_view piece(text, len);
  http->ops->send(http, status, type, &piece, 1);
  return 0;
}

int rest_send_empty(rest_http* http, int status) {
  http->ops->send_empty(http, status);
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

unsigned char* rest_base64_decode(call_ctx* cx, const char* text, int* length) {
  *length = 0;
  size_t n = strlen(text);
  unsigned char* out = static_cast<unsigned char*>(call_malloc(cx, n / 4 * 3 + 3));
  if (!out) return nullptr;
  uint32_t acc = 0;
  int bits = 0;
  size_t o = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; p++) {
    if (*p == '=') break;
    if (*p <= ' ') continue;
    int v = b64_value(*p);
    if (v < 0) return nullptr;
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out[o++] = static_cast<unsigned char>((acc >> bits) & 0xff);
    }
  }
  out[o] = 0;
  *length = static_cast<int>(o);
  return out;
}

const char* rest_url_id(call_ctx* cx, rest_http* http, const char* pattern, const char** id) {
  unsigned rid = cx->rid;
  size_t skip = strlen(pattern) + 1;
  const char* text = strlen(http->path) >= skip ? http->path + skip : "";
  if (!*text) {
    log_message("rid:%u; empty ID in URL", rid);
    return nullptr;
  }
  int n = 0;
  const unsigned char* decoded = rest_base64_decode(cx, text, &n);
  if (!decoded || n <= 0) {
    log_message("rid:%u; invalid ID in URL: %s", rid, text);
    return nullptr;
  }
  const char* bytes = reinterpret_cast<const char*>(decoded);
  const char* again = base64_text(cx, decoded, static_cast<size_t>(n));
  if (!again || strcmp(again, text) != 0) {
    log_message("rid:%u; invalid ID in URL : %s", rid, text);
    return nullptr;
  }
  if (id) *id = call_strdup(cx, text);
  return bytes;
}

const char* rest_url_object_name(call_ctx* cx, rest_http* http, const char* pattern, const char** id) {
  const char* text = nullptr;
  const char* name = rest_url_id(cx, http, pattern, &text);
  if (!name) return nullptr;
  /* a name with a zero byte inside would name its first part: refused */
  if (!is_valid_object_name(name) || strcmp(rest_make_id(cx, name), text) != 0) {
    unsigned rid = cx->rid;
    log_message("rid:%u; invalid ID/object name:", rid);
    log_message("rid:%u; %s", rid, text);
    log_message("rid:%u; %s", rid, name);
    return nullptr;
  }
  if (id) *id = text;
  return name;
}

const char* rest_make_id(call_ctx* cx, const char* name) {
  const char* id = base64_text(cx, reinterpret_cast<const unsigned char*>(name), strlen(name));
  return id ? id : "";
}

rest_tokens* rest_tokens_create(void) {
  rest_tokens* t = new (std::nothrow) rest_tokens();
  if (!t) return nullptr;
  t->lock = vqLockCreate(0, 0);
  if (!t->lock) {
    delete t;
    return nullptr;
  }
  return t;
}

void rest_tokens_free(rest_tokens* t) {
  if (!t) return;
  vqLockGet(t->lock, VQ_LOCK_EXCLUSIVE, 1);
  while (etag_entry* e = t->etags) {
    t->etags = e->next;
    free(e);
  }
  vqLockRelease(t->lock);
  vqLockDestroy(t->lock);
  delete t;
}

int rest_etag_new(call_ctx* cx, rest_http* http) {
  const soap_config* cfg = config_of(cx);
  rest_tokens* tokens = http->tokens;
  if (!cfg || !cfg->csrf || !tokens) return 0;
  char* token = static_cast<char*>(call_malloc(cx, 41));
  if (!token) {
    log_message("Trying to allocate gsoap etag; out of memory");
    call_receiver_fault(cx, "Out Of Memory", nullptr);
    return 0;
  }
  /* 40 bytes of the cryptographic source, hashed */
  unsigned char seed[40];
  unsigned char digest[SHA_DIGEST_LENGTH];
  if (RAND_bytes(seed, sizeof seed) != 1) {
    log_message("rid:%u; failed to make a CSRF token", cx->rid);
    call_receiver_fault(cx, "Out Of Memory", nullptr);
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
    call_receiver_fault(cx, "Out Of Memory", nullptr);
    return 0;
  }
  memcpy(entry->token, token, sizeof entry->token);
  token_owner(cx, entry->owner);
  int64_t now = now_seconds();
  entry->created = now;
  /* Pushed at the head; expired tokens and those beyond the newest
  ** REST_ETAG_MAX leave the list at once, from its old end */
  vqLockGet(tokens->lock, VQ_LOCK_EXCLUSIVE, 1);
  if (!etag_insert(tokens, entry)) {
    vqLockRelease(tokens->lock);
    free(entry);
    log_message("Trying to allocate generated_etags; out of memory");
    call_receiver_fault(cx, "Out Of Memory", nullptr);
    return 0;
  }
  while (tokens->tail && (tokens->count > REST_ETAG_MAX || expired(tokens->tail, cfg, now)))
    etag_drop(tokens, tokens->tail);
  vqLockRelease(tokens->lock);
  *http->resp_etag = token;
  return 0;
}

int rest_etag_check(call_ctx* cx, rest_http* http) {
  const soap_config* cfg = config_of(cx);
  if (!cfg || !cfg->csrf) return 1;
  const char* etag = http->etag;
  rest_tokens* tokens = http->tokens;
  if (!etag || !tokens) return 0;
  if (strlen(etag) != 40) return 0;
  int64_t now = now_seconds();
  /* Found by a digest of the header, then compared in constant time; a
  ** token serves only the user it was given to */
  uint64_t key = token_key(etag);
  unsigned char owner[SHA256_DIGEST_LENGTH];
  token_owner(cx, owner);
  int found = 0;
  int valid = 0;
  int owned = 0;
  vqLockGet(tokens->lock, VQ_LOCK_SHARED, 1);
  auto range = tokens->by_key.equal_range(key);
  for (auto it = range.first; it != range.second; ++it) {
    if (!found && CRYPTO_memcmp(it->second->token, etag, 40) == 0) {
      found = 1;
      valid = now < it->second->created + cfg->csrf_timeout;
      owned = CRYPTO_memcmp(it->second->owner, owner, sizeof owner) == 0;
    }
  }
  vqLockRelease(tokens->lock);
  if (found && !owned) {
    log_message("rid:%u; CSRF token of another user", cx->rid);
    return 0;
  }
  if (!found || valid) return valid;
  /* Every token with created + time-out < now goes */
  vqLockGet(tokens->lock, VQ_LOCK_EXCLUSIVE, 1);
  for (etag_entry* e = tokens->etags; e;) {
    etag_entry* next = e->next;
    if (expired(e, cfg, now)) etag_drop(tokens, e);
    e = next;
  }
  vqLockRelease(tokens->lock);
  return 0;
}

int rest_etag_count(rest_tokens* tokens) {
  if (!tokens) return 0;
  vqLockGet(tokens->lock, VQ_LOCK_SHARED, 1);
  int n = static_cast<int>(tokens->count);
  vqLockRelease(tokens->lock);
  return n;
}
