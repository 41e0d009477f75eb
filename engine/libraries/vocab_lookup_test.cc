// Tests of the exact vocabulary lookup over a vocabulary made through the
// public edit calls: every word is found at its own entry and nothing else
// is (near misses included), and an edit is seen by the next lookup.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tamsel.h"
#include "vq_test_env.h"
#include "vqi_vocab.h"

namespace {

class VocabLookup : public vqtest::KbFixture {
 protected:
  void SetUp() override {
    KbFixture::SetUp();
    h_edit_ = edit(edit_session_);
    ASSERT_EQ(0, vq_vocabulary_create(h_edit_, &index_));
    ASSERT_EQ(0, vq_vocab_edit_numcategories_set(h_edit_, index_, 1));
    ASSERT_EQ(0, vq_vocab_edit_category_set(h_edit_, index_, 0, "W", "Word"));
  }
  // Sets the words (one category each) and prepares the vocabulary.
  void fill(const std::vector<std::string>& words) {
    ASSERT_EQ(0, vq_vocab_edit_numwords_set(h_edit_, index_, (int32_t)words.size()));
    for (size_t i = 0; i < words.size(); i++) {
      ASSERT_EQ(0, vq_vocab_edit_word_set(h_edit_, index_, (int32_t)i, words[i].c_str(), 1));
      ASSERT_EQ(0, vq_vocab_edit_wordcat_set(h_edit_, index_, (int32_t)i, 0, "W", 50));
    }
    ASSERT_EQ(0, vq_vocab_edit_prepare(h_edit_, index_));
  }
  // The word of the entry the lookup finds, or "-" for none.
  std::string find(const char* word) {
    vq_vocab* vocab = nullptr;
    EXPECT_EQ(0, vqi_vocab_get(h_edit_, (uint32_t)index_, &vocab));
    uint32_t found = 7;
    const vq_vocab_word_entry* entry = nullptr;
    vqi_vocab_word_find(vocab, word, &found, &entry);
    if (!found) return entry ? "entry without found" : "-";
    return entry ? entry->word : "found without entry";
  }
  vqtest::Session edit_session_;
  vq_session* h_edit_ = nullptr;
  int32_t index_ = -1;
};

TEST_F(VocabLookup, FindsEveryWordAndNothingElse) {
  std::vector<std::string> words;
  for (int i = 0; i < 3000; i++) words.push_back("W" + std::to_string(i * 7919 % 100003));
  words.push_back("SMITH");
  words.push_back("\xc3\x89TIENNE");  // UTF-8
  fill(words);
  for (const std::string& w : words) ASSERT_EQ(w, find(w.c_str()));
  for (const char* miss : {"SMIT", "SMITHS", "smith", "W", "W1000000", "\xc3\x89TIENN", "X", ""})
    EXPECT_EQ("-", find(miss)) << miss;
  EXPECT_EQ("-", find(nullptr));
}

TEST_F(VocabLookup, SeesAnEditAtTheNextLookup) {
  fill({"ALPHA", "BRAVO", "CHARLIE"});
  ASSERT_EQ("BRAVO", find("BRAVO"));
  ASSERT_EQ(0, vq_vocab_edit_word_set(h_edit_, index_, 1, "ZULU", 1));
  ASSERT_EQ(0, vq_vocab_edit_prepare(h_edit_, index_));
  EXPECT_EQ("-", find("BRAVO"));
  EXPECT_EQ("ZULU", find("ZULU"));
  EXPECT_EQ("CHARLIE", find("CHARLIE"));
}

}  // namespace
