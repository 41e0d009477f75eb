// Start and stop of the real server program on the sample home, 20 times:
// the median and maximum time from exec to "ZNS initialization successful"
// and from SIGTERM to the process's end, against a baseline program that
// only reads the same configuration file and exits. Then the CPU cost of one
// idle monitor-loop tick with the stand-in neighbours, against its budget.
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "basecore.h"
#include "server_core.h"
#include "server_process.h"

namespace {

constexpr int k_runs = 20;
constexpr int k_ticks = 10000;
constexpr double k_tick_budget_us = 10.0;

struct figures {
  double median, max;
};

figures summarize(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v.empty() ? 0 : (v[(v.size() - 1) / 2] + v[v.size() / 2]) / 2, v.empty() ? 0 : v.back()};
}

double cpu_us() {
  struct timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e6 + ts.tv_nsec / 1e3;
}

}  // namespace

int main() {
  const std::string program = VQ_SERVER_PROGRAM, baseline = VQ_BASELINE_PROGRAM;
  const std::string home = VQ_SAMPLE_SERVER_HOME, work_root = home + "/var/server_logs/";
  std::vector<double> starts, stops, reads;
  for (int run = 0; run < k_runs; run++) {
    vqsrv::child_process child;
    double t0 = vqsrv::now_ms();
    if (!vqsrv::spawn(program, {program, "-home", home}, {}, "/dev/null", &child, "/dev/null")) {
      fprintf(stderr, "cannot start %s\n", program.c_str());
      return 1;
    }
    bool up = false;
    int code = 0;
    while (!up && vqsrv::now_ms() - t0 < 30000) {
      std::string log = vqsrv::find_server_log(work_root, child.pid);
      if (!log.empty() && vqsrv::read_file(log).find("ZNS initialization successful") != std::string::npos)
        up = true;
      else if (vqsrv::has_exited(&child, &code))
        break;
      else
        usleep(200);
    }
    double t1 = vqsrv::now_ms();
    if (!up) {
      fprintf(stderr, "the server did not start (exit code %d)\n", code);
      vqsrv::kill_hard(&child);
      return 1;
    }
    kill(child.pid, SIGTERM);
    if (!vqsrv::wait_exit(&child, 30000, &code) || code != 0) {
      fprintf(stderr, "the server did not stop cleanly (exit code %d)\n", code);
      vqsrv::kill_hard(&child);
      return 1;
    }
    double t2 = vqsrv::now_ms();
    starts.push_back(t1 - t0);
    stops.push_back(t2 - t1);

    vqsrv::child_process reader;
    double b0 = vqsrv::now_ms();
    if (!vqsrv::spawn(baseline, {baseline, home}, {}, "/dev/null", &reader) ||
        !vqsrv::wait_exit(&reader, 30000, &code) || code != 0) {
      fprintf(stderr, "the baseline program failed\n");
      return 1;
    }
    reads.push_back(vqsrv::now_ms() - b0);
  }
  figures start = summarize(starts), stop = summarize(stops), read = summarize(reads);
  printf("server boot on the sample home, %d runs\n", k_runs);
  printf("  exec to \"ZNS initialization successful\": median %.2f ms, max %.2f ms\n", start.median,
         start.max);
  printf("  SIGTERM to exit:                          median %.2f ms, max %.2f ms\n", stop.median,
         stop.max);
  printf("  baseline (read zmserver.cfg and exit):    median %.2f ms, max %.2f ms\n", read.median,
         read.max);
  printf("  start / baseline: %.1fx; the start sequence adds %.2f ms (median)\n",
         read.median > 0 ? start.median / read.median : 0.0, start.median - read.median);

  // One idle tick: the stop-event test and the three reapers.
  static server_core srv;
  vqbEvent* stop_event = vqbEventCreate();
  double c0 = cpu_us();
  for (int i = 0; i < k_ticks; i++) {
    if (vqbEventWait(stop_event, 0) != 0) break;
    server_monitor_tick(&srv);
  }
  double per_tick = (cpu_us() - c0) / k_ticks;
  printf("idle monitor tick, %d ticks: %.3f us of CPU each (budget %.0f us: %.1f%% of it)\n", k_ticks,
         per_tick, k_tick_budget_us, 100.0 * per_tick / k_tick_budget_us);

  // The loop's timed wait on the stop event against a plain sleep of the
  // same length: what waking on a stop costs over not waking at all.
  constexpr int k_sleeps = 200;
  double w0 = cpu_us();
  for (int i = 0; i < k_sleeps; i++) vqbEventWait(stop_event, 1);
  double w1 = cpu_us();
  for (int i = 0; i < k_sleeps; i++) usleep(1000);
  double w2 = cpu_us();
  double wait_us = (w1 - w0) / k_sleeps, sleep_us = (w2 - w1) / k_sleeps;
  printf("timed wait on the stop event: %.2f us of CPU; plain sleep: %.2f us (%.2fx)\n", wait_us,
         sleep_us, sleep_us > 0 ? wait_us / sleep_us : 0.0);
  vqbEventDestroy(stop_event);
  return 0;
}
