// The regular-expression rule over PCRE2: texts of a rule, compile errors
// with their catalogue text and offset, the 10-pair group rule, UTF-8
// subjects and offsets, resource limits on catastrophic patterns, JIT and
// interpreter agreeing, a rule made ready once running as each single run
// does, Turkish casing of I, and sharing one compiled rule between threads.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "vq_test_env.h"
#include "vqi_regex.h"

using vqtest::EnvGuard;
using vqtest::Session;
using vqtest::TempDir;

namespace {

// A rule that frees itself.
struct Rule {
  vq_regexlib_rule r{};
  ~Rule() { vqi_regexlib_rule_texts_free(&r); }
};

// Compiles the pattern into the rule; the compile result.
int compile(vq_session* h, Rule& rule, const char* pattern) {
  int rc = vqi_regexlib_rule_init(h, &rule.r, pattern, nullptr, nullptr, 1);
  if (rc < 0) return rc;
  return vqi_regexlib_compile(h, &rule.r);
}

// One match of a compiled rule with the engine's vector.
struct Match {
  int matched;
  int rc;
  int ov[VQ_REGEX_OVECTOR_SIZE];
};

Match exec(vq_session* h, const Rule& rule, const std::string& text, int32_t start = 0,
           uint32_t options = 0) {
  Match m;
  for (int& v : m.ov) v = -7;
  m.rc = 12345;
  m.matched = vqi_regexlib_exec(h, &rule.r, text.c_str(), (int32_t)text.size(), start, m.ov,
                                VQ_REGEX_OVECTOR_SIZE, &m.rc, options);
  return m;
}

bool jit_available() {
  uint32_t jit = 0;
  pcre2_config(PCRE2_CONFIG_JIT, &jit);
  return jit != 0;
}

using RegexRule = vqtest::HandleFixture;

}  // namespace

TEST_F(RegexRule, InitCopiesTextsAndRefusesEmptyRegex) {
  Rule rule;
  ASSERT_EQ(0, vqi_regexlib_rule_init(h_, &rule.r, "a+", nullptr, nullptr, 7));
  EXPECT_STREQ("a+", rule.r.regex);
  EXPECT_STREQ("", rule.r.substitution);
  EXPECT_STREQ("", rule.r.notes);
  EXPECT_EQ(7u, rule.r.options);
  EXPECT_EQ(VQ_REGEX_ENCODING_NONE, rule.r.encoding);
  EXPECT_EQ(nullptr, rule.r.code);
  // Not compiled yet: never matches.
  EXPECT_EQ(0, exec(h_, rule, "aaa").matched);

  Rule full;
  std::string sub = "\\1-x";
  ASSERT_EQ(0, vqi_regexlib_rule_init(h_, &full.r, "(a)", sub.c_str(), "note", 1));
  EXPECT_EQ(sub, full.r.substitution);
  EXPECT_STREQ("note", full.r.notes);

  for (const char* bad : {"", static_cast<const char*>(nullptr)}) {
    Rule empty;
    EXPECT_EQ(-802, vqi_regexlib_rule_init(h_, &empty.r, bad, "s", "n", 1));
    EXPECT_EQ(nullptr, empty.r.regex);
    EXPECT_EQ(nullptr, empty.r.substitution);
    EXPECT_EQ(-802, vqi_regexlib_compile(h_, &empty.r));
  }
  EXPECT_EQ(-802, vqi_regexlib_compile(h_, nullptr));
  EXPECT_EQ(0, vqi_regexlib_rule_texts_free(nullptr));
  EXPECT_EQ(0u, vqtest::error_count(h_));  // nothing of this is recorded
}

TEST_F(RegexRule, CompileErrorRecordsMessage51WithTextAndOffset) {
  struct Case {
    const char* pattern;
    const char* compiler_text;
    unsigned offset;
  } cases[] = {
      {"ab(c", "missing closing parenthesis", 4},
      {"a)b", "unmatched closing parenthesis", 1},
      {"[z-a]", "range out of order in character class", 3},
      {"x{3,2}", "numbers out of order in {} quantifier", 5},
      {"\\", "\\ at end of pattern", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    Rule rule;
    EXPECT_EQ(-803, compile(h_, rule, c.pattern));
    EXPECT_EQ(nullptr, rule.r.code);
    EXPECT_STREQ(c.pattern, rule.r.regex);  // the texts stay
    std::string expected = std::string("The regular expression \"") + c.pattern +
                           "\" does not compile: " + c.compiler_text + " (at offset " +
                           std::to_string(c.offset) + ").";
    vqtest::LastError e = vqtest::last_error(h_);
    EXPECT_EQ(-803, e.code);
    EXPECT_EQ(expected, e.text);
    EXPECT_EQ(0, exec(h_, rule, "ab(c").matched);
  }
  EXPECT_EQ(5u, vqtest::error_count(h_));
}

TEST_F(RegexRule, RecompileReplacesTheCompiledForm) {
  Rule rule;
  ASSERT_EQ(0, compile(h_, rule, "b"));
  free(rule.r.regex);
  rule.r.regex = strdup("c");
  ASSERT_EQ(0, vqi_regexlib_compile(h_, &rule.r));
  EXPECT_EQ(0, exec(h_, rule, "b").matched);
  EXPECT_EQ(1, exec(h_, rule, "c").matched);
  // A failed recompile leaves no compiled form behind.
  free(rule.r.regex);
  rule.r.regex = strdup("(");
  EXPECT_EQ(-803, vqi_regexlib_compile(h_, &rule.r));
  EXPECT_EQ(nullptr, rule.r.code);
  EXPECT_EQ(0, exec(h_, rule, "c").matched);
}

TEST_F(RegexRule, TenPairGroupRule) {
  Rule eleven, alternatives, ten;
  ASSERT_EQ(0, compile(h_, eleven, "(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)"));
  ASSERT_EQ(0, compile(h_, alternatives, "(a)|(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)"));
  ASSERT_EQ(0, compile(h_, ten, "(a)(b)(c)(d)(e)(f)(g)(h)(i)"));

  // Group 10 is set: it does not fit the 30-int vector, so no match.
  Match m = exec(h_, eleven, "abcdefghijk");
  EXPECT_EQ(0, m.matched);
  EXPECT_EQ(0, m.rc);

  // Eleven groups in the pattern, but only group 1 set: a match.
  m = exec(h_, alternatives, "xa");
  EXPECT_EQ(1, m.matched);
  EXPECT_EQ(2, m.rc);
  EXPECT_EQ(1, m.ov[0]);
  EXPECT_EQ(2, m.ov[1]);
  EXPECT_EQ(1, m.ov[2]);
  for (int i = 4; i < 20; i++) EXPECT_EQ(-1, m.ov[i]) << i;  // unset pairs
  for (int i = 20; i < 30; i++) EXPECT_EQ(-7, m.ov[i]) << i; // last third untouched

  m = exec(h_, ten, "abcdefghi");
  EXPECT_EQ(1, m.matched);
  EXPECT_EQ(10, m.rc);
  EXPECT_EQ(8, m.ov[18]);
  EXPECT_EQ(9, m.ov[19]);

  // A larger vector holds more pairs; none at all gives no match.
  int big[60];
  int rc = 0;
  EXPECT_EQ(1, vqi_regexlib_exec(h_, &eleven.r, "abcdefghijk", -1, 0, big, 60, &rc, 0));
  EXPECT_EQ(12, rc);
  EXPECT_EQ(10, big[22]);
  EXPECT_EQ(0, vqi_regexlib_exec(h_, &ten.r, "abcdefghi", -1, 0, big, 2, &rc, 0));
  EXPECT_EQ(0, rc);
  // Without a vector the engine's ten pairs still decide.
  EXPECT_EQ(0, vqi_regexlib_exec(h_, &eleven.r, "abcdefghijk", -1, 0, nullptr, 0, nullptr, 0));
  EXPECT_EQ(1, vqi_regexlib_exec(h_, &ten.r, "abcdefghi", -1, 0, nullptr, 0, nullptr, 0));
}

TEST_F(RegexRule, Utf8SubjectsAndOffsets) {
  Rule rule, any, caseless, empty;
  ASSERT_EQ(0, compile(h_, rule, "\xC3\xA9+"));   // é+
  ASSERT_EQ(0, compile(h_, any, "^.$"));
  ASSERT_EQ(0, compile(h_, caseless, "(?i)\xC3\xA9t\xC3\xA9"));  // été
  ASSERT_EQ(0, compile(h_, empty, "x*"));

  Match m = exec(h_, rule, "a\xC3\xA9\xC3\xA9z");
  EXPECT_EQ(1, m.matched);
  EXPECT_EQ(1, m.ov[0]);  // byte offsets
  EXPECT_EQ(5, m.ov[1]);
  EXPECT_EQ(1, exec(h_, any, "\xE2\x82\xAC").matched);        // one character, three bytes
  EXPECT_EQ(1, exec(h_, caseless, "\xC3\x89T\xC3\x89").matched);  // ÉTÉ

  struct Case {
    const Rule* rule;
    std::string text;
    int32_t start;
    int matched;
  } cases[] = {
      {&rule, "\xC3\xA9", 1, 0},           // start inside a character
      {&rule, "ab\xFF\xC3\xA9", 0, 0},     // not valid UTF-8
      {&rule, "\xC3\xA9", 3, 0},           // start past the end
      {&rule, "\xC3\xA9", -1, 0},          // negative start
      {&empty, "ab", 2, 1},                // empty match at the very end
      {&rule, "a\xC3\xA9", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    EXPECT_EQ(c.matched, exec(h_, *c.rule, c.text, c.start).matched);
  }
  // The length bounds the subject; a null text or rule never matches.
  int rc = 0;
  EXPECT_EQ(0, vqi_regexlib_exec(h_, &rule.r, "ab\xC3\xA9", 2, 0, nullptr, 0, &rc, 0));
  EXPECT_EQ(0, vqi_regexlib_exec(h_, &rule.r, nullptr, 0, 0, nullptr, 0, &rc, 0));
  EXPECT_EQ(-1, rc);
  EXPECT_EQ(0, vqi_regexlib_exec(h_, nullptr, "x", 1, 0, nullptr, 0, nullptr, 0));
}

TEST_F(RegexRule, ExecOptions) {
  Rule b, empty;
  ASSERT_EQ(0, compile(h_, b, "b"));
  ASSERT_EQ(0, compile(h_, empty, "x*"));
  EXPECT_EQ(1, exec(h_, b, "ab").matched);
  EXPECT_EQ(0, exec(h_, b, "ab", 0, VQ_REGEX_EXEC_ANCHORED).matched);
  EXPECT_EQ(1, exec(h_, b, "ab", 1, VQ_REGEX_EXEC_ANCHORED).matched);
  EXPECT_EQ(0, exec(h_, empty, "ab", 0, VQ_REGEX_EXEC_NOTEMPTY).matched);
  Match m = exec(h_, empty, "axx", 0, VQ_REGEX_EXEC_NOTEMPTY_ATSTART);
  EXPECT_EQ(1, m.matched);
  EXPECT_EQ(1, m.ov[0]);
  EXPECT_EQ(3, m.ov[1]);
}

TEST(RegexRuleLimits, CatastrophicPatternGivesNoMatchQuicklyAndTraces) {
  TempDir dir;
  std::string home = vqtest::make_home(dir);
  std::string trace = dir.sub("trace.log");
  {
    EnvGuard file("TAMSEL_TRACE_FILE", trace.c_str());
    EnvGuard options("TAMSEL_TRACE_OPTIONS", nullptr);
    EnvGuard modules("TAMSEL_TRACE_MODULES", nullptr);
    Session h;
    ASSERT_EQ(0, vq_init2(h.out(), home.c_str(), nullptr));
    Rule nested, alternation;
    ASSERT_EQ(0, compile(h, nested, "(a+)+$"));
    ASSERT_EQ(0, compile(h, alternation, "^(a|aa)+$"));
    std::string subject(1000, 'a');
    subject += 'b';
    for (uint32_t options : {0u, (uint32_t)VQ_REGEX_EXEC_NO_JIT}) {
      for (const Rule* rule : {&nested, &alternation}) {
        auto began = std::chrono::steady_clock::now();
        Match m = exec(h, *rule, subject, 0, options);
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        EXPECT_EQ(0, m.matched);
        EXPECT_EQ(PCRE2_ERROR_MATCHLIMIT, m.rc);
        EXPECT_LT(seconds, 2.0);
      }
    }
    // The same patterns still match where they should.
    EXPECT_EQ(1, exec(h, nested, std::string(1000, 'a')).matched);
    EXPECT_EQ(0u, vqtest::error_count(h));  // a limit is not an error
  }
  std::string text = vqtest::read_file(trace);
  EXPECT_NE(std::string::npos, text.find("Match of '(a+)+$' stopped at the match limit"));
}

// Patterns and subjects of groups, alternatives, caseless and multi-byte
// letters, empty matches and no match.
struct Case {
  const char* pattern;
  const char* subject;
  int32_t start;
};
const Case kCases[] = {
    {"(\\w+)@(\\w+)\\.com", "mail bob@example.com now", 0},
    {"(a)|(b)", "xxb", 0},
    {"(?i)stra\xC3\x9F" "e", "STRASSE Stra\xC3\x9F" "e", 0},
    {"(\\d+)-(\\d+)?", "12- 34-56", 3},
    {"\\bend\\b", "the endless end", 0},
    {"(x*)", "abc", 1},
    {"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)", "abcdefghijk", 0},
    {"[\xC3\xA0-\xC3\xBF]+", "na\xC3\xAFve caf\xC3\xA9", 0},
    {"^$", "", 0},
    {"q", "no such letter", 0},
};

TEST_F(RegexRule, JitAndInterpreterAgree) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pattern);
    Rule rule;
    ASSERT_EQ(0, compile(h_, rule, c.pattern));
    if (jit_available()) {
      EXPECT_EQ(1u, rule.r.jit);
    }
    Match jit = exec(h_, rule, c.subject, c.start);
    Match interpreted = exec(h_, rule, c.subject, c.start, VQ_REGEX_EXEC_NO_JIT);
    EXPECT_EQ(jit.matched, interpreted.matched);
    EXPECT_EQ(jit.rc, interpreted.rc);
    for (int i = 0; i < 20; i++) EXPECT_EQ(jit.ov[i], interpreted.ov[i]) << i;
  }
}

TEST_F(RegexRule, AReadyMatcherRunsAsExecDoes) {
  // Every start of every subject (and one past its end), under each option
  // that changes the way in: the same result, code and vector.
  const uint32_t options[] = {0, VQ_REGEX_EXEC_NO_UTF_CHECK, VQ_REGEX_EXEC_NO_JIT,
                              VQ_REGEX_EXEC_NO_UTF_CHECK | VQ_REGEX_EXEC_NOTEMPTY,
                              VQ_REGEX_EXEC_NO_UTF_CHECK | VQ_REGEX_EXEC_ANCHORED};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pattern);
    Rule rule;
    ASSERT_EQ(0, compile(h_, rule, c.pattern));
    const std::string subject = c.subject;
    for (uint32_t option : options) {
      vq_regexlib_matcher matcher;
      ASSERT_EQ(1, vqi_regexlib_matcher_ready(&matcher, &rule.r, option, nullptr));
      for (int32_t start = 0; start <= (int32_t)subject.size() + 1; start++) {
        SCOPED_TRACE(start);
        // Without the check a start must stand at a letter's first byte.
        if ((option & VQ_REGEX_EXEC_NO_UTF_CHECK) && start < (int32_t)subject.size() &&
            ((unsigned char)subject[start] & 0xC0) == 0x80)
          continue;
        Match want = exec(h_, rule, subject, start, option);
        Match got;
        for (int& v : got.ov) v = -7;
        got.rc = 12345;
        got.matched = vqi_regexlib_matcher_exec(h_, &matcher, subject.c_str(), subject.size(),
                                                start, got.ov, &got.rc);
        EXPECT_EQ(want.matched, got.matched);
        EXPECT_EQ(want.rc, got.rc);
        for (int i = 0; i < 2 * VQ_REGEX_PAIRS; i++) EXPECT_EQ(want.ov[i], got.ov[i]) << i;
      }
    }
  }
  // A rule that is not compiled is never ready.
  Rule bare;
  ASSERT_EQ(0, vqi_regexlib_rule_init(h_, &bare.r, "a", nullptr, nullptr, 1));
  vq_regexlib_matcher matcher;
  int rc = 0;
  EXPECT_EQ(0, vqi_regexlib_matcher_ready(&matcher, &bare.r, 0, &rc));
  EXPECT_EQ(PCRE2_ERROR_NOMATCH, rc);
  EXPECT_EQ(0, vqi_regexlib_matcher_ready(&matcher, nullptr, 0, nullptr));
}

TEST_F(RegexRule, TurkishCasingOfI) {
  const std::string DOTTED_CAP = "\xC4\xB0";   // U+0130
  const std::string DOTLESS = "\xC4\xB1";      // U+0131
  struct Case {
    std::string pattern;
    std::string subject;
    int turkish;  // matched in a Turkish locale
    int other;    // matched elsewhere
  } cases[] = {
      {"(?i)i", DOTTED_CAP, 1, 0},
      {"(?i)i", "I", 0, 1},
      {"(?i)I", DOTLESS, 1, 0},
      {"(?i)I", "i", 0, 1},
      {"(?i)" + DOTTED_CAP, "i", 1, 0},
      {"(?i)" + DOTLESS, "I", 1, 0},
      {"(?i)^istanbul$", DOTTED_CAP + "STANBUL", 1, 0},
      {"(?i)^diyarbakir$", "D" + DOTTED_CAP + "YARBAKIR", 0, 0},  // I is not i's capital
      {"(?i)^diyarbak" + DOTLESS + "r$", "D" + DOTTED_CAP + "YARBAKIR", 1, 0},
      // Case-sensitive parts are not touched.
      {"i", DOTTED_CAP, 0, 0},
      {"(?i:x)i", "X" + DOTTED_CAP, 0, 0},
      {"(?i)x(?-i)i", "X" + DOTTED_CAP, 0, 0},
      {"(?i:i)i", DOTTED_CAP + "i", 1, 0},
      {"(?i)(?^)i", DOTTED_CAP, 0, 0},
      {"(a(?i)i)i", "a" + DOTTED_CAP + "i", 1, 0},  // (?i) ends with its group
      {"(a(?i)i)i", "a" + DOTTED_CAP + DOTTED_CAP, 0, 0},
      // Quoting, comments and extended mode.
      {"(?i)\\Qxi\\E", "X" + DOTTED_CAP, 1, 0},
      {"(?i)(?#an i)a", "A", 1, 1},
      {"(?ix) i  # an i (and a paren\n x", DOTTED_CAP + "X", 1, 0},
      // Escapes, classes, names and verbs keep their meaning.
      {"(?i)\\x{69}", "I", 1, 1},
      {"(?i)[i]", "I", 1, 1},
      {"(?i)\\ci", "\t", 1, 1},
      {"(?i)(?<hi>x)\\k<hi>i", "xX" + DOTTED_CAP, 1, 0},
      {"(?i)(*MARK:mi)i", DOTTED_CAP, 1, 0},
      {"(?i)(?(?=i)" + DOTTED_CAP + "|x)", "i", 1, 0},
      {"(?i)(*pla:i)" + DOTTED_CAP, "i", 1, 0},
      // A callout's delimited text may hold ')' (a doubled delimiter stands
      // for itself): the group around it still ends where it is written.
      {"(a(?i)(?C'x)y')i)", "a" + DOTTED_CAP, 1, 0},
      {"(a(?i)(?C'x'')y')i)", "a" + DOTTED_CAP, 1, 0},
      {"(a(?i)(?C{x)y})i)", "a" + DOTTED_CAP, 1, 0},
      {"(a(?i)(?C1)i)i", "a" + DOTTED_CAP + "i", 1, 0},
  };
  for (int32_t locale : {VQ_LOCALE_CODE_TR, VQ_LOCALE_CODE_TRTUR, VQ_LOCALE_CODE_L5, -1, 1033}) {
    bool turkish = locale != -1 && locale != 1033;
    h_.get()->current_locale = locale;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.pattern + " / " + std::to_string(locale));
      Rule rule;
      ASSERT_EQ(0, compile(h_, rule, c.pattern.c_str()));
      EXPECT_STREQ(c.pattern.c_str(), rule.r.regex);  // the rule keeps its text
      EXPECT_EQ(turkish ? c.turkish : c.other, exec(h_, rule, c.subject).matched);
    }
  }

  // Group numbers are those of the pattern as written; errors report its offsets.
  h_.get()->current_locale = VQ_LOCALE_CODE_TR;
  Rule groups;
  ASSERT_EQ(0, compile(h_, groups, "(?i)(i)(x)"));
  Match m = exec(h_, groups, DOTTED_CAP + "X");
  EXPECT_EQ(1, m.matched);
  EXPECT_EQ(3, m.rc);
  EXPECT_EQ(2, m.ov[4]);
  EXPECT_EQ(3, m.ov[5]);
  Rule broken;
  EXPECT_EQ(-803, compile(h_, broken, "(?i)ii("));
  EXPECT_EQ("The regular expression \"(?i)ii(\" does not compile: missing closing parenthesis "
            "(at offset 7).",
            vqtest::last_error(h_).text);
}

TEST_F(RegexRule, OneCompiledRuleServesManyThreads) {
  Rule rule;
  ASSERT_EQ(0, compile(h_, rule, "(\\d+)-(\\d+)"));
  std::vector<std::thread> workers;
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; t++)
    workers.emplace_back([&, t] {
      for (int i = 0; i < 2000; i++) {
        std::string text = "n " + std::to_string(i) + "-" + std::to_string(t);
        Match m = exec(nullptr, rule, text, 0, (i & 1) ? VQ_REGEX_EXEC_NO_JIT : 0);
        if (m.matched != 1 || m.ov[2] != 2 || m.ov[5] != (int)text.size()) failures[t]++;
        if (exec(nullptr, rule, "no digits").matched != 0) failures[t]++;
      }
    });
  for (auto& w : workers) w.join();
  for (int f : failures) EXPECT_EQ(0, f);
}
