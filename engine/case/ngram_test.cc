/*
** Tests of character n-gram profiles: what a text contributes under each
** option, the limits of one text, the conversion to log-probabilities and
** the vq_ngram exports with their refusals.
*/
#include <gtest/gtest.h>
#include <math.h>

#include <map>
#include <string>
#include <vector>

#include "syschar.h"
#include "tamsel.h"
#include "vq_test_env.h"
#include "vqi_lang.h"

namespace {

using Grams = std::map<std::vector<uint32_t>, uint32_t>;

// Gives each test a fresh profile in an edit session, with helpers that turn a text into a map
// from code points to counts. The helpers drive the internal vqi_ calls on p_; the last test makes
// its own profile through the exports instead. Profile settings and counts persist between calls
// within one test, and several tests rely on that.
class NgramTest : public vqtest::KbFixture {
 protected:
  void SetUp() override {
    vqtest::KbFixture::SetUp();
    e_ = edit(es_);
    ASSERT_NE(nullptr, e_);
    ASSERT_EQ(0, vqi_ngram_profile_create(e_, &p_));
  }
  // The profile is freed through e_ here, before the member es_ is destroyed.
  void TearDown() override { vqi_ngram_profile_free(e_, p_); }

  // Every entry of the profile with its count.
  Grams grams() {
    // The iterator reports each key's length in n, so the map key holds just the code points
    // written for that entry and not the rest of the buffer. A nonzero return ends the walk.
    Grams out;
    vq_ngram_iterator it;
    vqi_ngram_iterator_init(e_, p_, &it);
    uint32_t key[256], n = 0, count = 0;
    while (vqi_ngram_iterator_next(e_, &it, key, &n, &count, nullptr) == 0)
      out[std::vector<uint32_t>(key, key + n)] = count;
    return out;
  }
  // Clearing first keeps counts of an earlier text out of the result. The text stays loaded
  // afterwards, as do options and window, so callers can go on to read totals or add keys to p_.
  // The update is checked with EXPECT because gtest's ASSERT macros need a function returning
  // void.
  Grams of(const std::string& text, uint32_t options, uint32_t window, uint32_t weight = 1) {
    vqi_ngram_profile_clear(e_, p_);
    vqi_ngram_profile_options_set(e_, p_, options);
    vqi_ngram_profile_window_size_set(e_, p_, window);
    EXPECT_EQ(0, vqi_ngram_profile_update(e_, p_, text.c_str(), weight)) << text;
    return grams();
  }

  vqtest::Session es_;
  vq_session* e_ = nullptr;
  vq_ngram_profile* p_ = nullptr;
};

TEST_F(NgramTest, DefaultsAndWhatATextGives) {
  // The form starts at 9 so that the expected 0 must come from the getter.
  uint32_t options = 0, window = 0, form = 9;
  vqi_ngram_profile_options_get(e_, p_, &options);
  vqi_ngram_profile_window_size_get(e_, p_, &window);
  vqi_ngram_profile_form_get(e_, p_, &form);
  EXPECT_EQ(6u, options);
  EXPECT_EQ(3u, window);
  EXPECT_EQ(0u, form);
  EXPECT_EQ(-9999999.0, p_->best);

  const uint32_t A = 'A', B = 'B', C = 'C';
  // Options 6 is 2 (markers: 2 before the text, 3 after it) plus 4 (squashing). The text becomes 2
  // A B 32 C 3, six code points and so four trigrams. Without squashing there are seven and five.
  EXPECT_EQ((Grams{{{2, A, B}, 1}, {{A, B, 32}, 1}, {{B, 32, C}, 1}, {{32, C, 3}, 1}}),
            of("ab  c", 6, 3));
  // With squashing off every space counts.
  EXPECT_EQ((Grams{{{2, A, B}, 1}, {{A, B, 32}, 1}, {{B, 32, 32}, 1}, {{32, 32, C}, 1},
                   {{32, C, 3}, 1}}),
            of("ab  c", 2, 3));
  // Leading and trailing runs become one space each.
  EXPECT_EQ((Grams{{{32, A, 32}, 1}}), of("  a \t ", 4, 3));
  EXPECT_EQ((Grams{{{2, 'X', 3}, 1}}), of("x", 6, 3));
  EXPECT_EQ((Grams{{{2, 3}, 1}}), of("", 6, 2));
  // The two markers alone fill a window of 2 but not one of 3; a text shorter than the window adds
  // nothing and still succeeds.
  EXPECT_EQ(Grams{}, of("", 6, 3));
  EXPECT_EQ(Grams{}, of("ab", 0, 3));
  // Case folding with bit 1 clear, kept with it set.
  EXPECT_EQ(of("abc", 6, 3), of("ABC", 6, 3));
  EXPECT_NE(of("abc", 7, 3), of("ABC", 7, 3));
  EXPECT_EQ((Grams{{{'a', 'b'}, 1}, {{'b', 'c'}, 1}}), of("abc", 1, 2));
}

// Squashing takes the characters with the Unicode White_Space property as
// white space and no others: every ASCII character and a few beyond,
// doubled between two letters (case kept).
TEST_F(NgramTest, SquashedWhiteSpaceIsUnicodes) {
  std::vector<std::string> chars;
  // Starts at 1 because a zero byte would end the C string.
  for (int c = 1; c < 128; c++) chars.push_back(std::string(1, (char)c));
  for (const char* c : {"\xC2\x85", "\xC2\xA0", "\xE2\x80\x83", "\xE3\x80\x80", "\xC3\xA9"})
    chars.push_back(c);
  for (const std::string& c : chars) {
    uint32_t cp = 0;
    ASSERT_GT(np_uchar_toint(c.c_str(), &cp), 0);
    // Options 5 keeps case and squashes without markers. A white-space pair leaves a 32 b, one
    // trigram; another character leaves four code points and two trigrams.
    Grams want = np_uchar_isspace(c.c_str()) ? Grams{{{'a', 32, 'b'}, 1}}
                                             : Grams{{{'a', cp, cp}, 1}, {{cp, cp, 'b'}, 1}};
    EXPECT_EQ(want, of("a" + c + c + "b", 5, 3)) << cp;
  }
}

TEST_F(NgramTest, WeightsCountsAndTotal) {
  Grams g = of("abc", 6, 3, 4);
  EXPECT_EQ(3u, g.size());
  for (auto& [key, count] : g) EXPECT_EQ(4u, count);
  uint32_t total = 0, unique = 0;
  vqi_ngram_profile_total_count_get(e_, p_, &total);
  vqi_ngram_profile_unique_count_get(e_, p_, &unique);
  // The total counts n-grams taken, not their weights: three trigrams of weight 4 give 3, not 12.
  EXPECT_EQ(3u, total);
  EXPECT_EQ(3u, unique);
  // Counts wrap at 32 bits.
  uint32_t key[3] = {'Q', 'Q', 'Q'};
  // No length is passed with the key: it has three code points to match the window that of() left
  // at 3. 0xFFFFFFFF + 2 wraps to 1.
  vqi_ngram_profile_add(e_, p_, key, 0xFFFFFFFFu);
  vqi_ngram_profile_add(e_, p_, key, 2);
  uint32_t found = 0, count = 0;
  vqi_ngram_profile_lookup(e_, p_, key, &found, &count, nullptr);
  EXPECT_EQ(1u, found);
  EXPECT_EQ(1u, count);
}

TEST_F(NgramTest, OnlyTheFirst256CharactersAndNothingOfInvalidText) {
  std::string text;
  for (int i = 0; i < 300; i++) text += (char)('a' + i % 26);
  of(text, 0, 3);
  uint32_t total = 0;
  vqi_ngram_profile_total_count_get(e_, p_, &total);
  // 256 characters hold 256 - 3 + 1 = 254 trigrams; the other 44 characters add none.
  EXPECT_EQ(254u, total);
  // With markers the 256 characters give 258 code points.
  of(text, 2, 3);
  vqi_ngram_profile_total_count_get(e_, p_, &total);
  EXPECT_EQ(256u, total);

  vqi_ngram_profile_clear(e_, p_);
  for (uint32_t options : {6u, 7u}) {
    vqi_ngram_profile_clear(e_, p_);
    vqi_ngram_profile_options_set(e_, p_, options);
    // C3 opens a two-byte sequence that "(" cannot continue. The valid "abc" before it must not be
    // counted either, whether case is folded or kept.
    EXPECT_EQ(-10000, vqi_ngram_profile_update(e_, p_, "abc\xC3(def", 1));
    vqi_ngram_profile_total_count_get(e_, p_, &total);
    EXPECT_EQ(0u, total) << options;
  }
}

TEST_F(NgramTest, ConversionToLogForm) {
  // Prefix A is shared by two distinct trigrams, B by one.
  uint32_t abc[3] = {'A', 'B', 'C'}, abd[3] = {'A', 'B', 'D'}, bcd[3] = {'B', 'C', 'D'};
  vqi_ngram_profile_options_set(e_, p_, 0);
  vqi_ngram_profile_add(e_, p_, abc, 3);
  vqi_ngram_profile_add(e_, p_, abd, 1);
  vqi_ngram_profile_add(e_, p_, bcd, 9);
  ASSERT_EQ(0, vqi_ngram_profile_finalize(e_, p_));
  uint32_t form = 0, found = 0;
  vqi_ngram_profile_form_get(e_, p_, &form);
  EXPECT_EQ(1u, form);
  double v = 0;
  vqi_ngram_profile_lookup(e_, p_, abc, &found, nullptr, &v);
  // The value is log((count + 1) / (256 + distinct n-grams sharing the prefix)): 3 + 1 over 256 +
  // 2 here, and 9 + 1 over 256 + 1 for BCD. The counts of the siblings do not enter the divisor.
  EXPECT_DOUBLE_EQ(log(4.0 / 258.0), v);
  vqi_ngram_profile_lookup(e_, p_, abd, &found, nullptr, &v);
  EXPECT_DOUBLE_EQ(log(2.0 / 258.0), v);
  vqi_ngram_profile_lookup(e_, p_, bcd, &found, nullptr, &v);
  EXPECT_DOUBLE_EQ(log(10.0 / 257.0), v);
  // Fewer than 1000 distinct n-grams: best is the highest value.
  EXPECT_DOUBLE_EQ(log(10.0 / 257.0), p_->best);
  double best = p_->best;
  // Finalizing again succeeds and leaves the values alone; a second conversion would take logs of
  // logs.
  EXPECT_EQ(0, vqi_ngram_profile_finalize(e_, p_));
  vqi_ngram_profile_lookup(e_, p_, bcd, &found, nullptr, &v);
  EXPECT_DOUBLE_EQ(log(10.0 / 257.0), v);

  // Clear goes back to count form and keeps best.
  vqi_ngram_profile_clear(e_, p_);
  uint32_t total = 9;
  vqi_ngram_profile_form_get(e_, p_, &form);
  vqi_ngram_profile_total_count_get(e_, p_, &total);
  EXPECT_EQ(0u, form);
  EXPECT_EQ(0u, total);
  EXPECT_EQ(best, p_->best);
  // An empty profile converts to best -9999999.
  EXPECT_EQ(0, vqi_ngram_profile_finalize(e_, p_));
  EXPECT_EQ(-9999999.0, p_->best);
}

TEST_F(NgramTest, BestIsTheMeanOfTheTopThousandth) {
  // 2000 distinct bigrams with distinct prefixes: k = 2.
  vqi_ngram_profile_window_size_set(e_, p_, 2);
  for (uint32_t i = 0; i < 2000; i++) {
    uint32_t key[2] = {0x1000 + i, 'x'};
    // Counts 99 and 49 become log(100/257) and log(50/257), the two highest values; the rest are
    // log(2/257). Distinct prefixes keep the divisor at 257 throughout.
    vqi_ngram_profile_add(e_, p_, key, i == 7 ? 99 : (i == 8 ? 49 : 1));
  }
  ASSERT_EQ(0, vqi_ngram_profile_finalize(e_, p_));
  EXPECT_DOUBLE_EQ((log(100.0 / 257.0) + log(50.0 / 257.0)) / 2.0, p_->best);
}

TEST_F(NgramTest, ExportsIterateAndRefuse) {
  vq_ngram_profile* p = nullptr;
  ASSERT_EQ(0, vq_ngram_profile_create(e_, &p));
  vq_ngram_iterator* it = nullptr;
  ASSERT_EQ(0, vq_ngram_iterator_create(e_, &it));
  ASSERT_EQ(0, vq_ngram_iterator_init(e_, p, it));
  uint32_t done = 0, data = 0;
  char ngram[1028];
  EXPECT_EQ(0, vq_ngram_iterator_done(e_, it, &done));
  // An iterator over an empty profile is done at once, and next then answers -1.
  EXPECT_EQ(1u, done);
  EXPECT_EQ(-1, vq_ngram_iterator_next(e_, it, ngram, &data));

  ASSERT_EQ(0, vq_ngram_profile_options_set(e_, p, 4));
  ASSERT_EQ(0, vq_ngram_profile_update(e_, p, "h\xC3\xA9h\xC3\xA9", 2));
  ASSERT_EQ(0, vq_ngram_iterator_init(e_, p, it));
  std::map<std::string, uint32_t> seen;
  while (vq_ngram_iterator_done(e_, it, &done) == 0 && !done) {
    ASSERT_EQ(0, vq_ngram_iterator_next(e_, it, ngram, &data));
    // Adding rather than assigning makes an n-gram returned twice show up as a doubled count.
    seen[ngram] += data;
  }
  // Folding upper-cases the two-byte letter as well, C3 A9 to C3 89, and n-grams come out as
  // UTF-8. Four characters give two trigrams, each with the weight 2 as its count.
  EXPECT_EQ((std::map<std::string, uint32_t>{{"H\xC3\x89H", 2}, {"\xC3\x89H\xC3\x89", 2}}), seen);
  uint32_t total = 0;
  EXPECT_EQ(0, vq_ngram_profile_total_count_get(e_, p, &total));
  EXPECT_EQ(2u, total);

  EXPECT_EQ(-802, vq_ngram_profile_update(e_, p, nullptr, 1));
  EXPECT_EQ("'data' is null.", vqtest::last_error(e_).text);
  EXPECT_EQ(-802, vq_ngram_profile_total_count_get(e_, nullptr, &total));
  EXPECT_EQ("'profile' is null.", vqtest::last_error(e_).text);

  // Run-time handles may only make and free iterators.
  vq_ngram_profile* q = nullptr;
  EXPECT_EQ(-501, vq_ngram_profile_create(h_, &q));
  EXPECT_EQ(-501, vq_ngram_profile_update(h_, p, "abc", 1));
  EXPECT_EQ(-501, vq_ngram_profile_clear(h_, p));
  EXPECT_EQ(-501, vq_ngram_iterator_init(h_, p, it));
  EXPECT_EQ(-501, vq_ngram_iterator_next(h_, it, ngram, &data));
  vq_ngram_iterator* other = nullptr;
  EXPECT_EQ(0, vq_ngram_iterator_create(h_, &other));
  EXPECT_EQ(0, vq_ngram_iterator_free(h_, other));

  EXPECT_EQ(0, vq_ngram_iterator_free(e_, it));
  EXPECT_EQ(0, vq_ngram_profile_free(e_, p));
}

}  // namespace
