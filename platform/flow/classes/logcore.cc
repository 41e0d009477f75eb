/*
** Logger (logcore): named loggers over one process-wide log file. Lines made
** before the file is known (a server logs its installation root before it
** has chosen its work directory) are kept and written first when it opens.
**
** Thresholds. A logger's threshold is BASE/LOG_LEVEL/<its name>; when that
** is not set, the one of its nearest configured ancestor, the name cut
** before its last "." ("VQ.WorkFlow.Exec.Fork", then "VQ.WorkFlow.Exec",
** "VQ.WorkFlow", "VQ"); else 3.
**
** Extra file. When the environment variable VQ_LOG_FILE names a file, every
** line also goes there as it is made, whether the log file is open or not:
** so a program that only loads a library and never opens a log can still
** see its lines. The variable is read at the first use of the logger and
** again by vq_log_open.
**
** Lines. A line is made in one buffer on the writer's stack (the time
** stamp, whose second's text np_tix_write keeps per thread, the level, the
** logger's name and the message) and goes out in one write(2) to each file:
** nothing is held back between lines, so every line is in the file, whole
** and in order, once its call returns. A message is one line: a line feed
** or another control character in it is written escaped, so that a value
** a message carries (a job's input, a client's name) cannot make a line
** that reads as the logger's own. Tested by logcore_test.cc.
*/
#include "logcore.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>
#include <shared_mutex>
#include <string>

#include "cfgfile.h"
#include "syscore.h"

struct vq_logger {
  std::string name;
  int level;
};

namespace {

constexpr size_t k_max_kept_lines = 4096;
/* Defaults of BASE/LOG_MAX_SIZE (bytes of one file before it is turned
** over; 0: no limit) and BASE/LOG_MAX_FILES (turned-over files kept). */
constexpr long long k_default_max_size = 64LL * 1024 * 1024;
constexpr int k_default_max_files = 4;
/* Log files are for the server's owner and group only. */
constexpr mode_t k_log_mode = 0640;

struct log_state {
  std::mutex mutex;                                     /* the loggers */
  /* file and kept: writers of lines hold it shared, each line going out in
  ** one append write, so that busy threads do not queue for one another */
  std::shared_mutex file_lock;
  FILE* file = nullptr;
  std::string path;                                     /* of the open file */
  std::atomic<long long> size{0};                       /* bytes in the open file */
  long long max_size = k_default_max_size;
  int max_files = k_default_max_files;
  std::deque<std::string> kept;                         /* lines before the file opened */
  std::map<std::string, std::unique_ptr<vq_logger>> loggers;
  int extra_fd = -1;                                    /* VQ_LOG_FILE, under file_lock */
  std::atomic<vq_log_sink> sink{nullptr};               /* vq_log_set_sink */
  std::atomic<void*> sink_data{nullptr};
};

/* One line in one write to the file opened for appending. */
void write_line(int fd, const char* line, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = write(fd, line + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

/* (Re)opens the file VQ_LOG_FILE names, closing the one open before; none
** when it is not set, is empty or cannot be opened. The caller holds the
** file lock exclusively, or is the first use. */
void open_extra_file(log_state& s) {
  if (s.extra_fd >= 0) close(s.extra_fd);
  s.extra_fd = -1;
  const char* path = getenv("VQ_LOG_FILE");
  if (path != nullptr && path[0] != '\0')
    s.extra_fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, k_log_mode);
}

log_state& state() {
  static log_state* s = [] {
    log_state* made = new log_state; /* lives as long as the process */
    open_extra_file(*made);
    return made;
  }();
  return *s;
}

/* The log file opened for appending, made with the log's mode. */
FILE* open_log(const char* path) {
  int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, k_log_mode);
  if (fd < 0) return nullptr;
  FILE* file = fdopen(fd, "a");
  if (file == nullptr) close(fd);
  return file;
}

long long file_size(FILE* file) {
  struct stat st;
  return fstat(fileno(file), &st) == 0 ? static_cast<long long>(st.st_size) : 0;
}

/* Turns the full file over (file lock held exclusively): name.1 is the
** newest old file, name.<max_files> the oldest; a new file takes the name.
** A file that cannot be made keeps the old one in use. */
void turn_over(log_state& s) {
  if (s.file == nullptr || s.max_size <= 0 || s.size.load() < s.max_size) return;
  std::string oldest = s.path + "." + std::to_string(s.max_files);
  if (s.max_files <= 0) {
    unlink(s.path.c_str());
  } else {
    unlink(oldest.c_str());
    for (int n = s.max_files - 1; n >= 1; n--)
      rename((s.path + "." + std::to_string(n)).c_str(),
             (s.path + "." + std::to_string(n + 1)).c_str());
    rename(s.path.c_str(), (s.path + ".1").c_str());
  }
  FILE* fresh = open_log(s.path.c_str());
  if (fresh == nullptr) return;
  fclose(s.file);
  s.file = fresh;
  s.size = 0;
}

/* The configured threshold of a logger name into *level: BASE/LOG_LEVEL/
** <name>, else that of the nearest configured ancestor name. false, with
** *level untouched, when neither is set. */
bool configured_level(const std::string& name, int* level) {
  std::string candidate = name;
  for (;;) {
    std::string key = "BASE/LOG_LEVEL/" + candidate;
    if (vqb_cfg_get_int(vqbGetConfigOptions(), key.c_str(), level) == 0) return true;
    size_t dot = candidate.rfind('.');
    if (dot == std::string::npos) return false;
    candidate.erase(dot);
  }
}

}  // namespace

extern "C" vq_logger* vq_log_get_logger(const char* name) {
  if (name == nullptr) return nullptr;
  log_state& s = state();
  std::lock_guard<std::mutex> hold(s.mutex);
  auto it = s.loggers.find(name);
  if (it != s.loggers.end()) return it->second.get();
  auto logger = std::make_unique<vq_logger>();
  logger->name = name;
  logger->level = 3;
  configured_level(logger->name, &logger->level);
  vq_logger* out = logger.get();
  s.loggers.emplace(name, std::move(logger));
  return out;
}

extern "C" int vq_log_level(const vq_logger* logger) { return logger ? logger->level : 0; }

extern "C" int vq_log_list(vq_log_visit visit, void* data) {
  if (visit == nullptr) return -1;
  std::vector<std::pair<std::string, int>> list;
  {
    log_state& s = state();
    std::lock_guard<std::mutex> hold(s.mutex);
    for (const auto& entry : s.loggers) list.emplace_back(entry.first, entry.second->level);
  }
  for (const auto& entry : list) visit(data, entry.first.c_str(), entry.second);
  return (int)list.size();
}

extern "C" void vq_log_set_level(vq_logger* logger, int level) {
  if (logger != nullptr) logger->level = level;
}

namespace {

/* The longest message text of a line (longer ones are cut) and the room a
** line's head (time, level, logger name) may take in the line buffer on
** the stack; a logger whose name does not fit there goes the long way. */
constexpr size_t k_text_size = 8192;
constexpr size_t k_head_room = 256;

/* level in decimal into digits (at least 12 bytes), as "%d" writes it;
** the number of characters. */
int decimal(int level, char* digits) {
  char reversed[12];
  int n = 0;
  unsigned int v = level < 0 ? 0u - static_cast<unsigned int>(level) : static_cast<unsigned int>(level);
  do {
    reversed[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  int out = 0;
  if (level < 0) digits[out++] = '-';
  while (n > 0) digits[out++] = reversed[--n];
  digits[out] = '\0';
  return out;
}

/* Writes one made line (with its '\n') to where lines go now: the sink, or
** the extra file and the log file (the one write a line gets in each keeps
** lines whole and in order between threads and processes), or the kept
** lines while no file is open. */
void emit_line(log_state& s, const char* out, size_t size) {
  if (vq_log_sink sink = s.sink.load()) {
    sink(s.sink_data.load(), out, size);
    return;
  }
  bool written = false;
  {
    std::shared_lock<std::shared_mutex> shared(s.file_lock);
    if (s.extra_fd >= 0) write_line(s.extra_fd, out, size);
    if (s.file != nullptr) {
      write_line(fileno(s.file), out, size);
      long long total = s.size += static_cast<long long>(size);
      if (s.max_size <= 0 || total < s.max_size) return;
      written = true;
    }
  }
  std::lock_guard<std::shared_mutex> hold(s.file_lock);
  if (s.file != nullptr) {
    if (!written) {
      write_line(fileno(s.file), out, size);
      s.size += static_cast<long long>(size);
    }
    turn_over(s);
  } else if (s.kept.size() < k_max_kept_lines) {
    s.kept.emplace_back(out, size);
  }
}

}  // namespace

extern "C" void vq_log_vwrite(vq_logger* logger, int level, const char* source, int line,
                              const char* format, va_list args) {
  (void)source;
  (void)line;
  if (logger == nullptr || format == nullptr || level < logger->level) return;
  /* "<time> <level> <name>: <text>\n", made in one buffer */
  char out[k_head_room + k_text_size + 1];
  char stamp[32];
  np_tix_write(0, 0, stamp, sizeof stamp);
  char number[16];
  int digits = decimal(level, number);
  size_t stamp_len = strlen(stamp), name_len = logger->name.size();
  size_t head = stamp_len + 1 + static_cast<size_t>(digits) + 1 + name_len + 2;
  if (head > k_head_room) {
    char text[k_text_size];
    vsnprintf(text, sizeof text, format, args);
    std::string made = std::string(stamp) + " " + number + " " + logger->name + ": ";
    vq_log_escape_into(&made, text, strlen(text));
    made += '\n';
    emit_line(state(), made.data(), made.size());
    return;
  }
  char* p = out;
  memcpy(p, stamp, stamp_len);
  p += stamp_len;
  *p++ = ' ';
  memcpy(p, number, static_cast<size_t>(digits));
  p += digits;
  *p++ = ' ';
  memcpy(p, logger->name.data(), name_len);
  p += name_len;
  *p++ = ':';
  *p++ = ' ';
  *p = '\0';
  vsnprintf(p, k_text_size, format, args);
  size_t size = strnlen(p, k_text_size - 1); /* the text ends at its first null, as a C text does */
  /* A message is one line: its control characters are written escaped. */
  for (size_t i = 0; i < size; i++) {
    if (!vq_log_is_control(static_cast<unsigned char>(p[i]))) continue;
    std::string made(out, static_cast<size_t>(p - out) + i);
    vq_log_escape_into(&made, p + i, size - i);
    made += '\n';
    emit_line(state(), made.data(), made.size());
    return;
  }
  p += size;
  *p++ = '\n';
  emit_line(state(), out, static_cast<size_t>(p - out));
}

extern "C" void vq_log_set_sink(vq_log_sink sink, void* data) {
  log_state& s = state();
  s.sink_data.store(data);
  s.sink.store(sink);
}

extern "C" void vq_log_write(vq_logger* logger, int level, const char* source, int line,
                             const char* format, ...) {
  va_list args;
  va_start(args, format);
  vq_log_vwrite(logger, level, source, line, format, args);
  va_end(args);
}

extern "C" int vq_log_open(const char* path) {
  if (path == nullptr || path[0] == '\0') return EINVAL;
  FILE* file = open_log(path);
  if (file == nullptr) return errno;
  log_state& s = state();
  std::lock_guard<std::mutex> hold(s.mutex);
  std::lock_guard<std::shared_mutex> hold_file(s.file_lock);
  if (s.file != nullptr) fclose(s.file);
  s.file = file;
  s.path = path;
  s.size = file_size(file);
  int value = 0;
  s.max_size = vqb_cfg_get_int(vqbGetConfigOptions(), "BASE/LOG_MAX_SIZE", &value) == 0
                   ? value
                   : k_default_max_size;
  s.max_files = vqb_cfg_get_int(vqbGetConfigOptions(), "BASE/LOG_MAX_FILES", &value) == 0
                    ? value
                    : k_default_max_files;
  /* The options are known by now: the loggers take their levels again. */
  for (auto& named : s.loggers) configured_level(named.first, &named.second->level);
  open_extra_file(s);
  /* The same file twice would get every line twice. */
  struct stat a, b;
  if (s.extra_fd >= 0 && fstat(s.extra_fd, &a) == 0 && fstat(fileno(file), &b) == 0 &&
      a.st_dev == b.st_dev && a.st_ino == b.st_ino) {
    close(s.extra_fd);
    s.extra_fd = -1;
  }
  for (const std::string& kept : s.kept) {
    fputs(kept.c_str(), file);
    s.size += static_cast<long long>(kept.size());
  }
  s.kept.clear();
  fflush(file);
  return 0;
}

extern "C" void vq_log_shutdown(void) {
  log_state& s = state();
  std::lock_guard<std::shared_mutex> hold(s.file_lock);
  if (s.file != nullptr) {
    fclose(s.file);
  } else {
    /* A log that never opened still tells why: the kept lines go to the
    ** standard error. */
    for (const std::string& kept : s.kept) fputs(kept.c_str(), stderr);
    fflush(stderr);
  }
  s.file = nullptr;
  s.kept.clear();
}
