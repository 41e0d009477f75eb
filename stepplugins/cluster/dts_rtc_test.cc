/*
** The real-time cluster step through the real host, loaded from
** libclusplug99.so: outputs and their values for the cases of one table,
** the key bytes (read back from the state file the library writes), the
** session's opening and its backup argument, failures, and the state
** between runs: two runs over halves give the partition of one run over
** all, and a READONLY run changes no file.
*/
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rtc_testing.h"

namespace {

using steptest::catalogue;
using steptest::csv;
using steptest::rows;
using steptest::text;
using steptest::TempDir;
using Table = std::vector<std::vector<std::string>>;

constexpr const char* kComponent = "Cluster Plugin";

class RtcTest : public ::testing::Test {
 protected:
  void SetUp() override { lib = steptest::open_plugin(VQ_CLUSPLUG_LIBRARY); }
  StepPluginStep* make() {
    std::string error;
    StepPluginStep* step = lib->createStep("REALTIMECLUSTER", &error);
    EXPECT_NE(step, nullptr) << error;
    return step;
  }
  std::string state(const char* name = "rtc") { return std::string(dir.c_str()) + "/" + name; }
  std::unique_ptr<StepPluginLibrary> lib;
  TempDir dir{"rtctest"};
};

const char* kRows =
    "ID:integer,A:string(10),B:string(10),F:boolean\n"
    "1,x,p,false\n"
    "2,x,q,false\n"  /* A of 1 */
    "3,y,q,false\n"  /* B of 2 */
    "4,z,r,true\n";  /* kept out: a number of its own */

/* The cases of the step's outputs, one host each. */
TEST_F(RtcTest, OutputsOfTheCases) {
  struct Case {
    const char* name;
    const char* table;
    std::vector<std::vector<const char*>> map, conditions;
    std::vector<std::pair<const char*, const char*>> params;
    std::vector<std::string> header;
    Table expected;
  } cases[] = {
      {"a condition number without rows counts in N; DONTCLUSTFLD keeps a row out and numbers it",
       kRows,
       {{"ID", "ID"}},
       {{"0", "A"}, {"2", "B"}},
       {{"OUTCOLLAPSEDID", "C"}, {"OUTMATCHCOND", "M"}, {"DONTCLUSTFLD", "F"}},
       {"ID", "CLID", "C1", "C2", "M1", "M2", "M3"},
       {{"1", "0", "<null>", "<null>", "false", "false", "false"},
        {"2", "0", "<null>", "<null>", "true", "false", "false"},
        {"3", "0", "<null>", "<null>", "false", "false", "true"},
        {"4", "1", "<null>", "<null>", "false", "false", "false"}}},
      {"a row meeting two clusters collapses the larger number; fewer numbers than N - 1 leave nulls",
       "ID:integer,A:string(10),B:string(10),C:string(10)\n1,x,p,u\n2,y,q,v\n3,x,q,w\n",
       {{"ID", "ID"}},
       {{"0", "A"}, {"1", "B"}, {"2", "C"}},
       {{"OUTCOLLAPSEDID", "C"}},
       {"ID", "CLID", "C1", "C2"},
       {{"1", "0", "<null>", "<null>"}, {"2", "1", "<null>", "<null>"}, {"3", "0", "1", "<null>"}}},
      {"GROUPNULLS off: nulls and blanks (BLANKISNULL) give no key",
       "ID:integer,A:string(10)\n1,\n2,\n3,\"  \"\n4,\"  \"\n",
       {{"ID", "ID"}},
       {{"0", "A"}},
       {},
       {"ID", "CLID"},
       {{"1", "0"}, {"2", "1"}, {"3", "2"}, {"4", "3"}}},
      {"GROUPNULLS on: nulls and blanks share the key '~'",
       "ID:integer,A:string(10)\n1,\n2,\n3,\"  \"\n",
       {{"ID", "ID"}},
       {{"0", "A"}},
       {{"GROUPNULLS", "true"}},
       {"ID", "CLID"},
       {{"1", "0"}, {"2", "0"}, {"3", "0"}}},
      {"BLANKISNULL off: blanks are a key of their own",
       "ID:integer,A:string(10)\n1,\n2,\"  \"\n3,\"  \"\n",
       {{"ID", "ID"}},
       {{"0", "A"}},
       {{"GROUPNULLS", "true"}, {"BLANKISNULL", "false"}},
       {"ID", "CLID"},
       {{"1", "0"}, {"2", "1"}, {"3", "1"}}},
      {"OUTPUTNAME naming a field-map output makes it the integer cluster output",
       kRows,
       {{"ID", "ID"}, {"CLID", "A"}},
       {{"0", "B"}},
       {},
       {"ID", "CLID"},
       {{"1", "0"}, {"2", "1"}, {"3", "1"}, {"4", "2"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StepHost h;
    h.addParent(csv(c.table));
    h.setParameterList("FIELD_MAP", rows(c.map));
    h.setParameterList("CONDITIONS", rows(c.conditions));
    h.setParameter("OUTPUTNAME", text("CLID"));
    h.setParameter("STATEFILE", text(state(c.name[0] == 'O' ? "o" : "s").c_str()));
    for (const auto& p : c.params) h.setParameter(p.first, text(p.second));
    h.setRunMode(0); /* nothing is written */
    ASSERT_EQ(h.run(make()), 0) << (h.errors().empty() ? "" : h.errors()[0]);
    std::vector<std::string> header;
    for (int k = 0; k < h.outputItems()->count; k++) header.push_back(h.outputItems()->items[k].name.str());
    EXPECT_EQ(header, c.header);
    EXPECT_EQ(steptest::output(h), c.expected);
    EXPECT_EQ(h.outputItems()->items[1].type, STEP_TYPE_INTEGER);
  }
}

/* The key bytes, as the library keeps them in the state file: the
** condition byte, then the parts. */
TEST_F(RtcTest, KeyBytes) {
  StepHost h;
  h.addParent(csv("ID:integer,S:string(10),N:integer\n1,a!b,33\n"));
  h.setParameterList("FIELD_MAP", rows({{"ID", "ID"}}));
  h.setParameterList("CONDITIONS", rows({{"0", "S"}, {"1", "N"}}));
  h.setParameter("OUTPUTNAME", text("CLID"));
  h.setParameter("STATEFILE", text(state().c_str()));
  h.setRunMode(1);
  ASSERT_EQ(h.run(make()), 0);
  std::string saved = steptest::file_text(state());
  EXPECT_NE(saved.find(std::string("\0!a\\!b", 6)), std::string::npos);
  EXPECT_NE(saved.find(std::string("\1\\!\0\0\0", 6)), std::string::npos);
}

/* When the session opens and what it is given: DELAYMEMALLOC with an empty
** input opens none (a damaged state file shows it), run modes other than 1
** and READONLY write nothing, run mode 1 writes the state and keeps the old
** one with SAVEOLDSTATE. */
TEST_F(RtcTest, SessionAndBackupArgument) {
  std::string damaged = state("damaged");
  FILE* f = fopen(damaged.c_str(), "wb");
  fputs("not a state", f);
  fclose(f);
  struct Case {
    const char* name;
    std::string table;
    std::string stateFile;
    std::vector<std::pair<const char*, const char*>> params;
    int runMode;
    int result;
    bool written;
  } cases[] = {
      {"delayed, empty input: no session", "ID:integer,PHONE:string(12),MAIL:string(20)\n", damaged,
       {{"DELAYMEMALLOC", "true"}}, 1, 0, false},
      {"not delayed: the session opens at once and fails", "ID:integer,PHONE:string(12),MAIL:string(20)\n",
       damaged, {}, 1, 1, false},
      {"run mode 0: -3, nothing written", steptest::people_csv(0, 20), state("m0"), {}, 0, 0, false},
      {"READONLY: -2, nothing written", steptest::people_csv(0, 20), state("ro"),
       {{"READONLY", "true"}}, 1, 0, false},
      {"run mode 1: written", steptest::people_csv(0, 20), state("m1"), {}, 1, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StepHost h;
    steptest::rtc_host(h, c.table, c.stateFile);
    for (const auto& p : c.params) h.setParameter(p.first, text(p.second));
    h.setRunMode(c.runMode);
    EXPECT_EQ(h.run(make()), c.result);
    if (c.result == 1) {
      ASSERT_FALSE(h.errors().empty());
      EXPECT_EQ(h.errors()[0].rfind("Cluster init error: ", 0), 0u) << h.errors()[0];
    }
    if (c.stateFile != damaged) EXPECT_EQ(!steptest::file_text(c.stateFile).empty(), c.written);
    else EXPECT_EQ(steptest::file_text(damaged), "not a state");
  }
  /* SAVEOLDSTATE keeps the state a run replaces. */
  std::string before = steptest::file_text(state("m1"));
  StepHost h;
  steptest::rtc_host(h, steptest::people_csv(100, 20), state("m1"));
  h.setParameter("SAVEOLDSTATE", text("true"));
  ASSERT_EQ(h.run(make()), 0);
  EXPECT_EQ(steptest::file_text(state("m1") + ".old"), before);
  EXPECT_NE(steptest::file_text(state("m1")), before);
}

/* Two runs over halves give the partition of one run over all; a READONLY
** run after them numbers every row by its cluster and changes no file. */
TEST_F(RtcTest, StateAcrossRuns) {
  const int n = 600;
  auto run = [&](const std::string& table, const std::string& path, bool readOnly) {
    StepHost h;
    steptest::rtc_host(h, table, path);
    if (readOnly) h.setParameter("READONLY", text("true"));
    EXPECT_EQ(h.run(make()), 0);
    return steptest::output(h);
  };
  Table whole = run(steptest::people_csv(0, n), state("whole"), false);
  auto expected = steptest::partition(whole, 0, 1, 2, 1);
  EXPECT_LT(expected.size(), (size_t)n / 2); /* the rows do chain */
  Table first = run(steptest::people_csv(0, n / 2), state("halves"), false);
  Table second = run(steptest::people_csv(n / 2, n / 2), state("halves"), false);
  first.insert(first.end(), second.begin(), second.end());
  EXPECT_EQ(steptest::partition(first, 0, 1, 2, 1), expected);

  auto files = steptest::folder(dir.c_str());
  Table again = run(steptest::people_csv(0, n), state("halves"), true);
  EXPECT_EQ(steptest::folder(dir.c_str()), files);
  /* Every row's number is its cluster's: no collapsing needed. */
  std::map<std::string, std::set<std::string>> byNumber;
  for (const auto& row : again) {
    EXPECT_EQ(row[2], "<null>");
    byNumber[row[1]].insert(row[0]);
  }
  std::set<std::set<std::string>> direct;
  for (auto& g : byNumber) direct.insert(g.second);
  EXPECT_EQ(direct, expected);
}

/* Failures and their texts. */
TEST_F(RtcTest, Failures) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> params;
    std::string expected;
  } cases[] = {
      {"no OUTPUTNAME", {{"OUTPUTNAME", ""}}, catalogue(kComponent, 559)},
      {"no STATEFILE", {{"STATEFILE", ""}}, catalogue(kComponent, 561)},
      {"equal prefixes", {{"OUTMATCHCOND", "C"}}, catalogue(kComponent, 560)},
      {"unknown DONTCLUSTFLD", {{"DONTCLUSTFLD", "NOPE"}}, steptest::catalogue_field(kComponent, 528, "NOPE")},
      {"MEMSIZE no number", {{"MEMSIZE", "lots"}}, catalogue(kComponent, 522)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StepHost h;
    steptest::rtc_host(h, steptest::people_csv(0, 3), state());
    for (const auto& p : c.params) h.setParameter(p.first, text(p.second));
    EXPECT_EQ(h.run(make()), 1);
    ASSERT_FALSE(h.errors().empty());
    EXPECT_EQ(h.errors()[0], c.expected);
  }
  /* A string longer than its declared bytes makes an over-long key. */
  StepHost h;
  StepTable table;
  table.addField("ID", STEP_TYPE_INTEGER);
  table.addField("S", STEP_TYPE_STRING, 3, 3);
  VqbDatavar values[2];
  values[0].setInt(1);
  values[1].assign("abcdefgh");
  ASSERT_TRUE(table.appendRow(values));
  h.addParent(table);
  h.setParameterList("FIELD_MAP", rows({{"ID", "ID"}}));
  h.setParameterList("CONDITIONS", rows({{"0", "S"}}));
  h.setParameter("OUTPUTNAME", text("CLID"));
  h.setParameter("STATEFILE", text(state().c_str()));
  EXPECT_EQ(h.run(make()), 1);
  ASSERT_FALSE(h.errors().empty());
  EXPECT_EQ(h.errors()[0], "Row 1 exceeded max size for condition 0 (9 Bytes)");
}

}  // namespace
