/* The shared text helpers: prefixes, suffixes and the bounded copy. */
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

}  // namespace
