/* The trace log of one process: silent without the values file and with an
** empty value, then on once, opened by repositories on eight threads at
** once with one opening line, and the forms of a line. The switch is
** process-wide and never goes off, so the steps run in this order in one
** test. */
#include "mon_trace.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "mon_repos.h"
#include "tempdir_testing.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> lines_of(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

TEST(MonitorTrace, SwitchedOnOnceFromTheRegistry) {
  vqtest::TempDir tmp("vqmontrace");
  std::string dir = tmp.path();
  setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  std::string trace = dir + "/trace.log";
  fs::path values = fs::path(dir) / "vqregistry/Software/Velquor Corporation/monitor.reg";

  /* no values file, then an empty value: nothing is made */
  vqmon_trace_open();
  vqmon_trace_write(VqbString("not written"), 1, false);
  fs::create_directories(values.parent_path());
  std::ofstream(values) << "logfile =\n";
  vqmon_trace_open();
  vqmon_trace_write(VqbString("not written"), 1, false);
  EXPECT_FALSE(fs::exists(trace));

  /* with the value, repositories opened on several threads at once write
  ** the opening line once */
  std::ofstream(values) << "logfile = " << trace << "\n";
  std::atomic<bool> go{false};
  std::atomic<int> opened{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; t++)
    threads.emplace_back([&, t] {
      while (!go) std::this_thread::yield();
      VqbString error;
      std::string name = dir + "/r" + std::to_string(t) + ".vqrepo";
      MonitorRepository* r = MonitorRepository::open(MON_OPEN_CREATE_FILE, VqbString(name.c_str()), VqbString(""), error);
      if (r == nullptr) return;
      opened++;
      r->close();
    });
  go = true;
  for (std::thread& t : threads) t.join();
  ASSERT_EQ(opened, 8);
  /* a value changed later is not seen */
  std::ofstream(values) << "logfile = " << dir << "/other.log\n";
  vqmon_trace_open();
  vqmon_trace_write(VqbString("numbered"), 7, false);
  vqmon_trace_write(VqbString("unnumbered"), -1, false);
  vqmon_trace_write(VqbString("continued"), 0, true);
  std::vector<std::string> lines = lines_of(trace);
  ASSERT_EQ(lines.size(), 4u);
  std::regex stamp("^\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2} (.*)$");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(lines[0], m, stamp)) << lines[0];
  EXPECT_EQ(m[1], "Log opened for monitoring");
  ASSERT_TRUE(std::regex_match(lines[1], m, stamp)) << lines[1];
  EXPECT_EQ(m[1], "numbered [7]");
  ASSERT_TRUE(std::regex_match(lines[2], m, stamp)) << lines[2];
  EXPECT_EQ(m[1], "unnumbered");
  EXPECT_EQ(lines[3], std::string(20, ' ') + "continued [0]");
  EXPECT_FALSE(fs::exists(dir + "/other.log"));
  struct stat st;
  ASSERT_EQ(stat(trace.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  /* the file may go between lines */
  fs::remove(trace);
  vqmon_trace_write(VqbString("again"), -1, false);
  EXPECT_EQ(lines_of(trace).size(), 1u);
}

}  // namespace
