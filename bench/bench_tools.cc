// The dictionary tools run as the speller build runs them, through the tool
// runner on in-memory files, against peers run in the same process on the
// same data written to disk: _tsort -u of a 50 MB generated text (several
// run files) against GNU sort -u under LC_ALL=C, and the checking-dictionary
// road (_mkdic -dicnum_aut then _trst -at_l13_at_dir_13) on the American
// English word list against marisa-build. Also prints the lookup rate of
// _isin -a checking.bin -p_string over the same list.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "bench_rates.h"
#include "p_error.h"
#include "p_file.h"
#include "tool_args.h"
#include "vqpm_speller.h"

namespace {

using vqbench::print_ratio;
using vqbench::RateReporter;

const std::vector<std::string>& words() { return vqbench::word_list(); }

// Stores the bytes under that name through p_fopen, where the tools look up their file arguments.
// The peers can't see these files, so write_disk makes real ones for them.
void put(const char* name, const std::string& bytes) {
  vstream* vs = p_fopen(name, "w");
  p_fwrite(bytes.data(), 1, bytes.size(), vs);
  p_fclose(vs);
}

// Returns true only when every byte was taken and the close succeeded. fclose stands first in the
// last test, so the file is closed after a short write too, and a buffered write that fails only
// at the close still counts as a failure.
bool write_disk(const std::string& path, const std::string& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return fclose(f) == 0 && ok;
}

// Runs one tool with the given arguments and hands back its return code; in and out name the files
// for its input and output, or are null. The arguments come by value because argv needs writable
// char pointers, and args must not change once argv points into it.
int run_tool(p_main_fn main, std::vector<std::string> args, const char* in, const char* out) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  // The closing null follows the C convention for argv and is not counted in the argument count,
  // which is taken from args.
  argv.push_back(nullptr);
  // The error stream keeps growing over many runs, so its size before the run marks where this
  // run's messages begin. Only the bytes from there on are printed when the tool fails.
  uint32_t err_at = p_stderr()->file->size;
  int rc = p_run_main(main, (int)args.size(), argv.data(), in, out);
  vstream* e = p_stderr();
  if (rc != 0) fprintf(stderr, "%s: %.*s\n", args[0].c_str(), (int)(e->file->size - err_at), e->file->data + err_at);
  return rc;
}

// 50 MB of lines of 8 to 71 bytes, about a tenth of them repeated.
const std::string& sort_text() {
  // Built on the first call and kept, so both sorts get the same bytes. Both benchmarks call it
  // before their timed loops, which keeps the generation out of the times.
  static std::string text = [] {
    std::string t;
    uint64_t x = 88172645463325252ull;
    // The size is tested before a line is begun, so the text ends with a complete line and passes
    // 50,000,000 bytes by 71 at most.
    while (t.size() < 50u * 1000 * 1000) {
      // A xorshift generator with a fixed start value: every run sorts the same text.
      x ^= x << 13, x ^= x >> 7, x ^= x << 17;
      // When x divides by 10, x % 1000 is one of the 100 values 0, 10, ... 990. With 64 possible
      // lengths, this tenth of the lines has at most 6,400 different forms, which gives -u
      // repeated lines to drop.
      uint64_t v = x % 10 == 0 ? x % 1000 : x;
      size_t n = 8 + (size_t)(x >> 40) % 64;
      // The shift stays below 60 because shifting a 64-bit value by 64 or more is undefined; from
      // the 61st letter on the line repeats its own beginning.
      for (size_t i = 0; i < n; i++) t.push_back((char)('a' + (v >> (i % 60)) % 26));
      t.push_back('\n');
    }
    return t;
  }();
  return text;
}

std::string word_text() {
  std::string list;
  for (const auto& w : words()) list += w + "\n";
  return list;
}

const std::string kDisk = "/tmp/vq_bench_tools";

void BM_TsortUnique(benchmark::State& state) {
  put("sort.in", sort_text());
  for (auto _ : state)
    if (run_tool(_tsort, {"_tsort", "sort.in", "sort.out", "-u"}, nullptr, nullptr) != 0)
      return state.SkipWithError("_tsort failed");
  // Counts the input size for each iteration, not the smaller output, just as the GNU sort
  // benchmark does, so the two rates compare.
  state.SetBytesProcessed(state.iterations() * (int64_t)sort_text().size());
  p_remove("sort.in");
  p_remove("sort.out");
}
// The fixed count and the real time become part of the reported name,
// BM_TsortUnique/iterations:3/real_time. main looks the rate up by that text, so a change here
// needs the same change there.
BENCHMARK(BM_TsortUnique)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_GnuSortUnique(benchmark::State& state) {
  if (!write_disk(kDisk + ".sort", sort_text())) return state.SkipWithError("cannot write the peer's input");
  // LC_ALL=C makes sort compare plain bytes instead of using the collation rules of the user's
  // locale.
  std::string cmd = "LC_ALL=C sort -u " + kDisk + ".sort -o " + kDisk + ".sorted";
  for (auto _ : state)
    if (system(cmd.c_str()) != 0) return state.SkipWithError("sort failed");
  state.SetBytesProcessed(state.iterations() * (int64_t)sort_text().size());
  remove((kDisk + ".sort").c_str());
  remove((kDisk + ".sorted").c_str());
}
// Real time matters here: the sort runs in a child process, whose work does not show in the CPU
// time of this one.
BENCHMARK(BM_GnuSortUnique)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_CheckingRoad(benchmark::State& state) {
  if (words().empty()) return state.SkipWithError("the word list is missing (Debian package wamerican)");
  put("input_checking.txt", word_text());
  for (auto _ : state) {
    // The output of _mkdic goes to newc.a, which _trst then reads as its input to write
    // checking.bin. The || keeps _trst from running when _mkdic has failed.
    if (run_tool(_mkdic, {"_mkdic", "-dicnum_aut", "-f", "input_checking.txt", "-no_num"}, nullptr, "newc.a") != 0 ||
        run_tool(_trst, {"_trst", "-at_l13_at_dir_13"}, "newc.a", "checking.bin") != 0)
      return state.SkipWithError("the tool road failed");
  }
  state.SetItemsProcessed(state.iterations() * (int64_t)words().size());
}
BENCHMARK(BM_CheckingRoad)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MarisaBuild(benchmark::State& state) {
  if (words().empty()) return state.SkipWithError("the word list is missing (Debian package wamerican)");
  // The shell's own lookup tells a missing program apart from a failing one before any file is
  // written.
  if (system("command -v marisa-build > /dev/null") != 0)
    return state.SkipWithError("marisa-build is missing (Debian package marisa)");
  if (!write_disk(kDisk + ".words", word_text())) return state.SkipWithError("cannot write the peer's input");
  std::string cmd = "marisa-build -o " + kDisk + ".marisa " + kDisk + ".words 2> /dev/null";
  for (auto _ : state)
    if (system(cmd.c_str()) != 0) return state.SkipWithError("marisa-build failed");
  state.SetItemsProcessed(state.iterations() * (int64_t)words().size());
  remove((kDisk + ".words").c_str());
  remove((kDisk + ".marisa").c_str());
}
BENCHMARK(BM_MarisaBuild)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_IsinLookup(benchmark::State& state) {
  if (words().empty()) return state.SkipWithError("the word list is missing (Debian package wamerican)");
  // The dictionary is built here again, outside the timed loop, so this benchmark also works when
  // a filter leaves out BM_CheckingRoad.
  put("input_checking.txt", word_text());
  run_tool(_mkdic, {"_mkdic", "-dicnum_aut", "-f", "input_checking.txt", "-no_num"}, nullptr, "newc.a");
  run_tool(_trst, {"_trst", "-at_l13_at_dir_13"}, "newc.a", "checking.bin");
  for (auto _ : state)
    if (run_tool(_isin, {"_isin", "-a", "checking.bin", "-p_string"}, "input_checking.txt", "isin.out") != 0)
      return state.SkipWithError("_isin failed");
  // The lines looked up are the same list the dictionary is made from, one lookup per word, so
  // this is the rate for stored words and not for unknown ones.
  state.SetItemsProcessed(state.iterations() * (int64_t)words().size());
}
BENCHMARK(BM_IsinLookup)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Has to come before the benchmarks, since they use the tool runner and its in-memory files from
  // their first line.
  vqpm_speller_subsystem_init();
  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  print_ratio(reporter, "_tsort -u, 50 MB", "MB/s", 1e6, "BM_TsortUnique/iterations:3/real_time",
              "BM_GnuSortUnique/iterations:3/real_time", "sort -u (LC_ALL=C)");
  print_ratio(reporter, "_mkdic + _trst road, words", "k/s", 1e3, "BM_CheckingRoad/real_time", "BM_MarisaBuild/real_time",
              "marisa-build");
  // The rate is absent when the benchmark was filtered out or skipped, so it is searched for and
  // the line is left out if not found.
  auto isin = reporter.rates.find("BM_IsinLookup/real_time");
  if (isin != reporter.rates.end()) printf("%-34s %12.1f k lines/s\n", "_isin -a checking.bin -p_string", isin->second / 1e3);
  vqpm_speller_subsystem_free();
  return 0;
}
