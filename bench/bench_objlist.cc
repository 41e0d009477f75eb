// Listing a data-service tree of 10 000 files in 100 directories with
// obj_list, against a bare recursive directory walk over the same tree that
// only collects the paths. The ratio (listing / walk) is printed at the end.
#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "objlist.h"

namespace {

std::string g_root;

const std::string& tree() {
  if (!g_root.empty()) return g_root;
  g_root = (std::filesystem::temp_directory_path() / "vqbench_objlist/").string();
  std::filesystem::remove_all(g_root);
  for (int d = 0; d < 100; d++) {
    std::string dir = g_root + "dir" + std::to_string(d) + "/";
    std::filesystem::create_directories(dir);
    for (int f = 0; f < 100; f++) std::ofstream(dir + "service " + std::to_string(f) + ".ddf") << "x";
  }
  return g_root;
}

void walk(const std::string& dir, std::vector<std::string>* out) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return;
  while (struct dirent* e = readdir(d)) {
    if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
    std::string path = dir + e->d_name;
    if (e->d_type == DT_DIR)
      walk(path + "/", out);
    else
      out->push_back(path);
  }
  closedir(d);
}

int list_once(zns_core* core) {
  obj_list_request request{0, nullptr};
  obj_list_result result{};
  if (obj_list(core, result_alloc_heap(), nullptr, 1, &request, &result) != 0) abort();
  int n = result.count;
  for (int i = 0; i < n; i++) free(result.names[i]);
  free(result.names);
  return n;
}

zns_core* core() {
  static zns_core* c = [] {
    zns_core* z = static_cast<zns_core*>(calloc(1, sizeof(zns_core)));
    snprintf(z->data_svc_dir, sizeof z->data_svc_dir, "%s", tree().c_str());
    return z;
  }();
  return c;
}

void BM_ObjList(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(list_once(core()));
}
BENCHMARK(BM_ObjList)->Unit(benchmark::kMillisecond);

void BM_BareWalk(benchmark::State& state) {
  const std::string& root = tree();
  for (auto _ : state) {
    std::vector<std::string> paths;
    walk(root, &paths);
    benchmark::DoNotOptimize(paths.size());
  }
}
BENCHMARK(BM_BareWalk)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  double list = vqbench::seconds_per_run([] { list_once(core()); }, 20);
  double bare = vqbench::seconds_per_run(
      [] {
        std::vector<std::string> paths;
        walk(tree(), &paths);
      },
      20);
  printf("obj_list of 10000 files: %.2f ms; bare walk: %.2f ms; ratio %.2f\n", list * 1e3,
         bare * 1e3, list / bare);
  std::filesystem::remove_all(g_root);
  benchmark::Shutdown();
  return 0;
}
