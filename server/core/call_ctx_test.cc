/*
** The call context in memory: faults and statuses as a front end reads
** them back, the request's memory (zeroed records, the room for one at
** count 0, a count that would overflow), and the call-context forms of the
** job and list maps for SOAP and REST requests, with the back end's own
** fault winning.
*/
#include "call_ctx.h"

#include <stdint.h>

#include <string>

#include <gtest/gtest.h>

#include "call_fixture.h"
#include "code_maps.h"
#include "sec_fixture.h"

namespace {

TEST(CallCtx, FaultsAndStatuses) {
  vqsrv::test_call call;
  call_ctx* cx = &call.cx;
  EXPECT_EQ(call_sender_fault(cx, "Bad", "d"), CALL_FAULT);
  EXPECT_EQ(cx->error, CALL_FAULT);
  EXPECT_EQ(cx->fault_sender, 1);
  EXPECT_STREQ(cx->fault_detail, "d");
  EXPECT_EQ(call_failure_status(cx), 500);
  /* a status keeps the fault's text */
  EXPECT_EQ(call_status(cx, 404), 404);
  EXPECT_STREQ(cx->fault, "Bad");
  EXPECT_EQ(call_failure_status(cx), 404);
  EXPECT_EQ(call_receiver_fault(cx, "Down", nullptr), CALL_FAULT);
  EXPECT_EQ(cx->fault_sender, 0);
  EXPECT_EQ(cx->fault_detail, nullptr);
  call_clear(cx);
  EXPECT_EQ(cx->error, 0);
  EXPECT_EQ(cx->fault, nullptr);
  /* statuses outside 100..599 are no HTTP status */
  for (int error : {99, 600, -1}) {
    call_status(cx, error);
    EXPECT_EQ(call_failure_status(cx), 500) << error;
  }
}

TEST(CallCtx, RequestMemory) {
  vqsrv::test_call call;
  call_ctx* cx = &call.cx;
  auto* words = static_cast<uint64_t*>(call_zeroed(cx, sizeof(uint64_t), 4));
  ASSERT_NE(words, nullptr);
  for (int i = 0; i < 4; i++) EXPECT_EQ(words[i], 0u);
  int* one = call_new<int>(cx, 0); /* room for one */
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(*one, 0);
  EXPECT_EQ(call_zeroed(cx, SIZE_MAX / 2, 3), nullptr);
  EXPECT_EQ(call_strdup(cx, nullptr), nullptr);
  EXPECT_STREQ(call_strdup(cx, "text"), "text");
  EXPECT_EQ(call_user(nullptr), nullptr);
  EXPECT_EQ(call_user(cx), SEC_NO_SECURITY);
  EXPECT_EQ(call_sent_bytes(nullptr), 0u);
}

TEST(CallCtx, JobAndListMapsOnAContext) {
  vqsrv::log_capture log;
  const struct {
    int code;
    int soap_error;
    int fault_sender;
    const char* fault;
    int rest_error;
  } job[] = {
      {-6, CALL_FAULT, 1, "Job Not Found", 404},
      {-30, CALL_FAULT, 0, "Job Queue Is Full", 503},
      {-18, 403, 0, nullptr, 403},
      {-77, CALL_FAULT, 0, ZNS_FAULT_REQUEST_FAILED, 500},
  };
  for (const auto& c : job) {
    SCOPED_TRACE(c.code);
    for (int rest : {0, 1}) {
      vqsrv::test_call call(nullptr, 5);
      call.cx.rest = rest;
      EXPECT_EQ(call_job_error(&call.cx, c.code), rest ? c.rest_error : c.soap_error);
      EXPECT_EQ(call.cx.fault ? std::string(call.cx.fault) : "", c.fault ? c.fault : "");
      if (c.fault) {
        EXPECT_EQ(call.cx.fault_sender, c.fault_sender);
      }
    }
  }
  EXPECT_TRUE(log.has("<<<<< rid:5; finished processing request"));
  EXPECT_TRUE(log.has("rid:5; ZNS error -77"));
  vqsrv::test_call ok;
  EXPECT_EQ(call_job_error(&ok.cx, 0), 0);
  EXPECT_EQ(ok.cx.error, 0);
  /* the back end's own fault wins, a refusal does not */
  vqsrv::test_call own;
  call_sender_fault(&own.cx, "Own Fault", nullptr);
  EXPECT_EQ(call_job_error(&own.cx, -6), CALL_FAULT);
  EXPECT_STREQ(own.cx.fault, "Own Fault");
  EXPECT_EQ(call_job_error(&own.cx, -18), 403);

  /* the list map: a REST failure is 500 whatever the row, 403 stays */
  for (int code : {-16, -2, -77}) {
    vqsrv::test_call soap, rest;
    rest.cx.rest = 1;
    EXPECT_EQ(call_list_error(&soap.cx, code), CALL_FAULT) << code;
    EXPECT_EQ(call_list_error(&rest.cx, code), 500) << code;
    EXPECT_STREQ(rest.cx.fault, soap.cx.fault) << code;
  }
  vqsrv::test_call refused;
  refused.cx.rest = 1;
  EXPECT_EQ(call_list_error(&refused.cx, -18), 403);
}

}  // namespace
