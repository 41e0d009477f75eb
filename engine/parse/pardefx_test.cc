// The parse definition family: a definition built only through the
// vq_parse_defn_* calls, saved and read again, parses as the hand-written
// one does; the edits that clear the configured state (and the chopper name
// that does not); token and no-solution categories with their limits; the
// no-solution list; the optimisation override; the metadata-item calls
// between two knowledge bases.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "parse_fixture.h"
#include "tamsel.h"
#include "vq_test_env.h"
#include "vqi_defn.h"
#include "vqi_parse.h"
#include "vqi_xml.h"
#include "vqi_zmei.h"

namespace {

constexpr int32_t kL1 = 800000;
constexpr uint32_t kNone = 0xFFFFFFFFu;
const char* const kTokens[] = {"GIVEN NAME", "MIDDLE NAME", "FAMILY NAME"};


class ParseDefnKb : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = vqtest::make_root(dir_);
    home_ = dir_.write("bin/libtamsl98.so", "");
    ptest::install_defnx_kb(dir_, root_);
    editor(e_, root_);
  }

  void editor(vqtest::Session& s, const std::string& root) {
    vqtest::EnvGuard exec("VQEXEC_HOME", dir_.path().c_str());
    ASSERT_EQ(0, vq_init_edit_mode(s.out(), root.c_str()));
    ASSERT_EQ(0, vq_session_encoding_set(s, 13));
    int rc = vq_mrl_locale_load(s, kL1, 0xFFFFFFFFu);
    ASSERT_TRUE(rc == 0 || rc == VQ_W_PARTLY_LOADED) << rc << " " << vqtest::error_texts(s);
  }
  void reader(vqtest::Session& s) {
    ASSERT_EQ(0, vq_init2(s.out(), home_.c_str(), root_.c_str()));
    ASSERT_EQ(0, vq_session_encoding_set(s, 13));
    int rc = vq_mrl_locale_load(s, kL1, 0xFFFFFFFFu);
    ASSERT_TRUE(rc == 0 || rc == VQ_W_PARTLY_LOADED) << rc << " " << vqtest::error_texts(s);
  }

  static uint32_t index_of(vq_session* h, const char* name) {
    uint32_t i = kNone;
    return vq_nonsurfaced_parse_defn_index_get_by_name(h, name, &i) == 0 ? i : kNone;
  }
  static vq_parse_defn_part* part_of(vq_session* h, uint32_t index) {
    vq_defn* d = nullptr;
    return vqi_defn_get(h, VQ_DEFN_PARSE, index, &d) == 0 ? vqi_parse_defn_part_of(d) : nullptr;
  }

  // Adds a definition for the data type of Name (which brings its three
  // tokens) and the settings every built definition shares with the hand-written ones:
  // vocabulary, grammar and root, default category, token categories.
  uint32_t build_base(const char* name) {
    uint32_t ref = index_of(e_, "Name");
    uint32_t dt = kNone, i = kNone;
    EXPECT_EQ(0, vq_parse_defn_datatype_index_get(e_, ref, &dt));
    EXPECT_EQ(0, vq_parse_defn_add(e_, name, dt, &i)) << vqtest::error_texts(e_);
    char vocab[VQ_NAME_TEXT_SIZE];
    uint32_t stop = 0;
    EXPECT_EQ(0, vq_parse_defn_vocabulary_info_get_by_index(e_, ref, 0, vocab, &stop));
    EXPECT_EQ(0, vq_parse_defn_vocabulary_add(e_, i, vocab, stop));
    EXPECT_EQ(0, vq_parse_defn_grammar_name_set(e_, i, "run_names"));
    set_root(i, "NAME");
    uint32_t pos = kNone;
    EXPECT_EQ(0, vq_parse_defn_default_category_add(e_, i, &pos));
    EXPECT_EQ(0, vq_parse_defn_default_category_info_set(e_, i, pos, "WORD", 50));
    EXPECT_EQ(0, vq_parse_defn_token_cat_add(e_, i, 0, "GIVEN"));
    EXPECT_EQ(0, vq_parse_defn_token_cat_add(e_, i, 2, "FAMILY"));
    EXPECT_EQ(0, vq_parse_defn_surface_flag_set(e_, i, 1));
    EXPECT_EQ(0, vq_parse_defn_valid_set(e_, i, 1));
    uint32_t remove = 0;
    EXPECT_EQ(0, vq_parse_defn_remove_empty_words_get(e_, ref, &remove));
    EXPECT_EQ(0, vq_parse_defn_remove_empty_words_set(e_, i, remove));
    return i;
  }
  // Sets the root by the position of the category of that abbreviation.
  void set_root(uint32_t i, const char* abbr) {
    char name[VQ_SHORT_TEXT_SIZE];
    for (uint32_t k = 0; k < 16; k++) {
      if (vq_parse_defn_root_category_index_set(e_, i, k) != 0) break;
      ASSERT_EQ(0, vq_parse_defn_root_category_name_get(e_, i, name));
      if (std::string(name) == abbr) return;
    }
    ADD_FAILURE() << "no category " << abbr;
  }
  void save(uint32_t i) {
    vq_lock* lock = nullptr;
    ASSERT_EQ(0, vq_parse_defn_save(e_, i, &lock)) << vqtest::error_texts(e_);
    EXPECT_EQ(0, vq_parse_defn_unlock(e_, &lock));
    vq_lock_free(e_, lock);
  }
  // The definition's document as written into a locale document, as text,
  // with its own "Name" and its "Editable" property left out (a definition
  // made by the editing calls is editable).
  static std::string document(vq_session* e, uint32_t i, const std::string& file) {
    vq_xml* doc = nullptr;
    EXPECT_EQ(0, vqi_xml_create(e, "Locale Settings", "7.0", &doc));
    EXPECT_EQ(0, vq_parse_defn_write(e, doc, i)) << vqtest::error_texts(e);
    EXPECT_GE(vqi_xml_write(e, 13, file.c_str(), VQ_XML_NAME_COMPLETE, doc), 0);
    vqx_xml_free(e, doc);
    std::string text = vqtest::read_file(file), out;
    size_t at = 0;
    bool named = false;
    while (at < text.size()) {
      size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(at, end - at);
      bool skip = line.find("<property name=\"Editable\">") != std::string::npos ||
                  (!named && line.find("<property name=\"Name\">") != std::string::npos);
      if (line.find("<property name=\"Name\">") != std::string::npos) named = true;
      if (!skip) out += line + "\n";
      at = end + 1;
    }
    return out;
  }

  struct Parsed {
    int rc;
    std::string texts;
  };
  static Parsed parse(vq_session* h, const char* defn, const char* text) {
    vq_parse_result_token tokens[VQ_PARSE_RESULT_TOKENS];
    uint32_t count = 0;
    Parsed p{vq_parse_nonsurfaced(h, defn, text, tokens, &count), ""};
    for (uint32_t k = 0; k < count; k++) p.texts += (k ? "|" : "") + std::string(tokens[k].text);
    return p;
  }

  vqtest::TempDir dir_;
  std::string root_, home_;
  vqtest::Session e_;
};

const char* const kInputs[] = {"John Smith", "Mary Jones", "Lee Lee",  "Smith John",
                               "Xyz Qrs",    "John",       "42 Smith", "Smith Mary John 42 Zed"};

TEST_F(ParseDefnKb, BuiltThroughTheCallsParsesLikeTheHandWritten) {
  uint32_t i = build_base("Built");
  EXPECT_EQ(0, vq_parse_defn_cat_regexlib_add(e_, i, "trans_a", 30, "WORD", 0));
  EXPECT_EQ(0, vq_parse_defn_opt_params_scoring_levels_set(e_, i, 7));
  EXPECT_EQ(0, vq_parse_defn_opt_params_resource_limit_set(e_, i, 3000));
  EXPECT_EQ(0, vq_parse_defn_opt_params_input_length_set(e_, i, 0));
  uint32_t n = build_base("BuiltNoSol");
  uint32_t ti = kNone, ci = kNone;
  EXPECT_EQ(0, vq_parse_defn_nosol_token_add(e_, n, "GIVEN NAME", &ti));
  EXPECT_EQ(0u, ti);
  EXPECT_EQ(0, vq_parse_defn_nosol_category_add(e_, n, "GIVEN NAME", "GIVEN", 1, &ci));
  EXPECT_EQ(0u, ci);
  EXPECT_EQ(0, vq_parse_defn_nosol_token_add(e_, n, "FAMILY NAME", &ti));
  EXPECT_EQ(0, vq_parse_defn_nosol_category_add(e_, n, "FAMILY NAME", "FAMILY", 0, &ci));
  EXPECT_EQ(0, vq_parse_defn_nosol_unknown_token_set(e_, n, "MIDDLE NAME", &ti));
  EXPECT_EQ(1u, ti);
  EXPECT_EQ(0, vq_parse_defn_nosol_xcat_add(e_, n, "NUM", &ci));
  save(i);
  save(n);

  // A fresh editor reads the saved files: the documents equal the
  // hand-written ones but for the name.
  vqtest::Session e2;
  editor(e2, root_);
  std::string scratch = dir_.path() + "/doc";
  for (auto pair : {std::pair<const char*, const char*>{"Built", "Name"}, {"BuiltNoSol", "NoSol"}}) {
    uint32_t built = index_of(e2, pair.first), hand = index_of(e2, pair.second);
    ASSERT_NE(kNone, built) << pair.first;
    EXPECT_EQ(document(e2, hand, scratch + "1"), document(e2, built, scratch + "2")) << pair.first;
  }

  vqtest::Session r;
  reader(r);
  for (const char* text : kInputs) {
    for (auto pair : {std::pair<const char*, const char*>{"Built", "Name"}, {"BuiltNoSol", "NoSol"}}) {
      Parsed a = parse(r, pair.second, text), b = parse(r, pair.first, text);
      EXPECT_EQ(a.rc, b.rc) << pair.first << " " << text << " " << vqtest::error_texts(r);
      EXPECT_EQ(a.texts, b.texts) << pair.first << " " << text;
    }
  }
  EXPECT_EQ("John||Smith", parse(r, "Built", "John Smith").texts);
}

// Each edit that configuration reads clears the configured state: the next
// parse configures again. The chopper name does not.
TEST_F(ParseDefnKb, EditsClearTheConfiguredState) {
  uint32_t i = index_of(e_, "Name");
  vq_parse_result_token tokens[VQ_PARSE_RESULT_TOKENS];
  uint32_t count = 0;
  ASSERT_GE(vq_parse_by_index(e_, i, "John Smith", tokens, &count), 0) << vqtest::error_texts(e_);
  ASSERT_EQ(1u, part_of(e_, i)->configured);
  uint32_t pos = kNone;
  struct Edit {
    const char* what;
    int (*run)(vq_session*, uint32_t, uint32_t*);
    bool clears;
  };
  const Edit edits[] = {
      {"automatic uppercasing", [](vq_session* h, uint32_t d, uint32_t*) { return vq_parse_defn_automatic_uppercasing_set(h, d, 1); }, true},
      {"default category add", [](vq_session* h, uint32_t d, uint32_t* p) { return vq_parse_defn_default_category_add(h, d, p); }, true},
      {"default category set", [](vq_session* h, uint32_t d, uint32_t* p) { return vq_parse_defn_default_category_info_set(h, d, *p, "WORD", 30); }, true},
      {"default category delete", [](vq_session* h, uint32_t d, uint32_t* p) { return vq_parse_defn_default_category_delete(h, d, *p); }, true},
      {"fuzzy lookup", [](vq_session* h, uint32_t d, uint32_t*) { return vq_parse_defn_fuzzy_vocab_lookup_params_set(h, d, 1, 85); }, true},
      {"cat regexlib add", [](vq_session* h, uint32_t d, uint32_t*) { return vq_parse_defn_cat_regexlib_add(h, d, "trans_b", 50, "WORD", 1); }, true},
      {"cat regexlib set", [](vq_session* h, uint32_t d, uint32_t*) { return vq_parse_defn_cat_regexlib_info_set(h, d, 1, "trans_a", "WORD", 70, 0); }, true},
      {"cat regexlib delete", [](vq_session* h, uint32_t d, uint32_t*) { return vq_parse_defn_cat_regexlib_delete(h, d, 1); }, true},
      {"grammar", [](vq_session* h, uint32_t d, uint32_t*) { return vq_parse_defn_grammar_name_set(h, d, "run_names"); }, true},
      {"root", [](vq_session* h, uint32_t d, uint32_t*) { return vq_parse_defn_root_category_index_set(h, d, 3); }, true},
      {"override", [](vq_session* h, uint32_t d, uint32_t*) { return vq_parse_defn_opt_params_override_set(h, d, 1); }, true},
      {"levels", [](vq_session* h, uint32_t d, uint32_t*) { return vq_parse_defn_opt_params_scoring_levels_set(h, d, 8); }, true},
      {"limit", [](vq_session* h, uint32_t d, uint32_t*) { return vq_parse_defn_opt_params_resource_limit_set(h, d, 2000); }, true},
      {"input length", [](vq_session* h, uint32_t d, uint32_t*) { return vq_parse_defn_opt_params_input_length_set(h, d, 1); }, true},
      {"cat regexlibs delete all", [](vq_session* h, uint32_t d, uint32_t*) { return vq_parse_defn_cat_regexlibs_delete_all(h, d); }, true},
      {"normalization add", [](vq_session* h, uint32_t d, uint32_t*) { return vq_parse_defn_normalization_regexlib_add(h, d, "trans_a"); }, true},
      {"normalization delete all", [](vq_session* h, uint32_t d, uint32_t*) { return vq_parse_defn_normalization_regexlib_delete_all(h, d); }, true},
      {"preprocessing add", [](vq_session* h, uint32_t d, uint32_t*) { return vq_parse_defn_preprocessing_regexlib_add(h, d, "trans_a"); }, true},
      {"preprocessing name", [](vq_session* h, uint32_t d, uint32_t*) { return vq_parse_defn_preprocessing_regexlib_name_set(h, d, "trans_b"); }, true},
      {"vocabulary name", [](vq_session* h, uint32_t d, uint32_t*) { return vq_parse_defn_vocabulary_name_set(h, d, "run_words"); }, true},
      {"vocabulary info", [](vq_session* h, uint32_t d, uint32_t*) { return vq_parse_defn_vocabulary_info_set_by_index(h, d, 0, "run_words", 0); }, true},
      {"vocabulary add", [](vq_session* h, uint32_t d, uint32_t*) { return vq_parse_defn_vocabulary_add(h, d, "run_words", 0); }, true},
      {"fuzzy category add", [](vq_session* h, uint32_t d, uint32_t*) { return vq_parse_defn_fuzzy_vocab_lookup_params_cat_add(h, d, 0, "GIVEN"); }, true},
      {"fuzzy categories delete all", [](vq_session* h, uint32_t d, uint32_t*) { return vq_parse_defn_fuzzy_vocab_lookup_params_cats_delete_all(h, d, 0); }, true},
      {"fuzzy lookup by index", [](vq_session* h, uint32_t d, uint32_t*) { return vq_parse_defn_fuzzy_vocab_lookup_params_set_by_index(h, d, 0, 1, 90); }, true},
      {"normalization name", [](vq_session* h, uint32_t d, uint32_t*) { return vq_parse_defn_normalization_regexlib_name_set(h, d, "trans_b"); }, true},
      {"chopper", [](vq_session* h, uint32_t d, uint32_t*) { return vq_parse_defn_chopper_name_set(h, d, ""); }, false},
      {"no-solution token", [](vq_session* h, uint32_t d, uint32_t* p) { return vq_parse_defn_nosol_token_add(h, d, "GIVEN NAME", p); }, false},
      {"token category", [](vq_session* h, uint32_t d, uint32_t*) { return vq_parse_defn_token_cat_add(h, d, 1, "WORD"); }, false},
  };
  for (const Edit& edit : edits) {
    vq_parse_defn_part* part = part_of(e_, i);
    uint32_t runs = part->configure_runs;
    ASSERT_EQ(1u, part->configured) << edit.what;
    int rc = edit.run(e_, i, &pos);
    EXPECT_GE(rc, 0) << edit.what << " " << vqtest::error_texts(e_);
    part = part_of(e_, i);
    EXPECT_EQ(edit.clears ? 0u : 1u, part->configured) << edit.what;
    EXPECT_GE(vq_parse_by_index(e_, i, "John Smith", tokens, &count), 0)
        << edit.what << " " << vqtest::error_texts(e_);
    part = part_of(e_, i);
    EXPECT_EQ(1u, part->configured) << edit.what;
    EXPECT_EQ(edit.clears ? runs + 1 : runs, part->configure_runs) << edit.what;
  }
  uint32_t norm = 0;
  ASSERT_EQ(0, vq_parse_defn_normalization_regexlib_count_get(e_, i, &norm));
  EXPECT_EQ(1u, norm);
  // Without a vocabulary the definition cannot be configured: deleting
  // them clears the state, the next add makes it parse again.
  ASSERT_EQ(0, vq_parse_defn_vocabulary_delete_all(e_, i));
  EXPECT_EQ(0u, part_of(e_, i)->configured);
  EXPECT_EQ(VQ_E_CONTENT_301, vq_parse_by_index(e_, i, "John Smith", tokens, &count));
  ASSERT_EQ(0, vq_parse_defn_vocabulary_add(e_, i, "run_words", 0));
  EXPECT_GE(vq_parse_by_index(e_, i, "John Smith", tokens, &count), 0) << vqtest::error_texts(e_);
  EXPECT_EQ(1u, part_of(e_, i)->configured);
  // A failed edit leaves the state alone.
  EXPECT_EQ(VQ_E_RANGE, vq_parse_defn_root_category_index_set(e_, i, 99));
  EXPECT_EQ(1u, part_of(e_, i)->configured);
}

// A definition added for a data type has one token per data-type token,
// named as it, in order, without categories; a data type that is not
// there fails and leaves the definition without tokens.
TEST_F(ParseDefnKb, AddForADataTypeBringsItsTokens) {
  uint32_t dt = kNone, i = kNone, count = 9, cats = 9, info = 9;
  ASSERT_EQ(0, vq_parse_defn_datatype_index_get(e_, index_of(e_, "Name"), &dt));
  ASSERT_EQ(0, vq_parse_defn_add(e_, "Three", dt, &i)) << vqtest::error_texts(e_);
  ASSERT_EQ(0, vq_parse_defn_token_count_get(e_, i, &count));
  EXPECT_EQ(3u, count);
  char name[VQ_SHORT_TEXT_SIZE];
  for (uint32_t k = 0; k < 3; k++) {
    ASSERT_EQ(0, vq_parse_defn_token_info_get(e_, i, k, name, &cats));
    EXPECT_EQ(kTokens[k], std::string(name));
    EXPECT_EQ(0u, cats);
  }
  uint32_t got = kNone;
  ASSERT_EQ(0, vq_parse_defn_datatype_index_get(e_, i, &got));
  EXPECT_EQ(dt, got);
  // Nothing was loaded into a new definition: no load notes.
  ASSERT_EQ(0, vq_parse_defn_valid_flag_info_get(e_, i, &info));
  EXPECT_EQ(0u, info);

  uint32_t j = kNone;
  EXPECT_EQ(VQ_E_RANGE, vq_parse_defn_add(e_, "No Type", 7, &j));
  ASSERT_NE(kNone, j);
  ASSERT_EQ(0, vq_parse_defn_token_count_get(e_, j, &count));
  EXPECT_EQ(0u, count);
  EXPECT_EQ(VQ_E_ARG, vq_parse_defn_add(e_, "", dt, &j));
  EXPECT_EQ(VQ_E_ARG, vq_parse_defn_add(e_, "Null Index", dt, nullptr));
  EXPECT_NE(std::string::npos, vqtest::last_error(e_).text.find("'index'"))
      << vqtest::last_error(e_).text;
}

// Adding and deleting definition tokens keeps the no-solution list at one
// entry per token, each entry with its own token, and the unknown token
// with it.
TEST_F(ParseDefnKb, TokenAddAndDeleteKeepTheNoSolutionListInStep) {
  uint32_t i = index_of(e_, "NoSol");
  uint32_t count = 0, cats = 9, ti = kNone;
  char name[VQ_SHORT_TEXT_SIZE];
  auto entries = [&]() {
    std::string out;
    EXPECT_EQ(0, vq_parse_defn_nosol_token_count_get(e_, i, &count));
    for (uint32_t k = 0; k < count; k++) {
      EXPECT_EQ(0, vq_parse_defn_nosol_token_info_get(e_, i, k, name, &cats));
      out += std::string(k ? "," : "") + name + "/" + std::to_string(cats);
    }
    EXPECT_EQ(0, vq_parse_defn_nosol_unknown_token_info_get(e_, i, name, &ti));
    return out + " unknown " + name + "@" + std::to_string(ti);
  };
  ASSERT_EQ("GIVEN NAME/1,/0,FAMILY NAME/1 unknown MIDDLE NAME@1", entries());
  // The deleted token's entry goes; the unknown token moves down with its
  // token.
  ASSERT_EQ(0, vq_parse_defn_token_delete(e_, i, 0)) << vqtest::error_texts(e_);
  EXPECT_EQ("/0,FAMILY NAME/1 unknown MIDDLE NAME@0", entries());
  // An added token gets an entry of its own, given to it, without
  // categories.
  ASSERT_EQ(0, vq_parse_defn_token_add(e_, i, "GIVEN NAME", &ti)) << vqtest::error_texts(e_);
  EXPECT_EQ(2u, ti);
  EXPECT_EQ("/0,FAMILY NAME/1,GIVEN NAME/0 unknown MIDDLE NAME@0", entries());
  // Deleting the unknown token clears the setting.
  ASSERT_EQ(0, vq_parse_defn_token_delete(e_, i, 0));
  EXPECT_EQ("FAMILY NAME/1,GIVEN NAME/0 unknown @0", entries());
  // Deleting the only token with categories takes the list with it; the
  // exclusion categories stay.
  ASSERT_EQ(0, vq_parse_defn_token_delete(e_, i, 0));
  EXPECT_EQ(" unknown @0", entries());
  ASSERT_EQ(0, vq_parse_defn_nosol_xcat_count_get(e_, i, &count));
  EXPECT_EQ(1u, count);
  ASSERT_EQ(0, vq_parse_defn_token_count_get(e_, i, &count));
  EXPECT_EQ(1u, count);
  EXPECT_EQ(VQ_E_RANGE, vq_parse_defn_token_delete(e_, i, 5));
  // Without a no-solution list the token calls leave it absent.
  ASSERT_EQ(0, vq_parse_defn_token_add(e_, i, "FAMILY NAME", &ti));
  ASSERT_EQ(0, vq_parse_defn_nosol_token_count_get(e_, i, &count));
  EXPECT_EQ(0u, count);
}

// A token's name is read in the session encoding before it is looked at:
// in every encoding the token is added and the no-solution list keeps in
// step with it.
TEST_F(ParseDefnKb, TokenNamesInEverySessionEncoding) {
  uint32_t i = index_of(e_, "NoSol");
  auto in = [&](const std::string& utf8) { return vqtest::session_text(e_, utf8); };
  vqtest::each_session_encoding(e_, [&](uint32_t) {
    uint32_t ti = kNone, tokens = 0, entries = 0;
    EXPECT_EQ(0, vq_parse_defn_token_add(e_, i, in("GIVEN NAME").c_str(), &ti))
        << vqtest::error_texts(e_);
    ASSERT_EQ(0, vq_parse_defn_token_count_get(e_, i, &tokens));
    ASSERT_EQ(0, vq_parse_defn_nosol_token_count_get(e_, i, &entries));
    EXPECT_EQ(tokens, entries);
  });
}

TEST_F(ParseDefnKb, CategoryListsHoldThirtyTwo) {
  uint32_t i = index_of(e_, "Name");
  uint32_t ti = kNone, ci = kNone;
  ASSERT_EQ(0, vq_parse_defn_token_cat_list_clear(e_, i, 1));
  ASSERT_EQ(0, vq_parse_defn_nosol_token_add(e_, i, "MIDDLE NAME", &ti));
  for (int k = 0; k < 32; k++) {
    std::string abbr = "c" + std::to_string(k);
    ASSERT_EQ(0, vq_parse_defn_token_cat_add(e_, i, 1, abbr.c_str()));
    ASSERT_EQ(0, vq_parse_defn_nosol_category_add(e_, i, "MIDDLE NAME", abbr.c_str(), 2, &ci));
    EXPECT_EQ((uint32_t)k, ci);
  }
  EXPECT_EQ(VQ_E_DEPTH, vq_parse_defn_token_cat_add(e_, i, 1, "ONE MORE"));
  EXPECT_NE(std::string::npos, vqtest::last_error(e_).text.find("most categories"))
      << vqtest::last_error(e_).text;
  EXPECT_EQ(VQ_E_DEPTH, vq_parse_defn_nosol_category_add(e_, i, "MIDDLE NAME", "X", 0, &ci));
  EXPECT_EQ(kNone, ci);
  EXPECT_NE(std::string::npos, vqtest::last_error(e_).text.find("most categories"));

  char name[VQ_SHORT_TEXT_SIZE], abbr[128];
  uint32_t cats = 0, max_words = 9;
  ASSERT_EQ(0, vq_parse_defn_token_info_get(e_, i, 1, name, &cats));
  EXPECT_EQ("MIDDLE NAME", std::string(name));
  EXPECT_EQ(32u, cats);
  // Stored as given, not upper-cased.
  ASSERT_EQ(0, vq_parse_defn_token_cat_abbr_get(e_, i, 1, 31, abbr));
  EXPECT_EQ("c31", std::string(abbr));
  EXPECT_EQ(VQ_E_RANGE, vq_parse_defn_token_cat_abbr_get(e_, i, 1, 32, abbr));
  ASSERT_EQ(0, vq_parse_defn_nosol_token_cat_info_get(e_, i, 1, 5, abbr, &max_words));
  EXPECT_EQ("c5", std::string(abbr));
  EXPECT_EQ(2u, max_words);
  // Deleting a no-solution category moves the later ones down.
  ASSERT_EQ(0, vq_parse_defn_nosol_category_delete(e_, i, "MIDDLE NAME", 0));
  ASSERT_EQ(0, vq_parse_defn_nosol_token_cat_info_get(e_, i, 1, 0, abbr, &max_words));
  EXPECT_EQ("c1", std::string(abbr));
  EXPECT_EQ(VQ_E_RANGE, vq_parse_defn_nosol_category_delete(e_, i, "MIDDLE NAME", 31));
  ASSERT_EQ(0, vq_parse_defn_token_cat_list_clear(e_, i, 1));
  ASSERT_EQ(0, vq_parse_defn_token_info_get(e_, i, 1, name, &cats));
  EXPECT_EQ(0u, cats);
}

// The no-solution list: made by the first token add, one entry per token;
// the only entry with categories takes the list (and the unknown token)
// with it, the exclusion categories stay.
TEST_F(ParseDefnKb, NoSolutionList) {
  uint32_t i = index_of(e_, "Name");
  uint32_t count = 9, ti = kNone, ci = kNone, cats = 9;
  char name[VQ_SHORT_TEXT_SIZE];
  // Without a list the category calls have nothing to change.
  EXPECT_EQ(VQ_E_ARG, vq_parse_defn_nosol_category_add(e_, i, "GIVEN NAME", "GIVEN", 0, &ci));
  EXPECT_EQ(VQ_E_ARG, vq_parse_defn_nosol_category_delete(e_, i, "GIVEN NAME", 0));
  EXPECT_EQ(0, vq_parse_defn_nosol_token_delete(e_, i, "GIVEN NAME"));
  // Names that are no token, and empty names.
  EXPECT_EQ(VQ_E_ARG, vq_parse_defn_nosol_token_add(e_, i, "NOBODY", &ti));
  EXPECT_NE(std::string::npos, vqtest::last_error(e_).text.find("no token of that name"));
  EXPECT_EQ(VQ_E_ARG, vq_parse_defn_nosol_token_add(e_, i, "", &ti));
  EXPECT_EQ(VQ_E_ARG, vq_parse_defn_nosol_unknown_token_set(e_, i, "given name", &ti));
  EXPECT_EQ(VQ_E_ARG, vq_parse_defn_nosol_xcat_add(e_, i, "", &ci));

  ASSERT_EQ(0, vq_parse_defn_nosol_token_add(e_, i, "FAMILY NAME", &ti));
  EXPECT_EQ(2u, ti);
  ASSERT_EQ(0, vq_parse_defn_nosol_token_count_get(e_, i, &count));
  EXPECT_EQ(3u, count);
  ASSERT_EQ(0, vq_parse_defn_nosol_token_info_get(e_, i, 0, name, &cats));
  EXPECT_EQ("", std::string(name));
  EXPECT_EQ(0u, cats);
  ASSERT_EQ(0, vq_parse_defn_nosol_category_add(e_, i, "FAMILY NAME", "FAMILY", 0, &ci));
  ASSERT_EQ(0, vq_parse_defn_nosol_token_info_get(e_, i, 2, name, &cats));
  EXPECT_EQ("FAMILY NAME", std::string(name));
  EXPECT_EQ(1u, cats);
  EXPECT_EQ(VQ_E_RANGE, vq_parse_defn_nosol_token_info_get(e_, i, 3, name, &cats));
  ASSERT_EQ(0, vq_parse_defn_nosol_unknown_token_set(e_, i, "MIDDLE NAME", &ti));
  ASSERT_EQ(0, vq_parse_defn_nosol_unknown_token_info_get(e_, i, name, &ti));
  EXPECT_EQ("MIDDLE NAME", std::string(name));
  EXPECT_EQ(1u, ti);
  ASSERT_EQ(0, vq_parse_defn_nosol_xcat_add(e_, i, "NUM", &ci));
  ASSERT_EQ(0, vq_parse_defn_nosol_xcat_add(e_, i, "word", &ci));
  EXPECT_EQ(1u, ci);
  ASSERT_EQ(0, vq_parse_defn_nosol_xcat_delete(e_, i, 0));
  char abbr[128];
  ASSERT_EQ(0, vq_parse_defn_nosol_xcat_info_get(e_, i, 0, abbr));
  EXPECT_EQ("word", std::string(abbr));
  EXPECT_EQ(VQ_E_RANGE, vq_parse_defn_nosol_xcat_info_get(e_, i, 1, abbr));

  // Deleting the only entry with categories removes the list.
  ASSERT_EQ(0, vq_parse_defn_nosol_token_delete(e_, i, "FAMILY NAME"));
  ASSERT_EQ(0, vq_parse_defn_nosol_token_count_get(e_, i, &count));
  EXPECT_EQ(0u, count);
  ASSERT_EQ(0, vq_parse_defn_nosol_unknown_token_info_get(e_, i, name, &ti));
  EXPECT_EQ("", std::string(name));
  EXPECT_EQ(0u, ti);
  ASSERT_EQ(0, vq_parse_defn_nosol_xcat_count_get(e_, i, &count));
  EXPECT_EQ(1u, count);
  // With two entries holding categories, deleting one keeps the other.
  ASSERT_EQ(0, vq_parse_defn_nosol_token_add(e_, i, "GIVEN NAME", &ti));
  ASSERT_EQ(0, vq_parse_defn_nosol_category_add(e_, i, "GIVEN NAME", "GIVEN", 1, &ci));
  ASSERT_EQ(0, vq_parse_defn_nosol_token_add(e_, i, "FAMILY NAME", &ti));
  ASSERT_EQ(0, vq_parse_defn_nosol_category_add(e_, i, "FAMILY NAME", "FAMILY", 0, &ci));
  ASSERT_EQ(0, vq_parse_defn_nosol_token_delete(e_, i, "GIVEN NAME"));
  ASSERT_EQ(0, vq_parse_defn_nosol_token_count_get(e_, i, &count));
  EXPECT_EQ(3u, count);
  ASSERT_EQ(0, vq_parse_defn_nosol_token_info_get(e_, i, 0, name, &cats));
  EXPECT_EQ("", std::string(name));
  // Deleting the last exclusion category frees the list; delete all.
  ASSERT_EQ(0, vq_parse_defn_nosol_xcat_delete(e_, i, 0));
  EXPECT_EQ(nullptr, part_of(e_, i)->nosol_xcats);
  ASSERT_EQ(0, vq_parse_defn_nosol_xcat_add(e_, i, "NUM", &ci));
  ASSERT_EQ(0, vq_parse_defn_nosol_delete_all(e_, i));
  ASSERT_EQ(0, vq_parse_defn_nosol_token_count_get(e_, i, &count));
  EXPECT_EQ(0u, count);
  ASSERT_EQ(0, vq_parse_defn_nosol_xcat_count_get(e_, i, &count));
  EXPECT_EQ(0u, count);
}

TEST_F(ParseDefnKb, OptimisationOverride) {
  uint32_t i = index_of(e_, "NoSol");
  uint32_t on = 9, levels = 0, limit = 0, length = 9;
  ASSERT_EQ(0, vq_parse_defn_opt_params_override_get(e_, i, &on));
  EXPECT_EQ(0u, on);
  ASSERT_EQ(0, vq_parse_optimization_params_default_set(e_, 8, 7000));
  ASSERT_EQ(0, vq_parse_defn_opt_params_scoring_levels_get(e_, i, &levels));
  EXPECT_EQ(8u, levels);  // the handle's default while the override is off
  // A setter switches the override on, copying the defaults, then stores.
  ASSERT_EQ(0, vq_parse_defn_opt_params_input_length_set(e_, i, 1));
  ASSERT_EQ(0, vq_parse_defn_opt_params_override_get(e_, i, &on));
  EXPECT_EQ(1u, on);
  ASSERT_EQ(0, vq_parse_defn_opt_params_resource_limit_get(e_, i, &limit));
  EXPECT_EQ(7000u, limit);
  ASSERT_EQ(0, vq_parse_defn_opt_params_input_length_get(e_, i, &length));
  EXPECT_EQ(1u, length);
  ASSERT_EQ(0, vq_parse_optimization_params_default_set(e_, 6, 2800));
  ASSERT_EQ(0, vq_parse_defn_opt_params_scoring_levels_get(e_, i, &levels));
  EXPECT_EQ(8u, levels);
  ASSERT_EQ(0, vq_parse_defn_optimization_params_remove(e_, i));
  ASSERT_EQ(0, vq_parse_defn_opt_params_scoring_levels_get(e_, i, &levels));
  EXPECT_EQ(6u, levels);
}

TEST_F(ParseDefnKb, GrammarRootAndCategorizationItems) {
  uint32_t i = index_of(e_, "Name");
  char name[VQ_SHORT_TEXT_SIZE], file[VQ_NAME_TEXT_SIZE], cat[128];
  ASSERT_EQ(0, vq_parse_defn_grammar_name_get(e_, i, name));
  EXPECT_EQ("run_names", std::string(name));
  ASSERT_EQ(0, vq_parse_defn_root_category_index_set(e_, i, kNone));
  ASSERT_EQ(0, vq_parse_defn_root_category_name_get(e_, i, name));
  EXPECT_EQ("", std::string(name));
  std::string long_name(1025, 'g');
  EXPECT_EQ(VQ_E_NAME_TOO_LONG, vq_parse_defn_grammar_name_set(e_, i, long_name.c_str()));
  ASSERT_EQ(0, vq_parse_defn_grammar_name_get(e_, i, name));
  EXPECT_EQ("run_names", std::string(name));

  uint32_t count = 0, lk = 0, stop = 9;
  ASSERT_EQ(0, vq_parse_defn_cat_regexlib_count_get(e_, i, &count));
  EXPECT_EQ(1u, count);
  EXPECT_EQ(VQ_E_ARG, vq_parse_defn_cat_regexlib_add(e_, i, "trans_b", 95, "WORD", 0));
  ASSERT_EQ(0, vq_parse_defn_cat_regexlib_add(e_, i, "trans_b", 90, "GIVEN", 1));
  ASSERT_EQ(0, vq_parse_defn_cat_regexlib_info_get(e_, i, 1, file, cat, &lk, &stop));
  EXPECT_EQ("trans_b", std::string(file));
  EXPECT_EQ("GIVEN", std::string(cat));
  EXPECT_EQ(90u, lk);
  EXPECT_EQ(1u, stop);
  EXPECT_EQ(VQ_E_RANGE, vq_parse_defn_cat_regexlib_info_get(e_, i, 2, file, cat, &lk, &stop));
  EXPECT_EQ(50u, lk);
  ASSERT_EQ(0, vq_parse_defn_cat_regexlib_delete(e_, i, 0));
  ASSERT_EQ(0, vq_parse_defn_cat_regexlib_info_get(e_, i, 0, file, cat, &lk, &stop));
  EXPECT_EQ("trans_b", std::string(file));
  ASSERT_EQ(0, vq_parse_defn_cat_regexlibs_delete_all(e_, i));
  ASSERT_EQ(0, vq_parse_defn_cat_regexlib_count_get(e_, i, &count));
  EXPECT_EQ(0u, count);

  uint32_t enabled = 9, threshold = 0;
  ASSERT_EQ(0, vq_parse_defn_fuzzy_vocab_lookup_params_get(e_, i, &enabled, &threshold));
  EXPECT_EQ(0u, enabled);
  EXPECT_EQ(80u, threshold);
  ASSERT_EQ(0, vq_parse_defn_fuzzy_vocab_lookup_params_set(e_, i, 1, 85));
  ASSERT_EQ(0, vq_parse_defn_fuzzy_vocab_lookup_params_get(e_, i, &enabled, &threshold));
  EXPECT_EQ(1u, enabled);
  EXPECT_EQ(85u, threshold);
}

// The token names of a definition with more tokens than the 32 buffers:
// 32 written and counted.
TEST_F(ParseDefnKb, TokenNamesStopAtThirtyTwo) {
  uint32_t i = index_of(e_, "Name");
  // Tokens beyond the data type's, appended to the record directly (the
  // token add refuses names the data type lacks).
  vq_defn* d = nullptr;
  ASSERT_EQ(0, vqi_defn_request_modify(e_, VQ_DEFN_PARSE, i, &d));
  for (int k = 0; k < 31; k++) {
    uint32_t ti = kNone;
    std::string t = "EXTRA " + std::to_string(k);
    ASSERT_EQ(0, vqi_defn_token_append(e_, d, nullptr, &ti));
    snprintf(d->tokens.items[ti].name, sizeof d->tokens.items[ti].name, "%s", t.c_str());
  }
  ASSERT_EQ(0, vqi_defn_release_modify(e_, d));
  std::vector<std::string> store(33, std::string(324, 'x'));
  char* names[33];
  for (int k = 0; k < 33; k++) names[k] = store[k].data();
  uint32_t count = 0;
  EXPECT_EQ(0, vq_parse_defn_token_names_get(e_, "Name", names, &count));
  EXPECT_EQ(32u, count);
  EXPECT_EQ("GIVEN NAME", std::string(names[0]));
  EXPECT_EQ("EXTRA 28", std::string(names[31]));
  EXPECT_EQ('x', names[32][0]);
}

// The frame: edits refuse run-time handles, getters and the metadata names
// serve both, pointers are checked by name.
TEST_F(ParseDefnKb, HandleKindsAndNullArguments) {
  vqtest::Session r;
  reader(r);
  uint32_t i = index_of(r, "Name"), ti = 0;
  char buf[VQ_SHORT_TEXT_SIZE];
  EXPECT_EQ(VQ_E_RUNTIME_HANDLE, vq_parse_defn_token_cat_add(r, i, 0, "GIVEN"));
  EXPECT_EQ(VQ_E_RUNTIME_HANDLE, vq_parse_defn_nosol_xcat_delete_all(r, i));
  EXPECT_EQ(0, vq_parse_defn_zmei_filename_get(r, i, buf));
  EXPECT_EQ("l1.loc", std::string(buf));
  EXPECT_EQ(0, vq_parse_defn_root_category_name_get(r, i, buf));
  EXPECT_EQ("NAME", std::string(buf));
  EXPECT_EQ(VQ_E_ARG, vq_parse_defn_nosol_token_add(e_, index_of(e_, "Name"), nullptr, &ti));
  EXPECT_NE(std::string::npos, vqtest::last_error(e_).text.find("name")) << vqtest::last_error(e_).text;
  EXPECT_EQ(VQ_E_NULL_HANDLE, vq_parse_defn_zmei_objname_get(nullptr, i, buf));
}

TEST_F(ParseDefnKb, MetadataItemsBetweenTwoKnowledgeBases) {
  uint32_t i = index_of(e_, "Name");
  vq_zmei_item** items = nullptr;
  uint32_t n = 0;
  ASSERT_EQ(0, vq_parse_defn_zmei_prereqs_get(e_, i, &items, &n)) << vqtest::error_texts(e_);
  std::string seen;
  for (uint32_t k = 0; k < n; k++)
    seen += std::to_string(items[k]->kind) + ":" + items[k]->name + (items[k]->flags & 1 ? "*" : "") + " ";
  EXPECT_EQ("6:Name 5:run_words* 3:trans_a* 1:run_names* ", seen);
  EXPECT_EQ(0, vq_parse_defn_zmei_prereqs_free(e_, items, n));
  EXPECT_EQ(0, vq_parse_defn_zmei_prereqs_free(e_, nullptr, 3));

  char buf[VQ_SHORT_TEXT_SIZE];
  ASSERT_EQ(0, vq_parse_defn_zmei_filename_get(e_, i, buf));
  EXPECT_EQ("l1.loc", std::string(buf));
  ASSERT_EQ(0, vq_parse_defn_zmei_objname_get(e_, i, buf));
  EXPECT_EQ("Name", std::string(buf));

  // A second knowledge base with the same files.
  std::string root2 = vqtest::make_root(dir_, "kb2");
  ptest::install_defnx_kb(dir_, root2);
  vqtest::Session b;
  editor(b, root2);
  uint32_t copied = kNone, result = 9;
  ASSERT_EQ(0, vq_parse_defn_zmei_copy(b, e_, i, "unused", "Copied", nullptr, 0, &copied))
      << vqtest::error_texts(b);
  uint32_t total = 0;
  ASSERT_EQ(0, vq_parse_defn_count_get_by_locale(b, kL1, &total));
  EXPECT_EQ(total - 1, copied);
  ASSERT_EQ(0, vq_parse_defn_zmei_objname_get(b, copied, buf));
  EXPECT_EQ("Copied", std::string(buf));
  ASSERT_EQ(0, vq_parse_defn_zmei_compare(b, e_, copied, i, nullptr, 0, &result));
  EXPECT_EQ(0u, result);
  uint32_t nosol = index_of(e_, "NoSol");
  ASSERT_EQ(0, vq_parse_defn_zmei_compare(b, e_, copied, nosol, nullptr, 0, &result));
  EXPECT_EQ(1u, result);
  // The copy parses like its source.
  vq_parse_result_token tokens[VQ_PARSE_RESULT_TOKENS];
  uint32_t count = 0;
  ASSERT_GE(vq_parse_by_index(b, copied, "John Smith", tokens, &count), 0) << vqtest::error_texts(b);
  EXPECT_EQ("Smith", std::string(tokens[2].text));
  // B's NoSol replaced by A's changed one: the two are the same again.
  uint32_t b_nosol = index_of(b, "NoSol");
  ASSERT_EQ(0, vq_parse_defn_nosol_xcat_add(e_, nosol, "WORD", &count));
  ASSERT_EQ(0, vq_parse_defn_zmei_compare(b, e_, b_nosol, nosol, nullptr, 0, &result));
  EXPECT_EQ(1u, result);
  ASSERT_EQ(0, vq_parse_defn_zmei_replace(b, e_, b_nosol, nosol, nullptr, 0)) << vqtest::error_texts(b);
  ASSERT_EQ(0, vq_parse_defn_zmei_compare(b, e_, b_nosol, nosol, nullptr, 0, &result));
  EXPECT_EQ(0u, result);
  ASSERT_EQ(0, vq_parse_defn_nosol_xcat_count_get(b, b_nosol, &count));
  EXPECT_EQ(2u, count);
  EXPECT_EQ(VQ_E_NULL_HANDLE, vq_parse_defn_zmei_compare(b, nullptr, copied, nosol, nullptr, 0, &result));
  // The grammar among the items being copied: level 2.
  vq_zmei_item* item = nullptr;
  ASSERT_EQ(0, vq_zmei_item_create(b, &item));
  ASSERT_EQ(0, vq_zmei_item_name_set(b, item, "run_names"));
  ASSERT_EQ(0, vq_zmei_item_type_set(b, item, 1));
  ASSERT_EQ(0, vq_zmei_item_locale_code_set(b, item, kL1));
  ASSERT_EQ(0, vq_zmei_item_new_locale_code_set(b, item, kL1));
  ASSERT_EQ(0, vq_zmei_item_flags_set(b, item, VQ_ZMEI_FLAG_LIBRARY | VQ_ZMEI_FLAG_RENAMED_REF));
  vq_zmei_item* list[] = {item};
  ASSERT_EQ(0, vq_parse_defn_zmei_compare(b, e_, b_nosol, nosol, list, 1, &result));
  EXPECT_EQ(2u, result);
  vq_zmei_item_free(b, item);
}

// What a copy through a document keeps: a definition just added, and
// disabled fuzzy-lookup values whatever threshold they keep, compare equal
// to their copies; a replace whose source name another definition of the
// target's locale has fails and leaves the target as it was.
TEST_F(ParseDefnKb, CopiesCompareEqualAndReplaceKeepsNames) {
  std::string root2 = vqtest::make_root(dir_, "kb2");
  ptest::install_defnx_kb(dir_, root2);
  vqtest::Session b;
  editor(b, root2);
  uint32_t result = 9, copied = kNone;
  auto copy_compares = [&](uint32_t source, const char* as) {
    EXPECT_EQ(0, vq_parse_defn_zmei_copy(b, e_, source, "unused", as, nullptr, 0, &copied))
        << vqtest::error_texts(b);
    result = 9;
    EXPECT_EQ(0, vq_parse_defn_zmei_compare(b, e_, copied, source, nullptr, 0, &result));
    return result;
  };
  // As read from its file (disabled, no threshold written).
  uint32_t name = index_of(e_, "Name");
  EXPECT_EQ(0u, copy_compares(name, "Copy 1"));
  // Disabled after being enabled with another threshold: the threshold
  // kept is not written, and is not what a disabled lookup uses.
  ASSERT_EQ(0, vq_parse_defn_fuzzy_vocab_lookup_params_set(e_, name, 1, 65));
  ASSERT_EQ(0, vq_parse_defn_fuzzy_vocab_lookup_params_cat_add(e_, name, 0, "GIVEN"));
  ASSERT_EQ(0, vq_parse_defn_fuzzy_vocab_lookup_params_set(e_, name, 0, 99));
  EXPECT_EQ(0u, copy_compares(name, "Copy 2"));
  uint32_t enabled = 9, threshold = 0;
  ASSERT_EQ(0, vq_parse_defn_fuzzy_vocab_lookup_params_get(b, copied, &enabled, &threshold));
  EXPECT_EQ(0u, enabled);
  EXPECT_EQ(80u, threshold);
  // Enabled values travel as they are; another threshold differs.
  ASSERT_EQ(0, vq_parse_defn_fuzzy_vocab_lookup_params_set(e_, name, 1, 70));
  EXPECT_EQ(0u, copy_compares(name, "Copy 3"));
  ASSERT_EQ(0, vq_parse_defn_fuzzy_vocab_lookup_params_set(e_, name, 1, 71));
  ASSERT_EQ(0, vq_parse_defn_zmei_compare(b, e_, copied, name, nullptr, 0, &result));
  EXPECT_EQ(1u, result);
  // A definition just added.
  uint32_t fresh = build_base("Fresh");
  EXPECT_EQ(0u, copy_compares(fresh, "Fresh"));

  // B's NoSol replaced by A's Name: B has a Name of its own already.
  uint32_t b_nosol = index_of(b, "NoSol"), b_count = 0, count = 0;
  ASSERT_EQ(0, vq_parse_defn_count_get_by_locale(b, kL1, &b_count));
  EXPECT_EQ(VQ_E_DEFN_NAME_IN_USE, vq_parse_defn_zmei_replace(b, e_, b_nosol, name, nullptr, 0));
  EXPECT_NE(std::string::npos, vqtest::last_error(b).text.find("exists already"))
      << vqtest::last_error(b).text;
  char text[VQ_SHORT_TEXT_SIZE];
  ASSERT_EQ(0, vq_parse_defn_zmei_objname_get(b, b_nosol, text));
  EXPECT_EQ("NoSol", std::string(text));
  ASSERT_EQ(0, vq_parse_defn_nosol_xcat_count_get(b, b_nosol, &count));
  EXPECT_EQ(1u, count);
  ASSERT_EQ(0, vq_parse_defn_count_get_by_locale(b, kL1, &count));
  EXPECT_EQ(b_count, count);
  ASSERT_EQ(0, vq_parse_defn_zmei_compare(b, e_, b_nosol, index_of(e_, "NoSol"), nullptr, 0,
                                          &result));
  EXPECT_EQ(0u, result);
  // Replacing a definition by one of its own name still works.
  ASSERT_EQ(0, vq_parse_defn_zmei_replace(b, e_, index_of(b, "Name"), name, nullptr, 0))
      << vqtest::error_texts(b);
  ASSERT_EQ(0, vq_parse_defn_zmei_compare(b, e_, index_of(b, "Name"), name, nullptr, 0, &result));
  EXPECT_EQ(0u, result);
}

}  // namespace
