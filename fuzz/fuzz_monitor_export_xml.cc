// Fuzzes the document builder of the monitoring export files: the input is
// cut at NUL-NUL pairs into texts that fill a custom metric, a rule and a
// task record (identifiers, names, expressions, field names, event data).
// Each writer either writes a file that parses again with the DOM reader
// and gives back every text exactly, or refuses with a text and leaves no
// file.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dmonexportxml.h"
#include "domxml.h"

namespace {

std::string g_dir;

/* The only file of the directory, read and removed; "" when there is none. */
bool takeFile(std::string& text) {
  int count = 0;
  for (const auto& e : std::filesystem::directory_iterator(g_dir)) {
    std::ifstream in(e.path());
    std::stringstream s;
    s << in.rdbuf();
    text = s.str();
    std::filesystem::remove(e.path());
    count++;
  }
  if (count > 1) abort();
  return count == 1;
}

VqDomNode child(VqDomNode node, const char* name) {
  for (VqDomNode c = node.getFirstChild(); !c.null(); c = c.getNextSibling())
    if (c.getName().str() == name) return c;
  return VqDomNode();
}

void same(const VqbString& got, const VqbString& want) {
  if (got.str() != want.str()) abort();
}

/* Runs a writer and checks its answer against the directory. */
template <class Check>
void verify(bool written, Check check) {
  std::string text;
  bool file = takeFile(text);
  if (written != file) abort();
  if (!written) return;
  VqDom dom;
  if (!dom.loadXML(text.c_str(), text.size())) abort();
  check(dom.getRoot().getFirstChild());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (g_dir.empty()) {
    char pattern[] = "/tmp/vqfuzzexport-XXXXXX";
    if (mkdtemp(pattern) == nullptr) abort();
    g_dir = pattern;
  }
  std::vector<VqbString> texts;
  std::string input((const char*)data, size);
  for (size_t at = 0;;) {
    size_t end = input.find(std::string("\0\0", 2), at);
    texts.push_back(VqbString(input.substr(at, end == std::string::npos ? std::string::npos : end - at)));
    if (end == std::string::npos) break;
    at = end + 2;
  }
  auto text = [&](size_t i) { return texts[i % texts.size()]; };
  VqbString dir(g_dir);
  VqbString error;

  MonCustomMetricDoc m;
  m.uuid = text(0);
  m.name = text(1);
  m.expression = text(2);
  m.inputs = {text(3)};
  m.outputs = {text(4)};
  bool ok = monWriteCustomMetricFile(m, dir, error);
  if (!ok && error.isEmpty()) abort();
  verify(ok, [&](VqDomNode o) {
    same(o.getAttributeValue("uuid"), m.uuid);
    same(child(o, "description").getValue(), m.name);
    same(child(o, "expression").getValue(), m.expression);
    VqDomNode f = child(o, "fields").getFirstChild();
    same(f.getAttributeValue("name"), m.inputs[0]);
    same(f.getNextSibling().getAttributeValue("name"), m.outputs[0]);
  });

  MonRuleDoc r;
  r.uuid = text(5);
  r.name = text(6);
  r.fields = {text(7)};
  r.metrics.push_back({3, text(8), {{text(9), text(10), VqbString("I")}}});
  error = "";
  ok = monWriteRuleFile(r, dir, error);
  if (!ok && error.isEmpty()) abort();
  verify(ok, [&](VqDomNode o) {
    same(child(o, "description").getValue(), r.name);
    same(child(o, "fields").getFirstChild().getAttributeValue("name"), r.fields[0]);
    VqDomNode use = child(o, "custom_metrics").getFirstChild();
    same(use.getAttributeValue("uuid"), r.metrics[0].uuid);
    VqDomNode map = child(use, "field_mappings").getFirstChild();
    same(map.getAttributeValue("field_name"), r.metrics[0].mappings[0].ruleField);
    same(map.getAttributeValue("metric_field_name"), r.metrics[0].mappings[0].metricField);
  });

  MonTaskDoc t;
  t.code = text(11);
  t.name = text(12);
  t.comment = text(13);
  MonTaskDoc::Rule rule;
  rule.uuid = text(14);
  rule.events.push_back({VqbString("0"), text(15), text(16), text(17)});
  rule.fieldNames = {text(18)};
  t.rules.push_back(rule);
  error = "";
  ok = monWriteTaskFile(t, dir, error);
  if (!ok && error.isEmpty()) abort();
  verify(ok, [&](VqDomNode o) {
    same(o.getAttributeValue("uuid"), t.code);
    same(child(o, "description").getValue(), t.name);
    same(child(o, "comment").getValue(), t.comment);
    same(child(o, "fields").getFirstChild().getAttributeValue("name"), rule.fieldNames[0]);
    VqDomNode ev = child(child(child(o, "rules").getFirstChild(), "events"), "event");
    same(ev.getAttributeValue("code"), rule.events[0].code);
    same(child(ev, "description").getValue(), rule.events[0].description);
    same(child(ev, "data").getValue(), rule.events[0].data);
  });
  return 0;
}
