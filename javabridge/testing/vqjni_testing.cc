/*
** The test helpers of vqjni_testing.h.
*/
#include "vqjni_testing.h"

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "tempdir_testing.h"

namespace vqjnitest {

namespace {

/* The directories and files a test binary made, removed when it ends. */
std::vector<std::string>& made_paths() {
  static std::vector<std::string> paths;
  return paths;
}

void remove_made() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of an exit handler; the
  // remaining paths are still tried.
  for (const std::string& p : made_paths()) std::filesystem::remove_all(p, ignored);
}

void remember(const std::string& path) {
  // The call to made_paths() constructs the vector before atexit registers the handler. Exit work
  // runs in reverse order, so remove_made still finds the vector alive.
  if (made_paths().empty()) atexit(remove_made);
  made_paths().push_back(path);
}

/* Every test binary logs to its own file, from its first logger on. */
std::string log_path() {
  // The static initializer runs once, so later calls return the same file. VQ_LOG_FILE must be set
  // before the first logger is fetched.
  static const std::string path = [] {
    char tmpl[] = "/tmp/vqjni_test_logXXXXXX";
    int fd = mkstemp(tmpl);
    if (fd >= 0) close(fd);
    remember(tmpl);
    setenv("VQ_LOG_FILE", tmpl, 1);
    vq_log_set_level(vq_log_get_logger(VQJNI_LOGGER), 1);
    return std::string(tmpl);
  }();
  return path;
}

void keep(vqjniMessageSink* self, unsigned level, const char* text) {
  // The cast holds only because the Sink constructor is what installs this function; self must be
  // the base of a Sink.
  static_cast<Sink*>(self)->messages.emplace_back(level, text);
}

std::vector<std::string> file_lines(const std::string& path) {
  std::vector<std::string> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

}  // namespace

Sink::Sink() { send = keep; }

int startup() {
  // Must come before vqjniStartup, so that the log file is chosen before the bridge logs anything.
  log_path();
  char* error = nullptr;
  int rc = vqjniStartup(nullptr, &error);
  free(error);
  return rc;
}

bool Sink::has(unsigned level, const std::string& text) const {
  for (const auto& m : messages)
    if (m.first == level && m.second.find(text) != std::string::npos) return true;
  return false;
}

std::string Sink::all() const {
  std::string out;
  for (const auto& m : messages) out += std::to_string(m.first) + ": " + m.second + "\n";
  return out;
}

vqjniVMSettings java_settings() {
  vqjniVMSettings s{};
  s.java_command = VQJNI_JAVA;
  snprintf(s.library_path, sizeof s.library_path, "%s", VQJNI_LIBRARY_DIR);
  return s;
}

std::string report_path() {
  static const std::string path = temp_dir() + "/report";
  return path;
}

vqjniVMSettings fake_settings(const std::string& mode) {
  setenv("VQJNI_FAKE_MODE", mode.c_str(), 1);
  setenv("VQJNI_FAKE_REPORT", report_path().c_str(), 1);
  // Removes the previous run's report, so report_lines() and last_started_pid() don't pick up old
  // lines.
  unlink(report_path().c_str());
  vqjniVMSettings s{};
  s.java_command = VQJNI_FAKE_JAVA;
  snprintf(s.library_path, sizeof s.library_path, "%s", VQJNI_LIBRARY_DIR);
  return s;
}

std::vector<std::string> report_lines() { return file_lines(report_path()); }

std::vector<std::string> log_lines(const std::string& text) {
  std::vector<std::string> out;
  for (const std::string& line : file_lines(log_path()))
    if (line.find(text) != std::string::npos) out.push_back(line);
  return out;
}

int last_started_pid() {
  int pid = 0;
  // Later matches overwrite earlier ones: "start 41" then "start 57" gives 57, read from offset 6,
  // just past the prefix.
  for (const std::string& line : report_lines())
    if (line.rfind("start ", 0) == 0) pid = atoi(line.c_str() + 6);
  return pid;
}

bool process_gone(int pid) {
  for (int i = 0; i < 1000; i++) {
    // Signal 0 delivers nothing and only probes the pid. An exited child that nobody has waited
    // for still counts as existing.
    if (kill(pid, 0) != 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

std::string temp_dir() {
  /* removed when the test binary ends */
  static std::vector<std::unique_ptr<vqtest::TempDir>> dirs;
  // Each call makes another directory, so a caller that needs a stable path must keep the result,
  // as report_path() does.
  dirs.push_back(std::make_unique<vqtest::TempDir>("vqjni_test"));
  return dirs.back()->path();
}

}  // namespace vqjnitest
