/*
** Child processes of the server tests and benchmarks (see
** server_process.h). Waits poll every few milliseconds so that a bounded
** wait never hangs a test run.
*/
#include "server_process.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

// Starts a child with posix_spawn, follows it by its pid and collects its exit code, with small
// file and clock helpers beside that. spawn fills a child_process, has_exited polls it once,
// wait_exit repeats that poll up to a deadline, and kill_hard ends it by force. The pid field is
// the shared state: it goes back to 0 once the child is reaped, so no later call waits for or
// signals a pid the system may have given to another process.
extern char** environ;

namespace vqsrv {

bool spawn(const std::string& program, const std::vector<std::string>& args,
           const std::vector<std::string>& env, const std::string& out_path, child_process* child,
           const std::string& err_path) {
  std::vector<std::string> envs;
  for (char** e = environ; *e != nullptr; e++) {
    std::string entry = *e;
    bool replaced = false;
    // The compared prefix includes the '=', so an extra "HOME=/x" replaces the inherited HOME but
    // leaves HOMEDIR alone.
    for (const std::string& extra : env)
      if (entry.compare(0, extra.find('=') + 1, extra, 0, extra.find('=') + 1) == 0) replaced = true;
    if (!replaced) envs.push_back(entry);
  }
  for (const std::string& extra : env) envs.push_back(extra);
  std::vector<char*> argv, envp;
  std::vector<std::string> all_args = args;
  for (std::string& a : all_args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  // Pointers are taken only after envs is complete, since a later push_back could move the strings
  // they point to.
  for (std::string& e : envs) envp.push_back(&e[0]);
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!out_path.empty())
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!err_path.empty())
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  child->pid = pid;
  child->out_path = out_path;
  return true;
}

namespace {
// A child ended by SIGTERM (15) gives 143, one ended by SIGKILL (9) gives 137.
int code_of(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}
}  // namespace

bool has_exited(child_process* child, int* exit_code) {
  if (child->pid == 0) return true;
  int status = 0;
  pid_t r = waitpid(child->pid, &status, WNOHANG);
  if (r != child->pid) return false;
  // A child can be reaped only once. Later calls stop at the pid check, return true and leave
  // *exit_code as it is.
  child->pid = 0;
  if (exit_code != nullptr) *exit_code = code_of(status);
  return true;
}

bool wait_exit(child_process* child, int timeout_ms, int* exit_code) {
  double end = now_ms() + timeout_ms;
  while (!has_exited(child, exit_code)) {
    // The time is checked after a poll, so a timeout of 0 still looks once. On false the child
    // keeps its pid and can still be passed to kill_hard.
    if (now_ms() > end) return false;
    usleep(200);
  }
  return true;
}

void kill_hard(child_process* child) {
  // Needed because kill with pid 0 would signal this whole process group.
  if (child->pid == 0) return;
  kill(child->pid, SIGKILL);
  int status;
  waitpid(child->pid, &status, 0);
  child->pid = 0;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out);
}

std::string find_server_log(const std::string& work_root, pid_t pid) {
  std::string root = work_root;
  if (!root.empty() && root.back() != '/') root += '/';
  // The closing "__" keeps pid 12 from matching a directory made for pid 123.
  std::string mark = "-pid" + std::to_string(pid) + "__";
  std::string found;
  if (DIR* d = opendir(root.c_str())) {
    while (struct dirent* e = readdir(d))
      if (strstr(e->d_name, mark.c_str()) != nullptr) found = root + e->d_name + "/zmserver.log";
    closedir(d);
  }
  struct stat st;
  if (found.empty() || stat(found.c_str(), &st) != 0) found = root + "zmserver.log";
  return stat(found.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? found : "";
}

double now_ms() {
  struct timespec ts;
  // The monotonic clock does not jump when the wall time is set, so deadlines built from it hold.
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

}  // namespace vqsrv
