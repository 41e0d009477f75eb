// The ranking of items into candidates, the ranked spelling of a text over
// a small ranked speller (base scores, frequencies, the search gate,
// compounds, the byte 0xBF), the listing's case, and the _rspeller tool.
#include <gtest/gtest.h>

#include <math.h>

#include "p_track.h"
#include "rspell.h"
#include "speller_fixture.h"
#include "speller_handle.h"

namespace {

// The two numbers are taken in the byte order of the machine, as eight raw bytes, to be put before
// a written speller or compared with the start of a built file.
std::string head(uint32_t type) {
  uint32_t h[2] = {1, type};
  return std::string((const char*)h, 8);
}

// u32 of an imat cell, as the tests read the candidate matrices.
uint32_t cell(const imat* m, uint32_t i, uint32_t j) {
  const iarr* row = (const iarr*)get_parr(m->rows, i);
  return row != nullptr && j < row->capacity ? row->data[j] : 0;
}

// Gives the ranking hand-made tokens and items, with no speller loaded, so each test controls the
// exact scores and order.
class Ranking : public SpellerBuild {
 protected:
  rspell_result* r = nullptr;
  dstr* scratch = nullptr;
  // The result holds a bare pointer to these numbers and rm_rspell_result does not free it, so the
  // table lives in the fixture and has to outlast every ranking that reads it.
  std::vector<double> table;
  void SetUp() override {
    SpellerBuild::SetUp();
    r = init_rspell_result();
    scratch = init_dstr(10);
  }
  void TearDown() override {
    rm_dstr(scratch);
    rm_rspell_result(r);
    SpellerBuild::TearDown();
  }
  // A text of blank-separated tokens, their spans set as the tokenizer would.
  void tokens(const std::string& text) {
    // The reset drops items, keys and word positions but keeps the score table, normalise and
    // char_weight, which lets a test set those before it calls tokens.
    reset_rspell_result(r);
    set_dstr(r->input, text.c_str());
    uint32_t t = 0;
    for (size_t i = 0; i < text.size();) {
      if (text[i] == ' ') {
        i++;
        continue;
      }
      size_t e = text.find(' ', i);
      if (e == std::string::npos) e = text.size();
      set_iarr(r->token_spans, 2 * t, (uint32_t)i);
      // The last byte is inclusive: "ab cd" gives the spans 0 to 1 and 3 to 4.
      set_iarr(r->token_spans, 2 * t + 1, (uint32_t)e - 1);
      t++;
      // i stops on the blank, which the next round skips; a run of several blanks therefore makes
      // no empty token.
      i = e;
    }
    r->token_count = t;
  }
  // The item is always a candidate, with cost 0 and no user frequency, so base and frequency alone
  // decide its score.
  void word(uint32_t t, const char* text, uint32_t base, uint32_t freq = 0) {
    add_word_item(r, t, text, base, freq, 0, 0.0f, 1, scratch);
  }
  // The pairs come in rank order, best first, with the scores as the floats the matrix stores.
  std::vector<std::pair<std::string, float>> candidates(uint32_t t) {
    std::vector<std::pair<std::string, float>> got;
    for (uint32_t j = 0; j < rspell_candidate_count(r, t); j++)
      got.emplace_back(rspell_candidate_text(r, t, j), rspell_candidate_score(r, t, j));
    return got;
  }
};

TEST_F(Ranking, ScoresAreBaseAndTableEntryAndTheTableClamps) {
  // Four entries, so 3 is the highest index: frequency 2 adds 2.5, frequency 0 adds nothing, and
  // 3000 is cut to 3 and adds 7.0. The three bases are equal, which leaves the table to decide the
  // order.
  table = {0.0, 1.5, 2.5, 7.0};
  r->score_table = table.data();
  r->score_table_size = (uint32_t)table.size();
  tokens("abc");
  word(0, "abd", 100, 2);
  word(0, "abe", 100, 3000);  // beyond the table: its last entry
  word(0, "abf", 100, 0);
  // rank_items does not read its second argument, so null will do.
  rank_items(r, nullptr);
  auto got = candidates(0);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], std::make_pair(std::string("abe"), 107.0f));
  EXPECT_EQ(got[1], std::make_pair(std::string("abd"), 102.5f));
  EXPECT_EQ(got[2], std::make_pair(std::string("abf"), 100.0f));
}

TEST_F(Ranking, EqualRoundedScoresGoByTextAndDuplicatesAreDropped) {
  table = {0.0, 0.25, 0.254};
  r->score_table = table.data();
  r->score_table_size = 3;
  tokens("ab cd");
  word(0, "abcd", 87, 1);   // 87.25
  word(0, "abc", 87, 2);    // 87.254: rounds alike, the prefix first
  word(0, "abc", 50, 0);    // the same text for the same span: dropped
  word(0, "abd", 87, 1);
  stab* texts = init_stab(4, 10);
  add_stab(texts, "abc");
  add_stab(texts, "");
  // The empty second word leaves the joined text "abc", the same as the single item's. Scores and
  // first words tie, so the single token goes first, and the keys "0 0 abc" and "0 1 abc" keep
  // both.
  add_span_item(r, 0, 1, texts, 87, 1, 0, 0.0f, scratch);  // after the single "abc"
  rm_stab(texts);
  rank_items(r, nullptr);
  auto got = candidates(0);
  // Five items were added; the "abc" of base 50 ranks last and finds its key taken.
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].first, "abc");
  EXPECT_FLOAT_EQ(got[0].second, 87.254f);  // the first ranked of the two
  EXPECT_EQ(rspell_candidate_last(r, 0, 0), 0u);
  EXPECT_EQ(got[1].first, "abc");  // the two-token item: a key of its own
  EXPECT_EQ(rspell_candidate_last(r, 0, 1), 1u);
  EXPECT_EQ(got[2].first, "abcd");
  EXPECT_EQ(got[3].first, "abd");
  EXPECT_EQ(r->candidate_total, 4u);
}

TEST_F(Ranking, TiedItemsOverSeveralTokensGoByTheirWordsRunTogether) {
  // by their first words "ab" would come before "abc"; run together,
  // "abca" comes before "abz"
  tokens("xx yy");
  auto pair = [&](const char* a, const char* b) {
    stab* texts = init_stab(4, 10);
    add_stab(texts, a);
    add_stab(texts, b);
    add_span_item(r, 0, 1, texts, 90, 0, 0, 0.0f, scratch);
    // The texts are released before the ranking runs, so the test also relies on the items keeping
    // words of their own.
    rm_stab(texts);
  };
  // The pair expected last is added first, so the order found below cannot come from the order of
  // adding.
  pair("ab", "z");
  pair("abc", "a");
  rank_items(r, nullptr);
  auto got = candidates(0);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].first, "abc a");
  EXPECT_EQ(got[1].first, "ab z");
}

TEST_F(Ranking, SpanItemsJoinTheirWordsWithBlanks) {
  tokens("xx yy");
  stab* texts = init_stab(4, 10);
  add_stab(texts, "ab");
  // A word made of one blank is not empty, so the join adds its own blank before it and the text
  // ends in two.
  add_stab(texts, " ");
  add_span_item(r, 0, 1, texts, 1000, 0, 0, 0.0f, scratch);
  rm_stab(texts);
  rank_items(r, nullptr);
  ASSERT_EQ(rspell_candidate_count(r, 0), 1u);
  EXPECT_STREQ(rspell_candidate_text(r, 0, 0), "ab  ");
  EXPECT_EQ(rspell_candidate_char_first(r, 0, 0), 0u);
  // The span reaches from byte 0 of "xx" to byte 4, the end of "yy".
  EXPECT_EQ(rspell_candidate_char_last(r, 0, 0), 4u);
  EXPECT_EQ(word_at_position(" ", 1, r), 1u);
  // An item over two tokens is a candidate of its first token alone.
  EXPECT_EQ(rspell_candidate_count(r, 1), 0u);
}

TEST_F(Ranking, NormalisedScoresStayBetweenZeroAndHundredWhateverTheWeightsSign) {
  table.assign(10001, 0.0);
  // Entry i is (1.5 to the power i / 10000, minus 1) x 100, so the table climbs from 0 to 50 and
  // its last entry adds 0.5 to the divisor.
  for (size_t i = 0; i < table.size(); i++) table[i] = (exp(i * log(1.5) / 10000) - 1) * 100;
  r->score_table = table.data();
  r->score_table_size = 10001;
  r->normalise = 1;
  std::string long_word(40, 'a');
  // If the sign of the weight counted, -0.05 would give 26 letters a divisor of -1.3 + 1.5 = 0.2,
  // and 40 letters one of -0.5. These lengths reach both the nearly vanishing and the negative
  // case.
  for (double weight : {0.05, -0.05}) {
    r->char_weight = weight;
    for (const std::string& w : {std::string("ab"), std::string(26, 'b'), long_word}) {
      tokens(w);
      // Base and table give 1049; even the largest divisor, 3.5 for 40 letters, leaves about 300,
      // so this item meets the upper limit of 100 each time.
      word(0, "x", 999, 10000);
      word(0, "y", 60, 0);
      rank_items(r, nullptr);
      ASSERT_EQ(rspell_candidate_count(r, 0), 2u);
      float top = rspell_candidate_score(r, 0, 0), low = rspell_candidate_score(r, 0, 1);
      EXPECT_LE(top, 100.0f) << w << " " << weight;
      EXPECT_GT(low, 0.0f) << w << " " << weight;
      // divisor: letters x |weight| + tokens + T[10000] / 100
      double divisor = w.size() * 0.05 + 1 + table[10000] / 100;
      // The expected value uses 0.05 for both signs: 37.5 for two letters and about 17.14 for
      // forty.
      EXPECT_NEAR(low, 60 / divisor, 1e-4) << w;
    }
  }
}

TEST_F(Ranking, WordPositionsAndItemScores) {
  tokens("a b c d");
  note_word_position(r, "blue", 3, scratch);
  note_word_position(r, "blue", 17, scratch);
  EXPECT_EQ(word_at_position("blue", 3, r), 1u);
  EXPECT_EQ(word_at_position("blue", 17, r), 1u);
  EXPECT_EQ(word_at_position("blue", 1, r), 0u);
  // The stored list is "3,17", so the positions 1 and 7 check that its digits are not taken for
  // numbers of their own.
  EXPECT_EQ(word_at_position("blue", 7, r), 0u);
  EXPECT_EQ(word_at_position("red", 3, r), 0u);
  word(2, "red", 70);
  word(2, "red", 40);
  // Of the two items for "red" at token 2 the first added answers. The next line asks for a
  // position where the word has no item and gets 0.
  EXPECT_EQ(item_score_at("red", 2, r), 70u);
  EXPECT_EQ(item_score_at("red", 1, r), 0u);
  // Adding an item notes its word as well, without a call to note_word_position in the test.
  EXPECT_EQ(word_at_position("red", 2, r), 1u);
}

TEST(RankedBaseScore, CostsToScores) {
  struct {
    float cost;
    uint32_t base;
  } cases[] = {{0.0f, 100}, {0.254f, 75}, {0.1f, 90}, {-0.05f, 105}, {0.999f, 1}, {1.0f, 0}, {3.5f, 0}};
  // The cases fix how a cost between two hundredths counts: 0.254 gives 75 and 0.999 still gives
  // 1, so the part of a hundredth is not charged. A cost of 1 or more gives 0, and a negative cost
  // gives more than 100.
  for (auto c : cases) EXPECT_EQ(rspell_base_score(c.cost), c.base) << c.cost;
}

TEST_F(Ranking, ListingCandidatesTakeTheCaseOfTheInput) {
  dstr* out = init_dstr(10);
  struct {
    const char* input;
    const char* candidate;
    const char* cased;
  } cases[] = {
      {"Colr", "colour", "Colour"}, {"HELO", "hello", "HELLO"}, {"HeLo", "hello", "HeLlo"},
      {"NEW yrok", "new york", "NEW york"}, {"cat", "cats", "cats"}, {"x", "", ""},
  };
  // In "NEW yrok" the second word parts after one small letter, so its rest stays small although
  // the first word is in capitals. The empty candidate ends the loop before its first round. The
  // buffer is used again for each case.
  for (auto c : cases) {
    listing_candidate_text(out, c.input, c.candidate);
    EXPECT_STREQ(out->text, c.cased) << c.input << " " << c.candidate;
  }
  rm_dstr(out);
}

// A ranked speller over a small SPELLER and classifiers built from entry
// files, as the build's configuration line names them.
class RankedSpelling : public SpellerBuild {
 protected:
  rspeller* rs = nullptr;
  rspell_limits* limits = nullptr;
  rspell_scratch* sc = nullptr;
  rspell_result* r = nullptr;

  // Writes every part to a file and loads the ranked speller from a configuration line, so a test
  // goes through the same reading as a real set-up. An ASSERT that fails in here ends this
  // function but not the test that called it.
  void make(const std::string& words, const std::vector<std::pair<std::string, std::string>>& classifiers,
            std::vector<phase_costs> phases = {phase_costs::defaults()}) {
    SPELLER* s = build_speller(words, phases);
    ASSERT_NE(s, nullptr);
    put("context.s", head(32098) + bytes_of([s](vstream* vs) { write_speller(vs, s); }));
    // The speller can go once its bytes are in context.s, since the ranked speller below is read
    // from the file.
    rm_speller(s);
    // For one classifier the finished line reads "xx:SIMPLE_FREQ=SIMPLE_FREQ.cl,context.s": each
    // item names its own file, and the speller comes last without a name.
    std::string line = "xx:";
    for (auto& [item, entries] : classifiers) {
      std::string file = item + ".txt";
      put(file.c_str(), entries);
      result res = run(_classifier, {"_classifier", "-with_strings", "-f", file}, nullptr, (item + ".cl").c_str());
      ASSERT_EQ(res.rc, 0) << res.err;
      line += item + "=" + item + ".cl,";
    }
    line += "context.s";
    ASSERT_EQ(protect([&] { rs = read_rspeller_config(line.c_str(), nullptr); }), 0) << stderr_text();
    ASSERT_NE(rs, nullptr);
    limits = init_rspell_limits();
    sc = init_rspell_scratch();
    r = init_rspell_result();
    track_orphan_thread();
  }
  void TearDown() override {
    rm_rspell_result(r);
    rm_rspell_scratch(sc);
    rm_rspell_limits(limits);
    rm_rspeller(rs);
    SpellerBuild::TearDown();
  }
  static std::string stderr_text() {
    vstream* e = p_stderr();
    return std::string(e->file->data, e->file->size);
  }
  // Mode 1 is the default here; the tests pass 0 for the steps they call the tool's own.
  void spell(const char* text, uint32_t mode = 1) {
    ASSERT_EQ(protect([&] { rspell(r, text, rs, limits, sc, mode); }), 0) << stderr_text();
  }
  // Gives the rank of the text among the token's candidates, so 0 means the best one and -1 that
  // it is not there.
  int find(uint32_t t, const char* text) {
    for (uint32_t j = 0; j < rspell_candidate_count(r, t); j++)
      if (strcmp(rspell_candidate_text(r, t, j), text) == 0) return (int)j;
    return -1;
  }
};

TEST_F(RankedSpelling, SuggestionsCarryCostScoresAndMixedFrequencies) {
  make("cat\ncut\ndog\n", {{"SIMPLE_FREQ", "cat,3000\ndog,7\n"}, {"USER_SIMPLE_FREQ", "cat,1000\ncut,1000\n"},
                          {"COMPOUND_FREQ", "dog,cat/_x;4\nfish,_x/cat;5\n"}});
  spell("cta");
  ASSERT_EQ(r->token_count, 1u);
  int j = find(0, "cat");
  ASSERT_GE(j, 0);
  EXPECT_EQ(cell(r->cand_freq, 0, j), 1900u);       // 0.45 x 3000 + 0.55 x 1000
  EXPECT_EQ(cell(r->cand_user_freq, 0, j), 1000u);
  EXPECT_EQ(cell(r->cand_base, 0, j), 95u);         // a transposition and the identity of c
  spell("cxt");
  j = find(0, "cut");
  ASSERT_GE(j, 0);
  EXPECT_EQ(cell(r->cand_freq, 0, j), 1000u);       // no frequency of its own: the user's
  spell("cat");
  j = find(0, "cat");
  ASSERT_GE(j, 0);
  EXPECT_EQ(cell(r->cand_base, 0, j), 115u);        // three identities of cost -0.05
  EXPECT_EQ(j, 0);
  // The record still holds the candidates of "cat", so this also checks that a text of blanks
  // leaves nothing of the text before it.
  spell("  ");
  EXPECT_EQ(r->token_count, 0u);
  EXPECT_EQ(r->candidate_total, 0u);
}

TEST_F(RankedSpelling, ShortAndDigitTokensAreNotSearched) {
  make("ab\nabc\nab1\n", {{"SIMPLE_FREQ", "ab,1\nabc,2\n"}});
  put("predefined.txt", "ab,abc:abd\n");
  // The corrections are attached to the speller after loading, which lets the other checks share
  // the one built by make.
  ASSERT_EQ(protect([&] { rs->speller->predefined = classifier_from_entry_file("predefined.txt"); }), 0);
  ASSERT_NE(rs->speller->predefined, nullptr);
  track_orphan_thread();
  spell("ab");
  EXPECT_GE(find(0, "ab"), 0);  // searched
  // A word of two letters is already left out at a limit of 2, so a token has to be longer than
  // the limit to be searched.
  limits->min_length = 2;
  spell("ab");
  // "ab" itself is missing from the candidates, which shows that the search did not run. Both
  // corrections have base 999 and come in the order of their texts.
  ASSERT_EQ(rspell_candidate_count(r, 0), 2u);  // the predefined corrections alone
  EXPECT_STREQ(rspell_candidate_text(r, 0, 0), "abc");
  EXPECT_STREQ(rspell_candidate_text(r, 0, 1), "abd");
  EXPECT_EQ(cell(r->cand_base, 0, 0), 999u);
  // The limit is put back so that the next result can be due to skip_digits alone.
  limits->min_length = 0;
  sc->session->skip_digits = 1;
  spell("ab1");
  EXPECT_EQ(rspell_candidate_count(r, 0), 0u);
  sc->session->skip_digits = 0;
  spell("ab1");
  EXPECT_GE(find(0, "ab1"), 0);
}

TEST_F(RankedSpelling, TwoWordSuggestionsTakeTheMeanOfTheirWords) {
  make("cat\n", {{"SIMPLE_FREQ", "water,120\nworld,301\nhigh school,5\n"}});
  dstr* work = init_dstr(10);
  dstr* piece = init_dstr(10);
  struct {
    const char* text;
    uint32_t freq;
  } cases[] = {{"water world", 210}, {"water/world", 210}, {"high school", 5}, {"water sky", 0},
               {"water", 120},       {"water ", 0},         {"sky", 0}};
  // "water world" has no entry of its own and gets the mean, (120 + 301) / 2 = 210.5, cut to 210.
  // "high school" is found whole and keeps its 5. One unknown word, or a trailing blank with
  // nothing after it, gives 0.
  for (auto c : cases) EXPECT_EQ(suggestion_frequency(rs, c.text, work, piece), c.freq) << c.text;
  rm_dstr(work);
  rm_dstr(piece);
}

TEST_F(RankedSpelling, CompoundRecordsNeedTheirWordsAtTheirPositions) {
  // In each record "_x" marks the place of the key word: "water/_x" wants water just before world,
  // and "_x/cup" wants cup just after it.
  make("cat\n", {{"SIMPLE_FREQ", "cat,1\ncup,2\n"}, {"COMPOUND_FREQ", "world,water/_x;12:_x/cup;3\nwater,_x/world;12\n"}});
  dstr* s = init_dstr(10);
  auto setup = [&](uint32_t tokens) {
    reset_rspell_result(r);
    set_dstr(r->input, "a b c d e");
    for (uint32_t t = 0; t < tokens; t++) {
      // The input has one letter per token with single blanks between, so token t is the one byte
      // at 2t.
      set_iarr(r->token_spans, 2 * t, 2 * t);
      set_iarr(r->token_spans, 2 * t + 1, 2 * t);
    }
    r->token_count = tokens;
  };
  setup(5);
  add_word_item(r, 3, "world", 80, 0, 0, 0.0f, 1, s);
  match_compounds_rs(r, sc, rs, "world", 3);
  EXPECT_EQ(r->item_count, 1u);  // water is noted nowhere, cup not at 4
  add_word_item(r, 2, "water", 70, 0, 0, 0.0f, 1, s);
  add_word_item(r, 1, "cup", 70, 0, 0, 0.0f, 1, s);  // not after world
  match_compounds_rs(r, sc, rs, "world", 3);
  // Three words were added by hand, so the compound is item 3. It covers tokens 2 and 3, its base
  // is the sum 70 + 80 of the two words, and its frequency is the 12 of the record.
  ASSERT_EQ(r->item_count, 4u);
  EXPECT_EQ(r->item_first->data[3], 2u);
  EXPECT_EQ(r->item_last->data[3], 3u);
  EXPECT_EQ(r->item_base->data[3], 150u);
  EXPECT_EQ(r->item_freq->data[3], 12u);
  setup(5);
  add_word_item(r, 0, "world", 80, 0, 0, 0.0f, 1, s);
  add_word_item(r, 1, "water", 80, 0, 0, 0.0f, 1, s);
  match_compounds_rs(r, sc, rs, "world", 0);  // "_x" second cannot start before token 0
  EXPECT_EQ(r->item_count, 2u);
  setup(4);
  add_word_item(r, 3, "world", 80, 0, 0, 0.0f, 1, s);
  // The word is noted at position 4 although the text has tokens 0 to 3, so the number of tokens
  // has to stop the match.
  add_word_item(r, 4, "cup", 80, 0, 0, 0.0f, 1, s);
  match_compounds_rs(r, sc, rs, "world", 3);  // token 4 does not exist
  EXPECT_EQ(r->item_count, 2u);
  rm_dstr(s);
}

TEST_F(RankedSpelling, TheByteBFSplitsWordsOnlyWhereItIsNoLetter) {
  make("cat\n", {{"SIMPLE_FREQ", "cat,1\ncut,2\n"}});
  // The literal is in two parts because b is a hexadecimal digit and would otherwise be read as
  // part of the \x escape.
  std::string word = "a\xBF" "b c";
  spell(word.c_str());
  EXPECT_EQ(r->token_count, 3u);
  sc->bf_letter = 1;
  spell(word.c_str());
  ASSERT_EQ(r->token_count, 2u);
  // With the byte as a letter the first token takes the bytes 0 to 2, and the blank ends it.
  EXPECT_EQ(r->token_spans->data[1], 2u);
  struct {
    uint32_t charset;
    uint32_t letter;
  } sets[] = {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 0}, {5, 1}};
  for (auto s : sets) EXPECT_EQ(charset_bf_is_letter(s.charset), s.letter) << s.charset;
}

TEST_F(RankedSpelling, BlacklistsProtectedCompoundsAndTheToolsOwnSteps) {
  make("cat\ncut\nnew\nyork\n", {{"SIMPLE_FREQ", "cat,1\ncut,2\n"}, {"VARIATIONS", "cta,kat\nyork,yorke\n"}});
  // These two classifiers are built with -with_match as well, which make does not pass.
  for (auto [name, entries] : {std::pair{"bl", "cat,1\nzzz,1\n"}, {"cp", "new/york,NYC:N.Y.\nzz/zz,1\n"}}) {
    put((std::string(name) + ".txt").c_str(), entries);
    result res = run(_classifier, {"_classifier", "-with_strings", "-with_match", "-f", std::string(name) + ".txt"},
                     nullptr, (std::string(name) + ".cl").c_str());
    ASSERT_EQ(res.rc, 0) << res.err;
  }
  put("pre.txt", "cta,cot\nzzz,z\n");
  rspeller* more = nullptr;
  ASSERT_EQ(protect([&] {
              // The line names files that make left behind, so the second speller shares the first
              // one's words, frequencies and variations; PREDEFINED points to the plain text file,
              // not to a built classifier.
              more = read_rspeller_config("xx:BLACKLISTED_SUGG=bl.cl,COMP_PREDEFINED=cp.cl,PREDEFINED=pre.txt,"
                                          "VARIATIONS=VARIATIONS.cl,SIMPLE_FREQ=SIMPLE_FREQ.cl,context.s",
                                          nullptr);
            }),
            0);
  ASSERT_NE(more, nullptr);
  track_orphan_thread();
  // The fixture takes over the new speller, and TearDown then frees that one; the first has to be
  // freed here.
  rm_rspeller(rs);
  rs = more;
  spell("cta");
  EXPECT_LT(find(0, "cat"), 0);   // blacklisted
  EXPECT_GE(find(0, "cut"), 0);
  EXPECT_EQ(find(0, "cot"), 0);   // the predefined correction, base 999
  EXPECT_LT(find(0, "kat"), 0);   // a variation supports compounds only
  spell("new york", 1);
  EXPECT_LT(find(0, "NYC  "), 0);  // protected compounds are the tool's
  spell("new york", 0);
  // The two blanks at the end match the joining of "NYC" with a second word that is a single
  // blank, so the replacement still covers both tokens of "new york".
  ASSERT_GE(find(0, "NYC  "), 0);
  EXPECT_GE(find(0, "N.Y.  "), 0);
  EXPECT_EQ(cell(r->cand_base, 0, find(0, "NYC  ")), 1000u);
  EXPECT_EQ(rspell_candidate_last(r, 0, find(0, "NYC  ")), 1u);
  // in the tool a word with predefined corrections gets no variations
  spell("cta", 0);
  EXPECT_EQ(find(0, "cot"), 0);
}

TEST_F(RankedSpelling, ToolBuildsAndSpells) {
  make("cat\ncut\ndog\n", {{"SIMPLE_FREQ", "cat,30\ndog,3\n"}, {"COMPOUND_FREQ", "dog,cat/_x;4\ncat,_x/dog;4\n"},
                           {"VARIATIONS", "x,y\nz,w\n"}});
  put("rs.config", "xx:SIMPLE_FREQ=SIMPLE_FREQ.cl,COMPOUND_FREQ=COMPOUND_FREQ.cl,VARIATIONS=VARIATIONS.cl,context.s\n");
  // The callback is compared after every run below, including those that fail, to check that the
  // tool leaves the process's error handling as it found it.
  p_error_fn before = p_error_callback();
  result b = run(_rspeller, {"_rspeller", "-build", "rs.config"}, nullptr, "speller.rs");
  ASSERT_EQ(b.rc, 0) << b.err;
  EXPECT_EQ(p_error_callback(), before);
  EXPECT_EQ(get("speller.rs").substr(0, 8), head(T_RSPELLER));
  // The empty line and the line of blanks have no tokens and should add nothing to the output.
  put("words", "Cta dgo\n\n  \n");
  result s = run(_rspeller, {"_rspeller", "-s", "speller.rs"}, "words", "out");
  ASSERT_EQ(s.rc, 0) << s.err;
  EXPECT_EQ(p_error_callback(), before);
  std::string out = get("out");
  // The candidate "cat" is listed as "Cat" because the input's first letter is a capital. The 15
  // characters run up to the blank after it, before the bar.
  EXPECT_EQ(out.substr(0, 15), "Cta [0-2]: Cat ") << out;
  EXPECT_NE(out.find("\ndgo [4-6]: dog |"), std::string::npos) << out;
  // Two line ends, one for each token with candidates.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2);

  struct {
    std::vector<std::string> args;
    int rc;
    std::string err;
  } cases[] = {
      {{"_rspeller", "-build"}, -302, "Insufficient number of arguments.\n"},
      {{"_rspeller", "-s"}, -302, "Insufficient number of arguments.\n"},
      {{"_rspeller"}, 0, ""},
      {{"_rspeller", "-x"}, 0, ""},
      {{"_rspeller", "-build", "missing.config"}, -302, "Pelmora Exception, Message=missing.config: cannot open file\n (0).\n"},
  };
  for (auto& c : cases) {
    // No option and an unknown option both end with 0 and no message; a missing argument or
    // configuration file gives -302 with text on the error stream.
    result x = run(_rspeller, c.args, nullptr, "out");
    EXPECT_EQ(x.rc, c.rc) << c.args.size();
    EXPECT_EQ(x.err, c.err);
    EXPECT_EQ(p_error_callback(), before);
  }
  result h = run(_rspeller, {"_rspeller", "-h"}, nullptr, "out");
  // The help text goes to the normal output, yet the return code is the same -302 as for an error.
  EXPECT_EQ(h.rc, -302);
  EXPECT_EQ(h.out, "_rspeller -s english.rs < some.wordlist\n_rspeller -build rspeller.config > english.rs\n");
}

}  // namespace
