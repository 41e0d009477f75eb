/*
** Job submission: the batch and profile run back ends. The request is
** checked, the run_job gets its log file and job id, its job process the
** options every server job needs, and the job is then started, queued or
** refused for want of a slot. The bjl is taken only for that placement.
**
** Bounds. An input whose name and value do not fit in a line of the job
** process's channel (JOB_INPUT_MAX) is refused before anything is made,
** so that it never breaks a runner; the queue holds at most
** ZMSERVER/JOBS_QUEUE_MAX_NUM jobs and ZMSERVER/JOBS_QUEUE_MAX_BYTES bytes
** of their records and inputs (the queued bytes of the job manager), and a
** job past either is refused (-30, an HTTP 503). Tested by
** jobsubmit_test.cc and, against the real program, job_bounds_test.py.
*/
#include "jobsubmit.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <apr_thread_mutex.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "accounts.h"
#include "childchan.h"
#include "job_history.h"
#include "names.h"
#include "repoadmin.h"
#include "zns_path.h"

namespace {

const size_t k_name_max = 4096;
const char k_profile_exec[] = "ProfileExec.vjf";

bool is_metadata(const char* name) { return name != nullptr && strstr(name, JOB_META_MARK) != nullptr; }

/* Checks the job name and the input entries common to both requests. */
int check_name_and_inputs(const char* name, int count, var_value* const* items) {
  if (name == nullptr || name[0] == '\0') {
    log_message("no job name given");
    return ZNS_ERR_BAD_REQUEST;
  }
  if (strnlen(name, k_name_max) >= k_name_max) {
    log_message("job name too long");
    return ZNS_ERR_BAD_REQUEST;
  }
  for (int i = 0; i < count; i++) {
    if (items == nullptr || items[i] == nullptr) {
      log_message("NULL varValue[%d]", i);
      return ZNS_ERR_BAD_REQUEST;
    }
    if (items[i]->varName == nullptr) {
      log_message("NULL varValue[%d]->varName", i);
      return ZNS_ERR_BAD_REQUEST;
    }
  }
  return 0;
}

}  // namespace

extern "C" size_t job_input_channel_size(const char* name, const char* value) {
  size_t raw = strlen(name) + strlen(value);
  /* the channel's form is never shorter than the text itself */
  if (raw > (size_t)JOB_INPUT_MAX) return raw;
  std::string channel;
  vq_json_append_string(&channel, name);
  vq_json_append_string(&channel, value);
  return channel.size();
}

namespace {

/* Whether every input that reaches the job fits in a line of the job
** process's channel (JOB_INPUT_MAX): 0, or -31 after logging the first
** that does not. Metadata stays in the server when metadata_stays. */
int check_input_sizes(int count, var_value* const* items, bool metadata_stays, uint32_t rid) {
  for (int i = 0; i < count; i++) {
    const char* name = items[i]->varName;
    const char* value = items[i]->varValue != nullptr ? items[i]->varValue : "";
    if (metadata_stays && is_metadata(name)) continue;
    size_t size = job_input_channel_size(name, value);
    if (size > (size_t)JOB_INPUT_MAX) {
      log_message("rid:%u; input '%s' takes %zu bytes on the job process's channel, more than the %d it holds",
                  rid, name, size, (int)JOB_INPUT_MAX);
      return ZNS_ERR_INPUT_TOO_LONG;
    }
  }
  return 0;
}

/* What a queued job holds in memory: its records, texts and inputs. */
uint64_t queued_bytes_of(const run_job* job, const job_input_list* inputs) {
  auto len = [](const char* text) { return text != nullptr ? (uint64_t)strlen(text) + 1 : 0; };
  uint64_t bytes = sizeof(queued_job) + sizeof(run_job) + len(job->log_file) + len(job->job_name) +
                   len(job->job_file);
  for (int32_t i = 0; i < job->metadata_count; i++)
    bytes += sizeof(job_input) + len(job->metadata[i].name) + len(job->metadata[i].value);
  for (int i = 0; inputs != nullptr && i < inputs->count; i++)
    bytes += sizeof(job_input) + len(inputs->items[i].name) + len(inputs->items[i].value);
  return bytes;
}

/* The inputs that reach the job: every entry except the metadata, borrowed
** from the request. */
struct input_view {
  std::vector<job_input> items;
  job_input_list list{0, nullptr};
  input_view(int count, var_value* const* entries) {
    for (int i = 0; i < count; i++)
      if (entries[i] != nullptr && !is_metadata(entries[i]->varName))
        items.push_back({entries[i]->varName, entries[i]->varValue});
    list.count = (int)items.size();
    list.items = items.empty() ? nullptr : items.data();
  }
};

/* Frees a job that never got placed; its temporary job file and the log
** file made for it go too. */
void drop_job(run_job* job, char* id_text) {
  if (job->temp_job_file && job->job_file != nullptr) unlink(job->job_file);
  if (job->log_file != nullptr) unlink(job->log_file);
  run_job_free(job);
  free(id_text);
}

/* Records an accepted job in the history before its answer goes out; a job
** that cannot be recorded is refused. */
int job_record(job_mgr* mgr, run_job* job, uint32_t rid) {
  if (history_accept(mgr, job) == 0) return 0;
  log_message("rid:%u; failed to record the job in the job run history", rid);
  return ZNS_ERR_GENERAL;
}

/* Takes the row of a job that was recorded and then refused. */
void job_unrecord(job_mgr* mgr, run_job* job, uint32_t rid) {
  done_job transient{};
  transient.job = job;
  history_delete(mgr, &transient, rid);
}

/* Both back ends' first steps: a new run_job with its log file, ids and
** times, and its job id text. 0 or -2 (nothing is left). */
int job_new(zns_core* core, auth_user* user, uint32_t rid, const char* name, const char* kind_word,
            uint32_t kind, run_job** out, char** id_text) {
  run_job* job = static_cast<run_job*>(calloc(1, sizeof(run_job)));
  if (job == nullptr) {
    log_message("rid:%u; failed to allocate new run job struct", rid);
    return ZNS_ERR_NO_MEMORY;
  }
  job->user_job_id_index = -1;
  job->job_name = strdup(name);
  if (job->job_name == nullptr) {
    log_message("rid:%u; failed to strdup new running job name", rid);
    free(job);
    return ZNS_ERR_NO_MEMORY;
  }
  job->rid = job_rid_next(&core->jobs, rid);
  if (job->rid != rid) log_message("rid:%u; the new job takes the number %u", rid, job->rid);
  job->log_file = create_log_fname(core->job_logs_dir, (uint32_t)time(nullptr), job->rid, kind_word, name);
  if (job->log_file == nullptr || create_log_file(&job->log_file, rid) != 0) {
    log_message("rid:%u; failed to create log file", rid);
    drop_job(job, nullptr);
    return ZNS_ERR_NO_MEMORY;
  }
  log_message("rid:%u; job's log file: %s", rid, job->log_file);
  job->state = -1;
  job->server_start = core->start_time;
  sec_user_id(core->security, user, job->account_id);
  job->kind = kind;
  job->start_time = (int32_t)time(nullptr);
  job_id id{job->server_start, job->rid, {0}};
  memcpy(id.account_id, job->account_id, sizeof id.account_id);
  *id_text = job_id_format(core->security, user, &id);
  if (*id_text == nullptr) {
    log_message("rid:%u; failed to allocate job ID string", rid);
    drop_job(job, nullptr);
    return ZNS_ERR_NO_MEMORY;
  }
  *out = job;
  return 0;
}

/* The batch back end's job process with its pool and
** configuration options; false after logging the failure. */
bool proc_prepare(zns_core* core, run_job* job, auth_user* user, uint32_t rid) {
  job->proc = jp_create(sec_user_subject(core->security, user));
  if (job->proc == nullptr || !jp_init(job->proc)) {
    log_message("rid:%u; failed to init job_proc: %s", rid,
                job->proc != nullptr ? jp_last_error(job->proc) : "out of memory");
    return false;
  }
  struct {
    int kind; /* 0 pool option, 1 configuration value */
    const char* name;
    const char* value;
    const char* failure;
  } options[] = {
      {0, "PUDDLE", "FLOWRUNJOB", "rid:%u; failed to set puddle config val: %s"},
      {0, "POOLING/LOG", job->log_file, "rid:%u; failed to set log file config val: %s"},
      {0, "LOG_THRESHOLD", "info", "rid:%u; failed to set log threshold config val: %s"},
      {1, "REPOSITORY", core->default_repos, "rid:%u; failed to set repository name config val: %s"},
  };
  for (const auto& o : options) {
    int ok = o.kind == 0 ? jp_set_pool_option(job->proc, o.name, o.value) : jp_set_config(job->proc, o.name, o.value);
    if (!ok) {
      log_message(o.failure, rid, jp_last_error(job->proc));
      return false;
    }
  }
  /* the job log's bound: the runner's own is the default, so it is told
  ** only another (no bound, below 0 here, is 0 there) */
  int64_t log_max = core->job_log_max_size;
  std::string text = std::to_string(log_max > 0 ? log_max : 0);
  if (log_max != 0 && log_max != JOB_LOG_MAX_SIZE_DEFAULT &&
      !jp_set_pool_option(job->proc, "LOG_MAX_SIZE", text.c_str())) {
    log_message("rid:%u; failed to set log size config val: %s", rid, jp_last_error(job->proc));
    return false;
  }
  return true;
}

/* The run options that name the job and its log. */
bool proc_set_ids(run_job* job, const char* id_text, uint32_t rid) {
  if (!jp_set_run_option(job->proc, "VQINTL_ZNS_JOBID", id_text)) {
    log_message("rid:%u; failed to set jobID option: %s", rid, jp_last_error(job->proc));
    return false;
  }
  if (!jp_set_run_option(job->proc, "VQINTL_ZNS_JOBLOG", job->log_file)) {
    log_message("rid:%u; failed to set job's log file option: %s", rid, jp_last_error(job->proc));
    return false;
  }
  return true;
}

/* The name of a job's log in the store of log files (the job logs
** directory), where GetObjFile finds it; the server's own path stays in. */
const char* log_store_name(const zns_core* core, const char* log_file) {
  size_t n = strlen(core->job_logs_dir);
  if (n > 0 && strncmp(log_file, core->job_logs_dir, n) == 0) return log_file + n;
  const char* slash = strrchr(log_file, '/');
  return slash != nullptr ? slash + 1 : log_file;
}

/* The answer's copies; a failed copy is only logged. */
void response_fill(const zns_core* core, const result_alloc* ra, run_job_response* resp, const run_job* job,
                   const char* id_text) {
  resp->logFile = ra->duplicate(ra, log_store_name(core, job->log_file));
  if (resp->logFile == nullptr) log_message("rid:%u; failed to malloc logFile string in response", job->rid);
  resp->jobId = ra->duplicate(ra, id_text);
  if (resp->jobId == nullptr)
    log_message("rid:%u; failed to malloc new running jobID string; the job will still run but the client "
                "might not see it",
                job->rid);
}

/* Frees a profile job that failed and deletes its prepared log file. */
void profile_drop(run_job* job, char* id_text, uint32_t rid) {
  std::string log = job->log_file != nullptr ? job->log_file : "";
  run_job_free(job);
  free(id_text);
  if (log.empty()) return;
  int err = 0;
  for (int i = 0; i < 10; i++) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (unlink(log.c_str()) == 0 || errno == ENOENT) return;
    err = errno;
  }
  log_message("rid:%u; error %d deleting log file", rid, err);
}

/* Looks the profile job up in the default repository: 0 with its id, or
** -6 or -10. The repository lock is held by the caller. */
int profile_item_find(const char* name, uint32_t rid, int* item_id) {
  ra_repos* repos = get_default_repos_handle(rid);
  if (repos == nullptr) return ZNS_ERR_REPOSITORY;
  char err[512] = "";
  int rc = ra_profile_job_find(repos, name, item_id, err, sizeof err);
  ra_repos_release(repos);
  if (rc == 1) {
    log_message("rid:%u; profile job does not exist in repos", rid);
    return ZNS_ERR_JOB_NOT_FOUND;
  }
  if (rc != 0) {
    log_message("rid:%u; failed to get repos folder item info: %s", rid, err);
    return ZNS_ERR_REPOSITORY;
  }
  return 0;
}

}  // namespace

extern "C" int batch_req_check(const run_tolvern_job_request* req, int* xml_index) {
  if (xml_index != nullptr) *xml_index = -1;
  if (req == nullptr) {
    log_message("NULL request struct");
    return ZNS_ERR_GENERAL;
  }
  int rc = check_name_and_inputs(req->job, req->varValueCount, req->varValue);
  if (rc != 0) return rc;
  int found = -1;
  for (int i = 0; i < req->varValueCount; i++) {
    const var_value* v = req->varValue[i];
    bool xml = strcmp(v->varName, JOB_META_TEMPJOB_XML) == 0;
    if (xml || strcmp(v->varName, JOB_META_USER_JOBRUN_ID) == 0) {
      if (v->varValue == nullptr || v->varValue[0] == '\0') {
        log_message("no value for %s", v->varName);
        return ZNS_ERR_BAD_REQUEST;
      }
    }
    if (xml) {
      if (found >= 0) {
        log_message("multiple keys %s", v->varName);
        return ZNS_ERR_BAD_REQUEST;
      }
      found = i;
    }
  }
  if (xml_index != nullptr) *xml_index = found;
  return 0;
}

extern "C" int profile_req_check(const run_profile_job_request* req) {
  if (req == nullptr) {
    log_message("NULL request struct");
    return ZNS_ERR_GENERAL;
  }
  return check_name_and_inputs(req->jobName, req->varValueCount, req->varValue);
}

extern "C" int run_job_metadata(const run_tolvern_job_request* req, int xml_index, const char* dir,
                                run_job* job, uint32_t rid) {
  job->user_job_id_index = -1;
  int count = 0;
  for (int i = 0; i < req->varValueCount; i++)
    if (is_metadata(req->varValue[i]->varName)) count++;
  if (count == 0) return 0;
  job->metadata = static_cast<job_input*>(calloc((size_t)count, sizeof(job_input)));
  if (job->metadata == nullptr) return ZNS_ERR_NO_MEMORY;
  const char* xml = nullptr;
  for (int i = 0; i < req->varValueCount; i++) {
    const var_value* v = req->varValue[i];
    if (!is_metadata(v->varName)) continue;
    if (i == xml_index) {
      xml = v->varValue;
      continue;
    }
    job_input& pair = job->metadata[job->metadata_count++];
    pair.name = strdup(v->varName);
    if (pair.name == nullptr) return ZNS_ERR_NO_MEMORY;
    if (strcmp(v->varName, JOB_META_DELETE_RUN_HISTORY) == 0) {
      job->delete_history = 1;
      continue;
    }
    if (v->varValue != nullptr) {
      pair.value = strdup(v->varValue);
      if (pair.value == nullptr) return ZNS_ERR_NO_MEMORY;
    }
    if (strcmp(v->varName, JOB_META_USER_JOBRUN_ID) == 0) {
      job->user_job_id_index = job->metadata_count - 1;
      log_message("rid:%u; user job ID: %s", rid, v->varValue != nullptr ? v->varValue : "");
    }
  }
  if (xml_index < 0 || xml == nullptr) return 0;
  char* path = nullptr;
  int rc = make_temp_file(dir, job->job_name, &path);
  if (rc != 0) {
    log_message("rid:%u; failed to create job XML temp file", rid);
    return rc;
  }
  int fd = open(path, O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) {
    log_message("rid:%u; error %d opening job temp file %s", rid, errno, path);
    unlink(path);
    free(path);
    return ZNS_ERR_TEMP_FILE;
  }
  size_t left = strlen(xml);
  const char* p = xml;
  bool ok = true;
  while (left > 0) {
    ssize_t n = write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    p += n;
    left -= (size_t)n;
  }
  if (close(fd) != 0) ok = false;
  if (!ok) {
    log_message("rid:%u; failed to write job to temp file %s", rid, path);
    unlink(path);
    free(path);
    return ZNS_ERR_TEMP_FILE;
  }
  log_message("rid:%u; wrote job XML to temp file: %s", rid, path);
  job->temp_job_file = 1;
  free(job->job_file);
  job->job_file = path;
  return 0;
}

extern "C" queued_job* queued_job_new(run_job* job, const char* job_id_text, const job_input_list* inputs) {
  queued_job* q = static_cast<queued_job*>(calloc(1, sizeof(queued_job)));
  if (q == nullptr) return nullptr;
  auto fail = [&]() -> queued_job* {
    job_input_list_free(&q->inputs);
    free(q->job_id_text);
    free(q);
    return nullptr;
  };
  q->job_id_text = strdup(job_id_text != nullptr ? job_id_text : "");
  if (q->job_id_text == nullptr) return fail();
  int count = inputs != nullptr ? inputs->count : 0;
  if (count > 0) {
    q->inputs.items = static_cast<job_input*>(calloc((size_t)count, sizeof(job_input)));
    if (q->inputs.items == nullptr) return fail();
    q->inputs.count = count;
    for (int i = 0; i < count; i++) {
      const job_input& in = inputs->items[i];
      if (in.name == nullptr) continue;
      q->inputs.items[i].name = strdup(in.name);
      if (q->inputs.items[i].name == nullptr) return fail();
      if (in.value != nullptr) {
        q->inputs.items[i].value = strdup(in.value);
        if (q->inputs.items[i].value == nullptr) return fail();
      }
    }
  }
  q->job = job;
  return q;
}

extern "C" int job_run_batch(job_mgr* mgr, const result_alloc* ra, auth_user** user, uint32_t rid,
                             run_tolvern_job_request* req, run_job_response* resp) {
  zns_core* core = mgr->core;
  if (resp != nullptr) memset(resp, 0, sizeof *resp);
  int xml_index = -1;
  int rc = batch_req_check(req, &xml_index);
  if (rc != 0) return rc;
  log_message("rid:%u; batch job: %s", rid, req->job);
  rc = check_input_sizes(req->varValueCount, req->varValue, true, rid);
  if (rc != 0) return rc;
  /* Job XML is arbitrary job content, so it also needs the right to
  ** post batch jobs, not only to run them. */
  std::string path(ZNS_PATH_SIZE, '\0');
  if (xml_index < 0) {
    std::string name = req->job;
    name.push_back('\0');
    rc = job_file_lookup(core, *user, rid, CMD_RUN_BATCH_JOB, OBJ_TOLVERN, &name[0], nullptr, &path[0]);
    if (rc < 0) return rc;
  } else if (!sec_check_access(core->security, *user, CMD_RUN_BATCH_JOB, OBJ_TOLVERN, nullptr, nullptr, rid) ||
             !sec_check_access(core->security, *user, CMD_POST_OBJECT, OBJ_TOLVERN, nullptr, nullptr, rid)) {
    return ZNS_ERR_DENIED;
  }
  auth_user* owner = *user;
  run_job* job = nullptr;
  char* id_text = nullptr;
  rc = job_new(core, owner, rid, req->job, "wfjob", 1, &job, &id_text);
  if (rc != 0) return rc;
  job->user = owner;
  *user = nullptr;
  rc = run_job_metadata(req, xml_index, core->job_io_dir, job, rid);
  if (rc != 0) {
    log_message("rid:%u; failed to save metadata", rid);
    drop_job(job, id_text);
    return rc;
  }
  if (!job->temp_job_file) {
    job->job_file = strdup(path.c_str());
    if (job->job_file == nullptr) {
      log_message("rid:%u; failed to strdup job path", rid);
      drop_job(job, id_text);
      return ZNS_ERR_NO_MEMORY;
    }
  }
  if (!proc_prepare(core, job, job->user, rid)) {
    drop_job(job, id_text);
    return ZNS_ERR_GENERAL;
  }
  if (req->genStats != 0) {
    if (core->no_state) {
      log_message("rid:%u; server does not allow job state generation", rid);
      drop_job(job, id_text);
      return ZNS_ERR_NO_STATE;
    }
    if (!jp_set_config(job->proc, "STATE_DIR", core->log_dir)) {
      log_message("rid:%u; failed to set state dir config val: %s", rid, jp_last_error(job->proc));
      drop_job(job, id_text);
      return ZNS_ERR_GENERAL;
    }
    if (!jp_set_config(job->proc, "STATE_MODE", "STATS")) {
      log_message("rid:%u; failed to set state mode conf val: %s", rid, jp_last_error(job->proc));
      drop_job(job, id_text);
      return ZNS_ERR_GENERAL;
    }
    job->state_file_flag = 1;
    log_message("rid:%u; state file generation is enabled", rid);
  }
  if (!proc_set_ids(job, id_text, rid)) {
    drop_job(job, id_text);
    return ZNS_ERR_GENERAL;
  }
  if (job->temp_job_file) {
    std::string temp = job->job_file;
    size_t slash = temp.rfind('/');
    std::string dir = temp.substr(0, slash);
    std::string value = dir + "\\" + temp.substr(slash + 1);
    if (!jp_set_run_option(job->proc, "VQINTL_ZNS_TEMPJOB", value.c_str())) {
      log_message("rid:%u; failed to set temp job name: %s", rid, jp_last_error(job->proc));
      drop_job(job, id_text);
      return ZNS_ERR_GENERAL;
    }
  }
  if (resp != nullptr) response_fill(core, ra, resp, job, id_text);
  /* The job is recorded before it is placed, so its end always finds
  ** its row */
  rc = job_record(mgr, job, rid);
  if (rc != 0) {
    drop_job(job, id_text);
    return rc;
  }
  input_view inputs(req->varValueCount, req->varValue);
  vqLockGet(mgr->bjl, VQ_LOCK_EXCLUSIVE, 1);
  if (mgr->running_count >= core->jobs_max && mgr->queued_count < 0) {
    vqLockRelease(mgr->bjl);
    log_message("rid:%u; no slots left to start a new job", rid);
    job_unrecord(mgr, job, rid);
    drop_job(job, id_text);
    return ZNS_ERR_NO_SLOT;
  }
  if (mgr->running_count < core->jobs_max && mgr->queue_head == nullptr) {
    mgr->running[mgr->running_count++] = job;
    vqLockRelease(mgr->bjl);
    job_start(mgr, job, id_text, &inputs.list);
    free(id_text);
    return 0;
  }
  /* The queue's bounds: its length and what its jobs hold */
  uint64_t bytes = queued_bytes_of(job, &inputs.list);
  if ((core->queue_max_jobs > 0 && mgr->queued_count >= core->queue_max_jobs) ||
      (core->queue_max_bytes > 0 && mgr->queued_bytes + bytes > (uint64_t)core->queue_max_bytes)) {
    int queued = mgr->queued_count;
    unsigned long long held = (unsigned long long)mgr->queued_bytes;
    vqLockRelease(mgr->bjl);
    log_message("rid:%u; the job queue is full (%d jobs, %llu bytes; at most %d jobs, %lld bytes)", rid, queued,
                held, core->queue_max_jobs, (long long)core->queue_max_bytes);
    job_unrecord(mgr, job, rid);
    drop_job(job, id_text);
    return ZNS_ERR_QUEUE_FULL;
  }
  queued_job* q = queued_job_new(job, id_text, &inputs.list);
  if (q == nullptr) {
    vqLockRelease(mgr->bjl);
    log_message("rid:%u; failed to allocate memory to enqueue job", rid);
    job_unrecord(mgr, job, rid);
    drop_job(job, id_text);
    return ZNS_ERR_NO_MEMORY;
  }
  q->bytes = bytes;
  mgr->queued_bytes += bytes;
  if (mgr->queue_tail != nullptr)
    mgr->queue_tail->next = q;
  else
    mgr->queue_head = q;
  mgr->queue_tail = q;
  int position = ++mgr->queued_count;
  vqLockRelease(mgr->bjl);
  log_message("rid:%u; enqueued at # %d; jobID: %s", rid, position, id_text);
  free(id_text);
  return 0;
}

extern "C" bool profile_macros_set(const run_profile_job_request* req, jp_job* proc, uint32_t rid) {
  jp_table* table = jp_get_input_table(proc, "PROFILE_MACROS");
  if (table == nullptr) {
    log_message("rid:%u; failed to get job input table %s", rid, "PROFILE_MACROS");
    return false;
  }
  bool ok = true;
  for (int i = 0; ok && i < req->varValueCount; i++) {
    const var_value* v = req->varValue[i];
    if (!jp_table_begin_row(table)) {
      log_message("rid:%u; failed to init inp tbl row %d; err: %s", rid, i + 1, jp_last_error(proc));
      ok = false;
    } else if (!jp_table_set_column(table, 0, v->varName) ||
               !jp_table_set_column(table, 1, v->varValue != nullptr ? v->varValue : "") ||
               !jp_table_add_row(table)) {
      log_message("rid:%u; failed to add inp tbl row %d; err: %s", rid, i + 1, jp_last_error(proc));
      ok = false;
    }
  }
  jp_table_release(table);
  return ok;
}

extern "C" int job_run_profile(job_mgr* mgr, const result_alloc* ra, auth_user* user, uint32_t rid,
                               run_profile_job_request* req, run_job_response* resp) {
  zns_core* core = mgr->core;
  if (resp != nullptr) memset(resp, 0, sizeof *resp);
  int rc = profile_req_check(req);
  if (rc != 0) return rc;
  log_message("rid:%u; profile job: %s", rid, req->jobName);
  rc = check_input_sizes(req->varValueCount, req->varValue, false, rid);
  if (rc != 0) return rc;
  std::string name = req->jobName;
  name.push_back('\0');
  path_to_slashes(&name[0]);
  name.resize(strlen(name.c_str()));
  if (!is_valid_object_name(name.c_str())) {
    log_message("rid:%u; invalid file name: %s", rid, name.c_str());
    return ZNS_ERR_INVALID_NAME;
  }
  if (!sec_check_access(core->security, user, CMD_RUN_PROFILE_JOB, OBJ_REPOSOBJECT, name.c_str(), nullptr, rid))
    return ZNS_ERR_DENIED;
  char exec[ZNS_PATH_SIZE];
  struct stat st;
  if (zns_path_join(exec, sizeof exec, zns_repos_dir != nullptr ? zns_repos_dir : "", k_profile_exec) != 0 ||
      stat(exec, &st) != 0) {
    log_message("rid:%u; failed to stat file: %s; err: %d", rid, exec, errno);
    return ZNS_ERR_NOT_INSTALLED;
  }
  int item_id = 0;
  if (core->repos_lock != nullptr) apr_thread_mutex_lock(core->repos_lock);
  rc = profile_item_find(name.c_str(), rid, &item_id);
  if (core->repos_lock != nullptr) apr_thread_mutex_unlock(core->repos_lock);
  if (rc != 0) return rc;
  run_job* job = nullptr;
  char* id_text = nullptr;
  rc = job_new(core, user, rid, req->jobName, "profjob", 4, &job, &id_text);
  if (rc != 0) return rc;
  if (!proc_prepare(core, job, user, rid) || !proc_set_ids(job, id_text, rid)) {
    profile_drop(job, id_text, rid);
    return ZNS_ERR_GENERAL;
  }
  int code = 0;
  char err[1024] = "";
  if (!jp_obtain(job->proc, core->proc_pool, &code, err, sizeof err)) {
    log_message("rid:%u; failed to get process; err %d - %s", rid, code, err);
    profile_drop(job, id_text, rid);
    return code == PP_ERR_NOPROC ? (int)ZNS_ERR_NO_SLOT : (int)ZNS_ERR_GENERAL;
  }
  bool ready = false;
  if (!jp_load(job->proc, exec)) {
    std::string e = jp_last_error(job->proc);
    log_message("rid:%u; failed to load the job: %s", rid, e.c_str());
    job_log_append_error(job->log_file, rid, e.c_str());
  } else {
    if (!profile_macros_set(req, job->proc, rid)) {
      log_message("rid:%u; failed to set profile inputs", rid);
      profile_drop(job, id_text, rid);
      return ZNS_ERR_JOB_INPUT;
    }
    std::string append = std::to_string(req->append);
    std::string item = std::to_string(item_id);
    const char* keys[][2] = {{"JOB_ID", item.c_str()},
                             {"REPORT_NAME", req->reportName != nullptr ? req->reportName : ""},
                             {"REPORT_DESCRIPTION", req->description != nullptr ? req->description : ""},
                             {"REPORT_APPEND", append.c_str()}};
    for (const auto& k : keys) {
      if (!jp_set_input(job->proc, k[0], k[1])) {
        log_message("rid:%u; failed to set input key '%s'; err: %s", rid, k[0], jp_last_error(job->proc));
        profile_drop(job, id_text, rid);
        return ZNS_ERR_GENERAL;
      }
    }
    ready = true;
  }
  /* Profile jobs are never queued. */
  if (resp != nullptr) response_fill(core, ra, resp, job, id_text);
  rc = job_record(mgr, job, rid);
  if (rc != 0) {
    profile_drop(job, id_text, rid);
    return rc;
  }
  vqLockGet(mgr->bjl, VQ_LOCK_EXCLUSIVE, 1);
  if (mgr->running_count >= core->jobs_max) {
    vqLockRelease(mgr->bjl);
    log_message("rid:%u; no slots left to start a new job", rid);
    job_unrecord(mgr, job, rid);
    profile_drop(job, id_text, rid);
    return ZNS_ERR_NO_SLOT;
  }
  if (ready && !jp_run(job->proc)) {
    std::string e = jp_last_error(job->proc);
    log_message("rid:%u; failed to run the job: %s", rid, e.c_str());
    job_log_append_error(job->log_file, rid, e.c_str());
  }
  mgr->running[mgr->running_count++] = job;
  int position = mgr->running_count;
  job->state = 0;
  vqLockRelease(mgr->bjl);
  char pid[32] = "";
  jp_process_info(job->proc, pid, sizeof pid, nullptr);
  log_message("rid:%u; new job # %d; PID: %s; jobID: %s", rid, position, pid, id_text);
  free(id_text);
  return 0;
}
