// The language tokenizer: Cyrillic words, numbers, separators and skipped
// bytes, sentence ends, the file form with its lexer, the registry and the
// description string; and the language-identification record.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "at_l13.h"
#include "fs_frame.h"
#include "lang_tokenizer.h"
#include "p_track.h"
#include "report_capture.h"
#include "runtime_fixture.h"

namespace {

using tok = std::tuple<std::string, uint32_t, uint32_t, uint32_t>;  // text, start, end, sentence end

// Fixture whose helpers run a tokenizer over a whole text and collect plain values. The tests
// compare those values after the token state is gone.
class LangTokenizer : public Runtime {
 protected:
  // Drives the calls in the order the tokenizer needs: make a state, take the first token, then
  // ask for the next until null comes back, and free the state last. The text and offsets of a
  // token are copied out before the next call, so the result does not depend on the state.
  static std::vector<tok> tokens(tokenizer_o* t, const std::string& text) {
    std::vector<tok> r;
    token_state* s = t->newTokenState(t);
    for (token_state* k = t->firstToken(t, s, text.c_str()); k != nullptr; k = t->nextToken(t, s, text.c_str()))
      r.emplace_back(std::string(k->text->text, k->text->length), k->char_start, k->char_end, k->sentence_end);
    t->freeTokenState(t, s, 0);
    return r;
  }
  static std::vector<std::string> words(tokenizer_o* t, const std::string& text) {
    std::vector<std::string> r;
    for (auto& k : tokens(t, text)) r.push_back(std::get<0>(k));
    return r;
  }
};

TEST_F(LangTokenizer, RussianTokens) {
  EXPECT_EQ(strlen(russian_lexer_rules()), 856u);
  tokenizer_o* t = lang_tokenizer_over(init_russian_lang_tokenizer());
  // Each Cyrillic letter takes two bytes, so the six letters of the first word fill bytes 0 to 11
  // and the end offset is inclusive. The comma is byte 12, the second word bytes 14 to 19 and the
  // exclamation mark byte 20. The lone 5 at byte 22 gives no token, which leaves five tokens.
  auto r = tokens(t, "Привет, мир! 5 42");
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[0], tok("Привет", 0, 11, 0));
  EXPECT_EQ(std::get<0>(r[1]), ",");
  EXPECT_EQ(std::get<0>(r[2]), "мир");
  EXPECT_EQ(r[3], tok("!", 20, 20, 1));
  EXPECT_EQ(r[4], tok("42", 24, 25, 0));
  // Latin letters come out one by one, while a run of Cyrillic letters makes one word.
  EXPECT_EQ(words(t, "abc"), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(words(t, "\xC3\xA9"), (std::vector<std::string>{"\xC3\xA9"}));
  // A two-byte Latin letter does not join the Cyrillic letter that follows it.
  EXPECT_EQ(words(t, "\xC3\xA4\xD0\xB4").size(), 2u);
  EXPECT_EQ(tokens(t, ".a"), (std::vector<tok>{{".", 0, 0, 1}, {"a", 1, 1, 0}}));
  EXPECT_TRUE(tokens(t, "").empty());
  EXPECT_TRUE(tokens(t, "   \t ").empty());
  // Lead bytes without a continuation, a byte that UTF-8 does not use and a stray continuation
  // byte are passed over without a token.
  EXPECT_TRUE(tokens(t, "\xD0\xD0\xFF\x80").empty());
  std::string big(1 << 20, '\xD0');
  // The result is empty only if the first call gets through all 1,048,576 lead bytes and returns
  // null.
  EXPECT_TRUE(tokens(t, big).empty());
  t->release(t, 0);
}

TEST_F(LangTokenizer, FileFormAndDescriptionString) {
  tokenizer_o* t = tokenizer_from_spec_o("LANGUAGE=ru");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->type_id, TKZ_LANGUAGE);
  vstream* out = p_fopen("lang.bin", "wb");
  write_tokenizer_file_o(out, t);
  // The cookie has to be written while the stream is still open, after the record.
  end_cookie_fs(out);
  p_fclose(out);
  std::string bytes = file_text("lang.bin");
  uint32_t w[8];
  memcpy(w, bytes.data(), sizeof w);
  // Words 0 and 1 are left unchecked. The tokenizer type stands twice, and the version 1 follows
  // it in word 4.
  EXPECT_EQ(w[2], TKZ_LANGUAGE);
  EXPECT_EQ(w[3], TKZ_LANGUAGE);
  EXPECT_EQ(w[4], 1u);
  EXPECT_EQ(w[5], LANG_RUSSIAN);
  EXPECT_EQ(w[6], TLEX_TAG);
  EXPECT_EQ(w[7], TLEX_TAG);
  tokenizer_o* back = load_tokenizer_o("lang.bin");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(tokens(back, "Привет, мир! 5 42"), tokens(t, "Привет, мир! 5 42"));
  back->release(back, 0);
  t->release(t, 0);
  ReportCapture capture;
  // The two type words are followed by version 2. There is no file head here, because
  // read_tokenizer_o starts at the record itself.
  uint32_t bad[3] = {TKZ_LANGUAGE, TKZ_LANGUAGE, 2};
  put_file("bad.bin", std::string((const char*)bad, sizeof bad));
  vstream* in = p_fopen("bad.bin", "rb");
  EXPECT_EQ(read_tokenizer_o(in), nullptr);
  p_fclose(in);
  EXPECT_NE(capture.last().find("read_lang_tokenizer] error 0.\nUnknown input version.\n"), std::string::npos);
}

TEST_F(LangTokenizer, LanguageIdentificationRecord) {
  language_id* id = (language_id*)p_calloc(sizeof(language_id));
  id->count_a = 2;
  id->array_a = (uint32_t*)p_calloc(8);
  id->array_a[1] = 7;
  AT_L13* a = init_atl13(4);
  add_path_atl13(a, 0, "ru", 5);
  id->automaton = atl13_to_fso(a);
  // The record holds a reference of its own, which free_language_id gives up through the
  // automaton's release.
  id->automaton->ref_count++;
  id->count_c = 1;
  id->array_c = (uint32_t*)p_calloc(4);
  id->array_c[0] = 9;
  vstream* out = p_fopen("id.bin", "wb");
  // load_language_id skips the first word of this head and compares the second with the tag, so
  // the head must come before the record.
  write_head_fs(out, 1, LANGUAGE_ID_TAG);
  write_language_id(out, id);
  end_cookie_fs(out);
  p_fclose(out);
  free_language_id(id);
  language_id* back = load_language_id("id.bin");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->count_a, 2u);
  EXPECT_EQ(back->array_a[1], 7u);
  EXPECT_EQ(back->count_b, 0u);
  EXPECT_EQ(back->array_c[0], 9u);
  ASSERT_NE(back->automaton, nullptr);
  free_language_id(back);
  ReportCapture capture;
  // These bytes are the little-endian words 1 and 2. The second is not the record's tag, and such
  // a file is turned down without a report.
  put_file("other.bin", std::string("\x01\0\0\0\x02\0\0\0", 8));
  EXPECT_EQ(load_language_id("other.bin"), nullptr);
  EXPECT_TRUE(capture.reports().empty());
  // Another record version, and a file that is not there, are reported.
  uint32_t v2[5] = {1, LANGUAGE_ID_TAG, LANGUAGE_ID_TAG, 2, 0};
  put_file("v2.bin", std::string((const char*)v2, sizeof v2));
  EXPECT_EQ(load_language_id("v2.bin"), nullptr);
  EXPECT_NE(capture.last().find("read_language_id] error 0.\nUnknwon version.\n"), std::string::npos) << capture.last();
  EXPECT_EQ(load_language_id("nowhere.bin"), nullptr);
  EXPECT_EQ(capture.last(), "I can't open nowhere.bin.");
}

}  // namespace
