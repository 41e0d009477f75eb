// Status requests over 10 000 finished jobs: job_get_status with numItems
// 100 (the first page), and the same with a job-name filter that one job in
// a hundred passes (so the walk crosses the whole list to fill its page),
// against a baseline of the same walk over the finished list that only
// compares, without filling entries. Rates are requests (or walks) per
// second; the ratios are printed at the end.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <benchmark/benchmark.h>

#include <string>

#include "bench_util.h"
#include "jobstatus.h"

namespace {

constexpr int k_jobs = 10000;
constexpr int k_page = 100;

job_mgr* manager() {
  static job_mgr* mgr = [] {
    zns_core* core = static_cast<zns_core*>(calloc(1, sizeof(zns_core)));
    job_mgr* m = &core->jobs;
    m->core = core;
    m->bjl = vqLockCreate(0, 0);
    m->queued_count = -1;
    for (int i = 0; i < k_jobs; i++) {
      run_job* job = static_cast<run_job*>(calloc(1, sizeof(run_job)));
      job->server_start = 1700000000u;
      job->rid = (uint32_t)i + 1;
      snprintf(job->account_id, sizeof job->account_id, "0");
      job->start_time = 1700000000 + i;
      job->job_name = strdup(("job_" + std::to_string(i % 100)).c_str());
      job->log_file = strdup(("/var/server_logs/jobs/" + std::to_string(i) + ".log").c_str());
      job->kind = 1;
      job->user_job_id_index = -1;
      done_job* d = static_cast<done_job*>(calloc(1, sizeof(done_job)));
      d->job = job;
      d->finish_time = job->start_time + 5;
      d->final_state = 3;
      if (m->done_tail != nullptr)
        m->done_tail->next = d;
      else
        m->done_head = d;
      m->done_tail = d;
    }
    return m;
  }();
  return mgr;
}

/* One GetJobStatus of the first page; the number of entries. */
int status_page(const char* name_filter) {
  int items = k_page;
  std::string name = name_filter != nullptr ? name_filter : "";
  job_status_request req{};
  req.numItems = &items;
  req.filterJobName = name_filter != nullptr ? &name[0] : nullptr;
  job_status_response resp{};
  if (job_get_status(manager(), result_alloc_heap(), SEC_NO_SECURITY, 1, &req, &resp) != 0) abort();
  int n = resp.statusCount;
  status_defs_free(result_alloc_heap(), resp.status, n);
  return n;
}

/* The baseline: the same walk under the same lock, comparing only. */
int bare_walk(const char* name_filter) {
  job_mgr* m = manager();
  int passed = 0;
  vqLockGet(m->bjl, VQ_LOCK_SHARED, 1);
  for (done_job* d = m->done_head; d != nullptr; d = d->next)
    if (name_filter == nullptr || strcasecmp(d->job->job_name, name_filter) == 0) passed++;
  vqLockRelease(m->bjl);
  return passed;
}

void BM_StatusFirstPage(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(status_page(nullptr));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StatusFirstPage);

void BM_StatusNameFilter(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(status_page("JOB_7"));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StatusNameFilter);

void BM_BareWalk(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(bare_walk(nullptr));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareWalk);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  if (status_page(nullptr) != k_page || status_page("JOB_7") != k_page) abort();
  constexpr int n = 200; /* requests or walks per measured round */
  auto pages = [](const char* filter) {
    return [filter] {
      for (int i = 0; i < n; i++) status_page(filter);
    };
  };
  auto walks = [](const char* filter) {
    return [filter] {
      for (int i = 0; i < n; i++) benchmark::DoNotOptimize(bare_walk(filter));
    };
  };
  vqbench::report("job_get_status, 10 000 jobs, numItems 100",
                  vqbench::compare_rates(pages(nullptr), walks(nullptr), n, 5), "walk of the finished list", 0);
  vqbench::report("job_get_status with a job-name filter", vqbench::compare_rates(pages("JOB_7"), walks("JOB_7"), n, 5),
                  "walk comparing names", 0);
  benchmark::Shutdown();
  return 0;
}
