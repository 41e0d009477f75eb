/*
** The job WSDL cache inside a server started in the test process: batch
** jobs and process services described by real job processes, data
** services by real vqwsvc workers, and the cache's answers, log lines and
** files as the job files change under it.
*/
#include "wsdl_cache.h"

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "job_test_fixture.h"
#include "objlist.h"
#include "rest_front.h"
#include "soap_call.h"
#include "sec_fixture.h"
#include "soap_memconn.h"
#include "stdsoap2.h"
#include "wsdl_text.h"

namespace vqsrv {
namespace {

namespace fs = std::filesystem;

/* A data service with two input fields, one output field, a description
** and one other property. */
const char k_upper[] =
    "description Upper-cases a name\n"
    "input_field NAME 2 40\n"
    "input_field CITY 2 20\n"
    "output_field NAME_UP 2 40\n"
    "input_variable GREETING\n"
    "output_variable MSG = hello ${GREETING}\n"
    "property OWNER = team | qa\n"
    "NAME_UP = upper NAME\n";
/* One without fields and without a description. */
const char k_bare[] = "input_variable A\noutput_variable B = b\n";

/* One request's context: a SOAP context with its request_ctx, and the
** call context the port fills from them. */
struct request {
  struct soap* soap;
  request_ctx ctx{};
  call_ctx* cx = nullptr;
  // The context is filled before the call context is made from it. Without a rest kind the request
  // is a SOAP one; with one it is a REST request, which changes both generation and logging. The
  // rid, 9 by default, heads the log lines the tests look for.
  explicit request(soap_server* server, unsigned rid = 9, const rest_kind* rest = nullptr) {
    soap = soap_new();
    ctx.rid = rid;
    ctx.server = server;
    ctx.auth_user = SEC_NO_SECURITY;
    ctx.rest = rest;
    // zsoap_call gets only the SOAP context, so ctx must hang on its user pointer first.
    soap->user = &ctx;
    cx = zsoap_call(soap);
  }
  ~request() {
    // ctx is a member and not gSOAP's to free, so it is detached before the cleanup. The order
    // after that is gSOAP's own: objects, then managed memory, then the context. Texts handed out
    // in the request's memory end here.
    soap->user = nullptr;
    soap_destroy(soap);
    soap_end(soap);
    soap_free(soap);
  }
};

// Fixture of the server tests. Start (or InitSecure and setting s_ by hand) must come first,
// because the helpers reach the cache and its directories through the running server.
class WsdlCache : public JobRequestTest {
 protected:
  void Start(key_table keys = {}) {
    keys.push_back({"ZMSERVER/SOAP/WSDL", "yes"});
    keys.push_back({"ZMSERVER/SOAP/WSDL/GEN", "multiple"});
    Init(keys);
    s_ = &srv_->soap;
  }
  // The directory already ends with '/', so rel is appended as it stands.
  std::string Batch(const std::string& rel) const { return std::string(srv_->core.batch_jobs_dir) + rel; }
  std::string Data(const std::string& rel) const { return std::string(srv_->core.data_svc_dir) + rel; }
  // Replaces a file that exists. The stream closes on return, so the text is on disk before a
  // following Touch or generation reads the file.
  void WriteFile(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path);
    out << text;
  }
  /* Moves the file's modification time by seconds. */
  void Touch(const std::string& path, int seconds) {
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The shift is relative to the file's present time, and the access time is kept. An explicit
    // shift makes the times differ even when a test rewrites a file within one second.
    struct utimbuf t{st.st_atime, st.st_mtime + seconds};
    ASSERT_EQ(utime(path.c_str(), &t), 0);
  }
  // Adds no reference: the pointer is good only while the list or another holder keeps the entry,
  // and a refs value read through it does not count the test.
  job_wsdl* Find(int kind, const char* name) { return wsdl_cache_find(s_->core, kind, name, nullptr); }
  /* The entry's file, decoded. */
  bool FileMatches(job_wsdl* e) {
    char path[WSDL_PATH_SIZE];
    if (wsdl_file_path(s_->core, e, path) != 0) return false;
    // Zero-filled as the reader requires. It is freed after a failed read too, since a partly
    // decoded entry keeps what was copied.
    job_wsdl back{};
    int rc = wsdl_file_read(s_->core, path, &back);
    // The interface comparison covers variables, tables, columns and description only, so uid,
    // time and name are compared here one by one. A failed read stops at rc, before the null texts
    // of back are touched.
    bool same = rc == 0 && !wsdl_interface_differs(e, &back) && strcmp(back.uid, e->uid) == 0 &&
                back.job_mtime == e->job_mtime && strcmp(back.name, e->name) == 0;
    wsdl_free_contents(&back);
    return same;
  }
  // Compares whole lines, so the same message under two rids is counted apart.
  int Count(const std::string& line) const {
    std::vector<std::string> all = log_.all();
    return static_cast<int>(std::count(all.begin(), all.end(), line));
  }

  log_capture log_;
  soap_server* s_ = nullptr;
};

// Needs no server, since the base name depends on kind and name alone. Doubling '_' keeps "a_b"
// (a__b) apart from "a b" (a_b); '.' and '-' stay, and each of the 19 characters in the
// punctuation case becomes one '_'. Kinds 1 and 3 share the procsvc_ prefix.
TEST(WsdlNames, BaseNamesKeepNamesApart) {
  const struct {
    int kind;
    const char* name;
    const char* base;
  } cases[] = {
      {0, "a_b", "datasvc_a__b"},
      {0, "a b", "datasvc_a_b"},
      {0, "sub\\orders.ddf", "datasvc_sub_orders.ddf"},
      {0, "x-y.z", "datasvc_x-y.z"},
      {0, " ,'[]{}()+=^%$@!~/\\", "datasvc____________________"},
      {1, "nightly", "procsvc_nightly"},
      {3, "flow_1", "procsvc_flow__1"},
  };
  for (const auto& c : cases) {
    job_wsdl e{};
    e.kind = c.kind;
    // The name is a literal, so this entry must never go to wsdl_free_contents.
    e.name = const_cast<char*>(c.name);
    char* base = wsdl_service_base_name(&e);
    EXPECT_STREQ(base, c.base) << c.name;
    free(base);
  }
}

TEST_F(WsdlCache, BatchJobFromItsParameters) {
  Start();
  request r(s_);
  // Generation pushes an empty entry first and completes it after the fetch, hence the two log
  // lines below. It keeps no reference for the caller, so refs is 1 afterwards, the list's own.
  ASSERT_EQ(wsdl_generate(r.cx, WSDL_KIND_BATCH_JOB, "params"), 0);
  EXPECT_TRUE(log_.has("rid:9; generating WSDL for batchjob: params"));
  EXPECT_TRUE(log_.has("rid:9; inserted empty WSDL (cnt 1)"));
  job_wsdl* e = Find(WSDL_KIND_BATCH_JOB, "params");
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(log_.has(std::string("rid:9; completed WSDL (") + e->uid + ")"));
  EXPECT_EQ(strlen(e->uid), 16u);
  EXPECT_STREQ(e->description, "Monthly sales by region");
  EXPECT_STREQ(e->request_element, "procsvc_params_in");
  EXPECT_STREQ(e->response_element, "procsvc_params_out");
  ASSERT_EQ(e->input_count, 2);
  EXPECT_STREQ(e->inputs[0].name, "REGION");
  EXPECT_STREQ(e->inputs[1].name, "MONTH");
  ASSERT_EQ(e->input_table_count, 1);
  EXPECT_STREQ(e->input_tables[0].name, "CUSTOMERS");
  EXPECT_STREQ(e->input_tables[0].element, "table_CUSTOMERS");
  EXPECT_STREQ(e->input_tables[0].type_name, "table_CUSTOMERS_in");
  EXPECT_STREQ(e->input_tables[0].row_type, "row_CUSTOMERS_in");
  ASSERT_EQ(e->input_tables[0].column_count, 3);
  EXPECT_EQ(e->input_tables[0].columns[2].type, 5);
  ASSERT_EQ(e->output_table_count, 1);
  EXPECT_STREQ(e->output_tables[0].type_name, "table_SUMMARY_out");
  EXPECT_EQ(e->refs, 1);
  EXPECT_EQ(s_->core->wsdl_cache_count, 1);
  /* its file lies beside the job and decodes back to the same entry */
  EXPECT_TRUE(fs::exists(Batch(std::string(".wsdl/params.wsdl") + e->uid)));
  EXPECT_TRUE(FileMatches(e));

  /* lookups: an entry with a reference, a text is not built here */
  job_wsdl* got = nullptr;
  // The lookup adds the caller's reference, taking refs from 1 to 2; the release below brings it
  // back to 1, and the entry stays cached.
  ASSERT_EQ(wsdl_get(r.cx, WSDL_KIND_BATCH_JOB, "params", &got), 0);
  EXPECT_EQ(got, e);
  EXPECT_EQ(e->refs, 2);
  wsdl_release(s_->core, got, 9);
  EXPECT_EQ(wsdl_get(r.cx, WSDL_KIND_PROC_SVC, "params", &got), -16); /* another kind */
  EXPECT_TRUE(log_.has("rid:9; WSDL not found"));

  /* a second generation finds it still valid */
  ASSERT_EQ(wsdl_generate(r.cx, WSDL_KIND_BATCH_JOB, "params"), 0);
  EXPECT_TRUE(log_.has(std::string("rid:9; found existing WSDL (") + e->uid + ")"));
  EXPECT_TRUE(log_.has("rid:9; WSDL is still valid"));
  // The count is still 1 after two generations: with the job file's time unchanged, the second one
  // does not fetch.
  EXPECT_EQ(Count("rid:9; obtaining object interface"), 1);
}

TEST_F(WsdlCache, RevalidationAgainstTheJobFile) {
  Start();
  request r(s_);
  ASSERT_EQ(wsdl_generate(r.cx, WSDL_KIND_BATCH_JOB, "params"), 0);
  job_wsdl* e = Find(WSDL_KIND_BATCH_JOB, "params");
  ASSERT_NE(e, nullptr);
  // Copied, because the entry is freed later in the test while its uid is still needed.
  std::string uid = e->uid;
  uint32_t old_mtime = e->job_mtime;

  /* a new time, the same interface: same uid, new time, file rewritten */
  Touch(Batch("params"), 100);
  job_wsdl* got = nullptr;
  // A plain lookup only reports the changed time and repairs nothing; the generation that follows
  // does the refresh.
  EXPECT_EQ(wsdl_get(r.cx, WSDL_KIND_BATCH_JOB, "params", &got), -1);
  EXPECT_TRUE(log_.has("rid:9; WSDL does not match job mtime"));
  ASSERT_EQ(wsdl_generate(r.cx, WSDL_KIND_BATCH_JOB, "params"), 0);
  // An unchanged interface is refreshed in place: the same record and uid, with only the time
  // moving by 100.
  EXPECT_EQ(Find(WSDL_KIND_BATCH_JOB, "params"), e);
  EXPECT_EQ(e->uid, uid);
  EXPECT_EQ(e->job_mtime, old_mtime + 100);
  EXPECT_TRUE(log_.has("rid:9; updating WSDL mtime from " + std::to_string(old_mtime) + " to " +
                       std::to_string(old_mtime + 100)));
  EXPECT_TRUE(FileMatches(e));

  /* another interface: a candidate with a new uid; the old entry and its
  ** file stay while a holder keeps them */
  ASSERT_EQ(wsdl_get(r.cx, WSDL_KIND_BATCH_JOB, "params", &got), 0);
  std::string old_file = Batch(".wsdl/params.wsdl" + uid);
  WriteFile(Batch("params"), "#vqwfproc\ndescription Other\ninput REGION\noutput TOTAL = 1\n");
  // The rewrite sets the file's time to the present; 200 more seconds put it past old_mtime + 100,
  // the time the entry holds, so a mismatch is certain.
  Touch(Batch("params"), 200);
  ASSERT_EQ(wsdl_generate(r.cx, WSDL_KIND_BATCH_JOB, "params"), 0);
  EXPECT_TRUE(log_.has("rid:9; WSDL no longer matches job interface"));
  EXPECT_TRUE(log_.has("rid:9; removed old WSDL (" + uid + ")"));
  job_wsdl* now = Find(WSDL_KIND_BATCH_JOB, "params");
  ASSERT_NE(now, nullptr);
  ASSERT_NE(now, e);
  EXPECT_NE(now->uid, uid);
  EXPECT_TRUE(log_.has("rid:9; inserted completed WSDL (cnt 1; " + std::string(now->uid) + ")"));
  EXPECT_STREQ(now->description, "Other");
  EXPECT_EQ(now->input_table_count, 0);
  // One entry went in and one came out, so the count stays at 1.
  EXPECT_EQ(s_->core->wsdl_cache_count, 1);
  EXPECT_EQ(e->job_mtime, 0u); /* unusable for its holder */
  EXPECT_TRUE(fs::exists(old_file));
  EXPECT_TRUE(FileMatches(now));
  // The last reference goes: the old file is deleted and e is freed, so e must not be read from
  // here on.
  wsdl_release(s_->core, got, 9);
  EXPECT_FALSE(fs::exists(old_file));
  EXPECT_TRUE(log_.has("rid:9; freeing WSDL for: params (" + uid + ")"));
  EXPECT_TRUE(fs::exists(Batch(std::string(".wsdl/params.wsdl") + now->uid)));

  /* a deleted job file: -6, and the entry stays */
  fs::remove(Batch("params"));
  // The file's status is checked before anything is changed, so both calls fail and leave the
  // cached entry alone.
  EXPECT_EQ(wsdl_get(r.cx, WSDL_KIND_BATCH_JOB, "params", &got), -6);
  EXPECT_EQ(wsdl_generate(r.cx, WSDL_KIND_BATCH_JOB, "params"), -6);
  EXPECT_EQ(Find(WSDL_KIND_BATCH_JOB, "params"), now);
  /* removal takes it out, and its file and empty directory go */
  std::string now_uid = now->uid;
  EXPECT_EQ(wsdl_remove(s_->core, WSDL_KIND_BATCH_JOB, "params", nullptr, r.cx->rid), 0);
  EXPECT_TRUE(log_.has("rid:9; removed WSDL (" + now_uid + ")"));
  EXPECT_EQ(Find(WSDL_KIND_BATCH_JOB, "params"), nullptr);
  EXPECT_EQ(s_->core->wsdl_cache_count, 0);
  // The directory goes only because this was its last file; the old entry's file went with its
  // release above.
  EXPECT_FALSE(fs::exists(Batch(".wsdl")));
  EXPECT_EQ(wsdl_remove(s_->core, WSDL_KIND_BATCH_JOB, "params", nullptr, r.cx->rid), -16);
}

TEST_F(WsdlCache, PlaceholdersAndFailedFetches) {
  Start();
  request r(s_);
  /* a placeholder (being generated) is unusable without waiting */
  job_wsdl* p = static_cast<job_wsdl*>(calloc(1, sizeof(job_wsdl)));
  p->name = strdup("params");
  p->kind = WSDL_KIND_BATCH_JOB;
  p->lock = vqLockCreate(0, 0);
  // The one reference stands for the list, into which the entry is linked by hand below, count
  // included.
  p->refs = 1;
  p->next = s_->core->wsdl_cache;
  s_->core->wsdl_cache = p;
  s_->core->wsdl_cache_count++;
  job_wsdl* got = nullptr;
  EXPECT_EQ(wsdl_get(r.cx, WSDL_KIND_BATCH_JOB, "params", &got), -16);
  // The parentheses are empty because a placeholder has no uid yet.
  EXPECT_TRUE(log_.has("rid:9; found unusable WSDL with mtime=0 ()"));
  // Passing p limits the removal to this very record. It also drops the list's reference, so p is
  // gone afterwards.
  EXPECT_EQ(wsdl_remove(s_->core, WSDL_KIND_BATCH_JOB, "params", p, r.cx->rid), 0);
  EXPECT_EQ(s_->core->wsdl_cache_count, 0);

  /* a job that cannot be described leaves no entry behind */
  EXPECT_NE(wsdl_generate(r.cx, WSDL_KIND_BATCH_JOB, "missing"), 0);
  EXPECT_TRUE(log_.has("rid:9; failed to get job interface"));
  EXPECT_TRUE(log_.has("rid:9; removed empty WSDL (cnt 0)"));
  EXPECT_EQ(Find(WSDL_KIND_BATCH_JOB, "missing"), nullptr);
  EXPECT_EQ(s_->core->wsdl_cache_count, 0);
}

TEST_F(WsdlCache, GenerationOnLookup) {
  Start();
  /* GEN_ON_GET off: a SOAP lookup does not generate, a REST one does */
  request soap_req(s_, 11);
  char* text = nullptr;
  EXPECT_EQ(wsdl_get_text(soap_req.cx, WSDL_KIND_BATCH_JOB, "params", &text), -16);
  job_wsdl* got = nullptr;
  EXPECT_EQ(wsdl_get_or_generate(soap_req.cx, WSDL_KIND_BATCH_JOB, "params", &got), -16);
  EXPECT_EQ(s_->core->wsdl_cache_count, 0);
  request rest_req(s_, 12, &rest_kinds[0]);
  ASSERT_EQ(wsdl_get_or_generate(rest_req.cx, WSDL_KIND_BATCH_JOB, "params", &got), 0);
  ASSERT_NE(got, nullptr);
  EXPECT_STREQ(got->name, "params");
  wsdl_release(s_->core, got, 12);
  /* REST lookups write no lookup lines */
  EXPECT_FALSE(log_.has("rid:12; WSDL not found"));
  EXPECT_TRUE(log_.has("rid:11; WSDL not found"));
}

TEST_F(WsdlCache, ListingNamesOfOneKind) {
  Start();
  request r(s_, 13);
  obj_list_result list{};
  ASSERT_EQ(wsdl_list_names(r.cx, WSDL_KIND_DATA_SVC, &list), 0);
  EXPECT_EQ(list.count, 0);
  EXPECT_TRUE(log_.has("rid:13; list Data Svc WSDLs"));
  EXPECT_TRUE(log_.has("rid:13; response contains 0 filenames"));
  fs::create_directories(srv_->core.proc_svc_dir);
  // The same job file serves as a process service under another name. The batch job generated
  // below is cached beside it and must not show up in the listing.
  fs::copy_file(Batch("params"), std::string(srv_->core.proc_svc_dir) + "flow");
  ASSERT_EQ(wsdl_generate(r.cx, WSDL_KIND_PROC_SVC, "flow"), 0);
  ASSERT_EQ(wsdl_generate(r.cx, WSDL_KIND_BATCH_JOB, "params"), 0);
  EXPECT_TRUE(log_.has("rid:13; generating WSDL for procsvc: flow"));
  ASSERT_EQ(wsdl_list_names(r.cx, WSDL_KIND_PROC_SVC, &list), 0);
  ASSERT_EQ(list.count, 1);
  EXPECT_STREQ(list.names[0], "flow");
  EXPECT_TRUE(log_.has("rid:13; response contains 1 filename"));
}

TEST_F(WsdlCache, ConcurrentGenerationFetchesOnce) {
  Start();
  std::vector<std::thread> threads;
  // Starts at a value other than 0, so a result that was never stored fails the checks.
  int results[2] = {1, 1};
  for (int i = 0; i < 2; i++)
    threads.emplace_back([this, i, &results] {
      // Each thread makes its own request, since a gSOAP context must not be shared between
      // running threads.
      request r(s_, 20 + i);
      results[i] = wsdl_generate(r.cx, WSDL_KIND_BATCH_JOB, "params");
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(results[0], 0);
  EXPECT_EQ(results[1], 0);
  // Either thread may come first, so only the sums are fixed. One fetches; the other waits on the
  // entry lock, then finds the time equal and reports the entry still valid.
  EXPECT_EQ(Count("rid:20; obtaining object interface") + Count("rid:21; obtaining object interface"), 1);
  EXPECT_EQ(Count("rid:20; WSDL is still valid") + Count("rid:21; WSDL is still valid"), 1);
  EXPECT_EQ(s_->core->wsdl_cache_count, 1);
  EXPECT_EQ(Find(WSDL_KIND_BATCH_JOB, "params")->refs, 1);
}

TEST_F(WsdlCache, DataServicesFromAWorker) {
  Start();
  // On disk the directories are parted by '/', while the cache's name for the same job uses '\'.
  WriteFile(Data("sub/upper.ddf"), k_upper);
  WriteFile(Data("bare.ddf"), k_bare);
  request r(s_, 30);
  ASSERT_EQ(wsdl_generate(r.cx, WSDL_KIND_DATA_SVC, "sub\\upper.ddf"), 0) << r.soap->error;
  job_wsdl* e = Find(WSDL_KIND_DATA_SVC, "sub\\upper.ddf");
  ASSERT_NE(e, nullptr);
  // The '\' of the name becomes '_', while the dot of the extension stays.
  EXPECT_STREQ(e->request_element, "datasvc_sub_upper.ddf_in");
  EXPECT_STREQ(e->description, "Upper-cases a name");
  ASSERT_EQ(e->input_table_count, 1);
  // The fields form one table with the empty name, so its parts join directly: "row_" + "" + "_in"
  // gives "row__in". Variables are kept apart from it, in inputs and outputs.
  EXPECT_STREQ(e->input_tables[0].name, "");
  EXPECT_STREQ(e->input_tables[0].element, "table_");
  EXPECT_STREQ(e->input_tables[0].row_type, "row__in");
  ASSERT_EQ(e->input_tables[0].column_count, 2);
  EXPECT_STREQ(e->input_tables[0].columns[1].name, "CITY");
  EXPECT_EQ(e->input_tables[0].columns[1].length, 20);
  ASSERT_EQ(e->output_table_count, 1);
  EXPECT_STREQ(e->output_tables[0].row_type, "row__out");
  ASSERT_EQ(e->input_count, 1);
  EXPECT_STREQ(e->inputs[0].name, "GREETING");
  ASSERT_EQ(e->output_count, 1);
  struct stat st;
  ASSERT_EQ(stat(Data("sub/upper.ddf").c_str(), &st), 0);
  EXPECT_EQ(e->job_mtime, static_cast<uint32_t>(st.st_mtime));
  // The ".wsdl" directory lies in the job's own subdirectory, not at the top of the data services.
  EXPECT_TRUE(fs::exists(Data(std::string("sub/.wsdl/upper.ddf.wsdl") + e->uid)));
  /* the request keeps its user and its connection */
  EXPECT_EQ(r.ctx.auth_user, SEC_NO_SECURITY);
  /* without fields there is no table; without a description it is empty */
  ASSERT_EQ(wsdl_generate(r.cx, WSDL_KIND_DATA_SVC, "bare.ddf"), 0);
  job_wsdl* bare = Find(WSDL_KIND_DATA_SVC, "bare.ddf");
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->input_table_count, 0);
  EXPECT_EQ(bare->output_table_count, 0);
  EXPECT_STREQ(bare->description, "");
  /* a data service that does not exist */
  EXPECT_EQ(wsdl_generate(r.cx, WSDL_KIND_DATA_SVC, "none.ddf"), -6);
  EXPECT_TRUE(log_.has("rid:30; failed to get data svc interface"));
}

TEST_F(WsdlCache, AccessIsChecked) {
  InitSecure({{"ZMSERVER/SOAP/WSDL", "yes"}, {"ZMSERVER/SOAP/WSDL/GEN", "multiple"}});
  // Start is not used here because the server needs its security set up, so s_ is set by hand.
  s_ = &srv_->soap;
  request r(s_, 40);
  // Replaces the user without security that the constructor set. The call context exists already,
  // and its answers are expected to follow the user as it changes between the calls.
  r.ctx.auth_user = Login("bob");
  EXPECT_EQ(wsdl_generate(r.cx, WSDL_KIND_BATCH_JOB, "params"), -18);
  obj_list_result list{};
  EXPECT_EQ(wsdl_list_names(r.cx, WSDL_KIND_DATA_SVC, &list), -18);
  r.ctx.auth_user = Login("ann"); /* an administrator */
  EXPECT_EQ(wsdl_generate(r.cx, WSDL_KIND_BATCH_JOB, "params"), 0);
}

}  // namespace
}  // namespace vqsrv
