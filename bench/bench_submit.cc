// Batch job submission through job_run_batch with queuing on and 25 job
// slots: jobs accepted per second until the queue holds 1 000, then the
// time the monitor tick needs to drain the queue with runners that end at
// once. The baseline, measured in the same run: as many bare posix_spawn
// runs of the runner, each given a control channel that is already closed
// so that it ends at once, waited for one after the other.
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "cfgfile.h"
#include "jobsubmit.h"

extern char** environ;

namespace {

constexpr int k_queue = 1000;
constexpr int k_slots = 25;

double now_s() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

/* Starts the runner n times, each run to its end; the seconds, or -1. */
double bare_spawns(int n) {
  std::string exe = std::string(VQ_SERVER_BIN_DIR) + "/vqwfproc";
  char* argv[] = {const_cast<char*>(exe.c_str()), const_cast<char*>("-channel"), const_cast<char*>("3"), nullptr};
  double t = now_s();
  for (int i = 0; i < n; i++) {
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) return -1;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, sv[1], 3);
    posix_spawn_file_actions_addclose(&fa, sv[0]);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&fa);
    close(sv[0]); /* the runner sees its channel closed and ends */
    close(sv[1]);
    int status = 0;
    if (rc != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  }
  return now_s() - t;
}

}  // namespace

int main() {
  char tmpl[] = "/tmp/vq_bench_submit_XXXXXX";
  if (mkdtemp(tmpl) == nullptr) return 1;
  std::string dir = tmpl;
  std::string logs = dir + "/logs/", batch = dir + "/batch/";
  mkdir(logs.c_str(), 0755);
  mkdir(batch.c_str(), 0755);
  std::ofstream(batch + "quick.wf") << "#vqwfproc\nlog done\n";

  zns_core* core = static_cast<zns_core*>(calloc(1, sizeof(zns_core)));
  vqb_cfg* cfg = vqb_cfg_create();
  vqb_cfg_set(cfg, "POOLING/POOLS", "FLOWRUNJOB", nullptr, 0);
  char err[256];
  if (pp_pool_create(cfg, nullptr, &core->proc_pool, err, sizeof err) != 0) {
    fprintf(stderr, "%s\n", err);
    return 1;
  }
  pp_pool_set_program_dir(core->proc_pool, VQ_SERVER_BIN_DIR);
  core->start_time = (uint32_t)time(nullptr);
  core->jobs_max = k_slots;
  core->queue = 1;
  core->history_max_age = 0; /* finished entries go on the next ticks */
  snprintf(core->job_io_dir, sizeof core->job_io_dir, "%s/", dir.c_str());
  snprintf(core->work_root, sizeof core->work_root, "%s/", dir.c_str());
  snprintf(core->job_logs_dir, sizeof core->job_logs_dir, "%s", logs.c_str());
  snprintf(core->log_dir, sizeof core->log_dir, "%s", logs.c_str());
  snprintf(core->batch_jobs_dir, sizeof core->batch_jobs_dir, "%s", batch.c_str());
  if (job_mgr_init(&core->jobs, core) != 0) return 1;
  job_mgr* mgr = &core->jobs;

  char name[] = "quick.wf";
  uint32_t rid = 0;
  int submitted = 0;
  double t = now_s();
  while (mgr->queued_count < k_queue) {
    run_tolvern_job_request req{};
    req.job = name;
    run_job_response resp{};
    auth_user* user = SEC_NO_SECURITY;
    if (job_run_batch(mgr, result_alloc_heap(), &user, ++rid, &req, &resp) != 0) return 1;
    free(resp.jobId);
    free(resp.logFile);
    submitted++;
  }
  double submit = now_s() - t;
  t = now_s();
  while (mgr->running_count > 0 || mgr->queued_count > 0 || mgr->done_head != nullptr) job_reap(mgr);
  double drain = now_s() - t;
  printf("job_run_batch: %.0f jobs/s (%d jobs until %d were queued, %d slots)\n", submitted / submit, submitted,
         k_queue, k_slots);
  printf("queue drained by the monitor tick in %.2f s (%.0f jobs/s)\n", drain, submitted / drain);
  double bare = bare_spawns(submitted);
  if (bare <= 0) {
    fprintf(stderr, "bare runner spawns failed\n");
    return 1;
  }
  printf("baseline: %d bare posix_spawn runs of the runner in %.2f s (%.0f runs/s)\n", submitted, bare,
         submitted / bare);
  printf("ratio submission / bare spawn rate: %.2f; drain time / bare spawn time: %.2f\n",
         (submitted / submit) / (submitted / bare), drain / bare);
  job_mgr_shutdown(mgr);
  std::filesystem::remove_all(dir);
  return 0;
}
