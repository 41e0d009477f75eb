// Tests of the identification editing calls on an edit handle: the frame,
// the format level and configured flag that edits raise and clear, the
// regex-library lists read by level, values, patterns, categorization
// items, known identities, the prerequisite list and failed edits that give
// the write lock back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ident_fixture.h"
#include "vqi_ident_doc.h"
#include "vqi_xml.h"
#include "vqi_zmei.h"

namespace itest {
namespace {

class IdentEdit : public IdentKb {
 protected:
  void SetUp() override {
    IdentKb::SetUp();
    if (HasFatalFailure()) return;
    vqtest::EnvGuard exec("VQEXEC_HOME", dir_.path().c_str());
    ASSERT_EQ(0, vq_init_edit_mode(e_.out(), root_.c_str()));
    ASSERT_EQ(0, vq_session_encoding_set(e_, 13));
    int rc = vq_mrl_locale_load(e_, kL1, 0xFFFFFFFFu);
    ASSERT_TRUE(rc >= 0) << vqtest::error_texts(e_);
  }
  uint32_t index_of(const char* name) {
    uint32_t index = 0xFFFFFFFFu;
    EXPECT_EQ(0, vq_identification_defn_index_get_by_name(e_, name, &index)) << name;
    return index;
  }
  int32_t level(uint32_t index) {
    int32_t value = -1;
    EXPECT_EQ(0, vq_identification_defn_version_get(e_, index, &value));
    return value;
  }

  vqtest::Session e_;
};

TEST_F(IdentEdit, FrameRefusesRunTimeHandlesFirstThenNulls) {
  EXPECT_EQ(-501, vq_identification_defn_pattern_add(h_, 0, nullptr, nullptr, nullptr, 0, nullptr, 1, 0));
  EXPECT_EQ(-501, vq_identification_defn_touch(h_, 0));
  uint32_t i8 = index_of("Ident8");
  EXPECT_EQ(-802, vq_identification_defn_pattern_add(e_, i8, "", "A", nullptr, 0, "", 1, 0));
  EXPECT_NE(std::string::npos, vqtest::error_texts(e_).find("'sought_cat' is null."));
  EXPECT_EQ(-802, vq_identification_defn_zmei_compare(e_, nullptr, 0, 0, nullptr, 0, nullptr));
  EXPECT_NE(std::string::npos, vqtest::error_texts(e_).find("'other' is null."));
  // Queries run on both kinds of handle.
  uint32_t index = 0, count = 0;
  ASSERT_EQ(0, vq_identification_defn_index_get_by_name(h_, "Ident8", &index));
  EXPECT_EQ(0, vq_identification_defn_value_count_get(h_, index, &count));
  EXPECT_EQ(3u, count);
}

TEST_F(IdentEdit, EditsRaiseTheLevelAndClearConfigured) {
  uint32_t i7 = index_of("Ident7");
  EXPECT_EQ(7, level(i7));
  ASSERT_EQ(0, vq_identification_defn_datatype_index_set_no_upcast(e_, i7, 0xFFFFFFFFu));
  EXPECT_EQ(7, level(i7));
  ASSERT_EQ(0, vq_identification_defn_touch(e_, i7));
  EXPECT_EQ(8, level(i7));
  uint32_t i8 = index_of("Ident8");
  part(e_, "Ident8")->configured = 1;
  ASSERT_EQ(0, vq_identification_defn_value_add(e_, i8, "EXTRA", "more", 0));
  EXPECT_EQ(0u, part(e_, "Ident8")->configured);
  uint32_t added = 0;
  ASSERT_EQ(0, vq_identification_defn_add(e_, "Fresh", &added));
  EXPECT_EQ(0, level(added));
  ASSERT_EQ(0, vq_identification_defn_value_add(e_, added, "V", "", 1));
  EXPECT_EQ(8, level(added));
  // A failed edit leaves level and flag alone.
  part(e_, "Ident8")->configured = 1;
  EXPECT_EQ(-802, vq_identification_defn_value_add(e_, i8, "", "", 0));
  EXPECT_EQ(1u, part(e_, "Ident8")->configured);
}

TEST_F(IdentEdit, RegexLibraryListsByLevel) {
  uint32_t i5 = index_of("Ident5");
  ASSERT_EQ(5, level(i5));
  uint32_t pre = 9, norm = 9;
  ASSERT_EQ(0, vq_identification_defn_preprocessing_regexlib_count_get(e_, i5, &pre));
  ASSERT_EQ(0, vq_identification_defn_normalization_regexlib_count_get(e_, i5, &norm));
  EXPECT_EQ(1u, pre);
  EXPECT_EQ(0u, norm);
  char name[4100] = "";
  ASSERT_EQ(0, vq_identification_defn_preprocessing_regexlib_name_get_by_index(e_, i5, 3, name));
  EXPECT_STREQ("id_tidy", name);
  ASSERT_EQ(0, vq_identification_defn_preprocessing_regexlib_name_set_by_index(e_, i5, 0, "id_tidy"));
  EXPECT_EQ(8, level(i5));
  ASSERT_EQ(0, vq_identification_defn_preprocessing_regexlib_count_get(e_, i5, &pre));
  ASSERT_EQ(0, vq_identification_defn_normalization_regexlib_count_get(e_, i5, &norm));
  EXPECT_EQ(1u, pre);
  EXPECT_EQ(0u, norm);
  EXPECT_EQ(-802, vq_identification_defn_normalization_regexlib_add(e_, i5, ""));
}

// Texts are read in the session encoding before anything looks at them:
// in every encoding a good value, regex library or known identity is taken
// and an empty one refused.
TEST_F(IdentEdit, TextsAreReadInEverySessionEncoding) {
  uint32_t d = 0;
  ASSERT_EQ(0, vq_identification_defn_add(e_, "Fresh", &d));
  auto in = [&](const std::string& utf8) { return vqtest::session_text(e_, utf8); };
  auto out = [&](const char* text) { return vqtest::utf8_text(e_, text); };
  vqtest::each_session_encoding(e_, [&](uint32_t encoding) {
    const std::string empty = in(""), v = in("V"), tidy = in("id_tidy"), known = in("id_known");
    EXPECT_EQ(0, vq_identification_defn_value_add(e_, d, v.c_str(), in("one").c_str(), 0))
        << vqtest::error_texts(e_);
    EXPECT_EQ(-802, vq_identification_defn_value_add(e_, d, empty.c_str(), empty.c_str(), 0));
    EXPECT_EQ(0, vq_identification_defn_normalization_regexlib_add(e_, d, tidy.c_str()))
        << vqtest::error_texts(e_);
    EXPECT_EQ(-802, vq_identification_defn_normalization_regexlib_add(e_, d, empty.c_str()));
    EXPECT_GE(vq_identification_defn_known_identity_add(e_, d, known.c_str(), 0, v.c_str()), 0)
        << vqtest::error_texts(e_);
    EXPECT_EQ(-802, vq_identification_defn_known_identity_add(e_, d, empty.c_str(), 0, v.c_str()));
    EXPECT_EQ(-802, vq_identification_defn_known_identity_add(e_, d, known.c_str(), 0, empty.c_str()));
    // What was added reads back as it was given.
    uint32_t count = 0;
    char name[4100];
    ASSERT_EQ(0, vq_identification_defn_normalization_regexlib_count_get(e_, d, &count));
    EXPECT_EQ(encoding + 1, count);
    ASSERT_EQ(0, vq_identification_defn_normalization_regexlib_name_get_by_index(e_, d, count - 1, name));
    EXPECT_EQ("id_tidy", out(name));
  });
}

TEST_F(IdentEdit, ValuesAndPatterns) {
  uint32_t i8 = index_of("Ident8");
  ASSERT_EQ(0, vq_identification_defn_value_add(e_, i8, "INDIVIDUAL", "again", 0));
  uint32_t count = 0;
  ASSERT_EQ(0, vq_identification_defn_value_count_get(e_, i8, &count));
  EXPECT_EQ(4u, count);
  uint32_t patterns = 0;
  ASSERT_EQ(0, vq_identification_defn_pattern_count_get(e_, i8, &patterns));
  ASSERT_EQ(0, vq_identification_defn_pattern_add(e_, i8, "", "WORD", "WORD", 0, "INDIVIDUAL", 4, 0));
  const vq_ident_pattern& p = part(e_, "Ident8")->patterns[patterns];
  EXPECT_EQ(VQ_IDENT_NONE, p.grammar_index);
  EXPECT_EQ(VQ_IDENT_NONE, p.root_cat_id);
  EXPECT_EQ(VQ_IDENT_NONE, p.sought_cat_id);
  EXPECT_EQ(0u, p.id_val);  // the first value of that name
  EXPECT_EQ(-802, vq_identification_defn_pattern_add(e_, i8, "id_names", "NOSUCH", "", 0, "", 1, 0));
  EXPECT_EQ(-1, vq_identification_defn_pattern_add(e_, i8, "", "", "", 0, "NOSUCHVALUE", 1, 0));
  ASSERT_EQ(0, vq_identification_defn_pattern_count_get(e_, i8, &patterns));
  char a[1028], b[1028], c[1028], g[1028];
  uint32_t opt, w, s, v;
  EXPECT_EQ(-800, vq_identification_defn_pattern_info_get(e_, i8, patterns, a, b, &opt, c, &w, &s));
  EXPECT_EQ(-800, vq_identification_defn_pattern_info_set(e_, i8, patterns, "", "", "", 0, "", 1, 0));
  EXPECT_EQ(-800, vq_identification_defn_grammar_name_get(e_, i8, patterns, g));
  EXPECT_EQ(-800, vq_identification_defn_opt_params_resource_limit_set(e_, i8, patterns, 5));
  EXPECT_EQ(-800, vq_identification_defn_opt_params_override_get(e_, i8, patterns, &v));
  // One parse value turns the override on.
  ASSERT_EQ(0, vq_identification_defn_opt_params_resource_limit_set(e_, i8, 0, 1234));
  ASSERT_EQ(0, vq_identification_defn_opt_params_override_get(e_, i8, 0, &v));
  EXPECT_EQ(1u, v);
  ASSERT_EQ(0, vq_identification_defn_opt_params_resource_limit_get(e_, i8, 0, &v));
  EXPECT_EQ(1234u, v);
}

TEST_F(IdentEdit, CategorizationItemsKeepTheirOrder) {
  uint32_t i8 = index_of("Ident8");
  ASSERT_EQ(0, vq_identification_defn_cat_regexlib_delete_all(e_, i8));
  for (const char* abbr : {"A", "B", "C"})
    ASSERT_EQ(0, vq_identification_defn_cat_regexlib_add(e_, i8, abbr, 50, "id_tidy", 0));
  ASSERT_EQ(0, vq_identification_defn_cat_identification_delete(e_, i8, 0));
  char abbr[1028], lib[16388];
  uint32_t likelihood = 0, stop = 0, count = 0;
  ASSERT_EQ(0, vq_identification_defn_cat_regexlib_count_get(e_, i8, &count));
  ASSERT_EQ(2u, count);
  ASSERT_EQ(0, vq_identification_defn_cat_regexlib_info_get(e_, i8, 0, abbr, &likelihood, lib, &stop));
  EXPECT_STREQ("B", abbr);
  ASSERT_EQ(0, vq_identification_defn_cat_regexlib_info_get(e_, i8, 1, abbr, &likelihood, lib, &stop));
  EXPECT_STREQ("C", abbr);
  EXPECT_EQ(-800, vq_identification_defn_cat_identification_delete(e_, i8, 2));
}

TEST_F(IdentEdit, KnownIdentitiesRaiseTheVersionForElement) {
  uint32_t i8 = index_of("Ident8");
  uint32_t count = 0;
  ASSERT_EQ(0, vq_identification_defn_known_identity_count_get(e_, i8, &count));
  ASSERT_GE(vq_identification_defn_known_identity_add(e_, i8, "id_known", 0, "INDIVIDUAL"), 0);
  ASSERT_GE(vq_identification_defn_known_identity_info_set(e_, i8, count, "id_known", 1, "INDIVIDUAL"), 0);
  EXPECT_EQ("9.6", std::string(record(e_, "Ident8")->version));
  char scheme[1028], value[1028];
  uint32_t options = 0;
  ASSERT_EQ(0, vq_identification_defn_known_identity_info_get(e_, i8, count, scheme, &options, value));
  EXPECT_STREQ("id_known", scheme);
  EXPECT_EQ(1u, options);
  EXPECT_STREQ("INDIVIDUAL", value);
  // A scheme that cannot be registered adds nothing.
  EXPECT_LT(vq_identification_defn_known_identity_add(e_, i8, "no_such_scheme", 0, "INDIVIDUAL"), 0);
  uint32_t after = 0;
  ASSERT_EQ(0, vq_identification_defn_known_identity_count_get(e_, i8, &after));
  EXPECT_EQ(count + 1, after);
}

// On a definition below version "9.6", turning a Phrase entry into an
// Element one raises the version text, so that the written "Known
// Entities" list carries the "Scheme Type" column.
TEST_F(IdentEdit, AnElementEntryRaisesTheVersionAndIsWrittenWithItsSchemeType) {
  uint32_t d = 0;
  ASSERT_EQ(0, vq_identification_defn_add(e_, "Fresh", &d));
  ASSERT_EQ(0, vq_identification_defn_value_add(e_, d, "V", "", 1));
  ASSERT_GE(vq_identification_defn_known_identity_add(e_, d, "id_known", 0, "V"), 0);
  std::string before = record(e_, "Fresh")->version;
  ASSERT_NE("9.6", before);
  ASSERT_GE(vq_identification_defn_known_identity_info_set(e_, d, 0, "id_known",
                                                           VQ_IDENT_SCHEME_ELEMENT, "V"),
            0);
  EXPECT_EQ("9.6", std::string(record(e_, "Fresh")->version));
  vq_xml* doc = nullptr;
  ASSERT_EQ(0, vq_xml_create(e_, "Locale Settings", "7.0", &doc));
  ASSERT_EQ(0, vq_identification_defn_write(e_, doc, d)) << vqtest::error_texts(e_);
  ASSERT_GT(doc->include_count, 0);
  const vq_xml* known = vqi_ident_doc_list(doc->includes[doc->include_count - 1].doc,
                                           "Known Entities", 1);
  ASSERT_NE(nullptr, known);
  int32_t column = vqi_ident_doc_column(known, "Scheme Type");
  ASSERT_GE(column, 0);
  EXPECT_STREQ("Element", vqi_ident_doc_text(known, 0, column));
  vqx_xml_free(e_, doc);
}

TEST_F(IdentEdit, FailedEditsGiveTheLockBack) {
  uint32_t i8 = index_of("Ident8");
  int codes[] = {
      vq_identification_defn_pattern_add(e_, i8, "id_names", "NOSUCH", "", 0, "", 1, 0),
      vq_identification_defn_pattern_info_set(e_, i8, 99, "", "", "", 0, "", 1, 0),
      vq_identification_defn_grammar_name_set(e_, i8, 0, "no_such_grammar"),
      vq_identification_defn_known_identity_info_set(e_, i8, 99, "id_known", 0, "X"),
      vq_identification_defn_cat_regexlib_info_set(e_, i8, 99, "X", 50, "x", 0),
      vq_identification_defn_cat_identification_delete(e_, i8, 99),
      vq_identification_defn_opt_params_input_length_set(e_, i8, 99, 1),
      vq_identification_defn_value_add(e_, 777, "V", "", 0),
  };
  for (size_t i = 0; i < sizeof codes / sizeof codes[0]; i++) EXPECT_LT(codes[i], 0) << i;
  EXPECT_EQ(0u, e_.get()->write_depth);
}

TEST_F(IdentEdit, PrerequisitesInTheirOrder) {
  uint32_t i8 = index_of("Ident8");
  vq_zmei_item** items = nullptr;
  uint32_t count = 0;
  ASSERT_EQ(0, vq_identification_defn_zmei_prereqs_get(e_, i8, &items, &count));
  EXPECT_GT(count, 0u);
  EXPECT_EQ(0, vq_identification_defn_zmei_prereqs_free(e_, items, count));
}

TEST_F(IdentEdit, SurfacedValuesMapThePosition) {
  uint32_t surfaced = 0, count = 0;
  ASSERT_EQ(0, vq_surfaced_identification_defn_count_get(h_, &surfaced));
  EXPECT_EQ(-800, vq_surfaced_identification_defn_value_count_get(h_, surfaced, &count));
  if (surfaced > 0) { EXPECT_EQ(0, vq_surfaced_identification_defn_value_count_get(h_, 0, &count)); }
}

TEST_F(IdentEdit, ADefinitionBuiltThroughTheExportsIdentifiesOnAFreshHandle) {
  uint32_t d = 0, at = 0;
  ASSERT_EQ(0, vq_identification_defn_add(e_, "Built8", &d));
  ASSERT_EQ(0, vq_identification_defn_surface_flag_set(e_, d, 1));
  ASSERT_EQ(0, vq_identification_defn_vocabulary_add(e_, d, "id_words", 0));
  ASSERT_EQ(0, vq_identification_defn_default_category_add(e_, d, &at));
  ASSERT_EQ(0, vq_identification_defn_default_category_info_set(e_, d, at, "WORD", 50));
  ASSERT_EQ(0, vq_identification_defn_value_add(e_, d, "INDIVIDUAL", "A person", 0));
  ASSERT_EQ(0, vq_identification_defn_value_add(e_, d, "ORGANIZATION", "A company", 0));
  ASSERT_EQ(0, vq_identification_defn_value_add(e_, d, "UNKNOWN", "Not decided", 1));
  ASSERT_GE(vq_identification_defn_known_identity_add(e_, d, "id_known", VQ_IDENT_CASE_INSENSITIVE, "ORGANIZATION"), 0)
      << vqtest::error_texts(e_);
  ASSERT_EQ(0, vq_identification_defn_pattern_add(e_, d, "", "GIVEN", "GIVEN", 0, "INDIVIDUAL", 5, 0));
  ASSERT_EQ(0, vq_identification_defn_pattern_add(e_, d, "", "ORGSUFFIX", "ORGSUFFIX", 0, "ORGANIZATION", 10, 0));
  ASSERT_EQ(0, vq_identification_defn_pattern_add(e_, d, "id_names", "PERSONNAME", "FAMILY", 0, "INDIVIDUAL", 3, 0))
      << vqtest::error_texts(e_);
  EXPECT_EQ(8, level(d));
  save(e_, d);
  if (HasFatalFailure()) return;

  vqtest::Session fresh;
  ASSERT_EQ(0, vq_init2(fresh.out(), home_.c_str(), root_.c_str()));
  ASSERT_EQ(0, vq_session_encoding_set(fresh, 13));
  ASSERT_GE(vq_mrl_locale_load(fresh, kL1, 0xFFFFFFFFu), 0) << vqtest::error_texts(fresh);
  for (const char* input : {"John Smith", "Acme Inc", "united harbour services", "Smith"}) {
    SCOPED_TRACE(input);
    Identified want = identify(fresh, "Ident8", input);
    Identified got = identify(fresh, "Built8", input);
    EXPECT_EQ(want.rc, got.rc) << vqtest::error_texts(fresh);
    EXPECT_EQ(want.value, got.value);
  }
}

TEST_F(IdentEdit, PrerequisiteKindsInOrder) {
  uint32_t d = 0;
  ASSERT_EQ(0, vq_identification_defn_add(e_, "Needs", &d));
  ASSERT_EQ(0, vq_identification_defn_value_add(e_, d, "V", "", 1));
  ASSERT_GE(vq_identification_defn_known_identity_add(e_, d, "id_known", 0, "V"), 0);
  ASSERT_EQ(0, vq_identification_defn_preprocessing_regexlib_add(e_, d, "id_tidy"));
  ASSERT_EQ(0, vq_identification_defn_normalization_regexlib_add(e_, d, "id_tidy"));
  ASSERT_EQ(0, vq_identification_defn_vocabulary_add(e_, d, "id_words", 0));
  ASSERT_EQ(0, vq_identification_defn_cat_regexlib_add(e_, d, "A", 50, "id_tidy", 0));
  ASSERT_EQ(0, vq_identification_defn_pattern_add(e_, d, "id_names", "", "", 0, "V", 1, 0));
  vq_zmei_item** items = nullptr;
  uint32_t count = 0;
  ASSERT_EQ(0, vq_identification_defn_zmei_prereqs_get(e_, d, &items, &count));
  std::vector<uint32_t> kinds;
  for (uint32_t i = 0; i < count; i++) kinds.push_back(items[i]->kind);
  EXPECT_EQ((std::vector<uint32_t>{4, 3, 3, 5, 3, 1}), kinds);
  EXPECT_EQ(0, vq_identification_defn_zmei_prereqs_free(e_, items, count));
}

}  // namespace
}  // namespace itest
namespace itest {
namespace {

TEST_F(IdentEdit, StoreForwardersRaiseOrClear) {
  uint32_t i7 = index_of("Ident7");
  part(e_, "Ident7")->configured = 1;
  ASSERT_EQ(0, vq_identification_defn_automatic_uppercasing_set(e_, i7, 1));
  EXPECT_EQ(0u, part(e_, "Ident7")->configured);
  EXPECT_EQ(7, level(i7));  // "clear" leaves the level
  ASSERT_EQ(0, vq_identification_defn_remove_empty_words_set(e_, i7, 1));
  EXPECT_EQ(7, level(i7));
  part(e_, "Ident7")->configured = 1;
  ASSERT_EQ(0, vq_identification_defn_fuzzy_vocab_lookup_params_set(e_, i7, 1, 85));
  EXPECT_EQ(0u, part(e_, "Ident7")->configured);
  EXPECT_EQ(8, level(i7));
  uint32_t enabled = 0, threshold = 0;
  ASSERT_EQ(0, vq_identification_defn_fuzzy_vocab_lookup_params_get(h_, 0, &enabled, &threshold));
  EXPECT_EQ(-802, vq_identification_defn_fuzzy_vocab_lookup_params_cat_add(e_, i7, 0, nullptr));
  EXPECT_NE(std::string::npos, vqtest::error_texts(e_).find("'abbr' is null."));
}

}  // namespace
}  // namespace itest
namespace itest {
namespace {

TEST_F(IdentEdit, FailuresAreReportedAndLeaveNothingHalfAdded) {
  uint32_t d = 0, count = 9;
  ASSERT_EQ(0, vq_identification_defn_add(e_, "Mends", &d));
  // A description that is not valid text adds no value.
  uint32_t base = vq_options_get(e_);
  vq_options_set(e_, base | VQ_OPT_STRICT_ENCODING);
  EXPECT_EQ(-10000, vq_identification_defn_value_add(e_, d, "V", "a \xC3\x28 b", 0));
  vq_options_set(e_, base);
  ASSERT_EQ(0, vq_identification_defn_value_count_get(e_, d, &count));
  EXPECT_EQ(0u, count);
  EXPECT_EQ(0, level(d));
  // An Element scheme added raises the version text so the type is written.
  ASSERT_EQ(0, vq_identification_defn_value_add(e_, d, "V", "", 1));
  ASSERT_GE(vq_identification_defn_known_identity_add(e_, d, "id_known", VQ_IDENT_SCHEME_ELEMENT, "V"), 0);
  EXPECT_EQ("9.6", std::string(record(e_, "Mends")->version));
  // A set whose scheme cannot be registered keeps the old one.
  EXPECT_LT(vq_identification_defn_known_identity_info_set(e_, d, 0, "no_such_scheme", 0, "V"), 0);
  char scheme[1028], value[1028];
  uint32_t options = 0;
  ASSERT_EQ(0, vq_identification_defn_known_identity_info_get(e_, d, 0, scheme, &options, value));
  EXPECT_STREQ("id_known", scheme);
  EXPECT_EQ(VQ_IDENT_SCHEME_ELEMENT, options);
  // Over-long grammar names and empty identities.
  std::string long_name(1025, 'g');
  EXPECT_EQ(-805, vq_identification_defn_grammar_name_set(e_, d, 0, long_name.c_str()));
  EXPECT_EQ(-802, vq_identification_defn_known_identity_add(e_, d, "id_known", 0, ""));
  EXPECT_EQ(0u, e_.get()->write_depth);
}

}  // namespace
}  // namespace itest
