/*
** Process services (procsvc.h): the request check, the job process's
** preparation in the process pool, the input tables, the state callback
** that answers the client with the outputs and output tables, the monitor
** tick that releases finished services, the kill by user job id and the
** shutdown's part. Tested by procsvc_test.py with the real program and
** real runners.
*/
#include "procsvc.h"

#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <time.h>

#include <memory>
#include <vector>

#include "accounts.h"
#include "jobproc.h"
#include "jobsubmit.h"
#include "names.h"
#include "os_proc.h"
#include "rtsvc.h"
#include "rtsvc_pool.h"
#include "security.h"
#include "zns_backend.h"
#include "zns_calls.h"
#include "zns_text.h"

namespace {

// The input of this name is not handed to the job. load_job keeps its value as the service's user
// job id, which procsvc_kill_by_user_job_id compares with the id in an unload request.
const char k_job_id_input[] = "__JOB_METADATA/USER_JOBRUN_ID";
/* Every output table column is reported with this length. */
constexpr int k_out_field_length = 65536;

/* Result codes beyond the server's common ones. */
enum { PS_NOT_FOUND = -6, PS_NO_SLOT = -4, PS_BAD_NAME = -19, PS_SET_INPUT = -27, PS_NO_JOB = -16 };

/* The fault of a result code; nothing when one is set already. */
void set_fault(call_ctx* cx, int rc) {
  // The first fault wins: an error already in the context is kept, and the result code supplies a
  // text when there is none.
  if (cx->error != 0) return;
  switch (rc) {
    case ZNS_ERR_BAD_REQUEST: call_sender_fault(cx, "Invalid Request Contents", nullptr); break;
    case PS_BAD_NAME: call_sender_fault(cx, "Invalid Service Name", nullptr); break;
    case ZNS_ERR_DENIED: call_status(cx, 403); break;
    case PS_NOT_FOUND: call_sender_fault(cx, "Object Not Found", nullptr); break;
    case ZNS_ERR_NO_MEMORY: call_receiver_fault(cx, "Out Of Memory", nullptr); break;
    // Two limits end here: the count of listed services in start_run, and a process pool that has
    // no process to give in obtain_process.
    case PS_NO_SLOT:
      call_receiver_fault(cx, "Server reached the limit on number of service processes", nullptr);
      break;
    case PS_SET_INPUT: call_sender_fault(cx, "Failed To Set Service Input", nullptr); break;
    case ZNS_ERR_INPUT_TOO_LONG: call_sender_fault(cx, JOB_INPUT_TOO_LONG_TEXT, nullptr); break;
    // ZNS_ERR_GENERAL lands here, as does any code the cases above don't list. The client gets
    // this general text and the log holds the reason.
    default: call_receiver_fault(cx, "Internal Server Error", nullptr); break;
  }
}

// These words go to the log alone. The state callback decides on the numbers themselves: 3 is
// answered with the outputs, everything else with a fault.
const char* state_word(int s) {
  switch (s) {
    case 3: return "success";
    case 4: return "error";
    case 5: return "canceled";
    case 6: return "exited";
    default: return "unknown";
  }
}

/* Column names of input tables match request fields without regard to
** case (ASCII), as the data-service input fields do. */
bool same_column(const char* a, const char* b) { return a != nullptr && b != nullptr && strcasecmp(a, b) == 0; }

/* A copy in the request's memory, sanitized for XML when asked; null stays null. */
char* out_text(call_ctx* cx, const char* text, bool sanitize, bool* failed) {
  // The failed flag is set here but never cleared, so a caller can make several copies and test
  // the flag once at the end. A null text is not a failure.
  if (text == nullptr) return nullptr;
  char* copy = call_strdup(cx, text);
  if (copy == nullptr) *failed = true;
  else if (sanitize) xml_sanitize_chars(copy);
  return copy;
}

/* Appends a service to the list; wfs held. */
void list_append(rtsvc_server* s, proc_svc* svc) {
  // The walk to the end keeps the list in order of start, so the monitor tick, which searches from
  // the head, releases the oldest ended service first.
  svc->next = nullptr;
  proc_svc** at = &s->proc_svcs;
  while (*at != nullptr) at = &(*at)->next;
  *at = svc;
  s->proc_svc_count++;
}

/* Ends the service's connection and frees it with its job process. */
void release_service(proc_svc* svc) {
  if (svc->job_proc != nullptr) jp_release(svc->job_proc);
  log_message("rid:%u; released proc svc process", svc->rid);
  // The service record lies in the request's memory, which goes away with rtsvc_end_request. The
  // user pointer is therefore read before that call, and svc must not be used after it.
  auth_user* user = svc->user;
  rtsvc_end_request(svc->cx);
  sec_free_user(user);
}

/* The service's record in the request's memory: names, its own log file,
** the start time and the caller's id. */
int new_service(call_ctx* cx, proc_svc_request* req, proc_svc** made_out) {
  zns_core* core = cx->core;
  uint32_t rid = cx->rid;
  // load_job tests user_job_id, and the list walks test sending, before anything in this file has
  // set them, so both rely on starting out as zero.
  proc_svc* svc = call_new<proc_svc>(cx);
  if (svc == nullptr) {
    log_message("rid:%u; failed to allocate proc svc handle", rid);
    return ZNS_ERR_NO_MEMORY;
  }
  svc->cx = cx;
  svc->rid = rid;
  svc->job_name = call_strdup(cx, req->jobName);
  if (svc->job_name == nullptr) {
    log_message("rid:%u; failed to strdup job file name", rid);
    return ZNS_ERR_NO_MEMORY;
  }
  time_t now = time(nullptr);
  char* made = create_log_fname(core->log_dir, (uint32_t)now, rid, "procsvc", svc->job_name);
  if (made == nullptr) {
    log_message("rid:%u; failed to create proc svc log file", rid);
    return ZNS_ERR_NO_MEMORY;
  }
  // The name moves into the request's memory, so that the record needs no cleanup of its own; the
  // block from create_log_fname is freed at once, whether or not the copy succeeded.
  svc->log_file = call_strdup(cx, made);
  free(made);
  if (svc->log_file == nullptr) {
    log_message("rid:%u; failed to strdup proc svc log file", rid);
    return ZNS_ERR_NO_MEMORY;
  }
  struct tm tm;
  if (localtime_r(&now, &tm) == nullptr) {
    log_message("rid:%u; failed to get localtime(%u) in soap_new_flowrun_svc_req", rid, (unsigned)now);
    // A clock that can't be converted does not stop the service. The zeroed fields print as
    // 19000100_00:00:00, since year 0 counts from 1900, month 0 is January and the day stays 0.
    memset(&tm, 0, sizeof tm);
  }
  strftime(svc->start_time, sizeof svc->start_time, "%Y%m%d_%H:%M:%S", &tm);
  // The id is stored in the record because a later kill request comes from another call, whose
  // caller must be checked against the owner of this service.
  sec_user_id(core->security, call_user(cx), svc->user_id);
  *made_out = svc;
  return ZNS_OK;
}

/* The job process of the caller's subject, set up for the FLOWRUNSVC
** puddle with the service's log and the default repository. Once it
** exists the service is *out, so that a failure releases it. */
int prepare_job_process(call_ctx* cx, proc_svc* svc, proc_svc** out) {
  zns_core* core = cx->core;
  uint32_t rid = cx->rid;
  // When this fails, *out is still null, and rtsvc_run_proc_svc has no job process to release.
  jp_job* job = jp_create(sec_user_subject(core->security, call_user(cx)));
  if (job == nullptr) {
    log_message("rid:%u; failed to init job_proc: %s", rid, "out of memory");
    return ZNS_ERR_GENERAL;
  }
  svc->job_proc = job;
  *out = svc;
  struct step {
    int ok;
    const char* failure;
  };
  char log_ref[32];
  // Each pair of percent signs in the format prints one, so the text becomes %%POOLING/LOG%%: a
  // reference by name to the config value set below, not the log path itself.
  snprintf(log_ref, sizeof log_ref, "%%%%%s%%%%", "POOLING/LOG");
  // The calls run while the array is being built, in the order written, so jp_init comes before
  // the options. All of them run even when an early one returns 0.
  const step steps[] = {
      {jp_init(job), "rid:%u; failed to init job_proc: %s"},
      {jp_set_pool_option(job, "PUDDLE", "FLOWRUNSVC"), "rid:%u; failed to set puddle config val: %s"},
      {jp_set_state_callback(job, procsvc_state_callback, svc), "rid:%u; failed to set state callback: %s"},
      {jp_set_config(job, "POOLING/LOG", svc->log_file), "rid:%u; failed to set log file config val: %s"},
      {jp_set_config(job, "LOG_LEAVE", ""), "rid:%u; failed to set log_leave config val: %s"},
      {jp_set_run_option(job, "VQINTL_ZNS_JOBLOG", log_ref), "rid:%u; failed to set log file option: %s"},
      {jp_set_config(job, "REPOSITORY", core->default_repos), "rid:%u; failed to set repository name config val: %s"},
  };
  // This loop makes no calls on the job except for the error text; it looks for the first step
  // that returned 0 and logs that step's message.
  for (const step& st : steps) {
    if (!st.ok) {
      log_message(st.failure, rid, jp_last_error(job));
      return ZNS_ERR_GENERAL;
    }
  }
  return ZNS_OK;
}

/* A process of the pool for the job; the service's log becomes the pooled
** process's log when it names one. */
int obtain_process(call_ctx* cx, zns_core* core, proc_svc* svc) {
  uint32_t rid = svc->rid;
  jp_job* job = svc->job_proc;
  int code = 0;
  char err[1024] = "";
  /* the keys go first, so that the run information comes with the bind */
  bool keys = jp_add_run_info_key(job, "PID") && jp_add_run_info_key(job, "POOLING/LOG");
  if (!jp_obtain(job, core->proc_pool, &code, err, sizeof err)) {
    log_message("rid:%u; failed to get process; err: %d - %s", rid, code, err);
    // An exhausted pool gets its own code, so that the client reads about the limit on processes;
    // any other failure to obtain one becomes the general error.
    return code == PP_ERR_NOPROC ? (int)PS_NO_SLOT : (int)ZNS_ERR_GENERAL;
  }
  char pid[32] = "";
  char pooled_log[ZNS_PATH_SIZE] = "";
  // If a key could not be added, the run information is not read. The pid and the log name then
  // stay empty, and the service goes on without them.
  if (keys) {
    jp_cursor* info = jp_get_run_info(job);
    if (info != nullptr && jp_cursor_next(info) == 1) {
      // The columns follow the order in which the keys were added: 1 is PID, 2 is POOLING/LOG.
      // Changing that order above means changing these numbers.
      snprintf(pid, sizeof pid, "%s", jp_cursor_value(info, 1));
      snprintf(pooled_log, sizeof pooled_log, "%s", jp_cursor_value(info, 2));
    }
    jp_cursor_release(info);
  }
  log_message("rid:%u; got a proc with PID: %s", rid, pid);
  if (pooled_log[0] != '\0') {
    log_message("rid:%u; using log file: %s", rid, pooled_log);
    svc->log_file = call_strdup(cx, pooled_log);
    if (svc->log_file == nullptr) {
      log_message("rid:%u; failed to strdup log file name", rid);
      return ZNS_ERR_NO_MEMORY;
    }
  } else {
    // With no log named by the pooled process, the name made in new_service is dropped as well,
    // and the response carries a null logFile.
    svc->log_file = nullptr;
  }
  return ZNS_OK;
}

/* The job file loaded into the process, then the request's inputs (the
** user job id kept aside) and its input tables that have rows. */
int load_job(call_ctx* cx, proc_svc* svc, proc_svc_request* req, const char* path) {
  uint32_t rid = svc->rid;
  jp_job* job = svc->job_proc;
  // The load needs the process bound by obtain_process, and the inputs and input tables below are
  // set on the loaded job, so this order has to stay.
  if (!jp_load(job, path)) {
    log_message("rid:%u; failed to load job: %s", rid, jp_last_error(job));
    return ZNS_ERR_GENERAL;
  }
  for (int i = 0; i < req->inputCount; i++) {
    var_value* in = req->inputs[i];
    // The first input with the reserved name is taken. A second one finds user_job_id set and goes
    // to the job like an ordinary input.
    if (svc->user_job_id == nullptr && strcmp(in->varName, k_job_id_input) == 0) {
      svc->user_job_id = call_strdup(cx, in->varValue != nullptr ? in->varValue : "");
      if (svc->user_job_id == nullptr) return ZNS_ERR_NO_MEMORY;
      log_message("rid:%u; user job ID: %s", rid, svc->user_job_id);
      continue;
    }
    // A null value is passed as an empty text, which is also how procsvc_check_request measured
    // it.
    if (!jp_set_input(job, in->varName, in->varValue != nullptr ? in->varValue : "")) {
      log_message("rid:%u; failed to set input key '%s'; err: %s", rid, in->varName, jp_last_error(job));
      return PS_SET_INPUT;
    }
  }
  for (int i = 0; i < req->inDataTableCount; i++) {
    // A table without rows is not looked up in the job at all, so a name the job doesn't know
    // causes no error while the table is empty.
    if (req->inDataTables[i]->tableRowCount <= 0) continue;
    int rc = procsvc_fill_input_table(job, req->inDataTables[i], rid);
    if (rc != 0) return rc;
  }
  return ZNS_OK;
}

/* Releases, on the caller's thread, every service that has answered or
** was terminated (what the monitor tick does one per tick), so that a new
** request finds their slots and pooled processes free at once. */
void release_ended(rtsvc_server* s) {
  // Ended services are first moved to this private list under the lock and released after it is
  // given back, so that ending connections and job processes does not hold up other users of the
  // service list.
  proc_svc* ended = nullptr;
  proc_svc** tail = &ended;
  int left = 0;
  pool_lock(s->wfs_lock);
  for (proc_svc** at = &s->proc_svcs; *at != nullptr;) {
    proc_svc* svc = *at;
    // A state up to PROCSVC_ANSWERING means the callback still needs the record. The sending flag
    // covers a terminated service whose fault is still on its way to the client; freeing either
    // would pull the record from under another thread.
    if (svc->state <= PROCSVC_ANSWERING || svc->sending) {
      at = &svc->next;
      continue;
    }
    *at = svc->next;
    // The link is cut before the record joins the private list, whose tail pointer then moves on.
    // The position in the shared list stays put, because it already refers to the next service.
    svc->next = nullptr;
    *tail = svc;
    tail = &svc->next;
    s->proc_svc_count--;
  }
  // The count is copied while the lock is held, since the log lines below are written without it.
  left = s->proc_svc_count;
  pool_unlock(s->wfs_lock);
  while (ended != nullptr) {
    proc_svc* svc = ended;
    ended = svc->next;
    log_message("rid:%u; removed proc svc from list (%d left)", svc->rid, left);
    // The run check is made for services that ended by themselves; a killed one goes straight to
    // its release.
    if (svc->state == PROCSVC_ANSWERED) jp_run_check(svc->job_proc, 0);
    release_service(svc);
  }
}

/* The run, under the wfs lock and within the services' limit. */
int start_run(call_ctx* cx, proc_svc* svc) {
  rtsvc_server* s = rtsvc_of(cx);
  uint32_t rid = svc->rid;
  jp_job* job = svc->job_proc;
  // The state is set before the service is in the list, because the callback answers nothing
  // unless it finds PROCSVC_RUNNING.
  svc->state = PROCSVC_RUNNING;
  pool_lock(s->wfs_lock);
  // With a limit of 10 and 10 services listed, of which one has answered, the cleanup brings the
  // count to 9 and this request gets the slot. The lock is dropped first, as release_ended takes
  // it itself.
  if (s->proc_svc_count >= s->config->proc_svc_max_num) {
    /* services that have answered since this request began give their
    ** slots back first */
    pool_unlock(s->wfs_lock);
    release_ended(s);
    pool_lock(s->wfs_lock);
  }
  // The count is tested again because another request may have taken the freed slot while the lock
  // was open. From this test to list_append the lock is held throughout, which is what keeps the
  // count within the limit.
  if (s->proc_svc_count >= s->config->proc_svc_max_num) {
    pool_unlock(s->wfs_lock);
    log_message("rid:%u; no slots left to start a new proc service", rid);
    return PS_NO_SLOT;
  }
  /* The service is in the list before its run starts, so that a callback
  ** that comes at once finds it; a run that fails takes it out again. */
  list_append(s, svc);
  // On failure the service leaves the list before the lock is given back, so no other thread gets
  // to release it. Its job process is then released by rtsvc_run_proc_svc, and the user still
  // belongs to the request.
  if (!jp_run(job)) {
    proc_svc** at = &s->proc_svcs;
    while (*at != svc) at = &(*at)->next;
    *at = svc->next;
    s->proc_svc_count--;
    pool_unlock(s->wfs_lock);
    log_message("rid:%u; failed to run proc service: %s", rid, jp_last_error(job));
    return ZNS_ERR_GENERAL;
  }
  int count = s->proc_svc_count;
  /* From here the service belongs to its callback and the monitor tick. */
  svc->user = call_user(cx);
  // release_service frees the user from now on. Clearing the request's own pointer leaves the user
  // with a single owner; a callback on another thread waits for the lock until this handover is
  // complete.
  if (cx->user != nullptr) *cx->user = nullptr;
  pool_unlock(s->wfs_lock);
  // Once the lock is open the service may be answered and freed at any moment, so this line uses
  // local copies of the rid and the count and doesn't touch svc.
  log_message("rid:%u; started a new process service # %d", rid, count);
  return ZNS_OK;
}

/* The run after the request check, step by step: the job file's lookup
** (with the caller's right to run it), the record, the job process, a
** process of the pool, the job and its inputs, the run. The result code;
** *out is the service once its job process exists. */
int start_service(call_ctx* cx, proc_svc_request* req, proc_svc** out) {
  zns_core* core = cx->core;
  uint32_t rid = cx->rid;
  log_message("rid:%u; proc service: %s", rid, req->jobName);
  char name[ZNS_PATH_SIZE];
  snprintf(name, sizeof name, "%s", req->jobName);
  char path[ZNS_PATH_SIZE] = "";
  // The lookup comes first, so a job that is missing or denied to the caller costs neither a
  // record nor a pooled process. Negative codes refuse; on success path holds the file that
  // load_job loads.
  int rc = job_file_lookup(core, call_user(cx), rid, CMD_RUN_PROC_SVC, OBJ_PROCSERVICE, name, nullptr, path);
  if (rc < 0) return rc;
  proc_svc* svc = nullptr;
  /* services that have answered give back their slots and processes now */
  release_ended(rtsvc_of(cx));
  // The chain stops at the first step that fails and returns its code. Each step uses what the one
  // before it put into the record, from the log file name to the bound process.
  if ((rc = new_service(cx, req, &svc)) != ZNS_OK || (rc = prepare_job_process(cx, svc, out)) != ZNS_OK ||
      (rc = obtain_process(cx, core, svc)) != ZNS_OK || (rc = load_job(cx, svc, req, path)) != ZNS_OK)
    return rc;
  return start_run(cx, svc);
}

/* Sends the fault of a claimed service to its client. */
void send_fault(proc_svc* svc, const char* text) {
  // The caller must have claimed the service first, by moving it out of PROCSVC_RUNNING under the
  // lock. That claim is what gives a client one answer when a kill and the callback meet.
  call_receiver_fault(svc->cx, text, nullptr);
  svc->cx->answer->error(svc->cx);
}

/* The state callback's answer of a successful run, in the form of the
** request (a SOAP response, one typed by the job's WSDL, a REST result); a
** sender that fails has logged why. */
void answer_success(proc_svc* svc) {
  call_ctx* cx = svc->cx;
  // The response and all it points to are built in the request's memory, so nothing has to be
  // freed here on either path.
  proc_svc_response* resp = procsvc_build_response(svc);
  if (resp == nullptr) {
    log_message("rid:%u; failed to create SOAP response", svc->rid);
    send_fault(svc, "Internal Server Error");
    return;
  }
  int rc = cx->answer->proc_svc(cx, resp);
  // A sender that reports failure is followed by a fault, with running out of memory told apart
  // from the rest.
  if (rc != 0) send_fault(svc, rc == ZNS_ERR_NO_MEMORY ? "Out Of Memory" : "Internal Server Error");
}

}  // namespace

// Later steps index the request's arrays without checks of their own, so whatever they rely on
// must be established here. The function returns a code and sets no fault; its caller does that.
extern "C" int procsvc_check_request(uint32_t rid, proc_svc_request* req) {
  // The exact reason goes to the log, while the client gets the one text set_fault has for
  // ZNS_ERR_BAD_REQUEST.
  auto bad = [rid](const char* text) {
    log_message("rid:%u; %s", rid, text);
    return ZNS_ERR_BAD_REQUEST;
  };
  char text[160];
  if (req == nullptr) return bad("NULL request struct");
  if (req->jobName == nullptr || req->jobName[0] == '\0') return bad("no job name given");
  if (strlen(req->jobName) >= 4096) return bad("job name too long");
  // A null array is accepted as long as its count is not positive, because the loop below then
  // never reads it.
  if (req->inputCount > 0 && req->inputs == nullptr) return bad("NULL inputs[0]");
  for (int i = 0; i < req->inputCount; i++) {
    if (req->inputs[i] == nullptr) {
      snprintf(text, sizeof text, "NULL inputs[%d]", i);
      return bad(text);
    }
    if (req->inputs[i]->varName == nullptr) {
      snprintf(text, sizeof text, "NULL inputs[%d]->varName", i);
      return bad(text);
    }
    /* what does not fit in a line of the runner's channel is refused now,
    ** before a runner is taken */
    const char* value = req->inputs[i]->varValue != nullptr ? req->inputs[i]->varValue : "";
    size_t size = job_input_channel_size(req->inputs[i]->varName, value);
    // An input that takes exactly JOB_INPUT_MAX bytes passes; one byte more is refused. The size
    // covers the name as well as the value.
    if (size > (size_t)JOB_INPUT_MAX) {
      log_message("rid:%u; input '%s' takes %zu bytes on the job process's channel, more than the %d it holds",
                  rid, req->inputs[i]->varName, size, (int)JOB_INPUT_MAX);
      return ZNS_ERR_INPUT_TOO_LONG;
    }
  }
  if (req->inDataTableCount > 0 && req->inDataTables == nullptr) return bad("NULL input table[0]");
  for (int i = 0; i < req->inDataTableCount; i++) {
    svc_data_table* t = req->inDataTables[i];
    if (t == nullptr) {
      snprintf(text, sizeof text, "NULL input table[%d]", i);
      return bad(text);
    }
    if (t->tableName == nullptr) {
      snprintf(text, sizeof text, "NULL input table[%d] name", i);
      return bad(text);
    }
    // A table needs at least one field, even if it has no rows. procsvc_fill_input_table sizes an
    // allocation by this count.
    if (t->tableFieldCount <= 0 || t->tableFields == nullptr) {
      snprintf(text, sizeof text, "0 input table[%d] fields", i);
      return bad(text);
    }
    for (int j = 0; j < t->tableFieldCount; j++) {
      svc_field_def* f = t->tableFields[j];
      if (f == nullptr) {
        snprintf(text, sizeof text, "NULL input table[%d] field[%d]", i, j);
        return bad(text);
      }
      if (f->fieldName == nullptr) {
        snprintf(text, sizeof text, "NULL input table[%d] field[%d] name", i, j);
        return bad(text);
      }
      // Types 1 to 5 are accepted. The same range is applied to output columns, where a type
      // outside it is reported as 0 instead of refused.
      if ((int)f->fieldType < 1 || (int)f->fieldType > 5) {
        snprintf(text, sizeof text, "invalid input table[%d] field[%d] type %d", i, j, (int)f->fieldType);
        return bad(text);
      }
    }
    if (t->tableRowCount > 0 && t->tableRows == nullptr) {
      snprintf(text, sizeof text, "NULL input table[%d] row[%d]", i, 0);
      return bad(text);
    }
    for (int r = 0; r < t->tableRowCount; r++) {
      svc_data_row* row = t->tableRows[r];
      if (row == nullptr) {
        snprintf(text, sizeof text, "NULL input table[%d] row[%d]", i, r);
        return bad(text);
      }
      // Every row must have one value per field: with 3 fields, a row of 2 values is refused.
      // procsvc_fill_input_table uses field numbers as indexes into row->value and depends on
      // this.
      if (row->valueCount != t->tableFieldCount || (row->valueCount > 0 && row->value == nullptr)) {
        snprintf(text, sizeof text, "mismatch; input table[%d] has %d fields, row[%d] has %d columns", i,
                 t->tableFieldCount, r, row->valueCount);
        return bad(text);
      }
      size_t size = 0;
      // A row is measured as a whole, with null values counted as empty texts. The sum stops as
      // soon as it passes the limit, so a very wide row is not measured to its end.
      for (int c = 0; c < row->valueCount && size <= (size_t)JOB_INPUT_MAX; c++)
        size += job_input_channel_size("", row->value[c] != nullptr ? row->value[c] : "");
      if (size > (size_t)JOB_INPUT_MAX) {
        log_message("rid:%u; row %d of input table '%s' takes more than the %d bytes the job process's channel "
                    "holds", rid, r, t->tableName, (int)JOB_INPUT_MAX);
        return ZNS_ERR_INPUT_TOO_LONG;
      }
    }
  }
  return 0;
}

// A return of 0 means that the run has started, not that it is answered: the answer comes later
// from the state callback, a kill or the shutdown. Any other result leaves a fault in the context.
extern "C" int rtsvc_run_proc_svc(call_ctx* cx, int command, proc_svc_request* req) {
  (void)command;
  rtsvc_server* s = rtsvc_of(cx);
  if (s == nullptr || s->core == nullptr || s->config == nullptr) {
    set_fault(cx, ZNS_ERR_GENERAL);
    return ZNS_ERR_GENERAL;
  }
  uint32_t rid = cx->rid;
  int rc = procsvc_check_request(rid, req);
  if (rc == 0) {
    proc_svc* svc = nullptr;
    rc = start_service(cx, req, &svc);
    // Only the job process is given back here. The connection and the user remain with the
    // request, as start_run hands them over on success alone.
    if (rc != 0 && svc != nullptr && svc->job_proc != nullptr) {
      jp_release(svc->job_proc);
      svc->job_proc = nullptr;
    }
  }
  if (rc != 0) set_fault(cx, rc);
  return rc;
}

extern "C" int procsvc_fill_input_table(jp_job* job, svc_data_table* t, uint32_t rid) {
  jp_table* table = jp_get_input_table(job, t->tableName);
  if (table == nullptr) {
    log_message("rid:%u; failed to get table '%s'; err: %s", rid, t->tableName, jp_last_error(job));
    return PS_SET_INPUT;
  }
  int columns = jp_table_column_count(table);
  // At least one element is asked for, because calloc of zero bytes may return null, which the
  // test below would take for lack of memory.
  int* index_map = static_cast<int*>(calloc(columns > 0 ? (size_t)columns : 1, sizeof(int)));
  bool* taken = static_cast<bool*>(calloc((size_t)t->tableFieldCount, sizeof(bool)));
  if (index_map == nullptr || taken == nullptr) {
    log_message("rid:%u; failed to allocate index_map", rid);
    free(index_map);
    free(taken);
    jp_table_release(table);
    return ZNS_ERR_NO_MEMORY;
  }
  // The map goes from table column to request field. For columns A, B, C and request fields c, a
  // it becomes 1, -1, 0: A takes field 1, B has none and C takes field 0.
  for (int c = 0; c < columns; c++) {
    index_map[c] = -1;
    const char* column = jp_table_column_name(table, c);
    for (int f = 0; f < t->tableFieldCount; f++) {
      // A field is used for one column at most. If two request fields have the same name apart
      // from case, the first matching column takes the first of them.
      if (!taken[f] && same_column(column, t->tableFields[f]->fieldName)) {
        taken[f] = true;
        index_map[c] = f;
        break;
      }
    }
  }
  int rc = 0;
  /* the rows go to the runner in one exchange */
  jp_table_defer_rows(table);
  for (int r = 0; r < t->tableRowCount && rc == 0; r++) {
    svc_data_row* row = t->tableRows[r];
    if (!jp_table_begin_row(table)) {
      log_message("rid:%u; failed to init row %d for table '%s'; err: %s", rid, r, t->tableName, jp_last_error(job));
      rc = PS_SET_INPUT;
      break;
    }
    for (int c = 0; c < columns; c++) {
      int f = index_map[c];
      // A column without a matching field, or with a null value in this row, is left unset; an
      // empty text is set as such.
      if (f >= 0 && row->value[f] != nullptr) jp_table_set_column(table, c, row->value[f]);
    }
    if (!jp_table_add_row(table)) {
      log_message("rid:%u; failed to finalize row %d for table '%s'; err: %s", rid, r, t->tableName,
                  jp_last_error(job));
      rc = PS_SET_INPUT;
    }
  }
  // As the rows were deferred, a rejected row may first show up here. The flush can't tell which
  // one it was, so the message gives the last row's number.
  if (rc == 0 && !jp_table_flush(table)) {
    log_message("rid:%u; failed to finalize row %d for table '%s'; err: %s", rid, t->tableRowCount - 1,
                t->tableName, jp_last_error(job));
    rc = PS_SET_INPUT;
  }
  // Failures in the row loop leave it with rc set instead of returning, so that the maps and the
  // table are released on this one path.
  free(index_map);
  free(taken);
  jp_table_release(table);
  return rc;
}

// Null stands for any failure, with the reason logged, and answer_success turns it into a fault.
// Parts already built are left to the request's memory.
extern "C" proc_svc_response* procsvc_build_response(proc_svc* svc) {
  call_ctx* cx = svc->cx;
  rtsvc_server* s = rtsvc_of(cx);
  bool sanitize = s->config->validate_xml_chars != 0;
  auto* resp = call_new<proc_svc_response>(cx);
  bool failed = resp == nullptr;
  if (resp != nullptr) {
    resp->svcId = (int)svc->rid;
    resp->logFile = out_text(cx, svc->log_file, false, &failed);
  }
  // After a failed allocation the count becomes 0, so the code runs past the loop to the shared
  // failure exit below.
  int count = failed ? 0 : jp_output_count(svc->job_proc);
  if (count < 0) {
    log_message("rid:%u; failed to get output %d; err: %s", svc->rid, 0, jp_last_error(svc->job_proc));
    return nullptr;
  }
  if (count > 0) {
    // There is room for every output, tables included, since the kinds aren't known yet. With 5
    // outputs of which 2 are tables, 5 pointers are allocated, outputCount ends at 3 and tables at
    // 2.
    resp->outputs = static_cast<var_value**>(call_malloc(cx, sizeof(void*) * (size_t)count));
    failed = resp->outputs == nullptr;
  }
  int tables = 0;
  for (int i = 0; i < count && !failed; i++) {
    int kind = 0;
    const char* value = nullptr;
    const char* name = jp_output_item(svc->job_proc, i, &kind, &value);
    if (name == nullptr) {
      log_message("rid:%u; failed to get output %d; err: %s", svc->rid, i, jp_last_error(svc->job_proc));
      return nullptr;
    }
    // Kind 1 is an output table. It is counted in this pass and read by
    // procsvc_collect_output_tables, which needs the number for its array.
    if (kind == 1) {
      tables++;
      continue;
    }
    auto* out = static_cast<var_value*>(call_malloc(cx, sizeof(var_value)));
    if (out == nullptr) {
      failed = true;
      break;
    }
    out->varName = out_text(cx, name, false, &failed);
    // Values are cleaned of characters XML doesn't allow when the configuration asks for it; names
    // are copied as they are.
    out->varValue = out_text(cx, value, sanitize, &failed);
    resp->outputs[resp->outputCount++] = out;
  }
  if (failed) {
    log_message("rid:%u; failed to allocate memory", svc->rid);
    return nullptr;
  }
  // The tables are collected last, once the plain outputs are complete, and a failure there gives
  // up the whole response.
  if (tables > 0 && procsvc_collect_output_tables(svc->job_proc, svc->rid, tables, cx, resp) != 0) return nullptr;
  return resp;
}

extern "C" int procsvc_collect_output_tables(jp_job* job, uint32_t rid, int table_count, call_ctx* cx,
                                             proc_svc_response* resp) {
  rtsvc_server* s = rtsvc_of(cx);
  bool sanitize = s->config->validate_xml_chars != 0;
  auto no_memory = [rid](size_t size) {
    log_message("rid:%u; failed to allocate memory (%u)", rid, (unsigned)size);
    return ZNS_ERR_NO_MEMORY;
  };
  // The array is sized by the caller's count, and the loop below also stops at table_count, so a
  // job listing more tables than before can't write past its end.
  size_t size = sizeof(void*) * (size_t)table_count;
  resp->outDataTables = static_cast<svc_data_table**>(call_malloc(cx, size));
  if (resp->outDataTables == nullptr) return no_memory(size);
  int count = jp_output_count(job);
  int t = 0;
  for (int i = 0; i < count && t < table_count; i++) {
    int kind = 0;
    const char* value = nullptr;
    const char* listed = jp_output_item(job, i, &kind, &value);
    if (listed == nullptr) {
      log_message("rid:%u; failed to get output %d; err: %s", rid, i, jp_last_error(job));
      return ZNS_ERR_GENERAL;
    }
    if (kind != 1) continue;
    // The response keeps this name after the job process is released, so it has to be a copy in
    // the request's memory.
    char* name = call_strdup(cx, listed);
    if (name == nullptr) return no_memory(strlen(listed) + 1);
    jp_table* table = jp_get_output_table(job, name);
    if (table == nullptr) {
      log_message("rid:%u; failed to getOutputTable (%d,%d): %s", rid, i, t, jp_last_error(job));
      return ZNS_ERR_GENERAL;
    }
    // The guard releases the table at the end of this pass and on every early return below it.
    std::unique_ptr<jp_table, decltype(&jp_table_release)> hold(table, &jp_table_release);
    auto* dt = call_new<svc_data_table>(cx);
    if (dt == nullptr) return no_memory(sizeof(svc_data_table));
    dt->tableName = name;
    int columns = jp_table_column_count(table);
    if (columns > 0) {
      size = sizeof(void*) * (size_t)columns;
      dt->tableFields = static_cast<svc_field_def**>(call_malloc(cx, size));
      if (dt->tableFields == nullptr) return no_memory(size);
    }
    for (int c = 0; c < columns; c++) {
      auto* f = static_cast<svc_field_def*>(call_malloc(cx, sizeof(svc_field_def)));
      if (f == nullptr) return no_memory(sizeof(svc_field_def));
      f->fieldName = call_strdup(cx, jp_table_column_name(table, c));
      if (f->fieldName == nullptr) return no_memory(strlen(jp_table_column_name(table, c)) + 1);
      int type = jp_table_column_type(table, c);
      f->fieldType = type >= 1 && type <= 5 ? type : 0;
      f->fieldLength = k_out_field_length;
      dt->tableFields[c] = f;
    }
    dt->tableFieldCount = columns;
    int rows = jp_table_row_count(table);
    if (rows < 0) {
      log_message("rid:%u; failed to getRowCount (%d,%d): %s", rid, i, t, jp_table_last_error(table));
      return ZNS_ERR_GENERAL;
    }
    log_message("rid:%u; tbl %d; rows %d", rid, t, rows);
    /* The rows' values first (they stay the table's until it is released),
    ** then the rows' records, value lists and texts in one block each. */
    std::vector<const char*> values;
    // Values are stored row after row, so the value of row r and column c is at r * columns + c.
    // Null values are stored too, which keeps that arithmetic right.
    values.reserve((size_t)rows * (size_t)(columns > 0 ? columns : 0));
    size_t text_size = 0;
    for (int r = 0; r < rows; r++) {
      // 1 means a row was read and 2 an error. Any other result is refused as well, because the
      // table has just promised this many rows.
      int next = jp_table_next(table);
      if (next == 2) {
        log_message("rid:%u; error in tbl->next (%d,%d): %s", rid, i, t, jp_table_last_error(table));
        return ZNS_ERR_GENERAL;
      }
      if (next != 1) {
        log_message("rid:%u; unexpected '%d' from tbl->next (%d,%d): %s", rid, next, i, t, jp_table_last_error(table));
        return ZNS_ERR_GENERAL;
      }
      for (int c = 0; c < columns; c++) {
        const char* value = jp_table_value(table, c);
        // The terminating zero is counted: a row with "ab", null and an empty text adds 3 + 0 + 1
        // = 4 bytes to the block.
        if (value != nullptr) text_size += strlen(value) + 1;
        values.push_back(value);
      }
    }
    if (rows > 0) {
      size = sizeof(void*) * (size_t)rows;
      dt->tableRows = static_cast<svc_data_row**>(call_malloc(cx, size));
      if (dt->tableRows == nullptr) return no_memory(size);
      size = sizeof(svc_data_row) * (size_t)rows;
      auto* records = static_cast<svc_data_row*>(call_malloc(cx, size));
      if (records == nullptr) return no_memory(size);
      char** lists = nullptr;
      // A table with rows but no columns has no values. Its rows are still reported, each with a
      // valueCount of 0 and a null value list.
      if (!values.empty()) {
        size = sizeof(char*) * values.size();
        lists = static_cast<char**>(call_malloc(cx, size));
        if (lists == nullptr) return no_memory(size);
      }
      char* texts = nullptr;
      if (text_size > 0) {
        texts = static_cast<char*>(call_malloc(cx, text_size));
        if (texts == nullptr) return no_memory(text_size);
      }
      for (int r = 0; r < rows; r++) {
        svc_data_row* row = &records[r];
        *row = svc_data_row{};
        // Each row gets its own stretch of the shared block: with 3 columns, row 2 starts at
        // element 6.
        if (columns > 0) row->value = lists + (size_t)r * (size_t)columns;
        for (int c = 0; c < columns; c++) {
          const char* value = values[(size_t)r * (size_t)columns + (size_t)c];
          if (value == nullptr) {
            row->value[c] = nullptr;
            continue;
          }
          // The length is taken from the table's text before the copy is sanitized, and the block
          // advances by that same length, so it matches the total counted above.
          size_t n = strlen(value) + 1;
          memcpy(texts, value, n);
          if (sanitize) xml_sanitize_chars(texts);
          row->value[c] = texts;
          texts += n;
        }
        row->valueCount = columns;
        dt->tableRows[r] = row;
      }
    }
    dt->tableRowCount = rows;
    // A table enters the response once it is complete, and t counts these rather than the outputs
    // passed over.
    resp->outDataTables[t++] = dt;
  }
  resp->outDataTableCount = t;
  return 0;
}

extern "C" void procsvc_state_callback(void* arg, int job_state) {
  proc_svc* svc = static_cast<proc_svc*>(arg);
  rtsvc_server* s = rtsvc_of(svc->cx);
  /* The claim */
  pool_lock(s->wfs_lock);
  // A kill or the shutdown that got the lock first has moved the state on and answers the client
  // itself, so the callback leaves without touching the connection.
  if (svc->state != PROCSVC_RUNNING) {
    int state = svc->state;
    pool_unlock(s->wfs_lock);
    log_message("rid:%u; proc svc CB STATE for %s is too late (%d)", svc->rid, svc->job_name, state);
    return;
  }
  svc->state = PROCSVC_ANSWERING;
  pool_unlock(s->wfs_lock);
  log_message("rid:%u; proc svc CB STATE was called for %s (%s [%d])", svc->rid, svc->job_name,
              state_word(job_state), job_state);
  if (job_state == 3) {
    answer_success(svc);
  } else {
    const char* error = jp_last_error(svc->job_proc);
    // The job state picks a default text; state 4 and unknown numbers share the last one. An error
    // text from the job process, if it isn't empty, replaces the default.
    const char* fault = job_state == 6 ? "Service Process Exited"
                        : job_state == 5 ? "Service Job Canceled"
                                         : "Unknown Service Process Error";
    if (error != nullptr && error[0] != '\0') {
      log_message("rid:%u; proc svc error: %s", svc->rid, error);
      // The text is copied into the request's memory for the fault. If the copy fails, a literal
      // takes its place, so the client still gets an answer.
      fault = call_strdup(svc->cx, error);
      if (fault == nullptr) fault = "Out Of Memory";
    }
    send_fault(svc, fault);
  }
  /* From here the monitor tick may free the service */
  pool_lock(s->wfs_lock);
  // This is the callback's last use of the service. The server pointer was fetched at the start,
  // so that the unlock after it needs nothing from svc.
  svc->state = PROCSVC_ANSWERED;
  pool_unlock(s->wfs_lock);
}

extern "C" void rtsvc_reap_proc_svc(rtsvc_server* s) {
  zns_note_call("rtsvc_reap_proc_svc");
  if (s == nullptr || s->wfs_lock == nullptr) return;
  pool_lock(s->wfs_lock);
  // One ended service is taken per call, the first from the head that is past answering and not
  // being sent a fault. If none qualifies, the walk ends at the null link and nothing changes.
  proc_svc** at = &s->proc_svcs;
  while (*at != nullptr && ((*at)->state <= PROCSVC_ANSWERING || (*at)->sending)) at = &(*at)->next;
  proc_svc* svc = *at;
  if (svc == nullptr) {
    pool_unlock(s->wfs_lock);
    return;
  }
  *at = svc->next;
  int left = --s->proc_svc_count;
  pool_unlock(s->wfs_lock);
  log_message("rid:%u; removed proc svc from list (%d left)", svc->rid, left);
  if (svc->state == PROCSVC_ANSWERED) jp_run_check(svc->job_proc, 0);
  // Off the list, the service can't be found by another thread any more, so it is released without
  // the lock.
  release_service(svc);
}

extern "C" int procsvc_kill_by_user_job_id(call_ctx* cx, svc_unload_request* req, svc_unload_response* answer) {
  rtsvc_server* s = rtsvc_of(cx);
  uint32_t rid = cx->rid;
  log_message("rid:%u; request to kill running proc svc by usrId: %s", rid, req->usrJobId);
  pool_lock(s->wfs_lock);
  proc_svc* svc = s->proc_svcs;
  // Services started without a user job id are passed over. The lock stays held from this search
  // until the state changes, as the service found could otherwise be freed in between.
  while (svc != nullptr && (svc->user_job_id == nullptr || strcmp(svc->user_job_id, req->usrJobId) != 0))
    svc = svc->next;
  // A service that is already being answered, or has ended, is reported like one that doesn't
  // exist.
  if (svc == nullptr || svc->state != PROCSVC_RUNNING) {
    pool_unlock(s->wfs_lock);
    log_message("rid:%u; svc not found", rid);
    return PS_NO_JOB;
  }
  // The owner's id stored by new_service goes into the check along with the terminate command, so
  // the decision concerns this service's owner and not just the caller.
  if (!sec_check_access(s->core->security, call_user(cx), CMD_TERMINATE_JOB, -1, nullptr, svc->user_id, rid)) {
    pool_unlock(s->wfs_lock);
    log_message("rid:%u; authorization denied (not owner)", rid);
    call_status(cx, 403);
    return ZNS_ERR_GENERAL;
  }
  // The state changes only after the kill has succeeded. If it is refused, the service is still
  // running and its callback can answer as usual.
  if (!jp_kill(svc->job_proc)) {
    pool_unlock(s->wfs_lock);
    log_message("rid:%u; failed to kill proc svc", rid);
    return ZNS_ERR_GENERAL;
  }
  svc->state = PROCSVC_TERMINATED;
  // The new state turns a late callback away, and sending keeps the monitor tick and release_ended
  // from freeing the record while the fault goes out without the lock.
  svc->sending = 1;
  pool_unlock(s->wfs_lock);
  // This fault goes to the client that started the service, over the service's own context. The
  // caller of the kill gets the counts filled in below.
  send_fault(svc, "Service Process Was Terminated");
  pool_lock(s->wfs_lock);
  svc->sending = 0;
  pool_unlock(s->wfs_lock);
  answer->numberKilled = 1;
  answer->numberSchedToUnload = 0;
  answer->someFailed = 0;
  return 0;
}

extern "C" void procsvc_shutdown(rtsvc_server* s) {
  if (s->wfs_lock == nullptr) return;
  int count = 0;
  pool_lock(s->wfs_lock);
  for (proc_svc* svc = s->proc_svcs; svc != nullptr; svc = svc->next) {
    if (svc->state == PROCSVC_RUNNING) {
      // The result of the kill is not looked at: the service counts as terminated either way, and
      // its client is told below.
      jp_kill(svc->job_proc);
      svc->state = PROCSVC_TERMINATED;
      svc->sending = 1;
    }
    // Services that have already ended are counted too, since the last loop must release them as
    // well.
    count++;
  }
  pool_unlock(s->wfs_lock);
  /* A service still answering finishes its answer first. */
  for (;;) {
    // The lock is taken afresh for each look and given back before the 10 ms nap, so that a
    // callback can store its final state in the meantime.
    pool_lock(s->wfs_lock);
    bool answering = false;
    for (proc_svc* svc = s->proc_svcs; svc != nullptr; svc = svc->next)
      answering = answering || svc->state == PROCSVC_ANSWERING;
    pool_unlock(s->wfs_lock);
    if (!answering) break;
    vqos_nap_us(10 * 1000);
  }
  for (proc_svc* svc = s->proc_svcs; svc != nullptr; svc = svc->next) {
    // Services that answered by themselves have sending at 0 and get no second answer here.
    if (!svc->sending) continue;
    send_fault(svc, "Server Is Shutting Down");
    // With the flag cleared the service qualifies for rtsvc_reap_proc_svc, so this has to happen
    // before the loop below.
    svc->sending = 0;
  }
  // Each call releases one service, so 3 services found at the start take 3 calls.
  for (int i = 0; i < count; i++) rtsvc_reap_proc_svc(s);
}
