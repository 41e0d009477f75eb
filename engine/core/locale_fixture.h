// Test fixture of the locale tests: a knowledge base in a temporary root
// into which a test installs "Locale Settings" documents of
// testdata/locale/, scrambled with the engine's own writer as the engine
// keeps them ("<name>.mrl", or "<name>.tmd" for a locale stored only in the
// plain knowledge-base kind, whose content is scrambled all the same), and
// the handles on that knowledge base.
#ifndef LOCALE_FIXTURE_H
#define LOCALE_FIXTURE_H

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "vq_test_env.h"
#include "vqi_locale.h"
#include "vqi_mrl.h"
#include "vqi_xml.h"

namespace vqtest {

class LocaleKb : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = make_root(dir_);
    home_ = dir_.write("bin/libtamsl98.so", "");
    ASSERT_EQ(0, vq_init2(h_.out(), home_.c_str(), root_.c_str()));
  }

  // Writes testdata/locale/<set>/<file>.xml scrambled into the root's
  // "locale" directory as <file>.mrl, or as <file>.tmd.
  void install(const std::string& set, const std::string& file, bool as_tmd = false) {
    install_into(root_, set, file, as_tmd);
  }
  void install_into(const std::string& root, const std::string& set, const std::string& file,
                    bool as_tmd = false) {
    install_file(testdata("locale/" + set + "/" + file + ".xml"),
                 root + "/locale/" + file + (as_tmd ? ".tmd" : ".mrl"));
  }
  // Reads the plain document at source and writes it scrambled to target.
  void install_file(const std::string& source, const std::string& target) {
    vqtest::install_scrambled(h_, source, target);
  }
  void install_set(const std::string& set, std::initializer_list<const char*> files) {
    for (const char* f : files) install(set, f);
  }
  // The English chain: L1, EN, ENUSA and ENCAN.
  void install_english() { install_set("english", {"l1.loc", "en.loc", "enusa.loc", "encan.loc"}); }

  // An edit handle on the same knowledge base.
  vq_session* edit(Session& s) {
    EnvGuard exec("VQEXEC_HOME", dir_.path().c_str());
    EXPECT_EQ(0, vq_init_edit_mode(s.out(), root_.c_str()));
    return s.get();
  }

  // The live entry of a code in the handle's knowledge base, or none.
  static const vq_mrl_locale* entry(vq_session* h, int32_t code) {
    int32_t index = vqi_locale_entry_index_of(h, code);
    return index < 0 ? nullptr : &h->mrl->locales[index];
  }
  // The codes of the live entries with their load and explicit counts, as
  // "code:loads/explicit" in table order.
  static std::string counts(vq_session* h) {
    std::string out;
    for (uint32_t i = 0; i < h->mrl->locale_count; i++) {
      const vq_mrl_locale& e = h->mrl->locales[i];
      if (e.code == -1) continue;
      if (!out.empty()) out += " ";
      out += std::to_string(e.code) + ":" + std::to_string(e.load_count) + "/" +
             std::to_string(e.explicit_count);
    }
    return out;
  }
  static int32_t current(vq_session* h) {
    int32_t code = 12345;
    vq_locale_get(h, &code);
    return code;
  }
  static std::string errors(vq_session* h) { return error_texts(h); }

  TempDir dir_;
  std::string root_;
  std::string home_;
  Session h_;
};

}  // namespace vqtest

#endif  // LOCALE_FIXTURE_H
