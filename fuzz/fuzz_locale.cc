// Fuzzes the loading of locale documents: the input is read as a plain
// document, written scrambled as the "locale" file of L1 in a knowledge base
// of its own, and loaded with everything it holds (properties, parent,
// named and embedded data types and definitions) by a fresh handle.
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "fuzz_util.h"
#include "tamsel.h"
#include "vqi_locale.h"
#include "vqi_session.h"
#include "vqi_xml.h"

static vq_session* writer = nullptr;
static std::string root;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  root = vqfuzz::make_kb_root("vqfuzz-locale-kb");
  writer = vqfuzz::open_handle();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vqi_session_error_reset(writer);
  vq_xml* doc = nullptr;
  vqi_xml_read_buffer(writer, "fuzz", data, size, 0, &doc);
  if (!doc) return 0;
  vqfuzz::locale_file_load(writer, root, doc, [](vq_session*) {});
  return 0;
}
