// The test knowledge base of language-guess definitions: locale L1 with
// the definitions of testdata/lang/l1.loc.xml, the training schemes and
// regex libraries beside it, written scrambled; a run-time handle h_ with
// L1 loaded and an edit handle made on demand.
#ifndef LANG_FIXTURE_H
#define LANG_FIXTURE_H

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "defn_fixture.h"
#include "tamsel.h"
#include "vqi_lang.h"

namespace ltest {

using vqtest::kL1;
using vqtest::kNone;

class LangKb : public vqtest::DefnKb {
 protected:
  void SetUp() override {
    DefnKb::SetUp();
    namespace fs = std::filesystem;
    for (const auto& item : fs::directory_iterator(vqtest::testdata("lang"))) {
      std::string file = item.path().filename().string();
      if (item.path().extension() != ".xml") continue;
      std::string bare = file.substr(0, file.size() - 4);
      std::string folder = file.find(".sch.") != std::string::npos ? "scheme"
                           : file.rfind("rx_", 0) == 0             ? "regexlib"
                                                                   : "locale";
      install_file(item.path().string(), root_ + "/" + folder + "/" + bare + ".mrl");
    }
    int rc = vq_mrl_locale_load(h_, kL1, VQ_LOCALE_LOAD_ALL);
    ASSERT_TRUE(rc == 0 || rc == VQ_W_PARTLY_LOADED) << rc << " " << errors(h_);
    ASSERT_EQ(0, vq_locale_set(h_, kL1));
  }
  vq_session* editor(vqtest::Session& s) {
    vq_session* e = edit(s);
    int rc = vq_mrl_locale_load(e, kL1, VQ_LOCALE_LOAD_ALL);
    EXPECT_TRUE(rc == 0 || rc == VQ_W_PARTLY_LOADED) << rc << " " << errors(e);
    EXPECT_EQ(0, vq_locale_set(e, kL1));
    return e;
  }
  static vq_defn* lang(vq_session* h, const char* name) {
    return named(h, VQ_DEFN_LANG_GUESS, name);
  }
  static vq_lang_defn_part* part(vq_session* h, const char* name) {
    return vqi_lang_defn_part_of(lang(h, name));
  }
  static uint32_t index_of(vq_session* h, const char* name) {
    return find(h, VQ_DEFN_LANG_GUESS, name);
  }
};

}  // namespace ltest

#endif  // LANG_FIXTURE_H
