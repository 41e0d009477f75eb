// Fuzzes the XML reader with arbitrary bytes read as a document from a
// buffer. A document that reads without error must write out, read back
// without error and write out as the same bytes again.
//
// Named references resolve through the handle's search path, set to an
// empty directory, so a reference finds nothing there.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "vqi_file.h"
#include "vqi_xml.h"

static vq_session* handle = nullptr;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  auto dir = std::filesystem::temp_directory_path() / "vqfuzz-xml";
  std::filesystem::create_directories(dir / "home");
  std::filesystem::create_directories(dir / "refs");
  std::string home = (dir / "home" / "libtamsl98.so").string();
  std::ofstream(home).put('\n');
  if (vq_init2(&handle, home.c_str(), nullptr) != 0) abort();
  if (vqi_search_path_set(handle, (dir / "refs").string().c_str()) != 0) abort();
  return 0;
}

// The plain text of a document; aborts when the write fails.
static void write_text(vq_xml* doc, vq_xml_buffer* out) {
  vqi_xml_buffer_reset(out);
  if (vqi_xml_write_buffer(handle, 0, doc, out) != 0) abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vqi_session_error_reset(handle);
  uint32_t flags = (size & 1) ? VQ_XML_SORT : 0;
  vq_xml* doc = nullptr;
  int rc = vqi_xml_read_buffer(handle, "fuzz", data, size, flags, &doc);
  if (rc == 0) {
    if (!doc) abort();
    vq_xml_buffer first, second;
    vqi_xml_buffer_init(&first);
    vqi_xml_buffer_init(&second);
    write_text(doc, &first);
    vq_xml* again = nullptr;
    vqi_session_error_reset(handle);
    if (vqi_xml_read_buffer(handle, "fuzz again", first.data, first.length, 0, &again) != 0) abort();
    write_text(again, &second);
    if (first.length != second.length || memcmp(first.data, second.data, first.length) != 0) abort();
    vqx_xml_free(handle, again);
    vqi_xml_buffer_free(&first);
    vqi_xml_buffer_free(&second);
  }
  vqx_xml_free(handle, doc);
  return 0;
}
