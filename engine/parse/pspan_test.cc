// Span sets against plain runs: over a table of grammars, every span of
// generated word lists, for each engine and the pattern set under each
// input length, a span the sets leave out must be one whose run answers
// 0, 101 or 102 without solutions; and the sets step aside for a handle
// whose engine has not run yet and for a grammar that changed.
#include <gtest/gtest.h>

#include <random>

#include "pfact_fixture.h"

namespace {

using ptest::Rule;
using ptest::Solutions;
using ptest::Word;
using ptest::Words;

class SpanSets : public ptest::ParserKb {};

struct GrammarCase {
  const char* name;
  const char* root;
  std::initializer_list<std::string> categories;
  std::initializer_list<Rule> rules;
};

// Which of the spans of n words a plan needs, first to last.
std::vector<uint8_t> plan_of(vq_session* h, vq_parser* parser, const Words& words, uint32_t n) {
  uint8_t begins[64], ends[64], kept[VQ_PARSER_AUTOMATIC_LR_WORDS];
  vqi_parser_span_plan(h, parser, words.get(), n, begins, ends, kept);
  std::vector<uint8_t> needed;
  for (uint32_t first = 0; first < n; first++)
    for (uint32_t last = first; last < n; last++)
      needed.push_back((uint8_t)vqi_parser_span_needed(begins, ends, kept, first, last));
  return needed;
}

// The spans of words a parser's plan leaves out, checked against its
// plain run.
void check_every_span(vq_session* h, vq_parser* parser, const Words& words, uint32_t n,
                      uint32_t* skipped, const std::string& what) {
  std::vector<uint8_t> needed = plan_of(h, parser, words, n);
  size_t at = 0;
  for (uint32_t first = 0; first < n; first++) {
    for (uint32_t last = first; last < n; last++) {
      Solutions s;
      int rc = vqi_parser_run(h, parser, words.get(), first, last, &s.list);
      if (needed[at++]) continue;
      (*skipped)++;
      EXPECT_TRUE(rc == 0 || rc == VQ_W_PARSE_NO_SOLUTION || rc == VQ_W_PARSE_ABANDONED)
          << what << " " << first << ".." << last << " rc " << rc;
      EXPECT_EQ(0, s.count()) << what << " " << first << ".." << last;
    }
  }
}

TEST_F(SpanSets, LeftOutSpansHaveNoReadingInAnyEngine) {
  const GrammarCase cases[] = {
      {"pair", "P", {"A", "B", "C", "P"}, {{"P", {"A", "B"}, 50}}},
      {"nullable_edges", "P", {"A", "B", "C", "E", "P"},
       {{"E", {}, 20}, {"P", {"E", "A", "B", "E"}, 50}, {"P", {"C"}, 30}}},
      {"nested", "S", {"A", "B", "C", "X", "Y", "S"},
       {{"X", {"A"}, 40}, {"X", {"A", "X"}, 40}, {"Y", {"B"}, 40}, {"Y", {"Y", "C"}, 40},
        {"S", {"X", "Y"}, 60}}},
      {"recursive_left", "L", {"A", "B", "L"}, {{"L", {"A"}, 50}, {"L", {"L", "B"}, 50}}},
      {"all_nullable", "S", {"A", "B", "O", "S"},
       {{"O", {}, 10}, {"O", {"A"}, 10}, {"S", {"O", "O", "B", "O"}, 50}}},
  };
  const std::string pool[] = {"A", "B", "C", "NUM", "Q"};
  std::mt19937 random(93);
  uint32_t skipped = 0;
  for (const GrammarCase& c : cases) {
    uint32_t g = grammar(c.name, c.categories, c.rules);
    for (uint32_t input : {VQ_PARSE_OPT_INPUT_SHORT, VQ_PARSE_OPT_INPUT_LONG, VQ_PARSE_OPT_INPUT_AUTOMATIC}) {
      for (uint32_t limit : {2800u, 3u}) {
        vq_parse_opt_params p = values(6, limit, input);
        std::vector<vq_parser*> parsers = {engine(VQ_PARSER_PATTERN_SET, g, c.root, &p)};
        if (input == VQ_PARSE_OPT_INPUT_SHORT) {
          parsers.push_back(engine(VQ_PARSER_CHART, g, c.root, &p));
          parsers.push_back(engine(VQ_PARSER_LR, g, c.root, &p));
        }
        for (int trial = 0; trial < 12; trial++) {
          uint32_t n = 1 + random() % 9;
          std::vector<Word> list;
          for (uint32_t w = 0; w < n; w++) {
            Word word;
            for (uint32_t e = 0, k = random() % 3; e <= k; e++)
              word.push_back({pool[random() % 5], 10 + random() % 80});
            list.push_back(word);
          }
          Words words(h_, list);
          for (size_t i = 0; i < parsers.size(); i++)
            check_every_span(h_, parsers[i], words, n, &skipped,
                             std::string(c.name) + " kind " + std::to_string(parsers[i]->kind) +
                                 " input " + std::to_string(input));
        }
      }
    }
  }
  EXPECT_GT(skipped, 100u);  // the sets do leave spans out
}

TEST_F(SpanSets, EverySpanRunsWhenTheSetsCannotAnswer) {
  uint32_t g = grammar("changing", {"A", "B", "P"}, {{"P", {"A", "B"}, 50}});
  vq_parse_opt_params p = values(6, 2800, VQ_PARSE_OPT_INPUT_SHORT);
  vq_parser* chart = engine(VQ_PARSER_CHART, g, "P", &p);
  Words words(h_, {{{"B", 50}}, {{"B", 50}}, {{"A", 50}}});
  // No run of the engine on this handle yet: its work cache is not made.
  const std::vector<uint8_t> all(6, 1), none(6, 0);
  EXPECT_EQ(all, plan_of(h_, chart, words, 3));
  Solutions s;
  ASSERT_EQ(0, vqi_parser_run(h_, chart, words.get(), 0, 2, &s.list));
  // No reading begins with "B" or ends with "A": every span of "B B A"
  // does one or the other.
  EXPECT_EQ(none, plan_of(h_, chart, words, 3));
  // A rule added after the build: "B B" is now a reading.
  vq_library_stub* stub = nullptr;
  ASSERT_EQ(0, vqi_grammar_get(h_, g, &stub));
  vq_grammar_rule rule;
  ASSERT_EQ(0, vqi_grammar_rule_init(nullptr, &rule, 50));
  ASSERT_EQ(0, vqi_grammar_rule_item_append(&rule, vqi_grammar_category_find(stub, "B")));
  ASSERT_EQ(0, vqi_grammar_rule_item_append(&rule, vqi_grammar_category_find(stub, "B")));
  ASSERT_EQ(0, vqi_grammar_rule_add(h_, stub, "P", &rule, nullptr));
  vqi_grammar_rule_free(&rule);
  EXPECT_EQ(all, plan_of(h_, chart, words, 3));
  Solutions again;
  ASSERT_EQ(0, vqi_parser_run(h_, chart, words.get(), 0, 1, &again.list));
  EXPECT_EQ(1, again.count());
}

}  // namespace
