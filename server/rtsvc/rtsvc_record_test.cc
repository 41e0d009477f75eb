// The describe request with a result record, as the job WSDL cache makes
// it: a server in the test process with security on, a connection without
// any user (every checked request would be refused), and real vqwsvc
// workers. The record is filled, nothing is sent, and svcId holds the job
// file's time.
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "call_fixture.h"
#include "job_test_fixture.h"
#include "rtsvc_pool.h"

namespace {

const char k_job[] =
    "description Upper-cases a name\n"
    "input_field NAME 2 40\n"
    "output_field NAME_UP 2 40\n"
    "input_variable GREETING\n"
    "output_variable MSG = hello ${GREETING}\n"
    "property OWNER = team | qa\n"
    "NAME_UP = upper NAME\n";

class DescribeRecordTest : public vqsrv::JobRequestTest {
 protected:
  /* A describe of name with a record on a connection without a user. */
  int Describe(const char* name, svc_params_response* out) {
    call_.Reset(&srv_->core, 41);
    call_.LogIn(nullptr);
    svc_request req{};
    req.serviceName = const_cast<char*>(name);
    return rtsvc_run_data_svc(&call_.cx, RTSVC_DESCRIBE, &req, out);
  }
  vqsrv::test_call call_;
};

TEST_F(DescribeRecordTest, FillsTheRecordWithoutAnswerOrAccessCheck) {
  InitSecure();
  std::string dir = srv_->core.data_svc_dir;
  std::ofstream(dir + "upper.ddf") << k_job;
  struct stat st;
  ASSERT_EQ(stat((dir + "upper.ddf").c_str(), &st), 0);

  svc_params_response out{};
  ASSERT_EQ(Describe("upper.ddf", &out), 0) << Log();
  EXPECT_EQ(call_.cx.error, 0);
  EXPECT_TRUE(call_.answers.empty());
  EXPECT_EQ((uint32_t)out.svcId, (uint32_t)st.st_mtime);
  ASSERT_EQ(out.inFldDefCount, 1);
  EXPECT_STREQ(out.inFldDefs[0]->fieldName, "NAME");
  ASSERT_EQ(out.outFldDefCount, 1);
  EXPECT_STREQ(out.outFldDefs[0]->fieldName, "NAME_UP");
  ASSERT_EQ(out.inputNameCount, 1);
  EXPECT_STREQ(out.inputName[0], "GREETING");
  ASSERT_EQ(out.outputNameCount, 1);
  EXPECT_STREQ(out.outputName[0], "MSG");
  ASSERT_EQ(out.propsJobCount, 2);
  EXPECT_STREQ(out.propsJob[0]->name, "_DESCRIPTION");
  EXPECT_STREQ(out.propsJob[1]->name, "OWNER");
  ASSERT_EQ(out.propsJob[1]->valueCount, 2);
  EXPECT_STREQ(out.propsJob[1]->values[1], "qa");
  std::string log = Log();
  EXPECT_EQ(log.find("rid:41; sent"), std::string::npos) << log;

  // the worker stayed idle with its job: a second describe reuses it
  svc_params_response again{};
  ASSERT_EQ(Describe("upper.ddf", &again), 0);
  EXPECT_EQ(again.svcId, out.svcId);
  EXPECT_NE(Log().find("same job"), std::string::npos);

  // a missing job: no record, no crash, the object fault
  svc_params_response none{};
  EXPECT_EQ(Describe("missing.ddf", &none), RTSVC_NOT_FOUND);
  EXPECT_EQ(none.inFldDefCount, 0);
}

}  // namespace
