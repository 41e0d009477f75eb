/*
** Running the server program as a child process for tests and benchmarks:
** spawn with extra environment, wait with a time-out, wait for a text to
** appear in a file, and find the server log of a start.
*/
#ifndef SERVER_TESTING_SERVER_PROCESS_H
#define SERVER_TESTING_SERVER_PROCESS_H

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace vqsrv {

/* A started child; pid 0 when none runs. Standard output goes to out_path
** and standard error to err_path (when not empty). */
struct child_process {
  pid_t pid = 0;
  std::string out_path;
};

/* Starts program with args (argv[0] is the program) and the environment of
** this process plus env (NAME=value texts). false when it cannot start. */
bool spawn(const std::string& program, const std::vector<std::string>& args,
           const std::vector<std::string>& env, const std::string& out_path, child_process* child,
           const std::string& err_path = "");
/* Waits at most timeout_ms for the child to end: true with its exit code
** (128 + signal number when a signal ended it), false on time-out. */
bool wait_exit(child_process* child, int timeout_ms, int* exit_code);
/* true when the child has ended (its exit code stored). */
bool has_exited(child_process* child, int* exit_code);
/* Sends SIGKILL and reaps the child. */
void kill_hard(child_process* child);

/* The whole content of a file ("" when it cannot be read). */
std::string read_file(const std::string& path);
/* Writes text to a file; false on failure. */
bool write_file(const std::string& path, const std::string& text);

/* The "zmserver.log" of the start by process pid: in the work directory
** whose name holds "-pid<pid>__", else in work_root itself (a server that
** works in the root); "" when there is none. */
std::string find_server_log(const std::string& work_root, pid_t pid);

/* Milliseconds of a monotonic clock. */
double now_ms();

}  // namespace vqsrv

#endif /* SERVER_TESTING_SERVER_PROCESS_H */
