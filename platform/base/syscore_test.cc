/*
** Tests of the system library stand-in: environment reads, recursive
** mutexes, time stamps, secret texts and processes.
*/
#include "syscore.h"

#include <ctype.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>
#include <stdlib.h>
#include <string.h>

#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(SyscoreEnv, ReadsPresentVariablesCutToTheBuffer) {
  ASSERT_EQ(setenv("VQ_SYSCORE_TEST_VALUE", "abcdef", 1), 0);
  char buf[16];
  EXPECT_EQ(np_env_get("VQ_SYSCORE_TEST_VALUE", buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "abcdef");
  // The buffer holds four bytes but size 3 is passed, so "abcdef" is cut to "ab" plus the
  // terminator. The fourth byte must keep its 'x', which shows that nothing is written past the
  // given size.
  char small[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(np_env_get("VQ_SYSCORE_TEST_VALUE", small, 3), 0);
  EXPECT_STREQ(small, "ab");
  EXPECT_EQ(small[3], 'x');

  // Unsetting first makes the absence certain, whatever environment the test was started with.
  unsetenv("VQ_SYSCORE_TEST_ABSENT");
  EXPECT_EQ(np_env_get("VQ_SYSCORE_TEST_ABSENT", buf, sizeof buf), -1);
  EXPECT_EQ(np_env_get(nullptr, buf, sizeof buf), -1);
  ASSERT_EQ(setenv("VQ_SYSCORE_TEST_EMPTY", "", 1), 0);
  EXPECT_EQ(np_env_get("VQ_SYSCORE_TEST_EMPTY", buf, sizeof buf), 0); /* exists, empty */
  EXPECT_STREQ(buf, "");
}

TEST(SyscoreMutex, OnlyTheHolderReleases) {
  np_mutex* m = nullptr;
  ASSERT_EQ(np_mutex_create(&m), 0);
  EXPECT_EQ(np_mutex_unlock(m), -1); /* nobody holds it */
  EXPECT_EQ(np_mutex_lock(m), 0);
  int other = 0;
  // join ends the thread before other is read, so the plain int needs no lock. The refused release
  // must also leave the main thread's hold as it was: its own unlock below still succeeds.
  std::thread([&] { other = np_mutex_unlock(m); }).join();
  EXPECT_EQ(other, -1);
  EXPECT_EQ(np_mutex_unlock(m), 0);
  EXPECT_EQ(np_mutex_unlock(m), -1);
  EXPECT_EQ(np_mutex_lock(nullptr), -1);
  EXPECT_EQ(np_mutex_destroy(m), 0);
}

TEST(SyscoreMutex, HolderMayRetakeOthersWait) {
  np_mutex* m = nullptr;
  ASSERT_EQ(np_mutex_create(&m), 0);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(np_mutex_lock(m), 0);
  EXPECT_EQ(np_mutex_lock(m), 0); /* recursive */
  EXPECT_EQ(np_mutex_unlock(m), 0);
  EXPECT_EQ(np_mutex_unlock(m), 0);

  long counter = 0; /* guarded by m */
  // Four threads add 5000 each, so the total is 20000 only when no increment is lost.
  std::thread threads[4];
  for (auto& t : threads)
    t = std::thread([&] {
      for (int i = 0; i < 5000; i++) {
        np_mutex_lock(m);
        np_mutex_lock(m);
        counter++;
        // This release undoes only the inner lock. The mutex stays held until the second one, so
        // other threads cannot enter between the two.
        np_mutex_unlock(m);
        np_mutex_unlock(m);
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, 20000);
  EXPECT_EQ(np_mutex_destroy(m), 0);

  EXPECT_NE(np_mutex_create(nullptr), 0);
  EXPECT_NE(np_mutex_lock(nullptr), 0);
  EXPECT_NE(np_mutex_destroy(nullptr), 0);
}

TEST(SyscoreTime, WritesLocalTimeWithMilliseconds) {
  char buf[1024];
  ASSERT_EQ(np_tix_write(0, 0, buf, sizeof buf), 0);
  EXPECT_TRUE(std::regex_match(buf, std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3})"))) << buf;

  char small[12];
  memset(small, 'x', sizeof small);
  // A whole stamp has 23 characters. Size 11 leaves room for ten of them, the date alone, and the
  // terminator; the cut is answered with a nonzero result, and the twelfth byte stays untouched.
  EXPECT_NE(np_tix_write(0, 0, small, 11), 0); /* cut, still terminated */
  EXPECT_EQ(strlen(small), 10u);
  EXPECT_EQ(small[11], 'x');
  EXPECT_NE(np_tix_write(0, 0, nullptr, 10), 0);
}

/* The stamp follows a change of the process's time zone at once, also
** within the second that an earlier stamp was made in. */
TEST(SyscoreTime, FollowsAChangedTimeZone) {
  const char* saved = getenv("TZ");
  // The text is copied because setenv may invalidate the pointer from getenv. After this, saved
  // serves only to tell an unset TZ from one that was set, which the restoring step at the end
  // needs.
  std::string before = saved != nullptr ? saved : "";
  // Gives minutes since midnight, not hours: the hour stands at offset 11 of the stamp and the
  // minute at 14, so a time of 05:30 gives 5 * 60 + 30 = 330.
  auto hour_of = [](const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
    char buf[32];
    EXPECT_EQ(np_tix_write(0, 0, buf, sizeof buf), 0);
    return std::stoi(std::string(buf + 11, 2)) * 60 + std::stoi(std::string(buf + 14, 2));
  };
  for (int tries = 0; tries < 5; tries++) {
    int utc = hour_of("UTC0");
    // A POSIX zone text gives what is added to local time to reach UTC, so the minus sign means a
    // zone 5:30 ahead of UTC.
    int east = hour_of("VQT-5:30");
    int again = hour_of("UTC0");
    if (utc != again) continue; /* a minute went by: once more */
    // Adding a day before the remainder handles a date change between the zones: UTC 20:00 is 1200
    // and the eastern 01:30 is 90, so 90 - 1200 + 1440 = 330, the expected 5:30.
    EXPECT_EQ((east - utc + 24 * 60) % (24 * 60), 5 * 60 + 30);
    break;
  }
  if (saved != nullptr)
    setenv("TZ", before.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

TEST(SyscoreSecret, LettersAndDigitsThatDoNotRepeat) {
  std::set<std::string> seen;
  std::set<char> chars;
  for (int i = 0; i < 200; i++) {
    char key[17];
    // '#' is neither a letter, a digit nor a terminator, so any position the call leaves unwritten
    // fails a check below.
    memset(key, '#', sizeof key);
    ASSERT_EQ(np_secret_text(key, 16), 0);
    ASSERT_EQ(key[16], '\0');
    ASSERT_EQ(strlen(key), 16u);
    for (int k = 0; k < 16; k++) {
      // The cast matters because isalnum is undefined for negative values other than EOF, which a
      // plain char can hold.
      ASSERT_TRUE(isalnum((unsigned char)key[k])) << key;
      chars.insert(key[k]);
    }
    seen.insert(key);
  }
  EXPECT_EQ(seen.size(), 200u);
  /* 3200 draws reach nearly all 62 characters (a fixed or short alphabet would not). */
  EXPECT_GT(chars.size(), 55u);
  // Length 0 still needs one byte of room, since the terminator is written at out[0].
  char empty[1] = {'x'};
  EXPECT_EQ(np_secret_text(empty, 0), 0);
  EXPECT_EQ(empty[0], '\0');
  EXPECT_EQ(np_secret_text(nullptr, 4), -1);
}

/* Reads the child's error output until it closes (bounded by poll). */
std::string read_stream(int fd) {
  std::string text;
  char buf[256];
  for (;;) {
    struct pollfd p = {fd, POLLIN, 0};
    // The ten seconds bound each wait, not the whole read. On a timeout or an error, the text
    // gathered so far is returned.
    if (poll(&p, 1, 10000) <= 0) break;
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    text.append(buf, (size_t)n);
  }
  return text;
}

TEST(SyscoreProc, RunsWithoutAShellAndGivesTheErrorOutput) {
  /* The words reach the program as they are: no expansion, no redirection. */
  const char* argv[] = {"sh", "-c", "echo \"$1|$VQTEST_ADDED|$HOME\" >&2; exit 7", "x", "$HOME;`id`", nullptr};
  // One entry joins the child's environment and the other replaces an inherited variable. The
  // script's own $HOME therefore prints /replaced, while the same characters passed as $1 come out
  // literally; "x" only fills $0.
  const char* env[] = {"VQTEST_ADDED=added", "HOME=/replaced", nullptr};
  np_proc* p = nullptr;
  ASSERT_EQ(np_proc_execute(argv, env, NP_PROC_PIPE_STDERR, &p), 0);
  ASSERT_NE(p, nullptr);
  EXPECT_GT(np_proc_pid(p), 0);
  // The output is read to its end before the wait, so the child cannot block on a full pipe while
  // the parent waits for it.
  EXPECT_EQ(read_stream(np_proc_stream(p, 2)), "$HOME;`id`|added|/replaced\n");
  int state = 0, code = -1;
  ASSERT_EQ(np_proc_wait(p, 0, &state, &code), 0);
  EXPECT_EQ(state, 2);
  EXPECT_EQ(code, 7);
  EXPECT_EQ(np_proc_stream(p, 1), -1);
  np_proc_close_stream(p, 2);
  EXPECT_EQ(np_proc_stream(p, 2), -1);
  np_proc_destroy(p);
}

TEST(SyscoreProc, PollsKillsAndReportsAMissingProgram) {
  const char* sleeper[] = {"/bin/sleep", "30", nullptr};
  np_proc* p = nullptr;
  ASSERT_EQ(np_proc_execute(sleeper, nullptr, 0, &p), 0);
  EXPECT_EQ(np_proc_stream(p, 2), -1);
  int state = 0, code = 0;
  ASSERT_EQ(np_proc_wait(p, 1, &state, &code), 0);
  EXPECT_EQ(state, 1);
  /* A group of its own unless asked otherwise. */
  EXPECT_EQ(getpgid(np_proc_pid(p)), np_proc_pid(p));
  // Killing does not collect the process. The blocking wait that follows does, and reports
  // SIGKILL, signal 9, as 128 + 9 = 137.
  ASSERT_EQ(np_proc_kill(p), 0);
  ASSERT_EQ(np_proc_wait(p, 0, &state, &code), 0);
  EXPECT_EQ(state, 2);
  EXPECT_EQ(code, 128 + 9);
  np_proc_destroy(p);

  const char* missing[] = {"/nonexistent/vq-no-such-program", nullptr};
  p = nullptr;
  // A failed start still hands back a record, because the error text lives in it. It has process
  // id 0, cannot be waited for and must be destroyed like any other.
  EXPECT_EQ(np_proc_execute(missing, nullptr, NP_PROC_PIPE_STDERR, &p), ENOENT);
  ASSERT_NE(p, nullptr);
  EXPECT_NE(std::string(np_proc_geterr(p)).find("vq-no-such-program"), std::string::npos);
  EXPECT_EQ(np_proc_pid(p), 0);
  EXPECT_NE(np_proc_wait(p, 1, &state, &code), 0);
  np_proc_destroy(p);
  np_proc_destroy(nullptr);
}

/* A process whose record is freed while it runs goes on running, and is
** reaped when it ends instead of staying a zombie of this process. */
TEST(SyscoreProc, AProcessLeftRunningLeavesNoZombie) {
  const char* sleeper[] = {"/bin/sleep", "0.3", nullptr};
  np_proc* p = nullptr;
  ASSERT_EQ(np_proc_execute(sleeper, nullptr, 0, &p), 0);
  // The id has to be taken now, as the record is gone after the destroy.
  int pid = np_proc_pid(p);
  np_proc_destroy(p);
  // Signal 0 delivers nothing and only checks that the process exists.
  EXPECT_EQ(kill(pid, 0), 0);
  std::string stat = "/proc/" + std::to_string(pid) + "/stat";
  bool gone = false;
  // A zombie keeps its /proc entry until it is reaped, so the entry's disappearance is the proof.
  // A thousand looks 10 ms apart allow about ten seconds for a child that sleeps 0.3.
  for (int i = 0; i < 1000 && !gone; i++) {
    gone = access(stat.c_str(), F_OK) != 0;
    if (!gone) usleep(10000);
  }
  EXPECT_TRUE(gone) << "process " << pid << " was not reaped";
}

}  // namespace

TEST(Uniq, NumbersAreDistinctAcrossThreads) {
  // Each thread fills a list of its own, so only np_uniq_s64 is shared between them. The lists are
  // merged after the joins, where a number given twice would leave the set smaller than 4000.
  std::vector<int64_t> seen[4];
  std::vector<std::thread> threads;
  for (auto& list : seen)
    threads.emplace_back([&list] {
      for (int i = 0; i < 1000; i++) list.push_back(np_uniq_s64());
    });
  for (auto& t : threads) t.join();
  std::set<int64_t> all;
  for (auto& list : seen)
    for (int64_t v : list) {
      EXPECT_GT(v, 0);
      all.insert(v);
    }
  EXPECT_EQ(all.size(), 4000u);
}

TEST(SyscoreDso, LibraryNamesOfFileNames) {
  struct { const char* file; const char* name; } cases[] = {
      {"libwpnfoo.so", "wpnfoo"},       {"/opt/plugins/libwpnfoo.so", "wpnfoo"},
      {"wpnfoo.so", nullptr},           {"libwpnfoo.so.1", nullptr},
      {"lib.so", nullptr},              {"libwpnfoo", nullptr},
      {"libx.so", "x"},                 {"/dir/libwpn.so/wpnfoo.so", nullptr},
  };
  for (const auto& c : cases) {
    // The old text shows that a refused name empties out instead of leaving it unchanged.
    char out[64] = "stale";
    EXPECT_EQ(np_dso_mklname(c.file, out, sizeof out), c.name ? 0 : -1) << c.file;
    EXPECT_STREQ(out, c.name ? c.name : "") << c.file;
  }
  char small[3];
  // "wpnfoo" needs seven bytes with its terminator. A name that does not fit is refused, not cut
  // as np_env_get does with a value.
  EXPECT_EQ(np_dso_mklname("libwpnfoo.so", small, sizeof small), -1);
  EXPECT_STREQ(small, "");
  EXPECT_EQ(np_dso_mklname(nullptr, small, sizeof small), -1);
}

TEST(SyscoreDso, FileNamesOfLibraryNames) {
  const struct {
    const char* name;
    const char* file; /* null: refused */
  } cases[] = {
      {"tamsl98", "libtamsl98.so"}, {"x", "libx.so"}, {"", nullptr}, {"a/b", nullptr},
  };
  for (const auto& c : cases) {
    char out[64] = "stale";
    EXPECT_EQ(np_dso_mkfname(c.name, out, sizeof out), c.file ? 0 : -1) << c.name;
    EXPECT_STREQ(out, c.file ? c.file : "") << c.name;
  }
  // sizeof counts the terminator, so the array has 14 bytes, just enough for "libtamsl98.so". One
  // more character in the name needs 15 and is refused.
  char exact[sizeof "libtamsl98.so"];
  EXPECT_EQ(np_dso_mkfname("tamsl98", exact, sizeof exact), 0);
  EXPECT_EQ(np_dso_mkfname("tamsl980", exact, sizeof exact), -1);
  EXPECT_STREQ(exact, "");
  EXPECT_EQ(np_dso_mkfname(nullptr, exact, sizeof exact), -1);
}

TEST(SyscoreDso, LoadsLooksUpAndRefusesUnresolvedLibraries) {
  const std::string dir = VQ_DSO_TEST_DIR;
  char err[512];
  for (int mode : {0, 4}) {
    np_dso* lib = nullptr;
    ASSERT_EQ(np_dso_load((dir + "/libvqdsogood.so").c_str(), mode, &lib), 0)
        << np_dso_error(err, sizeof err);
    void* fn = nullptr;
    ASSERT_EQ(np_dso_getsym(lib, "vq_dso_answer", &fn), 0);
    EXPECT_EQ(reinterpret_cast<int (*)(void)>(fn)(), 42);
    void* datum = nullptr;
    ASSERT_EQ(np_dso_getsym(lib, "vq_dso_datum", &datum), 0);
    EXPECT_EQ(*static_cast<int*>(datum), 7);
    // fn still holds the address of vq_dso_answer here, so the null check after it shows that a
    // failed lookup clears the result.
    EXPECT_EQ(np_dso_getsym(lib, "vq_dso_absent", &fn), -1);
    EXPECT_EQ(fn, nullptr);
    EXPECT_NE(strstr(np_dso_error(err, sizeof err), "vq_dso_absent"), nullptr) << err;
    EXPECT_EQ(np_dso_unload(lib), 0);

    /* an unresolved symbol refuses the load with the loader's text */
    lib = reinterpret_cast<np_dso*>(&mode);
    // lib enters as a non-null pointer that is never followed. It must come back null, so a caller
    // cannot mistake a leftover value for a handle.
    EXPECT_EQ(np_dso_load((dir + "/libvqdsounresolved.so").c_str(), mode, &lib), -1);
    EXPECT_EQ(lib, nullptr);
    EXPECT_NE(strstr(np_dso_error(err, sizeof err), "vq_dso_nowhere"), nullptr) << err;
  }
  np_dso* lib = nullptr;
  EXPECT_EQ(np_dso_load((dir + "/libvqdsoabsent.so").c_str(), 0, &lib), -1);
  EXPECT_NE(strstr(np_dso_error(err, sizeof err), "libvqdsoabsent.so"), nullptr) << err;
  EXPECT_EQ(np_dso_load(nullptr, 0, &lib), -1);
  EXPECT_EQ(np_dso_unload(nullptr), 0);
  EXPECT_STRNE(np_dso_errdesc(NP_DSO_LOADFAIL), np_dso_errdesc(0));
  // An unknown code still gets a text, so callers can print the result without a null check.
  EXPECT_NE(np_dso_errdesc(-5), nullptr);
}

// The running program's path, whole or refused when it does not fit; the
// millisecond sleep sleeps at least its time.
TEST(Syscore, SelfPathAndSleep) {
  char path[4096];
  ASSERT_EQ(np_proc_self_path(path, sizeof path), 0);
  EXPECT_NE(strstr(path, "platform_syscore_test"), nullptr) << path;
  EXPECT_EQ(path[0], '/');
  char small[4];
  EXPECT_EQ(np_proc_self_path(small, sizeof small), -1);
  EXPECT_EQ(small[0], '\0');
  struct timespec a, b;
  // The monotonic clock is not moved when the system time is set, which could otherwise falsify
  // the measured span.
  clock_gettime(CLOCK_MONOTONIC, &a);
  np_sleep_ms(20);
  np_sleep_ms(0);
  clock_gettime(CLOCK_MONOTONIC, &b);
  // The nanosecond difference may be negative and the seconds make up for it: from 1.990 s to
  // 2.011 s gives 1000 - 979 = 21 ms.
  EXPECT_GE((b.tv_sec - a.tv_sec) * 1000 + (b.tv_nsec - a.tv_nsec) / 1000000, 20);
}
