// Fuzzes the reading of regex-library documents: the input is read as a
// plain document and filled into a regex library (columns, rules, options,
// locale and vault properties), every rule is compiled, and a library that
// reads is written back to a document, which must read again into as many
// rules.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "fuzz_util.h"
#include "tamsel.h"
#include "vqi_regexlib.h"
#include "vqi_session.h"
#include "vqi_xml.h"

static vq_session* handle = nullptr;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  handle = vqfuzz::open_handle();
  return 0;
}

// Reads doc into a fresh stub; the stub, or none.
static vq_library_stub* read_library(const vq_xml* doc) {
  return vqfuzz::stub_filled(
      VQ_LIB_REGEX,
      [&](vq_library_stub* stub) {
        int rc = vqi_regexlib_data_init(handle, stub);
        return rc < 0 ? rc : vqi_regexlib_read(handle, stub, doc);
      },
      [](vq_library_stub* stub) { vqi_regexlib_unloader(handle, stub, nullptr); });
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vqi_session_error_reset(handle);
  vq_xml* doc = nullptr;
  vqi_xml_read_buffer(handle, "fuzz", data, size, 0, &doc);
  if (!doc) return 0;
  vq_library_stub* stub = read_library(doc);
  if (stub) {
    (void)vqi_regexlib_compile_all(handle, vqi_regexlib_data(stub));
    vq_xml* again = nullptr;
    if (vqi_regexlib_write(handle, stub, &again) == 0) {
      vq_library_stub* second = read_library(again);
      if (!second) abort();
      if (vqi_regexlib_data(second)->rule_count != vqi_regexlib_data(stub)->rule_count) abort();
      vqi_regexlib_unloader(handle, second, nullptr);
      free(second);
      vqx_xml_free(handle, again);
    }
    vqi_regexlib_unloader(handle, stub, nullptr);
    free(stub);
  }
  vqx_xml_free(handle, doc);
  return 0;
}
