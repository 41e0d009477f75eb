/*
** The wire-protocol client library (wlpclient.h): frames out, answers in.
*/
#include "wlpclient.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace wlpc {

namespace {

// Stands for a failed write, an unreadable frame and an answer of no known shape as well as for a
// closed socket. timed_out stays false; read_answer sets it on its own copy.
answer closed_answer() {
  answer a;
  a.code = -1;
  a.text = "the connection closed";
  return a;
}

}  // namespace

value text(const std::string& t) {
  value v;
  v.type = wlpw::T_TEXT;
  v.present = true;
  v.text = t;
  return v;
}

value bytes(const std::string& b) {
  value v = text(b);
  v.type = wlpw::T_BYTES;
  return v;
}

value boolean(bool b) {
  value v;
  v.type = wlpw::T_BOOL;
  v.present = true;
  v.num = b ? 1 : 0;
  return v;
}

namespace {

// The whole-number types share the 64-bit num, so int32(-7) holds -7 there and only type tells the
// width.
value present_value(int type, int64_t n) {
  value v;
  v.type = type;
  v.present = true;
  v.num = n;
  return v;
}

}  // namespace

value int32(int32_t n) { return present_value(wlpw::T_INT32, n); }
value int64(int64_t n) { return present_value(wlpw::T_INT64, n); }
value objtype(int32_t n) { return present_value(wlpw::T_OBJTYPE, n); }
value int16(int16_t n) { return present_value(wlpw::T_INT16, n); }

value real(double d) {
  value v = present_value(wlpw::T_DOUBLE, 0);
  v.real = d;
  return v;
}

value rows(const rowset& rs) {
  value v;
  v.type = wlpw::T_ROWSET;
  v.present = true;
  // The row set is copied once, so the caller may change its own afterwards; copies of this value
  // then share the one behind the pointer.
  v.rows = std::make_shared<rowset>(rs);
  return v;
}

value absent(int type) {
  value v;
  v.type = type;
  return v;
}

rowset text_rows(size_t columns, const std::vector<std::vector<std::string>>& rows) {
  rowset rs;
  rs.columns.assign(columns, wlpw::T_TEXT);
  for (const auto& row : rows) {
    std::vector<value> cells;
    // A row shorter than columns is filled up with absent cells and a longer one is cut: with 2
    // columns, {"b"} becomes "b" and an absent text.
    for (size_t i = 0; i < columns; i++) cells.push_back(i < row.size() ? text(row[i]) : absent(wlpw::T_TEXT));
    rs.rows.push_back(cells);
  }
  return rs;
}

client::~client() { close(); }

bool client::connect(const std::string& host, int port, int timeout_ms, bool* timed_out) {
  // Drops an earlier connection first; otherwise its descriptor would be lost when fd_ is
  // overwritten.
  close();
  fd_ = wlpw::tcp_connect(host, port, timeout_ms, timed_out);
  return fd_ >= 0;
}

answer client::hello(const std::string& name, const std::string& secret, const std::string& service,
                     int format) {
  Json::Value msg(Json::objectValue), h(Json::objectValue);
  h["name"] = name;
  h["secret"] = secret;
  h["service"] = service;
  h["format"] = format;
  msg["hello"] = h;
  if (fd_ < 0 || !wlpw::write_frame(fd_, wlpw::write_json(msg))) return closed_answer();
  return read_answer(answer_timeout_ms_);
}

answer client::child_hello(const std::string& id, const std::string& pid, const std::string& secret) {
  Json::Value msg(Json::objectValue), h(Json::objectValue);
  h["id"] = id;
  h["pid"] = pid;
  h["secret"] = secret;
  msg["child"] = h;
  if (fd_ < 0 || !wlpw::write_frame(fd_, wlpw::write_json(msg))) return closed_answer();
  // Waits for read_answer's default of 30 seconds; set_answer_timeout has no effect here, unlike
  // in hello and call.
  return read_answer();
}

answer client::call(const std::string& cls, const std::string& method, const std::vector<value>& values) {
  Json::Value msg(Json::objectValue), c(Json::objectValue);
  c["class"] = cls;
  c["method"] = method;
  c["rid"] = next_rid_++;
  c["values"] = wlpw::encode_list(values);
  msg["call"] = c;
  if (fd_ < 0 || !wlpw::write_frame(fd_, wlpw::write_json(msg))) return closed_answer();
  // The next frame is taken as the answer without comparing its rid, so a connection carries one
  // call at a time.
  return read_answer(answer_timeout_ms_);
}

bool client::send_raw(const std::string& bytes) {
  if (fd_ < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    // send may take only part of the bytes, so the loop goes on from done. MSG_NOSIGNAL turns a
    // closed peer into an error return instead of a SIGPIPE that would end the process.
    ssize_t n = send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += (size_t)n;
  }
  return true;
}

answer client::read_answer(int timeout_ms) {
  std::string text, why;
  if (fd_ >= 0 && timeout_ms >= 0) {
    struct pollfd p = {fd_, POLLIN, 0};
    // Only a result of 0 means that nothing came in time; when poll itself fails, read_frame below
    // decides. A negative time-out skips the poll.
    if (poll(&p, 1, timeout_ms) == 0) {
      answer a = closed_answer();
      a.text = "no answer came in time";
      a.timed_out = true;
      return a;
    }
  }
  if (fd_ < 0 || wlpw::read_frame(fd_, &text, timeout_ms) != wlpw::status::ok) return closed_answer();
  Json::Value msg;
  if (wlpw::parse_object(text.data(), text.size(), &msg, &why) != wlpw::status::ok) return closed_answer();
  answer a;
  // A lookup of a missing member yields a null value, so the type tests below also cover absence.
  // An error is looked for first, then the bare ok of a greeting, then a reply with values.
  const Json::Value& error = msg["error"];
  if (error.isObject()) {
    a.code = error["code"].isInt() ? error["code"].asInt() : -1;
    a.text = error["text"].isString() ? error["text"].asString() : "";
    return a;
  }
  if (msg["ok"].isBool()) {
    a.ok = true;
    return a;
  }
  const Json::Value& reply = msg["reply"];
  if (reply.isObject() && wlpw::decode_list(reply["values"], &a.values, &why) == wlpw::status::ok) {
    a.ok = true;
    return a;
  }
  return closed_answer();
}

bool client::closed_by_peer(int timeout_ms) {
  if (fd_ < 0) return true;
  struct pollfd p = {fd_, POLLIN, 0};
  if (poll(&p, 1, timeout_ms) <= 0) return false;
  char c;
  // MSG_PEEK leaves the byte for the next read. Data waiting means still open; 0 is an orderly
  // close, and a receive error counts as closed too.
  return recv(fd_, &c, 1, MSG_PEEK) <= 0;
}

void client::close() {
  if (fd_ >= 0) ::close(fd_);
  // Resetting to -1 makes a second close harmless, as when the destructor runs after an explicit
  // one.
  fd_ = -1;
}

namespace {

/* Reads one call on fd and answers it with h; false when the connection
** is to close. */
bool serve_frame(int fd, const handler& h, int timeout_ms) {
  std::string text, why;
  wlpw::status st = wlpw::read_frame(fd, &text, timeout_ms);
  Json::Value msg;
  if (st == wlpw::status::ok) st = wlpw::parse_object(text.data(), text.size(), &msg, &why);
  // Only an oversized frame is told why; after a malformed one or a closed stream the connection
  // ends without a word. The write's result does not matter, since false follows in either case.
  if (st == wlpw::status::too_large) wlpw::write_frame(fd, wlpw::write_json(wlpw::error_message(2, "Request too large")));
  if (st != wlpw::status::ok) return false;
  const Json::Value& call = msg["call"];
  // A missing or non-integer rid becomes 0. It is read before the handler runs, so that the error
  // answers below can carry it as well.
  int64_t rid = call.isObject() && call["rid"].isInt64() ? call["rid"].asInt64() : 0;
  std::vector<value> values;
  if (!call.isObject() || !call["class"].isString() || !call["method"].isString() ||
      wlpw::decode_list(call["values"], &values, &why) != wlpw::status::ok) {
    wlpw::write_frame(fd, wlpw::write_json(wlpw::error_message(5, "a call needs a class, a method and values", rid)));
    return false;
  }
  answer a = h(call["class"].asString(), call["method"].asString(), values);
  Json::Value out(Json::objectValue);
  if (a.ok) {
    Json::Value reply(Json::objectValue);
    reply["rid"] = (Json::Int64)rid;
    reply["values"] = wlpw::encode_list(a.values);
    out["reply"] = reply;
  } else {
    out = wlpw::error_message(a.code, a.text, rid);
  }
  // An error from the handler is an ordinary answer and keeps the connection; only a failed write
  // ends it here.
  return wlpw::write_frame(fd, wlpw::write_json(out));
}

}  // namespace

bool client::serve_one(const handler& h, int timeout_ms) { return fd_ >= 0 && serve_frame(fd_, h, timeout_ms); }

void serve_peer(int fd, const handler& h) {
  Json::Value ok(Json::objectValue);
  ok["ok"] = true;
  // If the ok cannot be sent, no call is read. The time-out of -1 lets an idle peer wait without
  // limit between calls.
  if (wlpw::write_frame(fd, wlpw::write_json(ok)))
    while (serve_frame(fd, h, -1)) {
    }
  ::close(fd);
}

}  // namespace wlpc
