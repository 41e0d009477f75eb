/*
** Tests of the language-guess definition type: reading each document case,
** training the profile from the training schemes, writing the document
** form back, configuring on run-time and edit handles, and copying.
*/
#include <gtest/gtest.h>
#include <math.h>

#include <string>

#include "lang_fixture.h"
#include "vqi_xml.h"

namespace {

using ltest::LangKb;
using vqtest::kL1;
using vqtest::kNone;

class LangDefnTest : public LangKb {};

// The count form of the trigram in the trained profile's source: the
// log-probability ln((c + 1) / (D + 256)) turned back into c.
double count_of(const vq_lang_defn_part* p, const char* gram, double prefix_count) {
  // The three keys are the character codes of gram, which must therefore hold at least three
  // characters, plain ASCII ones in these tests.
  uint32_t key[3] = {(uint32_t)gram[0], (uint32_t)gram[1], (uint32_t)gram[2]};
  uint32_t found = 0;
  double v = 0;
  vqi_ngram_profile_lookup(nullptr, p->profile, key, &found, nullptr, &v);
  // A trigram that is not in the profile gives -1, which no stored count turns into.
  if (!found) return -1;
  // With a count of 3 and a prefix count of 1 the profile holds ln(4 / 257). Undone, that is 4 /
  // 257 * 257 - 1 = 3.
  return exp(v) * (prefix_count + 256.0) - 1.0;
}

TEST_F(LangDefnTest, ReadsEachDocumentCase) {
  struct {
    const char* name;
    uint32_t valid, window, bias, options, schemes, known;
  } cases[] = {
      {"Toy", 1, 3, 3, 0, 1, 0},       {"Both", 1, 3, 0, 0, 2, 1},
      {"Empty", 1, 3, 3, 0, 0, 0},     {"Cased", 1, 3, 3, 3, 1, 1},
      {"ShortYN", 1, 3, 3, 5, 0, 0},   {"Edition", 1, 3, 3, 0, 1, 0},
      {"Huge", 1, 1000, 3, 0, 1, 0},   {"Negative", 1, (uint32_t)-5, 3, 0, 1, 0},
      {"Zero", 1, 0, 3, 0, 1, 0},      {"NoWindow", 0, 3, 3, 0, 1, 1},
      {"LowerBias", 0, 3, 3, 0, 1, 0}, {"LowerYes", 0, 3, 3, 0, 1, 0},
      {"BadWord", 0, 3, 3, 0, 0, 2},   {"NoLib", 0, 3, 3, 0, 1, 2},
      {"NoScheme", 0, 3, 3, 0, 3, 0},  {"Missing", 0, 3, 3, 0, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vq_defn* d = lang(h_, c.name);
    ASSERT_NE(nullptr, d);
    vq_lang_defn_part* p = vqi_lang_defn_part_of(d);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(c.valid, d->valid);
    // Reading takes any number as window size: 1000, 0 and -5, held as an unsigned value, leave
    // the definition valid. The range is enforced by the editing call, not here.
    EXPECT_EQ(c.window, p->window_size);
    // The bias that could not be read is left out of the comparison, and options are compared for
    // valid definitions alone, since a failed reading may stop before the flags.
    if (strcmp(c.name, "LowerBias") != 0) { EXPECT_EQ(c.bias, p->scoring_bias); }
    if (c.valid) { EXPECT_EQ(c.options, p->options); }
    EXPECT_EQ(c.schemes, p->training_scheme_count);
    EXPECT_EQ(c.known, p->known_regexlib_count);
    // Reading does not train. The profile is built later, by a train, configure or score call.
    EXPECT_EQ(0u, p->trained);
  }
  // What the failed readings kept.
  vq_lang_defn_part* no_window = part(h_, "NoWindow");
  // A missing window size makes the definition invalid, but its schemes and libraries are read all
  // the same and hold references that have to be freed.
  EXPECT_NE(kNone, no_window->training_schemes[0]);
  EXPECT_NE(kNone, no_window->known_regexlibs[0].regexlib_index);
  EXPECT_EQ(1u, no_window->known_regexlibs[0].likelihood);
  vq_lang_defn_part* bad = part(h_, "BadWord");
  EXPECT_NE(kNone, bad->known_regexlibs[0].regexlib_index);
  // The second record was never reached: none, Medium.
  EXPECT_EQ(kNone, bad->known_regexlibs[1].regexlib_index);
  EXPECT_EQ(2u, bad->known_regexlibs[1].likelihood);
  vq_lang_defn_part* no_lib = part(h_, "NoLib");
  EXPECT_EQ(kNone, no_lib->known_regexlibs[0].regexlib_index);
  EXPECT_EQ(kNone, no_lib->known_regexlibs[1].regexlib_index);
  vq_lang_defn_part* no_scheme = part(h_, "NoScheme");
  EXPECT_NE(kNone, no_scheme->training_schemes[0]);
  // Schemes that cannot be loaded keep their places as none, so positions match the document.
  // Training and editing have to expect such entries.
  EXPECT_EQ(kNone, no_scheme->training_schemes[1]);
  EXPECT_EQ(kNone, no_scheme->training_schemes[2]);
  // Element names: the plain and the edition form only.
  EXPECT_TRUE(vqi_lang_defn_algorithm_check("Daraduzazo"));
  EXPECT_TRUE(vqi_lang_defn_algorithm_check("Daraduzazo -- Velquor"));
  EXPECT_FALSE(vqi_lang_defn_algorithm_check("Velquor Daraduzazo"));
  EXPECT_FALSE(vqi_lang_defn_algorithm_check("daraduzazo"));
  EXPECT_FALSE(vqi_lang_defn_algorithm_check(nullptr));
}

TEST_F(LangDefnTest, SettingErrorsNameThePropertyAndTheDefinition) {
  struct {
    const char* window;
    const char* bias;
    const char* flag;
    const char* property;
  } cases[] = {{"", "Equal", "No", "Window Size"},
               {"3", "equal", "No", "Scoring Bias"},
               {"3", "Equal", "yes", "Case Sensitive"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.property);
    vq_xml* doc = nullptr;
    ASSERT_EQ(0, vqi_xml_create(h_, "Daraduzazo", "7.0", &doc));
    // An empty text in the table means that the property is left out altogether, not that it is
    // written empty.
    if (c.window[0]) vqi_xml_addprop(h_, doc, "Window Size", c.window);
    vqi_xml_addprop(h_, doc, "Scoring Bias", c.bias);
    vqi_xml_addprop(h_, doc, "Case Sensitive", c.flag);
    vq_defn d;
    memset(&d, 0, sizeof d);
    d.type = VQ_DEFN_LANG_GUESS;
    // Starts as valid, so that the 0 below shows the reader clearing it. The reader itself returns
    // 0, so a caller has to look at valid to learn of bad settings.
    d.valid = 1;
    strcpy(d.name, "Probe");
    EXPECT_EQ(0, vqi_lang_defn_part_read(h_, doc, &d));
    EXPECT_EQ(0u, d.valid);
    EXPECT_EQ(VQ_DEFN_INFO_LOAD_NOTE, d.valid_flag_info);
    // The part exists even after a bad reading and has to be freed like any other.
    vqi_lang_defn_part_free(h_, &d, 0);
    vqx_xml_free(h_, doc);
  }
}

TEST_F(LangDefnTest, TrainingCountsTheEntriesOfTheWindowSize) {
  vqtest::Session s;
  vq_session* e = editor(s);
  struct {
    const char* name;
    uint32_t unique, total;
  } cases[] = {{"Toy", 2, 2}, {"Both", 4, 5}, {"Twice", 2, 4}, {"Counts", 7, 7}, {"Empty", 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vq_defn* d = lang(e, c.name);
    ASSERT_EQ(0, vqi_lang_defn_train(e, d));
    vq_lang_defn_part* p = vqi_lang_defn_part_of(d);
    EXPECT_EQ(1u, p->trained);
    EXPECT_EQ(1u, p->profile->form);
    // Count is the number of different trigrams and total the number of entries read. "Both" has 5
    // entries but 4 trigrams because ABC stands in both of its schemes.
    EXPECT_EQ(c.unique, p->profile->table.count);
    EXPECT_EQ(c.total, p->profile->total);
  }
  // Toy: ABC 3 and BCD 1, each prefix shared by one trigram.
  vq_lang_defn_part* toy = part(e, "Toy");
  EXPECT_NEAR(3.0, count_of(toy, "ABC", 1), 1e-9);
  EXPECT_NEAR(1.0, count_of(toy, "BCD", 1), 1e-9);
  // Best is the highest log-probability in the profile. ABC with its count of 3 sets it at ln((3 +
  // 1) / (1 + 256)).
  EXPECT_DOUBLE_EQ(log(4.0 / 257.0), toy->profile->best);
  // Both schemes add: ABC 3 + 2.
  EXPECT_NEAR(5.0, count_of(part(e, "Both"), "ABC", 1), 1e-9);
  // "Twice" doubles the numbers of "Toy": ABC counts 6 and not 3, and the total is 4 and not 2,
  // while the different trigrams stay at 2.
  EXPECT_NEAR(6.0, count_of(part(e, "Twice"), "ABC", 1), 1e-9);
  // Standards "0", "", "-4" and "abc" count 1; " 12x" 12; 4294967298 wraps to 2.
  vq_lang_defn_part* counts = part(e, "Counts");
  for (const char* g : {"AAA", "BBB", "CCC", "DDD"}) EXPECT_NEAR(1.0, count_of(counts, g, 1), 1e-9) << g;
  EXPECT_NEAR(5.0, count_of(counts, "EEE", 1), 1e-9);
  EXPECT_NEAR(2.0, count_of(counts, "HHH", 1), 1e-9);
  EXPECT_NEAR(12.0, count_of(counts, "III", 1), 1e-9);
  // With nothing trained there is no highest value, and best holds this large negative number
  // instead.
  EXPECT_EQ(-9999999.0, part(e, "Empty")->profile->best);
}

TEST_F(LangDefnTest, ConfiguringReleasesTheSchemesOnRunTimeHandlesOnly) {
  vq_defn* d = lang(h_, "Both");
  ASSERT_EQ(0, vqi_lang_defn_configure(h_, d));
  vq_lang_defn_part* p = vqi_lang_defn_part_of(d);
  EXPECT_EQ(1u, p->configured);
  // Configuring trains first when that has not been done, as the reading left trained at 0.
  EXPECT_EQ(1u, p->trained);
  // The scheme list is gone after configuring, while the profile built from it stays. On a
  // run-time handle the profile cannot be trained again from that list.
  EXPECT_EQ(0u, p->training_scheme_count);
  EXPECT_EQ(4u, p->profile->table.count);

  vqtest::Session s;
  vq_session* e = editor(s);
  vq_defn* de = lang(e, "Both");
  ASSERT_EQ(0, vqi_lang_defn_configure(e, de));
  EXPECT_EQ(1u, vqi_lang_defn_part_of(de)->configured);
  // An edit handle keeps both schemes, because later changes to the definition may call for
  // another training.
  EXPECT_EQ(2u, vqi_lang_defn_part_of(de)->training_scheme_count);
}

TEST_F(LangDefnTest, WritesTheDocumentFormAndReadsItBack) {
  vqtest::Session s;
  vq_session* e = editor(s);
  vq_defn* d = lang(e, "Both");
  vq_lang_defn_part* p = vqi_lang_defn_part_of(d);
  // Both values lie outside their scales. They are written as "Medium" and "Equal", so reading the
  // document back gives 2 and 3 and not the stored 7 and 9.
  p->known_regexlibs[0].likelihood = 7;
  p->scoring_bias = 9;
  vq_xml* doc = nullptr;
  ASSERT_EQ(0, vqi_xml_create(e, "Daraduzazo", "7.0", &doc));
  ASSERT_EQ(0, vqi_lang_defn_part_write(e, doc, d));
  ASSERT_EQ(5, doc->prop_count);
  const char* names[] = {"Window Size", "Scoring Bias", "Case Sensitive", "Use Bookends",
                         "Squash Whitespace"};
  for (int i = 0; i < 5; i++) EXPECT_STREQ(names[i], doc->props[i].name);
  EXPECT_STREQ("Equal", vqi_xml_getprop(e, doc, "Scoring Bias"));
  // Schemes come first and known patterns second. The checks go by position, so a changed order in
  // the writer would fail here.
  ASSERT_EQ(2, doc->include_count);
  EXPECT_STREQ("Training Schemes", doc->includes[0].doc->file_type);
  EXPECT_EQ(2, doc->includes[0].doc->data_length);
  EXPECT_STREQ("Known Pattern Regexlibs", doc->includes[1].doc->file_type);
  const vq_xml* known = doc->includes[1].doc;
  EXPECT_STREQ("rx_ab", known->records[0].fields[0].text);
  EXPECT_STREQ("Medium", known->records[0].fields[1].text);

  // A zeroed record with just its type is enough for the reader. It takes references of its own,
  // which is why it is freed with 0.
  vq_defn back;
  memset(&back, 0, sizeof back);
  back.type = VQ_DEFN_LANG_GUESS;
  EXPECT_EQ(0, vqi_lang_defn_part_read(e, doc, &back));
  vq_lang_defn_part* q = vqi_lang_defn_part_of(&back);
  EXPECT_EQ(3u, q->scoring_bias);
  EXPECT_EQ(2u, q->known_regexlibs[0].likelihood);
  EXPECT_EQ(2u, q->training_scheme_count);
  vqi_lang_defn_part_free(e, &back, 0);
  vqx_xml_free(e, doc);

  // Empty lists are written too.
  ASSERT_EQ(0, vqi_xml_create(e, "Daraduzazo", "7.0", &doc));
  ASSERT_EQ(0, vqi_lang_defn_part_write(e, doc, lang(e, "Empty")));
  EXPECT_EQ(2, doc->include_count);
  vqx_xml_free(e, doc);
}

TEST_F(LangDefnTest, ACopyHasItsOwnProfileAndTrainsAgain) {
  vqtest::Session s;
  vq_session* e = editor(s);
  // The source is trained first, so the untrained flag and empty profile of the copy show that
  // neither is carried over.
  ASSERT_EQ(0, vqi_lang_defn_train(e, lang(e, "Both")));
  uint32_t index = kNone;
  ASSERT_EQ(0, vq_lang_defn_copy(e, "Both", "Both Copy", &index));
  vq_lang_defn_part* src = part(e, "Both");
  vq_lang_defn_part* dst = part(e, "Both Copy");
  ASSERT_NE(nullptr, dst);
  EXPECT_NE(src->profile, dst->profile);
  EXPECT_EQ(0u, dst->trained);
  EXPECT_EQ(0u, dst->profile->table.count);
  EXPECT_EQ(src->training_scheme_count, dst->training_scheme_count);
  // The copy uses the same loaded libraries as the source, at the same positions; just the profile
  // is separate.
  EXPECT_EQ(src->training_schemes[1], dst->training_schemes[1]);
  EXPECT_EQ(src->known_regexlibs[0].regexlib_index, dst->known_regexlibs[0].regexlib_index);
  EXPECT_EQ(0u, dst->scoring_bias);
  // The copy trains before its first score, into its own profile.
  uint32_t out = 0;
  ASSERT_EQ(0, vq_language_guess_score(e, "Both Copy", "XYZ", &out)) << errors(e);
  EXPECT_EQ(1000u, out);
  // The score call did the training: the flag was 0 before it, and the 4 trigrams now stand in the
  // copy's own profile.
  EXPECT_EQ(1u, dst->trained);
  EXPECT_EQ(4u, dst->profile->table.count);
  // Deleting the copy gives back only its own references.
  ASSERT_EQ(0, vq_lang_defn_delete(e, index_of(e, "Both Copy")));
  // Training the source again needs its schemes, so it would fail if deleting the copy had given
  // back too many references.
  EXPECT_EQ(0, vqi_lang_defn_train(e, lang(e, "Both")));
  EXPECT_EQ(4u, part(e, "Both")->profile->table.count);
  // A source with empty lists.
  ASSERT_EQ(0, vq_lang_defn_copy(e, "Empty", "Empty Copy", &index));
  EXPECT_EQ(0u, part(e, "Empty Copy")->training_scheme_count);
  EXPECT_EQ(0u, part(e, "Empty Copy")->known_regexlib_count);
}

}  // namespace
