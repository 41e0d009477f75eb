// Tests of the LR parser: minimum word counts (cycles included), the
// automaton of a root without rules, readings and their order, words no
// reading takes (101), the resource limit (102), agreement with the chart
// parser on an unambiguous grammar and on an ambiguous one, and clones
// that build the shared automaton while they parse in parallel.
#include <algorithm>
#include <atomic>
#include <thread>

#include "pfact_fixture.h"
#include "vqi_mrl.h"

namespace {

using ptest::ParserKb;
using ptest::Solutions;
using ptest::Word;
using ptest::Words;

// Adds two helpers to the shared parser fixture: one looks a category up by its abbreviation, the
// other turns a run into text that tests can compare.
class Lr : public ParserKb {
 protected:
  vq_grammar_category* cat(uint32_t g, const char* abbr) {
    vq_library_stub* stub = nullptr;
    EXPECT_EQ(0, vqi_grammar_get(h_, g, &stub));
    return vqi_grammar_category_find(stub, abbr);
  }
  // The last word is given as the largest value, beyond any list here, so the whole list is parsed
  // whatever its length. Trees come back as strings, so the result does not depend on the local
  // solution list. Callers that expect no reading must pass the warning code they expect, since
  // anything but 0 fails by default.
  std::vector<std::string> run(vq_parser* p, const Words& w, int expect = 0) {
    Solutions s;
    EXPECT_EQ(expect, vqi_parser_run(h_, p, w.get(), 0, 0xFFFFFFFFu, &s.list));
    return trees(s);
  }
};

// Each category in a rule counts for at least one word, and a category takes the smallest count
// among its rules. S is min(2, 1) = 1, so T -> S S A needs 1 + 1 + 1 = 3.
TEST_F(Lr, MinimumWordCounts) {
  uint32_t g = grammar("min", {"A", "B", "S", "T", "X", "Y"},
                       {{"S", {"A", "B"}, 50},
                        {"S", {"A"}, 50},
                        {"T", {"S", "S", "A"}, 50},
                        {"T", {"T", "A"}, 50},
                        {"X", {"Y"}, 50},
                        {"Y", {"X"}, 50}});
  vq_library_stub* stub = nullptr;
  ASSERT_EQ(0, vqi_grammar_request(h_, g, &stub));
  ASSERT_EQ(0, vqi_lr_min_words_compute(stub));
  ASSERT_EQ(0, vqi_grammar_release(h_, stub));
  // A category without rules keeps 0 in its own field, although it counts for one word inside a
  // rule.
  EXPECT_EQ(0, cat(g, "A")->min_word_count);
  EXPECT_EQ(1, cat(g, "S")->min_word_count);
  EXPECT_EQ(2, vqi_grammar_rule_get(cat(g, "S"), 0)->min_word_count);
  EXPECT_EQ(3, vqi_grammar_rule_get(cat(g, "T"), 0)->min_word_count);
  EXPECT_EQ(2, vqi_grammar_rule_get(cat(g, "T"), 1)->min_word_count);  // T itself counts 1
  // The smaller of 3 and 2, so the recursive rule decides.
  EXPECT_EQ(2, cat(g, "T")->min_word_count);
  // A cycle with nothing else resolves to 0 after 256 attempts.
  EXPECT_EQ(0, cat(g, "X")->min_word_count);
  EXPECT_EQ(0, cat(g, "Y")->min_word_count);
  EXPECT_EQ(VQ_GRAMMAR_RULE_ATTEMPTS_MAX, vqi_grammar_rule_get(cat(g, "X"), 0)->attempts);
}

// The chart parser returns 0 with an empty list for the same grammar and word; here the empty
// result has a warning code of its own.
TEST_F(Lr, RootWithoutRulesIsStateZeroAloneAndEndsWith101) {
  uint32_t g = grammar("names", {"GIVEN"}, {});
  vq_parser* p = engine(VQ_PARSER_LR, g, "GIVEN");
  Words words(h_, {{{"GIVEN", 90}}});
  EXPECT_EQ(std::vector<std::string>{}, run(p, words, VQ_W_PARSE_NO_SOLUTION));
  // Checked after the run because the tables are built by the first parse, not when the parser is
  // made.
  ASSERT_NE(nullptr, p->lr_tables);
  EXPECT_EQ(1, vqi_ptrarray_count(&p->lr_tables->states));
}

// Scores work as in the chart tests. For A:90 B:70 the words give 900 + 700 = 1600 and the levels
// (6 x 900 + 15 x 500) / 15 x 1.5 = 1290, together 2890. Readings are compared unsorted, so their
// order is tested too: with X and Y on both words, the reading of the later rule, Y X, comes
// first.
TEST_F(Lr, Readings) {
  uint32_t g = grammar("g", {"A", "B", "X", "Y", "S"},
                       {{"S", {"A", "B"}, 90}, {"S", {"A"}, 50}, {"S", {"X", "Y"}, 90},
                        {"S", {"Y", "X"}, 10}});
  vq_parser* p = engine(VQ_PARSER_LR, g, "S");
  struct Case {
    std::vector<Word> words;
    int rc;
    std::vector<std::string> trees;
  } cases[] = {
      {{{{"A", 90}}, {{"B", 70}}}, 0, {"S(A:90 B:70)=2890"}},
      {{{{"A", 90}}}, 0, {"S(A:90)=1950"}},
      {{{{"A", 90}}, {{"NUM", 70}}}, VQ_W_PARSE_NO_SOLUTION, {}},  // no item expects NUM
      {{{{"B", 90}}}, VQ_W_PARSE_NO_SOLUTION, {}},
      {{{{"A", 90}}, {{"A", 90}}}, VQ_W_PARSE_NO_SOLUTION, {}},  // nothing expects a second A
      // two readings, one per rule
      {{{{"X", 50}, {"Y", 50}}, {{"X", 70}, {"Y", 30}}}, 0,
       {"S(Y:50 X:70)=2010", "S(X:50 Y:30)=2090"}},
  };
  // One parser serves all the cases, so a run that ends without a solution must leave nothing
  // behind that changes the next.
  for (const Case& c : cases) {
    Words words(h_, c.words);
    EXPECT_EQ(c.trees, run(p, words, c.rc)) << c.words.size();
  }
}

TEST_F(Lr, RemainingWordsPruneItemsThatCannotFinish) {
  // S -> A A A cannot finish in two words; S -> A A can.
  uint32_t g = grammar("g", {"A", "S"}, {{"S", {"A", "A", "A"}, 50}, {"S", {"A", "A"}, 60}});
  // The same parser then reads three words, so a rule passed over for a short input must still be
  // available for a longer one.
  vq_parser* p = engine(VQ_PARSER_LR, g, "S");
  Words two(h_, ptest::repeat(Word{{"A", 50}}, 2));
  EXPECT_EQ(std::vector<std::string>{"S(A:50 A:50)=2110"}, run(p, two));
  Words three(h_, ptest::repeat(Word{{"A", 50}}, 3));
  EXPECT_EQ(std::vector<std::string>{"S(A:50 A:50 A:50)=2550"}, run(p, three));
}

// The trees of a chart and an LR run over the same words, sorted.
static std::vector<std::string> sorted(std::vector<std::string> v) {
  // The two parsers need not list readings in the same order, so only the sorted lists can be
  // compared.
  std::sort(v.begin(), v.end());
  return v;
}

TEST_F(Lr, AgreesWithTheChartParser) {
  uint32_t g = grammar(
      "addr", {"NUMBER", "WORD", "TYPE", "DIR", "STREET", "CITY", "ADDR"},
      {{"ADDR", {"NUMBER", "STREET"}, 80},
       {"ADDR", {"NUMBER", "STREET", "CITY"}, 70},
       {"STREET", {"WORD", "TYPE"}, 60},
       {"STREET", {"DIR", "WORD", "TYPE"}, 60},
       {"STREET", {"WORD", "WORD", "TYPE"}, 40},
       {"CITY", {"WORD"}, 30},
       {"CITY", {"WORD", "WORD"}, 30}});
  vq_parser* chart = engine(VQ_PARSER_CHART, g, "ADDR");
  vq_parser* lr = engine(VQ_PARSER_LR, g, "ADDR");
  // The second input has two readings, since its second word can be DIR or WORD. The third and
  // fourth put the border between STREET and CITY in different places. The last is a complete
  // STREET but lacks the NUMBER that every ADDR rule starts with, so it has no reading.
  std::vector<std::vector<Word>> inputs = {
      {{{"NUMBER", 90}}, {{"WORD", 50}}, {{"TYPE", 90}}},
      {{{"NUMBER", 90}}, {{"DIR", 70}, {"WORD", 30}}, {{"WORD", 50}}, {{"TYPE", 90}}},
      {{{"NUMBER", 90}}, {{"WORD", 50}}, {{"TYPE", 90}}, {{"WORD", 50}}, {{"WORD", 50}}},
      {{{"NUMBER", 90}}, {{"WORD", 50}}, {{"WORD", 50}}, {{"TYPE", 90}}, {{"WORD", 10}}},
      {{{"WORD", 90}}, {{"TYPE", 90}}},
  };
  for (const auto& input : inputs) {
    Words words(h_, input);
    std::vector<std::string> a = sorted(run(chart, words));
    // With no reading the chart run still returns 0 while the LR run returns its warning, so the
    // expected code depends on the chart result.
    EXPECT_EQ(a, sorted(run(lr, words, a.empty() && input[0][0].first == "WORD" ? VQ_W_PARSE_NO_SOLUTION : 0)))
        << input.size();
    // Two empty lists would compare equal, so each input that starts with NUMBER must also have a
    // reading.
    EXPECT_FALSE(a.empty() && input[0][0].first == "NUMBER") << input.size();
  }
}

// S -> S S groups nine words in pairs in every possible way, which gives the Catalan number 1430.
TEST_F(Lr, AmbiguityStopsAtTheResourceLimitAndAgreesBelowIt) {
  uint32_t g = grammar("amb", {"W", "S"}, {{"S", {"S", "S"}, 50}, {"S", {"W"}, 50}});
  vq_parse_opt_params low = values(6, 2000, 1), high = values(6, 50000, 1);
  vq_parser* tight = engine(VQ_PARSER_LR, g, "S", &low);
  vq_parser* wide = engine(VQ_PARSER_LR, g, "S", &high);
  vq_parser* chart = engine(VQ_PARSER_CHART, g, "S", &high);
  Words nine(h_, ptest::repeat(Word{{"W", 50}}, 9));
  // An abandoned run gives no readings at all, not the ones found so far.
  EXPECT_EQ(std::vector<std::string>{}, run(tight, nine, VQ_W_PARSE_ABANDONED));
  std::vector<std::string> readings = run(wide, nine);
  EXPECT_EQ(1430u, readings.size());
  EXPECT_EQ(sorted(run(chart, nine)), sorted(readings));
}

TEST_F(Lr, ClonesBuildTheSharedAutomatonOnceWhileParsing) {
  uint32_t g = grammar("names", {"GIVEN", "FAMILY", "INIT", "NAME"},
                       {{"NAME", {"GIVEN", "FAMILY"}, 90}, {"NAME", {"GIVEN", "INIT", "FAMILY"}, 80}});
  vq_parser* p = engine(VQ_PARSER_LR, g, "NAME");
  // The automaton is still unbuilt here, which leaves the building to the threads below.
  ASSERT_EQ(1u, p->lr_build_pending);
  constexpr int kThreads = 6;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; t++) {
    vq_session* clone = nullptr;
    // Each thread parses on a session of its own; the parser and its automaton are what they
    // share.
    ASSERT_EQ(0, vq_clone(h_, &clone));
    threads.emplace_back([clone, p, t, &failures] {
      // INIT carries 50 to 55 depending on the thread, so a reading made from another thread's
      // words would show in the text.
      Words words(clone, {{{"GIVEN", 90}}, {{"INIT", 50 + t}}, {{"FAMILY", 90}}});
      for (int i = 0; i < 50; i++) {
        Solutions s;
        // The read lock is held until the solution has been turned into text, not just for the
        // run.
        vqi_mrl_read_lock_acquire(clone, clone->mrl);
        int rc = vqi_parser_run(clone, p, words.get(), 0, 2, &s.list);
        std::string text = rc == 0 && s.count() == 1 ? ParserKb::tree(s.at(0)) : "";
        vqi_mrl_read_lock_release(clone, clone->mrl);
        // A failed run or a wrong number of readings leaves the text empty and so counts as a
        // failure too. The text carries no score, unlike the strings from trees().
        if (text != "NAME(GIVEN:90 INIT:" + std::to_string(50 + t) + " FAMILY:90)") failures++;
      }
      vq_close(clone);
    });
  }
  // The threads hold a reference to the local failure counter, so they must end before it is read
  // or goes out of scope.
  for (auto& th : threads) th.join();
  EXPECT_EQ(0, failures.load());
  EXPECT_EQ(0u, p->lr_build_pending);
}

}  // namespace
