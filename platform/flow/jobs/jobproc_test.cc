/*
** Tests of the process pool's lending and of the job-process library with
** the real runner and with runners that misbehave: each misbehaviour fails
** the call with a text within the call's time-out and the runner is killed.
*/
#include "jobproc.h"
#include "jobproc_ops.h"

#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "cfgfile.h"
#include "childchan.h"
#include "tempdir_testing.h"

namespace {

/* A stand-in runner that answers every call but misbehaves on "load", or
** (exits) ends on "run" before it answers, as a job that exits at once may. */
const char k_fake_runner[] = R"(#!/usr/bin/python3
import json, os, sys, time
MODE = sys.argv[0].rsplit('/', 1)[-1]
buf = b''
while True:
    chunk = os.read(3, 65536)
    if not chunk:
        sys.exit(0)
    buf += chunk
    while b'\n' in buf:
        line, buf = buf.split(b'\n', 1)
        op = json.loads(line).get('op')
        if op == 'run' and MODE == 'exits':
            os._exit(2)
        if op == 'load':
            if MODE == 'closes':
                os.close(3)
                time.sleep(30)
            elif MODE == 'floods':
                os.write(3, b'a' * (10 << 20))
                time.sleep(30)
            elif MODE == 'babbles':
                os.write(3, b'this is not json\n')
                time.sleep(30)
            elif MODE == 'sulks':
                time.sleep(30)
        os.write(3, b'{"ok":true}\n')
)";

bool gone_within(int pid, int ms) {
  for (int waited = 0; waited < ms; waited += 20) {
    if (kill(pid, 0) != 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return kill(pid, 0) != 0;
}

/* The pool's count of live runners after it has settled: a runner's
** waiter thread takes it off the count just after the runner is reaped. */
int live_count_within(pp_pool* pool, int expected, int ms) {
  for (int waited = 0; waited < ms; waited += 20) {
    if (pp_live_count(pool) == expected) return expected;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return pp_live_count(pool);
}

class Runners : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = tmp_.path();
    for (const char* mode : {"closes", "floods", "babbles", "sulks", "exits"}) {
      std::string path = dir_ + "/" + mode;
      std::ofstream(path) << k_fake_runner;
      chmod(path.c_str(), 0755);
    }
    ASSERT_EQ(symlink(VQ_RUNNER_DIR "/vqwfproc", (dir_ + "/vqwfproc").c_str()), 0);
    vqb_cfg* cfg = vqb_cfg_create();
    const char* keys[][2] = {{"POOLING/POOLS", "FLOWRUNJOB CLOSES FLOODS BABBLES SULKS EXITS"},
                             {"POOLING/FLOWRUNJOB/MAXIMUM_PROCESSES", "1"},
                             {"POOLING/CLOSES/EXE_NAME", "closes"},
                             {"POOLING/FLOODS/EXE_NAME", "floods"},
                             {"POOLING/BABBLES/EXE_NAME", "babbles"},
                             {"POOLING/SULKS/EXE_NAME", "sulks"},
                             {"POOLING/EXITS/EXE_NAME", "exits"}};
    for (auto& kv : keys) vqb_cfg_set(cfg, kv[0], kv[1], nullptr, 0);
    char err[256];
    ASSERT_EQ(pp_pool_create(cfg, nullptr, &pool_, err, sizeof err), 0) << err;
    vqb_cfg_free(cfg);
    pp_pool_set_program_dir(pool_, dir_.c_str());
  }
  void TearDown() override {
    pp_pool_destroy(pool_);
  }
  jp_job* Bound(const char* puddle) {
    jp_job* job = jp_create(nullptr);
    jp_set_pool_option(job, "PUDDLE", puddle);
    jp_set_pool_option(job, "POOLING/LOG", (dir_ + "/job.log").c_str());
    int code = -1;
    char err[256];
    EXPECT_EQ(jp_obtain(job, pool_, &code, err, sizeof err), 1) << err;
    return job;
  }
  vqtest::TempDir tmp_{"vq_jobproc"};
  std::string dir_;
  pp_pool* pool_ = nullptr;
};

TEST_F(Runners, PoolLendsReusesLimitsAndUnloads) {
  pp_process* first = nullptr;
  int code = 0;
  char err[256];
  ASSERT_EQ(pp_obtain(pool_, "FLOWRUNJOB", &first, &code, err, sizeof err), 0) << err;
  int pid = pp_process_pid(first);
  pp_process* second = nullptr;
  EXPECT_EQ(pp_obtain(pool_, "FLOWRUNJOB", &second, &code, err, sizeof err), -1);
  EXPECT_EQ(code, PP_ERR_NOPROC);
  EXPECT_STREQ(err, "no free process in puddle FLOWRUNJOB (maximum 1 reached)");
  pp_release(pool_, first, 0);
  ASSERT_EQ(pp_obtain(pool_, "FLOWRUNJOB", &second, &code, err, sizeof err), 0);
  EXPECT_EQ(pp_process_pid(second), pid); /* the idle runner is reused */
  /* a runner that dies is reaped and replaced */
  EXPECT_EQ(pp_process_kill(second), 0);
  EXPECT_EQ(pp_process_wait(second, 5000), 1);
  pp_exit_status st;
  EXPECT_EQ(pp_process_alive(second, &st), 0);
  EXPECT_EQ(st.status, 3);
  EXPECT_EQ(st.exit_code, 9u);
  pp_release(pool_, second, 0);
  EXPECT_EQ(live_count_within(pool_, 0, 3000), 0);
  ASSERT_EQ(pp_obtain(pool_, "FLOWRUNJOB", &first, &code, err, sizeof err), 0);
  EXPECT_NE(pp_process_pid(first), pid);
  pp_release(pool_, first, 0);
  EXPECT_EQ(pp_live_count(pool_), 1);
  EXPECT_EQ(pp_unload_idle(pool_), 1);
  EXPECT_EQ(pp_live_count(pool_), 0);
  EXPECT_EQ(pp_obtain(pool_, "NOSUCH", &first, &code, err, sizeof err), -1);
  EXPECT_EQ(code, PP_ERR_FAIL);
}

TEST_F(Runners, MisbehavingRunnersFailTheCallAndAreKilled) {
  struct {
    const char* puddle;
    const char* error;
  } cases[] = {
      {"CLOSES", "the job process closed its channel"},
      {"FLOODS", "the job process sent a line longer than 1048576 bytes"},
      {"BABBLES", "the job process sent an answer that is not a JSON object"},
      {"SULKS", "the job process did not answer within 1000 ms"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.puddle);
    jp_job* job = Bound(c.puddle);
    jp_set_call_timeout(job, 1000);
    char pid[32];
    ASSERT_EQ(jp_process_info(job, pid, sizeof pid, nullptr), 1);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(jp_load(job, "/dev/null"), 0);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(ms, 3000);
    EXPECT_STREQ(jp_last_error(job), c.error);
    EXPECT_TRUE(gone_within(atoi(pid), 3000));
    EXPECT_EQ(jp_state(job), -1);
    EXPECT_EQ(jp_run(job), 0); /* later calls fail at once */
    jp_release(job);
  }
  EXPECT_EQ(live_count_within(pool_, 0, 3000), 0);
}

/* A runner that ends while it is asked to run has run: its end is the
** run's end, reported with the state its exit gives, not a failed start. */
TEST_F(Runners, ARunnerThatExitsOnTheRunCallEndsTheRunAsExited) {
  jp_job* job = Bound("EXITS");
  ASSERT_EQ(jp_load(job, "/dev/null"), 1) << jp_last_error(job);
  struct Seen {
    std::mutex mutex;
    std::condition_variable done;
    int state = 0;
  } seen;
  ASSERT_EQ(jp_set_state_callback(job, [](void* data, int state) {
              auto* s = static_cast<Seen*>(data);
              std::lock_guard<std::mutex> hold(s->mutex);
              s->state = state;
              s->done.notify_all();
            }, &seen), 1);
  EXPECT_EQ(jp_run(job), 1) << jp_last_error(job);
  {
    std::unique_lock<std::mutex> hold(seen.mutex);
    EXPECT_TRUE(seen.done.wait_for(hold, std::chrono::seconds(10), [&] { return seen.state != 0; }));
    EXPECT_EQ(seen.state, 6);
  }
  EXPECT_EQ(jp_state(job), 6);
  jp_release(job);
}

TEST_F(Runners, RealRunnerStatesRunInformationAndExit) {
  std::string jobfile = dir_ + "/exit.wf";
  std::ofstream(jobfile) << "#vqwfproc\nlog bye\nexit 7\n";
  jp_job* job = Bound("FLOWRUNJOB");
  EXPECT_EQ(jp_run(job), 0);
  EXPECT_STREQ(jp_last_error(job), "no job is loaded");
  ASSERT_EQ(jp_load(job, jobfile.c_str()), 1);
  EXPECT_EQ(jp_state(job), 0); /* loaded, never run */
  EXPECT_EQ(jp_run_check(job, 10), 0);
  ASSERT_EQ(jp_add_run_info_key(job, "PID"), 1);
  ASSERT_EQ(jp_add_run_info_key(job, "POOLING/LOG"), 1);
  jp_cursor* cursor = jp_get_run_info(job);
  ASSERT_NE(cursor, nullptr);
  ASSERT_EQ(jp_cursor_next(cursor), 1);
  char pid[32];
  ASSERT_EQ(jp_process_info(job, pid, sizeof pid, nullptr), 1);
  EXPECT_STREQ(jp_cursor_value(cursor, 1), pid);
  EXPECT_EQ(std::string(jp_cursor_value(cursor, 2)), dir_ + "/job.log");
  EXPECT_EQ(jp_cursor_next(cursor), 0);
  jp_cursor_release(cursor);
  ASSERT_EQ(jp_run(job), 1);
  EXPECT_EQ(jp_run_check(job, 5000), 0);
  EXPECT_EQ(jp_state(job), 6);
  pp_exit_status st;
  ASSERT_EQ(jp_process_info(job, nullptr, 0, &st), 1);
  EXPECT_EQ(st.status, 2);
  EXPECT_EQ(st.exit_code, 7u);
  jp_release(job);
  EXPECT_EQ(live_count_within(pool_, 0, 3000), 0);

  /* a job file that does not parse names its line */
  std::ofstream(jobfile) << "#vqwfproc\nlog fine\nsleep soon\n";
  job = Bound("FLOWRUNJOB");
  EXPECT_EQ(jp_load(job, jobfile.c_str()), 0);
  EXPECT_EQ(std::string(jp_last_error(job)),
            "job file " + jobfile + ", line 3: sleep needs milliseconds (0 to 3600000)");
  jp_release(job);
}

/* What the runner tells of a loaded job: inputs and outputs in order with
** their tables' columns, its description, and while it runs its execution
** info; a property asked before any load comes back as a failed cursor. */
TEST_F(Runners, RealRunnerDescribesItsJob) {
  std::string jobfile = dir_ + "/describe.wf";
  std::ofstream(jobfile) << "#vqwfproc\ndescription Nightly <load> & check\ninput A\n"
                            "input_table T1 ID:2:8 WHEN:5:0 RAW:77:-1\noutput OUT = x\noutput OUT = y\n"
                            "output_table R1 N:4:1\nsleep 60000\n";
  jp_job* job = Bound("FLOWRUNJOB");
  jp_cursor* early = jp_get_property(job, "_DESCRIPTION");
  ASSERT_NE(early, nullptr);
  EXPECT_EQ(jp_cursor_next(early), 2);
  EXPECT_STREQ(jp_cursor_error(early), "no job is loaded");
  jp_cursor_release(early);
  EXPECT_EQ(jp_input_count(job), -1);
  ASSERT_EQ(jp_load(job, jobfile.c_str()), 1);
  ASSERT_EQ(jp_input_count(job), 2);
  ASSERT_EQ(jp_output_count(job), 2); /* OUT once, however often it is written */
  struct {
    bool input;
    int index;
    const char* name;
    int table;
  } params[] = {{true, 0, "A", 0}, {true, 1, "T1", 1}, {false, 0, "OUT", 0}, {false, 1, "R1", 1}};
  for (auto& p : params) {
    int table = -1;
    const char* name = p.input ? jp_input(job, p.index, &table) : jp_output(job, p.index, &table);
    ASSERT_NE(name, nullptr) << p.name;
    EXPECT_STREQ(name, p.name);
    EXPECT_EQ(table, p.table) << p.name;
  }
  EXPECT_EQ(jp_input(job, 2, nullptr), nullptr);
  EXPECT_STREQ(jp_last_error(job), "the job has no input 2");
  jp_table* t = jp_get_input_table(job, "T1");
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(jp_table_column_count(t), 3);
  EXPECT_STREQ(jp_table_column_name(t, 1), "WHEN");
  EXPECT_EQ(jp_table_column_type(t, 2), 77); /* sent as written */
  EXPECT_STREQ(jp_table_column_name(t, 3), "");
  const int lengths[] = {8, 0, -1, -1}; /* the last beyond the columns */
  for (int c = 0; c < 4; c++) EXPECT_EQ(jp_table_column_length(t, c), lengths[c]) << c;
  jp_table_release(t);
  jp_table* r = jp_get_output_table(job, "R1");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(jp_table_column_type(r, 0), 4);
  jp_table_release(r);
  EXPECT_EQ(jp_get_output_table(job, "OUT"), nullptr);
  jp_cursor* d = jp_get_property(job, "_DESCRIPTION");
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(jp_cursor_next(d), 1);
  EXPECT_STREQ(jp_cursor_value(d, 0), "Nightly <load> & check");
  EXPECT_EQ(jp_cursor_next(d), 0);
  jp_cursor_release(d);
  EXPECT_EQ(jp_get_property(job, "OTHER"), nullptr);
  EXPECT_EQ(jp_exec_info(job, 0), nullptr);
  ASSERT_EQ(jp_set_input(job, "A", "a\"b"), 1);
  ASSERT_EQ(jp_run(job), 1);
  std::string info;
  for (int tries = 0; tries < 100 && info.find("index=\"7\"") == std::string::npos; tries++) {
    char* text = jp_exec_info(job, 1);
    ASSERT_NE(text, nullptr) << jp_last_error(job);
    info = text;
    free(text);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(info, "<jobInfo name=\"describe.wf\" state=\"1\" running=\"1\"><step index=\"7\" of=\"7\"/>"
                  "<inputs><input name=\"A\" value=\"a&quot;b\"/></inputs></jobInfo>");
  EXPECT_EQ(jp_kill(job), 1);
  jp_release(job);
}

/* The outputs of an ended run, walked twice as the process services do,
** are the runner's own; what changes the job (an input, a run) is seen at
** once, also through the state callback's end state. */
TEST_F(Runners, OutputsOfAnEndedRunFollowEveryChange) {
  std::string jobfile = dir_ + "/outputs.wf";
  std::ofstream(jobfile) << "#vqwfproc\ninput A\noutput OUT = got ${A}\noutput_table R1 N:4:1\n";
  jp_job* job = Bound("FLOWRUNJOB");
  std::atomic<int> ended{0};
  ASSERT_EQ(jp_set_state_callback(job, [](void* data, int state) { static_cast<std::atomic<int>*>(data)->store(state); },
                                  &ended), 1);
  ASSERT_EQ(jp_load(job, jobfile.c_str()), 1);
  ASSERT_EQ(jp_set_input(job, "A", "one"), 1);
  ASSERT_EQ(jp_run(job), 1);
  for (int i = 0; i < 500 && ended.load() == 0; i++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(ended.load(), 3);
  for (int pass = 0; pass < 2; pass++) {
    ASSERT_EQ(jp_output_count(job), 2) << pass;
    int kind = -1;
    const char* value = nullptr;
    const char* name = jp_output_item(job, 0, &kind, &value);
    ASSERT_NE(name, nullptr) << pass;
    EXPECT_STREQ(name, "OUT");
    EXPECT_EQ(kind, 0);
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value, "got one");
    name = jp_output_item(job, 1, &kind, &value);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "R1");
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(value, nullptr);
    EXPECT_EQ(jp_output_item(job, 2, &kind, &value), nullptr) << pass;
  }
  jp_release(job);

  /* a second run of the same job on one runner */
  job = Bound("FLOWRUNJOB");
  ASSERT_EQ(jp_load(job, jobfile.c_str()), 1);
  ASSERT_EQ(jp_set_input(job, "A", "two"), 1);
  ASSERT_EQ(jp_run(job), 1);
  ASSERT_EQ(jp_run_check(job, 5000), 0);
  const char* value = nullptr;
  ASSERT_NE(jp_output_item(job, 0, nullptr, &value), nullptr);
  EXPECT_STREQ(value, "got two");
  ASSERT_EQ(jp_set_input(job, "A", "three"), 1);
  ASSERT_EQ(jp_run(job), 1);
  ASSERT_EQ(jp_run_check(job, 5000), 0);
  ASSERT_NE(jp_output_item(job, 0, nullptr, &value), nullptr);
  EXPECT_STREQ(value, "got three");
  jp_release(job);
}

}  // namespace

/* Rows of a deferred input table reach the runner in their order, also
** beyond one batch, and the job copies the same table as rows added one at
** a time; the rows still kept at the release are sent too. */
TEST_F(Runners, DeferredRowsArriveAsRowsAddedOneByOne) {
  std::string jobfile = dir_ + "/copy.wf";
  std::ofstream(jobfile) << "#vqwfproc\ninput_table IN A:4:40 B:4:40\noutput_table OUT A:4:40 B:4:40\n"
                            "copy_table IN OUT\n";
  /* values the channel must carry byte for byte, whichever path they take */
  const char* const odd[] = {"", " \"quoted\" \\ back", "\ttab\x01", "caf\xc3\xa9 \xe2\x82\xac", "broken \xc3"};
  auto copied = [&](int rows, int mode) {
    jp_job* job = Bound("FLOWRUNJOB");
    EXPECT_EQ(jp_load(job, jobfile.c_str()), 1);
    jp_table* t = jp_get_input_table(job, "IN");
    EXPECT_NE(t, nullptr);
    if (mode > 0) jp_table_defer_rows(t);
    for (int r = 0; r < rows; r++) {
      EXPECT_EQ(jp_table_begin_row(t), 1);
      jp_table_set_column(t, 0, ("a" + std::to_string(r)).c_str());
      if (r % 3 != 0) jp_table_set_column(t, 1, ("b" + std::to_string(r) + odd[r % 5]).c_str());
      EXPECT_EQ(jp_table_add_row(t), 1);
    }
    if (mode == 1) { EXPECT_EQ(jp_table_flush(t), 1); }
    jp_table_release(t); /* mode 2: sent here */
    EXPECT_EQ(jp_run(job), 1);
    EXPECT_EQ(jp_run_check(job, 10000), 0);
    std::vector<std::string> out;
    jp_table* o = jp_get_output_table(job, "OUT");
    EXPECT_NE(o, nullptr);
    while (o != nullptr && jp_table_next(o) == 1) out.push_back(std::string(jp_table_value(o, 0)) + "|" +
                                                                (jp_table_value(o, 1) ? jp_table_value(o, 1) : "-"));
    jp_table_release(o);
    jp_release(job);
    return out;
  };
  for (int rows : {0, 5, JP_DEFERRED_ROWS + 7}) {
    SCOPED_TRACE(rows);
    std::vector<std::string> plain = copied(rows, 0);
    EXPECT_EQ(plain.size(), (size_t)rows);
    EXPECT_EQ(copied(rows, 1), plain);
    EXPECT_EQ(copied(rows, 2), plain);
  }
  /* a runner that is gone fails the flush with the job's error */
  jp_job* job = Bound("FLOWRUNJOB");
  ASSERT_EQ(jp_load(job, jobfile.c_str()), 1);
  jp_table* t = jp_get_input_table(job, "IN");
  ASSERT_NE(t, nullptr);
  jp_table_defer_rows(t);
  ASSERT_EQ(jp_table_begin_row(t), 1);
  ASSERT_EQ(jp_table_add_row(t), 1);
  ASSERT_EQ(jp_kill(job), 1);
  EXPECT_EQ(jp_table_flush(t), 0);
  EXPECT_STRNE(jp_last_error(job), "");
  jp_table_release(t);
  jp_release(job);
}

/* What the library keeps from earlier answers (the run information asked
** for with the bind, the input columns of the load, a run's end and its
** outputs) is given only while it still holds: after another key, another
** load or another run the runner is asked again. */
TEST_F(Runners, WhatIsKeptFromEarlierAnswersHoldsOnlyWhileTrue) {
  jp_job* job = jp_create(nullptr);
  jp_set_pool_option(job, "PUDDLE", "FLOWRUNJOB");
  jp_set_config(job, "POOLING/LOG", (dir_ + "/kept.log").c_str());
  ASSERT_EQ(jp_add_run_info_key(job, "PID"), 1);
  ASSERT_EQ(jp_add_run_info_key(job, "POOLING/LOG"), 1);
  int code = -1;
  char err[256];
  ASSERT_EQ(jp_obtain(job, pool_, &code, err, sizeof err), 1) << err;
  char pid[32];
  ASSERT_EQ(jp_process_info(job, pid, sizeof pid, nullptr), 1);
  for (int pass = 0; pass < 2; pass++) { /* the second asks the runner */
    jp_cursor* info = jp_get_run_info(job);
    ASSERT_NE(info, nullptr) << pass;
    ASSERT_EQ(jp_cursor_next(info), 1);
    EXPECT_STREQ(jp_cursor_value(info, 1), pid) << pass;
    EXPECT_EQ(std::string(jp_cursor_value(info, 2)), dir_ + "/kept.log") << pass;
    EXPECT_STREQ(jp_cursor_value(info, 3), "") << pass;
    jp_cursor_release(info);
  }
  ASSERT_EQ(jp_add_run_info_key(job, "state_file"), 1);
  jp_cursor* info = jp_get_run_info(job);
  ASSERT_NE(info, nullptr);
  ASSERT_EQ(jp_cursor_next(info), 1);
  EXPECT_STREQ(jp_cursor_value(info, 1), pid);
  EXPECT_STREQ(jp_cursor_value(info, 3), ""); /* no state file: asked, not kept */
  jp_cursor_release(info);

  /* the columns of the job loaded last */
  std::string first = dir_ + "/first.wf", second = dir_ + "/second.wf";
  std::ofstream(first) << "#vqwfproc\ninput A\ninput_table T A:4:10 B:2:8\n";
  std::ofstream(second) << "#vqwfproc\ninput_table T C:5:0\noutput_table R C:5:0\ncopy_table T R\nsleep 60000\n";
  struct {
    const char* file;
    const char* table;
    int columns; /* -1: refused */
    const char* first_column;
  } loads[] = {{first.c_str(), "T", 2, "A"}, {first.c_str(), "A", 0, ""}, {second.c_str(), "T", 1, "C"},
               {second.c_str(), "A", -1, ""}, {first.c_str(), "T", 2, "A"}};
  for (auto& l : loads) {
    SCOPED_TRACE(std::string(l.file) + " " + l.table);
    ASSERT_EQ(jp_load(job, l.file), 1);
    jp_table* t = jp_get_input_table(job, l.table);
    if (l.columns < 0) {
      EXPECT_EQ(t, nullptr);
      EXPECT_EQ(std::string(jp_last_error(job)), "the job has no input table named '" + std::string(l.table) + "'");
      continue;
    }
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(jp_table_column_count(t), l.columns);
    EXPECT_STREQ(jp_table_column_name(t, 0), l.first_column);
    jp_table_release(t);
  }

  /* an ended run stays ended until the next run, which is seen running */
  ASSERT_EQ(jp_run(job), 1);
  EXPECT_EQ(jp_run_check(job, 5000), 0);
  EXPECT_EQ(jp_run_check(job, 0), 0);
  EXPECT_EQ(jp_output_count(job), 0);
  ASSERT_EQ(jp_load(job, second.c_str()), 1);
  ASSERT_EQ(jp_run(job), 1);
  EXPECT_EQ(jp_run_check(job, 0), 1);
  EXPECT_EQ(jp_output_count(job), 1);
  EXPECT_EQ(jp_run_check(job, 0), 1);
  EXPECT_EQ(jp_kill(job), 1);
  EXPECT_EQ(jp_run_check(job, 0), 0);
  jp_release(job);
}

/* Both sides dispatch and encode by code through the one table, so a row
** out of its code's place or a name given twice would send one operation
** for another. */
TEST(RunnerOperations, EachCodeNamesItsOwnRowAndEachNameFindsItsCode) {
  std::set<std::string> names;
  for (int i = 0; i < JP_OP_COUNT; i++) {
    jp_op code = (jp_op)i;
    EXPECT_EQ(k_jp_ops[i].code, code) << k_jp_ops[i].name;
    EXPECT_TRUE(names.insert(jp_op_name(code)).second) << jp_op_name(code);
    EXPECT_EQ(jp_op_find(jp_op_name(code)), code);
  }
  for (const char* name : {"", "RUN", "run ", "table_row_", "setup", "status"})
    EXPECT_EQ(jp_op_find(name), JP_OP_UNKNOWN) << name;
  EXPECT_EQ(jp_op_find(nullptr), JP_OP_UNKNOWN);
  EXPECT_STREQ(jp_op_name(JP_OP_UNKNOWN), "");
  EXPECT_STREQ(jp_op_name(JP_OP_COUNT), "");
  EXPECT_FALSE(jp_op_has(JP_OP_UNKNOWN, JP_OPF_RUNNER_OWN));
}

/* The runner's own reader of deferred rows takes the line the library
** writes, and nothing it would read otherwise than the JSON reader. */
TEST(TableRowsLine, ThePlainReaderTakesOnlyWhatItReadsAsTheJsonReaderDoes) {
  const struct {
    std::string line;
    bool taken;
  } cases[] = {
      {R"({"name":"T","op":"table_rows","rows":[["a","b"],[],["c d",""]]})", true},
      {R"({"name":"T","op":"table_rows","rows":[]})", true},
      {"{\"name\":\"T\",\"op\":\"table_rows\",\"rows\":[[\"del \x7f\"]]}", true},
      {R"({"name":"T","op":"table_rows","rows":[["q\"uote"]]})", false},
      {R"({"name":"T","op":"table_rows","rows":[["caf\u00e9"]]})", false},
      {"{\"name\":\"T\",\"op\":\"table_rows\",\"rows\":[[\"raw \xc3\xa9\"]]}", false},
      {"{\"name\":\"T\",\"op\":\"table_rows\",\"rows\":[[\"tab\t\"]]}", false},
      {R"({"name": "T","op":"table_rows","rows":[]})", false},
      {R"({"op":"table_rows","name":"T","rows":[]})", false},
      {R"({"name":"T","op":"table_row","rows":[]})", false},
      {R"({"name":"T","op":"table_rows","rows":[[1]]})", false},
      {R"({"name":"T","op":"table_rows","rows":[["a"]})", false},
      {R"({"name":"T","op":"table_rows","rows":[["a"],]})", false},
      {R"({"name":"T","op":"table_rows","rows":[]}x)", false},
      {R"({"name":"T","op":"table_rows","rows":[]})" + std::string("\n"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::string name;
    std::vector<std::vector<std::string>> rows;
    ASSERT_EQ(jp_read_table_rows_line(c.line.data(), c.line.data() + c.line.size(), &name, &rows), c.taken);
    if (!c.taken) continue;
    Json::Value request;
    ASSERT_TRUE(vq_json_object(c.line, &request));
    EXPECT_EQ(request["name"].asString(), name);
    ASSERT_EQ(request["rows"].size(), rows.size());
    for (Json::ArrayIndex r = 0; r < rows.size(); r++) {
      ASSERT_EQ(request["rows"][r].size(), rows[r].size());
      for (Json::ArrayIndex v = 0; v < rows[r].size(); v++) EXPECT_EQ(request["rows"][r][v].asString(), rows[r][v]);
    }
  }
}

/* Tables larger than one line of the channel reach their ends whole and in
** order: many narrow rows (about 1.2 MB) come back as an output table page
** by page, and a few wide deferred rows (about 500 KB each: two fit in a
** line, not three) go up in several lines well before a batch is full. */
TEST_F(Runners, TablesBeyondOneLineGoAndComeInSeveralLines) {
  struct Case {
    int rows;
    size_t width;
  };
  for (Case c : {Case{3000, 200}, Case{7, 250000}}) {
    SCOPED_TRACE(c.rows);
    std::string length = std::to_string(c.width + 100);
    std::string jobfile = dir_ + "/pages.wf";
    std::ofstream(jobfile) << "#vqwfproc\ninput_table IN A:4:" << length << " B:4:" << length
                           << "\noutput_table OUT A:4:" << length << " B:4:" << length << "\ncopy_table IN OUT\n";
    jp_job* job = Bound("FLOWRUNJOB");
    ASSERT_EQ(jp_load(job, jobfile.c_str()), 1);
    jp_table* t = jp_get_input_table(job, "IN");
    ASSERT_NE(t, nullptr);
    jp_table_defer_rows(t);
    const std::string wide(c.width, 'w');
    for (int r = 0; r < c.rows; r++) {
      ASSERT_EQ(jp_table_begin_row(t), 1);
      jp_table_set_column(t, 0, (std::to_string(r) + wide).c_str());
      jp_table_set_column(t, 1, wide.c_str());
      ASSERT_EQ(jp_table_add_row(t), 1) << jp_last_error(job);
    }
    ASSERT_EQ(jp_table_flush(t), 1) << jp_last_error(job);
    jp_table_release(t);
    ASSERT_EQ(jp_run(job), 1);
    EXPECT_EQ(jp_run_check(job, 10000), 0);
    jp_table* o = jp_get_output_table(job, "OUT");
    ASSERT_NE(o, nullptr) << jp_last_error(job);
    EXPECT_EQ(jp_table_row_count(o), c.rows);
    int seen = 0;
    while (jp_table_next(o) == 1) {
      EXPECT_EQ(std::string(jp_table_value(o, 0)), std::to_string(seen) + wide);
      EXPECT_EQ(std::string(jp_table_value(o, 1)), wide);
      seen++;
    }
    EXPECT_EQ(seen, c.rows);
    jp_table_release(o);
    jp_release(job);
  }
}

/* A runner holds none of the server's descriptors but its channel: a
** listening socket left open without close-on-exec stays in the server
** only, so the port is free again once the server has gone. */
TEST_F(Runners, RunnerKeepsNoneOfTheParentsDescriptors) {
  int listener = socket(AF_INET, SOCK_STREAM, 0); /* no SOCK_CLOEXEC */
  ASSERT_GE(listener, 0);
  std::string socket_name = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(listener));
  jp_job* job = Bound("FLOWRUNJOB");
  char pid[32];
  ASSERT_EQ(jp_process_info(job, pid, sizeof pid, nullptr), 1);
  int seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::string("/proc/") + pid + "/fd")) {
    std::error_code ec;
    EXPECT_NE(std::filesystem::read_symlink(entry.path(), ec).string(), socket_name) << entry.path();
    seen++;
  }
  EXPECT_GE(seen, 4); /* the standard three and the channel */
  jp_release(job);
  close(listener);
}
