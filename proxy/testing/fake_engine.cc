/*
** The recording fake engine: the call log, the results a test sets, and
** the exports that need more than a recording: the life cycle (sessions
** are made and freed, so a session the proxy forgets to close shows as a
** leak) and the two static calls. The other exports are generated from
** the engine's header (fake_engine_exports.cc, fake_engine_versioned.cc).
**
** Built into many files (proxy/testing/CMakeLists.txt): under the ten
** engine file names, and as variants that hide chosen exports through
** their version script. FAKE_INIT_WARNING makes the initialisations
** answer the warning 3 unless a test set another result.
**
** No C++ object with a constructor lives at file scope, so that the file
** really unloads when its last load is dropped.
*/
#include <pthread.h>
#include <stdlib.h>
#include <string.h>

#include "fake_engine_impl.h"

#ifndef FAKE_INIT_WARNING
#define FAKE_INIT_WARNING 0
#endif

namespace {

constexpr int kLogSize = 4096;
constexpr uint32_t kSessionMagic = 0x5e55104e;

struct fake_session {
  uint32_t magic;
  int id;
  fake_session* next; /* the list of live sessions */
  fake_session* prev;
};

pthread_mutex_t g_lock = PTHREAD_MUTEX_INITIALIZER;
fake_record g_log[kLogSize];
int g_logged;                     /* records in g_log */
int64_t g_result[FAKE_COUNT];     /* the result set for each export */
unsigned char g_set[FAKE_COUNT];  /* whether one was set */
int g_recording = 1;
int g_live;                       /* sessions made and not closed */
int g_made;                       /* sessions made */
fake_session* g_sessions;         /* the live ones */

void session_unlink(fake_session* s) {
  if (s->prev != nullptr) s->prev->next = s->next;
  else g_sessions = s->next;
  if (s->next != nullptr) s->next->prev = s->prev;
}

void record(int which, const uint64_t* args, int count, const char* text) {
  if (!__atomic_load_n(&g_recording, __ATOMIC_RELAXED)) return;
  pthread_mutex_lock(&g_lock);
  if (g_logged < kLogSize) {
    fake_record* r = &g_log[g_logged++];
    memset(r, 0, sizeof *r);
    r->which = which;
    r->count = count;
    memcpy(r->args, args, sizeof(uint64_t) * static_cast<size_t>(count));
    if (text != nullptr) strncpy(r->text, text, sizeof r->text - 1);
  }
  pthread_mutex_unlock(&g_lock);
}

int64_t result_or(int which, int64_t fallback) {
  return g_set[which] ? g_result[which] : fallback;
}

/* A new session into *out (when out is given), also for a failure, as the
** engine may leave one that the caller still closes. */
int open_session(int which, vq_session** out, int64_t fallback) {
  int rc = static_cast<int>(result_or(which, fallback));
  if (out == nullptr) return rc;
  fake_session* s = static_cast<fake_session*>(malloc(sizeof(fake_session)));
  if (s == nullptr) return -600;
  pthread_mutex_lock(&g_lock);
  s->magic = kSessionMagic;
  s->id = ++g_made;
  s->prev = nullptr;
  s->next = g_sessions;
  if (g_sessions != nullptr) g_sessions->prev = s;
  g_sessions = s;
  g_live++;
  pthread_mutex_unlock(&g_lock);
  *out = reinterpret_cast<vq_session*>(s);
  return rc;
}

}  // namespace

int64_t fake_called(int which, const uint64_t* args, int count) {
  record(which, args, count, nullptr);
  return __atomic_load_n(&g_result[which], __ATOMIC_RELAXED);
}

extern "C" {

FAKE_EXPORT void fake_log_clear(void) {
  pthread_mutex_lock(&g_lock);
  g_logged = 0;
  pthread_mutex_unlock(&g_lock);
}

FAKE_EXPORT int fake_log_count(void) {
  pthread_mutex_lock(&g_lock);
  int n = g_logged;
  pthread_mutex_unlock(&g_lock);
  return n;
}

FAKE_EXPORT int fake_log_at(int index, fake_record* out) {
  pthread_mutex_lock(&g_lock);
  int ok = index >= 0 && index < g_logged;
  if (ok) *out = g_log[index];
  pthread_mutex_unlock(&g_lock);
  return ok ? 0 : -1;
}

FAKE_EXPORT void fake_result_set(int which, int64_t value) {
  if (which < 0 || which >= FAKE_COUNT) return;
  g_result[which] = value;
  g_set[which] = 1;
}

FAKE_EXPORT void fake_results_clear(void) {
  memset(g_result, 0, sizeof g_result);
  memset(g_set, 0, sizeof g_set);
}

FAKE_EXPORT void fake_recording_set(int on) { __atomic_store_n(&g_recording, on, __ATOMIC_RELAXED); }

FAKE_EXPORT int fake_live_sessions(void) {
  pthread_mutex_lock(&g_lock);
  int n = g_live;
  pthread_mutex_unlock(&g_lock);
  return n;
}

FAKE_EXPORT void fake_sessions_drop(void) {
  pthread_mutex_lock(&g_lock);
  while (g_sessions != nullptr) {
    fake_session* s = g_sessions;
    session_unlink(s);
    s->magic = 0;
    free(s);
    g_live--;
  }
  pthread_mutex_unlock(&g_lock);
}

FAKE_EXPORT int vq_init(vq_session** handle, const char* mrl_root) {
  const uint64_t args[] = {fake_bits(handle), fake_bits(mrl_root)};
  record(FAKE_vq_init, args, 2, nullptr);
  return open_session(FAKE_vq_init, handle, FAKE_INIT_WARNING ? 3 : 0);
}

FAKE_EXPORT int vq_init2(vq_session** handle, const char* home, const char* mrl_root) {
  const uint64_t args[] = {fake_bits(handle), fake_bits(home), fake_bits(mrl_root)};
  record(FAKE_vq_init2, args, 3, home);
  return open_session(FAKE_vq_init2, handle, FAKE_INIT_WARNING ? 3 : 0);
}

FAKE_EXPORT int vq_init_edit_mode(vq_session** handle, const char* mrl_root) {
  const uint64_t args[] = {fake_bits(handle), fake_bits(mrl_root)};
  record(FAKE_vq_init_edit_mode, args, 2, nullptr);
  return open_session(FAKE_vq_init_edit_mode, handle, FAKE_INIT_WARNING ? 3 : 0);
}

FAKE_EXPORT int vq_clone(vq_session* source, vq_session** result) {
  const uint64_t args[] = {fake_bits(source), fake_bits(result)};
  record(FAKE_vq_clone, args, 2, nullptr);
  int rc = static_cast<int>(result_or(FAKE_vq_clone, 0));
  if (rc < 0 && rc != -102) return rc; /* -102 leaves a session to close */
  return open_session(FAKE_vq_clone, result, 0);
}

FAKE_EXPORT int vq_close(vq_session* handle) {
  const uint64_t args[] = {fake_bits(handle)};
  record(FAKE_vq_close, args, 1, nullptr);
  fake_session* s = reinterpret_cast<fake_session*>(handle);
  if (s == nullptr) return -100;
  if (s->magic == kSessionMagic) {
    pthread_mutex_lock(&g_lock);
    s->magic = 0;
    session_unlink(s);
    g_live--;
    pthread_mutex_unlock(&g_lock);
    free(s);
  }
  return static_cast<int>(result_or(FAKE_vq_close, 0));
}

FAKE_EXPORT int vq_version_get(char* buffer) {
  const uint64_t args[] = {fake_bits(buffer)};
  record(FAKE_vq_version_get, args, 1, nullptr);
  if (buffer != nullptr) strcpy(buffer, "Fake engine 9.8");
  return static_cast<int>(result_or(FAKE_vq_version_get, VQ_VERSION_NUMBER));
}

FAKE_EXPORT int vq_error_is_critical(int32_t code) {
  const uint64_t args[] = {fake_bits(code)};
  record(FAKE_vq_error_is_critical, args, 1, nullptr);
  return static_cast<int>(result_or(FAKE_vq_error_is_critical, code == -100 || code == -600));
}

}  // extern "C"
