// Shared set-up of the fuzz targets: a run-time handle on a temporary home.
#ifndef FUZZ_UTIL_H
#define FUZZ_UTIL_H

#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tamsel.h"
#include "vqi_defn.h"
#include "vqi_library.h"
#include "vqi_locale.h"
#include "vqi_mrl.h"
#include "vqi_xml.h"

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

// A fresh knowledge-base root of its own under the temporary directory
// (what an earlier run left there is removed): the eight subdirectories and
// a "vqx.meta"; its path.
inline std::string make_kb_root(const char* name) {
  auto root = std::filesystem::temp_directory_path() / name;
  std::filesystem::remove_all(root);
  for (const char* sub : {"casetab", "chopinfo", "grammar", "locale", "rezizuz", "regexlib",
                          "scheme", "vocab"})
    std::filesystem::create_directories(root / sub);
  std::ofstream(root / "vqx.meta") << "name=Fuzz\ndescription=Contact Information - CI - 2013A\n"
                                      "version=2\nrevision=1\nbuild=1\ndate=2013\nexpires=2099\n";
  return root.string();
}

// Reads the plain document text (size bytes) and writes it scrambled to
// path, as the knowledge base keeps its files; any failure aborts.
inline void install_scrambled(vq_session* h, const char* text, size_t size,
                              const std::string& path) {
  vq_xml* doc = nullptr;
  if (vqi_xml_read_buffer(h, "seed", text, size, 0, &doc) != 0 || !doc) abort();
  if (vqi_xml_write(h, 0, path.c_str(), VQ_XML_SCRAMBLED | VQ_XML_NAME_COMPLETE, doc) != 0) abort();
  vqx_xml_free(h, doc);
}

// The same for a terminated document text.
inline void install_scrambled(vq_session* h, const char* text, const std::string& path) {
  install_scrambled(h, text, strlen(text), path);
}

// A run-time handle on the home of open_handle and the knowledge base root.
inline vq_session* open_kb_handle(const std::string& root) {
  vq_session* h = open_handle();
  if (vq_mrl_path_set(h, root.c_str()) != 0) abort();
  return h;
}

// A fresh library stub of type, named "fuzz", filled by fill(stub) (0 or a
// failure). On failure unload(stub) empties it and it is freed. The stub
// (the caller empties and frees it the same way), or none.
template <class Fill, class Unload>
vq_library_stub* stub_filled(uint32_t type, Fill fill, Unload unload) {
  vq_library_stub* stub = static_cast<vq_library_stub*>(calloc(1, sizeof *stub));
  if (!stub) abort();
  memcpy(stub->name, "fuzz", 5);
  stub->type = type;
  if (fill(stub) < 0) {
    unload(stub);
    free(stub);
    return nullptr;
  }
  return stub;
}

// Writes doc (freed here) scrambled as the locale file of L1 under root and
// loads L1 with a fresh handle, which loaded(h) then looks at when the load
// went through; the handle is closed.
template <class Loaded>
void locale_file_load(vq_session* writer, const std::string& root, vq_xml* doc, Loaded loaded) {
  const std::string file = root + "/locale/l1.loc.mrl";
  int written = vqi_xml_write(writer, 0, file.c_str(), VQ_XML_SCRAMBLED | VQ_XML_NAME_COMPLETE, doc);
  vqx_xml_free(writer, doc);
  if (written != 0) return;
  vq_session* h = open_kb_handle(root);
  if (vq_mrl_locale_load(h, 800000, 0xFFFFFFFFu) >= 0) loaded(h);
  vq_close(h);
}

// Every library stub's reference count, by library type.
inline std::vector<std::vector<uint32_t>> library_refs(vq_session* h) {
  std::vector<std::vector<uint32_t>> out(VQ_LIB_TYPE_COUNT);
  for (uint32_t t = 0; t < VQ_LIB_TYPE_COUNT; t++) {
    for (uint32_t i = 0;; i++) {
      vq_library_stub* stub = nullptr;
      if (vqi_library_get(h, t, i, &stub) != 0) break;
      out[t].push_back(stub->ref_count);
    }
  }
  return out;
}

// Aborts unless the stubs there were before keep their counts and those
// registered on the way stay with a count of 0.
inline void library_refs_check(vq_session* h, const std::vector<std::vector<uint32_t>>& before) {
  std::vector<std::vector<uint32_t>> after = library_refs(h);
  for (uint32_t t = 0; t < VQ_LIB_TYPE_COUNT; t++)
    for (size_t i = 0; i < after[t].size(); i++)
      if (after[t][i] != (i < before[t].size() ? before[t][i] : 0)) abort();
}

// The number of match definitions of L1 (800000) itself; aborts without
// that locale.
inline uint32_t match_defn_count(vq_session* h) {
  vq_mrl_locale* entry = nullptr;
  uint32_t count = 0;
  vq_defn* own = nullptr;
  if (vqi_locale_entry_find(h, 800000, &entry) != 0) abort();
  vqi_defn_own_list_get(h, VQ_DEFN_MATCH, entry, &own, &count);
  return count;
}

}  // namespace vqfuzz

#endif  // FUZZ_UTIL_H
