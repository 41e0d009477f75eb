/*
** Tests of the encoding table, the conversions between an encoding and
** UTF-8, the import and export of texts with their size classes, and the
** session-encoding, encoding-by-name and transcoding exports.
*/
#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tamsel.h"
#include "vq_test_env.h"
#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_session.h"

namespace {

// The values are row numbers of the encoding table, which double as encoding ids; RowsAndNames
// checks that the two agree.
const uint32_t kLatin1 = 0, kCp1252 = 7, kEbcdic = 1, kUtf8 = 13, kUcs2Le = 15, kUcs4Be = 16,
               kUtf16Le = 19;
// The same word in two encodings: the accented letter takes two bytes in UTF-8 (C3 A9) and one in
// Latin-1 (E9), so a conversion that merely copied bytes would be noticed.
const char kCafeUtf8[] = "caf\xC3\xA9";
const char kCafeLatin1[] = "caf\xE9";
const char kEuro[] = "\xE2\x82\xAC";
// C3 opens a two-byte UTF-8 sequence, but the parenthesis after it is not a continuation byte, so
// the text is invalid from its third byte on.
const char kBadUtf8[] = "ab\xC3(";

class HandleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(vq_init2(session_.out(), home_.c_str(), nullptr), 0);
    h_ = session_.get();
  }
  // Replaces both encoding options at once and keeps the session's other option bits. Options(0)
  // therefore switches both off, whatever an earlier case left set.
  void Options(uint32_t bits) {
    vq_options_set(h_, (vq_options_get(h_) & ~(VQ_OPT_STRICT_ENCODING | VQ_OPT_ENCODING_WARN)) |
                           bits);
  }
  // The order of these members matters: home_ is built from dir_, so dir_ must be declared first.
  // Members are destroyed in reverse, so the session goes before the directory it was opened on.
  vqtest::TempDir dir_;
  std::string home_ = vqtest::make_home(dir_);
  vqtest::Session session_;
  vq_session* h_ = nullptr;
};

/* ---- the table -------------------------------------------------------- */

TEST(EncodingTable, RowsAndNames) {
  // Checks that an id can be used directly as a row index, and that id to name and name to id are
  // inverse. If two rows shared a name, the lookup could return just one of their ids and the
  // comparison would fail for the other.
  for (uint32_t i = 0; i < VQ_ENCODING_COUNT; i++) {
    EXPECT_EQ(vqi_encodings[i].id, i);
    EXPECT_GE(vqi_encodings[i].charset, 0);
    uint32_t id = 99;
    EXPECT_EQ(vqi_encoding_index_get_by_name(vqi_encodings[i].name, &id), 0);
    EXPECT_EQ(id, i) << vqi_encodings[i].name;  // names are unique
    char name[VQ_ENCODING_NAME_MAX + 1];
    EXPECT_EQ(vqi_encoding_name_get(i, name), 0);
    EXPECT_STREQ(name, vqi_encodings[i].name);
  }
  EXPECT_STREQ(vqi_encodings[0].name, "ISO-8859-1 (Latin 1)");
  EXPECT_EQ(vqi_encodings[1].charset, 10);
  EXPECT_STREQ(vqi_encodings[13].name, "UTF-8");
  EXPECT_EQ(vqi_encodings[13].charset, 0);
  EXPECT_STREQ(vqi_encodings[19].name, "UTF-16 Little Endian");
  EXPECT_EQ(vqi_encodings[19].charset, 46);

  uint32_t id = 0;
  // Unlike token names, encoding names must match in case. A miss returns -1 and sets the id to
  // 0xFFFFFFFF instead of leaving the 0.
  EXPECT_EQ(vqi_encoding_index_get_by_name("utf-8", &id), -1);
  EXPECT_EQ(id, 0xFFFFFFFFu);
  char name[VQ_ENCODING_NAME_MAX + 1];
  // Valid ids run from 0 to 19. The first id past the end, 20, serves as the invalid one in the
  // tests below too.
  EXPECT_EQ(vqi_encoding_name_get(20, name), -1);
  EXPECT_EQ(vqi_encoding_is_valid(19), 1);
  EXPECT_EQ(vqi_encoding_is_valid(20), 0);
}

TEST_F(HandleTest, MinCharSize) {
  struct {
    // The size is the smallest one a character can have: UTF-8 counts as 1 and UTF-16 as 2,
    // although both also have longer characters.
    uint32_t id, size;
  } cases[] = {{kLatin1, 1}, {kUtf8, 1}, {kUcs2Le, 2}, {kUtf16Le, 2}, {kUcs4Be, 4}};
  for (const auto& c : cases) {
    uint32_t size = 0;
    EXPECT_EQ(vqi_encoding_min_char_size(h_, c.id, &size), 0);
    EXPECT_EQ(size, c.size) << c.id;
  }
  uint32_t size = 0;
  EXPECT_EQ(vqi_encoding_min_char_size(h_, 20, &size), VQ_E_ARG);
  // A count of exactly 1 also shows that the five successful calls before recorded nothing.
  EXPECT_EQ(h_->error_count, 1u);  // recorded
}

TEST(EncodingTable, CharToCodepoint) {
  // A byte gets an answer if it is a whole character by itself. C3 in UTF-8 is just the start of
  // one, and a UCS-2 character needs two bytes, so both give -1, as does the unknown id 20. Byte
  // 80 in kCp1252 is the euro sign, U+20AC, which shows that the table is used and not the byte
  // value.
  struct {
    uint8_t byte;
    uint32_t id;
    // Signed, because -1 stands for no character. Zero cannot play that part, as byte 0 is a
    // character with codepoint 0.
    int32_t expected;
  } cases[] = {
      {0xE9, kLatin1, 0xE9}, {'A', kLatin1, 'A'},     {0x80, kCp1252, 0x20AC},
      {0xC1, kEbcdic, 'A'},  {'A', kUtf8, 'A'},       {0xC3, kUtf8, -1},
      {'A', kUcs2Le, -1},    {'A', 20, -1},           {0, kLatin1, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(vqi_encoding_char_to_codepoint(c.byte, c.id), c.expected)
        << int(c.byte) << " in " << c.id;
}

/* ---- conversions ------------------------------------------------------ */

TEST_F(HandleTest, ConversionsBothWays) {
  char buffer[64];
  EXPECT_EQ(vqi_encoding_to_utf8(h_, kLatin1, kCafeLatin1, buffer, 32), 0);
  EXPECT_STREQ(buffer, kCafeUtf8);
  EXPECT_EQ(vqi_encoding_from_utf8(h_, kLatin1, kCafeUtf8, buffer, 32), 0);
  EXPECT_STREQ(buffer, kCafeLatin1);
  EXPECT_EQ(vqi_encoding_to_utf8(h_, 20, kCafeLatin1, buffer, 32), VQ_E_ARG);
  EXPECT_EQ(vqi_encoding_from_utf8(h_, 20, kCafeUtf8, buffer, 32), VQ_E_ARG);

  // The euro sign has no Latin-1 counterpart: the options decide.
  struct {
    uint32_t options;
    int expected;
  } cases[] = {{0, 0}, {VQ_OPT_ENCODING_WARN, VQ_W_ENCODING},
               {VQ_OPT_STRICT_ENCODING, VQ_E_ENCODING},
               {VQ_OPT_STRICT_ENCODING | VQ_OPT_ENCODING_WARN, VQ_E_ENCODING}};
  // If both options are set, the strict one wins and the result is the error, not the warning.
  for (const auto& c : cases) {
    Options(c.options);
    EXPECT_EQ(vqi_encoding_from_utf8(h_, kLatin1, kEuro, buffer, 32), c.expected) << c.options;
    // Into UTF-8 any failure is an error.
    EXPECT_EQ(vqi_encoding_to_utf8(h_, kUtf8, kBadUtf8, buffer, 32), VQ_E_ENCODING);
  }
  // The session's last options were strict and warn, but without a session neither applies, and a
  // character that cannot be converted gives 0.
  EXPECT_EQ(vqi_encoding_from_utf8(nullptr, kLatin1, kEuro, buffer, 32), 0);
}

/* ---- import ----------------------------------------------------------- */

TEST_F(HandleTest, ImportConvertsOrCopies) {
  char buffer[VQ_IMPORT_SHORT_BUFFER];
  EXPECT_EQ(vqi_string_import_short(h_, kCafeLatin1, buffer, VQ_STR_CONVERT), 0);
  EXPECT_STREQ(buffer, kCafeUtf8);
  // The session encoding is still Latin-1 here, so a conversion would have turned each of the two
  // UTF-8 bytes of the accented letter into a character of its own. An unchanged text proves the
  // plain copy.
  EXPECT_EQ(vqi_string_import_short(h_, kCafeUtf8, buffer, 0), 0);  // no conversion
  EXPECT_STREQ(buffer, kCafeUtf8);

  h_->encoding = kUtf16Le;
  // The low byte comes first, so E9 00 is the accented letter. The terminator must be two zero
  // bytes: one is written out, the other is the one the compiler adds to the literal.
  const char utf16[] = "c\0a\0f\0\xE9\0\0";
  EXPECT_EQ(vqi_string_import_short(h_, utf16, buffer, VQ_STR_CONVERT), 0);
  EXPECT_STREQ(buffer, kCafeUtf8);
}

// Even when the session encoding is UTF-8 already, converting is no mere copy: the text is
// checked, and the options decide what an invalid one returns.
TEST_F(HandleTest, ImportOfInvalidUtf8FollowsTheOptions) {
  h_->encoding = kUtf8;
  struct {
    uint32_t options;
    int expected;
  } cases[] = {{0, 0}, {VQ_OPT_ENCODING_WARN, VQ_W_ENCODING},
               {VQ_OPT_STRICT_ENCODING, VQ_E_ENCODING}};
  for (const auto& c : cases) {
    Options(c.options);
    char buffer[VQ_IMPORT_SHORT_BUFFER];
    EXPECT_EQ(vqi_string_import_short(h_, kBadUtf8, buffer, VQ_STR_CONVERT), c.expected);
    // The valid characters in front of the bad byte arrive under each option, even when the import
    // returns an error. What follows them is left open here.
    EXPECT_EQ(strncmp(buffer, "ab", 2), 0);
    EXPECT_EQ(vqi_string_import_short(h_, kCafeUtf8, buffer, VQ_STR_CONVERT), 0);
    EXPECT_STREQ(buffer, kCafeUtf8);
  }
}

/* Imports into a buffer with a guard area behind it; returns the text. */
std::string ImportGuarded(int (*fn)(vq_session*, const char*, char*, uint32_t), vq_session* h,
                          const std::string& text, uint32_t buffer_size, int* rc) {
  // The fill with X makes stray writes visible in the 16 guard bytes. It also means that the
  // returned string ends properly only if the import wrote a terminator.
  std::vector<char> buffer(buffer_size + 16, 'X');
  *rc = fn(h, text.c_str(), buffer.data(), VQ_STR_CONVERT);
  // EXPECT is used because this function returns a value; gtest's ASSERT macros contain a plain
  // return and would not compile here.
  for (size_t i = buffer_size; i < buffer.size(); i++)
    EXPECT_EQ(buffer[i], 'X') << "wrote past the buffer at " << i;
  return buffer.data();
}

TEST_F(HandleTest, ImportSizeClasses) {
  struct {
    int (*fn)(vq_session*, const char*, char*, uint32_t);
    uint32_t buffer, size;
  } classes[] = {{vqi_string_import_short, VQ_IMPORT_SHORT_BUFFER, 1024},
                 {vqi_string_import_path, VQ_IMPORT_PATH_BUFFER, 16384}};
  for (const auto& c : classes) {
    int rc = 1;
    // Latin-1 e-acute takes two bytes in UTF-8: the import ends on a character.
    std::string text(c.size, '\xE9');
    // In the short class, 1024 letters become 2048 bytes, of which the first 512 letters fill the
    // 1024 bytes exactly.
    std::string out = ImportGuarded(c.fn, h_, text, c.buffer, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(out.size(), c.size);
    // Here the last letter would need bytes 1024 and 1025. As only one of them fits, the whole
    // letter is dropped and the result is 1023 bytes long, not 1024 with half a character at the
    // end.
    out = ImportGuarded(c.fn, h_, std::string(c.size - 1, 'a') + "\xE9", c.buffer, &rc);
    EXPECT_EQ(out, std::string(c.size - 1, 'a'));
    out = ImportGuarded(c.fn, h_, std::string(c.size + 10, 'a'), c.buffer, &rc);
    EXPECT_EQ(out.size(), c.size);
  }
}

// A text longer than its import limit is cut, and the cut is recorded as
// a warning (never returned), in every session encoding and without
// conversion; a text that fits is not.
TEST_F(HandleTest, ImportRecordsACut) {
  // Builds a text as the session encoding expects it: each ASCII character is followed by unit - 1
  // zero bytes, which is the little-endian form, and the text ends with a terminator of unit zero
  // bytes. With unit 2, "a" becomes 61 00 00 00.
  auto in_encoding = [](const std::string& ascii, int unit) {
    std::string out;
    for (char c : ascii) out += std::string(1, c) + std::string(unit - 1, '\0');
    return out + std::string(unit, '\0');
  };
  const struct {
    uint32_t encoding;
    int unit;
    uint32_t flags;
  } cases[] = {{kLatin1, 1, VQ_STR_CONVERT}, {kUtf8, 1, VQ_STR_CONVERT},
               {kUcs2Le, 2, VQ_STR_CONVERT}, {kUtf16Le, 2, VQ_STR_CONVERT},
               {kUtf8, 1, 0}};
  for (const auto& c : cases) {
    ASSERT_EQ(0, vq_session_encoding_set(h_, c.encoding));
    // Below the limit, exactly at it, one byte over and far over. The pair 1024 and 1025 pins down
    // that a text which just fits is not reported as cut.
    for (size_t length : {size_t(1020), size_t(1024), size_t(1025), size_t(3000)}) {
      SCOPED_TRACE(std::to_string(c.encoding) + "/" + std::to_string(c.flags) + " length " +
                   std::to_string(length));
      // The list must be emptied before each import, or the warning from an earlier length would
      // be counted again.
      vqi_session_error_reset(h_);
      std::string text = in_encoding(std::string(length, 'a'), c.unit);
      std::vector<char> buffer(VQ_IMPORT_SHORT_BUFFER, 'X');
      uint32_t cut = 9;
      EXPECT_EQ(0, vqi_string_import_short_ex(h_, text.c_str(), buffer.data(), c.flags, &cut));
      const bool longer = length > 1024;
      EXPECT_EQ(longer ? 1u : 0u, cut);
      // The limit counts bytes of the imported UTF-8 text, not of the input: 1024 characters of
      // UTF-16 take 2048 bytes on the way in and still fit.
      EXPECT_EQ(std::min(length, size_t(1024)), strlen(buffer.data()));
      if (longer) {
        ASSERT_EQ(1u, vqtest::error_count(h_));
        EXPECT_EQ(VQ_W_TEXT_CUT, vqtest::last_error(h_).code);
        if (c.unit == 1) {  // error texts come back in the session encoding
          EXPECT_EQ("A text longer than 1024 bytes was cut to its first 1024 bytes.",
                    vqtest::last_error(h_).text);
        }
      } else {
        EXPECT_EQ(0u, vqtest::error_count(h_));
      }
    }
  }
}

/* A text whose first byte beyond the room is invalid: the options decide
** the result, and the cut is recorded unless the import failed. */
TEST_F(HandleTest, ImportCutAtAnInvalidByteFollowsTheOptions) {
  ASSERT_EQ(0, vq_session_encoding_set(h_, kUtf8));
  // The byte FF cannot occur in UTF-8. It stands at byte 1025, so the part that is kept is valid
  // and the result depends on whether the import looks beyond it.
  const std::string text = std::string(1024, 'a') + "\xFF";
  const struct {
    uint32_t options;
    int rc;
    uint32_t records;
  } cases[] = {{0, 0, 1}, {VQ_OPT_ENCODING_WARN, VQ_W_ENCODING, 1},
               {VQ_OPT_STRICT_ENCODING, VQ_E_ENCODING, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    Options(c.options);
    vqi_session_error_reset(h_);
    std::vector<char> buffer(VQ_IMPORT_SHORT_BUFFER, 'X');
    uint32_t cut = 9;
    EXPECT_EQ(c.rc,
              vqi_string_import_short_ex(h_, text.c_str(), buffer.data(), VQ_STR_CONVERT, &cut));
    // The 1024 valid bytes are delivered in each case, also when the strict option turns the
    // result into an error.
    EXPECT_EQ(std::string(1024, 'a'), buffer.data());
    ASSERT_EQ(c.records, vqtest::error_count(h_));
    if (c.records) {
      EXPECT_EQ(1u, cut);
      EXPECT_EQ(VQ_W_TEXT_CUT, vqtest::last_error(h_).code);
    }
  }
}

// Names differ from the size classes above in two ways: the limit counts characters, not bytes,
// and a longer name is refused instead of being cut.
TEST_F(HandleTest, ImportNameRefusesMoreThan1024Characters) {
  struct {
    uint32_t encoding;
    std::string text;
    int expected;
  } cases[] = {
      {kLatin1, std::string(1024, 'a'), 0},
      {kLatin1, std::string(1025, 'a'), VQ_E_NAME_TOO_LONG},
      {kLatin1, std::string(1024, '\xE9'), 0},  // 2048 bytes, 1024 characters
      {kLatin1, std::string(1025, '\xE9'), VQ_E_NAME_TOO_LONG},
  };
  for (const auto& c : cases) {
    h_->encoding = c.encoding;
    int rc = 1;
    ImportGuarded(vqi_string_import_name, h_, c.text, VQ_IMPORT_NAME_BUFFER, &rc);
    EXPECT_EQ(rc, c.expected) << c.text.size();
  }
  std::string euros;
  // At three bytes each, 1025 euro signs make 3075 bytes, so the limit is tried with a longer
  // character too.
  for (int i = 0; i < 1025; i++) euros += kEuro;
  h_->encoding = kUtf8;
  int rc = 1;
  ImportGuarded(vqi_string_import_name, h_, euros, VQ_IMPORT_NAME_BUFFER, &rc);
  EXPECT_EQ(rc, VQ_E_NAME_TOO_LONG);
}

/* ---- export ----------------------------------------------------------- */

TEST_F(HandleTest, ExportConvertsAndFollowsTheOptions) {
  char buffer[VQ_EXPORT_SHORT_BUFFER];
  EXPECT_EQ(vqi_string_export_short(h_, kCafeUtf8, buffer, VQ_STR_CONVERT), 0);
  EXPECT_STREQ(buffer, kCafeLatin1);
  EXPECT_EQ(vqi_string_export_short(h_, kCafeUtf8, buffer, 0), 0);
  EXPECT_STREQ(buffer, kCafeUtf8);

  struct {
    uint32_t options;
    int expected;
  } cases[] = {{0, 0}, {VQ_OPT_ENCODING_WARN, VQ_W_ENCODING},
               {VQ_OPT_STRICT_ENCODING, VQ_E_ENCODING}};
  for (const auto& c : cases) {
    Options(c.options);
    EXPECT_EQ(vqi_string_export_short(h_, kEuro, buffer, VQ_STR_CONVERT), c.expected);
  }

  // The loop ended with the strict option set, which would otherwise stay on for the rest of the
  // test.
  Options(0);
  h_->encoding = kUtf16Le;
  memset(buffer, 'X', sizeof buffer);
  EXPECT_EQ(vqi_string_export_short(h_, "ab", buffer, VQ_STR_CONVERT), 0);
  // Two characters of two bytes and a terminator of two bytes. The buffer was filled with X, so
  // the zeros have to come from the export.
  EXPECT_EQ(memcmp(buffer, "a\0b\0\0\0", 6), 0);
}

TEST_F(HandleTest, ExportNeverWritesPastTheCallerBuffer) {
  struct {
    int (*fn)(vq_session*, const char*, char*, uint32_t);
    uint32_t total;
  } classes[] = {{vqi_string_export_short, VQ_EXPORT_SHORT_BUFFER},
                 {vqi_string_export_name, VQ_EXPORT_NAME_BUFFER},
                 {vqi_string_export_path, VQ_EXPORT_PATH_BUFFER}};
  struct {
    // The unit is the number of bytes the encoding uses for one 'a' and also for its terminator.
    uint32_t encoding, unit;
  } encodings[] = {{kLatin1, 1}, {kUtf8, 1}, {kUtf16Le, 2}, {kUcs2Le, 2}, {kUcs4Be, 4}};
  // The text must be longer than the largest class can hold; otherwise the count below would give
  // the length of the text and not the room in the buffer.
  const std::string text(20000, 'a');
  for (const auto& c : classes) {
    for (const auto& e : encodings) {
      h_->encoding = e.encoding;
      std::vector<char> buffer(c.total + 16, 'X');
      EXPECT_EQ(c.fn(h_, text.c_str(), buffer.data(), VQ_STR_CONVERT), 0);
      for (size_t i = c.total; i < buffer.size(); i++)
        ASSERT_EQ(buffer[i], 'X') << "class " << c.total << ", encoding " << e.encoding;
      // As many characters as fit beside the terminator of the encoding.
      size_t chars = 0;
      // Counting 'a' bytes counts characters in each of these encodings, as the other bytes of a
      // wide character are zero and untouched ones are X.
      for (size_t i = 0; i < c.total; i++) chars += buffer[i] == 'a';
      // The terminator is taken off first and the division drops a partial character. A buffer of
      // 11 bytes with unit 2 would hold (11 - 2) / 2 = 4 characters, 8 bytes plus 2 for the
      // terminator, with one byte left over.
      EXPECT_EQ(chars, (c.total - e.unit) / e.unit) << c.total << ", " << e.encoding;
    }
  }
}

/* ---- exports through the frame ---------------------------------------- */

TEST_F(HandleTest, SessionEncodingExports) {
  uint32_t enc = 99;
  char name[VQ_ENCODING_NAME_SIZE];
  EXPECT_EQ(vq_session_encoding_get(h_, &enc), 0);
  EXPECT_EQ(enc, 0u);
  EXPECT_EQ(vq_session_encoding_name_get(h_, name), 0);
  EXPECT_STREQ(name, "ISO-8859-1 (Latin 1)");

  // A refused id leaves the session encoding as it was, which the following get confirms.
  EXPECT_EQ(vq_session_encoding_set(h_, 20), VQ_E_ARG);
  EXPECT_EQ(vq_session_encoding_get(h_, &enc), 0);
  EXPECT_EQ(enc, 0u);

  EXPECT_EQ(vq_session_encoding_set(h_, kUtf8), 0);
  EXPECT_EQ(vq_session_encoding_get(h_, &enc), 0);
  EXPECT_EQ(enc, kUtf8);
  EXPECT_EQ(vq_session_encoding_name_get(h_, name), 0);
  EXPECT_STREQ(name, "UTF-8");

  EXPECT_EQ(vq_session_encoding_set(h_, kUtf16Le), 0);
  memset(name, 'X', sizeof name);
  EXPECT_EQ(vq_session_encoding_name_get(h_, name), 0);
  // The name comes back in the session encoding itself, here 12 bytes for six characters. The
  // literal is split before the 1 because \0 followed by that digit would be read as one octal
  // escape.
  EXPECT_EQ(memcmp(name, "U\0T\0F\0-\0" "1\0" "6\0", 12), 0);

  EXPECT_EQ(vq_session_encoding_get(h_, nullptr), VQ_E_ARG);
  EXPECT_EQ(vq_session_encoding_name_get(h_, nullptr), VQ_E_ARG);
}

TEST_F(HandleTest, EncodingGetByName) {
  struct {
    const char* name;
    int expected;
    uint32_t enc;
  } cases[] = {
      {"UTF-8", 0, 13},
      {"utf-8", -1, 0xFFFFFFFF},
      {"ISO-8859-1 (Latin 1)", 0, 0},
      {"UTF-16 Little Endian", 0, 19},
      {"", -1, 0xFFFFFFFF},
  };
  for (const auto& c : cases) {
    uint32_t enc = 1234;
    // A miss sets the output as well: the 1234 must be replaced by 0xFFFFFFFF, also for the empty
    // name.
    EXPECT_EQ(vq_encoding_get_by_name(h_, c.name, &enc), c.expected) << c.name;
    EXPECT_EQ(enc, c.enc) << c.name;
  }
  // The failure stays in the list for the caller; encoding_get does not empty it.
  uint32_t enc = 0;
  EXPECT_EQ(vq_encoding_get_by_name(h_, "utf-8", &enc), -1);
  EXPECT_EQ(vq_session_encoding_get(h_, &enc), 0);
  // The failed lookups of the loop no longer count: the list holds just the last failure, with the
  // lookup's return value -1 as its code.
  EXPECT_EQ(vqtest::error_count(h_), 1u);
  EXPECT_EQ(vqtest::last_error(h_).code, -1);

  // The name is imported from the session encoding.
  EXPECT_EQ(vq_session_encoding_set(h_, kUtf16Le), 0);
  EXPECT_EQ(vq_encoding_get_by_name(h_, "U\0T\0F\0-\0" "8\0\0", &enc), 0);
  EXPECT_EQ(enc, kUtf8);
  EXPECT_EQ(vq_encoding_get_by_name(h_, nullptr, &enc), VQ_E_ARG);
}

TEST_F(HandleTest, XcodeFollowsTheOptionsInOneDirectionOnly) {
  ASSERT_EQ(vq_session_encoding_set(h_, kUtf8), 0);
  struct {
    uint32_t options;
    int to_session;
  } cases[] = {{0, 0}, {VQ_OPT_ENCODING_WARN, VQ_W_ENCODING},
               {VQ_OPT_STRICT_ENCODING, VQ_E_ENCODING},
               {VQ_OPT_STRICT_ENCODING | VQ_OPT_ENCODING_WARN, VQ_E_ENCODING}};
  for (const auto& c : cases) {
    Options(c.options);
    char out[1024];
    EXPECT_EQ(vq_xcode_session(h_, kBadUtf8, out), c.to_session) << c.options;
    EXPECT_EQ(vq_xcode_session_len(h_, kBadUtf8, out, sizeof out), c.to_session);
    // Towards UTF-8 an invalid text is an error under each set of options, even though the session
    // encoding is UTF-8 itself. Towards the session the same text follows the options.
    EXPECT_EQ(vq_xcode_utf8(h_, kBadUtf8, out), VQ_E_ENCODING) << c.options;
    EXPECT_EQ(vq_xcode_utf8_len(h_, kBadUtf8, out, sizeof out), VQ_E_ENCODING);
    EXPECT_EQ(vq_xcode_session(h_, kCafeUtf8, out), 0);
    EXPECT_STREQ(out, kCafeUtf8);
  }
  Options(0);

  ASSERT_EQ(vq_session_encoding_set(h_, kLatin1), 0);
  char out[1024];
  EXPECT_EQ(vq_xcode_session(h_, kCafeUtf8, out), 0);
  EXPECT_STREQ(out, kCafeLatin1);
  EXPECT_EQ(vq_xcode_utf8(h_, kCafeLatin1, out), 0);
  EXPECT_STREQ(out, kCafeUtf8);
  EXPECT_EQ(vq_xcode_session(h_, nullptr, out), VQ_E_ARG);
  EXPECT_EQ(vq_xcode_utf8(h_, kCafeLatin1, nullptr), VQ_E_ARG);
}

TEST_F(HandleTest, XcodeLenCutsToTheCallerBuffer) {
  struct {
    uint32_t encoding;
    bool to_session;
    const char* in;
    uint32_t len;
    // Built with an explicit length where it is used, since the contents include zero bytes at
    // which a plain literal would end.
    std::string expected;  // whole buffer contents up to the terminator
  } cases[] = {
      {kLatin1, true, "abcdef", 4, std::string("abc\0", 4)},
      {kLatin1, false, "abcdef", 4, std::string("abc\0", 4)},
      {kLatin1, false, "\xE9\xE9\xE9", 4, std::string("\xC3\xA9\0", 3)},  // whole characters
      {kUtf16Le, true, "abc", 5, std::string("a\0\0\0", 4)},
      {kUtf16Le, true, "abc", 2, std::string("\0\0", 2)},
      {kLatin1, true, "abc", 1, std::string("\0", 1)},
  };
  // The len counts bytes and includes the terminator. In the third case one letter and its
  // terminator take 3 of 4 bytes, and a second letter would need 5. In UTF-16 with len 5, one
  // character and the terminator take 4 bytes, and two would need 6.
  for (const auto& c : cases) {
    ASSERT_EQ(vq_session_encoding_set(h_, c.encoding), 0);
    char out[32];
    memset(out, 'X', sizeof out);
    int rc = c.to_session ? vq_xcode_session_len(h_, c.in, out, c.len)
                          : vq_xcode_utf8_len(h_, c.in, out, c.len);
    EXPECT_EQ(rc, 0) << c.in << " len " << c.len;
    EXPECT_EQ(std::string(out, c.expected.size()), c.expected) << c.in << " len " << c.len;
    // From len on, not one byte may change. Bytes between the terminator and len are not compared,
    // as in the third case, where one byte is left over.
    for (size_t i = c.len; i < sizeof out; i++) ASSERT_EQ(out[i], 'X') << "past len " << c.len;
  }
  ASSERT_EQ(vq_session_encoding_set(h_, kUtf16Le), 0);
  char out[4];
  // A UTF-16 terminator takes two bytes, so len 1 is refused, while len 2 above gives an empty
  // text. Towards UTF-8 one byte is enough, and there it is len 0 that is refused.
  EXPECT_EQ(vq_xcode_session_len(h_, "a", out, 1), VQ_E_ARG);  // no room for the terminator
  EXPECT_EQ(vq_xcode_utf8_len(h_, "a\0\0", out, 0), VQ_E_ARG);
}

}  // namespace
