// Batch job submission through job_run_batch with queuing on and 25 job
// slots: jobs accepted per second until the queue holds 1 000, then the
// time the monitor tick needs to drain the queue with runners that end at
// once.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "cfgfile.h"
#include "jobsubmit.h"

namespace {

constexpr int k_queue = 1000;
constexpr int k_slots = 25;

double now_s() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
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
  job_mgr_shutdown(mgr);
  std::filesystem::remove_all(dir);
  return 0;
}
