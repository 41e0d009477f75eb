// Identification definition type: what loading the documents of
// testdata/ident gives (levels, lists, the broken variants with their codes
// and messages), the file form the writer gives and reads back, configure
// and the compare of entity values.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ident_fixture.h"
#include "vqi_mrl.h"
#include "vqi_xml.h"

namespace {

using itest::IdentKb;

TEST_F(IdentKb, LoadingGivesLevelsValidityAndMessages) {
  struct {
    const char* name;
    int32_t level;
    uint32_t valid;
    const char* message;  // in what the load recorded, or none
  } cases[] = {
      {"Ident7", 7, 1, nullptr},
      {"Ident5", 5, 1, nullptr},
      {"Ident8", 8, 1, nullptr},
      {"Level9", 0, 0, "\"Level9\" (record 0)"},
      {"NoRecords", 7, 0, "The entity values of the identification definition \"NoRecords\" hold no records."},
      {"NoValueColumn", 7, 0, "The column \"Value\" is missing from the entity values of the identification definition \"NoValueColumn\"."},
      {"TwoDefaults", 7, 0, "The identification definition \"TwoDefaults\" marks more than one entity value as the default."},
      {"NoSchemeColumn", 7, 0, "The column \"Scheme\" is missing from the known entities of the identification definition \"NoSchemeColumn\"."},
      {"NoPatterns", 7, 0, "The Identification Analysis definition \"NoPatterns\" has no patterns."},
      {"NoWeight", 7, 0, "The column \"Weight\" is missing from the \"Entity Categories\" document of the Identification Analysis definition \"NoWeight\"."},
      {"UnknownEntity", 7, 0, nullptr},
      {"NoDefaults8", 8, 0, "The Identification Analysis definition \"NoDefaults8\" has no default categories."},
      // A warning only: the definition stays valid.
      {"NoGrammar8", 8, 1, "The column \"Grammar\" is missing from the \"Entity Categories\" document of the Identification Analysis definition \"NoGrammar8\"."},
      // Reported when it is configured.
      {"BadSought", 7, 1, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vq_defn* d = record(h_, c.name);
    ASSERT_NE(nullptr, d);
    EXPECT_EQ(c.level, d->format_level);
    EXPECT_EQ(c.valid, d->valid);
    if (c.message) {
      EXPECT_NE(std::string::npos, load_errors_.find(c.message)) << load_errors_;
    }
  }
  // The unknown entity leaves the pattern without value, with no message.
  EXPECT_EQ(std::string::npos, load_errors_.find("UnknownEntity"));
  EXPECT_EQ(VQ_IDENT_NONE, part(h_, "UnknownEntity")->patterns[0].id_val);
  // The second default keeps its flag.
  EXPECT_EQ(1u, part(h_, "TwoDefaults")->values[1].dflt_flag);
  // Without "Grammar" a level-8 pattern has no grammar.
  EXPECT_EQ(VQ_IDENT_NONE, part(h_, "NoGrammar8")->patterns[2].grammar_index);
}

TEST_F(IdentKb, ListsAreReadAsTheDocumentsSay) {
  const vq_identification_defn_part* p7 = part(h_, "Ident7");
  ASSERT_NE(nullptr, p7);
  ASSERT_EQ(3u, p7->value_count);
  EXPECT_STREQ("UNKNOWN", p7->values[2].value);
  ASSERT_EQ(1u, p7->known_identity_count);
  EXPECT_EQ(1u, p7->known_identities[0].value_index);
  EXPECT_EQ(VQ_IDENT_CASE_INSENSITIVE, p7->known_identities[0].options);
  ASSERT_EQ(3u, p7->pattern_count);
  // Below level 8 every pattern takes the definition's grammar.
  for (uint32_t i = 0; i < 3; i++) EXPECT_NE(VQ_IDENT_NONE, p7->patterns[i].grammar_index);
  EXPECT_STREQ("FAMILY", p7->patterns[2].sought_cat);
  EXPECT_EQ(2u, p7->patterns[2].position);
  // Level 8: only the patterns that name one.
  const vq_identification_defn_part* p8 = part(h_, "Ident8");
  EXPECT_EQ(VQ_IDENT_NONE, p8->patterns[0].grammar_index);
  EXPECT_NE(VQ_IDENT_NONE, p8->patterns[2].grammar_index);
  EXPECT_EQ(1u, p8->patterns[3].opt_params.override_on);
  EXPECT_EQ(2000u, p8->patterns[3].opt_params.resource_limit);
  EXPECT_EQ(VQ_IDENT_SEARCH_PHRASE, p8->patterns[3].options);
  // No "Scheme Type" column: Phrase; "yes" is not "Yes".
  EXPECT_EQ(0u, part(h_, "NoSchemeType")->known_identities[0].options);
  // No "Sought Category" column: the category itself.
  const vq_identification_defn_part* ns = part(h_, "NoSought");
  for (uint32_t i = 0; i < ns->pattern_count; i++)
    EXPECT_STREQ(ns->patterns[i].root_cat, ns->patterns[i].sought_cat);
  // -5 from the file adds -5.
  EXPECT_EQ(static_cast<uint32_t>(-5), part(h_, "Negative")->patterns[0].weight);
}

TEST_F(IdentKb, PartReadReturns105WhenAStepNotedSomething) {
  struct {
    const char* file;
    int rc;
  } cases[] = {{"l1.idn.Level9.loc", 105}, {"l1.idn.NoRecords.loc", 105},
               {"l1.idn.TwoDefaults.loc", 105}, {"l1.idn.Negative.loc", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    vq_xml* doc = nullptr;
    ASSERT_EQ(0, vqi_xml_read(h_, vqtest::testdata(std::string("ident/") + c.file).c_str(), 0, &doc));
    vq_defn d;
    ASSERT_EQ(0, vqi_defn_record_init(h_, VQ_DEFN_IDENTIFICATION, &d));
    strcpy(d.name, "Probe");
    d.valid = 1;
    EXPECT_EQ(c.rc, vqi_identification_defn_part_read(h_, doc, &d));
    EXPECT_EQ(c.rc ? 0u : 1u, d.valid);
    ASSERT_EQ(0, vqi_mrl_write_lock_acquire(h_, h_.get()->mrl));
    EXPECT_EQ(0, vqi_defn_record_free(h_, &d, 0));
    ASSERT_EQ(0, vqi_mrl_write_lock_release(h_, h_.get()->mrl));
    vqx_xml_free(h_, doc);
  }
}

// The column names of an embedded document, joined by ",".
std::string columns(const vq_xml* doc) {
  std::string out;
  for (int32_t i = 0; doc && i < doc->width; i++) out += (i ? "," : "") + std::string(doc->columns[i].name);
  return out;
}

TEST_F(IdentKb, WriterGivesTheFileFormAndItReadsBack) {
  for (const char* name : {"Ident8", "Ident7"}) {
    SCOPED_TRACE(name);
    vq_defn* d = record(h_, name);
    vq_xml* doc = nullptr;
    ASSERT_EQ(0, vqi_xml_create(h_, d->format_level == 8 ? "Dovoviraduv V8" : "Dovoviraduv V7",
                                "7.0", &doc));
    ASSERT_EQ(0, vqi_identification_defn_part_write(h_, doc, d));
    EXPECT_EQ("Category,Sought Category,Entity,Weight,Search Type,Stop Flag,Grammar,Opt Param "
              "Override,Levels To Score,Resource Limit,Input Length",
              columns(vqi_xml_ref_doc_get(doc, "Entity Categories")));
    EXPECT_EQ("Scheme,Case Insensitive,Entity,Scheme Type",
              columns(vqi_xml_ref_doc_get(doc, "Known Entities")));
    EXPECT_EQ(nullptr, vqi_xml_ref_doc_get(doc, "Categorization Regexlibs"));
    EXPECT_STREQ(d->format_level == 8 ? "" : "id_names", vqi_xml_getprop(h_, doc, "Grammar"));
    // Read back into a record of its own.
    vq_defn back;
    ASSERT_EQ(0, vqi_defn_record_init(h_, VQ_DEFN_IDENTIFICATION, &back));
    strcpy(back.name, "Back");
    back.valid = 1;
    ASSERT_EQ(0, vqi_default_cat_list_copy(h_, &d->default_categories, &back.default_categories));
    EXPECT_EQ(0, vqi_identification_defn_part_read(h_, doc, &back)) << vqtest::error_texts(h_);
    const vq_identification_defn_part* a = vqi_identification_defn_part_of(d);
    const vq_identification_defn_part* b = vqi_identification_defn_part_of(&back);
    EXPECT_EQ(d->format_level, back.format_level);
    ASSERT_EQ(a->value_count, b->value_count);
    for (uint32_t i = 0; i < a->value_count; i++) {
      EXPECT_STREQ(a->values[i].value, b->values[i].value);
      EXPECT_EQ(a->values[i].dflt_flag, b->values[i].dflt_flag);
    }
    ASSERT_EQ(a->known_identity_count, b->known_identity_count);
    EXPECT_EQ(a->known_identities[0].options, b->known_identities[0].options);
    EXPECT_EQ(a->known_identities[0].value_index, b->known_identities[0].value_index);
    ASSERT_EQ(a->pattern_count, b->pattern_count);
    for (uint32_t i = 0; i < a->pattern_count; i++) {
      const vq_ident_pattern& x = a->patterns[i];
      const vq_ident_pattern& y = b->patterns[i];
      EXPECT_STREQ(x.root_cat, y.root_cat);
      EXPECT_STREQ(x.sought_cat, y.sought_cat);
      EXPECT_EQ(x.id_val, y.id_val);
      EXPECT_EQ(x.weight, y.weight);
      EXPECT_EQ(x.options, y.options);
      EXPECT_EQ(x.stop, y.stop);
      EXPECT_EQ(x.grammar_index == VQ_IDENT_NONE, y.grammar_index == VQ_IDENT_NONE);
      EXPECT_EQ(x.opt_params.override_on, y.opt_params.override_on);
      EXPECT_EQ(x.opt_params.resource_limit, y.opt_params.resource_limit);
    }
    uint32_t level = 9;
    EXPECT_EQ(0, vqi_identification_defn_part_compare(h_, h_, d, &back, nullptr, 0, &level));
    EXPECT_EQ(9u, level);  // raised only, never lowered: nothing differs
    ASSERT_EQ(0, vqi_mrl_write_lock_acquire(h_, h_.get()->mrl));
    EXPECT_EQ(0, vqi_defn_record_free(h_, &back, 0));
    ASSERT_EQ(0, vqi_mrl_write_lock_release(h_, h_.get()->mrl));
    vqx_xml_free(h_, doc);
  }
  // An empty version text leaves "Scheme Type" out.
  vq_defn* d = record(h_, "Ident7");
  char version[sizeof d->version];
  memcpy(version, d->version, sizeof version);
  d->version[0] = '\0';
  vq_xml* doc = nullptr;
  ASSERT_EQ(0, vqi_xml_create(h_, "Dovoviraduv V7", "7.0", &doc));
  ASSERT_EQ(0, vqi_identification_defn_part_write(h_, doc, d));
  EXPECT_EQ("Scheme,Case Insensitive,Entity", columns(vqi_xml_ref_doc_get(doc, "Known Entities")));
  vqx_xml_free(h_, doc);
  memcpy(d->version, version, sizeof version);
}

TEST_F(IdentKb, CompareParsValuesOneToOne) {
  // [A, A] against [A, B] differs; [A, A] against itself does not.
  vq_defn* d = record(h_, "Ident7");
  vq_identification_defn_part* p = part(h_, "Ident7");
  vq_defn other;
  ASSERT_EQ(0, vqi_mrl_write_lock_acquire(h_, h_.get()->mrl));
  ASSERT_EQ(0, vqi_defn_record_init(h_, VQ_DEFN_IDENTIFICATION, &other));
  ASSERT_EQ(0, vqi_defn_record_copy(h_, &other, d, 0));
  vq_identification_defn_part* q = vqi_identification_defn_part_of(&other);
  p->values[1] = p->values[0];
  q->values[1] = q->values[0];
  uint32_t level = 0;
  EXPECT_EQ(0, vqi_identification_defn_part_compare(h_, h_, d, &other, nullptr, 0, &level));
  EXPECT_EQ(0u, level);
  strcpy(q->values[1].value, "B");
  EXPECT_EQ(0, vqi_identification_defn_part_compare(h_, h_, d, &other, nullptr, 0, &level));
  EXPECT_EQ(1u, level);
  // An index past the values names no value in compare and write alike.
  q->patterns[0].id_val = 77;
  level = 0;
  EXPECT_EQ(0, vqi_identification_defn_part_compare(h_, h_, &other, d, nullptr, 0, &level));
  EXPECT_EQ(1u, level);
  vq_xml* doc = nullptr;
  ASSERT_EQ(0, vqi_xml_create(h_, "Dovoviraduv V7", "7.0", &doc));
  EXPECT_EQ(0, vqi_identification_defn_part_write(h_, doc, &other));
  vqx_xml_free(h_, doc);
  EXPECT_EQ(0, vqi_defn_record_free(h_, &other, 0));
  ASSERT_EQ(0, vqi_mrl_write_lock_release(h_, h_.get()->mrl));
}

TEST_F(IdentKb, LoadNowConfiguresWhileReading) {
  vqtest::Session now;
  ASSERT_EQ(0, vq_init2(now.out(), home_.c_str(), root_.c_str()));
  vq_options_set(now, vq_options_get(now) | VQ_OPT_LOAD_NOW);
  EXPECT_GE(vq_mrl_locale_load(now, itest::kL1, 0xFFFFFFFFu), 0) << vqtest::error_texts(now);
  EXPECT_EQ(1u, part(now, "Ident7")->configured);
  EXPECT_NE(nullptr, part(now, "Ident7")->patterns[2].parser);
  EXPECT_EQ(0u, part(now, "BadSought")->configured);
}

}  // namespace
