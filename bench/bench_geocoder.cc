// The geocoder's handle creation on a large synthetic data set (40,000 ZIP
// codes, 1,000,000 ZIP+4 ranges, 200,000 delivery-point segments with
// their coordinate chains, written once by the test writer into a
// temporary directory), with every family (flags 0x7), against its peer:
// reading the same index and table files whole into memory with plain
// read calls. Both are given in bytes of those files per second, and the
// heap memory each holds afterwards.
#include <fcntl.h>
#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bench_rates.h"
#include "geoeng.h"
#include "geo_writer.h"
#include "sysfileio.h"

namespace {

// The files a handle with flags 0x7 reads whole.
const char* const k_loaded[] = {"g3met.dat", "g3zip.idx", "g3zfr.idx", "g3dpr.idx", "g3pms.dat", "g3can.idx",
                                "g3fon.idx", "g3cnt.idx", "g3cms.dat", "g3zac.dat", "g3ovr.dat"};

std::string g_dir;
size_t g_bytes;  // total size of the loaded files

void write_set() {
  char dir[512];
  if (np_dir_make_temp("/tmp", "bench_geo_", 8, dir, sizeof dir) != NP_FIO_OK) abort();
  g_dir = dir;
  geo::testing::geo_write_set(geo::testing::geo_generate_large(), g_dir);
  for (const char* name : k_loaded) {
    struct stat st;
    if (stat((g_dir + "/" + name).c_str(), &st) != 0) abort();
    g_bytes += size_t(st.st_size);
  }
}

// Heap bytes in use (small blocks and mapped ones): what a kept handle or
// a kept copy holds in memory, independent of freed pages the heap keeps.
double resident_bytes() {
  struct mallinfo2 m = mallinfo2();
  return double(m.uordblks) + double(m.hblkhd);
}

// The files read whole into memory with plain read calls.
std::vector<std::vector<char>> plain_read() {
  std::vector<std::vector<char>> files;
  for (const char* name : k_loaded) {
      int fd = open((g_dir + "/" + name).c_str(), O_RDONLY);
      struct stat st;
      if (fd < 0 || fstat(fd, &st) != 0) abort();
      files.emplace_back(size_t(st.st_size));
      size_t done = 0;
      while (done < files.back().size()) {
        ssize_t got = read(fd, files.back().data() + done, files.back().size() - done);
        if (got <= 0) abort();
        done += size_t(got);
      }
      close(fd);
    }
  return files;
}

void BM_CreateHandle(benchmark::State& state) {
  for (auto _ : state) {
    zr_geo3_handle* h = nullptr;
    if (zr_geo3_create(g_dir.c_str(), 0x7, &h) != ZR_GEO3_OK) abort();
    zr_geo3_destroy(h);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(g_bytes));
}

void BM_PlainRead(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<std::vector<char>> files = plain_read();
    benchmark::DoNotOptimize(files.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(g_bytes));
}

BENCHMARK(BM_CreateHandle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  write_set();
  // Memory that one kept handle and one kept copy of the files add,
  // measured before the timed runs so that no freed heap is reused.
  double r0 = resident_bytes();
  zr_geo3_handle* kept = nullptr;
  if (zr_geo3_create(g_dir.c_str(), 0x7, &kept) != ZR_GEO3_OK) abort();
  double r1 = resident_bytes();
  std::vector<std::vector<char>> copy = plain_read();
  double r2 = resident_bytes();
  benchmark::Initialize(&argc, argv);
  vqbench::RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  printf("\nHandle creation with flags 0x7 against plain reads of the same %.1f MiB of files:\n",
         double(g_bytes) / (1024.0 * 1024.0));
  vqbench::print_ratio(reporter, "zr_geo3_create, every family", "MiB/s", 1024.0 * 1024.0, "BM_CreateHandle",
                       "BM_PlainRead", "plain read into memory");
  printf("%-34s %12.2f MiB     %-32s %12.2f MiB     ratio %.2f\n", "heap memory of a handle",
         (r1 - r0) / 1048576.0, "the files read into memory", (r2 - r1) / 1048576.0,
         r2 > r1 ? (r1 - r0) / (r2 - r1) : 0.0);
  zr_geo3_destroy(kept);
  std::string cmd = "rm -rf '" + g_dir + "'";
  if (system(cmd.c_str()) != 0) return 1;
  return 0;
}
