/*
** Job logs, files, execution info and job parameters over the job
** manager's records. Every lookup takes the bjl (shared to read, exclusive
** to unlink) and raises the found job's reference count before the job is
** used outside the lock; files are read outside it, one chunk a request,
** so that no answer holds a whole large file. A generated file is only
** handed out when its resolved path lies inside the job's own state
** directory. Parameters are read by loading the job into a pooled job
** process that the request borrows. Tested by joblogs_test.cc.
*/
#include "joblogs.h"

#include <errno.h>
#include <inttypes.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "accounts.h"
#include "job_hold.h"
#include "names.h"
#include "os_file.h"

namespace {

/* The reference wait of DeleteJobLog, one step. */
constexpr int k_ref_wait_step_ms = 100;

security_mgr* security_of(job_mgr* mgr) { return mgr->core != nullptr ? mgr->core->security : nullptr; }

using job_id_ptr = std::unique_ptr<job_id, decltype(&free)>;

/* Logs the lookup, parses the job id text and checks the caller's right to
** command on the job (owner or administrator); 0 with *id, -1 (the text
** does not parse; parse_failure logged) or -18. */
int owned_job_id(job_mgr* mgr, auth_user* user, uint32_t rid, const char* text, int command,
                 const char* parse_failure, job_id_ptr* id) {
  log_message("rid:%u; looking for jobID: %s", rid, text);
  security_mgr* sec = security_of(mgr);
  id->reset(job_id_parse(sec, user, text));
  if (*id == nullptr) {
    log_message(parse_failure, rid);
    return ZNS_ERR_GENERAL;
  }
  if (!sec_check_access(sec, user, command, SEC_KIND_NONE, nullptr, (*id)->account_id, rid)) {
    log_message("rid:%u; authorization denied (not owner)", rid);
    return ZNS_ERR_DENIED;
  }
  return 0;
}

/* The resolved form of a local path, or "" when it cannot be resolved. A
** file that does not exist yet resolves through its directory. */
std::string resolved_path(const std::string& path) {
  char buf[PATH_MAX];
  if (realpath(path.c_str(), buf) != nullptr) return buf;
  if (errno != ENOENT) return "";
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  std::string base = path.substr(slash + 1);
  if (base.empty() || base == "." || base == "..") return "";
  std::string dir = slash == 0 ? "/" : path.substr(0, slash);
  if (realpath(dir.c_str(), buf) == nullptr) return "";
  std::string out = buf;
  if (out.back() != '/') out += '/';
  return out + base;
}

/* The name of a file relative to the first of the stores (directories
** ending with '/') that holds it, as a client may be told it: the
** machine's paths above a store are the server's own. A file in none of
** them is named by its last component. */
std::string store_relative_name(const std::string& path, const char* const* stores, int count) {
  auto inside = [](const std::string& file, const std::string& dir) {
    return !dir.empty() && file.size() > dir.size() && file.compare(0, dir.size(), dir) == 0;
  };
  std::string real = resolved_path(path);
  for (int i = 0; i < count; i++) {
    if (stores[i] == nullptr || stores[i][0] == '\0') continue;
    std::string store = stores[i];
    if (inside(path, store)) return path.substr(store.size());
    /* the same store reached through a link */
    std::string real_store = resolved_path(store);
    if (!real_store.empty() && real_store.back() != '/') real_store += '/';
    if (inside(real, real_store)) return real.substr(real_store.size());
  }
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

/* The finished or running job for a file request, with a reference taken,
** or null. */
run_job* find_job_for_file(job_mgr* mgr, const job_id* id, job_ref* ref, bool* finished) {
  bjl_hold hold(mgr->bjl, VQ_LOCK_SHARED);
  run_job* job = running_find_by_id(mgr, id);
  if (job != nullptr && job_state_get(job) == -1) job = nullptr;
  *finished = false;
  if (job == nullptr) {
    done_job* done = done_find_by_id(mgr, id, nullptr);
    if (done != nullptr) {
      job = done->job;
      *finished = true;
    }
  }
  if (job != nullptr) ref->take(job);
  return job;
}

/* GetJobLog's choice of file: the local path of the file to read, or a code. */
int choose_file(uint32_t rid, const job_log_request* req, const run_job* job, bool finished, std::string* path) {
  if (req->getStats != 1 && req->filePath == nullptr) {
    *path = job->log_file != nullptr ? job->log_file : "";
    return 0;
  }
  if (!finished) {
    log_message("rid:%u; cannot get job-generated file for running job", rid);
    return ZNS_ERR_NO_JOB;
  }
  if (!job->state_file_flag) {
    log_message("rid:%u; no state file for this job", rid);
    return ZNS_ERR_NO_STATE_FILE;
  }
  if (job->state_file == nullptr) {
    log_message("rid:%u; NULL saved state file path", rid);
    return ZNS_ERR_GENERAL;
  }
  if (req->filePath == nullptr) {
    *path = job->state_file;
    return 0;
  }
  /* The requested file must resolve to a path inside the state directory
  ** of this very job: a name that merely contains the directory's name, a
  ** link out of it or another job's directory is refused. */
  std::string state_dir = job->state_file;
  size_t slash = state_dir.rfind('/');
  state_dir = slash == std::string::npos ? "" : state_dir.substr(0, slash);
  std::string local = req->filePath;
  path_to_slashes(&local[0]);
  std::string want = resolved_path(local);
  std::string root = state_dir.empty() ? "" : resolved_path(state_dir);
  if (!root.empty() && root.back() != '/') root += '/';
  if (root.empty() || want.size() <= root.size() || want.compare(0, root.size(), root) != 0) {
    log_message("rid:%u; job state path: %s", rid, state_dir.c_str());
    log_message("rid:%u; authorization denied (file/jobID mismatch)", rid);
    return ZNS_ERR_DENIED;
  }
  *path = want;
  return 0;
}

/* Releases a list of count texts and the list. */
void texts_free(const result_alloc* ra, char** texts, int count) {
  if (texts == nullptr) return;
  for (int i = 0; i < count; i++) ra->release(ra, texts[i]);
  ra->release(ra, texts);
}

void tables_free(const result_alloc* ra, job_data_table** tables, int count) {
  if (tables == nullptr) return;
  for (int i = 0; i < count; i++) {
    job_data_table* t = tables[i];
    if (t == nullptr) continue;
    for (int k = 0; t->tableFields != nullptr && k < t->tableFieldsCount; k++) {
      if (t->tableFields[k] == nullptr) continue;
      ra->release(ra, t->tableFields[k]->fieldName);
      ra->release(ra, t->tableFields[k]);
    }
    ra->release(ra, t->tableFields);
    ra->release(ra, t->tableName);
    ra->release(ra, t);
  }
  ra->release(ra, tables);
}

void* alloc_zeroed(const result_alloc* ra, size_t size) {
  void* p = ra->allocate(ra, size);
  if (p != nullptr) memset(p, 0, size);
  return p;
}

/* One side (inputs or outputs) of the loaded job: the plain names into the
** response, then the tables; 0, -1 or -2. */
int params_side(jp_job* proc, const result_alloc* ra, uint32_t rid, job_params_response* resp, bool input) {
  int count = input ? jp_input_count(proc) : jp_output_count(proc);
  if (count < 0) {
    log_message(input ? "rid:%u; failed to get job's input: %s" : "rid:%u; failed to get job's output: %s", rid,
                jp_last_error(proc));
    return ZNS_ERR_GENERAL;
  }
  if (count == 0) return 0;
  char** names = static_cast<char**>(alloc_zeroed(ra, sizeof(char*) * (size_t)count));
  if (names == nullptr) return ZNS_ERR_NO_MEMORY;
  (input ? resp->inputName : resp->outputName) = names;
  int* name_count = input ? &resp->inputNameCount : &resp->outputNameCount;
  int tables = 0;
  for (int i = 0; i < count; i++) {
    int is_table = 0;
    const char* name = input ? jp_input(proc, i, &is_table) : jp_output(proc, i, &is_table);
    if (name == nullptr) {
      log_message(input ? "rid:%u; failed to get job's input: %s" : "rid:%u; failed to get job's output: %s", rid,
                  jp_last_error(proc));
      return ZNS_ERR_GENERAL;
    }
    if (is_table) {
      tables++;
      continue;
    }
    names[*name_count] = ra->duplicate(ra, name);
    if (names[*name_count] == nullptr) return ZNS_ERR_NO_MEMORY;
    (*name_count)++;
  }
  return tables > 0 ? job_params_tables(proc, ra, rid, resp, tables, input ? 1 : 0) : 0;
}

}  // namespace

extern "C" int job_field_type(int code) { return code >= FIELD_BOOLEAN && code <= FIELD_DATE ? code : FIELD_UNKNOWN; }

/* ---- DeleteJobLog ------------------------------------------------------ */

extern "C" int job_delete_log(job_mgr* mgr, const result_alloc* ra, auth_user* user, uint32_t rid,
                              const delete_job_log_request* req, char** status) {
  if (status != nullptr) *status = nullptr;
  if (req == nullptr) {
    log_message("NULL request struct");
    return ZNS_ERR_GENERAL;
  }
  if (req->jobId == nullptr || req->jobId[0] == '\0') {
    log_message("NULL job ID");
    return ZNS_ERR_BAD_REQUEST;
  }
  job_id_ptr id(nullptr, &free);
  int rc = owned_job_id(mgr, user, rid, req->jobId, CMD_DELETE_JOB_LOG,
                        "rid:%u; failed to convert string jobID to struct", &id);
  if (rc != 0) return rc;
  /* Unlinked only once no other request reads it */
  done_job* entry = nullptr;
  for (int steps = 0; entry == nullptr;) {
    bjl_hold hold(mgr->bjl, VQ_LOCK_EXCLUSIVE);
    done_job* prev = nullptr;
    done_job* found = done_find_by_id(mgr, id.get(), &prev);
    if (found == nullptr) {
      hold.release();
      log_message("rid:%u; failed to find a finished job", rid);
      return ZNS_ERR_NO_FINISHED_JOB;
    }
    if (job_refs_get(found->job) <= 0) {
      if (prev != nullptr)
        prev->next = found->next;
      else
        mgr->done_head = found->next;
      if (mgr->done_tail == found) mgr->done_tail = prev;
      found->next = nullptr;
      entry = found;
      break;
    }
    hold.release();
    std::this_thread::sleep_for(std::chrono::milliseconds(k_ref_wait_step_ms));
    job_ref_wait_note(rid, found->job, ++steps);
  }
  job_delete_traces(mgr, entry, rid);
  char* text = ra->duplicate(ra, "success");
  if (text == nullptr) return ZNS_ERR_NO_MEMORY;
  if (status != nullptr)
    *status = text;
  else
    ra->release(ra, text);
  return 0;
}

/* ---- GetExecutingJobInfo ----------------------------------------------- */

extern "C" int job_get_exec_info(job_mgr* mgr, const result_alloc* ra, auth_user* user, uint32_t rid,
                                 const exec_job_info_request* req, char** info_xml) {
  if (info_xml != nullptr) *info_xml = nullptr;
  if (req == nullptr) {
    log_message("NULL request struct");
    return ZNS_ERR_GENERAL;
  }
  if (req->jobId == nullptr || req->jobId[0] == '\0') {
    log_message("NULL jobID");
    return ZNS_ERR_BAD_REQUEST;
  }
  if (req->infoFlag != 0) {
    log_message("invalid 'infoFlag': %d", req->infoFlag);
    return ZNS_ERR_BAD_REQUEST;
  }
  job_id_ptr id(nullptr, &free);
  int rc = owned_job_id(mgr, user, rid, req->jobId, CMD_EXECUTING_JOB_INFO, "rid:%u; failed to convert jobID to struct",
                        &id);
  if (rc != 0) return rc;
  job_ref ref;
  {
    bjl_hold hold(mgr->bjl, VQ_LOCK_SHARED);
    run_job* job = running_find_by_id(mgr, id.get());
    if (job != nullptr && job_state_get(job) != -1) ref.take(job);
  }
  run_job* job = ref.get();
  if (job == nullptr) {
    log_message("rid:%u; failed to find a running job", rid);
    return ZNS_ERR_NO_JOB;
  }
  /* The job process's flag 1 is its whole state */
  char* text = jp_exec_info(job->proc, 1);
  if (text == nullptr) {
    log_message("rid:%u; failed to get exec info for job %s; err: %s", rid, job->job_name, jp_last_error(job->proc));
    return ZNS_ERR_GENERAL;
  }
  ref.reset();
  int length = (int)strlen(text);
  char* copy = ra->duplicate(ra, text);
  free(text);
  if (copy == nullptr) {
    log_message("rid:%u; failed to copy string of size %d", rid, length);
    return ZNS_ERR_NO_MEMORY;
  }
  log_message("rid:%u; returning info string of %d Bytes", rid, length);
  if (info_xml != nullptr)
    *info_xml = copy;
  else
    ra->release(ra, copy);
  return 0;
}

/* ---- GetJobLog --------------------------------------------------------- */

extern "C" int job_file_req_check(uint32_t rid, job_log_request* req) {
  if (req == nullptr) {
    log_message("rid:%u; NULL request struct", rid);
    return ZNS_ERR_GENERAL;
  }
  if (req->jobId == nullptr || req->jobId[0] == '\0') {
    log_message("rid:%u; no jobID", rid);
    return ZNS_ERR_BAD_REQUEST;
  }
  if (req->filePath != nullptr && req->filePath[0] == '\0') req->filePath = nullptr;
  if (req->filePath != nullptr) {
    log_message("rid:%u; requested file: %s", rid, req->filePath);
    /* A full path here has no drive letters: the first two characters are
    ** checked as well as the rest. */
    if (strlen(req->filePath) < 3 || !is_valid_object_name(req->filePath + 2) ||
        !is_valid_object_name(req->filePath)) {
      log_message("rid:%u; invalid file path", rid);
      return ZNS_ERR_BAD_REQUEST;
    }
    normalize_path(req->filePath);
    req->getStats = -1;
  } else if (req->getStats != 0 && req->getStats != 1) {
    log_message("rid:%u; invalid getStats value %d", rid, req->getStats);
    return ZNS_ERR_BAD_REQUEST;
  }
  if (req->chunkIdx < 0) {
    log_message("rid:%u; invalid requested chunk ID %d", rid, req->chunkIdx);
    return ZNS_ERR_BAD_REQUEST;
  }
  return 0;
}

extern "C" int job_read_chunk(const char* path, uint32_t rid, int chunk_setting, int chunk_index,
                              const result_alloc* ra, unsigned char** data, size_t* size, int* next_index) {
  *data = nullptr;
  *size = 0;
  *next_index = -1;
  int fd = vqos_open(path, VQOS_OPEN_READ);
  if (fd < 0) {
    log_message("rid:%u; failed to open file: %s; rc: %d", rid, path, errno);
    return ZNS_ERR_GENERAL;
  }
  /* The offset in 64 bits; one at or past the end reads nothing, also
  ** beyond the largest offset the file system can seek to */
  const size_t chunk = 2 * (size_t)(chunk_setting > 0 ? chunk_setting : 1);
  const uint64_t offset = (uint64_t)(chunk_index > 0 ? chunk_index : 0) * (uint64_t)chunk;
  vqos_file_info st;
  const bool past_end = vqos_fstat(fd, &st) == 0 && st.is_file && offset >= (uint64_t)st.size;
  if (!past_end && (offset > (uint64_t)INT64_MAX || vqos_seek(fd, (int64_t)offset, SEEK_SET) < 0)) {
    log_message("rid:%u; failed to seek to %" PRIu64 " in file: %s", rid, offset, path);
    vqos_close(fd);
    return ZNS_ERR_GENERAL;
  }
  unsigned char* buf = static_cast<unsigned char*>(ra->allocate(ra, chunk));
  if (buf == nullptr) {
    vqos_close(fd);
    log_message("rid:%u; failed to alloc mem for file chunk", rid);
    return ZNS_ERR_GENERAL;
  }
  size_t got = 0;
  while (!past_end && got < chunk) {
    long n = vqos_read(fd, buf + got, chunk - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      vqos_close(fd);
      log_message("rid:%u; failed to read byte %" PRIu64 " in file %s", rid, offset + got, path);
      ra->release(ra, buf);
      return ZNS_ERR_GENERAL;
    }
    if (n == 0) break;
    got += (size_t)n;
  }
  vqos_close(fd);
  /* A full chunk may have a next one; the last index has none */
  if (got == chunk && chunk_index < INT_MAX) {
    *next_index = chunk_index + 1;
  } else {
    log_message("rid:%u; returning last chunk of the file", rid);
    *next_index = -1;
  }
  *data = buf;
  *size = got;
  return 0;
}

extern "C" int job_get_file(job_mgr* mgr, const result_alloc* ra, auth_user* user, uint32_t rid,
                            job_log_request* req, job_log_response* resp) {
  memset(resp, 0, sizeof *resp);
  int rc = job_file_req_check(rid, req);
  if (rc != 0) return rc;
  job_id_ptr id(nullptr, &free);
  rc = owned_job_id(mgr, user, rid, req->jobId, CMD_JOB_LOG, "rid:%u; failed to convert string jobID to struct", &id);
  if (rc != 0) return rc;
  job_ref ref;
  bool finished = false;
  run_job* job = find_job_for_file(mgr, id.get(), &ref, &finished);
  if (job == nullptr) {
    log_message("rid:%u; failed to find a running/done job", rid);
    return ZNS_ERR_NO_JOB;
  }
  std::string path;
  rc = choose_file(rid, req, job, finished, &path);
  if (rc != 0) return rc;
  /* the answer names the file relative to its store: the job logs, or the
  ** state directories */
  const char* stores[] = {mgr->core != nullptr ? mgr->core->job_logs_dir : nullptr,
                          mgr->core != nullptr ? mgr->core->log_dir : nullptr};
  char* name = ra->duplicate(ra, store_relative_name(path, stores, 2).c_str());
  ref.reset();
  if (name == nullptr) {
    log_message("rid:%u; failed to strdup file name", rid);
    return ZNS_ERR_NO_MEMORY;
  }
  unsigned char* data = nullptr;
  size_t size = 0;
  int next = -1;
  int chunk_setting = mgr->core != nullptr ? mgr->core->log_chunk_size : 0;
  if (job_read_chunk(path.c_str(), rid, chunk_setting, req->chunkIdx, ra, &data, &size, &next) != 0) {
    ra->release(ra, name);
    ra->release(ra, data);
    return ZNS_ERR_GENERAL;
  }
  resp->fileName = name;
  resp->data = data;
  resp->dataSize = size;
  resp->nextchunkIdx = next;
  log_message("rid:%u; %s, sent chunk %d from file: %s", rid, finished ? "job's finished" : "job's running",
              req->chunkIdx, path.c_str());
  return 0;
}

/* ---- WorkFlowJobParams ------------------------------------------------- */

extern "C" void job_params_free(const result_alloc* ra, job_params_response* resp) {
  if (resp == nullptr) return;
  tables_free(ra, resp->inDataTables, resp->inDataTablesCount);
  tables_free(ra, resp->outDataTables, resp->outDataTablesCount);
  texts_free(ra, resp->inputName, resp->inputNameCount);
  texts_free(ra, resp->outputName, resp->outputNameCount);
  memset(resp, 0, sizeof *resp);
}

extern "C" int job_params_tables(jp_job* proc, const result_alloc* ra, uint32_t rid, job_params_response* resp,
                                 int count, int input) {
  job_data_table** tables = static_cast<job_data_table**>(alloc_zeroed(ra, sizeof(job_data_table*) * (size_t)count));
  if (tables == nullptr) return ZNS_ERR_NO_MEMORY;
  (input ? resp->inDataTables : resp->outDataTables) = tables;
  (input ? resp->inDataTablesCount : resp->outDataTablesCount) = count;
  int params = input ? jp_input_count(proc) : jp_output_count(proc);
  int done = 0;
  for (int i = 0; i < params && done < count; i++) {
    int is_table = 0;
    const char* param = input ? jp_input(proc, i, &is_table) : jp_output(proc, i, &is_table);
    if (param == nullptr || !is_table) continue;
    std::string name = param;
    jp_table* t = input ? jp_get_input_table(proc, name.c_str()) : jp_get_output_table(proc, name.c_str());
    if (t == nullptr) {
      log_message("rid:%u; failed to getIn/OutputTable (%d,%d,%d): %s", rid, input ? 1 : 0, i, done,
                  jp_last_error(proc));
      return ZNS_ERR_GENERAL;
    }
    std::unique_ptr<jp_table, decltype(&jp_table_release)> t_guard(t, &jp_table_release);
    job_data_table* table = static_cast<job_data_table*>(alloc_zeroed(ra, sizeof(job_data_table)));
    if (table == nullptr) return ZNS_ERR_NO_MEMORY;
    tables[done++] = table;
    table->tableName = ra->duplicate(ra, name.c_str());
    if (table->tableName == nullptr) return ZNS_ERR_NO_MEMORY;
    int columns = jp_table_column_count(t);
    if (columns == 0) continue;
    table->tableFields = static_cast<job_field_def**>(alloc_zeroed(ra, sizeof(job_field_def*) * (size_t)columns));
    if (table->tableFields == nullptr) return ZNS_ERR_NO_MEMORY;
    for (int j = 0; j < columns; j++) {
      job_field_def* f = static_cast<job_field_def*>(alloc_zeroed(ra, sizeof(job_field_def)));
      if (f == nullptr) return ZNS_ERR_NO_MEMORY;
      table->tableFields[table->tableFieldsCount++] = f;
      f->fieldName = ra->duplicate(ra, jp_table_column_name(t, j));
      if (f->fieldName == nullptr) return ZNS_ERR_NO_MEMORY;
      f->fieldType = job_field_type(jp_table_column_type(t, j));
      f->fieldLength = jp_table_column_length(t, j);
    }
  }
  return 0;
}

namespace {

/* What job_get_params and job_load_error share: the job file of the name
** (job_file_lookup, with file_time as there), a job process of the kind's
** puddle from the pool and the job loaded into it. 0 with the process in
** *out, or the failure's code, with the load error's text in err when the
** job did not load. */
int load_job_proc(job_mgr* mgr, auth_user* user, uint32_t rid, int type, const char* requested,
                  uint32_t* file_time, std::unique_ptr<jp_job, decltype(&jp_release)>* out, char* err,
                  size_t err_size) {
  if (err_size > 0) err[0] = '\0';
  const bool batch = type == OBJ_TOLVERN;
  const char* puddle = batch ? "FLOWRUNJOB" : "FLOWRUNSVC";
  const int command = batch ? CMD_RUN_BATCH_JOB : CMD_RUN_PROC_SVC;
  /* The lookup may clean the name in place, so it works on a copy */
  char name[ZNS_PATH_SIZE];
  snprintf(name, sizeof name, "%s", requested);
  char path[ZNS_PATH_SIZE] = "";
  int rc = job_file_lookup(mgr->core, user, rid, command, type, name, file_time, path);
  if (rc < 0) return rc;
  jp_job* proc = jp_create(nullptr);
  if (proc == nullptr) {
    log_message("rid:%u; failed to init job_proc: %s", rid, "out of memory");
    return ZNS_ERR_NO_MEMORY;
  }
  out->reset(proc);
  if (!jp_init(proc)) {
    log_message("rid:%u; failed to init job_proc: %s", rid, jp_last_error(proc));
    return ZNS_ERR_GENERAL;
  }
  if (!jp_set_pool_option(proc, "PUDDLE", puddle)) {
    log_message("rid:%u; failed to set puddle config val: %s", rid, jp_last_error(proc));
    return ZNS_ERR_GENERAL;
  }
  int code = 0;
  char pool_err[1024] = "";
  if (!jp_obtain(proc, mgr->core->proc_pool, &code, pool_err, sizeof pool_err)) {
    log_message("rid:%u; failed to get process; err: %d - %s", rid, code, pool_err);
    return code == PP_ERR_NOPROC ? (int)ZNS_ERR_NO_SLOT : (int)ZNS_ERR_GENERAL;
  }
  char pid[32] = "";
  jp_process_info(proc, pid, sizeof pid, nullptr);
  log_message("rid:%u; got new proc with PID: %s", rid, pid);
  if (!jp_load(proc, path)) {
    log_message("rid:%u; failed to load job: %s", rid, jp_last_error(proc));
    /* the text goes to the client: the job file by its name in the store,
    ** not by the server's path */
    std::string text = jp_last_error(proc);
    std::string shown = name;
    path_to_slashes(&shown[0]);
    for (size_t at = path[0] ? text.find(path) : std::string::npos; at != std::string::npos;
         at = text.find(path, at + shown.size()))
      text.replace(at, strlen(path), shown);
    snprintf(err, err_size, "%s", text.c_str());
    return ZNS_ERR_GENERAL;
  }
  return 0;
}

}  // namespace

extern "C" int job_get_params(job_mgr* mgr, const result_alloc* ra, auth_user* user, uint32_t rid,
                              uint32_t* file_time, char** description, const job_params_request* req,
                              job_params_response* resp) {
  memset(resp, 0, sizeof *resp);
  if (description != nullptr) *description = nullptr;
  if (req == nullptr) {
    log_message("NULL request struct");
    return ZNS_ERR_GENERAL;
  }
  if (req->object == nullptr) {
    log_message("no object given");
    return ZNS_ERR_BAD_REQUEST;
  }
  const char* requested = req->object->objectName;
  if (requested == nullptr || requested[0] == '\0') {
    log_message("no job name given");
    return ZNS_ERR_BAD_REQUEST;
  }
  if (strlen(requested) >= ZNS_PATH_SIZE) {
    log_message("job name too long");
    return ZNS_ERR_BAD_REQUEST;
  }
  int type = req->object->objectType;
  if (type != OBJ_TOLVERN && type != OBJ_PROCSERVICE) {
    log_message("unsupported obj type %d", type);
    return ZNS_ERR_OBJECT_TYPE;
  }
  log_message(type == OBJ_TOLVERN ? "rid:%u; batch job: %s" : "rid:%u; proc service: %s", rid, requested);
  std::unique_ptr<jp_job, decltype(&jp_release)> proc_guard(nullptr, &jp_release);
  auto fail = [&](int code) {
    job_params_free(ra, resp);
    if (description != nullptr && *description != nullptr) {
      ra->release(ra, *description);
      *description = nullptr;
    }
    return code;
  };
  char err[1024];
  int rc = load_job_proc(mgr, user, rid, type, requested, file_time, &proc_guard, err, sizeof err);
  if (rc != 0) return proc_guard ? fail(rc) : rc;
  jp_job* proc = proc_guard.get();
  rc = params_side(proc, ra, rid, resp, true);
  if (rc == 0) rc = params_side(proc, ra, rid, resp, false);
  if (rc != 0) return fail(rc);
  /* A description that cannot be read does not fail the request */
  if (description != nullptr) {
    jp_cursor* cursor = jp_get_property(proc, "_DESCRIPTION");
    if (cursor != nullptr) {
      int next = jp_cursor_next(cursor);
      if (next == 2) {
        log_message("rid:%u; failed to get job description row: %s", rid, jp_cursor_error(cursor));
      } else if (next == 1) {
        *description = ra->duplicate(ra, jp_cursor_value(cursor, 0));
        if (*description == nullptr) log_message("rid:%u; out of memory getting descr", rid);
      }
      jp_cursor_release(cursor);
    }
  }
  /* The process goes back to the pool with the guard */
  return 0;
}

extern "C" int job_load_error(job_mgr* mgr, auth_user* user, uint32_t rid, int type, const char* name, char* err,
                              size_t err_size) {
  if (err_size > 0) err[0] = '\0';
  if (name == nullptr || name[0] == '\0' || strlen(name) >= ZNS_PATH_SIZE) return ZNS_ERR_BAD_REQUEST;
  if (type != OBJ_TOLVERN && type != OBJ_PROCSERVICE) return ZNS_ERR_OBJECT_TYPE;
  std::unique_ptr<jp_job, decltype(&jp_release)> proc(nullptr, &jp_release);
  return load_job_proc(mgr, user, rid, type, name, nullptr, &proc, err, err_size);
}
