/*
** Job status, job log chunks and the removal of finished jobs (job_query.h),
** over the job manager's collections under its bjl; a job used outside the
** lock has its reference count raised. Tested through the wire-protocol
** classes in wlp_classes_test.cc.
*/
#include "job_query.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "accounts.h"
#include "sec_hold.h"

namespace {

}  // namespace

static void status_defs_free_entries(const result_alloc* ra, job_status_response* resp);

namespace {

int32_t state_of(run_job* job) { return __atomic_load_n(&job->state, __ATOMIC_SEQ_CST); }

security_mgr* sec_of(job_mgr* mgr) { return mgr->core != nullptr ? mgr->core->security : nullptr; }

/* The parsed job id of a request whose caller may do command on that
** job (its owner or an administrator): 0 with *out (free it), -1 or -18. */
int owned_job_id(job_mgr* mgr, auth_user* user, uint32_t rid, const char* text, int command, job_id** out) {
  *out = nullptr;
  log_message("rid:%u; looking for jobID: %s", rid, text);
  job_id* id = job_id_parse(sec_of(mgr), user, text);
  if (id == nullptr) {
    log_message("rid:%u; failed to convert string jobID to struct", rid);
    return -1;
  }
  if (!sec_check_access(sec_of(mgr), user, command, SEC_KIND_NONE, nullptr, id->account_id, rid)) {
    log_message("rid:%u; authorization denied (not owner)", rid);
    free(id);
    return -18;
  }
  *out = id;
  return 0;
}

/* A filled entry, or null when out of memory. */
job_status_def* status_entry(job_mgr* mgr, const result_alloc* ra, auth_user* user, run_job* job,
                             const char* text, int code, int stop, int has_state) {
  job_id id{job->server_start, job->rid, {0}};
  snprintf(id.account_id, sizeof id.account_id, "%s", job->account_id);
  char* id_text = job_id_format(sec_of(mgr), user, &id);
  job_status_def* d = static_cast<job_status_def*>(ra->allocate(ra, sizeof(job_status_def)));
  if (d == nullptr) {
    free(id_text);
    return nullptr;
  }
  memset(d, 0, sizeof *d);
  d->jobid = id_text != nullptr ? ra->duplicate(ra, id_text) : nullptr;
  free(id_text);
  d->objectName = ra->duplicate(ra, job->job_name != nullptr ? job->job_name : "");
  d->status = ra->duplicate(ra, text);
  d->objectType = (int)job->kind;
  d->statusCode = code;
  d->timeStart = job->start_time;
  d->timeStop = stop;
  d->hasState = has_state;
  if (d->jobid == nullptr || d->objectName == nullptr || d->status == nullptr) {
    job_status_response one{1, &d};
    status_defs_free_entries(ra, &one);
    return nullptr;
  }
  return d;
}

job_status_def* done_entry(job_mgr* mgr, const result_alloc* ra, auth_user* user, done_job* d) {
  int code = 0;
  const char* text = job_state_text((int)d->final_state, &code);
  return status_entry(mgr, ra, user, d->job, text, code, d->finish_time, d->job->state_file != nullptr ? 1 : 0);
}

}  // namespace

/* Releases the entries of a status list (not the array). */
static void status_defs_free_entries(const result_alloc* ra, job_status_response* resp) {
  for (int i = 0; i < resp->count; i++) {
    job_status_def* d = resp->status[i];
    if (d == nullptr) continue;
    ra->release(ra, d->jobid);
    ra->release(ra, d->objectName);
    ra->release(ra, d->status);
    ra->release(ra, d);
  }
}

extern "C" void status_defs_free(const result_alloc* ra, job_status_response* resp) {
  if (resp == nullptr) return;
  status_defs_free_entries(ra, resp);
  ra->release(ra, resp->status);
  resp->status = nullptr;
  resp->count = 0;
}

extern "C" int job_get_status(job_mgr* mgr, const result_alloc* ra, auth_user* user, uint32_t rid,
                              const job_status_request* req, job_status_response* resp) {
  resp->count = 0;
  resp->status = nullptr;
  if (req == nullptr) return -1;
  std::vector<job_status_def*> found;
  bool failed = false;
  auto add = [&](job_status_def* d) {
    if (d == nullptr) failed = true;
    else found.push_back(d);
  };
  if (req->jobId != nullptr && req->jobId[0] != '\0') {
    job_id* id = job_id_parse(sec_of(mgr), user, req->jobId);
    if (id == nullptr) {
      log_message("rid:%u; failed to convert req job ID: %s", rid, req->jobId);
      return -2;
    }
    std::unique_ptr<job_id, decltype(&free)> id_guard(id, &free);
    sec_hold hold(mgr->bjl, VQ_LOCK_SHARED);
    run_job* job = running_find_by_id(mgr, id);
    if (job != nullptr && state_of(job) == -1) job = nullptr;
    done_job* done = job == nullptr ? done_find_by_id(mgr, id, nullptr) : nullptr;
    queued_job* queued = job == nullptr && done == nullptr ? queued_find_by_id(mgr, id) : nullptr;
    if (job != nullptr) {
      log_message("rid:%u; request for status of running job: %s; ID: %s", rid, job->job_name, req->jobId);
      add(status_entry(mgr, ra, user, job, "job is running", 0, -1, job->state_file_flag));
    } else if (done != nullptr) {
      log_message("rid:%u; request for status of finished job: %s; ID: %s", rid, done->job->job_name, req->jobId);
      add(done_entry(mgr, ra, user, done));
    } else if (queued != nullptr) {
      log_message("rid:%u; request for status of queued job: %s; ID: %s", rid, queued->job->job_name, req->jobId);
      add(status_entry(mgr, ra, user, queued->job, "job is enqueued", -1, -1, queued->job->state_file_flag));
    } else {
      log_message("rid:%u; failed to find job with ID: %s", rid, req->jobId);
      return -16;
    }
  } else {
    sec_hold hold(mgr->bjl, VQ_LOCK_SHARED);
    for (int i = 0; i < mgr->running_count; i++) {
      run_job* job = mgr->running[i];
      if (job != nullptr && state_of(job) != -1)
        add(status_entry(mgr, ra, user, job, "job is running", 0, -1, job->state_file_flag));
    }
    for (queued_job* q = mgr->queue_head; q != nullptr; q = q->next)
      add(status_entry(mgr, ra, user, q->job, "job is enqueued", -1, -1, q->job->state_file_flag));
    for (done_job* d = mgr->done_head; d != nullptr; d = d->next) add(done_entry(mgr, ra, user, d));
    log_message("rid:%u; response contains %d items", rid, (int)found.size());
  }
  if (!failed && !found.empty()) {
    resp->status = static_cast<job_status_def**>(ra->allocate(ra, found.size() * sizeof(job_status_def*)));
    failed = resp->status == nullptr;
  }
  resp->count = (int)found.size();
  if (!failed) {
    for (size_t i = 0; i < found.size(); i++) resp->status[i] = found[i];
    return 0;
  }
  log_message("rid:%u; failed to allocate memory", rid);
  ra->release(ra, resp->status);
  resp->status = found.data();
  status_defs_free_entries(ra, resp);
  resp->status = nullptr;
  resp->count = 0;
  return -2;
}

extern "C" int job_get_file(job_mgr* mgr, const result_alloc* ra, auth_user* user, uint32_t rid,
                            const job_log_request* req, job_log_response* resp) {
  memset(resp, 0, sizeof *resp);
  if (req == nullptr) {
    log_message("rid:%u; NULL request struct", rid);
    return -1;
  }
  if (req->jobId == nullptr || req->jobId[0] == '\0') {
    log_message("rid:%u; no jobID", rid);
    return -20;
  }
  if (req->getStats != 0 && req->getStats != 1) {
    log_message("rid:%u; invalid getStats value %d", rid, req->getStats);
    return -20;
  }
  if (req->chunkIdx < 0) {
    log_message("rid:%u; invalid requested chunk ID %d", rid, req->chunkIdx);
    return -20;
  }
  job_id* id = nullptr;
  int checked = owned_job_id(mgr, user, rid, req->jobId, CMD_JOB_LOG, &id);
  if (checked != 0) return checked;
  std::unique_ptr<job_id, decltype(&free)> id_guard(id, &free);
  run_job* job = nullptr;
  bool running = false;
  {
    sec_hold hold(mgr->bjl, VQ_LOCK_SHARED);
    job = running_find_by_id(mgr, id);
    if (job != nullptr && state_of(job) == -1) job = nullptr;
    running = job != nullptr;
    if (job == nullptr) {
      done_job* d = done_find_by_id(mgr, id, nullptr);
      if (d != nullptr) job = d->job;
    }
    if (job != nullptr) job_ref_take(job);
  }
  if (job == nullptr) {
    log_message("rid:%u; failed to find a running/done job", rid);
    return -16;
  }
  std::string path;
  int rc = 0;
  if (req->getStats == 1) {
    if (running) {
      log_message("rid:%u; cannot get job-generated file for running job", rid);
      rc = -16;
    } else if (!job->state_file_flag) {
      log_message("rid:%u; no state file for this job", rid);
      rc = -23;
    } else if (job->state_file == nullptr) {
      log_message("rid:%u; NULL saved state file path", rid);
      rc = -1;
    } else {
      path = job->state_file;
    }
  } else {
    path = job->log_file != nullptr ? job->log_file : "";
  }
  if (rc == 0) {
    resp->fileName = ra->duplicate(ra, path.c_str());
    if (resp->fileName == nullptr) {
      log_message("rid:%u; failed to strdup file name", rid);
      rc = -2;
    }
  }
  job_ref_drop(job);
  if (rc != 0) return rc;
  /* The chunk. */
  long long chunk = 2LL * (mgr->core != nullptr ? mgr->core->log_chunk_size : 0x80000);
  FILE* f = fopen(path.c_str(), "rb");
  unsigned char* data = nullptr;
  size_t got = 0;
  if (f == nullptr) {
    log_message("rid:%u; failed to open file: %s; rc: %d", rid, path.c_str(), -1);
    rc = -1;
  } else if (fseeko(f, (off_t)(chunk * req->chunkIdx), SEEK_SET) != 0) {
    log_message("rid:%u; failed to seek to %llu in file: %s", rid, (unsigned long long)(chunk * req->chunkIdx), path.c_str());
    rc = -1;
  } else if ((data = static_cast<unsigned char*>(ra->allocate(ra, (size_t)chunk))) == nullptr) {
    log_message("rid:%u; failed to alloc mem for file chunk", rid);
    rc = -1;
  } else {
    got = fread(data, 1, (size_t)chunk, f);
    if (ferror(f)) {
      log_message("rid:%u; failed to read byte %llu in file %s", rid, (unsigned long long)(chunk * req->chunkIdx), path.c_str());
      ra->release(ra, data);
      data = nullptr;
      rc = -1;
    }
  }
  if (f != nullptr) fclose(f);
  if (rc != 0) {
    ra->release(ra, resp->fileName);
    resp->fileName = nullptr;
    return rc;
  }
  resp->data = data;
  resp->size = (int)got;
  if ((long long)got == chunk) {
    resp->nextchunkIdx = req->chunkIdx + 1;
  } else {
    log_message("rid:%u; returning last chunk of the file", rid);
    resp->nextchunkIdx = -1;
  }
  log_message("rid:%u; %s, sent chunk %d from file: %s", rid, running ? "job's running" : "job's finished",
              req->chunkIdx, path.c_str());
  return 0;
}

extern "C" int job_delete_log(job_mgr* mgr, const result_alloc* ra, auth_user* user, uint32_t rid,
                              const delete_job_log_request* req, char** status) {
  if (status != nullptr) *status = nullptr;
  if (req == nullptr) {
    log_message("NULL request struct");
    return -1;
  }
  if (req->jobId == nullptr || req->jobId[0] == '\0') {
    log_message("NULL job ID");
    return -20;
  }
  job_id* id = nullptr;
  int checked = owned_job_id(mgr, user, rid, req->jobId, CMD_DELETE_JOB_LOG, &id);
  if (checked != 0) return checked;
  std::unique_ptr<job_id, decltype(&free)> id_guard(id, &free);
  done_job* entry = nullptr;
  for (;;) {
    vqLockGet(mgr->bjl, VQ_LOCK_EXCLUSIVE, 1);
    done_job* prev = nullptr;
    entry = done_find_by_id(mgr, id, &prev);
    if (entry == nullptr) {
      vqLockRelease(mgr->bjl);
      log_message("rid:%u; failed to find a finished job", rid);
      return -22;
    }
    if (__atomic_load_n(&entry->job->refs, __ATOMIC_SEQ_CST) <= 0) {
      if (prev != nullptr) prev->next = entry->next;
      else mgr->done_head = entry->next;
      if (mgr->done_tail == entry) mgr->done_tail = prev;
      entry->next = nullptr;
      vqLockRelease(mgr->bjl);
      break;
    }
    vqLockRelease(mgr->bjl);
    usleep(100 * 1000);
  }
  job_delete_traces(mgr, entry, rid);
  if (status != nullptr) *status = ra->duplicate(ra, "success");
  return 0;
}
