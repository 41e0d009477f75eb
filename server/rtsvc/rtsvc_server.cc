/*
** The real-time services' record (rtsvc.h): its start, stop and release,
** which the port drives with its own through the core's table of the
** services, the count-and-service lists of the configuration (the pool's
** instance limits and the preload), the configured preload, the instance
** counts and the table itself. Tested by server/soap/soap_server_test.cc
** (lists and instance counts) and by the services' tests of the real
** program.
*/
#include "rtsvc.h"

#include <stdlib.h>
#include <string.h>

#include <vector>

#include "names.h"
#include "objlist.h"
#include "procsvc.h"
#include "rtsvc_admin.h"
#include "rtsvc_pool.h"
#include "security.h"
#include "syschar.h"
#include "zns_backend.h"

namespace {

/* A white-space character of the list texts: Unicode white space, by
** character (an invalid byte is no white space). */
size_t space_length(const char* p) {
  uint32_t cp;
  int n = np_uchar_toint(p, &cp);
  if (n <= 0) return 0;
  return np_uchar_isspace(p) ? static_cast<size_t>(n) : 0;
}

/* The count of an entry: leading white space skipped, then decimal digits
** up to the first other character; no digits give 0. */
int entry_count(const char* text, const char* end) {
  while (text < end) {
    size_t sp = space_length(text);
    if (sp == 0) break;
    text += sp;
  }
  long long v = 0;
  for (; text < end && *text >= '0' && *text <= '9'; text++) {
    v = v * 10 + (*text - '0');
    if (v > 0x7fffffff) v = 0x7fffffff;
  }
  return static_cast<int>(v);
}

bool ensure_arrays(svc_count_list* list, int places) {
  if (list->names != nullptr) return true;
  list->names = static_cast<char**>(calloc(places > 0 ? places : 1, sizeof(char*)));
  list->counts = static_cast<int*>(calloc(places > 0 ? places : 1, sizeof(int)));
  list->count = 0;
  return list->names != nullptr && list->counts != nullptr;
}

/* Gives up on a list: its arrays go, and with them a preload list's names. */
int parse_failed(svc_count_list* list, bool out_of_memory) {
  if (out_of_memory) log_message("failed to allocate memory");
  svc_count_list_free(list);
  return ZNS_ERR_NO_MEMORY;
}

/* "key=value" on the heap, or null on failure (logged by the caller). */
char* join_option(const char* key, const char* value) {
  size_t n = strlen(key) + strlen(value) + 2;
  char* out = static_cast<char*>(malloc(n));
  if (out != nullptr) snprintf(out, n, "%s=%s", key, value);
  return out;
}

void lock_destroy(vqLock** lock) {
  if (*lock == nullptr) return;
  vqLockDestroy(*lock);
  *lock = nullptr;
}

rtsvc_server* state_of(void* state) { return static_cast<rtsvc_server*>(state); }

/* The configured preload at the start: the listed services (every one for
** PRELOAD_ALL) as far as the slots allow; failures are logged only. */
void preload_at_start(void* state) {
  rtsvc_server* svc = state_of(state);
  soap_config* cfg = svc->config;
  if (cfg == nullptr) return;
  svc_count_list* list = &cfg->preload;
  if (list->default_count <= 0 && list->text == nullptr) return;
  int rc = 0;
  if (list->default_count > 0) rc = rtsvc_list_all_for_preload(svc->core, list);
  if (rc == 0 && list->text != nullptr) rc = rtsvc_parse_svc_counts(list, "preload");
  if (rc != 0) {
    log_message("failed to preload services");
    return;
  }
  running_svc tmpl = {};
  tmpl.command = RTSVC_PRELOAD;
  int started = 0, not_started = 0;
  rtsvc_preload_instances(svc, list, &tmpl, 0, &started, &not_started);
}

/* The services' start, once the port has read the configuration: the
** instance limits, the slots, the locks, the workers' options. */
int start(void* state, zns_core* core, const int* running) {
  rtsvc_server* svc = state_of(state);
  soap_config* cfg = core->front_config;
  svc->core = core;
  svc->config = cfg;
  svc->running = running;
  int rc;
  if ((rc = rtsvc_parse_svc_counts(&cfg->job_count_max, "limit max of")) != 0) return rc;
  if ((rc = rtsvc_parse_svc_counts(&cfg->job_count_min, "limit min of")) != 0) return rc;
  svc->slots = static_cast<loaded_svc**>(calloc(cfg->data_svc_max_num, sizeof(loaded_svc*)));
  if (svc->slots == nullptr) {
    log_message("failed to allocate array for loaded jobs");
    return ZNS_ERR_NO_MEMORY;
  }
  __atomic_store_n(&svc->pending_deaths, 0, __ATOMIC_SEQ_CST);
  svc->pending_deaths_made = 1;
  const struct {
    vqLock** lock;
    const char* failure;
    bool made;
  } locks[] = {
      {&svc->jcs_lock, "failed to create jcs mutex", true},
      {&svc->lsa_lock, "failed to create lsa mutex", true},
      {&svc->wfs_lock, "failed to create wfs mutex", true},
      {&svc->sq_lock, "failed to create sq mutex", cfg->data_svc_queue != 0},
  };
  for (const auto& l : locks) {
    if (!l.made) continue;
    *l.lock = vqLockCreate(0, 0);
    if (*l.lock == nullptr) {
      log_message("%s", l.failure);
      return ZNS_ERR_NO_MEMORY;
    }
  }
  svc->worker_args[0] = strdup("-options");
  svc->worker_args[1] = join_option("BASE/REPOS_FILE_ROOT", core->jobs_root);
  if (svc->worker_args[0] == nullptr || svc->worker_args[1] == nullptr) {
    log_message("failed to strdup objects root value");
    return ZNS_ERR_GENERAL;
  }
  if (svc_instance_table_init(svc) != 0) return ZNS_ERR_NO_MEMORY;
  svc->next_worker_id = 1;
  return 0;
}

/* Before the port cuts its connections: every queued request answered,
** every worker ended, every process service answered and released. */
void stop(void* state) {
  rtsvc_server* svc = state_of(state);
  /* Queued requests, loaded workers and their deaths */
  rtsvc_pool_shutdown(svc);
  svc->pending_deaths_made = 0;
  if (svc->slots != nullptr) {
    log_message("free");
    free(svc->slots);
    svc->slots = nullptr;
    svc->slot_count = 0;
  }
  /* Process services in progress */
  if (svc->wfs_lock != nullptr) {
    log_message("mark flowrun svc as finished");
    procsvc_shutdown(svc);
    pool_lock(svc->wfs_lock);
    pool_unlock(svc->wfs_lock);
    lock_destroy(&svc->wfs_lock);
  }
}

/* After the connections are gone: the locks, the instance counts and the
** workers' options. */
void release(void* state) {
  rtsvc_server* svc = state_of(state);
  lock_destroy(&svc->jcs_lock);
  lock_destroy(&svc->lsa_lock);
  lock_destroy(&svc->sq_lock);
  for (int i = 0; i < svc->inst_count; i++) free(svc->inst_names[i]);
  free(svc->inst_names);
  free(svc->inst_counts);
  svc->inst_names = nullptr;
  svc->inst_counts = nullptr;
  svc->inst_count = 0;
  for (char*& arg : svc->worker_args) {
    free(arg);
    arg = nullptr;
  }
  svc->config = nullptr;
}

}  // namespace

extern "C" void rtsvc_install(rtsvc_server* svc, zns_core* core, wlp_server* wlp) {
  zns_services& e = svc->entries;
  e.state = svc;
  e.run_data_svc = rtsvc_run_data_svc;
  e.run_proc_svc = rtsvc_run_proc_svc;
  e.preload = rtsvc_preload_request;
  e.set_max_num = rtsvc_set_max_num_request;
  e.unload = rtsvc_unload_request;
  e.unload_services = rtsvc_unload_services;
  e.loaded_list = rtsvc_list_loaded_svcs;
  e.start = start;
  e.preload_configured = preload_at_start;
  e.stop = stop;
  e.release = release;
  svc->core = core;
  svc->wlp = wlp;
  core->services = &svc->entries;
}

extern "C" rtsvc_server* rtsvc_of(const call_ctx* cx) {
  const zns_core* core = cx != nullptr ? cx->core : nullptr;
  return core != nullptr && core->services != nullptr ? state_of(core->services->state) : nullptr;
}

extern "C" int rtsvc_parse_svc_counts(svc_count_list* list, const char* label) {
  if (list->text == nullptr) return 0;
  log_message("...  %s these [instances:services]  ...", label);
  log_message("%s", list->text);

  /* Entries between runs of white space, split in place */
  std::vector<char*> entries;
  char* p = list->text;
  while (*p != '\0') {
    size_t sp = space_length(p);
    if (sp > 0) {
      memset(p, 0, sp);
      p += sp;
      continue;
    }
    entries.push_back(p);
    while (*p != '\0' && space_length(p) == 0) p++;
  }

  bool filled = list->names != nullptr;
  int entry_total = static_cast<int>(entries.size());
  if (!ensure_arrays(list, entry_total)) return parse_failed(list, true);

  int taken = 0;
  for (int i = 0; i < entry_total; i++) {
    char* entry = entries[i];
    char* colon = strchr(entry, ':');
    if (colon == nullptr) {
      log_message("invalid vqsvc preload entry: %s", entry);
      continue;
    }
    int count = entry_count(entry, colon);
    if (count == 0) {
      log_message("invalid vqsvc preload entry: %s", entry);
      continue;
    }
    const char* name = colon + 1;
    if (filled) {
      int k = 0;
      while (k < list->count && np_uchar_icomp(list->names[k], name) != 0) k++;
      if (k == list->count) {
        log_message("service '%s' does not exist", name);
        continue;
      }
      /* counts stop at the largest int instead of wrapping */
      list->counts[k] = count > 0x7fffffff - list->counts[k] ? 0x7fffffff : list->counts[k] + count;
      taken++;
      continue;
    }
    if (!is_valid_object_name(name)) {
      log_message("invalid service file name: %s", name);
      continue;
    }
    char* copy = strdup(name);
    if (copy == nullptr) return parse_failed(list, true);
    list->names[list->count] = copy;
    list->counts[list->count] = count;
    list->count++;
    taken++;
  }

  if (taken > 0) return 0;
  return parse_failed(list, false);
}

extern "C" int rtsvc_list_all_for_preload(zns_core* core, svc_count_list* list) {
  if (list->default_count > 0)
    log_message("...  preload %d instances of all services  ...", list->default_count);
  const result_alloc* ra = result_alloc_heap();
  obj_list_request request = {0, nullptr};
  obj_list_result result = {0, nullptr};
  int rc = obj_list(core, ra, SEC_NO_SECURITY, 0, &request, &result);
  if (rc == 0) {
    svc_count_list_free(list);
    if (!ensure_arrays(list, result.count)) {
      rc = parse_failed(list, true);
    } else {
      for (int i = 0; i < result.count; i++) {
        char* name = strdup(result.names[i]);
        if (name == nullptr) {
          rc = parse_failed(list, true);
          break;
        }
        list->names[list->count] = name;
        list->counts[list->count] = list->default_count;
        list->count++;
      }
    }
    for (int i = 0; i < result.count; i++) ra->release(ra, result.names[i]);
    ra->release(ra, result.names);
  }
  return rc;
}

extern "C" int svc_instance_table_init(rtsvc_server* svc) {
  soap_config* cfg = svc->config;
  int total = cfg->job_count_max.count + cfg->job_count_min.count;
  if (total == 0) return 0;
  svc->inst_names = static_cast<char**>(calloc(total, sizeof(char*)));
  svc->inst_counts = static_cast<int*>(calloc(total, sizeof(int)));
  if (svc->inst_names == nullptr || svc->inst_counts == nullptr) return ZNS_ERR_NO_MEMORY;
  int k = 0;
  for (const svc_count_list* list : {&cfg->job_count_max, &cfg->job_count_min})
    for (int i = 0; i < list->count; i++) svc->inst_names[k++] = list->names[i];
  svc->inst_count = total;
  /* the table owns the names from now on */
  for (svc_count_list* list : {&cfg->job_count_max, &cfg->job_count_min})
    for (int i = 0; i < list->count; i++) list->names[i] = nullptr;
  return 0;
}

extern "C" int rtsvc_instances_decrement(rtsvc_server* svc, const char* name) {
  for (int i = 0; i < svc->inst_count; i++) {
    if (!rtsvc_same_job(svc->inst_names[i], name)) continue;
    pool_lock(svc->jcs_lock);
    int count = --svc->inst_counts[i];
    pool_unlock(svc->jcs_lock);
    return count;
  }
  return -1;
}

