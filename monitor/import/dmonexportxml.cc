/*
** The document builder of the export files and the three writers over it.
** The builder keeps the first element whose text it could not carry (a
** NUL would be cut off by the DOM) and refuses to write then; the DOM
** refuses the other characters XML cannot hold, and writes a file whole or
** not at all. Tested by dmonexportxml_test.cc and
** fuzz/fuzz_monitor_export_xml.cc.
*/
#include "dmonexportxml.h"

#include <set>

#include "basepath.h"
#include "domxml.h"

namespace {

/* One export document under construction. */
class ExportDocument {
 public:
  /* Starts the document of class cls with the object element. */
  bool start(const char* cls, const char* element, VqbString& error) {
    // The writers return at once when this fails, since without a root there is nothing to add to;
    // error then holds the DOM's message.
    if (!dom_.startNewDocument("velquordocument")) {
      error = dom_.getErrorMessage();
      return false;
    }
    VqDomNode root = dom_.getRoot();
    root.setAttributeValue("class", cls);
    root.setAttributeValue("version", "1");
    object_ = root.addChild(element);
    return true;
  }
  VqDomNode object() const { return object_; }
  VqDomNode child(VqDomNode parent, const char* name) { return parent.addChild(name); }
  /* A child element holding a text. */
  VqDomNode text(VqDomNode parent, const char* name, const VqbString& value) {
    VqDomNode node = parent.addChild(name);
    // keep() sees the value at its full length, whereas setValue() gets a C string that ends at
    // the first NUL. The build goes on after a bad text; write() is what refuses it.
    keep(name, value);
    node.setValue(value.c_str());
    return node;
  }
  void attribute(VqDomNode node, const char* name, const VqbString& value) {
    // A bad value is noted under its element, not under the attribute: a NUL in a field's name is
    // reported as "field".
    keep(node.getName().c_str(), value);
    node.setAttributeValue(name, value.c_str());
  }
  void attribute(VqDomNode node, const char* name, long long value) {
    node.setAttributeValue(name, std::to_string(value).c_str());
  }
  /* Writes prefix + identifier + ".xml" into the directory; kind names the
  ** identifier in a refusal, which an empty identifier gets when
  ** emptyRefused. */
  bool write(const VqbString& directory, const char* prefix, const VqbString& identifier, const char* kind,
             bool emptyRefused, VqbString& error) {
    const std::string& id = identifier.str();
    // The length 3 is needed because the literal holds a NUL, which would otherwise end the set
    // after the two slashes. The bare identifier is tested, without prefix and ".xml": ".." is
    // refused, "ok.code" passes. This check precedes the one of refused_, so an identifier with a
    // NUL, which attribute() has noted as well, gets the message about the name.
    if (id.find_first_of(std::string("/\\\0", 3)) != std::string::npos || id == "." || id == ".." ||
        (emptyRefused && id.empty())) {
      error.format("The %s %s cannot name an export file", kind, id.c_str());
      return false;
    }
    // Must come before createFile(): the DOM holds only the shortened text and would write it
    // without complaint.
    if (!refused_.empty()) {
      error.format("The element %s holds a NUL character, which an XML file cannot hold; nothing was written",
                   refused_.c_str());
      return false;
    }
    VqbString path = vqbConcatPath(directory, VqbString(prefix + id + ".xml"));
    // The characters the DOM refuses come to light here, as does a missing directory; its message
    // reaches the caller unchanged.
    if (!dom_.createFile(path.c_str(), true, VqDomNode())) {
      error = dom_.getErrorMessage();
      return false;
    }
    return true;
  }

 private:
  void keep(const char* element, const VqbString& value) {
    // Set only while still empty, so with a NUL in two texts the message names the element built
    // first.
    if (refused_.empty() && value.str().find('\0') != std::string::npos) refused_ = element;
  }

  VqDom dom_;
  VqDomNode object_;
  std::string refused_; /* the first element with a NUL in a text */
};

}  // namespace

// write() joins prefix, UUID and ".xml" on its own, so this prefix must equal the one
// monWriteCustomMetricFile() passes; otherwise a rule's file_name points to a file that is not
// written. For "u1" both give "custom_metric_u1.xml".
VqbString monCustomMetricFileName(const VqbString& uuid) {
  return VqbString("custom_metric_" + uuid.str() + ".xml");
}

// Tied in the same way to the "rule_" that monWriteRuleFile() passes.
VqbString monRuleFileName(const VqbString& uuid) { return VqbString("rule_" + uuid.str() + ".xml"); }

bool monWriteCustomMetricFile(const MonCustomMetricDoc& doc, const VqbString& directory, VqbString& error) {
  ExportDocument d;
  if (!d.start("monitor_custom_metric", "custom_metric", error)) return false;
  VqDomNode metric = d.object();
  d.attribute(metric, "uuid", doc.uuid);
  d.attribute(metric, "repos_id", doc.id);
  d.text(metric, "description", doc.name);
  d.text(metric, "pre_expression", doc.preExpression);
  d.text(metric, "expression", doc.expression);
  d.text(metric, "post_expression", doc.postExpression);
  VqDomNode fields = d.child(metric, "fields");
  // The loop runs over pointers so that the address tells which list a name came from: inputs A, B
  // and output C give the types i, i, o.
  for (const auto* list : {&doc.inputs, &doc.outputs})
    for (const VqbString& name : *list) {
      VqDomNode field = d.child(fields, "field");
      d.attribute(field, "name", name);
      d.attribute(field, "type", VqbString(list == &doc.inputs ? "i" : "o"));
    }
  // With false an empty UUID is accepted, and the file is then "custom_metric_.xml".
  return d.write(directory, "custom_metric_", doc.uuid, "custom metric UUID", false, error);
}

bool monWriteRuleFile(const MonRuleDoc& doc, const VqbString& directory, VqbString& error) {
  ExportDocument d;
  if (!d.start("monitor_rule", "rule", error)) return false;
  VqDomNode rule = d.object();
  d.attribute(rule, "uuid", doc.uuid);
  d.attribute(rule, "repos_id", doc.id);
  d.text(rule, "display", doc.display);
  d.text(rule, "description", doc.name);
  d.text(rule, "type", doc.type);
  d.text(rule, "expression", doc.expression);
  d.text(rule, "groupby", doc.groupBy);
  d.text(rule, "username", doc.user);
  VqDomNode fields = d.child(rule, "fields");
  // Names keep the order given and are repeated if the record repeats them, unlike the names a
  // task collects.
  for (const VqbString& name : doc.fields) d.attribute(d.child(fields, "field"), "name", name);
  VqDomNode metrics = d.child(rule, "custom_metrics");
  // Counts uses, not metrics: a metric used twice gives two elements with the same uuid, positions
  // 0 and 1, and their own mappings.
  long long position = 0;
  for (const MonRuleDoc::MetricUse& use : doc.metrics) {
    VqDomNode metric = d.child(metrics, "custom_metric");
    d.attribute(metric, "file_name", monCustomMetricFileName(use.uuid));
    d.attribute(metric, "uuid", use.uuid);
    d.attribute(metric, "repos_id", use.metric);
    d.attribute(metric, "position", position++);
    VqDomNode mappings = d.child(metric, "field_mappings");
    for (const MonRuleDoc::Mapping& m : use.mappings) {
      VqDomNode mapping = d.child(mappings, "field_mapping");
      d.attribute(mapping, "field_name", m.ruleField);
      d.attribute(mapping, "metric_field_name", m.metricField);
      // Passed on as stored, "I" or "O", while the metric's own file has lowercase "i" and "o".
      d.attribute(mapping, "field_type", m.type);
    }
  }
  return d.write(directory, "rule_", doc.uuid, "rule UUID", false, error);
}

bool monWriteTaskFile(const MonTaskDoc& doc, const VqbString& directory, VqbString& error) {
  ExportDocument d;
  if (!d.start("monitor_task", "task", error)) return false;
  VqDomNode task = d.object();
  d.attribute(task, "uuid", doc.code);
  d.attribute(task, "repos_id", doc.id);
  d.text(task, "description", doc.name);
  d.text(task, "comment", doc.comment);
  d.text(task, "created_user", doc.createUser);
  d.text(task, "create_date", doc.createDate);
  d.text(task, "display_name", doc.displayName);
  d.text(task, "folder_id", VqbString(std::to_string(doc.folderId)));
  d.text(task, "modified_user", doc.modifyUser);
  d.text(task, "modified_date", doc.modifyDate);
  // Created before "rules" to stand first in the file, but filled after the loop, when the names
  // of all rules are known.
  VqDomNode fields = d.child(task, "fields");
  VqDomNode rules = d.child(task, "rules");
  std::set<std::string> names; /* byte order, each name once */
  long long position = 0;
  for (const MonTaskDoc::Rule& r : doc.rules) {
    VqDomNode rule = d.child(rules, "rule");
    d.attribute(rule, "file_name", monRuleFileName(r.uuid));
    d.attribute(rule, "uuid", r.uuid);
    d.attribute(rule, "repos_id", r.id);
    d.attribute(rule, "position", position++);
    VqDomNode events = d.child(rule, "events");
    for (const MonTaskDoc::Event& e : r.events) {
      VqDomNode event = d.child(events, "event");
      d.attribute(event, "position", e.position);
      d.attribute(event, "code", e.code);
      d.text(event, "description", e.description);
      d.text(event, "data", e.data);
    }
    VqDomNode mappings = d.child(rule, "field_mappings");
    for (const VqbString& name : r.fieldNames) {
      VqDomNode mapping = d.child(mappings, "field_mapping");
      d.attribute(mapping, "field_name", name);
      d.attribute(mapping, "rule_field_name", name);
      // Names shared by rules collapse here: X, b and X, a leave X, a, b, capitals before small
      // letters in byte order.
      names.insert(name.str());
    }
  }
  for (const std::string& name : names) d.attribute(d.child(fields, "field"), "name", VqbString(name));
  // With true a task without a code is refused instead of being written as "task_.xml".
  return d.write(directory, "task_", doc.code, "task code", true, error);
}
