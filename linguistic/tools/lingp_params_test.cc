// Linguistic parameters from the environment and the command line, and the
// language-name table.
#include "lingp_params.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "tools_fixture.h"

namespace {

using LingpParams = Tools;

// Tells an absent buffer from an empty one, which would read as an empty string.
std::string text(const dstr* d) { return d ? std::string(d->text) : std::string("<unset>"); }

// The tool frees its record before it returns, so it leaves copies of the two fields here for the
// test to check after run.
std::string seen_mdic, seen_language;

int params_tool(int argc, char** argv) {
  lingp_params* p = init_lingp_params((uint32_t)argc, argv);
  // Reads the flag before the text, so a field without its flag shows as unset whatever its
  // pointer holds.
  seen_mdic = p->mdic_set ? text(p->mdic) : "<unset>";
  seen_language = p->language_set ? text(p->language) : "<unset>";
  rm_lingp_params(p);
  return 0;
}

// Variables inherited from the caller's environment or left by another test would change which
// source wins, so the tests that build records start from this.
void clear_env() {
  for (const char* v : {"LINGP_LANGUAGE", "LINGP_FRENCH_MDIC", "LINGP_GERMAN_MDIC", "LINGP_MDIC", "LINGP_GERMAN_WDIC",
                        "CASE_SEMANTIC", "WTAGGER", "LINGP_FRENCH_CASE_SEMANTIC"})
    unsetenv(v);
}

TEST_F(LingpParams, EnvironmentThenOptions) {
  clear_env();
  setenv("LINGP_LANGUAGE", "FRENCH", 1);
  setenv("LINGP_FRENCH_MDIC", "a", 1);
  setenv("LINGP_MDIC", "b", 1);
  EXPECT_EQ(run(params_tool, {"_t"}).rc, 0);
  EXPECT_EQ(seen_language, "FRENCH");
  EXPECT_EQ(seen_mdic, "b");  // the language-independent variable wins
  EXPECT_EQ(run(params_tool, {"_t", "-set_mdic", "c"}).rc, 0);
  EXPECT_EQ(seen_mdic, "c");
  EXPECT_EQ(run(params_tool, {"_t", "-set_mdic", "c", "-set_mdic", "d"}).rc, 0);
  EXPECT_EQ(seen_mdic, "d");  // the last occurrence wins

  // With LINGP_MDIC gone, the per-language value shows through. LINGP_LANGUAGE is still FRENCH
  // here, so getting "g" and not "a" proves that the option replaced the language before the
  // lookup.
  unsetenv("LINGP_MDIC");
  setenv("LINGP_GERMAN_MDIC", "g", 1);
  EXPECT_EQ(run(params_tool, {"_t", "-set_language", "GERMAN"}).rc, 0);
  EXPECT_EQ(seen_language, "GERMAN");
  EXPECT_EQ(seen_mdic, "g");  // looked up under the command line's language
  // The name looked up is now LINGP_german_MDIC, which is not set.
  EXPECT_EQ(run(params_tool, {"_t", "-set_language", "german"}).rc, 0);
  EXPECT_EQ(seen_mdic, "<unset>");  // the language is used as stored, case kept
  clear_env();
}

TEST_F(LingpParams, EveryFieldAndItsSources) {
  clear_env();
  setenv("LINGP_LANGUAGE", "FRENCH", 1);
  // This field has no other source here, so the per-language value must survive the later
  // language-independent pass.
  setenv("LINGP_FRENCH_CASE_SEMANTIC", "fr.cs", 1);
  // The variable has no LINGP_ prefix, as its row in the table says.
  setenv("WTAGGER", "wt", 1);
  std::vector<std::string> args = {"_t",           "-set_wdic",       "w",  "-set_stem",     "s",
                                   "-set_lex_syntax", "l",           "-set_tkize_type", "k",  "-set_macro_dir",
                                   "m",            "-set_otagger",    "o"};
  // The pointers refer to the strings in args, which must stay alive and unmoved while argv is in
  // use.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  lingp_params* p = init_lingp_params((uint32_t)argv.size(), argv.data());
  EXPECT_EQ(text(p->wdic), "w");
  EXPECT_EQ(text(p->stem), "s");
  EXPECT_EQ(text(p->lex_syntax), "l");
  EXPECT_EQ(text(p->tkize_type), "k");
  EXPECT_EQ(text(p->macro_dir), "m");
  EXPECT_EQ(text(p->otagger), "o");
  EXPECT_EQ(text(p->case_semantic), "fr.cs");
  EXPECT_EQ(text(p->wtagger), "wt");
  EXPECT_EQ(p->mdic_set, 0u);
  EXPECT_EQ(p->mdic, nullptr);
  EXPECT_EQ(args.size(), argv.size());  // argv is not changed
  set_lingp_mdic(p, nullptr);  // none leaves the field unset
  EXPECT_EQ(p->mdic_set, 0u);
  // Longer than the 100 a field buffer starts with, so the setter has to enlarge it.
  std::string long_value(300, 'x');
  set_lingp_mdic(p, long_value.c_str());
  EXPECT_EQ(text(p->mdic), long_value);
  // The first release lowers the count to 1 and leaves the record readable; the second one frees
  // it.
  p->ref_count = 2;
  rm_lingp_params(p);  // one reference dropped
  EXPECT_EQ(p->ref_count, 1u);
  rm_lingp_params(p);
  clear_env();
}

TEST_F(LingpParams, OptionWithoutItsArgument) {
  clear_env();
  const char* rows[][2] = {
      {"-set_language", "-set_language takes an extra argument."}, {"-set_mdic", "-set_mdic takes an extra argument."},
      {"-set_stem", "-set_stem takes an extra argument."},         {"-set_wdic", "-set_wdic takes an extra argument."},
      {"-set_lex_syntax", "-set_lex_syntax takes an extra argument."},
      {"-set_tkize_type", "-set_tkize_type takes an extra argument."},
      {"-set_macro_dir", "-set_macro_dir takes an extra argument."},
      {"-set_otagger", "-set_otagger takes an extra argument."},
      {"-set_case_semantic", "-set_case_semantic takes an extra argument."},
      {"-set_wtagger", "-set_wtagger takes an extra argument."},
  };
  // Each option stands last on the command line, so there is no following word to take. The report
  // ends the run with P_CAUGHT, and the tool does not reach its return of 0.
  for (auto& row : rows) {
    result r = run(params_tool, {"_t", row[0]});
    EXPECT_EQ(r.rc, P_CAUGHT) << row[0];
    EXPECT_EQ(r.err, std::string("ERROR: ") + row[1] + "\n");
  }
}

TEST_F(LingpParams, LanguageNames) {
  struct {
    const char* name;
    uint32_t id;
  } cases[] = {
      {"english", 2},        {"EN", 2},         {"English", 2},      {"utf8_english", 144}, {"ENGLISH-UTF8", 144},
      {"ENGLISH-UTF-8", 0},  {"chinese ", 16},  {"CHINESE", 16},     {"rw", 72},            {"rn", 74},
      {"???", 55},           {"zulu", 142},     {"ZU", 142},         {"UTF8_ZULU", 284},    {"german", 5},
      {"de-utf8", 0},        {"utf8_de", 0},    {"GALLA", 55},       {"RUANDA", 99},        {"", 0},
      {"klingon", 0},        {"vls", 52},       {"SERBO_CROATIAN", 106},
  };
  // The cases cover both UTF-8 spellings, codes shared by two entries, where the earlier id is
  // expected, and the ends of both ranges: 2 and 142, 144 and 284.
  for (const auto& c : cases) EXPECT_EQ(language_id_from_name(c.name), c.id) << c.name;
  EXPECT_EQ(language_id_from_name(nullptr), 0u);
}

}  // namespace
