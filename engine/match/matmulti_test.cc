// Multicodes: the multicode output, rule slots and their weights, the
// score threshold, candidates from the recording speller and their
// combinations, the order of the output and of the info lists, and the
// refusals of rules and outputs that do not fit the definition.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code_fixture.h"

namespace mtest {
namespace {

// Fixture for the multicode tests. Its helpers build a definition and hand back a pointer into the
// live one, so a test can change a weight, condition or threshold after configuring and the next
// run uses the new value. Token 0 is GIVEN NAME, which has no speller at first, and token 1 is
// FAMILY NAME, whose candidates come from Recorder::canned.
class Multi : public CodeKb {
 protected:
  // NAME_MC (with edits) with FAMILY NAME's preset allowing total
  // suggestions, threshold 0, configured.
  vq_defn* mc(const std::vector<std::pair<std::string, std::string>>& edits = {},
              uint32_t total = 3) {
    // Loaded but not yet configured: the preset total and the threshold are set before the
    // configure call below. Threshold 0 keeps low scores from being dropped, so tests see every
    // combination.
    vq_defn* d = defn("NAME_MC", edits, false);
    if (!d) return nullptr;
    preset(d, 1)->max_suggestions_total = total;
    part(d)->final_score_threshold = 0;
    EXPECT_EQ(0, vqi_match_defn_configure(h_, d)) << vqtest::error_texts(h_);
    return d;
  }
  // NAME_MC without its rule list.
  vq_defn* no_rules(uint32_t total = 3) {
    // The edit replaces exact text, so both markers must match the file's indentation byte for
    // byte. Everything from the rule list's opening line up to the first Token include is cut out,
    // and only the default slot is left.
    std::string text = vqtest::read_file(vqtest::testdata("matchrun/NAME_MC.mat.xml"));
    size_t a = text.find("        <include name=\"Combination Rule List\">");
    size_t b = text.find("        <include name=\"Token\">");
    return mc({{text.substr(a, b - a), ""}}, total);
  }
  // Reads through the token's speller settings, so the token must have some. For GIVEN NAME of
  // NAME_MC, give_speller has to run first.
  static vq_speller_preset_params* preset(vq_defn* d, uint32_t token) {
    vq_match_speller_settings* s = tpart(d, token)->speller_settings;
    return &s->presets[s->selected_level];
  }
  // Speller settings of their own for a token that has none.
  void give_speller(vq_defn* d, uint32_t token, uint32_t total) {
    // ASSERT needs a function returning void, and a failure here leaves only this helper, not the
    // calling test.
    ASSERT_EQ(0, vqi_match_speller_settings_create(h_, &tpart(d, token)->speller_settings));
    preset(d, token)->max_suggestions_total = total;
  }
  // Compares by index, so the order of the codes is checked along with their text. Expected texts
  // are written plain and padded to 15 characters, the first token taking 5 and FAMILY NAME 7, and
  // are encoded here before the comparison. The function is static, so callers pass this as kb to
  // reach enc; kb must really be a Multi.
  static void expect_codes(const std::vector<Scored>& got,
                           const std::vector<std::pair<std::string, double>>& want,
                           CodeKb* kb) {
    // Stops at a size mismatch, because the loop indexes got by the length of want.
    ASSERT_EQ(want.size(), got.size());
    for (size_t i = 0; i < want.size(); i++) {
      EXPECT_EQ(static_cast<Multi*>(kb)->enc(want[i].first), got[i].code) << i << " " << want[i].first;
      EXPECT_NEAR(want[i].second, got[i].score, 1e-9) << i << " " << want[i].first;
    }
  }
};

// ---- the multicode output --------------------------------------------------------

TEST_F(Multi, OutputsAreSizedForTheirDefinition) {
  defn("TEXT");
  vq_match_multicode_output out = nullptr;
  ASSERT_EQ(0, vq_match_multicode_output_create(h_, "TEXT", &out));
  EXPECT_EQ(1u, vqi_match_multicode_output_size(out));
  EXPECT_EQ(0, vq_match_multicode_output_destroy(h_, out));
  EXPECT_EQ(0, vq_match_multicode_output_destroy(h_, nullptr));

  // Two rules, tokens whose presets allow 3 and 4 suggestions, not surfaced.
  std::string text = vqtest::read_file(vqtest::testdata("matchrun/NAME_MC.mat.xml"));
  // Cuts out the definition's single rule so that the edit can put it in twice. As above, the
  // markers depend on the exact layout of the file.
  size_t a = text.find("            <include name=\"Combination Rule\">");
  size_t b = text.find("        </file></include>\n        <include name=\"Token\">");
  std::string rule = text.substr(a, b - a);
  vq_defn* d = defn("NAME_MC", {{rule, rule + rule}, {"<property name=\"Surface\">Y</property>",
                                                      "<property name=\"Surface\">N</property>"}},
                    false);
  ASSERT_EQ(2u, part(d)->rule_count);
  give_speller(d, 0, 3);
  preset(d, 1)->max_suggestions_total = 4;
  out = nullptr;
  ASSERT_EQ(0, vq_match_multicode_output_create(h_, "NAME_MC", &out)) << vqtest::error_texts(h_);
  // One slot for each rule plus the default slot, times the suggestions each token may give: 3 x 3
  // x 4 = 36.
  EXPECT_EQ(36u, vqi_match_multicode_output_size(out));
  vq_match_multicode_output_destroy(h_, out);

  // An output no memory can hold.
  preset(d, 0)->max_suggestions_total = 30000;
  // The same product now gives 3 x 30000 x 30000, or 2.7 billion entries.
  preset(d, 1)->max_suggestions_total = 30000;
  // Starts from a non-null value, so the null check below proves that a failed create resets the
  // caller's pointer.
  out = (vq_match_multicode_output)&text;
  EXPECT_EQ(VQ_E_MEMORY, vq_match_multicode_output_create(h_, "NAME_MC", &out));
  EXPECT_EQ(nullptr, out);
  EXPECT_NE(std::string::npos,
            vqtest::error_texts(h_).find("Creating match multicode output"))
      << vqtest::error_texts(h_);
  EXPECT_EQ(VQ_E_ARG, vq_match_multicode_output_create(h_, nullptr, &out));
}

TEST_F(Multi, AnOutputTooSmallIsRefusedBeforeAnythingIsWritten) {
  defn("TEXT");
  mc();
  // Fetches the definition by name from the handle; the pointer mc() returned is not kept.
  vq_defn* d = named(h_, VQ_DEFN_MATCH, "NAME_MC");
  vq_match_multicode_output small = nullptr;
  ASSERT_EQ(0, vq_match_multicode_output_create(h_, "TEXT", &small));
  // This marker text and the count of 7 below are values a run would overwrite, so finding both
  // unchanged shows the refusal came before any write.
  snprintf(small[0].code, sizeof small[0].code, "untouched");
  // Prepares the area for NAME_MC, so that the output's size is what is left to refuse: it has one
  // entry, made for TEXT, while NAME_MC allows three spellings in each slot.
  ASSERT_EQ(0, vqi_match_speller_output_prepare(h_, area(), d));
  auto recs = records({"John", "Smith"});
  uint32_t sens = 95, count = 7;
  EXPECT_EQ(VQ_E_ARG, vqi_match_multicodes_generate(h_, d, area(), &sens, 1, recs.data(), 0,
                                                    &small, &count, nullptr));
  EXPECT_STREQ("untouched", small[0].code);
  EXPECT_EQ(7u, count);
  vq_match_multicode_output_destroy(h_, small);
}

// ---- rule slots, weights and threshold ----------------------------------------------

TEST_F(Multi, WithoutRulesOnlyTheDefaultSlotRuns) {
  vq_defn* d = no_rules();
  ASSERT_EQ(0u, part(d)->rule_count);
  // The key is the text the speller is asked for, which is already upper case: the field "Smith"
  // looks up SMITH. A code's score is the mean of its token scores, so 100 and 90 give 95, and 100
  // and 80 give 90.
  Recorder::canned["SMITH"] = {{"SMITH", 90}, {"SMYTHE", 80}};
  // GIVEN NAME has no speller: 100 x the weight.
  expect_codes(multicodes(d, {"John", "Smith"}, {95})[0],
               {{"JOHN SMITH     ", 95}, {"JOHN SMYTHE    ", 90}}, this);
  // The slot's weight scales the mean: 0.5 x 95 = 47.5 and 0.5 x 90 = 45.
  part(d)->default_rule_weight = 50;
  expect_codes(multicodes(d, {"John", "Smith"}, {95})[0],
               {{"JOHN SMITH     ", 47.5}, {"JOHN SMYTHE    ", 45}}, this);
}

TEST_F(Multi, RulesThatDoNotApplyAndRulesThatDo) {
  vq_defn* d = mc();
  Recorder::canned["SMITH"] = {{"SMITH", 90}, {"SMYTHE", 80}};
  // JOHN is no FAMILY word: skip-if-applied on, skip-if-defined off.
  expect_codes(multicodes(d, {"John", "Smith"}, {95})[0],
               {{"JOHN SMITH     ", 95}, {"JOHN SMYTHE    ", 90}}, this);
  // SMITH is: the values swap, weight 90, and the default slot is skipped.
  expect_codes(multicodes(d, {"Smith", "John"}, {95})[0],
               {{"JOHN SMITH     ", 85.5}, {"JOHN SMYTHE    ", 81}}, this);
  // skip-if-defined: no slot runs.
  part(d)->skip_default_if_rule_defined = 1;
  // Even when no slot runs, the result holds one entry, a filler of dollar signs with score 0,
  // rather than an empty list.
  auto none = multicodes(d, {"John", "Smith"}, {95})[0];
  ASSERT_EQ(1u, none.size());
  EXPECT_EQ(std::string(15, '$'), none[0].code) << "not encoded";
  EXPECT_EQ(0.0, none[0].score);
}

TEST_F(Multi, WeightsAndSensitivityWeighting) {
  vq_defn* d = mc();
  Recorder::canned["SMITH"] = {{"SMITH", 90}, {"SMYTHE", 80}};
  part(d)->rules[0].weight = 50;
  // GIVEN NAME without speller gives 100 x w; FAMILY NAME's candidates w x score.
  expect_codes(multicodes(d, {"Smith", "John"}, {95})[0],
               {{"JOHN SMITH     ", 47.5}, {"JOHN SMYTHE    ", 45}}, this);
  // The sensitivity now scales the rule's weight as well: 0.5 x 80 / 100 = 0.4, so the means 95
  // and 90 become 38 and 36.
  part(d)->weight_score_by_sensitivity = 1;
  expect_codes(multicodes(d, {"Smith", "John"}, {80})[0],
               {{"JOHN SMITH     ", 0.4 * 95}, {"JOHN SMYTHE    ", 0.4 * 90}}, this);
}

TEST_F(Multi, RepeatedRunsTakeNothingNewFromTheArenas) {
  vq_defn* d = mc();
  Recorder::canned["SMITH"] = {{"SMITH", 90}, {"SMYTHE", 80}};
  // A first run lets the arenas grow to what this input needs; only after it are the levels
  // recorded that later runs must not exceed.
  multicodes(d, {"Smith", "John"}, {95, 90});
  uint32_t run = area()->run_arena->used, capacity = area()->capacity_arena->used;
  for (int i = 0; i < 5; i++) multicodes(d, {"Smith", "John"}, {95, 90});
  EXPECT_EQ(run, area()->run_arena->used);
  // Still in the first block, so the runs did not spill into a further one.
  EXPECT_EQ(0u, area()->run_arena->block_index);
  EXPECT_EQ(capacity, area()->capacity_arena->used);
}

TEST_F(Multi, TheThresholdKeepsScoresWithinHalfAHundredth) {
  vq_defn* d = no_rules();
  Recorder::canned["SMITH"] = {{"SMITH", 59.98}, {"SMYTHE", 59.992}};
  EXPECT_EQ(2u, multicodes(d, {"John", "Smith"}, {95})[0].size());
  // The means are (100 + 59.98) / 2 = 79.99 and (100 + 59.992) / 2 = 79.996. Only the second lies
  // within 0.005 of the threshold 80 and stays.
  part(d)->final_score_threshold = 80;
  expect_codes(multicodes(d, {"John", "Smith"}, {95})[0], {{"JOHN SMYTHE    ", 79.996}}, this);
}

// ---- candidates and combinations ---------------------------------------------------

TEST_F(Multi, EqualCandidatesAndEqualCodesCountOnceWithTheHigherScore) {
  vq_defn* d = no_rules();
  // The two spellings differ only in case and count as one candidate. The lower score comes first,
  // so keeping the first one found would give 95 instead of (100 + 96) / 2 = 98.
  Recorder::canned["SMITH"] = {{"Smith", 90}, {"SMITH", 96}};
  expect_codes(multicodes(d, {"John", "Smith"}, {95})[0], {{"JOHN SMITH     ", 98}}, this);
  // Two spellings that differ only past the span of seven give one code.
  Recorder::canned["SMITH"] = {{"SMITHSONA", 80}, {"SMITHSONB", 90}};
  expect_codes(multicodes(d, {"John", "Smith"}, {95})[0], {{"JOHN SMITHSO   ", 95}}, this);
}

TEST_F(Multi, ConditionsNegationAndLikelihood) {
  vq_defn* d = mc();
  Recorder::canned["JOHN"] = {{"JOHN", 100}};
  Recorder::canned["SMITH"] = {{"SMITH", 100}};
  Recorder::canned["JAMES"] = {{"JAMES", 100}};
  vq_match_combination_condition& c = part(d)->rules[0].conditions[0];
  // JOHN is no FAMILY word, so the negated condition holds and the rule swaps the fields: Smith
  // lands in GIVEN NAME and John in FAMILY NAME, at weight 90.
  c.negate = 1;
  expect_codes(multicodes(d, {"John", "Smith"}, {95})[0], {{"SMITHJOHN      ", 90}}, this);
  c.negate = 0;
  // JAMES is a FAMILY word of likelihood 49.
  expect_codes(multicodes(d, {"James", "Smith"}, {95})[0], {{"JAMESSMITH     ", 100}}, this);
  // The limit now equals the likelihood of JAMES, and equality is enough for the condition to
  // hold. With the limit from the file it did not, and the default slot ran.
  c.likelihood = 49;
  expect_codes(multicodes(d, {"James", "Smith"}, {95})[0], {{"SMITHJAMES     ", 90}}, this);
}

TEST_F(Multi, RulesNamingMissingTokensReadNothingOutside) {
  vq_defn* d = mc();
  Recorder::canned["SMITH"] = {{"SMITH", 100}};
  Recorder::canned["JOHN"] = {{"JOHN", 100}};
  // A reference into the live definition: the edits below add up from one run to the next.
  vq_match_combination_rule& r = part(d)->rules[0];
  // A condition on a token the definition lacks is false, or true negated.
  snprintf(r.conditions[0].token, sizeof r.conditions[0].token, "NOBODY");
  expect_codes(multicodes(d, {"Smith", "John"}, {95})[0], {{"SMITHJOHN      ", 100}}, this);
  r.conditions[0].negate = 1;
  // The rule holds: a target no token has is skipped, a missing source
  // gives an empty value, and positions the rule does not name stay empty.
  snprintf(r.positions[0].position, sizeof r.positions[0].position, "NOBODY");
  snprintf(r.positions[1].token, sizeof r.positions[1].token, "NOBODY");
  Recorder::canned[""] = {{"", 100}};
  expect_codes(multicodes(d, {"Smith", "John"}, {95})[0], {{std::string(15, ' '), 90}}, this);
}

TEST_F(Multi, ATokenWithoutSuggestionYieldsNoCode) {
  // This test needs Recorder::canned to hold nothing for SMITH. GIVEN NAME still has its own
  // value, but a combination needs a candidate from each token.
  vq_defn* d = no_rules();
  auto got = multicodes(d, {"John", "Smith"}, {95})[0];
  ASSERT_EQ(1u, got.size());
  EXPECT_EQ(std::string(15, '$'), got[0].code);
}

TEST_F(Multi, CombinationsChangeTheFirstTokenSlowest) {
  vq_defn* d = defn("NAME3", {}, false);
  for (uint32_t t = 0; t < 3; t++) preset(d, t)->max_suggestions_total = 3;
  part(d)->final_score_threshold = 0;
  ASSERT_EQ(0, vqi_match_defn_configure(h_, d));
  // All scores are equal, so the order can only come from how the combinations are stepped
  // through: 2 x 3 x 1 = 6 codes, with the second token running through B1 to B3 before the first
  // moves on to A2.
  Recorder::canned["AA"] = {{"A1", 100}, {"A2", 100}};
  Recorder::canned["BB"] = {{"B1", 100}, {"B2", 100}, {"B3", 100}};
  Recorder::canned["CC"] = {{"C1", 100}};
  auto got = multicodes(d, {"aa", "bb", "cc"}, {95})[0];
  std::vector<std::pair<std::string, double>> want;
  for (const char* a : {"A1", "A2"})
    for (const char* b : {"B1", "B2", "B3"})
      want.push_back({std::string(a) + "  " + b + "  C1     ", 100});
  expect_codes(got, want, this);
}

// ---- order and info ------------------------------------------------------------

TEST_F(Multi, OutputInGenerationOrderInfoSortedByScoreThenText) {
  vq_defn* d = mc();
  // The rule applies to this record, so without this the default slot would be skipped and there
  // would be only one slot to look at.
  part(d)->skip_default_if_rule_applied = 0;
  // SMYTHE stands before SMITH at the same score, so generation order and text order differ and
  // the test can tell them apart.
  Recorder::canned["SMITH"] = {{"SMYTHE", 90}, {"SMITH", 90}};
  Recorder::canned["JOHN"] = {{"JOHN", 100}, {"JON", 50}};
  Info info(h_);
  // The info is prepared for this definition before the run that fills it.
  prepare_info(info, d);
  auto got = multicodes(d, {"Smith", "John"}, {95}, info)[0];
  // The rule's slot (weight 90) first, then the default slot.
  expect_codes(got,
               {{"JOHN SMYTHE    ", 85.5}, {"JOHN SMITH     ", 85.5}, {"SMITHJOHN      ", 100},
                {"SMITHJON       ", 75}},
               this);
  uint32_t n = 0, flag = 0, other = 0;
  double score = 0;
  char text[1028];
  ASSERT_EQ(0, vq_match_info_token_rule_count_get(h_, info, &n));
  EXPECT_EQ(2u, n);
  // Slot 0 is a tie at 85.5, so the text decides and SMITH moves ahead of SMYTHE, against the
  // order in got. Slot 1 is sorted by falling score: (100 + 50) / 2 = 75 comes after 100.
  const struct {
    uint32_t slot;
    std::vector<std::pair<std::string, double>> list;
  } lists[] = {{0, {{"JOHN SMITH     ", 85.5}, {"JOHN SMYTHE    ", 85.5}}},
               {1, {{"SMITHJOHN      ", 100}, {"SMITHJON       ", 75}}}};
  for (const auto& l : lists) {
    ASSERT_EQ(0, vq_match_info_output_suggestion_count_get(h_, info, l.slot, &n));
    ASSERT_EQ(l.list.size(), n);
    for (uint32_t e = 0; e < n; e++) {
      ASSERT_EQ(0, vq_match_info_unencoded_string_get(h_, info, l.slot, e, text));
      EXPECT_EQ(l.list[e].first, text) << l.slot << " " << e;
      ASSERT_EQ(0, vq_match_info_encoded_string_get(h_, info, l.slot, e, text));
      EXPECT_EQ(enc(l.list[e].first), text);
      ASSERT_EQ(0, vq_match_info_string_score_get(h_, info, l.slot, e, &score));
      EXPECT_NEAR(l.list[e].second, score, 1e-9);
      ASSERT_EQ(0, vq_match_info_match_string_passed_get(h_, info, l.slot, e, &flag));
      EXPECT_EQ(1u, flag);
    }
  }
  ASSERT_EQ(0, vq_match_info_token_rule_info_get(h_, info, 0, &flag, &score));
  EXPECT_EQ(1u, flag);
  EXPECT_EQ(90.0, score);
  ASSERT_EQ(0, vq_match_info_token_rule_info_get(h_, info, 1, &flag, &score));
  EXPECT_EQ(1u, flag);
  EXPECT_EQ(100.0, score);
  ASSERT_EQ(0, vq_match_info_any_token_rule_matched_get(h_, info, &flag, &other));
  EXPECT_EQ(1u, flag);
  EXPECT_EQ(1u, other);
  // Rows are slots and columns are tokens. The rule's slot crosses the two tokens over, while the
  // default slot leaves each in its own place.
  const int32_t positions[2][2] = {{1, 0}, {0, 1}};
  for (uint32_t slot = 0; slot < 2; slot++)
    for (uint32_t t = 0; t < 2; t++) {
      // 9 is no position in this definition, so a call that left p unwritten would show up.
      int32_t p = 9;
      ASSERT_EQ(0, vq_match_info_position_get(h_, info, slot, t, &p));
      EXPECT_EQ(positions[slot][t], p);
    }
  // FAMILY NAME's spellings under the rule's slot: the speller's score and
  // the weighted one.
  ASSERT_EQ(0, vq_match_info_spell_suggestion_count_get(h_, info, 1, 0, &n));
  EXPECT_EQ(2u, n);
  double prewt = 0;
  // Entry 0 is SMYTHE, so spellings keep the speller's order here, unlike the sorted code lists.
  // The weighted score is 90 x 0.9 = 81.
  ASSERT_EQ(0, vq_match_info_spell_token_value_get(h_, info, 1, 0, 0, text, &prewt, &score));
  EXPECT_STREQ("SMYTHE", text);
  EXPECT_EQ(90.0, prewt);
  EXPECT_NEAR(81.0, score, 1e-9);
  vq_morph_analyzer_info* morph = nullptr;
  ASSERT_EQ(0, vq_match_info_morph_analyzer_info_get(h_, info, 0, &morph));
  EXPECT_NE(nullptr, morph);
}

TEST_F(Multi, SeveralSensitivitiesFillNoInfo) {
  vq_defn* d = no_rules();
  Recorder::canned["SMITH"] = {{"SMITH", 90}};
  Info info(h_);
  prepare_info(info, d);
  // With two sensitivities there is one list of codes for each, and both are still generated; only
  // the info is left unfilled.
  auto got = multicodes(d, {"John", "Smith"}, {95, 50}, info);
  ASSERT_EQ(2u, got.size());
  EXPECT_EQ(1u, got[1].size());
  // Starts at 9 so that the 0 expected below must have been written by the call.
  uint32_t n = 9;
  ASSERT_EQ(0, vq_match_info_token_rule_count_get(h_, info, &n));
  EXPECT_EQ(0u, n);
}

}  // namespace
}  // namespace mtest
