/*
** Tests of the wire-protocol classes against the real program on a
** loopback port, with jobs that really run in pooled runner processes:
** batch jobs with and without inputs, their status, log, removal and
** termination, the job-file listing and the version answers; and, with
** security on, a connection that keeps its user after submitting a job.
*/
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "authsvc.h"
#include "server_fixture.h"
#include "wlp_test_fixture.h"
#include "wlpclient.h"

namespace vqsrv {
namespace {

class WlpClasses : public WlpProgramTest {
 protected:
  void StartWlp(key_table extra = {}) {
    jobs_ = home_ + "var/batch_jobs/";
    std::filesystem::create_directories(jobs_);
    extra.insert(extra.begin(), {"ZMSERVER/LOG_CHUNK_SIZE", "64"});
    WlpProgramTest::StartWlp(extra);
  }
  void Connect(const std::string& user = "", const std::string& pw = "") {
    ASSERT_TRUE(c_.connect("127.0.0.1", port_));
    wlpc::answer a = c_.hello(user, pw, "");
    ASSERT_TRUE(a.ok) << a.code << " " << a.text;
  }
  void Job(const std::string& name, const std::string& text) { ASSERT_TRUE(write_file(jobs_ + name, text)); }

  /* Runs a batch job; the job id, or "" with the error in *a. */
  std::string Run(const std::string& job, const wlpc::value& inputs, wlpc::answer* a) {
    *a = c_.call("wlp_batch", "run_tolv_job", {wlpc::text(job), inputs});
    return a->ok && a->values.size() == 1 ? a->values[0].text : "";
  }
  /* The status row of one job (waits until it has finished when asked). */
  std::vector<wlpc::value> Status(const std::string& id, bool finished) {
    for (int i = 0; i < 300; i++) {
      wlpc::answer a = c_.call("wlp_batch", "get_job_status", {wlpc::text(id)});
      if (!a.ok || a.values.size() != 1 || !a.values[0].rows || a.values[0].rows->rows.size() != 1) {
        ADD_FAILURE() << a.code << " " << a.text;
        return {};
      }
      const auto& row = a.values[0].rows->rows[0];
      if (!finished || row[4].num != 0) return row;
      usleep(50000);
    }
    ADD_FAILURE() << "job " << id << " did not finish";
    return {};
  }

  /* True once the job's log holds the text (waited for, bounded). */
  /* A job log by the name the server gives it: its name in the store of
  ** logs, the server's work folder beside its own log. */
  std::string JobLog(const std::string& name) {
    std::string log = LogPath();
    return read_file(log.substr(0, log.rfind('/') + 1) + name);
  }
  bool Logged(const std::string& id, const std::string& text) {
    for (double end = now_ms() + k_start_timeout_ms; now_ms() < end; usleep(20000)) {
      wlpc::answer a = c_.call("wlp_batch", "get_job_log", {wlpc::text(id)});
      if (a.ok && !a.values.empty() && JobLog(a.values[0].text).find(text) != std::string::npos) return true;
    }
    return false;
  }
  /* Terminates a running job: a job still being started is not running
  ** yet, so the call is repeated, bounded, until the job has started. */
  wlpc::answer Terminate(const std::string& id) {
    wlpc::answer a;
    for (double end = now_ms() + k_start_timeout_ms; now_ms() < end; usleep(20000)) {
      a = c_.call("wlp_batch", "terminate_job", {wlpc::text(id)});
      if (a.text != "Request failed with rc=-29") break;
    }
    return a;
  }

  std::string jobs_;
  wlpc::client c_;
};

TEST_F(WlpClasses, BatchJobsThroughTheirLife) {
  StartWlp();
  Job("settings.wf", "#vqwfproc\ninput COLOUR\ninput EMPTY\nlog_settings\n");
  Job("stubborn.wf", "#vqwfproc\nignore_cancel\nlog ignoring cancels\nsleep 30000\n");
  Job("sleeper.wf", "#vqwfproc\nsleep 30000\n");
  Connect();
  wlpc::answer a;

  /* Inputs reach the job; an absent value stays absent. */
  std::string id = Run("settings.wf", wlpc::rows(wlpc::text_rows(2, {{"COLOUR", "blue"}, {"EMPTY"}})), &a);
  ASSERT_FALSE(id.empty()) << a.code << " " << a.text;
  /* Another connection's first job has an id of its own. */
  {
    wlpc::client other;
    ASSERT_TRUE(other.connect("127.0.0.1", port_));
    ASSERT_TRUE(other.hello("", "", "").ok);
    wlpc::answer b = other.call("wlp_batch", "run_tolv_job", {wlpc::text("settings.wf"), wlpc::absent(wlpw::T_ROWSET)});
    ASSERT_TRUE(b.ok) << b.text;
    EXPECT_NE(b.values.at(0).text, id);
  }
  std::vector<wlpc::value> row = Status(id, true);
  ASSERT_EQ(row.size(), 5u);
  EXPECT_EQ(row[0].text, id);
  EXPECT_EQ(row[1].text, "settings.wf");
  EXPECT_EQ(row[2].type, wlpw::T_OBJTYPE);
  EXPECT_EQ(row[2].num, 1);
  EXPECT_EQ(row[3].text, "job has finished successfully");
  EXPECT_EQ(row[4].num, 1);

  /* The log: its name in the store of logs, the first chunk of 2 x 64
  ** bytes and -1. */
  a = c_.call("wlp_batch", "get_job_log", {wlpc::text(id)});
  ASSERT_TRUE(a.ok) << a.text;
  ASSERT_EQ(a.values.size(), 3u);
  EXPECT_EQ(a.values[0].text.find('/'), std::string::npos) << a.values[0].text;
  std::string whole = JobLog(a.values[0].text);
  ASSERT_GT(whole.size(), 128u) << whole;
  EXPECT_NE(whole.find("input COLOUR = blue"), std::string::npos) << whole;
  EXPECT_EQ(a.values[1].type, wlpw::T_BYTES);
  EXPECT_EQ(a.values[1].text, whole.substr(0, 128));
  EXPECT_EQ(a.values[2].type, wlpw::T_INT64);
  EXPECT_EQ(a.values[2].num, -1);
  a = c_.call("wlp_batch", "get_job_log_2", {wlpc::text(id), wlpc::boolean(false)});
  ASSERT_TRUE(a.ok) << a.text;
  EXPECT_EQ(a.values.size(), 2u);
  a = c_.call("wlp_batch", "get_job_log_2", {wlpc::text(id), wlpc::boolean(true)});
  EXPECT_FALSE(a.ok); /* no state file was asked for */

  /* Inputs of three columns are refused; no rows run without inputs. */
  Run("settings.wf", wlpc::rows(wlpc::text_rows(3, {{"a", "b", "c"}})), &a);
  EXPECT_EQ(a.code, 104);
  EXPECT_EQ(a.text, "The varValue RowSet must contain two string columns");
  std::string plain = Run("settings.wf", wlpc::rows(wlpc::text_rows(2, {})), &a);
  ASSERT_FALSE(plain.empty()) << a.text;
  EXPECT_EQ(Status(plain, true).at(4).num, 1);
  std::string absent = Run("settings.wf", wlpc::absent(wlpw::T_ROWSET), &a);
  ASSERT_FALSE(absent.empty()) << a.text;
  Run("no_such.wf", wlpc::absent(wlpw::T_ROWSET), &a);
  EXPECT_EQ(a.code, 106);
  EXPECT_EQ(a.text, "The specified job file was not found.");
  Run("..\\escape.wf", wlpc::absent(wlpw::T_ROWSET), &a);
  EXPECT_FALSE(a.ok);
  a = c_.call("wlp_batch", "run_tolv_job", {wlpc::text("settings.wf")});
  EXPECT_EQ(a.code, 4);

  /* Requests the back ends refuse, and their errors. */
  const wlpc::value no_text = wlpc::absent(wlpw::T_TEXT), no_rows = wlpc::absent(wlpw::T_ROWSET);
  struct {
    const char* method;
    std::vector<wlpc::value> values;
    int code;
  } refused[] = {
      {"run_tolv_job", {no_text, no_rows}, 105},
      {"run_prof_job", {no_text, wlpc::boolean(false), no_text, no_text, no_text, no_text, no_rows}, 105},
      {"run_prof_job_2", {no_text, wlpc::boolean(false), no_text, no_text, no_rows}, 105},
      {"run_prof_job_2", {no_text, wlpc::boolean(false), no_text, no_rows}, 4},
      {"get_job_log", {no_text}, 105},
      {"get_job_log", {wlpc::text("1:2:nobody")}, 106},
      {"delete_job_log", {no_text}, 105},
      {"terminate_job", {no_text}, 105},
  };
  for (const auto& r : refused) {
    a = c_.call("wlp_batch", r.method, r.values);
    EXPECT_EQ(a.code, r.code) << r.method << ": " << a.text;
  }
  a = c_.call("wlp_batch", "get_job_log", {no_text});
  EXPECT_EQ(a.text, "A parameter was either NULL or empty.");

  /* All jobs: five typed columns. */
  a = c_.call("wlp_batch", "get_job_status", {wlpc::absent(wlpw::T_TEXT)});
  ASSERT_TRUE(a.ok) << a.text;
  ASSERT_TRUE(a.values.at(0).rows);
  EXPECT_EQ(a.values[0].rows->columns, (std::vector<int>{11, 11, 8, 11, 6}));
  EXPECT_GE(a.values[0].rows->rows.size(), 3u);
  a = c_.call("wlp_batch", "get_job_status", {wlpc::text("1:2:nobody")});
  EXPECT_EQ(a.code, 106);
  EXPECT_EQ(a.text, "The specified job was not found.");

  /* Terminate: a job that stops, and one that ignores the cancel. */
  std::string sleeper = Run("sleeper.wf", wlpc::absent(wlpw::T_ROWSET), &a);
  ASSERT_FALSE(sleeper.empty()) << a.text;
  std::string stubborn = Run("stubborn.wf", wlpc::absent(wlpw::T_ROWSET), &a);
  ASSERT_FALSE(stubborn.empty()) << a.text;
  a = Terminate(sleeper);
  ASSERT_TRUE(a.ok) << a.code << " " << a.text;
  EXPECT_EQ(a.values.at(0).text, "success");
  /* the cancel comes once the job has said it ignores it */
  ASSERT_TRUE(Logged(stubborn, "ignoring cancels"));
  a = Terminate(stubborn);
  EXPECT_EQ(a.code, 2);
  EXPECT_EQ(a.text, "Request failed with rc=-1");

  /* Delete a finished job: it is gone afterwards. */
  a = c_.call("wlp_batch", "delete_job_log", {wlpc::text(plain)});
  ASSERT_TRUE(a.ok) << a.code << " " << a.text;
  EXPECT_EQ(a.values.at(0).text, "success");
  a = c_.call("wlp_batch", "get_job_status", {wlpc::text(plain)});
  EXPECT_EQ(a.code, 106);
  a = c_.call("wlp_batch", "delete_job_log", {wlpc::text(plain)});
  EXPECT_EQ(a.code, 108);
  EXPECT_EQ(a.text, "The specified finished job is not found.");

  /* Job files: one text column, a row per job file. */
  a = c_.call("wlp_jfc", "list_job_files", {wlpc::objtype(1)});
  ASSERT_TRUE(a.ok) << a.text;
  ASSERT_TRUE(a.values.at(0).rows);
  EXPECT_EQ(a.values[0].rows->columns, std::vector<int>{11});
  EXPECT_EQ(a.values[0].rows->rows.size(), 3u);
  a = c_.call("wlp_jfc", "list_job_files", {wlpc::objtype(99)});
  EXPECT_FALSE(a.ok);
  EXPECT_NE(a.code, 0);
  for (const char* name : {"settings.wf", "stubborn.wf", "sleeper.wf"}) unlink((jobs_ + name).c_str());
  a = c_.call("wlp_jfc", "list_job_files", {wlpc::objtype(1)});
  ASSERT_TRUE(a.ok) << a.text;
  ASSERT_EQ(a.values.size(), 1u);
  EXPECT_EQ(a.values[0].type, wlpw::T_ROWSET);
  EXPECT_FALSE(a.values[0].present);

  /* The versions. */
  a = c_.call("wlp_info", "server_version", {});
  ASSERT_TRUE(a.ok);
  EXPECT_EQ(a.values.at(0).text, "Velquor Zenmark Server version 9.9 (build 196)");
  EXPECT_EQ(a.values.at(1).num, 9);
  EXPECT_EQ(a.values.at(2).num, 9);
  EXPECT_EQ(a.values.at(3).num, 196);
  a = c_.call("wlp_info", "server_version_2", {});
  ASSERT_TRUE(a.ok);
  ASSERT_EQ(a.values.size(), 8u);
  EXPECT_EQ(a.values[1].num, 9);
  EXPECT_EQ(a.values[2].num, 9);
  EXPECT_EQ(a.values[3].num, 0);
  EXPECT_EQ(a.values[4].text, "Zenmark Server version 2.9");
  EXPECT_EQ(a.values[5].num, 2);
  EXPECT_EQ(a.values[6].num, 9);
  EXPECT_EQ(a.values[7].num, 0);
  EXPECT_EQ(Stop(), 0);
}

/* With security on, a connection that submitted a batch job keeps its
** user for its later requests. */
TEST_F(WlpClasses, ConnectionKeepsItsUserAfterARun) {
  const std::string auth_dir = home_ + "etc/authsvc";
  char err[512];
  ASSERT_EQ(as_add_group(auth_dir.c_str(), "Admins", "g-admin", err, sizeof err), 0) << err;
  ASSERT_EQ(as_add_user(auth_dir.c_str(), "bob", "u-bob", "PUBLIC", "pw-bob", 6, 1000, err, sizeof err), 0) << err;
  ASSERT_EQ(as_add_member(auth_dir.c_str(), "bob", "Admins", err, sizeof err), 0) << err;
  StartWlp({{"ZMSERVER/SECURE", "yes"},
            {"BASE/AUTH_SERVER_LOC", auth_dir},
            {"ZMSERVER/SECURE/GRP_ADMIN", "Admins"},
            {"ZMSERVER/WLP/LISTEN_HOST", "127.0.0.1"}});
  Job("settings.wf", "#vqwfproc\nlog_settings\n");
  Connect("bob", "pw-bob");
  wlpc::answer a;
  std::string first = Run("settings.wf", wlpc::absent(wlpw::T_ROWSET), &a);
  ASSERT_FALSE(first.empty()) << a.code << " " << a.text;
  EXPECT_NE(first.find("bob"), std::string::npos) << first;
  EXPECT_EQ(Status(first, true).at(4).num, 1);
  std::string second = Run("settings.wf", wlpc::absent(wlpw::T_ROWSET), &a);
  ASSERT_FALSE(second.empty()) << a.code << " " << a.text;
  a = c_.call("wlp_batch", "get_job_log", {wlpc::text(first)});
  EXPECT_TRUE(a.ok) << a.code << " " << a.text;
  EXPECT_EQ(Stop(), 0);
}

}  // namespace
}  // namespace vqsrv
