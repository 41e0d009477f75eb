// The grammar tokenizer: dashes, numbers, punctuation and sentence ends,
// dotted and listed abbreviations, web addresses, contractions by language,
// glued dashes and case classes; the byte limit; the settings with their
// three automaton kinds and their refusals; the file form by version and
// damaged streams; the registry, the limited listing and the tool's modes.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fs_frame.h"
#include "gram_tokenizer.h"
#include "report_capture.h"
#include "tools_fixture.h"

namespace {

// Turns settings text into a grammar tokenizer, runs it over short texts and flattens the tokens
// into one string, so that a test can compare a whole listing with a literal. Tokenizers built or
// loaded through the helpers go into one list, which is released before the base fixture is torn
// down. The tests then follow the same tokenizer through its other routes: byte limits, the
// written file and its damaged copies, the registry by name, and the command-line tool. Inputs and
// outputs are small files written by the tests themselves, so a later put under the same name
// replaces the earlier one.
class GramTokenizer : public Tools {
 protected:
  // The base set-up runs first because put and make_dic come from it. The abbreviation list is
  // compiled to an automaton here, before a test parses settings that need it.
  void SetUp() override {
    Tools::SetUp();
    put("gram_case.txt", fixture("gram_case.txt"));
    make_dic("gram_abbrev.bin", fixture("gram_abbrev.txt"));
    put("gram_settings.txt", fixture("gram_settings.txt"));
  }
  // Reverse order of SetUp: the tokenizers are released while the base fixture still stands.
  void TearDown() override {
    release_all();
    Tools::TearDown();
  }
  // A tool run frees what the thread holds: tokenizers go before it.
  void release_all() {
    for (tokenizer_o* t : made_) t->release(t, 0);
    // Emptying the list lets a test call release_all itself. TearDown calls it again and would
    // otherwise release the same pointers twice.
    made_.clear();
  }
  static std::string fixture(const char* name) {
    std::ifstream in(std::string(VQ_LING_TESTDATA) + "/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // The fixture's settings with extra lines after them (a later line wins).
  tokenizer_o* from_settings(const std::string& extra = "") {
    // The settings always go to the same file name, and the tokenizer is complete once the parse
    // returns, so a second call in one test can overwrite the file.
    put("settings.txt", fixture("gram_settings.txt") + extra);
    vstream* vs = p_fopen("settings.txt", "r");
    gram_tokenizer* g = parse_gram_config(vs);
    p_fclose(vs);
    if (g == nullptr) return nullptr;
    return keep(gram_tokenizer_over(g));
  }
  tokenizer_o* keep(tokenizer_o* t) {
    // Null passes through unrecorded, so a load that is expected to fail can be wrapped in keep as
    // well, and release_all can dereference its entries without a check.
    if (t != nullptr) made_.push_back(t);
    return t;
  }
  static gram_tokenizer* impl(tokenizer_o* t) { return (gram_tokenizer*)t->implementation; }

  // Each token as text|case_class, with ! for a sentence end, #8 for a web
  // address and ~ for a glued dash; tokens joined by blanks.
  static std::string describe(const token_state* k) {
    std::string d = std::string(k->text->text, k->text->length) + "|" + std::to_string(k->case_class);
    if (k->sentence_end) d += "!";
    // Type 1 is left unprinted, so an expected token without # also asserts that its type is 1.
    if (k->token_type != 1) d += "#" + std::to_string(k->token_type);
    if (k->dash_flag) d += "~";
    return d;
  }
  // Limit 0 means no limit and goes through the tokenizer's own firstToken and nextToken. Another
  // value goes through the _buff pair, which stops at that many bytes. Both routes end on null, so
  // an empty text gives an empty string.
  static std::string tokens(tokenizer_o* t, const std::string& text, uint32_t limit = 0) {
    std::string r;
    token_state* s = t->newTokenState(t);
    const char* x = text.c_str();
    token_state* k = limit ? first_token_buff(t, s, x, limit) : t->firstToken(t, s, x);
    while (k != nullptr) {
      // The token is copied into the result before the next search is made with the same state s.
      r += (r.empty() ? "" : " ") + describe(k);
      k = limit ? next_token_buff(t, s, x, limit) : t->nextToken(t, s, x);
    }
    t->freeTokenState(t, s, 0);
    return r;
  }
  // The tokenizer written as a tokenizer file and loaded back.
  tokenizer_o* round_trip(tokenizer_o* t, std::string* bytes = nullptr) {
    vstream* out = p_fopen("gram.bin", "wb");
    write_tokenizer_file_o(out, t);
    end_cookie_fs(out);
    p_fclose(out);
    // The bytes are read after the stream is closed and before this helper can run again, since
    // each call rewrites gram.bin.
    if (bytes) *bytes = get("gram.bin");
    return keep(load_tokenizer_o("gram.bin"));
  }

  std::vector<tokenizer_o*> made_;
};

TEST_F(GramTokenizer, TokensOfTheSettingsClasses) {
  tokenizer_o* t = from_settings();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->type_id, TKZ_GRAMMAR);
  EXPECT_EQ(impl(t)->language, 2u);
  // Neighbouring cases show where a rule stops. In "3,000.50" the comma stands between digits and
  // stays inside the number, but "3,x" splits into three tokens. "Mr." keeps its full stop as a
  // listed abbreviation, while the three dots after "Wait" form one token that ends a sentence.
  // The case classes seen are 0 for NASA, 1 for Smith, 2 for dog, 3 for numbers and 5 for
  // punctuation.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Mr. Smith's dog", "Mr.|1 Smith|1 's|5 dog|2"},
      {"U.S.A. now", "U.S.A.|2 now|2"},
      {"www.example.com", "www.example.com|2"},
      {"3,000.50 x", "3,000.50|3 x|2"},
      {"'90s 1/2 3,x", "'90|3 s|2 1/2|3 3|3 ,|5 x|2"},
      {"Wait... Go!", "Wait|1 ...|5! Go|1 !|5!"},
      {"Why? So", "Why|1 ?|5! So|1"},
      {"http://abc.de/fg?h=ij_k#l more", "http://abc.de/fg?h=ij_k#l|2#8 more|2"},
      {"wwwx", "wwwx|2#8"},
      {"w/o NASA", "w/|2 o|2 NASA|0"},
      {"don't can't", "don't|2 can't|2"},
      {"we'll they're I'VE", "we'll|2 they're|2 I'VE|2"},
      {"Smith'S Mrs", "Smith|1 'S|5 Mrs|1"},
      {"--x - y", "--|5 x|2 -|5 y|2"},
      {"well-known", "well|2 -|5 known|2"},
      {"a2b/c d", "a2b/c|2 d|2"},
      {"(ok); |", "(|5 ok|2 )|5 ;|5 ||5"},
      {"", ""},
      {"  \t@@ ", ""},
      {"\xC3\xA9t\xC3\xA9", "t|2"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(tokens(t, text), expected) << text;

  // A megabyte without a separator is one token; bytes 128-255 are no class.
  std::string high;
  for (int b = 128; b < 256; b++) high += (char)b;
  EXPECT_EQ(tokens(t, high + high), "");
  std::string big(1 << 20, 'x');
  token_state* s = t->newTokenState(t);
  token_state* k = t->firstToken(t, s, big.c_str());
  ASSERT_NE(k, nullptr);
  // char_end is the index of the last byte, not one past it: 1048576 bytes end at 1048575.
  EXPECT_EQ(k->char_end, big.size() - 1);
  EXPECT_EQ(t->nextToken(t, s, big.c_str()), nullptr);
  t->freeTokenState(t, s, 0);
}

TEST_F(GramTokenizer, PositionsOrdinalsAndCounter) {
  tokenizer_o* t = from_settings();
  ASSERT_NE(t, nullptr);
  token_state* s = t->newTokenState(t);
  const char* text = "Mr. Smith's dog";
  std::vector<std::vector<uint32_t>> seen;
  for (token_state* k = t->firstToken(t, s, text); k != nullptr; k = t->nextToken(t, s, text))
    seen.push_back({k->char_start, k->char_end, k->word_start, k->word_end, k->token_count});
  t->freeTokenState(t, s, 0);
  // The columns are first byte, last byte, first word, last word and counter. Smith covers bytes 4
  // to 8, and 's follows at 9 to 10 with no blank between, yet takes a word ordinal of its own.
  // Ordinals and counter both start at 0.
  const std::vector<std::vector<uint32_t>> expected = {
      {0, 2, 0, 0, 0}, {4, 8, 1, 1, 1}, {9, 10, 2, 2, 2}, {12, 14, 3, 3, 3}};
  EXPECT_EQ(seen, expected);
}

TEST_F(GramTokenizer, LanguageAndGluedDashes) {
  // The added line overrides the fixture's language. Outside English and Spanish the apostrophe is
  // plain punctuation, so don't falls into three tokens.
  tokenizer_o* none = from_settings("LANGUAGE=FRENCH\n");
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(tokens(none, "don't"), "don|2 '|5 t|2");
  tokenizer_o* spanish = from_settings("LANGUAGE=SPANISH\n");
  ASSERT_NE(spanish, nullptr);
  EXPECT_EQ(tokens(spanish, "don't"), "don't|2");
  tokenizer_o* glued = from_settings();
  // The flag is set directly on the implementation after parsing. A dash is glued only with a word
  // byte on both sides, and a digit counts, as in x-2; the dashes in "y-" and "-z" remain tokens.
  impl(glued)->glue_dashes = 1;
  EXPECT_EQ(tokens(glued, "well-known x-2 y- -z"), "well-known|2~ x-2|2~ y|2 -|5 -|5 z|2");
}

// A dotted abbreviation that would run past the byte limit ends at it, and
// no other token reads past it either.
TEST_F(GramTokenizer, TokensEndAtTheByteLimit) {
  tokenizer_o* t = from_settings();
  ASSERT_NE(t, nullptr);
  // A cut can change the kind of token as well as its length. With 3 bytes "U.S" is still a dotted
  // abbreviation, but with 2 only "U." is visible, so U becomes a class 0 word and the dot ends a
  // sentence. Likewise "don'" has no letter after the apostrophe and is no contraction.
  const std::vector<std::tuple<std::string, uint32_t, std::string>> cases = {
      {"U.S.A. now", 3, "U.S|2"},
      {"U.S.A. now", 2, "U|0 .|5!"},
      {"3,000.50 x", 4, "3,00|3"},
      {"http://abc.de x", 9, "http://ab|2#8"},
      {"Wait... Go!", 6, "Wait|1 ..|5!"},
      {"don't", 4, "don|2 '|5"},
      {"Mr. Smith", 2, "Mr|1"},
      {"---", 2, "--|5"},
  };
  for (const auto& [text, limit, expected] : cases) EXPECT_EQ(tokens(t, text, limit), expected) << text << " " << limit;
}

TEST_F(GramTokenizer, AbbreviationFilesOfEachKind) {
  make_dir("abbrev_dir.bin", fixture("gram_abbrev.txt"));
  // The third form is converted from the first, so all three automata hold the same list and must
  // give the same tokens.
  result generic = run(_trst, {"_trst", "-to_fso"}, "gram_abbrev.bin", "abbrev_fso.bin");
  ASSERT_EQ(generic.rc, 0) << generic.err;
  for (const char* name : {"gram_abbrev.bin", "abbrev_dir.bin", "abbrev_fso.bin"}) {
    tokenizer_o* t = from_settings(std::string("ABREV=") + name + "\n");
    ASSERT_NE(t, nullptr) << name;
    // "Mrs." is the counter-example: it is not matched as an abbreviation, so its full stop splits
    // off and ends a sentence.
    EXPECT_EQ(tokens(t, "Dr. Mr. Mrs."), "Dr.|1 Mr.|1 Mrs|1 .|5!") << name;
  }
}

TEST_F(GramTokenizer, SettingsThatAreRefused) {
  ReportCapture capture;
  const std::string prefix = "[gram_tokenizer,";
  // The length is given because the bytes contain zeros, at which a plain C string would end.
  put("junk.bin", std::string("\x6a\x00\x00\x00\x07\x00\x00\x00", 8));
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"ABREV=nowhere.bin\n", "I can't open nowhere.bin.\n", "nowhere.bin"},
      {"ABREV=junk.bin\n", "Unknown file type in junk.bin.\n", "junk.bin"},
      {"CASE_SEMANTIC=nowhere.txt\n", "I can't open nowhere.txt.\n", "nowhere.txt"},
  };
  for (const auto& [settings, message, name] : cases) {
    capture.clear();
    // Written without the fixture's settings, which would supply a working automaton and case
    // object and hide the failure.
    put("settings.txt", "ALPHABETIC=[a-z]\n" + settings);
    vstream* vs = p_fopen("settings.txt", "r");
    EXPECT_EQ(parse_gram_config(vs), nullptr) << settings;
    p_fclose(vs);
    // Two reports are expected in order: first the file that could not be used, then the closing
    // one that names the missing settings.
    ASSERT_EQ(capture.count(), 2u) << settings;
    EXPECT_EQ(capture.reports()[0].first, 0u);
    EXPECT_EQ(capture.reports()[0].second.substr(0, prefix.size()), prefix);
    EXPECT_NE(capture.reports()[0].second.find("read_gram_tokenizer] error 0.\n" + message), std::string::npos)
        << capture.reports()[0].second;
    EXPECT_NE(capture.last().find("The grammar tokenizer needs ABREV= and CASE_SEMANTIC=\n"), std::string::npos);
  }
  // Both present: a later ABREV= replaces the earlier automaton.
  EXPECT_NE(from_settings("ABREV=gram_abbrev.bin\n"), nullptr);
}

TEST_F(GramTokenizer, FileFormByVersion) {
  tokenizer_o* t = from_settings();
  ASSERT_NE(t, nullptr);
  // Set to 1 so that the file has a value to carry, and so that the version 1 file below can be
  // seen to lose it.
  impl(t)->glue_dashes = 1;
  std::string v2;
  tokenizer_o* back = round_trip(t, &v2);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->type_id, TKZ_GRAMMAR);
  EXPECT_EQ(word(v2, 2), TKZ_GRAMMAR);
  EXPECT_EQ(word(v2, 3), TKZ_GRAMMAR);
  // Word 4 is the version; words 2 and 3 both hold the class type.
  EXPECT_EQ(word(v2, 4), 2u);
  EXPECT_EQ(impl(back)->glue_dashes, 1u);
  EXPECT_EQ(impl(back)->language, 2u);
  EXPECT_NE(back->getCaseSemantic(back), nullptr);
  const std::string text = "Mr. Smith's well-known U.S.A. site http://a.b/c?d=e costs 3,000.50!";
  EXPECT_EQ(tokens(back, text), tokens(t, text));

  // The change falls between 20040304 and 20040305, so both sides are checked. Date 0 sets no
  // compatibility and gives the current version.
  const std::vector<std::pair<uint32_t, uint32_t>> dates = {{20040304, 1}, {20040305, 2}, {20040101, 1}, {0, 2}};
  for (const auto& [date, version] : dates) EXPECT_EQ(gram_tokenizer_version(date), version) << date;
  compatibility_date = 20040304;
  std::string v1;
  tokenizer_o* old = round_trip(t, &v1);
  // Reset before the assertion, because a failing ASSERT_NE leaves the test at once and would
  // leave the global date set for later tests.
  compatibility_date = 0;
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(word(v1, 4), 1u);
  EXPECT_EQ(impl(old)->glue_dashes, 0u);  // version 1 has no glue_dashes
  EXPECT_EQ(tokens(old, "well-known"), "well|2 -|5 known|2");
}

TEST_F(GramTokenizer, DamagedStreams) {
  tokenizer_o* t = from_settings();
  ASSERT_NE(t, nullptr);
  std::string bytes;
  ASSERT_NE(round_trip(t, &bytes), nullptr);
  ReportCapture capture;
  auto load = [&](const std::string& b) {
    put("damaged.bin", b);
    return keep(load_tokenizer_o("damaged.bin"));
  };
  std::string v3 = bytes;
  // Byte 16 is the low byte of word 4, the version, so 2 becomes 3 and the rest of the file is
  // unchanged.
  v3[16] = 3;
  EXPECT_EQ(load(v3), nullptr);
  EXPECT_EQ(capture.last().substr(0, 16), "[gram_tokenizer,");
  EXPECT_NE(capture.last().find("read_gram_tokenizer] error 0.\nUnknown input version.\n"), std::string::npos);
  // Without the abbreviations automaton: the header, the tables, 100000000.
  capture.clear();
  const std::string none("\x00\xe1\xf5\x05", 4);
  // 20 bytes are the five header words and 768 the three tables of 256. The two markers stand in
  // the places of the automaton and the case object, and the last 8 bytes are kept so that the
  // stream still ends normally.
  std::string bare = bytes.substr(0, 20 + 768) + none + none + bytes.substr(bytes.size() - 8);
  EXPECT_EQ(load(bare), nullptr);
  EXPECT_NE(capture.last().find("The grammar tokenizer needs ABREV= and CASE_SEMANTIC=\n"), std::string::npos);
  // Cut anywhere: nothing comes back, and nothing is read past the end.
  for (size_t n : {size_t(12), size_t(20), size_t(300), size_t(20 + 768), bytes.size() - 9, bytes.size() - 1})
    EXPECT_EQ(load(bytes.substr(0, n)), nullptr) << n;
}

TEST_F(GramTokenizer, RegistryListingsAndSentences) {
  ReportCapture capture;
  put("sentences.txt", "One. Two\n");
  tokenizer_o* g = keep(tokenizer_from_spec_o("GRAM=gram_settings.txt"));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->type_id, TKZ_GRAMMAR);
  vstream* in = p_fopen("sentences.txt", "r");
  vstream* out = p_fopen("sentences.out", "w");
  print_sentences_tokenizer_o(out, in, g);
  p_fclose(in);
  p_fclose(out);
  // "Two" has no closing punctuation, so it is not written.
  EXPECT_EQ(get("sentences.out"), "One.\n");
  // A full stop at the start of the rest ends no sentence.
  put("sentences.txt", ". Two.\n");
  in = p_fopen("sentences.txt", "r");
  out = p_fopen("sentences.out", "w");
  print_sentences_tokenizer_o(out, in, g);
  p_fclose(in);
  p_fclose(out);
  EXPECT_EQ(get("sentences.out"), ". Two.\n");

  tokenizer_o* missing = keep(tokenizer_from_spec_o("GRAM=nowhere.txt"));
  ASSERT_NE(missing, nullptr);
  // A settings file that cannot be opened still yields a tokenizer, of the charset class, with a
  // report of kind 1. The next case differs: a file that opens but lacks the required settings
  // yields null.
  EXPECT_EQ(missing->type_id, TKZ_CHARSET);
  EXPECT_EQ(capture.last_kind(), 1u);
  EXPECT_NE(capture.last().find("get_specified_tokenizer_o] error 0.\nI can't open nowhere.txt.\n"), std::string::npos);
  put("bare.txt", "ALPHABETIC=[a-z]\n");
  EXPECT_EQ(keep(tokenizer_from_spec_o("GRAM=bare.txt")), nullptr);

  // The limited listing through the tool.
  release_all();
  put("in.txt", "U.S.A. now\nMr. Smith\n");
  result r = run(_tkize, {"_tkize", "-set_tkize_type", "GRAM=gram_settings.txt", "-buff_length", "3"}, "in.txt");
  ASSERT_EQ(r.rc, 0) << r.err;
  // The limit counts bytes on each line: "U.S" is cut inside the abbreviation, while "Mr." fits
  // exactly and is still recognised.
  EXPECT_EQ(r.out, "U.S/\nMr./\n");
  result full = run(_tkize, {"_tkize", "-set_tkize_type", "GRAM=gram_settings.txt", "-output_type",
                             "ONE_PER_LINE_WITH_TYPE"}, "in.txt");
  EXPECT_EQ(full.out,
            "token: \"U.S.A.\" (1)\ntoken: \"now\" (1)\ntoken: \"Mr.\" (1)\ntoken: \"Smith\" (1)\n");
}

TEST_F(GramTokenizer, ToolWritesAndChangesIt) {
  put("word.txt", "caf\xC3\xA9 ok\n");
  result plain = run(_tkize, {"_tkize", "-write_binary", "-set_tkize_type", "GRAM=gram_settings.txt"}, nullptr,
                     "plain.bin");
  ASSERT_EQ(plain.rc, 0) << plain.err;
  EXPECT_EQ(word(plain.out, 0), 1u);
  EXPECT_EQ(word(plain.out, 1), TKZ_FILE_TAG);
  EXPECT_EQ(word(plain.out, 2), TKZ_GRAMMAR);
  result utf8 = run(_tkize, {"_tkize", "-set_utf8_gram", "-set_tkize_type", "GRAM=gram_settings.txt", "-write_binary"},
                    nullptr, "utf8.bin");
  ASSERT_EQ(utf8.rc, 0) << utf8.err;
  tokenizer_o* t = keep(load_tokenizer_o("utf8.bin"));
  ASSERT_NE(t, nullptr);
  // Points into the tokenizer's own table, so it must not be used after release_all below.
  const uint8_t* a = impl(t)->alphabetic;
  EXPECT_EQ(a[127] | a[253] | a[255], 0);
  for (int b = 128; b <= 252; b++) EXPECT_EQ(a[b], 1) << b;
  // The two bytes of the accented letter, 195 and 169, lie within 128 to 252, so the word stays
  // whole. With plain.bin below they belong to no class and the word ends at "caf".
  EXPECT_EQ(tokens(t, "caf\xC3\xA9 ok"), "caf\xC3\xA9|2 ok|2");
  release_all();
  result listed = run(_tkize, {"_tkize", "-set_tkize_type", "BINARY=plain.bin"}, "word.txt");
  EXPECT_EQ(listed.out, "caf/ok/\n");
  // -set_glue_dashes changes the tokenizer in memory and writes nothing;
  // the non-grammar default is left alone.
  for (const char* spec : {"GRAM=gram_settings.txt", "DEFAULT"}) {
    result glue = run(_tkize, {"_tkize", "-set_glue_dashes", "-set_tkize_type", spec}, nullptr, "glue.bin");
    EXPECT_EQ(glue.rc, 0) << spec;
    EXPECT_EQ(glue.out, "") << spec;
  }
  result refused = run(_tkize, {"_tkize", "-write_binary", "-set_tkize_type", "GRAM=word.txt"}, nullptr, "no.bin");
  EXPECT_NE(refused.rc, 0);
}

}  // namespace
