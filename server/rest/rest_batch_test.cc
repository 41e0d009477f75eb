/*
** The batch-job resources on requests in memory to a server started in
** the test process, with its job manager and real runners: the state
** names, the time format, the filters each path gives the job manager, the
** status collection with its links, a run with the inputs of its body, the
** log, cancel and kill, and the deletions with their report. The same resources run against the real
** program in rest_batch_test.py.
*/
#include "rest_batch.h"

#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "job_test_fixture.h"
#include "rest_test_fixture.h"

namespace {

using vqrest_test::b64;
using vqrest_test::KIND_BATCH;

const char P[] = "/OrvaneZenmarkBatchJob/rest";

class RestBatch : public vqrest_test::RestConnTest<vqsrv::JobRequestTest> {
 protected:
  void SetUp() override {
    RestConnTest::SetUp();
    setenv("TZ", "UTC", 1);
    tzset();
    tokens_ = rest_tokens_create();
  }
  void TearDown() override {
    RestConnTest::TearDown();
    rest_tokens_free(tokens_);
  }
  /* The server, one job slot and the queue, and the connection to it. */
  void Start() {
    Init({{"ZMSERVER/JOBS_QUEUE", "yes"}, {"ZMSERVER/JOBS_MAX_NUM", "1"}});
    Attach(&srv_->core, tokens_);
  }
  /* A finished run of logs_and_ends shown as a run of the job flow name,
  ** started and ended at the times. */
  vqsrv::posted_job Ended(const std::string& shown, int start, int stop) {
    vqsrv::posted_job p = PostFinished("logs_and_ends");
    done_job* d = Finished(p.rid);
    EXPECT_NE(d, nullptr);
    if (d == nullptr) return p;
    free(d->job->job_name);
    d->job->job_name = strdup(shown.c_str());
    d->job->start_time = start;
    d->finish_time = stop;
    return p;
  }
  int Get(const std::string& path) {
    Request(KIND_BATCH, path);
    return rest_batch_get(&cx_, &http_);
  }
  int Put(const std::string& path) {
    Request(KIND_BATCH, path);
    return rest_batch_put(&cx_, &http_);
  }
  int Delete(const std::string& path) {
    Request(KIND_BATCH, path);
    return rest_batch_delete(&cx_, &http_);
  }
  /* The ids of the collection's items, in their order. */
  std::vector<std::string> Ids() {
    std::vector<std::string> ids;
    Json::Value doc = Json();
    for (const Json::Value& item : doc["items"]) ids.push_back(item["id"].asString());
    return ids;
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
  Start();
  vqsrv::posted_job ended = Ended("sub\\flow.wf", 1400000000, 1400000090);
  vqsrv::posted_job failed = PostFinished("fails");
  vqsrv::posted_job running = Post("sleeps");
  vqsrv::posted_job queued = Post("sleeps");
  ASSERT_EQ(mgr()->queued_count, 1);
  ASSERT_EQ(Get(std::string(P) + "/jobs"), 0);
  EXPECT_EQ(Status(), 200);
  EXPECT_EQ(Header("Content-Type"), "application/json");
  Json::Value doc = Json();
  EXPECT_EQ(doc["version"].asInt(), 1);
  EXPECT_EQ(doc["count"].asInt(), 4);
  EXPECT_EQ(doc["name"].asString(), "items");
  EXPECT_EQ(doc["accept"].asString(), "application/vnd.orvane.zenmark.job.status+json");
  const std::string jobs = std::string("http://h") + P + "/jobs";
  EXPECT_EQ(doc["links"][0]["href"].asString(), jobs);
  EXPECT_EQ(doc["links"][0]["uri"].asString(), "/jobs");
  EXPECT_EQ(doc["links"][0]["rel"].asString(), "self");
  EXPECT_EQ(doc["links"][1]["href"].asString(), std::string("http://h") + P);
  EXPECT_EQ(doc["links"][1]["uri"].asString(), "/");
  EXPECT_EQ(doc["links"][1]["type"].asString(), "application/vnd.orvane.link+json");
  /* running, queued, then the finished runs */
  ASSERT_EQ(Ids(), (std::vector<std::string>{b64(running.id), b64(queued.id), b64(ended.id),
                                             b64(failed.id)}));

  const Json::Value& e = doc["items"][2];
  EXPECT_EQ(e["name"].asString(), "sub/flow.wf");
  EXPECT_EQ(e["userName"].asString(), jobid_account_part(ended.id.c_str()));
  EXPECT_EQ(e["jobFlowId"].asString(), b64("sub\\flow.wf"));
  EXPECT_EQ(e["state"].asString(), "completed");
  EXPECT_EQ(e["startTimeStamp"].asString(), "2014-05-13T16:53:20");
  EXPECT_EQ(e["stopTimeStamp"].asString(), "2014-05-13T16:54:50");
  EXPECT_EQ(e["duration"].asInt(), 90);
  const Json::Value& l = e["links"];
  ASSERT_EQ(l.size(), 4u);
  std::string self = jobs + "/" + b64(ended.id);
  EXPECT_EQ(l[0]["rel"].asString(), "jobFlow");
  EXPECT_EQ(l[0]["href"].asString(), std::string("http://h") + P + "/jobFlowDefns/" + b64("sub\\flow.wf"));
  EXPECT_EQ(l[0]["uri"].asString(), "/jobFlowDefns/" + b64("sub\\flow.wf"));
  EXPECT_EQ(l[1]["href"].asString(), self + "/log");
  EXPECT_EQ(l[1]["uri"].asString(), "/jobs/" + b64(ended.id) + "/log");
  EXPECT_EQ(l[1]["type"].asString(), "text/plain");
  EXPECT_EQ(l[2]["href"].asString(), self);
  EXPECT_EQ(l[3]["rel"].asString(), "delete");
  EXPECT_EQ(l[3]["method"].asString(), "DELETE");
  EXPECT_FALSE(l[3].isMember("type"));

  for (Json::ArrayIndex at : {0u, 1u}) {
    const Json::Value& r = doc["items"][at];
    EXPECT_EQ(r["state"].asString(), at == 0 ? "running" : "queued");
    EXPECT_EQ(r["stopTimeStamp"].asString(), "");
    EXPECT_GE(r["duration"].asInt64(), 0);
    const Json::Value& rl = r["links"];
    ASSERT_EQ(rl.size(), 5u);
    std::string id = r["id"].asString();
    EXPECT_EQ(rl[3]["rel"].asString(), "cancel");
    EXPECT_EQ(rl[3]["href"].asString(), jobs + "/" + id + "/state?value=cancel");
    EXPECT_EQ(rl[3]["method"].asString(), "PUT");
    EXPECT_EQ(rl[4]["rel"].asString(), "kill");
    EXPECT_EQ(rl[4]["uri"].asString(), "/jobs/" + id + "/state?value=cancel&kill=true");
  }
  EXPECT_EQ(doc["items"][3]["state"].asString(), "failed");
}

TEST_F(RestBatch, EachPathFiltersTheRuns) {
  Start();
  vqsrv::posted_job ended = Ended("sub\\flow.wf", 1, 2);
  vqsrv::posted_job failed = PostFinished("fails");
  /* the name filter runs to the end of the path */
  ASSERT_EQ(Get(std::string(P) + "/jobs?name=sub\\flow.wf&user=x"), 0);
  EXPECT_EQ(Json()["count"].asInt(), 0);
  ASSERT_EQ(Get(std::string(P) + "/jobs?name=SUB\\FLOW.WF"), 0);
  EXPECT_EQ(Ids(), std::vector<std::string>{b64(ended.id)});
  /* the links keep the query in the self link and cut it from the items */
  Json::Value doc = Json();
  EXPECT_EQ(doc["links"][0]["uri"].asString(), "/jobs?name=SUB\\FLOW.WF");
  EXPECT_EQ(doc["items"][0]["links"][2]["href"].asString(),
            std::string("http://h") + P + "/jobs/" + b64(ended.id));
  /* no security: every account is "0", which is everybody's */
  ASSERT_EQ(Get(std::string(P) + "/jobs?user=bob"), 0);
  EXPECT_EQ(Json()["count"].asInt(), 2);
  ASSERT_EQ(Get(std::string(P) + "/jobs?state=completed"), 0);
  EXPECT_EQ(Ids(), std::vector<std::string>{b64(ended.id)});
  ASSERT_EQ(Get(std::string(P) + "/jobs?state=failed"), 0);
  EXPECT_EQ(Ids(), std::vector<std::string>{b64(failed.id)});
  for (const char* none : {"/jobs?state=paused", "/jobs?state="}) {
    ASSERT_EQ(Get(std::string(P) + none), 0) << none;
    EXPECT_EQ(Json()["count"].asInt(), 0) << none;
    EXPECT_EQ(Json()["items"].size(), 0u) << none;
  }
  ASSERT_EQ(Get(std::string(P) + "/jobs/" + b64(failed.id)), 0);
  EXPECT_EQ(Ids(), std::vector<std::string>{b64(failed.id)});
}

TEST_F(RestBatch, RunsOfOneJobFlow) {
  Start();
  vqsrv::posted_job ended = Ended("sub\\flow.wf", 1, 2);
  PostFinished("fails");
  std::string id = b64("sub\\flow.wf");
  ASSERT_EQ(Get(std::string(P) + "/jobFlowDefns/" + id + "/jobs"), 0);
  EXPECT_EQ(Ids(), std::vector<std::string>{b64(ended.id)});
  Json::Value doc = Json();
  const Json::Value& l = doc["items"][0]["links"];
  EXPECT_EQ(l[0]["href"].asString(), std::string("http://h") + P + "/jobFlowDefns/" + id);
  EXPECT_EQ(l[2]["href"].asString(), std::string("http://h") + P + "/jobs/" + b64(ended.id));
  EXPECT_EQ(Get(std::string(P) + "/jobFlowDefns/bm90IGNhbm9uaWNhbA/jobs"), 404);
  EXPECT_EQ(Json()["message"].asString(), "Invalid Job ID/Name");
}

TEST_F(RestBatch, InvalidJobIdsAndLongLinks) {
  Start();
  for (const char* bad : {"/jobs/MToyOmJvYg", "/jobs/%%%", "/jobs/MToyOmJvYg==x"}) {
    EXPECT_EQ(Get(std::string(P) + bad), 404) << bad;
    EXPECT_EQ(Json()["message"].asString(), "Invalid Job ID") << bad;
    EXPECT_EQ(Json()["errorCode"].asInt(), -1);
  }
  /* a job flow name whose link passes 1023 characters of path */
  Ended(std::string(800, 'n'), 1, 2);
  EXPECT_EQ(Get(std::string(P) + "/jobs"), 400);
  EXPECT_EQ(Json()["message"].asString(), "Job Name Too Long");
}

/* A run reads the body's inputs against the job's interface and hands the
** job manager the job's own name, every input of the interface and no
** state file; a job with input tables cannot run from variables alone. */
TEST_F(RestBatch, RunsTakeTheirInputsFromTheBody) {
  Start();
  const std::string defns = std::string(P) + "/jobFlowDefns/";
  Request(KIND_BATCH, defns + b64("logs_and_ends"));
  http_.content_type = REST_METADATA_TYPE;
  SendBody(R"({"inputs":{"NAME":"rest"}})");
  int command = 0;
  ASSERT_EQ(rest_batch_post(&cx_, &http_, &command), 0) << Out();
  EXPECT_EQ(command, rest_kinds[KIND_BATCH].command);
  EXPECT_EQ(Status(), 200);
  Json::Value doc = Json();
  ASSERT_EQ(doc["count"].asInt(), 1);
  EXPECT_EQ(doc["items"][0]["name"].asString(), "logs_and_ends");
  EXPECT_EQ(doc["links"][0]["uri"].asString(), "/jobs");
  /* the job took the request's user over; its credentials logged in again */
  EXPECT_EQ(user_, SEC_NO_SECURITY);
  done_job* d = TickUntilFinished(cx_.rid);
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(d->job->job_name, "logs_and_ends");
  EXPECT_EQ(d->job->state_file_flag, 0);
  EXPECT_NE(vqsrv::read_whole_file(d->job->log_file).find("hello rest"), std::string::npos);

  Request(KIND_BATCH, defns + b64("params"));
  http_.content_type = REST_METADATA_TYPE;
  EXPECT_EQ(rest_batch_post(&cx_, &http_, &command), 500);
  EXPECT_EQ(Json()["message"].asString(), "Failed To Process Input Data");
  EXPECT_EQ(Json()["errorCode"].asInt(), 0);
}

TEST_F(RestBatch, LogCancelAndKill) {
  Start();
  vqsrv::posted_job ended = PostFinished("logs_and_ends");
  std::string id = b64(ended.id);
  ASSERT_EQ(Get(std::string(P) + "/jobs/" + id + "/log"), 0);
  EXPECT_EQ(Status(), 200);
  EXPECT_EQ(Header("Content-Type"), "text/plain");
  EXPECT_EQ(Body(), vqsrv::read_whole_file(Finished(ended.rid)->job->log_file));
  EXPECT_NE(Body(), "");
  /* the id of a run this server never had */
  std::string gone = ended.id.substr(0, ended.id.find(':')) + ":999" + ended.id.substr(ended.id.rfind(':'));
  EXPECT_EQ(Get(std::string(P) + "/jobs/" + b64(gone) + "/log"), 404);
  EXPECT_EQ(Json()["message"].asString(), "Failed To Get Job Log");
  EXPECT_EQ(Json()["details"].asString(), "Job Not Found");

  /* cancel, kill, and a kill value that is not "true" cancels */
  struct { const char* query; const char* logged; } puts[] = {
      {"/state?value=cancel", "runCheck canceled job 'sleeps' successfully"},
      {"/state?value=cancel&kill=true", "kill job 'sleeps' successfully"},
      {"/state?value=cancel&kill=maybe", "runCheck canceled job 'sleeps' successfully"},
  };
  for (const auto& p : puts) {
    vqsrv::posted_job run = Post("sleeps");
    ASSERT_NE(Running(run.rid), nullptr);
    ASSERT_EQ(Put(std::string(P) + "/jobs/" + b64(run.id) + p.query), 0) << p.query;
    EXPECT_EQ(Status(), 200);
    done_job* d = TickUntilFinished(run.rid);
    ASSERT_NE(d, nullptr) << p.query;
    EXPECT_TRUE(LogHas(std::string(p.logged) + "; ID " + run.id)) << p.query;
  }
  /* a run that is not running any more */
  EXPECT_EQ(Put(std::string(P) + "/jobs/" + id + "/state?value=cancel"), 404);
  EXPECT_EQ(Json()["message"].asString(), "Failed To Terminate Job Run");
  EXPECT_EQ(Put(std::string(P) + "/jobs/!!/state?value=cancel"), 404);
  EXPECT_EQ(Json()["message"].asString(), "Invalid Job ID");
}

TEST_F(RestBatch, DeleteOneRunOrByState) {
  Start();
  vqsrv::posted_job ended = PostFinished("logs_and_ends");
  ASSERT_EQ(Delete(std::string(P) + "/jobs/" + b64(ended.id)), 0);
  EXPECT_EQ(Status(), 204);
  EXPECT_EQ(Finished(ended.rid), nullptr);
  EXPECT_EQ(Delete(std::string(P) + "/jobs/x"), 404);
  EXPECT_EQ(Json()["message"].asString(), "Invalid Job ID/Name");
  EXPECT_EQ(Delete(std::string(P) + "/jobs/" + b64(ended.id)), 404);
  EXPECT_EQ(Json()["message"].asString(), "Failed To Delete Job Run");
  EXPECT_EQ(Delete(std::string(P) + "/jobs?state=bogus"), 400);
  EXPECT_EQ(Json()["message"].asString(), "Invalid REST URL");
  /* nothing in that state */
  ASSERT_EQ(Delete(std::string(P) + "/jobs?state=canceled"), 0);
  EXPECT_EQ(Status(), 204);
  /* every completed run, the failed one stays */
  vqsrv::posted_job a = PostFinished("logs_and_ends"), b = PostFinished("logs_and_ends");
  vqsrv::posted_job failed = PostFinished("fails");
  ASSERT_EQ(Delete(std::string(P) + "/jobs?state=completed"), 0);
  EXPECT_EQ(Status(), 204);
  EXPECT_EQ(Finished(a.rid), nullptr);
  EXPECT_EQ(Finished(b.rid), nullptr);
  EXPECT_NE(Finished(failed.rid), nullptr);
}

/* Under security a caller deletes its own runs; another's is refused and
** named in the report, with the status of the one failure. */
TEST_F(RestBatch, DeleteReportListsEveryRunOfTheState) {
  InitSecure({{"ZMSERVER/JOBS_QUEUE", "yes"}});
  Attach(&srv_->core, tokens_);
  vqsrv::posted_job mine = PostFinished("logs_and_ends");
  vqsrv::posted_job theirs = PostFinished("logs_and_ends");
  Own(&mine, "mallory");
  Own(&theirs, "alice");
  LogIn(Login("mallory"));
  Request(KIND_BATCH, std::string(P) + "/jobs?state=completed");
  EXPECT_EQ(rest_batch_delete(&cx_, &http_), 403);
  EXPECT_EQ(Status(), 403);
  EXPECT_EQ(Header("Content-Type"), REST_ERROR_TYPE);
  Json::Value doc = Json();
  EXPECT_EQ(doc["errorCode"].asInt(), 403);
  EXPECT_EQ(doc["httpStatusCode"].asInt(), 403);
  EXPECT_EQ(doc["message"].asString(), "Failed To Delete One Or More Jobs");
  ASSERT_EQ(doc["details"].size(), 2u);
  EXPECT_EQ(doc["details"][0].asString(),
            "flowName: 'logs_and_ends'  jobId: '" + b64(mine.id) + "'  deleteStatus: 200  OK");
  EXPECT_EQ(doc["details"][1].asString(), "flowName: 'logs_and_ends'  jobId: '" + b64(theirs.id) +
                                              "'  deleteStatus: 403  Access Denied");
  EXPECT_EQ(Finished(mine.rid), nullptr);
  EXPECT_NE(Finished(theirs.rid), nullptr);
  LogIn(SEC_NO_SECURITY);
}

}  // namespace
