// The rule-automaton tokenizer: rules and their types, the split type, the
// restart after a failed start, trailing context, compounds with tags,
// contractions, known types, the file form by version and damaged streams,
// the registry row, the flat copy; and the release of rule-tree nodes.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "at_dir_13.h"
#include "at_l13.h"
#include "aut_tokenizer.h"
#include "fs_frame.h"
#include "p_track.h"
#include "report_capture.h"
#include "rule_node.h"
#include "runtime_fixture.h"

namespace {

using tok = std::tuple<std::string, uint32_t, uint32_t, uint32_t>;  // text, start, end, type

// The fixture owns what the helpers make: from_rules and round_trip put their tokenizers into
// made_, and TearDown releases them with owner 0 before the base fixture goes. A test that
// releases a tokenizer itself must therefore keep it out of made_, as
// FlatCopyTokenizesAsTheOriginal does. The tests mostly compare the whole token list of a short
// text, so a wrong position, type or extra token shows at once.
class AutTokenizer : public Runtime {
 protected:
  void TearDown() override {
    for (tokenizer_o* t : made_) t->release(t, 0);
    Runtime::TearDown();
  }
  // The rules go through a real file because the reader takes a name. A refused configuration
  // gives nullptr and leaves nothing in made_; otherwise the class record built over the automaton
  // record is what the test gets.
  tokenizer_o* from_rules(const std::string& rules, bool lookahead = false) {
    put_file("rules.txt", rules);
    aut_tokenizer* a = lookahead ? read_aut_config_lookahead(nullptr, "rules.txt") : read_aut_config(nullptr, "rules.txt");
    if (a == nullptr) return nullptr;
    tokenizer_o* t = aut_tokenizer_over(a);
    made_.push_back(t);
    return t;
  }
  // Runs one text through a fresh state, first call and then next calls until nullptr. The ends
  // are inclusive: "ab" at the start of a text is 0 to 1. The ordinals are handed out apart, for
  // the tests that check them.
  static std::vector<tok> tokens(tokenizer_o* t, const std::string& text, std::vector<uint32_t>* ordinals = nullptr) {
    std::vector<tok> r;
    token_state* s = t->newTokenState(t);
    for (token_state* k = t->firstToken(t, s, text.c_str()); k != nullptr; k = t->nextToken(t, s, text.c_str())) {
      // The token is copied out here, before the next call works on the same state; the length is
      // passed because it, not a NUL byte, says where the text ends.
      r.emplace_back(std::string(k->text->text, k->text->length), k->char_start, k->char_end, k->token_type);
      if (ordinals) ordinals->push_back(k->word_start);
    }
    t->freeTokenState(t, s, 0);
    return r;
  }
  static std::string fixture(const char* name) {
    std::ifstream in(std::string(VQ_LING_TESTDATA) + "/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Writes the tokenizer's class form and reads it back through the registry.
  tokenizer_o* round_trip(tokenizer_o* t, std::string* bytes = nullptr) {
    vstream* out = p_fopen("tk.bin", "wb");
    t->write(t, out);
    end_cookie_fs(out);
    p_fclose(out);
    // The bytes are taken after the close, when the whole form has been written out.
    if (bytes) *bytes = file_text("tk.bin");
    vstream* in = p_fopen("tk.bin", "rb");
    tokenizer_o* r = read_tokenizer_o(in);
    end_cookie_fs(in);
    p_fclose(in);
    // A failed read is not recorded, so TearDown has no null pointer to call through.
    if (r != nullptr) made_.push_back(r);
    return r;
  }
  std::vector<tokenizer_o*> made_;
};

// In "ab12 cd" the digit ends the run of letters and starts a token of the other rule, while the
// blank fits no rule and is passed over, so "cd" starts at 5. Text that no rule matches, high
// bytes included, gives no token rather than an error.
TEST_F(AutTokenizer, RulesGiveLongestTypedTokens) {
  tokenizer_o* t = from_rules("[a-z]+,1\n[0-9]+,2\n");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(tokens(t, "ab12 cd"), (std::vector<tok>{{"ab", 0, 1, 1}, {"12", 2, 3, 2}, {"cd", 5, 6, 1}}));
  EXPECT_TRUE(tokens(t, "").empty());
  EXPECT_TRUE(tokens(t, "  ,; ").empty());
  EXPECT_TRUE(tokens(t, "\x80\xff\xc3").empty());
  // One token of 1048576 bytes: its length must not be cut, and its inclusive end is 1048575.
  std::string big(1 << 20, 'x');
  auto one = tokens(t, big);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(std::get<2>(one[0]), (uint32_t)big.size() - 1);
}

// A run matched by a rule of type 5 comes out byte by byte, so "..." gives three tokens, while the
// same rule with type 4 gives one from 0 to 2. In "aab" the match begun at 0 fails on the second
// a, and the search starts again at 1, where "ab" is found. The third rule file also holds a
// comment and an empty line, which are no rules.
TEST_F(AutTokenizer, SplitTypeAndRestart) {
  tokenizer_o* five = from_rules("[.]+,5\n");
  tokenizer_o* four = from_rules("[.]+,4\n");
  tokenizer_o* ab = from_rules("# one rule\n\nab,1\n");
  ASSERT_TRUE(five && four && ab);
  EXPECT_EQ(tokens(five, "..."), (std::vector<tok>{{".", 0, 0, 5}, {".", 1, 1, 5}, {".", 2, 2, 5}}));
  EXPECT_EQ(tokens(four, "..."), (std::vector<tok>{{"...", 0, 2, 4}}));
  EXPECT_EQ(tokens(ab, "aab"), (std::vector<tok>{{"ab", 1, 2, 1}}));
}

TEST_F(AutTokenizer, BufferLimitStopsTokens) {
  tokenizer_o* t = from_rules("[a-z]+,1\n");
  ASSERT_NE(t, nullptr);
  aut_tokenizer* a = (aut_tokenizer*)t->implementation;
  token_state* s = t->newTokenState(t);
  // The functions are called directly because the class slots take no limit. With limit 3 the
  // bytes 0 to 2 are visible, so the token ends at "abc" although the rule would match on.
  token_state* k = first_token_aut(s, a, "abcdef gh", 3);
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(std::string(k->text->text, k->text->length), "abc");
  // The rest of the word and "gh" lie past the limit, so the same limit gives no second token.
  EXPECT_EQ(next_token_aut(s, a, "abcdef gh", 3), nullptr);
  t->freeTokenState(t, s, 0);
}

TEST_F(AutTokenizer, TrailingContext) {
  // "ab" only before a digit: the digit is context, not part of the token.
  tokenizer_o* t = from_rules("ab,TRAIL,[0-9],3\n[a-z]+,1\n[0-9]+,2\n", true);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(((aut_tokenizer*)t->implementation)->lookahead, 1u);
  // The marker label, 4, is none of the types 1 to 3 that these rules use.
  EXPECT_EQ(((aut_tokenizer*)t->implementation)->marker_label, 4u);
  // At 0 the digit after "ab" satisfies the context, so the token has type 3 but ends at 1, and
  // the digit is read again as a token of its own at 2. At 4 no digit follows "ab", and the plain
  // letter rule takes "abc".
  EXPECT_EQ(tokens(t, "ab1 abc"), (std::vector<tok>{{"ab", 0, 1, 3}, {"1", 2, 2, 2}, {"abc", 4, 6, 1}}));
}

// Four refusals, each with nullptr and its own report: an unclosed bracket, a line without a type,
// a file with nothing but a comment and an empty line, and a missing file. The capture is read
// after each call because it is asked for the last report.
TEST_F(AutTokenizer, BadConfigurations) {
  ReportCapture capture;
  EXPECT_EQ(from_rules("[a-z+,1\n"), nullptr);
  EXPECT_EQ(capture.last(), "Failed to parse regular expression \"[a-z+\"\n");
  EXPECT_EQ(from_rules("[a-z]+\n"), nullptr);
  EXPECT_EQ(capture.last(), "Incorrect rule line: [a-z]+\n");
  EXPECT_EQ(from_rules("# nothing\n\n"), nullptr);
  EXPECT_EQ(capture.last(), "No rule in configuration rules.txt\n");
  EXPECT_EQ(read_aut_config(nullptr, "missing.txt"), nullptr);
  EXPECT_EQ(capture.last(), "missing.txt: cannot open configuration file\n");
}

// With a dictionary passed in, the mapping lines of the fixture fill it, here "a" with "alpha",
// and the same call still gives a tokenizer from the file.
TEST_F(AutTokenizer, MapLinesGoToTheDictionary) {
  put_file("rules.txt", fixture("aut_rules.txt"));
  sdic* map = init_sdic(100, 1);
  aut_tokenizer* a = read_aut_config(map, "rules.txt");
  ASSERT_NE(a, nullptr);
  dstr* v = init_dstr(10);
  ASSERT_NE(get_sdic_str(v, "a", map), P_NONE);
  EXPECT_STREQ(v->text, "alpha");
  rm_dstr(v);
  rm_sdic(map);
  // The bare record gets a class record around it so that TearDown can release it like the others.
  made_.push_back(aut_tokenizer_over(a));
}

TEST_F(AutTokenizer, Contractions) {
  tokenizer_o* t = from_rules("[a-z']+,1\n");
  ASSERT_NE(t, nullptr);
  aut_tokenizer* a = (aut_tokenizer*)t->implementation;
  put_file("contr.txt", fixture("aut_contractions.txt"));
  // A missing file answers 0, and a layer can still be added afterwards.
  EXPECT_EQ(add_contractions_aut_tokenizer(a, "none.txt"), 0u);
  ASSERT_EQ(add_contractions_aut_tokenizer(a, "contr.txt"), 1u);
  std::vector<uint32_t> ords;
  auto r = tokens(t, "they said don't go", &ords);
  ASSERT_EQ(r.size(), 5u);
  // "don't" covers the bytes 10 to 14. The first part is "do" from 10 to 12 and the second "not"
  // from 12 to 14, so the two ranges share byte 12. The text of a part is its stored name, not a
  // slice of the input: "not" does not occur there.
  EXPECT_EQ(r[2], tok("do", 10, 12, 1));
  EXPECT_EQ(std::get<0>(r[3]), "not");
  EXPECT_EQ(std::get<1>(r[3]), 12u);
  EXPECT_EQ(std::get<2>(r[3]), 14u);
  // The parts count as words of their own, so their ordinals follow one another.
  EXPECT_EQ(ords[3], ords[2] + 1);
  EXPECT_EQ(r[4], tok("go", 16, 17, 1));
  // The layer survives the file form.
  tokenizer_o* back = round_trip(t);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(tokens(back, "they said don't go"), r);
  // The part names are a dictionary alphabet; a file whose names are a
  // string-dictionary alphabet, as older builds wrote them, reads back and
  // splits alike.
  ASSERT_EQ(a->part_alphabet->type_id, (uint32_t)ALP_DIC_D143);
  sdic* names = init_sdic(100, 0);
  add_sdic_table(names);
  alph_o* older = init_alph_o_sdic(names);
  dstr* name = init_dstr(20);
  // Rewrites the labels for the other alphabet: the name behind the old number is fetched and its
  // number in the new alphabet stored in the same place. The labels and the alphabet must change
  // together, or the parts would get wrong names.
  for (uint32_t i = 0; i < a->part_total; i++) {
    a->part_alphabet->ops.getStr(a->part_alphabet, name, a->part_label[i]);
    a->part_label[i] = older->ops.getNum(older, name->text);
  }
  rm_dstr(name);
  // Released after the loop, which still reads the names from it.
  a->part_alphabet->ops.release(a->part_alphabet, 0);
  a->part_alphabet = older;
  std::string old_bytes;
  tokenizer_o* old = round_trip(t, &old_bytes);
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(((aut_tokenizer*)old->implementation)->part_alphabet->type_id, (uint32_t)ALP_SDIC);
  EXPECT_EQ(tokens(old, "they said don't go"), r);
}

TEST_F(AutTokenizer, KnownTypesCutTokens) {
  tokenizer_o* t = from_rules("[a-z-]+,1\n");
  ASSERT_NE(t, nullptr);
  aut_tokenizer* a = (aut_tokenizer*)t->implementation;
  put_file("known.txt", fixture("aut_known_types.txt"));
  ASSERT_EQ(add_known_types_aut_tokenizer(a, "known.txt"), 1u);
  // The rule alone would take "ab-cd" as one token, since its set holds the hyphen. The known
  // sequence cuts it at 2 and gives the hyphen its own type 9.
  EXPECT_EQ(tokens(t, "ab-cd"), (std::vector<tok>{{"ab", 0, 1, 1}, {"-", 2, 2, 9}, {"cd", 3, 4, 1}}));
  EXPECT_EQ(add_known_types_aut_tokenizer(a, "none.txt"), 0u);
  ReportCapture capture;
  put_file("bad.txt", "\\x2d-,9\n");
  EXPECT_EQ(add_known_types_aut_tokenizer(a, "bad.txt"), 0u);
  EXPECT_EQ(capture.last(), "Failed to parse byte sequence \"\\x2d-,9\"\n");
  // A file that fails to parse must not damage the layer already in place, so the text is still
  // cut into three.
  EXPECT_EQ(tokens(t, "ab-cd").size(), 3u);  // the former layer stays
}

TEST_F(AutTokenizer, CompoundsWithTags) {
  tokenizer_o* t = from_rules("[A-Za-z]+,1\n");
  ASSERT_NE(t, nullptr);
  aut_tokenizer* a = (aut_tokenizer*)t->implementation;
  // One line gives the text of the compound, its type and its tag. The rule does not match a
  // blank, so a token with a blank inside can come from this layer alone.
  put_file("comp.txt", "New York:7:CITY\n");
  EXPECT_EQ(add_compounds_aut_tokenizer(a, "none.txt"), 0u);
  ASSERT_EQ(add_compounds_aut_tokenizer(a, "comp.txt"), 1u);
  token_state* s = t->newTokenState(t);
  const char* text = "New York is";
  token_state* k = t->firstToken(t, s, text);
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(std::string(k->text->text, k->text->length), "New York");
  EXPECT_EQ(k->char_start, 0u);
  EXPECT_EQ(k->char_end, 7u);
  EXPECT_EQ(k->token_type, 7u);
  // The tag text is ":CITY" with a NUL byte after it and one more to close the list, 7 bytes. The
  // expected string gets its length explicitly because a plain literal would end at the first NUL.
  EXPECT_EQ(std::string(k->tag->text, k->tag->length), std::string(":CITY\0\0", 7));
  EXPECT_EQ(k->tag_number_count, 1u);
  // The search goes on behind the whole compound: "York" must not come again.
  k = t->nextToken(t, s, text);
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(std::string(k->text->text, k->text->length), "is");
  EXPECT_EQ(t->nextToken(t, s, text), nullptr);
  t->freeTokenState(t, s, 0);
  std::vector<uint32_t> ords;
  // "New" starts the compound but "Jersey" does not complete it, so both words come back as
  // ordinary tokens with nothing lost.
  auto r = tokens(t, "New Jersey", &ords);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0], tok("New", 0, 2, 1));
  EXPECT_EQ(r[1], tok("Jersey", 4, 9, 1));
}

std::vector<std::string> described(tokenizer_o* t, const std::string& text);

// The version-3 form keeps the compounds and their types but no tag runs:
// read back, a compound carries tag number 0, and the record it gives
// writes the old form again.
TEST_F(AutTokenizer, Version3CompoundsCarryTagZero) {
  tokenizer_o* t = from_rules("[A-Za-z]+,1\n");
  ASSERT_NE(t, nullptr);
  put_file("comp.txt", "New York:7:CITY\nLos Angeles:8:TOWN\n");
  ASSERT_EQ(add_compounds_aut_tokenizer((aut_tokenizer*)t->implementation, "comp.txt"), 1u);
  uint32_t saved = compatibility_date;
  // The date is a global that the writer looks at. It stays set for both round trips, so the
  // record read back is also written in the old form.
  compatibility_date = 20080403;
  std::string bytes;
  tokenizer_o* v3 = round_trip(t, &bytes);
  uint32_t version = 0;
  // Two type words come first, so the version is the third word, at byte 8.
  memcpy(&version, bytes.data() + 8, 4);
  EXPECT_EQ(version, 3u);
  ASSERT_NE(v3, nullptr);
  tokenizer_o* again = round_trip(v3);
  compatibility_date = saved;
  ASSERT_NE(again, nullptr);
  // Los Angeles keeps its type 8, and its tag is tag number 0, not :TOWN.
  static const char la[] = "Los Angeles 3-13 w3 t8 [:CITY\0\0]";
  for (tokenizer_o* k : {v3, again})
    EXPECT_EQ(described(k, "in Los Angeles"), (std::vector<std::string>{"in 0-1 w0 t1 []", std::string(la, sizeof la - 1)}));
}

TEST_F(AutTokenizer, CompoundFixtureKeepsEveryTag) {
  tokenizer_o* t = from_rules("[A-Za-z]+,1\n");
  ASSERT_NE(t, nullptr);
  aut_tokenizer* a = (aut_tokenizer*)t->implementation;
  put_file("comp.txt", fixture("aut_compounds.txt"));
  ASSERT_EQ(add_compounds_aut_tokenizer(a, "comp.txt"), 1u);
  EXPECT_EQ(a->compound_count, 2u);
  EXPECT_EQ(a->tag_count, 2u);
  // The 5 entries are 3 tag numbers and 2 end marks: "New York" has two tags, the other compound
  // one.
  EXPECT_EQ(a->tag_entry_count, 5u);  // two runs with their ends
  tokenizer_o* back = round_trip(t);
  ASSERT_NE(back, nullptr);
  token_state* s = back->newTokenState(back);
  token_state* k = back->firstToken(back, s, "New York");
  ASSERT_NE(k, nullptr);
  // Two tags are joined in one text, each with its NUL, and a last NUL closes it: 6 + 7 + 1 = 14
  // bytes.
  EXPECT_EQ(std::string(k->tag->text, k->tag->length), std::string(":CITY\0:STATE\0\0", 14));
  EXPECT_EQ(k->tag_number_count, 2u);
  back->freeTokenState(back, s, 0);
}

TEST_F(AutTokenizer, VersionsFollowTheCompatibilityDate) {
  tokenizer_o* t = from_rules("[a-z]+,1\n");
  ASSERT_NE(t, nullptr);
  std::string bytes;
  uint32_t saved = compatibility_date;
  compatibility_date = 20081001;
  tokenizer_o* v5 = round_trip(t, &bytes);
  compatibility_date = saved;
  uint32_t w[3];
  memcpy(w, bytes.data(), 12);
  EXPECT_EQ(w[0], TKZ_RULE_AUT);
  EXPECT_EQ(w[1], TKZ_RULE_AUT);
  EXPECT_EQ(w[2], 5u);
  ASSERT_NE(v5, nullptr);
  EXPECT_EQ(tokens(v5, "ab cd").size(), 2u);
  // With the former date back in place, the same tokenizer is written as version 7 again.
  round_trip(t, &bytes);
  memcpy(w, bytes.data(), 12);
  EXPECT_EQ(w[2], 7u);
  // Several pairs stand on both sides of a change, which shows that the date itself belongs to the
  // newer form: 20090209 still gives 6, 20090210 gives 7.
  const std::vector<std::pair<uint32_t, uint32_t>> dates = {{20090210, 7}, {20090209, 6}, {20081210, 6}, {20081209, 5},
                                                            {20080929, 5}, {20080925, 4}, {20080403, 3}, {20050120, 2},
                                                            {20050119, 1}};
  for (auto& [d, v] : dates) EXPECT_EQ(aut_tokenizer_version(d), v) << d;
}

TEST_F(AutTokenizer, UnknownVersionsAndDamagedStreams) {
  ReportCapture capture;
  // 0 and 8 lie just outside the versions 1 to 7. The type words are right, so it is the version
  // check that refuses the stream.
  for (uint32_t v : {0u, 8u}) {
    uint32_t words[4] = {TKZ_RULE_AUT, TKZ_RULE_AUT, v, 0};
    put_file("v.bin", std::string((const char*)words, sizeof words));
    vstream* in = p_fopen("v.bin", "rb");
    EXPECT_EQ(read_tokenizer_o(in), nullptr);
    p_fclose(in);
    EXPECT_EQ(capture.last().substr(0, 15), "[aut_tokenizer,");
    EXPECT_NE(capture.last().find("read_aut_tokenizer] error 0.\nUnknown input version.\n"), std::string::npos);
  }
  tokenizer_o* t = from_rules("[a-z]+,1\n");
  ASSERT_NE(t, nullptr);
  std::string bytes;
  round_trip(t, &bytes);
  // The first cut leaves the two type words and the version, the second ends in the middle, the
  // third lacks the last word. No result is demanded; a reader that does return a tokenizer has it
  // released on the spot.
  for (size_t cut : {size_t(12), bytes.size() / 2, bytes.size() - 4}) {
    put_file("cut.bin", bytes.substr(0, cut));
    // A stored automaton cut short ends its reader through the tool's guard.
    p_protected_call(
        [](void*) -> int {
          vstream* in = p_fopen("cut.bin", "rb");
          tokenizer_o* r = read_tokenizer_o(in);
          p_fclose(in);
          if (r != nullptr) r->release(r, 0);
          return 0;
        },
        nullptr);
  }
}

// Every token with its positions, ordinal, type and tag bytes.
std::vector<std::string> described(tokenizer_o* t, const std::string& text) {
  std::vector<std::string> r;
  token_state* s = t->newTokenState(t);
  for (token_state* k = t->firstToken(t, s, text.c_str()); k != nullptr; k = t->nextToken(t, s, text.c_str())) {
    std::string d = std::string(k->text->text, k->text->length) + " " + std::to_string(k->char_start) + "-" +
                    std::to_string(k->char_end) + " w" + std::to_string(k->word_start) + " t" +
                    std::to_string(k->token_type);
    // A state without a tag text adds nothing, while an empty tag text shows as "[]", so the two
    // can be told apart.
    if (k->tag != nullptr) d += " [" + std::string(k->tag->text, k->tag->length) + "]";
    r.push_back(d);
  }
  t->freeTokenState(t, s, 0);
  return r;
}

// The flat copy is one block that tokenizes exactly as the original, also
// once the original is gone; its release leaves the block alone.
TEST_F(AutTokenizer, FlatCopyTokenizesAsTheOriginal) {
  // The added rule takes words with an apostrophe whole, which the contraction layer needs to find
  // "don't".
  put_file("rules.txt", fixture("aut_rules.txt") + "[a-z']+,1\n");
  aut_tokenizer* a = read_aut_config(nullptr, "rules.txt");
  ASSERT_NE(a, nullptr);
  tokenizer_o* t = aut_tokenizer_over(a);
  // A main automaton without a flat form gives no copy.
  std::vector<uint64_t> none((t->memSize(t) + 7) / 8 + 1);
  EXPECT_EQ(t->flatten(t, none.data()), 0u);
  // As the tool stores it: the main automaton compressed, then the layers.
  FSOBJECT* d = at_dir_13_to_fso(atl13_to_at_dir_13((AT_L13*)a->main->storage, 0, 1));
  d->ref_count++;
  a->main->release(a->main, 0);
  a->main = d;
  put_file("comp.txt", fixture("aut_compounds.txt"));
  put_file("contr.txt", fixture("aut_contractions.txt"));
  put_file("known.txt", fixture("aut_known_types.txt"));
  ASSERT_EQ(add_compounds_aut_tokenizer(a, "comp.txt"), 1u);
  ASSERT_EQ(add_contractions_aut_tokenizer(a, "contr.txt"), 1u);
  ASSERT_EQ(add_known_types_aut_tokenizer(a, "known.txt"), 1u);
  const std::vector<std::string> texts = {
      "They said New York, not Los Angeles... don't go; can't stay", "ab-cd 42 x.y New Jersey", "", "  ,;"};
  std::vector<std::vector<std::string>> expected;
  for (const std::string& text : texts) expected.push_back(described(t, text));
  // The layers are at work: a compound with its tags, contraction parts.
  auto has = [&](const std::string& start, const std::string& part) {
    for (const std::string& d : expected[0])
      if (d.compare(0, start.size(), start) == 0 && d.find(part) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(has("New York 10-17 ", std::string(":CITY\0:STATE\0\0", 14))) << ::testing::PrintToString(expected[0]);
  // The plain word "not" stands at 20 in this text. The one at 41 to 43 can only be the second
  // part of "don't", which starts at 39.
  EXPECT_TRUE(has("not 41-43 ", " t1 ")) << ::testing::PrintToString(expected[0]);

  uint64_t size = t->memSize(t);
  std::vector<uint64_t> block(size / 8 + 1);
  uint64_t used = t->flatten(t, block.data());
  ASSERT_GT(used, 0u);
  EXPECT_LE(used, size);
  // The class record takes the first 160 bytes of the block, the automaton record and its parts
  // the rest.
  EXPECT_EQ(size, size_aut_tokenizer_buff(a) + 160);
  // The original goes before the copy is used, so the copy has to work without it.
  t->release(t, 0);
  tokenizer_o* flat = (tokenizer_o*)block.data();
  aut_tokenizer* fa = (aut_tokenizer*)flat->implementation;
  const char* lo = (const char*)block.data();
  // These references must point into the used part of the block; one that still led to the
  // original would fail here.
  for (const void* p : {(const void*)fa, (const void*)fa->main, (const void*)fa->compounds,
                        (const void*)fa->compound_tags, (const void*)fa->tag_names, (const void*)fa->contractions,
                        (const void*)fa->part_label, (const void*)fa->part_alphabet,
                        (const void*)fa->part_alphabet->data, (const void*)fa->known_types}) {
    EXPECT_GE((const char*)p, lo);
    EXPECT_LT((const char*)p, lo + used);
  }
  for (size_t i = 0; i < texts.size(); i++) EXPECT_EQ(described(flat, texts[i]), expected[i]) << texts[i];
  flat->release(flat, 0);
  // The release left the block alone, so the copy still gives the same tokens.
  EXPECT_EQ(described(flat, texts[0]), expected[0]);
}

TEST_F(AutTokenizer, RuleNodeReleasedOnceForItsOwner) {
  rule_node* child = (rule_node*)p_calloc(sizeof(rule_node));
  // Node, child and tokenizer all get owner 7, since a release counts only when it names the right
  // owner; the pair behind the default tokenizer checks this too.
  child->owner = 7;
  child->values = (uint32_t*)p_calloc(16);
  rule_node* n = (rule_node*)p_calloc(sizeof(rule_node));
  n->owner = 7;
  n->ref_count = 2;
  n->tokenizer = init_default_tokenizer_o();
  n->tokenizer->owner = 7;
  n->child_count = 1;
  n->children = (rule_node**)p_calloc(sizeof(rule_node*));
  n->children[0] = child;
  rm_rule_node(n, 3);  // another owner: nothing
  EXPECT_EQ(n->ref_count, 2u);
  rm_rule_node(n, 7);
  EXPECT_EQ(n->ref_count, 1u);
  rm_rule_node(n, 7);  // everything goes; the sanitizers check nothing leaks twice
  rm_rule_node(nullptr, 0);
}

}  // namespace
