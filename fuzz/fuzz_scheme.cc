// Fuzzes the reading of scheme documents: the input is read as a plain
// document and filled into a scheme, as a phrase scheme and as an element
// scheme that ignores case, its header options read as well; a scheme that
// reads is applied to a few values and written back to a document, which
// is read again.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "fuzz_util.h"
#include "tamsel.h"
#include "vqi_scheme.h"
#include "vqi_session.h"
#include "vqi_xml.h"

static vq_session* handle = nullptr;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  handle = vqfuzz::open_kb_handle(vqfuzz::make_kb_root("vqfuzz-scheme-kb"));
  return 0;
}

// Reads doc into a fresh stub under options; the stub, or none.
static vq_library_stub* read_scheme(const vq_xml* doc, uint32_t options) {
  return vqfuzz::stub_filled(
      VQ_LIB_SCHEME,
      [&](vq_library_stub* stub) { return vqi_scheme_read(handle, stub, doc, options, -1, 0); },
      [](vq_library_stub* stub) { vqi_scheme_unloader(handle, stub, nullptr); });
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vq_xml* doc = nullptr;
  vqi_session_error_reset(handle);
  vqi_xml_read_buffer(handle, "fuzz", data, size, 0, &doc);
  if (!doc) return 0;
  static const uint32_t option_sets[] = {0, VQ_SCHEME_OPT_ELEMENT | VQ_SCHEME_OPT_NOCASE |
                                                VQ_SCHEME_OPT_MULTIPLE};
  static const char* const values[] = {"100 North East Main Street", "Chris", "", "St St Dr"};
  for (uint32_t options : option_sets) {
    vqi_session_error_reset(handle);
    vq_library_stub* stub = read_scheme(doc, options);
    if (!stub) continue;
    static char storage[4][1025];
    char* outputs[4] = {storage[0], storage[1], storage[2], storage[3]};
    for (const char* value : values) {
      uint32_t count = 0, found = 0;
      (void)vqi_scheme_apply(handle, stub, value, 4, sizeof storage[0], 0,
                             vqi_scheme_data(stub)->options, 0, outputs, &count, &found);
    }
    vq_xml* again = nullptr;
    if (vqi_scheme_write(handle, stub, vqi_scheme_data(stub)->options, &again) == 0) {
      vq_library_stub* second = read_scheme(again, vqi_scheme_data(stub)->options);
      if (second) {
        vqi_scheme_unloader(handle, second, nullptr);
        free(second);
      }
      vqx_xml_free(handle, again);
    }
    vqi_scheme_unloader(handle, stub, nullptr);
    free(stub);
  }
  vqx_xml_free(handle, doc);
  return 0;
}
