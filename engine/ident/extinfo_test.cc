// Tests of the extraction info object: what a with-info extraction records
// and how the getters check their indexes.
#include <gtest/gtest.h>

#include <string>

#include "ext_fixture.h"

namespace xtest {
namespace {

// Gives each test its own empty info object next to the loaded definitions. A test passes that one
// object to each of its extract calls, so a second call in the same test also shows what reuse
// does to the earlier content.
class ExtractInfo : public ExtractKb {
 protected:
  void SetUp() override {
    ExtractKb::SetUp();
    ASSERT_EQ(0, vq_extract_info_init(h_, &info_));
  }
  // Runs before the fixture is destroyed, so the info object is given back while the session h_
  // still exists.
  void TearDown() override { EXPECT_EQ(0, vq_extract_info_free(h_, info_)); }

  uint32_t iterations() {
    // Starts at 99 so that a getter returning 0 without writing its output is not mistaken for a
    // real count. EXPECT is used because ASSERT cannot return from a function with a value.
    uint32_t n = 99;
    EXPECT_EQ(0, vq_extract_info_iteration_count_get(h_, info_, &n));
    return n;
  }
  uint32_t status(uint32_t it, uint32_t w) {
    uint32_t s = 99, b = 0, e = 0;
    EXPECT_EQ(0, vq_extract_info_iteration_state_word_info_get(h_, info_, it, w, &s, &b, &e));
    return s;
  }

  vq_extract_info* info_ = nullptr;
};

TEST_F(ExtractInfo, KnownWordsAndRemainingWords) {
  // The words are numbered from 0: Dr 0, John 1, Smith 2, New 3, York 4. New York is one known
  // word, so its record runs from 3 to 4, both ends included.
  ASSERT_EQ(0, extract(h_, "Contact", "Dr John Smith New York", info_).rc);
  uint32_t n = 0;
  ASSERT_EQ(0, vq_extract_info_known_word_count_get(h_, info_, &n));
  EXPECT_EQ(4u, n);  // Dr, John, Smith, New York
  ASSERT_EQ(0, vq_extract_info_known_word_used_count_get(h_, info_, &n));
  // Dr and New York were taken by a scheme; John and Smith are known but stay for the pattern
  // search.
  EXPECT_EQ(2u, n);
  // A known word that no scheme took has an empty scheme name and 0xFFFFFFFF as position and
  // token, since 0 is a real value for both, as the Dr row shows.
  struct Row {
    uint32_t used;
    const char* scheme;
    uint32_t position, token, first, last;
    const char* phrase;
  } rows[] = {{1, "ex_titles", 0, 0, 0, 0, "Dr"},
              {0, "", 0xFFFFFFFFu, 0xFFFFFFFFu, 1, 1, "John"},
              {0, "", 0xFFFFFFFFu, 0xFFFFFFFFu, 2, 2, "Smith"},
              {1, "ex_cities", 1, 3, 3, 4, "New York"}};
  for (uint32_t i = 0; i < 4; i++) {
    SCOPED_TRACE(i);
    // No expected row contains 9, so an output the getter leaves unwritten fails the comparison.
    uint32_t used = 9, position = 9, token = 9, first = 9, last = 9;
    char scheme[1028], phrase[1028];
    ASSERT_EQ(0, vq_extract_info_known_word_info_get(h_, info_, i, &used, scheme, &position,
                                                     &token, &first, &last));
    EXPECT_EQ(rows[i].used, used);
    EXPECT_STREQ(rows[i].scheme, scheme);
    EXPECT_EQ(rows[i].position, position);
    EXPECT_EQ(rows[i].token, token);
    EXPECT_EQ(rows[i].first, first);
    EXPECT_EQ(rows[i].last, last);
    ASSERT_EQ(0, vq_extract_info_known_word_get(h_, info_, i, phrase));
    EXPECT_STREQ(rows[i].phrase, phrase);
  }
  char text[1028];
  uint32_t used = 0, position = 0, token = 0, first = 0, last = 0;
  // The indexes run from 0 to 3, so 4, the count itself, is the first one refused.
  EXPECT_EQ(-800, vq_extract_info_known_word_info_get(h_, info_, 4, &used, text, &position, &token,
                                                      &first, &last));
  EXPECT_EQ(-800, vq_extract_info_known_word_get(h_, info_, 4, text));
  // The known words are gone from the remaining words, not from the input.
  ASSERT_EQ(0, vq_extract_info_chopped_word_count_get(h_, info_, &n));
  EXPECT_EQ(5u, n);
  ASSERT_EQ(0, vq_extract_info_chopped_word_list_count_get(h_, info_, &n));
  EXPECT_EQ(2u, n);
  ASSERT_EQ(0, vq_extract_info_chopped_word_get(h_, info_, 1, text));
  // The index counts the remaining words, not the input words: 1 is Smith here, while word 1 of
  // the input is John.
  EXPECT_STREQ("Smith", text);
  EXPECT_EQ(-800, vq_extract_info_chopped_word_get(h_, info_, 2, text));
  ASSERT_EQ(0, vq_extract_info_chopped_input_info_get(h_, info_, text));
  EXPECT_STREQ("John Smith", text);
  ASSERT_EQ(0, vq_extract_info_preproc_rgx_count_get(h_, info_, &n));
  EXPECT_EQ(0u, n);
  EXPECT_EQ(-800, vq_extract_info_preprocessed_info_get(h_, info_, 0, text, &n));
  // Multi-token: the known words stay in the remaining words.
  ASSERT_EQ(0, extract(h_, "Multi", "Dr John Smith New York", info_).rc);
  ASSERT_EQ(0, vq_extract_info_chopped_word_list_count_get(h_, info_, &n));
  EXPECT_EQ(5u, n);
}

TEST_F(ExtractInfo, IterationsOfAParseMatch) {
  ASSERT_EQ(0, extract(h_, "Contact", "Dr John Smith New York", info_).rc);
  // Iteration 0 is the search of the run, iteration 1 the closing one with the final word
  // statuses.
  ASSERT_EQ(2u, iterations());
  // The run John Smith; the known words excluded (0), still counted.
  uint32_t n = 0;
  ASSERT_EQ(0, vq_extract_info_iteration_state_word_count_get(h_, info_, 0, &n));
  EXPECT_EQ(5u, n);
  // Indexed by input word. John and Smith, words 1 and 2, go from 2 while they are searched to 3
  // at the end.
  const uint32_t run[] = {0, 2, 2, 0, 0}, final_[] = {0, 3, 3, 0, 0};
  for (uint32_t w = 0; w < 5; w++) {
    EXPECT_EQ(run[w], status(0, w)) << w;
    EXPECT_EQ(final_[w], status(1, w)) << w;
  }
  uint32_t s = 0, begin = 0, end = 0;
  ASSERT_EQ(0, vq_extract_info_iteration_state_word_info_get(h_, info_, 0, 1, &s, &begin, &end));
  EXPECT_EQ(3u, begin);  // "Dr " before "John"
  // The end is the offset of the last character, not one past it: John occupies 3 to 6.
  EXPECT_EQ(6u, end);
  EXPECT_EQ(-800, vq_extract_info_iteration_state_word_info_get(h_, info_, 0, 5, &s, &begin, &end));
  char text[1028];
  ASSERT_EQ(0, vq_extract_info_iteration_state_string_get(h_, info_, 1, text));
  EXPECT_STREQ("Dr John Smith New York", text);
  ASSERT_EQ(0, vq_extract_info_iteration_matched_count_get(h_, info_, 0, &n));
  EXPECT_EQ(1u, n);
  // Turns a place among the matched patterns into the pattern's index. One pattern matched, so
  // place 0 is valid and place 1 is refused.
  ASSERT_EQ(0, vq_extract_info_iteration_pattern_index_get_by_winner(h_, info_, 0, 0, &n));
  EXPECT_EQ(0u, n);
  EXPECT_EQ(-800, vq_extract_info_iteration_pattern_index_get_by_winner(h_, info_, 0, 1, &n));
  ASSERT_EQ(0, vq_extract_info_iteration_matched_soln_set_count_get(h_, info_, 0, 0, &n));
  EXPECT_EQ(1u, n);
  uint32_t kind = 0, solutions = 0;
  ASSERT_EQ(0, vq_extract_info_iteration_matched_info_get(h_, info_, 0, 0, 0, text, &kind, &solutions));
  EXPECT_STREQ("John Smith", text);
  // Kind 1 is a match with parser solutions; the word match in the next test is kind 2 and has
  // none.
  EXPECT_EQ(1u, kind);
  // Asserted because the calls below use solution 0 and then the count itself as the first index
  // past the end.
  ASSERT_GE(solutions, 1u);
  int32_t score = 0;
  EXPECT_EQ(0, vq_extract_info_iteration_pattern_solution_score_get(h_, info_, 0, 0, 0, 0, &score));
  EXPECT_EQ(-800, vq_extract_info_iteration_pattern_solution_score_get(h_, info_, 0, 0, 0, solutions,
                                                                       &score));
  vq_solution_rule* rule = nullptr;
  ASSERT_EQ(0, vq_extract_info_iteration_pattern_best_solution_rule_get(h_, info_, 0, 0, 0, 77, &rule));
  ASSERT_NE(nullptr, rule);
  ASSERT_EQ(0, vq_extract_info_iteration_pattern_solution_rule_string_get(h_, info_, 0, rule, text));
  EXPECT_STREQ("John Smith", text);
  // The rule handed out belongs to the caller and is freed here through the session.
  EXPECT_EQ(0, vq_solution_rule_free(h_, rule));
  vq_morph_analyzer_info* morph = nullptr;
  ASSERT_EQ(0, vq_extract_info_iteration_morph_analyzer_info_get(h_, info_, 0, &morph));
  EXPECT_NE(nullptr, morph);
  // The final iteration has word statuses only.
  ASSERT_EQ(0, vq_extract_info_iteration_morph_analyzer_info_get(h_, info_, 1, &morph));
  // morph still held the pointer from iteration 0, so null proves that the getter clears its
  // output and does not just return 0.
  EXPECT_EQ(nullptr, morph);
  ASSERT_EQ(0, vq_extract_info_iteration_matched_count_get(h_, info_, 1, &n));
  EXPECT_EQ(0u, n);
  EXPECT_EQ(-800, vq_extract_info_iteration_matched_soln_set_count_get(h_, info_, 1, 0, &n));
  EXPECT_EQ(-800, vq_extract_info_iteration_matched_count_get(h_, info_, 2, &n));
}

TEST_F(ExtractInfo, WordMatchesAndTheOrderOfChecks) {
  ASSERT_EQ(0, extract(h_, "MaxOne", "John Smith Mary", info_).rc);
  ASSERT_GE(iterations(), 2u);
  char text[1028];
  uint32_t kind = 0, solutions = 9;
  ASSERT_EQ(0, vq_extract_info_iteration_matched_info_get(h_, info_, 0, 0, 0, text, &kind, &solutions));
  EXPECT_EQ(2u, kind);
  EXPECT_STREQ("John", text);
  // Preset to 9 above, so the 0 was really written: a word match has no solutions.
  EXPECT_EQ(0u, solutions);
  int32_t score = 0;
  vq_solution_rule* rule = nullptr;
  // The kind is checked before the solution index.
  EXPECT_EQ(-700, vq_extract_info_iteration_pattern_solution_score_get(h_, info_, 0, 0, 0, 0, &score));
  // Solution 99 would be out of range, yet the answer is -700 and not -800, which shows that the
  // kind is looked at first.
  EXPECT_EQ(-700, vq_extract_info_iteration_pattern_solution_rule_get(h_, info_, 0, 0, 0, 99, &rule));
  EXPECT_EQ(-700, vq_extract_info_iteration_pattern_best_solution_rule_get(h_, info_, 0, 0, 0, 0, &rule));
  // Iteration, then pattern, then match record.
  EXPECT_EQ(-800, vq_extract_info_iteration_pattern_solution_score_get(h_, info_, 99, 0, 0, 0, &score));
  // Solution 0 on the word match gives -700, so -800 here shows that the bad index is noticed
  // before the kind.
  EXPECT_EQ(-800, vq_extract_info_iteration_pattern_solution_score_get(h_, info_, 0, 1, 0, 0, &score));
  EXPECT_EQ(-800, vq_extract_info_iteration_pattern_solution_score_get(h_, info_, 0, 0, 1, 0, &score));
  EXPECT_EQ(-802, vq_extract_info_iteration_matched_info_get(h_, nullptr, 0, 0, 0, text, &kind, &solutions));
  // The parser off: no iterations; a new run empties the info first.
  ASSERT_EQ(0, extract(h_, "ContactOff", "Dr John", info_).rc);
  // The info still held the MaxOne iterations before this run, so 0 means they were removed.
  EXPECT_EQ(0u, iterations());
  // A null info is accepted and returns 0; info_ itself is left for TearDown.
  EXPECT_EQ(0, vq_extract_info_free(h_, nullptr));
}

}  // namespace
}  // namespace xtest
