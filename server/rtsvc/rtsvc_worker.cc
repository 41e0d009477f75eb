/*
** The conversation with one data-service worker (rtsvc_pool.h): starting
** it, loading a job, passing the caller's identity and variables,
** answering describe and list-variables requests at once, feeding a run
** its rows when the worker asks, and answering the waiting client from the
** output, status and death callbacks, which all come on the worker
** client's one thread. Every answer of a running request goes through its
** claim (take_running), so a request is answered once. Tested by
** rtsvc_pool_test.py with the real program and real vqwsvc workers.
*/
#include "rtsvc_pool.h"

#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "jobsubmit.h"
#include "names.h"
#include "os_file.h"
#include "wlp_server.h"
#include "zns_path.h"
#include "zns_text.h"

namespace {

const char k_user_key[] = "VQINTL_ZNS_USER";
const char k_creds_key[] = "VQINTL_ZNS_USERCREDS";
const char k_job_id_var[] = "__JOB_METADATA/USER_JOBRUN_ID";

uint32_t now32() { return (uint32_t)time(nullptr); }

/* The schema's FieldType (1 BOOLEAN, 2 INTEGER, 3 REAL, 4 STRING, 5 DATE,
** 0 unknown) of a worker's field type. */
int map_field_type(int type) {
  switch (type) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 4;
    case 3: return 5;
    case 4: case 5: case 6: return 3;
    default: return 0;
  }
}

/* A receiver fault carrying a copy of the worker's message. */
void worker_fault(call_ctx* cx, zns_client* client) {
  if (cx == nullptr) return;
  const char* msg = zns_getErrorMessage(client);
  char* copy = call_strdup(cx, msg != nullptr ? msg : "");
  call_receiver_fault(cx, copy != nullptr ? copy : "Out Of Memory", nullptr);
}

/* count zeroed records of T (room for one at least) in the request's memory. */
template <typename T>
T* alloc_zero(call_ctx* cx, size_t count = 1) {
  return call_new<T>(cx, count);
}

/* Takes the request running on the worker (the claim): under lsa, its
** `running` is cleared and the worker made idle. Null when nothing runs. */
running_svc* take_running(rtsvc_server* s, loaded_svc* w) {
  pool_lock(s->lsa_lock);
  running_svc* r = w->running;
  if (r != nullptr) rtsvc_set_idle(s, w);
  pool_unlock(s->lsa_lock);
  return r;
}

/* Sends the fault set in a claimed request and ends its connection. */
void answer_fault(running_svc* r) {
  if (r->cx == nullptr) return;
  r->cx->answer->error(r->cx);
  rtsvc_end_request(r->cx);
}

/* True while the server still answers requests from worker callbacks;
** once the shutdown has given up waiting, a late death only frees. */
bool answering(rtsvc_server* s) { return __atomic_load_n(&s->pending_deaths_made, __ATOMIC_SEQ_CST) != 0; }

/* The after-request check of the output and status callbacks. */
void after_request(rtsvc_server* s, loaded_svc* w, uint32_t rid, bool from_status) {
  soap_config* cfg = s->config;
  if (w->state == 1 || w->state == 2) {
    log_message("rid:%u; unloading VQWSVC with id %u due to a request", rid, w->worker_id);
    rtsvc_unload_worker(w, rid);
  } else if (from_status && w->errors == cfg->data_svc_max_errs) {
    log_message("rid:%u; unloading VQWSVC with id %u; reached errors limit", rid, w->worker_id);
    rtsvc_unload_worker(w, rid);
  } else if (rtsvc_at_reuse_limit(s, w)) {
    log_message("rid:%u; unloading VQWSVC with id %u; reached reuse limit", rid, w->worker_id);
    rtsvc_unload_worker(w, rid);
  } else if (cfg->data_svc_queue) {
    rtsvc_schedule_queue(s);
  }
}

/* An "internal error" for a request already claimed, handled like a
** worker error. */
void fail_claimed(rtsvc_server* s, loaded_svc* w, running_svc* rsvc, uint32_t rid) {
  w->errors++;
  log_message("rid:%u; CB STATUS for busy VQWSVC with id %u: %s", rid, w->worker_id, "internal error");
  call_receiver_fault(rsvc->cx, "internal error", nullptr);
  answer_fault(rsvc);
  after_request(s, w, rid, true);
}

bool file_exists(const char* path) {
  vqos_file_info st;
  return path != nullptr && vqos_stat(path, &st) == 0;
}

void free_worker_record(loaded_svc* w) {
  free(w->log_file);
  free(w->job_name);
  free(w->in_index_map);
  free(w->in_row);
  free(w);
}

}  // namespace

extern "C" void rtsvc_unload_worker(loaded_svc* w, uint32_t rid) {
  vqwlpChild* child = zns_getChild(w->client);
  if (child == nullptr) {
    log_message("rid:%u; failed to get VQWSVC process handle", rid);
    return;
  }
  vqwlpChild_kill(child);
  log_message("rid:%u; killed VQWSVC process: %u", rid, (unsigned)vqwlpChild_getPid(child));
  w->state = 3;
}

extern "C" void rtsvc_set_idle(rtsvc_server* s, loaded_svc* w) {
  w->running = nullptr;
  int idle = s->config != nullptr ? s->config->data_svc_idle_timeout : 0;
  if (idle > 0) w->idle_deadline = now32() + (uint32_t)idle + 1;
}

extern "C" int wlpsl_start_new_proc(rtsvc_server* s, int index, running_svc* rsvc, const char* service_name,
                                    uint32_t file_time, void* request, loaded_svc** out) {
  (void)index;
  uint32_t rid = rsvc->rid;
  *out = nullptr;
  if (rtsvc_count_instance_in(s, rid, service_name) != 0) return RTSVC_AT_MAX;
  int rc = 0;
  loaded_svc* w = static_cast<loaded_svc*>(calloc(1, sizeof(loaded_svc)));
  if (w == nullptr) {
    log_message("failed to allocate new loaded svc struct");
    rc = RTSVC_NO_MEMORY;
  } else {
    w->cb_block.server = s;
    w->cb_block.worker = w;
    w->job_name = strdup(service_name);
    if (w->job_name == nullptr) {
      log_message("failed to strdup svc name");
      rc = RTSVC_NO_MEMORY;
    }
  }
  uint32_t now = now32();
  if (rc == 0) {
    w->log_file = create_log_fname(s->core->log_dir, now, rid, "datasvc", service_name);
    if (w->log_file == nullptr) {
      log_message("rid:%u; failed to create a log file", rid);
      rc = RTSVC_NO_MEMORY;
    }
  }
  if (rc == 0 && file_time == 0) rc = stat_object_file(rid, s->core->data_svc_dir, service_name, &file_time);
  if (rc == 0) {
    w->job_file_time = file_time;
    w->running = rsvc;
    time_t t = (time_t)now;
    struct tm lt;
    if (localtime_r(&t, &lt) == nullptr) {
      log_message("rid:%u; failed to get localtime(%u) in wlpsl_start_new_proc", rid, now);
      memset(&lt, 0, sizeof lt);
      lt.tm_mday = 0;
    }
    snprintf(w->load_time, sizeof w->load_time, "%04u%02u%02u_%02u:%02u:%02u", unsigned(lt.tm_year + 1900) % 10000,
             unsigned(lt.tm_mon + 1) % 100, unsigned(lt.tm_mday) % 100, unsigned(lt.tm_hour) % 100,
             unsigned(lt.tm_min) % 100, unsigned(lt.tm_sec) % 100);
    char err[WLP_MSG_SIZE];
    int wrc = wlp_child_start(s->wlp, w->log_file, &w->cb_block, rtsvc_cb_death, 2,
                              const_cast<const char* const*>(s->worker_args), &w->client, err);
    if (wrc != 0) {
      log_message("rid:%u; failed to start service process: %d - %s", rid, wrc, err);
      if (rsvc->cx != nullptr) call_receiver_fault(rsvc->cx, "Service process failed to start", nullptr);
      rc = RTSVC_NO_START;
    }
  }
  if (rc != 0) {
    log_message("rid:%u; start of new service process failed", rid);
    if (w != nullptr) free_worker_record(w);
    rtsvc_instances_decrement(s, service_name);
    return rc;
  }
  log_message("rid:%u; started new VQWSVC process", rid);
  zns_setStatusCallback(w->client, rtsvc_cb_status);
  zns_setInputCallbackVQSVC(w->client, rtsvc_cb_input);
  zns_setOutputCallbackVQSVC(w->client, rtsvc_cb_output);
  if (file_exists(w->log_file)) {
    log_message("rid:%u; log file: %s", rid, w->log_file);
    zns_setLogCallback(w->client, rtsvc_cb_log);
  } else {
    free(w->log_file);
    w->log_file = nullptr;
  }
  /* The id is given before the job is loaded, so that a describe or
  ** variables answer sent during the load names the worker. */
  pool_lock(s->lsa_lock);
  w->worker_id = (uint32_t)s->next_worker_id++;
  pool_unlock(s->lsa_lock);
  int command = rsvc->command;
  rc = rtsvc_load_job(s, w, request);
  if (rc != 0 || rtsvc_done_at_prepare(command)) {
    pool_lock(s->lsa_lock);
    rtsvc_set_idle(s, w);
    pool_unlock(s->lsa_lock);
  }
  if (rc == RTSVC_NOT_LOADED) {
    rtsvc_instances_decrement(s, w->job_name);
    free(w->job_name);
    w->job_name = nullptr;
  }
  pool_lock(s->lsa_lock);
  int count = s->slot_count;
  pool_unlock(s->lsa_lock);
  if (rc == RTSVC_NOT_LOADED)
    log_message("rid:%u; no job loaded into new VQWSVC id %u; VQWSVCs count %d", rid, w->worker_id, count);
  else
    log_message("rid:%u; loaded job %s into new VQWSVC id %u; VQWSVCs count %d", rid, w->job_name, w->worker_id,
                count);
  *out = w;
  return rc;
}

extern "C" int rtsvc_load_job(rtsvc_server* s, loaded_svc* w, void* request) {
  running_svc* rsvc = w->running;
  int rc = zns_loadJob2(w->client, w->job_name);
  if (rc != 0) {
    log_message("rid:%u; failed to loadJob: %d - %s", rsvc->rid, rc, zns_getErrorMessage(w->client));
    worker_fault(rsvc->cx, w->client);
    return RTSVC_NOT_LOADED;
  }
  free(w->in_index_map);
  free(w->in_row);
  w->in_index_map = nullptr;
  w->in_row = nullptr;
  w->in_field_count = 0;
  return rtsvc_prepare_request(s, w, request);
}

extern "C" int rtsvc_prepare_request(rtsvc_server* s, loaded_svc* w, void* request) {
  running_svc* rsvc = w->running;
  uint32_t now = now32();
  w->last_use_time = now;
  w->idle_deadline = 0;
  int count = 0;
  var_value** vars = nullptr;
  switch (rsvc->command) {
    case RTSVC_DESCRIBE: {
      auto* r = static_cast<svc_request*>(request);
      count = r->varValueCount;
      vars = r->varValue;
      break;
    }
    case RTSVC_VARIABLES:
      break;
    case RTSVC_RUN:
    case RTSVC_RUN_TYPED: {
      auto* r = static_cast<svc_request*>(request);
      count = r->varValueCount;
      vars = r->varValue;
      uint32_t deadline = 0;
      if (r->timeout != nullptr) {
        if (*r->timeout > 0) deadline = now + (uint32_t)*r->timeout + 1;
      } else if (s->config->data_svc_max_runtime > 0) {
        deadline = now + (uint32_t)s->config->data_svc_max_runtime + 1;
      }
      rsvc->run_deadline = deadline;
      if (deadline != 0) log_message("rid:%u; service run will timeout in %u secs", rsvc->rid, deadline - now);
      break;
    }
    default:
      return 0;
  }
  int rc = rtsvc_set_variables(w, count, vars);
  if (rc != 0) return rc;
  if (rsvc->command == RTSVC_DESCRIBE) return rtsvc_send_params(w);
  if (rsvc->command == RTSVC_VARIABLES) return rtsvc_send_vars(w);
  w->cb_block.request = request;
  w->cb_block.rows_sent = 0;
  rc = zns_getFields(w->client);
  if (rc != 0) {
    log_message("rid:%u; failed to getFields: %d - %s", rsvc->rid, rc, zns_getErrorMessage(w->client));
    worker_fault(rsvc->cx, w->client);
    return RTSVC_FAILED;
  }
  return 0;
}

extern "C" int rtsvc_set_variables(loaded_svc* w, int count, void* variables) {
  running_svc* rsvc = w->running;
  auto** vars = static_cast<var_value**>(variables);
  vqwlpRowSet* rows = nullptr;
  const int types[2] = {VQWLP_TEXT, VQWLP_TEXT};
  int rc = vqwlpRowSet_create(&rows, 0, 2, types);
  if (rc != 0) {
    log_message("rid:%u; failed to createInputRowSet: %d", rsvc->rid, rc);
    return RTSVC_FAILED;
  }
  auto add = [&](const char* key, const char* value) {
    vqwlpValue row[2] = {};
    row[0].type = row[1].type = VQWLP_TEXT;
    row[0].present = 1;
    row[0].data = key;
    row[0].length = strlen(key);
    if (value != nullptr) {
      row[1].present = 1;
      row[1].data = value;
      row[1].length = strlen(value);
    }
    return vqwlpRowSet_addRow(rows, row);
  };
  if ((rc = add(k_user_key, rsvc->user_name)) != 0) {
    log_message("rid:%u; failed to addRow (uname): %d", rsvc->rid, rc);
    vqwlpRowSet_destroy(rows);
    return RTSVC_FAILED;
  }
  if (rsvc->user_creds != nullptr && (rc = add(k_creds_key, rsvc->user_creds)) != 0) {
    log_message("rid:%u; failed to addRow (ucreds): %d", rsvc->rid, rc);
    vqwlpRowSet_destroy(rows);
    return RTSVC_FAILED;
  }
  for (int i = 0; i < count && vars != nullptr; i++) {
    if (vars[i] == nullptr || vars[i]->varName == nullptr) continue;
    if (rsvc->user_job_id == nullptr && strcmp(vars[i]->varName, k_job_id_var) == 0) {
      rsvc->user_job_id = vars[i]->varValue != nullptr ? vars[i]->varValue : const_cast<char*>("");
      log_message("rid:%u; user job ID: %s", rsvc->rid, rsvc->user_job_id);
      continue;
    }
    if ((rc = add(vars[i]->varName, vars[i]->varValue)) != 0) {
      log_message("rid:%u; failed to addRow (%s): %d", rsvc->rid, vars[i]->varName, rc);
      vqwlpRowSet_destroy(rows);
      return RTSVC_FAILED;
    }
  }
  rc = zns_setMultiKeyValue(w->client, rows);
  vqwlpRowSet_destroy(rows);
  if (rc != 0) {
    worker_fault(rsvc->cx, w->client);
    log_message("rid:%u; error: %d - %s", rsvc->rid, rc, zns_getErrorMessage(w->client));
    return RTSVC_FAILED;
  }
  return 0;
}

namespace {

/* Fills a field definition list from the worker's fields. */
int fill_fields(call_ctx* cx, zns_client* c, bool input, int* size, svc_field_def*** out,
                uint32_t rid) {
  int n = input ? zns_getInputFieldCount(c) : zns_getOutputFieldCount(c);
  *size = 0;
  *out = alloc_zero<svc_field_def*>(cx, n);
  if (*out == nullptr) {
    log_message("rid:%u; failed to allocate memory", rid);
    call_receiver_fault(cx, "Out Of Memory", nullptr);
    return RTSVC_FAILED;
  }
  for (int i = 0; i < n; i++) {
    const char* name = nullptr;
    int type = 0, length = 0;
    int rc = input ? zns_getInputField(c, i, &name, &type, &length) : zns_getOutputField(c, i, &name, &type, &length);
    if (rc != 0) {
      log_message(input ? "rid:%u; failed to getInputField: %d - %s" : "rid:%u; failed to getOutputField: %d - %s", rid,
                  rc, zns_getErrorMessage(c));
      worker_fault(cx, c);
      return RTSVC_FAILED;
    }
    svc_field_def* f = alloc_zero<svc_field_def>(cx);
    if (f == nullptr || (f->fieldName = call_strdup(cx, name)) == nullptr) {
      log_message("rid:%u; failed to allocate memory", rid);
      call_receiver_fault(cx, "Out Of Memory", nullptr);
      return RTSVC_FAILED;
    }
    f->fieldType = map_field_type(type);
    f->fieldLength = length;
    (*out)[(*size)++] = f;
  }
  return 0;
}

/* Fills a variable name list. */
int fill_names(call_ctx* cx, zns_client* c, bool input, int* size, char*** out, uint32_t rid) {
  int n = input ? zns_getInputVariablesCount(c) : zns_getOutputVariablesCount(c);
  *size = 0;
  *out = alloc_zero<char*>(cx, n);
  if (*out == nullptr) {
    log_message("rid:%u; failed to allocate memory", rid);
    call_receiver_fault(cx, "Out Of Memory", nullptr);
    return RTSVC_FAILED;
  }
  for (int i = 0; i < n; i++) {
    const char* name = nullptr;
    int rc = input ? zns_getInputVariable(c, i, &name) : zns_getOutputVariable(c, i, &name);
    if (rc != 0) {
      log_message(input ? "rid:%u; failed to getInputVariable %d: %d - %s" : "rid:%u; failed to getOutputVariable %d: %d - %s",
                  rid, i, rc, zns_getErrorMessage(c));
      worker_fault(cx, c);
      return RTSVC_FAILED;
    }
    if (((*out)[(*size)++] = call_strdup(cx, name)) == nullptr) {
      log_message("rid:%u; failed to allocate memory", rid);
      call_receiver_fault(cx, "Out Of Memory", nullptr);
      return RTSVC_FAILED;
    }
  }
  return 0;
}

/* Fills a property list of one kind (0 job, 1 EDP). */
int fill_props(call_ctx* cx, zns_client* c, int kind, int* size, svc_job_property*** out,
               uint32_t rid) {
  int n = zns_getPropertiesCount(c, kind);
  *size = 0;
  *out = alloc_zero<svc_job_property*>(cx, n);
  if (*out == nullptr) {
    log_message("rid:%u; failed to allocate memory", rid);
    call_receiver_fault(cx, "Out Of Memory", nullptr);
    return RTSVC_FAILED;
  }
  for (int i = 0; i < n; i++) {
    const char* name = nullptr;
    int values = 0;
    int rc = zns_getPropertyInfo(c, kind, i, &name, &values);
    if (rc != 0) {
      log_message(kind == 0 ? "rid:%u; failed in job zns_getPropInfo: %d - %s" : "rid:%u; failed in EDP zns_getPropInfo: %d - %s",
                  rid, rc, zns_getErrorMessage(c));
      worker_fault(cx, c);
      return RTSVC_FAILED;
    }
    svc_job_property* p = alloc_zero<svc_job_property>(cx);
    if (p == nullptr || (p->name = call_strdup(cx, name)) == nullptr ||
        (p->values = alloc_zero<char*>(cx, values)) == nullptr) {
      log_message("rid:%u; failed to allocate memory", rid);
      call_receiver_fault(cx, "Out Of Memory", nullptr);
      return RTSVC_FAILED;
    }
    for (int j = 0; j < values; j++) {
      const char* v = nullptr;
      if ((rc = zns_getPropertyValue(c, kind, i, j, &v)) != 0) {
        log_message(kind == 0 ? "rid:%u; failed in job zns_getPropVal: %d - %s" : "rid:%u; failed in EDP zns_getPropVal: %d - %s",
                    rid, rc, zns_getErrorMessage(c));
        worker_fault(cx, c);
        return RTSVC_FAILED;
      }
      if ((p->values[p->valueCount++] = call_strdup(cx, v)) == nullptr) {
        log_message("rid:%u; failed to allocate memory", rid);
        call_receiver_fault(cx, "Out Of Memory", nullptr);
        return RTSVC_FAILED;
      }
    }
    (*out)[(*size)++] = p;
  }
  return 0;
}

}  // namespace

extern "C" int rtsvc_send_params(loaded_svc* w) {
  running_svc* rsvc = w->running;
  call_ctx* cx = rsvc->cx;
  zns_client* c = w->client;
  uint32_t rid = rsvc->rid;
  int rc;
  if ((rc = zns_getVariables(c)) != 0) {
    log_message("rid:%u; failed to getVariables: %d - %s", rid, rc, zns_getErrorMessage(c));
  } else if ((rc = zns_getFields(c)) != 0) {
    log_message("rid:%u; failed to getFields: %d - %s", rid, rc, zns_getErrorMessage(c));
  } else if ((rc = zns_getProperties(c, 0)) != 0) {
    log_message("rid:%u; failed to getProps for job: %d - %s", rid, rc, zns_getErrorMessage(c));
  } else if ((rc = zns_getProperties(c, 1)) != 0) {
    log_message("rid:%u; failed to getProps for EDP: %d - %s", rid, rc, zns_getErrorMessage(c));
  }
  if (rc != 0) {
    worker_fault(cx, c);
    return RTSVC_FAILED;
  }
  svc_params_response* p = rsvc->params_out;
  if (p == nullptr) {
    p = alloc_zero<svc_params_response>(cx);
    if (p == nullptr) {
      log_message("rid:%u; failed to allocate memory", rid);
      call_receiver_fault(cx, "Out Of Memory", nullptr);
      return RTSVC_FAILED;
    }
    p->svcId = (int)w->worker_id;
    p->logFile = w->log_file != nullptr ? call_strdup(cx, w->log_file) : nullptr;
  }
  if (fill_names(cx, c, true, &p->inputNameCount, &p->inputName, rid) != 0 ||
      fill_names(cx, c, false, &p->outputNameCount, &p->outputName, rid) != 0 ||
      fill_fields(cx, c, true, &p->inFldDefCount, &p->inFldDefs, rid) != 0 ||
      fill_fields(cx, c, false, &p->outFldDefCount, &p->outFldDefs, rid) != 0 ||
      fill_props(cx, c, 0, &p->propsJobCount, &p->propsJob, rid) != 0)
    return RTSVC_FAILED;
  if (rsvc->params_out != nullptr) return 0;
  if (fill_props(cx, c, 1, &p->propsEDPCount, &p->propsEDP, rid) != 0) return RTSVC_FAILED;
  /* the sender logs a failure itself */
  if (cx->answer->data_svc_params(cx, p) != 0) return RTSVC_FAILED;
  return 0;
}

extern "C" int rtsvc_send_vars(loaded_svc* w) {
  running_svc* rsvc = w->running;
  call_ctx* cx = rsvc->cx;
  zns_client* c = w->client;
  uint32_t rid = rsvc->rid;
  int rc = zns_getVariables(c);
  if (rc != 0) {
    log_message("rid:%u; failed to getVariables: %d - %s", rid, rc, zns_getErrorMessage(c));
    worker_fault(cx, c);
    return RTSVC_FAILED;
  }
  auto* v = alloc_zero<svc_vars_response>(cx);
  if (v == nullptr) {
    log_message("rid:%u; failed to allocate memory", rid);
    call_receiver_fault(cx, "Out Of Memory", nullptr);
    return RTSVC_FAILED;
  }
  if (fill_names(cx, c, true, &v->inputNameCount, &v->inputName, rid) != 0 ||
      fill_names(cx, c, false, &v->outputNameCount, &v->outputName, rid) != 0)
    return RTSVC_FAILED;
  v->svcId = (int)w->worker_id;
  v->logFile = w->log_file != nullptr ? call_strdup(cx, w->log_file) : nullptr;
  /* the sender logs a failure itself */
  if (cx->answer->data_svc_vars(cx, v) != 0) return RTSVC_FAILED;
  return 0;
}

extern "C" int rtsvc_cb_input(zns_client* client, int n) {
  rtsvc_cb_block* cb = static_cast<rtsvc_cb_block*>(zns_getUserData(client));
  rtsvc_server* s = cb->server;
  loaded_svc* w = cb->worker;
  pool_lock(s->lsa_lock);
  running_svc* rsvc = w->running;
  pool_unlock(s->lsa_lock);
  auto* req = static_cast<svc_request*>(cb->request);
  if (rsvc == nullptr || req == nullptr) {
    /* Nothing runs here any more: the run is ended. */
    zns_sendInputVQSVC(client, 0, 1);
    return 0;
  }
  uint32_t rid = rsvc->rid;
  int total = req->dataRowCount > 0 ? req->dataRowCount : 0;
  int sent = cb->rows_sent;
  if (n < 0) n = 0;
  int left = total - sent;
  int k = left < n ? left : n;
  if (n < total)
    log_message("rid:%u; CB INPUT %d rows (%d left) for VQWSVC with id %u and job %s", rid, k, left - k, w->worker_id,
                w->job_name);
  else
    log_message("rid:%u; CB INPUT %d rows (0 left) for VQWSVC with id %u and job %s", rid, total, w->worker_id,
                w->job_name);
  int fields = req->fieldDefinitionCount;
  vqwlpRowSet* rows = nullptr;
  int rc = 0;
  if (w->in_index_map == nullptr) {
    w->in_field_count = zns_getInputFieldCount(client);
    w->in_index_map = static_cast<int*>(calloc(w->in_field_count > 0 ? w->in_field_count : 1, sizeof(int)));
    if (w->in_index_map == nullptr) {
      log_message("rid:%u; failed to allocate if_idx", rid);
      rc = 1;
    } else {
      w->in_row = static_cast<vqwlpValue*>(calloc(w->in_field_count > 0 ? w->in_field_count : 1, sizeof(vqwlpValue)));
      if (w->in_row == nullptr) {
        log_message("rid:%u; failed to allocate if_row", rid);
        free(w->in_index_map);
        w->in_index_map = nullptr;
        rc = 1;
      }
    }
  }
  /* Job input fields take request field definitions by name (without
  ** regard to case), each definition at most once */
  if (rc == 0 && sent == 0) {
    bool* taken = static_cast<bool*>(calloc(fields > 0 ? fields : 1, sizeof(bool)));
    if (taken == nullptr) rc = 1;
    for (int i = 0; rc == 0 && i < w->in_field_count; i++) {
      const char* name = nullptr;
      int frc = zns_getInputField(client, i, &name, nullptr, nullptr);
      if (frc != 0) {
        log_message("rid:%u; failed to getInputField: %d", rid, frc);
        rc = frc;
        break;
      }
      w->in_index_map[i] = -1;
      for (int j = 0; j < fields; j++) {
        svc_field_def* f = req->fieldDefinitions[j];
        if (taken[j] || f == nullptr || f->fieldName == nullptr || strcasecmp(f->fieldName, name) != 0) continue;
        taken[j] = true;
        w->in_index_map[i] = j;
        break;
      }
    }
    free(taken);
  }
  int added = 0;
  if (rc == 0 && (rc = zns_createInputRowSet(client, &rows)) != 0)
    log_message("rid:%u; failed to createInputRowSet: %d", rid, rc);
  for (int r = sent; rc == 0 && added < n && r < total; r++) {
    svc_data_row* row = req->dataRows[r];
    if (row == nullptr) {
      log_message("rid:%u; bad request: dataRow %d is NULL", rid, r);
      rc = 1;
      break;
    }
    if (row->valueCount != fields) {
      log_message("rid:%u; bad request: stated # of fields: %d; passed-in # of fields: %d", rid, fields,
                  row->valueCount);
      rc = 1;
      break;
    }
    for (int i = 0; i < w->in_field_count; i++) {
      vqwlpValue& v = w->in_row[i];
      v = vqwlpValue();
      v.type = VQWLP_TEXT;
      int j = w->in_index_map[i];
      const char* value = j >= 0 ? row->value[j] : nullptr;
      if (value != nullptr) {
        v.present = 1;
        v.data = value;
        v.length = strlen(value);
      }
    }
    if ((rc = vqwlpRowSet_addRow(rows, w->in_row)) != 0) {
      log_message("rid:%u; failed to addRow: %d", rid, rc);
      break;
    }
    added++;
  }
  if (rc == 0) {
    if ((rc = zns_setInputRowSet(client, rows)) != 0) {
      log_message("rid:%u; failed to setInputRowSet: %d", rid, rc);
    } else {
      rows = nullptr;
      cb->rows_sent = sent + added;
      zns_sendInputVQSVC(client, cb->rows_sent >= total ? 1 : 0, 0);
      return 0;
    }
  }
  /* The worker's run is ended before the status answers the client and
  ** makes the worker idle; a request that takes the worker at once then
  ** reaches it after the end of this run, not in the middle of it */
  vqwlpRowSet_destroy(rows);
  zns_sendInputVQSVC(client, 0, 1);
  int cancel = 1;
  rtsvc_cb_status(cb, "internal error", &cancel);
  return rc;
}

extern "C" svc_response* rtsvc_build_response(rtsvc_cb_block* cb, running_svc* rsvc, vqwlpRowSet* data,
                                              vqwlpRowSet* vars) {
  rtsvc_server* s = cb->server;
  loaded_svc* w = cb->worker;
  call_ctx* cx = rsvc->cx;
  uint32_t rid = rsvc->rid;
  zns_client* c = w->client;
  auto* resp = alloc_zero<svc_response>(cx);
  if (resp == nullptr) {
    log_message("rid:%u; failed to allocate memory", rid);
    return nullptr;
  }
  resp->status = 0;
  resp->svcId = (int)w->worker_id;
  resp->logFile = w->log_file != nullptr ? call_strdup(cx, w->log_file) : nullptr;
  int nfields = zns_getOutputFieldCount(c);
  resp->fieldDefinitions = alloc_zero<svc_field_def*>(cx, nfields);
  if (resp->fieldDefinitions == nullptr) {
    log_message("rid:%u; failed to allocate memory", rid);
    return nullptr;
  }
  for (int i = 0; i < nfields; i++) {
    const char* name = nullptr;
    int type = 0, length = 0;
    int rc = zns_getOutputField(c, i, &name, &type, &length);
    if (rc != 0) {
      log_message("rid:%u; failed to getOutputField: %d - %s", rid, rc, zns_getErrorMessage(c));
      return nullptr;
    }
    auto* f = alloc_zero<svc_field_def>(cx);
    if (f == nullptr || (f->fieldName = call_strdup(cx, name)) == nullptr) {
      log_message("rid:%u; failed to allocate memory", rid);
      return nullptr;
    }
    f->fieldType = map_field_type(type);
    f->fieldLength = length;
    resp->fieldDefinitions[resp->fieldDefinitionCount++] = f;
  }
  bool sanitize = s->config->validate_xml_chars != 0;
  bool nulls = s->config->return_nulls != 0;
  auto value_of = [&](const vqwlpValue& v, bool keep_null, char** out) {
    *out = nullptr;
    if (!v.present) {
      if (!keep_null) *out = call_strdup(cx, "");
      return keep_null || *out != nullptr;
    }
    char* t = static_cast<char*>(call_malloc(cx, v.length + 1));
    if (t == nullptr) return false;
    memcpy(t, v.data != nullptr ? v.data : "", v.length);
    t[v.length] = '\0';
    if (sanitize) xml_sanitize_chars(t);
    *out = t;
    return true;
  };
  int nrows = vqwlpRowSet_getRows(data);
  int columns = 0;
  vqwlpRowSet_getColumns(data, &columns, nullptr);
  resp->dataRows = alloc_zero<svc_data_row*>(cx, nrows);
  if (resp->dataRows == nullptr) {
    log_message("rid:%u; failed to allocate memory", rid);
    return nullptr;
  }
  for (int r = 0; r < nrows; r++) {
    const vqwlpValue* row = nullptr;
    int rc = vqwlpRowSet_nextRow(data, &row);
    if (rc != 0) {
      log_message("rid:%u; failed reading data in nextRow: %d", rid, rc);
      return nullptr;
    }
    auto* d = alloc_zero<svc_data_row>(cx);
    if (d == nullptr || (d->value = alloc_zero<char*>(cx, columns)) == nullptr) {
      log_message("rid:%u; failed to allocate memory", rid);
      return nullptr;
    }
    for (int i = 0; i < columns; i++) {
      if (!value_of(row[i], nulls, &d->value[i])) {
        log_message("rid:%u; failed to allocate memory", rid);
        return nullptr;
      }
    }
    d->valueCount = columns;
    resp->dataRows[resp->dataRowCount++] = d;
  }
  int nvars = vqwlpRowSet_getRows(vars);
  resp->varValue = alloc_zero<var_value*>(cx, nvars);
  if (resp->varValue == nullptr) {
    log_message("rid:%u; failed to allocate memory", rid);
    return nullptr;
  }
  for (int r = 0; r < nvars; r++) {
    const vqwlpValue* row = nullptr;
    int rc = vqwlpRowSet_nextRow(vars, &row);
    if (rc != 0) {
      log_message("rid:%u; failed reading macros in nextRow: %d", rid, rc);
      return nullptr;
    }
    if (row[0].present && row[0].length == strlen(k_user_key) && memcmp(row[0].data, k_user_key, row[0].length) == 0)
      continue;
    auto* v = alloc_zero<var_value>(cx);
    if (v == nullptr || !value_of(row[0], false, &v->varName) || !value_of(row[1], true, &v->varValue)) {
      log_message("rid:%u; failed to allocate memory", rid);
      return nullptr;
    }
    resp->varValue[resp->varValueCount++] = v;
  }
  return resp;
}

extern "C" int rtsvc_cb_output(void* block, vqwlpRowSet* data, vqwlpRowSet* vars) {
  rtsvc_cb_block* cb = static_cast<rtsvc_cb_block*>(block);
  rtsvc_server* s = cb->server;
  loaded_svc* w = cb->worker;
  int cancel = 1;
  pool_lock(s->lsa_lock);
  running_svc* rsvc = w->running;
  pool_unlock(s->lsa_lock);
  uint32_t rid = rsvc != nullptr ? rsvc->rid : 0;
  if (data == nullptr || vars == nullptr) {
    log_message("rid:%u; CB OUTPUT for VQWSVC with id %u and job %s has NULL RowSet", rid, w->worker_id,
                w->job_name != nullptr ? w->job_name : "");
    rtsvc_cb_status(cb, "internal error", &cancel);
    return 1;
  }
  if (rsvc == nullptr) return 0; /* answered already: nothing to send */
  log_message("rid:%u; CB OUTPUT %d rows (%dKB) for VQWSVC with id %u and job %s", rid, vqwlpRowSet_getRows(data),
              (int)(vqwlpRowSet_getDataSize(data) / 1024), w->worker_id, w->job_name != nullptr ? w->job_name : "");
  /* Built before the claim, while the worker is still busy with it */
  svc_response* resp = rtsvc_build_response(cb, rsvc, data, vars);
  if (resp == nullptr) {
    rtsvc_cb_status(cb, "internal error", &cancel);
    return 1;
  }
  /* The claim, then the answer in the form of the request (a SOAP
  ** response, one typed by the job's WSDL, a REST result); a sender that
  ** fails has logged why */
  if (take_running(s, w) != rsvc) return 0;
  call_ctx* cx = rsvc->cx;
  if (cx->answer->data_svc(cx, resp) != 0) {
    fail_claimed(s, w, rsvc, rid);
    return 1;
  }
  rtsvc_end_request(cx);
  after_request(s, w, rid, false);
  return 0;
}

extern "C" void rtsvc_cb_status(void* block, const char* message, int* cancel) {
  rtsvc_cb_block* cb = static_cast<rtsvc_cb_block*>(block);
  rtsvc_server* s = cb->server;
  loaded_svc* w = cb->worker;
  if (cancel == nullptr || *cancel == 0) {
    log_message("ASSERT: CB STATUS with 'cancel' set to 0");
    return;
  }
  const char* text = message != nullptr && message[0] != '\0' ? message : "VQWSVC did not set error message";
  running_svc* rsvc = take_running(s, w);
  uint32_t rid = 0;
  if (rsvc != nullptr) {
    rid = rsvc->rid;
    w->errors++;
    log_message("rid:%u; CB STATUS for busy VQWSVC with id %u: %s", rid, w->worker_id, text);
    if (rsvc->cx != nullptr) {
      char* copy = call_strdup(rsvc->cx, text);
      call_receiver_fault(rsvc->cx, copy != nullptr ? copy : "Out Of Memory", nullptr);
    }
    answer_fault(rsvc);
  } else {
    log_message("CB STATUS for an idle VQWSVC with id %u: %s", w->worker_id, text);
  }
  after_request(s, w, rid, true);
}

extern "C" void rtsvc_cb_log(const char* text) { log_message("DBG_VQWSVC: %s", text != nullptr ? text : ""); }

extern "C" void rtsvc_cb_death(void* block) {
  rtsvc_cb_block* cb = static_cast<rtsvc_cb_block*>(block);
  rtsvc_server* s = cb->server;
  loaded_svc* w = cb->worker;
  /* A worker whose start failed never joined the pool: its record is its
  ** starter's. */
  if (w->worker_id == 0) return;
  bool answer = answering(s);
  running_svc* rsvc = take_running(s, w);
  const char* job = w->job_name != nullptr ? w->job_name : "";
  if (rsvc != nullptr) {
    if (answer && rsvc->cx != nullptr) {
      call_receiver_fault(rsvc->cx,
                          w->state != 0 ? "Service Process Was Terminated Per Request Or Timeout" : "Service Process Has Died",
                          nullptr);
      rsvc->cx->answer->error(rsvc->cx);
    }
    log_message("rid:%u; CB DEATH was called for busy VQWSVC with id %u job: %s", rsvc->rid, w->worker_id, job);
    rtsvc_end_request(rsvc->cx);
  } else if (w->job_name != nullptr) {
    log_message("CB DEATH was called for idle VQWSVC with id %u job: %s", w->worker_id, job);
  } else {
    log_message("CB DEATH was called for idle VQWSVC with id %u and no loaded job", w->worker_id);
  }
  /* The kill that follows the mark sets state 3, the mark stays */
  if (w->state == 2 || w->lowers_max) {
    pool_lock(s->lsa_lock);
    int value = --s->config->data_svc_max_num;
    pool_unlock(s->lsa_lock);
    log_message("CB DEATH: changed %s value to %d", "ZMSERVER/SOAP/DATA_SVC/MAX_NUM", value);
  } else if (answer && s->config->data_svc_queue) {
    rtsvc_schedule_queue(s);
  }
  __atomic_sub_fetch(&s->pending_deaths, 1, __ATOMIC_SEQ_CST);
  if (w->job_name != nullptr) {
    int left = rtsvc_instances_decrement(s, w->job_name);
    if (left != -1) log_message("CB DEATH: remaining instances of job %s: %d", w->job_name, left);
  }
  free_worker_record(w);
}
