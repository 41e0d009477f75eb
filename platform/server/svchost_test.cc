/*
** Tests of the service host stand-in: service names, the quoting of
** ExecStart= arguments, and unit files written, found and removed in a
** temporary unit directory.
*/
#include "svchost.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tempdir_testing.h"

namespace {

// Checks the service host against real system objects: unit files in a temporary directory, a
// bound datagram socket, and signals sent to the test's own process. The tests steer the functions
// through VQ_UNIT_DIR and NOTIFY_SOCKET and unset these again, so that later tests start without
// them. The dispatch tests share the two atomics that count_stop writes, and each sets the count
// to zero before it dispatches.
TEST(SvcHost, ServiceNames) {
  // The names of 63 and 64 letters lie on the two sides of the length limit. "." and ".." consist
  // of permitted characters only and must be refused all the same.
  struct {
    std::string name;
    int valid;
  } cases[] = {{"VelquorZMS", 1}, {"vq@site_1.x-y", 1}, {std::string(63, 'a'), 1},
               {std::string(64, 'a'), 0}, {"", 0}, {".", 0}, {"..", 0}, {"../x", 0},
               {"a/b", 0}, {"a b", 0}, {"a\nb", 0}, {"a%b", 0}, {"a$b", 0}};
  // The comparison is exact: a valid name has to give 1, not just any non-zero value.
  for (const auto& c : cases) EXPECT_EQ(vq_svc_name_valid(c.name.c_str()), c.valid) << c.name;
}

TEST(SvcHost, QuotedArguments) {
  // A null out marks text that must be refused; the buffer is not looked at then. DEL (0x7f)
  // counts as a control character although it lies above the printable range.
  struct {
    const char* text;
    int rc;
    const char* out;
  } cases[] = {
      {"/opt/vq home", 0, "/opt/vq home"},
      {"a\"b\\c", 0, "a\\\"b\\\\c"},
      {"100%n $HOME", 0, "100%%n $$HOME"},
      {"", 0, ""},
      {"line\nbreak", EINVAL, nullptr},
      {"tab\there", EINVAL, nullptr},
      {"del\x7f", EINVAL, nullptr},
  };
  for (const auto& c : cases) {
    char out[64];
    EXPECT_EQ(vq_svc_quote_arg(c.text, out, sizeof out), c.rc) << c.text;
    if (c.out != nullptr) { EXPECT_STREQ(out, c.out); }
  }
  // "%%%" with its terminator would just fit into 4 bytes, but escaped it needs 6 characters and a
  // terminator, so the limit has to apply to the result.
  char tiny[4];
  EXPECT_EQ(vq_svc_quote_arg("%%%", tiny, sizeof tiny), ENAMETOOLONG);
}

TEST(SvcHost, UnitFilesInTheUnitDirectory) {
  vqtest::TempDir tmp("vqunits");
  const char* dir = tmp.c_str();
  // Set before the first call, so that nothing touches the system's own unit directory.
  setenv("VQ_UNIT_DIR", dir, 1);
  char unit_dir[4096];
  ASSERT_EQ(vq_svc_unit_dir(unit_dir, sizeof unit_dir), 0);
  EXPECT_EQ(std::string(unit_dir), std::string(dir) + "/");

  EXPECT_FALSE(vq_svc_installed("svc1"));
  const char* comments[] = {"TypesSupported=7"};
  // The display text is plain and gets its '%' doubled, since systemd expands '%' in unit files;
  // the command line is already quoted and must arrive unchanged.
  ASSERT_EQ(vq_svc_install("svc1", "Server 50%", "\"/bin/x\" -home \"/h\"", comments, 1), 0);
  EXPECT_TRUE(vq_svc_installed("svc1"));
  std::ifstream in(std::string(unit_dir) + "svc1.service");
  std::stringstream unit;
  unit << in.rdbuf();
  EXPECT_NE(unit.str().find("# TypesSupported=7\n"), std::string::npos);
  // The leading line end in the searched text ties the key to the start of a line.
  EXPECT_NE(unit.str().find("\nDescription=Server 50%%\n"), std::string::npos);
  EXPECT_NE(unit.str().find("\nExecStart=\"/bin/x\" -home \"/h\"\n"), std::string::npos);
  /* systemd waits for the service's own word that it is ready. */
  EXPECT_NE(unit.str().find("\n[Service]\nType=notify\n"), std::string::npos) << unit.str();
  /* A stop signals the service alone, which ends its children itself. */
  EXPECT_NE(unit.str().find("\nKillMode=mixed\n"), std::string::npos) << unit.str();

  // Each of these calls has one bad argument: name, display text, command line, comment. None may
  // leave a file.
  EXPECT_EQ(vq_svc_install("../svc2", "d", "x", nullptr, 0), EINVAL);
  EXPECT_EQ(vq_svc_install("svc2", "two\nlines", "x", nullptr, 0), EINVAL);
  EXPECT_EQ(vq_svc_install("svc2", "d", "x\ny", nullptr, 0), EINVAL);
  const char* bad[] = {"a\rb"};
  EXPECT_EQ(vq_svc_install("svc2", "d", "x", bad, 1), EINVAL);
  EXPECT_FALSE(vq_svc_installed("svc2"));

  EXPECT_EQ(vq_svc_uninstall("svc1"), 0);
  EXPECT_FALSE(vq_svc_installed("svc1"));
  // A valid name without a file gives ENOENT, while an invalid name is refused with EINVAL.
  EXPECT_EQ(vq_svc_uninstall("svc1"), ENOENT);
  EXPECT_EQ(vq_svc_uninstall("../svc1"), EINVAL);
  unsetenv("VQ_UNIT_DIR");
  EXPECT_TRUE(std::filesystem::is_empty(dir)); /* nothing was left behind */
}

}  // namespace

/* ----------------------------------------------------------------------
** The notices to systemd: datagrams to the socket NOTIFY_SOCKET names.
*/

#include <sys/socket.h>
#include <sys/un.h>

namespace {

TEST(SvcHost, NoticesReachTheSocketSystemdNames) {
  // The variable may be inherited when the tests themselves run under systemd.
  unsetenv("NOTIFY_SOCKET");
  EXPECT_EQ(vq_svc_notify("READY=1"), 0) << "nothing listens outside systemd";
  EXPECT_LT(vq_svc_notify(nullptr), 0);

  vqtest::TempDir tmp("vqnotify");
  std::string path = std::string(tmp.c_str()) + "/notify";
  int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(fd, 0);
  struct sockaddr_un addr = {};
  addr.sun_family = AF_UNIX;
  // Strictly less, because the copy below includes the terminator.
  ASSERT_LT(path.size(), sizeof addr.sun_path);
  memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  ASSERT_EQ(bind(fd, reinterpret_cast<struct sockaddr*>(&addr), sizeof addr), 0);
  setenv("NOTIFY_SOCKET", path.c_str(), 1);
  EXPECT_EQ(vq_svc_notify("READY=1"), 1);
  EXPECT_EQ(vq_svc_notify("STOPPING=1\nSTATUS=stopping"), 1);
  unsetenv("NOTIFY_SOCKET");
  for (const char* expected : {"READY=1", "STOPPING=1\nSTATUS=stopping"}) {
    char buffer[256];
    // A datagram socket keeps each notice whole, so one recv gives one notice, even one of two
    // lines. Without waiting, a lost notice fails the test instead of hanging it.
    ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(buffer, (size_t)n), expected);
  }
  close(fd);
}

}  // namespace

/* ----------------------------------------------------------------------
** The dispatcher: SIGTERM becomes one stop control, and a stop that
** arrives while the service is starting waits until it runs.
*/

#include <signal.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Atomic, as the handler runs on the dispatching thread while the service polls on its own.
std::atomic<int> g_stops{0};
std::atomic<bool> g_running_when_stopped{false};

void count_stop(unsigned long control) {
  if (control != VQ_SVC_CONTROL_STOP) return;
  // The state is read before the stop is counted: the service waits for the count and then reports
  // stopped, which could otherwise overtake this reading.
  g_running_when_stopped.store(vq_svc_current_state() == VQ_SVC_RUNNING);
  g_stops.fetch_add(1);
}

/* Asks for a stop (twice) while starting, then runs until the stop came. */
void slow_starting_service(int, char**) {
  void* handle = vq_svc_register_handler("slow", count_stop);
  if (handle == nullptr) return;
  vq_svc_set_status(handle, VQ_SVC_START_PENDING);
  kill(getpid(), SIGTERM);
  kill(getpid(), SIGINT);
  // Leaves the dispatcher time to deliver the stop too early, if it were to do so.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  if (g_stops.load() != 0) return; /* too early: the test sees it */
  vq_svc_set_status(handle, VQ_SVC_RUNNING);
  // Bounded, so that a stop that never comes ends in a failed count and not in a hang.
  for (int i = 0; i < 5000 && g_stops.load() == 0; i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  vq_svc_set_status(handle, VQ_SVC_STOPPED);
}

TEST(SvcHostDispatch, StopDuringTheStartWaitsUntilTheServiceRuns) {
  EXPECT_EQ(vq_svc_register_handler("none", count_stop), nullptr); /* no dispatcher yet */
  g_stops.store(0);
  // Returns only after the service's main has returned, so the results below need no waiting.
  ASSERT_EQ(vq_svc_dispatch("slow", slow_starting_service), 0);
  EXPECT_EQ(g_stops.load(), 1);
  EXPECT_TRUE(g_running_when_stopped.load());
  EXPECT_EQ(vq_svc_current_state(), (unsigned long)VQ_SVC_STOPPED);
}

// Goes from starting to stopped without ever running and without a signal.
void failing_service(int, char**) {
  void* handle = vq_svc_register_handler("failing", count_stop);
  vq_svc_set_status(handle, VQ_SVC_START_PENDING);
  vq_svc_set_status(handle, VQ_SVC_STOPPED);
}

TEST(SvcHostDispatch, AServiceThatEndsByItselfEndsTheDispatch) {
  g_stops.store(0);
  // No signal arrives here, so the end of the service alone must wake the dispatcher.
  ASSERT_EQ(vq_svc_dispatch("failing", failing_service), 0);
  EXPECT_EQ(g_stops.load(), 0);
  /* The signals are no longer taken by the dispatcher. */
  sigset_t mask;
  // With a null set the call changes nothing and only reads the thread's mask.
  pthread_sigmask(SIG_SETMASK, nullptr, &mask);
  EXPECT_FALSE(sigismember(&mask, SIGTERM));
}

}  // namespace
