/*
** Tests of the engine's default casing: the special-casing language of a
** locale, upper-casing without a case definition (with and without the
** session encoding) and the bounded in-place helpers.
*/
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "tamsel.h"
#include "vq_test_env.h"
#include "vqi_case.h"
#include "vqi_upper.h"
#include "vqi_session.h"

namespace {

const char kDottedCapitalI[] = "\xC4\xB0";  // U+0130
const char kDotlessSmallI[] = "\xC4\xB1";   // U+0131
const int32_t kTurkish = 123000, kAzeri = 800430, kLithuanian = 803220;

class CaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(vq_init2(session_.out(), home_.c_str(), nullptr), 0);
    h_ = session_.get();
  }
  std::string Upper(const std::string& text, uint32_t size = 1024, uint32_t flag = 0,
                    int expected_rc = 0) {
    std::vector<char> buffer(size + 16, 'X');
    EXPECT_EQ(vqi_uppercase_apply(h_, nullptr, text.c_str(), buffer.data(), size, flag, nullptr),
              expected_rc)
        << text;
    for (size_t i = size; i < buffer.size(); i++)
      EXPECT_EQ(buffer[i], 'X') << "wrote past the buffer: " << text;
    return buffer.data();
  }
  vqtest::TempDir dir_;
  std::string home_ = vqtest::make_home(dir_);
  vqtest::Session session_;
  vq_session* h_ = nullptr;
};

TEST(CaseLocale, SpecialCasingLanguages) {
  struct {
    int32_t code;
    const char* lang;
  } cases[] = {
      {123000, "tr"}, {123792, "tr"}, {800005, "tr"}, {800430, "az"}, {800440, "az"},
      {803220, "lt"}, {803230, "lt"}, {29840, nullptr}, {-1, nullptr}, {123001, nullptr},
      {0, nullptr},
  };
  for (const auto& c : cases) {
    const char* lang = vqi_case_locale_lang_get(c.code);
    if (c.lang == nullptr)
      EXPECT_EQ(lang, nullptr) << c.code;
    else
      EXPECT_STREQ(lang, c.lang) << c.code;
  }
}

TEST_F(CaseTest, UppercaseByCurrentLocale) {
  struct {
    int32_t locale;
    std::string text, expected;
  } cases[] = {
      {-1, "abc \xC3\xA9t\xC3\xA9", "ABC \xC3\x89T\xC3\x89"},
      {-1, "istanbul", "ISTANBUL"},
      {kTurkish, "istanbul", std::string(kDottedCapitalI) + "STANBUL"},
      {kAzeri, "i", kDottedCapitalI},
      {29840, "i", "I"},
      // Lithuanian removes the combining dot above after i when upper-casing.
      {kLithuanian, "i\xCC\x87", "I"},
      {-1, "i\xCC\x87", "I\xCC\x87"},
      {-1, "a\xFF" "b", "A?B"},
      {-1, "", ""},
  };
  for (const auto& c : cases) {
    h_->current_locale = c.locale;
    EXPECT_EQ(Upper(c.text), c.expected) << c.locale << ": " << c.text;
  }
}

TEST_F(CaseTest, UppercaseIsBoundedAndKeepsWholeCharacters) {
  h_->current_locale = kTurkish;
  // Each i grows to two bytes: five bytes hold two of them and the terminator.
  EXPECT_EQ(Upper("iiii", 5), std::string(kDottedCapitalI) + kDottedCapitalI);
  EXPECT_EQ(Upper("abcdef", 4), "ABC");
  EXPECT_EQ(Upper("abc", 1), "");
}

TEST_F(CaseTest, UppercaseRefusesWhatItCannotDo) {
  char buffer[16];
  EXPECT_EQ(vqi_uppercase_apply(h_, nullptr, nullptr, buffer, sizeof buffer, 0, nullptr), -802);
  EXPECT_EQ(vqi_uppercase_apply(h_, nullptr, "a", nullptr, sizeof buffer, 0, nullptr), -802);
  EXPECT_EQ(vqi_uppercase_apply(h_, nullptr, "a", buffer, 0, 0, nullptr), -802);
  // Without a handle the plain rules apply.
  EXPECT_EQ(vqi_uppercase_apply(nullptr, nullptr, "ab", buffer, sizeof buffer, 0, nullptr), 0);
  EXPECT_STREQ(buffer, "AB");
}

TEST_F(CaseTest, UppercaseInTheSessionEncoding) {
  // Latin-1 (the encoding of a new handle): e-acute is the byte 0xE9.
  EXPECT_EQ(Upper("caf\xE9", 1024, 1), "CAF\xC9");
  // A Latin-1 text of 1000 two-byte characters is cut by the import to the
  // working length, 1024 bytes of UTF-8 with the terminator.
  EXPECT_EQ(Upper(std::string(1000, '\xE9'), 1024, 1), std::string(511, '\xC9'));
  EXPECT_EQ(Upper(std::string(2000, 'a'), 1024, 1), std::string(1023, 'A'));

  // y-diaeresis upper-cases to U+0178, which Latin-1 lacks: the options decide.
  struct {
    uint32_t options;
    int expected;
  } cases[] = {{0, 0}, {VQ_OPT_ENCODING_WARN, 116}, {VQ_OPT_STRICT_ENCODING, -10000}};
  for (const auto& c : cases) {
    vq_options_set(h_, c.options);
    Upper("\xFF", 16, 1, c.expected);
  }
  vq_options_set(h_, 0);

  ASSERT_EQ(vq_session_encoding_set(h_, 19), 0);  // UTF-16 little endian
  char buffer[16];
  memset(buffer, 'X', sizeof buffer);
  const char text[] = "a\0b\0\0\0";
  EXPECT_EQ(vqi_uppercase_apply(h_, nullptr, text, buffer, sizeof buffer, 1, nullptr), 0);
  EXPECT_EQ(memcmp(buffer, "A\0B\0\0\0", 6), 0);
  memset(buffer, 'X', sizeof buffer);
  EXPECT_EQ(vqi_uppercase_apply(h_, nullptr, text, buffer, 5, 1, nullptr), 0);
  EXPECT_EQ(memcmp(buffer, "A\0\0\0", 4), 0);  // a third unit would not leave room
  EXPECT_EQ(buffer[5], 'X');
}

TEST_F(CaseTest, InPlaceHelpers) {
  char buffer[32];

  h_->current_locale = kTurkish;
  strcpy(buffer, "iiii");
  vqi_upper(h_, buffer, 5);
  EXPECT_STREQ(buffer, (std::string(kDottedCapitalI) + kDottedCapitalI).c_str());
  h_->current_locale = -1;
  strcpy(buffer, "abc");
  vqi_upper(h_, buffer, 128);
  EXPECT_STREQ(buffer, "ABC");

  struct {
    int32_t locale;
    const char* text;
    uint32_t limit;
    std::string expected;
  } lower[] = {
      {kTurkish, "I", 32, kDotlessSmallI},
      {29840, "I", 32, "i"},
      {29840, "ABCDEFG", 5, "abcd"},
      {kAzeri, "I", 32, kDotlessSmallI},
      {29840, "\xC3\x89\xC3\x89\xC3\x89", 6, "\xC3\xA9\xC3\xA9"},  // no half character
  };
  for (const auto& c : lower) {
    memset(buffer, 'X', sizeof buffer);
    strcpy(buffer, c.text);
    vqi_lower_by_locale(h_, buffer, c.locale, c.limit);
    EXPECT_EQ(std::string(buffer), c.expected) << c.text << " in " << c.locale;
  }

  strcpy(buffer, "istanbul");
  EXPECT_EQ(vqi_upper_by_locale(h_, buffer, kTurkish, sizeof buffer), 0);
  EXPECT_EQ(std::string(buffer), std::string(kDottedCapitalI) + "STANBUL");
  strcpy(buffer, "istanbul");
  EXPECT_EQ(vqi_upper_by_locale(h_, buffer, 29840, 4), 0);
  EXPECT_STREQ(buffer, "IST");
}

}  // namespace
