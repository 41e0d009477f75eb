/*
** The fixture of the job request tests: a server started inside the test
** process on a temporary home, the job fixtures of testdata/jobs copied
** into its batch jobs directory, batch jobs submitted through the run
** request with real runners, and the monitor tick driven by the test.
** InitSecure turns security on over four accounts of the group Users:
** alice and mallory with every command permission, ann, who is also in the
** administrators' group Admins, and bob, who is denied every command.
*/
#ifndef SERVER_CORE_JOB_TEST_FIXTURE_H
#define SERVER_CORE_JOB_TEST_FIXTURE_H

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "authsvc.h"
#include "cfgfile.h"
#include "jobsubmit.h"
#include "server_core.h"
#include "server_fixture.h"

namespace vqsrv {

inline std::string read_whole_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline bool path_exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

/* What a submitted job got: its id text and its record's rid. */
struct posted_job {
  std::string id;
  uint32_t rid = 0;
};

class JobRequestTest : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    vqb_cfg_clear(vqbGetConfigOptions());
    srv_ = std::make_unique<server_core>();
  }
  void TearDown() override {
    for (auth_user* user : users_) sec_free_user(user);
    if (started_) server_shutdown(srv_.get());
    ServerTest::TearDown();
  }
  void Init(const key_table& keys) {
    WriteConfig(keys);
    char err[256];
    ASSERT_EQ(server_init(srv_.get(), program_dir().c_str(), home_.c_str(), err, sizeof err), 0) << err;
    started_ = true;
    last_pid_ = getpid(); /* the log is this process's */
    /* every job fixture, under its name without the extension */
    for (const auto& entry : std::filesystem::directory_iterator(std::string(VQ_TESTDATA_DIR) + "/jobs")) {
      if (entry.path().extension() != ".wf") continue;
      std::ifstream in(entry.path());
      std::ofstream out(std::string(srv_->core.batch_jobs_dir) + entry.path().stem().string());
      out << in.rdbuf();
      ASSERT_TRUE(out.good()) << entry.path();
    }
  }
  void InitSecure(key_table keys = {}) {
    std::string accounts = home_ + "etc/authsvc/";
    char err[512];
    ASSERT_EQ(as_add_group(accounts.c_str(), "Admins", "g-admins", err, sizeof err), 0) << err;
    ASSERT_EQ(as_add_group(accounts.c_str(), "Users", "g-users", err, sizeof err), 0) << err;
    for (std::string name : {"alice", "mallory", "ann", "bob"}) {
      std::string password = "pw-" + name;
      ASSERT_EQ(as_add_user(accounts.c_str(), name.c_str(), ("u-" + name).c_str(), "Users", password.data(),
                            password.size(), 1000, err, sizeof err),
                0)
          << err;
    }
    ASSERT_EQ(as_add_member(accounts.c_str(), "ann", "Admins", err, sizeof err), 0) << err;
    std::ofstream users(home_ + "etc/security/users");
    users << "u-alice:1111111111111111\nu-mallory:1111111111111111\nu-bob:0000000000000000\n";
    users.close();
    ASSERT_TRUE(users.good());
    keys.push_back({"ZMSERVER/SECURE", "yes"});
    keys.push_back({"BASE/AUTH_SERVER_LOC", accounts});
    keys.push_back({"ZMSERVER/SECURE/GRP_ADMIN", "Admins"});
    Init(keys);
    ASSERT_NE(srv_->core.security, nullptr);
  }
  /* A login of one of the accounts of InitSecure; the fixture frees it. */
  auth_user* Login(const std::string& name) {
    auth_user* user = sec_authenticate(srv_->core.security, name.c_str(), ("pw-" + name).c_str(), 7);
    EXPECT_NE(user, nullptr) << name;
    if (user != nullptr && user != SEC_NO_SECURITY) users_.push_back(user);
    return user;
  }
  /* Makes a finished job the job of the account (id u-<name>) and gives
  ** its job id text. */
  void Own(posted_job* p, const std::string& name) {
    done_job* d = Finished(p->rid);
    ASSERT_NE(d, nullptr);
    snprintf(d->job->account_id, sizeof d->job->account_id, "u-%s", name.c_str());
    p->id = std::to_string(d->job->server_start) + ":" + std::to_string(p->rid) + ":" + name;
  }
  job_mgr* mgr() { return &srv_->core.jobs; }

  /* Submits a batch job of the fixtures as nobody (security off or a
  ** NOSECURITY address) with the rid, or the next one for 0; the id text
  ** stays empty when the submission is refused. */
  posted_job Post(const std::string& job, bool state_file = false,
                  std::vector<std::pair<std::string, std::string>> inputs = {}, uint32_t rid = 0) {
    std::vector<var_value> entries;
    entries.reserve(inputs.size());
    std::vector<var_value*> ptrs;
    for (auto& p : inputs) {
      entries.push_back({&p.first[0], &p.second[0]});
      ptrs.push_back(&entries.back());
    }
    run_tolvern_job_request req{};
    req.job = const_cast<char*>(job.c_str());
    req.genStats = state_file ? 1 : 0;
    req.varValueCount = (int)ptrs.size();
    req.varValue = ptrs.empty() ? nullptr : ptrs.data();
    run_job_response resp{};
    auth_user* user = SEC_NO_SECURITY;
    posted_job out;
    out.rid = rid != 0 ? rid : ++next_rid_;
    int rc = job_run_batch(mgr(), result_alloc_heap(), &user, out.rid, &req, &resp);
    EXPECT_EQ(rc, 0) << job;
    EXPECT_EQ(user, nullptr) << "the job takes the user over";
    if (rc == 0 && resp.jobId != nullptr) out.id = resp.jobId;
    free(resp.jobId);
    free(resp.logFile);
    return out;
  }
  /* The finished entry of the job with this rid, or null. */
  done_job* Finished(uint32_t rid) {
    for (done_job* d = mgr()->done_head; d != nullptr; d = d->next)
      if (d->job->rid == rid) return d;
    return nullptr;
  }
  /* The running record of the job with this rid, or null. */
  run_job* Running(uint32_t rid) {
    for (int i = 0; i < mgr()->running_count; i++)
      if (mgr()->running[i]->rid == rid) return mgr()->running[i];
    return nullptr;
  }
  /* Ticks until the job with this rid is finished; its entry or null. */
  done_job* TickUntilFinished(uint32_t rid, int timeout_ms = 20000) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < until) {
      if (done_job* d = Finished(rid)) return d;
      job_reap(mgr());
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return nullptr;
  }
  /* Posts and waits for the end; the job's id text. */
  posted_job PostFinished(const std::string& job, bool state_file = false,
                          std::vector<std::pair<std::string, std::string>> inputs = {}) {
    posted_job p = Post(job, state_file, std::move(inputs));
    EXPECT_NE(TickUntilFinished(p.rid), nullptr) << job;
    return p;
  }
  /* Cancels a running job through TerminateJob and waits for its end. */
  void Cancel(const posted_job& p) {
    terminate_job_request req{const_cast<char*>(p.id.c_str()), 0, nullptr};
    char* status = nullptr;
    ASSERT_EQ(job_terminate(mgr(), result_alloc_heap(), SEC_NO_SECURITY, 900, &req, &status), 0);
    free(status);
    ASSERT_NE(TickUntilFinished(p.rid), nullptr);
  }
  bool LogHas(const std::string& needle) { return Log().find(needle) != std::string::npos; }

  std::unique_ptr<server_core> srv_;
  bool started_ = false;
  std::vector<auth_user*> users_; /* logged in, freed before the shutdown */
  uint32_t next_rid_ = 100;
};

}  // namespace vqsrv

#endif /* SERVER_CORE_JOB_TEST_FIXTURE_H */
