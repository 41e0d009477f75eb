/*
** Tests of the logger stand-in: lines kept until the file opens, levels
** from the options, one line per message.
*/
#include "logcore.h"

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "cfgfile.h"
#include "tempdir_testing.h"

namespace {

std::string read_all(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(LogCore, KeptLinesLevelsAndLineFormat) {
  vqtest::TempDir tmp("vqlog");
  const char* dir = tmp.c_str();
  std::string path = std::string(dir) + "/zmserver.log";
  vq_logger* zns = vq_log_get_logger("VQ.ZNS");
  vq_logger* soap = vq_log_get_logger("VQ.GSOAP");
  EXPECT_EQ(vq_log_get_logger("VQ.ZNS"), zns);
  EXPECT_EQ(vq_log_level(zns), 3);
  vq_log_write(zns, 3, "f", 1, "before the file %d", 1);
  vq_log_write(soap, 2, "f", 1, "below the level");

  /* The options are read when the file opens. */
  ASSERT_EQ(vqb_cfg_set(vqbGetConfigOptions(), "BASE/LOG_LEVEL/VQ.GSOAP", "1", nullptr, 0), 0);
  ASSERT_EQ(vq_log_open(path.c_str()), 0);
  EXPECT_EQ(vq_log_level(soap), 1);
  vq_log_write(soap, 2, "f", 1, "now written");
  vq_log_write(zns, 2, "f", 1, "still below");
  vq_log_shutdown();

  std::string log = read_all(path);
  std::istringstream lines(log);
  std::string first, second, extra;
  ASSERT_TRUE(std::getline(lines, first));
  ASSERT_TRUE(std::getline(lines, second));
  EXPECT_FALSE(std::getline(lines, extra)) << log;
  EXPECT_EQ(first.substr(23), " 3 VQ.ZNS: before the file 1");
  EXPECT_EQ(second.substr(23), " 2 VQ.GSOAP: now written");
  EXPECT_EQ(first[4], '-');
  EXPECT_EQ(first[13], ':');
  vqb_cfg_unset(vqbGetConfigOptions(), "BASE/LOG_LEVEL/VQ.GSOAP");
}

/* Threads that write at once leave every line whole, none lost. */
TEST(LogCore, ConcurrentWritersKeepTheirLinesWhole) {
  vqtest::TempDir tmp("vqlog");
  const char* dir = tmp.c_str();
  std::string path = std::string(dir) + "/zmserver.log";
  ASSERT_EQ(vq_log_open(path.c_str()), 0);
  vq_logger* zns = vq_log_get_logger("VQ.ZNS");
  const std::string payload(300, 'p');
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; t++)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 500; i++) vq_log_write(zns, 3, "f", 1, "t%d i%d %s", t, i, payload.c_str());
    });
  for (auto& th : threads) th.join();
  vq_log_shutdown();
  std::istringstream lines(read_all(path));
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    count++;
    ASSERT_EQ(line.size() - line.rfind(' ') - 1, payload.size()) << line.substr(0, 80);
  }
  EXPECT_EQ(count, 8 * 500);
}

/* A line is its head (time, level, name) and the message, cut at 8191
** bytes of text; a logger whose name leaves no room in the line buffer
** writes the same line. */
TEST(LogCore, LineHeadsAndLongTexts) {
  vqtest::TempDir tmp("vqlog");
  const char* dir = tmp.c_str();
  std::string path = std::string(dir) + "/zmserver.log";
  ASSERT_EQ(vq_log_open(path.c_str()), 0);
  const std::string long_name = "VQ.Long." + std::string(400, 'n');
  vq_logger* low = vq_log_get_logger("VQ.Low");
  vq_log_set_level(low, -100);
  struct {
    const char* logger;
    int level;
    size_t text;   /* bytes of message given */
    size_t kept;   /* bytes of message written */
  } cases[] = {
      {"VQ.ZNS", 3, 0, 0},           {"VQ.ZNS", 3, 100, 100},     {"VQ.ZNS", 3, 8191, 8191},
      {"VQ.ZNS", 3, 8192, 8191},     {"VQ.ZNS", 3, 20000, 8191},  {long_name.c_str(), 3, 50, 50},
      {long_name.c_str(), 4, 9000, 8191}, {"VQ.Low", 0, 5, 5},    {"VQ.Low", -7, 5, 5},
      {"VQ.Low", 12, 5, 5},          {"VQ.Low", 1234567, 5, 5},
  };
  for (const auto& c : cases)
    vq_log_write(vq_log_get_logger(c.logger), c.level, "f", 1, "%s", std::string(c.text, 'x').c_str());
  vq_log_write(vq_log_get_logger("VQ.ZNS"), 3, "f", 1, "ab%ccd", 0); /* a text ends at its null */
  vq_log_shutdown();
  vq_log_set_level(low, 3);
  std::istringstream lines(read_all(path));
  for (const auto& c : cases) {
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    std::string head = " " + std::to_string(c.level) + " " + c.logger + ": ";
    EXPECT_EQ(line.substr(23, head.size()), head) << c.logger;
    EXPECT_EQ(line.substr(23 + head.size()), std::string(c.kept, 'x')) << c.text;
  }
  std::string line, extra;
  ASSERT_TRUE(std::getline(lines, line));
  EXPECT_EQ(line.substr(23), " 3 VQ.ZNS: ab");
  EXPECT_FALSE(std::getline(lines, extra));
}

/* A message is one line whatever it carries: a value with line ends or
** other control characters cannot write a line that reads as the logger's
** own, with a short or a long logger name alike. */
TEST(LogCore, ControlCharactersInAMessageAreWrittenEscaped) {
  vqtest::TempDir tmp("vqlog");
  std::string path = tmp.path() + "/job.log";
  ASSERT_EQ(vq_log_open(path.c_str()), 0);
  const std::string long_name = "VQ.Long." + std::string(400, 'n');
  struct {
    const char* text;
    const char* line;
  } cases[] = {
      {"input x\n2026-12-29 04:00:00.000 3 VQ.WorkFlow: [ROOT]Setting Execution State: ERROR",
       "input x\\n2026-12-29 04:00:00.000 3 VQ.WorkFlow: [ROOT]Setting Execution State: ERROR"},
      {"cr\rlf\r\n", "cr\\rlf\\r\\n"},
      {"bell\a esc\x1b del\x7f tab\tkept", "bell\\x07 esc\\x1b del\\x7f tab\tkept"},
      {"Gr\xc3\xbc\xc3\x9f\x65 \xe4\xb8\xad", "Gr\xc3\xbc\xc3\x9f\x65 \xe4\xb8\xad"},
  };
  for (const char* name : {"VQ.Escaped", long_name.c_str()})
    for (const auto& c : cases) vq_log_write(vq_log_get_logger(name), 3, "f", 1, "%s", c.text);
  vq_log_shutdown();
  std::istringstream lines(read_all(path));
  for (const char* name : {"VQ.Escaped", long_name.c_str()})
    for (const auto& c : cases) {
      std::string line;
      ASSERT_TRUE(std::getline(lines, line));
      EXPECT_EQ(line.substr(23), std::string(" 3 ") + name + ": " + c.line) << c.text;
    }
  std::string extra;
  EXPECT_FALSE(std::getline(lines, extra));
}

/* A logger without a threshold of its own takes that of its nearest
** configured ancestor name; a name that only begins like another is not
** its descendant. */
TEST(LogCore, ThresholdsComeFromTheNearestConfiguredAncestor) {
  vqb_cfg* options = vqbGetConfigOptions();
  ASSERT_EQ(vqb_cfg_set(options, "BASE/LOG_LEVEL/VQ.WorkFlow", "2", nullptr, 0), 0);
  ASSERT_EQ(vqb_cfg_set(options, "BASE/LOG_LEVEL/VQ.WorkFlow.Job", "5", nullptr, 0), 0);
  struct Case {
    const char* name;
    int level;
  } cases[] = {
      {"VQ.WorkFlow.Exec.Fork", 2}, {"VQ.WorkFlow", 2},    {"VQ.WorkFlow.Job", 5},
      {"VQ.WorkFlow.Job.Node", 5},  {"VQ.Monitor", 3},     {"VQ.WorkFlowX", 3},
      {"VQ", 3},                    {"VQ.WorkFlow.", 2},   {"vq.workflow.exec", 2},
  };
  for (const Case& c : cases) EXPECT_EQ(vq_log_level(vq_log_get_logger(c.name)), c.level) << c.name;
  vqb_cfg_unset(options, "BASE/LOG_LEVEL/VQ.WorkFlow");
  vqb_cfg_unset(options, "BASE/LOG_LEVEL/VQ.WorkFlow.Job");
}

/* With VQ_LOG_FILE set, every line written also goes there, also while no
** log file is open; the log file gets its lines as before. */
TEST(LogCore, LinesAlsoGoToTheFileOfVqLogFile) {
  vqtest::TempDir tmp("vqlog");
  const char* dir = tmp.c_str();
  std::string path = std::string(dir) + "/zmserver.log";
  std::string extra = std::string(dir) + "/extra.log";
  ASSERT_EQ(setenv("VQ_LOG_FILE", extra.c_str(), 1), 0);
  vqb_cfg* options = vqbGetConfigOptions();
  ASSERT_EQ(vqb_cfg_set(options, "BASE/LOG_LEVEL/VQ.WorkFlow", "2", nullptr, 0), 0);
  ASSERT_EQ(vq_log_open(path.c_str()), 0);
  vq_logger* fork = vq_log_get_logger("VQ.WorkFlow.Exec.Fork");
  vq_logger* monitor = vq_log_get_logger("VQ.Monitor");
  vq_log_write(fork, 2, "f", 1, "fork debug %d", 1);
  vq_log_write(monitor, 2, "f", 1, "monitor debug");
  vq_log_write(monitor, 4, "f", 1, "monitor warning");
  vq_log_shutdown();
  vq_log_write(fork, 3, "f", 1, "after the log closed");
  std::string main_log = read_all(path);
  std::string extra_log = read_all(extra);
  for (const std::string* log : {&main_log, &extra_log}) {
    EXPECT_NE(log->find(" 2 VQ.WorkFlow.Exec.Fork: fork debug 1\n"), std::string::npos) << *log;
    EXPECT_EQ(log->find("monitor debug"), std::string::npos) << *log;
    EXPECT_NE(log->find(" 4 VQ.Monitor: monitor warning\n"), std::string::npos) << *log;
  }
  EXPECT_EQ(main_log.find("after the log closed"), std::string::npos);
  EXPECT_NE(extra_log.find(" 3 VQ.WorkFlow.Exec.Fork: after the log closed\n"), std::string::npos)
      << extra_log;

  /* The log file itself named by VQ_LOG_FILE gets each line once. */
  ASSERT_EQ(setenv("VQ_LOG_FILE", path.c_str(), 1), 0);
  ASSERT_EQ(vq_log_open(path.c_str()), 0);
  vq_log_write(fork, 3, "f", 1, "only once");
  vq_log_shutdown();
  main_log = read_all(path);
  EXPECT_NE(main_log.find("only once"), std::string::npos);
  EXPECT_EQ(main_log.find("only once"), main_log.rfind("only once")) << main_log;

  unsetenv("VQ_LOG_FILE");
  vqb_cfg_unset(options, "BASE/LOG_LEVEL/VQ.WorkFlow");
}

void collect_logger(void* data, const char* name, int level) {
  auto* seen = static_cast<std::vector<std::pair<std::string, int>>*>(data);
  seen->emplace_back(name, level);
  /* The list is taken first, so the visit may use the loggers. */
  vq_log_get_logger("VQ.Test.List.MadeWhileVisiting");
}

TEST(LogCore, ListsTheCurrentLoggersWithTheirLevels) {
  vq_log_set_level(vq_log_get_logger("VQ.Test.List.B"), 5);
  vq_log_set_level(vq_log_get_logger("VQ.Test.List.A"), 1);
  std::vector<std::pair<std::string, int>> seen;
  int count = vq_log_list(collect_logger, &seen);
  ASSERT_EQ(count, (int)seen.size());
  std::vector<std::pair<std::string, int>> ours;
  for (const auto& entry : seen)
    if (entry.first.rfind("VQ.Test.List.", 0) == 0) ours.push_back(entry);
  const std::vector<std::pair<std::string, int>> expected = {{"VQ.Test.List.A", 1}, {"VQ.Test.List.B", 5}};
  EXPECT_EQ(ours, expected);
  seen.clear();
  EXPECT_EQ(vq_log_list(collect_logger, &seen), count + 1);
  EXPECT_EQ(vq_log_list(nullptr, nullptr), -1);
}

}  // namespace
