/* Tests of the expression engine: the language as a table of expressions
** and results with nulls in every position of every operator, compile
** errors with their positions, the condition flag, the bounds (nesting,
** length, long chains and names), symbols and functions, the typed form
** against the code as parsed over random expressions and its folding of
** constant parts, and a differential test of 10 000 random predicates
** against SQLite's WHERE. */
#include "exprengine.h"

#include <stdio.h>
#include <string.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Zeroing the struct gives a null value because EXP_NULL is 0. The other makers start from it, so
// the fields they leave alone are zero and storage is null, which means the test values own no
// memory.
exp_value nullValue() {
  exp_value v;
  memset(&v, 0, sizeof v);
  return v;
}
exp_value intValue(int64_t i) {
  exp_value v = nullValue();
  v.type = EXP_INT;
  v.i = i;
  return v;
}
// One maker serves both types held in r. With EXP_DATE the number is days since 1899-12-30, so
// realValue(45000.5, EXP_DATE) is noon of day 45000.
exp_value realValue(double r, int type = EXP_REAL) {
  exp_value v = nullValue();
  v.type = type;
  v.r = r;
  return v;
}
// Borrows the caller's bytes, so the text must outlive the value; string literals do. The length
// stops at the first zero byte.
exp_value textValue(const char* text) {
  exp_value v = nullValue();
  v.type = EXP_TEXT;
  v.text = text;
  v.length = strlen(text);
  return v;
}

/* The values of the symbols, by index. */
int resolveFrom(void* user, int symbol, exp_value* value) {
  // The symbol number is used directly as a position in the vector, so values must stand in the
  // order in which their symbols were added. An index beyond the vector answers 1, which ends the
  // evaluation with EXP_ERR_EVAL; ResolversAndTheTestHook gets that by passing an empty vector.
  const std::vector<exp_value>* values = static_cast<const std::vector<exp_value>*>(user);
  if (symbol < 0 || symbol >= (int)values->size()) return 1;
  *value = (*values)[(size_t)symbol];
  return 0;
}

/* A value as the tables write it. */
std::string show(const exp_value& v) {
  // The longest output of %.17g is 24 characters, such as -1.7976931348623157e+308, so 64 bytes
  // hold it with its prefix. Seventeen significant digits tell any two different finite doubles
  // apart, so equal strings mean equal numbers.
  char buffer[64];
  switch (v.type) {
    case EXP_NULL: return "null";
    case EXP_BOOL: return v.i ? "true" : "false";
    case EXP_INT: return "i:" + std::to_string(v.i);
    case EXP_REAL: snprintf(buffer, sizeof buffer, "r:%.17g", v.r); return buffer;
    case EXP_DATE: snprintf(buffer, sizeof buffer, "d:%.17g", v.r); return buffer;
    // Builds the string from the length, since a text value is not terminated and may hold zero
    // bytes.
    case EXP_TEXT: return "t:" + std::string(v.text, v.length);
  }
  return "?";
}

// Gives each test a fresh engine with the add-on functions and ten symbols. values_ runs parallel
// to the engine's symbol table: entry n is the value of symbol n, and eval passes the vector to
// resolveFrom. A test that adds a symbol and then evaluates with it must push its value in the
// same order.
class Engine : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here makes googletest skip the test body but still run TearDown; exp_clean
    // accepts the null engine that is left then.
    engine_ = exp_init();
    ASSERT_NE(engine_, nullptr);
    ASSERT_EQ(register_expression_addons(engine_, "MONENG"), EXP_OK);
    /* Text-typed symbols take a value of any type. */
    add("A", EXP_TEXT, intValue(5));
    add("R", EXP_TEXT, realValue(2.5));
    add("S", EXP_TEXT, textValue("Paris"));
    add("N", EXP_TEXT, nullValue());
    add("D", EXP_TEXT, realValue(45000.5, EXP_DATE));
    add("E", EXP_TEXT, textValue(""));
    // I, J and B declare a type that differs from that of their value, so reading them exercises
    // the conversion: the text '12' becomes the integer 12, 'twelve' does not convert and reads as
    // null, and 'TRUE' becomes true whatever its case.
    add("I", EXP_INT, textValue("12"));
    add("J", EXP_INT, textValue("twelve"));
    add("B", EXP_BOOL, textValue("TRUE"));
    add("SM$CITY$MEAN", EXP_TEXT, intValue(40));
  }
  void TearDown() override { exp_clean(engine_); }
  // Pushes one value per symbol to keep the two tables aligned. The name must be new: a repeated
  // name answers EXP_OK without taking a new index, and the extra value would shift the values of
  // symbols added later.
  void add(const char* name, int type, exp_value value) {
    ASSERT_EQ(exp_add_symbol(engine_, name, type, 1, 0, 0), EXP_OK);
    values_.push_back(value);
  }
  /* The result of an expression, or "E<code>". */
  std::string eval(const std::string& text, bool condition = false) {
    // Compiles, evaluates and prints in one go. A failed compile leaves code null, so the early
    // return has nothing to free. Compile and evaluation errors look alike in the answer: E5 is a
    // refused condition, E9 a failed evaluation.
    exp_pcode* code = nullptr;
    int rc = exp_make_pcode(engine_, text.c_str(), 1, 0, condition, text.size(), &code);
    if (rc != EXP_OK) return "E" + std::to_string(rc);
    exp_value out;
    rc = exp_eval(engine_, code, resolveFrom, &values_, &out);
    // The code can go before the result is read, because the result owns its text. The text itself
    // must be copied by show before exp_value_free releases it.
    exp_free_pcode(engine_, code);
    if (rc != EXP_OK) return "E" + std::to_string(rc);
    std::string shown = show(out);
    exp_value_free(&out);
    return shown;
  }
  /* The code, line and column of a failed compile. */
  void expectError(const std::string& text, int code, int line, int column) {
    exp_pcode* pcode = nullptr;
    // Messages quote only the first 40 bytes, since some tests pass texts of up to a megabyte.
    EXPECT_EQ(exp_make_pcode(engine_, text.c_str(), 1, 0, 0, text.size(), &pcode), code) << text.substr(0, 40);
    EXPECT_EQ(pcode, nullptr);
    int got = 0, l = 0, c = 0;
    const char* message = nullptr;
    // Read straight after the compile: the next call on the engine replaces the error and may
    // invalidate the message.
    exp_error_info(engine_, &got, &message, &l, &c);
    EXPECT_EQ(got, code) << text.substr(0, 40);
    EXPECT_EQ(l, line) << text.substr(0, 40) << ": " << message;
    EXPECT_EQ(c, column) << text.substr(0, 40) << ": " << message;
    EXPECT_GT(strlen(message), 0u);
  }

  exp_engine* engine_ = nullptr;
  std::vector<exp_value> values_;
};

TEST_F(Engine, TheLanguage) {
  // Results are in show's notation, where the prefix fixes the type as well as the value: 6 / 2
  // must give r:3, not i:3. The pair 9007199254740993 and 9007199254740992.0 checks exact
  // comparison, since turning the integer into a double would round it to the same number. In 1 +
  // D - D the sum is the date 45001.5, and subtracting the date 45000.5 leaves the real 1.
  struct Case {
    const char* text;
    const char* result;
  } cases[] = {
      {"null = null", "null"},
      {"null or true", "true"},
      {"true or null", "true"},
      {"false and null", "false"},
      {"null and false", "false"},
      {"true and null", "null"},
      {"null or false", "null"},
      {"not null", "null"},
      {"not not not true", "false"},
      {"NOT False AND True", "true"},
      {"7 / 2", "r:3.5"},
      {"6 / 2", "r:3"},
      {"1 / 0", "null"},
      {"1.5 / 0.0", "null"},
      {"7 % 2", "i:1"},
      {"-7 % 2", "i:-1"},
      {"7 % 0", "null"},
      {"7.5 % 2", "r:1.5"},
      {"1 + 2 * 3", "i:7"},
      {"(1 + 2) * 3", "i:9"},
      {"-2 * 3", "i:-6"},
      {"- -2", "i:2"},
      {"10 - 2 - 3", "i:5"},
      {"9223372036854775807 + 1", "r:9.2233720368547758e+18"},
      {"-9223372036854775807 - 1", "i:-9223372036854775808"},
      {"-(-9223372036854775807 - 1)", "r:9.2233720368547758e+18"},
      {"99999999999999999999 > 9223372036854775807", "true"},
      {"9007199254740993 > 9007199254740992.0", "true"},
      {"1e999 > 1e308", "true"},
      {"-1e999 < 0", "true"},
      {"1e999 = 1e999", "true"},
      {"1 = 1.0", "true"},
      {"1 == 1", "true"},
      {"1 <> 2", "true"},
      {"1 != 1", "false"},
      {"2 >= 2 and 2 <= 2 and 1 < 2 and 3 > 2", "true"},
      {"1 < 2 = true", "true"},
      {"'10' > 9", "true"},
      {"' 10 ' = 10", "true"},
      {"'abc' > 9", "false"},
      {"'abc' < 9", "false"},
      {"'abc' != 9", "false"},
      {"'abc' = 'abc'", "true"},
      {"'abc' < 'abd'", "true"},
      {"'B' < 'a'", "true"},
      {"'ab' < 'abc'", "true"},
      {"'10' < '9'", "true"},
      {"'it''s'", "t:it's"},
      {"''", "t:"},
      {"'a' & 1 & 2.5 & true", "t:a12.5true"},
      {"'5' + 1", "i:6"},
      {"'x' + 1", "null"},
      {"true + 1", "i:2"},
      {"'true' = true", "true"},
      {"'x' = true", "false"},
      {"'\xff\xfe' = '\xff\xfe'", "true"},
      {"matches('a-1', '^[a-z]-[0-9]$')", "true"},
      {"A > 3 and S = 'Paris'", "true"},
      {"a * r", "r:12.5"},
      {"SM$City$Mean < a * 10", "true"},
      {"N = N", "null"},
      {"N or A > 3", "true"},
      {"E = ''", "true"},
      {"D - 1 < D", "true"},
      {"D - D", "r:0"},
      {"D + 1", "d:45001.5"},
      {"1 + D - D", "r:1"},
      {"D > 45000", "true"},
      {"len(D & '') = 19", "true"},
      {"D + 1e300 & ''", "t:1e+300"},
      {"I + 1", "i:13"},
      {"J", "null"},
      {"B and true", "true"},
      {"not A", "false"},
      {"not E", "true"},
      {"TRUE", "true"},
      {"Null", "null"},
  };
  for (const Case& c : cases) EXPECT_EQ(eval(c.text), c.result) << c.text;
}

TEST_F(Engine, NullInEveryPositionOfEveryOperator) {
  const char* ops[] = {"=", "==", "!=", "<>", "<", "<=", ">", ">=", "+", "-", "&", "*", "/", "%"};
  // One operand of each kind: integer, real and text literals, two text-typed symbols holding an
  // integer and a text, a date and a boolean. With the two null-null pairs this makes 16
  // expressions for each of the 14 operators.
  const char* others[] = {"1", "2.5", "'x'", "A", "S", "D", "true"};
  for (const char* op : ops) {
    // The literal null is a constant the compiler can fold, while the symbol N gets its null from
    // the resolver at evaluation. Using both covers the two ways a null reaches an operator.
    EXPECT_EQ(eval(std::string("null ") + op + " null"), "null") << op;
    EXPECT_EQ(eval(std::string("N ") + op + " N"), "null") << op;
    for (const char* other : others) {
      EXPECT_EQ(eval(std::string("null ") + op + " " + other), "null") << op << other;
      EXPECT_EQ(eval(std::string(other) + " " + op + " N"), "null") << op << other;
    }
  }
  EXPECT_EQ(eval("-null"), "null");
  EXPECT_EQ(eval("-N"), "null");
  /* Three-valued logic over every pair. */
  const char* truths[] = {"true", "false", "null"};
  // Rows are the left operand and columns the right, in the order true, false, null. A deciding
  // operand wins over null from either side: false and null is false, true or null is true.
  const char* andTable[3][3] = {{"true", "false", "null"}, {"false", "false", "false"}, {"null", "false", "null"}};
  const char* orTable[3][3] = {{"true", "true", "true"}, {"true", "false", "null"}, {"true", "null", "null"}};
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) {
      EXPECT_EQ(eval(std::string(truths[i]) + " and " + truths[j]), andTable[i][j]) << i << j;
      EXPECT_EQ(eval(std::string(truths[i]) + " or " + truths[j]), orTable[i][j]) << i << j;
    }
}

TEST_F(Engine, CompileErrorsAndTheirPositions) {
  // Columns count characters, not bytes: in the case with the accented letter the quoted text
  // fills columns 1 to 3, so the stray byte is at 9, where a byte count would say 10. In 'it'' the
  // doubled quote stands for a quote inside the text, which therefore never closes and is reported
  // at its opening quote. The text is a std::string so that the last case can hold a zero byte.
  struct Case {
    std::string text;
    int code, line, column;
  } cases[] = {
      {"", EXP_ERR_SYNTAX, 1, 1},
      {"   ", EXP_ERR_SYNTAX, 1, 4},
      {"A = = A", EXP_ERR_SYNTAX, 1, 5},
      {"1 +", EXP_ERR_SYNTAX, 1, 4},
      {"(1", EXP_ERR_SYNTAX, 1, 3},
      {"1)", EXP_ERR_SYNTAX, 1, 2},
      {"A # 1", EXP_ERR_SYNTAX, 1, 3},
      {"A ! 1", EXP_ERR_SYNTAX, 1, 3},
      {"\xff", EXP_ERR_SYNTAX, 1, 1},
      {"'\xc3\xa9' = A \xc3", EXP_ERR_SYNTAX, 1, 9},
      {"1e", EXP_ERR_SYNTAX, 1, 1},
      {"1.", EXP_ERR_SYNTAX, 1, 2},
      {"not", EXP_ERR_SYNTAX, 1, 4},
      {"not not not", EXP_ERR_SYNTAX, 1, 12},
      {"A and", EXP_ERR_SYNTAX, 1, 6},
      {"upper(S,)", EXP_ERR_SYNTAX, 1, 9},
      {"upper(S", EXP_ERR_SYNTAX, 1, 8},
      {"A B", EXP_ERR_SYNTAX, 1, 3},
      {"foo", EXP_ERR_UNKNOWN_SYMBOL, 1, 1},
      {"A +\n  foo", EXP_ERR_UNKNOWN_SYMBOL, 2, 3},
      {"'\xc3\xa9\xc3\xa9' = foo", EXP_ERR_UNKNOWN_SYMBOL, 1, 8},
      {"bar(1)", EXP_ERR_UNKNOWN_FUNCTION, 1, 1},
      {"A + upper(1, 2)", EXP_ERR_ARG_COUNT, 1, 5},
      {"substr('a')", EXP_ERR_ARG_COUNT, 1, 1},
      {"now(1)", EXP_ERR_ARG_COUNT, 1, 1},
      {"A = 'abc", EXP_ERR_UNTERMINATED_TEXT, 1, 5},
      {"'it''", EXP_ERR_UNTERMINATED_TEXT, 1, 1},
      {std::string("A\0B", 3), EXP_ERR_SYNTAX, 1, 2},
  };
  for (const Case& c : cases) expectError(c.text, c.code, c.line, c.column);
}

TEST_F(Engine, PositionsOfATextInsideALargerOne) {
  exp_pcode* code = nullptr;
  int line = 0, column = 0;
  EXPECT_EQ(exp_make_pcode(engine_, "A + foo", 5, 10, 0, 0, &code), EXP_ERR_UNKNOWN_SYMBOL);
  exp_error_info(engine_, nullptr, nullptr, &line, &column);
  EXPECT_EQ(line, 5);
  EXPECT_EQ(column, 15);
  EXPECT_EQ(exp_make_pcode(engine_, "A +\nfoo", 5, 10, 0, 0, &code), EXP_ERR_UNKNOWN_SYMBOL);
  exp_error_info(engine_, nullptr, nullptr, &line, &column);
  EXPECT_EQ(line, 6);
  EXPECT_EQ(column, 1);
}

TEST_F(Engine, TheConditionFlag) {
  struct Case {
    const char* text;
    bool condition;
  } cases[] = {
      {"A + 1", false},       {"A", false},
      {"null", false},        {"upper(S)", false},
      {"ifnull(A, true)", false}, {"-(A > 1)", false},
      {"A > 1", true},        {"(A > 1)", true},
      {"((true))", true},     {"false", true},
      {"not A", true},        {"A or S", true},
      {"contains(S, 'a')", true}, {"A + 1 = 2", true},
  };
  for (const Case& c : cases) {
    // Only a refusal with code 5 counts here, so the value the expression gives does not matter.
    // The same text without the flag must not be refused, which shows that the refusal comes from
    // the flag alone.
    EXPECT_EQ(eval(c.text, true) != "E5", c.condition) << c.text;
    EXPECT_NE(eval(c.text, false), "E5") << c.text;
  }
  int line = 0, column = 0;
  exp_pcode* code = nullptr;
  // The refusal names the first token of the expression, A at column 3 after two blanks, not the +
  // that makes it a value.
  EXPECT_EQ(exp_make_pcode(engine_, "  A + 1", 1, 0, 1, 0, &code), EXP_ERR_NOT_CONDITION);
  exp_error_info(engine_, nullptr, nullptr, &line, &column);
  EXPECT_EQ(line, 1);
  EXPECT_EQ(column, 3);
}

TEST_F(Engine, BoundsOfNestingLengthChainsAndNames) {
  /* 256 levels compile; 257 and 10 000 fail with code 6, without a stack
  ** overflow under AddressSanitizer. */
  auto nested = [](int levels, const char* open, const char* close) {
    // Builds the opening part levels times, a single 1, then the closing part as often, so the
    // parentheses balance and depth is the sole reason for a refusal.
    std::string s;
    for (int i = 0; i < levels; i++) s += open;
    s += "1";
    for (int i = 0; i < levels; i++) s += close;
    return s;
  };
  EXPECT_EQ(eval(nested(256, "(", ")")), "i:1");
  // The error stands at the first parenthesis past the limit, the 257th character. With abs( each
  // level takes four characters, so the 257th parenthesis is at column 4 * 257 = 1028.
  expectError(nested(257, "(", ")"), EXP_ERR_TOO_DEEP, 1, 257);
  expectError(nested(10000, "(", ")"), EXP_ERR_TOO_DEEP, 1, 257);
  expectError(nested(10000, "abs(", ")"), EXP_ERR_TOO_DEEP, 1, 1028);
  // These parentheses are never closed, yet the depth is reported and not the missing ends: the
  // limit is met before the end of the text.
  expectError(std::string(10000, '('), EXP_ERR_TOO_DEEP, 1, 257);
  /* Unary chains and operator chains are loops, not nesting. */
  std::string nots;
  // The count is odd on purpose: 10001 negations of true leave false, whereas an even count would
  // give true and could hide negations that were skipped.
  for (int i = 0; i < 10001; i++) nots += "not ";
  EXPECT_EQ(eval(nots + "true"), "false");
  std::string chain = "1";
  while (chain.size() + 2 <= EXP_MAX_TEXT) chain += "+1";
  // The chain is one digit plus two bytes per further term, so it holds (size + 1) / 2 ones. It
  // stops growing at 65535 bytes, which makes the sum 32768.
  EXPECT_EQ(eval(chain), "i:" + std::to_string((chain.size() + 1) / 2));
  // Grows in pieces of 5 bytes and keeps 14 in reserve, because the call and comparison put around
  // it take 13 and the whole must stay within EXP_MAX_TEXT.
  std::string cats = "'a'";
  while (cats.size() + 5 + 14 <= EXP_MAX_TEXT) cats += "&'bc'";
  EXPECT_EQ(eval("len(" + cats + ") > 10000"), "true");
  /* Exactly the limit compiles; a byte more, or 1 MB, fails with code 7. */
  std::string exact = "1" + std::string(EXP_MAX_TEXT - 1, ' ');
  EXPECT_EQ(eval(exact), "i:1");
  expectError(exact + " ", EXP_ERR_TOO_LONG, 1, 1);
  expectError(std::string(1 << 20, 'A'), EXP_ERR_TOO_LONG, 1, 1);
  /* A name of 10 000 characters: unknown, then known. */
  std::string name(10000, 'x');
  expectError(name, EXP_ERR_UNKNOWN_SYMBOL, 1, 1);
  const char* message = nullptr;
  exp_error_info(engine_, nullptr, &message, nullptr, nullptr);
  // The message must not carry the whole name of 10,000 characters; names are cut before they go
  // into a message.
  EXPECT_LT(strlen(message), 200u);
  ASSERT_EQ(exp_add_symbol(engine_, name.c_str(), EXP_TEXT, 1, 0, 0), EXP_OK);
  // The value goes in after the symbol, as in add, so that it lands at the new symbol's index.
  values_.push_back(intValue(7));
  EXPECT_EQ(eval(name + " = 7"), "true");
}

TEST_F(Engine, Symbols) {
  // The next symbol added gets this number as its index, so City is symbol before and ACC is
  // before + 1.
  int before = exp_symbol_count(engine_);
  /* Added twice, or in another case: one symbol, with its first record. */
  EXPECT_EQ(exp_add_symbol(engine_, "City", EXP_TEXT, 30, 0, 0), EXP_OK);
  // A repeated name with another type still answers EXP_OK. The checks below show that the first
  // spelling, type and size stay.
  EXPECT_EQ(exp_add_symbol(engine_, "CITY", EXP_INT, 8, 0, 0), EXP_OK);
  EXPECT_EQ(exp_add_symbol(engine_, "city", EXP_TEXT, 30, 0, 0), EXP_OK);
  ASSERT_EQ(exp_symbol_count(engine_), before + 1);
  exp_symbol record;
  const char* name = nullptr;
  ASSERT_EQ(exp_symbol_get(engine_, before, &record), EXP_OK);
  // Without flags the word is just the type code. ACC shows the flag kept beside it: 3 for the
  // real type with 0x100 gives 0x103.
  EXPECT_EQ(record.word, (unsigned)EXP_TEXT);
  EXPECT_EQ(record.size, 30);
  ASSERT_EQ(exp_symbol_name_get(engine_, before, &name), EXP_OK);
  EXPECT_STREQ(name, "City");
  EXPECT_EQ(exp_add_symbol(engine_, "ACC", EXP_REAL, 8, 2, EXP_SYMBOL_OWN), EXP_OK);
  ASSERT_EQ(exp_symbol_get(engine_, before + 1, &record), EXP_OK);
  EXPECT_EQ(record.word, (unsigned)(EXP_REAL | EXP_SYMBOL_OWN));
  EXPECT_EQ(record.scale, 2);
  /* Refusals. */
  EXPECT_EQ(exp_add_symbol(engine_, "X", 0, 1, 0, 0), EXP_ERR_ARGUMENT);
  // Type codes end at EXP_DATE, which is 5, and 0x200 is a flag bit that no symbol has. None of
  // the refused calls adds a symbol, which the later count of before + 2 + 100000 depends on.
  EXPECT_EQ(exp_add_symbol(engine_, "X", 6, 1, 0, 0), EXP_ERR_ARGUMENT);
  EXPECT_EQ(exp_add_symbol(engine_, "X", EXP_TEXT, 1, 0, 0x200), EXP_ERR_ARGUMENT);
  EXPECT_EQ(exp_add_symbol(engine_, "", EXP_TEXT, 1, 0, 0), EXP_ERR_ARGUMENT);
  EXPECT_EQ(exp_add_symbol(engine_, nullptr, EXP_TEXT, 1, 0, 0), EXP_ERR_ARGUMENT);
  EXPECT_EQ(exp_symbol_get(engine_, -1, &record), EXP_ERR_RANGE);
  EXPECT_EQ(exp_symbol_name_get(engine_, exp_symbol_count(engine_), &name), EXP_ERR_RANGE);
  /* 100 000 symbols; the last one compiles. */
  for (int i = 0; i < 100000; i++)
    ASSERT_EQ(exp_add_symbol(engine_, ("F" + std::to_string(i)).c_str(), EXP_TEXT, 1, 0, 0), EXP_OK);
  EXPECT_EQ(exp_symbol_count(engine_), before + 2 + 100000);
  exp_pcode* code = nullptr;
  ASSERT_EQ(exp_make_pcode(engine_, "f99999 = 1 and F0 = 2", 1, 0, 1, 0, &code), EXP_OK);
  /* Code compiled before an erase cannot be evaluated after it. */
  ASSERT_EQ(exp_erase_symbols(engine_), EXP_OK);
  EXPECT_EQ(exp_symbol_count(engine_), 0);
  exp_value out;
  // The stale check has to come before any symbol is resolved: values_ has no entries for the F
  // symbols, so a call of the resolver would fail and give EXP_ERR_EVAL instead.
  EXPECT_EQ(exp_eval(engine_, code, resolveFrom, &values_, &out), EXP_ERR_STALE);
  exp_free_pcode(engine_, code);
  expectError("A", EXP_ERR_UNKNOWN_SYMBOL, 1, 1);
}

TEST_F(Engine, TheSymbolsAnExpressionNeeds) {
  struct Case {
    const char* text;
    int code;
    std::vector<std::string> names;
  } cases[] = {
      {"AMOUNT > 3 and SM$CITY$MEAN < amount", EXP_OK, {"AMOUNT", "SM$CITY$MEAN"}},
      {"upper(x) = Y and nosuchfunction(z, X) or _$TASK_NAME = 'a'", EXP_OK, {"x", "Y", "z", "_$TASK_NAME"}},
      {"'AMOUNT' = 1 and true and null", EXP_OK, {}},
      {"A = = B", EXP_ERR_SYNTAX, {}},
      {"A = 'x", EXP_ERR_UNTERMINATED_TEXT, {}},
      {"", EXP_ERR_SYNTAX, {}},
  };
  for (const Case& c : cases) {
    // Names come back in the spelling of their first appearance, so AMOUNT and amount give one
    // entry. Called names, keywords and quoted texts are left out. After a failure the list is
    // empty, even when a name came before the error, as in A = = B, so nothing is left over from
    // the expression before.
    EXPECT_EQ(exp_determine_symbols(engine_, c.text, 0), c.code) << c.text;
    std::vector<std::string> got;
    const char* name = nullptr;
    while (exp_get_next_req_symbol(engine_, &name) == EXP_OK) got.push_back(name);
    EXPECT_EQ(got, c.names) << c.text;
  }
  EXPECT_EQ(exp_determine_symbols(engine_, std::string(10000, '(').c_str(), 0), EXP_ERR_TOO_DEEP);
  EXPECT_EQ(exp_determine_symbols(engine_, std::string(70000, 'a').c_str(), 0), EXP_ERR_TOO_LONG);
}

// Sets no result; returning the code of exp_call_fail is what ends the evaluation. The engine puts
// the function's name before the text, hence "broken: it went wrong" below.
int failing(exp_call* call, void*, int, const exp_value*, exp_value*) { return exp_call_fail(call, "it went wrong"); }

// Starts from the number that user points to, so that number must live as long as the function can
// be called. It adds the integer field of its arguments and counts a null as 0.
int sum(exp_call* call, void* user, int argc, const exp_value* argv, exp_value* result) {
  int64_t total = *static_cast<int64_t*>(user);
  for (int i = 0; i < argc; i++) total += argv[i].type == EXP_NULL ? 0 : argv[i].i;
  // The text has to outlive this call, so it comes from the evaluation's memory and not from a
  // local buffer. A 64-bit integer takes at most 20 characters and a terminator, well within 32
  // bytes.
  char* text = exp_call_alloc(call, 32);
  int n = snprintf(text, 32, "%lld", (long long)total);
  memset(result, 0, sizeof *result);
  result->type = EXP_TEXT;
  result->text = text;
  result->length = (size_t)n;
  return EXP_OK;
}

TEST_F(Engine, FunctionsTheirRefusalsAndTheirEvaluation) {
  struct Refusal {
    const char* name;
    int minp, maxp;
    const char* parms;
    char ret;
    int code;
  } refusals[] = {
      {"1st", 0, 0, "", 's', EXP_ERR_ARGUMENT},   {"a b", 0, 0, "", 's', EXP_ERR_ARGUMENT},
      {"", 0, 0, "", 's', EXP_ERR_ARGUMENT},      {"f", 2, 1, "", 's', EXP_ERR_ARGUMENT},
      {"f", -1, 1, "", 's', EXP_ERR_ARGUMENT},    {"f", 0, 65, "", 's', EXP_ERR_ARGUMENT},
      {"f", 1, 1, "x", 's', EXP_ERR_ARGUMENT},    {"f", 1, 1, "s", 'z', EXP_ERR_ARGUMENT},
      {"UPPER", 1, 1, "s", 's', EXP_ERR_EXISTS},
  };
  // Taken before the refusals to show that a refused registration leaves no entry behind.
  int count = exp_get_function_count(engine_);
  for (const Refusal& r : refusals)
    EXPECT_EQ(exp_register_function(engine_, r.name, r.minp, r.maxp, r.parms, r.ret, 0, "", nullptr, nullptr), r.code)
        << r.name;
  EXPECT_EQ(exp_get_function_count(engine_), count);
  /* Without an implementation a function compiles and gives null. */
  ASSERT_EQ(exp_register_function(engine_, "getvar", 1, 2, "ss", 's', 255, "d", nullptr, nullptr), EXP_OK);
  EXPECT_EQ(eval("getvar('x')"), "null");
  EXPECT_EQ(eval("isnull(GetVar('x', 'y'))"), "true");
  /* Arguments arrive converted to their letters; the last letter repeats. */
  int64_t base = 100;
  ASSERT_EQ(exp_register_function(engine_, "total", 0, 5, "n", 's', 20, "sum", sum, &base), EXP_OK);
  EXPECT_EQ(eval("total()"), "t:100");
  // The single letter n stands for all five parameters. '1' converts to 1, true to 1, and 'x' does
  // not convert and arrives as null, so the total is 100 + 1 + 2 + 1 + 0 + 0 = 104.
  EXPECT_EQ(eval("total('1', 2, true, null, 'x')"), "t:104");
  exp_function_info info;
  ASSERT_EQ(exp_get_function_info(engine_, exp_get_function_count(engine_) - 1, &info), EXP_OK);
  EXPECT_STREQ(info.name, "total");
  EXPECT_EQ(info.maxp, 5);
  EXPECT_EQ(info.ret, 's');
  EXPECT_EQ(info.ret_length, 20);
  EXPECT_EQ(exp_get_function_info(engine_, exp_get_function_count(engine_), &info), EXP_ERR_RANGE);
  /* A failing function ends the evaluation with its text and position. */
  ASSERT_EQ(exp_register_function(engine_, "broken", 0, 0, "", 'b', 0, "", failing, nullptr), EXP_OK);
  EXPECT_EQ(eval("false and broken()"), "false");
  EXPECT_EQ(eval("A > 1 and\n  broken()"), "E9");
  int line = 0, column = 0;
  const char* text = nullptr;
  exp_error_info(engine_, nullptr, &text, &line, &column);
  EXPECT_STREQ(text, "broken: it went wrong");
  EXPECT_EQ(line, 2);
  EXPECT_EQ(column, 3);
}

TEST_F(Engine, ResolversAndTheTestHook) {
  exp_pcode* code = nullptr;
  ASSERT_EQ(exp_make_pcode(engine_, "A > 1", 1, 0, 1, 0, &code), EXP_OK);
  std::vector<exp_value> none;
  exp_value out;
  EXPECT_EQ(exp_eval(engine_, code, resolveFrom, &none, &out), EXP_ERR_EVAL);
  EXPECT_EQ(exp_eval(engine_, code, nullptr, nullptr, &out), EXP_ERR_EVAL);
  /* A value of no known type is null. */
  std::vector<exp_value> odd = {nullValue()};
  // The unknown type code is treated as null, and a comparison with null is null, so the
  // evaluation succeeds with a null result.
  odd[0].type = 42;
  ASSERT_EQ(exp_eval(engine_, code, resolveFrom, &odd, &out), EXP_OK);
  EXPECT_EQ(out.type, EXP_NULL);
  exp_free_pcode(engine_, code);
  EXPECT_EQ(exp_eval(nullptr, nullptr, nullptr, nullptr, &out), EXP_ERR_ARGUMENT);

  // An armed refusal is used up by the first call that meets it, so the second exp_init succeeds.
  // Registration below behaves the same, and the refused name f is still free afterwards.
  exp_test_refuse(EXP_TEST_REFUSE_INIT);
  EXPECT_EQ(exp_init(), nullptr);
  exp_engine* again = exp_init();
  EXPECT_NE(again, nullptr);
  exp_test_refuse(EXP_TEST_REFUSE_REGISTER);
  EXPECT_EQ(exp_register_function(again, "f", 0, 0, "", 'b', 0, "", nullptr, nullptr), EXP_ERR_REFUSED);
  EXPECT_EQ(exp_register_function(again, "f", 0, 0, "", 'b', 0, "", nullptr, nullptr), EXP_OK);
  EXPECT_EQ(register_expression_addons(again, "OTHER"), EXP_ERR_ARGUMENT);
  exp_clean(again);
}

/* ---- the typed form against the code as parsed ---- */

/* A random expression over typed symbols, constants of every kind, every
** operator and a few functions, nested a few levels. */
class ExpressionMaker {
 public:
  explicit ExpressionMaker(unsigned seed) : rng_(seed) {}
  std::string make(int depth = 0) {
    // Beyond depth 3 the pick is limited to symbols and constants, which ends the recursion. Above
    // that, 5 of the 12 picks fall to the default case, so operators with two operands are the
    // most frequent.
    int pick = depth > 3 ? pickOf(3) : pickOf(12);
    switch (pick) {
      case 0: return leaf();
      case 1: return leaf();
      case 2: return constant();
      case 3: return "-" + make(depth + 1);
      case 4: return "not " + make(depth + 1);
      case 5: {
        static const char* k_functions[] = {"len", "upper", "isnull", "abs", "round", "tonumber", "trim"};
        return std::string(k_functions[pickOf(7)]) + "(" + make(depth + 1) + ")";
      }
      case 6: return "ifnull(" + make(depth + 1) + ", " + make(depth + 1) + ")";
      default: {
        static const char* k_ops[] = {"+", "-", "*", "/", "%", "&", "=", "!=", "<", "<=", ">", ">=", "and", "or"};
        return "(" + make(depth + 1) + " " + k_ops[pickOf(14)] + " " + make(depth + 1) + ")";
      }
    }
  }

 private:
  // Takes the remainder of the generator's output instead of using a standard distribution, whose
  // results differ between library implementations.
  int pickOf(int n) { return (int)(rng_() % (unsigned)n); }
  std::string leaf() {
    static const char* k_symbols[] = {"I", "R", "B", "D", "S", "T"};
    return k_symbols[pickOf(6)];
  }
  std::string constant() {
    // Chosen for the edges of folding and conversion: zero divisors in both number types, the
    // largest 64-bit integer, an integer beyond it that is read as a real, and texts that do and
    // do not convert to a number or a boolean. The count in pickOf must follow the table.
    static const char* k_constants[] = {"0", "1", "-1", "7", "2.5", "0.0", "1e308", "9223372036854775807",
                                        "99999999999999999999", "'12'", "'x'", "''", "'true'", "true", "false",
                                        "null", "'2.5e1'", "3"};
    return k_constants[pickOf(18)];
  }
  std::mt19937 rng_;
};

/* Everything an evaluation gives: the result or the error code, text and
** position. */
std::string outcome(exp_engine* engine, exp_pcode* code, std::vector<exp_value>& values) {
  // Flattens success and failure into one string, so a single comparison also catches a typed form
  // that fails elsewhere, or with another text, than the plain code.
  exp_value out;
  int rc = exp_eval(engine, code, resolveFrom, &values, &out);
  if (rc != EXP_OK) {
    int line = 0, column = 0;
    const char* text = "";
    exp_error_info(engine, nullptr, &text, &line, &column);
    return "E" + std::to_string(rc) + " " + text + " " + std::to_string(line) + ":" + std::to_string(column);
  }
  std::string shown = show(out);
  exp_value_free(&out);
  return shown;
}

/* The typed form gives what the code as parsed gives, for expressions over
** integer, real, boolean, date and text symbols whose values come in every
** type (texts that are numbers or not, reals with and without a fraction,
** nulls), with nulls in every position and constants folded. */
TEST(EngineTypedForm, GivesWhatTheCodeAsParsedGives) {
  exp_engine* engine = exp_init();
  ASSERT_EQ(register_expression_addons(engine, "MONENG"), EXP_OK);
  const struct {
    const char* name;
    int type;
  } symbols[] = {{"I", EXP_INT}, {"R", EXP_REAL}, {"B", EXP_BOOL}, {"D", EXP_DATE}, {"S", EXP_TEXT}, {"T", EXP_TEXT}};
  for (const auto& s : symbols) ASSERT_EQ(exp_add_symbol(engine, s.name, s.type, 1, 0, 0), EXP_OK);
  /* Rows of values for I, R, B, D, S and T. */
  std::vector<std::vector<exp_value>> rows = {
      {intValue(5), realValue(2.5), textValue("true"), realValue(45000.5, EXP_DATE), textValue("Paris"), intValue(3)},
      {nullValue(), nullValue(), nullValue(), nullValue(), nullValue(), nullValue()},
      {textValue("12"), textValue("7"), intValue(0), intValue(45000), textValue("12"), realValue(-0.5)},
      {textValue("x"), realValue(3.0), textValue("maybe"), textValue("1"), textValue(""), textValue("2.5e1")},
      {realValue(4.5), intValue(-9), realValue(1.0), realValue(1.5), intValue(7), realValue(1e308)},
      {intValue(INT64_MAX), realValue(-1e308), intValue(1), nullValue(), realValue(2.5, EXP_DATE), intValue(-1)},
  };
  ExpressionMaker maker(20261229);
  int compared = 0, shorter = 0;
  for (int e = 0; e < 4000; e++) {
    std::string text = maker.make();
    exp_pcode *typed = nullptr, *plain = nullptr;
    int typedRc = exp_make_pcode(engine, text.c_str(), 1, 0, 0, text.size(), &typed);
    // The switch holds for every compile that follows, so it is on only around the plain one; left
    // on, the next typed compile would also give plain code and the test would compare like with
    // like.
    exp_test_plain_code(1);
    int plainRc = exp_make_pcode(engine, text.c_str(), 1, 0, 0, text.size(), &plain);
    exp_test_plain_code(0);
    ASSERT_EQ(typedRc, plainRc) << text;
    // A random text may be one the language refuses. Both compiles must then give the same code,
    // and there is nothing to evaluate.
    if (typedRc != EXP_OK) continue;
    shorter += exp_test_code_length(typed) < exp_test_code_length(plain);
    for (auto& row : rows) {
      ASSERT_EQ(outcome(engine, typed, row), outcome(engine, plain, row)) << text;
      compared++;
    }
    exp_free_pcode(engine, typed);
    exp_free_pcode(engine, plain);
  }
  // Each expression that compiles adds six comparisons, one per row, out of 24000 possible. The
  // bound therefore asks that at least 3334 of the 4000 texts compile.
  EXPECT_GT(compared, 20000);
  EXPECT_GT(shorter, 500) << "constant parts are folded";
  exp_clean(engine);
}

/* Constant parts become constants, so an expression of constants is one
** operation; and or or with a deciding constant on the left is that
** constant, a symbol or call it jumps over never being evaluated; what is
** left of a fold errs where the code as parsed errs. */
TEST_F(Engine, ConstantPartsAreFolded) {
  struct {
    const char* text;
    int length; /* operations of the typed form */
    const char* result;
  } cases[] = {
      {"2 * 3 + 4 > 9", 1, "true"},
      {"'a' & 'b' & 1", 1, "t:ab1"},
      {"not (1 < 2) or 1 / 0 = null", 1, "null"},
      {"false and A > 1", 1, "false"},
      {"true or upper(S) = 'x'", 1, "true"},
      {"-(-9223372036854775807 - 1)", 1, "r:9.2233720368547758e+18"},
      {"I + 2 * 3", 2, "i:18"},
      {"A > 2 * 2", 2, "true"},
      {"A * (1 + 1) - 1", 5, "i:9"}, /* a text symbol: no typed operation */
      {"upper(S) = 'PA' & 'RIS'", 3, "true"},
  };
  for (const auto& c : cases) {
    exp_pcode* code = nullptr;
    ASSERT_EQ(exp_make_pcode(engine_, c.text, 1, 0, 0, 0, &code), EXP_OK) << c.text;
    EXPECT_EQ(exp_test_code_length(code), c.length) << c.text;
    exp_free_pcode(engine_, code);
    EXPECT_EQ(eval(c.text), c.result) << c.text;
  }
}

/* ---- the differential test against SQLite ---- */

struct Row {
  exp_value amount, city, name;
};

/* A random predicate in both languages: ours and SQLite's. Comparisons put
** like with like: numbers with numbers, texts with texts. */
class PredicateMaker {
 public:
  explicit PredicateMaker(unsigned seed) : rng_(seed) {}
  // Writes the same predicate into both strings. Picks 0 to 3 give a leaf, 4 a negation, 5 and 6 a
  // connective; past depth 2 only leaves are made, so at most three levels nest. Operands are put
  // in parentheses, so differing precedence rules cannot make the two texts mean different things.
  void make(int depth, std::string& ours, std::string& theirs) {
    int pick = depth > 2 ? 0 : pickOf(7);
    if (pick <= 3) return leaf(ours, theirs);
    std::string a, b, c, d;
    if (pick == 4) {
      make(depth + 1, a, b);
      ours = "not (" + a + ")";
      theirs = "NOT (" + b + ")";
      return;
    }
    make(depth + 1, a, b);
    make(depth + 1, c, d);
    const char* op = pick == 5 ? "and" : "or";
    ours = "(" + a + ") " + op + " (" + c + ")";
    theirs = "(" + b + ") " + op + " (" + d + ")";
  }

 private:
  int pickOf(int n) { return (int)(rng_() % (unsigned)n); }
  std::string number() {
    // Runs from -60 to 159, the range of the amounts in the rows, so equality and order tests have
    // rows on both sides.
    int v = pickOf(220) - 60;
    if (pickOf(4) == 0) return std::to_string(v) + ".5";
    return v < 0 ? "(" + std::to_string(v) + ")" : std::to_string(v);
  }
  std::string text() {
    static const char* k_texts[] = {"'PARIS'", "'Paris'", "'paris'", "'LYON'", "''", "'NICE'", "'B'", "'a'", "'Zed'"};
    return k_texts[pickOf(9)];
  }
  const char* cmp() {
    static const char* k_ops[] = {"=", "!=", "<", "<=", ">", ">=", "<>", "=="};
    return k_ops[pickOf(8)];
  }
  void leaf(std::string& ours, std::string& theirs) {
    std::string op = cmp();
    switch (pickOf(9)) {
      case 0: ours = theirs = "AMOUNT " + op + " " + number(); break;
      case 1: ours = theirs = number() + " " + op + " AMOUNT"; break;
      case 2: ours = theirs = "AMOUNT + " + number() + " " + op + " " + number(); break;
      case 3: ours = theirs = "AMOUNT * 2 - " + number() + " " + op + " -AMOUNT"; break;
      case 4: ours = theirs = "CITY " + op + " " + text(); break;
      case 5: ours = theirs = "upper(CITY) " + op + " " + text(); break;
      case 6: ours = theirs = "CITY " + op + " NAME"; break;
      case 7: {
        std::string t = text();
        ours = "NAME & CITY " + op + " " + t;
        theirs = "NAME || CITY " + op + " " + t;
        break;
      }
      // First writes a null test, then in half of the cases replaces it with a comparison of
      // lengths. The names are ASCII, so counting bytes or characters gives the same length.
      default: {
        const char* column = pickOf(2) ? "CITY" : "AMOUNT";
        ours = std::string("isnull(") + column + ")";
        theirs = std::string("(") + column + " IS NULL)";
        if (pickOf(2)) {
          std::string k = std::to_string(pickOf(6));
          ours = "len(NAME) " + op + " " + k;
          theirs = "length(NAME) " + op + " " + k;
        }
        break;
      }
    }
  }
  std::mt19937 rng_;
};

int resolveRow(void* user, int symbol, exp_value* value) {
  // The symbols must have been added in the order AMOUNT, CITY, NAME; any index but 0 and 1 is
  // taken for the name.
  const Row* row = static_cast<const Row*>(user);
  *value = symbol == 0 ? row->amount : symbol == 1 ? row->city : row->name;
  return 0;
}

TEST(EngineDifferential, TenThousandPredicatesSelectWhatSqliteSelects) {
  std::mt19937 rng(20261228);
  static const char* k_cities[] = {"PARIS", "Paris", "paris", "LYON", "Lyon", "", "NICE", "B", "a", "Zed", "zed"};
  std::vector<std::string> texts;
  // The rows and the bound parameters keep pointers into these strings. Growth of the vector could
  // move short strings and leave the pointers dangling, so room is reserved up front: 120 rows
  // with two texts each need at most 240 of the 1000 places.
  texts.reserve(1000);
  std::vector<Row> rows;
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  // Columns without a declared type do no conversion, so SQLite keeps integers, reals and texts as
  // bound, just as the engine gets them.
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE t(AMOUNT, CITY, NAME)", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_stmt* insert = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO t(rowid, AMOUNT, CITY, NAME) VALUES (?, ?, ?, ?)", -1, &insert, nullptr), SQLITE_OK);
  const int k_rows = 120;
  for (int i = 0; i < k_rows; i++) {
    Row row;
    row.amount = nullValue();
    row.city = nullValue();
    row.name = nullValue();
    // The rowid equals the index in rows, which lets both sides describe a selection as a set of
    // the same numbers.
    sqlite3_bind_int(insert, 1, i);
    int kind = (int)(rng() % 10);
    if (kind == 0) {
      sqlite3_bind_null(insert, 2);
    } else if (kind < 4) {
      // Gives -60.0 to 159.95 in steps of 0.05, so some reals equal an integer or a half in the
      // predicates and others fall between them.
      double r = (double)((int)(rng() % 4400) - 1200) / 20.0;
      row.amount = realValue(r);
      sqlite3_bind_double(insert, 2, r);
    } else {
      int64_t v = (int64_t)(rng() % 220) - 60;
      row.amount = intValue(v);
      sqlite3_bind_int64(insert, 2, v);
    }
    for (int column = 0; column < 2; column++) {
      exp_value& cell = column == 0 ? row.city : row.name;
      if (rng() % 10 == 0) {
        // A reset keeps the old bindings, so a null must be bound explicitly; otherwise the
        // previous row's text would be inserted while our own cell is null.
        sqlite3_bind_null(insert, 3 + column);
        continue;
      }
      texts.push_back(k_cities[rng() % 11]);
      cell = textValue(texts.back().c_str());
      sqlite3_bind_text(insert, 3 + column, texts.back().c_str(), -1, SQLITE_STATIC);
    }
    ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
    sqlite3_reset(insert);
    rows.push_back(row);
  }
  sqlite3_finalize(insert);

  exp_engine* engine = exp_init();
  ASSERT_EQ(register_expression_addons(engine, "MONENG"), EXP_OK);
  // Text-typed symbols take a value of any type, so AMOUNT reaches the engine as the integer, real
  // or null stored in the row.
  for (const char* name : {"AMOUNT", "CITY", "NAME"}) ASSERT_EQ(exp_add_symbol(engine, name, EXP_TEXT, 1, 0, 0), EXP_OK);
  PredicateMaker maker(7);
  int differences = 0;
  int partial = 0; /* predicates that select some rows but not all */
  for (int p = 0; p < 10000 && differences < 5; p++) {
    std::string ours, theirs;
    maker.make(0, ours, theirs);
    exp_pcode* code = nullptr;
    ASSERT_EQ(exp_make_pcode(engine, ours.c_str(), 1, 0, 1, 0, &code), EXP_OK) << ours;
    std::set<int> selected, expected;
    for (int i = 0; i < k_rows; i++) {
      exp_value out;
      ASSERT_EQ(exp_eval(engine, code, resolveRow, &rows[(size_t)i], &out), EXP_OK) << ours;
      // A null result does not select the row, as in WHERE, so both the type and the value are
      // tested.
      if (out.type == EXP_BOOL && out.i) selected.insert(i);
      exp_value_free(&out);
    }
    exp_free_pcode(engine, code);
    sqlite3_stmt* query = nullptr;
    std::string sql = "SELECT rowid FROM t WHERE " + theirs;
    ASSERT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &query, nullptr), SQLITE_OK) << sql << sqlite3_errmsg(db);
    while (sqlite3_step(query) == SQLITE_ROW) expected.insert(sqlite3_column_int(query, 0));
    sqlite3_finalize(query);
    // Counts predicates that select some rows but not all; one that selects none or all would say
    // little about the comparison.
    if (!expected.empty() && expected.size() < (size_t)k_rows) partial++;
    if (selected != expected) {
      differences++;
      ADD_FAILURE() << ours << "\n" << sql << "\nours " << selected.size() << " rows, SQLite " << expected.size();
    }
  }
  /* Most predicates tell rows apart, so the comparison is not vacuous. */
  EXPECT_GT(partial, 5000);
  exp_clean(engine);
  sqlite3_close(db);
}

}  // namespace
