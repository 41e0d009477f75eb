/*
** Workflow jobs in the job runner (wfrun.h). The calls map to the engine
** one rule each:
**   set input          a job input and, when the job defines a variable of
**                      that name, that job variable (type 0); the run gets
**                      execution option 4 so that these values stand
**   input table rows   a work table held by the job variable of the
**                      table's name, written as the rows come, in the store
**                      the run opens (prepare_store)
**   run                with STATE_DIR: WEExec::createStateFile (tag: the
**                      job file name without ".vjf", the mode from
**                      STATE_MODE; made at the first table row when one
**                      comes first), then the inputs and tables, then run
**   state, run_check   the execution state (0 to 2 running, then 3, 4, 5)
**                      as its state callback told it; run_check waits for
**                      the completion callback
**   cancel             WEExec::terminate(1), then a wait
**   last error         the execution's error text, else the engine's
**   state file         WEExec::getStateFilePath
**   exec info (1)      WEExec::snapshotToXml
**   inputs, outputs    the variable definitions: scope 1 inputs, scopes 2
**                      and 3 outputs, type 1 a table (columns of type 4)
**   outputs after run  the job variables; table rows through
**                      WEExec::openWorkTableCursor
**   _DESCRIPTION       the first value of the job property "description"
**   release            the job goes back to the engine, which keeps it made
**                      again as loaded (WEEngineImpl::keepForReuse): the next
**                      load of the unchanged file takes it, its exec nodes
**                      and the threads of its runs, instead of making them
** Tested by vqwfproc_test.cc.
*/
#include "wfrun.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cfgfile.h"
#include "flowbase.h"
#include "flowrun.h"
#include "impl_we_job.h"
#include "we_engine.h"
#include "job_log.h"
#include "jobproc.h"
#include "jobproc_ops.h"
#include "os_file.h"
#include "os_proc.h"
#include "worktable.h"
#include "logcore.h"

namespace {

/* The state and the end of a run, told by the execution. The runner
** answers state calls from here: asking the execution takes the job's
** lock, which a long built-in node holds while it runs, and a call must
** answer within its time-out. */
class RunEnd final : public WEExecCompleteCB, public WEExecStateCB {
 public:
  bool onComplete(bool, const VqbString&) override {
    std::lock_guard<std::mutex> hold(mutex);
    ended = true;
    changed.notify_all();
    return true;
  }
  bool onStateChange(unsigned value, const VqbString&) override {
    std::lock_guard<std::mutex> hold(mutex);
    state = value;
    return true;
  }
  std::mutex mutex;
  std::condition_variable changed;
  bool ended = false;
  unsigned state = 0; /* the execution's last state */
};

struct WorkflowRun {
  std::mutex mutex; /* one call at a time */
  WEEngine* engine = nullptr;
  WEJob* job = nullptr;
  std::string path;
  std::vector<std::pair<std::string, std::string>> stores; /* keys and directories of this job's own stores */
  std::vector<std::pair<std::string, std::string>> variables;     /* inputs that name a job variable */
  std::map<std::string, VqWorkTable*> tables; /* input tables given; null until their first row */
  bool store_ready = false;                    /* the run's work-table store is made */
  RunEnd end;
  bool ran = false;
};

WorkflowRun g_wf;

std::string option(const char* key) {
  char buffer[4096];
  return vqb_cfg_get(vqbGetConfigOptions(), key, buffer, sizeof buffer) == 0 ? buffer : "";
}

void set_config(const std::string& key, const std::string& value) {
  vqb_cfg_set(vqbGetConfigOptions(), key.c_str(), value.c_str(), nullptr, 0);
}

/* The threshold of a LOG_THRESHOLD text: a level name or a number. */
int threshold_of(const std::string& text) {
  static const std::pair<const char*, int> names[] = {{"trace", 1}, {"debug", 2}, {"info", 3},
                                                      {"warn", 4},  {"error", 5}, {"fatal", 6}};
  for (const auto& [name, level] : names)
    if (strcasecmp(text.c_str(), name) == 0) return level;
  int n = atoi(text.c_str());
  return n > 0 ? n : 3;
}

void set_level(void* data, const char* name, int) {
  vq_log_set_level(vq_log_get_logger(name), *static_cast<int*>(data));
}

Json::Value refused(const std::string& why) {
  Json::Value ans(Json::objectValue);
  ans["ok"] = false;
  ans["error"] = why;
  return ans;
}

/* The variable definitions of the job that are inputs (scope 1) or outputs
** (scopes 2 and 3), in order. */
std::vector<WEJobVariableDefinition*> definitions(bool outputs) {
  std::vector<WEJobVariableDefinition*> out;
  WECallCtx ctx;
  int count = 0;
  if (g_wf.job == nullptr || !g_wf.job->getVariableDefinitionCount(&ctx, &count)) return out;
  for (int i = 0; i < count; i++) {
    WEJobVariableDefinition* d = g_wf.job->getVariableDefinitionAt(&ctx, i);
    if (d == nullptr) continue;
    int scope = d->getScope();
    if (outputs ? (scope == 2 || scope == 3) : scope == 1) out.push_back(d);
  }
  return out;
}

std::string name_of(WEJobVariableDefinition* d) {
  VqbString text;
  d->getName(text);
  return text.str();
}

WEJobVariableDefinition* definition(bool outputs, const std::string& name) {
  for (WEJobVariableDefinition* d : definitions(outputs))
    if (name_of(d) == name) return d;
  return nullptr;
}

Json::Value columns_of(WEJobVariableDefinition* d) {
  Json::Value cols(Json::arrayValue);
  for (int c = 0; c < d->getColumnCount(); c++) {
    VqbString name;
    d->getColumnName(c, name);
    Json::Value col(Json::objectValue);
    col["name"] = name.c_str();
    col["type"] = 4; /* FieldType STRING */
    col["length"] = -1;
    cols.append(std::move(col));
  }
  return cols;
}

unsigned exec_state() {
  WEExec* exec = g_wf.job->getExec(nullptr);
  unsigned state = 0;
  if (exec != nullptr) exec->getState(nullptr, &state, nullptr);
  return state;
}

bool running() {
  if (!g_wf.ran) return false;
  std::lock_guard<std::mutex> hold(g_wf.end.mutex);
  return !g_wf.end.ended;
}

/* The state as the job-process calls report it. */
int job_state() {
  if (!g_wf.ran) return 0;
  unsigned state;
  {
    std::lock_guard<std::mutex> hold(g_wf.end.mutex);
    if (!g_wf.end.ended) return g_wf.end.state >= 3 ? 2 : (int)g_wf.end.state; /* 3 to 5: the completion is still to come */
    state = g_wf.end.state;
  }
  /* ended: the execution's lock is free again */
  return state >= 3 ? (int)state : (int)exec_state();
}

std::string last_error() {
  WECallCtx ctx;
  unsigned state = 0;
  VqbString text;
  WEExec* exec = g_wf.job != nullptr ? g_wf.job->getExec(&ctx) : nullptr;
  if (exec != nullptr && exec->getState(&ctx, &state, &text) && !text.isEmpty()) return text.str();
  return g_wf.engine != nullptr ? g_wf.engine->getLastError().str() : "";
}

/* Records the store of a work-table manager of the job or its execution
** as the job's alone, to be removed with the job (remove_stores). Only for
** a key that the job, its execution or the runner made: a key that the job
** brings in WTMGR_KEY may name a store that others share. */
void remember_store(VqWorkTableManager* manager) {
  if (manager == nullptr) return;
  g_wf.stores.emplace_back(manager->key().str(), manager->directories().str());
}

/* A run without state file makes its work-table manager afresh from the
** job inputs WTMGR_KEY and WTMGR_DIRS, under a new key when there is none,
** so the input tables written before it would lie in a store the run never
** opens. Unless the job brings a key, the runner gives it one of its own
** and makes the manager over it now. */
bool use_own_store(WEExec* exec, WECallCtx* ctx) {
  VqbString given;
  if (g_wf.job->getInput(ctx, "WTMGR_KEY", given) && !given.isEmpty()) return exec->createWorkTableManager(ctx);
  VqbString key;
  if (!vqbGetUUID(&key) || !g_wf.job->setInput(ctx, "WTMGR_KEY", key.c_str())) {
    if (!ctx->failed) ctx->message = "the run's work-table store could not be named";
    return false;
  }
  if (!exec->createWorkTableManager(ctx)) return false;
  remember_store(exec->getWorkTableManager());
  return true;
}

/* Removes the stores of remember_store, once nothing of the job holds them:
** every execution may make a store of its own, and a runner serves job
** after job. A store that was never made (the managers make theirs at
** their first table) is only looked at. */
void remove_stores() {
  for (const auto& [key, dirs] : g_wf.stores) vqwtRemoveStore(key.c_str(), dirs.c_str(), nullptr);
  g_wf.stores.clear();
}

/* Makes the run's work-table store once, before the first row of an input
** table or at the run: with STATE_DIR the state file (tag: the job file
** name without ".vjf", the mode from STATE_MODE), whose directory keeps
** the run's tables, else the runner's own store (use_own_store). */
bool prepare_store(WEExec* exec, WECallCtx* ctx, std::string* why) {
  if (g_wf.store_ready) return true;
  std::string dir = option("STATE_DIR");
  if (!dir.empty()) {
    std::string tag = g_wf.path.substr(g_wf.path.find_last_of('/') == std::string::npos ? 0 : g_wf.path.find_last_of('/') + 1);
    if (tag.size() > 4 && tag.compare(tag.size() - 4, 4, ".vjf") == 0) tag.erase(tag.size() - 4);
    unsigned mode = option("STATE_MODE") == "STATS" ? 1 : 0;
    if (!exec->createStateFile(ctx, dir.c_str(), tag.c_str(), "", mode, true)) {
      *why = "the state file could not be created: " + ctx->message.str();
      return false;
    }
  } else if (!use_own_store(exec, ctx)) {
    *why = ctx->message.str();
    return false;
  }
  g_wf.store_ready = true;
  return true;
}

/* Appends rows of the server to the work table of input table d, made in
** the run's store at its first row: the rows go to the store as they come,
** so that no one call of the channel carries the writing of a whole large
** table. */
Json::Value append_rows(WEJobVariableDefinition* d, const std::string& name, const Json::Value& rows) {
  WECallCtx ctx;
  WEExec* exec = g_wf.job->getExec(&ctx);
  std::string why;
  if (exec == nullptr || !prepare_store(exec, &ctx, &why)) return refused(why.empty() ? ctx.message.str() : why);
  VqWorkTable*& table = g_wf.tables[name];
  int width = d->getColumnCount();
  if (table == nullptr) {
    VqbString error;
    VqWorkTableManager* manager = exec->getWorkTableManager();
    table = manager != nullptr ? manager->createTable(width, &error) : nullptr;
    if (table == nullptr) return refused("the input table '" + name + "' cannot be made: " + error.str());
    for (int c = 0; c < width; c++) {
      VqbString column;
      d->getColumnName(c, column);
      if (!table->setColumn(c, column.c_str(), 4)) return refused(table->lastError().str());
    }
  }
  std::vector<VqbDatavar> cells((size_t)width);
  for (const Json::Value& r : rows) {
    for (int c = 0; c < width; c++)
      cells[(size_t)c] = r.isArray() && r.isValidIndex(c) && r[c].isString() ? VqbDatavar(r[c].asCString()) : VqbDatavar();
    if (!table->appendRow(cells.data())) return refused(table->lastError().str());
  }
  Json::Value ans(Json::objectValue);
  ans["ok"] = true;
  return ans;
}

/* Gives the input tables' work tables back (their rows stay in the store). */
void release_tables() {
  for (auto& entry : g_wf.tables)
    if (entry.second != nullptr) entry.second->release();
  g_wf.tables.clear();
}

/* The run: state file, inputs and tables, then WEExec::run. */
Json::Value start_run() {
  WECallCtx ctx;
  WEExec* exec = g_wf.job->getExec(&ctx);
  if (exec == nullptr) return refused(ctx.message.str());
  /* STATE_DIR and STATE_MODE stay out of the job inputs when the state
  ** file is made here: with them there the run would make a second one. */
  std::string dir = option("STATE_DIR");
  for (const char* key : {"REPOSITORY", "STATE_DIR", "STATE_MODE"}) {
    std::string value = option(key);
    if (!value.empty() && (dir.empty() || strcmp(key, "REPOSITORY") == 0)) g_wf.job->setInput(&ctx, key, value.c_str());
  }
  std::string why;
  if (!prepare_store(exec, &ctx, &why)) return refused(why);
  unsigned options = 0;
  exec->getOptions(&ctx, &options);
  if (!g_wf.variables.empty()) exec->setOptions(&ctx, options | 4);
  for (const auto& [name, value] : g_wf.variables)
    if (!exec->setJobVariable(&ctx, name.c_str(), value.c_str(), 0)) return refused(ctx.message.str());
  for (auto& [name, table] : g_wf.tables) {
    if (table == nullptr) {
      /* a table given without rows */
      Json::Value made = append_rows(definition(false, name), name, Json::Value(Json::arrayValue));
      if (!made.get("ok", false).asBool()) return made;
    }
    if (!table->finish()) return refused(table->lastError().str());
    if (!exec->setJobVariable(&ctx, name.c_str(), table->uri().c_str(), 1)) return refused(ctx.message.str());
  }
  release_tables();
  {
    std::lock_guard<std::mutex> hold(g_wf.end.mutex);
    g_wf.end.ended = false;
    g_wf.end.state = 0;
  }
  if (!exec->setStateCallback(&ctx, &g_wf.end)) return refused(ctx.message.str());
  g_wf.ran = true;
  if (!exec->run(&ctx, &g_wf.end)) {
    g_wf.ran = false;
    return refused(ctx.message.str());
  }
  g_wf.store_ready = false; /* a further run of the job makes its own */
  Json::Value ans(Json::objectValue);
  ans["ok"] = true;
  return ans;
}

bool wait_end(int ms) {
  std::unique_lock<std::mutex> hold(g_wf.end.mutex);
  return g_wf.end.changed.wait_for(hold, std::chrono::milliseconds(ms < 0 ? 0 : ms), [] { return g_wf.end.ended; });
}

}  // namespace

wf_row_page::wf_row_page(Json::Value* answer) : answer_(answer) {
  (*answer_)["rows"] = Json::Value(Json::arrayValue);
  (*answer_)["more"] = false;
}

size_t wf_row_page::row_cost(const std::vector<std::string>& row) {
  size_t cost = 2;
  for (const std::string& value : row) cost += 6 * value.size() + 3;
  return cost;
}

bool wf_row_page::is_full(size_t rows, size_t bytes, size_t cost) { return rows > 0 && bytes + cost > JP_MAX_LINE / 2; }

bool wf_row_page::add(const std::vector<std::string>& row) {
  size_t cost = row_cost(row);
  Json::Value& rows = (*answer_)["rows"];
  if (is_full(rows.size(), bytes_, cost)) {
    (*answer_)["more"] = true;
    return false;
  }
  bytes_ += cost;
  Json::Value out(Json::arrayValue);
  for (const std::string& value : row) out.append(value);
  rows.append(std::move(out));
  return true;
}

size_t wf_first_row(const Json::Value& request) {
  const Json::Value& first = request["first"];
  return first.isIntegral() && first.asInt64() > 0 ? (size_t)first.asInt64() : 0;
}

void wfrun_setup(int argc, char** argv) {
  vqb_cfg* options = vqbGetConfigOptions();
  set_config("VQINTL_ZNS_BATCH", "1");
  if (const char* home = getenv("VQEXEC_HOME")) {
    std::string cfg = std::string(home) + "/etc/zmserver.cfg";
    vqos_file_info st;
    if (vqos_stat(cfg.c_str(), &st) == 0) {
      vqb_cfg* file = vqb_cfg_create();
      char err[256];
      if (file != nullptr && vqb_cfg_read_file(file, cfg.c_str(), err, sizeof err) == 0)
        vqb_cfg_merge(options, file, err, sizeof err);
      vqb_cfg_free(file);
    }
  }
  for (int i = 1; i + 1 < argc; i++) {
    if (strcmp(argv[i], "-OPTIONS") != 0) continue;
    std::string pair = argv[++i];
    size_t eq = pair.find('=');
    if (eq != std::string::npos && eq > 0) set_config(pair.substr(0, eq), pair.substr(eq + 1));
  }
  if (option("BASE/TEMP").empty()) {
    const char* tmp = getenv("TMPDIR");
    set_config("BASE/TEMP", tmp != nullptr && tmp[0] != '\0' ? tmp : P_tmpdir);
  }
}

void wfrun_set_option(const std::string& kind, const std::string& name, const std::string& value) {
  if (kind == "pool" && name == "LOG_THRESHOLD") {
    int level = threshold_of(value);
    set_config("BASE/LOG_LEVEL/VQ", std::to_string(level));
    vq_log_list(set_level, &level);
    return;
  }
  set_config(name, value);
}

bool wfrun_load(const std::string& path, std::string* error) {
  std::lock_guard<std::mutex> hold(g_wf.mutex);
  /* the engine's lines go to the job's log, opened once a workflow job
  ** comes, within the job log's bound */
  std::string log = option("POOLING/LOG");
  if (!log.empty()) vq_log_open(log.c_str());
  static job_log* lines = new job_log; /* lives as long as the process: any thread may log */
  lines->open(log, job_log_bound(option("LOG_MAX_SIZE")));
  vq_log_set_sink(job_log::sink, lines);
  if (g_wf.engine == nullptr) {
    WEEngine* engine = createWorkflowEngine(1);
    VqbString why;
    if (engine == nullptr || !engine->init(why)) {
      *error = engine == nullptr ? "the workflow engine could not be made" : why.str();
      if (engine != nullptr) engine->release();
      return false;
    }
    g_wf.engine = engine;
  }
  bool converted = false;
  WEJob* job = g_wf.engine->loadJob(path.c_str(), &converted);
  if (job == nullptr) {
    *error = g_wf.engine->getLastError().str();
    if (error->empty()) *error = "the workflow job " + path + " could not be loaded";
    return false;
  }
  g_wf.job = job;
  g_wf.path = path;
  g_wf.ran = false;
  /* the stores of keys that the job and its execution make are theirs,
  ** removed with them; the runner removes the store of its own key */
  return true;
}

bool wfrun_loaded() {
  std::lock_guard<std::mutex> hold(g_wf.mutex);
  return g_wf.job != nullptr;
}

bool wfrun_release() {
  std::lock_guard<std::mutex> hold(g_wf.mutex);
  if (g_wf.job == nullptr) return true;
  if (running()) return false;
  release_tables();
  /* kept, made again as loaded, for the next load of the same file */
  static_cast<WEEngineImpl*>(g_wf.engine)->keepForReuse(g_wf.job);
  g_wf.job = nullptr;
  remove_stores();
  g_wf.variables.clear();
  g_wf.store_ready = false;
  g_wf.ran = false;
  return true;
}

Json::Value wfrun_handle(const std::string& op, const Json::Value& req) {
  jp_op code = jp_op_find(op.c_str());
  if (code == JP_OP_RUN_CHECK) {
    /* waits outside the call lock, so that a cancel can come meanwhile */
    wait_end(req.get("ms", 0).asInt());
  } else if (code == JP_OP_CANCEL) {
    {
      std::lock_guard<std::mutex> hold(g_wf.mutex);
      WECallCtx ctx;
      WEExec* exec = g_wf.job != nullptr ? g_wf.job->getExec(&ctx) : nullptr;
      if (exec == nullptr || !g_wf.ran) return refused("the job does not run");
      if (!exec->terminate(&ctx, 1) && running()) return refused(ctx.message.str());
    }
    wait_end(req.get("ms", 0).asInt());
    Json::Value ans(Json::objectValue);
    ans["ok"] = true;
    return ans;
  }
  std::lock_guard<std::mutex> hold(g_wf.mutex);
  Json::Value ans(Json::objectValue);
  ans["ok"] = true;
  WECallCtx ctx;
  if (g_wf.job == nullptr) return refused("no job is loaded");
  if (code == JP_OP_RUN_CHECK || code == JP_OP_STATE) {
    /* without the execution: its lock may be held by the run */
    if (code == JP_OP_RUN_CHECK) ans["running"] = running();
    ans["state"] = job_state();
    return ans;
  }
  WEExec* exec = g_wf.job->getExec(&ctx);
  if (code == JP_OP_SET_INPUT) {
    std::string name = req.get("name", "").asString(), value = req.get("value", "").asString();
    if (!g_wf.job->setInput(&ctx, name.c_str(), value.c_str())) return refused(ctx.message.str());
    if (g_wf.job->findVariableDefinition(&ctx, name.c_str()) != nullptr) {
      bool replaced = false;
      for (auto& kv : g_wf.variables)
        if (kv.first == name) kv.second = value, replaced = true;
      if (!replaced) g_wf.variables.emplace_back(name, value);
    }
  } else if (code == JP_OP_INPUT_TABLE || code == JP_OP_TABLE_ROW || code == JP_OP_TABLE_ROWS) {
    std::string name = req.get("name", "").asString();
    WEJobVariableDefinition* d = definition(false, name);
    if (d == nullptr || d->getType() != 1) return refused("the job has no input table named '" + name + "'");
    if (code == JP_OP_INPUT_TABLE) {
      ans["columns"] = columns_of(d);
      g_wf.tables.emplace(name, nullptr); /* an input table given, even without rows */
    } else if (code == JP_OP_TABLE_ROW) {
      Json::Value rows(Json::arrayValue);
      rows.append(req["row"]);
      return append_rows(d, name, rows);
    } else {
      return append_rows(d, name, req["rows"]);
    }
  } else if (code == JP_OP_INPUT_COUNT || code == JP_OP_OUTPUT_COUNT || code == JP_OP_INPUT || code == JP_OP_OUTPUT) {
    bool outputs = code == JP_OP_OUTPUT_COUNT || code == JP_OP_OUTPUT;
    std::vector<WEJobVariableDefinition*> list = definitions(outputs);
    if (code == JP_OP_INPUT_COUNT || code == JP_OP_OUTPUT_COUNT) {
      ans["count"] = (int)list.size();
      return ans;
    }
    int index = req.get("index", -1).asInt();
    if (index < 0 || (size_t)index >= list.size())
      return refused("the job has no " + std::string(outputs ? "output " : "input ") + std::to_string(index));
    WEJobVariableDefinition* d = list[(size_t)index];
    ans["name"] = name_of(d);
    ans["table"] = d->getType() == 1;
    VqbString value;
    unsigned type = 0;
    if (outputs && d->getType() != 1 && g_wf.ran && exec != nullptr &&
        exec->getJobVariable(&ctx, name_of(d).c_str(), &value, &type) && !value.isNull())
      ans["value"] = value.c_str();
  } else if (code == JP_OP_OUTPUT_TABLE) {
    std::string name = req.get("name", "").asString();
    WEJobVariableDefinition* d = definition(true, name);
    if (d == nullptr || d->getType() != 1) return refused("the job has no output table named '" + name + "'");
    ans["columns"] = columns_of(d);
    VqbString uri;
    unsigned type = 0;
    if (g_wf.ran && exec != nullptr && exec->getJobVariable(&ctx, name.c_str(), &uri, &type) && !uri.isEmpty()) {
      WECursor* cursor = exec->openWorkTableCursor(&ctx, uri.c_str(), 0);
      if (cursor == nullptr) return refused(ctx.message.str());
      wf_row_page page(&ans);
      int width = cursor->getColumnCount();
      size_t skip = wf_first_row(req);
      int r;
      while ((r = cursor->next()) == 1) {
        if (skip > 0) {
          skip--;
          continue;
        }
        std::vector<std::string> row;
        for (int c = 0; c < width; c++) {
          VqbString value;
          cursor->getValue(value, c);
          row.push_back(value.isNull() ? std::string() : value.str());
        }
        if (!page.add(row)) {
          r = 0;
          break;
        }
      }
      VqbString why;
      if (r != 0) cursor->getLastError(why);
      cursor->release();
      if (r != 0) return refused(why.str());
    }
  } else if (code == JP_OP_PROPERTY) {
    std::string name = req.get("name", "").asString();
    ans["rows"] = Json::Value(Json::arrayValue);
    FlowPropertySet* set = g_wf.job->getPropertySet(&ctx);
    FlowProperty* description = set != nullptr ? set->findProperty(VqbString("description")) : nullptr;
    if (name == "_DESCRIPTION" && description != nullptr && description->getValueCount() > 0) {
      Json::Value row(Json::arrayValue);
      row.append(description->getValue(0).c_str());
      ans["rows"].append(std::move(row));
    }
    ans["found"] = ans["rows"].size() > 0;
  } else if (code == JP_OP_EXEC_INFO) {
    int flag = req.get("flag", 0).asInt();
    if (flag != 1) return refused("execution info flag " + std::to_string(flag) + " is not supported");
    VqbString text;
    if (exec == nullptr || !exec->snapshotToXml(&ctx, &text)) return refused(ctx.message.str());
    ans["text"] = text.c_str();
  } else if (code == JP_OP_RUN) {
    if (running()) return refused("the job is already running");
    return start_run();
  } else if (code == JP_OP_LAST_ERROR) {
    ans["error"] = last_error();
  } else if (code == JP_OP_STATE_FILE || code == JP_OP_RUN_INFO) {
    VqbString path;
    if (exec != nullptr) exec->getStateFilePath(&ctx, &path);
    if (code == JP_OP_STATE_FILE) {
      ans["name"] = path.isNull() ? "" : path.c_str();
    } else {
      Json::Value row(Json::arrayValue);
      for (const Json::Value& k : req["keys"]) {
        std::string key = k.asString();
        if (key == "state_file") row.append(path.isNull() ? "" : path.c_str());
        else if (key == "PID") row.append(std::to_string(vqos_pid()));
        else if (key == "POOLING/LOG") row.append(option("POOLING/LOG"));
        else row.append("");
      }
      ans["rows"] = Json::Value(Json::arrayValue);
      ans["rows"].append(row);
    }
  } else {
    return refused("unknown call '" + op + "'");
  }
  return ans;
}
