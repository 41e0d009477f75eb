// Shared pieces of the benchmarks: a handle on a temporary home, a handle
// on the sample knowledge base, and a document of many records.
#ifndef BENCH_UTIL_H
#define BENCH_UTIL_H

#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tamsel.h"
#include "vqi_xml.h"

namespace vqbench {

// A temporary directory of that name, made when missing.
inline std::filesystem::path temp_dir(const char* dir_name) {
  auto dir = std::filesystem::temp_directory_path() / dir_name;
  std::filesystem::create_directories(dir);
  return dir;
}

// Opens a run-time handle whose home is a temporary directory of that name.
inline vq_session* open_handle(const char* dir_name) {
  std::string home = (temp_dir(dir_name) / "libtamsl98.so").string();
  std::ofstream(home).put('\n');
  vq_session* h = nullptr;
  if (vq_init2(&h, home.c_str(), nullptr) != 0) abort();
  return h;
}

// The sample knowledge base the build makes in <build>/samples/kb, beside
// the benchmark's own folder; VQ_BENCH_KB names another root.
inline std::string sample_kb_root() {
  if (const char* given = getenv("VQ_BENCH_KB")) return given;
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return (exe.parent_path().parent_path() / "samples" / "kb").string();
}

// An edit-mode handle on a fresh knowledge base of that name in the
// temporary directory, for benchmarks that make their libraries through the
// public calls; its strings are UTF-8.
inline vq_session* edit_handle(const char* dir_name) {
  auto dir = temp_dir(dir_name);
  for (const char* sub : {"casetab", "chopinfo", "grammar", "locale", "rezizuz", "regexlib",
                          "scheme", "vocab"})
    std::filesystem::create_directories(dir / "kb" / sub);
  std::filesystem::create_directories(dir / "bin");
  std::ofstream((dir / "bin" / "libtamsl98.so").string()).put('\n');
  std::filesystem::copy_file(std::filesystem::path(sample_kb_root()) / "vqx.meta", dir / "kb" / "vqx.meta",
                             std::filesystem::copy_options::overwrite_existing);
  setenv("VQEXEC_HOME", dir.c_str(), 1);
  vq_session* h = nullptr;
  if (vq_init_edit_mode(&h, (dir / "kb").c_str()) != 0) {
    fprintf(stderr, "no edit handle on %s\n", (dir / "kb").c_str());
    abort();
  }
  vq_session_encoding_set(h, 13 /* UTF-8 */);
  return h;
}

// One run-time handle per process on the sample knowledge base with
// English (United States) loaded; the benchmark ends when it does not open.
inline vq_session* sample_kb_handle(const char* dir_name) {
  static vq_session* h = nullptr;
  if (h) return h;
  std::string home = (temp_dir(dir_name) / "libtamsl98.so").string();
  std::ofstream(home).put('\n');
  std::string root = sample_kb_root();
  if (vq_init2(&h, home.c_str(), root.c_str()) < 0 || vq_mrl_locale_load(h, 29840, 0xFFFFFFFFu) < 0) {
    fprintf(stderr, "the sample knowledge base %s does not open\n", root.c_str());
    abort();
  }
  return h;
}

// A document of `records` records with a string and an int column.
inline vq_xml* make_document(vq_session* h, int records) {
  vq_xml* doc = nullptr;
  if (vqi_xml_create(h, "Vocabulary", "9.8", &doc) != 0) abort();
  vqi_xml_addprop(h, doc, "Name", "Benchmark vocabulary");
  vqi_xml_addcol(h, doc, "Word", VQ_XML_TYPE_STRING);
  vqi_xml_addcol(h, doc, "Weight", VQ_XML_TYPE_INT);
  vq_xml_field fields[2] = {};
  fields[0].type = VQ_XML_TYPE_STRING;
  fields[1].type = VQ_XML_TYPE_INT;
  for (int i = 0; i < records; i++) {
    std::string key = "key " + std::to_string(i * 7919 % records);
    std::string word = "word & <text> number " + std::to_string(i);
    fields[0].text = word.data();
    fields[1].number = i;
    if (vqi_xml_addrec(h, doc, key.c_str(), "a value", fields) != 0) abort();
  }
  return doc;
}

// The words of Debian's American English list (wamerican), every step-th
// one from the first, at most count; empty when the list is not installed.
inline std::vector<std::string> dictionary_words(size_t count, size_t step = 1) {
  std::vector<std::string> words;
  std::ifstream f("/usr/share/dict/american-english");
  std::string line;
  for (size_t i = 0; words.size() < count && std::getline(f, line); i++)
    if (i % step == 0 && !line.empty()) words.push_back(line);
  return words;
}

// Items per second of one call of work over items items.
template <class Work>
double rate_of(Work&& work, size_t items) {
  auto start = std::chrono::steady_clock::now();
  work();
  std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return took.count() > 0 ? (double)items / took.count() : 0;
}

// The median of the rates.
inline double median(std::vector<double> rates) {
  if (rates.empty()) return 0;
  std::sort(rates.begin(), rates.end());
  return rates[rates.size() / 2];
}

// The engine's and the peer's rates over the same items, measured in turns
// (engine, peer, engine, ...) so that the load of the machine falls on both
// alike; each is the median of its rounds.
struct Comparison {
  double engine = 0, peer = 0;
  double ratio() const { return peer > 0 ? engine / peer : 0; }
};
template <class Engine, class Peer>
Comparison compare_rates(Engine&& engine, Peer&& peer, size_t items, int rounds = 5) {
  std::vector<double> e, p;
  engine();  // warm both up once
  peer();
  for (int i = 0; i < rounds; i++) {
    e.push_back(rate_of(engine, items));
    p.push_back(rate_of(peer, items));
  }
  return {median(e), median(p)};
}

// Peak resident memory of this process in MiB.
inline double peak_rss_mib() {
  struct rusage usage = {};
  getrusage(RUSAGE_SELF, &usage);
  return (double)usage.ru_maxrss / 1024.0;
}

// Prints the peak resident memory of the program, as its last line.
inline void print_peak_rss(const char* program) {
  printf("%s: peak resident memory %.1f MiB\n", program, peak_rss_mib());
  fflush(stdout);
}

// Prints one comparison and adds it to the summary file that VQ_BENCH_SUMMARY
// names (make bench prints that file as one table at the end). goal is the
// smallest ratio aimed at; none when 0.
inline void report(const char* operation, const Comparison& c, const char* peer, double goal) {
  char aim[32] = "-";
  if (goal > 0) snprintf(aim, sizeof aim, "%.2fx", goal);
  printf("%-44s engine %12.0f/s  %-28s %12.0f/s  ratio %.2fx (goal %s)\n", operation, c.engine,
         peer, c.peer, c.ratio(), aim);
  fflush(stdout);
  const char* summary = getenv("VQ_BENCH_SUMMARY");
  if (!summary || !summary[0]) return;
  std::ofstream f(summary, std::ios::app);
  char line[512];
  snprintf(line, sizeof line, "%s\t%.0f\t%s\t%.0f\t%.2fx\t%s\n", operation, c.engine, peer,
           c.peer, c.ratio(), aim);
  f << line;
}

// The main of a benchmark program that ends with a summary: the registered
// benchmarks, then summary(), then the peak memory line.
inline int run_with_summary(int argc, char** argv, void (*summary)(), const char* program) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  summary();
  print_peak_rss(program);
  return 0;
}

}  // namespace vqbench

#endif  // BENCH_UTIL_H
