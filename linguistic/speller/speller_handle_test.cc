// The combination of token candidates into results (lists, covering
// candidates, the replacement rule, the order, the tail), and spelling
// through a handle: the argument checks and clamps, a handle over a ranked
// speller of {cat}, the minimum word length, errors inside a spelling, and
// one handle shared by eight threads.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <string>
#include <thread>
#include <vector>

#include "p_track.h"
#include "rspell.h"
#include "speller_fixture.h"
#include "speller_handle.h"

namespace {

using results = std::vector<std::pair<std::string, double>>;

results read(const vqpm_speller_output& out) {
  results got;
  for (uint32_t i = 0; i < out.count; i++) got.emplace_back(out.results[i].text, out.results[i].score);
  return got;
}

// A handle without a ranked speller and a result record filled by hand.
class Combination : public Runtime {
 protected:
  vqpm_speller* h = nullptr;
  rspell_result* r = nullptr;
  dstr* scratch = nullptr;
  bool ranked = false;
  vqpm_speller_output out{};
  void SetUp() override {
    Runtime::SetUp();
    h = alloc_speller_handle(5);
    ASSERT_NE(h, nullptr);
    r = init_rspell_result();
    scratch = init_dstr(10);
    vqpm_speller_output_init(&out);
    ASSERT_EQ(vqpm_speller_output_prepare(&out, 20), 0);
  }
  void TearDown() override {
    vqpm_speller_output_free(&out);
    rm_dstr(scratch);
    rm_rspell_result(r);
    vqpm_speller_destroy(h);
    Runtime::TearDown();
  }
  // Tokens at the given byte spans of text.
  void tokens(const std::string& text, std::vector<std::pair<uint32_t, uint32_t>> spans) {
    reset_rspell_result(r);
    ranked = false;
    set_dstr(r->input, text.c_str());
    for (uint32_t t = 0; t < spans.size(); t++) {
      set_iarr(r->token_spans, 2 * t, spans[t].first);
      set_iarr(r->token_spans, 2 * t + 1, spans[t].second);
    }
    r->token_count = (uint32_t)spans.size();
  }
  void word(uint32_t t, const char* text, uint32_t score) { add_word_item(r, t, text, score, 0, 0, 0.0f, 1, scratch); }
  void span(uint32_t first, uint32_t last, std::vector<const char*> words, uint32_t score) {
    stab* texts = init_stab(4, 10);
    for (const char* w : words) add_stab(texts, w);
    add_span_item(r, first, last, texts, score, 0, 0, 0.0f, scratch);
    rm_stab(texts);
  }
  results combine(const char* text, uint32_t per_token, uint32_t max_results, double kept = 60, double min = 45,
                  int* flag = nullptr) {
    if (!ranked) rank_items(r, nullptr);
    ranked = true;
    spell_args a{min, kept, per_token, max_results};
    int f = -1;
    combine_spelling(h, text, r, &a, &out, flag ? flag : &f);
    return read(out);
  }
};

TEST_F(Combination, TheKeptTextJoinsTheSuggestionsAndAFullListGivesOneUp) {
  tokens("colr", {{0, 3}});
  word(0, "colour", 80);
  word(0, "color", 70);
  int flag = -1;
  EXPECT_EQ(combine("colr", 3, 10, 60, 45, &flag), (results{{"colour", 80}, {"color", 70}, {"colr", 60}}));
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(combine("colr", 2, 10), (results{{"colour", 80}, {"colr", 60}}));
  EXPECT_EQ(combine("colr", 1, 10), (results{{"colr", 60}}));
  // min_score above every mean: nothing, and so no suggestion either
  EXPECT_EQ(combine("colr", 3, 10, 60, 95, &flag), results{});
  EXPECT_EQ(flag, 1);
  // an identical suggestion keeps the list as it is
  tokens("colour", {{0, 5}});
  word(0, "colour", 100);
  word(0, "color", 70);
  EXPECT_EQ(combine("colour", 3, 10), (results{{"colour", 100}, {"color", 70}}));
}

TEST_F(Combination, ACoveringCandidateWeighsForEveryTokenItCovers) {
  tokens("ab cd", {{0, 1}, {3, 4}});
  span(0, 1, {"abcd", ""}, 90);
  word(0, "ax", 40);
  word(1, "ce", 50);
  results got = combine("ab cd", 3, 10, 60, 0);
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got[0], std::make_pair(std::string("abcd"), 90.0));  // (2 x 90) / 2, no text of token 1
  EXPECT_NE(std::find(got.begin(), got.end(), std::make_pair(std::string("ax ce"), 45.0)), got.end());
  EXPECT_NE(std::find(got.begin(), got.end(), std::make_pair(std::string("ab cd"), 60.0)), got.end());
  EXPECT_EQ(got.size(), 5u);  // abcd once, and ax or ab with ce or cd
}

TEST_F(Combination, TheTextAsTypedIsTheTokensOwnWhenTheLastSuggestionSpansMore) {
  // token 0: water (80), then the pair "water world" over both tokens
  // (2 x 50); token 1: world as typed. The kept text of token 0 covers
  // token 0 alone, so it is "watr": "watr world" comes back once, never
  // "watr world world".
  tokens("watr world", {{0, 3}, {5, 9}});
  word(0, "water", 80);
  span(0, 1, {"water", "world"}, 50);
  word(1, "world", 100);
  EXPECT_EQ(combine("watr world", 3, 10, 60, 0), (results{{"water world", 90}, {"watr world", 80}}));
  // the same with a full list: the pair is given up, the second pass has no
  // identical suggestion, and the token's own bytes are kept
  EXPECT_EQ(combine("watr world", 2, 10, 60, 0), (results{{"water world", 90}, {"watr world", 80}}));
}

TEST_F(Combination, OneTextKeepsItsHighestMean) {
  tokens("ab c", {{0, 1}, {3, 3}});
  span(0, 1, {"ab", "c"}, 60);  // "ab c", mean 60, enumerated first
  word(0, "ab", 40);
  word(1, "c", 90);             // "ab" + "c": mean 65
  EXPECT_EQ(combine("ab c", 3, 10, 60, 0), (results{{"ab c", 65}}));
}

TEST_F(Combination, TheInputWordHasARightToAPlace) {
  // lists: [ab (identical) 50, X 40] and [Y 60, kept cd 45]
  tokens("ab cd", {{0, 1}, {3, 4}});
  word(0, "ab", 50);
  word(0, "X", 40);
  word(1, "Y", 60);
  // (ab Y) 55, (ab cd) 47.5 the input, (X Y) 50, (X cd) 42.5
  EXPECT_EQ(combine("ab cd", 3, 2, 45, 0), (results{{"ab Y", 55}, {"ab cd", 47.5}}));
  // with one place the input displaces a higher mean, and is displaced in place 0
  EXPECT_EQ(combine("ab cd", 3, 1, 45, 0), (results{{"X Y", 50}}));
  // all four fit
  EXPECT_EQ(combine("ab cd", 3, 4, 45, 0), (results{{"ab Y", 55}, {"X Y", 50}, {"ab cd", 47.5}, {"X cd", 42.5}}));
}

// The plain reading of the enumeration over the lists left in the pool:
// every combination, a linear search for its text and for the lowest place.
results enumerate_plainly(vqpm_speller* h, uint32_t tokens, uint32_t per_token, const std::string& word,
                          const std::vector<std::string>& gaps, uint32_t max_results, double min_score) {
  std::vector<uint32_t> count(tokens);
  for (uint32_t k = 0; k < tokens; k++)
    while (count[k] < per_token && h->pool[k * per_token + count[k]].text[0] != '\0') count[k]++;
  uint64_t n = 1;
  for (uint32_t c : count) n *= c;
  results kept;
  for (uint64_t index = 0; index < n; index++) {
    uint64_t rest = index;
    std::vector<uint32_t> choice(tokens);
    for (int k = (int)tokens - 1; k >= 0; k--) {
      choice[k] = (uint32_t)(rest % count[k]);
      rest /= count[k];
    }
    std::string text;
    double sum = 0;
    for (uint32_t k = 0; k < tokens; k++) {
      const vqpm_speller_result& c = h->pool[k * per_token + choice[k]];
      text += gaps[k] + c.text;
      sum += c.score;
    }
    double mean = sum / tokens;
    if (mean < min_score - 1e-10) continue;
    auto same = std::find_if(kept.begin(), kept.end(), [&](auto& r) { return r.first == text; });
    if (same != kept.end()) {
      same->second = std::max(same->second, mean);
    } else if (kept.size() < max_results) {
      kept.emplace_back(text, mean);
    } else {
      size_t low = 0;
      for (size_t q = 1; q < kept.size(); q++)
        if (kept[q].first != word && kept[q].second < kept[low].second) low = q;
      if (text == word || mean > kept[low].second) kept[low] = {text, mean};
    }
  }
  std::vector<vqpm_speller_result> sorted(kept.size());
  for (size_t q = 0; q < kept.size(); q++) {
    strcpy(sorted[q].text, kept[q].first.c_str());
    sorted[q].score = kept[q].second;
  }
  qsort(sorted.data(), sorted.size(), sizeof sorted[0], cmp_spell_result);
  results got;
  for (auto& r : sorted) got.emplace_back(r.text, r.score);
  return got;
}

TEST_F(Combination, FullPlacesFollowTheReplacementRuleOnRandomLists) {
  srand(7);
  for (int round = 0; round < 40; round++) {
    tokens("ab cd ef", {{0, 1}, {3, 4}, {6, 7}});
    const char* words[3][4] = {{"ab", "ax", "ay", "az"}, {"cd", "cx", "cy", "cz"}, {"ef", "ex", "ey", "ez"}};
    for (uint32_t t = 0; t < 3; t++)
      for (int k = 0; k < 4; k++)
        if (rand() % 3 != 0) word(t, words[t][k], 40 + rand() % 60);
    uint32_t places = 1 + rand() % 6;
    double kept = 40 + rand() % 50;
    results got = combine("ab cd ef", 4, places, kept, 30);
    EXPECT_EQ(got, enumerate_plainly(h, 3, 4, "ab cd ef", {"", " ", " "}, places, 30)) << round;
  }
}

TEST_F(Combination, ResultsRoundToHundredthsAndThenGoByText) {
  vqpm_speller_result a[4] = {};
  strcpy(a[0].text, "b");
  a[0].score = 80.004;
  strcpy(a[1].text, "a");
  a[1].score = 80.001;
  strcpy(a[2].text, "\xE9");
  a[2].score = 80.0;
  strcpy(a[3].text, "z");
  a[3].score = 80.006;
  qsort(a, 4, sizeof a[0], cmp_spell_result);
  EXPECT_STREQ(a[0].text, "z");
  EXPECT_STREQ(a[1].text, "a");
  EXPECT_STREQ(a[2].text, "b");
  EXPECT_STREQ(a[3].text, "\xE9");  // bytes compare unsigned
  // scores far outside the integers still order by size
  vqpm_speller_result b[3] = {};
  b[0].score = -1e300;
  b[1].score = 5.0;
  b[2].score = 1e300;
  qsort(b, 3, sizeof b[0], cmp_spell_result);
  EXPECT_EQ(b[0].score, 1e300);
  EXPECT_EQ(b[2].score, -1e300);
}

TEST_F(Combination, TheTailAndTheGapsStayAsTyped) {
  tokens("ab, cd  ", {{0, 1}, {4, 5}});
  word(1, "ce", 80);
  results got = combine("ab, cd  ", 3, 10, 60, 0);
  EXPECT_EQ(got, (results{{"ab, ce  ", 70}, {"ab, cd  ", 60}}));
  // a word without tokens stays whole; an empty word gives one empty result
  tokens("  ", {});
  EXPECT_EQ(combine("  ", 3, 10), (results{{"  ", 60}}));
  tokens("", {});
  EXPECT_EQ(combine("", 3, 10), (results{{"", 0}}));
}

TEST_F(Combination, ManyTokensWithFullListsAreCutFromTheEnd) {
  // 70 tokens of 5 candidates each: the product is cut back to 1,048,576
  std::string text;
  std::vector<std::pair<uint32_t, uint32_t>> spans;
  for (uint32_t t = 0; t < 70; t++) {
    if (t > 0) text += " ";
    spans.emplace_back((uint32_t)text.size(), (uint32_t)text.size());
    text += "q";
  }
  tokens(text, spans);
  for (uint32_t t = 0; t < 70; t++)
    for (const char* w : {"a", "b", "c", "d"}) word(t, w, 90);
  results got = combine(text.c_str(), 5, 10, 60, 0);
  ASSERT_EQ(got.size(), 10u);
  for (auto& [t, s] : got) {
    EXPECT_EQ(t.size(), text.size());  // tokens beyond the 64th come back through the tail
    EXPECT_EQ(t.substr(128), text.substr(128));
  }
  EXPECT_EQ(got[0].first.substr(0, 4), "a a ");
}

// A handle over a real ranked speller.
class SpellerHandle : public SpellerBuild {
 protected:
  vqpm_speller* h = nullptr;
  vqpm_speller_output out{};
  void make(const std::string& words, uint32_t max_suggestions = 5, uint32_t min_word_length = 0) {
    SPELLER* s = build_speller(words, {phase_costs::defaults()});
    ASSERT_NE(s, nullptr);
    h = alloc_speller_handle(max_suggestions);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(protect([&] {
                rspeller* r = init_rspeller();
                r->speller = init_speller_bundle();
                r->speller->speller = s;
                attach_rspeller(h, r, 0, min_word_length, 0);
              }),
              0);
    fill_score_table(h, 5.0);
    track_orphan_thread();
    vqpm_speller_output_init(&out);
    ASSERT_EQ(vqpm_speller_output_prepare(&out, 10), 0);
  }
  void TearDown() override {
    vqpm_speller_output_free(&out);
    vqpm_speller_destroy(h);
    SpellerBuild::TearDown();
  }
  results spell(const char* w, int* flag, uint32_t per_token = 3, uint32_t max_results = 10, int* rc = nullptr) {
    int code = vqpm_speller_spell(h, w, 45, 60, per_token, max_results, 0, 0.05, &out, flag);
    if (rc != nullptr) *rc = code;
    return read(out);
  }
};

TEST_F(SpellerHandle, AWordOfCatSpellsAsItShould) {
  make("cat\n");
  int flag = -1;
  EXPECT_EQ(spell("cta", &flag), (results{{"cat", 95}, {"cta", 60}}));
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(spell("cat", &flag), (results{{"cat", 115}}));
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(spell("zzzzzz", &flag), (results{{"zzzzzz", 60}}));
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(spell("", &flag), (results{{"", 0}}));
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(spell("cta, cta ", &flag), (results{{"cat, cat ", 95}, {"cat, cta ", 77.5}, {"cta, cat ", 77.5},
                                               {"cta, cta ", 60}}));
  // the score table: entry 0 is 0 and entry 10000 is 10 x the scale
  EXPECT_EQ(h->score_table[0], 0.0);
  EXPECT_NEAR(h->score_table[10000], 50.0, 1e-9);
  for (uint32_t i : {1u, 37u, 5000u, 9999u})
    EXPECT_DOUBLE_EQ(h->score_table[i], (exp(i * log(1 + 0.1 * 5.0) / 10000) - 1) * 100) << i;
}

TEST_F(SpellerHandle, ArgumentsAreCheckedAndClamped) {
  make("cat\n", 0);  // max_suggestions 0: one candidate a token, a pool of 64
  EXPECT_EQ(h->pool_size, 64u);
  int flag = -1, rc = -1;
  // max_per_token 10000 and 0 both become 1: the full list gives its
  // suggestion up for the text as typed
  EXPECT_EQ(spell("cta", &flag, 10000, 10, &rc), (results{{"cta", 60}}));
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(spell("cta", &flag, 0, 10, &rc), (results{{"cta", 60}}));
  // max_results above the capacity is the capacity; 0 gives nothing
  EXPECT_EQ(spell("cta", &flag, 1, 100000, &rc).size(), 1u);
  EXPECT_EQ(spell("cta", &flag, 1, 0, &rc), results{});
  EXPECT_EQ(flag, 1);
  // a null word
  out.count = 7;
  EXPECT_EQ(vqpm_speller_spell(h, nullptr, 45, 60, 3, 10, 0, 0.05, &out, &flag), -202);
  EXPECT_EQ(out.count, 0u);
  EXPECT_EQ(flag, 1);
  // a word of 1500 bytes is cut to 1024, with and without a speller
  std::string long_word(1500, 'q');
  results got = spell(long_word.c_str(), &flag, 3, 10, &rc);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].first, long_word.substr(0, 1024));
  EXPECT_EQ(vqpm_speller_spell(nullptr, long_word.c_str(), 45, 60, 3, 10, 0, 0.05, &out, &flag), 0);
  EXPECT_EQ(read(out), (results{{long_word.substr(0, 1024), 100.0}}));
  EXPECT_EQ(flag, 1);
}

TEST_F(SpellerHandle, OddWordsComeBackAsTyped) {
  make("elephant\n");
  h->scratch->session->skip_digits = 1;
  h->limits->min_length = 1;  // one-byte tokens are not searched
  std::string many;
  for (int t = 0; t < 70; t++) many += t ? " q" : "q";
  struct {
    std::string word;
    results expected;
  } cases[] = {
      {",;: ()", {{",;: ()", 60}}},        // separators only: no token, the word whole
      {many, {{many, 60}}},                 // 70 tokens, tokens beyond the 64th through the tail
      {"c4t", {{"c4t", 60}}},               // a digit
  };
  for (auto& c : cases) {
    int flag = -1, rc = -1;
    EXPECT_EQ(spell(c.word.c_str(), &flag, 3, 10, &rc), c.expected) << c.word;
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(flag, 1) << c.word;
  }
  int flag = -1;
  // bytes the dictionary has no letter for are spelled like any other
  EXPECT_EQ(spell("\xff\xfe\x01", &flag).back(), std::make_pair(std::string("\xff\xfe\x01"), 60.0));
  EXPECT_EQ(spell("e1ephant", &flag), (results{{"e1ephant", 60}}));
  h->scratch->session->skip_digits = 0;
  EXPECT_EQ(spell("e1ephant", &flag)[0].first, "elephant");
}

TEST_F(SpellerHandle, ShortWordsAreNotSearched) {
  make("abc\nabd\n", 5, 5);
  int flag = -1;
  EXPECT_EQ(spell("abc", &flag), (results{{"abc", 60}}));
  EXPECT_EQ(flag, 1);
}

float failing_rescore(const sp_phase*, const char*, const char*, const char*, const char*, float, void*) {
  p_report(P_ERROR, "The rescoring failed.");
  return 0.0f;
}

TEST_F(SpellerHandle, AnErrorWhileSpellingGivesAnEmptyOutput) {
  make("cat\n");
  sp_phase* phase = h->rspeller->speller->speller->context->phases[0];
  phase->rescore_fn = failing_rescore;
  int flag = -1, rc = 0;
  results got = spell("cta", &flag, 3, 10, &rc);
  EXPECT_EQ(rc, -302);
  EXPECT_EQ(got, results{});
  EXPECT_EQ(flag, 1);
  phase->rescore_fn = nullptr;
  EXPECT_EQ(spell("cta", &flag), (results{{"cat", 95}, {"cta", 60}}));
}

TEST_F(SpellerHandle, EightThreadsShareOneHandle) {
  make("about\nafter\nagain\nalways\nbecause\nbefore\nhouse\nmother\nschool\n");
  const char* words[] = {"abot", "aftr", "agian", "allways", "becuse", "befor", "huose", "mothr", "scool", "zzz"};
  std::vector<results> expected;
  int flag;
  for (const char* w : words) expected.push_back(spell(w, &flag));
  std::vector<std::thread> threads;
  std::vector<int> failures(8, 0);
  for (int t = 0; t < 8; t++) {
    threads.emplace_back([&, t] {
      vqpm_speller_output o;
      vqpm_speller_output_init(&o);
      vqpm_speller_output_prepare(&o, 10);
      for (int round = 0; round < 20; round++) {
        for (size_t i = 0; i < std::size(words); i++) {
          int f;
          if (vqpm_speller_spell(h, words[i], 45, 60, 3, 10, 0, 0.05, &o, &f) != 0 || read(o) != expected[i])
            failures[t]++;
        }
      }
      vqpm_speller_output_free(&o);
      p_end_thread();
    });
  }
  for (auto& th : threads) th.join();
  for (int t = 0; t < 8; t++) EXPECT_EQ(failures[t], 0) << t;
}

}  // namespace
