// Match definitions read, written, copied, compared and freed: the
// definition-level and token-level file sections with their defaults and
// failures, and the one decimal writer the sections use.
#include <gtest/gtest.h>

#include <locale.h>

#include <string>

#include "match_fixture.h"
#include "vqi_util.h"

namespace mtest {
namespace {

// The tests look definitions up by name and follow pointers into the written documents, so what
// these helpers return belongs to the handle or the document and is not freed here.
class MatchDefn : public MatchKb {
 protected:
  // Looks the definition up afresh on each call. A test that has loaded another definition calls
  // this again instead of keeping its old pointer.
  vq_defn* full() { return named(h_, VQ_DEFN_MATCH, "Full"); }
  // The property of a document (own properties and property documents).
  std::string getprop(const vq_xml* doc, const char* name) {
    return vqi_xml_getprop(h_, doc, name);
  }
  static const vq_xml* sub(const vq_xml* doc, const char* name) {
    return vqi_xml_ref_doc_get(doc, name);
  }
  // The i-th token document of a written definition document.
  static const vq_xml* token_doc(const vq_xml* doc, int i) {
    // The name is tested first, so i goes down only at a Token include. With includes Token,
    // Properties, Token and i = 1, the first lowers i to 0, the second leaves it alone and the
    // third is returned. With too few tokens the result is null.
    for (int32_t k = 0; k < doc->include_count; k++)
      if (strcmp(doc->includes[k].name, "Token") == 0 && i-- == 0) return doc->includes[k].doc;
    return nullptr;
  }
};

TEST_F(MatchDefn, ElementNamesOfTheType) {
  // The name is matched exactly: letter case counts, the edition suffix must follow the name, and
  // one trailing blank is enough to refuse it.
  struct Case {
    const char* name;
    int accepted;
  } cases[] = {{"Revidivirer", 1},       {"Revidivirer -- Velquor", 1}, {"revidivirer", 0},
               {"Velquor Revidivirer", 0}, {"Revidivirer -- velquor", 0}, {"Revidivirer ", 0}};
  for (const auto& c : cases)
    EXPECT_EQ(c.accepted, vqi_defn_algorithm_name_check(h_, VQ_DEFN_MATCH, c.name)) << c.name;
  // The locale file's definition written with the edition spelling loads.
  vq_defn* plain = named(h_, VQ_DEFN_MATCH, "Plain");
  // Stops the test here when the lookup fails, since the next line dereferences the pointer.
  ASSERT_NE(nullptr, plain);
  EXPECT_EQ(1u, plain->valid) << vqtest::error_texts(h_);
}

TEST_F(MatchDefn, NewDefinitionAndTokenDefaults) {
  // The record and its token live on the stack and are filled by their init calls, so the test
  // itself has to free what those calls allocated.
  vq_defn d;
  ASSERT_EQ(0, vqi_defn_record_init(h_, VQ_DEFN_MATCH, &d));
  vq_match_defn_part* p = part(&d);
  ASSERT_NE(nullptr, p);
  EXPECT_EQ(0u, p->preproc_scheme_count);
  EXPECT_EQ(0u, p->rule_count);
  EXPECT_EQ(100, p->default_rule_weight);
  EXPECT_EQ(0.0, p->final_score_threshold);
  // 15 acts as a floor. The sensitivity tests below see it kept for an end of 12 and raised to 22
  // for an end of 22.
  EXPECT_EQ(15u, p->code_length);
  EXPECT_EQ(0u, p->configured);
  vq_defn_token t;
  ASSERT_EQ(0, vqi_defn_token_init(h_, VQ_DEFN_MATCH, &t));
  vq_match_token_part* tp = vqi_match_token_part_of(&t);
  ASSERT_NE(nullptr, tp);
  for (int i = 0; i < VQ_NUM_SENS_VALUES; i++) {
    EXPECT_EQ(0u, tp->sens_positions[i][0]);
    EXPECT_EQ(0u, tp->sens_positions[i][1]);
  }
  EXPECT_EQ(1u, tp->cat_auto_uppercase);
  EXPECT_EQ(0u, tp->sort_words);
  // The counts are unsigned, so one check of the sum covers them all: a single list that did not
  // start empty would make it nonzero.
  EXPECT_EQ(0u, tp->noise_vocab_count + tp->rezizuz_lib_count + tp->trans_regexlib_count +
                    tp->norm_cat_regexlib_count + tp->vocab_count + tp->cat_regexlib_count);
  // The category array exists from the start and is merely empty, while the speller settings stay
  // null until a token has a speller section. Code that walks a token must therefore test the
  // speller pointer, as an empty speller has no object.
  ASSERT_NE(nullptr, tp->default_cats);
  EXPECT_EQ(0u, vqi_ptrarray_count(tp->default_cats));
  EXPECT_EQ(nullptr, tp->speller_settings);
  EXPECT_EQ(nullptr, tp->speller);
  EXPECT_EQ(0u, tp->morph_analyzer->set);
  // The token goes before the record, the reverse of the order in which they were set up.
  vqi_defn_token_free(h_, &t, 0);
  vqi_defn_record_free(h_, &d, 0);
}

TEST_F(MatchDefn, EverySectionIsRead) {
  vq_defn* d = full();
  ASSERT_NE(nullptr, d);
  EXPECT_EQ(1u, d->valid) << vqtest::error_texts(h_);
  vq_match_defn_part* p = part(d);
  // The counts are asserted, not just expected, because the lines after them index the arrays and
  // would read past the end of a shorter one.
  ASSERT_EQ(2u, p->preproc_scheme_count);
  vq_library_stub* stub = nullptr;
  ASSERT_EQ(0, vqi_library_get(h_, VQ_LIB_SCHEME, p->preproc_schemes[1], &stub));
  EXPECT_STREQ("sc_b", stub->name);
  // 0.75 has an exact binary form, so comparing the doubles for equality is sound.
  EXPECT_EQ(0.75, p->final_score_threshold);
  EXPECT_EQ(1u, p->weight_score_by_sensitivity);
  EXPECT_EQ(1u, p->skip_default_if_rule_defined);
  EXPECT_EQ(0u, p->skip_default_if_rule_applied);
  EXPECT_EQ(80, p->default_rule_weight);
  ASSERT_EQ(1u, p->rule_count) << "the list's properties document is no rule";
  const vq_match_combination_rule& r = p->rules[0];
  EXPECT_EQ(2.5, r.weight);
  EXPECT_EQ(0u, r.used);
  // A rule carries its own sensitivity range, 70 to 95 here, apart from the ranges that the
  // token's libraries have.
  EXPECT_EQ(70u, r.sens_low);
  EXPECT_EQ(95u, r.sens_high);
  ASSERT_EQ(2u, r.condition_count);
  EXPECT_STREQ("GIVEN NAME", r.conditions[0].token);
  EXPECT_STREQ("INITIAL", r.conditions[0].category);
  EXPECT_EQ(70u, r.conditions[0].likelihood);
  EXPECT_EQ(1u, r.conditions[0].negate);
  ASSERT_EQ(2u, r.position_count);
  EXPECT_STREQ("GIVEN NAME", r.positions[0].position);
  EXPECT_STREQ("FAMILY NAME", r.positions[0].token);
  // A position may come without a token. It is read as an empty string and still counts as one of
  // the two positions.
  EXPECT_STREQ("", r.positions[1].token);
  EXPECT_EQ(15u, p->code_length) << "the longest end is 12";

  vq_match_token_part* given = tpart(d, 0);
  ASSERT_NE(nullptr, given);
  EXPECT_EQ(1u, given->noise_vocab_count);
  EXPECT_EQ(50u, given->noise_vocab_ranges[0].sens_low);
  EXPECT_EQ(60u, given->rezizuz_lib_ranges[0].sens_low);
  EXPECT_EQ(85u, given->rezizuz_lib_ranges[0].sens_high);
  ASSERT_EQ(2u, given->trans_regexlib_count);
  // Ranges run parallel to their libraries: entry 1 of the range array belongs to the second
  // transformation library.
  EXPECT_EQ(55u, given->trans_regexlib_ranges[1].sens_low);
  EXPECT_EQ(0u, given->cat_auto_uppercase) << "\"No\" in its file";
  EXPECT_EQ(1u, given->sort_words);
  EXPECT_EQ(1u, given->norm_cat_regexlib_count);
  ASSERT_EQ(2u, given->vocab_count);
  EXPECT_EQ(1u, given->vocabs[0].info);
  EXPECT_EQ(1u, given->fuzzy_params[0].enabled);
  EXPECT_EQ(85u, given->fuzzy_params[0].threshold);
  EXPECT_EQ(2u, given->fuzzy_params[0].category_count);
  EXPECT_EQ(1u, given->cat_regexlib_count);
  EXPECT_EQ(2u, vqi_ptrarray_count(given->default_cats));
  // Slot 0 is for sensitivity 95 and each further slot is 5 lower, so the slot is (95 - value) /
  // 5: 90 goes to slot 1, 80 to slot 3 and 50 to slot 9.
  EXPECT_EQ(1u, given->sens_positions[0][0]);
  EXPECT_EQ(6u, given->sens_positions[0][1]) << "Sens 95";
  EXPECT_EQ(4u, given->sens_positions[1][1]);
  EXPECT_EQ(nullptr, given->speller_settings);

  vq_match_token_part* family = tpart(d, 1);
  ASSERT_NE(nullptr, family->speller_settings);
  const vq_match_speller_settings* s = family->speller_settings;
  // The enumerator is cast because the field is unsigned and the comparison macro would otherwise
  // mix signed and unsigned operands.
  EXPECT_EQ((uint32_t)VQ_SPELLER_LOW, s->selected_level);
  EXPECT_EQ(0u, s->disable_rezizuz);
  EXPECT_EQ(60u, s->sens_range->sens_low);
  EXPECT_EQ(2u, s->presets[VQ_SPELLER_LOW].phase_count);
  // -0.2 has no exact binary form. The check holds because the text that was read and this literal
  // give the same nearest double.
  EXPECT_EQ(-0.2, s->presets[VQ_SPELLER_LOW].phases[0].identity_cost);
  EXPECT_EQ(0u, s->presets[VQ_SPELLER_LOW].phases[0].do_deletion);
  // Defined and empty are different states: the custom preset is present in the file and yet has
  // no phases.
  EXPECT_EQ(1u, s->presets[VQ_SPELLER_CUSTOM].defined);
  EXPECT_EQ(0u, s->presets[VQ_SPELLER_CUSTOM].phase_count);
  EXPECT_EQ(12u, family->sens_positions[1][1]);
  EXPECT_EQ(12u, family->sens_positions[0][1]) << "slot 0 takes slot 1 without Sens 95";
  EXPECT_EQ(1u, family->cat_auto_uppercase);
}

// Written and read back, the definition compares as the same (its part
// and every token part) and keeps each token's positions and the rules.
TEST_F(MatchDefn, WriteAndReadBackCompareTheSame) {
  vq_defn* d = full();
  ASSERT_NE(nullptr, d);
  int rc = 0;
  vq_xml* doc = written(h_, d, &rc);
  ASSERT_EQ(0, rc) << vqtest::error_texts(h_);
  ASSERT_NE(nullptr, doc);
  // Copies the token parts by value, as the load below may move the definitions and leave d
  // dangling. Only the positions, which are stored inside the struct, are used from these copies
  // later; the pointers in them are not followed.
  vq_match_token_part before[2] = {*tpart(d, 0), *tpart(d, 1)};
  // The document gets a new name so that it loads as a second definition next to the first, and
  // the two can be compared.
  ASSERT_EQ(0, vqi_xml_setprop(h_, doc, "Name", "Full Again"));
  vq_defn* again = load(doc, &rc);
  ASSERT_NE(nullptr, again);
  EXPECT_EQ(0, rc) << vqtest::error_texts(h_);
  d = full();  // the array may have moved
  EXPECT_EQ(1u, again->valid) << vqtest::error_texts(h_);
  uint32_t level = 0;
  // The return value is only the status of the call. The outcome is in level: 0 for the same, 1
  // for different. Both have to be checked, as a failing call could leave level at 0. The handle
  // is passed twice because both definitions live in it.
  EXPECT_EQ(0, vqi_match_defn_part_compare(h_, h_, d, again, nullptr, 0, &level));
  EXPECT_EQ(0u, level);
  ASSERT_EQ(2u, again->tokens.count);
  for (uint32_t i = 0; i < 2; i++) {
    EXPECT_EQ(0, vqi_match_defn_token_compare(h_, h_, &d->tokens.items[i], &again->tokens.items[i],
                                              nullptr, 0, &level));
    EXPECT_EQ(0u, level) << "token " << i;
    // Compares the whole position table byte for byte against the values taken before the load, so
    // slot 0 must also survive the trip, though it is not one of the nine records.
    EXPECT_EQ(0, memcmp(before[i].sens_positions, tpart(again, i)->sens_positions,
                        sizeof before[i].sens_positions));
  }
  EXPECT_EQ(1u, part(again)->rule_count);
  EXPECT_EQ(part(d)->code_length, part(again)->code_length);
}

TEST_F(MatchDefn, SectionsAreWrittenInTheirForm) {
  int rc = 0;
  vq_xml* doc = written(h_, full(), &rc);
  ASSERT_EQ(0, rc);
  const vq_xml* pre = sub(doc, "PreProc Schemes");
  ASSERT_NE(nullptr, pre);
  EXPECT_STREQ("7.0", pre->version);
  ASSERT_EQ(2, pre->data_length);
  // The library name is the record's key. The fields follow the layout: field 0 is the scheme type
  // and field 1 tells whether case is ignored.
  EXPECT_STREQ("sc_a", pre->records[0].key);
  EXPECT_STREQ("Phrase", pre->records[0].fields[0].text);
  EXPECT_STREQ("No", pre->records[0].fields[1].text);
  EXPECT_STREQ("Element", pre->records[1].fields[0].text);
  EXPECT_STREQ("Yes", pre->records[1].fields[1].text);
  // The threshold is written with four decimals and weights with two, so 0.75 becomes 0.7500 and
  // the rule weight 2.5 becomes 2.50.
  EXPECT_EQ("0.7500", getprop(doc, "Final Score Threshold"));
  EXPECT_EQ("Yes", getprop(doc, "Weight Score By Sensitivity"));
  const vq_xml* list = sub(doc, "Combination Rule List");
  ASSERT_NE(nullptr, list);
  // The default weight is a property of the list, not of a rule. The rules are documents of their
  // own inside the list.
  EXPECT_EQ("80", getprop(list, "Default Rule Weight"));
  const vq_xml* rule = sub(list, "Combination Rule");
  ASSERT_NE(nullptr, rule);
  EXPECT_EQ("2.50", getprop(rule, "Weight"));
  EXPECT_EQ("No", getprop(rule, "Used"));
  EXPECT_EQ("95", getprop(rule, "Sens Range High"));
  ASSERT_NE(nullptr, sub(rule, "Combination Conditions"));
  EXPECT_EQ(2, sub(rule, "Combination Conditions")->data_length);
  // The conditions have their own document inside the rule, while the rule's own records are its
  // positions, two in this definition.
  EXPECT_EQ(2, rule->data_length);

  const vq_xml* given = token_doc(doc, 0);
  ASSERT_NE(nullptr, given);
  // This token has no speller settings, so the section is left out altogether and not written
  // empty.
  EXPECT_EQ(nullptr, sub(given, "Speller"));
  EXPECT_NE(nullptr, sub(given, "Vocabularies 9.1"));
  const vq_xml* sens = sub(given, "Sensitivities");
  ASSERT_NE(nullptr, sens);
  // Nine records stand for the sensitivities 90 down to 50. Sensitivity 95 is not a tenth record:
  // it is written as the two properties checked next.
  EXPECT_EQ(9, sens->data_length);
  EXPECT_EQ("1", getprop(sens, "Sens 95 Start pos"));
  EXPECT_EQ("6", getprop(sens, "Sens 95 End pos"));
  const vq_xml* family = token_doc(doc, 1);
  ASSERT_NE(nullptr, family);
  const vq_xml* sp = sub(family, "Speller");
  ASSERT_NE(nullptr, sp);
  EXPECT_EQ("Low", getprop(sp, "Use Preset"));
  // Empty lists are not treated alike: these two sections are dropped when they have no entries,
  // but the noise list is written anyway.
  EXPECT_EQ(nullptr, sub(family, "Norm Cat Regexlibs"));
  EXPECT_EQ(nullptr, sub(family, "Vocabularies"));
  EXPECT_NE(nullptr, sub(family, "Noise Vocabs")) << "written also when empty";
}

// Sections written only when their setting is on: weighting by
// sensitivity, the threshold, the rule list, and the fuzzy categories.
TEST_F(MatchDefn, ConditionalSections) {
  vq_defn* d = full();
  part(d)->weight_score_by_sensitivity = 0;
  part(d)->final_score_threshold = 0.0;
  vq_match_token_part* given = tpart(d, 0);
  // Without categories the 9.1 section has nothing to hold and disappears, while the plain
  // vocabulary section must stay because the vocabularies themselves are still there.
  for (uint32_t i = 0; i < given->vocab_count; i++)
    vqi_fuzzy_vocab_lookup_params_cats_delete_all(h_, &given->fuzzy_params[i]);
  int rc = 0;
  vq_xml* doc = written(h_, d, &rc);
  ASSERT_EQ(0, rc);
  // Passes only if the property does not exist and also reads as empty, so a property written with
  // an empty value would fail.
  EXPECT_FALSE(vqi_xml_prop_exists(doc, "Weight Score By Sensitivity") ||
               !getprop(doc, "Weight Score By Sensitivity").empty());
  // Reading a property that was not written gives an empty string, which is how the absence of the
  // threshold shows here.
  EXPECT_EQ("", getprop(doc, "Final Score Threshold"));
  EXPECT_EQ(nullptr, sub(token_doc(doc, 0), "Vocabularies 9.1"));
  EXPECT_NE(nullptr, sub(token_doc(doc, 0), "Vocabularies"));
  // This definition has no rules, which makes it the case for a list that is left out.
  vq_defn* plain = named(h_, VQ_DEFN_MATCH, "Plain");
  doc = written(h_, plain, &rc);
  ASSERT_EQ(0, rc);
  EXPECT_EQ(nullptr, sub(doc, "Combination Rule List"));
  ASSERT_NE(nullptr, sub(doc, "PreProc Schemes")) << "always written";
  EXPECT_EQ(0, sub(doc, "PreProc Schemes")->data_length);
}

// One decimal writer: a full stop whatever the process locale, halves
// away from zero on the double's exact value.
TEST_F(MatchDefn, DecimalWriter) {
  // The value 0.125 is an exact tie and goes away from zero to 0.13, where rounding halves to even
  // would give 0.12. 2.675 is no tie: the nearest double lies slightly below it, so 2.67 is right.
  // The same holds for 9.995 and 9.99.
  struct Case {
    double value;
    int decimals;
    const char* text;
  } cases[] = {
      {2.5, 2, "2.50"},   {0.75, 4, "0.7500"}, {0.125, 2, "0.13"}, {0.375, 2, "0.38"},
      {2.675, 2, "2.67"}, {-0.125, 2, "-0.13"}, {9.995, 2, "9.99"}, {99.5, 0, "100"},
      {0.0, 2, "0.00"},   {-0.05, 2, "-0.05"}, {1e20, 2, "100000000000000000000.00"},
  };
  // Locale names differ between systems, so several are tried and the first that opens is used.
  // Each of them has a decimal comma.
  const char* comma_locales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"};
  locale_t comma = (locale_t)0;
  for (const char* name : comma_locales)
    if ((comma = newlocale(LC_ALL_MASK, name, (locale_t)0)) != (locale_t)0) break;
  // The first pass runs in the locale the process already has, the second under the comma locale.
  // Both must give the same text.
  for (int pass = 0; pass < 2; pass++) {
    locale_t old = (locale_t)0;
    if (pass == 1) {
      if (comma == (locale_t)0) break;
      // This switches the locale of the calling thread only, and the previous one is kept so that
      // it can be put back.
      old = uselocale(comma);
    }
    for (const auto& c : cases) {
      // The longest text comes from 1e20: 21 digits, the point and two decimals make 24 characters
      // plus the terminator.
      char text[64];
      vqi_decimal_format(c.value, c.decimals, text, sizeof text);
      EXPECT_STREQ(c.text, text) << c.value << " pass " << pass;
    }
    if (pass == 1) {
      // The reader must be as independent of the locale as the writer. One that honoured the comma
      // would stop at the full stop and return 0.
      EXPECT_EQ(0.13, vqi_atof_c("0.13"));
      // The old locale is restored before the comma locale is freed below, since a locale must not
      // be freed while a thread uses it.
      uselocale(old);
    }
  }
  // Without a comma locale the test is reported as skipped, but by then the first pass has checked
  // every case.
  if (comma != (locale_t)0)
    freelocale(comma);
  else
    GTEST_SKIP() << "no locale with a decimal comma is installed";
}

// A phase cost of 0.125 is written "0.13" and reads back as 0.13.
TEST_F(MatchDefn, PhaseCostsRoundTripWithTwoDecimals) {
  vq_defn* d = full();
  vq_match_speller_settings* s = tpart(d, 1)->speller_settings;
  // 0.125 is chosen because it is exact in binary and needs three decimals: writing it with two
  // has to round, so the change is visible after reading.
  s->presets[VQ_SPELLER_LOW].phases[0].transpose_cost = 0.125;
  int rc = 0;
  vq_xml* doc = written(h_, d, &rc);
  ASSERT_EQ(0, rc);
  ASSERT_EQ(0, vqi_xml_setprop(h_, doc, "Name", "Full Again"));
  vq_defn* again = load(doc, &rc);
  ASSERT_NE(nullptr, again);
  EXPECT_EQ(0.13, tpart(again, 1)->speller_settings->presets[VQ_SPELLER_LOW].phases[0].transpose_cost);
}

TEST_F(MatchDefn, PreProcessingSchemes) {
  // Builds a definition whose only section is a scheme list with the given columns and records,
  // and loads it through the store.
  auto schemes = [&](const std::string& layout, const std::string& records, int* rc) {
    size_t n = 0;
    // The data element must state its record count, so the opening tags are counted. Closing tags
    // have a slash after the bracket and do not match.
    for (size_t at = records.find("<record"); at != std::string::npos; at = records.find("<record", at + 1)) n++;
    // The layout width is derived from the length of the text. One column takes 42 or 47
    // characters and both take 89, so anything above 60 means two columns. A longer column name
    // would upset this.
    std::string body = "<include name=\"PreProc Schemes\"><file type=\"PreProc Schemes\" "
                       "version=\"7.0\"><data length=\"" + std::to_string(n) + "\"><layout width=\"" + std::to_string(layout.size() > 60 ? 2 : 1) + "\">" +
                       layout + "</layout>" + records + "</data></file></include>";
    // The counter lives across calls, so each load gets a name of its own, such as Pre 1 and then
    // Pre 2, and none collides with an earlier one.
    static int number = 0;
    return load(element("Pre " + std::to_string(++number), body), rc);
  };
  const std::string both =
      "<column type=\"string\">Scheme Type</column><column type=\"string\">Case Insensitive</column>";
  // A null third argument leaves the field out of the record, to go with a layout that lacks the
  // column.
  auto rec = [](const char* key, const char* type, const char* ci) {
    std::string r = std::string("<record key=\"") + key + "\"><field column=\"Scheme Type\">" + type +
                    "</field>";
    if (ci) r += std::string("<field column=\"Case Insensitive\">") + ci + "</field>";
    return r + "</record>";
  };
  // The cast holds only for a scheme library, whose loader argument is of this type. The lookup
  // therefore has to use the scheme library type.
  auto options = [&](vq_defn* d, uint32_t i) {
    vq_library_stub* stub = nullptr;
    vqi_library_get(h_, VQ_LIB_SCHEME, part(d)->preproc_schemes[i], &stub);
    return reinterpret_cast<vq_scheme_library_arg*>(stub->loader.arg)->options;
  };
  int rc = 0;
  vq_defn* d = schemes(both, rec("sc_a", "Phrase", "No"), &rc);
  ASSERT_EQ(1u, part(d)->preproc_scheme_count);
  EXPECT_EQ(0u, options(d, 0));
  // The case column may be missing: the scheme is still kept, and its options are 3, against 0 for
  // a phrase scheme with No.
  d = schemes("<column type=\"string\">Scheme Type</column>", rec("sc_b", "Element", nullptr), &rc);
  ASSERT_EQ(1u, part(d)->preproc_scheme_count);
  EXPECT_EQ(3u, options(d, 0));

  // The scheme type column, in contrast, is required. Without it no scheme is kept, the definition
  // is not valid and the message names the column.
  d = schemes("<column type=\"string\">Case Insensitive</column>",
              "<record key=\"sc_a\"><field column=\"Case Insensitive\">No</field></record>", &rc);
  EXPECT_EQ(0u, d->valid);
  EXPECT_EQ(0u, part(d)->preproc_scheme_count);
  EXPECT_NE(std::string::npos, vqtest::error_texts(h_).find("\"Scheme Type\"")) << vqtest::error_texts(h_);

  // The unknown scheme in the middle leaves no gap: the third record moves up to index 1. The
  // definition is marked not valid even so.
  d = schemes(both, rec("sc_a", "Phrase", "No") + rec("no_such", "Phrase", "No") + rec("sc_c", "Element", "Yes"),
              &rc);
  ASSERT_EQ(2u, part(d)->preproc_scheme_count);
  vq_library_stub* stub = nullptr;
  ASSERT_EQ(0, vqi_library_get(h_, VQ_LIB_SCHEME, part(d)->preproc_schemes[0], &stub));
  EXPECT_STREQ("sc_a", stub->name);
  ASSERT_EQ(0, vqi_library_get(h_, VQ_LIB_SCHEME, part(d)->preproc_schemes[1], &stub));
  EXPECT_STREQ("sc_c", stub->name);
  EXPECT_EQ(0u, d->valid);
  EXPECT_NE(std::string::npos, vqtest::error_texts(h_).find("no_such")) << vqtest::error_texts(h_);
}

TEST_F(MatchDefn, Sensitivities) {
  const std::string s95 = prop("Sens 95 Start pos", "1") + prop("Sens 95 End pos", "20");
  // Each row holds a sensitivity, a start and an end. Going from 90 to 50 in steps of 5 gives the
  // nine rows a section must have.
  std::vector<std::vector<int>> nine;
  for (int v = 90; v >= 50; v -= 5) nine.push_back({v, 1, 4});
  // The rows are taken by value, so a changed row stays in the returned copy and the shared nine
  // remain good for the next case.
  auto with = [&](std::vector<std::vector<int>> rows, size_t at, std::vector<int> row) {
    rows[at] = row;
    return rows;
  };
  // Drops the last row, sensitivity 50.
  std::vector<std::vector<int>> eight(nine.begin(), nine.begin() + 8);
  // The code length is the larger of 15 and the longest end that was accepted. Ends of 20 and 22
  // raise it, 12 does not, and the refused end of 1025 leaves it at 15.
  struct Case {
    const char* what;
    std::string section;
    int code;
    const char* message;  // a piece of the recorded text, or none
    uint32_t code_length;
  } cases[] = {
      {"absent", "", -300, "nine records; 0 were found", 15},
      {"eight records", sens(eight), -300, "8 were found", 15},
      {"a missing column", sens(nine, "", "Begin pos"), -300, "\"Start pos\"", 15},
      {"unknown sensitivity", sens(with(nine, 2, {83, 1, 4})), -300, "sensitivity 83", 15},
      {"start above end", sens(with(nine, 3, {75, 5, 4})), -300, "positions 5 to 4", 15},
      {"end beyond 1024", sens(with(nine, 3, {75, 1, 1025})), -300, "positions 1 to 1025", 15},
      {"Sens 95", sens(nine, s95), 0, nullptr, 20},
      {"end 12", sens(with(nine, 0, {90, 1, 12})), 0, nullptr, 15},
      {"end 22 at slot 3", sens(with(nine, 2, {80, 1, 22})), 0, nullptr, 22},
  };
  for (const auto& c : cases) {
    // Clears the errors of the case before, so that the count and the text checked below belong to
    // this case alone.
    vqi_defn_errors_put_back(h_, 0);
    vq_defn d;
    vq_defn_token t;
    int rc = read_token(c.section, &d, &t, c.what);
    EXPECT_EQ(c.code, rc) << c.what << ": " << vqtest::error_texts(h_);
    // A failing section records exactly one error and a good one records none.
    EXPECT_EQ(c.code == 0 ? 0u : 1u, h_.get()->error_count) << c.what << ": " << vqtest::error_texts(h_);
    if (c.message) {
      EXPECT_NE(std::string::npos, vqtest::error_texts(h_).find(c.message))
          << c.what << ": " << vqtest::error_texts(h_); }
    EXPECT_EQ(c.code_length, part(&d)->code_length) << c.what;
    vq_match_token_part* tp = vqi_match_token_part_of(&t);
    // The bad record is the one for 75. Slot 9 belongs to sensitivity 50, which comes after it, so
    // its end of 4 shows that reading went on.
    if (std::string(c.what) == "start above end") {
      EXPECT_EQ(4u, tp->sens_positions[9][1]) << "the other records are read"; }
    if (std::string(c.what) == "Sens 95") {
      EXPECT_EQ(1u, tp->sens_positions[0][0]);
      EXPECT_EQ(20u, tp->sens_positions[0][1]);
    }
    // There is no Sens 95 property in this case, so slot 0 takes the end of slot 1, the record for
    // 90.
    if (std::string(c.what) == "end 12") { EXPECT_EQ(12u, tp->sens_positions[0][1]); }
    // Runs for failing cases too: the record and token are set up even when the read returns an
    // error, and each round declares new ones.
    drop(&d, &t);
  }
  // Through the store, a token that fails so is not kept and the
  // definition is not valid.
  vq_defn* d = load(element("Absent", token("FAMILY NAME", "")));
  ASSERT_NE(nullptr, d);
  EXPECT_EQ(0u, d->valid);
}

TEST_F(MatchDefn, TokenSwitches) {
  auto props = [](const char* upper, const char* sort) {
    return std::string("<include name=\"Properties\"><file type=\"Properties\" version=\"9.0\">") +
           "<property name=\"Automatic Cat Uppercasing\">" + upper + "</property>" +
           "<property name=\"Sort Words\">" + sort + "</property></file></include>";
  };
  vq_defn d;
  vq_defn_token t;
  // Only the exact word No turns uppercasing off: the lower-case form leaves it at its default of
  // 1. A plain Y is enough to turn sorting on.
  EXPECT_EQ(0, read_token(props("no", "Y") + sens9(1, 4), &d, &t));
  EXPECT_EQ(1u, vqi_match_token_part_of(&t)->cat_auto_uppercase);
  EXPECT_EQ(1u, vqi_match_token_part_of(&t)->sort_words);
  drop(&d, &t);
  // An unknown word for sorting fails the read and leaves the switch at 0, but the No for
  // uppercasing has already taken effect.
  EXPECT_EQ(-1, read_token(props("No", "maybe") + sens9(1, 4), &d, &t));
  EXPECT_EQ(0u, vqi_match_token_part_of(&t)->cat_auto_uppercase);
  EXPECT_EQ(0u, vqi_match_token_part_of(&t)->sort_words);
  drop(&d, &t);
}

// A tokenizing definition that is not valid makes the match definition
// not valid (-704, message 1842); the rest is read all the same.
TEST_F(MatchDefn, TokenizerNotValid) {
  vqi_defn_errors_put_back(h_, 0);
  vq_defn* d = load(element("Tokenized", prop("Zoridevoda", "Broken Parse") +
                                             token("FAMILY NAME", sens9(1, 4))));
  ASSERT_NE(nullptr, d);
  // The reference is kept although the definition it names is unusable: the index is set, and only
  // the valid flag shows the trouble.
  ASSERT_NE(kNone, d->tokenize_defn_index) << vqtest::error_texts(h_);
  EXPECT_EQ(0u, d->valid);
  EXPECT_EQ(1u, d->tokens.count);
  EXPECT_NE(std::string::npos,
            vqtest::error_texts(h_).find("\"Broken Parse\" that the definition \"Tokenized\" (Match) tokenizes with cannot be used"))
      << vqtest::error_texts(h_);
}

// A library that cannot be registered keeps its slot at -1, is recorded
// with its list's message, and makes a later write fail with -800.
TEST_F(MatchDefn, LibrariesThatCannotBeRegistered) {
  // Makes a list section with one record. The section name serves both as the include's name and
  // as the file type.
  auto list = [](const char* name, const char* version, const char* lib) {
    return std::string("<include name=\"") + name + "\"><file type=\"" + name + "\" version=\"" +
           version + "\"><data length=\"1\"><record key=\"" + lib + "\"></record></data></file></include>";
  };
  struct Case {
    const char* section;
    const char* text;  // a piece of the recorded message
  } cases[] = {
      {"Noise Vocabs", "noise vocabulary \"missing_lib\""},
      {"RezizuZ Libs", "RezizuZ library \"missing_lib\""},
      {"Transformation Regexlibs", "transformation regex library \"missing_lib\""},
      {"Norm Cat Regexlibs", "regex library \"missing_lib\" of the token"},
  };
  for (const auto& c : cases) {
    vqi_defn_errors_put_back(h_, 0);
    vq_defn d;
    vq_defn_token t;
    EXPECT_EQ(VQ_E_FILE, read_token(list(c.section, "7.0", "missing_lib") + sens9(1, 4), &d, &t))
        << c.section;
    EXPECT_NE(std::string::npos, vqtest::error_texts(h_).find(c.text))
        << c.section << ": " << vqtest::error_texts(h_);
    vq_match_token_part* tp = vqi_match_token_part_of(&t);
    // Each section fills a slot array of its own, so the first slot is taken from the array that
    // matches the section under test.
    uint32_t slot = std::string(c.section) == "Noise Vocabs"   ? tp->noise_vocabs[0]
                    : std::string(c.section) == "RezizuZ Libs" ? tp->rezizuz_libs[0]
                    : std::string(c.section) == "Norm Cat Regexlibs" ? tp->norm_cat_regexlibs[0]
                                                                     : tp->trans_regexlibs[0];
    EXPECT_EQ(kNone, slot);
    EXPECT_EQ(4u, tp->sens_positions[9][1]) << "the read goes on";
    vq_xml* doc = nullptr;
    ASSERT_EQ(0, vqi_xml_create(h_, "Token", "7.0", &doc));
    docs_.push_back(doc);
    // The slot names no library, so there is no name to write, and the writer reports this instead
    // of leaving the entry out.
    EXPECT_EQ(VQ_E_RANGE, vqi_match_defn_token_write(h_, doc, &t)) << c.section;
    drop(&d, &t);
  }
}

// Freeing a definition gives back every library reference its read took.
TEST_F(MatchDefn, FreeGivesEveryReferenceBack) {
  int rc = 0;
  vq_xml* doc = written(h_, full(), &rc);
  ASSERT_EQ(0, rc);
  std::vector<std::vector<uint32_t>> before;
  // The counts are taken after the document has been written, so that only the load and the copy
  // below can change them.
  for (uint32_t t = 0; t < VQ_LIB_TYPE_COUNT; t++) before.push_back(all_refs(t));
  ASSERT_EQ(0, vqi_xml_setprop(h_, doc, "Name", "Full Again"));
  vq_defn* again = load(doc, &rc);
  ASSERT_NE(nullptr, again);
  // Makes sure that the load did take scheme references. Without this the final comparison would
  // also pass if nothing had ever been counted.
  EXPECT_NE(before[VQ_LIB_SCHEME], all_refs(VQ_LIB_SCHEME));
  // A shallow copy shares the references; a deep one takes its own.
  vq_defn deep;
  // The target has not been through the init call, so it is cleared to give the copy a known empty
  // record to fill.
  memset(&deep, 0, sizeof deep);
  ASSERT_EQ(0, vqi_defn_record_copy(h_, &deep, again, 0));
  vqi_defn_record_free(h_, &deep, 0);
  // The definition loaded last is the one removed, so the removal has to come before anything else
  // is loaded.
  ASSERT_EQ(0, vqi_defn_remove_last(h_, VQ_DEFN_MATCH));
  for (uint32_t t = 0; t < VQ_LIB_TYPE_COUNT; t++)
    EXPECT_EQ(before[t], all_refs(t)) << "library type " << t;
}

TEST_F(MatchDefn, CopyAndCompare) {
  vq_defn* d = full();
  // Set on the source so that the 0 found in the copy proves the mark is deliberately not carried
  // over.
  part(d)->configured = 1;
  vq_defn copy;
  memset(&copy, 0, sizeof copy);
  ASSERT_EQ(0, vqi_defn_record_copy(h_, &copy, d, 0));
  vq_match_defn_part* cp = part(&copy);
  EXPECT_EQ(0u, cp->configured);
  EXPECT_EQ(part(d)->preproc_scheme_count, cp->preproc_scheme_count);
  EXPECT_EQ(1u, cp->rule_count);
  EXPECT_EQ(2u, cp->rules[0].condition_count);
  EXPECT_EQ(0.75, cp->final_score_threshold);
  EXPECT_EQ(80, cp->default_rule_weight);
  uint32_t level = 0;
  EXPECT_EQ(0, vqi_match_defn_part_compare(h_, h_, d, &copy, nullptr, 0, &level));
  EXPECT_EQ(0u, level);
  // Copying the speller token onto a fresh token gives the same settings.
  vq_match_token_part* family = tpart(&copy, 1);
  const vq_match_speller_settings* s = family->speller_settings;
  ASSERT_NE(nullptr, s);
  EXPECT_EQ((uint32_t)VQ_SPELLER_LOW, s->selected_level);
  EXPECT_EQ(2u, s->presets[VQ_SPELLER_LOW].phase_count);
  EXPECT_EQ(-0.2, s->presets[VQ_SPELLER_LOW].phases[0].identity_cost);
  EXPECT_EQ(0, vqi_match_defn_token_compare(h_, h_, &d->tokens.items[1], &copy.tokens.items[1],
                                            nullptr, 0, &level));
  EXPECT_EQ(0u, level);

  struct Change {
    const char* what;
    // A plain function pointer, which only lambdas without captures convert to. They cannot reach
    // the fixture's helpers and so fetch the part through the free function.
    void (*apply)(vq_defn*);
  } changes[] = {
      {"threshold 0.50001 against 0.5",
       [](vq_defn* x) { vqi_match_defn_part_of(x)->final_score_threshold = 0.50001; }},
      {"rule weight", [](vq_defn* x) { vqi_match_defn_part_of(x)->rules[0].weight = 3.0; }},
      {"condition token",
       [](vq_defn* x) { vqi_match_defn_part_of(x)->rules[0].conditions[1].token[0] = 'X'; }},
  };
  for (const auto& c : changes) {
    // Every change gets a fresh copy, so the differences do not add up and each one has to be
    // noticed alone.
    vq_defn other;
    memset(&other, 0, sizeof other);
    ASSERT_EQ(0, vqi_defn_record_copy(h_, &other, d, 0));
    // Both sides get the same threshold before the change is applied. For the first case 0.50001
    // then stands against 0.5: with four decimals both would be written 0.5000, yet they compare
    // as different.
    part(d)->final_score_threshold = 0.5;
    part(&other)->final_score_threshold = 0.5;
    c.apply(&other);
    // Reset before the call, so that a 1 left by the round before cannot pass for a result of this
    // one.
    level = 0;
    EXPECT_EQ(0, vqi_match_defn_part_compare(h_, h_, d, &other, nullptr, 0, &level));
    EXPECT_EQ(1u, level) << c.what;
    vqi_defn_record_free(h_, &other, 0);
  }
  // Two default categories: equal as they are, different once their
  // likelihoods are swapped.
  vq_match_token_part* a = tpart(d, 0);
  vq_match_token_part* b = tpart(&copy, 0);
  level = 0;
  EXPECT_EQ(0, vqi_match_defn_token_compare(h_, h_, &d->tokens.items[0], &copy.tokens.items[0],
                                            nullptr, 0, &level));
  EXPECT_EQ(0u, level);
  auto* first = (vq_cat_likelihood*)vqi_ptrarray_get(b->default_cats, 0);
  auto* second = (vq_cat_likelihood*)vqi_ptrarray_get(b->default_cats, 1);
  // After the swap the list has the same categories and the same likelihoods, only paired
  // differently, so the comparison has to look at the pairs. It also shows that the copy has
  // entries of its own: shared ones would change on both sides and compare equal.
  std::swap(first->likelihood, second->likelihood);
  EXPECT_EQ(0, vqi_match_defn_token_compare(h_, h_, &d->tokens.items[0], &copy.tokens.items[0],
                                            nullptr, 0, &level));
  EXPECT_EQ(1u, level);
  (void)a;
  // Freed only here, because the category pointers used above point into this copy.
  vqi_defn_record_free(h_, &copy, 0);
}

}  // namespace
}  // namespace mtest
