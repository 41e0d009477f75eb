// Tests of the rule pass's search ahead: a chopper whose regex rules are
// found by searching forward chops every text as the same chopper does
// when its rules are tried at every position (which a chopper of more
// rules than the search keeps track of does). Rules of every kind that
// bears on the search: empty matches and look-arounds, \G, \K and
// (*COMMIT), flags and prerequisites, case-less and multi-byte patterns.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "chop_fixture.h"
#include "tamsel.h"

namespace {

using choptest::ChopKb;

struct Rule {
  const char* regex;
  const char* prereq;
  const char* flags;
  int32_t options;
};

const Rule kRules[] = {
    {"(?<=[0-9])(?=[A-Za-z])", "", "", 1},
    {"(?i)apt", "", "UNIT", 1},
    {"[0-9]+", "!UNIT", "NUM", 3},
    {"\\Gx", "", "", 1},
    {"a\\Kb", "", "", 2},
    {"c(*COMMIT)d", "", "", 1},
    {"\xc3\xa9+", "", "", 3},
    {"(?<=\\s)-", "NUM", "", 3},
    {"x*", "UNIT", "", 1},
    {"(?=p)", "", "", 2},
};

class ChopSearch : public ChopKb {
 protected:
  // A chopper with the rules; padding more rules whose prerequisite never
  // holds after them.
  int32_t make(const char* name, int padding) {
    int32_t index = create(name);
    EXPECT_EQ(0, vq_chopper_rules_enabled_set(h_, index, 1));
    int32_t id = -1;
    for (const Rule& r : kRules)
      EXPECT_EQ(0, vq_chopper_regex_rule_add(h_, index, r.regex, r.prereq, r.flags, r.options, "",
                                             &id))
          << r.regex;
    for (int i = 0; i < padding; i++)
      EXPECT_EQ(0, vq_chopper_regex_rule_add(h_, index, "a", "NEVER", "", 3, "", &id));
    return index;
  }
};

TEST_F(ChopSearch, SearchAheadChopsAsEveryPositionDoes) {
  int32_t searched = make("searched", 0);
  int32_t stepped = make("stepped", 70);
  const char* pieces[] = {"a", "b", "c", "d", "x", "p", "t", "A", "P", "T", "1", "23", " ",
                          "  ", "-", ",", "\xc3\xa9", "\xe2\x82\xac", "apt", "cd", "ab"};
  std::mt19937 random(5);
  for (int i = 0; i < 3000; i++) {
    std::string text;
    for (int n = (int)(random() % 24) + 1; n > 0; n--) text += pieces[random() % 21];
    ASSERT_EQ(chop(stepped, text), chop(searched, text)) << text;
  }
  // The same over a text cut by the 1024-byte limit and one that is not
  // well-formed UTF-8 (both kinds walk every position).
  std::string long_text;
  while (long_text.size() < 1024) long_text += "12apt xcd ab\xc3\xa9 -";
  long_text.resize(1024);
  EXPECT_EQ(chop(stepped, long_text), chop(searched, long_text));
  EXPECT_EQ(chop(stepped, "12ab\xff" "cd"), chop(searched, "12ab\xff" "cd"));
}

}  // namespace
