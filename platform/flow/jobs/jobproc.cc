/*
** Job process (jobproc) over a runner's control channel. One request and
** one answer at a time (but for a reused runner's setup, whose requests go
** out in one write and are answered in order): each request is a JSON
** object with "op", each answer a JSON object with "ok" and, on failure,
** "error". A broken exchange kills the runner, so that a misbehaving
** runner never holds a caller longer than the call's time-out.
**
** This is the caller's side of the runner protocol (jobproc_ops.h) only;
** the node execution processes declared beside it in jobproc.h live in
** nodeexecproc.cc. Tested by jobproc_test.cc.
*/
#include "jobproc.h"
#include "jobproc_ops.h"
#include "childchan.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <chrono>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <json/json.h>

namespace {

/* Extra time a runner gets beyond a call's own wait. */
constexpr int k_call_margin_ms = 2000;

struct option_entry {
  std::string kind; /* "pool", "config" or "run" */
  std::string name;
  std::string value;
};

}  // namespace

struct jp_job {
  std::mutex mutex;         /* one exchange at a time */
  void* subject = nullptr;
  bool init = false;
  std::vector<option_entry> options;
  std::vector<std::string> run_info_keys;
  pp_pool* pool = nullptr;
  pp_process* proc = nullptr;
  bool broken = false;      /* the protocol failed; the runner was killed */
  bool killed = false;      /* killed through jp_kill */
  bool ran = false;         /* run was accepted */
  bool bound = false;       /* a runner was bound once */
  bool gone = false;        /* the runner ended by itself */
  int state = 0;
  int call_timeout_ms = JP_CALL_TIMEOUT_MS;
  std::string buffer;       /* bytes read past the last answer */
  std::string last_error;
  std::string scratch;      /* the last name handed out by jp_input or jp_output */
  std::string scratch_value;
  jp_state_fn callback = nullptr;
  void* callback_data = nullptr;
  /* The outputs of a run that has ended, as the runner told them, from the
  ** run check that saw the end until an exchange of another kind: they
  ** cannot change in between, and a caller walks them more than once. */
  struct kept_output {
    std::string name;
    bool table = false;
    bool has_value = false;
    std::string value;
  };
  bool outputs_fixed = false;
  int kept_output_count = -1;
  std::map<int, kept_output> kept_outputs;
  /* The run information the bind asked for with the setup (the keys added
  ** before jp_obtain), until the next exchange. */
  bool run_info_kept = false;
  std::vector<std::string> kept_run_info_keys;
  Json::Value kept_run_info;
  /* The columns of the loaded job's inputs, by name, as its load answered
  ** them; they hold until the runner loads again or is let go. */
  Json::Value kept_input_columns;
  std::thread watcher;      /* waits for the run's end and calls the callback */
  std::mutex watch_mutex;   /* over stop_watch */
  bool stop_watch = false;
};

struct jp_cursor {
  std::vector<std::vector<std::string>> rows;
  size_t next = 0;
  std::vector<std::string>* row = nullptr;
  std::string error;
  int first_column = 1; /* number of the first column */
  bool failed = false;  /* next gives 2 */
};

namespace {

/* Kills the runner after a failed exchange and records why. */
void break_runner(jp_job* job, const std::string& why) {
  job->last_error = why;
  /* A runner that ended by itself (exit, crash) closes its channel as it
  ** goes: its exit status tells the state, not the broken exchange. */
  if (job->proc != nullptr && pp_process_wait(job->proc, 200)) {
    job->gone = true;
    return;
  }
  if (job->proc != nullptr && !job->broken) pp_process_kill(job->proc);
  job->broken = true;
  job->state = -1;
}

bool send_line(jp_job* job, const std::string& line) {
  if (!vq_channel_send(pp_process_channel(job->proc), line)) {
    break_runner(job, std::string("the job process closed its channel: ") + strerror(errno));
    return false;
  }
  return true;
}

/* Reads one answer line within timeout_ms. */
bool read_line(jp_job* job, int timeout_ms, std::string* line) {
  switch (vq_channel_read_line(pp_process_channel(job->proc), &job->buffer, timeout_ms, JP_MAX_LINE, line)) {
    case VQ_LINE_OK:
      return true;
    case VQ_LINE_TOO_LONG:
      break_runner(job, "the job process sent a line longer than " + std::to_string(JP_MAX_LINE) + " bytes");
      return false;
    case VQ_LINE_TIMEOUT:
      break_runner(job, "the job process did not answer within " + std::to_string(timeout_ms) + " ms");
      return false;
    default:
      break_runner(job, "the job process closed its channel");
      return false;
  }
}

/* The answer to a request sent: false with the last error set when the
** exchange broke or the runner answered "ok": false. */
bool receive(jp_job* job, int timeout_ms, Json::Value* answer) {
  std::string reply;
  if (!read_line(job, timeout_ms, &reply)) return false;
  /* most answers only say ok: no need to parse them */
  static const char k_ok[] = "{\"ok\":true}";
  if (reply.size() == sizeof k_ok - 1 && reply.compare(k_ok) == 0) {
    job->last_error.clear();
    if (answer != nullptr) {
      *answer = Json::Value(Json::objectValue);
      (*answer)["ok"] = true;
    }
    return true;
  }
  Json::Value value;
  if (!vq_json_object(reply, &value)) {
    break_runner(job, "the job process sent an answer that is not a JSON object");
    return false;
  }
  if (!value.get("ok", false).asBool()) {
    const Json::Value& e = value["error"];
    job->last_error = e.isString() ? e.asString() : "the job process refused the call";
    if (answer != nullptr) *answer = std::move(value);
    return false;
  }
  job->last_error.clear();
  if (answer != nullptr) *answer = std::move(value);
  return true;
}

/* false with the last error set when the job has no usable runner. */
bool can_call(jp_job* job) {
  if (job->proc == nullptr) {
    job->last_error = "the job process has no process";
    return false;
  }
  return !job->broken && !job->gone; /* else last_error still says why */
}

/* Forgets the kept outputs. */
void forget_outputs(jp_job* job) {
  job->outputs_fixed = false;
  job->kept_output_count = -1;
  job->kept_outputs.clear();
}

/* Forgets the kept outputs unless the request only reads outputs. */
void outputs_may_change(jp_job* job, const Json::Value& request) {
  if (!job->outputs_fixed) return;
  const Json::Value& o = request["op"];
  if (o.isString() && jp_op_has(jp_op_find(o.asCString()), JP_OPF_READS_OUTPUTS)) return;
  forget_outputs(job);
}

/* One exchange: request out, answer in. false with the last error set when
** the exchange broke or the runner answered "ok": false. */
bool call_line(jp_job* job, const std::string& line, int timeout_ms, Json::Value* answer) {
  job->run_info_kept = false;
  if (!send_line(job, line)) return false;
  return receive(job, timeout_ms, answer);
}

bool call(jp_job* job, const Json::Value& request, int timeout_ms, Json::Value* answer) {
  if (!can_call(job)) return false;
  outputs_may_change(job, request);
  return call_line(job, vq_json_line(request), timeout_ms, answer);
}

/* Several exchanges whose answers only say ok, at the cost of one: the
** requests go out in one write, then their answers are read in order (the
** runner answers each line in turn). false at the first answer that fails,
** with the last error set; the answers after it stay unread, so the caller
** gives that runner up. With a query, it goes out last in the same write
** and its answer is read into *answer (*answered: whether the runner said
** ok); its refusal fails nothing. */
bool call_all(jp_job* job, const std::vector<Json::Value>& requests, int timeout_ms,
              const Json::Value* query = nullptr, Json::Value* answer = nullptr, bool* answered = nullptr) {
  if (!can_call(job)) return false;
  job->run_info_kept = false;
  std::string lines;
  for (const Json::Value& r : requests) {
    outputs_may_change(job, r);
    lines += vq_json_line(r);
  }
  if (query != nullptr) lines += vq_json_line(*query);
  if (!send_line(job, lines)) return false;
  for (size_t i = 0; i < requests.size(); i++)
    if (!receive(job, timeout_ms, nullptr)) return false;
  if (query != nullptr) {
    *answered = receive(job, timeout_ms, answer);
    if (!*answered && !job->broken && !job->gone) job->last_error.clear();
  }
  return true;
}

/* A request of the runner protocol (jobproc_ops.h). */
Json::Value op(jp_op code) {
  Json::Value v(Json::objectValue);
  v["op"] = jp_op_name(code);
  return v;
}

/* The request of the run information of the added keys. */
Json::Value run_info_request(jp_job* job) {
  Json::Value req = op(JP_OP_RUN_INFO);
  req["keys"] = Json::Value(Json::arrayValue);
  for (const std::string& k : job->run_info_keys) req["keys"].append(k);
  return req;
}

int set_option(jp_job* job, const char* kind, const char* name, const char* value) {
  if (job == nullptr) return 0;
  std::lock_guard<std::mutex> hold(job->mutex);
  if (name == nullptr || name[0] == '\0') {
    job->last_error = "an option needs a name";
    return 0;
  }
  option_entry e{kind, name, value != nullptr ? value : ""};
  if (job->proc == nullptr) {
    job->options.push_back(std::move(e));
    return 1;
  }
  Json::Value req = op(JP_OP_SET);
  req["kind"] = e.kind;
  req["name"] = e.name;
  req["value"] = e.value;
  if (!call(job, req, job->call_timeout_ms, nullptr)) return 0;
  job->options.push_back(std::move(e));
  return 1;
}

/* The state of a runner that has ended or broke. */
int ended_state(jp_job* job) {
  if (job->killed) return 5;
  if (job->broken) return -1;
  pp_exit_status st;
  if (pp_process_alive(job->proc, &st)) return job->state;
  return st.status == 3 ? -1 : 6;
}

}  // namespace

extern "C" jp_job* jp_create(void* subject) {
  jp_job* job = new (std::nothrow) jp_job;
  if (job != nullptr) job->subject = subject;
  return job;
}

extern "C" void jp_set_call_timeout(jp_job* job, int timeout_ms) {
  if (job != nullptr) job->call_timeout_ms = timeout_ms > 0 ? timeout_ms : JP_CALL_TIMEOUT_MS;
}

extern "C" int jp_init(jp_job* job) {
  if (job == nullptr) return 0;
  std::lock_guard<std::mutex> hold(job->mutex);
  job->init = true;
  if (job->proc == nullptr) return 1;
  Json::Value req = op(JP_OP_INIT);
  req["subject"] = job->subject != nullptr;
  return call(job, req, job->call_timeout_ms, nullptr) ? 1 : 0;
}

extern "C" int jp_set_pool_option(jp_job* job, const char* name, const char* value) {
  return set_option(job, "pool", name, value);
}
extern "C" int jp_set_config(jp_job* job, const char* name, const char* value) {
  return set_option(job, "config", name, value);
}
extern "C" int jp_set_run_option(jp_job* job, const char* name, const char* value) {
  return set_option(job, "run", name, value);
}

extern "C" int jp_obtain(jp_job* job, pp_pool* pool, int* code, char* err, size_t err_size) {
  if (code != nullptr) *code = PP_ERR_FAIL;
  if (job == nullptr || pool == nullptr) {
    if (err != nullptr && err_size > 0) snprintf(err, err_size, "%s", "no job process or pool");
    return 0;
  }
  std::lock_guard<std::mutex> hold(job->mutex);
  if (job->proc != nullptr) {
    if (err != nullptr && err_size > 0) snprintf(err, err_size, "%s", "the job process has a process");
    return 0;
  }
  std::string puddle = "FLOWRUNJOB";
  for (const option_entry& e : job->options)
    if (e.kind == "pool" && e.name == "PUDDLE") puddle = e.value;
  pp_process* proc = nullptr;
  if (pp_obtain(pool, puddle.c_str(), &proc, code, err, err_size) != 0) return 0;
  job->pool = pool;
  job->proc = proc;
  job->buffer.clear();
  job->kept_input_columns = Json::Value();
  /* A reused runner starts clean; what was set before the bind follows,
  ** all in one exchange (a failure gives the runner up below). */
  std::vector<Json::Value> setup{op(JP_OP_RESET)};
  if (job->init) {
    Json::Value req = op(JP_OP_INIT);
    req["subject"] = job->subject != nullptr;
    setup.push_back(std::move(req));
  }
  for (const option_entry& e : job->options) {
    Json::Value req = op(JP_OP_SET);
    req["kind"] = e.kind;
    req["name"] = e.name;
    req["value"] = e.value;
    setup.push_back(std::move(req));
  }
  /* the run information asked for already comes with the setup */
  Json::Value info_request, info;
  bool info_ok = false;
  if (!job->run_info_keys.empty()) info_request = run_info_request(job);
  bool ok = call_all(job, setup, job->call_timeout_ms, job->run_info_keys.empty() ? nullptr : &info_request,
                     &info, &info_ok);
  if (ok && info_ok) {
    job->run_info_kept = true;
    job->kept_run_info_keys = job->run_info_keys;
    job->kept_run_info = std::move(info);
  }
  if (!ok) {
    if (err != nullptr && err_size > 0) snprintf(err, err_size, "%s", job->last_error.c_str());
    if (code != nullptr) *code = PP_ERR_FAIL;
    pp_release(pool, proc, 1);
    job->proc = nullptr;
    job->broken = false;
    return 0;
  }
  if (code != nullptr) *code = 0;
  job->bound = true;
  return 1;
}

extern "C" int jp_was_bound(jp_job* job) {
  if (job == nullptr) return 0;
  std::lock_guard<std::mutex> hold(job->mutex);
  return job->bound ? 1 : 0;
}

extern "C" int jp_load(jp_job* job, const char* path) {
  if (job == nullptr) return 0;
  std::lock_guard<std::mutex> hold(job->mutex);
  Json::Value req = op(JP_OP_LOAD);
  req["path"] = path != nullptr ? path : "";
  job->kept_input_columns = Json::Value();
  Json::Value ans;
  if (!call(job, req, job->call_timeout_ms, &ans)) return 0;
  /* a runner may answer the columns of every input with the load */
  Json::Value& columns = ans["input_columns"];
  if (columns.isObject()) job->kept_input_columns = std::move(columns);
  return 1;
}

extern "C" int jp_set_input(jp_job* job, const char* name, const char* value) {
  if (job == nullptr) return 0;
  std::lock_guard<std::mutex> hold(job->mutex);
  Json::Value req = op(JP_OP_SET_INPUT);
  req["name"] = name != nullptr ? name : "";
  req["value"] = value != nullptr ? value : "";
  return call(job, req, job->call_timeout_ms, nullptr) ? 1 : 0;
}

struct jp_table {
  jp_job* job;
  std::string name;
  std::vector<std::string> row; /* reused from row to row: the first width are set */
  size_t width = 0;
  bool open = false;
  bool deferred = false;        /* jp_table_defer_rows */
  std::string kept;             /* deferred rows not sent yet, as the JSON of their array's items */
  size_t kept_count = 0;
  size_t head_size = 0; /* the bytes of the line that sends the kept rows, before them */
  struct column {
    std::string name;
    int type;   /* type code */
    int length; /* negative: none */
  };
  std::vector<column> columns;
  bool has_rows = false;
  std::vector<std::vector<Json::Value>> rows;       /* output rows: text or null */
  size_t next = 0;
  std::vector<Json::Value>* current = nullptr;
  std::string error;
};

namespace {

/* Appends the rows of a table answer, moved out of it; the count appended. */
size_t append_rows(jp_table* table, Json::Value& ans) {
  Json::Value& rows = ans["rows"];
  if (!rows.isArray()) return 0;
  table->has_rows = true;
  table->rows.reserve(table->rows.size() + rows.size());
  for (Json::Value& r : rows) {
    table->rows.emplace_back();
    std::vector<Json::Value>& row = table->rows.back();
    if (!r.isArray()) continue;
    row.reserve(r.size());
    for (Json::Value& c : r) row.push_back(c.isString() ? std::move(c) : Json::Value());
  }
  return rows.size();
}

/* A table object with the columns of the answer (and its rows, moved). */
jp_table* table_from_answer(jp_job* job, const char* name, Json::Value& ans) {
  jp_table* table = new (std::nothrow) jp_table;
  if (table == nullptr) {
    job->last_error = "out of memory";
    return nullptr;
  }
  table->job = job;
  table->name = name;
  const Json::Value& cols = ans["columns"];
  if (cols.isArray())
    for (const Json::Value& c : cols)
      if (c.isObject())
        table->columns.push_back({c.get("name", "").asString(), c.get("type", 0).asInt(),
                                  c.get("length", -1).asInt()});
  append_rows(table, ans);
  return table;
}

/* The count of the loaded job's inputs or outputs, or -1. */
int param_count(jp_job* job, jp_op which) {
  if (job == nullptr) return -1;
  std::lock_guard<std::mutex> hold(job->mutex);
  Json::Value ans;
  if (!call(job, op(which), job->call_timeout_ms, &ans)) return -1;
  return ans.get("count", 0).asInt();
}

/* Input or output index of the loaded job: its name, or null. */
const char* param_at(jp_job* job, jp_op which, int index, int* is_table) {
  if (is_table != nullptr) *is_table = 0;
  if (job == nullptr) return nullptr;
  std::lock_guard<std::mutex> hold(job->mutex);
  Json::Value req = op(which);
  req["index"] = index;
  Json::Value ans;
  if (!call(job, req, job->call_timeout_ms, &ans)) return nullptr;
  job->scratch = ans.get("name", "").asString();
  if (is_table != nullptr) *is_table = ans.get("table", false).asBool() ? 1 : 0;
  return job->scratch.c_str();
}

}  // namespace

extern "C" jp_table* jp_get_input_table(jp_job* job, const char* name) {
  if (job == nullptr || name == nullptr) return nullptr;
  std::lock_guard<std::mutex> hold(job->mutex);
  if (job->kept_input_columns.isObject() && can_call(job)) {
    const Json::Value* columns = job->kept_input_columns.find(name, name + strlen(name));
    if (columns != nullptr) {
      job->last_error.clear();
      Json::Value ans(Json::objectValue);
      ans["columns"] = *columns;
      return table_from_answer(job, name, ans);
    }
  }
  Json::Value req = op(JP_OP_INPUT_TABLE);
  req["name"] = name;
  Json::Value ans;
  if (!call(job, req, job->call_timeout_ms, &ans)) return nullptr;
  return table_from_answer(job, name, ans);
}

extern "C" jp_table* jp_get_output_table(jp_job* job, const char* name) {
  if (job == nullptr || name == nullptr) return nullptr;
  std::lock_guard<std::mutex> hold(job->mutex);
  Json::Value req = op(JP_OP_OUTPUT_TABLE);
  req["name"] = name;
  Json::Value ans;
  if (!call(job, req, job->call_timeout_ms, &ans)) return nullptr;
  jp_table* table = table_from_answer(job, name, ans);
  /* a table beyond one line comes in pages, each from the next row on */
  while (table != nullptr && ans.get("more", false).asBool()) {
    req["first"] = (Json::UInt64)table->rows.size();
    if (!call(job, req, job->call_timeout_ms, &ans)) {
      delete table;
      return nullptr;
    }
    if (append_rows(table, ans) == 0 && ans.get("more", false).asBool()) {
      job->last_error = "the job process sent an empty page of the table '" + std::string(name) + "'";
      delete table;
      return nullptr;
    }
  }
  return table;
}

extern "C" int jp_table_column_count(jp_table* table) {
  return table != nullptr ? (int)table->columns.size() : 0;
}

extern "C" const char* jp_table_column_name(jp_table* table, int column) {
  if (table == nullptr || column < 0 || (size_t)column >= table->columns.size()) return "";
  return table->columns[(size_t)column].name.c_str();
}

extern "C" int jp_table_column_type(jp_table* table, int column) {
  if (table == nullptr || column < 0 || (size_t)column >= table->columns.size()) return 0;
  return table->columns[(size_t)column].type;
}

extern "C" int jp_table_column_length(jp_table* table, int column) {
  if (table == nullptr || column < 0 || (size_t)column >= table->columns.size()) return -1;
  return table->columns[(size_t)column].length;
}

extern "C" int jp_table_row_count(jp_table* table) {
  return table != nullptr && table->has_rows ? (int)table->rows.size() : -1;
}

extern "C" int jp_table_next(jp_table* table) {
  if (table == nullptr) return 2;
  if (!table->has_rows) {
    table->error = "the table '" + table->name + "' has no rows";
    return 2;
  }
  if (table->next >= table->rows.size()) return 0;
  table->current = &table->rows[table->next++];
  return 1;
}

extern "C" const char* jp_table_value(jp_table* table, int column) {
  if (table == nullptr || table->current == nullptr || column < 0 ||
      (size_t)column >= table->current->size())
    return nullptr;
  const Json::Value& v = (*table->current)[(size_t)column];
  return v.isString() ? v.asCString() : nullptr;
}

extern "C" const char* jp_table_last_error(jp_table* table) {
  return table != nullptr ? table->error.c_str() : "";
}

extern "C" const char* jp_output_item(jp_job* job, int index, int* kind, const char** value) {
  if (kind != nullptr) *kind = 0;
  if (value != nullptr) *value = nullptr;
  if (job == nullptr) return nullptr;
  std::lock_guard<std::mutex> hold(job->mutex);
  jp_job::kept_output out;
  auto kept = job->kept_outputs.find(index); /* holds entries only while outputs_fixed */
  if (kept != job->kept_outputs.end()) {
    out = kept->second;
  } else {
    Json::Value req = op(JP_OP_OUTPUT);
    req["index"] = index;
    Json::Value ans;
    if (!call(job, req, job->call_timeout_ms, &ans)) return nullptr;
    out.name = ans.get("name", "").asString();
    out.table = ans.get("table", false).asBool();
    out.has_value = !out.table && ans["value"].isString();
    if (out.has_value) out.value = ans["value"].asString();
    if (job->outputs_fixed) job->kept_outputs.emplace(index, out);
  }
  job->scratch = out.name;
  if (kind != nullptr) *kind = out.table ? 1 : 0;
  if (out.has_value) {
    job->scratch_value = out.value;
    if (value != nullptr) *value = job->scratch_value.c_str();
  }
  return job->scratch.c_str();
}

extern "C" int jp_output_count(jp_job* job) {
  if (job == nullptr) return -1;
  {
    std::lock_guard<std::mutex> hold(job->mutex);
    if (job->outputs_fixed && job->kept_output_count >= 0) return job->kept_output_count;
  }
  int count = param_count(job, JP_OP_OUTPUT_COUNT);
  std::lock_guard<std::mutex> hold(job->mutex);
  if (job->outputs_fixed && count >= 0) job->kept_output_count = count;
  return count;
}

extern "C" int jp_input_count(jp_job* job) { return param_count(job, JP_OP_INPUT_COUNT); }
extern "C" const char* jp_input(jp_job* job, int index, int* is_table) {
  return param_at(job, JP_OP_INPUT, index, is_table);
}
extern "C" const char* jp_output(jp_job* job, int index, int* is_table) {
  return param_at(job, JP_OP_OUTPUT, index, is_table);
}

extern "C" jp_cursor* jp_get_property(jp_job* job, const char* name) {
  if (job == nullptr || name == nullptr) return nullptr;
  std::lock_guard<std::mutex> hold(job->mutex);
  Json::Value req = op(JP_OP_PROPERTY);
  req["name"] = name;
  Json::Value ans;
  if (!call(job, req, job->call_timeout_ms, &ans)) return nullptr;
  if (!ans.get("found", false).asBool()) return nullptr;
  jp_cursor* cursor = new (std::nothrow) jp_cursor;
  if (cursor == nullptr) {
    job->last_error = "out of memory";
    return nullptr;
  }
  cursor->first_column = 0;
  if (ans.get("failed", false).asBool()) {
    cursor->failed = true;
    cursor->error = ans.get("error", "the property could not be read").asString();
    return cursor;
  }
  for (const Json::Value& r : ans["rows"]) {
    std::vector<std::string> row;
    if (r.isArray())
      for (const Json::Value& c : r) row.push_back(c.isString() ? c.asString() : "");
    cursor->rows.push_back(std::move(row));
  }
  return cursor;
}

extern "C" char* jp_exec_info(jp_job* job, int flag) {
  if (job == nullptr) return nullptr;
  std::lock_guard<std::mutex> hold(job->mutex);
  Json::Value req = op(JP_OP_EXEC_INFO);
  req["flag"] = flag;
  Json::Value ans;
  if (!call(job, req, job->call_timeout_ms, &ans)) return nullptr;
  char* text = strdup(ans.get("text", "").asCString());
  if (text == nullptr) job->last_error = "out of memory";
  return text;
}

extern "C" int jp_table_begin_row(jp_table* table) {
  if (table == nullptr) return 0;
  for (size_t c = 0; c < table->width; c++) table->row[c].clear();
  table->width = 0;
  table->open = true;
  return 1;
}

extern "C" int jp_table_set_column(jp_table* table, int column, const char* value) {
  if (table == nullptr || !table->open || column < 0 || column > 255) return 0;
  if (table->row.size() <= (size_t)column) table->row.resize((size_t)column + 1);
  if (table->width <= (size_t)column) table->width = (size_t)column + 1;
  table->row[(size_t)column].assign(value != nullptr ? value : "");
  return 1;
}

namespace {

/* The head of the line that sends a deferred table's kept rows, up to its
** first row; the line ends with "]}" after the rows. */
std::string kept_rows_head(const jp_table* table) {
  std::string head("{\"name\":");
  vq_json_append_string(&head, table->name);
  head.append(",\"op\":\"");
  head.append(jp_op_name(JP_OP_TABLE_ROWS));
  head.append("\",\"rows\":[");
  return head;
}

/* Sends the kept rows of a deferred table in one exchange; the request is
** written straight into one line. */
int send_kept_rows(jp_table* table) {
  if (table->kept_count == 0) return 1;
  jp_job* job = table->job;
  std::lock_guard<std::mutex> hold(job->mutex);
  if (!can_call(job)) {
    table->kept.clear();
    table->kept_count = 0;
    return 0;
  }
  forget_outputs(job);
  std::string line = kept_rows_head(table);
  line.reserve(line.size() + table->kept.size() + 3);
  line.append(table->kept);
  line.append("]}\n");
  table->kept.clear();
  table->kept_count = 0;
  return call_line(job, line, job->call_timeout_ms, nullptr) ? 1 : 0;
}

/* A string of printable ASCII without escapes; false for any other. */
bool plain_string(const char*& p, const char* end, std::string* out) {
  if (p == end || *p != '"') return false;
  const char* begin = ++p;
  for (; p < end && *p != '"'; p++) {
    unsigned char c = (unsigned char)*p;
    if (c < 0x20 || c > 0x7F || c == '\\') return false;
  }
  if (p == end) return false;
  out->assign(begin, (size_t)(p - begin));
  p++;
  return true;
}

bool literal(const char*& p, const char* end, const char* text) {
  size_t n = strlen(text);
  if ((size_t)(end - p) < n || memcmp(p, text, n) != 0) return false;
  p += n;
  return true;
}

}  // namespace

bool jp_read_table_rows_line(const char* p, const char* end, std::string* name,
                             std::vector<std::vector<std::string>>* rows) {
  rows->clear();
  if (!literal(p, end, "{\"name\":") || !plain_string(p, end, name) || !literal(p, end, ",\"op\":\"") ||
      !literal(p, end, jp_op_name(JP_OP_TABLE_ROWS)) || !literal(p, end, "\",\"rows\":["))
    return false;
  if (!literal(p, end, "]")) {
    for (;;) {
      if (!literal(p, end, "[")) return false;
      std::vector<std::string> row;
      if (!literal(p, end, "]")) {
        for (;;) {
          row.emplace_back();
          if (!plain_string(p, end, &row.back())) return false;
          if (literal(p, end, "]")) break;
          if (!literal(p, end, ",")) return false;
        }
      }
      rows->push_back(std::move(row));
      if (literal(p, end, "]")) break;
      if (!literal(p, end, ",")) return false;
    }
  }
  return literal(p, end, "}") && p == end;
}

extern "C" int jp_table_add_row(jp_table* table) {
  if (table == nullptr || !table->open) return 0;
  if (table->deferred) {
    table->open = false;
    size_t before = table->kept.size();
    if (table->kept_count > 0) table->kept.push_back(',');
    vq_json_append_strings(&table->kept, table->row.data(), table->width);
    /* The kept rows go in one line of the channel: a row that would carry
    ** the line past what a line holds goes in the next one. */
    if (table->kept_count > 0 && table->head_size + table->kept.size() + 2 > (size_t)JP_MAX_LINE) {
      std::string row = table->kept.substr(before + 1);
      table->kept.resize(before);
      if (!send_kept_rows(table)) return 0;
      table->kept = std::move(row);
    }
    table->kept_count++;
    return table->kept_count >= (size_t)JP_DEFERRED_ROWS ? send_kept_rows(table) : 1;
  }
  jp_job* job = table->job;
  std::lock_guard<std::mutex> hold(job->mutex);
  Json::Value req = op(JP_OP_TABLE_ROW);
  req["name"] = table->name;
  Json::Value row(Json::arrayValue);
  for (size_t c = 0; c < table->width; c++) row.append(table->row[c]);
  req["row"] = row;
  table->open = false;
  return call(job, req, job->call_timeout_ms, nullptr) ? 1 : 0;
}

extern "C" void jp_table_defer_rows(jp_table* table) {
  if (table == nullptr) return;
  table->deferred = true;
  table->head_size = kept_rows_head(table).size();
}

extern "C" int jp_table_flush(jp_table* table) { return table != nullptr ? send_kept_rows(table) : 0; }

extern "C" void jp_table_release(jp_table* table) {
  if (table != nullptr) send_kept_rows(table);
  delete table;
}

namespace {

/* The outputs of an ended run that a runner sends with its run check:
** [name, table, value or null] each, in index order. */
void keep_outputs(jp_job* job, const Json::Value& outputs) {
  if (!outputs.isArray()) return;
  std::map<int, jp_job::kept_output> kept;
  for (Json::ArrayIndex i = 0; i < outputs.size(); i++) {
    const Json::Value& o = outputs[i];
    if (!o.isArray() || o.size() != 3 || !o[0].isString()) return;
    jp_job::kept_output out;
    out.name = o[0].asString();
    out.table = o[1].asBool();
    out.has_value = !out.table && o[2].isString();
    if (out.has_value) out.value = o[2].asString();
    kept.emplace((int)i, std::move(out));
  }
  job->kept_output_count = (int)outputs.size();
  job->kept_outputs = std::move(kept);
}

/* jp_run_check under the job's lock; *answered (when given) tells whether
** the runner answered, so that a 0 is its word that the run has ended and
** job->state is the state it ended in. */
int run_check_locked(jp_job* job, int timeout_ms, bool* answered) {
  if (answered != nullptr) *answered = false;
  if (job->proc == nullptr || job->broken || job->killed) return 0;
  /* The runner said the run had ended, and nothing but output reads went to
  ** it since: it still has (a run starts only when asked to). */
  if (job->outputs_fixed && can_call(job)) {
    if (answered != nullptr) *answered = true;
    job->last_error.clear();
    return 0;
  }
  if (timeout_ms < 0) timeout_ms = 0;
  Json::Value req = op(JP_OP_RUN_CHECK);
  req["ms"] = timeout_ms;
  Json::Value ans;
  if (!call(job, req, timeout_ms + job->call_timeout_ms, &ans)) return 0;
  job->state = ans.get("state", job->state).asInt();
  if (answered != nullptr) *answered = true;
  if (ans.get("running", false).asBool()) return 1;
  job->outputs_fixed = true;
  keep_outputs(job, ans["outputs"]);
  return 0;
}

/* The watcher of one run: waits for its end, then calls the callback once,
** unless the job is released first. */
void watch_run(jp_job* job) {
  bool answered = false;
  int state = 0;
  for (;;) {
    {
      std::lock_guard<std::mutex> hold(job->watch_mutex);
      if (job->stop_watch) return;
    }
    {
      std::lock_guard<std::mutex> hold(job->mutex);
      int running = run_check_locked(job, 100, &answered);
      /* the runner's own word that the run ended carries its end state */
      if (answered && !running) {
        state = job->state;
        break;
      }
      if (!running) break;
    }
    /* A pause outside the job's lock: a cancel, kill or query waiting for it
    ** would otherwise lose it to this loop's next check again and again. */
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (!answered) state = jp_state(job);
  if (state < 3 || state > 6) state = 6;
  {
    std::lock_guard<std::mutex> hold(job->watch_mutex);
    if (job->stop_watch) return;
  }
  job->callback(job->callback_data, state);
}

}  // namespace

extern "C" int jp_set_state_callback(jp_job* job, jp_state_fn callback, void* data) {
  if (job == nullptr) return 0;
  std::lock_guard<std::mutex> hold(job->mutex);
  if (job->watcher.joinable()) {
    job->last_error = "the job runs already";
    return 0;
  }
  job->callback = callback;
  job->callback_data = data;
  return 1;
}

extern "C" int jp_run(jp_job* job) {
  if (job == nullptr) return 0;
  std::lock_guard<std::mutex> hold(job->mutex);
  if (job->watcher.joinable()) {
    job->last_error = "the job runs already";
    return 0;
  }
  /* A runner that ends by itself while it is asked to run may have run and
  ** ended before its answer went out (a job that exits at once): its run
  ** ends as any run does, with the state its exit gives; only a runner
  ** that broke the exchange failed to start. */
  if (!call(job, op(JP_OP_RUN), job->call_timeout_ms, nullptr) && !job->gone) return 0;
  job->ran = true;
  if (job->callback != nullptr) {
    try {
      job->watcher = std::thread(watch_run, job);
    } catch (...) {
      job->last_error = "cannot start the watcher of the run";
      return 0;
    }
  }
  return 1;
}

extern "C" int jp_run_check(jp_job* job, int timeout_ms) {
  if (job == nullptr) return 0;
  std::lock_guard<std::mutex> hold(job->mutex);
  return run_check_locked(job, timeout_ms, nullptr);
}

extern "C" int jp_cancel(jp_job* job, int timeout_ms) {
  if (job == nullptr) return 0;
  std::lock_guard<std::mutex> hold(job->mutex);
  if (timeout_ms < 0) timeout_ms = 0;
  Json::Value req = op(JP_OP_CANCEL);
  req["ms"] = timeout_ms;
  return call(job, req, timeout_ms + k_call_margin_ms, nullptr) ? 1 : 0;
}

extern "C" int jp_kill(jp_job* job) {
  if (job == nullptr) return 0;
  std::lock_guard<std::mutex> hold(job->mutex);
  if (job->proc == nullptr) {
    job->last_error = "the job process has no process";
    return 0;
  }
  if (job->killed) return 1;
  if (pp_process_kill(job->proc) != 0) {
    job->last_error = "the process had ended already";
    return 0;
  }
  pp_process_wait(job->proc, job->call_timeout_ms);
  job->killed = true;
  return 1;
}

extern "C" int jp_state(jp_job* job) {
  if (job == nullptr) return -1;
  std::lock_guard<std::mutex> hold(job->mutex);
  if (job->proc == nullptr) return job->state;
  if (job->killed || job->broken || !pp_process_alive(job->proc, nullptr)) return ended_state(job);
  Json::Value ans;
  if (!call(job, op(JP_OP_STATE), job->call_timeout_ms, &ans)) {
    /* The runner may have ended between the check and the call. */
    pp_process_wait(job->proc, 1000);
    return ended_state(job);
  }
  job->state = ans.get("state", job->state).asInt();
  return job->state;
}

extern "C" const char* jp_last_error(jp_job* job) {
  if (job == nullptr) return "";
  std::lock_guard<std::mutex> hold(job->mutex);
  if (!job->broken && !job->killed && job->proc != nullptr && pp_process_alive(job->proc, nullptr)) {
    Json::Value ans;
    std::string before = job->last_error;
    if (call(job, op(JP_OP_LAST_ERROR), job->call_timeout_ms, &ans)) {
      std::string remote = ans.get("error", "").asString();
      job->last_error = remote.empty() ? before : remote;
    }
  }
  thread_local std::string shown;
  shown = job->last_error;
  return shown.c_str();
}

extern "C" int jp_process_info(jp_job* job, char* pid, size_t pid_size, pp_exit_status* st) {
  if (job == nullptr) return 0;
  std::lock_guard<std::mutex> hold(job->mutex);
  if (job->proc == nullptr || job->killed) return 0;
  if (pid != nullptr && pid_size > 0) snprintf(pid, pid_size, "%d", pp_process_pid(job->proc));
  pp_exit_status local;
  pp_process_alive(job->proc, st != nullptr ? st : &local);
  return 1;
}

extern "C" int jp_state_file(jp_job* job, char* buffer, size_t size) {
  if (buffer != nullptr && size > 0) buffer[0] = '\0';
  if (job == nullptr) return 0;
  std::lock_guard<std::mutex> hold(job->mutex);
  Json::Value ans;
  if (!call(job, op(JP_OP_STATE_FILE), job->call_timeout_ms, &ans)) return 0;
  if (buffer != nullptr && size > 0) snprintf(buffer, size, "%s", ans.get("name", "").asCString());
  return 1;
}

extern "C" int jp_add_run_info_key(jp_job* job, const char* key) {
  if (job == nullptr) return 0;
  std::lock_guard<std::mutex> hold(job->mutex);
  if (key == nullptr || key[0] == '\0') {
    job->last_error = "a run information key needs a name";
    return 0;
  }
  job->run_info_keys.emplace_back(key);
  return 1;
}

extern "C" jp_cursor* jp_get_run_info(jp_job* job) {
  if (job == nullptr) return nullptr;
  std::lock_guard<std::mutex> hold(job->mutex);
  Json::Value ans;
  if (job->run_info_kept && job->kept_run_info_keys == job->run_info_keys && can_call(job)) {
    /* asked for at the bind, and nothing was exchanged since */
    ans = std::move(job->kept_run_info);
    job->run_info_kept = false;
    job->last_error.clear();
  } else if (!call(job, run_info_request(job), job->call_timeout_ms, &ans)) {
    return nullptr;
  }
  jp_cursor* cursor = new (std::nothrow) jp_cursor;
  if (cursor == nullptr) {
    job->last_error = "out of memory";
    return nullptr;
  }
  const Json::Value& rows = ans["rows"];
  if (rows.isArray()) {
    for (const Json::Value& r : rows) {
      std::vector<std::string> row;
      if (r.isArray())
        for (const Json::Value& c : r) row.push_back(c.isString() ? c.asString() : "");
      cursor->rows.push_back(std::move(row));
    }
  }
  if (cursor->rows.empty()) cursor->error = "no run information";
  return cursor;
}

extern "C" int jp_cursor_next(jp_cursor* cursor) {
  if (cursor != nullptr && cursor->failed) return 2;
  if (cursor == nullptr || cursor->next >= cursor->rows.size()) return 0;
  cursor->row = &cursor->rows[cursor->next++];
  return 1;
}

extern "C" const char* jp_cursor_value(jp_cursor* cursor, int col) {
  if (cursor == nullptr || cursor->row == nullptr) return "";
  int index = col - cursor->first_column;
  if (index < 0 || (size_t)index >= cursor->row->size()) return "";
  return (*cursor->row)[(size_t)index].c_str();
}

extern "C" const char* jp_cursor_error(jp_cursor* cursor) {
  return cursor != nullptr ? cursor->error.c_str() : "";
}

extern "C" void jp_cursor_release(jp_cursor* cursor) { delete cursor; }

extern "C" void jp_release(jp_job* job) {
  if (job == nullptr) return;
  {
    std::lock_guard<std::mutex> hold(job->watch_mutex);
    job->stop_watch = true;
  }
  if (job->watcher.joinable()) job->watcher.join();
  {
    std::lock_guard<std::mutex> hold(job->mutex);
    if (job->proc != nullptr) {
      int broken = job->broken || job->killed || !pp_process_alive(job->proc, nullptr);
      /* A runner whose job may still run is not lent again. */
      if (!broken) broken = !call(job, op(JP_OP_RELEASE), job->call_timeout_ms, nullptr);
      pp_release(job->pool, job->proc, broken);
      job->proc = nullptr;
    }
  }
  delete job;
}
