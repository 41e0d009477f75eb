// Tests of the standardize string run over a real parse: the tokens of the
// parse reach the standardization tokens by key, a parse without solution
// puts the run into whole-string mode. Knowledge base: testdata/stand/run/
// (locale L1, the parse definitions Name and NoSol over the grammar
// run_names and the vocabulary run_words, two standardization definitions)
// and the scheme stand_nicknames of testdata/stand/.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "parse_fixture.h"
#include "tamsel.h"
#include "vq_test_env.h"
#include "vqi_defn.h"
#include "vqi_stdzn.h"
#include "vqi_xml.h"

namespace {

constexpr int32_t kL1 = 800000;

class StandParseKb : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = vqtest::make_root(dir_);
    home_ = dir_.write("bin/libtamsl98.so", "");
    {
      vqtest::EnvGuard exec("VQEXEC_HOME", dir_.path().c_str());
      vqtest::Session edit;
      ASSERT_EQ(0, vq_init_edit_mode(edit.out(), root_.c_str()));
      ASSERT_EQ(0, vq_session_encoding_set(edit, 13));
      install(edit, "run/run_names.xml", root_ + "/grammar/run_names.mrl");
      install(edit, "run/run_words.xml", root_ + "/vocab/run_words.mrl");
      install(edit, "stand_nicknames.sch.xml", root_ + "/scheme/stand_nicknames.sch.mrl");
      std::string compiled = root_ + "/vocab/run_words.mrv";
      ASSERT_EQ(0, vq_vocab_file_convert(edit, 0, "run_words", compiled.c_str()))
          << vqtest::error_texts(edit);
      vqtest::install_locales(edit, root_, vqtest::locale_sources("stand/run"));
    }
    ASSERT_EQ(0, vq_init2(h_.out(), home_.c_str(), root_.c_str()));
    ASSERT_EQ(0, vq_session_encoding_set(h_, 13));
    ASSERT_GE(vq_mrl_locale_load(h_, kL1, 0xFFFFFFFFu), 0) << vqtest::error_texts(h_);
    ASSERT_EQ(0, vq_locale_set(h_, kL1));
  }
  void install(vq_session* h, const std::string& source, const std::string& target) {
    ptest::install_doc(h, "stand/" + source, target);
  }
  std::string run(const char* defn, const char* data, vq_stand_info* info = nullptr) {
    char out[VQ_SHORT_TEXT_SIZE] = "unset";
    int rc = vq_standardize_with_info_nonsurfaced(h_, defn, data, out, info);
    return std::to_string(rc) + ":" + out;
  }

  vqtest::TempDir dir_;
  std::string root_;
  std::string home_;
  vqtest::Session h_;
};

// Clones share the knowledge base and its vocabularies: threads that parse
// and standardize on clones at the same time get each their own right
// answers (and, under ThreadSanitizer, race on nothing).
TEST_F(StandParseKb, ClonesParseAndStandardizeInParallel) {
  constexpr int kThreads = 4;
  std::vector<vqtest::Session> clones(kThreads);
  for (auto& c : clones) ASSERT_EQ(0, vq_clone(h_, c.out()));
  std::atomic<int> wrong{0};
  vqtest::run_together(kThreads, [&](int t) {
    for (int round = 0; round < 20; round++) {
      if ((t + round) % 2) {
        char out[VQ_SHORT_TEXT_SIZE] = "";
        if (vq_standardize(clones[t], "Name Stdzn", "bob smith", out) != 0 ||
            std::string(out) != "ROBERT SMITH")
          wrong++;
      } else {
        ptest::Parsed p;
        p.rc = vq_parse(clones[t], "Name", "bob smith", p.tokens, &p.count);
        if (p.rc < 0 || p.count == 0) wrong++;
      }
    }
  });
  EXPECT_EQ(0, wrong.load());
}

TEST_F(StandParseKb, ParsedTokensAreStandardized) {
  char out[VQ_SHORT_TEXT_SIZE] = "unset";
  EXPECT_EQ(0, vq_standardize(h_, "Name Stdzn", "bob smith", out)) << vqtest::error_texts(h_);
  EXPECT_STREQ("ROBERT SMITH", out);
  EXPECT_EQ("103:JOHN SMITH", run("Name Stdzn", "JOHN SMITH"));
  EXPECT_EQ("0:MARY JONES", run("Name Stdzn", "mary   jones"));

  vq_stand_info* info = nullptr;
  ASSERT_EQ(0, vq_stand_info_init(h_, &info));
  EXPECT_EQ("0:ROBERT SMITH", run("Name Stdzn", "bob smith", info));
  uint32_t count = 0, flag = 9;
  char text[VQ_SHORT_TEXT_SIZE];
  EXPECT_EQ(0, vq_stand_info_tokenize_token_count_get(h_, info, &count));
  EXPECT_EQ(3u, count);  // the parse definition's tokens
  EXPECT_EQ(0, vq_stand_info_token_count_get(h_, info, &count));
  EXPECT_EQ(2u, count);
  EXPECT_EQ(0, vq_stand_info_token_name_get(h_, info, 0, text));
  EXPECT_STREQ("GIVEN NAME", text);
  EXPECT_EQ(0, vq_stand_info_token_get(h_, info, 0, text));
  EXPECT_STREQ("bob", text);  // as the parse delivered it
  EXPECT_EQ(0, vq_stand_info_whole_string_stdzn_flag_get(h_, info, &flag));
  EXPECT_EQ(0u, flag);
  vq_stand_info_free(h_, info);
}

TEST_F(StandParseKb, NoSolutionIsWholeString) {
  vq_stand_info* info = nullptr;
  ASSERT_EQ(0, vq_stand_info_init(h_, &info));
  // No token has a case of its own: the whole string is not cased, even
  // though the definition's case is Upper, and the unchanged output gives
  // 103 over the parse's 101.
  EXPECT_EQ("103:john paul smith", run("No Solution", "john paul smith", info));
  uint32_t flag = 0, count = 9;
  EXPECT_EQ(0, vq_stand_info_whole_string_stdzn_flag_get(h_, info, &flag));
  EXPECT_EQ(1u, flag);
  EXPECT_EQ(0, vq_stand_info_token_count_get(h_, info, &count));
  EXPECT_EQ(0u, count);
  EXPECT_EQ(0, vq_stand_info_tokenize_token_count_get(h_, info, &count));
  EXPECT_EQ(0u, count);

  vq_defn* d = nullptr;
  uint32_t index = 0xFFFFFFFFu;
  ASSERT_EQ(0, vqi_defn_index_get_by_name(h_, VQ_DEFN_STANDARDIZATION, "No Solution",
                                          VQ_DEFN_FIND_ANY, &index));
  ASSERT_EQ(0, vqi_defn_get(h_, VQ_DEFN_STANDARDIZATION, index, &d));
  vq_stdzn_defn_part_rec* part = vqi_stdzn_part(d);
  vq_stdzn_token_part* given = vqi_stdzn_token_part(&d->tokens.items[0]);
  ASSERT_TRUE(part && given);
  // The post-processing casing still applies; the parse's 101 is passed on.
  part->post_case_type = VQ_CASE_UPPER;
  EXPECT_EQ("101:JOHN PAUL SMITH", run("No Solution", "john paul smith", info));
  char text[VQ_SHORT_TEXT_SIZE];
  EXPECT_EQ(0, vq_stand_info_precased_get(h_, info, text));
  EXPECT_STREQ("john paul smith", text);
  // The tokens' own case type counts whatever their own-case switch says.
  part->post_case_type = VQ_CASE_NONE;
  given->own_case = 0;
  given->case_type = VQ_CASE_PROPER;
  EXPECT_EQ("101:John Paul Smith", run("No Solution", "john paul smith", info));
  EXPECT_EQ(0, vq_stand_info_precased_get(h_, info, text));
  EXPECT_STREQ("John Paul Smith", text);
  vq_stand_info_free(h_, info);
  // Parsed input to a definition that does not take it.
  vq_parse_result_token rec{};
  rec.index = 0;
  strcpy(rec.text, "x");
  char out[VQ_SHORT_TEXT_SIZE];
  EXPECT_EQ(-702, vq_standardize_parsed_nonsurfaced(h_, "No Solution", &rec, 1, out));
}

}  // namespace
