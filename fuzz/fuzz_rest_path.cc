// Fuzzes the REST front end over any request path: the prefix test, the
// router's changes of path and endpoint (decoding, slash stripping), the
// route tables with the engines path parser, resource ids, and the answers
// written to memory, as the port hands requests to the registered
// interface. The first input byte picks the method; the rest is the path,
// cut to the engine's 1023 characters; its high bit switches
// CSRF protection on, with the path's first 40 bytes as the eTag header.
// The path is also read as a Host header's text, as the links' host check
// reads it.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <sstream>
#include <string>

#include "rest_front.h"
#include "rest_hook.h"
#include "rest_host.h"
#include "rest_port.h"
#include "rtsvc.h"
#include "security.h"
#include "soap_conn.h"
#include "soap_util.h"
#include "stdsoap2.h"

namespace {

struct world {
  soap_config cfg{};
  zns_core core{};
  soap_server server{};
  rtsvc_server services{};
  world() {
    cfg.rest = 1;
    cfg.data_svc_max_num = 2;
    snprintf(core.program_dir, sizeof core.program_dir, "/nonexistent/bin/");
    core.front_config = &cfg;
    server.config = &cfg;
    server.core = &core;
    /* the REST interface registered with the port, the services' table
    ** in the core, as the program's start leaves them */
    zsoap_rest_register(rest_router_table());
    server.rest = rest_tokens_create();
    rtsvc_install(&services, &core, nullptr);
    services.config = &cfg;
    services.lsa_lock = vqLockCreate(0, 0);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static world w;
  if (size == 0) return 0;
  static const int methods[] = {REST_GET, REST_PUT, REST_POST, REST_HEAD, REST_DELETE, 0};
  int method = methods[(data[0] & 0x7f) % 6];
  w.cfg.csrf = data[0] >> 7;
  w.cfg.csrf_timeout = 1800;
  std::string path(reinterpret_cast<const char*>(data + 1), size - 1);
  path = path.substr(0, strnlen(path.c_str(), path.size()));
  if (path.size() > REST_URL_MAX) path.resize(REST_URL_MAX);
  struct soap* soap = soap_new();
  std::ostringstream out;
  soap->os = &out;
  soap->fposthdr = http_send_header_hook;
  request_ctx ctx{};
  ctx.rid = 1;
  ctx.server = &w.server;
  ctx.auth_user = SEC_NO_SECURITY;
  soap->user = &ctx;
  if (w.cfg.csrf && path.size() >= 40) ctx.etag = soap_strdup(soap, path.substr(0, 40).c_str());
  snprintf(soap->path, sizeof soap->path, "%s", path.c_str());
  snprintf(soap->endpoint, sizeof soap->endpoint, "http://127.0.0.1:1%s", path.c_str());
  /* the path as a Host header's text: the host of the answer's links */
  rest_http http;
  call_ctx* cx = zsoap_rest_request(soap, &http);
  std::string fixed;
  rest_endpoint_for_host(&http, ("http://" + path).c_str(), data[0] & 1 ? "[::1]" : "127.0.0.1", 21036,
                         &w.cfg, &fixed);
  /* every id behind a prefix, as the resources read them */
  for (const rest_kind& k : rest_kinds) {
    if (strncmp(soap->path, k.defns, strlen(k.defns)) == 0) {
      rest_url_id(cx, &http, k.defns, nullptr);
      rest_url_object_name(cx, &http, k.defns, nullptr);
    }
  }
  if (rest_path_match(soap)) {
    int command = 0;
    void* request = nullptr;
    rest_route(soap, method, &command, &request);
  }
  soap->user = nullptr;
  soap->os = nullptr;
  soap_destroy(soap);
  soap_end(soap);
  soap_free(soap);
  return 0;
}
