/*
** The server log's one entry. The logger is held atomically: the start
** attaches it on its thread while no other thread logs yet, and every
** thread reads it after. Tested by server/server_core_test.cc.
*/
#include "log_message.h"

#include <stdarg.h>
#include <stdio.h>

#include <atomic>

#include "logcore.h"
#include "zns_calls.h"

namespace {

std::atomic<vq_logger*> g_logger{nullptr};   /* null before start and after shutdown */

}  // namespace

extern "C" void log_message_attach(vq_logger* logger) { g_logger.store(logger); }

extern "C" void log_message(const char* format, ...) {
  if (void (*recorder)(const char*) = zns_log_recorder()) {
    char line[4096];
    va_list copy;
    va_start(copy, format);
    vsnprintf(line, sizeof line, format, copy);
    va_end(copy);
    recorder(line);
  }
  vq_logger* logger = g_logger.load();
  if (logger == nullptr) return;
  va_list args;
  va_start(args, format);
  vq_log_vwrite(logger, 3, "..\\..\\src\\main.cpp", 841, format, args);
  va_end(args);
}
