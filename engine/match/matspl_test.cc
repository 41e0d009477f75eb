// Speller settings of match tokens: the "Speller" section read and
// written, and the nineteen speller calls with their frame, their
// version raise and the configured flags they clear.
#include <gtest/gtest.h>

#include <string>

#include "match_fixture.h"

namespace mtest {
namespace {

// Reads, writes and edits the speller settings that hang off a match token. The section builders
// make XML text that goes through the token read, while the edit tests go through the public calls
// on a separate edit handle and then look at the record or at its written form. Token 0 of "Full"
// starts without a speller and token 1 has one, so the tests pick the token by the state they
// need. The shared handle h_ refuses the setters, which is why changes go through editor() or
// straight into the record.
class Speller : public MatchKb {
 protected:
  // An edit handle with L1 loaded and current.
  vq_session* editor() {
    // The handle is opened through the member session edit_, so it stays usable for the rest of
    // the test and no test closes it.
    vq_session* e = edit(edit_);
    int rc = vq_mrl_locale_load(e, kL1, VQ_LOCALE_LOAD_ALL);
    // A partly loaded locale is accepted as well as a full one. This is EXPECT and not ASSERT
    // because a fatal assertion can't be used in a function that returns a value.
    EXPECT_TRUE(rc == 0 || rc == VQ_W_PARTLY_LOADED) << rc << " " << vqtest::error_texts(e);
    return e;
  }
  // The properties come before the nested presets inside the section. With no presets given, the
  // read has just the properties to go on.
  static std::string speller(const std::string& props, const std::string& presets = "") {
    return "<include name=\"Speller\"><file type=\"Speller\" version=\"9.1\">" + props + presets +
           "</file></include>";
  }
  // Builds one preset whose phase table has two columns. Every other phase field is missing from
  // the table, so the read has to fill those from defaults.
  static std::string preset(const std::string& props, int phases, const char* threshold) {
    std::string out = "<include name=\"Preset\"><file type=\"Preset\" version=\"9.1\">" + props +
                      "<data length=\"" + std::to_string(phases) +
                      "\"><layout width=\"2\"><column type=\"int\">Do Insertion</column><column "
                      "type=\"string\">Threshold</column></layout>";
    // Writes as many equal records as the data length announces. "Do Insertion" is 2 on purpose, a
    // value that is neither 0 nor 1.
    for (int i = 0; i < phases; i++)
      out += std::string("<record key=\"\"><field column=\"Do Insertion\">2</field><field "
                         "column=\"Threshold\">") + threshold + "</field></record>";
    return out + "</data></file></include>";
  }
  vqtest::Session edit_;
};

TEST_F(Speller, UsedOnGivesTheDefaults) {
  vq_session* e = editor();
  uint32_t d = find(e, VQ_DEFN_MATCH, "Full");
  ASSERT_NE(kNone, d);
  // Starts at 9, neither of the two expected answers, so a getter that writes nothing would show.
  uint32_t used = 9;
  ASSERT_EQ(0, vq_match_defn_token_speller_used_get(e, d, 0, &used));
  EXPECT_EQ(0u, used);
  uint32_t level = 0;
  // The refused call still writes its output: level goes in as 0 and comes out as 3. A caller has
  // to look at the return code before using the level.
  EXPECT_EQ(VQ_E_STATE, vq_match_defn_token_speller_selected_preset_level_get(e, d, 0, &level));
  EXPECT_EQ(3u, level) << "the first value stays";
  // Switching the speller on creates the settings with their defaults, which the rest of the test
  // reads back. The getter refused above now succeeds.
  ASSERT_EQ(0, vq_match_defn_token_speller_used_set(e, d, 0, 1));
  ASSERT_EQ(0, vq_match_defn_token_speller_used_get(e, d, 0, &used));
  EXPECT_EQ(1u, used);
  ASSERT_EQ(0, vq_match_defn_token_speller_selected_preset_level_get(e, d, 0, &level));
  EXPECT_EQ((uint32_t)VQ_SPELLER_MEDIUM, level);
  vq_speller_preset_params* p = nullptr;
  // Created with no phases; the get below makes it hold the one phase of the preset. The same
  // record is then filled again for two other levels.
  ASSERT_EQ(0, vq_match_defn_token_speller_preset_params_create(e, 0, &p));
  ASSERT_EQ(0, vq_match_defn_token_speller_preset_params_get(e, d, 0, VQ_SPELLER_MEDIUM, p));
  EXPECT_EQ(1u, p->defined);
  ASSERT_EQ(1u, p->phase_count);
  EXPECT_EQ(0.4, p->phases[0].threshold);
  EXPECT_EQ(3u, p->max_suggestions_total);
  EXPECT_EQ(60.0, p->unknown_word_score);
  // Reading a preset that is not defined succeeds and reports it through defined, so the return
  // code alone does not tell whether the preset exists.
  ASSERT_EQ(0, vq_match_defn_token_speller_preset_params_get(e, d, 0, VQ_SPELLER_CUSTOM, p));
  EXPECT_EQ(0u, p->defined);
  ASSERT_EQ(0, vq_match_defn_token_speller_preset_params_get(e, d, 0, VQ_SPELLER_HIGH, p));
  EXPECT_EQ(0.45, p->phases[0].threshold);
  EXPECT_EQ(1u, p->correct_words_with_digits);
  EXPECT_EQ(0, vq_match_defn_token_speller_preset_params_free(e, p));
  uint32_t value = 9;
  // Switching on through the call gives 1 here, while a section read from a file without this
  // property gives 0.
  ASSERT_EQ(0, vq_match_defn_token_speller_disable_rezizuz_get(e, d, 0, &value));
  EXPECT_EQ(1u, value);
  uint32_t low = 0, high = 0;
  ASSERT_EQ(0, vq_match_defn_token_speller_sens_range_get(e, d, 0, &low, &high));
  EXPECT_EQ(50u, low);
  EXPECT_EQ(100u, high);
  EXPECT_STREQ("9.1", named(e, VQ_DEFN_MATCH, "Full")->version);
  // Off again: no settings, so the settings' calls refuse.
  ASSERT_EQ(0, vq_match_defn_token_speller_used_set(e, d, 0, 0));
  // Switching off took the settings away, so the setter has nothing to change and returns a state
  // error instead of creating settings again.
  EXPECT_EQ(VQ_E_STATE, vq_match_defn_token_speller_case_insensitive_set(e, d, 0, 1));
  EXPECT_NE(std::string::npos, vqtest::error_texts(e).find("uses no speller"));
}

// Variants of the section, read straight through the token read.
TEST_F(Speller, SectionVariants) {
  // A section without this property is refused, so the reads that are meant to get past that check
  // include it.
  const std::string known = prop("Known Words Scheme", "family_names");
  const std::string sens = sens9(1, 4);
  // The same two records serve all four reads, with a drop after each one, the failed ones
  // included.
  vq_defn d;
  vq_defn_token t;
  EXPECT_EQ(0, read_token(speller(known) + sens, &d, &t));
  // The settings belong to the token, so this pointer is of no use after the drop and is fetched
  // again for the last read.
  const vq_match_speller_settings* s = vqi_match_token_part_of(&t)->speller_settings;
  ASSERT_NE(nullptr, s);
  EXPECT_EQ((uint32_t)VQ_SPELLER_CUSTOM, s->selected_level) << "no \"Use Preset\"";
  EXPECT_EQ(0u, s->disable_rezizuz) << "no \"Disable Rezizuz\"";
  EXPECT_EQ(0u, s->case_insensitive);
  drop(&d, &t);

  // Done before each read that is meant to fail, so the message searched for afterwards comes from
  // that read.
  vqi_defn_errors_put_back(h_, 0);
  // A preset level alone is not enough: the missing scheme is a content error, and the definition
  // ends up with valid at 0.
  EXPECT_EQ(VQ_E_CONTENT, read_token(speller(prop("Use Preset", "High")) + sens, &d, &t));
  EXPECT_NE(std::string::npos, vqtest::error_texts(h_).find("no known-words scheme"))
      << vqtest::error_texts(h_);
  EXPECT_EQ(0u, d.valid);
  drop(&d, &t);

  vqi_defn_errors_put_back(h_, 0);
  // A scheme that is named but can't be found gives a file error, unlike the content error for a
  // property that is missing.
  EXPECT_EQ(VQ_E_FILE, read_token(speller(known + prop("Phonetic Model Scheme", "nowhere")) + sens,
                                  &d, &t));
  EXPECT_NE(std::string::npos, vqtest::error_texts(h_).find("speller scheme \"nowhere\""))
      << vqtest::error_texts(h_);
  drop(&d, &t);

  // Unknown level names read as Custom; a later "Preset" of a level is
  // read over the earlier one.
  std::string presets =
      preset(prop("Name", "Low") + prop("Max Suggestions Total", "7") +
                 prop("Min Suggestion Score", "41.5"),
             2, "0.30") +
      preset(prop("Name", "Low") + prop("Max Suggestions Total", "9"), 1, "0.20") +
      preset(prop("Name", "Ultra"), 1, "0.50");
  // "Ultra" is unknown both as the selected level and as a preset name. Both fall to Custom, so
  // the third preset lands in the Custom slot with its threshold of 0.50.
  EXPECT_EQ(0, read_token(speller(known + prop("Use Preset", "Ultra"), presets) + sens, &d, &t));
  s = vqi_match_token_part_of(&t)->speller_settings;
  EXPECT_EQ((uint32_t)VQ_SPELLER_CUSTOM, s->selected_level);
  const vq_speller_preset_params& low = s->presets[VQ_SPELLER_LOW];
  // The first "Low" says 7 and the second says 9; the later value wins.
  EXPECT_EQ(9u, low.max_suggestions_total);
  EXPECT_EQ(41.5, low.min_suggestion_score) << "kept where the later one has none";
  // The phase table is replaced, not extended: two phases at 0.30 followed by one at 0.20 leave a
  // single phase at 0.20.
  ASSERT_EQ(1u, low.phase_count);
  EXPECT_EQ(0.2, low.phases[0].threshold);
  EXPECT_EQ(0u, low.phases[0].do_insertion) << "a switch is on only for 1";
  EXPECT_EQ(0.15, low.phases[0].delete_cost) << "the level's phase default";
  EXPECT_EQ(0u, low.correct_words_with_digits);
  EXPECT_EQ(1u, s->presets[VQ_SPELLER_CUSTOM].defined);
  EXPECT_EQ(0.5, s->presets[VQ_SPELLER_CUSTOM].phases[0].threshold);
  drop(&d, &t);
}

// Presets whose defined is 0 are left out of the written section, even the one that is selected.
TEST_F(Speller, CustomIsWrittenOnlyWhenDefined) {
  vq_defn* full = named(h_, VQ_DEFN_MATCH, "Full");
  // The record is changed directly because the setters refuse this handle.
  vq_match_speller_settings* s = tpart(full, 1)->speller_settings;
  s->selected_level = VQ_SPELLER_CUSTOM;
  s->presets[VQ_SPELLER_CUSTOM].defined = 0;
  s->presets[VQ_SPELLER_HIGH].defined = 0;
  vq_xml* doc = nullptr;
  ASSERT_EQ(0, vqi_xml_create(h_, "Token", "7.0", &doc));
  docs_.push_back(doc);
  ASSERT_EQ(0, vqi_match_speller_settings_write(h_, doc, s));
  const vq_xml* sp = vqi_xml_ref_doc_get(doc, "Speller");
  ASSERT_NE(nullptr, sp);
  // The selected level is still written by name although no Custom preset follows it.
  EXPECT_STREQ("Custom", vqi_xml_getprop(h_, sp, "Use Preset"));
  std::string names;
  // Gathers the preset names in the order they are written, passing over includes of other kinds.
  // High and Custom were switched off, which leaves Medium and then Low.
  for (int32_t i = 0; i < sp->include_count; i++)
    if (strcmp(sp->includes[i].name, "Preset") == 0)
      names += std::string(vqi_xml_getprop(h_, sp->includes[i].doc, "Name")) + " ";
  EXPECT_EQ("Medium Low ", names);
  EXPECT_STREQ("family_names", vqi_xml_getprop(h_, sp, "Known Words Scheme"));
  EXPECT_STREQ("60", vqi_xml_getprop(h_, sp, "Sens Range Lo"));
  // Index 1 is Low only because High was dropped above; Medium then takes index 0.
  const vq_xml* low = sp->includes[1].doc;
  // Scores and weights are written with two decimals, so 40.5 becomes "40.50", while the range
  // bound above is a plain whole number.
  EXPECT_STREQ("40.50", vqi_xml_getprop(h_, low, "Min Suggestion Score"));
  EXPECT_STREQ("2.25", vqi_xml_getprop(h_, low, "Frequency Weight"));
  EXPECT_STREQ("Yes", vqi_xml_getprop(h_, low, "Correct Words With Digits"));
  int32_t col = -1;
  // The column is looked up by its title, so the check does not depend on the order of the
  // columns.
  ASSERT_EQ(0, vqi_xml_col_index_get(low, "Identity Cost", &col));
  EXPECT_STREQ("-0.20", low->records[0].fields[col].text);
}

TEST_F(Speller, PresetsAndSchemesEdited) {
  vq_session* e = editor();
  uint32_t d = find(e, VQ_DEFN_MATCH, "Full");
  vq_speller_preset_params* p = nullptr;
  ASSERT_EQ(0, vq_match_defn_token_speller_preset_params_create(e, 2, &p));
  ASSERT_EQ(2u, p->phase_count);
  // A created record is already marked defined, so setting it without touching that field defines
  // the preset.
  EXPECT_EQ(1u, p->defined);
  // Changes the second phase and one total. Reading both back shows that the phase array is stored
  // together with the plain fields.
  p->phases[1].threshold = 0.35;
  p->max_suggestions_total = 6;
  ASSERT_EQ(0, vq_match_defn_token_speller_preset_params_set(e, d, 1, VQ_SPELLER_CUSTOM, p));
  vq_speller_preset_params* back = nullptr;
  // Starts with no phases, so the get has to bring it to the two that were stored.
  ASSERT_EQ(0, vq_match_defn_token_speller_preset_params_create(e, 0, &back));
  ASSERT_EQ(0, vq_match_defn_token_speller_preset_params_get(e, d, 1, VQ_SPELLER_CUSTOM, back));
  EXPECT_EQ(1u, back->defined);
  ASSERT_EQ(2u, back->phase_count);
  EXPECT_EQ(0.35, back->phases[1].threshold);
  EXPECT_EQ(6u, back->max_suggestions_total);
  // A record whose defined is 0 drops the preset from the next file.
  p->defined = 0;
  ASSERT_EQ(0, vq_match_defn_token_speller_preset_params_set(e, d, 1, VQ_SPELLER_LOW, p));
  // Taken from the record after the sets, so that what is written below includes the dropped Low
  // preset.
  vq_match_speller_settings* s = tpart(named(e, VQ_DEFN_MATCH, "Full"), 1)->speller_settings;
  vq_xml* doc = nullptr;
  ASSERT_EQ(0, vqi_xml_create(e, "Token", "7.0", &doc));
  ASSERT_EQ(0, vqi_match_speller_settings_write(e, doc, s));
  const vq_xml* sp = vqi_xml_ref_doc_get(doc, "Speller");
  int lows = 0;
  for (int32_t i = 0; i < sp->include_count; i++)
    if (strcmp(sp->includes[i].name, "Preset") == 0 &&
        strcmp(vqi_xml_getprop(e, sp->includes[i].doc, "Name"), "Low") == 0)
      lows++;
  EXPECT_EQ(0, lows);
  // This document was made on the edit handle and not handed to docs_, so it is freed here on that
  // same handle.
  vqx_xml_free(e, doc);
  // The levels run from 0 to 3, so 4 is the first value outside, and both preset calls and the
  // level setter refuse it.
  EXPECT_EQ(VQ_E_RANGE, vq_match_defn_token_speller_preset_params_get(e, d, 1, 4, back));
  EXPECT_EQ(VQ_E_RANGE, vq_match_defn_token_speller_preset_params_set(e, d, 1, 4, p));
  EXPECT_EQ(VQ_E_RANGE, vq_match_defn_token_speller_selected_preset_level_set(e, d, 1, 4));
  vq_match_defn_token_speller_preset_params_free(e, p);
  vq_match_defn_token_speller_preset_params_free(e, back);

  // The known-words scheme set twice to one name stays registered.
  auto stub_refs = [&](const char* name) {
    // Gives the scheme's reference count, or 9999 as a mark for a failed lookup.
    uint32_t index = kNone;
    if (vqi_library_index_get_by_name(e, VQ_LIB_SCHEME, name, &index) != 0) return 9999u;
    vq_library_stub* stub = nullptr;
    return vqi_library_get(e, VQ_LIB_SCHEME, index, &stub) == 0 ? stub->ref_count : 9999u;
  };
  uint32_t before = stub_refs("family_names");
  ASSERT_EQ(0, vq_match_defn_token_speller_known_words_scheme_set(e, d, 1, "family_names"));
  ASSERT_EQ(0, vq_match_defn_token_speller_known_words_scheme_set(e, d, 1, "family_names"));
  // Two sets to the same name must leave the count as it was. If each set took a reference without
  // giving back the old one, the count would be 2 higher.
  EXPECT_EQ(before, stub_refs("family_names"));
  // The name getters take no buffer length, so the caller has to bring a buffer large enough for
  // any name.
  char name[4100];
  ASSERT_EQ(0, vq_match_defn_token_speller_known_words_scheme_get(e, d, 1, name));
  EXPECT_STREQ("family_names", name);
  // An empty phonetic-model name clears it.
  ASSERT_EQ(0, vq_match_defn_token_speller_phonetic_model_scheme_set(e, d, 1, ""));
  ASSERT_EQ(0, vq_match_defn_token_speller_phonetic_model_scheme_get(e, d, 1, name));
  EXPECT_STREQ("", name);
  // The lookup of the new scheme fails and the old name stays in place, as the get below confirms.
  EXPECT_EQ(VQ_E_FILE, vq_match_defn_token_speller_known_words_scheme_set(e, d, 1, "nowhere"));
  ASSERT_EQ(0, vq_match_defn_token_speller_known_words_scheme_get(e, d, 1, name));
  EXPECT_STREQ("family_names", name) << "a failed set changes nothing";
}

// The frame of the calls, and which setters clear the configured flags.
TEST_F(Speller, FrameAndConfiguredFlags) {
  uint32_t d = find(h_, VQ_DEFN_MATCH, "Full");
  // The runtime handle can be read but not changed: the setters refuse it, while the getters below
  // get as far as checking their arguments.
  EXPECT_EQ(VQ_E_RUNTIME_HANDLE, vq_match_defn_token_speller_used_set(h_, d, 1, 1));
  EXPECT_EQ(VQ_E_RUNTIME_HANDLE, vq_match_defn_token_speller_case_insensitive_set(h_, d, 1, 1));
  EXPECT_EQ(VQ_E_ARG, vq_match_defn_token_speller_sens_range_get(h_, d, 1, nullptr, nullptr));
  EXPECT_EQ("'low' is null.", vqtest::last_error(h_).text);
  // With a real low the check goes on to high, which shows that the outputs are checked one by one
  // and that the message names the one that is null.
  uint32_t low = 0;
  EXPECT_EQ(VQ_E_ARG, vq_match_defn_token_speller_sens_range_get(h_, d, 1, &low, nullptr));
  EXPECT_EQ("'high' is null.", vqtest::last_error(h_).text);
  EXPECT_EQ(VQ_E_NULL_HANDLE, vq_match_defn_token_speller_used_get(nullptr, d, 1, &low));
  uint32_t value = 0;
  // Token 7 is past the end of the definition's tokens, which is a range error.
  EXPECT_EQ(VQ_E_RANGE, vq_match_defn_token_speller_used_get(h_, d, 7, &value));

  vq_session* e = editor();
  // Looked up again because an index belongs to the handle it came from.
  d = find(e, VQ_DEFN_MATCH, "Full");
  // One row per setter, each working on token 1. The lambdas capture nothing and so convert to
  // plain function pointers. Five rows clear the flags, while disable rezizuz and the sensitivity
  // range leave them set.
  struct Case {
    const char* call;
    int (*set)(vq_session*, uint32_t);
    bool clears;
  } cases[] = {
      {"case insensitive",
       [](vq_session* s, uint32_t i) { return vq_match_defn_token_speller_case_insensitive_set(s, i, 1, 0); },
       true},
      {"known words",
       [](vq_session* s, uint32_t i) {
         return vq_match_defn_token_speller_known_words_scheme_set(s, i, 1, "family_names");
       },
       true},
      {"phonetic model",
       [](vq_session* s, uint32_t i) {
         // This has to name a scheme that can be found, or the call would fail before it reaches
         // the flags.
         return vq_match_defn_token_speller_phonetic_model_scheme_set(s, i, 1, "phonetic_model");
       },
       true},
      {"level",
       [](vq_session* s, uint32_t i) {
         return vq_match_defn_token_speller_selected_preset_level_set(s, i, 1, 0);
       },
       true},
      {"used", [](vq_session* s, uint32_t i) { return vq_match_defn_token_speller_used_set(s, i, 1, 1); },
       true},
      {"disable rezizuz",
       [](vq_session* s, uint32_t i) { return vq_match_defn_token_speller_disable_rezizuz_set(s, i, 1, 1); },
       false},
      {"range",
       [](vq_session* s, uint32_t i) { return vq_match_defn_token_speller_sens_range_set(s, i, 1, 55, 90); },
       false},
  };
  for (const auto& c : cases) {
    vq_defn* rec = named(e, VQ_DEFN_MATCH, "Full");
    // Put back to 7.0 in every round, since the setter of the round before has already raised it
    // to 9.1.
    snprintf(rec->version, sizeof rec->version, "7.0");
    // The definition and the token have a flag each, and a clearing setter must reset both, so
    // both are set to 1 first.
    part(rec)->configured = 1;
    tpart(rec, 1)->configured = 1;
    ASSERT_EQ(0, c.set(e, d)) << c.call << " " << vqtest::error_texts(e);
    // Fetched again after the call, so the checks look at the record as the setter left it.
    rec = named(e, VQ_DEFN_MATCH, "Full");
    EXPECT_STREQ("9.1", rec->version) << c.call;
    EXPECT_EQ(c.clears ? 0u : 1u, part(rec)->configured) << c.call;
    EXPECT_EQ(c.clears ? 0u : 1u, tpart(rec, 1)->configured) << c.call;
  }
  vq_defn* rec = named(e, VQ_DEFN_MATCH, "Full");
  // 9.6 is above the 9.1 that the speller needs, so the set must leave it alone.
  snprintf(rec->version, sizeof rec->version, "9.6");
  ASSERT_EQ(0, vq_match_defn_token_speller_sens_range_set(e, d, 1, 60, 95));
  EXPECT_STREQ("9.6", named(e, VQ_DEFN_MATCH, "Full")->version) << "never lowered";
}

TEST_F(Speller, AllowedByTheLocaleEncoding) {
  uint32_t allowed = 9;
  ASSERT_EQ(0, vq_match_defn_speller_allowed_get(h_, 0, &allowed));
  EXPECT_EQ(1u, allowed);
  int rc = vq_mrl_locale_load(h_, kGB, VQ_LOCALE_LOAD_ALL);
  ASSERT_TRUE(rc == 0 || rc == VQ_W_PARTLY_LOADED) << vqtest::error_texts(h_);
  // The answer follows the current locale, so loading is not enough: with this one current it
  // changes from 1 to 0.
  ASSERT_EQ(0, vqi_locale_current_set(h_, kGB));
  ASSERT_EQ(0, vq_match_defn_speller_allowed_get(h_, 0, &allowed));
  EXPECT_EQ(0u, allowed);
}

}  // namespace
}  // namespace mtest
