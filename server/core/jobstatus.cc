/*
** Job status queries over the job manager's three collections. The list
** form walks running, queued and finished jobs once under the shared bjl
** and fills every entry while holding it; paging skips jobs without
** allocating anything for them. The single-job form raises the found job's
** reference count under the lock and fills its entry outside it, so that
** the job cannot be finished or deleted meanwhile. Everything returned is
** built through the caller's result_alloc. Tested by jobstatus_test.cc.
*/
#include "jobstatus.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <memory>
#include <string>

#include "accounts.h"
#include "job_hold.h"
#include "names.h"
#include "syschar.h"

namespace {

/* The four time filters of a status request, in the order their lines are
** logged and checked. */
struct time_filter {
  zns_date_time* job_status_request::*member;
  const char* name;    /* in the filter log line */
  const char* invalid; /* the check's failure line */
};

const time_filter k_time_filters[] = {
    {&job_status_request::filterStartedBefore, "Started Before", "invalid 'filterStartedBefore' contents"},
    {&job_status_request::filterStartedAfter, "Started After", "invalid 'filterStartedAfter' contents"},
    {&job_status_request::filterEndedBefore, "Ended Before", "invalid 'filterEndedBefore' contents"},
    {&job_status_request::filterEndedAfter, "Ended After", "invalid 'filterEndedAfter' contents"},
};

const char k_running_text[] = "job is running";
const char k_queued_text[] = "job is enqueued";

/* An empty text counts as absent. */
void drop_empty(char** text) {
  if (*text != nullptr && (*text)[0] == '\0') *text = nullptr;
}

bool any_time_filter(const job_status_request* s) {
  for (const time_filter& f : k_time_filters)
    if (s->*f.member != nullptr) return true;
  return false;
}

security_mgr* security_of(job_mgr* mgr) { return mgr->core != nullptr ? mgr->core->security : nullptr; }

/* Equal by case folding: ASCII letters fold to lower case, and from the
** first other byte on the character library compares. */
bool names_fold_equal(const char* a, const char* b) {
  for (;; a++, b++) {
    unsigned char ca = (unsigned char)*a, cb = (unsigned char)*b;
    if (ca >= 0x80 || cb >= 0x80) return np_uchar_icomp(a, b) == 0;
    if (ca >= 'A' && ca <= 'Z') ca = (unsigned char)(ca - 'A' + 'a');
    if (cb >= 'A' && cb <= 'Z') cb = (unsigned char)(cb - 'A' + 'a');
    if (ca != cb) return false;
    if (ca == 0) return true;
  }
}

/* The job's name as a filter is compared: normalised like the filter, then
** compared by case folding. */
bool job_name_matches(const char* filter, const char* job_name) {
  if (job_name == nullptr) job_name = "";
  /* most names are already in normal form: no '/', ".\" or "\\" */
  bool normal = true;
  for (const char* p = job_name; *p && normal; p++)
    normal = *p != '/' && !(p[0] == '\\' && p[1] == '\\') && !(p[0] == '.' && (p[1] == '\\' || p[1] == '/'));
  if (normal) return names_fold_equal(filter, job_name);
  std::string name = job_name;
  normalize_path(&name[0]);
  return names_fold_equal(filter, name.c_str());
}

/* Releases one JobStatusDefinition with what it holds. */
void status_def_free(const result_alloc* ra, job_status_def* def) {
  if (def == nullptr) return;
  if (def->job != nullptr) {
    ra->release(ra, def->job->objectName);
    ra->release(ra, def->job);
  }
  ra->release(ra, def->jobid);
  ra->release(ra, def->status);
  ra->release(ra, def);
}

/* A zeroed block of size bytes through the allocator, or null. */
void* alloc_zeroed(const result_alloc* ra, size_t size) {
  void* p = ra->allocate(ra, size);
  if (p != nullptr) memset(p, 0, size);
  return p;
}

/* A copy of text into *slot (which held nothing or a copy of its own, now
** released); false when the copy fails. */
bool set_copy(const result_alloc* ra, char** slot, const char* text) {
  ra->release(ra, *slot);
  *slot = ra->duplicate(ra, text);
  return *slot != nullptr;
}

/* Logs the filters of a list request (the list form). */
void log_filters(uint32_t rid, const job_status2_request* req) {
  const job_status_request* s = req->statusRequest;
  if (s != nullptr) {
    if (s->filterAccId != nullptr) log_message("rid:%u; filtered by Account ID: %s", rid, s->filterAccId);
    if (s->filterJobName != nullptr) log_message("rid:%u; filtered by Job Name: %s", rid, s->filterJobName);
    for (const time_filter& f : k_time_filters) {
      const zns_date_time* when = s->*f.member;
      if (when == nullptr) continue;
      if (when->unixTime == -1) {
        log_message("rid:%u; filtered by %s current time", rid, f.name);
        continue;
      }
      time_t t = (time_t)when->unixTime;
      struct tm tmv;
      if (localtime_r(&t, &tmv) == nullptr) {
        log_message("rid:%u; failed to convert %s filter time %d", rid, f.name, when->unixTime);
        continue;
      }
      log_message("rid:%u; filtered by %s %04d/%02d/%02d_%02d:%02d:%02d", rid, f.name, tmv.tm_year + 1900,
                  tmv.tm_mon + 1, tmv.tm_mday, tmv.tm_hour, tmv.tm_min, tmv.tm_sec);
    }
  }
  if (req->filterUserJobId != nullptr)
    log_message("rid:%u; filtered by User Job ID: %s", rid, req->filterUserJobId);
  if (req->filterStatusCode != nullptr)
    log_message("rid:%u; filtered by Status Code: %d", rid, *req->filterStatusCode);
}

/* The result of a fill that failed: -2 says so in the log. */
int fill_failed(uint32_t rid, int rc) {
  if (rc == ZNS_ERR_NO_MEMORY) log_message("rid:%u; failed to allocate memory", rid);
  return rc;
}

}  // namespace

extern "C" int status_time_normalize(zns_date_time* d) {
  if (d->year == 0 && d->month == 0 && d->day == 0 && d->hour == 0 && d->minute == 0 && d->second == 0)
    d->hour = d->minute = d->second = -1;
  if (d->unixTime <= 0) {
    if (d->year <= 0 && d->month <= 0 && d->day <= 0 && d->hour < 0 && d->minute < 0 && d->second < 0) {
      d->unixTime = -1;
      return 0;
    }
    time_t now = time(nullptr);
    struct tm tmv;
    if (localtime_r(&now, &tmv) == nullptr) {
      log_message("failed to get localtime()");
      return ZNS_ERR_BAD_REQUEST;
    }
    if (d->year > 0) tmv.tm_year = d->year - 1900;
    if (d->month > 0) tmv.tm_mon = d->month - 1;
    if (d->day > 0) tmv.tm_mday = d->day;
    if (d->hour >= 0) tmv.tm_hour = d->hour;
    if (d->minute >= 0) tmv.tm_min = d->minute;
    if (d->second >= 0) tmv.tm_sec = d->second;
    tmv.tm_isdst = -1;
    time_t t = mktime(&tmv);
    /* a time that unixTime cannot hold fails like a failed conversion */
    if (t == (time_t)-1 || t < (time_t)INT_MIN || t > (time_t)INT_MAX) {
      log_message("failed to mktime() from %04d/%02d/%02d_%02d:%02d:%02d", d->year, d->month, d->day, d->hour,
                  d->minute, d->second);
      return ZNS_ERR_BAD_REQUEST;
    }
    d->unixTime = (int)t;
    return 0;
  }
  if (d->year > 0 || d->month > 0 || d->day > 0 || d->hour >= 0 || d->minute >= 0 || d->second >= 0) {
    log_message("cannot set individual time components when unixTime is set");
    return ZNS_ERR_BAD_REQUEST;
  }
  return 0;
}

extern "C" int status_req_check(job_status2_request* req) {
  job_status_request* s = req->statusRequest;
  if (s != nullptr) {
    if (s->startIdx != nullptr && *s->startIdx < 0) {
      log_message("invalid startIdx: %d", *s->startIdx);
      return ZNS_ERR_BAD_REQUEST;
    }
    if (s->numItems != nullptr && *s->numItems < 0) {
      log_message("invalid numItems: %d", *s->numItems);
      return ZNS_ERR_BAD_REQUEST;
    }
    drop_empty(&s->filterAccId);
    drop_empty(&s->filterJobName);
    if (s->filterJobName != nullptr) normalize_path(s->filterJobName);
    drop_empty(&s->jobId);
    if (s->jobId != nullptr && (s->filterJobName != nullptr || s->filterAccId != nullptr || any_time_filter(s))) {
      log_message("cannot set a filter while setting a jobID");
      return ZNS_ERR_BAD_REQUEST;
    }
    for (const time_filter& f : k_time_filters) {
      zns_date_time* when = s->*f.member;
      if (when != nullptr && status_time_normalize(when) != 0) {
        log_message("%s", f.invalid);
        return ZNS_ERR_BAD_REQUEST;
      }
    }
  }
  drop_empty(&req->userJobId);
  drop_empty(&req->filterUserJobId);
  const bool by_job_id = s != nullptr && s->jobId != nullptr;
  if (req->userJobId != nullptr && by_job_id) {
    log_message("cannot set both jobIDs");
    return ZNS_ERR_BAD_REQUEST;
  }
  if ((req->userJobId != nullptr || by_job_id) &&
      (req->filterUserJobId != nullptr ||
       (s != nullptr && (s->filterJobName != nullptr || s->filterAccId != nullptr || any_time_filter(s))))) {
    log_message("cannot set a filter while setting a jobID");
    return ZNS_ERR_BAD_REQUEST;
  }
  return 0;
}

extern "C" bool status_filter_reject(const job_status2_request* req, const run_job* job, const done_job* done,
                                     int status_code) {
  const job_status_request* s = req->statusRequest;
  if (s != nullptr) {
    if (s->filterJobName != nullptr && !job_name_matches(s->filterJobName, job->job_name)) return true;
    if (s->filterAccId != nullptr && strcmp(s->filterAccId, job->account_id) != 0) return true;
    const zns_date_time* sb = s->filterStartedBefore;
    const zns_date_time* sa = s->filterStartedAfter;
    const zns_date_time* eb = s->filterEndedBefore;
    const zns_date_time* ea = s->filterEndedAfter;
    if (sb != nullptr && sb->unixTime != -1 && sb->unixTime < job->start_time) return true;
    if (sa != nullptr && (sa->unixTime == -1 || sa->unixTime > job->start_time)) return true;
    if (done != nullptr) {
      if (eb != nullptr && eb->unixTime != -1 && eb->unixTime < done->finish_time) return true;
      if (ea != nullptr && ea->unixTime > done->finish_time) return true;
    } else if (ea != nullptr && ea->unixTime != -1) {
      return true;
    }
  }
  if (req->filterUserJobId != nullptr) {
    const char* mine = job_user_job_id(job);
    if (mine == nullptr || strcmp(mine, req->filterUserJobId) != 0) return true;
  }
  return req->filterStatusCode != nullptr && *req->filterStatusCode != status_code;
}

/* ---- entries ----------------------------------------------------------- */

extern "C" job_status2_def** status_list_alloc(const result_alloc* ra, int count) {
  if (count < 0) return nullptr;
  job_status2_def** list =
      static_cast<job_status2_def**>(alloc_zeroed(ra, sizeof(job_status2_def*) * (size_t)(count > 0 ? count : 1)));
  if (list == nullptr) return nullptr;
  for (int i = 0; i < count; i++) {
    job_status2_def* e = static_cast<job_status2_def*>(alloc_zeroed(ra, sizeof(job_status2_def)));
    job_status_def* def = e != nullptr ? static_cast<job_status_def*>(alloc_zeroed(ra, sizeof(job_status_def))) : nullptr;
    job_object* obj = def != nullptr ? static_cast<job_object*>(alloc_zeroed(ra, sizeof(job_object))) : nullptr;
    if (obj == nullptr) {
      ra->release(ra, def);
      ra->release(ra, e);
      status_list_free(ra, list, 0, i);
      ra->release(ra, list);
      return nullptr;
    }
    def->job = obj;
    e->jobStatus = def;
    list[i] = e;
  }
  return list;
}

extern "C" void status_list_free(const result_alloc* ra, job_status2_def** list, int from, int to) {
  if (list == nullptr) return;
  for (int i = from; i < to; i++) {
    job_status2_def* e = list[i];
    if (e == nullptr) continue;
    status_def_free(ra, e->jobStatus);
    ra->release(ra, e->stateFile);
    ra->release(ra, e->logFile);
    ra->release(ra, e->userName);
    for (int k = 0; e->metaData != nullptr && k < e->metaDataCount; k++) {
      if (e->metaData[k] == nullptr) continue;
      ra->release(ra, e->metaData[k]->varName);
      ra->release(ra, e->metaData[k]->varValue);
      ra->release(ra, e->metaData[k]);
    }
    ra->release(ra, e->metaData);
    ra->release(ra, e);
    list[i] = nullptr;
  }
}

extern "C" void status_defs_free(const result_alloc* ra, job_status_def** list, int count) {
  if (list == nullptr) return;
  for (int i = 0; i < count; i++) status_def_free(ra, list[i]);
  ra->release(ra, list);
}

extern "C" int status_fill_common(job_mgr* mgr, const result_alloc* ra, auth_user* user, uint32_t rid,
                                  job_status2_def* entry, const run_job* job, int status_code, const char* text,
                                  int stop_time, int has_state) {
  job_status_def* def = entry->jobStatus;
  job_id id;
  job_id_of(job, &id);
  char* id_text = job_id_format(security_of(mgr), user, &id);
  if (id_text == nullptr) {
    log_message("rid:%u; failed to convert job id to string", rid);
    return ZNS_ERR_GENERAL;
  }
  bool ok = set_copy(ra, &def->jobid, id_text);
  free(id_text);
  if (!ok || !set_copy(ra, &def->status, text)) return ZNS_ERR_NO_MEMORY;
  def->statusCode = status_code;
  def->job->objectType = (int)job->kind;
  def->timeStart = job->start_time;
  def->timeStop = stop_time;
  def->hasState = has_state;
  return set_copy(ra, &def->job->objectName, job->job_name != nullptr ? job->job_name : "") ? 0
                                                                                              : ZNS_ERR_NO_MEMORY;
}

extern "C" int status_fill_extras(job_mgr* mgr, const result_alloc* ra, auth_user* user, uint32_t rid,
                                  job_status2_def* entry, const run_job* job) {
  security_mgr* sec = security_of(mgr);
  /* The paths only for the owner and administrators */
  if (sec_check_access(sec, user, CMD_JOB_LOG, SEC_KIND_QUIET, nullptr, job->account_id, rid)) {
    if (job->log_file != nullptr && !set_copy(ra, &entry->logFile, job->log_file)) return ZNS_ERR_NO_MEMORY;
    if (job->state_file != nullptr && !set_copy(ra, &entry->stateFile, job->state_file)) return ZNS_ERR_NO_MEMORY;
  }
  if (sec != nullptr && entry->jobStatus->jobid != nullptr) {
    const char* name = jobid_account_part(entry->jobStatus->jobid);
    if (strcmp(name, "PUBLIC") != 0 && !set_copy(ra, &entry->userName, name)) return ZNS_ERR_NO_MEMORY;
  }
  if (job->metadata_count > 0) {
    entry->metaData =
        static_cast<var_value**>(alloc_zeroed(ra, sizeof(var_value*) * (size_t)job->metadata_count));
    if (entry->metaData == nullptr) return ZNS_ERR_NO_MEMORY;
    for (int32_t i = 0; i < job->metadata_count; i++) {
      const job_input& pair = job->metadata[i];
      var_value* v = static_cast<var_value*>(alloc_zeroed(ra, sizeof(var_value)));
      if (v == nullptr) return ZNS_ERR_NO_MEMORY;
      entry->metaData[entry->metaDataCount++] = v;
      if (!set_copy(ra, &v->varName, pair.name != nullptr ? pair.name : "")) return ZNS_ERR_NO_MEMORY;
      if (pair.value != nullptr && !set_copy(ra, &v->varValue, pair.value)) return ZNS_ERR_NO_MEMORY;
    }
  }
  return 0;
}

extern "C" int status_fill_running(job_mgr* mgr, const result_alloc* ra, auth_user* user, uint32_t rid,
                                   job_status2_def* entry, const run_job* job, bool plain) {
  int rc = status_fill_common(mgr, ra, user, rid, entry, job, 0, k_running_text, -1, job->state_file_flag);
  return rc != 0 || plain ? rc : status_fill_extras(mgr, ra, user, rid, entry, job);
}

extern "C" int status_fill_queued(job_mgr* mgr, const result_alloc* ra, auth_user* user, uint32_t rid,
                                  job_status2_def* entry, const run_job* job, bool plain) {
  int rc = status_fill_common(mgr, ra, user, rid, entry, job, -1, k_queued_text, -1, job->state_file_flag);
  return rc != 0 || plain ? rc : status_fill_extras(mgr, ra, user, rid, entry, job);
}

extern "C" int status_fill_done(job_mgr* mgr, const result_alloc* ra, auth_user* user, uint32_t rid,
                                job_status2_def* entry, const done_job* done, bool plain) {
  int code = 0;
  const char* text = job_state_text((int)done->final_state, &code);
  int rc = status_fill_common(mgr, ra, user, rid, entry, done->job, code, text, done->finish_time,
                              done->job->state_file != nullptr ? 1 : 0);
  return rc != 0 || plain ? rc : status_fill_extras(mgr, ra, user, rid, entry, done->job);
}

/* ---- the two forms ----------------------------------------------------- */

namespace {

/* The jobs a caller may see in status answers: every job for an
** administrator (and for everybody while security is off); for anyone else
** the jobs of each kind whose list permission the caller holds (List Batch
** Jobs, List Profile Jobs) and the caller's own. Decided once a request,
** before the bjl is taken, except for the owner test of each job. */
struct job_view {
  security_mgr* sec;
  auth_user* user;
  uint32_t rid;
  bool all, batch, profile;
  job_view(security_mgr* s, auth_user* u, uint32_t r) : sec(s), user(u), rid(r) {
    all = sec_check_access(sec, user, CMD_JOB_LOG, SEC_KIND_QUIET, nullptr, nullptr, rid) != 0;
    batch = all || sec_check_access(sec, user, CMD_LIST_OBJECTS, OBJ_TOLVERN, nullptr, nullptr, rid) != 0;
    profile = all || sec_check_access(sec, user, CMD_LIST_OBJECTS, OBJ_REPOSOBJECT, nullptr, nullptr, rid) != 0;
  }
  bool sees(const run_job* job) const {
    if (job->kind == OBJ_REPOSOBJECT ? profile : batch) return true;
    return sec_check_access(sec, user, CMD_JOB_LOG, SEC_KIND_QUIET, nullptr, job->account_id, rid) != 0;
  }
};

}  // namespace

extern "C" int job_status_one(job_mgr* mgr, const result_alloc* ra, auth_user* user, uint32_t rid,
                              const job_status2_request* req, const char* id_text, bool by_user, bool plain,
                              job_status2_response* resp) {
  (void)req;
  job_status2_def** list = status_list_alloc(ra, 1);
  if (list == nullptr) return fill_failed(rid, ZNS_ERR_NO_MEMORY);
  job_status2_def* entry = list[0];
  auto fail = [&](int rc) {
    status_list_free(ra, list, 0, 1);
    ra->release(ra, list);
    return rc;
  };
  job_id* id = nullptr;
  if (!by_user) {
    if (!set_copy(ra, &entry->jobStatus->jobid, id_text)) return fail(fill_failed(rid, ZNS_ERR_NO_MEMORY));
    id = job_id_parse(security_of(mgr), user, id_text);
    if (id == nullptr) {
      log_message("rid:%u; failed to convert req job ID: %s", rid, id_text);
      return fail(ZNS_ERR_NO_MEMORY);
    }
  }
  std::unique_ptr<job_id, decltype(&free)> id_guard(id, &free);
  /* A job the caller may not see is not found */
  const job_view view(security_of(mgr), user, rid);
  auto hidden = [&](const run_job* job) {
    if (view.sees(job)) return false;
    log_message("rid:%u; the caller may not see job %s", rid, id_text);
    return true;
  };
  int rc;
  job_ref ref;
  bjl_hold hold(mgr->bjl, VQ_LOCK_SHARED);
  run_job* running = by_user ? running_find_by_user_id(mgr, id_text) : running_find_by_id(mgr, id);
  done_job* done = nullptr;
  queued_job* q = nullptr;
  if (running == nullptr) done = by_user ? done_find_by_user_id(mgr, id_text, nullptr) : done_find_by_id(mgr, id, nullptr);
  if (running == nullptr && done == nullptr) q = by_user ? queued_find_by_user_id(mgr, id_text) : queued_find_by_id(mgr, id);
  const run_job* found = running != nullptr ? running : done != nullptr ? done->job : q != nullptr ? q->job : nullptr;
  if (found != nullptr && hidden(found)) {
    running = nullptr;
    done = nullptr;
    q = nullptr;
  }
  if (running != nullptr) {
    if (job_state_get(running) == -1) {
      /* being started: not found at all */
      hold.release();
      log_message("rid:%u; failed to find job with ID: %s", rid, id_text);
      return fail(ZNS_ERR_NO_JOB);
    }
    ref.take(running);
    hold.release();
    log_message("rid:%u; request for status of running job: %s; ID: %s", rid, running->job_name, id_text);
    rc = status_fill_running(mgr, ra, user, rid, entry, running, plain);
  } else if (done != nullptr) {
    ref.take(done->job);
    hold.release();
    log_message("rid:%u; request for status of finished job: %s; ID: %s", rid, done->job->job_name, id_text);
    rc = status_fill_done(mgr, ra, user, rid, entry, done, plain);
  } else if (q != nullptr) {
    /* A queued job is filled while the lock keeps it queued */
    log_message("rid:%u; request for status of queued job: %s; ID: %s", rid, q->job->job_name, id_text);
    rc = status_fill_queued(mgr, ra, user, rid, entry, q->job, plain);
    hold.release();
  } else {
    hold.release();
    log_message("rid:%u; failed to find job with ID: %s", rid, id_text);
    return fail(ZNS_ERR_NO_JOB);
  }
  ref.reset();
  if (rc != 0) return fail(fill_failed(rid, rc));
  resp->status = list;
  resp->statusCount = 1;
  return 0;
}

bool job_wait_started(job_mgr* mgr, auth_user* user, const char* id_text, int timeout_ms) {
  std::unique_ptr<job_id, decltype(&free)> id(job_id_parse(security_of(mgr), user, id_text), &free);
  if (id == nullptr) return true;
  struct timespec step = {0, 10 * 1000 * 1000};
  for (int waited = 0;; waited += 10) {
    {
      bjl_hold hold(mgr->bjl, VQ_LOCK_SHARED);
      run_job* running = running_find_by_id(mgr, id.get());
      if (running == nullptr || job_state_get(running) != -1) return true;
    }
    if (waited >= timeout_ms) return false;
    nanosleep(&step, nullptr);
  }
}

extern "C" int job_status_all(job_mgr* mgr, const result_alloc* ra, auth_user* user, uint32_t rid,
                              const job_status2_request* req, bool plain, job_status2_response* resp) {
  const job_status_request* s = req->statusRequest;
  int skip = s != nullptr && s->startIdx != nullptr ? *s->startIdx : 0;
  int max = s != nullptr && s->numItems != nullptr ? *s->numItems : 0;
  int64_t total = 0;
  {
    bjl_hold hold(mgr->bjl, VQ_LOCK_SHARED);
    total = mgr->running_count + (mgr->queued_count > 0 ? mgr->queued_count : 0);
    for (done_job* d = mgr->done_head; d != nullptr; d = d->next) total++;
  }
  log_message("rid:%u; get all statuses (%d total; startIdx %d, maxCount %d)", rid, (int)total, skip, max);
  if (total == 0) return 0;
  /* Never more entries than there are jobs, whatever numItems asks */
  int capacity = max >= 1 && max < total ? max : (int)(total < INT_MAX ? total : INT_MAX);
  job_status2_def** list = status_list_alloc(ra, capacity);
  if (list == nullptr) return fill_failed(rid, ZNS_ERR_NO_MEMORY);
  log_filters(rid, req);
  const job_view view(security_of(mgr), user, rid);
  int filled = 0;
  int rc = 0;
  /* true when the passing job is reported, false when paging skips it */
  auto report = [&]() {
    if (skip <= 0) return true;
    skip--;
    return false;
  };
  {
    bjl_hold hold(mgr->bjl, VQ_LOCK_SHARED);
    if (s == nullptr || s->filterEndedBefore == nullptr) {
      for (int32_t i = 0; i < mgr->running_count && filled < capacity && rc == 0; i++) {
        run_job* job = mgr->running[i];
        if (job_state_get(job) == -1 || status_filter_reject(req, job, nullptr, 0) || !view.sees(job) || !report())
          continue;
        rc = status_fill_running(mgr, ra, user, rid, list[filled], job, plain);
        if (rc == 0) filled++;
      }
      for (queued_job* q = mgr->queue_head; q != nullptr && filled < capacity && rc == 0; q = q->next) {
        if (status_filter_reject(req, q->job, nullptr, -1) || !view.sees(q->job) || !report()) continue;
        rc = status_fill_queued(mgr, ra, user, rid, list[filled], q->job, plain);
        if (rc == 0) filled++;
      }
    }
    if (s == nullptr || s->filterEndedAfter == nullptr || s->filterEndedAfter->unixTime != -1) {
      for (done_job* d = mgr->done_head; d != nullptr && filled < capacity && rc == 0; d = d->next) {
        int code = 0;
        job_state_text((int)d->final_state, &code);
        if (status_filter_reject(req, d->job, d, code) || !view.sees(d->job) || !report()) continue;
        rc = status_fill_done(mgr, ra, user, rid, list[filled], d, plain);
        if (rc == 0) filled++;
      }
    }
  }
  if (rc != 0) {
    status_list_free(ra, list, 0, capacity);
    ra->release(ra, list);
    return fill_failed(rid, rc);
  }
  log_message("rid:%u; response contains %d items", rid, filled);
  status_list_free(ra, list, filled, capacity);
  if (filled == 0) {
    ra->release(ra, list);
    return 0;
  }
  resp->status = list;
  resp->statusCount = filled;
  return 0;
}

extern "C" int job_get_status2(job_mgr* mgr, const result_alloc* ra, auth_user* user, uint32_t rid,
                               job_status2_request* req, job_status2_response* resp) {
  resp->status = nullptr;
  resp->statusCount = 0;
  job_status2_request none{};
  if (req == nullptr) req = &none; /* every member is optional */
  bool plain = false;
  if (req->userJobId == JOB_STATUS_PLAIN_MARKER) {
    plain = true;
    req->userJobId = nullptr;
  }
  int rc = status_req_check(req);
  if (rc != 0) return rc;
  if (req->userJobId != nullptr)
    return job_status_one(mgr, ra, user, rid, req, req->userJobId, true, plain, resp);
  if (req->statusRequest != nullptr && req->statusRequest->jobId != nullptr)
    return job_status_one(mgr, ra, user, rid, req, req->statusRequest->jobId, false, plain, resp);
  return job_status_all(mgr, ra, user, rid, req, plain, resp);
}

extern "C" int job_get_status(job_mgr* mgr, const result_alloc* ra, auth_user* user, uint32_t rid,
                              job_status_request* req, job_status_response* resp) {
  resp->status = nullptr;
  resp->statusCount = 0;
  job_status2_request wrap{};
  wrap.statusRequest = req;
  int rc = status_req_check(&wrap);
  if (rc != 0) return rc;
  job_status2_response full{};
  rc = req != nullptr && req->jobId != nullptr
           ? job_status_one(mgr, ra, user, rid, &wrap, req->jobId, false, true, &full)
           : job_status_all(mgr, ra, user, rid, &wrap, true, &full);
  if (rc != 0 || full.statusCount == 0) return rc;
  job_status_def** plain = static_cast<job_status_def**>(alloc_zeroed(ra, sizeof(job_status_def*) * (size_t)full.statusCount));
  if (plain == nullptr) {
    status_list_free(ra, full.status, 0, full.statusCount);
    ra->release(ra, full.status);
    return fill_failed(rid, ZNS_ERR_NO_MEMORY);
  }
  for (int i = 0; i < full.statusCount; i++) {
    plain[i] = full.status[i]->jobStatus;
    full.status[i]->jobStatus = nullptr;
  }
  status_list_free(ra, full.status, 0, full.statusCount);
  ra->release(ra, full.status);
  resp->status = plain;
  resp->statusCount = full.statusCount;
  return 0;
}
