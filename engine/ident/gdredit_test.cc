// Gender definition editing through the vq_gender_defn_ exports: the
// frame, the gender values, the token settings, the conversion to the
// per-token layout that some of them run, and a definition built only
// through the exports, saved and run by a fresh run-time handle.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "gender_fixture.h"
#include "tamsel.h"
#include "vq_test_env.h"
#include "vqi_zmei.h"

namespace {

using gtest_gender::GenderKb;

class GenderEdit : public GenderKb {
 protected:
  void SetUp() override {
    GenderKb::SetUp();
    if (HasFatalFailure()) return;
    edit_open(e_);
  }
  uint32_t index(const char* name) { return index_of(e_, name); }
  int32_t level(const char* name) { return record(e_, name)->format_level; }
  vqtest::Session e_;
};

TEST_F(GenderEdit, RunTimeHandleGetsMinus501BeforeNullChecks) {
  EXPECT_EQ(-501, vq_gender_defn_value_add(h_, 0, nullptr, nullptr, 0));
  EXPECT_EQ(-501, vq_gender_defn_token_category_add(h_, 0, 0, nullptr, nullptr));
  EXPECT_EQ(-501, vq_gender_defn_token_vocabulary_add(h_, 0, 0, nullptr, 0));
  EXPECT_EQ(-501, vq_gender_defn_token_regexlib_add(h_, 0, 0, nullptr, nullptr));
  EXPECT_EQ(-501, vq_gender_defn_token_chopper_name_set(h_, 0, 0, nullptr));
  EXPECT_EQ(-501, vq_gender_defn_values_delete_all(h_, 0));
  EXPECT_EQ(-501, vq_gender_defn_comments_set(h_, 0, nullptr));
  uint32_t count = 0;
  EXPECT_EQ(0, vq_gender_defn_value_count_get(h_, index_of(h_, "Name"), &count));
  EXPECT_EQ(3u, count);
  EXPECT_EQ(-802, vq_gender_defn_value_count_get(h_, 0, nullptr));
}

TEST_F(GenderEdit, ValuesAreCutMayRepeatAndShareTheDefaultFlag) {
  uint32_t i = index("Name");
  EXPECT_EQ(-802, vq_gender_defn_value_add(e_, i, "", "empty", 0));
  EXPECT_EQ(0, vq_gender_defn_value_add(e_, i, "FEMALE", "six letters", 1));
  EXPECT_EQ(0, vq_gender_defn_value_add(e_, i, "FEMALE", "again", 1));
  uint32_t count = 0;
  ASSERT_EQ(0, vq_gender_defn_value_count_get(e_, i, &count));
  ASSERT_EQ(5u, count);
  char value[1028], desc[1028];
  uint32_t flag = 9;
  ASSERT_EQ(0, vq_gender_defn_value_info_get(e_, i, 3, value, desc, &flag));
  EXPECT_STREQ("FEMA", value);
  EXPECT_STREQ("six letters", desc);
  EXPECT_EQ(1u, flag);
  EXPECT_EQ(-800, vq_gender_defn_value_info_get(e_, i, 5, value, desc, &flag));
  EXPECT_EQ(0, level("Old"));
  // Value, category, match library and stop flag edits keep the layout.
  uint32_t old = index("Old");
  EXPECT_EQ(0, vq_gender_defn_value_add(e_, old, "X", "x", 0));
  EXPECT_EQ(0, vq_gender_defn_token_category_add(e_, old, 0, "OTHER", "X"));
  EXPECT_EQ(0, vq_gender_defn_token_stop_flag_set(e_, old, 0, 1));
  EXPECT_EQ(100, vq_gender_defn_token_regexlib_add(e_, old, 0, "gdr_a", "F"));
  EXPECT_EQ(0, level("Old"));
  EXPECT_EQ(0, vq_gender_defn_values_delete_all(e_, i));
  ASSERT_EQ(0, vq_gender_defn_value_count_get(e_, i, &count));
  EXPECT_EQ(0u, count);
}

TEST_F(GenderEdit, CategoriesAndMatchLibraries) {
  uint32_t i = index("Name");
  EXPECT_EQ(-802, vq_gender_defn_token_category_add(e_, i, 0, "", "M"));
  EXPECT_EQ(-802, vq_gender_defn_token_category_add(e_, i, 0, "HE", ""));
  EXPECT_EQ(0, vq_gender_defn_token_category_add(e_, i, 0, "he", "MALE"));
  char a[1028], v[1028];
  ASSERT_EQ(0, vq_gender_defn_token_category_info_get(e_, i, 0, 2, a, v));
  EXPECT_STREQ("he", a);  // kept as given
  EXPECT_STREQ("MALE", v);
  EXPECT_EQ(-800, vq_gender_defn_token_category_info_get(e_, i, 0, 3, a, v));
  EXPECT_EQ(-802, vq_gender_defn_token_regexlib_add(e_, i, 0, "", "F"));
  EXPECT_EQ(-802, vq_gender_defn_token_regexlib_add(e_, i, 0, "gdr_a", ""));
  EXPECT_EQ(-400, vq_gender_defn_token_regexlib_add(e_, i, 0, "gdr_nosuch", "F"));
  uint32_t count = 0;
  ASSERT_EQ(0, vq_gender_defn_token_regexlib_count_get(e_, i, 0, &count));
  EXPECT_EQ(1u, count);
  // gdr_tidy is in use by "Old" already.
  EXPECT_EQ(100, vq_gender_defn_token_regexlib_info_set(e_, i, 0, 0, "gdr_tidy", "M"));
  ASSERT_EQ(0, vq_gender_defn_token_regexlib_info_get(e_, i, 0, 0, a, v));
  EXPECT_STREQ("gdr_tidy", a);
  EXPECT_STREQ("M", v);
  EXPECT_EQ(-800, vq_gender_defn_token_regexlib_info_set(e_, i, 0, 1, "gdr_a", "F"));
  EXPECT_EQ(0, vq_gender_defn_token_regexlibs_delete_all(e_, i, 0));
  ASSERT_EQ(0, vq_gender_defn_token_regexlib_count_get(e_, i, 0, &count));
  EXPECT_EQ(0u, count);
  EXPECT_EQ(0, vq_gender_defn_token_categories_delete_all(e_, i, 0));
  ASSERT_EQ(0, vq_gender_defn_token_category_count_get(e_, i, 0, &count));
  EXPECT_EQ(0u, count);
  // Shelved and missing tokens.
  EXPECT_EQ(-800, vq_gender_defn_token_category_count_get(e_, i, 40, &count));
}

// Texts are read in the session encoding before anything looks at them:
// in every encoding a good value, category or match library is taken and
// an empty one refused, and a definition is chosen by its name.
TEST_F(GenderEdit, TextsAreReadInEverySessionEncoding) {
  const uint32_t i = index("Name");
  auto in = [&](const std::string& utf8) { return vqtest::session_text(e_, utf8); };
  auto out = [&](const char* text) { return vqtest::utf8_text(e_, text); };
  vqtest::each_session_encoding(e_, [&](uint32_t) {
    // Values are exported in at most 4 bytes: one letter fits every encoding.
    const std::string empty = in(""), he = in("he"), m = in("M"), lib = in("gdr_a"), f = in("F"),
                      desc = in("desc");
    EXPECT_EQ(0, vq_gender_defn_value_add(e_, i, f.c_str(), desc.c_str(), 0))
        << vqtest::error_texts(e_);
    EXPECT_EQ(-802, vq_gender_defn_value_add(e_, i, empty.c_str(), desc.c_str(), 0));
    EXPECT_EQ(0, vq_gender_defn_token_category_add(e_, i, 0, he.c_str(), m.c_str()));
    EXPECT_EQ(-802, vq_gender_defn_token_category_add(e_, i, 0, empty.c_str(), m.c_str()));
    EXPECT_EQ(-802, vq_gender_defn_token_category_add(e_, i, 0, he.c_str(), empty.c_str()));
    EXPECT_GE(vq_gender_defn_token_regexlib_add(e_, i, 0, lib.c_str(), f.c_str()), 0)
        << vqtest::error_texts(e_);
    EXPECT_EQ(-802, vq_gender_defn_token_regexlib_add(e_, i, 0, empty.c_str(), f.c_str()));
    EXPECT_EQ(-802, vq_gender_defn_token_regexlib_add(e_, i, 0, lib.c_str(), empty.c_str()));
    // What was added reads back as it was given.
    char a[4100], b[4100];
    uint32_t count = 0, flag = 0;
    ASSERT_EQ(0, vq_gender_defn_value_count_get(e_, i, &count));
    ASSERT_EQ(0, vq_gender_defn_value_info_get(e_, i, count - 1, a, b, &flag));
    EXPECT_EQ("F", out(a));
    EXPECT_EQ("desc", out(b));
    ASSERT_EQ(0, vq_gender_defn_token_category_count_get(e_, i, 0, &count));
    ASSERT_EQ(0, vq_gender_defn_token_category_info_get(e_, i, 0, count - 1, a, b));
    EXPECT_EQ("he", out(a));
    EXPECT_EQ("M", out(b));
    ASSERT_EQ(0, vq_gender_defn_token_regexlib_count_get(e_, i, 0, &count));
    ASSERT_EQ(0, vq_gender_defn_token_regexlib_info_get(e_, i, 0, count - 1, a, b));
    EXPECT_EQ("gdr_a", out(a));
    EXPECT_EQ("F", out(b));
    // The definition named, an unknown one, and "Name" for an empty name.
    char gender[64];
    EXPECT_EQ(0, vq_gender_determine(e_, in("Old").c_str(), in("Mary Smith").c_str(), gender));
    EXPECT_EQ("F", out(gender));
    EXPECT_EQ(-801, vq_gender_determine(e_, in("No Such Definition").c_str(),
                                        in("Mary Smith").c_str(), gender));
    EXPECT_GE(vq_gender_determine(e_, empty.c_str(), in("Mary Smith").c_str(), gender), 0)
        << vqtest::error_texts(e_);
  });
}

TEST_F(GenderEdit, AVocabularyOnAnOldLayoutTokenConvertsTheDefinition) {
  uint32_t old = index("Old");
  ASSERT_EQ(0, level("Old"));
  EXPECT_EQ(0, vq_gender_defn_token_vocabulary_add(e_, old, 1, "gdr_extra", 0))
      << vqtest::error_texts(e_);
  vq_defn* d = record(e_, "Old");
  EXPECT_EQ(9, d->format_level);
  EXPECT_EQ(0u, d->vocabulary_count);
  EXPECT_EQ(0u, d->normalization_regexlib_count);
  for (uint32_t t = 0; t < d->tokens.count; t++) EXPECT_EQ(9u, d->tokens.items[t].format_level);
  // The token keeps the copy made at load time and the new one.
  uint32_t count = 0;
  ASSERT_EQ(0, vq_gender_defn_token_vocabulary_count_get(e_, old, 1, &count));
  EXPECT_EQ(2u, count);
  char name[4100];
  uint32_t stop = 9;
  ASSERT_EQ(0, vq_gender_defn_token_vocabulary_info_get_by_index(e_, old, 1, 1, name, &stop));
  EXPECT_STREQ("gdr_extra", name);
  EXPECT_EQ(0u, stop);
  // The same genders as before.
  char gender[8];
  EXPECT_EQ(0, vq_gender_determine(e_, "Old", "Mary Smith", gender));
  EXPECT_STREQ("F", gender);
  // Bad names.
  std::string long_name(1100, 'v');
  EXPECT_EQ(-805, vq_gender_defn_token_vocabulary_add(e_, old, 0, long_name.c_str(), 0));
  EXPECT_GT(0, vq_gender_defn_token_vocabulary_add(e_, old, 0, "gdr_nosuch", 0));
  EXPECT_NE(std::string::npos, vqtest::error_texts(e_).find("gdr_nosuch")) << vqtest::error_texts(e_);
}

TEST_F(GenderEdit, VocabularyInfoSetChangesOnlyWhatDiffers) {
  // The same name and stop flag: nothing changes, not even the layout.
  ASSERT_EQ(0, vq_gender_defn_token_vocabulary_info_set_by_index(e_, index("Old"), 0, 0,
                                                                 "gdr_given", 0));
  EXPECT_EQ(0, level("Old"));
  uint32_t i = index("Name");
  vq_defn* d = record(e_, "Name");
  ASSERT_EQ(0, vq_gender_defn_token_vocabulary_info_set_by_index(e_, i, 0, 0, "gdr_given", 0));
  EXPECT_EQ(-800, vq_gender_defn_token_vocabulary_info_set_by_index(e_, i, 0, 1, "gdr_given", 0));
  ASSERT_EQ(0, vq_gender_defn_token_vocabulary_info_set_by_index(e_, i, 0, 0, "gdr_extra", 1));
  char name[4100];
  uint32_t stop = 0;
  ASSERT_EQ(0, vq_gender_defn_token_vocabulary_info_get_by_index(e_, i, 0, 0, name, &stop));
  EXPECT_STREQ("gdr_extra", name);
  EXPECT_EQ(1u, stop);
  EXPECT_EQ(9, d->format_level);
  EXPECT_EQ(0, vq_gender_defn_token_vocabulary_delete_all(e_, i, 0));
  uint32_t count = 9;
  ASSERT_EQ(0, vq_gender_defn_token_vocabulary_count_get(e_, i, 0, &count));
  EXPECT_EQ(0u, count);
}

TEST_F(GenderEdit, FuzzyLookupParameters) {
  uint32_t i = index("Fuzzy");
  uint32_t enabled = 9, threshold = 9;
  ASSERT_EQ(0, vq_gender_defn_token_fuzzy_vocab_lookup_params_get_by_index(e_, i, 0, 0, &enabled,
                                                                           &threshold));
  EXPECT_EQ(1u, enabled);
  EXPECT_EQ(80u, threshold);
  ASSERT_EQ(0, vq_gender_defn_token_fuzzy_vocab_lookup_params_set_by_index(e_, i, 0, 0, 1, 90));
  ASSERT_EQ(0, vq_gender_defn_token_fuzzy_vocab_lookup_params_set_by_index(e_, i, 0, 0, 0, 50));
  ASSERT_EQ(0, vq_gender_defn_token_fuzzy_vocab_lookup_params_get_by_index(e_, i, 0, 0, &enabled,
                                                                           &threshold));
  EXPECT_EQ(0u, enabled);
  EXPECT_EQ(90u, threshold);  // kept while disabled
  EXPECT_EQ(-800, vq_gender_defn_token_fuzzy_vocab_lookup_params_set_by_index(e_, i, 0, 1, 1, 90));
  ASSERT_EQ(0, vq_gender_defn_token_fuzzy_vocab_lookup_params_cat_add(e_, i, 0, 0, "FEMALE"));
  std::string long_cat(129, 'c');
  EXPECT_EQ(-802, vq_gender_defn_token_fuzzy_vocab_lookup_params_cat_add(e_, i, 0, 0,
                                                                          long_cat.c_str()));
  uint32_t count = 0;
  ASSERT_EQ(0, vq_gender_defn_token_fuzzy_vocab_lookup_params_cat_count_get(e_, i, 0, 0, &count));
  EXPECT_EQ(1u, count);
  char abbr[1028];
  ASSERT_EQ(0, vq_gender_defn_token_fuzzy_vocab_lookup_params_cat_get(e_, i, 0, 0, 0, abbr));
  EXPECT_STREQ("FEMALE", abbr);
  EXPECT_EQ(-800, vq_gender_defn_token_fuzzy_vocab_lookup_params_cat_get(e_, i, 0, 0, 1, abbr));
  ASSERT_EQ(0, vq_gender_defn_token_fuzzy_vocab_lookup_params_cats_delete_all(e_, i, 0, 0));
  ASSERT_EQ(0, vq_gender_defn_token_fuzzy_vocab_lookup_params_cat_count_get(e_, i, 0, 0, &count));
  EXPECT_EQ(0u, count);
}

TEST_F(GenderEdit, ChopperNamesAndTheDefaultDefinition) {
  uint32_t i = index("Chopped");
  char name[1028];
  ASSERT_EQ(0, vq_gender_defn_token_chopper_name_get(e_, i, 0, name));
  EXPECT_STREQ("tabled", name);
  ASSERT_EQ(0, vq_gender_defn_token_chopper_name_set(e_, i, 0, "tabled"));
  EXPECT_NE(VQ_DEFN_NONE, token_part(e_, "Chopped", 0)->chopper);
  EXPECT_EQ(9u, record(e_, "Chopped")->tokens.items[1].format_level);  // converted anyway
  ASSERT_EQ(0, vq_gender_defn_token_chopper_name_set(e_, i, 0, ""));
  ASSERT_EQ(0, vq_gender_defn_token_chopper_name_get(e_, i, 0, name));
  EXPECT_STREQ("", name);
  uint32_t def = 0;
  ASSERT_EQ(0, vq_gender_defn_index_get_default(e_, &def));
  EXPECT_EQ(index("Name"), def);
  char pname[1028];
  EXPECT_EQ(-708, vq_gender_defn_parse_defn_token_name_get(e_, index("First Name"), 0, pname));
  ASSERT_EQ(0, vq_gender_defn_parse_defn_token_name_get(e_, index("Name"), 2, pname));
  EXPECT_STREQ("Family Name", pname);
  uint32_t count = 0;
  ASSERT_EQ(0, vq_gender_defn_parse_defn_token_count_get(e_, index("Name"), &count));
  EXPECT_EQ(3u, count);
}

TEST_F(GenderEdit, ADefinitionBuiltThroughTheExportsRunsWhenSaved) {
  uint32_t d = 0, t = 0;
  ASSERT_EQ(0, vq_gender_defn_add(e_, "Built", &d)) << vqtest::error_texts(e_);
  uint32_t dt = 0;
  ASSERT_EQ(0, vq_gender_defn_datatype_index_get(e_, index("First Name"), &dt));
  ASSERT_EQ(0, vq_gender_defn_datatype_index_set(e_, d, dt));
  ASSERT_EQ(0, vq_gender_defn_token_add(e_, d, "Given Name", &t)) << vqtest::error_texts(e_);
  EXPECT_EQ(9, record(e_, "Built")->format_level);
  ASSERT_EQ(0, vq_gender_defn_value_add(e_, d, "M", "Male", 0));
  ASSERT_EQ(0, vq_gender_defn_value_add(e_, d, "F", "Female", 0));
  ASSERT_EQ(0, vq_gender_defn_value_add(e_, d, "U", "Unknown", 1));
  ASSERT_EQ(0, vq_gender_defn_token_vocabulary_add(e_, d, t, "gdr_given", 0));
  ASSERT_EQ(0, vq_gender_defn_token_category_add(e_, d, t, "MALE", "M"));
  ASSERT_EQ(0, vq_gender_defn_token_category_add(e_, d, t, "FEMALE", "F"));
  EXPECT_LE(0, vq_gender_defn_token_regexlib_add(e_, d, t, "gdr_a", "F"));
  ASSERT_EQ(0, vq_gender_defn_surface_flag_set(e_, d, 1));
  ASSERT_EQ(0, vq_gender_defn_valid_set(e_, d, 1));
  vq_lock* lock = nullptr;
  ASSERT_EQ(0, vq_gender_defn_save(e_, d, &lock)) << vqtest::error_texts(e_);
  ASSERT_EQ(0, vq_gender_defn_unlock(e_, &lock));
  vq_lock_free(e_, lock);
  vqtest::Session fresh;
  ASSERT_EQ(0, vq_init2(fresh.out(), home_.c_str(), root_.c_str()));
  ASSERT_EQ(0, vq_session_encoding_set(fresh, 13));
  ASSERT_GE(vq_mrl_locale_load(fresh, gtest_gender::kL1, 0xFFFFFFFFu), 0);
  struct {
    const char* input;
    const char* gender;
  } rows[] = {{"John", "M"}, {"Mary", "F"}, {"Robin", "U"}, {"Paula", "F"}, {"PAULA", "U"}, {"", "U"}};
  for (const auto& r : rows) {
    char gender[8];
    EXPECT_EQ(0, vq_gender_determine(fresh, "Built", r.input, gender)) << vqtest::error_texts(fresh);
    EXPECT_STREQ(r.gender, gender) << r.input;
  }
}

// The kinds of a prerequisite list, in order.
std::vector<uint32_t> kinds(vq_zmei_item** arr, uint32_t sz) {
  std::vector<uint32_t> out;
  for (uint32_t i = 0; i < sz; i++) out.push_back(arr[i]->kind);
  return out;
}

TEST_F(GenderEdit, AReloadOfABrokenDefinitionWarns) {
  // A definition whose values or whose token cannot be read, or whose
  // parse definition is not valid, is reloaded with what could be read, not
  // valid, and the reload says so (105): a save would write it without
  // what was dropped.
  struct {
    const char* name;
    int rc;
    uint32_t valid;
  } cases[] = {{"Name", 0, 1},
               {"No Records", VQ_W_NOTES, 0},
               {"No Columns", VQ_W_NOTES, 0},
               {"Bad Parse", VQ_W_NOTES, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    uint32_t on_disk = 9;
    EXPECT_EQ(c.rc, vq_gender_defn_reload(e_, index(c.name), &on_disk)) << vqtest::error_texts(e_);
    EXPECT_EQ(1u, on_disk);
    EXPECT_EQ(c.valid, record(e_, c.name)->valid);
  }
}

TEST_F(GenderEdit, PrerequisitesInTheirOrder) {
  vq_zmei_item** arr = nullptr;
  uint32_t sz = 0;
  ASSERT_EQ(0, vq_gender_defn_zmei_prereqs_get(e_, index("Name"), &arr, &sz));
  EXPECT_EQ((std::vector<uint32_t>{6, 14, 5, 3}), kinds(arr, sz));
  EXPECT_STREQ("Name", arr[1]->name);
  EXPECT_STREQ("gdr_a", arr[3]->name);
  EXPECT_EQ(1u, arr[3]->flags & 1u);
  EXPECT_EQ(0u, arr[0]->flags & 1u);
  EXPECT_EQ(0, vq_gender_defn_zmei_prereqs_free(e_, arr, sz));
  // Old: the normalization library of every token, then the vocabularies,
  // then the match library.
  ASSERT_EQ(0, vq_gender_defn_zmei_prereqs_get(e_, index("Old"), &arr, &sz));
  EXPECT_EQ((std::vector<uint32_t>{6, 14, 3, 3, 3, 5, 5, 5, 3}), kinds(arr, sz));
  EXPECT_EQ(0, vq_gender_defn_zmei_prereqs_free(e_, arr, sz));
  // A token chopper comes before the libraries.
  ASSERT_EQ(0, vq_gender_defn_zmei_prereqs_get(e_, index("Chopped"), &arr, &sz));
  ASSERT_LE(3u, sz);
  EXPECT_EQ(0u, arr[2]->kind);
  // Each library item carries the locale its library reports.
  uint32_t kinds = 0;
  EXPECT_EQ("", vqtest::library_item_locales_check(e_, arr, sz, &kinds));
  EXPECT_EQ(1u, kinds & 1u) << "a chopper item";
  EXPECT_EQ(0, vq_gender_defn_zmei_prereqs_free(e_, arr, sz));
  // Nothing at all: an empty list that is still an array.
  uint32_t bare = 0;
  ASSERT_EQ(0, vq_gender_defn_add(e_, "Bare", &bare));
  arr = nullptr;
  ASSERT_EQ(0, vq_gender_defn_zmei_prereqs_get(e_, bare, &arr, &sz));
  EXPECT_EQ(0u, sz);
  EXPECT_NE(nullptr, arr);
  EXPECT_EQ(0, vq_gender_defn_zmei_prereqs_free(e_, arr, sz));
  EXPECT_EQ(0, vq_gender_defn_zmei_prereqs_free(e_, nullptr, 3));
}

TEST_F(GenderEdit, CopyCompareReplaceAndNames) {
  uint32_t source = index_of(h_, "Name");
  uint32_t copied = 0;
  EXPECT_EQ(-802, vq_gender_defn_zmei_copy(e_, nullptr, source, "f", "Copied", nullptr, 0, &copied));
  ASSERT_EQ(0, vq_gender_defn_zmei_copy(e_, h_, source, "f", "Copied", nullptr, 0, &copied))
      << vqtest::error_texts(e_);
  EXPECT_EQ(index("Copied"), copied);
  char buf[1028];
  ASSERT_EQ(0, vq_gender_defn_zmei_objname_get(e_, copied, buf));
  EXPECT_STREQ("Copied", buf);
  ASSERT_EQ(0, vq_gender_defn_zmei_filename_get(e_, copied, buf));
  EXPECT_NE('\0', buf[0]);
  uint32_t result = 9;
  ASSERT_EQ(0, vq_gender_defn_zmei_compare(e_, h_, copied, source, nullptr, 0, &result));
  EXPECT_EQ(0u, result);
  EXPECT_EQ(-802, vq_gender_defn_zmei_compare(e_, nullptr, copied, source, nullptr, 0, &result));
  // The values in another order compare the same; a stop flag does not.
  vq_gender_defn_part* p = vqi_gender_defn_part_of(record(e_, "Copied"));
  std::swap(p->values[0], p->values[1]);
  ASSERT_EQ(0, vq_gender_defn_zmei_compare(e_, h_, copied, source, nullptr, 0, &result));
  EXPECT_EQ(0u, result);
  ASSERT_EQ(0, vq_gender_defn_token_stop_flag_set(e_, copied, 0, 1));
  ASSERT_EQ(0, vq_gender_defn_zmei_compare(e_, h_, copied, source, nullptr, 0, &result));
  EXPECT_EQ(1u, result);
  // Replace loads the source over the definition.
  uint32_t mine = index("Name");
  ASSERT_EQ(0, vq_gender_defn_token_stop_flag_set(e_, mine, 0, 1));
  ASSERT_EQ(0, vq_gender_defn_zmei_replace(e_, h_, mine, source, nullptr, 0))
      << vqtest::error_texts(e_);
  uint32_t stop = 9;
  ASSERT_EQ(0, vq_gender_defn_token_stop_flag_get(e_, mine, 0, &stop));
  EXPECT_EQ(0u, stop);
  EXPECT_EQ(-501, vq_gender_defn_zmei_replace(h_, e_, mine, source, nullptr, 0));
}

// An item for an object of kind, renamed in L1.
vq_zmei_item* rename_item(vq_session* h, const char* from, const char* to, uint32_t kind) {
  vq_zmei_item* item = nullptr;
  EXPECT_EQ(0, vq_zmei_item_create(h, &item));
  strcpy(item->name, from);
  strcpy(item->new_name, to);
  item->kind = kind;
  item->flags = kind <= 5 ? 1u : 0u;
  item->locale_code = (uint32_t)gtest_gender::kL1;
  item->new_locale_code = (uint32_t)gtest_gender::kL1;
  return item;
}

TEST_F(GenderEdit, CopyIntoASecondKnowledgeBaseRenamesThroughTheItems) {
  std::string second = vqtest::make_root(dir_, "kb2");
  gtest_gender::install_kb(dir_, second, "gender/second");
  if (HasFatalFailure()) return;
  vqtest::Session e2;
  {
    vqtest::EnvGuard exec("VQEXEC_HOME", dir_.path().c_str());
    ASSERT_EQ(0, vq_init_edit_mode(e2.out(), second.c_str()));
  }
  ASSERT_EQ(0, vq_session_encoding_set(e2, 13));
  ASSERT_GE(vq_mrl_locale_load(e2, gtest_gender::kL1, 0xFFFFFFFFu), 0) << vqtest::error_texts(e2);
  vq_zmei_item* items[2] = {rename_item(e2, "Name", "Person", VQ_ZMEI_KIND_PARSE),
                            rename_item(e2, "gdr_given", "gdr_firsts", 5)};
  uint32_t source = index_of(h_, "Name");
  uint32_t copied = 0;
  EXPECT_EQ(0, vq_gender_defn_zmei_copy(e2, h_, source, "f", "Copied", items, 2, &copied))
      << vqtest::error_texts(e2);
  if (copied == VQ_DEFN_NONE) {
    for (vq_zmei_item* item : items) vq_zmei_item_free(e2, item);
    FAIL() << "no copy";
  }
  char name[4100];
  ASSERT_EQ(0, vq_gender_defn_parse_defn_name_get(e2, copied, name));
  EXPECT_STREQ("Person", name);
  uint32_t stop = 0;
  ASSERT_EQ(0, vq_gender_defn_token_vocabulary_info_get_by_index(e2, copied, 0, 0, name, &stop));
  EXPECT_STREQ("gdr_firsts", name);
  char gender[8];
  EXPECT_EQ(0, vq_gender_determine(e2, "Copied", "Mary Smith", gender)) << vqtest::error_texts(e2);
  EXPECT_STREQ("F", gender);
  // The copy and its source compare the same under the items.
  uint32_t result = 9;
  ASSERT_EQ(0, vq_gender_defn_zmei_compare(e2, h_, copied, source, items, 2, &result));
  EXPECT_LE(result, 2u);
  // Replace loads the source over the copy (no renaming).
  ASSERT_EQ(0, vq_gender_defn_token_stop_flag_set(e2, copied, 0, 1));
  EXPECT_LE(0, vq_gender_defn_zmei_replace(e2, h_, copied, index_of(h_, "Name"), nullptr, 0));
  for (vq_zmei_item* item : items) EXPECT_EQ(0, vq_zmei_item_free(e2, item));
}

}  // namespace
