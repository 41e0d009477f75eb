/*
** The wire format: frames, typed values, row sets, descriptor passing and
** the TCP helpers of the wire-protocol stand-in (see wlp_wire.h). Tested by
** platform/wirelaunch/wlp_wire_test.cc and fuzz/fuzz_wlp_frame.cc.
*/
#include "wlp_wire.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <memory>
#include <sstream>

namespace wlpw {

namespace {

// A character's position is its 6-bit value, which b64_index computes back by ranges, so the two
// must change together.
const char k_b64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The padding sign '=' gives -1 like any foreign character, so base64_decode has to count padding
// before it judges these results.
int b64_index(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

/* Waits until fd is readable, at most timeout_ms (-1: no limit). */
bool wait_readable(int fd, int timeout_ms) {
  struct pollfd p = {fd, POLLIN, 0};
  for (;;) {
    int rc = poll(&p, 1, timeout_ms);
    // A hang-up or socket error also makes poll return above zero; the recv that follows then
    // reports it.
    if (rc > 0) return true;
    if (rc == 0) return false;
    if (errno != EINTR) return false;
  }
}

/* Reads exactly size bytes; false at the end, on an error or a time-out. */
bool read_all(int fd, char* data, size_t size, int timeout_ms) {
  size_t done = 0;
  while (done < size) {
    if (!wait_readable(fd, timeout_ms)) return false;
    ssize_t n = recv(fd, data + done, size - done, 0);
    if (n < 0 && errno == EINTR) continue;
    // Zero is the peer's orderly end. Bytes already taken are not put back, so a caller cannot
    // resume a half-read frame.
    if (n <= 0) return false;
    done += (size_t)n;
  }
  return true;
}

/* A scalar's JSON form by type. */
status decode_scalar(int type, const Json::Value& v, value* out, std::string* why) {
  switch (type) {
    case T_BOOL:
      if (!v.isBool()) break;
      out->num = v.asBool() ? 1 : 0;
      return status::ok;
    case T_INT16:
      // isInt comes first because asInt throws on a value it cannot convert. 32767 passes and
      // 32768 is refused rather than wrapped.
      if (!v.isInt() || v.asInt() < INT16_MIN || v.asInt() > INT16_MAX) break;
      out->num = v.asInt();
      return status::ok;
    case T_INT32:
    case T_OBJTYPE:
      if (!v.isInt()) break;
      out->num = v.asInt();
      return status::ok;
    case T_DOUBLE: {
      if (!v.isInt64()) break;
      int64_t bits = v.asInt64();
      // The integer's bits are copied, not converted: 4607182418800017408 (0x3FF0000000000000)
      // becomes 1.0. A cast would give a huge number instead.
      memcpy(&out->real, &bits, sizeof bits);
      return status::ok;
    }
    case T_INT64:
      if (!v.isInt64()) break;
      out->num = v.asInt64();
      return status::ok;
    case T_TEXT:
      if (!v.isString()) break;
      out->text = v.asString();
      return status::ok;
    case T_BYTES:
      if (!v.isString() || !base64_decode(v.asString(), &out->text)) break;
      return status::ok;
    // T_ROWSET would end here too, but decode sends it to decode_rowset and column_type bars it
    // from cells.
    default:
      break;
  }
  *why = "a value does not match its type " + std::to_string(type);
  return status::bad;
}

// Writes the forms that decode_scalar reads, so a change to one needs the same change in the
// other. Presence is the caller's concern.
Json::Value encode_scalar(const value& v) {
  switch (v.type) {
    case T_BOOL: return Json::Value(v.num != 0);
    // Cutting num to 16 bits keeps the output in the range decode_scalar accepts; 40000 would go
    // out as -25536.
    case T_INT16: return Json::Value((Json::Int)(int16_t)v.num);
    case T_DOUBLE: {
      int64_t bits = 0;
      memcpy(&bits, &v.real, sizeof bits);
      return Json::Value((Json::Int64)bits);
    }
    case T_INT32:
    case T_OBJTYPE: return Json::Value((Json::Int)v.num);
    case T_INT64: return Json::Value((Json::Int64)v.num);
    case T_BYTES: return Json::Value(base64_encode(v.text));
    default: return Json::Value(v.text);
  }
}

// Checks shape and limits before filling rs. A later failure leaves rs with the columns and rows
// read so far, so its content counts only with ok.
status decode_rowset(const Json::Value& json, rowset* rs, std::string* why) {
  if (!json.isObject()) {
    *why = "a row set is not an object";
    return status::bad;
  }
  // Looking up a missing name in a const object yields null, which is how absent rows and format
  // pass the next check. The lookup needs an object, hence the test above.
  const Json::Value& cols = json["cols"];
  const Json::Value& rows = json["rows"];
  const Json::Value& format = json["f"];
  if (!cols.isArray() || !(rows.isArray() || rows.isNull()) || !(format.isInt() || format.isNull())) {
    *why = "a row set needs its columns and rows";
    return status::bad;
  }
  // The counts are tested before any memory is reserved from them. Null rows count as zero.
  if (cols.size() > k_max_columns || rows.size() > k_max_rows) {
    *why = "a row set is past its limits";
    return status::too_large;
  }
  rs->format = format.isInt() ? format.asInt() : 0;
  for (const Json::Value& c : cols) {
    // Refusing row sets as columns also ends the nesting: a cell can never hold another row set.
    if (!c.isInt() || !column_type(c.asInt())) {
      *why = "a row set column has no valid type";
      return status::bad;
    }
    rs->columns.push_back(c.asInt());
  }
  rs->rows.reserve(rows.size());
  for (const Json::Value& row : rows) {
    // With columns [6, 11] the row [5, null] gives a present integer 5 and an absent text, while
    // [5] is refused.
    if (!row.isArray() || row.size() != rs->columns.size()) {
      *why = "a row does not have one cell per column";
      return status::bad;
    }
    std::vector<value> cells(rs->columns.size());
    for (Json::ArrayIndex i = 0; i < row.size(); i++) {
      value& cell = cells[i];
      cell.type = rs->columns[i];
      if (row[i].isNull()) continue; /* absent */
      cell.present = true;
      status st = decode_scalar(cell.type, row[i], &cell, why);
      if (st != status::ok) return st;
    }
    rs->rows.push_back(std::move(cells));
  }
  return status::ok;
}

}  // namespace

bool known_type(int type) {
  return type == T_BYTES || type == T_BOOL || type == T_DOUBLE || type == T_INT16 || type == T_INT32 ||
         type == T_INT64 || type == T_OBJTYPE || type == T_ROWSET || type == T_TEXT;
}

bool column_type(int type) { return known_type(type) && type != T_ROWSET; }

// An absent value is sent without "v". A present 32-bit 5 becomes {"t":6,"p":true,"v":5}, with
// names in the order the JSON library keeps.
Json::Value encode(const value& v) {
  Json::Value out(Json::objectValue);
  out["t"] = v.type;
  out["p"] = v.present;
  if (!v.present) return out;
  if (v.type != T_ROWSET) {
    out["v"] = encode_scalar(v);
    return out;
  }
  Json::Value rs(Json::objectValue);
  Json::Value cols(Json::arrayValue), rows(Json::arrayValue);
  // A present row set without a rowset object goes out with empty lists and no "f", which
  // decode_rowset reads as format 0 with no columns.
  if (v.rows) {
    rs["f"] = v.rows->format;
    for (int c : v.rows->columns) cols.append(c);
    for (const auto& row : v.rows->rows) {
      Json::Value r(Json::arrayValue);
      // A cell's type is not sent, since the reader takes it from the column. Each present cell
      // must therefore have its column's type, or the peer misreads or refuses it.
      for (const value& cell : row) r.append(cell.present ? encode_scalar(cell) : Json::Value());
      rows.append(r);
    }
  }
  rs["cols"] = cols;
  rs["rows"] = rows;
  out["v"] = rs;
  return out;
}

status decode(const Json::Value& json, value* out, std::string* why) {
  *out = value();
  if (!json.isObject() || !json["t"].isInt() || !known_type(json["t"].asInt()) ||
      !(json["p"].isBool() || json["p"].isNull())) {
    *why = "a value needs a known type";
    return status::bad;
  }
  out->type = json["t"].asInt();
  // A missing "p" means absent, and any "v" beside it is ignored.
  out->present = json["p"].isBool() && json["p"].asBool();
  if (!out->present) return status::ok;
  const Json::Value& v = json["v"];
  if (out->type != T_ROWSET) return decode_scalar(out->type, v, out, why);
  // Made only for a present row set, so rows stays null for other decoded values.
  out->rows = std::make_shared<rowset>();
  return decode_rowset(v, out->rows.get(), why);
}

Json::Value encode_list(const std::vector<value>& values) {
  Json::Value out(Json::arrayValue);
  for (const value& v : values) out.append(encode(v));
  return out;
}

// Null, as from a missing member, is an empty list and not an error. After a failure the list
// already has its full length, with the values past the bad one still at their defaults.
status decode_list(const Json::Value& json, std::vector<value>* out, std::string* why) {
  out->clear();
  if (json.isNull()) return status::ok;
  if (!json.isArray()) {
    *why = "the values are not a list";
    return status::bad;
  }
  if (json.size() > k_max_columns) {
    *why = "too many values";
    return status::too_large;
  }
  out->resize(json.size());
  for (Json::ArrayIndex i = 0; i < json.size(); i++) {
    status st = decode(json[i], &(*out)[i], why);
    if (st != status::ok) return st;
  }
  return status::ok;
}

/* The reader and the writer are made once per thread: building one (its
** settings are JSON values themselves) costs more than a message, and one
** object is not to be shared between threads. A reader starts afresh at
** every parse, also after one that threw. */
status parse_object(const char* data, size_t size, Json::Value* out, std::string* why) {
  thread_local std::unique_ptr<Json::CharReader> reader = [] {
    Json::CharReaderBuilder builder;
    // Comments are not kept, text after the JSON value fails the parse, and the nesting limit
    // bounds the reader's recursion on deep input.
    builder["collectComments"] = false;
    builder["failIfExtra"] = true;
    builder["stackLimit"] = 64;
    return std::unique_ptr<Json::CharReader>(builder.newCharReader());
  }();
  std::string errors;
  bool parsed = false;
  try {
    /* The reader throws past its nesting limit. */
    parsed = size > 0 && reader->parse(data, data + size, out, &errors);
  } catch (const std::exception&) {
    parsed = false;
  }
  if (!parsed) {
    *out = Json::Value();
    *why = "the message is not JSON";
    return status::bad;
  }
  // A bare array or number is valid JSON but is refused here; out still holds it then.
  if (!out->isObject()) {
    *why = "the message is not a JSON object";
    return status::bad;
  }
  return status::ok;
}

std::string write_json(const Json::Value& message) {
  thread_local std::unique_ptr<Json::StreamWriter> writer = [] {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return std::unique_ptr<Json::StreamWriter>(builder.newStreamWriter());
  }();
  std::ostringstream text;
  writer->write(message, &text);
  return text.str();
}

// Three bytes become four characters: "Man" gives "TWFu", "Ma" gives "TWE=" and "M" gives "TQ==".
// The reserve rounds up to whole groups.
std::string base64_encode(const std::string& bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  // Adding to i, rather than subtracting from size(), keeps the unsigned comparison right for
  // inputs shorter than two bytes.
  for (; i + 2 < bytes.size(); i += 3) {
    uint32_t n = ((unsigned char)bytes[i] << 16) | ((unsigned char)bytes[i + 1] << 8) |
                 (unsigned char)bytes[i + 2];
    out += k_b64[(n >> 18) & 63];
    out += k_b64[(n >> 12) & 63];
    out += k_b64[(n >> 6) & 63];
    out += k_b64[n & 63];
  }
  if (i < bytes.size()) {
    uint32_t n = (unsigned char)bytes[i] << 16;
    if (i + 1 < bytes.size()) n |= (unsigned char)bytes[i + 1] << 8;
    out += k_b64[(n >> 18) & 63];
    out += k_b64[(n >> 12) & 63];
    out += i + 1 < bytes.size() ? k_b64[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// Empty text decodes to empty bytes. On failure out may keep the groups decoded before the bad
// one.
bool base64_decode(const std::string& text, std::string* out) {
  out->clear();
  if (text.size() % 4 != 0) return false;
  out->reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    int v[4];
    for (int k = 0; k < 4; k++) v[k] = b64_index(text[i + k]);
    bool last = i + 4 == text.size();
    // "TQ==" counts 2 and "TWE=" counts 1. A '=' in third place without one in fourth counts 0, so
    // its index of -1 is refused below.
    int pad = (text[i + 3] == '=') + (text[i + 2] == '=' && text[i + 3] == '=');
    if (pad > 0 && !last) return false;
    if (v[0] < 0 || v[1] < 0 || (pad < 2 && v[2] < 0) || (pad < 1 && v[3] < 0)) return false;
    // For "TQ==" the indexes 19 and 16 give 0x4D0000, whose top byte is 'M'; the two lower bytes
    // are not written.
    uint32_t n = (v[0] << 18) | (v[1] << 12) | ((pad < 2 ? v[2] : 0) << 6) | (pad < 1 ? v[3] : 0);
    *out += (char)((n >> 16) & 0xFF);
    if (pad < 2) *out += (char)((n >> 8) & 0xFF);
    if (pad < 1) *out += (char)(n & 0xFF);
  }
  return true;
}

status read_frame(int fd, std::string* out, int timeout_ms) {
  unsigned char head[4];
  if (!read_all(fd, (char*)head, 4, timeout_ms)) return status::closed;
  // The header bytes 0, 0, 1, 2 mean 258. Widening before the shift keeps a high first byte out of
  // the sign bit of an int.
  uint32_t size = ((uint32_t)head[0] << 24) | ((uint32_t)head[1] << 16) | ((uint32_t)head[2] << 8) | head[3];
  if (size == 0) return status::bad;
  // Tested before the resize, so a peer's header cannot ask for more memory than the limit. The
  // unread body leaves the stream off a frame boundary.
  if (size > k_max_frame) return status::too_large;
  out->resize(size);
  if (!read_all(fd, out->data(), size, timeout_ms)) return status::closed;
  return status::ok;
}

std::string frame_bytes(const std::string& json) {
  uint32_t n = (uint32_t)json.size();
  std::string out;
  out.reserve(json.size() + 4);
  out += (char)(n >> 24);
  out += (char)(n >> 16);
  out += (char)(n >> 8);
  out += (char)n;
  out += json;
  return out;
}

// A send may take only part of the bytes, hence the loop. After false, part of a frame may be out,
// so the socket cannot carry another one.
bool write_frame(int fd, const std::string& json) {
  std::string bytes = frame_bytes(json);
  size_t done = 0;
  while (done < bytes.size()) {
    // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that could end
    // the process.
    ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += (size_t)n;
  }
  return true;
}

// Here closed means that more bytes are needed. For a 10-byte buffer starting with a frame of
// "{}", used becomes 6 and the next frame starts there. Unless the result is ok, json and used are
// left alone.
status split_frame(const char* data, size_t size, std::string* json, size_t* used) {
  if (size < 4) return status::closed;
  const unsigned char* h = (const unsigned char*)data;
  uint32_t n = ((uint32_t)h[0] << 24) | ((uint32_t)h[1] << 16) | ((uint32_t)h[2] << 8) | h[3];
  if (n == 0) return status::bad;
  if (n > k_max_frame) return status::too_large;
  // size is at least 4 here, so the subtraction cannot wrap.
  if (size - 4 < n) return status::closed;
  if (json != nullptr) json->assign(data + 4, n);
  *used = 4 + (size_t)n;
  return status::ok;
}

Json::Value error_message(int code, const std::string& text, int64_t rid) {
  Json::Value out(Json::objectValue);
  Json::Value e(Json::objectValue);
  e["code"] = code;
  e["text"] = text;
  // A negative rid, the default, leaves the member out; 0 is sent.
  if (rid >= 0) e["rid"] = (Json::Int64)rid;
  out["error"] = e;
  return out;
}

namespace {

/* A message of one descriptor and a note of size bytes at body. */
struct fd_message {
  // msg points at iov and control in this same object, and iov at the caller's body. A copy would
  // point into the original, and body must outlive the call that uses it.
  struct msghdr msg;
  struct iovec iov;
  union {
    char buf[CMSG_SPACE(sizeof(int))];
    // Never read; it gives buf the alignment that a cmsghdr needs.
    struct cmsghdr align;
  } control;

  fd_message(void* body, size_t size) {
    memset(this, 0, sizeof *this);
    iov.iov_base = body;
    iov.iov_len = size;
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control.buf;
    msg.msg_controllen = sizeof control.buf;
  }
};

}  // namespace

bool send_fd(int sock, int fd, const std::string& note) {
  // A stream socket passes a descriptor only along with at least one byte of data, so an empty
  // note arrives as one space.
  std::string body = note.empty() ? std::string(" ") : note;
  // recv_fd reads into a buffer of this same size, so a longer note would not fit.
  if (body.size() > k_max_note) return false;
  fd_message m(body.data(), body.size());
  struct msghdr& msg = m.msg;
  struct cmsghdr* c = CMSG_FIRSTHDR(&msg);
  c->cmsg_level = SOL_SOCKET;
  c->cmsg_type = SCM_RIGHTS;
  c->cmsg_len = CMSG_LEN(sizeof(int));
  // The receiver gets its own descriptor for the same open file. The sender's fd stays open and
  // remains the caller's to close.
  memcpy(CMSG_DATA(c), &fd, sizeof(int));
  for (;;) {
    ssize_t n = sendmsg(sock, &msg, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    return n == (ssize_t)body.size();
  }
}

// The caller owns the descriptor returned. A message that carries none also gives -1, but then
// note is still set.
int recv_fd(int sock, std::string* note) {
  char body[k_max_note];
  fd_message m(body, sizeof body);
  struct msghdr& msg = m.msg;
  ssize_t n;
  do {
    // Setting close-on-exec as the descriptor arrives leaves no moment in which another thread's
    // fork and exec could inherit it.
    n = recvmsg(sock, &msg, MSG_CMSG_CLOEXEC);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) return -1;
  int fd = -1;
  for (struct cmsghdr* c = CMSG_FIRSTHDR(&msg); c != nullptr; c = CMSG_NXTHDR(&msg, c))
    if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS && c->cmsg_len == CMSG_LEN(sizeof(int)))
      memcpy(&fd, CMSG_DATA(c), sizeof(int));
  if (note != nullptr) note->assign(body, (size_t)n);
  return fd;
}

int tcp_connect(const std::string& host, int port, int timeout_ms, bool* timed_out) {
  if (timed_out != nullptr) *timed_out = false;
  struct addrinfo hints;
  memset(&hints, 0, sizeof hints);
  // Only IPv4 addresses are asked for, and only the first one found is tried.
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  struct addrinfo* res = nullptr;
  std::string service = std::to_string(port);
  if (getaddrinfo(host.c_str(), service.c_str(), &hints, &res) != 0 || res == nullptr) return -1;
  int fd = socket(res->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd >= 0) {
    int flags = fcntl(fd, F_GETFL);
    // On a blocking socket connect would wait for the system's own time limit; non-blocking, it
    // returns EINPROGRESS and poll applies timeout_ms.
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int rc = connect(fd, res->ai_addr, res->ai_addrlen);
    if (rc != 0 && errno == EINPROGRESS) {
      struct pollfd p = {fd, POLLOUT, 0};
      int err = 0;
      socklen_t len = sizeof err;
      int ready = poll(&p, 1, timeout_ms);
      if (ready == 0 && timed_out != nullptr) *timed_out = true;
      // Writable means only that the attempt is over. SO_ERROR tells how it ended, for example
      // with ECONNREFUSED.
      rc = (ready == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0) ? 0 : -1;
    }
    // The saved flags come back so that the caller gets a blocking socket, as write_frame's loop
    // expects.
    fcntl(fd, F_SETFL, flags);
    if (rc != 0) {
      close(fd);
      fd = -1;
    } else {
      int one = 1;
      // Sends small frames at once instead of holding them back to be joined with later data.
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
  }
  freeaddrinfo(res);
  return fd;
}

// Key names and the type ignore case: "Type=TCP;Host=localhost;Port=5000" gives true, "localhost"
// and 5000. Spaces are not trimmed, and a repeated key's last value wins.
bool parse_options(const std::string& options, std::string* host, int* port) {
  std::string type;
  host->clear();
  *port = 0;
  std::stringstream in(options);
  std::string item;
  while (std::getline(in, item, ';')) {
    size_t eq = item.find('=');
    // Pieces without '=' are skipped, as after a doubled ';'. Later '=' signs belong to the value.
    if (eq == std::string::npos) continue;
    std::string key = item.substr(0, eq), val = item.substr(eq + 1);
    for (char& c : key) c = (char)tolower((unsigned char)c);
    if (key == "type") type = val;
    else if (key == "host") *host = val;
    else if (key == "port") *port = atoi(val.c_str());
  }
  for (char& c : type) c = (char)tolower((unsigned char)c);
  // Without a type the result is false, though host and port are filled in all the same.
  return type == "tcp";
}

}  // namespace wlpw
