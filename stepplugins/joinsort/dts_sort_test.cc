/*
** The sort step through the real host, loaded from libjsplug99.so: keys
** ascending and descending, several children each reading the whole
** result, BY_GROUP numbering across children, the edge cases in one table
** (empty parent, no keys, blanks in BY_GROUP, the flag words, CHUNKSIZE 0,
** an empty BASE/SORTTEMP), status and percent, collation, spilling to run
** files with and without threads, a full disk, cancels in every phase and
** every failure with its catalogue text.
*/
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <random>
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

// Drives the sort step through a simulated host and checks its rows, log lines, status and error
// texts. The fixture opens the plugin library for each test. A test then sets options and
// parameters on a StepHost, creates the step and takes it through declare, buildOutputs,
// prepareRun and repeated nextRow calls. That order matters, because a bad setting shows up at one
// particular stage and the tests pin down which. In these tests nextRow answers 0 for a row, 1 at
// the end of a child's rows and 2 after a failure. Steps come from the library the fixture holds,
// so releaseStep is called before the fixture goes away.
constexpr const char* kComponent = "Join Sort Plugin";
using Table = std::vector<std::vector<std::string>>;

/* The sort's temporary folder; the tests count the files left in it. */
struct TempDir : steptest::TempDir {
  TempDir() : steptest::TempDir("sortstep") {}
};

class SortTest : public ::testing::Test {
 protected:
  void SetUp() override { lib = steptest::open_plugin(VQ_JSPLUG_LIBRARY); }
  // A failed creation is recorded but does not stop the test here, since EXPECT lets the null
  // pointer go back to the caller.
  StepPluginStep* make() {
    std::string error;
    StepPluginStep* step = lib->createStep("SORT", &error);
    EXPECT_NE(step, nullptr) << error;
    return step;
  }
  /* The rows child gets until its end (1) or a failure; *end the last
  ** answer. */
  static Table drain(StepHost& host, unsigned child, int* end = nullptr) {
    // The host collects the rows of all children in one list, so the length before the loop marks
    // where this child's rows begin. A second drain of the same child would return an empty table.
    size_t before = host.rows().size();
    int rc;
    while ((rc = host.nextRow(child)) == 0) {
    }
    if (end) *end = rc;
    Table out;
    for (size_t i = before; i < host.rows().size(); i++) {
      std::vector<std::string> row;
      // Values are compared as display text; a null comes out as "<null>", which the descending
      // case in EdgeCases relies on.
      for (const auto& v : host.rows()[i]) row.push_back(steptest::shown(v));
      out.push_back(row);
    }
    return out;
  }
  /* The "Sorter flags" log line, or "". */
  static std::string flagsLine(const StepHost& host) {
    for (const StepLogLine& l : host.logLines())
      if (l.text.rfind("Sorter flags", 0) == 0) return l.text;
    // Without a matching line the empty string makes the caller's comparison fail and show the
    // expected word.
    return "";
  }
  // Declared in the fixture, so it outlives the hosts, which are locals of the test bodies.
  std::unique_ptr<StepPluginLibrary> lib;
};

// The key k repeats (1 and 2 twice each) while the pairs of k and name are all different, so the
// second key decides the order within equal k.
const char* kPeople =
    "k:integer,name:string(10)\n"
    "2,bo\n"
    "1,al\n"
    "2,cy\n"
    "3,di\n"
    "1,ed\n";

/* Every row its own group here (the keys differ); equal keys share one in
** the collation test. */
TEST_F(SortTest, TwoKeysTwoChildrenAndGroupsAcrossThem) {
  TempDir temp;
  StepHost host;
  host.setOption("BASE/TEMP", temp.c_str());
  host.addParent(csv(kPeople), -1, 5);
  host.setParameterList("SORT_FIELDS", rows({{"k", "true"}, {"name", "false"}}));
  // The blanks around the name are there to be trimmed: the output column below is expected as
  // "GRP".
  host.setParameter("BY_GROUP", text(" GRP "));
  // This is the highest index, not a count: 1 means children 0 and 1.
  host.setMaxChildIndex(1);
  StepPluginStep* step = make();
  ASSERT_TRUE(host.declare(step));
  EXPECT_EQ(host.maxParents(), 1);
  EXPECT_EQ(host.maxChildren(), 32);
  // 7 is the answer to a successful buildOutputs(2) throughout these tests;
  // FailuresReportTheirCatalogueTexts shows 6 for a bad field and 0 for missing parent items.
  ASSERT_EQ(host.buildOutputs(2), 7);
  const StepOutputItems* items = host.outputItems();
  ASSERT_EQ(items->count, 3);
  EXPECT_EQ(items->items[1].maxBytes, 10);
  EXPECT_EQ(items->items[2].name.str(), "GRP");
  EXPECT_EQ(items->items[2].type, STEP_TYPE_INTEGER);
  ASSERT_EQ(host.requests().size(), 2u);
  ASSERT_TRUE(host.prepareRun());
  unsigned long long estimate = 0;
  EXPECT_TRUE(step->estimateRowCount(&estimate));
  // The estimate is the 5 given to addParent as its last argument, not a count of rows already
  // read.
  EXPECT_EQ(estimate, 5u);
  // The two initialisers run in the order written, so child 0 is read to its end before child 1
  // starts. The expected group numbers depend on this: 1 to 5 go to the first child and 6 to 10 to
  // the second.
  Table first = drain(host, 0), second = drain(host, 1);
  // Name is sorted descending ("false"), so within k = 1 "ed" comes before "al", and within k = 2
  // "cy" before "bo".
  EXPECT_EQ(first, (Table{{"1", "ed", "1"}, {"1", "al", "2"}, {"2", "cy", "3"}, {"2", "bo", "4"}, {"3", "di", "5"}}));
  EXPECT_EQ(second, (Table{{"1", "ed", "6"}, {"1", "al", "7"}, {"2", "cy", "8"}, {"2", "bo", "9"}, {"3", "di", "10"}}))
      << "one group counter for the whole step";
  EXPECT_EQ(host.nextRow(0), 1) << "and end of data again";
  host.finishRun();
  // The count is of input rows: 5, although the two children together received 10.
  EXPECT_EQ(host.logLines().back().text, "5 rows sorted");
  EXPECT_TRUE(host.errors().empty());
  host.releaseStep();
}

/* The edge cases, one row each: what the children get and the flag word. */
TEST_F(SortTest, EdgeCases) {
  struct Case {
    const char* name;
    const char* csv;
    std::vector<std::vector<const char*>> keys;
    std::vector<std::pair<const char*, const char*>> params;
    int children;
    Table want; /* what every child gets */
    // The expected log line, or nullptr to leave it unchecked. Measured against the plain
    // 0xD0000000, USE_RIDOVOREDA true adds 0x08000000 and false 0x04000000, SORT_KEEPVAR true adds
    // 0x02000000 and false 0x01000000, and FIXED_WIDTH true clears the top bit: 0xD8000000 becomes
    // 0x58000000. A collation gives the 0x08000000 form even with USE_RIDOVOREDA false.
    const char* flags;
  } cases[] = {
      {"empty parent", "k:integer\n", {{"k", "true"}}, {}, 2, {}, "Sorter flags 0xD0000000"},
      {"no sort fields: input order", "k:integer\n3\n1\n2\n", {}, {}, 2, {{"3"}, {"1"}, {"2"}}, nullptr},
      {"BY_GROUP of blanks adds no field", "k:integer\n2\n1\n", {{"k", "true"}}, {{"BY_GROUP", "   "}}, 1,
       {{"1"}, {"2"}}, nullptr},
      {"BY_GROUP without keys: one group", "k:integer\n2\n1\n", {}, {{"BY_GROUP", "G"}}, 1, {{"2", "1"}, {"1", "1"}},
       nullptr},
      {"descending, nulls last", "k:real\n1.5\n\n2.5\n", {{"k", "false"}}, {}, 1, {{"2.5"}, {"1.5"}, {"<null>"}}, nullptr},
      {"NODUPS keeps the first of each key", "k:integer,v:string\n1,a\n2,b\n1,c\n2,d\n", {{"k", "true"}},
       {{"NODUPS", "true"}}, 1, {{"1", "a"}, {"2", "b"}}, nullptr},
      {"STABLE keeps input order", "k:integer,v:string\n1,a\n0,b\n1,c\n0,d\n1,e\n", {{"k", "true"}},
       {{"STABLE", "true"}}, 1, {{"0", "b"}, {"0", "d"}, {"1", "a"}, {"1", "c"}, {"1", "e"}}, nullptr},
      {"CHUNKSIZE 0 keeps the manager's", "k:integer\n2\n1\n", {{"k", "true"}}, {{"CHUNKSIZE", "0"}}, 1,
       {{"1"}, {"2"}}, nullptr},
      {"CHUNKSIZE not numeric", "k:integer\n2\n1\n", {{"k", "true"}}, {{"CHUNKSIZE", "lots"}}, 1, {{"1"}, {"2"}},
       nullptr},
      {"empty BASE/SORTTEMP reaches the manager", "k:integer\n2\n1\n", {{"k", "true"}}, {{"BASE/SORTTEMP", ""}}, 1,
       {{"1"}, {"2"}}, nullptr},
      {"USE_RIDOVOREDA true", "k:integer\n", {}, {{"USE_RIDOVOREDA", "true"}}, 1, {}, "Sorter flags 0xD8000000"},
      {"USE_RIDOVOREDA false", "k:integer\n", {}, {{"USE_RIDOVOREDA", "false"}}, 1, {}, "Sorter flags 0xD4000000"},
      {"LINGUISTIC false decides nothing", "k:integer\n", {}, {{"LINGUISTIC", "false"}, {"USE_RIDOVOREDA", "false"}},
       1, {}, "Sorter flags 0xD4000000"},
      {"LINGUISTIC true: the collation engine", "k:integer\n", {},
       {{"LINGUISTIC", "true"}, {"USE_RIDOVOREDA", "false"}}, 1, {}, "Sorter flags 0xD8000000"},
      {"any collation option: the collation engine", "k:integer\n", {},
       {{"STRENGTH", "secondary"}, {"USE_RIDOVOREDA", "false"}}, 1, {}, "Sorter flags 0xD8000000"},
      {"a set false option marks a collation", "k:integer\n", {}, {{"NUMERIC", "false"}, {"USE_RIDOVOREDA", "no"}},
       1, {}, "Sorter flags 0xD8000000"},
      {"FIXED_WIDTH true: SORT_KEEPVAR not read", "k:integer\n", {},
       {{"FIXED_WIDTH", "true"}, {"SORT_KEEPVAR", "perhaps"}, {"USE_RIDOVOREDA", "true"}}, 1, {},
       "Sorter flags 0x58000000"},
      {"SORT_KEEPVAR true", "k:integer\n", {}, {{"SORT_KEEPVAR", "true"}}, 1, {}, "Sorter flags 0xD2000000"},
      {"SORT_KEEPVAR false", "k:integer\n", {}, {{"FIXED_WIDTH", "false"}, {"SORT_KEEPVAR", "false"}}, 1, {},
       "Sorter flags 0xD1000000"},
  };
  // One folder serves all cases, so the count after the loop covers the files of every run at
  // once.
  TempDir temp;
  for (const Case& c : cases) {
    StepHost host;
    host.setOption("BASE/TEMP", temp.c_str());
    host.addParent(csv(c.csv));
    // Without keys the parameter is left unset rather than set to an empty list; the cases without
    // sort fields depend on that.
    if (!c.keys.empty()) host.setParameterList("SORT_FIELDS", rows(c.keys));
    for (const auto& p : c.params) host.setParameter(p.first, text(p.second));
    host.setMaxChildIndex(c.children - 1);
    StepPluginStep* step = make();
    ASSERT_TRUE(host.declare(step)) << c.name;
    ASSERT_EQ(host.buildOutputs(2), 7) << c.name;
    // prepareRun could fail without reporting anything, hence the test for an empty error list
    // before its last entry is read.
    ASSERT_TRUE(host.prepareRun()) << c.name << ": " << (host.errors().empty() ? "" : host.errors().back());
    for (int child = 0; child < c.children; child++) {
      int end = 0;
      EXPECT_EQ(drain(host, (unsigned)child, &end), c.want) << c.name << ", child " << child;
      EXPECT_EQ(end, 1) << c.name;
      int percent = 0;
      VqbString status;
      // Asked after each child's end, so with two children the step already says 100 and "Done"
      // while child 1 has yet to read.
      step->getStatus(&percent, &status);
      EXPECT_EQ(percent, 100) << c.name;
      EXPECT_EQ(status.str(), "Done") << c.name;
    }
    if (c.flags) {
      EXPECT_EQ(flagsLine(host), c.flags) << c.name;
    }
    // The streamed text is evaluated only when the expectation fails, that is when the list has an
    // entry, so front() is not called on an empty list.
    EXPECT_TRUE(host.errors().empty()) << c.name << ": " << host.errors().front();
    host.finishRun();
    host.releaseStep();
  }
  EXPECT_EQ(temp.files(), 0u);
}

/* Below 20 rows the read-back percent stays 80 until "Done"; with 100 rows
** and two children it climbs by 1 every 5 rows of either. */
TEST_F(SortTest, StatusAndPercent) {
  for (int rowsIn : {7, 100}) {
    StepHost host;
    host.setOption("BASE/SORTTEMP", fs::temp_directory_path().c_str());
    std::string table = "k:integer\n";
    // Keys run downwards from rowsIn to 1, so the input arrives in exactly the reverse of the
    // wanted order.
    for (int i = 0; i < rowsIn; i++) table += std::to_string(rowsIn - i) + "\n";
    host.addParent(csv(table), -1, rowsIn);
    host.setParameterList("SORT_FIELDS", rows({{"k", "true"}}));
    host.setMaxChildIndex(1);
    StepPluginStep* step = make();
    ASSERT_TRUE(host.declare(step));
    ASSERT_EQ(host.buildOutputs(2), 7);
    ASSERT_TRUE(host.prepareRun());
    // Starts outside the range of percentages, so a getStatus that left it untouched would fail
    // the check for 0.
    int percent = -1;
    VqbString status;
    step->getStatus(&percent, &status);
    EXPECT_EQ(status.str(), "Preparing");
    EXPECT_EQ(percent, 0);
    // Both children append to the same lists: with 100 rows, indexes 0 to 99 belong to child 0 and
    // 100 to 199 to child 1.
    std::vector<int> seen;
    std::vector<std::string> texts;
    for (int child = 0; child < 2; child++) {
      while (host.nextRow((unsigned)child) == 0) {
        step->getStatus(&percent, &status);
        seen.push_back(percent);
        texts.push_back(status.str());
      }
      step->getStatus(&percent, &status);
      EXPECT_EQ(percent, 100) << "child " << child << " done";
      EXPECT_EQ(status.str(), "Done");
    }
    ASSERT_EQ(seen.size(), (size_t)(2 * rowsIn));
    if (rowsIn < 20) {
      for (int i = 0; i < rowsIn; i++) {
        EXPECT_EQ(seen[(size_t)i], 80) << i;
        EXPECT_EQ(texts[(size_t)i], "Reading results ") << i;
      }
    } else {
      EXPECT_EQ(seen[3], 80);
      EXPECT_EQ(seen[4], 80) << "5 rows of 100: step 1 over two children rounds down";
      // Ten rows make two steps of 5, halved for two children: 80 + 2 / 2 = 81. The child's 100
      // rows make 20 steps, so its last row shows 80 + 20 / 2 = 90.
      EXPECT_EQ(seen[9], 81);
      EXPECT_EQ(seen[99], 90) << "the first child's last row";
      // The 100 seen when child 0 ended does not stick. At this row 105 rows have been given out,
      // 21 steps in all, and 21 / 2 rounds down to 10, hence 90 again.
      EXPECT_EQ(seen[104], 90);
      EXPECT_EQ(seen[199], 100) << "both done";
    }
    host.releaseStep();
  }
}

/* Text keys under a collation through the step, and the refusals of the
** collation options and an unknown locale with the layer's text. */
TEST_F(SortTest, Collation) {
  // The bytes c3 84 are a capital A with diaeresis in UTF-8. The escape ends at the p because p is
  // no hex digit; a word going on with a letter from a to f would need the literal split there.
  const char* words = "w:string\nZebra\n\xc3\x84pfel\nApfel\napfel\n";
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> params;
    // Each row is a word and its group number, which shows what the collation treats as equal.
    // Bytewise, A (41) < Z (5a) < a (61) < c3, giving four groups. At primary strength the three
    // apple words are equal, so they share group 1 and STABLE leaves them in input order.
    Table want;
  } cases[] = {
      {"bytewise", {}, {{"Apfel", "1"}, {"Zebra", "2"}, {"apfel", "3"}, {"\xc3\x84pfel", "4"}}},
      {"de primary",
       {{"LOCALE", " de "}, {"STRENGTH", "PRIMARY"}, {"STABLE", "true"}},
       {{"\xc3\x84pfel", "1"}, {"Apfel", "1"}, {"apfel", "1"}, {"Zebra", "2"}}},
      {"LINGUISTIC alone: the root order", {{"LINGUISTIC", "true"}}, {{"apfel", "1"}, {"Apfel", "2"}, {"\xc3\x84pfel", "3"}, {"Zebra", "4"}}},
  };
  for (const Case& c : cases) {
    StepHost host;
    host.setOption("BASE/TEMP", fs::temp_directory_path().c_str());
    host.addParent(csv(words));
    host.setParameterList("SORT_FIELDS", rows({{"w", "true"}}));
    host.setParameter("BY_GROUP", text("G"));
    for (const auto& p : c.params) host.setParameter(p.first, text(p.second));
    ASSERT_TRUE(host.declare(make()));
    ASSERT_EQ(host.buildOutputs(2), 7) << c.name;
    ASSERT_TRUE(host.prepareRun());
    EXPECT_EQ(drain(host, 0), c.want) << c.name;
    host.releaseStep();
  }
  {
    StepHost host;
    host.addParent(csv(words));
    host.setParameter("CASE_FIRST", text("sideways"));
    ASSERT_TRUE(host.declare(make()));
    // A bad option value is refused while the outputs are built, so this host needs neither sort
    // fields nor a temporary folder.
    EXPECT_EQ(host.buildOutputs(2), 0);
    ASSERT_EQ(host.errors().size(), 1u);
    EXPECT_NE(host.errors()[0].find("CASE_FIRST"), std::string::npos) << host.errors()[0];
    EXPECT_NE(host.errors()[0].find("sideways"), std::string::npos) << host.errors()[0];
    host.releaseStep();
  }
  {
    StepHost host;
    host.setOption("BASE/TEMP", fs::temp_directory_path().c_str());
    host.addParent(csv(words));
    host.setParameterList("SORT_FIELDS", rows({{"w", "true"}}));
    host.setParameter("LOCALE", text("qq_NOWHERE"));
    ASSERT_TRUE(host.declare(make()));
    ASSERT_EQ(host.buildOutputs(2), 7);
    ASSERT_TRUE(host.prepareRun());
    // Unlike a bad option value, an unknown locale passes buildOutputs and prepareRun and is
    // reported with the first row asked for.
    EXPECT_EQ(host.nextRow(0), 2);
    ASSERT_EQ(host.errors().size(), 1u);
    EXPECT_EQ(host.errors()[0], "The locale \"qq_NOWHERE\" has no collation");
    host.releaseStep();
  }
}

/* Rows spilled to run files, on one thread and on four with threaded
** readers, come back as a stable sort of them gives; no run file stays. */
TEST_F(SortTest, SpilledRowsWithAndWithoutThreads) {
  // The fixed seed gives the same rows on each run, so a failing row number can be reproduced.
  std::mt19937 gen(11);
  std::string table = "k:integer,v:string,seq:integer\n";
  std::vector<std::pair<int, int>> ref;
  for (int i = 0; i < 20000; i++) {
    // 500 keys over 20000 rows means about 40 rows per key, so an unstable merge would be noticed.
    int k = (int)(gen() % 500);
    table += std::to_string(k) + ",value " + std::to_string(gen() % 1000) + "," + std::to_string(i) + "\n";
    ref.emplace_back(k, i);
  }
  // The reference order: keys descending, like the "false" in SORT_FIELDS, and equal keys in input
  // order, like STABLE.
  std::stable_sort(ref.begin(), ref.end(), [](auto& a, auto& b) { return a.first > b.first; });
  StepTable parent = csv(table);
  for (int threads : {1, 4}) {
    TempDir temp;
    StepHost host;
    host.addParent(parent, -1, 20000);
    host.setParameterList("SORT_FIELDS", rows({{"k", "false"}}));
    host.setParameter("BASE/SORTTEMP", text(temp.c_str()));
    // The shortest possible row, "0,value 0,0" with its newline, has 12 bytes, so the table holds
    // at least 240000 bytes of text, well above this limit.
    host.setOption("BASE/SORTBYTES", "65536");
    host.setParameter("STABLE", text("true"));
    host.setParameter("BASE/SORTTHREADS", text(std::to_string(threads).c_str()));
    host.setThreadCount(threads);
    host.setMaxChildIndex(1);
    StepPluginStep* step = make();
    ASSERT_TRUE(host.declare(step));
    ASSERT_EQ(host.buildOutputs(2), 7);
    ASSERT_TRUE(host.prepareRun());
    std::vector<std::string> statuses;
    // The sink asks for the status as rows come out and keeps a text only when it differs from the
    // one before, so the list records changes, not rows.
    host.setRowSink([&](const StepOutputItems&) {
      int p;
      VqbString s;
      step->getStatus(&p, &s);
      if (statuses.empty() || statuses.back() != s.str()) statuses.push_back(s.str());
    });
    for (unsigned child = 0; child < 2; child++) {
      size_t n = 0;
      int rc;
      while ((rc = host.nextRow(child)) == 0) {
        const StepOutputItems* out = host.outputItems();
        // seq is unique, so comparing it alone identifies the exact row, including the order among
        // equal keys.
        ASSERT_EQ(out->items[2].value.toInt64(), ref[n].second) << threads << " threads, row " << n;
        n++;
      }
      EXPECT_EQ(rc, 1);
      // Catches rows missing at the end, which the comparison inside the loop cannot see.
      EXPECT_EQ(n, ref.size());
    }
    EXPECT_GT(statuses.size(), 3u) << "merging texts while reading back";
    bool merging = false;
    for (const std::string& s : statuses) merging = merging || s.rfind("Merging data ", 0) == 0;
    EXPECT_TRUE(merging);
    bool runsLogged = false;
    for (const StepLogLine& l : host.logLines()) runsLogged = runsLogged || l.text.rfind("Run file", 0) == 0;
    EXPECT_TRUE(runsLogged) << "the layer's log lines reach the host log";
    host.finishRun();
    // Counted after finishRun but before releaseStep, so the run files must already be gone by the
    // end of the run.
    EXPECT_EQ(temp.files(), 0u);
    host.releaseStep();
  }
}

/* A disk that fills while spilling (a file-size limit in a child
** process): nextRow answers 2 with the layer's text and no run file
** stays. */
TEST_F(SortTest, FullDiskWhileSpilling) {
  TempDir temp;
  // The size limit and the ignored signal apply to a whole process, so they are set in a child and
  // leave the test runner as it was.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // By default, exceeding the file size limit kills the process with SIGXFSZ. Ignored, the write
    // fails with an error instead, which the sort can report.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {32768, 32768};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string table = "k:integer,v:string\n";
    // Rows have 23 or 24 bytes, so 5000 of them exceed 115000 bytes: more than the 100000 of
    // BASE/SORTBYTES, while a file may reach only 32768.
    for (int i = 0; i < 5000; i++) table += std::to_string(i % 77) + ",some text of the row\n";
    StepHost host;
    host.addParent(csv(table));
    host.setParameterList("SORT_FIELDS", rows({{"k", "true"}}));
    host.setOption("BASE/SORTTEMP", temp.c_str());
    host.setParameter("BASE/SORTBYTES", text("100000"));
    std::string error;
    std::unique_ptr<StepPluginLibrary> plugin(StepPluginLibrary::open(VQ_JSPLUG_LIBRARY, &error));
    StepPluginStep* step = plugin ? plugin->createStep("SORT", &error) : nullptr;
    // Plain conditions and exit codes take the place of the test macros here, since a failure
    // recorded in the forked copy would not reach the parent.
    if (step == nullptr || !host.declare(step) || host.buildOutputs(2) != 7 || !host.prepareRun()) _exit(10);
    int rc = host.nextRow(0);
    bool said = !host.errors().empty() &&
                host.errors()[0].find("the file would grow beyond the file size limit") != std::string::npos;
    size_t left = temp.files();
    host.releaseStep();
    // _exit leaves without running destructors, so the child's copy of temp does not clean up the
    // folder that the parent still checks. The first failed check decides the code.
    _exit(rc != 2 ? 11 : !said ? 12 : left != 0 ? 13 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // False if a signal ended the child, in which case there is no exit code to read.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10 set-up, 11 not 2, 12 no text, 13 run files left";
  EXPECT_EQ(temp.files(), 0u);
}

/* A cancel while reading, at the start of sorting, inside the sort (the
** progress callback) and while reading back: 421 and 2, no run files. */
TEST_F(SortTest, CancelInEveryPhase) {
  std::string table = "k:integer\n";
  // 7919 and 3000 have no common factor, so the keys are the numbers 0 to 2999, each once, in a
  // scattered order. The largest product, 2999 * 7919, is under 24 million and fits an int.
  for (int i = 0; i < 3000; i++) table += std::to_string((i * 7919) % 3000) + "\n";
  StepTable parent = csv(table);
  /* The calls of shouldContinue of a whole run: reading checks at row 0
  ** and every 75 rows (estimate 3000 / 40), and one before the rows. */
  struct Case {
    const char* name;
    // Reading asks once before the rows and then at rows 0, 75 up to 2925, which is 1 + 40 = 41
    // calls. So 41 allowed refuses the check before the sort, and 42 the next one, inside it. With
    // 3 allowed, the refusal falls at row 150. Changing the row count or the estimate shifts these
    // numbers.
    long long allowed; /* calls answered true */
  } cases[] = {
      {"before reading", 0},
      {"while reading", 3},
      {"before the sort", 41},
      {"inside the sort", 42},
      {"while reading back", 46},
  };
  for (const Case& c : cases) {
    TempDir temp;
    StepHost host;
    host.addParent(parent, -1, 3000);
    host.setParameterList("SORT_FIELDS", rows({{"k", "true"}}));
    host.setOption("BASE/SORTTEMP", temp.c_str());
    host.setParameter("BASE/SORTBYTES", text("16384"));
    StepPluginStep* step = make();
    ASSERT_TRUE(host.declare(step));
    ASSERT_EQ(host.buildOutputs(2), 7);
    ASSERT_TRUE(host.prepareRun());
    host.cancelAfter(c.allowed);
    int rc;
    // Rows may come out before the cancel, as when reading back, so the loop runs on to the first
    // answer that is not 0.
    while ((rc = host.nextRow(0)) == 0) {
    }
    EXPECT_EQ(rc, 2) << c.name;
    // Exactly one entry: the cancel must not be reported again on its way out of the sort.
    ASSERT_EQ(host.errors().size(), 1u) << c.name;
    EXPECT_EQ(host.errors()[0], catalogue(kComponent, 421)) << c.name;
    int percent;
    VqbString status;
    step->getStatus(&percent, &status);
    if (std::string(c.name) == "inside the sort") {
      EXPECT_EQ(status.str(), "Sorting data");
    }
    host.finishRun();
    EXPECT_EQ(temp.files(), 0u) << c.name;
    host.releaseStep();
  }
}

// Each case breaks one thing and expects exactly one error with its full text. Field and parent
// item errors come from buildOutputs, the others from prepareRun, so a check that moves to another
// stage fails here too.
TEST_F(SortTest, FailuresReportTheirCatalogueTexts) {
  struct Case {
    const char* what;
    std::vector<std::vector<const char*>> keys;
    std::vector<std::pair<const char*, const char*>> params;
    bool hideItems, noTemp, skipBuild;
    // 7 means that the outputs are built and the failure is left to prepareRun. The "no output
    // items" case also carries 7, although buildOutputs is skipped there, so that prepareRun is
    // still tried.
    int build; /* buildOutputs(2) */
    std::string text;
  } cases[] = {
      {"an empty FIELDNAME", {{"", "true"}}, {}, false, false, false, 6, catalogue(kComponent, 310)},
      {"a FIELDNAME the parent lacks", {{"nope", "true"}}, {}, false, false, false, 6,
       catalogue_field(kComponent, 404, "nope")},
      {"no parent items", {{"k", "true"}}, {}, true, false, false, 0, catalogue(kComponent, 315)},
      {"no temporary directory", {}, {}, false, true, false, 7, catalogue(kComponent, 597)},
      {"no output items", {}, {}, false, false, true, 7, catalogue(kComponent, 650)},
      {"FIXED_WIDTH not a boolean", {}, {{"FIXED_WIDTH", "maybe"}}, false, false, false, 7,
       catalogue(kComponent, 1809, "FIXED_WIDTH", "maybe")},
      {"SORT_KEEPVAR not a boolean", {}, {{"SORT_KEEPVAR", "2x"}}, false, false, false, 7,
       catalogue(kComponent, 1809, "SORT_KEEPVAR", "2x")},
      {"USE_RIDOVOREDA not a boolean", {}, {{"USE_RIDOVOREDA", "si"}}, false, false, false, 7,
       catalogue(kComponent, 1809, "USE_RIDOVOREDA", "si")},
      {"a temporary directory that does not exist", {}, {{"BASE/SORTTEMP", "/nonexistent/vq-sort"}}, false, false,
       false, 7, "The directory \"/nonexistent/vq-sort\" for the temporary files of a sort does not exist"},
  };
  for (const Case& c : cases) {
    StepHost host;
    // Set even in the case with a missing BASE/SORTTEMP folder, which shows that an existing
    // BASE/TEMP does not stand in for it.
    if (!c.noTemp) host.setOption("BASE/TEMP", fs::temp_directory_path().c_str());
    host.addParent(csv("k:integer\n1\n"));
    if (c.hideItems) host.hideParentItems(0);
    if (!c.keys.empty()) host.setParameterList("SORT_FIELDS", rows(c.keys));
    for (const auto& p : c.params) host.setParameter(p.first, text(p.second));
    ASSERT_TRUE(host.declare(make()));
    if (!c.skipBuild) {
      EXPECT_EQ(host.buildOutputs(2), c.build) << c.what;
    }
    if (c.build == 7) {
      EXPECT_FALSE(host.prepareRun()) << c.what;
    }
    ASSERT_EQ(host.errors().size(), 1u) << c.what;
    EXPECT_EQ(host.errors()[0], c.text) << c.what;
    host.releaseStep();
  }
  /* Without bit 2 the fields are not checked. */
  StepHost host;
  host.addParent(csv("k:integer\n1\n"));
  host.setParameterList("SORT_FIELDS", rows({{"nope", "true"}}));
  ASSERT_TRUE(host.declare(make()));
  // The same unknown field as in the 404 case, which answered 6 with bit 2 set, now gives 3 and no
  // error.
  EXPECT_EQ(host.buildOutputs(0), 3);
  EXPECT_TRUE(host.errors().empty());
  host.releaseStep();
}

}  // namespace
