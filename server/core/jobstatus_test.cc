/*
** Job status queries: the DateTime normalisation and the request checks
** as tables of cases, then the two back ends over real running, queued and
** finished jobs of a server inside the test process: paging, every filter,
** the single-job forms, the plain and full forms and what security hides.
*/
#include "jobstatus.h"

#include <limits.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "job_test_fixture.h"
#include "sec_fixture.h"

namespace vqsrv {
namespace {

/* The log lines of the server while a case runs. */
struct line_capture : log_capture {
  // A substring match is enough, so a case may name just the stable part of a log line and leave
  // out prefixes such as the rid.
  bool has(const std::string& needle) const {
    for (const std::string& l : all())
      if (l.find(needle) != std::string::npos) return true;
    return false;
  }
};

// Builds the expected value apart from the code under test. A year, month or day of 0 or less and
// a negative hour, minute or second keep the current local value, while an hour of 0 counts as
// midnight. With 2023, month 13, day 32 the fields become tm_mon 12 and tm_mday 32, which mktime
// carries over to 1 February 2024.
int local_time(int year, int month, int day, int hour, int minute, int second) {
  time_t now = time(nullptr);
  struct tm t;
  localtime_r(&now, &t);
  if (year > 0) t.tm_year = year - 1900;
  if (month > 0) t.tm_mon = month - 1;
  if (day > 0) t.tm_mday = day;
  if (hour >= 0) t.tm_hour = hour;
  if (minute >= 0) t.tm_min = minute;
  if (second >= 0) t.tm_sec = second;
  // localtime_r has left today's daylight saving flag in t. With -1 mktime works out the flag for
  // the target date itself; otherwise a date in the other half of the year could come out an hour
  // off.
  t.tm_isdst = -1;
  return (int)mktime(&t);
}

TEST(StatusTime, NormalisesToOneUnixTime) {
  struct {
    zns_date_time in;
    int rc;
    int unix_time; /* INT_MIN: compare with local_time of the fields */
  } cases[] = {
      {{0, 0, 0, 0, 0, 0, 0}, 0, -1},               /* all zero: the current time */
      {{-5, -1, -1, -1, -1, -1, -1}, 0, -1},        /* nothing set */
      {{1700000000, 0, 0, 0, 0, 0, 0}, 0, 1700000000},
      {{1700000000, -1, -1, -1, -1, -1, -1}, 0, 1700000000},
      {{1700000000, 0, 0, 0, 0, -1, -1}, -20, 0},   /* unixTime with an hour of 0 */
      {{1700000000, 2024, -1, -1, -1, -1, -1}, -20, 0},
      {{0, 2024, 2, 29, 12, 30, 15}, 0, INT_MIN},
      {{0, 2023, 13, 32, 0, 0, 0}, 0, INT_MIN},      /* mktime carries month 13 and day 32 over */
      {{0, 0, 6, 0, -1, -1, -1}, 0, INT_MIN},        /* year 0: this year */
      {{-5, 2030, 1, 1, 0, 0, 0}, 0, INT_MIN},
      {{0, 3000, 1, 1, 0, 0, 0}, -20, 0},            /* beyond what unixTime holds */
      {{0, 1960, 1, 1, 0, 0, 0}, 0, INT_MIN},        /* before 1970: negative seconds */
  };
  for (auto& c : cases) {
    // The call rewrites its argument, so it gets a copy; c.in stays as written for choosing the
    // expected log line and for local_time.
    zns_date_time d = c.in;
    SCOPED_TRACE(std::to_string(d.unixTime) + " " + std::to_string(d.year) + "/" + std::to_string(d.month) + "/" +
                 std::to_string(d.day) + " " + std::to_string(d.hour));
    line_capture lines;
    EXPECT_EQ(status_time_normalize(&d), c.rc);
    if (c.rc != 0) {
      // The positive unixTime rows fail because a component is set beside it, the year 3000 row
      // because its seconds do not fit. The two reasons have different log lines, so a refusal for
      // the wrong reason is noticed.
      EXPECT_TRUE(lines.has(c.in.unixTime > 0 ? "cannot set individual time components when unixTime is set"
                                              : "failed to mktime() from "));
      // A refused row has no result to compare. This also keeps year 3000 away from local_time,
      // whose cast to int could not hold the value.
      continue;
    }
    // INT_MIN serves as the mark because -1 is a real expected result here, the one for the
    // current time.
    int want = c.unix_time != INT_MIN ? c.unix_time
                                      : local_time(c.in.year, c.in.month, c.in.day, c.in.hour, c.in.minute,
                                                   c.in.second);
    EXPECT_EQ(d.unixTime, want);
  }
}

/* A GetJobStatus2 request built from a short description of its members. */
struct request_case {
  const char* what;
  // The flags choose which members of the request get a pointer; a false one leaves its member
  // null, which means absent. The rows use designated initialisers, which must follow the order of
  // declaration, so a new member has to be placed with the rows in mind.
  bool job_id = false, user_job_id = false, filter_user = false, job_name = false, acc = false, status = false;
  int time_filter = -1; /* 0..3: one of the four */
  // INT_MIN leaves the paging member null. Neither 0 nor -1 could stand for that, since both are
  // tested as values that are really sent.
  int start = INT_MIN, items = INT_MIN;
  int rc;
  // Part of the log line that a refusal must write; null for rows that expect no particular line.
  const char* line;
};

// A job id of either kind excludes the name, account, time and user job id filters, and the two
// kinds exclude each other. A status code filter and paging are accepted beside a job id, and
// negative paging values are refused with or without one.
TEST(StatusRequest, RefusesFiltersBesideAJobIdAndBadPaging) {
  const request_case cases[] = {
      {.what = "nothing", .rc = 0, .line = nullptr},
      {.what = "startIdx -1", .start = -1, .rc = -20, .line = "invalid startIdx: -1"},
      {.what = "numItems -1", .items = -1, .rc = -20, .line = "invalid numItems: -1"},
      {.what = "paging 0 and the largest", .start = 0, .items = INT_MAX, .rc = 0, .line = nullptr},
      {.what = "largest startIdx", .start = INT_MAX, .items = 0, .rc = 0, .line = nullptr},
      {.what = "jobId and job name", .job_id = true, .job_name = true, .rc = -20, .line = "cannot set a filter while setting a jobID"},
      {.what = "jobId and account", .job_id = true, .acc = true, .rc = -20, .line = "cannot set a filter while setting a jobID"},
      {.what = "jobId and started before", .job_id = true, .time_filter = 0, .rc = -20, .line = "cannot set a filter"},
      {.what = "jobId and started after", .job_id = true, .time_filter = 1, .rc = -20, .line = "cannot set a filter"},
      {.what = "jobId and ended before", .job_id = true, .time_filter = 2, .rc = -20, .line = "cannot set a filter"},
      {.what = "jobId and ended after", .job_id = true, .time_filter = 3, .rc = -20, .line = "cannot set a filter"},
      {.what = "jobId and user job id filter", .job_id = true, .filter_user = true, .rc = -20, .line = "cannot set a filter"},
      {.what = "both job ids", .job_id = true, .user_job_id = true, .rc = -20, .line = "cannot set both jobIDs"},
      {.what = "userJobId and user job id filter", .user_job_id = true, .filter_user = true, .rc = -20, .line = "cannot set a filter"},
      {.what = "userJobId and job name", .user_job_id = true, .job_name = true, .rc = -20, .line = "cannot set a filter"},
      {.what = "userJobId and account", .user_job_id = true, .acc = true, .rc = -20, .line = "cannot set a filter"},
      {.what = "userJobId and ended after", .user_job_id = true, .time_filter = 3, .rc = -20, .line = "cannot set a filter"},
      {.what = "jobId with status code and paging", .job_id = true, .status = true, .start = 1, .items = 1, .rc = 0, .line = nullptr},
      {.what = "userJobId with status code", .user_job_id = true, .status = true, .rc = 0, .line = nullptr},
      {.what = "filters together", .filter_user = true, .job_name = true, .acc = true, .status = true, .time_filter = 2, .rc = 0, .line = nullptr},
  };
  for (const request_case& c : cases) {
    SCOPED_TRACE(c.what);
    // These are writable arrays, made anew for each row, because the check normalises texts in
    // place: the name "a/b" is expected to read "a\b" afterwards. String literals could not be
    // used here.
    char id[] = "1:2:PUBLIC", uid[] = "U1", fuid[] = "U2", name[] = "a/b", acc[] = "0";
    int start = c.start, items = c.items, code = 1;
    zns_date_time when{0, 0, 0, 0, 0, 0, 0};
    job_status_request s{};
    s.jobId = c.job_id ? id : nullptr;
    s.filterJobName = c.job_name ? name : nullptr;
    s.filterAccId = c.acc ? acc : nullptr;
    s.startIdx = c.start != INT_MIN ? &start : nullptr;
    s.numItems = c.items != INT_MIN ? &items : nullptr;
    // Holds the addresses of the four pointer members, so that time_filter can pick one by index.
    // The order here gives the numbers 0 to 3 in the rows their meaning.
    zns_date_time** filters[] = {&s.filterStartedBefore, &s.filterStartedAfter, &s.filterEndedBefore,
                                 &s.filterEndedAfter};
    if (c.time_filter >= 0) *filters[c.time_filter] = &when;
    job_status2_request r{c.user_job_id ? uid : nullptr, c.filter_user ? fuid : nullptr, c.status ? &code : nullptr,
                          &s};
    line_capture lines;
    EXPECT_EQ(status_req_check(&r), c.rc);
    if (c.line != nullptr) {
      EXPECT_TRUE(lines.has(c.line));
    }
    if (c.rc == 0 && c.job_name) {
      EXPECT_STREQ(s.filterJobName, "a\\b");
    }
    // The DateTime was sent with zeros throughout, which stands for the current time, so a row
    // that passes must leave -1 in unixTime. This shows that the check really normalises the
    // filter it was given.
    if (c.rc == 0 && c.time_filter >= 0) {
      EXPECT_EQ(when.unixTime, -1);
    }
  }
}

TEST(StatusRequest, EmptyTextsCountAsAbsentAndBadTimesNameTheirFilter) {
  char empty1[] = "", empty2[] = "", empty3[] = "", empty4[] = "", name[] = "x";
  job_status_request s{};
  s.jobId = empty1;
  s.filterJobName = name;
  s.filterAccId = empty2;
  job_status2_request r{empty3, empty4, nullptr, &s};
  ASSERT_EQ(status_req_check(&r), 0); /* the empty jobId is no jobId beside the filter */
  EXPECT_EQ(s.jobId, nullptr);
  EXPECT_EQ(s.filterAccId, nullptr);
  EXPECT_EQ(r.userJobId, nullptr);
  EXPECT_EQ(r.filterUserJobId, nullptr);

  // Runs in the same order as the filters array in the loop, since one index picks both the member
  // to spoil and the name expected in the log.
  const char* names[] = {"filterStartedBefore", "filterStartedAfter", "filterEndedBefore", "filterEndedAfter"};
  for (int i = 0; i < 4; i++) {
    // Minute 5 beside a unixTime of 100 makes this DateTime contradictory, so
    // status_time_normalize refuses it and the request check must pass the failure on as -20.
    zns_date_time bad{100, 0, 0, 0, 0, 5, -1};
    job_status_request t{};
    zns_date_time** filters[] = {&t.filterStartedBefore, &t.filterStartedAfter, &t.filterEndedBefore,
                                 &t.filterEndedAfter};
    *filters[i] = &bad;
    job_status2_request r2{nullptr, nullptr, nullptr, &t};
    line_capture lines;
    EXPECT_EQ(status_req_check(&r2), -20);
    EXPECT_TRUE(lines.has(std::string("invalid '") + names[i] + "' contents")) << names[i];
  }
}

/* ---- the back ends over real jobs ---------------------------------------- */

/* One answer of the full form, freed with the heap allocator. */
struct answer2 {
  job_status2_response r{};
  int rc = 0;
  // status_list_free releases the entries but not the array that holds them, hence the separate
  // free. An answer must not be copied, as each copy would release the same list; the Ask helpers
  // therefore fill it through a pointer.
  ~answer2() {
    status_list_free(result_alloc_heap(), r.status, 0, r.statusCount);
    free(r.status);
  }
  // Keeps the order of the response, so comparing the result with an expected vector checks the
  // order of the list as well as its content.
  std::vector<std::string> ids() const {
    std::vector<std::string> out;
    for (int i = 0; i < r.statusCount; i++) out.push_back(r.status[i]->jobStatus->jobid);
    return out;
  }
};

struct answer1 {
  job_status_response r{};
  int rc = 0;
  // Unlike status_list_free, this call releases the array together with its entries, so no free
  // follows.
  ~answer1() { status_defs_free(result_alloc_heap(), r.status, r.statusCount); }
  std::vector<std::string> ids() const {
    std::vector<std::string> out;
    for (int i = 0; i < r.statusCount; i++) out.push_back(r.status[i]->jobid);
    return out;
  }
};

// Ask2 queries with rid 700 and Ask with rid 701. The log checks in the tests below rely on these
// numbers to tell which back end wrote a line.
class Status : public JobRequestTest {
 protected:
  /* GetJobStatus2 over the whole list with the filters of s (may be null). */
  void Ask2(answer2* a, job_status_request* s, char* filter_user = nullptr, int* code = nullptr,
            char* user_job_id = nullptr, auth_user* user = SEC_NO_SECURITY) {
    // user_job_id fills the userJobId member directly, so a test can pass JOB_STATUS_PLAIN_MARKER
    // through it as well as a real text.
    job_status2_request r{user_job_id, filter_user, code, s};
    a->rc = job_get_status2(mgr(), result_alloc_heap(), user, 700, &r, &a->r);
  }
  void Ask(answer1* a, job_status_request* s) {
    a->rc = job_get_status(mgr(), result_alloc_heap(), SEC_NO_SECURITY, 701, s, &a->r);
  }
};

TEST_F(Status, NoJobsGiveAnEmptyList) {
  Init({});
  answer1 a;
  Ask(&a, nullptr);
  EXPECT_EQ(a.rc, 0);
  EXPECT_EQ(a.r.statusCount, 0);
  EXPECT_EQ(a.r.status, nullptr);
  answer2 b;
  Ask2(&b, nullptr);
  EXPECT_EQ(b.rc, 0);
  EXPECT_EQ(b.r.statusCount, 0);
  EXPECT_TRUE(LogHas("rid:701; get all statuses (0 total; startIdx 0, maxCount 0)"));
}

TEST_F(Status, PagingSkipsAndCapsOverFinishedJobs) {
  Init({});
  std::vector<std::string> ids;
  // The jobs are posted and finished one after another, so a position in ids is also the position
  // in the list of finished jobs. The expected pages below depend on that.
  for (int i = 0; i < 5; i++) ids.push_back(PostFinished("logs_and_ends").id);
  struct {
    int start, items;
    std::vector<int> want; /* positions in ids */
  } cases[] = {
      {2, 3, {2, 3, 4}},
      {0, 0, {0, 1, 2, 3, 4}},
      {0, INT_MAX, {0, 1, 2, 3, 4}}, /* never more entries than jobs */
      {4, 10, {4}},
      {5, 1, {}},
      {INT_MAX, INT_MAX, {}},
      {1, 1, {1}},
  };
  // An item count of 0 sets no limit, so 0,0 yields all five jobs. A start at or past the end, as
  // in 5,1, is no error and yields an empty list. For INT_MAX,INT_MAX the sum of start and count
  // does not fit an int, so the end of a page cannot be taken from a plain addition.
  for (auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + "," + std::to_string(c.items));
    job_status_request s{};
    s.startIdx = &c.start;
    s.numItems = &c.items;
    answer1 a;
    Ask(&a, &s);
    ASSERT_EQ(a.rc, 0);
    std::vector<std::string> want;
    for (int p : c.want) want.push_back(ids[(size_t)p]);
    EXPECT_EQ(a.ids(), want);
  }
  // The captured log covers the whole loop. Both lines come from the row 2,3, the one row that
  // yields three items.
  EXPECT_TRUE(LogHas("get all statuses (5 total; startIdx 2, maxCount 3)"));
  EXPECT_TRUE(LogHas("response contains 3 items"));
}

/* A job named with '/' is found by a filter in either separator and case. */
TEST_F(Status, JobNameFiltersCompareNormalisedNames) {
  Init({});
  // The directory text is joined to "sub" without a separator, so it has to end with one already.
  std::filesystem::create_directories(std::string(srv_->core.batch_jobs_dir) + "sub");
  std::filesystem::copy_file(std::string(VQ_TESTDATA_DIR) + "/jobs/logs_and_ends.wf",
                             std::string(srv_->core.batch_jobs_dir) + "sub/Logs");
  posted_job p = PostFinished("sub/Logs");
  // A second job under another name, which every filter below must leave out; without it a filter
  // that let everything pass would go unnoticed.
  PostFinished("logs_and_ends");
  // The first spelling is the posted one, the second changes the separator and the case, and the
  // third adds a doubled separator and a "." part that normalisation has to remove.
  for (const char* filter : {"sub/Logs", "SUB\\logs", "sub//./logs"}) {
    SCOPED_TRACE(filter);
    std::string f = filter;
    job_status_request s{};
    // The filter is normalised in place, so it needs a writable buffer; the string made for this
    // pass provides it.
    s.filterJobName = &f[0];
    answer1 a;
    Ask(&a, &s);
    ASSERT_EQ(a.rc, 0);
    EXPECT_EQ(a.ids(), std::vector<std::string>{p.id});
  }
}

/* Two running jobs, one queued, and finished ones that succeeded, failed
** and were canceled. */
class StatusMix : public Status {
 protected:
  // The order of the posts matters. The jobs that are to be finished come first, while slots are
  // free; then two sleeping jobs take both slots of the limit of 2, and the third has to queue.
  // The order of the finished jobs also sets the order the list tests expect.
  void SetUp() override {
    Status::SetUp();
    Init({{"ZMSERVER/JOBS_QUEUE", "yes"}, {"ZMSERVER/JOBS_MAX_NUM", "2"}});
    ok_ = PostFinished("logs_and_ends", false, {{"__JOB_METADATA/USER_JOBRUN_ID", "U-ok"}});
    failed_ = PostFinished("fails");
    canceled_ = Post("sleeps");
    // Must come before the next posts. If this job still held a slot, run2_ would be queued as
    // well and the counts asserted below would not be met.
    Cancel(canceled_);
    // The true asks for a state file, which the list test sees as hasState 1. The second metadata
    // pair lets another test check the count and the order of the pairs.
    run1_ = Post("sleeps", true, {{"__JOB_METADATA/USER_JOBRUN_ID", "U-run"}, {"__JOB_METADATA/NOTE", "n"}});
    run2_ = Post("sleeps");
    queued_ = Post("sleeps", false, {{"__JOB_METADATA/USER_JOBRUN_ID", "U-queued"}});
    ASSERT_EQ(mgr()->running_count, 2);
    ASSERT_EQ(mgr()->queued_count, 1);
  }
  posted_job ok_, failed_, canceled_, run1_, run2_, queued_;
};

TEST_F(StatusMix, ListsRunningThenQueuedThenFinished) {
  answer2 a;
  Ask2(&a, nullptr);
  ASSERT_EQ(a.rc, 0);
  EXPECT_EQ(a.ids(), (std::vector<std::string>{run1_.id, run2_.id, queued_.id, ok_.id, failed_.id, canceled_.id}));
  struct {
    int code;
    const char* text;
    int stop_known;
  } want[] = {{0, "job is running", 0}, {0, "job is running", 0}, {-1, "job is enqueued", 0},
              {1, "job has finished successfully", 1}, {2, "job has finished with errors", 1},
              {4, "job has been canceled", 1}};
  const char* names[] = {"sleeps", "sleeps", "sleeps", "logs_and_ends", "fails", "sleeps"};
  for (int i = 0; i < 6; i++) {
    const job_status_def* d = a.r.status[i]->jobStatus;
    SCOPED_TRACE(d->jobid);
    EXPECT_EQ(d->statusCode, want[i].code);
    EXPECT_STREQ(d->status, want[i].text);
    // Ties the two facts both ways: timeStop is -1 for the running and queued jobs, and it is
    // something else for the three finished ones.
    EXPECT_EQ(d->timeStop == -1, want[i].stop_known == 0);
    EXPECT_EQ(d->job->objectType, 1);
    EXPECT_STREQ(d->job->objectName, names[i]);
    // This holds for the queued job too, so a positive timeStart does not show that a job has
    // begun to run.
    EXPECT_GT(d->timeStart, 0);
  }
  EXPECT_EQ(a.r.status[0]->jobStatus->hasState, 1); /* the running job asked for a state file */
  EXPECT_EQ(a.r.status[1]->jobStatus->hasState, 0);
}

// Jobs without an end are the special case of the end filters. They pass "ended after" with the
// current time, but fail it with the real time 1, and they fail "ended before" with either. The
// expected ids are in list order: running, queued, finished.
TEST_F(StatusMix, FiltersChooseByKindCodeNameAndTimes) {
  struct {
    const char* what;
    // INT_MIN leaves the filter out, -1 asks for the current time, and another value is sent as
    // the unixTime itself, so 1 is one second into 1970.
    int ended_before = INT_MIN, ended_after = INT_MIN, started_before = INT_MIN, started_after = INT_MIN;
    // The default cannot be -1, which is the code of queued jobs and is used as a filter in one of
    // the rows.
    int code = INT_MIN;
    const char* name = nullptr;
    const char* acc = nullptr;
    const char* user_job = nullptr;
    std::vector<const posted_job*> want;
  } cases[] = {
      {.what = "ended before now", .ended_before = -1, .want = {&ok_, &failed_, &canceled_}},
      {.what = "ended after now", .ended_after = -1, .want = {&run1_, &run2_, &queued_}},
      {.what = "ended after 1970", .ended_after = 1, .want = {&ok_, &failed_, &canceled_}},
      {.what = "ended before 1970", .ended_before = 1, .want = {}},
      {.what = "started before now", .started_before = -1, .want = {&run1_, &run2_, &queued_, &ok_, &failed_, &canceled_}},
      {.what = "started after now", .started_after = -1, .want = {}},
      {.what = "started before 1970", .started_before = 1, .want = {}},
      {.what = "queued code", .code = -1, .want = {&queued_}},
      {.what = "running code", .code = 0, .want = {&run1_, &run2_}},
      {.what = "canceled code", .code = 4, .want = {&canceled_}},
      {.what = "errors code", .code = 2, .want = {&failed_}},
      {.what = "name in another case", .name = "SLEEPS", .want = {&run1_, &run2_, &queued_, &canceled_}},
      {.what = "name and code", .code = 1, .name = "logs_and_ends", .want = {&ok_}},
      {.what = "unknown name", .name = "sleeps2", .want = {}},
      {.what = "account of nobody", .acc = "0", .want = {&run1_, &run2_, &queued_, &ok_, &failed_, &canceled_}},
      {.what = "another account", .acc = "u-x", .want = {}},
      {.what = "user job id", .user_job = "U-queued", .want = {&queued_}},
      {.what = "user job id of a finished job", .user_job = "U-ok", .want = {&ok_}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    zns_date_time times[4];
    // Started comes before ended here, the reverse of the members of the row, because the order
    // has to match slots below; a mismatch would put a time into the wrong filter.
    int wanted[4] = {c.started_before, c.started_after, c.ended_before, c.ended_after};
    job_status_request s{};
    zns_date_time** slots[] = {&s.filterStartedBefore, &s.filterStartedAfter, &s.filterEndedBefore,
                               &s.filterEndedAfter};
    for (int i = 0; i < 4; i++) {
      if (wanted[i] == INT_MIN) continue;
      times[i] = {wanted[i], -1, -1, -1, -1, -1, -1};
      if (wanted[i] == -1) times[i] = {0, 0, 0, 0, 0, 0, 0}; /* all zero: the current time */
      *slots[i] = &times[i];
    }
    // The strings own the writable buffers the request points to and must outlive the query. An
    // absent filter still gets an empty string here, but its pointer in the request stays null.
    std::string name = c.name != nullptr ? c.name : "", acc = c.acc != nullptr ? c.acc : "",
                uj = c.user_job != nullptr ? c.user_job : "";
    s.filterJobName = c.name != nullptr ? &name[0] : nullptr;
    s.filterAccId = c.acc != nullptr ? &acc[0] : nullptr;
    int code = c.code;
    answer2 a;
    Ask2(&a, &s, c.user_job != nullptr ? &uj[0] : nullptr, c.code != INT_MIN ? &code : nullptr);
    ASSERT_EQ(a.rc, 0);
    std::vector<std::string> want;
    for (const posted_job* p : c.want) want.push_back(p->id);
    EXPECT_EQ(a.ids(), want);
  }
  EXPECT_TRUE(LogHas("rid:700; filtered by Ended Before current time"));
  EXPECT_TRUE(LogHas("rid:700; filtered by Status Code: 4"));
  EXPECT_TRUE(LogHas("rid:700; filtered by Job Name: SLEEPS"));
  // The time is logged in local time. One second after the epoch is still 31 December 1969 in
  // zones west of Greenwich, so either date is right.
  EXPECT_TRUE(LogHas("rid:700; filtered by Ended After 1970/01/01_") || LogHas("rid:700; filtered by Ended After 1969/12/31_"));
}

TEST_F(StatusMix, OneJobByIdOrUserJobId) {
  struct {
    const posted_job* job;
    bool by_user;
    const char* user_id;
    int code;
  } cases[] = {
      {&run1_, false, nullptr, 0}, {&queued_, false, nullptr, -1}, {&ok_, false, nullptr, 1},
      {&run1_, true, "U-run", 0},  {&queued_, true, "U-queued", -1}, {&ok_, true, "U-ok", 1},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.job->id + (c.by_user ? " by user job id" : ""));
    std::string id = c.job->id, uid = c.user_id != nullptr ? c.user_id : "";
    job_status_request s{};
    // Exactly one of the two ids may be set, as a request with both is refused with -20.
    s.jobId = c.by_user ? nullptr : &id[0];
    answer2 a;
    Ask2(&a, &s, nullptr, nullptr, c.by_user ? &uid[0] : nullptr);
    ASSERT_EQ(a.rc, 0);
    ASSERT_EQ(a.r.statusCount, 1);
    // The entry carries the server's job id in both forms, even when the job was looked up by its
    // user job id.
    EXPECT_STREQ(a.r.status[0]->jobStatus->jobid, id.c_str());
    EXPECT_EQ(a.r.status[0]->jobStatus->statusCode, c.code);
    EXPECT_NE(a.r.status[0]->logFile, nullptr); /* security is off */
    EXPECT_EQ(a.r.status[0]->userName, nullptr);
  }
  // The log repeats the id as the caller sent it, so a lookup by user job id shows U-queued and
  // not the server's job id.
  EXPECT_TRUE(LogHas("request for status of queued job: sleeps; ID: U-queued"));
  EXPECT_TRUE(LogHas("request for status of running job: sleeps; ID: " + run1_.id));
  EXPECT_TRUE(LogHas("request for status of finished job: logs_and_ends; ID: " + ok_.id));

  /* the metadata pairs of the full form, and the plain form by the marker */
  std::string id = run1_.id;
  job_status_request s{};
  s.jobId = &id[0];
  answer2 full;
  Ask2(&full, &s);
  ASSERT_EQ(full.r.statusCount, 1);
  const job_status2_def* e = full.r.status[0];
  ASSERT_EQ(e->metaDataCount, 2);
  EXPECT_STREQ(e->metaData[0]->varName, "__JOB_METADATA/USER_JOBRUN_ID");
  EXPECT_STREQ(e->metaData[0]->varValue, "U-run");
  EXPECT_STREQ(e->metaData[1]->varName, "__JOB_METADATA/NOTE");
  EXPECT_EQ(e->stateFile, nullptr); /* not known while it runs */
  answer2 plain;
  // The marker takes the place of userJobId beside a jobId. A real text there would be refused as
  // a second id, so the marker has to be recognised before the member is treated as a string.
  Ask2(&plain, &s, nullptr, nullptr, JOB_STATUS_PLAIN_MARKER);
  ASSERT_EQ(plain.rc, 0);
  ASSERT_EQ(plain.r.statusCount, 1);
  EXPECT_EQ(plain.r.status[0]->logFile, nullptr);
  EXPECT_EQ(plain.r.status[0]->metaDataCount, 0);
  answer1 one;
  Ask(&one, &s);
  ASSERT_EQ(one.r.statusCount, 1);
  EXPECT_STREQ(one.r.status[0]->jobid, id.c_str());

  /* unknown ids and ids that do not parse */
  for (const char* bad : {"1:2:PUBLIC", "U-none"}) {
    std::string b = bad;
    job_status_request t{};
    // The leading U decides which member carries the id. Both ids are well formed but match no
    // job, hence -16 for each.
    bool by_user = b[0] == 'U';
    t.jobId = by_user ? nullptr : &b[0];
    answer2 a;
    Ask2(&a, &t, nullptr, nullptr, by_user ? &b[0] : nullptr);
    EXPECT_EQ(a.rc, -16) << bad;
    EXPECT_EQ(a.r.statusCount, 0);
    EXPECT_TRUE(LogHas(std::string("rid:700; failed to find job with ID: ") + bad));
  }
  // Without any colon the text cannot be converted to a job id. That is reported as -2, apart from
  // the -16 of an id that parses but matches nothing.
  std::string nocolon = "12345";
  job_status_request t{};
  t.jobId = &nocolon[0];
  answer1 a;
  Ask(&a, &t);
  EXPECT_EQ(a.rc, -2);
  EXPECT_TRUE(LogHas("rid:701; failed to convert req job ID: 12345"));
}

TEST_F(StatusMix, AJobBeingStartedIsNeitherListedNorFound) {
  run_job* job = Running(run2_.rid);
  ASSERT_NE(job, nullptr);
  /* as while job_start runs: in the running array with state -1 */
  __atomic_store_n(&job->state, -1, __ATOMIC_SEQ_CST);
  answer2 all;
  Ask2(&all, nullptr);
  std::vector<std::string> ids = all.ids();
  EXPECT_EQ(std::find(ids.begin(), ids.end(), run2_.id), ids.end());
  // Five of the six jobs of the fixture remain, so the job in state -1 is the one left out.
  EXPECT_EQ(ids.size(), 5u);
  std::string id = run2_.id;
  job_status_request s{};
  s.jobId = &id[0];
  answer2 one;
  Ask2(&one, &s);
  EXPECT_EQ(one.rc, -16);
  /* an answer about a job just accepted waits for the end of its start */
  EXPECT_FALSE(job_wait_started(mgr(), SEC_NO_SECURITY, id.c_str(), 30));
  // The delay lets the wait below begin while the state is still -1. The limit of 10 seconds is
  // far longer than the 50 ms needed, so a slow machine does not fail the test.
  std::thread starter([job] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    __atomic_store_n(&job->state, 0, __ATOMIC_SEQ_CST);
  });
  EXPECT_TRUE(job_wait_started(mgr(), SEC_NO_SECURITY, id.c_str(), 10000));
  // The thread has to be joined before its object goes out of scope, as destroying a joinable
  // std::thread ends the process.
  starter.join();
  // Reusing the answer loses no memory, because the failed query before left it without entries.
  Ask2(&one, &s);
  EXPECT_EQ(one.rc, 0);
  /* finished, unknown and unreadable ids do not wait */
  std::string finished = ok_.id;
  // With a timeout of 0 a job still being started would give false, so true here means that the id
  // is not waited for at all.
  EXPECT_TRUE(job_wait_started(mgr(), SEC_NO_SECURITY, finished.c_str(), 0));
  EXPECT_TRUE(job_wait_started(mgr(), SEC_NO_SECURITY, "12345", 0));
}

// Each caller here gets the same three jobs in the list; what differs is whether the log and state
// file paths are filled in. Account names are shown to each of them, so alice reads mallory's name
// but not the path of that job's log.
TEST_F(Status, SecurityShowsPathsToOwnersAndAdministratorsAndNamesAccounts) {
  InitSecure();
  posted_job alice = PostFinished("writes_state_and_ends", true);
  posted_job mallory = PostFinished("logs_and_ends");
  Own(&alice, "alice");
  Own(&mallory, "mallory");
  posted_job nobody = PostFinished("logs_and_ends"); /* from a NOSECURITY address: PUBLIC */
  struct {
    const char* who;
    bool sees_alice, sees_mallory;
  } cases[] = {{"alice", true, false}, {"mallory", false, true}, {"ann", true, true}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.who);
    answer2 a;
    Ask2(&a, nullptr, nullptr, nullptr, nullptr, Login(c.who));
    ASSERT_EQ(a.rc, 0);
    ASSERT_EQ(a.ids(), (std::vector<std::string>{alice.id, mallory.id, nobody.id}));
    const job_status2_def* ea = a.r.status[0];
    const job_status2_def* em = a.r.status[1];
    EXPECT_EQ(ea->logFile != nullptr, c.sees_alice);
    EXPECT_EQ(ea->stateFile != nullptr, c.sees_alice);
    EXPECT_EQ(em->logFile != nullptr, c.sees_mallory);
    EXPECT_STREQ(ea->userName, "alice");
    EXPECT_STREQ(em->userName, "mallory");
    EXPECT_EQ(a.r.status[2]->userName, nullptr);
    // Holds for mallory too: hasState tells that a state file exists even where its path is
    // withheld.
    EXPECT_EQ(ea->jobStatus->hasState, 1);
  }
}

/* Listing needs the list permission of the job's kind; without it a caller
** sees its own jobs only, in the list and by id alike. */
TEST_F(Status, ACallerWithoutTheListPermissionSeesOnlyItsOwnJobs) {
  InitSecure();
  posted_job alice = PostFinished("logs_and_ends");
  posted_job bobs = PostFinished("logs_and_ends");
  Own(&alice, "alice");
  Own(&bobs, "bob");
  struct {
    const char* who;
    std::vector<std::string> listed;
  } cases[] = {{"bob", {bobs.id}}, {"alice", {alice.id, bobs.id}}, {"ann", {alice.id, bobs.id}}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.who);
    auth_user* user = Login(c.who);
    answer2 all;
    Ask2(&all, nullptr, nullptr, nullptr, nullptr, user);
    ASSERT_EQ(all.rc, 0);
    EXPECT_EQ(all.ids(), c.listed);
    // Asks for each job by id as well, so that the list and the single lookup cannot differ in
    // what they show a caller.
    for (const posted_job* p : {&alice, &bobs}) {
      std::string id = p->id;
      job_status_request s{};
      s.jobId = &id[0];
      answer2 one;
      Ask2(&one, &s, nullptr, nullptr, nullptr, user);
      bool seen = std::find(c.listed.begin(), c.listed.end(), p->id) != c.listed.end();
      // A job the caller may not see gives the same -16 as an unknown id, so the answer does not
      // reveal that it exists. The difference appears in the server's log, here for bob asking for
      // alice's job.
      EXPECT_EQ(one.rc, seen ? 0 : -16) << p->id;
    }
  }
  EXPECT_TRUE(LogHas("rid:700; the caller may not see job " + alice.id));
}

}  // namespace
}  // namespace vqsrv
