/*
** The batch-job resources over a memory connection, with operation
** handlers that answer from a table of runs: the state names, the time
** format, the filters each path puts into the status request, the status
** collection with its links, the log, cancel and kill, and the deletions
** with their report. The same resources run against the real job manager
** in rest_batch_test.py.
*/
#include "rest_batch.h"

#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rest_test_fixture.h"

namespace {

using vqrest_test::b64;
using vqrest_test::KIND_BATCH;

const char P[] = "/OrvaneZenmarkBatchJob/rest";

/* One run the fake job manager knows. */
struct fake_run {
  const char* job;
  const char* jobid;
  int code;
  int start;
  int stop;
  int delete_status; /* 0 success, else the HTTP status of the failure */
};

std::vector<fake_run> g_runs;
tolvxsd__SendJobStatus2RequestType g_seen{};      /* the last status request */
tolvxsd__SendJobStatusRequestType g_seen_part{};  /* and its status part */
int g_seen_code = 0;
std::vector<std::string> g_deleted;
std::string g_terminated;
int g_kill = -1;

int fake_status2(struct soap* soap, tolvxsd__SendJobStatus2RequestType* req,
                 tolvxsd__GetJobStatus2ResponseType* resp) {
  g_seen = *req;
  g_seen_part = req->statusRequest ? *req->statusRequest : tolvxsd__SendJobStatusRequestType{};
  g_seen_code = req->filterStatusCode ? *req->filterStatusCode : 999;
  std::vector<const fake_run*> picked;
  for (const fake_run& r : g_runs)
    if (!req->filterStatusCode || *req->filterStatusCode == r.code) picked.push_back(&r);
  resp->__sizestatus = static_cast<int>(picked.size());
  resp->status = static_cast<tolvxsd__JobStatus2Definition**>(
      soap_malloc(soap, sizeof(void*) * (picked.size() + 1)));
  for (size_t i = 0; i < picked.size(); i++) {
    auto* e = soap_new_tolvxsd__JobStatus2Definition(soap);
    auto* s = soap_new_tolvxsd__JobStatusDefinition(soap);
    auto* o = soap_new_tolvxsd__ObjectDefinition(soap);
    o->objectName = soap_strdup(soap, picked[i]->job);
    s->job = o;
    s->jobid = soap_strdup(soap, picked[i]->jobid);
    s->statusCode = picked[i]->code;
    s->timeStart = picked[i]->start;
    s->timeStop = picked[i]->stop;
    e->jobStatus = s;
    resp->status[i] = e;
  }
  return SOAP_OK;
}

int fake_delete(struct soap* soap, tolvxsd__SendDeleteJobLogRequestType* req,
                tolvxsd__GetDeleteJobLogResponseType*) {
  g_deleted.push_back(req->jobId ? req->jobId : "");
  for (const fake_run& r : g_runs) {
    if (!req->jobId || strcmp(r.jobid, req->jobId) != 0 || r.delete_status == 0) continue;
    if (r.delete_status == 403) return soap->error = 403;
    soap_receiver_fault(soap, "Finished Job Not Found", nullptr);
    return soap->error = r.delete_status;
  }
  return SOAP_OK;
}

int fake_log(struct soap* soap, tolvxsd__SendJobLogRequestType* req,
             tolvxsd__GetJobLogResponseType* resp) {
  if (strcmp(req->jobId, "1:2:bob") != 0 || req->chunkIdx != 0 || req->filePath) {
    soap_sender_fault(soap, "Job Not Found", nullptr);
    return soap->error = 404;
  }
  static char text[] = "line one\nline two\n";
  resp->data.__ptr = reinterpret_cast<unsigned char*>(text);
  resp->data.__size = static_cast<int>(strlen(text));
  return SOAP_OK;
}

int fake_terminate(struct soap* soap, tolvxsd__SendTerminateJobRequestType* req,
                   tolvxsd__GetTerminateJobResponseType*) {
  g_terminated = req->jobId;
  g_kill = req->killProc;
  if (g_terminated != "1:2:bob") {
    soap_receiver_fault(soap, "Job Is Not Running", nullptr);
    return soap->error = 404;
  }
  return SOAP_OK;
}

class RestBatch : public vqrest_test::RestResourceTest {
 protected:
  void SetUp() override {
    RestResourceTest::SetUp();
    setenv("TZ", "UTC", 1);
    tzset();
    soap_ops.get_job_status2 = fake_status2;
    soap_ops.delete_job_log = fake_delete;
    soap_ops.get_job_log = fake_log;
    soap_ops.terminate_job = fake_terminate;
    g_runs = {
        {"sub\\flow.wf", "1:2:bob", 1, 1400000000, 1400000090, 0},
        {"run.wf", "1:3:alice", 0, 1400000000, -1, 0},
        {"q.wf", "1:4:bob", -1, 1400000000, -1, 0},
        {"f.wf", "1:5:bob", 3, 1400000000, 1400000001, 0},
        {"u.wf", "1:6:bob", 7, 1400000000, 1400000001, 0},
    };
    g_deleted.clear();
    g_terminated.clear();
    g_kill = -1;
  }
  int Get(const std::string& path) {
    Request(KIND_BATCH, path);
    return rest_batch_get(soap_);
  }
};

TEST(RestBatchStates, NamesAndCodes) {
  struct { const char* name; int code; } names[] = {
      {"queued", -1}, {"running", 0}, {"completed", 1}, {"failed", 2},
      {"canceled", 4}, {"paused", REST_STATE_UNKNOWN}, {"", REST_STATE_UNKNOWN},
      {"Completed", REST_STATE_UNKNOWN}, {nullptr, REST_STATE_UNKNOWN},
  };
  for (const auto& n : names) EXPECT_EQ(rest_job_state_code(n.name), n.code) << (n.name ? n.name : "null");
  struct { int code; const char* name; } codes[] = {
      {-1, "queued"}, {0, "running"}, {1, "completed"}, {2, "failed"}, {3, "failed"},
      {4, "canceled"}, {5, "unknown"}, {7, "unknown"}, {-123, "unknown"},
  };
  for (const auto& c : codes) EXPECT_STREQ(rest_job_state_name(c.code), c.name) << c.code;
}

TEST(RestBatchStates, TimesInLocalTime) {
  setenv("TZ", "UTC", 1);
  tzset();
  char text[32];
  rest_format_time(1400000000, text);
  EXPECT_STREQ(text, "2014-05-13T16:53:20");
  setenv("TZ", "EST5", 1);
  tzset();
  rest_format_time(1400000000, text);
  EXPECT_STREQ(text, "2014-05-13T11:53:20");
  /* a time the library cannot convert */
  rest_format_time(INT64_MAX, text);
  EXPECT_STREQ(text, "1900-01-00T00:00:00");
  setenv("TZ", "UTC", 1);
  tzset();
}

TEST_F(RestBatch, CollectionOfAllRuns) {
  ASSERT_EQ(Get(std::string(P) + "/jobs"), 0);
  EXPECT_EQ(Status(), 200);
  EXPECT_EQ(Header("Content-Type"), "application/json");
  EXPECT_EQ(g_seen_code, 999); /* no filter at all */
  EXPECT_EQ(g_seen_part.jobId, nullptr);
  Json::Value doc = Json();
  EXPECT_EQ(doc["version"].asInt(), 1);
  EXPECT_EQ(doc["count"].asInt(), 5);
  EXPECT_EQ(doc["name"].asString(), "items");
  EXPECT_EQ(doc["accept"].asString(), "application/vnd.orvane.zenmark.job.status+json");
  const std::string jobs = std::string("http://h") + P + "/jobs";
  EXPECT_EQ(doc["links"][0]["href"].asString(), jobs);
  EXPECT_EQ(doc["links"][0]["uri"].asString(), "/jobs");
  EXPECT_EQ(doc["links"][0]["rel"].asString(), "self");
  EXPECT_EQ(doc["links"][1]["href"].asString(), std::string("http://h") + P);
  EXPECT_EQ(doc["links"][1]["uri"].asString(), "/");
  EXPECT_EQ(doc["links"][1]["type"].asString(), "application/vnd.orvane.link+json");

  const Json::Value& ended = doc["items"][0];
  EXPECT_EQ(ended["name"].asString(), "sub/flow.wf");
  EXPECT_EQ(ended["userName"].asString(), "bob");
  EXPECT_EQ(ended["id"].asString(), b64("1:2:bob"));
  EXPECT_EQ(ended["jobFlowId"].asString(), b64("sub\\flow.wf"));
  EXPECT_EQ(ended["state"].asString(), "completed");
  EXPECT_EQ(ended["startTimeStamp"].asString(), "2014-05-13T16:53:20");
  EXPECT_EQ(ended["stopTimeStamp"].asString(), "2014-05-13T16:54:50");
  EXPECT_EQ(ended["duration"].asInt(), 90);
  const Json::Value& l = ended["links"];
  ASSERT_EQ(l.size(), 4u);
  std::string self = jobs + "/" + b64("1:2:bob");
  EXPECT_EQ(l[0]["rel"].asString(), "jobFlow");
  EXPECT_EQ(l[0]["href"].asString(), std::string("http://h") + P + "/jobFlowDefns/" + b64("sub\\flow.wf"));
  EXPECT_EQ(l[0]["uri"].asString(), "/jobFlowDefns/" + b64("sub\\flow.wf"));
  EXPECT_EQ(l[1]["href"].asString(), self + "/log");
  EXPECT_EQ(l[1]["uri"].asString(), "/jobs/" + b64("1:2:bob") + "/log");
  EXPECT_EQ(l[1]["type"].asString(), "text/plain");
  EXPECT_EQ(l[2]["href"].asString(), self);
  EXPECT_EQ(l[3]["rel"].asString(), "delete");
  EXPECT_EQ(l[3]["method"].asString(), "DELETE");
  EXPECT_FALSE(l[3].isMember("type"));

  const Json::Value& running = doc["items"][1];
  EXPECT_EQ(running["state"].asString(), "running");
  EXPECT_EQ(running["stopTimeStamp"].asString(), "");
  EXPECT_GT(running["duration"].asInt64(), 0);
  const Json::Value& r = running["links"];
  ASSERT_EQ(r.size(), 5u);
  std::string rself = jobs + "/" + b64("1:3:alice");
  EXPECT_EQ(r[3]["rel"].asString(), "cancel");
  EXPECT_EQ(r[3]["href"].asString(), rself + "/state?value=cancel");
  EXPECT_EQ(r[3]["method"].asString(), "PUT");
  EXPECT_EQ(r[4]["rel"].asString(), "kill");
  EXPECT_EQ(r[4]["uri"].asString(), "/jobs/" + b64("1:3:alice") + "/state?value=cancel&kill=true");
  EXPECT_EQ(doc["items"][2]["state"].asString(), "queued");
  EXPECT_EQ(doc["items"][3]["state"].asString(), "failed");
  EXPECT_EQ(doc["items"][4]["state"].asString(), "unknown");
}

TEST_F(RestBatch, EachPathFillsItsFilter) {
  ASSERT_EQ(Get(std::string(P) + "/jobs?name=a&user=x"), 0);
  EXPECT_STREQ(g_seen_part.filterJobName, "a&user=x"); /* runs to the end of the path */
  EXPECT_EQ(g_seen_part.filterAccId, nullptr);
  /* the links keep the query in the self link and cut it from the items */
  Json::Value doc = Json();
  EXPECT_EQ(doc["links"][0]["uri"].asString(), "/jobs?name=a&user=x");
  EXPECT_EQ(doc["items"][0]["links"][2]["href"].asString(),
            std::string("http://h") + P + "/jobs/" + b64("1:2:bob"));

  ASSERT_EQ(Get(std::string(P) + "/jobs?user=bob"), 0);
  EXPECT_STREQ(g_seen_part.filterAccId, "0"); /* no security: every account is "0" */
  ASSERT_EQ(Get(std::string(P) + "/jobs?state=completed"), 0);
  EXPECT_EQ(g_seen_code, 1);
  EXPECT_EQ(Json()["count"].asInt(), 1);
  ASSERT_EQ(Get(std::string(P) + "/jobs?state=paused"), 0);
  EXPECT_EQ(g_seen_code, REST_STATE_UNKNOWN);
  EXPECT_EQ(Json()["count"].asInt(), 0);
  EXPECT_EQ(Json()["items"].size(), 0u);
  ASSERT_EQ(Get(std::string(P) + "/jobs?state="), 0);
  EXPECT_EQ(g_seen_code, REST_STATE_UNKNOWN);
  ASSERT_EQ(Get(std::string(P) + "/jobs/" + b64("1:2:bob")), 0);
  EXPECT_STREQ(g_seen_part.jobId, "1:2:bob");
}

TEST_F(RestBatch, RunsOfOneJobFlow) {
  std::string id = b64("sub\\flow.wf");
  ASSERT_EQ(Get(std::string(P) + "/jobFlowDefns/" + id + "/jobs"), 0);
  EXPECT_STREQ(g_seen_part.filterJobName, "sub\\flow.wf");
  Json::Value doc = Json();
  const Json::Value& l = doc["items"][0]["links"];
  EXPECT_EQ(l[0]["href"].asString(), std::string("http://h") + P + "/jobFlowDefns/" + id);
  EXPECT_EQ(l[2]["href"].asString(), std::string("http://h") + P + "/jobs/" + b64("1:2:bob"));
  EXPECT_EQ(Get(std::string(P) + "/jobFlowDefns/bm90IGNhbm9uaWNhbA/jobs"), 404);
  EXPECT_EQ(Json()["message"].asString(), "Invalid Job ID/Name");
}

TEST_F(RestBatch, InvalidJobIdsAndLongLinks) {
  for (const char* bad : {"/jobs/MToyOmJvYg", "/jobs/%%%", "/jobs/MToyOmJvYg==x"}) {
    EXPECT_EQ(Get(std::string(P) + bad), 404) << bad;
    EXPECT_EQ(Json()["message"].asString(), "Invalid Job ID") << bad;
    EXPECT_EQ(Json()["errorCode"].asInt(), -1);
  }
  /* a job flow name whose link passes 1023 characters of path */
  std::string name(800, 'n');
  g_runs = {{name.c_str(), "1:2:bob", 1, 1, 2, 0}};
  EXPECT_EQ(Get(std::string(P) + "/jobs"), 400);
  EXPECT_EQ(Json()["message"].asString(), "Job Name Too Long");
  g_runs.clear();
}

TEST_F(RestBatch, LogCancelAndKill) {
  std::string id = b64("1:2:bob");
  ASSERT_EQ(Get(std::string(P) + "/jobs/" + id + "/log"), 0);
  EXPECT_EQ(Status(), 200);
  EXPECT_EQ(Header("Content-Type"), "text/plain");
  EXPECT_EQ(Body(), "line one\nline two\n");
  EXPECT_EQ(Get(std::string(P) + "/jobs/" + b64("1:9:gone") + "/log"), 404);
  EXPECT_EQ(Json()["message"].asString(), "Failed To Get Job Log");
  EXPECT_EQ(Json()["details"].asString(), "Job Not Found");

  struct { std::string query; int kill; } puts[] = {
      {"/state?value=cancel", 0}, {"/state?value=cancel&kill=true", 1},
      {"/state?value=cancel&kill=maybe", 0},
  };
  for (const auto& p : puts) {
    Request(KIND_BATCH, std::string(P) + "/jobs/" + id + p.query);
    ASSERT_EQ(rest_batch_put(soap_), 0) << p.query;
    EXPECT_EQ(Status(), 200);
    EXPECT_EQ(g_terminated, "1:2:bob");
    EXPECT_EQ(g_kill, p.kill) << p.query;
  }
  Request(KIND_BATCH, std::string(P) + "/jobs/" + b64("1:3:x") + "/state?value=cancel");
  EXPECT_EQ(rest_batch_put(soap_), 404);
  EXPECT_EQ(Json()["message"].asString(), "Failed To Terminate Job Run");
  Request(KIND_BATCH, std::string(P) + "/jobs/!!/state?value=cancel");
  EXPECT_EQ(rest_batch_put(soap_), 404);
  EXPECT_EQ(Json()["message"].asString(), "Invalid Job ID");
}

TEST_F(RestBatch, DeleteOneRunOrByState) {
  Request(KIND_BATCH, std::string(P) + "/jobs/" + b64("1:2:bob"));
  ASSERT_EQ(rest_batch_delete(soap_), 0);
  EXPECT_EQ(Status(), 204);
  EXPECT_EQ(g_deleted, std::vector<std::string>{"1:2:bob"});
  Request(KIND_BATCH, std::string(P) + "/jobs/x");
  EXPECT_EQ(rest_batch_delete(soap_), 404);
  EXPECT_EQ(Json()["message"].asString(), "Invalid Job ID/Name");
  Request(KIND_BATCH, std::string(P) + "/jobs?state=bogus");
  EXPECT_EQ(rest_batch_delete(soap_), 400);
  EXPECT_EQ(Json()["message"].asString(), "Invalid REST URL");
  /* nothing in that state */
  Request(KIND_BATCH, std::string(P) + "/jobs?state=canceled");
  ASSERT_EQ(rest_batch_delete(soap_), 0);
  EXPECT_EQ(Status(), 204);
}

TEST_F(RestBatch, DeleteReportListsEveryRunOfTheState) {
  g_runs = {
      {"a.wf", "1:1:bob", 1, 1, 2, 0},
      {"b.wf", "1:2:bob", 1, 1, 2, 403},
      {"c.wf", "1:3:bob", 1, 1, 2, 0},
      {"d.wf", "1:4:bob", 1, 1, 2, 404},
      {"e.wf", "1:5:bob", 0, 1, -1, 0},
  };
  Request(KIND_BATCH, std::string(P) + "/jobs?state=completed");
  EXPECT_EQ(rest_batch_delete(soap_), 400);
  EXPECT_EQ(Status(), 400);
  EXPECT_EQ(Header("Content-Type"), REST_ERROR_TYPE);
  EXPECT_EQ(g_deleted.size(), 4u);
  Json::Value doc = Json();
  EXPECT_EQ(doc["errorCode"].asInt(), 400);
  EXPECT_EQ(doc["httpStatusCode"].asInt(), 400);
  EXPECT_EQ(doc["message"].asString(), "Failed To Delete One Or More Jobs");
  ASSERT_EQ(doc["details"].size(), 4u);
  EXPECT_EQ(doc["details"][0].asString(),
            "flowName: 'a.wf'  jobId: '" + b64("1:1:bob") + "'  deleteStatus: 200  OK");
  EXPECT_EQ(doc["details"][1].asString(),
            "flowName: 'b.wf'  jobId: '" + b64("1:2:bob") + "'  deleteStatus: 403  Access Denied");
  EXPECT_EQ(doc["details"][3].asString(), "flowName: 'd.wf'  jobId: '" + b64("1:4:bob") +
                                              "'  deleteStatus: 404  Finished Job Not Found");
  /* one failure alone gives its own status */
  g_runs = {{"a.wf", "1:1:bob", 1, 1, 2, 404}, {"b.wf", "1:2:bob", 1, 1, 2, 0}};
  Request(KIND_BATCH, std::string(P) + "/jobs?state=completed");
  EXPECT_EQ(rest_batch_delete(soap_), 404);
  EXPECT_EQ(Json()["errorCode"].asInt(), 404);
}

}  // namespace
