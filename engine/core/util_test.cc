/*
** Tests of the engine's text helpers: UTF-8 by code point, bounded copies,
** the formatter, numbers, name comparison, similarity and the argument
** checks of the back ends.
*/
#include <gtest/gtest.h>
#include <limits.h>
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>

#include "tamsel.h"
#include "vq_test_env.h"
#include "vqi_error.h"
#include "vqi_session.h"
#include "vqi_util.h"

namespace {

/* A handle on a home made of a temporary directory with the library file. */
class HandleTest : public ::testing::Test {
 protected:
  // A failed assertion here is fatal, and gtest then skips the test body, so the tests may use h_
  // without checking it.
  void SetUp() override {
    ASSERT_EQ(vq_init2(session_.out(), home_.c_str(), nullptr), 0);
    h_ = session_.get();
  }
  // Order matters: home_ is made inside dir_, and destruction runs in reverse, so session_ closes
  // before its directory object goes. h_ is borrowed from session_ and must not be closed by a
  // test.
  vqtest::TempDir dir_;
  std::string home_ = vqtest::make_home(dir_);
  vqtest::Session session_;
  vq_session* h_ = nullptr;
};

// Runs vqi_vformat on a buffer filled with 'X' and checks that the result is the length actually
// written, not the length wanted. size must be 1 to 256: at 0 the n < size check cannot hold.
std::string Format(uint32_t size, const char* format, ...) {
  char buffer[256];
  memset(buffer, 'X', sizeof buffer);
  va_list args;
  va_start(args, format);
  uint32_t n = vqi_vformat(buffer, size, format, args);
  va_end(args);
  EXPECT_EQ(n, strlen(buffer));
  EXPECT_LT(n, size);
  // At size 256 there is no byte behind the room to look at, so the overrun check is left out.
  if (size < sizeof buffer) {
    EXPECT_EQ(buffer[size], 'X') << "wrote past the buffer";
  }
  return buffer;
}

TEST(Format, ConversionsAndCuts) {
  // Room 10 leaves 9 characters and the terminator: "dir\file." is 9, and "txt" is dropped.
  EXPECT_EQ(Format(10, "%s%c%s", "dir", '\\', "file.txt"), "dir\\file.");
  EXPECT_EQ(Format(100, "%d - %s at line %d in file %s", -302, "bad tag", 17, "a.loc"),
            "-302 - bad tag at line 17 in file a.loc");
  // INT_MIN has no positive counterpart in an int, so a formatter that simply negates the value
  // would get this one wrong.
  EXPECT_EQ(Format(100, "%d|%d|%d", INT_MIN, INT_MAX, 0), "-2147483648|2147483647|0");
  EXPECT_EQ(Format(100, "'%s' is null.", "name"), "'name' is null.");
  EXPECT_EQ(Format(100, "%s.loc", (const char*)nullptr), ".loc");
  EXPECT_EQ(Format(100, "a%fb%s", 2.5, "c"), "abc");  // %f consumes its double
  // A doubled percent is no escape here: it takes the 7 as its argument, and %x prints -8 in
  // decimal.
  EXPECT_EQ(Format(100, "%%|%x", 7, -8), "7|-8");      // any other letter reads an int
  EXPECT_EQ(Format(100, "100%"), "100%");              // a lone % at the end is copied
  EXPECT_EQ(Format(100, ""), "");
  EXPECT_EQ(Format(1, "%s", "abc"), "");
  // Numbers are cut like text, with no sign in the output that digits are missing.
  EXPECT_EQ(Format(4, "%d", 123456), "123");
  // A text cut by the room keeps whole UTF-8 characters.
  EXPECT_EQ(Format(3, "%s", "a\xC3\xA9"), "a");
  // Three bytes and the terminator just fill size 4. With size 3 one byte would be left for the
  // two-byte character, so it is dropped whole.
  EXPECT_EQ(Format(4, "%s", "a\xC3\xA9"), "a\xC3\xA9");
}

TEST(Utf8, CutKeepsWholeCharacters) {
  // The result is the longest length up to len that splits no character. In the stray byte case
  // the cut at 2 already ends a whole character, so looking only at whether the next byte is a
  // continuation byte would wrongly step back to 0.
  struct {
    const char* text;
    size_t len, expected;
  } cases[] = {
      {"abc", 2, 2},
      {"a\xC3\xA9", 2, 1},             // inside e-acute
      {"a\xC3\xA9", 3, 3},
      {"\xE2\x82\xAC" "b", 2, 0},      // inside the euro sign
      {"\xF0\x9F\x98\x80", 3, 0},
      {"\xC3\xA9\xA9", 2, 2},          // a stray continuation byte is not a character
      {"", 0, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(vqi_utf8_cut(c.text, c.len), c.expected) << c.len;
}

// Well-formedness as the regular-expression matcher judges it: shortest
// forms only, no surrogates, nothing above U+10FFFF, no cut sequence.
TEST(Utf8, ValidRejectsMalformedSequences) {
  // The lengths are in bytes: the mixed text is 3 + 2 + 1 + 3 + 1 + 4 = 14. "\x80" and "abc" are
  // separate literals because a hex escape would otherwise take a, b and c as further digits.
  struct {
    const char* text;
    size_t len;
    int valid;
  } cases[] = {
      {"", 0, 1},
      {"plain ascii", 11, 1},
      {"Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", 14, 1},
      {"\xC3", 1, 0},              // cut two-byte sequence
      {"\xE2\x82", 2, 0},          // cut three-byte sequence
      {"\xC0\xAF", 2, 0},          // overlong '/'
      {"\xE0\x80\xAF", 3, 0},      // overlong, three bytes
      {"\xED\xA0\x80", 3, 0},      // surrogate U+D800
      {"\xF4\x90\x80\x80", 4, 0},  // above U+10FFFF
      {"\x80" "abc", 4, 0},         // stray continuation byte
      {"\xFF", 1, 0},
      {"ab\xC3\xA9", 3, 0},         // the length cuts the last character
  };
  for (const auto& c : cases) EXPECT_EQ(c.valid, vqi_utf8_valid(c.text, c.len)) << c.text;
}

// With no room not even a terminator is written. This calls vqi_format directly because the Format
// helper needs a size of at least 1.
TEST(Format, SizeZeroWritesNothing) {
  char buffer[4] = {'X', 'X', 'X', 'X'};
  EXPECT_EQ(vqi_format(buffer, 0, "%s", "abc"), 0u);
  EXPECT_EQ(buffer[0], 'X');
}

// The result is the source length, so a result not below the size means a cut: 6 against 4 is cut,
// 6 against 7 fits with its terminator.
TEST(PlainText, StrlcpyCutsAndReportsSourceLength) {
  char buffer[8];
  memset(buffer, 'X', sizeof buffer);
  EXPECT_EQ(vqi_strlcpy(buffer, "abcdef", 4), 6u);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(buffer[4], 'X');
  EXPECT_EQ(vqi_strlcpy(buffer, "abcdef", 7), 6u);
  EXPECT_STREQ(buffer, "abcdef");
  buffer[0] = 'Q';
  // Size 0 returns 0 and not the source length, unlike the usual strlcpy, so the cut test above
  // does not carry over to it.
  EXPECT_EQ(vqi_strlcpy(buffer, "abcdef", 0), 0u);
  EXPECT_EQ(buffer[0], 'Q');
}

// The longest value is INT_MIN with 11 characters, so VQ_INT_TEXT_SIZE has to be at least 12.
TEST(PlainText, IntToText) {
  char buffer[VQ_INT_TEXT_SIZE];
  EXPECT_STREQ(vqi_int_to_text(0, buffer), "0");
  EXPECT_STREQ(vqi_int_to_text(-1, buffer), "-1");
  EXPECT_STREQ(vqi_int_to_text(INT_MIN, buffer), "-2147483648");
  EXPECT_STREQ(vqi_int_to_text(INT_MAX, buffer), "2147483647");
}

TEST(PlainText, SmallHelpers) {
  char text[] = "abc\xC3\xA9Z-9";
  // The last argument picks the direction, 0 for upper and 1 for lower case. Bytes outside ASCII
  // letters stay, so both bytes of the e-acute come through unchanged.
  vqi_ascii_case(nullptr, text, 0);
  EXPECT_STREQ(text, "ABC\xC3\xA9Z-9");
  vqi_ascii_case(nullptr, text, 1);
  EXPECT_STREQ(text, "abc\xC3\xA9z-9");

  // A hit is reported as -1, so callers should test for nonzero and not compare with 1.
  EXPECT_EQ(vqi_has_comma("a,b"), -1);
  EXPECT_EQ(vqi_has_comma("ab"), 0);
  EXPECT_EQ(vqi_has_comma(nullptr), 0);

  // The copy belongs to the caller and is released with free(); a null source gives null.
  char* copy = vqi_strdup("hello");
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy, "hello");
  free(copy);
  EXPECT_EQ(vqi_strdup(nullptr), nullptr);

  uint32_t out = 7;
  EXPECT_EQ(vqi_out_clear(nullptr, &out), 0);
  EXPECT_EQ(out, 0u);
}

// Near 1.0 a gap of 0.004 counts as equal and a gap of 0.006 does not, in either order of the
// arguments.
TEST(Numbers, DoubleCompare) {
  struct {
    double a, b;
    int expected;
  } cases[] = {
      {1.0, 1.004, 0}, {1.004, 1.0, 0}, {1.0, 1.006, -1}, {1.006, 1.0, 1},
      {2.0, 2.0, 0},   {-1.0, 1.0, -1}, {5.0, -5.0, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(vqi_double_compare(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

/* Switches LC_NUMERIC to a locale whose decimal mark is a comma, making one
** with localedef in a temporary directory when none is installed; puts the
** "C" locale back and removes what it made when it goes. */
class CommaLocale {
 public:
  // A failed setlocale changes nothing, so the names can be tried in turn until one works. When
  // none does and localedef fails too, active_ stays false and the test using it is skipped.
  CommaLocale() {
    const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE", "fr_FR"};
    for (const char* name : names)
      if ((active_ = setlocale(LC_NUMERIC, name) != nullptr)) return;
    dir_ = std::make_unique<vqtest::TempDir>();
    std::string cmd = "localedef -i de_DE -f UTF-8 " + dir_->sub("de_DE.UTF-8") + " >/dev/null 2>&1";
    if (system(cmd.c_str()) != 0) return;
    // LOCPATH has to point at the new directory before setlocale runs, since the C library looks
    // there for the locale by name.
    locpath_ = std::make_unique<vqtest::EnvGuard>("LOCPATH", dir_->path().c_str());
    active_ = setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  }
  // The locale is put back before the members go; after that locpath_ is destroyed first and dir_
  // last, the reverse of their declaration.
  ~CommaLocale() { setlocale(LC_NUMERIC, "C"); }
  bool active() const { return active_; }

 private:
  bool active_ = false;
  std::unique_ptr<vqtest::TempDir> dir_;
  std::unique_ptr<vqtest::EnvGuard> locpath_;
};

TEST(Numbers, AtofIgnoresProcessLocale) {
  CommaLocale comma;
  if (!comma.active()) GTEST_SKIP() << "no locale with a decimal comma";
  // With a decimal comma strtod stops at the point and gives 2.0. Without this proof that the
  // switch took effect, the checks below would pass in any locale.
  ASSERT_EQ(strtod("2.5", nullptr), 2.0) << "the process locale should use a comma";
  EXPECT_EQ(vqi_atof_c("2.5"), 2.5);
  // Leading blanks are skipped and the x ends the number: -0.125 times 100 is -12.5.
  EXPECT_EQ(vqi_atof_c("  -0.125e2x"), -12.5);
  EXPECT_EQ(strtod("2,5", nullptr), 2.5);  // the process locale is left as it was
}

TEST(Numbers, AtofPlain) {
  EXPECT_EQ(vqi_atof_c("2.5"), 2.5);
  EXPECT_EQ(vqi_atof_c("+7"), 7.0);
  // Text without a number and a null both give 0.0, so the result alone cannot tell them from a
  // real zero.
  EXPECT_EQ(vqi_atof_c("abc"), 0.0);
  EXPECT_EQ(vqi_atof_c(nullptr), 0.0);
}

TEST(Names, CompareWithoutExtension) {
  // Names are compared up to the first dot, so "abc.x.y" equals "abc.z". A name with no extension
  // is still not equal to the same name with one: it sorts before it. Case counts, with 'A' before
  // 'a'.
  struct {
    const char *a, *b;
    int sign;  // -1, 0, 1
  } cases[] = {
      {"abc.x", "abc.y", 0}, {"abc", "abc", 0},  {"abc.x.y", "abc.z", 0},
      {"abc", "abc.y", -1},  {"abc.y", "abc", 1}, {"abc", "abd", -1},
      {"ab", "abc", -1},     {"", "", 0},        {"Abc", "abc", -1},
  };
  for (const auto& c : cases) {
    int r = vqi_name_compare_noext(c.a, c.b);
    // The result is folded to -1, 0 or 1 because just its sign is relied on.
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
  }
}

TEST(Utf8, GetCodepointWalksAndReplacesInvalid) {
  const char* text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xFF" "b";
  // The cursor moves by the bytes of each character: offsets 1, 3, 6 and 10. The invalid byte
  // gives '?' with an error and moves one byte, so a loop cannot hang on it. At the terminator the
  // result is 0 and the cursor stays, so a further call does not run past the end.
  const char* cursor = text;
  struct {
    uint32_t cp;
    int rc;
    ptrdiff_t offset;
  } steps[] = {{'a', 0, 1}, {0xE9, 0, 3}, {0x20AC, 0, 6}, {0x1F600, 0, 10},
               {'?', VQ_E_ENCODING, 11}, {'b', 0, 12}, {0, 0, 12}, {0, 0, 12}};
  for (const auto& s : steps) {
    // Preset to a value found in no step, so a call that leaves cp unwritten is noticed.
    uint32_t cp = 12345;
    EXPECT_EQ(vqi_utf8_get_codepoint(&cursor, &cp), s.rc);
    EXPECT_EQ(cp, s.cp);
    EXPECT_EQ(cursor - text, s.offset);
  }
}

// An invalid byte counts as one character. Since a bad byte later in the text still returns 0,
// this result is no test of validity; the count is set even when the error is returned.
TEST(Utf8, LengthReportsOnlyAnInvalidFirstCharacter) {
  uint32_t n = 99;
  EXPECT_EQ(vqi_utf8_length("a\xC3\xA9\xE2\x82\xAC", &n), 0);
  EXPECT_EQ(n, 3u);
  EXPECT_EQ(vqi_utf8_length("a\xFF" "b", &n), 0);
  EXPECT_EQ(n, 3u);
  EXPECT_EQ(vqi_utf8_length("\xFF" "ab", &n), VQ_E_ENCODING);
  EXPECT_EQ(n, 3u);
  EXPECT_EQ(vqi_utf8_length("", &n), 0);
  EXPECT_EQ(n, 0u);
}

TEST(Utf8, CodepointArrays) {
  uint32_t cps[8];
  EXPECT_EQ(vqi_utf8_to_codepoints("a\xC3\xA9\xFFz", cps, 8), 4u);
  EXPECT_EQ(cps[0], 'a');
  EXPECT_EQ(cps[1], 0xE9u);
  EXPECT_EQ(cps[2], '?');
  EXPECT_EQ(cps[3], 'z');
  // The capacity counts array elements, not bytes, and the result is the number stored: 2 of the 6
  // characters here.
  EXPECT_EQ(vqi_utf8_to_codepoints("abcdef", cps, 2), 2u);

  const uint32_t euros[] = {0x20AC, 0x20AC, 'x', 0};
  char buffer[16];
  memset(buffer, 'X', sizeof buffer);
  EXPECT_EQ(vqi_utf8_from_codepoints(euros, buffer, 6), 3u);  // the second euro does not fit
  EXPECT_STREQ(buffer, "\xE2\x82\xAC");
  EXPECT_EQ(buffer[6], 'X');
  // Two euros and the x take 3 + 3 + 1 = 7 bytes. In a room of 6 the second euro would end at byte
  // 6 and leave no place for the terminator, hence the 3 above.
  EXPECT_EQ(vqi_utf8_from_codepoints(euros, buffer, sizeof buffer), 7u);
  EXPECT_STREQ(buffer, "\xE2\x82\xAC\xE2\x82\xAC" "x");
  EXPECT_EQ(vqi_utf8_from_codepoints_n(euros, 1, buffer, sizeof buffer), 3u);
  EXPECT_STREQ(buffer, "\xE2\x82\xAC");
  // A surrogate and a value above U+10FFFF each become a single '?', so the output stays valid
  // UTF-8.
  const uint32_t bad[] = {0xD800, 0x110000, 'k', 0};
  EXPECT_EQ(vqi_utf8_from_codepoints(bad, buffer, sizeof buffer), 3u);
  EXPECT_STREQ(buffer, "??k");

  char* out = buffer;
  // The euro needs 3 bytes and is refused with 0, leaving out and room as they were, so the
  // two-byte character can still use both bytes. No byte is held back for a terminator; that is up
  // to the caller.
  uint32_t room = 2;
  EXPECT_EQ(vqi_utf8_put_codepoint(0x20AC, &out, &room), 0u);
  EXPECT_EQ(vqi_utf8_put_codepoint(0xE9, &out, &room), 2u);
  EXPECT_EQ(room, 0u);
  EXPECT_EQ(out, buffer + 2);
}

TEST(Utf8, CopyTrimSpaceCompare) {
  char buffer[8];
  memset(buffer, 'X', sizeof buffer);
  vqi_utf8_copy(buffer, "ab\xE2\x82\xAC", 5);  // the euro would need 6 bytes
  EXPECT_STREQ(buffer, "ab");

  // The em space (E2 80 83) is trimmed like the ASCII blanks, while the blank inside the text
  // stays.
  char text[VQ_TRIM_BUFFER_SIZE] = " \t ab c\xE2\x80\x83 \n";
  vqi_utf8_trim(text);
  EXPECT_STREQ(text, "ab c");
  char full[VQ_TRIM_BUFFER_SIZE];
  memset(full, 'a', sizeof full);  // no terminator inside: read at most 1024 bytes
  vqi_utf8_trim(full);
  // The text ends at index 1024, so a buffer given to the trim must hold at least 1025 bytes.
  EXPECT_EQ(strlen(full), 1024u);

  EXPECT_EQ(vqi_utf8_is_space(" "), 1);
  EXPECT_EQ(vqi_utf8_is_space("\xE2\x80\x83"), 1);
  EXPECT_EQ(vqi_utf8_is_space("a"), 0);
  EXPECT_EQ(vqi_utf8_is_space(""), 0);

  // Case folding goes beyond ASCII here: C3 89 and C3 A9 are the two cases of e-acute.
  EXPECT_EQ(vqi_utf8_icompare("ABC\xC3\x89", "abc\xC3\xA9"), 0);
  EXPECT_LT(vqi_utf8_icompare("abc", "ABD"), 0);
  EXPECT_GT(vqi_utf8_icompare("abd", "ABC"), 0);
}

TEST_F(HandleTest, Similarity) {
  // The score is the mean of two shares, one per text: for ABCD and ABD, 2 of 4 and 3 of 3 give
  // (0.5 + 1) / 2 = 0.75. An empty text on either side gives 0.
  struct {
    int keep_case;
    const char *a, *b;
    double expected;
  } cases[] = {
      {1, "ABC", "ABC", 1.0}, {1, "AB", "BA", 0.5},   {1, "", "ABC", 0.0},
      {1, "ABC", "", 0.0},    {0, "abc", "ABC", 1.0}, {1, "abc", "ABC", 0.0},
      {1, "ABCD", "ABD", (2.0 / 4 + 3.0 / 3) / 2},  // D of ABCD is two places on
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(vqi_string_similarity(h_, c.keep_case, c.a, c.b), c.expected)
        << c.a << " / " << c.b;
}

TEST_F(HandleTest, SimilarityLooksAt257CharactersAndUsesTheLocale) {
  // The texts agree in their first 257 characters and differ in the 40 after them; a full score
  // shows that the tails are not looked at.
  std::string a(257, 'A'), b(257, 'A');
  a += std::string(40, 'B');
  b += std::string(40, 'C');
  EXPECT_DOUBLE_EQ(vqi_string_similarity(h_, 1, a.c_str(), b.c_str()), 1.0);

  // Turkish casing upper-cases i to the dotted capital I.
  EXPECT_DOUBLE_EQ(vqi_string_similarity(h_, 0, "i", "\xC4\xB0"), 0.0);
  // Set directly in the session. gtest builds a new fixture for each test, so the change does not
  // reach other tests.
  h_->current_locale = 123000;
  EXPECT_DOUBLE_EQ(vqi_string_similarity(h_, 0, "i", "\xC4\xB0"), 1.0);
}

TEST_F(HandleTest, StringIsEmpty) {
  EXPECT_EQ(vqi_string_is_empty(h_, nullptr, 1), 1);
  EXPECT_EQ(vqi_string_is_empty(h_, "", 1), 1);
  EXPECT_EQ(vqi_string_is_empty(h_, "a", 1), 0);
  // Without a handle the answer is 0 even for an empty text, so 0 does not prove that there is
  // text.
  EXPECT_EQ(vqi_string_is_empty(nullptr, "", 1), 0);
  h_->encoding = 19;  // UTF-16 little endian: the terminator is two bytes
  EXPECT_EQ(vqi_string_is_empty(h_, "\0\0", 1), 1);
  // The first byte is zero but the two-byte unit is not, so a test of single bytes would take this
  // text for empty.
  EXPECT_EQ(vqi_string_is_empty(h_, "\0a\0\0", 1), 0);  // U+6100
}

// The test reads a name's first character only: a longer name is not a
// text cut to fit, and leaves nothing on the caller's error list.
TEST_F(HandleTest, StringIsEmptyRecordsNoCut) {
  for (uint32_t encoding : {0u, 13u}) {
    h_->encoding = encoding;
    // Clears the list so that the count below belongs to this encoding alone.
    vqi_session_error_reset(h_);
    EXPECT_EQ(vqi_string_is_empty(h_, "Proper (Name)", 1), 0);
    EXPECT_EQ(vqi_string_is_empty(h_, "Proper (Name)", 0), 0);
    EXPECT_EQ(h_->error_count, 0u) << "encoding " << encoding;
  }
}

TEST_F(HandleTest, ArgumentChecksRecordMinus802) {
  // The flags switch the checks on; with 0 even an empty text or a zero passes. The two value
  // checks refuse opposite values: VQ_ARGCHK_ZERO refuses 0, while VQ_ARGCHK_CONDITION refuses 1
  // and lets 0 pass.
  struct {
    bool empty_check;
    uint32_t flags;
    const char* name;
    const char* text;
    int64_t value;
    int expected;
    const char* message;
  } cases[] = {
      {true, VQ_ARGCHK_EMPTY, "name", "", 0, VQ_E_ARG, "'name' is empty."},
      {true, VQ_ARGCHK_EMPTY, "name", nullptr, 0, VQ_E_ARG, "'name' is empty."},
      {true, VQ_ARGCHK_EMPTY, "name", "x", 0, 0, nullptr},
      {true, 0, "name", "", 0, 0, nullptr},
      {false, VQ_ARGCHK_ZERO, "count", nullptr, 0, VQ_E_ARG, "'count' is 0."},
      {false, VQ_ARGCHK_ZERO, "count", nullptr, 3, 0, nullptr},
      {false, VQ_ARGCHK_CONDITION, "idx > VQ_NUM_SENS_VALUES", nullptr, 1, VQ_E_ARG,
       "'idx > VQ_NUM_SENS_VALUES' is false."},
      {false, VQ_ARGCHK_CONDITION, "idx > VQ_NUM_SENS_VALUES", nullptr, 0, 0, nullptr},
      {false, 0, "count", nullptr, 0, 0, nullptr},
  };
  for (const auto& c : cases) {
    vqi_session_error_reset(h_);
    int rc = c.empty_check
                 ? vqi_api_arg_empty_check(h_, "tmtest", 42, c.flags, c.name, c.text)
                 : vqi_api_arg_zero_check(h_, "tmtest", 42, c.flags, c.name, c.value);
    EXPECT_EQ(rc, c.expected) << c.name;
    // A refusal must leave exactly one record and a pass none; the reset at the top of the loop
    // keeps earlier cases out of the count.
    EXPECT_EQ(vqtest::error_count(h_), c.message ? 1u : 0u) << c.name;
    if (c.message) {
      vqtest::LastError e = vqtest::last_error(h_);
      EXPECT_EQ(e.code, VQ_E_ARG);
      EXPECT_EQ(e.text, c.message);
    }
  }
  // With no handle there is no error list to write to, but the argument is still refused.
  EXPECT_EQ(vqi_api_arg_empty_check(nullptr, "tmtest", 1, VQ_ARGCHK_EMPTY, "n", ""), VQ_E_ARG);
}

}  // namespace
