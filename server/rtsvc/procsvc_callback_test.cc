// The process service's state callback on a call context in memory, for
// the end states a real runner does not give without an error text: the
// fault of each state, the claim (a second callback is too late and
// answers nothing) and the state the monitor tick looks for.
#include <string>
#include <vector>

#include "call_fixture.h"
#include "job_test_fixture.h"
#include "jobproc.h"
#include "procsvc.h"

namespace {

class StateCallbackTest : public vqsrv::JobRequestTest {};

TEST_F(StateCallbackTest, FaultOfEachEndStateAndTheClaim) {
  Init({});
  struct {
    int state;
    const char* fault;
  } cases[] = {{5, "Service Job Canceled"}, {6, "Service Process Exited"}, {4, "Unknown Service Process Error"}};
  for (const auto& c : cases) {
    vqsrv::test_call call(&srv_->core, 9);
    proc_svc svc{};
    svc.cx = &call.cx;
    svc.rid = 9;
    svc.job_name = const_cast<char*>("x.wf");
    svc.job_proc = jp_create(nullptr); /* no process: no error text */
    procsvc_state_callback(&svc, c.state);
    EXPECT_EQ(call.answers, std::vector<std::string>{std::string("error ") + c.fault});
    EXPECT_EQ(call.cx.fault_sender, 0) << "a receiver fault";
    EXPECT_EQ(svc.state, PROCSVC_ANSWERED);
    procsvc_state_callback(&svc, 3);
    EXPECT_EQ(call.answers.size(), 1u);
    EXPECT_NE(Log().find("rid:9; proc svc CB STATE for x.wf is too late (2)"), std::string::npos);
    EXPECT_EQ(call.ended, 0) << "the monitor tick ends the connection";
    jp_release(svc.job_proc);
  }
}

}  // namespace
