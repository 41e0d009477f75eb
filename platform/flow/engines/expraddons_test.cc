/* Tests of the "MONENG" add-ons: each function over a table of arguments
** with nulls, Unicode texts and bad input; the regular expressions'
** refusals, their match limit and texts that are not valid UTF-8; the
** current date. */
#include "exprengine.h"

#include <stdio.h>
#include <string.h>
#include <time.h>

#include <string>

#include <gtest/gtest.h>

namespace {

class Addons : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_ = exp_init();
    ASSERT_NE(engine_, nullptr);
    ASSERT_EQ(register_expression_addons(engine_, "moneng"), EXP_OK);
  }
  void TearDown() override { exp_clean(engine_); }
  /* The result as "null", "true", "i:..", "r:..", "t:..", "d" or "E<code>". */
  std::string eval(const std::string& text) {
    exp_pcode* code = nullptr;
    int rc = exp_make_pcode(engine_, text.c_str(), 1, 0, 0, text.size(), &code);
    if (rc != EXP_OK) return "E" + std::to_string(rc);
    exp_value out;
    rc = exp_eval(engine_, code, nullptr, nullptr, &out);
    exp_free_pcode(engine_, code);
    if (rc != EXP_OK) return "E" + std::to_string(rc);
    char buffer[64];
    std::string shown;
    switch (out.type) {
      case EXP_NULL: shown = "null"; break;
      case EXP_BOOL: shown = out.i ? "true" : "false"; break;
      case EXP_INT: shown = "i:" + std::to_string(out.i); break;
      case EXP_REAL: snprintf(buffer, sizeof buffer, "r:%.17g", out.r), shown = buffer; break;
      case EXP_DATE: shown = "d"; break;
      default: shown = "t:" + std::string(out.text, out.length); break;
    }
    exp_value_free(&out);
    return shown;
  }
  std::string errorText() {
    const char* text = nullptr;
    exp_error_info(engine_, nullptr, &text, nullptr, nullptr);
    return text;
  }
  exp_engine* engine_ = nullptr;
};

TEST_F(Addons, TheFunctions) {
  struct Case {
    const char* text;
    const char* result;
  } cases[] = {
      {"isnull(null)", "true"},
      {"isnull(0)", "false"},
      {"isnull('')", "false"},
      {"ifnull(null, 'x')", "t:x"},
      {"ifnull(1, 'x')", "i:1"},
      {"ifnull(null, null)", "null"},
      {"len('h\xc3\xa9llo')", "i:5"},
      {"len('')", "i:0"},
      {"len(12.5)", "i:4"},
      {"len(null)", "null"},
      {"upper('h\xc3\xa9llo')", "t:H\xc3\x89LLO"},
      {"upper('stra\xc3\x9f" "e')", "t:STRASSE"},
      {"upper(12)", "t:12"},
      {"upper(null)", "null"},
      {"lower('\xc3\x80" "B')", "t:\xc3\xa0" "b"},
      {"lower('ABC')", "t:abc"},
      {"upper('a\xff')", "t:A?"},
      /* eight bytes at a time: the letters' ends and their neighbours, a
      ** character beyond ASCII in a later word */
      {"upper('@AZ[`az{abcdefghijklmnopqrstuvwxyz')", "t:@AZ[`AZ{ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
      {"lower('@AZ[`az{ABCDEFGHIJKLMNOPQRSTUVWXYZ')", "t:@az[`az{abcdefghijklmnopqrstuvwxyz"},
      {"upper('abcdefghij\xc3\xa9klm')", "t:ABCDEFGHIJ\xc3\x89KLM"},
      {"lower('ABCDEFGH')", "t:abcdefgh"},
      {"trim('  a b  ')", "t:a b"},
      {"trim(' \xe2\x80\x83x\xe2\x80\x83 ')", "t:x"},
      {"trim('   ')", "t:"},
      {"trim(null)", "null"},
      {"substr('h\xc3\xa9llo', 2, 3)", "t:\xc3\xa9ll"},
      {"substr('abc', 2)", "t:bc"},
      {"substr('abc', 0)", "t:abc"},
      {"substr('abc', 5)", "t:"},
      {"substr('abc', 2, -1)", "t:"},
      {"substr('abc', 2, 99)", "t:bc"},
      {"substr('abc', '2', 1.9)", "t:b"},
      {"substr('abc', null)", "null"},
      {"contains('abc', 'b')", "true"},
      {"contains('abc', '')", "true"},
      {"contains('abc', 'abcd')", "false"},
      {"contains(null, 'a')", "null"},
      {"startswith('abc', 'ab')", "true"},
      {"startswith('abc', 'bc')", "false"},
      {"endswith('abc', 'bc')", "true"},
      {"endswith('c', 'bc')", "false"},
      {"matches('a-1', '^[a-z]-[0-9]$')", "true"},
      {"matches('A-1', '^[a-z]-[0-9]$')", "false"},
      {"matches('\xc3\xa9', '^.$')", "true"},
      {"matches('\xff" "a', 'a')", "true"},
      {"matches(null, 'a')", "null"},
      {"isnumeric('12.5')", "true"},
      {"isnumeric(' -3 ')", "true"},
      {"isnumeric('1e999')", "true"},
      {"isnumeric('x')", "false"},
      {"isnumeric(12)", "true"},
      {"tonumber('12')", "i:12"},
      {"tonumber(' 1e3 ')", "r:1000"},
      {"tonumber('99999999999999999999')", "r:1e+20"},
      {"tonumber('x')", "null"},
      {"abs(-3)", "i:3"},
      {"abs(-2.5)", "r:2.5"},
      {"abs('-4')", "i:4"},
      {"abs('x')", "null"},
      {"abs(-9223372036854775807 - 1)", "r:9.2233720368547758e+18"},
      {"round(2.5)", "r:3"},
      {"round(-2.5)", "r:-3"},
      {"round(2.3456, 2)", "r:2.3500000000000001"},
      {"round(7)", "i:7"},
      {"round(1234, -2)", "i:1200"},
      {"round(1250, -2)", "i:1300"},
      {"round(-1250, -2)", "i:-1300"},
      {"round(1e999)", "r:inf"},
      {"round(null)", "null"},
  };
  for (const Case& c : cases) EXPECT_EQ(eval(c.text), c.result) << c.text;
}

/* upper and lower read ASCII a word at a time and a last short word in
** pieces: every length up to three words, all ASCII and with an accented
** letter at each place, against the case changed one character at a time. */
TEST_F(Addons, CaseChangesKeepEveryLengthAndPlaceOfAnAccent) {
  const std::string letters = "aZ@[`{mQ0yB z~Kc";
  for (size_t length = 0; length <= 24; length++) {
    std::string ascii;
    for (size_t i = 0; i < length; i++) ascii += letters[(i * 7 + length) % letters.size()];
    for (size_t accent = 0; accent <= length; accent++) {
      std::string text = ascii, upper, lower;
      /* accent == length: all ASCII; otherwise "é" takes the place. */
      if (accent < length) text.replace(accent, 1, "\xc3\xa9");
      for (size_t i = 0; i < text.size(); i++) {
        if (accent < length && i == accent) {
          upper += "\xc3\x89", lower += "\xc3\xa9", i++;
          continue;
        }
        char c = text[i];
        upper += (c >= 'a' && c <= 'z') ? (char)(c - 32) : c;
        lower += (c >= 'A' && c <= 'Z') ? (char)(c + 32) : c;
      }
      EXPECT_EQ(eval("upper('" + text + "')"), "t:" + upper) << length << " " << accent;
      EXPECT_EQ(eval("lower('" + text + "')"), "t:" + lower) << length << " " << accent;
    }
  }
}

TEST_F(Addons, RegularExpressionsThatFailOrRunAway) {
  EXPECT_EQ(eval("matches('x', '(')"), "E9");
  EXPECT_NE(errorText().find("matches: the pattern does not compile at offset 1: missing closing parenthesis"),
            std::string::npos)
      << errorText();
  EXPECT_EQ(eval("matches('x', '\xff')"), "E9");
  EXPECT_NE(errorText().find("UTF-8"), std::string::npos) << errorText();
  /* Catastrophic backtracking hits the match limit: null, not a hang. */
  std::string subject(40, 'a');
  EXPECT_EQ(eval("matches('" + subject + "!', '^(a|aa)+$')"), "null");
  EXPECT_EQ(eval("matches('" + subject + "', '^(a|aa)+$')"), "true");
  /* More distinct patterns than the cache keeps. */
  for (int i = 0; i < 1100; i++)
    ASSERT_EQ(eval("matches('x" + std::to_string(i) + "', '^x" + std::to_string(i) + "$')"), "true") << i;
}

TEST_F(Addons, NowIsTheCurrentDate) {
  exp_pcode* code = nullptr;
  ASSERT_EQ(exp_make_pcode(engine_, "now()", 1, 0, 0, 0, &code), EXP_OK);
  exp_value out;
  ASSERT_EQ(exp_eval(engine_, code, nullptr, nullptr, &out), EXP_OK);
  EXPECT_EQ(out.type, EXP_DATE);
  double expected = 25569.0 + (double)time(nullptr) / 86400.0;
  EXPECT_NEAR(out.r, expected, 60.0 / 86400.0);
  exp_free_pcode(engine_, code);
  EXPECT_EQ(eval("now() - now() < 0.001"), "true");
}

TEST_F(Addons, TheCatalogue) {
  EXPECT_EQ(exp_get_function_count(engine_), 16);
  exp_function_info info;
  ASSERT_EQ(exp_get_function_info(engine_, 6, &info), EXP_OK);
  EXPECT_STREQ(info.name, "substr");
  EXPECT_EQ(info.minp, 2);
  EXPECT_EQ(info.maxp, 3);
  EXPECT_STREQ(info.parms, "snn");
  EXPECT_EQ(info.ret, 's');
  /* A second registration of the set refuses its first name. */
  EXPECT_EQ(register_expression_addons(engine_, "MONENG"), EXP_ERR_EXISTS);
  EXPECT_EQ(exp_get_function_count(engine_), 16);
}

}  // namespace
