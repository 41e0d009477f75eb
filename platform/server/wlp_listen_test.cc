/*
** Tests of the wire-protocol stand-in's listeners and children: a real
** listener on a loopback port in this process, real clients, the worker
** program as the child. What the server does with peers and children is
** tested in server/core.
*/
#include <signal.h>
#include <stdio.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "wirelaunch.h"
#include "wlpclient.h"
#include "tempdir_testing.h"

namespace {

// A path that cannot be opened gives an empty string instead of an error. The child tests rely on
// this: they poll a log that the worker may not have created yet.
std::string read_all(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

/* A class "t" with "echo" (any text) and "sum" (two 32-bit integers). */
int echo(void*, vqwlpRequest* req) {
  // The parameters go back as the answer unchanged, so an absent value stays absent. They are read
  // out of the request, so the answer has to be sent before the request is destroyed.
  int n = 0;
  const vqwlpValue* v = nullptr;
  vqwlpRequest_parameters(req, &n, &v);
  vqwlpRequest_respond(req, n, v);
  vqwlpRequest_destroy(req);
  return 0;
}

// Reads v[0] and v[1] without looking at n. That holds because k_sig_sum declares two parameters
// and a call that does not match is refused with code 4 before it gets here. The answer is 64 bits
// wide, so two 32-bit integers cannot overflow it.
int sum(void*, vqwlpRequest* req) {
  int n = 0;
  const vqwlpValue* v = nullptr;
  vqwlpRequest_parameters(req, &n, &v);
  vqwlpValue out{};
  out.type = VQWLP_INT64;
  out.present = 1;
  out.num = v[0].num + v[1].num;
  vqwlpRequest_respond(req, 1, &out);
  vqwlpRequest_destroy(req);
  return 0;
}

// Gives the request up without a response and still returns 0. The client must then get an error
// of code 2 rather than wait for an answer.
int unanswered(void*, vqwlpRequest* req) {
  vqwlpRequest_destroy(req);
  return 0;
}

/* Doubles and 16-bit integers through the C view: halves the double,
** negates the short, and answers a row set of the two. */
int mix(void*, vqwlpRequest* req) {
  int n = 0;
  const vqwlpValue* v = nullptr;
  vqwlpRequest_parameters(req, &n, &v);
  vqwlpValue out[3] = {};
  out[0].type = VQWLP_DOUBLE;
  out[0].present = 1;
  out[0].real = v[0].real / 2;
  out[1].type = VQWLP_INT16;
  out[1].present = 1;
  out[1].num = -v[1].num;
  const int cols[] = {VQWLP_DOUBLE, VQWLP_INT16};
  vqwlpRowSet* rs = nullptr;
  vqwlpRowSet_create(&rs, vqwlpRequest_expected_real(req), 2, cols);
  // The row set has two columns, so the first two elements of out serve as its row as well as
  // being answer values. The third element is filled afterwards, as it holds the row set itself.
  vqwlpRowSet_addRow(rs, out);
  out[2].type = VQWLP_ROWSET;
  out[2].present = 1;
  out[2].rowset = rs;
  vqwlpRequest_respond(req, 3, out);
  // The handler created the row set and destroys it here. This has to follow the respond call,
  // because out[2] still points to it until then.
  vqwlpRowSet_destroy(rs);
  vqwlpRequest_destroy(req);
  return 0;
}

// A signature holds one type per parameter and ends with a 0, so "sum" has two entries before the
// end mark.
const char k_sig_text[] = {VQWLP_TEXT, 0};
const char k_sig_sum[] = {VQWLP_INT32, VQWLP_INT32, 0};
const char k_sig_mix[] = {VQWLP_DOUBLE, VQWLP_INT16, 0};
// The number after a name is its length and must change with the name: 4 for "echo", 6 for
// "silent".
const vqwlpMethod k_methods[] = {{"echo", 4, k_sig_text, echo},
                                 {"sum", 3, k_sig_sum, sum},
                                 {"silent", 6, "", unanswered},
                                 {"mix", 3, k_sig_mix, mix}};
// The 1 is the length of "t" and the 4 matches the entries of k_methods. A method added there
// needs the count raised too.
const vqwlpClass k_class = {"t", 1, 4, k_methods};

// What accept_all saw of the latest peer. The callback writes it while the test body runs, so both
// sides take the mutex.
struct seen_peer {
  std::mutex mutex;
  std::string name, secret, service;
  void* ctx = nullptr;
  int calls = 0;
};

// The head must stay the first member: the library is given a pointer to it, and free_marked casts
// that pointer back to the whole record. The counter is not owned and has to outlive the record.
struct free_marker {
  vqwlpAppCtx head;
  std::atomic<int>* freed;
};

void free_marked(void* self) {
  free_marker* m = static_cast<free_marker*>(self);
  m->freed->fetch_add(1);
  delete m;
}

/* The thread maximum and the frame limits of a listener (0: the library's
** defaults). */
struct listen_limits {
  int threads;
  int frame_seconds;
  int min_rate;
};

// Gives a test an instance with the class "t" registered. Listen adds the listener, and TearDown
// takes things down in reverse, the listener before the instance it was created in. A test that
// destroys the listener itself must set listener_ to null, or TearDown would destroy it a second
// time.
class WlpListen : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(wl_initialize(8, 8, 1000000, &inst_), 0);
    ASSERT_EQ(vqwlpClasses_add(inst_, nullptr, &k_class), 0);
  }
  void TearDown() override {
    vqwlpListen_destroy(listener_);
    wl_terminate(inst_);
  }


  /* A listener on a port the system picks, with cb as its peer callback
  ** (its data the fixture unless given). */
  void Listen(vqwlpPeerCallback cb, int child = 0, void* data = nullptr, listen_limits lim = {0, 0, 0}) {
    vqwlpConnAttr* conn = nullptr;
    vqwlpListenAttr* attr = nullptr;
    ASSERT_EQ(vqwlpConnAttr_create(&conn), 0);
    // The options name no port, so the system picks one. It is read back below from the options
    // the listener reports, which are also what a client or child needs to find it.
    ASSERT_EQ(vqwlpConnAttr_CTLOptions(conn, "type=tcp;host=127.0.0.1"), 0);
    ASSERT_EQ(vqwlpListenAttr_create(&attr), 0);
    vqwlpError* err = nullptr;
    ASSERT_EQ(vqwlpListenAttr_connattr(attr, conn, &err), 0);
    ASSERT_EQ(vqwlpListenAttr_peercb(attr, cb, data != nullptr ? data : this), 0);
    if (lim.threads > 0) {
      // The maximum goes into two places of the array: a limit of 2 gives {0, 2, 0, 2, 0}. With 0
      // the call is left out and the library's own pool applies.
      const int pool[5] = {0, lim.threads, 0, lim.threads, 0};
      ASSERT_EQ(vqwlpListenAttr_thread_pool(attr, pool), 0);
    }
    // The minimum rate takes effect only together with a frame time; with frame_seconds at 0 it is
    // ignored.
    if (lim.frame_seconds > 0) {
      ASSERT_EQ(vqwlpListenAttr_frame_limits(attr, lim.frame_seconds, lim.min_rate), 0);
    }
    ASSERT_EQ(vqwlpListen_create(inst_, attr, child, &listener_), 0);
    vqwlpListenAttr_destroy(attr);
    vqwlpConnAttr_destroy(conn);
    std::string host;
    ASSERT_TRUE(wlpw::parse_options(vqwlpListen_CTLOptions(listener_), &host, &port_));
    ASSERT_GT(port_, 0);
  }

  /* Accepts every peer with a context that counts its release. */
  static int accept_all(void* data, vqwlpPeer* peer) {
    // The cast needs the callback data to be the fixture, so this callback fits a Listen call that
    // passes no data of its own.
    WlpListen* t = static_cast<WlpListen*>(data);
    const char *name, *secret, *service;
    size_t nl, sl, vl;
    vqwlpPeer_credentials(peer, &name, &nl, &secret, &sl);
    vqwlpPeer_services(peer, &service, &vl);
    {
      std::lock_guard<std::mutex> hold(t->seen_.mutex);
      // Assigned by length, not as C strings: the test sends the name "u\0v", which would
      // otherwise be cut to "u".
      t->seen_.name.assign(name, nl);
      t->seen_.secret.assign(secret, sl);
      t->seen_.service.assign(service, vl);
    }
    // Everything is recorded and the context attached before the peer is accepted. A client whose
    // hello has succeeded can therefore count on seen_ being filled.
    vqwlpPeer_appctxt_set(peer, new free_marker{{free_marked}, &t->freed_});
    return vqwlpPeer_ok(peer);
  }

  wl_instance* inst_ = nullptr;
  vqwlpListen* listener_ = nullptr;
  int port_ = 0;
  seen_peer seen_;
  // Atomic because a context may be released on a thread of the listener while the test polls the
  // count.
  std::atomic<int> freed_{0};
};

TEST_F(WlpListen, PeerCallsAndAnswers) {
  Listen(accept_all);
  wlpc::client c;
  ASSERT_TRUE(c.connect("127.0.0.1", port_));
  ASSERT_TRUE(c.hello(std::string("u\0v", 3), "pw", "svc").ok);
  {
    std::lock_guard<std::mutex> hold(seen_.mutex);
    EXPECT_EQ(seen_.name, std::string("u\0v", 3));
    EXPECT_EQ(seen_.secret, "pw");
    EXPECT_EQ(seen_.service, "svc");
  }
  wlpc::answer a = c.call("t", "echo", {wlpc::text("hello")});
  ASSERT_TRUE(a.ok) << a.text;
  ASSERT_EQ(a.values.size(), 1u);
  EXPECT_EQ(a.values[0].text, "hello");
  a = c.call("t", "sum", {wlpc::int32(40), wlpc::int32(2)});
  ASSERT_TRUE(a.ok);
  EXPECT_EQ(a.values[0].num, 42);
  EXPECT_EQ(a.values[0].type, wlpw::T_INT64);
  /* Absent values pass; the handler decides. */
  a = c.call("t", "echo", {wlpc::absent(wlpw::T_TEXT)});
  ASSERT_TRUE(a.ok);
  EXPECT_FALSE(a.values[0].present);

  // Refusals that must leave the connection usable. They run in turn on the one client: an unknown
  // class or method gives 3, a wrong count or type of parameters 4, a handler that does not
  // respond 2.
  struct {
    const char* cls;
    const char* method;
    std::vector<wlpc::value> values;
    int code;
    const char* text;
  } errors[] = {
      {"nope", "echo", {}, 3, "Class 'nope' unknown."},
      {"t", "nope", {}, 3, "Method 'nope' unknown in class 't'."},
      {"t", "sum", {wlpc::int32(1)}, 4, "The parameters do not match the method t.sum"},
      {"t", "sum", {wlpc::int32(1), wlpc::int64(2)}, 4, "The parameters do not match the method t.sum"},
      {"t", "silent", {}, 2, "The request was not answered"},
  };
  for (const auto& e : errors) {
    a = c.call(e.cls, e.method, e.values);
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.code, e.code) << e.method;
    EXPECT_EQ(a.text, e.text);
  }
  /* The connection still serves after errors; its context goes with it. */
  EXPECT_TRUE(c.call("t", "echo", {wlpc::text("x")}).ok);
  c.close();
  /* the listener notices the close on its own thread: waited for, bounded */
  for (int i = 0; i < 2000 && freed_.load() == 0; i++) usleep(10000);
  EXPECT_EQ(freed_.load(), 1);
}

TEST_F(WlpListen, DoublesShortsAndTheListenersAddress) {
  Listen(accept_all);
  EXPECT_STREQ(vqwlpListen_address(listener_), "127.0.0.1");
  EXPECT_EQ(vqwlpListen_port(listener_), port_);
  EXPECT_STREQ(vqwlpListen_address(nullptr), "");
  wlpc::client c;
  ASSERT_TRUE(c.connect("127.0.0.1", port_));
  ASSERT_TRUE(c.hello("u", "pw", "svc").ok);
  // The handler halves -5.0 to -2.5 and negates -32767 to 32767, the largest 16-bit integer. An
  // input of -32768 would have no 16-bit negation.
  wlpc::answer a = c.call("t", "mix", {wlpc::real(-5.0), wlpc::int16(-32767)});
  ASSERT_TRUE(a.ok) << a.text;
  ASSERT_EQ(a.values.size(), 3u);
  EXPECT_EQ(a.values[0].type, wlpw::T_DOUBLE);
  EXPECT_EQ(a.values[0].real, -2.5);
  EXPECT_EQ(a.values[1].type, wlpw::T_INT16);
  EXPECT_EQ(a.values[1].num, 32767);
  ASSERT_TRUE(a.values[2].rows);
  EXPECT_EQ(a.values[2].rows->rows.at(0).at(0).real, -2.5);
  /* A short out of range is not sent. */
  vqwlpRowSet* rs = nullptr;
  const int cols[] = {VQWLP_INT16};
  ASSERT_EQ(vqwlpRowSet_create(&rs, 0, 1, cols), 0);
  vqwlpValue big{};
  big.type = VQWLP_INT16;
  big.present = 1;
  big.num = 40000;
  // 40000 is above 32767, so the row is refused when it is added, before a row set with it could
  // reach a peer.
  EXPECT_EQ(vqwlpRowSet_addRow(rs, &big), VQWLP_ERR_ARGS);
  vqwlpRowSet_destroy(rs);

  /* A removed class is unknown to later calls; it can be added again. */
  EXPECT_EQ(vqwlpClasses_remove(inst_, "t", 1), 0);
  EXPECT_EQ(vqwlpClasses_remove(inst_, "t", 1), VQWLP_ERR_STATE);
  // The client connected before the removal and stays connected, so this shows that the class is
  // looked up at the time of the call and not fixed when the peer was accepted.
  a = c.call("t", "echo", {wlpc::text("x")});
  EXPECT_EQ(a.code, 3);
  EXPECT_EQ(a.text, "Class 't' unknown.");
  ASSERT_EQ(vqwlpClasses_add(inst_, nullptr, &k_class), 0);
  EXPECT_TRUE(c.call("t", "echo", {wlpc::text("x")}).ok);
}

/* Records what a peer's connection reports in the peer callback. */
int accept_and_probe(void* data, vqwlpPeer* peer) {
  auto* probe = static_cast<std::atomic<int>*>(data);
  // Ends the callback before the format is stored, so a peer wrongly reported as single-threaded
  // leaves the probe at its starting value and the test fails.
  if (vqwlpPeer_single_threaded(peer) != 0) return 1;
  probe->store(vqwlpConn_expected_real(vqwlpPeer_connection(peer)));
  return vqwlpPeer_ok(peer);
}

TEST_F(WlpListen, ConnectionTellsTheExpectedFormat) {
  // Starts at -1, which is neither the 7 the client announces nor the 0 given for no connection,
  // so a callback that never stored anything shows up.
  std::atomic<int> format{-1};
  Listen(accept_and_probe, 0, &format);
  wlpc::client c;
  ASSERT_TRUE(c.connect("127.0.0.1", vqwlpListen_port(listener_)));
  ASSERT_TRUE(c.hello("u", "pw", "svc", 7).ok);
  EXPECT_EQ(format.load(), 7);
  EXPECT_EQ(vqwlpConn_expected_real(nullptr), 0);
  EXPECT_EQ(vqwlpPeer_single_threaded(nullptr), VQWLP_ERR_ARGS);
}

/* A connection-lost record: its first member counts the calls. */
struct lost_marker {
  // Must come first, as count_lost casts the pointer it gets back to the whole record. Unlike
  // free_marked, count_lost deletes nothing: the record is part of kept_peer, which lives on the
  // test's stack.
  vqwlpAppCtx head;
  std::atomic<int> calls{0};
};

void count_lost(void* self) { static_cast<lost_marker*>(self)->calls.fetch_add(1); }

// Passed as the callback data, so it must outlive the connection. The test destroys the connection
// before this goes out of scope.
struct kept_peer {
  std::atomic<vqwlpConn*> conn{nullptr};
  lost_marker lost{{count_lost}};
};

/* Keeps the peer's connection, with a connection-lost record, for calls of this side. */
int accept_kept(void* data, vqwlpPeer* peer) {
  auto* k = static_cast<kept_peer*>(data);
  vqwlpConn* c = vqwlpPeer_connection(peer);
  // Keeping the connection makes the test its owner, who must end it with vqwlpConn_destroy. The
  // pointer is stored before the peer is accepted, so it is there once the client's hello returns.
  vqwlpConn_keep(c);
  vqwlpConn_appctxt_set(c, &k->lost);
  k->conn.store(c);
  return vqwlpPeer_ok(peer);
}

vqwlpValue int64_value(int64_t n) {
  vqwlpValue v{};
  v.type = VQWLP_INT64;
  v.present = 1;
  v.num = n;
  return v;
}

// Here the server calls and the client answers. The test thread plays both sides by starting a
// call without waiting, letting the client serve it, then collecting the result. The blocking call
// needs a second thread for the client's part.
TEST_F(WlpListen, CallsOfTheAcceptingSide) {
  kept_peer kept;
  Listen(accept_kept, 0, &kept);
  wlpc::client peer;
  ASSERT_TRUE(peer.connect("127.0.0.1", vqwlpListen_port(listener_)));
  ASSERT_TRUE(peer.hello("J", "key", "svc").ok);
  vqwlpConn* c = kept.conn.load();
  ASSERT_NE(c, nullptr);

  /* The peer answers "inc" after calling back this side's "t.echo". */
  std::string called_back;
  auto serve = [&](const std::string& cls, const std::string& method, const std::vector<wlpc::value>& v) {
    wlpc::answer a;
    if (method == "inc") {
      // A call in the opposite direction on the same connection, while the server's own call is
      // still open. Requests and answers of both sides have to be told apart for "back" to arrive
      // here.
      wlpc::answer cb = peer.call("t", "echo", {wlpc::text("back")});
      called_back = cb.ok && !cb.values.empty() ? cb.values[0].text : "failed";
      a.ok = true;
      a.values = {wlpc::int64(v.at(0).num + 1)};
    } else if (method == "text") {
      a.ok = true;
      a.values = {wlpc::text(cls)};
    } else {
      a.code = 104;
      a.text = "raised " + method;
    }
    return a;
  };
  // The same "inc" answer passes with its type named and with VQWLP_UNCHECKED, and the same "text"
  // answer passes or fails by the types expected. An error raised by the peer keeps its own code
  // and text: "oops" gives 104 and "raised oops".
  struct {
    const char* method;
    const char* types;
    int rc;
    int code;
    const char* text;
  } cases[] = {
      {"inc", "\x07", 0, 0, ""},
      {"inc", VQWLP_UNCHECKED, 0, 0, ""},
      {"text", "\x0b", 0, 0, ""},
      {"text", "\x07", VQWLP_ERR_DETAIL, 4, "The answer does not match the expected types"},
      {"text", "", VQWLP_ERR_DETAIL, 4, "The answer does not match the expected types"},
      {"oops", "", VQWLP_ERR_DETAIL, 104, "raised oops"},
  };
  for (const auto& k : cases) {
    vqwlpValue arg = int64_value(41);
    vqwlpCall* call = nullptr;
    ASSERT_EQ(vqwlpConn_call_async(c, "JNIInvoke", k.method, k.types, 1, &arg, &call), 0);
    vqwlpResponse* r = nullptr;
    /* Not answered yet: still running, and the call stays. */
    EXPECT_EQ(vqwlpConn_call_rendezvous(call, 0, &r), VQWLP_ERR_STILL_RUNNING);
    ASSERT_TRUE(peer.serve_one(serve));
    ASSERT_EQ(vqwlpConn_call_rendezvous(call, -1, &r), k.rc) << k.method;
    // A mismatch or a raised error still yields a response, which carries the error and must be
    // destroyed like a good one. A lost connection, tested further down, yields none.
    ASSERT_NE(r, nullptr);
    if (k.rc == 0) {
      int n = 0;
      const vqwlpValue* v = nullptr;
      ASSERT_EQ(vqwlpResponse_parameters(r, &n, &v), 0);
      ASSERT_EQ(n, 1);
      if (std::string(k.method) == "inc") EXPECT_EQ(v[0].num, 42);
      else EXPECT_EQ(std::string(v[0].data, v[0].length), "JNIInvoke");
      EXPECT_EQ(vqwlpResponse_error(r), nullptr);
    } else {
      EXPECT_EQ(vqwlpError_code(vqwlpResponse_error(r)), k.code);
      EXPECT_STREQ(vqwlpError_text(vqwlpResponse_error(r)), k.text);
    }
    vqwlpResponse_destroy(r);
  }
  EXPECT_EQ(called_back, "back"); /* served while the call waited */

  /* The blocking call, answered from another thread. */
  std::thread answerer([&] { peer.serve_one(serve); });
  vqwlpValue arg = int64_value(1);
  vqwlpResponse* r = nullptr;
  EXPECT_EQ(vqwlpConn_call(c, "JNIInvoke", "inc", "\x07", 1, &arg, &r), 0);
  answerer.join();
  vqwlpResponse_destroy(r);

  /* A cancelled call's answer is dropped; the next call gets its own. */
  vqwlpCall* call = nullptr;
  ASSERT_EQ(vqwlpConn_call_async(c, "JNIInvoke", "text", "\x0b", 0, nullptr, &call), 0);
  // The request has already gone out, so the client still serves it and sends an answer nobody
  // waits for. The "inc" call after it fails if it is handed that text answer, since its expected
  // type differs.
  vqwlpConn_call_cancel(call);
  ASSERT_TRUE(peer.serve_one(serve));
  ASSERT_EQ(vqwlpConn_call_async(c, "JNIInvoke", "inc", "\x07", 1, &arg, &call), 0);
  ASSERT_TRUE(peer.serve_one(serve));
  ASSERT_EQ(vqwlpConn_call_rendezvous(call, 5000, &r), 0);
  vqwlpResponse_destroy(r);

  /* The peer goes while a call waits: the call fails, the connection-lost
  ** call comes once, and the connection stays the owner's. */
  ASSERT_EQ(vqwlpConn_call_async(c, "JNIInvoke", "inc", "\x07", 1, &arg, &call), 0);
  peer.close();
  EXPECT_EQ(vqwlpConn_call_rendezvous(call, 10000, &r), VQWLP_ERR_STATE);
  EXPECT_EQ(r, nullptr);
  // Waits up to 1000 times 5 ms, or 5 s, since the loss may be reported on another thread.
  for (int i = 0; i < 1000 && kept.lost.calls.load() == 0; i++) usleep(5000);
  EXPECT_EQ(kept.lost.calls.load(), 1);
  EXPECT_EQ(vqwlpConn_call(c, "JNIInvoke", "inc", "\x07", 1, &arg, &r), VQWLP_ERR_STATE);
  vqwlpConn_destroy(c);
  // Destroying a connection whose loss was already reported must not report it again, so the count
  // stays at 1.
  EXPECT_EQ(kept.lost.calls.load(), 1);
}

TEST_F(WlpListen, StalledPeersHoldNoThread) {
  /* two workers, a frame's time of 2 s, 1000 bytes a second at least */
  Listen(accept_all, 0, nullptr, {2, 2, 1000});
  // Both frames are built as bytes so that the test can send a part of one and stop, which the
  // client's hello and call would not do.
  const std::string hello = wlpw::frame_bytes(R"({"hello":{"name":"u","secret":"","service":""}})");
  const std::string call = wlpw::frame_bytes(R"({"call":{"class":"t","method":"echo","rid":1,"values":[]}})");
  /* more peers than workers stop inside a frame: half in their first,
  ** half in a call after it */
  std::vector<std::unique_ptr<wlpc::client>> stalled;
  // Eight peers against two workers: if a half-read frame held a thread, none would be left for
  // others. Even numbers stop 10 bytes into the hello. Odd ones complete it, read the answer, and
  // stop 10 bytes into a call.
  for (int i = 0; i < 8; i++) {
    auto c = std::make_unique<wlpc::client>();
    ASSERT_TRUE(c->connect("127.0.0.1", port_));
    if (i % 2 == 1) {
      ASSERT_TRUE(c->send_raw(hello));
      ASSERT_TRUE(c->read_answer().ok);
      ASSERT_TRUE(c->send_raw(call.substr(0, 10)));
    } else {
      ASSERT_TRUE(c->send_raw(hello.substr(0, 10)));
    }
    stalled.push_back(std::move(c));
  }
  /* a peer that keeps to no rate, a byte a second, and one that waits
  ** between frames */
  wlpc::client slow, idle;
  ASSERT_TRUE(slow.connect("127.0.0.1", port_));
  ASSERT_TRUE(slow.hello("u", "", "").ok);
  ASSERT_TRUE(idle.connect("127.0.0.1", port_));
  ASSERT_TRUE(idle.hello("u", "", "").ok);
  std::atomic<bool> stop{false};
  // Sends a byte, then pauses ten times 100 ms, looking at stop in between so that the join below
  // is quick. The call frame is some sixty bytes, so unhindered it would take about a minute, well
  // past the 15 s allowed for the close. The loop also ends when a send fails.
  std::thread trickle([&] {
    for (size_t i = 0; i < call.size() && !stop.load(); i++) {
      if (!slow.send_raw(call.substr(i, 1))) break;
      for (int t = 0; t < 10 && !stop.load(); t++) usleep(100000);
    }
  });

  /* a new peer is answered at once all the same */
  auto start = std::chrono::steady_clock::now();
  wlpc::client fresh;
  ASSERT_TRUE(fresh.connect("127.0.0.1", port_));
  // Bounds the wait if no worker is free. The demand itself is stricter: connect, hello and call
  // together must take less than 1 s.
  fresh.set_answer_timeout(5000);
  ASSERT_TRUE(fresh.hello("u", "", "").ok);
  wlpc::answer a = fresh.call("t", "echo", {wlpc::text("now")});
  ASSERT_TRUE(a.ok) << a.text;
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));

  /* the stalled frames end at their time, the slow one at its rate; the
  ** peer between frames stays */
  for (auto& c : stalled) EXPECT_TRUE(c->closed_by_peer(10000));
  EXPECT_TRUE(slow.closed_by_peer(15000));
  stop.store(true);
  trickle.join();
  // This peer has by now been silent for longer than a frame's time. It still gets an answer
  // because the time counts within a frame, not between frames.
  a = idle.call("t", "echo", {wlpc::text("still")});
  ASSERT_TRUE(a.ok) << a.text;
  EXPECT_EQ(a.values.at(0).text, "still");

  /* limits out of range are refused */
  vqwlpListenAttr* attr = nullptr;
  ASSERT_EQ(vqwlpListenAttr_create(&attr), 0);
  EXPECT_EQ(vqwlpListenAttr_frame_limits(attr, 0, 10), VQWLP_ERR_ARGS);
  EXPECT_EQ(vqwlpListenAttr_frame_limits(attr, 5, -1), VQWLP_ERR_ARGS);
  EXPECT_EQ(vqwlpListenAttr_frame_limits(nullptr, 5, 10), VQWLP_ERR_ARGS);
  vqwlpListenAttr_destroy(attr);
}

TEST_F(WlpListen, BadFramesCloseTheConnection) {
  Listen(accept_all);
  const std::string hello = wlpw::frame_bytes(R"({"hello":{"name":"u","secret":"","service":""}})");
  std::string big_row_set;
  {
    wlpc::rowset rs = wlpc::text_rows(1, {});
    // One row more than the limit, built directly in the row set. The message is otherwise well
    // formed, so the number of rows is what it is refused for.
    rs.rows.assign(wlpw::k_max_rows + 1, {wlpc::text("")});
    Json::Value msg(Json::objectValue), call(Json::objectValue), values(Json::arrayValue);
    call["class"] = "t";
    call["method"] = "echo";
    call["rid"] = 1;
    values.append(wlpw::encode(wlpc::rows(rs)));
    call["values"] = values;
    msg["call"] = call;
    big_row_set = wlpw::frame_bytes(wlpw::write_json(msg));
  }
  // The raw length cases send four bytes, high byte first, and no body: 01 00 00 01 is 16777217,
  // one more than 16 MiB. They must be refused on the length alone, without waiting for the rest.
  // Their strings are given a size because a zero byte would otherwise end them.
  struct {
    const char* what;
    std::string first;  /* the first frame */
    std::string second; /* after an ok, when not empty */
    int code;
  } cases[] = {
      {"not JSON", wlpw::frame_bytes("hello"), "", 5},
      {"not an object", wlpw::frame_bytes("[1,2]"), "", 5},
      {"no hello", wlpw::frame_bytes(R"({"call":{}})"), "", 5},
      {"a name that is no text", wlpw::frame_bytes(R"({"hello":{"name":5}})"), "", 5},
      {"zero length", std::string(4, '\0'), "", 5},
      {"16 MiB + 1", std::string("\x01\x00\x00\x01", 4), "", 2},
      {"4 GiB", std::string("\xff\xff\xff\xff", 4), "", 2},
      {"zero length call", hello, std::string(4, '\0'), 5},
      {"a call past 16 MiB", hello, std::string("\x01\x00\x00\x01", 4), 2},
      {"100 001 rows", hello, big_row_set, 2},
  };
  for (const auto& c : cases) {
    wlpc::client cl;
    ASSERT_TRUE(cl.connect("127.0.0.1", port_));
    ASSERT_TRUE(cl.send_raw(c.first));
    if (!c.second.empty()) {
      // The ok for the hello has to be read first, or it would be taken for the answer to the bad
      // second frame.
      ASSERT_TRUE(cl.read_answer().ok) << c.what;
      ASSERT_TRUE(cl.send_raw(c.second));
    }
    wlpc::answer a = cl.read_answer();
    EXPECT_FALSE(a.ok) << c.what;
    EXPECT_EQ(a.code, c.code) << c.what << ": " << a.text;
    if (c.code == 2) {
      EXPECT_EQ(a.text, "Request too large") << c.what;
    }
    // The error must reach the client before the connection closes, so the close is checked after
    // the answer has been read.
    EXPECT_TRUE(cl.closed_by_peer()) << c.what;
  }
  /* A service name of 100 000 characters is only a long name. */
  wlpc::client cl;
  ASSERT_TRUE(cl.connect("127.0.0.1", port_));
  EXPECT_TRUE(cl.hello("u", "", std::string(100000, 's')).ok);
  std::lock_guard<std::mutex> hold(seen_.mutex);
  EXPECT_EQ(seen_.service.size(), 100000u);
}

TEST_F(WlpListen, ListenOptionsThatCannotBeUsed) {
  struct {
    const char* options;
    const char* why;
  } cases[] = {{"type=udp;host=127.0.0.1", "type=tcp"}, {"host=127.0.0.1", "type=tcp"},
               {"type=tcp;host=127.0.0.1;port=70000", "no valid port"}};
  for (const auto& c : cases) {
    vqwlpConnAttr* conn = nullptr;
    vqwlpListenAttr* attr = nullptr;
    ASSERT_EQ(vqwlpConnAttr_create(&conn), 0);
    // Setting the options succeeds even for unusable ones; they are judged when handed to the
    // listener's attributes. That is where the error object comes from, and the test destroys it
    // for each case.
    ASSERT_EQ(vqwlpConnAttr_CTLOptions(conn, c.options), 0);
    ASSERT_EQ(vqwlpListenAttr_create(&attr), 0);
    vqwlpError* err = nullptr;
    EXPECT_EQ(vqwlpListenAttr_connattr(attr, conn, &err), VQWLP_ERR_DETAIL) << c.options;
    ASSERT_NE(err, nullptr);
    EXPECT_NE(std::string(vqwlpError_text(err)).find(c.why), std::string::npos) << vqwlpError_text(err);
    vqwlpError_destroy(err);
    vqwlpListenAttr_destroy(attr);
    vqwlpConnAttr_destroy(conn);
  }
}

/* A peer that the callback neither accepts nor refuses waits unread. */
TEST_F(WlpListen, ParkedPeerIsClosedWithTheListener) {
  Listen([](void*, vqwlpPeer*) { return 0; });
  wlpc::client c;
  ASSERT_TRUE(c.connect("127.0.0.1", port_));
  ASSERT_TRUE(c.send_raw(wlpw::frame_bytes(R"({"hello":{"name":"u","secret":"","service":""}})")));
  // Within 300 ms the connection neither gets closed nor is dropped for want of a decision. Only
  // destroying the listener ends it.
  EXPECT_FALSE(c.closed_by_peer(300));
  vqwlpListen_destroy(listener_);
  listener_ = nullptr;
  EXPECT_TRUE(c.closed_by_peer());
}

/* Children: the exit callback comes once with what the child did. */
struct child_probe {
  std::mutex mutex;
  std::condition_variable done;
  int exits = 0;
  // Stays -1 until an exit is reported, so 0 means that a child ended without contact and not that
  // nothing happened.
  int contacted = -1;
  std::string error;
};
// The exit callback gets the child and no data pointer of the test's, so it finds its record
// through this global. SetUp points it at the running fixture.
child_probe* g_probe = nullptr;

void on_exit(vqwlpChild* child) {
  int contacted = 0;
  vqwlpChild_appctxt(child, &contacted);
  std::lock_guard<std::mutex> hold(g_probe->mutex);
  g_probe->exits++;
  g_probe->contacted = contacted;
  g_probe->error = vqwlpChild_error_msg(child);
  g_probe->done.notify_all();
}

struct child_seen {
  std::mutex mutex;
  std::vector<bool> known; /* per contact: whether the child was identified */
};
child_seen* g_child_seen = nullptr;

int child_cb(void*, vqwlpPeer* peer) {
  // The callback attaches no context itself, so one found here was given in Launch and shows that
  // the listener matched the peer to a child. The result is recorded before the peer is answered,
  // so it is complete once the worker logs how its contact went.
  bool known = vqwlpPeer_appctxt_get(peer) != nullptr;
  {
    std::lock_guard<std::mutex> hold(g_child_seen->mutex);
    g_child_seen->known.push_back(known);
  }
  return known ? vqwlpPeer_ok(peer) : -1;
}

class WlpChild : public WlpListen {
 protected:
  void SetUp() override {
    WlpListen::SetUp();
    // Both globals are set before Listen, as a callback may use them as soon as the listener
    // exists.
    g_probe = &probe_;
    g_child_seen = &seen_children_;
    Listen(child_cb, 1);
    dir_ = tmp_.path();
  }

  /* A child of the worker program with "-mode mode" (when not empty). */
  vqwlpChild* Launch(const std::string& mode, bool handoffs = false) {
    vqwlpChildAttr* a = nullptr;
    EXPECT_EQ(vqwlpChildAttr_create(&a), 0);
    vqwlpChildAttr_appctxt(a, new free_marker{{free_marked}, &freed_});
    if (!handoffs) vqwlpChildAttr_noHandoffs(a);
    vqwlpChildAttr_child_exit(a, on_exit);
    vqwlpChildAttr_command(a, VQ_WORKER_PROGRAM);
    log_ = dir_ + "/worker.log";
    std::string opts = vqwlpListen_CTLOptions(listener_);
    std::vector<const char*> args = {"-conn", opts.c_str(), "-log", log_.c_str()};
    if (!mode.empty()) {
      args.push_back("-mode");
      args.push_back(mode.c_str());
    }
    // The null pointer ends the argument list. Anything added to the list has to go in before it.
    args.push_back(nullptr);
    vqwlpChildAttr_args(a, args.data());
    vqwlpChild* child = nullptr;
    // Creates the handle without starting the program. The caller starts it with
    // vqwlpChild_launch, and destroys it in the end.
    EXPECT_EQ(vqwlpChild_create(inst_, a, &child), 0);
    vqwlpChildAttr_destroy(a);
    return child;
  }

  bool WaitExit(int ms = 10000) {
    std::unique_lock<std::mutex> hold(probe_.mutex);
    // The condition is looked at under the lock before waiting, so an exit reported earlier is not
    // missed. False means that ms ran out.
    return probe_.done.wait_for(hold, std::chrono::milliseconds(ms), [this] { return probe_.exits > 0; });
  }

  child_probe probe_;
  child_seen seen_children_;
  vqtest::TempDir tmp_{"wlp_child"};
  std::string dir_, log_;
};

TEST_F(WlpChild, ChildThatDiesBeforeContact) {
  vqwlpChild* child = Launch("die");
  ASSERT_EQ(vqwlpChild_launch(child), 0);
  ASSERT_TRUE(WaitExit());
  EXPECT_EQ(probe_.exits, 1);
  EXPECT_EQ(probe_.contacted, 0);
  EXPECT_NE(probe_.error.find("exited with code 3"), std::string::npos) << probe_.error;
  // The exit has already been reported, so a wait of 0 finds the child ended and gives 1.
  EXPECT_EQ(vqwlpChild_wait(child, 0), 1);
  vqwlpChild_destroy(child);
  // No peer ever took the context over, so destroying the child must release it, and exactly once.
  EXPECT_EQ(freed_.load(), 1);
}

TEST_F(WlpChild, ChildIdentityIsChecked) {
  // A wrong secret or id still reaches the callback, but without a context, hence false. In
  // "twice" the same child is known at first contact and unknown at the second, so an identity
  // works once.
  struct {
    const char* mode;
    std::vector<bool> contacts;
    const char* logged;
  } cases[] = {
      {"", {true}, "connected"},
      {"badsecret", {false}, "refused"},
      {"otherid", {false}, "refused"},
      {"twice", {true, false}, "second contact refused"},
  };
  for (const auto& c : cases) {
    {
      std::lock_guard<std::mutex> hold(seen_children_.mutex);
      seen_children_.known.clear();
    }
    // Removes the log of the case before. Two cases in a row look for "refused", and the old text
    // would satisfy the second at once.
    unlink(log_.c_str());
    vqwlpChild* child = Launch(c.mode);
    ASSERT_EQ(vqwlpChild_launch(child), 0);
    std::string log;
    // Waits for the log, up to 500 times 10 ms, and not for an exit, as the worker need not end
    // after its contact.
    for (int i = 0; i < 500 && log.find(c.logged) == std::string::npos; i++) {
      usleep(10000);
      log = read_all(log_);
    }
    EXPECT_NE(log.find(c.logged), std::string::npos) << c.mode << ": " << log;
    {
      std::lock_guard<std::mutex> hold(seen_children_.mutex);
      EXPECT_EQ(seen_children_.known, c.contacts) << c.mode;
    }
    vqwlpChild_destroy(child);
  }
}

TEST_F(WlpChild, ChildThatNeverContactsIsKilled) {
  // Set before the launch and far below the 10 s of WaitExit, so the exit comes from the contact
  // timeout while the test still waits.
  wl_set_contact_timeout(inst_, 300);
  vqwlpChild* child = Launch("never");
  ASSERT_EQ(vqwlpChild_launch(child), 0);
  ASSERT_TRUE(WaitExit());
  EXPECT_EQ(probe_.contacted, 0);
  EXPECT_NE(probe_.error.find("did not contact the server"), std::string::npos) << probe_.error;
  vqwlpChild_destroy(child);
}

TEST_F(WlpChild, LaunchFailureTellsWhy) {
  vqwlpChildAttr* a = nullptr;
  ASSERT_EQ(vqwlpChildAttr_create(&a), 0);
  vqwlpChildAttr_noHandoffs(a);
  vqwlpChildAttr_command(a, "/nonexistent/vqwsvc");
  vqwlpChild* child = nullptr;
  ASSERT_EQ(vqwlpChild_create(inst_, a, &child), 0);
  vqwlpChildAttr_destroy(a);
  // The launch itself reports the missing program, and the reason stays readable on the child
  // handle, which still has to be destroyed.
  EXPECT_NE(vqwlpChild_launch(child), 0);
  EXPECT_NE(std::string(vqwlpChild_error_msg(child)).find("No such file"), std::string::npos)
      << vqwlpChild_error_msg(child);
  vqwlpChild_destroy(child);
}

/* The secret is in the child's environment, never in its arguments, and
** each launch has its own. */
TEST_F(WlpChild, SecretsStayOffTheCommandLine) {
  // In this mode the worker makes no contact and keeps running, which leaves time to read its
  // entries under /proc.
  vqwlpChild* a = Launch("never");
  ASSERT_EQ(vqwlpChild_launch(a), 0);
  /* The spawn returns once the child's new image replaces the old one, which
  ** is a moment before the kernel has laid out its arguments and environment:
  ** read them once they are there (bounded). */
  std::string proc = "/proc/" + std::to_string(vqwlpChild_getPid(a));
  std::string cmdline, environ_text;
  for (int i = 0; i < 500 && (cmdline.empty() || environ_text.empty()); ++i) {
    if (i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    cmdline = read_all(proc + "/cmdline");
    environ_text = read_all(proc + "/environ");
  }
  EXPECT_EQ(cmdline.find("VQWLP_CHILD_SECRET"), std::string::npos);
  size_t at = environ_text.find("VQWLP_CHILD_SECRET=");
  ASSERT_NE(at, std::string::npos);
  // 19 is the length of "VQWLP_CHILD_SECRET=", so this takes the 64 characters after the equals
  // sign. The command line is then searched for the value as well as for the name.
  std::string secret = environ_text.substr(at + 19, 64);
  EXPECT_EQ(secret.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(cmdline.find(secret), std::string::npos);
  EXPECT_EQ(vqwlpChild_kill(a), 0);
  // The exit callback writes into the fixture, so the test lets it finish before it destroys the
  // child.
  ASSERT_TRUE(WaitExit());
  vqwlpChild_destroy(a);
}

}  // namespace
