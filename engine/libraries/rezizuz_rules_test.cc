// Tests of the RezizuZ rule engine through libraries read from files: the
// rewrites of priorities, contexts, beginning and end of word, classes, the
// rewind, ignore and reset-beginning-of-word flags, twins of end-of-word
// rules beside a space rule, the rewind budget, pattern errors found when a
// library loads, the output cut, the letters kept of an input and the
// input's word markers.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tamsel.h"
#include "vq_test_env.h"
#include "vqi_encoding.h"
#include "vqi_rezizuz.h"
#include "vqi_xml.h"

namespace {

using vqtest::Session;
using vqtest::TempDir;

struct Rule {
  const char* search;
  const char* replace;
  int priority;
  int flags;
};

// Writes a library document of the rules as "<root>/rezizuz/<name>.mrl".
void write_library(vq_session* h, const std::string& root, const std::string& name,
                   const std::vector<Rule>& rules) {
  vq_xml* doc = nullptr;
  ASSERT_EQ(0, vqi_xml_create(h, VQ_REZIZUZ_FILE_TYPE, VQ_REZIZUZ_FILE_VERSION, &doc));
  vqi_xml_addprop(h, doc, "Locale ISO Code", "ENUSA");
  vqi_xml_addprop(h, doc, "Locale Description", "English (United States)");
  vqi_xml_addprop(h, doc, "Locale Code", "29840");
  vqi_xml_addprop(h, doc, "Vault Object Name", name.c_str());
  vqi_xml_addprop(h, doc, "Description", "test rules");
  vqi_xml_addcol(h, doc, VQ_REZIZUZ_COL_SEARCH, VQ_XML_TYPE_STRING);
  vqi_xml_addcol(h, doc, VQ_REZIZUZ_COL_REPLACE, VQ_XML_TYPE_STRING);
  vqi_xml_addcol(h, doc, VQ_REZIZUZ_COL_PRIORITY, VQ_XML_TYPE_INT);
  vqi_xml_addcol(h, doc, VQ_REZIZUZ_COL_FLAGS, VQ_XML_TYPE_INT);
  for (const Rule& r : rules) {
    vq_xml_field f[4];
    f[0].type = VQ_XML_TYPE_STRING;
    f[0].text = const_cast<char*>(r.search);
    f[1].type = VQ_XML_TYPE_STRING;
    f[1].text = const_cast<char*>(r.replace);
    f[2].type = VQ_XML_TYPE_INT;
    f[2].number = r.priority;
    f[3].type = VQ_XML_TYPE_INT;
    f[3].number = r.flags;
    ASSERT_EQ(0, vqi_xml_addrec(h, doc, "", nullptr, f));
  }
  std::string target = root + "/rezizuz/" + name + ".mrl";
  EXPECT_EQ(0, vqi_xml_write(h, 0, target.c_str(), VQ_XML_SCRAMBLED | VQ_XML_NAME_COMPLETE, doc));
  vqx_xml_free(h, doc);
}

class RezizuzRules : public vqtest::KbFixture {
 protected:
  // Installs the rules under a fresh name and loads them; the index.
  int32_t library(const std::vector<Rule>& rules) {
    std::string name = "lib" + std::to_string(next_++);
    write_library(h_, root_, name, rules);
    int32_t index = -1;
    EXPECT_EQ(0, vq_rezizuz_load(h_, name.c_str(), &index));
    return index;
  }
  // Runs the library: "text" or "text +114" / "text +115" when the run
  // recorded that warning, or "rc N" on failure.
  std::string run(int32_t index, const char* in, int32_t size = 1024) {
    char out[VQ_EXPORT_SHORT_BUFFER] = "unset";
    int rc = vq_rezizuz_execute(h_, index, in, out, size);
    if (rc != 0) return "rc " + std::to_string(rc);
    std::string result = out;
    int32_t code = 0;
    char text[VQ_NAME_TEXT_SIZE] = "";
    uint32_t count = 0;
    vq_error_count_get(h_, &count);
    if (count > 0 && vq_error_info_get(h_, &code, text) >= 0 && code > 0)
      result += " +" + std::to_string(code);
    return result;
  }

  int next_ = 0;
};

TEST_F(RezizuzRules, WorkedExamples) {
  struct {
    std::vector<Rule> rules;
    std::vector<std::pair<const char*, const char*>> runs;  // input, expected
  } cases[] = {
      {{{"ph", "f", 50, 0}}, {{"phone", "fone"}, {"ph", "f"}, {"alpha", "alfa"}}},
      // The stronger of two overlapping grabs wins.
      {{{"ab", "X", 50, 0}, {"bc", "Y", 60, 0}}, {{"abc", "aY"}}},
      {{{"ab", "X", 60, 0}, {"bc", "Y", 50, 0}}, {{"abc", "Xc"}}},
      // A weaker grab that ends before the strongest begins goes first.
      {{{"abcde", "Z", 10, 0}, {"ab", "X", 50, 0}, {"cd", "Y", 60, 0}}, {{"abcdf", "XYf"}}},
      // Context after '/' is read again.
      {{{"c/e", "s", 50, 0}}, {{"ce", "se"}, {"c", "c"}, {"cce", "cse"}}},
      {{{"^k", "c", 50, 0}}, {{"kak", "cak"}, {"akk", "akk"}, {"kak kak", "cak cak"}}},
      {{{"k$", "c", 50, 0}}, {{"kak", "kac"}}},
      // NOTCLASS also passes the beginning-of-word marker.
      {{{"[aeiou]h", "", 50, 0}, {"[^aeiou]y", "i", 50, 0}},
       {{"ahb", "b"}, {"by", "i"}, {"y", "i"}}},
      // A rewound replacement is read again.
      {{{"ph", "f", 50, 2}, {"f", "v", 50, 0}}, {{"ph", "v"}}},
      // An ignored match is written unchanged and hides the weaker rule.
      {{{"sch", "S", 50, 0}, {"tsch", "X", 60, 4}}, {{"tsch", "tsch"}, {"sch", "S"}}},
      {{{"sch", "S", 50, 0}}, {{"tsch", "tS"}}},
      // Two rules rewinding into each other run the budget down: 2 x 2
      // rules x 3 elements = 12 rewinds, the 13th application is written.
      {{{"a", "b", 50, 2}, {"b", "a", 50, 2}}, {{"a", "b +114"}}},
      // No rules: the budget is 0 from the start.
      {{}, {{"abc def", "abc def +114"}}},
      // The twin of an end-of-word rule consumes the space after the word
      // and copies as many letters as the replacement has.
      {{{"ab$", "XY", 50, 0}, {" ", "", 50, 0}}, {{"ab cd", "abcd"}, {"ab", "XY"}}},
      {{{"ab$", "XY", 50, 0}}, {{"ab cd", "XY cd"}}},
      // Words get their own markers; spaces stay outside them.
      {{{"^k", "g", 50, 0}, {"k$", "c", 50, 0}}, {{" kak  kak ", " gac  gac "}}},
      // Classes hold the markers as '^' (after the first place) and '$'.
      {{{"[x$]", "-", 50, 0}}, {{"axbx", "a-b--"}}},
      {{{"[^]", "", 50, 0}}, {{"abc", ""}}},
      // Escapes and '.'.
      {{{"\\.", "dot", 50, 0}, {"a.c", "X", 40, 0}}, {{"a.c", "adotc"}, {"x.y", "xdoty"}}},
      {{{"\\.", "dot", 50, 0}, {"a.c", "X", 60, 0}}, {{"a.c", "X"}}},
      // Invalid bytes are read as '?'.
      {{{"?", "Q", 50, 0}}, {{"a\xFF" "b", "aQb"}}},
  };
  for (auto& c : cases) {
    int32_t index = library(c.rules);
    for (auto& r : c.runs) EXPECT_EQ(r.second, run(index, r.first)) << r.first;
  }
}

TEST_F(RezizuzRules, ResetBeginningOfWordDoesNotLoop) {
  // '^/a' consumes only the word's marker and puts a new one back: each
  // application costs a rewind; with none left the marker is not put back.
  // Budget 2 x 1 rule x 3 elements = 6, so the rule applies 7 times.
  int32_t index = library({{"^/a", "x", 50, 1}});
  EXPECT_EQ("xxxxxxxa +114", run(index, "a"));
  // The same through '.', which also passes the marker, after a real letter.
  index = library({{"./a", "x", 50, 1}});
  std::string out = run(index, "ba");
  EXPECT_EQ(" +114", out.substr(out.size() - 5)) << out;
  // A reset rule that consumes a letter ends normally.
  index = library({{"c", "k", 50, 1}, {"^k", "K", 50, 0}});
  EXPECT_EQ("kK", run(index, "ck"));
}

TEST_F(RezizuzRules, EmptyInputAndCutOutput) {
  int32_t index = library({{"a", "bb", 50, 0}});
  EXPECT_EQ("", run(index, ""));
  // Four one-byte letters into room 3: cut, 115 recorded, result 0.
  EXPECT_EQ("bbb +115", run(index, "aa", 3));
  // A letter of two bytes is not split.
  index = library({{"a", "\xC3\xA9", 50, 0}});
  EXPECT_EQ("\xC3\xA9 +115", run(index, "aa", 3));
  EXPECT_EQ(" +115", run(index, "a", 0));
}

// An input is read up to 257 letters whether it is all ASCII or not: the
// letters past them are left out, a letter of several bytes among them is
// kept whole.
TEST_F(RezizuzRules, InputLettersKeptAsciiOrNot) {
  int32_t index = library({{"a", "b", 50, 0}});
  const std::string e_acute = "\xC3\xA9";
  struct Case {
    std::string in, want;
  } cases[] = {
      {std::string(300, 'a'), std::string(257, 'b')},
      {std::string(257, 'a') + e_acute, std::string(257, 'b')},
      {std::string(256, 'a') + e_acute, std::string(256, 'b') + e_acute},
      {e_acute + std::string(300, 'a'), e_acute + std::string(256, 'b')},
      {"a " + e_acute + " a", "b " + e_acute + " b"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.want, run(index, c.in.c_str())) << c.in.size();
}

TEST_F(RezizuzRules, GrowingRewindEndsAtTheStackLimit) {
  // A rewound rule that puts 256 letters back for each one it reads, with a
  // budget of 2 x 32 rules x 258 elements: the input stack fills up to its
  // limit and the run ends with -1, in well under a second; a stack that
  // grew by a fixed step copied itself for minutes on the way there.
  std::string wide(256, 'a');
  std::vector<Rule> rules = {{"a", wide.c_str(), 50, 2}};
  std::vector<std::string> fillers;
  for (int i = 0; i < 31; i++) fillers.push_back("q" + std::to_string(i));
  for (const std::string& f : fillers) rules.push_back({f.c_str(), "z", 50, 0});
  int32_t index = library(rules);
  auto begin = std::chrono::steady_clock::now();
  EXPECT_EQ("rc -1", run(index, wide.c_str()));
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(30));
  // The work area is clean again for the next run.
  EXPECT_EQ("z", run(index, "q7"));
}

TEST_F(RezizuzRules, PatternErrorsFailTheLoad) {
  struct {
    std::vector<Rule> rules;
    const char* fragment;  // of the recorded message
  } cases[] = {
      {{{"x^", "", 50, 0}}, "'^' elsewhere"},
      {{{"$x", "", 50, 0}}, "'$' elsewhere"},
      {{{"/x", "", 50, 0}}, "begins with '/'"},
      {{{"a/b/c", "", 50, 0}}, "more than one '/'"},
      {{{"[ab", "", 50, 0}}, "without a closing"},
      {{{"a/b", "1", 50, 0}, {"ab", "2", 50, 0}}, "\"ab\" -> \"2\""},
      {{{" ", "1", 50, 0}, {"[ ]", "2", 40, 0}}, "two rules"},
      {{{"[ba]", "1", 50, 0}, {"[ab]", "2", 40, 0}}, "two rules"},
      {{{"a", "", 50, 6}}, "rewind and the ignore"},
  };
  for (auto& c : cases) {
    int32_t index = library(c.rules);
    char out[VQ_EXPORT_SHORT_BUFFER];
    int rc = vq_rezizuz_execute(h_, index, "abc", out, 1024);
    EXPECT_EQ(c.fragment[0] == 'r' ? VQ_E_NEWER : VQ_E_REGEX, rc) << c.fragment;
    EXPECT_NE(std::string::npos, vqtest::error_texts(h_).find(c.fragment))
        << c.fragment << ": " << vqtest::error_texts(h_);
  }
}

TEST_F(RezizuzRules, SpaceRuleSpellings) {
  // Each of these patterns stands for one space; the library compiles with
  // one of them and a plain rule, and a space is replaced.
  for (const char* pattern : {" ", "\\ ", "[ ]", "", "^", "$", "^$", "\\", " x"}) {
    int32_t index = library({{pattern, "_", 50, 0}, {"a", "A", 50, 0}});
    EXPECT_EQ("A_b", run(index, "a b")) << "'" << pattern << "'";
  }
}

}  // namespace
