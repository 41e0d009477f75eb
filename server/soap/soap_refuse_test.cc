/* What a refused connection's first bytes say (its path and where its body
** ends), and the 503 it is answered with. */
#include "soap_refuse.h"

#include <gtest/gtest.h>

#include <string>

#include "rest_front.h"
#include "rest_hook.h"

namespace {

// Each row goes through zsoap_refusal_plan as one buffer, so body_left counts only what the buffer
// does not hold yet. In the first row 10 bytes are declared and 3 follow the empty line, which
// leaves 7; in the second all 4 are there, which leaves 0.
TEST(Refusal, PlanFromTheFirstBytes) {
  zsoap_rest_register(rest_router_table()); /* as the program does before the port starts */
  // Stands for a body with nothing left as well as for one whose end is unknown; only the known
  // column tells the two apart.
  const unsigned long long none = 0;
  struct {
    std::string bytes;
    bool whole;
    bool rest;
    bool known;
    unsigned long long left;
  } cases[] = {
      {"POST / HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc", true, false, true, 7},
      {"POST /OrvaneZenmarkBatchJob/rest/jobFlowDefns HTTP/1.1\r\ncontent-length:4\r\n\r\nabcd", true,
       true, true, none},
      {"GET /OrvaneZenmarkRTDataJob/rest HTTP/1.1\n\n", true, true, true, none},
      {"GET /OrvaneZenmarkRTDataJobX/rest HTTP/1.1\r\n\r\n", true, false, true, none},
      {"POST /OrvaneZenmarkRTProcessJob/rest/x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\n", true,
       true, false, none},
      /* a length that is no number leaves the end to the client's close */
      {"POST / HTTP/1.1\r\nContent-Length: -5\r\n\r\n", true, false, false, none},
      {"POST / HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n", true, false, false, none},
      /* no whole head: nothing is known */
      {"POST /OrvaneZenmarkBatchJob/rest HTTP/1.1\r\nContent-Length: 5\r\n", false, false, false, none},
      {"", false, false, false, none},
      {"GET\r\n\r\n", true, false, true, none},
  };
  for (const auto& c : cases) {
    refusal_plan plan = zsoap_refusal_plan(c.bytes.data(), c.bytes.size());
    // The row's bytes are streamed into each check because all rows share these lines, and a
    // failure would not show which one it was.
    EXPECT_EQ(plan.head_whole, c.whole) << c.bytes;
    EXPECT_EQ(plan.rest, c.rest) << c.bytes;
    EXPECT_EQ(plan.body_known, c.known) << c.bytes;
    EXPECT_EQ(plan.body_left, c.left) << c.bytes;
  }
}

TEST(Refusal, AnswersAre503WithRetryAfter) {
  zsoap_rest_register(rest_router_table());
  for (bool rest : {false, true}) {
    std::string answer = zsoap_refusal_answer(rest, "X-A:b\r\n");
    SCOPED_TRACE(answer);
    // rfind from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(answer.rfind("HTTP/1.1 503 Service Unavailable\r\n", 0), 0u);
    EXPECT_NE(answer.find("\r\nRetry-After: 1\r\n"), std::string::npos);
    EXPECT_NE(answer.find("\r\nConnection: close\r\n"), std::string::npos);
    // The extra header comes last in the head: its own CR LF is followed directly by that of the
    // empty line.
    EXPECT_NE(answer.find("\r\nX-A:b\r\n\r\n"), std::string::npos);
    // The first empty line ends the head, and the 4 skips its CR LF CR LF; Content-Length must
    // equal the bytes from there on.
    size_t body = answer.find("\r\n\r\n") + 4;
    EXPECT_NE(answer.find("\r\nContent-Length: " + std::to_string(answer.size() - body) + "\r\n"),
              std::string::npos);
    if (rest) {
      EXPECT_NE(answer.find("Content-Type: application/vnd.orvane.error+json"), std::string::npos);
      // The blanks around the colon are part of the match, so JSON written with other spacing
      // fails here.
      EXPECT_NE(answer.find("\"httpStatusCode\" : 503"), std::string::npos);
      EXPECT_NE(answer.find("\"message\" : \"Too Many Connections\""), std::string::npos);
    } else {
      EXPECT_NE(answer.find("Content-Type: text/xml; charset=utf-8"), std::string::npos);
      EXPECT_NE(answer.find("<faultstring>Too Many Connections</faultstring>"), std::string::npos);
    }
  }
}

}  // namespace
