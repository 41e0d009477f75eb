// Chunked download of a 100 MB job log: GetJobLog (job_get_file) of every
// 1 MB chunk in turn, each request opening, seeking and closing the file
// again, against a baseline that reads the same file in 1 MB read calls on
// one open descriptor. Rates are MB per second; the ratio is printed at
// the end.
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_util.h"
#include "joblogs.h"

namespace {

constexpr size_t k_mb = 1 << 20;
constexpr int k_size_mb = 100;

std::string g_dir;

/* A finished job whose log is a 100 MB file. */
job_mgr* manager() {
  static job_mgr* mgr = [] {
    g_dir = (std::filesystem::temp_directory_path() / "vqbench_joblog").string();
    std::filesystem::create_directories(g_dir);
    std::string path = g_dir + "/big.log";
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      std::string line = "[ROOT] a line of a job log that repeats until the file holds 100 MB\n";
      std::string block;
      while (block.size() < k_mb) block += line;
      block.resize(k_mb);
      for (int i = 0; i < k_size_mb; i++) out << block;
    }
    zns_core* core = static_cast<zns_core*>(calloc(1, sizeof(zns_core)));
    job_mgr* m = &core->jobs;
    m->core = core;
    m->bjl = vqLockCreate(0, 0);
    m->queued_count = -1;
    core->log_chunk_size = (int)(k_mb / 2); /* the default: 1 MB chunks */
    run_job* job = static_cast<run_job*>(calloc(1, sizeof(run_job)));
    job->server_start = 1700000000u;
    job->rid = 1;
    snprintf(job->account_id, sizeof job->account_id, "0");
    job->job_name = strdup("big");
    job->log_file = strdup(path.c_str());
    job->kind = 1;
    job->user_job_id_index = -1;
    done_job* d = static_cast<done_job*>(calloc(1, sizeof(done_job)));
    d->job = job;
    d->final_state = 3;
    m->done_head = m->done_tail = d;
    return m;
  }();
  return mgr;
}

/* Every chunk of the log through GetJobLog; the bytes received. */
size_t download() {
  size_t total = 0;
  for (int chunk = 0; chunk >= 0;) {
    char id[] = "1700000000:1:PUBLIC";
    job_log_request req{id, nullptr, 0, chunk};
    job_log_response resp{};
    if (job_get_file(manager(), result_alloc_heap(), SEC_NO_SECURITY, 1, &req, &resp) != 0) abort();
    total += resp.dataSize;
    chunk = resp.nextchunkIdx;
    free(resp.fileName);
    free(resp.data);
  }
  return total;
}

/* The baseline: one descriptor, 1 MB read calls into one buffer. */
size_t bare_read() {
  manager();
  std::vector<unsigned char> buf(k_mb);
  int fd = open((g_dir + "/big.log").c_str(), O_RDONLY);
  size_t total = 0;
  ssize_t n;
  while ((n = read(fd, buf.data(), buf.size())) > 0) total += (size_t)n;
  close(fd);
  return total;
}

void BM_ChunkedDownload(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(download());
  state.SetBytesProcessed(state.iterations() * (int64_t)k_size_mb * (int64_t)k_mb);
}
BENCHMARK(BM_ChunkedDownload)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_BareRead(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(bare_read());
  state.SetBytesProcessed(state.iterations() * (int64_t)k_size_mb * (int64_t)k_mb);
}
BENCHMARK(BM_BareRead)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  if (download() != (size_t)k_size_mb * k_mb || bare_read() != (size_t)k_size_mb * k_mb) abort();
  vqbench::report("GetJobLog of a 100 MB log in 1 MB chunks (MB)",
                  vqbench::compare_rates([] { download(); }, [] { bare_read(); }, k_size_mb, 5),
                  "1 MB read calls", 0);
  std::filesystem::remove_all(g_dir);
  benchmark::Shutdown();
  return 0;
}
