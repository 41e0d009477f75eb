/*
** clusterd: the stand-in cluster server that real-time cluster client
** steps start and share (stepplugins/cluster/rtc_exchange.h holds the
** client's side and the file formats).
**
**   clusterd N MAXKEY MEMORY STATEFILE LOGLEVEL SAVEOLD BACKUP [--linger-ms=MS]
**
** It clusters with the real-time clustering stand-in (livecluster.h) over
** one session of N conditions on STATEFILE, so in-process and client runs
** on the same rows give the same partition. While it runs it holds
** STATEFILE_clusterd.hb (a second server that finds it held for a second
** ends with status 3; a client's look at the heartbeat holds it only for a
** moment). It takes a client's four names from STATEFILE_clusterd.comm and
** empties that file; only names of files in the state file's directory
** whose names begin with the state file's name and the client prefixes are
** taken. Clients are served in turn, one batch at a time: a batch is
** complete once its input file is no longer held by its client; the server
** reads and empties it, clusters its rows and puts all result records in
** the output file at once (a new file renamed over it), or writes one line
** into the error file. A client whose heartbeat file is no longer held is
** gone. When the last client is gone and the linger time has passed (2000
** ms unless --linger-ms says otherwise) or on SIGTERM the server ends its
** session (the state file is written) and lets its heartbeat go. It waits
** for changes of the state directory through inotify, looking at least
** every 5 ms. Exit status 0 after a normal end, 2 for bad arguments, 3
** when another server runs, 4 when the heartbeat file cannot be made.
*/
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "livecluster.h"
#include "sysfileio.h"

namespace {

constexpr uint32_t kHoldMode = NP_FIO_MODE_READ | NP_FIO_MODE_WRITE | NP_FIO_MODE_CREATE | NP_FIO_MODE_NOFOLLOW |
                               NP_FIO_MODE_PRIVATE;
constexpr uint32_t kProbeMode = NP_FIO_MODE_READ | NP_FIO_MODE_NOFOLLOW;
/* How long the heartbeat must stay held before a start gives way to the
** server holding it. */
constexpr int64_t kHeldByServerMs = 1000;
constexpr uint32_t kTakeMode = NP_FIO_MODE_READ | NP_FIO_MODE_WRITE | NP_FIO_MODE_NOFOLLOW;
constexpr uint32_t kErrorMode = NP_FIO_MODE_WRITE | NP_FIO_MODE_TRUNCATE | NP_FIO_MODE_NOFOLLOW;
constexpr const char* kPrefixes[4] = {"_rtccl_hb_", "_rtccl_in_", "_rtccl_out_", "_rtccl_err_"};
constexpr int kLookMs = 5;

volatile sig_atomic_t g_stop = 0;
void on_term(int) { g_stop = 1; }

struct Client {
  std::string files[4]; /* heartbeat, input, output, error */
};

struct Server {
  int conditions = 0;
  uint32_t maxKey = 0;
  int logLevel = 0;
  std::string dir, file; /* of the state path */
  rtc_handle session = 0;
  std::string initError; /* the session's failure, told to every client */
  std::vector<Client> clients;

  void log(const char* format, const std::string& a) const {
    if (logLevel > 0) fprintf(stderr, "clusterd: %s%s\n", format, a.c_str());
  }
};

uint32_t get_u32(const unsigned char* p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
void put_u32(std::string* out, uint32_t v) {
  for (int i = 0; i < 4; i++) out->push_back((char)((v >> (8 * i)) & 0xFF));
}

int64_t now_ms() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (int64_t)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

bool read_all(np_fio_file* f, std::string* out) {
  char buffer[65536];
  size_t n = 0;
  int rc;
  while ((rc = np_fio_read(f, buffer, sizeof buffer, &n)) == NP_FIO_OK && n > 0) out->append(buffer, n);
  return rc == NP_FIO_OK;
}

void empty_file(np_fio_file* f) {
  if (np_fio_seek(f, 0, NP_FIO_SEEK_SET, nullptr) == NP_FIO_OK) np_fio_truncate(f);
}

/* Whether a client's name is one of its files in the state directory. */
bool acceptable(const Server& s, const std::string& name, int which) {
  char dir[NP_FIO_PPARSE_SIZE], file[NP_FIO_PPARSE_SIZE];
  if (np_fio_pparse(name.c_str(), dir, file) != NP_FIO_OK) return false;
  std::string d = dir;
  bool sameDir = d == s.dir || (s.dir.empty() && d == ".");
  std::string prefix = s.file + kPrefixes[which];
  struct stat st;
  return sameDir && strncmp(file, prefix.c_str(), prefix.size()) == 0 && lstat(name.c_str(), &st) == 0 &&
         S_ISREG(st.st_mode) && st.st_uid == geteuid();
}

/* Writes one line into a client's error file. */
void tell_error(const Client& c, const std::string& text) {
  np_fio_file* f = nullptr;
  if (np_fio_open(c.files[3].c_str(), kErrorMode, &f) != NP_FIO_OK) return;
  std::string line = text + "\n";
  np_fio_write(f, line.data(), line.size(), nullptr);
  np_fio_close(f);
}

/* Takes the names of the communication file, if it holds any. */
void take_names(Server& s, const std::string& comm) {
  np_fio_statbuf st;
  if (np_fio_stat(comm.c_str(), &st) != NP_FIO_OK || st.size == 0) return;
  np_fio_file* f = nullptr;
  if (np_fio_open(comm.c_str(), kTakeMode, &f) != NP_FIO_OK) return;
  std::string text;
  bool ok = read_all(f, &text);
  if (ok && !text.empty()) empty_file(f);
  np_fio_close(f);
  if (!ok || text.empty()) return;
  Client c;
  size_t at = 0;
  for (int i = 0; i < 4; i++) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) return s.log("names without line ends in ", comm);
    c.files[i] = text.substr(at, end - at);
    at = end + 1;
    if (!acceptable(s, c.files[i], i)) return s.log("refused a name: ", c.files[i]);
  }
  s.log("took the names of client ", c.files[0]);
  if (!s.initError.empty()) return tell_error(c, s.initError);
  s.clients.push_back(c);
}

bool alive(const Client& c) {
  np_fio_file* f = nullptr;
  int rc = np_fio_open(c.files[0].c_str(), kProbeMode, &f);
  if (rc == NP_FIO_OK) np_fio_close(f);
  return rc == NP_FIO_INUSE;
}

/* Serves a complete batch of the client; false when the client is to be
** dropped. */
bool serve(Server& s, const Client& c) {
  /* An empty input waits for its client; only one with bytes is looked at
  ** under its lock, so the client's own opens rarely meet the server's. */
  np_fio_statbuf st;
  int rc = np_fio_stat(c.files[1].c_str(), &st);
  if (rc != NP_FIO_OK) return false;
  if (st.size == 0) return true;
  np_fio_file* f = nullptr;
  rc = np_fio_open(c.files[1].c_str(), kTakeMode, &f);
  if (rc == NP_FIO_INUSE) return true; /* still being written */
  if (rc != NP_FIO_OK) return false;
  std::string in;
  bool ok = read_all(f, &in);
  if (ok && !in.empty()) empty_file(f);
  np_fio_close(f);
  if (!ok) return tell_error(c, "The server could not read the input file"), true;
  if (in.empty()) return true;
  const unsigned char* p = (const unsigned char*)in.data();
  size_t size = in.size();
  if (size < 8) return tell_error(c, "The input file ends inside its header"), true;
  uint32_t n = get_u32(p), maxKey = get_u32(p + 4);
  if (n != (uint32_t)s.conditions) {
    tell_error(c, "The batch has " + std::to_string(n) + " conditions; the server clusters " +
                      std::to_string(s.conditions));
    return true;
  }
  if (maxKey > s.maxKey) {
    tell_error(c, "The batch's keys may be " + std::to_string(maxKey) + " bytes long; the server takes " +
                      std::to_string(s.maxKey));
    return true;
  }
  /* The whole batch is checked before any row is clustered. */
  size_t rows = 0;
  for (size_t at = 8; at < size; rows++) {
    for (uint32_t k = 0; k < n; k++) {
      if (size - at < 4) return tell_error(c, "The input file ends inside a row"), true;
      uint32_t length = get_u32(p + at);
      at += 4;
      if (length > maxKey || size - at < length) return tell_error(c, "The input file holds a bad key length"), true;
      at += length;
    }
  }
  if (rows == 0) return true;
  std::string out;
  out.reserve(rows * (8 * (size_t)n + 4));
  size_t at = 8;
  for (size_t r = 0; r < rows; r++) {
    for (uint32_t k = 0; k < n; k++) {
      uint32_t length = get_u32(p + at);
      at += 4;
      rc = rtc_add_item(s.session, (int)length, length ? p + at : nullptr);
      at += length;
      if (rc != RTC_OK) return tell_error(c, rtc_get_error_string(rc)), true;
    }
    int32_t cluster = 0, count = 0;
    const int32_t *collapsed = nullptr, *matched = nullptr;
    rc = rtc_cluster_element(s.session, &cluster, &collapsed, &count, &matched);
    if (rc != RTC_OK) return tell_error(c, rtc_get_error_string(rc)), true;
    put_u32(&out, (uint32_t)cluster);
    put_u32(&out, (uint32_t)count);
    for (uint32_t k = 0; k + 1 < n; k++) put_u32(&out, k < (uint32_t)count ? (uint32_t)collapsed[k] : 0);
    for (uint32_t k = 0; k < n; k++) put_u32(&out, (uint32_t)matched[k]);
  }
  /* All records appear at once: a new file renamed over the output. */
  char temp[4096];
  std::string prefix = "." + s.file + "_clusterd_out_";
  np_fio_file* t = nullptr;
  rc = np_fio_open_temp(s.dir.c_str(), prefix.c_str(), &t, temp, sizeof temp);
  if (rc != NP_FIO_OK) return tell_error(c, "The server could not make its output file"), true;
  rc = np_fio_write(t, out.data(), out.size(), nullptr);
  np_fio_close(t);
  if (rc != NP_FIO_OK || np_fio_rename(temp, c.files[2].c_str(), 1) != NP_FIO_OK) {
    np_fio_delete(temp);
    tell_error(c, "The server could not write the output file");
  }
  return true;
}

int usage() {
  fprintf(stderr, "usage: clusterd N MAXKEY MEMORY STATEFILE LOGLEVEL SAVEOLD BACKUP [--linger-ms=MS]\n");
  return 2;
}

bool number(const char* text, long long low, long long high, long long* out) {
  char* end = nullptr;
  errno = 0;
  long long v = strtoll(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || v < low || v > high) return false;
  *out = v;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 8 && argc != 9) return usage();
  long long n = 0, maxKey = 0, memory = 0, level = 0, saveOld = 0, backup = 0, linger = 2000;
  if (!number(argv[1], 1, 255, &n) || !number(argv[2], 0, INT32_MAX, &maxKey) ||
      !number(argv[3], 0, INT64_MAX, &memory) || !number(argv[5], INT32_MIN, INT32_MAX, &level) ||
      !number(argv[6], 0, 1, &saveOld) || !number(argv[7], INT32_MIN, INT32_MAX, &backup) || argv[4][0] == '\0')
    return usage();
  if (argc == 9 && (strncmp(argv[8], "--linger-ms=", 12) != 0 || !number(argv[8] + 12, 0, 3600000, &linger)))
    return usage();
  std::string state = argv[4], hbName = state + "_clusterd.hb", comm = state + "_clusterd.comm";
  Server s;
  s.conditions = (int)n, s.maxKey = (uint32_t)maxKey, s.logLevel = (int)level;
  char dir[NP_FIO_PPARSE_SIZE], file[NP_FIO_PPARSE_SIZE];
  if (np_fio_pparse(state.c_str(), dir, file) != NP_FIO_OK) return usage();
  s.dir = dir, s.file = file;

  /* A client that looks whether a server runs holds the heartbeat for the
  ** moment of its look (the starter of this server looks every
  ** millisecond while it waits for the start), so a heartbeat found held
  ** is taken again until it has been held for a second: only then does
  ** another server run. */
  np_fio_file* heartbeat = nullptr;
  int rc = np_fio_open(hbName.c_str(), kHoldMode, &heartbeat);
  for (int64_t since = now_ms(); rc == NP_FIO_INUSE && now_ms() - since < kHeldByServerMs;) {
    struct timespec ts = {0, 1000000};
    nanosleep(&ts, nullptr);
    rc = np_fio_open(hbName.c_str(), kHoldMode, &heartbeat);
  }
  if (rc == NP_FIO_INUSE) return 3;
  if (rc != NP_FIO_OK) return 4;
  struct sigaction sa;
  memset(&sa, 0, sizeof sa);
  sa.sa_handler = on_term;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);

  rc = rtc_initialize(s.conditions, (int)maxKey, (int64_t)memory, state.c_str(), s.logLevel, (int)saveOld,
                      (int)backup, &s.session);
  if (rc != RTC_OK) s.initError = std::string("Cluster init error: ") + rtc_get_error_string(rc);

  int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch >= 0 && inotify_add_watch(watch, s.dir.empty() ? "." : s.dir.c_str(),
                                      IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE) < 0) {
    close(watch);
    watch = -1;
  }
  int64_t idleSince = now_ms();
  np_fio_file* endComm = nullptr;
  while (!g_stop) {
    take_names(s, comm);
    for (size_t i = 0; i < s.clients.size();) {
      if (!alive(s.clients[i]) || !serve(s, s.clients[i])) {
        s.log("client gone: ", s.clients[i].files[0]);
        s.clients.erase(s.clients.begin() + (long)i);
        idleSince = now_ms();
      } else {
        i++;
      }
    }
    if (s.clients.empty() && now_ms() - idleSince >= linger) {
      /* The end: the communication file is held while the heartbeat goes,
      ** so no client hands names over to a server that is leaving. */
      np_fio_file* f = nullptr;
      if (np_fio_open(comm.c_str(), kTakeMode, &f) == NP_FIO_INUSE) continue;
      np_fio_statbuf st;
      if (f != nullptr && np_fio_stat(comm.c_str(), &st) == NP_FIO_OK && st.size > 0) {
        np_fio_close(f);
        continue;
      }
      endComm = f;
      break;
    }
    if (!s.clients.empty()) idleSince = now_ms();
    struct pollfd pfd = {watch, POLLIN, 0};
    if (watch >= 0 && poll(&pfd, 1, kLookMs) > 0) {
      char events[4096];
      while (read(watch, events, sizeof events) > 0) {
      }
    } else if (watch < 0) {
      struct timespec ts = {0, kLookMs * 1000000L};
      nanosleep(&ts, nullptr);
    }
  }
  if (watch >= 0) close(watch);
  int saved = s.session != 0 ? rtc_shutdown(s.session) : RTC_OK;
  if (saved != RTC_OK) fprintf(stderr, "clusterd: %s\n", rtc_get_error_string(saved));
  np_fio_close(heartbeat);
  np_fio_delete(hbName.c_str());
  np_fio_close(endComm);
  return 0;
}
