/*
** Worker-client stand-in (svcclient): the client's thread, which reads the
** worker and runs the callbacks, the requests that wait for the worker's
** answer, and the handle's life between its release and the one death
** callback (svcclient.h). Tested through the worker launch in
** server/core/wlp_server_test.cc and the data-service pool in
** server/core/rtsvc_pool_test.cc.
*/
#include "svcclient.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "wlp_wire.h"

namespace {

/* How long a request waits for the worker's answer. */
constexpr int k_answer_seconds = 120;

// One input or output field as the worker described it; type and length are passed on as the
// worker's own numbers.
struct field_def {
  std::string name;
  int type = 0;
  int length = 0;
};

struct property {
  std::string name;
  std::vector<std::string> values;
};

}  // namespace

// A client is held by its caller, by its thread and by the child's exit callback. zns_setChild
// starts the thread, which alone reads the channel: messages with an id go to answers for the
// request waiting in call, others run callbacks. With a thread, the client is freed after both
// released and child_gone are set, in whichever order they come. Without one, the call that
// finishes it does the same work inline.
struct zns_client {
  std::mutex mutex;  /* everything below that two threads see */
  // Signalled for a new answer, the end of the channel, the release and the child's exit, so each
  // waiter checks its own condition again.
  std::condition_variable changed;
  void* user_data = nullptr;
  zns_death_fn death = nullptr;
  vqwlpChild* child = nullptr;
  bool child_gone = false;
  bool released = false;
  bool thread_started = false;
  bool eof = false;        /* the worker's channel has closed */
  std::thread::id thread_id;
  int fd = -1;
  // Apart from call_mutex because input is sent without waiting for an answer, also while another
  // thread waits in call.
  std::mutex send_mutex;   /* one frame at a time */
  std::mutex call_mutex;   /* one request at a time */
  // Changed only under call_mutex, so the first request has id 1 and ids are not reused.
  uint64_t next_id = 0;
  std::deque<Json::Value> answers;

  zns_status_fn status_cb = nullptr;
  zns_input_fn input_cb = nullptr;
  zns_output_fn output_cb = nullptr;
  zns_log_fn log_cb = nullptr;

  /* What the fetch calls got; read by the count and item calls. */
  std::vector<std::string> in_vars, out_vars;
  std::vector<field_def> in_fields, out_fields;
  // Set by zns_getFields and cleared by a new job, whose fields may differ.
  bool fields_known = false;
  // Indexed by kind, 0 or 1, which kind_ok checks first.
  std::vector<property> props[2];
  // Owned by the client from zns_setInputRowSet until it is sent, replaced or the client is freed.
  vqwlpRowSet* input_rows = nullptr;
  std::string error;
};

namespace {

std::mutex g_mutex;  /* the registry of clients and the live-thread count */
std::condition_variable g_changed;
std::set<zns_client*> g_clients;
// Counts threads from just before their start until their client has been freed.
int g_threads = 0;

void set_error(zns_client* c, const std::string& text) {
  std::lock_guard<std::mutex> hold(c->mutex);
  c->error = text;
}

// The lock covers the whole frame, so that two senders cannot mix their bytes. false when there is
// no channel or the write fails.
bool send_message(zns_client* c, const Json::Value& message) {
  std::lock_guard<std::mutex> hold(c->send_mutex);
  return c->fd >= 0 && wlpw::write_frame(c->fd, wlpw::write_json(message));
}

/* A cell of a worker's row: a text, or null for an absent value. */
Json::Value cell_json(const vqwlpValue& v) {
  // Null and an empty text stay different: absent gives null, present with length 0 gives "".
  if (!v.present) return Json::Value(Json::nullValue);
  return Json::Value(std::string(v.data != nullptr ? v.data : "", v.length));
}

/* The rows of a row set as JSON arrays (reads the row set to its end). */
Json::Value rows_json(vqwlpRowSet* rs) {
  Json::Value rows(Json::arrayValue);
  int columns = 0;
  // A null row set gives an empty array, which is how input without rows is sent.
  if (rs == nullptr || vqwlpRowSet_getColumns(rs, &columns, nullptr) != 0) return rows;
  const vqwlpValue* row = nullptr;
  while (vqwlpRowSet_nextRow(rs, &row) == 0) {
    Json::Value r(Json::arrayValue);
    for (int i = 0; i < columns; i++) r.append(cell_json(row[i]));
    rows.append(r);
  }
  return rows;
}

/* A row set of columns text columns from the worker's JSON rows; null when
** the rows do not fit. */
vqwlpRowSet* rows_from_json(const Json::Value& rows, size_t columns) {
  // The upper bound is checked before the count is cast to int.
  if (!rows.isArray() || columns > wlpw::k_max_columns) return nullptr;
  std::vector<int> types(columns, VQWLP_TEXT);
  vqwlpRowSet* rs = nullptr;
  if (vqwlpRowSet_create(&rs, 0, (int)columns, types.data()) != 0) return nullptr;
  std::vector<vqwlpValue> cells(columns);
  for (const Json::Value& r : rows) {
    if (!r.isArray() || r.size() != columns) {
      vqwlpRowSet_destroy(rs);
      return nullptr;
    }
    // The cells point into these strings, so the vector has its full size from the start and lives
    // until the row has been added.
    std::vector<std::string> keep(columns);
    for (size_t i = 0; i < columns; i++) {
      vqwlpValue& v = cells[i];
      // The cells are reused for each row; without the reset a null would keep the text of the row
      // before it.
      v = vqwlpValue();
      v.type = VQWLP_TEXT;
      const Json::Value& x = r[(Json::ArrayIndex)i];
      if (x.isString()) {
        keep[i] = x.asString();
        v.present = 1;
        v.data = keep[i].c_str();
        v.length = keep[i].size();
      } else if (!x.isNull()) {
        // A single cell of another kind refuses the whole set: with two columns, [["a", 5]] gives
        // null, while [["a", null]] is accepted.
        vqwlpRowSet_destroy(rs);
        return nullptr;
      }
    }
    if (vqwlpRowSet_addRow(rs, cells.data()) != 0) {
      vqwlpRowSet_destroy(rs);
      return nullptr;
    }
  }
  return rs;
}

/* One thing the running job says on its own, handled on the client's
** thread. */
void on_event(zns_client* c, const Json::Value& m) {
  // Callbacks run here without the client's mutex held, so they may call functions that take it. A
  // callback that was not set is skipped, and its event is dropped.
  std::string ev = m["ev"].asString();
  if (ev == "input") {
    if (c->input_cb != nullptr) c->input_cb(c, m["n"].isInt() ? m["n"].asInt() : 0);
  } else if (ev == "output") {
    // The column count comes from the last zns_getFields. Before that it is 0, so a row such as
    // ["x"] does not fit and the callback gets null for the data.
    vqwlpRowSet* data = m.isMember("data") ? rows_from_json(m["data"], c->out_fields.size()) : nullptr;
    vqwlpRowSet* vars = m.isMember("vars") ? rows_from_json(m["vars"], 2) : nullptr;
    if (c->output_cb != nullptr) c->output_cb(c->user_data, data, vars);
    // Both row sets end with the event, so a callback must not keep them.
    vqwlpRowSet_destroy(data);
    vqwlpRowSet_destroy(vars);
  } else if (ev == "status") {
    int cancel = 1;
    std::string msg = m["msg"].isString() ? m["msg"].asString() : "";
    if (c->status_cb != nullptr) c->status_cb(c->user_data, msg.c_str(), &cancel);
  } else if (ev == "log") {
    if (c->log_cb != nullptr) c->log_cb(m["text"].asString().c_str());
  }
}

/* Frees a client whose death callback has come. */
void destroy_client(zns_client* c) {
  if (c->child != nullptr) vqwlpChild_destroy(c->child);
  if (c->fd >= 0) close(c->fd);
  vqwlpRowSet_destroy(c->input_rows);
  delete c;
}

/* The client's thread: reads the worker until its channel closes, then
** waits for the release and the process's end, calls the death callback
** and frees the client. */
void client_thread(zns_client* c) {
  for (;;) {
    struct pollfd p = {c->fd, POLLIN, 0};
    // The timeout of 200 ms lets the loop notice an ended child whose channel stays open. Waiting
    // data is read first, as child_gone is looked at only when nothing came. With a descriptor
    // below 0, poll reports nothing and the loop ends the same way.
    int n = poll(&p, 1, 200);
    if (n < 0) break;
    if (n == 0) {
      std::lock_guard<std::mutex> hold(c->mutex);
      if (c->child_gone) break;
      continue;
    }
    std::string text;
    Json::Value m;
    std::string why;
    if (wlpw::read_frame(c->fd, &text, 10000) != wlpw::status::ok ||
        wlpw::parse_object(text.data(), text.size(), &m, &why) != wlpw::status::ok)
      break;
    // Only messages with an id answer a request; they are queued for call, which compares the id.
    if (m.isMember("id")) {
      std::lock_guard<std::mutex> hold(c->mutex);
      c->answers.push_back(std::move(m));
      c->changed.notify_all();
    } else {
      on_event(c, m);
    }
  }
  std::unique_lock<std::mutex> hold(c->mutex);
  // Wakes a request still waiting in call, which would otherwise sit out its deadline.
  c->eof = true;
  c->changed.notify_all();
  // The channel's end alone frees nothing: the owner may still use the handle until it releases
  // it, and the child's exit callback still needs it.
  c->changed.wait(hold, [c] { return c->released && c->child_gone; });
  // Unlocked before the death callback, which may take the lock through other calls, and before
  // the mutex is deleted.
  hold.unlock();
  if (c->death != nullptr) c->death(c->user_data);
  {
    std::lock_guard<std::mutex> g(g_mutex);
    // Leaves the registry before it is freed, so that zns_endAll cannot reach a deleted client.
    g_clients.erase(c);
  }
  destroy_client(c);
  std::lock_guard<std::mutex> g(g_mutex);
  // Counted down last, so a count of 0 means that the threads' clients have been freed and their
  // death callbacks have returned.
  g_threads--;
  g_changed.notify_all();
}

// Marks the child as gone and wakes the thread, which does the rest. Only a released client
// without a thread is finished here.
void child_exited(zns_client* c) {
  // Decided under the lock and kept in a local: once the lock is dropped, the client's thread may
  // already have freed the client.
  bool inline_finish;
  {
    std::lock_guard<std::mutex> hold(c->mutex);
    c->child_gone = true;
    c->changed.notify_all();
    inline_finish = !c->thread_started && c->released;
  }
  if (inline_finish) {
    if (c->death != nullptr) c->death(c->user_data);
    {
      std::lock_guard<std::mutex> g(g_mutex);
      g_clients.erase(c);
    }
    destroy_client(c);
  }
}

/* One request and its answer. 0 with *answer, or a code with the error
** text set. */
int call(zns_client* c, Json::Value request, Json::Value* answer) {
  if (c == nullptr) return ZNS_SVC_ERR_ARGS;
  {
    std::lock_guard<std::mutex> hold(c->mutex);
    if (!c->thread_started || c->eof || c->child_gone) {
      c->error = "the service process has ended";
      return ZNS_SVC_ERR_GONE;
    }
    // The thread that runs callbacks is also the one that queues answers, so a request made there
    // would wait for itself.
    if (std::this_thread::get_id() == c->thread_id) {
      c->error = "a request cannot be made from a callback";
      return ZNS_SVC_ERR_STATE;
    }
  }
  std::lock_guard<std::mutex> one(c->call_mutex);
  uint64_t id = ++c->next_id;
  request["id"] = (Json::UInt64)id;
  if (!send_message(c, request)) {
    set_error(c, "the service process has ended");
    return ZNS_SVC_ERR_GONE;
  }
  std::unique_lock<std::mutex> hold(c->mutex);
  // One fixed deadline for the whole wait; wakeups for other reasons do not extend it.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(k_answer_seconds);
  for (;;) {
    // The queue is emptied before eof is looked at, so an answer that came just before the channel
    // closed still counts.
    while (!c->answers.empty()) {
      Json::Value a = std::move(c->answers.front());
      c->answers.pop_front();
      // If request 4 timed out and its answer comes while request 5 waits, that answer is dropped
      // here and the wait goes on.
      if (a["id"].asUInt64() != id) continue; /* the answer of a request given up */
      if (a["ok"].asBool()) {
        c->error.clear();
        *answer = std::move(a);
        return 0;
      }
      c->error = a["error"].asString();
      return ZNS_SVC_ERR_WORKER;
    }
    if (c->eof) {
      c->error = "the service process has ended";
      return ZNS_SVC_ERR_GONE;
    }
    if (c->changed.wait_until(hold, deadline) == std::cv_status::timeout) {
      c->error = "the service process did not answer";
      return ZNS_SVC_ERR_GONE;
    }
  }
}

int simple(zns_client* c, const char* op) {
  Json::Value req, ans;
  req["op"] = op;
  return call(c, req, &ans);
}

std::vector<std::string> texts(const Json::Value& list) {
  std::vector<std::string> out;
  // A list missing from the answer is a JSON null, which has no elements and gives an empty
  // vector.
  for (const Json::Value& v : list) out.push_back(v.asString());
  return out;
}

std::vector<field_def> fields(const Json::Value& list) {
  std::vector<field_def> out;
  for (const Json::Value& v : list) {
    field_def f;
    f.name = v["name"].asString();
    f.type = v["type"].asInt();
    f.length = v["length"].asInt();
    out.push_back(f);
  }
  return out;
}

// The name points into the client's own list, so it holds until the next fetch replaces that list
// or the client is freed.
int item_of(const std::vector<std::string>& list, int i, const char** name) {
  if (name == nullptr || i < 0 || (size_t)i >= list.size()) return ZNS_SVC_ERR_ARGS;
  *name = list[i].c_str();
  return 0;
}

int field_of(const std::vector<field_def>& list, int i, const char** name, int* type, int* length) {
  if (i < 0 || (size_t)i >= list.size()) return ZNS_SVC_ERR_ARGS;
  if (name != nullptr) *name = list[i].name.c_str();
  if (type != nullptr) *type = list[i].type;
  if (length != nullptr) *length = list[i].length;
  return 0;
}

bool kind_ok(int kind) { return kind == 0 || kind == 1; }

}  // namespace

extern "C" zns_client* zns_create(void* user_data, zns_death_fn death) {
  zns_client* client = new (std::nothrow) zns_client();
  if (client == nullptr) return nullptr;
  client->user_data = user_data;
  client->death = death;
  std::lock_guard<std::mutex> g(g_mutex);
  // Registered from the start, though zns_endAll has nothing to kill until a child is set.
  g_clients.insert(client);
  return client;
}

extern "C" zns_child_exit_fn zns_getChildExitCallback(zns_client* client) {
  return client != nullptr ? child_exited : nullptr;
}

// On 0 the client owns the child and destroys it at its end. On 1 nothing was taken: an argument
// was null, the client already has a child or was released, or vqwlpChild_wait reports the child
// at once.
extern "C" int zns_setChild(zns_client* client, vqwlpChild* child) {
  if (client == nullptr || child == nullptr) return 1;
  std::lock_guard<std::mutex> hold(client->mutex);
  if (client->child != nullptr || client->released || vqwlpChild_wait(child, 0)) return 1;
  client->child = child;
  client->fd = vqwlpChild_channel(child);
  client->thread_started = true;
  {
    std::lock_guard<std::mutex> g(g_mutex);
    // Counted before the thread starts, so its own countdown cannot come first.
    g_threads++;
  }
  // Without a channel, requests fail at once instead of waiting, while the thread still runs to
  // see the child's end.
  if (client->fd < 0) client->eof = true;
  std::thread t(client_thread, client);
  // The mutex is still held, so a callback on the new thread that reaches call waits until
  // thread_id has been set.
  client->thread_id = t.get_id();
  t.detach();
  return 0;
}

extern "C" vqwlpChild* zns_getChild(zns_client* client) {
  if (client == nullptr) return nullptr;
  std::lock_guard<std::mutex> hold(client->mutex);
  // The child object is kept until the client is freed, but is no longer handed out once the
  // process has gone.
  return client->child_gone ? nullptr : client->child;
}

extern "C" void* zns_getUserData(zns_client* client) { return client != nullptr ? client->user_data : nullptr; }

// The caller's last use of the handle. It kills a running child, and the death callback follows
// from the client's thread once the exit is reported; a client that never got a child is finished
// before this returns.
extern "C" void zns_release(zns_client* client) {
  if (client == nullptr) return;
  bool inline_finish;
  {
    std::lock_guard<std::mutex> hold(client->mutex);
    if (client->released) return;
    client->released = true;
    if (client->child != nullptr && !client->child_gone) vqwlpChild_kill(client->child);
    client->changed.notify_all();
    inline_finish = !client->thread_started && (client->child == nullptr || client->child_gone);
  }
  if (inline_finish) {
    if (client->death != nullptr) client->death(client->user_data);
    {
      std::lock_guard<std::mutex> g(g_mutex);
      g_clients.erase(client);
    }
    destroy_client(client);
  }
}

// Kills the children but releases no client. A thread ends only when its client is also released,
// so one left unreleased makes the wait last its full 30 seconds; zns_liveThreads tells afterwards
// whether threads remain.
extern "C" void zns_endAll(void) {
  {
    std::lock_guard<std::mutex> g(g_mutex);
    for (zns_client* c : g_clients) {
      std::lock_guard<std::mutex> hold(c->mutex);
      if (c->child != nullptr && !c->child_gone) vqwlpChild_kill(c->child);
    }
  }
  std::unique_lock<std::mutex> g(g_mutex);
  g_changed.wait_for(g, std::chrono::seconds(30), [] { return g_threads == 0; });
}

extern "C" int zns_liveThreads(void) {
  std::lock_guard<std::mutex> g(g_mutex);
  return g_threads;
}

extern "C" int zns_setStatusCallback(zns_client* client, zns_status_fn fn) {
  if (client == nullptr) return ZNS_SVC_ERR_ARGS;
  client->status_cb = fn;
  return 0;
}
extern "C" int zns_setInputCallbackVQSVC(zns_client* client, zns_input_fn fn) {
  if (client == nullptr) return ZNS_SVC_ERR_ARGS;
  client->input_cb = fn;
  return 0;
}
extern "C" int zns_setOutputCallbackVQSVC(zns_client* client, zns_output_fn fn) {
  if (client == nullptr) return ZNS_SVC_ERR_ARGS;
  client->output_cb = fn;
  return 0;
}
extern "C" int zns_setLogCallback(zns_client* client, zns_log_fn fn) {
  if (client == nullptr) return ZNS_SVC_ERR_ARGS;
  client->log_cb = fn;
  return 0;
}

extern "C" int zns_loadJob2(zns_client* client, const char* job) {
  if (client == nullptr || job == nullptr) return ZNS_SVC_ERR_ARGS;
  Json::Value req, ans;
  req["op"] = "load";
  req["job"] = job;
  int rc = call(client, req, &ans);
  // Makes zns_createInputRowSet refuse until the new job's fields are fetched; a failed load
  // leaves the flag as it was.
  if (rc == 0) client->fields_known = false;
  return rc;
}

// Takes exactly two columns and reads the rows to their end. The row set stays the caller's,
// unlike in zns_setInputRowSet.
extern "C" int zns_setMultiKeyValue(zns_client* client, vqwlpRowSet* rows) {
  if (client == nullptr || rows == nullptr) return ZNS_SVC_ERR_ARGS;
  int columns = 0;
  if (vqwlpRowSet_getColumns(rows, &columns, nullptr) != 0 || columns != 2) return ZNS_SVC_ERR_ARGS;
  Json::Value req, ans;
  req["op"] = "keys";
  req["rows"] = rows_json(rows);
  return call(client, req, &ans);
}

extern "C" int zns_getVariables(zns_client* client) {
  Json::Value req, ans;
  req["op"] = "variables";
  int rc = call(client, req, &ans);
  if (rc != 0) return rc;
  client->in_vars = texts(ans["in"]);
  client->out_vars = texts(ans["out"]);
  return 0;
}

extern "C" int zns_getFields(zns_client* client) {
  Json::Value req, ans;
  req["op"] = "fields";
  int rc = call(client, req, &ans);
  if (rc != 0) return rc;
  client->in_fields = fields(ans["in"]);
  client->out_fields = fields(ans["out"]);
  client->fields_known = true;
  return 0;
}

extern "C" int zns_getProperties(zns_client* client, int kind) {
  if (!kind_ok(kind)) return ZNS_SVC_ERR_ARGS;
  Json::Value req, ans;
  req["op"] = "properties";
  req["kind"] = kind;
  int rc = call(client, req, &ans);
  if (rc != 0) return rc;
  // Cleared only after a good answer, so a failed fetch leaves the earlier list in place.
  client->props[kind].clear();
  for (const Json::Value& p : ans["props"]) {
    property prop;
    prop.name = p["name"].asString();
    prop.values = texts(p["values"]);
    client->props[kind].push_back(prop);
  }
  return 0;
}

extern "C" int zns_getInputVariablesCount(zns_client* client) {
  return client != nullptr ? (int)client->in_vars.size() : 0;
}
extern "C" int zns_getInputVariable(zns_client* client, int i, const char** name) {
  return client != nullptr ? item_of(client->in_vars, i, name) : ZNS_SVC_ERR_ARGS;
}
extern "C" int zns_getOutputVariablesCount(zns_client* client) {
  return client != nullptr ? (int)client->out_vars.size() : 0;
}
extern "C" int zns_getOutputVariable(zns_client* client, int i, const char** name) {
  return client != nullptr ? item_of(client->out_vars, i, name) : ZNS_SVC_ERR_ARGS;
}
extern "C" int zns_getInputFieldCount(zns_client* client) {
  return client != nullptr ? (int)client->in_fields.size() : 0;
}
extern "C" int zns_getInputField(zns_client* client, int i, const char** name, int* type, int* length) {
  return client != nullptr ? field_of(client->in_fields, i, name, type, length) : ZNS_SVC_ERR_ARGS;
}
extern "C" int zns_getOutputFieldCount(zns_client* client) {
  return client != nullptr ? (int)client->out_fields.size() : 0;
}
extern "C" int zns_getOutputField(zns_client* client, int i, const char** name, int* type, int* length) {
  return client != nullptr ? field_of(client->out_fields, i, name, type, length) : ZNS_SVC_ERR_ARGS;
}
extern "C" int zns_getPropertiesCount(zns_client* client, int kind) {
  return client != nullptr && kind_ok(kind) ? (int)client->props[kind].size() : 0;
}
extern "C" int zns_getPropertyInfo(zns_client* client, int kind, int i, const char** name, int* values) {
  if (client == nullptr || !kind_ok(kind) || i < 0 || (size_t)i >= client->props[kind].size())
    return ZNS_SVC_ERR_ARGS;
  if (name != nullptr) *name = client->props[kind][i].name.c_str();
  if (values != nullptr) *values = (int)client->props[kind][i].values.size();
  return 0;
}
extern "C" int zns_getPropertyValue(zns_client* client, int kind, int i, int j, const char** value) {
  if (client == nullptr || !kind_ok(kind) || i < 0 || (size_t)i >= client->props[kind].size())
    return ZNS_SVC_ERR_ARGS;
  return item_of(client->props[kind][i].values, j, value);
}

extern "C" int zns_runAsync(zns_client* client) { return simple(client, "run"); }

// Gives an empty row set with one text column for each input field, whatever type the worker
// reported. *out is set to null before the state check, so it is defined on that failure too.
extern "C" int zns_createInputRowSet(zns_client* client, vqwlpRowSet** out) {
  if (client == nullptr || out == nullptr) return ZNS_SVC_ERR_ARGS;
  *out = nullptr;
  if (!client->fields_known) return ZNS_SVC_ERR_STATE;
  std::vector<int> types(client->in_fields.size(), VQWLP_TEXT);
  int rc = vqwlpRowSet_create(out, 0, (int)types.size(), types.data());
  return rc == 0 ? 0 : rc == VQWLP_ERR_MEMORY ? ZNS_SVC_ERR_MEMORY : ZNS_SVC_ERR_ARGS;
}

extern "C" int zns_setInputRowSet(zns_client* client, vqwlpRowSet* rows) {
  if (client == nullptr || rows == nullptr) return ZNS_SVC_ERR_ARGS;
  vqwlpRowSet_destroy(client->input_rows);
  client->input_rows = rows;
  return 0;
}

// Sends without an id and waits for no answer, so it can be called from the input callback, where
// call would refuse.
extern "C" int zns_sendInputVQSVC(zns_client* client, int last, int error) {
  if (client == nullptr) return ZNS_SVC_ERR_ARGS;
  Json::Value m;
  m["op"] = "input";
  m["rows"] = rows_json(client->input_rows);
  m["last"] = last != 0;
  m["error"] = error != 0;
  // The rows are given up whether or not the send succeeds; a further send without new rows
  // carries an empty array.
  vqwlpRowSet_destroy(client->input_rows);
  client->input_rows = nullptr;
  if (!send_message(client, m)) {
    set_error(client, "the service process has ended");
    return ZNS_SVC_ERR_GONE;
  }
  return 0;
}

extern "C" int zns_resetVQSVC(zns_client* client) { return simple(client, "reset"); }

// 1 means that the worker cannot be used: no client, no child yet, the child has ended or its
// channel has closed. 0 means that it can.
extern "C" int zns_checkVQSVC(zns_client* client) {
  if (client == nullptr) return 1;
  std::lock_guard<std::mutex> hold(client->mutex);
  return client->child == nullptr || client->child_gone || client->eof ? 1 : 0;
}

// The text belongs to the client: a later failure replaces it and a successful request empties it,
// so copy it if it must last.
extern "C" const char* zns_getErrorMessage(zns_client* client) {
  if (client == nullptr) return "";
  std::lock_guard<std::mutex> hold(client->mutex);
  return client->error.c_str();
}
