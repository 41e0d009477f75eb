// Whether the XML DOM should keep expat underneath or move onto libxml2,
// measured: the DOM reading a job document and walking it as its callers
// do, and writing the tree back, beside libxml2 doing the same work in the
// same run.
//
// The document is testdata/wfjobs/service.vjf, a process service of four
// nodes, with its nodes repeated (their ids made distinct) to about 300 KB
// and about 3 MB. libxml2 reads it with xmlReadMemory and XML_PARSE_NONET,
// without XML_PARSE_DTDLOAD or XML_PARSE_NOENT, and refuses a document type
// declaration as the DOM does. The walk is what the job readers do: every
// element's name, each of its attributes asked for by name, and its own
// text, each taken as an owned string (what the DOM's calls return), so
// that the peer side costs what a DOM over libxml2 would. Before timing,
// both walks must see the same elements, attributes and bytes, and both
// written texts must read back to the same tree.
//
// Summary rows (ratio = ours / libxml2), measured in turns: read + walk
// and write, at both sizes, in KB of document per second.
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <stdio.h>
#include <string.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_report.h"
#include "domxml.h"

namespace {

// What a walk saw; both sides must agree.
struct Tally {
  size_t elements = 0, attributes = 0, bytes = 0;
  bool operator==(const Tally& o) const {
    return elements == o.elements && attributes == o.attributes && bytes == o.bytes;
  }
};

// The attribute names the walk asks each element for, by element name:
// the readers know them from the document format. Made once from the
// document, before anything is timed.
struct AttributeNames {
  std::vector<std::pair<std::string, std::vector<std::string>>> byElement;

  const std::vector<std::string>* of(const char* element) const {
    for (const auto& [name, attrs] : byElement)
      if (strcmp(name.c_str(), element) == 0) return &attrs;
    return nullptr;
  }
  void add(const char* element, const char* attr) {
    for (auto& [name, attrs] : byElement) {
      if (name != element) continue;
      for (const std::string& a : attrs)
        if (a == attr) return;
      attrs.push_back(attr);
      return;
    }
    byElement.push_back({element, {attr}});
  }
};

// The text of a test data file; empty when it cannot be read.
std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// Replaces every occurrence of from in text with to.
std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The service document with its nodes repeated until it holds at least
// bytes bytes; copy k's ids (and the ids its links name) begin with "k_".
// Empty when the fixture is not of the expected shape.
std::string job_document(const std::string& fixture, size_t bytes) {
  size_t first = fixture.find("<node ");
  size_t end = fixture.rfind("</job>");
  if (first == std::string::npos || end == std::string::npos || end < first) return "";
  const std::string head = fixture.substr(0, first), tail = fixture.substr(end);
  const std::string nodes = fixture.substr(first, end - first);
  std::string text = head;
  for (int k = 0; text.size() + tail.size() < bytes; k++)
    text += replace_all(nodes, "id=\"", "id=\"" + std::to_string(k) + "_");
  return text + tail;
}

/* ----------------------------------------------------------------------
** Ours
*/

void walk_ours(VqDomNode e, const AttributeNames& names, Tally& t) {
  VqbString name = e.getName();
  t.elements++;
  t.bytes += name.length();
  if (const std::vector<std::string>* attrs = names.of(name.c_str())) {
    for (const std::string& a : *attrs) {
      VqbString v = e.getAttributeValue(a.c_str());
      if (v.isNull()) continue;
      t.attributes++;
      t.bytes += v.length();
    }
  }
  VqbString text = e.getValue();
  t.bytes += text.length();
  for (VqDomNode c = e.getFirstChild(); !c.null(); c = c.getNextSibling()) walk_ours(c, names, t);
}

// Reads the text into a document and walks it; false when it does not read.
bool read_walk_ours(const std::string& text, const AttributeNames& names, Tally& t) {
  VqDom dom;
  if (!dom.loadXML(text.c_str(), text.size())) return false;
  walk_ours(dom.getRoot(), names, t);
  return true;
}

/* ----------------------------------------------------------------------
** libxml2
*/

// The document's tree, network off, no DTD loaded and no entity of one
// substituted; a document type declaration refused as the DOM refuses
// it. Null when it does not read.
xmlDocPtr libxml2_read(const std::string& text) {
  xmlDocPtr doc = xmlReadMemory(text.data(), (int)text.size(), nullptr, nullptr, XML_PARSE_NONET);
  if (doc != nullptr && doc->intSubset != nullptr) {
    xmlFreeDoc(doc);
    return nullptr;
  }
  return doc;
}

// An attribute's value as an owned string: its one text node's content
// without a second copy, the general list of nodes otherwise.
std::string libxml2_value(xmlDocPtr doc, xmlAttrPtr a) {
  xmlNodePtr c = a->children;
  if (c == nullptr) return std::string();
  if (c->type == XML_TEXT_NODE && c->next == nullptr) return std::string((const char*)c->content);
  xmlChar* v = xmlNodeListGetString(doc, c, 1);
  std::string s = v ? (const char*)v : "";
  xmlFree(v);
  return s;
}

void walk_libxml2(xmlDocPtr doc, xmlNodePtr e, const AttributeNames& names, Tally& t) {
  std::string name((const char*)e->name);
  t.elements++;
  t.bytes += name.size();
  if (const std::vector<std::string>* attrs = names.of(name.c_str())) {
    for (const std::string& a : *attrs) {
      xmlAttrPtr attr = xmlHasProp(e, BAD_CAST a.c_str());
      if (attr == nullptr) continue;
      std::string v = libxml2_value(doc, attr);
      t.attributes++;
      t.bytes += v.size();
    }
  }
  std::string text;  // the element's own text and CDATA, as the DOM keeps it
  for (xmlNodePtr c = e->children; c != nullptr; c = c->next)
    if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE)
      text += (const char*)c->content;
  t.bytes += text.size();
  for (xmlNodePtr c = e->children; c != nullptr; c = c->next)
    if (c->type == XML_ELEMENT_NODE) walk_libxml2(doc, c, names, t);
}

bool read_walk_libxml2(const std::string& text, const AttributeNames& names, Tally& t) {
  xmlDocPtr doc = libxml2_read(text);
  if (doc == nullptr) return false;
  walk_libxml2(doc, xmlDocGetRootElement(doc), names, t);
  xmlFreeDoc(doc);
  return true;
}

// The text written back from a libxml2 tree.
std::string libxml2_write(xmlDocPtr doc) {
  xmlChar* mem = nullptr;
  int size = 0;
  xmlDocDumpMemory(doc, &mem, &size);
  std::string s = mem ? std::string((const char*)mem, (size_t)size) : std::string();
  xmlFree(mem);
  return s;
}

void collect_names(xmlNodePtr e, AttributeNames& names) {
  for (xmlAttrPtr a = e->properties; a != nullptr; a = a->next)
    names.add((const char*)e->name, (const char*)a->name);
  for (xmlNodePtr c = e->children; c != nullptr; c = c->next)
    if (c->type == XML_ELEMENT_NODE) collect_names(c, names);
}

/* ----------------------------------------------------------------------
** The two documents, checked once
*/

struct Case {
  const char* label;  // "300 KB", "3 MB"
  size_t bytes;       // at least this long
  int docs;           // documents per timed round
  std::string text;
  AttributeNames names;
  VqDom dom;                  // ours, loaded, for the write rows
  xmlDocPtr doc = nullptr;    // libxml2's, loaded, for the write rows
};

Case g_cases[] = {{"300 KB", 300000, 40, {}, {}, {}, nullptr},
                  {"3 MB", 3000000, 4, {}, {}, {}, nullptr}};

// Builds both documents and checks that the two sides agree on them;
// false, having said why, when they do not.
bool prepare() {
  const std::string fixture = read_file(VQ_TESTDATA_DIR "/wfjobs/service.vjf");
  for (Case& c : g_cases) {
    c.text = job_document(fixture, c.bytes);
    c.doc = c.text.empty() ? nullptr : libxml2_read(c.text);
    if (c.doc == nullptr || !c.dom.loadXML(c.text.c_str(), c.text.size())) {
      fprintf(stderr, "bench_domxml: the %s job document does not read: %s\n", c.label,
              c.dom.getErrorMessage().c_str());
      return false;
    }
    collect_names(xmlDocGetRootElement(c.doc), c.names);
    Tally ours, peer;
    if (!read_walk_ours(c.text, c.names, ours) || !read_walk_libxml2(c.text, c.names, peer) ||
        !(ours == peer)) {
      fprintf(stderr,
              "bench_domxml: the walks disagree on the %s document: ours %zu elements, %zu "
              "attributes, %zu bytes; libxml2 %zu, %zu, %zu\n",
              c.label, ours.elements, ours.attributes, ours.bytes, peer.elements, peer.attributes,
              peer.bytes);
      return false;
    }
    // Each side's written text reads back into the same tree.
    VqbString out;
    Tally back_ours, back_peer;
    if (!c.dom.serialize(out, true) || !read_walk_ours(out.str(), c.names, back_ours) ||
        !read_walk_libxml2(libxml2_write(c.doc), c.names, back_peer) || !(back_ours == ours) ||
        !(back_peer == ours)) {
      fprintf(stderr, "bench_domxml: the %s document does not write back to the same tree\n",
              c.label);
      return false;
    }
    printf("job document %s: %zu bytes, %zu elements, %zu attributes\n", c.label, c.text.size(),
           ours.elements, ours.attributes);
  }
  return true;
}

/* ----------------------------------------------------------------------
** The timed work, one document each: what the walk saw, or the length
** written
*/

template <bool Ours>
size_t read_walk_one(const Case& c) {
  Tally t;
  bool ok = Ours ? read_walk_ours(c.text, c.names, t) : read_walk_libxml2(c.text, c.names, t);
  return ok + t.bytes;
}

template <bool Ours>
size_t write_one(const Case& c) {
  if (!Ours) return libxml2_write(c.doc).size();
  VqbString out;
  c.dom.serialize(out, true);
  return out.length();
}

// Google Benchmark cases (main has prepared the documents): argument 0 is
// the 300 KB document, 1 the 3 MB one.
void BM_Document(benchmark::State& state, size_t (*one)(const Case&)) {
  const Case& c = g_cases[state.range(0)];
  size_t sink = 0;
  for (auto _ : state) sink += one(c);
  benchmark::DoNotOptimize(sink);
  state.SetBytesProcessed((int64_t)(state.iterations() * c.text.size()));
}
BENCHMARK_CAPTURE(BM_Document, read_walk_ours, read_walk_one<true>)
    ->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Document, read_walk_libxml2, read_walk_one<false>)
    ->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Document, write_ours, write_one<true>)
    ->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Document, write_libxml2, write_one<false>)
    ->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The summary rows, each side's documents measured in turns.
void summary() {
  size_t sink = 0;
  for (const Case& c : g_cases) {
    auto docs = [&](size_t (*one)(const Case&)) {
      return [&c, &sink, one] {
        for (int i = 0; i < c.docs; i++) sink += one(c);
      };
    };
    // Rates in KB of document per second, so that the rows of both sizes
    // read alike and keep their precision.
    const size_t kb = (size_t)c.docs * c.text.size() / 1000;
    char row[96];
    vqbench::Comparison r =
        vqbench::compare_rates(docs(read_walk_one<true>), docs(read_walk_one<false>), kb);
    snprintf(row, sizeof row, "DOM read + walk, %s job document (KB)", c.label);
    vqbench::report(row, r, "libxml2, xmlReadMemory NONET", 0);
    vqbench::Comparison w =
        vqbench::compare_rates(docs(write_one<true>), docs(write_one<false>), kb);
    snprintf(row, sizeof row, "DOM write, %s job document (KB)", c.label);
    vqbench::report(row, w, "libxml2, xmlDocDumpMemory", 0);
    const double per_doc = (double)c.docs / (double)kb;
    printf("%s in documents/s: read + walk %.1f against %.1f, write %.1f against %.1f\n", c.label,
           r.engine * per_doc, r.peer * per_doc, w.engine * per_doc, w.peer * per_doc);
  }
  if (sink == 1) printf(" ");
  for (Case& c : g_cases) {
    xmlFreeDoc(c.doc);
    c.doc = nullptr;
  }
  xmlCleanupParser();
}

}  // namespace

int main(int argc, char** argv) {
  xmlInitParser();
  if (!prepare()) return 1;
  /* The walks and written texts compared: a check alone stops here. */
  if (vqbench::check_only()) return 0;
  return vqbench::run_with_summary(argc, argv, summary, "bench_domxml");
}
