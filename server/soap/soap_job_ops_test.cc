/*
** The job status and job log operations end to end in memory: a SOAP
** request read by the message layer, dispatched to the handlers of
** soap_job_ops.cc, answered by the back ends over real jobs of a server in
** the test process, and the answer or fault as the client receives it.
*/
#include "soap_job_ops.h"

#include "job_test_fixture.h"
#include "soap_memconn.h"

namespace vqsrv {
namespace {

class SoapJobOps : public JobRequestTest {
 protected:
  void SetUp() override {
    JobRequestTest::SetUp();
    saved_ = soap_ops;
    soap_ops = soap_op_table{};
    zsoap_job_ops_install(&soap_ops);
  }
  void TearDown() override {
    soap_ops = saved_;
    JobRequestTest::TearDown();
  }
  /* Serves body on a fresh connection of the started server; the answer. */
  std::string Serve(const std::string& body) {
    struct soap soap;
    soap_init(&soap);
    soap_memconn conn;
    request_ctx ctx{};
    ctx.rid = 77;
    ctx.server = &srv_->soap;
    ctx.auth_user = SEC_NO_SECURITY;
    zsoap_memconn_attach(&soap, &conn, &ctx);
    int command = 0;
    void* service_request = nullptr;
    zsoap_memconn_serve(&soap, &conn, zsoap_memconn_request(body), &command, &service_request);
    std::string out = conn.out.str();
    soap_destroy(&soap);
    soap_end(&soap);
    soap_done(&soap);
    return out;
  }
  static bool Has(const std::string& text, const std::string& needle) {
    return text.find(needle) != std::string::npos;
  }
  soap_op_table saved_{};
};

TEST_F(SoapJobOps, AnswersFromTheBackEnds) {
  Init({});
  ASSERT_EQ(srv_->soap.core, &srv_->core);
  posted_job p = PostFinished("writes_state_and_ends", true, {{"__JOB_METADATA/USER_JOBRUN_ID", "U-1"}});
  std::string status = Serve("<tolvxsd:SendJobStatus2Request><userJobId>U-1</userJobId></tolvxsd:SendJobStatus2Request>");
  EXPECT_TRUE(Has(status, "200 OK")) << status;
  EXPECT_TRUE(Has(status, "<jobid>" + p.id + "</jobid>")) << status;
  EXPECT_TRUE(Has(status, "<status>job has finished successfully</status>")) << status;
  EXPECT_TRUE(Has(status, "<varValue>U-1</varValue>")) << status;
  EXPECT_TRUE(Has(status, "<logFile>")) << status;
  EXPECT_TRUE(LogHas("<<<<< rid:77; finished processing request"));

  std::string plain = Serve("<tolvxsd:SendJobStatusRequest><startIdx>0</startIdx><numItems>5</numItems>"
                            "</tolvxsd:SendJobStatusRequest>");
  EXPECT_TRUE(Has(plain, "<objectName>writes_state_and_ends</objectName>")) << plain;
  EXPECT_TRUE(Has(plain, "<hasState>1</hasState>")) << plain;

  std::string chunk = Serve("<tolvxsd:SendJobLogRequest><jobId>" + p.id +
                            "</jobId><getStats>1</getStats><chunkIdx>0</chunkIdx></tolvxsd:SendJobLogRequest>");
  /* "state=running\nstate=3\n" in hexadecimal */
  EXPECT_TRUE(Has(chunk, "<data>73746174653D72756E6E696E670A73746174653D330A</data>")) << chunk;
  EXPECT_TRUE(Has(chunk, "<nextchunkIdx>-1</nextchunkIdx>")) << chunk;

  std::string params = Serve("<tolvxsd:SendWorkFlowJobParamsRequest><object><objectName>params</objectName>"
                             "<objectType>TOLVERN</objectType></object></tolvxsd:SendWorkFlowJobParamsRequest>");
  EXPECT_TRUE(Has(params, "<tableName>CUSTOMERS</tableName>")) << params;
  EXPECT_TRUE(Has(params, "<fieldType>DATE</fieldType>")) << params;
  EXPECT_TRUE(Has(params, "<inputName>MONTH</inputName>")) << params;
  /* The operation reports every field's length as -1, whatever the job gives. */
  auto count = [&](const std::string& what) {
    size_t n = 0;
    for (size_t at = params.find(what); at != std::string::npos; at = params.find(what, at + 1)) n++;
    return n;
  };
  EXPECT_GT(count("<fieldLength>"), 0u) << params;
  EXPECT_EQ(count("<fieldLength>"), count("<fieldLength>-1</fieldLength>")) << params;

  std::string deleted = Serve("<tolvxsd:SendDeleteJobLogRequest><jobId>" + p.id + "</jobId></tolvxsd:SendDeleteJobLogRequest>");
  EXPECT_TRUE(Has(deleted, "<status>success</status>")) << deleted;
  EXPECT_EQ(Finished(p.rid), nullptr);
}

// A SOAP client gets the fault of the job map with status 500; the map's
// statuses are for REST requests.
TEST_F(SoapJobOps, CodesBecomeTheirFaults) {
  Init({});
  struct {
    const char* body;
    const char* status_line;
    const char* fault; /* null: no fault text */
    int code;
  } cases[] = {
      {"<tolvxsd:SendJobStatus2Request><userJobId>none</userJobId></tolvxsd:SendJobStatus2Request>", "500 Internal Server Error",
       "Job Not Found", -16},
      {"<tolvxsd:SendDeleteJobLogRequest><jobId>1:2:PUBLIC</jobId></tolvxsd:SendDeleteJobLogRequest>", "500 Internal Server Error",
       "Finished Job Not Found", -22},
      {"<tolvxsd:SendExecutingJobInfoRequest><jobId>1:2:PUBLIC</jobId><infoFlag>1</infoFlag>"
       "</tolvxsd:SendExecutingJobInfoRequest>",
       "500 Internal Server Error", "Invalid SOAP Request Contents", -20},
      {"<tolvxsd:SendWorkFlowJobParamsRequest><object><objectName>params</objectName>"
       "<objectType>PROFILE</objectType></object></tolvxsd:SendWorkFlowJobParamsRequest>",
       "500 Internal Server Error", "Object Type Not Supported", -25},
      {"<tolvxsd:SendJobLogRequest><jobId>12345</jobId><getStats>0</getStats><chunkIdx>0</chunkIdx>"
       "</tolvxsd:SendJobLogRequest>",
       "500 Internal Server Error", "Request Failed (server log has details)", -1},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.body);
    std::string out = Serve(c.body);
    EXPECT_TRUE(Has(out, c.status_line)) << out;
    EXPECT_TRUE(Has(out, c.fault)) << out;
    EXPECT_TRUE(LogHas("rid:77; ZNS error " + std::to_string(c.code)));
  }
  EXPECT_TRUE(Has(Serve("<tolvxsd:SendJobStatusRequest><jobId>1:2:PUBLIC</jobId></tolvxsd:SendJobStatusRequest>"),
                  "<detail>1</detail>"));
}

}  // namespace
}  // namespace vqsrv
