// jellyfish's phonetic C functions (Debian python3-jellyfish), loaded
// through dlopen, as the peer of the phonetic and match-code benchmarks.
#ifndef BENCH_JELLYFISH_H
#define BENCH_JELLYFISH_H

#include <dlfcn.h>
#include <stdlib.h>
#include <wchar.h>

#include <filesystem>
#include <string>

namespace vqbench {

// jellyfish's C functions: Metaphone and Soundex read UTF-8, NYSIIS wide
// characters of a given count; the caller frees each result.
struct Jellyfish {
  static constexpr const char* kDir = "/usr/lib/python3/dist-packages/jellyfish";
  static constexpr const char* kLibDir = "/usr/lib/x86_64-linux-gnu";
  void* lib = nullptr;
  char* (*metaphone)(const char*) = nullptr;
  char* (*soundex)(const char*) = nullptr;
  wchar_t* (*nysiis)(const wchar_t*, int) = nullptr;
  Jellyfish() {
    // The module's Python bindings refer to the interpreter's symbols; the
    // C functions themselves never call into it, so it is only loaded.
    std::string path, python;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(kLibDir, ec)) {
      std::string name = e.path().filename().string();
      if (name.rfind("libpython3", 0) == 0 && name.find(".so.1") != std::string::npos) python = e.path().string();
    }
    if (!python.empty()) dlopen(python.c_str(), RTLD_LAZY | RTLD_GLOBAL);
    for (const auto& e : std::filesystem::directory_iterator(kDir, ec))
      if (e.path().filename().string().rfind("cjellyfish", 0) == 0) path = e.path().string();
    lib = path.empty() ? nullptr : dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!lib) return;
    metaphone = (char* (*)(const char*))dlsym(lib, "metaphone");
    soundex = (char* (*)(const char*))dlsym(lib, "soundex");
    nysiis = (wchar_t* (*)(const wchar_t*, int))dlsym(lib, "nysiis");
  }
  bool ready() const { return metaphone && soundex && nysiis; }
};

inline std::wstring widen(const std::string& s) {
  std::wstring w(s.size() + 1, L'\0');
  size_t n = mbstowcs(w.data(), s.c_str(), w.size());
  if (n == (size_t)-1) return std::wstring(s.begin(), s.end());
  w.resize(n);
  return w;
}

}  // namespace vqbench

#endif  // BENCH_JELLYFISH_H
