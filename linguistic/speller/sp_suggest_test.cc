// Suggestion lists: deduplication, the rounded order, the merge of a
// phase's list and the written text.
#include "sp_suggest.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime_fixture.h"

namespace {

// Builds small suggestion lists by hand and checks them through the public calls, with no
// dictionary or search involved. Entries are stored as they were added, and an order exists only
// after sort_suggestions or a merge, so the tests that check an order sort first. The helper below
// flattens that order into one string, which lets a single comparison cover a whole list.
class Suggestions : public Runtime {};

// Reads through suggestion_at and not solutions, so it shows the sorted or merged order; every
// text ends in a semicolon and an empty list gives an empty string.
std::string order(SPELLER_SUGGESTIONS* l) {
  std::string s;
  for (uint32_t i = 0; i < l->nsolutions; i++) s += std::string(suggestion_at(l, i)->text->text) + ";";
  return s;
}

TEST_F(Suggestions, SameTextKeepsLowerCost) {
  SPELLER_SUGGESTIONS* l = init_suggestions();
  EXPECT_EQ(add_suggestion(l, "house", 0.7f), 1u);
  // The text is already listed, so no second entry appears: 0.5 replaces 0.7, and the later 0.9
  // changes nothing.
  EXPECT_EQ(add_suggestion(l, "house", 0.5f), 1u);
  EXPECT_EQ(add_suggestion(l, "house", 0.9f), 1u);
  EXPECT_FLOAT_EQ(l->solutions[0].cost, 0.5f);
  free_suggestions(l);
}

TEST_F(Suggestions, RoundedCostsThenText) {
  SPELLER_SUGGESTIONS* l = init_suggestions();
  // 0.496 and 0.504 both round to 0.50, so the text decides and alpha precedes zeta despite its
  // higher cost; 0.52 remains a step behind them.
  add_suggestion(l, "zeta", 0.496f);
  add_suggestion(l, "alpha", 0.504f);
  add_suggestion(l, "cheap", 0.1f);
  add_suggestion(l, "dear", 0.52f);
  sort_suggestions(l);
  EXPECT_EQ(l->is_ordered, 1u);
  EXPECT_EQ(order(l), "cheap;alpha;zeta;dear;");
  EXPECT_STREQ(l->solutions[0].text->text, "zeta");  // the entries stay in place
  free_suggestions(l);
}

TEST_F(Suggestions, GrowsPastTheFirstHundred) {
  SPELLER_SUGGESTIONS* l = init_suggestions();
  for (int i = 0; i < 250; i++) add_suggestion(l, ("w" + std::to_string(i)).c_str(), (float)i);
  EXPECT_EQ(l->nsolutions, 250u);
  EXPECT_GE(l->size_solutions, 250u);
  // At most ten spare places are accepted, so growth by doubling (100, 200, 400) would fail here.
  EXPECT_LE(l->size_solutions, 260u);
  EXPECT_STREQ(l->solutions[249].text->text, "w249");
  free_suggestions(l);
}

TEST_F(Suggestions, MergeKeepsCheaperFirst) {
  SPELLER_SUGGESTIONS* merged = init_suggestions();
  SPELLER_SUGGESTIONS* phase = init_suggestions();
  SPELLER_SUGGESTIONS* spare = init_suggestions();
  add_suggestion(phase, "b", 0.3f);
  add_suggestion(phase, "a", 0.1f);
  sort_suggestions(phase);
  merge_suggestion_lists(&merged, phase, &spare);
  EXPECT_EQ(merged->is_ordered, 2u);
  EXPECT_EQ(order(merged), "a;b;");
  // The merge emptied phase, so it can be refilled directly. b returns at 0.05, below the 0.3
  // already merged, and has to move to the front.
  add_suggestion(phase, "c", 0.2f);
  add_suggestion(phase, "b", 0.05f);
  sort_suggestions(phase);
  merge_suggestion_lists(&merged, phase, &spare);
  EXPECT_EQ(order(merged), "b;a;c;");
  // A merged list holds its entries in order in solutions itself, unlike a sorted one.
  EXPECT_FLOAT_EQ(merged->solutions[0].cost, 0.05f);
  EXPECT_EQ(phase->nsolutions, 0u);
  free_suggestions(merged);
  free_suggestions(phase);
  free_suggestions(spare);
}

TEST_F(Suggestions, WriteWithLimits) {
  SPELLER_SUGGESTIONS* l = init_suggestions();
  add_suggestion(l, "one", 0.2f);
  add_suggestion(l, "two", 0.6f);
  add_suggestion(l, "three", 0.71f);
  sort_suggestions(l);
  dstr* out = init_dstr(10);
  uint32_t offsets[8] = {99, 99, 99, 99};
  float costs[8] = {};
  // The threshold counts from the cheapest entry: 0.2 + 0.5 = 0.7 admits 0.6 and shuts out 0.71.
  EXPECT_EQ(write_suggestions_sp(out, offsets, costs, '\n', l, 100000000u, 0.5f), 2u);
  EXPECT_STREQ(out->text, "one\ntwo");
  EXPECT_EQ(offsets[0], 0u);
  EXPECT_EQ(offsets[1], 4u);
  // One offset more than the entries is written, the end of the text.
  EXPECT_EQ(offsets[2], 7u);
  EXPECT_FLOAT_EQ(costs[1], 0.6f);
  // A limit of 0 must still clear the earlier text and set the first offset; costs may be null.
  EXPECT_EQ(write_suggestions_sp(out, offsets, nullptr, '\n', l, 0, 1000.0f), 0u);
  EXPECT_STREQ(out->text, "");
  EXPECT_EQ(offsets[0], 0u);
  EXPECT_EQ(write_suggestions_sp(out, offsets, nullptr, ',', l, 2, 1000.0f), 2u);
  EXPECT_STREQ(out->text, "one,two");
  rm_dstr(out);
  free_suggestions(l);
}

TEST_F(Suggestions, CaseRestored) {
  SPELLER_SUGGESTIONS* l = init_suggestions();
  add_suggestion(l, "paris", 0.1f);
  // An empty text has no first byte to raise and must pass through both calls.
  add_suggestion(l, "", 0.1f);
  restore_case_list(l, 1, 0, nullptr);
  EXPECT_STREQ(l->solutions[0].text->text, "Paris");
  restore_case_list(l, 0, 1, nullptr);
  EXPECT_STREQ(l->solutions[0].text->text, "PARIS");
  free_suggestions(l);
}

TEST_F(Suggestions, Dump) {
  SPELLER_SUGGESTIONS* l = init_suggestions();
  add_suggestion(l, "cat", 0.25f);
  vstream* vs = p_fopen("dump", "w");
  dump_suggestions(vs, l);
  p_fclose(vs);
  // Both cost bounds print as zero although an entry costs 0.25, since adding does not set them.
  EXPECT_EQ(file_text("dump"),
            "SPELLER_SUGGESTIONS:\nnsolutions: 1\nis_ordered: 0\nmaxcost: 0.000000\nmincost: 0.000000\n"
            "size_solutions: 100\n[0]: cat 0.250000\n");
  free_suggestions(l);
}

}  // namespace
