// Test fixture of the definitions-store tests: the locale fixture's
// knowledge base with one of the definition sets of testdata/defn/
// installed (every plain document of the set written scrambled into the
// root's "locale" directory as "<name>.mrl") and the library files the
// definitions name, plus small helpers to reach definitions.
#ifndef DEFN_FIXTURE_H
#define DEFN_FIXTURE_H

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "locale_fixture.h"
#include "vqi_defn.h"
#include "vqi_locale.h"

namespace vqtest {

// Locale codes of the sets.
constexpr int32_t kL1 = 800000, kEN = 29000, kENUSA = 29840;
constexpr uint32_t kNone = 0xFFFFFFFFu;

class DefnKb : public LocaleKb {
 protected:
  // Installs every document of testdata/defn/<set>/, an empty vocabulary
  // file "name_words" (registered by name, never loaded) and the grammar
  // "name_grammar" of testdata/defn/grammar/. The named
  // references of a locale document are read with its flags (the name
  // complete) while it is installed, so plain copies of every document stand
  // under their bare names meanwhile.
  void install_defns(const std::string& set) {
    namespace fs = std::filesystem;
    std::vector<std::pair<std::string, std::string>> files;  // source, bare name
    for (const auto& item : fs::directory_iterator(testdata("defn/" + set))) {
      if (item.path().extension() != ".xml") continue;
      std::string file = item.path().filename().string();
      files.emplace_back(item.path().string(), file.substr(0, file.size() - 4));
    }
    install_locales(h_, root_, files);
    dir_.write("kb/vocab/name_words.tmv", "");
    install_file(testdata("defn/grammar/name_grammar.xml"), root_ + "/grammar/name_grammar.mrl");
  }

  // The definition (type, index) of the handle's current locale, or none.
  static vq_defn* defn(vq_session* h, uint32_t type, uint32_t index) {
    vq_defn* d = nullptr;
    return vqi_defn_get(h, type, index, &d) == 0 ? d : nullptr;
  }
  // The index of a definition by name in the current locale, flags 2
  // (found usable or not); -1 when the search fails.
  static uint32_t find(vq_session* h, uint32_t type, const char* name,
                       uint32_t flags = VQ_DEFN_FIND_ANY) {
    uint32_t index = kNone;
    return vqi_defn_index_get_by_name(h, type, name, flags, &index) >= 0 ? index : kNone;
  }
  // The definition of that name in the current locale, or none.
  static vq_defn* named(vq_session* h, uint32_t type, const char* name) {
    uint32_t index = find(h, type, name);
    return index == kNone ? nullptr : defn(h, type, index);
  }
  // The names of the definitions of a type in the current locale of a
  // run-time handle, in index order, joined by "|".
  static std::string names(vq_session* h, uint32_t type) {
    uint32_t count = 0;
    if (vqi_defn_count_get(h, type, &count) != 0) return "?";
    std::string out;
    for (uint32_t i = 0; i < count; i++) {
      vq_defn* d = defn(h, type, i);
      if (i) out += "|";
      out += d ? d->name : "?";
    }
    return out;
  }
};

// The "store" set installed, with the empty library files the edit tests
// name (a second vocabulary, two regex libraries, two schemes), and the
// handles they work on.
class EditKb : public DefnKb {
 protected:
  void SetUp() override {
    DefnKb::SetUp();
    install_defns("store");
    for (const char* f : {"kb/vocab/other_words.tmv", "kb/regexlib/rx_a.mrl", "kb/regexlib/rx_b.mrl",
                          "kb/scheme/sc_a.mrl", "kb/scheme/sc_b.mrl"})
      dir_.write(f, "");
  }
  // An edit handle with the locale of code loaded and current.
  vq_session* editor(Session& s, int32_t code = kEN) {
    vq_session* e = edit(s);
    int rc = vq_mrl_locale_load(e, code, VQ_LOCALE_LOAD_ALL);
    EXPECT_TRUE(rc == 0 || rc == VQ_W_PARTLY_LOADED) << rc << " " << errors(e);
    return e;
  }
  // A run-time handle on the same knowledge base with the locale loaded.
  vq_session* reader(Session& s, int32_t code = kEN) {
    EXPECT_EQ(0, vq_init2(s.out(), home_.c_str(), root_.c_str()));
    int rc = vq_mrl_locale_load(s, code, VQ_LOCALE_LOAD_ALL);
    EXPECT_TRUE(rc == 0 || rc == VQ_W_PARTLY_LOADED) << rc << " " << errors(s);
    return s.get();
  }
  // The own count of a type in the current locale.
  static uint32_t own_count(vq_session* h, uint32_t type) {
    vq_mrl_locale* entry = nullptr;
    uint32_t count = 0;
    vq_defn* own = nullptr;
    if (vqi_locale_current_get(h, &entry) != 0) return 9999;
    if (vqi_defn_own_list_get(h, type, entry, &own, &count) != 0) return 9999;
    return count;
  }
};

}  // namespace vqtest

#endif  // DEFN_FIXTURE_H
