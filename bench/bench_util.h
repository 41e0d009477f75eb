// Shared pieces of the benchmarks: a handle on a temporary home, a handle
// on the sample knowledge base, and a document of many records.
#ifndef BENCH_UTIL_H
#define BENCH_UTIL_H

#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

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

}  // namespace vqbench

#endif  // BENCH_UTIL_H
