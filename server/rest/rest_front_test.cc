/*
** The REST front end in memory: the prefix test, resource ids, the CSRF
** token list (insert, check, expiry, the cap) and the unload answers. The routes and the
** resources are driven through the real program by rest_port_test.py.
*/
#include "rest_front.h"
#include "rest_meta.h"

#include <string.h>
#include <time.h>

#include <string>

#include <gtest/gtest.h>

#include "rest_test_fixture.h"
#include "sec_fixture.h"

namespace {

class RestFront : public vqrest_test::RestResourceTest {
 protected:
  void SetUp() override {
    RestResourceTest::SetUp();
    cfg_.csrf = 1;
    cfg_.csrf_timeout = 1800;
    tokens_ = rest_tokens_create();
    ASSERT_NE(tokens_, nullptr);
    rid_ = 9;
    Attach(&core_, tokens_);
  }
  void TearDown() override { rest_tokens_free(tokens_); }
  void SetPath(const char* path, const char* endpoint = "http://h") {
    snprintf(req_.path, sizeof req_.path, "%s", path);
    snprintf(req_.endpoint, sizeof req_.endpoint, "%s%s", endpoint, path);
  }
  /* A new token, as the response of a root document carries it. */
  std::string NewToken() {
    req_.resp_etag = nullptr;
    EXPECT_EQ(rest_etag_new(&cx_, &http_), 0);
    return req_.resp_etag ? req_.resp_etag : "";
  }
  bool Accepted(const std::string& token) {
    etag_ = token;
    http_.etag = etag_.c_str();
    return rest_etag_check(&cx_, &http_) == 1;
  }
  vqsrv::log_capture log_;
  std::string etag_;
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
    int overflow = 0;
    const rest_kind* kind = rest_path_match(req_.path, req_.endpoint, &overflow);
    EXPECT_EQ(kind != nullptr, c.rest != 0) << c.path;
    EXPECT_EQ(kind, c.kind < 0 ? nullptr : &rest_kinds[c.kind]) << c.path;
    EXPECT_EQ(rest_path_prefixed(c.path), kind) << c.path;
    EXPECT_STREQ(req_.path, c.after ? c.after : c.path);
    if (c.after) {
      EXPECT_EQ(std::string(req_.endpoint), std::string("http://h") + c.after);
    }
    EXPECT_EQ(overflow, 0);
  }
  /* an endpoint with no room for the "/" marks the request as refused */
  std::string host(1023 - strlen("/OrvaneZenmarkBatchJob/rest"), 'h');
  SetPath("/OrvaneZenmarkBatchJob/rest", host.c_str());
  int overflow = 0;
  EXPECT_EQ(rest_path_match(req_.path, req_.endpoint, &overflow), &rest_kinds[2]);
  EXPECT_EQ(overflow, 1);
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
    const char* name = rest_url_id(&cx_, &http_, defns, &text);
    if (!c.name) {
      EXPECT_EQ(name, nullptr) << c.id;
      continue;
    }
    ASSERT_NE(name, nullptr) << c.id;
    EXPECT_STREQ(name, c.name);
    EXPECT_STREQ(text, c.id);
    const char* object = rest_url_object_name(&cx_, &http_, defns, nullptr);
    EXPECT_EQ(object != nullptr, c.object_name) << c.id;
  }
  SetPath("/P/rest/jobFlowDefns/YWJjLmRkZg=");
  rest_url_id(&cx_, &http_, defns, nullptr);
  EXPECT_TRUE(log_.has("rid:9; invalid ID in URL : YWJjLmRkZg="));
  SetPath("/P/rest/jobFlowDefns");
  rest_url_id(&cx_, &http_, defns, nullptr);
  EXPECT_TRUE(log_.has("rid:9; empty ID in URL"));
  EXPECT_STREQ(rest_make_id(&cx_, "abc.ddf"), "YWJjLmRkZg==");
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
  http_.etag = nullptr;
  EXPECT_EQ(rest_etag_check(&cx_, &http_), 0);
  /* with protection off every request passes and no token is made */
  cfg_.csrf = 0;
  EXPECT_EQ(rest_etag_check(&cx_, &http_), 1);
  EXPECT_EQ(NewToken(), "");
  EXPECT_EQ(rest_etag_count(tokens_), 2);
}

TEST_F(RestFront, ExpiredTokensAreRefusedAndPurged) {
  std::string a = NewToken(), b = NewToken();
  int64_t now = static_cast<int64_t>(time(nullptr));
  /* a presented at exactly created + time-out: refused, not purged */
  tokens_->etags->next->created = now - cfg_.csrf_timeout;
  EXPECT_FALSE(Accepted(a));
  EXPECT_EQ(rest_etag_count(tokens_), 2);
  /* b a second later: refused and purged */
  tokens_->etags->created = now - cfg_.csrf_timeout - 1;
  EXPECT_FALSE(Accepted(b));
  EXPECT_EQ(rest_etag_count(tokens_), 1);
  /* an insert purges what expired */
  tokens_->etags->created = now - cfg_.csrf_timeout - 5;
  std::string c = NewToken();
  EXPECT_EQ(rest_etag_count(tokens_), 1);
  EXPECT_TRUE(Accepted(c));
}

TEST_F(RestFront, TheListKeepsTheNewestTokens) {
  std::string first = NewToken();
  std::string second = NewToken();
  for (int i = 2; i < REST_ETAG_MAX; i++) NewToken();
  EXPECT_EQ(rest_etag_count(tokens_), REST_ETAG_MAX);
  EXPECT_TRUE(Accepted(first));
  std::string last = NewToken();
  EXPECT_EQ(rest_etag_count(tokens_), REST_ETAG_MAX);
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
    req_.out.clear();
    rest_send_unload_answer(&cx_, &http_, c.now, c.worker, c.killed, c.scheduled, c.failed);
    std::string text = Out();
    EXPECT_EQ(text.rfind(c.status, 0), 0u) << text;
    EXPECT_NE(text.find(c.body), std::string::npos) << text;
    if (c.killed == 1 && c.failed == 0) {
      EXPECT_EQ(text.find("someFailed"), std::string::npos);
    }
  }
}

}  // namespace
