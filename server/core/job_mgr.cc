/*
** Job manager: queued, running and finished batch and profile jobs in
** pooled job processes. The bjl (a reader/writer lock) guards the three
** collections; reference counts let requests work with a running job
** outside the lock, and every reference is dropped by a scope guard. The
** bjl is never held while a job process loads or runs a job, nor while the
** history entries run.
*/
#include "job_mgr.h"

#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "accounts.h"
#include "job_hold.h"
#include "job_history.h"
#include "os_file.h"
#include "zns_calls.h"
#include "zns_path.h"
#include "zns_text.h"

namespace {

/* Waits of terminate and shutdown, in milliseconds. */
constexpr int k_cancel_ms = 500;         /* cancel call of a terminate without waitTime */
constexpr int k_stop_ms = 4000;          /* end of a canceled job without waitTime */
constexpr int k_reap_check_ms = 50;      /* runCheck of one monitor tick */
constexpr int k_shutdown_cancel_ms = 4000;
constexpr int k_shutdown_check_ms = 1000;
/* A waitTime beyond this many seconds is cut, so that the milliseconds fit. */
constexpr int k_max_wait_secs = 2000000;
/* A reference wait says so every this many 100 ms steps. */
constexpr int k_ref_wait_log_steps = 100;
/* An account name of a job id text. */
constexpr size_t k_account_name_size = 512;

/* The execution state line of a job log, followed by the state's word. */
const char k_state_line[] = "[ROOT]Setting Execution State: ";
/* What the log of a job says that was canceled while it waited in the queue. */
const char k_canceled_queued[] = "The job was canceled before it started.";
/* What the log of a job says that the server had accepted and not ended
** when it stopped. */
const char k_server_stopped[] = "The server stopped before the job ended.";

int32_t load_state(run_job* job) { return __atomic_load_n(&job->state, __ATOMIC_SEQ_CST); }
void store_state(run_job* job, int32_t v) { __atomic_store_n(&job->state, v, __ATOMIC_SEQ_CST); }
int32_t load_refs(run_job* job) { return __atomic_load_n(&job->refs, __ATOMIC_SEQ_CST); }

bool job_ended(int state) { return (uint32_t)state > 2; }

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

/* The job id text of a record, as clients know it, for log lines. */
std::string id_text(const run_job* job) {
  job_id id;
  job_id_of(job, &id);
  char* text = job_id_format(nullptr, nullptr, &id);
  std::string out = text != nullptr ? text : "";
  free(text);
  return out;
}

bool same_job(const run_job* job, const job_id* id) {
  return job->server_start == id->server_start && job->rid == id->rid &&
         strcmp(job->account_id, id->account_id) == 0;
}

bool same_user_job(const run_job* job, const char* uid) {
  const char* mine = job_user_job_id(job);
  return mine != nullptr && uid != nullptr && strcmp(mine, uid) == 0;
}

/* Waits, outside the lock, until nobody references the job; the caller
** holds the bjl exclusively before and after. */
void wait_for_references(job_mgr* mgr, run_job* job, bjl_hold* hold) {
  (void)hold;
  int steps = 0;
  while (load_refs(job) > 0) {
    vqLockRelease(mgr->bjl);
    sleep_ms(100);
    job_ref_wait_note(job->rid, job, ++steps);
    vqLockGet(mgr->bjl, VQ_LOCK_EXCLUSIVE, 1);
  }
}

/* Removes job from the running array (later entries move down). */
void running_remove(job_mgr* mgr, run_job* job) {
  for (int32_t i = 0; i < mgr->running_count; i++) {
    if (mgr->running[i] != job) continue;
    memmove(&mgr->running[i], &mgr->running[i + 1],
            sizeof(run_job*) * (size_t)(mgr->running_count - i - 1));
    mgr->running_count--;
    mgr->running[mgr->running_count] = nullptr;
    return;
  }
}

int running_position(job_mgr* mgr, run_job* job) {
  bjl_hold hold(mgr->bjl, VQ_LOCK_SHARED);
  for (int32_t i = 0; i < mgr->running_count; i++)
    if (mgr->running[i] == job) return i + 1;
  return 0;
}

/* The threads that finish jobs whose job processes reported the run's
** end. `pending` counts reports not yet acted on; a report that finds its
** job still referenced or still being started is acted on again by the
** reference's drop or the start's end, and the tick is the last resort. */
struct job_finishers {
  std::mutex mutex;
  std::condition_variable wake;
  int pending = 0;
  bool stop = false;
  std::vector<std::thread> threads;
};

/* Wakes one finisher, when they run. */
void finishers_wake(job_mgr* mgr) {
  auto* f = static_cast<job_finishers*>(mgr->finishers);
  if (f == nullptr) return;
  {
    std::lock_guard<std::mutex> hold(f->mutex);
    f->pending++;
  }
  f->wake.notify_one();
}

/* The state callback of a batch job's run, on the job process's watcher
** thread: it only records the report; a finisher or the tick finishes the
** job (the watcher cannot release its own job process). */
void job_run_ended(void* data, int state) {
  (void)state; /* the finish reads the state as the tick does */
  run_job* job = static_cast<run_job*>(data);
  __atomic_store_n(&job->end_reported, 1, __ATOMIC_SEQ_CST);
  finishers_wake(job->mgr);
}

/* Takes job for finishing; false when another thread did. */
bool claim_finish(run_job* job) {
  int32_t expected = 0;
  return __atomic_compare_exchange_n(&job->finish_claimed, &expected, 1, false, __ATOMIC_SEQ_CST,
                                     __ATOMIC_SEQ_CST);
}

void unclaim_finish(run_job* job) { __atomic_store_n(&job->finish_claimed, 0, __ATOMIC_SEQ_CST); }

/* Whether the tick or a finisher may look at the job now: not referenced,
** started, not taken by another, and (when its end is reported) reported. */
bool finish_candidate(run_job* job) {
  if (load_refs(job) > 0 || load_state(job) == -1) return false;
  if (__atomic_load_n(&job->finish_claimed, __ATOMIC_SEQ_CST) != 0) return false;
  return !job->end_watched || __atomic_load_n(&job->end_reported, __ATOMIC_SEQ_CST) != 0;
}

}  // namespace

extern "C" void job_input_list_free(job_input_list* list) {
  for (int i = 0; i < list->count; i++) {
    free(list->items[i].name);
    free(list->items[i].value);
  }
  free(list->items);
  list->items = nullptr;
  list->count = 0;
}

namespace {

/* The resolved form of a directory, ending with '/', or "". */
std::string resolved_dir(const char* dir) {
  char buf[PATH_MAX];
  if (dir == nullptr || dir[0] == '\0' || realpath(dir, buf) == nullptr) return "";
  std::string out = buf;
  if (out.back() != '/') out += '/';
  return out;
}

/* True when path (resolved through its directory) lies strictly inside one
** of the roots. A path that cannot be resolved is outside. */
bool path_inside(const std::string& path, const std::string& root_a, const std::string& root_b) {
  size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string rdir = resolved_dir(dir.c_str());
  if (rdir.empty() || base.empty() || base == "." || base == "..") return false;
  std::string full = rdir + base;
  for (const std::string* root : {&root_a, &root_b})
    if (!root->empty() && full.size() > root->size() && full.compare(0, root->size(), *root) == 0)
      return true;
  return false;
}

/* Deletes what a job left behind: the history row, the log file and the
** state directory, each only inside the server's own directories. A listed
** entry is freed with its job. */
void delete_traces(job_mgr* mgr, done_job* entry, uint32_t rid, bool listed) {
  run_job* job = entry->job;
  zns_core* core = mgr->core;
  std::string work_root = resolved_dir(core != nullptr ? core->work_root : nullptr);
  std::string logs_dir = resolved_dir(core != nullptr ? core->job_logs_dir : nullptr);
  /* A job that never became a finished entry may still have its row of
  ** acceptance. */
  history_delete(mgr, entry, rid);
  if (job->log_file != nullptr && job->log_file[0] != '\0') {
    if (!path_inside(job->log_file, work_root, logs_dir)) {
      log_message("rid:%u; refusing to delete %s outside the server's directories", rid, job->log_file);
    } else if (vqos_unlink(job->log_file) == 0) {
      log_message("rid:%u; deleted job log file: %s", rid, job->log_file);
    } else {
      log_message("rid:%u; error %d deleting job log file: %s", rid, errno, job->log_file);
    }
  }
  if (job->state_file != nullptr && job->state_file[0] != '\0') {
    std::string path = job->state_file;
    size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) {
      if (!path_inside(path, work_root, "")) {
        log_message("rid:%u; refusing to delete %s outside the server's directories", rid, path.c_str());
      } else {
        int code = vqos_unlink(path.c_str()) == 0 ? 0 : errno;
        log_message("rid:%u; failed to find path component in state file; ret.code %d deleting file: %s",
                    rid, code, path.c_str());
      }
    } else {
      std::string dir = path.substr(0, slash);
      /* The directory itself must lie inside the work root. */
      if (!path_inside(dir, work_root, "")) {
        log_message("rid:%u; refusing to delete %s outside the server's directories", rid, dir.c_str());
      } else {
        vqos_dir* d = vqos_dir_open(dir.c_str());
        if (d == nullptr) {
          log_message("rid:%u; error %d opening state dir %s", rid, errno, dir.c_str());
        } else {
          for (;;) {
            std::string name;
            int next = vqos_dir_next(d, &name);
            if (next != 1) {
              if (next < 0) log_message("rid:%u; error %d getNext on state dir %s", rid, errno, dir.c_str());
              break;
            }
            std::string file = dir + "/" + name;
            if (vqos_unlink(file.c_str()) != 0) {
              log_message("rid:%u; error %d deleting file %s", rid, errno, file.c_str());
              break;
            }
          }
          vqos_dir_close(d);
          if (vqos_rmdir(dir.c_str()) == 0)
            log_message("rid:%u; deleted state dir %s", rid, dir.c_str());
          else
            log_message("rid:%u; error %d deleting state dir %s", rid, errno, dir.c_str());
        }
      }
    }
  }
  if (listed) {
    run_job_free(job);
    free(entry);
  }
}

/* Keeps a state file name that the job process gave, under the exclusive
** bjl: the monitor tick's finish and a terminate may ask for it at the same
** time, and status and file requests read it under the shared bjl. A name
** known already stays. False when the copy failed; the state file flag is
** then cleared. */
bool keep_state_file(job_mgr* mgr, run_job* job, const char* name) {
  char* copy = strdup(name);
  bjl_hold hold(mgr->bjl, VQ_LOCK_EXCLUSIVE);
  if (job->state_file != nullptr) {
    free(copy);
    return true;
  }
  if (copy == nullptr) {
    job->state_file_flag = 0;
    return false;
  }
  job->state_file = copy;
  return true;
}

/* Whether a state file name is still to be asked for (read under the bjl,
** which its writers hold). */
bool state_file_wanted(job_mgr* mgr, run_job* job) {
  bjl_hold hold(mgr->bjl, VQ_LOCK_SHARED);
  return job->state_file_flag && job->state_file == nullptr;
}

/* job_finish's first step: the finish lines of the server log and job log. */
void job_log_finish(job_mgr* mgr, run_job* job, int state) {
  const char* word = state == 3 ? "successfully"
                     : state == 5 ? "(user canceled)"
                     : state == 6 ? "(proc exited)"
                                  : "with errors";
  log_message("rid:%u; job '%s' finished %s (state=%d)", job->rid, job->job_name, word, state);
  if (state == 4) log_message("rid:%u; error: %s", job->rid, jp_last_error(job->proc));

  pp_exit_status st{};
  const char* how = nullptr;
  if (!jp_process_info(job->proc, nullptr, 0, &st)) {
    st.status = -1;
    st.exit_code = 0;
    st.text[0] = '\0';
    how = "killed";
  } else if (st.status == 3) {
    how = "aborted";
  } else if (st.status > 1) {
    how = "exited";
  }
  if (how != nullptr) {
    /* A job that never had a process was not killed: its log already ends
    ** with the reason it could not start. */
    if (!(st.status == -1 && !jp_was_bound(job->proc))) job_log_append_error(job->log_file, job->rid, st.text);
    log_message("rid:%u; process %s (%d) with code %u and error: %s", job->rid, how, st.status,
                st.exit_code, st.text);
  }

  if (state_file_wanted(mgr, job)) {
    char name[ZNS_PATH_SIZE];
    jp_state_file(job->proc, name, sizeof name);
    if (name[0] != '\0') {
      if (!keep_state_file(mgr, job, name)) log_message("rid:%u; failed to strdup state file %s", job->rid, name);
    } else {
      bjl_hold hold(mgr->bjl, VQ_LOCK_EXCLUSIVE);
      if (job->state_file == nullptr) job->state_file_flag = 0;
      log_message("rid:%u; failed to get state file name for job %s", job->rid, job->job_name);
    }
  }
  bjl_hold hold(mgr->bjl, VQ_LOCK_SHARED);
  if (job->state_file != nullptr) log_message("rid:%u; job state file: %s", job->rid, job->state_file);
}

}  // namespace

extern "C" void job_id_of(const run_job* job, job_id* id) {
  id->server_start = job->server_start;
  id->rid = job->rid;
  snprintf(id->account_id, sizeof id->account_id, "%s", job->account_id);
}

extern "C" void job_ref_wait_note(uint32_t rid, run_job* job, int steps) {
  if (steps % k_ref_wait_log_steps != 0) return;
  log_message("rid:%u; still waiting for %d references on job %s", rid, load_refs(job), id_text(job).c_str());
}

extern "C" const char* job_user_job_id(const run_job* job) {
  if (job->user_job_id_index < 0 || job->user_job_id_index >= job->metadata_count) return nullptr;
  return job->metadata[job->user_job_id_index].value;
}

extern "C" int32_t job_refs_get(run_job* job) { return load_refs(job); }

extern "C" int32_t job_state_get(run_job* job) { return load_state(job); }

extern "C" void job_ref_take(run_job* job) { __atomic_add_fetch(&job->refs, 1, __ATOMIC_SEQ_CST); }

extern "C" void job_ref_drop(run_job* job) {
  /* the last reference of a job whose end was reported lets it finish */
  if (__atomic_sub_fetch(&job->refs, 1, __ATOMIC_SEQ_CST) == 0 && job->mgr != nullptr &&
      __atomic_load_n(&job->end_reported, __ATOMIC_SEQ_CST) != 0 &&
      __atomic_load_n(&job->finish_claimed, __ATOMIC_SEQ_CST) == 0)
    finishers_wake(job->mgr);
}

extern "C" void run_job_free(run_job* job) {
  if (job == nullptr) return;
  free(job->log_file);
  free(job->job_name);
  free(job->job_file);
  free(job->state_file);
  jp_release(job->proc);
  sec_free_user(job->user);
  for (int32_t i = 0; i < job->metadata_count; i++) {
    free(job->metadata[i].name);
    free(job->metadata[i].value);
  }
  free(job->metadata);
  free(job);
}

extern "C" void queued_job_free(queued_job* q) {
  if (q == nullptr) return;
  run_job_free(q->job);
  free(q->job_id_text);
  job_input_list_free(&q->inputs);
  free(q);
}

namespace {

/* Ends the finished entries of the history whose jobs had been accepted and
** had not ended when the server last stopped: each is failed, its row says
** so (or goes, when no history is kept) and its log ends with the reason.
** Nothing is run again. */
void end_unended_jobs(job_mgr* mgr) {
  std::string work_root = resolved_dir(mgr->core->work_root);
  std::string logs_dir = resolved_dir(mgr->core->job_logs_dir);
  int count = 0;
  for (done_job* d = mgr->done_head; d != nullptr; d = d->next) {
    if (job_ended((int)d->final_state)) continue;
    run_job* job = d->job;
    d->final_state = JOB_STATE_ERRORS;
    d->finish_time = (int32_t)time(nullptr);
    /* its row now says how it ended, or goes when no history is kept */
    if (mgr->core->keep_history)
      history_mark_ended(mgr, d);
    else
      history_delete(mgr, d, 0);
    if (job->log_file != nullptr && path_inside(job->log_file, work_root, logs_dir))
      job_log_append_error(job->log_file, 0, k_server_stopped);
    log_message("job %s ('%s') had not ended when the server stopped; it is ended with errors",
                id_text(job).c_str(), job->job_name);
    count++;
  }
  if (count > 0) log_message("ended %d jobs of the job run history that the server had not ended", count);
}

}  // namespace

extern "C" uint32_t job_rid_next(job_mgr* mgr, uint32_t rid) {
  uint32_t last = __atomic_load_n(&mgr->last_job_rid, __ATOMIC_SEQ_CST);
  uint32_t next;
  do {
    next = rid > last ? rid : last + 1;
  } while (!__atomic_compare_exchange_n(&mgr->last_job_rid, &last, next, false, __ATOMIC_SEQ_CST,
                                        __ATOMIC_SEQ_CST));
  return next;
}

extern "C" int job_mgr_init(job_mgr* mgr, zns_core* core) {
  zns_note_call("job_mgr_init");
  mgr->running = static_cast<run_job**>(calloc((size_t)(core->jobs_max > 0 ? core->jobs_max : 1),
                                               sizeof(run_job*)));
  if (mgr->running == nullptr) {
    log_message("failed to allocate array for running vqexecs");
    return ZNS_ERR_NO_MEMORY;
  }
  std::error_code cd;
  std::filesystem::current_path(core->job_io_dir, cd);
  if (cd) {
    log_message("failed to set current dir to: %s;  with err: %s", core->job_io_dir, strerror(cd.value()));
    return ZNS_ERR_GENERAL;
  }
  mgr->bjl = vqLockCreate(0, 0);
  if (mgr->bjl == nullptr) {
    log_message("failed to create bjl rwlock");
    return ZNS_ERR_NO_MEMORY;
  }
  if (!core->queue) mgr->queued_count = -1;
  mgr->core = core;
  mgr->initialized = 1;
  /* Every accepted job has its row from its acceptance until it ends, also
  ** without a kept history, so that a restart reports the jobs a stopped
  ** server had not ended; a core without a database path keeps none. */
  if (core->history_db_path[0] != '\0') {
    std::mutex* m = new (std::nothrow) std::mutex;
    if (m == nullptr) {
      log_message("failed to create db mutex");
      return ZNS_ERR_NO_MEMORY;
    }
    mgr->history_mutex = m;
    vqos_file_info st;
    if (vqos_stat(core->history_db_path, &st) != 0) {
      if (errno == ENOENT) {
        log_message("creating new job history DB: %s", core->history_db_path);
        return history_create(core);
      }
      log_message("error %d in stat on job history DB: %s", errno, core->history_db_path);
      return ZNS_ERR_GENERAL;
    }
    log_message("loading existing job history DB: %s", core->history_db_path);
    int rc = history_load(core);
    if (rc == 0) end_unended_jobs(mgr);
    return rc;
  }
  return 0;
}

extern "C" char* job_id_format(security_mgr* sec, auth_user* user, const job_id* id) {
  if (id == nullptr) return nullptr;
  char name[k_account_name_size];
  sec_account_name_by_id(sec, user, id->account_id, name, sizeof name);
  char head[32];
  snprintf(head, sizeof head, "%u:%u:", id->server_start, id->rid);
  size_t n = strlen(head) + strlen(name) + 1;
  char* text = static_cast<char*>(malloc(n));
  if (text != nullptr) snprintf(text, n, "%s%s", head, name);
  return text;
}

namespace {

/* The decimal number at the start of text (up to stop); a value beyond
** 32 bits becomes 4294967295, so two different texts never name the same
** job by wrapping around. */
uint32_t id_number(const char* text, const char* stop) {
  uint64_t v = 0;
  const char* p = text;
  while (p < stop && (*p == ' ' || *p == '\t')) p++;
  if (p < stop && *p == '+') p++;
  for (; p < stop && *p >= '0' && *p <= '9'; p++) {
    v = v * 10 + (uint64_t)(*p - '0');
    if (v > UINT32_MAX) return UINT32_MAX;
  }
  return (uint32_t)v;
}

}  // namespace

extern "C" job_id* job_id_parse(security_mgr* sec, auth_user* user, const char* text) {
  if (text == nullptr) return nullptr;
  const char* first = strchr(text, ':');
  if (first == nullptr) return nullptr;
  job_id* id = static_cast<job_id*>(calloc(1, sizeof(job_id)));
  if (id == nullptr) return nullptr;
  id->server_start = id_number(text, first);
  const char* second = strchr(first + 1, ':');
  id->rid = id_number(first + 1, second != nullptr ? second : first + 1 + strlen(first + 1));
  if (second != nullptr) {
    char account[SEC_ID_SIZE];
    sec_account_id_by_name(sec, user, second + 1, account);
    snprintf(id->account_id, sizeof id->account_id, "%s", account);
  }
  return id;
}

extern "C" const char* jobid_account_part(const char* text) {
  const char* last = strrchr(text, ':');
  return last != nullptr ? last + 1 : text + strlen(text);
}

extern "C" const char* job_state_text(int state, int* code) {
  struct row {
    int state;
    const char* text;
    int code;
  };
  static const row k_table[] = {
      {0, "job is running", 0},
      {1, "job is running", 0},
      {2, "job is running", 0},
      {3, "job has finished successfully", 1},
      {4, "job has finished with errors", 2},
      {5, "job has been canceled", 4},
      {6, "job has finished (state unknown)", 2},
      {-1, "job has crashed", 3},
  };
  for (const row& r : k_table) {
    if (r.state != state) continue;
    if (code != nullptr) *code = r.code;
    return r.text;
  }
  if (code != nullptr) *code = 2;
  return "job status unknown";
}

namespace {

/* Appends text (escaped, as one line), a line break and the execution
** state line of the word to the log file. */
void log_append_state(const char* path, uint32_t rid, const char* text, const char* state_word) {
  if (path == nullptr) return;
  int fd = vqos_open(path, VQOS_OPEN_WRITE | VQOS_OPEN_CREATE | VQOS_OPEN_APPEND, 0600);
  if (fd < 0) {
    log_message("rid:%u; failed to open file: %s, err: %d", rid, path, errno);
    return;
  }
  if (vqos_seek(fd, 0, SEEK_END) < 0) {
    log_message("rid:%u; failed to seek_end in file: %s", rid, path);
    vqos_close(fd);
    return;
  }
  /* the text is often a runner's error, which may quote a client's input */
  std::string block = zns_log_escape(text != nullptr ? text : "") + "\n" + k_state_line + state_word + "\n";
  const char* p = block.data();
  size_t left = block.size();
  while (left > 0) {
    long n = vqos_write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      log_message("rid:%u; failed to write to file: %s", rid, path);
      break;
    }
    p += n;
    left -= (size_t)n;
  }
  vqos_close(fd);
}

/* A queued job canceled before it started: it ends as a canceled job, with
** its finished entry, its history row and a log that says so; a job whose
** traces go at its end leaves none. The queue entry is freed. */
void cancel_queued(job_mgr* mgr, queued_job* q, uint32_t rid) {
  run_job* job = q->job;
  q->job = nullptr;
  queued_job_free(q);
  if (job->temp_job_file && job->job_file != nullptr) {
    if (vqos_unlink(job->job_file) != 0)
      log_message("rid:%u; error %d deleting temp job file: %s", rid, errno, job->job_file);
    free(job->job_file);
    job->job_file = nullptr;
  }
  jp_release(job->proc);
  job->proc = nullptr;
  sec_free_user(job->user);
  job->user = nullptr;
  log_append_state(job->log_file, rid, k_canceled_queued, "CANCELED");
  done_job* done = job->delete_history ? nullptr : static_cast<done_job*>(calloc(1, sizeof(done_job)));
  if (done == nullptr) {
    if (!job->delete_history)
      log_message("rid:%u; failed to create donejob struct for job %s", rid, job->job_name);
    done_job transient{};
    transient.job = job;
    if (job->delete_history)
      delete_traces(mgr, &transient, rid, false);
    else
      history_delete(mgr, &transient, rid);
    run_job_free(job);
    return;
  }
  done->job = job;
  done->finish_time = (int32_t)time(nullptr);
  done->final_state = (uint32_t)JOB_STATE_CANCELED;
  history_insert(mgr, done);
  bjl_hold hold(mgr->bjl, VQ_LOCK_EXCLUSIVE);
  if (mgr->done_tail != nullptr)
    mgr->done_tail->next = done;
  else
    mgr->done_head = done;
  mgr->done_tail = done;
  log_message("rid:%u; moved job to finished list", rid);
}

}  // namespace

extern "C" void job_log_append_error(const char* path, uint32_t rid, const char* text) {
  log_append_state(path, rid, text, "ERROR");
}

extern "C" void job_start(job_mgr* mgr, run_job* job, const char* job_id_text,
                          const job_input_list* inputs) {
  int code = 0;
  char err[1024] = "";
  if (job->proc == nullptr) job->proc = jp_create(nullptr);
  if (job->proc == nullptr || !jp_obtain(job->proc, mgr->core->proc_pool, &code, err, sizeof err)) {
    if (job->proc == nullptr) snprintf(err, sizeof err, "%s", "out of memory");
    job_log_append_error(job->log_file, job->rid, err);
    log_message("rid:%u; failed to get process; err %d - %s", job->rid, code, err);
    job_finish(mgr, job, JOB_STATE_ERRORS);
    return;
  }
  sec_free_user(job->user);
  job->user = nullptr;
  char pid[32] = "";
  jp_process_info(job->proc, pid, sizeof pid, nullptr);
  log_message("rid:%u; new job # %d; PID: %s; jobID: %s", job->rid, running_position(mgr, job), pid,
              job_id_text != nullptr ? job_id_text : "");
  if (job->delete_history) log_message("rid:%u; job history will be deleted upon run completion", job->rid);
  int loaded = jp_load(job->proc, job->job_file != nullptr ? job->job_file : "");
  if (job->temp_job_file && job->job_file != nullptr) {
    if (vqos_unlink(job->job_file) != 0)
      log_message("rid:%u; error %d deleting temp job file: %s", job->rid, errno, job->job_file);
    free(job->job_file);
    job->job_file = nullptr;
  }
  if (!loaded) {
    std::string e = jp_last_error(job->proc);
    job_log_append_error(job->log_file, job->rid, e.c_str());
    log_message("rid:%u; job load error: %s", job->rid, e.c_str());
    job_finish(mgr, job, JOB_STATE_ERRORS);
    return;
  }
  for (int i = 0; inputs != nullptr && i < inputs->count; i++) {
    const job_input& in = inputs->items[i];
    if (in.name == nullptr || in.name[0] == '\0') continue;
    if (!jp_set_input(job->proc, in.name, in.value != nullptr ? in.value : "")) {
      std::string e = jp_last_error(job->proc);
      job_log_append_error(job->log_file, job->rid, e.c_str());
      log_message("rid:%u; failed to set input key '%s'; err: %s", job->rid, in.name, e.c_str());
      job_finish(mgr, job, JOB_STATE_ERRORS);
      return;
    }
  }
  /* The run's end is reported at once; a job process that cannot report
  ** it leaves the job to the tick. */
  job->mgr = mgr;
  job->end_watched = jp_set_state_callback(job->proc, job_run_ended, job) ? 1 : 0;
  if (jp_run(job->proc)) {
    /* An end reported while the job was still being started found no job
    ** to finish: the finishers look again. The report is read before the
    ** state is set, since from then on the job may be finished and freed;
    ** one that comes in between is left to the tick. */
    bool reported_early = __atomic_load_n(&job->end_reported, __ATOMIC_SEQ_CST) != 0;
    store_state(job, 0);
    if (reported_early) finishers_wake(mgr);
    return;
  }
  job->end_watched = 0;
  std::string e = jp_last_error(job->proc);
  job_log_append_error(job->log_file, job->rid, e.c_str());
  log_message("rid:%u; job run error: %s", job->rid, e.c_str());
  job_finish(mgr, job, JOB_STATE_ERRORS);
}

extern "C" void job_finish(job_mgr* mgr, run_job* job, int final_state) {
  job_log_finish(mgr, job, final_state);
  /* The history row goes in before the bjl is taken. */
  done_job* done = nullptr;
  if (!job->delete_history) {
    done = static_cast<done_job*>(calloc(1, sizeof(done_job)));
    if (done == nullptr) {
      log_message("rid:%u; failed to create donejob struct for job %s", job->rid, job->job_name);
    } else {
      done->job = job;
      done->finish_time = (int32_t)time(nullptr);
      done->final_state = (uint32_t)final_state;
      done->unseen = job->ended_by_report;
      history_insert(mgr, done);
    }
  }
  queued_job* next = nullptr;
  {
    bjl_hold hold(mgr->bjl, VQ_LOCK_EXCLUSIVE);
    wait_for_references(mgr, job, &hold);
    jp_release(job->proc);
    job->proc = nullptr;
    running_remove(mgr, job);
    if (done != nullptr) {
      if (mgr->done_tail != nullptr)
        mgr->done_tail->next = done;
      else
        mgr->done_head = done;
      mgr->done_tail = done;
      log_message("rid:%u; moved job to finished list", job->rid);
    }
    if (mgr->queue_head != nullptr) {
      next = mgr->queue_head;
      mgr->queue_head = next->next;
      if (mgr->queue_head == nullptr) mgr->queue_tail = nullptr;
      next->next = nullptr;
      mgr->queued_count--;
      mgr->queued_bytes -= next->bytes;
      log_message("rid:%u; job '%s' dequeued after %u secs (%d jobs remain)", next->job->rid,
                  next->job->job_name, (uint32_t)(time(nullptr) - next->job->start_time),
                  mgr->queued_count);
      mgr->running[mgr->running_count++] = next->job;
    }
  }
  if (next != nullptr) {
    job_start(mgr, next->job, next->job_id_text, &next->inputs);
    next->job = nullptr;
    free(next->job_id_text);
    job_input_list_free(&next->inputs);
    free(next);
  }
  if (done == nullptr) {
    if (job->delete_history) {
      done_job transient{};
      transient.job = job;
      delete_traces(mgr, &transient, job->rid, false);
    }
    run_job_free(job);
  }
}

namespace {

/* Whether the job's run has ended, with its state, as the tick reads it. */
bool ended_state_of(run_job* job, int check_ms, int* state) {
  if (jp_run_check(job->proc, check_ms)) return false;
  int s = jp_state(job->proc);
  if (!job_ended(s)) return false;
  *state = s;
  return true;
}

/* Finishes the first running job whose end was reported and that may be
** finished now; false when there is none. */
bool finish_one_reported(job_mgr* mgr) {
  run_job* chosen = nullptr;
  int state = 0;
  {
    bjl_hold hold(mgr->bjl, VQ_LOCK_SHARED);
    for (int32_t i = 0; i < mgr->running_count && chosen == nullptr; i++) {
      run_job* job = mgr->running[i];
      if (!finish_candidate(job) || !job->end_watched || !claim_finish(job)) continue;
      if (ended_state_of(job, 0, &state))
        chosen = job;
      else
        unclaim_finish(job);
    }
  }
  if (chosen == nullptr) return false;
  chosen->ended_by_report = 1;
  job_finish(mgr, chosen, state);
  return true;
}

/* One finisher thread: each report finishes the jobs that are ready. */
void finisher_loop(job_mgr* mgr) {
  auto* f = static_cast<job_finishers*>(mgr->finishers);
  for (;;) {
    {
      std::unique_lock<std::mutex> hold(f->mutex);
      f->wake.wait(hold, [f] { return f->stop || f->pending > 0; });
      if (f->stop) return;
      f->pending--;
    }
    finish_one_reported(mgr);
  }
}

/* Stops the finisher threads; the record stays until the jobs are gone,
** since their watchers may still report. */
void finishers_stop(job_mgr* mgr) {
  auto* f = static_cast<job_finishers*>(mgr->finishers);
  if (f == nullptr) return;
  {
    std::lock_guard<std::mutex> hold(f->mutex);
    f->stop = true;
  }
  f->wake.notify_all();
  for (std::thread& t : f->threads) t.join();
  f->threads.clear();
}

}  // namespace

extern "C" int job_mgr_start_finishers(job_mgr* mgr) {
  if (mgr->bjl == nullptr || mgr->finishers != nullptr) return ZNS_OK;
  auto* f = new (std::nothrow) job_finishers;
  if (f == nullptr) return ZNS_ERR_NO_MEMORY;
  mgr->finishers = f;
  /* one thread per slot, so that finishing and starting the next job of
  ** one slot does not hold back the others; a few suffice */
  int count = mgr->core->jobs_max < 1 ? 1 : mgr->core->jobs_max > 8 ? 8 : mgr->core->jobs_max;
  for (int i = 0; i < count; i++) {
    try {
      f->threads.emplace_back(finisher_loop, mgr);
    } catch (...) {
      break;
    }
  }
  if (f->threads.empty()) {
    mgr->finishers = nullptr;
    delete f;
    log_message("failed to start the job finisher threads");
    return ZNS_ERR_NO_MEMORY;
  }
  return ZNS_OK;
}

extern "C" void job_reap(job_mgr* mgr) {
  zns_note_call("job_reap");
  if (mgr->bjl == nullptr) return;
  run_job* chosen = nullptr;
  int state = 0;
  {
    bjl_hold hold(mgr->bjl, VQ_LOCK_SHARED);
    for (int32_t i = 0; i < mgr->running_count && chosen == nullptr; i++) {
      run_job* job = mgr->running[i];
      if (!finish_candidate(job) || !claim_finish(job)) continue;
      if (ended_state_of(job, k_reap_check_ms, &state))
        chosen = job;
      else
        unclaim_finish(job);
    }
  }
  if (chosen != nullptr) {
    job_finish(mgr, chosen, state);
    return;
  }
  int32_t max_age = (int32_t)mgr->core->history_max_age;
  if (max_age < 0) return;
  uint32_t now = (uint32_t)time(nullptr);
  done_job* expired = nullptr;
  {
    bjl_hold hold(mgr->bjl, VQ_LOCK_EXCLUSIVE);
    done_job* prev = nullptr;
    for (done_job* d = mgr->done_head; d != nullptr; prev = d, d = d->next) {
      if (now - (uint32_t)d->finish_time < (uint32_t)max_age) continue;
      /* A job finished on its runner's report stays one tick at least, as a
      ** job the tick finishes does, so that the answer of the request that
      ** ran it can still find it. */
      if (d->unseen) {
        d->unseen = 0;
        continue;
      }
      /* a request still reads it: purged on a later tick */
      if (load_refs(d->job) > 0) continue;
      if (prev != nullptr)
        prev->next = d->next;
      else
        mgr->done_head = d->next;
      if (mgr->done_tail == d) mgr->done_tail = prev;
      d->next = nullptr;
      expired = d;
      break;
    }
  }
  if (expired != nullptr) {
    log_message("rid:%u; purging expired job run history: %u:%u:%s", 0u, expired->job->server_start,
                expired->job->rid, expired->job->job_name);
    job_delete_traces(mgr, expired, 0);
  }
}

extern "C" void job_delete_traces(job_mgr* mgr, done_job* entry, uint32_t rid) {
  if (entry == nullptr) return;
  delete_traces(mgr, entry, rid, true);
}

extern "C" void job_state_file_query(job_mgr* mgr, run_job* job) {
  char name[ZNS_PATH_SIZE] = "";
  if (!jp_add_run_info_key(job->proc, "state_file")) {
    log_message("rid:%u; addRunInfoKey: %s", job->rid, jp_last_error(job->proc));
  } else {
    jp_cursor* cursor = jp_get_run_info(job->proc);
    if (cursor == nullptr) {
      log_message("rid:%u; getRunInfo: %s", job->rid, jp_last_error(job->proc));
    } else {
      int next = jp_cursor_next(cursor);
      if (next == 1)
        snprintf(name, sizeof name, "%s", jp_cursor_value(cursor, 1));
      else
        log_message("rid:%u; next: %d-%s", job->rid, next, jp_cursor_error(cursor));
      jp_cursor_release(cursor);
    }
  }
  if (name[0] != '\0') {
    if (!keep_state_file(mgr, job, name)) log_message("rid:%u; failed to strdup state: %s", job->rid, name);
  } else {
    log_message("rid:%u; failed to get job state file name", job->rid);
  }
}

extern "C" int job_terminate(job_mgr* mgr, const result_alloc* ra, auth_user* user, uint32_t rid,
                             const terminate_job_request* req, char** status) {
  if (status != nullptr) *status = nullptr;
  if (req == nullptr) {
    log_message("NULL request struct");
    return ZNS_ERR_GENERAL;
  }
  if (req->jobId == nullptr || req->jobId[0] == '\0') {
    log_message("NULL job ID");
    return ZNS_ERR_BAD_REQUEST;
  }
  security_mgr* sec = mgr->core != nullptr ? mgr->core->security : nullptr;
  job_id* id = job_id_parse(sec, user, req->jobId);
  if (id == nullptr) {
    log_message("rid:%u; failed to convert string jobID to struct: %s", rid, req->jobId);
    return ZNS_ERR_GENERAL;
  }
  std::unique_ptr<job_id, decltype(&free)> id_guard(id, &free);
  if (!sec_check_access(sec, user, CMD_TERMINATE_JOB, SEC_KIND_NONE, nullptr, id->account_id, rid)) {
    log_message("rid:%u; authorization denied (not owner)", rid);
    return ZNS_ERR_DENIED;
  }
  job_ref ref;
  queued_job* removed = nullptr;
  {
    bjl_hold hold(mgr->bjl, mgr->queued_count >= 0 ? VQ_LOCK_EXCLUSIVE : VQ_LOCK_SHARED);
    run_job* job = running_find_by_id(mgr, id);
    if (job != nullptr && load_state(job) == -1) job = nullptr;
    if (job != nullptr)
      ref.take(job);
    else if (mgr->queued_count >= 0)
      removed = queue_remove_by_id(mgr, id);
  }
  run_job* job = ref.get();
  if (job != nullptr) {
    const char* action;
    int ok;
    if (req->killProc != 0) {
      if (state_file_wanted(mgr, job)) job_state_file_query(mgr, job);
      action = "kill job";
      ok = jp_kill(job->proc);
    } else {
      int wait = req->waitTime != nullptr ? *req->waitTime : 0;
      if (wait > k_max_wait_secs) wait = k_max_wait_secs;
      if (wait > 0) log_message("rid:%u; will wait for up to %d secs for cancel call", rid, wait);
      action = "cancel job";
      ok = jp_cancel(job->proc, wait > 0 ? wait * 1000 : k_cancel_ms);
      if (ok) {
        if (wait > 0) log_message("rid:%u; will wait up to %d secs for job to stop running", rid, wait);
        ok = !jp_run_check(job->proc, wait > 0 ? wait * 1000 : k_stop_ms);
        action = "runCheck canceled job";
      }
    }
    if (!ok) {
      log_message("rid:%u; failed to %s '%s'; ID: %s; err: %s", rid, action, job->job_name,
                  req->jobId, jp_last_error(job->proc));
      return ZNS_ERR_GENERAL;
    }
    log_message("rid:%u; %s '%s' successfully; ID %s", rid, action, job->job_name, req->jobId);
    ref.reset();
  } else if (removed != nullptr) {
    int remain;
    {
      bjl_hold hold(mgr->bjl, VQ_LOCK_SHARED);
      remain = mgr->queued_count;
    }
    log_message("rid:%u; deleted queued job '%s' (%d remain); job ID: %s", rid, removed->job->job_name,
                remain, req->jobId);
    cancel_queued(mgr, removed, rid);
  } else {
    log_message("rid:%u; failed to find a running job ID: %s", rid, req->jobId);
    return ZNS_ERR_NOT_RUNNING;
  }
  char* text = ra != nullptr ? ra->duplicate(ra, "success") : nullptr;
  if (text == nullptr) return ZNS_ERR_NO_MEMORY;
  if (status != nullptr)
    *status = text;
  else
    ra->release(ra, text);
  return 0;
}

extern "C" int job_unload_processes(job_mgr* mgr, const result_alloc* ra, auth_user* user, uint32_t rid,
                                    void** out) {
  (void)ra;
  if (out != nullptr) *out = nullptr;
  security_mgr* sec = mgr->core != nullptr ? mgr->core->security : nullptr;
  if (!sec_check_access(sec, user, CMD_UNLOAD_PROCESSES, SEC_KIND_NONE, nullptr, nullptr, rid)) {
    log_message("rid:%u; authorization denied (not admin)", rid);
    return ZNS_ERR_DENIED;
  }
  pp_unload_idle(mgr->core->proc_pool);
  return 0;
}

extern "C" void job_mgr_shutdown(job_mgr* mgr) {
  zns_note_call("job_mgr_shutdown");
  finishers_stop(mgr);
  if (mgr->bjl != nullptr) {
    if (mgr->queued_count > 0) {
      int removed = 0;
      for (queued_job* q = mgr->queue_head; q != nullptr;) {
        queued_job* next = q->next;
        queued_job_free(q);
        removed++;
        q = next;
      }
      mgr->queue_head = mgr->queue_tail = nullptr;
      log_message("rid:%u; removed %d jobs from the queue", 0u, removed);
      mgr->queued_count = 0;
      mgr->queued_bytes = 0;
    }
    for (int32_t i = 0; i < mgr->running_count; i++) {
      run_job* job = mgr->running[i];
      std::string text = id_text(job);
      bool canceled = false;
      if (job->state_file_flag && jp_cancel(job->proc, k_shutdown_cancel_ms))
        canceled = !jp_run_check(job->proc, k_shutdown_check_ms);
      if (canceled)
        log_message("rid:%u; canceled running job %s", job->rid, text.c_str());
      else if (jp_kill(job->proc))
        log_message("rid:%u; killed running job %s", job->rid, text.c_str());
      else
        log_message("rid:%u; unresponsive job %s", job->rid, text.c_str());
    }
    while (mgr->running_count > 0) job_finish(mgr, mgr->running[mgr->running_count - 1], JOB_STATE_CANCELED);
    if (mgr->history_mutex != nullptr) {
      history_close(mgr);
      delete static_cast<std::mutex*>(mgr->history_mutex);
      mgr->history_mutex = nullptr;
    }
    for (done_job* d = mgr->done_head; d != nullptr;) {
      done_job* next = d->next;
      run_job_free(d->job);
      free(d);
      d = next;
    }
    mgr->done_head = mgr->done_tail = nullptr;
    vqLockDestroy(mgr->bjl);
    mgr->bjl = nullptr;
  }
  free(mgr->running);
  mgr->running = nullptr;
  mgr->running_count = 0;
  mgr->initialized = 0;
  delete static_cast<job_finishers*>(mgr->finishers);
  mgr->finishers = nullptr;
}

/* ---- lookups ----------------------------------------------------------- */

extern "C" run_job* running_find_by_id(job_mgr* mgr, const job_id* id) {
  for (int32_t i = 0; i < mgr->running_count; i++)
    if (same_job(mgr->running[i], id)) return mgr->running[i];
  return nullptr;
}

extern "C" run_job* running_find_by_user_id(job_mgr* mgr, const char* uid) {
  for (int32_t i = 0; i < mgr->running_count; i++)
    if (same_user_job(mgr->running[i], uid)) return mgr->running[i];
  return nullptr;
}

extern "C" queued_job* queued_find_by_id(job_mgr* mgr, const job_id* id) {
  for (queued_job* q = mgr->queue_head; q != nullptr; q = q->next)
    if (same_job(q->job, id)) return q;
  return nullptr;
}

extern "C" queued_job* queued_find_by_user_id(job_mgr* mgr, const char* uid) {
  for (queued_job* q = mgr->queue_head; q != nullptr; q = q->next)
    if (same_user_job(q->job, uid)) return q;
  return nullptr;
}

extern "C" done_job* done_find_by_id(job_mgr* mgr, const job_id* id, done_job** prev) {
  done_job* before = nullptr;
  for (done_job* d = mgr->done_head; d != nullptr; before = d, d = d->next) {
    if (!same_job(d->job, id)) continue;
    if (prev != nullptr) *prev = before;
    return d;
  }
  return nullptr;
}

extern "C" done_job* done_find_by_user_id(job_mgr* mgr, const char* uid, done_job** prev) {
  done_job* before = nullptr;
  for (done_job* d = mgr->done_head; d != nullptr; before = d, d = d->next) {
    if (!same_user_job(d->job, uid)) continue;
    if (prev != nullptr) *prev = before;
    return d;
  }
  return nullptr;
}

extern "C" queued_job* queue_remove_by_id(job_mgr* mgr, const job_id* id) {
  queued_job* before = nullptr;
  for (queued_job* q = mgr->queue_head; q != nullptr; before = q, q = q->next) {
    if (!same_job(q->job, id)) continue;
    if (before != nullptr)
      before->next = q->next;
    else
      mgr->queue_head = q->next;
    if (mgr->queue_tail == q) mgr->queue_tail = before;
    q->next = nullptr;
    mgr->queued_count--;
    mgr->queued_bytes -= q->bytes;
    return q;
  }
  return nullptr;
}

/* The new name is the old one with a '.' and a unique suffix, made with an
** exclusive create and deleted again just before the rename. */
extern "C" int file_backup_rename(const char* dir, const char* name) {
  char path[ZNS_PATH_SIZE];
  zns_path_join(path, sizeof path, dir, name);
  vqos_file_info st;
  if (vqos_stat(path, &st) != 0) {
    if (errno == ENOENT) return 0;
    log_message("error %d doing stat on file:  %s", errno, path);
    return ZNS_ERR_GENERAL;
  }
  log_message("renaming existing file:  %s", path);
  std::string fresh;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; attempt++) {
    char suffix[7];
    zns_unique_suffix(suffix);
    fresh = std::string(path) + "." + suffix;
    fd = vqos_open(fresh.c_str(), VQOS_OPEN_WRITE | VQOS_OPEN_CREATE | VQOS_OPEN_EXCL, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    int err = errno;
    log_message("error %d creating temp file", err);
    return ZNS_ERR_TEMP_FILE;
  }
  vqos_close(fd);
  if (vqos_unlink(fresh.c_str()) != 0) {
    log_message("error %d deleting temp file %s", errno, fresh.c_str());
    return ZNS_ERR_GENERAL;
  }
  if (rename(path, fresh.c_str()) != 0) {
    log_message("error %d renaming file  %s  to  %s", errno, path, fresh.c_str());
    return ZNS_ERR_GENERAL;
  }
  log_message("new name is  %s", fresh.c_str());
  return 0;
}
