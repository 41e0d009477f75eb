/*
** The call recorder of the start, tick and shutdown entries (see zns_calls.h).
*/
#include "zns_calls.h"

#include <atomic>

namespace {
std::atomic<void (*)(const char*)> g_recorder{nullptr};
std::atomic<void (*)(const char*)> g_log_recorder{nullptr};
}

extern "C" void zns_set_log_recorder(void (*recorder)(const char* line)) {
  g_log_recorder.store(recorder);
}

// Hands out the pointer instead of calling it, so the null test is left to the caller.
extern "C" void (*zns_log_recorder(void))(const char* line) { return g_log_recorder.load(); }

extern "C" void zns_set_call_recorder(void (*recorder)(const char* name)) {
  g_recorder.store(recorder);
}

extern "C" void zns_note_call(const char* name) {
  // Loaded once for both test and call: if another thread stores null in between, the old recorder
  // still runs.
  void (*recorder)(const char*) = g_recorder.load();
  if (recorder != nullptr) recorder(name);
}
