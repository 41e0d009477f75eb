// Fuzzes the reader of a REST create body (POST of a job-flow definition):
// the JSON parse with its depth limit, the members "name" and "content",
// and the base64 decoding of the content into the request's memory. Any input
// must end in a usable definition or in a refusal, never in a crash.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "rest_defns.h"
#include "soap_call.h"
#include "soap_util.h"
#include "stdsoap2.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  struct soap* soap = soap_new();
  request_ctx ctx{};
  ctx.rid = 1;
  soap->user = &ctx;
  const char* name = nullptr;
  unsigned char* bytes = nullptr;
  int length = 0;
  if (rest_read_create_body(zsoap_call(soap), reinterpret_cast<const char*>(data), size, &name, &bytes,
                            &length) == 0) {
    /* the stored data are the decoded content, a zero byte behind them */
    if (!name || !bytes || length < 1 || bytes[length] != 0) __builtin_trap();
  }
  soap->user = nullptr;
  soap_destroy(soap);
  soap_end(soap);
  soap_free(soap);
  return 0;
}
