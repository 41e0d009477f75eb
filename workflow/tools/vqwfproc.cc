/*
** vqwfproc: the runner of pooled job processes. It stands in for the
** workflow engine behind the job-process calls (jobproc.h) and runs job
** files in a small line format whose first line is "#vqwfproc":
**
**   description <text>       input <name>        output <name> = <text>
**   log <text>               sleep <ms>          fail <message>
**   crash                    exit <n>            ignore_cancel
**   write_file <relative name> <text>      log_settings
**   input_table <name> <column>:<type>:<length> ...
**   output_table <name> <column>:<type>:<length> ...
**   copy_table <input table> <output table>
**   upper_table <input table> <output table>
**
** copy_table gives the output table the input table's rows, column by
** position; upper_table the same upper-cased (ASCII). After a run the
** outputs' values and the output tables' rows are answered to the server,
** the rows in pages from the request's "first" on (wf_row_page, wfrun.h).
** An option value "%%NAME%%" is the value of option NAME when it is set
** (so "%%POOLING/LOG%%" names the runner's own log file).
**
** log_settings logs every option ("option NAME = VALUE"), input ("input
** NAME = VALUE") and input table row ("table NAME row N: C0 | C1 ...") the
** job received. A file of any other content is a workflow job document:
** the runner loads it into the workflow engine and every call answers from
** that job (wfrun.h), so one runner serves both kinds.
** "${name}" in a log, output or write_file text is the value of an input.
** Log lines go to the file of the option POOLING/LOG, each on one line
** (control characters written as "\n", "\r" or "\xNN") and at most
** LOG_MAX_SIZE bytes in all (64 MiB without the option, 0 for no limit):
** the line past it becomes a last line saying the log was cut. With STATE_MODE
** "STATS" a run creates STATE_DIR/<local date-time>_<job id, ':' as
** '_'>/run.wfs as its state file. The control channel is descriptor 3
** ("-channel 3"): one JSON request a line in, one JSON answer a line out;
** a request longer than JP_MAX_LINE bytes is answered with a refusal.
** Each operation of the protocol (jobproc_ops.h) is answered by a step of
** its own, a row of the table k_answers in the order of the operations'
** codes, so that an operation added to the protocol without a step here
** fails to build.
** The runner ends when the channel closes; started without "-channel" (or
** with "--help") it prints its usage and ends with 2. Besides running, it answers
** what the server asks of a loaded job: its inputs and outputs with their
** table columns, its "_DESCRIPTION" property and, for flag 1, its
** execution info as XML (name, state, current step, inputs).
*/
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <json/json.h>

#include "childchan.h"
#include "job_log.h"
#include "jobproc.h"
#include "jobproc_ops.h"
#include "os_file.h"
#include "os_net.h"
#include "os_proc.h"
#include "wfjob.h"
#include "wfrun.h"
#include "xmlescape.h"

namespace {

struct runner {
  std::mutex mutex;
  std::condition_variable changed;
  std::map<std::string, std::string> options; /* every kind in one table */
  std::map<std::string, std::string> inputs;
  std::vector<std::string> input_order; /* names in the order they were set */
  std::map<std::string, std::vector<std::vector<std::string>>> tables;
  std::map<std::string, std::string> outputs; /* values of the last run */
  std::map<std::string, std::vector<std::vector<std::string>>> out_tables;
  std::unique_ptr<wf_job> job;
  bool running = false;
  bool cancel = false;
  int state = 0;
  std::string last_error;
  std::string state_file;
  std::string job_name; /* the loaded file's last component */
  int step = 0;         /* 1-based step the run is at; 0 before it starts */
};

runner g_run;
int g_fd = 3;

std::string option(const std::string& name) {
  auto it = g_run.options.find(name);
  return it != g_run.options.end() ? it->second : "";
}

std::string substitute(const std::string& text, const std::map<std::string, std::string>& inputs) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    size_t open = text.find("${", i);
    size_t close = open == std::string::npos ? open : text.find('}', open);
    if (close == std::string::npos) {
      out += text.substr(i);
      break;
    }
    out += text.substr(i, open - i);
    auto it = inputs.find(text.substr(open + 2, close - open - 2));
    if (it != inputs.end()) out += it->second;
    i = close + 1;
  }
  return out;
}

/* Creates the run's state directory and file; "" when none is made. */
std::string make_state_file(std::string* err) {
  if (option("STATE_MODE") != "STATS") return "";
  std::string dir = option("STATE_DIR");
  if (dir.empty()) {
    *err = "STATE_MODE STATS needs a STATE_DIR";
    return "";
  }
  if (dir.back() != '/') dir += '/';
  char stamp[64];
  time_t now = time(nullptr);
  struct tm tmv;
  localtime_r(&now, &tmv);
  strftime(stamp, sizeof stamp, "%Y%m%d_%H%M%S", &tmv);
  std::string id = option("VQINTL_ZNS_JOBID");
  for (char& c : id)
    if (c == ':' || c == '/' || c == '\\') c = '_';
  dir += std::string(stamp) + "_" + id;
  if (vqos_mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
    *err = "cannot create state directory " + dir + ": " + strerror(errno);
    return "";
  }
  std::string file = dir + "/run.wfs";
  FILE* f = fopen(file.c_str(), "w");
  if (f == nullptr) {
    *err = "cannot create state file " + file + ": " + strerror(errno);
    return "";
  }
  fprintf(f, "state=running\n");
  fclose(f);
  return file;
}

void finish(int state, const std::string& error) {
  std::lock_guard<std::mutex> hold(g_run.mutex);
  g_run.state = state;
  if (!error.empty()) g_run.last_error = error;
  g_run.running = false;
  g_run.changed.notify_all();
}

/* Runs the loaded job's steps; the final state goes to g_run. */
void run_job(const wf_job* job, std::map<std::string, std::string> inputs, std::string log,
             std::string state_file, std::map<std::string, std::string> options,
             std::map<std::string, std::vector<std::vector<std::string>>> tables,
             std::vector<std::string> input_order) {
  static const char* const k_exec = "[ROOT]Setting Execution State: ";
  auto limit = options.find("LOG_MAX_SIZE");
  job_log out(std::move(log), job_log_bound(limit != options.end() ? limit->second : ""));
  out.line(std::string(k_exec) + "RUNNING");
  bool ignore_cancel = false;
  auto canceled = [&] {
    std::lock_guard<std::mutex> hold(g_run.mutex);
    return g_run.cancel && !ignore_cancel;
  };
  auto end = [&](int state, const std::string& error, const char* word) {
    if (!state_file.empty()) {
      FILE* f = fopen(state_file.c_str(), "a");
      if (f != nullptr) {
        fprintf(f, "state=%d\n", state);
        fclose(f);
      }
    }
    if (!error.empty()) out.line(error);
    out.line(std::string(k_exec) + word);
    out.close();
    finish(state, error);
  };
  int index = 0;
  for (const wf_step& step : job->steps) {
    {
      std::lock_guard<std::mutex> hold(g_run.mutex);
      g_run.step = ++index;
    }
    if (canceled()) return end(5, "", "CANCELED");
    std::string text = substitute(step.text, inputs);
    switch (step.kind) {
      case WF_LOG: out.line(text); break;
      case WF_OUTPUT: {
        out.line("output " + step.name + " = " + text);
        std::lock_guard<std::mutex> hold(g_run.mutex);
        g_run.outputs[step.name] = text;
        break;
      }
      case WF_COPY_TABLE:
      case WF_UPPER_TABLE: {
        /* the run's own copy of the input is moved when no later step
        ** reads it */
        bool read_later = false;
        for (size_t later = (size_t)index; later < job->steps.size() && !read_later; later++) {
          const wf_step& next = job->steps[later];
          read_later = next.kind == WF_LOG_SETTINGS ||
                       ((next.kind == WF_COPY_TABLE || next.kind == WF_UPPER_TABLE) && next.text == step.text);
        }
        std::vector<std::vector<std::string>> rows =
            read_later ? tables[step.text] : std::move(tables[step.text]);
        size_t width = 0;
        for (const wf_param& p : wf_job_params(*job, true))
          if (p.name == step.name && p.table) width = p.step->columns.size();
        for (auto& row : rows) {
          row.resize(width);
          if (step.kind == WF_UPPER_TABLE)
            for (std::string& v : row)
              for (char& c : v)
                if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
        }
        out.line("table " + step.name + ": " + std::to_string(rows.size()) + " rows from " + step.text);
        std::lock_guard<std::mutex> hold(g_run.mutex);
        g_run.out_tables[step.name] = std::move(rows);
        break;
      }
      case WF_IGNORE_CANCEL: ignore_cancel = true; break;
      case WF_LOG_SETTINGS: {
        for (const auto& kv : options) out.line("option " + kv.first + " = " + kv.second);
        for (const auto& name : input_order) out.line("input " + name + " = " + inputs[name]);
        for (const auto& t : tables)
          for (size_t r = 0; r < t.second.size(); r++) {
            std::string line = "table " + t.first + " row " + std::to_string(r + 1) + ":";
            for (size_t c = 0; c < t.second[r].size(); c++) line += (c ? " | " : " ") + t.second[r][c];
            out.line(line);
          }
        break;
      }
      case WF_FAIL: return end(4, text, "ERROR");
      case WF_CRASH: abort();
      case WF_EXIT: std::_Exit(step.number);
      case WF_SLEEP: {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(step.number);
        std::unique_lock<std::mutex> hold(g_run.mutex);
        while (std::chrono::steady_clock::now() < until && !(g_run.cancel && !ignore_cancel))
          g_run.changed.wait_until(hold, until);
        break;
      }
      case WF_WRITE_FILE: {
        if (state_file.empty()) return end(4, "write_file needs a state directory", "ERROR");
        std::string path = state_file.substr(0, state_file.rfind('/') + 1) + step.name;
        FILE* f = fopen(path.c_str(), "w");
        if (f == nullptr) return end(4, "cannot write " + path + ": " + strerror(errno), "ERROR");
        fprintf(f, "%s\n", text.c_str());
        fclose(f);
        break;
      }
      default: break;
    }
  }
  if (canceled()) return end(5, "", "CANCELED");
  end(3, "", "SUCCESS");
}

/* Text for an XML attribute value in double quotes; a control byte that
** XML cannot hold becomes '?'. */
std::string xml_escape(const std::string& text) {
  std::string out;
  vqbXmlEscape(out, text.data(), text.size(), VQB_XML_GT | VQB_XML_QUOT | VQB_XML_CONTROLS);
  return out;
}

/* The execution info of the loaded job; g_run.mutex held. */
std::string exec_info_xml() {
  std::string xml = "<jobInfo name=\"" + xml_escape(g_run.job_name) + "\" state=\"" +
                    std::to_string(g_run.state) + "\" running=\"" + (g_run.running ? "1" : "0") + "\">";
  xml += "<step index=\"" + std::to_string(g_run.step) + "\" of=\"" +
         std::to_string(g_run.job != nullptr ? g_run.job->steps.size() : 0) + "\"/>";
  xml += "<inputs>";
  for (const std::string& name : g_run.input_order)
    xml += "<input name=\"" + xml_escape(name) + "\" value=\"" + xml_escape(g_run.inputs[name]) + "\"/>";
  xml += "</inputs></jobInfo>";
  return xml;
}

/* The columns of a table step as the answer's "columns". */
Json::Value columns_json(const wf_step* step) {
  Json::Value cols(Json::arrayValue);
  if (step == nullptr) return cols;
  for (const wf_column& c : step->columns) {
    Json::Value col(Json::objectValue);
    col["name"] = c.name;
    col["type"] = c.type;
    col["length"] = c.length;
    cols.append(col);
  }
  return cols;
}

/* The loaded job's parameter of that name, or null. */
const wf_step* table_step(bool outputs, const std::string& name) {
  if (g_run.job == nullptr) return nullptr;
  for (const wf_param& p : wf_job_params(*g_run.job, outputs))
    if (p.name == name) return p.step;
  return nullptr;
}

/* The thread that runs the jobs, one run at a time, started with the first
** run and kept for the next ones (a thread per run cost more than a short
** job). */
class run_worker {
 public:
  /* Starts a run; the previous one has been waited for. */
  void start(std::function<void()> task) {
    std::lock_guard<std::mutex> hold(mutex_);
    task_ = std::move(task);
    busy_ = true;
    if (!thread_.joinable()) thread_ = std::thread([this] { loop(); });
    changed_.notify_all();
  }
  /* Waits until the run started last has returned. */
  void wait() {
    std::unique_lock<std::mutex> hold(mutex_);
    changed_.wait(hold, [this] { return !busy_; });
  }

 private:
  void loop() {
    for (;;) {
      std::function<void()> task;
      {
        std::unique_lock<std::mutex> hold(mutex_);
        changed_.wait(hold, [this] { return task_ != nullptr; });
        task = std::move(task_);
        task_ = nullptr;
      }
      task();
      std::lock_guard<std::mutex> hold(mutex_);
      busy_ = false;
      changed_.notify_all();
    }
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  std::function<void()> task_;
  bool busy_ = false;
  std::thread thread_; /* never joined: the runner ends with _exit */
};

/* Never destroyed: its thread outlives main's end. */
run_worker& g_worker = *new run_worker;

void join_worker() { g_worker.wait(); }

/* Whether the loaded job has the input table; else the refusal in *ans.
** g_run.mutex held. */
bool has_input_table(const std::string& name, Json::Value* ans) {
  if (g_run.job != nullptr && wf_job_has_input(*g_run.job, name)) return true;
  (*ans)["ok"] = false;
  (*ans)["error"] = g_run.last_error =
      g_run.job == nullptr ? "no job is loaded" : wf_job_no_input(*g_run.job, name, true);
  return false;
}

/* Answers the rows of a deferred table read by jp_read_table_rows_line, as
** handle answers them. */
Json::Value add_plain_rows(const std::string& name, std::vector<std::vector<std::string>>* rows) {
  Json::Value ans(Json::objectValue);
  ans["ok"] = true;
  std::lock_guard<std::mutex> hold(g_run.mutex);
  if (has_input_table(name, &ans)) {
    std::vector<std::vector<std::string>>& table = g_run.tables[name];
    for (std::vector<std::string>& row : *rows) table.push_back(std::move(row));
  }
  return ans;
}

/* One request as the step that answers it sees it: the request, the answer
** being built ("ok" true until a step refuses), where an answer written
** straight into its line goes, the request's operation, and whether a run
** was going on when the request came. */
struct call {
  const Json::Value& req;
  Json::Value& ans;
  std::string* text;
  jp_op code;
  bool busy;
};

/* Refuses the request with why, which becomes the last error too. */
void refuse(call& c, const std::string& why) {
  c.ans["ok"] = false;
  c.ans["error"] = why;
  std::lock_guard<std::mutex> hold(g_run.mutex);
  g_run.last_error = why;
}

/* ---- the steps: each answers the operations of its row in k_answers, on
** the answer in c, refusing through refuse or with "ok" false and the last
** error set. ---- */

/* reset, release: forgets the job, its settings and its run, once no run
** goes on (a workflow job is let go first). */
void answer_reset(call& c) {
  if (c.busy || !wfrun_release()) return refuse(c, "the job is still running");
  join_worker();
  std::lock_guard<std::mutex> hold(g_run.mutex);
  g_run.options.clear();
  g_run.inputs.clear();
  g_run.tables.clear();
  g_run.outputs.clear();
  g_run.out_tables.clear();
  g_run.input_order.clear();
  g_run.job.reset();
  g_run.cancel = false;
  g_run.state = 0;
  g_run.last_error.clear();
  g_run.state_file.clear();
  g_run.job_name.clear();
  g_run.step = 0;
}

/* init: the runner has nothing to set up. */
void answer_init(call&) {}

/* set: an option of any kind; a value "%%NAME%%" is the value of option
** NAME when it is set. The workflow engine gets it too. */
void answer_set(call& c) {
  std::lock_guard<std::mutex> hold(g_run.mutex);
  std::string value = c.req.get("value", "").asString();
  if (value.size() > 4 && value.compare(0, 2, "%%") == 0 && value.compare(value.size() - 2, 2, "%%") == 0) {
    auto it = g_run.options.find(value.substr(2, value.size() - 4));
    if (it != g_run.options.end()) value = it->second;
  }
  g_run.options[c.req.get("name", "").asString()] = value;
  wfrun_set_option(c.req.get("kind", "").asString(), c.req.get("name", "").asString(), value);
}

/* load: a "#vqwfproc" job file, answered with its input tables' columns,
** or a workflow job document, which the engine serves from now on. A job
** that cannot load has ended with errors. */
void answer_load(call& c) {
  if (c.busy || !wfrun_release()) return refuse(c, "the job is still running");
  std::string path = c.req.get("path", "").asString();
  std::string err;
  std::unique_ptr<wf_job> job;
  if (!wf_job_is_runner_file(path)) {
    /* a workflow job document: the engine's job from now on */
    bool loaded = wfrun_load(path, &err);
    std::lock_guard<std::mutex> hold(g_run.mutex);
    g_run.job.reset();
    g_run.state = loaded ? 0 : 4;
    if (!loaded) {
      c.ans["ok"] = false;
      c.ans["error"] = g_run.last_error = err;
    }
    return;
  }
  job = wf_job_read_file(path, &err);
  if (job == nullptr) {
    refuse(c, err);
    /* a job that cannot load has ended with errors */
    std::lock_guard<std::mutex> hold(g_run.mutex);
    g_run.job.reset();
    g_run.state = 4;
  } else {
    std::lock_guard<std::mutex> hold(g_run.mutex);
    g_run.job = std::move(job);
    g_run.state = 0;
    g_run.step = 0;
    g_run.job_name = path.substr(path.find_last_of("/\\") == std::string::npos ? 0 : path.find_last_of("/\\") + 1);
    /* what input_table would answer for each input, so that the server
    ** need not ask */
    Json::Value columns(Json::objectValue);
    for (const wf_param& p : wf_job_params(*g_run.job, false))
      if (wf_job_has_input(*g_run.job, p.name)) columns[p.name] = columns_json(table_step(false, p.name));
    c.ans["input_columns"] = std::move(columns);
  }
}

/* set_input: the value of an input the loaded job has. */
void answer_set_input(call& c) {
  std::string name = c.req.get("name", "").asString();
  std::lock_guard<std::mutex> hold(g_run.mutex);
  if (g_run.job == nullptr) {
    c.ans["ok"] = false;
    c.ans["error"] = g_run.last_error = "no job is loaded";
  } else if (!wf_job_has_input(*g_run.job, name)) {
    c.ans["ok"] = false;
    c.ans["error"] = g_run.last_error = wf_job_no_input(*g_run.job, name, false);
  } else {
    if (g_run.inputs.count(name) == 0) g_run.input_order.push_back(name);
    g_run.inputs[name] = c.req.get("value", "").asString();
  }
}

/* input_table, table_row, table_rows: an input table's columns, or rows
** added to it (one, or a deferred table's in order). */
void answer_input_table(call& c) {
  std::string name = c.req.get("name", "").asString();
  std::lock_guard<std::mutex> hold(g_run.mutex);
  if (!has_input_table(name, &c.ans)) {
    /* refused: the answer says why */
  } else if (c.code == JP_OP_TABLE_ROW) {
    std::vector<std::string> row;
    for (const Json::Value& col : c.req["row"]) row.push_back(col.asString());
    g_run.tables[name].push_back(std::move(row));
  } else if (c.code == JP_OP_TABLE_ROWS) {
    /* the rows of a deferred table, in order */
    std::vector<std::vector<std::string>>& table = g_run.tables[name];
    for (const Json::Value& r : c.req["rows"]) {
      std::vector<std::string> row;
      for (const Json::Value& col : r) row.push_back(col.asString());
      table.push_back(std::move(row));
    }
  } else {
    c.ans["columns"] = columns_json(table_step(false, name));
  }
}

/* output_table: a page of an output table's rows from "first" on, written
** straight into the answer's line by the rule of wf_row_page. */
void answer_output_table(call& c) {
  std::string name = c.req.get("name", "").asString();
  std::lock_guard<std::mutex> hold(g_run.mutex);
  const wf_step* step = table_step(true, name);
  if (step == nullptr || step->kind != WF_OUTPUT_TABLE) {
    c.ans["ok"] = false;
    c.ans["error"] = g_run.last_error = "the job has no output table named '" + name + "'";
    return;
  }
  std::string& out = *c.text;
  std::string columns = vq_json_line(columns_json(step));
  out = "{\"columns\":";
  out.append(columns, 0, columns.size() - 1);
  out += ",\"rows\":[";
  const std::vector<std::vector<std::string>>& rows = g_run.out_tables[name];
  bool more = false;
  size_t bytes = 0, count = 0;
  for (size_t r = wf_first_row(c.req); r < rows.size(); r++) {
    size_t cost = wf_row_page::row_cost(rows[r]);
    if (wf_row_page::is_full(count, bytes, cost)) {
      more = true;
      break;
    }
    bytes += cost;
    if (count++ > 0) out += ',';
    vq_json_append_strings(&out, rows[r].data(), rows[r].size());
  }
  out += more ? "],\"more\":true,\"ok\":true}\n" : "],\"more\":false,\"ok\":true}\n";
}

/* input_count, output_count, input, output: how many parameters the
** loaded job has, or one by its index (an output with its value of the
** last run when it has one). */
void answer_params(call& c) {
  std::lock_guard<std::mutex> hold(g_run.mutex);
  if (g_run.job == nullptr) {
    c.ans["ok"] = false;
    c.ans["error"] = g_run.last_error = "no job is loaded";
    return;
  }
  bool outputs = c.code == JP_OP_OUTPUT_COUNT || c.code == JP_OP_OUTPUT;
  std::vector<wf_param> params = wf_job_params(*g_run.job, outputs);
  if (c.code == JP_OP_INPUT_COUNT || c.code == JP_OP_OUTPUT_COUNT) {
    c.ans["count"] = (int)params.size();
    return;
  }
  int index = c.req.get("index", -1).asInt();
  if (index < 0 || (size_t)index >= params.size()) {
    c.ans["ok"] = false;
    c.ans["error"] = g_run.last_error =
        "the job has no " + std::string(outputs ? "output " : "input ") + std::to_string(index);
    return;
  }
  c.ans["name"] = params[(size_t)index].name;
  c.ans["table"] = params[(size_t)index].table;
  auto v = g_run.outputs.find(params[(size_t)index].name);
  if (outputs && v != g_run.outputs.end()) c.ans["value"] = v->second;
}

/* property: the job's "_DESCRIPTION", the one property it has. */
void answer_property(call& c) {
  std::string name = c.req.get("name", "").asString();
  std::lock_guard<std::mutex> hold(g_run.mutex);
  c.ans["rows"] = Json::Value(Json::arrayValue);
  if (g_run.job == nullptr) {
    c.ans["failed"] = true;
    c.ans["error"] = "no job is loaded";
  } else if (name == "_DESCRIPTION") {
    for (const wf_step& st : g_run.job->steps) {
      if (st.kind != WF_DESCRIPTION) continue;
      Json::Value row(Json::arrayValue);
      row.append(st.text);
      c.ans["rows"].append(row);
      break;
    }
  }
  c.ans["found"] = c.ans["rows"].size() > 0 || c.ans.isMember("failed");
}

/* exec_info: the execution info as XML, for flag 1 only. */
void answer_exec_info(call& c) {
  int flag = c.req.get("flag", 0).asInt();
  std::unique_lock<std::mutex> hold(g_run.mutex);
  if (g_run.job == nullptr || flag != 1) {
    hold.unlock();
    return refuse(c, g_run.job == nullptr ? "no job is loaded"
                                          : "execution info flag " + std::to_string(flag) + " is not supported");
  }
  c.ans["text"] = exec_info_xml();
}

/* run: starts the loaded job on the run thread, with its state file made
** first, once the previous run has returned. */
void answer_run(call& c) {
  std::unique_lock<std::mutex> hold(g_run.mutex);
  if (g_run.job == nullptr || g_run.running) {
    hold.unlock();
    return refuse(c, g_run.job == nullptr ? "no job is loaded" : "the job is already running");
  }
  hold.unlock();
  join_worker();
  std::string err;
  std::string state_file = make_state_file(&err);
  if (!err.empty()) return refuse(c, err);
  hold.lock();
  g_run.state_file = state_file;
  g_run.running = true;
  g_run.cancel = false;
  g_run.state = 1;
  g_run.outputs.clear();
  g_run.out_tables.clear();
  g_worker.start([job = g_run.job.get(), inputs = g_run.inputs, log = option("POOLING/LOG"), state_file,
                  options = g_run.options, tables = g_run.tables, order = g_run.input_order]() mutable {
    run_job(job, std::move(inputs), std::move(log), std::move(state_file), std::move(options), std::move(tables),
            std::move(order));
  });
}

/* run_check: waits at most "ms" for the run's end, then answers whether it
** runs and its state, and an ended run's outputs as output_count and
** output would answer them: [name, table, value or null]. */
void answer_run_check(call& c) {
  int ms = c.req.get("ms", 0).asInt();
  std::unique_lock<std::mutex> hold(g_run.mutex);
  g_run.changed.wait_for(hold, std::chrono::milliseconds(ms < 0 ? 0 : ms), [] { return !g_run.running; });
  c.ans["running"] = g_run.running;
  c.ans["state"] = g_run.state;
  if (g_run.running || g_run.job == nullptr) return;
  Json::Value outputs(Json::arrayValue);
  for (const wf_param& p : wf_job_params(*g_run.job, true)) {
    Json::Value item(Json::arrayValue);
    item.append(p.name);
    item.append(p.table);
    auto v = g_run.outputs.find(p.name);
    item.append(v != g_run.outputs.end() ? Json::Value(v->second) : Json::Value());
    outputs.append(std::move(item));
  }
  c.ans["outputs"] = std::move(outputs);
}

/* cancel: the run stops at its next step or sleep (unless the job ignores
** cancels). */
void answer_cancel(call&) {
  std::lock_guard<std::mutex> hold(g_run.mutex);
  g_run.cancel = true;
  g_run.changed.notify_all();
}

void answer_state(call& c) {
  std::lock_guard<std::mutex> hold(g_run.mutex);
  c.ans["state"] = g_run.state;
}

void answer_last_error(call& c) {
  std::lock_guard<std::mutex> hold(g_run.mutex);
  c.ans["error"] = g_run.last_error;
}

void answer_state_file(call& c) {
  std::lock_guard<std::mutex> hold(g_run.mutex);
  c.ans["name"] = g_run.state_file;
}

/* run_info: one row of the keys asked ("state_file", "PID",
** "POOLING/LOG"; "" for any other). */
void answer_run_info(call& c) {
  std::lock_guard<std::mutex> hold(g_run.mutex);
  Json::Value row(Json::arrayValue);
  for (const Json::Value& k : c.req["keys"]) {
    std::string key = k.asString();
    if (key == "state_file") row.append(g_run.state_file);
    else if (key == "PID") row.append(std::to_string(vqos_pid()));
    else if (key == "POOLING/LOG") row.append(option("POOLING/LOG"));
    else row.append("");
  }
  c.ans["rows"] = Json::Value(Json::arrayValue);
  c.ans["rows"].append(row);
}

/* The table of steps: a row per operation of the runner protocol, in the
** order of its codes (jobproc_ops.h), so that an operation added there
** without a row here fails to build. */
struct op_answer {
  jp_op code;
  void (*answer)(call& c);
};

constexpr op_answer k_answers[JP_OP_COUNT] = {
    {JP_OP_INIT, answer_init},
    {JP_OP_SET, answer_set},
    {JP_OP_RESET, answer_reset},
    {JP_OP_RELEASE, answer_reset},
    {JP_OP_LOAD, answer_load},
    {JP_OP_SET_INPUT, answer_set_input},
    {JP_OP_INPUT_TABLE, answer_input_table},
    {JP_OP_TABLE_ROW, answer_input_table},
    {JP_OP_TABLE_ROWS, answer_input_table},
    {JP_OP_INPUT_COUNT, answer_params},
    {JP_OP_OUTPUT_COUNT, answer_params},
    {JP_OP_INPUT, answer_params},
    {JP_OP_OUTPUT, answer_params},
    {JP_OP_OUTPUT_TABLE, answer_output_table},
    {JP_OP_PROPERTY, answer_property},
    {JP_OP_EXEC_INFO, answer_exec_info},
    {JP_OP_RUN, answer_run},
    {JP_OP_RUN_CHECK, answer_run_check},
    {JP_OP_CANCEL, answer_cancel},
    {JP_OP_STATE, answer_state},
    {JP_OP_LAST_ERROR, answer_last_error},
    {JP_OP_STATE_FILE, answer_state_file},
    {JP_OP_RUN_INFO, answer_run_info},
};

constexpr bool answers_in_code_order() {
  for (int i = 0; i < JP_OP_COUNT; i++)
    if (k_answers[i].code != (jp_op)i || k_answers[i].answer == nullptr) return false;
  return true;
}
static_assert(answers_in_code_order(), "k_answers has a row per operation, in the order of jp_op");

/* Answers one request; an answer written straight into its line goes to
** *text instead (which is then not empty). While a workflow job is loaded
** the engine answers every operation but the runner's own (wfrun.h). */
Json::Value handle(const Json::Value& req, std::string* text) {
  Json::Value ans(Json::objectValue);
  ans["ok"] = true;
  std::string op = req.get("op", "").asString();
  jp_op code = jp_op_find(op.c_str());
  bool busy;
  {
    std::lock_guard<std::mutex> hold(g_run.mutex);
    busy = g_run.running;
  }
  if (wfrun_loaded() && !jp_op_has(code, JP_OPF_RUNNER_OWN)) {
    ans = wfrun_handle(op, req);
    if (!ans.get("ok", false).asBool()) {
      std::lock_guard<std::mutex> hold(g_run.mutex);
      g_run.last_error = ans.get("error", "").asString();
    }
    return ans;
  }
  call c{req, ans, text, code, busy};
  if (code == JP_OP_UNKNOWN) refuse(c, "unknown call '" + op + "'");
  else k_answers[code].answer(c);
  return ans;
}

bool write_all(const std::string& line) {
  size_t done = 0;
  while (done < line.size()) {
    long n = vqos_send(g_fd, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += (size_t)n;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  /* the process pool starts the runner with "-channel 3" last; without a
  ** channel there is no one to serve */
  bool channel = false;
  for (int i = 1; i < argc; i++) {
    if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
      channel = false;
      break;
    }
    if (strcmp(argv[i], "-channel") == 0 && i + 1 < argc) {
      char* end = nullptr;
      long fd = strtol(argv[i + 1], &end, 10);
      channel = end != argv[i + 1] && *end == '\0' && fd >= 0 && fd <= 65535;
      g_fd = (int)fd;
      i++;
    }
  }
  if (!channel) {
    fprintf(stderr,
            "usage: %s [-OPTIONS NAME=VALUE]... -channel FD\n"
            "  the job runner of the process pool: it serves one JSON request a line on the control\n"
            "  channel FD (a socket its pool gave it) and ends when the channel closes\n",
            argc > 0 ? argv[0] : "vqwfproc");
    return 2;
  }
  vqos_ignore_broken_pipe();
  wfrun_setup(argc, argv);
  Json::CharReaderBuilder rb;
  std::unique_ptr<Json::CharReader> reader(rb.newCharReader());
  Json::StreamWriterBuilder wb;
  wb["indentation"] = "";
  std::unique_ptr<Json::StreamWriter> writer(wb.newStreamWriter());
  std::ostringstream text;
  std::string buffer;
  size_t start = 0;    /* the next request begins here in buffer */
  std::string answers; /* answers not sent yet: those of one write's settings go out together */
  char chunk[65536];
  /* A request line longer than JP_MAX_LINE is not kept: its bytes are
  ** dropped as they come, and once its end is read it is answered with a
  ** refusal, so that the runner and the channel serve the next request. */
  bool overlong = false;
  for (;;) {
    size_t nl;
    size_t searched = start;
    while ((nl = buffer.find('\n', searched)) == std::string::npos) {
      if (!answers.empty()) {
        if (!write_all(answers)) std::_Exit(0);
        answers.clear();
      }
      if (buffer.size() - start > JP_MAX_LINE) {
        buffer.erase(start);
        overlong = true;
      }
      searched = buffer.size();
      long n = vqos_recv(g_fd, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) std::_Exit(0); /* channel closed: the server is done with us */
      buffer.append(chunk, (size_t)n);
    }
    if (overlong || nl - start > JP_MAX_LINE) {
      overlong = false;
      start = nl + 1;
      buffer.erase(0, start);
      start = 0;
      Json::Value refusal(Json::objectValue);
      refusal["ok"] = false;
      refusal["error"] = "the request is longer than the " + std::to_string(JP_MAX_LINE) +
                         " bytes a line of the job process's channel holds";
      {
        std::lock_guard<std::mutex> hold(g_run.mutex);
        g_run.last_error = refusal["error"].asString();
      }
      text.str(std::string());
      writer->write(refusal, &text);
      text << '\n';
      answers += text.str();
      if (!write_all(answers)) std::_Exit(0);
      answers.clear();
      continue;
    }
    Json::Value req, ans;
    std::string errs;
    bool held = false;
    std::string line; /* an answer written straight */
    std::string rows_name;
    std::vector<std::vector<std::string>> rows;
    if (!wfrun_loaded() && jp_read_table_rows_line(buffer.data() + start, buffer.data() + nl, &rows_name, &rows)) {
      ans = add_plain_rows(rows_name, &rows);
    } else if (!reader->parse(buffer.data() + start, buffer.data() + nl, &req, &errs) || !req.isObject()) {
      ans["ok"] = false;
      ans["error"] = "request is not a JSON object";
    } else {
      ans = handle(req, &line);
      /* only the answers of setting calls wait for the others of their
      ** write; any other goes out at once (a run may end the runner) */
      held = jp_op_has(jp_op_find(req.get("op", "").asString().c_str()), JP_OPF_HELD);
    }
    /* the requests of one write are answered in turn; the buffer is
    ** compacted once they all have been */
    start = nl + 1;
    if (start == buffer.size() || start > sizeof chunk) {
      buffer.erase(0, start);
      start = 0;
    }
    if (!line.empty()) {
      answers += line;
    } else {
      text.str(std::string());
      writer->write(ans, &text);
      text << '\n';
      answers += text.str();
    }
    if (!held) {
      if (!write_all(answers)) std::_Exit(0);
      answers.clear();
    }
  }
}
