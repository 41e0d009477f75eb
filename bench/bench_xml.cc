// Document reading through the public call (vq_xml_read of the sample
// knowledge base's plain locale documents, each read and freed) beside
// expat alone with empty handlers over the same files, each read from disk
// and parsed, in documents per second.
#include <expat.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench_util.h"
#include "vqi_encoding.h"
#include "vqi_xml.h"

namespace {

// The plain locale documents beside the sources, but for those that name
// other documents (they are read through the knowledge base's search path).
std::vector<std::string> locale_files() {
  std::vector<std::string> files;
  auto dir = std::filesystem::path(__FILE__).parent_path().parent_path() / "samples" / "kb-src" /
             "locale";
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec))
    if (e.path().extension() == ".xml") {
      std::ifstream in(e.path());
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (text.find("<ref>") == std::string::npos) files.push_back(e.path().string());
    }
  std::sort(files.begin(), files.end());
  return files;
}

void XMLCALL start_element(void*, const XML_Char*, const XML_Char**) {}
void XMLCALL end_element(void*, const XML_Char*) {}
void XMLCALL characters(void*, const XML_Char*, int) {}

// Reads the file and parses it with empty handlers; 1 when well-formed.
int expat_read(const std::string& path) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return 0;
  char buffer[16384];
  XML_Parser p = XML_ParserCreate(nullptr);
  XML_SetElementHandler(p, start_element, end_element);
  XML_SetCharacterDataHandler(p, characters);
  int ok = 1;
  for (;;) {
    size_t n = fread(buffer, 1, sizeof buffer, f);
    int last = n < sizeof buffer;
    if (XML_Parse(p, buffer, (int)n, last) != XML_STATUS_OK) {
      ok = 0;
      break;
    }
    if (last) break;
  }
  XML_ParserFree(p);
  fclose(f);
  return ok;
}

}  // namespace

int main() {
  vq_session* h = vqbench::open_handle("vqbench-xml");
  vq_session_encoding_set(h, VQ_ENCODING_UTF8);
  std::vector<std::string> files = locale_files();
  if (files.empty()) {
    fprintf(stderr, "bench_xml: no locale documents found\n");
    return 1;
  }
  // The same documents, many times over, so that a round takes long enough.
  std::vector<std::string> reads;
  for (int i = 0; i < 200; i++) reads.insert(reads.end(), files.begin(), files.end());
  size_t sink = 0;
  for (const std::string& f : files) {
    vq_xml* doc = nullptr;
    int rc = vq_xml_read(h, f.c_str(), VQ_XML_NAME_COMPLETE, &doc);
    if (rc < 0 || !expat_read(f)) {
      fprintf(stderr, "bench_xml: %s does not read (%d)\n", f.c_str(), rc);
      return 1;
    }
    vq_xml_free(h, doc);
  }
  auto engine = [&] {
    for (const std::string& f : reads) {
      vq_xml* doc = nullptr;
      sink += vq_xml_read(h, f.c_str(), VQ_XML_NAME_COMPLETE, &doc) == 0;
      vq_xml_free(h, doc);
    }
  };
  auto peer = [&] {
    for (const std::string& f : reads) sink += (size_t)expat_read(f);
  };
  printf("document read: %zu sample locale documents\n", files.size());
  vqbench::report("document read, sample locale files",
                  vqbench::compare_rates(engine, peer, reads.size()), "expat, empty handlers", 0.8);
  if (sink == 1) printf(" ");
  vq_close(h);
  vqbench::print_peak_rss("bench_xml");
  return 0;
}
