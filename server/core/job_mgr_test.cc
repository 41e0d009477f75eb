/*
** The job manager inside the test process, with real runners: job ids and
** state texts, runs that end in each way, start failures, slots and the
** queue, terminate, the monitor tick, trace deletion, unload and shutdown.
** Jobs come through the batch run request, from fixtures copied into the
** batch jobs directory.
*/
#include "job_mgr.h"

#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <map>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include "authsvc.h"
#include "cfgfile.h"
#include "job_history.h"
#include "jobsubmit.h"
#include "server_core.h"
#include "job_test_fixture.h"
#include "server_fixture.h"

namespace vqsrv {
namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool file_exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

char* dup(const std::string& s) { return strdup(s.c_str()); }

struct job_options {
  bool state_file = false;
  bool delete_history = false;
  std::vector<std::pair<std::string, std::string>> inputs;
};

class Jobs : public JobRequestTest {
 protected:
  /* Submits the batch job through the run request; a rid of 0 takes the
  ** next one. The job's record (running, queued or already finished), or
  ** null when refused. */
  run_job* Post(const std::string& name, const job_options& o = {}, uint32_t rid = 0) {
    std::vector<std::pair<std::string, std::string>> kv = o.inputs;
    if (o.delete_history) kv.push_back({"__JOB_METADATA/DELETE_RUN_HISTORY", "1"});
    posted_job p = JobRequestTest::Post(name, o.state_file, kv, rid);
    return p.id.empty() ? nullptr : Find(srv_->core.start_time, p.rid);
  }
  /* The record of this run's job with the rid wherever it stands, or null. */
  run_job* Find(uint32_t start, uint32_t rid) {
    job_mgr* m = mgr();
    auto is = [&](const run_job* j) { return j != nullptr && j->server_start == start && j->rid == rid; };
    run_job* found = nullptr;
    vqLockGet(m->bjl, VQ_LOCK_EXCLUSIVE, 1);
    for (int i = 0; i < m->running_count && found == nullptr; i++)
      if (is(m->running[i])) found = m->running[i];
    for (queued_job* q = m->queue_head; q != nullptr && found == nullptr; q = q->next)
      if (is(q->job)) found = q->job;
    vqLockRelease(m->bjl);
    for (done_job* d = m->done_head; d != nullptr && found == nullptr; d = d->next)
      if (is(d->job)) found = d->job;
    return found;
  }
  static std::string IdText(const run_job* job) {
    return std::to_string(job->server_start) + ":" + std::to_string(job->rid) + ":PUBLIC";
  }

  /* Ticks until the job with this rid is finished; its final state, or -100. */
  int TickUntilFinished(uint32_t rid, int timeout_ms = 20000) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < until) {
      for (done_job* d = mgr()->done_head; d != nullptr; d = d->next)
        if (d->job->rid == rid) return (int)d->final_state;
      job_reap(mgr());
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -100;
  }
  int Running() { return mgr()->running_count; }
  int Terminate(const std::string& id, int kill, int* wait = nullptr, auth_user* user = SEC_NO_SECURITY) {
    terminate_job_request req{const_cast<char*>(id.c_str()), kill, wait};
    char* status = nullptr;
    int rc = job_terminate(mgr(), result_alloc_heap(), user, 900, &req, &status);
    if (rc == 0) {
      EXPECT_STREQ(status, "success");
    }
    free(status);
    return rc;
  }
};

/* A job's number is its request's id while that is above every number
** taken, else one past the highest: several jobs of one connection (one
** rid) and wire-protocol requests, which count on their own, never share
** a job id. */
TEST(JobIds, NumbersAreUniqueWhateverTheRequestIds) {
  job_mgr mgr{};
  const uint32_t rids[] = {5, 5, 5, 3, 9, 8, 9, 1, 20};
  const uint32_t want[] = {5, 6, 7, 8, 9, 10, 11, 12, 20};
  for (size_t i = 0; i < sizeof rids / sizeof rids[0]; i++) EXPECT_EQ(job_rid_next(&mgr, rids[i]), want[i]) << i;
}

TEST(JobIds, ParseTable) {
  struct {
    const char* text;
    bool parses;
    uint32_t start, rid;
    const char* account;
  } cases[] = {
      {"5:7:PUBLIC", true, 5, 7, "0"},
      {"5:7", true, 5, 7, ""},
      {"1:", true, 1, 0, ""},
      {"::", true, 0, 0, "0"},
      {"1:2:", true, 1, 2, "0"},
      {"a:b:c", true, 0, 0, "0"},
      {"4294967296:1:x", true, 4294967295u, 1, "0"}, /* never wraps onto job 0 */
      {"", false, 0, 0, ""},
      {"1", false, 0, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    job_id* id = job_id_parse(nullptr, SEC_NO_SECURITY, c.text);
    ASSERT_EQ(id != nullptr, c.parses);
    if (id == nullptr) continue;
    EXPECT_EQ(id->server_start, c.start);
    EXPECT_EQ(id->rid, c.rid);
    EXPECT_STREQ(id->account_id, c.account);
    free(id);
  }
  job_id plain{1740000000u, 42u, "0"};
  char* text = job_id_format(nullptr, SEC_NO_SECURITY, &plain);
  EXPECT_STREQ(text, "1740000000:42:PUBLIC");
  free(text);
  EXPECT_STREQ(jobid_account_part("1:2:name:with:colons"), "colons");
  EXPECT_STREQ(jobid_account_part("1:2:"), "");
}

/* With security on, the third part of a job id is an account name that
** the authentication server turns into the account id and back. */
TEST_F(Jobs, JobIdsNameTheSubmittingAccount) {
  InitSecure();
  security_mgr* sec = srv_->core.security;
  auth_user* alice = Login("alice");
  ASSERT_NE(alice, nullptr);
  std::string longest(5000, '9');
  longest[2] = ':';
  longest[10] = ':';
  struct {
    std::string text;
    const char* account;
    const char* formatted; /* null: the text itself */
  } cases[] = {
      {"1:2:mallory", "u-mallory", nullptr},
      {"1:2:ann", "u-ann", nullptr},
      {"1:2:nobody", "PUBLIC", "1:2:PUBLIC"},           /* unknown names fall back to PUBLIC */
      {"1:2:name:with:colons", "PUBLIC", "1:2:PUBLIC"}, /* colons belong to the name */
      {longest, "PUBLIC", "99:9999999:PUBLIC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    job_id* id = job_id_parse(sec, alice, c.text.c_str());
    ASSERT_NE(id, nullptr);
    EXPECT_STREQ(id->account_id, c.account);
    char* again = job_id_format(sec, alice, id);
    EXPECT_STREQ(again, c.formatted != nullptr ? c.formatted : c.text.c_str());
    free(again);
    free(id);
  }
  EXPECT_TRUE(LogHas("AS ID for account name 'nobody' not found. Using PUBLIC."));
  EXPECT_TRUE(LogHas("for account name 'name:with:colons'"));
  /* the marker and a missing manager both mean security is off */
  for (auto who : {std::make_pair(sec, SEC_NO_SECURITY), std::make_pair((security_mgr*)nullptr, alice)}) {
    job_id* id = job_id_parse(who.first, who.second, "1:2:alice");
    ASSERT_NE(id, nullptr);
    EXPECT_STREQ(id->account_id, "0");
    char* text = job_id_format(who.first, who.second, id);
    EXPECT_STREQ(text, "1:2:PUBLIC");
    free(text);
    free(id);
  }
}

TEST(JobStates, TextsAndCodes) {
  struct {
    int state;
    const char* text;
    int code;
  } rows[] = {{0, "job is running", 0},
              {1, "job is running", 0},
              {2, "job is running", 0},
              {3, "job has finished successfully", 1},
              {4, "job has finished with errors", 2},
              {5, "job has been canceled", 4},
              {6, "job has finished (state unknown)", 2},
              {-1, "job has crashed", 3},
              {9, "job status unknown", 2},
              {-7, "job status unknown", 2}};
  for (const auto& r : rows) {
    int code = 99;
    EXPECT_STREQ(job_state_text(r.state, &code), r.text) << r.state;
    EXPECT_EQ(code, r.code) << r.state;
  }
  EXPECT_STREQ(job_state_text(3, nullptr), "job has finished successfully");
}

TEST_F(Jobs, RunsEndInEachWay) {
  Init({});
  struct {
    const char* fixture;
    int state;
    std::vector<std::string> server_lines;
    std::vector<std::string> job_log;
  } cases[] = {
      {"logs_and_ends", 3, {"finished successfully (state=3)"}, {"hello world", "output GREETING = hello world", "done"}},
      {"fails", 4, {"finished with errors (state=4)", "; error: the source table is missing"}, {"starting", "the source table is missing"}},
      {"exits", 6, {"finished (proc exited) (state=6)", "process exited (2) with code 2"}, {"leaving", "exited with code 2"}},
      {"crashes", -1, {"finished with errors (state=-1)", "process aborted (3) with code 6"}, {"about to crash", "signal 6"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    job_options o;
    o.inputs = {{"NAME", "world"}};
    run_job* job = Post(c.fixture, c.fixture == std::string("logs_and_ends") ? o : job_options{});
    ASSERT_NE(job, nullptr);
    std::string log_file = job->log_file;
    uint32_t rid = job->rid;
    EXPECT_EQ(TickUntilFinished(rid), c.state);
    std::string log = Log();
    for (const std::string& line : c.server_lines)
      EXPECT_NE(log.find("rid:" + std::to_string(rid) + "; " + (line[0] == ';' ? line.substr(2) : "")), std::string::npos) << line;
    for (const std::string& line : c.server_lines) EXPECT_NE(log.find(line), std::string::npos) << line;
    std::string jl = read_file(log_file);
    for (const std::string& line : c.job_log) EXPECT_NE(jl.find(line), std::string::npos) << line << "\n" << jl;
  }
  EXPECT_EQ(Running(), 0);
}

/* With the finisher threads a job is finished when its runner reports its
** end, without a tick: each way of ending keeps its final state (a crash
** stays -1), and queued jobs take the freed slots in their order. */
TEST_F(Jobs, FinishersEndJobsOnTheRunnersReportWithoutTicks) {
  Init({{"ZMSERVER/JOBS_MAX_NUM", "2"}, {"ZMSERVER/JOBS_QUEUE", "yes"}});
  ASSERT_EQ(job_mgr_start_finishers(mgr()), 0);
  const std::pair<const char*, int> cases[] = {{"logs_and_ends", 3}, {"fails", 4}, {"exits", 6},
                                               {"crashes", -1}, {"logs_and_ends", 3}, {"logs_and_ends", 3}};
  std::vector<uint32_t> rids;
  for (const auto& c : cases) {
    std::vector<std::pair<std::string, std::string>> inputs;
    if (std::string(c.first) == "logs_and_ends") inputs = {{"NAME", "x"}};
    posted_job p = JobRequestTest::Post(c.first, false, inputs);
    ASSERT_FALSE(p.id.empty()) << c.first;
    rids.push_back(p.rid);
  }
  /* no tick runs: the finishers alone end every job */
  std::map<uint32_t, int> states;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (states.size() < rids.size() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    vqLockGet(mgr()->bjl, VQ_LOCK_SHARED, 1);
    for (done_job* d = mgr()->done_head; d != nullptr; d = d->next) states[d->job->rid] = (int)d->final_state;
    vqLockRelease(mgr()->bjl);
  }
  for (size_t i = 0; i < rids.size(); i++) EXPECT_EQ(states[rids[i]], cases[i].second) << cases[i].first;
  EXPECT_EQ(Running(), 0);
  EXPECT_EQ(mgr()->queued_count, 0);
  /* the jobs, queued or not, started in the order they came: a job started
  ** at once by its line "new job #", a queued one by the line that took it
  ** off the queue (two finishers may start their jobs side by side, so
  ** their start lines can interleave) */
  std::string log = Log();
  size_t last = 0;
  for (size_t i = 0; i < rids.size(); i++) {
    const std::string rid = "rid:" + std::to_string(rids[i]) + "; ";
    size_t at = log.find(rid + "enqueued at # ") == std::string::npos
                    ? log.find(rid + "new job # ")
                    : log.find(rid + "job '" + cases[i].first + "' dequeued after ");
    ASSERT_NE(at, std::string::npos) << i;
    EXPECT_GT(at, last) << i;
    last = at;
  }
}

/* A job its runner's report finished stays one tick at least, however old
** finished jobs may be, so that the request that ran it still finds it. */
TEST_F(Jobs, AJobFinishedOnItsReportOutlivesOneTick) {
  Init({{"ZMSERVER/JOBS_HISTORY_MAXAGE", "0"}});
  ASSERT_EQ(job_mgr_start_finishers(mgr()), 0);
  posted_job p = JobRequestTest::Post("logs_and_ends", false, {{"NAME", "x"}});
  ASSERT_FALSE(p.id.empty());
  bool done = false;
  for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
       !done && std::chrono::steady_clock::now() < until;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    vqLockGet(mgr()->bjl, VQ_LOCK_SHARED, 1);
    done = mgr()->done_head != nullptr;
    vqLockRelease(mgr()->bjl);
  }
  ASSERT_TRUE(done);
  job_reap(mgr());
  ASSERT_NE(mgr()->done_head, nullptr);
  EXPECT_EQ(mgr()->done_head->job->rid, p.rid);
  job_reap(mgr());
  EXPECT_EQ(mgr()->done_head, nullptr);
}

TEST_F(Jobs, StartMakesTheJobIoDirectoryCurrent) {
  Init({});
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(std::string(cwd) + "/", std::string(srv_->core.job_io_dir));
  EXPECT_EQ(mgr()->queued_count, -1); /* queuing off */
  EXPECT_NE(mgr()->bjl, nullptr);
}

TEST_F(Jobs, JobsThatCannotStartEndWithErrors) {
  Init({{"POOLING/FLOWRUNJOB/EXE_NAME", "no_such_runner"}});
  run_job* job = Post("logs_and_ends");
  ASSERT_NE(job, nullptr);
  std::string log_file = job->log_file;
  uint32_t rid = job->rid;
  /* finished at once, no tick needed */
  ASSERT_NE(mgr()->done_head, nullptr);
  EXPECT_EQ(mgr()->done_head->final_state, 4u);
  EXPECT_EQ(mgr()->done_head->job->rid, rid);
  std::string jl = read_file(log_file);
  EXPECT_NE(jl.find("no_such_runner"), std::string::npos) << jl;
  const std::string tail = "\n[ROOT]Setting Execution State: ERROR\n";
  EXPECT_EQ(jl.substr(jl.size() - tail.size()), tail) << jl;
  EXPECT_TRUE(LogHas("rid:" + std::to_string(rid) + "; failed to get process; err 1 - "));
}

TEST_F(Jobs, LoadAndInputFailuresEndWithErrors) {
  Init({});
  struct {
    const char* fixture;
    std::vector<std::pair<std::string, std::string>> inputs;
    const char* server_line;
    const char* reason;
  } cases[] = {
      {"bad_directive", {}, "job load error: ", "line 3: unknown directive 'frobnicate'"},
      {"logs_and_ends", {{"COLOR", "red"}}, "failed to set input key 'COLOR'", "no input named 'COLOR'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    job_options o;
    o.inputs = c.inputs;
    run_job* job = Post(c.fixture, o);
    ASSERT_NE(job, nullptr);
    std::string log_file = job->log_file;
    uint32_t rid = job->rid;
    ASSERT_NE(mgr()->done_tail, nullptr);
    EXPECT_EQ(mgr()->done_tail->job->rid, rid);
    EXPECT_EQ(mgr()->done_tail->final_state, 4u);
    std::string jl = read_file(log_file);
    std::string tail = std::string(c.reason) + "\n[ROOT]Setting Execution State: ERROR\n";
    ASSERT_GE(jl.size(), tail.size());
    EXPECT_EQ(jl.substr(jl.size() - tail.size()), tail) << jl;
    EXPECT_TRUE(LogHas(c.server_line));
  }
}

TEST_F(Jobs, QueuedJobsWaitForASlotAndCanBeRemoved) {
  Init({{"ZMSERVER/JOBS_MAX_NUM", "2"}, {"ZMSERVER/JOBS_QUEUE", "yes"}});
  run_job* a = Post("sleeps");
  run_job* b = Post("sleeps");
  run_job* c = Post("logs_and_ends", {false, false, {{"NAME", "queue"}}});
  run_job* d = Post("sleeps");
  for (run_job* j : {a, b, c, d}) ASSERT_NE(j, nullptr);
  std::string ida = IdText(a), idd = IdText(d);
  uint32_t rida = a->rid, ridc = c->rid;
  EXPECT_EQ(Running(), 2);
  EXPECT_EQ(mgr()->queued_count, 2);
  /* a queued job terminated by id leaves without running */
  EXPECT_EQ(Terminate(idd, 0), 0);
  EXPECT_TRUE(LogHas("rid:900; deleted queued job 'sleeps' (1 remain); job ID: " + idd));
  EXPECT_EQ(mgr()->queued_count, 1);
  EXPECT_EQ(Terminate(idd, 0), -29);
  /* the first ends; the queued one starts in its slot */
  EXPECT_EQ(Terminate(ida, 0), 0);
  EXPECT_EQ(TickUntilFinished(rida), 5);
  EXPECT_TRUE(LogHas("rid:" + std::to_string(ridc) + "; job 'logs_and_ends' dequeued after "));
  EXPECT_TRUE(LogHas(" secs (0 jobs remain)"));
  EXPECT_EQ(TickUntilFinished(ridc), 3);
}

TEST_F(Jobs, TerminateRefusesWhatItCannotEnd) {
  Init({});
  int minus = -1, big = 100000;
  EXPECT_EQ(job_terminate(mgr(), result_alloc_heap(), SEC_NO_SECURITY, 1, nullptr, nullptr), -1);
  EXPECT_EQ(Terminate("", 0), -20);
  EXPECT_EQ(Terminate("no colon", 0), -1);
  EXPECT_EQ(Terminate("1:2:PUBLIC", 0, &minus), -29);
  EXPECT_TRUE(LogHas("rid:900; failed to find a running job ID: 1:2:PUBLIC"));
  /* a job still being started counts as not running: its record stands in
  ** the running array before job_start has given it a process */
  run_job* job = static_cast<run_job*>(calloc(1, sizeof(run_job)));
  job->state = -1;
  job->server_start = srv_->core.start_time;
  job->rid = ++next_rid_;
  snprintf(job->account_id, sizeof job->account_id, "%s", "0");
  job->start_time = (int32_t)time(nullptr);
  job->job_name = dup("sleeps");
  job->log_file = dup(std::string(srv_->core.job_logs_dir) + "sleeps_" + std::to_string(job->rid) + ".log");
  job->job_file = dup(std::string(srv_->core.batch_jobs_dir) + "sleeps");
  job->kind = 1;
  job->user_job_id_index = -1;
  job->proc = jp_create(nullptr);
  jp_init(job->proc);
  jp_set_pool_option(job->proc, "PUDDLE", "FLOWRUNJOB");
  jp_set_pool_option(job->proc, "POOLING/LOG", job->log_file);
  std::string id = IdText(job);
  jp_set_run_option(job->proc, "VQINTL_ZNS_JOBID", id.c_str());
  vqLockGet(mgr()->bjl, VQ_LOCK_EXCLUSIVE, 1);
  mgr()->running[mgr()->running_count++] = job;
  vqLockRelease(mgr()->bjl);
  EXPECT_EQ(Terminate(id, 0), -29);
  job_start(mgr(), job, id.c_str(), nullptr);
  EXPECT_EQ(Terminate(id, 0, &big), 0); /* the wait ends with the job, not after 100000 s */
  EXPECT_EQ(TickUntilFinished(job->rid), 5);
}

/* Only the job's owner or an administrator may end it; the others are
** refused before the job is looked for. */
TEST_F(Jobs, TerminateNeedsTheOwnerOrAnAdministrator) {
  InitSecure();
  auth_user* alice = Login("alice");
  auth_user* mallory = Login("mallory");
  auth_user* ann = Login("ann");
  ASSERT_TRUE(alice != nullptr && mallory != nullptr && ann != nullptr);
  run_job* mine = Post("sleeps");
  run_job* also_mine = Post("sleeps");
  ASSERT_TRUE(mine != nullptr && also_mine != nullptr);
  std::vector<std::string> ids;
  for (run_job* j : {mine, also_mine}) {
    snprintf(j->account_id, sizeof j->account_id, "%s", "u-alice"); /* alice's jobs */
    ids.push_back(std::to_string(j->server_start) + ":" + std::to_string(j->rid) + ":alice");
  }
  uint32_t rid_mine = mine->rid, rid_also = also_mine->rid;
  /* every command permission of her own does not make mallory an owner */
  EXPECT_EQ(Terminate(ids[0], 0, nullptr, mallory), -18);
  EXPECT_TRUE(LogHas("rid:900; access denied (not admin or owner)"));
  EXPECT_TRUE(LogHas("rid:900; authorization denied (not owner)"));
  EXPECT_EQ(Terminate("1:2:alice", 0, nullptr, mallory), -18); /* refused, not "not found" */
  EXPECT_FALSE(LogHas("failed to find a running job ID: 1:2:alice"));
  EXPECT_EQ(Running(), 2);
  EXPECT_EQ(Terminate(ids[0], 0, nullptr, alice), 0);
  EXPECT_TRUE(LogHas("rid:900; access granted (owner)"));
  EXPECT_EQ(Terminate(ids[1], 0, nullptr, ann), 0);
  EXPECT_TRUE(LogHas("rid:900; access granted (ADMIN user)"));
  EXPECT_EQ(TickUntilFinished(rid_mine), 5);
  EXPECT_EQ(TickUntilFinished(rid_also), 5);
}

TEST_F(Jobs, CancelAndKillEndRunningJobs) {
  Init({});
  run_job* canceled = Post("sleeps");
  run_job* killed = Post("writes_state", {true, false, {}});
  run_job* stubborn = Post("ignores_cancel");
  for (run_job* j : {canceled, killed, stubborn}) ASSERT_NE(j, nullptr);
  std::string idc = IdText(canceled), idk = IdText(killed), ids = IdText(stubborn);
  uint32_t ridc = canceled->rid, ridk = killed->rid, rids = stubborn->rid;
  int zero = 0; /* no wait given: the call's own 500 ms and 4 s */
  EXPECT_EQ(Terminate(idc, 0, &zero), 0);
  EXPECT_TRUE(LogHas("runCheck canceled job 'sleeps' successfully; ID " + idc));
  EXPECT_FALSE(LogHas("will wait"));
  EXPECT_EQ(TickUntilFinished(ridc), 5);
  EXPECT_TRUE(LogHas("rid:" + std::to_string(ridc) + "; job 'sleeps' finished (user canceled) (state=5)"));
  /* killProc 1 with a state file: the name is asked for before the kill */
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(Terminate(idk, 1), 0);
  run_job* k = running_find_by_id(mgr(), std::unique_ptr<job_id, decltype(&free)>(job_id_parse(nullptr, SEC_NO_SECURITY, idk.c_str()), &free).get());
  ASSERT_NE(k, nullptr);
  ASSERT_NE(k->state_file, nullptr);
  std::string state_file = k->state_file;
  EXPECT_NE(state_file.find("_" + std::to_string(k->server_start) + "_" + std::to_string(ridk) + "_PUBLIC/run.wfs"), std::string::npos);
  EXPECT_TRUE(LogHas("kill job 'writes_state' successfully"));
  EXPECT_EQ(TickUntilFinished(ridk), 5);
  EXPECT_TRUE(LogHas("rid:" + std::to_string(ridk) + "; process killed (-1) with code 0 and error: "));
  EXPECT_TRUE(LogHas("rid:" + std::to_string(ridk) + "; job state file: " + state_file));
  /* a cancel that the job ignores fails the terminate */
  int one = 1;
  EXPECT_EQ(Terminate(ids, 0, &one), -1);
  EXPECT_TRUE(LogHas("failed to runCheck canceled job 'ignores_cancel'"));
  EXPECT_EQ(Terminate(ids, 2), 0); /* any killProc but 0 kills */
  EXPECT_EQ(TickUntilFinished(rids), 5);
}

/* The finish of an ended job, as the tick makes it, and terminates of the
** same job ask for its state file at once, on threads of their own; one
** side starts a little after the other, shifted from round to round, so
** that some rounds meet the other side between its look at the name and
** its keeping one. One
** name is kept, none is lost (the leak check at the end) or freed while in
** use, and the finished job has it. */
TEST_F(Jobs, FinishAndTerminatesKeepOneStateFileName) {
  Init({});
  constexpr int k_rounds = 41, k_terminates = 2;
  for (int round = 0; round < k_rounds; round++) {
    run_job* job = Post("writes_state_and_ends", {true, false, {}});
    ASSERT_NE(job, nullptr);
    uint32_t rid = job->rid;
    std::string id = IdText(job);
    ASSERT_EQ(jp_run_check(job->proc, 20000), 0) << "the run ends by itself";
    /* from the finish 1 ms ahead to the terminates 1 ms ahead */
    const int lag_us = 50 * (round % 41) - 1000;
    std::atomic<bool> go{false};
    auto start = [&](int after_us) {
      while (!go.load()) std::this_thread::yield();
      auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(after_us);
      while (std::chrono::steady_clock::now() < until) {
      }
    };
    std::vector<int> codes(k_terminates, 1);
    std::vector<std::thread> threads;
    threads.emplace_back([&] {
      start(lag_us < 0 ? -lag_us : 0);
      job_finish(mgr(), job, JOB_STATE_SUCCESS);
    });
    for (int t = 0; t < k_terminates; t++)
      threads.emplace_back([&, t] {
        start(lag_us > 0 ? lag_us : 0);
        codes[t] = Terminate(id, 1);
      });
    go = true;
    for (std::thread& t : threads) t.join();
    /* a terminate that came after the finish finds no running job */
    for (int rc : codes) EXPECT_TRUE(rc == 0 || rc == -29) << rc;
    done_job* d = nullptr;
    for (done_job* e = mgr()->done_head; e != nullptr; e = e->next)
      if (e->job->rid == rid) d = e;
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->job->state_file, nullptr);
    std::string name = d->job->state_file;
    EXPECT_NE(name.find("_" + std::to_string(rid) + "_PUBLIC/run.wfs"), std::string::npos) << name;
    EXPECT_TRUE(LogHas("rid:" + std::to_string(rid) + "; job state file: " + name));
  }
}

TEST_F(Jobs, ReapSkipsReferencedJobsAndFinishWaitsForReferences) {
  Init({});
  run_job* job = Post("logs_and_ends", {false, false, {{"NAME", "x"}}});
  ASSERT_NE(job, nullptr);
  uint32_t rid = job->rid;
  job_ref_take(job);
  ASSERT_TRUE(jp_run_check(job->proc, 5000) == 0);
  for (int i = 0; i < 5; i++) job_reap(mgr());
  EXPECT_EQ(Running(), 1); /* referenced: not chosen */
  /* a status holder keeps its reference while another thread finishes */
  std::atomic<bool> finished{false};
  std::thread finisher([&] {
    job_finish(mgr(), job, 3);
    finished = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  EXPECT_FALSE(finished.load());
  job_ref_drop(job);
  finisher.join();
  EXPECT_TRUE(finished.load());
  EXPECT_EQ(TickUntilFinished(rid, 100), 3);
}

TEST_F(Jobs, ALongReferenceWaitIsLogged) {
  Init({});
  run_job* job = Post("logs_and_ends", {false, false, {{"NAME", "x"}}});
  ASSERT_NE(job, nullptr);
  uint32_t rid = job->rid;
  std::string id = IdText(job);
  job_ref_take(job);
  std::thread finisher([&] { job_finish(mgr(), job, 3); });
  std::this_thread::sleep_for(std::chrono::milliseconds(10600));
  EXPECT_TRUE(LogHas("rid:" + std::to_string(rid) + "; still waiting for 1 references on job " + id));
  job_ref_drop(job);
  finisher.join();
  EXPECT_EQ(TickUntilFinished(rid, 100), 3);
}

TEST_F(Jobs, MaximumAgeZeroPurgesOneFinishedJobPerTick) {
  Init({{"ZMSERVER/JOBS_HISTORY_MAXAGE", "0"}});
  /* two jobs that fail to load finish at once */
  run_job* a = Post("bad_directive");
  run_job* b = Post("bad_directive");
  ASSERT_TRUE(a != nullptr && b != nullptr);
  std::string log_a = a->log_file;
  uint32_t rida = a->rid, ridb = b->rid;
  ASSERT_TRUE(file_exists(log_a));
  job_reap(mgr());
  ASSERT_NE(mgr()->done_head, nullptr);
  EXPECT_EQ(mgr()->done_head->job->rid, ridb);
  EXPECT_TRUE(LogHas("rid:0; purging expired job run history: " + std::to_string(srv_->core.start_time) + ":" +
                     std::to_string(rida) + ":bad_directive"));
  EXPECT_FALSE(file_exists(log_a));
  job_reap(mgr());
  EXPECT_EQ(mgr()->done_head, nullptr);
  EXPECT_EQ(mgr()->done_tail, nullptr);
}

/* A finished job that a status or file request still reads is passed over
** by the purge and goes on a later tick, once the request is done. */
TEST_F(Jobs, PurgePassesOverAFinishedJobThatARequestReads) {
  Init({{"ZMSERVER/JOBS_HISTORY_MAXAGE", "0"}});
  run_job* a = Post("bad_directive");
  run_job* b = Post("bad_directive");
  ASSERT_TRUE(a != nullptr && b != nullptr);
  job_ref_take(a);
  job_reap(mgr());
  ASSERT_NE(mgr()->done_head, nullptr);
  EXPECT_EQ(mgr()->done_head->job, a);
  EXPECT_EQ(mgr()->done_head->next, nullptr);
  EXPECT_EQ(mgr()->done_tail, mgr()->done_head);
  job_reap(mgr());
  EXPECT_EQ(mgr()->done_head->job, a);
  job_ref_drop(a);
  job_reap(mgr());
  EXPECT_EQ(mgr()->done_head, nullptr);
}

TEST_F(Jobs, DefaultMaximumAgeKeepsFinishedJobs) {
  Init({});
  ASSERT_NE(Post("bad_directive"), nullptr);
  for (int i = 0; i < 3; i++) job_reap(mgr());
  EXPECT_NE(mgr()->done_head, nullptr);
}

TEST_F(Jobs, DeleteHistoryLeavesNoEntryAndNoLogButKeepsForeignPaths) {
  Init({});
  run_job* job = Post("writes_state", {true, true, {}});
  ASSERT_NE(job, nullptr);
  std::string log_file = job->log_file;
  uint32_t rid = job->rid;
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  char name[4096];
  ASSERT_TRUE(jp_state_file(job->proc, name, sizeof name));
  std::string state_dir = std::string(name).substr(0, std::string(name).rfind('/'));
  ASSERT_TRUE(file_exists(state_dir + "/extra.txt"));
  EXPECT_EQ(Terminate(IdText(job), 0), 0);
  EXPECT_EQ(TickUntilFinished(rid, 3000), -100); /* never listed */
  EXPECT_EQ(Running(), 0);
  EXPECT_EQ(mgr()->done_head, nullptr);
  EXPECT_FALSE(file_exists(log_file));
  EXPECT_FALSE(file_exists(state_dir));
  EXPECT_TRUE(LogHas("rid:" + std::to_string(rid) + "; job history will be deleted upon run completion"));
  EXPECT_TRUE(LogHas("rid:" + std::to_string(rid) + "; deleted state dir " + state_dir));

  /* a finished entry whose paths lie outside the server's directories */
  std::string outside = home_ + "outside";
  mkdir(outside.c_str(), 0755);
  std::ofstream(outside + "/keep.txt") << "keep";
  run_job* foreign = static_cast<run_job*>(calloc(1, sizeof(run_job)));
  foreign->job_name = dup("foreign");
  foreign->log_file = dup(outside + "/keep.txt");
  foreign->state_file = dup(outside + "/run.wfs");
  done_job* entry = static_cast<done_job*>(calloc(1, sizeof(done_job)));
  entry->job = foreign;
  job_delete_traces(mgr(), entry, 77);
  EXPECT_TRUE(file_exists(outside + "/keep.txt"));
  EXPECT_TRUE(LogHas("rid:77; refusing to delete " + outside + "/keep.txt outside the server's directories"));
  EXPECT_TRUE(LogHas("rid:77; refusing to delete " + outside + " outside the server's directories"));
}

TEST_F(Jobs, UnloadNeedsAnAdministratorAndEndsIdleRunners) {
  InitSecure();
  run_job* job = Post("logs_and_ends", {false, false, {{"NAME", "x"}}});
  ASSERT_NE(job, nullptr);
  uint32_t rid = job->rid;
  EXPECT_EQ(TickUntilFinished(rid), 3);
  EXPECT_EQ(pp_live_count(srv_->core.proc_pool), 1); /* idle, kept for the next job */
  auth_user* alice = Login("alice");
  auth_user* ann = Login("ann");
  ASSERT_TRUE(alice != nullptr && ann != nullptr);
  void* out = &out;
  /* an ordinary user, even one whose own permissions allow everything */
  EXPECT_EQ(job_unload_processes(mgr(), result_alloc_heap(), alice, 5, &out), -18);
  EXPECT_EQ(out, nullptr);
  EXPECT_TRUE(LogHas("rid:5; access denied (not administrator)"));
  EXPECT_TRUE(LogHas("rid:5; authorization denied (not admin)"));
  EXPECT_EQ(pp_live_count(srv_->core.proc_pool), 1);
  EXPECT_EQ(job_unload_processes(mgr(), result_alloc_heap(), ann, 6, &out), 0);
  EXPECT_TRUE(LogHas("rid:6; access granted (ADMIN user)"));
  EXPECT_EQ(pp_live_count(srv_->core.proc_pool), 0);
  /* requests that security does not apply to */
  ASSERT_NE(Post("logs_and_ends", {false, false, {{"NAME", "y"}}}), nullptr);
  EXPECT_EQ(TickUntilFinished(next_rid_), 3);
  EXPECT_EQ(job_unload_processes(mgr(), result_alloc_heap(), SEC_NO_SECURITY, 7, &out), 0);
  EXPECT_EQ(pp_live_count(srv_->core.proc_pool), 0);
}

TEST_F(Jobs, ShutdownCancelsOrKillsRunningJobsAndEmptiesTheQueue) {
  Init({{"ZMSERVER/JOBS_MAX_NUM", "2"}, {"ZMSERVER/JOBS_QUEUE", "yes"}});
  run_job* with_state = Post("sleeps", {true, false, {}});
  run_job* without = Post("sleeps");
  run_job* queued = Post("sleeps");
  for (run_job* j : {with_state, without, queued}) ASSERT_NE(j, nullptr);
  std::string idw = IdText(with_state), ido = IdText(without);
  std::vector<int> pids;
  for (run_job* j : {with_state, without}) {
    char pid[32];
    ASSERT_TRUE(jp_process_info(j->proc, pid, sizeof pid, nullptr));
    pids.push_back(atoi(pid));
  }
  server_shutdown(srv_.get());
  started_ = false;
  std::string log = Log();
  EXPECT_NE(log.find("rid:0; removed 1 jobs from the queue"), std::string::npos);
  EXPECT_NE(log.find("canceled running job " + idw), std::string::npos) << log;
  EXPECT_NE(log.find("killed running job " + ido), std::string::npos);
  EXPECT_NE(log.find("job 'sleeps' finished (user canceled) (state=5)"), std::string::npos);
  size_t first = log.find("finished (user canceled)");
  size_t second = log.find("finished (user canceled)", first + 1);
  EXPECT_NE(second, std::string::npos);
  EXPECT_EQ(log.find("moved job to finished list", second) != std::string::npos, true);
  for (int pid : pids) EXPECT_NE(kill(pid, 0), 0) << pid; /* no runner is left */
}

/* The history database as another program sees it. */
struct history_file {
  explicit history_file(const std::string& path) {
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK) << path;
  }
  ~history_file() { sqlite3_close(db); }
  /* Rows of the query, columns joined by '|' (NULL as "<null>"). */
  std::vector<std::string> Rows(const std::string& sql) {
    std::vector<std::string> rows;
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    while (st != nullptr && sqlite3_step(st) == SQLITE_ROW) {
      std::string row;
      for (int i = 0; i < sqlite3_column_count(st); i++) {
        const unsigned char* t = sqlite3_column_text(st, i);
        row += (i ? "|" : "") + std::string(t != nullptr ? reinterpret_cast<const char*>(t) : "<null>");
      }
      rows.push_back(row);
    }
    sqlite3_finalize(st);
    return rows;
  }
  void Exec(const std::string& sql) {
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  }
  sqlite3* db = nullptr;
};

const char k_history_table[] =
    "CREATE TABLE \"JobRunHistory_v2\" (ZNS_STIME INTEGER, RID INTEGER, UID VARCHAR, NAME VARCHAR, "
    "TYPE INTEGER, STIME INTEGER, LOG VARCHAR, FTIME INTEGER, STATE INTEGER, STATS VARCHAR, "
    "META_LENS VARCHAR, META_VALS VARCHAR)";

class History : public Jobs {
 protected:
  std::string DbPath() { return std::string(srv_->core.history_db_path); }
  void Restart(const key_table& keys) {
    server_shutdown(srv_.get());
    started_ = false;
    srv_ = std::make_unique<server_core>();
    Init(keys);
  }
  done_job* Done(uint32_t start, uint32_t rid) {
    job_id id{start, rid, "0"};
    return done_find_by_id(mgr(), &id, nullptr);
  }
};

TEST_F(History, RowsOutliveRestartsAndKeepTheirIds) {
  key_table keys = {{"ZMSERVER/JOBS_KEEP_HISTORY", "yes"}};
  Init(keys);
  EXPECT_TRUE(LogHas("creating new job history DB: " + DbPath()));
  struct stat st;
  ASSERT_EQ(stat(DbPath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  {
    history_file f(DbPath());
    EXPECT_EQ(f.Rows("SELECT sql FROM sqlite_master WHERE type = 'table'"),
              std::vector<std::string>{k_history_table});
  }
  run_job* tagged = Post("logs_and_ends", {false, false, {{"__JOB_METADATA/USER_JOBRUN_ID", "7"}}});
  run_job* plain = Post("fails");
  ASSERT_TRUE(tagged != nullptr && plain != nullptr);
  EXPECT_EQ(tagged->user_job_id_index, 0);
  uint32_t start = srv_->core.start_time, r1 = tagged->rid, r2 = plain->rid;
  ASSERT_EQ(TickUntilFinished(r1), 3);
  ASSERT_EQ(TickUntilFinished(r2), 4);
  {
    history_file f(DbPath());
    auto rows = f.Rows("SELECT ZNS_STIME, RID, UID, NAME, TYPE, STATE, STATS, META_LENS, META_VALS FROM "
                       "\"JobRunHistory_v2\"");
    std::string s = std::to_string(start);
    EXPECT_EQ(rows, (std::vector<std::string>{
                        s + "|" + std::to_string(r1) + "|0|logs_and_ends|1|3|<null>|1 30 2 |__JOB_METADATA/USER_JOBRUN_ID7",
                        s + "|" + std::to_string(r2) + "|0|fails|1|4|<null>|0 |"}));
  }

  /* a second start within the same second gets a later start time */
  Restart(keys);
  EXPECT_GT(srv_->core.start_time, start);
  EXPECT_EQ((uint32_t)srv_->core.version.startupDateTime->unixTime, srv_->core.start_time);
  done_job* d1 = Done(start, r1);
  ASSERT_NE(d1, nullptr);
  EXPECT_EQ(d1->final_state, 3u);
  EXPECT_STREQ(d1->job->job_name, "logs_and_ends");
  EXPECT_EQ(d1->job->user_job_id_index, 0);
  EXPECT_EQ(done_find_by_user_id(mgr(), "7", nullptr), d1);
  ASSERT_NE(Done(start, r2), nullptr);
  EXPECT_EQ(mgr()->done_head, d1); /* the order of insertion */

  /* a job of this run with the rid of an old one is a row of its own */
  uint32_t start2 = srv_->core.start_time;
  ASSERT_NE(Post("logs_and_ends", {}, r2), nullptr);
  ASSERT_EQ(TickUntilFinished(r2), 4); /* the old entry comes first */
  for (int i = 0; i < 500 && Done(start2, r2) == nullptr; i++) {
    job_reap(mgr());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_NE(Done(start2, r2), nullptr);

  /* deleting the old entry removes its row only */
  done_job* prev = nullptr;
  job_id old{start, r2, "0"};
  done_job* d2 = done_find_by_id(mgr(), &old, &prev);
  ASSERT_NE(d2, nullptr);
  prev->next = d2->next;
  if (mgr()->done_tail == d2) mgr()->done_tail = prev;
  job_delete_traces(mgr(), d2, 5);
  {
    history_file f(DbPath());
    EXPECT_EQ(f.Rows("SELECT ZNS_STIME || ':' || RID FROM \"JobRunHistory_v2\""),
              (std::vector<std::string>{std::to_string(start) + ":" + std::to_string(r1),
                                        std::to_string(start2) + ":" + std::to_string(r2)}));
  }

  /* an age of 0 purges every entry and row on the next ticks */
  Restart({{"ZMSERVER/JOBS_KEEP_HISTORY", "yes"}, {"ZMSERVER/JOBS_HISTORY_MAXAGE", "0"}});
  for (int i = 0; i < 10; i++) job_reap(mgr());
  EXPECT_EQ(mgr()->done_head, nullptr);
  history_file f(DbPath());
  EXPECT_EQ(f.Rows("SELECT count(*) FROM \"JobRunHistory_v2\""), std::vector<std::string>{"0"});
}

TEST_F(History, RowsOfOtherProgramsThatFailTheStart) {
  key_table keys = {{"ZMSERVER/JOBS_KEEP_HISTORY", "yes"}};
  Init(keys);
  std::string db = DbPath();
  server_shutdown(srv_.get());
  started_ = false;
  struct {
    const char* values;
    bool starts;
  } rows[] = {
      {"1, 2, 'u', 'j', 1, 5, '/l', 6, 3, '/', '0 ', ''", true},  /* a state file "/" is only a path */
      {"1, 2, NULL, 'j', 1, 5, '/l', 6, 3, NULL, '0 ', NULL", true},
      {"1, 2, 'u', 'j', 1, 5, '/l', 6, 3, NULL, '', ''", false},
      {"1, 2, 'u', 'j', 1, 5, '/l', 6, 3, NULL, NULL, ''", false},
      {"1, 2, 'u', 'j', 1, 5, '/l', 6, 3, NULL, '1 5 0 ', 'abc'", false},
      {"1, 2, 'u', 'j', 1, 5, '/l', 6, 3, NULL, '1 0 1 ', 'abc'", false},
      {"1, 2, 'u', 'j', 1, 5, '/l', 6, 3, NULL, '2 30', 'abc'", false},
      {"1, 2, 'u', NULL, 1, 5, '/l', 6, 3, NULL, '0 ', ''", false},
      {"1, 2, 'u', 'j', 1, 5, NULL, 6, 3, NULL, '0 ', ''", false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.values);
    {
      history_file f(db);
      f.Exec("DELETE FROM \"JobRunHistory_v2\"");
      f.Exec(std::string("INSERT INTO \"JobRunHistory_v2\" VALUES (") + r.values + ")");
    }
    srv_ = std::make_unique<server_core>();
    WriteConfig(keys);
    char err[256];
    int rc = server_init(srv_.get(), program_dir().c_str(), home_.c_str(), err, sizeof err);
    EXPECT_EQ(rc == 0, r.starts);
    if (rc == 0) {
      ASSERT_NE(mgr()->done_head, nullptr);
      EXPECT_EQ(mgr()->done_head->job->rid, 2u);
      EXPECT_EQ(mgr()->done_head->job->state_file_flag, std::string(r.values).find("'/'") != std::string::npos ? 1 : 0);
      server_shutdown(srv_.get());
    }
  }
}

/* A server killed while it writes rows leaves a database that the next
** start reads whole. The writer is a child process with a server of its
** own that reports each row it has stored. */
TEST_F(History, KilledWriterLeavesAConsistentFile) {
  WriteConfig({{"ZMSERVER/JOBS_KEEP_HISTORY", "yes"}});
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(fds[0]);
    server_core* child = new server_core();
    char err[256];
    if (server_init(child, program_dir().c_str(), home_.c_str(), err, sizeof err) != 0) _exit(3);
    for (uint32_t i = 1;; i++) {
      run_job job{};
      job.server_start = child->core.start_time;
      job.rid = i;
      job.job_name = const_cast<char*>("loop");
      job.log_file = const_cast<char*>("/tmp/loop.log");
      job.kind = 1;
      done_job done{};
      done.job = &job;
      if (history_insert(&child->core.jobs, &done) != 0) _exit(4);
      if (write(fds[1], &i, sizeof i) != (ssize_t)sizeof i) _exit(5);
    }
  }
  close(fds[1]);
  uint32_t stored = 0, n = 0;
  while (stored < 200 && read(fds[0], &n, sizeof n) == (ssize_t)sizeof n) stored = n;
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  while (read(fds[0], &n, sizeof n) == (ssize_t)sizeof n) stored = n;
  close(fds[0]);
  ASSERT_GE(stored, 200u);
  Init({{"ZMSERVER/JOBS_KEEP_HISTORY", "yes"}});
  uint32_t loaded = 0;
  for (done_job* d = mgr()->done_head; d != nullptr; d = d->next) loaded++;
  EXPECT_GE(loaded, stored);
  history_file f(DbPath());
  EXPECT_EQ(f.Rows("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
}

}  // namespace
}  // namespace vqsrv
