// Tests of the file library stand-in: sharing conflicts inside a process and
// across processes, bounded line reads, buffered reads mixed with writes and
// seeks, deletion of held files, directory listings and the result codes.
#include "sysfileio.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tempdir_testing.h"

namespace fs = std::filesystem;

namespace {

struct Dir : vqtest::TempDir {
  Dir() : TempDir("fiotest") {}
};

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

const uint32_t R = NP_FIO_MODE_READ, W = NP_FIO_MODE_WRITE, C = NP_FIO_MODE_CREATE,
               S = NP_FIO_MODE_SHARE, T = NP_FIO_MODE_TRUNCATE, A = NP_FIO_MODE_APPEND;

// Opens and keeps the file; the code of the open.
struct Held {
  np_fio_file* f = nullptr;
  int rc;
  Held(const std::string& path, uint32_t mode) : rc(np_fio_open(path.c_str(), mode, &f)) {}
  ~Held() { np_fio_close(f); }
};

}  // namespace

TEST(FioOpen, ModesAndCodes) {
  Dir d;
  np_fio_file* f = reinterpret_cast<np_fio_file*>(1);
  EXPECT_EQ(NP_FIO_NOTFOUND, np_fio_open(d.sub("missing").c_str(), R, &f));
  EXPECT_EQ(nullptr, f);
  EXPECT_EQ(NP_FIO_NOTFOUND, np_fio_open(d.sub("no/such/dir").c_str(), W | C, &f));
  std::string file = d.write("plain", "abc");
  EXPECT_EQ(NP_FIO_NOPATH, np_fio_open((file + "/below").c_str(), R, &f));
  // A directory is not opened as a file.
  EXPECT_EQ(NP_FIO_ACCESS, np_fio_open(d.sub("").c_str(), R, &f));
  // Bad arguments: no path, no out pointer, no read or write, unknown bits.
  EXPECT_EQ(NP_FIO_BADARG, np_fio_open(nullptr, R, &f));
  EXPECT_EQ(NP_FIO_BADARG, np_fio_open("", R, &f));
  EXPECT_EQ(NP_FIO_BADARG, np_fio_open(file.c_str(), R, nullptr));
  EXPECT_EQ(NP_FIO_BADARG, np_fio_open(file.c_str(), C | S, &f));
  EXPECT_EQ(NP_FIO_BADARG, np_fio_open(file.c_str(), R | 0x400, &f));
  std::string long_name(5000, 'x');
  // An exclusive create refuses a file that exists, and makes one that does not.
  EXPECT_EQ(NP_FIO_EXISTS, np_fio_open(file.c_str(), W | C | NP_FIO_MODE_EXCL, &f));
  EXPECT_EQ(nullptr, f);
  ASSERT_EQ(NP_FIO_OK, np_fio_open(d.sub("exclusive").c_str(), W | C | NP_FIO_MODE_EXCL, &f));
  np_fio_close(f);
  // EXCL alone creates (mode 0640 whatever the umask allows), and refuses a
  // symbolic link at the name even when it leads nowhere; the link's target
  // is never made.
  {
    mode_t old_mask = umask(0);
    Held h(d.sub("excl-only"), W | NP_FIO_MODE_EXCL);
    umask(old_mask);
    ASSERT_EQ(NP_FIO_OK, h.rc);
    struct stat st;
    ASSERT_EQ(0, stat(d.sub("excl-only").c_str(), &st));
    EXPECT_EQ(0640u, st.st_mode & 0777u);
    Held again(d.sub("excl-only"), W | NP_FIO_MODE_EXCL);
    EXPECT_EQ(NP_FIO_EXISTS, again.rc);
  }
  ASSERT_EQ(0, symlink(d.sub("link-target").c_str(), d.sub("link").c_str()));
  EXPECT_EQ(NP_FIO_EXISTS, np_fio_open(d.sub("link").c_str(), W | NP_FIO_MODE_EXCL, &f));
  EXPECT_FALSE(fs::exists(d.sub("link-target")));
  // puts writes the text as it is; a null text or file is a bad argument.
  {
    Held h(d.sub("puts"), W | NP_FIO_MODE_EXCL);
    ASSERT_EQ(NP_FIO_OK, h.rc);
    EXPECT_EQ(NP_FIO_OK, np_fio_puts(h.f, "one\r\n"));
    EXPECT_EQ(NP_FIO_OK, np_fio_puts(h.f, ""));
    EXPECT_EQ(NP_FIO_OK, np_fio_puts(h.f, "two"));
    EXPECT_EQ(NP_FIO_BADARG, np_fio_puts(h.f, nullptr));
    EXPECT_EQ(NP_FIO_BADARG, np_fio_puts(nullptr, "x"));
  }
  EXPECT_EQ("one\r\ntwo", slurp(d.sub("puts")));
  EXPECT_EQ(NP_FIO_BADNAME, np_fio_open(d.sub(long_name).c_str(), R, &f));

  // Create, truncate and append.
  {
    Held h(d.sub("new"), W | C);
    ASSERT_EQ(NP_FIO_OK, h.rc);
    EXPECT_EQ(NP_FIO_OK, np_fio_write(h.f, "hello", 5, nullptr));
  }
  // A private file is made with mode 0600, whatever the umask allows.
  {
    Held h(d.sub("private"), W | C | NP_FIO_MODE_PRIVATE);
    ASSERT_EQ(NP_FIO_OK, h.rc);
    struct stat st;
    ASSERT_EQ(0, stat(d.sub("private").c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777u);
  }
  EXPECT_EQ("hello", slurp(d.sub("new")));
  {
    Held h(d.sub("new"), W);  // no truncation: overwrites in place
    ASSERT_EQ(NP_FIO_OK, np_fio_write(h.f, "J", 1, nullptr));
  }
  EXPECT_EQ("Jello", slurp(d.sub("new")));
  {
    Held h(d.sub("new"), W | A);
    ASSERT_EQ(NP_FIO_OK, np_fio_write(h.f, "!", 1, nullptr));
  }
  EXPECT_EQ("Jello!", slurp(d.sub("new")));
  {
    Held h(d.sub("new"), W | T);
    ASSERT_EQ(NP_FIO_OK, h.rc);
  }
  EXPECT_EQ("", slurp(d.sub("new")));
  // Writing through a file opened for reading only fails and changes nothing.
  {
    Held h(file, R);
    EXPECT_NE(NP_FIO_OK, np_fio_write(h.f, "zz", 2, nullptr));
  }
  EXPECT_EQ("abc", slurp(file));
}

TEST(FioOpen, ShareConflictsInOneProcess) {
  Dir d;
  std::string path = d.write("f", "x");
  struct Case {
    uint32_t first, second;
    int expected;
  };
  const Case cases[] = {
      {W, W, NP_FIO_INUSE},          // two exclusive writers
      {W, R | S, NP_FIO_INUSE},      // a shared reader against an exclusive holder
      {R, R, NP_FIO_INUSE},          // exclusive holds exclude even readers
      {R | S, W, NP_FIO_INUSE},      // an exclusive writer against a shared reader
      {R | S, R | S, NP_FIO_OK},     // shared opens live together
      {R | S, W | S, NP_FIO_OK},
      {W | S, W | S, NP_FIO_OK},
  };
  for (const Case& c : cases) {
    Held first(path, c.first);
    ASSERT_EQ(NP_FIO_OK, first.rc);
    Held second(path, c.second);
    EXPECT_EQ(c.expected, second.rc) << c.first << " then " << c.second;
  }
  // The lock ends with the file.
  { Held a(path, W); }
  Held b(path, W);
  EXPECT_EQ(NP_FIO_OK, b.rc);
  // A create open of a held file conflicts as well and leaves it as it is.
  Held c(path, W | C | T);
  EXPECT_EQ(NP_FIO_INUSE, c.rc);
  EXPECT_EQ("x", slurp(path));
}

// A file with a second name is looked up by the name it is opened by: both
// names open it, a hold through one excludes an exclusive open through the
// other, and a name that leads to a replaced file opens the new one.
TEST(FioOpen, FilesWithSeveralNames) {
  Dir d;
  std::string first = d.write("first", "shared content\n");
  std::string second = d.sub("second");
  ASSERT_EQ(0, link(first.c_str(), second.c_str()));
  {
    Held a(first, R | S);
    ASSERT_EQ(NP_FIO_OK, a.rc);
    Held b(second, R | S);
    ASSERT_EQ(NP_FIO_OK, b.rc);
    char line[64];
    size_t n = 0;
    ASSERT_EQ(NP_FIO_OK, np_fio_read_line(b.f, line, sizeof line, &n));
    EXPECT_EQ("shared content\n", std::string(line, n));
    Held c(second, W);
    EXPECT_EQ(NP_FIO_INUSE, c.rc);
  }
  d.write("new", "new content");
  ASSERT_EQ(0, rename(d.sub("new").c_str(), second.c_str()));
  Held e(second, R);
  ASSERT_EQ(NP_FIO_OK, e.rc);
  char buffer[64];
  size_t n = 0;
  ASSERT_EQ(NP_FIO_OK, np_fio_read(e.f, buffer, sizeof buffer, &n));
  EXPECT_EQ("new content", std::string(buffer, n));
  EXPECT_EQ("shared content\n", slurp(first));
}

// The child's open result travels back as its exit status.
static int child_open(const std::string& path, uint32_t mode) {
  pid_t pid = fork();
  if (pid == 0) {
    np_fio_file* f = nullptr;
    int rc = np_fio_open(path.c_str(), mode, &f);
    np_fio_close(f);
    _exit(rc);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(FioOpen, ShareConflictsAcrossProcesses) {
  Dir d;
  std::string path = d.write("f.lck", "");
  {
    Held parent(path, W | C);
    ASSERT_EQ(NP_FIO_OK, parent.rc);
    EXPECT_EQ(NP_FIO_INUSE, child_open(path, W | C));
    EXPECT_EQ(NP_FIO_INUSE, child_open(path, R | S));
  }
  EXPECT_EQ(NP_FIO_OK, child_open(path, W | C));

  // The other way round: the child holds the file until told to let go.
  int ready[2], done[2];
  ASSERT_EQ(0, pipe(ready));
  ASSERT_EQ(0, pipe(done));
  pid_t pid = fork();
  if (pid == 0) {
    np_fio_file* f = nullptr;
    char c = np_fio_open(path.c_str(), W, &f) == NP_FIO_OK ? 'y' : 'n';
    (void)!write(ready[1], &c, 1);
    (void)!read(done[0], &c, 1);
    np_fio_close(f);
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(1, read(ready[0], &c, 1));
  ASSERT_EQ('y', c);
  {
    Held mine(path, W);
    EXPECT_EQ(NP_FIO_INUSE, mine.rc);
    // Deleting the held companion is refused too.
    EXPECT_EQ(NP_FIO_INUSE, np_fio_delete(path.c_str()));
  }
  ASSERT_EQ(1, write(done[1], "x", 1));
  int status = 0;
  waitpid(pid, &status, 0);
  Held after(path, W);
  EXPECT_EQ(NP_FIO_OK, after.rc);
  for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
}

TEST(FioRead, LinesAreBounded) {
  Dir d;
  std::string path = d.write("lines", "one\n\nabcdefghij\r\nlast");
  Held h(path, R);
  ASSERT_EQ(NP_FIO_OK, h.rc);
  char buf[6];
  size_t n = 99;
  std::vector<std::string> pieces;
  for (;;) {
    ASSERT_EQ(NP_FIO_OK, np_fio_read_line(h.f, buf, sizeof buf, &n));
    ASSERT_LT(n, sizeof buf);
    ASSERT_EQ(n, strlen(buf));
    if (n == 0) break;
    pieces.push_back(buf);
  }
  // An empty line is "\n" (length 1); a long line comes in pieces of
  // size - 1 bytes; the last line lacks its '\n'.
  const std::vector<std::string> expected = {"one\n", "\n", "abcde", "fghij", "\r\n", "last"};
  EXPECT_EQ(expected, pieces);
  // At the end, again 0.
  EXPECT_EQ(NP_FIO_OK, np_fio_read_line(h.f, buf, sizeof buf, &n));
  EXPECT_EQ(0u, n);
  EXPECT_EQ(NP_FIO_BADARG, np_fio_read_line(h.f, buf, 1, &n));
  EXPECT_EQ(NP_FIO_BADARG, np_fio_read_line(nullptr, buf, sizeof buf, &n));

  // Lines longer than the internal buffer and zero bytes inside a line.
  std::string big(10000, 'q');
  big[5000] = '\0';
  std::string p2 = d.write("big", big + "\nend\n");
  Held b(p2, R);
  std::string line(20000, '\0');
  ASSERT_EQ(NP_FIO_OK, np_fio_read_line(b.f, line.data(), line.size(), &n));
  EXPECT_EQ(10001u, n);
  EXPECT_EQ(big + "\n", line.substr(0, n));
  ASSERT_EQ(NP_FIO_OK, np_fio_read_line(b.f, line.data(), line.size(), &n));
  EXPECT_EQ("end\n", line.substr(0, n));
}

TEST(FioRead, BufferedReadsMixWithWritesAndSeeks) {
  Dir d;
  std::string path = d.write("rw", "0123456789");
  Held h(path, R | W);
  ASSERT_EQ(NP_FIO_OK, h.rc);
  char buf[16] = {0};
  size_t n = 0;
  ASSERT_EQ(NP_FIO_OK, np_fio_read(h.f, buf, 3, &n));
  EXPECT_EQ(3u, n);
  uint64_t pos = 0;
  ASSERT_EQ(NP_FIO_OK, np_fio_tell(h.f, &pos));
  EXPECT_EQ(3u, pos);  // not the 10 bytes the buffer took in
  // A write goes where the reader stands.
  ASSERT_EQ(NP_FIO_OK, np_fio_write(h.f, "ab", 2, &n));
  EXPECT_EQ(2u, n);
  ASSERT_EQ(NP_FIO_OK, np_fio_read(h.f, buf, 2, &n));
  EXPECT_EQ("56", std::string(buf, n));
  // Seek back from the current position, then truncate there.
  ASSERT_EQ(NP_FIO_OK, np_fio_seek(h.f, -4, NP_FIO_SEEK_CUR, &pos));
  EXPECT_EQ(3u, pos);
  ASSERT_EQ(NP_FIO_OK, np_fio_truncate(h.f));
  ASSERT_EQ(NP_FIO_OK, np_fio_tell(h.f, &pos));
  EXPECT_EQ(3u, pos);
  EXPECT_EQ("012", slurp(path));
  ASSERT_EQ(NP_FIO_OK, np_fio_printf(h.f, &n, "%s=%d;", "k", 42));
  EXPECT_EQ(5u, n);
  ASSERT_EQ(NP_FIO_OK, np_fio_seek(h.f, 0, NP_FIO_SEEK_SET, nullptr));
  ASSERT_EQ(NP_FIO_OK, np_fio_read(h.f, buf, sizeof buf, &n));
  EXPECT_EQ("012k=42;", std::string(buf, n));
  // Formatted text longer than the stack buffer.
  std::string big(3000, 'z');
  ASSERT_EQ(NP_FIO_OK, np_fio_printf(h.f, &n, "[%s]", big.c_str()));
  EXPECT_EQ(3002u, n);
  EXPECT_EQ("012k=42;[" + big + "]", slurp(path));
  EXPECT_EQ(NP_FIO_BADARG, np_fio_seek(h.f, 0, 3, nullptr));
  EXPECT_EQ(NP_FIO_BADARG, np_fio_seek(h.f, -100, NP_FIO_SEEK_SET, nullptr));
  // A large read past the buffer.
  ASSERT_EQ(NP_FIO_OK, np_fio_seek(h.f, 0, NP_FIO_SEEK_SET, nullptr));
  std::string all(8000, '\0');
  ASSERT_EQ(NP_FIO_OK, np_fio_read(h.f, all.data(), all.size(), &n));
  EXPECT_EQ(3010u, n);
}

// A read that comes short at the end the open saw stops there; reads still
// follow the file when it changes after the open, and after a seek.
TEST(FioRead, ReadsEndWhereTheFileEnds) {
  Dir d;
  std::string text;
  for (int i = 0; i < 9000; i++) text += (char)('a' + i % 26);
  // Piece sizes: buffered (below 4096), past the buffer, and mixed.
  const std::vector<std::vector<size_t>> plans = {
      {100}, {4096}, {5000}, {8999}, {9000}, {9001}, {20000}, {1, 4095, 4096, 9000}, {3000, 7000}};
  for (const auto& plan : plans) {
    std::string path = d.write("plain", text);
    Held h(path, R | S);
    ASSERT_EQ(NP_FIO_OK, h.rc);
    std::string got, piece;
    for (size_t i = 0;; i++) {
      size_t want = plan[i < plan.size() ? i : plan.size() - 1], n = 99;
      piece.assign(want, '\0');
      ASSERT_EQ(NP_FIO_OK, np_fio_read(h.f, piece.data(), want, &n));
      ASSERT_LE(n, want);
      got.append(piece, 0, n);
      if (n < want) break;
    }
    EXPECT_EQ(text, got) << plan[0];
    size_t n = 99;
    char c;
    EXPECT_EQ(NP_FIO_OK, np_fio_read(h.f, &c, 1, &n));
    EXPECT_EQ(0u, n);
  }

  // Grown and shrunk after the open (another writer, outside the locks).
  struct Change {
    size_t keep;        // bytes of text the file keeps
    std::string added;  // then appended
  };
  const Change changes[] = {{9000, "more"}, {9000, std::string(5000, 'm')}, {4000, ""}, {0, "x"}};
  // Each is read from the open on (the end the open saw in force) and
  // again after a seek to the start.
  for (const Change& c : changes) {
    for (int seek = 0; seek < 2; seek++) {
      for (size_t size : {(size_t)100, (size_t)30000}) {
        std::string path = d.write("changed", text);
        Held h(path, R | S);
        ASSERT_EQ(NP_FIO_OK, h.rc);
        std::filesystem::resize_file(path, c.keep);
        std::ofstream(path, std::ios::binary | std::ios::app) << c.added;
        std::string want = text.substr(0, c.keep) + c.added;
        if (seek) { ASSERT_EQ(NP_FIO_OK, np_fio_seek(h.f, 0, NP_FIO_SEEK_SET, nullptr)); }
        std::string got, piece(size, '\0');
        size_t n = 0;
        do {
          ASSERT_EQ(NP_FIO_OK, np_fio_read(h.f, piece.data(), size, &n));
          got.append(piece, 0, n);
        } while (n == size);
        EXPECT_EQ(want, got) << c.keep << "+" << c.added.size() << " in pieces of " << size
                             << (seek ? " after a seek" : "");
      }
    }
  }
  // Grown between two reads of the same open: the second read finds the
  // new bytes.
  std::string path = d.write("grows", "0123456789");
  Held h(path, R | S);
  std::string piece(100, '\0');
  size_t n = 0;
  ASSERT_EQ(NP_FIO_OK, np_fio_read(h.f, piece.data(), 10, &n));
  EXPECT_EQ(10u, n);
  std::ofstream(path, std::ios::binary | std::ios::app) << "abc";
  ASSERT_EQ(NP_FIO_OK, np_fio_read(h.f, piece.data(), 100, &n));
  EXPECT_EQ("abc", piece.substr(0, n));
  // Line reads end at the end as well.
  std::string lines = d.write("lines", "one\ntwo");
  Held l(lines, R);
  char buf[64];
  std::vector<std::string> got;
  while (np_fio_read_line(l.f, buf, sizeof buf, &n) == NP_FIO_OK && n > 0) got.push_back(buf);
  EXPECT_EQ((std::vector<std::string>{"one\n", "two"}), got);
}

// A mapped file holds its bytes and its sharing lock after its close, until
// it is unmapped; an empty file maps to nothing, and bad arguments are
// refused.
TEST(FioMap, MapsWholeFilesThatOutliveTheirOpen) {
  Dir d;
  std::string text(10000, 'x');
  text[9999] = 'z';
  const void* bytes = nullptr;
  uint64_t size = 0;
  {
    Held h(d.write("mapped", text), R | S);
    ASSERT_EQ(NP_FIO_OK, h.rc);
    ASSERT_EQ(NP_FIO_OK, np_fio_map(h.f, &bytes, &size));
  }
  EXPECT_EQ(NP_FIO_INUSE, np_fio_delete(d.sub("mapped").c_str()));
  ASSERT_EQ(size, text.size());
  EXPECT_EQ(std::string(static_cast<const char*>(bytes), size), text);
  EXPECT_EQ(NP_FIO_OK, np_fio_unmap(bytes, size));
  EXPECT_EQ(NP_FIO_OK, np_fio_delete(d.sub("mapped").c_str()));

  Held e(d.write("empty", ""), R);
  bytes = &size;
  EXPECT_EQ(NP_FIO_OK, np_fio_map(e.f, &bytes, &size));
  EXPECT_EQ(bytes, nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(NP_FIO_OK, np_fio_unmap(nullptr, 0));
  EXPECT_EQ(NP_FIO_BADARG, np_fio_map(nullptr, &bytes, &size));
  EXPECT_EQ(NP_FIO_BADARG, np_fio_map(e.f, nullptr, &size));
}

// The owner and permission bits, read through a symbolic link from its
// target; a missing path gives its code.
TEST(FioFiles, OwnerAndModeFollowLinks) {
  Dir d;
  std::string f = d.write("f", "x");
  ASSERT_EQ(0, chmod(f.c_str(), 0640));
  std::string link = d.sub("l");
  ASSERT_EQ(0, symlink(f.c_str(), link.c_str()));
  unsigned uid = 99999, mode = 0;
  for (const std::string& path : {f, link}) {
    ASSERT_EQ(NP_FIO_OK, np_fio_owner(path.c_str(), &uid, &mode)) << path;
    EXPECT_EQ((unsigned)geteuid(), uid);
    EXPECT_EQ(0640u, mode);
  }
  ASSERT_EQ(0, chmod(d.sub("").c_str(), 0755));
  ASSERT_EQ(NP_FIO_OK, np_fio_owner(d.sub("").c_str(), nullptr, &mode));
  EXPECT_EQ(0755u, mode);
  EXPECT_EQ(NP_FIO_NOTFOUND, np_fio_owner(d.sub("none").c_str(), &uid, &mode));
  EXPECT_EQ(NP_FIO_BADARG, np_fio_owner("", &uid, &mode));
}

TEST(FioFiles, DeleteRenameStat) {
  Dir d;
  std::string a = d.write("a", "1"), b = d.write("b", "22");
  np_fio_statbuf st{};
  ASSERT_EQ(NP_FIO_OK, np_fio_stat(b.c_str(), &st));
  EXPECT_EQ(2u, st.size);
  EXPECT_EQ(0, st.is_dir);
  EXPECT_EQ(NP_FIO_EXISTS, np_fio_rename(a.c_str(), b.c_str(), 0));
  EXPECT_EQ("22", slurp(b));
  EXPECT_EQ(NP_FIO_OK, np_fio_rename(a.c_str(), b.c_str(), 1));
  EXPECT_EQ("1", slurp(b));
  EXPECT_EQ(NP_FIO_NOTFOUND, np_fio_stat(a.c_str(), nullptr));
  {
    Held h(b, R | S);
    EXPECT_EQ(NP_FIO_INUSE, np_fio_delete(b.c_str()));  // even a shared holder keeps it
  }
  EXPECT_EQ(NP_FIO_OK, np_fio_delete(b.c_str()));
  EXPECT_EQ(NP_FIO_NOTFOUND, np_fio_delete(b.c_str()));
  EXPECT_EQ(NP_FIO_ACCESS, np_fio_delete(d.sub("").c_str()));
  EXPECT_EQ(NP_FIO_BADARG, np_fio_delete(""));
}

TEST(FioFiles, ReplacementsAndTheCauseOfFailures) {
  Dir d;
  std::string target = d.write("doc", "old");
  ASSERT_EQ(0, chmod(target.c_str(), 0640));
  char temp[4096];
  np_fio_file* f = nullptr;
  ASSERT_EQ(NP_FIO_OK, np_fio_open_replacement(target.c_str(), &f, temp, sizeof temp));
  EXPECT_EQ(0u, std::string(temp).find(target + "."));
  EXPECT_TRUE(std::string(temp).ends_with(".tmp"));
  EXPECT_EQ(NP_FIO_OK, np_fio_write(f, "new", 3, nullptr));
  // Until it is put in place the target keeps its content.
  EXPECT_EQ("old", slurp(target));
  EXPECT_EQ(NP_FIO_OK, np_fio_flush(f));
  EXPECT_EQ(NP_FIO_OK, np_fio_close(f));
  EXPECT_EQ(NP_FIO_OK, np_fio_replace(temp, target.c_str()));
  EXPECT_EQ("new", slurp(target));
  EXPECT_EQ(NP_FIO_NOTFOUND, np_fio_stat(temp, nullptr));
  struct stat sb;
  ASSERT_EQ(0, stat(target.c_str(), &sb));
  EXPECT_EQ(0640u, sb.st_mode & 0777);  // the old file's permissions

  // Replacements left by writers that ended early go; one being written stays.
  std::string left = d.write("doc.abc123.tmp", "left over");
  np_fio_file* writing = nullptr;
  char writing_path[4096];
  ASSERT_EQ(NP_FIO_OK, np_fio_open_replacement(target.c_str(), &writing, writing_path, sizeof writing_path));
  EXPECT_EQ(NP_FIO_NOTFOUND, np_fio_stat(left.c_str(), nullptr));
  ASSERT_EQ(NP_FIO_OK, np_fio_open_replacement(target.c_str(), &f, temp, sizeof temp));
  EXPECT_EQ(NP_FIO_OK, np_fio_stat(writing_path, nullptr));
  EXPECT_STRNE(writing_path, temp);
  np_fio_close(f);
  np_fio_close(writing);
  EXPECT_EQ(NP_FIO_OK, np_fio_delete(writing_path));
  EXPECT_EQ(NP_FIO_OK, np_fio_delete(temp));

  // A target marked read-only is refused with its cause, and nothing is made.
  ASSERT_EQ(0, chmod(target.c_str(), 0444));
  EXPECT_EQ(NP_FIO_ACCESS, np_fio_open_replacement(target.c_str(), &f, temp, sizeof temp));
  EXPECT_EQ(NP_FIO_CAUSE_READONLY, np_fio_last_cause());
  EXPECT_EQ(nullptr, f);
  EXPECT_EQ(1u, std::distance(fs::directory_iterator(d.sub("")), fs::directory_iterator()));

  // The fault hook: two writes pass, the next ones fail as a full disk does.
  Held w(d.sub("other"), W | C);
  ASSERT_EQ(NP_FIO_OK, w.rc);
  np_fio_fault_set(NP_FIO_FAULT_ERRNO, 2, ENOSPC);
  EXPECT_EQ(NP_FIO_OK, np_fio_write(w.f, "a", 1, nullptr));
  EXPECT_EQ(NP_FIO_OK, np_fio_write(w.f, "b", 1, nullptr));
  EXPECT_EQ(NP_FIO_WRITE, np_fio_write(w.f, "c", 1, nullptr));
  EXPECT_EQ(NP_FIO_CAUSE_NOSPACE, np_fio_last_cause());
  EXPECT_EQ(NP_FIO_WRITE, np_fio_write(w.f, "d", 1, nullptr));
  np_fio_fault_set(NP_FIO_FAULT_ERRNO, 0, EFBIG);
  EXPECT_EQ(NP_FIO_WRITE, np_fio_write(w.f, "e", 1, nullptr));
  EXPECT_EQ(NP_FIO_CAUSE_TOOLARGE, np_fio_last_cause());
  np_fio_fault_set(NP_FIO_FAULT_OFF, 0, 0);
  EXPECT_EQ(NP_FIO_OK, np_fio_write(w.f, "f", 1, nullptr));
  EXPECT_EQ("abf", slurp(d.sub("other")));
  // A failure without one of the causes clears it.
  EXPECT_EQ(NP_FIO_NOTFOUND, np_fio_stat(d.sub("missing").c_str(), nullptr));
  EXPECT_EQ(NP_FIO_CAUSE_NONE, np_fio_last_cause());
}

TEST(FioDirs, MakeTempGivesNewPrivateDirectories) {
  Dir d;
  std::string base = d.sub("");
  base.pop_back();
  std::set<std::string> made;
  for (int i = 0; i < 20; ++i) {
    char out[260];
    ASSERT_EQ(NP_FIO_OK, np_dir_make_temp(base.c_str(), "run_", 8, out, sizeof out));
    std::string name = std::string(out).substr(base.size() + 1);
    ASSERT_EQ(12u, name.size());
    EXPECT_EQ("run_", name.substr(0, 4));
    for (char c : name.substr(4)) EXPECT_TRUE(isalnum((unsigned char)c)) << name;
    struct stat st;
    ASSERT_EQ(0, stat(out, &st));
    EXPECT_EQ(0700u, st.st_mode & 0777);
    made.insert(out);
  }
  EXPECT_EQ(20u, made.size());
  char small[8];
  EXPECT_EQ(NP_FIO_BADNAME, np_dir_make_temp(base.c_str(), "run_", 8, small, sizeof small));
  EXPECT_EQ(NP_FIO_BADARG, np_dir_make_temp(base.c_str(), "run_", 0, small, sizeof small));
  char out[260];
  EXPECT_EQ(NP_FIO_NOTFOUND, np_dir_make_temp(d.sub("missing").c_str(), "run_", 8, out, sizeof out));
}

TEST(FioDirs, MakeListRemove) {
  Dir d;
  std::string root = d.sub("kb");
  EXPECT_EQ(NP_FIO_OK, np_dir_make(root.c_str()));
  EXPECT_EQ(NP_FIO_EXISTS, np_dir_make(root.c_str()));
  EXPECT_EQ(NP_FIO_NOTFOUND, np_dir_make(d.sub("x/y").c_str()));
  EXPECT_EQ(NP_FIO_OK, np_dir_make((root + "/vocab").c_str()));
  d.write("kb/vqx.meta", "");
  d.write("kb/" + std::string(40, 'n'), "");
  np_dir* list = nullptr;
  ASSERT_EQ(NP_FIO_OK, np_dir_open(root.c_str(), &list));
  std::set<std::string> names;
  int badname = 0;
  char name[32];
  int is_dir = 0;
  for (;;) {
    int rc = np_dir_next(list, name, sizeof name, &is_dir);
    if (rc == NP_FIO_NOTFOUND) break;
    if (rc == NP_FIO_BADNAME) {
      badname++;
      EXPECT_STREQ("", name);
      continue;
    }
    ASSERT_EQ(NP_FIO_OK, rc);
    names.insert(std::string(name) + (is_dir ? "/" : ""));
  }
  np_dir_close(list);
  EXPECT_EQ((std::set<std::string>{"vocab/", "vqx.meta"}), names);
  EXPECT_EQ(1, badname);
  EXPECT_EQ(NP_FIO_NOTFOUND, np_dir_open(d.sub("none").c_str(), &list));
  EXPECT_EQ(nullptr, list);
  EXPECT_EQ(NP_FIO_EXISTS, np_dir_remove(root.c_str()));  // not empty
  EXPECT_EQ(NP_FIO_OK, np_dir_remove((root + "/vocab").c_str()));

  char cwd[8];
  EXPECT_NE(NP_FIO_OK, np_dir_getcwd(cwd, 1));
  EXPECT_STREQ("", cwd);
}

TEST(FioCodes, ErrnoTableAndPathTypes) {
  const std::pair<int, int> table[] = {
      {0, NP_FIO_OK},          {ENOMEM, NP_FIO_NOMEM},  {ENOENT, NP_FIO_NOTFOUND},
      {ENOTDIR, NP_FIO_NOPATH}, {EACCES, NP_FIO_ACCESS}, {EPERM, NP_FIO_ACCESS},
      {EISDIR, NP_FIO_ACCESS}, {EIO, NP_FIO_IO},        {EAGAIN, NP_FIO_INUSE},
      {EINVAL, NP_FIO_BADARG}, {EMFILE, NP_FIO_TOOMANY}, {ENOSPC, NP_FIO_WRITE},
      {EEXIST, NP_FIO_EXISTS}, {ENAMETOOLONG, NP_FIO_BADNAME}, {EXDEV, NP_FIO_FAIL},
  };
  for (auto [err, code] : table) EXPECT_EQ(code, np_fio_code_from_errno(err)) << err;
  EXPECT_STREQ(np_fio_code_text(NP_FIO_NOTFOUND), "the file does not exist");
  EXPECT_STREQ(np_fio_code_text(NP_FIO_BADNAME), "bad name");
  EXPECT_STREQ(np_fio_code_text(-1), "unknown error");
  EXPECT_STREQ(np_fio_code_text(NP_FIO_BADNAME + 1), "unknown error");

  EXPECT_EQ(NP_FIO_PATH_UNKNOWN, np_fio_path_type(nullptr));
  EXPECT_EQ(NP_FIO_PATH_UNKNOWN, np_fio_path_type(""));
  EXPECT_EQ(NP_FIO_PATH_RELATIVE, np_fio_path_type("kb/vocab"));
  EXPECT_EQ(NP_FIO_PATH_RELATIVE, np_fio_path_type("C:\\kb"));
  EXPECT_EQ(NP_FIO_PATH_ABSOLUTE, np_fio_path_type("/kb"));
  EXPECT_EQ(NP_FIO_PATH_NETWORK, np_fio_path_type("//server/kb"));
}

TEST(FioPath, SplitsDirectoryAndFileName) {
  struct { const char* path; const char* dir; const char* file; } cases[] = {
      {"/a/b/c.so", "/a/b", "c.so"}, {"/c.so", "/", "c.so"}, {"c.so", "", "c.so"},
      {"dir/", "dir", ""},           {"", "", ""},           {"a/b", "a", "b"},
  };
  for (const auto& c : cases) {
    char dir[NP_FIO_PPARSE_SIZE], file[NP_FIO_PPARSE_SIZE];
    ASSERT_EQ(np_fio_pparse(c.path, dir, file), NP_FIO_OK) << c.path;
    EXPECT_STREQ(dir, c.dir) << c.path;
    EXPECT_STREQ(file, c.file) << c.path;
  }
  char dir[NP_FIO_PPARSE_SIZE], file[NP_FIO_PPARSE_SIZE];
  std::string long_name(NP_FIO_PPARSE_SIZE, 'n');
  std::string fits(NP_FIO_PPARSE_SIZE - 1, 'n');
  EXPECT_EQ(np_fio_pparse(("/d/" + long_name).c_str(), dir, file), NP_FIO_BADNAME);
  EXPECT_STREQ(dir, "");
  EXPECT_EQ(np_fio_pparse(("/" + long_name + "/f").c_str(), dir, file), NP_FIO_BADNAME);
  EXPECT_STREQ(file, "");
  EXPECT_EQ(np_fio_pparse((fits + "/" + fits).c_str(), dir, file), NP_FIO_OK);
  EXPECT_EQ(strlen(dir), fits.size());
  EXPECT_EQ(strlen(file), fits.size());
  EXPECT_EQ(np_fio_pparse(nullptr, dir, file), NP_FIO_BADARG);
}

TEST(FioPath, JoinsADirectoryAndAFileName) {
  const struct {
    const char* dir;
    const char* file;
    const char* path;
  } cases[] = {
      {"/a/b", "c.so", "/a/b/c.so"}, {"/a/b/", "c.so", "/a/b/c.so"}, {"/", "c.so", "/c.so"},
      {"", "c.so", "./c.so"},        {"rel", "c.so", "rel/c.so"},    {"a", "", "a/"},
  };
  for (const auto& c : cases) {
    char out[64] = "stale";
    EXPECT_EQ(np_fio_pcat(c.dir, c.file, out, sizeof out), NP_FIO_OK) << c.dir;
    EXPECT_STREQ(out, c.path) << c.dir;
  }
  char exact[sizeof "/a/c.so"];
  EXPECT_EQ(np_fio_pcat("/a", "c.so", exact, sizeof exact), NP_FIO_OK);
  EXPECT_EQ(np_fio_pcat("/ab", "c.so", exact, sizeof exact), NP_FIO_BADNAME);
  EXPECT_STREQ(exact, "");
  EXPECT_EQ(np_fio_pcat(nullptr, "c.so", exact, sizeof exact), NP_FIO_BADARG);
  EXPECT_EQ(np_fio_pcat("/a", nullptr, exact, sizeof exact), NP_FIO_BADARG);
}

// Temporary files: mode 0600, unique names under the prefix, exclusive
// hold, written and read back; refusals make nothing.
TEST(FioFiles, TemporaryFilesArePrivateAndUnique) {
  Dir dir;
  std::set<std::string> names;
  std::vector<np_fio_file*> files;
  for (int i = 0; i < 20; i++) {
    np_fio_file* f = nullptr;
    char path[512];
    ASSERT_EQ(np_fio_open_temp(dir.sub("").c_str(), "run-", &f, path, sizeof path), NP_FIO_OK);
    std::string name = fs::path(path).filename().string();
    EXPECT_EQ(name.rfind("run-", 0), 0u) << name;
    EXPECT_EQ(name.size(), 10u) << name;
    names.insert(path);
    struct stat sb;
    ASSERT_EQ(stat(path, &sb), 0);
    EXPECT_EQ(sb.st_mode & 0777, 0600u);
    EXPECT_EQ(sb.st_size, 0);
    Held again(path, R);
    EXPECT_EQ(again.rc, NP_FIO_INUSE) << "held alone while open";
    files.push_back(f);
  }
  EXPECT_EQ(names.size(), 20u);
  size_t n = 0;
  ASSERT_EQ(np_fio_write(files[0], "abc", 3, &n), NP_FIO_OK);
  ASSERT_EQ(np_fio_seek(files[0], 0, NP_FIO_SEEK_SET, nullptr), NP_FIO_OK);
  char back[4] = {0};
  ASSERT_EQ(np_fio_read(files[0], back, 3, &n), NP_FIO_OK);
  EXPECT_STREQ(back, "abc");
  for (np_fio_file* f : files) EXPECT_EQ(np_fio_close(f), NP_FIO_OK);
  for (const std::string& p : names) EXPECT_EQ(np_fio_delete(p.c_str()), NP_FIO_OK);

  // The empty directory is the working directory.
  char cwd_path[64];
  np_fio_file* f = nullptr;
  ASSERT_EQ(np_fio_open_temp("", "vqtmp-", &f, cwd_path, sizeof cwd_path), NP_FIO_OK);
  EXPECT_EQ(std::string(cwd_path).rfind("./vqtmp-", 0), 0u) << cwd_path;
  np_fio_close(f);
  EXPECT_EQ(np_fio_delete(cwd_path), NP_FIO_OK);

  struct Refusal {
    const char* dir;
    const char* prefix;
    size_t size;
    int code;
  } refusals[] = {
      {"/nonexistent-dir-of-vq", "run-", 512, NP_FIO_NOTFOUND},
      {".", "a/b", 512, NP_FIO_BADARG},
      {".", nullptr, 512, NP_FIO_BADARG},
      {nullptr, "run-", 512, NP_FIO_BADARG},
      {".", "run-", 8, NP_FIO_BADNAME},
      {".", "run-", 0, NP_FIO_BADARG},
  };
  for (const Refusal& r : refusals) {
    char path[512] = "x";
    np_fio_file* g = reinterpret_cast<np_fio_file*>(1);
    EXPECT_EQ(np_fio_open_temp(r.dir, r.prefix, &g, path, r.size), r.code) << (r.prefix ? r.prefix : "null");
    EXPECT_EQ(g, nullptr);
    if (r.size > 0) { EXPECT_STREQ(path, ""); }
  }
  EXPECT_TRUE(fs::is_empty(dir.sub("")));

  // The portable library's form: null directory and prefix are allowed.
  ASSERT_EQ(np_fio_tmpfile(nullptr, nullptr, cwd_path, sizeof cwd_path, &f), NP_FIO_OK);
  EXPECT_EQ(std::string(cwd_path).rfind("./", 0), 0u) << cwd_path;
  np_fio_close(f);
  EXPECT_EQ(np_fio_delete(cwd_path), NP_FIO_OK);
  char named[512];
  ASSERT_EQ(np_fio_tmpfile(dir.sub("").c_str(), "log-", named, sizeof named, &f), NP_FIO_OK);
  EXPECT_NE(std::string(named).find("/log-"), std::string::npos) << named;
  np_fio_close(f);
  EXPECT_EQ(np_fio_delete(named), NP_FIO_OK);
  EXPECT_STREQ(np_fio_errdesc(NP_FIO_EXISTS), np_fio_code_text(NP_FIO_EXISTS));
}
