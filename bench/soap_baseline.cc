/*
** soap_baseline: the peer of bench/soap_load.sh. A minimal server of the
** same gSOAP library as the SOAP port, with the same keep-alive and the same
** threading (one task per connection on an APR-util thread pool): each
** request's head and body are read and a canned response of the given size
** is sent. A GET is answered from the GET hook with a JSON body of that
** size (the peer of bench/rest_load.sh).
**
**   soap_baseline PORT SIZE [KEYFILE]   (with KEYFILE: TLS 1.2 and 1.3)
**
** It prints "ready" when it listens and ends on SIGTERM.
*/
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include <apr_general.h>
#include <apr_thread_pool.h>

#include "stdsoap2.h"

/* The library's namespace table: the baseline reads no XML. */
__attribute__((visibility("default"))) struct Namespace namespaces[] = {
    {nullptr, nullptr, nullptr, nullptr}};

namespace {

std::atomic<bool> g_stop{false};
std::string g_answer;

void on_term(int) { g_stop = true; }

/* The GET hook: the canned body as "application/json". */
int answer_get(struct soap* soap) {
  soap->http_content = "application/json";
  if (soap_response(soap, SOAP_FILE) || soap_send_raw(soap, g_answer.data(), g_answer.size()) ||
      soap_end_send(soap))
    return soap->error;
  return soap->error = SOAP_STOP;
}

void* serve(apr_thread_t*, void* arg) {
  struct soap* soap = static_cast<struct soap*>(arg);
  if (soap->ctx && soap_ssl_accept(soap)) {
    soap_free(soap);
    return nullptr;
  }
  for (int n = 1;; n++) {
    soap_begin(soap);
    if (soap->max_keep_alive > 0 && n >= soap->max_keep_alive) soap->keep_alive = 0;
    if (soap_begin_recv(soap)) {
      /* a GET answered by its hook: the connection goes on when kept alive */
      if (soap->error != SOAP_STOP) break;
      soap_closesock(soap);
      if (!soap_valid_socket(soap->socket)) break;
      continue;
    }
    size_t len = 0;
    if (!soap_http_get_body(soap, &len) || soap_end_recv(soap)) break;
    soap->http_content = "text/xml; charset=utf-8";
    if (soap_response(soap, SOAP_FILE) || soap_send_raw(soap, g_answer.data(), g_answer.size()) ||
        soap_end_send(soap))
      break;
    if (!soap->keep_alive) break;
  }
  soap_destroy(soap);
  soap_end(soap);
  soap_free(soap);
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: soap_baseline PORT SIZE [KEYFILE]\n");
    return 2;
  }
  int port = atoi(argv[1]);
  size_t size = static_cast<size_t>(atol(argv[2]));
  g_answer.assign(size, ' ');
  signal(SIGTERM, on_term);
  signal(SIGPIPE, SIG_IGN);
  apr_initialize();
  apr_pool_t* pool = nullptr;
  apr_pool_create(&pool, nullptr);
  apr_thread_pool_t* threads = nullptr;
  if (apr_thread_pool_create(&threads, 64, 1024, pool) != APR_SUCCESS) return 1;

  struct soap* master = soap_new1(SOAP_IO_KEEPALIVE);
  master->bind_flags = SO_REUSEADDR;
  master->accept_timeout = 1;
  if (argc > 3) {
    soap_ssl_init();
    if (soap_ssl_server_context(master, SOAP_SSL_NO_AUTHENTICATION | SOAP_TLSv1_2 | SOAP_TLSv1_3,
                                argv[3], nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)) {
      soap_print_fault(master, stderr);
      return 1;
    }
  }
  if (!soap_valid_socket(soap_bind(master, "127.0.0.1", port, 100))) {
    soap_print_fault(master, stderr);
    return 1;
  }
  printf("ready\n");
  fflush(stdout);
  while (!g_stop) {
    if (!soap_valid_socket(soap_accept(master))) continue;
    struct soap* copy = soap_copy(master);
    master->socket = SOAP_INVALID_SOCKET;
    if (!copy) continue;
    copy->master = SOAP_INVALID_SOCKET;
    copy->fget = answer_get;
    if (apr_thread_pool_push(threads, serve, copy, 127, master) != APR_SUCCESS) soap_free(copy);
  }
  apr_thread_pool_destroy(threads);
  soap_done(master);
  soap_free(master);
  apr_terminate();
  return 0;
}
