// Match definitions between two knowledge bases: the copy of the sample
// "Name" from one copy of the sample knowledge base into another (each
// copy unloaded again, so that its name is free for the next), and the
// comparison of the definition of both. Baseline in the same run, the
// floor of a copy: the same definition written into a document with
// vq_match_defn_write and read back through the document calls (every
// document's type, name, record count and children).
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench_util.h"

namespace {

constexpr int32_t kENUSA = 29840;

struct Pair {
  vq_session* src = nullptr;
  vq_session* dst = nullptr;
  uint32_t name = 0;      // the sample "Name" in src
  uint32_t dst_name = 0;  // and in dst
};

// An edit handle on a private copy (named sub) of the sample knowledge base.
vq_session* copy_of_sample(const std::filesystem::path& dir, const char* sub) {
  std::filesystem::remove_all(dir / sub);
  std::filesystem::copy(vqbench::sample_kb_root(), dir / sub,
                        std::filesystem::copy_options::recursive);
  vq_session* h = nullptr;
  int rc = vq_init_edit_mode(&h, (dir / sub).c_str());
  if (rc == 0 && (rc = vq_mrl_locale_load(h, kENUSA, 0xFFFFFFFFu)) > 0) rc = 0;
  if (rc != 0) {
    fprintf(stderr, "the sample knowledge base does not open for editing: %d\n", rc);
    abort();
  }
  return h;
}

Pair& pair() {
  static Pair p;
  if (p.src) return p;
  auto dir = vqbench::temp_dir("vqbench-match-zmei");
  std::filesystem::create_directories(dir / "bin");
  std::ofstream((dir / "bin" / "libtamsl98.so").string()).put('\n');
  setenv("VQEXEC_HOME", dir.c_str(), 1);
  p.src = copy_of_sample(dir, "src");
  p.dst = copy_of_sample(dir, "dst");
  if (vq_match_defn_index_get_by_name(p.src, "Name", &p.name) != 0 ||
      vq_match_defn_index_get_by_name(p.dst, "Name", &p.dst_name) != 0)
    abort();
  return p;
}

void check(int rc, const char* what) {
  if (rc < 0) {
    fprintf(stderr, "%s failed: %d\n", what, rc);
    abort();
  }
}

void copy_once(Pair& p) {
  uint32_t at = 0;
  check(vq_match_defn_zmei_copy(p.dst, p.src, p.name, "enusa.loc", "Name Copy", nullptr, 0, &at),
        "the copy");
  check(vq_match_defn_unload(p.dst, at), "the unload");
}

void compare_once(Pair& p) {
  uint32_t result = 0;
  check(vq_match_defn_zmei_compare(p.dst, p.src, p.dst_name, p.name, nullptr, 0, &result),
        "the compare");
  benchmark::DoNotOptimize(result);
}

// Reads every document of the tree under doc back through the document
// calls: its type, its "Name", its record count, then its children.
uint32_t read_back(vq_session* h, vq_xml* doc) {
  char text[VQ_NAME_TEXT_SIZE];
  uint32_t n = 0, children = 0;
  check(vq_xml_type_get(h, doc, text), "the type");
  (void)vq_xml_getprop(h, doc, "Name", text);
  check(vq_xml_data_length_get(h, doc, &n), "the records");
  check(vq_xml_ref_count_get(h, doc, &children), "the children");
  for (uint32_t i = 0; i < children; i++) {
    vq_xml* child = nullptr;
    if (vq_xml_child_get(h, doc, i, &child) == 0 && child) n += read_back(h, child);
  }
  return n;
}

void write_read_once(Pair& p) {
  vq_xml* doc = nullptr;
  check(vq_xml_create(p.src, "Locale Settings", "7.0", &doc), "the document");
  check(vq_match_defn_write(p.src, doc, p.name), "the write");
  benchmark::DoNotOptimize(read_back(p.src, doc));
  vq_xml_free(p.src, doc);
}

void BM_ZmeiCopy(benchmark::State& state) {
  Pair& p = pair();
  for (auto _ : state) copy_once(p);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ZmeiCopy)->Unit(benchmark::kMicrosecond)->Iterations(2000);

void BM_ZmeiCompare(benchmark::State& state) {
  Pair& p = pair();
  for (auto _ : state) compare_once(p);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ZmeiCompare)->Unit(benchmark::kMicrosecond);

void BM_WriteAndReadBackBaseline(benchmark::State& state) {
  Pair& p = pair();
  for (auto _ : state) write_read_once(p);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteAndReadBackBaseline)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  Pair& p = pair();
  const size_t n = 200;
  auto copies = [&] { for (size_t i = 0; i < n; i++) copy_once(p); };
  auto compares = [&] { for (size_t i = 0; i < n; i++) compare_once(p); };
  auto floor = [&] { for (size_t i = 0; i < n; i++) write_read_once(p); };
  vqbench::report("match definition copy between knowledge bases",
                  vqbench::compare_rates(copies, floor, n), "write and read back", 0);
  vqbench::report("match definition compare between knowledge bases",
                  vqbench::compare_rates(compares, floor, n), "write and read back", 0);
  vq_close(p.dst);
  vq_close(p.src);
  vqbench::print_peak_rss("bench_match_zmei");
  return 0;
}
