// The speller's two word tokenizers on the cases that tell them apart:
// apostrophes, dots, TeX control words and the byte 0xBF.
#include "sp_tokenizer.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime_fixture.h"

namespace {

// Runs whole texts through each tokenizer and compares all tokens with their byte ranges as one
// string; the last two tests call the byte predicates and the work record directly. Ranges include
// both ends, so a token of one byte shows the same number twice.
class SpellerTokenizers : public Runtime {};

// One token state serves the whole walk, and each step overwrites its text, so the token is copied
// out before next_token is called.
std::string tokens(tokenizer_o* t, const char* text) {
  token_state* s = t->newTokenState(t);
  std::string out;
  for (token_state* k = first_token(t, s, text); k != nullptr; k = next_token(t, k, text))
    out += std::string(k->text->text) + "[" + std::to_string(k->char_start) + "-" + std::to_string(k->char_end) + "]|";
  t->freeTokenState(t, s, 0);
  return out;
}

TEST_F(SpellerTokenizers, Normal) {
  tokenizer_o* t = init_normal_tokenizer();
  EXPECT_EQ(t->type_id, TKZ_SPELLER_NORMAL);
  // rock'n splits because 'n alone is not a kept ending, only 'nt. The literal with 0xBF is
  // written in two parts since a b straight after it would be read as a further hex digit.
  struct row {
    const char *text, *want;
  } rows[] = {
      {"", ""},
      {" -,;()", ""},
      {"don't can't I'd we'll O'Brien", "don't[0-4]|can't[6-10]|I'd[12-14]|we'll[16-20]|O'Brien[22-28]|"},
      {"rock'n roll", "rock[0-3]|n[5-5]|roll[7-10]|"},
      {"'tis", "tis[1-3]|"},
      {"e.g. the end.", "e.g[0-2]|the[5-7]|end[9-11]|"},
      {"..dots", "dots[2-5]|"},
      {"a\xBF" "b", "a[0-0]|b[2-2]|"},
      {"new-york", "new[0-2]|york[4-7]|"},
  };
  for (const row& r : rows) EXPECT_EQ(tokens(t, r.text), r.want) << r.text;
  t->release(t, 0);
}

TEST_F(SpellerTokenizers, Tex) {
  tokenizer_o* t = init_tex_tokenizer();
  EXPECT_EQ(t->type_id, TKZ_SPELLER_TEX);
  // One digit or symbol drops the whole run around it, so nothing is left of x2 or a+b.
  struct row {
    const char *text, *want;
  } rows[] = {
      {"\\section word", "word[9-12]|"},
      {"x2 plain a+b", "plain[3-7]|"},
      {"word\\emph", "word[0-3]|"},
      {"the end.", "the[0-2]|end.[4-7]|"},
      {"a\xBF" "b", "a\xBF" "b[0-2]|"},
      {"don't", "don't[0-4]|"},
  };
  for (const row& r : rows) EXPECT_EQ(tokens(t, r.text), r.want) << r.text;
  t->release(t, 0);
}

TEST_F(SpellerTokenizers, WordBytes) {
  EXPECT_EQ(is_speller_separator(0xBF), 1u);
  EXPECT_EQ(is_speller_separator('a'), 0u);
  EXPECT_EQ(is_word_byte_normal("ab", 2), 1u);  // the end of the text
  EXPECT_EQ(is_word_byte_normal("a.", 1), 0u);
  EXPECT_EQ(is_word_byte_tex("a.", 1), 1u);
  EXPECT_EQ(is_word_byte_normal("a..b", 1), 0u);
  // Inside a word 't would be kept; at position 0 no letter stands before it.
  EXPECT_EQ(is_word_byte_normal("'t", 0), 0u);
}

TEST_F(SpellerTokenizers, ProtocolWork) {
  protocol_work* w = init_protocol_work();
  EXPECT_EQ(w->word->first, 100000000u);
  EXPECT_EQ(w->word->last, 100000000u);
  free_protocol_work(w);
}

}  // namespace
