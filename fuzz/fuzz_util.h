// Shared set-up of the fuzz targets: a run-time handle on a temporary home.
#ifndef FUZZ_UTIL_H
#define FUZZ_UTIL_H

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tamsel.h"

namespace vqfuzz {

inline vq_session* open_handle() {
  auto dir = std::filesystem::temp_directory_path() / "vqfuzz-home";
  std::filesystem::create_directories(dir);
  std::string home = (dir / "libtamsl98.so").string();
  std::ofstream(home).put('\n');
  vq_session* h = nullptr;
  if (vq_init2(&h, home.c_str(), nullptr) != 0) abort();
  return h;
}

// A knowledge-base root of its own under the temporary directory: the eight
// subdirectories and a "vqx.meta"; its path.
inline std::string make_kb_root(const char* name) {
  auto root = std::filesystem::temp_directory_path() / name;
  for (const char* sub : {"casetab", "chopinfo", "grammar", "locale", "rezizuz", "regexlib",
                          "scheme", "vocab"})
    std::filesystem::create_directories(root / sub);
  std::ofstream(root / "vqx.meta") << "name=Fuzz\ndescription=Contact Information - CI - 2013A\n"
                                      "version=2\n";
  return root.string();
}

// A run-time handle on the home of open_handle and the knowledge base root.
inline vq_session* open_kb_handle(const std::string& root) {
  vq_session* h = open_handle();
  if (vq_mrl_path_set(h, root.c_str()) != 0) abort();
  return h;
}

}  // namespace vqfuzz

#endif  // FUZZ_UTIL_H
