// Test fixture of the gender tests: a knowledge base in a temporary root
// built from testdata/gender/ (locale L1 with the data types Name and
// Four, the parse definitions Name, Four and Broken, the gender
// definitions, the grammar gdr_names, the vocabularies compiled with the
// engine's convert call, the regex libraries gdr_a and gdr_tidy and the
// chopper tabled of testdata/chop), a run-time handle on it with L1 loaded, and helpers that determine genders
// and look at definition records.
#ifndef GENDER_FIXTURE_H
#define GENDER_FIXTURE_H

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tamsel.h"
#include "vq_test_env.h"
#include "vqi_defn.h"
#include "vqi_gender.h"

namespace gtest_gender {

constexpr int32_t kL1 = 800000;

inline const std::vector<std::string>& vocabularies() {
  static const std::vector<std::string> names = {"gdr_words", "gdr_given", "gdr_other",
                                                 "gdr_extra", "gdr_fuzzy"};
  return names;
}

// Builds the knowledge base at root (documents scrambled with the engine's
// writer): the libraries of testdata/gender, and the locale documents of
// testdata/<folder> with the vocabularies there ("second" adds
// gdr_firsts).
inline void install_kb(vqtest::TempDir& dir, const std::string& root,
                       const std::string& folder = "gender") {
  vqtest::EnvGuard exec("VQEXEC_HOME", dir.path().c_str());
  vqtest::Session edit;
  ASSERT_EQ(0, vq_init_edit_mode(edit.out(), root.c_str()));
  ASSERT_EQ(0, vq_session_encoding_set(edit, 13));
  auto put = [&](const std::string& source, const std::string& target) {
    vqtest::install_scrambled(edit, vqtest::testdata("gender/" + source), target);
  };
  put("gdr_names.xml", root + "/grammar/gdr_names.mrl");
  put("gdr_a.xml", root + "/regexlib/gdr_a.mrl");
  put("gdr_tidy.xml", root + "/regexlib/gdr_tidy.mrl");
  vqtest::install_scrambled(edit, vqtest::testdata("chop/tabled.xml"), root + "/chopinfo/tabled.mrl");
  std::vector<std::string> vocabs = vocabularies();
  if (folder != "gender") {
    vqtest::install_scrambled(edit, vqtest::testdata(folder + "/gdr_firsts.xml"),
                              root + "/vocab/gdr_firsts.mrl");
    vocabs.push_back("gdr_firsts");
  }
  for (const std::string& v : vocabs) {
    if (v != "gdr_firsts") put(v + ".xml", root + "/vocab/" + v + ".mrl");
    std::string compiled = root + "/vocab/" + v + ".mrv";
    ASSERT_EQ(0, vq_vocab_file_convert(edit, 0, v.c_str(), compiled.c_str()))
        << vqtest::error_texts(edit);
  }
  vqtest::install_locales(edit, root, vqtest::locale_sources(folder));
}

// One determination: result code and gender.
struct Determined {
  int rc = 0;
  std::string gender;
};

class GenderKb : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = vqtest::make_root(dir_);
    home_ = dir_.write("bin/libtamsl98.so", "");
    install_kb(dir_, root_);
    if (HasFatalFailure()) return;
    ASSERT_EQ(0, vq_init2(h_.out(), home_.c_str(), root_.c_str()));
    ASSERT_EQ(0, vq_session_encoding_set(h_, 13));
    ASSERT_GE(vq_mrl_locale_load(h_, kL1, 0xFFFFFFFFu), 0) << vqtest::error_texts(h_);
    load_errors_ = vqtest::error_texts(h_);
  }

  // An edit handle on the same knowledge base with L1 current.
  void edit_open(vqtest::Session& e) {
    vqtest::EnvGuard exec("VQEXEC_HOME", dir_.path().c_str());
    ASSERT_EQ(0, vq_init_edit_mode(e.out(), root_.c_str()));
    ASSERT_EQ(0, vq_session_encoding_set(e, 13));
    ASSERT_GE(vq_mrl_locale_load(e, kL1, 0xFFFFFFFFu), 0) << vqtest::error_texts(e);
  }

  // The gender is read from a buffer that holds 'x' beyond what the call
  // may write (4 bytes and the terminator).
  static Determined determine(vq_session* h, const char* defn, const char* name,
                              vq_gender_info* info = nullptr) {
    Determined out;
    char gender[16];
    memset(gender, 'x', sizeof gender);
    out.rc = info ? vq_gender_determine_with_info(h, defn, name, gender, info)
                  : vq_gender_determine(h, defn, name, gender);
    EXPECT_EQ('x', gender[5]) << "more than 4 bytes and the terminator written";
    out.gender.assign(gender, strnlen(gender, 5));
    return out;
  }

  static Determined determine_parsed(vq_session* h, const char* defn,
                                     const std::vector<std::pair<uint32_t, std::string>>& tokens,
                                     vq_gender_info* info = nullptr) {
    std::vector<vq_token_value> in(tokens.size() ? tokens.size() : 1);
    for (size_t i = 0; i < tokens.size(); i++) {
      in[i].key = tokens[i].first;
      snprintf(in[i].value, sizeof in[i].value, "%s", tokens[i].second.c_str());
    }
    Determined out;
    char gender[16];
    memset(gender, 'x', sizeof gender);
    out.rc = info ? vq_gender_determine_parsed_with_info(h, defn, in.data(),
                                                         (uint32_t)tokens.size(), gender, info)
                  : vq_gender_determine_parsed(h, defn, in.data(), (uint32_t)tokens.size(),
                                               gender);
    EXPECT_EQ('x', gender[5]);
    out.gender.assign(gender, strnlen(gender, 5));
    return out;
  }

  // The definition record of that name in the current locale, or none.
  static vq_defn* record(vq_session* h, const char* name) {
    uint32_t index = 0xFFFFFFFFu;
    if (vqi_defn_index_get_by_name(h, VQ_DEFN_GENDER, name, VQ_DEFN_FIND_ANY, &index) < 0)
      return nullptr;
    vq_defn* d = nullptr;
    return vqi_defn_get(h, VQ_DEFN_GENDER, index, &d) == 0 ? d : nullptr;
  }

  static uint32_t index_of(vq_session* h, const char* name) {
    uint32_t index = 0xFFFFFFFFu;
    (void)vqi_defn_index_get_by_name(h, VQ_DEFN_GENDER, name, VQ_DEFN_FIND_ANY, &index);
    return index;
  }

  static vq_gender_token_part* token_part(vq_session* h, const char* name, uint32_t t) {
    vq_defn* d = record(h, name);
    if (!d || t >= d->tokens.count) return nullptr;
    return vqi_gender_token_part_of(&d->tokens.items[t]);
  }

  vqtest::TempDir dir_;
  std::string root_;
  std::string home_;
  vqtest::Session h_;
  std::string load_errors_;
};

}  // namespace gtest_gender

#endif  // GENDER_FIXTURE_H
