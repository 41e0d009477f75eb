/*
** Tests of the language-guess scorer and its exports. The expected figures
** are recomputed here from the scoring formulas: with a profile trained
** from ABC (count 3) and BCD (count 1), each trigram has a prefix of its
** own, so ln((c + 1) / 257) is its log-probability, best is ln(4 / 257)
** and an unseen n-gram counts ln(0.5 / 2).
*/
#include <gtest/gtest.h>
#include <math.h>

#include <atomic>
#include <random>
#include <string>
#include <vector>

#include "lang_fixture.h"
#include "vqi_case.h"
#include "vqi_encoding.h"
#include "vqi_util.h"

namespace {

using ltest::LangKb;
using vqtest::kNone;

// The figures come to about -4.163, -4.856 and -1.386. An unseen trigram therefore has the largest
// logarithm of the three, and the differences taken in ngram_score are negative both above and
// below the line.
const double kBest = log(4.0 / 257.0), kBcd = log(2.0 / 257.0), kUnseen = log(0.25);

// The n-gram score of a text of t n-gram positions whose log-probabilities sum to sum.
double ngram_score(double sum, double t) {
  // Linear scale on which a text of unseen n-grams gives 0 and one made up of the best n-gram
  // gives 1000. It is not bounded at 1000: for ABCD the quotient is -6.246 / -5.553, hence
  // 1124.82. t must not be 0.
  return 1000.0 * (sum - t * kUnseen) / (t * kBest - t * kUnseen);
}

// One info object serves a whole test and each scoring call refills it, so a getter speaks of the
// latest score only.
class LangScoreTest : public LangKb {
 protected:
  // The base SetUp has to come first: it makes h_ and loads L1, and the info object is created on
  // that handle.
  void SetUp() override {
    LangKb::SetUp();
    ASSERT_EQ(0, vq_language_guess_info_init(h_, &info_));
  }
  // Runs while h_ is still open, since members are destroyed only after TearDown; freeing the info
  // needs the handle.
  void TearDown() override { EXPECT_EQ(0, vq_language_guess_info_free(h_, info_)); }
  // Scores text under defn and checks the return code against rc. The start value 12345 comes back
  // if the call leaves its output alone, so a missing write is not mistaken for a score of 0.
  uint32_t score(vq_session* h, const char* defn, const char* text, int rc = 0) {
    uint32_t out = 12345;
    EXPECT_EQ(rc, vq_language_guess_score_with_info(h, defn, text, &out, info_))
        << defn << " " << text << " " << errors(h);
    return out;
  }
  // Reads one double from the info of the last score() call; a getter that writes nothing shows up
  // as -1.
  double get(int (*getter)(vq_session*, vq_language_guess_info*, double*)) {
    double v = -1;
    EXPECT_EQ(0, getter(h_, info_, &v));
    return v;
  }
  vq_language_guess_info* info_ = nullptr;
};

TEST_F(LangScoreTest, NgramScoresFollowTheFormula) {
  // The final score is the raw n-gram score times the bias 0.5, as the regex side adds 0: 1000
  // gives 500 and 1124.82 gives 562. ABX holds one unseen trigram and so lands on 0; AB is shorter
  // than the window and has no trigram at all.
  struct {
    const char* text;
    double ngram;
    uint32_t final_score;
  } cases[] = {
      {"ABC", 1000.0, 500},
      {"abc", 1000.0, 500},
      {"ABX", 0.0, 0},
      {"ABCD", ngram_score(kBest + kBcd, 2), 562},
      {"XYZW", ngram_score(2 * kUnseen, 2), 0},
      {"AB", 0.0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.final_score, score(h_, "Toy", c.text));
    EXPECT_NEAR(c.ngram, get(vq_language_guess_info_ngram_raw_score_get), 1e-6);
    EXPECT_NEAR(c.ngram / 2, get(vq_language_guess_info_ngram_weighted_score_get), 1e-6);
    EXPECT_EQ(0.5, get(vq_language_guess_info_ngram_bias_get));
    EXPECT_EQ(0.5, get(vq_language_guess_info_regex_bias_get));
    EXPECT_EQ(0.0, get(vq_language_guess_info_regex_raw_score_get));
  }
  EXPECT_NEAR(1124.82, ngram_score(kBest + kBcd, 2), 0.01);
  score(h_, "Toy", "ABCD");
  // The final score is kept in the info as a double, before the fraction is dropped for the
  // integer result 562.
  EXPECT_NEAR(562.41, get(vq_language_guess_info_regex_final_score_get), 0.01);
}

TEST_F(LangScoreTest, BiasesDecideWhatIsComputed) {
  // Regex Only: one Never library covering half the text.
  EXPECT_EQ(0u, score(h_, "RegexOnly", "ABCD"));
  // The library covers 2 of the 4 bytes with the factor -4, so 2 x -4 / 4 x 1000 = -2000. The
  // integer score returned above for this negative figure is 0.
  EXPECT_EQ(-2000.0, get(vq_language_guess_info_regex_raw_score_get));
  EXPECT_EQ(0.0, get(vq_language_guess_info_ngram_raw_score_get));
  EXPECT_EQ(0.0, get(vq_language_guess_info_ngram_bias_get));
  EXPECT_EQ(1.0, get(vq_language_guess_info_regex_bias_get));
  uint32_t count = 9, likelihood = 9, covered = 9;
  double contribution = 0;
  char name[1028];
  EXPECT_EQ(0, vq_language_guess_info_known_regexlib_count_get(h_, info_, &count));
  EXPECT_EQ(1u, count);
  EXPECT_EQ(0, vq_language_guess_info_known_regexlib_info_get(h_, info_, 0, name, &likelihood,
                                                               &covered, &contribution));
  EXPECT_STREQ("rx_ab", name);
  EXPECT_EQ(5u, likelihood);
  EXPECT_EQ(2u, covered);
  EXPECT_EQ(-2000.0, contribution);
  EXPECT_EQ(-800, vq_language_guess_info_known_regexlib_info_get(h_, info_, 1, name, &likelihood,
                                                                  &covered, &contribution));
  // Scheme Only: the regex score is not computed.
  EXPECT_EQ(1000u, score(h_, "Both", "XYZ"));
  // The count was 1 after the call before, so this also shows that a new run drops the older regex
  // records.
  EXPECT_EQ(0, vq_language_guess_info_known_regexlib_count_get(h_, info_, &count));
  EXPECT_EQ(0u, count);
  EXPECT_EQ(1.0, get(vq_language_guess_info_ngram_bias_get));
  // Three libraries of Very High, Low and Never over "AB12cd" (6 bytes):
  // (2 x 4 + 2 x 0.5 + 2 x -4) / 6 / 3 x 1000.
  score(h_, "Known", "AB12cd");
  // Each library covers two bytes of the six, and the sum is divided by the number of libraries as
  // well: 1 / 6 / 3 x 1000 is about 55.6.
  EXPECT_NEAR(1000.0 * (8.0 + 1.0 - 8.0) / 6.0 / 3.0,
              get(vq_language_guess_info_regex_raw_score_get), 1e-9);
  // No training schemes: n-gram score 0 without error.
  EXPECT_EQ(0u, score(h_, "Empty", "ABC"));
}

TEST_F(LangScoreTest, CasedStringNgramsAndPositions) {
  score(h_, "Cased", "abc");
  char text[1028];
  EXPECT_EQ(0, vq_language_guess_info_cased_string_get(h_, info_, text));
  EXPECT_STREQ("abc", text);
  uint32_t count = 0;
  EXPECT_EQ(0, vq_language_guess_info_ngram_count_get(h_, info_, &count));
  ASSERT_EQ(3u, count);
  // Keyed by n-gram text, so the comparison below does not depend on the order in which the info
  // lists them.
  std::map<std::string, uint32_t> positions;
  for (uint32_t i = 0; i < count; i++) {
    uint32_t first = 9, freq = 9, weight = 9;
    ASSERT_EQ(0, vq_language_guess_info_input_ngram_info_get(h_, info_, i, text, &first, &freq,
                                                             &weight));
    EXPECT_EQ(1u, freq);
    EXPECT_EQ(0u, weight);  // a run-time handle
    positions[text] = first;
  }
  // Taken upper-cased; the markers' n-grams are not found in "abc".
  EXPECT_EQ((std::map<std::string, uint32_t>{{"\x02" "AB", 0}, {"ABC", 0}, {"BC\x03", 1}}),
            positions);

  score(h_, "Toy", "abcd");
  EXPECT_EQ(0, vq_language_guess_info_cased_string_get(h_, info_, text));
  EXPECT_STREQ("ABCD", text);
  // Without this the entries of the first text would stay in the map and the comparison below
  // would fail.
  positions.clear();
  for (uint32_t i = 0; i < 2; i++) {
    uint32_t first = 9, freq = 9, weight = 9;
    ASSERT_EQ(0, vq_language_guess_info_input_ngram_info_get(h_, info_, i, text, &first, &freq,
                                                             &weight));
    positions[text] = first;
  }
  // Positions in the cased string count from 1 here: ABC starts at the first character of ABCD and
  // BCD at the second.
  EXPECT_EQ((std::map<std::string, uint32_t>{{"ABC", 1}, {"BCD", 2}}), positions);
  uint32_t a = 0, b = 0, c = 0;
  EXPECT_EQ(-800, vq_language_guess_info_input_ngram_info_get(h_, info_, 2, text, &a, &b, &c));
  EXPECT_EQ(-800,
            vq_language_guess_info_input_ngram_info_get_by_lib(h_, info_, 0, 0, text, &a, &b, &c));
}

TEST_F(LangScoreTest, PreprocessingAppliesInOrder) {
  // The first library turns the whole run 12 into a single #, and the second works on that result,
  // turning ab# into xx#. Upper-casing comes last, which is why the cased string is XX# while both
  // records are still in lower case.
  score(h_, "Preproc", "ab12");
  uint32_t count = 0, matched = 9;
  char text[1028];
  EXPECT_EQ(0, vq_language_guess_info_preproc_regexlibs_count_get(h_, info_, &count));
  ASSERT_EQ(2u, count);
  EXPECT_EQ(0, vq_language_guess_info_preproc_info_get(h_, info_, 0, text, &matched));
  EXPECT_STREQ("ab#", text);
  EXPECT_EQ(1u, matched);
  EXPECT_EQ(0, vq_language_guess_info_preproc_info_get(h_, info_, 1, text, &matched));
  EXPECT_STREQ("xx#", text);
  EXPECT_EQ(1u, matched);
  EXPECT_EQ(-800, vq_language_guess_info_preproc_info_get(h_, info_, 2, text, &matched));
  EXPECT_EQ(0, vq_language_guess_info_any_preproc_regexlib_matched_get(h_, info_, &matched));
  EXPECT_EQ(1u, matched);
  EXPECT_EQ(0, vq_language_guess_info_cased_string_get(h_, info_, text));
  EXPECT_STREQ("XX#", text);
}

TEST_F(LangScoreTest, TrainingOnFirstUseAndTheWeightOfAnNgram) {
  // Run-time: the schemes are gone after the first score.
  score(h_, "Both", "ABC");
  // Training happens in the first score and leaves only the merged profile, so the weight per
  // scheme asked for below has no index that is valid.
  EXPECT_EQ(0u, part(h_, "Both")->training_scheme_count);
  uint32_t a = 0, b = 0, c = 0;
  char text[1028];
  EXPECT_EQ(-800,
            vq_language_guess_info_input_ngram_info_get_by_lib(h_, info_, 0, 0, text, &a, &b, &c));

  vqtest::Session s;
  // The edit handle loads its own copy of the definition, which still has its schemes although h_
  // has dropped those of its own.
  vq_session* e = editor(s);
  uint32_t out = 0;
  ASSERT_EQ(0, vq_language_guess_score_with_info(e, "Both", "ABC", &out, info_));
  EXPECT_EQ(2u, part(e, "Both")->training_scheme_count);
  uint32_t first = 0, freq = 0, weight = 0;
  ASSERT_EQ(0, vq_language_guess_info_input_ngram_info_get(e, info_, 0, text, &first, &freq, &weight));
  EXPECT_STREQ("ABC", text);
  // The weight is the sum over both training schemes, 3 from the first and 2 from the second, as
  // the two calls by scheme index show.
  EXPECT_EQ(5u, weight);
  ASSERT_EQ(0, vq_language_guess_info_input_ngram_info_get_by_lib(e, info_, 0, 0, text, &first,
                                                                  &freq, &weight));
  EXPECT_EQ(3u, weight);
  ASSERT_EQ(0, vq_language_guess_info_input_ngram_info_get_by_lib(e, info_, 0, 1, text, &first,
                                                                  &freq, &weight));
  EXPECT_EQ(2u, weight);
  EXPECT_EQ(-800, vq_language_guess_info_input_ngram_info_get_by_lib(e, info_, 0, 2, text, &first,
                                                                     &freq, &weight));
}

TEST_F(LangScoreTest, ExportsByNameAndIndex) {
  uint32_t out = 7;
  uint32_t index = index_of(h_, "Toy");
  ASSERT_NE(kNone, index);
  EXPECT_EQ(0, vq_language_guess_score(h_, "Toy", "ABC", &out));
  EXPECT_EQ(500u, out);
  EXPECT_EQ(0, vq_language_guess_score_nonsurfaced(h_, "Toy", "ABCD", &out));
  EXPECT_EQ(562u, out);
  EXPECT_EQ(0, vq_language_guess_score_by_index(h_, index, "ABC", &out));
  EXPECT_EQ(500u, out);
  // The info argument is optional: with null the score is still computed.
  EXPECT_EQ(0, vq_language_guess_score_by_index_with_info(h_, index, "ABC", &out, nullptr));
  EXPECT_EQ(0, vq_language_guess_score_with_info_nonsurfaced(h_, "Toy", "ABX", &out, info_));
  EXPECT_EQ(0u, out);
  EXPECT_EQ(-800, vq_language_guess_score_by_index(h_, 5000, "ABC", &out));
  EXPECT_EQ(-802, vq_language_guess_score(h_, "Toy", nullptr, &out));
  EXPECT_EQ("'data' is null.", vqtest::last_error(h_).text);
  EXPECT_EQ(-802, vq_language_guess_score_by_index(h_, index, "ABC", nullptr));
  EXPECT_EQ("'score' is null.", vqtest::last_error(h_).text);
  EXPECT_EQ(0, vq_language_guess_info_free(h_, nullptr));
  // A definition that did not load whole is refused.
  EXPECT_EQ(-704, vq_language_guess_score(h_, "NoWindow", "ABC", &out));
  // Bad texts: not UTF-8, only white space, far too long.
  // The import mends bad bytes of a caller's text; inside, the run refuses them.
  EXPECT_LE(0, vq_language_guess_score(h_, "Toy", "AB\xC3(C", &out));
  vq_defn* toy = lang(h_, "Toy");
  // Calls the scorer directly with the session's own work area, because the exported call would
  // repair the text before it got there.
  EXPECT_EQ(-10000, vqi_language_guess_run(h_, toy,
                                           (vq_language_guess_context*)h_.get()->language_guess_context,
                                           "AB\xC3(C", &out, info_));
  EXPECT_EQ(0, vq_language_guess_score(h_, "Toy", " \t  ", &out));
  EXPECT_EQ(0u, out);
  std::string big(1 << 20, 'A');
  // Fills the text with ABCABC... up to a last lone A, as 2^20 leaves 1 when divided by 3. About
  // every third trigram is ABC and the others are unseen, so the raw score is near 333 and the
  // final one well above 0.
  for (size_t i = 0; i + 2 < big.size(); i += 3) big[i + 1] = 'B', big[i + 2] = 'C';
  EXPECT_EQ(0, vq_language_guess_score_with_info(h_, "Toy", big.c_str(), &out, info_));
  EXPECT_GT(out, 0u);
}

TEST_F(LangScoreTest, ClonesScoreInParallelAndOneTrains) {
  constexpr int kThreads = 8;
  std::vector<vqtest::Session> clones(kThreads);
  // The clones are made before anything has scored Toy, so the threads meet it untrained and
  // compete for the training.
  for (auto& c : clones) ASSERT_EQ(0, vq_clone(h_, c.out()));
  std::atomic<int> wrong{0};
  vqtest::run_together(kThreads, [&](int t) {
    for (int round = 0; round < 30; round++) {
      uint32_t out = 0;
      // Neighbouring threads take different texts in the same round and each thread alternates, so
      // a result leaking from one session to another would show as 500 in place of 562 or the
      // reverse.
      const char* text = (t + round) % 2 ? "ABC" : "ABCD";
      if (vq_language_guess_score(clones[t], "Toy", text, &out) != 0 ||
          out != ((t + round) % 2 ? 500u : 562u))
        wrong++;
    }
  });
  EXPECT_EQ(0, wrong.load());
  vq_lang_defn_part* p = part(h_, "Toy");
  // h_ itself has scored nothing in this test. That its definition is configured shows that the
  // clones share it, and the two table entries are ABC and BCD.
  EXPECT_EQ(1u, p->configured);
  EXPECT_EQ(0u, p->training_scheme_count);
  EXPECT_EQ(2u, p->profile->table.count);
}

// The plain n-gram score, kept to check the scorer against: the text's
// n-grams counted into a fresh profile, each looked up in the definition's
// table itself, summed in the table's order. The n-grams with their counts
// in that order go to *grams.
using Grams = std::vector<std::pair<std::string, uint32_t>>;
// Needs a configured definition whose window_size equals the window of its profile, since the text
// is cut by the one and looked up by the other. *grams is emptied first, so it is empty too when
// the profile is.
double reference_ngram_score(vq_session* h, const vq_lang_defn_part* part, const std::string& text,
                             Grams* grams) {
  grams->clear();
  const vq_ngram_profile* p = part->profile;
  if (p->total == 0) return 0.0;
  char cased[VQ_NGRAM_TEXT_BUFFER] = "";
  snprintf(cased, sizeof cased, "%s", text.c_str());
  vqi_upper(h, cased, VQ_NGRAM_TEXT_LIMIT);
  vq_ngram_profile* s = nullptr;
  EXPECT_EQ(0, vqi_ngram_profile_create(h, &s));
  vqi_ngram_profile_options_set(h, s, (part->options & VQ_LANG_OPT_USE_BOOKENDS) | VQ_NGRAM_SQUASH_WHITESPACE);
  vqi_ngram_profile_window_size_set(h, s, part->window_size);
  EXPECT_EQ(0, vqi_ngram_profile_update(h, s, cased, 1));
  // An n-gram missing from the profile gets half a count over the total; the early return above
  // keeps that total from being 0.
  double unseen = log(0.5 / (double)p->total), sum = 0.0;
  // The order of the walk matters twice: the caller compares the n-grams one by one, and adding
  // doubles in another order could change the last bits of a sum that is compared exactly.
  for (vq_hash_entry* e = s->table.head; e; e = e->next) {
    void* value = nullptr;
    double v = unseen;
    // The same value slot has two meanings. In the definition's finalized table it holds the bits
    // of a double, the log-probability; in the fresh profile s, which is not finalized, it holds a
    // plain count. Keys are arrays of 4-byte code points, hence window * 4.
    if (vqi_hash_lookup(&p->table, e->key, (int32_t)(p->window * 4), &value)) memcpy(&v, &value, sizeof v);
    uint32_t count = (uint32_t)(uintptr_t)e->value;
    sum += (double)count * v;
    char gram[VQ_NGRAM_TEXT_BUFFER];
    vqi_utf8_from_codepoints_n((const uint32_t*)e->key, (int32_t)(e->key_length / 4), gram, sizeof gram);
    grams->emplace_back(gram, count);
  }
  // Taken before s is freed; it is 0 when the text is shorter than the window.
  double t = (double)s->total;
  vqi_ngram_profile_free(h, s);
  if (t == 0) return 0.0;
  double range = t * p->best - t * unseen;
  return range == 0.0 ? 0.0 : 1000.0 * (sum - t * unseen) / range;
}

// The scorer's packed profile indexes and the work area's collection and
// reuse of a text's n-grams change no score, nor the info's n-grams and
// their order: random texts, each scored in turn under definitions of
// other windows and bookends (narrow and wide packed keys; the
// four-code-point one has no packed index, nor has the one holding an
// n-gram beyond Unicode), give exactly the plain score and n-grams.
TEST_F(LangScoreTest, FastScorerGivesThePlainScores) {
  // A fixed seed gives the same profiles and texts in each run, so a failure can be repeated.
  std::mt19937 random(79);
  // 2 and 3 are the bookend markers. 0x416 stands last because the draw below leaves it out unless
  // the setup is a wide one.
  const uint32_t kLetters[] = {'A', 'B', 'C', 'D', 'E', 0xC9, 'S', 32, 2, 3, 0x416};
  const char* const kPieces[] = {"a", "b", "c", "d", "e", "\xc3\xa9", "\xc3\x9f", " ", "  ", "\t", "S",
                                 "\xd0\xb6"};
  struct Setup {
    const char* name;
    uint32_t window, bookends, beyond_unicode, wide;
  } setups[] = {{"Toy", 3, 0, 0, 0},
                {"Counts", 2, 1, 0, 0},
                {"Twice", 4, 1, 0, 0},
                {"Both", 3, 1, 1, 0},
                {"Known", 3, 1, 0, 1}};
  uint32_t out = 0;
  ASSERT_EQ(0, vq_session_encoding_set(h_, 13));  // UTF-8, as the reference reads the texts
  for (const Setup& setup : setups) {
    // This first score must come before the profile is replaced: it triggers the training on first
    // use, which would otherwise run later, over the hand-made profile.
    ASSERT_EQ(0, vq_language_guess_score(h_, setup.name, "abc", &out)) << setup.name;  // configured
    vq_lang_defn_part* lp = part(h_, setup.name);
    vq_ngram_profile* p = lp->profile;
    lp->window_size = setup.window;
    lp->options = setup.bookends ? VQ_LANG_OPT_USE_BOOKENDS : 0;
    vqi_ngram_profile_clear(h_, p);
    vqi_ngram_profile_window_size_set(h_, p, setup.window);
    for (int i = 0; i < 600; i++) {
      uint32_t key[4];
      // Keys repeat: a window of 2 over 10 letters allows just 100 of them for 600 draws.
      for (uint32_t k = 0; k < setup.window; k++) key[k] = kLetters[random() % (setup.wide ? 11 : 10)];
      ASSERT_EQ(0, vqi_ngram_profile_add(h_, p, key, 1 + random() % 40));
    }
    if (setup.beyond_unicode) {
      // 0x200000 lies above 0x10FFFF, the last Unicode code point, and needs 22 bits.
      const uint32_t odd[3] = {'A', 0x200000, 'B'};
      ASSERT_EQ(0, vqi_ngram_profile_add(h_, p, odd, 3));
    }
    ASSERT_EQ(0, vqi_ngram_profile_finalize(h_, p));
    bool indexed = p->index_narrow != nullptr;
    // Toy, Counts and Known must have a packed index; Twice fails on its window of 4 and Both on
    // the odd n-gram.
    EXPECT_EQ(setup.window <= 3 && !setup.beyond_unicode, indexed) << setup.name;
    if (indexed) { EXPECT_EQ(setup.wide != 0, p->index_wide[0].keys[0] != VQ_NGRAM_NO_WIDE) << setup.name; }
  }
  std::vector<std::string> texts;
  for (int i = 0; i < 400; i++) {
    std::string text;
    // Between 0 and 119 pieces, so empty texts and texts shorter than a window can occur too.
    for (int n = random() % 120; n > 0; n--) text += kPieces[random() % 12];
    texts.push_back(text);
  }
  Grams want;
  for (int round = 0; round < 2; round++)
    for (size_t i = 0; i < texts.size(); i++) {
      // The second round goes backwards, so a text is scored after a different predecessor than in
      // the first and leftovers in the work area would show.
      const std::string& text = texts[round ? texts.size() - 1 - i : i];
      // Going through the definitions for one text changes window and bookends between calls,
      // except from Both to Known, which agree in both and differ only in their profiles.
      for (const Setup& setup : setups) {
        SCOPED_TRACE(std::string(setup.name) + " [" + text + "]");
        ASSERT_EQ(0, vq_language_guess_score_with_info(h_, setup.name, text.c_str(), &out, info_));
        // Compared for exact equality, not within a tolerance. The call also fills want, which the
        // checks below rely on.
        EXPECT_EQ(reference_ngram_score(h_, part(h_, setup.name), text, &want),
                  get(vq_language_guess_info_ngram_raw_score_get));
        uint32_t count = 0;
        ASSERT_EQ(0, vq_language_guess_info_ngram_count_get(h_, info_, &count));
        // Has to stop the test on a mismatch, as the loop indexes want up to count.
        ASSERT_EQ(want.size(), count);
        for (uint32_t g = 0; g < count; g++) {
          char gram[VQ_EXPORT_SHORT_BUFFER];
          uint32_t first = 0, frequency = 0, weight = 0;
          ASSERT_EQ(0, vq_language_guess_info_input_ngram_info_get(h_, info_, g, gram, &first,
                                                                   &frequency, &weight));
          EXPECT_EQ(want[g].first, gram) << g;
          EXPECT_EQ(want[g].second, frequency) << g;
        }
      }
    }
}

}  // namespace
