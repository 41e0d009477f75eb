/*
** Tests of the language-guess editing calls: the known-pattern list, the
** training schemes, the settings and what each does to the trained and
** configured flags, a definition built by the calls against one written
** by hand, and the calls between two knowledge bases.
*/
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lang_fixture.h"
#include "vqi_scheme.h"
#include "vqi_xml.h"
#include "vqi_zmei.h"

namespace {

using ltest::LangKb;
using vqtest::kL1;
using vqtest::kNone;

class LangEditTest : public LangKb {
 protected:
  // Adds an edit session to the run-time handle h_ of the base. Calls that change a definition go
  // through e_; on h_ they are refused with -501.
  void SetUp() override {
    LangKb::SetUp();
    e_ = editor(es_);
    ASSERT_NE(nullptr, e_);
  }
  // The index starts as kNone, so an add that fails without setting it does not pass for
  // definition 0. A function returning a value cannot use ASSERT, hence EXPECT.
  uint32_t add(const char* name) {
    uint32_t index = kNone;
    EXPECT_EQ(0, vq_lang_defn_add(e_, name, &index)) << errors(e_);
    return index;
  }
  // Turns the list into strings such as "rx_ab:0", so one comparison covers names, likelihoods,
  // order and length.
  std::vector<std::string> known(uint32_t index) {
    uint32_t count = 0;
    EXPECT_EQ(0, vq_lang_defn_known_ptrn_rgx_count_get(e_, index, &count));
    std::vector<std::string> out;
    for (uint32_t i = 0; i < count; i++) {
      char name[4100];
      uint32_t likelihood = 0;
      EXPECT_EQ(0, vq_lang_defn_known_ptrn_rgx_info_get(e_, index, i, &likelihood, name));
      out.push_back(std::string(name) + ":" + std::to_string(likelihood));
    }
    return out;
  }
  uint32_t scheme_options(vq_session* h, uint32_t scheme) {
    uint32_t options = 0;
    EXPECT_EQ(0, vqi_scheme_options_get(h, scheme, &options));
    // The other option bits are masked off, so that the checks depend on these two flags alone.
    return options & (VQ_SCHEME_OPT_NO_TRIM | VQ_SCHEME_OPT_NOCASE);
  }
  // Owns the session that e_ points to, so e_ stays usable for the whole test.
  vqtest::Session es_;
  vq_session* e_ = nullptr;
};

TEST_F(LangEditTest, KnownPatternList) {
  uint32_t i = add("Edited");
  // One library stands in the list twice on purpose. Duplicates are allowed, and each entry has
  // its own likelihood, here its position k from 0 to 3.
  const char* libs[] = {"rx_ab", "rx_digits", "rx_lower", "rx_ab"};
  for (uint32_t k = 0; k < 4; k++) ASSERT_EQ(0, vq_lang_defn_known_ptrn_rgx_add(e_, i, k, libs[k]));
  EXPECT_EQ((std::vector<std::string>{"rx_ab:0", "rx_digits:1", "rx_lower:2", "rx_ab:3"}), known(i));
  // Deleting closes the gap: the second "rx_ab" moves from position 3 to 2, where the next call
  // replaces it. Positions kept from before a delete are no longer right.
  ASSERT_EQ(0, vq_lang_defn_known_ptrn_rgx_delete(e_, i, 1));
  EXPECT_EQ((std::vector<std::string>{"rx_ab:0", "rx_lower:2", "rx_ab:3"}), known(i));
  ASSERT_EQ(0, vq_lang_defn_known_ptrn_rgx_info_set(e_, i, 2, 4, "rx_digits"));
  EXPECT_EQ((std::vector<std::string>{"rx_ab:0", "rx_lower:2", "rx_digits:4"}), known(i));
  // Three entries are left, with positions 0 to 2, so 3 is the first one outside and gives -800.
  EXPECT_EQ(-800, vq_lang_defn_known_ptrn_rgx_delete(e_, i, 3));
  EXPECT_EQ(-800, vq_lang_defn_known_ptrn_rgx_info_set(e_, i, 3, 1, "rx_ab"));
  // Both outputs are preset to something other than what a failed read leaves, so the checks show
  // that the call itself wrote an empty name and the likelihood 2.
  char name[4100] = "x";
  uint32_t likelihood = 0;
  EXPECT_EQ(-800, vq_lang_defn_known_ptrn_rgx_info_get(e_, i, 3, &likelihood, name));
  EXPECT_STREQ("", name);
  EXPECT_EQ(2u, likelihood);
  // A library that cannot be loaded is not counted.
  EXPECT_GT(0, vq_lang_defn_known_ptrn_rgx_add(e_, i, 1, "no_such_library"));
  EXPECT_EQ(3u, known(i).size());
  // Deleting position 0 three times empties the list because the remaining entries move down each
  // time.
  for (int k = 0; k < 3; k++) ASSERT_EQ(0, vq_lang_defn_known_ptrn_rgx_delete(e_, i, 0));
  EXPECT_TRUE(known(i).empty());
  // The last delete leaves a null pointer and not an empty array, so the count has to be looked at
  // before the list is read.
  EXPECT_EQ(nullptr, part(e_, "Edited")->known_regexlibs);

  // A likelihood outside the scale is stored as given and written Medium.
  ASSERT_EQ(0, vq_lang_defn_known_ptrn_rgx_add(e_, i, 9, "rx_ab"));
  EXPECT_EQ((std::vector<std::string>{"rx_ab:9"}), known(i));
  vq_xml* doc = nullptr;
  ASSERT_EQ(0, vqi_xml_create(e_, "Locale Settings", "7.0", &doc));
  ASSERT_EQ(0, vq_lang_defn_write(e_, doc, i)) << errors(e_);
  // The definition's element is added at the end of the settings document, so the last include is
  // the one just written.
  const vq_xml* element = doc->includes[doc->include_count - 1].doc;
  const vq_xml* list = vqi_xml_ref_doc_get(element, "Known Pattern Regexlibs");
  ASSERT_NE(nullptr, list);
  EXPECT_STREQ("Medium", list->records[0].fields[1].text);
  vqx_xml_free(e_, doc);
  ASSERT_EQ(0, vq_lang_defn_known_ptrn_rgx_delete_all(e_, i));
  EXPECT_TRUE(known(i).empty());
  // Neither list change touches the flags.
  EXPECT_EQ(0u, part(e_, "Edited")->trained);
}

// A training scheme's name is read in the session encoding before it is
// looked at: a good one is added and an empty one refused in every
// encoding.
TEST_F(LangEditTest, TrainingSchemeNamesInEverySessionEncoding) {
  uint32_t i = index_of(e_, "Toy");
  // Names go in through in() and come back through out(), so the expected text can stay the same
  // whichever encoding the session has at the time.
  auto in = [&](const std::string& utf8) { return vqtest::session_text(e_, utf8); };
  auto out = [&](const char* text) { return vqtest::utf8_text(e_, text); };
  vqtest::each_session_encoding(e_, [&](uint32_t) {
    EXPECT_EQ(0, vq_lang_defn_training_scheme_add(e_, i, in("toy_b").c_str()))
        << vqtest::error_texts(e_);
    EXPECT_EQ(-802, vq_lang_defn_training_scheme_add(e_, i, in("").c_str()));
    uint32_t count = 0;
    // Four times the usual room, because one character can take up to four bytes in a Unicode
    // encoding.
    char name[4 * 4100];
    ASSERT_EQ(0, vq_lang_defn_training_scheme_count_get(e_, i, &count));
    // Each round adds another "toy_b" and none is removed, so the list grows and the entry of this
    // round is the last one.
    ASSERT_EQ(0, vq_lang_defn_training_scheme_info_get(e_, i, count - 1, name));
    EXPECT_EQ("toy_b", out(name));
    EXPECT_EQ(-802, vq_lang_defn_training_scheme_info_set(e_, i, count - 1, in("").c_str()));
  });
}

TEST_F(LangEditTest, SettingsAndTheFlags) {
  uint32_t i = index_of(e_, "Toy");
  vq_lang_defn_part* p = part(e_, "Toy");
  ASSERT_EQ(0, vq_lang_defn_train(e_, i));
  EXPECT_EQ(1u, p->trained);
  // A refused size must change nothing: neither the stored 3 nor the trained profile that goes
  // with it.
  for (uint32_t bad : {1u, 5u, 0u}) {
    EXPECT_EQ(-802, vq_lang_defn_window_size_set(e_, i, bad)) << bad;
    EXPECT_EQ(3u, p->window_size);
    EXPECT_EQ(1u, p->trained);
  }
  // Setting the size it already has still clears trained. The options below behave differently:
  // setting them to their present value keeps the profile.
  ASSERT_EQ(0, vq_lang_defn_window_size_set(e_, i, 3));
  EXPECT_EQ(0u, p->trained);

  ASSERT_EQ(0, vq_lang_defn_train(e_, i));
  // The bias has no part in training, so trained stays 1. The value 9 is taken as given and set
  // back to 3 afterwards.
  ASSERT_EQ(0, vq_lang_defn_scoring_bias_set(e_, i, 9));
  uint32_t bias = 0;
  EXPECT_EQ(0, vq_lang_defn_scoring_bias_get(e_, i, &bias));
  EXPECT_EQ(9u, bias);
  EXPECT_EQ(1u, p->trained);
  ASSERT_EQ(0, vq_lang_defn_scoring_bias_set(e_, i, 3));

  uint32_t scheme = p->training_schemes[0];
  // 0x202 is the no-trim flag 0x200 together with the ignore-case flag 0x2. Turning case
  // sensitivity on drops the 0x2 and leaves 0x200.
  EXPECT_EQ(0x202u, scheme_options(e_, scheme));
  ASSERT_EQ(0, vq_lang_defn_options_set(e_, i, 0));
  EXPECT_EQ(1u, p->trained);
  ASSERT_EQ(0, vq_lang_defn_options_set(e_, i, VQ_LANG_OPT_USE_BOOKENDS));
  EXPECT_EQ(0u, p->trained);
  // Bookends change what is learned but not how the scheme is read, so the scheme keeps its index.
  EXPECT_EQ(scheme, p->training_schemes[0]);
  ASSERT_EQ(0, vq_lang_defn_options_set(e_, i, VQ_LANG_OPT_USE_BOOKENDS | VQ_LANG_OPT_CASE_SENSITIVE));
  // The index is read from the part again, not taken from the variable above, because a change of
  // case sensitivity may put another loaded scheme in its place.
  EXPECT_EQ(0x200u, scheme_options(e_, p->training_schemes[0]));
  ASSERT_EQ(0, vq_lang_defn_options_set(e_, i, 0));
  EXPECT_EQ(0x202u, scheme_options(e_, p->training_schemes[0]));
  uint32_t options = 9;
  EXPECT_EQ(0, vq_lang_defn_options_get(e_, i, &options));
  EXPECT_EQ(0u, options);

  // Training schemes: adding clears both flags, replacing and deleting trained.
  ASSERT_EQ(0, vq_lang_defn_train(e_, i));
  // Configured is set by hand so that the test can see whether the next call clears it. Adding a
  // scheme does, while replacing one further down leaves it at 1.
  p->configured = 1;
  ASSERT_EQ(0, vq_lang_defn_training_scheme_add(e_, i, "toy_b"));
  EXPECT_EQ(0u, p->trained);
  EXPECT_EQ(0u, p->configured);
  uint32_t count = 0;
  char name[4100];
  EXPECT_EQ(0, vq_lang_defn_training_scheme_count_get(e_, i, &count));
  EXPECT_EQ(2u, count);
  EXPECT_EQ(0, vq_lang_defn_training_scheme_info_get(e_, i, 1, name));
  EXPECT_STREQ("toy_b", name);
  EXPECT_EQ(-800, vq_lang_defn_training_scheme_info_get(e_, i, 2, name));
  ASSERT_EQ(0, vq_lang_defn_train(e_, i));
  p->configured = 1;
  ASSERT_EQ(0, vq_lang_defn_training_scheme_info_set(e_, i, 1, "counts"));
  EXPECT_EQ(0, vq_lang_defn_training_scheme_info_get(e_, i, 1, name));
  EXPECT_STREQ("counts", name);
  EXPECT_EQ(0u, p->trained);
  EXPECT_EQ(1u, p->configured);
  EXPECT_EQ(-802, vq_lang_defn_training_scheme_add(e_, i, ""));
  EXPECT_EQ("'sch_name' is empty.", vqtest::last_error(e_).text);
  EXPECT_EQ(-802, vq_lang_defn_training_scheme_add(e_, i, nullptr));
  EXPECT_EQ("'sch_name' is null.", vqtest::last_error(e_).text);
  EXPECT_EQ(-802, vq_lang_defn_training_scheme_info_set(e_, i, 0, ""));
  // A scheme that cannot be loaded must not leave an entry behind, so the count is still 2
  // afterwards.
  EXPECT_GT(0, vq_lang_defn_training_scheme_add(e_, i, "no_such_scheme"));
  EXPECT_EQ(0, vq_lang_defn_training_scheme_count_get(e_, i, &count));
  EXPECT_EQ(2u, count);
  // Trained once more first, so that the 0 after the deletion is the work of the deletion.
  ASSERT_EQ(0, vq_lang_defn_train(e_, i));
  ASSERT_EQ(0, vq_lang_defn_training_schemes_delete_all(e_, i));
  EXPECT_EQ(0u, p->trained);
  EXPECT_EQ(0, vq_lang_defn_training_scheme_count_get(e_, i, &count));
  EXPECT_EQ(0u, count);

  // The store's calls as this family names their arguments.
  uint32_t copy = 0;
  // The message names the argument as this call family does, "sname" for the source and "dname"
  // for the new name, which is why the texts are compared as well as the code.
  EXPECT_EQ(-802, vq_lang_defn_copy(e_, nullptr, "Toy Two", &copy));
  EXPECT_EQ("'sname' is null.", vqtest::last_error(e_).text);
  EXPECT_EQ(-802, vq_lang_defn_copy(e_, "Toy", nullptr, &copy));
  EXPECT_EQ("'dname' is null.", vqtest::last_error(e_).text);
  EXPECT_EQ(0, vq_lang_defn_preprocessing_regexlib_add(e_, i, "rx_digits"));
  EXPECT_EQ(0, vq_lang_defn_preprocessing_regexlib_name_set_by_index(e_, i, 0, "rx_lower"));
  EXPECT_EQ(0, vq_lang_defn_preprocessing_regexlib_name_get_by_index(e_, i, 0, name));
  EXPECT_STREQ("rx_lower", name);
  EXPECT_EQ(0, vq_lang_defn_preprocessing_regexlib_delete_all(e_, i));

  // Changing calls are refused on a run-time handle.
  EXPECT_EQ(-501, vq_lang_defn_window_size_set(h_, 0, 3));
  EXPECT_EQ(-501, vq_lang_defn_train(h_, 0));
  EXPECT_EQ(-501, vq_lang_defn_known_ptrn_rgx_add(h_, 0, 1, "rx_ab"));
}

TEST_F(LangEditTest, EntriesOfNoneCanBeReplacedAndDeleted) {
  // NoLib's known list and NoScheme's schemes hold entries of none.
  uint32_t i = index_of(e_, "NoLib");
  // An entry of none has no library to give back, so deleting it must not try to. The second entry
  // then moves to position 0 and is replaced there.
  ASSERT_EQ(0, vq_lang_defn_known_ptrn_rgx_delete(e_, i, 0));
  ASSERT_EQ(0, vq_lang_defn_known_ptrn_rgx_info_set(e_, i, 0, 1, "rx_ab"));
  EXPECT_EQ((std::vector<std::string>{"rx_ab:1"}), known(i));
  uint32_t s = index_of(e_, "NoScheme");
  ASSERT_EQ(0, vq_lang_defn_training_scheme_info_set(e_, s, 1, "toy_b"));
  char name[4100];
  EXPECT_EQ(0, vq_lang_defn_training_scheme_info_get(e_, s, 1, name));
  EXPECT_STREQ("toy_b", name);
  EXPECT_EQ(0, vq_lang_defn_training_schemes_delete_all(e_, s));
}

TEST_F(LangEditTest, PrerequisitesInTheirOrder) {
  uint32_t i = add("Needs");
  uint32_t text = kNone;
  ASSERT_EQ(0, vq_datatype_index_get_by_name(e_, "Text", &text));
  ASSERT_EQ(0, vq_lang_defn_datatype_index_set(e_, i, text));
  ASSERT_EQ(0, vq_lang_defn_training_scheme_add(e_, i, "toy_a"));
  ASSERT_EQ(0, vq_lang_defn_training_scheme_add(e_, i, "toy_b"));
  ASSERT_EQ(0, vq_lang_defn_known_ptrn_rgx_add(e_, i, 1, "rx_ab"));
  vq_zmei_item** items = nullptr;
  uint32_t n = 0;
  ASSERT_EQ(0, vq_lang_defn_zmei_prereqs_get(e_, i, &items, &n)) << errors(e_);
  // One data type, two schemes and one regex library make four items. The data type comes first,
  // then the schemes in list order, then the library, in the order the definition lists them and
  // not sorted by kind.
  ASSERT_EQ(4u, n);
  EXPECT_EQ(6u, items[0]->kind);
  EXPECT_STREQ("Text", items[0]->name);
  EXPECT_EQ(4u, items[1]->kind);
  EXPECT_STREQ("toy_a", items[1]->name);
  EXPECT_EQ(4u, items[2]->kind);
  EXPECT_STREQ("toy_b", items[2]->name);
  EXPECT_EQ(3u, items[3]->kind);
  EXPECT_STREQ("rx_ab", items[3]->name);
  // The items belong to the caller until this call, which needs the count from the get. A null
  // list with a count of 0 is accepted too.
  EXPECT_EQ(0, vq_lang_defn_zmei_prereqs_free(e_, items, n));
  EXPECT_EQ(0, vq_lang_defn_zmei_prereqs_free(e_, nullptr, 0));
}

TEST_F(LangEditTest, BuiltByTheCallsScoresLikeTheHandWrittenOne) {
  uint32_t i = add("Built");
  uint32_t text = kNone;
  ASSERT_EQ(0, vq_datatype_index_get_by_name(e_, "Text", &text));
  ASSERT_EQ(0, vq_lang_defn_datatype_index_set(e_, i, text));
  ASSERT_EQ(0, vq_lang_defn_training_scheme_add(e_, i, "toy_a"));
  // The definition is marked valid before it is saved, because the session below reads it back
  // from disk and scores with it.
  ASSERT_EQ(0, vq_lang_defn_valid_set(e_, i, 1));
  vq_lock* lock = nullptr;
  // Saving hands out a lock. It is first released through the session and then its memory is
  // freed, and both steps are needed.
  ASSERT_EQ(0, vq_lang_defn_save(e_, i, &lock)) << errors(e_);
  EXPECT_EQ(0, vq_lang_defn_unlock(e_, &lock));
  vq_lock_free(e_, lock);

  vqtest::Session s;
  ASSERT_EQ(0, vq_init2(s.out(), home_.c_str(), root_.c_str()));
  int rc = vq_mrl_locale_load(s, kL1, VQ_LOCALE_LOAD_ALL);
  // A partly loaded locale is accepted, since the test data also holds definitions that are bad on
  // purpose.
  ASSERT_TRUE(rc == 0 || rc == VQ_W_PARTLY_LOADED) << errors(s);
  ASSERT_EQ(0, vq_locale_set(s, kL1));
  for (const char* text_in : {"ABC", "ABCD", "ABX", "xyz abc"}) {
    // The two scores start out different, so calls that wrote nothing could not pass as equal.
    uint32_t built = 1, toy = 2;
    ASSERT_EQ(0, vq_language_guess_score(s, "Built", text_in, &built)) << errors(s);
    ASSERT_EQ(0, vq_language_guess_score(s, "Toy", text_in, &toy));
    EXPECT_EQ(toy, built) << text_in;
  }
}

TEST_F(LangEditTest, BetweenTwoKnowledgeBases) {
  vqtest::Session os;
  vq_session* other = editor(os);
  uint32_t result = 9;
  // Indexes belong to one session, so each definition is looked up in the session it is used with,
  // even when the names are the same.
  uint32_t toy = index_of(e_, "Toy"), both = index_of(other, "Both");
  EXPECT_EQ(0, vq_lang_defn_zmei_compare(e_, other, toy, index_of(other, "Toy"), nullptr, 0, &result));
  EXPECT_EQ(0u, result);
  EXPECT_EQ(0, vq_lang_defn_zmei_compare(e_, other, toy, both, nullptr, 0, &result));
  EXPECT_EQ(1u, result);
  EXPECT_EQ(-802, vq_lang_defn_zmei_compare(e_, nullptr, toy, both, nullptr, 0, &result));

  uint32_t copied = 0;
  ASSERT_EQ(0, vq_lang_defn_zmei_copy(e_, other, both, "l1.loc", "Both Again", nullptr, 0, &copied))
      << errors(e_);
  EXPECT_EQ(copied, index_of(e_, "Both Again"));
  vq_lang_defn_part* p = part(e_, "Both Again");
  ASSERT_NE(nullptr, p);
  EXPECT_EQ(2u, p->training_scheme_count);
  // The bias comes from the source, where it is 0, and is not the 3 that a definition has by
  // default.
  EXPECT_EQ(0u, p->scoring_bias);
  EXPECT_EQ(-802, vq_lang_defn_zmei_copy(e_, nullptr, both, "f", "x", nullptr, 0, &copied));
  // A failed copy also resets the index, so the value of the earlier copy cannot be used by
  // mistake. For this reason it is looked up again further down.
  EXPECT_EQ(kNone, copied);

  // Changed on the other side after the copy was made, so the 5 seen below can come from the
  // replace alone.
  ASSERT_EQ(0, vq_lang_defn_scoring_bias_set(other, both, 5));
  uint32_t mine = index_of(e_, "Both");
  ASSERT_EQ(0, vq_lang_defn_zmei_replace(e_, other, mine, both, nullptr, 0)) << errors(e_);
  EXPECT_EQ(5u, part(e_, "Both")->scoring_bias);
  EXPECT_EQ(-802, vq_lang_defn_zmei_replace(e_, nullptr, toy, both, nullptr, 0));
  char buf[1028];
  copied = index_of(e_, "Both Again");
  EXPECT_EQ(0, vq_lang_defn_zmei_objname_get(e_, copied, buf));
  EXPECT_STREQ("Both Again", buf);
  EXPECT_EQ(0, vq_lang_defn_zmei_filename_get(e_, copied, buf));
  EXPECT_NE(std::string::npos, std::string(buf).find(".loc")) << buf;
}

}  // namespace
