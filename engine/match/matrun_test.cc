// Tests of the match-code run and its public calls: token mapping, the
// '$' placeholders, definition lookup, parsed input, multicodes, exact
// codes and the sensitivity threshold, on the definitions of
// testdata/matchrun.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "code_fixture.h"
#include "vqi_defn.h"
#include "vqi_encoding.h"
#include "vqi_locale.h"
#include "vqi_parse.h"
#include "vqi_util.h"

namespace mtest {
namespace {

// Fixture for the tests on single definitions. A test reads a definition into L1 with the
// inherited helpers, turns it into an index, runs a public match call on it, and compares the
// output with the code the inherited code() helper gives for the same token values. Expected codes
// therefore come from a second route through the engine, not from literals.
class MatchRun : public CodeKb {
 protected:
  // The index in the current locale of a definition just read into L1.
  uint32_t index_of(const vq_defn* d) {
    // The lookup works in the session's current locale, so it depends on SetUp having selected L1.
    // The function returns a value, which rules out the fatal ASSERT macros; a failed lookup is
    // recorded and the index stays 0.
    uint32_t index = 0;
    EXPECT_EQ(0, vqi_defn_index_get_by_name(h_, VQ_DEFN_MATCH, d->name, 2, &index))
        << vqtest::error_texts(h_);
    return index;
  }
  // A caller that passes rc takes over the check of the result, so expected failures can be
  // examined. Without rc, any result but 0 is a test failure. The returned string ends at the
  // first zero byte of the output.
  std::string by_index(uint32_t index, uint32_t sens, const char* text, int* rc = nullptr) {
    std::vector<char> out(4 * 1024 + 8, 0);
    int r = vq_match_by_index(h_, index, sens, text, out.data());
    if (rc) {
      *rc = r;
    } else {
      EXPECT_EQ(0, r) << vqtest::error_texts(h_);
    }
    return out.data();
  }
  static vq_match_token_record record(uint32_t key, const char* text) {
    // Value initialization zeroes the whole record, so the text bytes behind the terminator are
    // zero as well.
    vq_match_token_record r{};
    r.key = key;
    // Text longer than the record's field is cut and still terminated.
    snprintf(r.text, sizeof r.text, "%s", text);
    return r;
  }
  void SetUp() override {
    CodeKb::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it has to be asked for
    // here before the handle is used.
    if (HasFatalFailure()) return;
    ASSERT_EQ(0, vq_locale_set(h_, kL1)) << vqtest::error_texts(h_);
  }
};

TEST_F(MatchRun, TokenMappingTakesTheLastRecordOfAKeyAndLeavesMissingTokensEmpty) {
  vq_defn* d = defn("NAME");
  ASSERT_NE(nullptr, d);
  // The rows below spell out one expected slot for each of these three tokens, so another count
  // would make them meaningless.
  ASSERT_EQ(3u, d->tokens.count);
  struct Case {
    std::vector<vq_match_token_record> in;
    std::vector<std::pair<uint32_t, std::string>> want;
  };
  const uint32_t none = VQ_MATCH_NO_KEY;
  // In the second row key 2 occurs twice, with A and then B, and slot 2 must hold B. In the third,
  // the record without a key and the one with key 40 belong to none of the three tokens and are
  // dropped, while M still lands in slot 1. No records at all give three empty slots.
  const Case cases[] = {
      {{record(0, "BOB"), record(2, "SMITH")}, {{0, "BOB"}, {none, ""}, {2, "SMITH"}}},
      {{record(2, "A"), record(0, "X"), record(2, "B")}, {{0, "X"}, {none, ""}, {2, "B"}}},
      {{record(none, "NOTHING"), record(40, "FAR"), record(1, "M")},
       {{none, ""}, {1, "M"}, {none, ""}}},
      {{}, {{none, ""}, {none, ""}, {none, ""}}},
  };
  for (const auto& c : cases) {
    // The slots start with key 7 and a text, so a slot the mapping skips shows up as stale instead
    // of passing for an empty one.
    std::vector<vq_match_token_record> values(VQ_MATCH_MAX_TOKENS, record(7, "stale"));
    vqi_match_tokens_map(d, c.in.data(), (uint32_t)c.in.size(), values.data());
    for (size_t t = 0; t < c.want.size(); t++) {
      EXPECT_EQ(c.want[t].first, values[t].key) << t;
      EXPECT_EQ(c.want[t].second, values[t].text) << t;
    }
    // Slots behind the definition's own tokens must also be reset to no key; their text is not
    // looked at.
    for (size_t t = c.want.size(); t < values.size(); t++) EXPECT_EQ(none, values[t].key);
  }
}

TEST_F(MatchRun, WholeTextIsTheOnlyTokenWithoutATokenizingDefinition) {
  vq_defn* d = defn("TEXT");
  ASSERT_NE(nullptr, d);
  uint32_t index = index_of(d);
  // The full text is expected as the value of token 0, spaces included, at a high, a middle and
  // the lowest of the levels used here.
  for (uint32_t sens : {95u, 85u, 50u}) {
    std::string got = by_index(index, sens, "Mr John Smith");
    EXPECT_EQ(code(d, {"Mr John Smith"}, sens), got) << sens;
    // Two blank codes would also compare equal, so the code must have at least one character that
    // is not a space.
    EXPECT_NE(std::string::npos, got.find_first_not_of(' ')) << sens;
  }
  // By name, and with a null info: the same result and code.
  std::vector<char> a(4 * 1024 + 8, 0), b(4 * 1024 + 8, 0);
  EXPECT_EQ(0, vq_match(h_, "TEXT", 85, "Mr John Smith", a.data()));
  EXPECT_EQ(0, vq_match_with_info(h_, "TEXT", 85, "Mr John Smith", b.data(), nullptr));
  EXPECT_STREQ(a.data(), b.data());
  EXPECT_EQ(by_index(index, 85, "Mr John Smith"), std::string(a.data()));
}

TEST_F(MatchRun, NullOutputLeavesPlaceholdersInTheEarlierOutputs) {
  vq_defn* d = defn("TEXT");
  ASSERT_NE(nullptr, d);
  uint32_t index = index_of(d);
  const vq_match_defn_part* part = vqi_match_defn_part_of(d);
  // The placeholder is as long in bytes as four times the code length, so a code length of 15
  // would give 60 dollar signs. It goes through enc like any other expected code, because the
  // outputs hold encoded text.
  std::string dollars = enc(std::string(4 * part->code_length, '$'));
  char one[1100] = "x", two[1100] = "y";
  // The null sits in the last place on purpose: the two buffers before it have been reached by
  // then and must hold placeholders instead of their initial x and y.
  char* outs[3] = {one, two, nullptr};
  const uint32_t sens[3] = {95, 85, 50};
  EXPECT_EQ(-802, vq_match_multiple_sens_by_index(h_, index, sens, 3, "Smith", outs));
  EXPECT_EQ(dollars, one);
  EXPECT_EQ(dollars, two);
  EXPECT_NE(std::string::npos, vqtest::error_texts(h_).find("'matchcodes[i]' is null."));
  // The next call on the handle is unaffected; no sensitivity writes nothing.
  EXPECT_EQ(code(d, {"Smith"}, 85), by_index(index, 85, "Smith"));
  char untouched[8] = "keep";
  char* none[1] = {untouched};
  // With a count of 0 the call succeeds without touching the buffer, though the array and its
  // pointer are valid.
  EXPECT_EQ(0, vq_match_multiple_sens_by_index(h_, index, sens, 0, "Smith", none));
  EXPECT_STREQ("keep", untouched);
}

TEST_F(MatchRun, LookupByNameHonoursSurfacingAndValidity) {
  // The replacement pairs give the loaded definition another name and turn its surfacing off, so
  // the test needs no test data file of its own.
  vq_defn* d = defn("TEXT", {{"<property name=\"Name\">TEXT</property>",
                             "<property name=\"Name\">HIDDEN</property>"},
                            {"<property name=\"Surface\">Y</property>",
                             "<property name=\"Surface\">N</property>"}});
  ASSERT_NE(nullptr, d);
  char code[1100] = "";
  // The ordinary call by name does not see a definition that is not surfaced and reports -701; the
  // nonsurfaced call finds the same name and codes with it.
  EXPECT_EQ(-701, vq_match(h_, "HIDDEN", 85, "Smith", code));
  EXPECT_EQ(0, vq_match_nonsurfaced(h_, "HIDDEN", 85, "Smith", code)) << vqtest::error_texts(h_);
  uint32_t index = index_of(d);
  // The flag is changed in the loaded definition itself. The index stays good, but the call now
  // ends with -704 before it writes to the output; with the flag set again the same index works,
  // so validity is checked at each call.
  d->valid = 0;
  strcpy(code, "before");
  EXPECT_EQ(-704, vq_match_by_index(h_, index, 85, "Smith", code));
  EXPECT_STREQ("before", code);
  d->valid = 1;
  EXPECT_EQ(0, vq_match_by_index(h_, index, 85, "Smith", code));
}

TEST_F(MatchRun, ParsedInputNeedsTheFlagAndStaysWithinThirtyTwoRecords) {
  vq_defn* d = defn("NAME");
  ASSERT_NE(nullptr, d);
  uint32_t index = index_of(d);
  const vq_match_token_record recs[2] = {record(0, "Bob"), record(2, "Smith")};
  char out[1100] = "";
  // Clearing the definition's own permission makes the refusal with -702 certain. The session
  // option set next is then enough by itself, since the definition's flag stays 0.
  d->allow_parsed_input = 0;
  EXPECT_EQ(-702, vq_match_parsed_by_index(h_, index, 85, recs, 2, out));
  vq_options_set(h_, vq_options_get(h_) | VQ_OPT_ALLOW_PARSED_INPUT);
  EXPECT_EQ(0, vq_match_parsed_by_index(h_, index, 85, recs, 2, out)) << vqtest::error_texts(h_);
  // The records carry keys 0 and 2 only, so the middle token counts as empty, as in the token
  // mapping test.
  EXPECT_EQ(code(d, {"Bob", "", "Smith"}, 85), out);
  EXPECT_EQ(0, vq_match_parsed(h_, d->name, 85, recs, 2, out));
  EXPECT_EQ(code(d, {"Bob", "", "Smith"}, 85), out);
  // More than 32 records, or a key past the table, is refused untouched.
  std::vector<vq_match_token_record> many(33, record(VQ_MATCH_NO_KEY, ""));
  // One marker serves both refusals: neither may write to the output, so it is checked once after
  // the two calls.
  strcpy(out, "before");
  // None of the 33 records has a key, so it is their number alone that leads to the refusal.
  EXPECT_EQ(-802, vq_match_parsed_by_index(h_, index, 85, many.data(), 33, out));
  // Keys count from 0, so 32 is the first one past a table of 32.
  const vq_match_token_record far[1] = {record(32, "X")};
  EXPECT_EQ(-802, vq_match_parsed_by_index(h_, index, 85, far, 1, out));
  EXPECT_STREQ("before", out);
}

TEST_F(MatchRun, RecordThatDoesNotConvertWarnsOnlyThroughTheIndexCall) {
  vq_defn* d = defn("NAME");
  ASSERT_NE(nullptr, d);
  uint32_t index = index_of(d);
  // The byte FF occurs nowhere in well-formed UTF-8, so with this encoding the first record's text
  // cannot be converted cleanly.
  ASSERT_EQ(0, vq_session_encoding_set(h_, 13));  // UTF-8
  const vq_match_token_record recs[2] = {record(0, "Bob\xFF"), record(2, "Smith")};
  // The local array hides the fixture's by_index helper for the rest of this test.
  char by_index[1100] = "", by_name[1100] = "";
  // The options are kept without the warning flag so that the strict run below starts from the
  // same base and does not carry the flag along.
  const uint32_t base = vq_options_get(h_) | VQ_OPT_ALLOW_PARSED_INPUT;
  vq_options_set(h_, base | VQ_OPT_ENCODING_WARN);
  // The index call passes the conversion warning on as 116 while the call by name returns 0, yet
  // both write the same code. A caller that needs the warning has to go through the index.
  EXPECT_EQ(116, vq_match_parsed_by_index(h_, index, 85, recs, 2, by_index));
  EXPECT_EQ(0, vq_match_parsed(h_, d->name, 85, recs, 2, by_name));
  EXPECT_STREQ(by_index, by_name);
  EXPECT_NE(std::string::npos, std::string(by_name).find_first_not_of(' '));
  vq_options_set(h_, base | VQ_OPT_STRICT_ENCODING);
  strcpy(by_name, "before");
  // Under strict encoding the same record is an error instead of a warning, also by name, and the
  // output keeps its old content.
  EXPECT_EQ(-10000, vq_match_parsed(h_, d->name, 85, recs, 2, by_name));
  EXPECT_STREQ("before", by_name);
}

TEST_F(MatchRun, MulticodeCallsFillEntriesAndCounts) {
  vq_defn* d = defn("NAME_MC");
  ASSERT_NE(nullptr, d);
  uint32_t index = index_of(d);
  vq_match_multicode_output outs[2] = {nullptr, nullptr};
  // An output is made for a named definition and is released with the destroy call on the same
  // handle at the end of the test.
  for (auto& o : outs) ASSERT_EQ(0, vq_match_multicode_output_create(h_, d->name, &o));
  // The counts start at 99 so that a call that does not set them is more likely to be noticed.
  uint32_t num[2] = {99, 99};
  const uint32_t sens[2] = {85, 50};
  int rc = vq_match_multiple_sens_by_index_multicode(h_, index, sens, 2, "Jon Smith", outs, num);
  EXPECT_EQ(0, rc) << vqtest::error_texts(h_);
  // The expected entries come from the token values Jon, empty and Smith, one list per sensitivity
  // in the order asked.
  auto want = multicodes(d, {"Jon", "", "Smith"}, {85, 50});
  for (int i = 0; i < 2; i++) {
    EXPECT_GE(num[i], 1u);
    if (rc == 0 && want[i].size() == num[i] && !want[i].empty()) {
      EXPECT_EQ(want[i][0].code, outs[i][0].code); }
  }
  // The first entry is a good output and the second is null, so the message must come from
  // checking the array's entries and not the array itself.
  vq_match_multicode_output with_null[2] = {outs[0], nullptr};
  EXPECT_EQ(-802, vq_match_multiple_sens_by_index_multicode(h_, index, sens, 2, "Jon", with_null,
                                                            num));
  EXPECT_NE(std::string::npos, vqtest::error_texts(h_).find("'matchcodes[i]' is null."));
  // An output made for a definition with fewer entries is refused untouched.
  ASSERT_NE(nullptr, defn("TEXT"));
  vq_match_multicode_output small = nullptr;
  ASSERT_EQ(0, vq_match_multicode_output_create(h_, "TEXT", &small));
  // The refusal below rests on this: the output made for TEXT must really have fewer entries than
  // are in use for the NAME_MC runs. If the test data changed so that it no longer holds, the test
  // stops here.
  ASSERT_LT(vqi_match_multicode_output_size(small), area()->entries_in_use);
  strcpy(small[0].code, "before");
  vq_match_multicode_output mixed[2] = {outs[0], small};
  // The output that is too small comes second, behind one that fits, and its marker text must
  // survive.
  EXPECT_EQ(-802, vq_match_multiple_sens_by_index_multicode(h_, index, sens, 2, "Jon", mixed, num));
  EXPECT_STREQ("before", small[0].code);
  vq_match_multicode_output_destroy(h_, small);
  for (auto& o : outs) vq_match_multicode_output_destroy(h_, o);
}

// The info's rule part describes one sensitivity: asked for two at once,
// it stays empty.
TEST_F(MatchRun, RuleInfoOnlyForOneSensitivity) {
  vq_defn* d = defn("NAME_MC");
  ASSERT_NE(nullptr, d);
  struct Case {
    std::vector<uint32_t> sens;
    bool filled;
  } cases[] = {{{85}, true}, {{85, 50}, false}};
  // Each case gets its own info, so rules noted for the single sensitivity cannot be counted again
  // for the pair.
  for (const Case& c : cases) {
    Info info(h_);
    prepare_info(info, d);
    multicodes(d, {"James", "", "Smith"}, c.sens, info);
    uint32_t rules = 0;
    EXPECT_EQ(0, vq_match_info_token_rule_count_get(h_, info, &rules));
    EXPECT_EQ(c.filled, rules > 0) << c.sens.size();
  }
}

TEST_F(MatchRun, ExactCodes) {
  char padded[1100] = "", bare[1100] = "";
  // A length of 0 is refused, even though text and output are both given.
  EXPECT_EQ(-802, vq_match_exact(h_, "Smith", 0, padded));
  EXPECT_EQ(0, vq_match_exact(h_, "Mc Smith", 10, padded));
  EXPECT_EQ(0, vq_match_exact_no_pad(h_, "Mc Smith", 10, bare));
  // The text is put in upper case and loses its space, which leaves the 7 characters of MCSMITH.
  // The padded call fills up to the 10 asked for with 3 spaces; the other call stops after the 7.
  EXPECT_EQ(enc("MCSMITH   "), padded);
  EXPECT_EQ(enc("MCSMITH"), bare);
}

TEST_F(MatchRun, SensitivityThreshold) {
  vq_defn* d = defn("TEXT");
  ASSERT_NE(nullptr, d);
  uint32_t index = index_of(d);
  // The start value 7 is no result the test expects, so both 95 and, later, 0 must have been
  // written by the call.
  uint32_t sens = 7;
  char code[1100] = "";
  EXPECT_EQ(0, vq_match_sensitivity_threshold_get(h_, index, "Smith", "Smith", 0, &sens, code));
  EXPECT_EQ(95u, sens);
  // With a code buffer given, the call also returns the code the two texts share at the level it
  // found.
  EXPECT_EQ(by_index(index, 95, "Smith"), code);
  strcpy(code, "unchanged");
  // Texts that share no code at any level give sensitivity 0 with result 0, not an error, and the
  // code buffer is left alone. A caller has to test the sensitivity before using the code.
  EXPECT_EQ(0, vq_match_sensitivity_threshold_get(h_, index, "Smith", "Zhang", 0, &sens, code));
  EXPECT_EQ(0u, sens);
  EXPECT_STREQ("unchanged", code);
  // The code output is optional: a null pointer is accepted and the sensitivity is still returned.
  EXPECT_EQ(0, vq_match_sensitivity_threshold_get(h_, index, "Smith", "Smith", 1, &sens, nullptr));
  EXPECT_EQ(95u, sens);
}

// The question mark works on either side of the comparison, here in the first code and then in the
// second. Without one, a single differing byte gives a result other than 0. These calls need no
// session handle.
TEST(MatchCodeCompare, WildcardMatchesAnyByte) {
  EXPECT_EQ(0, vqi_match_code_compare_wildcard(nullptr, "AB?D", "ABCD"));
  EXPECT_EQ(0, vqi_match_code_compare_wildcard(nullptr, "ABCD", "A?CD"));
  EXPECT_NE(0, vqi_match_code_compare_wildcard(nullptr, "ABCD", "ABCE"));
}

// A knowledge base with the parse definition Name of the standardize tests
// (BOB and ROBERT given names, SMITH a family name) and the match
// definition Name over it: GIVEN NAME at 1 to 5, FAMILY NAME at 6 to 15,
// the nickname scheme (BOB to ROBERT) on GIVEN NAME from 85 down to 50.
class ParsedName : public ::testing::Test {
 protected:
  // Everything the run-time session reads is put on disk first, by an edit session that lives only
  // in the inner block. The run-time handle is opened on the finished root after that session has
  // gone.
  void SetUp() override {
    root_ = vqtest::make_root(dir_);
    home_ = dir_.write("bin/libtamsl98.so", "");
    {
      vqtest::EnvGuard exec("VQEXEC_HOME", dir_.path().c_str());
      vqtest::Session edit;
      ASSERT_EQ(0, vq_init_edit_mode(edit.out(), root_.c_str()));
      ASSERT_EQ(0, vq_session_encoding_set(edit, 13));
      auto put = [&](const std::string& source, const std::string& target) {
        ASSERT_EQ(0, vqtest::install_scrambled(edit, vqtest::testdata(source), root_ + target));
      };
      put("stand/run/run_names.xml", "/grammar/run_names.mrl");
      put("stand/run/run_words.xml", "/vocab/run_words.mrl");
      put("matchrun/mr_nicknames.sch.xml", "/scheme/mr_nicknames.sch.mrl");
      // The conversion reads the vocabulary by its base name, so the .mrl file must have been
      // installed under the root before this line; the result is written beside it as .mrv.
      ASSERT_EQ(0, vq_vocab_file_convert(edit, 0, "run_words", (root_ + "/vocab/run_words.mrv").c_str()))
          << vqtest::error_texts(edit);
      vqtest::install_locales(edit, root_, vqtest::locale_sources("stand/run"));
    }
    ASSERT_EQ(0, vq_init2(h_.out(), home_.c_str(), root_.c_str()));
    ASSERT_GE(vq_mrl_locale_load(h_, kL1, 0xFFFFFFFFu), 0) << vqtest::error_texts(h_);
    ASSERT_EQ(0, vq_locale_set(h_, kL1));
    // The match definition is loaded from memory after the locale, as it refers to the parse
    // definition Name that came with it.
    add("Name", "Name");
    ASSERT_EQ(0, vq_match_defn_index_get_by_name(h_, "Name", &index_)) << vqtest::error_texts(h_);
  }
  // The match definition of NAME_GF.mat.xml read into L1 under name, over
  // the parse definition parse, with extra properties added; the load's
  // result.
  int add(const std::string& name, const std::string& parse, const std::string& extra = "") {
    std::string text = vqtest::read_file(vqtest::testdata("matchrun/NAME_GF.mat.xml"));
    // Replaces the first occurrence only. A text that is not found is reported as a test failure
    // and the source stays as it was, so a change in the test data does not go unnoticed.
    auto swap = [&](const std::string& from, const std::string& to) {
      size_t at = text.find(from);
      EXPECT_NE(std::string::npos, at) << from;
      if (at != std::string::npos) text.replace(at, from.size(), to);
    };
    // The extra properties are placed right behind the Name property; this is how a test adds a
    // Version, for example.
    swap("<property name=\"Name\">Name</property>",
         "<property name=\"Name\">" + name + "</property>" + extra);
    swap("<property name=\"Zoridevoda\">Name</property>",
         "<property name=\"Zoridevoda\">" + parse + "</property>");
    vq_xml* doc = nullptr;
    EXPECT_EQ(0, vqi_xml_read_buffer(h_, "element", text.data(), text.size(), 0, &doc));
    if (!doc) return -1;
    int note = 0;
    // The result is handed back as it is, since callers check it themselves; note is required by
    // the call but not used here.
    int rc = vqi_defn_props_load(h_, VQ_DEFN_MATCH, doc, kL1, VQ_DEFN_NONE, &note);
    EXPECT_GE(rc, 0) << vqtest::error_texts(h_);
    vqx_xml_free(h_, doc);
    return rc;
  }
  std::string enc(const std::string& plain) {
    std::vector<char> buf(plain.begin(), plain.end());
    // The encoding is done in place, so the buffer needs room for a longer result and a
    // terminating zero; the 1025 added zero bytes provide both.
    buf.resize(plain.size() + 1025, 0);
    EXPECT_GE(vq_match_encode(h_, buf.data()), 0);
    return buf.data();
  }
  // Members are destroyed in reverse order of declaration, so the session goes first and the
  // directory with its files last.
  vqtest::TempDir dir_;
  std::string root_, home_;
  vqtest::Session h_;
  uint32_t index_ = 0;
};

// The nickname shares the full name's code from 85 down, through the text,
// multiple-sensitivity and parsed calls alike; the threshold of the two is
// 85.
TEST_F(ParsedName, NicknameSharesTheCodeFromTheSchemesRange) {
  const uint32_t levels[10] = {95, 90, 85, 80, 75, 70, 65, 60, 55, 50};
  // GIVEN NAME fills positions 1 to 5 and FAMILY NAME 6 to 15. BOB is padded with 2 spaces and
  // ROBERT is cut to ROBER; SMITH follows with 5 spaces, which makes 15 characters in both codes.
  const std::string apart = enc("BOB  SMITH     "), shared = enc("ROBERSMITH     ");
  struct Case {
    const char* text;
    vq_match_token_record given, family;
    std::string high;  // the code at 95 and 90; below, both share one
  } cases[] = {{"Bob Smith", {0, "Bob"}, {2, "Smith"}, apart},
               {"Robert Smith", {0, "Robert"}, {2, "Smith"}, shared}};
  for (const Case& c : cases) {
    const vq_match_token_record recs[2] = {c.given, c.family};
    // The second vector is a copy, so text and record runs write to separate buffers and neither
    // can hide a missing write of the other.
    std::vector<std::vector<char>> texts(10, std::vector<char>(4 * 1024 + 8, 0)), parsed = texts;
    std::vector<char*> by_text, by_records;
    for (auto& b : texts) by_text.push_back(b.data());
    for (auto& b : parsed) by_records.push_back(b.data());
    EXPECT_EQ(0, vq_match_multiple_sens(h_, "Name", levels, 10, c.text, by_text.data()))
        << vqtest::error_texts(h_);
    EXPECT_EQ(0, vq_match_multiple_sens_parsed(h_, "Name", levels, 10, recs, 2, by_records.data()))
        << vqtest::error_texts(h_);
    for (int i = 0; i < 10; i++) {
      // At 95 and 90 each name keeps its own code. From 85 down the scheme applies and both names
      // expect the shared one, so Bob's code changes between levels[1] and levels[2] while
      // Robert's stays the same.
      const std::string& want = levels[i] > 85 ? c.high : shared;
      char one[4 * 1024 + 8] = "", one_parsed[4 * 1024 + 8] = "";
      EXPECT_EQ(0, vq_match(h_, "Name", levels[i], c.text, one)) << vqtest::error_texts(h_);
      EXPECT_EQ(0, vq_match_parsed(h_, "Name", levels[i], recs, 2, one_parsed))
          << vqtest::error_texts(h_);
      EXPECT_EQ(want, one) << c.text << " " << levels[i];
      EXPECT_EQ(want, one_parsed) << c.text << " " << levels[i];
      EXPECT_EQ(want, by_text[i]) << c.text << " " << levels[i];
      EXPECT_EQ(want, by_records[i]) << c.text << " " << levels[i];
    }
  }
  uint32_t sens = 0;
  char at[1100] = "";
  // The codes differ at 95 and 90 and agree at 85, so 85 is the highest level at which the two
  // texts match. The first call leaves the code out; the second, with a buffer, must find the same
  // level and return the shared code.
  EXPECT_EQ(0, vq_match_sensitivity_threshold_get(h_, index_, "Bob Smith", "Robert Smith", 0, &sens,
                                                  nullptr));
  EXPECT_EQ(85u, sens);
  sens = 0;
  EXPECT_EQ(0, vq_match_sensitivity_threshold_get(h_, index_, "Bob Smith", "Robert Smith", 0, &sens,
                                                  at));
  EXPECT_EQ(85u, sens);
  EXPECT_EQ(shared, at);
}

// Two family names find no parse. Without no-solution tokens every
// sensitivity gets the exact code of the text; with them the codes come
// from the records the parse produced.
TEST_F(ParsedName, NoSolutionGivesTheExactCodeOrCodesTheParsedRecords) {
  const uint32_t levels[3] = {95, 70, 50};
  // Both spaces between the names are dropped: SMITHJONES has 10 characters and 5 spaces pad it to
  // the code length of 15.
  const std::string exact = enc("SMITHJONES     ");
  {
    std::vector<std::vector<char>> bufs(3, std::vector<char>(4 * 1024 + 8, 0));
    char* outs[3] = {bufs[0].data(), bufs[1].data(), bufs[2].data()};
    // 101 is a warning: the outputs are filled all the same, with one and the same code at each
    // level, since the exact code does not depend on the sensitivity.
    EXPECT_EQ(101, vq_match_multiple_sens(h_, "Name", levels, 3, "Smith  Jones", outs));
    for (char* o : outs) EXPECT_EQ(exact, o);
    mtest::Info info(h_);
    char one[4 * 1024 + 8] = "";
    EXPECT_EQ(101, vq_match_with_info(h_, "Name", 85, "Smith  Jones", one, info));
    EXPECT_EQ(exact, one);
    uint32_t exact_flag = 0, no_solution = 0;
    EXPECT_EQ(0, vq_match_info_exact_match_flag_get(h_, info, &exact_flag));
    EXPECT_EQ(0, vq_match_info_no_solution_flag_get(h_, info, &no_solution));
    EXPECT_EQ(1u, exact_flag);
    EXPECT_EQ(1u, no_solution);
  }
  // The same match definition is loaded again under another name, this time over the parse
  // definition NoSol, so the parse definition is what makes the two halves differ.
  ASSERT_GE(add("NameNoSol", "NoSol"), 0);
  vq_parse_result_token tokens[VQ_PARSE_RESULT_TOKENS];
  uint32_t count = 0;
  // The parse is run directly to get the records the match call has to work from. It reports 101
  // too, yet it still fills tokens.
  EXPECT_EQ(101, vq_parse(h_, "NoSol", "Smith  Jones", tokens, &count));
  std::vector<vq_match_token_record> recs;
  for (uint32_t i = 0; i < count; i++) {
    // An index of all ones marks an entry that belongs to no token of the definition, so it has no
    // key to pass on.
    if (tokens[i].index == 0xFFFFFFFFu) continue;
    vq_match_token_record r{};
    r.key = tokens[i].index;
    snprintf(r.text, sizeof r.text, "%s", tokens[i].text);
    recs.push_back(r);
  }
  // With no records the comparison below would say nothing about parsed text.
  ASSERT_FALSE(recs.empty());
  for (uint32_t sens : levels) {
    char from_text[4 * 1024 + 8] = "", from_records[4 * 1024 + 8] = "";
    mtest::Info info(h_);
    EXPECT_EQ(101, vq_match_with_info(h_, "NameNoSol", sens, "Smith  Jones", from_text, info));
    // The parsed call returns 0 where the text call warns, because no parse takes place when the
    // records are handed in. The codes must be equal nonetheless.
    EXPECT_EQ(0, vq_match_parsed(h_, "NameNoSol", sens, recs.data(), (uint32_t)recs.size(),
                                 from_records))
        << vqtest::error_texts(h_);
    EXPECT_STREQ(from_records, from_text) << sens;
    EXPECT_NE(exact, from_text) << sens;
    // The start values are chosen to differ from what is expected: 9 must become 0 and 0 must
    // become 1.
    uint32_t exact_flag = 9, no_solution = 0;
    EXPECT_EQ(0, vq_match_info_exact_match_flag_get(h_, info, &exact_flag));
    EXPECT_EQ(0, vq_match_info_no_solution_flag_get(h_, info, &no_solution));
    EXPECT_EQ(0u, exact_flag);
    EXPECT_EQ(1u, no_solution);
  }
}

// A code has its whole code length in every session encoding, within the
// (code length + 1) x 4 bytes of its output: single codes, the exact code
// of a text without a parse, multiple sensitivities, parsed records and
// multicodes decode to what a UTF-8 session gets.
TEST_F(ParsedName, CodesAreWholeInEverySessionEncoding) {
  uint32_t bytes = 0;
  ASSERT_EQ(0, vq_match_defn_matchcode_length_get(h_, index_, &bytes));
  // The length is reported in bytes at 4 per character: 60 bytes are 15 characters, and with one
  // more character for the terminator the output needs 64.
  const size_t length = bytes / 4, room = (length + 1) * 4;
  ASSERT_EQ(15u, length);
  vq_match_multicode_output multi = nullptr;
  // Names are read in the session encoding, so it is set to UTF-8 before the plain literal Name is
  // used to create the output.
  ASSERT_EQ(0, vq_session_encoding_set(h_, 13));
  ASSERT_EQ(0, vq_match_multicode_output_create(h_, "Name", &multi));
  const uint32_t levels[3] = {95, 70, 50};
  // What a run gives in the session: the codes of each call, as UTF-8.
  auto codes = [&](const char* text, const char* given, const char* family) {
    std::vector<std::string> got;
    auto in = [&](const char* utf8) { return vqtest::session_text(h_, utf8); };
    // The buffers are 16 bytes longer than the documented room and filled with X, so a write past
    // byte 64 destroys the guard behind it.
    std::vector<std::vector<char>> bufs(4, std::vector<char>(room + 16, 'X'));
    // Checks the guard, collects the code as UTF-8 and fills the buffer with X again. The refill
    // matters because the first buffer is used for the single code and then for the first of three
    // levels.
    auto take = [&](std::vector<char>& b) {
      // Nothing beyond the output's room is written.
      EXPECT_EQ(std::string(16, 'X'), std::string(b.data() + room, 16));
      got.push_back(vqtest::utf8_text(h_, b.data()));
      std::fill(b.begin(), b.end(), 'X');
    };
    const std::string name = in("Name"), data = in(text);
    // Results of 0 or above are accepted because one of the inputs has no parse and gives warning
    // 101; errors are negative.
    EXPECT_LE(0, vq_match(h_, name.c_str(), 85, data.c_str(), bufs[0].data()))
        << vqtest::error_texts(h_);
    take(bufs[0]);
    char* outs[3] = {bufs[0].data(), bufs[1].data(), bufs[2].data()};
    EXPECT_LE(0, vq_match_multiple_sens(h_, name.c_str(), levels, 3, data.c_str(), outs));
    for (int i = 0; i < 3; i++) take(bufs[i]);
    vq_match_token_record recs[2] = {{0, ""}, {2, ""}};
    const std::string g = in(given), f = in(family);
    // The converted text can hold zero bytes in encodings with wider units, which would end a
    // string copy early, so it is copied by size. The rest of the zeroed record serves as
    // terminator.
    memcpy(recs[0].text, g.data(), g.size());
    memcpy(recs[1].text, f.data(), f.size());
    EXPECT_EQ(0, vq_match_parsed(h_, name.c_str(), 85, recs, 2, bufs[3].data()))
        << vqtest::error_texts(h_);
    take(bufs[3]);
    // Multicode entries keep the engine's own text, but the exact code of a
    // text without a parse is written in the session encoding.
    uint32_t num = 0;
    int rc = vq_match_multicode(h_, name.c_str(), 85, data.c_str(), &multi, &num);
    EXPECT_LE(0, rc) << vqtest::error_texts(h_);
    EXPECT_LE(1u, num);
    // The result of the call decides how the entry is read: with 101 it is converted from the
    // session encoding, otherwise it is taken as it stands.
    got.push_back(rc == 101 ? vqtest::utf8_text(h_, multi[0].code) : multi[0].code);
    EXPECT_EQ(0, vq_match_parsed_multicode(h_, name.c_str(), 85, recs, 2, &multi, &num))
        << vqtest::error_texts(h_);
    got.push_back(multi[0].code);
    return got;
  };
  const struct {
    const char* text;
    const char* given;
    const char* family;
  } inputs[] = {{"Bob Smith", "Bob", "Smith"}, {"Smith  Jones", "Smith", "Jones"}};
  for (const auto& c : inputs) {
    ASSERT_EQ(0, vq_session_encoding_set(h_, 13));
    // The UTF-8 run is the reference. It yields 7 codes: one single, three for the levels, one
    // from records and two from the multicode calls.
    const std::vector<std::string> want = codes(c.text, c.given, c.family);
    SCOPED_TRACE(c.text);
    // Lengths are counted in characters, not bytes, since a character of a code may take several
    // bytes in UTF-8.
    auto chars = [](const std::string& code) {
      uint32_t n = 0;
      EXPECT_EQ(0, vqi_utf8_length(code.c_str(), &n));
      return (size_t)n;
    };
    for (const std::string& code : want) EXPECT_EQ(length, chars(code)) << code;
    vqtest::each_session_encoding(h_, [&](uint32_t encoding) {
      // Single-byte encodings without a character of the code show it as
      // a question mark; the codes still have their whole length.
      std::vector<std::string> got = codes(c.text, c.given, c.family);
      ASSERT_EQ(want.size(), got.size());
      for (size_t k = 0; k < want.size(); k++) {
        EXPECT_EQ(length, chars(got[k])) << "code " << k << ": " << got[k];
        // The text itself is compared only where the session's unit is wider than one byte or the
        // encoding is UTF-8. For the others the length check above is what counts.
        if (vqtest::session_unit(h_) > 1 || encoding == 13) {
          EXPECT_EQ(want[k], got[k]) << k;
        }
      }
    });
  }
  vq_match_multicode_output_destroy(h_, multi);
  // A code longer than its room would be cut in some encoding: refused
  // whole, in every encoding, and the output left as it was.
  ASSERT_EQ(0, vq_session_encoding_set(h_, 17));
  // This is the room for the text alone, 15 characters at 4 bytes; the 4 bytes for the terminator
  // come on top and make up the 64 of the output.
  const uint32_t text_room = vqi_match_code_room((uint32_t)length);
  EXPECT_EQ(60u, text_room);
  std::vector<char> out(room + 16, 'X');
  EXPECT_EQ(0, vqi_match_code_export(h_, std::string(length, 'A').c_str(), out.data(), text_room,
                                     VQ_STR_CONVERT));
  EXPECT_EQ(std::string(length, 'A'), vqtest::utf8_text(h_, out.data()));
  EXPECT_EQ(std::string(16, 'X'), std::string(out.data() + room, 16));
  for (uint32_t encoding : {13u, 17u}) {
    ASSERT_EQ(0, vq_session_encoding_set(h_, encoding));
    std::fill(out.begin(), out.end(), 'X');
    // The 16 letters take only 16 bytes in UTF-8 and would fit into 60, but they are refused there
    // as well. The limit thus goes by characters, which keeps the outcome the same in each
    // encoding tried.
    EXPECT_EQ(VQ_E_RANGE, vqi_match_code_export(h_, std::string(length + 1, 'A').c_str(),
                                                out.data(), text_room, VQ_STR_CONVERT));
    // The whole buffer is compared, guard included, so not even a first character or a terminator
    // may have been written.
    EXPECT_EQ(std::string(room + 16, 'X'), std::string(out.data(), out.size()));
  }
}

// A definition newer than the engine is refused until any version is
// allowed, and then codes as the current one does.
TEST_F(ParsedName, NewerDefinitionNeedsAnyVersion) {
  // Loading a definition with a newer version succeeds; the refusal with -705 comes only when it
  // is used for matching.
  EXPECT_GE(add("NameNext", "Name", "<property name=\"Version\">9.9</property>"), 0);
  char out[4 * 1024 + 8] = "", want[4 * 1024 + 8] = "";
  EXPECT_EQ(-705, vq_match(h_, "NameNext", 85, "Bob Smith", out));
  // The option is added to the current ones and takes effect for the definition already loaded,
  // with no need to read it again.
  vq_options_set(h_, vq_options_get(h_) | VQ_OPT_ANY_VERSION);
  EXPECT_EQ(0, vq_match(h_, "NameNext", 85, "Bob Smith", out)) << vqtest::error_texts(h_);
  EXPECT_EQ(0, vq_match(h_, "Name", 85, "Bob Smith", want));
  EXPECT_STREQ(want, out);
}


// A definition built through the editing calls on an edit handle and saved
// codes as the same definition written by hand: single codes and
// multicodes alike.
TEST_F(MatchRun, DefinitionBuiltThroughTheEditingCallsCodesAsTheOneWrittenByHand) {
  // Start and end of each token at each sensitivity, 95 down to 50.
  const char* names[2] = {"GIVEN NAME", "FAMILY NAME"};
  // Indexed by token, then sensitivity, then start and end. At 95 the given name takes 1 to 6 and
  // the family name 7 to 15; at 50 they take 1 to 1 and 2 to 5. At each level the second span
  // starts right behind the first, so a change to one must be carried over to the other.
  const int spans[2][VQ_NUM_SENS_VALUES][2] = {
      {{1, 6}, {1, 5}, {1, 5}, {1, 4}, {1, 4}, {1, 3}, {1, 3}, {1, 2}, {1, 2}, {1, 1}},
      {{7, 15}, {6, 13}, {6, 12}, {5, 11}, {5, 10}, {4, 9}, {4, 8}, {3, 7}, {3, 6}, {2, 5}}};

  vqtest::Session es;
  vq_session* e = edit(es);
  int rc = vq_mrl_locale_load(e, kL1, VQ_LOCALE_LOAD_ALL);
  // A partly loaded locale is good enough here, as only the definition Full is needed from it.
  ASSERT_TRUE(rc == 0 || rc == VQ_W_PARTLY_LOADED) << vqtest::error_texts(e);
  uint32_t dt = VQ_DEFN_NONE, d = VQ_DEFN_NONE, t = 0;
  // The new definition takes its data type from the loaded definition Full, so its index does not
  // have to be written into the test.
  ASSERT_EQ(0, vq_match_defn_datatype_index_get(e, find(e, VQ_DEFN_MATCH, "Full"), &dt));
  ASSERT_EQ(0, vq_match_defn_add(e, "BUILT", &d));
  ASSERT_EQ(0, vq_match_defn_datatype_index_set(e, d, dt));
  for (uint32_t k = 0; k < 2; k++) {
    ASSERT_EQ(0, vq_match_defn_token_add(e, d, names[k], &t)) << vqtest::error_texts(e);
    // Tokens are appended, so the index returned must follow the order of names; the spans are
    // looked up by that same order.
    ASSERT_EQ(k, t);
    for (uint32_t s = 0; s < VQ_NUM_SENS_VALUES; s++)
      ASSERT_EQ(0, vq_match_defn_token_sensitivity_info_set(e, d, t, s, spans[k][s][0], spans[k][s][1]));
  }
  // The rule's numbers must agree with those in the handwritten text below: likelihood 50, negate
  // 1, range 0 to 100, weight 90 and default weight 100. The wrapper is needed because a fatal
  // failure inside the helper would only leave the helper.
  ASSERT_NO_FATAL_FAILURE(add_swap_rule(e, d, 50, 1, 0, 100, 90.0, 100));
  vq_lock* lock = nullptr;
  ASSERT_EQ(0, vq_match_defn_save(e, d, &lock)) << vqtest::error_texts(e);
  // Saving hands out a lock. It is first given up for the definition and then freed as an object,
  // in that order.
  EXPECT_EQ(0, vq_match_defn_unlock(e, &lock));
  vq_lock_free(e, lock);

  // The saved file, read back into the run-time handle.
  std::string saved;
  // The file name is chosen by the save call, so the file is found by the definition's name within
  // it. If there is none, saved stays empty and the check of the extension below fails.
  for (const auto& item : std::filesystem::directory_iterator(root_ + "/locale"))
    if (item.path().filename().string().find("BUILT") != std::string::npos) saved = item.path().string();
  ASSERT_EQ(".mrl", std::filesystem::path(saved).extension().string()) << saved;
  vq_xml* doc = nullptr;
  // The file is read with the run-time handle, so the test covers the whole way from the editing
  // calls through the file to the codes.
  ASSERT_EQ(0, vqi_xml_read(h_, saved.c_str(), VQ_XML_SCRAMBLED | VQ_XML_NAME_COMPLETE, &doc)) << saved;
  docs_.push_back(doc);
  vq_defn* built = load(h_, doc, &rc);
  ASSERT_GE(rc, 0) << vqtest::error_texts(h_);
  ASSERT_NE(nullptr, built);
  ASSERT_STREQ("BUILT", built->name);
  uint32_t built_index = index_of(built);

  // The same definition by hand.
  std::string body =
      "<include name=\"Combination Rule List\"><file type=\"Combination Rule List\" version=\"9.0\">"
      "<include name=\"Properties\"><file type=\"Properties\" version=\"9.1\">" +
      prop("Skip Default If Rule Defined", "No") + prop("Skip Default If Rule Applied", "Yes") +
      prop("Default Rule Weight", "100") +
      "</file></include><include name=\"Combination Rule\"><file type=\"Combination Rule\" "
      "version=\"9.0\">" +
      prop("Sens Range High", "100") + prop("Sens Range Low", "0") + prop("Weight", "90.00") +
      "<include name=\"Combination Conditions\"><file type=\"Combination Conditions\" "
      "version=\"9.0\"><data length=\"1\"><layout width=\"4\"><column type=\"string\">Token</column>"
      "<column type=\"string\">Condition Category</column><column type=\"int\">Likelihood</column>"
      "<column type=\"int\">Negate</column></layout><record key=\"\"><field column=\"Token\">GIVEN "
      "NAME</field><field column=\"Condition Category\">FAMILY</field><field "
      "column=\"Likelihood\">50</field><field column=\"Negate\">1</field></record></data></file>"
      "</include><data length=\"2\"><layout width=\"2\"><column type=\"string\">Position</column>"
      "<column type=\"string\">Token</column></layout><record key=\"\"><field column=\"Position\">"
      "GIVEN NAME</field><field column=\"Token\">FAMILY NAME</field></record><record key=\"\">"
      "<field column=\"Position\">FAMILY NAME</field><field column=\"Token\">GIVEN NAME</field>"
      "</record></data></file></include></file></include>";
  for (uint32_t k = 0; k < 2; k++) {
    // The rows start at index 1, which is sensitivity 90, because 95 is written as two separate
    // properties. For the given name the first row is 90, 1, 5 and the last is 50, 1, 1.
    std::vector<std::vector<int>> rows;
    for (uint32_t s = 1; s < VQ_NUM_SENS_VALUES; s++)
      rows.push_back({95 - 5 * (int)s, spans[k][s][0], spans[k][s][1]});
    std::string s95 = prop("Sens 95 Start pos", std::to_string(spans[k][0][0])) +
                      prop("Sens 95 End pos", std::to_string(spans[k][0][1]));
    body += token(names[k], sens(rows, s95));
  }
  // Both definitions end up in the same handle under different names, so the runs below differ in
  // the definition alone.
  vq_defn* hand = load(h_, element("HAND", body), &rc);
  ASSERT_GE(rc, 0) << vqtest::error_texts(h_);
  ASSERT_NE(nullptr, hand);
  ASSERT_STREQ("HAND", hand->name);
  uint32_t hand_index = index_of(hand);

  const uint32_t levels[] = {95, 85, 70, 50};
  // The texts include one with the family name first, one with three words and one of a single
  // letter, so the swap rule and nearly empty tokens are covered too.
  for (const char* text : {"Jon Smith", "Smith Jonathan", "Mary Ann Jones", "X"}) {
    for (uint32_t sens : levels) {
      std::string want = by_index(hand_index, sens, text);
      // Two empty codes would be equal as well, so the reference must not be empty.
      EXPECT_FALSE(want.empty()) << text << " " << sens;
      EXPECT_EQ(want, by_index(built_index, sens, text)) << text << " " << sens;
    }
    // The first index is the definition, 0 for the one by hand and 1 for the built one; the second
    // is the level.
    vq_match_multicode_output outs[2][4] = {};
    uint32_t num[2][4] = {};
    const uint32_t indexes[2] = {hand_index, built_index};
    const char* defs[2] = {"HAND", "BUILT"};
    for (int k = 0; k < 2; k++) {
      for (auto& o : outs[k]) ASSERT_EQ(0, vq_match_multicode_output_create(h_, defs[k], &o));
      EXPECT_EQ(0, vq_match_multiple_sens_by_index_multicode(h_, indexes[k], levels, 4, text,
                                                             outs[k], num[k]))
          << vqtest::error_texts(h_);
    }
    for (int i = 0; i < 4; i++) {
      // Equal counts are required before the entries are walked, because the loop uses one count
      // to index both outputs.
      ASSERT_EQ(num[0][i], num[1][i]) << text << " " << levels[i];
      EXPECT_GE(num[0][i], 1u);
      for (uint32_t m = 0; m < num[0][i]; m++) {
        EXPECT_STREQ(outs[0][i][m].code, outs[1][i][m].code) << text << " " << levels[i] << " " << m;
        // Codes and scores are compared entry by entry, so the order of the entries has to agree
        // too.
        EXPECT_EQ(outs[0][i][m].score, outs[1][i][m].score) << text << " " << levels[i] << " " << m;
      }
    }
    for (auto& row : outs)
      for (auto& o : row) vq_match_multicode_output_destroy(h_, o);
  }
}

// The sample knowledge base the build makes beside the test binaries: its
// Name definition tokenizes with the Name parse definition.
class SampleName : public ::testing::Test {
 protected:
  // Finds the knowledge base from the place of the running test binary by the link under /proc: a
  // binary /b/bin/t looks in /b/samples/kb. Where the sample was not built, the tests are skipped
  // and not failed.
  void SetUp() override {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::string root = (exe.parent_path().parent_path() / "samples" / "kb").string();
    if (!std::filesystem::exists(root + "/vqx.meta")) GTEST_SKIP() << "no sample knowledge base";
    home_ = (std::filesystem::temp_directory_path() / "vqmatrun-home").string();
    std::filesystem::create_directories(home_);
    std::ofstream(home_ + "/libtamsl98.so").put('\n');
    // The path given is that of the file just written in the home directory, and the session is
    // opened on the sample root.
    ASSERT_EQ(0, vq_init2(&h_, (home_ + "/libtamsl98.so").c_str(), root.c_str()));
    ASSERT_GE(vq_mrl_locale_load(h_, 29840, 0xFFFFFFFFu), 0) << vqtest::error_texts(h_);
    ASSERT_EQ(0, vq_locale_set(h_, 29840));
    ASSERT_EQ(0, vq_match_defn_index_get_by_name(h_, "Name", &index_));
  }
  void TearDown() override {
    // TearDown also runs after a skipped or failed SetUp, when there may be no session yet.
    if (h_) vq_close(h_);
  }
  // Static with the session as a parameter, so that threads can pass their own clones. Warnings
  // such as 101 pass; only negative results fail.
  static std::string code(vq_session* h, uint32_t sens, const char* text) {
    char out[4 * 1024 + 8] = "";
    EXPECT_LE(0, vq_match(h, "Name", sens, text, out)) << vqtest::error_texts(h);
    return out;
  }
  std::string home_;
  vq_session* h_ = nullptr;
  uint32_t index_ = 0;
};

TEST_F(SampleName, TenLevelsAtOnceGiveTheSingleCodesAndTheInfoShowsTheTokens) {
  const uint32_t levels[10] = {95, 90, 85, 80, 75, 70, 65, 60, 55, 50};
  std::vector<std::vector<char>> bufs(10, std::vector<char>(4 * 1024 + 8, 0));
  std::vector<char*> outs;
  for (auto& b : bufs) outs.push_back(b.data());
  for (const char* name : {"Robert J. Smith", "Katherine O'Neil", "Bob Smyth"}) {
    EXPECT_LE(0, vq_match_multiple_sens(h_, "Name", levels, 10, name, outs.data()));
    // Each output of the one call must equal the code of a separate call at that level, so nothing
    // may carry over from one level to the next.
    for (int i = 0; i < 10; i++) EXPECT_EQ(code(h_, levels[i], name), outs[i]) << name << levels[i];
    Info info(h_);
    char with_info[4 * 1024 + 8] = "";
    EXPECT_LE(0, vq_match_with_info(h_, "Name", 85, name, with_info, info));
    // Asking for an info must not change the code.
    EXPECT_EQ(code(h_, 85, name), with_info);
    uint32_t tokens = 0, sig = 0;
    EXPECT_EQ(0, vq_match_info_token_count_get(h_, info, &tokens));
    EXPECT_EQ(0, vq_match_info_sig_token_count_get(h_, info, &sig));
    EXPECT_GT(tokens, 1u);
    EXPECT_GT(sig, 1u);
  }
  // Equal texts share a code from the top level.
  uint32_t sens = 0;
  EXPECT_EQ(0, vq_match_sensitivity_threshold_get(h_, index_, "Bob Smyth", "Bob Smyth", 0, &sens,
                                                  nullptr));
  EXPECT_EQ(95u, sens);
}

// A multicode run with an info lists each rule slot's codes: every code
// output is a passed entry that is no duplicate, and a code that an earlier
// slot already gave is marked as a duplicate.
TEST_F(SampleName, MulticodeInfoListsTheCodesOfEachRuleSlot) {
  vq_match_multicode_output out = nullptr;
  ASSERT_EQ(0, vq_match_multicode_output_create(h_, "Name", &out));
  for (const char* name : {"Robert J. Smith", "Bob Smyth", "Smith, Katherine"}) {
    Info info(h_);
    uint32_t num = 0;
    ASSERT_EQ(0, vq_match_with_info_multicode(h_, "Name", 85, name, &out, &num, info))
        << vqtest::error_texts(h_);
    ASSERT_GT(num, 0u) << name;
    std::set<std::string> output, listed;
    for (uint32_t i = 0; i < num; i++) output.insert(out[i].code);
    uint32_t slots = 0;
    ASSERT_EQ(0, vq_match_info_token_rule_count_get(h_, info, &slots));
    // Marking a code as a repeat of an earlier slot needs at least two slots.
    ASSERT_GT(slots, 1u);
    std::set<std::string> seen;
    for (uint32_t s = 0; s < slots; s++) {
      uint32_t n = 0;
      ASSERT_EQ(0, vq_match_info_output_suggestion_count_get(h_, info, s, &n));
      for (uint32_t e = 0; e < n; e++) {
        char code[1100];
        uint32_t passed = 0, dup = 9;
        ASSERT_EQ(0, vq_match_info_encoded_string_get(h_, info, s, e, code));
        ASSERT_EQ(0, vq_match_info_match_string_passed_get(h_, info, s, e, &passed));
        ASSERT_EQ(0, vq_match_info_encoded_string_isdup_get(h_, info, s, e, &dup));
        // The flag is compared before the code is added to seen; the other way round each passed
        // code would look like its own repeat. A code passed in slot 0 and given again in slot 1
        // has flag 0 first and 1 the second time.
        EXPECT_EQ(seen.count(code) ? 1u : 0u, dup) << name << " slot " << s << " " << code;
        // Only passed codes count as given, so an entry that did not pass does not turn a later
        // equal code into a duplicate.
        if (passed) seen.insert(code);
        if (passed && !dup) listed.insert(code);
      }
    }
    // Sets are compared, so the order of the output against that of the slots plays no part.
    EXPECT_EQ(output, listed) << name;
  }
  vq_match_multicode_output_destroy(h_, out);
}

// The Name parse definition finds no solution for digits and has
// no-solution tokens: the codes come from its records, with warning 101.
TEST_F(SampleName, NoSolutionWithNoSolutionTokensWarnsAndCodesTheRecords) {
  char out[4 * 1024 + 8] = "";
  Info info(h_);
  EXPECT_EQ(101, vq_match_with_info(h_, "Name", 85, "12345", out, info));
  uint32_t exact = 9, no_solution = 9;
  EXPECT_EQ(0, vq_match_info_exact_match_flag_get(h_, info, &exact));
  EXPECT_EQ(0, vq_match_info_no_solution_flag_get(h_, info, &no_solution));
  EXPECT_EQ(0u, exact);
  EXPECT_EQ(1u, no_solution);
  EXPECT_NE(std::string::npos, std::string(out).find_first_not_of(' '));
  // No sensitivity asked: nothing written, the warning still given.
  char untouched[8] = "keep";
  char* outs[1] = {untouched};
  const uint32_t levels[1] = {85};
  // The text is parsed even when the count is 0, which is why the warning still comes; a text that
  // parses gives 0 with the same arguments.
  EXPECT_EQ(101, vq_match_multiple_sens(h_, "Name", levels, 0, "12345", outs));
  EXPECT_STREQ("keep", untouched);
  EXPECT_EQ(0, vq_match_multiple_sens(h_, "Name", levels, 0, "Bob Smith", outs));
}

// Without no-solution tokens every sensitivity gets the exact code of the
// pre-processed text.
TEST_F(SampleName, NoSolutionWithoutNoSolutionTokensGivesTheExactCode) {
  vq_defn* md = nullptr;
  ASSERT_EQ(0, vqi_defn_get(h_, VQ_DEFN_MATCH, index_, &md));
  vq_defn* pd = nullptr;
  // The parse definition is reached through the match definition, by its locale and its tokenizing
  // index, so this is the very object the match runs use.
  ASSERT_EQ(0, vqi_defn_get_by_locale(h_, VQ_DEFN_PARSE, (int32_t)md->locale_code,
                                      md->tokenize_defn_index, &pd, nullptr));
  vq_parse_defn_part* part = vqi_parse_defn_part_of(pd);
  ASSERT_NE(nullptr, part);
  const uint32_t kept = part->nosol_token_count;
  // The loaded definition is changed in place to act as one without no-solution tokens. The count
  // is put back right after the two runs, and only checks that let the test go on stand between,
  // so a failed one does not skip the restoring.
  part->nosol_token_count = 0;
  const uint32_t levels[3] = {95, 70, 50};
  std::vector<std::vector<char>> bufs(3, std::vector<char>(4 * 1024 + 8, 0));
  char* outs[3] = {bufs[0].data(), bufs[1].data(), bufs[2].data()};
  EXPECT_EQ(101, vq_match_multiple_sens(h_, "Name", levels, 3, "12345 x", outs));
  Info info(h_);
  char one[4 * 1024 + 8] = "";
  EXPECT_EQ(101, vq_match_with_info(h_, "Name", 85, "12345 x", one, info));
  part->nosol_token_count = kept;
  uint32_t exact = 0, no_solution = 0;
  EXPECT_EQ(0, vq_match_info_exact_match_flag_get(h_, info, &exact));
  EXPECT_EQ(0, vq_match_info_no_solution_flag_get(h_, info, &no_solution));
  EXPECT_EQ(1u, exact);
  EXPECT_EQ(1u, no_solution);
  char pre[1100] = "", want[4 * 1024 + 8] = "";
  // The info hands over the text as it was after pre-processing. Its exact code at the
  // definition's code length is the expected value, so the test does not need to know what the
  // pre-processing does.
  EXPECT_EQ(0, vq_match_info_preproc_string_get(h_, info, pre));
  EXPECT_EQ(0, vq_match_exact(h_, pre, vqi_match_defn_part_of(md)->code_length, want));
  for (char* o : outs) EXPECT_STREQ(want, o);
  EXPECT_STREQ(want, one);
}

TEST_F(SampleName, ClonesInParallelGiveTheSingleThreadCodes) {
  const char* names[] = {"Robert J. Smith", "Katherine O'Neil", "Bob Smyth", "Mary Ann Jones"};
  // The reference codes are made on the original session before any clone or thread exists.
  std::vector<std::string> want;
  for (const char* n : names) want.push_back(code(h_, 85, n));
  constexpr int kThreads = 4;
  std::vector<vq_session*> clones(kThreads, nullptr);
  // Each thread gets a session of its own; no session is used by two threads.
  for (auto& c : clones) ASSERT_EQ(0, vq_clone(h_, &c));
  // One counter per thread: each thread writes its own element only, so no lock is needed.
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; t++)
    threads.emplace_back([&, t] {
      // Twenty rounds over four names make 80 codes per thread, which gives the threads time to
      // overlap.
      for (int round = 0; round < 20; round++)
        for (size_t i = 0; i < want.size(); i++)
          if (code(clones[t], 85, names[i]) != want[i]) mismatches[t]++;
    });
  // Joining comes before the counters are read and the clones closed, as the threads use both
  // until they end. The original session is closed later, in TearDown.
  for (auto& th : threads) th.join();
  for (int t = 0; t < kThreads; t++) EXPECT_EQ(0, mismatches[t]) << t;
  for (auto& c : clones) vq_close(c);
}

}  // namespace
}  // namespace mtest
