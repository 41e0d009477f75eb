// Shared pieces of the engine's benchmarks: a handle on a temporary home, a
// handle on the sample knowledge base, and a document of many records; with
// the rates, ratios and summary rows of bench_report.h.
#ifndef BENCH_UTIL_H
#define BENCH_UTIL_H

#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_report.h"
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

}  // namespace vqbench

#endif  // BENCH_UTIL_H
