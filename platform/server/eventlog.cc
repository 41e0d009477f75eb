/*
** Event log (eventlog): syslog plus an optional plain events file that tests
** and operators read. Line ends inside a text are written as blanks so that
** one event stays one line.
*/
#include "eventlog.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <syslog.h>
#include <unistd.h>

#include <mutex>
#include <string>

extern "C" const char* vq_eventlog_type_name(int type) {
  switch (type) {
    case VQ_EVENT_ERROR: return "error";
    case VQ_EVENT_WARNING: return "warning";
    case VQ_EVENT_INFORMATION: return "information";
    default: return "unknown";
  }
}

extern "C" int vq_eventlog_report(const char* source, int type, unsigned id, const char* text) {
  static std::mutex mutex; /* one writer of the file at a time */
  std::string line = text != nullptr ? text : "";
  for (char& c : line)
    if (c == '\r' || c == '\n') c = ' ';
  while (!line.empty() && line.back() == ' ') line.pop_back();

  std::lock_guard<std::mutex> hold(mutex);
  int priority = type == VQ_EVENT_ERROR ? LOG_ERR : type == VQ_EVENT_WARNING ? LOG_WARNING : LOG_INFO;
  openlog(source != nullptr ? source : "vqintgsvr", LOG_PID, LOG_DAEMON);
  syslog(priority, "%u %s", id, line.c_str());
  closelog();

  const char* path = getenv("VQ_EVENTLOG_FILE");
  if (path == nullptr || path[0] == '\0') return 0;
  int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return errno;
  std::string out = std::to_string(id) + " " + vq_eventlog_type_name(type) + " " + line + "\n";
  ssize_t n = write(fd, out.data(), out.size());
  int err = n == (ssize_t)out.size() ? 0 : (n < 0 ? errno : EIO);
  close(fd);
  return err;
}
