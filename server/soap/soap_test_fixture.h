/*
** The fixture of the message-layer and dispatcher tests: one gSOAP context
** on a memory connection with the server's set-up, its request_ctx, the
** trace and log lines it produced, and the operation table restored after
** each test.
*/
#ifndef SERVER_SOAP_SOAP_TEST_FIXTURE_H
#define SERVER_SOAP_SOAP_TEST_FIXTURE_H

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "security.h"
#include "soap_dispatch.h"
#include "soap_memconn.h"
#include "zns_calls.h"

namespace vqsoap_test {

inline std::vector<std::string>& trace_lines() {
  static std::vector<std::string> lines;
  return lines;
}
inline std::vector<std::string>& log_lines() {
  static std::vector<std::string> lines;
  return lines;
}

/* One connection: a context that keeps its request_ctx across requests. */
struct connection {
  struct soap soap;
  soap_memconn conn;
  request_ctx ctx{};
  int command = 0;
  void* service_request = nullptr;

  explicit connection(soap_server* server = nullptr) {
    soap_init(&soap);
    ctx.rid = 7;
    ctx.server = server;
    ctx.trace = [](request_ctx*, const char* line) { trace_lines().push_back(line); };
    zsoap_memconn_attach(&soap, &conn, &ctx);
  }
  ~connection() {
    sec_free_user(ctx.auth_user);
    soap_destroy(&soap);
    soap_end(&soap);
    soap_done(&soap);
  }
  /* Serves one HTTP request; the dispatcher's result. */
  int serve(const std::string& http) {
    soap_destroy(&soap);
    soap_end(&soap);
    return zsoap_memconn_serve(&soap, &conn, http, &command, &service_request);
  }
  std::string out() const { return conn.out.str(); }
};

class SoapLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = soap_ops;
    trace_lines().clear();
    log_lines().clear();
    zns_set_log_recorder([](const char* line) { log_lines().push_back(line); });
  }
  void TearDown() override {
    soap_ops = saved_;
    zns_set_log_recorder(nullptr);
  }
  /* Serves body in an envelope on the test's connection. */
  int Serve(const std::string& body, const char* header = nullptr) {
    return c_.serve(zsoap_memconn_request(body, header));
  }
  std::string Out() const { return c_.out(); }
  bool Logged(const std::string& needle) const {
    for (const std::string& l : log_lines())
      if (l.find(needle) != std::string::npos) return true;
    return false;
  }
  bool Traced(const std::string& needle) const {
    for (const std::string& l : trace_lines())
      if (l.find(needle) != std::string::npos) return true;
    return false;
  }

  connection c_;
  soap_op_table saved_{};
};

}  // namespace vqsoap_test

#endif /* SERVER_SOAP_SOAP_TEST_FIXTURE_H */
