// The process service's state callback on a memory connection, for the end
// states a real runner does not give without an error text: the fault of
// each state, the claim (a second callback is too late and sends nothing)
// and the state the monitor tick looks for.
#include <string>

#include "job_test_fixture.h"
#include "jobproc.h"
#include "procsvc.h"
#include "request_ctx.h"
#include "soap_memconn.h"

namespace {

class StateCallbackTest : public vqsrv::JobRequestTest {};

TEST_F(StateCallbackTest, FaultOfEachEndStateAndTheClaim) {
  Init({});
  struct {
    int state;
    const char* fault;
  } cases[] = {{5, "Service Job Canceled"}, {6, "Service Process Exited"}, {4, "Unknown Service Process Error"}};
  for (const auto& c : cases) {
    struct soap* soap = soap_new();
    soap_memconn conn;
    request_ctx ctx{};
    ctx.rid = 9;
    ctx.server = &srv_->soap;
    zsoap_memconn_attach(soap, &conn, &ctx);
    proc_svc svc{};
    svc.soap = soap;
    svc.rid = 9;
    svc.job_name = const_cast<char*>("x.wf");
    svc.job_proc = jp_create(nullptr); /* no process: no error text */
    procsvc_state_callback(&svc, c.state);
    std::string out = conn.out.str();
    EXPECT_NE(out.find(std::string("<faultstring>") + c.fault + "</faultstring>"), std::string::npos) << out;
    EXPECT_EQ(svc.state, PROCSVC_ANSWERED);
    size_t sent = out.size();
    procsvc_state_callback(&svc, 3);
    EXPECT_EQ(conn.out.str().size(), sent);
    EXPECT_NE(Log().find("rid:9; proc svc CB STATE for x.wf is too late (2)"), std::string::npos);
    jp_release(svc.job_proc);
    soap_destroy(soap);
    soap_end(soap);
    soap_free(soap);
  }
}

}  // namespace
