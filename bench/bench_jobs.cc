// Jobs through the job manager with real runners: the time from job_start
// to state 0 with a warm pool (an idle runner is reused) and a cold one,
// against posix_spawn plus waitpid of a program that exits at once; the CPU
// cost of one job_reap tick with 25 running jobs (at most 25 runChecks of
// 50 ms each); jobs finished per second through job_reap; and 200 quick
// jobs, submitted by 8 client threads, end to end through the queue with
// 2, 4 and 8 slots and the monitor
// tick every 100 ms, once with the tick alone finishing jobs and once with
// the finisher threads that act on the runner's report of the end, against
// the runner's own rate: as many threads driving the job processes
// directly (obtain, load, run, wait for the end, release).
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "cfgfile.h"
#include "job_mgr.h"

extern char** environ;

namespace {

constexpr int k_start_runs = 40;
constexpr int k_tick_jobs = 25;
constexpr int k_ticks = 4;
constexpr int k_through_jobs = 200;
constexpr int k_clients = 8;

double now_ms() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double cpu_ms() {
  struct timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct bench_env {
  zns_core core{};
  std::string dir;
  std::string quick, slow;
  std::atomic<uint32_t> rid{0};
};

run_job* make_job(bench_env* env, const std::string& file) {
  run_job* job = static_cast<run_job*>(calloc(1, sizeof(run_job)));
  job->state = -1;
  job->server_start = env->core.start_time;
  job->rid = ++env->rid;
  snprintf(job->account_id, sizeof job->account_id, "0");
  job->start_time = (int32_t)time(nullptr);
  job->job_name = strdup("bench");
  job->log_file = strdup((env->dir + "/logs/job.log").c_str());
  job->job_file = strdup(file.c_str());
  job->kind = 1;
  job->user_job_id_index = -1;
  job->delete_history = 1; /* no finished entries pile up */
  job->proc = jp_create(nullptr);
  jp_init(job->proc);
  jp_set_pool_option(job->proc, "POOLING/LOG", job->log_file);
  return job;
}

/* Places the job (a free slot, else the queue) and starts it. */
void submit(bench_env* env, run_job* job) {
  job_mgr* m = &env->core.jobs;
  vqLockGet(m->bjl, VQ_LOCK_EXCLUSIVE, 1);
  if (m->running_count < env->core.jobs_max) {
    m->running[m->running_count++] = job;
    vqLockRelease(m->bjl);
    job_start(m, job, "bench", nullptr);
    return;
  }
  queued_job* q = static_cast<queued_job*>(calloc(1, sizeof(queued_job)));
  q->job = job;
  q->job_id_text = strdup("bench");
  if (m->queue_tail != nullptr) m->queue_tail->next = q; else m->queue_head = q;
  m->queue_tail = q;
  m->queued_count++;
  vqLockRelease(m->bjl);
}

/* 200 quick jobs through `slots` slots and the queue, submitted by
** k_clients threads as the requests of as many clients would be, while a
** monitor thread ticks every 100 ms; jobs per second from the first
** submission to the last finish. */
double end_to_end(bench_env* env, int slots) {
  env->core.jobs_max = slots;
  std::atomic<bool> stop{false};
  std::thread monitor([&] {
    while (!stop.load()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      job_reap(&env->core.jobs);
    }
  });
  double t = now_ms();
  std::atomic<int> left{k_through_jobs};
  std::vector<std::thread> clients;
  for (int c = 0; c < k_clients; c++)
    clients.emplace_back([&] {
      while (left.fetch_sub(1) > 0) submit(env, make_job(env, env->quick));
    });
  for (std::thread& th : clients) th.join();
  job_mgr* m = &env->core.jobs;
  for (;;) {
    vqLockGet(m->bjl, VQ_LOCK_SHARED, 1);
    bool busy = m->running_count > 0 || m->queued_count > 0;
    vqLockRelease(m->bjl);
    if (!busy) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  double secs = (now_ms() - t) / 1000.0;
  stop = true;
  monitor.join();
  return k_through_jobs / secs;
}

/* The runner's own rate: `threads` threads share the 200 jobs, each job
** through a job process of the pool from obtain to release. */
double runner_rate(bench_env* env, int threads) {
  std::atomic<int> left{k_through_jobs};
  std::string log = env->dir + "/logs/direct.log";
  double t = now_ms();
  std::vector<std::thread> pool;
  for (int i = 0; i < threads; i++)
    pool.emplace_back([&] {
      while (left.fetch_sub(1) > 0) {
        jp_job* job = jp_create(nullptr);
        jp_init(job);
        jp_set_pool_option(job, "POOLING/LOG", log.c_str());
        int code = 0;
        char err[256];
        if (!jp_obtain(job, env->core.proc_pool, &code, err, sizeof err) || !jp_load(job, env->quick.c_str()) ||
            !jp_run(job))
          abort();
        while (jp_run_check(job, 1000)) {
        }
        jp_release(job);
      }
    });
  for (std::thread& th : pool) th.join();
  return k_through_jobs / ((now_ms() - t) / 1000.0);
}

void drain(bench_env* env) {
  while (env->core.jobs.running_count > 0) job_reap(&env->core.jobs);
}

}  // namespace

int main() {
  bench_env env;
  char tmpl[] = "/tmp/vq_bench_jobs_XXXXXX";
  if (mkdtemp(tmpl) == nullptr) return 1;
  env.dir = tmpl;
  std::string logs = env.dir + "/logs";
  mkdir(logs.c_str(), 0755);
  env.quick = env.dir + "/quick.wf";
  env.slow = env.dir + "/slow.wf";
  std::ofstream(env.quick) << "#vqwfproc\nlog done\n";
  std::ofstream(env.slow) << "#vqwfproc\nsleep 600000\n";

  vqb_cfg* cfg = vqb_cfg_create();
  vqb_cfg_set(cfg, "POOLING/POOLS", "FLOWRUNJOB", nullptr, 0);
  char err[256];
  if (pp_pool_create(cfg, nullptr, &env.core.proc_pool, err, sizeof err) != 0) {
    fprintf(stderr, "%s\n", err);
    return 1;
  }
  pp_pool_set_program_dir(env.core.proc_pool, VQ_SERVER_BIN_DIR);
  env.core.start_time = (uint32_t)time(nullptr);
  env.core.jobs_max = k_tick_jobs;
  env.core.queue = 1;
  env.core.history_max_age = (uint32_t)-1;
  snprintf(env.core.job_io_dir, sizeof env.core.job_io_dir, "%s", env.dir.c_str());
  snprintf(env.core.work_root, sizeof env.core.work_root, "%s/", env.dir.c_str());
  snprintf(env.core.job_logs_dir, sizeof env.core.job_logs_dir, "%s/", logs.c_str());
  if (job_mgr_init(&env.core.jobs, &env.core) != 0) return 1;

  /* Baseline: spawn and reap a program that exits at once. */
  std::vector<double> base, warm, cold;
  for (int i = 0; i < k_start_runs; i++) {
    char* argv[] = {const_cast<char*>("/bin/true"), nullptr};
    double t = now_ms();
    pid_t pid;
    if (posix_spawn(&pid, "/bin/true", nullptr, nullptr, argv, environ) != 0) return 1;
    int st;
    waitpid(pid, &st, 0);
    base.push_back(now_ms() - t);
  }
  for (int pass = 0; pass < 2; pass++) {
    for (int i = 0; i < k_start_runs; i++) {
      if (pass == 1) pp_unload_idle(env.core.proc_pool);
      run_job* job = make_job(&env, env.quick);
      double t = now_ms();
      submit(&env, job);
      (pass == 0 ? warm : cold).push_back(now_ms() - t);
      drain(&env);
    }
  }
  printf("job_start to state 0, %d runs (median)\n", k_start_runs);
  printf("  warm pool (idle runner reused): %.3f ms\n", median(warm));
  printf("  cold pool (new runner):         %.3f ms\n", median(cold));
  printf("  baseline posix_spawn + waitpid of /bin/true: %.3f ms\n", median(base));
  printf("  warm / baseline %.2fx, cold / baseline %.2fx\n", median(warm) / median(base),
         median(cold) / median(base));

  /* One tick with 25 running jobs. */
  std::vector<run_job*> slow;
  for (int i = 0; i < k_tick_jobs; i++) {
    run_job* job = make_job(&env, env.slow);
    slow.push_back(job);
    submit(&env, job);
  }
  double c0 = cpu_ms(), w0 = now_ms();
  for (int i = 0; i < k_ticks; i++) job_reap(&env.core.jobs);
  double tick_cpu = (cpu_ms() - c0) / k_ticks, tick_wall = (now_ms() - w0) / k_ticks;
  printf("job_reap tick with %d running jobs: %.3f ms of CPU (wall %.0f ms; bound %d x 50 ms = %d ms)\n",
         k_tick_jobs, tick_cpu, tick_wall, k_tick_jobs, k_tick_jobs * 50);
  for (run_job* job : slow) jp_kill(job->proc);
  drain(&env);

  /* Throughput: 200 quick jobs through 25 slots and the queue. */
  double t = now_ms();
  for (int i = 0; i < k_through_jobs; i++) submit(&env, make_job(&env, env.quick));
  while (env.core.jobs.running_count > 0 || env.core.jobs.queued_count > 0) job_reap(&env.core.jobs);
  double secs = (now_ms() - t) / 1000.0;
  printf("jobs finished through job_reap: %.0f jobs/s (%d jobs in %.2f s)\n", k_through_jobs / secs,
         k_through_jobs, secs);

  /* End to end with the monitor tick: first the tick alone finishes jobs,
  ** then the finishers act on the runners' reports. */
  const int k_slot_counts[] = {2, 4, 8};
  double tick_only[3], reported[3], direct[3];
  for (int i = 0; i < 3; i++) tick_only[i] = end_to_end(&env, k_slot_counts[i]);
  env.core.jobs_max = 8;
  if (job_mgr_start_finishers(&env.core.jobs) != 0) return 1;
  for (int i = 0; i < 3; i++) reported[i] = end_to_end(&env, k_slot_counts[i]);
  for (int i = 0; i < 3; i++) direct[i] = runner_rate(&env, k_slot_counts[i]);
  for (int i = 0; i < 3; i++)
    printf("%d quick jobs end to end, %d slots: tick alone %.1f jobs/s; finished on the runner's report %.1f jobs/s"
           " | runner's own rate (%d threads) %.1f jobs/s | ratio %.2fx\n",
           k_through_jobs, k_slot_counts[i], tick_only[i], reported[i], k_slot_counts[i], direct[i],
           reported[i] / direct[i]);

  job_mgr_shutdown(&env.core.jobs);
  pp_pool_destroy(env.core.proc_pool);
  vqb_cfg_free(cfg);
  std::string cmd = "rm -rf '" + env.dir + "'";
  return system(cmd.c_str()) == 0 ? 0 : 1;
}
