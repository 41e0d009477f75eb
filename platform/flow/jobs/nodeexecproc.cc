/*
** Node execution processes: the parent's side of an out-of-process
** workflow node (NodeExecProc, jobproc.h), a child program (vqwfnode) that
** loads and runs the real node plug-in and speaks JSON lines with the
** parent on a socketpair channel, and the reader of that channel's lines
** (nodeExecParseMessage), which both ends use.
**
** Requests that want an answer carry an id and wait for it at most their
** time-out; a late answer is dropped. A reader thread takes every line the
** child sends: answers go to the waiting request, events to the callbacks
** at once, in the order the child sent them. When the channel closes (the
** child ended, or a line was invalid and the child was killed) the reader
** calls the death callback once, after every line before the close, and
** posts the run event of a run in progress. A waiter thread reaps the
** child.
**
** Bounds. A line of the channel is at most NODE_EXEC_MAX_LINE bytes; a
** longer one, or one that is not a message of a known shape, ends the
** conversation. Tested by workflow/exec/exec_node_remote_test.cc.
*/
#include "jobproc.h"
#include "childchan.h"
#include "cfgfile.h"
#include "flowbase.h"
#include "logcore.h"
#include "syscore.h"

#include <errno.h>
#include <signal.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <json/json.h>

namespace {

/* Reads the rows of a cursor; false with why when a row fails. */
bool rows_of(WECursor* cursor, Json::Value* columns, Json::Value* rows, std::string* why) {
  int n = cursor->getColumnCount();
  for (int c = 0; c < n; c++) {
    VqbString name;
    cursor->getColumnName(name, c);
    columns->append(name.c_str());
  }
  for (;;) {
    int r = cursor->next();
    if (r == 0) return true;
    if (r != 1) {
      VqbString error;
      cursor->getLastError(error);
      *why = error.isEmpty() ? "a row of the cursor could not be read" : error.c_str();
      return false;
    }
    Json::Value row(Json::arrayValue);
    for (int c = 0; c < n; c++) {
      VqbString value;
      cursor->getValue(value, c);
      row.append(value.c_str());
    }
    rows->append(std::move(row));
  }
}

/* A request of the node-process protocol. */
Json::Value node_op(const char* name) {
  Json::Value v(Json::objectValue);
  v["op"] = name;
  return v;
}

/* The key/value rows of a status answer or an event. */
class NodeStatusRows final : public NodeExecStatus {
 public:
  explicit NodeStatusRows(std::vector<std::vector<std::string>> rows) : rows_(std::move(rows)) {}
  int next() override {
    if (next_ >= rows_.size()) return 0;
    current_ = &rows_[next_++];
    return 1;
  }
  VqbString getValue(int column) override {
    if (current_ == nullptr || column < 0 || (size_t)column >= current_->size()) return VqbString("");
    return VqbString((*current_)[(size_t)column].c_str());
  }
  VqbString getLastError() override { return VqbString(""); }
  void release() override { delete this; }
  WECursor* toCursor(bool take) override {
    ResidentCursor* cursor = createResidentCursor();
    if (cursor == nullptr) return nullptr;
    cursor->addColumn(VqbString("key"));
    cursor->addColumn(VqbString("value"));
    for (size_t i = take ? next_ : 0; i < rows_.size(); i++) {
      int row = cursor->addRow();
      for (int c = 0; c < 2; c++)
        cursor->setValue(c, row, VqbString((size_t)c < rows_[i].size() ? rows_[i][(size_t)c].c_str() : ""));
    }
    if (take) next_ = rows_.size();
    return cursor;
  }

 private:
  ~NodeStatusRows() = default;
  std::vector<std::vector<std::string>> rows_;
  size_t next_ = 0;
  std::vector<std::string>* current_ = nullptr;
};

/* The folders where a node process's program is looked for, in order:
** VQEXEC_HOME/bin when VQEXEC_HOME is set, then the running program's own
** folder (where an installation and the build put the programs that start
** node processes beside it). */
std::vector<std::string> node_program_dirs() {
  std::vector<std::string> dirs;
  const char* home = getenv("VQEXEC_HOME");
  if (home != nullptr && home[0] != '\0') dirs.push_back(std::string(home) + "/bin");
  char path[4096];
  if (np_proc_self_path(path, sizeof path) == 0 && path[0] != '\0') {
    std::string dir(path);
    size_t slash = dir.rfind('/');
    dirs.push_back(slash == std::string::npos ? "." : dir.substr(0, slash == 0 ? 1 : slash));
  } else {
    dirs.push_back(".");
  }
  return dirs;
}

/* The node process's program exe in the first of those folders that has
** it; false with the folders looked in. */
bool find_node_program(const std::string& exe, std::string* path, std::string* error) {
  std::string looked;
  for (const std::string& dir : node_program_dirs()) {
    std::string candidate = dir + "/" + exe;
    if (access(candidate.c_str(), X_OK) == 0) return *path = candidate, true;
    looked += (looked.empty() ? "" : ", ") + dir;
  }
  *error = "the node process " + exe + " was not found in " + looked +
           " (VQEXEC_HOME/bin, then the running program's folder)";
  return false;
}

/* A FLOWRUN time-out option in milliseconds (-1: none). */
int timeout_option(const char* key, int fallback) {
  char buffer[64];
  if (vqb_cfg_get(vqbGetConfigOptions(), key, buffer, sizeof buffer) != 0) return fallback;
  char* end = nullptr;
  long value = strtol(buffer, &end, 10);
  if (end == buffer || *end != '\0') return fallback;
  return value < -1 ? -1 : value > INT32_MAX ? INT32_MAX : (int)value;
}

class NodeExecProcImpl final : public NodeExecProc {
 public:
  void release() override;
  bool init(int flags) override;
  VqbString getLastError() override {
    std::lock_guard<std::mutex> hold(mutex_);
    return VqbString(lastError_.c_str());
  }
  void kill() override {
    std::lock_guard<std::mutex> hold(mutex_);
    if (pid_ > 0 && !reaped_) ::kill(pid_, SIGKILL);
  }
  void setCallbackContext(void* context) override { context_ = context; }
  void setDeathCallback(NodeExecDeathFn callback) override { death_ = callback; }
  void setKeyValueCallback(NodeExecKeyValueFn callback) override { keyValue_ = callback; }
  void setCompletionCallback(NodeExecCompletionFn callback) override { completion_ = callback; }
  void setVariableCallback(NodeExecVariableFn callback) override { variable_ = callback; }
  void setLogCallback(NodeExecLogFn callback) override { log_ = callback; }
  void setCheckPointCallback(NodeExecCheckPointFn callback) override { checkPoint_ = callback; }
  void setEventCallback(NodeExecEventFn callback) override { event_ = callback; }
  bool addValue(const char* name, const char* value) override {
    Json::Value req = node_op("add_value");
    req["name"] = name != nullptr ? name : "";
    req["value"] = value != nullptr ? value : "";
    return post(req);
  }
  bool setInputs(WECursor* cursor) override { return sendRows("inputs", cursor); }
  bool setVariables(WECursor* cursor) override { return sendRows("variables", cursor); }
  bool load(const char* nodeId, const char* nodeType, bool reinit) override {
    Json::Value req = node_op("load");
    req["node_id"] = nodeId != nullptr ? nodeId : "";
    req["node_type"] = nodeType != nullptr ? nodeType : "";
    req["reinit"] = reinit;
    return request(req, NODE_EXEC_LOAD_TIMEOUT_MS, nullptr);
  }
  bool run(vqbEvent* runEvent) override;
  void finish(bool) override {
    std::lock_guard<std::mutex> hold(mutex_);
    running_ = false;
    runEvent_ = nullptr;
  }
  void cancel() override { post(node_op("cancel")); }
  NodeExecStatus* getStatus() override {
    NodeExecMessage answer;
    if (!request(node_op("status"), NODE_EXEC_CALL_TIMEOUT_MS, &answer)) return nullptr;
    NodeExecStatus* rows = new (std::nothrow) NodeStatusRows(std::move(answer.rows));
    if (rows == nullptr) setError("out of memory");
    return rows;
  }
  VqbString describe() override {
    return VqbString((exe_ + " pid " + std::to_string((long)pid_)).c_str());
  }

 private:
  ~NodeExecProcImpl() = default;
  void setError(const std::string& text) {
    std::lock_guard<std::mutex> hold(mutex_);
    lastError_ = text;
  }
  bool post(const Json::Value& req);
  bool request(Json::Value req, int timeout_ms, NodeExecMessage* answer);
  bool sendRows(const char* which, WECursor* cursor);
  void readLoop();
  void waitLoop();
  void dispatch(NodeExecMessage& msg);

  std::mutex mutex_;                 /* all below but the callbacks */
  std::condition_variable changed_;  /* an answer came, the channel closed, the child was reaped */
  std::mutex writeMutex_;            /* one line at a time on the channel */
  std::string exe_ = "vqwfnode";
  pid_t pid_ = -1;
  int channel_ = -1;
  bool reaped_ = false;
  bool closed_ = false;              /* the reader saw the channel close */
  bool released_ = false;            /* no callback from now on */
  bool running_ = false;
  bool completed_ = false;           /* the run in progress sent its completion */
  vqbEvent* runEvent_ = nullptr;
  std::string lastError_;
  int64_t nextId_ = 1;
  std::map<int64_t, NodeExecMessage> answers_;
  std::set<int64_t> awaited_;
  std::thread reader_, waiter_;
  void* context_ = nullptr;
  NodeExecDeathFn death_ = nullptr;
  NodeExecKeyValueFn keyValue_ = nullptr;
  NodeExecCompletionFn completion_ = nullptr;
  NodeExecVariableFn variable_ = nullptr;
  NodeExecLogFn log_ = nullptr;
  NodeExecCheckPointFn checkPoint_ = nullptr;
  NodeExecEventFn event_ = nullptr;
};

/* Adds an option of the process to the setup message. */
void add_option(void* data, const char* key, const char* value) {
  Json::Value pair(Json::arrayValue);
  pair.append(key);
  pair.append(value);
  static_cast<Json::Value*>(data)->append(std::move(pair));
}

/* Adds a logger's level to the setup message. */
void add_level(void* data, const char* name, int level) {
  Json::Value pair(Json::arrayValue);
  pair.append(name);
  pair.append(level);
  static_cast<Json::Value*>(data)->append(std::move(pair));
}

bool NodeExecProcImpl::init(int) {
  char name[256];
  if (vqb_cfg_get(vqbGetConfigOptions(), "POOLING/NODE_EXE_NAME", name, sizeof name) == 0 && name[0] != '\0')
    exe_ = name;
  if (exe_.find('/') != std::string::npos) {
    setError("POOLING/NODE_EXE_NAME names a program, not a path: " + exe_);
    return false;
  }
  std::string path, missing;
  if (!find_node_program(exe_, &path, &missing)) {
    setError(missing);
    return false;
  }
  char err[512] = "";
  pid_t pid = -1;
  int channel = -1;
  if (vq_spawn_channel_child(path, {}, &pid, &channel, err, sizeof err) != 0) {
    setError(err);
    return false;
  }
  {
    std::lock_guard<std::mutex> hold(mutex_);
    pid_ = pid;
    channel_ = channel;
  }
  waiter_ = std::thread(&NodeExecProcImpl::waitLoop, this);
  reader_ = std::thread(&NodeExecProcImpl::readLoop, this);
  Json::Value setup = node_op("setup");
  setup["options"] = Json::Value(Json::arrayValue);
  setup["levels"] = Json::Value(Json::arrayValue);
  vqb_cfg_visit(vqbGetConfigOptions(), add_option, &setup["options"]);
  vq_log_list(add_level, &setup["levels"]);
  return post(setup);
}

bool NodeExecProcImpl::post(const Json::Value& req) {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    if (closed_ || channel_ < 0) {
      if (lastError_.empty()) lastError_ = "the node process has ended";
      return false;
    }
  }
  std::lock_guard<std::mutex> hold(writeMutex_);
  if (vq_channel_send(channel_, vq_json_line(req))) return true;
  setError("the node process has ended");
  return false;
}

bool NodeExecProcImpl::request(Json::Value req, int timeout_ms, NodeExecMessage* answer) {
  int64_t id;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    id = nextId_++;
    awaited_.insert(id);
  }
  req["id"] = (Json::Int64)id;
  bool sent = post(req);
  std::unique_lock<std::mutex> hold(mutex_);
  if (sent)
    changed_.wait_for(hold, std::chrono::milliseconds(timeout_ms),
                      [&] { return closed_ || answers_.count(id) != 0; });
  awaited_.erase(id);
  auto found = answers_.find(id);
  if (found == answers_.end()) {
    if (!sent) return false;
    lastError_ = closed_ ? (lastError_.empty() ? "the node process has ended" : lastError_)
                         : "the node process did not answer within " + std::to_string(timeout_ms) + " ms";
    return false;
  }
  NodeExecMessage got = std::move(found->second);
  answers_.erase(found);
  if (!got.ok) {
    lastError_ = got.error.empty() ? "the node process refused the request" : got.error;
    return false;
  }
  if (answer != nullptr) *answer = std::move(got);
  return true;
}

bool NodeExecProcImpl::sendRows(const char* which, WECursor* cursor) {
  if (cursor == nullptr) {
    setError("no cursor");
    return false;
  }
  Json::Value req = node_op(which);
  req["columns"] = Json::Value(Json::arrayValue);
  req["rows"] = Json::Value(Json::arrayValue);
  std::string why;
  bool read = rows_of(cursor, &req["columns"], &req["rows"], &why);
  cursor->release();
  if (!read) {
    setError(why);
    return false;
  }
  return post(req);
}

bool NodeExecProcImpl::run(vqbEvent* runEvent) {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    running_ = true;
    completed_ = false;
    runEvent_ = runEvent;
  }
  if (request(node_op("run"), NODE_EXEC_CALL_TIMEOUT_MS, nullptr)) return true;
  std::lock_guard<std::mutex> hold(mutex_);
  running_ = false;
  runEvent_ = nullptr;
  return false;
}

void NodeExecProcImpl::waitLoop() {
  int wstatus = 0;
  pid_t r;
  do {
    r = waitpid(pid_, &wstatus, 0);
  } while (r < 0 && errno == EINTR);
  std::lock_guard<std::mutex> hold(mutex_);
  reaped_ = true;
  changed_.notify_all();
}

void NodeExecProcImpl::readLoop() {
  std::string buffer, line;
  for (;;) {
    int r = vq_channel_read_line(channel_, &buffer, -1, NODE_EXEC_MAX_LINE, &line);
    if (r == VQ_LINE_CLOSED) break;
    NodeExecMessage msg;
    if (r != VQ_LINE_OK || !nodeExecParseMessage(line, true, &msg)) {
      /* the conversation is over: the child is killed and its death follows */
      std::lock_guard<std::mutex> hold(mutex_);
      lastError_ = "node process sent an invalid message";
      if (!reaped_) ::kill(pid_, SIGKILL);
      break;
    }
    buffer.shrink_to_fit();
    if (msg.isAnswer) {
      std::lock_guard<std::mutex> hold(mutex_);
      if (awaited_.count(msg.id) != 0) answers_[msg.id] = std::move(msg);
      changed_.notify_all();
      continue;
    }
    dispatch(msg);
  }
  vqbEvent* post = nullptr;
  bool tell = false;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    closed_ = true;
    tell = !released_;
    if (running_) post = runEvent_;
    changed_.notify_all();
  }
  if (tell && death_ != nullptr) death_(context_);
  if (post != nullptr) vqbEventPost(post, 1);
}

void NodeExecProcImpl::dispatch(NodeExecMessage& msg) {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    if (msg.op == "ended") {
      if (running_ && runEvent_ != nullptr) vqbEventPost(runEvent_, 1);
      return;
    }
    if (msg.op == "completion") {
      /* one completion per run; a second one, or one outside a run, is dropped */
      if (!running_ || completed_) return;
      completed_ = true;
    }
    if (released_ && msg.op != "checkpoint" && msg.op != "event") return;
  }
  if (msg.op == "key_value") {
    if (keyValue_ != nullptr) keyValue_(context_, VqbString(msg.name.c_str()), VqbString(msg.value.c_str()));
  } else if (msg.op == "completion") {
    if (completion_ != nullptr) completion_(context_, msg.state, msg.slot);
  } else if (msg.op == "variable") {
    if (variable_ != nullptr)
      variable_(context_, VqbString(msg.name.c_str()), VqbString(msg.value.c_str()), msg.type, msg.isPublic,
                msg.metric);
  } else if (msg.op == "log") {
    if (log_ != nullptr) log_(context_, VqbString(msg.text.c_str()));
  } else if (msg.op == "checkpoint") {
    if (checkPoint_ != nullptr) checkPoint_(context_);
  } else if (msg.op == "event") {
    if (event_ == nullptr) return;
    ResidentCursor* rows = createResidentCursor();
    if (rows == nullptr) return;
    rows->addColumn(VqbString("KEY"));
    rows->addColumn(VqbString("VALUE"));
    for (const std::vector<std::string>& r : msg.rows) {
      int row = rows->addRow();
      for (int c = 0; c < 2; c++) rows->setValue(c, row, VqbString((size_t)c < r.size() ? r[(size_t)c].c_str() : ""));
    }
    event_(context_, VqbString(msg.name.c_str()), VqbString(msg.source.c_str()), VqbString(msg.sourceType.c_str()),
           rows);
    rows->release();
  }
}

void NodeExecProcImpl::release() {
  bool alive;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    released_ = true;
    alive = pid_ > 0 && !reaped_;
  }
  if (pid_ > 0) {
    if (alive && post(node_op("release"))) {
      int wait = timeout_option("FLOWRUN/CANCEL_TIMEOUT", 3000);
      std::unique_lock<std::mutex> hold(mutex_);
      auto ended = [&] { return reaped_; };
      if (wait < 0) changed_.wait(hold, ended);
      else changed_.wait_for(hold, std::chrono::milliseconds(wait), ended);
    }
    kill();
    if (waiter_.joinable()) waiter_.join();
    shutdown(channel_, SHUT_RDWR);
    if (reader_.joinable()) reader_.join();
    close(channel_);
  }
  delete this;
}

/* The rows of a message: an array of arrays of texts. */
bool read_rows(const Json::Value& value, std::vector<std::vector<std::string>>* out) {
  if (value.isNull()) return true;
  if (!value.isArray()) return false;
  for (const Json::Value& r : value) {
    if (!r.isArray()) return false;
    std::vector<std::string> row;
    for (const Json::Value& c : r) {
      if (!c.isString()) return false;
      row.push_back(c.asString());
    }
    out->push_back(std::move(row));
  }
  return true;
}

/* A text field: absent gives "", anything but a text fails. */
bool read_text(const Json::Value& object, const char* key, std::string* out) {
  const Json::Value& v = object[key];
  if (v.isNull()) return true;
  if (!v.isString()) return false;
  *out = v.asString();
  return true;
}

bool read_int(const Json::Value& object, const char* key, int* out) {
  const Json::Value& v = object[key];
  if (v.isNull()) return true;
  if (!v.isInt()) return false;
  *out = v.asInt();
  return true;
}

bool read_bool(const Json::Value& object, const char* key, bool* out) {
  const Json::Value& v = object[key];
  if (v.isNull()) return true;
  if (!v.isBool()) return false;
  *out = v.asBool();
  return true;
}

}  // namespace

NodeExecProc* createNodeExecProc(int) { return new (std::nothrow) NodeExecProcImpl; }

bool nodeExecParseMessage(const std::string& line, bool fromChild, NodeExecMessage* out) {
  Json::Value v;
  if (!vq_json_object(line, &v)) return false;
  NodeExecMessage m;
  const Json::Value& id = v["id"];
  if (!id.isNull()) {
    if (!id.isInt64()) return false;
    m.id = id.asInt64();
  }
  if (!read_text(v, "error", &m.error) || !read_text(v, "name", &m.name) || !read_text(v, "value", &m.value) ||
      !read_text(v, "source", &m.source) || !read_text(v, "source_type", &m.sourceType) ||
      !read_text(v, "text", &m.text) || !read_text(v, "node_id", &m.nodeId) ||
      !read_text(v, "node_type", &m.nodeType) || !read_int(v, "state", &m.state) || !read_int(v, "slot", &m.slot) ||
      !read_bool(v, "public", &m.isPublic) || !read_bool(v, "metric", &m.metric) ||
      !read_bool(v, "reinit", &m.reinit) || !read_rows(v["rows"], &m.rows))
    return false;
  int type = 0;
  if (!read_int(v, "type", &type) || type < 0) return false;
  m.type = (unsigned)type;
  if (fromChild) {
    if (v["event"].isString()) {
      static const std::set<std::string> events = {"key_value", "completion", "variable", "log",
                                                   "checkpoint", "event",     "ended"};
      m.op = v["event"].asString();
      if (events.count(m.op) == 0) return false;
      m.isEvent = true;
    } else {
      if (id.isNull() || !v["ok"].isBool()) return false;
      m.ok = v["ok"].asBool();
      m.isAnswer = true;
    }
    *out = std::move(m);
    return true;
  }
  static const std::set<std::string> ops = {"setup", "add_value", "inputs", "variables", "load",
                                            "run",   "finish",    "cancel", "status",    "release"};
  if (!v["op"].isString() || ops.count(v["op"].asString()) == 0) return false;
  m.op = v["op"].asString();
  const Json::Value& columns = v["columns"];
  if (!columns.isNull()) {
    if (!columns.isArray()) return false;
    for (const Json::Value& c : columns) {
      if (!c.isString()) return false;
      m.columns.push_back(c.asString());
    }
  }
  const Json::Value& options = v["options"];
  if (!options.isNull()) {
    if (!options.isArray()) return false;
    for (const Json::Value& p : options) {
      if (!p.isArray() || p.size() != 2 || !p[0].isString() || !p[1].isString()) return false;
      m.options.emplace_back(p[0].asString(), p[1].asString());
    }
  }
  const Json::Value& levels = v["levels"];
  if (!levels.isNull()) {
    if (!levels.isArray()) return false;
    for (const Json::Value& p : levels) {
      if (!p.isArray() || p.size() != 2 || !p[0].isString() || !p[1].isInt()) return false;
      m.levels.emplace_back(p[0].asString(), p[1].asInt());
    }
  }
  *out = std::move(m);
  return true;
}
