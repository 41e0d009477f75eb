/*
** Administration of the data-service worker pool (rtsvc_admin.h):
** preloading, the run-time maximum and unloading. The unload operations
** and the maximum change hold `lsa` for their whole run; preloading takes
** it only to claim and give back slots. Tested by rtsvc_admin_test.py with
** the real program and real vqwsvc workers.
*/
#include "rtsvc_admin.h"

#include <stdlib.h>
#include <string.h>

#include <vector>

#include <time.h>

#include "accounts.h"
#include "names.h"
#include "procsvc.h"
#include "rtsvc_pool.h"
#include "security.h"
#include "zns_backend.h"

namespace {

const char k_max_num_key[] = "ZMSERVER/SOAP/DATA_SVC/MAX_NUM";
const char k_invalid_contents[] = "SOAP Request Had Invalid Contents";
const char k_invalid_count[] = "Request Has Invalid Count";

// Distinct from ZNS_ERR_GENERAL so that rtsvc_kill_by_user_job_id can tell a job id that no worker
// runs from a kill that was refused.
enum { ADMIN_NO_JOB = -16 };

/* Queue tasks scheduled by one raise of the maximum: each takes queued
** requests until none fits, so a few are enough however much it grew. */
constexpr int k_max_queue_tasks = 64;

bool queue_on(rtsvc_server* s) { return s->config != nullptr && s->config->data_svc_queue != 0; }

/* The slots the array holds: it keeps the largest size it ever had. */
int slot_capacity(rtsvc_server* s) {
  // A stored capacity of 0 means the maximum has not been changed yet, so the array still has the
  // configured size. Once the maximum is changed that equation no longer holds, which is why
  // rtsvc_set_max_num records the capacity before it writes the new value.
  return s->slot_capacity > 0 ? s->slot_capacity : s->config->data_svc_max_num;
}

/* A failure of the request: HTTP status for REST, else -1 (the fault or
** status already set). */
int rest_or(call_ctx* cx, int status) {
  // For REST the status is only handed back and the context is left alone. Otherwise it goes into
  // the context, unless an earlier error is already there, which then stays.
  if (cx->rest) return status;
  if (cx->error == 0) call_status(cx, status);
  return ZNS_ERR_GENERAL;
}

const char* job_of(loaded_svc* w) { return w->job_name != nullptr ? w->job_name : "<Job Not Loaded>"; }

}  // namespace

// Needs `lsa` held by the caller, since the slot is read, checked and perhaps killed in one go.
// Returns 0 also when a busy worker was merely marked, so 0 does not mean that the process has
// gone.
extern "C" int rtsvc_unload_slot(call_ctx* cx, int index, int kill) {
  rtsvc_server* s = rtsvc_of(cx);
  uint32_t rid = cx->rid;
  security_mgr* security = s->core->security;
  loaded_svc* w = s->slots[index];
  if (w == nullptr) {
    log_message("rid:%u; cannot unload VQWSVC in slot %d as it is in the process of being started", rid, index);
    return ZNS_ERR_GENERAL;
  }
  log_message("rid:%u; authorizing access to VQWSVC id %u with svc job %s", rid, w->worker_id, job_of(w));
  // Two different rights apply. Killing a worker in the middle of a request is checked against the
  // user id of that request, while unloading, or killing an idle worker, is checked against the
  // loaded service's name. An idle worker therefore needs the unload right even when kill is 1.
  if (w->running != nullptr && kill) {
    if (!sec_check_access(security, call_user(cx), CMD_TERMINATE_JOB, -1, nullptr, w->running->user_id, rid)) {
      log_message("rid:%u; authorization denied (not owner)", rid);
      return ZNS_ERR_GENERAL;
    }
  } else {
    if (!sec_check_access(security, call_user(cx), CMD_UNLOAD_SVC, OBJ_TOLVSERVICE, w->job_name, nullptr, rid)) {
      log_message("rid:%u; service cannot be killed by this user", rid);
      return ZNS_ERR_GENERAL;
    }
    if (w->running != nullptr) {
      // Only state 0 is raised to 1. A worker that a lowered maximum has already put in state 2,
      // or one in state 3, keeps its state, so a later plain unload does not undo that mark.
      if (w->state == 0) w->state = 1;
      log_message("rid:%u; service scheduled to be killed once idle", rid);
      return 0;
    }
  }
  // Reached for a busy worker with kill set and for an idle worker with either value of kill, as
  // an idle one has nothing to wait for.
  rtsvc_kill_worker(s, index, rid);
  return 0;
}

/* ---- preload ---- */

extern "C" void rtsvc_preload_instances(rtsvc_server* s, svc_count_list* list, running_svc* tmpl, uint32_t rid,
                                        int* started, int* not_started) {
  *started = *not_started = 0;
  bool progress = true;
  // Each pass tries one instance of every entry that still has a count, so that a short pool is
  // shared among the services. Counts a=2 and b=1 give the order a, b, a. A pass sets progress
  // only when it has lowered a count by one, so the loop ends.
  while (progress) {
    progress = false;
    bool left = false;
    for (int e = 0; e < list->count; e++) left = left || list->counts[e] > 0;
    if (!left) break;
    for (int e = 0; e < list->count; e++) {
      if (list->counts[e] <= 0) continue;
      // Looked at before each instance, because starting workers can take long and a server that
      // is no longer running must not get new ones. The counts reached so far stay in the caller's
      // variables.
      if (__atomic_load_n(s->running, __ATOMIC_SEQ_CST) != 1) return log_message("rid:%u; started %d svcs; not started %d", rid, *started, *not_started);
      const char* name = list->names[e];
      int index = -1;
      loaded_svc* worker = nullptr;
      pool_lock(s->lsa_lock);
      // An idle worker without a job is preferred to a new process; it works even when the pool is
      // at its maximum. Its slot is set to null while the lock is held, so other scans pass over
      // it once the lock is released for the slow load.
      for (int i = 0; i < s->slot_count && index < 0; i++) {
        loaded_svc* w = s->slots[i];
        if (w != nullptr && w->running == nullptr && w->state != 3 && w->job_name == nullptr) {
          index = i;
          worker = w;
          s->slots[i] = nullptr;
        }
      }
      // With no worker to reuse, the array's used part grows by one. With a maximum of 4 and
      // slot_count 3, slot 3 is claimed and slot_count becomes 4. The null entry holds the place
      // until the worker is stored.
      if (index < 0 && s->slot_count < s->config->data_svc_max_num) {
        index = s->slot_count++;
        s->slots[index] = nullptr;
      }
      pool_unlock(s->lsa_lock);
      if (index < 0) {
        for (int k = e; k < list->count; k++) {
          if (list->counts[k] <= 0) continue;
          log_message("rid:%u; skip preloading %d instances of %s", rid, list->counts[k], list->names[k]);
          *not_started += list->counts[k];
          list->counts[k] = 0;
        }
        log_message("rid:%u; max number of VQWSVCs is already loaded", rid);
        log_message("rid:%u; started %d svcs; not started %d", rid, *started, *not_started);
        return;
      }
      int rc;
      running_svc* rsvc = tmpl;
      if (worker != nullptr) {
        log_message("rid:%u; reusing slot %d with VQWSVC id %u; no job loaded", rid, index, worker->worker_id);
        rc = rtsvc_reuse_worker(s, worker, index, rsvc, name, 0, nullptr);
      } else {
        log_message("rid:%u; using empty slot %d", rid, index);
        rc = wlpsl_start_new_proc(s, index, rsvc, name, 0, nullptr, &worker);
      }
      // What counts here is whether there is a worker, not rc: a worker that exists goes back into
      // its slot even if loading the service failed. Without one the claimed slot is given back,
      // or it would stay null and use up a place in the pool.
      if (worker != nullptr) {
        pool_lock(s->lsa_lock);
        s->slots[index] = worker;
        pool_unlock(s->lsa_lock);
      } else {
        rtsvc_release_slot(s, index);
      }
      if (rc == 0) {
        (*started)++;
        list->counts[e]--;
        progress = true;
      } else if (rc == RTSVC_NOT_FOUND) {
        // A service that does not exist is dropped with all its instances, since another try would
        // end the same way. They enter neither total: a request for 3 of a missing job reports 0
        // started and 0 not started.
        list->counts[e] = 0;
        log_message("rid:%u; will not try to preload this service", rid);
      } else {
        (*not_started)++;
        log_message("rid:%u; err %d preloading svc: %s", rid, rc, name);
        // Other errors use up one instance only, so the remaining ones of this entry are still
        // tried in later passes.
        list->counts[e]--;
        progress = true;
      }
    }
  }
  log_message("rid:%u; started %d svcs; not started %d", rid, *started, *not_started);
}

extern "C" int rtsvc_preload_request(call_ctx* cx, svc_preload_request* req, svc_preload_response* counts) {
  rtsvc_server* s = rtsvc_of(cx);
  uint32_t rid = cx->rid;
  security_mgr* security = s->core->security;
  counts->numberStarted = counts->numberNotStarted = 0;
  svc_count_list list = {};
  std::vector<char*> names;
  std::vector<int> numbers;
  int all_count = 0;
  // A single item with a null or empty name stands for all services, and its count applies to each
  // of them. An empty name in a longer list does not have this meaning, and a null one there is
  // refused below.
  bool all = req->preloadSvcCount == 1 && req->preloadSvc[0] != nullptr &&
             (req->preloadSvc[0]->name == nullptr || req->preloadSvc[0]->name[0] == '\0');
  if (all) {
    all_count = req->preloadSvc[0]->count;
    if (all_count <= 0) {
      log_message("rid:%u; request to preload all services has invalid count %d", rid, all_count);
      call_sender_fault(cx, "Invalid SOAP Request Contents", nullptr);
      return ZNS_ERR_GENERAL;
    }
    // Must be set before the listing call, which is given no other source for the instance count.
    list.default_count = all_count;
    int rc = rtsvc_list_all_for_preload(s->core, &list);
    if (rc != 0) return rc;
    log_message("rid:%u; request to preload %d instances of all %d services", rid, all_count, list.count);
  } else {
    log_message("rid:%u; request to preload %d specific services", rid, req->preloadSvcCount);
    for (int i = 0; i < req->preloadSvcCount; i++) {
      if (req->preloadSvc[i] == nullptr || req->preloadSvc[i]->name == nullptr) {
        log_message("rid:%u; preload item %d has NULL name", rid, i);
        return ZNS_ERR_BAD_REQUEST;
      }
      // normalize_path edits its argument in place, so it works on a copy and the caller's request
      // keeps its text.
      char* name = call_strdup(cx, req->preloadSvc[i]->name);
      if (name == nullptr) {
        log_message("rid:%u; failed to allocate memory", rid);
        return ZNS_ERR_NO_MEMORY;
      }
      normalize_path(name);
      names.push_back(name);
      numbers.push_back(req->preloadSvc[i]->count);
    }
    // The list borrows the storage of the two vectors. They must not grow after this, and they
    // live until the function returns, past the preloading that uses up the counts.
    list.names = names.data();
    list.counts = numbers.data();
    list.count = (int)names.size();
  }
  /* the listing's arrays are the heap's; this request's are its own */
  struct list_guard {
    svc_count_list* l;
    bool owned;
    // Runs on every return below and frees names and arrays only for the all-services form. For
    // named services the arrays belong to the vectors, and freeing them here as well would be a
    // double free.
    ~list_guard() {
      if (!owned) return;
      for (int i = 0; i < l->count; i++) free(l->names[i]);
      free(l->names);
      free(l->counts);
    }
  } guard{&list, all};
  if (list.count == 0) {
    call_sender_fault(cx, k_invalid_count, nullptr);
    log_message("rid:%u; no svcs will be preloaded", rid);
    return ZNS_ERR_GENERAL;
  }
  // The two results choose the failure answer. Counts 0 and -1 leave positive false, which gives
  // the invalid count fault; a valid count of 1 that the user may not preload sets positive but
  // not passed, which gives 403.
  int passed = 0;
  bool positive = false;
  for (int e = 0; e < list.count; e++) {
    if (list.counts[e] <= 0) {
      log_message("rid:%u; service %s will not be preloaded; request has invalid instances count %d", rid,
                  list.names[e], list.counts[e]);
      list.counts[e] = 0;
      continue;
    }
    positive = true;
    log_message("rid:%u; preload %d instances of service %s; authorizing...", rid, list.counts[e], list.names[e]);
    if (!sec_check_access(security, call_user(cx), CMD_PRELOAD_SVC, OBJ_TOLVSERVICE, list.names[e], nullptr, rid)) {
      // Add the refused count to the answer before clearing it. The zero then makes
      // rtsvc_preload_instances pass over the entry.
      counts->numberNotStarted += list.counts[e];
      list.counts[e] = 0;
      log_message("rid:%u; no instances of service %s will be preloaded", rid, list.names[e]);
      continue;
    }
    passed++;
  }
  if (passed == 0) {
    if (positive) call_status(cx, 403);
    else call_sender_fault(cx, k_invalid_count, nullptr);
    log_message("rid:%u; no svcs will be preloaded", rid);
    return ZNS_ERR_GENERAL;
  }
  running_svc* tmpl = call_new<running_svc>(cx);
  char uname[257];
  if (tmpl == nullptr) {
    log_message("rid:%u; failed to allocate memory", rid);
    return ZNS_ERR_NO_MEMORY;
  }
  tmpl->rid = rid;
  tmpl->command = RTSVC_PRELOAD;
  sec_user_id(security, call_user(cx), tmpl->user_id);
  sec_user_name(security, call_user(cx), uname, sizeof uname);
  tmpl->user_name = call_strdup(cx, uname);
  int started = 0, not_started = 0;
  rtsvc_preload_instances(s, &list, tmpl, rid, &started, &not_started);
  counts->numberStarted = started;
  // Added, not assigned, because the instances refused by the access check are already in this
  // total.
  counts->numberNotStarted += not_started;
  // One started instance is enough for success; the caller learns of the others from
  // numberNotStarted.
  return started > 0 ? 0 : ZNS_ERR_GENERAL;
}

/* ---- the maximum ---- */

extern "C" int rtsvc_set_max_num(call_ctx* cx, svc_max_num_request* req, svc_max_num_response* answer) {
  rtsvc_server* s = rtsvc_of(cx);
  uint32_t rid = cx->rid;
  int n = req->maxNum;
  pool_lock(s->lsa_lock);
  int o = s->config->data_svc_max_num;
  answer->previousMax = o;
  answer->notYetSet = RTSVC_MAX_SET;
  if (n == o) {
    log_message("rid:%u; request has the same max num as is already set (%d)", rid, o);
  } else if (n > o) {
    log_message("rid:%u; request to increase %s from %d to %d", rid, k_max_num_key, o, n);
    // Compared with the capacity and not with the old maximum, since a decrease never shrinks the
    // array. After going from 10 to 4, a raise to 8 needs no new memory.
    if (n > slot_capacity(s)) {
      void* grown = realloc(s->slots, sizeof(loaded_svc*) * (size_t)n);
      if (grown == nullptr) {
        pool_unlock(s->lsa_lock);
        log_message("rid:%u; failed to realloc loaded svcs array", rid);
        return ZNS_ERR_NO_MEMORY;
      }
      s->slots = static_cast<loaded_svc**>(grown);
      // The new tail must be null before a scan can reach it. slot_capacity(s) still gives the old
      // size here, so the field may be updated only after this loop; set earlier, it would leave
      // the new entries uninitialised.
      for (int i = slot_capacity(s); i < n; i++) s->slots[i] = nullptr;
      s->slot_capacity = n;
    } else if (s->slot_capacity == 0) {
      s->slot_capacity = slot_capacity(s);
    }
    s->config->data_svc_max_num = n;
    // Requests may be waiting for a place that now exists. One task is scheduled for each added
    // slot up to the limit: 10 to 12 schedules 2, 10 to 200 schedules 64.
    if (queue_on(s))
      for (int i = o; i < n && i - o < k_max_queue_tasks; i++) rtsvc_schedule_queue(s);
  } else {
    log_message("rid:%u; request to decrease %s from %d to %d; %d svcs are currently loaded", rid, k_max_num_key, o, n,
                s->slot_count);
    if (s->slot_capacity == 0) s->slot_capacity = slot_capacity(s);
    if (n >= s->slot_count) {
      log_message("rid:%u; only the value of %s is being changed", rid, k_max_num_key);
      s->config->data_svc_max_num = n;
    } else {
      log_message("rid:%u; will unload idle svcs", rid);
      // E is the number of slots expected to remain. With 5 slots in use, 3 idle and 2 busy, and
      // all unloads allowed, a new maximum of 2 is met by the idle ones alone. A new maximum of 1
      // leaves E at 2 after this first loop.
      int e = s->slot_count;
      /* Only a slot really unloaded lowers E; a refused one stays counted. */
      std::vector<bool> refused((size_t)s->slot_count, false);
      for (int i = 0; i < s->slot_count && e > n; i++) {
        loaded_svc* w = s->slots[i];
        if (w == nullptr || w->running != nullptr) continue;
        // A worker in state 3 is already on its way out and counts as gone without another call.
        // For the others the access check of rtsvc_unload_slot applies, so the right to change the
        // maximum does not by itself allow unloading.
        if (w->state == 3 || rtsvc_unload_slot(cx, i, 1) == 0) e--;
        else refused[(size_t)i] = true;
      }
      if (e == n) {
        s->config->data_svc_max_num = n;
      } else {
        // The maximum is held at the slots that remain, not at the number asked for. If two idle
        // workers are both refused and 1 is asked for, the maximum becomes 2.
        s->config->data_svc_max_num = e;
        log_message("rid:%u; temporarily setting new max VQWSVC count to %d", rid, e);
        log_message("rid:%u; VQWSVCs that are currently busy will be scheduled to be unloaded once they become idle",
                    rid);
        int starting = 0;
        for (int i = 0; i < s->slot_count && e > n; i++) {
          loaded_svc* w = s->slots[i];
          // Slots that cannot be marked are an empty one, whose worker is held elsewhere, and one
          // whose unload was refused above. A single one met before E reaches the target is enough
          // to answer RTSVC_MAX_STARTING.
          if (w == nullptr || refused[(size_t)i]) {
            starting++;
          } else if (w->running != nullptr && w->state != 3) {
            // State 2 replaces a plain unload mark of 1, and lowers_max records that this worker's
            // departure is to bring the maximum down. E falls with each mark, so no more workers
            // are marked than the decrease needs.
            w->state = 2;
            w->lowers_max = 1;
            log_message("rid:%u; svc %s with id %u has been scheduled to be unloaded once it becomes idle", rid,
                        job_of(w), w->worker_id);
            e--;
          }
        }
        if (starting > 0) {
          log_message("rid:%u; found %d VQWSVCs that were in the process of starting up and could not be flagged to be "
                      "unloaded.",
                      rid, starting);
          answer->notYetSet = RTSVC_MAX_STARTING;
        } else {
          answer->notYetSet = RTSVC_MAX_PENDING;
        }
      }
    }
  }
  pool_unlock(s->lsa_lock);
  return 0;
}

extern "C" int rtsvc_set_max_num_request(call_ctx* cx, svc_max_num_request* req, svc_max_num_response* answer) {
  uint32_t rid = cx->rid;
  int rc = 0;
  if (req == nullptr || req->maxNum <= 0) {
    log_message("rid:%u; invalid maxNum %d", rid, req != nullptr ? req->maxNum : 0);
    call_sender_fault(cx, k_invalid_contents, nullptr);
    rc = ZNS_ERR_GENERAL;
  } else if (req->objType != OBJ_TOLVSERVICE) {
    log_message("rid:%u; invalid object type: %d", rid, req->objType);
    call_sender_fault(cx, "Unsupported Object Type in SOAP Request", nullptr);
    rc = ZNS_ERR_GENERAL;
  } else if (!sec_check_access(cx->core->security, call_user(cx), CMD_MAX_NUM_JOBS, -1, nullptr, nullptr,
                               rid)) {
    call_status(cx, 403);
    rc = ZNS_ERR_GENERAL;
  } else {
    rc = rtsvc_set_max_num(cx, req, answer);
    log_message("<<<<< rid:%u; finished processing request", rid);
    // Covers failures that set no fault of their own, such as the failed growth of the slots
    // array.
    if (rc != 0 && cx->error == 0) call_receiver_fault(cx, "Internal Server Error", nullptr);
  }
  return rc;
}

/* ---- unloading ---- */

extern "C" int rtsvc_kill_by_user_job_id(call_ctx* cx, svc_unload_request* req, svc_unload_response* answer) {
  rtsvc_server* s = rtsvc_of(cx);
  uint32_t rid = cx->rid;
  log_message("rid:%u; request to kill running data svc by usrId: %s", rid, req->usrJobId);
  int rc = ADMIN_NO_JOB;
  pool_lock(s->lsa_lock);
  for (int i = 0; i < s->slot_count; i++) {
    loaded_svc* w = s->slots[i];
    if (w == nullptr || w->running == nullptr || w->running->user_job_id == nullptr ||
        strcmp(w->running->user_job_id, req->usrJobId) != 0)
      continue;
    if (rtsvc_unload_slot(cx, i, 1) != 0) {
      // A match that may not be killed is reported as 403, unlike a job id that was not found,
      // which leaves the context untouched and returns ADMIN_NO_JOB.
      call_status(cx, 403);
      rc = ZNS_ERR_GENERAL;
    } else {
      answer->numberKilled = 1;
      answer->numberSchedToUnload = 0;
      answer->someFailed = 0;
      rc = 0;
    }
    // The search ends at the first match whatever the outcome, so at most one worker is killed per
    // request.
    break;
  }
  pool_unlock(s->lsa_lock);
  if (rc == ADMIN_NO_JOB) log_message("rid:%u; svc not found", rid);
  return rc;
}

// Expects at least one item, with no null items or names, and names already normalized;
// rtsvc_unload_request sees to this.
extern "C" int rtsvc_unload_services(call_ctx* cx, svc_unload_request* req, svc_unload_response* answer) {
  rtsvc_server* s = rtsvc_of(cx);
  uint32_t rid = cx->rid;
  bool rest = cx->rest != 0;
  answer->numberKilled = answer->numberSchedToUnload = answer->someFailed = 0;
  struct lsa_hold {
    rtsvc_server* s;
    // The lock is tied to the scope because the function has many returns. It covers lookup and
    // unloading together, so an index that was found still refers to the same worker when it is
    // used.
    explicit lsa_hold(rtsvc_server* srv) : s(srv) { pool_lock(s->lsa_lock); }
    ~lsa_hold() { pool_unlock(s->lsa_lock); }
  } hold(s);
  if (s->slot_count == 0) {
    log_message("rid:%u; no service processes are running; nothing to unload", rid);
    return rest ? 404 : 0;
  }
  svc_unload_item* first = req->unloadSvc[0];
  if (req->unloadSvcCount == 1 && first->name[0] == '\0') {
    // Strict here, because the flag decides over every loaded service. For named items below, any
    // flag other than 1 counts as a plain unload.
    if (first->flag != 0 && first->flag != 1) {
      log_message("rid:%u; request had invalid flag %d", rid, first->flag);
      call_sender_fault(cx, "Request Had Invalid Contents", nullptr);
      return rest ? 400 : ZNS_ERR_GENERAL;
    }
    int kill = first->flag;
    int count = s->slot_count;
    if (kill) log_message("rid:%u; request to kill all %d loaded services", rid, count);
    else log_message("rid:%u; request to schedule to unload all %d loaded services", rid, count);
    int done = 0;
    for (int i = 0; i < count; i++) {
      if (rtsvc_unload_slot(cx, i, kill) == 0) {
        done++;
        // The totals follow the flag of the request, not what became of the worker: an idle worker
        // is killed at once under flag 0 too, yet is counted as scheduled.
        if (kill) answer->numberKilled++;
        else answer->numberSchedToUnload++;
      } else {
        answer->someFailed = 1;
      }
    }
    return done > 0 ? 0 : rest_or(cx, 403);
  }
  log_message("rid:%u; request to unload/kill specific services", rid);
  int found = 0, succeeded = 0;
  for (int k = 0; k < req->unloadSvcCount; k++) {
    svc_unload_item* item = req->unloadSvc[k];
    int kill = item->flag == 1;
    auto handle = [&](int i) {
      found++;
      if (rtsvc_unload_slot(cx, i, kill) == 0) {
        succeeded++;
        if (kill) answer->numberKilled++;
        else answer->numberSchedToUnload++;
        return true;
      }
      answer->someFailed = 1;
      return false;
    };
    // The id selects the form: 0 is skipped, a negative one means all instances of the named
    // service, and a positive one means the worker with that id, whose name is then used for the
    // log alone.
    if (item->svcId == 0) {
      log_message("rid:%u; ignoring svc %s with invalid id 0", rid, item->name);
      if (rest) return 404;
    } else if (item->svcId < 0) {
      if (kill) log_message("rid:%u; kill all instances of svc %s", rid, item->name);
      else log_message("rid:%u; unload all instances of svc %s", rid, item->name);
      int here = 0;
      for (int i = 0; i < s->slot_count; i++) {
        loaded_svc* w = s->slots[i];
        if (w == nullptr || w->job_name == nullptr || !rtsvc_same_job(w->job_name, item->name)) continue;
        log_message("rid:%u; found instance of svc %s with id %u", rid, item->name, w->worker_id);
        here++;
        handle(i);
      }
      if (here == 0) {
        log_message("rid:%u; found no instances of svc %s", rid, item->name);
        if (rest) return 404;
      }
    } else {
      int index = -1;
      for (int i = 0; i < s->slot_count && index < 0; i++)
        if (s->slots[i] != nullptr && s->slots[i]->worker_id == (uint32_t)item->svcId) index = i;
      if (index < 0) {
        log_message("rid:%u; svc %s with id %d was not found", rid, item->name, item->svcId);
        if (rest) return 404;
        continue;
      }
      if (kill) log_message("rid:%u; kill svc %s with id %d", rid, item->name, item->svcId);
      else log_message("rid:%u; unload svc %s with id %d", rid, item->name, item->svcId);
      bool ok = handle(index);
      // A REST request that names a worker by id is answered with the result for that worker, and
      // further items are not looked at.
      if (rest) return ok ? 0 : 403;
    }
  }
  // Partial success counts as success, with someFailed set. If nothing matched, both totals are 0
  // and a general error follows. 403 is left for the case where workers were found and every one
  // was refused.
  if (found == 0 || succeeded > 0) {
    if (answer->numberKilled != 0 || answer->numberSchedToUnload != 0) return 0;
    return rest ? 500 : ZNS_ERR_GENERAL;
  }
  return rest_or(cx, 403);
}

extern "C" int rtsvc_unload_request(call_ctx* cx, svc_unload_request* req, svc_unload_response* answer) {
  uint32_t rid = cx->rid;
  answer->numberKilled = answer->numberSchedToUnload = answer->someFailed = 0;
  // The default result is a bad request, so the branches that reject a combination of fields need
  // only log the reason.
  int rc = ZNS_ERR_BAD_REQUEST;
  if (req == nullptr) {
    log_message("rid:%u; invalid unload svc count: %d", rid, 0);
  } else if (req->usrJobId == nullptr) {
    if (req->svcType != nullptr) {
      log_message("rid:%u; svcType with NULL usrJobId", rid);
    } else if (req->unloadSvcCount <= 0 || req->unloadSvc == nullptr) {
      log_message("rid:%u; invalid unload svc count: %d", rid, req->unloadSvcCount);
    } else {
      rc = 0;
      for (int i = 0; i < req->unloadSvcCount && rc == 0; i++) {
        if (req->unloadSvc[i] == nullptr || req->unloadSvc[i]->name == nullptr) {
          log_message("rid:%u; unload svc element %d (or svc name) is NULL", rid, i);
          rc = ZNS_ERR_BAD_REQUEST;
        } else {
          // Done in place for all items before any is unloaded, so a bad later item stops the
          // request while every worker is still untouched.
          normalize_path(req->unloadSvc[i]->name);
        }
      }
      if (rc == 0) rc = rtsvc_unload_services(cx, req, answer);
    }
  } else if (req->unloadSvcCount > 0) {
    log_message("rid:%u; usrJobId and unloadSvc specified", rid);
  } else if (req->svcType == nullptr) {
    log_message("rid:%u; usrJobId with NULL svcType", rid);
  } else if (*req->svcType == OBJ_TOLVSERVICE) {
    rc = rtsvc_kill_by_user_job_id(cx, req, answer);
  } else if (*req->svcType == OBJ_PROCSERVICE) {
    rc = procsvc_kill_by_user_job_id(cx, req, answer);
  } else {
    log_message("rid:%u; invalid svcType: %d", rid, *req->svcType);
  }
  // The sender fault comes first and the general one below only fills a gap, so a more exact error
  // set deeper down, such as 403, reaches the client.
  if (rc == ZNS_ERR_BAD_REQUEST && cx->error == 0) call_sender_fault(cx, k_invalid_contents, nullptr);
  log_message("<<<<< rid:%u; finished processing request", rid);
  if (rc != 0 && cx->error == 0) call_receiver_fault(cx, "Failed To Unload Services", nullptr);
  return rc;
}

/* ---- the loaded list ---- */

namespace {

const char k_changing[] = "[info unavailable; service changing state]";

}  // namespace

extern "C" int loaded_svcs_list(rtsvc_server* server, call_ctx* cx, unsigned rid, int kind,
                                svc_loaded_list* resp) {
  if (kind != 0) {
    call_sender_fault(cx, "Unsupported Object Type in SOAP Request", nullptr);
    return -1;
  }
  int rc = 0;
  vqLockGet(server->lsa_lock, VQ_LOCK_EXCLUSIVE, 1);
  int max = server->config ? server->config->data_svc_max_num : 0;
  /* the slots in use are the first slot_count; one of them is empty while
  ** its worker is taken out to be started, reused or handed a request */
  int used = server->slots ? server->slot_count : 0;
  // Held at 0, as the used slots can exceed the maximum while it is being lowered: a maximum of 2
  // with 3 slots in use would otherwise give -1.
  resp->slotsLeft = max - used > 0 ? max - used : 0;
  if (used == 0) {
    log_message("rid:%u; found no loaded services", rid);
  } else {
    int nulled = 0, killed = 0, busy = 0;
    uint32_t now = (uint32_t)time(nullptr);
    resp->loadedObj = call_new<svc_loaded_object*>(cx, (size_t)used);
    for (int i = 0; resp->loadedObj && i < used; i++) {
      const loaded_svc* w = server->slots[i];
      svc_loaded_object* o = call_new<svc_loaded_object>(cx);
      if (!o) break;
      // -1 means no time limit: it stays for idle workers and for requests without a deadline.
      // With a deadline, 100 at time 90 gives 10, and at time 105 it gives 0, not a negative
      // number.
      o->timeLeft = -1;
      // Such slots are listed with a placeholder name instead of being left out, so the list has
      // one object for each used slot, which the check after the loop relies on.
      if (!w || w->state == 3) {
        if (!w)
          nulled++;
        else
          killed++;
        o->name = call_strdup(cx, k_changing);
        o->loadReqTime = call_strdup(cx, "");
        o->dataAccId = call_strdup(cx, "");
      } else {
        o->name = call_strdup(cx, w->job_name ? w->job_name : "[no job loaded]");
        o->svcId = (int)w->worker_id;
        o->loadReqTime = call_strdup(cx, w->load_time);
        if (w->running) {
          busy++;
          o->dataAccId = call_strdup(cx, w->running->user_id);
          uint32_t deadline = w->running->run_deadline;
          if (deadline != 0) o->timeLeft = deadline > now ? (int)(deadline - now) : 0;
        } else {
          o->dataAccId = call_strdup(cx, "");
        }
      }
      if (!o->name || !o->loadReqTime || !o->dataAccId) break;
      // Counted only when all its strings exist. Any failed allocation therefore leaves the count
      // below used, and that is how the code below detects it; loadedObjCount must be 0 on entry.
      resp->loadedObj[resp->loadedObjCount++] = o;
    }
    if (resp->loadedObjCount < used) {
      log_message("rid:%u; failed to allocate memory", rid);
      rc = -2;
    } else {
      log_message("rid:%u; found %d loaded svcs (%d NULLed; %d KILLed; %d BUSY)", rid, used, nulled,
                  killed, busy);
    }
  }
  vqLockRelease(server->lsa_lock);
  return rc;
}

extern "C" int rtsvc_list_loaded_svcs(call_ctx* cx, int object_kind, svc_loaded_list* resp) {
  unsigned rid = cx->rid;
  call_clear(cx);
  // Kinds 1, 3 and 4 are valid object types and go through the access check, but loaded_svcs_list
  // then refuses them with a different fault, as it lists kind 0 only.
  if (object_kind != 0 && object_kind != 1 && object_kind != 3 && object_kind != 4) {
    log_message("rid:%u; invalid obj type: %d", rid, object_kind);
    return call_sender_fault(cx, "Invalid Object Type in SOAP Request", nullptr);
  }
  rtsvc_server* server = rtsvc_of(cx);
  zns_core* core = cx->core;
  if (!core || !server ||
      !sec_check_access(core->security, call_user(cx), CMD_LOADED_OBJECTS, object_kind, nullptr, nullptr, rid))
    return call_status(cx, 403);
  int rc = loaded_svcs_list(server, cx, rid, object_kind, resp);
  log_message("<<<<< rid:%u; finished processing request", rid);
  if (rc != 0 && !cx->error) {
    call_receiver_fault(cx, "Out Of Memory", nullptr);
    if (cx->rest) call_status(cx, 500);
  }
  // The caller gets the error recorded in the context, not the internal -1 or -2, so a fault must
  // have been set by this point.
  return rc ? cx->error : 0;
}
