/*
** The cluster update step through the real host, loaded from
** libclusplug99.so with libgroupcore.so loaded from its build folder:
** clusters by shared keys, numbers brought in INCLUSTID, sorted output and
** the SKIP/SKIPMULTIROWS split, match outputs, 1ST_INROW_STARTCLID and
** 1ST_OUTROW_MAXCLID, the cluster field in place or appended, an empty
** parent, cancels, the refused engine libraries and every failure's text.
** Tests check which rows share a number and the numbers rows brought in,
** never the engine's new numbers.
*/
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "step_testing.h"

namespace fs = std::filesystem;

namespace {

using steptest::catalogue;
using steptest::catalogue_field;
using steptest::csv;
using steptest::rows;
using steptest::text;

// The component under which catalogue() and catalogue_field() look up a message number, so a
// failure test names a number and keeps no copy of the text.
constexpr const char* kComponent = "Cluster Plugin";
using Table = std::vector<std::vector<std::string>>;

using steptest::TempDir;

/* Person rows: name, phone, mail and an id. */
const char* kPeople =
    "ID:integer,NAME:string(20),PHONE:string(12),MAIL:string(20)\n"
    "1,ann,111,a@x\n"
    "2,bob,222,b@x\n"
    "3,ann2,111,\n"   /* phone of 1 */
    "4,cid,333,b@x\n" /* mail of 2 */
    "5,dan,,\n"       /* alone */
    "6,eve,444,c@x\n"
    "7,eve2,,c@x\n";  /* mail of 6 */

class ClusterUpdateTest : public ::testing::Test {
 protected:
  // Only the fixture's own host is prepared here. A test that builds another StepHost must call
  // base() on it, directly or through peopleHost(), or set both options itself.
  void SetUp() override {
    lib = steptest::open_plugin(VQ_CLUSPLUG_LIBRARY);
    base(host);
  }
  /* The options every run takes: the temporary folder and the engine's. */
  void base(StepHost& h) {
    h.setOption("BASE/TEMP", temp.c_str());
    h.setOption("BASE/PLUGIN_PATH", VQ_GROUPCORE_DIR);
  }
  /* A second host over the people with one field passed through and the
  ** given conditions. */
  void peopleHost(StepHost& h, const std::vector<std::vector<const char*>>& conditions, const char* field = "ID") {
    // The one mapped field is output column 0 and CLID column 1; the match outputs, where asked
    // for, follow from column 2. Callers add their other parameters before the run.
    base(h);
    h.addParent(csv(kPeople));
    h.setParameterList("FIELD_MAP", rows({{field, field}}));
    h.setParameterList("CONDITIONS", rows(conditions));
    h.setParameter("OUTCLUSTID", text("CLID"));
  }
  // EXPECT and not ASSERT, because a fatal gtest assertion can stand only in a function that
  // returns void. The raw pointer goes to the host, which is given the step by run() or declare().
  StepPluginStep* make() {
    std::string error;
    StepPluginStep* step = lib->createStep("CLUSTERUPDATE", &error);
    EXPECT_NE(step, nullptr) << error;
    return step;
  }
  /* The people, every field passed through, conditions phone and mail. */
  void people(const char* table = kPeople) {
    host.addParent(csv(table));
    // Output columns are ID 0, NAME 1 and CLID 2, which the tests index directly. A test that
    // needs another list sets FIELD_MAP or CONDITIONS again after people(), and the later call
    // counts.
    host.setParameterList("FIELD_MAP", rows({{"ID", "ID"}, {"NAME", "NAME"}}));
    host.setParameterList("CONDITIONS", rows({{"0", "PHONE"}, {"1", "MAIL"}}));
    host.setParameter("OUTCLUSTID", text("CLID"));
  }
  /* Runs the step: 0 done, 1 failed. */
  int run() { return host.run(make()); }
  Table out() { return steptest::output(host); }
  // Names are compared exactly, case included. A missing name marks the test as failed but still
  // returns 0, so that callers can go on indexing their rows.
  int column(const char* name) {
    const StepOutputItems* items = host.outputItems();
    for (int i = 0; items && i < items->count; i++)
      if (items->items[i].name.str() == name) return i;
    ADD_FAILURE() << "no output " << name;
    return 0;
  }
  /* The rows (by the text of column key) grouped by the cluster column. */
  std::set<std::set<std::string>> clusters(const char* key = "ID", const char* cluster = "CLID") {
    // Grouping by the number and then dropping it leaves only who is together with whom. Rows
    // (1,12), (2,13), (3,12) become 12:{1,3} and 13:{2}, and the result is {{1,3},{2}}. The key
    // column has to be unique, since equal keys in a group merge into one.
    std::map<std::string, std::set<std::string>> groups;
    int k = column(key), c = column(cluster);
    for (const auto& r : out()) groups[r[(size_t)c]].insert(r[(size_t)k]);
    std::set<std::set<std::string>> result;
    for (auto& g : groups) result.insert(g.second);
    return result;
  }
  // Gives the number as text. An id that was not written gives a text that equals no number, so a
  // comparison with the expected number fails.
  std::string clusterOf(const std::string& id) {
    int k = column("ID"), c = column("CLID");
    for (const auto& r : out())
      if (r[(size_t)k] == id) return r[(size_t)c];
    return "<none>";
  }
  // The whole line has to match, not a part of it, so a count such as "7 rows processed" is not
  // found inside "17 rows processed".
  bool anyLog(const std::string& line) {
    for (const auto& l : host.logLines())
      if (l.text == line) return true;
    return false;
  }

  // Members are destroyed in reverse order: the host first, then the library with the step's code,
  // then the folder. Keep this order, so that the host is gone before the library it took steps
  // from.
  TempDir temp;
  std::unique_ptr<StepPluginLibrary> lib;
  StepHost host;
};

TEST_F(ClusterUpdateTest, DeclaresItsParametersInOrderWithTheirDefaults) {
  host.addParent(csv(kPeople));
  StepPluginStep* step = make();
  // Declares without running, so the step has to be given back by hand with releaseStep() at the
  // end.
  ASSERT_TRUE(host.declare(step));
  EXPECT_EQ(host.maxParents(), 1);
  EXPECT_EQ(host.maxChildren(), 1);
  std::vector<std::string> names, defaults;
  for (const auto& d : host.declared()) {
    names.push_back(d.name);
    defaults.push_back(steptest::shown(d.defaultValue));
  }
  // Compared as a vector, so the order counts as well as the names. A parameter added in the
  // middle also moves the positions used for the defaults below.
  EXPECT_EQ(names, (std::vector<std::string>{
                       "FIELD_MAP", "CONDITIONS", "INCLUSTID", "OUTCLUSTID", "BLANKISNULL", "SKIP", "COMPACT",
                       "STATEFILEPREFIX", "DONTCLUSTFLD", "OUTMATCHCOND", "CLUSTER/TEMP", "CLUSTER/BYTES",
                       "DELAYMEMALLOC", "SKIPMULTIROWS", "BASE/SORTBYTES", "SORTED", "CHUNKSIZE",
                       "BASE/SORTTHREADS", "BASE/SORTTEMP", "1ST_INROW_STARTCLID", "1ST_OUTROW_MAXCLID",
                       "WATCHFIELDS"}));
  // Positions follow the list above: 4 is BLANKISNULL, 5 SKIP, 11 CLUSTER/BYTES, 14 BASE/SORTBYTES
  // and 16 CHUNKSIZE.
  EXPECT_EQ(defaults[4], "true");
  EXPECT_EQ(defaults[5], "false");
  // 64 * 1024 * 1024, and the CHUNKSIZE default below is 16 * 1024 * 1024.
  EXPECT_EQ(defaults[11], "67108864");
  EXPECT_EQ(defaults[16], "16777216");
  EXPECT_EQ(defaults[14], "<null>");
  host.releaseStep();
}

TEST_F(ClusterUpdateTest, DelayedStartAndTheDontClusterField) {
  // All three rows share phone 1, so only SKIPME can keep them apart. Row 2 is true and stays
  // alone; the null of row 3 counts like false, and the row joins row 1.
  people("ID:integer,PHONE:string(4),MAIL:string(4),SKIPME:boolean\n1,1,,false\n2,1,,true\n3,1,,\n");
  // SKIPME is left out of the map: the step reads the field from the parent whether or not it is
  // passed through.
  host.setParameterList("FIELD_MAP", rows({{"ID", "ID"}}));
  host.setParameter("DELAYMEMALLOC", text("true"));
  host.setParameter("DONTCLUSTFLD", text("SKIPME"));
  ASSERT_EQ(run(), 0) << (host.errors().empty() ? "" : host.errors()[0]);
  EXPECT_EQ(clusters(), (std::set<std::set<std::string>>{{"1", "3"}, {"2"}}));
}

// Phone 111 joins 1 and 3, b@x joins 2 and 4, c@x joins 6 and 7. Blank keys join nothing: rows 5
// and 7 both lack a phone, and rows 3 and 5 both lack a mail, yet they stay apart.
const std::set<std::set<std::string>> kPeopleClusters = {{"1", "3"}, {"2", "4"}, {"5"}, {"6", "7"}};

TEST_F(ClusterUpdateTest, RowsSharingAKeyOfAnyConditionShareANumber) {
  people();
  /* A row of no condition may name a field the input lacks. */
  host.setParameterList("CONDITIONS", rows({{"0", "PHONE"}, {"-1", "NOPE"}, {"1", "MAIL"}}));
  ASSERT_EQ(run(), 0) << (host.errors().empty() ? "" : host.errors()[0]);
  EXPECT_EQ(clusters(), kPeopleClusters);
  /* Input order, the field map, then the appended cluster field. */
  Table t = out();
  ASSERT_EQ(t.size(), 7u);
  // Without SORTED the rows come out in the order they were read, so row i has to carry id i + 1.
  for (size_t i = 0; i < t.size(); i++) EXPECT_EQ(t[i][0], std::to_string(i + 1));
  EXPECT_EQ(host.outputItems()->count, 3);
  EXPECT_EQ(host.outputItems()->items[2].type, STEP_TYPE_INTEGER);
  EXPECT_TRUE(anyLog("7 rows processed"));
  EXPECT_TRUE(anyLog("Cluster Update: DEPRECATED node may be removed in a future release."));
  EXPECT_EQ(temp.files(), 0u) << "the temporary files are removed";
}

TEST_F(ClusterUpdateTest, NumbersBroughtInAreKeptAndJoinedByTheirClusters) {
  // The groups are those of kPeople, although row 7 now has a phone of its own: one shared key,
  // here the mail, is enough to join it to row 6.
  people(
      "ID:integer,NAME:string(20),PHONE:string(12),MAIL:string(20),OLD:integer\n"
      "1,ann,111,a@x,\n"
      "2,bob,222,b@x,70\n"
      "3,ann2,111,,40\n"
      "4,cid,333,b@x,\n"
      "5,dan,,,\n"
      "6,eve,444,c@x,90\n"
      "7,eve2,555,c@x,80\n");
  host.setParameter("INCLUSTID", text("OLD"));
  host.setParameterList("FIELD_MAP", rows({{"ID", "ID"}, {"OLD", "OLD"}}));
  ASSERT_EQ(run(), 0) << (host.errors().empty() ? "" : host.errors()[0]);
  EXPECT_EQ(clusters(), kPeopleClusters);
  EXPECT_EQ(clusterOf("1"), "40"); /* joins the numbered row 3 */
  EXPECT_EQ(clusterOf("2"), "70");
  EXPECT_EQ(clusterOf("4"), "70");
  EXPECT_EQ(clusterOf("6"), "80"); /* 90 and 80 joined: the smaller */
  EXPECT_EQ(clusterOf("7"), "80");
  int n = std::stoi(clusterOf("5"));
  // A new number has to lie above every number brought in, including the 90 that gave way to 80.
  // Otherwise it could meet a number that other rows already carry.
  EXPECT_GT(n, 90);
  /* The pass-through INCLUSTID: null from the first row without a number
  ** on (row 1 here). */
  for (const auto& r : out()) EXPECT_EQ(r[1], "<null>");
}

TEST_F(ClusterUpdateTest, PassThroughNumbersBeforeTheFirstRowWithoutOne) {
  people(
      "ID:integer,NAME:string(20),PHONE:string(12),MAIL:string(20),OLD:integer\n"
      "1,ann,111,a@x,7\n"
      "2,bob,222,b@x,9\n"
      "3,ann2,111,,\n");
  host.setParameter("INCLUSTID", text("OLD"));
  host.setParameterList("FIELD_MAP", rows({{"ID", "ID"}, {"OLD", "OLD"}}));
  ASSERT_EQ(run(), 0);
  // Rows 1 and 2 still show their own numbers in the OLD column because they come before the first
  // row without one. Row 3 has none, so OLD is null there, while CLID is 7 through the shared
  // phone 111.
  EXPECT_EQ(out(), (Table{{"1", "7", "7"}, {"2", "9", "9"}, {"3", "<null>", "7"}}));
}

TEST_F(ClusterUpdateTest, SortedSkipAndSkipMultiRows) {
  people();
  host.setParameter("SORTED", text("true"));
  ASSERT_EQ(run(), 0) << (host.errors().empty() ? "" : host.errors()[0]);
  Table sorted = out();
  ASSERT_EQ(sorted.size(), 7u);
  /* Grouped: each cluster number forms one run, numbers ascending. */
  std::vector<long> numbers;
  // Column 2 is CLID, after ID and NAME. The values are compared as numbers, because as text "10"
  // would sort before "9".
  for (const auto& r : sorted) numbers.push_back(std::stol(r[2]));
  for (size_t i = 1; i < numbers.size(); i++) EXPECT_LE(numbers[i - 1], numbers[i]);
  EXPECT_EQ(clusters(), kPeopleClusters);

  // Collects the ids of both modes. As a multiset it shows a row written by both modes as well as
  // one written by neither, so the two outputs have to split the input exactly.
  std::multiset<std::string> seen;
  for (const char* mode : {"SKIP", "SKIPMULTIROWS"}) {
    StepHost h;
    peopleHost(h, {{"0", "PHONE"}, {"1", "MAIL"}});
    h.setParameter("SORTED", text("true"));
    h.setParameter(mode, text("true"));
    ASSERT_EQ(h.run(make()), 0) << mode;
    std::set<std::string> ids;
    for (const auto& r : steptest::output(h)) ids.insert(r[0]), seen.insert(r[0]);
    // SKIP drops the rows that are alone in their cluster and SKIPMULTIROWS drops those that are
    // not. Row 5 is the only one alone, so the modes write six rows and one.
    if (std::string(mode) == "SKIP") EXPECT_EQ(ids, (std::set<std::string>{"1", "2", "3", "4", "6", "7"}));
    else EXPECT_EQ(ids, (std::set<std::string>{"5"}));
    // The line counts what was read and not what was written, so it says 7 in both modes.
    EXPECT_TRUE(std::any_of(h.logLines().begin(), h.logLines().end(),
                            [](const StepLogLine& l) { return l.text == "7 rows read in"; }));
  }
  EXPECT_EQ(seen, (std::multiset<std::string>{"1", "2", "3", "4", "5", "6", "7"}));
  EXPECT_EQ(temp.files(), 0u);
}

TEST_F(ClusterUpdateTest, MatchOutputsTellWhetherAKeyIsShared) {
  // Runs with and without sorting, since the flags must stay with their rows when the order
  // changes.
  for (const char* sorted : {"false", "true"}) {
    StepHost h;
    peopleHost(h, {{"0", "PHONE"}, {"1", "MAIL"}});
    h.setParameter("OUTMATCHCOND", text("M"));
    h.setParameter("SORTED", text(sorted));
    ASSERT_EQ(h.run(make()), 0) << (h.errors().empty() ? "" : h.errors()[0]);
    const StepOutputItems* items = h.outputItems();
    ASSERT_EQ(items->count, 4);
    // The names are the OUTMATCHCOND text and a count from 1, so condition 0 is reported in M1 and
    // condition 1 in M2.
    EXPECT_EQ(items->items[2].name.str(), "M1");
    EXPECT_EQ(items->items[3].name.str(), "M2");
    EXPECT_EQ(items->items[3].type, STEP_TYPE_BOOLEAN);
    std::map<std::string, std::pair<std::string, std::string>> match;
    // Keyed by ID because the sorted run may write the rows in another order. Column 1, the
    // cluster number, is left out of the comparison.
    for (const auto& r : steptest::output(h)) match[r[0]] = {r[2], r[3]};
    // A flag speaks of its own condition, not of the cluster. Row 6 is in a cluster with row 7
    // through the mail, so M2 is true, but no other row has its phone 444, so M1 is false. A blank
    // key gives false.
    std::map<std::string, std::pair<std::string, std::string>> expected = {
        {"1", {"true", "false"}}, {"2", {"false", "true"}}, {"3", {"true", "false"}},
        {"4", {"false", "true"}}, {"5", {"false", "false"}}, {"6", {"false", "true"}},
        {"7", {"false", "true"}}};
    EXPECT_EQ(match, expected) << "sorted " << sorted;
  }
  EXPECT_EQ(temp.files(), 0u);
}

TEST_F(ClusterUpdateTest, FirstInputRowCarriesTheStartingNumber) {
  // Row 0 only carries the starting number 1000. Row 1 brings 1005, row 2 joins it by phone 111,
  // and row 3 shares nothing and needs a new number.
  people(
      "ID:integer,NAME:string(20),PHONE:string(12),MAIL:string(20),OLD:integer\n"
      "0,start,,,1000\n"
      "1,ann,111,a@x,1005\n"
      "2,ann2,111,,\n"
      "3,bob,222,,\n");
  host.setParameter("INCLUSTID", text("OLD"));
  host.setParameter("1ST_INROW_STARTCLID", text("true"));
  ASSERT_EQ(run(), 0) << (host.errors().empty() ? "" : host.errors()[0]);
  Table t = out();
  ASSERT_EQ(t.size(), 3u); /* the first row is not written */
  EXPECT_EQ(clusterOf("1"), "1005");
  EXPECT_EQ(clusterOf("2"), "1005");
  // The new number must pass not only the start of 1000 but also the 1005 brought in after it.
  EXPECT_GT(std::stol(clusterOf("3")), 1005);
  EXPECT_TRUE(anyLog("3 rows processed")) << "the first row is neither stored nor written";

  StepHost below;
  base(below);
  // The first row sets the start to 1000 and the second brings 999, one below it, which has to
  // fail the run.
  below.addParent(csv("OLD:integer,PHONE:string(4)\n1000,\n999,1\n"));
  below.setParameterList("FIELD_MAP", rows({{"PHONE", "PHONE"}}));
  below.setParameterList("CONDITIONS", rows({{"0", "PHONE"}}));
  below.setParameter("OUTCLUSTID", text("CLID"));
  below.setParameter("INCLUSTID", text("OLD"));
  below.setParameter("1ST_INROW_STARTCLID", text("true"));
  EXPECT_EQ(below.run(make()), 1);
  ASSERT_FALSE(below.errors().empty());
  // The Failures test expects the same message for a negative number: with a starting number, the
  // lowest number allowed is that start.
  EXPECT_EQ(below.errors().back(), catalogue(kComponent, 557));
  EXPECT_EQ(temp.files(), 0u);
}

TEST_F(ClusterUpdateTest, FirstOutputRowCarriesTheLargestNumber) {
  people(
      "ID:integer,NAME:string(20),PHONE:string(12),MAIL:string(20),OLD:integer\n"
      "1,ann,111,a@x,50\n"
      "2,ann2,111,,\n");
  host.setParameter("INCLUSTID", text("OLD"));
  host.setParameter("1ST_OUTROW_MAXCLID", text("true"));
  ASSERT_EQ(run(), 0);
  // Two input rows give three output rows. The extra one comes first, with null in the mapped
  // fields and the largest number, 50, in the cluster field.
  EXPECT_EQ(out(), (Table{{"<null>", "<null>", "50"}, {"1", "ann", "50"}, {"2", "ann2", "50"}}));
}

TEST_F(ClusterUpdateTest, TheClusterFieldReplacesAFieldOfTheSameNameOnly) {
  struct Case {
    const char* outName;
    int count;     /* outputs */
    int position;  /* of the cluster field */
  } cases[] = {{"NAME", 2, 1}, {"name", 3, 2}};
  // "NAME" equals a mapped field, so the cluster field takes its place and the count stays 2.
  // "name" differs in case, so it is a new field appended at position 2.
  for (const Case& c : cases) {
    StepHost h;
    base(h);
    h.addParent(csv(kPeople));
    h.setParameterList("FIELD_MAP", rows({{"ID", "ID"}, {"NAME", "NAME"}}));
    h.setParameterList("CONDITIONS", rows({{"0", "PHONE"}}));
    h.setParameter("OUTCLUSTID", text(c.outName));
    ASSERT_EQ(h.run(make()), 0) << c.outName;
    const StepOutputItems* items = h.outputItems();
    ASSERT_EQ(items->count, c.count) << c.outName;
    EXPECT_EQ(items->items[c.position].name.str(), c.outName);
    // The integer type holds in both cases: a replaced NAME, declared as string(20), does not keep
    // its own type.
    EXPECT_EQ(items->items[c.position].type, STEP_TYPE_INTEGER);
    Table t = steptest::output(h);
    EXPECT_EQ(t[0][(size_t)c.position], t[2][(size_t)c.position]) << "rows 1 and 3 share a phone";
    // With the cluster field appended, the original NAME has to come through unchanged beside it.
    if (c.count == 3) {
      EXPECT_EQ(t[0][1], "ann");
    }
  }
}

TEST_F(ClusterUpdateTest, AnEmptyParentEndsAtOnce) {
  people("ID:integer,NAME:string(20),PHONE:string(12),MAIL:string(20)\n");
  // Goes through the phases one by one instead of calling run(), so that the result of the first
  // nextRow() can be checked. The order is declare, outputs, prepare, rows, finish, release.
  StepPluginStep* step = make();
  ASSERT_TRUE(host.declare(step));
  ASSERT_NE(host.buildOutputs(2), 0);
  ASSERT_TRUE(host.prepareRun());
  // The very first call already reports the end, with no row delivered and no error.
  EXPECT_EQ(host.nextRow(), 1);
  host.finishRun();
  host.releaseStep();
  EXPECT_TRUE(anyLog("0 rows processed"));
  EXPECT_EQ(temp.files(), 0u);
}

TEST_F(ClusterUpdateTest, ACancelThroughTheEngineStopsWithItsMessage) {
  people();
  // Set before the run. The cancel has to end the run as a failure with a message of its own, and
  // the temporary files have to be gone just as after a full run.
  host.cancelAfter(0);
  EXPECT_EQ(run(), 1);
  ASSERT_FALSE(host.errors().empty());
  EXPECT_EQ(host.errors().back(), catalogue(kComponent, 548));
  EXPECT_EQ(temp.files(), 0u);
}

TEST_F(ClusterUpdateTest, AnOverlongKeyFailsTheRow) {
  /* A parent that delivers 30 characters in a field declared with 10
  ** bytes. */
  StepHost h;
  base(h);
  StepTable table;
  // The declared width is what the step can plan its key size on; the value below is three times
  // as long.
  table.addField("K", STEP_TYPE_STRING, 10, 10);
  VqbDatavar value = VqbDatavar::owning(std::string(30, 'k').c_str());
  size_t bad = 0;
  // If the table does not take such a value, the step can never see one and there is nothing to
  // test, so the test is skipped and not failed.
  if (!table.appendRow(&value, &bad)) GTEST_SKIP() << "the host refuses values longer than declared";
  h.addParent(table);
  h.setParameterList("FIELD_MAP", rows({{"K", "K"}}));
  h.setParameterList("CONDITIONS", rows({{"0", "K"}}));
  h.setParameter("OUTCLUSTID", text("CLID"));
  EXPECT_EQ(h.run(make()), 1);
  ASSERT_FALSE(h.errors().empty());
  // Rows are counted from 1, while the condition keeps the number 0 it was given. The 31 bytes are
  // the 30 characters and one more.
  EXPECT_EQ(h.errors().back(), "Row 1 exceeded max size for condition 0 (31 Bytes)");
  EXPECT_EQ(temp.files(), 0u);
}

TEST_F(ClusterUpdateTest, Failures) {
  struct Case {
    const char* name;
    std::string table;
    std::vector<std::pair<const char*, const char*>> parameters;
    std::vector<std::vector<const char*>> conditions;
    std::string message; /* every failure says why */
    // Stands last and has a default, so that only a case about the field map needs to write it
    // out.
    std::vector<std::vector<const char*>> map = {{"PHONE", "PHONE"}};
  } cases[] = {
      {"no OUTCLUSTID", kPeople, {{"OUTCLUSTID", ""}}, {{"0", "PHONE"}}, catalogue(kComponent, 524)},
      {"no conditions", kPeople, {}, {}, catalogue(kComponent, 543)},
      {"missing condition field", kPeople, {}, {{"0", "NOPE"}}, catalogue_field(kComponent, 545, "NOPE")},
      {"missing field under OUTMATCHCOND", kPeople, {{"OUTMATCHCOND", "M"}}, {{"0", "NOPE"}},
       catalogue_field(kComponent, 545, "NOPE")},
      {"missing field-map field", kPeople, {}, {{"0", "PHONE"}}, catalogue_field(kComponent, 546, "FAX"),
       {{"PHONE", "PHONE"}, {"FAX", "FAX"}}},
      {"bad COND_NUM", kPeople, {}, {{"x", "PHONE"}}, catalogue(kComponent, 544)},
      {"INCLUSTID not an input", kPeople, {{"INCLUSTID", "NOPE"}}, {{"0", "PHONE"}},
       catalogue_field(kComponent, 554, "NOPE")},
      {"INCLUSTID not an integer", kPeople, {{"INCLUSTID", "NAME"}}, {{"0", "PHONE"}}, catalogue(kComponent, 555)},
      {"SKIP without SORTED", kPeople, {{"SKIP", "true"}}, {{"0", "PHONE"}}, catalogue(kComponent, 525)},
      {"SKIPMULTIROWS without SORTED", kPeople, {{"SKIPMULTIROWS", "true"}}, {{"0", "PHONE"}},
       catalogue(kComponent, 526)},
      {"SKIP and SKIPMULTIROWS", kPeople, {{"SKIP", "true"}, {"SKIPMULTIROWS", "true"}, {"SORTED", "true"}},
       {{"0", "PHONE"}}, catalogue(kComponent, 527)},
      {"DONTCLUSTFLD not an input", kPeople, {{"DONTCLUSTFLD", "NOPE"}}, {{"0", "PHONE"}},
       catalogue_field(kComponent, 528, "NOPE")},
      {"CLUSTER/BYTES not a size", kPeople, {{"CLUSTER/BYTES", "lots"}}, {{"0", "PHONE"}},
       catalogue(kComponent, 522)},
      {"CHUNKSIZE not a size", kPeople, {{"CHUNKSIZE", "-5"}}, {{"0", "PHONE"}}, catalogue(kComponent, 542)},
      {"state file with 1ST_INROW_STARTCLID", kPeople,
       {{"STATEFILEPREFIX", "state"}, {"1ST_INROW_STARTCLID", "true"}, {"INCLUSTID", "ID"}}, {{"0", "PHONE"}},
       catalogue(kComponent, 552)},
      {"no number on the first row", "OLD:integer,PHONE:string(4)\n,1\n",
       {{"1ST_INROW_STARTCLID", "true"}, {"INCLUSTID", "OLD"}}, {{"0", "PHONE"}}, catalogue(kComponent, 556)},
      {"negative number", "OLD:integer,PHONE:string(4)\n-3,1\n", {{"INCLUSTID", "OLD"}}, {{"0", "PHONE"}},
       catalogue(kComponent, 557)},
      {"watch field missing", kPeople, {}, {{"0", "PHONE"}}, "Watch Field 'NOPE' not found in parent"},
  };
  for (const Case& c : cases) {
    StepHost h;
    base(h);
    h.addParent(csv(c.table));
    h.setParameterList("FIELD_MAP", rows(c.map));
    // Set before the case's own parameters, so that the first case can replace it. The conditions
    // come from the case alone.
    h.setParameter("OUTCLUSTID", text("CLID"));
    h.setRunMode(1);
    for (const auto& p : c.parameters) h.setParameter(p.first, text(p.second));
    h.setParameterList("CONDITIONS", rows(c.conditions));
    // WATCHFIELDS is a list and does not fit the name and text pairs of a case, so it is set here
    // by the case's name. Renaming the case means changing this line too.
    if (std::string(c.name) == "watch field missing") h.setParameterList("WATCHFIELDS", rows({{"NOPE", "x"}}));
    EXPECT_EQ(h.run(make()), 1) << c.name;
    ASSERT_FALSE(h.errors().empty()) << c.name;
    // The last error is the one compared, so messages before it do not matter, but nothing may be
    // reported after it.
    EXPECT_EQ(h.errors().back(), c.message) << c.name;
    EXPECT_EQ(temp.files(), 0u) << c.name;
  }
}

/* Run as a user runs it: vqsteprun, no BASE/PLUGIN_PATH (the engine is
** found beside the plug-in), no BASE/TEMP (the system's folder), an
** untyped header; a condition field that is missing is named. */
TEST_F(ClusterUpdateTest, ThroughVqsteprunWithoutPluginPath) {
  std::string d = temp.path();
  std::ofstream(d + "/people.csv") << "ID:integer,PHONE,MAIL\n1,111,a@x\n2,222,b@x\n3,111,\n4,333,b@x\n";
  // Both jobs are the same but for the field of condition 0. The stream is a temporary that closes
  // at the end of the statement, so the file is complete before the program starts.
  auto job = [&](const char* name, const char* field) {
    std::ofstream(d + "/" + name) << "{\"step\": \"CLUSTERUPDATE\", \"parents\": [{\"csv\": \"people.csv\"}],"
                                  << " \"parameters\": {\"FIELD_MAP\": [[\"ID\", \"ID\"]], \"OUTCLUSTID\": \"CLID\","
                                  << " \"SORTED\": true, \"CONDITIONS\": [[0, \"" << field << "\"], [1, \"MAIL\"]]}}";
  };
  job("good.json", "PHONE");
  job("bad.json", "FAX");
  // TMPDIR makes the test's folder the system's temporary folder for the child process, and the
  // configuration path names no real file, so settings of the machine do not reach the run.
  std::vector<std::string> env = {"TMPDIR=" + d, "VQ_CONFIG_FILE=/nonexistent"};
  steptest::ProgramRun good =
      steptest::run_program({VQ_VQSTEPRUN, VQ_CLUSPLUG_LIBRARY, d + "/good.json"}, temp.path(), env);
  ASSERT_EQ(good.status, 0) << good.err;
  EXPECT_EQ(good.out.substr(0, good.out.find('\n')), "ID:integer,CLID:integer");
  /* 1 and 3 share a phone, 2 and 4 a mail. */
  std::map<std::string, std::set<std::string>> groups;
  // After the header each line is an id, a comma and a cluster number. The number is the group's
  // key and is dropped afterwards, as in clusters().
  std::istringstream lines(good.out.substr(good.out.find('\n') + 1));
  for (std::string line; std::getline(lines, line);)
    groups[line.substr(line.find(',') + 1)].insert(line.substr(0, line.find(',')));
  std::set<std::set<std::string>> got;
  for (auto& g : groups) got.insert(g.second);
  EXPECT_EQ(got, (std::set<std::set<std::string>>{{"1", "3"}, {"2", "4"}}));
  steptest::ProgramRun bad =
      steptest::run_program({VQ_VQSTEPRUN, VQ_CLUSPLUG_LIBRARY, d + "/bad.json"}, temp.path(), env);
  EXPECT_EQ(bad.status, 1);
  // Looks for a part, since standard error may hold other lines. The message must name FAX, the
  // field the job asked for.
  EXPECT_NE(bad.err.find("error: " + catalogue_field(kComponent, 545, "FAX")), std::string::npos) << bad.err;
}

/* A plug-in folder a user makes of links to the built or installed
** plug-ins finds the engine beside the file a link leads to; a copy of
** the plug-in without the engine beside it says where the engine was
** looked for and which option names its folder. */
TEST_F(ClusterUpdateTest, TheEngineIsFoundBesideTheFileALinkLeadsTo) {
  std::string d = temp.path();
  fs::create_directories(d + "/links");
  fs::create_directories(d + "/copy");
  // The link's own folder holds no engine, so this case passes only if the link is followed to the
  // real file before the search.
  fs::create_symlink(VQ_CLUSPLUG_LIBRARY, d + "/links/libclusplug99.so");
  fs::copy_file(VQ_CLUSPLUG_LIBRARY, d + "/copy/libclusplug99.so");
  std::ofstream(d + "/people.csv") << "ID:integer,PHONE\n1,111\n2,222\n3,111\n";
  auto job = [&](const char* name, const std::string& options) {
    std::ofstream(d + "/" + name) << "{\"step\": \"CLUSTERUPDATE\", \"parents\": [{\"csv\": \"people.csv\"}],"
                                  << " \"options\": {" << options << "}, \"parameters\": {\"FIELD_MAP\": [[\"ID\", "
                                  << "\"ID\"]], \"OUTCLUSTID\": \"CLID\", \"CONDITIONS\": [[0, \"PHONE\"]]}}";
  };
  // The same copy of the plug-in runs with both jobs. Only the option differs, so it alone decides
  // between success and the error.
  job("plain.json", "");
  job("named.json", std::string("\"BASE/PLUGIN_PATH\": \"") + VQ_GROUPCORE_DIR + "\"");
  struct Case {
    std::string plugin, job;
    int status;
    std::string error; /* a part of standard error; empty: none looked for */
  } cases[] = {
      {d + "/links/libclusplug99.so", "plain.json", 0, ""},
      {d + "/copy/libclusplug99.so", "named.json", 0, ""},
      {d + "/copy/libclusplug99.so", "plain.json", 1,
       "libgroupcore.so is not in " + d + "/copy (the option BASE/PLUGIN_PATH names the folder that holds it)"},
  };
  std::vector<std::string> env = {"TMPDIR=" + d, "VQ_CONFIG_FILE=/nonexistent"};
  for (const Case& c : cases) {
    steptest::ProgramRun run = steptest::run_program({VQ_VQSTEPRUN, c.plugin, d + "/" + c.job}, d, env);
    EXPECT_EQ(run.status, c.status) << c.plugin << " " << c.job << ": " << run.err;
    if (c.status == 0) {
      // Four line ends: the header and the three rows of people.csv.
      EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 4) << run.out;
    }
    if (!c.error.empty()) {
      EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
    }
  }
}

TEST_F(ClusterUpdateTest, NoTemporaryDirectory) {
  StepHost h;
  peopleHost(h, {{"0", "PHONE"}}, "PHONE");
  // Set after peopleHost(), which has already given a folder through base(), so that this value
  // replaces it.
  h.setOption("BASE/TEMP", "");
  EXPECT_EQ(h.run(make()), 1);
  ASSERT_FALSE(h.errors().empty());
  EXPECT_EQ(h.errors().back(), catalogue(kComponent, 423));
}

TEST_F(ClusterUpdateTest, UntrustedOrIncompleteEngineLibrariesAreRefused) {
  /* A folder anyone may write, holding a copy of the engine. */
  TempDir open;
  fs::copy_file(fs::path(VQ_GROUPCORE_DIR) / "libgroupcore.so", fs::path(open.c_str()) / "libgroupcore.so");
  // Done after the copy and with chmod, whose mode the umask does not reduce, so the folder really
  // is open to group and others.
  chmod(open.c_str(), 0777);
  struct Case {
    std::string dir;
    std::string expected; /* a part of the report */
  } cases[] = {
      {open.c_str(), "not trusted (group or others may write it)"},
      {VQ_GROUPCORE_PARTIAL_DIR, "cue_shutdown"},
      {temp.c_str(), "libgroupcore.so"},
  };
  // Three refusals: a folder others may write, a library whose report names cue_shutdown, and a
  // folder with no engine at all. Each must fail the run with a report that tells which it was.
  for (const Case& c : cases) {
    StepHost h;
    // Set by hand and not through base(), because here the engine's folder is what changes.
    h.setOption("BASE/TEMP", temp.c_str());
    h.setOption("BASE/PLUGIN_PATH", c.dir.c_str());
    h.addParent(csv(kPeople));
    h.setParameterList("FIELD_MAP", rows({{"PHONE", "PHONE"}}));
    h.setParameterList("CONDITIONS", rows({{"0", "PHONE"}}));
    h.setParameter("OUTCLUSTID", text("CLID"));
    EXPECT_EQ(h.run(make()), 1) << c.dir;
    ASSERT_FALSE(h.errors().empty());
    EXPECT_NE(h.errors().back().find(c.expected), std::string::npos) << h.errors().back();
    EXPECT_EQ(temp.files(), 0u);
  }
  /* Neither engine stays loaded: the partial one shares the file name. */
  FILE* maps = fopen("/proc/self/maps", "r");
  ASSERT_NE(maps, nullptr);
  char line[4096];
  bool loaded = false;
  while (fgets(line, sizeof line, maps)) loaded = loaded || strstr(line, "libgroupcore.so") != nullptr;
  fclose(maps);
  EXPECT_FALSE(loaded);
}

TEST_F(ClusterUpdateTest, AStateFileCarriesClustersIntoTheNextRun) {
  // The state file lies in the test's folder and is meant to stay, so this test does not expect
  // the folder to be empty.
  std::string prefix = std::string(temp.c_str()) + "/clusters.state";
  std::string first, second;
  for (int run = 0; run < 2; run++) {
    StepHost h;
    base(h);
    h.setRunMode(1);
    // The first run sees only phone 111. The second brings a phone not seen before, 222, ahead of
    // 111, so numbers given merely by row order would not pass.
    h.addParent(csv(run == 0 ? "ID:integer,PHONE:string(4)\n1,111\n" : "ID:integer,PHONE:string(4)\n2,222\n3,111\n"));
    h.setParameterList("FIELD_MAP", rows({{"ID", "ID"}}));
    h.setParameterList("CONDITIONS", rows({{"0", "PHONE"}}));
    h.setParameter("OUTCLUSTID", text("CLID"));
    // Each pass has a host of its own and the same prefix, so the state file is what links the
    // second run to the first.
    h.setParameter("STATEFILEPREFIX", text(prefix.c_str()));
    ASSERT_EQ(h.run(make()), 0) << (h.errors().empty() ? "" : h.errors()[0]);
    Table t = steptest::output(h);
    if (run == 0) {
      first = t[0][1];
    } else {
      second = t[1][1];
      // Phone 222 is new in the second run and must not be given the number that the state file
      // already holds for phone 111.
      EXPECT_NE(t[0][1], first);
    }
  }
  // Row 3 of the second run shares phone 111 with row 1 of the first, so it has to get the very
  // same number.
  EXPECT_EQ(second, first);
  struct stat st;
  ASSERT_EQ(stat(prefix.c_str(), &st), 0);
  // The file is named exactly as the prefix. The mask leaves only the permission bits, which must
  // let the owner read and write and give nobody else access.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
