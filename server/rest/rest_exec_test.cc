/*
** The execution side of the REST interface in memory: the input reader
** over a fixed interface copy (the run request's pieces it makes, what it
** accepts, what it refuses and the fault it leaves), the typed result
** cells and the result body. Runs with
** real workers go through rest_defns_test.py.
*/
#include "rest_exec.h"

#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rest_test_fixture.h"
#include "jobsubmit.h"
#include "wsdl_cache.h"

namespace {

using vqrest_test::KIND_DATA;

/* An interface copy: inputs A and B, a table T (id integer, name string),
** an unnamed table of one date column; outputs OUT and a table R. */
struct fixed_interface {
  wsdl_var in_vars[2] = {{const_cast<char*>("A"), nullptr, 0}, {const_cast<char*>("B"), nullptr, 0}};
  wsdl_column t_cols[2] = {{const_cast<char*>("id"), 2, -1}, {const_cast<char*>("name"), 4, 20}};
  wsdl_column u_cols[1] = {{const_cast<char*>("when"), 5, -1}};
  wsdl_table in_tables[2] = {};
  wsdl_var out_vars[2] = {{const_cast<char*>("OUT"), nullptr, 0}, {const_cast<char*>("NONE"), nullptr, 0}};
  wsdl_column r_cols[6] = {{const_cast<char*>("b"), 1, -1}, {const_cast<char*>("i"), 2, -1},
                           {const_cast<char*>("d"), 3, -1}, {const_cast<char*>("s"), 4, 9},
                           {const_cast<char*>("t"), 5, -1}, {const_cast<char*>("x"), 9, -1}};
  wsdl_table out_tables[1] = {};
  job_wsdl copy{};

  fixed_interface() {
    in_tables[0].name = const_cast<char*>("T");
    in_tables[0].columns = t_cols;
    in_tables[0].column_count = 2;
    in_tables[1].name = const_cast<char*>("");
    in_tables[1].columns = u_cols;
    in_tables[1].column_count = 1;
    out_tables[0].name = const_cast<char*>("R");
    out_tables[0].columns = r_cols;
    out_tables[0].column_count = 6;
    copy.inputs = in_vars;
    copy.input_count = 2;
    copy.input_tables = in_tables;
    copy.input_table_count = 2;
    copy.outputs = out_vars;
    copy.output_count = 2;
    copy.output_tables = out_tables;
    copy.output_table_count = 1;
  }
};

class RestExec : public vqrest_test::RestResourceTest {
 protected:
  int Parse(const char* body) {
    call_clear(&cx_);
    in_ = rest_inputs{};
    return rest_parse_svc_inputs(&cx_, body, &iface_.copy, &in_);
  }
  /* The value of input i, and the cell of row r, column c of table t. */
  const char* Var(int i) const { return in_.vars[i]->varValue; }
  int Rows(int t) const { return in_.tables[t]->tableRowCount; }
  const char* Cell(int t, int r, int c) const { return in_.tables[t]->tableRows[r]->value[c]; }
  fixed_interface iface_;
  rest_inputs in_{};
};

TEST_F(RestExec, ReadsVariablesAndRows) {
  ASSERT_EQ(Parse(R"({"inputs":{"A":"x","B":null,"T":{"metadata":[1],"data":[[1,"n"],["2",null],[true,1.5]]},
                      "dataTable":{"data":[["2014-01-02"]]},"other":5},"metadata":{}})"),
            0);
  ASSERT_EQ(in_.var_count, 2);
  EXPECT_STREQ(in_.vars[0]->varName, "A");
  EXPECT_STREQ(Var(0), "x");
  EXPECT_EQ(Var(1), nullptr);
  ASSERT_EQ(in_.table_count, 2);
  EXPECT_STREQ(in_.tables[0]->tableName, "T");
  ASSERT_EQ(in_.tables[0]->tableFieldCount, 2);
  EXPECT_STREQ(in_.tables[0]->tableFields[1]->fieldName, "name");
  EXPECT_EQ(in_.tables[0]->tableFields[1]->fieldType, 4);
  EXPECT_EQ(in_.tables[0]->tableFields[1]->fieldLength, 20);
  ASSERT_EQ(Rows(0), 3);
  EXPECT_STREQ(Cell(0, 0, 0), "1");
  EXPECT_STREQ(Cell(0, 0, 1), "n");
  EXPECT_STREQ(Cell(0, 1, 0), "2");
  EXPECT_EQ(Cell(0, 1, 1), nullptr);
  EXPECT_STREQ(Cell(0, 2, 0), "true");
  EXPECT_STREQ(Cell(0, 2, 1), "1.5");
  ASSERT_EQ(Rows(1), 1);
  EXPECT_STREQ(Cell(1, 0, 0), "2014-01-02");
  /* the interface itself holds no values */
  EXPECT_EQ(iface_.in_vars[0].value, nullptr);
  EXPECT_EQ(iface_.in_tables[0].rows, nullptr);
}

TEST_F(RestExec, EmptyBodiesAndMissingMembersRunWithoutInputs) {
  for (const char* body : {"", "{}", R"({"inputs":null})", R"({"inputs":{}})",
                           R"({"inputs":{"T":null,"dataTable":{"data":null}}})",
                           R"({"inputs":{"T":{}}})", R"({"inputs":{"T":{"data":[]}}})"}) {
    EXPECT_EQ(Parse(body), 0) << body;
    EXPECT_EQ(Rows(0), 0) << body;
    EXPECT_EQ(Var(0), nullptr) << body;
  }
  EXPECT_EQ(rest_parse_svc_inputs(&cx_, nullptr, &iface_.copy, &in_), 0);
  EXPECT_EQ(in_.var_count, 2);
  EXPECT_EQ(in_.table_count, 2);
}

TEST_F(RestExec, RefusesWhatIsNotOfTheShape) {
  const char* invalid[] = {
      "[]",                                     /* a root that is not an object */
      "5",
      R"({"inputs":[]})",                       /* inputs an array */
      R"({"inputs":"x"})",
      R"({"inputs":{"A":42}})",                 /* a variable that is a number */
      R"({"inputs":{"A":true}})",
      R"({"inputs":{"A":{}}})",
      R"({"inputs":{"T":"rows"}})",             /* a table that is a string */
      R"({"inputs":{"T":{"data":{}}}})",        /* data an object */
      R"({"inputs":{"T":{"data":[[1]]}}})",     /* one element too few */
      R"({"inputs":{"T":{"data":[[1,"a","b"]]}}})", /* one too many */
      R"({"inputs":{"T":{"data":[null]}}})",    /* a row that is null */
      R"({"inputs":{"T":{"data":[[[1],"a"]]}}})", /* a cell that is an array */
      R"({"inputs":{"T":{"data":[[{},"a"]]}}})",  /* or an object */
  };
  for (const char* body : invalid) {
    EXPECT_EQ(Parse(body), -1) << body;
    EXPECT_EQ(Fault(), "Invalid JSON Document") << body;
  }
  for (const char* body : {"{", "{\"inputs\":}", "nul"}) {
    EXPECT_EQ(Parse(body), -1) << body;
    EXPECT_NE(Fault(), "") << body;
    EXPECT_NE(Fault(), "Invalid JSON Document") << body;
  }
  /* nesting far past the reader's depth limit */
  std::string deep = "{\"inputs\":" + std::string(10000, '[') + std::string(10000, ']') + "}";
  EXPECT_EQ(Parse(deep.c_str()), -1);
}

TEST_F(RestExec, ManyRows) {
  std::string body = "{\"inputs\":{\"T\":{\"data\":[";
  for (int i = 0; i < 100000; i++) body += (i ? ",[" : "[") + std::to_string(i) + ",\"v\"]";
  body += "]}}}";
  ASSERT_EQ(Parse(body.c_str()), 0);
  ASSERT_EQ(Rows(0), 100000);
  EXPECT_STREQ(Cell(0, 99999, 0), "99999");
}

TEST(RestCells, TypedByTheColumn) {
  struct {
    const char* text;
    int type;
    const char* json; /* the cell as the fast writer writes it */
  } cases[] = {
      {"yes", 1, "true"},     {"0", 1, "false"},     {"", 1, "false"},   {"maybe", 1, "null"},
      {"42", 2, "42"},        {"-9223372036854775808", 2, "-9223372036854775808"},
      {"4.5", 2, "null"},     {"x", 2, "null"},      {"2.5", 3, "2.5"},  {"1,5", 3, "null"},
      {"text", 4, "\"text\""}, {"42", 4, "\"42\""},  {"2014-10-13", 5, "\"2014-10-13\""},
      {"a", 9, "null"},       {nullptr, 4, "null"},  {nullptr, 2, "null"},
  };
  for (const auto& c : cases) {
    Json::Value rows(Json::arrayValue);
    rows.append(Json::Value(Json::arrayValue));
    rest_set_cell(rows, 0, 0, c.text, c.type);
    Json::StreamWriterBuilder w;
    w["indentation"] = "";
    EXPECT_EQ(Json::writeString(w, rows[0][0]), c.json) << (c.text ? c.text : "null") << " " << c.type;
  }
}

TEST_F(RestExec, ResultBody) {
  Request(KIND_DATA, "/OrvaneZenmarkRTDataJob/rest/jobFlowDefns/YS5kZGY=");
  iface_.out_vars[0].value = const_cast<char*>("done");
  char* row0[6] = {const_cast<char*>("true"), const_cast<char*>("7"), const_cast<char*>("0.25"),
                   const_cast<char*>("s"), const_cast<char*>("2014-12-31"), const_cast<char*>("z")};
  char* row1[6] = {};
  char** rows[2] = {row0, row1};
  iface_.out_tables[0].rows = rows;
  iface_.out_tables[0].row_count = 2;
  ASSERT_EQ(rest_send_svc_result(&cx_, &http_, &iface_.copy), 0);
  EXPECT_EQ(Status(), 200);
  EXPECT_EQ(Header("Content-Type"), "application/json");
  Json::Value doc = Json();
  EXPECT_EQ(doc["version"].asInt(), 1);
  const std::string path = "/OrvaneZenmarkRTDataJob/rest/jobFlowDefns/YS5kZGY=";
  EXPECT_EQ(doc["links"][0]["rel"].asString(), "execute");
  EXPECT_EQ(doc["links"][0]["href"].asString(), "http://h" + path);
  EXPECT_EQ(doc["links"][0]["uri"].asString(), path);
  EXPECT_EQ(doc["links"][0]["method"].asString(), "POST");
  EXPECT_EQ(doc["links"][1]["rel"].asString(), "up");
  EXPECT_EQ(doc["links"][1]["uri"].asString(), path);
  EXPECT_EQ(doc["outputs"]["OUT"].asString(), "done");
  EXPECT_TRUE(doc["outputs"]["NONE"].isNull());
  EXPECT_TRUE(doc["outputs"].isMember("NONE"));
  const Json::Value& r = doc["outputs"]["R"];
  ASSERT_EQ(r["metadata"].size(), 6u);
  EXPECT_EQ(r["metadata"][3]["maxChars"].asInt(), 9);
  EXPECT_FALSE(r["metadata"][1].isMember("maxChars"));
  EXPECT_EQ(r["metadata"][5]["type"].asString(), "unknownType");
  EXPECT_EQ(r["data"][0][0].asBool(), true);
  EXPECT_TRUE(r["data"][0][1].isIntegral());
  EXPECT_EQ(r["data"][0][1].asInt(), 7);
  EXPECT_DOUBLE_EQ(r["data"][0][2].asDouble(), 0.25);
  EXPECT_EQ(r["data"][0][4].asString(), "2014-12-31");
  EXPECT_TRUE(r["data"][0][5].isNull());
  for (int c = 0; c < 6; c++) EXPECT_TRUE(r["data"][1][c].isNull()) << c;
}

}  // namespace
