/*
** The data-service worker pool (rtsvc_pool.h): every data-service request
** of the SOAP port or the REST interface finds a worker here, preferably one with its job
** loaded, else an idle one without a job, else a new one, else (pool full)
** an idle worker whose job is unloaded; with the queue on, a request that
** finds none waits. The monitor tick removes dead, overrunning and
** idle-too-long workers, one per tick. Tested by rtsvc_pool_test.py with
** the real program and real vqwsvc workers.
*/
#include "rtsvc_pool.h"

#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "jobsubmit.h"
#include "names.h"
#include "os_proc.h"
#include "rtsvc.h"
#include "security.h"
#include "syschar.h"
#include "wlp_server.h"
#include "zns_calls.h"
#include "zns_path.h"

namespace {

const char k_limit_fault[] = "Server reached the limit on number of service processes";

uint32_t now32() { return (uint32_t)time(nullptr); }

bool queue_on(rtsvc_server* s) { return s->config != nullptr && s->config->data_svc_queue != 0; }

/* A run request within the limits that a worker can be given: no more
** rows than one message may hold, no more fields than a row set has. */
bool run_fits(const svc_request* r) {
  return r->dataRowCount <= SVC_MAX_ITEMS && r->fieldDefinitionCount <= VQWLP_MAX_COLUMNS;
}

/* The idle deadline and the end of `running`, under lsa. */
void make_idle(rtsvc_server* s, loaded_svc* w) {
  pool_lock(s->lsa_lock);
  rtsvc_set_idle(s, w);
  pool_unlock(s->lsa_lock);
}

/* Kills a worker that reached its errors limit (tail of the hand-over). */
void kill_for_errors(loaded_svc* w, uint32_t rid) {
  log_message("rid:%u; VQWSVC id %u has reached errors limit", rid, w->worker_id);
  rtsvc_unload_worker(w, rid);
}

/* Readies a worker for the request and makes it busy with it: 0, or -1
** after logging why the reset failed. */
int reset_for(rtsvc_server* s, loaded_svc* w, running_svc* rsvc) {
  int rc = zns_resetVQSVC(w->client);
  if (rc != 0) {
    log_message("rid:%u; failed to resetVQSVC: %d - %s", rsvc->rid, rc, zns_getErrorMessage(w->client));
    return RTSVC_FAILED;
  }
  pool_lock(s->lsa_lock);
  w->running = rsvc;
  pool_unlock(s->lsa_lock);
  return 0;
}

/* The slot choice's last resort: queue the request (or leave the entry queued). */
int queue_request(rtsvc_server* s, svc_queue_elem* elem, running_svc* rsvc, const char* name,
                  uint32_t file_time, void* request, int reason) {
  if (elem != nullptr) return RTSVC_QUEUED;
  if (rsvc->params_out != nullptr) {
    if (rsvc->cx != nullptr) call_receiver_fault(rsvc->cx, k_limit_fault, nullptr);
    return reason;
  }
  pool_lock(s->sq_lock);
  svc_queue_elem* e = rtsvc_enqueue(rsvc, name, file_time, request);
  if (e != nullptr && reason != RTSVC_NO_WORKER) e->tries = 1;
  pool_unlock(s->sq_lock);
  return e != nullptr ? static_cast<int>(RTSVC_QUEUED) : static_cast<int>(RTSVC_NO_MEMORY);
}

}  // namespace

extern "C" void rtsvc_end_request(call_ctx* cx) {
  if (cx != nullptr) cx->port->end(cx);
}

extern "C" int rtsvc_same_job(const char* a, const char* b) {
  return a != nullptr && b != nullptr && np_uchar_icomp(a, b) == 0;
}

extern "C" int rtsvc_at_reuse_limit(const rtsvc_server* s, const loaded_svc* w) {
  int limit = s->config->data_svc_max_requests;
  return limit > 0 && w->uses >= limit ? 1 : 0;
}

extern "C" int rtsvc_run_data_svc(call_ctx* cx, int command, svc_request* request,
                                  svc_params_response* params_out) {
  rtsvc_server* s = rtsvc_of(cx);
  uint32_t rid = cx->rid;
  if (s == nullptr || s->config == nullptr || s->core == nullptr) {
    call_receiver_fault(cx, "Internal Server Error", nullptr);
    return RTSVC_FAILED;
  }
  const char* given = request != nullptr ? request->serviceName : nullptr;
  if (given == nullptr || given[0] == '\0') {
    log_message("rid:%u; no service name was given", rid);
    call_sender_fault(cx, "No Service Name Given", nullptr);
    return RTSVC_FAILED;
  }
  if (strlen(given) >= 4096) {
    log_message("rid:%u; service name too long", rid);
    call_sender_fault(cx, "Service Name Too Long", nullptr);
    return RTSVC_FAILED;
  }
  if (!is_valid_object_name(given)) {
    log_message("rid:%u; invalid file name: %s", rid, given);
    call_sender_fault(cx, "Invalid Service Name", nullptr);
    return RTSVC_FAILED;
  }
  log_message("rid:%u; service name: %s", rid, given);
  char* name = call_strdup(cx, given);
  if (name == nullptr) {
    call_receiver_fault(cx, "Out Of Memory", nullptr);
    return RTSVC_FAILED;
  }
  normalize_path(name);
  uint32_t file_time = 0;
  if (stat_object_file(rid, s->core->data_svc_dir, name, &file_time) != 0) {
    call_sender_fault(cx, "Object Not Found", nullptr);
    return RTSVC_NOT_FOUND;
  }
  if ((command == RTSVC_RUN || command == RTSVC_RUN_TYPED) && !run_fits(request)) {
    log_message("rid:%u; bad request: too many data rows or field definitions", rid);
    call_sender_fault(cx, "Request Too Large", nullptr);
    return RTSVC_FAILED;
  }
  auth_user* user = call_user(cx);
  security_mgr* security = s->core->security;
  if (params_out == nullptr && !sec_check_access(security, user, command, 0, name, nullptr, rid)) {
    call_status(cx, 403);
    return RTSVC_FAILED;
  }
  running_svc* rsvc = call_new<running_svc>(cx);
  char uname[257];
  if (rsvc == nullptr) {
    log_message("rid:%u; failed to allocate running svc handle", rid);
    call_receiver_fault(cx, "Out Of Memory", nullptr);
    return RTSVC_FAILED;
  }
  rsvc->cx = cx;
  rsvc->rid = rid;
  rsvc->command = command;
  sec_user_id(security, user, rsvc->user_id);
  sec_user_name(security, user, uname, sizeof uname);
  rsvc->user_name = call_strdup(cx, uname);
  rsvc->params_out = params_out;
  if (params_out != nullptr) {
    *params_out = svc_params_response{};
    params_out->svcId = (int)file_time;
  }
  char* creds = nullptr;
  /* A request of the server's own (a describe for the job WSDL cache) has
  ** no user and passes no credentials. */
  if (user != nullptr && sec_user_creds(security, user, &creds) != 0) {
    log_message("rid:%u; failed to get credentials string for user %s", rid, uname);
    call_receiver_fault(cx, "Internal Server Error", nullptr);
    return RTSVC_FAILED;
  }
  if (creds != nullptr) {
    rsvc->user_creds = call_strdup(cx, creds);
    memset(creds, 0, strlen(creds));
    free(creds);
    if (rsvc->user_creds == nullptr) {
      log_message("rid:%u; failed to dup credentials string for user %s", rid, uname);
      call_receiver_fault(cx, "Out Of Memory", nullptr);
      return RTSVC_FAILED;
    }
  }
  if (rsvc->user_name == nullptr) {
    log_message("rid:%u; failed to allocate running svc handle", rid);
    call_receiver_fault(cx, "Out Of Memory", nullptr);
    return RTSVC_FAILED;
  }
  /* From here the request may be handed over, answered and freed on
  ** another thread: the caller keeps (and frees) the user. */
  if (cx->user != nullptr) *cx->user = nullptr;
  if (queue_on(s) && params_out == nullptr) {
    pool_lock(s->sq_lock);
    bool waiting = false;
    for (svc_queue_elem* e = s->queue_head; e != nullptr && !waiting; e = e->next) waiting = e->tries == 0;
    if (waiting) {
      svc_queue_elem* e = rtsvc_enqueue(rsvc, name, file_time, request);
      pool_unlock(s->sq_lock);
      return e != nullptr ? static_cast<int>(RTSVC_QUEUED) : static_cast<int>(RTSVC_NO_MEMORY);
    }
    pool_unlock(s->sq_lock);
  }
  return rtsvc_find_slot(nullptr, rsvc, name, file_time, request);
}

/* How long a request without a worker waits, at most, for slots that
** other requests have taken out: k_taken_out_waits steps of
** k_taken_out_wait_us. */
constexpr int k_taken_out_waits = 50;
constexpr int k_taken_out_wait_us = 200;

extern "C" int rtsvc_find_slot(svc_queue_elem* elem, running_svc* rsvc, const char* service_name,
                               uint32_t file_time, void* request) {
  if (elem != nullptr) {
    rsvc = elem->rsvc;
    service_name = elem->service_name;
    file_time = elem->file_time;
    request = elem->request;
  }
  rtsvc_server* s = rsvc->cx != nullptr ? rtsvc_of(rsvc->cx) : nullptr;
  if (s == nullptr) return RTSVC_FAILED;
  uint32_t rid = rsvc->rid;
  int budget = 0, start = 0, taken_out_waits = 0;
  bool first = true;
  int rc = 0, index = -1;
  loaded_svc* worker = nullptr;
  for (;;) {
    enum { none, same, free_worker, victim, fresh } kind = none;
    int free_index = -1, victim_index = -1;
    pool_lock(s->lsa_lock);
    int max_num = s->config->data_svc_max_num;
    if (first) {
      budget = s->slot_count;
      first = false;
    }
    if (s->slot_count > 0) log_message("rid:%u; looking for one of %d loaded VQWSVCs to reuse", rid, s->slot_count);
    int taken_out = 0; /* slots another thread works on now */
    for (int i = start; i < s->slot_count; i++) {
      loaded_svc* w = s->slots[i];
      if (w == nullptr) taken_out++;
      /* a worker at its reuse limit is idle between its answer and its unload */
      if (w == nullptr || w->running != nullptr || w->state == 3 || rtsvc_at_reuse_limit(s, w)) continue;
      if (w->job_name != nullptr && rtsvc_same_job(w->job_name, service_name)) {
        if (w->job_file_time == file_time) {
          kind = same;
          index = i;
          break;
        }
        log_message("rid:%u; job file changed; unloading job from VQWSVC id %u", rid, w->worker_id);
        int left = rtsvc_instances_decrement(s, w->job_name);
        if (left != -1) log_message("rid:%u; remaining job instances: %d", rid, left);
        free(w->job_name);
        w->job_name = nullptr;
      }
      if (w->job_name == nullptr) {
        free_index = i;
      } else if (s->slot_count >= max_num && victim_index < 0) {
        victim_index = i;
      }
    }
    if (kind == none) {
      if (free_index >= 0) {
        kind = free_worker;
        index = free_index;
      } else if (victim_index >= 0) {
        kind = victim;
        index = victim_index;
      } else if (s->slot_count < max_num) {
        kind = fresh;
        index = s->slot_count++;
        s->slots[index] = nullptr;
      }
    }
    worker = nullptr;
    if (kind != none && kind != fresh) {
      worker = s->slots[index];
      s->slots[index] = nullptr;
    }
    pool_unlock(s->lsa_lock);
    /* A slot taken out by another request is mostly a worker that has
    ** answered already and is being put back: waiting a moment for it
    ** serves this request instead of refusing it. */
    if (kind == none && taken_out > 0 && max_num != 0 && !queue_on(s) && taken_out_waits < k_taken_out_waits) {
      taken_out_waits++;
      vqos_nap_us(k_taken_out_wait_us);
      continue;
    }
    if (kind == none) {
      if (max_num != 0 && queue_on(s))
        return queue_request(s, elem, rsvc, service_name, file_time, request, RTSVC_NO_WORKER);
      if (max_num == 0) log_message("rid:%u; max number of VQWSVCs is set to 0", rid);
      else log_message("rid:%u; max number of VQWSVCs is loaded and busy", rid);
      if (rsvc->cx != nullptr) call_receiver_fault(rsvc->cx, k_limit_fault, nullptr);
      return RTSVC_NO_WORKER;
    }
    if (kind == fresh) {
      log_message("rid:%u; using empty slot %d", rid, index);
      rc = wlpsl_start_new_proc(s, index, rsvc, service_name, file_time, request, &worker);
      if (worker == nullptr) {
        rtsvc_release_slot(s, index);
        if (rc == RTSVC_AT_MAX && queue_on(s))
          return queue_request(s, elem, rsvc, service_name, file_time, request, rc);
        return rc != 0 ? rc : RTSVC_FAILED;
      }
      break;
    }
    if (kind == same) {
      log_message("rid:%u; reusing slot %d with VQWSVC id %u; same job", rid, index, worker->worker_id);
      rc = rtsvc_reuse_same_job(s, worker, index, rsvc, request);
    } else {
      if (kind == free_worker)
        log_message("rid:%u; reusing slot %d with VQWSVC id %u; no job loaded", rid, index, worker->worker_id);
      else
        log_message("rid:%u; reusing slot %d with VQWSVC id %u; unloading job: %s", rid, index,
                    worker->worker_id, worker->job_name);
      rc = rtsvc_reuse_worker(s, worker, index, rsvc, service_name, file_time, request);
    }
    if (rc != RTSVC_AT_MIN && rc != RTSVC_AT_MAX) break;
    pool_lock(s->lsa_lock);
    s->slots[index] = worker;
    pool_unlock(s->lsa_lock);
    if (rc == RTSVC_AT_MIN && --budget > 0) {
      start = index + 1;
      continue;
    }
    if (queue_on(s)) return queue_request(s, elem, rsvc, service_name, file_time, request, rc);
    if (rsvc->cx != nullptr) call_receiver_fault(rsvc->cx, k_limit_fault, nullptr);
    return rc;
  }
  /* The tail. After the hand-over the request belongs to the worker's
  ** callbacks: rsvc is not touched once zns_runAsync has succeeded. */
  /* The counts are settled before the hand-over: once the run is the
  ** worker's, its callbacks count its failure and check its limits. */
  bool busy = worker->running != nullptr;
  int prior_errors = worker->errors;
  worker->uses++;
  if (rc == 0) worker->errors = 0;
  if (rc == 0 && busy) {
    int arc = zns_runAsync(worker->client);
    if (arc != 0) {
      log_message("rid:%u; failed to runAsync: %d - %s", rid, arc, zns_getErrorMessage(worker->client));
      make_idle(s, worker);
      rc = RTSVC_FAILED;
      worker->errors = prior_errors;
    } else {
      log_message("rid:%u; turned control over to VQWSVC", rid);
    }
  }
  int max_errs = s->config->data_svc_max_errs;
  if (rc != 0) {
    worker->errors++;
    if (worker->errors == max_errs) kill_for_errors(worker, rid);
  }
  pool_lock(s->lsa_lock);
  s->slots[index] = worker;
  int nulled = 0, killed = 0, nbusy = 0, count = s->slot_count;
  for (int i = 0; i < count; i++) {
    loaded_svc* w = s->slots[i];
    if (w == nullptr) nulled++;
    else if (w->state == 3) killed++;
    else if (w->running != nullptr) nbusy++;
  }
  bool idle_now = worker->running == nullptr;
  log_message("rid:%u; put VQWSVC id %u (%d uses) back into slot %d", rid, worker->worker_id, worker->uses, index);
  log_message("rid:%u; among %d loaded VQWSVCs %d NULLed, %d KILLed, %d BUSY", rid, count, nulled, killed, nbusy);
  pool_unlock(s->lsa_lock);
  if (queue_on(s) && (rc != 0 || idle_now)) rtsvc_schedule_queue(s);
  return rc;
}

extern "C" svc_queue_elem* rtsvc_enqueue(running_svc* rsvc, const char* service_name, uint32_t file_time,
                                         void* request) {
  rtsvc_server* s = rtsvc_of(rsvc->cx);
  svc_queue_elem* e = static_cast<svc_queue_elem*>(call_malloc(rsvc->cx, sizeof(svc_queue_elem)));
  if (e == nullptr) {
    log_message("rid:%u; failed to allocate svc queue element", rsvc->rid);
    call_receiver_fault(rsvc->cx, "Out Of Memory", nullptr);
    return nullptr;
  }
  e->rsvc = rsvc;
  e->service_name = call_strdup(rsvc->cx, service_name);
  e->tries = 0;
  e->file_time = file_time;
  e->request = request;
  e->next = nullptr;
  if (s->queue_tail != nullptr) s->queue_tail->next = e;
  else s->queue_head = e;
  s->queue_tail = e;
  s->queue_size++;
  log_message("rid:%u; request was enqueued; queue size: %d", rsvc->rid, s->queue_size);
  return e;
}

extern "C" void rtsvc_schedule_queue(rtsvc_server* s) {
  if (s->core == nullptr || s->core->thread_pool == nullptr) return;
  int rc = vqTPEnqueueCall(s->core->thread_pool, rtsvc_queue_worker, s, s);
  if (rc != 0) log_message("rid:%u; APR thread_push error: %d", 0u, rc);
}

extern "C" void rtsvc_queue_worker(void* arg) {
  rtsvc_server* s = static_cast<rtsvc_server*>(arg);
  svc_queue_elem *retry_head = nullptr, *retry_tail = nullptr;
  int retries = 0;
  for (;;) {
    pool_lock(s->sq_lock);
    svc_queue_elem* e = s->queue_head;
    if (e != nullptr) {
      s->queue_head = e->next;
      if (s->queue_head == nullptr) s->queue_tail = nullptr;
      s->queue_size--;
      e->next = nullptr;
    }
    int size = s->queue_size;
    pool_unlock(s->sq_lock);
    if (e == nullptr) break;
    uint32_t rid = e->rsvc->rid;
    int command = e->rsvc->command;
    call_ctx* cx = e->rsvc->cx;
    log_message("rid:%u; request was dequeued; queue size: %d", rid, size);
    int rc = rtsvc_find_slot(e, nullptr, nullptr, 0, nullptr);
    if (rc == 0) {
      if (command == RTSVC_DESCRIBE || command == RTSVC_VARIABLES) rtsvc_end_request(cx);
      break;
    }
    if (rc == RTSVC_QUEUED) {
      e->tries++;
      if (retry_tail != nullptr) retry_tail->next = e;
      else retry_head = e;
      retry_tail = e;
      retries++;
      continue;
    }
    if (cx->error == 0) call_receiver_fault(cx, "Internal Server Error", nullptr);
    cx->answer->error(cx);
    log_message("##### rid:%u; sent error to client", rid);
    rtsvc_end_request(cx);
  }
  if (retry_head != nullptr) {
    for (svc_queue_elem* e = retry_head; e != nullptr; e = e->next)
      log_message("rid:%u; request was re-enqueued (try %u)", e->rsvc->rid, (unsigned)e->tries);
    pool_lock(s->sq_lock);
    retry_tail->next = s->queue_head;
    if (s->queue_head == nullptr) s->queue_tail = retry_tail;
    s->queue_head = retry_head;
    s->queue_size += retries;
    int size = s->queue_size;
    pool_unlock(s->sq_lock);
    log_message("rid:%u; queue size: %d", 0u, size);
  }
}

extern "C" void rtsvc_release_slot(rtsvc_server* s, int index) {
  log_message("trying to release VQWSVC slot %d", index);
  int last;
  for (;;) {
    pool_lock(s->lsa_lock);
    last = s->slot_count - 1;
    if (last == index || s->slots[last] != nullptr) break;
    pool_unlock(s->lsa_lock);
    vqos_nap_us(10 * 1000);
  }
  s->slots[index] = s->slots[last];
  s->slots[last] = nullptr;
  s->slot_count--;
  pool_unlock(s->lsa_lock);
  log_message("released VQWSVC slot %d (last slot was %d)", index, last);
}

extern "C" int rtsvc_reuse_same_job(rtsvc_server* s, loaded_svc* w, int index, running_svc* rsvc, void* request) {
  (void)index;
  if (reset_for(s, w, rsvc) != 0) return RTSVC_FAILED;
  int command = rsvc->command;
  int rc = rtsvc_prepare_request(s, w, request);
  if (rc != 0 || rtsvc_done_at_prepare(command)) make_idle(s, w);
  return rc;
}

extern "C" int rtsvc_reuse_worker(rtsvc_server* s, loaded_svc* w, int index, running_svc* rsvc,
                                  const char* service_name, uint32_t file_time, void* request) {
  (void)index;
  uint32_t rid = rsvc->rid;
  if (rtsvc_count_instance_in(s, rid, service_name) != 0) return RTSVC_AT_MAX;
  if (w->job_name != nullptr) {
    if (rtsvc_count_instance_out(s, rid, w->job_name) != 0) {
      log_message("rid:%u; reached min loaded count for: %s", rid, w->job_name);
      rtsvc_instances_decrement(s, service_name);
      return RTSVC_AT_MIN;
    }
    free(w->job_name);
    w->job_name = nullptr;
  }
  if (file_time == 0) {
    int rc = stat_object_file(rid, s->core->data_svc_dir, service_name, &file_time);
    if (rc != 0) {
      rtsvc_instances_decrement(s, service_name);
      return rc;
    }
  }
  char* job = strdup(service_name);
  if (job == nullptr) log_message("rid:%u; failed to strdup job name", rid);
  int rc = job != nullptr ? reset_for(s, w, rsvc) : RTSVC_NO_MEMORY;
  if (rc != 0) {
    free(job);
    rtsvc_instances_decrement(s, service_name);
    return rc;
  }
  w->job_name = job;
  int command = rsvc->command;
  rc = rtsvc_load_job(s, w, request);
  if (rc == 0) {
    if (rtsvc_done_at_prepare(command)) make_idle(s, w);
    w->job_file_time = file_time;
    return 0;
  }
  if (rc == RTSVC_NOT_LOADED) {
    free(w->job_name);
    w->job_name = nullptr;
    rtsvc_instances_decrement(s, service_name);
  }
  make_idle(s, w);
  return rc;
}

namespace {

/* The first entry of the instance-count table for job, or -1. */
int inst_entry(rtsvc_server* s, const char* job) {
  for (int i = 0; i < s->inst_count; i++)
    if (rtsvc_same_job(s->inst_names[i], job)) return i;
  return -1;
}

/* The count of job in the JOB_COUNT_MAX list (min 0) or the JOB_COUNT_MIN
** list (min 1), or -1 when it is not listed. The instance-count table
** holds the names of both lists in that order. */
int listed_limit(rtsvc_server* s, int min, const char* job) {
  const svc_count_list& max_list = s->config->job_count_max;
  const svc_count_list& list = min ? s->config->job_count_min : max_list;
  int first = min ? max_list.count : 0;
  for (int i = 0; i < list.count && first + i < s->inst_count; i++)
    if (rtsvc_same_job(s->inst_names[first + i], job)) return list.counts[i];
  return -1;
}

}  // namespace

extern "C" int rtsvc_count_instance_in(rtsvc_server* s, uint32_t rid, const char* job) {
  int e = inst_entry(s, job);
  if (e < 0) return 0;
  int limit = listed_limit(s, 0, job);
  int rc = 0;
  pool_lock(s->jcs_lock);
  if (limit >= 0 && s->inst_counts[e] >= limit) {
    rc = RTSVC_AT_MAX;
  } else {
    int n = ++s->inst_counts[e];
    if (limit >= 0) log_message("rid:%u; loading job instance # %d", rid, n);
  }
  pool_unlock(s->jcs_lock);
  if (rc != 0) log_message("rid:%u; reached max loaded count", rid);
  return rc;
}

extern "C" int rtsvc_count_instance_out(rtsvc_server* s, uint32_t rid, const char* job) {
  int e = inst_entry(s, job);
  if (e < 0) return 0;
  int minimum = listed_limit(s, 1, job);
  int rc = 0;
  pool_lock(s->jcs_lock);
  if (minimum >= 0 && s->inst_counts[e] <= minimum) {
    rc = RTSVC_AT_MIN;
  } else {
    int n = --s->inst_counts[e];
    if (minimum >= 0) log_message("rid:%u; unloading job instance (down to %d)", rid, n);
  }
  pool_unlock(s->jcs_lock);
  return rc;
}

extern "C" int rtsvc_kill_worker(rtsvc_server* s, int index, uint32_t rid) {
  loaded_svc* w = s->slots[index];
  if (w == nullptr) return 0;
  vqwlpChild* child = zns_getChild(w->client);
  if (child == nullptr) {
    log_message("rid:%u; KILL PROC; NULL from getChild, assuming VQWSVC id %u is already dead", rid, w->worker_id);
    return 0;
  }
  vqwlpChild_kill(child);
  w->state = 3;
  log_message("rid:%u; killed %s VQWSVC id %u pid %u %s%s", rid, w->running != nullptr ? "NOT idle" : "idle",
              w->worker_id, (unsigned)vqwlpChild_getPid(child), w->job_name != nullptr ? "with job: " : "w/o a loaded job",
              w->job_name != nullptr ? w->job_name : "");
  return 0;
}

extern "C" void rtsvc_reap_workers(rtsvc_server* s) {
  zns_note_call("rtsvc_reap_workers");
  if (s == nullptr || s->slots == nullptr || s->lsa_lock == nullptr) return;
  uint32_t now = now32();
  loaded_svc* found = nullptr;
  int index = -1;
  bool dead = false;
  pool_lock(s->lsa_lock);
  for (int i = 0; i < s->slot_count && found == nullptr; i++) {
    loaded_svc* w = s->slots[i];
    if (w == nullptr) continue;
    if (zns_checkVQSVC(w->client)) {
      dead = true;
    } else if (w->running != nullptr && w->running->run_deadline != 0 && now >= w->running->run_deadline) {
      log_message("rid:%u; data svc is running too long and will be killed", w->running->rid);
      rtsvc_kill_worker(s, i, w->running->rid);
    } else if (w->running == nullptr && w->idle_deadline != 0 && now >= w->idle_deadline) {
      log_message("VQWSVC with id %u is idle too long and will be killed", w->worker_id);
      rtsvc_kill_worker(s, i, 0);
    } else {
      continue;
    }
    found = w;
    index = i;
    s->slots[i] = nullptr;
  }
  pool_unlock(s->lsa_lock);
  if (found == nullptr) return;
  if (dead) log_message("VQWSVC with id %u was found dead", found->worker_id);
  rtsvc_release_slot(s, index);
  __atomic_add_fetch(&s->pending_deaths, 1, __ATOMIC_SEQ_CST);
  zns_release(found->client);
}

namespace {

/* Kills every worker of the pool not killed yet; the slots in use. */
int kill_all(rtsvc_server* s) {
  pool_lock(s->lsa_lock);
  int count = s->slot_count;
  for (int i = 0; i < count; i++)
    if (s->slots[i] != nullptr && s->slots[i]->state != 3) {
      rtsvc_kill_worker(s, i, 0);
      s->slots[i]->state = 3;
    }
  pool_unlock(s->lsa_lock);
  return count;
}

}  // namespace

extern "C" void rtsvc_pool_shutdown(rtsvc_server* s) {
  /* queued requests */
  if (s->config != nullptr && s->config->data_svc_queue && s->sq_lock != nullptr) {
    log_message("clear queue");
    pool_lock(s->sq_lock);
    svc_queue_elem* e = s->queue_head;
    s->queue_head = s->queue_tail = nullptr;
    s->queue_size = 0;
    pool_unlock(s->sq_lock);
    while (e != nullptr) {
      svc_queue_elem* next = e->next;
      call_ctx* cx = e->rsvc->cx;
      call_sender_fault(cx, "Server Is Shutting Down", nullptr);
      cx->answer->error(cx);
      rtsvc_end_request(cx);
      e = next;
    }
  }
  /* loaded workers */
  if (s->slots != nullptr && s->lsa_lock != nullptr) {
    log_message("kill loaded services");
    log_message("acquire lock");
    kill_all(s);
    log_message("release lock");
    for (;;) {
      /* A worker that a request task gives back meanwhile is killed too. */
      if (kill_all(s) == 0) break;
      rtsvc_reap_workers(s);
      vqos_nap_us(100 * 1000);
    }
  }
  log_message("no more vqwsvcs");
  if (s->pending_deaths_made) {
    log_message("dsc cleanup");
    for (int i = 0; i < 10 && __atomic_load_n(&s->pending_deaths, __ATOMIC_SEQ_CST) > 0; i++) {
      vqos_nap_us(500 * 1000);
      if (i == 9)
        log_message("SOAP SHUTDOWN: %d VQWSVCs have not responded", __atomic_load_n(&s->pending_deaths, __ATOMIC_SEQ_CST));
    }
  }
  /* From now on a death callback only frees its record; every client left
  ** ends here, so that none comes after the pool is gone. */
  __atomic_store_n(&s->pending_deaths_made, 0, __ATOMIC_SEQ_CST);
  zns_endAll();
}
