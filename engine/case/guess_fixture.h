// The test knowledge base of locale guesses, built in a temporary root
// from testdata/guess/ (written scrambled with the engine's writer): the
// chain L1 -> EN -> ENUSA and ENCAN with their language-guess and
// locale-guess definitions, the regex libraries gs_digits, gs_lower and
// gs_upper, the vocabularies gs_words and gs_more (compiled) and the
// grammar gs_grammar; a run-time handle h_ with all four locales loaded
// and L1 current, and an edit handle made on demand.
#ifndef GUESS_FIXTURE_H
#define GUESS_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tamsel.h"
#include "vq_test_env.h"
#include "vqi_defn.h"
#include "vqi_guess.h"

namespace gtest_guess {

constexpr int32_t kL1 = 800000, kEN = 29000, kUS = 29840, kCA = 29124;
constexpr int32_t kNone = -1;

// One guess: result code, guessed locale (kNone when none) and score.
struct Guessed {
  int rc = 0;
  int32_t locale = 777;
};

inline void install_kb(vqtest::TempDir& dir, const std::string& root) {
  vqtest::EnvGuard exec("VQEXEC_HOME", dir.path().c_str());
  vqtest::Session edit;
  ASSERT_EQ(0, vq_init_edit_mode(edit.out(), root.c_str()));
  auto put = [&](const std::string& source, const std::string& target) {
    ASSERT_EQ(0, vqtest::install_scrambled(edit, vqtest::testdata("guess/" + source), target));
  };
  for (const char* rx : {"gs_digits", "gs_lower", "gs_upper"})
    put(std::string(rx) + ".xml", root + "/regexlib/" + rx + ".mrl");
  put("gs_grammar.xml", root + "/grammar/gs_grammar.mrl");
  for (const char* v : {"gs_words", "gs_more"}) {
    put(std::string(v) + ".xml", root + "/vocab/" + v + ".mrl");
    std::string compiled = root + "/vocab/" + v + ".mrv";
    ASSERT_EQ(0, vq_vocab_file_convert(edit, 0, v, compiled.c_str())) << vqtest::error_texts(edit);
  }
  for (const char* l : {"l1.loc", "en.loc", "enusa.loc", "encan.loc"})
    put(std::string(l) + ".xml", root + "/locale/" + l + ".mrl");
}

class GuessKb : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = vqtest::make_root(dir_);
    home_ = dir_.write("bin/libtamsl98.so", "");
    install_kb(dir_, root_);
    if (HasFatalFailure()) return;
    ASSERT_EQ(0, vq_init2(h_.out(), home_.c_str(), root_.c_str()));
    load(h_);
  }
  // Loads the four locales into h with L1 current.
  static void load(vq_session* h) {
    for (int32_t code : {kUS, kCA})
      ASSERT_GE(vq_mrl_locale_load(h, (uint32_t)code, 0xFFFFFFFFu), 0) << vqtest::error_texts(h);
    ASSERT_EQ(0, vq_locale_set(h, kL1));
  }
  vq_session* editor(vqtest::Session& s) {
    vqtest::EnvGuard exec("VQEXEC_HOME", dir_.path().c_str());
    EXPECT_EQ(0, vq_init_edit_mode(s.out(), root_.c_str()));
    load(s.get());
    return s.get();
  }

  static Guessed guess(vq_session* h, const char* name, const char* text,
                       std::vector<int32_t> locales, vq_guess_info* info = nullptr,
                       const uint32_t* min_scores = nullptr) {
    Guessed g;
    g.rc = vq_guess_locale_with_info_nonsurfaced(h, name, text, locales.data(),
                                                 const_cast<uint32_t*>(min_scores),
                                                 (uint32_t)locales.size(), &g.locale, info);
    return g;
  }
  // The score of text for one locale (-1 when the call fails).
  static int32_t score(vq_session* h, const char* name, const char* text, int32_t locale) {
    int32_t s = -1;
    return vq_guess_locale_score_nonsurfaced(h, name, text, locale, &s) == 0 ? s : -1;
  }
  // The definition record of that name in the locale of code, or none.
  static vq_defn* record(vq_session* h, const char* name, int32_t code) {
    uint32_t index = 0xFFFFFFFFu;
    if (vqi_defn_index_get_by_name_and_locale(h, VQ_DEFN_LOCALE_GUESS, name, code,
                                              VQ_DEFN_FIND_ANY, &index) < 0)
      return nullptr;
    vq_defn* d = nullptr;
    return vqi_defn_get_by_locale(h, VQ_DEFN_LOCALE_GUESS, code, index, &d, nullptr) == 0 ? d
                                                                                         : nullptr;
  }
  static vq_guess_defn_part* part(vq_session* h, const char* name, int32_t code = kL1) {
    return vqi_guess_defn_part_of(record(h, name, code));
  }

  vqtest::TempDir dir_;
  std::string root_;
  std::string home_;
  vqtest::Session h_;
};

// An info object freed with the test.
struct Info {
  vq_session* h;
  vq_guess_info* info = nullptr;
  explicit Info(vq_session* handle) : h(handle) { EXPECT_EQ(0, vq_guess_info_init(h, &info)); }
  ~Info() { vq_guess_info_free(h, info); }
  operator vq_guess_info*() const { return info; }
};

}  // namespace gtest_guess

#endif  // GUESS_FIXTURE_H
