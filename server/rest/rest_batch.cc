/*
** The batch-job resources: the job rows of the batch route table and the
** status collection every status GET and every run answers with. The runs
** come from the job manager through the GetJobStatus2 handler, so a REST
** client sees exactly what a SOAP client of the same user sees; links are
** built from the endpoint (href) and from the path behind the prefix (uri),
** and every link is checked against the 2047 and 1023 character limits
** before the collection goes out.
*/
#include "rest_batch.h"

#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include <string>
#include <utility>
#include <vector>

#include "job_mgr.h"
#include "joblogs.h"
#include "jobstatus.h"
#include "names.h"
#include "rest_defns.h"
#include "rest_exec.h"
#include "rest_front.h"
#include "rest_json.h"
#include "rest_json_out.h"
#include "rest_meta.h"
#include "code_maps.h"
#include "jobsubmit.h"
#include "security.h"
#include "wsdl_cache.h"
#include "zns_backend.h"
#include "zns_text.h"

namespace {

/* The longest link URL and link path of a status collection. */
const size_t k_href_max = 2047;
const size_t k_uri_max = 1023;

/* The state names by status code. */
struct state_row {
  const char* name;
  int code;
};
const state_row k_states[] = {
    {"queued", -1}, {"running", 0}, {"completed", 1}, {"failed", 2}, {"canceled", 4},
};

/* P + "/jobs". */
std::string jobs_path(const rest_kind* kind) { return std::string(kind->prefix) + "/jobs"; }

/* The path begins with P + "/jobs" and at least two characters follow. */
bool jobs_and_more(const char* path, const rest_kind* kind) {
  std::string jobs = jobs_path(kind);
  return zns_starts_with(path, jobs) && strlen(path) >= jobs.size() + 2;
}

/* Cuts the last m characters and the "/" in front of them: "a/b/log"
** becomes "a/b". */
void cut_tail(char* text, size_t m) {
  size_t n = strlen(text);
  if (n < m) return;
  text[n - m] = '\0';
  if (n > m && text[n - m - 1] == '/') text[n - m - 1] = '\0';
}

/* The text of the endpoint behind the kind's prefix ("" without one). */
std::string behind_prefix(const std::string& text, const rest_kind* kind) {
  size_t at = text.find(kind->prefix);
  return at == std::string::npos ? std::string() : text.substr(at + strlen(kind->prefix));
}

/* The text up to and with the first "jobs" (all of it without one). */
std::string through_jobs(const std::string& text) {
  size_t at = text.find("jobs");
  return at == std::string::npos ? text : text.substr(0, at + 4);
}

/* A status request of the job manager with its plain status part. */
struct status_query {
  job_status_request part;
  job_status2_request request;
  int state_code;
  status_query() : part{}, request{}, state_code(0) { request.statusRequest = &part; }
  status_query(const status_query&) = delete;
  status_query& operator=(const status_query&) = delete;
};

/* The page of a status collection: the index of its first run and the
** most runs it lists. */
struct status_page {
  int start = 0;
  int limit = REST_JOBS_PAGE;
};

/* A paging parameter "start=N" or "limit=N" (decimal digits only): its
** value, cut at INT_MAX; false for any other text. */
bool page_parameter(const char* text, const char* name, int* value) {
  size_t n = strlen(name);
  if (strncmp(text, name, n) != 0 || text[n] == '\0') return false;
  long long v = 0;
  for (const char* p = text + n; *p; p++) {
    if (*p < '0' || *p > '9') return false;
    if (v < INT_MAX) v = v * 10 + (*p - '0');
  }
  *value = v > INT_MAX ? INT_MAX : static_cast<int>(v);
  return true;
}

/* Takes the paging parameters off the end of the path and of the endpoint
** (after a filter's value too, which otherwise runs to the end): every last
** "?start=N", "&start=N", "?limit=N" or "&limit=N" in turn. A limit of 0
** is the default page; one above REST_JOBS_PAGE_MAX is that most. */
status_page take_page(rest_http* http) {
  status_page page;
  for (;;) {
    char* sep = strrchr(http->path, '&');
    char* query = strrchr(http->path, '?');
    if (!sep || (query && query > sep)) sep = query;
    if (!sep) break;
    int value = 0;
    bool start = page_parameter(sep + 1, "start=", &value);
    if (!start && !page_parameter(sep + 1, "limit=", &value)) break;
    if (start)
      page.start = value;
    else
      page.limit = value == 0 ? REST_JOBS_PAGE : value > REST_JOBS_PAGE_MAX ? REST_JOBS_PAGE_MAX : value;
    if (zns_ends_with(http->endpoint, sep)) http->endpoint[strlen(http->endpoint) - strlen(sep)] = '\0';
    *sep = '\0';
  }
  return page;
}

/* text followed by the parameters of the page after this one. */
std::string next_page(const std::string& text, const status_page& page) {
  long long next = static_cast<long long>(page.start) + page.limit;
  return text + (text.find('?') == std::string::npos ? "?" : "&") + "start=" + std::to_string(next) +
         "&limit=" + std::to_string(page.limit);
}

/* Whether text has the form of the job ids this server gives out:
** "%u:%u:%s", the server's start time, a request number and an account. */
bool job_id_form(const char* text) {
  const char* p = text;
  for (int field = 0; field < 2; field++) {
    uint64_t v = 0;
    const char* digits = p;
    for (; *p >= '0' && *p <= '9'; p++)
      if ((v = v * 10 + static_cast<uint64_t>(*p - '0')) > UINT32_MAX) return false;
    if (p == digits || *p++ != ':') return false;
  }
  return true;
}

/* The job id of P/jobs/{jobid}, or null (logged) when the id is none or
** decodes to a text that no job of this server has. */
const char* url_job_id(call_ctx* cx, rest_http* http) {
  std::string jobs = jobs_path(rest_kind_of(http));
  if (!zns_starts_with(http->path, jobs)) return nullptr;
  const char* id = rest_url_id(cx, http, jobs.c_str(), nullptr);
  if (id && !job_id_form(id)) {
    log_message("rid:%u; the ID in the URL names no job: %s", cx->rid, id);
    return nullptr;
  }
  return id;
}

/* The links and members of one run; false when a link is too long. */
struct collection_urls {
  std::string jobs;      /* J: the jobs URL */
  std::string jobs_uri;  /* "/jobs" */
  std::string root;      /* the root URL (ends with "/") */
  std::string defn;      /* the definition URL of DEFNS/{id}/jobs, or "" */
};

bool link_fits(const std::string& href, const std::string& uri) {
  return href.size() <= k_href_max && uri.size() <= k_uri_max;
}

/* The texts of one item, kept from one item to the next of a collection. */
struct item_texts {
  std::string name, flow_href, flow_uri, self, self_uri, href, uri;
};

/* Writes the item of one run; false when one of its links is too long. */
bool status_item(call_ctx* cx, const job_status_def* s, const collection_urls& u,
                 int64_t now, item_texts* t, rest_json_out* out) {
  static const char k_cancel[] = "/state?value=cancel";
  static const char k_kill[] = "/state?value=cancel&kill=true";
  const char* stored = s->job && s->job->objectName ? s->job->objectName : "";
  const char* jobid = s->jobid ? s->jobid : "";
  t->name.assign(stored);
  for (char& c : t->name)
    if (c == '\\') c = '/';
  const char* id = rest_make_id(cx, jobid);
  const char* flow = rest_make_id(cx, stored);
  const char* colon = strrchr(jobid, ':');
  bool ended = s->timeStop >= 1;
  char start[32], stop[32];
  rest_format_time(s->timeStart, start);
  if (ended)
    rest_format_time(s->timeStop, stop);
  else
    stop[0] = '\0';
  if (u.defn.empty())
    t->flow_href.assign(u.root).append("jobFlowDefns/").append(flow);
  else
    t->flow_href.assign(u.defn);
  t->flow_uri.assign("/jobFlowDefns/").append(flow);
  t->self.assign(u.jobs).append("/").append(id);
  t->self_uri.assign("/jobs/").append(id);
  size_t kill = sizeof k_kill - 1;
  if (!link_fits(t->flow_href, t->flow_uri) ||
      t->self.size() + 4 > k_href_max || t->self_uri.size() + 4 > k_uri_max ||
      t->self.size() + kill > k_href_max || t->self_uri.size() + kill > k_uri_max)
    return false;
  out->begin_object();
  out->key("duration");
  out->value(static_cast<int64_t>((ended ? s->timeStop : now) - s->timeStart));
  out->key("id");
  out->value(id);
  out->key("jobFlowId");
  out->value(flow);
  out->key("links");
  out->begin_array();
  out->link(t->flow_href, "jobFlow", t->flow_uri, "GET", REST_DEFINITION_TYPE);
  t->href.assign(t->self).append("/log");
  t->uri.assign(t->self_uri).append("/log");
  out->link(t->href, "log", t->uri, "GET", "text/plain");
  out->link(t->self, "self", t->self_uri, "GET", REST_COLLECTION_TYPE);
  if (ended) {
    out->link(t->self, "delete", t->self_uri, "DELETE", nullptr);
  } else {
    t->href.assign(t->self).append(k_cancel);
    t->uri.assign(t->self_uri).append(k_cancel);
    out->link(t->href, "cancel", t->uri, "PUT", nullptr);
    t->href.assign(t->self).append(k_kill);
    t->uri.assign(t->self_uri).append(k_kill);
    out->link(t->href, "kill", t->uri, "PUT", nullptr);
  }
  out->end_array();
  out->key("name");
  out->value(t->name);
  out->key("startTimeStamp");
  out->value(start);
  out->key("state");
  out->value(rest_job_state_name(s->statusCode));
  out->key("stopTimeStamp");
  out->value(stop);
  out->key("userName");
  out->value(colon ? jobid_account_part(jobid) : "");
  out->end_object();
  return true;
}

/* GET P/jobs... and GET DEFNS/{id}/jobs: fills the status query of the
** path; false after the answer that was sent instead (*sent). */
bool status_query_of_path(call_ctx* cx, rest_http* http, const rest_kind* kind, status_query* query,
                          int* sent) {
  *sent = 0;
  job_status_request* part = &query->part;
  const char* path = http->path;
  if (jobs_path(kind) == path) return true;
  if (jobs_and_more(path, kind)) {
    const char* filter;
    bool stored = true;
    if ((filter = strstr(path, "?name="))) {
      stored = (part->filterJobName = call_strdup(cx, filter + 6)) != nullptr;
    } else if ((filter = strstr(path, "?user="))) {
      stored = (part->filterAccId = call_strdup(cx, filter + 6)) != nullptr;
    } else if ((filter = strstr(path, "?state="))) {
      query->state_code = rest_job_state_code(filter + 7);
      query->request.filterStatusCode = &query->state_code;
    } else {
      const char* id = url_job_id(cx, http);
      if (!id) {
        *sent = rest_send_error(cx, http, 404, -1, "Invalid Job ID");
        return false;
      }
      part->jobId = const_cast<char*>(id);
    }
    if (!stored) {
      *sent = rest_send_error(cx, http, 500, -2, "Out Of Memory");
      return false;
    }
    return true;
  }
  /* DEFNS/{id}/jobs: the runs of that job flow */
  char* jobs = nullptr;
  for (char* at = strstr(http->path, "/jobs"); at; at = strstr(at + 1, "/jobs")) jobs = at;
  const char* name = nullptr;
  if (jobs && zns_starts_with(http->path, std::string(kind->defns) + "/")) {
    *jobs = '\0';
    name = rest_url_object_name(cx, http, kind->defns, nullptr);
    *jobs = '/';
  }
  if (!name) {
    *sent = rest_send_error(cx, http, 404, -1, "Invalid Job ID/Name");
    return false;
  }
  part->filterJobName = call_strdup(cx, name);
  return true;
}

/* The statuses of the request from the job manager, as GetJobStatus2 asks
** for them: 0, or the engine error of the job map. */
int job_statuses(call_ctx* cx, const job_status2_request* request, job_status2_response* statuses) {
  rest_backend call = rest_backend_of(cx);
  *statuses = job_status2_response{};
  job_status2_request copy = *request;
  int rc = call.core ? job_get_status2(&call.core->jobs, &call.ra, call.user, call.rid, &copy,
                                       statuses)
                     : ZNS_ERR_GENERAL;
  return call_job_error(cx, rc);
}

/* Deletes the finished run of the job id, as DeleteJobLog does: 0, or the
** engine error of the job map. */
int delete_run(call_ctx* cx, char* job_id) {
  rest_backend call = rest_backend_of(cx);
  delete_job_log_request request{};
  request.jobId = job_id;
  char* status = nullptr;
  int rc = call.core ? job_delete_log(&call.core->jobs, &call.ra, call.user, call.rid, &request,
                                      &status)
                     : ZNS_ERR_GENERAL;
  return call_job_error(cx, rc);
}

}  // namespace

int rest_job_state_code(const char* name) {
  for (const state_row& s : k_states)
    if (name && strcmp(name, s.name) == 0) return s.code;
  return REST_STATE_UNKNOWN;
}

const char* rest_job_state_name(int status_code) {
  if (status_code == 3) return "failed";
  for (const state_row& s : k_states)
    if (s.code == status_code) return s.name;
  return "unknown";
}

void rest_format_time(int64_t seconds, char* out) {
  time_t t = static_cast<time_t>(seconds);
  struct tm tm;
  if (!localtime_r(&t, &tm)) {
    log_message("failed to get localtime(%u) in rest_batch", static_cast<unsigned>(seconds));
    memset(&tm, 0, sizeof tm);
  }
  char text[96];
  snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
           tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  size_t n = strnlen(text, 31);
  memcpy(out, text, n);
  out[n] = '\0';
}

namespace {

/* rest_job_status_list of one page of the runs (all of them without a
** page): the job manager is asked for one run more than the page lists,
** and when it has it the collection links to the next page. */
int status_list(call_ctx* cx, rest_http* http, job_status2_request* request, const status_page* page,
                const char* asked_endpoint) {
  const rest_kind* kind = rest_kind_of(http);
  job_status_request* part = request->statusRequest;
  int start = 0, wanted = 0;
  if (page && part && !part->jobId) {
    start = page->start;
    wanted = page->limit + 1;
    part->startIdx = &start;
    part->numItems = &wanted;
  } else {
    page = nullptr;
  }
  if (part && part->filterAccId) {
    char id[33];
    security_mgr* security = cx->core ? cx->core->security : nullptr;
    sec_account_id_by_name(security, call_user(cx), part->filterAccId, id);
    part->filterAccId = call_strdup(cx, id);
    if (!part->filterAccId) return rest_send_error(cx, http, 500, -2, "Out Of Memory");
  }
  job_status2_response statuses{};
  if (job_statuses(cx, request, &statuses))
    return rest_handler_error(cx, http, "Failed To Get Job Status");
  cx->error = 0;
  std::string endpoint = http->endpoint;
  /* the page's own parameters are in the self link, not in the others */
  std::string self = asked_endpoint ? asked_endpoint : endpoint;
  std::string self_uri = behind_prefix(self, kind);
  std::string base_uri = behind_prefix(endpoint, kind);
  if (!link_fits(self, self_uri)) return rest_send_error(cx, http, 400, -1, "Job Name Too Long");
  std::string base = endpoint;
  endpoint = through_jobs(endpoint);
  size_t prefix_at = endpoint.find(kind->prefix);
  std::string up = prefix_at == std::string::npos
                       ? endpoint
                       : endpoint.substr(0, prefix_at + strlen(kind->prefix));
  /* J, and the definition URL of a request DEFNS/{id}/jobs */
  collection_urls u;
  u.root = up + "/";
  size_t defns = endpoint.find("jobFlowDefns");
  if (defns != std::string::npos) {
    size_t slash = defns > 0 ? defns - 1 : 0;
    u.defn = endpoint.size() >= 5 ? endpoint.substr(0, endpoint.size() - 5) : endpoint;
    u.jobs = endpoint.substr(0, slash) + "/jobs";
  } else {
    u.jobs = endpoint;
  }
  int count = 0;
  int listed = statuses.statusCount;
  bool more = page && listed > page->limit;
  if (more) listed = page->limit;
  for (int i = 0; i < listed; i++)
    if (statuses.status[i] && statuses.status[i]->jobStatus) count++;
  int64_t now = static_cast<int64_t>(time(nullptr));
  std::string text;
  text.reserve(512 + static_cast<size_t>(count) * (1200 + 4 * u.jobs.size()));
  rest_json_out out(&text);
  item_texts texts;
  out.begin_object();
  out.key("accept");
  out.value(REST_JOB_STATUS_TYPE);
  out.key("count");
  out.value(static_cast<int64_t>(count));
  out.key("items");
  out.begin_array();
  for (int i = 0; i < listed; i++) {
    const job_status2_def* e = statuses.status[i];
    if (!e || !e->jobStatus) continue;
    if (!status_item(cx, e->jobStatus, u, now, &texts, &out))
      return rest_send_error(cx, http, 400, -1, "Job Name Too Long");
  }
  out.end_array();
  out.key("links");
  out.begin_array();
  out.link(self, "self", self_uri, "GET", REST_COLLECTION_TYPE);
  out.link(up, "up", "/", "GET", REST_LINK_TYPE);
  if (more) {
    std::string next = next_page(base, *page), next_uri = next_page(base_uri, *page);
    if (!link_fits(next, next_uri)) return rest_send_error(cx, http, 400, -1, "Job Name Too Long");
    out.link(next, "next", next_uri, "GET", REST_COLLECTION_TYPE);
  }
  out.end_array();
  out.key("name");
  out.value("items");
  out.key("version");
  out.value(static_cast<int64_t>(1));
  out.end_object();
  out.finish();
  return rest_send_json_text(cx, http, text, 0);
}

}  // namespace

int rest_job_status_list(call_ctx* cx, rest_http* http, job_status2_request* request) {
  return status_list(cx, http, request, nullptr, nullptr);
}

int rest_get_job_log(call_ctx* cx, rest_http* http) {
  const char* id = url_job_id(cx, http);
  if (!id) return rest_send_error(cx, http, 404, -1, "Invalid Job ID");
  rest_backend call = rest_backend_of(cx);
  job_log_request request{};
  request.jobId = const_cast<char*>(id);
  job_log_response log{};
  int rc = call.core ? job_get_file(&call.core->jobs, &call.ra, call.user, call.rid, &request, &log)
                     : ZNS_ERR_GENERAL;
  if (call_job_error(cx, rc)) return rest_handler_error(cx, http, "Failed To Get Job Log");
  cx->error = 0;
  const char* data = reinterpret_cast<const char*>(log.data);
  return rest_send_text(http, 200, "text/plain", data ? data : "", data ? log.dataSize : 0);
}

int rest_terminate_job(call_ctx* cx, rest_http* http, int kill) {
  const char* id = url_job_id(cx, http);
  if (!id) return rest_send_error(cx, http, 404, -1, "Invalid Job ID");
  rest_backend call = rest_backend_of(cx);
  terminate_job_request request{const_cast<char*>(id), kill ? 1 : 0, nullptr};
  char* status = nullptr;
  int rc = call.core ? job_terminate(&call.core->jobs, &call.ra, call.user, call.rid, &request,
                                     &status)
                     : ZNS_ERR_BAD_REQUEST;
  if (call_job_error(cx, rc)) return rest_handler_error(cx, http, "Failed To Terminate Job Run");
  cx->error = 0;
  return rest_send_empty(http, 200);
}

int rest_delete_job_run(call_ctx* cx, rest_http* http) {
  const char* id = url_job_id(cx, http);
  if (!id) return rest_send_error(cx, http, 404, -1, "Invalid Job ID/Name");
  if (delete_run(cx, const_cast<char*>(id)))
    return rest_handler_error(cx, http, "Failed To Delete Job Run");
  cx->error = 0;
  return rest_send_empty(http, 204);
}

int rest_delete_jobs_by_state(call_ctx* cx, rest_http* http, int status_code) {
  unsigned rid = cx->rid;
  job_status2_request request{};
  int code = status_code;
  request.filterStatusCode = &code;
  job_status2_response list{};
  if (job_statuses(cx, &request, &list)) return rest_handler_error(cx, http, "Failed To Get Job Status");
  int combined = 0;
  std::vector<int> statuses(static_cast<size_t>(list.statusCount > 0 ? list.statusCount : 0), 0);
  std::vector<std::string> faults;
  for (int i = 0; i < list.statusCount; i++) {
    const job_status2_def* e = list.status[i];
    if (!delete_run(cx, e && e->jobStatus ? e->jobStatus->jobid : nullptr)) continue;
    int status = call_failure_status(cx);
    statuses[static_cast<size_t>(i)] = status;
    if (faults.empty()) faults.resize(statuses.size());
    const char* text = cx->fault;
    if (text) faults[static_cast<size_t>(i)] = text;
    if (combined == 0) combined = status;
    else if (combined != status) combined = 400;
  }
  call_clear(cx);
  if (combined == 0) return rest_send_empty(http, 204);
  Json::Value doc(Json::objectValue);
  doc["version"] = 1;
  doc["errorCode"] = combined;
  doc["httpStatusCode"] = combined;
  doc["message"] = "Failed To Delete One Or More Jobs";
  doc["details"] = Json::Value(Json::arrayValue);
  for (int i = 0; i < list.statusCount; i++) {
    const job_status2_def* e = list.status[i];
    const job_status_def* s = e ? e->jobStatus : nullptr;
    const char* flow = s && s->job && s->job->objectName ? s->job->objectName : "";
    int status = statuses[static_cast<size_t>(i)] ? statuses[static_cast<size_t>(i)] : 200;
    std::string outcome = status == 200   ? "OK"
                          : status == 403 ? "Access Denied"
                                          : faults[static_cast<size_t>(i)];
    doc["details"].append(std::string("flowName: '") + flow + "'  jobId: '" +
                          rest_make_id(cx, s && s->jobid ? s->jobid : "") +
                          "'  deleteStatus: " + std::to_string(status) + "  " + outcome);
  }
  std::string text = Json::StyledWriter().write(doc);
  http->ops->send_error(http, combined, nullptr, text);
  log_message("<<<<< rid:%u; sent %llu bytes in REST Error", rid, call_sent_bytes(cx));
  return combined;
}

int rest_batch_get(call_ctx* cx, rest_http* http) {
  const rest_kind* kind = rest_kind_of(http);
  const char* path = http->path;
  if (!strcmp(path, kind->root)) return rest_batch_root(cx, http);
  int rc = rest_csrf_check(cx, http);
  if (rc) return rc;
  if (zns_starts_with(path, std::string(kind->prefix) + "/apiMeta")) return rest_batch_api_meta(cx, http);
  /* The log of a run */
  if (jobs_and_more(path, kind) && zns_ends_with(path, "log")) {
    cut_tail(http->path, 3);
    if (zns_ends_with(http->endpoint, "log")) cut_tail(http->endpoint, 3);
    return rest_get_job_log(cx, http);
  }
  const char* defns = strstr(path, "jobFlowDefns");
  if (jobs_path(kind) == path || jobs_and_more(path, kind) || (defns && strstr(defns, "jobs"))) {
    /* the collection is listed a page at a time (the self link keeps the
    ** parameters as they were asked) */
    std::string asked = http->endpoint;
    status_page page = take_page(http);
    int sent = 0;
    status_query query;
    if (!status_query_of_path(cx, http, kind, &query, &sent)) return sent;
    return status_list(cx, http, &query.request, &page, asked.c_str());
  }
  return rest_get_defns_dispatch(cx, http);
}

int rest_batch_put(call_ctx* cx, rest_http* http) {
  const rest_kind* kind = rest_kind_of(http);
  int rc = rest_csrf_check(cx, http);
  if (rc) return rc;
  const char* path = http->path;
  if (rest_under(path, kind->defns) && !strstr(path, "?name=") && zns_ends_with(path, "content"))
    return rest_put_defn_content(cx, http);
  char* state = strstr(http->path, "state?value=cancel");
  if (zns_starts_with(path, jobs_path(kind)) && state) {
    int kill = strstr(state, "kill=true") != nullptr;
    if (state > http->path && state[-1] == '/') state[-1] = '\0';
    return rest_terminate_job(cx, http, kill);
  }
  return rest_no_route(cx, http);
}

int rest_batch_post(call_ctx* cx, rest_http* http, int* command) {
  const rest_kind* kind = rest_kind_of(http);
  int rc = rest_csrf_check(cx, http);
  if (rc) return rc;
  const char* path = http->path;
  /* DEFNS itself names no job to run: a POST there is a create */
  if (!strcmp(path, kind->defns)) return rest_put_defn(cx, http, nullptr);
  if (zns_starts_with(path, kind->defns) && http->content_type &&
      strstr(http->content_type, REST_METADATA_TYPE))
    return rest_run_batch_job(cx, http, command);
  return rest_no_route(cx, http);
}

int rest_batch_delete(call_ctx* cx, rest_http* http) {
  const rest_kind* kind = rest_kind_of(http);
  int rc = rest_csrf_check(cx, http);
  if (rc) return rc;
  const char* path = http->path;
  if (rest_under(path, kind->defns) && !strstr(path, "?name=")) return rest_delete_defn(cx, http);
  if (jobs_and_more(path, kind)) {
    const char* state = strstr(path, "?state=");
    if (!state) return rest_delete_job_run(cx, http);
    int code = rest_job_state_code(state + 7);
    if (code == REST_STATE_UNKNOWN) return rest_no_route(cx, http);
    return rest_delete_jobs_by_state(cx, http, code);
  }
  if (zns_ends_with(path, "engines")) return rest_batch_unload(cx, http);
  return rest_no_route(cx, http);
}

int rest_run_batch_job(call_ctx* cx, rest_http* http, int* command) {
  const rest_kind* kind = rest_kind_of(http);
  unsigned rid = cx->rid;
  rest_run* run = nullptr;
  int rc = rest_prepare_run(cx, http, &run);
  if (rc) return rc;
  /* A job with input tables cannot run from variables alone; genStats
  ** stays 0 */
  if (run->copy->input_table_count > 0) {
    log_message("rid:%u; failed to create request struct", rid);
    return rest_send_error(cx, http, 500, 0, "Failed To Process Input Data");
  }
  run_tolvern_job_request req{};
  req.job = run->copy->name;
  req.varValueCount = run->inputs.var_count;
  req.varValue = run->inputs.vars;
  run_job_response resp{};
  /* the job takes the connection's user over and clears the slot */
  rest_backend call = rest_backend_of(cx);
  rc = call.core && cx->user ? job_run_batch(&call.core->jobs, &call.ra, cx->user, rid, &req, &resp)
                             : ZNS_ERR_BAD_REQUEST;
  if (call_job_error(cx, rc)) {
    int status = call_failure_status(cx);
    log_message("rid:%u; failed to start batch job: %d", rid, status);
    return rest_send_error(cx, http, status, status, "Failed To Run Batch Job");
  }
  cx->error = 0;
  /* The job took the connection's user; the same request's credentials
  ** log in again for the requests that follow on this connection */
  if (!call_user(cx)) {
    cx->port->login(cx);
    if (!call_user(cx)) return rest_send_error(cx, http, 401, -1, nullptr);
  }
  for (char* text : {http->endpoint, http->path}) {
    char* at = strstr(text, "jobFlowDefns");
    if (!at) continue;
    size_t room = REST_URL_MAX + 1 - static_cast<size_t>(at - text);
    snprintf(at, room, "jobs");
  }
  *command = kind->command;
  /* A job that waited in the queue may be in its start right now; the
  ** answer waits for it rather than calling an accepted job unknown */
  call = rest_backend_of(cx);
  if (call.core && resp.jobId && !job_wait_started(&call.core->jobs, call.user, resp.jobId, 30000))
    log_message("rid:%u; job %s is still being started", rid, resp.jobId);
  status_query query;
  query.part.jobId = resp.jobId;
  return rest_job_status_list(cx, http, &query.request);
}
