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
  const std::string file = root + "/locale/l1.loc.mrl";
  int written = vqi_xml_write(writer, 0, file.c_str(), VQ_XML_SCRAMBLED | VQ_XML_NAME_COMPLETE, doc);
  vqx_xml_free(writer, doc);
  if (written != 0) return 0;
  vq_session* h = vqfuzz::open_kb_handle(root);
  (void)vq_mrl_locale_load(h, 800000, VQ_LOCALE_LOAD_ALL);
  vq_close(h);
  return 0;
}
