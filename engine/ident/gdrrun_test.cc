// Tests of the gender run time and its info object, on the definitions of
// testdata/gender (gender_fixture.h).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gender_fixture.h"
#include "tamsel.h"
#include "vq_test_env.h"

using gtest_gender::Determined;
using gtest_gender::GenderKb;

namespace {

// An info made and freed with the test.
struct Info {
  vq_session* h;
  vq_gender_info* info = nullptr;
  explicit Info(vq_session* handle) : h(handle) { EXPECT_EQ(0, vq_gender_info_init(h, &info)); }
  ~Info() { EXPECT_EQ(0, vq_gender_info_free(h, info)); }
  operator vq_gender_info*() const { return info; }
};

std::string text_of(const char* buffer) { return std::string(buffer); }

TEST_F(GenderKb, LoadsEveryValidDefinitionAndMarksTheBrokenOnes) {
  struct Row {
    const char* name;
    uint32_t valid;
  } rows[] = {{"Name", 1},        {"First Name", 1}, {"Old", 1},         {"Two Defaults", 1},
              {"MX", 1},          {"Six", 1},        {"Vocabs", 1},      {"Fuzzy", 1},
              {"Stop", 1},        {"No Records", 0}, {"No Columns", 0}, {"Bad Regexlib", 0},
              {"Bad Parse", 0}};
  for (const Row& r : rows) {
    vq_defn* d = record(h_, r.name);
    ASSERT_NE(nullptr, d) << r.name;
    EXPECT_EQ(r.valid, d->valid) << r.name;
  }
  EXPECT_NE(std::string::npos, load_errors_.find("Bad Parse")) << load_errors_;
}

TEST_F(GenderKb, GivesTheGendersOfTheTable) {
  struct Row {
    const char* defn;
    const char* input;
    const char* gender;
  } rows[] = {
      {"Name", "John Smith", "M"},       // vocabulary category MALE
      {"Name", "Mary Smith", "F"},       // FEMALE
      {"Name", "Robin Smith", "U"},      // M and F tie: the last default stands
      {"First Name", "Paula", "F"},      // not in the vocabulary; "a$" on the word as chopped
      {"First Name", "PAULA", "U"},      // the match libraries see the chopped word
      {"Name", "", "U"},                 // empty: the first default
      {"Two Defaults", "", "U"},         // the first default
      {"Two Defaults", "Robin", "X"},    // no winner: the last default
      {"MX", "John", "U"},               // M and MX share one counter and tie
      {"Six", "", "U"},
      {"Vocabs", "Maria", "F"},          // the stop vocabulary ends the search; "a$" scores
      {"Vocabs", "John", "M"},
      {"Fuzzy", "Christine", "F"},       // fuzzy find of CHRISTINA
      {"Old", "John Smith", "M"},        // the definition's vocabulary, copied into the token
  };
  for (const Row& r : rows) {
    Determined d = determine(h_, r.defn, r.input);
    EXPECT_EQ(0, d.rc) << r.defn << " / " << r.input << ": " << vqtest::error_texts(h_);
    EXPECT_EQ(r.gender, d.gender) << r.defn << " / " << r.input;
  }
}

TEST_F(GenderKb, NameLookupAndDefinitionChoice) {
  // A null or empty definition name uses "Name".
  char gender[8];
  EXPECT_EQ(0, vq_gender_determine(h_, nullptr, "John Smith", gender));
  EXPECT_STREQ("M", gender);
  EXPECT_EQ(0, vq_gender_determine(h_, "", "Mary Smith", gender));
  EXPECT_STREQ("F", gender);
  // A definition that is not valid cannot run, except on an empty input.
  EXPECT_EQ(0, vq_gender_determine_nonsurfaced(h_, "Bad Parse", "", gender));
  EXPECT_STREQ("U", gender);
  EXPECT_GT(0, vq_gender_determine_nonsurfaced(h_, "Bad Parse", "John Smith", gender));
  EXPECT_STREQ("", gender);
  // An index that names no definition.
  memset(gender, 'x', sizeof gender);
  EXPECT_EQ(-800, vq_gender_determine_by_index(h_, 9999, "Mary", gender));
  EXPECT_STREQ("", gender);
  EXPECT_NE(std::string::npos, vqtest::error_texts(h_).find("Mary")) << vqtest::error_texts(h_);
  EXPECT_EQ(0, vq_gender_determine_by_index(h_, index_of(h_, "First Name"), "Mary", gender));
  EXPECT_STREQ("F", gender);
  // Null arguments.
  EXPECT_EQ(-802, vq_gender_determine(h_, "Name", nullptr, gender));
  EXPECT_EQ(-802, vq_gender_determine(h_, "Name", "John", nullptr));
}

TEST_F(GenderKb, WithoutParseDefinitionOnly320BytesAreClassified) {
  // The first 320 bytes: 318 letters, a blank and the start of a
  // two-byte character; the cut falls back before it.
  std::string long_input(318, 'q');
  long_input += " \xc3\xa9";
  long_input += " Paula";
  Info info(h_);
  Determined d = determine(h_, "First Name", long_input.c_str(), info);
  EXPECT_EQ(0, d.rc);
  EXPECT_EQ("U", d.gender);  // "Paula" lies beyond the cut
  char name[1028], value[1028];
  ASSERT_EQ(0, vq_gender_info_token_info_get(h_, info, 0, name, value));
  EXPECT_EQ("Given Name", text_of(name));
  EXPECT_EQ(std::string(318, 'q') + " ", text_of(value));
  // Inputs over 1024 bytes are cut, not refused.
  std::string over(2000, 'a');
  EXPECT_EQ(0, determine(h_, "First Name", over.c_str()).rc);
}

TEST_F(GenderKb, InvalidInputUnderTheEncodingModes) {
  const char bad[] = "Pa\xff\xfeula";
  uint32_t opts = vq_options_get(h_);
  vq_options_set(h_, opts | VQ_OPT_STRICT_ENCODING);
  Determined strict = determine(h_, "First Name", bad);
  EXPECT_EQ(-10000, strict.rc);
  EXPECT_EQ("", strict.gender);
  vq_options_set(h_, opts | VQ_OPT_ENCODING_WARN);
  Determined warned = determine(h_, "First Name", bad);
  EXPECT_EQ(116, warned.rc);
  vq_options_set(h_, opts);
  EXPECT_LE(0, determine(h_, "First Name", bad).rc);
}

TEST_F(GenderKb, NoParseSolutionGivesTheFirstDefault) {
  Info info(h_);
  // "Smith John" has no GIVEN FAMILY order: no solution.
  Determined d = determine(h_, "Name", "Smith Smith", info);
  EXPECT_EQ(0, d.rc) << vqtest::error_texts(h_);
  EXPECT_EQ("U", d.gender);
  uint32_t flag = 0, count = 9;
  EXPECT_EQ(0, vq_gender_info_no_solution_flag_get(h_, info, &flag));
  EXPECT_EQ(1u, flag);
  EXPECT_EQ(0, vq_gender_info_token_count_get(h_, info, &count));
  EXPECT_EQ(0u, count);
}

TEST_F(GenderKb, ParsedCalls) {
  // Keys are the data-type token indexes of the parse definition.
  EXPECT_EQ("F", determine_parsed(h_, "Name", {{2, "Smith"}, {0, "Mary"}}).gender);
  // 0 tokens: the last default.
  Determined none = determine_parsed(h_, "Name", {});
  EXPECT_EQ(0, none.rc);
  EXPECT_EQ("U", none.gender);
  // The parsed-input flag of "First Name" is off.
  EXPECT_EQ(-702, determine_parsed(h_, "First Name", {{0, "Mary"}}).rc);
  uint32_t opts = vq_options_get(h_);
  vq_options_set(h_, opts | 0x00200000u);
  Determined allowed = determine_parsed(h_, "First Name", {{0, "Mary"}});
  EXPECT_EQ(0, allowed.rc);
  EXPECT_EQ("F", allowed.gender);
  vq_options_set(h_, opts);
  // More than 32 tokens are refused before anything is read.
  std::vector<std::pair<uint32_t, std::string>> many(33, {0u, std::string("Mary")});
  EXPECT_EQ(-802, determine_parsed(h_, "Name", many).rc);
  // An unknown key names no token: nothing scores.
  Info info(h_);
  Determined unknown = determine_parsed(h_, "Name", {{77, "Mary"}}, info);
  EXPECT_EQ(0, unknown.rc);
  EXPECT_EQ("U", unknown.gender);
  char name[1028] = "x", value[1028] = "x";
  ASSERT_EQ(0, vq_gender_info_token_info_get(h_, info, 0, name, value));
  EXPECT_EQ("", text_of(name));
  EXPECT_EQ("Mary", text_of(value));
  // The by-index parsed call.
  vq_token_value tok = {0, "John"};
  char gender[8];
  EXPECT_EQ(0, vq_gender_determine_parsed_by_index(h_, index_of(h_, "Name"), &tok, 1, gender));
  EXPECT_STREQ("M", gender);
}

TEST_F(GenderKb, StopFlagEndsTheRunAtASingleWinner) {
  Info info(h_);
  // Token Second has the stop flag: John decides M there.
  Determined d = determine_parsed(h_, "Stop", {{1, "John"}, {2, "Mary"}, {3, "Mary"}}, info);
  EXPECT_EQ(0, d.rc);
  EXPECT_EQ("M", d.gender);
  uint32_t flag = 0;
  EXPECT_EQ(0, vq_gender_info_stop_flag_get(h_, info, &flag));
  EXPECT_EQ(1u, flag);
  uint32_t expected[] = {0, 0, 1, 1};
  for (uint32_t t = 0; t < 4; t++) {
    uint32_t skipped = 9;
    EXPECT_EQ(0, vq_gender_info_token_skipped_flag_get(h_, info, t, &skipped));
    EXPECT_EQ(expected[t], skipped) << t;
  }
  uint32_t words = 9;
  EXPECT_EQ(0, vq_gender_info_word_count_per_token_get(h_, info, 2, &words));
  EXPECT_EQ(0u, words);
  EXPECT_EQ(0, vq_gender_info_word_count_per_token_get(h_, info, 3, &words));
  EXPECT_EQ(0u, words);
  // A tie at the stop token goes on: Mary on First and Third wins.
  EXPECT_EQ("F", determine_parsed(h_, "Stop", {{0, "Mary"}, {1, "John"}, {2, "Mary"}}).gender);
  // No positive score at the stop token: no decision there.
  EXPECT_EQ("F", determine_parsed(h_, "Stop", {{1, "Zed"}, {2, "Mary"}}).gender);
}

TEST_F(GenderKb, TwoVocabulariesScoreTwice) {
  Info info(h_);
  ASSERT_EQ("M", determine(h_, "Vocabs", "John", info).gender);
  uint32_t count = 0;
  ASSERT_EQ(0, vq_gender_info_gender_value_count_get(h_, info, &count));
  ASSERT_EQ(3u, count);
  int32_t score = 0;
  EXPECT_EQ(0, vq_gender_info_score_get(h_, info, 0, &score));
  EXPECT_EQ(2, score);
  EXPECT_EQ(-800, vq_gender_info_score_get(h_, info, 3, &score));
}

TEST_F(GenderKb, InfoOfAFreshObjectAndOfAnEmptyInput) {
  Info fresh(h_);
  uint32_t n = 9;
  EXPECT_EQ(0, vq_gender_info_token_count_get(h_, fresh, &n));
  EXPECT_EQ(0u, n);
  EXPECT_EQ(0, vq_gender_info_word_count_get(h_, fresh, &n));
  EXPECT_EQ(0u, n);
  char text[1028];
  uint32_t u = 0;
  int32_t s = 0;
  EXPECT_EQ(-800, vq_gender_info_token_info_get(h_, fresh, 0, text, text));
  EXPECT_EQ(-800, vq_gender_info_token_skipped_flag_get(h_, fresh, 0, &u));
  EXPECT_EQ(-800, vq_gender_info_sig_token_info_get(h_, fresh, 0, text, text));
  EXPECT_EQ(-800, vq_gender_info_word_info_get(h_, fresh, 0, text, text, text, text));
  EXPECT_EQ(-800, vq_gender_info_word_count_per_token_get(h_, fresh, 0, &u));
  EXPECT_EQ(-800, vq_gender_info_word_get_by_token(h_, fresh, 0, 0, text));
  EXPECT_EQ(-800, vq_gender_info_word_uppercased_get_by_token(h_, fresh, 0, 0, text));
  EXPECT_EQ(-800, vq_gender_info_norm_regexlib_count_get(h_, fresh, 0, &u));
  EXPECT_EQ(-800, vq_gender_info_any_norm_regexlib_matched_get(h_, fresh, 0, &u));
  EXPECT_EQ(-800, vq_gender_info_word_norm_get_by_token(h_, fresh, 0, 0, 0, text, &u));
  EXPECT_EQ(-800, vq_gender_info_vocab_count_get(h_, fresh, 0, &u));
  EXPECT_EQ(-800, vq_gender_info_vocab_cat_by_token_count_get(h_, fresh, 0, 0, 0, &u));
  EXPECT_EQ(-800, vq_gender_info_vocab_cat_by_token_get(h_, fresh, 0, 0, 0, 0, text, text));
  EXPECT_EQ(-800, vq_gender_info_fuzzy_match_by_token_get(h_, fresh, 0, 0, 0, text));
  EXPECT_EQ(-800, vq_gender_info_cat_regexlib_info_by_token_get(h_, fresh, 0, 0, 0, text));
  u = 7;
  EXPECT_EQ(-800, vq_gender_info_any_cat_regexlib_matched_by_token_get(h_, fresh, 0, &u));
  EXPECT_EQ(7u, u);  // left as the caller had it
  EXPECT_EQ(-800, vq_gender_info_cat_regexlibs_skipped_by_token_get(h_, fresh, 0, &u));
  EXPECT_EQ(7u, u);
  EXPECT_EQ(-800, vq_gender_info_score_get(h_, fresh, 0, &s));
  strcpy(text, "junk");
  EXPECT_EQ(0, vq_gender_info_normalized_string_get(h_, fresh, text));
  EXPECT_STREQ("", text);
  EXPECT_EQ(-802, vq_gender_info_token_count_get(h_, nullptr, &n));
  EXPECT_EQ(0, vq_gender_info_free(h_, nullptr));

  Info empty(h_);
  ASSERT_EQ("U", determine(h_, "Name", "", empty).gender);
  EXPECT_EQ(0, vq_gender_info_token_count_get(h_, empty, &n));
  EXPECT_EQ(0u, n);
  EXPECT_EQ(0, vq_gender_info_gender_value_count_get(h_, empty, &n));
  EXPECT_EQ(0u, n);
}

TEST_F(GenderKb, InfoRecordsTokensWordsAndMatches) {
  Info info(h_);
  ASSERT_EQ("F", determine(h_, "Name", "Mary Smith", info).gender);
  uint32_t n = 0;
  ASSERT_EQ(0, vq_gender_info_token_count_get(h_, info, &n));
  EXPECT_EQ(3u, n);
  char a[1028], b[1028], c[1028], g[1028];
  ASSERT_EQ(0, vq_gender_info_token_info_get(h_, info, 0, a, b));
  EXPECT_EQ("Given Name", text_of(a));
  EXPECT_EQ("Mary", text_of(b));
  ASSERT_EQ(0, vq_gender_info_sig_token_count_get(h_, info, &n));
  EXPECT_EQ(3u, n);
  ASSERT_EQ(0, vq_gender_info_sig_token_info_get(h_, info, 2, a, b));
  EXPECT_EQ("Family Name", text_of(a));
  EXPECT_EQ("Smith", text_of(b));
  ASSERT_EQ(0, vq_gender_info_word_get_by_token(h_, info, 0, 0, a));
  EXPECT_EQ("Mary", text_of(a));
  ASSERT_EQ(0, vq_gender_info_word_uppercased_get_by_token(h_, info, 0, 0, a));
  EXPECT_EQ("MARY", text_of(a));
  ASSERT_EQ(0, vq_gender_info_vocab_count_get(h_, info, 0, &n));
  EXPECT_EQ(1u, n);
  ASSERT_EQ(0, vq_gender_info_vocab_cat_by_token_count_get(h_, info, 0, 0, 0, &n));
  EXPECT_EQ(1u, n);
  ASSERT_EQ(0, vq_gender_info_vocab_cat_by_token_get(h_, info, 0, 0, 0, 0, a, b));
  EXPECT_EQ("FEMALE", text_of(a));
  EXPECT_EQ("F", text_of(b));
  EXPECT_EQ(-800, vq_gender_info_vocab_cat_by_token_get(h_, info, 0, 0, 1, 0, a, b));
  // A vocabulary hit skips the match regex libraries of the token.
  n = 7;
  ASSERT_EQ(0, vq_gender_info_cat_regexlibs_skipped_by_token_get(h_, info, 0, &n));
  EXPECT_EQ(1u, n);
  // Word records: Mary with F; Smith matched nothing.
  ASSERT_EQ(0, vq_gender_info_word_count_get(h_, info, &n));
  ASSERT_EQ(2u, n);
  ASSERT_EQ(0, vq_gender_info_word_info_get(h_, info, 0, a, b, c, g));
  EXPECT_EQ("Mary", text_of(a));
  EXPECT_EQ("MARY", text_of(b));
  EXPECT_EQ("", text_of(c));
  EXPECT_EQ("F", text_of(g));
  ASSERT_EQ(0, vq_gender_info_word_info_get(h_, info, 1, a, b, c, g));
  EXPECT_EQ("Smith", text_of(a));
  EXPECT_EQ("", text_of(c));
  EXPECT_EQ("", text_of(g));

  Info rx(h_);
  ASSERT_EQ("F", determine(h_, "First Name", "Paula", rx).gender);
  ASSERT_EQ(0, vq_gender_info_cat_regexlib_info_by_token_get(h_, rx, 0, 0, 0, a));
  EXPECT_EQ("F", text_of(a));
  EXPECT_EQ(-800, vq_gender_info_cat_regexlib_info_by_token_get(h_, rx, 0, 0, 1, a));
  n = 0;
  ASSERT_EQ(0, vq_gender_info_any_cat_regexlib_matched_by_token_get(h_, rx, 0, &n));
  EXPECT_EQ(1u, n);
}

TEST_F(GenderKb, InfoRecordsFuzzyFindsAndNormalization) {
  Info fuzzy(h_);
  ASSERT_EQ("F", determine(h_, "Fuzzy", "Christine", fuzzy).gender);
  char a[1028], b[1028], c[1028], g[1028];
  ASSERT_EQ(0, vq_gender_info_fuzzy_match_by_token_get(h_, fuzzy, 0, 0, 0, a));
  EXPECT_EQ("CHRISTINA", text_of(a));
  ASSERT_EQ(0, vq_gender_info_word_info_get(h_, fuzzy, 0, a, b, c, g));
  EXPECT_EQ("CHRISTINA", text_of(c));
  EXPECT_EQ("F", text_of(g));

  Info norm(h_);
  // The definition's normalization library, copied into the token, drops the dots.
  ASSERT_EQ("M", determine_parsed(h_, "Old", {{0, "J.o.h.n"}}, norm).gender);
  uint32_t n = 0, matched = 0;
  ASSERT_EQ(0, vq_gender_info_norm_regexlib_count_get(h_, norm, 0, &n));
  EXPECT_EQ(1u, n);
  ASSERT_EQ(0, vq_gender_info_word_norm_get_by_token(h_, norm, 0, 0, 0, a, &matched));
  EXPECT_EQ("JOHN", text_of(a));
  EXPECT_EQ(1u, matched);
  ASSERT_EQ(0, vq_gender_info_any_norm_regexlib_matched_get(h_, norm, 0, &n));
  EXPECT_EQ(1u, n);
  EXPECT_EQ(-800, vq_gender_info_word_norm_get_by_token(h_, norm, 0, 0, 1, a, &matched));
  strcpy(a, "junk");
  EXPECT_EQ(0, vq_gender_info_normalized_string_get(h_, norm, a));
  EXPECT_STREQ("", a);
}

TEST_F(GenderKb, ExtractionTokenizedDefinitionIsRunAsExtraction) {
  vq_defn* d = record(h_, "Name");
  ASSERT_NE(nullptr, d);
  // The record marks its tokenizing definition as an extraction one; the
  // run asks the extraction side, never the parse definition of the index.
  d->uses_extraction_defn = 1;
  Determined r = determine(h_, "Name", "Mary Smith");
  d->uses_extraction_defn = 0;
  if (r.rc == -700) GTEST_SKIP() << "extraction for the match run is refused in this build";
  EXPECT_NE("F", r.gender) << "ran the parse definition of the same index";
}

}  // namespace
