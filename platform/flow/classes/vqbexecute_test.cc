// Tests of the program runner of the base classes: arguments passed as they
// are or through the shell, the output log and its bound, the codes and
// signals of a waited run, and a run that does not wait leaving no child.
#include <errno.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "baseclass.h"
#include "tempdir_testing.h"

namespace fs = std::filesystem;

namespace {

struct Outcome {
  bool ok;
  std::string error, log;
};

Outcome runProgram(const std::string& command, const std::vector<std::string>& options, bool shell, int mode = -1) {
  VqbExecute e;
  e.setCommand(VqbString(command));
  for (const std::string& o : options) e.addOption(VqbString(o));
  bool ok = e.run(shell, true, mode);
  return {ok, e.getErrorMessage().str(), e.getOutputLog().str()};
}

std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Waits (bounded) until path exists.
bool appears(const std::string& path) {
  for (int i = 0; i < 1000 && !fs::exists(path); i++) usleep(10000);
  return fs::exists(path);
}

}  // namespace

TEST(VqbExecute, WaitedRunsTheirArgumentsCodesAndLogs) {
  struct Case {
    const char* command;
    std::vector<std::string> options;
    bool shell;
    bool ok;
    const char* log;    // the whole output log
    const char* error;  // a part of the error text
  } cases[] = {
      // Searched in PATH; each option one argument, shell characters included.
      {"printf", {"[%s]", "a b", "; touch x", "$(id)", "'q'"}, false, true, "[a b][; touch x][$(id)]['q']", ""},
      // Through the shell the line is split and quoted by the shell.
      {"printf", {"'[%s]'", "a b", "'c d'"}, true, true, "[a][b][c d]", ""},
      // Standard error joins the log; standard input is empty.
      {"/bin/sh", {"-c", "echo out; echo err >&2; read x || echo eof"}, false, true, "out\nerr\neof\n", ""},
      {"/bin/sh", {"-c", "echo failing; exit 3"}, false, false, "failing\n", "program exited with code 3"},
      {"/bin/sh", {"-c", "kill -9 $$"}, false, false, "", "program ended by signal 9"},
      {"exit 4", {}, true, false, "", "program exited with code 4"},
      {"vq-no-such-program", {"x"}, false, false, "", "the program vq-no-such-program could not be started: No such file"},
      {"/nonexistent/vq-program", {}, false, false, "", "could not be started"},
      {"", {"x"}, false, false, "", "no program to run"},
  };
  for (const Case& c : cases) {
    Outcome r = runProgram(c.command, c.options, c.shell);
    EXPECT_EQ(r.ok, c.ok) << c.command << ": " << r.error;
    EXPECT_EQ(r.log, c.log) << c.command;
    EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    if (c.ok) {
      EXPECT_TRUE(r.error.empty()) << r.error;
    }
  }
}

TEST(VqbExecute, TheLogIsCutAfterItsBound) {
  Outcome r = runProgram("/bin/sh", {"-c", "head -c 10485760 /dev/zero | tr '\\0' x; echo end >&2"}, false);
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_GT(r.log.size(), (size_t)VQB_EXECUTE_LOG_MAX);
  EXPECT_EQ(r.log.substr(0, VQB_EXECUTE_LOG_MAX), std::string(VQB_EXECUTE_LOG_MAX, 'x'));
  EXPECT_EQ(r.log.substr(VQB_EXECUTE_LOG_MAX), "\n[output beyond 65536 bytes dropped]\n");
}

TEST(VqbExecute, ARunThatDoesNotWaitLeavesNoChild) {
  vqtest::TempDir dir("vqexec");
  std::string go = dir.sub("go"), done = dir.sub("done");
  // The program ends only after the test has gone on past the run.
  std::string script = "while [ ! -e '" + go + "' ]; do sleep 0.01; done; echo ran > '" + done + "'";
  Outcome r = runProgram("/bin/sh", {"-c", script}, false, 1);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.log, "");
  // The intermediate child was reaped, and the program is no child of ours.
  errno = 0;
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
  std::ofstream(go) << "";
  ASSERT_TRUE(appears(done));
  for (int i = 0; i < 100 && slurp(done) != "ran\n"; i++) usleep(10000);
  EXPECT_EQ(slurp(done), "ran\n");

  Outcome missing = runProgram("vq-no-such-program", {}, false, 1);
  EXPECT_FALSE(missing.ok);
  EXPECT_NE(missing.error.find("could not be started"), std::string::npos) << missing.error;
  errno = 0;
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}
