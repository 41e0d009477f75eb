// Configuration of match definitions with the speller glue (driven by the
// recording speller), the rules kept in step with the tokens, sizing of
// candidate codes, and the rename propagated into scheme files.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "match_fixture.h"
#include "vqi_locale.h"
#include "vqi_scheme.h"

namespace mtest {
namespace {

class Config : public MatchKb {
 protected:
  void SetUp() override {
    MatchKb::SetUp();
    if (HasFatalFailure()) return;
    recorder_ = std::make_unique<RecorderScope>();
  }
  // The handles go before the recorder, which made their spellers.
  void TearDown() override {
    MatchKb::TearDown();
    docs_.clear();
    editor_.reset();
    h_.reset();
    recorder_.reset();
  }
  // "Spelled" of the locale of code (loaded and made current).
  vq_defn* spelled_in(int32_t code) {
    int rc = vq_mrl_locale_load(h_, code, VQ_LOCALE_LOAD_ALL);
    EXPECT_TRUE(rc == 0 || rc == VQ_W_PARTLY_LOADED) << code << " " << vqtest::error_texts(h_);
    EXPECT_EQ(0, vqi_locale_current_set(h_, code));
    return named(h_, VQ_DEFN_MATCH, "Spelled");
  }
  std::unique_ptr<RecorderScope> recorder_;
  vqtest::Session editor_;
};

TEST_F(Config, CharacterSetOfTheCurrentLocale) {
  struct Case {
    int32_t code;
    int rc;
    uint32_t charset;
  } cases[] = {{kL1, 0, 0}, {kL2, 0, 1}, {kLC, 0, 2}, {kEL, 0, 3},
               {kL5, 0, 4}, {kLS, 0, 5}, {kGB, VQ_E_STATE, 0}};
  for (const auto& c : cases) {
    Recorder::created.clear();
    vq_defn* d = spelled_in(c.code);
    ASSERT_NE(nullptr, d) << c.code;
    ASSERT_EQ(1u, d->valid) << c.code << " " << vqtest::error_texts(h_);
    EXPECT_EQ(c.rc, vqi_match_defn_configure(h_, d)) << c.code;
    if (c.rc == 0) {
      ASSERT_EQ(1u, Recorder::created.size()) << c.code;
      EXPECT_EQ(c.charset, Recorder::created[0].params.charset) << c.code;
      EXPECT_EQ(1u, part(d)->configured);
    } else {
      EXPECT_EQ(0u, Recorder::created.size()) << "nothing is created";
      EXPECT_EQ(0u, part(d)->configured);
      EXPECT_EQ(nullptr, tpart(d, 0)->speller);
    }
  }
}

TEST_F(Config, TheCreationRecord) {
  vq_defn* d = named(h_, VQ_DEFN_MATCH, "Full");
  ASSERT_EQ(0, vqi_match_defn_configure(h_, d)) << vqtest::error_texts(h_);
  ASSERT_EQ(1u, Recorder::created.size()) << "one speller per token with settings";
  const Created& c = Recorder::created[0];
  std::vector<std::pair<std::string, std::string>> known = {
      {"SMITH", "SMITH"}, {"JONES", "JONES"}, {"MILLER", "MILLER"}};
  ASSERT_EQ(7u, c.lists.size());
  for (int i : {0, 2, 3, 4, 5}) {
    auto got = c.lists[i];
    std::sort(got.begin(), got.end());
    auto want = known;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(want, got) << "list " << i;
  }
  ASSERT_EQ(2u, c.lists[1].size()) << "the phonetic model";
  EXPECT_TRUE(c.lists[6].empty()) << "the variations list";
  for (int end : c.ends) EXPECT_EQ(-1, end);
  // The selected preset (Low) of the file.
  EXPECT_EQ(2u, c.params.max_suggestions);
  EXPECT_EQ(5u, c.params.work_entries);
  EXPECT_EQ(2u, c.params.min_word_length);
  EXPECT_EQ(0u, c.params.skip_digit_words) << "words with digits are corrected";
  EXPECT_EQ(2.25, c.params.score_scale);
  EXPECT_EQ(1u, c.params.extra_switch);
  ASSERT_EQ(2u, c.params.phase_count);
  for (const auto& p : c.phases) {
    EXPECT_EQ(1u, p.mandatory);
    EXPECT_EQ(1u, p.do_identity);
    EXPECT_EQ(0u, p.phase_scale);
  }
  EXPECT_EQ(0u, c.phases[0].do_deletion);
  EXPECT_EQ(3000u, c.phases[0].maxstates);
  EXPECT_EQ(0.25, c.phases[0].insert_cost);
  const vq_match_speller* sp = tpart(d, 1)->speller;
  ASSERT_NE(nullptr, sp);
  EXPECT_DOUBLE_EQ(0.2, sp->identity_margin);
  EXPECT_EQ(55.0, sp->unknown_word_score);
  EXPECT_EQ(40.5, sp->min_suggestion_score);
  EXPECT_EQ(1u, sp->spell_option);
  EXPECT_EQ(nullptr, tpart(d, 0)->speller);
  EXPECT_EQ(1u, tpart(d, 0)->morph_analyzer->set);
  EXPECT_EQ(2u, tpart(d, 0)->morph_analyzer->vocab_count);

  // Configured: no second build.
  EXPECT_EQ(0, vqi_match_defn_configure(h_, d));
  EXPECT_EQ(1u, Recorder::created.size());
  EXPECT_EQ(0u, h_.get()->write_depth);
}

TEST_F(Config, IdentityMarginAndDigits) {
  vq_defn* d = named(h_, VQ_DEFN_MATCH, "Spelled");
  vq_match_speller_settings* s = tpart(d, 0)->speller_settings;
  vq_speller_preset_params* m = &s->presets[VQ_SPELLER_MEDIUM];
  vqi_speller_preset_phases_free(m);
  ASSERT_EQ(0, vqi_speller_preset_defaults(VQ_SPELLER_MEDIUM, 3, m));
  m->phases[0].identity_cost = -0.05;
  m->phases[1].identity_cost = -0.2;
  m->phases[2].identity_cost = 0.1;
  ASSERT_EQ(0, vqi_match_speller_build(h_, d, &d->tokens.items[0]));
  EXPECT_DOUBLE_EQ(0.2, tpart(d, 0)->speller->identity_margin);
  EXPECT_EQ(1u, Recorder::created.back().params.skip_digit_words) << "Medium does not correct them";
  for (uint32_t i = 0; i < 3; i++) m->phases[i].identity_cost = 0.05;
  ASSERT_EQ(0, vqi_match_speller_build(h_, d, &d->tokens.items[0]));
  EXPECT_EQ(0.0, tpart(d, 0)->speller->identity_margin);
  EXPECT_EQ(1, Recorder::destroyed) << "the old speller goes first";
  // Rebuilt after the speller was turned off: none, nothing dangling.
  vqi_match_speller_settings_free(h_, tpart(d, 0)->speller_settings, 0);
  tpart(d, 0)->speller_settings = nullptr;
  tpart(d, 0)->configured = 0;
  ASSERT_EQ(0, vqi_match_defn_token_configure(h_, d, &d->tokens.items[0]));
  EXPECT_EQ(nullptr, tpart(d, 0)->speller);
  EXPECT_EQ(2, Recorder::destroyed);
  // A failing creation leaves the token without speller.
  Recorder::create_rc = -302;
  ASSERT_EQ(0, vqi_match_speller_settings_create(h_, &tpart(d, 0)->speller_settings));
  EXPECT_EQ(VQ_E_STATE, vqi_match_speller_build(h_, d, &d->tokens.items[0]));
  EXPECT_EQ(nullptr, tpart(d, 0)->speller);
}

TEST_F(Config, ListReaderAndCodeMap) {
  vq_speller_list_reader* r = nullptr;
  ASSERT_EQ(0, vqi_speller_list_reader_create(h_, 4242, &r));
  const char* a = nullptr;
  const char* b = nullptr;
  EXPECT_EQ(-201, r->list.next(&r->list, &a, &b));
  EXPECT_EQ(VQ_E_RANGE, r->status);
  r->list.reset(&r->list);
  EXPECT_EQ(0, r->status);
  vqi_speller_list_reader_free(h_, r);
  ASSERT_EQ(0, vqi_speller_list_reader_create(h_, kNone, &r));
  EXPECT_EQ(-1, r->list.next(&r->list, &a, &b)) << "no scheme: an empty list";
  vqi_speller_list_reader_free(h_, r);

  struct Case {
    int from, to;
  } cases[] = {{0, 0},       {-100, -600}, {-101, -605}, {-202, -802}, {-201, -603},
               {-300, -603}, {-301, -603}, {-302, -603}, {-999, -1},   {5, -1}};
  for (const auto& c : cases) EXPECT_EQ(c.to, vqi_error_from_speller_rc(c.from)) << c.from;
}

TEST_F(Config, Spelling) {
  vqpm_speller_output out;
  ASSERT_EQ(0, vqpm_speller_output_init(&out));
  ASSERT_EQ(0, vqpm_speller_output_prepare(&out, 3));
  int flag = 0;
  ASSERT_EQ(0, vqi_match_speller_spell(h_, nullptr, "Müller", &out, &flag));
  ASSERT_EQ(1u, out.count);
  EXPECT_STREQ("Müller", out.results[0].text);
  EXPECT_EQ(100.0, out.results[0].score);

  vq_defn* d = named(h_, VQ_DEFN_MATCH, "Spelled");
  tpart(d, 0)->speller_settings->presets[VQ_SPELLER_MEDIUM].max_suggestions_total = 10;
  ASSERT_EQ(0, vqi_match_defn_configure(h_, d));
  Recorder::canned["M\xfcler"] = {{"M\xfcller", 80.0}, {"MILLER", 70.0}};
  ASSERT_EQ(0, vqi_match_speller_spell(h_, tpart(d, 0)->speller, "Müler", &out, &flag));
  EXPECT_EQ(3u, Recorder::max_results) << "never more than the output holds";
  EXPECT_EQ(3u, Recorder::per_token);
  EXPECT_EQ(45.0, Recorder::min_score);
  EXPECT_EQ(60.0, Recorder::kept_score);
  EXPECT_DOUBLE_EQ(0.05, Recorder::char_weight);
  ASSERT_EQ(2u, out.count);
  EXPECT_STREQ("Müller", out.results[0].text) << "converted back";
  EXPECT_EQ(0, flag);
  vqpm_speller_output_free(&out);
}

TEST_F(Config, LoadNowConfiguresOnRead) {
  vqtest::Session now;
  ASSERT_EQ(0, vq_init2(now.out(), home_.c_str(), root_.c_str()));
  vq_options_set(now, vq_options_get(now) | VQ_OPT_LOAD_NOW);
  Recorder::created.clear();
  int rc = vq_mrl_locale_load(now, kL1, VQ_LOCALE_LOAD_ALL);
  ASSERT_TRUE(rc == 0 || rc == VQ_W_PARTLY_LOADED) << vqtest::error_texts(now);
  // (Full's empty library files do not load, so only Spelled is whole.)
  vq_defn* d = named(now, VQ_DEFN_MATCH, "Spelled");
  ASSERT_NE(nullptr, d);
  ASSERT_EQ(1u, d->tokens.count);
  EXPECT_EQ(1u, tpart(d, 0)->configured);
  EXPECT_NE(nullptr, tpart(d, 0)->speller);
  EXPECT_EQ(1u, tpart(d, 0)->morph_analyzer->set);
  EXPECT_LE(1u, Recorder::created.size());
}

TEST_F(Config, MoreTokensThanARunHolds) {
  vq_defn* d = named(h_, VQ_DEFN_MATCH, "Spelled");
  for (int i = 0; i < 32; i++) ASSERT_EQ(0, vqi_defn_token_append(h_, d, "GIVEN NAME", nullptr));
  EXPECT_EQ(VQ_E_CONTENT, vqi_match_defn_configure(h_, d));
  EXPECT_NE(std::string::npos, vqtest::last_error(h_).text.find("\"Spelled\""));
  EXPECT_NE(std::string::npos, vqtest::last_error(h_).text.find("32"));
  EXPECT_EQ(0u, Recorder::created.size()) << "no token was configured";
  EXPECT_EQ(0u, part(d)->configured);
}

TEST_F(Config, RulesFollowTheTokens) {
  vq_defn* d = named(h_, VQ_DEFN_MATCH, "Full");
  vq_match_defn_part* p = part(d);
  // A middle token, so that the rule has three positions.
  ASSERT_EQ(0, vqi_defn_token_append(h_, d, "MIDDLE NAME", nullptr));
  ASSERT_EQ(0, vqi_match_rules_token_added_to(p, "MIDDLE NAME"));
  ASSERT_EQ(3u, p->rules[0].position_count);
  EXPECT_STREQ("MIDDLE NAME", p->rules[0].positions[2].position);
  EXPECT_STREQ("", p->rules[0].positions[2].token);
  // A rename changes positions, tokens and conditions.
  ASSERT_EQ(0, vqi_match_rules_token_renamed_in(p, "FAMILY NAME", "SURNAME"));
  EXPECT_STREQ("SURNAME", p->rules[0].positions[0].token);
  EXPECT_STREQ("SURNAME", p->rules[0].positions[1].position);
  EXPECT_STREQ("SURNAME", p->rules[0].conditions[1].token);
  ASSERT_EQ(0, vqi_match_rules_token_renamed_in(p, "SURNAME", "FAMILY NAME"));
  ASSERT_EQ(0, vqi_match_rules_token_renamed_in(p, "", "EXTRA"));
  EXPECT_EQ(4u, p->rules[0].position_count) << "an empty old name appends";
  p->rules[0].position_count = 3;
  // Tokens GIVEN, FAMILY, MIDDLE: remove FAMILY (the middle one).
  p->rules[0].positions[2].token[0] = '\0';
  snprintf(p->rules[0].positions[2].token, sizeof p->rules[0].positions[2].token, "GIVEN NAME");
  ASSERT_EQ(0, vqi_defn_token_remove(h_, d, 1));
  ASSERT_EQ(0, vqi_match_rules_token_removed_from(d, p, "FAMILY NAME"));
  ASSERT_EQ(2u, p->rules[0].position_count);
  EXPECT_STREQ("GIVEN NAME", p->rules[0].positions[0].position);
  EXPECT_STREQ("", p->rules[0].positions[0].token) << "it named the removed token";
  EXPECT_STREQ("MIDDLE NAME", p->rules[0].positions[1].position);
  EXPECT_STREQ("GIVEN NAME", p->rules[0].positions[1].token);
  ASSERT_EQ(1u, p->rules[0].condition_count);
  EXPECT_STREQ("GIVEN NAME", p->rules[0].conditions[0].token);
}

TEST_F(Config, RulesByIndexUnderTheStore) {
  vq_session* e = edit(editor_);
  int rc = vq_mrl_locale_load(e, kL1, VQ_LOCALE_LOAD_ALL);
  ASSERT_TRUE(rc == 0 || rc == VQ_W_PARTLY_LOADED);
  uint32_t d = find(e, VQ_DEFN_MATCH, "Full");
  ASSERT_EQ(0, vqi_match_rules_token_added(e, d, "MIDDLE NAME"));
  ASSERT_EQ(0, vqi_match_rules_token_renamed(e, d, "MIDDLE NAME", "MIDDLE"));
  ASSERT_EQ(0, vqi_match_rules_token_removed(e, d, "MIDDLE"));
  vq_match_defn_part* p = part(named(e, VQ_DEFN_MATCH, "Full"));
  EXPECT_EQ(2u, p->rules[0].position_count);
  EXPECT_EQ(0u, e->write_depth);
  EXPECT_EQ(VQ_E_RANGE, vqi_match_rules_token_added(e, 77, "X"));
}

TEST_F(Config, Sizing) {
  vq_defn* d = named(h_, VQ_DEFN_MATCH, "Full");
  vq_match_defn_part* p = part(d);
  // Two rules; tokens whose presets allow 3 and 4 suggestions in total.
  ASSERT_EQ(0, vqi_match_speller_settings_create(h_, &tpart(d, 0)->speller_settings));
  tpart(d, 1)->speller_settings->selected_level = VQ_SPELLER_HIGH;
  p->rules = (vq_match_combination_rule*)realloc(p->rules, 2 * sizeof *p->rules);
  memset(&p->rules[1], 0, sizeof p->rules[1]);
  p->rule_count = 2;
  p->rule_capacity = 2;
  uint32_t n = 0;
  ASSERT_EQ(0, vqi_match_multicode_max_of(h_, d, &n));
  EXPECT_EQ(36u, n);
  ASSERT_EQ(0, vqi_match_speller_suggestion_product(h_, d, &n));
  EXPECT_EQ(12u, n);
  ASSERT_EQ(0, vqi_match_speller_suggestion_max(h_, d, &n));
  EXPECT_EQ(4u, n);
  // A total of 0 counts as 1; a product beyond 32 bits fails.
  tpart(d, 0)->speller_settings->presets[VQ_SPELLER_MEDIUM].max_suggestions_total = 0;
  ASSERT_EQ(0, vqi_match_speller_suggestion_product(h_, d, &n));
  EXPECT_EQ(4u, n);
  tpart(d, 0)->speller_settings->presets[VQ_SPELLER_MEDIUM].max_suggestions_total = 70000;
  tpart(d, 1)->speller_settings->presets[VQ_SPELLER_HIGH].max_suggestions_total = 70000;
  EXPECT_EQ(VQ_E_MEMORY, vqi_match_speller_suggestion_product(h_, d, &n));
  EXPECT_EQ(VQ_E_MEMORY, vqi_match_multicode_max_of(h_, d, &n));
  tpart(d, 1)->speller_settings->presets[VQ_SPELLER_HIGH].max_suggestions_total = 30000;
  EXPECT_EQ(VQ_E_MEMORY, vqi_match_multicode_max_of(h_, d, &n)) << "3 x 2.1e9";

  uint32_t plain = find(h_, VQ_DEFN_MATCH, "Plain");
  ASSERT_EQ(0, vqi_match_multicode_max_get(h_, plain, &n));
  EXPECT_EQ(1u, n) << "no rules and no spellers";
}

// Saving a renamed definition rewrites "Match Definition" of the scheme
// files that named it, except where the old name is another locale's
// definition.
TEST_F(Config, RenamePropagatesIntoSchemeFiles) {
  install_file(vqtest::testdata("match/en_refs.sch.xml"), root_ + "/scheme/en_refs.sch.mrl");
  vq_session* e = edit(editor_);
  for (int32_t code : {kL1, kEN, kENUSA}) {
    int rc = vq_mrl_locale_load(e, code, VQ_LOCALE_LOAD_ALL);
    ASSERT_TRUE(rc == 0 || rc == VQ_W_PARTLY_LOADED) << code << " " << vqtest::error_texts(e);
  }
  ASSERT_EQ(0, vqi_locale_current_set(e, kL1));
  uint32_t index = find(e, VQ_DEFN_MATCH, "Plain");
  ASSERT_NE(kNone, index);
  ASSERT_EQ(0, vqi_defn_name_set(e, VQ_DEFN_MATCH, index, "Plainer", 0));
  vq_defn* d = named(e, VQ_DEFN_MATCH, "Plainer");
  ASSERT_NE(nullptr, d);
  EXPECT_STREQ("Plain", d->loaded_name);
  vq_xml* parent = nullptr;
  ASSERT_EQ(0, vqi_xml_create(e, "Locale Settings", "7.0", &parent));
  ASSERT_EQ(0, vqi_defn_document_write(e, d, parent)) << vqtest::error_texts(e);
  vqx_xml_free(e, parent);
  EXPECT_STREQ("Plainer", d->loaded_name);
  auto mdef = [&](const char* file) {
    vq_xml* doc = nullptr;
    std::string path = root_ + "/scheme/" + file;
    EXPECT_EQ(0, vqi_xml_read(h_, path.c_str(), VQ_XML_SCRAMBLED | VQ_XML_NAME_COMPLETE, &doc));
    std::string value = doc ? vqi_xml_getprop(h_, doc, "Match Definition") : "?";
    vqx_xml_free(h_, doc);
    return value;
  };
  EXPECT_EQ("Plainer", mdef("en_refs.sch.mrl"));
  EXPECT_EQ("Plain", mdef("enusa_refs.sch.mrl")) << "ENUSA has a Plain of its own";
}

}  // namespace
}  // namespace mtest
