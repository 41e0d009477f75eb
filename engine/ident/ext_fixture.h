// Test fixture of the extraction tests: a knowledge base in a temporary
// root built from testdata/extract/ (locale L1 with the data types Contact
// and Wide and its extraction definitions, the grammar ex_names, the
// vocabulary ex_words compiled with the engine's convert call, the schemes
// ex_titles and ex_cities and the chopper ex_chop), a run-time handle on it
// with L1 loaded, and helpers that extract and look at definition records.
#ifndef EXT_FIXTURE_H
#define EXT_FIXTURE_H

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tamsel.h"
#include "vq_test_env.h"
#include "vqi_defn.h"
#include "vqi_extract.h"

namespace xtest {

constexpr int32_t kL1 = 800000;

// One extraction: result code, records written and their texts.
struct Extracted {
  int rc = 0;
  uint32_t count = 0;
  std::vector<std::string> tokens;
};

// Builds the knowledge base at root (documents scrambled with the engine's
// writer).
inline void install_kb(vqtest::TempDir& dir, const std::string& root) {
  vqtest::EnvGuard exec("VQEXEC_HOME", dir.path().c_str());
  vqtest::Session edit;
  ASSERT_EQ(0, vq_init_edit_mode(edit.out(), root.c_str()));
  ASSERT_EQ(0, vq_session_encoding_set(edit, 13));
  auto put = [&](const std::string& source, const std::string& target) {
    vqtest::install_scrambled(edit, vqtest::testdata("extract/" + source), target);
  };
  put("ex_names.xml", root + "/grammar/ex_names.mrl");
  put("ex_words.xml", root + "/vocab/ex_words.mrl");
  put("ex_titles.sch.xml", root + "/scheme/ex_titles.sch.mrl");
  put("ex_cities.sch.xml", root + "/scheme/ex_cities.sch.mrl");
  put("ex_chop.xml", root + "/chopinfo/ex_chop.mrl");
  std::string compiled = root + "/vocab/ex_words.mrv";
  ASSERT_EQ(0, vq_vocab_file_convert(edit, 0, "ex_words", compiled.c_str()))
      << vqtest::error_texts(edit);
  vqtest::install_locales(edit, root, vqtest::locale_sources("extract"));
}

// Saves extraction definition index of the edit handle h under its own
// lock.
inline void save(vq_session* h, uint32_t index) {
  vq_lock* lock = nullptr;
  ASSERT_EQ(0, vq_extraction_defn_lock(h, index, &lock)) << vqtest::error_texts(h);
  ASSERT_EQ(0, vq_extraction_defn_save(h, index, &lock)) << vqtest::error_texts(h);
  ASSERT_EQ(0, vq_extraction_defn_unlock(h, &lock));
  vq_lock_free(h, lock);
}

class ExtractKb : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = vqtest::make_root(dir_);
    home_ = dir_.write("bin/libtamsl98.so", "");
    install_kb(dir_, root_);
    if (HasFatalFailure()) return;
    open(h_);
    load_errors_ = vqtest::error_texts(h_);
  }

  // A run-time handle on the knowledge base with L1 loaded, UTF-8 session.
  void open(vqtest::Session& h, uint32_t options = 0) {
    ASSERT_EQ(0, vq_init2(h.out(), home_.c_str(), root_.c_str()));
    if (options) (void)vq_options_set(h, options);
    ASSERT_EQ(0, vq_session_encoding_set(h, 13));
    ASSERT_GE(vq_mrl_locale_load(h, kL1, 0xFFFFFFFFu), 0) << vqtest::error_texts(h);
  }

  static Extracted extract(vq_session* h, const char* defn, const char* text,
                           vq_extract_info* info = nullptr) {
    Extracted out;
    vq_parse_result_token tokens[VQ_PARSE_RESULT_TOKENS];
    memset(tokens, 'x', sizeof tokens);
    out.count = 77;
    out.rc = info ? vq_extract_with_info(h, defn, text, tokens, &out.count, info)
                  : vq_extract(h, defn, text, tokens, &out.count);
    for (uint32_t i = 0; i < out.count && i < VQ_PARSE_RESULT_TOKENS; i++) {
      EXPECT_EQ(i, tokens[i].index);
      out.tokens.push_back(tokens[i].text);
    }
    return out;
  }

  // The definition record of that name in the current locale, or none.
  static vq_defn* record(vq_session* h, const char* name) {
    uint32_t index = 0xFFFFFFFFu;
    if (vqi_defn_index_get_by_name(h, VQ_DEFN_EXTRACTION, name, VQ_DEFN_FIND_ANY, &index) < 0)
      return nullptr;
    vq_defn* d = nullptr;
    return vqi_defn_get(h, VQ_DEFN_EXTRACTION, index, &d) == 0 ? d : nullptr;
  }

  static vq_extraction_defn_part* part(vq_session* h, const char* name) {
    return vqi_extraction_defn_part_of(record(h, name));
  }

  vqtest::TempDir dir_;
  std::string root_;
  std::string home_;
  vqtest::Session h_;
  std::string load_errors_;  // what the locale load recorded
};

}  // namespace xtest

#endif  // EXT_FIXTURE_H
