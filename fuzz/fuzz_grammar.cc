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

// Reads doc into a fresh stub; 0 and the stub, or the failure (no stub).
static int read_grammar(const vq_xml* doc, vq_library_stub** out) {
  *out = nullptr;
  vq_library_stub* stub = (vq_library_stub*)calloc(1, sizeof *stub);
  if (!stub) abort();
  strcpy(stub->name, "fuzz");
  stub->type = VQ_LIB_GRAMMAR;
  int rc = vqi_grammar_data_init(handle, stub);
  if (rc >= 0) rc = vqi_grammar_from_xml(handle, stub, doc);
  if (rc < 0) {
    vqi_grammar_unloader(handle, stub, nullptr);
    free(stub);
    return rc;
  }
  *out = stub;
  return 0;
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
  vq_library_stub* stub = nullptr;
  if (read_grammar(doc, &stub) == 0) {
    vq_xml* again = nullptr;
    if (vqi_grammar_to_xml(handle, stub, &again) == 0) {
      vq_library_stub* second = nullptr;
      if (read_grammar(again, &second) != 0) abort();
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
