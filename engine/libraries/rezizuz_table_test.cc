// Tests of the step table of compiled RezizuZ libraries: the sample name
// library gives every key kept in testdata/rezizuz/enusa_names_keys.tsv,
// and runs through the table and runs that walk the tree agree on every
// kind of rule (space rules and their twins, end-of-word rules, classes,
// any-letter checks, split patterns, ignoring, rewinding and BOW-resetting
// rules) over random texts, each run the table gives taken by itself. A
// library without a space rule has no twins: its runs read each letter
// again only until they stand as before, or, when its steps do not fit the
// table, read the matches of each start once (the scan run); one with a
// space rule steps through the table.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tamsel.h"
#include "vq_test_env.h"
#include "vqi_encoding.h"
#include "vqi_rezizuz.h"
#include "vqi_session.h"
#include "vqi_xml.h"

namespace {

class RezizuzTable : public vqtest::KbFixture {
 protected:
  // Loads the sample name library under the given name.
  int32_t load_sample(const char* name) {
    vq_xml* doc = nullptr;
    std::string sample = vqtest::testdata("../samples/kb-src/rezizuz/enusa_names.xml");
    EXPECT_EQ(0, vqi_xml_read(h_, sample.c_str(), VQ_XML_NAME_COMPLETE, &doc));
    std::string target = root_ + "/rezizuz/" + name + ".mrl";
    EXPECT_EQ(0,
              vqi_xml_write(h_, 0, target.c_str(), VQ_XML_SCRAMBLED | VQ_XML_NAME_COMPLETE, doc));
    vqx_xml_free(h_, doc);
    int32_t index = -1;
    EXPECT_EQ(0, vq_rezizuz_load(h_, name, &index));
    return index;
  }
  vq_rezizuz* library(int32_t index) {
    vq_rezizuz* lib = nullptr;
    EXPECT_EQ(0, vqi_rezizuz_get(h_, (uint32_t)index, &lib));
    return lib;
  }
  // Makes the library walk its tree.
  static void drop_table(vq_rezizuz* lib) {
    vqi_phx_table_free(lib->table);
    lib->table = nullptr;
  }
  // Random texts of the letters given, one to max letters each.
  static std::vector<std::string> texts(const std::vector<std::string>& letters, int count,
                                        int max, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::string> out;
    for (int i = 0; i < count; i++) {
      std::string t;
      for (int n = (int)(random() % max) + 1; n > 0; n--) t += letters[random() % letters.size()];
      out.push_back(t);
    }
    return out;
  }
  // Both libraries give the same code and result for every text.
  void expect_agree(const vq_rezizuz* tabled, const vq_rezizuz* walked,
                    const std::vector<std::string>& in) {
    char x[VQ_REZIZUZ_TEXT_BUFFER], y[VQ_REZIZUZ_TEXT_BUFFER];
    for (const std::string& s : in) {
      // As every call does first: a run out of rewinds records a warning.
      vqi_session_error_reset(h_);
      int rx = vqi_rezizuz_apply(h_, tabled, s.c_str(), x);
      int ry = vqi_rezizuz_apply(h_, walked, s.c_str(), y);
      ASSERT_EQ(ry, rx) << s;
      ASSERT_STREQ(y, x) << s;
    }
  }
  // The same with every run of the table by itself, then with the run the
  // table chooses.
  void expect_runs_agree(vq_rezizuz* tabled, const vq_rezizuz* walked,
                         const std::vector<std::string>& in) {
    const uint32_t runs = vqi_phx_table_runs(tabled->table);
    for (uint32_t one : {VQ_PHX_RUN_ONCE, VQ_PHX_RUN_SCAN, VQ_PHX_RUN_STEPS}) {
      if (!(runs & one)) continue;
      SCOPED_TRACE(one);
      vqi_phx_table_runs_limit(tabled->table, one);
      expect_agree(tabled, walked, in);
      vqi_phx_table_runs_limit(tabled->table, ~0u);
    }
    expect_agree(tabled, walked, in);
  }
};

TEST_F(RezizuzTable, SampleLibraryGivesTheKeptKeys) {
  int32_t index = load_sample("names");
  ASSERT_NE(nullptr, library(index)->table);
  EXPECT_EQ(1, vqi_phx_table_scans(library(index)->table));
  EXPECT_EQ(VQ_PHX_RUN_STEPS | VQ_PHX_RUN_SCAN | VQ_PHX_RUN_ONCE,
            vqi_phx_table_runs(library(index)->table));
  std::ifstream f(vqtest::testdata("rezizuz/enusa_names_keys.tsv"));
  std::string line;
  size_t checked = 0;
  char out[VQ_EXPORT_SHORT_BUFFER];
  while (std::getline(f, line)) {
    size_t tab = line.find('\t');
    ASSERT_NE(std::string::npos, tab) << line;
    std::string word = line.substr(0, tab);
    ASSERT_EQ(0, vq_rezizuz_execute(h_, index, word.c_str(), out, 1024)) << word;
    ASSERT_EQ(line.substr(tab + 1), out) << word;
    checked++;
  }
  EXPECT_EQ(20200u, checked);
}

TEST_F(RezizuzTable, SampleLibraryAgreesWithTheTreeWalk) {
  vq_rezizuz* tabled = library(load_sample("tabled"));
  vq_rezizuz* walked = library(load_sample("walked"));
  drop_table(walked);
  std::vector<std::string> letters;
  for (const char* l : {"a", "e", "i", "o", "u", "y", "c", "h", "k", "g", "s", "t", "p", "w", "q",
                        "x", "z", "m", "n", "b", "d", "C", "K", "P", "S", "T", "\xc3\xa9",
                        "\xc3\x9f", "\xc3\x85", "\xe2\x82\xac", " ", " ", "-", "'", "."})
    letters.push_back(l);
  expect_runs_agree(tabled, walked, texts(letters, 4000, 16, 11));
  expect_runs_agree(tabled, walked, texts(letters, 40, 900, 12));
}

TEST_F(RezizuzTable, EveryKindOfRuleAgreesWithTheTreeWalk) {
  struct Rule {
    const char* search;
    const char* replace;
    int priority;
    uint32_t flags;
  };
  // Classes and their complements, any-letter checks, split patterns,
  // beginning and end of word, every flag, rules that grow their input
  // and rules whose matches overlap in long chains.
  const std::vector<Rule> kinds = {
      {"a$", "A", 60, 0},         {"ab$", "X", 70, 2},         {"^b", "B", 80, 1},
      {"b.c", "3", 55, 0},        {"c/[aeiou]", "k", 65, 0},   {"[^aeiou]a", "Y", 40, 4},
      {"^[ab]c", "Z", 75, 2},     {"d", "dd", 30, 2},          {"dd", "d", 35, 0},
      {"e/.$", "E", 45, 1},       {"[$a]", "$", 20, 0},        {"^/x", "", 10, 1},
      {"ca", "", 50, 0},          {"\\.", "dot", 50, 4},        {"a", "a", 15, 2},
      {"bb", "b", 90, 2},         {".b$", "q", 25, 0},         {"oks", "o", 85, 2},
      {"x", "ks", 5, 2},          {"abcde", "Q", 12, 0},       {"eo/x", "", 62, 0},
  };
  // Each set: the rules, and whether the space rule joins them (end-of-word
  // rules then get twins, and runs step through the table).
  struct Set {
    std::vector<Rule> rules;
    bool space;
  };
  const Set sets[] = {
      {kinds, true},
      {kinds, false},
      // The grab chosen first is not the strongest: 'cd' is, but 'ab' ends
      // before it begins; a rewinding rule feeds its replacement back.
      {{{"abcde", "Z", 10, 0}, {"ab", "X", 50, 0}, {"cd", "Y", 60, 0}, {"Y", "y", 70, 2}}, false},
      // Two rewinding rules that feed each other until the budget is gone.
      {{{"a", "b", 50, 2}, {"b", "a", 50, 2}, {"^c", "C", 60, 1}}, false},
      // Long patterns of any-letter checks: the matches of many starts
      // stand at once in more combinations than a step table holds, while
      // the matches of one start stand at one pin.
      {{{"a.........c", "A", 50, 0}, {"b.........c", "B", 60, 2}, {"c", "x", 40, 0}}, false},
  };
  std::vector<std::string> letters = {"a", "b", "c", "d", "e", "o", "x", ".", " ", " ", "$", "^"};
  for (const Set& set : sets) {
    vq_rezizuz* libs[2] = {};
    for (vq_rezizuz*& lib : libs) {
      vq_library_stub* stub = static_cast<vq_library_stub*>(calloc(1, sizeof *stub));
      ASSERT_EQ(0, vqi_rezizuz_init(h_, stub));
      lib = vqi_rezizuz_data(stub);
      if (set.space) { ASSERT_EQ(0, vqi_phx_rule_add(h_, lib, " ", "_", 50, 0)); }
      for (const Rule& r : set.rules)
        ASSERT_EQ(0, vqi_phx_rule_add(h_, lib, r.search, r.replace, r.priority, r.flags))
            << r.search;
      ASSERT_EQ(0, vqi_phx_compile(h_, lib));
    }
    ASSERT_NE(nullptr, libs[0]->table);
    EXPECT_EQ(set.space ? 0 : 1, vqi_phx_table_scans(libs[0]->table));
    // A space rule makes twins, which only the steps handle; the long
    // any-letter patterns have more step states than a table holds.
    const uint32_t runs = vqi_phx_table_runs(libs[0]->table);
    EXPECT_EQ(set.space ? 0u : VQ_PHX_RUN_SCAN, runs & VQ_PHX_RUN_SCAN);
    EXPECT_EQ(!set.space && runs & VQ_PHX_RUN_STEPS ? VQ_PHX_RUN_ONCE : 0u, runs & VQ_PHX_RUN_ONCE);
    drop_table(libs[1]);
    expect_runs_agree(libs[0], libs[1], texts(letters, 3000, 12, 21));
    expect_runs_agree(libs[0], libs[1], texts(letters, 20, 150, 22));
    for (vq_rezizuz* lib : libs) {
      vq_library_stub* stub = lib->stub;
      vqi_rezizuz_unloader(h_, stub, nullptr);
      free(stub);
    }
  }
}

}  // namespace
