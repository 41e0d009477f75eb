/*
** The host of the links of REST answers. Every href of a REST body begins
** with the request's endpoint, and the engine makes the endpoint from the
** scheme and the client's "Host" header: a request with "Host:
** evil.example" would get links that send whoever follows them to that
** host. The router therefore checks the endpoint's host before any handler
** builds a link, and puts a name of this server in place of a foreign one.
** What names this server is decided in the port (the calls of rest_http),
** from what the connection itself shows and the configuration, never from
** the request. Tested by rest_port_test.py.
*/
#include "rest_host.h"

#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <string>

#include "front_config.h"
#include "rest_front.h"

namespace {

/* The host and port of an endpoint text ("" without "://"). */
std::string authority_of(const char* endpoint) {
  const char* scheme_end = strstr(endpoint, "://");
  if (!scheme_end) return "";
  return std::string(scheme_end + 3, strcspn(scheme_end + 3, "/?"));
}

}  // namespace

int rest_endpoint_for_host(rest_http* http, const char* endpoint, const char* local, int local_port,
                           const soap_config* cfg, std::string* fixed) {
  const char* scheme_end = strstr(endpoint, "://");
  if (!scheme_end) return 0;
  const char* authority = scheme_end + 3;
  std::string given = authority_of(endpoint);
  size_t length = given.size();
  std::string host = given, port;
  /* a bracketed IPv6 address holds ':' of its own */
  size_t colon = !given.empty() && given[0] == '[' ? given.find("]:") : given.rfind(':');
  if (colon != std::string::npos && given[0] == '[') colon++;
  if (colon != std::string::npos) {
    host = given.substr(0, colon);
    port = given.substr(colon + 1);
  }
  bool port_ours = port.empty() || port == std::to_string(local_port);
  if (!host.empty() && http->ops->host_is_ours(http, host, local) && port_ours) return 0;
  std::string name = cfg && !http->ops->wildcard_host(cfg->listen_host) ? cfg->listen_host : local;
  if (name.find(':') != std::string::npos && name[0] != '[') name = "[" + name + "]";
  *fixed = std::string(endpoint, authority) + name + ":" + std::to_string(local_port) + (authority + length);
  return 1;
}

int rest_endpoint_own_host(call_ctx* cx, rest_http* http) {
  std::string local;
  int local_port = 0;
  if (!http->ops->local_end(http, &local, &local_port)) return 0;
  const soap_config* cfg = cx->core ? cx->core->front_config : nullptr;
  /* a request without a Host header (HTTP/1.0) leaves the port's endpoint
  ** without scheme and host: the links name this server all the same, as
  ** absolute URLs */
  std::string endpoint = http->endpoint;
  if (endpoint.find("://") == std::string::npos) endpoint.insert(0, http->tls ? "https://" : "http://");
  std::string fixed;
  if (!rest_endpoint_for_host(http, endpoint.c_str(), local.c_str(), local_port, cfg, &fixed)) return 0;
  log_message("rid:%u; the Host header names no host of this server: %s; links name %s", cx->rid,
              authority_of(endpoint.c_str()).c_str(), authority_of(fixed.c_str()).c_str());
  if (fixed.size() > REST_URL_MAX) return -1;
  memcpy(http->endpoint, fixed.c_str(), fixed.size() + 1);
  return 0;
}
