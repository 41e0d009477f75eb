// Test fixture of the parse run-time tests: a knowledge base in a temporary
// root built from testdata/parse/run/ (locale L1 with the data type Name
// and its parse definitions, the grammar run_names and the vocabulary
// run_words compiled with the engine's convert call, the regex library
// run_cleanup), a run-time handle on
// it with L1 loaded, and helpers that parse and show the tokens; and the
// installs the definition-family and standardization tests share.
#ifndef PARSE_FIXTURE_H
#define PARSE_FIXTURE_H

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tamsel.h"
#include "vq_test_env.h"
#include "vqi_defn.h"
#include "vqi_parse.h"
#include "vqi_xml.h"

namespace ptest {

constexpr int32_t kL1 = 800000;

// Reads the plain document testdata/<source> and writes it scrambled to
// target (a failure fails the test).
inline void install_doc(vq_session* h, const std::string& source, const std::string& target) {
  std::string path = vqtest::testdata(source);
  vqtest::install_scrambled(h, path, target);
}

// The plain documents of testdata/defnx written scrambled into the
// knowledge base at root (the edit handle's home in dir), with the
// vocabulary compiled.
inline void install_defnx_kb(vqtest::TempDir& dir, const std::string& root) {
  vqtest::EnvGuard exec("VQEXEC_HOME", dir.path().c_str());
  vqtest::Session e;
  ASSERT_EQ(0, vq_init_edit_mode(e.out(), root.c_str()));
  ASSERT_EQ(0, vq_session_encoding_set(e, 13));
  auto put = [&](const std::string& source, const std::string& target) {
    install_doc(e, "defnx/" + source, target);
  };
  put("run_names.xml", root + "/grammar/run_names.mrl");
  put("run_words.xml", root + "/vocab/run_words.mrl");
  put("trans_a.xml", root + "/regexlib/trans_a.mrl");
  put("trans_b.xml", root + "/regexlib/trans_b.mrl");
  std::string compiled = root + "/vocab/run_words.mrv";
  ASSERT_EQ(0, vq_vocab_file_convert(e, 0, "run_words", compiled.c_str())) << vqtest::error_texts(e);
  vqtest::install_locales(e, root, vqtest::locale_sources("defnx"));
}

// One parse: result, count and the slots.
struct Parsed {
  int rc = 0;
  uint32_t count = 0;
  vq_parse_result_token tokens[VQ_PARSE_RESULT_TOKENS];
  // "a|b|c": the texts of the slots below count.
  std::string texts() const {
    std::string out;
    for (uint32_t i = 0; i < count; i++) out += (i ? "|" : "") + std::string(tokens[i].text);
    return out;
  }
};

class ParseKb : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = vqtest::make_root(dir_);
    home_ = dir_.write("bin/libtamsl98.so", "");
    {
      vqtest::EnvGuard exec("VQEXEC_HOME", dir_.path().c_str());
      vqtest::Session edit;
      ASSERT_EQ(0, vq_init_edit_mode(edit.out(), root_.c_str()));
      ASSERT_EQ(0, vq_session_encoding_set(edit, 13));
      install(edit, "run_names.xml", root_ + "/grammar/run_names.mrl");
      install(edit, "run_words.xml", root_ + "/vocab/run_words.mrl");
      install(edit, "run_cleanup.xml", root_ + "/regexlib/run_cleanup.mrl");
      std::string compiled = root_ + "/vocab/run_words.mrv";
      ASSERT_EQ(0, vq_vocab_file_convert(edit, 0, "run_words", compiled.c_str()))
          << vqtest::error_texts(edit);
      vqtest::install_locales(edit, root_, vqtest::locale_sources("parse/run"));
    }
    ASSERT_EQ(0, vq_init2(h_.out(), home_.c_str(), root_.c_str()));
    ASSERT_GE(vq_mrl_locale_load(h_, kL1, 0xFFFFFFFFu), 0) << vqtest::error_texts(h_);
  }

  void install(vq_session* h, const std::string& source, const std::string& target) {
    install_doc(h, "parse/run/" + source, target);
  }

  static Parsed parse(vq_session* h, const char* defn, const char* text,
                      vq_parse_info* info = nullptr) {
    Parsed p;
    p.rc = info ? vq_parse_with_info(h, defn, text, p.tokens, &p.count, info)
                : vq_parse(h, defn, text, p.tokens, &p.count);
    return p;
  }

  // The definition record of that name in the current locale, or none.
  static vq_defn* record(vq_session* h, const char* name) {
    uint32_t index = 0xFFFFFFFFu;
    if (vqi_defn_index_get_by_name(h, VQ_DEFN_PARSE, name, VQ_DEFN_FIND_ANY, &index) < 0)
      return nullptr;
    vq_defn* d = nullptr;
    return vqi_defn_get(h, VQ_DEFN_PARSE, index, &d) == 0 ? d : nullptr;
  }

  vqtest::TempDir dir_;
  std::string root_;
  std::string home_;
  vqtest::Session h_;
};

}  // namespace ptest

#endif  // PARSE_FIXTURE_H
