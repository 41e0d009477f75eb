// The editing calls of match definitions on an edit handle: definition
// settings, tokens with the rules that follow them, and combination rules.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "match_fixture.h"

namespace mtest {
namespace {

// Gives the tests short ways to the internal part of the shared definition "Full" and of its
// tokens. The tests edit through the public calls on the edit handle e_, then read the internal
// part back, so they check the stored state as well as what the getters report. Three things are
// watched throughout: the definition's version, which some setters raise; the configured flags,
// which some setters clear; and the token and rule lists, which have to stay in step. Several
// tests end by checking that the handle's write depth is 0 again. One test uses the run-time
// handle h_, and others open a second session to look at locks and saved definitions.
class Edit : public MatchEditKb {
 protected:
  vq_match_defn_part* dpart() { return vqi_match_defn_part_of(full()); }
  // Looks the token up by its index on each call, so the result follows the current order of the
  // tokens. It uses EXPECT because the fatal ASSERT macros do not compile in a function that
  // returns a value. After a failed lookup it records the failure and returns null.
  vq_match_token_part* tpart(uint32_t t) {
    vq_defn_token* token = nullptr;
    EXPECT_EQ(0, vqi_defn_token_get(e_, VQ_DEFN_MATCH, d_, t, &token));
    return token ? vqi_match_token_part_of(token) : nullptr;
  }
};

TEST_F(Edit, DefinitionSettingsAndVersionRaises) {
  // The start value differs from the expected 60, so the check shows that the getter wrote the
  // length. A definition without tokens already reports 60.
  uint32_t len = 1;
  uint32_t added = VQ_DEFN_NONE;
  ASSERT_EQ(0, vq_match_defn_add(e_, "Fresh", &added));
  ASSERT_EQ(0, vq_match_defn_matchcode_length_get(e_, added, &len));
  EXPECT_EQ(60u, len);

  // The version is put below what the setter needs, so the raise can be seen: 7.0 becomes 9.1
  // here, while 9.6 further down stays as it is. The flag is set by hand because the threshold
  // must not clear it.
  set_version("7.0");
  dpart()->configured = 1;
  ASSERT_EQ(0, vq_match_defn_final_score_threshold_set(e_, d_, 0.5));
  EXPECT_EQ("9.1", version());
  EXPECT_EQ(1u, dpart()->configured) << "the threshold leaves configuration alone";
  double t = 0;
  ASSERT_EQ(0, vq_match_defn_final_score_threshold_get(e_, d_, &t));
  EXPECT_EQ(0.5, t);
  set_version("9.6");
  ASSERT_EQ(0, vq_match_defn_final_score_threshold_set(e_, d_, 0.25));
  EXPECT_EQ("9.6", version()) << "never lowered";

  // The sort-words flag needs a lower version than the threshold, so 7.0 goes to 9.0 and not to
  // 9.1. The definition's flag is still 1 from the threshold check, so the 0 seen below is the
  // work of this setter.
  set_version("7.0");
  ASSERT_EQ(0, vq_match_defn_sort_words_flag_set(e_, d_, 1, 1));
  EXPECT_EQ("9.0", version());
  EXPECT_EQ(0u, dpart()->configured);
  EXPECT_EQ(0u, tpart(1)->configured);
  uint32_t sw = 0;
  ASSERT_EQ(0, vq_match_defn_sort_words_flag_get(e_, d_, 1, &sw));
  EXPECT_EQ(1u, sw);
  // Index 5 lies past the two active tokens and below 32, where shelved tokens begin, so it
  // addresses nothing.
  EXPECT_EQ(VQ_E_RANGE, vq_match_defn_sort_words_flag_set(e_, d_, 5, 1));

  // A shelved token is addressed from 32.
  uint32_t shelved = VQ_DEFN_NONE;
  ASSERT_EQ(0, vq_match_defn_token_delete(e_, d_, 1, 0, &shelved));
  ASSERT_EQ(0, vq_match_defn_sort_words_flag_set(e_, d_, 32, 0));
  ASSERT_EQ(0, vq_match_defn_sort_words_flag_get(e_, d_, 32, &sw));
  EXPECT_EQ(0u, sw);

  // A document without includes stays the caller's.
  vq_xml* doc = nullptr;
  ASSERT_EQ(0, vq_xml_create(e_, "Comments", "9.0", &doc));
  ASSERT_EQ(0, vq_match_defn_comments_set(e_, d_, doc));
  // A pointer that is not null to begin with shows that the getter really writes null. It is never
  // dereferenced.
  vq_xml* comments = reinterpret_cast<vq_xml*>(1);
  ASSERT_EQ(0, vq_match_defn_comments_get(e_, d_, &comments));
  EXPECT_EQ(nullptr, comments);
  EXPECT_EQ(0, vq_xml_free(e_, doc));

  uint32_t count = 9;
  // On the same fresh definition the two queries answer with different codes: the token count says
  // not found, the surfaced flag says incomplete. A caller has to handle both.
  EXPECT_EQ(VQ_E_NOT_FOUND, vq_match_defn_parse_defn_token_count_get(e_, added, &count));
  uint32_t surfaced = 9;
  EXPECT_EQ(VQ_E_DEFN_INCOMPLETE, vq_match_defn_parse_defn_surfaced_get(e_, added, &surfaced));
}

// A copy of a new definition holds a part of its own with the source's
// settings, and nothing of the new record's first part is left behind.
TEST_F(Edit, ACopyHoldsThePartOfItsSource) {
  uint32_t fresh = VQ_DEFN_NONE;
  ASSERT_EQ(0, vq_match_defn_add(e_, "Fresh", &fresh));
  ASSERT_EQ(0, vq_match_defn_final_score_threshold_set(e_, fresh, 0.5));
  uint32_t copied = VQ_DEFN_NONE;
  ASSERT_EQ(0, vq_match_defn_copy(e_, "Fresh", "Copied", &copied)) << vqtest::error_texts(e_);
  double t = 0;
  ASSERT_EQ(0, vq_match_defn_final_score_threshold_get(e_, copied, &t));
  EXPECT_EQ(0.5, t);
  // Changing the copy and then reading the source is what tells a part of its own from a shared
  // one. With a shared part the source would now read 0.25 instead of 0.5.
  ASSERT_EQ(0, vq_match_defn_final_score_threshold_set(e_, copied, 0.25));
  ASSERT_EQ(0, vq_match_defn_final_score_threshold_get(e_, fresh, &t));
  EXPECT_EQ(0.5, t);
}

TEST_F(Edit, TokensShelveAndComeBackWithTheRulesInStep) {
  // The part pointer is kept over the delete and the add below. The test thereby also relies on
  // token edits changing the part in place and not replacing it.
  vq_match_defn_part* p = dpart();
  ASSERT_EQ(1u, p->rule_count);
  // A rule holds one position per active token, so shelving one token must take exactly one
  // position away and bringing it back must restore this count.
  uint32_t positions = p->rules[0].position_count;
  // Shelving drops the positions and conditions on the token.
  uint32_t shelved = VQ_DEFN_NONE;
  ASSERT_EQ(0, vq_match_defn_token_delete(e_, d_, 0, 0, &shelved));
  // The call returns the place in the shelved list, counted from 0. The token calls address the
  // same token as 32 plus that place, here 32.
  EXPECT_EQ(0u, shelved);
  EXPECT_EQ(positions - 1, p->rules[0].position_count);
  for (uint32_t i = 0; i < p->rules[0].condition_count; i++)
    EXPECT_STRNE("GIVEN NAME", p->rules[0].conditions[i].token);
  // A shelved index with permanent 0 changes nothing.
  EXPECT_EQ(VQ_E_RANGE, vq_match_defn_token_delete(e_, d_, 32, 0, &shelved));
  // For a shelved token the lookup by index and the lookup by key must both accept 32 and give the
  // same name.
  char a[VQ_SHORT_TEXT_SIZE] = "", b[VQ_SHORT_TEXT_SIZE] = "";
  ASSERT_EQ(0, vq_match_defn_token_name_get(e_, d_, 32, a));
  ASSERT_EQ(0, vq_match_defn_token_name_get_by_key(e_, d_, 32, b));
  EXPECT_STREQ("GIVEN NAME", a);
  EXPECT_STREQ(a, b);
  // Adding it again brings it back at the end with its settings, and
  // every rule gets an empty entry for it.
  uint32_t t = VQ_DEFN_NONE;
  // Set again by hand so that the 0 after the add shows that adding a token clears it.
  dpart()->configured = 1;
  ASSERT_EQ(0, vq_match_defn_token_add(e_, d_, "GIVEN NAME", &t));
  // "Full" has two tokens. With one shelved, the other sits at index 0, so the returning token
  // lands at 1 although it was at 0 before.
  EXPECT_EQ(1u, t);
  EXPECT_EQ(0u, dpart()->configured);
  EXPECT_EQ(positions, p->rules[0].position_count);
  // Starting from "x" makes the empty result meaningful: the getter found the position and wrote
  // an empty token, where an untouched buffer would still hold "x".
  char token[VQ_SHORT_TEXT_SIZE] = "x";
  ASSERT_EQ(0, vq_match_defn_token_combination_rule_position_get(e_, d_, 0, "GIVEN NAME", token));
  EXPECT_STREQ("", token);
  uint32_t cats = 0;
  ASSERT_EQ(0, vq_match_defn_token_default_category_count_get(e_, d_, 1, &cats));
  EXPECT_EQ(2u, cats) << "the settings came back with the token";
}

TEST_F(Edit, NamingATokenThatHadNoNameGivesEveryRuleItsPosition) {
  // With the rule that "Full" already has, this makes two, so the loop below can show that the
  // position reaches more than the first rule.
  uint32_t r = VQ_DEFN_NONE;
  ASSERT_EQ(0, vq_match_defn_token_combination_rule_add(e_, d_, &r));
  ASSERT_EQ(2u, dpart()->rule_count);
  // A token read without a name has no position in any rule.
  vq_defn* d = named(e_, VQ_DEFN_MATCH, "Full");
  // The internal append adds the token to the list without touching the rules, unlike
  // vq_match_defn_token_add. That is how a token without a name and without positions is set up
  // here.
  ASSERT_EQ(0, vqi_defn_token_append(e_, d, "", nullptr));
  uint32_t t = d->tokens.count - 1;
  // The counts are taken after the append and before the naming, so the difference of one below
  // comes from the naming alone.
  uint32_t before[2] = {dpart()->rules[0].position_count, dpart()->rules[1].position_count};
  ASSERT_EQ(0, vq_match_defn_token_name_set(e_, d_, t, "MIDDLE NAME")) << vqtest::error_texts(e_);
  for (uint32_t i = 0; i < 2; i++) {
    const vq_match_combination_rule& rule = dpart()->rules[i];
    ASSERT_EQ(before[i] + 1, rule.position_count) << "rule " << i;
    // Counting the matches catches a position added twice. The check after the loop then fixes its
    // place at the end, in step with the token's place in the list.
    uint32_t named_it = 0;
    for (uint32_t k = 0; k < rule.position_count; k++)
      named_it += strcmp(rule.positions[k].position, "MIDDLE NAME") == 0;
    EXPECT_EQ(1u, named_it) << "rule " << i;
    EXPECT_STREQ("MIDDLE NAME", rule.positions[rule.position_count - 1].position);
    char token[VQ_SHORT_TEXT_SIZE] = "x";
    ASSERT_EQ(0, vq_match_defn_token_combination_rule_position_get(e_, d_, i, "MIDDLE NAME", token));
    EXPECT_STREQ("", token);
  }
  // The naming writes to the definition and its rules; the depth must be back at 0 once the calls
  // have returned.
  EXPECT_EQ(0u, e_->write_depth);
}

// The code length follows the largest stop over the tables of both tokens but does not fall below
// 15. With all stops at 10 it is 15, and with one stop of 40 it is 40. After token 0 gets a stop
// of 20 and the 40 is cut to 12, it is 20. The length can therefore shrink, which a maximum that
// is only ever raised would miss.
TEST_F(Edit, SensitivityTableDrivesTheCodeLength) {
  for (uint32_t t = 0; t < 2; t++)
    for (uint32_t s = 0; s < VQ_NUM_SENS_VALUES; s++)
      ASSERT_EQ(0, vq_match_defn_token_sensitivity_info_set(e_, d_, t, s, 1, 10));
  EXPECT_EQ(15u, dpart()->code_length);
  ASSERT_EQ(0, vq_match_defn_token_sensitivity_info_set(e_, d_, 1, 3, 5, 40));
  EXPECT_EQ(40u, dpart()->code_length);
  ASSERT_EQ(0, vq_match_defn_token_sensitivity_info_set(e_, d_, 0, 2, 5, 20));
  ASSERT_EQ(0, vq_match_defn_token_sensitivity_info_set(e_, d_, 1, 3, 5, 12));
  EXPECT_EQ(20u, dpart()->code_length);
  // Index 10 is one past the last sensitivity. The stop of 99 would show up in the code length if
  // the call stored anything before refusing, so the length must still be 20.
  EXPECT_EQ(VQ_E_RANGE, vq_match_defn_token_sensitivity_info_set(e_, d_, 1, 10, 5, 99));
  EXPECT_EQ(20u, dpart()->code_length);
  uint32_t sense = 0, start = 0, stop = 0;
  // Index 9 is the last valid entry and stands for sensitivity 50. The same call with 10 is
  // refused.
  ASSERT_EQ(0, vq_match_defn_token_sensitivity_info_get(e_, d_, 0, 9, &sense, &start, &stop));
  EXPECT_EQ(50u, sense);
  EXPECT_EQ(VQ_E_RANGE, vq_match_defn_token_sensitivity_info_get(e_, d_, 0, 10, &sense, &start, &stop));
  EXPECT_EQ(0u, e_->write_depth);
}

TEST_F(Edit, CategoryUppercasingAndDefaultCategories) {
  uint32_t upper = 0;
  // Token 7 does not exist, yet the getter still writes its default of 1 over the 0 given. Callers
  // that ignore the return code see uppercasing switched on.
  EXPECT_EQ(VQ_E_RANGE, vq_match_defn_token_cat_automatic_uppercasing_get(e_, d_, 7, &upper));
  EXPECT_EQ(1u, upper);
  set_version("7.0");
  // Both flags are set first because the setter has to clear two of them: the definition's and
  // that of the token it changes.
  dpart()->configured = 1;
  tpart(1)->configured = 1;
  ASSERT_EQ(0, vq_match_defn_token_cat_automatic_uppercasing_set(e_, d_, 1, 0));
  EXPECT_EQ("9.0", version());
  EXPECT_EQ(0u, dpart()->configured);
  EXPECT_EQ(0u, tpart(1)->configured);

  uint32_t at = 0;
  // A new entry starts with an empty abbreviation and a likelihood of 50, and its index comes back
  // in at. The calls below use that index because the token may already have default categories.
  ASSERT_EQ(0, vq_match_defn_token_default_category_add(e_, d_, 1, &at));
  char abbrev[128] = "x";
  uint32_t like = 0;
  ASSERT_EQ(0, vq_match_defn_token_default_category_info_get(e_, d_, 1, at, abbrev, &like));
  EXPECT_STREQ("", abbrev);
  EXPECT_EQ(50u, like);
  ASSERT_EQ(0, vq_match_defn_token_default_category_info_set(e_, d_, 1, at, "sur", 70));
  ASSERT_EQ(0, vq_match_defn_token_default_category_info_get(e_, d_, 1, at, abbrev, &like));
  // The abbreviation reads back in upper case although automatic uppercasing was switched off for
  // this same token above, so that switch does not govern default categories.
  EXPECT_STREQ("SUR", abbrev);
  EXPECT_EQ(70u, like);
  // One past the entry just added is the count, the first index that must be refused.
  EXPECT_EQ(VQ_E_RANGE, vq_match_defn_token_default_category_delete(e_, d_, 1, at + 1));
  ASSERT_EQ(0, vq_match_defn_token_default_category_delete(e_, d_, 1, at));
  ASSERT_EQ(0, vq_match_defn_token_default_categories_delete_all(e_, d_, 0));
  uint32_t count = 9;
  ASSERT_EQ(0, vq_match_defn_token_default_category_count_get(e_, d_, 0, &count));
  EXPECT_EQ(0u, count);
  EXPECT_EQ(0u, e_->write_depth);
}

TEST_F(Edit, RulesPositionsAndConditions) {
  dpart()->configured = 1;
  uint32_t r = VQ_DEFN_NONE;
  ASSERT_EQ(0, vq_match_defn_token_combination_rule_add(e_, d_, &r));
  EXPECT_EQ(1u, r);
  // The reference is read only until the next edit. Later checks fetch the rule again through
  // dpart(), so they do not depend on the rules array staying where it is.
  const vq_match_combination_rule& rule = dpart()->rules[r];
  // A new rule gets a position for each active token in token order, with an empty token. It
  // starts in use, with weight 100 and sensitivities from 50 to 100.
  ASSERT_EQ(2u, rule.position_count);
  EXPECT_STREQ("GIVEN NAME", rule.positions[0].position);
  EXPECT_STREQ("", rule.positions[0].token);
  EXPECT_EQ(50u, rule.sens_low);
  EXPECT_EQ(100u, rule.sens_high);
  EXPECT_EQ(100.0, rule.weight);
  EXPECT_EQ(1u, rule.used);

  ASSERT_EQ(0, vq_match_defn_token_combination_rule_position_set(e_, d_, r, "GIVEN NAME", "FAMILY NAME"));
  char token[VQ_SHORT_TEXT_SIZE] = "";
  ASSERT_EQ(0, vq_match_defn_token_combination_rule_position_get(e_, d_, r, "GIVEN NAME", token));
  EXPECT_STREQ("FAMILY NAME", token);
  // An unknown position name is an argument error, whereas a rule index past the end is a range
  // error in the getter. The position setter answers 0 for rule index 2, which is one past the two
  // rules, so its return code does not report such an index.
  EXPECT_EQ(VQ_E_ARG, vq_match_defn_token_combination_rule_position_get(e_, d_, r, "NOPE", token));
  EXPECT_EQ(0, vq_match_defn_token_combination_rule_position_set(e_, d_, 2, "GIVEN NAME", "X"));
  EXPECT_EQ(VQ_E_RANGE, vq_match_defn_token_combination_rule_position_get(e_, d_, 2, "GIVEN NAME", token));

  // A category longer than the store takes is cut and not refused: of 300 bytes, 256 are kept, and
  // the add still returns 0.
  std::string cat(300, 'C');
  uint32_t c = 9;
  ASSERT_EQ(0, vq_match_defn_token_combination_rule_condition_add(e_, d_, r, "FAMILY NAME", cat.c_str(), 60, 1, &c));
  EXPECT_EQ(0u, c);
  EXPECT_EQ(256u, strlen(dpart()->rules[r].conditions[0].category));
  char cat_out[VQ_SHORT_TEXT_SIZE] = "";
  uint32_t like = 0, negate = 0;
  ASSERT_EQ(0, vq_match_defn_token_combination_rule_condition_get(e_, d_, r, 0, token, cat_out, &like, &negate));
  EXPECT_STREQ("FAMILY NAME", token);
  EXPECT_EQ(60u, like);
  EXPECT_EQ(1u, negate);
  EXPECT_EQ(VQ_E_RANGE, vq_match_defn_token_combination_rule_condition_get(e_, d_, r, 1, token, cat_out, &like, &negate));

  ASSERT_EQ(0, vq_match_defn_token_combination_rule_weight_set(e_, d_, r, 37.5));
  double wt = 0;
  ASSERT_EQ(0, vq_match_defn_token_combination_rule_weight_get(e_, d_, r, &wt));
  EXPECT_EQ(37.5, wt);
  // Bad rule indexes of these calls carry their own message.
  uint32_t lo = 0, hi = 0;
  EXPECT_EQ(VQ_E_RANGE, vq_match_defn_token_combination_rule_sensitivities_get(e_, d_, 9, &lo, &hi));
  EXPECT_NE(std::string::npos, vqtest::last_error(e_).text.find("combination rule 9")) << vqtest::last_error(e_).text;
  EXPECT_EQ(VQ_E_RANGE, vq_match_defn_token_combination_rule_used_set(e_, d_, 9, 0));
  EXPECT_NE(std::string::npos, vqtest::last_error(e_).text.find("combination rule 9")) << vqtest::last_error(e_).text;

  // The version starts at 9.0, so the unchanged value shows that the default rule weight asks for
  // nothing higher.
  set_version("9.0");
  ASSERT_EQ(0, vq_match_defn_token_combination_default_rule_weight_set(e_, d_, 42));
  EXPECT_EQ("9.0", version());
  // A token added after the rule has an empty entry in it.
  uint32_t t = 0;
  ASSERT_EQ(0, vq_match_defn_token_add(e_, d_, "MIDDLE NAME", &t));
  // Adding the token has just cleared the flag. It is set again here so that the 1 at the end
  // speaks for the rule calls that follow.
  dpart()->configured = 1;
  ASSERT_EQ(0, vq_match_defn_token_combination_rule_position_get(e_, d_, r, "MIDDLE NAME", token));
  EXPECT_STREQ("", token);
  ASSERT_EQ(0, vq_match_defn_token_combination_rules_delete_all(e_, d_));
  uint32_t rules = 9;
  ASSERT_EQ(0, vq_match_defn_token_combination_rule_count_get(e_, d_, &rules));
  EXPECT_EQ(0u, rules);
  EXPECT_EQ(1u, dpart()->configured) << "rule edits leave configuration alone";
  EXPECT_EQ(0u, e_->write_depth);
}

TEST_F(Edit, RunTimeHandleMayOnlyUseTheRuleUseAndWeightSetters) {
  uint32_t d = find(h_, VQ_DEFN_MATCH, "Full");
  // The run-time handle has its own record of "Full", so the part, the version and the index are
  // all taken from h_ and not from the edit handle's helpers.
  vq_match_defn_part* p = vqi_match_defn_part_of(named(h_, VQ_DEFN_MATCH, "Full"));
  snprintf(named(h_, VQ_DEFN_MATCH, "Full")->version, VQ_DEFN_VERSION_BUFFER, "7.0");
  // This setter is let through on a run-time handle and still raises the version, from 7.0 to 9.1.
  // The calls further down are refused with the run-time handle code.
  ASSERT_EQ(0, vq_match_defn_token_combination_rule_used_set(h_, d, 0, 1));
  EXPECT_STREQ("9.1", named(h_, VQ_DEFN_MATCH, "Full")->version);
  EXPECT_EQ(1u, p->rules[0].used);
  EXPECT_EQ(VQ_E_RUNTIME_HANDLE, vq_match_defn_token_combination_rule_sensitivities_set(h_, d, 0, 1, 2));
  uint32_t t = 0;
  EXPECT_EQ(VQ_E_RUNTIME_HANDLE, vq_match_defn_token_add(h_, d, "MIDDLE NAME", &t));
  EXPECT_EQ(VQ_E_RUNTIME_HANDLE, vq_match_defn_token_sensitivity_info_set(h_, d, 0, 0, 1, 2));
  EXPECT_EQ(VQ_E_RUNTIME_HANDLE, vq_match_defn_sort_words_flag_set(h_, d, 0, 1));
}

TEST_F(Edit, ThirtyThirdActiveTokenIsRefusedBeforeAnyChange) {
  vq_defn* d = named(e_, VQ_DEFN_MATCH, "Full");
  // Shelve one so that bringing it back is refused too.
  uint32_t shelved = 0;
  ASSERT_EQ(0, vq_match_defn_token_delete(e_, d_, 0, 0, &shelved));
  // The internal append is used to fill the list to the limit, since it neither looks for repeated
  // names nor adds positions to the rules. The position count taken afterwards is thus the one the
  // refused adds must leave alone.
  while (d->tokens.count < VQ_MATCH_ACTIVE_TOKEN_MAX)
    ASSERT_EQ(0, vqi_defn_token_append(e_, d, "MIDDLE NAME", nullptr));
  uint32_t rules_positions = dpart()->rules[0].position_count;
  uint32_t t = 7;
  // The two names take the two ways of adding: "MIDDLE NAME" would be a new token, "GIVEN NAME"
  // would come back from the shelf. Both must be refused, with the index set to none and a message
  // that names the definition and the limit.
  for (const char* name : {"MIDDLE NAME", "GIVEN NAME"}) {
    EXPECT_EQ(VQ_E_CONTENT, vq_match_defn_token_add(e_, d_, name, &t)) << name;
    EXPECT_EQ(VQ_DEFN_NONE, t);
    std::string text = vqtest::last_error(e_).text;
    EXPECT_NE(std::string::npos, text.find("\"Full\"")) << text;
    EXPECT_NE(std::string::npos, text.find("32")) << text;
  }
  EXPECT_EQ(VQ_MATCH_ACTIVE_TOKEN_MAX, d->tokens.count);
  // The refused add must not have taken the token off the shelf before it noticed that the active
  // list was full.
  EXPECT_EQ(1u, d->shelved_tokens.count);
  EXPECT_EQ(rules_positions, dpart()->rules[0].position_count);
}

TEST_F(Edit, UnlockOfAnotherHandlesLockLeavesARecord) {
  vq_lock* mine = nullptr;
  ASSERT_EQ(0, vq_match_defn_lock(e_, d_, &mine));
  ASSERT_NE(nullptr, mine);
  vqtest::Session other_s;
  vq_session* other = edit(other_s);
  int rc = vq_mrl_locale_load(other, kL1, VQ_LOCALE_LOAD_ALL);
  ASSERT_TRUE(rc == 0 || rc == VQ_W_PARTLY_LOADED);
  uint32_t d = find(other, VQ_DEFN_MATCH, "Full");
  uint32_t locked = 0;
  ASSERT_EQ(0, vq_match_defn_is_locked(other, d, &locked));
  EXPECT_EQ(1u, locked);
  // Unlocking through the wrong handle returns 0, so the return code does not tell the caller that
  // the lock is still there. The trace is an error record on that handle, and the lock object
  // stays usable by its owner.
  EXPECT_EQ(0, vq_match_defn_unlock(other, &mine));
  EXPECT_GT(vqtest::error_count(other), 0u);
  ASSERT_EQ(0, vq_match_defn_is_locked(other, d, &locked));
  EXPECT_EQ(1u, locked) << "the owner's lock stays";
  EXPECT_EQ(0, vq_match_defn_unlock(e_, &mine));
  EXPECT_EQ(0u, vqtest::error_count(e_));
  ASSERT_EQ(0, vq_match_defn_is_locked(other, d, &locked));
  EXPECT_EQ(0u, locked);
  // Unlocking and freeing are two steps: the unlock ends the lock on the definition, and the lock
  // object is then freed through the handle that took it.
  vq_lock_free(e_, mine);
}

TEST_F(Edit, CallsNestedTooDeepNeverReachTheBackEnd) {
  uint32_t saved = e_->depth;
  // The depth is set by hand to the limit, so the very next call is one too deep. The old value
  // goes back before the rule is checked, as the handle is still needed afterwards.
  e_->depth = 256;
  EXPECT_EQ(VQ_E_DEPTH, vq_match_defn_token_combination_rules_delete_all(e_, d_));
  e_->depth = saved;
  EXPECT_EQ(1u, dpart()->rule_count);
}

TEST_F(Edit, TokenizingDefinitionGainedOrLostEmptiesTheTokenLists) {
  uint32_t dt = VQ_DEFN_NONE, fresh = VQ_DEFN_NONE, t = 0;
  ASSERT_EQ(0, vq_match_defn_datatype_index_get(e_, d_, &dt));
  ASSERT_EQ(0, vq_match_defn_add(e_, "Fresh", &fresh));
  ASSERT_EQ(0, vq_match_defn_datatype_index_set(e_, fresh, dt));
  ASSERT_EQ(0, vq_match_defn_token_add(e_, fresh, "GIVEN NAME", &t));
  ASSERT_EQ(0, vq_match_defn_token_add(e_, fresh, "FAMILY NAME", &t));
  uint32_t shelved = 0;
  // One token active and one shelved, so that the next call has something to empty in both lists.
  ASSERT_EQ(0, vq_match_defn_token_delete(e_, fresh, 0, 0, &shelved));
  // The lists are emptied when a tokenizing definition appears or goes away: none to 0 empties
  // them, 0 to 1 keeps the token, and 1 to none empties them again.
  ASSERT_EQ(0, vq_match_defn_tokenize_defn_index_set(e_, fresh, 0, 0));
  vq_defn* d = nullptr;
  ASSERT_EQ(0, vqi_defn_get(e_, VQ_DEFN_MATCH, fresh, &d));
  EXPECT_EQ(0u, d->tokens.count);
  EXPECT_EQ(0u, d->shelved_tokens.count);
  ASSERT_EQ(0, vq_match_defn_token_add(e_, fresh, "GIVEN NAME", &t));
  ASSERT_EQ(0, vq_match_defn_tokenize_defn_index_set(e_, fresh, 0, 1));
  EXPECT_EQ(1u, d->tokens.count) << "one parse definition for another keeps the tokens";
  ASSERT_EQ(0, vq_match_defn_tokenize_defn_index_set(e_, fresh, 0, VQ_DEFN_NONE));
  EXPECT_EQ(0u, d->tokens.count);
}

TEST_F(Edit, BuiltThroughTheCallsSavesAndReadsBackTheSame) {
  uint32_t dt = VQ_DEFN_NONE, d = VQ_DEFN_NONE, t = 0;
  ASSERT_EQ(0, vq_match_defn_datatype_index_get(e_, d_, &dt));
  ASSERT_EQ(0, vq_match_defn_add(e_, "Built", &d));
  ASSERT_EQ(0, vq_match_defn_datatype_index_set(e_, d, dt));
  for (const char* name : {"GIVEN NAME", "FAMILY NAME"}) {
    ASSERT_EQ(0, vq_match_defn_token_add(e_, d, name, &t));
    for (uint32_t s = 0; s < VQ_NUM_SENS_VALUES; s++)
      ASSERT_EQ(0, vq_match_defn_token_sensitivity_info_set(e_, d, t, s, 1 + 8 * t, 8 + 8 * t + s));
  }
  // A fatal failure inside a helper returns only from the helper. The wrapper ends the test as
  // well, so a half-built definition is not saved.
  ASSERT_NO_FATAL_FAILURE(add_swap_rule(e_, d, 49, 0, 60, 90, 37.5, 80));
  ASSERT_EQ(0, vq_match_defn_final_score_threshold_set(e_, d, 0.75));
  ASSERT_EQ(0, vq_match_defn_weight_score_by_sensitivity_set(e_, d, 1));
  ASSERT_EQ(0, vq_match_defn_sort_words_flag_set(e_, d, 1, 1));
  vq_lock* lock = nullptr;
  // Saving hands back a lock on the definition, which is released and freed here before a second
  // session opens the same locale.
  ASSERT_EQ(0, vq_match_defn_save(e_, d, &lock)) << vqtest::error_texts(e_);
  EXPECT_EQ(0, vq_match_defn_unlock(e_, &lock));
  vq_lock_free(e_, lock);

  // A new session has to load the definition from the knowledge base, so the comparison is between
  // what was built in memory and what was written out.
  vqtest::Session again_s;
  vq_session* again = edit(again_s);
  int rc = vq_mrl_locale_load(again, kL1, VQ_LOCALE_LOAD_ALL);
  ASSERT_TRUE(rc == 0 || rc == VQ_W_PARTLY_LOADED) << vqtest::error_texts(again);
  vq_defn* built = named(e_, VQ_DEFN_MATCH, "Built");
  vq_defn* read = named(again, VQ_DEFN_MATCH, "Built");
  ASSERT_NE(nullptr, read);
  uint32_t level = 0;
  // The return code only says that the comparison ran. Whether the two parts are equal is told by
  // level, where 0 means no difference.
  EXPECT_EQ(0, vqi_match_defn_part_compare(e_, again, built, read, nullptr, 0, &level));
  EXPECT_EQ(0u, level);
  ASSERT_EQ(2u, read->tokens.count);
  for (uint32_t i = 0; i < 2; i++) {
    EXPECT_EQ(0, vqi_match_defn_token_compare(e_, again, &built->tokens.items[i],
                                              &read->tokens.items[i], nullptr, 0, &level));
    EXPECT_EQ(0u, level) << "token " << i;
  }
  const vq_match_defn_part* p = vqi_match_defn_part_of(read);
  ASSERT_EQ(1u, p->rule_count);
  EXPECT_EQ(37.5, p->rules[0].weight);
  EXPECT_STREQ("FAMILY NAME", p->rules[0].positions[0].token);
  EXPECT_EQ(25u, p->code_length);
}

TEST_F(Edit, LookupNamesAndANeverSavedDefinition) {
  uint32_t count = 9;
  // An edit handle refuses the plain count and sets it to 0. The count by locale is the one that
  // works here.
  EXPECT_EQ(VQ_E_EDIT_HANDLE, vq_match_defn_count_get(e_, &count));
  EXPECT_EQ(0u, count);
  ASSERT_EQ(0, vq_match_defn_count_get_by_locale(e_, kL1, &count));
  uint32_t before = count;
  EXPECT_GT(before, 0u);
  uint32_t index = 0;
  EXPECT_EQ(VQ_E_ARG, vq_match_defn_add(e_, "", &index));
  EXPECT_EQ(VQ_DEFN_NONE, index);
  // "full" clashes with "Full", so names are compared without regard to case. The refused adds set
  // the index to none and leave the count as it was.
  EXPECT_EQ(-807, vq_match_defn_add(e_, "full", &index));
  EXPECT_EQ(VQ_DEFN_NONE, index);
  ASSERT_EQ(0, vq_match_defn_count_get_by_locale(e_, kL1, &count));
  EXPECT_EQ(before, count);
  const struct {
    std::string name;
    // The limit is 80 characters: 80 pass and 81 are too many. A name of blanks alone has a code
    // of its own.
    int rc;
  } checks[] = {{std::string(81, 'a'), -805}, {std::string(80, 'a'), 0}, {"   ", -806}};
  for (const auto& c : checks) EXPECT_EQ(c.rc, vq_match_defn_name_check(e_, c.name.c_str())) << c.name;

  uint32_t fresh = 0;
  ASSERT_EQ(0, vq_match_defn_add(e_, "Fresh", &fresh));
  // With the surface flag off, the plain name lookup refuses the definition while the _ex form
  // still gives its name.
  ASSERT_EQ(0, vq_match_defn_surface_flag_set(e_, fresh, 0));
  char name[VQ_SHORT_TEXT_SIZE] = "";
  EXPECT_EQ(-701, vq_match_defn_name_get_by_index(e_, fresh, name));
  ASSERT_EQ(0, vq_match_defn_name_get_by_index_ex(e_, fresh, name));
  EXPECT_STREQ("Fresh", name);
  vq_lock* lock = nullptr;
  // Locking a definition that was never saved succeeds without making a lock, so a caller must be
  // ready for a null lock after a 0.
  EXPECT_EQ(0, vq_match_defn_lock(e_, fresh, &lock));
  EXPECT_EQ(nullptr, lock);
  uint32_t on_disk = 9;
  // The threshold is changed before the reload so that a reload which reset the definition in
  // memory would be noticed.
  ASSERT_EQ(0, vq_match_defn_final_score_threshold_set(e_, fresh, 0.5));
  EXPECT_EQ(0, vq_match_defn_reload(e_, fresh, &on_disk));
  EXPECT_EQ(0u, on_disk);
  double t = 0;
  ASSERT_EQ(0, vq_match_defn_final_score_threshold_get(e_, fresh, &t));
  EXPECT_EQ(0.5, t) << "nothing on disk to reload from";
}

}  // namespace
}  // namespace mtest
