/*
** The job WSDL cache: one interface per data service, process service and
** batch job, fetched from the real back end the first time it is asked for
** and checked against the job file's modification time on every use.
**
** Why an entry lock besides the wh lock: fetching an interface starts a
** worker or a job process and may take seconds, so it must never run under
** the list's lock. A request that generates a new entry publishes a
** placeholder whose lock it already holds; a second request for the same
** job waits on that lock instead of fetching again, and then finds the
** completed entry still valid. Entries are reference-counted: a lookup adds
** its reference under the wh lock, so an entry that leaves the list stays
** alive, file included, until its last holder lets it go.
**
** Tested by wsdl_cache_test.cc (in the test process, with real job
** processes and workers) and server/soap/wsdl_cache_test.py (the real
** program).
*/
#include "wsdl_cache.h"

#include <inttypes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <new>
#include <string>
#include <unordered_map>

#include "accounts.h"
#include "front_config.h"
#include "joblogs.h"
#include "jobsubmit.h"
#include "objlist.h"
#include "security.h"
#include "svc_iface.h"
#include "syscore.h"
#include "zns_path.h"

/* The first entry of each kind and name in list order, kept beside the
** list under the wh lock, so a lookup does not walk the whole cache. The
** list stays the record: pushes and unlinks keep both in step. */
struct wsdl_index {
  std::unordered_map<std::string, job_wsdl*> first;
  /* The list as the index last saw it: a list changed past the index (an
  ** entry put in by hand) makes the index stale, and lookups walk. */
  job_wsdl* head = nullptr;
  int count = 0;
};

namespace {

/* The characters of a job name that an XML name may not hold. */
const char k_replaced[] = " ,'[]{}()+=^%$@!~/\\";

security_mgr* security_of(zns_core* core) { return core ? core->security : nullptr; }

const char* kind_word(int kind) {
  return kind == WSDL_KIND_PROC_SVC ? "procsvc" : kind == WSDL_KIND_DATA_SVC ? "datasvc" : "batchjob";
}

/* The job mtime is read by lookups without the entry lock. */
uint32_t mtime_of(const job_wsdl* e) { return __atomic_load_n(&e->job_mtime, __ATOMIC_ACQUIRE); }
void set_mtime(job_wsdl* e, uint32_t t) { __atomic_store_n(&e->job_mtime, t, __ATOMIC_RELEASE); }

void add_ref(job_wsdl* e) { __atomic_add_fetch(&e->refs, 1, __ATOMIC_ACQ_REL); }
/* Drops the list's reference of an entry that the caller also holds. */
void drop_list_ref(job_wsdl* e) { __atomic_sub_fetch(&e->refs, 1, __ATOMIC_ACQ_REL); }

void wh_shared(zns_core* s) { vqLockGet(s->wh_lock, VQ_LOCK_SHARED, 1); }
void wh_exclusive(zns_core* s) { vqLockGet(s->wh_lock, VQ_LOCK_EXCLUSIVE, 1); }
void wh_release(zns_core* s) { vqLockRelease(s->wh_lock); }

/* The key of an entry in the index: its kind, a zero byte, its name. */
std::string index_key(int kind, const char* name) {
  std::string key = std::to_string(kind);
  key.push_back('\0');
  key.append(name ? name : "");
  return key;
}

/* Drops the index; lookups then walk the list. */
void drop_index(zns_core* s) {
  delete s->wsdl_index;
  s->wsdl_index = nullptr;
}

bool index_current(const zns_core* s) {
  return s->wsdl_index && s->wsdl_index->head == s->wsdl_cache &&
         s->wsdl_index->count == s->wsdl_cache_count;
}

/* After a push or an unlink: the index has seen the list as it is now. */
void index_seen(zns_core* s) {
  if (!s->wsdl_index) return;
  s->wsdl_index->head = s->wsdl_cache;
  s->wsdl_index->count = s->wsdl_cache_count;
}

/* Points the index at entry for its key, or takes the key out (entry null). */
void index_set(zns_core* s, int kind, const char* name, job_wsdl* entry) {
  if (!s->wsdl_index) return;
  try {
    if (entry)
      s->wsdl_index->first[index_key(kind, name)] = entry;
    else
      s->wsdl_index->first.erase(index_key(kind, name));
  } catch (...) {
    drop_index(s);
  }
}

void push(zns_core* s, job_wsdl* e) {
  if (s->wsdl_index && !index_current(s)) drop_index(s);
  if (!s->wsdl_index && !s->wsdl_cache) s->wsdl_index = new (std::nothrow) wsdl_index;
  e->next = s->wsdl_cache;
  s->wsdl_cache = e;
  s->wsdl_cache_count++;
  index_set(s, e->kind, e->name, e);
  index_seen(s);
}

void unlink_after(zns_core* s, job_wsdl* prev, job_wsdl* e) {
  if (s->wsdl_index && !index_current(s)) drop_index(s);
  if (prev)
    prev->next = e->next;
  else
    s->wsdl_cache = e->next;
  s->wsdl_cache_count--;
  if (s->wsdl_index) {
    auto at = s->wsdl_index->first.find(index_key(e->kind, e->name));
    if (at != s->wsdl_index->first.end() && at->second == e) {
      job_wsdl* next = e->next;
      while (next && !(next->kind == e->kind && strcmp(next->name, e->name) == 0)) next = next->next;
      if (next)
        at->second = next;
      else
        s->wsdl_index->first.erase(at);
    }
  }
  index_seen(s);
  e->next = nullptr;
}

/* A new, unpublished entry: name copied, its lock made (held when asked),
** two references (the list's and the maker's). Null when out of memory. */
job_wsdl* new_entry(int kind, const char* name, bool held) {
  job_wsdl* e = static_cast<job_wsdl*>(calloc(1, sizeof(job_wsdl)));
  if (!e) return nullptr;
  e->name = strdup(name);
  e->lock = vqLockCreate(0, 0);
  if (!e->name || !e->lock) {
    wsdl_free_contents(e);
    free(e);
    return nullptr;
  }
  if (held) vqLockGet(e->lock, VQ_LOCK_EXCLUSIVE, 1);
  e->kind = kind;
  e->refs = 2;
  return e;
}

void free_entry(job_wsdl* e) {
  wsdl_free_contents(e);
  free(e);
}

char* dup_text(const char* text) { return strdup(text ? text : ""); }

char* joined(const char* a, const char* b, const char* c) {
  std::string s(a);
  s.append(b).append(c);
  return strdup(s.c_str());
}

/* Variables and tables from the back ends into heap arrays of the entry;
** the count is set as soon as the array exists, so what was made can be
** freed. */
int copy_names(char** names, int n, wsdl_var** vars, int* count) {
  if (n <= 0) return 0;
  *vars = static_cast<wsdl_var*>(calloc(static_cast<size_t>(n), sizeof(wsdl_var)));
  if (!*vars) return ZNS_ERR_NO_MEMORY;
  *count = n;
  for (int i = 0; i < n; i++)
    if (!((*vars)[i].name = dup_text(names[i]))) return ZNS_ERR_NO_MEMORY;
  return 0;
}

template <typename Field>
int copy_columns(Field* const* fields, int n, wsdl_table* t) {
  if (n <= 0) return 0;
  t->columns = static_cast<wsdl_column*>(calloc(static_cast<size_t>(n), sizeof(wsdl_column)));
  if (!t->columns) return ZNS_ERR_NO_MEMORY;
  t->column_count = n;
  for (int c = 0; c < n; c++) {
    const Field* f = fields[c];
    if (!(t->columns[c].name = dup_text(f ? f->fieldName : ""))) return ZNS_ERR_NO_MEMORY;
    t->columns[c].type = f ? static_cast<int>(f->fieldType) : 0;
    t->columns[c].length = f ? f->fieldLength : -1;
  }
  return 0;
}

int copy_job_tables(job_data_table* const* in, int n, wsdl_table** tables, int* count) {
  if (n <= 0) return 0;
  *tables = static_cast<wsdl_table*>(calloc(static_cast<size_t>(n), sizeof(wsdl_table)));
  if (!*tables) return ZNS_ERR_NO_MEMORY;
  *count = n;
  for (int t = 0; t < n; t++) {
    const job_data_table* src = in[t];
    if (!((*tables)[t].name = dup_text(src ? src->tableName : ""))) return ZNS_ERR_NO_MEMORY;
    if (src && copy_columns(src->tableFields, src->tableFieldsCount, &(*tables)[t]) != 0) return ZNS_ERR_NO_MEMORY;
  }
  return 0;
}

/* A data service's fields become one table with the empty name. */
int fields_table(svc_field_def* const* fields, int n, wsdl_table** tables, int* count) {
  if (n <= 0) return 0;
  *tables = static_cast<wsdl_table*>(calloc(1, sizeof(wsdl_table)));
  if (!*tables) return ZNS_ERR_NO_MEMORY;
  *count = 1;
  if (!((*tables)->name = strdup(""))) return ZNS_ERR_NO_MEMORY;
  return copy_columns(fields, n, *tables);
}

/* A batch job's or process service's interface from its job parameters. */
int fetch_job(call_ctx* cx, zns_core* s, job_wsdl* e, uint32_t* mtime) {
  unsigned rid = cx->rid;
  job_object object{e->name, e->kind};
  job_params_request req{&object, nullptr};
  job_params_response resp{};
  char* description = nullptr;
  int rc = job_get_params(&s->jobs, &cx->ra, call_user(cx), rid, mtime, &description, &req, &resp);
  if (rc != 0) {
    log_message("rid:%u; failed to get job interface", rid);
    return rc;
  }
  if (copy_names(resp.inputName, resp.inputNameCount, &e->inputs, &e->input_count) != 0 ||
      copy_names(resp.outputName, resp.outputNameCount, &e->outputs, &e->output_count) != 0 ||
      copy_job_tables(resp.inDataTables, resp.inDataTablesCount, &e->input_tables,
                      &e->input_table_count) != 0 ||
      copy_job_tables(resp.outDataTables, resp.outDataTablesCount, &e->output_tables,
                      &e->output_table_count) != 0 ||
      !(e->description = dup_text(description)))
    return ZNS_ERR_NO_MEMORY;
  return 0;
}

/* A data service's interface from a worker's describe, through the core's
** services. The pool takes the caller's user off the request, as it does
** for the requests it answers itself; this request goes on, so the user
** comes back. */
int fetch_data_svc(call_ctx* cx, job_wsdl* e, uint32_t* mtime) {
  unsigned rid = cx->rid;
  const zns_services* services = cx->core->services;
  if (!services || !services->run_data_svc) {
    log_message("rid:%u; failed to get data svc interface", rid);
    return ZNS_ERR_GENERAL;
  }
  svc_request req{};
  svc_params_response out{};
  req.serviceName = call_strdup(cx, e->name);
  if (!req.serviceName) return ZNS_ERR_NO_MEMORY;
  auth_user* user = call_user(cx);
  int rc = services->run_data_svc(cx, RTSVC_DESCRIBE, &req, &out);
  if (cx->user) *cx->user = user;
  if (rc != 0) {
    log_message("rid:%u; failed to get data svc interface", rid);
    return rc;
  }
  if (fields_table(out.inFldDefs, out.inFldDefCount, &e->input_tables, &e->input_table_count) != 0 ||
      fields_table(out.outFldDefs, out.outFldDefCount, &e->output_tables,
                   &e->output_table_count) != 0 ||
      copy_names(out.inputName, out.inputNameCount, &e->inputs, &e->input_count) != 0 ||
      copy_names(out.outputName, out.outputNameCount, &e->outputs, &e->output_count) != 0)
    return ZNS_ERR_NO_MEMORY;
  *mtime = static_cast<uint32_t>(out.svcId);
  const char* description = nullptr;
  for (int i = 0; i < out.propsJobCount && !description; i++) {
    const svc_job_property* p = out.propsJob[i];
    if (!p || !p->name || strcmp(p->name, "_DESCRIPTION") != 0) continue;
    description = p->valueCount > 0 && p->values[0] ? p->values[0] : "";
  }
  return (e->description = dup_text(description)) ? 0 : -2;
}

bool same_text(const char* a, const char* b) { return strcmp(a ? a : "", b ? b : "") == 0; }

bool tables_differ(const wsdl_table* a, const wsdl_table* b, int n) {
  for (int t = 0; t < n; t++) {
    if (!same_text(a[t].name, b[t].name) || a[t].column_count != b[t].column_count) return true;
    for (int c = 0; c < a[t].column_count; c++) {
      const wsdl_column& x = a[t].columns[c];
      const wsdl_column& y = b[t].columns[c];
      if (x.type != y.type || x.length != y.length || !same_text(x.name, y.name)) return true;
    }
  }
  return false;
}

bool vars_differ(const wsdl_var* a, const wsdl_var* b, int n) {
  for (int i = 0; i < n; i++)
    if (!same_text(a[i].name, b[i].name)) return true;
  return false;
}

int name_tables(wsdl_table* tables, int n, const char* suffix) {
  for (int t = 0; t < n; t++) {
    wsdl_table& table = tables[t];
    const char* name = table.name ? table.name : "";
    free(table.element);
    free(table.type_name);
    free(table.row_type);
    table.element = joined("table_", name, "");
    table.type_name = joined("table_", name, suffix);
    table.row_type = joined("row_", name, suffix);
    if (!table.element || !table.type_name || !table.row_type) return ZNS_ERR_NO_MEMORY;
  }
  return 0;
}

void free_vars(wsdl_var* vars, int n) {
  for (int i = 0; vars && i < n; i++) {
    free(vars[i].name);
    free(vars[i].value);
  }
  free(vars);
}

void free_tables(wsdl_table* tables, int n) {
  for (int t = 0; tables && t < n; t++) {
    wsdl_table& table = tables[t];
    free(table.name);
    free(table.element);
    free(table.type_name);
    free(table.row_type);
    for (int c = 0; table.columns && c < table.column_count; c++) free(table.columns[c].name);
    free(table.columns);
    for (int r = 0; table.rows && r < table.row_count; r++) {
      for (int c = 0; table.rows[r] && c < table.column_count; c++) free(table.rows[r][c]);
      free(table.rows[r]);
    }
    free(table.rows);
  }
  free(tables);
}

}  // namespace

extern "C" {

int wsdl_cache_init(zns_core* core) {
  core->wh_lock = vqLockCreate(0, 0);
  if (!core->wh_lock) {
    log_message("failed to create wh rwlock");
    return ZNS_ERR_NO_MEMORY;
  }
  return 0;
}

const char* wsdl_kind_dir(const zns_core* core, int kind) {
  if (!core) return "";
  if (kind == WSDL_KIND_DATA_SVC) return core->data_svc_dir;
  if (kind == WSDL_KIND_PROC_SVC) return core->proc_svc_dir;
  return core->batch_jobs_dir;
}

job_wsdl* wsdl_cache_find(zns_core* core, int kind, const char* name, job_wsdl** prev) {
  if (!prev && index_current(core)) {
    try {
      auto at = core->wsdl_index->first.find(index_key(kind, name));
      return at == core->wsdl_index->first.end() ? nullptr : at->second;
    } catch (...) {
      /* no memory for the key: walk the list */
    }
  }
  job_wsdl* before = nullptr;
  for (job_wsdl* e = core->wsdl_cache; e; before = e, e = e->next) {
    if (e->kind == kind && e->name && strcmp(e->name, name) == 0) {
      if (prev) *prev = before;
      return e;
    }
  }
  if (prev) *prev = nullptr;
  return nullptr;
}

job_wsdl* wsdl_find_first(zns_core* core, int (*match)(const job_wsdl* entry, void* data), void* data) {
  if (!core || !core->wh_lock) return nullptr;
  job_wsdl* found = nullptr;
  wh_shared(core);
  for (job_wsdl* e = core->wsdl_cache; e && !found; e = e->next) {
    if (mtime_of(e) == 0 || !e->request_element) continue;
    if (match(e, data)) {
      add_ref(e);
      found = e;
    }
  }
  wh_release(core);
  return found;
}

int wsdl_check_mtime(zns_core* core, const job_wsdl* e, uint32_t rid) {
  uint32_t mtime = 0;
  if (stat_object_file(rid, wsdl_kind_dir(core, e->kind), e->name, &mtime) != 0) return WSDL_ERR_NO_JOB_FILE;
  return mtime == mtime_of(e) ? 0 : -1;
}

int wsdl_lookup(call_ctx* cx, int kind, const char* name, job_wsdl** entry_out) {
  zns_core* s = cx->core;
  unsigned rid = cx->rid;
  bool log = !cx->rest;
  if (entry_out) *entry_out = nullptr;
  if (!s || !s->wh_lock || !name) return ZNS_ERR_GENERAL;
  wh_shared(s);
  job_wsdl* e = wsdl_cache_find(s, kind, name, nullptr);
  if (e) add_ref(e);
  wh_release(s);
  if (!e) {
    if (log) log_message("rid:%u; WSDL not found", rid);
    return WSDL_ERR_NO_ENTRY;
  }
  if (mtime_of(e) == 0) {
    if (log) log_message("rid:%u; found unusable WSDL with mtime=0 (%s)", rid, e->uid);
    wsdl_release(s, e, rid);
    return WSDL_ERR_NO_ENTRY;
  }
  if (log) log_message("rid:%u; found WSDL (%s)", rid, e->uid);
  int rc = wsdl_check_mtime(s, e, rid);
  if (rc != 0) {
    if (log) log_message("rid:%u; WSDL does not match job mtime", rid);
    wsdl_release(s, e, rid);
    return rc;
  }
  if (entry_out)
    *entry_out = e;
  else
    wsdl_release(s, e, rid);
  return 0;
}

int wsdl_lookup_or_generate(call_ctx* cx, int kind, const char* name, job_wsdl** entry_out,
                            int generate) {
  int rc = wsdl_lookup(cx, kind, name, entry_out);
  if (rc == 0 || rc == WSDL_ERR_NO_JOB_FILE || !generate) return rc;
  /* a caller refused the generation is told so, not that there is none */
  int generated = wsdl_generate(cx, kind, name);
  if (generated == ZNS_ERR_DENIED) return generated;
  if (generated != 0) return rc;
  return wsdl_lookup(cx, kind, name, entry_out);
}

int wsdl_gen_on_get(const zns_core* core) {
  return core && core->front_config && core->front_config->wsdl_gen_on_get ? 1 : 0;
}

int wsdl_get(call_ctx* cx, int kind, const char* name, job_wsdl** entry_out) {
  return wsdl_lookup(cx, kind, name, entry_out);
}

int wsdl_get_or_generate(call_ctx* cx, int kind, const char* name, job_wsdl** entry_out) {
  return wsdl_lookup_or_generate(cx, kind, name, entry_out, wsdl_gen_on_get(cx->core) || cx->rest);
}

int wsdl_generate(call_ctx* cx, int kind, const char* name) {
  zns_core* s = cx->core;
  unsigned rid = cx->rid;
  if (!s || !s->wh_lock || !name) return ZNS_ERR_GENERAL;
  log_message("rid:%u; generating WSDL for %s: %s", rid, kind_word(kind), name);
  int access_kind = kind == OBJ_PROCSERVICE ? OBJ_PROCSERVICE
                    : kind == OBJ_TOLVSERVICE ? OBJ_TOLVSERVICE
                                              : OBJ_TOLVERN;
  if (!sec_check_access(security_of(s), call_user(cx), CMD_GENERATE_WSDL, access_kind, name,
                        nullptr, rid))
    return ZNS_ERR_DENIED;
  job_wsdl* held = nullptr;
  int rc = 0;
  for (;;) {
    /* The placeholder is made, its lock held, before the wh lock is taken:
    ** an entry lock always comes first. Unused, it goes again. */
    job_wsdl* fresh = new_entry(kind, name, true);
    if (!fresh) return ZNS_ERR_NO_MEMORY;
    wh_exclusive(s);
    job_wsdl* e = wsdl_cache_find(s, kind, name, nullptr);
    if (e) {
      add_ref(e);
      wh_release(s);
      vqLockRelease(fresh->lock);
      free_entry(fresh);
      rc = wsdl_revalidate(cx, e);
      if (rc == WSDL_ERR_NO_ENTRY) {
        wsdl_release(s, e, rid);
        continue;
      }
      held = e;
      break;
    }
    e = fresh;
    push(s, e);
    int count = s->wsdl_cache_count;
    wh_release(s);
    log_message("rid:%u; inserted empty WSDL (cnt %d)", rid, count);
    held = e;
    uint32_t mtime = 0;
    rc = wsdl_fetch_interface(cx, e, &mtime);
    if (rc == 0) rc = wsdl_assign_names(e);
    if (rc == 0) {
      set_mtime(e, mtime);
      vqLockRelease(e->lock);
      log_message("rid:%u; completed WSDL (%s)", rid, e->uid);
      if (wsdl_file_save(s, e, rid) != 0) {
        wsdl_remove(s, kind, name, e, rid);
        rc = -1;
      }
      break;
    }
    wh_exclusive(s);
    job_wsdl* prev = nullptr;
    if (wsdl_cache_find(s, kind, name, &prev) == e) {
      unlink_after(s, prev, e);
      drop_list_ref(e);
    }
    count = s->wsdl_cache_count;
    wh_release(s);
    vqLockRelease(e->lock);
    log_message("rid:%u; removed empty WSDL (cnt %d)", rid, count);
    break;
  }
  wsdl_release(s, held, rid);
  return rc;
}

int wsdl_revalidate(call_ctx* cx, job_wsdl* e) {
  zns_core* s = cx->core;
  unsigned rid = cx->rid;
  vqLockGet(e->lock, VQ_LOCK_EXCLUSIVE, 1);
  log_message("rid:%u; found existing WSDL (%s)", rid, e->uid[0] ? e->uid : e->name);
  uint32_t old_mtime = mtime_of(e);
  if (old_mtime == 0) {
    vqLockRelease(e->lock);
    log_message("rid:%u; WSDL is scheduled for deletion", rid);
    return WSDL_ERR_NO_ENTRY;
  }
  int rc = wsdl_check_mtime(s, e, rid);
  if (rc == 0) {
    vqLockRelease(e->lock);
    log_message("rid:%u; WSDL is still valid", rid);
    return 0;
  }
  if (rc == WSDL_ERR_NO_JOB_FILE) {
    vqLockRelease(e->lock);
    return WSDL_ERR_NO_JOB_FILE;
  }
  log_message("rid:%u; WSDL does not match job mtime", rid);
  job_wsdl* cand = new_entry(e->kind, e->name, false);
  if (!cand) {
    vqLockRelease(e->lock);
    return ZNS_ERR_NO_MEMORY;
  }
  uint32_t mtime = 0;
  if ((rc = wsdl_fetch_interface(cx, cand, &mtime)) != 0) {
    vqLockRelease(e->lock);
    free_entry(cand);
    return rc;
  }
  if (!wsdl_interface_differs(e, cand)) {
    log_message("rid:%u; updating WSDL mtime from %d to %d", rid, static_cast<int>(old_mtime),
                static_cast<int>(mtime));
    set_mtime(e, mtime);
    vqLockRelease(e->lock);
    rc = 0;
    if (wsdl_file_save(s, e, rid) != 0) {
      wsdl_remove(s, e->kind, e->name, e, rid);
      rc = -1;
    }
    free_entry(cand);
    return rc;
  }
  log_message("rid:%u; WSDL no longer matches job interface", rid);
  if (wsdl_assign_names(cand) != 0) {
    vqLockRelease(e->lock);
    free_entry(cand);
    return ZNS_ERR_NO_MEMORY;
  }
  set_mtime(cand, mtime);
  bool unlinked = false, other = false;
  wh_exclusive(s);
  job_wsdl* prev = nullptr;
  job_wsdl* cur = wsdl_cache_find(s, e->kind, e->name, &prev);
  if (cur == e) {
    unlink_after(s, prev, e);
    drop_list_ref(e);
    set_mtime(e, 0);
    unlinked = true;
    push(s, cand);
  } else if (!cur) {
    push(s, cand);
  } else {
    other = true;
  }
  int count = s->wsdl_cache_count;
  wh_release(s);
  vqLockRelease(e->lock);
  if (other) {
    log_message("rid:%u; WSDL replaced by another thread (%s)", rid, e->uid);
    free_entry(cand);
    return WSDL_ERR_NO_ENTRY;
  }
  rc = 0;
  if (wsdl_file_save(s, cand, rid) != 0) {
    wsdl_remove(s, cand->kind, cand->name, cand, rid);
    rc = -1;
  }
  if (unlinked) log_message("rid:%u; removed old WSDL (%s)", rid, e->uid);
  log_message("rid:%u; inserted completed WSDL (cnt %d; %s)", rid, count, cand->uid);
  wsdl_release(s, cand, rid);
  return rc;
}

int wsdl_remove(zns_core* s, int kind, const char* name, job_wsdl* entry, uint32_t rid) {
  if (!s || !s->wh_lock || !name) return WSDL_ERR_NO_ENTRY;
  wh_exclusive(s);
  job_wsdl* prev = nullptr;
  job_wsdl* e = wsdl_cache_find(s, kind, name, &prev);
  if (e && (!entry || e == entry)) {
    unlink_after(s, prev, e);
    set_mtime(e, 0);
  } else {
    e = nullptr;
  }
  wh_release(s);
  if (!e) return WSDL_ERR_NO_ENTRY;
  log_message("rid:%u; removed WSDL (%s)", rid, e->uid);
  wsdl_release(s, e, rid);
  return 0;
}

void wsdl_release(zns_core* core, job_wsdl* e, uint32_t rid) {
  if (!e || __atomic_sub_fetch(&e->refs, 1, __ATOMIC_ACQ_REL) != 0) return;
  log_message("rid:%u; freeing WSDL for: %s (%s)", rid, e->name ? e->name : "", e->uid);
  /* an entry that never got its uid never had a file */
  if (e->uid[0]) wsdl_file_delete(core, e, rid);
  free_entry(e);
}

int wsdl_list_names(call_ctx* cx, int kind, obj_list_result* list) {
  zns_core* s = cx->core;
  unsigned rid = cx->rid;
  list->count = 0;
  list->names = nullptr;
  if (kind == WSDL_KIND_DATA_SVC)
    log_message("rid:%u; list Data Svc WSDLs", rid);
  else
    log_message("rid:%u; list Process Svc WSDLs", rid);
  if (!s || !s->wh_lock) return ZNS_ERR_GENERAL;
  int access_kind = kind == WSDL_KIND_PROC_SVC ? OBJ_PROCSERVICE : OBJ_TOLVSERVICE;
  if (!sec_check_access(security_of(s), call_user(cx), CMD_LIST_OBJECTS, access_kind, nullptr,
                        nullptr, rid))
    return ZNS_ERR_DENIED;
  wh_shared(s);
  int slots = s->wsdl_cache_count > 0 ? s->wsdl_cache_count : 1;
  char** names = static_cast<char**>(call_malloc(cx, sizeof(char*) * static_cast<size_t>(slots)));
  if (!names) {
    wh_release(s);
    log_message("rid:%u; malloc err for array", rid);
    return ZNS_ERR_NO_MEMORY;
  }
  int count = 0;
  for (job_wsdl* e = s->wsdl_cache; e && count < slots; e = e->next) {
    if (e->kind != kind) continue;
    if (!(names[count] = call_strdup(cx, e->name))) {
      wh_release(s);
      log_message("rid:%u; malloc err for job name", rid);
      return ZNS_ERR_NO_MEMORY;
    }
    count++;
  }
  wh_release(s);
  list->count = count;
  list->names = count > 0 ? names : nullptr;
  log_message("rid:%u; response contains %d filename%s", rid, count, count == 1 ? "" : "s");
  return 0;
}

int wsdl_fetch_interface(call_ctx* cx, job_wsdl* e, uint32_t* mtime) {
  zns_core* s = cx->core;
  log_message("rid:%u; obtaining object interface", cx->rid);
  if (!s) return ZNS_ERR_GENERAL;
  if (e->kind == WSDL_KIND_BATCH_JOB || e->kind == WSDL_KIND_PROC_SVC)
    return fetch_job(cx, s, e, mtime);
  return fetch_data_svc(cx, e, mtime);
}

int wsdl_interface_differs(const job_wsdl* a, const job_wsdl* b) {
  if (a->input_count != b->input_count || a->output_count != b->output_count ||
      a->input_table_count != b->input_table_count || a->output_table_count != b->output_table_count)
    return 1;
  if (vars_differ(a->inputs, b->inputs, a->input_count) ||
      vars_differ(a->outputs, b->outputs, a->output_count))
    return 1;
  if (tables_differ(a->input_tables, b->input_tables, a->input_table_count) ||
      tables_differ(a->output_tables, b->output_tables, a->output_table_count))
    return 1;
  return same_text(a->description, b->description) ? 0 : 1;
}

char* wsdl_service_base_name(const job_wsdl* e) {
  std::string base = e->kind == WSDL_KIND_DATA_SVC ? "datasvc_" : "procsvc_";
  for (const char* p = e->name ? e->name : ""; *p; p++) {
    if (*p == '_')
      base.append("__");
    else if (strchr(k_replaced, *p))
      base.push_back('_');
    else
      base.push_back(*p);
  }
  return strdup(base.c_str());
}

int wsdl_assign_names(job_wsdl* e) {
  if (!e->uid[0])
    snprintf(e->uid, sizeof e->uid, "%016" PRIx64, static_cast<uint64_t>(np_uniq_s64()));
  char* base = wsdl_service_base_name(e);
  if (!base) return ZNS_ERR_NO_MEMORY;
  free(e->request_element);
  free(e->response_element);
  e->request_element = joined(base, "_in", "");
  e->response_element = joined(base, "_out", "");
  free(base);
  if (!e->request_element || !e->response_element) return ZNS_ERR_NO_MEMORY;
  if (name_tables(e->input_tables, e->input_table_count, "_in") != 0 ||
      name_tables(e->output_tables, e->output_table_count, "_out") != 0)
    return ZNS_ERR_NO_MEMORY;
  return 0;
}

void wsdl_free_contents(job_wsdl* e) {
  if (!e) return;
  free(e->name);
  free(e->description);
  free(e->request_element);
  free(e->response_element);
  free(e->request_type);
  free_vars(e->inputs, e->input_count);
  free_vars(e->outputs, e->output_count);
  free_tables(e->input_tables, e->input_table_count);
  free_tables(e->output_tables, e->output_table_count);
  if (e->lock) vqLockDestroy(e->lock);
  memset(static_cast<void*>(e), 0, sizeof *e);
}

void wsdl_cache_push(zns_core* core, job_wsdl* entry) { push(core, entry); }

void wsdl_cache_free_all(zns_core* core) {
  if (!core->wh_lock) return;
  wh_exclusive(core);
  for (job_wsdl* e = core->wsdl_cache; e;) {
    job_wsdl* next = e->next;
    free_entry(e);
    e = next;
  }
  core->wsdl_cache = nullptr;
  core->wsdl_cache_count = 0;
  drop_index(core);
  wh_release(core);
}

void wsdl_cache_close(zns_core* core) {
  if (!core->wh_lock) return;
  wsdl_cache_free_all(core);
  vqLockDestroy(core->wh_lock);
  core->wh_lock = nullptr;
}

}  // extern "C"
