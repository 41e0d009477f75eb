// The locale guess and its exports over the test knowledge base of
// testdata/guess: the combination of the three pieces of evidence, the
// choice among candidates (ties, minimum scores, force choice and its
// override, pruning), pattern matching by element and by phrase, the info
// object and the four older locale calls.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>

#include "guess_fixture.h"

namespace {

using namespace gtest_guess;
using Guess = GuessKb;

// 12 digits, 5 lower-case letters and 3 dots: under L1's "Guess" the
// language score is 600 (digits, Medium) and the regex score 500 (lower
// case, High).
const char kDigitsAndLower[] = "123456789012abcde...";

TEST_F(Guess, EvidenceCombinesByProbabilisticOr) {
  Info info(h_);
  Guessed g = guess(h_, "Guess", kDigitsAndLower, {kL1}, info);
  ASSERT_EQ(0, g.rc) << vqtest::error_texts(h_);
  EXPECT_EQ(kL1, g.locale);
  double s = 0, w = 0;
  ASSERT_EQ(0, vq_guess_info_language_guess_score_get(h_, info, 0, &s, &w));
  EXPECT_DOUBLE_EQ(600.0, s);
  EXPECT_DOUBLE_EQ(600.0, w);
  ASSERT_EQ(0, vq_guess_info_known_regexlib_score_get(h_, info, 0, &s, &w));
  EXPECT_DOUBLE_EQ(500.0, s);
  EXPECT_NEAR(200.0, w, 1e-9);  // 1000 x (1 - 0.6) x 0.5
  ASSERT_EQ(0, vq_guess_info_score_get(h_, info, 0, &s));
  EXPECT_NEAR(800.0, s, 1e-9);
  EXPECT_EQ(800, score(h_, "Guess", kDigitsAndLower, kL1));

  // A "Never" library covering a quarter of the text with no language
  // evidence: -1000, which leaves nothing.
  ASSERT_EQ(0, guess(h_, "Guess", "abcd123456789012", {kEN}, info).rc);
  ASSERT_EQ(0, vq_guess_info_known_regexlib_score_get(h_, info, 0, &s, &w));
  EXPECT_DOUBLE_EQ(-1000.0, s);
  ASSERT_EQ(0, vq_guess_info_score_get(h_, info, 0, &s));
  EXPECT_EQ(0.0, s);
  EXPECT_EQ(0, score(h_, "Guess", "abcd123456789012", kEN));
}

TEST_F(Guess, ChoiceAmongCandidates) {
  // From ENCAN, which inherits every definition of EN and L1.
  ASSERT_EQ(0, vq_locale_set(h_, kCA));
  // "Parented" lives in EN and is inherited by ENCAN: both score 1000 on
  // upper-case text, L1 has none and is pruned.
  struct Case {
    const char* name;
    const char* text;
    std::vector<int32_t> locales;
    std::vector<uint32_t> min;
    int32_t want;
  } cases[] = {
      {"Parented", "ABCD", {kEN, kCA}, {}, kCA},              // a tie goes to the last
      {"Parented", "ABCD", {kCA, kEN, kL1}, {}, kCA},         // ... only when it is last
      {"Parented", "ABCD", {kEN, kCA}, {2000, 0}, kCA},       // EN below its minimum
      {"Parented", "ABCD", {kEN, kCA}, {0, 2000}, kEN},       // CA below its minimum
      {"Parented", "abcd", {kEN, kCA}, {}, kCA},              // none scores: force choice
      {"Quiet", kDigitsAndLower, {kL1}, {}, kNone},           // force choice off
      {"Guess", "abcd123456789012", {kL1, kEN}, {}, kL1},     // EN scores 0
      {"Guess", kDigitsAndLower, {kL1, kEN, kUS}, {}, kL1},
      {"Parented", "ABCD", {kL1, 11111}, {}, 11111},          // no candidate at all
      {"Quiet", "x", {11111, 22222}, {}, kNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.text);
    Guessed g = guess(h_, c.name, c.text, c.locales, nullptr, c.min.empty() ? nullptr : c.min.data());
    EXPECT_EQ(0, g.rc) << vqtest::error_texts(h_);
    EXPECT_EQ(c.want, g.locale);
    EXPECT_EQ(0u, vqtest::error_count(h_)) << vqtest::error_texts(h_);
    int32_t current = 0;
    EXPECT_EQ(0, vq_locale_get(h_, &current));
    EXPECT_EQ(kCA, current);
  }
  // A count of 0 guesses nothing, even with force choice.
  int32_t out = 5;
  int32_t one = kL1;
  EXPECT_EQ(0, vq_guess_locale(h_, "Guess", kDigitsAndLower, &one, nullptr, 0, &out));
  EXPECT_EQ(kNone, out);
}

TEST_F(Guess, ForceChoiceOverride) {
  int32_t l1 = kL1, out = 0;
  // "Quiet" has force choice off, "Guess" on; "..." scores 0 under both.
  ASSERT_EQ(0, vq_guess_locale_force_choice_override_set(h_, 1));
  EXPECT_EQ(kL1, guess(h_, "Quiet", "...", {kL1}).locale);
  ASSERT_EQ(0, vq_guess_locale_force_choice_override_set(h_, 0));
  EXPECT_EQ(kNone, guess(h_, "Guess", "...", {kL1}).locale);
  // A clone takes the override over; a new handle has none.
  vqtest::Session clone;
  ASSERT_EQ(0, vq_clone(h_, clone.out()));
  ASSERT_EQ(0, vq_locale_set(clone, kL1));
  EXPECT_EQ(kNone, guess(clone, "Guess", "...", {kL1}).locale);
  ASSERT_EQ(0, vq_guess_locale_force_choice_override_remove(h_));
  EXPECT_EQ(kL1, guess(h_, "Guess", "...", {kL1}).locale);
  EXPECT_EQ(0, vq_guess_locale(h_, "Quiet", "...", &l1, nullptr, 1, &out));
  EXPECT_EQ(kNone, out);
}

// A definition name is read in the session encoding before it is looked
// at: in every encoding the named definition guesses and an unknown name
// is one that no surfaced definition bears.
TEST_F(Guess, DefinitionNamesInEverySessionEncoding) {
  int32_t set[2] = {kL1, kEN};
  auto in = [&](const std::string& utf8) { return vqtest::session_text(h_, utf8); };
  vqtest::each_session_encoding(h_, [&](uint32_t) {
    int32_t guessed = 0;
    EXPECT_EQ(0, vq_guess_locale(h_, in("Guess").c_str(), in(kDigitsAndLower).c_str(), set,
                                 nullptr, 2, &guessed))
        << vqtest::error_texts(h_);
    EXPECT_EQ(kL1, guessed);
    EXPECT_EQ(-701, vq_guess_locale(h_, in("Nope").c_str(), in("x").c_str(), set, nullptr, 2,
                                    &guessed));
    int32_t code = 0;
    char text[4 * VQ_NAME_TEXT_SIZE] = {0};
    ASSERT_EQ(0, vq_error_info_get(h_, &code, text));
    EXPECT_NE(std::string::npos, vqtest::utf8_text(h_, text).find("Nope"));
  });
}

TEST_F(Guess, RunAndScoreCallsFindTheirDefinitions) {
  int32_t set[2] = {kL1, kEN};
  int32_t out = 0, s = 0;
  uint32_t index = 0;
  ASSERT_EQ(0, vq_guess_defn_index_get_by_name(h_, "Guess", &index));
  EXPECT_EQ(0, vq_guess_locale(h_, "Guess", kDigitsAndLower, set, nullptr, 2, &out));
  EXPECT_EQ(kL1, out);
  EXPECT_EQ(0, vq_guess_locale_by_index(h_, index, kDigitsAndLower, set, nullptr, 2, &out));
  EXPECT_EQ(0, vq_guess_locale_score_by_index(h_, index, kDigitsAndLower, kL1, &s));
  EXPECT_EQ(800, s);
  // The older calls answer alike, without minimum scores.
  out = 0;
  EXPECT_EQ(0, vq_locale_guess(h_, "Guess", kDigitsAndLower, set, 2, &out));
  EXPECT_EQ(kL1, out);
  out = 0;
  EXPECT_EQ(0, vq_locale_guess_by_index(h_, index, kDigitsAndLower, set, 2, &out));
  EXPECT_EQ(kL1, out);
  s = 0;
  EXPECT_EQ(0, vq_locale_score(h_, "Guess", kDigitsAndLower, kL1, &s));
  EXPECT_EQ(800, s);
  s = 0;
  EXPECT_EQ(0, vq_locale_score_by_index(h_, index, kDigitsAndLower, kL1, &s));
  EXPECT_EQ(800, s);
  // No copy of the definition in that locale: score 0.
  ASSERT_EQ(0, vq_locale_set(h_, kEN));
  s = 7;
  EXPECT_EQ(0, vq_guess_locale_score(h_, "Parented", "ABCD", kL1, &s));
  EXPECT_EQ(0, s);
  EXPECT_EQ(0, vq_guess_locale_score(h_, "Parented", "ABCD", kCA, &s));
  EXPECT_EQ(1000, s);
  ASSERT_EQ(0, vq_locale_set(h_, kL1));

  // Unsurfaced: only the nonsurfaced calls find them; unknown names -701,
  // indexes out of range -800, outputs untouched.
  out = 42;
  s = 42;
  EXPECT_EQ(-701, vq_guess_locale(h_, "Nope", "x", set, nullptr, 2, &out));
  EXPECT_EQ(-701, vq_locale_score(h_, "Nope", "x", kL1, &s));
  EXPECT_EQ(-800, vq_guess_locale_by_index(h_, 999, "x", set, nullptr, 2, &out));
  EXPECT_EQ(-800, vq_guess_locale_score_by_index(h_, 999, "x", kL1, &s));
  EXPECT_EQ(-800, vq_locale_score_by_index(h_, 999, "x", kL1, &s));
  EXPECT_EQ(42, out);
  EXPECT_EQ(42, s);
  EXPECT_EQ(-802, vq_guess_locale(h_, nullptr, "x", set, nullptr, 2, &out));
  EXPECT_EQ("'name' is null.", vqtest::last_error(h_).text);
  EXPECT_EQ(-802, vq_locale_guess(h_, nullptr, "Montreal", set, 2, &out));
  EXPECT_EQ("'guess_defn_name' is null.", vqtest::last_error(h_).text);
  EXPECT_EQ(-802, vq_locale_score_by_index(h_, 0, "x", kL1, nullptr));
  EXPECT_EQ("'score' is null.", vqtest::last_error(h_).text);
}

TEST_F(Guess, InfoRecordsFollowTheCallersOrder) {
  Info info(h_);
  ASSERT_EQ(0, guess(h_, "Guess", kDigitsAndLower, {kL1, 11111, kEN, 22222, kUS}, info).rc)
      << vqtest::error_texts(h_);
  EXPECT_EQ(0u, vqtest::error_count(h_));
  uint32_t n = 0;
  ASSERT_EQ(0, vq_guess_info_pruned_locales_count_get(h_, info, &n));
  ASSERT_EQ(3u, n);
  int32_t codes[3] = {0, 0, 0};
  for (uint32_t i = 0; i < 3; i++) ASSERT_EQ(0, vq_guess_info_pruned_locale_get(h_, info, i, &codes[i]));
  EXPECT_EQ(kL1, codes[0]);
  EXPECT_EQ(kEN, codes[1]);
  EXPECT_EQ(kUS, codes[2]);

  // L1: no word analysis; EN: no language-guess definition.
  uint32_t count = 9;
  vq_morph_analyzer_info* ma = reinterpret_cast<vq_morph_analyzer_info*>(1);
  double s = 1, w = 1;
  EXPECT_EQ(0, vq_guess_info_chopped_word_list_count_get(h_, info, 0, &count));
  EXPECT_EQ(0u, count);
  EXPECT_EQ(0, vq_guess_info_pattern_count_get(h_, info, 0, &count));
  EXPECT_EQ(0u, count);
  EXPECT_EQ(0, vq_guess_info_morph_analyzer_info_get(h_, info, 0, &ma));
  EXPECT_EQ(nullptr, ma);
  EXPECT_EQ(0, vq_guess_info_pattern_score_get(h_, info, 0, &s, &w));
  EXPECT_EQ(0.0, s);
  vq_language_guess_info* li = nullptr;
  EXPECT_EQ(0, vq_guess_info_language_guess_info_get(h_, info, 0, &li));
  EXPECT_NE(nullptr, li);
  EXPECT_EQ(0, vq_guess_info_language_guess_info_get(h_, info, 1, &li));
  EXPECT_EQ(nullptr, li);
  EXPECT_EQ(0, vq_guess_info_language_guess_score_get(h_, info, 1, &s, &w));
  EXPECT_EQ(0.0, s);
  // The known-regexlib record of L1: gs_lower, High, 5 bytes.
  EXPECT_EQ(0, vq_guess_info_known_regexlib_count_get(h_, info, 0, &count));
  EXPECT_EQ(1u, count);
  char name[1028];
  uint32_t like = 0, matches = 0;
  ASSERT_EQ(0, vq_guess_info_known_regexlib_info_get(h_, info, 0, 0, name, &like, &matches, &s));
  EXPECT_STREQ("gs_lower", name);
  EXPECT_EQ(1u, like);
  EXPECT_EQ(5u, matches);
  EXPECT_DOUBLE_EQ(500.0, s);
  // ENUSA analysed the words.
  EXPECT_EQ(0, vq_guess_info_chopped_word_list_count_get(h_, info, 2, &count));
  EXPECT_EQ(1u, count);
  EXPECT_EQ(0, vq_guess_info_morph_analyzer_info_get(h_, info, 2, &ma));
  EXPECT_NE(nullptr, ma);
  EXPECT_EQ(0, vq_guess_info_chopped_word_get(h_, info, 2, 0, name));
  EXPECT_STREQ(kDigitsAndLower, name);
  // Always 0: vocabulary evidence and discarded.
  uint32_t discarded = 5;
  for (uint32_t i = 0; i < 3; i++) {
    EXPECT_EQ(0, vq_guess_info_known_vocab_score_get(h_, info, i, &s, &w));
    EXPECT_EQ(0.0, s + w);
  }
  EXPECT_EQ(0, vq_guess_info_discarded_get(h_, info, 99, &discarded));
  EXPECT_EQ(0u, discarded);
  // Every index is checked against its count.
  EXPECT_EQ(-800, vq_guess_info_pruned_locale_get(h_, info, 3, &codes[0]));
  EXPECT_EQ(-800, vq_guess_info_score_get(h_, info, 3, &s));
  EXPECT_EQ(-800, vq_guess_info_known_regexlib_info_get(h_, info, 0, 1, name, &like, &matches, &s));
  EXPECT_EQ(-800, vq_guess_info_chopped_word_get(h_, info, 2, 1, name));
  EXPECT_EQ(-800, vq_guess_info_pattern_phrase_count_get(h_, info, 0, 0, &count));
  EXPECT_EQ(-800, vq_guess_info_pattern_score_get(h_, info, 3, &s, &w));
  EXPECT_EQ(0, vq_guess_info_free(h_, nullptr));

  // A second run into the same object replaces its records.
  ASSERT_EQ(0, guess(h_, "Guess", kDigitsAndLower, {kEN}, info).rc);
  ASSERT_EQ(0, vq_guess_info_pruned_locales_count_get(h_, info, &n));
  EXPECT_EQ(1u, n);
}

// The pattern records of ENUSA's definition name over text.
struct Patterns {
  std::vector<double> scores;
  std::vector<uint32_t> kinds, matched, stops;
  double pattern_score = 0;
};

static Patterns patterns_of(vq_session* h, vq_guess_info* info) {
  Patterns p;
  uint32_t n = 0;
  EXPECT_EQ(0, vq_guess_info_pattern_count_get(h, info, 0, &n));
  for (uint32_t i = 0; i < n; i++) {
    uint32_t matched = 0, stop = 0, kind = 0;
    double s = 0;
    EXPECT_EQ(0, vq_guess_info_pattern_info_get(h, info, 0, i, &matched, &stop, &kind, &s));
    p.scores.push_back(s);
    p.kinds.push_back(kind);
    p.matched.push_back(matched);
    p.stops.push_back(stop);
  }
  double w = 0;
  EXPECT_EQ(0, vq_guess_info_pattern_score_get(h, info, 0, &p.pattern_score, &w));
  return p;
}

TEST_F(Guess, PatternWeightsAndTheStopSwitch) {
  ASSERT_EQ(0, vq_locale_set(h_, kUS));
  Info info(h_);
  ASSERT_EQ(0, guess(h_, "Weights", "AA BB CC DD EE FF GG", {kUS}, info).rc)
      << vqtest::error_texts(h_);
  Patterns p = patterns_of(h_, info);
  const double weights[7] = {8, 4, 2, 1, 0.5, 0.25, -1};
  ASSERT_EQ(7u, p.scores.size());
  for (int i = 0; i < 7; i++) {
    EXPECT_NEAR(1000.0 * weights[i] / 7.0, p.scores[i], 1e-9) << i;
    EXPECT_EQ(2u, p.kinds[i]);
    EXPECT_EQ(1u, p.matched[i]);
  }
  EXPECT_EQ(1000.0, p.pattern_score);  // 2107 cut to 1000

  // "Never" alone subtracts: no lower bound for the pattern score.
  ASSERT_EQ(0, guess(h_, "Weights", "GG GG", {kUS}, info).rc);
  p = patterns_of(h_, info);
  EXPECT_NEAR(-1000.0, p.pattern_score, 1e-9);

  // A likelihood outside its scale (stored as given by the editing calls)
  // weighs as "Medium".
  part(h_, "Weights", kUS)->patterns[6].likelihood = 42;
  ASSERT_EQ(0, guess(h_, "Weights", "GG GG", {kUS}, info).rc);
  EXPECT_NEAR(1000.0, patterns_of(h_, info).pattern_score, 1e-9);

  // A matching pattern with its stop switch on ends the scoring.
  ASSERT_EQ(0, guess(h_, "Stopper", "AA BB", {kUS}, info).rc);
  p = patterns_of(h_, info);
  ASSERT_EQ(1u, p.scores.size());
  EXPECT_EQ(1u, p.stops[0]);
  EXPECT_NEAR(4000.0, p.scores[0], 1e-9);
  ASSERT_EQ(0, guess(h_, "Stopper", "BB CC", {kUS}, info).rc);
  p = patterns_of(h_, info);
  ASSERT_EQ(2u, p.scores.size());
  EXPECT_EQ(0u, p.stops[0]);
  EXPECT_EQ(0u, p.matched[0]);
  EXPECT_NEAR(500.0, p.scores[1], 1e-9);
  EXPECT_EQ(1u, p.matched[1]);
}

TEST_F(Guess, ElementAndPhraseMatching) {
  ASSERT_EQ(0, vq_locale_set(h_, kUS));
  Info info(h_);
  char text[1028];
  // An element match records the chopped word; the phrase-solution calls
  // refuse it.
  ASSERT_EQ(0, guess(h_, "Weights", "AA", {kUS}, info).rc);
  ASSERT_EQ(0, vq_guess_info_pattern_phrase_string_get(h_, info, 0, 0, 0, text));
  EXPECT_STREQ("AA", text);
  uint32_t count = 0, score = 0;
  vq_solution_rule* rule = nullptr;
  EXPECT_EQ(-700, vq_guess_info_pattern_phrase_solution_count_get(h_, info, 0, 0, 0, &count));
  EXPECT_EQ(-700, vq_guess_info_pattern_phrase_solution_score_get(h_, info, 0, 0, 0, 0, &score));
  EXPECT_EQ(-700, vq_guess_info_pattern_phrase_solution_rule_get(h_, info, 0, 0, 0, 0, &rule));
  EXPECT_EQ(-700, vq_guess_info_pattern_best_phrase_solution_rule_get(h_, info, 0, 0, 0, &rule));

  // A phrase through the grammar: ADDRESS -> NUM WORD STREETTYPE covers
  // all three words.
  ASSERT_EQ(0, guess(h_, "PhraseAddress", "12 main street", {kUS}, info).rc)
      << vqtest::error_texts(h_);
  Patterns p = patterns_of(h_, info);
  ASSERT_EQ(1u, p.kinds.size());
  EXPECT_EQ(1u, p.kinds[0]);
  EXPECT_NEAR(1000.0, p.scores[0], 1e-9);
  ASSERT_EQ(0, vq_guess_info_pattern_phrase_count_get(h_, info, 0, 0, &count));
  ASSERT_EQ(1u, count);
  ASSERT_EQ(0, vq_guess_info_pattern_phrase_string_get(h_, info, 0, 0, 0, text));
  EXPECT_STREQ("12 main street", text);
  ASSERT_EQ(0, vq_guess_info_pattern_phrase_solution_count_get(h_, info, 0, 0, 0, &count));
  EXPECT_GE(count, 1u);
  EXPECT_EQ(0, vq_guess_info_pattern_phrase_solution_score_get(h_, info, 0, 0, 0, 0, &score));
  ASSERT_EQ(0, vq_guess_info_pattern_best_phrase_solution_rule_get(h_, info, 0, 0, 0, &rule));
  ASSERT_NE(nullptr, rule);
  ASSERT_EQ(0, vq_guess_info_pattern_phrase_solution_rule_string_get(h_, info, 0, rule, text));
  EXPECT_STREQ("12 main street", text);
  EXPECT_EQ(0, vq_solution_rule_free(h_, rule));
  EXPECT_EQ(-800, vq_guess_info_pattern_phrase_solution_score_get(h_, info, 0, 0, 0, count, &score));

  // ENUSA's "Guess": the street type first (High), then the address
  // phrase, which cannot take the word the street type took already.
  ASSERT_EQ(0, guess(h_, "Guess", "12 main street", {kUS}, info).rc);
  p = patterns_of(h_, info);
  ASSERT_EQ(2u, p.scores.size());
  EXPECT_NEAR(2000.0 / 3.0, p.scores[0], 1e-9);
  EXPECT_EQ(2u, p.kinds[0]);
  EXPECT_EQ(0.0, p.scores[1]);
  EXPECT_EQ(0u, p.kinds[1]);

  // A Phrase pattern whose root category has no rules matches one-word
  // texts only.
  ASSERT_EQ(0, guess(h_, "Phrase1", "street", {kUS}, info).rc);
  EXPECT_NEAR(1000.0, patterns_of(h_, info).pattern_score, 1e-9);
  ASSERT_EQ(0, guess(h_, "Phrase1", "main street", {kUS}, info).rc);
  EXPECT_EQ(0.0, patterns_of(h_, info).pattern_score);
}

TEST_F(Guess, OnlyTheFirst32WordsMatch) {
  ASSERT_EQ(0, vq_locale_set(h_, kUS));
  std::string text;
  for (int i = 0; i < 40; i++) text += "w" + std::to_string(i) + " ";
  Info info(h_);
  ASSERT_EQ(0, guess(h_, "Any", text.c_str(), {kUS}, info).rc) << vqtest::error_texts(h_);
  uint32_t count = 0;
  ASSERT_EQ(0, vq_guess_info_chopped_word_list_count_get(h_, info, 0, &count));
  EXPECT_EQ(40u, count);
  Patterns p = patterns_of(h_, info);
  ASSERT_EQ(1u, p.scores.size());
  EXPECT_NEAR(800.0, p.scores[0], 1e-9);  // 32 of 40 words, Medium
}

TEST_F(Guess, AFailingCandidateRestoresTheLocaleAndLeavesOutputs) {
  ASSERT_EQ(0, vq_locale_set(h_, kUS));
  for (int round = 0; round < 2; round++) {
    Guessed g = guess(h_, "BadSought", "12 main street", {kL1, kUS});
    EXPECT_EQ(-706, g.rc);
    EXPECT_EQ(777, g.locale);
    EXPECT_NE(std::string::npos, vqtest::error_texts(h_).find("NOPE")) << vqtest::error_texts(h_);
    int32_t current = 0;
    EXPECT_EQ(0, vq_locale_get(h_, &current));
    EXPECT_EQ(kUS, current);
    EXPECT_EQ(0u, part(h_, "BadSought", kUS)->configured);
  }
  EXPECT_EQ(-706, guess(h_, "BadRoot", "12 main street", {kUS}).rc);
}

TEST_F(Guess, ClonesGuessInParallelThreads) {
  // Every clone meets the definitions unconfigured; one configures each.
  constexpr int kThreads = 4;
  std::vector<vqtest::Session> clones(kThreads);
  for (auto& c : clones) {
    ASSERT_EQ(0, vq_clone(h_, c.out()));
    ASSERT_EQ(0, vq_locale_set(c, kUS));
  }
  std::atomic<int> wrong{0};
  vqtest::run_together(kThreads, [&](int t) {
    for (int round = 0; round < 10; round++) {
      Guessed g = guess(clones[t], "Guess", round % 2 ? "12 MAIN STREET" : kDigitsAndLower,
                        {kL1, kEN, kUS});
      if (g.rc != 0 || g.locale != (round % 2 ? kUS : kL1)) wrong++;
    }
  });
  EXPECT_EQ(0, wrong.load());
}

TEST_F(Guess, BadTextsGiveCodesNotCrashes) {
  std::string big(1 << 20, 'a');
  const std::string texts[] = {"", "\xff\xfe", big, std::string(300, ' ') + "12 main street"};
  for (const auto& t : texts) {
    Guessed g = guess(h_, "Guess", t.c_str(), {kL1, kEN, kUS, kUS, kCA});
    EXPECT_TRUE(g.rc == 0 || g.rc < 0) << g.rc;
    int32_t current = 0;
    EXPECT_EQ(0, vq_locale_get(h_, &current));
    EXPECT_EQ(kL1, current);
  }
}

}  // namespace
