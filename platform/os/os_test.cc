/* Tests of the operating-system layer: each call answers as the system
** call under it does, errno included, and the open modes map to the flags
** their names say. */
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "os_dl.h"
#include "os_file.h"
#include "os_net.h"
#include "os_proc.h"
#include "tempdir_testing.h"

namespace {

// Runs the layer's calls on real files, sockets, signals and libraries, and compares each answer
// with errno or with what a direct system call reports. Errno is set to 0 before a call whose
// errno is checked, so the value seen must come from that call. ASSERT guards the steps that later
// lines build on, while EXPECT lets a test go on. slurp reads files back through stdio, apart from
// the layer, and gives "<missing>" when a file cannot be opened, so that it differs from an empty
// one. loopback_listener serves the tests that need real TCP; the others use socket pairs.
std::string slurp(const std::string& path) {
  std::string text;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return "<missing>";
  char buffer[256];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  std::fclose(f);
  return text;
}

/* A socket listening on a free loopback port, its address in addr; -1
** when the system gives none. */
int loopback_listener(struct sockaddr_in* addr) {
  int server = socket(AF_INET, SOCK_STREAM, 0);
  addr->sin_family = AF_INET;
  addr->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port, so test runs side by side do not collide.
  addr->sin_port = 0;
  socklen_t size = sizeof *addr;
  // The order matters: getsockname comes after bind, when the port is chosen, and writes it back
  // into addr for the caller to connect to or compare.
  if (server < 0 || bind(server, reinterpret_cast<struct sockaddr*>(addr), sizeof *addr) != 0 ||
      listen(server, 1) != 0 || getsockname(server, reinterpret_cast<struct sockaddr*>(addr), &size) != 0) {
    // The descriptor is still negative when socket itself failed, and then there is nothing to
    // close.
    if (server >= 0) close(server);
    return -1;
  }
  return server;
}

TEST(OsFile, StatusOfFilesFoldersAndLinks) {
  vqtest::TempDir dir("osfile");
  std::string file = dir.sub("f"), folder = dir.sub("d"), link = dir.sub("l");
  int fd = vqos_open(file.c_str(), VQOS_OPEN_WRITE | VQOS_OPEN_CREATE | VQOS_OPEN_EXCL, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(vqos_write(fd, "hello", 5), 5);
  // The mode given to open is cut by the umask, but fchmod sets it exactly, so the 0640 below
  // holds under any umask.
  ASSERT_EQ(vqos_fchmod(fd, 0640), 0);
  vqos_file_info info{};
  ASSERT_EQ(vqos_fstat(fd, &info), 0);
  EXPECT_TRUE(info.is_file);
  EXPECT_EQ(info.size, 5);
  // Only the permission bits are expected here; a raw st_mode of a regular file would also carry
  // its type, as in 0100640.
  EXPECT_EQ(info.mode, 0640u);
  EXPECT_EQ(info.uid, vqos_euid());
  EXPECT_EQ(vqos_close(fd), 0);
  ASSERT_EQ(vqos_mkdir(folder.c_str(), 0700), 0);
  ASSERT_EQ(vqos_chmod(folder.c_str(), 0751), 0);
  ASSERT_EQ(symlink(folder.c_str(), link.c_str()), 0);

  // The calls run while this array is filled and share one info, each overwriting the last. Only
  // the return codes are therefore kept here.
  struct Case {
    const char* what;
    int rc;
    bool is_dir, is_file, is_link;
    unsigned mode;
  } cases[] = {
      {"stat of the file", vqos_stat(file.c_str(), &info), false, true, false, 0640},
      {"stat of the folder", vqos_stat(folder.c_str(), &info), true, false, false, 0751},
      {"stat through the link", vqos_stat(link.c_str(), &info), true, false, false, 0751},
  };
  for (const Case& c : cases) EXPECT_EQ(c.rc, 0) << c.what;
  // One status per path, in the same order as cases, since the loop below pairs the two arrays by
  // index.
  vqos_file_info seen[3];
  vqos_stat(file.c_str(), &seen[0]);
  vqos_stat(folder.c_str(), &seen[1]);
  vqos_stat(link.c_str(), &seen[2]);
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(seen[i].is_dir, cases[i].is_dir) << cases[i].what;
    EXPECT_EQ(seen[i].is_file, cases[i].is_file) << cases[i].what;
    EXPECT_EQ(seen[i].is_link, cases[i].is_link) << cases[i].what;
    EXPECT_EQ(seen[i].mode, cases[i].mode) << cases[i].what;
  }
  // lstat looks at the link itself, so is_link is set here, whereas stat above followed it to the
  // folder.
  ASSERT_EQ(vqos_lstat(link.c_str(), &info), 0);
  EXPECT_TRUE(info.is_link);
  EXPECT_FALSE(info.is_dir);

  errno = 0;
  EXPECT_EQ(vqos_stat(dir.sub("missing").c_str(), &info), -1);
  EXPECT_EQ(errno, ENOENT);
  // With no place for the answer the call still succeeds, which makes it usable as a plain test of
  // existence.
  EXPECT_EQ(vqos_stat(file.c_str(), nullptr), 0);
}

TEST(OsFile, OpenModesAndTheirErrors) {
  vqtest::TempDir dir("osopen");
  std::string file = dir.sub("f");
  errno = 0;
  EXPECT_EQ(vqos_open(file.c_str(), VQOS_OPEN_READ), -1);
  EXPECT_EQ(errno, ENOENT);
  int fd = vqos_open(file.c_str(), VQOS_OPEN_WRITE | VQOS_OPEN_CREATE | VQOS_OPEN_EXCL, 0600);
  ASSERT_GE(fd, 0);
  EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0) << "every descriptor is close-on-exec";
  // The access mode is a small field and not a set of single flags, so it is masked with O_ACCMODE
  // and compared whole.
  EXPECT_EQ(fcntl(fd, F_GETFL) & O_ACCMODE, O_WRONLY);
  EXPECT_EQ(vqos_write(fd, "abcdef", 6), 6);
  vqos_close(fd);
  errno = 0;
  // The same flags that made the file now fail, because CREATE with EXCL accepts only a path that
  // does not exist yet.
  EXPECT_EQ(vqos_open(file.c_str(), VQOS_OPEN_WRITE | VQOS_OPEN_CREATE | VQOS_OPEN_EXCL, 0600), -1);
  EXPECT_EQ(errno, EEXIST);

  // CREATE without EXCL opens the existing file and keeps its six bytes, which the seek to the end
  // confirms.
  fd = vqos_open(file.c_str(), VQOS_OPEN_READ_WRITE | VQOS_OPEN_CREATE | VQOS_OPEN_APPEND, 0600);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(fcntl(fd, F_GETFL) & O_ACCMODE, O_RDWR);
  EXPECT_EQ(vqos_seek(fd, 0, SEEK_END), 6);
  char last = 0;
  // Offset 5 is the last of the six bytes, 'f'; pread takes its own offset and does not move the
  // descriptor's.
  EXPECT_EQ(vqos_pread(fd, &last, 1, 5), 1);
  EXPECT_EQ(last, 'f');
  // Back to the start on purpose: a write that obeyed the offset would leave "gbcdef", while
  // appending gives "abcdefg".
  vqos_seek(fd, 0, SEEK_SET);
  EXPECT_EQ(vqos_write(fd, "g", 1), 1) << "appends whatever the offset";
  vqos_close(fd);
  EXPECT_EQ(slurp(file), "abcdefg");

  fd = vqos_open(file.c_str(), VQOS_OPEN_READ);
  ASSERT_GE(fd, 0);
  char buffer[4];
  EXPECT_EQ(vqos_read(fd, buffer, sizeof buffer), 4);
  EXPECT_EQ(std::string(buffer, 4), "abcd");
  EXPECT_EQ(vqos_write(fd, "x", 1), -1) << "read only";
  vqos_close(fd);

  // The open alone must empty the file, as nothing is written before it is read back.
  fd = vqos_open(file.c_str(), VQOS_OPEN_WRITE | VQOS_OPEN_TRUNC);
  ASSERT_GE(fd, 0);
  vqos_close(fd);
  EXPECT_EQ(slurp(file), "");
  errno = 0;
  // The second close of the same number. The stream slurp opened in between is closed again, so
  // the number belongs to no open file and EBADF is certain.
  EXPECT_EQ(vqos_close(fd), -1);
  EXPECT_EQ(errno, EBADF);
}

TEST(OsFile, RemovalsKeepFilesAndFoldersApart) {
  vqtest::TempDir dir("osrm");
  std::string file = dir.sub("f"), folder = dir.sub("d");
  // Creates an empty file: the descriptor goes straight from open to close.
  vqos_close(vqos_open(file.c_str(), VQOS_OPEN_WRITE | VQOS_OPEN_CREATE, 0600));
  ASSERT_EQ(vqos_mkdir(folder.c_str(), 0700), 0);
  errno = 0;
  EXPECT_EQ(vqos_mkdir(folder.c_str(), 0700), -1);
  EXPECT_EQ(errno, EEXIST);
  EXPECT_TRUE(vqos_readable(file.c_str()));
  EXPECT_FALSE(vqos_readable(dir.sub("missing").c_str()));
  errno = 0;
  EXPECT_EQ(vqos_unlink(folder.c_str()), -1) << "unlink never removes a folder";
  // EISDIR is the answer of Linux; POSIX names EPERM for this case, so the check is tied to the
  // platform.
  EXPECT_EQ(errno, EISDIR);
  errno = 0;
  EXPECT_EQ(vqos_rmdir(file.c_str()), -1);
  EXPECT_EQ(errno, ENOTDIR);
  EXPECT_EQ(vqos_unlink(file.c_str()), 0);
  EXPECT_EQ(vqos_rmdir(folder.c_str()), 0);
  errno = 0;
  EXPECT_EQ(vqos_unlink(file.c_str()), -1);
  EXPECT_EQ(errno, ENOENT);
}

TEST(OsFile, FolderListingPassesOverDots) {
  vqtest::TempDir dir("osdir");
  errno = 0;
  EXPECT_EQ(vqos_dir_open(dir.sub("missing").c_str()), nullptr);
  EXPECT_EQ(errno, ENOENT);
  vqos_dir* empty = vqos_dir_open(dir.path().c_str());
  ASSERT_NE(empty, nullptr);
  std::string name;
  EXPECT_EQ(vqos_dir_next(empty, &name), 0) << "an empty folder has no names but . and ..";
  vqos_dir_close(empty);
  // ".hidden" shows that only the exact names . and .. are passed over, not every name that starts
  // with a dot.
  for (const char* f : {"a", "b.txt", ".hidden"})
    vqos_close(vqos_open(dir.sub(f).c_str(), VQOS_OPEN_WRITE | VQOS_OPEN_CREATE, 0600));
  vqos_mkdir(dir.sub("sub").c_str(), 0700);
  vqos_dir* d = vqos_dir_open(dir.path().c_str());
  ASSERT_NE(d, nullptr);
  // A folder is read in no fixed order, so the names are gathered in a set before they are
  // compared.
  std::set<std::string> names;
  while (vqos_dir_next(d, &name) == 1) names.insert(name);
  vqos_dir_close(d);
  EXPECT_EQ(names, (std::set<std::string>{".hidden", "a", "b.txt", "sub"}));
  // A null folder is accepted, so a caller may close the result of an open that failed.
  vqos_dir_close(nullptr);
}

TEST(OsProc, WhoThisProcessIs) {
  EXPECT_EQ(vqos_pid(), static_cast<long>(getpid()));
  EXPECT_EQ(vqos_euid(), static_cast<unsigned>(geteuid()));
  char name[256] = "";
  ASSERT_EQ(vqos_hostname(name, sizeof name), 0);
  EXPECT_NE(name[0], '\0');
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // A pipe is never a terminal, whereas the answer for standard input would depend on how the
  // tests are started.
  EXPECT_FALSE(vqos_isatty(fds[0]));
  close(fds[0]), close(fds[1]);
  EXPECT_EQ(vqos_nap_us(0), 0);
  // 200 microseconds become 0 seconds and 200000 nanoseconds in the call's timespec.
  EXPECT_EQ(vqos_nap_us(200), 0);
}

// Empty but needed: by default SIGALRM would end the process, and an ignored signal would not
// interrupt the sleep. Only a caught one gives EINTR.
void on_alarm(int) {}

TEST(OsProc, ASignalCutsANapShort) {
  struct sigaction action {}, old {};
  action.sa_handler = on_alarm;  /* no SA_RESTART: the sleep sees EINTR */
  ASSERT_EQ(sigaction(SIGALRM, &action, &old), 0);
  struct itimerval timer {};
  // The alarm comes after 50 ms, and just once, since it_interval stays zero.
  timer.it_value.tv_usec = 50 * 1000;
  ASSERT_EQ(setitimer(ITIMER_REAL, &timer, nullptr), 0);
  errno = 0;
  EXPECT_EQ(vqos_nap_us(60ull * 1000 * 1000), -1) << "a minute's nap ends at the alarm";
  EXPECT_EQ(errno, EINTR);
  // Puts the former SIGALRM action back, so that tests run later in this process do not inherit
  // the handler.
  sigaction(SIGALRM, &old, nullptr);
}

TEST(OsDl, LoadsFindsAndNamesObjects) {
  EXPECT_EQ(vqos_dl_open("/nonexistent/libnothing.so"), nullptr);
  void* lib = vqos_dl_open("libc.so.6");
  ASSERT_NE(lib, nullptr);
  // The address found here is used again below, to ask which file it was loaded from.
  void* found = vqos_dl_symbol(lib, "strlen");
  EXPECT_NE(found, nullptr);
  EXPECT_EQ(vqos_dl_symbol(lib, "vqos_no_such_symbol"), nullptr);
  std::string file;
  ASSERT_TRUE(vqos_dl_file_of(found, &file));
  // Only part of the name is compared, because the folder of the C library differs between
  // systems.
  EXPECT_NE(file.find("libc.so"), std::string::npos) << file;
  vqos_dl_close(lib);
  EXPECT_FALSE(vqos_dl_file_of(nullptr, &file));
}

TEST(OsNet, LoopbackAddressTexts) {
  struct Case {
    const char* text;
    bool loopback;
  } cases[] = {{"127.0.0.1", true}, {"127.255.3.4", true}, {"128.0.0.1", false}, {"10.0.0.1", false},
               {"::1", false},      {"localhost", false},  {"", false},          {"127.0.0.1:80", false}};
  for (const Case& c : cases) EXPECT_EQ(vqos_ipv4_loopback(c.text), c.loopback) << c.text;
}

TEST(OsNet, HostAddressLookup) {
  struct Case {
    const char* host;
    const char* address;
  } cases[] = {{"127.0.0.1", "127.0.0.1"}, {"localhost", "127.0.0.1"}, {"0.0.0.0", "0.0.0.0"}};
  for (const Case& c : cases) {
    char out[VQOS_IPV4_TEXT_SIZE] = "";
    ASSERT_TRUE(vqos_ipv4_of_host(c.host, out, sizeof out)) << c.host;
    EXPECT_STREQ(out, c.address) << c.host;
  }
  int s = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(s, 0);
  int on = 1;
  ASSERT_EQ(setsockopt(s, SOL_SOCKET, VQOS_REUSE_ADDRESS, &on, sizeof on), 0);
  // Cleared before it is read back, so a nonzero value can only come from the kernel.
  on = 0;
  socklen_t size = sizeof on;
  ASSERT_EQ(getsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, &size), 0);
  EXPECT_NE(on, 0) << "the option is the system's SO_REUSEADDR";
  close(s);
}

TEST(OsNet, ShutdownsAndResets) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  // Closes one direction only: pair[1] reads the end of the stream but can still send to pair[0].
  EXPECT_EQ(vqos_socket_shutdown(pair[0], VQOS_SHUT_WRITE), 0);
  char buffer[4];
  EXPECT_EQ(vqos_recv(pair[1], buffer, sizeof buffer), 0) << "the peer reads the end";
  EXPECT_EQ(vqos_send(pair[1], "ok", 2), 2) << "the other way still open";
  EXPECT_EQ(vqos_recv(pair[0], buffer, sizeof buffer), 2);
  EXPECT_EQ(vqos_socket_shutdown(pair[1], VQOS_SHUT_BOTH), 0);
  errno = 0;
  // SIGPIPE is not ignored in these tests, so the send itself must hold the signal back; a raised
  // SIGPIPE would end the whole test program.
  EXPECT_EQ(vqos_send(pair[1], "x", 1), -1);
  EXPECT_EQ(errno, EPIPE);
  close(pair[0]), close(pair[1]);
  errno = 0;
  EXPECT_EQ(vqos_socket_shutdown(-1, VQOS_SHUT_BOTH), -1);
  EXPECT_EQ(errno, EBADF);

  /* a reset close: the peer's next read fails with ECONNRESET */
  struct sockaddr_in addr {};
  int server = loopback_listener(&addr);
  ASSERT_GE(server, 0);
  int client = socket(AF_INET, SOCK_STREAM, 0);
  // One thread is enough: the kernel completes the connection into the listener's queue, so
  // connect returns before accept is called.
  ASSERT_EQ(connect(client, reinterpret_cast<struct sockaddr*>(&addr), sizeof addr), 0);
  int accepted = accept(server, nullptr, nullptr);
  ASSERT_GE(accepted, 0);
  // Must come before the close, as it changes what that close sends to the peer.
  EXPECT_EQ(vqos_socket_reset_on_close(accepted), 0);
  close(accepted);
  // Waits up to a second for the reset to reach the client, which wakes the wait as readable.
  ASSERT_EQ(vqos_wait_readable(client, 1000), 1);
  errno = 0;
  EXPECT_EQ(vqos_recv(client, buffer, sizeof buffer), -1);
  EXPECT_EQ(errno, ECONNRESET);
  close(client), close(server);
}

TEST(OsNet, ConnectionHooksTimeOutsBlockingAndQueue) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  // 1500000 microseconds must be split into 1 second and 500000 microseconds, as read back below.
  ASSERT_EQ(vqos_socket_timeout(pair[0], VQOS_RECEIVE_TIMEOUT, 1500000), 0);
  ASSERT_EQ(vqos_socket_timeout(pair[0], VQOS_SEND_TIMEOUT, 250), 0);
  struct timeval tv {};
  socklen_t size = sizeof tv;
  ASSERT_EQ(getsockopt(pair[0], SOL_SOCKET, SO_RCVTIMEO, &tv, &size), 0);
  EXPECT_EQ(tv.tv_sec, 1);
  EXPECT_EQ(tv.tv_usec, 500000);
  ASSERT_EQ(getsockopt(pair[0], SOL_SOCKET, SO_SNDTIMEO, &tv, &size), 0);
  EXPECT_EQ(tv.tv_sec, 0);
  EXPECT_GT(tv.tv_usec, 0) << "the kernel rounds to its ticks";
  // Replaces the 1.5 seconds with 20 ms, so that the read with nothing to receive ends quickly.
  ASSERT_EQ(vqos_socket_timeout(pair[0], VQOS_RECEIVE_TIMEOUT, 20000), 0);
  char buffer[8];
  errno = 0;
  EXPECT_EQ(vqos_recv(pair[0], buffer, sizeof buffer), -1) << "the time-out ends the read";
  EXPECT_TRUE(errno == EAGAIN || errno == EWOULDBLOCK);

  ASSERT_EQ(fcntl(pair[1], F_SETFL, fcntl(pair[1], F_GETFL) | O_NONBLOCK), 0);
  EXPECT_EQ(vqos_socket_make_blocking(pair[1]), 0);
  EXPECT_EQ(fcntl(pair[1], F_GETFL) & O_NONBLOCK, 0);
  EXPECT_EQ(vqos_socket_make_blocking(pair[1]), 0) << "already blocking";

  EXPECT_EQ(vqos_send(pair[1], "peek", 4), 4);
  EXPECT_EQ(VQOS_PEEK, MSG_PEEK);
  EXPECT_EQ(vqos_recv(pair[0], buffer, sizeof buffer, VQOS_PEEK), 4) << "the flags reach the call";
  // The same four bytes again, as the peek left them in the queue.
  EXPECT_EQ(vqos_recv(pair[0], buffer, sizeof buffer), 4);
  // Starts at -1 so that the 0 expected below must have been written by the call.
  int queued = -1;
  EXPECT_EQ(vqos_socket_unsent(pair[1], &queued), 0);
  EXPECT_EQ(queued, 0) << "all read";
  close(pair[0]), close(pair[1]);
  errno = 0;
  EXPECT_EQ(vqos_socket_unsent(-1, &queued), -1);
  EXPECT_EQ(errno, EBADF);
  EXPECT_EQ(vqos_socket_timeout(-1, VQOS_SEND_TIMEOUT, 0), -1);
  EXPECT_EQ(vqos_socket_make_blocking(-1), -1);
}

TEST(OsNet, PollsSeveralSocketsAtOnce) {
  int a[2], b[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, a), 0);
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, b), 0);
  ASSERT_EQ(vqos_socket_make_nonblocking(a[0]), 0);
  EXPECT_NE(fcntl(a[0], F_GETFL) & O_NONBLOCK, 0);
  char buffer[4];
  errno = 0;
  EXPECT_EQ(vqos_recv(a[0], buffer, sizeof buffer), -1) << "nothing to read does not wait";
  EXPECT_TRUE(errno == EAGAIN || errno == EWOULDBLOCK);
  errno = 0;
  EXPECT_EQ(vqos_recv(b[0], buffer, sizeof buffer, VQOS_DONT_WAIT), -1) << "a blocking socket's call that does not wait";
  EXPECT_TRUE(errno == EAGAIN || errno == EWOULDBLOCK);
  vqos_send(b[1], "ab", 2);
  EXPECT_EQ(vqos_recv(b[0], buffer, sizeof buffer, VQOS_PEEK | VQOS_DONT_WAIT), 2);
  EXPECT_EQ(vqos_recv(b[0], buffer, 1, VQOS_DONT_WAIT), 1) << "what a peek read is read again";
  EXPECT_EQ(buffer[0], 'a');
  // Takes the 'b' left after the one-byte read. b[0] is then empty, which the poll below relies on
  // to time out.
  EXPECT_EQ(vqos_recv(b[0], buffer, sizeof buffer, VQOS_DONT_WAIT), 1);

  // The 7 is a leftover value: the call must reset revents to 0 even when nothing happened.
  vqos_poll_entry none[] = {{a[0], VQOS_POLL_IN, 7}, {b[0], VQOS_POLL_IN, 7}};
  EXPECT_EQ(vqos_poll(none, 2, 0), 0) << "the time-out";
  EXPECT_EQ(none[0].revents, 0);
  EXPECT_EQ(none[1].revents, 0);

  vqos_send(b[1], "x", 1);
  close(a[1]); /* a[0] sees the hang-up */
  // b[0] stands here twice, and each entry reports only what it asked for: one readable, the other
  // writable.
  vqos_poll_entry entries[] = {{a[0], VQOS_POLL_IN, 0}, {b[0], VQOS_POLL_IN, 0}, {b[0], VQOS_POLL_OUT, 0},
                               {-1, VQOS_POLL_IN, 0}, {1000000, VQOS_POLL_IN, 0}};
  // Four of the five entries answer: the hang-up, the two for b[0] and the descriptor that is not
  // open. The entry with -1 is not counted.
  EXPECT_EQ(vqos_poll(entries, 5, 1000), 4);
  EXPECT_NE(entries[0].revents, 0) << "a closed peer wakes the poll";
  EXPECT_EQ(entries[1].revents, VQOS_POLL_IN);
  EXPECT_EQ(entries[2].revents, VQOS_POLL_OUT);
  EXPECT_EQ(entries[3].revents, 0) << "a negative descriptor is passed over";
  EXPECT_EQ(entries[4].revents, VQOS_POLL_ERROR) << "no such descriptor";
  EXPECT_EQ(vqos_socket_make_nonblocking(-1), -1);
  close(a[0]), close(b[0]), close(b[1]);
}

TEST(OsNet, EventSetsReportOnceAndWakeUps) {
  int a[2], b[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, a), 0);
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, b), 0);
  int set = vqos_events_create();
  ASSERT_GE(set, 0);
  int wake = vqos_wakeup_create();
  ASSERT_GE(wake, 0);
  // Only the addresses of these tags matter: the set hands back the pointer given with a
  // descriptor, which tells whose event it is.
  int tag_a = 0, tag_b = 0, tag_wake = 0;
  ASSERT_EQ(vqos_events_add(set, a[0], VQOS_EVENT_IN | VQOS_EVENT_ONCE, &tag_a), 0);
  ASSERT_EQ(vqos_events_add(set, b[0], VQOS_EVENT_IN, &tag_b), 0);
  ASSERT_EQ(vqos_events_add(set, wake, VQOS_EVENT_IN, &tag_wake), 0);
  EXPECT_EQ(vqos_events_add(set, a[0], VQOS_EVENT_IN, &tag_a), -1) << "added twice";
  vqos_event got[8];
  EXPECT_EQ(vqos_events_wait(set, got, 8, 0), 0) << "the time-out";

  vqos_send(a[1], "x", 1);
  vqos_send(b[1], "y", 1);
  ASSERT_EQ(vqos_events_wait(set, got, 8, 1000), 2);
  EXPECT_EQ(got[0].events, VQOS_EVENT_IN);
  /* the once-only socket stays out until changed; the other is reported again */
  ASSERT_EQ(vqos_events_wait(set, got, 8, 0), 1);
  // The byte in b[0] is still unread, so its event repeats on every wait; a[0] has unread data too
  // but has used up its one report.
  EXPECT_EQ(got[0].data, &tag_b);
  // Arms a[0] again. Its byte is still waiting, so the next wait reports it without a new send.
  ASSERT_EQ(vqos_events_change(set, a[0], VQOS_EVENT_IN | VQOS_EVENT_ONCE, &tag_a), 0);
  EXPECT_EQ(vqos_events_remove(set, b[0]), 0);
  ASSERT_EQ(vqos_events_wait(set, got, 8, 1000), 1);
  EXPECT_EQ(got[0].data, &tag_a);

  /* a post wakes the wait until it is cleared */
  ASSERT_EQ(vqos_wakeup_post(wake), 0);
  // Two posts give one event, and the single clear below takes back both.
  ASSERT_EQ(vqos_wakeup_post(wake), 0);
  ASSERT_EQ(vqos_events_wait(set, got, 8, 1000), 1);
  EXPECT_EQ(got[0].data, &tag_wake);
  EXPECT_EQ(vqos_wakeup_clear(wake), 0);
  EXPECT_EQ(vqos_events_wait(set, got, 8, 0), 0);
  EXPECT_EQ(vqos_wakeup_clear(wake), -1) << "nothing posted";

  /* a closed peer is an error event; a closed socket leaves the set */
  ASSERT_EQ(vqos_events_change(set, a[0], VQOS_EVENT_IN, &tag_a), 0);
  char byte;
  // Reads the byte sent earlier, so that what is reported next comes from the closed peer.
  vqos_recv(a[0], &byte, 1);
  close(a[1]);
  ASSERT_EQ(vqos_events_wait(set, got, 8, 1000), 1);
  // Masked, because other bits such as VQOS_EVENT_IN may be set along with the error.
  EXPECT_EQ(got[0].events & VQOS_EVENT_ERROR, VQOS_EVENT_ERROR);
  close(a[0]);
  EXPECT_EQ(vqos_events_wait(set, got, 8, 0), 0);
  close(b[0]), close(b[1]), close(wake), close(set);
}

TEST(OsNet, LocalEndOfAConnection) {
  struct sockaddr_in addr {};
  int server = loopback_listener(&addr);
  ASSERT_GE(server, 0);
  std::string host;
  int port = 0;
  ASSERT_TRUE(vqos_socket_local_end(server, &host, &port));
  EXPECT_EQ(host, "127.0.0.1");
  // sin_port is in network byte order while the call gives the port in host order, hence ntohs.
  EXPECT_EQ(port, ntohs(addr.sin_port));
  close(server);

  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  EXPECT_FALSE(vqos_socket_local_end(pair[0], &host, &port)) << "no IP address";
  close(pair[0]), close(pair[1]);
  EXPECT_FALSE(vqos_socket_local_end(-1, &host, &port));
}

TEST(OsNet, ChannelSendsReceivesAndWaits) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  EXPECT_EQ(vqos_wait_readable(pair[1], 0), 0) << "nothing yet";
  EXPECT_EQ(vqos_send(pair[0], "ping", 4), 4);
  EXPECT_EQ(vqos_wait_readable(pair[1], 1000), 1);
  char buffer[8];
  EXPECT_EQ(vqos_recv(pair[1], buffer, sizeof buffer), 4);
  EXPECT_EQ(std::string(buffer, 4), "ping");
  close(pair[1]);
  errno = 0;
  EXPECT_EQ(vqos_send(pair[0], "x", 1), -1) << "a closed peer fails the send and leaves the process";
  EXPECT_EQ(errno, EPIPE);
  // pair[1] had read all of "ping" before it closed, so this is a plain end of stream; on Linux,
  // closing a Unix socket with unread data gives the peer ECONNRESET.
  EXPECT_EQ(vqos_recv(pair[0], buffer, sizeof buffer), 0);
  close(pair[0]);
}

}  // namespace
