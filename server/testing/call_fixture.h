/*
** A call context in memory, as a front end fills one for a request: a
** core, the connection's user slot, a rid, the request's memory (freed
** with the record), and a port and an answer table that record what the
** layers below answer and end instead of writing to a connection. Tests of
** the REST interface and of the real-time services take requests through
** it without the SOAP port.
*/
#ifndef SERVER_TESTING_CALL_FIXTURE_H
#define SERVER_TESTING_CALL_FIXTURE_H

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "call_ctx.h"
#include "security.h"

namespace vqsrv {

struct test_call {
  call_ctx cx{};
  auth_user* user = SEC_NO_SECURITY;   /* the connection's user slot */
  auth_user* login = SEC_NO_SECURITY;  /* whom the port's login puts into an empty slot */
  unsigned long long sent = 0;
  /* One line per answer, in order: "error <fault text>" or "error <status>",
  ** "data_svc", "data_svc_params", "data_svc_vars", "proc_svc"; and the
  ** number of times the port ended the connection. */
  std::vector<std::string> answers;
  int ended = 0;
  std::vector<void*> memory;

  explicit test_call(zns_core* core = nullptr, uint32_t rid = 11) { Reset(core, rid); }
  ~test_call() { Free(); }
  test_call(const test_call&) = delete;
  test_call& operator=(const test_call&) = delete;

  /* A fresh request of the same connection: the request's memory and
  ** the context made anew, the user slot and the records kept. */
  void Reset(zns_core* core, uint32_t rid) {
    Free();
    cx = call_ctx{};
    cx.core = core;
    cx.user = &user;
    cx.rid = rid;
    cx.conn = this;
    cx.sent = &sent;
    cx.ra = result_alloc{allocate, duplicate, release, this};
    cx.rest = 0;
    cx.port = &port();
    cx.answer = &answer();
  }
  void Free() {
    for (void* p : memory) free(p);
    memory.clear();
  }
  /* The caller of the requests that follow. */
  void LogIn(auth_user* who) {
    user = who;
    login = who;
  }

  static test_call* of(call_ctx* c) { return static_cast<test_call*>(c->conn); }
  static void* allocate(const result_alloc* ra, size_t size) {
    void* p = malloc(size ? size : 1);
    if (p) static_cast<test_call*>(ra->context)->memory.push_back(p);
    return p;
  }
  static char* duplicate(const result_alloc* ra, const char* text) {
    if (!text) return nullptr;
    size_t n = strlen(text) + 1;
    char* p = static_cast<char*>(allocate(ra, n));
    if (p) memcpy(p, text, n);
    return p;
  }
  static void release(const result_alloc*, void*) {}

  static const call_port& port() {
    static const call_port table = {
        [](call_ctx* c) {
          test_call* t = of(c);
          if (!*c->user) *c->user = t->login;
        },
        [](call_ctx* c) { of(c)->ended++; },
    };
    return table;
  }
  static const call_answer& answer() {
    static const call_answer table = {
        [](call_ctx* c, svc_response*) { return Record(c, "data_svc"); },
        [](call_ctx* c, svc_params_response*) { return Record(c, "data_svc_params"); },
        [](call_ctx* c, svc_vars_response*) { return Record(c, "data_svc_vars"); },
        [](call_ctx* c, proc_svc_response*) { return Record(c, "proc_svc"); },
        [](call_ctx* c) {
          return Record(c, std::string("error ") + (c->fault ? c->fault : std::to_string(c->error)));
        },
    };
    return table;
  }
  static int Record(call_ctx* c, const std::string& line) {
    of(c)->answers.push_back(line);
    return 0;
  }
};

}  // namespace vqsrv

#endif /* SERVER_TESTING_CALL_FIXTURE_H */
