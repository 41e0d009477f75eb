/*
** Batch and profile job submission inside a server started in the test
** process, with real runners: what a job process receives, the reserved
** inputs, bad requests, slots and the queue, profile jobs of the default
** repository.
*/
#include "jobsubmit.h"

#include <dirent.h>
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
#include <sqlite3.h>

#include "accounts.h"
#include "authsvc.h"
#include "cfgfile.h"
#include "repoadmin.h"
#include "server_core.h"
#include "server_fixture.h"

namespace vqsrv {
namespace {

// Each test starts a server_core inside the test process, submits through Batch or Run, and judges
// the outcome by the return code, the job's own log, the server log and the lists of the job_mgr.
// Init has to come before a submission, while accounts and the repository are laid down on disk
// before Init. Both submit helpers raise rid_ first, so after a call it still names that request
// and can be matched in log lines and job ids. Finished calls job_reap itself while it waits. The
// strings of a response belong to whoever receives it and are freed with free.
std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Any failure of stat counts as absent, and since stat follows links, a dangling link does too.
bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

/* A request's inputs, owned by the test; a value of "\x01" stands for a
** missing one and a name of "\x01" for a missing entry. */
struct inputs {
  inputs(std::vector<std::pair<std::string, std::string>> pairs = {}) : kv(std::move(pairs)) {}
  std::vector<std::pair<std::string, std::string>> kv;
  std::vector<var_value> entries;
  std::vector<var_value*> ptrs;
  // The result points into entries, and entries point into the strings of kv, so the object must
  // outlive the request and kv must not change after the call. Everything is rebuilt from kv each
  // time, which is why a copied inputs can be built again without reaching into the original.
  var_value** build() {
    entries.clear();
    ptrs.clear();
    // Reserving up front keeps the addresses taken with &entries.back() valid; a vector that grew
    // during the loop would move its elements and leave ptrs dangling.
    entries.reserve(kv.size());
    for (auto& p : kv) {
      // An empty string still yields a pointer, to its terminator, so "" arrives as a present but
      // empty value while "\x01" arrives as null.
      entries.push_back({p.first == "\x01" ? nullptr : &p.first[0], p.second == "\x01" ? nullptr : &p.second[0]});
      // Only the pair with both markers becomes a null pointer in the array. {"\x01", "v"} becomes
      // a real entry whose name is null, which is a different bad request.
      ptrs.push_back(p.first == "\x01" && p.second == "\x01" ? nullptr : &entries.back());
    }
    return ptrs.empty() ? nullptr : ptrs.data();
  }
};

class Submit : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    // The options come from one shared accessor, so they are emptied before the server starts,
    // lest settings of an earlier test carry over.
    vqb_cfg_clear(vqbGetConfigOptions());
    srv_ = std::make_unique<server_core>();
  }
  void TearDown() override {
    // started_ is set once server_init has returned 0, so a test whose start failed does not shut
    // down a server that never came up.
    if (started_) server_shutdown(srv_.get());
    ServerTest::TearDown();
  }
  // The two repository keys are appended to the caller's, so every test gets "R" as its default
  // repository. An ASSERT here ends this helper, not the calling test.
  void Init(key_table keys) {
    keys.push_back({"BASE/REPOS_SYS_PATH", home_ + "repos"});
    keys.push_back({"BASE/DEFAULT_REPOSITORY", "R"});
    WriteConfig(keys);
    char err[256];
    ASSERT_EQ(server_init(srv_.get(), program_dir().c_str(), home_.c_str(), err, sizeof err), 0) << err;
    started_ = true;
    // The server runs inside the test process, so its pid is the test's own.
    last_pid_ = getpid();
    // The file name is joined to zns_batch_jobs_dir without a separator, so that path has to end
    // in a slash. An existing copy is overwritten instead of making copy_file throw.
    std::filesystem::copy_file(std::string(VQ_TESTDATA_DIR) + "/jobs/settings.wf",
                               std::string(zns_batch_jobs_dir) + "settings.wf",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(std::string(VQ_TESTDATA_DIR) + "/jobs/sleeps.wf",
                               std::string(zns_batch_jobs_dir) + "sleeps.wf",
                               std::filesystem::copy_options::overwrite_existing);
  }
  job_mgr* mgr() { return &srv_->core.jobs; }
  /* The path of the log an answer names by its name in the job logs directory. */
  std::string LogPath(const run_job_response& resp) {
    // Without a log name this yields the bare directory, so a caller should first have asserted
    // that the submission succeeded.
    return std::string(srv_->core.job_logs_dir) + (resp.logFile != nullptr ? resp.logFile : "");
  }

  // Submits without security and returns the code of job_run_batch. With out given, the caller
  // takes over jobId and logFile and must free both; without it they are freed here, which also
  // works for a refused request because free accepts null.
  int Batch(const std::string& job, inputs in, int gen_stats = 0, run_job_response* out = nullptr) {
    run_tolvern_job_request req{};
    req.job = const_cast<char*>(job.c_str());
    req.genStats = gen_stats;
    req.varValue = in.build();
    req.varValueCount = (int)in.kv.size();
    run_job_response resp{};
    auth_user* user = SEC_NO_SECURITY;
    // rid_ is raised before the call: the first request of a test is 501, and rid_ keeps that
    // number afterwards for comparing ids and log lines.
    int rc = job_run_batch(mgr(), result_alloc_heap(), &user, ++rid_, &req, &resp);
    if (out != nullptr) {
      *out = resp;
    } else {
      free(resp.jobId);
      free(resp.logFile);
    }
    return rc;
  }
  /* Ticks until a finished entry has this log file; its state or -100. */
  int Finished(const std::string& log_file, int timeout_ms = 20000) {
    // A steady clock keeps the deadline unaffected by changes of the system time. The default of
    // 20000 ms leaves room for real runner processes.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < until) {
      // The finished list is searched before reaping, so a job that an earlier call already reaped
      // is found at once. The match is on the full log path, hence callers pass LogPath and not
      // the bare name of the answer.
      for (done_job* d = mgr()->done_head; d != nullptr; d = d->next)
        if (log_file == d->job->log_file) return (int)d->final_state;
      job_reap(mgr());
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // -100 differs from the states expected here, 3 and 4, so a timeout shows up as a failed
    // comparison.
    return -100;
  }
  // The whole log text is searched, so a line from an earlier request of the same test matches
  // too; checks that must concern one request put its rid into the needle.
  bool LogHas(const std::string& needle) { return Log().find(needle) != std::string::npos; }

  std::unique_ptr<server_core> srv_;
  bool started_ = false;
  uint32_t rid_ = 500;
};

TEST_F(Submit, BatchJobGetsTheServerOptionsAndItsInputsInOrder) {
  Init({});
  run_job_response resp{};
  // Two of the five names contain __JOB_METADATA, one of them in the middle of the name. Both are
  // expected among the job's metadata, which leaves C, A and B as ordinary inputs, deliberately
  // not in alphabetical order.
  inputs in{{{"C", "3"}, {"__JOB_METADATA/USER_JOBRUN_ID", "7"}, {"A", "1"}, {"x__JOB_METADATAy", "m"}, {"B", "\x01"}}};
  ASSERT_EQ(Batch("settings.wf", in, 1, &resp), 0);
  // The id is the server's start time, the request id and PUBLIC joined by colons; as this is the
  // first request, the middle part is 501.
  std::string id = std::to_string(srv_->core.start_time) + ":" + std::to_string(rid_) + ":PUBLIC";
  EXPECT_STREQ(resp.jobId, id.c_str());
  /* the answer names the log by its name in the store of logs, not by the
  ** server's own path */
  std::string name = resp.logFile;
  EXPECT_EQ(name.find('/'), std::string::npos) << name;
  EXPECT_TRUE(exists(LogPath(resp))) << name;
  std::string log = LogPath(resp);
  EXPECT_NE(log.find("_" + std::to_string(rid_) + "_wfjob_settings.wf.log"), std::string::npos) << log;
  // The job must have ended before its log is read, otherwise lines could still be missing.
  ASSERT_EQ(Finished(log), 3);
  std::string text = read_file(log);
  // The three inputs form one needle, so finding it proves both their order and that nothing
  // stands between them. B, sent without a value, appears with an empty one.
  for (const std::string& line : std::vector<std::string>{"option PUDDLE = FLOWRUNJOB", "option POOLING/LOG = " + log, "option LOG_THRESHOLD = info",
                           "option REPOSITORY = R", "option VQINTL_ZNS_JOBID = " + id,
                           "option VQINTL_ZNS_JOBLOG = " + log, "option STATE_DIR = " + std::string(srv_->core.log_dir),
                           "option STATE_MODE = STATS", "input C = 3\ninput A = 1\ninput B = \n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  EXPECT_EQ(text.find("__JOB_METADATA"), std::string::npos);
  // That option belongs to jobs whose XML came with the request; this one was loaded from the
  // batch jobs directory.
  EXPECT_EQ(text.find("VQINTL_ZNS_TEMPJOB"), std::string::npos);
  /* the job log's bound is the runner's own unless configured */
  EXPECT_EQ(text.find("option LOG_MAX_SIZE"), std::string::npos);
  // This test submits one job, so the head of the finished list is that job.
  done_job* d = mgr()->done_head;
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->job->metadata_count, 2);
  // user_job_id_index is a position in the metadata array, which keeps the order of the request:
  // the run id was sent first, so the other entry sits at 1.
  EXPECT_STREQ(d->job->metadata[d->job->user_job_id_index].value, "7");
  EXPECT_STREQ(d->job->metadata[1].name, "x__JOB_METADATAy");
  EXPECT_EQ(d->job->state_file_flag, 1);
  free(resp.jobId);
  free(resp.logFile);
}

/* A configured bound of the job log reaches the runner: 0 is none. */
TEST_F(Submit, NoJobLogBoundReachesTheRunnerAsZero) {
  Init({{"ZMSERVER/JOBS_LOG_MAX_SIZE", "0"}});
  run_job_response resp{};
  ASSERT_EQ(Batch("settings.wf", inputs{{}}, 0, &resp), 0);
  ASSERT_EQ(Finished(LogPath(resp)), 3);
  std::string text = read_file(LogPath(resp));
  // The line end in the needle pins the value to exactly 0; without it a larger number beginning
  // with 0 would match as well.
  EXPECT_NE(text.find("option LOG_MAX_SIZE = 0\n"), std::string::npos) << text;
  EXPECT_TRUE(LogHas("ZMSERVER/JOBS_LOG_MAX_SIZE = 0"));
  free(resp.jobId);
  free(resp.logFile);
}

TEST_F(Submit, JobXmlFromTheRequest) {
  Init({});
  struct {
    std::string xml;
    int state;
    std::string line;
  } cases[] = {
      {"#vqwfproc\nlog_settings\n", 3, "option VQINTL_ZNS_TEMPJOB = "},
      /* a workflow job: this home has no plug-in directory for the engine */
      {"<job/>", 4, "The plug-in directory is not configured (BASE/PLUGIN_PATH) or does not exist."},
      {"#vqwfproc\nlog a\nfrobnicate\n", 4, "unknown directive 'frobnicate'"},
  };
  // All three submissions are accepted with 0. Content that cannot be run shows up later, as state
  // 4 and a line in the job's log, not in the return code.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xml);
    run_job_response resp{};
    // The name matches no file in the batch jobs directory, yet the request succeeds because the
    // XML it carries is used instead. Compare missing.wf in BadRequests, which gets -6.
    ASSERT_EQ(Batch("not_in_batch_jobs", inputs{{{"__JOB_METADATA/TEMPJOB_XML", c.xml}}}, 0, &resp), 0);
    std::string log = LogPath(resp);
    EXPECT_EQ(Finished(log), c.state);
    std::string text = read_file(log);
    EXPECT_NE(text.find(c.line), std::string::npos) << text;
    free(resp.jobId);
    free(resp.logFile);
  }
  /* the temporary file named to the job is gone after the load */
  std::string text = Log();
  size_t at = text.find("wrote job XML to temp file: ");
  ASSERT_NE(at, std::string::npos);
  // 28 is the length of the searched message text, so the path runs from there to the end of the
  // line. find returns the first match, which is the file of the first case.
  std::string temp = text.substr(at + 28, text.find('\n', at) - at - 28);
  // rfind with position 0 can match only at the start, so this checks that the path begins with
  // the job I/O directory.
  EXPECT_EQ(temp.rfind(srv_->core.job_io_dir, 0), 0u) << temp;
  EXPECT_FALSE(exists(temp));
  /* a large job goes through a file too */
  std::string big = "<job>" + std::string(50u << 20, 'x') + "</job>";
  run_job_response resp{};
  ASSERT_EQ(Batch("big", inputs{{{"__JOB_METADATA/TEMPJOB_XML", big}}}, 0, &resp), 0);
  // The large job ends just as the small <job/> did, with the engine's plug-in message, so its
  // size alone is not what stops it.
  EXPECT_EQ(Finished(LogPath(resp)), 4);
  EXPECT_NE(read_file(LogPath(resp)).find("The plug-in directory is not configured (BASE/PLUGIN_PATH) or does not exist."), std::string::npos);
  free(resp.jobId);
  free(resp.logFile);
}

TEST_F(Submit, BadRequests) {
  Init({});
  std::string xml = "__JOB_METADATA/TEMPJOB_XML";
  struct {
    std::string name;
    std::vector<std::pair<std::string, std::string>> kv;
    int rc;
    std::string line;
  } cases[] = {
      {"", {}, -20, "no job name given"},
      {std::string(4096, 'j'), {}, -20, "job name too long"},
      {"settings.wf", {{"A", "1"}, {"\x01", "\x01"}}, -20, "NULL varValue[1]"},
      {"settings.wf", {{"\x01", "v"}}, -20, "NULL varValue[0]->varName"},
      {"settings.wf", {{xml, "<a/>"}, {xml, "<b/>"}}, -20, "multiple keys __JOB_METADATA/TEMPJOB_XML"},
      {"settings.wf", {{xml, ""}}, -20, "no value for __JOB_METADATA/TEMPJOB_XML"},
      {"settings.wf", {{"__JOB_METADATA/USER_JOBRUN_ID", ""}}, -20, "no value for __JOB_METADATA/USER_JOBRUN_ID"},
      {"missing.wf", {}, -6, ""},
  };
  // An empty line in a case means that no log message is checked. The trace shows at most 20
  // characters of the name, since one case uses 4096.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.substr(0, 20) + " " + c.line);
    EXPECT_EQ(Batch(c.name, inputs{c.kv}), c.rc);
    if (!c.line.empty()) {
      EXPECT_TRUE(LogHas(c.line));
    }
  }
  // A missing request struct gives -1, apart from the -20 of a request that is present but
  // malformed.
  EXPECT_EQ(batch_req_check(nullptr, nullptr), -1);
  EXPECT_TRUE(LogHas("NULL request struct"));
  auth_user* user = SEC_NO_SECURITY;
  EXPECT_EQ(job_run_batch(mgr(), result_alloc_heap(), &user, 1, nullptr, nullptr), -1);
  /* many inputs are many inputs */
  inputs many;
  // 10,000 inputs plus A are accepted, so the number of inputs is no reason for refusal; the later
  // state 4 comes from the job itself.
  for (int i = 0; i < 10000; i++) many.kv.push_back({"N" + std::to_string(i), "v"});
  many.kv.push_back({"A", "1"});
  run_job_response resp{};
  ASSERT_EQ(Batch("settings.wf", many, 0, &resp), 0);
  EXPECT_EQ(Finished(LogPath(resp)), 4); /* the job has no input N0 */
  free(resp.jobId);
  free(resp.logFile);
  // None of the refused requests may hold a slot, and the job that ran must have given its slot
  // back.
  EXPECT_EQ(mgr()->running_count, 0);
}

TEST_F(Submit, StateFilesCanBeForbidden) {
  Init({{"ZMSERVER/JOBS_NO_STATE", "yes"}});
  // The 1 is genStats. The request is refused with -28 as a whole, instead of being run without
  // its state files.
  EXPECT_EQ(Batch("settings.wf", inputs{}, 1), -28);
  EXPECT_TRUE(LogHas("server does not allow job state generation"));
  EXPECT_EQ(mgr()->running_count, 0);
  /* a job from request XML that is refused leaves no temporary file */
  EXPECT_EQ(Batch("x", inputs{{{"__JOB_METADATA/TEMPJOB_XML", "<job/>"}}}, 1), -28);
  // Paths are collected instead of counted, so that a failure prints which files were left behind.
  std::vector<std::string> left;
  for (auto& e : std::filesystem::directory_iterator(srv_->core.job_io_dir)) left.push_back(e.path().string());
  EXPECT_EQ(left, std::vector<std::string>{});
}

TEST_F(Submit, DeleteRunHistoryLeavesNoTrace) {
  Init({{"ZMSERVER/JOBS_KEEP_HISTORY", "yes"}});
  run_job_response resp{};
  // The reserved name is sent without a value and its presence alone is enough, unlike
  // USER_JOBRUN_ID, which is refused when empty.
  ASSERT_EQ(Batch("settings.wf", inputs{{{"__JOB_METADATA/DELETE_RUN_HISTORY", "\x01"}, {"A", "1"}}}, 0, &resp), 0);
  std::string log = LogPath(resp);
  // Finished cannot be used, because this job must not appear in the finished list. The loop
  // instead waits for the slot to empty and the log to vanish, for 500 rounds of 20 ms, about 10
  // seconds.
  for (int i = 0; i < 500 && (mgr()->running_count > 0 || exists(log)); i++) {
    job_reap(mgr());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(mgr()->running_count, 0);
  EXPECT_EQ(mgr()->done_head, nullptr);
  EXPECT_FALSE(exists(log));
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(srv_->core.history_db_path, &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM \"JobRunHistory_v2\"", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  // History is switched on in the configuration, so a count of zero shows that this run was left
  // out and not merely that nothing is recorded.
  EXPECT_EQ(sqlite3_column_int(st, 0), 0);
  // The statement is finalized first, since sqlite3_close refuses to close a connection that still
  // has one.
  sqlite3_finalize(st);
  sqlite3_close(db);
  free(resp.jobId);
  free(resp.logFile);
}

TEST_F(Submit, SlotsWithoutQueuing) {
  Init({{"ZMSERVER/JOBS_MAX_NUM", "2"}});
  // The sleeping job has to outlast the submissions that follow, so that both slots are still
  // taken when the third request arrives and gets -4. Nothing waits for these jobs; TearDown shuts
  // the server down while they may still run.
  ASSERT_EQ(Batch("sleeps.wf", inputs{}), 0);
  ASSERT_EQ(Batch("sleeps.wf", inputs{}), 0);
  EXPECT_EQ(Batch("sleeps.wf", inputs{}), -4);
  EXPECT_TRUE(LogHas("rid:" + std::to_string(rid_) + "; no slots left to start a new job"));
  EXPECT_EQ(mgr()->running_count, 2);
}

TEST_F(Submit, QueuedJobsKeepTheirOrderAndInputs) {
  Init({{"ZMSERVER/JOBS_MAX_NUM", "1"}, {"ZMSERVER/JOBS_QUEUE", "yes"}});
  ASSERT_EQ(Batch("sleeps.wf", inputs{}), 0);
  // A queued job also answers 0, so the caller learns of the waiting from the log line and
  // queued_count and not from the code.
  ASSERT_EQ(Batch("settings.wf", inputs{{{"A", "1"}, {"__JOB_METADATA/USER_JOBRUN_ID", "u"}, {"B", "\x01"}}}), 0);
  EXPECT_TRUE(LogHas("rid:" + std::to_string(rid_) + "; enqueued at # 1; jobID: "));
  ASSERT_EQ(mgr()->queued_count, 1);
  queued_job* q = mgr()->queue_head;
  // Three entries were sent, but the run id is reserved and is not counted among the inputs, which
  // leaves A and B.
  ASSERT_EQ(q->inputs.count, 2);
  EXPECT_STREQ(q->inputs.items[0].name, "A");
  EXPECT_STREQ(q->inputs.items[1].name, "B");
  EXPECT_EQ(q->inputs.items[1].value, nullptr); /* still without a value */
  /* with a job waiting, a free slot does not let a newer job pass it */
  vqLockGet(mgr()->bjl, VQ_LOCK_EXCLUSIVE, 1);
  run_job* first = mgr()->running[0];
  mgr()->running[0] = nullptr;
  mgr()->running_count = 0;
  vqLockRelease(mgr()->bjl);
  ASSERT_EQ(Batch("settings.wf", inputs{}), 0);
  vqLockGet(mgr()->bjl, VQ_LOCK_EXCLUSIVE, 1);
  EXPECT_EQ(mgr()->running_count, 0);
  // One job was waiting and the new one must line up behind it: the queue grows from 1 to 2
  // although the table shows no running job.
  EXPECT_EQ(mgr()->queued_count, 2);
  // The sleeping job is put back under the lock, so that the manager knows its process again when
  // the server shuts down.
  mgr()->running[0] = first;
  mgr()->running_count = 1;
  vqLockRelease(mgr()->bjl);
}

/* Job XML from a request needs the right to post batch jobs besides the
** right to run them. */
TEST_F(Submit, JobXmlNeedsThePostRight) {
  std::string accounts = home_ + "etc/authsvc/";
  char err[512];
  ASSERT_EQ(as_add_group(accounts.c_str(), "Admins", "g-admins", err, sizeof err), 0) << err;
  ASSERT_EQ(as_add_group(accounts.c_str(), "Users", "g-users", err, sizeof err), 0) << err;
  // Both accounts go into Users and not into Admins, the configured administrators' group, so the
  // two differ only in the permission bits written below.
  for (std::string name : {"alice", "mallory"}) {
    std::string password = "pw-" + name;
    ASSERT_EQ(as_add_user(accounts.c_str(), name.c_str(), ("u-" + name).c_str(), "Users", password.data(),
                          password.size(), 1000, err, sizeof err),
              0)
        << err;
  }
  // The rights are a string of 16 characters, one per permission, with '1' for granted.
  // sec_perm_bit gives the position of the post right, and only that one is cleared for the first
  // account.
  std::string all(16, '1'), no_post(16, '1');
  no_post[sec_perm_bit(CMD_POST_OBJECT, OBJ_TOLVERN)] = '0';
  std::ofstream users(home_ + "etc/security/users");
  users << "u-alice:" << no_post << "\nu-mallory:" << all << "\n";
  // Closing flushes the buffered lines, so the file is complete before Init starts the server.
  users.close();
  Init({{"ZMSERVER/SECURE", "yes"}, {"BASE/AUTH_SERVER_LOC", accounts}, {"ZMSERVER/SECURE/GRP_ADMIN", "Admins"}});
  // Without this check the test could run with security off, and the refusal below would have
  // nothing to do with rights.
  ASSERT_NE(srv_->core.security, nullptr);
  auto run = [&](const std::string& name, const std::string& job, bool xml) -> int {
    auth_user* user = sec_authenticate(srv_->core.security, name.c_str(), ("pw-" + name).c_str(), 7);
    EXPECT_NE(user, nullptr);
    inputs in;
    if (xml) in.kv.push_back({"__JOB_METADATA/TEMPJOB_XML", "#vqwfproc\nlog hi\n"});
    run_tolvern_job_request req{};
    req.job = const_cast<char*>(job.c_str());
    req.varValue = in.build();
    req.varValueCount = (int)in.kv.size();
    run_job_response resp{};
    int rc = job_run_batch(mgr(), result_alloc_heap(), &user, ++rid_, &req, &resp);
    // The user is passed by address. When a job starts, it takes the user over and the pointer
    // comes back null; on a refusal the pointer is unchanged and the user is still the caller's to
    // free.
    EXPECT_EQ(rc == 0, user == nullptr); /* taken over only by a job */
    sec_free_user(user);
    free(resp.jobId);
    free(resp.logFile);
    return rc;
  };
  EXPECT_EQ(run("alice", "inline", true), -18);
  EXPECT_EQ(run("mallory", "inline", true), 0);
}

/* Profile jobs of the default repository "R", run through the executor
** job of the repository directory. */
class Profile : public Submit {
 protected:
  // Builds repository "R" under the path that Init configures, with folder a and profile object b
  // in it, and keeps the object's id for comparison with what the executor receives. It is called
  // before Init in each test here.
  void MakeRepository() {
    std::string dir = home_ + "repos";
    std::filesystem::create_directories(dir);
    char err[512];
    ra_admin* admin = nullptr;
    ASSERT_EQ(ra_admin_create(dir.c_str(), &admin, err, sizeof err), 0) << err;
    ASSERT_EQ(ra_admin_create_repos(admin, "R", 0, 4, "uuid-1", err, sizeof err), 0) << err;
    ra_repos* repos = nullptr;
    ASSERT_EQ(ra_admin_open(admin, "R", &repos, err, sizeof err), 0) << err;
    int folder = 0;
    ASSERT_EQ(ra_folder_add(repos, 0, "a", &folder, err, sizeof err), 0) << err;
    ASSERT_EQ(ra_object_create(repos, "a/b", "ProfileJob", "p", 1, err, sizeof err), 0) << err;
    size_t size = 0;
    ASSERT_EQ(ra_folder_item_info(repos, folder, "b", "ProfileJob", &item_id_, &size, err, sizeof err), 0) << err;
    // The repository handle was opened through the admin and is released before it.
    ra_repos_release(repos);
    ra_admin_release(admin);
    SetExecutor(read_file(std::string(VQ_TESTDATA_DIR) + "/jobs/profile_exec.wf"));
  }
  // The temporary stream is closed at the end of the statement, so the text is on disk on return.
  // A later call replaces the earlier executor.
  void SetExecutor(const std::string& text) { std::ofstream(home_ + "repos/ProfileExec.vjf") << text; }
  // Works like Batch, including who frees the answer's strings, but the user is passed by value,
  // so no ownership changes hands. The report name, description and append flag are fixed so that
  // a test can look for them in the log.
  int Run(const std::string& name, inputs in, run_job_response* out = nullptr) {
    run_profile_job_request req{};
    req.jobName = const_cast<char*>(name.c_str());
    req.reportName = const_cast<char*>("monthly");
    req.description = const_cast<char*>("all rows");
    req.append = 1;
    req.varValue = in.build();
    req.varValueCount = (int)in.kv.size();
    run_job_response resp{};
    int rc = job_run_profile(mgr(), result_alloc_heap(), SEC_NO_SECURITY, ++rid_, &req, &resp);
    if (out != nullptr) {
      *out = resp;
    } else {
      free(resp.jobId);
      free(resp.logFile);
    }
    return rc;
  }
  // Profile job logs are recognised by _profjob_ in their path; an empty result shows that refused
  // requests left none behind.
  std::vector<std::string> ProfileLogs() {
    std::vector<std::string> found;
    for (auto& e : std::filesystem::directory_iterator(srv_->core.job_logs_dir))
      if (e.path().string().find("_profjob_") != std::string::npos) found.push_back(e.path().string());
    return found;
  }
  int item_id_ = 0;
};

TEST_F(Profile, TheExecutorGetsTheItemAndTheInputsAsMacros) {
  MakeRepository();
  Init({});
  run_job_response resp{};
  // The object was created as a/b and is asked for with a backslash, so both separators must lead
  // to the same item.
  ASSERT_EQ(Run("a\\b", inputs{{{"X", "1"}, {"Y", "\x01"}, {"__JOB_METADATA/Z", "z"}}}, &resp), 0);
  EXPECT_TRUE(LogHas("rid:" + std::to_string(rid_) + "; new job # 1; PID: "));
  std::string log = LogPath(resp);
  EXPECT_NE(log.find("_profjob_"), std::string::npos) << log;
  EXPECT_STREQ(resp.jobId, (std::to_string(srv_->core.start_time) + ":" + std::to_string(rid_) + ":PUBLIC").c_str());
  ASSERT_EQ(Finished(log), 3);
  std::string text = read_file(log);
  // The last three rows are adjacent literals and so one needle, which proves their order. Unlike
  // in a batch job, a name starting with __JOB_METADATA is passed on here as an ordinary macro,
  // and Y without a value becomes an empty cell.
  for (const std::string& line : std::vector<std::string>{
           "option PUDDLE = FLOWRUNJOB", "option REPOSITORY = R", "option VQINTL_ZNS_JOBLOG = " + log,
           "input JOB_ID = " + std::to_string(item_id_) + "\n", "input REPORT_NAME = monthly\n",
           "input REPORT_DESCRIPTION = all rows\n", "input REPORT_APPEND = 1\n",
           "table PROFILE_MACROS row 1: X | 1\ntable PROFILE_MACROS row 2: Y | \n"
           "table PROFILE_MACROS row 3: __JOB_METADATA/Z | z\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  EXPECT_EQ(text.find("STATE_MODE"), std::string::npos);
  free(resp.jobId);
  free(resp.logFile);
}

TEST_F(Profile, RefusedRequests) {
  MakeRepository();
  Init({});
  struct {
    std::string name;
    int rc;
    std::string line;
  } cases[] = {
      {"", -20, "no job name given"},
      {std::string(4096, 'p'), -20, "job name too long"},
      {"a\\bad<x>", -19, "invalid file name: a/bad<x>"},
      {"a\\zz", -6, "profile job does not exist in repos"},
      {"nofolder/b", -6, "profile job does not exist in repos"},
  };
  // The third case is sent with a backslash but logged as a/bad<x>, so the name was converted to
  // slashes before it was refused.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.substr(0, 20));
    EXPECT_EQ(Run(c.name, inputs{}), c.rc);
    EXPECT_TRUE(LogHas(c.line)) << c.line;
  }
  EXPECT_EQ(Run("a/b", inputs{{{"\x01", "v"}}}), -20);
  EXPECT_EQ(job_run_profile(mgr(), result_alloc_heap(), SEC_NO_SECURITY, 1, nullptr, nullptr), -1);
  // The files are removed one after the other to tell the two failures apart. With only the
  // repository gone the answer is -10; once the executor is gone too it is -24, so the missing
  // executor is the one reported when both are absent.
  std::filesystem::remove(home_ + "repos/R.vqrepo");
  EXPECT_EQ(Run("a/b", inputs{}), -10);
  std::filesystem::remove(home_ + "repos/ProfileExec.vjf");
  EXPECT_EQ(Run("a/b", inputs{}), -24);
  // Error 2 is ENOENT, the missing file.
  EXPECT_TRUE(LogHas("ProfileExec.vjf; err: 2"));
  EXPECT_EQ(ProfileLogs(), std::vector<std::string>{});
  EXPECT_EQ(mgr()->running_count, 0);
}

TEST_F(Profile, AllSlotsBusyIsRefusedEvenWithQueuing) {
  MakeRepository();
  Init({{"ZMSERVER/JOBS_MAX_NUM", "1"}, {"ZMSERVER/JOBS_QUEUE", "yes"}});
  // The batch job takes the single slot. A second batch job would be queued under this
  // configuration, whereas the profile job is turned away with -4.
  ASSERT_EQ(Batch("sleeps.wf", inputs{}), 0);
  EXPECT_EQ(Run("a/b", inputs{{{"X", "1"}}}), -4);
  EXPECT_TRUE(LogHas("rid:" + std::to_string(rid_) + "; no slots left to start a new job"));
  EXPECT_EQ(ProfileLogs(), std::vector<std::string>{}); /* the prepared log is gone */
  EXPECT_EQ(mgr()->queued_count, 0);
}

TEST_F(Profile, AnExecutorThatCannotLoadEndsWithErrors) {
  MakeRepository();
  // This has to follow MakeRepository, which writes a working executor to the same path.
  SetExecutor("#vqwfproc\nfrobnicate\n");
  Init({});
  run_job_response resp{};
  // The submission still succeeds: a broken executor is reported through state 4 and the job's
  // log, as with faulty XML in a batch request.
  ASSERT_EQ(Run("a/b", inputs{{{"X", "1"}}}, &resp), 0);
  EXPECT_TRUE(LogHas("failed to load the job: "));
  EXPECT_EQ(Finished(LogPath(resp)), 4);
  EXPECT_NE(read_file(LogPath(resp)).find("unknown directive 'frobnicate'"), std::string::npos);
  free(resp.jobId);
  free(resp.logFile);
}

}  // namespace
}  // namespace vqsrv
