/*
** The REST front end in memory: the prefix test, resource ids, the CSRF
** token list (insert, check, expiry, the cap) and the unload answers. The routes and the
** resources are driven through the real program by rest_port_test.py.
*/
#include "rest_front.h"
#include "rest_meta.h"

#include <string.h>
#include <time.h>

#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "sec_fixture.h"
#include "soap_util.h"
#include "stdsoap2.h"

namespace {

class RestFront : public ::testing::Test {
 protected:
  void SetUp() override {
    soap_ = soap_new();
    cfg_ = soap_config{};
    cfg_.rest = 1;
    cfg_.csrf = 1;
    cfg_.csrf_timeout = 1800;
    server_ = soap_server{};
    server_.config = &cfg_;
    server_.etag_lock = vqLockCreate(0, 0);
    ctx_ = request_ctx{};
    ctx_.rid = 9;
    ctx_.server = &server_;
    soap_->user = &ctx_;
  }
  void TearDown() override {
    rest_etags_free(&server_);
    vqLockDestroy(server_.etag_lock);
    soap_->user = nullptr;
    soap_destroy(soap_);
    soap_end(soap_);
    soap_free(soap_);
  }
  void SetPath(const char* path, const char* endpoint = "http://h") {
    snprintf(soap_->path, sizeof soap_->path, "%s", path);
    snprintf(soap_->endpoint, sizeof soap_->endpoint, "%s%s", endpoint, path);
  }
  /* A new token, as the response of a root document carries it. */
  std::string NewToken() {
    ctx_.resp_etag = nullptr;
    EXPECT_EQ(rest_etag_new(soap_), 0);
    return ctx_.resp_etag ? ctx_.resp_etag : "";
  }
  bool Accepted(const std::string& token) {
    ctx_.etag = soap_strdup(soap_, token.c_str());
    return rest_etag_check(soap_) == 1;
  }
  vqsrv::log_capture log_;
  struct soap* soap_ = nullptr;
  soap_config cfg_{};
  soap_server server_{};
  request_ctx ctx_{};
};

TEST_F(RestFront, PrefixTest) {
  const struct {
    const char* path;
    int rest;
    int kind; /* index in rest_kinds, -1 none */
    const char* after;
  } cases[] = {
      {"/OrvaneZenmarkRTDataJob/rest", 1, 0, "/OrvaneZenmarkRTDataJob/rest/"},
      {"/OrvaneZenmarkRTDataJob/rest/", 1, 0, "/OrvaneZenmarkRTDataJob/rest/"},
      {"/OrvaneZenmarkRTProcessJob/rest/serverInfo", 1, 1, nullptr},
      {"/OrvaneZenmarkBatchJob/rest", 1, 2, "/OrvaneZenmarkBatchJob/rest/"},
      {"/OrvaneZenmarkBatchJob/restX", 0, -1, nullptr},
      {"/OrvaneZenmarkBatchJob/rest//", 1, 2, nullptr},
      {"/OrvaneZenmarkBatchJob", 0, -1, nullptr},
      {"/", 0, -1, nullptr},
  };
  for (const auto& c : cases) {
    SetPath(c.path);
    /* a kind from an earlier request never stays */
    ctx_.rest = &rest_kinds[1];
    EXPECT_EQ(rest_path_match(soap_), c.rest) << c.path;
    EXPECT_EQ(ctx_.rest, c.kind < 0 ? nullptr : &rest_kinds[c.kind]) << c.path;
    EXPECT_STREQ(soap_->path, c.after ? c.after : c.path);
    if (c.after) {
      EXPECT_EQ(std::string(soap_->endpoint), std::string("http://h") + c.after);
    }
  }
  /* an endpoint with no room for the "/" marks the request as refused */
  std::string host(1023 - strlen("/OrvaneZenmarkBatchJob/rest"), 'h');
  SetPath("/OrvaneZenmarkBatchJob/rest", host.c_str());
  EXPECT_EQ(rest_path_match(soap_), 1);
  EXPECT_EQ(ctx_.rest_url_overflow, 1);
}

TEST_F(RestFront, ResourceIds) {
  const char* defns = "/P/rest/jobFlowDefns";
  const struct {
    const char* id;
    const char* name; /* null: refused */
    bool object_name;  /* rest_url_object_name also gives it */
  } cases[] = {
      {"YWJjLmRkZg==", "abc.ddf", true},
      {"YWJjLmRkZg=", nullptr, false},          /* a pad missing */
      {"YWJjLmRkZg==x", nullptr, false},        /* a character behind it */
      {"YWJjLmRkZg", nullptr, false},           /* no pad at all */
      {"", nullptr, false},                     /* empty */
      {"====", nullptr, false},                 /* no bytes */
      {"Li4vZXRjL3Bhc3N3ZA==", "../etc/passwd", false},
      {"YQBi", "a", false},                     /* "a", a zero byte, "b" */
      {"ZGlyL2pvYi5kZGY=", "dir/job.ddf", true},
  };
  for (const auto& c : cases) {
    std::string path = std::string(defns) + "/" + c.id;
    SetPath(path.c_str());
    const char* text = nullptr;
    const char* name = rest_url_id(soap_, defns, &text);
    if (!c.name) {
      EXPECT_EQ(name, nullptr) << c.id;
      continue;
    }
    ASSERT_NE(name, nullptr) << c.id;
    EXPECT_STREQ(name, c.name);
    EXPECT_STREQ(text, c.id);
    const char* object = rest_url_object_name(soap_, defns, nullptr);
    EXPECT_EQ(object != nullptr, c.object_name) << c.id;
  }
  SetPath("/P/rest/jobFlowDefns/YWJjLmRkZg=");
  rest_url_id(soap_, defns, nullptr);
  EXPECT_TRUE(log_.has("rid:9; invalid ID in URL : YWJjLmRkZg="));
  SetPath("/P/rest/jobFlowDefns");
  rest_url_id(soap_, defns, nullptr);
  EXPECT_TRUE(log_.has("rid:9; empty ID in URL"));
  EXPECT_STREQ(rest_make_id(soap_, "abc.ddf"), "YWJjLmRkZg==");
}

TEST_F(RestFront, TokensServeUntilTheirTimeOut) {
  std::string a = NewToken(), b = NewToken();
  ASSERT_EQ(a.size(), 40u);
  EXPECT_NE(a, b);
  EXPECT_EQ(a.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  /* a token serves any number of requests */
  for (int i = 0; i < 3; i++) EXPECT_TRUE(Accepted(a));
  EXPECT_TRUE(Accepted(b));
  std::string lower = a;
  for (char& c : lower) c = static_cast<char>(tolower(c));
  EXPECT_FALSE(Accepted(lower));
  EXPECT_FALSE(Accepted(a.substr(0, 39)));
  EXPECT_FALSE(Accepted(a + "0"));
  ctx_.etag = nullptr;
  EXPECT_EQ(rest_etag_check(soap_), 0);
  /* with protection off every request passes and no token is made */
  cfg_.csrf = 0;
  EXPECT_EQ(rest_etag_check(soap_), 1);
  EXPECT_EQ(NewToken(), "");
  EXPECT_EQ(rest_etag_count(soap_), 2);
}

TEST_F(RestFront, ExpiredTokensAreRefusedAndPurged) {
  std::string a = NewToken(), b = NewToken();
  int64_t now = static_cast<int64_t>(time(nullptr));
  /* a presented at exactly created + time-out: refused, not purged */
  server_.etags->next->created = now - cfg_.csrf_timeout;
  EXPECT_FALSE(Accepted(a));
  EXPECT_EQ(rest_etag_count(soap_), 2);
  /* b a second later: refused and purged */
  server_.etags->created = now - cfg_.csrf_timeout - 1;
  EXPECT_FALSE(Accepted(b));
  EXPECT_EQ(rest_etag_count(soap_), 1);
  /* an insert purges what expired */
  server_.etags->created = now - cfg_.csrf_timeout - 5;
  std::string c = NewToken();
  EXPECT_EQ(rest_etag_count(soap_), 1);
  EXPECT_TRUE(Accepted(c));
}

TEST_F(RestFront, TheListKeepsTheNewestTokens) {
  std::string first = NewToken();
  std::string second = NewToken();
  for (int i = 2; i < REST_ETAG_MAX; i++) NewToken();
  EXPECT_EQ(rest_etag_count(soap_), REST_ETAG_MAX);
  EXPECT_TRUE(Accepted(first));
  std::string last = NewToken();
  EXPECT_EQ(rest_etag_count(soap_), REST_ETAG_MAX);
  EXPECT_FALSE(Accepted(first));
  EXPECT_TRUE(Accepted(second));
  EXPECT_TRUE(Accepted(last));
}

TEST_F(RestFront, UnloadAnswers) {
  const struct {
    int now, worker, killed, scheduled, failed;
    const char* status;
    const char* body; /* a part of the body, or "" for none */
  } cases[] = {
      {1, -1, 2, 0, 0, "HTTP/1.1 200", "\"deleted\" : 2"},
      {1, -1, 1, 0, 1, "HTTP/1.1 200", "\"someFailed\" : \"true\""},
      {0, -1, 0, 3, 0, "HTTP/1.1 200", "\"scheduled\" : 3"},
      {1, 3, 1, 0, 0, "HTTP/1.1 204", ""},
      {1, -1, 0, 0, 0, "HTTP/1.1 404", "\"message\" : \"No Engines Found\""},
  };
  for (const auto& c : cases) {
    std::ostringstream out;
    soap_->os = &out;
    soap_->http_content = nullptr;
    rest_send_unload_answer(soap_, c.now, c.worker, c.killed, c.scheduled, c.failed);
    std::string text = out.str();
    EXPECT_EQ(text.rfind(c.status, 0), 0u) << text;
    EXPECT_NE(text.find(c.body), std::string::npos) << text;
    if (c.killed == 1 && c.failed == 0) {
      EXPECT_EQ(text.find("someFailed"), std::string::npos);
    }
  }
  soap_->os = nullptr;
}

}  // namespace
