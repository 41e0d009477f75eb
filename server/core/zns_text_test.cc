/* The shared text helpers: prefixes, suffixes, the bounded copy and the
** escape of a log line. */
#include "zns_text.h"

#include <gtest/gtest.h>

namespace {

TEST(ZnsText, PrefixesAndSuffixes) {
  struct {
    const char* text;
    const char* part;
    bool starts;
    bool ends;
  } cases[] = {
      {"/rest/jobs", "/rest", true, false},
      {"/rest/jobs", "jobs", false, true},
      {"abc", "", true, true},
      {"", "", true, true},
      {"ab", "abc", false, false},
      {"abc", "abc", true, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(zns_starts_with(c.text, c.part), c.starts) << c.text << " / " << c.part;
    EXPECT_EQ(zns_starts_with(c.text, std::string(c.part)), c.starts) << c.text << " / " << c.part;
    EXPECT_EQ(zns_ends_with(c.text, c.part), c.ends) << c.text << " / " << c.part;
  }
}

TEST(ZnsText, CopyCutsToTheFieldAndAlwaysEnds) {
  char field[4] = {'x', 'x', 'x', 'x'};
  zns_copy_cut(field, sizeof field, "abcdef");
  EXPECT_STREQ(field, "abc");
  zns_copy_cut(field, sizeof field, "");
  EXPECT_STREQ(field, "");
  zns_copy_cut(field, 0, "abc");   /* nothing written */
  EXPECT_STREQ(field, "");
  zns_copy_cut(nullptr, 4, "abc"); /* nothing written, no crash */
}

/* A line of a log keeps printable text and UTF-8 as they are and writes
** every byte that could end or break the line another way. */
TEST(ZnsText, LogLinesEscapeTheControlCharacters) {
  struct {
    const char* text;
    const char* line;
  } cases[] = {
      {"plain text", "plain text"},
      {"a\tb", "a\tb"},
      {"x\n2026-12-29 04:00:00.000 3 VQ.ZNS: forged", "x\\n2026-12-29 04:00:00.000 3 VQ.ZNS: forged"},
      {"a\r\nb", "a\\r\\nb"},
      {"\x01\x1b[2J\x7f", "\\x01\\x1b[2J\\x7f"},
      {"Gr\xc3\xbc\xc3\x9f" "e \xe4\xb8\xad", "Gr\xc3\xbc\xc3\x9f" "e \xe4\xb8\xad"},
      {"back\\slash", "back\\slash"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(zns_log_escape(c.text), c.line) << c.text;
    EXPECT_EQ(zns_log_needs_escape(c.text), std::string(c.text) != c.line) << c.text;
  }
}

}  // namespace
