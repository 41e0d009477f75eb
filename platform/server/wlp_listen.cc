/*
** The listeners of the wire-protocol stand-in: the first frame with the
** peer's credentials, the peer callback, and the calls of registered
** classes with their typed values and row sets.
**
** A peer that holds a thread while it sends nothing holds it for itself:
** peers that stalled inside a frame once took every thread of a listener,
** and a new peer got no answer. So each listener has one loop thread that
** accepts its peers and reads their bytes without waiting (epoll), and a
** peer gets a worker (at most the listener's thread maximum run at once)
** only when a whole frame of it is in; the worker serves its whole frames
** in order and gives it back to the loop.
**
** Bounds. A frame of at most wlpw::k_max_frame bytes (its length is
** refused before more is read); the first frame within k_first_frame_ms
** of the accept; every later frame, from its first byte, within the
** listener's frame time and at its least rate over windows of
** k_rate_window_ms (a peer may wait as long as it likes between frames).
**
** Tested by wlp_listen_test.cc.
*/
#include <arpa/inet.h>
#include <errno.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <new>
#include <system_error>

#include "wlp_internal.h"

using wlpw::status;

/* ---------------------------------------------------------------------- */
/* Row sets and values */

struct vqwlpRowSet {
  std::shared_ptr<wlpw::rowset> rs;
  size_t cursor = 0;
  std::vector<vqwlpValue> view; /* the row that nextRow gave */
};

namespace {

/* The C view of a value; its texts and row sets point into v and keep. */
vqwlpValue view_of(const wlpw::value& v, std::vector<std::unique_ptr<vqwlpRowSet>>* sets) {
  vqwlpValue out;
  memset(&out, 0, sizeof out);
  out.type = v.type;
  out.present = v.present ? 1 : 0;
  out.num = v.num;
  out.real = v.real;
  if (v.type == VQWLP_TEXT || v.type == VQWLP_BYTES) {
    out.data = v.text.c_str();
    out.length = v.text.size();
  }
  if (v.type == VQWLP_ROWSET && v.present && v.rows && sets != nullptr) {
    auto rs = std::make_unique<vqwlpRowSet>();
    rs->rs = v.rows;
    out.rowset = rs.get();
    sets->push_back(std::move(rs));
  }
  return out;
}

/* A value of the wire form from a caller's value; false when it does not
** fit its type. */
bool value_from(const vqwlpValue& in, wlpw::value* out) {
  *out = wlpw::value();
  if (!wlpw::known_type(in.type)) return false;
  out->type = in.type;
  out->present = in.present != 0;
  if (!out->present) return true;
  switch (in.type) {
    case VQWLP_TEXT:
    case VQWLP_BYTES:
      if (in.data == nullptr && in.length > 0) return false;
      if (in.data != nullptr) out->text.assign(in.data, in.length);
      return true;
    case VQWLP_ROWSET:
      if (in.rowset == nullptr) return false;
      out->rows = in.rowset->rs;
      return true;
    case VQWLP_BOOLEAN:
      out->num = in.num != 0;
      return true;
    case VQWLP_INT16:
      if (in.num < INT16_MIN || in.num > INT16_MAX) return false;
      out->num = in.num;
      return true;
    case VQWLP_INT32:
    case VQWLP_OBJTYPE:
      out->num = (int32_t)in.num;
      return true;
    case VQWLP_DOUBLE:
      out->real = in.real;
      return true;
    default:
      out->num = in.num;
      return true;
  }
}

}  // namespace

extern "C" int vqwlpRowSet_create(vqwlpRowSet** out, int format, int count, const int* types) {
  if (out == nullptr) return VQWLP_ERR_ARGS;
  *out = nullptr;
  if (count < 0 || (count > 0 && types == nullptr)) return VQWLP_ERR_ARGS;
  if ((size_t)count > wlpw::k_max_columns) return VQWLP_ERR_LIMIT;
  auto* rs = new (std::nothrow) vqwlpRowSet();
  if (rs == nullptr) return VQWLP_ERR_MEMORY;
  rs->rs = std::make_shared<wlpw::rowset>();
  rs->rs->format = format;
  for (int i = 0; i < count; i++) {
    if (!wlpw::column_type(types[i])) {
      delete rs;
      return VQWLP_ERR_ARGS;
    }
    rs->rs->columns.push_back(types[i]);
  }
  *out = rs;
  return 0;
}

extern "C" int vqwlpRowSet_addRow(vqwlpRowSet* rs, const vqwlpValue* row) {
  if (rs == nullptr || (row == nullptr && !rs->rs->columns.empty())) return VQWLP_ERR_ARGS;
  if (rs->rs->rows.size() >= wlpw::k_max_rows) return VQWLP_ERR_LIMIT;
  std::vector<wlpw::value> cells(rs->rs->columns.size());
  for (size_t i = 0; i < cells.size(); i++) {
    if (row[i].present && row[i].type != rs->rs->columns[i]) return VQWLP_ERR_ARGS;
    vqwlpValue cell = row[i];
    cell.type = rs->rs->columns[i];
    if (!value_from(cell, &cells[i])) return VQWLP_ERR_ARGS;
  }
  rs->rs->rows.push_back(std::move(cells));
  return 0;
}

extern "C" int vqwlpRowSet_getRows(vqwlpRowSet* rs) { return rs != nullptr ? (int)rs->rs->rows.size() : 0; }

extern "C" int vqwlpRowSet_getColumns(vqwlpRowSet* rs, int* count, const int** types) {
  if (rs == nullptr || count == nullptr) return VQWLP_ERR_ARGS;
  *count = (int)rs->rs->columns.size();
  if (types != nullptr) *types = rs->rs->columns.data();
  return 0;
}

extern "C" int vqwlpRowSet_nextRow(vqwlpRowSet* rs, const vqwlpValue** row) {
  if (rs == nullptr || row == nullptr) return VQWLP_ERR_ARGS;
  *row = nullptr;
  if (rs->cursor >= rs->rs->rows.size()) return 1;
  rs->view.clear();
  for (const wlpw::value& v : rs->rs->rows[rs->cursor]) rs->view.push_back(view_of(v, nullptr));
  rs->cursor++;
  *row = rs->view.data();
  return 0;
}

extern "C" size_t vqwlpRowSet_getDataSize(vqwlpRowSet* rs) {
  size_t size = 0;
  if (rs == nullptr) return 0;
  for (const auto& row : rs->rs->rows)
    for (const wlpw::value& v : row) size += v.text.size();
  return size;
}

extern "C" int vqwlpRowSet_format(vqwlpRowSet* rs) { return rs != nullptr ? rs->rs->format : 0; }

extern "C" void vqwlpRowSet_destroy(vqwlpRowSet* rs) { delete rs; }

/* ---------------------------------------------------------------------- */
/* Classes and requests */

struct vqwlpRequest {
  vqwlpConn* conn;
  void* appctx;
  uint32_t rid;      /* the instance's number of the request */
  int64_t peer_rid;  /* the number the peer gave, for its answer */
  std::vector<wlpw::value> values;
  std::vector<vqwlpValue> view;
  std::vector<std::unique_ptr<vqwlpRowSet>> sets;
  bool answered = false;
};

extern "C" int vqwlpClasses_add(wl_instance* inst, void* class_data, const vqwlpClass* cls) {
  if (inst == nullptr || cls == nullptr || cls->name == nullptr) return VQWLP_ERR_ARGS;
  std::lock_guard<std::mutex> hold(inst->mutex);
  std::string name(cls->name, cls->name_len);
  if (inst->classes.count(name) != 0) return VQWLP_ERR_STATE;
  inst->classes[name] = wlp_class_entry{class_data, cls};
  return 0;
}

extern "C" int vqwlpClasses_remove(wl_instance* inst, const char* name, size_t name_len) {
  if (inst == nullptr || name == nullptr) return VQWLP_ERR_ARGS;
  std::lock_guard<std::mutex> hold(inst->mutex);
  return inst->classes.erase(std::string(name, name_len)) != 0 ? 0 : VQWLP_ERR_STATE;
}

extern "C" int vqwlpRequest_parameters(vqwlpRequest* req, int* count, const vqwlpValue** values) {
  if (req == nullptr || count == nullptr || values == nullptr) return VQWLP_ERR_ARGS;
  *count = (int)req->view.size();
  *values = req->view.data();
  return 0;
}

extern "C" void* vqwlpRequest_appctxt_get(vqwlpRequest* req) { return req != nullptr ? req->appctx : nullptr; }

extern "C" uint32_t vqwlpRequest_number(vqwlpRequest* req) { return req != nullptr ? req->rid : 0; }

extern "C" int vqwlpRequest_respond(vqwlpRequest* req, int count, const vqwlpValue* values) {
  if (req == nullptr || count < 0 || (count > 0 && values == nullptr)) return VQWLP_ERR_ARGS;
  if (req->answered) return VQWLP_ERR_STATE;
  std::vector<wlpw::value> out((size_t)count);
  for (int i = 0; i < count; i++)
    if (!value_from(values[i], &out[(size_t)i])) return VQWLP_ERR_ARGS;
  Json::Value msg(Json::objectValue);
  Json::Value reply(Json::objectValue);
  reply["rid"] = (Json::Int64)req->peer_rid;
  reply["values"] = wlpw::encode_list(out);
  msg["reply"] = reply;
  req->answered = true;
  return wlp_conn_send(req->conn, msg) ? 0 : VQWLP_ERR_SYSTEM;
}

extern "C" int vqwlpRequest_error(vqwlpRequest* req, int code, const char* text, size_t length) {
  if (req == nullptr) return VQWLP_ERR_ARGS;
  if (req->answered) return VQWLP_ERR_STATE;
  req->answered = true;
  std::string t = text != nullptr ? std::string(text, length) : std::string();
  return wlp_conn_send(req->conn, wlpw::error_message(code, t, req->peer_rid)) ? 0 : VQWLP_ERR_SYSTEM;
}

extern "C" int vqwlpRequest_expected_real(vqwlpRequest* req) { return req != nullptr ? req->conn->format : 0; }

extern "C" void vqwlpRequest_destroy(vqwlpRequest* req) {
  if (req == nullptr) return;
  if (!req->answered) vqwlpRequest_error(req, wlpw::E_FAILED, "The request was not answered", 28);
  wlp_conn_unref(req->conn);
  delete req;
}

/* ---------------------------------------------------------------------- */
/* Errors and attributes */

struct vqwlpError {
  int code;
  std::string text;
};

extern "C" int vqwlpError_code(vqwlpError* e) { return e != nullptr ? e->code : 0; }
extern "C" const char* vqwlpError_text(vqwlpError* e) { return e != nullptr ? e->text.c_str() : ""; }
extern "C" void vqwlpError_destroy(vqwlpError* e) { delete e; }

struct vqwlpConnAttr {
  std::string options;
};

struct vqwlpListenAttr {
  bool has_conn = false;
  std::string host;
  int port = 0;
  vqwlpPeerCallback cb = nullptr;
  void* data = nullptr;
  int max_threads = 256;
  int frame_ms = VQWLP_DEFAULT_FRAME_SECONDS * 1000;
  int min_rate = VQWLP_DEFAULT_MIN_RATE;
};

extern "C" int vqwlpConnAttr_create(vqwlpConnAttr** out) {
  if (out == nullptr) return VQWLP_ERR_ARGS;
  *out = new (std::nothrow) vqwlpConnAttr();
  return *out != nullptr ? 0 : VQWLP_ERR_MEMORY;
}

extern "C" int vqwlpConnAttr_CTLOptions(vqwlpConnAttr* attr, const char* options) {
  if (attr == nullptr || options == nullptr) return VQWLP_ERR_ARGS;
  attr->options = options;
  return 0;
}

extern "C" void vqwlpConnAttr_destroy(vqwlpConnAttr* attr) { delete attr; }

extern "C" int vqwlpListenAttr_create(vqwlpListenAttr** out) {
  if (out == nullptr) return VQWLP_ERR_ARGS;
  *out = new (std::nothrow) vqwlpListenAttr();
  return *out != nullptr ? 0 : VQWLP_ERR_MEMORY;
}

extern "C" int vqwlpListenAttr_connattr(vqwlpListenAttr* attr, vqwlpConnAttr* conn, vqwlpError** err) {
  if (err != nullptr) *err = nullptr;
  if (attr == nullptr || conn == nullptr) return VQWLP_ERR_ARGS;
  std::string host;
  int port = 0;
  const char* why = nullptr;
  if (!wlpw::parse_options(conn->options, &host, &port)) why = "the listen options need type=tcp";
  else if (port < 0 || port > 65535) why = "the listen options name no valid port";
  /* Without a host the listener takes every interface. */
  if (host.empty()) host = "0.0.0.0";
  if (why != nullptr) {
    if (err != nullptr) *err = new (std::nothrow) vqwlpError{VQWLP_ERR_ARGS, std::string(why) + ": " + conn->options};
    return VQWLP_ERR_DETAIL;
  }
  attr->has_conn = true;
  attr->host = host;
  attr->port = port;
  return 0;
}

extern "C" int vqwlpListenAttr_peercb(vqwlpListenAttr* attr, vqwlpPeerCallback cb, void* data) {
  if (attr == nullptr || cb == nullptr) return VQWLP_ERR_ARGS;
  attr->cb = cb;
  attr->data = data;
  return 0;
}

extern "C" int vqwlpListenAttr_thread_pool(vqwlpListenAttr* attr, const int values[5]) {
  if (attr == nullptr || values == nullptr || values[1] < 1) return VQWLP_ERR_ARGS;
  attr->max_threads = values[1];
  return 0;
}

extern "C" int vqwlpListenAttr_frame_limits(vqwlpListenAttr* attr, int seconds, int min_rate) {
  if (attr == nullptr || seconds < 1 || seconds > 86400 || min_rate < 0) return VQWLP_ERR_ARGS;
  attr->frame_ms = seconds * 1000;
  attr->min_rate = min_rate;
  return 0;
}

extern "C" void vqwlpListenAttr_destroy(vqwlpListenAttr* attr) { delete attr; }

/* ---------------------------------------------------------------------- */
/* Connections */

/* The connections of a listener (defined with the listener below). */
static std::vector<vqwlpConn*>* listener_conns(vqwlpListen* l);

namespace {

/* Connections of live listeners; guarded by g_conns_mutex. */
std::mutex g_conns_mutex;

/* Frees the owned context of a connection outside its lock. */
void free_ctx(void* ctx) {
  if (ctx != nullptr) {
    vqwlpAppCtx* head = static_cast<vqwlpAppCtx*>(ctx);
    if (head->free_fn != nullptr) head->free_fn(ctx);
  }
}

}  // namespace

void wlp_conn_ref(vqwlpConn* c) { c->refs.fetch_add(1); }

void wlp_conn_unref(vqwlpConn* c) {
  if (c == nullptr || c->refs.fetch_sub(1) != 1) return;
  if (c->fd >= 0) close(c->fd);
  delete c;
}

bool wlp_conn_send(vqwlpConn* c, const Json::Value& message) {
  std::string text = wlpw::write_json(message);
  std::lock_guard<std::mutex> hold(c->mutex);
  if (c->destroyed || c->handed || c->fd < 0) return false;
  return wlpw::write_frame(c->fd, text);
}

extern "C" void* vqwlpConn_appctxt_get(vqwlpConn* c) {
  if (c == nullptr) return nullptr;
  std::lock_guard<std::mutex> hold(c->mutex);
  return c->appctx;
}

extern "C" int vqwlpConn_appctxt_set(vqwlpConn* c, void* ctx) {
  if (c == nullptr) return VQWLP_ERR_ARGS;
  std::lock_guard<std::mutex> hold(c->mutex);
  c->appctx = ctx;
  return 0;
}

extern "C" int vqwlpConn_expected_real(vqwlpConn* c) { return c != nullptr ? c->format : 0; }

extern "C" int vqwlpConn_keep(vqwlpConn* c) {
  if (c == nullptr) return VQWLP_ERR_ARGS;
  std::lock_guard<std::mutex> hold(c->mutex);
  c->kept = true;
  return 0;
}

/* ---------------------------------------------------------------------- */
/* Calls of this side */

/* An outgoing call: the expected types, and the answer once it came. */
struct wlp_out_call {
  bool unchecked = false;
  std::string types;
  bool done = false;
  int rc = 0;
  int err_code = 0;
  std::string err_text;
  std::vector<wlpw::value> values;
};

struct vqwlpResponse {
  std::vector<wlpw::value> values;
  std::vector<vqwlpValue> view;
  std::vector<std::unique_ptr<vqwlpRowSet>> sets;
  bool failed = false;
  vqwlpError error;
};

struct vqwlpCall {
  vqwlpConn* conn; /* a reference */
  int64_t rid;
  std::shared_ptr<wlp_out_call> state;
};

namespace {

/* Ends every outgoing call of a connection that closed; its mutex held. */
void fail_out_calls(vqwlpConn* c) {
  for (auto& entry : c->out_calls) {
    entry.second->done = true;
    entry.second->rc = VQWLP_ERR_STATE;
  }
  c->out_calls.clear();
  c->answered.notify_all();
}

/* An answer from the peer to one of this side's calls ("reply" or "error"
** with the call's number); false when the message is not one. */
bool take_answer(vqwlpConn* c, const Json::Value& msg) {
  const Json::Value& reply = msg["reply"];
  const Json::Value& error = msg["error"];
  const Json::Value& body = reply.isObject() ? reply : error;
  if (!body.isObject() || !body["rid"].isInt64()) return false;
  auto out = std::make_shared<wlp_out_call>();
  if (reply.isObject()) {
    std::string why;
    if (wlpw::decode_list(reply["values"], &out->values, &why) != status::ok) {
      out->rc = VQWLP_ERR_DETAIL;
      out->err_code = wlpw::E_BAD_MESSAGE;
      out->err_text = "The answer could not be read: " + why;
    }
  } else {
    out->rc = VQWLP_ERR_DETAIL;
    out->err_code = error["code"].isInt() ? error["code"].asInt() : wlpw::E_FAILED;
    out->err_text = error["text"].isString() ? error["text"].asString() : "";
  }
  std::lock_guard<std::mutex> hold(c->mutex);
  auto it = c->out_calls.find(body["rid"].asInt64());
  if (it == c->out_calls.end()) return true; /* cancelled, or not ours: dropped */
  wlp_out_call& call = *it->second;
  call.rc = out->rc;
  call.err_code = out->err_code;
  call.err_text = std::move(out->err_text);
  call.values = std::move(out->values);
  if (call.rc == 0 && !call.unchecked) {
    bool fits = call.types.size() == call.values.size();
    for (size_t i = 0; fits && i < call.values.size(); i++) fits = call.values[i].type == (unsigned char)call.types[i];
    if (!fits) {
      call.rc = VQWLP_ERR_DETAIL;
      call.err_code = wlpw::E_BAD_PARAMETERS;
      call.err_text = "The answer does not match the expected types";
      call.values.clear();
    }
  }
  call.done = true;
  c->out_calls.erase(it);
  c->answered.notify_all();
  return true;
}

/* The response of a finished call; null when none can be made. */
vqwlpResponse* make_response(wlp_out_call* call) {
  auto* r = new (std::nothrow) vqwlpResponse();
  if (r == nullptr) return nullptr;
  if (call->rc == VQWLP_ERR_DETAIL) {
    r->failed = true;
    r->error.code = call->err_code;
    r->error.text = call->err_text;
    return r;
  }
  r->values = std::move(call->values);
  for (const wlpw::value& v : r->values) r->view.push_back(view_of(v, &r->sets));
  return r;
}

}  // namespace

extern "C" int vqwlpConn_call_async(vqwlpConn* c, const char* cls, const char* method, const char* types, int count,
                                    const vqwlpValue* values, vqwlpCall** out) {
  if (out != nullptr) *out = nullptr;
  if (c == nullptr || cls == nullptr || method == nullptr || types == nullptr || out == nullptr || count < 0 ||
      (count > 0 && values == nullptr))
    return VQWLP_ERR_ARGS;
  std::vector<wlpw::value> wire((size_t)count);
  for (int i = 0; i < count; i++)
    if (!value_from(values[i], &wire[(size_t)i])) return VQWLP_ERR_ARGS;
  auto* call = new (std::nothrow) vqwlpCall();
  if (call == nullptr) return VQWLP_ERR_MEMORY;
  call->state = std::make_shared<wlp_out_call>();
  call->state->unchecked = types == VQWLP_UNCHECKED;
  if (!call->state->unchecked) call->state->types = types;
  Json::Value msg(Json::objectValue), body(Json::objectValue);
  body["class"] = cls;
  body["method"] = method;
  body["values"] = wlpw::encode_list(wire);
  std::lock_guard<std::mutex> hold(c->mutex);
  if (c->destroyed || c->lost || c->handed || c->fd < 0) {
    delete call;
    return VQWLP_ERR_STATE;
  }
  call->rid = c->next_out_rid++;
  body["rid"] = (Json::Int64)call->rid;
  msg["call"] = body;
  /* Registered before the frame leaves, so that no answer comes first. */
  c->out_calls[call->rid] = call->state;
  if (!wlpw::write_frame(c->fd, wlpw::write_json(msg))) {
    c->out_calls.erase(call->rid);
    delete call;
    return VQWLP_ERR_SYSTEM;
  }
  wlp_conn_ref(c);
  call->conn = c;
  *out = call;
  return 0;
}

extern "C" int vqwlpConn_call_rendezvous(vqwlpCall* call, int timeout_ms, vqwlpResponse** response) {
  if (response != nullptr) *response = nullptr;
  if (call == nullptr || response == nullptr) return VQWLP_ERR_ARGS;
  vqwlpConn* c = call->conn;
  {
    std::unique_lock<std::mutex> hold(c->mutex);
    auto done = [call] { return call->state->done; };
    if (timeout_ms < 0) c->answered.wait(hold, done);
    else if (!c->answered.wait_for(hold, std::chrono::milliseconds(timeout_ms), done)) return VQWLP_ERR_STILL_RUNNING;
  }
  int rc = call->state->rc;
  if (rc == 0 || rc == VQWLP_ERR_DETAIL) {
    *response = make_response(call->state.get());
    if (*response == nullptr) rc = VQWLP_ERR_MEMORY;
  }
  wlp_conn_unref(c);
  delete call;
  return rc;
}

extern "C" void vqwlpConn_call_cancel(vqwlpCall* call) {
  if (call == nullptr) return;
  {
    std::lock_guard<std::mutex> hold(call->conn->mutex);
    call->conn->out_calls.erase(call->rid);
  }
  wlp_conn_unref(call->conn);
  delete call;
}

extern "C" int vqwlpConn_call(vqwlpConn* c, const char* cls, const char* method, const char* types, int count,
                              const vqwlpValue* values, vqwlpResponse** response) {
  if (response != nullptr) *response = nullptr;
  if (response == nullptr) return VQWLP_ERR_ARGS;
  vqwlpCall* call = nullptr;
  int rc = vqwlpConn_call_async(c, cls, method, types, count, values, &call);
  return rc != 0 ? rc : vqwlpConn_call_rendezvous(call, -1, response);
}

extern "C" int vqwlpResponse_parameters(vqwlpResponse* r, int* count, const vqwlpValue** values) {
  if (r == nullptr || count == nullptr || values == nullptr) return VQWLP_ERR_ARGS;
  *count = (int)r->view.size();
  *values = r->view.data();
  return 0;
}

extern "C" vqwlpError* vqwlpResponse_error(vqwlpResponse* r) { return r != nullptr && r->failed ? &r->error : nullptr; }

extern "C" void vqwlpResponse_destroy(vqwlpResponse* r) { delete r; }

/* Marks the connection destroyed and wakes its thread; the owner's
** reference is dropped by the caller. The owned context is returned. */
static void* conn_close(vqwlpConn* c) {
  std::lock_guard<std::mutex> hold(c->mutex);
  if (c->destroyed) return nullptr;
  c->destroyed = true;
  fail_out_calls(c);
  void* ctx = c->owns_ctx ? c->appctx : nullptr;
  c->appctx = nullptr;
  if (c->fd >= 0 && !c->handed) shutdown(c->fd, SHUT_RDWR);
  return ctx;
}

static void forget_conn(vqwlpConn* c);

extern "C" void vqwlpConn_destroy(vqwlpConn* c) {
  if (c == nullptr) return;
  {
    std::lock_guard<std::mutex> hold(c->mutex);
    if (c->destroyed) return;
  }
  free_ctx(conn_close(c));
  forget_conn(c);
  wlp_conn_unref(c);
}

extern "C" int vqwlpConn_handoff(vqwlpConn* c, int unix_socket) {
  if (c == nullptr || unix_socket < 0) return VQWLP_ERR_ARGS;
  Json::Value note(Json::objectValue);
  {
    std::lock_guard<std::mutex> hold(c->mutex);
    if (c->destroyed || c->handed || c->accepted || c->fd < 0) return VQWLP_ERR_STATE;
    note["service"] = c->service.substr(0, 256);
    note["format"] = c->format;
    if (!wlpw::send_fd(unix_socket, c->fd, wlpw::write_json(note))) return VQWLP_ERR_SYSTEM;
    c->handed = true;
    close(c->fd);
    c->fd = -1;
  }
  vqwlpConn_destroy(c);
  return 0;
}

/* Drops the listener's reference of a connection. */
static void forget_conn(vqwlpConn* c) {
  vqwlpListen* l;
  {
    std::lock_guard<std::mutex> hold(g_conns_mutex);
    l = c->listener;
    if (l == nullptr) return;
    c->listener = nullptr;
    std::vector<vqwlpConn*>* list = listener_conns(l);
    for (auto it = list->begin(); it != list->end(); ++it)
      if (*it == c) {
        list->erase(it);
        break;
      }
  }
  wlp_conn_unref(c);
}

/* ---------------------------------------------------------------------- */
/* Peers */

struct vqwlpPeer {
  vqwlpConn* conn;
  vqwlpChild* child; /* the identified child on a child listener */
};

extern "C" int vqwlpPeer_credentials(vqwlpPeer* p, const char** name, size_t* name_len, const char** secret,
                                     size_t* secret_len) {
  if (p == nullptr) return VQWLP_ERR_ARGS;
  if (name != nullptr) *name = p->conn->name.c_str();
  if (name_len != nullptr) *name_len = p->conn->name.size();
  if (secret != nullptr) *secret = p->conn->secret.c_str();
  if (secret_len != nullptr) *secret_len = p->conn->secret.size();
  return 0;
}

extern "C" int vqwlpPeer_services(vqwlpPeer* p, const char** name, size_t* len) {
  if (p == nullptr) return VQWLP_ERR_ARGS;
  if (name != nullptr) *name = p->conn->service.c_str();
  if (len != nullptr) *len = p->conn->service.size();
  return 0;
}

extern "C" int vqwlpPeer_ok(vqwlpPeer* p) {
  if (p == nullptr) return VQWLP_ERR_ARGS;
  {
    std::lock_guard<std::mutex> hold(p->conn->mutex);
    if (p->conn->destroyed || p->conn->handed || p->conn->accepted) return VQWLP_ERR_STATE;
    p->conn->accepted = true;
  }
  Json::Value msg(Json::objectValue);
  msg["ok"] = true;
  return wlp_conn_send(p->conn, msg) ? 0 : VQWLP_ERR_SYSTEM;
}

extern "C" int vqwlpPeer_error(vqwlpPeer* p, int code, const char* text, size_t length) {
  if (p == nullptr) return VQWLP_ERR_ARGS;
  std::string t = text != nullptr ? std::string(text, length) : std::string();
  return wlp_conn_send(p->conn, wlpw::error_message(code, t)) ? 0 : VQWLP_ERR_SYSTEM;
}

extern "C" void* vqwlpPeer_appctxt_get(vqwlpPeer* p) {
  if (p == nullptr) return nullptr;
  if (p->child != nullptr) {
    std::lock_guard<std::mutex> hold(p->child->mutex);
    return p->child->appctx;
  }
  return vqwlpConn_appctxt_get(p->conn);
}

extern "C" int vqwlpPeer_appctxt_set(vqwlpPeer* p, void* ctx) {
  if (p == nullptr) return VQWLP_ERR_ARGS;
  return vqwlpConn_appctxt_set(p->conn, ctx);
}

extern "C" vqwlpConn* vqwlpPeer_connection(vqwlpPeer* p) { return p != nullptr ? p->conn : nullptr; }

extern "C" int vqwlpPeer_single_threaded(vqwlpPeer* p) { return p != nullptr ? 0 : VQWLP_ERR_ARGS; }

/* ---------------------------------------------------------------------- */
/* Listeners */

/* A peer as the listener's loop holds it: the bytes read and not yet
** served, and its time limits. Its connection holds one reference for it
** (the serving one). Owned by the loop while it waits, by one worker while
** its frames are served. */
struct wlp_peer_slot {
  vqwlpConn* c = nullptr;
  int fd = -1;
  vqwlpPeer peer{nullptr, nullptr};
  std::string buf;             /* bytes read, not yet served */
  bool hello_done = false;     /* the first frame was served */
  bool ended = false;          /* the input ended, or a limit was hit */
  bool waiting = false;        /* in the loop's list */
  std::list<wlp_peer_slot*>::iterator where;
  bool begun = false;          /* a byte of the next frame has come */
  long long deadline = 0;      /* ms: the frame begun must be whole by then (0: none) */
  long long window_ms = 0;     /* the frame's rate window (0: none) */
  size_t window_bytes = 0;
};

struct vqwlp_worker {
  std::thread thread;
  std::atomic<bool> done{false};
};

struct vqwlpListen {
  wl_instance* inst = nullptr;
  int fd = -1;
  bool child = false;
  std::string options;
  std::string address;
  int port = 0;
  vqwlpPeerCallback cb = nullptr;
  void* data = nullptr;
  int max_threads = 256;
  int frame_ms = VQWLP_DEFAULT_FRAME_SECONDS * 1000; /* a frame begun must be whole within it */
  int min_rate = VQWLP_DEFAULT_MIN_RATE;             /* bytes a second a frame must keep coming at (0: none) */
  std::atomic<bool> stopping{false};
  int set = -1;                     /* the loop's event set */
  int wake = -1;                    /* the loop's wake-up */
  std::thread loop_thread;
  std::list<wlp_peer_slot*> waiting; /* the loop's alone */
  std::mutex mutex;                 /* ready, back, workers, idle */
  std::condition_variable work;
  std::deque<wlp_peer_slot*> ready; /* peers with frames to serve */
  std::vector<wlp_peer_slot*> back; /* peers given back to the loop */
  std::list<std::unique_ptr<vqwlp_worker>> workers;
  int alive = 0;                    /* workers running */
  int idle = 0;                     /* of those, waiting for a peer */
  std::vector<vqwlpConn*> conns;    /* with a reference each; guarded by g_conns_mutex */
};

static std::vector<vqwlpConn*>* listener_conns(vqwlpListen* l) { return &l->conns; }

namespace {

constexpr int k_first_frame_ms = 30000;     /* a peer's first frame must come by then */
constexpr long long k_rate_window_ms = 5000;
constexpr int k_tick_ms = 100;
constexpr int k_worker_idle_ms = 10000;     /* an idle worker ends after it */
char g_listen_tag, g_wake_tag;              /* event data of the listening socket and the wake-up */

long long clock_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

/* Answers a frame that broke the format or a limit and says whether the
** connection goes on. */
bool answer_status(vqwlpConn* c, status st, const std::string& why, int64_t rid = -1) {
  if (st == status::too_large) wlp_conn_send(c, wlpw::error_message(wlpw::E_FAILED, "Request too large", rid));
  else if (st == status::bad) wlp_conn_send(c, wlpw::error_message(wlpw::E_BAD_MESSAGE, why, rid));
  return st == status::ok;
}

/* A text member of an object, or false when it is there but not a text. */
bool text_member(const Json::Value& obj, const char* key, std::string* out) {
  const Json::Value& v = obj[key];
  if (v.isNull()) {
    out->clear();
    return true;
  }
  if (!v.isString()) return false;
  *out = v.asString();
  return true;
}

/* One call of a peer; false when the connection is to close. */
bool serve_call(vqwlpListen* l, vqwlpConn* c, const Json::Value& msg) {
  const Json::Value& call = msg["call"];
  std::string cls, method;
  int64_t rid = -1;
  if (call.isObject() && (call["rid"].isUInt() || call["rid"].isNull())) rid = call["rid"].isUInt() ? call["rid"].asUInt() : 0;
  if (!call.isObject() || rid < 0 || !call["class"].isString() || !call["method"].isString())
    return answer_status(c, status::bad, "a call needs a class, a method and a request number", rid);
  cls = call["class"].asString();
  method = call["method"].asString();
  std::vector<wlpw::value> values;
  std::string why;
  status st = wlpw::decode_list(call["values"], &values, &why);
  if (st != status::ok) return answer_status(c, st, why, rid);

  wlp_class_entry entry{nullptr, nullptr};
  {
    std::lock_guard<std::mutex> hold(l->inst->mutex);
    auto it = l->inst->classes.find(cls);
    if (it != l->inst->classes.end()) entry = it->second;
  }
  if (entry.cls == nullptr) {
    wlp_conn_send(c, wlpw::error_message(wlpw::E_UNKNOWN_CLASS, "Class '" + cls + "' unknown.", rid));
    return true;
  }
  const vqwlpMethod* m = nullptr;
  for (int i = 0; i < entry.cls->method_count; i++)
    if (std::string(entry.cls->methods[i].name, entry.cls->methods[i].name_len) == method) m = &entry.cls->methods[i];
  if (m == nullptr) {
    wlp_conn_send(c, wlpw::error_message(wlpw::E_UNKNOWN_CLASS,
                                         "Method '" + method + "' unknown in class '" + cls + "'.", rid));
    return true;
  }
  std::string sig = m->signature != nullptr ? m->signature : "";
  bool fits = sig.size() == values.size();
  for (size_t i = 0; fits && i < values.size(); i++) fits = values[i].type == (unsigned char)sig[i];
  if (!fits) {
    wlp_conn_send(c, wlpw::error_message(wlpw::E_BAD_PARAMETERS,
                                         "The parameters do not match the method " + cls + "." + method, rid));
    return true;
  }
  auto* req = new (std::nothrow) vqwlpRequest();
  if (req == nullptr) {
    wlp_conn_send(c, wlpw::error_message(wlpw::E_NO_MEMORY, "Out of memory", rid));
    return true;
  }
  wlp_conn_ref(c);
  req->conn = c;
  req->appctx = vqwlpConn_appctxt_get(c);
  req->peer_rid = rid;
  /* Numbers of peers repeat across connections; the server's request ids
  ** (which job ids contain) must not. */
  req->rid = l->inst->next_request.fetch_add(1);
  req->values = std::move(values);
  for (const wlpw::value& v : req->values) req->view.push_back(view_of(v, &req->sets));
  m->handler(entry.data, req);
  return true;
}

/* The first frame's text: credentials and service, or a child's identity. */
bool read_hello(vqwlpListen* l, vqwlpConn* c, vqwlpPeer* peer, const std::string& text) {
  std::string why;
  Json::Value msg;
  status st = wlpw::parse_object(text.data(), text.size(), &msg, &why);
  if (st != status::ok) return answer_status(c, st, why);
  if (l->child) {
    const Json::Value& h = msg["child"];
    std::string pid;
    if (!h.isObject() || !text_member(h, "id", &c->name) || !text_member(h, "pid", &pid) ||
        !text_member(h, "secret", &c->secret))
      return answer_status(c, status::bad, "the first message of a child names its id, process id and secret");
    std::string secret = c->secret;
    c->secret = pid; /* the child's credentials are its id and its process id */
    peer->child = wlp_child_identify(l->inst, c->name, pid, secret, c);
    return true;
  }
  const Json::Value& h = msg["hello"];
  if (!h.isObject() || !text_member(h, "name", &c->name) || !text_member(h, "secret", &c->secret) ||
      !text_member(h, "service", &c->service) || !(h["format"].isInt() || h["format"].isNull()))
    return answer_status(c, status::bad, "the first message names the user, secret and service");
  c->format = h["format"].isInt() ? h["format"].asInt() : 0;
  return true;
}

/* The peer's input ended (or broke a limit, or the listener stops): its
** outgoing calls fail, a kept connection loses its context once, and any
** other closes (a child's stays until the child's exit is handled). A peer
** that never got through its first frame just closes. */
void serve_end(wlp_peer_slot* p) {
  vqwlpConn* c = p->c;
  if (!p->hello_done) {
    vqwlpConn_destroy(c);
    return;
  }
  void* lost_ctx = nullptr;
  bool kept;
  {
    std::lock_guard<std::mutex> hold(c->mutex);
    c->lost = true;
    fail_out_calls(c);
    kept = c->kept;
    if (kept && !c->destroyed) {
      /* Called once: the context is forgotten before its call. */
      lost_ctx = c->appctx;
      c->appctx = nullptr;
      if (c->fd >= 0 && !c->handed) shutdown(c->fd, SHUT_RDWR);
    }
  }
  if (kept) {
    free_ctx(lost_ctx);
    return;
  }
  if (p->peer.child == nullptr) vqwlpConn_destroy(c);
  else {
    std::lock_guard<std::mutex> hold(c->mutex);
    if (c->fd >= 0 && !c->destroyed) shutdown(c->fd, SHUT_RDWR);
  }
}

/* What serving the peer's frames left: more to wait for, or its end. */
enum class served { wait_more, over };

/* The first frame: its hello, and the peer callback. */
served serve_hello(vqwlpListen* l, wlp_peer_slot* p, const std::string& text) {
  vqwlpConn* c = p->c;
  if (!read_hello(l, c, &p->peer, text)) {
    vqwlpConn_destroy(c);
    return served::over;
  }
  int rc;
  {
    /* An identified child's exit is reported only once this returns. */
    struct contact_scope {
      vqwlpChild* child;
      ~contact_scope() {
        if (child != nullptr) wlp_child_contact_done(child);
      }
    } scope{p->peer.child};
    rc = l->cb(l->data, &p->peer);
  }
  bool serve;
  {
    std::lock_guard<std::mutex> hold(c->mutex);
    serve = c->accepted && !c->destroyed && !c->handed;
    if (!c->accepted && !c->destroyed && !c->handed && rc == 0) return served::over; /* waits for its hand-off */
  }
  if (!serve) {
    if (p->peer.child == nullptr) vqwlpConn_destroy(c);
    return served::over;
  }
  p->hello_done = true;
  return served::wait_more;
}

/* Serves the whole frames the peer's bytes hold, in order; at the end of
** its input, its end. */
served serve_frames(vqwlpListen* l, wlp_peer_slot* p) {
  /* the frames served are dropped from the buffer at once when the peer
  ** waits again (a slot whose serving is over goes with its buffer) */
  size_t served_bytes = 0;
  for (;;) {
    std::string text, why;
    size_t used = 0;
    status st = wlpw::split_frame(p->buf.data() + served_bytes, p->buf.size() - served_bytes, &text, &used);
    if (st == status::closed) {
      if (!p->ended) {
        p->buf.erase(0, served_bytes);
        return served::wait_more;
      }
      serve_end(p);
      return served::over;
    }
    if (st != status::ok) {
      /* a zero or oversized length: the rest is not read */
      answer_status(p->c, st, why);
      serve_end(p);
      return served::over;
    }
    served_bytes += used;
    if (!p->hello_done) {
      if (serve_hello(l, p, text) == served::over) return served::over;
      continue;
    }
    Json::Value msg;
    st = wlpw::parse_object(text.data(), text.size(), &msg, &why);
    if (st != status::ok) {
      answer_status(p->c, st, why);
      serve_end(p);
      return served::over;
    }
    if (take_answer(p->c, msg)) continue;
    if (!serve_call(l, p->c, msg)) {
      serve_end(p);
      return served::over;
    }
  }
}

/* A peer whose serving is over leaves the loop's set (unless its socket
** went to another process or closed) and gives back its reference. */
void drop_slot(vqwlpListen* l, wlp_peer_slot* p) {
  {
    std::lock_guard<std::mutex> hold(p->c->mutex);
    if (!p->c->handed && p->c->fd == p->fd) epoll_ctl(l->set, EPOLL_CTL_DEL, p->fd, nullptr);
  }
  wlp_conn_unref(p->c);
  delete p;
}

void wake_loop(vqwlpListen* l) {
  uint64_t one = 1;
  ssize_t rc = write(l->wake, &one, sizeof one);
  (void)rc;
}

/* Joins the workers that have ended; the listener's mutex held. */
void join_done(vqwlpListen* l) {
  for (auto it = l->workers.begin(); it != l->workers.end();) {
    if ((*it)->done.load()) {
      (*it)->thread.join();
      it = l->workers.erase(it);
    } else {
      ++it;
    }
  }
}

/* A worker: serves the peers that have whole frames, one at a time each,
** and gives each back to the loop to wait for its next frame. */
void worker_run(vqwlpListen* l, vqwlp_worker* self) {
  std::unique_lock<std::mutex> hold(l->mutex);
  for (;;) {
    l->idle++;
    bool got = l->work.wait_for(hold, std::chrono::milliseconds(k_worker_idle_ms),
                                [l] { return !l->ready.empty() || l->stopping.load(); });
    l->idle--;
    if (l->stopping.load() || !got) break;
    wlp_peer_slot* p = l->ready.front();
    l->ready.pop_front();
    hold.unlock();
    served s;
    try {
      s = serve_frames(l, p);
    } catch (const std::exception&) {
      /* Out of memory on a peer's message: the peer goes, the server stays. */
      vqwlpConn_destroy(p->c);
      s = served::over;
    }
    hold.lock();
    if (s == served::over) {
      hold.unlock();
      drop_slot(l, p);
      hold.lock();
    } else {
      l->back.push_back(p);
      wake_loop(l);
    }
  }
  l->alive--;
  self->done.store(true);
}

/* The peer has frames to serve (or its end): a worker takes it, a new one
** when none waits and the maximum allows. */
void dispatch(vqwlpListen* l, wlp_peer_slot* p) {
  if (p->waiting) {
    l->waiting.erase(p->where);
    p->waiting = false;
  }
  std::lock_guard<std::mutex> hold(l->mutex);
  l->ready.push_back(p);
  if (l->ready.size() <= (size_t)l->idle) {
    l->work.notify_one();
    return;
  }
  join_done(l);
  if (l->alive >= l->max_threads) return; /* it waits for the next worker free */
  auto w = std::make_unique<vqwlp_worker>();
  vqwlp_worker* wp = w.get();
  try {
    w->thread = std::thread(worker_run, l, wp);
  } catch (const std::system_error&) {
    return; /* a worker that is running takes it */
  }
  l->alive++;
  l->workers.push_back(std::move(w));
}

void wait_in_loop(vqwlpListen* l, wlp_peer_slot* p) {
  if (!p->waiting) {
    p->where = l->waiting.insert(l->waiting.end(), p);
    p->waiting = true;
  }
}

/* Whether the peer's bytes hold a whole frame, or a length that ends it
** (either is its worker's to serve). */
bool frame_whole(const wlp_peer_slot* p) {
  size_t used = 0;
  return wlpw::split_frame(p->buf.data(), p->buf.size(), nullptr, &used) != status::closed;
}

/* Asks for the peer's next bytes; a peer that cannot wait ends. */
void arm(vqwlpListen* l, wlp_peer_slot* p) {
  struct epoll_event ev;
  memset(&ev, 0, sizeof ev);
  ev.events = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;
  ev.data.ptr = p;
  if (epoll_ctl(l->set, EPOLL_CTL_MOD, p->fd, &ev) != 0 && epoll_ctl(l->set, EPOLL_CTL_ADD, p->fd, &ev) != 0) {
    p->ended = true;
    dispatch(l, p);
  }
}

/* The time limits of the peer's bytes: a frame begun runs against the
** frame's time and the least rate from its first byte; between frames a
** peer may wait, but for its first frame, which must also come within its
** time from the accept. */
void frame_limits(vqwlpListen* l, wlp_peer_slot* p, long long now) {
  if (p->buf.empty() || p->begun) return;
  p->begun = true;
  long long end = now + l->frame_ms;
  if (p->deadline == 0 || end < p->deadline) p->deadline = end;
  p->window_ms = l->min_rate > 0 ? now : 0;
  p->window_bytes = p->buf.size();
}

/* Reads what the peer sent as far as it goes without waiting; a whole
** frame, a length that is no frame's, or the end goes to a worker. */
void read_peer(vqwlpListen* l, wlp_peer_slot* p) {
  char chunk[65536];
  for (;;) {
    ssize_t n = recv(p->fd, chunk, sizeof chunk, MSG_DONTWAIT);
    if (n > 0) {
      p->buf.append(chunk, (size_t)n);
      long long now = clock_ms();
      if (p->window_ms != 0) p->window_bytes += (size_t)n;
      if (frame_whole(p)) {
        dispatch(l, p);
        return;
      }
      frame_limits(l, p, now);
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
      arm(l, p);
      return;
    }
    p->ended = true;
    dispatch(l, p);
    return;
  }
}

/* A peer given back by its worker waits for its next frame, or has one. */
void resume(vqwlpListen* l, wlp_peer_slot* p) {
  wait_in_loop(l, p);
  p->deadline = p->window_ms = 0;
  p->begun = false;
  if (frame_whole(p)) {
    dispatch(l, p);
    return;
  }
  frame_limits(l, p, clock_ms());
  arm(l, p);
}

/* A peer past its frame's time limit or short of the least rate ends. */
void judge(vqwlpListen* l, long long now) {
  for (auto it = l->waiting.begin(); it != l->waiting.end();) {
    wlp_peer_slot* p = *it++;
    bool over = p->deadline != 0 && now >= p->deadline;
    if (!over && p->window_ms != 0 && now - p->window_ms >= k_rate_window_ms) {
      size_t need = (size_t)((long long)l->min_rate * (now - p->window_ms) / 1000);
      if (p->window_bytes < need) {
        over = true;
      } else {
        p->window_ms = now;
        p->window_bytes = 0;
      }
    }
    if (over) {
      /* it waits for bytes: no event may find it while a worker ends it */
      epoll_ctl(l->set, EPOLL_CTL_DEL, p->fd, nullptr);
      p->ended = true;
      dispatch(l, p);
    }
  }
}

void accept_peers(vqwlpListen* l) {
  for (;;) {
    int fd = accept4(l->fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      /* out of descriptors: the next turn tries again, without spinning */
      if (errno == EMFILE || errno == ENFILE) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      return;
    }
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    auto* c = new (std::nothrow) vqwlpConn();
    auto* p = new (std::nothrow) wlp_peer_slot();
    if (c == nullptr || p == nullptr) {
      delete c;
      delete p;
      close(fd);
      continue;
    }
    c->inst = l->inst;
    c->fd = fd;
    c->owns_ctx = !l->child;
    c->refs.store(3); /* owner, serving, listener list */
    {
      std::lock_guard<std::mutex> hold(g_conns_mutex);
      c->listener = l;
      l->conns.push_back(c);
    }
    p->c = c;
    p->fd = fd;
    p->peer.conn = c;
    p->deadline = clock_ms() + k_first_frame_ms;
    wait_in_loop(l, p);
    struct epoll_event ev;
    memset(&ev, 0, sizeof ev);
    ev.events = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;
    ev.data.ptr = p;
    if (epoll_ctl(l->set, EPOLL_CTL_ADD, fd, &ev) != 0) {
      p->ended = true;
      dispatch(l, p);
    }
  }
}

/* The listener's loop: accepts peers and reads their frames without
** holding a worker until a frame is whole. */
void loop_run(vqwlpListen* l) {
  long long next_tick = clock_ms() + k_tick_ms;
  struct epoll_event got[64];
  while (!l->stopping.load()) {
    int n = epoll_wait(l->set, got, 64, k_tick_ms);
    for (int i = 0; i < n; i++) {
      void* tag = got[i].data.ptr;
      if (tag == &g_listen_tag) {
        accept_peers(l);
      } else if (tag == &g_wake_tag) {
        uint64_t count;
        ssize_t rc = read(l->wake, &count, sizeof count);
        (void)rc;
        std::vector<wlp_peer_slot*> back;
        {
          std::lock_guard<std::mutex> hold(l->mutex);
          back.swap(l->back);
          join_done(l);
        }
        for (wlp_peer_slot* p : back) resume(l, p);
      } else {
        read_peer(l, static_cast<wlp_peer_slot*>(tag));
      }
    }
    long long now = clock_ms();
    if (now >= next_tick) {
      judge(l, now);
      next_tick = now + k_tick_ms;
    }
  }
}

/* Serves a peer's end on the listener's own thread, as the listener goes. */
void finish_slot(vqwlpListen* l, wlp_peer_slot* p) {
  p->ended = true;
  serve_end(p);
  drop_slot(l, p);
}

}  // namespace

extern "C" int vqwlpListen_create(wl_instance* inst, vqwlpListenAttr* attr, int child_listener, vqwlpListen** out) {
  if (out == nullptr) return VQWLP_ERR_ARGS;
  *out = nullptr;
  if (inst == nullptr || attr == nullptr || !attr->has_conn || attr->cb == nullptr) return VQWLP_ERR_ARGS;
  struct addrinfo hints;
  memset(&hints, 0, sizeof hints);
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE;
  struct addrinfo* res = nullptr;
  std::string service = std::to_string(attr->port);
  if (getaddrinfo(attr->host.c_str(), service.c_str(), &hints, &res) != 0 || res == nullptr)
    return VQWLP_ERR_SYSTEM;
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  int one = 1;
  if (fd >= 0) setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  bool ok = fd >= 0 && bind(fd, res->ai_addr, res->ai_addrlen) == 0 && listen(fd, 128) == 0;
  freeaddrinfo(res);
  struct sockaddr_in bound;
  socklen_t len = sizeof bound;
  if (ok) ok = getsockname(fd, (struct sockaddr*)&bound, &len) == 0;
  int set = ok ? epoll_create1(EPOLL_CLOEXEC) : -1;
  int wake = set >= 0 ? eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK) : -1;
  if (wake >= 0) {
    struct epoll_event ev;
    memset(&ev, 0, sizeof ev);
    ev.events = EPOLLIN;
    ev.data.ptr = &g_listen_tag;
    ok = epoll_ctl(set, EPOLL_CTL_ADD, fd, &ev) == 0;
    ev.data.ptr = &g_wake_tag;
    ok = ok && epoll_ctl(set, EPOLL_CTL_ADD, wake, &ev) == 0;
  }
  auto* l = ok && wake >= 0 ? new (std::nothrow) vqwlpListen() : nullptr;
  if (l == nullptr) {
    if (fd >= 0) close(fd);
    if (set >= 0) close(set);
    if (wake >= 0) close(wake);
    return ok && wake >= 0 ? VQWLP_ERR_MEMORY : VQWLP_ERR_SYSTEM;
  }
  l->inst = inst;
  l->fd = fd;
  l->set = set;
  l->wake = wake;
  l->child = child_listener != 0;
  l->cb = attr->cb;
  l->data = attr->data;
  l->max_threads = attr->max_threads;
  l->frame_ms = attr->frame_ms;
  l->min_rate = attr->min_rate;
  l->port = ntohs(bound.sin_port);
  char text[INET_ADDRSTRLEN] = "";
  inet_ntop(AF_INET, &bound.sin_addr, text, sizeof text);
  l->address = text;
  l->options = "type=tcp;host=" + attr->host + ";port=" + std::to_string(l->port);
  l->loop_thread = std::thread(loop_run, l);
  *out = l;
  return 0;
}

extern "C" const char* vqwlpListen_CTLOptions(vqwlpListen* l) { return l != nullptr ? l->options.c_str() : ""; }

extern "C" const char* vqwlpListen_address(vqwlpListen* l) { return l != nullptr ? l->address.c_str() : ""; }

extern "C" int vqwlpListen_port(vqwlpListen* l) { return l != nullptr ? l->port : 0; }

extern "C" void vqwlpListen_destroy(vqwlpListen* l) {
  if (l == nullptr) return;
  l->stopping.store(true);
  wake_loop(l);
  l->loop_thread.join();
  close(l->fd);
  /* Every connection closes; a child's stays for its exit handling. */
  std::vector<vqwlpConn*> conns;
  {
    std::lock_guard<std::mutex> hold(g_conns_mutex);
    conns.swap(l->conns);
    for (vqwlpConn* c : conns) c->listener = nullptr;
  }
  for (vqwlpConn* c : conns) {
    bool stays;
    {
      /* A kept connection stays its owner's to destroy. */
      std::lock_guard<std::mutex> hold(c->mutex);
      stays = c->child != nullptr || c->kept;
      if (stays && c->fd >= 0 && !c->destroyed && !c->handed) shutdown(c->fd, SHUT_RDWR);
    }
    if (!stays) vqwlpConn_destroy(c);
  }
  /* The peers no worker serves end here first (their outgoing calls fail,
  ** which a worker may wait for); the workers finish theirs, and those end
  ** too. No worker takes a peer once stopping is set. */
  std::vector<wlp_peer_slot*> left(l->waiting.begin(), l->waiting.end());
  l->waiting.clear();
  {
    std::lock_guard<std::mutex> hold(l->mutex);
    l->work.notify_all();
    left.insert(left.end(), l->ready.begin(), l->ready.end());
    left.insert(left.end(), l->back.begin(), l->back.end());
    l->ready.clear();
    l->back.clear();
  }
  for (wlp_peer_slot* p : left) finish_slot(l, p);
  std::list<std::unique_ptr<vqwlp_worker>> workers;
  {
    std::lock_guard<std::mutex> hold(l->mutex);
    workers.swap(l->workers);
  }
  for (auto& w : workers) w->thread.join();
  left.assign(l->back.begin(), l->back.end());
  l->back.clear();
  for (wlp_peer_slot* p : left) finish_slot(l, p);
  for (vqwlpConn* c : conns) wlp_conn_unref(c);
  close(l->set);
  close(l->wake);
  delete l;
}
