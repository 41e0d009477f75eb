// The locale-guess definition editing calls on an edit handle over the
// test knowledge base of testdata/guess: the type part's lists and
// patterns, what each call marks (configure again, format level 8), the
// -1 entries of libraries that could not be loaded, the calls between two
// knowledge bases, and a definition built only through the calls that
// guesses as the one written by hand.
#include <gtest/gtest.h>

#include <string>

#include "guess_fixture.h"
#include "vqi_locale.h"
#include "vqi_xml.h"
#include "vqi_zmei.h"
#include "vqx.h"

namespace {

using namespace gtest_guess;

class GuessEdit : public GuessKb {
 protected:
  void SetUp() override {
    GuessKb::SetUp();
    if (HasFatalFailure()) return;
    e_ = editor(edit_);
  }
  uint32_t index_of(const char* name) {
    uint32_t index = 0;
    EXPECT_EQ(0, vq_nonsurfaced_guess_defn_index_get_by_name(e_, name, &index)) << name;
    return index;
  }
  vq_guess_defn_part* own(const char* name) {
    vq_defn* d = nullptr;
    EXPECT_EQ(0, vqi_defn_get(e_, VQ_DEFN_LOCALE_GUESS, index_of(name), &d));
    return vqi_guess_defn_part_of(d);
  }
  int32_t level(uint32_t index) {
    uint32_t v = 99;
    EXPECT_EQ(0, vq_guess_defn_version_get(e_, index, &v));
    return (int32_t)v;
  }
  // A new definition "Built" with word analysis on: index.
  uint32_t built() {
    uint32_t index = 0;
    EXPECT_EQ(0, vq_guess_defn_add(e_, "Built", &index)) << vqtest::error_texts(e_);
    return index;
  }
  vqtest::Session edit_;
  vq_session* e_ = nullptr;
};

TEST_F(GuessEdit, AddAndTouchRaiseTheLevel) {
  uint32_t index = built();
  EXPECT_EQ(8, level(index));
  uint32_t old = index_of("Old");
  EXPECT_EQ(0, level(old));
  ASSERT_EQ(0, vq_guess_defn_touch(e_, old));
  EXPECT_EQ(8, level(old));
  // Written again in the newer form.
  vq_xml* doc = nullptr;
  ASSERT_EQ(0, vqi_xml_create(e_, "Locale Settings", "7.0", &doc));
  ASSERT_EQ(0, vq_guess_defn_write(e_, doc, old)) << vqtest::error_texts(e_);
  const vq_xml* element = nullptr;
  for (int32_t i = 0; i < doc->include_count; i++)
    if (doc->includes[i].doc) element = doc->includes[i].doc;
  ASSERT_NE(nullptr, element);
  EXPECT_STREQ("Riderivazid V8", element->file_type);
  bool known = false, guess_regexlib = false;
  for (int32_t i = 0; i < element->include_count; i++) {
    const vq_xml* d = element->includes[i].doc;
    if (!d) continue;
    known = known || strcmp(d->file_type, "Known Pattern Regexlibs") == 0;
    guess_regexlib = guess_regexlib || strcmp(d->file_type, "Guess Regexlib") == 0;
  }
  EXPECT_TRUE(known);
  EXPECT_FALSE(guess_regexlib);
  vqx_xml_free(e_, doc);
}

TEST_F(GuessEdit, Patterns) {
  uint32_t index = built();
  uint32_t count = 0;
  EXPECT_EQ(-802, vq_guess_defn_pattern_add(e_, index, "", "", "", 2, 3, 0));
  ASSERT_EQ(0, vq_guess_defn_pattern_count_get(e_, index, &count));
  EXPECT_EQ(0u, count);
  // A root category the grammar lacks: refused, but the pattern stays.
  EXPECT_EQ(-802, vq_guess_defn_pattern_add(e_, index, "gs_grammar", "NOPE", "ADDRESS", 0, 3, 0));
  ASSERT_EQ(0, vq_guess_defn_pattern_count_get(e_, index, &count));
  EXPECT_EQ(1u, count);
  for (int i = 0; i < 4; i++)
    ASSERT_EQ(0, vq_guess_defn_pattern_add(e_, index, "gs_grammar", "ADDRESS", "ADDRESS", 1, 1, 1));
  char root[132], sought[132];
  uint32_t mode = 9, like = 9, stop = 9;
  EXPECT_EQ(-800, vq_guess_defn_pattern_info_get(e_, index, 5, root, sought, &mode, &like, &stop));
  EXPECT_STREQ("", root);
  EXPECT_STREQ("", sought);
  EXPECT_EQ(3u, like);
  ASSERT_EQ(0, vq_guess_defn_pattern_info_get(e_, index, 4, root, sought, &mode, &like, &stop));
  EXPECT_STREQ("ADDRESS", root);
  EXPECT_EQ(1u, mode);
  EXPECT_EQ(1u, like);
  EXPECT_EQ(1u, stop);
  char name[1028];
  ASSERT_EQ(0, vq_guess_defn_grammar_name_get(e_, index, 4, name));
  EXPECT_STREQ("gs_grammar", name);

  // An empty grammar name unloads the grammar and leaves none.
  ASSERT_EQ(0, vq_guess_defn_grammar_name_set(e_, index, 4, ""));
  ASSERT_EQ(0, vq_guess_defn_grammar_name_get(e_, index, 4, name));
  EXPECT_STREQ("", name);
  vq_defn* d = nullptr;
  ASSERT_EQ(0, vqi_defn_get(e_, VQ_DEFN_LOCALE_GUESS, index, &d));
  EXPECT_EQ(VQ_DEFN_NONE, vqi_guess_defn_part_of(d)->patterns[4].grammar);
  // A grammar name that nothing registered has, on a pattern without one.
  EXPECT_EQ(-404, vq_guess_defn_pattern_info_set(e_, index, 4, "gs_unknown", "", "", 0, 3, 0));
  EXPECT_EQ(0, vq_guess_defn_pattern_info_set(e_, index, 4, "gs_grammar", "STREETTYPE",
                                               "STREETTYPE", 0, 2, 0));
  EXPECT_EQ(-802, vq_guess_defn_pattern_info_set(e_, index, 4, "gs_grammar", "STREETTYPE", "NO",
                                                 0, 2, 0));
  std::string long_name(1100, 'g');
  EXPECT_EQ(-805, vq_guess_defn_grammar_name_set(e_, index, 4, long_name.c_str()));
  EXPECT_EQ(-800, vq_guess_defn_grammar_name_set(e_, index, 5, "gs_grammar"));

  // Parse values: a setter switches the override on with the handle's
  // values, then stores its own.
  uint32_t override = 9, value = 0, levels = 0, length = 0;
  ASSERT_EQ(0, vq_guess_defn_opt_params_override_get(e_, index, 1, &override));
  EXPECT_EQ(0u, override);
  ASSERT_EQ(0, vq_guess_defn_opt_params_scoring_levels_get(e_, index, 1, &levels));
  ASSERT_EQ(0, vq_guess_defn_opt_params_input_length_get(e_, index, 1, &length));
  ASSERT_EQ(0, vq_guess_defn_opt_params_resource_limit_set(e_, index, 1, 1234));
  ASSERT_EQ(0, vq_guess_defn_opt_params_override_get(e_, index, 1, &override));
  EXPECT_EQ(1u, override);
  ASSERT_EQ(0, vq_guess_defn_opt_params_resource_limit_get(e_, index, 1, &value));
  EXPECT_EQ(1234u, value);
  ASSERT_EQ(0, vq_guess_defn_opt_params_scoring_levels_get(e_, index, 1, &value));
  EXPECT_EQ(levels, value);
  ASSERT_EQ(0, vq_guess_defn_opt_params_input_length_get(e_, index, 1, &value));
  EXPECT_EQ(length, value);
  vq_defn* rec = nullptr;
  ASSERT_EQ(0, vqi_defn_get(e_, VQ_DEFN_LOCALE_GUESS, index, &rec));
  EXPECT_EQ(levels, vqi_guess_defn_part_of(rec)->patterns[1].opt_params.levels_to_score);
  ASSERT_EQ(0, vq_guess_defn_opt_params_override_set(e_, index, 1, 0));
  ASSERT_EQ(0, vq_guess_defn_opt_params_resource_limit_get(e_, index, 1, &value));
  EXPECT_EQ(2800u, value);  // the handle's value is in force again
  EXPECT_EQ(-800, vq_guess_defn_opt_params_override_get(e_, index, 5, &override));

  ASSERT_EQ(0, vq_guess_defn_patterns_delete_all(e_, index));
  ASSERT_EQ(0, vq_guess_defn_pattern_count_get(e_, index, &count));
  EXPECT_EQ(0u, count);
}

TEST_F(GuessEdit, Lists) {
  uint32_t index = built();
  uint32_t count = 9, like = 0, stop = 9;
  char abbr[132], lib[4100];
  EXPECT_EQ(-802, vq_guess_defn_cat_regexlib_add(e_, index, "WORD", 95, "gs_digits", 0));
  ASSERT_EQ(0, vq_guess_defn_cat_regexlib_count_get(e_, index, &count));
  EXPECT_EQ(0u, count);
  ASSERT_EQ(0, vq_guess_defn_cat_regexlib_add(e_, index, "NUM", 60, "gs_digits", 1));
  EXPECT_EQ(-800, vq_guess_defn_cat_regexlib_info_get(e_, index, 1, abbr, &like, lib, &stop));
  EXPECT_EQ(50u, like);
  ASSERT_EQ(0, vq_guess_defn_cat_regexlib_info_get(e_, index, 0, abbr, &like, lib, &stop));
  EXPECT_STREQ("NUM", abbr);
  EXPECT_STREQ("gs_digits", lib);
  EXPECT_EQ(60u, like);
  EXPECT_EQ(1u, stop);
  // A definition with an item writes "Categorization Regexlibs".
  {
    vq_xml* doc = nullptr;
    ASSERT_EQ(0, vqi_xml_create(e_, "Locale Settings", "7.0", &doc));
    ASSERT_EQ(0, vq_guess_defn_write(e_, doc, index));
    const vq_xml* element = doc->includes[doc->include_count - 1].doc;
    bool items = false;
    for (int32_t i = 0; element && i < element->include_count; i++)
      items = items || (element->includes[i].doc &&
                        strcmp(element->includes[i].doc->file_type, "Categorization Regexlibs") == 0);
    EXPECT_TRUE(items);
    vqx_xml_free(e_, doc);
  }
  // A refused likelihood leaves the item cleared.
  EXPECT_EQ(-802, vq_guess_defn_cat_regexlib_info_set(e_, index, 0, "NUM", 5, "gs_digits", 1));
  ASSERT_EQ(0, vq_guess_defn_cat_regexlib_info_get(e_, index, 0, abbr, &like, lib, &stop));
  EXPECT_STREQ("", abbr);
  EXPECT_STREQ("", lib);
  ASSERT_EQ(0, vq_guess_defn_cat_regexlib_delete(e_, index, 0));
  EXPECT_EQ(-800, vq_guess_defn_cat_regexlib_delete(e_, index, 0));

  // Known-pattern regex libraries keep their likelihoods as given.
  ASSERT_EQ(0, vq_guess_defn_known_ptrn_rgx_add(e_, index, 77, "gs_digits"));
  ASSERT_EQ(0, vq_guess_defn_known_ptrn_rgx_info_get(e_, index, 0, lib, &like));
  EXPECT_STREQ("gs_digits", lib);
  EXPECT_EQ(77u, like);
  ASSERT_EQ(0, vq_guess_defn_known_ptrn_rgx_info_set(e_, index, 0, "gs_lower", 1));
  ASSERT_EQ(0, vq_guess_defn_known_ptrn_rgx_info_get(e_, index, 0, lib, &like));
  EXPECT_STREQ("gs_lower", lib);
  EXPECT_EQ(-800, vq_guess_defn_known_ptrn_rgx_info_get(e_, index, 1, lib, &like));

  // Known-word vocabularies: deleting the first of three keeps the order.
  for (const char* v : {"gs_words", "gs_more", "gs_words"})
    ASSERT_EQ(0, vq_guess_defn_known_word_vocab_add(e_, index, v)) << vqtest::error_texts(e_);
  ASSERT_EQ(0, vq_guess_defn_known_word_vocab_delete(e_, index, 0));
  ASSERT_EQ(0, vq_guess_defn_known_word_vocab_count_get(e_, index, &count));
  ASSERT_EQ(2u, count);
  ASSERT_EQ(0, vq_guess_defn_known_word_vocab_name_get(e_, index, 0, lib));
  EXPECT_STREQ("gs_more", lib);
  ASSERT_EQ(0, vq_guess_defn_known_word_vocab_name_get(e_, index, 1, lib));
  EXPECT_STREQ("gs_words", lib);
  EXPECT_EQ(-800, vq_guess_defn_known_word_vocab_name_get(e_, index, 2, lib));
  std::string long_name(1100, 'v');
  EXPECT_EQ(-805, vq_guess_defn_known_word_vocab_name_set(e_, index, 0, long_name.c_str()));
  EXPECT_EQ(-800, vq_guess_defn_known_word_vocab_delete(e_, index, 2));
  ASSERT_EQ(0, vq_guess_defn_known_word_vocab_delete_all(e_, index));
  ASSERT_EQ(0, vq_guess_defn_known_word_vocab_count_get(e_, index, &count));
  EXPECT_EQ(0u, count);
}

// A category is read in the session encoding: a good default category is
// set and an empty one refused, and a fuzzy-lookup category reads back as
// it was given, in every encoding.
TEST_F(GuessEdit, CategoriesInEverySessionEncoding) {
  uint32_t index = built();
  uint32_t cat = 0;
  ASSERT_EQ(0, vq_guess_defn_default_category_add(e_, index, &cat));
  ASSERT_EQ(0, vq_guess_defn_parse_vocab_add(e_, index, "gs_words", 0));
  auto in = [&](const std::string& utf8) { return vqtest::session_text(e_, utf8); };
  auto out = [&](const char* text) { return vqtest::utf8_text(e_, text); };
  vqtest::each_session_encoding(e_, [&](uint32_t encoding) {
    EXPECT_EQ(0, vq_guess_defn_default_category_info_set(e_, index, cat, in("WORD").c_str(), 50))
        << vqtest::error_texts(e_);
    EXPECT_EQ(-802, vq_guess_defn_default_category_info_set(e_, index, cat, in("").c_str(), 50));
    char abbr[4 * 1028];
    uint32_t likelihood = 0;
    ASSERT_EQ(0, vq_guess_defn_default_category_info_get(e_, index, cat, abbr, &likelihood));
    EXPECT_EQ("WORD", out(abbr));
    EXPECT_EQ(50u, likelihood);
    EXPECT_EQ(0, vq_guess_defn_fuzzy_vocab_lookup_params_cat_add(e_, index, 0, in("NOUN").c_str()))
        << vqtest::error_texts(e_);
    uint32_t count = 0;
    ASSERT_EQ(0, vq_guess_defn_fuzzy_vocab_lookup_params_cat_count_get(e_, index, 0, &count));
    EXPECT_EQ(encoding + 1, count);
    ASSERT_EQ(0, vq_guess_defn_fuzzy_vocab_lookup_params_cat_get(e_, index, 0, count - 1, abbr));
    EXPECT_EQ("NOUN", out(abbr));
  });
}

TEST_F(GuessEdit, EntriesOfLibrariesThatFailedToLoadCanBeReplacedAndDeleted) {
  uint32_t index = index_of("Missing");
  ASSERT_EQ(VQ_DEFN_NONE, own("Missing")->known_word_vocabs[0]);
  ASSERT_EQ(0, vq_guess_defn_known_word_vocab_name_set(e_, index, 0, "gs_words"))
      << vqtest::error_texts(e_);
  EXPECT_NE(VQ_DEFN_NONE, own("Missing")->known_word_vocabs[0]);
  ASSERT_EQ(0, vq_guess_defn_known_ptrn_rgx_info_set(e_, index, 0, "gs_lower", 2));
  EXPECT_NE(VQ_DEFN_NONE, own("Missing")->known_regexlibs[0].regexlib_index);

  // Once more from the file: delete and delete-all go through.
  vqtest::Session other;
  vq_session* e2 = editor(other);
  uint32_t i2 = 0;
  ASSERT_EQ(0, vq_nonsurfaced_guess_defn_index_get_by_name(e2, "Missing", &i2));
  EXPECT_EQ(0, vq_guess_defn_known_word_vocab_delete(e2, i2, 0));
  EXPECT_EQ(0, vq_guess_defn_known_ptrn_rgx_delete_all(e2, i2));
  uint32_t count = 9;
  EXPECT_EQ(0, vq_guess_defn_known_word_vocab_count_get(e2, i2, &count));
  EXPECT_EQ(0u, count);
  EXPECT_EQ(0, vq_guess_defn_known_ptrn_rgx_count_get(e2, i2, &count));
  EXPECT_EQ(0u, count);
}

TEST_F(GuessEdit, MarksHoldAsEachCallSays) {
  uint32_t old = index_of("Old");
  // Configures the definition at index; state() then reads its flag.
  uint32_t current = old;
  auto configured = [&](uint32_t index) {
    vq_defn* d = nullptr;
    EXPECT_EQ(0, vqi_defn_get(e_, VQ_DEFN_LOCALE_GUESS, index, &d));
    EXPECT_EQ(0, vqi_guess_defn_configure(e_, d));
    current = index;
  };
  auto state = [&]() {
    vq_defn* now = nullptr;
    EXPECT_EQ(0, vqi_defn_get(e_, VQ_DEFN_LOCALE_GUESS, current, &now));
    return vqi_guess_defn_part_of(now)->configured;
  };
  // Neither mark.
  configured(old);
  ASSERT_EQ(0, vq_guess_defn_force_guess_choice_set(e_, old, 0));
  EXPECT_EQ(1u, state());
  EXPECT_EQ(0, level(old));
  // The same known-word vocabulary name: configure again, level stays.
  char name[4100];
  ASSERT_EQ(0, vq_guess_defn_known_word_vocab_name_get(e_, old, 0, name));
  ASSERT_EQ(0, vq_guess_defn_known_word_vocab_name_set(e_, old, 0, name));
  EXPECT_EQ(0u, state());
  EXPECT_EQ(0, level(old));
  // Only configure again.
  configured(old);
  ASSERT_EQ(0, vq_guess_defn_norm_rgx_delete_all(e_, old));
  EXPECT_EQ(0u, state());
  EXPECT_EQ(0, level(old));
  // Only the level.
  configured(old);
  ASSERT_EQ(0, vq_guess_defn_patterns_delete_all(e_, old));
  EXPECT_EQ(1u, state());
  EXPECT_EQ(8, level(old));
  // Both.
  uint32_t quiet = index_of("Quiet");
  configured(quiet);
  EXPECT_EQ(0, level(index_of("Old")) - 8);
  ASSERT_EQ(0, vq_guess_defn_word_analysis_enabled_set(e_, quiet, 0));
  EXPECT_EQ(0u, state());
}

TEST_F(GuessEdit, AnEditMarkedConfMakesTheNextGuessUseIt) {
  ASSERT_EQ(0, vq_locale_set(e_, kUS));
  uint32_t any = index_of("Any");
  int32_t s = 0;
  ASSERT_EQ(0, vq_guess_locale_score_by_index(e_, any, "12 main street", kUS, &s));
  EXPECT_EQ(1000, s);  // the pattern without grammar takes every word
  // Replace it by a pattern with a grammar, matched through its parser.
  ASSERT_EQ(0, vq_guess_defn_patterns_delete_all(e_, any));
  ASSERT_EQ(0, vq_guess_defn_pattern_add(e_, any, "gs_grammar", "STREETTYPE", "STREETTYPE", 0, 3,
                                         0));
  ASSERT_EQ(0, vq_guess_locale_score_by_index(e_, any, "12 main street", kUS, &s));
  EXPECT_EQ(333, s);
  EXPECT_NE(nullptr, own("Any")->patterns[0].parser);
}

TEST_F(GuessEdit, EveryEditIsRefusedOnARunTimeHandle) {
  uint32_t index = 0;
  ASSERT_EQ(0, vq_nonsurfaced_guess_defn_index_get_by_name(h_, "Guess", &index));
  uint32_t out = 0;
  int results[] = {
      vq_guess_defn_touch(h_, index),
      vq_guess_defn_pattern_add(h_, index, "", "", "", 0, 3, 0),
      vq_guess_defn_word_analysis_enabled_set(h_, index, 1),
      vq_guess_defn_force_guess_choice_set(h_, index, 1),
      vq_guess_defn_known_word_vocab_add(h_, index, "gs_words"),
      vq_guess_defn_known_ptrn_rgx_delete_all(h_, index),
      vq_guess_defn_cat_regexlib_delete_all(h_, index),
      vq_guess_defn_lang_defn_index_set(h_, index, 0),
      vq_guess_defn_add(h_, "X", &out),
      vq_guess_defn_automatic_uppercasing_set(h_, index, 1),
      vq_guess_defn_opt_params_override_set(h_, index, 0, 1),
  };
  for (int rc : results) EXPECT_EQ(-501, rc);
  // Names that could lead a file out of its directory are refused.
  EXPECT_EQ(-801, vq_guess_defn_add(e_, "a/b", &out));
  EXPECT_EQ(-801, vq_guess_defn_add(e_, "a\\b", &out));
  EXPECT_EQ(-802, vq_guess_defn_add(e_, nullptr, &out));
  EXPECT_EQ("'name' is null.", vqtest::last_error(e_).text);
  // The getters answer on both.
  EXPECT_EQ(0, vq_guess_defn_known_ptrn_rgx_count_get(h_, index, &out));
  EXPECT_EQ(1u, out);
  EXPECT_EQ(0, vq_guess_defn_implemented_for_locale(h_, 77, 88, &out));
  EXPECT_EQ(1u, out);
}

TEST_F(GuessEdit, Prerequisites) {
  uint32_t index = built();
  vq_zmei_item** items = nullptr;
  uint32_t sz = 9;
  ASSERT_EQ(0, vq_guess_defn_zmei_prereqs_get(e_, index, &items, &sz));
  EXPECT_EQ(0u, sz);
  EXPECT_EQ(0, vq_guess_defn_zmei_prereqs_free(e_, items, sz));
  EXPECT_EQ(0, vq_guess_defn_zmei_prereqs_free(e_, nullptr, 0));

  ASSERT_EQ(0, vq_locale_set(e_, kUS));
  uint32_t guess = index_of("Guess");
  ASSERT_EQ(0, vq_guess_defn_known_ptrn_rgx_add(e_, guess, 2, "gs_lower"));
  ASSERT_EQ(0, vq_guess_defn_known_word_vocab_add(e_, guess, "gs_more"));
  ASSERT_EQ(0, vq_guess_defn_zmei_prereqs_get(e_, guess, &items, &sz));
  std::string got;
  for (uint32_t i = 0; i < sz; i++) got += std::string(items[i]->name) + ":" + std::to_string(items[i]->kind) + " ";
  EXPECT_EQ("Text:6 LangUs:12 gs_lower:3 gs_words:5 gs_more:5 gs_grammar:1 gs_grammar:1 ", got);
  // Each library item carries the locale its library reports.
  uint32_t kinds = 0;
  EXPECT_EQ("", vqtest::library_item_locales_check(e_, items, sz, &kinds));
  EXPECT_EQ(0x2Au, kinds) << "grammar, regex and vocabulary items";
  EXPECT_EQ(0, vq_guess_defn_zmei_prereqs_free(e_, items, sz));
}

TEST_F(GuessEdit, BetweenTwoKnowledgeBases) {
  // A second knowledge base with the same documents.
  vqtest::TempDir dir2;
  std::string root2 = vqtest::make_root(dir2);
  dir2.write("bin/libtamsl98.so", "");
  install_kb(dir2, root2);
  vqtest::Session s2;
  {
    vqtest::EnvGuard exec("VQEXEC_HOME", dir2.path().c_str());
    ASSERT_EQ(0, vq_init_edit_mode(s2.out(), root2.c_str()));
  }
  load(s2.get());
  ASSERT_EQ(0, vq_locale_set(e_, kUS));
  ASSERT_EQ(0, vq_locale_set(s2, kUS));
  uint32_t mine = index_of("Guess"), theirs = 0, result = 9;
  ASSERT_EQ(0, vq_nonsurfaced_guess_defn_index_get_by_name(s2, "Guess", &theirs));
  ASSERT_EQ(0, vq_guess_defn_zmei_compare(e_, s2, mine, theirs, nullptr, 0, &result));
  EXPECT_EQ(0u, result);
  ASSERT_EQ(0, vq_guess_defn_force_guess_choice_set(s2, theirs, 0));
  ASSERT_EQ(0, vq_guess_defn_zmei_compare(e_, s2, mine, theirs, nullptr, 0, &result));
  EXPECT_EQ(1u, result);
  // Replace brings theirs in.
  ASSERT_EQ(0, vq_guess_defn_zmei_replace(e_, s2, mine, theirs, nullptr, 0)) << vqtest::error_texts(e_);
  uint32_t force = 9;
  ASSERT_EQ(0, vq_guess_defn_force_guess_choice_get(e_, index_of("Guess"), &force));
  EXPECT_EQ(0u, force);

  // A copy whose language-guess definition is copied under a new name.
  vq_zmei_item item;
  memset(&item, 0, sizeof item);
  strcpy(item.name, "LangUs");
  strcpy(item.new_name, "LangNew");
  item.kind = VQ_ZMEI_KIND_LANGUAGE_GUESS;
  item.locale_code = (uint32_t)kUS;
  item.new_locale_code = (uint32_t)kUS;
  vq_zmei_item* items[1] = {&item};
  uint32_t copied = 0, lang_new = 0;
  ASSERT_EQ(0, vq_lang_defn_add(e_, "LangNew", &lang_new));
  int rc = vq_guess_defn_zmei_copy(e_, s2, theirs, "enusa.loc", "Copied", items, 1, &copied);
  ASSERT_GE(rc, 0) << vqtest::error_texts(e_);
  vq_defn* d = nullptr;
  ASSERT_EQ(0, vqi_defn_get(e_, VQ_DEFN_LOCALE_GUESS, copied, &d));
  EXPECT_STREQ("Copied", d->name);
  vq_mrl_locale* entry = nullptr;
  vq_defn* own_list = nullptr;
  uint32_t own_count = 0;
  ASSERT_EQ(0, vqi_locale_current_get(e_, &entry));
  ASSERT_EQ(0, vqi_defn_own_list_get(e_, VQ_DEFN_LOCALE_GUESS, entry, &own_list, &own_count));
  EXPECT_EQ(own_count - 1, copied);
  vq_xml* doc = nullptr;
  ASSERT_EQ(0, vqi_xml_create(e_, "Locale Settings", "7.0", &doc));
  ASSERT_EQ(0, vq_guess_defn_write(e_, doc, copied));
  const vq_xml* element = doc->includes[doc->include_count - 1].doc;
  ASSERT_NE(nullptr, element);
  EXPECT_STREQ("LangNew", vqi_xml_getprop(e_, element, "Language Guess Definition"));
  vqx_xml_free(e_, doc);
  EXPECT_EQ(-802, vq_guess_defn_zmei_compare(e_, nullptr, mine, theirs, nullptr, 0, &result));
  EXPECT_EQ("'other' is null.", vqtest::last_error(e_).text);
}

TEST_F(GuessEdit, BuiltThroughTheCallsGuessesAsWrittenByHand) {
  ASSERT_EQ(0, vq_locale_set(e_, kUS));
  uint32_t index = 0;
  ASSERT_EQ(0, vq_guess_defn_add(e_, "Rebuilt", &index));
  ASSERT_EQ(0, vq_guess_defn_valid_set(e_, index, 1));
  uint32_t dt = 0, cat = 0;
  ASSERT_EQ(0, vq_guess_defn_datatype_index_get(e_, index_of("Guess"), &dt));
  ASSERT_EQ(0, vq_guess_defn_datatype_index_set(e_, index, dt));
  uint32_t lang = 0;
  ASSERT_EQ(0, vq_guess_defn_lang_defn_index_get(e_, index_of("Guess"), &lang));
  ASSERT_EQ(0, vq_guess_defn_lang_defn_index_set(e_, index, lang));
  ASSERT_EQ(0, vq_guess_defn_parse_vocab_add(e_, index, "gs_words", 0));
  ASSERT_EQ(0, vq_guess_defn_default_category_add(e_, index, &cat));
  ASSERT_EQ(0, vq_guess_defn_default_category_info_set(e_, index, cat, "WORD", 50));
  ASSERT_EQ(0, vq_guess_defn_word_analysis_enabled_set(e_, index, 1));
  ASSERT_EQ(0, vq_guess_defn_pattern_add(e_, index, "gs_grammar", "STREETTYPE", "STREETTYPE", 0, 2, 0));
  ASSERT_EQ(0, vq_guess_defn_pattern_add(e_, index, "gs_grammar", "ADDRESS", "ADDRESS", 0, 3, 0));
  for (const char* text : {"12 main street", "street road", "ABC 123", ""}) {
    int32_t a = -1, b = -2;
    ASSERT_EQ(0, vq_guess_locale_score_by_index(e_, index_of("Guess"), text, kUS, &a));
    ASSERT_EQ(0, vq_guess_locale_score_by_index(e_, index, text, kUS, &b));
    EXPECT_EQ(a, b) << text;
  }
  // Saved and read back, it still does.
  vq_lock* lock = nullptr;
  ASSERT_EQ(0, vq_guess_defn_save(e_, index, &lock)) << vqtest::error_texts(e_);
  vqtest::Session fresh;
  ASSERT_EQ(0, vq_init2(fresh.out(), home_.c_str(), root_.c_str()));
  load(fresh.get());
  ASSERT_EQ(0, vq_locale_set(fresh, kUS));
  int32_t a = -1, b = -2;
  ASSERT_EQ(0, vq_guess_locale_score_nonsurfaced(fresh, "Guess", "12 main street", kUS, &a));
  ASSERT_EQ(0, vq_guess_locale_score_nonsurfaced(fresh, "Rebuilt", "12 main street", kUS, &b))
      << vqtest::error_texts(fresh);
  EXPECT_EQ(a, b);
  vq_lock_free(e_, lock);
}

}  // namespace
