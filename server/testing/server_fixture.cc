/*
** The server test fixture (see server_fixture.h).
*/
#include "server_fixture.h"

#include "free_port.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace vqsrv {

// Runs the server program as a child process in a temporary home and lets a test watch it through
// its files. SetUp builds the home and a default configuration; a test may replace that with
// WriteConfig before Start, which waits for the success message in the log. Stop ends the child
// and must be called before the test is over, or TearDown reports a failure. RunCommand starts the
// same program for a single command beside the server.
std::string program_path() { return VQ_SERVER_PROGRAM; }

// Keeps the last slash: "/a/b/prog" gives "/a/b/". A path without a slash gives an empty string,
// so the program path must name a directory for SetUp's pop_back.
std::string program_dir() {
  std::string p = program_path();
  return p.substr(0, p.rfind('/') + 1);
}

void ServerTest::SetUp() {
  home_dir_ = std::make_unique<vqtest::TempDir>("vqsrv");
  home_ = home_dir_->path() + "/";
  ASSERT_EQ(mkdir((home_ + "etc").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((home_ + "etc/security").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((home_ + "units").c_str(), 0755), 0);
  std::string bin = program_dir();
  bin.pop_back();
  ASSERT_EQ(symlink(bin.c_str(), (home_ + "bin").c_str()), 0);
  work_root_ = home_ + "var/server_logs/";
  events_path_ = home_ + "events.log";
  unit_dir_ = home_ + "units/";
  // A usable configuration exists from here on; a later WriteConfig replaces the whole file.
  WriteConfig({});
}

void ServerTest::TearDown() {
  // The failure is recorded before the check below, so a test that forgot Stop also keeps its
  // home.
  if (child_.pid != 0) {
    ADD_FAILURE() << "the server was still running at the end of the test";
    Stop();
  }
  /* a failed test's home stays to be looked at */
  if (HasFailure() && home_dir_ != nullptr) home_dir_->keep();
  home_dir_.reset();
}

void ServerTest::WriteConfig(const key_table& keys) {
  std::string text = "# written by the server test fixture\n";
  /* Tests run without a default repository unless they configure one. */
  bool repos_key = false;
  // A key given by the test suppresses the fixture's own line, so the file does not set it twice.
  for (const auto& kv : keys) repos_key |= kv.first == "ZMSERVER/IGNORE_REPOS_VER";
  if (!repos_key) text += "ZMSERVER/IGNORE_REPOS_VER = yes\n";
  /* Each server gets a free loopback port for SOAP unless the test names one. */
  bool port_key = false;
  for (const auto& kv : keys) port_key |= kv.first == "ZMSERVER/SOAP/LISTEN_PORT";
  if (!port_key) {
    // Each call without a port key reserves another port, and its lock lasts until the test
    // process ends.
    soap_port_ = free_loopback_port();
    text += "ZMSERVER/SOAP/LISTEN_PORT = " + std::to_string(soap_port_) + "\n";
  }
  for (const auto& kv : keys) {
    text += kv.first + " = " + kv.second + "\n";
    // Keeps soap_port_ equal to the file: with the port key set to "12345", no free port is taken
    // and soap_port_ becomes 12345.
    if (kv.first == "ZMSERVER/SOAP/LISTEN_PORT") soap_port_ = atoi(kv.second.c_str());
  }
  ASSERT_TRUE(write_file(home_ + "etc/zmserver.cfg", text));
  for (const auto& kv : keys)
    if (kv.first == "ZMSERVER/WORK_ROOT_PATH") work_root_ = kv.second;
}

// False without a recorded failure means that the server ended by itself, with its code in
// exit_code_; a test of a refused configuration can rely on this. A failed spawn or a timeout does
// record a failure.
bool ServerTest::Start(const std::vector<std::string>& extra_args) {
  std::vector<std::string> args = {program_path(), "-home", home_};
  args.insert(args.end(), extra_args.begin(), extra_args.end());
  std::vector<std::string> env = {"VQ_EVENTLOG_FILE=" + events_path_, "VQ_UNIT_DIR=" + unit_dir_};
  started_ms_ = now_ms();
  if (!spawn(program_path(), args, env, home_ + "stdout.txt", &child_, home_ + "stderr.txt")) {
    ADD_FAILURE() << "cannot start " << program_path();
    return false;
  }
  // Must be set before the loop, because Log finds the file by this pid.
  last_pid_ = child_.pid;
  double end = now_ms() + k_start_timeout_ms;
  while (now_ms() < end) {
    // Looked at before the exit check, so a server that logs success and ends at once still counts
    // as started.
    if (Log().find("ZNS initialization successful") != std::string::npos) return true;
    if (has_exited(&child_, &exit_code_)) return false;
    usleep(2000);
  }
  ADD_FAILURE() << "the server neither started nor ended within " << k_start_timeout_ms << " ms";
  kill_hard(&child_);
  return false;
}

int ServerTest::Stop() {
  // With no child left, the code saved last is returned again.
  if (child_.pid == 0) return exit_code_;
  kill(child_.pid, SIGTERM);
  if (!wait_exit(&child_, k_stop_timeout_ms, &exit_code_)) {
    ADD_FAILURE() << "the server did not end within " << k_stop_timeout_ms << " ms of SIGTERM";
    kill_hard(&child_);
    exit_code_ = -1;
  }
  return exit_code_;
}

int ServerTest::RunCommand(const std::vector<std::string>& args, std::string* out, std::string* err) {
  std::vector<std::string> argv = {program_path()};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> env = {"VQ_EVENTLOG_FILE=" + events_path_, "VQ_UNIT_DIR=" + unit_dir_};
  // A child of its own leaves child_ and last_pid_ alone, so a command can run while the server
  // does. The arguments are passed as given, without an added -home.
  child_process child;
  std::string out_path = home_ + "command.txt";
  std::string err_path = err != nullptr ? home_ + "command-err.txt" : "";
  if (!spawn(program_path(), argv, env, out_path, &child, err_path)) {
    ADD_FAILURE() << "cannot start " << program_path();
    return -1;
  }
  int code = -1;
  if (!wait_exit(&child, k_stop_timeout_ms, &code)) {
    ADD_FAILURE() << "the command did not end in time";
    kill_hard(&child);
  }
  // Read only after the wait, when the command has finished writing. Each command uses the same
  // file names, so the text is copied out now.
  if (out != nullptr) *out = read_file(out_path);
  if (err != nullptr) *err = read_file(err_path);
  return code;
}

// Uses last_pid_ and not child_.pid, so the log can still be read after the server has ended.
std::string ServerTest::LogPath() const { return find_server_log(work_root_, last_pid_); }

std::string ServerTest::Log() const {
  std::string path = LogPath();
  // No log file yet reads as empty text, which lets Start poll from the first moment.
  return path.empty() ? "" : read_file(path);
}

std::string ServerTest::Events() const { return read_file(events_path_); }

std::string ServerTest::Stderr() const { return read_file(home_ + "stderr.txt"); }

// Newlines are dropped and empty lines kept: "a\n\nb\n" gives "a", "" and "b", with no empty entry
// after the final newline. Empty text gives no lines.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// A negative from counts as 0, and one past the end gives -1. Passing the last result plus 1 finds
// the next match, which serves to check the order of messages.
int find_line(const std::vector<std::string>& lines, const std::string& needle, int from) {
  for (int i = from < 0 ? 0 : from; i < (int)lines.size(); i++)
    if (lines[i].find(needle) != std::string::npos) return i;
  return -1;
}

}  // namespace vqsrv
