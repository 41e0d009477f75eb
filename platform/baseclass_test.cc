/* The typed readings of data values that the REST results rely on. */
#include "baseclass.h"

#include <locale.h>
#include <stdint.h>

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(VqbDatavar, Booleans) {
  // The null text gives no reading at all, while the empty text reads as false; "yes " fails
  // because blanks are not trimmed.
  struct { const char* text; bool ok; bool value; } cases[] = {
      {"true", true, true},   {"YES", true, true},   {"1", true, true},  {"TrUe", true, true},
      {"false", true, false}, {"No", true, false},   {"0", true, false}, {"", true, false},
      {"2", false, false},    {"yes ", false, false}, {"t", false, false}, {nullptr, false, false},
  };
  for (const auto& c : cases) {
    // Starts as the opposite of the expected value, so a reading that reports success without
    // writing its output fails the test.
    bool v = !c.value;
    EXPECT_EQ(VqbDatavar(c.text).asBool(&v), c.ok) << (c.text ? c.text : "(null)");
    if (c.ok) EXPECT_EQ(v, c.value) << c.text;
  }
}

TEST(VqbDatavar, Integers) {
  int64_t v = 0;
  EXPECT_TRUE(VqbDatavar("9223372036854775807").asInt64(&v));
  EXPECT_EQ(v, INT64_MAX);
  EXPECT_TRUE(VqbDatavar("-9223372036854775808").asInt64(&v));
  EXPECT_EQ(v, INT64_MIN);
  EXPECT_TRUE(VqbDatavar("+42").asInt64(&v));
  EXPECT_EQ(v, 42);
  // The first text is INT64_MAX plus one, so it must be refused rather than wrapped or clamped.
  for (const char* bad : {"9223372036854775808", "", "-", "4.0", " 4", "4 ", "0x10", "1e3"}) {
    // Set again for each text, to show that a refused reading leaves the output alone.
    v = 7;
    EXPECT_FALSE(VqbDatavar(bad).asInt64(&v)) << bad;
    EXPECT_EQ(v, 7) << bad;
  }
}

TEST(VqbDatavar, RealsIgnoreTheProcessLocale) {
  /* a locale with a decimal comma, when the machine has one */
  const char* old = setlocale(LC_NUMERIC, nullptr);
  // Copied because a later setlocale call may overwrite the string that old points to.
  std::string saved = old ? old : "C";
  // Where the locale is missing this returns null and changes nothing, so the checks still run,
  // but without a decimal comma.
  setlocale(LC_NUMERIC, "de_DE.UTF-8");
  double v = 0;
  EXPECT_TRUE(VqbDatavar("3.25").asReal(&v));
  EXPECT_DOUBLE_EQ(v, 3.25);
  EXPECT_TRUE(VqbDatavar("-1e3").asReal(&v));
  EXPECT_DOUBLE_EQ(v, -1000.0);
  for (const char* bad : {"", "3,25", "inf", "nan", "0x1p3", "1e999", "1.5 ", "."}) {
    EXPECT_FALSE(VqbDatavar(bad).asReal(&v)) << bad;
  }
  // The locale is process-wide, so later tests would inherit it; the EXPECT checks do not return
  // early, so a failed one still gets here.
  setlocale(LC_NUMERIC, saved.c_str());
}

}  // namespace
