/*
** The real-time cluster client step through the real host against the real
** clusterd (copied beside this test, where the step looks for it): the
** same partition as the in-process step for every batch size, the server's
** command line, batches, reuse and renewal of the connection, the delayed
** connection, the refusals, and the exchange's cases: a stale server
** heartbeat, a server starting while clients look at its heartbeat, a
** communication file still holding another client's names, an error line
** of the server, a state path too long for the exchange's names, and two
** vqsteprun processes starting at once over one state file. After every
** test no clusterd started by it is left running (each test waits for the
** linger time, bounded).
*/
#include <dirent.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "rtc_testing.h"

namespace {

using steptest::catalogue;
using steptest::csv;
using steptest::rows;
using steptest::text;
using steptest::TempDir;
using Table = std::vector<std::vector<std::string>>;

constexpr const char* kComponent = "Cluster Plugin";

/* The clusterd processes that are children of this process, with their
** command lines; ended ones are reaped. */
std::vector<std::pair<int, std::vector<std::string>>> clusterd_children() {
  std::vector<std::pair<int, std::vector<std::string>>> found;
  DIR* d = opendir("/proc");
  while (struct dirent* e = d ? readdir(d) : nullptr) {
    int pid = atoi(e->d_name);
    if (pid <= 0) continue;
    std::string stat = steptest::file_text("/proc/" + std::to_string(pid) + "/stat");
    size_t close = stat.rfind(')');
    if (close == std::string::npos || stat.find("(clusterd)") == std::string::npos) continue;
    char state = stat[close + 2];
    int ppid = atoi(stat.c_str() + close + 4);
    if (ppid != getpid()) continue;
    if (state == 'Z') {
      waitpid(pid, nullptr, 0);
      continue;
    }
    std::string cmd = steptest::file_text("/proc/" + std::to_string(pid) + "/cmdline");
    std::vector<std::string> args;
    for (size_t at = 0; at < cmd.size();) {
      size_t end = cmd.find('\0', at);
      args.push_back(cmd.substr(at, end - at));
      at = end + 1;
    }
    found.push_back({pid, args});
  }
  if (d) closedir(d);
  return found;
}

class RtcClientTest : public ::testing::Test {
 protected:
  void SetUp() override { lib = steptest::open_plugin(VQ_CLUSPLUG_LIBRARY); }
  /* No server of this test outlives its linger time. */
  void TearDown() override {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < until && (!clusterd_children().empty() || heartbeatHeld()))
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(clusterd_children().empty()) << "a clusterd is still running";
    EXPECT_FALSE(heartbeatHeld());
    /* Every client file went with its step; the server left no output. */
    for (const auto& e : std::filesystem::directory_iterator(dir.c_str())) {
      std::string name = e.path().filename().string();
      EXPECT_EQ(name.find("_rtccl_"), std::string::npos) << name;
      EXPECT_EQ(name.find("_clusterd_out_"), std::string::npos) << name;
    }
  }
  bool heartbeatHeld() {
    int fd = open((state() + "_clusterd.hb").c_str(), O_RDONLY);
    if (fd < 0) return false;
    bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
  }
  StepPluginStep* make(const char* type = "REALTIMECLUSTERCLIENT") {
    std::string error;
    StepPluginStep* step = lib->createStep(type, &error);
    EXPECT_NE(step, nullptr) << error;
    return step;
  }
  std::string state() { return std::string(dir.c_str()) + "/rtc"; }
  void client(StepHost& h, const std::string& table) {
    steptest::rtc_host(h, table, state());
    h.setOption("BASE/TEMP", dir.c_str());
  }
  std::unique_ptr<StepPluginLibrary> lib;
  TempDir dir{"rtccltest"};
};

/* For every batch size the client gives the in-process step's partition;
** the server gets the command line of the settings. */
TEST_F(RtcClientTest, SamePartitionAsInProcess) {
  std::string table = steptest::people_csv(0, 300);
  StepHost in;
  steptest::rtc_host(in, table, std::string(dir.c_str()) + "/inproc");
  in.setRunMode(0);
  ASSERT_EQ(in.run(make("REALTIMECLUSTER")), 0);
  auto expected = steptest::partition(steptest::output(in), 0, 1, 2, 1);
  for (const char* batch : {"0", "1", "7", "300", "10000"}) {
    SCOPED_TRACE(batch);
    StepHost h;
    client(h, table);
    h.setParameter("RECSPERTRANS", text(batch));
    h.setParameter("MEMSIZE", text("0"));
    h.setParameter("STATEFILE", text((state() + batch).c_str()));
    ASSERT_EQ(h.declare(make()), true);
    ASSERT_EQ(h.buildOutputs(2), 7);
    ASSERT_TRUE(h.prepareRun()) << (h.errors().empty() ? "" : h.errors()[0]);
    std::vector<std::string> args;
    for (const auto& server : clusterd_children())
      if (server.second.size() == 8 && server.second[4] == state() + batch)
        args.assign(server.second.begin() + 1, server.second.end());
    EXPECT_EQ(args, (std::vector<std::string>{"2", "42", "67108864", state() + batch, "0", "0", "0"}));
    while (h.nextRow() == 0) {
    }
    EXPECT_TRUE(h.errors().empty()) << h.errors()[0];
    h.finishRun();
    h.releaseStep();
    EXPECT_EQ(steptest::partition(steptest::output(h), 0, 1, 2, 1), expected);
  }
}

/* A second run of one step object reuses its connection; a changed
** BACKUPNUMROWS renews it. An input of exactly RECSPERTRANS rows ends with
** a header-only batch the step does not wait for. */
TEST_F(RtcClientTest, ConnectionBetweenRuns) {
  StepHost h;
  client(h, steptest::people_csv(0, 10));
  h.setParameter("RECSPERTRANS", text("10"));
  h.setParameter("RECONNDELAY", text("0"));
  ASSERT_TRUE(h.declare(make()));
  auto runOnce = [&]() {
    ASSERT_EQ(h.buildOutputs(2), 7);
    ASSERT_TRUE(h.prepareRun()) << (h.errors().empty() ? "" : h.errors()[0]);
    int rc, n = 0;
    while ((rc = h.nextRow()) == 0) n++;
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(n, 10);
    h.finishRun();
  };
  auto logged = [&](const char* line) {
    int count = 0;
    for (const auto& l : h.logLines()) count += l.text == line;
    return count;
  };
  runOnce();
  EXPECT_EQ(logged("Reusing existing RTC server connection"), 0);
  runOnce();
  EXPECT_EQ(logged("Reusing existing RTC server connection"), 1);
  h.setParameter("BACKUPNUMROWS", text("5"));
  runOnce();
  EXPECT_EQ(logged("Shut down RTC Server connection due to config changes"), 1);
  EXPECT_EQ(logged("Reusing existing RTC server connection"), 1);
  h.releaseStep();
  EXPECT_TRUE(h.errors().empty());
}

/* Runs that start no server, and the refusals. */
TEST_F(RtcClientTest, NoServerAndRefusals) {
  {
    SCOPED_TRACE("DELAYMEMALLOC and an empty input");
    StepHost h;
    client(h, "ID:integer,PHONE:string(12),MAIL:string(20)\n");
    h.setParameter("DELAYMEMALLOC", text("true"));
    EXPECT_EQ(h.run(make()), 0);
    EXPECT_TRUE(clusterd_children().empty());
  }
  struct Case {
    const char* name;
    int runMode;
    bool temp;
    std::string expected;
  } cases[] = {
      {"run mode 0", 0, true, catalogue(kComponent, 562)},
      {"no BASE/TEMP, even without field-map outputs", 1, false, catalogue(kComponent, 423)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StepHost h;
    steptest::rtc_host(h, steptest::people_csv(0, 3), state());
    h.setParameterList("FIELD_MAP", {});
    if (c.temp) h.setOption("BASE/TEMP", dir.c_str());
    h.setRunMode(c.runMode);
    EXPECT_EQ(h.run(make()), 1);
    ASSERT_FALSE(h.errors().empty());
    EXPECT_EQ(h.errors()[0], c.expected);
  }
  {
    SCOPED_TRACE("a field map without outputs: no data file");
    StepHost h;
    client(h, steptest::people_csv(0, 5));
    h.setParameterList("FIELD_MAP", {});
    EXPECT_EQ(h.run(make()), 0) << (h.errors().empty() ? "" : h.errors()[0]);
    EXPECT_EQ(h.rows().size(), 5u);
  }
}

/* The exchange's cases against the real server. */
TEST_F(RtcClientTest, ExchangeCases) {
  {
    SCOPED_TRACE("a stale server heartbeat is deleted and a server started");
    std::ofstream(state() + "_clusterd.hb") << "stale";
    StepHost h;
    client(h, steptest::people_csv(0, 5));
    EXPECT_EQ(h.run(make()), 0) << (h.errors().empty() ? "" : h.errors()[0]);
    bool started = false;
    for (const auto& l : h.logLines()) started = started || l.text == "RTC Server has been started";
    EXPECT_TRUE(started);
  }
  {
    SCOPED_TRACE("a server of other conditions writes an error line");
    StepHost h;
    client(h, steptest::people_csv(0, 5));
    h.setParameterList("CONDITIONS", rows({{"0", "PHONE"}, {"1", "MAIL"}, {"2", "MAIL"}}));
    EXPECT_EQ(h.run(make()), 1);
    ASSERT_FALSE(h.errors().empty());
    EXPECT_EQ(h.errors().back(), "Server reported error:The batch has 3 conditions; the server clusters 2");
  }
  {
    SCOPED_TRACE("names that do not fit 260 bytes");
    std::string deep = std::string(dir.c_str()) + "/" + std::string(250 - strlen(dir.c_str()), 'd');
    StepHost h;
    client(h, steptest::people_csv(0, 5));
    h.setParameter("STATEFILE", text(deep.c_str()));
    EXPECT_EQ(h.run(make()), 1);
    ASSERT_FALSE(h.errors().empty());
    EXPECT_EQ(h.errors().back(), catalogue(kComponent, 565));
  }
  {
    SCOPED_TRACE("another client's names in the communication file, then the server gone");
    /* The test plays the server: it holds the heartbeat and leaves the
    ** names in place, then lets the heartbeat go. */
    int hb = open((state() + "x_clusterd.hb").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_EQ(flock(hb, LOCK_EX | LOCK_NB), 0);
    std::ofstream(state() + "x_clusterd.comm") << "a\nb\nc\nd\n";
    /* The client cannot end before the heartbeat goes: timed from the
    ** moment the release begins its wait. */
    auto start = std::chrono::steady_clock::now();
    std::thread release([hb]() {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      ::close(hb);
    });
    StepHost h;
    client(h, steptest::people_csv(0, 5));
    h.setParameter("STATEFILE", text((state() + "x").c_str()));
    EXPECT_EQ(h.run(make()), 1);
    release.join();
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    ASSERT_FALSE(h.errors().empty());
    EXPECT_EQ(h.errors()[0], catalogue(kComponent, 566));
    EXPECT_EQ(steptest::file_text(state() + "x_clusterd.comm"), "a\nb\nc\nd\n");
  }
}

/* A communication file still holding another client's names: the client
** waits until the real server has taken (here: refused) them, then hands
** its own over and is served. */
TEST_F(RtcClientTest, WaitsForABusyCommunicationFile) {
  std::string program = std::string(VQ_STEPPLUGIN_DIR) + "/clusterd";
  pid_t server = fork();
  if (server == 0) {
    execl(program.c_str(), program.c_str(), "2", "42", "0", state().c_str(), "0", "0", "0", "--linger-ms=300",
          (char*)nullptr);
    _exit(127);
  }
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!heartbeatHeld() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_TRUE(heartbeatHeld());
  kill(server, SIGSTOP);
  std::ofstream(state() + "_clusterd.comm") << "a\nb\nc\nd\n";
  std::thread resume([server]() {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    kill(server, SIGCONT);
  });
  StepHost h;
  client(h, steptest::people_csv(0, 20));
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(h.run(make()), 0) << (h.errors().empty() ? "" : h.errors()[0]);
  resume.join();
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
  EXPECT_EQ(h.rows().size(), 20u);
  std::vector<std::string> lines;
  for (const auto& l : h.logLines()) lines.push_back(l.text);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "RTC Server is already running, waiting to connect..."), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Connection established"), lines.end());
  int status = 0;
  EXPECT_EQ(waitpid(server, &status, 0), server);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

/* A client looking at the heartbeat holds it for the moment of its look
** (a starter looks every millisecond while its server starts): a server
** starting under such looks, over a heartbeat left behind, still runs;
** one started beside it gives way with status 3. */
TEST_F(RtcClientTest, AServerStartsWhileClientsLookAtItsHeartbeat) {
  std::string program = std::string(VQ_STEPPLUGIN_DIR) + "/clusterd";
  auto start = [&]() {
    pid_t pid = fork();
    if (pid == 0) {
      execl(program.c_str(), program.c_str(), "2", "42", "0", state().c_str(), "0", "0", "0", "--linger-ms=60000",
            (char*)nullptr);
      _exit(127);
    }
    return pid;
  };
  for (int round = 0; round < 3; round++) {
    SCOPED_TRACE(round);
    std::ofstream(state() + "_clusterd.hb") << "";
    std::atomic<bool> stop{false};
    std::thread looker([&]() {
      while (!stop) heartbeatHeld();
    });
    pid_t server = start();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stop = true;
    looker.join();
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!heartbeatHeld() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    int status = 0;
    ASSERT_EQ(waitpid(server, &status, WNOHANG), 0) << "the server ended with " << status;
    EXPECT_TRUE(heartbeatHeld());
    pid_t second = start();
    EXPECT_EQ(waitpid(second, &status, 0), second);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
    kill(server, SIGTERM);
    EXPECT_EQ(waitpid(server, &status, 0), server);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
}

/* Two vqsteprun processes start at once over halves of a set with one
** state file and share one server; a READONLY in-process run over the
** whole set afterwards gives the partition of one run over it. */
TEST_F(RtcClientTest, TwoProcessesShareOneServer) {
  const int n = 400;
  std::string d = dir.c_str();
  for (int half = 0; half < 2; half++) {
    std::ofstream(d + "/half" + std::to_string(half) + ".csv") << steptest::people_csv(half * n / 2, n / 2);
    std::ofstream(d + "/job" + std::to_string(half) + ".json")
        << "{\"step\": \"REALTIMECLUSTERCLIENT\", \"options\": {\"BASE/TEMP\": \"" << d << "\"},"
        << " \"parents\": [{\"csv\": \"half" << half << ".csv\"}], \"parameters\": {"
        << "\"FIELD_MAP\": [[\"ID\", \"ID\"]], \"CONDITIONS\": [[0, \"PHONE\"], [1, \"MAIL\"]],"
        << " \"OUTPUTNAME\": \"CLID\", \"OUTCOLLAPSEDID\": \"C\", \"RECSPERTRANS\": 16, \"STATEFILE\": \"" << state()
        << "\"}}";
  }
  pid_t pids[2];
  for (int half = 0; half < 2; half++) {
    std::string job = d + "/job" + std::to_string(half) + ".json", out = d + "/out" + std::to_string(half) + ".csv";
    pids[half] = fork();
    if (pids[half] == 0) {
      execl(VQ_VQSTEPRUN, VQ_VQSTEPRUN, VQ_CLUSPLUG_LIBRARY, job.c_str(), out.c_str(), (char*)nullptr);
      _exit(127);
    }
  }
  for (pid_t p : pids) {
    int status = 0;
    ASSERT_EQ(waitpid(p, &status, 0), p);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  /* The server writes the state when it ends. */
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (std::chrono::steady_clock::now() < until && heartbeatHeld())
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_FALSE(heartbeatHeld());
  StepHost whole;
  steptest::rtc_host(whole, steptest::people_csv(0, n), d + "/single");
  ASSERT_EQ(whole.run(make("REALTIMECLUSTER")), 0);
  auto expected = steptest::partition(steptest::output(whole), 0, 1, 2, 1);
  StepHost again;
  steptest::rtc_host(again, steptest::people_csv(0, n), state());
  again.setParameter("READONLY", text("true"));
  ASSERT_EQ(again.run(make("REALTIMECLUSTER")), 0);
  std::map<std::string, std::set<std::string>> byNumber;
  for (const auto& row : steptest::output(again)) byNumber[row[1]].insert(row[0]);
  std::set<std::set<std::string>> direct;
  for (auto& g : byNumber) direct.insert(g.second);
  EXPECT_EQ(direct, expected);
}

}  // namespace
