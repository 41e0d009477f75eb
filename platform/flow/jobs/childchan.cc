/*
** The spawn of a child on a control channel and the bounded line read of
** either end (see childchan.h). Bounds: a line is at most the caller's
** max_line bytes; a read waits at most its time-out; both are the
** caller's, since a job runner and a node process allow different sizes.
** Tested by childchan_test.cc.
*/
#include "childchan.h"
#include "spawnattr.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <sstream>

extern char** environ;

int vq_spawn_channel_child(const std::string& path, const std::vector<std::string>& args, pid_t* pid,
                           int* channel, char* err, size_t err_size) {
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) {
    if (err != nullptr && err_size > 0) snprintf(err, err_size, "socketpair failed: %s", strerror(errno));
    return -1;
  }
  /* The child's end goes to descriptor 3; dup2 onto itself would keep the
  ** close-on-exec flag, so move it away from 3 first. */
  if (sv[1] == 3) {
    int moved = fcntl(sv[1], F_DUPFD_CLOEXEC, 10);
    close(sv[1]);
    sv[1] = moved;
  }
  std::vector<std::string> all{path};
  all.insert(all.end(), args.begin(), args.end());
  all.emplace_back("-channel");
  all.emplace_back("3");
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, sv[1], 3);
  vq_spawn_close_from(&actions, 4);
  posix_spawnattr_t attr;
  vq_spawnattr_init(&attr);
  pid_t child = -1;
  int rc = posix_spawn(&child, path.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  close(sv[1]);
  if (rc != 0) {
    close(sv[0]);
    if (err != nullptr && err_size > 0) snprintf(err, err_size, "cannot start %s: %s", path.c_str(), strerror(rc));
    return -1;
  }
  *pid = child;
  *channel = sv[0];
  return 0;
}

int vq_channel_read_line(int fd, std::string* buffer, int timeout_ms, size_t max_line, std::string* line) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms);
  size_t searched = 0; /* bytes of *buffer known to hold no '\n' */
  for (;;) {
    size_t nl = buffer->find('\n', searched);
    if (nl != std::string::npos) {
      line->assign(*buffer, 0, nl);
      buffer->erase(0, nl + 1);
      return VQ_LINE_OK;
    }
    searched = buffer->size();
    if (buffer->size() > max_line) return VQ_LINE_TOO_LONG;
    int wait = -1;
    if (timeout_ms >= 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                      .count();
      if (left <= 0) return VQ_LINE_TIMEOUT;
      wait = (int)left;
    }
    struct pollfd pfd = {fd, POLLIN, 0};
    int r = poll(&pfd, 1, wait);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return VQ_LINE_CLOSED;
    if (r == 0) continue;
    char chunk[65536];
    ssize_t n = recv(fd, chunk, sizeof chunk, 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return VQ_LINE_CLOSED;
    buffer->append(chunk, (size_t)n);
  }
}

bool vq_channel_send(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += (size_t)n;
  }
  return true;
}

/* The writer and the reader of the channel's JSON are made once per thread:
** building them (their settings are JSON values themselves) costs more
** than writing or reading a short line, and a writer or reader object is
** not to be shared between threads. */
std::string vq_json_line(const Json::Value& value) {
  thread_local std::unique_ptr<Json::StreamWriter> writer = [] {
    Json::StreamWriterBuilder wb;
    wb["indentation"] = "";
    return std::unique_ptr<Json::StreamWriter>(wb.newStreamWriter());
  }();
  std::ostringstream out;
  writer->write(value, &out);
  out << '\n';
  return out.str();
}

bool vq_json_object(const std::string& text, Json::Value* out) {
  thread_local std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
  std::string errs;
  Json::Value value;
  if (!reader->parse(text.data(), text.data() + text.size(), &value, &errs) || !value.isObject()) return false;
  *out = std::move(value);
  return true;
}

void vq_json_append_string(std::string* out, const char* text, size_t size) {
  /* Printable ASCII without quote or backslash goes out as it is; any
  ** other text takes the writer's own form, so both stay equal. */
  for (size_t i = 0; i < size; i++) {
    unsigned char c = (unsigned char)text[i];
    if (c < 0x20 || c > 0x7F || c == '"' || c == '\\') {
      std::string line = vq_json_line(Json::Value(text, text + size));
      out->append(line, 0, line.size() - 1);
      return;
    }
  }
  out->push_back('"');
  out->append(text, size);
  out->push_back('"');
}

void vq_json_append_string(std::string* out, const char* text) { vq_json_append_string(out, text, strlen(text)); }

void vq_json_append_string(std::string* out, const std::string& text) {
  vq_json_append_string(out, text.data(), text.size());
}

void vq_json_append_strings(std::string* out, const std::string* values, size_t count) {
  out->push_back('[');
  for (size_t i = 0; i < count; i++) {
    if (i > 0) out->push_back(',');
    vq_json_append_string(out, values[i]);
  }
  out->push_back(']');
}
