// Tests of parse solutions: the level bonus, the best solution, the
// word-category parser, copies that outlive later runs, the rule questions
// of the three engine kinds through the public solution-rule calls, and
// the texts a solution and its rules cover.
#include "pfact_fixture.h"
#include "vqi_encoding.h"

namespace {

using ptest::ParserKb;
using ptest::Solutions;
using ptest::Word;
using ptest::Words;

TEST(SolutionScore, LevelBonus) {
  struct Case {
    uint32_t levels;
    // Levels past the end of this list keep count 0 from the memset below, so they enter the total
    // at 500.
    std::vector<std::pair<uint32_t, uint32_t>> pairs;  // (sum, count) from level 0
    int32_t start, score;
  } cases[] = {
      {6, {}, 0, 1050},                 // 500 x 21 / 15 x 1.5
      {6, {}, 100, 1150},
      {1, {{90, 1}}, 7, 7},             // D = 0: nothing added
      {0, {{90, 1}}, 7, 7},
      {2, {{90, 1}}, 0, 3450},          // (2 x 900 + 500) / 1 x 1.5
      {3, {{150, 2}, {40, 1}}, 0, 1774}, // (3 x 750 + 2 x 400 + 500) / 3 = 1183 x 1.5
      {10, {}, 0, 916},                 // 500 x 55 / 45 = 611 x 1.5
      {250, {}, 0, 916},                // bounded by the ten level pairs
  };
  for (const Case& c : cases) {
    vq_solution s;
    memset(&s, 0, sizeof s);
    // The bonus is added to what the score already holds: with six empty levels a start of 100
    // ends at 1150, not 1050.
    s.score = c.start;
    for (size_t i = 0; i < c.pairs.size(); i++) {
      s.levels[i].sum = c.pairs[i].first;
      s.levels[i].count = c.pairs[i].second;
    }
    vqi_solution_score_add(&s, c.levels);
    EXPECT_EQ(c.score, s.score) << c.levels;
  }
}

// A node with a word entry and a node without one go to different places: the entry's likelihood
// of 70 adds 70 x 10 = 700 to the score and leaves the level pairs alone, while a node without an
// entry adds its value to the sum and count of its level and nothing to the score.
TEST(SolutionScore, NodesAddWordsAndLevelsBelowTheBound) {
  vq_solution s;
  memset(&s, 0, sizeof s);
  vq_cat_likelihood entry = {70, nullptr};
  vqi_solution_node_add(&s, 3, 6, &entry, 0);
  vqi_solution_node_add(&s, 2, 6, nullptr, 40);
  vqi_solution_node_add(&s, 2, 6, nullptr, 60);
  vqi_solution_node_add(&s, 6, 6, nullptr, 90);   // at the bound: not counted
  vqi_solution_node_add(&s, 12, 40, nullptr, 90); // beyond ten pairs: not counted
  EXPECT_EQ(700, s.score);
  // Level 2 took 40 and 60 from its two nodes, hence sum 100 and count 2.
  EXPECT_EQ(100u, s.levels[2].sum);
  EXPECT_EQ(2u, s.levels[2].count);
  // Also shows that the word node at level 3 left no count there, and that the node at level 6 was
  // dropped although a pair for level 6 exists.
  for (int i = 0; i < VQ_SOLUTION_LEVELS; i++)
    if (i != 2) {
      EXPECT_EQ(0u, s.levels[i].count) << i;
    }
}

// A later score has to be strictly higher to replace the best so far, so {10, 30, 30, 20} answers
// index 1. The search starts from 0, so a list of zero or negative scores has no best and answers
// -1.
TEST(SolutionBest, FirstOfTheHighestPositiveScore) {
  struct Case {
    std::vector<int32_t> scores;
    int32_t best;
  } cases[] = {
      {{}, -1}, {{0, 0}, -1}, {{-5, 0}, -1}, {{10, 30, 30, 20}, 1}, {{30, 10, 30}, 0}, {{0, 1}, 1},
  };
  for (const Case& c : cases) {
    // Sized once, before any address is taken: the list stores pointers into this vector, and
    // growing it later would leave them dangling.
    std::vector<vq_solution> records(c.scores.size());
    vq_solution_list list;
    memset(&list, 0, sizeof list);
    ASSERT_EQ(0, vqi_ptrarray_init(&list, 0));
    // The vector owns the records, so the list must not free them when it is destroyed.
    vqi_ptrarray_free_fn_set(&list, vqi_noop_free);
    for (size_t i = 0; i < c.scores.size(); i++) {
      memset(&records[i], 0, sizeof records[i]);
      records[i].score = c.scores[i];
      vqi_ptrarray_append(&list, &records[i]);
    }
    EXPECT_EQ(c.best, vqi_solution_best_index(&list));
    // A non-null start value shows that the call itself writes nullptr when there is no best
    // solution; it returns 0 in that case too.
    vq_solution* best = reinterpret_cast<vq_solution*>(1);
    EXPECT_EQ(0, vqi_solution_best_get(&list, &best));
    EXPECT_EQ(c.best < 0 ? nullptr : &records[c.best], best);
    // Non-empty depends on the number of records, not on their scores: {0, 0} has no best solution
    // but still counts as non-empty.
    EXPECT_EQ(!c.scores.empty(), vqi_solution_list_nonempty(&list) != 0);
    vqi_ptrarray_destroy(&list);
  }
}

class Solution : public ParserKb {
 protected:
  void SetUp() override {
    ParserKb::SetUp();
    // The priority of 90 given here is the "p90" in the answers that RuleCallsWalkEveryKindOfTree
    // expects.
    g_ = grammar("names", {"GIVEN", "FAMILY", "NAME"}, {{"NAME", {"GIVEN", "FAMILY"}, 90}});
  }
  uint32_t g_ = 0;
};

// The first word with the root category wins, not the likeliest: over all three words the answer
// is word 1 with 30, although word 2 has 80. The score is 500 for either likelihood. The solution
// records the range asked for, with an end past the last word cut to it, rather than the position
// of the word that matched.
TEST_F(Solution, WordCategoryParserTakesTheFirstWordThatCarriesTheRoot) {
  vq_parser* p = engine(VQ_PARSER_WORD_CATEGORY, g_, "GIVEN");
  Words words(h_, {{{"FAMILY", 90}}, {{"FAMILY", 10}, {"GIVEN", 30}}, {{"GIVEN", 80}}});
  struct Case {
    uint32_t first, last;
    std::vector<std::string> trees;
    uint32_t from, to;
  } cases[] = {
      {0, 1, {"GIVEN:30=500"}, 0, 1},  // starts at the first word all the same
      {0, 0xFFFFFFFFu, {"GIVEN:30=500"}, 0, 2},
      {2, 2, {"GIVEN:80=500"}, 2, 2},
      {0, 0, {}, 0, 0},
      {3, 2, {}, 0, 0},
  };
  for (const Case& c : cases) {
    Solutions s;
    ASSERT_EQ(0, vqi_parser_run(h_, p, words.get(), c.first, c.last, &s.list));
    EXPECT_EQ(c.trees, trees(s)) << c.first << ".." << c.last;
    // The cases without a solution end here, since there is no s.at(0) to look at; a wrong count
    // has already failed the comparison of trees.
    if (s.count() != 1) continue;
    EXPECT_EQ(c.from, s.at(0)->first_word);
    EXPECT_EQ(c.to, s.at(0)->last_word);
    EXPECT_EQ(0u, s.at(0)->levels[0].sum);
    EXPECT_EQ(1u, s.at(0)->levels[0].count);
    vq_solution_find where;
    ASSERT_EQ(0, vqi_solution_category_find(s.at(0), "GIVEN", &where));
    EXPECT_EQ(1u, where.found);
    EXPECT_EQ(c.from, where.first_word);
    EXPECT_EQ(c.to, where.last_word);
    // Word 0 does carry FAMILY, but the tree holds just the root category, so the look-up must not
    // fall back to the words.
    ASSERT_EQ(0, vqi_solution_category_find(s.at(0), "FAMILY", &where));
    EXPECT_EQ(0u, where.found);
  }
}

TEST_F(Solution, CopiesOutliveLaterRuns) {
  Words john(h_, {{{"GIVEN", 90}}, {{"FAMILY", 70}}});
  // Same categories as john with other likelihoods: the second run builds a tree of the same
  // shape, so a copy that still pointed into the arena would show 10 where 90 and 70 belong.
  Words other(h_, {{{"GIVEN", 10}}, {{"FAMILY", 10}}});
  for (uint32_t kind : {VQ_PARSER_CHART, VQ_PARSER_LR, VQ_PARSER_WORD_CATEGORY}) {
    vq_parser* p = engine(kind, g_, kind == VQ_PARSER_WORD_CATEGORY ? "GIVEN" : "NAME");
    Solutions s;
    ASSERT_EQ(0, vqi_parser_run(h_, p, john.get(), 0, 1, &s.list)) << kind;
    ASSERT_EQ(1, s.count()) << kind;
    // Taken as text before the second run, because that run reuses both the arena and s.list,
    // after which the original can no longer be read.
    std::string before = tree(s.at(0));
    vq_solution* copy = static_cast<vq_solution*>(calloc(1, sizeof(vq_solution)));
    ASSERT_EQ(0, vqi_solution_copy(h_, s.at(0), copy));
    EXPECT_EQ(1u, copy->own_storage);
    EXPECT_EQ(s.at(0)->score, copy->score);
    // Another run rewinds the arena the original lived in.
    ASSERT_EQ(0, vqi_parser_run(h_, p, other.get(), 0, 1, &s.list));
    EXPECT_EQ(before, tree(copy)) << kind;
    vq_solution_find where;
    ASSERT_EQ(0, vqi_solution_category_find(copy, kind == VQ_PARSER_WORD_CATEGORY ? "GIVEN" : "FAMILY", &where));
    EXPECT_EQ(1u, where.found);
    vqi_solution_release(copy);
  }
}

// The answers of the public rule calls for a rule, as text.
static std::string ask(vq_session* h, vq_solution_rule* rule) {
  // The text reads: parent, categories in brackets, "l" likelihood, "p" priority, "terminal" for a
  // word, then each child in braces. Where a likelihood or priority call fails, its return code is
  // printed instead of the number, so "l-802" in an expected answer means that the node has no
  // likelihood to give.
  uint32_t count = 0, likelihood = 0, priority = 0, terminal = 0, children = 0;
  char abbr[VQ_EXPORT_SHORT_BUFFER], parent[VQ_EXPORT_SHORT_BUFFER];
  std::string text;
  EXPECT_EQ(0, vq_solution_rule_parent_abbr_get(h, rule, parent));
  EXPECT_EQ(0, vq_solution_rule_cat_count_get(h, rule, &count));
  text += std::string(parent) + " [";
  for (uint32_t i = 0; i < count; i++) {
    EXPECT_EQ(0, vq_solution_rule_cat_abbr_get(h, rule, i, abbr));
    text += (i ? " " : "") + std::string(abbr);
  }
  // The index equal to the count is the first one out of range; the call must also empty the
  // buffer, which still holds the last category from the loop.
  EXPECT_EQ(VQ_E_RANGE, vq_solution_rule_cat_abbr_get(h, rule, count, abbr));
  EXPECT_STREQ("", abbr);
  text += "]";
  int rc = vq_solution_rule_cat_get_likelihood(h, rule, &likelihood);
  text += rc == 0 ? " l" + std::to_string(likelihood) : " l" + std::to_string(rc);
  rc = vq_solution_rule_priority_get(h, rule, &priority);
  text += rc == 0 ? " p" + std::to_string(priority) : " p" + std::to_string(rc);
  EXPECT_EQ(0, vq_solution_rule_is_terminal(h, rule, &terminal));
  EXPECT_EQ(0, vq_solution_rule_child_rule_count_get(h, rule, &children));
  text += terminal ? " terminal" : "";
  // Starts non-null so that the check below proves the failing call resets it.
  vq_solution_rule* child = reinterpret_cast<vq_solution_rule*>(1);
  // Past the last child; word-category rules have no children to ask for.
  const int past_end = rule->solution->kind == VQ_PARSER_WORD_CATEGORY ? VQ_E_GENERIC : VQ_E_RANGE;
  EXPECT_EQ(past_end, vq_solution_rule_child_rule_get(h, rule, children, &child));
  EXPECT_EQ(nullptr, child);
  // Each child is an object of its own and is freed once its subtree has been asked. The recursion
  // ends at terminal rules, which report no children.
  for (uint32_t i = 0; i < children; i++) {
    EXPECT_EQ(0, vq_solution_rule_child_rule_get(h, rule, i, &child));
    text += " {" + ask(h, child) + "}";
    EXPECT_EQ(0, vq_solution_rule_free(h, child));
  }
  return text;
}

// In chart and LR trees an inner node has a priority but no likelihood, and a word node the
// reverse. The word-category parser's single node answers both, and names its root as parent and
// as sole category, although the grammar has no such rule.
TEST_F(Solution, RuleCallsWalkEveryKindOfTree) {
  Words john(h_, {{{"GIVEN", 90}}, {{"FAMILY", 70}}});
  Words one(h_, {{{"GIVEN", 40}}});
  struct Case {
    uint32_t kind;
    const char* root;
    const Words* words;
    std::string answers;
  } cases[] = {
      {VQ_PARSER_CHART, "NAME", &john,
       "NAME [GIVEN FAMILY] l-802 p90 {GIVEN [] l90 p-802 terminal} "
       "{FAMILY [] l70 p-802 terminal}"},
      // An LR word node answers with the rule of the item that read it.
      {VQ_PARSER_LR, "NAME", &john,
       "NAME [GIVEN FAMILY] l-802 p90 {GIVEN [GIVEN FAMILY] l90 p-802 terminal} "
       "{FAMILY [GIVEN FAMILY] l70 p-802 terminal}"},
      {VQ_PARSER_WORD_CATEGORY, "GIVEN", &one, "GIVEN [GIVEN] l40 p50 terminal"},
  };
  for (const Case& c : cases) {
    vq_parser* p = engine(c.kind, g_, c.root);
    Solutions s;
    ASSERT_EQ(0, vqi_parser_run(h_, p, c.words->get(), 0, 0xFFFFFFFFu, &s.list));
    ASSERT_EQ(1, s.count()) << c.kind;
    vq_solution_rule* rule = nullptr;
    ASSERT_EQ(0, vqi_solution_rule_create(h_, s.at(0), &rule));
    EXPECT_EQ(c.answers, ask(h_, rule)) << c.kind;
    EXPECT_EQ(0, vq_solution_rule_free(h_, rule));
  }
}

// A null rule gives VQ_E_ARG; a rule or solution whose kind the calls do not handle gives
// VQ_E_GENERIC.
TEST_F(Solution, RuleCallsRefuseNullsAndUnknownKinds) {
  uint32_t count = 7;
  EXPECT_EQ(VQ_E_ARG, vq_solution_rule_cat_count_get(h_, nullptr, &count));
  EXPECT_EQ(VQ_E_ARG, vq_solution_rule_free(h_, nullptr));
  vq_solution odd;
  memset(&odd, 0, sizeof odd);
  odd.kind = 5;
  // This rule lives on the stack, so the refusal by vq_solution_rule_free further down matters:
  // freeing it would hand a stack address to the allocator.
  vq_solution_rule rule = {&odd, nullptr};
  char abbr[VQ_EXPORT_SHORT_BUFFER];
  vq_solution_rule* child = nullptr;
  EXPECT_EQ(VQ_E_GENERIC, vq_solution_rule_cat_count_get(h_, &rule, &count));
  EXPECT_EQ(VQ_E_GENERIC, vq_solution_rule_parent_abbr_get(h_, &rule, abbr));
  EXPECT_EQ(VQ_E_GENERIC, vq_solution_rule_child_rule_get(h_, &rule, 0, &child));
  EXPECT_EQ(VQ_E_GENERIC, vq_solution_rule_free(h_, &rule));  // the object stays
  vq_solution_rule* made = nullptr;
  EXPECT_EQ(VQ_E_GENERIC, vqi_solution_rule_create(h_, &odd, &made));
  EXPECT_EQ(nullptr, made);
  vq_solution copy;
  EXPECT_EQ(VQ_E_GENERIC, vqi_solution_copy(h_, &odd, &copy));
  vq_solution_find where;
  EXPECT_EQ(VQ_E_GENERIC, vqi_solution_category_find(&odd, "X", &where));
}

TEST_F(Solution, OneWalkFindsEachCategoryAsItsOwnFindWould) {
  // ADDR -> NUMBER STREET, STREET -> WORD TYPE: categories at the root, in
  // the middle and at the words, one asked twice, one the tree lacks, one
  // the grammar lacks.
  uint32_t g = grammar("addr", {"NUMBER", "WORD", "TYPE", "STREET", "ADDR"},
                       {{"ADDR", {"NUMBER", "STREET"}, 80}, {"STREET", {"WORD", "TYPE"}, 60}});
  // Word 0 lies outside the range 1..3 used below, so its WORD must not be found; the reading is
  // NUMBER at 1, WORD at 2, TYPE at 3.
  Words words(h_, {{{"WORD", 10}}, {{"NUMBER", 90}}, {{"WORD", 50}}, {{"TYPE", 90}}});
  // "NUM" is the beginning of "NUMBER" and must not match it.
  const char* const asked[] = {"TYPE", "ADDR", "NUM", "STREET", "WORD", "TYPE", "NOPE", "NUMBER"};
  const uint32_t count = sizeof asked / sizeof asked[0];
  struct Run {
    uint32_t kind;
    const char* root;
  } runs[] = {{VQ_PARSER_CHART, "ADDR"}, {VQ_PARSER_LR, "ADDR"}, {VQ_PARSER_WORD_CATEGORY, "WORD"}};
  for (const Run& r : runs) {
    vq_parser* p = engine(r.kind, g, r.root);
    Solutions s;
    ASSERT_EQ(0, vqi_parser_run(h_, p, words.get(), 1, 3, &s.list)) << r.kind;
    ASSERT_EQ(1, s.count()) << r.kind;
    vq_solution_find together[count];
    ASSERT_EQ(0, vqi_solution_categories_find(s.at(0), asked, count, together));
    uint32_t found = 0;
    for (uint32_t k = 0; k < count; k++) {
      vq_solution_find alone;
      ASSERT_EQ(0, vqi_solution_category_find(s.at(0), asked[k], &alone));
      // Compared for categories that are not found as well, so both calls must leave the same word
      // numbers in an empty answer.
      EXPECT_EQ(alone.found, together[k].found) << r.kind << " " << asked[k];
      EXPECT_EQ(alone.first_word, together[k].first_word) << r.kind << " " << asked[k];
      EXPECT_EQ(alone.last_word, together[k].last_word) << r.kind << " " << asked[k];
      found += together[k].found;
    }
    // Of the eight asked, NUM and NOPE are not found and TYPE counts twice, which makes 6. The
    // word-category tree holds WORD alone, which makes 1.
    EXPECT_EQ(r.kind == VQ_PARSER_WORD_CATEGORY ? 1u : 6u, found) << r.kind;
  }
  // A missing abbreviation: every answer emptied, -802.
  vq_parser* p = engine(VQ_PARSER_CHART, g, "ADDR");
  Solutions s;
  ASSERT_EQ(0, vqi_parser_run(h_, p, words.get(), 1, 3, &s.list));
  const char* const gap[] = {"ADDR", nullptr};
  // Filled with non-zero values to show the clearing. The first answer is emptied too, although
  // ADDR is in the tree: one null refuses the whole call.
  vq_solution_find out[2] = {{1, 7, 7}, {1, 7, 7}};
  EXPECT_EQ(VQ_E_ARG, vqi_solution_categories_find(s.at(0), gap, 2, out));
  EXPECT_EQ(0u, out[0].found + out[0].first_word + out[1].found + out[1].last_word);
}

// A text is cut from the original string, from the start of the first word to the end of the last,
// so the runs of blanks between words survive instead of being joined with one blank.
TEST_F(Solution, TextsOfSolutionsAndRules) {
  uint32_t g = grammar("addr", {"NUMBER", "WORD", "TYPE", "STREET", "ADDR"},
                       {{"ADDR", {"NUMBER", "STREET"}, 80}, {"STREET", {"WORD", "TYPE"}, 60}});
  vq_chop_result chop;
  ASSERT_EQ(0, vqi_chopper_chop(h_, nullptr, -2, "12  Main   Street", &chop));
  // Made by hand next to the chop result, and must match it word for word: solutions carry word
  // numbers, which the string calls look up in the chop result.
  Words words(h_, {{{"NUMBER", 90}}, {{"WORD", 50}}, {{"TYPE", 90}}});
  for (uint32_t kind : {VQ_PARSER_CHART, VQ_PARSER_LR}) {
    vq_parser* p = engine(kind, g, "ADDR");
    Solutions s;
    ASSERT_EQ(0, vqi_parser_run(h_, p, words.get(), 0, 2, &s.list));
    ASSERT_EQ(1, s.count());
    char text[VQ_CHOP_TEXT_BUFFER];
    ASSERT_EQ(0, vqi_solution_string_get(s.at(0), &chop, text));
    EXPECT_STREQ("12  Main   Street", text);
    vq_solution_rule* rule = nullptr;
    ASSERT_EQ(0, vqi_solution_rule_create(h_, s.at(0), &rule));
    vq_solution_rule* street = nullptr;
    // Children are numbered in the order of the rule's categories: 0 is NUMBER, 1 is STREET.
    ASSERT_EQ(0, vq_solution_rule_child_rule_get(h_, rule, 1, &street));
    ASSERT_EQ(0, vqi_solution_rule_string_get(street, &chop, text));
    EXPECT_STREQ("Main   Street", text) << kind;
    vq_solution_rule* number = nullptr;
    ASSERT_EQ(0, vq_solution_rule_child_rule_get(h_, rule, 0, &number));
    ASSERT_EQ(0, vqi_solution_rule_string_get(number, &chop, text));
    EXPECT_STREQ("12", text) << kind;
    vq_solution_rule_free(h_, number);
    vq_solution_rule_free(h_, street);
    vq_solution_rule_free(h_, rule);
  }
  // A range that starts later: LR readings count from the range's first word.
  Words shifted(h_, {{{"WORD", 10}}, {{"NUMBER", 90}}, {{"WORD", 50}}, {{"TYPE", 90}}});
  vq_chop_result four;
  ASSERT_EQ(0, vqi_chopper_chop(h_, nullptr, -2, "x 12 Main Street", &four));
  for (uint32_t kind : {VQ_PARSER_CHART, VQ_PARSER_LR}) {
    vq_parser* p = engine(kind, g, "ADDR");
    Solutions s;
    ASSERT_EQ(0, vqi_parser_run(h_, p, shifted.get(), 1, 3, &s.list));
    ASSERT_EQ(1, s.count()) << kind;
    vq_solution_find where;
    ASSERT_EQ(0, vqi_solution_category_find(s.at(0), "STREET", &where));
    // Word numbers come back counted from the start of the whole list. Counted from the range,
    // STREET would be 1..2, and the root's text below would be "x 12 Main" instead of "12 Main
    // Street".
    EXPECT_EQ(2u, where.first_word) << kind;
    EXPECT_EQ(3u, where.last_word) << kind;
    vq_solution_rule* rule = nullptr;
    ASSERT_EQ(0, vqi_solution_rule_create(h_, s.at(0), &rule));
    char text[VQ_CHOP_TEXT_BUFFER];
    ASSERT_EQ(0, vqi_solution_rule_string_get(rule, &four, text));
    EXPECT_STREQ("12 Main Street", text) << kind;
    vq_solution_rule_free(h_, rule);
  }
  vqi_chop_result_free(&four);
  vqi_chop_result_free(&chop);
}

}  // namespace
