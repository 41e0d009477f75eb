/*
** What the proxy's tests and its benchmark share: a fake engine file
** opened by the test itself (to read its call log and set its results)
** and a replacement of the proxy's platform calls that counts them and
** fails chosen ones.
*/
#ifndef PROXY_TEST_UTIL_H
#define PROXY_TEST_UTIL_H

#include <stdint.h>

#include <string>
#include <vector>

#include "fake_engine.h"
#include "fake_engine_names.h"
#include "proxy_context.h"

/* What a shell command prints on its standard output; *ok tells whether
** it ran and ended with status 0. */
std::string command_output(const std::string& command, bool* ok);

/* The names of a cache-order list (forwarders.list): the forwarded
** functions, and with with_own the proxy's own calls too, in list order. */
std::vector<std::string> forwarders_list_names(const std::string& path, bool with_own);

/* The folder of a fake engine variant ("v98", "no_close", ...). */
std::string fake_dir(const std::string& variant);

/* A fake engine file, loaded by the test beside the proxy's loads of it
** (the loader shares one copy), with its control calls. */
class FakeEngine {
 public:
  explicit FakeEngine(const std::string& variant);
  ~FakeEngine();
  FakeEngine(const FakeEngine&) = delete;
  FakeEngine& operator=(const FakeEngine&) = delete;

  bool loaded() const { return lib_ != nullptr; }
  const std::string& dir() const { return dir_; }
  void clear() const { log_clear_(); }
  std::vector<fake_record> log() const;
  /* The calls of export which in the log. */
  std::vector<fake_record> calls_of(int which) const;
  void set_result(int which, int64_t value) const { result_set_(which, value); }
  void clear_results() const { results_clear_(); }
  void recording(bool on) const { recording_set_(on ? 1 : 0); }
  int live_sessions() const { return live_sessions_(); }
  /* Frees every session the fake made and nobody closed. */
  void drop_sessions() const { sessions_drop_(); }

 private:
  std::string dir_;
  void* lib_ = nullptr;
  fake_log_clear_fn log_clear_ = nullptr;
  fake_log_count_fn log_count_ = nullptr;
  fake_log_at_fn log_at_ = nullptr;
  fake_result_set_fn result_set_ = nullptr;
  fake_results_clear_fn results_clear_ = nullptr;
  fake_recording_set_fn recording_set_ = nullptr;
  fake_live_sessions_fn live_sessions_ = nullptr;
  fake_sessions_drop_fn sessions_drop_ = nullptr;
};

/* Counts of the proxy's platform calls while a SeamGuard is in place, and
** which of them to fail: fail_*_at = n fails the n-th call from 1 on (0
** fails none); fail_lock fails every lock. loads, creates and allocs count
** what succeeded; unloads and releases count non-null handles and blocks. */
struct SeamCounts {
  int load_calls = 0, create_calls = 0, alloc_calls = 0;
  int loads = 0, unloads = 0, getsyms = 0;
  int creates = 0, destroys = 0, locks = 0, unlocks = 0;
  int allocs = 0, releases = 0;
  int fail_load_at = 0, fail_alloc_at = 0, fail_create_at = 0;
  bool fail_lock = false;
  std::vector<np_mutex*> destroyed; /* the mutexes destroyed, in order */
};

/* Replaces proxy_sys by counting calls for its lifetime. */
class SeamGuard {
 public:
  SeamGuard();
  ~SeamGuard();
  SeamGuard(const SeamGuard&) = delete;
  SeamGuard& operator=(const SeamGuard&) = delete;
  SeamCounts& counts();
};

#endif /* PROXY_TEST_UTIL_H */
