// Fuzzes the reading of the requests of one kept-alive connection: the
// input arrives in pieces whose sizes its first byte chooses, through the
// connection's receive wrapper and header hook, which hand the engine one
// request's head, then its body to its Content-Length or decoded to its
// last chunk, keep the bytes beyond it for the next request and pass a
// body's unread rest over at its end. Each body read must stay within its
// announced length.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "soap_conn.h"
#include "soap_schema.h"
#include "soap_util.h"
#include "stdsoap2.h"

namespace {

struct feed {
  const uint8_t* data;
  size_t size;
  size_t pos;
  size_t piece;
};

feed g_feed;

size_t feed_recv(struct soap* soap, char* buf, size_t len) {
  (void)soap;
  size_t n = g_feed.size - g_feed.pos;
  if (n > g_feed.piece) n = g_feed.piece;
  if (n > len) n = len;
  memcpy(buf, g_feed.data + g_feed.pos, n);
  g_feed.pos += n;
  return n;
}

int no_hook(struct soap* soap) { return soap->error = SOAP_STOP; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  g_feed = {data + 1, size - 1, 0, static_cast<size_t>(data[0] % 64) + 1};
  struct soap* soap = soap_new();
  soap->frecv = feed_recv;
  soap->recv_maxlength = TOLV_MAX_MESSAGE; /* as the server's connections have */
  soap->fget = soap->fput = soap->fdel = soap->fhead = soap->fopt = no_hook;
  soap->fparsehdr = http_parse_header_hook;
  request_ctx* ctx = static_cast<request_ctx*>(calloc(1, sizeof(request_ctx)));
  ctx->owned = 1;
  ctx->rid = 1;
  soap->user = ctx;
  zsoap_trace_attach(soap, ctx);
  soap_set_imode(soap, SOAP_IO_KEEPALIVE);
  for (int n = 0; n < 8; n++) {
    soap_destroy(soap);
    soap_end(soap);
    soap_begin(soap);
    zsoap_request_begin(soap, 0);
    if (soap_begin_recv(soap)) {
      if (soap->error < SOAP_STOP || !zsoap_request_end(soap)) break;
      continue;
    }
    if (zsoap_request_refused(soap)) break;
    zsoap_request_body_begin(soap);
    char* body = nullptr;
    size_t length = 0;
    bool chunked = ctx->body_chunked != 0;
    unsigned long long announced = ctx->content_length;
    if (http_read_body(soap, &body, &length) != SOAP_OK) break;
    if (!chunked && ctx->length_given && length > announced) abort();
    if (!chunked && !ctx->length_given && length != 0) abort();
    if (!zsoap_request_end(soap)) break;
  }
  zsoap_free_copy(soap);
  return 0;
}
