/*
** The key join step through the real host, loaded from libjsplug99.so: a
** differential test against SQLite on random tables (every join type,
** JOIN_NULLS on and off, both memory loads and the sorted way, one and two
** conditions), the edge cases in one table, the memory budget and block
** limits, parameters and their failures, cancels, the temporary files
** left behind (none), and raw rows that write what values write, merged
** or sorted.
*/
#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "step_testing.h"

namespace {

using steptest::catalogue;
using steptest::catalogue_field;
using steptest::csv;
using steptest::rows;

constexpr const char* kComponent = "Join Sort Plugin";
const char* const kModes[] = {"LEFT", "RIGHT", "NONE"};

using Rows = std::vector<std::vector<std::string>>;

/* A temporary directory for the sorted way; the test checks it is left
** empty. */
struct TempDir : vqtest::TempDir {
  TempDir() : vqtest::TempDir("dts_join") {}
  int entries() const {
    DIR* d = opendir(c_str());
    int n = 0;
    while (dirent* e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") n++;
    closedir(d);
    return n;
  }
};

/* One join through the host. */
struct Join {
  std::string left, right;
  std::vector<std::vector<const char*>> joins, outputs;
  const char* type = "INNER";
  const char* memload = "NONE";
  bool joinNulls = false;
  std::vector<std::pair<const char*, VqbDatavar>> extra;
  long long leftEstimate = -1, rightEstimate = -1;
};

/* A join written as CSV (vqsteprun's output) through CSV parents, the raw
** rows offered or not: the text, the answer, and whether the log says
** that the sides were merged without a sort. */
struct CsvJoin {
  steptest::CsvRun run;
  bool merged = false;
  std::string error;
};

class JoinTest : public ::testing::Test {
 protected:
  void SetUp() override { lib = steptest::open_plugin(VQ_JSPLUG_LIBRARY); }
  StepPluginStep* make() {
    std::string error;
    StepPluginStep* step = lib->createStep("JOIN", &error);
    EXPECT_NE(step, nullptr) << error;
    return step;
  }
  /* Sets the host up for j but for its parents. */
  void parameters(StepHost& host, const Join& j, const TempDir& temp) {
    host.setOption("BASE/TEMP", temp.c_str());
    host.setParameterList("JOINS", rows(j.joins));
    host.setParameterList("OUTPUT_FIELDS", rows(j.outputs));
    if (j.type) host.setParameter("JOINTYPE", VqbDatavar::owning(j.type));
    if (j.memload) host.setParameter("MEMLOAD", VqbDatavar::owning(j.memload));
    VqbDatavar nulls;
    nulls.setBool(j.joinNulls);
    host.setParameter("JOIN_NULLS", nulls);
    for (const auto& e : j.extra) host.setParameter(e.first, e.second);
  }
  /* Sets the host up for j; the step is declared and its outputs built. */
  StepPluginStep* setUp(StepHost& host, const Join& j, const TempDir& temp) {
    host.addParent(csv(j.left), 0, j.leftEstimate);
    host.addParent(csv(j.right), 1, j.rightEstimate);
    parameters(host, j, temp);
    StepPluginStep* step = make();
    EXPECT_TRUE(host.declare(step));
    EXPECT_EQ(host.buildOutputs(2), 7) << (host.errors().empty() ? "" : host.errors()[0]);
    return step;
  }
  /* Runs j through CSV parents with its output written as CSV, the raw
  ** rows offered or not (MEMLOAD NONE unless j says otherwise). */
  CsvJoin csvJoin(const Join& j, bool raw) {
    CsvJoin r;
    TempDir temp;
    {
      StepHost host;
      host.addParent(steptest::csv_source(j.left), 0);
      host.addParent(steptest::csv_source(j.right), 1);
      parameters(host, j, temp);
      r.run = steptest::run_csv(host, make(), raw);
      for (const StepLogLine& l : host.logLines())
        r.merged = r.merged || l.text.find("merged without sorting") != std::string::npos;
      if (!host.errors().empty()) r.error = host.errors()[0];
    }
    EXPECT_EQ(temp.entries(), 0) << "temporary files left";
    return r;
  }
  /* Runs j to its end: the rows in output order, or a failure in *error. */
  Rows run(const Join& j, std::string* error = nullptr, int* rc = nullptr) {
    TempDir temp;
    StepHost host;
    setUp(host, j, temp);
    int result = 1;
    if (!host.prepareRun()) {
      result = -1;
    } else {
      while ((result = host.nextRow()) == 0) {
      }
      if (result == 1) { EXPECT_EQ(host.nextRow(), 1) << "after the end, the end again"; }
    }
    host.finishRun();
    host.releaseStep();
    EXPECT_EQ(temp.entries(), 0) << "temporary files left";
    if (rc) *rc = result;
    if (error) *error = host.errors().empty() ? "" : host.errors()[0];
    if (result != 1 && !error) ADD_FAILURE() << (host.errors().empty() ? "no text" : host.errors()[0]);
    return steptest::output(host);
  }
  std::unique_ptr<StepPluginLibrary> lib;
};

Rows sorted(Rows r) {
  std::sort(r.begin(), r.end());
  return r;
}

/* ------------------------------------------------------------ SQLite */

struct Db {
  Db() { sqlite3_open(":memory:", &db); }
  ~Db() { sqlite3_close(db); }
  void exec(const std::string& sql) {
    char* err = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "") << sql;
  }
  Rows query(const std::string& sql) {
    Rows out;
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    while (sqlite3_step(st) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int i = 0; i < sqlite3_column_count(st); i++) {
        const unsigned char* t = sqlite3_column_text(st, i);
        row.push_back(t ? (const char*)t : "<null>");
      }
      out.push_back(row);
    }
    sqlite3_finalize(st);
    return out;
  }
  sqlite3* db = nullptr;
};

/* Random tables: an integer key a (real on the right, so 2 meets 2.0), a
** text key b, nulls and duplicates from small domains. */
void random_tables(std::mt19937& rng, std::string* left, std::string* right, Db& db) {
  std::uniform_int_distribution<int> count(0, 14), key(0, 5), text(0, 4);
  const char* texts[] = {"x", "y", "zz", "", "w"};
  db.exec("DROP TABLE IF EXISTS l; DROP TABLE IF EXISTS r;"
          "CREATE TABLE l(id INTEGER, a INTEGER, b TEXT); CREATE TABLE r(id INTEGER, a REAL, b TEXT);");
  for (int side = 0; side < 2; side++) {
    std::string& out = side == 0 ? *left : *right;
    out = side == 0 ? "id:integer,a:integer,b:string\n" : "id:integer,a:real,b:string\n";
    int n = count(rng);
    for (int i = 0; i < n; i++) {
      int a = key(rng), b = text(rng);
      bool aNull = a == 5, bNull = b == 4;
      std::string av = aNull ? "" : std::to_string(a) + (side == 1 ? ".0" : "");
      std::string bv = bNull ? "" : std::string("\"") + texts[b] + "\"";
      out += std::to_string(i + 1) + "," + av + "," + bv + "\n";
      db.exec(std::string("INSERT INTO ") + (side == 0 ? "l" : "r") + " VALUES(" + std::to_string(i + 1) + "," +
              (aNull ? "NULL" : av) + "," + (bNull ? "NULL" : "'" + std::string(texts[b]) + "'") + ")");
    }
  }
}

TEST_F(JoinTest, EqualsSQLiteOnRandomTables) {
  std::mt19937 rng(20261228);
  Db db;
  const char* types[] = {"INNER", "LEFT", "RIGHT", "FULL"};
  for (int round = 0; round < 40; round++) {
    Join j;
    random_tables(rng, &j.left, &j.right, db);
    j.outputs = {{"id", "LID", "0"}, {"b", "LB", "0"}, {"id", "RID", "1"}, {"b", "RB", "1"}};
    for (int conditions = 1; conditions <= 2; conditions++) {
      j.joins = {{"0", "a", "a"}};
      if (conditions == 2) j.joins.push_back({"1", "b", "b"});
      for (const char* type : types) {
        if (conditions == 2 && std::string(type) == "FULL") continue;
        for (bool nulls : {false, true}) {
          const char* eq = nulls ? " IS " : " = ";
          std::string on = std::string("(l.a") + eq + "r.a)";
          if (conditions == 2) on += std::string(" OR (l.b") + eq + "r.b)";
          std::string kind = std::string(type) == "INNER" ? "JOIN" : std::string(type) + " JOIN";
          Rows want = sorted(db.query("SELECT l.id, l.b, r.id, r.b FROM l " + kind + " r ON " + on));
          for (const char* mode : kModes) {
            j.type = type, j.memload = mode, j.joinNulls = nulls;
            SCOPED_TRACE(std::string(type) + " " + mode + (nulls ? " nulls" : "") + " conditions " +
                         std::to_string(conditions) + " round " + std::to_string(round) + "\n" + j.left + "--\n" +
                         j.right);
            EXPECT_EQ(sorted(run(j)), want);
          }
        }
      }
    }
  }
}

/* --------------------------------------------------------- raw rows */


/* Sides of random rows: a text key k from a small domain (so that keys
** repeat), 5% null, a second key n, a text t of every form the writer
** knows (quoted, with a comma, empty, null), and lines that are not
** canonical ("+5", quotes a text needs not). */
std::string random_side(std::mt19937& rng, int rows, int id0) {
  const char* texts[] = {"x", "\"y,z\"", "", "\"\"", "\"plain\"", "say \"\"hi\"\"", "w"};
  std::string out = "k,n:integer,t,id:integer\n";
  for (int i = 0; i < rows; i++) {
    int k = (int)(rng() % 60);
    std::string t = texts[rng() % 7];
    if (t.find('"') != std::string::npos && t[0] != '"') t = "\"" + t + "\"";
    out += (rng() % 20 == 0 ? std::string() : "k" + std::to_string(100 + k)) + "," +
           (rng() % 10 == 0 ? "+" : "") + std::to_string(rng() % 9) + "," + t + "," + std::to_string(id0 + i) + "\n";
  }
  return out;
}

/* The side with its rows in the order of their first cell (the key), as
** sort -t, -k1,1 -s puts them, nulls first. */
std::string sorted_side(const std::string& text) {
  std::istringstream in(text);
  std::string header, line;
  std::getline(in, header);
  std::vector<std::string> lines;
  while (std::getline(in, line)) lines.push_back(line);
  std::stable_sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
    return a.substr(0, a.find(',')) < b.substr(0, b.find(','));
  });
  std::string out = header + "\n";
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

TEST_F(JoinTest, RawRowsWriteWhatValuesWriteMergedOrSorted) {
  std::mt19937 rng(20261230);
  const char* types[] = {"INNER", "LEFT", "RIGHT", "FULL"};
  const std::vector<std::vector<std::vector<const char*>>> outputs = {
      {{"k", "K", "0"}, {"t", "LT", "0"}, {"id", "LID", "0"}, {"t", "RT", "1"}, {"id", "RID", "1"}},
      {{"id", "RID", "1"}, {"t", "LT", "0"}, {"n", "RN", "1"}, {"k", "K", "0"}, {"t", "LT2", "0"}},
      {{"id", "LID", "0"}}, /* one side alone */
  };
  for (int round = 0; round < 6; round++) {
    std::string left = random_side(rng, 40 + round * 25, 1), right = random_side(rng, 30 + round * 20, 1000);
    for (int order = 0; order < 3; order++) {
      /* 0 as generated, 1 in key order, 2 in key order but for the last two
      ** rows of the left side. */
      Join j;
      j.left = order == 0 ? left : sorted_side(left);
      j.right = order == 0 ? right : sorted_side(right);
      if (order == 2) {
        size_t end = j.left.rfind('\n', j.left.size() - 2), before = j.left.rfind('\n', end - 1);
        std::string last = j.left.substr(end + 1), previous = j.left.substr(before + 1, end - before);
        if (last.substr(0, last.find(',')) == previous.substr(0, previous.find(','))) continue;
        j.left = j.left.substr(0, before + 1) + last + previous;
      }
      for (int conditions = 1; conditions <= 2; conditions++) {
        j.joins = {{"0", "k", "k"}};
        if (conditions == 2) j.joins.push_back({"1", "n", "n"});
        for (const char* type : types) {
          if (conditions == 2 && std::string(type) == "FULL") continue;
          for (bool nulls : {false, true})
            for (const auto& out : outputs) {
              j.type = type, j.joinNulls = nulls, j.outputs = out;
              SCOPED_TRACE(std::string(type) + (nulls ? " nulls" : "") + " conditions " +
                           std::to_string(conditions) + " order " + std::to_string(order) + " round " +
                           std::to_string(round) + " outputs " + out[0][1] + "\n" + j.left + "--\n" + j.right);
              CsvJoin values = csvJoin(j, false), raw = csvJoin(j, true);
              ASSERT_EQ(values.run.rc, 0) << values.error;
              ASSERT_EQ(raw.run.rc, 0) << raw.error;
              EXPECT_EQ(raw.run.text, values.run.text);
              EXPECT_FALSE(values.merged);
              EXPECT_EQ(raw.merged, order == 1 && conditions == 1);
            }
        }
      }
    }
  }
}

/* The merge holds one run of equal keys within JOINBYTES, and a longer
** one sends the join the sorted way; many rows go through its spool's
** file and come back in the sorted way's order. */
TEST_F(JoinTest, MergedSidesWithinTheirBounds) {
  auto side = [](int rows, int step, int repeat, const char* t) {
    std::string out = "k:integer,t\n";
    for (int i = 0; i < rows; i++) out += std::to_string(i / repeat * step) + "," + t + std::to_string(i) + "\n";
    return out;
  };
  struct Case {
    const char* what;
    std::string left, right;
    const char* joinBytes;
    bool merged;
  } cases[] = {
      {"runs of 40 equal keys within 4096 bytes", side(2000, 1, 40, "l"), side(1000, 1, 40, "r"), "4096", true},
      {"runs of 40 equal keys beyond 64 bytes", side(2000, 1, 40, "l"), side(1000, 1, 40, "r"), "64", false},
      {"80000 rows through the spool's file", side(80000, 2, 1, "left text "), side(60000, 3, 1, "right text "),
       nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* type : {"LEFT", "FULL"}) {
      Join j;
      j.left = c.left, j.right = c.right, j.type = type;
      j.joins = {{"0", "k", "k"}};
      j.outputs = {{"k", "K", "0"}, {"t", "LT", "0"}, {"t", "RT", "1"}};
      if (c.joinBytes) j.extra = {{"JOINBYTES", VqbDatavar::owning(c.joinBytes)}};
      CsvJoin values = csvJoin(j, false), raw = csvJoin(j, true);
      ASSERT_EQ(values.run.rc, 0) << values.error;
      ASSERT_EQ(raw.run.rc, 0) << raw.error;
      EXPECT_EQ(raw.run.text, values.run.text);
      EXPECT_EQ(raw.merged, c.merged);
    }
  }
}

/* ------------------------------------------------------ the edge cases */

TEST_F(JoinTest, EdgeCases) {
  struct Case {
    const char* name;
    std::string left, right;
    std::vector<std::vector<const char*>> joins, outputs;
    const char* type;
    Rows want; /* as a multiset */
  };
  const std::vector<std::vector<const char*>> kOut = {{"id", "L", "0"}, {"id", "R", "1"}};
  std::string p300(300, 'p'), p40k = p300 + std::string(40000 - 300, 'q');
  std::vector<Case> cases = {
      {"three by two equal keys", "id:integer,k:integer\n1,7\n2,7\n3,7\n", "id:integer,k:integer\n10,7\n11,7\n",
       {{"0", "k", "k"}}, kOut, "INNER",
       {{"1", "10"}, {"1", "11"}, {"2", "10"}, {"2", "11"}, {"3", "10"}, {"3", "11"}}},
      {"empty left with RIGHT", "id:integer,k:integer\n", "id:integer,k:integer\n10,7\n11,\n", {{"0", "k", "k"}},
       kOut, "right", {{"<null>", "10"}, {"<null>", "11"}}},
      {"LEFT matching only under the second condition", "id:integer,k:integer,t:string\n1,5,a\n",
       "id:integer,k:integer,t:string\n10,6,a\n", {{"0", "k", "k"}, {"1", "t", "t"}}, kOut, "LEFT",
       {{"1", "10"}}},
      {"INNER without matches", "id:integer,k:integer\n1,1\n", "id:integer,k:integer\n2,2\n", {{"0", "k", "k"}},
       kOut, "INNER", {}},
      {"a side without output fields", "id:integer,k:integer\n1,1\n2,2\n", "k:integer\n2\n2\n3\n",
       {{"0", "k", "k"}}, {{"id", "L", "0"}}, "LEFT", {{"1"}, {"2"}, {"2"}}},
      {"memory side without rows", "id:integer,k:integer\n1,1\n2,\n", "id:integer,k:integer\n", {{"0", "k", "k"}},
       kOut, "LEFT", {{"1", "<null>"}, {"2", "<null>"}}},
      {"a pair matched under two conditions once", "id:integer,k:integer,t:string\n1,5,a\n",
       "id:integer,k:integer,t:string\n10,5,a\n11,6,a\n", {{"0", "k", "k"}, {"1", "t", "t"}}, kOut, "INNER",
       {{"1", "10"}, {"1", "11"}}},
      {"integer meets real", "id:integer,k:integer\n1,2\n", "id:integer,k:real\n10,2.0\n11,2.5\n",
       {{"0", "k", "k"}}, kOut, "INNER", {{"1", "10"}}},
      {"one field under two names", "id:integer,k:integer\n1,2\n", "id:integer,k:integer\n10,2\n",
       {{"0", "k", "k"}}, {{"id", "A", "0"}, {"id", "B", "0"}, {"k", "K", "1"}}, "INNER", {{"1", "1", "2"}}},
      {"FULL keeps both sides", "id:integer,k:integer\n1,1\n2,2\n3,\n", "id:integer,k:integer\n10,2\n11,3\n12,\n",
       {{"0", "k", "k"}}, kOut, "full", {{"1", "<null>"}, {"2", "10"}, {"3", "<null>"}, {"<null>", "11"},
       {"<null>", "12"}}},
      {"a long text after its 300-byte prefix", "id:integer,t:string\n1," + p40k + "\n2," + p300 + "\n",
       "id:integer,t:string\n10," + p300 + "\n11," + p40k + "\n12," + p300 + "q\n", {{"0", "t", "t"}}, kOut,
       "INNER", {{"1", "11"}, {"2", "10"}}},
  };
  for (const Case& c : cases)
    for (const char* mode : kModes) {
      SCOPED_TRACE(std::string(c.name) + ", MEMLOAD " + mode);
      Join j;
      j.left = c.left, j.right = c.right, j.joins = c.joins, j.outputs = c.outputs, j.type = c.type, j.memload = mode;
      EXPECT_EQ(sorted(run(j)), sorted(c.want));
    }
}

TEST_F(JoinTest, UnmatchedMemoryRowsComeInKeyOrder) {
  /* The memory side's unmatched rows follow its index: nulls first, a
  ** text before the longer text it begins. */
  std::string p300(300, 'p'), p40k = p300 + std::string(40000 - 300, 'q');
  Join j;
  j.left = "t:string\n";
  j.right = "id:integer,t:string\n1," + p40k + "\n2,\n3," + p300 + "\n4,a\n";
  j.joins = {{"0", "t", "t"}};
  j.outputs = {{"id", "R", "1"}};
  j.type = "RIGHT", j.memload = "RIGHT";
  EXPECT_EQ(run(j), (Rows{{"2"}, {"4"}, {"3"}, {"1"}}));
}

/* ------------------------------------------------- the memory budget */

TEST_F(JoinTest, MemoryBudget) {
  /* Ten one-integer records of 9 bytes: 90 packed, 80 for the table, 160
  ** for the index of the one condition. */
  Join j;
  j.left = "k:integer\n1\n";
  j.right = "k:integer\n";
  for (int i = 0; i < 10; i++) j.right += std::to_string(i) + "\n";
  j.joins = {{"0", "k", "k"}};
  j.outputs = {{"k", "K", "1"}};
  j.memload = "RIGHT";
  std::string no_room = catalogue(kComponent, 29, "");
  struct {
    const char* bytes;
    bool fits;
  } cases[] = {{"331", true}, {"330", false}, {"171", false}, {"100", false}, {"-1", false},
               {"0", true},   {"many", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    j.extra = {{"JOINBYTES", VqbDatavar::owning(c.bytes)}};
    std::string error;
    int rc = 0;
    Rows out = run(j, &error, &rc);
    if (c.fits) {
      EXPECT_EQ(rc, 1) << error;
      EXPECT_EQ(out, (Rows{{"1"}}));
    } else {
      EXPECT_EQ(rc, 2);
      EXPECT_EQ(error, no_room);
    }
  }
  /* A negative budget fails even an empty memory side. */
  j.right = "k:integer\n";
  j.extra = {{"JOINBYTES", VqbDatavar::owning("-5")}};
  std::string error;
  int rc = 0;
  run(j, &error, &rc);
  EXPECT_EQ(rc, 2);
  EXPECT_EQ(error, no_room);
}

TEST_F(JoinTest, RecordsOfABlockAndLarger) {
  /* One text field: tag, 4-byte length and the bytes. A record of exactly
  ** 16 MiB goes into a block of its own behind a small one; one byte more
  ** is refused. */
  const size_t block = (size_t)16 << 20;
  std::string exact(block - 5, 'e');
  Join j;
  j.left = "t:string\nsmall\n" + exact + "\n";
  j.right = "t:string\nsmall\n" + exact + "\nother\n";
  j.joins = {{"0", "t", "t"}};
  j.outputs = {{"t", "T", "1"}};
  j.memload = "RIGHT";
  j.extra = {{"JOINBYTES", VqbDatavar::owning("100000000")}};
  Rows out = run(j);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0][0], "small");
  EXPECT_EQ(out[1][0].size(), exact.size());
  j.right = "t:string\nsmall\n" + exact + "x\n";
  std::string error;
  int rc = 0;
  run(j, &error, &rc);
  EXPECT_EQ(rc, 2);
  EXPECT_EQ(error, catalogue(kComponent, 29, ""));
}

/* ----------------------------------------------- parameters, failures */

TEST_F(JoinTest, ParameterFailures) {
  Join base;
  base.left = "id:integer,k:integer,t:string\n1,1,a\n";
  base.right = "id:integer,k:integer,t:string\n2,1,a\n";
  base.joins = {{"0", "k", "k"}};
  base.outputs = {{"id", "L", "0"}, {"id", "R", "1"}};
  struct Case {
    const char* name;
    std::function<void(Join&)> change;
    int number;
    std::vector<const char*> args;
  };
  std::vector<Case> cases = {
      {"no JOINS rows", [](Join& j) { j.joins = {{"-1", "k", "k"}}; }, 628, {}},
      {"a gap in COND_NUM", [](Join& j) { j.joins = {{"0", "k", "k"}, {"2", "t", "t"}}; }, 635, {}},
      {"COND_NUM not a number", [](Join& j) { j.joins = {{"x", "k", "k"}}; }, 627, {}},
      {"MEMLOAD in lower case", [](Join& j) { j.memload = "left"; }, 624, {}},
      {"an unknown JOINTYPE, with or without a memory load", [](Join& j) { j.type = "OUTER"; }, 637, {}},
      {"a text key against an integer key", [](Join& j) { j.joins = {{"0", "k", "t"}}; }, 656, {"k", "t"}},
      {"an unknown key field", [](Join& j) { j.joins = {{"0", "k", "nope"}}; }, 404, {}},
  };
  for (const Case& c : cases)
    for (const char* mode : kModes) {
      SCOPED_TRACE(std::string(c.name) + ", MEMLOAD " + mode);
      Join j = base;
      j.memload = mode;
      c.change(j);
      TempDir temp;
      StepHost host;
      StepPluginStep* step = make();
      host.addParent(csv(j.left), 0);
      host.addParent(csv(j.right), 1);
      host.setOption("BASE/TEMP", temp.c_str());
      host.setParameterList("JOINS", rows(j.joins));
      host.setParameterList("OUTPUT_FIELDS", rows(j.outputs));
      host.setParameter("JOINTYPE", VqbDatavar::owning(j.type));
      host.setParameter("MEMLOAD", VqbDatavar::owning(j.memload));
      ASSERT_TRUE(host.declare(step));
      host.buildOutputs(2);
      EXPECT_FALSE(host.prepareRun());
      ASSERT_FALSE(host.errors().empty());
      std::string want = c.args.size() == 2   ? catalogue(kComponent, c.number, c.args[0], c.args[1])
                         : c.number == 404 ? catalogue_field(kComponent, 404, "nope")
                                           : catalogue(kComponent, c.number);
      EXPECT_EQ(host.errors().back(), want);
      host.releaseStep();
      EXPECT_EQ(temp.entries(), 0);
    }
  /* Without a memory load JOINTYPE must be given; with one it is INNER. */
  Join j = base;
  j.type = nullptr;
  j.memload = "LEFT";
  EXPECT_EQ(run(j), (Rows{{"1", "2"}}));
  j.memload = "NONE";
  std::string error;
  int rc = 0;
  run(j, &error, &rc);
  EXPECT_EQ(rc, -1);
  EXPECT_EQ(error, catalogue(kComponent, 637));
  j.type = "FULL";
  j.joins = {{"0", "k", "k"}, {"1", "t", "t"}};
  run(j, &error, &rc);
  EXPECT_EQ(rc, -1);
  EXPECT_EQ(error, catalogue(kComponent, 638));
  j.type = "INNER";
  j.outputs = {{"id", "L", "2"}};
  TempDir temp;
  StepHost host;
  StepPluginStep* step = make();
  host.addParent(csv(j.left), 0);
  host.addParent(csv(j.right), 1);
  host.setParameterList("JOINS", rows(j.joins));
  host.setParameterList("OUTPUT_FIELDS", rows(j.outputs));
  ASSERT_TRUE(host.declare(step));
  EXPECT_EQ(host.buildOutputs(2), 0);
  EXPECT_EQ(host.errors().back(), catalogue(kComponent, 619));
  EXPECT_FALSE(host.prepareRun());
  EXPECT_EQ(host.errors().back(), catalogue(kComponent, 626));
  host.releaseStep();
}

TEST_F(JoinTest, OutputsEstimatesAndLogLines) {
  Join j;
  j.left = "id:integer,k:integer\n1,1\n2,2\n";
  j.right = "id:integer,k:integer\n3,1\n";
  j.joins = {{"0", "k", "k"}};
  j.outputs = {{"id", "L", "0"}, {"id", "R", "1"}};
  j.memload = "RIGHT";
  j.extra = {{"BASE/SORTTHREADS", VqbDatavar::owning("4")}};
  j.rightEstimate = 1;
  TempDir temp;
  StepHost host;
  StepPluginStep* step = setUp(host, j, temp);
  unsigned long long estimate = 0;
  EXPECT_FALSE(step->estimateRowCount(&estimate)) << "the left parent has no estimate";
  /* Without the mapping bit: names only. */
  EXPECT_EQ(host.buildOutputs(0), 3);
  EXPECT_EQ(host.outputItems()->items[0].name.str(), "L");
  EXPECT_EQ(host.outputItems()->items[0].type, STEP_TYPE_STRING) << "no type copied";
  EXPECT_EQ(host.buildOutputs(2), 7);
  EXPECT_EQ(host.outputItems()->items[0].type, STEP_TYPE_INTEGER);
  ASSERT_TRUE(host.prepareRun());
  while (host.nextRow() == 0) {
  }
  int percent = 0;
  VqbString status;
  step->getStatus(&percent, &status);
  EXPECT_EQ(percent, 100);
  EXPECT_EQ(status.str(), "Done");
  host.finishRun();
  std::vector<std::string> lines;
  for (const auto& l : host.logLines()) lines.push_back(l.text);
  EXPECT_EQ(lines, (std::vector<std::string>{"Memory load ignores threaded sort options", "2 rows read from left",
                                              "1 rows read from right", "1 rows joined"}));
  host.releaseStep();

  StepHost sorted;
  j.memload = "NONE";
  j.leftEstimate = 2;
  step = setUp(sorted, j, temp);
  EXPECT_TRUE(step->estimateRowCount(&estimate));
  EXPECT_EQ(estimate, 3u) << "both parents' estimates";
  ASSERT_TRUE(sorted.prepareRun());
  while (sorted.nextRow() == 0) {
  }
  EXPECT_TRUE(step->estimateRowCount(&estimate));
  EXPECT_EQ(estimate, 1u) << "once joined, the rows joined";
  sorted.finishRun();
  sorted.releaseStep();
  EXPECT_EQ(temp.entries(), 0);
}

TEST_F(JoinTest, CancelsAndReadErrorsLeaveNoFiles) {
  Join j;
  j.left = "id:integer,k:integer\n";
  j.right = "id:integer,k:integer\n";
  for (int i = 0; i < 120; i++) {
    j.left += std::to_string(i) + "," + std::to_string(i % 17) + "\n";
    j.right += std::to_string(i) + "," + std::to_string(i % 13) + "\n";
  }
  j.joins = {{"0", "k", "k"}, {"1", "id", "id"}};
  j.outputs = {{"id", "L", "0"}, {"id", "R", "1"}};
  j.type = "LEFT";
  /* Small buffers so that the sorted way spills to run files. */
  j.extra = {{"BASE/SORTBYTES", VqbDatavar::owning("1024")}};
  std::vector<std::string> cancelled = {catalogue(kComponent, 421), catalogue(kComponent, 548)};
  for (const char* mode : kModes) {
    /* How often a whole run asks. */
    TempDir temp;
    long long calls = 0;
    {
      StepHost host;
      j.memload = mode;
      setUp(host, j, temp);
      ASSERT_TRUE(host.prepareRun());
      while (host.nextRow() == 0) {
      }
      calls = host.shouldContinueCalls();
      host.finishRun();
      host.releaseStep();
    }
    ASSERT_GE(calls, 2);
    /* Every phase: about forty cancel points spread over the run, the
    ** last ask among them. */
    std::vector<long long> points;
    for (long long n = 0; n < calls; n += std::max(1LL, calls / 40)) points.push_back(n);
    points.push_back(calls - 1);
    for (long long n : points) {
      SCOPED_TRACE(std::string(mode) + " cancelled after " + std::to_string(n));
      StepHost host;
      setUp(host, j, temp);
      host.cancelAfter(n);
      ASSERT_TRUE(host.prepareRun());
      int rc;
      while ((rc = host.nextRow()) == 0) {
      }
      EXPECT_EQ(rc, 2);
      ASSERT_FALSE(host.errors().empty());
      EXPECT_NE(std::find(cancelled.begin(), cancelled.end(), host.errors().back()), cancelled.end())
          << host.errors().back();
      host.finishRun();
      host.releaseStep();
      EXPECT_EQ(temp.entries(), 0);
    }
    /* A parent that fails: 2 without a text of the step's. */
    for (int side = 0; side < 2; side++) {
      StepHost host;
      setUp(host, j, temp);
      host.failParentAfter(side, 60);
      ASSERT_TRUE(host.prepareRun());
      int rc;
      while ((rc = host.nextRow()) == 0) {
      }
      EXPECT_EQ(rc, 2);
      EXPECT_TRUE(host.errors().empty());
      host.releaseStep();
      EXPECT_EQ(temp.entries(), 0);
    }
  }
}

TEST_F(JoinTest, SpillingSortedJoinEqualsInMemory) {
  /* The sorted way with run files on disk, on one and on four threads,
  ** gives the rows of the memory load. */
  Join j;
  j.left = "id:integer,k:integer,t:string\n";
  j.right = "id:integer,k:integer,t:string\n";
  std::mt19937 rng(7);
  for (int i = 0; i < 1000; i++) {
    j.left += std::to_string(i) + "," + std::to_string(rng() % 300) + ",t" + std::to_string(rng() % 250) + "\n";
    if (i < 400)
      j.right += std::to_string(i) + "," + std::to_string(rng() % 300) + ",t" + std::to_string(rng() % 250) + "\n";
  }
  j.joins = {{"0", "k", "k"}, {"1", "t", "t"}};
  j.outputs = {{"id", "L", "0"}, {"t", "LT", "0"}, {"id", "R", "1"}};
  j.type = "LEFT";
  j.memload = "RIGHT";
  Rows want = sorted(run(j));
  ASSERT_GT(want.size(), 1000u);
  for (const char* threads : {"1", "4"}) {
    j.memload = "NONE";
    j.extra = {{"BASE/SORTBYTES", VqbDatavar::owning("4096")}, {"BASE/SORTTHREADS", VqbDatavar::owning(threads)}};
    EXPECT_EQ(sorted(run(j)), want) << threads;
  }
}

TEST_F(JoinTest, SpilledSidesAreReadByRowNumber) {
  /* A few thousand rows a side with a sort budget of a few kilobytes: each
  ** side's rows go to dozens of run files and are read back by row number
  ** in the order of the pairs. The rows (and their order) are those of the
  ** same join held in memory. */
  Join j;
  j.left = "id:integer,k:integer,t:string\n";
  j.right = "id:integer,k:integer,t:string\n";
  std::mt19937 rng(11);
  for (int i = 0; i < 4000; i++) {
    j.left += std::to_string(i) + "," + std::to_string(rng() % 2500) + ",l" + std::to_string(rng()) + "\n";
    if (i < 3000) j.right += std::to_string(i) + "," + std::to_string(rng() % 2500) + ",r" + std::to_string(rng()) + "\n";
  }
  j.joins = {{"0", "k", "k"}};
  j.outputs = {{"id", "L", "0"}, {"t", "LT", "0"}, {"id", "R", "1"}, {"t", "RT", "1"}};
  j.type = "FULL";
  j.memload = "NONE";
  Rows inMemory = run(j);
  ASSERT_GT(inMemory.size(), 5000u);
  j.extra = {{"BASE/SORTBYTES", VqbDatavar::owning("8192")}};
  EXPECT_EQ(run(j), inMemory);
  j.memload = "RIGHT";
  j.extra.clear();
  EXPECT_EQ(sorted(run(j)), sorted(inMemory));
}

}  // namespace
