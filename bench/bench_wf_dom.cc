// The XML DOM of the workflow library on a job-shaped document of about
// 1 MB (2000 "node" elements with attributes, value tables and mappings):
// loading it into a tree, and loading and writing it back, beside expat
// parsing the same text with empty handlers. The ratio is what
// building and writing the tree costs over parsing alone. Before timing,
// the written text is checked to load back to the same text.
#include <expat.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "bench_report.h"
#include "domxml.h"

namespace {

// A job document with count nodes, each linked to the next, each with a
// two-row table default value, a file name and a mapping of two column
// pairs.
std::string job_document(int count) {
  std::string t = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                  "<velquordocument class=\"wfjob\" version=\"1\">"
                  "<job id=\"4f1c2b7e-9a0d-4c55-8e21-0b9d7f3a6c11\" name=\"Bench &amp; job\" "
                  "nodecounter=\"2000\" errbehavior=\"1\" mapfailbehavior=\"0\">"
                  "<propset><prop name=\"description\"><value>A job of many nodes</value></prop></propset>"
                  "<vardefset><vardef name=\"ROWS\" description=\"row count\" type=\"STRING\" "
                  "scope=\"OUTPUT\"/></vardefset><nodes>";
  char buf[2048];
  for (int i = 0; i < count; i++) {
    snprintf(buf, sizeof buf,
             "<node id=\"node_%d\" type=\"%s\" x=\"%d\" y=\"%d\" istoplevel=\"1\">"
             "<valset><val name=\"COLUMNS\" type=\"TABLE\" nullmacro=\"0\">"
             "<colheader>NAME</colheader><colheader>TYPE</colheader>"
             "<row><col>ID</col><col>INTEGER</col></row><row><col>NAME</col><col>TEXT</col></row>"
             "</val>"
             "<val name=\"FILENAME\" type=\"STRING\"><row><col>in_%d &amp; out.txt</col></row></val>"
             "</valset>"
             "<mapset><mapping target=\"node_%d.OUTPUT\" name=\"INPUT\" type=\"TABLE\">"
             "<colpair source=\"ID\" target=\"KEY\"/><colpair source=\"NAME\" "
             "target=\"LABEL\"/></mapping></mapset>"
             "<subnodes><subnode id=\"node_%d\" slot=\"0\"/></subnodes></node>",
             i, i % 3 ? "WTAPPENDER" : "JOBVARIABLE", 40 * (i % 50), 30 * (i / 50), i,
             i > 0 ? i - 1 : 0, i + 1);
    t += buf;
  }
  t += "</nodes></job></velquordocument>";
  return t;
}

void XMLCALL start_element(void*, const XML_Char*, const XML_Char**) {}
void XMLCALL end_element(void*, const XML_Char*) {}
void XMLCALL characters(void*, const XML_Char*, int) {}

// expat over the text with empty handlers; true when well-formed.
bool expat_parse(const std::string& text) {
  XML_Parser p = XML_ParserCreate(nullptr);
  XML_SetElementHandler(p, start_element, end_element);
  XML_SetCharacterDataHandler(p, characters);
  bool ok = XML_Parse(p, text.data(), (int)text.size(), XML_TRUE) == XML_STATUS_OK;
  XML_ParserFree(p);
  return ok;
}

}  // namespace

int main() {
  const std::string text = job_document(2000);
  {
    VqDom dom, back;
    VqbString out, again;
    if (!dom.loadXML(text.c_str(), text.size()) || !dom.serialize(out, true) ||
        !back.loadXML(out.c_str(), out.length()) || !back.serialize(again, true) || out != again ||
        !expat_parse(text)) {
      fprintf(stderr, "bench_wf_dom: the job document does not read back: %s\n",
                dom.getErrorMessage().c_str());
      return 1;
    }
  }
  printf("job document: %zu bytes, 2000 nodes\n", text.size());
  const int docs = 20;  // documents per round
  size_t sink = 0;
  auto load = [&] {
    for (int i = 0; i < docs; i++) {
      VqDom dom;
      sink += dom.loadXML(text.c_str(), text.size());
    }
  };
  auto load_write = [&] {
    for (int i = 0; i < docs; i++) {
      VqDom dom;
      VqbString out;
      sink += dom.loadXML(text.c_str(), text.size()) && dom.serialize(out, true);
      sink += out.length();
    }
  };
  auto peer = [&] {
    for (int i = 0; i < docs; i++) sink += expat_parse(text);
  };
  vqbench::Comparison l = vqbench::compare_rates(load, peer, docs);
  vqbench::report("DOM load, 1 MB job document (docs)", l, "expat, empty handlers", 0);
  vqbench::Comparison lw = vqbench::compare_rates(load_write, peer, docs);
  vqbench::report("DOM load + write, 1 MB job document (docs)", lw, "expat, empty handlers", 0);
  double mb = (double)text.size() / 1e6;
  printf("in MB/s: load %.1f, load + write %.1f, expat %.1f\n", l.engine * mb, lw.engine * mb,
         lw.peer * mb);
  if (sink == 1) printf(" ");
  vqbench::print_peak_rss("bench_wf_dom");
  return 0;
}
