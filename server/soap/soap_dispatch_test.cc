/*
** The dispatcher on memory connections: its rows, command ids and request
** log lines, the refusals, authentication per connection (with the
** security manager of the test fixture), the real-time reads and the four
** response senders.
*/
#include <string.h>

#include "security_fixture.h"
#include "soap_test_fixture.h"

using vqsoap_test::connection;
using vqsoap_test::log_lines;
using vqsoap_test::SoapLayerTest;

namespace {

int g_calls;
int on_status(struct soap*, struct tolvxsd__SendJobStatusRequestType*,
              struct tolvxsd__GetJobStatusResponseType*) {
  g_calls++;
  return 0;
}

/* Every row: request element, command id, log text after "request:  ". */
struct row_case {
  const char* element;
  int command;
  const char* line;
};
const row_case k_rows[] = {
    {"GetServerVersionRequest", 11, "Get Server Version             ("},
    {"SendMaxNumJobsRequest", 16, "Set Max Number of Jobs         ("},
    {"SendTolvernServiceParamRequest", -1, "Get Data Svc Params            ("},
    {"SendTolvSvcVariablesRequest", -4, "Get Data Svc Variables         ("},
    {"SendTolvernServiceRequest", -2, "Run Data Svc                   ("},
    {"SendTolvernServicePreloadRequest", 14, "Preload Data Svc               ("},
    {"SendTolvernServiceUnloadRequest", 15, "Unload Service                 ("},
    {"SendLoadedObjectListRequest", 13, "Get Loaded Svcs List           ("},
    {"SendWorkFlowJobParamsRequest", 4, "Get Job Params                 ("},
    {"SendWorkFlowServiceRequest", -3, "Run Process Svc                ("},
    {"SendRunTolvernJobRequest", 4, "Run Batch Job                  ("},
    {"SendRunProfileJobRequest", 5, "Run Profile Job                ("},
    {"SendTerminateJobRequest", 8, "Terminate Job                  ("},
    {"UnloadProcessesRequest", 24, "Unload VQWFPROC Processes      ("},
    {"SendJobStatusRequest", 6, "Get Job Status                 ("},
    {"SendJobStatus2Request", 6, "Get Job Status_2               ("},
    {"SendExecutingJobInfoRequest", 23, "Get Executing Job Info         ("},
    {"SendJobLogRequest", 7, "Get Job Log / State / Run File ("},
    {"SendDeleteJobLogRequest", 9, "Delete Job Log / State         ("},
    {"SendObjectListRequest", 1, "Get Objects List               ("},
    {"SendObjectListRequest2", 1, "Get Objects List2              ("},
    {"SendPostObjectRequest", 2, "Post Object                    ("},
    {"SendObjFileRequest", 12, "Get Object File                ("},
    {"SendDeleteObjectRequest", 3, "Delete Object                  ("},
    {"SendGenerateWsdlRequest", 25, "Generate WSDL                  ("},
    {"SendListAccountsRequest", 17, "List Accounts                  ("},
    {"SendSetPermissionsRequest", 18, "Set Account Permissions        ("},
    {"SendDeleteAccountRequest", 19, "Delete Account                 ("},
    {"SendGetACLRequest", 20, "Get ACL                        ("},
    {"SendSetACLRequest", 21, "Set ACL                        ("},
    {"SendRepositoryListRequest", 10, "Get Repository List            ("},
};

bool is_realtime(int command) { return command < 0; }

}  // namespace

/* Each row, with every member missing and no handler filled: its command
** id, its log line with the byte count, and either the read of a real-time
** request (no answer) or the refusal "Request Not Supported". */
TEST_F(SoapLayerTest, EveryRowWithEmptyRequest) {
  soap_ops = soap_op_table{};
  for (const row_case& row : k_rows) {
    SCOPED_TRACE(row.element);
    log_lines().clear();
    int rc = Serve(std::string("<tolvxsd:") + row.element + "/>");
    EXPECT_EQ(c_.command, row.command);
    ASSERT_FALSE(log_lines().empty());
    std::string expect = std::string("rid:7; request:  ") + row.line;
    EXPECT_EQ(log_lines()[0].rfind(expect, 0), 0u) << log_lines()[0];
    EXPECT_NE(log_lines()[0].find(" bytes)"), std::string::npos);
    if (is_realtime(row.command)) {
      EXPECT_EQ(rc, 0);
      EXPECT_NE(c_.service_request, nullptr);
      EXPECT_TRUE(Out().empty());
    } else {
      EXPECT_EQ(rc, SOAP_FAULT);
      EXPECT_NE(Out().find("Request Not Supported"), std::string::npos) << Out();
      EXPECT_TRUE(Logged("rid:7; Request Not Supported"));
    }
  }
}

/* With every handler filled, each served row with an empty request element
** (every member missing) is answered with its response element. */
TEST_F(SoapLayerTest, EveryServedRowAnswersAnEmptyRequest) {
  soap_ops = zsoap_memconn_answer_all();
  for (const row_case& row : k_rows) {
    if (is_realtime(row.command) || row.command == 10) continue;
    SCOPED_TRACE(row.element);
    EXPECT_EQ(Serve(std::string("<tolvxsd:") + row.element + "/>"), 0) << Out();
    EXPECT_NE(Out().find("HTTP/1.1 200 OK"), std::string::npos);
    EXPECT_NE(Out().find("Response"), std::string::npos) << Out();
  }
  EXPECT_EQ(Serve("<tolvxsd:UnloadProcessesRequest/>"), 0);
  EXPECT_NE(Out().find("<tolvxsd:UnloadProcessesResponse>OK</tolvxsd:UnloadProcessesResponse>"),
            std::string::npos)
      << Out();
}

/* A filled row reaches its handler; the request element may use any prefix
** bound to the schema namespace, but not another namespace. */
TEST_F(SoapLayerTest, PrefixesAndNamespaces) {
  soap_ops.get_job_status = on_status;
  g_calls = 0;
  EXPECT_EQ(Serve("<q:SendJobStatusRequest xmlns:q=\"" TOLV_SCHEMA_NS "\"/>"), 0) << Out();
  EXPECT_EQ(g_calls, 1);
  EXPECT_NE(Out().find("<tolvxsd:GetJobStatusResponse"), std::string::npos);
  EXPECT_EQ(Serve("<q:SendJobStatusRequest xmlns:q=\"urn:other\"/>"), SOAP_NO_METHOD);
  EXPECT_EQ(g_calls, 1);
}

/* Unknown elements: the engine's fault 13 without a SOAP action or without
** "_in" in the tag, else "Job WSDL Not Found". */
TEST_F(SoapLayerTest, UnknownElements) {
  EXPECT_EQ(Serve("<tolvxsd:NoSuchRequest/>"), SOAP_NO_METHOD);
  EXPECT_TRUE(Logged("rid:7; request:  unknown; tolvxsd:NoSuchRequest ("));
  EXPECT_EQ(c_.serve(zsoap_memconn_request("<x:svc_in xmlns:x=\"urn:job\"/>", nullptr, nullptr,
                                          nullptr, "urn:job/run")),
            SOAP_FAULT);
  EXPECT_NE(c_.out().find("Job WSDL Not Found"), std::string::npos) << c_.out();
  EXPECT_TRUE(Logged("rid:7; SOAPAction: urn:job/run"));
  EXPECT_EQ(c_.serve(zsoap_memconn_request("<x:svc_out xmlns:x=\"urn:job\"/>", nullptr, nullptr,
                                          nullptr, "urn:job/run")),
            SOAP_NO_METHOD);
}

/* The four senders write their element in a full envelope, then log the
** byte count. */
TEST_F(SoapLayerTest, RealtimeSenders) {
  struct {
    const char* element;
    int (*send)(struct soap*);
  } cases[] = {
      {"tolvxsd:GetTolvernServiceResponse",
       [](struct soap* s) {
         struct tolvxsd__GetTolvernServiceResponseType r{};
         r.svcId = 3;
         return zsoap_send_data_svc_resp(s, &r);
       }},
      {"tolvxsd:GetTolvernServiceParamResponse",
       [](struct soap* s) {
         struct tolvxsd__GetTolvernServiceParamResponseType r{};
         return zsoap_send_data_svc_params_resp(s, &r);
       }},
      {"tolvxsd:GetTolvSvcVariablesResponse",
       [](struct soap* s) {
         struct tolvxsd__GetTolvSvcVariablesResponseType r{};
         return zsoap_send_data_svc_vars_resp(s, &r);
       }},
      {"tolvxsd:GetWorkFlowServiceResponse",
       [](struct soap* s) {
         struct tolvxsd__GetWorkFlowServiceResponseType r{};
         return zsoap_send_proc_svc_resp(s, &r);
       }},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.element);
    ASSERT_EQ(Serve("<tolvxsd:SendTolvSvcVariablesRequest><serviceName>s</serviceName>"
                    "</tolvxsd:SendTolvSvcVariablesRequest>"),
              0);
    EXPECT_EQ(c_.command, SOAP_CMD_DATA_SVC_VARS);
    auto* req = static_cast<struct tolvxsd__SendTolvSvcVariablesRequestType*>(c_.service_request);
    ASSERT_NE(req, nullptr);
    EXPECT_STREQ(req->serviceName, "s");
    log_lines().clear();
    ASSERT_EQ(tc.send(&c_.soap), 0);
    std::string out = Out();
    EXPECT_NE(out.find("HTTP/1.1 200 OK"), std::string::npos);
    EXPECT_NE(out.find(std::string("<") + tc.element + ">"), std::string::npos) << out;
    for (const char* prefix : {"xmlns:SOAP-ENV=", "xmlns:SOAP-ENC=", "xmlns:xsi=", "xmlns:xsd=",
                               "xmlns:tolvwsdl=", "xmlns:tolvxsd="})
      EXPECT_NE(out.find(prefix), std::string::npos) << prefix;
    size_t body = out.find("\r\n\r\n");
    ASSERT_NE(body, std::string::npos);
    std::string line = "<<<<< rid:7; sent " + std::to_string(out.size() - body - 4) +
                       " bytes in response";
    EXPECT_TRUE(Logged(line)) << line;
  }
}

/* Authentication, with a real security manager. */
class SoapDispatchAuthTest : public vqsrv::SecurityTest {
 protected:
  void SetUp() override {
    vqsrv::SecurityTest::SetUp();
    AddGroup("Admins", "g-admin");
    AddGroup("Users", "g-users");
    AddUser("ann", "u-ann", "Users");
    AddUser("bob", "u-bob", "Users");
    ASSERT_EQ(StartManager(), 0);
    server_.core = core_.get();
    saved_ = soap_ops;
    soap_ops.get_job_status = on_status;
    g_calls = 0;
  }
  void TearDown() override {
    soap_ops = saved_;
    vqsrv::SecurityTest::TearDown();
  }
  static std::string status(const char* user, const char* password) {
    return zsoap_memconn_request("<tolvxsd:SendJobStatusRequest/>", nullptr, user, password);
  }
  soap_server server_{};
  soap_op_table saved_{};
};

/* Wrong credentials get 401 and no handler runs; good ones on a new
** connection are served; a later request without credentials is not the
** first one's user; RepositoryList is refused only after login. */
TEST_F(SoapDispatchAuthTest, EachRequestAuthenticates) {
  {
    connection c(&server_);
    EXPECT_EQ(c.serve(status("ann", "wrong")), 401);
    EXPECT_EQ(c.command, 6);
    EXPECT_EQ(g_calls, 0);
    EXPECT_EQ(c.serve(zsoap_memconn_request("<tolvxsd:SendRepositoryListRequest/>")), 401);
  }
  connection c(&server_);
  EXPECT_EQ(c.serve(status("ann", "pw-ann")), 0) << c.out();
  EXPECT_EQ(g_calls, 1);
  EXPECT_TRUE(Logged("successfully authenticated user 'ann'"));
  /* without credentials the request has no user */
  EXPECT_EQ(c.serve(status(nullptr, nullptr)), 401);
  EXPECT_EQ(g_calls, 1);
  EXPECT_EQ(c.ctx.auth_user, nullptr);
  EXPECT_EQ(c.serve(zsoap_memconn_request("<tolvxsd:SendRepositoryListRequest/>")), 401);
  EXPECT_EQ(c.serve(zsoap_memconn_request("<tolvxsd:SendRepositoryListRequest/>", nullptr, "ann",
                                          "pw-ann")),
            SOAP_FAULT);
  EXPECT_NE(c.out().find("Request Not Supported"), std::string::npos);
}

/* A later request with other credentials logs in again: wrong ones end in
** 401 instead of acting as the first user. */
TEST_F(SoapDispatchAuthTest, OtherCredentialsAuthenticateAgain) {
  connection c(&server_);
  ASSERT_EQ(c.serve(status("ann", "pw-ann")), 0);
  auth_user* first = c.ctx.auth_user;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(c.serve(status("ann", "pw-ann")), 0);
  EXPECT_EQ(c.ctx.auth_user, first) << "the same credentials keep the user";
  EXPECT_EQ(c.serve(status("bob", "pw-bob")), 0);
  ASSERT_NE(c.ctx.auth_user, nullptr);
  EXPECT_STREQ(c.ctx.auth_user->id, "u-bob");
  EXPECT_EQ(g_calls, 3);
  EXPECT_EQ(c.serve(status("ann", "nope")), 401);
  EXPECT_EQ(c.ctx.auth_user, nullptr);
  EXPECT_EQ(g_calls, 3);
}
