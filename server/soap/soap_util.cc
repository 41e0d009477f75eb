/*
** The trace hook of a connection: the message layer formats its lines here
** and the request_ctx decides where they go (tests collect them).
*/
#include "soap_util.h"

#include <stdarg.h>
#include <stdio.h>

#include "stdsoap2.h"

request_ctx* soap_request_ctx(struct soap* soap) {
  return soap ? static_cast<request_ctx*>(soap->user) : nullptr;
}

unsigned soap_rid(struct soap* soap) {
  request_ctx* ctx = soap_request_ctx(soap);
  return ctx ? ctx->rid : 0;
}

void soap_trace_hook(struct soap* soap, const char* format, ...) {
  request_ctx* ctx = soap_request_ctx(soap);
  if (!ctx || !ctx->trace) return;
  char line[512];
  va_list ap;
  va_start(ap, format);
  vsnprintf(line, sizeof line, format, ap);
  va_end(ap);
  ctx->trace(ctx, line);
}
