// Tests of the editing calls of the extraction type's own settings on an
// edit handle: the frame, patterns and sought categories, the default
// token, parse values, schemes, and the configured flag they clear.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ext_fixture.h"
#include "vqi_library.h"
#include "vqi_scheme.h"

namespace xtest {
namespace {

class ExtractEdit : public ExtractKb {
 protected:
  void SetUp() override {
    ExtractKb::SetUp();
    if (HasFatalFailure()) return;
    vqtest::EnvGuard exec("VQEXEC_HOME", dir_.path().c_str());
    ASSERT_EQ(0, vq_init_edit_mode(e_.out(), root_.c_str()));
    ASSERT_EQ(0, vq_session_encoding_set(e_, 13));
    int rc = vq_mrl_locale_load(e_, kL1, VQ_LOCALE_LOAD_ALL);
    ASSERT_TRUE(rc >= 0) << vqtest::error_texts(e_);
    ASSERT_EQ(0, vq_extraction_defn_index_get_by_name(e_, "Contact", &contact_));
  }
  vq_extraction_defn_part* epart() { return part(e_, "Contact"); }

  vqtest::Session e_;
  uint32_t contact_ = 0;
};

TEST_F(ExtractEdit, FrameRefusesRunTimeHandlesFirstThenNulls) {
  uint32_t index = 0;
  EXPECT_EQ(-501, vq_extraction_defn_pattern_add(h_, 0, nullptr, nullptr, 0, 1, 1, nullptr));
  EXPECT_EQ(-501, vq_extraction_defn_separator_set(h_, 0, nullptr));
  EXPECT_EQ(-802, vq_extraction_defn_pattern_add(e_, contact_, "ex_names", nullptr, 0, 1, 1, &index));
  EXPECT_NE(std::string::npos, vqtest::error_texts(e_).find("'root_cat' is null."));
  // Queries run on both kinds of handle.
  uint32_t count = 0;
  ASSERT_EQ(0, vq_extraction_defn_index_get_by_name(h_, "Contact", &index));
  EXPECT_EQ(0, vq_extraction_defn_pattern_count_get(h_, index, &count));
  EXPECT_EQ(1u, count);
}

TEST_F(ExtractEdit, PatternAddRules) {
  uint32_t at = 99, count = 0;
  EXPECT_EQ(0, vq_extraction_defn_pattern_add(e_, contact_, "ex_names", "PERSONNAME", 1, 5, 1, &at))
      << vqtest::error_texts(e_);
  EXPECT_EQ(1u, at);
  struct Bad {
    uint32_t mode, max;
  } bad[] = {{0, 0}, {2, 1}, {7, 3}};
  for (const auto& b : bad)
    EXPECT_EQ(-802, vq_extraction_defn_pattern_add(e_, contact_, "ex_names", "PERSONNAME", b.mode, 1,
                                                   b.max, &at));
  ASSERT_EQ(0, vq_extraction_defn_pattern_count_get(e_, contact_, &count));
  EXPECT_EQ(2u, count);
  // A root category without a grammar is not kept; one the grammar lacks is
  // refused (the pattern stays with its initial values).
  EXPECT_EQ(0, vq_extraction_defn_pattern_add(e_, contact_, "", "PERSONNAME", 0, 3, 2, &at));
  char root[132];
  uint32_t mode = 9, weight = 9, most = 9;
  ASSERT_EQ(0, vq_extraction_defn_pattern_info_get(e_, contact_, at, root, &mode, &weight, &most));
  EXPECT_STREQ("", root);
  EXPECT_EQ(3u, weight);
  EXPECT_EQ(2u, most);
  EXPECT_EQ(-802, vq_extraction_defn_pattern_add(e_, contact_, "ex_names", "NOSUCH", 0, 3, 2, &at));
  EXPECT_EQ(-800, vq_extraction_defn_pattern_info_get(e_, contact_, 4, root, &mode, &weight, &most));
  ASSERT_EQ(0, vq_extraction_defn_pattern_count_get(e_, contact_, &count));
  EXPECT_EQ(4u, count);
  EXPECT_EQ(-800, vq_extraction_defn_pattern_info_get(e_, contact_, count, root, &mode, &weight,
                                                      &most));
  // The 257th pattern.
  while (count < 256) {
    ASSERT_EQ(0, vq_extraction_defn_pattern_add(e_, contact_, "", "", 0, 1, 1, &at));
    count++;
  }
  EXPECT_EQ(-601, vq_extraction_defn_pattern_add(e_, contact_, "", "", 0, 1, 1, &at));
  EXPECT_EQ(0, vq_extraction_defn_patterns_delete_all(e_, contact_));
  ASSERT_EQ(0, vq_extraction_defn_pattern_count_get(e_, contact_, &count));
  EXPECT_EQ(0u, count);
}

TEST_F(ExtractEdit, SoughtCategories) {
  uint32_t count = 0, tok = 0;
  EXPECT_EQ(-800, vq_extraction_defn_pattern_sought_cat_add(e_, contact_, 0, "GIVEN", 5));
  EXPECT_EQ(-800, vq_extraction_defn_pattern_sought_cat_add(e_, contact_, 0, "GIVEN", 0xFFFFFFFFu));
  EXPECT_EQ(-802, vq_extraction_defn_pattern_sought_cat_add(e_, contact_, 0, "NOSUCH", 1));
  EXPECT_EQ(-800, vq_extraction_defn_pattern_sought_cat_add(e_, contact_, 1, "GIVEN", 1));
  while (count < 64) {
    ASSERT_EQ(0, vq_extraction_defn_pattern_sought_cat_add(e_, contact_, 0, "GIVEN", 4));
    ASSERT_EQ(0, vq_extraction_defn_pattern_sought_cat_count_get(e_, contact_, 0, &count));
  }
  EXPECT_EQ(-601, vq_extraction_defn_pattern_sought_cat_add(e_, contact_, 0, "GIVEN", 4));
  char abbr[132];
  ASSERT_EQ(0, vq_extraction_defn_pattern_sought_cat_info_get(e_, contact_, 0, 2, abbr, &tok));
  EXPECT_STREQ("GIVEN", abbr);
  EXPECT_EQ(4u, tok);
  EXPECT_EQ(-800, vq_extraction_defn_pattern_sought_cat_info_get(e_, contact_, 0, 64, abbr, &tok));
  EXPECT_EQ(0, vq_extraction_defn_pattern_sought_cats_clear(e_, contact_, 0));
  ASSERT_EQ(0, vq_extraction_defn_pattern_sought_cat_count_get(e_, contact_, 0, &count));
  EXPECT_EQ(0u, count);
}

TEST_F(ExtractEdit, DefaultTokenSeparatorAndSwitches) {
  uint32_t tok = 0;
  EXPECT_EQ(0, vq_extraction_defn_default_token_set(e_, contact_, 0xFFFFFFFFu));
  ASSERT_EQ(0, vq_extraction_defn_default_token_get(e_, contact_, &tok));
  EXPECT_EQ(0xFFFFFFFFu, tok);
  EXPECT_EQ(-800, vq_extraction_defn_default_token_set(e_, contact_, 5));
  record(e_, "Contact")->version[0] = '\0';
  EXPECT_EQ(0, vq_extraction_defn_default_token_set(e_, contact_, 2));
  EXPECT_STREQ("9.0", record(e_, "Contact")->version);
  char sep[68];
  EXPECT_EQ(0, vq_extraction_defn_separator_set(e_, contact_, " / "));
  ASSERT_EQ(0, vq_extraction_defn_separator_get(e_, contact_, sep));
  EXPECT_STREQ(" / ", sep);
  // The parser switch clears configured: the next run configures again.
  uint32_t on = 9;
  ASSERT_EQ(0, vq_extraction_defn_parser_enabled_get(e_, contact_, &on));
  EXPECT_EQ(1u, on);
  epart()->configured = 1;
  EXPECT_EQ(0, vq_extraction_defn_parser_enabled_set(e_, contact_, 0));
  EXPECT_EQ(0u, epart()->configured);
  EXPECT_EQ(0, vq_extraction_defn_multi_token_enabled_set(e_, contact_, 1));
  ASSERT_EQ(0, vq_extraction_defn_multi_token_enabled_get(e_, contact_, &on));
  EXPECT_EQ(1u, on);
}

TEST_F(ExtractEdit, ParseValuesOfAPattern) {
  uint32_t value = 0;
  ASSERT_EQ(0, vq_extraction_defn_opt_params_override_get(e_, contact_, 0, &value));
  EXPECT_EQ(0u, value);
  epart()->configured = 1;
  EXPECT_EQ(0, vq_extraction_defn_opt_params_resource_limit_set(e_, contact_, 0, 7000));
  EXPECT_EQ(0u, epart()->configured);
  const vq_parse_opt_params& p = epart()->patterns[0].opt_params;
  EXPECT_EQ(1u, p.override_on);
  EXPECT_EQ(7000u, p.resource_limit);
  ASSERT_EQ(0, vq_extraction_defn_opt_params_scoring_levels_get(e_, contact_, 0, &value));
  EXPECT_EQ(6u, value);  // the handle's global value, copied in
  ASSERT_EQ(0, vq_extraction_defn_opt_params_input_length_get(e_, contact_, 0, &value));
  EXPECT_EQ(0u, value);
  EXPECT_EQ(-800, vq_extraction_defn_opt_params_input_length_set(e_, contact_, 1, 1));
  EXPECT_EQ(-800, vq_extraction_defn_opt_params_override_get(e_, contact_, 1, &value));
}

TEST_F(ExtractEdit, Schemes) {
  uint32_t count = 0, tok = 0, sens = 9;
  char name[4100];
  EXPECT_EQ(-802, vq_extraction_defn_scheme_add(e_, contact_, 0, "", 1));
  EXPECT_NE(std::string::npos, vqtest::error_texts(e_).find("'sch_name' is empty."));
  EXPECT_EQ(-800, vq_extraction_defn_scheme_add(e_, contact_, 5, "ex_titles", 1));
  EXPECT_EQ(0, vq_extraction_defn_scheme_add(e_, contact_, 4, "ex_titles", 1));
  ASSERT_EQ(0, vq_extraction_defn_scheme_count_get(e_, contact_, &count));
  EXPECT_EQ(3u, count);
  uint32_t options = 0;
  ASSERT_EQ(0, vqi_scheme_options_get(e_, epart()->schemes[2].scheme_index, &options));
  EXPECT_EQ(1u, options);
  ASSERT_EQ(0, vq_extraction_defn_scheme_info_get(e_, contact_, 2, &tok, name, &sens));
  EXPECT_EQ(4u, tok);
  EXPECT_STREQ("ex_titles", name);
  EXPECT_EQ(1u, sens);
  ASSERT_EQ(0, vq_extraction_defn_scheme_info_get(e_, contact_, 0, &tok, name, &sens));
  EXPECT_EQ(0u, sens);  // the file's case-insensitive scheme
  // The same name and sensitivity: only the token moves.
  uint32_t scheme = epart()->schemes[0].scheme_index;
  vq_library_stub* stub = nullptr;
  ASSERT_EQ(0, vqi_library_get(e_, VQ_LIB_SCHEME, scheme, &stub));
  uint32_t refs = stub->ref_count;
  EXPECT_EQ(0, vq_extraction_defn_scheme_info_set(e_, contact_, 0, 4, "ex_titles", 0));
  EXPECT_EQ(scheme, epart()->schemes[0].scheme_index);
  EXPECT_EQ(4u, epart()->schemes[0].tok_index);
  EXPECT_EQ(refs, stub->ref_count);
  EXPECT_EQ(-800, vq_extraction_defn_scheme_info_get(e_, contact_, 3, &tok, name, &sens));
  EXPECT_EQ(0, vq_extraction_defn_schemes_delete_all(e_, contact_));
  ASSERT_EQ(0, vq_extraction_defn_scheme_count_get(e_, contact_, &count));
  EXPECT_EQ(0u, count);
}

TEST_F(ExtractEdit, CategorizationItemsOutOfRange) {
  uint32_t count = 9, likelihood = 0, stop = 0;
  char abbr[132], name[16385];
  ASSERT_EQ(0, vq_extraction_defn_cat_regexlib_count_get(e_, contact_, &count));
  EXPECT_EQ(0u, count);
  EXPECT_EQ(0, vq_extraction_defn_cat_regexlib_delete(e_, contact_, 3));
  EXPECT_EQ(-800, vq_extraction_defn_cat_regexlib_info_get(e_, contact_, 0, abbr, &likelihood, name,
                                                           &stop));
  EXPECT_EQ(50u, likelihood);
  EXPECT_EQ(-800, vq_extraction_defn_cat_regexlib_info_set(e_, contact_, 0, "X", 50, "x", 0));
  EXPECT_EQ(0, vq_extraction_defn_cat_regexlib_delete_all(e_, contact_));
}

TEST_F(ExtractEdit, FailedEditsGiveTheLockBack) {
  uint32_t at = 0;
  // After each failing edit of every kind the handle holds no write lock.
  int codes[] = {
      vq_extraction_defn_pattern_add(e_, contact_, "ex_names", "NOSUCH", 0, 1, 1, &at),
      vq_extraction_defn_pattern_info_set(e_, contact_, 0, "ex_names", "NOSUCH", 0, 1, 1),
      vq_extraction_defn_pattern_sought_cat_add(e_, contact_, 0, "NOSUCH", 1),
      vq_extraction_defn_default_token_set(e_, contact_, 9),
      vq_extraction_defn_scheme_info_set(e_, contact_, 9, 0, "ex_titles", 1),
      vq_extraction_defn_scheme_add(e_, contact_, 0, "no_such_scheme", 1),
      vq_extraction_defn_pattern_sought_cats_clear(e_, contact_, 9),
      vq_extraction_defn_opt_params_resource_limit_set(e_, contact_, 9, 2000),
      vq_extraction_defn_grammar_name_set(e_, contact_, 0, "no_such_grammar"),
      vq_extraction_defn_cat_regexlib_info_set(e_, contact_, 0, "X", 50, "x", 0),
      vq_extraction_defn_separator_set(e_, 77, "-"),
  };
  for (size_t i = 0; i < sizeof codes / sizeof codes[0]; i++) EXPECT_LT(codes[i], 0) << i;
  EXPECT_EQ(0u, e_.get()->write_depth);
}

TEST_F(ExtractEdit, AnEditedDefinitionSavedExtractsOnAFreshHandle) {
  // Known words off the run; a second pattern takes a lone given name.
  uint32_t at = 0;
  ASSERT_EQ(0, vq_extraction_defn_pattern_add(e_, contact_, "ex_names", "GIVEN", 0, 2, 5, &at));
  ASSERT_EQ(0, vq_extraction_defn_pattern_sought_cat_add(e_, contact_, at, "GIVEN", 1));
  save(e_, contact_);
  if (HasFatalFailure()) return;
  vqtest::Session fresh;
  open(fresh);
  Extracted got = extract(fresh, "Contact", "Mary x John Smith");
  EXPECT_EQ(0, got.rc) << vqtest::error_texts(fresh);
  EXPECT_EQ((std::vector<std::string>{"", "Mary John", "Smith", "", "x"}), got.tokens);
}

}  // namespace
}  // namespace xtest
namespace xtest {
namespace {

// The Contact fixture made again through the exports alone, saved, and
// run on a fresh run-time handle beside the written document's twin.
TEST_F(ExtractEdit, ADefinitionBuiltThroughTheExportsExtractsAsItsDocumentTwin) {
  uint32_t dtype = 0, d = 0, at = 0, pattern = 0;
  ASSERT_EQ(0, vq_extraction_defn_datatype_index_get(e_, contact_, &dtype));
  ASSERT_EQ(0, vq_extraction_defn_add(e_, "Built", dtype, &d)) << vqtest::error_texts(e_);
  ASSERT_EQ(0, vq_extraction_defn_surface_flag_set(e_, d, 1));
  ASSERT_EQ(0, vq_extraction_defn_chopper_name_set(e_, d, "ex_chop"));
  ASSERT_EQ(0, vq_extraction_defn_vocabulary_add(e_, d, "ex_words", 0));
  ASSERT_EQ(0, vq_extraction_defn_parser_enabled_set(e_, d, 1));
  ASSERT_EQ(0, vq_extraction_defn_separator_set(e_, d, " "));
  ASSERT_EQ(0, vq_extraction_defn_default_category_add(e_, d, &at));
  ASSERT_EQ(0, vq_extraction_defn_default_category_info_set(e_, d, at, "WORD", 50));
  ASSERT_EQ(0, vq_extraction_defn_default_token_set(e_, d, 4));
  ASSERT_EQ(0, vq_extraction_defn_scheme_add(e_, d, 0, "ex_titles", 0));
  ASSERT_EQ(0, vq_extraction_defn_scheme_add(e_, d, 3, "ex_cities", 0));
  ASSERT_EQ(0, vq_extraction_defn_pattern_add(e_, d, "ex_names", "PERSONNAME", 0, 5, 2147483647u,
                                              &pattern))
      << vqtest::error_texts(e_);
  ASSERT_EQ(0, vq_extraction_defn_pattern_sought_cat_add(e_, d, pattern, "GIVEN", 1));
  ASSERT_EQ(0, vq_extraction_defn_pattern_sought_cat_add(e_, d, pattern, "FAMILY", 2));
  save(e_, d);
  if (HasFatalFailure()) return;

  vqtest::Session fresh;
  open(fresh);
  for (const char* input : {"Dr John Smith New York", "mary jones x", "Smith", "new york dr",
                            "John Mary Smith Jones Dr"}) {
    SCOPED_TRACE(input);
    Extracted want = extract(fresh, "Contact", input);
    Extracted got = extract(fresh, "Built", input);
    EXPECT_EQ(0, want.rc) << vqtest::error_texts(fresh);
    EXPECT_EQ(want.rc, got.rc) << vqtest::error_texts(fresh);
    EXPECT_EQ(want.tokens, got.tokens);
  }
}

TEST_F(ExtractEdit, AddGivesTheDataTypesTokens) {
  uint32_t index = 0, count = 0, on = 9, dtype = 0;
  ASSERT_EQ(0, vq_datatype_index_get_by_name(e_, "Contact", &dtype));
  ASSERT_EQ(0, vq_extraction_defn_add(e_, "Fresh", dtype, &index)) << vqtest::error_texts(e_);
  ASSERT_EQ(0, vq_extraction_defn_token_count_get(e_, index, &count));
  EXPECT_EQ(5u, count);
  char name[324];
  ASSERT_EQ(0, vq_extraction_defn_token_name_get(e_, index, 3, name));
  EXPECT_STREQ("City", name);
  ASSERT_EQ(0, vq_extraction_defn_parser_enabled_get(e_, index, &on));
  EXPECT_EQ(0u, on);
  char sep[68];
  ASSERT_EQ(0, vq_extraction_defn_separator_get(e_, index, sep));
  EXPECT_STREQ(" ", sep);
}

TEST_F(ExtractEdit, TokenDeleteMovesTheReferences) {
  // Default token 2; one pattern with sought categories for tokens 1 and 2.
  vq_extraction_defn_part* p = epart();
  ASSERT_EQ(0, vq_extraction_defn_default_token_set(e_, contact_, 2));
  ASSERT_EQ(0, vq_extraction_defn_pattern_sought_cats_clear(e_, contact_, 0));
  ASSERT_EQ(0, vq_extraction_defn_pattern_sought_cat_add(e_, contact_, 0, "GIVEN", 1));
  ASSERT_EQ(0, vq_extraction_defn_pattern_sought_cat_add(e_, contact_, 0, "FAMILY", 2));
  ASSERT_EQ(0, vq_extraction_defn_token_delete(e_, contact_, 1));
  EXPECT_EQ(1u, p->default_token);
  ASSERT_EQ(1u, p->patterns[0].sought_cat_count);
  EXPECT_EQ(1u, p->patterns[0].sought_cats[0].tok_idx);
  EXPECT_STREQ("FAMILY", p->patterns[0].sought_cats[0].cat_abbr);
  // The schemes: Title (0) stays, City (3) moves to 2.
  ASSERT_EQ(2u, p->scheme_count);
  EXPECT_EQ(0u, p->schemes[0].tok_index);
  EXPECT_EQ(2u, p->schemes[1].tok_index);
  ASSERT_EQ(0, vq_extraction_defn_token_delete(e_, contact_, 0));
  EXPECT_EQ(1u, p->scheme_count);
}

}  // namespace
}  // namespace xtest
namespace xtest {
namespace {

TEST_F(ExtractEdit, MetadataItems) {
  vq_zmei_item** items = nullptr;
  uint32_t n = 0;
  ASSERT_EQ(0, vq_extraction_defn_zmei_prereqs_get(e_, contact_, &items, &n)) << vqtest::error_texts(e_);
  std::string got;
  for (uint32_t i = 0; i < n; i++) {
    uint32_t kind = 0;
    char name[16400];
    ASSERT_EQ(0, vq_zmei_item_type_get(e_, items[i], &kind));
    ASSERT_EQ(0, vq_zmei_item_name_get(e_, items[i], name));
    got += std::to_string(kind) + ":" + name + " ";
  }
  EXPECT_EQ("6:Contact 4:ex_titles 4:ex_cities 0:ex_chop 5:ex_words 1:ex_names ", got);
  EXPECT_EQ(0, vq_extraction_defn_zmei_prereqs_free(e_, items, n));
  EXPECT_EQ(0, vq_extraction_defn_zmei_prereqs_free(e_, nullptr, 0));
  char buf[1028];
  ASSERT_EQ(0, vq_extraction_defn_zmei_objname_get(e_, contact_, buf));
  EXPECT_STREQ("Contact", buf);
  ASSERT_EQ(0, vq_extraction_defn_zmei_filename_get(e_, contact_, buf));
  EXPECT_NE('\0', buf[0]);
  // A copy made without items compares the same; a changed separator not.
  uint32_t copy = 0, result = 9, count = 0;
  EXPECT_EQ(-802, vq_extraction_defn_zmei_copy(e_, nullptr, contact_, "f", "Copied", nullptr, 0, &copy));
  ASSERT_EQ(0, vq_extraction_defn_zmei_copy(e_, e_, contact_, "f", "Copied", nullptr, 0, &copy))
      << vqtest::error_texts(e_);
  ASSERT_EQ(0, vq_extraction_defn_index_get_by_name(e_, "Copied", &count));
  EXPECT_EQ(count, copy);
  ASSERT_EQ(0, vq_extraction_defn_zmei_compare(e_, e_, contact_, copy, nullptr, 0, &result));
  EXPECT_EQ(0u, result);
  ASSERT_EQ(0, vq_extraction_defn_separator_set(e_, copy, "/"));
  ASSERT_EQ(0, vq_extraction_defn_zmei_compare(e_, e_, contact_, copy, nullptr, 0, &result));
  EXPECT_EQ(1u, result);
  // Replace loads the source (here the run-time handle's, as read from the
  // files) over an existing definition.
  ASSERT_EQ(0, vq_extraction_defn_separator_set(e_, contact_, "+"));
  uint32_t source = 0;
  ASSERT_EQ(0, vq_extraction_defn_index_get_by_name(h_, "Contact", &source));
  ASSERT_EQ(0, vq_extraction_defn_zmei_replace(e_, h_, contact_, source, nullptr, 0))
      << vqtest::error_texts(e_);
  EXPECT_STREQ(" ", epart()->separator);
}

}  // namespace
}  // namespace xtest
namespace xtest {
namespace {

TEST_F(ExtractEdit, StoreEditsOfAnalyzerListsClearConfigured) {
  epart()->configured = 1;
  EXPECT_EQ(0, vq_extraction_defn_vocabulary_add(e_, contact_, "ex_words", 0));
  EXPECT_EQ(0u, epart()->configured) << "vocabulary_add";
  epart()->configured = 1;
  EXPECT_EQ(0, vq_extraction_defn_vocabulary_delete_all(e_, contact_));
  EXPECT_EQ(0u, epart()->configured) << "vocabulary_delete_all";
  epart()->configured = 1;
  EXPECT_EQ(0, vq_extraction_defn_remove_empty_words_set(e_, contact_, 1));
  EXPECT_EQ(0u, epart()->configured) << "remove_empty_words_set";
  // A failed edit leaves it as it is.
  epart()->configured = 1;
  EXPECT_GT(0, vq_extraction_defn_vocabulary_info_set_by_index(e_, contact_, 7, "ex_words", 0));
  EXPECT_EQ(1u, epart()->configured);
}

}  // namespace
}  // namespace xtest
namespace xtest {
namespace {

TEST_F(ExtractEdit, AnalyzerSettingsThroughTheStoreClearConfigured) {
  uint32_t cat = 0;
  struct {
    const char* name;
    std::function<int()> edit;
  } cases[] = {
      {"automatic_uppercasing_set", [&] { return vq_extraction_defn_automatic_uppercasing_set(e_, contact_, 1); }},
      {"default_category_add", [&] { return vq_extraction_defn_default_category_add(e_, contact_, &cat); }},
      {"default_category_info_set", [&] { return vq_extraction_defn_default_category_info_set(e_, contact_, cat, "WORD", 60); }},
      {"default_category_delete", [&] { return vq_extraction_defn_default_category_delete(e_, contact_, cat); }},
      {"fuzzy_vocab_lookup_params_set", [&] { return vq_extraction_defn_fuzzy_vocab_lookup_params_set(e_, contact_, 1, 85); }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    epart()->configured = 1;
    EXPECT_GE(c.edit(), 0) << vqtest::error_texts(e_);
    EXPECT_EQ(0u, epart()->configured);
  }
  uint32_t value = 0;
  ASSERT_EQ(0, vq_extraction_defn_automatic_uppercasing_get(h_, contact_, &value));
  // Getters run on both kinds of handle; the setters are edit-only.
  EXPECT_EQ(-501, vq_extraction_defn_chopper_name_set(h_, contact_, nullptr));
  EXPECT_EQ(-802, vq_extraction_defn_copy(e_, "Contact", nullptr, &value));
  EXPECT_NE(std::string::npos, vqtest::error_texts(e_).find("'dname' is null."));
}

}  // namespace
}  // namespace xtest
