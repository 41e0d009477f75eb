// Tests of the morphological analyzer: the vocabulary merge order and stop
// flag, a hit without categories, categorization items with a stop item,
// the number check, default categories, normalization that empties a word
// (with and without dropping), the 128-word cap, and the info object read
// through the exports, its range checks and its reuse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tamsel.h"
#include "vq_test_env.h"
#include "vqi_category.h"
#include "vqi_chop.h"
#include "vqi_encoding.h"
#include "vqi_morph.h"
#include "vqi_regexlib.h"
#include "vqi_vocab.h"
#include "vqi_xml.h"

namespace {

using vqtest::Session;
using vqtest::TempDir;

class MorphKb : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = vqtest::make_root(dir_);
    home_ = dir_.write("bin/libtamsl98.so", "");
    ASSERT_EQ(0, vq_init2(h_.out(), home_.c_str(), root_.c_str()));
    ASSERT_EQ(0, vq_session_encoding_set(h_, VQ_ENCODING_UTF8));
    ASSERT_EQ(0, vqi_morph_analyzer_init(h_, &an_));
    ASSERT_EQ(0, vqi_default_cat_list_init(h_, &defaults_));
    memset(&chop_, 0, sizeof chop_);
  }
  void TearDown() override {
    vqi_chop_result_free(&chop_);
    vqi_default_cat_list_free(h_, &defaults_);
    for (vq_cat_regexlib* item : items_) delete item;
  }
  // Installs testdata/morph/<file>.xml scrambled in the folder of its kind.
  void install(const std::string& file, const std::string& folder) {
    std::string source = vqtest::testdata("morph/" + file + ".xml");
    std::string target = root_ + "/" + folder + "/" + file + ".mrl";
    vqtest::install_scrambled(h_, source, target);
  }
  uint32_t vocab(const char* name, uint32_t stop) {
    install(name, "vocab");
    uint32_t index = VQ_LIB_NO_INDEX;
    EXPECT_EQ(0, vqi_vocab_instantiate(h_, name, nullptr, VQ_VOCAB_FORM_XML, &index));
    vocabs_.push_back(vq_defn_vocab{index, stop});
    return index;
  }
  uint32_t regexlib(const char* name) {
    install(name, "regexlib");
    uint32_t index = VQ_LIB_NO_INDEX;
    EXPECT_EQ(0, vqi_regexlib_instantiate(h_, name, nullptr, &index, 0));
    return index;
  }
  void category_item(const char* lib, const char* abbrev, uint32_t likelihood, uint32_t stop) {
    vq_cat_regexlib* item = new vq_cat_regexlib();
    item->regexlib = regexlib(lib);
    item->stop = stop;
    categories_.emplace_back();
    categories_.back().resize(1);
    ASSERT_EQ(0, vqi_category_init(h_, &categories_.back()[0], abbrev, ""));
    item->pair.category = &categories_.back()[0];
    item->pair.likelihood = likelihood;
    items_.push_back(item);
  }
  void set(uint32_t number_check = 1) {
    fuzzy_.assign(vocabs_.size(), vq_fuzzy_vocab_lookup_params{0, 80, nullptr, 0});
    vqi_morph_analyzer_set(h_, &an_, (uint32_t)norms_.size(), norms_.empty() ? nullptr : norms_.data(),
                           items_.empty() ? nullptr : items_.data(), (uint32_t)items_.size(),
                           &defaults_, number_check, 1, VQ_LIB_NO_INDEX, (uint32_t)vocabs_.size(),
                           vocabs_.empty() ? nullptr : vocabs_.data(), fuzzy_.data());
  }
  // Chops text with the whitespace chopper and analyses it; gives
  // "word=A:50,B:20 | ..." for every entry of the list.
  std::string analyze(const char* text, uint32_t flags = VQ_MORPH_KEEP_TEXT,
                      vq_morph_analyzer_info* info = nullptr, int* rc_out = nullptr) {
    vqi_chop_result_free(&chop_);
    EXPECT_EQ(0, vqi_chopper_chop(h_, nullptr, -2, text, &chop_));
    vq_word_list* list = nullptr;
    int rc = vqi_morph_analyze(h_, &an_, &chop_, flags, &list, info);
    if (rc_out) *rc_out = rc;
    if (rc < 0 || !list) return "rc=" + std::to_string(rc);
    std::string out;
    for (int32_t w = 0; w < vqi_word_list_count(list); w++) {
      if (w) out += " | ";
      const char* t = vqi_word_list_text_get(list, w);
      out += std::string(t ? t : "-") + "=";
      const vq_cat_item_list* items = vqi_word_list_items_get(list, w);
      for (int32_t k = 0; items && k < vqi_cat_item_list_count(items); k++) {
        const vq_cat_likelihood* p = vqi_cat_item_list_get(items, k);
        out += (k ? "," : "") + std::string(p->category->abbreviation) + ":" +
               std::to_string(p->likelihood);
      }
    }
    vqi_word_list_clear(list);
    return out;
  }
  TempDir dir_;
  std::string root_, home_;
  Session h_;
  vq_morph_analyzer an_;
  vq_ptrarray defaults_;
  vq_chop_result chop_;
  std::vector<vq_defn_vocab> vocabs_;
  std::vector<vq_fuzzy_vocab_lookup_params> fuzzy_;
  std::vector<uint32_t> norms_;
  std::vector<vq_cat_regexlib*> items_;
  std::vector<std::vector<vq_category>> categories_;
};

TEST_F(MorphKb, AnalyzerNotSetIsRefused) {
  int rc = 0;
  analyze("john", VQ_MORPH_KEEP_TEXT, nullptr, &rc);
  EXPECT_EQ(-703, rc);
  // Set, a value of separators only gives an empty list and 0.
  set();
  EXPECT_EQ("", analyze("   ", VQ_MORPH_KEEP_TEXT, nullptr, &rc));
  EXPECT_EQ(0, rc);
}

// The first vocabulary's order (its entry lists FAMILY 20, GIVEN 60), the
// later vocabulary's likelihood (FAMILY 70), then its new TITLE.
TEST_F(MorphKb, VocabulariesMergeInOrderWithTheLaterLikelihood) {
  vocab("first", 0);
  vocab("second", 0);
  set();
  EXPECT_EQ("JOHN=FAMILY:70,GIVEN:60,TITLE:30 | SMITH=FAMILY:90 | MARY=GIVEN:80",
            analyze("john smith mary"));
}

// A stop flag ends the search after a hit only.
TEST_F(MorphKb, StopFlagEndsTheSearchAfterAHit) {
  vocab("first", 1);
  vocab("second", 0);
  set();
  EXPECT_EQ("JOHN=FAMILY:20,GIVEN:60 | SMITH=FAMILY:90", analyze("john smith"));
}

TEST_F(MorphKb, FallbacksNumberAndDefaults) {
  vocab("first", 0);
  ASSERT_EQ(0, vqi_default_cat_list_append(h_, &defaults_, "unknown", 15));
  set();
  // 123 is a number; 12a and zzz get the default categories; a known word
  // gets neither.
  EXPECT_EQ("123=NUM:50 | 12A=UNKNOWN:15 | ZZZ=UNKNOWN:15 | MARY=GIVEN:80",
            analyze("123 12a zzz mary"));
  // Without the number check 123 gets the defaults too.
  set(0);
  EXPECT_EQ("123=UNKNOWN:15", analyze("123"));
}

// A hit whose entry has no categories keeps an empty list: no fallback.
TEST_F(MorphKb, HitWithoutCategoriesStopsTheFallbacks) {
  vocab("emptycats", 0);
  ASSERT_EQ(0, vqi_default_cat_list_append(h_, &defaults_, "unknown", 15));
  set();
  EXPECT_EQ("ZED=GIVEN:50 | YY=UNKNOWN:15", analyze("zed yy"));
}

// Items A (no stop), B (stop), C: A and B add their pairs, C is not
// tested; the chopped text (lower case here) is tested, not the prepared one.
TEST_F(MorphKb, CategorizationItemsStopAfterAStopItem) {
  category_item("hasdigit", "HASNUM", 40, 0);
  category_item("anyword", "WORD", 30, 1);
  category_item("lowerx", "XWORD", 20, 0);
  ASSERT_EQ(0, vqi_default_cat_list_append(h_, &defaults_, "unknown", 15));
  set();
  EXPECT_EQ("A1=HASNUM:40,WORD:30 | XY=WORD:30", analyze("a1 xy"));

  vq_morph_analyzer_info* info = nullptr;
  ASSERT_EQ(0, vqi_morph_analyzer_info_create(&info));
  analyze("a1 xy", VQ_MORPH_KEEP_TEXT, info);
  char cat[VQ_EXPORT_SHORT_BUFFER];
  uint32_t like = 0, flag = 0, count = 0;
  ASSERT_EQ(0, vq_morph_analyzer_info_cat_regex_info_get(h_, info, 0, "hasdigit", cat, &like));
  EXPECT_STREQ("HASNUM", cat);
  EXPECT_EQ(40u, like);
  ASSERT_EQ(0, vq_morph_analyzer_info_cat_regex_info_per_regexlib_get(h_, info, 1, 1, cat, &like));
  EXPECT_STREQ("WORD", cat);
  ASSERT_EQ(0, vq_morph_analyzer_info_cat_regex_info_per_regexlib_get(h_, info, 1, 2, cat, &like));
  EXPECT_STREQ("", cat);  // item C never tested
  EXPECT_EQ(0u, like);
  EXPECT_EQ(0, vq_morph_analyzer_info_any_categorization_regexlib_matched_get(h_, info, &flag));
  EXPECT_EQ(1u, flag);
  EXPECT_EQ(0, vq_morph_analyzer_info_categorization_regexlib_count_get(h_, info, &count));
  EXPECT_EQ(3u, count);
  vqi_morph_analyzer_info_free(info);
}

// A word that normalization empties: dropped (and removed from the chop
// result) with flag 2; kept without it, never looked up, and the fallbacks
// still test its chopped text.
TEST_F(MorphKb, WordsEmptiedByNormalization) {
  norms_.push_back(regexlib("dropthe"));
  vocab("first", 0);
  ASSERT_EQ(0, vqi_default_cat_list_append(h_, &defaults_, "unknown", 15));
  set();
  EXPECT_EQ("JOHN=FAMILY:20,GIVEN:60 | MARY=GIVEN:80",
            analyze("john the mary", VQ_MORPH_KEEP_TEXT | VQ_MORPH_DROP_EMPTY));
  EXPECT_EQ(2, vqi_chop_pieces_count(&chop_.words));
  EXPECT_STREQ("mary", vqi_chop_pieces_get(&chop_.words, 1)->text);
  EXPECT_EQ("JOHN=FAMILY:20,GIVEN:60 | =UNKNOWN:15 | MARY=GIVEN:80",
            analyze("john the mary", VQ_MORPH_KEEP_TEXT));
  EXPECT_EQ(3, vqi_chop_pieces_count(&chop_.words));

  // The info maps chopped words to list entries past the dropped one.
  vq_morph_analyzer_info* info = nullptr;
  ASSERT_EQ(0, vqi_morph_analyzer_info_create(&info));
  analyze("john the mary", VQ_MORPH_DROP_EMPTY, info);
  uint32_t count = 9, matched = 9;
  char text[VQ_EXPORT_SHORT_BUFFER];
  EXPECT_EQ(0, vq_morph_analyzer_info_analyzed_word_list_count_get(h_, info, &count));
  EXPECT_EQ(3u, count);  // the chop copy is taken before the removal
  EXPECT_EQ(0, vq_morph_analyzer_info_analyzed_word_cat_count_get(h_, info, 1, &count));
  EXPECT_EQ(0u, count);
  EXPECT_EQ(VQ_E_RANGE, vq_morph_analyzer_info_analyzed_word_cat_abbr_get(h_, info, 1, 0, text));
  EXPECT_EQ(0, vq_morph_analyzer_info_analyzed_word_cat_abbr_get(h_, info, 2, 0, text));
  EXPECT_STREQ("GIVEN", text);
  EXPECT_EQ(0, vq_morph_analyzer_info_analyzed_word_norm_per_regexlib_get(h_, info, 1, 0, text,
                                                                         &matched));
  EXPECT_STREQ("", text);
  EXPECT_EQ(1u, matched);
  EXPECT_EQ(0, vq_morph_analyzer_info_uppercased_word_get(h_, info, 1, text));
  EXPECT_STREQ("THE", text);
  EXPECT_EQ(0, vqi_morph_analyzer_info_chop_index_get(h_, VQ_MORPH_DROP_EMPTY, info, 0));
  EXPECT_EQ(2, vqi_morph_analyzer_info_chop_index_get(h_, VQ_MORPH_DROP_EMPTY, info, 1));
  vqi_morph_analyzer_info_free(info);
}

// 130 words: 128 entries; the info answers the words past 128 from the
// chop copy and as words without records.
TEST_F(MorphKb, AtMost128WordsAndTheInfoPastThem) {
  vocab("first", 0);
  ASSERT_EQ(0, vqi_default_cat_list_append(h_, &defaults_, "unknown", 15));
  set();
  std::string text;
  for (int i = 0; i < 130; i++) text += std::string(i ? " " : "") + (i >= 128 ? "mary" : "w");
  vq_morph_analyzer_info* info = nullptr;
  ASSERT_EQ(0, vqi_morph_analyzer_info_create(&info));
  std::string out = analyze(text.c_str(), VQ_MORPH_KEEP_TEXT, info);
  size_t entries = 1;
  for (char c : out) entries += c == '|';
  EXPECT_EQ(128u, entries);

  uint32_t count = 0, like = 9, flag = 9;
  char buf[VQ_EXPORT_SHORT_BUFFER];
  EXPECT_EQ(0, vq_morph_analyzer_info_analyzed_word_list_count_get(h_, info, &count));
  EXPECT_EQ(130u, count);
  EXPECT_EQ(0, vq_morph_analyzer_info_analyzed_word_string_get(h_, info, 129, buf));
  EXPECT_STREQ("mary", buf);
  // Per-word getters answer 128 and 129 as words without records.
  EXPECT_EQ(0, vq_morph_analyzer_info_uppercased_word_get(h_, info, 129, buf));
  EXPECT_STREQ("", buf);
  EXPECT_EQ(0, vq_morph_analyzer_info_analyzed_word_cat_count_get(h_, info, 128, &count));
  EXPECT_EQ(0u, count);
  EXPECT_EQ(0, vq_morph_analyzer_info_num_check_flag_get(h_, info, 129, &flag));
  EXPECT_EQ(0u, flag);
  EXPECT_EQ(0, vq_morph_analyzer_info_default_cats_count_get(h_, info, 128, &count));
  EXPECT_EQ(0u, count);
  EXPECT_EQ(0, vq_morph_analyzer_info_default_cats_info_get(h_, info, 129, 0, buf, &like));
  EXPECT_EQ(0u, like);
  // Every getter with a word index checks it against the word count.
  EXPECT_EQ(VQ_E_RANGE, vq_morph_analyzer_info_analyzed_word_string_get(h_, info, 130, buf));
  EXPECT_EQ(VQ_E_RANGE, vq_morph_analyzer_info_uppercased_word_get(h_, info, 130, buf));
  EXPECT_EQ(VQ_E_RANGE, vq_morph_analyzer_info_analyzed_word_norm_get(h_, info, 130, buf));
  EXPECT_EQ(VQ_E_RANGE, vq_morph_analyzer_info_analyzed_word_fuzzy_get(h_, info, 130, buf));
  EXPECT_EQ(VQ_E_RANGE, vq_morph_analyzer_info_cat_regex_info_get(h_, info, 130, "x", buf, &like));
  EXPECT_EQ(VQ_E_RANGE,
            vq_morph_analyzer_info_cat_regex_info_per_regexlib_get(h_, info, 130, 0, buf, &like));
  EXPECT_EQ(VQ_E_RANGE, vq_morph_analyzer_info_num_check_flag_get(h_, info, 130, &flag));
  EXPECT_EQ(VQ_E_RANGE, vq_morph_analyzer_info_default_cats_count_get(h_, info, 130, &count));
  EXPECT_EQ(VQ_E_RANGE, vq_morph_analyzer_info_default_cats_info_get(h_, info, 130, 0, buf, &like));
  // The default-category record index is checked too.
  EXPECT_EQ(0, vq_morph_analyzer_info_default_cats_count_get(h_, info, 0, &count));
  EXPECT_EQ(1u, count);
  EXPECT_EQ(VQ_E_RANGE, vq_morph_analyzer_info_default_cats_info_get(h_, info, 0, 1, buf, &like));
  EXPECT_EQ(VQ_E_RANGE, vq_morph_analyzer_info_fuzzy_enabled_get(h_, info, 1, &flag));
  vqi_morph_analyzer_info_free(info);
}

// Every word's categories and likelihoods through the exports, per
// vocabulary; a reused info describes the second run only.
TEST_F(MorphKb, InfoReportsEveryWordPerVocabulary) {
  vocab("first", 0);
  vocab("second", 0);
  ASSERT_EQ(0, vqi_default_cat_list_append(h_, &defaults_, "unknown", 15));
  set();
  vq_morph_analyzer_info* info = nullptr;
  ASSERT_EQ(0, vqi_morph_analyzer_info_create(&info));
  analyze("zzz 42", VQ_MORPH_KEEP_TEXT, info);
  analyze("john 7", VQ_MORPH_KEEP_TEXT, info);  // reuse
  uint32_t count = 0, like = 0, flag = 0;
  char buf[VQ_EXPORT_SHORT_BUFFER];
  EXPECT_EQ(0, vq_morph_analyzer_info_analyzed_word_list_count_get(h_, info, &count));
  EXPECT_EQ(2u, count);
  EXPECT_EQ(0, vq_morph_analyzer_info_vocab_count_get(h_, info, &count));
  EXPECT_EQ(2u, count);
  EXPECT_EQ(0, vq_morph_analyzer_info_any_vocab_found_get(h_, info, &flag));
  EXPECT_EQ(1u, flag);
  EXPECT_EQ(0, vq_morph_analyzer_info_analyzed_word_cat_count_get(h_, info, 0, &count));
  EXPECT_EQ(3u, count);
  struct Pair {
    const char* abbr;
    uint32_t like;
  } final_pairs[] = {{"FAMILY", 70}, {"GIVEN", 60}, {"TITLE", 30}};
  for (uint32_t k = 0; k < 3; k++) {
    EXPECT_EQ(0, vq_morph_analyzer_info_analyzed_word_cat_abbr_get(h_, info, 0, k, buf));
    EXPECT_STREQ(final_pairs[k].abbr, buf);
    EXPECT_EQ(0, vq_morph_analyzer_info_analyzed_word_cat_like_get(h_, info, 0, k, &like));
    EXPECT_EQ(final_pairs[k].like, like);
  }
  EXPECT_EQ(VQ_E_RANGE, vq_morph_analyzer_info_analyzed_word_cat_like_get(h_, info, 0, 3, &like));
  // Per vocabulary: the first gave FAMILY 20 and GIVEN 60, the second
  // FAMILY 70 and TITLE 30.
  EXPECT_EQ(0, vq_morph_analyzer_info_analyzed_word_cat_count_per_vocab_get(h_, info, 0, 1, &count));
  EXPECT_EQ(2u, count);
  EXPECT_EQ(0, vq_morph_analyzer_info_analyzed_word_cat_abbr_per_vocab_get(h_, info, 0, 1, 1, buf));
  EXPECT_STREQ("TITLE", buf);
  EXPECT_EQ(0, vq_morph_analyzer_info_analyzed_word_cat_like_per_vocab_get(h_, info, 0, 0, 0, &like));
  EXPECT_EQ(20u, like);
  // Index checked against the word's four records, not the vocabulary's two.
  EXPECT_EQ(0, vq_morph_analyzer_info_analyzed_word_cat_abbr_per_vocab_get(h_, info, 0, 3, 0, buf));
  EXPECT_STREQ("", buf);
  EXPECT_EQ(VQ_E_RANGE,
            vq_morph_analyzer_info_analyzed_word_cat_abbr_per_vocab_get(h_, info, 0, 4, 0, buf));
  // The number: NUM 50 recorded as its default categories, number flag set.
  EXPECT_EQ(0, vq_morph_analyzer_info_num_check_flag_get(h_, info, 1, &flag));
  EXPECT_EQ(1u, flag);
  EXPECT_EQ(0, vq_morph_analyzer_info_default_cats_info_get(h_, info, 1, 0, buf, &like));
  EXPECT_STREQ("NUM", buf);
  EXPECT_EQ(50u, like);
  EXPECT_EQ(0, vq_morph_analyzer_info_analyzed_word_norm_get(h_, info, 0, buf));
  EXPECT_STREQ("JOHN", buf);  // no normalization: the uppercased word
  EXPECT_EQ(0, vq_morph_analyzer_info_analyzed_word_fuzzy_get(h_, info, 0, buf));
  EXPECT_STREQ("", buf);
  EXPECT_EQ(0, vq_morph_analyzer_info_fuzzy_enabled_get(h_, info, 1, &flag));
  EXPECT_EQ(0u, flag);
  // Null arguments are refused by the frame.
  EXPECT_EQ(VQ_E_ARG, vq_morph_analyzer_info_vocab_count_get(h_, nullptr, &count));
  EXPECT_EQ(VQ_E_ARG, vq_morph_analyzer_info_num_check_flag_get(h_, info, 0, nullptr));
  vqi_morph_analyzer_info_free(info);
}

// A fuzzy find: the entry's word is recorded per vocabulary and the
// vocabulary's fuzzy-used flag is set.
TEST_F(MorphKb, FuzzyFindsAreRecorded) {
  vocab("second", 0);
  vocab("first", 0);
  set();
  fuzzy_[1].enabled = 1;
  fuzzy_[1].threshold = 60;
  vq_morph_analyzer_info* info = nullptr;
  ASSERT_EQ(0, vqi_morph_analyzer_info_create(&info));
  EXPECT_EQ("MARYY=GIVEN:80", analyze("maryy", VQ_MORPH_KEEP_TEXT, info));
  char buf[VQ_EXPORT_SHORT_BUFFER];
  uint32_t flag = 9;
  EXPECT_EQ(0, vq_morph_analyzer_info_analyzed_word_fuzzy_get(h_, info, 0, buf));
  EXPECT_STREQ("MARY", buf);
  EXPECT_EQ(0, vq_morph_analyzer_info_analyzed_word_fuzzy_per_vocab_get(h_, info, 0, 1, buf));
  EXPECT_STREQ("MARY", buf);
  EXPECT_EQ(0, vq_morph_analyzer_info_analyzed_word_fuzzy_per_vocab_get(h_, info, 0, 0, buf));
  EXPECT_STREQ("", buf);
  EXPECT_EQ(0, vq_morph_analyzer_info_fuzzy_enabled_get(h_, info, 1, &flag));
  EXPECT_EQ(1u, flag);
  EXPECT_EQ(0, vq_morph_analyzer_info_fuzzy_enabled_get(h_, info, 0, &flag));
  EXPECT_EQ(0u, flag);
  vqi_morph_analyzer_info_free(info);
}

}  // namespace
