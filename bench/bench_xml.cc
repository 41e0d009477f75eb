// Document reading through the public call (vq_xml_read of the sample
// knowledge base's plain locale documents, each read and freed) beside
// expat alone with empty handlers over the same files, each read from disk
// and parsed, in documents per second. Before timing, every document read
// (and the result of every reader fixture in testdata/xml) is checked against
// the digests in testdata/xml/locale_reads.txt, made by an earlier engine:
// a change that alters what a read gives stops the benchmark.
#include <expat.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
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
  auto dir = vqbench::source_dir() / "samples" / "kb-src" /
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

// FNV-1a (64-bit) of text, going on from hash.
uint64_t fnv1a(const std::string& text, uint64_t hash) {
  for (unsigned char c : text) hash = (hash ^ c) * 0x100000001b3ull;
  return hash;
}

// Everything a read hands out, as one text: type, version, properties,
// includes (embedded and referenced documents in full), columns, records.
void describe(const vq_xml* doc, std::string& out) {
  if (!doc) {
    out += "none\n";
    return;
  }
  out += std::string("file ") + doc->file_type + " " + doc->version + " " +
         std::to_string(doc->flags) + "\n";
  for (int32_t i = 0; i < doc->prop_count; i++)
    out += std::string("prop ") + doc->props[i].name + "=" +
           (doc->props[i].value ? doc->props[i].value : "(none)") + "\n";
  for (int32_t i = 0; i < doc->include_count; i++) {
    const vq_xml_ref& ref = doc->includes[i];
    out += "include " + std::to_string(ref.kind) + " " + ref.name + " " +
           (ref.ref_name ? ref.ref_name : "(none)") + "\n";
    describe(ref.doc, out);
  }
  for (int32_t c = 0; c < doc->width; c++)
    out += "column " + std::to_string(doc->columns[c].type) + " " + doc->columns[c].name + "\n";
  for (int32_t r = 0; r < doc->data_length; r++) {
    const vq_xml_rec& rec = doc->records[r];
    out += std::string("rec ") + (rec.key ? rec.key : "(none)") + "|" +
           (rec.value ? rec.value : "(none)");
    for (int32_t c = 0; rec.fields && c < doc->width; c++) {
      const vq_xml_field& f = rec.fields[c];
      out += '|';
      out += f.type == VQ_XML_TYPE_STRING ? std::string(f.text ? f.text : "(none)")
                                          : std::to_string(f.number);
    }
    out += "\n";
  }
}

// The reader fixtures of testdata/xml (faults and well-formed documents).
std::vector<std::string> fixture_files() {
  std::vector<std::string> files;
  auto dir = vqbench::source_dir() / "testdata" / "xml";
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec))
    if (e.path().extension() == ".xml") files.push_back(e.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

// The line of one read as the digests count it: the file's name, the result
// code and the document.
std::string read_line(vq_session* h, const std::string& path) {
  vq_xml* doc = nullptr;
  int rc = vq_xml_read(h, path.c_str(), VQ_XML_NAME_COMPLETE, &doc);
  std::string line =
      std::filesystem::path(path).filename().string() + " " + std::to_string(rc) + "\n";
  describe(doc, line);
  if (doc) vq_xml_free(h, doc);
  return line;
}

// Compares the reads of the locale documents and of the fixtures with the
// stored digests: 1 when all agree. VQ_BENCH_XML_WRITE=1 prints the lines of
// a new digest file instead.
bool reads_agree(vq_session* h, const std::vector<std::string>& locale) {
  uint64_t locale_hash = 0xcbf29ce484222325ull, fixture_hash = locale_hash;
  for (const std::string& f : locale) locale_hash = fnv1a(read_line(h, f), locale_hash);
  std::vector<std::string> fixtures = fixture_files();
  for (const std::string& f : fixtures) fixture_hash = fnv1a(read_line(h, f), fixture_hash);
  char got[200];
  snprintf(got, sizeof got, "locale %zu %016llx\nfixtures %zu %016llx\n", locale.size(),
           (unsigned long long)locale_hash, fixtures.size(), (unsigned long long)fixture_hash);
  if (getenv("VQ_BENCH_XML_WRITE")) {
    fputs(got, stdout);
    return true;
  }
  auto stored = vqbench::source_dir() / "testdata" / "xml" /
                "locale_reads.txt";
  std::ifstream in(stored);
  std::string line, want;
  while (std::getline(in, line))
    if (!line.empty() && line[0] != '#') want += line + "\n";
  if (want == got) return true;
  fprintf(stderr, "bench_xml: the reads differ from %s:\n%sgot:\n%s", stored.c_str(), want.c_str(),
          got);
  return false;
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
  {
    // A handle of its own: the fixtures' failures stay off the timed one.
    vq_session* check = vqbench::open_handle("vqbench-xml-check");
    vq_session_encoding_set(check, VQ_ENCODING_UTF8);
    bool agree = reads_agree(check, files);
    vq_close(check);
    if (!agree) return 1;
  }
  printf("document read: every read agrees with the stored digests\n");
  if (vqbench::check_only()) return 0;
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
