// Fuzzes the reading of definition documents: the input is read as a plain
// document and embedded, under its own file type, into the locale document
// of L1 in a knowledge base of its own; a fresh handle loads the locale,
// which reads the element as a definition of whichever type it names, and
// writes every definition it loaded back into a document.
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "fuzz_util.h"
#include "tamsel.h"
#include "vqi_locale.h"
#include "vqi_mrl.h"
#include "vqi_session.h"
#include "vqi_xml.h"

static vq_session* writer = nullptr;
static std::string root;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  root = vqfuzz::make_kb_root("vqfuzz-defn-kb");
  writer = vqfuzz::open_handle();
  return 0;
}

// The "Locale Settings" document of L1 with element embedded; none when
// memory runs short.
static vq_xml* locale_with(vq_xml* element) {
  vq_xml* doc = nullptr;
  if (vqi_xml_create(writer, "Locale Settings", "7.0", &doc) != 0) return nullptr;
  int rc = vqi_xml_addprop(writer, doc, "Locale ISO Code", "L1");
  if (rc == 0) rc = vqi_xml_addprop(writer, doc, "Locale Description", "ISO-8859-1 (Latin-1)");
  if (rc == 0) rc = vqi_xml_addprop(writer, doc, "Locale Code", "800000");
  if (rc == 0) rc = vqi_xml_addprop(writer, doc, "Encoding", "UTF-8");
  if (rc == 0) rc = vqi_xml_addref(writer, doc, element->file_type, VQ_XML_REF_EMBEDDED, element);
  if (rc != 0) {
    vqx_xml_free(writer, element);
    vqx_xml_free(writer, doc);
    return nullptr;
  }
  return doc;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vqi_session_error_reset(writer);
  vq_xml* element = nullptr;
  vqi_xml_read_buffer(writer, "fuzz", data, size, 0, &element);
  if (!element) return 0;
  vq_xml* doc = locale_with(element);
  if (!doc) return 0;
  vqfuzz::locale_file_load(writer, root, doc, [](vq_session* h) {
    int32_t index = vqi_locale_entry_index_of(h, 800000);
    vq_xml* out = nullptr;
    if (index >= 0 && vqi_xml_create(h, "Locale Settings", "7.0", &out) == 0) {
      (void)vqi_defn_locale_embed(h, &h->mrl->locales[index], out);
      vqx_xml_free(h, out);
    }
  });
  return 0;
}
