// Tests of the chopper rules and files: prerequisite syntax and
// compilation, output-flag lists, flag bookkeeping, the rule pass (split
// marks, flags, empty matches, the evaluator's guard), vocabulary rules
// over the prefix search, the rule calls, and the chopper file read from
// and written to the knowledge base (switches, entries, rules, bad input).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chop_fixture.h"
#include "tamsel.h"
#include "vqi_chop.h"
#include "vqi_lock.h"
#include "vqi_mrl.h"
#include "vqi_zmei.h"

namespace {

using choptest::ChopKb;

// A compiled program as "A B | &" with the table's names.
std::string program_text(const vq_chopper_flag_table& t, const vq_chopper_prereq_op* p,
                         uint32_t n) {
  // The program is in postfix order, operands before their operator. Types other than the three
  // operators print as a flag name, or as "?" when the table has no name for that id.
  std::string out;
  for (uint32_t i = 0; i < n; i++) {
    if (i) out += " ";
    switch (p[i].type) {
      case VQ_CHOP_OP_AND: out += "&"; break;
      case VQ_CHOP_OP_OR: out += "|"; break;
      case VQ_CHOP_OP_NOT: out += "!"; break;
      default: out += t.names[p[i].value] ? t.names[p[i].value] : "?";
    }
  }
  return out;
}

// The syntax check and the compiler are tried apart, because they do not refuse the same texts: an
// unclosed "(" is an error for the check, yet the compiler below takes thirty of them.
TEST_F(ChopKb, PrerequisiteSyntaxAndCompilation) {
  struct Check {
    const char* text;
    int32_t message;
    uint32_t position;
  } checks[] = {
      {"", 0, 0},        {"A", 0, 0},          {"A & (B | C)", 0, 0}, {"A &", 0, 0},
      {"A B", 757, 2},   {"(A", 755, 3},       {"A)", 754, 2},        {"A,B", 756, 2},
      {"!!A", 757, 2},   {"& A", 757, 1},      {"()", 757, 2},        {"A & | B", 757, 4},
      {"\xc3\xa9 x", 757, 2},
  };
  // Positions count characters from 1, and a wrong token after a space is reported at that space:
  // "A B" gives 2. The two-byte letter in the last case counts once, so its space is 2 as well. An
  // unclosed "(A" is reported one past its end, at 3. "A &" passes although its right side is
  // absent.
  for (const auto& c : checks) {
    int32_t message = -1;
    uint32_t position = 99;
    int rc = vqi_chopper_expr_check(c.text, &message, &position);
    EXPECT_EQ(c.message ? -803 : 0, rc) << c.text;
    EXPECT_EQ(c.message, message) << c.text;
    if (c.message) {
      EXPECT_EQ(c.position, position) << c.text;
    }
  }
  struct Compile {
    const char* text;
    const char* program;
  } compiles[] = {
      {"A & (B | C)", "A B C | &"}, {"A | B & C", "A B | C &"}, {"!A & B", "A ! B &"},
      {"A &", "A &"},               {"", ""},                   {"((A))", "A"},
      // A ")" stops at its own "(": the enclosing group's "&" waits.
      {"A & ((B | C) | D)", "A B C | D | &"},
      {"!((A) | B)", "A B | !"},
  };
  // "&" and "|" bind equally and group from the left, so "A | B & C" compiles to "A B | C &", that
  // is (A | B) & C. "!" takes just the operand or group after it.
  for (const auto& c : compiles) {
    vq_chopper_flag_table t;
    memset(&t, 0, sizeof t);
    // The ids must be marked free after the zeroing, or the compiler would find none to give to
    // the names it meets. A new table per case keeps names of one case out of the next.
    memset(t.free_ids, 1, sizeof t.free_ids);
    vq_chopper_prereq_op* p = nullptr;
    uint32_t n = 0;
    ASSERT_EQ(0, vqi_chopper_expr_compile(h_, nullptr, &t, c.text, &p, &n)) << c.text;
    EXPECT_EQ(c.program, program_text(t, p, n)) << c.text;
    // Without an arena the program and the names are heap blocks that the caller frees, the names
    // after program_text has read them.
    free(p);
    for (auto* name : t.names) free(name);
  }
  // 31 pending entries fit, 32 do not.
  vq_chopper_flag_table t;
  memset(&t, 0, sizeof t);
  memset(t.free_ids, 1, sizeof t.free_ids);
  vq_chopper_prereq_op* p = nullptr;
  uint32_t n = 0;
  EXPECT_EQ(0, vqi_chopper_expr_compile(h_, nullptr, &t, (std::string(30, '(') + "A").c_str(), &p, &n));
  free(p);
  EXPECT_EQ(-601, vqi_chopper_expr_compile(h_, nullptr, &t, (std::string(31, '(') + "A").c_str(), &p, &n));
  for (auto* name : t.names) free(name);

  int32_t valid = -1;
  // A bad expression is an answer here and not a failure: the call returns 0, puts the verdict in
  // valid and, as the error count shows, records nothing.
  EXPECT_EQ(0, vq_chopper_rule_validate(h_, "A & !B", &valid));
  EXPECT_EQ(1, valid);
  EXPECT_EQ(0, vq_chopper_rule_validate(h_, "A B", &valid));
  EXPECT_EQ(0, valid);
  EXPECT_EQ(0u, vqtest::error_count(h_));
  for (const char* name : {"ok", "", "a.b"}) {
    EXPECT_EQ(0, vq_chopper_rule_flag_name_validate(h_, name, &valid));
    EXPECT_EQ(1, valid) << name;
  }
  // These characters separate or combine names in expressions and flag lists, so a name holding
  // one could not be read back as one name.
  for (const char* name : {"a b", "a\tb", "!a", "a&", "(", ")", "a,b", "|"}) {
    EXPECT_EQ(0, vq_chopper_rule_flag_name_validate(h_, name, &valid));
    EXPECT_EQ(0, valid) << name;
  }
}

TEST_F(ChopKb, RuleCreationErrorsAreRecordedWithPositions) {
  int32_t index = create("rules");
  int32_t id = -5;
  EXPECT_EQ(-803, vq_chopper_regex_rule_add(h_, index, "x", "A B", "", 0, "", &id));
  EXPECT_NE(std::string::npos, errors().find("position 2")) << errors();
  // The -5 set above is overwritten: a failed add leaves -1 in the id, so a stale id cannot pass
  // for a new rule.
  EXPECT_EQ(-1, id);
  EXPECT_EQ(-803, vq_chopper_regex_rule_add(h_, index, "x", "(A", "", 0, "", &id));
  EXPECT_NE(std::string::npos, errors().find("not closed")) << errors();
  EXPECT_EQ(-803, vq_chopper_regex_rule_add(h_, index, "(", "", "", 0, "", &id));  // bad regex
  struct Flags {
    const char* text;
    int rc;
    const char* position;
  } flags[] = {
      {" a , b ", 0, nullptr}, {"a,", 0, nullptr},  {"", 0, nullptr},
      {"a,,b", -803, "position 2"}, {"a b", -803, "position 2"}, {"!a", -803, "position 0"},
      {",a", -803, "position 0"},
  };
  // Blanks around names and one trailing comma are accepted. An empty name between commas or at
  // the start is not. Positions in flag lists count from 0, unlike those of expressions: in "a,,b"
  // the second comma is at 2.
  for (const auto& f : flags) {
    int rc = vq_chopper_regex_rule_add(h_, index, "x", "", f.text, 0, "", &id);
    EXPECT_EQ(f.rc, rc) << f.text;
    if (f.position) {
      EXPECT_NE(std::string::npos, errors().find(f.position)) << errors();
    }
  }
  int32_t count = 0;
  EXPECT_EQ(0, vq_chopper_rules_list_count(h_, index, &count));
  EXPECT_EQ(3, count);  // only the valid ones were added
  int32_t ids[256], n = 0;
  EXPECT_EQ(0, vq_chopper_rules_list_get(h_, index, ids));
  // The three failed adds before it used up no id, so the first valid rule gets 0.
  EXPECT_EQ(0, ids[0]);
  // ids[0] is passed by value, so the same array can take the output flags.
  EXPECT_EQ(0, vq_chopper_rule_output_flags_get(h_, index, ids[0], ids, &n));
  EXPECT_EQ(2, n);  // a and b
  char notes[VQ_SHORT_TEXT_SIZE];
  EXPECT_EQ(-802, vq_chopper_rule_notes_get(h_, index, 77, notes));
}

TEST_F(ChopKb, RulePassSplitsAndFlags) {
  int32_t index = create("rules");
  ASSERT_EQ(0, vq_chopper_rules_enabled_set(h_, index, 1));
  int32_t digits = -1;
  // Option 3 splits on both sides of a match: bit 1 is the split before it and bit 2 the split
  // after it.
  ASSERT_EQ(0, vq_chopper_regex_rule_add(h_, index, "[0-9]+", "", "", 3, "digits", &digits));
  EXPECT_EQ(0, digits);
  // A rule split takes effect inside a table word, not inside a separator.
  EXPECT_EQ("W:ab@0 W:12@2 W:cd@4 S:  @6 W:e@8", chop(index, "ab12cd  e"));
  EXPECT_EQ("ab|12|cd", words(index, "ab12cd"));
  // Split before only.
  ASSERT_EQ(0, vq_chopper_rule_options_set(h_, index, digits, 1));
  EXPECT_EQ("W:ab@0 W:12cd@2", chop(index, "ab12cd"));
  ASSERT_EQ(0, vq_chopper_rule_options_set(h_, index, 99, 1));  // unknown id ignored
  // Rules alone yield words and no separators.
  ASSERT_EQ(0, vq_chopper_table_enabled_set(h_, index, 0));
  ASSERT_EQ(0, vq_chopper_rule_options_set(h_, index, digits, 3));
  // With the table off nothing marks the blanks as separators, so they stay inside the words on
  // either side of the match.
  EXPECT_EQ("W:ab @0 W:12@3 W: cd@5", chop(index, "ab 12 cd"));
  ASSERT_EQ(0, vq_chopper_table_enabled_set(h_, index, 1));

  // Flags: x sets X; y splits only when X is set; its output clears X.
  ASSERT_EQ(0, vq_chopper_rules_list_clear(h_, index));
  int32_t id = -1;
  ASSERT_EQ(0, vq_chopper_regex_rule_add(h_, index, "x", "", "X", 0, "", &id));
  EXPECT_EQ(0, id);  // ids restart after the clear
  ASSERT_EQ(0, vq_chopper_regex_rule_add(h_, index, "y", "X", "", 1, "", &id));
  // A rule that fires replaces the current flags by its outputs. The "y" at 1 and 2 come before
  // the "x" and find X unset; the "x" at 3 sets it, with no split of its own; the "y" at 5 then
  // splits before itself.
  EXPECT_EQ("W:ayyxa@0 W:y@5", chop(index, "ayyxay"));
  vq_chop_info* info = nullptr;
  ASSERT_EQ(0, vq_chop_info_init(h_, &info));
  // Asking for sources must not change the pieces. Word 1 was opened by a rule, and data holds
  // that rule's id, 1 for the "y" rule.
  EXPECT_EQ("W:ayyxa@0 W:y@5", chop(index, "ayyxay", info));
  EXPECT_EQ(2u, info->word_count);
  EXPECT_EQ((uint32_t)VQ_CHOP_SOURCE_RULE, info->word_sources[1].type);
  EXPECT_EQ(1u, info->word_sources[1].data);
  vq_chop_info_free(h_, info);

  // Initial flags.
  int32_t flag = -1;
  ASSERT_EQ(0, vq_chopper_rules_init_flag_add(h_, index, "X", &flag));
  // X is set before the first character, so the "y" at 1 splits. Firing clears X, so the "y" at 2
  // does not.
  EXPECT_EQ("W:a@0 W:yya@1", chop(index, "ayya"));
  int32_t got[256], n = 0;
  EXPECT_EQ(0, vq_chopper_rules_init_flags_get(h_, index, got, &n));
  ASSERT_EQ(1, n);
  EXPECT_EQ(flag, got[0]);
  EXPECT_EQ(-802, vq_chopper_rules_init_flag_add(h_, index, "bad name", &flag));
  // Flag ids run from 0 to 255, so 256 is the first one refused.
  EXPECT_EQ(-802, vq_chopper_rules_init_flag_remove(h_, index, 256));
}

TEST_F(ChopKb, EmptyMatchesEndAndTheEvaluatorGuards) {
  int32_t index = create("rules");
  ASSERT_EQ(0, vq_chopper_rules_enabled_set(h_, index, 1));
  int32_t id = -1;
  // An empty match that leaves the flags as they are splits and moves on.
  ASSERT_EQ(0, vq_chopper_regex_rule_add(h_, index, "(?=b)", "", "", 1, "", &id));
  // The pattern matches before the "b" at 1 and at 3 without consuming it. The pass must step on
  // by itself after such a match, or it would find the same one again.
  EXPECT_EQ("W:a@0 W:ba@1 W:b@3", chop(index, "abab"));
  // Two empty rules that keep changing the flags stop after 256 tries at
  // one position.
  ASSERT_EQ(0, vq_chopper_rules_list_clear(h_, index));
  // The first rule fires while F is unset and sets it; the second fires while F is set and clears
  // it. Both match nothing, so neither moves the position, and the changing flags make the other
  // one eligible again without end.
  ASSERT_EQ(0, vq_chopper_regex_rule_add(h_, index, "(?:)", "!F", "F", 0, "", &id));
  ASSERT_EQ(0, vq_chopper_regex_rule_add(h_, index, "(?:)", "F", "", 0, "", &id));
  EXPECT_EQ("W:abc@0", chop(index, "abc"));
  // "A &" passes the check and is stored as compiled; evaluating it is -602,
  // as is a lone NOT.
  ASSERT_EQ(0, vq_chopper_rules_list_clear(h_, index));
  ASSERT_EQ(0, vq_chopper_regex_rule_add(h_, index, "a", "A &", "", 3, "", &id));
  // "&" needs two values and finds one on the stack. The bad program surfaces at the chop and not
  // when the rule is added, because the syntax check lets it through.
  EXPECT_EQ("rc -602", chop(index, "abc"));
  ASSERT_EQ(0, vq_chopper_rule_prereq_set(h_, index, id, "!"));
  EXPECT_EQ("rc -602", chop(index, "abc"));
  char text[VQ_SHORT_TEXT_SIZE];
  EXPECT_EQ(0, vq_chopper_rule_prereq_get(h_, index, id, text));
  EXPECT_STREQ("!", text);
  // A failed set keeps the old expression.
  EXPECT_EQ(-803, vq_chopper_rule_prereq_set(h_, index, id, "A B"));
  EXPECT_EQ(0, vq_chopper_rule_prereq_get(h_, index, id, text));
  EXPECT_STREQ("!", text);
  // The evaluator itself.
  uint8_t flags[256] = {0};
  int32_t stack[32], holds = -1;
  vq_chopper_prereq_op two_flags[2] = {{VQ_CHOP_OP_FLAG, 0}, {VQ_CHOP_OP_FLAG, 1}};
  // Two flags with no operator between them leave two values at the end, where exactly one is the
  // answer.
  EXPECT_EQ(-603, vqi_chop_prereq_eval(two_flags, 2, flags, stack, &holds));
  vq_chopper_prereq_op unknown[1] = {{9, -1}};
  EXPECT_EQ(-603, vqi_chop_prereq_eval(unknown, 1, flags, stack, &holds));
  // The 33rd push would write past the 32 entries, so it must be refused before it happens.
  std::vector<vq_chopper_prereq_op> deep(33, vq_chopper_prereq_op{VQ_CHOP_OP_FLAG, 0});
  EXPECT_EQ(-601, vqi_chop_prereq_eval(deep.data(), 33, flags, stack, &holds));
  flags[1] = 1;
  vq_chopper_prereq_op or_not[4] = {{VQ_CHOP_OP_FLAG, 0}, {VQ_CHOP_OP_FLAG, 1},
                                    {VQ_CHOP_OP_OR, -1}, {VQ_CHOP_OP_NOT, -1}};
  // Flag 0 is unset and flag 1 set: the OR gives 1 and the NOT turns it to 0.
  EXPECT_EQ(0, vqi_chop_prereq_eval(or_not, 4, flags, stack, &holds));
  EXPECT_EQ(0, holds);
  // An empty program holds, which is what lets a rule without a prerequisite fire at any time.
  EXPECT_EQ(0, vqi_chop_prereq_eval(nullptr, 0, flags, stack, &holds));
  EXPECT_EQ(1, holds);
}

TEST_F(ChopKb, CatastrophicPatternsDoNotHang) {
  int32_t index = create("rules");
  ASSERT_EQ(0, vq_chopper_rules_enabled_set(h_, index, 1));
  int32_t id = -1;
  // With no "b" to end on, a backtracking matcher can divide the 40 letters among the two nested
  // repeats in about 2 to the 39th ways. The chop must give up as on no match: the text stays one
  // word and no error comes back.
  ASSERT_EQ(0, vq_chopper_regex_rule_add(h_, index, "(a+)+b", "", "", 3, "", &id));
  std::string text(40, 'a');
  EXPECT_EQ("W:" + text + "@0", chop(index, text));
}

TEST_F(ChopKb, FlagBookkeeping) {
  int32_t index = create("rules");
  int32_t a = -1, b = -1;
  ASSERT_EQ(0, vq_chopper_regex_rule_add(h_, index, "x", "", "F", 0, "", &a));
  ASSERT_EQ(0, vq_chopper_regex_rule_add(h_, index, "y", "", "F,G", 0, "", &b));
  int32_t f = -1, g = -1;
  ASSERT_EQ(0, vq_chopper_rules_flag_id_get(h_, index, "F", &f));
  ASSERT_EQ(0, vq_chopper_rules_flag_id_get(h_, index, "G", &g));
  // The failed lookup must leave f alone, since the calls below still use it as the id of F. Other
  // calls, such as the search for a chopper by name, write -1 on failure.
  EXPECT_EQ(-801, vq_chopper_rules_flag_id_get(h_, index, "H", &f));
  EXPECT_NE(std::string::npos, errors().find("\"H\"")) << errors();
  // Removing a flag another rule still sets keeps its name.
  ASSERT_EQ(0, vq_chopper_rule_output_flag_remove(h_, index, a, f));
  char name[VQ_SHORT_TEXT_SIZE];
  EXPECT_EQ(0, vq_chopper_rules_flag_name_get(h_, index, f, name));
  EXPECT_STREQ("F", name);
  // Its last use releases name and id; the next new name takes the id.
  ASSERT_EQ(0, vq_chopper_rule_output_flag_remove(h_, index, b, f));
  // -1 says that the id is in range but has no name now; an id beyond the table gives -802.
  EXPECT_EQ(-1, vq_chopper_rules_flag_name_get(h_, index, f, name));
  EXPECT_EQ(-802, vq_chopper_rules_flag_name_get(h_, index, 256, name));
  EXPECT_EQ(-802, vq_chopper_rule_output_flag_remove(h_, index, b, 300));
  int32_t fresh = -1;
  ASSERT_EQ(0, vq_chopper_rule_output_flag_add(h_, index, a, "NEW", &fresh));
  // The released id is handed out again, so an id kept past the last use of its flag may come to
  // mean another flag.
  EXPECT_EQ(f, fresh);
  EXPECT_EQ(-802, vq_chopper_rule_output_flag_add(h_, index, a, "no good", &fresh));
  EXPECT_EQ(-802, vq_chopper_rule_output_flag_add(h_, index, 42, "OK", &fresh));

  // The 257th distinct name fails.
  vq_chopper* c = chopper(index);
  uint32_t id = 0;
  int rc = 0;
  // The loop ends at the first failure. Fewer than 256 of these names fit, because G and NEW
  // already hold ids, and the failed call must leave the count at 256.
  for (int i = 0; i < 300 && rc == 0; i++)
    rc = vqi_chopper_flag_id_make(h_, c, &c->rules.flag_names, ("N" + std::to_string(i)).c_str(),
                                  &id);
  EXPECT_EQ(-601, rc);
  EXPECT_EQ(256u, c->rules.flag_names.count);
  EXPECT_NE(std::string::npos, errors().find("rules")) << errors();
}

TEST_F(ChopKb, RuleCallsFitTheirMethod) {
  int32_t index = create("rules");
  int32_t r = -1, type = -1, options = -1, all = -1, shortest = -1, marks = -1;
  char text[VQ_SHORT_TEXT_SIZE];
  ASSERT_EQ(0, vq_chopper_regex_rule_add(h_, index, "ab+", "", "", 2, "note", &r));
  EXPECT_EQ(0, vq_chopper_rule_method_get(h_, index, r, &type));
  EXPECT_EQ(0, type);
  EXPECT_EQ(0, vq_chopper_rule_regex_get(h_, index, r, text));
  EXPECT_STREQ("ab+", text);
  // A call for the other method returns -700 instead of reading fields that the rule does not use.
  EXPECT_EQ(-700, vq_chopper_rule_vocab_get(h_, index, r, text));
  EXPECT_EQ(-700, vq_chopper_rule_vocab_set(h_, index, r, "v"));
  EXPECT_EQ(-700, vq_chopper_rule_vocab_category_get(h_, index, r, &all, text, &shortest));
  EXPECT_EQ(-700, vq_chopper_rule_vocab_category_set(h_, index, r, "C", 0));
  // The new pattern has to compile before the old one is dropped.
  EXPECT_EQ(-803, vq_chopper_rule_regex_set(h_, index, r, "(("));
  EXPECT_EQ(0, vq_chopper_rule_regex_get(h_, index, r, text));
  EXPECT_STREQ("ab+", text);  // the old pattern stays
  EXPECT_EQ(0, vq_chopper_rule_options_get(h_, index, r, &options));
  EXPECT_EQ(2, options);
  EXPECT_EQ(0, vq_chopper_rule_notes_set(h_, index, r, "other"));
  EXPECT_EQ(0, vq_chopper_rule_notes_get(h_, index, r, text));
  EXPECT_STREQ("other", text);
  EXPECT_EQ(-802, vq_chopper_rule_method_get(h_, index, r + 1, &type));
  EXPECT_EQ(-802, vq_chopper_rule_errors_get(h_, index, r + 1, &marks));

  // Into a vocabulary rule whose vocabulary does not exist: marked, empty
  // getters; and back into a regular-expression rule.
  EXPECT_EQ(VQ_E_FILE, vq_chopper_rule_method_vocab_set(h_, index, r, "missing", "", 0));
  EXPECT_EQ(0, vq_chopper_rule_method_get(h_, index, r, &type));
  EXPECT_EQ(1, type);
  EXPECT_EQ(0, vq_chopper_rule_errors_get(h_, index, r, &marks));
  EXPECT_EQ(1, marks);
  EXPECT_EQ(0, vq_chopper_rule_vocab_get(h_, index, r, text));
  EXPECT_STREQ("", text);
  EXPECT_EQ(-700, vq_chopper_rule_regex_get(h_, index, r, text));
  // A change of method starts afresh, so the mark of the vocabulary that was not found goes too.
  EXPECT_EQ(0, vq_chopper_rule_method_regex_set(h_, index, r, "q"));
  EXPECT_EQ(0, vq_chopper_rule_errors_get(h_, index, r, &marks));
  EXPECT_EQ(0, marks);
  int32_t found = -1;
  EXPECT_EQ(0, vq_chopper_index_get_by_name(h_, "rules", &found));
  EXPECT_EQ(index, found);
  EXPECT_EQ(-404, vq_chopper_index_get_by_name(h_, "nothing", &found));
  EXPECT_EQ(-1, found);
}

// A knowledge base with the vocabulary placewords compiled and the Global
// locale current.
class ChopVocabKb : public ChopKb {
 protected:
  // The base SetUp goes first, since it provides the handle and the root directory used here. The
  // source goes in as .mrl and is compiled to .mrv beside it, which must be done before a test
  // adds a rule on the vocabulary.
  void SetUp() override {
    ChopKb::SetUp();
    global_locale();
    install_file(vqtest::testdata("chop/placewords.xml"), root_ + "/vocab/placewords.mrl");
    std::string target = root_ + "/vocab/placewords.mrv";
    ASSERT_EQ(0, vq_vocab_file_convert(h_, 0, "placewords", target.c_str())) << errors();
  }
};

TEST_F(ChopVocabKb, VocabularyRulesTakeTheLongestOrShortestWord) {
  int32_t index = create("vocab");
  ASSERT_EQ(0, vq_chopper_rules_enabled_set(h_, index, 1));
  ASSERT_EQ(0, vq_chopper_table_enabled_set(h_, index, 0));
  int32_t r = -1;
  // The empty category stands for every category, the 0 after it asks for the longest word, and 3
  // splits on both sides.
  ASSERT_EQ(0, vq_chopper_vocab_rule_add(h_, index, "placewords", "", 0, "", "", 3, "", &r))
      << errors();
  // "Saint" is a word too, as the PRE search below shows, but "Saint John" is longer and wins. In
  // "McDonald" the match ends in the middle of a run of letters, so a match needs no separator
  // after it.
  EXPECT_EQ("W:Saint John@0 W: Street@10", chop(index, "Saint John Street"));
  EXPECT_EQ("W:Saint Johnsbury@0", chop(index, "Saint Johnsbury"));
  EXPECT_EQ("W:Mc@0 W:Donald@2", chop(index, "McDonald"));
  // Limited to PRE and to the shortest word, the rule now stops at "Saint", and the rest stays in
  // one piece with its blanks.
  ASSERT_EQ(0, vq_chopper_rule_vocab_category_set(h_, index, r, "PRE", 1));
  EXPECT_EQ("W:Saint@0 W: John Street@5", chop(index, "Saint John Street"));
  int32_t all = -1, shortest = -1;
  char cat[VQ_SHORT_TEXT_SIZE];
  EXPECT_EQ(0, vq_chopper_rule_vocab_category_get(h_, index, r, &all, cat, &shortest));
  EXPECT_EQ(0, all);
  EXPECT_STREQ("PRE", cat);
  EXPECT_EQ(1, shortest);
  ASSERT_EQ(0, vq_chopper_rule_vocab_category_set(h_, index, r, "NAME", 0));
  EXPECT_EQ("W:Saint John@0 W: Street@10", chop(index, "Saint John Street"));
  // "Mc" is not a NAME, so nothing matches and the word stays whole.
  EXPECT_EQ("W:McDonald@0", chop(index, "McDonald"));
  // An unknown or empty category changes nothing.
  EXPECT_EQ(-802, vq_chopper_rule_vocab_category_set(h_, index, r, "", 0));
  EXPECT_EQ(-802, vq_chopper_rule_vocab_category_set(h_, index, r, "NOPE", 0));
  EXPECT_EQ(0, vq_chopper_rule_vocab_category_get(h_, index, r, &all, cat, &shortest));
  EXPECT_STREQ("NAME", cat);
  // A new vocabulary: every category, use-shortest off; all leaves the
  // other outputs alone.
  ASSERT_EQ(0, vq_chopper_rule_vocab_set(h_, index, r, "placewords"));
  // Marker values, so that an output the call leaves alone can be told from one it sets.
  all = shortest = 7;
  strcpy(cat, "unchanged");
  EXPECT_EQ(0, vq_chopper_rule_vocab_category_get(h_, index, r, &all, cat, &shortest));
  EXPECT_EQ(1, all);
  EXPECT_STREQ("unchanged", cat);
  EXPECT_EQ(7, shortest);
  EXPECT_EQ(0, vq_chopper_rule_vocab_get(h_, index, r, cat));
  EXPECT_STREQ("placewords", cat);
  vq_zmei_item** items = nullptr;
  int32_t count = 0;
  ASSERT_EQ(0, vq_chopper_zmei_prereqs_get(h_, index, &items, &count));
  ASSERT_EQ(1, count);
  EXPECT_STREQ("placewords", items[0]->name);
  EXPECT_EQ(1u, items[0]->flags & 3u);
  // The item list is the caller's to release, with the count that came with it.
  vq_chopper_zmei_prereqs_free(h_, items, count);
}

TEST_F(ChopKb, VocabularyRulesNeedACurrentLocale) {
  int32_t index = create("vocab");
  ASSERT_EQ(0, vq_chopper_rules_enabled_set(h_, index, 1));
  install_file(vqtest::testdata("chop/placewords.xml"), root_ + "/vocab/placewords.mrl");
  std::string target = root_ + "/vocab/placewords.mrv";
  // Compiling the vocabulary and adding the rule work without a current locale; the need for one
  // shows first when the chop searches the vocabulary.
  ASSERT_EQ(0, vq_vocab_file_convert(h_, 0, "placewords", target.c_str())) << errors();
  int32_t r = -1;
  ASSERT_EQ(0, vq_chopper_vocab_rule_add(h_, index, "placewords", "", 0, "", "", 3, "", &r));
  EXPECT_EQ("rc -707", chop(index, "Saint John"));
}

// The file of a chopper in the knowledge base, read through vq_chopper_load.
TEST_F(ChopKb, ChopperFilesAreReadWithTheirRules) {
  install_chopper("tabled");
  int32_t index = -1;
  // Loading registers the chopper by name; its content is read at the first call that needs it, so
  // trouble inside the file shows from the next call on.
  ASSERT_EQ(0, vq_chopper_load(h_, "tabled", &index));
  int32_t on = -1, count = -1;
  ASSERT_EQ(0, vq_chopper_table_enabled_get(h_, index, &on)) << errors();
  EXPECT_EQ(1, on);  // missing Use Table: on
  // The vocabulary of the third record does not exist: message 1549.
  EXPECT_NE(std::string::npos, errors().find("no_such_vocab")) << errors();
  EXPECT_EQ(0, vq_chopper_table_impsep_flag_get(h_, index, &on));
  EXPECT_EQ(1, on);
  EXPECT_EQ(0, vq_chopper_rules_enabled_get(h_, index, &on));
  EXPECT_EQ(1, on);
  EXPECT_EQ(0, vq_chopper_table_char_count_get(h_, index, &count));
  EXPECT_EQ(130, count);  // U+4E00 and one U+00E9; the default U+20AC is not kept
  EXPECT_EQ(0, vq_chopper_rules_list_count(h_, index, &count));
  EXPECT_EQ(3, count);  // the "regex" record is skipped
  int32_t ids[8];
  EXPECT_EQ(0, vq_chopper_rules_list_get(h_, index, ids));
  int32_t marks = -1;
  EXPECT_EQ(0, vq_chopper_rule_errors_get(h_, index, ids[1], &marks));
  // The marks are bits: 1 for the vocabulary, as for the rule set to "missing" in the test of the
  // rule calls, and 2 for the category, which cannot be looked up without it.
  EXPECT_EQ(3, marks);  // vocabulary and category unresolved
  // SUPPRESS, TRIM from the file, U+00E9 a number (split from letters),
  // U+4E00 a word of its own; the x rule fires with START set, the z rule
  // only after it.
  EXPECT_EQ("W:ab@0 X:-@2 W:c@3 S:&@4 W:d@5", chop(index, "ab-c&d"));
  EXPECT_EQ("W:caf@0 W:\xc3\xa9@3", chop(index, "caf\xc3\xa9"));
  // The literal is cut before the "b" because a hex escape takes all hex digits that follow, and
  // "b" is one.
  EXPECT_EQ("W:a@0 W:\xe4\xb8\x80@1 W:b@4", chop(index, "a\xe4\xb8\x80" "b"));
  // The "z" at 1 comes before an "x" and does nothing. The run "xx" at 2 splits on both sides and
  // sets the flag that the "z" at 5 needs to split before itself.
  EXPECT_EQ("W:az@0 W:xx@2 W:a@4 W:za@5", chop(index, "azxxaza"));

  install_chopper("untabled");
  ASSERT_EQ(0, vq_chopper_load(h_, "untabled", &index));
  EXPECT_EQ(0, vq_chopper_table_enabled_get(h_, index, &on));
  EXPECT_EQ(0, on);  // "yes" is not "Yes"
  EXPECT_EQ(0, vq_chopper_rules_enabled_get(h_, index, &on));
  EXPECT_EQ(0, on);  // no "Chopping Rules"
  EXPECT_EQ(0, vq_chopper_rules_list_count(h_, index, &count));
  EXPECT_EQ(0, count);
  // With both passes off there is nothing to make pieces, so the result is empty and not one word
  // holding the text.
  EXPECT_EQ("", chop(index, "a b"));
}

TEST_F(ChopKb, BadChopperFilesFailCleanly) {
  // testdata/chop/tabled.xml with one field changed.
  struct Case {
    const char* name;
    const char* field;   // the field as the fixture has it
    const char* changed; // and as this case has it
    int rc;
    const char* text;
  } cases[] = {
      {"badclass", "WITH ACUTE</field><field column=\"Char Value\">233</field><field column=\"Char Classification\">NUMBER",
       "WITH ACUTE</field><field column=\"Char Value\">233</field><field column=\"Char Classification\">SYMBOL",
       -300, "SYMBOL"},
      {"badoper", "<field column=\"Char Value\">45</field><field column=\"Char Classification\">LETTER</field><field column=\"Char Operation\">SUPPRESS",
       "<field column=\"Char Value\">45</field><field column=\"Char Classification\">LETTER</field><field column=\"Char Operation\">DROP",
       -300, "DROP"},
      {"badflags", "<field column=\"Regex\">x+</field><field column=\"Vocab\"></field><field column=\"Vocab Cat\"></field><field column=\"Prerequisite Expression\">START</field><field column=\"Output Flags\">SEEN",
       "<field column=\"Regex\">x+</field><field column=\"Vocab\"></field><field column=\"Vocab Cat\"></field><field column=\"Prerequisite Expression\">START</field><field column=\"Output Flags\">a b",
       -803, "position 2"},
  };
  const std::string base = vqtest::read_file(vqtest::testdata("chop/tabled.xml"));
  for (const auto& c : cases) {
    std::string text = base;
    size_t at = text.find(c.field);
    ASSERT_NE(std::string::npos, at) << c.name;
    // A second occurrence would make it unclear which record the case spoils, so the test stops if
    // the fixture ever has one.
    ASSERT_EQ(std::string::npos, text.find(c.field, at + 1)) << c.name << ": not one field";
    text.replace(at, strlen(c.field), c.changed);
    // Every case goes in under its own name, so a chopper read for an earlier case cannot answer
    // for this one.
    install_file(dir_.write(std::string(c.name) + ".xml", text),
                 root_ + "/chopinfo/" + c.name + ".mrl");
    int32_t index = -1;
    // The load succeeds even for a bad file, because the content is not read yet; the count below
    // is the first call to need it and returns the error.
    ASSERT_EQ(0, vq_chopper_load(h_, c.name, &index));
    int32_t count = 0;
    int rc = vq_chopper_table_char_count_get(h_, index, &count);
    EXPECT_EQ(c.rc, rc) << c.name;
    if (c.text) {
      EXPECT_NE(std::string::npos, errors().find(c.text)) << c.name << ": " << errors();
    }
    // A later chop reports the same error again and does not run on a half-read chopper.
    EXPECT_EQ("rc " + std::to_string(c.rc), chop(index, "a b")) << c.name;
  }
  int32_t index = -1;
  // A file that does not exist is noticed by the load itself.
  EXPECT_EQ(VQ_E_FILE, vq_chopper_load(h_, "missing", &index));
}

// Saving and reading back: through vq_chopper_edit_new and vq_chopper_save
// into the knowledge base, loaded by a second handle.
TEST_F(ChopKb, SaveAndReloadRoundTrip) {
  global_locale();
  vq_lock* lock = nullptr;
  ASSERT_EQ(0, vq_lock_init(h_, &lock));
  std::string dir = root_ + "/chopinfo";
  // This makes the file and takes the lock, which the save and the close below need; the chopper
  // created next under the same name is the one in memory.
  ASSERT_EQ(0, vq_chopper_edit_new(h_, dir.c_str(), "saved", lock));
  int32_t index = create("saved");
  ASSERT_EQ(0, vq_chopper_table_impsep_flag_set(h_, index, 1));
  ASSERT_EQ(0, vq_chopper_table_char_metadata_set_begin(h_, index));
  ASSERT_EQ(0, vq_chopper_table_char_metadata_set(h_, index, 0xE9, "E ACUTE", 3, 0));
  ASSERT_EQ(0, vq_chopper_table_char_metadata_set(h_, index, '-', "HYPHEN", 0, 2));
  ASSERT_EQ(0, vq_chopper_table_char_metadata_set_end(h_, index));
  ASSERT_EQ(0, vq_chopper_rules_enabled_set(h_, index, 1));
  int32_t id = -1, flag = -1;
  ASSERT_EQ(0, vq_chopper_rules_init_flag_add(h_, index, "BEGIN", &flag));
  ASSERT_EQ(0, vq_chopper_regex_rule_add(h_, index, "[0-9]+", "BEGIN", "NUM,SEEN", 3, "n", &id));
  // Adding a rule on a vocabulary that does not exist succeeds, while switching a rule to one
  // returns an error. The rule keeps both names, which the saved file is checked for below.
  EXPECT_EQ(0, vq_chopper_vocab_rule_add(h_, index, "gone_vocab", "CAT", 0, "SEEN & !BEGIN", "",
                                         1, "", &id));
  ASSERT_EQ(0, vq_chopper_vault_info_set(h_, index, "saved object", "saved description"));
  ASSERT_EQ(0, vq_chopper_owner_set(h_, index, "owner one"));
  ASSERT_EQ(0, vq_chopper_save(h_, index, lock)) << errors();
  ASSERT_EQ(0, vq_chopper_close(h_, lock));
  vq_lock_free(h_, lock);
  std::string saved = vqtest::read_file(dir + "/saved.mrl");
  EXPECT_FALSE(saved.empty());

  // A second handle has nothing of the first in memory, so what it reports must come from the
  // saved file.
  vqtest::Session other;
  vqtest::EnvGuard exec("VQEXEC_HOME", dir_.path().c_str());
  ASSERT_EQ(0, vq_init_edit_mode(other.out(), root_.c_str()));
  int32_t again = -1;
  ASSERT_EQ(0, vq_chopper_load(other, "saved", &again));
  int32_t ret = -1;
  ASSERT_EQ(0, vq_chopper_zmei_compare(h_, other, index, again, nullptr, 0, &ret));
  // The comparison puts the number of differences in ret, so 0 means alike; its return value tells
  // just whether it could run.
  EXPECT_EQ(0, ret) << vqtest::error_texts(other);
  char text[VQ_SHORT_TEXT_SIZE];
  EXPECT_EQ(0, vq_chopper_zmei_objname_get(other, again, text));
  EXPECT_STREQ("saved object", text);
  EXPECT_EQ(0, vq_chopper_owner_get(other, again, text));
  EXPECT_STREQ("owner one", text);
  // The unresolved vocabulary keeps its names in the file.
  vq_chopper* c = nullptr;
  ASSERT_EQ(0, vqi_chopper_get(other, again, &c));
  vq_xml* doc = nullptr;
  ASSERT_EQ(0, vqi_chopper_doc_build(other, c, &doc));
  vq_xml* rules = vqi_xml_ref_doc_get(doc, "Chopping Rules");
  ASSERT_NE(nullptr, rules);
  // The extra list is left out while no rule asks for the shortest word.
  EXPECT_EQ(nullptr, vqi_xml_ref_doc_get(rules, "Rule List 9.2"));
  vq_xml* list = vqi_xml_ref_doc_get(rules, "Rule List");
  ASSERT_NE(nullptr, list);
  ASSERT_EQ(2, list->data_length);
  EXPECT_STREQ("gone_vocab", list->records[1].fields[2].text);
  EXPECT_STREQ("CAT", list->records[1].fields[3].text);
  EXPECT_STREQ("NUM,SEEN", list->records[0].fields[5].text);
  vqx_xml_free(other, doc);
  EXPECT_EQ("W:ab@0 W:12@2 X:-@4 W:c@5 W:\xc3\xa9@6", chop(index, "ab12-c\xc3\xa9"));

  // With a use-shortest rule "Rule List 9.2" is written.
  vq_chopper_rule* rule = vqi_chopper_rule_get_by_id(c, 1);
  ASSERT_NE(nullptr, rule);
  // Set straight in the rule, as the document is built from memory and needs no new search of the
  // vocabulary.
  rule->use_shortest = 1;
  ASSERT_EQ(0, vqi_chopper_doc_build(other, c, &doc));
  rules = vqi_xml_ref_doc_get(doc, "Chopping Rules");
  vq_xml* list92 = vqi_xml_ref_doc_get(rules, "Rule List 9.2");
  ASSERT_NE(nullptr, list92);
  // Once one rule needs it, the list has a record for each rule in rule order: 0 for the regex
  // rule, 1 for the vocabulary rule.
  ASSERT_EQ(2, list92->data_length);
  EXPECT_EQ(0, list92->records[0].fields[0].number);
  EXPECT_EQ(1, list92->records[1].fields[0].number);
  vqx_xml_free(other, doc);
}

TEST_F(ChopKb, CopyAndReplaceBetweenKnowledgeBases) {
  install_chopper("tabled");
  int32_t source = -1;
  ASSERT_EQ(0, vq_chopper_load(h_, "tabled", &source));
  int32_t count = 0;
  // The number is not used; the call makes the source's file be read here, so a bad fixture fails
  // before the copy.
  ASSERT_EQ(0, vq_chopper_table_char_count_get(h_, source, &count));
  global_locale();
  int32_t copy = -1;
  ASSERT_EQ(0, vq_chopper_zmei_copy(h_, h_, source, "copied", "copied object", 800010, nullptr,
                                    0, &copy))
      << errors();
  int32_t ret = -1;
  ASSERT_EQ(0, vq_chopper_zmei_compare(h_, h_, source, copy, nullptr, 0, &ret));
  EXPECT_EQ(0, ret);
  char text[VQ_SHORT_TEXT_SIZE];
  EXPECT_EQ(0, vq_chopper_zmei_objname_get(h_, copy, text));
  EXPECT_STREQ("copied object", text);
  int32_t blank = create("blank");
  ASSERT_EQ(0, vq_chopper_zmei_compare(h_, h_, blank, copy, nullptr, 0, &ret));
  // A lower bound, since the number of differences depends on the fixture and is not what is
  // tested.
  EXPECT_GE(ret, 1);
  // The first index is the one overwritten: blank takes over the content of source and then
  // compares equal to it.
  ASSERT_EQ(0, vq_chopper_zmei_replace(h_, h_, blank, source, nullptr, 0)) << errors();
  ASSERT_EQ(0, vq_chopper_zmei_compare(h_, h_, blank, source, nullptr, 0, &ret));
  EXPECT_EQ(0, ret);
  // No chopper has index 99. The failure also sets copy to -1, so the checks that use the good
  // copy have to come before this.
  EXPECT_EQ(-800, vq_chopper_zmei_copy(h_, h_, 99, "x", "x", 800010, nullptr, 0, &copy));
  EXPECT_EQ(-1, copy);
  EXPECT_EQ(-800, vq_chopper_zmei_filename_get(h_, 99, text));
  EXPECT_EQ(0, vq_chopper_zmei_filename_get(h_, source, text));
  EXPECT_STREQ("tabled", text);
}

}  // namespace
