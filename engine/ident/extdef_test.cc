// Tests of the extraction definition type: defaults, the read rules and
// their codes, the file form written and read back, configure and compare.
#include <gtest/gtest.h>

#include <string>

#include "ext_fixture.h"
#include "vqi_mrl.h"
#include "vqi_xml.h"
#include "vqx.h"

namespace xtest {
namespace {

// Checks extraction definitions from file to use, on the knowledge base that the base fixture
// builds and loads. Loaded definitions are looked up by name and their parts compared with
// expected values; others go through the writer and back through the reader, or are copied and
// compared. Running an extraction configures a definition on first use, and several tests rely on
// that order. Records a test initialises itself live on the stack and are freed under the write
// lock of the handle's mrl. Any reference such a record merely borrowed is reset before that.
class ExtractDefn : public ExtractKb {};

// The check is exact and case-sensitive: the bare name passes, and so does the name with text
// after " -- ". The separator with nothing behind it, another suffix, an empty string and null are
// refused.
TEST_F(ExtractDefn, ElementNamesOfTheType) {
  EXPECT_TRUE(vqi_extraction_defn_algorithm_check("Razaduvevevaz"));
  EXPECT_TRUE(vqi_extraction_defn_algorithm_check("Razaduvevevaz -- Velquor"));
  for (const char* other : {"Velquor Razaduvevevaz", "Razaduvevevaz -- ", "razaduvevevaz",
                            "Razaduvevevaz V8", ""})
    EXPECT_FALSE(vqi_extraction_defn_algorithm_check(other)) << other;
  EXPECT_FALSE(vqi_extraction_defn_algorithm_check(nullptr));
  ASSERT_NE(nullptr, record(h_, "Edition"));
  EXPECT_EQ(1u, record(h_, "Edition")->valid);
}

TEST_F(ExtractDefn, NewPartHasTheDefaults) {
  vq_defn d;
  ASSERT_EQ(0, vqi_defn_record_init(h_, VQ_DEFN_EXTRACTION, &d));
  const vq_extraction_defn_part* p = vqi_extraction_defn_part_of(&d);
  ASSERT_NE(nullptr, p);
  EXPECT_EQ(0u, p->parser_enabled);
  EXPECT_EQ(0u, p->multi_token_enabled);
  EXPECT_EQ(0u, p->configured);
  EXPECT_STREQ(" ", p->separator);
  EXPECT_EQ(VQ_EXTRACT_NONE, p->default_token);
  // The counts are unsigned, so one comparison of their sum with 0 covers all three lists.
  EXPECT_EQ(0u, p->pattern_count + p->scheme_count + p->cat_regexlib_count);
  EXPECT_NE(nullptr, p->morph_analyzer);
  vq_extraction_pattern pattern;
  vqi_extraction_pattern_init(&pattern, 4);
  // The default is the largest signed 32-bit value, in effect no limit. A pattern read from a file
  // can end up with 1 instead, as MaxZero shows in the next test.
  EXPECT_EQ(0x7FFFFFFFu, pattern.max_matches);
  EXPECT_EQ(4u, pattern.position);
  EXPECT_EQ(VQ_EXTRACT_MODE_ELEMENT, pattern.mode);
  EXPECT_EQ(VQ_EXTRACT_NONE, pattern.root_cat_id);
  EXPECT_EQ(VQ_EXTRACT_NONE, pattern.grammar_index);
  EXPECT_EQ(0u, pattern.opt_params.override_on);
  EXPECT_EQ(6u, pattern.opt_params.levels_to_score);
  EXPECT_EQ(2800u, pattern.opt_params.resource_limit);
  EXPECT_EQ(0u, pattern.opt_params.input_length);
  // Freeing a record is done with the mrl write lock held, and the lock is given back right after.
  // The other tests that free a record follow the same order.
  ASSERT_EQ(0, vqi_mrl_write_lock_acquire(h_, h_.get()->mrl));
  EXPECT_EQ(0, vqi_defn_record_free(h_, &d, 0));
  ASSERT_EQ(0, vqi_mrl_write_lock_release(h_, h_.get()->mrl));
}

TEST_F(ExtractDefn, ReadRules) {
  const vq_extraction_defn_part* c = part(h_, "Contact");
  ASSERT_NE(nullptr, c);
  EXPECT_EQ(1u, record(h_, "Contact")->valid) << load_errors_;
  EXPECT_EQ(1u, c->parser_enabled);
  EXPECT_EQ(0u, c->multi_token_enabled);
  // Tokens are kept as positions in the data type's token list, not as names: 4 is the token
  // "Other", the name the writer test expects for this definition.
  EXPECT_EQ(4u, c->default_token);
  ASSERT_EQ(2u, c->scheme_count);
  EXPECT_EQ(0u, c->schemes[0].tok_index);
  EXPECT_EQ(3u, c->schemes[1].tok_index);
  ASSERT_EQ(1u, c->pattern_count);
  ASSERT_EQ(2u, c->patterns[0].sought_cat_count);
  EXPECT_STREQ("FAMILY", c->patterns[0].sought_cats[1].cat_abbr);
  EXPECT_EQ(2u, c->patterns[0].sought_cats[1].tok_idx);

  // For this switch another spelling simply reads as off. The multi-token switch is stricter, and
  // an unknown value there makes the definition not valid.
  EXPECT_EQ(0u, part(h_, "ParserLower")->parser_enabled);  // "yes" is not "Yes"
  EXPECT_EQ(1u, part(h_, "Multi")->multi_token_enabled);   // "Y"
  EXPECT_EQ(1u, part(h_, "MultiEqual")->multi_token_enabled);
  // Another switch value: the separator and the default token stay at
  // their defaults, and the definition is not valid.
  const vq_extraction_defn_part* bad = part(h_, "BadMulti");
  EXPECT_STREQ(" ", bad->separator);
  EXPECT_EQ(VQ_EXTRACT_NONE, bad->default_token);
  EXPECT_EQ(0u, record(h_, "BadMulti")->valid);
  EXPECT_EQ(0u, record(h_, "MultiLower")->valid);  // "yes" is none of Y, Yes, N, No
  EXPECT_STREQ("/", part(h_, "Slash")->separator);

  const vq_extraction_defn_part* zero = part(h_, "MaxZero");
  ASSERT_EQ(2u, zero->pattern_count);
  // Neither pattern keeps the default of 0x7FFFFFFF that a new pattern has.
  EXPECT_EQ(1u, zero->patterns[0].max_matches);
  EXPECT_EQ(1u, zero->patterns[1].max_matches);
  EXPECT_EQ(256u, part(h_, "Many")->pattern_count);
  EXPECT_EQ(1u, record(h_, "Many")->valid);
  // Rows beyond the limit and rows for a pattern that does not exist are dropped quietly: the
  // definition stays valid, and the two patterns keep 64 sought categories and 1.
  const vq_extraction_defn_part* wide = part(h_, "Sought65");
  ASSERT_EQ(2u, wide->pattern_count);
  EXPECT_EQ(64u, wide->patterns[0].sought_cat_count);  // the 65th row is ignored
  EXPECT_EQ(1u, wide->patterns[1].sought_cat_count);   // the row of pattern 9 too
  EXPECT_EQ(1u, record(h_, "Sought65")->valid);
  // Having no patterns left is not a fault in itself here, while NoPartnerOn in the table below is
  // expected as not valid.
  EXPECT_EQ(0u, part(h_, "NoPartner")->pattern_count);
  EXPECT_EQ(1u, record(h_, "NoPartner")->valid);
  // An unknown mode falls back to the element mode, but the definition is still marked not valid,
  // as its row in the table below checks.
  EXPECT_EQ(VQ_EXTRACT_MODE_ELEMENT, part(h_, "BadMode")->patterns[0].mode);

  // Definitions that load not valid, with the text of what is wrong.
  struct Broken {
    const char* name;
    const char* text;
  } broken[] = {
      {"NoChopper", "has no Chopper"},
      {"BadMode", "\"Sentence\""},
      {"BadDefault", "The token \"Nobody\" is not a token of the data type \"Contact\""},
      {"BadToken", "The token \"Middle\""},
      {"BadTokenName", "of the Extraction definition \"BadTokenName\""},
      {"TokenCount", "does not have as many tokens"},
      {"NoPartnerOn", "\"NoPartnerOn\""},
      {"NoVocab", "has no vocabulary"},
      {"NoDefaults", "has no default categories"},
      {"NoPatterns", "The Extraction definition \"NoPatterns\" has no patterns."},
  };
  for (const auto& b : broken) {
    SCOPED_TRACE(b.name);
    // A definition with a fault stays in the locale and can be found by name; the valid field is
    // what tells it apart. The reasons come from load_errors_, which SetUp collected right after
    // the load.
    ASSERT_NE(nullptr, record(h_, b.name));
    EXPECT_EQ(0u, record(h_, b.name)->valid);
    EXPECT_NE(std::string::npos, load_errors_.find(b.text)) << load_errors_;
  }
  // The rest of the locale loaded: a valid definition after them works.
  EXPECT_EQ(1u, record(h_, "Weighty")->valid);
}

TEST_F(ExtractDefn, PartReadResultAndCodes) {
  struct Case {
    const char* file;
    // 105 is a positive result: the part was read, but the definition is not valid. The fixture
    // accepts any locale load result that is not negative.
    int rc;
    uint32_t valid;
  } cases[] = {{"l1.ext.ContactOff.loc", 0, 1}, {"l1.ext.BadMulti.loc", 105, 0},
               {"l1.ext.BadMode.loc", 105, 0}, {"l1.ext.NoChopper.loc", 105, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    vq_xml* doc = nullptr;
    ASSERT_EQ(0, vqi_xml_read(h_, vqtest::testdata(std::string("extract/") + c.file + ".xml").c_str(),
                              0, &doc));
    vq_defn d;
    ASSERT_EQ(0, vqi_defn_record_init(h_, VQ_DEFN_EXTRACTION, &d));
    strcpy(d.name, "Probe");
    // The part reader is called directly, so the fields it relies on, the locale, data type and
    // chopper, are borrowed from a definition that loaded well.
    const vq_defn* model = record(h_, "ContactOff");
    d.locale_code = model->locale_code;
    d.datatype_index = model->datatype_index;
    // The chopper is given as an index on the record, so its absence has to be staged here as
    // VQ_DEFN_NONE.
    d.chopper_index = strstr(c.file, "NoChopper") ? VQ_DEFN_NONE : model->chopper_index;
    // The record starts as valid, so the 0 expected in the last three cases must come from the
    // read.
    d.valid = 1;
    EXPECT_EQ(c.rc, vqi_extraction_defn_part_read(h_, doc, &d)) << vqtest::error_texts(h_);
    EXPECT_EQ(c.valid, d.valid);
    d.chopper_index = VQ_DEFN_NONE;  // the model's reference stays the model's
    ASSERT_EQ(0, vqi_mrl_write_lock_acquire(h_, h_.get()->mrl));
    EXPECT_EQ(0, vqi_defn_record_free(h_, &d, 0));
    ASSERT_EQ(0, vqi_mrl_write_lock_release(h_, h_.get()->mrl));
    vqx_xml_free(h_, doc);
  }
}

// The column names of an embedded document, joined by ",".
std::string columns(const vq_xml* doc) {
  std::string out;
  // A null document gives an empty string, so an include that was not written shows up as a failed
  // comparison and not as a crash.
  for (int32_t i = 0; doc && i < doc->width; i++)
    out += (i ? "," : "") + std::string(doc->columns[i].name);
  return out;
}

// Reads the written element into a record like d's; the caller frees it.
void read_back(vq_session* h, const vq_defn* d, const vq_xml* doc, vq_defn* back) {
  ASSERT_EQ(0, vqi_defn_record_init(h, VQ_DEFN_EXTRACTION, back));
  strcpy(back->name, "Back");
  back->locale_code = d->locale_code;
  back->datatype_index = d->datatype_index;
  back->chopper_index = d->chopper_index;
  // Just the count is taken over, so that the read sees a definition with vocabularies. The
  // vocabulary entries themselves are not copied.
  back->vocabulary_count = d->vocabulary_count;
  back->valid = 1;
  // Unlike the borrowed fields, the default categories are a real copy and stay with the record
  // until it is freed.
  ASSERT_EQ(0, vqi_default_cat_list_copy(h, &d->default_categories, &back->default_categories));
  EXPECT_EQ(0, vqi_extraction_defn_part_read(h, doc, back)) << vqtest::error_texts(h);
  // The borrowed count and chopper index are cleared before the record is handed out, so that
  // freeing it does not give back references that belong to d.
  back->vocabulary_count = 0;
  back->chopper_index = VQ_DEFN_NONE;
}

// Compares settings and not run-time state: configured and parser are left out, so a fresh copy
// can equal a definition already in use. The counts are asserted before the loops that index both
// sides. A failed assertion returns from this helper only, and the calling test goes on.
void expect_same(const vq_extraction_defn_part* a, const vq_extraction_defn_part* b) {
  EXPECT_EQ(a->parser_enabled, b->parser_enabled);
  EXPECT_EQ(a->multi_token_enabled, b->multi_token_enabled);
  EXPECT_STREQ(a->separator, b->separator);
  EXPECT_EQ(a->default_token, b->default_token);
  ASSERT_EQ(a->scheme_count, b->scheme_count);
  for (uint32_t i = 0; i < a->scheme_count; i++) {
    EXPECT_EQ(a->schemes[i].scheme_index, b->schemes[i].scheme_index);
    EXPECT_EQ(a->schemes[i].tok_index, b->schemes[i].tok_index);
  }
  ASSERT_EQ(a->pattern_count, b->pattern_count);
  for (uint32_t i = 0; i < a->pattern_count; i++) {
    const vq_extraction_pattern& x = a->patterns[i];
    const vq_extraction_pattern& y = b->patterns[i];
    EXPECT_STREQ(x.root_cat, y.root_cat);
    EXPECT_EQ(x.mode, y.mode);
    EXPECT_EQ(x.weight, y.weight);
    EXPECT_EQ(x.max_matches, y.max_matches);
    EXPECT_EQ(x.grammar_index, y.grammar_index);
    EXPECT_EQ(x.opt_params.override_on, y.opt_params.override_on);
    ASSERT_EQ(x.sought_cat_count, y.sought_cat_count);
    for (uint32_t k = 0; k < x.sought_cat_count; k++) {
      EXPECT_STREQ(x.sought_cats[k].cat_abbr, y.sought_cats[k].cat_abbr);
      EXPECT_EQ(x.sought_cats[k].tok_idx, y.sought_cats[k].tok_idx);
    }
  }
}

TEST_F(ExtractDefn, WriterGivesTheFileFormAndItReadsBack) {
  for (const char* name : {"Contact", "Multi", "NoDefault", "Weighty"}) {
    SCOPED_TRACE(name);
    vq_defn* d = record(h_, name);
    vq_xml* doc = nullptr;
    ASSERT_EQ(0, vqi_xml_create(h_, "Razaduvevevaz", "7.0", &doc));
    ASSERT_EQ(0, vqi_extraction_defn_part_write(h_, doc, d));
    EXPECT_EQ("Scheme,Case Insensitive,Token Name",
              columns(vqi_xml_ref_doc_get(doc, "Known Word Schemes")));
    EXPECT_EQ("Category,Grammar,Mode,Weight,Maximum Matches,Opt Param Override,Levels To "
              "Score,Resource Limit,Input Length",
              columns(vqi_xml_ref_doc_get(doc, "Patterns")));
    EXPECT_EQ("Pattern Index,Name,Token", columns(vqi_xml_ref_doc_get(doc, "Pattern Sought Categories")));
    // A list of regexlibs is not written when there are none, whereas the three lists above are
    // written even when empty.
    EXPECT_EQ(nullptr, vqi_xml_ref_doc_get(doc, "Categorization Regexlibs"));
    const vq_xml* sought = vqi_xml_ref_doc_get(doc, "Pattern Sought Categories");
    ASSERT_NE(nullptr, sought);
    EXPECT_STREQ("Extraction Pattern Sought Cats", sought->file_type);
    if (sought->data_length > 0) {  // tokens as texts
      // Field 2 is the third column, "Token". In memory it is a number, in the file the token's
      // name.
      EXPECT_STREQ("Given Name", sought->records[0].fields[2].text);
    }
    const vq_extraction_defn_part* p = part(h_, name);
    // The switches are written in one spelling, whatever the source had: the definition Multi was
    // read from "Y" and is written as "Yes".
    EXPECT_STREQ(p->parser_enabled ? "Yes" : "No", vqi_xml_getprop(h_, doc, "Use Parser"));
    EXPECT_STREQ(p->multi_token_enabled ? "Yes" : "No",
                 vqi_xml_getprop(h_, doc, "Allow Multi-token Extraction"));
    EXPECT_STREQ(p->default_token == VQ_EXTRACT_NONE ? "" : "Other",
                 vqi_xml_getprop(h_, doc, "Default Token"));
    // The two properties live in the property documents of their versions.
    bool multi_92 = false, default_90 = false;
    for (int32_t i = 0; i < doc->include_count; i++) {
      const vq_xml* inc = doc->includes[i].doc;
      // A reference by name carries no document, so the null test has to come before the file type
      // is looked at.
      if (!inc || strcmp(inc->file_type, "Properties") != 0) continue;
      for (int32_t k = 0; k < inc->prop_count; k++) {
        if (!strcmp(inc->props[k].name, "Allow Multi-token Extraction"))
          multi_92 = !strcmp(inc->version, "9.2");
        if (!strcmp(inc->props[k].name, "Default Token")) default_90 = !strcmp(inc->version, "9.0");
      }
    }
    EXPECT_TRUE(multi_92);
    // Without a default token the property must not turn up in a 9.0 document, so both sides are
    // false for such a definition.
    EXPECT_EQ(p->default_token != VQ_EXTRACT_NONE, default_90);
    vq_defn back;
    read_back(h_, d, doc, &back);
    expect_same(p, vqi_extraction_defn_part_of(&back));
    uint32_t level = 0;
    // The round trip is checked twice: field by field above, and with the engine's own compare,
    // which has to leave level at 0.
    EXPECT_EQ(0, vqi_extraction_defn_part_compare(h_, h_, d, &back, nullptr, 0, &level));
    EXPECT_EQ(0u, level);
    ASSERT_EQ(0, vqi_mrl_write_lock_acquire(h_, h_.get()->mrl));
    EXPECT_EQ(0, vqi_defn_record_free(h_, &back, 0));
    ASSERT_EQ(0, vqi_mrl_write_lock_release(h_, h_.get()->mrl));
    vqx_xml_free(h_, doc);
  }
  // Nothing to list: the three lists are still written, empty.
  vq_xml* doc = nullptr;
  ASSERT_EQ(0, vqi_xml_create(h_, "Razaduvevevaz", "7.0", &doc));
  ASSERT_EQ(0, vqi_extraction_defn_part_write(h_, doc, record(h_, "ManyTokens")));
  for (const char* include : {"Known Word Schemes", "Patterns", "Pattern Sought Categories"}) {
    const vq_xml* list = vqi_xml_ref_doc_get(doc, include);
    ASSERT_NE(nullptr, list) << include;
    EXPECT_EQ(0, list->data_length) << include;
  }
  vqx_xml_free(h_, doc);
}

// The return code is 0 whether or not the definitions differ; the answer is in level, 0 for the
// same and 1 for different.
TEST_F(ExtractDefn, CompareLooksAtCountsSwitchesAndLibraries) {
  uint32_t level = 0;
  // Only one sought category's token differs: the same.
  EXPECT_EQ(0, vqi_extraction_defn_part_compare(h_, h_, record(h_, "Contact"),
                                                record(h_, "SwapToken"), nullptr, 0, &level));
  EXPECT_EQ(0u, level);
  // Only the separator differs.
  EXPECT_EQ(0, vqi_extraction_defn_part_compare(h_, h_, record(h_, "ContactOff"),
                                                record(h_, "Slash"), nullptr, 0, &level));
  EXPECT_EQ(1u, level);
  // The call before left level at 1, so it is set back to make sure the next 1 comes from this
  // comparison.
  level = 0;
  EXPECT_EQ(0, vqi_extraction_defn_part_compare(h_, h_, record(h_, "Contact"),
                                                record(h_, "NoDefault"), nullptr, 0, &level));
  EXPECT_EQ(1u, level);
}

TEST_F(ExtractDefn, CopyTakesItsOwnReferencesAndIsUnconfigured) {
  vq_defn* d = record(h_, "Contact");
  // The extraction comes first so that the original is configured and has something a copy could
  // wrongly take over.
  EXPECT_EQ(0, extract(h_, "Contact", "John Smith").rc);
  ASSERT_EQ(1u, part(h_, "Contact")->configured);
  vq_defn copy;
  ASSERT_EQ(0, vqi_mrl_write_lock_acquire(h_, h_.get()->mrl));
  ASSERT_EQ(0, vqi_defn_record_init(h_, VQ_DEFN_EXTRACTION, &copy));
  ASSERT_EQ(0, vqi_defn_record_copy(h_, &copy, d, 0));
  const vq_extraction_defn_part* c = vqi_extraction_defn_part_of(&copy);
  // The copy starts without the configured mark and without a parser, even though its source has
  // been configured.
  EXPECT_EQ(0u, c->configured);
  EXPECT_EQ(nullptr, c->patterns[0].parser);
  expect_same(part(h_, "Contact"), c);
  EXPECT_EQ(0, vqi_defn_record_free(h_, &copy, 0));
  ASSERT_EQ(0, vqi_mrl_write_lock_release(h_, h_.get()->mrl));
  // The original keeps working: the copy gave back only its own references.
  Extracted again = extract(h_, "Contact", "Dr John Smith");
  EXPECT_EQ(0, again.rc) << vqtest::error_texts(h_);
  // With "Dr" in front the given name is still expected at token 1, so the original's schemes and
  // parser must have survived the freeing of the copy.
  EXPECT_EQ("John", again.tokens[1]);
}

TEST_F(ExtractDefn, ConfigureOnlyWithTheParserOn) {
  // The parser off: the grammar is never asked, unknown categories do not
  // matter.
  Extracted off = extract(h_, "BadRootOff", "Dr John");
  EXPECT_EQ(0, off.rc) << vqtest::error_texts(h_);
  EXPECT_EQ(1u, part(h_, "BadRootOff")->configured);
  EXPECT_EQ(nullptr, part(h_, "BadRootOff")->patterns[0].parser);
  struct Case {
    const char* name;
    const char* text;
  } cases[] = {{"BadRoot", "\"NOSUCH\""}, {"BadSought", "seeks the category \"NOSUCH\""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Two rounds show that a failed configuration is not remembered as done: configured stays 0,
    // and the second extraction fails with the same code and text.
    for (int round = 0; round < 2; round++) {
      Extracted got = extract(h_, c.name, "John Smith");
      EXPECT_EQ(-706, got.rc);
      // The extract helper presets the count to 77, so this 0 was written by the call itself.
      EXPECT_EQ(0u, got.count);
      EXPECT_NE(std::string::npos, vqtest::error_texts(h_).find(c.text)) << vqtest::error_texts(h_);
      EXPECT_EQ(0u, part(h_, c.name)->configured);
    }
  }
}

TEST_F(ExtractDefn, ClonesConfigureOnce) {
  vqtest::Session a, b;
  ASSERT_EQ(0, vq_clone(h_, a.out()));
  ASSERT_EQ(0, vq_clone(h_, b.out()));
  EXPECT_EQ(0, extract(a, "Contact", "John Smith").rc);
  EXPECT_EQ(0, extract(b, "Contact", "John Smith").rc);
  // The count is read through the original handle although the clones did the extracting. The
  // definition is shared, and the second clone finds it already configured.
  EXPECT_EQ(1u, part(h_, "Contact")->configure_runs);
}

TEST_F(ExtractDefn, LoadNowConfiguresWhileReading) {
  vqtest::Session now;
  // The open helper sets the option before it loads the locale, which is needed because the
  // configuring is expected during that load. No extraction runs on this handle.
  open(now, VQ_OPT_LOAD_NOW);
  EXPECT_EQ(1u, part(now, "Contact")->configured);
  EXPECT_NE(nullptr, part(now, "Contact")->patterns[0].parser);
  // A definition that cannot be configured does not stop the load. It stays unconfigured and is
  // marked not valid, so the fault shows before anyone extracts with it.
  EXPECT_EQ(0u, part(now, "BadRoot")->configured);
  EXPECT_EQ(0u, record(now, "BadRoot")->valid);
}

}  // namespace
}  // namespace xtest
