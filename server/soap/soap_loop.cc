/*
** The event loop of the SOAP port's connections. A connection that holds a
** pool thread while its client sends nothing holds it for the client: a
** few hundred stalled TLS handshakes or heads took every thread one wave
** after another, and a logged-in user waited for them. So a connection
** gets a pool task only once its request is in. From its accept, and again
** from the answer of each request it keeps alive for, it waits here, on
** the accept task: its TLS handshake is made with non-blocking calls, and
** the bytes of its request are read into the bytes the connection keeps
** for its reader (soap_util.cc) until the request's head and body are
** whole. The engine then reads the request from memory on the task. The
** handshake's costly step, the server's answer to the client's hello, is
** made on a task once the whole hello is in (peeked at in the socket), so
** that no connection's handshake holds up the loop's others.
**
** A task that answered a request on a connection kept alive, while no
** other request waits for a task, waits a millisecond for the
** connection's next request, reading without waiting, and serves it too
** when it is whole: with few connections a request then costs one wake-up
** of one thread, not the loop's and a task's.
**
** A request goes to its task before it is whole when its task has to look
** at it first: a head that breaks the syntax or ends no body known here,
** a body past the message limit, and a head that expects "100 Continue"
** and must log in before the client sends its body. Nothing here answers
** a request: each time limit and the least rate close the connection, as
** the reader closes one that breaks them.
**
** Bounds. A head of at most k_head_most bytes (a longer one goes to its
** task, which refuses it); a body of at most the message limit; each wait
** within the handshake's, the head's and the body's time limits, the
** read/write time-out between reads, and a body at the least rate over
** windows of k_rate_window_ms. The loop wakes at least every k_tick_ms
** while connections wait, to judge them; a task waits at most k_linger_ms
** for a connection's next request.
**
** Tested by soap_prelogin_test.py (stalled handshakes and heads beside a
** logged-in user) and by the keep-alive, time-out and rate tests of
** soap_limits_test.py and soap_requests_test.py.
*/
#include "soap_loop.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <atomic>
#include <list>
#include <mutex>
#include <new>
#include <vector>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include "basecore.h"
#include "http_input.h"
#include "log_message.h"
#include "os_file.h"
#include "os_net.h"
#include "security.h"
#include "soap_conn.h"
#include "soap_refuse.h"
#include "soap_schema.h"
#include "soap_util.h"
#include "stdsoap2.h"
#include "tls_hint.h"

namespace {

/* Where a waiting connection stands. */
enum loop_phase {
  lp_handshake, /* its TLS handshake */
  lp_head,      /* its request's head */
  lp_body,      /* its request's body */
  lp_busy       /* its task has it */
};

constexpr size_t k_head_most = HTTP_HEAD_MAX; /* the head scan refuses a longer one first */
constexpr long long k_rate_window_ms = 5000;
constexpr int k_tick_ms = 100;
constexpr long long k_handshake_seconds = 30;
/* Bytes one connection's reads take at a time before the others' turn. */
constexpr size_t k_read_turn = 1024 * 1024;
/* How long a task that answered a request waits for the next one on the
** same connection, while no other request waits for a task. */
constexpr int k_linger_ms = 1;

/* A time-out of the engine (seconds; negative: us; 0: none) in ms. */
long long engine_ms(int timeout) {
  if (timeout > 0) return timeout * 1000LL;
  if (timeout < 0) return (-static_cast<long long>(timeout) + 999) / 1000;
  return 0;
}

}  // namespace

/* A connection's place in the loop (request_ctx.waiting). */
struct loop_conn {
  struct soap* soap = nullptr;
  int fd = -1;
  int phase = lp_head;
  bool listed = false;                    /* in the loop's waiting list */
  std::list<loop_conn*>::iterator where;  /* its entry there */
  long long deadline = 0;                 /* ms: the end of the phase's time (0: none) */
  long long read_by = 0;                  /* ms: the next bytes must come by then (0: none) */
  long long window_ms = 0;                /* the body's rate window (0: no rate) */
  unsigned long long window_bytes = 0;
  /* the request in the kept bytes: its head's scan, the bytes looked at,
  ** the head's length once it is whole, and how its body ends */
  http_head_scan head{};
  size_t scanned = 0;
  size_t head_len = 0;
  bool chunked = false;
  unsigned long long body_length = 0;
  http_chunks chunks{};
  unsigned long long chunk_data = 0;
  /* the TLS handshake's first step, made on a task: begun there, and its
  ** outcome for the loop to act on (taken once) */
  bool hello_on_task = false;
  bool outcome_kept = false;
  bool outcome_hinted = false; /* plain HTTP, answered with the https:// address */
  int outcome_rc = 0;
  int outcome_err = 0;
  unsigned long outcome_code = 0;
};

struct soap_loop {
  soap_server* server = nullptr;
  int set = -1;
  int wake = -1;
  int listen_fd = -1;
  char listen_tag = 0; /* the event data of the listening socket */
  char wake_tag = 0;   /* and of the wake-up */
  std::mutex mutex;    /* waiting, parked and stopped */
  std::list<loop_conn*> waiting;  /* the connections the loop holds */
  std::vector<loop_conn*> parked; /* given back with bytes for the loop to look at */
  bool stopped = false;
  long long next_tick = 0;
  std::atomic<int> queued{0};    /* requests given to tasks that have not begun */
};

namespace {

request_ctx* ctx_of(loop_conn* c) { return soap_request_ctx(c->soap); }

const soap_config* config_of(soap_loop* loop) { return loop->server->config; }

/* The waiting list, under the loop's mutex: connections come back from
** their tasks' threads. */
void list_add(soap_loop* loop, loop_conn* c) {
  std::lock_guard<std::mutex> hold(loop->mutex);
  if (c->listed) return;
  c->where = loop->waiting.insert(loop->waiting.end(), c);
  c->listed = true;
}

void list_drop(soap_loop* loop, loop_conn* c) {
  std::lock_guard<std::mutex> hold(loop->mutex);
  if (!c->listed) return;
  loop->waiting.erase(c->where);
  c->listed = false;
}

/* Waits for the events once more (the set reports each once; a socket
** taken out of the set while a task had it goes back in). */
bool arm(soap_loop* loop, loop_conn* c, int events) {
  return vqos_events_change(loop->set, c->fd, events | VQOS_EVENT_ONCE, c) == 0 ||
         vqos_events_add(loop->set, c->fd, events | VQOS_EVENT_ONCE, c) == 0;
}

/* Closes a waiting connection without an answer: a connection that ended
** between requests (logged as the task logs its end), or one that broke a
** bound (reset when the client was too slow, so that nothing waits for
** it). A TLS session is dropped without its closing alert, which would
** wait. */
void close_conn(soap_loop* loop, loop_conn* c, bool ended, bool reset) {
  list_drop(loop, c);
  struct soap* soap = c->soap;
  request_ctx* ctx = ctx_of(c);
  if (ended) log_message("***** rid:%u; sent %llu bytes in response", ctx->rid, ctx->conn_sent_bytes);
  sec_free_user(ctx->auth_user);
  ctx->auth_user = nullptr;
  if (reset && c->fd >= 0) vqos_socket_reset_on_close(c->fd);
  if (soap->ssl) {
    SSL_free(soap->ssl);
    soap->ssl = nullptr;
  }
  if (soap_valid_socket(soap->socket)) soap_force_closesock(soap);
  zsoap_free_copy(soap); /* frees c */
}

/* The request (or, for a refused connection, its refusal) goes to its
** task; the connection leaves the loop until it is parked again. */
void hand_over(soap_loop* loop, loop_conn* c) {
  list_drop(loop, c);
  c->phase = lp_busy;
  soap_server* server = loop->server;
  loop->queued.fetch_add(1);
  int rc = server->core && server->core->thread_pool
               ? vqTPEnqueueCall(server->core->thread_pool, zsoap_request_worker, c->soap, server)
               : APR_EINVAL;
  if (rc != 0) {
    loop->queued.fetch_sub(1);
    log_message("rid:%u; APR thread_push error: %d", ctx_of(c)->rid, rc);
    close_conn(loop, c, false, false);
  }
}

bool value_is(const char* v, size_t n, const char* word) {
  while (n > 0 && (v[n - 1] == ' ' || v[n - 1] == '\t')) n--;
  return n == strlen(word) && strncasecmp(v, word, n) == 0;
}

/* Sends "100 Continue" on a plain socket without waiting: false when
** nothing could be sent now (the task then sends it). */
bool send_continue(loop_conn* c, bool* failed) {
  size_t len = strlen(http_continue_line);
  long n = vqos_send(c->fd, http_continue_line, len, VQOS_DONT_WAIT);
  if (n == static_cast<long>(len)) return true;
  *failed = n > 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
  return false;
}

/* What the whole head of len bytes says of the body: its end (a length,
** or chunks), and whether the loop reads it. false when the request goes
** to its task at the head: headers the task refuses (a length that is
** not one, two that differ, a length beside chunks, other codings), a
** body past the message limit, or "100 Continue" asked by a head that
** must log in first (or by any head, unless may_answer). failed: the
** connection is to close. */
bool plan_body(loop_conn* c, const char* head, size_t len, bool may_answer, bool* failed) {
  bool length_seen = false, coded = false, expect = false;
  unsigned long long length = 0;
  const char* end = head + len;
  const char* line = static_cast<const char*>(memchr(head, '\n', len));
  while (line != nullptr && ++line < end) {
    const char* eol = static_cast<const char*>(memchr(line, '\n', static_cast<size_t>(end - line)));
    if (eol == nullptr) eol = end;
    size_t n = static_cast<size_t>(eol - line);
    if (n > 0 && line[n - 1] == '\r') n--;
    const char* colon = static_cast<const char*>(memchr(line, ':', n));
    if (colon != nullptr) {
      size_t name_len = static_cast<size_t>(colon - line);
      const char* v = colon + 1;
      size_t vn = n - name_len - 1;
      while (vn > 0 && (*v == ' ' || *v == '\t')) v++, vn--;
      if (name_len == 14 && strncasecmp(line, "Content-Length", 14) == 0) {
        unsigned long long x = 0;
        if (!http_parse_length(v, vn, &x) || (length_seen && x != length)) return false;
        length_seen = true;
        length = x;
      } else if (name_len == 17 && strncasecmp(line, "Transfer-Encoding", 17) == 0) {
        if (!value_is(v, vn, "chunked") || coded) return false;
        coded = true;
      } else if (name_len == 6 && strncasecmp(line, "Expect", 6) == 0) {
        expect = expect || value_is(v, vn, "100-continue");
      }
    }
    line = eol;
  }
  if (coded && length_seen) return false;
  if (length > static_cast<unsigned long long>(TOLV_MAX_MESSAGE)) return false;
  c->chunked = coded;
  c->body_length = coded ? 0 : length;
  if (expect && (coded || length > 0)) {
    /* only a connection that needs no login is answered here, and only
    ** without TLS (a record that could not go out whole could not be
    ** taken back) */
    request_ctx* ctx = ctx_of(c);
    if (!may_answer || ctx->auth_user != SEC_NO_SECURITY || c->soap->ssl) return false;
    if (!send_continue(c, failed)) return false;
    ctx->pre_continue = 1;
  }
  return true;
}

/* The body begins: its time limit and its rate window. */
void body_begins(soap_loop* loop, loop_conn* c, long long now) {
  const soap_config* cfg = config_of(loop);
  c->phase = lp_body;
  c->deadline = cfg->body_timeout > 0 ? now + cfg->body_timeout * 1000LL : 0;
  c->window_ms = cfg->min_rate > 0 ? now : 0;
  c->window_bytes = 0;
}

/* What the bytes kept say of the request. */
enum class plan_result {
  more,  /* it goes on past them */
  whole, /* it is in */
  task,  /* its task must look at it now (see the opening comment) */
  fail   /* the connection is to close */
};

/* Looks at the bytes kept since the last look. may_answer: "100 Continue"
** may be sent from here (else such a request is its task's at once). */
plan_result plan(soap_loop* loop, loop_conn* c, long long now, bool may_answer) {
  const char* data = nullptr;
  size_t len = 0;
  zsoap_input_kept(c->soap, &data, &len);
  if (c->phase == lp_head) {
    if (c->scanned >= len) return plan_result::more;
    size_t lead = 0;
    size_t used = http_head_scan_bytes(&c->head, data + c->scanned, len - c->scanned, &lead);
    if (c->head.result == HTTP_INPUT_BAD) return plan_result::task; /* its task answers the status */
    if (c->head.result != HTTP_INPUT_DONE) {
      c->scanned = len;
      if (len <= k_head_most) return plan_result::more;
      ctx_of(c)->head_too_long = 1;
      return plan_result::task;
    }
    c->head_len = c->scanned + used;
    c->scanned = c->head_len;
    bool failed = false;
    if (!plan_body(c, data, c->head_len, may_answer, &failed)) return failed ? plan_result::fail : plan_result::task;
    body_begins(loop, c, now);
  }
  if (c->phase != lp_body) return plan_result::more;
  if (!c->chunked) return len - c->head_len < c->body_length ? plan_result::more : plan_result::whole;
  /* the chunks are decoded on a copy, to find their end; the kept bytes
  ** stay as they came, for the reader */
  char scratch[16384];
  while (c->scanned < len) {
    size_t n = len - c->scanned < sizeof scratch ? len - c->scanned : sizeof scratch;
    memcpy(scratch, data + c->scanned, n);
    size_t used = 0;
    c->chunk_data += http_chunks_decode(&c->chunks, scratch, n, &used);
    c->scanned += used;
    if (c->chunks.result != HTTP_INPUT_MORE) return plan_result::whole; /* or its task refuses it */
    if (c->chunk_data > static_cast<unsigned long long>(TOLV_MAX_MESSAGE)) return plan_result::task;
  }
  return plan_result::more;
}

/* Looks at the bytes kept since the last look: true when the connection
** left the loop (its request went to its task, or it was closed). */
bool advance(soap_loop* loop, loop_conn* c, long long now) {
  switch (plan(loop, c, now, true)) {
    case plan_result::more:
      return false;
    case plan_result::fail:
      close_conn(loop, c, false, false);
      return true;
    default:
      hand_over(loop, c);
      return true;
  }
}

/* One read: bytes, 0 at the end of the input, -1 to wait for *events, -2
** on an error. */
long read_some(loop_conn* c, char* buf, size_t len, int* events) {
  struct soap* soap = c->soap;
  if (soap->ssl) {
    ERR_clear_error();
    int n = SSL_read(soap->ssl, buf, static_cast<int>(len));
    if (n > 0) return n;
    int err = SSL_get_error(soap->ssl, n);
    if (err == SSL_ERROR_ZERO_RETURN) return 0;
    if (err == SSL_ERROR_WANT_READ || err == SSL_ERROR_WANT_WRITE) {
      *events = err == SSL_ERROR_WANT_READ ? VQOS_EVENT_IN : VQOS_EVENT_OUT;
      return -1;
    }
    if (err == SSL_ERROR_SYSCALL && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
      *events = VQOS_EVENT_IN;
      return -1;
    }
    return -2;
  }
  long n = vqos_recv(c->fd, buf, len, VQOS_DONT_WAIT);
  if (n >= 0) return n;
  if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
    *events = VQOS_EVENT_IN;
    return -1;
  }
  return -2;
}

/* Reads what has come, as far as it goes without waiting. */
void read_conn(soap_loop* loop, loop_conn* c) {
  char buf[16384];
  size_t turn = 0;
  const soap_config* cfg = config_of(loop);
  for (;;) {
    int events = VQOS_EVENT_IN;
    long n = read_some(c, buf, sizeof buf, &events);
    long long now = zsoap_clock_ms();
    if (n > 0) {
      if (!zsoap_input_keep(c->soap, buf, static_cast<size_t>(n))) {
        log_message("rid:%u; out of memory", ctx_of(c)->rid);
        close_conn(loop, c, false, false);
        return;
      }
      long long rdwr = engine_ms(cfg->rdwr_timeout);
      c->read_by = rdwr > 0 ? now + rdwr : 0;
      if (c->phase == lp_body) c->window_bytes += static_cast<unsigned long long>(n);
      if (advance(loop, c, now)) return;
      turn += static_cast<size_t>(n);
      /* a fast client waits its turn; a TLS session may hold more than the
      ** socket shows, so it reads on */
      if (turn >= k_read_turn && !c->soap->ssl) {
        if (!arm(loop, c, VQOS_EVENT_IN)) close_conn(loop, c, false, false);
        return;
      }
      continue;
    }
    if (n == -1) {
      if (!arm(loop, c, events)) close_conn(loop, c, false, false);
      return;
    }
    /* the input ended: a request begun goes to its task, which reads its
    ** end as a request cut short; else the connection has simply ended */
    const char* data = nullptr;
    size_t kept = 0;
    zsoap_input_kept(c->soap, &data, &kept);
    if (kept > 0)
      hand_over(loop, c);
    else
      close_conn(loop, c, true, false);
    return;
  }
}

/* The first request's head counts from the accept, as the reader's does. */
void head_begins(soap_loop* loop, loop_conn* c, long long from, long long now) {
  const soap_config* cfg = config_of(loop);
  ctx_of(c)->head_too_long = 0;
  c->phase = lp_head;
  c->head = http_head_scan{};
  c->scanned = c->head_len = 0;
  c->chunked = false;
  c->body_length = c->chunk_data = 0;
  c->chunks = http_chunks{};
  c->window_ms = 0;
  c->deadline = cfg->header_timeout > 0 ? from + cfg->header_timeout * 1000LL : 0;
  long long rdwr = engine_ms(cfg->rdwr_timeout);
  c->read_by = rdwr > 0 ? now + rdwr : 0;
}

/* Whether the client's first handshake record (its hello) is in, peeked
** at in the socket: the server's part of that step (key exchange and
** signature) is the handshake's costly one, made on a task. A first
** record that is no handshake record counts as in: the step fails at
** once. */
bool hello_in(loop_conn* c) {
  unsigned char head[5];
  long n = vqos_recv(c->fd, head, sizeof head, VQOS_PEEK | VQOS_DONT_WAIT);
  if (n <= 0) return n == 0; /* the end: the step sees it */
  if (n < 5) return false;
  if (head[0] != 0x16) return true;
  size_t whole = 5 + (static_cast<size_t>(head[3]) << 8 | head[4]);
  std::vector<unsigned char> record(whole);
  n = vqos_recv(c->fd, record.data(), whole, VQOS_PEEK | VQOS_DONT_WAIT);
  return n == static_cast<long>(whole);
}

/* The task of the handshake's first step: its outcome is kept for the
** loop, which takes the connection back. */
void hello_task(void* arg) {
  struct soap* soap = static_cast<struct soap*>(arg);
  request_ctx* ctx = soap_request_ctx(soap);
  loop_conn* c = ctx->waiting;
  soap_loop* loop = ctx->server->loop;
  if (zsoap_plain_http_hint(c->fd, 0, ctx->rid)) {
    /* a plain HTTP request where the hello should be: answered, then closed */
    c->outcome_hinted = true;
    c->outcome_rc = -1;
    c->outcome_err = SSL_ERROR_SSL;
    c->outcome_code = 0;
  } else {
    ERR_clear_error();
    c->outcome_rc = SSL_do_handshake(soap->ssl);
    c->outcome_err = c->outcome_rc == 1 ? SSL_ERROR_NONE : SSL_get_error(soap->ssl, c->outcome_rc);
    c->outcome_code = ERR_peek_error();
  }
  c->outcome_kept = true;
  {
    std::lock_guard<std::mutex> hold(loop->mutex);
    if (!loop->stopped) {
      loop->parked.push_back(c);
      vqos_wakeup_post(loop->wake);
      return;
    }
  }
  close_conn(loop, c, false, false);
}

/* One step of the TLS handshake. */
void handshake_step(soap_loop* loop, loop_conn* c) {
  struct soap* soap = c->soap;
  int rc, err;
  unsigned long code;
  if (c->outcome_kept && c->outcome_hinted) {
    close_conn(loop, c, false, false);
    return;
  }
  if (c->outcome_kept) {
    c->outcome_kept = false;
    rc = c->outcome_rc;
    err = c->outcome_err;
    code = c->outcome_code;
  } else {
    if (!c->hello_on_task) {
      if (!hello_in(c)) {
        if (!arm(loop, c, VQOS_EVENT_IN)) close_conn(loop, c, false, false);
        return;
      }
      /* the costly step goes to a task, so that the loop's other
      ** connections do not wait for it */
      c->hello_on_task = true;
      list_drop(loop, c);
      /* out of the set meanwhile: no event may reach the session the task has */
      vqos_events_remove(loop->set, c->fd);
      soap_server* server = loop->server;
      if (server->core && server->core->thread_pool &&
          vqTPEnqueueCall(server->core->thread_pool, hello_task, soap, server) == 0)
        return;
      list_add(loop, c);
    }
    ERR_clear_error();
    rc = SSL_do_handshake(soap->ssl);
    err = rc == 1 ? SSL_ERROR_NONE : SSL_get_error(soap->ssl, rc);
    code = ERR_peek_error();
  }
  if (rc == 1) {
    soap->imode |= SOAP_ENC_SSL;
    soap->omode |= SOAP_ENC_SSL;
    request_ctx* ctx = ctx_of(c);
    if (ctx->refuse_fault) {
      hand_over(loop, c); /* its task sends the refusal */
      return;
    }
    long long now = zsoap_clock_ms();
    head_begins(loop, c, ctx->accepted_ms != 0 ? ctx->accepted_ms : now, now);
    read_conn(loop, c);
    return;
  }
  if (err == SSL_ERROR_WANT_READ || err == SSL_ERROR_WANT_WRITE) {
    if (!arm(loop, c, err == SSL_ERROR_WANT_READ ? VQOS_EVENT_IN : VQOS_EVENT_OUT))
      close_conn(loop, c, false, false);
    return;
  }
  log_message("error in soap_ssl_accept()");
  log_message("rid:%u; TLS handshake failed: %s", ctx_of(c)->rid,
              code != 0 ? ERR_reason_error_string(code) ? ERR_reason_error_string(code) : "unknown"
                        : "the connection ended");
  close_conn(loop, c, false, false);
}

/* A connection given back by its task waits for its next request: the
** time of its head from now, and, with TLS, a socket that does not block
** (its task's reads blocked; the loop's must not; a plain socket stays
** blocking, its reads here each say not to wait). */
bool wait_again(soap_loop* loop, loop_conn* c, long long now) {
  head_begins(loop, c, now, now);
  if (c->soap->ssl) {
    if (vqos_socket_make_nonblocking(c->fd) != 0) return false;
    ctx_of(c)->kernel_sock = 0;
  }
  list_add(loop, c);
  return true;
}

/* A connection given back with more to look at than the set shows: the
** next request kept whole already, or bytes the TLS session holds. */
void resume(soap_loop* loop, loop_conn* c) {
  long long now = zsoap_clock_ms();
  if (!wait_again(loop, c, now)) {
    close_conn(loop, c, false, false);
    return;
  }
  if (advance(loop, c, now)) return;
  if (c->soap->ssl) {
    read_conn(loop, c);
    return;
  }
  if (!arm(loop, c, VQOS_EVENT_IN)) close_conn(loop, c, false, false);
}

/* Judges every waiting connection against its time limits and rate; the
** time of the next judgement is left in next_tick. */
void judge(soap_loop* loop, long long now) {
  const soap_config* cfg = config_of(loop);
  std::vector<loop_conn*> all;
  {
    /* a connection on the list is the loop's: no task has it */
    std::lock_guard<std::mutex> hold(loop->mutex);
    all.assign(loop->waiting.begin(), loop->waiting.end());
  }
  for (loop_conn* c : all) {
    request_ctx* ctx = ctx_of(c);
    bool late = c->deadline != 0 && now >= c->deadline;
    bool stalled = c->read_by != 0 && now >= c->read_by;
    if (c->phase == lp_handshake && (late || stalled)) {
      log_message("error in soap_ssl_accept()");
      log_message("rid:%u; no TLS handshake within its time; connection closed", ctx->rid);
      close_conn(loop, c, false, false);
    } else if (c->phase == lp_head && late) {
      log_message("rid:%u; no complete request headers within %d s; connection closed", ctx->rid,
                  cfg->header_timeout);
      close_conn(loop, c, true, false);
    } else if (c->phase == lp_body && late) {
      log_message("rid:%u; request body not complete within %d s; connection closed", ctx->rid,
                  cfg->body_timeout);
      close_conn(loop, c, false, false);
    } else if (stalled) {
      log_message("rid:%u; nothing read within the read/write time-out; connection closed", ctx->rid);
      close_conn(loop, c, false, false);
    } else if (c->phase == lp_body && c->window_ms != 0 && now - c->window_ms >= k_rate_window_ms) {
      unsigned long long need = static_cast<unsigned long long>(cfg->min_rate) *
                                static_cast<unsigned long long>(now - c->window_ms) / 1000;
      if (c->window_bytes < need) {
        log_message("rid:%u; request body arrives slower than %d bytes/s; connection closed",
                    ctx->rid, cfg->min_rate);
        close_conn(loop, c, false, true);
      } else {
        c->window_ms = now;
        c->window_bytes = 0;
      }
    }
  }
  loop->next_tick = now + k_tick_ms;
}

}  // namespace

soap_loop* zsoap_loop_create(soap_server* server) {
  soap_loop* loop = new (std::nothrow) soap_loop;
  if (loop == nullptr) return nullptr;
  loop->server = server;
  loop->set = vqos_events_create();
  loop->wake = vqos_wakeup_create();
  if (loop->set < 0 || loop->wake < 0 ||
      vqos_events_add(loop->set, loop->wake, VQOS_EVENT_IN, &loop->wake_tag) != 0) {
    zsoap_loop_destroy(loop);
    return nullptr;
  }
  return loop;
}

void zsoap_loop_destroy(soap_loop* loop) {
  if (loop == nullptr) return;
  if (loop->set >= 0) vqos_close(loop->set);
  if (loop->wake >= 0) vqos_close(loop->wake);
  delete loop;
}

bool zsoap_loop_take(soap_loop* loop, struct soap* soap) {
  request_ctx* ctx = soap_request_ctx(soap);
  if (loop == nullptr || ctx == nullptr || !soap_valid_socket(soap->socket)) return false;
  const soap_config* cfg = config_of(loop);
  loop_conn* c = new (std::nothrow) loop_conn;
  if (c == nullptr) return false;
  c->soap = soap;
  c->fd = soap->socket;
  if (cfg->ssl) {
    soap->ssl = soap->ctx != nullptr ? SSL_new(soap->ctx) : nullptr;
    BIO* bio = soap->ssl != nullptr ? BIO_new_socket(c->fd, BIO_NOCLOSE) : nullptr;
    if (bio == nullptr) {
      if (soap->ssl) SSL_free(soap->ssl);
      soap->ssl = nullptr;
      delete c;
      return false;
    }
    SSL_set_bio(soap->ssl, bio, bio);
    SSL_set_accept_state(soap->ssl);
  }
  if ((cfg->ssl && vqos_socket_make_nonblocking(c->fd) != 0) ||
      vqos_events_add(loop->set, c->fd, VQOS_EVENT_IN | VQOS_EVENT_ONCE, c) != 0) {
    if (soap->ssl) SSL_free(soap->ssl);
    soap->ssl = nullptr;
    vqos_socket_make_blocking(c->fd);
    delete c;
    return false;
  }
  ctx->waiting = c;
  if (cfg->ssl) ctx->kernel_sock = 0;
  list_add(loop, c);
  long long now = zsoap_clock_ms();
  if (cfg->ssl) {
    c->phase = lp_handshake;
    long long limit = engine_ms(zsoap_handshake_timeout(cfg->rdwr_timeout, cfg->header_timeout));
    c->deadline = (ctx->accepted_ms != 0 ? ctx->accepted_ms : now) + limit;
    /* the client's first flight may be here already */
    handshake_step(loop, c);
  } else {
    head_begins(loop, c, ctx->accepted_ms != 0 ? ctx->accepted_ms : now, now);
  }
  return true;
}

bool zsoap_loop_park(soap_loop* loop, struct soap* soap) {
  request_ctx* ctx = soap_request_ctx(soap);
  if (loop == nullptr || ctx == nullptr || ctx->waiting == nullptr) return false;
  loop_conn* c = ctx->waiting;
  const char* kept = nullptr;
  size_t kept_len = 0;
  zsoap_input_kept(soap, &kept, &kept_len);
  if (kept_len > 0 || (soap->ssl && SSL_has_pending(soap->ssl))) {
    /* more than the set shows: the loop looks at it */
    {
      std::lock_guard<std::mutex> hold(loop->mutex);
      if (loop->stopped) return false;
      loop->parked.push_back(c);
    }
    zsoap_loop_wake(loop);
    return true;
  }
  /* Else it waits for its next bytes at once, from this thread, and the
  ** loop is not woken for it: listed and armed under the loop's mutex, so
  ** that a stop either finds it or is seen here. Once armed it is the
  ** loop's. */
  if (soap->ssl) {
    if (vqos_socket_make_nonblocking(c->fd) != 0) return false;
    ctx->kernel_sock = 0;
  }
  std::lock_guard<std::mutex> hold(loop->mutex);
  if (loop->stopped) return false;
  long long now = zsoap_clock_ms();
  head_begins(loop, c, now, now);
  c->where = loop->waiting.insert(loop->waiting.end(), c);
  c->listed = true;
  if (!arm(loop, c, VQOS_EVENT_IN)) {
    loop->waiting.erase(c->where);
    c->listed = false;
    return false;
  }
  return true;
}

void zsoap_loop_wake(soap_loop* loop) {
  if (loop != nullptr) vqos_wakeup_post(loop->wake);
}

bool zsoap_loop_wait(soap_loop* loop, int listen_fd, soap_refusals* refusals) {
  if (listen_fd != loop->listen_fd) {
    if (loop->listen_fd >= 0) vqos_events_remove(loop->set, loop->listen_fd);
    loop->listen_fd = -1;
    if (listen_fd >= 0 && vqos_events_add(loop->set, listen_fd, VQOS_EVENT_IN, &loop->listen_tag) == 0)
      loop->listen_fd = listen_fd;
  }
  long long now = zsoap_clock_ms();
  int wait_ms = 1000;
  bool any;
  {
    std::lock_guard<std::mutex> hold(loop->mutex);
    any = !loop->waiting.empty();
  }
  if (any) {
    long long left = loop->next_tick - now;
    wait_ms = left <= 0 ? 0 : left < k_tick_ms ? static_cast<int>(left) : k_tick_ms;
  }
  /* the refusals poll their own sockets beside the set's descriptor */
  if (zsoap_refusals_pending(refusals) > 0) {
    zsoap_refusals_wait(refusals, loop->set, wait_ms);
    wait_ms = 0;
  }
  vqos_event got[64];
  int n = vqos_events_wait(loop->set, got, 64, wait_ms);
  bool listen_ready = loop->listen_fd < 0;
  for (int i = 0; i < n; i++) {
    if (got[i].data == &loop->listen_tag) {
      listen_ready = true;
    } else if (got[i].data == &loop->wake_tag) {
      vqos_wakeup_clear(loop->wake);
      std::vector<loop_conn*> back;
      {
        std::lock_guard<std::mutex> hold(loop->mutex);
        back.swap(loop->parked);
      }
      for (loop_conn* c : back) {
        if (c->phase == lp_handshake) {
          list_add(loop, c);
          handshake_step(loop, c);
        } else {
          resume(loop, c);
        }
      }
    } else {
      loop_conn* c = static_cast<loop_conn*>(got[i].data);
      if (c->phase == lp_handshake)
        handshake_step(loop, c);
      else if (c->phase != lp_busy)
        read_conn(loop, c);
    }
  }
  now = zsoap_clock_ms();
  if (now >= loop->next_tick) judge(loop, now);
  return listen_ready;
}

void zsoap_loop_stop(soap_loop* loop) {
  if (loop == nullptr) return;
  std::vector<loop_conn*> back;
  {
    std::lock_guard<std::mutex> hold(loop->mutex);
    loop->stopped = true;
    back.swap(loop->parked);
  }
  for (loop_conn* c : back) close_conn(loop, c, false, false);
  for (;;) {
    loop_conn* c = nullptr;
    {
      std::lock_guard<std::mutex> hold(loop->mutex);
      if (loop->waiting.empty()) break;
      c = loop->waiting.front();
    }
    close_conn(loop, c, false, false);
  }
  if (loop->listen_fd >= 0) vqos_events_remove(loop->set, loop->listen_fd);
  loop->listen_fd = -1;
}

void zsoap_loop_forget(struct loop_conn* place) { delete place; }

int zsoap_handshake_timeout(int rdwr, int header) {
  int limit = header > 0 && header < k_handshake_seconds ? header : static_cast<int>(k_handshake_seconds);
  if (rdwr > 0 && rdwr < limit) return rdwr;
  if (rdwr < 0 && -static_cast<long long>(rdwr) < limit * 1000000LL) return rdwr;
  return limit;
}

void zsoap_loop_task_begins(soap_loop* loop, struct soap* soap) {
  request_ctx* ctx = soap_request_ctx(soap);
  if (loop != nullptr && ctx != nullptr && ctx->waiting != nullptr) loop->queued.fetch_sub(1);
}

bool zsoap_loop_linger(soap_loop* loop, struct soap* soap) {
  request_ctx* ctx = soap_request_ctx(soap);
  loop_conn* c = ctx != nullptr ? ctx->waiting : nullptr;
  /* a request that waits for a task has the task first */
  if (loop == nullptr || c == nullptr || loop->queued.load() > 0) return false;
  long long now = zsoap_clock_ms();
  head_begins(loop, c, now, now);
  plan_result r = plan(loop, c, now, false);
  if (r != plan_result::more) return r != plan_result::fail;
  if (!(soap->ssl && SSL_has_pending(soap->ssl)) && vqos_wait_readable(c->fd, k_linger_ms) <= 0) return false;
  /* a TLS record only half in would block the session's read: its socket
  ** waits no more, and the next read of the task makes it block again */
  if (soap->ssl) {
    if (vqos_socket_make_nonblocking(c->fd) != 0) return false;
    ctx->kernel_sock = 0;
  }
  char buf[16384];
  for (;;) {
    int events = 0;
    long n = read_some(c, buf, sizeof buf, &events);
    /* the end, an error or nothing more: the loop sees to it */
    if (n <= 0 || !zsoap_input_keep(soap, buf, static_cast<size_t>(n))) return false;
    r = plan(loop, c, zsoap_clock_ms(), false);
    if (r != plan_result::more) return r != plan_result::fail;
  }
}
