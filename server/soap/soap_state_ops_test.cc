/*
** ServerVersion and GetLoadedObjectList in memory: the version answer is
** the record of the start with this request's date, and the loaded list
** counts the worker slots in use against the limit.
*/
#include "soap_state_ops.h"

#include <string.h>
#include <time.h>

#include <string>

#include <gtest/gtest.h>

#include "rtsvc.h"
#include "rtsvc_pool.h"
#include "sec_fixture.h"
#include "soap_util.h"
#include "stdsoap2.h"

namespace {

// The fixture builds in memory the chain the handlers follow: the engine's user pointer leads to
// the request context, then to the server, the core and the services entered by rtsvc_install. One
// configuration is shared by the server, the core and the services, so a limit set once holds for
// all three. The request id 4 is what the expected log lines begin with.
class StateOps : public ::testing::Test {
 protected:
  void SetUp() override {
    soap_ = soap_new();
    cfg_ = soap_config{};
    // The slot counts expected below are taken from this limit: 10 with nothing loaded, 10 - 3 = 7
    // and 10 - 4 = 6.
    cfg_.data_svc_max_num = 10;
    server_.config = &cfg_;
    server_.core = &core_;
    core_.front_config = &cfg_;
    rtsvc_install(&svc_, &core_, nullptr);
    svc_.config = &cfg_;
    svc_.lsa_lock = vqLockCreate(0, 0);
    ctx_.rid = 4;
    ctx_.server = &server_;
    ctx_.auth_user = SEC_NO_SECURITY;
    soap_->user = &ctx_;
  }
  void TearDown() override {
    vqLockDestroy(svc_.lsa_lock);
    // The context is a member of the fixture and not the engine's memory, so it is detached before
    // the engine is torn down. The calls that follow keep gSOAP's order: objects first, then
    // temporary data, then the context itself.
    soap_->user = nullptr;
    soap_destroy(soap_);
    soap_end(soap_);
    soap_free(soap_);
  }
  vqsrv::log_capture log_;
  struct soap* soap_ = nullptr;
  soap_config cfg_{};
  zns_core core_{};
  rtsvc_server svc_{};
  soap_server server_{};
  request_ctx ctx_{};
};

TEST_F(StateOps, VersionIsTheStartRecordWithTodaysDate) {
  // The Unix time of 1000 does not belong to the year 2026, which does no harm, as the start
  // record is copied member by member and nothing is worked out from it.
  zns_date_time started{1000, 2026, 1, 2, 3, 4, 5};
  zns_repos_info repos{const_cast<char*>("main"), const_cast<char*>("u-1"),
                       const_cast<char*>("File"), 3};
  char lib[] = "Tamsel version 9.8";
  // The response shares this array and its text, so both must outlive the checks on it.
  char* libs[] = {lib};
  core_.version.fullVersionStr = const_cast<char*>("Server 9.9");
  core_.version.majorVersionInt = 9;
  core_.version.libraryVersionCount = 1;
  core_.version.libraryVersion = libs;
  core_.version.reposInfoCount = 1;
  core_.version.reposInfo = &repos;
  core_.version.startupDateTime = &started;
  core_.version.minutesFromGmt = 60;
  // The response has to start zeroed, because the handler counts the repositories up from the
  // value it finds.
  tolvxsd__GetServerVersionResponseType v{};
  // Taken before the call, this is a lower bound for the request's own time, so the check holds
  // however slowly the test runs.
  time_t before = time(nullptr);
  EXPECT_EQ(zsoap_server_version(soap_, nullptr, &v), 0);
  EXPECT_STREQ(v.fullVersionStr, "Server 9.9");
  EXPECT_EQ(v.majorVersionInt, 9);
  ASSERT_EQ(v.__sizelibraryVersion, 1);
  EXPECT_STREQ(v.libraryVersion[0], lib);
  ASSERT_EQ(v.__sizereposInfo, 1);
  EXPECT_STREQ(v.reposInfo[0]->uuid, "u-1");
  EXPECT_EQ(v.reposInfo[0]->version, 3);
  ASSERT_NE(v.startupDateTime, nullptr);
  EXPECT_EQ(v.startupDateTime->year, 2026);
  EXPECT_EQ(v.startupDateTime->second, 5);
  ASSERT_NE(v.currentDateTime, nullptr);
  EXPECT_GE(v.currentDateTime->unixTime, static_cast<int>(before));
  EXPECT_GE(v.currentDateTime->year, 2026);
  EXPECT_EQ(v.minutesFromGmt, 60);
  EXPECT_EQ(v.authSvrConn, nullptr); /* no security manager */
  EXPECT_TRUE(log_.has("<<<<< rid:4; finished processing request"));
}

TEST_F(StateOps, LoadedListCountsTheSlotsInUse) {
  // No slots are set yet, so the whole limit of 10 is free and the list is empty.
  tolvxsd__GetLoadedObjectListResponseType list{};
  EXPECT_EQ(zsoap_list_loaded_svcs(soap_, tolvxsd__ObjectType__TOLVSERVICE, &list), 0);
  EXPECT_EQ(list.slotsLeft, 10);
  EXPECT_EQ(list.__sizeloadedObj, 0);
  EXPECT_TRUE(log_.has("rid:4; found no loaded services"));
  /* a killed worker is shown as changing state; the others by their job,
  ** id and load time, and a busy one by its request's user and deadline */
  loaded_svc killed{}, idle{}, busy{};
  killed.state = 3;
  idle.job_name = const_cast<char*>("upper.ddf");
  idle.worker_id = 7;
  snprintf(idle.load_time, sizeof idle.load_time, "%s", "2026-12-27 10:00");
  running_svc request{};
  snprintf(request.user_id, sizeof request.user_id, "%s", "U-42");
  // The deadline lies 100 seconds ahead. The range of 98 to 100 checked below allows the clock to
  // move on by up to two seconds before the list is made.
  request.run_deadline = (uint32_t)time(nullptr) + 100;
  busy.worker_id = 8;
  busy.running = &request;
  // Only the first three entries point at workers. The fourth stays null and is brought into use
  // later by raising the slot count alone.
  loaded_svc* slots[10] = {};
  slots[0] = &killed;
  slots[1] = &idle;
  slots[2] = &busy;
  svc_.slots = slots;
  svc_.slot_count = 3;
  list = tolvxsd__GetLoadedObjectListResponseType{};
  EXPECT_EQ(zsoap_list_loaded_svcs(soap_, tolvxsd__ObjectType__TOLVSERVICE, &list), 0);
  EXPECT_EQ(list.slotsLeft, 7);
  ASSERT_EQ(list.__sizeloadedObj, 3);
  EXPECT_STREQ(list.loadedObj[0]->name, "[info unavailable; service changing state]");
  EXPECT_EQ(list.loadedObj[0]->svcId, 0);
  EXPECT_EQ(list.loadedObj[0]->timeLeft, -1);
  EXPECT_STREQ(list.loadedObj[1]->name, "upper.ddf");
  EXPECT_EQ(list.loadedObj[1]->svcId, 7);
  EXPECT_STREQ(list.loadedObj[1]->loadReqTime, "2026-12-27 10:00");
  // With no running request there is no user and no deadline, which the list shows as an empty
  // text and -1.
  EXPECT_STREQ(list.loadedObj[1]->dataAccId, "");
  EXPECT_EQ(list.loadedObj[1]->timeLeft, -1);
  // The busy worker was given no job name, so a placeholder stands in the name while its user and
  // deadline are still reported.
  EXPECT_STREQ(list.loadedObj[2]->name, "[no job loaded]");
  EXPECT_STREQ(list.loadedObj[2]->dataAccId, "U-42");
  EXPECT_GE(list.loadedObj[2]->timeLeft, 98);
  EXPECT_LE(list.loadedObj[2]->timeLeft, 100);
  EXPECT_TRUE(log_.has("rid:4; found 3 loaded svcs (0 NULLed; 1 KILLed; 1 BUSY)"));
  /* a slot in use whose worker is taken out for a moment is empty */
  svc_.slot_count = 4;
  // The response is cleared before it is used again, so the checks can't pass on values from the
  // previous call.
  list = tolvxsd__GetLoadedObjectListResponseType{};
  EXPECT_EQ(zsoap_list_loaded_svcs(soap_, tolvxsd__ObjectType__TOLVSERVICE, &list), 0);
  EXPECT_EQ(list.slotsLeft, 6);
  ASSERT_EQ(list.__sizeloadedObj, 4);
  EXPECT_STREQ(list.loadedObj[3]->name, "[info unavailable; service changing state]");
  EXPECT_EQ(list.loadedObj[3]->svcId, 0);
  EXPECT_STREQ(list.loadedObj[3]->loadReqTime, "");
  EXPECT_EQ(list.loadedObj[3]->timeLeft, -1);
  EXPECT_TRUE(log_.has("rid:4; found 4 loaded svcs (1 NULLed; 1 KILLed; 1 BUSY)"));
  // The slots are locals of this test, so the service must let go of them before they go out of
  // scope and TearDown runs.
  svc_.slots = nullptr;
  svc_.slot_count = 0;
}

TEST_F(StateOps, LoadedListRefusesOtherKinds) {
  // Both refusals end in a non-zero result, so the fault text is what tells a known but
  // unsupported kind from an invalid one.
  const struct {
    tolvxsd__ObjectType kind;
    const char* fault;
  } cases[] = {
      {tolvxsd__ObjectType__TOLVERN, "Unsupported Object Type in SOAP Request"},
      {tolvxsd__ObjectType__PROCSERVICE, "Unsupported Object Type in SOAP Request"},
      {tolvxsd__ObjectType__DSN, "Invalid Object Type in SOAP Request"},
  };
  for (const auto& c : cases) {
    // Clearing the fault makes each round prove that its own call raised one, not that an earlier
    // round did.
    soap_->fault = nullptr;
    tolvxsd__GetLoadedObjectListResponseType list{};
    EXPECT_NE(zsoap_list_loaded_svcs(soap_, c.kind, &list), 0);
    ASSERT_NE(soap_->fault, nullptr);
    EXPECT_STREQ(soap_fault_string(soap_), c.fault);
  }
  /* every kind but 0, 1, 3 and 4 is refused before the access check */
  for (int kind : {2, 5, 6, 7, 8, 9, 10, 11}) {
    soap_->fault = nullptr;
    tolvxsd__GetLoadedObjectListResponseType list{};
    EXPECT_NE(zsoap_list_loaded_svcs(soap_, static_cast<tolvxsd__ObjectType>(kind), &list), 0);
    ASSERT_NE(soap_->fault, nullptr);
    EXPECT_STREQ(soap_fault_string(soap_), "Invalid Object Type in SOAP Request") << kind;
    // The number in the log line ties it to this round's kind, which the fault text, being the
    // same for all of them, can't do.
    EXPECT_TRUE(log_.has("rid:4; invalid obj type: " + std::to_string(kind)));
  }
}

}  // namespace
