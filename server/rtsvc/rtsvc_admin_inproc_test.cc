// The preload request and the maximum's decrease called on a server in the
// test process with security on and real vqwsvc workers: the order of
// preloaded instances, the request's checks and refusals, and a decrease
// whose unloads are refused, which keeps the maximum at the workers loaded.
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "call_fixture.h"
#include "job_test_fixture.h"
#include "rtsvc_admin.h"
#include "rtsvc_pool.h"

namespace {

const char k_job[] = "input_field NAME 2 40\noutput_field NAME_UP 2 40\nNAME_UP = upper NAME\n";

class AdminInProcessTest : public vqsrv::JobRequestTest {
 protected:
  void Jobs(std::initializer_list<const char*> names) {
    for (const char* n : names) std::ofstream(std::string(srv_->core.data_svc_dir) + n) << k_job;
  }
  /* A fresh request on the test's context for user. */
  void Begin(auth_user* user) {
    call_.Reset(&srv_->core, ++rid_);
    call_.LogIn(user);
  }
  int Preload(auth_user* user, std::vector<std::pair<const char*, int>> items, svc_preload_response* out) {
    Begin(user);
    std::vector<svc_preload_item> defs(items.size());
    std::vector<svc_preload_item*> ptrs;
    for (size_t i = 0; i < items.size(); i++) {
      defs[i].name = const_cast<char*>(items[i].first);
      defs[i].count = items[i].second;
      ptrs.push_back(&defs[i]);
    }
    svc_preload_request req{};
    req.preloadSvcCount = (int)ptrs.size();
    req.preloadSvc = ptrs.data();
    *out = {};
    return rtsvc_preload_request(&call_.cx, &req, out);
  }
  std::string Fault() const { return call_.cx.fault ? call_.cx.fault : ""; }
  std::vector<std::string> LoadedOrder() const {
    std::vector<std::string> out;
    std::string log = Log();
    std::regex re("loaded job (\\S+) into new VQWSVC");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), re); it != std::sregex_iterator(); ++it)
      out.push_back((*it)[1]);
    return out;
  }
  int SlotCount() {
    vqLockGet(srv_->svc.lsa_lock, VQ_LOCK_EXCLUSIVE, 1);
    int n = srv_->svc.slot_count;
    vqLockRelease(srv_->svc.lsa_lock);
    return n;
  }
  vqsrv::test_call call_;
  unsigned rid_ = 100;
};

TEST_F(AdminInProcessTest, PreloadRequest) {
  InitSecure({{"ZMSERVER/SOAP/DATA_SVC/MAX_NUM", "4"}});
  Jobs({"a.ddf", "b.ddf"});
  auth_user* ann = Login("ann");
  svc_preload_response out{};
  // a missing job file is given up after the first attempt
  EXPECT_NE(Preload(ann, {{"missing.ddf", 3}}, &out), 0);
  EXPECT_EQ(out.numberStarted, 0);
  EXPECT_EQ(out.numberNotStarted, 0);
  EXPECT_EQ(SlotCount(), 0);
  // counts 2 and 1: the order A, B, A
  ASSERT_EQ(Preload(ann, {{"a.ddf", 2}, {"b.ddf", 1}}, &out), 0) << Log();
  EXPECT_EQ(out.numberStarted, 3);
  EXPECT_EQ(out.numberNotStarted, 0);
  EXPECT_EQ(LoadedOrder(), (std::vector<std::string>{"a.ddf", "b.ddf", "a.ddf"}));
  // more than the free slot: one started, the rest reported
  ASSERT_EQ(Preload(ann, {{"b.ddf", 3}}, &out), 0);
  EXPECT_EQ(out.numberStarted, 1);
  EXPECT_EQ(out.numberNotStarted, 2);
  EXPECT_NE(Log().find("skip preloading 2 instances of b.ddf"), std::string::npos);
  // bad counts, the all-services form with count 0, a missing file
  struct bad_case {
    std::vector<std::pair<const char*, int>> items;
    const char* fault;
  } cases[] = {
      {{{"a.ddf", 0}, {"b.ddf", -1}}, "Request Has Invalid Count"},
      {{{"", 0}}, "Invalid SOAP Request Contents"},
  };
  for (const bad_case& c : cases) {
    EXPECT_NE(Preload(ann, c.items, &out), 0);
    EXPECT_EQ(Fault(), c.fault);
  }
  EXPECT_NE(Log().find("request to preload all services has invalid count 0"), std::string::npos);
  // a user without the right: 403
  EXPECT_NE(Preload(Login("bob"), {{"a.ddf", 1}}, &out), 0);
  EXPECT_EQ(call_.cx.error, 403);
  EXPECT_EQ(out.numberNotStarted, 1);
}

TEST_F(AdminInProcessTest, RefusedUnloadsKeepTheMaximumAtTheLoadedWorkers) {
  InitSecure();
  Jobs({"a.ddf", "b.ddf"});
  svc_preload_response started{};
  ASSERT_EQ(Preload(Login("ann"), {{"a.ddf", 1}, {"b.ddf", 1}}, &started), 0) << Log();
  ASSERT_EQ(SlotCount(), 2);
  // bob may unload nothing: both idle workers are refused
  Begin(Login("bob"));
  svc_max_num_request req{};
  req.maxNum = 1;
  svc_max_num_response answer{};
  ASSERT_EQ(rtsvc_set_max_num(&call_.cx, &req, &answer), 0);
  EXPECT_EQ(answer.previousMax, 10);
  EXPECT_EQ(answer.notYetSet, RTSVC_MAX_STARTING);
  EXPECT_EQ(srv_->svc.config->data_svc_max_num, 2);
  EXPECT_EQ(SlotCount(), 2);
  EXPECT_NE(Log().find("service cannot be killed by this user"), std::string::npos);
  // ann (an administrator) may: the idle workers go and the maximum is the one asked for
  Begin(Login("ann"));
  ASSERT_EQ(rtsvc_set_max_num(&call_.cx, &req, &answer), 0);
  EXPECT_EQ(answer.previousMax, 2);
  EXPECT_EQ(answer.notYetSet, RTSVC_MAX_SET);
  EXPECT_EQ(srv_->svc.config->data_svc_max_num, 1);
}

}  // namespace
