// Fuzzes the SOAP port's request path in memory: the input is the body of
// an HTTP POST that the engine reads and zsoap_dispatch dispatches, with a
// handler table that answers every operation.
#include <stddef.h>
#include <stdint.h>

#include <string>

#include "soap_dispatch.h"
#include "soap_memconn.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    soap_ops = zsoap_memconn_answer_all();
    return true;
  }();
  (void)ready;
  std::string body(reinterpret_cast<const char*>(data), size);
  std::string http = "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                     "Content-Type: text/xml; charset=utf-8\r\n"
                     "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  struct soap* soap = soap_new();
  soap_memconn conn;
  request_ctx ctx{};
  ctx.rid = 1;
  zsoap_memconn_attach(soap, &conn, &ctx);
  int command = 0;
  void* request = nullptr;
  zsoap_memconn_serve(soap, &conn, http, &command, &request);
  soap_destroy(soap);
  soap_end(soap);
  soap_free(soap);
  return 0;
}
