/*
** The client library of the wire-protocol stand-in: connect to a listener,
** send the credentials and the service name, call methods with typed
** values and row sets, and read the answers. The worker and API programs
** use its other half: identifying a child to the child listener and
** serving a peer whose socket was handed over. Used by the tests, the
** benchmark and the vqwlp tool.
*/
#ifndef PLATFORM_WIRELAUNCH_WLPCLIENT_H
#define PLATFORM_WIRELAUNCH_WLPCLIENT_H

#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "wlp_wire.h"

namespace wlpc {

using value = wlpw::value;
using rowset = wlpw::rowset;

/* Values of each type; absent(type) is a value that is not present. */
value text(const std::string& t);
value bytes(const std::string& b);
value boolean(bool b);
value int32(int32_t n);
value int64(int64_t n);
value objtype(int32_t n);
value int16(int16_t n);
value real(double d);
value rows(const rowset& rs);
value absent(int type);
/* A row set of text columns from rows of texts. */
rowset text_rows(size_t columns, const std::vector<std::vector<std::string>>& rows);

/* An answer: ok with values, or an error code and text. code -1 means the
** connection closed or a frame could not be read; timed_out tells that no
** byte of it came within the time-out. */
struct answer {
  bool ok = false;
  int code = 0;
  std::string text;
  std::vector<value> values;
  bool timed_out = false;
};

/* What a served peer's call gets: ok with values, or an error. */
using handler = std::function<answer(const std::string& cls, const std::string& method,
                                     const std::vector<value>& values)>;

class client {
 public:
  client() = default;
  ~client();
  client(const client&) = delete;
  client& operator=(const client&) = delete;

  /* Connects over TCP; false when it cannot (*timed_out, when given, true
  ** when the time-out ran out). */
  bool connect(const std::string& host, int port, int timeout_ms = 5000, bool* timed_out = nullptr);
  /* How long hello and call wait for their answer (-1: no limit; 30 s
  ** unless set). */
  void set_answer_timeout(int timeout_ms) { answer_timeout_ms_ = timeout_ms; }
  /* The first frame: the user, the secret and the service asked for. */
  answer hello(const std::string& name, const std::string& secret, const std::string& service,
               int format = 0);
  /* A child's first frame on the child listener. */
  answer child_hello(const std::string& id, const std::string& pid, const std::string& secret);
  /* One call; the answer to it. */
  answer call(const std::string& cls, const std::string& method, const std::vector<value>& values);
  /* Sends bytes as they are (for tests of bad input). */
  bool send_raw(const std::string& bytes);
  /* Reads the next answer, at most timeout_ms (-1: no limit). */
  answer read_answer(int timeout_ms = 30000);
  /* True when the server has closed the connection (waits at most
  ** timeout_ms for it). */
  bool closed_by_peer(int timeout_ms = 5000);
  /* Serves one call of the other side with h, which may itself call that
  ** side on this client; false when the connection closed or the frame was
  ** no call. */
  bool serve_one(const handler& h, int timeout_ms = 30000);
  void close();
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
  uint32_t next_rid_ = 1;
  int answer_timeout_ms_ = 30000;
};

/* Serves a handed-over peer on fd: sends ok, then answers each call with
** the handler until the peer closes; closes fd. */
void serve_peer(int fd, const handler& h);

}  // namespace wlpc

#endif /* PLATFORM_WIRELAUNCH_WLPCLIENT_H */
