// Parse optimisation parameters: the handle's defaults and user overrides
// through both public families, the checks with their messages, clones,
// the record's override switch, and its property and record file forms.
#include <gtest/gtest.h>

#include <string>

#include "vq_test_env.h"
#include "vqi_parse.h"
#include "vqi_xml.h"

using namespace vqtest;

namespace {

// Exercises three values, levels to score, resource limit and input length, which live in two
// places: on the session handle, as defaults plus optional user overrides, and in a
// vq_parse_opt_params record with its own override_on switch. A record with the switch off
// resolves to the handle's defaults. Within a test the calls build on each other, so an
// expectation often depends on what an earlier call stored or was refused. XML documents built
// along the way are released by the test that asked for them.
class ParseOpt : public HandleFixture {
 protected:
  // Wraps body in the envelope the reader expects and parses it from memory. The caller owns the
  // result and frees it with vqx_xml_free. A failed parse is recorded but does not stop the test.
  vq_xml* doc_of(const std::string& body) {
    std::string text = "<tmxml><file type=\"Zoridevoda\" version=\"7.0\">" + body +
                       "</file></tmxml>";
    vq_xml* doc = nullptr;
    EXPECT_EQ(0, vqi_xml_read_buffer(h_, "element", text.data(), text.size(), 0, &doc));
    return doc;
  }
};

}  // namespace

TEST_F(ParseOpt, NewHandleDefaultsAndNoOverrides) {
  // is_set starts at 9, a value no getter should report, so a later 0 proves that the call wrote
  // it.
  uint32_t value = 0, is_set = 9;
  EXPECT_EQ(0, vq_parse_opt_params_scoring_levels_default_get(h_, &value));
  EXPECT_EQ(6u, value);
  EXPECT_EQ(0, vq_parse_opt_params_resource_limit_default_get(h_, &value));
  EXPECT_EQ(2800u, value);
  EXPECT_EQ(0, vq_parse_opt_params_input_length_default_get(h_, &value));
  EXPECT_EQ(0u, value);
  value = 1234;
  EXPECT_EQ(0, vq_parse_opt_params_scoring_levels_override_get(h_, &is_set, &value));
  EXPECT_EQ(0u, is_set);
  EXPECT_EQ(1234u, value);  // left as it was
  EXPECT_EQ(0, vq_parse_opt_params_input_length_override_get(h_, &is_set, &value));
  EXPECT_EQ(0u, is_set);
  // The combined getter covers levels and limit; input length has only its own calls here.
  uint32_t levels = 0, limit = 0;
  EXPECT_EQ(0, vq_parse_optimization_params_default_get(h_, &levels, &limit));
  EXPECT_EQ(6u, levels);
  EXPECT_EQ(2800u, limit);
}

TEST_F(ParseOpt, ChecksRefuseBeforeChanging) {
  // Rows run in order on one handle, so accepted values accumulate: levels end at 10, limit at
  // 25000 and input length at 2. A null text marks a row whose message is not checked.
  struct {
    int (*set)(vq_session*, uint32_t);
    uint32_t value;
    int rc;
    const char* text;
  } cases[] = {
      {vq_parse_opt_params_scoring_levels_default_set, 4, -802, "4 are outside the range 5 to 10"},
      {vq_parse_opt_params_scoring_levels_default_set, 11, -802, "11"},
      {vq_parse_opt_params_scoring_levels_default_set, 5, 0, nullptr},
      {vq_parse_opt_params_scoring_levels_default_set, 10, 0, nullptr},
      {vq_parse_opt_params_resource_limit_default_set, 3000, -802, "3000"},
      {vq_parse_opt_params_resource_limit_default_set, 25000, 0, nullptr},
      {vq_parse_opt_params_input_length_default_set, 3, -802, "3"},
      {vq_parse_opt_params_input_length_default_set, 2, 0, nullptr},
      {vq_parse_opt_params_scoring_levels_override_set, 12, -802, "12"},
      {vq_parse_opt_params_resource_limit_override_set, 1, -802, "1"},
      {vq_parse_opt_params_input_length_override_set, 9, -802, "9"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.rc, c.set(h_, c.value)) << c.value;
    if (c.text) {
      EXPECT_NE(std::string::npos, last_error(h_).text.find(c.text)) << last_error(h_).text;
    }
  }
  // The refused override of 12 must not disturb the default of 10, and the refused limit override
  // of 1 must not leave its flag set.
  uint32_t value = 0, is_set = 0;
  EXPECT_EQ(0, vq_parse_opt_params_scoring_levels_default_get(h_, &value));
  EXPECT_EQ(10u, value);
  EXPECT_EQ(0, vq_parse_opt_params_resource_limit_override_get(h_, &is_set, &value));
  EXPECT_EQ(0u, is_set);
  // A rejected levels value leaves the limit unchanged.
  EXPECT_EQ(-802, vq_parse_optimization_params_default_set(h_, 4, 7000));
  EXPECT_EQ(0, vq_parse_opt_params_resource_limit_default_get(h_, &value));
  EXPECT_EQ(25000u, value);
  // The same limit passes once levels is in range, which shows that only the levels value 4 held
  // 7000 back.
  EXPECT_EQ(0, vq_parse_optimization_params_default_set(h_, 7, 7000));
  EXPECT_EQ(0, vq_parse_opt_params_resource_limit_default_get(h_, &value));
  EXPECT_EQ(7000u, value);
}

TEST_F(ParseOpt, UserOverridesAndClones) {
  // Each value follows its own flag. With the flag at 0 it is ignored, so even 99 levels, far
  // outside 5 to 10, gives no error.
  EXPECT_EQ(0, vq_parse_optimization_params_user_set(h_, 0, 99, 0, 99));  // nothing
  uint32_t ls = 9, l = 1, rs = 9, r = 1;
  EXPECT_EQ(0, vq_parse_optimization_params_user_get(h_, &ls, &l, &rs, &r));
  EXPECT_EQ(0u, ls);
  EXPECT_EQ(0u, rs);
  EXPECT_EQ(1u, l);
  // An error stops before the limit.
  EXPECT_EQ(-802, vq_parse_optimization_params_user_set(h_, 1, 3, 1, 2000));
  EXPECT_EQ(0, vq_parse_optimization_params_user_get(h_, &ls, &l, &rs, &r));
  EXPECT_EQ(0u, rs);
  EXPECT_EQ(0, vq_parse_optimization_params_user_set(h_, 1, 8, 1, 50000));
  // Input length is not part of the combined setter and needs this separate call.
  EXPECT_EQ(0, vq_parse_opt_params_input_length_override_set(h_, 1));
  EXPECT_EQ(0, vq_parse_optimization_params_user_get(h_, &ls, &l, &rs, &r));
  EXPECT_EQ(1u, ls);
  EXPECT_EQ(8u, l);
  EXPECT_EQ(1u, rs);
  EXPECT_EQ(50000u, r);

  // A clone starts with copies; they are independent afterwards.
  ASSERT_EQ(0, vq_parse_opt_params_scoring_levels_default_set(h_, 9));
  Session c;
  ASSERT_EQ(0, vq_clone(h_, c.out()));
  uint32_t value = 0, is_set = 0;
  EXPECT_EQ(0, vq_parse_opt_params_scoring_levels_default_get(c, &value));
  EXPECT_EQ(9u, value);
  EXPECT_EQ(0, vq_parse_opt_params_input_length_override_get(c, &is_set, &value));
  EXPECT_EQ(1u, is_set);
  EXPECT_EQ(1u, value);
  // From here the changes go to the clone, and h_ is read to show that it still has 9 levels and
  // its overrides.
  EXPECT_EQ(0, vq_parse_opt_params_override_remove_all(c));
  EXPECT_EQ(0, vq_parse_opt_params_scoring_levels_default_set(c, 5));
  EXPECT_EQ(0, vq_parse_opt_params_scoring_levels_default_get(h_, &value));
  EXPECT_EQ(9u, value);
  EXPECT_EQ(0, vq_parse_optimization_params_user_get(h_, &ls, &l, &rs, &r));
  EXPECT_EQ(1u, ls);

  // The two flags choose which overrides to drop: 1, 0 removes levels and keeps the limit, which
  // the single-value call then clears.
  EXPECT_EQ(0, vq_parse_optimization_params_user_remove(h_, 1, 0));
  EXPECT_EQ(0, vq_parse_optimization_params_user_get(h_, &ls, &l, &rs, &r));
  EXPECT_EQ(0u, ls);
  EXPECT_EQ(1u, rs);
  EXPECT_EQ(0, vq_parse_opt_params_resource_limit_override_remove(h_));
  EXPECT_EQ(0, vq_parse_opt_params_resource_limit_override_get(h_, &is_set, &value));
  EXPECT_EQ(0u, is_set);
}

TEST_F(ParseOpt, OverrideSwitchResolveAndCompare) {
  vq_parse_opt_params p;
  vqi_parse_opt_params_init(&p);
  ASSERT_EQ(0, vq_parse_opt_params_scoring_levels_default_set(h_, 8));
  EXPECT_EQ(8u, vqi_parse_opt_params_levels_to_score_get(h_, &p));  // override off: default
  // The 5 is planted to be overwritten: switching from off to on copies the handle's defaults over
  // the record's fields.
  p.levels_to_score = 5;
  EXPECT_EQ(0, vqi_parse_opt_params_override_set(h_, &p, 1));
  EXPECT_EQ(8u, p.levels_to_score);  // started from the defaults
  p.levels_to_score = 5;
  EXPECT_EQ(0, vqi_parse_opt_params_override_set(h_, &p, 1));
  EXPECT_EQ(5u, p.levels_to_score);  // already on: kept
  // Switching off clears only the switch; the stored 5 stays until the next switch-on replaces it
  // with 8.
  EXPECT_EQ(0, vqi_parse_opt_params_override_set(h_, &p, 0));
  EXPECT_EQ(5u, p.levels_to_score);
  EXPECT_EQ(0, vqi_parse_opt_params_override_set(h_, &p, 1));
  EXPECT_EQ(8u, p.levels_to_score);  // off and on again copies again
  // q differs from p only in the switch, and compare does not count that as a difference.
  vq_parse_opt_params q = p, out;
  q.override_on = 0;
  uint32_t differs = 9;
  EXPECT_EQ(0, vqi_parse_opt_params_compare(h_, &p, &q, &differs));
  EXPECT_EQ(0u, differs);
  // Compare looks at the stored fields, not the effective ones: q resolves to input length 0, the
  // same as p, yet the stored 2 against 0 is reported.
  q.input_length = 2;
  EXPECT_EQ(0, vqi_parse_opt_params_compare(h_, &p, &q, &differs));
  EXPECT_EQ(1u, differs);
  EXPECT_EQ(0, vqi_parse_opt_params_resolve(h_, &q, &out));
  EXPECT_EQ(0u, out.override_on);
  EXPECT_EQ(0u, out.input_length);  // the default
  // An unknown number is named Automatic, and an unknown text parses to 2, the value of Automatic.
  // Matching is case-sensitive, so "long" gives 2 while "Long" gives 1.
  EXPECT_STREQ("Automatic", vqi_parse_opt_params_input_length_name(7));
  EXPECT_EQ(2u, vqi_parse_opt_params_input_length_parse("long"));
  EXPECT_EQ(1u, vqi_parse_opt_params_input_length_parse("Long"));
  EXPECT_EQ(0u, vqi_parse_opt_params_input_length_parse("Short"));
}

TEST_F(ParseOpt, PropertyForm) {
  // One property is enough to turn the override on; the two absent ones come out as 6 and 2800.
  vq_xml* doc = doc_of("<property name=\"Input Length\">Automatic</property>");
  vq_parse_opt_params p;
  vqi_parse_opt_params_init(&p);
  ASSERT_EQ(0, vqi_parse_opt_params_props_read(h_, doc, &p));
  EXPECT_EQ(1u, p.override_on);
  EXPECT_EQ(2u, p.input_length);
  EXPECT_EQ(6u, p.levels_to_score);
  EXPECT_EQ(2800u, p.resource_limit);
  vqx_xml_free(h_, doc);
  // Numbers are read from their leading digits: "12x" gives 12, although the handle setters refuse
  // anything above 10, and "abc" gives 0.
  doc = doc_of("<property name=\"Levels To Score\">12x</property>"
               "<property name=\"Resource Limit\">abc</property>");
  vqi_parse_opt_params_init(&p);
  ASSERT_EQ(0, vqi_parse_opt_params_props_read(h_, doc, &p));
  EXPECT_EQ(12u, p.levels_to_score);  // not validated
  EXPECT_EQ(0u, p.resource_limit);
  vqx_xml_free(h_, doc);

  vq_xml* out = nullptr;
  ASSERT_EQ(0, vqi_xml_create(h_, "Zoridevoda", "7.0", &out));
  vqi_parse_opt_params_init(&p);
  ASSERT_EQ(0, vqi_parse_opt_params_props_write(h_, out, &p));
  EXPECT_STREQ("", vqi_xml_getprop(h_, out, "Levels To Score"));  // override off
  // With the switch on, the same document receives all three values, the numbers as decimal text
  // and input length by its name.
  p.override_on = 1;
  p.input_length = 1;
  ASSERT_EQ(0, vqi_parse_opt_params_props_write(h_, out, &p));
  EXPECT_STREQ("6", vqi_xml_getprop(h_, out, "Levels To Score"));
  EXPECT_STREQ("2800", vqi_xml_getprop(h_, out, "Resource Limit"));
  EXPECT_STREQ("Long", vqi_xml_getprop(h_, out, "Input Length"));
  vqx_xml_free(h_, out);
}

TEST_F(ParseOpt, RecordForm) {
  vq_xml* doc = nullptr;
  ASSERT_EQ(0, vqi_xml_create(h_, "Records", "9.0", &doc));
  ASSERT_EQ(0, vqi_xml_addcol(h_, doc, "Name", VQ_XML_TYPE_STRING));
  vq_xml_field* fields = nullptr;
  uint32_t capacity = 0, added = 0;
  // The 1 is the number of columns already present. Four are appended after Name, so the returned
  // array holds five fields: index 0 for the caller, 1 to 4 for the parameters. The test releases
  // the array with free.
  ASSERT_EQ(0, vqi_parse_opt_params_layout_add(h_, doc, 1, &fields, &capacity, &added));
  EXPECT_EQ(4u, added);
  EXPECT_EQ(5u, capacity);
  vq_parse_opt_params on, off;
  vqi_parse_opt_params_init(&on);
  vqi_parse_opt_params_init(&off);
  on.override_on = 1;
  on.levels_to_score = 9;
  on.resource_limit = 10000;
  on.input_length = 2;
  // record_fill starts at index 1, so the name set here stays in place for both records.
  fields[0].type = VQ_XML_TYPE_STRING;
  fields[0].text = (char*)"a";
  ASSERT_EQ(0, vqi_parse_opt_params_record_fill(h_, &on, 1, fields));
  ASSERT_EQ(0, vqi_xml_addrec(h_, doc, nullptr, nullptr, fields));
  // A record with the switch off is written as "No" and zero rather than with its stored levels.
  ASSERT_EQ(0, vqi_parse_opt_params_record_fill(h_, &off, 1, fields));
  EXPECT_STREQ("No", fields[1].text);
  EXPECT_EQ(0, fields[2].number);
  ASSERT_EQ(0, vqi_xml_addrec(h_, doc, nullptr, nullptr, fields));
  free(fields);

  vq_parse_opt_params p;
  vqi_parse_opt_params_init(&p);
  ASSERT_EQ(0, vqi_parse_opt_params_record_read(h_, doc, 0, &p));
  EXPECT_EQ(1u, p.override_on);
  EXPECT_EQ(9u, p.levels_to_score);
  EXPECT_EQ(10000u, p.resource_limit);
  EXPECT_EQ(2u, p.input_length);
  // p is deliberately not initialised again: reading an off record changes the switch but keeps
  // the 9 from record 0.
  ASSERT_EQ(0, vqi_parse_opt_params_record_read(h_, doc, 1, &p));
  EXPECT_EQ(0u, p.override_on);
  EXPECT_EQ(9u, p.levels_to_score);  // the values stay
  // Records count from 0 and only two were added, so 5 is past the end.
  EXPECT_EQ(-1, vqi_parse_opt_params_record_read(h_, doc, 5, &p));
  vqx_xml_free(h_, doc);
  ASSERT_EQ(0, vqi_xml_create(h_, "Records", "9.0", &doc));
  EXPECT_EQ(-1, vqi_parse_opt_params_record_read(h_, doc, 0, &p));  // no columns
  vqx_xml_free(h_, doc);
}

TEST_F(ParseOpt, DefinitionLevelCallsPassTheLookUpFailureOn) {
  uint32_t o = 9, l = 9, r = 9;
  // The definition must be found before its parameters can be read, so the look-up's own code
  // comes back unchanged.
  EXPECT_EQ(-707, vq_parse_defn_optimization_params_get(h_, 0, &o, &l, &r));  // no locale
}
