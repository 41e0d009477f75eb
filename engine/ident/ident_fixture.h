// Test fixture of the identification tests: a knowledge base in a
// temporary root built from testdata/ident/ (locale L1 with its
// identification definitions, the grammar id_names, the vocabulary
// id_words compiled with the engine's convert call, the scheme id_known
// and the regex library id_tidy), a run-time handle on it with L1 loaded,
// and helpers that identify and look at definition records.
#ifndef IDENT_FIXTURE_H
#define IDENT_FIXTURE_H

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tamsel.h"
#include "vq_test_env.h"
#include "vqi_defn.h"
#include "vqi_ident.h"

namespace itest {

constexpr int32_t kL1 = 800000;

// One identification: result code and entity value.
struct Identified {
  int rc = 0;
  std::string value;
};

// Builds the knowledge base at root (documents scrambled with the engine's
// writer).
inline void install_kb(vqtest::TempDir& dir, const std::string& root) {
  vqtest::EnvGuard exec("VQEXEC_HOME", dir.path().c_str());
  vqtest::Session edit;
  ASSERT_EQ(0, vq_init_edit_mode(edit.out(), root.c_str()));
  ASSERT_EQ(0, vq_session_encoding_set(edit, 13));
  auto put = [&](const std::string& source, const std::string& target) {
    vqtest::install_scrambled(edit, vqtest::testdata("ident/" + source), target);
  };
  put("id_names.xml", root + "/grammar/id_names.mrl");
  put("id_words.xml", root + "/vocab/id_words.mrl");
  put("id_tidy.xml", root + "/regexlib/id_tidy.mrl");
  put("id_known.sch.xml", root + "/scheme/id_known.sch.mrl");
  std::string compiled = root + "/vocab/id_words.mrv";
  ASSERT_EQ(0, vq_vocab_file_convert(edit, 0, "id_words", compiled.c_str()))
      << vqtest::error_texts(edit);
  vqtest::install_locales(edit, root, vqtest::locale_sources("ident"));
}

// Saves identification definition index of the edit handle h under its
// own lock.
inline void save(vq_session* h, uint32_t index) {
  vq_lock* lock = nullptr;
  ASSERT_EQ(0, vq_identification_defn_lock(h, index, &lock)) << vqtest::error_texts(h);
  ASSERT_EQ(0, vq_identification_defn_save(h, index, &lock)) << vqtest::error_texts(h);
  ASSERT_EQ(0, vq_identification_defn_unlock(h, &lock));
  vq_lock_free(h, lock);
}

class IdentKb : public ::testing::Test {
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

  static Identified identify(vq_session* h, const char* defn, const char* text,
                             vq_ident_info* info = nullptr) {
    Identified out;
    char result[1028];
    memset(result, 'x', sizeof result);
    out.rc = info ? vq_identify_with_info(h, defn, text, result, info)
                  : vq_identify(h, defn, text, result);
    out.value = result;
    return out;
  }

  // The definition record of that name in the current locale, or none.
  static vq_defn* record(vq_session* h, const char* name) {
    uint32_t index = 0xFFFFFFFFu;
    if (vqi_defn_index_get_by_name(h, VQ_DEFN_IDENTIFICATION, name, VQ_DEFN_FIND_ANY, &index) < 0)
      return nullptr;
    vq_defn* d = nullptr;
    return vqi_defn_get(h, VQ_DEFN_IDENTIFICATION, index, &d) == 0 ? d : nullptr;
  }

  static vq_identification_defn_part* part(vq_session* h, const char* name) {
    return vqi_identification_defn_part_of(record(h, name));
  }

  vqtest::TempDir dir_;
  std::string root_;
  std::string home_;
  vqtest::Session h_;
  std::string load_errors_;  // what the locale load recorded
};

}  // namespace itest

#endif  // IDENT_FIXTURE_H
