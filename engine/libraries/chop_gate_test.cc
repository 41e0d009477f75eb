// The shortcuts of the chop engine give what the plain ways give: a regex
// rule that opens with a lookbehind finds, by the positions its gate
// leaves, the same next match as a match tried at every position (over
// patterns the gate must read right and patterns it must leave alone); the
// table pass by its ASCII steps writes the codes that the pass with
// sources writes, also after the matrix is switched and when the steps no
// longer fit the table; over an ASCII text, by each byte and the one before.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "chop_fixture.h"
#include "tamsel.h"
#include "vqi_chop.h"

namespace {

using choptest::ChopKb;

// A regex rule of its own, made as the rule calls make one.
struct GateRule {
  explicit GateRule(vq_session* h, const char* pattern) : h_(h) {
    rc_ = vqi_chopper_rule_regex_set(h, &rule_, pattern);
  }
  ~GateRule() {
    vqi_regexlib_rule_texts_free(&rule_.regex);
    vqi_chopper_rule_gate_free(&rule_.gate);
  }
  // Every (position, length) of the next match from each start, "|"
  // joined, by a match at every position (0), by the gate (1) or by its
  // marks (2).
  std::string walk(const std::string& text, int with_gate) const {
    std::string out;
    const uint32_t n = (uint32_t)text.size();
    for (uint32_t from = 0; from < n; from++) {
      uint32_t at = 0, length = 0;
      EXPECT_EQ(0, vqi_chop_regex_next(h_, &rule_, text.c_str(), n, from, with_gate, &at, &length));
      out += std::to_string(at) + ":" + std::to_string(length) + "|";
    }
    return out;
  }
  vq_session* h_;
  vq_chopper_rule rule_ = {};
  int rc_ = 0;
};

const char* const kTextPieces[] = {"a",  "B",  "s",  "S",  "u",  "apt", "APT", "Ste", "unit", "1",
                                   "23", " ",  "-",  "x",  "K",  "k",   "|",   "(",   "\xc5\xbf",
                                   "\xe2\x84\xaa", "\xc3\xa9", "\xe2\x82\xac", "\xc4\xb0", "t5"};

std::string random_text(std::mt19937& random) {
  std::string text;
  const size_t count = sizeof kTextPieces / sizeof kTextPieces[0];
  for (int n = (int)(random() % 16) + 1; n > 0; n--) text += kTextPieces[random() % count];
  return text;
}

TEST_F(ChopKb, GatedSearchFindsTheMatchesOfEveryPosition) {
  // gated: whether the gate must take the pattern (0: it must leave it to
  // the plain search, as the pattern is not of the shape it reads).
  const struct {
    const char* pattern;
    int gated;
  } cases[] = {
      {"(?<=[0-9])(?=[A-Za-z]{3,})", 1},
      {"(?i)(?<=[a-z])(?=(apt|ste|unit)[0-9])", 1},
      {"(?<=[a-z])(?:apt|ste)", 1},
      {"(?<=1)apt", 1},
      {"(?<=[0-9])ap?t", 1},          // the quantified letter is not required
      {"(?<=[0-9])(apt|s)?u", 1},     // nor a quantified group
      {"(?<=[0-9])(?=apt|s)", 1},     // an alternative inside the lookahead
      {"(?i)(?<=[a-z])s", 1},         // caseless: the long s and the Kelvin sign
      {"(?i)(?<=k)t", 1},
      {"(?-i)(?<=[A-Z])t", 1},
      {"(?<=[0-9])a|b", 0},           // an alternative at the top level
      {"(?<=[0-9])a(b|c)|x", 0},
      {"(?<=[^0-9])a", 0},
      {"(?<=[0-9-])a", 0},
      {"(?<=\\d)a", 0},
      {"(?x)(?<=[0-9]) a # |b", 0},
      {"(?<=[0-9])\\Qa|b\\E", 0},
      {"(?<=[0-9])a\\K", 0},
      {"(?<=[a-z])(?=[|])", 1},
      {"(?<=[0-9])[|]b", 1},
      {"(?<=[0-9])(?#|)b", 0},
      {"(?<=[0-9])?(?=[A-Za-z]{3,})", 0},  // a lookbehind made optional
      {"(?<=a)*b", 0},
      {"(?<=a){0,1}b", 0},
      {"(?<=[0-9])(?=apt)?x", 1},  // a lookahead made optional: no prefix
      {"(?<=[0-9])(?=apt){0,1}x", 1},
      {"(?<=[0-9])(?=(apt|ste))?[a-z]", 1},
  };
  std::mt19937 random(11);
  std::vector<std::string> texts = {"221Baker", "12apt Apt12 xApt3 ste5 Unit7",
                                    "a\xc5\xbft k\xe2\x84\xaat", "1a|b", "9|x 1b 1ab 1ac",
                                    "12x", "1x 2apt 3y"};
  for (int i = 0; i < 400; i++) texts.push_back(random_text(random));
  for (const auto& c : cases) {
    GateRule rule(h_, c.pattern);
    ASSERT_EQ(0, rule.rc_) << c.pattern;
    EXPECT_EQ(c.gated, (int)rule.rule_.gate.lookbehind) << c.pattern;
    for (const std::string& text : texts) {
      const std::string plain = rule.walk(text, 0);
      ASSERT_EQ(plain, rule.walk(text, 1)) << c.pattern << " over " << text;
      ASSERT_EQ(plain, rule.walk(text, 2)) << c.pattern << " over " << text << " (marks)";
    }
  }
}

TEST_F(ChopKb, GateFollowsTheRuleThroughItsEdits) {
  int32_t index = create("edited");
  ASSERT_EQ(0, vq_chopper_rules_enabled_set(h_, index, 1));
  ASSERT_EQ(0, vq_chopper_table_enabled_set(h_, index, 0));
  int32_t id = -1;
  ASSERT_EQ(0, vq_chopper_regex_rule_add(h_, index, "(?<=[0-9])(?=[a-z])", "", "", 1, "", &id));
  EXPECT_EQ("W:12@0 W:ab3@2 W:cd@5", chop(index, "12ab3cd"));
  // A new pattern brings its own gate; a vocabulary method drops it.
  ASSERT_EQ(0, vq_chopper_rule_regex_set(h_, index, id, "(?<=[a-z])(?=[0-9])"));
  EXPECT_EQ("W:12ab@0 W:3cd@4", chop(index, "12ab3cd"));
  const vq_chopper_rule* rule = vqi_chopper_rule_get_by_id(chopper(index), (uint32_t)id);
  ASSERT_NE(nullptr, rule);
  EXPECT_EQ(1u, rule->gate.lookbehind);
  EXPECT_EQ(rule->regex.code, rule->gate.code);
  ASSERT_EQ(0, vq_chopper_rule_method_regex_set(h_, index, id, "(?<=b)(?=3)|(?<=1)(?=2)"));
  EXPECT_EQ("W:1@0 W:2ab@1 W:3cd@4", chop(index, "12ab3cd"));
  EXPECT_EQ(0u, rule->gate.lookbehind);
  // Two choppers with gates of their own, in turns on one handle.
  int32_t other = create("other");
  ASSERT_EQ(0, vq_chopper_rules_enabled_set(h_, other, 1));
  ASSERT_EQ(0, vq_chopper_table_enabled_set(h_, other, 0));
  ASSERT_EQ(0, vq_chopper_regex_rule_add(h_, other, "(?<=[0-9])(?=[a-z])", "", "", 1, "", &id));
  ASSERT_EQ(0, vq_chopper_regex_rule_add(h_, other, "(?<=c)(?=d)", "", "", 1, "", &id));
  ASSERT_EQ(0, vq_chopper_rule_method_regex_set(h_, index, 0, "(?<=[a-z])(?=[0-9])"));
  for (int turn = 0; turn < 3; turn++) {
    EXPECT_EQ("W:12@0 W:ab3@2 W:c@5 W:d@6", chop(other, "12ab3cd"));
    EXPECT_EQ("W:12ab@0 W:3cd@4", chop(index, "12ab3cd"));
  }
}

// The table pass writes a text's gate bits by the table the last chop left
// in the work area; a chop whose rules have other gates makes its own.
TEST_F(ChopKb, GateBitsFollowTheChopperOfEachChop) {
  int32_t id = -1;
  int32_t digits = create("digits"), letters = create("letters");
  ASSERT_EQ(0, vq_chopper_rules_enabled_set(h_, digits, 1));
  ASSERT_EQ(0, vq_chopper_regex_rule_add(h_, digits, "(?<=[0-9])(?=[a-z])", "", "", 1, "", &id));
  ASSERT_EQ(0, vq_chopper_rules_enabled_set(h_, letters, 1));
  ASSERT_EQ(0, vq_chopper_regex_rule_add(h_, letters, "(?<=[a-z])(?=[0-9])", "", "", 1, "", &id));
  ASSERT_EQ(0, vq_chopper_regex_rule_add(h_, letters, "(?<=x)(?=y)", "", "", 1, "", &id));
  const std::string text = "12ab3cd xy 7z";
  for (int turn = 0; turn < 3; turn++) {
    EXPECT_EQ("12|ab3|cd|xy|7|z", words(digits, text));
    EXPECT_EQ("12ab|3cd|x|y|7z", words(letters, text));
    EXPECT_EQ("W:12@0 W:ab3@2 W:cd@5 S: @7 W:xy@8 S: @10 W:7@11 W:z@12", chop(digits, text));
  }
}

class ChopSteps : public ChopKb {
 protected:
  // A chopper whose table has every operation and class, beyond ASCII too.
  int32_t make() {
    int32_t index = create("steps");
    EXPECT_EQ(0, vq_chopper_table_char_metadata_set_begin(h_, index));
    const struct {
      int32_t cp, cls, op;
    } sets[] = {
        {'-', 0, 2}, {'/', 6, 0}, {'#', 4, 0}, {'.', 5, 0}, {'_', 0, 3}, {',', 6, 1},
        {'"', 0, 2}, {'1', 5, 0}, {0xE9, 3, 0}, {0x20AC, 6, 1}, {0x4E00, 4, 2},
    };
    for (const auto& s : sets)
      EXPECT_EQ(0, vq_chopper_table_char_metadata_set(h_, index, s.cp, "test", s.cls, s.op));
    EXPECT_EQ(0, vq_chopper_table_char_metadata_set_end(h_, index));
    return index;
  }
  // The table codes of a chop, with sources (the pass that records them)
  // or without (the steps).
  std::string codes(int32_t index, const std::string& text, int with_sources) {
    vq_chop_info info;
    vq_chop_result r;
    int rc = vqi_chopper_chop_with_info(h_, nullptr, index, text.c_str(), &r,
                                        with_sources ? &info : nullptr);
    vqi_chop_result_free(&r);
    if (rc < 0) return "rc " + std::to_string(rc);
    const int8_t* table = vqi_chop_context_get(h_)->table_codes;
    std::string out;
    for (size_t i = 0; i <= text.size(); i++) out += (char)('0' + table[i]);
    return out;
  }
  void expect_alike(int32_t index, std::mt19937& random) {
    const char* pieces[] = {"a", "Bc", "1", "23", " ", "  ", "-", ",", "/", "#", ".", "_", "\"",
                            "\t", "\xc3\xa9", "\xe2\x82\xac", "\xe4\xb8\x80", "\xff", "\xc3",
                            "x\xe2\x82", "\xf0\x9f\x98\x80"};
    for (int i = 0; i < 1500; i++) {
      std::string text;
      for (int n = (int)(random() % 24) + 1; n > 0; n--) text += pieces[random() % 21];
      ASSERT_EQ(codes(index, text, 1), codes(index, text, 0)) << text;
    }
  }
};

TEST_F(ChopSteps, StepsWriteTheCodesOfThePassWithSources) {
  std::mt19937 random(3);
  int32_t index = make();
  EXPECT_EQ(1u, chopper(index)->table.pairs_ready);
  expect_alike(index, random);
  // The matrix switched by the public call: the steps follow it.
  ASSERT_EQ(0, vq_chopper_table_impsep_flag_set(h_, index, 1));
  const vq_chopper_table& table = chopper(index)->table;
  EXPECT_EQ(0, memcmp(table.steps_key + VQ_CHOP_ASCII_ENTRIES, vqi_chop_matrix_on,
                      sizeof vqi_chop_matrix_on));
  EXPECT_EQ("W:ab@0 S: @2 W:23@3", chop(index, "ab 23"));
  EXPECT_EQ("W:ab@0 W:7@2", chop(index, "ab7"));
  expect_alike(index, random);
  // Every class with every operation (internal classes too): more codes
  // than the pairs take, so one step per byte.
  vq_chopper* wide = chopper(index);
  wide->table.table_editing = 1;
  const char letters[] = "abcdefghijklmnopqrstuvwx";
  for (uint32_t k = 0; k < 24; k++)
    ASSERT_EQ(0, vqi_chopper_char_set(h_, &wide->table, (uint32_t)letters[k], "test", k % 8,
                                      k / 8, 0));
  ASSERT_EQ(0, vqi_chopper_table_finish(h_, wide));
  wide->table.table_editing = 0;
  EXPECT_EQ(0u, wide->table.pairs_ready);
  expect_alike(index, random);
  // An ASCII entry changed behind the table's back: the steps no longer
  // fit, and the chop takes the pass that reads the entries.
  vq_chopper* c = chopper(index);
  c->table.ascii_codes['b'] = vqi_chop_ascii_code(VQ_CHOP_CLASS_FULL_SEP, VQ_CHOP_OPER_TRIM);
  EXPECT_EQ("W:a@0 S:b@1 W:c@2", chop(index, "abc"));
  expect_alike(index, random);
}

// Over an ASCII text the codes come from each byte and the one before: the
// same as the pass with sources, around the groups of eight, with the
// matrix either way, runs of one operation, and once the table changes.
TEST_F(ChopSteps, CodesByTheByteBeforeOverAsciiTexts) {
  std::mt19937 random(5);
  int32_t index = make();
  const char* pieces[] = {"a", "Bc", "1", "23", " ", "  ", "-", "--", ",", ",,", "/",
                          "#", ".", "_", "\"", "\t", "x1y", "9z"};
  const size_t count = sizeof pieces / sizeof pieces[0];
  auto alike = [&] {
    for (int i = 0; i < 1500; i++) {
      std::string text;
      for (int n = (int)(random() % 40) + 1; n > 0; n--) text += pieces[random() % count];
      ASSERT_EQ(codes(index, text, 1), codes(index, text, 0)) << text;
    }
    for (const char* text : {"", "a", "-", ",", "abcdefgh", "abcdefg-", ",,,,,,,,a", "12345678x"})
      ASSERT_EQ(codes(index, text, 1), codes(index, text, 0)) << text;
  };
  EXPECT_EQ(1u, chopper(index)->table.follow_ready);
  alike();
  ASSERT_EQ(0, vq_chopper_table_impsep_flag_set(h_, index, 1));
  EXPECT_EQ(1u, chopper(index)->table.follow_ready);
  EXPECT_EQ("W:ab@0 W:7@2 S:,@3 W:x@4", chop(index, "ab7,x"));
  alike();
  vq_chopper* c = chopper(index);
  c->table.ascii_codes['b'] = vqi_chop_ascii_code(VQ_CHOP_CLASS_FULL_SEP, VQ_CHOP_OPER_TRIM);
  EXPECT_EQ("W:a@0 S:b@1 W:c@2", chop(index, "abc"));
  alike();
}

}  // namespace
