/*
** The GoogleTest fixture of the server's tests: a temporary installation
** home (bin linked to the program directory, etc/zmserver.cfg written from
** a table of keys, etc/security), the real vqintgsvr started in it as a
** child process, bounded waits for its start or end, and a stop by SIGTERM
** that fails the test when the server does not end in time.
*/
#ifndef SERVER_TESTING_SERVER_FIXTURE_H
#define SERVER_TESTING_SERVER_FIXTURE_H

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "server_process.h"
#include "tempdir_testing.h"

namespace vqsrv {

/* Keys of etc/zmserver.cfg, written in this order. */
using key_table = std::vector<std::pair<std::string, std::string>>;

/* The built server program and its directory. */
std::string program_path();
std::string program_dir();

class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  /* Writes etc/zmserver.cfg from the table. */
  void WriteConfig(const key_table& keys);
  /* Starts "vqintgsvr -home <home>" plus extra arguments; true once the log
  ** says "ZNS initialization successful", false when the process ended
  ** first (its exit code then in exit_code_) or the wait timed out. */
  bool Start(const std::vector<std::string>& extra_args = {});
  /* SIGTERM, then a bounded wait; a server that does not end is killed and
  ** the test fails. Returns the exit code. */
  int Stop();
  /* Runs the program with arguments to its end; returns the exit code and
  ** gives its standard output (and, when err is given, its standard
  ** error). */
  int RunCommand(const std::vector<std::string>& args, std::string* out, std::string* err = nullptr);

  /* The server log of the last start (searched under the work root). */
  std::string Log() const;
  std::string LogPath() const;
  std::string Events() const;
  /* The standard error of the last start. */
  std::string Stderr() const;

  std::unique_ptr<vqtest::TempDir> home_dir_;
  std::string home_;       /* ends with '/' */
  std::string work_root_;  /* where the log is looked for */
  std::string events_path_;
  std::string unit_dir_;
  child_process child_;
  pid_t last_pid_ = 0;     /* the process of the last start */
  int soap_port_ = 0;      /* the SOAP port of the configuration */
  int exit_code_ = -1;
  double started_ms_ = 0; /* time of the spawn */

  static constexpr int k_start_timeout_ms = 30000;
  static constexpr int k_stop_timeout_ms = 30000;
};

/* Lines of text; position of the first line at or after from that contains
** needle, or -1. */
std::vector<std::string> split_lines(const std::string& text);
int find_line(const std::vector<std::string>& lines, const std::string& needle, int from = 0);

}  // namespace vqsrv

#endif /* SERVER_TESTING_SERVER_FIXTURE_H */
