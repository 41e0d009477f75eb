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

}  // namespace vqfuzz

#endif  // FUZZ_UTIL_H
