/*
** The server log's one entry. The logger is held atomically: the start
** attaches it on its thread while no other thread logs yet, and every
** thread reads it after. A message is made into one line here; the
** platform logger writes its control characters (a client's path, a job's
** input, a runner's error text) escaped, so that no text can forge a line
** of its own, and the recorder is handed the same escaped line. While the
** server starts, the newest messages are also kept in a small ring, so
** that a start that fails can say why outside the log.
** Tested by server/server_core_test.cc, server/server_main_test.cc and
** job_logs_test.py.
*/
#include "log_message.h"

#include <stdarg.h>
#include <stdio.h>

#include <atomic>
#include <mutex>
#include <string>

#include "logcore.h"
#include "zns_calls.h"
#include "zns_text.h"

namespace {

std::atomic<vq_logger*> g_logger{nullptr};   /* null before start and after shutdown */

/* The longest text of one message; the logger's own bound. */
constexpr size_t k_line_size = 8192;

/* The kept messages: a ring of the newest, filled only while keeping is on
** (the start), so that no other message pays for it. */
std::atomic<bool> g_keeping{false};
std::mutex g_kept_mutex;
std::string g_kept[LOG_MESSAGE_KEPT];
size_t g_kept_count = 0; /* messages kept since keeping began; the newest at (count - 1) % size */

void keep(const char* line) {
  std::lock_guard<std::mutex> hold(g_kept_mutex);
  g_kept[g_kept_count % LOG_MESSAGE_KEPT] = line;
  g_kept_count++;
}

}  // namespace

extern "C" void log_message_attach(vq_logger* logger) { g_logger.store(logger); }

extern "C" void log_message_keep(int on) {
  std::lock_guard<std::mutex> hold(g_kept_mutex);
  for (std::string& s : g_kept) s.clear();
  g_kept_count = 0;
  g_keeping.store(on != 0);
}

extern "C" int log_message_kept(int back, char* out, size_t size) {
  if (out != nullptr && size > 0) out[0] = '\0';
  std::lock_guard<std::mutex> hold(g_kept_mutex);
  if (back < 0 || back >= LOG_MESSAGE_KEPT || (size_t)back >= g_kept_count) return -1;
  if (out != nullptr && size > 0)
    snprintf(out, size, "%s", g_kept[(g_kept_count - 1 - (size_t)back) % LOG_MESSAGE_KEPT].c_str());
  return 0;
}

extern "C" void log_message(const char* format, ...) {
  void (*recorder)(const char*) = zns_log_recorder();
  vq_logger* logger = g_logger.load();
  bool written = logger != nullptr && vq_log_level(logger) <= 3;
  bool keeping = g_keeping.load();
  if (recorder == nullptr && !written && !keeping) return;
  char line[k_line_size];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
  /* The logger writes every message as one line itself; the recorder is
  ** handed the line as the log holds it. */
  if (recorder != nullptr) recorder(zns_log_needs_escape(line) ? zns_log_escape(line).c_str() : line);
  if (keeping) keep(line);
  if (written) vq_log_write(logger, 3, "..\\..\\src\\main.cpp", 841, "%s", line);
}
