/*
** The fixtures of the REST resource tests: one gSOAP context on a memory
** connection with a request_ctx of a REST kind, a request path and endpoint
** as the router leaves them, and the answer split into its status, content
** type and body; over a server record of the test's own with the operation
** table restored after each test, or over a server that a fixture started.
*/
#ifndef SERVER_REST_REST_TEST_FIXTURE_H
#define SERVER_REST_REST_TEST_FIXTURE_H

#include <stdio.h>
#include <string.h>

#include <string>

#include <gtest/gtest.h>
#include <json/json.h>

#include "rest_front.h"
#include "rest_json.h"
#include "security.h"
#include "soap_memconn.h"
#include "soap_schema.h"
#include "stdsoap2.h"

namespace vqrest_test {

/* A gSOAP context on a memory connection whose request_ctx serves the
** server given to Attach, and the answer taken apart. Base is the test
** class it extends (a plain test, or a fixture that starts a server). */
template <class Base>
class RestConnTest : public Base {
 protected:
  void Attach(soap_server* server) {
    soap_ = soap_new();
    ctx_ = request_ctx{};
    ctx_.rid = 11;
    ctx_.server = server;
    ctx_.auth_user = SEC_NO_SECURITY;
    zsoap_memconn_attach(soap_, &conn_, &ctx_);
  }
  void TearDown() override {
    if (soap_) {
      soap_->user = nullptr;
      soap_destroy(soap_);
      soap_end(soap_);
      soap_free(soap_);
      soap_ = nullptr;
    }
    Base::TearDown();
  }
  /* The request as the router leaves it: kind, decoded path, endpoint. */
  void Request(int kind_index, const std::string& path, const char* host = "http://h") {
    ctx_.rest = &rest_kinds[kind_index];
    snprintf(soap_->path, sizeof soap_->path, "%s", path.c_str());
    snprintf(soap_->endpoint, sizeof soap_->endpoint, "%s%s", host, path.c_str());
    conn_.out.str(std::string());
    conn_.out.clear();
    soap_->error = SOAP_OK;
  }
  /* The HTTP status of the answer. */
  int Status() const {
    std::string out = conn_.out.str();
    size_t sp = out.find(' ');
    return sp == std::string::npos ? 0 : atoi(out.c_str() + sp + 1);
  }
  std::string Header(const char* name) const {
    std::string out = conn_.out.str();
    std::string key = std::string("\r\n") + name + ": ";
    size_t at = out.find(key);
    if (at == std::string::npos) return "";
    size_t end = out.find("\r\n", at + key.size());
    return out.substr(at + key.size(), end - at - key.size());
  }
  std::string Body() const {
    std::string out = conn_.out.str();
    size_t at = out.find("\r\n\r\n");
    return at == std::string::npos ? "" : out.substr(at + 4);
  }
  Json::Value Json() const {
    Json::Value v;
    std::string errors;
    std::string body = Body();
    EXPECT_TRUE(rest_parse_json(body.data(), body.size(), &v, &errors)) << body;
    return v;
  }

  struct soap* soap_ = nullptr;
  soap_memconn conn_;
  request_ctx ctx_{};
};

/* A connection of a server record of the test's own (no core parts
** started), with the operation table emptied and restored after the test. */
class RestResourceTest : public RestConnTest<::testing::Test> {
 protected:
  void SetUp() override {
    saved_ = soap_ops;
    soap_ops = soap_op_table{};
    cfg_ = soap_config{};
    cfg_.rest = 1;
    server_ = soap_server{};
    server_.config = &cfg_;
    server_.core = &core_;
    Attach(&server_);
  }
  void TearDown() override {
    soap_ops = saved_;
    RestConnTest<::testing::Test>::TearDown();
  }

  soap_config cfg_{};
  soap_server server_{};
  zns_core core_{};
  soap_op_table saved_{};
};

/* The resource id of a text: its bytes in base64. */
inline std::string b64(const std::string& text) {
  struct soap* s = soap_new();
  std::string out = soap_s2base64(s, reinterpret_cast<const unsigned char*>(text.data()), nullptr,
                                  static_cast<int>(text.size()));
  soap_destroy(s);
  soap_end(s);
  soap_free(s);
  return out;
}

/* The index of each kind in rest_kinds. */
enum { KIND_DATA = 0, KIND_PROCESS = 1, KIND_BATCH = 2 };

}  // namespace vqrest_test

#endif /* SERVER_REST_REST_TEST_FIXTURE_H */
