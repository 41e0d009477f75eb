// The fuzzy vocabulary lookup scores words from the vocabulary's fuzzy index
// and skips words that cannot win; these tests hold it to the plain measure
// (vqi_string_similarity) and to a plain scan of every word, on thousands of
// random words and queries with ASCII and non-ASCII letters, under the plain,
// Turkish and Lithuanian casings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "vq_test_env.h"
#include "vqi_util.h"
#include "vqi_vocab.h"

namespace {

// Letters the random words are made of: ASCII in both cases (with the
// dotted and dotless i pair), Latin letters whose upper case is longer
// ("ß", "ŉ", "ǰ"), Greek, the Turkish capitals and a combining dot above.
const char* const kLetters[] = {"A", "B", "E", "I", "N", "S", "a", "e", "i", "n", "s",
                                "\xC3\x89" /* É */, "\xC3\xA9" /* é */, "\xC3\x9F" /* ß */,
                                "\xC4\xB0" /* İ */, "\xC4\xB1" /* ı */, "\xC5\x89" /* ŉ */,
                                "\xC7\xB0" /* ǰ */, "\xCE\xA9" /* Ω */, "\xCF\x89" /* ω */,
                                "\xCC\x87" /* combining dot above */, "-"};
constexpr int kLetterCount = sizeof kLetters / sizeof kLetters[0];

struct Rng {
  uint64_t x = 0x9E3779B97F4A7C15ull;
  uint32_t next() {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    return (uint32_t)(x >> 11);
  }
  uint32_t below(uint32_t n) { return next() % n; }
};

// A word: one of a few first letters (so that many words share one), then
// up to 13 letters, mostly ASCII; now and then one over 257 code points.
std::string random_word(Rng& r, bool ascii_only) {
  static const char* const firsts[] = {"S", "s", "I", "i", "\xC3\x89", "\xC3\x9F"};
  std::string w = firsts[r.below(ascii_only ? 4 : 6)];
  uint32_t length = r.below(300) == 0 ? 250 + r.below(20) : r.below(14);
  for (uint32_t k = 0; k < length; k++)
    w += kLetters[r.below(ascii_only || r.below(3) != 0 ? 11 : kLetterCount)];
  return w;
}

// A query near a word: letters changed, dropped, doubled or re-cased.
std::string near_word(Rng& r, const std::string& word) {
  std::string q = word;
  for (uint32_t edits = 1 + r.below(3); edits > 0 && q.size() > 1; edits--) {
    size_t at = 1 + r.below((uint32_t)q.size() - 1);
    while (at < q.size() && ((unsigned char)q[at] & 0xC0) == 0x80) at++;  // keep UTF-8 whole
    switch (r.below(4)) {
      case 0: q.insert(at, kLetters[r.below(kLetterCount)]); break;
      case 1: if (at < q.size() && (unsigned char)q[at] < 0x80) q.erase(at, 1); break;
      case 2:
        if (at < q.size()) q.insert(at, 1, (unsigned char)q[at] < 0x80 ? q[at] : 'X');
        break;
      default:
        if (at < q.size() && q[at] >= 'a' && q[at] <= 'z') q[at] = (char)(q[at] - 32);
        break;
    }
  }
  return q;
}

class VocabFuzzy : public vqtest::HandleFixture {
 protected:
  void TearDown() override { vqi_vocab_model_free(&model_); }

  // Fills the model with the distinct words, sorted by bytes, each with
  // one slot of category "NAME" or "CITY" (by parity of its position).
  void make(std::vector<std::string> words) {
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    memset(&model_, 0, sizeof model_);
    ASSERT_EQ(0, vqi_vocab_model_init(h_, &model_, (uint32_t)words.size(), 2));
    ASSERT_EQ(0, vqi_category_init(h_, &model_.categories[0], "CITY", "City"));
    ASSERT_EQ(0, vqi_category_init(h_, &model_.categories[1], "NAME", "Name"));
    for (size_t i = 0; i < words.size(); i++) {
      vq_vocab_word_entry* e = &model_.entries[i];
      e->word = (char*)vqi_vocab_pool_alloc(&model_.word_pool, (uint32_t)words[i].size() + 1);
      ASSERT_NE(nullptr, e->word);
      memcpy(e->word, words[i].c_str(), words[i].size() + 1);
      e->slots = (vq_vocab_slot*)vqi_vocab_pool_alloc(&model_.pair_pool, sizeof *e->slots);
      ASSERT_NE(nullptr, e->slots);
      e->slots[0].category = (uint32_t)(i % 2);
      e->slots[0].likelihood = 50;
      e->category_count = 1;
    }
  }

  // The lookup as a plain scan: every word with the query's first code
  // point scored by the plain measure, from the first match down, then up;
  // the first best wins. -1 when nothing is found.
  int64_t plain_lookup(const std::string& query, const vq_fuzzy_vocab_lookup_params& p) {
    const char* cursor = query.c_str();
    uint32_t cp = 0;
    if (vqi_utf8_get_codepoint(&cursor, &cp) < 0) return -1;
    auto first = [](const char* w) {
      uint32_t c = 0;
      if (!w || vqi_utf8_get_codepoint(&w, &c) < 0) return 0u;
      return c;
    };
    int64_t low = 0, high = (int64_t)model_.entry_count - 1, start = -1;
    while (low <= high) {
      int64_t mid = low + (high - low) / 2;
      uint32_t c = first(model_.entries[mid].word);
      if (cp < c) high = mid - 1;
      else if (cp > c) low = mid + 1;
      else { start = mid; break; }
    }
    if (start < 0) return -1;
    double best = 0.0;
    int64_t best_at = start;
    auto score = [&](int64_t i) {
      double s = vqi_string_similarity(h_, 0, query.c_str(), model_.entries[i].word);
      if (s > best) { best = s; best_at = i; }
    };
    for (int64_t i = start; i >= 0 && first(model_.entries[i].word) == cp; i--) score(i);
    for (int64_t i = start + 1; i < (int64_t)model_.entry_count &&
                                first(model_.entries[i].word) == cp; i++)
      score(i);
    if ((uint32_t)(best * 100.0) < p.threshold) return -1;
    const vq_vocab_word_entry& e = model_.entries[best_at];
    if (p.category_count > 0) {
      const char* abbrev = model_.categories[e.slots[0].category].abbreviation;
      bool allowed = false;
      for (uint32_t k = 0; k < p.category_count; k++)
        allowed = allowed || strcmp(abbrev, p.categories[k]) == 0;
      if (!allowed) return -1;
    }
    return best_at;
  }

  // Random queries (near words, and fresh random words) looked up with
  // random thresholds, half of them restricted to "NAME": the lookup finds
  // what the plain scan finds. Scores of random pairs equal the measure's.
  void compare_all(Rng& r, bool ascii_only, int queries) {
    vq_fuzzy_vocab_lookup_params p;
    vqi_fuzzy_vocab_lookup_params_init(h_, &p);
    for (int q = 0; q < queries; q++) {
      uint32_t pick = r.below(model_.entry_count);
      std::string query = r.below(4) == 0 ? random_word(r, ascii_only)
                                          : near_word(r, model_.entries[pick].word);
      uint32_t threshold = r.below(5) == 0 ? r.below(101) : 60 + r.below(41);
      vqi_fuzzy_vocab_lookup_params_set(h_, &p, 1, threshold);
      vqi_fuzzy_vocab_lookup_params_cats_delete_all(h_, &p);
      if (r.below(2)) vqi_fuzzy_vocab_lookup_params_cat_add(h_, &p, "NAME");
      uint32_t found = 7;
      const vq_vocab_word_entry* e = nullptr;
      ASSERT_EQ(0, vqi_vocab_word_find_fuzzy(h_, &model_, query.c_str(), &p, &found, &e));
      int64_t want = plain_lookup(query, p);
      ASSERT_EQ(want >= 0 ? 1u : 0u, found) << query << " threshold " << threshold;
      if (want >= 0) {
        ASSERT_EQ(&model_.entries[want], e) << query << " threshold " << threshold;
      }

      EXPECT_EQ(vqi_string_similarity(h_, 0, query.c_str(), model_.entries[pick].word),
                vqi_vocab_fuzzy_similarity(h_, &model_, pick, query.c_str()))
          << query << " / " << model_.entries[pick].word;
    }
    vqi_fuzzy_vocab_lookup_params_free(h_, &p);
  }

  vq_vocab model_{};
};

TEST_F(VocabFuzzy, AsciiWordsMatchThePlainScan) {
  Rng r;
  std::vector<std::string> words;
  for (int i = 0; i < 2000; i++) words.push_back(random_word(r, true));
  make(words);
  compare_all(r, true, 1500);
}

TEST_F(VocabFuzzy, MixedWordsMatchThePlainScanUnderEveryCasing) {
  Rng r;
  r.x = 12345;
  std::vector<std::string> words;
  for (int i = 0; i < 2000; i++) words.push_back(random_word(r, false));
  make(words);
  vq_session* h = h_;
  const int32_t locales[] = {29840, 123000 /* Turkish */, 803220 /* Lithuanian */, 29840};
  for (int32_t locale : locales) {
    h->current_locale = locale;
    compare_all(r, false, 500);
  }
}

TEST_F(VocabFuzzy, ChangedWordsAreScoredAsTheyAreNow) {
  make({"SMITH", "SMYTHE", "SNOW", "SMALL"});
  vq_fuzzy_vocab_lookup_params p;
  vqi_fuzzy_vocab_lookup_params_init(h_, &p);
  vqi_fuzzy_vocab_lookup_params_set(h_, &p, 1, 80);
  uint32_t found = 0;
  const vq_vocab_word_entry* e = nullptr;
  ASSERT_EQ(0, vqi_vocab_word_find_fuzzy(h_, &model_, "SMYTH", &p, &found, &e));
  ASSERT_EQ(1u, found);
  EXPECT_STREQ("SMYTHE", e->word);
  // A word replaced behind the index's back (a new text, as an edit makes)
  // is scored by its new text.
  static char swapped[] = "SMYTH";
  char* old = model_.entries[1].word;
  ASSERT_STREQ("SMITH", model_.entries[1].word);
  model_.entries[1].word = swapped;
  EXPECT_EQ(1.0, vqi_vocab_fuzzy_similarity(h_, &model_, 1, "smyth"));
  ASSERT_EQ(0, vqi_vocab_word_find_fuzzy(h_, &model_, "SMYTHX", &p, &found, &e));
  ASSERT_EQ(1u, found);
  EXPECT_EQ(&model_.entries[1], e);
  model_.entries[1].word = old;
  vqi_fuzzy_vocab_lookup_params_free(h_, &p);
}

}  // namespace
