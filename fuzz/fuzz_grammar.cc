// Fuzzes the reading of grammar documents: the input is read as a plain
// document and filled into a grammar (categories, "Rule" texts with their
// CategoryQty, duplicate and unknown names); a grammar that reads is
// written back to a document, which must read again into an equal number of
// categories and rules.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "fuzz_util.h"
#include "tamsel.h"
#include "vqi_grammar.h"
#include "vqi_xml.h"

static vq_session* handle = nullptr;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  handle = vqfuzz::open_handle();
  return 0;
}

// Reads doc into a fresh stub; the stub, or none.
static vq_library_stub* read_grammar(const vq_xml* doc) {
  return vqfuzz::stub_filled(
      VQ_LIB_GRAMMAR,
      [&](vq_library_stub* stub) {
        int rc = vqi_grammar_data_init(handle, stub);
        return rc < 0 ? rc : vqi_grammar_from_xml(handle, stub, doc);
      },
      [](vq_library_stub* stub) { vqi_grammar_unloader(handle, stub, nullptr); });
}

// Categories plus rules of a grammar.
static uint32_t size_of(vq_library_stub* stub) {
  uint32_t n = vqi_grammar_category_count(stub);
  for (uint32_t i = 0; i < vqi_grammar_category_count(stub); i++)
    n += vqi_grammar_category_rule_count(vqi_grammar_category_get(stub, (int32_t)i));
  return n;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vqi_session_error_reset(handle);
  vq_xml* doc = nullptr;
  vqi_xml_read_buffer(handle, "fuzz", data, size, 0, &doc);
  if (!doc) return 0;
  vq_library_stub* stub = read_grammar(doc);
  if (stub) {
    vq_xml* again = nullptr;
    if (vqi_grammar_to_xml(handle, stub, &again) == 0) {
      vq_library_stub* second = read_grammar(again);
      if (!second) abort();
      if (size_of(second) != size_of(stub)) abort();
      vqi_grammar_unloader(handle, second, nullptr);
      free(second);
      vqx_xml_free(handle, again);
    }
    vqi_grammar_unloader(handle, stub, nullptr);
    free(stub);
  }
  vqx_xml_free(handle, doc);
  return 0;
}
