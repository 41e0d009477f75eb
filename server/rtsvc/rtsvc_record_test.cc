// The describe request with a result record, as the job WSDL cache makes
// it: a server in the test process with security on, a connection without
// any user (every checked request would be refused), and real vqwsvc
// workers. The record is filled, nothing is sent, and svcId holds the job
// file's time.
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "job_test_fixture.h"
#include "request_ctx.h"
#include "rtsvc_pool.h"
#include "soapH.h"
#include "soap_schema.h"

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
  void SetUp() override {
    JobRequestTest::SetUp();
    soap_ = soap_new();
    zsoap_schema_setup(soap_, 0);
  }
  void TearDown() override {
    soap_destroy(soap_);
    soap_end(soap_);
    soap_free(soap_);
    JobRequestTest::TearDown();
  }
  /* A describe of name with a record on a connection without a user. */
  int Describe(const char* name, tolvxsd__GetTolvernServiceParamResponseType* out) {
    ctx_ = request_ctx{};
    ctx_.rid = 41;
    ctx_.server = &srv_->soap;
    soap_->user = &ctx_;
    tolvxsd__SendTolvernServiceParamRequestType req{};
    req.serviceName = const_cast<char*>(name);
    return rtsvc_run_data_svc(soap_, RTSVC_DESCRIBE, &req, out);
  }
  struct soap* soap_ = nullptr;
  request_ctx ctx_{};
};

TEST_F(DescribeRecordTest, FillsTheRecordWithoutAnswerOrAccessCheck) {
  InitSecure();
  std::string dir = srv_->core.data_svc_dir;
  std::ofstream(dir + "upper.ddf") << k_job;
  struct stat st;
  ASSERT_EQ(stat((dir + "upper.ddf").c_str(), &st), 0);

  tolvxsd__GetTolvernServiceParamResponseType out{};
  ASSERT_EQ(Describe("upper.ddf", &out), 0) << Log();
  EXPECT_EQ(soap_->error, SOAP_OK);
  EXPECT_EQ((uint32_t)out.svcId, (uint32_t)st.st_mtime);
  ASSERT_EQ(out.__sizeinFldDefs, 1);
  EXPECT_STREQ(out.inFldDefs[0]->fieldName, "NAME");
  ASSERT_EQ(out.__sizeoutFldDefs, 1);
  EXPECT_STREQ(out.outFldDefs[0]->fieldName, "NAME_UP");
  ASSERT_EQ(out.__sizeinputName, 1);
  EXPECT_STREQ(out.inputName[0], "GREETING");
  ASSERT_EQ(out.__sizeoutputName, 1);
  EXPECT_STREQ(out.outputName[0], "MSG");
  ASSERT_EQ(out.__sizepropsJob, 2);
  EXPECT_STREQ(out.propsJob[0]->name, "_DESCRIPTION");
  EXPECT_STREQ(out.propsJob[1]->name, "OWNER");
  ASSERT_EQ(out.propsJob[1]->__sizevalues, 2);
  EXPECT_STREQ(out.propsJob[1]->values[1], "qa");
  std::string log = Log();
  EXPECT_EQ(log.find("rid:41; sent"), std::string::npos) << log;

  // the worker stayed idle with its job: a second describe reuses it
  tolvxsd__GetTolvernServiceParamResponseType again{};
  ASSERT_EQ(Describe("upper.ddf", &again), 0);
  EXPECT_EQ(again.svcId, out.svcId);
  EXPECT_NE(Log().find("same job"), std::string::npos);

  // a missing job: no record, no crash, the object fault
  tolvxsd__GetTolvernServiceParamResponseType none{};
  EXPECT_EQ(Describe("missing.ddf", &none), RTSVC_NOT_FOUND);
  EXPECT_EQ(none.__sizeinFldDefs, 0);
}

}  // namespace
