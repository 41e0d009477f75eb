// Tests of the regex libraries: application of the rules (plain, group and
// case-escape substitutions, empty matches, the 1024-byte cut), match
// counts, the match info object, reading library files (old column, bad
// and empty regex, Turkish locale), editing and saving through a lock
// object, and the metadata items between two knowledge bases.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tamsel.h"
#include "vq_test_env.h"
#include "vqi_encoding.h"
#include "vqi_file.h"
#include "vqi_regexlib.h"
#include "vqi_util.h"
#include "vqi_xml.h"

namespace {

using vqtest::EnvGuard;
using vqtest::Session;
using vqtest::TempDir;

// A knowledge base in a temporary root into which a test installs the
// plain documents of testdata/regexlib/, scrambled by the engine's writer
// as "<name>.mrl" (or "<name>.tmd").
class RegexKb : public vqtest::KbFixture {
 protected:
  // Reads from + file + ".xml" under the test data directory and writes it below root, or below
  // the fixture's root_ when root is empty. The path in from is relative, so a caller can climb
  // out of the test data with "../", as SampleLibraries does.
  void install(const std::string& file, bool as_tmd = false, const std::string& root = "",
               const std::string& from = "regexlib/") {
    std::string source = vqtest::testdata(from + file + ".xml");
    std::string target =
        (root.empty() ? root_ : root) + "/regexlib/" + file + (as_tmd ? ".tmd" : ".mrl");
    vqtest::install_scrambled(h_, source, target);
  }
  // Returns an index that is valid only in the session h. A failed load is reported without ending
  // the test, and the caller then goes on with whatever index holds, -1 at the start.
  int32_t load(vq_session* h, const char* name) {
    int32_t index = -1;
    EXPECT_EQ(0, vq_regexlib_load(h, name, nullptr, &index)) << name;
    return index;
  }
  // Applies the library and gives "matched:text".
  static std::string apply(vq_session* h, int32_t index, const char* in) {
    // Both outputs start with values no case expects, so a call that returns 0 without writing
    // them shows up as "-1:unset".
    char out[VQ_EXPORT_SHORT_BUFFER] = "unset";
    int32_t matched = -1;
    int rc = vq_regexlib_match_and_replace(h, index, in, out, &matched);
    // An error code takes the place of the result, so a failing call is visible in the string
    // comparison itself, for example as "rc -803".
    if (rc != 0) return "rc " + std::to_string(rc);
    return std::to_string(matched) + ":" + out;
  }
};

// One compiled rule for the application tests.
struct Rule {
  // EXPECT is needed because googletest's ASSERT macros return from the function, which a
  // constructor does not allow. After a failure the object still exists and its destructor still
  // runs.
  explicit Rule(vq_session* h, const char* regex, const char* sub) {
    EXPECT_EQ(0, vqi_regexlib_rule_init(h, &rule, regex, sub, nullptr, 1));
    EXPECT_EQ(0, vqi_regexlib_compile(h, &rule)) << regex;
  }
  // The object owns what the rule points to, so hand it on by reference: a member-wise copy would
  // share the same pointers and free them twice.
  ~Rule() { vqi_regexlib_rule_free(&rule); }
  vq_regexlib_rule rule{};
};

// These tests need only a session: each rule is built in memory and applied directly, without a
// library, file or index.
class RegexRule : public vqtest::HandleFixture {};

// Case changes apply to the substitution text alone: "\U\1" on "abcb" gives "aBcB", with the c
// between the matches copied as it is. A \l straight after \U takes over and gives "abc", while a
// \l after "ab" under an open \U leaves "ABCD". An empty match uses up the character it stands
// before: x* on "ab" writes "-" at 0 and at 1, drops both letters and adds nothing at the end.
TEST_F(RegexRule, SubstitutionsAndEmptyMatches) {
  struct {
    const char* regex;
    const char* sub;
    const char* in;
    const char* out;  // none: no match
  } cases[] = {
      {"(ab)(cd)", "\\U\\1\\E-\\2", "abcd", "AB-cd"},
      {"x", "\\uabc", "x", "Abc"},
      {"x", "\\U\\labc", "x", "abc"},
      {"x", "\\Uab\\lcd", "x", "ABCD"},
      {"(a)", "\\\\1", "a", "a"},            // two backslashes then 1: group 1
      {"a", "\\n", "a", "n"},                // a backslash before n gives n
      {"a", "x\\", "a", "x"},                // a trailing backslash gives nothing
      {"(a)(b)", "[\\7]", "ab", "[]"},       // a group beyond the pattern's
      {"b", "\\U", "abab", "aa"},            // \U left open: nothing to upper-case
      {"(b)", "\\U\\1", "abcb", "aBcB"},     // \U governs the next match too
      {"(\\w+)", "\\L\\1", "HeLLo", "hello"},
      {"(é)", "\\u\\1", "é", "É"},           // case change of a 2-byte character
      {"x*", "-", "ab", "--"},               // one substitution per character
      {"x*", "-", "éa", "--"},               // never into a character
      {"b", "", "abc", "ac"},
      {"q", "z", "abc", nullptr},
      // group 10 does not fit the engine's vector: no match
      {"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)", "x", "abcdefghijk", nullptr},
  };
  for (const auto& c : cases) {
    // Built anew for each case, so no compiled form or open case change carries over from the case
    // before.
    Rule r(h_, c.regex, c.sub);
    // The sentinel shows that a rule without a match leaves the output buffer alone; the caller
    // must not read it as a copy of the input.
    char out[VQ_REGEXLIB_TEXT_BUFFER] = "untouched";
    int matched = vqi_regexlib_rule_apply(h_, &r.rule, c.in, out);
    if (!c.out) {
      EXPECT_EQ(0, matched) << c.regex;
      EXPECT_STREQ("untouched", out) << c.regex;
    } else {
      EXPECT_EQ(1, matched) << c.regex << " / " << c.sub;
      EXPECT_STREQ(c.out, out) << c.regex << " / " << c.sub;
    }
  }
}

// Each of the 200 letters becomes 10 bytes, 2000 in all, so the limit is reached in the middle of
// the replacements. The rule still counts as matched; the cut is not reported as an error.
TEST_F(RegexRule, OutputIsCutAt1024Bytes) {
  Rule r(h_, "a", "xyzxyzxyzx");
  std::string in(200, 'a');
  char out[VQ_REGEXLIB_TEXT_BUFFER];
  ASSERT_EQ(1, vqi_regexlib_rule_apply(h_, &r.rule, in.c_str(), out));
  // The 1024 bytes do not include the terminating zero, so the buffer has to hold at least 1025.
  EXPECT_EQ(1024u, strlen(out));
  // A cut never splits a character: 3-byte characters stop at 1023 bytes.
  Rule e(h_, "a", "\xE2\x82\xAC\xE2\x82\xAC");  // two euro signs
  // The full result would be 200 * 6 = 1200 bytes. 1024 / 3 leaves 341 whole characters and one
  // spare byte, which stays unused: 341 * 3 = 1023.
  ASSERT_EQ(1, vqi_regexlib_rule_apply(h_, &e.rule, in.c_str(), out));
  EXPECT_EQ(1023u, strlen(out));
  // The length call also decodes the text, so its zero result together with 341 characters shows
  // that the end is not a broken sequence.
  uint32_t chars = 0;
  EXPECT_EQ(0, vqi_utf8_length(out, &chars));
  EXPECT_EQ(341u, chars);
}

TEST_F(RegexRule, CatastrophicPatternIsNoMatch) {
  Rule r(h_, "(a+)+$", "x");
  // A run of 40 letters can be divided among the nested repeats in 2^39 ways, and the b added
  // below makes $ fail for each of them. Without a limit inside the engine the search would go
  // through them all.
  std::string in(40, 'a');
  in += "b";
  auto start = std::chrono::steady_clock::now();
  char out[VQ_REGEXLIB_TEXT_BUFFER] = "untouched";
  EXPECT_EQ(0, vqi_regexlib_rule_apply(h_, &r.rule, in.c_str(), out));
  // The bound is wide on purpose: it only has to tell a match that was stopped from one that runs
  // on, also on a slow machine.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_STREQ("untouched", out);
}

/* ---- libraries in files ------------------------------------------------- */

TEST_F(RegexKb, AppliesRulesInOrder) {
  for (const char* f : {"preproc", "pattern", "caseesc", "oldcol"}) install(f);
  install("turkish", true);  // found as "tmd" when there is no "mrl"
  struct {
    const char* lib;
    const char* in;
    const char* expected;
  } cases[] = {
      {"preproc", "  a,  b.  c ", "1:a b c"},
      {"preproc", "abc", "0:abc"},
      {"pattern", "joe@example.com room 12", "1:example:joe room 99"},
      {"pattern", "Joe", "1:Aoe"},
      {"caseesc", "abcd", "1:AB-cd"},
      {"caseesc", "mcdonald", "1:McDonald"},
      {"caseesc", "Big Apple", "1:big APPLE"},
      {"oldcol", "1 Main Street, 2 Park Avenue", "1:1 Main St, 2 Park Ave"},
      // outside a Turkish current locale, (?i)i does not take the dotted
      // capital I
      {"turkish", "İSTANBUL şehir", "1:İSTANBUL sehir"},
      {"turkish", "IstanBUL", "1:IST"},
  };
  // Some libraries occur in several cases, so this also loads a name that the session has already
  // loaded.
  for (const auto& c : cases) {
    int32_t index = load(h_, c.lib);
    EXPECT_EQ(c.expected, apply(h_, index, c.in)) << c.lib << " / " << c.in;
  }
  int32_t index = load(h_, "preproc");
  // Set to -1 so that the 0 and 1 checked below must come from the calls. Finding no match is a
  // normal result with return code 0, not an error.
  int32_t matched = -1;
  EXPECT_EQ(0, vq_regexlib_match(h_, index, "x;y", &matched));
  EXPECT_EQ(1, matched);
  EXPECT_EQ(0, vq_regexlib_match(h_, index, "xy", &matched));
  EXPECT_EQ(0, matched);
  int32_t count = 0;
  EXPECT_EQ(0, vq_regexlib_rule_count_get(h_, index, &count));
  EXPECT_EQ(3, count);
  char owner[VQ_EXPORT_SHORT_BUFFER];
  EXPECT_EQ(0, vq_regexlib_owner_get(h_, index, owner));
  EXPECT_STREQ("Data team", owner);
  char iso[32], desc[VQ_EXPORT_SHORT_BUFFER];
  int32_t code = 0;
  EXPECT_EQ(0, vq_regexlib_locale_info_get(h_, load(h_, "turkish"), iso, desc, &code));
  EXPECT_STREQ("TR", iso);
  // The library itself carries this Turkish code, yet its (?i)i rule left the dotted capital alone
  // above. Casing follows the session's current locale, not the locale stored in the library;
  // TurkishCurrentLocaleCasing sets the same number on the session.
  EXPECT_EQ(123000, code);
}

TEST_F(RegexKb, MatchInfoRecordsEveryRule) {
  install("preproc");
  install("pattern");
  vq_regexlib_match_info* info = nullptr;
  ASSERT_EQ(0, vq_regexlib_match_info_init(h_, &info));
  // Starts away from 0 so that the count of a fresh object is seen to be written.
  uint64_t n = 99;
  EXPECT_EQ(0, vq_regexlib_match_info_rule_count_get(h_, info, &n));
  EXPECT_EQ(0u, n);
  int32_t matched = -1;
  char text[VQ_EXPORT_SHORT_BUFFER];
  EXPECT_EQ(VQ_E_RANGE, vq_regexlib_match_info_rule_result_get(h_, info, 0, &matched, text));

  char out[VQ_EXPORT_SHORT_BUFFER];
  int32_t index = load(h_, "preproc");
  ASSERT_EQ(0, vq_regexlib_match_and_replace_with_info(h_, index, " a b ", out, &matched, info));
  EXPECT_EQ(1, matched);
  EXPECT_EQ(0, vq_regexlib_match_info_rule_count_get(h_, info, &n));
  EXPECT_EQ(3u, n);
  // Each entry holds the text as it stands after that rule, not before it. Rule 0 matches but puts
  // back the same text, rule 1 removes the outer blanks, and rule 2 does not match and passes "a
  // b" on with flag 0.
  const struct {
    int matched;
    const char* text;
  } expected[] = {{1, " a b "}, {1, "a b"}, {0, "a b"}};
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(0, vq_regexlib_match_info_rule_result_get(h_, info, i, &matched, text));
    EXPECT_EQ(expected[i].matched, matched) << i;
    EXPECT_STREQ(expected[i].text, text) << i;
  }
  // The buffer still holds entry 2 from the last round of the loop, so this must come before the
  // next call that is given the buffer. The last entry equals the final output.
  EXPECT_STREQ(out, text);
  EXPECT_EQ(VQ_E_RANGE, vq_regexlib_match_info_rule_result_get(h_, info, 3, &matched, text));
  // The same object serves another library; its flags are cleared.
  ASSERT_EQ(0, vq_regexlib_match_and_replace_with_info(h_, load(h_, "pattern"), "x", out,
                                                         &matched, info));
  EXPECT_EQ(0, matched);
  // The first run left entries 0 and 1 with flag 1 and other texts, so zeros and "x" throughout
  // show that the entries were rewritten and not added to.
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(0, vq_regexlib_match_info_rule_result_get(h_, info, i, &matched, text));
    EXPECT_EQ(0, matched);
    EXPECT_STREQ("x", text);
  }
  EXPECT_EQ(0, vq_regexlib_match_info_free(h_, info));
}

// Counts for two rules over one text: positions move by whole characters, while the covered and
// total figures are in bytes.
TEST_F(RegexKb, MatchesCountStepsOverWholeCharacters) {
  Session e;
  // Creating a library needs an editing session; on the fixture's own h_ the call returns -501, as
  // CompileCheckAndExportsWithoutLibrary shows.
  vq_session* h = edit(e);
  int32_t index = -1;
  ASSERT_EQ(0, vq_regexlib_create(h, "count", &index));
  // The size comes first because setting an element at or beyond it is a range error.
  ASSERT_EQ(0, vq_regexlib_element_array_size_set(h, index, 2));
  ASSERT_EQ(0, vq_regexlib_element_info_set(h, index, 0, "x*", "", ""));
  ASSERT_EQ(0, vq_regexlib_element_info_set(h, index, 1, "a", "", ""));
  vq_library_stub* stub = nullptr;
  ASSERT_EQ(0, vqi_regexlib_get(h, (uint32_t)index, &stub));
  uint32_t matches = 0, covered = 0, length = 0;
  // x* matches empty at 0, 2 ("é" is 2 bytes) and 3 (the end); a once.
  EXPECT_EQ(0, vqi_regexlib_matches_count(h, stub, "éa", &matches, &covered, &length));
  // Three empty matches of x* and one match of a give 4. Only the a covers a byte, since empty
  // matches have no width, and the length is 2 bytes for the accented letter plus 1.
  EXPECT_EQ(4u, matches);
  EXPECT_EQ(1u, covered);
  EXPECT_EQ(3u, length);
  // Each of the three results is optional and may be passed as null.
  EXPECT_EQ(0, vqi_regexlib_matches_count(h, stub, "éa", nullptr, nullptr, nullptr));
}

// For a file that exists, the load call returns 0 whatever its rules are like; a bad rule is
// reported by the first call that uses the library.
TEST_F(RegexKb, BadFilesFailTheLoad) {
  install("badregex");
  install("emptyregex");
  char out[VQ_EXPORT_SHORT_BUFFER];
  int32_t matched = -1;
  int32_t bad = load(h_, "badregex");
  EXPECT_EQ(VQ_E_REGEX, vq_regexlib_match_and_replace(h_, bad, "a", out, &matched));
  // The flag was -1 before, so a failing call resets it to 0 and a caller that ignores the code
  // sees no match.
  EXPECT_EQ(0, matched);
  // Fetched straight after the failing call, because a later error in the same session would take
  // its place.
  auto err = vqtest::last_error(h_);
  EXPECT_NE(std::string::npos, err.text.find("(unclosed")) << err.text;
  // Without compiling the library reads: its rules never match.
  Session e;
  vq_session* ed = edit(e);
  int32_t nc = -1;
  // Done in a second session, where the library has not yet failed; nc is an index of ed and means
  // nothing to h_.
  ASSERT_EQ(0, vq_regexlib_load_no_compile(ed, "badregex", nullptr, &nc));
  int32_t count = 0;
  EXPECT_EQ(0, vq_regexlib_rule_count_get(ed, nc, &count));
  EXPECT_EQ(2, count);
  EXPECT_EQ(0, vq_regexlib_match(ed, nc, "a", &matched));
  EXPECT_EQ(0, matched);

  int32_t empty = load(h_, "emptyregex");
  EXPECT_EQ(VQ_E_ARG, vq_regexlib_match(h_, empty, "a", &matched));
  err = vqtest::last_error(h_);
  EXPECT_EQ(VQ_E_ARG, err.code);
  // The message has to name both the record and the library, since the call that fails may be far
  // from the one that named the file.
  EXPECT_NE(std::string::npos, err.text.find("record 2")) << err.text;
  EXPECT_NE(std::string::npos, err.text.find("emptyregex")) << err.text;

  int32_t none = -1;
  // A name without a file, by contrast, fails in the load call itself.
  EXPECT_EQ(-400, vq_regexlib_load(h_, "nosuchlib", nullptr, &none));
}

TEST_F(RegexKb, EncodingFailuresAreReturned) {
  install("pattern");
  int32_t index = load(h_, "pattern");
  vq_session_encoding_set(h_, VQ_ENCODING_UTF8);
  // The flag is added to the options already set, so the rest of the session's behaviour stays as
  // the fixture made it. The byte C3 opens a two-byte character and "(" cannot continue it, so the
  // input is not valid UTF-8.
  vq_options_set(h_, vq_options_get(h_) | VQ_OPT_STRICT_ENCODING);
  char out[VQ_EXPORT_SHORT_BUFFER];
  int32_t matched = -1;
  EXPECT_EQ(VQ_E_ENCODING, vq_regexlib_match_and_replace(h_, index, "A\xC3(", out, &matched));
  EXPECT_EQ(0, matched);
  // Reset so that the second call has to write the 0 itself.
  matched = -1;
  EXPECT_EQ(VQ_E_ENCODING, vq_regexlib_match(h_, index, "A\xC3(", &matched));
  EXPECT_EQ(0, matched);
}

TEST_F(RegexKb, EditSaveAndReload) {
  Session e;
  vq_session* h = edit(e);
  int32_t index = -1;
  ASSERT_EQ(0, vq_regexlib_create(h, "edited", &index));
  EXPECT_EQ("0:abc", apply(h, index, "abc"));  // no rules: unchanged
  ASSERT_EQ(0, vq_regexlib_element_array_size_set(h, index, 3));
  EXPECT_EQ(0, vq_regexlib_element_info_set(h, index, 0, "(\\w+)@x", "<\\1>", "mail"));
  // The error is returned, but the texts are stored all the same: they are read back below, and
  // the rule simply never matches. An empty regex is refused instead.
  EXPECT_EQ(VQ_E_REGEX, vq_regexlib_element_info_set(h, index, 1, "([a", "no", "bad"));
  EXPECT_EQ(VQ_E_ARG, vq_regexlib_element_info_set(h, index, 2, "", "", ""));
  EXPECT_EQ(0, vq_regexlib_element_info_set(h, index, 2, "a", "b", ""));
  EXPECT_EQ(VQ_E_RANGE, vq_regexlib_element_info_set(h, index, 3, "a", "b", ""));
  // Rule 0 turns "jo@xa" into "<jo>a", rule 1 has no compiled form and is passed over, and rule 2
  // turns the remaining a into b.
  EXPECT_EQ("1:<jo>b", apply(h, index, "jo@xa"));
  EXPECT_EQ("0:[", apply(h, index, "["));  // the bad rule never matches
  char regex[VQ_EXPORT_SHORT_BUFFER], sub[VQ_EXPORT_SHORT_BUFFER], notes[VQ_EXPORT_SHORT_BUFFER];
  EXPECT_EQ(0, vq_regexlib_element_info_get(h, index, 1, regex, sub, notes));
  EXPECT_STREQ("([a", regex);
  EXPECT_STREQ("bad", notes);
  EXPECT_EQ(VQ_E_RANGE, vq_regexlib_element_info_get(h, index, 3, regex, sub, notes));
  // Setting the element again with a valid regex brings the rule back into use, which the result
  // after reloading depends on.
  EXPECT_EQ(0, vq_regexlib_element_info_set(h, index, 1, "z", "Z", "fixed"));
  EXPECT_EQ(0, vq_regexlib_vault_info_set(h, index, "Edited", "An edited library"));
  EXPECT_EQ(0, vq_regexlib_locale_info_set(h, index, "EN", "English", 29000));
  EXPECT_EQ(0, vq_regexlib_owner_set(h, index, "me"));

  vq_lock* lock = nullptr;
  ASSERT_EQ(0, vq_lock_init(h, &lock));
  std::string dir = root_ + "/regexlib";
  // The lock for the new file is taken before saving; a save without a lock object is refused with
  // VQ_E_ARG.
  ASSERT_EQ(0, vq_regexlib_edit_new(h, dir.c_str(), "edited", lock));
  EXPECT_EQ(VQ_E_ARG, vq_regexlib_save(h, index, nullptr));
  ASSERT_EQ(0, vq_regexlib_save(h, index, lock));
  EXPECT_EQ(0, vq_regexlib_close(h, lock));
  EXPECT_EQ(0, vq_regexlib_close(h, nullptr));
  vq_lock_free(h, lock);

  // The file carries "Substitution V7" only.
  vq_xml* doc = nullptr;
  // Read as a plain document, so the column names are checked as they stand in the file and not as
  // the library reader takes them.
  ASSERT_EQ(0, vqi_xml_read(h_, (dir + "/edited.mrl").c_str(),
                            VQ_XML_SCRAMBLED | VQ_XML_NAME_COMPLETE, &doc));
  int32_t col = -1;
  EXPECT_EQ(0, vqi_xml_col_index_get(doc, "Substitution V7", &col));
  EXPECT_EQ(VQ_E_GENERIC, vqi_xml_col_index_get(doc, "Substitution", &col));
  EXPECT_STREQ("Regexlib", doc->file_type);
  vqx_xml_free(h_, doc);

  // Loaded in the other session, so everything checked from here on comes from the file and not
  // from the edited library in memory.
  int32_t back = load(h_, "edited");
  int32_t count = 0;
  EXPECT_EQ(0, vq_regexlib_rule_count_get(h_, back, &count));
  EXPECT_EQ(3, count);
  EXPECT_EQ(0, vq_regexlib_element_info_get(h_, back, 0, regex, sub, notes));
  EXPECT_STREQ("(\\w+)@x", regex);
  EXPECT_STREQ("<\\1>", sub);
  EXPECT_STREQ("mail", notes);
  // All three rules now act in turn: "jo@xza" becomes "<jo>za", then "<jo>Za", then "<jo>Zb".
  EXPECT_EQ("1:<jo>Zb", apply(h_, back, "jo@xza"));
  char owner[VQ_EXPORT_SHORT_BUFFER];
  EXPECT_EQ(0, vq_regexlib_owner_get(h_, back, owner));
  EXPECT_STREQ("me", owner);
  char objname[VQ_EXPORT_SHORT_BUFFER];
  EXPECT_EQ(0, vq_regexlib_zmei_objname_get(h_, back, objname));
  EXPECT_STREQ("Edited", objname);

  // size 0 leaves no rules
  EXPECT_EQ(0, vq_regexlib_element_array_size_set(h, index, 0));
  // The editing session keeps its library after the save and the close, so index can still be
  // changed in memory.
  EXPECT_EQ(0, vq_regexlib_rule_count_get(h, index, &count));
  EXPECT_EQ(0, count);
}

TEST_F(RegexKb, OldColumnSavesAsV7) {
  install("oldcol");
  Session e;
  vq_session* h = edit(e);
  vq_lock* lock = nullptr;
  ASSERT_EQ(0, vq_lock_init(h, &lock));
  int32_t index = -1;
  // The lock is given at load time, so the later save can overwrite the existing file without a
  // call to vq_regexlib_edit_new.
  ASSERT_EQ(0, vq_regexlib_load_no_compile(h, "oldcol", lock, &index));
  int32_t count = 0;
  ASSERT_EQ(0, vq_regexlib_rule_count_get(h, index, &count));  // loads and locks
  EXPECT_EQ(2, count);
  ASSERT_EQ(0, vq_regexlib_save(h, index, lock));
  vq_regexlib_close(h, lock);
  vq_lock_free(h, lock);
  vq_xml* doc = nullptr;
  ASSERT_EQ(0, vqi_xml_read(h_, (root_ + "/regexlib/oldcol.mrl").c_str(),
                            VQ_XML_SCRAMBLED | VQ_XML_NAME_COMPLETE, &doc));
  int32_t col = -1;
  EXPECT_EQ(0, vqi_xml_col_index_get(doc, "Substitution V7", &col));
  EXPECT_EQ(VQ_E_GENERIC, vqi_xml_col_index_get(doc, "Substitution", &col));
  vqx_xml_free(h_, doc);
}

TEST_F(RegexKb, NameSetReportsAFailedRename) {
  Session e;
  vq_session* h = edit(e);
  int32_t a = -1, b = -1;
  ASSERT_EQ(0, vq_regexlib_create(h, "first", &a));
  ASSERT_EQ(0, vq_regexlib_create(h, "second", &b));
  // A name already held by another library is refused, and so is one that is too long. Neither
  // failure harms b, which takes a valid name afterwards.
  EXPECT_EQ(-407, vq_regexlib_name_set(h, b, "first"));
  std::string longname(1100, 'n');
  EXPECT_EQ(VQ_E_NAME_TOO_LONG, vq_regexlib_name_set(h, b, longname.c_str()));
  EXPECT_EQ(0, vq_regexlib_name_set(h, b, "third"));
  char name[VQ_EXPORT_SHORT_BUFFER];
  EXPECT_EQ(0, vq_regexlib_zmei_filename_get(h, b, name));
  EXPECT_STREQ("third", name);
  int32_t found = -1;
  EXPECT_EQ(0, vq_regexlib_index_get_by_name(h, "third", &found));
  // A rename keeps the index; only the lookup by name changes, and the old name is no longer
  // found.
  EXPECT_EQ(b, found);
  EXPECT_EQ(VQ_E_NOT_FOUND_FILE, vq_regexlib_index_get_by_name(h, "second", &found));
}

TEST_F(RegexKb, CompileCheckAndExportsWithoutLibrary) {
  EXPECT_EQ(0, vq_regexlib_regex_compile(h_, "a+(b|c)"));
  EXPECT_EQ(VQ_E_REGEX, vq_regexlib_regex_compile(h_, "(ab"));
  EXPECT_EQ(VQ_E_REGEX, vqtest::last_error(h_).code);
  // A non-null marker that is never dereferenced; it shows that the call sets the array to null
  // and does not just leave it. No library is loaded, yet this call succeeds, while those that
  // read a library's data give VQ_E_RANGE.
  vq_zmei_item** arr = reinterpret_cast<vq_zmei_item**>(1);
  int32_t sz = 5;
  EXPECT_EQ(0, vq_regexlib_zmei_prereqs_get(h_, 0, &arr, &sz));
  EXPECT_EQ(nullptr, arr);
  EXPECT_EQ(0, sz);
  EXPECT_EQ(0, vq_regexlib_zmei_prereqs_free(h_, nullptr, 0));
  char buf[VQ_EXPORT_SHORT_BUFFER];
  EXPECT_EQ(VQ_E_RANGE, vq_regexlib_zmei_filename_get(h_, 0, buf));
  int32_t code = 0;
  EXPECT_EQ(VQ_E_RANGE, vq_regexlib_zmei_locale_get(h_, 0, &code));
  // On failure the locale code is set to -1, so it cannot be taken for the 0 it held before.
  EXPECT_EQ(-1, code);
  int32_t index = -1;
  EXPECT_EQ(-501, vq_regexlib_create(h_, "x", &index));
}

TEST_F(RegexKb, UnloadDropsTheLibrary) {
  install("pattern");
  int32_t index = load(h_, "pattern");
  EXPECT_EQ("1:A", apply(h_, index, "J"));
  // Unloading keeps the name's place in the session: the next load of the same name returns the
  // same index.
  EXPECT_EQ(0, vq_regexlib_unload(h_, index));
  // Loaded again, it reads its file again.
  EXPECT_EQ(index, load(h_, "pattern"));
  EXPECT_EQ("1:A", apply(h_, index, "J"));
  EXPECT_EQ(0, vq_regexlib_unload_ex(h_, index));
}

// Two sessions with their own roots take part, and an index counts only in its own session. Copy
// and replace take the destination session first, while compare takes the two sessions and then
// the two indexes in the same order.
TEST_F(RegexKb, ZmeiCopyCompareReplace) {
  install("pattern");
  install("oldcol");
  TempDir other_dir;
  std::string other_root = vqtest::make_root(other_dir);
  Session o;
  vq_session* dst = edit(o, other_root);
  int32_t src = load(h_, "pattern");
  int32_t old = load(h_, "oldcol");
  int32_t copy = -1;
  ASSERT_EQ(0, vq_regexlib_zmei_copy(dst, h_, src, "patcopy", "Copied", 29000, nullptr, 0, &copy));
  int32_t ret = -1;
  EXPECT_EQ(0, vq_regexlib_zmei_compare(h_, dst, src, copy, nullptr, 0, &ret));
  // 0 means equal in rules and locale, although the copy has its own file and object name; 1 means
  // that the rules differ.
  EXPECT_EQ(0, ret);
  EXPECT_EQ(0, vq_regexlib_zmei_compare(h_, dst, old, copy, nullptr, 0, &ret));
  EXPECT_EQ(1, ret);
  char buf[VQ_EXPORT_SHORT_BUFFER];
  EXPECT_EQ(0, vq_regexlib_zmei_objname_get(dst, copy, buf));
  EXPECT_STREQ("Copied", buf);
  int32_t tr = -1;
  ASSERT_EQ(0, vq_regexlib_zmei_copy(dst, h_, src, "patturk", "Turkish copy", 123000, nullptr, 0,
                                     &tr));
  EXPECT_EQ(0, vq_regexlib_zmei_compare(h_, dst, src, tr, nullptr, 0, &ret));
  EXPECT_EQ(2, ret);  // other locale, same rules
  int32_t none = 7;
  EXPECT_EQ(VQ_E_RANGE, vq_regexlib_zmei_copy(dst, h_, 99, "x", "x", 29000, nullptr, 0, &none));
  // The output was 7 before, so a failed copy hands back -1 and no usable index.
  EXPECT_EQ(-1, none);
  // Replace the copy's content by the old-column library's.
  EXPECT_EQ(0, vq_regexlib_zmei_replace(dst, h_, tr, old, nullptr, 0));
  EXPECT_EQ(0, vq_regexlib_zmei_compare(h_, dst, old, tr, nullptr, 0, &ret));
  // A result of 0 and not 2 means that the locale agrees as well as the rules.
  EXPECT_EQ(0, ret);
  EXPECT_EQ("1:Park Ave", apply(dst, tr, "Park Avenue"));
  int32_t count = 0;
  EXPECT_EQ(0, vq_regexlib_zmei_count_get(dst, &count));
  // These are patcopy and patturk: the failed copy added no entry, and the replace reused an
  // existing one.
  EXPECT_EQ(2, count);
  // Save the copy as a file of the other knowledge base and read it back.
  vq_lock* lock = nullptr;
  ASSERT_EQ(0, vq_lock_init(dst, &lock));
  ASSERT_EQ(0, vq_regexlib_zmei_saveas(dst, copy, "saved", "Saved object", "Saved here", lock));
  vq_regexlib_close(dst, lock);
  vq_lock_free(dst, lock);
  Session r;
  // A third session opened on the other root sees only what was written to disk, so the checks
  // below do not depend on the state of dst.
  ASSERT_EQ(0, vq_init2(r.out(), home_.c_str(), other_root.c_str()));
  int32_t saved = load(r.get(), "saved");
  EXPECT_EQ(0, vq_regexlib_zmei_objname_get(r.get(), saved, buf));
  EXPECT_STREQ("Saved object", buf);
  EXPECT_EQ(0, vq_regexlib_zmei_desc_get(r.get(), saved, buf));
  EXPECT_STREQ("Saved here", buf);
  EXPECT_EQ(0, vq_regexlib_zmei_compare(h_, r.get(), src, saved, nullptr, 0, &ret));
  EXPECT_EQ(0, ret);
}

TEST_F(RegexKb, TurkishCurrentLocaleCasing) {
  install("turkish");
  // Must be set before the library is first loaded: a rule that is already compiled keeps the
  // casing it was compiled with.
  h_.get()->current_locale = 123000;  // rules compile at load under the current locale
  int32_t index = load(h_, "turkish");
  // The same input gives "İSTANBUL sehir" in AppliesRulesInOrder; with the Turkish locale the
  // (?i)i rule takes the dotted capital too.
  EXPECT_EQ("1:IST sehir", apply(h_, index, "İSTANBUL şehir"));
  EXPECT_EQ("0:ISTANBUL", apply(h_, index, "ISTANBUL"));  // dotless capital: not i
}

}  // namespace

namespace {

// The sample knowledge base's regex libraries read and apply.
TEST_F(RegexKb, SampleLibraries) {
  // The two middle arguments repeat the defaults, which is needed to reach the last one, the path
  // from the test data to the samples.
  install("enusa_address", false, "", "../samples/kb-src/regexlib/");
  install("enusa_phone", false, "", "../samples/kb-src/regexlib/");
  int32_t address = load(h_, "enusa_address");
  int32_t phone = load(h_, "enusa_phone");
  EXPECT_EQ("1:12 Main St Apt 5", apply(h_, address, " 12  Main Street,  Apartment 5. "));
  EXPECT_EQ("1:(919) 555-0123", apply(h_, phone, "+1 919.555.0123"));
  EXPECT_EQ("1:12345", apply(h_, phone, "12-345"));
}

}  // namespace
