// The standardization definition family's own calls: the case settings of
// a definition with their checks and version raises, the own-case rule of
// tokens and the target-case check of a token's case definition, trim,
// the transformation regex libraries of a token, a definition built through
// the calls surviving save and reload, and the metadata-item calls between
// two knowledge bases.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "parse_fixture.h"
#include "tamsel.h"
#include "vq_test_env.h"
#include "vqi_defn.h"
#include "vqi_library.h"
#include "vqi_stdzn.h"
#include "vqi_xml.h"
#include "vqi_zmei.h"

namespace {

constexpr int32_t kL1 = 800000;
// Stands for "no index": the index variables below mostly start at it, and the calls give it back
// where no case definition is set.
constexpr uint32_t kNone = 0xFFFFFFFFu;


// gtest makes a new fixture object per test, so definitions, target cases and versions changed in
// one test do not reach the next.
class StdznDefnKb : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = vqtest::make_root(dir_);
    // The file lies under the directory that editor() names in VQEXEC_HOME, so it is written
    // before the first session is opened.
    dir_.write("bin/libtamsl98.so", "");
    ptest::install_defnx_kb(dir_, root_);
    editor(e_, root_);
    upper_ = case_index(e_, "Upper Names");
    lower_ = case_index(e_, "Lower Names");
    // A fatal failure here makes gtest skip the test body, so no test runs with kNone as one of
    // its case definitions. TearDown still runs.
    ASSERT_NE(kNone, upper_);
    ASSERT_NE(kNone, lower_);
  }
  void TearDown() override {
    // Target cases given to case definitions by a test are taken back.
    for (vq_defn* d : targeted_) {
      free(d->part);
      d->part = nullptr;
    }
  }

  // Opens any session of these tests: e_, the fresh reader of the same root, and the one on a
  // second root. A failed ASSERT returns from this helper only, so the caller goes on.
  void editor(vqtest::Session& s, const std::string& root) {
    // The guard is a local object, so it lives through all three session calls below.
    vqtest::EnvGuard exec("VQEXEC_HOME", dir_.path().c_str());
    ASSERT_EQ(0, vq_init_edit_mode(s.out(), root.c_str()));
    ASSERT_EQ(0, vq_session_encoding_set(s, 13));
    // A locale that loads only in part is good enough here; any other nonzero code fails with the
    // session's error texts.
    int rc = vq_mrl_locale_load(s, kL1, 0xFFFFFFFFu);
    ASSERT_TRUE(rc == 0 || rc == VQ_W_PARTLY_LOADED) << rc << " " << vqtest::error_texts(s);
  }

  // A failed lookup becomes kNone, so callers have a single value to test.
  static uint32_t case_index(vq_session* h, const char* name) {
    uint32_t i = kNone;
    return vq_nonsurfaced_case_defn_index_get_by_name(h, name, &i) == 0 ? i : kNone;
  }
  // Case definitions keep their target case as the first field of their
  // type part.
  void target_set(uint32_t index, uint32_t target) {
    ASSERT_EQ(0, vq_case_defn_target_case_set(e_, index, target));
  }
  std::string version(uint32_t index) {
    vq_defn* d = nullptr;
    // The definition is looked up on each call, so the text is the version as it stands now, also
    // after a test has written to it directly. The "?" of a failed lookup matches no version
    // literal the tests expect.
    return vqi_defn_get(e_, VQ_DEFN_STANDARDIZATION, index, &d) == 0 ? d->version : "?";
  }
  // A definition of the data type Name tokenized by the parse definition
  // Name, with the tokens GIVEN NAME and FAMILY NAME.
  uint32_t build(const char* name) {
    // gtest's ASSERT macros need a function returning void; this one returns the index, so it uses
    // EXPECT and runs on after a failure.
    uint32_t i = kNone, parse = kNone, dt = kNone, t = kNone;
    EXPECT_EQ(0, vq_nonsurfaced_parse_defn_index_get_by_name(e_, "Name", &parse));
    // The data type is taken from the parse definition itself, so the two set on the new
    // definition agree.
    EXPECT_EQ(0, vq_parse_defn_datatype_index_get(e_, parse, &dt));
    EXPECT_EQ(0, vq_stdzn_defn_add(e_, name, &i)) << vqtest::error_texts(e_);
    EXPECT_EQ(0, vq_stdzn_defn_datatype_index_set(e_, i, dt));
    EXPECT_EQ(0, vq_stdzn_defn_parse_defn_index_set(e_, i, parse));
    // The order of the adds fixes the token numbers the tests use: GIVEN NAME is token 0 and
    // FAMILY NAME is token 1. The parse definition numbers its tokens on its own.
    EXPECT_EQ(0, vq_stdzn_defn_token_add(e_, i, "GIVEN NAME", &t)) << vqtest::error_texts(e_);
    EXPECT_EQ(0, vq_stdzn_defn_token_add(e_, i, "FAMILY NAME", &t)) << vqtest::error_texts(e_);
    EXPECT_EQ(0, vq_stdzn_defn_surface_flag_set(e_, i, 1));
    EXPECT_EQ(0, vq_stdzn_defn_valid_set(e_, i, 1));
    return i;
  }

  // Members are destroyed in reverse order, so the directory, declared first, outlives the session
  // e_ that works on files in it.
  vqtest::TempDir dir_;
  std::string root_;
  vqtest::Session e_;
  // Indexes as e_ numbers them, looked up once in SetUp.
  uint32_t upper_ = kNone, lower_ = kNone;
  std::vector<vq_defn*> targeted_;
};

TEST_F(StdznDefnKb, CaseSettingsOfTheDefinition) {
  uint32_t i = build("Built");
  // No getter in this test is expected to give 9, so an output that was never written shows up as
  // a failure.
  uint32_t v = 9;
  char name[324];
  // A new definition: Upper, no case definition, post case None, none.
  ASSERT_EQ(0, vq_stdzn_defn_case_get(e_, i, &v));
  EXPECT_EQ(1u, v);
  ASSERT_EQ(0, vq_stdzn_defn_case_defn_index_get(e_, i, &v));
  EXPECT_EQ(kNone, v);
  ASSERT_EQ(0, vq_stdzn_defn_post_case_get(e_, i, &v));
  EXPECT_EQ(0u, v);
  ASSERT_EQ(0, vq_stdzn_defn_post_case_defn_index_get(e_, i, &v));
  EXPECT_EQ(kNone, v);
  // Having no case definition is no error for the name getter: it returns 0 and writes an empty
  // text.
  ASSERT_EQ(0, vq_stdzn_defn_case_defn_name_get(e_, i, name));
  EXPECT_EQ("", std::string(name));

  std::string before = version(i);
  // The definition's two case settings stop short of 4, a value that a token's own case does
  // accept.
  EXPECT_EQ(VQ_E_ARG, vq_stdzn_defn_case_set(e_, i, 4));
  EXPECT_EQ(VQ_E_ARG, vq_stdzn_defn_post_case_set(e_, i, 4));
  ASSERT_EQ(0, vq_stdzn_defn_case_set(e_, i, 2));
  EXPECT_EQ(before, version(i));  // the case does not raise the version
  // Any target case is taken for the definition's case definition.
  target_set(upper_, 1);
  // The definition's case is 2 and the target case of upper_ is 1, yet the call succeeds: the
  // match is demanded of tokens only.
  ASSERT_EQ(0, vq_stdzn_defn_case_defn_index_set(e_, i, upper_));
  ASSERT_EQ(0, vq_stdzn_defn_case_defn_name_get(e_, i, name));
  EXPECT_EQ("Upper Names", std::string(name));
  // No case definition has index 77. The refused call must leave the stored index alone, which the
  // next read shows.
  EXPECT_EQ(VQ_E_RANGE, vq_stdzn_defn_case_defn_index_set(e_, i, 77));
  ASSERT_EQ(0, vq_stdzn_defn_case_defn_index_get(e_, i, &v));
  EXPECT_EQ(upper_, v);
  // Of the two post-case settings only the post case moves the version: it is unchanged after this
  // call and "9.0" after the post case is set to 3.
  ASSERT_EQ(0, vq_stdzn_defn_post_case_defn_index_set(e_, i, lower_));
  EXPECT_EQ(before, version(i));
  ASSERT_EQ(0, vq_stdzn_defn_post_case_defn_name_get(e_, i, name));
  EXPECT_EQ("Lower Names", std::string(name));
  ASSERT_EQ(0, vq_stdzn_defn_post_case_set(e_, i, 3));
  EXPECT_EQ("9.0", version(i));
  ASSERT_EQ(0, vq_stdzn_defn_post_case_get(e_, i, &v));
  EXPECT_EQ(3u, v);
}

// A token follows the definition's case until it has its own; its case
// definition must have the token's case as its target case.
TEST_F(StdznDefnKb, TokenCaseRules) {
  uint32_t i = build("Built");
  uint32_t v = 9;
  vq_defn* d = nullptr;
  ASSERT_EQ(0, vqi_defn_get(e_, VQ_DEFN_STANDARDIZATION, i, &d));
  // Tokens made by build() have a case of their own, so the flag is cleared directly in the
  // token's type part. Token 0 then reads the definition's 3, and further down the definition's
  // upper_ as well.
  vqi_stdzn_token_part(&d->tokens.items[0])->own_case = 0;  // a token that follows
  ASSERT_EQ(0, vq_stdzn_defn_case_set(e_, i, 3));
  ASSERT_EQ(0, vq_stdzn_defn_token_case_get(e_, i, 0, &v));
  EXPECT_EQ(3u, v);
  ASSERT_EQ(0, vq_stdzn_defn_case_defn_index_set(e_, i, upper_));
  ASSERT_EQ(0, vq_stdzn_defn_token_case_defn_index_get(e_, i, 0, &v));
  EXPECT_EQ(upper_, v);
  // Its own case: the definition's case no longer counts; 4 is stored.
  ASSERT_EQ(0, vq_stdzn_defn_token_case_set(e_, i, 0, 1));
  ASSERT_EQ(0, vq_stdzn_defn_token_case_get(e_, i, 0, &v));
  EXPECT_EQ(1u, v);
  ASSERT_EQ(0, vq_stdzn_defn_token_case_defn_index_get(e_, i, 0, &v));
  EXPECT_EQ(kNone, v);
  ASSERT_EQ(0, vq_stdzn_defn_token_case_set(e_, i, 1, 4));
  ASSERT_EQ(0, vq_stdzn_defn_token_case_get(e_, i, 1, &v));
  EXPECT_EQ(4u, v);
  // The definition has only tokens 0 and 1, so token 5 is out of range.
  EXPECT_EQ(VQ_E_RANGE, vq_stdzn_defn_token_case_get(e_, i, 5, &v));

  // Token 0 has case 1 by now. With targets 1 and 2, upper_ fits it and lower_ does not, so the
  // next calls show one refusal and one success.
  target_set(upper_, 1);
  target_set(lower_, 2);
  EXPECT_EQ(VQ_E_ARG, vq_stdzn_defn_token_case_defn_index_set(e_, i, 0, lower_));
  // The refused index must not have been stored.
  ASSERT_EQ(0, vq_stdzn_defn_token_case_defn_index_get(e_, i, 0, &v));
  EXPECT_EQ(kNone, v);
  ASSERT_EQ(0, vq_stdzn_defn_token_case_defn_index_set(e_, i, 0, upper_));
  ASSERT_EQ(0, vq_stdzn_defn_token_case_defn_index_get(e_, i, 0, &v));
  EXPECT_EQ(upper_, v);
  EXPECT_EQ(VQ_E_RANGE, vq_stdzn_defn_token_case_defn_index_set(e_, i, 0, 77));
  // kNone names no case definition and so has no target case to match; it is accepted although
  // token 1 has case 4.
  ASSERT_EQ(0, vq_stdzn_defn_token_case_defn_index_set(e_, i, 1, kNone));
  // Changing the token's case keeps its case definition.
  ASSERT_EQ(0, vq_stdzn_defn_token_case_set(e_, i, 0, 2));
  ASSERT_EQ(0, vq_stdzn_defn_token_case_defn_index_get(e_, i, 0, &v));
  EXPECT_EQ(upper_, v);

  // Trim is on for a newly added token. Turning it off is stored but does not raise the version.
  ASSERT_EQ(0, vq_stdzn_defn_token_trim_get(e_, i, 0, &v));
  EXPECT_EQ(1u, v);
  std::string before = version(i);
  ASSERT_EQ(0, vq_stdzn_defn_token_trim_set(e_, i, 0, 0));
  ASSERT_EQ(0, vq_stdzn_defn_token_trim_get(e_, i, 0, &v));
  EXPECT_EQ(0u, v);
  EXPECT_EQ(before, version(i));
}

// An added token has its own case (None for a new one), which a change of
// the definition's case leaves alone.
TEST_F(StdznDefnKb, AddedTokensHaveTheirOwnCase) {
  uint32_t i = build("Built");
  uint32_t v = 9, info = 9;
  ASSERT_EQ(0, vq_stdzn_defn_case_get(e_, i, &v));
  EXPECT_EQ(1u, v);
  // Both values differ from the 0 expected of the tokens, so a token that followed the definition
  // would read 3 or 2 and fail.
  for (uint32_t value : {3u, 2u}) {
    ASSERT_EQ(0, vq_stdzn_defn_case_set(e_, i, value));
    for (uint32_t t = 0; t < 2; t++) {
      ASSERT_EQ(0, vq_stdzn_defn_token_case_get(e_, i, t, &v));
      EXPECT_EQ(0u, v) << t;
    }
  }
  // The case definition is kept apart in the same way: the definition has upper_ while token 0
  // still reports none.
  ASSERT_EQ(0, vq_stdzn_defn_case_defn_index_set(e_, i, upper_));
  ASSERT_EQ(0, vq_stdzn_defn_token_case_defn_index_get(e_, i, 0, &v));
  EXPECT_EQ(kNone, v);
  // A shelved token brought back by the add keeps the case it had.
  ASSERT_EQ(0, vq_stdzn_defn_token_case_set(e_, i, 1, 3));
  uint32_t shelved = kNone, t = kNone;
  ASSERT_EQ(0, vq_stdzn_defn_token_delete(e_, i, 1, 0, &shelved));
  ASSERT_EQ(0, vq_stdzn_defn_token_add(e_, i, "FAMILY NAME", &t)) << vqtest::error_texts(e_);
  // The token returns to position 1, behind GIVEN NAME.
  EXPECT_EQ(1u, t);
  ASSERT_EQ(0, vq_stdzn_defn_token_case_get(e_, i, t, &v));
  EXPECT_EQ(3u, v);
  // Nothing was loaded into a new definition: no load notes.
  ASSERT_EQ(0, vq_stdzn_defn_valid_flag_info_get(e_, i, &info));
  EXPECT_EQ(0u, info);
}

// The post-processing library came with "9.6"; a token's regex library is
// added with the sensitivity range 0, 0.
TEST_F(StdznDefnKb, PostProcessingVersionAndTokenRegexLibraries) {
  uint32_t i = build("Built");
  vq_defn* d = nullptr;
  ASSERT_EQ(0, vqi_defn_get(e_, VQ_DEFN_STANDARDIZATION, i, &d));
  // The version is written straight into the definition so that the raise can be seen: the refused
  // name leaves "8.0", the accepted one makes it "9.6".
  snprintf(d->version, sizeof d->version, "%s", "8.0");
  std::string long_name(20000, 'p');
  EXPECT_EQ(VQ_E_NAME_TOO_LONG, vq_stdzn_defn_postproc_regexlib_name_set(e_, i, long_name.c_str()));
  EXPECT_EQ("8.0", version(i));
  ASSERT_EQ(0, vq_stdzn_defn_postproc_regexlib_name_set(e_, i, "trans_a")) << vqtest::error_texts(e_);
  EXPECT_EQ("9.6", version(i));
  char name[VQ_NAME_TEXT_SIZE];
  ASSERT_EQ(0, vq_stdzn_defn_postproc_regexlib_name_get(e_, i, name));
  EXPECT_EQ("trans_a", std::string(name));

  uint32_t count = 9;
  ASSERT_EQ(0, vq_stdzn_defn_token_regexlib_add(e_, i, 0, "trans_b")) << vqtest::error_texts(e_);
  ASSERT_EQ(0, vq_stdzn_defn_token_regexlib_count_get(e_, i, 0, &count));
  EXPECT_EQ(1u, count);
  ASSERT_EQ(0, vqi_defn_get(e_, VQ_DEFN_STANDARDIZATION, i, &d));
  const vq_defn_token& token = d->tokens.items[0];
  // The ranges are reached through a pointer, so it is checked before the two reads below.
  ASSERT_NE(nullptr, token.regexlib_ranges);
  EXPECT_EQ(0u, token.regexlib_ranges[0].high);
  EXPECT_EQ(0u, token.regexlib_ranges[0].low);
  ASSERT_EQ(0, vq_stdzn_defn_token_regexlib_name_get(e_, i, 0, 0, name));
  EXPECT_EQ("trans_b", std::string(name));

  // Setting the library at a position: the old one is given back and the
  // new one registered in its place; the same name keeps its registration.
  auto refs = [&](const char* library) {
    uint32_t at = kNone;
    vq_library_stub* stub = nullptr;
    if (vqi_library_index_get_by_name(e_, VQ_LIB_REGEX, library, &at) != 0 || at == kNone ||
        vqi_library_get(e_, VQ_LIB_REGEX, at, &stub) != 0)
      return 0u;
    return stub->ref_count;
  };
  // Taken while token 0 holds trans_b and the definition's post-processing setting holds trans_a.
  // The counts are compared by difference, so other users of the libraries do not matter.
  const uint32_t b_refs = refs("trans_b"), a_refs = refs("trans_a");
  ASSERT_EQ(0, vq_stdzn_defn_token_regexlib_name_set(e_, i, 0, 0, "trans_a")) << vqtest::error_texts(e_);
  ASSERT_EQ(0, vq_stdzn_defn_token_regexlib_name_get(e_, i, 0, 0, name));
  EXPECT_EQ("trans_a", std::string(name));
  EXPECT_EQ(b_refs - 1, refs("trans_b"));
  EXPECT_EQ(a_refs + 1, refs("trans_a"));
  // Setting the name already there must not register it twice: the count stays at a_refs + 1 and
  // does not reach a_refs + 2.
  ASSERT_EQ(0, vq_stdzn_defn_token_regexlib_name_set(e_, i, 0, 0, "trans_a"));
  EXPECT_EQ(a_refs + 1, refs("trans_a"));
  // Setting replaces an entry and never lengthens the list, so one library remains.
  ASSERT_EQ(0, vq_stdzn_defn_token_regexlib_count_get(e_, i, 0, &count));
  EXPECT_EQ(1u, count);
  // With one library only position 0 exists; the set call does not append at position 1.
  EXPECT_EQ(VQ_E_RANGE, vq_stdzn_defn_token_regexlib_name_set(e_, i, 0, 1, "trans_b"));
  EXPECT_EQ(VQ_E_ARG, vq_stdzn_defn_token_regexlib_name_set(e_, i, 0, 0, ""));
  // Neither refused call has touched the library at position 0.
  ASSERT_EQ(0, vq_stdzn_defn_token_regexlib_name_get(e_, i, 0, 0, name));
  EXPECT_EQ("trans_a", std::string(name));
  ASSERT_EQ(0, vq_stdzn_defn_token_regexlibs_delete_all(e_, i, 0));
  ASSERT_EQ(0, vq_stdzn_defn_token_regexlib_count_get(e_, i, 0, &count));
  EXPECT_EQ(0u, count);
}

// A token's regex library name is read in the session encoding before it
// is looked at: a good one replaces the library and an empty one is
// refused in every encoding.
TEST_F(StdznDefnKb, TokenRegexLibraryNamesInEverySessionEncoding) {
  uint32_t i = build("Built");
  ASSERT_EQ(0, vq_stdzn_defn_token_regexlib_add(e_, i, 0, "trans_b")) << vqtest::error_texts(e_);
  auto in = [&](const std::string& utf8) { return vqtest::session_text(e_, utf8); };
  auto out = [&](const char* text) { return vqtest::utf8_text(e_, text); };
  // Runs the same three calls under each session encoding. Token 0 keeps its library from one
  // round to the next, so each round replaces what the last one left.
  vqtest::each_session_encoding(e_, [&](uint32_t encoding) {
    const char* names[2] = {"trans_a", "trans_b"};
    // The name follows the parity of the encoding number: even ones ask for trans_a, odd ones for
    // trans_b. An encoding of the other parity therefore has to make a real replacement.
    const char* wanted = names[encoding % 2];
    EXPECT_EQ(0, vq_stdzn_defn_token_regexlib_name_set(e_, i, 0, 0, in(wanted).c_str()))
        << vqtest::error_texts(e_);
    EXPECT_EQ(VQ_E_ARG, vq_stdzn_defn_token_regexlib_name_set(e_, i, 0, 0, in("").c_str()));
    char name[4 * 4100];
    // Read after the refused call, so this also shows that the refusal kept the name set just
    // before it. A failed ASSERT leaves only the lambda, not the test.
    ASSERT_EQ(0, vq_stdzn_defn_token_regexlib_name_get(e_, i, 0, 0, name));
    EXPECT_EQ(wanted, out(name));
  });
}

TEST_F(StdznDefnKb, TransformationRegexLibraries) {
  uint32_t i = build("Built");
  uint32_t count = 9;
  char name[VQ_NAME_TEXT_SIZE];
  ASSERT_EQ(0, vq_stdzn_defn_token_trans_regexlib_count_get(e_, i, 0, &count));
  EXPECT_EQ(0u, count);
  std::string long_name(1025, 'r');
  // A name of 1025 characters is already too long for this call.
  EXPECT_EQ(VQ_E_NAME_TOO_LONG, vq_stdzn_defn_token_trans_regexlib_add(e_, i, 0, long_name.c_str()));
  std::string before = version(i);
  ASSERT_EQ(0, vq_stdzn_defn_token_trans_regexlib_add(e_, i, 0, "trans_a")) << vqtest::error_texts(e_);
  EXPECT_EQ("9.0", version(i));
  ASSERT_EQ(0, vq_stdzn_defn_token_trans_regexlib_add(e_, i, 0, "trans_b"));
  ASSERT_EQ(0, vq_stdzn_defn_token_trans_regexlib_count_get(e_, i, 0, &count));
  EXPECT_EQ(2u, count);
  ASSERT_EQ(0, vq_stdzn_defn_token_trans_regexlib_name_get(e_, i, 0, 1, name));
  EXPECT_EQ("trans_b", std::string(name));
  // Two libraries take positions 0 and 1, so position 2 is out of range for reading and for
  // setting.
  EXPECT_EQ(VQ_E_RANGE, vq_stdzn_defn_token_trans_regexlib_name_get(e_, i, 0, 2, name));
  EXPECT_EQ(VQ_E_RANGE, vq_stdzn_defn_token_trans_regexlib_name_set(e_, i, 0, 2, "trans_a"));

  // The same name changes nothing, and the version stays.
  vq_defn* d = nullptr;
  ASSERT_EQ(0, vqi_defn_get(e_, VQ_DEFN_STANDARDIZATION, i, &d));
  // Lowered by hand, so that the call which leaves the version alone and the one which raises it
  // to "9.0" can be told apart.
  snprintf(d->version, sizeof d->version, "%s", "8.0");
  ASSERT_EQ(0, vq_stdzn_defn_token_trans_regexlib_name_set(e_, i, 0, 1, "trans_b"));
  EXPECT_EQ("8.0", version(i));
  ASSERT_EQ(0, vq_stdzn_defn_token_trans_regexlib_name_set(e_, i, 0, 1, "trans_a"));
  EXPECT_EQ("9.0", version(i));
  ASSERT_EQ(0, vq_stdzn_defn_token_trans_regexlib_name_get(e_, i, 0, 1, name));
  EXPECT_EQ("trans_a", std::string(name));

  // An entry of -1 writes nothing.
  vq_stdzn_token_part* tp = vqi_stdzn_token_part(&d->tokens.items[0]);
  // The real entry is saved and put back below, so that the delete-all call works on the list as
  // the calls built it.
  uint32_t kept = tp->trans_regexlibs[0];
  tp->trans_regexlibs[0] = kNone;
  // The getter returns 0 for such an entry without writing, so the text put in beforehand must
  // still be there.
  snprintf(name, sizeof name, "%s", "untouched");
  ASSERT_EQ(0, vq_stdzn_defn_token_trans_regexlib_name_get(e_, i, 0, 0, name));
  EXPECT_EQ("untouched", std::string(name));
  // Position 0 is within the count of two, but an entry without a library cannot be replaced and
  // gives the range error too.
  EXPECT_EQ(VQ_E_RANGE, vq_stdzn_defn_token_trans_regexlib_name_set(e_, i, 0, 0, "trans_b"));
  tp->trans_regexlibs[0] = kept;

  // Lowered once more, because deleting the libraries raises the version just as adding and
  // changing them do.
  snprintf(d->version, sizeof d->version, "%s", "8.0");
  ASSERT_EQ(0, vq_stdzn_defn_token_trans_regexlibs_delete_all(e_, i, 0));
  ASSERT_EQ(0, vq_stdzn_defn_token_trans_regexlib_count_get(e_, i, 0, &count));
  EXPECT_EQ(0u, count);
  EXPECT_EQ("9.0", version(i));
  (void)before;
}

// Built through the calls, saved and read by a fresh editor: every setting
// of the type comes back.
TEST_F(StdznDefnKb, BuiltThroughTheCallsSurvivesSaveAndReload) {
  // Must come before token 0 is given upper_, which is accepted only when its target case equals
  // the token's case 1.
  target_set(upper_, 1);
  uint32_t i = build("Built");
  // The definition's case, its post case and token 0's case get 2, 3 and 1, and the two case
  // definitions are crossed, so settings swapped by save or load would show.
  ASSERT_EQ(0, vq_stdzn_defn_case_set(e_, i, 2));
  ASSERT_EQ(0, vq_stdzn_defn_case_defn_index_set(e_, i, lower_));
  ASSERT_EQ(0, vq_stdzn_defn_post_case_set(e_, i, 3));
  ASSERT_EQ(0, vq_stdzn_defn_post_case_defn_index_set(e_, i, upper_));
  // The case is set first, since the case definition in the next call is checked against it.
  ASSERT_EQ(0, vq_stdzn_defn_token_case_set(e_, i, 0, 1));
  ASSERT_EQ(0, vq_stdzn_defn_token_case_defn_index_set(e_, i, 0, upper_));
  // A new token has trim on, so only the changed value proves that the setting was saved.
  ASSERT_EQ(0, vq_stdzn_defn_token_trim_set(e_, i, 1, 0));
  // Added in the order b, a, so that the name read back at position 0 shows whether the order of
  // the list survived.
  ASSERT_EQ(0, vq_stdzn_defn_token_trans_regexlib_add(e_, i, 1, "trans_b"));
  ASSERT_EQ(0, vq_stdzn_defn_token_trans_regexlib_add(e_, i, 1, "trans_a"));
  ASSERT_EQ(0, vq_stdzn_defn_token_sep_set(e_, i, 1, "-"));
  vq_lock* lock = nullptr;
  ASSERT_EQ(0, vq_stdzn_defn_save(e_, i, &lock)) << vqtest::error_texts(e_);
  // The save hands out a lock. It is given up and freed before the second editor opens the same
  // root.
  EXPECT_EQ(0, vq_stdzn_defn_unlock(e_, &lock));
  vq_lock_free(e_, lock);

  vqtest::Session e2;
  editor(e2, root_);
  uint32_t j = kNone, v = 9;
  // The definition is found by name, so the test does not rely on the new session giving it the
  // index it had in e_.
  ASSERT_EQ(0, vq_nonsurfaced_stdzn_defn_index_get_by_name(e2, "Built", &j));
  char name[VQ_NAME_TEXT_SIZE];
  ASSERT_EQ(0, vq_stdzn_defn_case_get(e2, j, &v));
  EXPECT_EQ(2u, v);
  ASSERT_EQ(0, vq_stdzn_defn_case_defn_name_get(e2, j, name));
  EXPECT_EQ("Lower Names", std::string(name));
  ASSERT_EQ(0, vq_stdzn_defn_post_case_get(e2, j, &v));
  EXPECT_EQ(3u, v);
  ASSERT_EQ(0, vq_stdzn_defn_post_case_defn_name_get(e2, j, name));
  EXPECT_EQ("Upper Names", std::string(name));
  ASSERT_EQ(0, vq_stdzn_defn_token_case_get(e2, j, 0, &v));
  EXPECT_EQ(1u, v);
  ASSERT_EQ(0, vq_stdzn_defn_token_case_defn_index_get(e2, j, 0, &v));
  // An index from e_ is compared with one from e2, which holds as long as both sessions number the
  // case definitions alike.
  EXPECT_EQ(upper_, v);
  ASSERT_EQ(0, vq_stdzn_defn_token_trim_get(e2, j, 1, &v));
  EXPECT_EQ(0u, v);
  ASSERT_EQ(0, vq_stdzn_defn_token_trans_regexlib_count_get(e2, j, 1, &v));
  EXPECT_EQ(2u, v);
  ASSERT_EQ(0, vq_stdzn_defn_token_trans_regexlib_name_get(e2, j, 1, 0, name));
  EXPECT_EQ("trans_b", std::string(name));
  ASSERT_EQ(0, vq_stdzn_defn_token_sep_get(e2, j, 1, name));
  EXPECT_EQ("-", std::string(name));
  // These two calls look at the parse definition, not at the tokens added here: it has three
  // tokens, and FAMILY NAME has key 2 there although it is token 1 of this definition.
  ASSERT_EQ(0, vq_stdzn_defn_parse_defn_token_count_get(e2, j, &v));
  EXPECT_EQ(3u, v);
  ASSERT_EQ(0, vq_stdzn_defn_parse_defn_token_key_get_by_name(e2, j, "FAMILY NAME", &v));
  EXPECT_EQ(2u, v);
  uint32_t is_extract = 9, tok = 9;
  ASSERT_EQ(0, vq_stdzn_defn_incoming_tokenize_defn_index_get(e2, j, &is_extract, &tok));
  EXPECT_EQ(0u, is_extract);
}

TEST_F(StdznDefnKb, MetadataItemsBetweenTwoKnowledgeBases) {
  uint32_t i = build("Built");
  // This setting and the library below put the last two entries into the prerequisite list; the
  // first two come from what build() sets.
  ASSERT_EQ(0, vq_stdzn_defn_case_defn_index_set(e_, i, upper_));
  ASSERT_EQ(0, vq_stdzn_defn_token_trans_regexlib_add(e_, i, 0, "trans_a"));
  vq_zmei_item** items = nullptr;
  uint32_t n = 0;
  ASSERT_EQ(0, vq_stdzn_defn_zmei_prereqs_get(e_, i, &items, &n)) << vqtest::error_texts(e_);
  std::string seen;
  // The names belong to the items, so the text is put together before the list is freed. The kind
  // is part of it because two entries are both called Name.
  for (uint32_t k = 0; k < n; k++) seen += std::to_string(items[k]->kind) + ":" + items[k]->name + " ";
  EXPECT_EQ("6:Name 14:Name 7:Upper Names 3:trans_a ", seen);
  EXPECT_EQ(0, vq_stdzn_defn_zmei_prereqs_free(e_, items, n));
  // A null list is accepted even with a count of 2.
  EXPECT_EQ(0, vq_stdzn_defn_zmei_prereqs_free(e_, nullptr, 2));
  char buf[VQ_SHORT_TEXT_SIZE];
  ASSERT_EQ(0, vq_stdzn_defn_zmei_filename_get(e_, i, buf));
  EXPECT_EQ("l1.loc", std::string(buf));
  ASSERT_EQ(0, vq_stdzn_defn_zmei_objname_get(e_, i, buf));
  EXPECT_EQ("Built", std::string(buf));

  std::string root2 = vqtest::make_root(dir_, "kb2");
  ptest::install_defnx_kb(dir_, root2);
  vqtest::Session b;
  // The second base is installed from the same fixture, so what the definition refers to by name
  // can be found there too.
  editor(b, root2);
  uint32_t copied = kNone, result = 9;
  // The destination session comes first and the source second. The index i belongs to e_, while
  // the index handed back belongs to b.
  ASSERT_EQ(0, vq_stdzn_defn_zmei_copy(b, e_, i, "unused", "Copied", nullptr, 0, &copied))
      << vqtest::error_texts(b);
  ASSERT_NE(kNone, copied);
  ASSERT_EQ(0, vq_stdzn_defn_zmei_objname_get(b, copied, buf));
  EXPECT_EQ("Copied", std::string(buf));
  uint32_t v = 0;
  ASSERT_EQ(0, vq_stdzn_defn_token_trans_regexlib_count_get(b, copied, 0, &v));
  EXPECT_EQ(1u, v);
  // A result of 0 means no difference. The definitions are called Copied and Built, so the name
  // does not count.
  ASSERT_EQ(0, vq_stdzn_defn_zmei_compare(b, e_, copied, i, nullptr, 0, &result));
  EXPECT_EQ(0u, result);
  // Only the source is changed: the copy keeps trim on for token 1, and the comparison turns to 1.
  ASSERT_EQ(0, vq_stdzn_defn_token_trim_set(e_, i, 1, 0));
  ASSERT_EQ(0, vq_stdzn_defn_zmei_compare(b, e_, copied, i, nullptr, 0, &result));
  EXPECT_EQ(1u, result);
  // The replacement goes into the definition already at index copied, and the comparison after it
  // gives 0 again.
  ASSERT_EQ(0, vq_stdzn_defn_zmei_replace(b, e_, copied, i, nullptr, 0)) << vqtest::error_texts(b);
  ASSERT_EQ(0, vq_stdzn_defn_zmei_compare(b, e_, copied, i, nullptr, 0, &result));
  EXPECT_EQ(0u, result);
  EXPECT_EQ(VQ_E_NULL_HANDLE, vq_stdzn_defn_zmei_replace(b, nullptr, copied, i, nullptr, 0));
}

}  // namespace
