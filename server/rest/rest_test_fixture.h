/*
** The fixtures of the REST resource tests: a REST request in memory as
** the port would give it (a call context over a core, its target and
** endpoint as the router leaves them, a body to read) and the answer the
** handlers send through the request's port calls, written as HTTP text
** and split into its status, content type and body; over a core of the
** test's own, or over the core of a server that a fixture started. The
** port's own side of these calls (its engine, its limits, its headers) is
** tested by the port's tests and by the REST tests of the real program.
*/
#ifndef SERVER_REST_REST_TEST_FIXTURE_H
#define SERVER_REST_REST_TEST_FIXTURE_H

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <string_view>

#include <gtest/gtest.h>
#include <json/json.h>

#include "call_ctx.h"
#include "call_fixture.h"
#include "front_config.h"
#include "rest_front.h"
#include "rest_iface.h"
#include "rest_json.h"
#include "security.h"
#include "wlp_wire.h"
#include "zns_core.h"

namespace vqrest_test {

/* The largest body the memory port receives (the port's message limit);
** a longer one is refused as the port refuses it. */
constexpr size_t k_body_limit = 64 * 1024 * 1024;

/* One REST request in memory and what was sent for it; its memory is
** that of the call context. */
struct memory_request {
  char path[REST_URL_MAX + 1] = {};
  char endpoint[REST_URL_MAX + 1] = {};
  std::string body;
  char* resp_etag = nullptr;
  std::string out; /* the answer as HTTP text */
  vqsrv::test_call* call = nullptr;

  void Head(int status, const char* type, const char* header) {
    out += "HTTP/1.1 " + std::to_string(status) + " X\r\n";
    if (type) out += std::string("Content-Type: ") + type + "\r\n";
    if (resp_etag) out += std::string("ETag: ") + resp_etag + "\r\n";
    if (header) out += std::string(header) + "\r\n";
    out += "\r\n";
    call->sent = out.size();
  }
};

inline memory_request* request_of(rest_http* http) { return static_cast<memory_request*>(http->conn); }

inline int memory_read_body(rest_http* http, char** body, size_t* length, int* too_long) {
  memory_request* r = request_of(http);
  *too_long = r->body.size() > k_body_limit;
  if (*too_long) return 413;
  char* copy = static_cast<char*>(call_malloc(&r->call->cx, r->body.size() + 1));
  if (!copy) return 500;
  memcpy(copy, r->body.data(), r->body.size());
  copy[r->body.size()] = '\0';
  *body = copy;
  *length = r->body.size();
  return 0;
}
inline int memory_send(rest_http* http, int status, const char* type, const std::string_view* pieces,
                       size_t count) {
  memory_request* r = request_of(http);
  r->Head(status, type ? type : "text/html; charset=utf-8", nullptr);
  if (!http->head)
    for (size_t i = 0; i < count; i++) r->out.append(pieces[i]);
  r->call->sent = r->out.size();
  return 0;
}
inline void memory_send_error(rest_http* http, int status, const char* header, const std::string& body) {
  memory_request* r = request_of(http);
  r->Head(status, REST_ERROR_TYPE, header);
  if (!http->head) r->out += body;
  r->call->sent = r->out.size();
}
inline void memory_send_empty(rest_http* http, int status) {
  memory_request* r = request_of(http);
  r->Head(status, nullptr, nullptr);
}
inline bool memory_local_end(rest_http*, std::string* host, int* port) {
  *host = "127.0.0.1";
  *port = 8080;
  return true;
}
inline bool memory_host_is_ours(rest_http*, const std::string& host, const std::string& local) {
  return host == local;
}
inline bool memory_wildcard_host(const char* host) {
  return host && (!strcmp(host, "0.0.0.0") || !strcmp(host, "::") || !strcmp(host, "[::]"));
}
inline const rest_http_ops k_memory_ops = {memory_read_body,  memory_send,         memory_send_error,
                                           memory_send_empty, memory_local_end,    memory_host_is_ours,
                                           memory_wildcard_host};

/* A REST request over the core given to Attach, and the answer taken
** apart. Base is the test class it extends (a plain test, or a fixture
** that starts a server). */
template <class Base>
class RestConnTest : public Base {
 protected:
  void Attach(zns_core* core, rest_tokens* tokens = nullptr) {
    core_of_ = core;
    tokens_ = tokens;
    req_.call = &call_;
    LogIn(SEC_NO_SECURITY);
    NewCall();
  }
  /* The caller of the requests that follow (the user their credentials
  ** log in). */
  void LogIn(auth_user* user) { call_.LogIn(user); }
  /* A fresh call context and REST request of the same kind, path and
  ** endpoint (what the port makes for each request). */
  void NewCall() {
    call_.Reset(core_of_, rid_);
    cx_.rest = 1;
    cx_.answer = nullptr; /* the interface puts its own in for a run */
    const rest_kind* kind = http_.kind;
    http_ = rest_http{};
    http_.path = req_.path;
    http_.endpoint = req_.endpoint;
    http_.resp_etag = &req_.resp_etag;
    http_.kind = kind;
    http_.tokens = tokens_;
    http_.ops = &k_memory_ops;
    http_.conn = &req_;
  }
  /* The request as the router leaves it: kind, decoded path, endpoint. */
  void Request(int kind_index, const std::string& path, const char* host = "http://h") {
    req_.body.clear();
    req_.out.clear();
    req_.resp_etag = nullptr;
    http_.kind = &rest_kinds[kind_index];
    NewCall();
    snprintf(req_.path, sizeof req_.path, "%s", path.c_str());
    snprintf(req_.endpoint, sizeof req_.endpoint, "%s%s", host, path.c_str());
  }
  /* The body the request brings. */
  void SendBody(const std::string& text) { req_.body = text; }
  /* The HTTP status of the answer. */
  int Status() const {
    size_t sp = req_.out.find(' ');
    return sp == std::string::npos ? 0 : atoi(req_.out.c_str() + sp + 1);
  }
  std::string Header(const char* name) const {
    std::string key = std::string("\r\n") + name + ": ";
    size_t at = req_.out.find(key);
    if (at == std::string::npos) return "";
    size_t end = req_.out.find("\r\n", at + key.size());
    return req_.out.substr(at + key.size(), end - at - key.size());
  }
  std::string Body() const {
    size_t at = req_.out.find("\r\n\r\n");
    return at == std::string::npos ? "" : req_.out.substr(at + 4);
  }
  std::string Out() const { return req_.out; }
  Json::Value Json() const {
    Json::Value v;
    std::string errors;
    std::string body = Body();
    EXPECT_TRUE(rest_parse_json(body.data(), body.size(), &v, &errors)) << body;
    return v;
  }
  /* The fault the last call left in the context, or "". */
  std::string Fault() const { return cx_.fault ? cx_.fault : ""; }

  zns_core* core_of_ = nullptr;
  rest_tokens* tokens_ = nullptr;
  uint32_t rid_ = 11;
  vqsrv::test_call call_;
  call_ctx& cx_ = call_.cx;
  auth_user*& user_ = call_.user;
  memory_request req_;
  rest_http http_{};
};

/* A request over a core of the test's own (no core parts started), with
** REST on. */
class RestResourceTest : public RestConnTest<::testing::Test> {
 protected:
  void SetUp() override {
    cfg_ = soap_config{};
    cfg_.rest = 1;
    core_.front_config = &cfg_;
    Attach(&core_);
  }

  soap_config cfg_{};
  zns_core core_{};
};

/* The resource id of a text: its bytes in base64. */
inline std::string b64(const std::string& text) { return wlpw::base64_encode(text); }

/* The index of each kind in rest_kinds. */
enum { KIND_DATA = 0, KIND_PROCESS = 1, KIND_BATCH = 2 };

}  // namespace vqrest_test

#endif /* SERVER_REST_REST_TEST_FIXTURE_H */
