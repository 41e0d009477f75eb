// The peer of rtsvc_load.sh: the same data-service worker (vqwsvc) driven
// directly through the worker-client stand-in, without SOAP and without
// the pool. Each client thread owns one worker with the job loaded and runs
// it over and over with the same rows that the SOAP load sends (warm), or
// starts a new worker for every run (cold). Prints "rate p50ms p99ms".
//
//   rtsvc_direct <program dir> <jobs root> <job> <rows> <clients> <seconds> warm|cold
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "zns_core.h"
#include "svcclient.h"
#include "wlp_server.h"

namespace {

using clock_type = std::chrono::steady_clock;

// What a client thread shares with the callbacks of its worker. done is guarded by m and signalled
// through done_cv; rows is set before the worker starts and only read afterwards.
struct run_state {
  std::mutex m;
  std::condition_variable done_cv;
  bool done = false;
  int rows = 0;
};

int on_input(zns_client* c, int n) {
  auto* st = static_cast<run_state*>(zns_getUserData(c));
  vqwlpRowSet* rs = nullptr;
  zns_createInputRowSet(c, &rs);
  int fields = zns_getInputFieldCount(c);
  std::vector<vqwlpValue> row(fields);
  // The smaller of the two limits wins: with 10 rows configured and n = 4, four rows are added.
  for (int r = 0; r < st->rows && r < n; r++) {
    for (int i = 0; i < fields; i++) {
      row[i] = vqwlpValue();
      row[i].type = VQWLP_TEXT;
      row[i].present = 1;
      row[i].data = "john q public";
      row[i].length = 13;
    }
    vqwlpRowSet_addRow(rs, row.data());
  }
  zns_setInputRowSet(c, rs);
  zns_sendInputVQSVC(c, 1, 0);
  return 0;
}

// Notifying while m is still held keeps the client thread from leaving its wait before notify_all
// has finished with done_cv.
void finish(void* data) {
  auto* st = static_cast<run_state*>(data);
  std::lock_guard<std::mutex> hold(st->m);
  st->done = true;
  st->done_cv.notify_all();
}

int on_output(void* data, vqwlpRowSet*, vqwlpRowSet*) {
  finish(data);
  return 0;
}

// A status report ends the wait just as an output does, so a run that brings only a status does
// not leave its client thread blocked.
void on_status(void* data, const char*, int*) { finish(data); }

void on_death(void*) {}

zns_client* start_worker(wlp_server* wlp, run_state* st, const char* root_option, const char* job) {
  const char* extra[2] = {"-options", root_option};
  char err[WLP_MSG_SIZE];
  zns_client* c = nullptr;
  // st is handed over here because the callbacks cast their data back to run_state.
  if (wlp_child_start(wlp, "", st, on_death, 2, extra, &c, err) != 0) {
    fprintf(stderr, "rtsvc_direct: worker did not start: %s\n", err);
    exit(1);
  }
  zns_setInputCallbackVQSVC(c, on_input);
  zns_setOutputCallbackVQSVC(c, on_output);
  zns_setStatusCallback(c, on_status);
  if (zns_loadJob2(c, job) != 0) {
    fprintf(stderr, "rtsvc_direct: job did not load: %s\n", zns_getErrorMessage(c));
    exit(1);
  }
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 8) {
    fprintf(stderr, "usage: rtsvc_direct <program dir> <jobs root> <job> <rows> <clients> <seconds> warm|cold\n");
    return 2;
  }
  static zns_core core{};
  static wlp_server wlp{};
  if (wl_initialize(64, 64, 1000000, &core.wlp_lib) != 0) return 1;
  snprintf(core.program_dir, sizeof core.program_dir, "%s/", argv[1]);
  snprintf(core.log_dir, sizeof core.log_dir, "/tmp/");
  if (wlp_server_init(&wlp, &core, 0, 0) != 0) {
    fprintf(stderr, "rtsvc_direct: no child listener\n");
    return 1;
  }
  std::string root_option = std::string("BASE/REPOS_FILE_ROOT=") + argv[2];
  const char* job = argv[3];
  int rows = atoi(argv[4]), clients = atoi(argv[5]), seconds = atoi(argv[6]);
  bool cold = strcmp(argv[7], "cold") == 0;
  std::mutex lat_mutex;
  std::vector<double> latencies;
  std::atomic<long> count{0};
  auto end = clock_type::now() + std::chrono::seconds(seconds);
  std::vector<std::thread> threads;
  for (int t = 0; t < clients; t++) {
    threads.emplace_back([&] {
      run_state st;
      st.rows = rows;
      // A warm worker is started before the timing loop, so its start-up is in no latency, though
      // it does use up part of the given seconds.
      zns_client* c = cold ? nullptr : start_worker(&wlp, &st, root_option.c_str(), job);
      std::vector<double> mine;
      const int types[2] = {VQWLP_TEXT, VQWLP_TEXT};
      while (clock_type::now() < end) {
        // When cold, the clock covers starting the worker, loading the job, the run and the
        // release; when warm, the reset and the run.
        auto t0 = clock_type::now();
        if (cold) c = start_worker(&wlp, &st, root_option.c_str(), job);
        else zns_resetVQSVC(c);
        vqwlpRowSet* keys = nullptr;
        vqwlpRowSet_create(&keys, 0, 2, types);
        vqwlpValue kv[2] = {};
        kv[0].type = kv[1].type = VQWLP_TEXT;
        kv[0].present = kv[1].present = 1;
        kv[0].data = "VQINTL_ZNS_USER";
        kv[0].length = 15;
        kv[1].data = "PUBLIC";
        kv[1].length = 6;
        vqwlpRowSet_addRow(keys, kv);
        zns_setMultiKeyValue(c, keys);
        vqwlpRowSet_destroy(keys);
        zns_getFields(c);
        {
          // done is cleared before zns_runAsync. Cleared afterwards, it could wipe out a
          // completion that had already arrived, and the wait would not end.
          std::lock_guard<std::mutex> hold(st.m);
          st.done = false;
        }
        if (zns_runAsync(c) != 0) break;
        {
          std::unique_lock<std::mutex> hold(st.m);
          // The predicate covers a run that finished before the wait began, as well as a spurious
          // wake-up.
          st.done_cv.wait(hold, [&] { return st.done; });
        }
        if (cold) zns_release(c);
        mine.push_back(std::chrono::duration<double, std::milli>(clock_type::now() - t0).count());
        count++;
      }
      if (!cold) zns_release(c);
      // Each thread gathers its own latencies and merges them once at the end, so no timed run
      // contends for this lock.
      std::lock_guard<std::mutex> hold(lat_mutex);
      latencies.insert(latencies.end(), mine.begin(), mine.end());
    });
  }
  // The threads use locals of main by reference, so they are joined before the results are read or
  // the server is torn down.
  for (auto& t : threads) t.join();
  zns_endAll();
  std::sort(latencies.begin(), latencies.end());
  // The rank is truncated: of 10 sorted latencies, 0.50 * 9 = 4.5 picks index 4 and 0.99 * 9 =
  // 8.91 picks index 8.
  auto pct = [&](double p) { return latencies.empty() ? 0.0 : latencies[(size_t)(p * (latencies.size() - 1))]; };
  printf("%.0f %.3f %.3f\n", (double)count / seconds, pct(0.50), pct(0.99));
  wlp_server_destroy(&wlp);
  wl_terminate(core.wlp_lib);
  return 0;
}
