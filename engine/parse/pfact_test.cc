// Tests of the parser factory: cache keys, sharing of pattern sets and
// their engine parsers, release with the last holder, build failures, the
// engine a pattern set picks, the handle's user overrides at run time, and
// whole runs through a pattern set.
#include <atomic>
#include <thread>

#include "pfact_fixture.h"
#include "vqi_error.h"

namespace {

using ptest::ParserKb;
using ptest::Solutions;
using ptest::Word;
using ptest::Words;

// Gives every test one grammar in which NAME covers two, three or four words, while GIVEN, FAMILY
// and INIT head no rule and so stay word categories. Tests use NAME as a root that needs rules and
// GIVEN as a root that a single word can satisfy.
class Factory : public ParserKb {
 protected:
  // The base SetUp goes first because it opens the handle that grammar() and category_index() work
  // on.
  void SetUp() override {
    ParserKb::SetUp();
    g_ = grammar("names", {"GIVEN", "FAMILY", "INIT", "NAME"},
                 {{"NAME", {"GIVEN", "FAMILY"}, 90},
                  {"NAME", {"GIVEN", "INIT", "FAMILY"}, 80},
                  {"NAME", {"GIVEN", "INIT", "INIT", "FAMILY"}, 70}});
    name_ = category_index(g_, "NAME");
  }
  // Each call takes one reference. The caller must release it or push the parser onto held_ for
  // TearDown, unlike engine(), which pushes its own.
  vq_parser* request(const vq_parse_opt_params* params = nullptr) {
    vq_parser* p = nullptr;
    EXPECT_EQ(0, vqi_parser_request(h_, g_, name_, params, &p));
    return p;
  }
  std::string key(uint32_t kind, uint32_t root, const vq_parse_opt_params* params = nullptr) {
    char text[VQ_PARSER_KEY_SIZE];
    EXPECT_EQ(0, vqi_parser_key_make(h_, kind, g_, root, params, text));
    return text;
  }
  uint32_t g_ = 0, name_ = 0;
};

// The key reads kind, grammar, root, levels, resource limit, input length. So values(8, 7000, 2)
// for kind 1 ends in |8|7000|2, and a null record falls back to the handle's defaults, 6, 2800 and
// 0.
TEST_F(Factory, KeysUseTheEffectiveValues) {
  std::string g = std::to_string(g_), r = std::to_string(name_);
  EXPECT_EQ("3|" + g + "|" + r + "|6|2800|0", key(3, name_));
  vq_parse_opt_params own = values(8, 7000, 2);
  EXPECT_EQ("1|" + g + "|" + r + "|8|7000|2", key(1, name_, &own));
  own.override_on = 0;  // values of a record without override do not count
  EXPECT_EQ("0|" + g + "|" + r + "|6|2800|0", key(0, name_, &own));
  // With the override still off, a change to the handle's defaults reaches the key: levels become
  // 9, not the 8 held in the record.
  vqi_parse_opt_defaults(h_)->levels_to_score = 9;
  EXPECT_EQ("3|" + g + "|" + r + "|9|2800|0", key(3, name_, &own));
}

TEST_F(Factory, PatternSetsAreSharedAndGoWithTheirLastHolder) {
  ASSERT_EQ(0u, vqi_parser_cache_count(h_));
  vq_parser* a = request();
  vq_parser* b = request();
  ASSERT_NE(nullptr, a);
  EXPECT_EQ(a, b);
  // Both requests lead to one object, so the second adds a reference instead of building again.
  EXPECT_EQ(2u, a->references);
  EXPECT_EQ(VQ_PARSER_PATTERN_SET, (int)a->kind);
  EXPECT_EQ(1u, a->built);
  EXPECT_EQ("3|" + std::to_string(g_) + "|" + std::to_string(name_) + "|6|2800|0",
            std::string(a->key));
  EXPECT_EQ(4u, vqi_parser_cache_count(h_));  // the set and its three engines
  for (uint32_t kind = 0; kind < VQ_PARSER_ENGINE_COUNT; kind++) {
    ASSERT_NE(nullptr, a->engines[kind]);
    EXPECT_EQ(kind, a->engines[kind]->kind);
    // The set itself holds one reference to each engine, however many callers hold the set.
    EXPECT_EQ(1u, a->engines[kind]->references);
  }
  // Another set with other values shares nothing with the first.
  vq_parse_opt_params own = values(6, 7000, 0);
  // Only the resource limit differs, 7000 against 2800, yet that changes the keys of the set and
  // its engines, so four more entries join the first four.
  vq_parser* c = request(&own);
  EXPECT_NE(a, c);
  EXPECT_NE(a->engines[0], c->engines[0]);
  EXPECT_EQ(8u, vqi_parser_cache_count(h_));
  // A chart parser of the same values as the first set is its chart parser.
  vq_parser* chart = engine(VQ_PARSER_CHART, g_, "NAME");
  EXPECT_EQ(a->engines[0], chart);
  // One reference belongs to the set and one to held_, which is why this engine can outlive the
  // set.
  EXPECT_EQ(2u, chart->references);

  EXPECT_EQ(0, vqi_parser_release(h_, b));
  EXPECT_EQ(1u, a->references);
  EXPECT_EQ(8u, vqi_parser_cache_count(h_));
  EXPECT_EQ(0, vqi_parser_release(h_, a));
  // Releasing the last holder of the first set removes the set and two of its engines: 8 - 3 = 5,
  // which is the four entries of the other set plus this engine.
  EXPECT_EQ(5u, vqi_parser_cache_count(h_));  // the chart parser is still held
  EXPECT_EQ(1u, chart->references);
  EXPECT_EQ(0, vqi_parser_release(h_, c));
  EXPECT_EQ(1u, vqi_parser_cache_count(h_));
  EXPECT_EQ(0, vqi_parser_release(h_, nullptr));
}

TEST_F(Factory, BuildFailures) {
  // A non-null start value makes the check below prove that a failed request clears the output
  // pointer.
  vq_parser* p = reinterpret_cast<vq_parser*>(1);
  EXPECT_EQ(VQ_E_RANGE, vqi_parser_request(h_, VQ_LIB_NO_INDEX, name_, nullptr, &p));
  EXPECT_EQ(nullptr, p);
  EXPECT_EQ(VQ_E_NOT_FOUND, vqi_parser_request(h_, g_, 99, nullptr, &p));
  // The last argument leaves NUM out of the grammar. The request then fails as not found, and the
  // error text must name the grammar.
  uint32_t bare = grammar("bare", {"GIVEN", "NAME"}, {{"NAME", {"GIVEN"}, 50}}, true);
  EXPECT_EQ(VQ_E_NOT_FOUND, vqi_parser_request(h_, bare, 1, nullptr, &p));
  vqtest::LastError e = vqtest::last_error(h_);
  EXPECT_EQ(VQ_E_NOT_FOUND, e.code);
  EXPECT_NE(std::string::npos, e.text.find("bare")) << e.text;
  EXPECT_EQ(0u, vqi_parser_cache_count(h_));  // nothing half-built is kept
  // Kinds run from 0 to 3, the pattern set being 3, so 4 is the first value out of range.
  EXPECT_EQ(VQ_E_GENERIC, vqi_parser_factory_get(h_, 4, g_, name_, nullptr, &p));
}

// Automatic length picks the chart engine up to three words and LR from four. A word-category root
// takes its own engine for a single word, even when the length is set to long, but two words send
// it to LR. The kind column also holds an error code: an input length of 7 still builds a set and
// fails only when an engine is picked.
TEST_F(Factory, PickedEngine) {
  uint32_t given = category_index(g_, "GIVEN");
  struct Case {
    uint32_t root, input_length, words;
    int kind;
  } cases[] = {
      {name_, VQ_PARSER_INPUT_SHORT, 5, VQ_PARSER_CHART},
      {name_, VQ_PARSER_INPUT_LONG, 2, VQ_PARSER_LR},
      {name_, VQ_PARSER_INPUT_AUTOMATIC, 3, VQ_PARSER_CHART},
      {name_, VQ_PARSER_INPUT_AUTOMATIC, 4, VQ_PARSER_LR},
      {name_, VQ_PARSER_INPUT_AUTOMATIC, 1, VQ_PARSER_CHART},
      {given, VQ_PARSER_INPUT_LONG, 1, VQ_PARSER_WORD_CATEGORY},
      {given, VQ_PARSER_INPUT_AUTOMATIC, 1, VQ_PARSER_WORD_CATEGORY},
      {given, VQ_PARSER_INPUT_LONG, 2, VQ_PARSER_LR},
      {name_, 7, 2, VQ_E_GENERIC},
  };
  for (const Case& c : cases) {
    vq_parse_opt_params own = values(6, 2800, c.input_length);
    vq_parser* set = nullptr;
    ASSERT_EQ(0, vqi_parser_request(h_, g_, c.root, &own, &set));
    held_.push_back(set);
    Words words(h_, ptest::repeat(Word{{"GIVEN", 50}}, c.words));
    EXPECT_EQ(c.kind, vqi_parser_run_kind(h_, set, words.get(), 0, 0xFFFFFFFFu))
        << c.root << " " << c.input_length << " " << c.words;
  }
  // Initialised but never built, so it has no engines to pick from.
  vq_parser unbuilt;
  ASSERT_EQ(0, vqi_parser_init(h_, &unbuilt, VQ_PARSER_PATTERN_SET));
  vq_parser* out = nullptr;
  EXPECT_EQ(VQ_E_PARSER_NOT_BUILT, vqi_parser_pattern_set_pick(&unbuilt, 0, 1, &out));
}

TEST_F(Factory, UserOverridesActOnEveryRunWithoutChangingKeys) {
  vq_parser* set = request();
  held_.push_back(set);
  Words four(h_, {{{"GIVEN", 90}}, {{"INIT", 50}}, {{"INIT", 50}}, {{"FAMILY", 90}}});
  EXPECT_EQ(VQ_PARSER_CHART, vqi_parser_run_kind(h_, set, four.get(), 0, 3));
  // The flag and the user value work together. The same set now sends four words to LR where it
  // chose the chart engine before, and no new set is requested.
  h_.get()->input_length_overridden = 1;
  vqi_parse_opt_user(h_)->input_length = VQ_PARSER_INPUT_AUTOMATIC;
  EXPECT_EQ(VQ_PARSER_LR, vqi_parser_run_kind(h_, set, four.get(), 0, 3));
  EXPECT_EQ("3|" + std::to_string(g_) + "|" + std::to_string(name_) + "|6|2800|0",
            key(3, name_));

  // The levels override scores with one level: nothing is added.
  Words two(h_, {{{"GIVEN", 90}}, {{"FAMILY", 90}}});
  h_.get()->scoring_levels_overridden = 1;
  vqi_parse_opt_user(h_)->levels_to_score = 1;
  Solutions s;
  ASSERT_EQ(0, vqi_parser_run(h_, set, two.get(), 0, 1, &s.list));
  EXPECT_EQ(std::vector<std::string>{"NAME(GIVEN:90 FAMILY:90)=1800"}, trees(s));
  // A level count above ten is bounded by the ten level pairs.
  vqi_parse_opt_user(h_)->levels_to_score = 250;
  // Running into the same list replaces its contents, so there is again one tree. It scores 1050
  // more than the 1800 reached with one level.
  ASSERT_EQ(0, vqi_parser_run(h_, set, two.get(), 0, 1, &s.list));
  // 900 at the root, 500 below: W = 10 x 900 + 45 x 500 = 31500, / 45 = 700.
  EXPECT_EQ(std::vector<std::string>{"NAME(GIVEN:90 FAMILY:90)=2850"}, trees(s));
}

TEST_F(Factory, UserResourceLimitOverride) {
  // S splits into two S or becomes one W, so n words have as many trees as there are binary
  // bracketings. For nine words that is the Catalan number 1430.
  uint32_t g = grammar("amb", {"W", "S"}, {{"S", {"S", "S"}, 50}, {"S", {"W"}, 50}});
  vq_parse_opt_params wide = values(6, 50000, 0);
  vq_parser* set = nullptr;
  ASSERT_EQ(0, vqi_parser_request(h_, g, category_index(g, "S"), &wide, &set));
  held_.push_back(set);
  Words nine(h_, ptest::repeat(Word{{"W", 50}}, 9));
  Solutions s;
  EXPECT_EQ(0, vqi_parser_run(h_, set, nine.get(), 0, 8, &s.list));
  EXPECT_EQ(1430, s.count());
  h_.get()->resource_limit_overridden = 1;
  // The user limit wins over the 50000 the set was built with. An abandoned run leaves the list
  // empty, though it held 1430 solutions before.
  vqi_parse_opt_user(h_)->resource_limit = 2000;
  EXPECT_EQ(VQ_W_PARSE_ABANDONED, vqi_parser_run(h_, set, nine.get(), 0, 8, &s.list));
  EXPECT_EQ(0, s.count());
}

TEST_F(Factory, RunsThroughAPatternSet) {
  vq_parser* set = request();
  held_.push_back(set);
  Words words(h_, {{{"GIVEN", 90}}, {{"FAMILY", 90}}});
  Solutions s;
  ASSERT_EQ(0, vqi_parser_run(h_, set, words.get(), 0, 1, &s.list));
  ASSERT_EQ(1, s.count());
  EXPECT_EQ(set->engines[VQ_PARSER_CHART], s.at(0)->parser);
  EXPECT_EQ("NAME(GIVEN:90 FAMILY:90)", tree(s.at(0)));

  // A one-word value whose root is a word category.
  vq_parser* given = nullptr;
  ASSERT_EQ(0, vqi_parser_request(h_, g_, category_index(g_, "GIVEN"), nullptr, &given));
  held_.push_back(given);
  // The matching entry comes second, so the tree GIVEN:70 shows that the likelihood is taken from
  // the entry for the root category, not from the first one.
  Words one(h_, {{{"FAMILY", 30}, {"GIVEN", 70}}});
  ASSERT_EQ(0, vqi_parser_run(h_, given, one.get(), 0, 0, &s.list));
  ASSERT_EQ(1, s.count());
  EXPECT_EQ(VQ_PARSER_WORD_CATEGORY, (int)s.at(0)->kind);
  EXPECT_EQ(VQ_WORD_CATEGORY_SCORE, s.at(0)->score);
  EXPECT_EQ("GIVEN:70", tree(s.at(0)));
}

// Currency is tracked per engine: a second chart run makes the first chart list stale and leaves
// the LR list current.
TEST_F(Factory, ARunInvalidatesTheSolutionsOfTheEnginesLastRunOnly) {
  vq_parser* chart = engine(VQ_PARSER_CHART, g_, "NAME");
  vq_parser* lr = engine(VQ_PARSER_LR, g_, "NAME");
  Words words(h_, {{{"GIVEN", 90}}, {{"FAMILY", 90}}});
  Solutions a, b, c;
  ASSERT_EQ(0, vqi_parser_run(h_, chart, words.get(), 0, 1, &a.list));
  ASSERT_EQ(0, vqi_parser_run(h_, lr, words.get(), 0, 1, &b.list));
  EXPECT_TRUE(vqi_solution_list_is_current(h_, &a.list));
  EXPECT_TRUE(vqi_solution_list_is_current(h_, &b.list));
  ASSERT_EQ(0, vqi_parser_run(h_, chart, words.get(), 0, 1, &c.list));
  EXPECT_FALSE(vqi_solution_list_is_current(h_, &a.list));
  EXPECT_TRUE(vqi_solution_list_is_current(h_, &b.list));
  EXPECT_TRUE(vqi_solution_list_is_current(h_, &c.list));
  // A copy lives in its own storage and is no run's.
  Solutions d;
  ASSERT_EQ(0, vqi_solution_list_copy(h_, &b.list, &d.list));
  EXPECT_FALSE(vqi_solution_list_is_current(h_, &d.list));
  // Rerunning LR replaces the list that was copied, and the copy must still yield its tree.
  ASSERT_EQ(0, vqi_parser_run(h_, lr, words.get(), 0, 1, &b.list));
  EXPECT_EQ("NAME(GIVEN:90 FAMILY:90)", tree(d.at(0)));
}

TEST_F(Factory, ClonesRequestAndReleaseOneSetInParallel) {
  constexpr int kThreads = 8;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; t++) {
    vq_session* clone = nullptr;
    ASSERT_EQ(0, vq_clone(h_, &clone));
    // The clone pointer is captured by value because it changes with each loop pass; the counter
    // is captured by reference and outlives the threads, which are joined below.
    threads.emplace_back([this, clone, &failures] {
      Words words(clone, {{{"GIVEN", 90}}, {{"INIT", 50}}, {{"INIT", 50}}, {{"FAMILY", 90}}});
      vq_parse_opt_params automatic = values(6, 2800, VQ_PARSER_INPUT_AUTOMATIC);
      for (int i = 0; i < 40; i++) {
        vq_parser* set = nullptr;
        if (vqi_parser_request(clone, g_, name_, &automatic, &set) != 0) failures++;
        Solutions s;
        // A failed request leaves no set to run, and releasing null returns 0, so that failure is
        // counted once.
        if (set && vqi_parser_run(clone, set, words.get(), 0, 3, &s.list) != 0) failures++;
        if (vqi_parser_release(clone, set) != 0) failures++;
      }
      vq_close(clone);
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(0, failures.load());
  // The count is read through the parent handle after 8 x 40 = 320 requests made on clones, so it
  // covers a cache they share.
  EXPECT_EQ(0u, vqi_parser_cache_count(h_));
}

TEST_F(Factory, TheKnowledgeBaseFreesParsersStillHeld) {
  // Held past the handle's end: the cache destroys them with the knowledge
  // base (the leak checker of the sanitizer build sees what it misses).
  vq_parser* set = request();
  Words words(h_, {{{"GIVEN", 90}}, {{"INIT", 50}}, {{"INIT", 50}}, {{"FAMILY", 90}}});
  Solutions s;
  h_.get()->input_length_overridden = 1;
  vqi_parse_opt_user(h_)->input_length = VQ_PARSER_INPUT_LONG;
  ASSERT_EQ(0, vqi_parser_run(h_, set, words.get(), 0, 3, &s.list));
  // The long input length forces an LR run, so the set is left holding LR tables as well when the
  // handle goes.
  ASSERT_NE(nullptr, set->engines[VQ_PARSER_LR]->lr_tables);
  EXPECT_EQ(4u, vqi_parser_cache_count(h_));
}

}  // namespace
