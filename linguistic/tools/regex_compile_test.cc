// The regular-expression compiler: the accepted language case by case,
// classes, escapes, anchors and their markers, repetition bounds, stored
// automata, failures with their status, nesting far deeper than any C stack
// would allow, and generated expressions checked against PCRE2.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "regex_fixture.h"

namespace {

// Compiles expression text to byte automata and checks them by walking subject strings through
// them, by counting the single bytes they accept, or by comparing the answers with PCRE2. Tests
// reach the compiler mostly through the fixture's compile(), which passes no options; those
// needing options or another result form call the library directly. A test's compilations share
// one compiler, whose state keeps the status and message of a failure, so these are read before
// the next compile. A returned automaton belongs to the test, which releases it once its checks
// are done.
struct Case {
  const char* regex;
  // Left empty for an expression that compiles but matches nothing: "a{2,1}" is no error, it just
  // has no accepted string.
  std::vector<std::string> accepted;
  std::vector<std::string> rejected;
};

// Every case of the language table and its edges.
const std::vector<Case>& cases() {
  // Label 253 is epsilon in these automata, which is why "\xfd" matches the empty string and "."
  // and "[^a]" refuse that byte. Outside a class a hex escape takes two digits, so "\x414" is "A"
  // followed by "4"; inside a class it takes up to nine, so nine digits are written out before the
  // "B" that must stand alone.
  static const std::vector<Case> table = {
      {"abc", {"abc"}, {"", "ab", "abcd", "abd"}},
      {"a*", {"", "a", "aaaa"}, {"b", "ab"}},
      {"a+", {"a", "aaa"}, {"", "b"}},
      {"a?b", {"b", "ab"}, {"aab", "a"}},
      {"a|b|c", {"a", "b", "c"}, {"", "ab"}},
      {"ab|cd", {"ab", "cd"}, {"abcd", "a"}},
      {"(?:ab)+", {"ab", "abab"}, {"", "aba"}},
      {"(?:a|b)*c", {"c", "abac"}, {"ab"}},
      {"(?:a*)*", {"", "aaa"}, {"b"}},
      {"a{0}", {""}, {"a"}},
      {"a{2,1}", {}, {"", "a", "aa", "aaa"}},
      {"a{2,}", {"aa", "aaaaa"}, {"", "a"}},
      {"a{2}", {"aa"}, {"a", "aaa"}},
      {"a{1,3}", {"a", "aa", "aaa"}, {"", "aaaa"}},
      {"a{0,2}", {"", "a", "aa"}, {"aaa"}},
      {"(?:ab){2,3}", {"abab", "ababab"}, {"ab", "abababab"}},
      {"a{1,}", {"a", "aaaa"}, {""}},
      {"a{0,}", {"", "aa"}, {"b"}},
      {"\\x41", {"A"}, {"x41"}},
      {"\\101", {"A"}, {"101"}},
      {"\\x414", {"A4"}, {"A"}},
      {"\\x00", {""}, {std::string(1, '\0') + "x"}},
      {"\\08", {""}, {"8"}},
      {"\\xfd", {""}, {"\xfd"}},
      {"\\xfe", {"\xfe"}, {""}},
      {"\\.", {"."}, {"a"}},
      {"\\*\\\\", {"*\\"}, {"*"}},
      {"\\2\\b", {"2b"}, {}},
      {"\\n\\t", {"\n\t"}, {"nt"}},
      {"\\d+", {"0", "42"}, {"a", ""}},
      {"\\D", {"a", "\x01"}, {"5"}},
      {"\\w+", {"a_Z9"}, {"-"}},
      {"\\W", {"-", " "}, {"a", "_"}},
      {"\\s", {" ", "\t", "\n", "\f", "\r"}, {"\x0b", "a"}},
      {"\\S", {"a", "\x0b"}, {" "}},
      {".", {"a", "\x01", "\xfc"}, {"\xfd", "\xfe", "\xff", ""}},
      {"[abc]", {"a", "b", "c"}, {"d"}},
      {"[a-c]+", {"abcab"}, {"d"}},
      {"[^a]", {"b", "\x01", "\x7f"}, {"a", "\xfd"}},
      {"[a\\]b]", {"a", "]", "b"}, {"\\"}},
      {"[a\\-z]", {"a", "-", "z"}, {"b", "y"}},
      {"[\\d_]", {"5", "_"}, {"a"}},
      {"[\\x41-\\x43]", {"A", "B", "C"}, {"D"}},
      // Numeric escapes stop at 9 digits after x and 8 after 0 or 1.
      {"[\\x000000041B]", {"A", "B"}, {"0", "4"}},
      {"[\\000000001z]", {"\x01", "z"}, {"0"}},
      {"[\\1000000011]", {"\x01", "1"}, {"0"}},
      {"(?:a|b)(?:c|d)", {"ac", "bd"}, {"ab"}},
      {"a(?:b(?:c(?:d)))", {"abcd"}, {"abc"}},
      {"x(?:ab|cd)*y", {"xy", "xabcdy"}, {"xay"}},
  };
  return table;
}

TEST_F(RegexTest, LanguageTable) {
  for (const Case& c : cases()) {
    FSOBJECT* f = compile(c.regex);
    ASSERT_NE(f, nullptr) << c.regex << ": " << message();
    // accepts() follows just the first transition it finds for a byte, so its "no" is only
    // conclusive on a deterministic automaton.
    EXPECT_TRUE(is_deterministic(f)) << c.regex;
    for (const std::string& s : c.accepted) EXPECT_TRUE(accepts(f, s)) << c.regex << " on \"" << s << "\"";
    for (const std::string& s : c.rejected) EXPECT_FALSE(accepts(f, s)) << c.regex << " on \"" << s << "\"";
    // Every final state must carry type 5. A row with no accepted string is skipped, since an
    // automaton without final states yields an empty list of types.
    if (!c.accepted.empty()) { EXPECT_EQ(final_types(f), std::vector<uint32_t>{5}) << c.regex; }
    release(f);
  }
}

TEST_F(RegexTest, PlusMinusClassRunsUpToTheClosingBracket) {
  FSOBJECT* f = compile("[+-]");
  ASSERT_NE(f, nullptr);
  // "+" is 43 and "]" is 93: the dash takes the bracket as the end of its range, giving 51 bytes.
  // Bytes from 128 up may turn negative in the cast to char, and accepts() converts them back to
  // unsigned.
  for (int b = 1; b < 256; b++) EXPECT_EQ(accepts(f, std::string(1, (char)b)), b >= 43 && b <= 93) << b;
  release(f);
}

// Counting over all nonzero bytes catches extra members that a few samples would miss: read as a
// range, a to z would give 26 instead of 3.
TEST_F(RegexTest, ThreeByteClassHoldsExactlyThem) {
  FSOBJECT* f = compile("[a\\-z]");
  ASSERT_NE(f, nullptr);
  int count = 0;
  for (int b = 1; b < 256; b++) count += accepts(f, std::string(1, (char)b));
  EXPECT_EQ(count, 3);
  release(f);
}

TEST_F(RegexTest, Failures) {
  struct Bad {
    const char* regex;
    uint32_t status;
  };
  // Status 1 is a lexing failure and 2 a syntax failure or an abort. So "a{ 2}" stops in the lexer
  // at the blank, while "a**" is made of good tokens that the grammar refuses.
  const Bad bad[] = {{"", 1},     {"a|", 2},    {"(a", 2},   {"^", 2},     {"[]", 2},  {"[^]", 2},
                     {"a{,3}", 1}, {"a{ 2}", 1}, {"a**", 2}, {"a*{2}", 2}, {"\\x", 1}, {"\\0", 1},
                     {"\\1z", 1},  {"a^", 2},    {"$a", 2},  {")", 2},     {"(?:)", 2}, {"|a", 2}};
  for (const Bad& b : bad) {
    FSOBJECT* f = compile(b.regex);
    EXPECT_EQ(f, nullptr) << b.regex;
    if (f != nullptr) release(f);
    EXPECT_EQ(compiler->state->status, b.status) << b.regex;
  }
  EXPECT_EQ(compile(""), nullptr);
  EXPECT_EQ(message(), "");
  EXPECT_EQ(compile("ab|"), nullptr);
  // Nothing follows "Current string:" because the input is used up; for "ab)cd" below, the text
  // starts at the token that could not be placed.
  EXPECT_EQ(message(), "Cannot find a terminal grammar rule to apply.  Current string:\n");
  EXPECT_EQ(compile("a{ 2}"), nullptr);
  // A lexing failure leaves only the unread rest of the text as its message, here what follows
  // "a{".
  EXPECT_EQ(message(), " 2}");
  EXPECT_EQ(compile("ab)cd"), nullptr);
  EXPECT_EQ(message(), "Cannot find a grammar rule to apply.  Current string:\n)cd");
}

// "a**" is refused, but here the group's closing parenthesis stands between the two stars. The
// subject splits into "abb" and "ab".
TEST_F(RegexTest, AStarredGroupEndingInAStarIsAccepted) {
  FSOBJECT* f = compile("(?:ab*)*");
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(accepts(f, "abbab"));
  release(f);
}

TEST_F(RegexTest, AnchorsAndMarkers) {
  struct Anchor {
    const char* regex;
    // With 0, "^" and "$" become real bytes of the language, 2 and 3, which the subject must
    // contain; with 1 they add nothing to it.
    uint32_t no_markers;
    std::string accepted, rejected;
    // ext1 is set for a start marker, ext2 for an end marker and ext3 for either; all stay 0 when
    // markers are off.
    uint32_t ext1, ext2, ext3;
  };
  // The literal is split because a hex escape takes every hex digit after it, and would swallow
  // the "a" and "b".
  const std::string ab_marked = std::string("\x02") + "ab\x03";
  const Anchor table[] = {
      {"^ab$", 0, ab_marked, "ab", 1, 1, 1},
      {"ab$", 0, ab_marked, "ab\x03", 0, 1, 1},
      {"^ab", 0, "\x02" "ab", "ab", 1, 0, 1},
      {"^ab$", 1, "ab", ab_marked, 0, 0, 0},
      {"ab$", 1, "ab", "\x02" "ab", 0, 0, 0},
      {"ab", 0, "ab", "\x02" "ab", 0, 0, 0},
  };
  for (const Anchor& a : table) {
    regex_options* o = init_regex_options();
    o->no_markers = a.no_markers;
    FSOBJECT* f = compile_regex_fso(a.regex, o, compiler);
    ASSERT_NE(f, nullptr) << a.regex;
    EXPECT_TRUE(accepts(f, a.accepted)) << a.regex;
    EXPECT_FALSE(accepts(f, a.rejected)) << a.regex;
    fso_props* p = f->props(f);
    EXPECT_EQ(p->ext1, a.ext1) << a.regex;
    EXPECT_EQ(p->ext2, a.ext2) << a.regex;
    EXPECT_EQ(p->ext3, a.ext3) << a.regex;
    release(f);
    free_regex_options(o);
  }
}

TEST_F(RegexTest, NegatedClassUnderTheAllowedTable) {
  regex_options* o = init_regex_options();
  // The negation is then taken within the allowed bytes, so 1 and 127 drop out while tab and 0xe9
  // stay.
  set_regex_allowed_bytes(o);
  FSOBJECT* f = compile_regex_fso("[^a]", o, compiler);
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(accepts(f, "\x01"));
  EXPECT_FALSE(accepts(f, "\x7f"));
  EXPECT_FALSE(accepts(f, "a"));
  EXPECT_TRUE(accepts(f, "\t"));
  EXPECT_TRUE(accepts(f, "b"));
  EXPECT_TRUE(accepts(f, "\xe9"));
  release(f);
  free_regex_options(o);
  // Without the table the control bytes are in.
  f = compile("[^a]");
  EXPECT_TRUE(accepts(f, "\x01"));
  release(f);
}

TEST_F(RegexTest, StoredAutomata) {
  FSOBJECT* part = compile("x[0-9]+");
  ASSERT_NE(part, nullptr);
  vstream* vs = p_fopen("digits.fso", "w");
  // The cast holds only while the automaton's storage is in AT_L13 form, the type that
  // AtL13FormAndOneReference expects.
  write_atl13(vs, (AT_L13*)part->storage);
  p_fclose(vs);
  release(part);
  // The file is looked up by name during the compile, so it must be written and closed first. Its
  // language is spliced in place: "ax12b" is "a", "x12", "b", and "axb" lacks the digit.
  FSOBJECT* f = compile("a(?$digits.fso)b");
  ASSERT_NE(f, nullptr) << message();
  EXPECT_TRUE(accepts(f, "ax12b"));
  EXPECT_FALSE(accepts(f, "axb"));
  release(f);
  {
    ReportCapture reports;
    EXPECT_EQ(compile("a(?$missing.fso)"), nullptr);
    EXPECT_EQ(reports.last(), "missing.fso: Cannot open file");
    EXPECT_EQ(compiler->state->status, 2u);
  }
}

TEST_F(RegexTest, AtL13FormAndOneReference) {
  AT_L13* a = compile_regex_atl13("ab+", compiler);
  ASSERT_NE(a, nullptr);
  // The bare form comes back with count 0 and is freed directly, whereas the FSOBJECT below holds
  // one reference that release() gives up.
  EXPECT_EQ(a->ref_count, 0u);
  free_atl13(a);
  EXPECT_EQ(compile_regex_atl13("(", compiler), nullptr);
  FSOBJECT* f = compile("ab");
  EXPECT_EQ(f->ref_count, 1u);
  EXPECT_EQ(f->type_id, T_AT_L13);
  release(f);
}

TEST_F(RegexTest, WithoutACompilerOneIsMadeForTheCall) {
  FSOBJECT* f = compile_regex_fso("a|bc", nullptr, nullptr);
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(accepts(f, "bc"));
  release(f);
}

TEST_F(RegexTest, DeepNestingUsesNoRecursion) {
  const int depth = 10000;
  std::string groups;
  for (int i = 0; i < depth; i++) groups += "(?:";
  groups += "a";
  // Repeating a repetition adds no strings, so the language remains one or more "a" at any depth.
  for (int i = 0; i < depth; i++) groups += ")+";
  FSOBJECT* f = compile(groups.c_str());
  ASSERT_NE(f, nullptr) << message();
  EXPECT_FALSE(accepts(f, ""));
  EXPECT_TRUE(accepts(f, "aaa"));
  EXPECT_FALSE(accepts(f, "b"));
  release(f);
  // The tree of that expression is as deep as the text: printing it walks
  // an explicit stack too.
  std::string tree = tree_of(groups.c_str());
  size_t opened = 0;
  // In the dump, a node with children opens with "(NODE" and a leaf with ",NODE", so the count is
  // one per "+" and leaves out the root and the "a".
  for (size_t at = tree.find("(NODE"); at != std::string::npos; at = tree.find("(NODE", at + 1)) opened++;
  EXPECT_EQ(opened, (size_t)depth);
  std::string plain;
  for (int i = 0; i < depth; i++) plain += "(?:";
  plain += "x";
  for (int i = 0; i < depth; i++) plain += ")";
  f = compile(plain.c_str());
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(accepts(f, "x"));
  release(f);
}

TEST_F(RegexTest, LongLiteralRuns) {
  std::string text(20000, 'a');
  text += "b";
  FSOBJECT* f = compile(text.c_str());
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(accepts(f, text));
  // One "a" fewer must fail, which shows that the run's length is kept exactly.
  EXPECT_FALSE(accepts(f, text.substr(1)));
  release(f);
}

TEST_F(RegexTest, TreeShapes) {
  // A concatenation is one flat CAT node over all its parts, while alternatives nest to the right:
  // "a|b|c" is OR of "a" and a second OR. The unknown-type label is simply how node 0 prints.
  EXPECT_EQ(tree_of("abc"), "NODE 0 (NB_CHLD=1)<Unknown token type>:->5;\n"
                            "(NODE 5 (NB_CHLD=3)CAT:->1;->2;->3;\n"
                            ",NODE 1 (NB_CHLD=0)a:\n"
                            ",NODE 2 (NB_CHLD=0)b:\n"
                            ",NODE 3 (NB_CHLD=0)c:\n"
                            ")\n");
  std::string or3 = tree_of("a|b|c");
  EXPECT_NE(or3.find("NODE 5 (NB_CHLD=2)OR:->1;->4;"), std::string::npos) << or3;
  EXPECT_NE(or3.find("NODE 4 (NB_CHLD=2)OR:->2;->3;"), std::string::npos) << or3;
  std::string set = tree_of("[^a-z]{2,}");
  EXPECT_NE(set.find("NOT REGSET:a-z"), std::string::npos) << set;
  EXPECT_NE(set.find("<Unknown token type>:->1;"), std::string::npos) << set;
}

TEST_F(RegexTest, AgreesWithPcre2OnGeneratedExpressions) {
  // The fixed seed makes the expressions and subjects the same on every run, so a mismatch can be
  // reproduced.
  std::mt19937 rng(63);
  for (int n = 0; n < 100; n++) {
    std::string re = generate_regex(rng, 2);
    FSOBJECT* f = compile(re.c_str());
    ASSERT_NE(f, nullptr) << re << ": " << message();
    ASSERT_TRUE(is_deterministic(f)) << re;
    Pcre2Full pc(re);
    // Must come before full_match(), which hands the compiled pattern to PCRE2 without checking
    // it.
    ASSERT_TRUE(pc.ok()) << re;
    for (int k = 0; k < 40; k++) {
      std::string s = generate_subject(rng);
      ASSERT_EQ(accepts(f, s), pc.full_match(s)) << re << " on \"" << s << "\"";
    }
    release(f);
  }
}

}  // namespace
