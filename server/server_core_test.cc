/*
** The start, monitor tick and shutdown of `server_core` inside the test
** process: configuration bounds, the environment of child processes, the
** reapers' order, a shutdown of records that were never started, and the
** messages a start keeps for the reason of its failure.
*/
#include <stdlib.h>
#include <string.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "cfgfile.h"
#include "log_message.h"
#include "server_core.h"
#include "server_fixture.h"
#include "zns_calls.h"

namespace vqsrv {
namespace {

std::mutex g_calls_mutex;
std::vector<std::string> g_calls;

void record_call(const char* name) {
  std::lock_guard<std::mutex> hold(g_calls_mutex);
  g_calls.push_back(name);
}

std::vector<std::string> recorded() {
  std::lock_guard<std::mutex> hold(g_calls_mutex);
  return g_calls;
}

class InProcess : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    vqb_cfg_clear(vqbGetConfigOptions()); /* options of an earlier start */
    srv_ = std::make_unique<server_core>();
    {
      std::lock_guard<std::mutex> hold(g_calls_mutex);
      g_calls.clear();
    }
    zns_set_call_recorder(record_call);
  }
  void TearDown() override {
    zns_set_call_recorder(nullptr);
    ServerTest::TearDown();
  }
  int Init() {
    char err[256];
    return server_init(srv_.get(), program_dir().c_str(), home_.c_str(), err, sizeof err);
  }
  std::unique_ptr<server_core> srv_;
};

TEST_F(InProcess, ThreadJobAndChunkSettingsKeepTheirLowerBounds) {
  struct {
    key_table keys;
    int thread_max, idle_max, idle_timeout, chunk, jobs;
  } cases[] = {
      {{}, 1024, 1024, 5000000, 524288, 25},
      {{{"ZMSERVER/THREADS/COUNT_MAX", "3"}}, 6, 3, 5000000, 524288, 25},
      {{{"ZMSERVER/THREADS/COUNT_MAX", "12abc"}, {"ZMSERVER/THREADS/IDLE_MAX", "0"}}, 12, 1, 5000000,
       524288, 25},
      {{{"ZMSERVER/THREADS/IDLE_TIMEOUT", "0"}, {"ZMSERVER/LOG_CHUNK_SIZE", "-5"},
        {"ZMSERVER/JOBS_MAX_NUM", "0"}},
       1024, 1024, 5000000, 524288, 25},
      {{{"ZMSERVER/THREADS/IDLE_TIMEOUT", "250"}, {"ZMSERVER/LOG_CHUNK_SIZE", "4096"},
        {"ZMSERVER/JOBS_MAX_NUM", "abc"}, {"ZMSERVER/JOBS_MAX_NUM", "7"}},
       1024, 1024, 250, 4096, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys.empty() ? "defaults" : c.keys[0].first + " = " + c.keys[0].second);
    vqb_cfg_clear(vqbGetConfigOptions());
    WriteConfig(c.keys);
    ASSERT_EQ(Init(), 0);
    EXPECT_EQ(srv_->thread_max, c.thread_max);
    EXPECT_EQ(srv_->idle_max, c.idle_max);
    EXPECT_EQ(srv_->idle_timeout, c.idle_timeout);
    EXPECT_EQ(srv_->core.log_chunk_size, c.chunk);
    EXPECT_EQ(srv_->core.jobs_max, c.jobs);
    EXPECT_EQ(srv_->wlp_on, 0);
    EXPECT_EQ(srv_->soap_on, 1);
    EXPECT_EQ(srv_->core.security, nullptr);
    server_shutdown(srv_.get());
  }
}

TEST_F(InProcess, ChildrenGetTheHomeLogAndDataServiceDirectories) {
  ASSERT_EQ(Init(), 0);
  const zns_core& core = srv_->core;
  EXPECT_STREQ(getenv("VQEXEC_HOME"), home_.c_str());
  EXPECT_STREQ(getenv("ZNS_LOG_DIR"), core.log_dir);
  EXPECT_STREQ(getenv("ZNS_DATA_SVC_DIR"), (home_ + "var/data_services/").c_str());
  EXPECT_STREQ(core.job_io_dir, (std::string(core.work_dir) + "cur_work_dir/").c_str());
  EXPECT_STREQ(core.history_db_path, (home_ + "var/server_logs/jobrunhist2.db").c_str());
  char value[4096];
  ASSERT_EQ(vqb_cfg_get(vqbGetConfigOptions(), "BASE/REPOS_FILE_ROOT", value, sizeof value), 0);
  EXPECT_EQ(value, home_ + "var/");
  ASSERT_EQ(vqb_cfg_get(vqbGetConfigOptions(), "BASE/TEMP", value, sizeof value), 0);
  EXPECT_STREQ(value, core.work_dir);
  EXPECT_STREQ(zns_data_svc_dir, core.data_svc_dir);
  server_shutdown(srv_.get());
}

TEST_F(InProcess, SecurityFromTheServerDefinition) {
  ASSERT_EQ(mkdir((home_ + "etc/authsvc").c_str(), 0755), 0);
  ASSERT_TRUE(write_file(home_ + "etc/authsvc/servers",
                         "plain|http|localhost|8080|a||ldap|\n"
                         "guarded|https|auth.local|443|a|b|ldap|\n"));
  WriteConfig({{"ZMSERVER/NAME", "plain"}});
  ASSERT_EQ(Init(), 0);
  EXPECT_EQ(srv_->core.security, nullptr);
  server_shutdown(srv_.get());

  vqb_cfg_clear(vqbGetConfigOptions());
  WriteConfig({{"ZMSERVER/NAME", "guarded"},
               {"ZMSERVER/SOAP/LISTEN_HOST", "127.0.0.1"},
               {"ZMSERVER/SECURE/GRP_ADMIN", "admins"},
               {"ZMSERVER/SECURE/DEFAULT_ACE_USERS", "allow"},
               {"ZMSERVER/SECURE/DEFAULT_ACE_PUBLIC", "Deny"},
               {"ZMSERVER/SECURE/DEFAULT_ACE_GROUPS_DENY", "guests | visitors"},
               {"ZMSERVER/SECURE/AUTHORIZATION", "no"}});
  ASSERT_EQ(Init(), 0);
  const security_mgr* sec = srv_->core.security;
  ASSERT_NE(sec, nullptr);
  EXPECT_STREQ(sec->grp_admin, "admins");
  EXPECT_EQ(sec->authorization, 0);
  EXPECT_EQ(sec->default_ace_users, 1);
  EXPECT_EQ(sec->default_ace_public, -1); /* only "allow" and "deny" count */
  EXPECT_STREQ(sec->default_ace_groups_deny, "guests | visitors");
  EXPECT_EQ(sec->default_ace_users_allow, nullptr);
  EXPECT_STREQ(sec->security_dir, (home_ + "etc/security/").c_str());
  EXPECT_STREQ(sec->batch_jobs_dir, srv_->core.batch_jobs_dir);
  EXPECT_EQ(sec->initialized, 1);
  server_shutdown(srv_.get());
}

TEST_F(InProcess, BaseLibraryThatCannotStartShutsNothingDown) {
  char err[256];
  EXPECT_EQ(server_init(srv_.get(), (home_ + "missing/").c_str(), home_.c_str(), err, sizeof err), -1);
  EXPECT_NE(strstr(err, "does not exist"), nullptr) << err;
  EXPECT_TRUE(recorded().empty());
}

TEST_F(InProcess, ShutdownAcceptsRecordsThatNeverStarted) {
  server_core zero;
  memset(&zero, 0, sizeof zero);
  server_shutdown(&zero); /* no logger: nothing is written, nothing faults */
  server_shutdown(&zero);
  {
    std::lock_guard<std::mutex> hold(g_calls_mutex);
    g_calls.clear();
  }

  /* A start that fails early leaves a mostly empty record behind. */
  WriteConfig({{"ZMSERVER/JOBS_LOGS_DIR", home_ + "absent"}});
  EXPECT_EQ(Init(), -7);
  EXPECT_EQ(srv_->state, 0u);
  EXPECT_EQ(srv_->core.wlp_lib, nullptr);
  std::vector<std::string> calls = recorded();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "soap_server_shutdown"), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "wlp_server_init"), 0);
}

TEST_F(InProcess, EachTickReapsWorkersThenProcessServicesThenJobs) {
  ASSERT_EQ(Init(), 0);
  ASSERT_EQ(zns_start_gsoap_server(srv_.get()), 0);
  {
    std::lock_guard<std::mutex> hold(g_calls_mutex);
    g_calls.clear();
  }
  std::thread loop([this] { server_monitor_loop(srv_.get()); });
  std::this_thread::sleep_for(std::chrono::milliseconds(450));
  server_all_stop();
  loop.join();
  std::vector<std::string> calls = recorded();
  std::vector<std::string> reaps;
  for (const std::string& c : calls)
    if (c == "rtsvc_reap_workers" || c == "rtsvc_reap_proc_svc" || c == "job_reap") reaps.push_back(c);
  ASSERT_GE(reaps.size(), 6u);
  ASSERT_EQ(reaps.size() % 3, 0u);
  for (size_t i = 0; i < reaps.size(); i += 3) {
    EXPECT_EQ(reaps[i], "rtsvc_reap_workers");
    EXPECT_EQ(reaps[i + 1], "rtsvc_reap_proc_svc");
    EXPECT_EQ(reaps[i + 2], "job_reap");
  }
  /* After the loop: the SOAP listener, then the wire-protocol listeners. */
  EXPECT_EQ(calls[calls.size() - 2], "soap_server_stop");
  EXPECT_EQ(calls.back(), "wlp_server_stop");
  EXPECT_EQ(zsoap_state_get(&srv_->soap), -1);
  server_shutdown(srv_.get());
}

/* While keeping is on, the newest messages are kept, the oldest first to
** go; turning it on or off forgets them, and without it nothing is kept. */
TEST(KeptMessages, TheNewestAreKeptWhileKeepingIsOn) {
  char line[64];
  log_message_keep(0);
  log_message("not kept");
  EXPECT_EQ(log_message_kept(0, line, sizeof line), -1);
  EXPECT_STREQ(line, "");
  log_message_keep(1);
  for (int i = 0; i < LOG_MESSAGE_KEPT + 2; i++) log_message("m%d", i);
  log_message("two\nlines");
  EXPECT_EQ(log_message_kept(0, line, sizeof line), 0);
  EXPECT_STREQ(line, "two\nlines") << "kept as written, not as the log escapes it";
  for (int back = 1; back < LOG_MESSAGE_KEPT; back++) {
    EXPECT_EQ(log_message_kept(back, line, sizeof line), 0) << back;
    EXPECT_EQ(std::string(line), "m" + std::to_string(LOG_MESSAGE_KEPT + 2 - back)) << back;
  }
  EXPECT_EQ(log_message_kept(LOG_MESSAGE_KEPT, line, sizeof line), -1);
  EXPECT_EQ(log_message_kept(-1, line, sizeof line), -1);
  log_message_keep(1);
  EXPECT_EQ(log_message_kept(0, line, sizeof line), -1) << "a new start forgets the last one's";
  log_message_keep(0);
}

TEST_F(InProcess, RunAndLoopRefuseAServerThatDidNotStart) {
  server_core zero;
  memset(&zero, 0, sizeof zero);
  EXPECT_EQ(zns_start_gsoap_server(&zero), -1);
  server_monitor_loop(&zero); /* returns at once */
  EXPECT_TRUE(recorded().empty());
}

}  // namespace
}  // namespace vqsrv
