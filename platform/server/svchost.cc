/*
** Service host (svchost): install, removal and dispatch of a service on a
** Linux machine. A unit file is written by the root user and run by the init
** system as root, so every text that goes into it is checked: a name must be
** a plain file name and no text may carry a control character or a line
** end that would start a new directive. The unit is of Type=notify: the
** service says when it is ready and when it stops (vq_svc_notify), so that
** "systemctl start" returns once the server answers; and a stop signals the
** service's own process alone (KillMode=mixed), which ends the processes it
** started in its own order before systemd kills what is left.
*/
#include "svchost.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <syslog.h>
#include <systemd/sd-daemon.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

bool has_control(const char* text) {
  for (const unsigned char* p = (const unsigned char*)text; *p; p++)
    if (*p < 0x20 || *p == 0x7f) return true;
  return false;
}

/* The unit file path of a valid name. */
int unit_path(const char* name, std::string* out) {
  if (!vq_svc_name_valid(name)) return EINVAL;
  char dir[4096];
  if (vq_svc_unit_dir(dir, sizeof dir) != 0) return ENAMETOOLONG;
  *out = std::string(dir) + name + ".service";
  return 0;
}

/* Description= takes the text as it is but for the '%' specifiers. */
std::string unit_text(const char* text) {
  std::string out;
  for (const char* p = text; *p; p++) {
    if (*p == '%') out += '%';
    out += *p;
  }
  return out;
}

struct dispatcher {
  std::atomic<bool> active{false};
  std::atomic<unsigned long> state{VQ_SVC_STOPPED};
  void (*handler)(unsigned long) = nullptr;
  std::atomic<bool> service_done{false};
  pthread_t waiter;
};

dispatcher g_dispatcher;

}  // namespace

extern "C" int vq_svc_unit_dir(char* buffer, size_t size) {
  const char* dir = getenv("VQ_UNIT_DIR");
  if (dir == nullptr || dir[0] == '\0') dir = "/etc/systemd/system";
  size_t n = strlen(dir);
  bool slash = dir[n - 1] == '/';
  if (buffer == nullptr || n + (slash ? 0 : 1) + 1 > size) return -1;
  memcpy(buffer, dir, n);
  if (!slash) buffer[n++] = '/';
  buffer[n] = '\0';
  return 0;
}

extern "C" int vq_svc_name_valid(const char* name) {
  if (name == nullptr) return 0;
  size_t n = 0;
  for (const char* p = name; *p; p++, n++) {
    char c = *p;
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '.' || c == '@' || c == '-';
    if (!ok || n >= 63) return 0;
  }
  /* "." and ".." would name directories, not files. */
  return n > 0 && strcmp(name, ".") != 0 && strcmp(name, "..") != 0;
}

extern "C" int vq_svc_quote_arg(const char* text, char* out, size_t size) {
  if (text == nullptr || out == nullptr || size == 0) return EINVAL;
  if (has_control(text)) return EINVAL;
  size_t n = 0;
  for (const char* p = text; *p; p++) {
    char pair[2] = {*p, 0};
    size_t len = 1;
    if (*p == '\\' || *p == '"') {
      pair[0] = '\\', pair[1] = *p, len = 2;
    } else if (*p == '%' || *p == '$') {
      pair[1] = *p, len = 2;
    }
    if (n + len + 1 > size) return ENAMETOOLONG;
    memcpy(out + n, pair, len);
    n += len;
  }
  out[n] = '\0';
  return 0;
}

extern "C" int vq_svc_install(const char* name, const char* display, const char* exec_start,
                              const char* const* comments, size_t comment_count) {
  std::string path;
  int rc = unit_path(name, &path);
  if (rc != 0) return rc;
  if (display == nullptr || exec_start == nullptr || has_control(display) || has_control(exec_start))
    return EINVAL;
  std::string text = "# Unit of the " + std::string(name) + " service\n";
  for (size_t i = 0; i < comment_count; i++) {
    if (comments[i] == nullptr || has_control(comments[i])) return EINVAL;
    text += "# " + std::string(comments[i]) + "\n";
  }
  text += "[Unit]\nDescription=" + unit_text(display) + "\n\n[Service]\nType=notify\nExecStart=" +
          exec_start + "\nKillMode=mixed\n\n[Install]\nWantedBy=multi-user.target\n";

  /* Written beside the final name and renamed, so a unit is whole or absent. */
  std::string temp = path + ".tmp";
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return errno;
  ssize_t n = write(fd, text.data(), text.size());
  int err = n == (ssize_t)text.size() ? 0 : (n < 0 ? errno : EIO);
  if (close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && rename(temp.c_str(), path.c_str()) != 0) err = errno;
  if (err != 0) unlink(temp.c_str());
  return err;
}

extern "C" int vq_svc_uninstall(const char* name) {
  std::string path;
  int rc = unit_path(name, &path);
  if (rc != 0) return rc;
  return unlink(path.c_str()) == 0 ? 0 : errno;
}

extern "C" int vq_svc_installed(const char* name) {
  std::string path;
  if (unit_path(name, &path) != 0) return 0;
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

extern "C" int vq_svc_notify(const char* state) {
  if (state == nullptr) return -EINVAL;
  return sd_notify(0, state);
}

extern "C" void vq_svc_trace(const char* source, const char* line) {
  openlog(source != nullptr ? source : "vqintgsvr", LOG_PID, LOG_DAEMON);
  syslog(LOG_DEBUG, "%s", line != nullptr ? line : "");
  closelog();
}

extern "C" int vq_svc_program_path(char* buffer, size_t size) {
  if (buffer == nullptr || size < 2) return -1;
  ssize_t n = readlink("/proc/self/exe", buffer, size - 1);
  if (n <= 0 || (size_t)n >= size - 1) return -1;
  buffer[n] = '\0';
  return 0;
}

extern "C" void* vq_svc_register_handler(const char* name, void (*handler)(unsigned long)) {
  (void)name;
  if (!g_dispatcher.active.load() || handler == nullptr) return nullptr;
  g_dispatcher.handler = handler;
  return &g_dispatcher;
}

extern "C" int vq_svc_set_status(void* handle, unsigned long state) {
  if (handle != &g_dispatcher) return -1;
  g_dispatcher.state.store(state);
  return 0;
}

extern "C" unsigned long vq_svc_current_state(void) { return g_dispatcher.state.load(); }

extern "C" int vq_svc_dispatch(const char* name, void (*service_main)(int argc, char** argv)) {
  if (service_main == nullptr || g_dispatcher.active.exchange(true)) return EINVAL;
  sigset_t wanted, saved;
  sigemptyset(&wanted);
  sigaddset(&wanted, SIGTERM);
  sigaddset(&wanted, SIGINT);
  sigaddset(&wanted, SIGUSR1);
  /* Blocked before the thread starts, so only sigwait below sees them. */
  pthread_sigmask(SIG_BLOCK, &wanted, &saved);
  g_dispatcher.service_done.store(false);
  g_dispatcher.state.store(VQ_SVC_START_PENDING);
  g_dispatcher.waiter = pthread_self();

  std::string arg0 = name != nullptr ? name : "";
  std::thread service;
  try {
    service = std::thread([service_main, &arg0] {
      char* argv[2] = {&arg0[0], nullptr};
      service_main(1, argv);
      g_dispatcher.service_done.store(true);
      pthread_kill(g_dispatcher.waiter, SIGUSR1);
    });
  } catch (...) {
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    g_dispatcher.active.store(false);
    return EAGAIN;
  }

  bool stop_wanted = false, stop_sent = false;
  const struct timespec tick = {0, 50 * 1000 * 1000};
  while (!g_dispatcher.service_done.load()) {
    int signo = sigtimedwait(&wanted, nullptr, &tick);
    if (signo == SIGTERM || signo == SIGINT) stop_wanted = true;
    if (stop_wanted && !stop_sent) {
      unsigned long st = g_dispatcher.state.load();
      if (st == VQ_SVC_RUNNING && g_dispatcher.handler != nullptr) {
        stop_sent = true;
        g_dispatcher.handler(VQ_SVC_CONTROL_STOP);
      } else if (st == VQ_SVC_STOPPED) {
        stop_sent = true; /* nothing left to stop */
      }
    }
  }
  service.join();
  /* Drop the wake-up of the finished thread and repeated stops before the
  ** mask is restored: the service has ended in order already. */
  const struct timespec none = {0, 0};
  while (sigtimedwait(&wanted, nullptr, &none) > 0) {
  }
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  g_dispatcher.handler = nullptr;
  g_dispatcher.active.store(false);
  return 0;
}
