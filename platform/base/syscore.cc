/*
** System library stand-in (syscore): environment variables, recursive
** mutexes over std::recursive_mutex, local time stamps, unique ids and
** shared-library loading over dlopen. The environment, processes and
** shared objects stay on the POSIX calls: the C++ standard library has no
** counterpart of them (std::filesystem does not reach these).
*/
#include "syscore.h"
#include "syschar.h"
#include "spawnattr.h"

#include <vector>

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <pwd.h>
#include <dlfcn.h>
#include <pthread.h>
#include <sys/random.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>

/* ======================================================================
** Environment
*/

/* Copies the value of variable `name`, cut to size - 1 bytes, into buffer
** (nothing is copied when buffer is null or size is 0). Returns 0 when the
** variable exists, -1 when it does not or name is null. */
extern "C" int np_env_get(const char* name, char* buffer, size_t size) {
  if (buffer != nullptr && size > 0) buffer[0] = '\0';
  if (name == nullptr || name[0] == '\0') return -1;
  const char* value = getenv(name);
  if (value == nullptr) return -1;
  if (buffer != nullptr && size > 0) {
    size_t n = strlen(value);
    if (n > size - 1) n = size - 1;
    memcpy(buffer, value, n);
    buffer[n] = '\0';
  }
  return 0;
}

/* ======================================================================
** Recursive mutexes
*/

/* The holder is kept beside the mutex, so that a release by a thread that
** does not hold it is refused (the standard mutex leaves that undefined). */
struct np_mutex {
  std::recursive_mutex mutex;
  std::atomic<std::thread::id> holder{};
  int depth = 0; /* holds of the holder */
};

/* Makes a recursive mutex in *out. Returns 0, or -1 (with *out null) when
** out is null or the mutex cannot be made. */
extern "C" int np_mutex_create(np_mutex** out) {
  if (out == nullptr) return -1;
  *out = nullptr;
  np_mutex* m = new (std::nothrow) np_mutex;
  if (m == nullptr) return -1;
  *out = m;
  return 0;
}

/* Takes the mutex, blocking; the holder may take it again. 0 when held. */
extern "C" int np_mutex_lock(np_mutex* m) {
  if (m == nullptr) return -1;
  try {
    m->mutex.lock();
  } catch (const std::system_error&) {
    return -1;
  }
  if (m->depth++ == 0) m->holder.store(std::this_thread::get_id());
  return 0;
}

/* Gives up one hold of the mutex by its holder. 0 on success. */
extern "C" int np_mutex_unlock(np_mutex* m) {
  if (m == nullptr || m->holder.load() != std::this_thread::get_id()) return -1;
  if (--m->depth == 0) m->holder.store(std::thread::id());
  m->mutex.unlock();
  return 0;
}

/* Frees a mutex that nobody holds. 0 on success, -1 for null. */
extern "C" int np_mutex_destroy(np_mutex* m) {
  if (m == nullptr) return -1;
  delete m;
  return 0;
}

/* ======================================================================
** Time stamps
*/

namespace {

/* The text of one second ("YYYY-MM-DD hh:mm:ss") kept per thread: every
** log line asks for the time, and the local time of a second is the same
** for all of them, so the conversion (under the C library's time-zone
** lock) and its formatting run once a second per thread. A change of the
** process's zone (tzset) shows in the zone's offset, which is part of the
** key. */
struct second_text {
  time_t second = -1;
  long zone = 0;
  char text[24] = "";
  size_t length = 0;
};

thread_local second_text t_second;

}  // namespace

/* Writes the current local time as "YYYY-MM-DD hh:mm:ss.mmm" into buffer
** (size bytes, always terminated). format and flags are not used. Returns 0,
** or -1 when buffer is null or size is 0, the clock fails, or the text did
** not fit (it is then cut). */
extern "C" int np_tix_write(int format, int flags, char* buffer, size_t size) {
  (void)format;
  (void)flags;
  if (buffer == nullptr || size == 0) return -1;
  buffer[0] = '\0';
  struct timespec now;
  if (clock_gettime(CLOCK_REALTIME, &now) != 0) return -1;
  second_text& cached = t_second;
  if (cached.second != now.tv_sec || cached.zone != timezone) {
    struct tm local;
    if (localtime_r(&now.tv_sec, &local) == nullptr) return -1;
    int n = snprintf(cached.text, sizeof cached.text, "%04d-%02d-%02d %02d:%02d:%02d",
                     local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                     local.tm_min, local.tm_sec);
    if (n < 0 || (size_t)n >= sizeof cached.text) return -1;
    cached.length = (size_t)n;
    cached.second = now.tv_sec;
    cached.zone = timezone;
  }
  long ms = (long)(now.tv_nsec / 1000000);
  char text[32];
  memcpy(text, cached.text, cached.length);
  size_t n = cached.length;
  text[n++] = '.';
  text[n++] = (char)('0' + ms / 100);
  text[n++] = (char)('0' + ms / 10 % 10);
  text[n++] = (char)('0' + ms % 10);
  size_t kept = n < size ? n : size - 1;
  memcpy(buffer, text, kept);
  buffer[kept] = '\0';
  return kept == n ? 0 : -1;
}

/* ======================================================================
** Unique identifiers
*/

namespace {

/* 64 bits from the kernel's random source, else from the clock and the
** process id. */
uint64_t random_bits() {
  uint64_t v = 0;
  if (getrandom(&v, sizeof v, 0) == (ssize_t)sizeof v) return v;
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return ((uint64_t)now.tv_sec << 20) ^ ((uint64_t)getpid() << 40) ^ (uint64_t)now.tv_nsec;
}

}  // namespace

/* Random-looking and still never repeated within the process: a counter
** with a random start goes through a fixed permutation of the 62-bit
** numbers (an odd multiplier, then a random mask), so two calls differ
** until the counter has gone round 2^62 times, and numbers of two
** processes are as unlikely to meet as two random ones. */
extern "C" int64_t np_uniq_s64(void) {
  constexpr uint64_t k_mask = (UINT64_C(1) << 62) - 1;
  static const uint64_t key = random_bits() & k_mask;
  static std::atomic<uint64_t> next{random_bits()};
  uint64_t n = next.fetch_add(1);
  return (int64_t)((((n * UINT64_C(0x9E3779B97F4A7C15)) & k_mask) ^ key) + 1);
}

extern "C" int np_secret_text(char* out, size_t length) {
  static const char k_chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  constexpr unsigned k_count = sizeof k_chars - 1; /* 62 */
  if (out == nullptr) return -1;
  size_t done = 0;
  unsigned char bytes[64];
  while (done < length) {
    ssize_t n = getrandom(bytes, sizeof bytes, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      out[0] = '\0';
      return -1;
    }
    /* Bytes from 248 up are dropped, so that each character is as likely. */
    for (ssize_t i = 0; i < n && done < length; i++)
      if (bytes[i] < 256 - 256 % k_count) out[done++] = k_chars[bytes[i] % k_count];
  }
  out[length] = '\0';
  return 0;
}

/* ======================================================================
** Shared libraries
*/

struct np_dso {
  void* handle;
};

namespace {

thread_local std::string t_dso_error; /* the loader's text of the last failure */

/* Keeps the loader's text of a failure (or what to say when it has none). */
int dso_fail(const char* fallback) {
  const char* text = dlerror();
  t_dso_error = text != nullptr ? text : fallback;
  return -1;
}

}  // namespace

extern "C" int np_dso_mklname(const char* file, char* out, size_t size) {
  if (out != nullptr && size > 0) out[0] = '\0';
  if (file == nullptr || out == nullptr || size == 0) return -1;
  const char* base = strrchr(file, '/');
  base = base != nullptr ? base + 1 : file;
  size_t n = strlen(base);
  if (n <= 6 || strncmp(base, "lib", 3) != 0 || strcmp(base + n - 3, ".so") != 0) return -1;
  size_t len = n - 6;
  if (len + 1 > size) return -1;
  memcpy(out, base + 3, len);
  out[len] = '\0';
  return 0;
}

extern "C" int np_dso_mkfname(const char* name, char* out, size_t size) {
  if (out != nullptr && size > 0) out[0] = '\0';
  if (name == nullptr || out == nullptr || size == 0) return -1;
  size_t n = strlen(name);
  if (n == 0 || strchr(name, '/') != nullptr || n + 7 > size) return -1;
  memcpy(out, "lib", 3);
  memcpy(out + 3, name, n);
  memcpy(out + 3 + n, ".so", 4);
  return 0;
}

extern "C" int np_dso_load(const char* path, int mode, np_dso** out) {
  (void)mode; /* a scan, a use and the proxy's load alike */
  if (out != nullptr) *out = nullptr;
  if (path == nullptr || out == nullptr) {
    t_dso_error = "no library path";
    return -1;
  }
  void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return dso_fail("the library could not be loaded");
  np_dso* dso = new (std::nothrow) np_dso{handle};
  if (dso == nullptr) {
    dlclose(handle);
    t_dso_error = "out of memory";
    return -1;
  }
  t_dso_error.clear();
  *out = dso;
  return 0;
}

extern "C" int np_dso_getsym(np_dso* dso, const char* name, void** out) {
  if (out != nullptr) *out = nullptr;
  if (dso == nullptr || name == nullptr || out == nullptr) {
    t_dso_error = "no library or symbol name";
    return -1;
  }
  dlerror(); /* a null symbol is told from a failure by dlerror alone */
  void* sym = dlsym(dso->handle, name);
  const char* text = dlerror();
  if (text != nullptr) {
    t_dso_error = text;
    return -1;
  }
  *out = sym;
  return 0;
}

extern "C" int np_dso_unload(np_dso* dso) {
  if (dso == nullptr) return 0;
  int rc = dlclose(dso->handle);
  delete dso;
  return rc == 0 ? 0 : dso_fail("the library could not be unloaded");
}

extern "C" const char* np_dso_error(char* buffer, size_t size) {
  if (buffer == nullptr || size == 0) return buffer;
  snprintf(buffer, size, "%s", t_dso_error.c_str());
  return buffer;
}

extern "C" const char* np_dso_errdesc(int code) {
  switch (code) {
    case 0: return "no error";
    case NP_DSO_LOADFAIL: return "the system loader could not load the library";
    default: return "the library could not be loaded";
  }
}

extern "C" unsigned np_user_uid(void) { return (unsigned)geteuid(); }

extern "C" int np_user_name(char* buffer, size_t size) {
  if (buffer == nullptr || size == 0) return -1;
  buffer[0] = '\0';
  struct passwd entry;
  struct passwd* found = nullptr;
  std::vector<char> work(16384);
  if (getpwuid_r(geteuid(), &entry, work.data(), work.size(), &found) != 0 || found == nullptr ||
      found->pw_name == nullptr)
    return -1;
  np_uchar_bufcopy(buffer, found->pw_name, size);
  return 0;
}

/* ----------------------------------------------------------------------
** Processes
*/

extern char** environ;

struct np_proc {
  pid_t pid = 0;
  bool ended = false;  /* its end was collected */
  int exit_code = 0;
  int err_fd = -1;     /* read end of the child's stream 2 */
  std::string error;   /* the last failure's text */
};

namespace {

/* Records errno's text on p with a lead-in; answers err. */
int proc_fail(np_proc* p, const char* what, int err) {
  p->error = std::string(what) + ": " + strerror(err);
  return err;
}

/* The length of an environment entry's name (up to its '='). */
size_t env_name_length(const char* entry) {
  const char* eq = strchr(entry, '=');
  return eq != nullptr ? (size_t)(eq - entry) : strlen(entry);
}

}  // namespace

/* np_proc_execute and np_proc_execute_stdin: stdin_fd, when not -1,
** becomes the child's standard input. */
static int proc_execute(const char* const* argv, const char* const* env_add, unsigned flags, int stdin_fd,
                        np_proc** out) {
  if (out == nullptr) return EINVAL;
  *out = new (std::nothrow) np_proc();
  np_proc* p = *out;
  if (p == nullptr) return ENOMEM;
  if (argv == nullptr || argv[0] == nullptr || argv[0][0] == '\0') return proc_fail(p, "No program to start", EINVAL);

  /* The caller's environment without the names env_add sets, then env_add. */
  std::vector<char*> envp;
  for (char** e = environ; e != nullptr && *e != nullptr; e++) {
    bool replaced = false;
    for (const char* const* a = env_add; a != nullptr && *a != nullptr && !replaced; a++)
      replaced = env_name_length(*a) == env_name_length(*e) && strncmp(*a, *e, env_name_length(*a)) == 0;
    if (!replaced) envp.push_back(*e);
  }
  for (const char* const* a = env_add; a != nullptr && *a != nullptr; a++) envp.push_back(const_cast<char*>(*a));
  envp.push_back(nullptr);

  int pipe_fds[2] = {-1, -1};
  if ((flags & NP_PROC_PIPE_STDERR) != 0 && pipe2(pipe_fds, O_CLOEXEC) != 0)
    return proc_fail(p, "The error output pipe could not be made", errno);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (pipe_fds[1] >= 0) posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 2);
  if (stdin_fd >= 0) posix_spawn_file_actions_adddup2(&actions, stdin_fd, 0);
  vq_spawn_close_from(&actions, 3);
  posix_spawnattr_t attr;
  vq_spawnattr_init(&attr);
  if ((flags & NP_PROC_SAME_GROUP) == 0) {
    short f = 0;
    posix_spawnattr_getflags(&attr, &f);
    posix_spawnattr_setflags(&attr, (short)(f | POSIX_SPAWN_SETPGROUP));
    posix_spawnattr_setpgroup(&attr, 0);
  }
  pid_t pid = 0;
  char* const* args = const_cast<char* const*>(argv);
  int rc = strchr(argv[0], '/') != nullptr ? posix_spawn(&pid, argv[0], &actions, &attr, args, envp.data())
                                           : posix_spawnp(&pid, argv[0], &actions, &attr, args, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (pipe_fds[1] >= 0) close(pipe_fds[1]);
  if (rc != 0) {
    if (pipe_fds[0] >= 0) close(pipe_fds[0]);
    p->error = std::string("The program ") + argv[0] + " could not be started: " + strerror(rc);
    return rc;
  }
  p->pid = pid;
  p->err_fd = pipe_fds[0];
  return 0;
}

extern "C" int np_proc_execute(const char* const* argv, const char* const* env_add, unsigned flags,
                               np_proc** out) {
  return proc_execute(argv, env_add, flags, -1, out);
}

extern "C" int np_proc_execute_stdin(const char* const* argv, const char* const* env_add, unsigned flags,
                                     int stdin_fd, np_proc** out) {
  return proc_execute(argv, env_add, flags, stdin_fd, out);
}

extern "C" int np_proc_wait(np_proc* p, int nowait, int* state, int* exit_code) {
  if (p == nullptr || state == nullptr) return EINVAL;
  if (p->pid == 0) return proc_fail(p, "The process was never started", ECHILD);
  while (!p->ended) {
    int status = 0;
    pid_t got = waitpid(p->pid, &status, nowait ? WNOHANG : 0);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return proc_fail(p, "The process could not be waited for", errno);
    if (got == 0) break; /* still running */
    p->ended = true;
    p->exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  *state = p->ended ? 2 : 1;
  if (exit_code != nullptr) *exit_code = p->ended ? p->exit_code : 0;
  return 0;
}

extern "C" int np_proc_kill(np_proc* p) {
  if (p == nullptr || p->pid == 0) return EINVAL;
  if (p->ended) return 0;
  return kill(p->pid, SIGKILL) == 0 ? 0 : proc_fail(p, "The process could not be ended", errno);
}

extern "C" int np_proc_pid(const np_proc* p) { return p != nullptr ? (int)p->pid : 0; }

extern "C" int np_proc_stream(const np_proc* p, int which) { return p != nullptr && which == 2 ? p->err_fd : -1; }

extern "C" void np_proc_close_stream(np_proc* p, int which) {
  if (p == nullptr || which != 2 || p->err_fd < 0) return;
  close(p->err_fd);
  p->err_fd = -1;
}

extern "C" const char* np_proc_geterr(const np_proc* p) { return p != nullptr ? p->error.c_str() : ""; }

/* Waits for a child nobody waits for any more, so that it leaves no zombie
** in a host that lives on. */
static void* reap_child(void* arg) {
  pid_t pid = (pid_t)(intptr_t)arg;
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  return nullptr;
}

extern "C" void np_proc_destroy(np_proc* p) {
  if (p == nullptr) return;
  if (p->err_fd >= 0) close(p->err_fd);
  if (p->pid > 0 && !p->ended) {
    int status = 0;
    pid_t got;
    while ((got = waitpid(p->pid, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    if (got == 0) {
      /* A detached reaper of a small stack: std::thread cannot set one. */
      pthread_attr_t attr;
      pthread_t thread;
      if (pthread_attr_init(&attr) == 0) {
        pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
        pthread_attr_setstacksize(&attr, 64 * 1024);
        (void)pthread_create(&thread, &attr, reap_child, (void*)(intptr_t)p->pid);
        pthread_attr_destroy(&attr);
      }
    }
  }
  delete p;
}

/* The path of the running program (see syscore.h). */
extern "C" int np_proc_self_path(char* buffer, size_t size) {
  if (buffer == nullptr || size == 0) return -1;
  ssize_t n = readlink("/proc/self/exe", buffer, size - 1);
  if (n <= 0 || (size_t)n >= size - 1) {
    buffer[0] = '\0';
    return -1;
  }
  buffer[n] = '\0';
  return 0;
}

/* A sleep of ms milliseconds, resumed after a signal (see syscore.h). */
extern "C" void np_sleep_ms(int ms) {
  if (ms <= 0) return;
  struct timespec left = {ms / 1000, (long)(ms % 1000) * 1000000L};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}
