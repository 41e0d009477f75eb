/*
** The classes of the wire-protocol server, as data: wlp_batch (run batch
** and profile jobs, job status, logs, delete and terminate), wlp_jfc (job
** files), wlp_info (server version) for API peers, and wlp_child for the
** worker children the server launched. Each handler reads its parameters,
** calls the back end that the SOAP front end calls too, with the heap
** allocator of the wlp_server, answers with typed values or an error, and
** destroys its request on every path.
*/
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include <openssl/crypto.h>

#include "accounts.h"
#include "joblogs.h"
#include "jobstatus.h"
#include "jobsubmit.h"
#include "objlist.h"
#include "version_info.h"
#include "wlp_server.h"

namespace {

/* One request while its handler runs; destroys it at the end. */
class call {
 public:
  call(void* data, vqwlpRequest* req) : wlp_(static_cast<wlp_server*>(data)), req_(req) {
    vqwlpRequest_parameters(req_, &count_, &values_);
  }
  ~call() { vqwlpRequest_destroy(req_); }
  call(const call&) = delete;
  call& operator=(const call&) = delete;

  wlp_server* wlp() const { return wlp_; }
  zns_core* core() const { return wlp_->core; }
  const result_alloc* ra() const { return wlp_->wlp_result_alloc; }
  uint32_t rid() const { return vqwlpRequest_number(req_); }
  int format() const { return vqwlpRequest_expected_real(req_); }
  void* appctx() const { return vqwlpRequest_appctxt_get(req_); }

  /* A parameter (the library checked count and types against the
  ** signature). */
  const vqwlpValue& param(int i) const { return values_[i]; }
  /* A text parameter as a text, empty when absent. */
  std::string text(int i) const {
    const vqwlpValue& v = values_[i];
    return v.present && v.data != nullptr ? std::string(v.data, v.length) : std::string();
  }
  bool present(int i) const { return values_[i].present != 0; }

  /* The user of the request: with security on, the peer's or the child's
  ** user; none without security. */
  auth_user* user() const {
    if (core()->security == nullptr) return nullptr;
    void* ctx = appctx();
    if (ctx == nullptr) return nullptr;
    const wlp_peer_ctx* peer = static_cast<const wlp_peer_ctx*>(ctx);
    if (peer->tag == WLP_PEER_TAG) return peer->user;
    const child_ctx* child = static_cast<const child_ctx*>(ctx);
    return child->tag == WLP_CHILD_TAG ? child->user : nullptr;
  }
  /* With security on, a request from a connection without a user. */
  bool no_user() const { return core()->security != nullptr && user() == nullptr; }

  int respond(const std::vector<vqwlpValue>& values) {
    return vqwlpRequest_respond(req_, (int)values.size(), values.data());
  }
  int error(int code, const std::string& text) { return vqwlpRequest_error(req_, code, text.c_str(), text.size()); }

 private:
  wlp_server* wlp_;
  vqwlpRequest* req_;
  int count_ = 0;
  const vqwlpValue* values_ = nullptr;
};

struct rowset_deleter {
  void operator()(vqwlpRowSet* rs) const { vqwlpRowSet_destroy(rs); }
};
using rowset_ptr = std::unique_ptr<vqwlpRowSet, rowset_deleter>;

/* Answers a row set of count rows of the given columns, filled by
** row(i, values), or one absent row set when count is 0. */
template <class Fill>
int answer_rows(call& c, int count, int columns, const int* types, Fill row) {
  if (count == 0) return c.respond({vqwlpValue_rowset(nullptr)});
  vqwlpRowSet* raw = nullptr;
  if (vqwlpRowSet_create(&raw, c.format(), columns, types) != 0)
    return c.error(WLP_ERR_NO_MEMORY, "Unable to create a RowSet for the response");
  rowset_ptr rs(raw);
  std::vector<vqwlpValue> values((size_t)columns);
  for (int i = 0; i < count; i++) {
    row(i, values.data());
    if (vqwlpRowSet_addRow(rs.get(), values.data()) != 0)
      return c.error(WLP_ERR_NO_MEMORY, "Unable to addRow for the response");
  }
  return c.respond({vqwlpValue_rowset(rs.get())});
}

/* The error of a back-end code; known lists the codes with their own
** errors (wlp_jfc knows fewer than wlp_batch). */
int backend_error(call& c, int rc, bool batch) {
  static const struct {
    int rc;
    int code;
    const char* text;
    bool batch_only;
  } k_table[] = {
      {-106, WLP_ERR_EMPTY_LOG, "The log file was empty.", true},
      {-31, WLP_ERR_PARAMETER, JOB_INPUT_TOO_LONG_TEXT, true},
      {-30, WLP_ERR_TOO_MANY, "The job queue is full.", true},
      {-22, WLP_ERR_NO_FINISHED, "The specified finished job is not found.", true},
      {-20, WLP_ERR_PARAMETER, "A parameter was either NULL or empty.", false},
      {-19, WLP_ERR_PARAMETER, "The Job name was invalid.", false},
      {-18, WLP_ERR_DENIED, "Caller is not authorized.", false},
      {-16, WLP_ERR_NOT_FOUND, "The specified job was not found.", false},
      {-6, WLP_ERR_NOT_FOUND, "The specified job file was not found.", true},
      {-4, WLP_ERR_TOO_MANY, "The maximum number of jobs is already running.", true},
  };
  for (const auto& row : k_table)
    if (row.rc == rc && (batch || !row.batch_only)) return c.error(row.code, row.text);
  return c.error(WLP_ERR_FAILED, "Request failed with rc=" + std::to_string(rc));
}

/* wlp_batch_error and wlp_jfc_error. */
int wlp_batch_error(call& c, int rc) { return backend_error(c, rc, true); }
int wlp_jfc_error(call& c, int rc) { return backend_error(c, rc, false); }

int refuse_without_user(call& c) { return wlp_batch_error(c, -18); }

/* The inputs of a run request from a row set of two text columns. */
struct inputs {
  std::vector<var_value> items;
  std::vector<var_value*> pointers;
  std::vector<std::unique_ptr<char[]>> texts;

  char* keep(const vqwlpValue& v) {
    if (!v.present) return nullptr;
    std::unique_ptr<char[]> t(new (std::nothrow) char[v.length + 1]);
    if (!t) return nullptr;
    memcpy(t.get(), v.data, v.length);
    t[v.length] = '\0';
    texts.push_back(std::move(t));
    return texts.back().get();
  }
};

/* Reads the inputs parameter; 0, or the error already sent. */
int read_inputs(call& c, int index, inputs* in) {
  const vqwlpValue& v = c.param(index);
  if (!v.present || v.rowset == nullptr || vqwlpRowSet_getRows(v.rowset) == 0) return 0;
  int columns = 0;
  const int* types = nullptr;
  vqwlpRowSet_getColumns(v.rowset, &columns, &types);
  if (columns != 2 || types[0] != VQWLP_TEXT || types[1] != VQWLP_TEXT)
    return c.error(WLP_ERR_ROWSET, "The varValue RowSet must contain two string columns"), -1;
  size_t rows = (size_t)vqwlpRowSet_getRows(v.rowset);
  try {
    in->items.reserve(rows);
    in->pointers.reserve(rows);
    in->texts.reserve(rows * 2);
  } catch (...) {
    return c.error(WLP_ERR_NO_MEMORY, "Unable to allocate the varValue array"), -1;
  }
  const vqwlpValue* row = nullptr;
  while (vqwlpRowSet_nextRow(v.rowset, &row) == 0) {
    var_value item{in->keep(row[0]), in->keep(row[1])};
    if ((row[0].present && item.varName == nullptr) || (row[1].present && item.varValue == nullptr))
      return c.error(WLP_ERR_NO_MEMORY, "Unable to allocate the varValue array"), -1;
    in->items.push_back(item);
  }
  for (var_value& item : in->items) in->pointers.push_back(&item);
  return 0;
}

/* A copy of the user for a batch job, which takes it over: the same id
** and permissions with a subject of its own; the marker and none stay. */
auth_user* user_for_job(auth_user* user, bool* failed) {
  *failed = false;
  if (user == nullptr || user == SEC_NO_SECURITY) return user;
  auth_user* copy = static_cast<auth_user*>(calloc(1, sizeof(auth_user)));
  if (copy == nullptr) {
    *failed = true;
    return nullptr;
  }
  memcpy(copy->id, user->id, sizeof copy->id);
  memcpy(copy->perms, user->perms, sizeof copy->perms);
  if (user->subject != nullptr) {
    copy->subject = as_subject_dup(user->subject);
    if (copy->subject == nullptr) {
      free(copy);
      *failed = true;
      return nullptr;
    }
  }
  return copy;
}

void release_run_response(const result_alloc* ra, run_job_response* resp) {
  ra->release(ra, resp->jobId);
  ra->release(ra, resp->logFile);
}

int answer_job_id(call& c, int rc, run_job_response* resp) {
  int out = rc != 0 ? wlp_batch_error(c, rc) : c.respond({vqwlpValue_cstr(resp->jobId)});
  release_run_response(c.ra(), resp);
  return out;
}

/* ---------------------------------------------------------------------- */
/* wlp_batch */

int run_tolv_job(void* data, vqwlpRequest* req) {
  call c(data, req);
  if (c.no_user()) return refuse_without_user(c);
  inputs in;
  if (read_inputs(c, 1, &in) != 0) return 1;
  std::string job = c.text(0);
  run_tolvern_job_request r{};
  r.job = c.present(0) ? &job[0] : nullptr;
  r.genStats = 0;
  r.varValueCount = (int)in.pointers.size();
  r.varValue = in.pointers.empty() ? nullptr : in.pointers.data();
  bool failed = false;
  auth_user* slot = user_for_job(c.user(), &failed);
  if (failed) return c.error(WLP_ERR_NO_MEMORY, "Out of memory");
  run_job_response resp{};
  int rc = job_run_batch(&c.core()->jobs, c.ra(), &slot, c.rid(), &r, &resp);
  sec_free_user(slot); /* when the job did not take it */
  return answer_job_id(c, rc, &resp);
}

/* run_prof_job and run_prof_job_2: the profile run request from the
** parameters at these positions. */
int run_profile(call& c, int report, int description, int inputs_at) {
  if (c.no_user()) return refuse_without_user(c);
  inputs in;
  if (read_inputs(c, inputs_at, &in) != 0) return 1;
  std::string job = c.text(0), rep = c.text(report), desc = c.text(description);
  run_profile_job_request r{};
  r.jobName = c.present(0) ? &job[0] : nullptr;
  r.append = c.present(1) && c.param(1).num != 0;
  r.reportName = c.present(report) ? &rep[0] : nullptr;
  r.description = c.present(description) ? &desc[0] : nullptr;
  r.varValueCount = (int)in.pointers.size();
  r.varValue = in.pointers.empty() ? nullptr : in.pointers.data();
  run_job_response resp{};
  int rc = job_run_profile(&c.core()->jobs, c.ra(), c.user(), c.rid(), &r, &resp);
  return answer_job_id(c, rc, &resp);
}

int run_prof_job(void* data, vqwlpRequest* req) {
  call c(data, req);
  return run_profile(c, 4, 5, 6);
}

int run_prof_job_2(void* data, vqwlpRequest* req) {
  call c(data, req);
  return run_profile(c, 2, 3, 4);
}

int get_job_status(void* data, vqwlpRequest* req) {
  call c(data, req);
  if (c.no_user()) return refuse_without_user(c);
  std::string id = c.text(0);
  job_status_request r{};
  r.jobId = c.present(0) ? &id[0] : nullptr;
  job_status_response resp{};
  int rc = job_get_status(&c.core()->jobs, c.ra(), c.user(), c.rid(), &r, &resp);
  if (rc != 0) return wlp_batch_error(c, rc);
  static const int k_columns[5] = {VQWLP_TEXT, VQWLP_TEXT, VQWLP_OBJTYPE, VQWLP_TEXT, VQWLP_INT32};
  int out = answer_rows(c, resp.statusCount, 5, k_columns, [&](int i, vqwlpValue* row) {
    const job_status_def* d = resp.status[i];
    row[0] = vqwlpValue_cstr(d->jobid);
    row[1] = vqwlpValue_cstr(d->job ? d->job->objectName : nullptr);
    row[2] = vqwlpValue_number(VQWLP_OBJTYPE, d->job ? d->job->objectType : 0, 1);
    row[3] = vqwlpValue_cstr(d->status);
    row[4] = vqwlpValue_number(VQWLP_INT32, d->statusCode, 1);
  });
  status_defs_free(c.ra(), resp.status, resp.statusCount);
  return out;
}

/* get_job_log and get_job_log_2: chunk 0 of the log or state file. */
int job_log(call& c, int get_stats, bool with_next) {
  if (c.no_user()) return refuse_without_user(c);
  std::string id = c.text(0);
  job_log_request r{c.present(0) ? &id[0] : nullptr, nullptr, get_stats, 0};
  job_log_response resp{};
  int rc = job_get_file(&c.core()->jobs, c.ra(), c.user(), c.rid(), &r, &resp);
  if (rc != 0) return wlp_batch_error(c, rc);
  vqwlpValue bytes = vqwlpValue_text(reinterpret_cast<const char*>(resp.data), resp.dataSize, 1);
  bytes.type = VQWLP_BYTES;
  std::vector<vqwlpValue> values = {vqwlpValue_cstr(resp.fileName), bytes};
  if (with_next) values.push_back(vqwlpValue_number(VQWLP_INT64, -1, 1));
  int out = c.respond(values);
  c.ra()->release(c.ra(), resp.fileName);
  c.ra()->release(c.ra(), resp.data);
  return out;
}

int get_job_log(void* data, vqwlpRequest* req) {
  call c(data, req);
  return job_log(c, 0, true);
}

int get_job_log_2(void* data, vqwlpRequest* req) {
  call c(data, req);
  return job_log(c, c.present(1) && c.param(1).num != 0 ? 1 : 0, false);
}

int answer_status(call& c, int rc, char* status) {
  int out = rc != 0 ? wlp_batch_error(c, rc) : c.respond({vqwlpValue_cstr(status)});
  c.ra()->release(c.ra(), status);
  return out;
}

int delete_job_log(void* data, vqwlpRequest* req) {
  call c(data, req);
  if (c.no_user()) return refuse_without_user(c);
  std::string id = c.text(0);
  delete_job_log_request r{c.present(0) ? &id[0] : nullptr};
  char* status = nullptr;
  int rc = job_delete_log(&c.core()->jobs, c.ra(), c.user(), c.rid(), &r, &status);
  return answer_status(c, rc, status);
}

int terminate_job(void* data, vqwlpRequest* req) {
  call c(data, req);
  if (c.no_user()) return refuse_without_user(c);
  std::string id = c.text(0);
  terminate_job_request r{c.present(0) ? &id[0] : nullptr, 0, nullptr};
  char* status = nullptr;
  int rc = job_terminate(&c.core()->jobs, c.ra(), c.user(), c.rid(), &r, &status);
  return answer_status(c, rc, status);
}

/* ---------------------------------------------------------------------- */
/* wlp_jfc */

int list_job_files(void* data, vqwlpRequest* req) {
  call c(data, req);
  if (c.no_user()) return wlp_jfc_error(c, -18);
  obj_list_request r{(int)c.param(0).num, nullptr};
  obj_list_result result{};
  int rc = obj_list_check(c.core(), c.ra(), c.user(), c.rid(), &r, &result);
  if (rc != 0) return wlp_jfc_error(c, rc);
  static const int k_columns[1] = {VQWLP_TEXT};
  int out = answer_rows(c, result.count, 1, k_columns,
                        [&](int i, vqwlpValue* row) { row[0] = vqwlpValue_cstr(result.names[i]); });
  for (int i = 0; i < result.count; i++) c.ra()->release(c.ra(), result.names[i]);
  c.ra()->release(c.ra(), result.names);
  return out;
}

/* ---------------------------------------------------------------------- */
/* wlp_info */

int server_version(void* data, vqwlpRequest* req) {
  call c(data, req);
  return c.respond({vqwlpValue_cstr(ZNS_FULL_VERSION),
                    vqwlpValue_number(VQWLP_INT32, 9, 1), vqwlpValue_number(VQWLP_INT32, 9, 1),
                    vqwlpValue_number(VQWLP_INT32, 196, 1)});
}

int server_version_2(void* data, vqwlpRequest* req) {
  call c(data, req);
  const zns_version_info& v = c.core()->version;
  return c.respond({vqwlpValue_cstr(v.fullVersionStr), vqwlpValue_number(VQWLP_INT32, v.majorVersionInt, 1),
                    vqwlpValue_number(VQWLP_INT32, v.minorVersionInt, 1),
                    vqwlpValue_number(VQWLP_INT32, v.revisionVersionInt, 1),
                    vqwlpValue_cstr(v.fullProductVersion),
                    vqwlpValue_number(VQWLP_INT32, v.majorProductVersion, 1),
                    vqwlpValue_number(VQWLP_INT32, v.minorProductVersion, 1),
                    vqwlpValue_number(VQWLP_INT32, v.revisionProductVersion, 1)});
}

/* ---------------------------------------------------------------------- */
/* wlp_child */

/* The child record of the request, or null after the error 3. */
const child_ctx* child_of(call& c) {
  const child_ctx* rec = static_cast<const child_ctx*>(c.appctx());
  if (rec != nullptr && rec->tag == WLP_CHILD_TAG) return rec;
  c.error(WLP_ERR_UNKNOWN, "Class 'wlp_child' unknown.");
  return nullptr;
}

int authorize_tolv_svc(void* data, vqwlpRequest* req) {
  call c(data, req);
  const child_ctx* rec = child_of(c);
  if (rec == nullptr) return 1;
  bool allowed = true;
  security_mgr* sec = c.core()->security;
  if (sec != nullptr && c.present(0)) {
    std::string name = c.text(0);
    allowed = sec_check_access(sec, rec->user, CMD_RUN_DATA_SVC, OBJ_TOLVSERVICE, name.c_str(), nullptr, 0) != 0;
  }
  return c.respond({vqwlpValue_number(VQWLP_BOOLEAN, allowed ? 1 : 0, 1)});
}

int propagate(void* data, vqwlpRequest* req) {
  call c(data, req);
  const child_ctx* rec = child_of(c);
  if (rec == nullptr) return 1;
  char* creds = nullptr;
  if (c.core()->security != nullptr) sec_user_creds(c.core()->security, rec->user, &creds);
  int out = c.respond({vqwlpValue_cstr(creds)});
  if (creds != nullptr) {
    OPENSSL_cleanse(creds, strlen(creds));
    free(creds);
  }
  return out;
}

/* Parameter signatures: one type code per parameter. */
const char k_sig_none[] = "";
const char k_sig_text[] = {VQWLP_TEXT, 0};
const char k_sig_text_bool[] = {VQWLP_TEXT, VQWLP_BOOLEAN, 0};
const char k_sig_objtype[] = {VQWLP_OBJTYPE, 0};
const char k_sig_run_tolv[] = {VQWLP_TEXT, VQWLP_ROWSET, 0};
const char k_sig_run_prof[] = {VQWLP_TEXT, VQWLP_BOOLEAN, VQWLP_TEXT, VQWLP_TEXT, VQWLP_TEXT, VQWLP_TEXT,
                               VQWLP_ROWSET, 0};
const char k_sig_run_prof_2[] = {VQWLP_TEXT, VQWLP_BOOLEAN, VQWLP_TEXT, VQWLP_TEXT, VQWLP_ROWSET, 0};

#define WLP_METHOD(name, sig, handler) {name, sizeof name - 1, sig, handler}

const vqwlpMethod k_batch_methods[] = {
    WLP_METHOD("run_tolv_job", k_sig_run_tolv, run_tolv_job),
    WLP_METHOD("run_prof_job", k_sig_run_prof, run_prof_job),
    WLP_METHOD("run_prof_job_2", k_sig_run_prof_2, run_prof_job_2),
    WLP_METHOD("get_job_status", k_sig_text, get_job_status),
    WLP_METHOD("get_job_log", k_sig_text, get_job_log),
    WLP_METHOD("get_job_log_2", k_sig_text_bool, get_job_log_2),
    WLP_METHOD("delete_job_log", k_sig_text, delete_job_log),
    WLP_METHOD("terminate_job", k_sig_text, terminate_job),
};
const vqwlpMethod k_jfc_methods[] = {WLP_METHOD("list_job_files", k_sig_objtype, list_job_files)};
const vqwlpMethod k_info_methods[] = {
    WLP_METHOD("server_version", k_sig_none, server_version),
    WLP_METHOD("server_version_2", k_sig_none, server_version_2),
};
const vqwlpMethod k_child_methods[] = {
    WLP_METHOD("authorize_tolv_svc", k_sig_text, authorize_tolv_svc),
    WLP_METHOD("propagate", k_sig_none, propagate),
};

}  // namespace

#define WLP_CLASS(name, methods) {name, sizeof name - 1, (int)(sizeof methods / sizeof methods[0]), methods}

extern "C" {
const vqwlpClass wlp_batch_class = WLP_CLASS("wlp_batch", k_batch_methods);
const vqwlpClass wlp_jfc_class = WLP_CLASS("wlp_jfc", k_jfc_methods);
const vqwlpClass wlp_info_class = WLP_CLASS("wlp_info", k_info_methods);
const vqwlpClass wlp_child_class = WLP_CLASS("wlp_child", k_child_methods);
}
