// Tests of the chart parser: readings of grammars built in memory over
// word lists built directly, their trees, scores and order, the range
// rules (last word beyond the list, first word after the end), the root
// category without rules, and the resource limit.
#include "pfact_fixture.h"

namespace {

using ptest::ParserKb;
using ptest::Solutions;
using ptest::Word;
using ptest::Words;

class Chart : public ParserKb {};

TEST_F(Chart, ReadsAGivenAndAFamilyNameAsAName) {
  uint32_t g = grammar("names", {"GIVEN", "FAMILY", "NAME"}, {{"NAME", {"GIVEN", "FAMILY"}, 90}});
  vq_parser* p = engine(VQ_PARSER_CHART, g, "NAME");
  Words words(h_, {{{"GIVEN", 90}}, {{"FAMILY", 90}}});
  Solutions s;
  ASSERT_EQ(0, vqi_parser_run(h_, p, words.get(), 0, 1, &s.list));
  ASSERT_EQ(1, s.count());
  // Words 2 x 900; levels: 900 at the root, 500 for each empty level:
  // W = 6 x 900 + 15 x 500 = 12900, / 15 = 860, x 1.5 = 1290.
  EXPECT_EQ(std::vector<std::string>{"NAME(GIVEN:90 FAMILY:90)=3090"}, trees(s));
  EXPECT_EQ(0u, s.at(0)->first_word);
  EXPECT_EQ(1u, s.at(0)->last_word);
  vq_solution_find where;
  ASSERT_EQ(0, vqi_solution_category_find(s.at(0), "FAMILY", &where));
  EXPECT_EQ(1u, where.found);
  EXPECT_EQ(1u, where.first_word);
  EXPECT_EQ(1u, where.last_word);
  ASSERT_EQ(0, vqi_solution_category_find(s.at(0), "NAME", &where));
  EXPECT_EQ(1u, where.found);
  EXPECT_EQ(0u, where.first_word);
  EXPECT_EQ(1u, where.last_word);
  ASSERT_EQ(0, vqi_solution_category_find(s.at(0), "NUM", &where));
  EXPECT_EQ(0u, where.found);
}

TEST_F(Chart, RangeRules) {
  uint32_t g = grammar("names", {"GIVEN", "FAMILY", "NAME"},
                       {{"NAME", {"GIVEN", "FAMILY"}, 90}, {"NAME", {"FAMILY"}, 50}});
  vq_parser* p = engine(VQ_PARSER_CHART, g, "NAME");
  Words words(h_, {{{"GIVEN", 90}}, {{"FAMILY", 90}}, {{"FAMILY", 70}}});
  struct Case {
    uint32_t first, last;
    int rc;
    std::vector<std::string> trees;
  } cases[] = {
      {0, 1, 0, {"NAME(GIVEN:90 FAMILY:90)=3090"}},
      {1, 1, 0, {"NAME(FAMILY:90)=1950"}},          // 900 + 10500 / 15 x 1.5
      {2, 0xFFFFFFFFu, 0, {"NAME(FAMILY:70)=1750"}}, // last word beyond the list
      {0, 2, 0, {}},                                 // no reading of all three words
      {3, 7, 0, {}},                                 // first word at the end: nothing to read
      {4, 7, VQ_E_ARG, {}},                          // first word after the end
  };
  for (const Case& c : cases) {
    Solutions s;
    EXPECT_EQ(c.rc, vqi_parser_run(h_, p, words.get(), c.first, c.last, &s.list)) << c.first;
    EXPECT_EQ(c.trees, trees(s)) << c.first << ".." << c.last;
  }
}

TEST_F(Chart, TwoReadingsComeInTheOrderTheirRootEdgesWereMade) {
  // NAME -> GIVEN FAMILY | FAMILY GIVEN over two words that carry both.
  uint32_t g = grammar("names", {"GIVEN", "FAMILY", "NAME"},
                       {{"NAME", {"GIVEN", "FAMILY"}, 90}, {"NAME", {"FAMILY", "GIVEN"}, 10}});
  vq_parser* p = engine(VQ_PARSER_CHART, g, "NAME");
  Words words(h_, {{{"FAMILY", 70}, {"GIVEN", 50}}, {{"GIVEN", 90}, {"FAMILY", 30}}});
  Solutions s;
  ASSERT_EQ(0, vqi_parser_run(h_, p, words.get(), 0, 1, &s.list));
  EXPECT_EQ((std::vector<std::string>{"NAME(GIVEN:50 FAMILY:30)=2090",
                                       "NAME(FAMILY:70 GIVEN:90)=2410"}),
            trees(s));
  vq_solution* best = nullptr;
  ASSERT_EQ(0, vqi_solution_best_get(&s.list, &best));
  EXPECT_EQ(s.at(1), best);
}

TEST_F(Chart, NestedRulesScoreByLevel) {
  // ADDR -> NUMBER STREET, STREET -> WORD TYPE: a rule node at depth 1.
  uint32_t g = grammar("addr", {"NUMBER", "WORD", "TYPE", "STREET", "ADDR"},
                       {{"ADDR", {"NUMBER", "STREET"}, 80}, {"STREET", {"WORD", "TYPE"}, 60}});
  vq_parser* p = engine(VQ_PARSER_CHART, g, "ADDR");
  Words words(h_, {{{"NUMBER", 90}}, {{"WORD", 50}}, {{"TYPE", 90}}});
  Solutions s;
  ASSERT_EQ(0, vqi_parser_run(h_, p, words.get(), 0, 2, &s.list));
  // Words 2300; levels 800, 600, then 500 x 4: W = 4800 + 3000 + 5000 = 12800,
  // / 15 = 853, x 1.5 = 1279.
  EXPECT_EQ(std::vector<std::string>{"ADDR(NUMBER:90 STREET(WORD:50 TYPE:90))=3579"}, trees(s));
  vq_solution_find where;
  ASSERT_EQ(0, vqi_solution_category_find(s.at(0), "STREET", &where));
  EXPECT_EQ(1u, where.first_word);
  EXPECT_EQ(2u, where.last_word);
}

TEST_F(Chart, RootWithoutRulesGivesNoSolution) {
  uint32_t g = grammar("names", {"GIVEN"}, {});
  vq_parser* p = engine(VQ_PARSER_CHART, g, "GIVEN");
  Words words(h_, {{{"GIVEN", 90}}});
  Solutions s;
  EXPECT_EQ(0, vqi_parser_run(h_, p, words.get(), 0, 0, &s.list));
  EXPECT_EQ(0, s.count());
}

TEST_F(Chart, AmbiguityStopsAtTheResourceLimit) {
  // S -> S S | W over nine words: 1430 readings, many more edges.
  uint32_t g = grammar("amb", {"W", "S"}, {{"S", {"S", "S"}, 50}, {"S", {"W"}, 50}});
  Words words(h_, ptest::repeat(Word{{"W", 50}}, 9));
  vq_parse_opt_params low = values(6, 2000, 0), high = values(6, 50000, 0);
  vq_parser* tight = engine(VQ_PARSER_CHART, g, "S", &low);
  vq_parser* wide = engine(VQ_PARSER_CHART, g, "S", &high);
  Solutions a, b;
  EXPECT_EQ(VQ_W_PARSE_ABANDONED, vqi_parser_run(h_, tight, words.get(), 0, 8, &a.list));
  EXPECT_EQ(0, a.count());
  EXPECT_EQ(0, vqi_parser_run(h_, wide, words.get(), 0, 8, &b.list));
  EXPECT_EQ(1430, b.count());
}

TEST_F(Chart, RulesLongerThanTheWordsLeftAreNotPredicted) {
  // S -> W | W W with a limit of two edges per position. Over one word the
  // long rule is not predicted at 0, so position 1 holds only W and S -> W.
  // Over two words it is (its length is measured against the word list,
  // not the range), and position 1 then holds a third edge, S -> W . W.
  uint32_t g = grammar("short", {"W", "S"}, {{"S", {"W"}, 50}, {"S", {"W", "W"}, 50}});
  vq_parse_opt_params two = values(6, 2, 0);
  vq_parser* p = engine(VQ_PARSER_CHART, g, "S", &two);
  Words one(h_, {{{"W", 50}}});
  Words pair(h_, ptest::repeat(Word{{"W", 50}}, 2));
  struct Case {
    const Words* words;
    uint32_t last;
    int rc;
    int solutions;
  } cases[] = {
      {&one, 0, 0, 1},
      {&pair, 0, VQ_W_PARSE_ABANDONED, 0},
  };
  for (const Case& c : cases) {
    Solutions s;
    EXPECT_EQ(c.rc, vqi_parser_run(h_, p, c.words->get(), 0, c.last, &s.list)) << c.solutions;
    EXPECT_EQ(c.solutions, s.count());
  }
}

TEST_F(Chart, EdgesWaitingForAWordCategoryTheWordLacksCountAgainstTheLimit) {
  // Over W W, S -> A W, B W and C W are predicted at 0 but can never move
  // on (the word carries no A, B or C): position 0 still holds four edges.
  uint32_t g = grammar("stuck", {"W", "A", "B", "C", "S"},
                       {{"S", {"A", "W"}, 50}, {"S", {"W", "W"}, 70}, {"S", {"B", "W"}, 50},
                        {"S", {"C", "W"}, 50}});
  Words words(h_, ptest::repeat(Word{{"W", 50}}, 2));
  struct Case {
    uint32_t limit;
    int rc;
    std::vector<std::string> trees;
  } cases[] = {
      {3, VQ_W_PARSE_ABANDONED, {}},
      {4, 0, {"S(W:50 W:50)=2170"}},  // 1000 + (6 x 700 + 15 x 500) / 15 x 1.5
  };
  for (const Case& c : cases) {
    vq_parse_opt_params params = values(6, c.limit, 0);
    vq_parser* p = engine(VQ_PARSER_CHART, g, "S", &params);
    Solutions s;
    EXPECT_EQ(c.rc, vqi_parser_run(h_, p, words.get(), 0, 1, &s.list)) << c.limit;
    EXPECT_EQ(c.trees, trees(s)) << c.limit;
  }
}

TEST_F(Chart, UnitCyclesEndAtTheLimit) {
  // A -> B, B -> A, A -> W: the completer keeps making longer chains.
  uint32_t g = grammar("cycle", {"W", "A", "B"},
                       {{"A", {"B"}, 50}, {"B", {"A"}, 50}, {"A", {"W"}, 50}});
  vq_parser* p = engine(VQ_PARSER_CHART, g, "A");
  Words words(h_, {{{"W", 50}}});
  Solutions s;
  EXPECT_EQ(VQ_W_PARSE_ABANDONED, vqi_parser_run(h_, p, words.get(), 0, 0, &s.list));
}

}  // namespace
