/* The base classes: the typed readings of data values that the REST results
** rely on, texts, ordered maps, dates, UUIDs, URIs, the attribute parser, the
** subject and the assertion report. */
#include "baseclass.h"

#include <locale.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <regex>
#include <set>
#include <thread>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cfgfile.h"
#include "logcore.h"
#include "syschar.h"
#include "syscore.h"
#include "tempdir_testing.h"

namespace {

// The words are matched in any mix of case but with no blanks around them. Empty text reads as
// false, while a null value is refused, so the two must not be merged.
TEST(VqbDatavar, Booleans) {
  struct { const char* text; bool ok; bool value; } cases[] = {
      {"true", true, true},   {"YES", true, true},   {"1", true, true},  {"TrUe", true, true},
      {"false", true, false}, {"No", true, false},   {"0", true, false}, {"", true, false},
      {"2", false, false},    {"yes ", false, false}, {"t", false, false}, {nullptr, false, false},
  };
  for (const auto& c : cases) {
    // The variable starts as the opposite of the expected value; a reading that reports success
    // without storing its result is therefore caught.
    bool v = !c.value;
    EXPECT_EQ(VqbDatavar(c.text).asBool(&v), c.ok) << (c.text ? c.text : "(null)");
    if (c.ok) { EXPECT_EQ(v, c.value) << c.text; }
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
  // The first text is INT64_MAX plus one, which has to be refused and not wrapped or clamped. The
  // others show that the whole text must be a decimal integer: no blanks, fraction, exponent or
  // hexadecimal form.
  for (const char* bad : {"9223372036854775808", "", "-", "4.0", " 4", "4 ", "0x10", "1e3"}) {
    // The 7 is a marker: a refused reading must leave the caller's variable as it was.
    v = 7;
    EXPECT_FALSE(VqbDatavar(bad).asInt64(&v)) << bad;
    EXPECT_EQ(v, 7) << bad;
  }
}

TEST(VqbDatavar, RealsIgnoreTheProcessLocale) {
  /* a locale with a decimal comma, when the machine has one */
  const char* old = setlocale(LC_NUMERIC, nullptr);
  // The text is copied because a later setlocale call may overwrite or invalidate the string
  // returned by an earlier one.
  std::string saved = old ? old : "C";
  // If the machine lacks this locale the call changes nothing, and the checks below run in the
  // locale that was already set.
  setlocale(LC_NUMERIC, "de_DE.UTF-8");
  double v = 0;
  EXPECT_TRUE(VqbDatavar("3.25").asReal(&v));
  EXPECT_DOUBLE_EQ(v, 3.25);
  EXPECT_TRUE(VqbDatavar("-1e3").asReal(&v));
  EXPECT_DOUBLE_EQ(v, -1000.0);
  // The decimal comma is refused even while the locale uses one. Infinity, NaN, hexadecimal
  // notation and a value beyond the range of a double, such as 1e999, do not count as reals
  // either.
  for (const char* bad : {"", "3,25", "inf", "nan", "0x1p3", "1e999", "1.5 ", "."}) {
    EXPECT_FALSE(VqbDatavar(bad).asReal(&v)) << bad;
  }
  setlocale(LC_NUMERIC, saved.c_str());
}

TEST(VqbDatavar, OwningValuesKeepTheirTextAfterTheSourceGoes) {
  std::string source = "12";
  VqbDatavar owned = VqbDatavar::owning(source.c_str());
  VqbDatavar copy = owned;
  // Overwriting the source shows whether owning() copied the text: a value still pointing at it
  // would now read "xx". The differing pointers checked below show that copying an owning value
  // duplicates its text as well.
  source = "xx";
  int64_t v = 0;
  EXPECT_TRUE(copy.asInt64(&v));
  EXPECT_EQ(v, 12);
  EXPECT_STREQ(owned.text(), "12");
  EXPECT_NE(owned.text(), copy.text());
  VqbDatavar assigned;
  EXPECT_TRUE(assigned.isNull());
  assigned = copy;
  // Setting the source of the assignment to null must not reach the value assigned from it, so the
  // two may not share one buffer.
  copy.assign(nullptr);
  EXPECT_TRUE(copy.isNull());
  EXPECT_STREQ(assigned.text(), "12");
  /* the borrowing form still points at the caller's text */
  const char* cell = "true";
  // The plain constructor keeps the caller's pointer and makes no copy, so the caller's text has
  // to live as long as the value is read.
  EXPECT_EQ(VqbDatavar(cell).text(), cell);
}

TEST(VqbDatavar, TypedValuesAndTheirTextForms) {
  // The two last fields are what toInt64 and toReal give. These do not report failure as asInt64
  // does: 0.75 and null both give 0 as an integer, and true gives 1 although its text is "true".
  struct {
    const char* what;
    VqbDatavar value;
    int type;
    const char* text; /* null: a null value */
    int64_t as_int;
    double as_real;
  } cases[] = {
      {"integer", {}, VQB_TYPE_INT, "-42", -42, -42.0},
      {"real", {}, VQB_TYPE_REAL, "0.75", 0, 0.75},
      {"whole real", {}, VQB_TYPE_REAL, "1", 1, 1.0},
      {"third", {}, VQB_TYPE_REAL, "0.3333333333333333", 0, 1.0 / 3},
      {"true", {}, VQB_TYPE_BOOL, "true", 1, 1.0},
      {"false", {}, VQB_TYPE_BOOL, "false", 0, 0.0},
      {"text", {}, VQB_TYPE_TEXT, "007", 7, 7.0},
      {"null integer", {}, VQB_TYPE_INT, nullptr, 0, 0.0},
      {"none", {}, VQB_TYPE_NONE, nullptr, 0, 0.0},
  };
  // The setters fill the table by row number, so a row added or moved above needs its index
  // changed here as well. The last row, "none", stays as the constructor left it.
  cases[0].value.setInt(-42);
  cases[1].value.setReal(0.75);
  cases[2].value.setReal(1.0);
  cases[3].value.setReal(1.0 / 3);
  cases[4].value.setBool(true);
  cases[5].value.setBool(false);
  cases[6].value.assign("007");
  cases[7].value.setNull(VQB_TYPE_INT);
  for (const auto& c : cases) {
    VqbDatavar copy;
    copy = c.value; /* every copy owns its text */
    // The cast gives both list elements the type const VqbDatavar*; with two different pointer
    // types the list's element type could not be deduced. Original and copy go through the same
    // checks.
    for (const VqbDatavar* v : {&c.value, static_cast<const VqbDatavar*>(&copy)}) {
      EXPECT_EQ(v->type(), c.type) << c.what;
      EXPECT_EQ(v->isNull(), c.text == nullptr) << c.what;
      if (c.text != nullptr) {
        EXPECT_STREQ(v->text(), c.text) << c.what;
      }
      EXPECT_EQ(v->asString().isNull(), c.text == nullptr) << c.what;
      EXPECT_EQ(v->toInt64(), c.as_int) << c.what;
      EXPECT_DOUBLE_EQ(v->toReal(), c.as_real) << c.what;
    }
  }
  /* the readings stay those of the text: a boolean reads as one */
  bool b = false;
  EXPECT_TRUE(cases[4].value.asBool(&b) && b);
  /* the shortest text reads back to the same double */
  double back = 0;
  ASSERT_TRUE(cases[3].value.asReal(&back));
  // Exact equality is wanted here, not the tolerance of EXPECT_DOUBLE_EQ: the 16 digits of the
  // text must give back every bit of 1.0 / 3.
  EXPECT_EQ(back, 1.0 / 3);
  /* a date is its real form, its text the local date of that instant */
  VqbDatavar date;
  date.setDate(45291.75);
  EXPECT_EQ(date.type(), VQB_TYPE_DATE);
  EXPECT_DOUBLE_EQ(date.toReal(), 45291.75);
  // The expected text is computed with VqbDate and not spelled out, because the local date of a
  // fixed instant depends on the time zone of the machine.
  EXPECT_STREQ(date.text(), VqbDate(45291.75).asString().c_str());
  EXPECT_STREQ(VqbReal(2.5).asString().c_str(), "2.5");
}

TEST(VqbDatavar, RawPayloadsRoundTripByType) {
  VqbDatavar b, i, r, d, t;
  b.setBool(true);
  i.setInt(-9000000000LL);
  r.setReal(2.25);
  d.setDate(45000.5);
  // The length is passed because the text holds a NUL byte: measured as a C string it would be 1
  // byte long instead of 3.
  ASSERT_TRUE(t.assign(VQB_TYPE_TEXT, "a\0b", 3));
  // The length is that of the raw payload: 1 byte for a boolean, 8 for an integer or a date, 24
  // for a real. The text is null where it isn't compared, as for the date, whose text varies with
  // the time zone, and for the text with a NUL, where EXPECT_STREQ would stop early.
  struct {
    const VqbDatavar* v;
    int kind;
    size_t length;
    const char* text;
  } cases[] = {{&b, 1, 1, "true"}, {&i, 2, 8, "-9000000000"}, {&r, 3, 24, "2.25"},
               {&d, 5, 8, nullptr}, {&t, 4, 3, nullptr}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.v->type(), c.kind);
    EXPECT_FALSE(c.v->isNull());
    size_t n = 0;
    const void* raw = c.v->getRaw(&n);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(n, c.length) << c.kind;
    VqbDatavar back;
    // Kind, raw bytes and length together are enough to rebuild a value. Whoever stores payloads
    // has to keep all three, since the bytes alone don't tell an integer from a date.
    ASSERT_TRUE(back.assign(c.kind, raw, n)) << c.kind;
    EXPECT_EQ(back.type(), c.kind);
    EXPECT_EQ(back.compare(*c.v), 0) << c.kind;
    if (c.text) {
      EXPECT_STREQ(c.v->text(), c.text) << c.kind;
    }
    VqbDatavar copy = *c.v;
    EXPECT_EQ(copy.compare(*c.v), 0);
    copy.setNull(c.kind);
    EXPECT_TRUE(copy.isNull());
    EXPECT_EQ(copy.type(), c.kind) << "a null keeps its kind";
    size_t none = 7;
    // A null value has neither raw bytes nor text, so callers have to be ready for a null pointer
    // from both, even though the type is still known.
    EXPECT_EQ(copy.getRaw(&none), nullptr);
    EXPECT_EQ(copy.text(), nullptr);
  }
  /* the raw real: the double's bits, then two zero words */
  uint64_t words[3];
  size_t n = 0;
  // The copy takes all 24 bytes of the payload; memcpy also avoids reading them through a pointer
  // of another type, whose alignment isn't guaranteed.
  memcpy(words, r.getRaw(&n), sizeof words);
  double back;
  memcpy(&back, &words[0], 8);
  EXPECT_EQ(back, 2.25);
  EXPECT_EQ(words[1], 0u);
  EXPECT_EQ(words[2], 0u);
  EXPECT_TRUE(VqbReal(1.0) < VqbReal(2.0));
  EXPECT_TRUE(VqbReal::fromRaw(words) == VqbReal(2.25));
  // Three calls that must fail follow: an integer of 1 byte, a kind that doesn't exist, and a real
  // given only 8 of its 24 bytes. The comparison at the end shows that assign checks before it
  // changes anything.
  VqbDatavar refused = i;
  EXPECT_FALSE(refused.assign(VQB_TYPE_INT, "x", 1));
  EXPECT_FALSE(refused.assign(6, "x", 1));
  EXPECT_FALSE(refused.assign(VQB_TYPE_REAL, words, 8));
  EXPECT_EQ(refused.compare(i), 0) << "a refused assign leaves the value alone";
}

TEST(VqbDatavar, Conversions) {
  auto text = [](const char* t) { return VqbDatavar::owning(t); };
  auto integer = [](int64_t v) { VqbDatavar d; d.setInt(v); return d; };
  auto real = [](double v) { VqbDatavar d; d.setReal(v); return d; };
  auto boolean = [](bool v) { VqbDatavar d; d.setBool(v); return d; };
  // The stamp goes through VqbDate to its real form and returns as the same text, because reading
  // a stamp and writing the text of a date use the same local time.
  auto date = [](const char* stamp) { VqbDate t; EXPECT_TRUE(t.assign(stamp)); VqbDatavar d; d.setDate(t.asDouble()); return d; };
  // A conversion succeeds only when nothing is lost: -4.0 becomes the integer -4, but 2.5 and
  // 1e300 are refused. A date converts to text but not to a number, and text becomes a date only
  // with its time of day. A null value converts to a null of the new type, and the target 0 is
  // refused.
  struct {
    VqbDatavar from;
    int to;
    bool ok;
    const char* text;
  } cases[] = {
      {integer(3), VQB_TYPE_REAL, true, "3"},
      {integer(3), VQB_TYPE_TEXT, true, "3"},
      {integer(0), VQB_TYPE_BOOL, true, "false"},
      {real(2.5), VQB_TYPE_INT, false, nullptr},
      {real(-4.0), VQB_TYPE_INT, true, "-4"},
      {real(1e300), VQB_TYPE_INT, false, nullptr},
      {real(0.1), VQB_TYPE_TEXT, true, "0.1"},
      {boolean(true), VQB_TYPE_INT, true, "1"},
      {boolean(false), VQB_TYPE_REAL, true, "0"},
      {date("2024-01-02 03:04:05"), VQB_TYPE_TEXT, true, "2024-01-02 03:04:05"},
      {date("2024-01-02 03:04:05"), VQB_TYPE_INT, false, nullptr},
      {date("2024-01-02 03:04:05"), VQB_TYPE_REAL, false, nullptr},
      {text("12"), VQB_TYPE_INT, true, "12"},
      {text("12x"), VQB_TYPE_INT, false, nullptr},
      {text("1.5"), VQB_TYPE_REAL, true, "1.5"},
      {text("inf"), VQB_TYPE_REAL, false, nullptr},
      {text("yes"), VQB_TYPE_BOOL, true, "true"},
      {text("1999-12-31 23:59:59"), VQB_TYPE_DATE, true, "1999-12-31 23:59:59"},
      {text("1999-12-31"), VQB_TYPE_DATE, false, nullptr},
      {integer(1), 0, false, nullptr},
      {VqbDatavar(), VQB_TYPE_INT, true, nullptr},
  };
  for (auto& c : cases) {
    // The conversion works on a copy, so that c.from is still there to compare with after a
    // refusal.
    VqbDatavar v = c.from;
    EXPECT_EQ(v.convertTo(c.to), c.ok) << c.to << " " << (c.text ? c.text : "");
    if (!c.ok) {
      EXPECT_EQ(v.compare(c.from), 0) << "left alone";
      EXPECT_EQ(v.type(), c.from.type());
      continue;
    }
    EXPECT_EQ(v.type(), c.to);
    // Among the rows that succeed, a null text stands for a null result, which is the last row
    // only.
    if (c.text) {
      ASSERT_NE(v.text(), nullptr);
      EXPECT_STREQ(v.text(), c.text);
    } else {
      EXPECT_TRUE(v.isNull());
    }
  }
}

TEST(VqbDatavar, TheOrderOfValues) {
  auto integer = [](int64_t v) { VqbDatavar d; d.setInt(v); return d; };
  auto real = [](double v) { VqbDatavar d; d.setReal(v); return d; };
  VqbDatavar null_int;
  null_int.setNull(VQB_TYPE_INT);
  // Nulls are equal whatever their type and come before every other value in the table. Integers
  // and reals compare by their numeric value, and a number comes before a text, so 9 precedes "1".
  // Texts compare by unsigned bytes: "B" (0x42) comes before "a" (0x61), and the lead byte 0xc3
  // after "z". INT64_MAX and its neighbour would be equal as doubles, so two integers must not be
  // compared that way.
  struct {
    VqbDatavar a, b;
    int sign;
  } cases[] = {
      {VqbDatavar(), null_int, 0},
      {null_int, integer(INT64_MIN), -1},
      {integer(2), real(2.0), 0},
      {integer(2), real(2.5), -1},
      {real(3.5), integer(3), 1},
      {integer(INT64_MAX), integer(INT64_MAX - 1), 1},
      {VqbDatavar::owning("ab"), VqbDatavar::owning("abc"), -1},
      {VqbDatavar::owning("b"), VqbDatavar::owning("abc"), 1},
      {VqbDatavar::owning("\xc3\xa9"), VqbDatavar::owning("z"), 1},
      {VqbDatavar::owning("B"), VqbDatavar::owning("a"), -1},
      {integer(9), VqbDatavar::owning("1"), -1},
  };
  for (const auto& c : cases) {
    // Each pair is compared in both directions, and the results have to mirror each other, as
    // sorting needs. Only the sign counts; the subtraction below turns 5 into 1 and -3 into -1.
    int r = c.a.compare(c.b), back = c.b.compare(c.a);
    EXPECT_EQ((r > 0) - (r < 0), c.sign);
    EXPECT_EQ((back > 0) - (back < 0), -c.sign);
  }
}

TEST(VqbString, NullAndEmptyAreTwoValues) {
  VqbString null_text, empty(""), from_null((const char*)nullptr);
  EXPECT_TRUE(null_text.isNull());
  EXPECT_TRUE(from_null.isNull());
  EXPECT_FALSE(empty.isNull());
  EXPECT_TRUE(empty.isEmpty());
  EXPECT_FALSE(null_text.equals(empty));
  // Null and empty differ even without regard to case, and null sorts first. c_str() nevertheless
  // gives "" for null, so the difference shows only through isNull, equals and compare.
  EXPECT_FALSE(null_text.equals(empty, false));
  EXPECT_TRUE(null_text.equals(from_null));
  EXPECT_LT(null_text.compare(empty), 0);
  EXPECT_STREQ(null_text.c_str(), "");
  VqbString t("  x ");
  t.setNull();
  EXPECT_TRUE(t.trim().isNull());
}

TEST(VqbString, ComparisonsExactAndWithoutRegardToCase) {
  // Folding covers letters outside ASCII, as in "Ärger", but works character by character: "ß"
  // doesn't become "ss", so "Straße" and "STRASSE" stay different.
  struct { const char* a; const char* b; bool exact; bool nocase; } cases[] = {
      {"Ärger", "ÄRGER", false, true},   {"Straße", "STRASSE", false, false},
      {"abc", "abc", true, true},        {"Job", "JOB", false, true},
      {"__TLF", "__tlf", false, true},   {"a", "ab", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VqbString(c.a).equals(c.b, true), c.exact) << c.a << " / " << c.b;
    EXPECT_EQ(VqbString(c.a).equals(c.b, false), c.nocase) << c.a << " / " << c.b;
  }
  /* exact comparison sees bytes past a NUL */
  EXPECT_FALSE(VqbString(std::string("a\0b", 3)).equals(std::string("a\0c", 3)));
}

TEST(VqbString, TrimConversionAndAssignment) {
  EXPECT_EQ(VqbString(" \t x y \r\n").trim(), VqbString("x y"));
  // asInt is lenient where asInt64 of a data value is strict: it skips leading blanks, reads as
  // far as the digits go and gives 0 when there are none. Numbers beyond the range stop at its
  // limits, so 99999999999 gives 2147483647.
  struct { const char* text; int value; } ints[] = {
      {" 12x", 12}, {"x", 0}, {"", 0}, {"-7", -7}, {"+3", 3}, {"  -", 0},
      {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1}, {"1 2", 1},
  };
  for (const auto& c : ints) EXPECT_EQ(VqbString(c.text).asInt(), c.value) << c.text;
  EXPECT_EQ(VqbString().asInt(), 0);
  VqbString s;
  EXPECT_EQ(s.assignInt(-42), VqbString("-42"));
  EXPECT_EQ(s.format("%s=%d", "n", 5), VqbString("n=5"));
  EXPECT_FALSE(s.isNull());
  VqbString n;
  // Appending to a null string makes it a text, while appending a null pointer adds nothing.
  EXPECT_EQ(n.append("ab").append(nullptr), VqbString("ab"));
}

TEST(VqbString, CharactersOfUtf8TextAndTheCLocaleNumber) {
  // Characters count from 0, so character 2 is the third. In the row with two accented letters the
  // first takes 2 bytes and the "t" 1, which puts character 2 at byte 3. When the text has fewer
  // characters, the offset is the length of the text, as in the row of one stray byte, which gives
  // 1.
  struct {
    const char* text;
    size_t chars;
    size_t offset_of_2; /* the byte offset of character 2 */
  } cases[] = {
      {"", 0, 0},           {"abc", 3, 2},          {"\xc3\xa9t\xc3\xa9", 3, 3},
      {"\xe2\x82\xac\xe2\x82\xac!", 3, 6},          {"\xff\xfe", 2, 2}, /* stray bytes count one each */
      {"\xc3", 1, 1},       {"a\xe2\x82", 2, 3},    /* a cut sequence is one character */
      {"\xe0\x80" "a", 3, 2},                        /* an overlong lead stands alone */
  };
  for (const auto& c : cases) {
    VqbString s(c.text);
    EXPECT_EQ(s.charLength(), c.chars) << c.text;
    // Both counts have to agree on malformed text too, or positions worked out with one would be
    // wrong for the other.
    EXPECT_EQ(s.charLength(), np_uchar_length(c.text)) << c.text;
    EXPECT_EQ(s.charOffset(2), c.offset_of_2) << c.text;
  }
  std::string saved = setlocale(LC_NUMERIC, nullptr);
  setlocale(LC_NUMERIC, "de_DE.UTF-8");
  EXPECT_DOUBLE_EQ(VqbString("3.25").asDouble(), 3.25);
  // As with asInt, leading blanks are skipped and the reading stops at the first character that
  // doesn't belong to the number.
  EXPECT_DOUBLE_EQ(VqbString(" -1e3x").asDouble(), -1000.0);
  EXPECT_EQ(VqbString("x").asDouble(), 0.0);
  setlocale(LC_NUMERIC, saved.c_str());
}

TEST(MultiContainer, OrderReplaceInPlaceAndErase) {
  multi_container<VqbString, int> m;
  m.insert("Key", 1);
  m.insert("other", 2);
  // insert returns the position of the entry. A key equal but for its case replaces the value in
  // place: the entry stays at 0 and keeps its first spelling, "Key".
  EXPECT_EQ(m.insert("KEY", 3), 0u);
  ASSERT_EQ(m.count(), 2u);
  EXPECT_EQ(m.keyAt(0), VqbString("Key"));
  EXPECT_EQ(m.valueAt(0), 3);
  ASSERT_NE(m.find("kEy"), nullptr);
  EXPECT_EQ(*m.find("kEy"), 3);
  EXPECT_EQ(m.find("none"), nullptr);
  m.insert("third", 4);
  EXPECT_TRUE(m.erase("OTHER"));
  EXPECT_FALSE(m.erase("other"));
  // Erasing closes the gap, so "third" moves from position 2 to 1. Positions obtained before an
  // erasure are no longer valid after it.
  EXPECT_EQ(m.keyAt(1), VqbString("third"));
  EXPECT_TRUE(m.eraseAt(0));
  EXPECT_FALSE(m.eraseAt(5));
  EXPECT_EQ(m.count(), 1u);
  EXPECT_EQ(m.indexOf("THIRD"), 0);
  /* other key types compare with == */
  multi_container<int, VqbString> byint;
  byint.insert(2, "b");
  byint.insert(1, "a");
  EXPECT_EQ(byint.indexOf(1), 1);
}

/* Past a few dozen keys the map answers through its hash index: every
** answer must equal the one a walk over the entries gives, under Unicode
** folding, through inserts, replacements and erasures. */
TEST(MultiContainer, LargeMapsAnswerAsTheWalkDoes) {
  multi_container<VqbString, int> m;
  std::vector<std::string> spelled;
  // Three pairs of stems differ in case only, two of them with letters outside ASCII, so inserting
  // one spelling often meets the other. The last stem is a stray byte, which is not valid UTF-8
  // and still has to work as a key.
  const char* stems[] = {"\xc3\x84rger", "\xc3\xa4RGER", "Key", "kEY", "\xce\xa3igma", "\xcf\x83IGMA", "\xff"};
  // The fixed seed makes each run produce the same sequence, so a failure at a given step can be
  // repeated.
  unsigned seed = 7;
  auto rnd = [&seed](unsigned n) {
    seed = seed * 1103515245u + 12345u;
    // The low bits of such a generator repeat after short periods, so the 8 lowest are dropped
    // before the remainder is taken.
    return (seed >> 8) % n;
  };
  // This is the reference answer: the first entry whose key is equal without regard to case, found
  // without the index.
  auto walk = [&m](const VqbString& key) {
    for (size_t i = 0; i < m.count(); i++)
      if (m.keyAt(i).compare(key, false) == 0) return (long)i;
    return -1L;
  };
  for (int step = 0; step < 20000; step++) {
    VqbString key((std::string(stems[rnd(7)]) + std::to_string(rnd(400))).c_str());
    // Half of the steps insert and a quarter erase by key; erasing by position happens in about
    // one step of 32. With 7 stems, 400 numbers and the paired spellings there are 1600 different
    // keys, so inserts add new entries as well as replace old ones.
    switch (rnd(4)) {
      case 0: m.erase(key); break;
      case 1: if (m.count() > 0 && rnd(8) == 0) m.eraseAt(rnd((unsigned)m.count())); break;
      default: m.insert(key, step); break;
    }
    VqbString probe((std::string(stems[rnd(7)]) + std::to_string(rnd(400))).c_str());
    // The probe is drawn apart from the key just changed, so an index entry left stale by an
    // earlier step shows up too. Absent keys are covered as well, both sides giving -1.
    ASSERT_EQ(m.indexOf(probe), walk(probe)) << probe.c_str() << " at step " << step;
  }
  // This makes sure that the map did grow to the size at which the index is used; otherwise the
  // comparisons would have proved little.
  EXPECT_GT(m.count(), 100u);
  /* the null key is a key of its own */
  m.insert(VqbString(), -1);
  ASSERT_NE(m.find(VqbString()), nullptr);
  EXPECT_EQ(*m.find(VqbString()), -1);
  EXPECT_EQ(m.find(VqbString("")), nullptr);
  m.clear();
  // clear() has to empty the index along with the entries, or an old key would still be found
  // here.
  EXPECT_EQ(m.indexOf("Key1"), -1);
  /* 100,000 keys in insertion order */
  for (int i = 0; i < 100000; i++) m.insert(VqbString(("Var" + std::to_string(i)).c_str()), i);
  EXPECT_EQ(m.indexOf("VAR99999"), 99999);
  EXPECT_EQ(*m.find("var12345"), 12345);
  EXPECT_TRUE(m.erase("VAR0"));
  // Removing the first entry moves all later ones down by one, and the positions held by the index
  // have to follow: 99999 becomes 99998.
  EXPECT_EQ(m.indexOf("var99999"), 99998);
}

TEST(VqbDate, DateValuesStampsAndText) {
  VqbDate d;
  // A date made without a value already holds a recent year and not day zero of the count used
  // below.
  EXPECT_GE(d.year(), 2020);
  // The whole part counts days from 1899-12-30 and the fraction is the time of day: 0.75 of 24
  // hours is 18:00. Negative values go back before that day, and 1.0 / 86400 is one second.
  struct { double days; const char* text; } values[] = {
      {0.0, "1899-12-30 00:00:00"}, {2.5, "1900-01-01 12:00:00"},
      {45291.75, "2023-12-31 18:00:00"}, {-1.0, "1899-12-29 00:00:00"},
      {36526.0 + 1.0 / 86400, "2000-01-01 00:00:01"},
  };
  for (const auto& c : values) {
    ASSERT_TRUE(d.assign(c.days)) << c.days;
    EXPECT_STREQ(d.asString().c_str(), c.text) << c.days;
  }
  EXPECT_FALSE(d.assign(1e300));
  EXPECT_FALSE(d.assign(std::nan("")));
  // Both refused values left the date alone, so it still shows the last row of the table.
  EXPECT_STREQ(d.asString().c_str(), "2000-01-01 00:00:01");
  ASSERT_TRUE(d.assign("2024-02-29 23:59:58.123"));
  // Milliseconds are kept but do not appear in the text form, which ends with the seconds.
  EXPECT_EQ(d.millisecond(), 123);
  EXPECT_STREQ(d.asString().c_str(), "2024-02-29 23:59:58");
  ASSERT_TRUE(d.assign("2024-03-01 00:00:00"));
  // The stamps fail for a day that the year lacks, a month or hour out of range, a missing time, a
  // fraction of one digit, the wrong separators and no text at all. The date set just before has
  // to survive them.
  for (const char* bad : {"2023-02-29 00:00:00", "2024-13-01 00:00:00", "2024-01-01 24:00:00",
                          "2024-01-01", "2024-01-01 00:00:00.1", "2024/01/01 00:00:00", ""}) {
    EXPECT_FALSE(d.assign(bad)) << bad;
  }
  EXPECT_STREQ(d.asString().c_str(), "2024-03-01 00:00:00");
  /* the stamp that the system library writes reads back */
  char stamp[32];
  ASSERT_EQ(np_tix_write(0, 0, stamp, sizeof stamp), 0);
  EXPECT_TRUE(d.assign(stamp)) << stamp;
}

TEST(VqbDate, RealFormIsAnInstant) {
  /* the real form of a date and its UTC text agree in every time zone */
  VqbDate d(45291.75);
  EXPECT_DOUBLE_EQ(d.asDouble(), 45291.75);
  EXPECT_STREQ(d.asString(true).c_str(), "2023-12-31 18:00:00");
  VqbDate now = VqbDate::now();
  VqbDate again(now.asDouble());
  // The tolerance of 1e-8 days is a little under one millisecond, so the trip through the real
  // form may not lose more than that.
  EXPECT_NEAR(again.asDouble(), now.asDouble(), 1e-8);
  EXPECT_STREQ(again.asString().c_str(), now.asString().c_str());
  /* days since 1899-12-30 UTC: 1970-01-01 is 25569 */
  EXPECT_STREQ(VqbDate(25569.0).asString(true).c_str(), "1970-01-01 00:00:00");
}

TEST(VqbMessage, CatalogueTextsFragmentsAndMissingNumbers) {
  /* a text argument, a number argument, and a VqbString passed as its text */
  VqbString path("/tmp/x.vqrepo");
  VqbString m = vqb_get_message("Monitor Repository", 1057, __FILE__, __LINE__, path, "no such file");
  EXPECT_STREQ(m.c_str(),
               "Monitor Repository 1057: The monitoring repository file /tmp/x.vqrepo cannot be "
               "opened: no such file");
  m = vqb_get_message("Monitor Repository", 687, __FILE__, __LINE__, 3, "Invalid/unknown data type");
  EXPECT_STREQ(m.c_str(), "Monitor Repository 687: Parameter 3 cannot be bound: Invalid/unknown data type.");
  /* a fragment comes without the prefix */
  m = vqb_get_message(VQB_FRAGMENT_COMPONENT, 1075, __FILE__, __LINE__);
  EXPECT_EQ(m.str().find("Base Fragment"), std::string::npos) << m.c_str();
  EXPECT_FALSE(m.isEmpty());
  /* a number the catalogue lacks keeps its arguments */
  m = vqb_get_message("Monitor Repository", 99999, __FILE__, __LINE__, "a", 7, path);
  EXPECT_STREQ(m.c_str(), "Monitor Repository 99999: a, 7, /tmp/x.vqrepo");
  m = vqb_get_message("Monitor Repository", 99999, __FILE__, __LINE__);
  // Without arguments the text ends after the number, with neither a colon nor a blank behind it.
  EXPECT_STREQ(m.c_str(), "Monitor Repository 99999");
}

TEST(VqbUUID, RandomVersionFour) {
  VqbString a, b;
  ASSERT_TRUE(vqbGetUUID(&a));
  ASSERT_TRUE(vqbGetUUID(&b));
  EXPECT_NE(a, b);
  // The fixed 4 is the version, and the [89ab] after it holds the variant bits. With the four
  // hyphens a UUID has 36 characters, the length used for cutting below.
  std::regex shape("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  EXPECT_TRUE(std::regex_match(a.str(), shape)) << a.c_str();
  EXPECT_TRUE(std::regex_match(b.str(), shape)) << b.c_str();
  /* many at once, across the reads of 64: each of the shape, none twice */
  for (size_t count : {0, 1, 64, 130}) {
    // The text put in beforehand has to be replaced, not appended to; with a count of 0 the result
    // is therefore empty.
    std::string many = "left over";
    ASSERT_TRUE(vqbGetUUIDs(count, &many));
    ASSERT_EQ(many.size(), count * 36);
    std::set<std::string> seen;
    for (size_t i = 0; i < count; i++) {
      // The UUIDs follow one another without a separator, so number i starts at i * 36.
      std::string one = many.substr(i * 36, 36);
      EXPECT_TRUE(std::regex_match(one, shape)) << one;
      seen.insert(one);
    }
    // A set keeps equal strings once, so its size matches the count only if there were no
    // duplicates.
    EXPECT_EQ(seen.size(), count);
  }
}

TEST(VqURI, SchemesPathsAndParameters) {
  // The query is split at '&' and at the first '=' of each part, so "x=1=2" has the value "1=2". A
  // name without '=' has a null value, and "=v" has an empty name. Percent sequences are decoded
  // both in the path and in the values.
  VqURI* u = getURIFromURIString("vqwt:/tmp/t%20one?cols=a%2Cb&flag&=v&x=1=2");
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->scheme(), VqbString("vqwt"));
  EXPECT_EQ(u->path(), VqbString("/tmp/t one"));
  ASSERT_EQ(u->parameterCount(), 4u);
  EXPECT_EQ(u->parameterName(0), VqbString("cols"));
  EXPECT_EQ(u->parameterValue(0), VqbString("a,b"));
  EXPECT_EQ(u->parameterName(1), VqbString("flag"));
  EXPECT_TRUE(u->parameterValue(1).isNull());
  EXPECT_EQ(u->parameterName(2), VqbString(""));
  EXPECT_EQ(u->parameterValue(3), VqbString("1=2"));
  ASSERT_NE(u->parameter("COLS"), nullptr);
  EXPECT_EQ(u->parameter("none"), nullptr);
  // The caller owns the object it gets and gives it back with release(); the checks that use u
  // have to come before this call.
  u->release();
  u = getURIFromURIString("vqwt:");
  ASSERT_NE(u, nullptr);
  EXPECT_TRUE(u->path().isEmpty());
  // A URI that consists of a scheme alone has an empty path, not a null one.
  EXPECT_FALSE(u->path().isNull());
  u->release();
  // A scheme is required and can't begin with a digit, and each '%' needs two hexadecimal digits,
  // in the path as in the parameters. One bad sequence refuses the whole URI.
  for (const char* bad : {"no scheme", "/abs/path", "1abc:x", ":x", "", "vqwt:%zz", "vqwt:a?b=%4",
                          "vqwt:%"}) {
    EXPECT_EQ(getURIFromURIString(bad), nullptr) << bad;
  }
  EXPECT_EQ(getURIFromURIString(nullptr), nullptr);
}

TEST(VqbRepositoryURI, RepositoryNameAndObjectPath) {
  struct Case {
    const char* text;
    const char* repository;  // null: no repository URI
    const char* path;
  } cases[] = {
      {"vqrepo://Prof/reports/p1", "Prof", "reports/p1"},
      {"VQREPO://Prof\\reports\\p1", "Prof", "reports/p1"},
      {"vqrepo://Prof/p%201", "Prof", "p 1"},
      {"vqrepo:///reports/p1", "", "reports/p1"},
      {"vqrepo://Prof", "Prof", ""},
      {"vqrepo:/Prof/p1", nullptr, nullptr},
      {"vqrepos://Prof/p1", nullptr, nullptr},
      {"Prof/p1", nullptr, nullptr},
      {"vqrepo://Prof/%zz", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    VqbRepositoryURI* uri = vqbGetRepositoryURI(c.text);
    if (c.repository == nullptr) {
      EXPECT_EQ(uri, nullptr) << c.text;
      continue;
    }
    ASSERT_NE(uri, nullptr) << c.text;
    EXPECT_EQ(uri->repositoryName().str(), c.repository) << c.text;
    EXPECT_EQ(uri->objectPath().str(), c.path) << c.text;
    uri->release();
  }
}

TEST(VqbSingleton, NamedObjectsCountTheirReferences) {
  int first = 1, second = 2;
  EXPECT_EQ(VqbSingleton::getRef("TEST_SINGLETON"), nullptr);
  EXPECT_FALSE(VqbSingleton::decRef("TEST_SINGLETON"));
  EXPECT_EQ(VqbSingleton::createRef("TEST_SINGLETON", &first), &first);
  // The second createRef returns the object already registered and still counts as a reference.
  // With the first createRef and the getRef below that makes three, so only the third decRef
  // returns true and removes the name.
  EXPECT_EQ(VqbSingleton::createRef("TEST_SINGLETON", &second), &first) << "the first registration stays";
  EXPECT_EQ(VqbSingleton::getRef("TEST_SINGLETON"), &first);
  EXPECT_EQ(VqbSingleton::getRef("OTHER_SINGLETON"), nullptr);
  EXPECT_FALSE(VqbSingleton::decRef("TEST_SINGLETON"));
  EXPECT_FALSE(VqbSingleton::decRef("TEST_SINGLETON"));
  EXPECT_TRUE(VqbSingleton::decRef("TEST_SINGLETON")) << "three references, three gone";
  EXPECT_EQ(VqbSingleton::getRef("TEST_SINGLETON"), nullptr);

  /* Threads that take and give back one name keep its count exact. */
  std::vector<std::thread> threads;
  std::atomic<int> made{0};
  // Each thread registers the address of its own element, so the pointer that comes back tells
  // whether its object was the one taken. Being static, the array needs no capture by the lambda.
  static int objects[8];
  for (int t = 0; t < 8; t++)
    threads.emplace_back([t, &made] {
      for (int i = 0; i < 2000; i++) {
        void* held = VqbSingleton::getRef("TEST_SHARED");
        if (held == nullptr) {
          // Another thread may have registered the name since getRef found nothing; createRef then
          // returns that thread's object. Either way this thread now holds one reference, which
          // the single decRef below gives back.
          held = VqbSingleton::createRef("TEST_SHARED", &objects[t]);
          if (held == &objects[t]) made++;
        }
        VqbSingleton::decRef("TEST_SHARED");
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(VqbSingleton::getRef("TEST_SHARED"), nullptr) << "every reference was given back";
  EXPECT_GE(made.load(), 1);
}

TEST(VqbConfigFile, EntriesInFileOrderAndMalformedLines) {
  vqtest::TempDir tmp("vq_cfgfile");
  std::string dir = tmp.path();
  std::string path = dir + "/vars.cfg";
  FILE* f = fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fputs("# settings\nZ/LAST = 1\n\n  a/first =  x = y  \nZ/LAST = 2\nno equals sign\nM/MID=\n", f);
  fclose(f);
  VqbConfigFile file;
  ASSERT_TRUE(file.read(path.c_str())) << file.getErrorMessage().str();
  ASSERT_EQ(file.getEntryCount(), 5);
  std::vector<std::string> seen;
  VqbString key, value;
  for (int i = 0; i < file.getEntryCount(); i++) {
    // A malformed line takes up an entry of its own: getEntry returns false for it and sets the
    // message, and the entries after it can still be read.
    if (file.getEntry(i, key, value)) {
      seen.push_back(key.str() + "=" + value.str());
    } else {
      seen.push_back("refused");
      EXPECT_NE(file.getErrorMessage().str().find("line 6 is not of the form AREA/NAME = value"), std::string::npos)
          << file.getErrorMessage().str();
    }
  }
  // Keys are put in upper case and blanks around key and value are dropped. Only the first '='
  // separates, so "x = y" stays whole. The repeated key gives two entries; choosing between them
  // is left to the caller.
  EXPECT_EQ(seen, (std::vector<std::string>{"Z/LAST=1", "A/FIRST=x = y", "Z/LAST=2", "refused", "M/MID="}));
  EXPECT_FALSE(file.getEntry(5, key, value));

  vqb_cfg* cfg = vqb_cfg_create();
  char err[256];
  // Unlike VqbConfigFile, which reads past the malformed line, this reader fails for the whole
  // file and writes its reason into the caller's buffer.
  EXPECT_EQ(vqb_cfg_read_file(cfg, path.c_str(), err, sizeof err), -1) << "the option reader refuses the same line";
  EXPECT_NE(strstr(err, "line 6 is not of the form"), nullptr) << err;
  vqb_cfg_free(cfg);

  EXPECT_FALSE(file.read((dir + "/none.cfg").c_str()));
  // A failed read must not leave the entries of the file read before.
  EXPECT_EQ(file.getEntryCount(), 0);
  EXPECT_FALSE(file.read(dir.c_str())) << "a directory";
  EXPECT_NE(file.getErrorMessage().str().find("directory"), std::string::npos);
}

/* The attributes of a parse as (name, value) pairs. */
std::vector<std::pair<std::string, std::string>> attributes(const VqbParse& p) {
  std::vector<std::pair<std::string, std::string>> out;
  for (size_t i = 0; i < p.count(); i++) out.emplace_back(p.name(i).str(), p.value(i).str());
  return out;
}

TEST(VqbParse, AttributesQuotesAndFailures) {
  using attrs = std::vector<std::pair<std::string, std::string>>;
  VqbParse p;
  ASSERT_TRUE(p.parse("a=1 b=\"x y\" c"));
  // A word without '=' becomes a value with an empty name.
  EXPECT_EQ(attributes(p), (attrs{{"a", "1"}, {"b", "x y"}, {"", "c"}}));
  // Within quotes a backslash is dropped only before a quote or another backslash; in front of the
  // n it stays, so both characters reach the value.
  ASSERT_TRUE(p.parse("  q=\"say \\\"hi\\\" \\\\ \\n\"  \"bare value\" e= "));
  EXPECT_EQ(attributes(p), (attrs{{"q", "say \"hi\" \\ \\n"}, {"", "bare value"}, {"e", ""}}));
  // Nothing to parse is a success without attributes, and the results of the parse before are
  // gone.
  for (const char* empty : {"", "   ", (const char*)nullptr}) {
    EXPECT_TRUE(p.parse(empty));
    EXPECT_EQ(p.count(), 0u);
  }
  // The causes are a quote left open, a missing name and text directly after a closing quote. In
  // the last string the final quote is escaped, so the value never ends.
  for (const char* bad : {"a=\"open", "\"", "=", "a=1 =2", "b=\"x\"y", "c=\"esc\\\""}) {
    EXPECT_FALSE(p.parse(bad)) << bad;
    // A failure leaves nothing behind, not even the attributes read before the bad spot, such as
    // a=1 in "a=1 =2".
    EXPECT_EQ(p.count(), 0u) << bad;
    EXPECT_FALSE(p.lastError().isEmpty()) << bad;
  }
  std::string many;
  for (int i = 0; i < 10000; i++) many += "n" + std::to_string(i) + "=v ";
  ASSERT_TRUE(p.parse(many.c_str()));
  EXPECT_EQ(p.count(), 10000u);
  EXPECT_EQ(p.value(9999), VqbString("v"));
}

TEST(VqbSubject, NoneUntilSetAndCopiesAfterwards) {
  // This relies on no subject having been set earlier in the process; the test clears it again for
  // those that follow.
  EXPECT_EQ(vqbSubjectAccess(), nullptr);
  vqbSubjectSetCurrent("alice");
  VqbSubject* s = vqbSubjectAccess();
  ASSERT_NE(s, nullptr);
  vqbSubjectSetCurrent(nullptr);
  // The current subject has already been cleared here. The object from vqbSubjectAccess stays
  // valid until its holder releases it.
  EXPECT_EQ(s->name(), VqbString("alice"));
  vqbSubjectRelease(s);
  EXPECT_EQ(vqbSubjectAccess(), nullptr);
  vqbSubjectRelease(nullptr);
}

TEST(VqbAssert, ReportsAreLoggedAndCountedWithoutStopping) {
  vqtest::TempDir tmp("vqassert");
  const char* dir = tmp.c_str();
  std::string path = std::string(dir) + "/a.log";
  ASSERT_EQ(vq_log_open(path.c_str()), 0);
  // The counter is compared with its earlier value and not with zero, because it may already hold
  // reports made before this test.
  uint64_t before = vqbAssertCount();
  vqbAssertFailure("state", "exec.cc", 42);
  // Null texts have to be accepted, since a report must not bring the process down itself.
  vqbAssertFailure(nullptr, nullptr, 0);
  EXPECT_EQ(vqbAssertCount(), before + 2);
  // The log is shut down before the file is read, so that both reports have been written out.
  vq_log_shutdown();
  FILE* f = fopen(path.c_str(), "r");
  ASSERT_NE(f, nullptr);
  char line[512];
  bool seen = false;
  while (fgets(line, sizeof line, f))
    if (strstr(line, "VQ.Assert") && strstr(line, "Assertion failed: state")) seen = true;
  fclose(f);
  EXPECT_TRUE(seen);
}

TEST(VqbTextCursor, FilledThroughItsViewReadAsACursor) {
  VqbTextCursor* cursor = createStringVQWFCursor();
  ASSERT_NE(cursor, nullptr);
  typedef void (*Entry)(void);
  // The view is read as an object whose first member points to a table of functions, and its slots
  // are reached by number.
  struct View {
    const Entry* table;
  };
  View* view = static_cast<View*>(cursor->getVQWFCursor());
  // Each slot is cast to its own signature with the view as first argument. The compiler can't
  // check this, so slot number, parameters and return type have to match the table exactly.
  auto addColumn = reinterpret_cast<int (*)(View*, const char*)>(view->table[0]);
  auto addRow = reinterpret_cast<int (*)(View*)>(view->table[1]);
  auto setValue = reinterpret_cast<int (*)(View*, int, int, const char*)>(view->table[2]);
  auto getValue = reinterpret_cast<int (*)(View*, int, const char**)>(view->table[8]);
  auto columnName = reinterpret_cast<int (*)(View*, int, const char**)>(view->table[4]);
  auto next = reinterpret_cast<int (*)(View*)>(view->table[10]);
  auto rowCount = reinterpret_cast<int (*)(View*)>(view->table[7]);
  for (int slot : {3, 9, 12}) EXPECT_EQ(reinterpret_cast<int (*)(View*)>(view->table[slot])(view), 1);
  // addColumn returns the index of the new column, counted from 0.
  EXPECT_EQ(addColumn(view, "NAME"), 0);
  EXPECT_EQ(addColumn(view, "VALUE"), 1);
  EXPECT_EQ(addRow(view), 0);
  // The arguments are column, then row, then text. The two calls after it return 1 for a column
  // and a row that don't exist, and the row count below shows that no row was added for them.
  EXPECT_EQ(setValue(view, 1, 0, "v0"), 0);
  EXPECT_EQ(setValue(view, 2, 0, "x"), 1) << "no third column";
  EXPECT_EQ(setValue(view, 0, 1, "x"), 1) << "no second row";
  EXPECT_EQ(rowCount(view), 1);
  const char *name = nullptr, *value = nullptr;
  EXPECT_EQ(columnName(view, 1, &name), 0);
  EXPECT_STREQ(name, "VALUE");
  // The cursor starts before the first row, so next has to be called before a value is read. It
  // returns 0 on a row and 1 once the rows are used up.
  EXPECT_EQ(next(view), 0);
  EXPECT_EQ(getValue(view, 1, &value), 0);
  EXPECT_STREQ(value, "v0");
  // name wasn't set again, yet it now reads "v0", because getValue wrote into the same buffer. A
  // caller has to copy such a text before the next call.
  EXPECT_STREQ(name, "v0") << "one text buffer for slots 4, 5 and 8";
  EXPECT_EQ(next(view), 1);
  /* The class side sees the same table. */
  VqbString cell;
  cursor->getCell(cell, 1, 0);
  EXPECT_EQ(cell.str(), "v0");
  // Column 0 of this row was never filled, and such a cell reads as null, not as empty text.
  cursor->getCell(cell, 0, 0);
  EXPECT_TRUE(cell.isNull());
  EXPECT_EQ(cursor->findColumn(VqbString("VALUE")), 1);
  // Column names are compared exactly, unlike the parameter names of a URI.
  EXPECT_EQ(cursor->findColumn(VqbString("value")), -1);
  EXPECT_EQ(cursor->getPosition(), -1) << "past the end";
  cursor->clearRows();
  EXPECT_EQ(cursor->getRowTotal(), 0);
  // clearRows removes the rows only; the columns stay, so the cursor can be filled again.
  EXPECT_EQ(cursor->getColumnCount(), 2);
  reinterpret_cast<void (*)(View*)>(view->table[11])(view); /* releases the cursor */
}

/* A number's text form is made on first asking; threads that ask at once
** for the same value's text all get the one text, made once. */
TEST(BaseclassDatavar, TheTextOfAValueSharedByThreads) {
  for (int round = 0; round < 200; round++) {
    // Each round needs a fresh value, as its text is made only once; the many rounds give the
    // threads more chances to ask at the same moment.
    VqbDatavar shared;
    if (round % 3 == 0) shared.setInt(-1234567890123LL - round);
    else if (round % 3 == 1) shared.setReal(0.1 * round);
    else shared.setDate(45000.5 + round);
    VqbDatavar copy = shared; /* a copy makes its own, later */
    // The expected text comes from a copy, so that the shared value has not made its text when the
    // threads start. The temporary lives to the end of the statement, long enough for the string
    // to take its text.
    std::string expected = VqbDatavar(copy).text();
    std::vector<std::thread> threads;
    // The vector gets its full size beforehand and each thread writes only its own element, so the
    // threads need no lock for the results.
    std::vector<std::string> seen(4);
    // t is captured by value because the loop goes on changing it while the threads start.
    for (int t = 0; t < 4; t++) threads.emplace_back([&, t]() { seen[(size_t)t] = shared.text(); });
    for (std::thread& t : threads) t.join();
    for (const std::string& s : seen) EXPECT_EQ(s, expected);
  }
}

}  // namespace
