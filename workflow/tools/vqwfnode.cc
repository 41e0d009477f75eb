/*
** vqwfnode: the node process of out-of-process workflow nodes. The node
** runner's out-of-process node starts it on a socketpair ("-channel 3")
** and speaks JSON lines with it (jobproc.h): the parent's configuration
** options and loggers' levels first, then the job inputs, the node's inputs
** and variables, load, run, status, cancel, finish and release. It runs the
** real node plug-in of the type given, through the same job model and exec
** node as a parent would: an engine over the same BASE/PLUGIN_PATH, a job
** whose inputs are the values sent (so its work-table manager is built over
** WTMGR_DIRS and WTMGR_KEY, the parent's store), and a job node of the type
** and id given. What the exec node and its execution report (variables,
** status values, checkpoints, events, log lines, the completion) goes back
** as event lines. The work tables the node makes are kept when this
** process lets its job go: they are the parent run's.
**
** Bounds. A line of the parent longer than NODE_EXEC_MAX_LINE, or one that
** is not a request, ends the process (exit code 2); so does the channel's
** close (exit code 0). A plug-in that crashes ends the process; the parent
** sees the death.
** Tested by workflow/exec/exec_node_remote_test.cc.
*/
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cfgfile.h"
#include "childchan.h"
#include "flowbase.h"
#include "impl_we_job.h"
#include "impl_we_jobnode.h"
#include "jobproc.h"
#include "logcore.h"
#include "we_engine.h"
#include "we_exec.h"
#include "we_execnode.h"
#include "wfcall.h"

namespace {

int g_channel = 3;
std::mutex g_write; /* one line at a time */

void send_json(const Json::Value& value) {
  std::lock_guard<std::mutex> hold(g_write);
  vq_channel_send(g_channel, vq_json_line(value));
}

Json::Value event_of(const char* name) {
  Json::Value v(Json::objectValue);
  v["event"] = name;
  return v;
}

/* Every log line of this process goes to the parent. */
void log_to_parent(void*, const char* line, size_t size) {
  while (size > 0 && (line[size - 1] == '\n' || line[size - 1] == '\r')) size--;
  Json::Value v = event_of("log");
  v["text"] = std::string(line, size);
  send_json(v);
}

void send_variable(const VqbString& name, const VqbString& value, unsigned type, bool isPublic, bool metric) {
  Json::Value v = event_of("variable");
  v["name"] = name.c_str();
  v["value"] = value.c_str();
  v["type"] = type;
  v["public"] = isPublic;
  v["metric"] = metric;
  send_json(v);
}

/* The exec node's and the execution's callbacks: each sends its line. */
class Forward final : public WEExecNodeStatusCB,
                      public WEExecNodeVariableCB,
                      public WEExecNodeCheckPointCB,
                      public WEExecEventCB {
 public:
  bool onStatus(const VqbString&, unsigned, const VqbString& key, const VqbString& value) override {
    Json::Value v = event_of("key_value");
    v["name"] = key.c_str();
    v["value"] = value.c_str();
    send_json(v);
    return true;
  }
  bool onVariable(const VqbString&, unsigned, const VqbString& name, const VqbString& value, unsigned type,
                  bool isPublic, bool metric) override {
    send_variable(name, value, type, isPublic, metric);
    return true;
  }
  bool onCheckPoint(const VqbString&, unsigned) override {
    send_json(event_of("checkpoint"));
    return true;
  }
  bool onEvent(WEEvent* event) override {
    Json::Value v = event_of("event");
    v["name"] = event->getName().c_str();
    v["source"] = event->getSource().c_str();
    v["source_type"] = event->getSourceType().c_str();
    v["rows"] = Json::Value(Json::arrayValue);
    if (WECursor* rows = event->getValuesCursor()) {
      while (rows->next() == 1) {
        VqbString key, value;
        rows->getValue(key, 0);
        rows->getValue(value, 1);
        Json::Value row(Json::arrayValue);
        row.append(key.c_str());
        row.append(value.c_str());
        v["rows"].append(std::move(row));
      }
      rows->release();
    }
    send_json(v);
    return true;
  }
};

/* What the process holds: one engine, the job, the node and its object. */
struct NodeHost {
  WEEngineImpl* engine = nullptr;
  WEJobImpl* job = nullptr;
  WEExecImpl* exec = nullptr;
  WEJobNodeImpl* jobNode = nullptr;
  WEExecNodeImpl* node = nullptr;
  std::string nodeId, nodeType;
  /* what the parent sent for the next load */
  std::vector<std::pair<std::string, std::string>> values;
  std::vector<std::string> inputColumns, variableColumns;
  std::vector<std::vector<std::string>> inputRows, variableRows;
  Forward forward;
  std::thread runner;
  std::atomic<bool> running{false};
};

/* The cell of a row under a column name ("" when absent). */
std::string cell(const std::vector<std::string>& columns, const std::vector<std::string>& row, const char* name) {
  for (size_t i = 0; i < columns.size() && i < row.size(); i++)
    if (strcasecmp(columns[i].c_str(), name) == 0) return row[i];
  return "";
}

bool fail(std::string* error, const VqbString& text) {
  *error = text.isEmpty() ? "the node could not be loaded" : text.c_str();
  return false;
}

/* Makes the engine, the job and the node on the first load. */
bool make_node(NodeHost* host, std::string* error) {
  WECallCtx ctx;
  if (host->engine == nullptr) {
    host->engine = static_cast<WEEngineImpl*>(createWorkflowEngine(1));
    if (host->engine == nullptr) return fail(error, VqbString("the workflow engine could not be made"));
    VqbString why;
    if (!host->engine->init(why)) return fail(error, why);
  }
  if (host->job != nullptr) host->job->release();
  host->job = host->engine->newJob(&ctx);
  if (host->job == nullptr) return fail(error, ctx.message);
  for (const auto& [name, value] : host->values)
    if (!host->job->setInput(&ctx, name.c_str(), value.c_str())) return fail(error, ctx.message);
  host->exec = static_cast<WEExecImpl*>(host->job->getExec(&ctx));
  if (host->exec == nullptr || !host->exec->createWorkTableManager(&ctx)) return fail(error, ctx.message);
  /* The tables the node makes belong to the parent's run, whose exec node
  ** holds the same table variables and erases them by its own rules: this
  ** process must not erase them when its job is released. */
  if (!host->exec->setKeepWorkTables(&ctx, true)) return fail(error, ctx.message);
  host->exec->setEventCallback(&ctx, &host->forward);
  host->jobNode = host->job->createNode(&ctx, host->nodeType.c_str(), host->nodeId.c_str());
  if (host->jobNode == nullptr || !host->exec->createExecNodes(&ctx, host->jobNode, 1)) return fail(error, ctx.message);
  host->node = host->jobNode->execNodes[0];
  host->node->statusCallback = &host->forward;
  host->node->variableCallback = &host->forward;
  host->node->checkPointCallback = &host->forward;
  return true;
}

/* Gives the node the inputs and variables that came with this load. */
void give_inputs(NodeHost* host) {
  WEExecNodeImpl* node = host->node;
  node->clearInputs();
  for (const std::vector<std::string>& row : host->inputRows) {
    std::string name = cell(host->inputColumns, row, "NAME");
    std::string type = cell(host->inputColumns, row, "TYPE"), source = cell(host->inputColumns, row, "INPUTSOURCE");
    WEExecNodeInput input;
    input.value = VqbString(cell(host->inputColumns, row, "VALUE").c_str());
    input.type = type == "STRING" ? 0 : type == "STRINGNORESOLVE" ? 4 : 1;
    input.nullMacro = cell(host->inputColumns, row, "NULLMACRO") == "TRUE" ? 1 : 0;
    input.source = source == "SOURCEDEFAULTVALUE" ? 1 : source == "SOURCEGLOBALMAPPING" ? 2 : 3;
    node->addInputSource(name.c_str(), input);
    node->addInput(name.c_str(), input);
  }
  for (const std::vector<std::string>& row : host->variableRows) {
    std::string name = cell(host->variableColumns, row, "NAME");
    node->setVariable(name.c_str(), cell(host->variableColumns, row, "VALUE").c_str(),
                      (unsigned)stringToVariableType(VqbString(cell(host->variableColumns, row, "TYPE").c_str())),
                      true, cell(host->variableColumns, row, "METRIC") == "TRUE");
  }
}

/* A new plug-in object of the node's type, initialised. */
bool new_object(NodeHost* host, std::string* error) {
  WPNode* object = host->engine->registrar().createExecNode(host->nodeType.c_str());
  if (object == nullptr) return fail(error, host->engine->registrar().getLastError());
  host->node->setPlugin(object, false);
  if (!object->init(host->node->asPlugin())) {
    VqbString why = host->node->errorContext.message;
    host->node->releasePlugin();
    return fail(error, why.isEmpty() ? VqbString("the node plug-in refused its init") : why);
  }
  host->job->passObjectsToNode(object);
  object->setObject("__WE_ENGINE__", static_cast<WEEngine*>(host->engine));
  object->setObject("__WE_JOB__", static_cast<WEJob*>(host->job));
  return true;
}

bool load(NodeHost* host, const NodeExecMessage& msg, std::string* error) {
  bool again = msg.reinit && host->node != nullptr && host->node->plugin != nullptr;
  bool ok = true;
  if (!again) {
    host->nodeId = msg.nodeId;
    host->nodeType = msg.nodeType;
    ok = make_node(host, error);
    if (ok) give_inputs(host);
    if (ok) ok = new_object(host, error);
  } else {
    WECallCtx ctx;
    for (const auto& [name, value] : host->values) host->job->setInput(&ctx, name.c_str(), value.c_str());
    give_inputs(host);
    int answer = host->node->plugin->reinit();
    if (answer == 1) ok = fail(error, host->node->errorContext.message);
    if (answer == -1) {
      host->node->releasePlugin();
      ok = new_object(host, error);
    }
  }
  host->values.clear();
  host->inputRows.clear();
  host->variableRows.clear();
  return ok;
}

/* One run of the plug-in, on its own thread; the completion and the end
** follow. */
void run_node(NodeHost* host) {
  WEExecNodeImpl* node = host->node;
  node->errorContext = WECallCtx();
  node->takeStartStamp();
  node->beginVariables();
  node->runPlugin();
  /* the object stays loaded here for the next run while it is reusable */
  WPNode* object = node->plugin;
  send_variable(VqbString("__PLUGIN_LOADED"), VqbString(object != nullptr && object->isReusable() ? "1" : "0"), 0,
                true, false);
  if (!node->success && !node->errorContext.message.isEmpty())
    send_variable(VqbString("__ERRORMSG"), node->errorContext.message, 0, true, false);
  Json::Value done = event_of("completion");
  done["state"] = node->success ? 4 : 3;
  done["slot"] = node->completionSlot;
  send_json(done);
  send_json(event_of("ended"));
  host->running = false;
}

Json::Value answer_of(int64_t id, bool ok, const std::string& error) {
  Json::Value v(Json::objectValue);
  v["id"] = (Json::Int64)id;
  v["ok"] = ok;
  if (!ok) v["error"] = error;
  return v;
}

/* The status rows: the plug-in's getStatus rows and the node's status
** values, as the exec node's status cursor gives them. */
Json::Value status_rows(NodeHost* host) {
  Json::Value rows(Json::arrayValue);
  if (host->node == nullptr) return rows;
  WECallCtx ctx;
  WECursor* status = host->node->getStatusCursor(&ctx, false);
  if (status == nullptr) return rows;
  while (status->next() == 1) {
    VqbString key, value;
    status->getValue(key, 0);
    status->getValue(value, 1);
    Json::Value row(Json::arrayValue);
    row.append(key.c_str());
    row.append(value.c_str());
    rows.append(std::move(row));
  }
  status->release();
  return rows;
}

/* Serves one request; false ends the process. */
bool serve(NodeHost* host, const NodeExecMessage& msg) {
  if (msg.op == "setup") {
    for (const auto& [key, value] : msg.options) vqb_cfg_set(vqbGetConfigOptions(), key.c_str(), value.c_str(), nullptr, 0);
    for (const auto& [name, level] : msg.levels) vq_log_set_level(vq_log_get_logger(name.c_str()), level);
  } else if (msg.op == "add_value") {
    host->values.emplace_back(msg.name, msg.value);
  } else if (msg.op == "inputs") {
    host->inputColumns = msg.columns;
    host->inputRows = msg.rows;
  } else if (msg.op == "variables") {
    host->variableColumns = msg.columns;
    host->variableRows = msg.rows;
  } else if (msg.op == "load") {
    std::string error;
    bool ok = !host->running && load(host, msg, &error);
    if (host->running) error = "the node runs";
    send_json(answer_of(msg.id, ok, error));
  } else if (msg.op == "run") {
    if (host->runner.joinable()) host->runner.join();
    bool ok = host->node != nullptr && host->node->plugin != nullptr && !host->running;
    if (ok) {
      host->running = true;
      host->runner = std::thread(run_node, host);
    }
    send_json(answer_of(msg.id, ok, ok ? "" : "no node is loaded"));
  } else if (msg.op == "cancel") {
    if (host->running && host->node->plugin != nullptr) host->node->plugin->cancel();
  } else if (msg.op == "status") {
    Json::Value answer = answer_of(msg.id, true, "");
    answer["rows"] = status_rows(host);
    send_json(answer);
  } else if (msg.op == "release") {
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; i++)
    if (strcmp(argv[i], "-channel") == 0) g_channel = atoi(argv[i + 1]);
  vq_log_set_sink(log_to_parent, nullptr);
  NodeHost host;
  std::string buffer, line;
  int code = 0;
  for (;;) {
    int r = vq_channel_read_line(g_channel, &buffer, -1, NODE_EXEC_MAX_LINE, &line);
    if (r == VQ_LINE_CLOSED) break;
    NodeExecMessage msg;
    if (r != VQ_LINE_OK || !nodeExecParseMessage(line, false, &msg)) {
      code = 2;
      break;
    }
    if (!serve(&host, msg)) break;
  }
  /* a run still going is not waited for: the parent asked the end */
  if (host.runner.joinable()) {
    if (host.running) std::_Exit(code);
    host.runner.join();
  }
  if (host.node != nullptr) host.node->releasePlugin();
  if (host.job != nullptr) host.job->release();
  if (host.engine != nullptr) host.engine->release();
  vq_log_set_sink(nullptr, nullptr);
  return code;
}
