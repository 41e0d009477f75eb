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

#include "accounts.h"
#include "names.h"
#include "procsvc.h"
#include "rtsvc_pool.h"
#include "security.h"
#include "soapH.h"
#include "soap_schema.h"
#include "soap_server.h"
#include "soap_util.h"
#include "zns_backend.h"

namespace {

const char k_max_num_key[] = "ZMSERVER/SOAP/DATA_SVC/MAX_NUM";
const char k_invalid_contents[] = "SOAP Request Had Invalid Contents";
const char k_invalid_count[] = "Request Has Invalid Count";

enum { ADMIN_NO_JOB = -16 };

/* Queue tasks scheduled by one raise of the maximum: each takes queued
** requests until none fits, so a few are enough however much it grew. */
constexpr int k_max_queue_tasks = 64;

bool queue_on(soap_server* s) { return s->config != nullptr && s->config->data_svc_queue != 0; }

/* The slots the array holds: it keeps the largest size it ever had. */
int slot_capacity(soap_server* s) {
  return s->slot_capacity > 0 ? s->slot_capacity : s->config->data_svc_max_num;
}

/* A failure of the request: HTTP status for REST, else -1 (the fault or
** status already set). */
int rest_or(request_ctx* ctx, struct soap* soap, int status) {
  if (ctx->rest != nullptr) return status;
  if (soap->error == SOAP_OK) soap->error = status;
  return ZNS_ERR_GENERAL;
}

const char* job_of(loaded_svc* w) { return w->job_name != nullptr ? w->job_name : "<Job Not Loaded>"; }

}  // namespace

extern "C" int rtsvc_unload_slot(request_ctx* ctx, int index, int kill) {
  soap_server* s = ctx->server;
  uint32_t rid = ctx->rid;
  security_mgr* security = s->core->security;
  loaded_svc* w = s->slots[index];
  if (w == nullptr) {
    log_message("rid:%u; cannot unload VQWSVC in slot %d as it is in the process of being started", rid, index);
    return ZNS_ERR_GENERAL;
  }
  log_message("rid:%u; authorizing access to VQWSVC id %u with svc job %s", rid, w->worker_id, job_of(w));
  if (w->running != nullptr && kill) {
    if (!sec_check_access(security, ctx->auth_user, CMD_TERMINATE_JOB, -1, nullptr, w->running->user_id, rid)) {
      log_message("rid:%u; authorization denied (not owner)", rid);
      return ZNS_ERR_GENERAL;
    }
  } else {
    if (!sec_check_access(security, ctx->auth_user, CMD_UNLOAD_SVC, OBJ_TOLVSERVICE, w->job_name, nullptr, rid)) {
      log_message("rid:%u; service cannot be killed by this user", rid);
      return ZNS_ERR_GENERAL;
    }
    if (w->running != nullptr) {
      if (w->state == 0) w->state = 1;
      log_message("rid:%u; service scheduled to be killed once idle", rid);
      return 0;
    }
  }
  rtsvc_kill_worker(s, index, rid);
  return 0;
}

/* ---- preload ---- */

extern "C" void rtsvc_preload_instances(soap_server* s, svc_count_list* list, running_svc* tmpl, uint32_t rid,
                                        int* started, int* not_started) {
  *started = *not_started = 0;
  bool progress = true;
  while (progress) {
    progress = false;
    bool left = false;
    for (int e = 0; e < list->count; e++) left = left || list->counts[e] > 0;
    if (!left) break;
    for (int e = 0; e < list->count; e++) {
      if (list->counts[e] <= 0) continue;
      if (zsoap_state_get(s) != 1) return log_message("rid:%u; started %d svcs; not started %d", rid, *started, *not_started);
      const char* name = list->names[e];
      int index = -1;
      loaded_svc* worker = nullptr;
      pool_lock(s->lsa_lock);
      for (int i = 0; i < s->slot_count && index < 0; i++) {
        loaded_svc* w = s->slots[i];
        if (w != nullptr && w->running == nullptr && w->state != 3 && w->job_name == nullptr) {
          index = i;
          worker = w;
          s->slots[i] = nullptr;
        }
      }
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
        list->counts[e] = 0;
        log_message("rid:%u; will not try to preload this service", rid);
      } else {
        (*not_started)++;
        log_message("rid:%u; err %d preloading svc: %s", rid, rc, name);
        list->counts[e]--;
        progress = true;
      }
    }
  }
  log_message("rid:%u; started %d svcs; not started %d", rid, *started, *not_started);
}

extern "C" int rtsvc_preload_request(request_ctx* ctx, struct soap* soap,
                                     tolvxsd__SendTolvernServicePreloadRequestType* req,
                                     tolvxsd__GetTolvernServicePreloadResponseType* counts) {
  soap_server* s = ctx->server;
  uint32_t rid = ctx->rid;
  security_mgr* security = s->core->security;
  counts->numberStarted = counts->numberNotStarted = 0;
  svc_count_list list = {};
  std::vector<char*> names;
  std::vector<int> numbers;
  int all_count = 0;
  bool all = req->__sizepreloadSvc == 1 && req->preloadSvc[0] != nullptr &&
             (req->preloadSvc[0]->name == nullptr || req->preloadSvc[0]->name[0] == '\0');
  if (all) {
    all_count = req->preloadSvc[0]->count;
    if (all_count <= 0) {
      log_message("rid:%u; request to preload all services has invalid count %d", rid, all_count);
      soap_sender_fault(soap, "Invalid SOAP Request Contents", nullptr);
      return ZNS_ERR_GENERAL;
    }
    list.default_count = all_count;
    int rc = rtsvc_list_all_for_preload(s, &list);
    if (rc != 0) return rc;
    log_message("rid:%u; request to preload %d instances of all %d services", rid, all_count, list.count);
  } else {
    log_message("rid:%u; request to preload %d specific services", rid, req->__sizepreloadSvc);
    for (int i = 0; i < req->__sizepreloadSvc; i++) {
      if (req->preloadSvc[i] == nullptr || req->preloadSvc[i]->name == nullptr) {
        log_message("rid:%u; preload item %d has NULL name", rid, i);
        return ZNS_ERR_BAD_REQUEST;
      }
      char* name = soap_strdup(soap, req->preloadSvc[i]->name);
      if (name == nullptr) {
        log_message("rid:%u; failed to allocate memory", rid);
        return ZNS_ERR_NO_MEMORY;
      }
      normalize_path(name);
      names.push_back(name);
      numbers.push_back(req->preloadSvc[i]->count);
    }
    list.names = names.data();
    list.counts = numbers.data();
    list.count = (int)names.size();
  }
  /* the listing's arrays are the heap's; this request's are its own */
  struct list_guard {
    svc_count_list* l;
    bool owned;
    ~list_guard() {
      if (!owned) return;
      for (int i = 0; i < l->count; i++) free(l->names[i]);
      free(l->names);
      free(l->counts);
    }
  } guard{&list, all};
  if (list.count == 0) {
    soap_sender_fault(soap, k_invalid_count, nullptr);
    log_message("rid:%u; no svcs will be preloaded", rid);
    return ZNS_ERR_GENERAL;
  }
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
    if (!sec_check_access(security, ctx->auth_user, CMD_PRELOAD_SVC, OBJ_TOLVSERVICE, list.names[e], nullptr, rid)) {
      counts->numberNotStarted += list.counts[e];
      list.counts[e] = 0;
      log_message("rid:%u; no instances of service %s will be preloaded", rid, list.names[e]);
      continue;
    }
    passed++;
  }
  if (passed == 0) {
    if (positive) soap->error = 403;
    else soap_sender_fault(soap, k_invalid_count, nullptr);
    log_message("rid:%u; no svcs will be preloaded", rid);
    return ZNS_ERR_GENERAL;
  }
  running_svc* tmpl = static_cast<running_svc*>(soap_malloc(soap, sizeof(running_svc)));
  char uname[257];
  if (tmpl == nullptr) {
    log_message("rid:%u; failed to allocate memory", rid);
    return ZNS_ERR_NO_MEMORY;
  }
  memset(tmpl, 0, sizeof *tmpl);
  tmpl->rid = rid;
  tmpl->command = RTSVC_PRELOAD;
  sec_user_id(security, ctx->auth_user, tmpl->user_id);
  sec_user_name(security, ctx->auth_user, uname, sizeof uname);
  tmpl->user_name = soap_strdup(soap, uname);
  int started = 0, not_started = 0;
  rtsvc_preload_instances(s, &list, tmpl, rid, &started, &not_started);
  counts->numberStarted = started;
  counts->numberNotStarted += not_started;
  return started > 0 ? 0 : ZNS_ERR_GENERAL;
}

/* ---- the maximum ---- */

extern "C" int rtsvc_set_max_num(request_ctx* ctx, struct soap* soap, tolvxsd__SendMaxNumJobsRequestType* req,
                                 tolvxsd__GetMaxNumJobsResponseType* answer) {
  (void)soap;
  soap_server* s = ctx->server;
  uint32_t rid = ctx->rid;
  int n = req->maxNum;
  pool_lock(s->lsa_lock);
  int o = s->config->data_svc_max_num;
  answer->previousMax = o;
  answer->notYetSet = RTSVC_MAX_SET;
  if (n == o) {
    log_message("rid:%u; request has the same max num as is already set (%d)", rid, o);
  } else if (n > o) {
    log_message("rid:%u; request to increase %s from %d to %d", rid, k_max_num_key, o, n);
    if (n > slot_capacity(s)) {
      void* grown = realloc(s->slots, sizeof(loaded_svc*) * (size_t)n);
      if (grown == nullptr) {
        pool_unlock(s->lsa_lock);
        log_message("rid:%u; failed to realloc loaded svcs array", rid);
        return ZNS_ERR_NO_MEMORY;
      }
      s->slots = static_cast<loaded_svc**>(grown);
      for (int i = slot_capacity(s); i < n; i++) s->slots[i] = nullptr;
      s->slot_capacity = n;
    } else if (s->slot_capacity == 0) {
      s->slot_capacity = slot_capacity(s);
    }
    s->config->data_svc_max_num = n;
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
      int e = s->slot_count;
      /* Only a slot really unloaded lowers E; a refused one stays counted. */
      std::vector<bool> refused((size_t)s->slot_count, false);
      for (int i = 0; i < s->slot_count && e > n; i++) {
        loaded_svc* w = s->slots[i];
        if (w == nullptr || w->running != nullptr) continue;
        if (w->state == 3 || rtsvc_unload_slot(ctx, i, 1) == 0) e--;
        else refused[(size_t)i] = true;
      }
      if (e == n) {
        s->config->data_svc_max_num = n;
      } else {
        s->config->data_svc_max_num = e;
        log_message("rid:%u; temporarily setting new max VQWSVC count to %d", rid, e);
        log_message("rid:%u; VQWSVCs that are currently busy will be scheduled to be unloaded once they become idle",
                    rid);
        int starting = 0;
        for (int i = 0; i < s->slot_count && e > n; i++) {
          loaded_svc* w = s->slots[i];
          if (w == nullptr || refused[(size_t)i]) {
            starting++;
          } else if (w->running != nullptr && w->state != 3) {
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

extern "C" int rtsvc_set_max_num_request(struct soap* soap, tolvxsd__SendMaxNumJobsRequestType* req,
                                         tolvxsd__GetMaxNumJobsResponseType* answer) {
  request_ctx* ctx = soap_request_ctx(soap);
  uint32_t rid = ctx->rid;
  int rc = 0;
  if (req == nullptr || req->maxNum <= 0) {
    log_message("rid:%u; invalid maxNum %d", rid, req != nullptr ? req->maxNum : 0);
    soap_sender_fault(soap, k_invalid_contents, nullptr);
    rc = ZNS_ERR_GENERAL;
  } else if ((int)req->objType != OBJ_TOLVSERVICE) {
    log_message("rid:%u; invalid object type: %d", rid, (int)req->objType);
    soap_sender_fault(soap, "Unsupported Object Type in SOAP Request", nullptr);
    rc = ZNS_ERR_GENERAL;
  } else if (!sec_check_access(ctx->server->core->security, ctx->auth_user, CMD_MAX_NUM_JOBS, -1, nullptr, nullptr,
                               rid)) {
    soap->error = 403;
    rc = ZNS_ERR_GENERAL;
  } else {
    rc = rtsvc_set_max_num(ctx, soap, req, answer);
    log_message("<<<<< rid:%u; finished processing request", rid);
    if (rc != 0 && soap->error == SOAP_OK) soap_receiver_fault(soap, "Internal Server Error", nullptr);
  }
  return rc;
}

/* ---- unloading ---- */

extern "C" int rtsvc_kill_by_user_job_id(struct soap* soap, tolvxsd__SendTolvernServiceUnloadRequestType* req,
                                         tolvxsd__GetTolvernServiceUnloadResponseType* answer) {
  request_ctx* ctx = soap_request_ctx(soap);
  soap_server* s = ctx->server;
  uint32_t rid = ctx->rid;
  log_message("rid:%u; request to kill running data svc by usrId: %s", rid, req->usrJobId);
  int rc = ADMIN_NO_JOB;
  pool_lock(s->lsa_lock);
  for (int i = 0; i < s->slot_count; i++) {
    loaded_svc* w = s->slots[i];
    if (w == nullptr || w->running == nullptr || w->running->user_job_id == nullptr ||
        strcmp(w->running->user_job_id, req->usrJobId) != 0)
      continue;
    if (rtsvc_unload_slot(ctx, i, 1) != 0) {
      soap->error = 403;
      rc = ZNS_ERR_GENERAL;
    } else {
      answer->numberKilled = 1;
      answer->numberSchedToUnload = 0;
      answer->someFailed = 0;
      rc = 0;
    }
    break;
  }
  pool_unlock(s->lsa_lock);
  if (rc == ADMIN_NO_JOB) log_message("rid:%u; svc not found", rid);
  return rc;
}

extern "C" int rtsvc_unload_services(struct soap* soap, tolvxsd__SendTolvernServiceUnloadRequestType* req,
                                     tolvxsd__GetTolvernServiceUnloadResponseType* answer) {
  request_ctx* ctx = soap_request_ctx(soap);
  soap_server* s = ctx->server;
  uint32_t rid = ctx->rid;
  bool rest = ctx->rest != nullptr;
  answer->numberKilled = answer->numberSchedToUnload = answer->someFailed = 0;
  struct lsa_hold {
    soap_server* s;
    explicit lsa_hold(soap_server* srv) : s(srv) { pool_lock(s->lsa_lock); }
    ~lsa_hold() { pool_unlock(s->lsa_lock); }
  } hold(s);
  if (s->slot_count == 0) {
    log_message("rid:%u; no service processes are running; nothing to unload", rid);
    return rest ? 404 : 0;
  }
  tolvxsd__UnloadServiceDefinition* first = req->unloadSvc[0];
  if (req->__sizeunloadSvc == 1 && first->name[0] == '\0') {
    if (first->flag != 0 && first->flag != 1) {
      log_message("rid:%u; request had invalid flag %d", rid, first->flag);
      soap_sender_fault(soap, "Request Had Invalid Contents", nullptr);
      return rest ? 400 : ZNS_ERR_GENERAL;
    }
    int kill = first->flag;
    int count = s->slot_count;
    if (kill) log_message("rid:%u; request to kill all %d loaded services", rid, count);
    else log_message("rid:%u; request to schedule to unload all %d loaded services", rid, count);
    int done = 0;
    for (int i = 0; i < count; i++) {
      if (rtsvc_unload_slot(ctx, i, kill) == 0) {
        done++;
        if (kill) answer->numberKilled++;
        else answer->numberSchedToUnload++;
      } else {
        answer->someFailed = 1;
      }
    }
    return done > 0 ? 0 : rest_or(ctx, soap, 403);
  }
  log_message("rid:%u; request to unload/kill specific services", rid);
  int found = 0, succeeded = 0;
  for (int k = 0; k < req->__sizeunloadSvc; k++) {
    tolvxsd__UnloadServiceDefinition* item = req->unloadSvc[k];
    int kill = item->flag == 1;
    auto handle = [&](int i) {
      found++;
      if (rtsvc_unload_slot(ctx, i, kill) == 0) {
        succeeded++;
        if (kill) answer->numberKilled++;
        else answer->numberSchedToUnload++;
        return true;
      }
      answer->someFailed = 1;
      return false;
    };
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
      if (rest) return ok ? 0 : 403;
    }
  }
  if (found == 0 || succeeded > 0) {
    if (answer->numberKilled != 0 || answer->numberSchedToUnload != 0) return 0;
    return rest ? 500 : ZNS_ERR_GENERAL;
  }
  return rest_or(ctx, soap, 403);
}

extern "C" int rtsvc_unload_request(struct soap* soap, tolvxsd__SendTolvernServiceUnloadRequestType* req,
                                    tolvxsd__GetTolvernServiceUnloadResponseType* answer) {
  request_ctx* ctx = soap_request_ctx(soap);
  uint32_t rid = ctx->rid;
  answer->numberKilled = answer->numberSchedToUnload = answer->someFailed = 0;
  int rc = ZNS_ERR_BAD_REQUEST;
  if (req == nullptr) {
    log_message("rid:%u; invalid unload svc count: %d", rid, 0);
  } else if (req->usrJobId == nullptr) {
    if (req->svcType != nullptr) {
      log_message("rid:%u; svcType with NULL usrJobId", rid);
    } else if (req->__sizeunloadSvc <= 0 || req->unloadSvc == nullptr) {
      log_message("rid:%u; invalid unload svc count: %d", rid, req->__sizeunloadSvc);
    } else {
      rc = 0;
      for (int i = 0; i < req->__sizeunloadSvc && rc == 0; i++) {
        if (req->unloadSvc[i] == nullptr || req->unloadSvc[i]->name == nullptr) {
          log_message("rid:%u; unload svc element %d (or svc name) is NULL", rid, i);
          rc = ZNS_ERR_BAD_REQUEST;
        } else {
          normalize_path(req->unloadSvc[i]->name);
        }
      }
      if (rc == 0) rc = rtsvc_unload_services(soap, req, answer);
    }
  } else if (req->__sizeunloadSvc > 0) {
    log_message("rid:%u; usrJobId and unloadSvc specified", rid);
  } else if (req->svcType == nullptr) {
    log_message("rid:%u; usrJobId with NULL svcType", rid);
  } else if ((int)*req->svcType == OBJ_TOLVSERVICE) {
    rc = rtsvc_kill_by_user_job_id(soap, req, answer);
  } else if ((int)*req->svcType == OBJ_PROCSERVICE) {
    rc = procsvc_kill_by_user_job_id(soap, req, answer);
  } else {
    log_message("rid:%u; invalid svcType: %d", rid, (int)*req->svcType);
  }
  if (rc == ZNS_ERR_BAD_REQUEST && soap->error == SOAP_OK) soap_sender_fault(soap, k_invalid_contents, nullptr);
  log_message("<<<<< rid:%u; finished processing request", rid);
  if (rc != 0 && soap->error == SOAP_OK) soap_receiver_fault(soap, "Failed To Unload Services", nullptr);
  return rc;
}

/* ---- the operation table ---- */

namespace {

int max_num_jobs_op(struct soap* soap, tolvxsd__SendMaxNumJobsRequestType* req, tolvxsd__GetMaxNumJobsResponseType* resp) {
  if (rtsvc_set_max_num_request(soap, req, resp) == 0) return SOAP_OK;
  return soap->error != SOAP_OK ? soap->error : SOAP_FAULT;
}

int unload_op(struct soap* soap, tolvxsd__SendTolvernServiceUnloadRequestType* req,
              tolvxsd__GetTolvernServiceUnloadResponseType* resp) {
  if (rtsvc_unload_request(soap, req, resp) == 0) return SOAP_OK;
  return soap->error != SOAP_OK ? soap->error : SOAP_FAULT;
}

}  // namespace

extern "C" void rtsvc_admin_ops_install(soap_op_table* ops) {
  ops->max_num_jobs = max_num_jobs_op;
  ops->get_tolvern_service_unload = unload_op;
}
