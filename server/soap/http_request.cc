/*
** The request as the port takes it once its head is read. Three things
** are decided here, once, for every reader of the request: where its
** target points (an absolute-form target is served as its origin form, as
** RFC 9112 asks of a server), which hosts are this server's (the REST
** links keep a Host header only when it names one of them; an Origin
** header is same-site only when it does), and, with CSRF protection on,
** whether a SOAP POST could have come from a page of another site.
**
** Why the cross-site check: a browser sends a form or a text/plain body
** to any site without asking first, with the credentials it holds for
** that site, and an XML reader takes `<envelope...><!--` `=-->` for an
** envelope. Only the SOAP content types, which a page of another site
** cannot send without the browser asking the server first, and no foreign
** Origin, let a SOAP request through. The REST interface has its tokens.
**
** What names this server is decided from what the connection itself shows
** (the address and port it came in on) and the configuration, never from
** the request. Tested by soap_requests_test.py and server/rest/rest_port_test.py.
*/
#include "http_request.h"

#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <string>

#include "os_net.h"
#include "os_proc.h"
#include "request_ctx.h"
#include "soap_util.h"
#include "stdsoap2.h"

namespace {

/* The length of the scheme of an absolute URL ("http://" or "https://",
** any case), 0 for anything else. */
size_t scheme_length(const char* text) {
  if (strncasecmp(text, "http://", 7) == 0) return 7;
  if (strncasecmp(text, "https://", 8) == 0) return 8;
  return 0;
}

/* The media type of a Content-Type value: the text before its parameters,
** without the blanks around it. */
std::string media_type(const char* value) {
  const char* end = value + strcspn(value, ";");
  while (value < end && (*value == ' ' || *value == '\t')) value++;
  while (end > value && (end[-1] == ' ' || end[-1] == '\t')) end--;
  return std::string(value, static_cast<size_t>(end - value));
}

/* Whether an Origin value names this server: the connection's scheme,
** one of its host names and the port the connection came in on (the
** scheme's own when none is given). */
bool origin_is_ours(struct soap* soap, const char* origin) {
  size_t scheme = scheme_length(origin);
  if (scheme == 0 || (scheme == 8) != (soap->ssl != nullptr)) return false;
  std::string authority(origin + scheme);
  if (authority.find_first_of("/?#@") != std::string::npos) return false;
  std::string local;
  int local_port = 0;
  if (!zsoap_local_end(soap, &local, &local_port)) return false;
  std::string host = authority;
  std::string port = scheme == 8 ? "443" : "80";
  size_t colon = !authority.empty() && authority[0] == '[' ? authority.find("]:") : authority.rfind(':');
  if (colon != std::string::npos && authority[0] == '[') colon++;
  if (colon != std::string::npos) {
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
  }
  request_ctx* ctx = soap_request_ctx(soap);
  const soap_config* cfg = ctx && ctx->server ? ctx->server->config : nullptr;
  return port == std::to_string(local_port) && zsoap_host_is_ours(host, local, cfg);
}

}  // namespace

void zsoap_target_origin_form(struct soap* soap) {
  size_t scheme = scheme_length(soap->path);
  if (scheme == 0) return;
  const char* authority = soap->path + scheme;
  size_t n = strcspn(authority, "/?#");
  std::string host(authority, n);
  std::string path(authority + n);
  if (path.empty() || path[0] != '/') path.insert(0, "/");
  snprintf(soap->endpoint, sizeof soap->endpoint, "%s%s%s", soap->ssl ? "https://" : "http://", host.c_str(),
           path.c_str());
  snprintf(soap->path, sizeof soap->path, "%s", path.c_str());
}

bool zsoap_local_end(struct soap* soap, std::string* host, int* port) {
  if (!soap_valid_socket(soap->socket)) return false;
  return vqos_socket_local_end(soap->socket, host, port);
}

bool zsoap_wildcard_host(const char* host) {
  return !*host || !strcmp(host, "0.0.0.0") || !strcmp(host, "::") || !strcmp(host, "[::]");
}

bool zsoap_host_is_ours(const std::string& host, const std::string& local, const soap_config* cfg) {
  const char* h = host.c_str();
  if (!strcasecmp(h, local.c_str()) || !strcasecmp(h, "localhost") || !strcasecmp(h, "[::1]")) return true;
  if (vqos_ipv4_loopback(h)) return true;
  if (cfg && !zsoap_wildcard_host(cfg->listen_host) && !strcasecmp(h, cfg->listen_host)) return true;
  /* the machine's name, read once */
  static const std::string k_name = [] {
    char name[256] = "";
    if (vqos_hostname(name, sizeof name - 1) != 0) name[0] = '\0';
    name[sizeof name - 1] = '\0';
    return std::string(name);
  }();
  if (k_name.empty()) return false;
  if (!strcasecmp(h, k_name.c_str())) return true;
  size_t dot = k_name.find('.');
  return dot != std::string::npos && host.size() == dot && !strncasecmp(h, k_name.c_str(), dot);
}

int zsoap_cross_site_refused(struct soap* soap) {
  request_ctx* ctx = soap_request_ctx(soap);
  const soap_config* cfg = ctx && ctx->server ? ctx->server->config : nullptr;
  if (!cfg || !cfg->csrf) return 0;
  std::string type = media_type(soap->http_content ? soap->http_content : "");
  if (strcasecmp(type.c_str(), "text/xml") != 0 && strcasecmp(type.c_str(), "application/soap+xml") != 0) {
    log_message("rid:%u; CSRF protection: a SOAP request of the content type '%s' is refused", ctx->rid,
                type.c_str());
    soap->keep_alive = 0;
    return soap->error = 415;
  }
  if (ctx->origin && !origin_is_ours(soap, ctx->origin)) {
    log_message("rid:%u; CSRF protection: a SOAP request from the origin '%s' is refused", ctx->rid,
                ctx->origin);
    soap->keep_alive = 0;
    return soap->error = 403;
  }
  return 0;
}
