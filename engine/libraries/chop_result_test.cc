// Tests of the chop results and word lists: substring, string in its
// modes, full string, word removal, extract (with a suppressed piece
// before the range), words sort, copies, and word-list copy and free.
#include <gtest/gtest.h>

#include <string>

#include "chop_fixture.h"
#include "vqi_chop.h"

namespace {

using choptest::ChopKb;
using choptest::render;

// One chopper and one result serve a whole test: SetUp edits the chopper's table so that "-" comes
// out as a suppressed piece, cut() chops a text into the result, and the helpers rebuild strings
// from it through a local buffer. A test may cut several times, since the old result is released
// first, but whatever it reads belongs to the latest cut.
class ChopResult : public ChopKb {
 protected:
  void SetUp() override {
    ChopKb::SetUp();
    index_ = create("results");
    ASSERT_EQ(0, vq_chopper_table_char_metadata_set_begin(h_, index_));
    ASSERT_EQ(0, vq_chopper_table_char_metadata_set(h_, index_, '-', "HYPHEN", 0, 2));
    ASSERT_EQ(0, vq_chopper_table_char_metadata_set_end(h_, index_));
  }
  // The release comes first because the chop fills the same result again. A failed ASSERT in here
  // leaves cut() alone, so the calling test would run on.
  void cut(const char* text) {
    vqi_chop_result_free(&r_);
    ASSERT_EQ(0, vqi_chopper_chop(h_, nullptr, index_, text, &r_));
  }
  void TearDown() override { vqi_chop_result_free(&r_); }
  // first is the number of the first word wanted and end is one past the last, so (1, 3) takes
  // words 1 and 2.
  std::string substring(int32_t first, int32_t end) {
    char out[VQ_CHOP_TEXT_BUFFER];
    vqi_chop_result_substring_get(out, &r_, first, end);
    return out;
  }
  // Mode 0 drops the separators at both ends, mode 1 keeps both, and mode 2 keeps the trailing one
  // alone.
  std::string string(int32_t mode) {
    char out[VQ_CHOP_TEXT_BUFFER];
    vqi_chop_result_string_get(out, &r_, mode);
    return out;
  }
  std::string full() {
    char out[VQ_CHOP_TEXT_BUFFER];
    vqi_chop_result_full_string_get(out, &r_);
    return out;
  }
  int32_t index_ = -1;
  // Zeroed, so that the first cut and a TearDown after a failed SetUp free an empty result.
  vq_chop_result r_{};
};

TEST_F(ChopResult, RebuildingText) {
  cut(" ab  cd-ef gh ");
  EXPECT_EQ("S: @0 W:ab@1 S:  @3 W:cd@5 X:-@7 W:ef@8 S: @10 W:gh@11 S: @13", render(r_));
  // The text leaves out the suppressed "-", while the piece starts still count it: "ef" starts at
  // 8 in the source but at 7 in this text.
  EXPECT_STREQ(" ab  cdef gh ", r_.text);
  EXPECT_EQ("ab  cdef gh", substring(0, 4));
  EXPECT_EQ("cdef", substring(1, 3));
  // Equal bounds name no word and give an empty string; an end beyond the last word, as 99 below,
  // stops at the last word.
  EXPECT_EQ("", substring(2, 2));
  EXPECT_EQ("gh", substring(3, 99));
  EXPECT_EQ("ab  cdef gh", string(0));
  EXPECT_EQ(" ab  cdef gh ", string(1));
  EXPECT_EQ("ab  cdef gh ", string(2));
  EXPECT_EQ(" ab  cd-ef gh ", full());
  char word[VQ_CHOP_PIECE_TEXT_SIZE];
  // Numbers run over the words alone, so 2 is "ef" whatever separators and suppressed pieces lie
  // before it; with four words, 4 is already out of range.
  EXPECT_EQ(0, vqi_chop_result_word_get(h_, &r_, 2, word));
  EXPECT_STREQ("ef", word);
  EXPECT_EQ(-800, vqi_chop_result_word_get(h_, &r_, 4, word));

  cut("   ");  // only separators
  EXPECT_EQ(0, vqi_ptrarray_count(&r_.words));
  EXPECT_EQ("   ", string(1));
  EXPECT_EQ("", string(0));
  EXPECT_EQ("", substring(0, 0));
}

TEST_F(ChopResult, WordRemovalClosesTheGap) {
  cut("a b");
  ASSERT_EQ(0, vqi_chop_result_word_remove(h_, &r_, 0));
  EXPECT_EQ("S: @0 W:b@1", render(r_));
  EXPECT_STREQ("a b", r_.text);  // the text field stays
  EXPECT_EQ(-800, vqi_chop_result_word_remove(h_, &r_, 1));
  // Built from the pieces, so it shows the removal that the text field does not.
  EXPECT_EQ(" b", full());
}

TEST_F(ChopResult, ExtractRebasesAndBuildsItsText) {
  cut("a b c");
  vq_chop_result e{};
  // Here both bounds are word numbers that are included, and the separator after the last word
  // comes along. "b" started at 2, so 2 is taken off both starts.
  ASSERT_EQ(0, vqi_chop_result_extract(h_, &r_, 1, 1, &e));
  EXPECT_EQ("W:b@0 S: @1", render(e));
  EXPECT_STREQ("b ", e.text);
  vqi_chop_result_free(&e);
  EXPECT_EQ(-800, vqi_chop_result_extract(h_, &r_, 2, 1, &e));
  EXPECT_EQ(-800, vqi_chop_result_extract(h_, &r_, 0, 3, &e));
  // A suppressed piece before the range does not shift the text.
  cut("x-y zz w");
  // "y" starts at 2 by its piece but at 1 in the text "xy zz w"; copying from offset 2 of that
  // text would lose the "y".
  ASSERT_EQ(0, vqi_chop_result_extract(h_, &r_, 1, 2, &e));
  EXPECT_EQ("W:y@0 S: @1 W:zz@2 S: @4", render(e));
  EXPECT_STREQ("y zz ", e.text);
  vqi_chop_result_free(&e);
  ASSERT_EQ(0, vqi_chop_result_extract(h_, &r_, 0, 1, &e));
  EXPECT_EQ("W:x@0 X:-@1 W:y@2 S: @3", render(e));
  EXPECT_STREQ("xy ", e.text);
  vqi_chop_result_free(&e);
}

TEST_F(ChopResult, WordsSortKeepsThePlaces) {
  cut("pear  apple-x fig");
  ASSERT_EQ(0, vqi_chop_result_words_sort(h_, &r_));
  // Words move among the word slots while separators and the suppressed piece keep their order,
  // and the starts are counted anew: "apple" is 5 long, so the gap starts at 5 and "fig" at 7.
  EXPECT_EQ("W:apple@0 S:  @5 W:fig@7 X:-@10 W:pear@11 S: @15 W:x@16", render(r_));
  EXPECT_STREQ("apple  figpear x", r_.text);
  cut("b a");
  ASSERT_EQ(0, vqi_chop_result_words_sort(h_, &r_));
  EXPECT_EQ("W:a@0 S: @1 W:b@2", render(r_));
  EXPECT_STREQ("a b", r_.text);
  // A piece that cannot be placed: -603, nothing changed.
  vqi_chop_pieces_get(&r_.words, 1)->start = 1025;
  EXPECT_EQ(-603, vqi_chop_result_words_sort(h_, &r_));
  EXPECT_EQ(1025u, vqi_chop_pieces_get(&r_.words, 1)->start);
}

TEST_F(ChopResult, CopiesAndWordLists) {
  cut("one two-three");
  vq_chop_result c{};
  ASSERT_EQ(0, vqi_chop_result_copy(h_, &r_, &c));
  EXPECT_EQ(render(r_), render(c));
  EXPECT_STREQ(r_.text, c.text);
  vqi_chop_result_free(&c);
  vqi_chop_result_free(&c);  // freeing twice is harmless

  vq_category cat{};
  strcpy(cat.abbreviation, "NUM");
  cat.id = 0;
  vq_word_list* list = nullptr;
  ASSERT_EQ(0, vqi_word_list_create(h_, nullptr, &list));
  for (int w = 0; w < 3; w++) {
    vq_cat_item_list* items = nullptr;
    ASSERT_EQ(0, vqi_cat_item_list_create(h_, nullptr, &items));
    auto* item = (vq_cat_likelihood*)malloc(sizeof(vq_cat_likelihood));
    vqi_cat_likelihood_set(&cat, 50u + (uint32_t)w, item);
    ASSERT_EQ(0, vqi_cat_item_list_append(items, item));
    ASSERT_EQ(0, vqi_word_list_word_add(h_, list, w == 1 ? nullptr : "word", items));
  }
  vq_word_list* copy = nullptr;
  // The last argument asks for copies of the categories too, which the pointer comparison below
  // confirms.
  ASSERT_EQ(0, vqi_word_list_copy(h_, nullptr, list, &copy, 1));
  EXPECT_EQ(3, vqi_word_list_count(copy));
  int32_t count = -1;
  EXPECT_EQ(0, vqi_word_list_cat_count_get(h_, copy, 2, &count));
  EXPECT_EQ(1, count);
  EXPECT_EQ(-800, vqi_word_list_cat_count_get(h_, copy, 3, &count));
  vq_cat_likelihood* got = nullptr;
  EXPECT_EQ(0, vqi_word_list_cat_get(h_, copy, 2, 0, &got));
  EXPECT_EQ(52u, got->likelihood);
  EXPECT_NE(&cat, got->category);  // its own copy
  EXPECT_STREQ("NUM", got->category->abbreviation);
  EXPECT_EQ(-800, vqi_word_list_cat_get(h_, copy, 2, 1, &got));
  EXPECT_EQ(nullptr, vqi_word_list_text_get(copy, 1));
  EXPECT_STREQ("word", vqi_word_list_text_get(copy, 2));
  EXPECT_NE(nullptr, vqi_word_list_cat_find_by_id(copy, 0, 0));
  EXPECT_EQ(nullptr, vqi_word_list_cat_find_by_id(copy, 0, 7));
  // The copy is freed with 1, as its categories are its own; the first list gets 0, because its
  // items were set from cat, which lives on the stack and must not be freed.
  EXPECT_EQ(0, vqi_word_list_free(h_, copy, 1));
  EXPECT_EQ(0, vqi_word_list_free(h_, list, 0));

  // Arena lists die with their arena; only their list storage is cleared.
  vq_arena arena;
  ASSERT_EQ(0, vqi_arena_init(&arena, 4));
  vqi_arena_enable(&arena, 1);
  ASSERT_EQ(0, vqi_word_list_create(h_, &arena, &list));
  for (int w = 0; w < VQ_WORD_LIST_MAX; w++) {
    vq_cat_item_list* items = nullptr;
    ASSERT_EQ(0, vqi_cat_item_list_create(h_, &arena, &items));
    ASSERT_EQ(0, vqi_word_list_word_add(h_, list, "w", items));
  }
  EXPECT_EQ(-601, vqi_word_list_word_add(h_, list, "over", nullptr));
  vqi_word_list_free(h_, list, 0);
  vqi_arena_destroy(&arena);
}

}  // namespace
