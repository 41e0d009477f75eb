/* Runs that survive a kill at any moment. The counting job of
** testdata/wfjobs/counting.vjf (a fork loop of 120 branches that each add 1
** to x, then a chain of 12 nodes that each add 1 to their own vN) runs with
** a FULL state file and is killed (SIGKILL) at random moments of its run,
** through the library (wfjob_run) and through the job runner (vqwfproc,
** bound through a real process pool). Each state file is copied and opened
** in a fresh process (wfstate_load --run), which runs what the cut-off run
** left to its end: whatever moment the kill hit, x must be 120 and every vN
** 1, and the copy must pass SQLite's integrity check. */
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "cfgfile.h"
#include "jobproc.h"
#include "procpool.h"
#include "sqlitewrap.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string k_job = std::string(VQ_SOURCE_DIR) + "/testdata/wfjobs/counting.vjf";
/* The node completions of one run of it: 120 branches, the loop, 12 nodes. */
const int k_completions = 133;

/* A child whose standard output the test reads. */
struct Child {
  pid_t pid = -1;
  FILE* out = nullptr;
};

Child spawn(const std::vector<std::string>& args) {
  Child child;
  int fds[2];
  if (pipe(fds) != 0) return child;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  if (posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) child.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  child.out = fdopen(fds[0], "r");
  return child;
}

std::string read_line(FILE* in) {
  char line[4096];
  if (fgets(line, sizeof line, in) == nullptr) return "";
  std::string text(line);
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

/* The node completions a runner's log holds so far. */
int completions_in(const std::string& log) {
  std::ifstream in(log);
  int count = 0;
  for (std::string line; std::getline(in, line);)
    count += line.find(" VQ.WorkFlow.Exec: Node ") != std::string::npos && line.find(") completed.") != std::string::npos;
  return count;
}

/* The one state file under dir (in a state directory of its own), or "". */
std::string state_file_in(const std::string& dir) {
  std::error_code ec;
  for (const auto& entry : fs::recursive_directory_iterator(dir, ec))
    if (entry.path().extension() == ".wfs") return entry.path().string();
  return "";
}

/* The state directory of file copied into a new directory beside dir (its
** files as a killed process left them, without the shared-memory index that
** SQLite makes again); the copy's state file path. */
std::string copy_state(const std::string& file, const std::string& dir) {
  fs::path from = fs::path(file).parent_path();
  fs::path to = fs::path(dir) / "copy";
  fs::create_directories(to);
  for (const auto& entry : fs::directory_iterator(from)) {
    std::string name = entry.path().filename().string();
    if (name.size() > 4 && name.compare(name.size() - 4, 4, "-shm") == 0) continue;
    fs::copy_file(entry.path(), to / name, fs::copy_options::overwrite_existing);
  }
  return (to / fs::path(file).filename()).string();
}

std::string integrity(const std::string& file) {
  VqbString error;
  SqlwDatabase* db = openSqliteDatabase(file.c_str(), &error);
  if (db == nullptr) return error.str();
  int64_t rows = 0;
  SqlwCursor* c = db->queryAll("PRAGMA integrity_check", &rows);
  std::string answer = c != nullptr && c->next() == SQLW_ROW && c->text(0) != nullptr ? c->text(0) : db->lastError();
  if (c != nullptr) c->release();
  db->close(false);
  return answer;
}

/* What a restore in a fresh process ended with. */
struct Restored {
  bool interrupted = false; /* the saved run had not ended */
  unsigned state = 0;
  std::map<std::string, std::string> variables;
  std::string output;
};

Restored restore(const std::string& file) {
  Restored got;
  Child child = spawn({std::string(VQ_TOOL_DIR) + "/wfstate_load", "--run", file});
  for (std::string line; !(line = read_line(child.out)).empty();) {
    got.output += line + "\n";
    if (line.rfind("restored ", 0) == 0) got.interrupted = true;
    if (line.rfind("state ", 0) == 0) got.state = (unsigned)atoi(line.c_str() + 6);
    size_t eq = line.find(" = ");
    if (line.rfind("variable ", 0) == 0 && eq != std::string::npos)
      got.variables[line.substr(9, eq - 9)] = line.substr(eq + 3);
  }
  fclose(child.out);
  int status = 0;
  waitpid(child.pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) got.output += "exit status " + std::to_string(status) + "\n";
  return got;
}

/* The restored run's end: every node's effect exactly once. */
void expect_counted(const Restored& got, const std::string& what) {
  EXPECT_EQ(got.state, 3u) << what << "\n" << got.output;
  auto value = [&](const std::string& name) {
    auto it = got.variables.find(name);
    return it == got.variables.end() ? std::string("(none)") : it->second;
  };
  EXPECT_EQ(value("x"), "120") << what << "\n" << got.output;
  for (int i = 1; i <= 12; i++) EXPECT_EQ(value("v" + std::to_string(i)), "1") << what << " v" << i << "\n" << got.output;
}

class RestartAfterKill : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/wfkillXXXXXX";
    home = mkdtemp(pattern);
    setenv("TMPDIR", home.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("VQ_CONFIG_FILE");
    /* the state files of a failing test stay for a look */
    if (HasFailure()) printf("the state files are kept in %s\n", home.c_str());
    else fs::remove_all(home);
  }

  /* Checks one killed run's state directory; counts what the kill cut. */
  void check(const std::string& dir, const std::string& what) {
    std::string file = state_file_in(dir);
    if (file.empty()) {
      beforeStart++;
      return;
    }
    std::string copy = copy_state(file, dir);
    EXPECT_EQ(integrity(copy), "ok") << what;
    Restored got = restore(copy);
    expect_counted(got, what + " in " + dir);
    (got.interrupted ? interrupted : ended)++;
  }

  /* A whole run of the library, then kills runs of it at random
  ** moments, each checked and restored. */
  void killLibraryRuns(int kills, unsigned seed) {
  std::string whole = home + "/whole";
  fs::create_directories(whole);
  Child child = spawn({std::string(VQ_TOOL_DIR) + "/wfjob_run", k_job, whole});
  int completions = 0;
  std::string line;
  while ((line = read_line(child.out)).rfind("ended ", 0) != 0 && !line.empty()) completions += line.rfind("node ", 0) == 0;
  EXPECT_EQ(line, "ended 3");
  EXPECT_EQ(completions, k_completions);
  fclose(child.out);
  waitpid(child.pid, nullptr, 0);
  check(whole, "a run that was not killed");

  const int k_kills = kills, k_workers = 4;
  std::vector<std::thread> workers;
  for (int w = 0; w < k_workers; w++)
    workers.emplace_back([&, w] {
      std::mt19937 random(seed + (unsigned)w);
      std::uniform_int_distribution<int> after(0, k_completions);
      std::uniform_int_distribution<int> extra(0, 300);
      for (int k = w; k < k_kills; k += k_workers) {
        std::string dir = home + "/kill" + std::to_string(k);
        fs::create_directories(dir);
        Child killed = spawn({std::string(VQ_TOOL_DIR) + "/wfjob_run", k_job, dir});
        /* cut off after some node completions, and a little more */
        int wanted = after(random), seen = 0;
        for (std::string text; seen < wanted && !(text = read_line(killed.out)).empty() && text.rfind("ended ", 0) != 0;)
          seen += text.rfind("node ", 0) == 0;
        std::this_thread::sleep_for(std::chrono::microseconds(extra(random)));
        kill(killed.pid, SIGKILL);
        waitpid(killed.pid, nullptr, 0);
        fclose(killed.out);
        check(dir, "kill " + std::to_string(k) + " after " + std::to_string(seen) + " node completions");
      }
    });
  for (std::thread& t : workers) t.join();
  /* most kills cut a run off in its middle */
  EXPECT_GE(interrupted.load(), k_kills / 2) << interrupted << " cut off, " << ended << " ended, " << beforeStart
                                             << " before the start";
  }

  std::string home;
  std::atomic<int> interrupted{0}, ended{0}, beforeStart{0};
};

TEST_F(RestartAfterKill, ARunOfTheLibraryRestoresWheneverItWasKilled) { killLibraryRuns(40, 4711u); }

/* The same with fewer engine threads than the fork loop has branches, so
** that the loop makes its branches as they run and lets the ended ones go:
** whatever moment the kill hit, the restore makes those left to make. */
TEST_F(RestartAfterKill, AForkLoopOfMoreBranchesThanRunAtOnceRestoresWheneverItWasKilled) {
  std::string config = home + "/threads.cfg";
  std::ofstream(config) << "FLOWRUN/ENGINE_THREAD_LIMIT = 8\n";
  setenv("VQ_CONFIG_FILE", config.c_str(), 1);
  killLibraryRuns(24, 1913u);
  unsetenv("VQ_CONFIG_FILE");
}

TEST_F(RestartAfterKill, ARunOfTheJobRunnerRestoresWheneverItWasKilled) {
  std::string plugins = home + "/plugins";
  fs::create_directories(plugins);
  vqb_cfg* cfg = vqb_cfg_create();
  vqb_cfg_set(cfg, "POOLING/POOLS", "FLOWRUNJOB", nullptr, 0);
  pp_pool* pool = nullptr;
  char err[256];
  ASSERT_EQ(pp_pool_create(cfg, nullptr, &pool, err, sizeof err), 0) << err;
  vqb_cfg_free(cfg);
  pp_pool_set_program_dir(pool, VQ_RUNNER_DIR);
  /* a run of the runner, bound and loaded; its kill or its end follows */
  auto start = [&](const std::string& dir, const std::string& log) {
    jp_job* job = jp_create(nullptr);
    jp_set_pool_option(job, "PUDDLE", "FLOWRUNJOB");
    jp_set_pool_option(job, "POOLING/LOG", log.c_str());
    jp_set_pool_option(job, "LOG_THRESHOLD", "info");
    jp_set_config(job, "BASE/TEMP", home.c_str());
    jp_set_config(job, "BASE/PLUGIN_PATH", plugins.c_str()); /* the job needs only built-in node types */
    jp_set_config(job, "STATE_DIR", dir.c_str());
    jp_set_config(job, "STATE_MODE", "FULL");
    int code = -1;
    char why[256];
    EXPECT_EQ(jp_obtain(job, pool, &code, why, sizeof why), 1) << why;
    EXPECT_EQ(jp_load(job, k_job.c_str()), 1) << jp_last_error(job);
    EXPECT_EQ(jp_run(job), 1) << jp_last_error(job);
    return job;
  };
  std::string whole = home + "/whole";
  fs::create_directories(whole);
  jp_job* job = start(whole, home + "/whole.log");
  for (int i = 0; i < 600 && jp_run_check(job, 50); i++) {
  }
  EXPECT_EQ(jp_state(job), 3) << jp_last_error(job);
  jp_release(job);
  EXPECT_EQ(completions_in(home + "/whole.log"), k_completions);
  check(whole, "a run that was not killed");

  const int k_kills = 20;
  std::mt19937 random(815u);
  std::uniform_int_distribution<int> after(0, k_completions);
  for (int k = 0; k < k_kills; k++) {
    std::string dir = home + "/kill" + std::to_string(k);
    fs::create_directories(dir);
    std::string log = dir + ".log";
    jp_job* killed = start(dir, log);
    /* cut off after some node completions, as the runner's log tells them */
    int wanted = after(random), seen = 0;
    for (Clock::time_point until = Clock::now() + std::chrono::seconds(60); seen < wanted && Clock::now() < until;) {
      seen = completions_in(log);
      if (seen < wanted) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_EQ(jp_kill(killed), 1);
    jp_release(killed);
    check(dir, "kill " + std::to_string(k) + " after " + std::to_string(seen) + " node completions");
  }
  pp_pool_destroy(pool);
  EXPECT_GE(interrupted.load(), k_kills / 2) << interrupted << " cut off, " << ended << " ended, " << beforeStart
                                             << " before the start";
}

}  // namespace
