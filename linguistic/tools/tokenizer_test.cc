// The tokenizer record and registry, the bracket expressions, the byte-table
// and sequence searches, the markup tokenizer, the pair and the default
// tokenizer, and the tokenizer file form.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "fs_frame.h"
#include "report_capture.h"
#include "runtime_fixture.h"
#include "tokenizer_o.h"

namespace {

// The helpers return plain strings, so a case can compare a whole token list or listing at once.
class Tokenizers : public Runtime {
 protected:
  // (text, char_start, char_end) of every token of text.
  static std::vector<std::tuple<std::string, uint32_t, uint32_t>> tokens(tokenizer_o* t, const std::string& text) {
    std::vector<std::tuple<std::string, uint32_t, uint32_t>> r;
    token_state* s = t->newTokenState(t);
    for (token_state* k = t->firstToken(t, s, text.c_str()); k != nullptr; k = t->nextToken(t, s, text.c_str()))
      r.emplace_back(std::string(k->text->text, k->text->length), k->char_start, k->char_end);
    t->freeTokenState(t, s, 0);
    return r;
  }
  static std::vector<std::string> words(tokenizer_o* t, const std::string& text) {
    std::vector<std::string> r;
    for (auto& k : tokens(t, text)) r.push_back(std::get<0>(k));
    return r;
  }
  static std::string members(const char* expr, uint32_t* count = nullptr) {
    uint8_t table[256];
    uint32_t n = parse_charset_expr(table, expr);
    if (count) *count = n;
    std::string r;
    // Members come out in ascending byte order, so the expected string of a case has to be sorted
    // before it is compared.
    for (int b = 0; b < 256; b++)
      if (table[b]) r += (char)b;
    return r;
  }
  static std::string listing(tokenizer_o* t, const std::string& input, uint32_t mode) {
    put_file("tk.in", input);
    vstream* in = p_fopen("tk.in", "r");
    vstream* out = p_fopen("tk.out", "w");
    print_tokens_tokenizer_o(out, in, t, mode);
    p_fclose(in);
    p_fclose(out);
    return file_text("tk.out");
  }
};

TEST_F(Tokenizers, BracketExpressions) {
  uint32_t n = 0;
  std::string neg = members("[^a-z]", &n);
  // The negated set leaves out 30 of the 256 bytes: the 26 letters a to z, byte 0 and 253 to 255.
  // That gives 226, with 252 as the highest member.
  EXPECT_EQ(n, 226u);
  EXPECT_EQ(neg.find('\0'), std::string::npos);
  EXPECT_EQ(neg.find('q'), std::string::npos);
  EXPECT_EQ((unsigned char)neg.back(), 252);
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"[a-c\\x41]", "Aabc"},      {"[\\x41-\\x43]", "ABC"},      {"[\\n-\\r]", "\n\v\f\r"},
      {"[-a]", "-a"},             {"[\\]]", "]"},                {"[a-]", ""},
      {"x", "x"},                 {"[\\d]", "0123456789"},       {"[\\101]", "A"},
      {"[ab", "ab"},              {"[\\x4142]", "B"},
  };
  for (auto& [expr, want] : cases) {
    // Among the cases, octal 101 is 65, "A", and \x4142 keeps only its low byte 42, "B". A range
    // without an upper end, "[a-]", gives an empty set.
    std::string got = members(expr);
    std::string sorted = want;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(got, sorted) << expr;
  }
  // A numeric escape stops after nine digits; the rest are plain members.
  EXPECT_EQ(members("[\\x0000000411]"), "1A");
  EXPECT_EQ(members("[\\0]"), std::string(1, '\0'));
}

TEST_F(Tokenizers, SpecificationStrings) {
  ReportCapture capture;
  for (const char* spec : {"", "DEFAULT", "NOSUCH=1"}) {
    tokenizer_o* t = tokenizer_from_spec_o(spec);
    ASSERT_NE(t, nullptr) << spec;
    EXPECT_EQ(t->type_id, TKZ_CHARSET);
    EXPECT_EQ(words(t, "ab-12 c_d"), (std::vector<std::string>{"ab", "12", "c", "d"})) << spec;
    t->release(t, 0);
  }
  EXPECT_EQ(get_specified_tokenizer_o(nullptr)->type_id, TKZ_CHARSET);
  // "CHARSETFILE=x" names a file; it is not a bracket expression.
  EXPECT_EQ(tokenizer_from_spec_o("CHARSETFILE=x"), nullptr);
  EXPECT_EQ(capture.last(), "Unable to open x.");
  tokenizer_o* t = tokenizer_from_spec_o("SEPSET-[ ,.]");
  EXPECT_EQ(words(t, "a-b c,d.e;f"), (std::vector<std::string>{"a-b", "c", "d", "e;f"}));
  t->release(t, 0);
  t = tokenizer_from_spec_o("SEPSET-[\\]]");
  // The escaped bracket is a member and doesn't close the list. The blank isn't listed, so "b c"
  // stays one token.
  EXPECT_EQ(words(t, "a]b c"), (std::vector<std::string>{"a", "b c"}));
  t->release(t, 0);
  t = tokenizer_from_spec_o("SEPSET-[ \\");  // a lone trailing backslash separates too
  EXPECT_EQ(words(t, "a\\b c"), (std::vector<std::string>{"a", "b", "c"}));
  t->release(t, 0);
  t = tokenizer_from_spec_o("SEPSET-[");
  // The 8 skipped bytes are the whole description, so the separator list is empty and the text
  // comes back as one token.
  EXPECT_EQ(words(t, "a b"), (std::vector<std::string>{"a b"}));
  t->release(t, 0);
  t = tokenizer_from_spec_o("CHARSET-[a-c]");
  EXPECT_EQ(words(t, "abcd cab"), (std::vector<std::string>{"abc", "cab"}));
  t->release(t, 0);
  EXPECT_EQ(tokenizer_from_spec_o("LANGUAGE=FRENCH"), nullptr);
  put_file("fset", "ab\nc\n\n-\n");
  t = tokenizer_from_spec_o("FCHARSET=fset");
  // Of the line "ab" only the first byte counts: a, c and the hyphen are members, b is not, and
  // the run "a-c" ends there.
  EXPECT_EQ(words(t, "xa-cbx"), (std::vector<std::string>{"a-c"}));
  t->release(t, 0);
  put_file("cset", "NOTALPHA\n \n&44\n");
  t = tokenizer_from_spec_o("CHARSETFILE=cset");
  // After NOTALPHA the lines name separators: a blank, and &44, the byte with decimal code 44, a
  // comma.
  EXPECT_EQ(words(t, "a b,c"), (std::vector<std::string>{"a", "b", "c"}));
  t->release(t, 0);
  EXPECT_EQ(tokenizer_from_spec_o("FCHARSET=none"), nullptr);
  EXPECT_EQ(tokenizer_from_spec_o("BINARY=none"), nullptr);
  EXPECT_EQ(capture.last(), "I can't open none.");
}

TEST_F(Tokenizers, ListingModes) {
  tokenizer_o* t = tokenizer_from_spec_o("DEFAULT");
  // The second token starts at offset 3, past the blank at 2, and has word number 1. The empty row
  // at the end closes the input line.
  EXPECT_EQ(listing(t, "ab cd\n", 1), "ab CHAR:0-1 WORD:0-0\ncd CHAR:3-4 WORD:1-1\n\n");
  EXPECT_EQ(listing(t, "ab cd\r\nx\n", 0), "ab\ncd\nx\n");
  EXPECT_EQ(listing(t, "ab cd\n", 2), "token: \"ab\" (0)\ntoken: \"cd\" (0)\n");
  EXPECT_EQ(listing(t, "ab cd\nx\n", 3), "ab/cd/\nx/\n");
  EXPECT_EQ(listing(t, "ab cd\n", 4), "ab cd \n");
  // The limited listing stops each search at the limit.
  put_file("tk.in", "abcdef gh\n");
  vstream* in = p_fopen("tk.in", "r");
  vstream* out = p_fopen("tk.out", "w");
  // The limit is an offset in the line: the first search stops at 3 with "abc" at 0-2, the next
  // would start at 3 and finds nothing, so "gh" isn't reached.
  print_tokens_buff(out, in, t, 0, 3);
  p_fclose(in);
  p_fclose(out);
  EXPECT_EQ(file_text("tk.out"), "abc\n");
  // The default tokenizer marks no sentence end.
  put_file("tk.in", "One. Two.\nThree.\n");
  in = p_fopen("tk.in", "r");
  out = p_fopen("tk.out", "w");
  // Without a marked end the reader joins both lines, reaches the end of input and returns 0, so
  // nothing is printed.
  EXPECT_EQ(print_sentences_tokenizer_o(out, in, t), 0);
  p_fclose(in);
  p_fclose(out);
  EXPECT_EQ(file_text("tk.out"), "");
  t->release(t, 0);
  ReportCapture capture;
  tokenizer_o* d = init_default_tokenizer_o();
  token_state* s = d->newTokenState(d);
  // The default tokenizer is of type TKZ_PAIR, which the buffer calls don't take; its own
  // firstToken slot must be used.
  EXPECT_EQ(first_token_buff(d, s, "ab", 2), nullptr);
  EXPECT_EQ(capture.last(), "Incorrect tokenizer type");
  d->freeTokenState(d, s, 0);
  d->release(d, 0);
}

TEST_F(Tokenizers, DefaultAndPairs) {
  tokenizer_o* d = init_default_tokenizer_o();
  EXPECT_EQ(d->type_id, TKZ_PAIR);
  auto got = tokens(d, "<b>Caf\xE9</b> 2x");
  ASSERT_EQ(got.size(), 2u);
  // Offsets count in the whole text, tags included: "<b>" fills 0 to 2, so the word is at 3-6. The
  // digit at 12 belongs to no token, so "x" stands alone at 13.
  EXPECT_EQ(got[0], std::make_tuple(std::string("Caf\xE9"), 3u, 6u));
  EXPECT_EQ(got[1], std::make_tuple(std::string("x"), 13u, 13u));
  // Tags without an end reach the end of the text.
  EXPECT_TRUE(tokens(d, "<b").empty());
  EXPECT_EQ(words(d, "a<b c>d <"), (std::vector<std::string>{"a", "d"}));
  EXPECT_EQ(d->memSize(d), 448u + 172u + 184u);
  // A copy of a pair token carries its inner parts.
  token_state* a = d->newTokenState(d);
  token_state* b = d->newTokenState(d);
  ASSERT_NE(d->firstToken(d, a, "<i>xy</i>"), nullptr);
  d->copyToken(d, b, a);
  EXPECT_STREQ(b->text->text, "xy");
  EXPECT_EQ(b->char_start, 3u);
  d->freeTokenState(d, a, 0);
  d->freeTokenState(d, b, 0);
  d->release(d, 0);
  tokenizer_o* t = tokenizer_from_spec_o("CHARSET-[A-Za-z0-9]");
  // FC is kept in the word though the expression names only ASCII letters and digits. The literal
  // is split after \xFC because b and e are hex digits and would be read into the escape.
  EXPECT_EQ(words(t, "\xFC" "ber-all"), (std::vector<std::string>{"\xFC" "ber", "all"}));
  EXPECT_TRUE(words(t, "").empty());
  EXPECT_TRUE(words(t, "-- ,").empty());
  t->release(t, 0);
}

TEST_F(Tokenizers, Utf8SequenceFile) {
  put_file("u8", "# separators\n20,0\nC2 A0,0\nnocomma\n\n");
  // The comment line, the line without a comma and the blank line add no separator and don't stop
  // the load.
  tokenizer_o* t = tokenizer_from_spec_o("CHARSET_UTF8_FILE=u8");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(words(t, "a b"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(words(t, "ab\xC2\xA0" "cd  e"), (std::vector<std::string>{"ab", "cd", "e"}));
  t->release(t, 0);
}

TEST_F(Tokenizers, FileForms) {
  charset* c = init_utf8_charset();
  tokenizer_o* t = charset_tokenizer_over(c);
  vstream* vs = p_fopen("utf8_tkzo.bin", "wb");
  write_tokenizer_file_o(vs, t);
  end_cookie_fs(vs);
  p_fclose(vs);
  std::string bytes = file_text("utf8_tkzo.bin");
  // The 284 bytes are the 8-byte file header, the type id at 8, 12 more bytes of the record, the
  // 256-byte table at 24 and 4 closing bytes.
  ASSERT_EQ(bytes.size(), 284u);
  EXPECT_EQ(bytes.substr(0, 8), std::string("\x01\x00\x00\x00\xC9\x61\x87\x00", 8));
  std::string table = bytes.substr(24, 256);
  for (int b = 0; b < 256; b++) {
    // Bytes from 128 up count as word bytes, so a multi-byte UTF-8 character isn't split.
    bool word = (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b >= 128;
    EXPECT_EQ(table[b], word ? 1 : 0) << b;
  }
  EXPECT_EQ(bytes.substr(280), std::string("\x00\xE1\xF5\x05", 4));
  tokenizer_o* back = load_tokenizer_o("utf8_tkzo.bin");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(words(back, "a-b"), (std::vector<std::string>{"a", "b"}));
  back->release(back, 0);
  // Version 1 under an old compatibility date: the table only.
  compatibility_date = 20050101;
  vs = p_fopen("old.bin", "wb");
  write_tokenizer_file_o(vs, t);
  p_fclose(vs);
  compatibility_date = 0;
  EXPECT_EQ(file_text("old.bin").size(), 12u + 8u + 256u);
  back = load_tokenizer_o("old.bin");
  ASSERT_NE(back, nullptr);
  back->release(back, 0);
  // The flat copy to a stream: 448 bytes with offsets in place of references.
  vs = p_fopen("flat.bin", "wb");
  EXPECT_EQ(t->flattenToStream(t, vs), 448u);
  p_fclose(vs);
  EXPECT_EQ(file_text("flat.bin").size(), 448u);
  t->release(t, 0);

  ReportCapture capture;
  std::string wrong = bytes;
  // Byte 4 is the lowest byte of the file tag, and byte 8, changed further down, that of the type
  // id; each is refused at its own step.
  wrong[4] = 0;
  put_file("wrong.bin", wrong);
  EXPECT_EQ(load_tokenizer_o("wrong.bin"), nullptr);
  EXPECT_EQ(capture.last(), "Unknown file type in wrong.bin.");
  std::string unknown = bytes;
  unknown[8] = 7;
  put_file("unknown.bin", unknown);
  EXPECT_EQ(load_tokenizer_o("unknown.bin"), nullptr);
  EXPECT_NE(capture.last().find("Unknown tokenizer type.\n"), std::string::npos);
  EXPECT_NE(capture.last().find("[tokenizer_o_2,"), std::string::npos);
  // A charset record that does not read gives no tokenizer.
  std::string bad = bytes;
  // The tag and the type id stay right here, so the failure comes from the class's own read, and
  // read_tokenizer_o releases the new record.
  bad[16] = 9;
  put_file("bad.bin", bad);
  EXPECT_EQ(load_tokenizer_o("bad.bin"), nullptr);
  // 100 bytes end 76 bytes into the table, which begins at 24.
  put_file("short.bin", bytes.substr(0, 100));
  EXPECT_EQ(load_tokenizer_o("short.bin"), nullptr);
}

}  // namespace
