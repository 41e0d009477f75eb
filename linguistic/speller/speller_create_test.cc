// Creating spellers through vqpm_speller_create and spelling with them:
// the smallest speller of one word, the seven-list fixture, the 30-word
// typo table, a slice of the American English word list and the whole of
// it with the default phase, through the whole build; what a creation
// leaves of the thread's files and of the error-callback slot; bad lists
// and phases; all six character sets; and creations and spellings on
// several threads.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "p_error.h"
#include "p_file.h"
#include "runtime_fixture.h"
#include "sp_bundle.h"
#include "speller.h"
#include "speller_build.h"
#include "speller_handle.h"
#include "speller_lists.h"
#include "syschar.h"
#include "vqpm_speller.h"

namespace {

using speller_lists::creation;
using speller_lists::entries;

struct spelled {
  int rc = 0;
  int none = -1;
  std::vector<std::pair<std::string, double>> results;
  std::vector<std::string> texts() const {
    std::vector<std::string> t;
    for (const auto& r : results) t.push_back(r.first);
    return t;
  }
};

// Spelling limits of a call.
struct limits {
  double min_score = 45.0, kept_score = 60.0;
  uint32_t max_per_token = 3, max_results = 10, normalise = 0;
  double char_weight = 0.05;
};

spelled spell(vqpm_speller* s, const std::string& word, limits l = {}) {
  vqpm_speller_output out;
  vqpm_speller_output_init(&out);
  EXPECT_EQ(vqpm_speller_output_prepare(&out, 16), 0);
  spelled r;
  r.rc = vqpm_speller_spell(s, word.c_str(), l.min_score, l.kept_score, l.max_per_token, l.max_results, l.normalise,
                            l.char_weight, &out, &r.none);
  for (uint32_t i = 0; i < out.count; i++) r.results.push_back({out.results[i].text, out.results[i].score});
  vqpm_speller_output_free(&out);
  return r;
}

std::string testdata(const std::string& name) { return std::string(VQ_SPELLER_TESTDATA) + "/" + name; }

std::vector<std::string> lines_of(const std::string& path) {
  std::vector<std::string> l;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) l.push_back(line);
  return l;
}


// The misspelled words of the typo table, its first column.
std::vector<std::string> typo_words() {
  std::vector<std::string> typos;
  for (const std::string& line : lines_of(testdata("typos.txt"))) typos.push_back(line.substr(0, line.find('\t')));
  return typos;
}

class Create : public Runtime {
 protected:
  // A speller of the creation; fails the test when it cannot be made.
  static vqpm_speller* make(creation& c) {
    vqpm_speller* s = nullptr;
    EXPECT_EQ(vqpm_speller_create(&s, c.get()), 0);
    EXPECT_NE(s, nullptr);
    return s;
  }
  // The speller of the 30-word fixture, with the results of each typo
  // spelled by this thread alone.
  static vqpm_speller* thirty_words(std::vector<std::vector<std::pair<std::string, double>>>* alone) {
    creation c;
    words(c, lines_of(testdata("words30.txt")));
    vqpm_speller* s = make(c);
    for (const auto& t : typo_words()) alone->push_back(spell(s, t).results);
    return s;
  }
  // Spells every typo once, starting at the thread's own offset: how many
  // results differ from those of one thread alone.
  static int mismatches_of(vqpm_speller* s, const std::vector<std::string>& typos,
                           const std::vector<std::vector<std::pair<std::string, double>>>& alone, size_t offset) {
    int n = 0;
    for (size_t i = 0; i < typos.size(); i++)
      if (spell(s, typos[(i + offset) % typos.size()]).results != alone[(i + offset) % typos.size()]) n++;
    return n;
  }
  // A creation whose checking and candidate lists are words.
  static void words(creation& c, const std::vector<std::string>& w) {
    for (const auto& x : w) {
      c.lists[0].items.push_back({x, ""});
      c.lists[2].items.push_back({x, ""});
    }
  }
};

TEST_F(Create, OneWordSpeller) {
  creation c;
  words(c, {"cat"});
  vqpm_speller* s = make(c);
  spelled cta = spell(s, "cta");
  ASSERT_EQ(cta.rc, 0);
  ASSERT_GE(cta.results.size(), 2u);
  EXPECT_EQ(cta.results[0].first, "cat");
  EXPECT_EQ(cta.results[1].first, "cta");
  EXPECT_EQ(cta.results[1].second, 60.0);
  EXPECT_EQ(cta.none, 0);

  spelled cat = spell(s, "cat");
  EXPECT_EQ(cat.texts(), std::vector<std::string>{"cat"});
  EXPECT_EQ(cat.none, 0);

  // Words without suggestions stay as typed; the empty word scores 0.
  spelled far = spell(s, "dogfish");
  EXPECT_EQ(far.texts(), std::vector<std::string>{"dogfish"});
  EXPECT_EQ(far.none, 1);
  spelled empty = spell(s, "");
  ASSERT_EQ(empty.results.size(), 1u);
  EXPECT_EQ(empty.results[0], (std::pair<std::string, double>{"", 0.0}));
  EXPECT_EQ(spell(s, std::string(1500, 'c')).results.at(0).first.size(), 1024u);
  EXPECT_EQ(vqpm_speller_destroy(s), 0);
}

TEST_F(Create, ShortWordsAreNotSearched) {
  creation c;
  words(c, {"abcd", "abd"});
  c.params.min_word_length = 5;
  vqpm_speller* s = make(c);
  spelled abc = spell(s, "abc");
  ASSERT_EQ(abc.results.size(), 1u);
  EXPECT_EQ(abc.results[0], (std::pair<std::string, double>{"abc", 60.0}));
  EXPECT_EQ(abc.none, 1);
  vqpm_speller_destroy(s);
}

TEST_F(Create, TheCreationRecordReachesTheHandle) {
  // max_suggestions sizes the pool and reaches "speller.ini", every phase
  // becomes one of the SPELLER's, score_scale makes the score table, and
  // skip_digit_words keeps words with a digit out of the search.
  creation c;
  words(c, {"cat"});
  c.params.max_suggestions = 7;
  c.params.score_scale = 5.0;
  c.params.skip_digit_words = 1;
  c.phases.push_back(speller_lists::default_phase());
  vqpm_speller* s = make(c);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->pool_size, 64u * 7u);
  EXPECT_EQ(s->max_per_token, 7u);
  const SPELLER_CONTEXT* context = s->rspeller->speller->speller->context;
  EXPECT_EQ(context->max_suggestions, 7u);
  EXPECT_EQ(context->nb_phases, 2u);
  // entry i = (exp(i ln(1 + 0.1 x) / 10000) - 1) x 100: 0, 100 (sqrt(1.5) - 1), 10 x
  EXPECT_EQ(s->score_table[0], 0.0);
  EXPECT_NEAR(s->score_table[5000], 100.0 * (sqrt(1.5) - 1.0), 1e-9);
  EXPECT_NEAR(s->score_table[10000], 50.0, 1e-9);
  spelled digit = spell(s, "c4t");
  EXPECT_EQ(digit.texts(), std::vector<std::string>{"c4t"});
  EXPECT_EQ(digit.none, 1);
  EXPECT_EQ(spell(s, "cta").results.at(0).first, "cat");
  vqpm_speller_destroy(s);

  c.params.skip_digit_words = 0;
  s = make(c);
  EXPECT_EQ(spell(s, "c4t").results.at(0).first, "cat");
  vqpm_speller_destroy(s);
}

TEST_F(Create, NoPhasesAfterTheListsAndFirstSteps) {
  creation c;
  words(c, {"cat"});
  c.lists[4].items = {{"cat", "3"}};
  c.phases.clear();
  put_file("earlier", "x");
  vqpm_speller* s = (vqpm_speller*)1;
  EXPECT_EQ(vqpm_speller_create(&s, c.get()), -202);
  EXPECT_EQ(s, nullptr);
  // Every list was read, the frequency list twice; nothing is kept.
  for (int i = 0; i < VQPM_SPELLER_LIST_COUNT; i++) EXPECT_EQ(c.lists[i].resets, i == 4 || i == 5 ? 2 : 1) << i;
  EXPECT_TRUE(thread_file_names().empty());
  EXPECT_EQ(vqpm_speller_create(&s, nullptr), -202);
  EXPECT_EQ(vqpm_speller_create(nullptr, c.get()), -202);
}

// A handler of the caller's that passes every report on to the default.
void forwarding_handler(uint32_t kind, const char* text) { p_catch(kind, text); }

TEST_F(Create, NothingOfTheThreadsFilesSurvivesAndTheSlotIsGivenBack) {
  put_file("earlier", "kept until the creation");
  creation c;
  words(c, {"cat"});
  p_set_error_callback(forwarding_handler);
  vqpm_speller* s = make(c);
  EXPECT_TRUE(thread_file_names().empty());
  EXPECT_EQ(p_error_callback(), &forwarding_handler);
  vqpm_speller_destroy(s);
  c.phases.clear();
  EXPECT_EQ(vqpm_speller_create(&s, c.get()), -202);
  EXPECT_EQ(p_error_callback(), &forwarding_handler);
  p_set_error_callback(nullptr);
}

TEST_F(Create, TheBuildLeavesExactlyItsFiles) {
  creation c;
  c.read_fixture(testdata("lists"));
  c.phases.push_back(speller_lists::default_phase());
  ASSERT_EQ(run_speller_build(c.get()), 0);
  std::set<std::string> want = {"pass_0", "pass_1"};
  for (const auto& row : speller_list_table) want.insert(row.name);
  for (const char* const* k = speller_build_kept; *k; k++) want.insert(*k);
  EXPECT_EQ(thread_file_names(), want);
}

TEST_F(Create, WithoutPhasesTheBuildStopsBeforeTheSpeller) {
  // The lists are written and the first three steps leave their files; the
  // fourth refuses at once, writing none of its own, and nothing after it
  // runs.
  creation c;
  words(c, {"cat", "dog"});
  c.phases.clear();
  ASSERT_EQ(run_speller_build(c.get()), -202);
  std::set<std::string> want = {"checking.bin", "mapspell.map", "mapspell.zip", "correction_dic.bin"};
  for (const auto& row : speller_list_table) want.insert(row.name);
  EXPECT_EQ(thread_file_names(), want);
  EXPECT_EQ(file_text("input_checking.txt"), "cat\ndog\n");
  EXPECT_EQ(file_text("map.corrected"), "a a\n");
}

TEST_F(Create, SevenListFixture) {
  creation c;
  c.read_fixture(testdata("lists"));
  vqpm_speller* s = make(c);
  struct Case {
    const char* word;
    const char* first;
  } cases[] = {
      {"scohol", "school"},   {"peeple", "people"}, {"wrold", "world"},
      {"frend", "friend"},    {"house", "house"},   {"zebra", "zebra"},  // not in the checking list: no candidate
  };
  for (const auto& k : cases) {
    spelled r = spell(s, k.word);
    ASSERT_EQ(r.rc, 0);
    ASSERT_FALSE(r.results.empty()) << k.word;
    EXPECT_EQ(r.results[0].first, k.first) << k.word;
  }
  vqpm_speller_destroy(s);
}

TEST_F(Create, ThirtyWordTypos) {
  creation c;
  words(c, lines_of(testdata("words30.txt")));
  vqpm_speller* s = make(c);
  size_t found = 0, first = 0, total = 0;
  for (const std::string& line : lines_of(testdata("typos.txt"))) {
    std::istringstream f(line);
    std::string typo, want;
    f >> typo >> want;
    spelled r = spell(s, typo);
    std::vector<std::string> t = r.texts();
    total++;
    found += std::find(t.begin(), t.end(), want) != t.end();
    first += !t.empty() && t[0] == want;
    EXPECT_NE(std::find(t.begin(), t.end(), want), t.end()) << typo;
  }
  EXPECT_EQ(found, total);
  EXPECT_GE(first * 10, total * 9) << first << " of " << total;
  vqpm_speller_destroy(s);
}

TEST_F(Create, AmericanEnglishSlice) {
  std::vector<std::string> all = lines_of("/usr/share/dict/american-english");
  if (all.size() < 20000) GTEST_SKIP() << "the American English word list is not installed";
  std::vector<std::string> slice;
  for (size_t i = 0; i < all.size() && slice.size() < 5000; i += 20) slice.push_back(all[i]);
  creation c;
  words(c, slice);
  vqpm_speller* s = make(c);
  size_t tried = 0, found = 0;
  for (size_t i = 0; i < slice.size(); i += 97) {
    std::string w = slice[i];
    if (w.size() < 5 || w.find_first_not_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos) continue;
    std::string typo = w;
    std::swap(typo[1], typo[2]);
    if (typo == w) continue;
    char latin[1100];
    np_uchar_decode(NP_CS_LATIN1, typo.c_str(), latin, sizeof latin);
    std::vector<std::string> t = spell(s, latin).texts();
    tried++;
    found += std::find(t.begin(), t.end(), w) != t.end();
  }
  ASSERT_GT(tried, 20u);
  EXPECT_GE(found * 10, tried * 9) << found << " of " << tried;
  vqpm_speller_destroy(s);
}

// The sample knowledge base's English speller preset, spelled as the engine
// spells (its limits per token and in all, normalised, the margin of its
// identity cost): a word typed in lower case whose capitalised twin is in
// the list gets the lower-case word first, and a missing or doubled letter
// twice over is still found in the whole American English list.
TEST_F(Create, TheSampleEnglishPresetSpellsEnglish) {
  speller_lists::preset english;
  ASSERT_TRUE(speller_lists::read_preset(speller_lists::kSampleNameMatch, "Medium", &english));
  EXPECT_EQ(english.phase.maxstates, 20000u);
  limits engine;
  engine.max_per_token = english.per_word;
  engine.max_results = english.total;
  engine.normalise = 1;
  engine.char_weight = english.phase.identity_cost < 0 ? -english.phase.identity_cost : 0.0;
  {
    creation c;
    c.phases = {english.phase};
    words(c, {"Brontosaurus", "brontosaurus", "brontosaurs", "Carolina", "carolina", "Roman", "roman"});
    c.params.max_suggestions = english.per_word;
    vqpm_speller* s = make(c);
    for (const char* typo : {"brontosauris", "brontosarus", "carolona", "romen"}) {
      std::vector<std::string> t = spell(s, typo, engine).texts();
      ASSERT_FALSE(t.empty()) << typo;
      EXPECT_TRUE(t[0][0] >= 'a' && t[0][0] <= 'z') << typo << " -> " << t[0];
    }
    vqpm_speller_destroy(s);
  }
  std::vector<std::string> all = lines_of("/usr/share/dict/american-english");
  if (all.size() < 20000) GTEST_SKIP() << "the American English word list is not installed";
  creation c;
  c.phases = {english.phase};
  words(c, all);
  c.params.max_suggestions = english.per_word;
  vqpm_speller* s = make(c);
  const std::pair<const char*, const char*> cases[] = {
      {"abreviaton", "abbreviation"}, {"mispeling", "misspelling"}, {"recieveing", "receiving"},
      {"accomodaton", "accommodation"}, {"brontosauris", "brontosaurus"}, {"arhitecure", "architecture"},
      {"hapyness", "happiness"}, {"beleiveing", "believing"}, {"foriegner", "foreigner"}, {"temperatre", "temperature"},
      {"calender", "calendar"}};
  for (const auto& [typo, right] : cases) {
    std::vector<std::string> t = spell(s, typo, engine).texts();
    EXPECT_NE(std::find(t.begin(), t.end(), right), t.end()) << typo << " -> " << ::testing::PrintToString(t);
  }
  vqpm_speller_destroy(s);
}

TEST_F(Create, BadListsStillBuild) {
  creation c;
  std::string forty;
  for (int i = 0; i < 40; i++) forty += (i ? " t" : "t") + std::to_string(i);
  c.lists[0].items = {{std::string(1024, 'a'), ""}, {std::string(1500, 'b'), ""}, {"with,comma", ""},
                      {"two words", ""},           {"tab\there", ""},            {"line\nfeed", ""},
                      {"cat", ""},                 {"cat", ""},                  {"\xE2\x82\xAC" "uro", ""},
                      {std::string(130, 'w'), ""}};
  c.lists[2].items = c.lists[0].items;
  c.lists[1].items = {{"cat", "kat"}, {"\xC3\x80" "B", "x"}, {"", ""}};
  c.lists[3].items = {{"alone", ""}, {forty, ""}, {"hot dog", ""}};
  c.lists[4].items = {{"cat", "abc"}, {"cat", "-5"}, {"dog", "1e-11"}, {"cow", "1e300"}, {"eel", "7"}};
  c.lists[5].items = {{"hot dog", "abc"}, {forty, "1e300"}, {"a/b(c", "3"}};
  c.lists[6].items = {{"colour", "color"}, {"", ""}, {"a,b", "c"}};
  vqpm_speller* s = make(c);
  spelled r = spell(s, "cta");
  EXPECT_EQ(r.rc, 0);
  ASSERT_FALSE(r.results.empty());
  EXPECT_EQ(r.results[0].first, "cat");
  // The 130-byte word never makes the empty text a suggestion.
  for (const std::string& w : {std::string("x"), std::string("ww"), std::string(130, 'w')})
    for (const auto& t : spell(s, w).texts()) EXPECT_FALSE(t.empty()) << w;
  vqpm_speller_destroy(s);

  // Lists that end at once, and no lists at all.
  struct Ending {
    vqpm_speller_list head;
  } ending{{[](vqpm_speller_list*, const char**, const char**) { return -3; }, nullptr}};
  creation bare;
  for (int i = 0; i < VQPM_SPELLER_LIST_COUNT; i++) bare.params.lists[i] = nullptr;
  bare.params.phase_count = 1;
  bare.params.phases = bare.phases.data();
  for (int i = 0; i < VQPM_SPELLER_LIST_COUNT; i++) bare.params.lists[i] = i % 2 ? &ending.head : nullptr;
  vqpm_speller* e = nullptr;
  ASSERT_EQ(vqpm_speller_create(&e, &bare.params), 0);
  EXPECT_EQ(spell(e, "word").texts(), std::vector<std::string>{"word"});
  vqpm_speller_destroy(e);
}

TEST_F(Create, OddPhases) {
  vqpm_speller_phase negative = speller_lists::default_phase();
  negative.insert_cost = -0.5;
  negative.replace_cost = -1;
  vqpm_speller_phase none = speller_lists::default_phase();
  none.maxstates = 0;
  vqpm_speller_phase huge = speller_lists::default_phase();
  huge.maxstates = 4000000000u;
  vqpm_speller_phase all = speller_lists::default_phase();
  all.do_whitespaceinsertion = all.do_phonetics = 1;
  all.phase_scale = 1;
  for (const auto& p : {negative, none, huge, all}) {
    creation c;
    words(c, {"cat", "dog"});
    c.phases = {p};
    vqpm_speller* s = make(c);
    spelled r = spell(s, "cta");
    EXPECT_EQ(r.rc, 0);
    EXPECT_FALSE(r.results.empty());
    vqpm_speller_destroy(s);
  }
}

TEST_F(Create, EveryCharacterSet) {
  // A word of each set's own letters, misspelled by a transposition.
  struct Case {
    uint32_t charset;
    const char* utf8;
  } cases[] = {{0, "k\xC3\xA4se"}, {1, "\xC5\xBC" "aba"}, {2, "\xD0\xBF\xD0\xB8\xD0\xB2\xD0\xBE"},
               {3, "\xCE\xBB\xCF\x8C\xCE\xB3\xCE\xBF\xCF\x82"}, {4, "\xC4\x9F" "ece"},
               {5, "\xE0\xB8\x9F\xE0\xB8\xB1\xE0\xB8\x99"}};
  for (const auto& k : cases) {
    creation c;
    c.params.charset = k.charset;
    words(c, {k.utf8, "other"});
    vqpm_speller* s = make(c);
    char word[64];
    ASSERT_EQ(np_uchar_decode(k.charset + 1, k.utf8, word, sizeof word), 0) << k.charset;
    spelled same = spell(s, word);
    EXPECT_EQ(same.texts(), std::vector<std::string>{word}) << k.charset;
    EXPECT_EQ(same.none, 0) << k.charset;
    std::string typo = word;
    std::swap(typo[1], typo[2]);
    spelled r = spell(s, typo);
    ASSERT_FALSE(r.results.empty()) << k.charset;
    EXPECT_EQ(r.results[0].first, word) << k.charset;
    vqpm_speller_destroy(s);
  }
}

TEST_F(Create, TwoThreadsCreateAtOnce) {
  int rc[2] = {1, 1};
  vqpm_speller* made[2] = {};
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; t++)
    threads.emplace_back([&, t] {
      creation c;
      words(c, {t ? "dog" : "cat", "house"});
      rc[t] = vqpm_speller_create(&made[t], c.get());
    });
  for (auto& th : threads) th.join();
  ASSERT_EQ(rc[0], 0);
  ASSERT_EQ(rc[1], 0);
  EXPECT_EQ(spell(made[0], "cta").results.at(0).first, "cat");
  EXPECT_EQ(spell(made[1], "dgo").results.at(0).first, "dog");
  for (auto* s : made) vqpm_speller_destroy(s);
}

TEST_F(Create, EightThreadsShareOneHandle) {
  std::vector<std::vector<std::pair<std::string, double>>> alone;
  vqpm_speller* s = thirty_words(&alone);
  std::vector<std::string> typos = typo_words();
  std::vector<int> mismatches(8, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; t++)
    threads.emplace_back([&, t] {
      for (int round = 0; round < 3; round++) mismatches[t] += mismatches_of(s, typos, alone, t);
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(mismatches, std::vector<int>(8, 0));
  vqpm_speller_destroy(s);
}

// Eight threads, each with a handle of its own made in that thread, spell at
// once and get the results of one thread alone. A later creation in the same
// thread (whose tool runs free the thread's blocks) leaves the first handle
// whole, and the handles are destroyed by another thread.
TEST_F(Create, EightThreadsEachWithItsOwnHandle) {
  std::vector<std::vector<std::pair<std::string, double>>> alone;
  vqpm_speller_destroy(thirty_words(&alone));
  std::vector<std::string> typos = typo_words();
  std::vector<vqpm_speller*> made(16, nullptr);
  std::vector<int> mismatches(8, 0), codes(8, -1);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; t++)
    threads.emplace_back([&, t] {
      creation own;
      words(own, lines_of(testdata("words30.txt")));
      codes[t] = vqpm_speller_create(&made[t], own.get());
      if (codes[t] != 0) return;
      for (int round = 0; round < 4; round++) {
        if (round == 2) {
          creation other;
          words(other, {"cat", "dog"});
          codes[t] = vqpm_speller_create(&made[8 + t], other.get());
        }
        mismatches[t] += mismatches_of(made[t], typos, alone, t);
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(codes, std::vector<int>(8, 0));
  EXPECT_EQ(mismatches, std::vector<int>(8, 0));
  EXPECT_EQ(spell(made[8], "dgo").results.at(0).first, "dog");
  for (auto* s : made) vqpm_speller_destroy(s);
}

}  // namespace
