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

namespace {

// A path that cannot be opened gives an empty text and no failure here; the checks on the lines
// then fail in the caller.
std::string read_all(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(LogCore, KeptLinesLevelsAndLineFormat) {
  // mkdtemp writes the name it made over the six X's, so this has to be an array of its own and
  // not a pointer to a literal.
  char dir[] = "/tmp/vqlog-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string path = std::string(dir) + "/zmserver.log";
  vq_logger* zns = vq_log_get_logger("VQ.ZNS");
  vq_logger* soap = vq_log_get_logger("VQ.GSOAP");
  EXPECT_EQ(vq_log_get_logger("VQ.ZNS"), zns);
  EXPECT_EQ(vq_log_level(zns), 3);
  vq_log_write(zns, 3, "f", 1, "before the file %d", 1);
  // Lowering this logger's level to 1 further down must not bring this line back: the file is
  // expected to hold two lines only.
  vq_log_write(soap, 2, "f", 1, "below the level");

  /* The options are read when the file opens. */
  ASSERT_EQ(vqb_cfg_set(vqbGetConfigOptions(), "BASE/LOG_LEVEL/VQ.GSOAP", "1", nullptr, 0), 0);
  ASSERT_EQ(vq_log_open(path.c_str()), 0);
  EXPECT_EQ(vq_log_level(soap), 1);
  vq_log_write(soap, 2, "f", 1, "now written");
  // The option names VQ.GSOAP alone, so VQ.ZNS stays at level 3 and a message of level 2 is
  // dropped.
  vq_log_write(zns, 2, "f", 1, "still below");
  vq_log_shutdown();

  std::string log = read_all(path);
  std::istringstream lines(log);
  std::string first, second, extra;
  ASSERT_TRUE(std::getline(lines, first));
  ASSERT_TRUE(std::getline(lines, second));
  EXPECT_FALSE(std::getline(lines, extra)) << log;
  // Skips the 23 characters before the level; of those only the '-' at index 4 and the ':' at
  // index 13 are checked. substr throws when a line is shorter than 23.
  EXPECT_EQ(first.substr(23), " 3 VQ.ZNS: before the file 1");
  EXPECT_EQ(second.substr(23), " 2 VQ.GSOAP: now written");
  EXPECT_EQ(first[4], '-');
  EXPECT_EQ(first[13], ':');
  vqb_cfg_unset(vqbGetConfigOptions(), "BASE/LOG_LEVEL/VQ.GSOAP");
  unlink(path.c_str());
  rmdir(dir);
}

/* Threads that write at once leave every line whole, none lost. */
TEST(LogCore, ConcurrentWritersKeepTheirLinesWhole) {
  char dir[] = "/tmp/vqlog-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string path = std::string(dir) + "/zmserver.log";
  ASSERT_EQ(vq_log_open(path.c_str()), 0);
  vq_logger* zns = vq_log_get_logger("VQ.ZNS");
  // Has no space in it, so the last space of a written line is the one just before the payload.
  const std::string payload(300, 'p');
  std::vector<std::thread> threads;
  // t is captured by value because the loop goes on changing it; the rest may be references, since
  // the threads are joined before those go out of scope.
  for (int t = 0; t < 8; t++)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 500; i++) vq_log_write(zns, 3, "f", 1, "t%d i%d %s", t, i, payload.c_str());
    });
  // Every writer has to end before the log is shut down, or late messages would miss the file and
  // the count.
  for (auto& th : threads) th.join();
  vq_log_shutdown();
  std::istringstream lines(read_all(path));
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    count++;
    // A line cut or mixed with another shows here: one broken after 100 letters would give 100 and
    // not 300.
    ASSERT_EQ(line.size() - line.rfind(' ') - 1, payload.size()) << line.substr(0, 80);
  }
  EXPECT_EQ(count, 8 * 500);
  unlink(path.c_str());
  rmdir(dir);
}

}  // namespace
