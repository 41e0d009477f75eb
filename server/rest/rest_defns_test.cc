/*
** The definition resources on requests in memory, with a job directory
** of real files listed by the listing back end and read, written and
** deleted by the core's object operations: the sample
** values, the create body reader, the collection, one definition with its
** links for each kind, HEAD, the name form of the URL, content, replace,
** create and delete, and the dispatcher's errors. The same resources run
** against the real program in rest_defns_test.py.
*/
#include "rest_defns.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rest_test_fixture.h"
#include "tempdir_testing.h"

namespace {

using vqrest_test::b64;
using vqrest_test::KIND_BATCH;
using vqrest_test::KIND_DATA;
using vqrest_test::KIND_PROCESS;

class RestDefns : public vqrest_test::RestResourceTest {
 protected:
  void SetUp() override {
    RestResourceTest::SetUp();
    setenv("TZ", "UTC", 1);
    tzset();
    dir_ = tmp_.path();
    for (char* d : {core_.data_svc_dir, core_.proc_svc_dir, core_.batch_jobs_dir})
      snprintf(d, ZNS_PATH_SIZE, "%s/", dir_.c_str());
    mkdir((dir_ + "/sub").c_str(), 0755);
    Write("a.ddf", "0123456789");
    Write("sub/b.ddf", "xy");
    struct timespec times[2] = {{1400000000, 0}, {1400000000, 0}};
    utimensat(AT_FDCWD, (dir_ + "/a.ddf").c_str(), times, 0);
    Write("c.ddf", std::string("<x/>\0z", 6));
  }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << text;
  }
  std::string Read(const std::string& name) {
    std::ifstream in(dir_ + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bool Exists(const std::string& name) { return access((dir_ + "/" + name).c_str(), F_OK) == 0; }
  vqtest::TempDir tmp_{"rest_defns"};
  std::string dir_;
};

const char D[] = "/OrvaneZenmarkRTDataJob/rest/jobFlowDefns";
const char B[] = "/OrvaneZenmarkBatchJob/rest/jobFlowDefns";
const char R[] = "/OrvaneZenmarkRTProcessJob/rest/jobFlowDefns";

TEST(RestSamples, TwoRowsPerColumnType) {
  Json::Value rows(Json::arrayValue);
  rows.append(Json::Value(Json::arrayValue));
  rows.append(Json::Value(Json::arrayValue));
  rest_sample_values(rows, 0, 1);
  rest_sample_values(rows, 1, 2);
  rest_sample_values(rows, 2, 3);
  rest_sample_values(rows, 3, 4);
  rest_sample_values(rows, 4, 5);
  rest_sample_values(rows, 5, 9);
  rest_sample_values(rows, 13, 4);
  rest_sample_values(rows, 14, 4);
  EXPECT_EQ(rows[0][0].asBool(), true);
  EXPECT_EQ(rows[1][0].asBool(), false);
  EXPECT_EQ(rows[0][1].asInt(), 2);
  EXPECT_EQ(rows[1][1].asInt(), 246);
  EXPECT_TRUE(rows[0][2].isDouble());
  EXPECT_DOUBLE_EQ(rows[0][2].asDouble(), 3 * 1.1);
  EXPECT_DOUBLE_EQ(rows[1][2].asDouble(), 3 * 3.1415);
  EXPECT_EQ(rows[0][3].asString(), "ple string");
  EXPECT_EQ(rows[1][3].asString(), "ther string");
  EXPECT_EQ(rows[0][4].asString(), "2014-10-13");
  EXPECT_EQ(rows[1][4].asString(), "2014-12-31");
  EXPECT_EQ(rows[0][5].asString(), "");
  EXPECT_EQ(rows[0][13].asString(), "");
  EXPECT_EQ(rows[1][13].asString(), "g");
  EXPECT_EQ(rows[1][14].asString(), "");
}

TEST_F(RestDefns, CreateBodyReader) {
  struct {
    std::string body;
    int rc;
  } cases[] = {
      {R"({"name":"n.ddf","content":")" + b64("<job/>") + R"(","x":1})", 0},
      {"not json", -1},
      {"[1]", -1},
      {R"({"name":5,"content":"YQ=="})", -1},
      {R"({"content":"YQ=="})", -1},
      {R"({"name":"n","content":5})", -1},
      {R"({"name":"n","content":""})", -1},
      {R"({"name":"n","content":"@@@"})", -1},
      {R"({"name":"n","content":"===="})", -1},
      {std::string(10000, '[') + std::string(10000, ']'), -1},
  };
  for (const auto& c : cases) {
    const char* name = nullptr;
    unsigned char* data = nullptr;
    int size = 0;
    EXPECT_EQ(rest_read_create_body(&cx_, c.body.data(), c.body.size(), &name, &data, &size), c.rc)
        << c.body.substr(0, 40);
    if (c.rc == 0) {
      EXPECT_STREQ(name, "n.ddf");
      ASSERT_EQ(size, 6);
      EXPECT_EQ(std::string(reinterpret_cast<char*>(data), 6), "<job/>");
    }
  }
}

TEST_F(RestDefns, Collection) {
  Request(KIND_DATA, D);
  ASSERT_EQ(rest_get_defns_dispatch(&cx_, &http_), 0);
  Json::Value doc = Json();
  EXPECT_EQ(doc["count"].asInt(), 3);
  EXPECT_EQ(doc["name"].asString(), "items");
  EXPECT_EQ(doc["accept"].asString(), "application/vnd.orvane.zenmark.jobflow.definition.summary+json");
  EXPECT_EQ(doc["links"][0]["href"].asString(), "http://h/OrvaneZenmarkRTDataJob/rest/");
  EXPECT_EQ(doc["links"][0]["rel"].asString(), "up");
  EXPECT_EQ(doc["links"][1]["href"].asString(), std::string("http://h") + D);
  EXPECT_EQ(doc["links"][1]["uri"].asString(), "/jobFlowDefns");
  const Json::Value* b = nullptr;
  for (const Json::Value& item : doc["items"])
    if (item["name"].asString() == "sub/b.ddf") b = &item;
  ASSERT_NE(b, nullptr);
  EXPECT_EQ((*b)["id"].asString(), b64("sub\\b.ddf"));
  EXPECT_FALSE(b->isMember("description")); /* not in the cache */
  EXPECT_EQ((*b)["links"][0]["href"].asString(), std::string("http://h") + D + "/" + b64("sub\\b.ddf"));
  EXPECT_EQ((*b)["links"][1]["rel"].asString(), "delete");
  /* a name whose id does not fit in a URL */
  std::string deep = dir_;
  for (int level = 0; level < 4; level++) {
    deep += "/" + std::string(224, 'n');
    ASSERT_EQ(mkdir(deep.c_str(), 0755), 0);
  }
  std::ofstream(deep + "/x.ddf") << "x";
  Request(KIND_DATA, D);
  EXPECT_EQ(rest_get_defns_dispatch(&cx_, &http_), 500);
  EXPECT_EQ(Json()["message"].asString(), "Resource ID Too Long");
}

TEST_F(RestDefns, DefinitionOfEachKind) {
  struct { int kind; const char* defns; size_t links; const char* sixth; } kinds[] = {
      {KIND_DATA, D, 8, "engines"}, {KIND_BATCH, B, 8, "jobs"}, {KIND_PROCESS, R, 7, "up"}};
  for (const auto& k : kinds) {
    std::string id = b64("a.ddf");
    Request(k.kind, std::string(k.defns) + "/" + id);
    ASSERT_EQ(rest_get_defns_dispatch(&cx_, &http_), 0) << k.defns;
    Json::Value doc = Json();
    EXPECT_EQ(doc["id"].asString(), id);
    EXPECT_EQ(doc["size"].asInt(), 10);
    EXPECT_EQ(doc["modifiedTimeStamp"].asString(), "20140513T16:53:20");
    EXPECT_EQ(doc["name"].asString(), "a.ddf");
    EXPECT_EQ(doc["accept"].asString(), "application/vnd.orvane.zenmark.jobflow.definition+json");
    ASSERT_EQ(doc["links"].size(), k.links) << k.defns;
    EXPECT_EQ(doc["links"][6]["rel"].asString(), k.sixth);
    const Json::Value& up = doc["links"][static_cast<Json::ArrayIndex>(k.links - 1)];
    EXPECT_EQ(up["rel"].asString(), "up");
    EXPECT_EQ(up["href"].asString(), std::string("http://h") + k.defns);
    EXPECT_EQ(up["uri"].asString(), "/jobFlowDefns");
    EXPECT_EQ(doc["links"][3]["href"].asString(), std::string("http://h") + k.defns + "/" + id + "/metadata");
    EXPECT_EQ(doc["links"][4]["uri"].asString(), "/jobFlowDefns/" + id + "/content");
    EXPECT_EQ(doc["links"][5]["method"].asString(), "PUT");
  }
  /* the name form gives the same body */
  Request(KIND_DATA, std::string(D) + "/" + b64("sub\\b.ddf"));
  ASSERT_EQ(rest_get_defns_dispatch(&cx_, &http_), 0);
  std::string by_id = Body();
  Request(KIND_DATA, std::string(D) + "?name=sub\\b.ddf");
  ASSERT_EQ(rest_get_defns_dispatch(&cx_, &http_), 0);
  EXPECT_EQ(Body(), by_id);
}

TEST_F(RestDefns, DefinitionErrors) {
  struct { std::string path; int status; const char* message; int code; } cases[] = {
      {std::string(D) + "/" + b64("gone.ddf"), 404, "Job Not Found", -1},
      {std::string(D) + "/YS5kZGY", 404, "Invalid Job ID/Name", -1},
      {std::string(D) + "/" + b64("../x.ddf"), 404, "Invalid Job ID/Name", -1},
      {std::string(D) + "?name=", 404, "Invalid Job ID/Name", -1},
      {std::string(D) + "/" + b64(std::string(700, 'n')), 400, "Job Name Too Long", -1},
      {"/OrvaneZenmarkRTDataJob/rest/x", 400, "Invalid REST URL", -1},
  };
  for (char* d : {core_.data_svc_dir}) snprintf(d, ZNS_PATH_SIZE, "%s/%s/", dir_.c_str(), std::string(3400, 'd').c_str());
  for (const auto& c : cases) {
    Request(KIND_DATA, c.path);
    EXPECT_EQ(rest_get_defns_dispatch(&cx_, &http_), c.status) << c.path.substr(0, 60);
    Json::Value doc = Json();
    EXPECT_EQ(doc["message"].asString(), c.message) << c.path.substr(0, 60);
    if (c.code != -1 || c.status != 404 || std::string(c.message) != "Job Not Found") {
      EXPECT_EQ(doc["errorCode"].asInt(), c.code) << c.path.substr(0, 60);
    }
  }
}

TEST_F(RestDefns, HeadAnswersWithoutBody) {
  Request(KIND_DATA, std::string(D) + "/" + b64("a.ddf"));
  http_.head = 1;
  ASSERT_EQ(rest_get_defn(&cx_, &http_), 0);
  EXPECT_EQ(Status(), 200);
  EXPECT_EQ(Body(), "");
  Request(KIND_DATA, std::string(D) + "/" + b64("gone.ddf"));
  http_.head = 1;
  EXPECT_EQ(rest_get_defn(&cx_, &http_), 404);
  EXPECT_EQ(Body(), "");
  http_.head = 0;
}

TEST_F(RestDefns, ContentAndDelete) {
  Request(KIND_DATA, std::string(D) + "/" + b64("c.ddf") + "/content");
  ASSERT_EQ(rest_get_defns_dispatch(&cx_, &http_), 0);
  EXPECT_EQ(Header("Content-Type"), "application/xml");
  EXPECT_EQ(Body(), std::string("<x/>\0z", 6));
  Request(KIND_DATA, std::string(D) + "/" + b64("b.ddf") + "/content");
  EXPECT_EQ(rest_get_defns_dispatch(&cx_, &http_), 404);
  EXPECT_EQ(Json()["message"].asString(), "Failed To Get Job Flow Contents");
  EXPECT_EQ(Json()["details"].asString(), "Object Not Found");
  std::string id = b64("a.ddf");
  Request(KIND_DATA, std::string(D) + "/" + id);
  ASSERT_EQ(rest_delete_defn(&cx_, &http_), 0);
  EXPECT_EQ(Status(), 204);
  EXPECT_FALSE(Exists("a.ddf"));
  Request(KIND_DATA, std::string(D) + "/" + b64("b.ddf"));
  EXPECT_EQ(rest_delete_defn(&cx_, &http_), 404);
  EXPECT_EQ(Json()["message"].asString(), "Failed To Delete Job Flow");
}

TEST_F(RestDefns, CreateAndReplace) {
  std::string body = R"({"name":"n.ddf","content":")" + b64("<job/>") + R"("})";
  Request(KIND_DATA, D);
  SendBody(body);
  ASSERT_EQ(rest_put_defn(&cx_, &http_, nullptr), 0);
  EXPECT_EQ(Read("n.ddf"), "<job/>");
  Json::Value doc = Json();
  EXPECT_EQ(doc["id"].asString(), b64("n.ddf")); /* answered with the definition */
  EXPECT_EQ(doc["links"][0]["href"].asString(), std::string("http://h") + D + "/" + b64("n.ddf"));

  /* a create does not replace */
  Request(KIND_DATA, D);
  SendBody(R"({"name":"a.ddf","content":"YQ=="})");
  EXPECT_EQ(rest_put_defn(&cx_, &http_, nullptr), 409);
  EXPECT_EQ(Json()["message"].asString(), "Failed To Create Job Flow");
  EXPECT_EQ(Read("a.ddf"), "0123456789");

  Request(KIND_DATA, D);
  SendBody(R"({"name":"n","content":5})");
  EXPECT_EQ(rest_put_defn(&cx_, &http_, nullptr), 500);
  EXPECT_EQ(Json()["message"].asString(), "Failed To Process JobFlow");
  EXPECT_EQ(Json()["errorCode"].asInt(), 500);

  Request(KIND_DATA, D);
  SendBody("");
  EXPECT_EQ(rest_put_defn(&cx_, &http_, nullptr), 400);
  EXPECT_EQ(Json()["message"].asString(), "Request Body Is Empty");

  /* a body past the input limit of every request is not received */
  Request(KIND_DATA, D);
  SendBody(std::string(vqrest_test::k_body_limit + 1, 'x'));
  EXPECT_EQ(rest_put_defn(&cx_, &http_, nullptr), 413);
  EXPECT_EQ(Json()["message"].asString(), "Failed To Receive JobFlow");

  /* the content of an existing definition is replaced by the raw body */
  Request(KIND_DATA, std::string(D) + "/" + b64("a.ddf") + "/content");
  SendBody("raw bytes");
  ASSERT_EQ(rest_put_defn_content(&cx_, &http_), 0);
  EXPECT_EQ(Read("a.ddf"), "raw bytes");
  EXPECT_EQ(Json()["id"].asString(), b64("a.ddf"));
}

}  // namespace
