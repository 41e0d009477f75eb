/*
** The job document writer and reader.
*/
#include "serialization.h"

#include <memory>
#include <string>
#include <vector>

#include "domxml.h"
#include "flowbase.h"
#include "impl_we_job.h"
#include "logcore.h"
#include "wf_upper.h"
#include "wfcall.h"

namespace {

/* A link of the document to a node it lacks, which the reader leaves out:
** a warning in the job's log naming both nodes, with the catalogue text. */
void log_missing_node(WEJobImpl* job, const char* link, const VqbString& missing, const VqbString& from,
                      const VqbString& message) {
  // The missing id is null when the link element carries no id attribute, and an empty text then
  // stands in for it. The other id comes from a node that was created, so it needs no such check.
  vq_log_write(vq_log_get_logger("VQ.WorkFlow.Job"), 4, __FILE__, __LINE__, "%sThe %s %s of node %s is left out: %s",
               job->getLogName().c_str(), link, missing.isNull() ? "" : missing.c_str(), from.c_str(),
               message.c_str());
}

// Puts the context into the failed state with a ready text, for errors that come from the XML
// document or from a value object. The caller still has to return false itself.
void fail_text(WECallCtx* ctx, const VqbString& text) {
  ctx->failed = 1;
  ctx->message = text;
}

/* Element names are compared without regard to case. */
bool named(const VqDomNode& node, const char* name) { return node.getName().equals(VqbString(name), false); }

VqbString decimal(int value) {
  VqbString text;
  text.format("%d", value);
  return text;
}

// The flag keeps a null text apart from an empty one, which the element's content alone could not
// do. It is used for property values and for the column names of variable definitions.
bool isnull_attribute(const VqDomNode& node) {
  return node.getAttributeValue("isnull").equals(VqbString("true"), false);
}

/* ---- writing ---- */

void write_propset(VqDomNode parent, FlowPropertySet* set) {
  // A set without properties leaves no element behind, so the reader then leaves the node's or
  // job's own property set as it is.
  if (set == nullptr || set->getCount() == 0) return;
  VqDomNode element = parent.addChild("propset");
  for (int i = 0; i < set->getCount(); i++) {
    FlowProperty* property = set->getPropertyAt(i);
    if (property == nullptr) continue;
    VqDomNode prop = element.addChild("prop");
    prop.setAttributeValue("name", property->getName().c_str());
    for (int v = 0; v < property->getValueCount(); v++) {
      VqbString value = property->getValue(v);
      VqDomNode item = prop.addChild("value");
      // A null value becomes an empty element with isnull="true", while an empty text is an
      // element without the flag; read_propset tells them apart by it.
      if (value.isNull()) item.setAttributeValue("isnull", "true");
      else item.setValue(value.c_str());
    }
  }
}

void write_value(VqDomNode parent, const BaseDefaultValue& table, bool nullMacro) {
  VqDomNode val = parent.addChild("val");
  val.setAttributeValue("name", table.getName().c_str());
  val.setAttributeValue("type", variableTypeToString(table.getType()));
  val.setAttributeValue("nullmacro", nullMacro ? "1" : "0");
  int columns = table.getColumnCount();
  /* The headers of a table value; other types that hold more than one
  ** column write theirs too, so that their rows read back. */
  int type = table.getType();
  // Type 1 is the table and gets its headers whatever its width; types 0 and 4 are single texts
  // and get none. A value of type 2 with three columns writes three headers, with one column none.
  // The headers must stand before the rows, because read_value adds columns and fills rows in
  // document order.
  if (type == 1 || (type != 0 && type != 4 && columns > 1))
    for (int c = 0; c < columns; c++) val.addChild("colheader").setValue(table.getColumnHeader(c).c_str());
  for (int r = 0; r < table.getRowCount(); r++) {
    VqDomNode row = val.addChild("row");
    // The cell is addressed by column first and row second, as in the setValue calls of
    // read_value. The cells carry no column name; their order within the row is what ties them to
    // the columns.
    for (int c = 0; c < columns; c++) row.addChild("col").setValue(table.getValue(c, r).c_str());
  }
}

template <class Values>
void write_valset(VqDomNode parent, const Values& values) {
  // Serves the default values of the job and those of a node, whose containers both offer count()
  // and valueAt(). An empty container writes no element.
  if (values.count() == 0) return;
  VqDomNode set = parent.addChild("valset");
  for (size_t i = 0; i < values.count(); i++) write_value(set, values.valueAt(i)->table, values.valueAt(i)->nullMacro);
}

// Nodes are written side by side under the job element, however deeply they are contained. The
// nesting and the successor links are kept as ids in "children" and "subnodes", which read_job
// resolves once the nodes exist. The element is returned so that jobToXml can add the node's
// execution state to it.
VqDomNode write_node(VqDomNode parent, WEJobImpl* job, WEJobNodeImpl* node) {
  WECallCtx ctx;
  VqDomNode element = parent.addChild("node");
  element.setAttributeValue("id", node->id().c_str());
  element.setAttributeValue("type", node->type().c_str());
  element.setAttributeValue("errbehavior", decimal(node->errorBehavior).c_str());
  element.setAttributeValue("mapfailbehavior", decimal(node->mapFailBehavior).c_str());
  element.setAttributeValue("worktype", decimal(node->workType).c_str());
  element.setAttributeValue("skipexecflag", decimal(node->skipExec).c_str());
  // The children of the root are marked here and not through a "children" list, since read_node
  // hangs a marked node under the job's root at once.
  element.setAttributeValue("istoplevel", node->container() == job->rootNode() ? "1" : "0");
  write_propset(element, node->getPropertySet(&ctx));
  write_valset(element, node->defaultValues());
  const auto& mappings = node->mappings();
  if (mappings.count() > 0) {
    VqDomNode set = element.addChild("mapset");
    for (size_t i = 0; i < mappings.count(); i++) {
      ImplWEJobNodeMapping* mapping = mappings.valueAt(i);
      VqDomNode item = set.addChild("mapping");
      VqbString text;
      item.setAttributeValue("type", variableTypeToString(mapping->getMappingType()));
      mapping->getSource(text);
      // Both texts go through one variable, so the source has to be stored in its attribute before
      // getTarget overwrites it.
      item.setAttributeValue("source", text.c_str());
      mapping->getTarget(text);
      item.setAttributeValue("target", text.c_str());
      int pairs = mapping->getColumnMappingCount();
      if (pairs > 0) {
        VqDomNode columns = item.addChild("mapcolset");
        for (int p = 0; p < pairs; p++) {
          VqbString source, target;
          mapping->getColumnMapping(p, source, target);
          VqDomNode pair = columns.addChild("mapcol");
          pair.setAttributeValue("source", source.c_str());
          pair.setAttributeValue("target", target.c_str());
        }
      }
    }
  }
  if (!node->containedNodes().empty()) {
    VqDomNode children = element.addChild("children");
    // A child is named by its id alone; its own content stands in its own node element.
    for (WEJobNodeImpl* child : node->containedNodes()) children.addChild("child").setAttributeValue("id", child->id().c_str());
  }
  if (!node->successors().empty()) {
    VqDomNode subnodes = element.addChild("subnodes");
    for (const WEJobNodeImpl::Successor& s : node->successors()) {
      VqDomNode item = subnodes.addChild("subnode");
      item.setAttributeValue("id", s.node->id().c_str());
      // The slot belongs to the link and not to the successor, so it is stored beside the id and
      // set again through setSubnodeSlot when the link is restored.
      item.setAttributeValue("slot", decimal(s.slot).c_str());
    }
  }
  return element;
}

/* ---- reading ---- */

/* Reads a "val" element into a default value of the job or of a node. */
bool read_value(WECallCtx* ctx, WEJobDefaultValue* value, const VqDomNode& val) {
  // The callers create the value inside the argument list, so a creation that failed arrives here
  // as null and ends the load.
  if (value == nullptr) return false;
  int type = stringToVariableType(val.getAttributeValue("type"));
  value->setType(ctx, type);
  VqbString macro = val.getAttributeValue("nullmacro");
  // A missing attribute and the text "0" switch the macro off; any other text, not just the "1" of
  // the writer, switches it on.
  value->setNullMacro(!macro.isNull() && !macro.equals(VqbString("0")));
  /* Type 4 is one text like type 0: the writer writes it as one row of
  ** one cell, and such a value takes no rows. */
  bool single = type == 0 || type == 4;
  for (VqDomNode child = val.getFirstChild(); !child.null(); child = child.getNextSibling()) {
    if (named(child, "colheader")) {
      if (value->addColumn(ctx, child.getValue().c_str()) < 0) return false;
    } else if (named(child, "row")) {
      if (single) {
        // Only the first cell of the first row that has one is used, and reading of the element
        // ends there. A row without a "col" is passed over, and a value without any usable row
        // keeps its initial content.
        VqDomNode col = child.getFirstChild();
        while (!col.null() && !named(col, "col")) col = col.getNextSibling();
        if (col.null()) continue;
        if (!value->setValue(ctx, col.getValue().c_str(), 0, 0)) {
          VqbString error;
          value->getLastError(error);
          fail_text(ctx, error);
          return false;
        }
        return true;
      }
      // addRow answers the index of the new row or a negative number. The reason for a failure is
      // kept by the value, so it is fetched from there and copied into the context for the caller.
      int row = value->addRow(ctx);
      VqbString error;
      if (row < 0) {
        value->getLastError(error);
        fail_text(ctx, error);
        return false;
      }
      // Counts cells, not child elements, so a foreign element between two cells does not shift
      // the second: "col", "x", "col" fill columns 0 and 1.
      int column = 0;
      for (VqDomNode col = child.getFirstChild(); !col.null(); col = col.getNextSibling()) {
        if (!named(col, "col")) continue;
        if (!value->setValue(ctx, col.getValue().c_str(), column, row)) {
          value->getLastError(error);
          fail_text(ctx, error);
          return false;
        }
        column++;
      }
    }
  }
  return true;
}

void read_propset(FlowPropertySet* set, const VqDomNode& propset) {
  // Values are written into the set that the node or job already has. Without a set the element is
  // ignored, as is a property for which the set answers null; neither ends the load.
  if (set == nullptr) return;
  for (VqDomNode prop = propset.getFirstChild(); !prop.null(); prop = prop.getNextSibling()) {
    if (!named(prop, "prop")) continue;
    FlowProperty* property = set->getProperty(prop.getAttributeValue("name"));
    if (property == nullptr) continue;
    int index = 0;
    for (VqDomNode value = prop.getFirstChild(); !value.null(); value = value.getNextSibling()) {
      if (!named(value, "value")) continue;
      VqbString text;
      if (isnull_attribute(value)) text.setNull();
      else text = value.getValue();
      // The index moves on for a null value too, so later values keep their place: "a", null, "b"
      // go to 0, 1 and 2.
      property->setValue(text, index++);
    }
  }
}

// The target is not read here, because read_node has already passed it to createMapping. What is
// left is the type, the source and the column pairs.
void read_mapping(WECallCtx* ctx, WEJobNodeMapping* mapping, const VqDomNode& element) {
  mapping->setMappingType(ctx, stringToVariableType(element.getAttributeValue("type")));
  mapping->setSource(ctx, element.getAttributeValue("source").c_str());
  for (VqDomNode set = element.getFirstChild(); !set.null(); set = set.getNextSibling()) {
    if (!named(set, "mapcolset")) continue;
    for (VqDomNode pair = set.getFirstChild(); !pair.null(); pair = pair.getNextSibling())
      if (named(pair, "mapcol"))
        mapping->addColumnMapping(ctx, pair.getAttributeValue("source").c_str(), pair.getAttributeValue("target").c_str());
  }
  ctx->failed = 0; /* the setters' answers are not examined */
}

// Creates one variable definition with its scope, type, description and columns. The first call
// that is refused ends the load of the whole job.
bool read_vardef(WECallCtx* ctx, WEJobImpl* job, const VqDomNode& element) {
  WEJobVariableDefinition* definition = job->createVariableDefinition(ctx, element.getAttributeValue("name").c_str());
  if (definition == nullptr) return false;
  // The type has to be set before the columns are read, since the loop below asks the definition
  // for it to decide whether columns are allowed.
  if (!definition->setScope(ctx, stringToVariableScope(element.getAttributeValue("scope"))) ||
      !definition->setType(ctx, stringToVariableType(element.getAttributeValue("type"))) ||
      !definition->setDescription(ctx, element.getAttributeValue("description").c_str()))
    return false;
  for (VqDomNode col = element.getFirstChild(); !col.null(); col = col.getNextSibling()) {
    if (!named(col, "col")) continue;
    // A "col" under a definition of any type but 1 is an error and not skipped, so that a damaged
    // document does not load with its columns silently dropped.
    if (definition->getType() != 1) {
      VqbString name;
      definition->getName(name);
      VqbString text;
      text.format("Variable definition '%s' is not a table and takes no columns.", name.c_str());
      fail_text(ctx, text);
      return false;
    }
    VqbString text = col.getValue();
    // A column marked isnull is passed as a null pointer and not as an empty name, matching the
    // way jobToXml writes a column whose name is null.
    if (definition->addColumn(ctx, isnull_attribute(col) ? nullptr : text.c_str()) < 0) return false;
  }
  return true;
}

// A successor link held back until the nodes have been created, since a node may name one that
// comes later in the document.
struct PendingSuccessor {
  VqbString node, successor;
  int slot;
};

// Creates one node and reads what belongs to it alone. Links to other nodes are only collected in
// contained and successors, because their targets may not exist yet; the root is the exception, as
// it can be had from the job at any time.
bool read_node(WECallCtx* ctx, WEJobImpl* job, const VqDomNode& element,
               std::vector<std::pair<VqbString, VqbString>>& contained, std::vector<PendingSuccessor>& successors,
               ExecStateReader* state) {
  VqbString id = element.getAttributeValue("id");
  // An absent id is handed on as a null pointer, distinct from an empty id. The node is asked for
  // its id wherever it is needed later, and the attribute is not used again.
  WEJobNodeImpl* node = job->createNode(ctx, element.getAttributeValue("type").c_str(), id.isNull() ? nullptr : id.c_str());
  if (node == nullptr) return false;
  node->setErrorBehavior(ctx, element.getAttributeValue("errbehavior").asInt());
  node->setMapFailBehavior(ctx, element.getAttributeValue("mapfailbehavior").asInt());
  node->setWorkType(ctx, element.getAttributeValue("worktype").asInt());
  node->setSkipExec(ctx, element.getAttributeValue("skipexecflag").asInt());
  if (element.getAttributeValue("istoplevel").asInt() == 1) {
    // The top-level node is linked at once and without a slot or predecessor of its own. A
    // document of nodes A and B, both marked "1", thus puts A before B in the calls to the root.
    WEJobNodeImpl* root = job->getRootNode(ctx);
    if (root == nullptr || !root->addNext(ctx, node, nullptr)) return false;
  }
  for (VqDomNode child = element.getFirstChild(); !child.null(); child = child.getNextSibling()) {
    if (named(child, "propset")) {
      read_propset(node->getPropertySet(ctx), child);
    } else if (named(child, "valset")) {
      for (VqDomNode val = child.getFirstChild(); !val.null(); val = val.getNextSibling())
        if (named(val, "val") && !read_value(ctx, node->createDefaultValue(ctx, val.getAttributeValue("name").c_str()), val))
          return false;
    } else if (named(child, "mapset")) {
      for (VqDomNode item = child.getFirstChild(); !item.null(); item = item.getNextSibling()) {
        if (!named(item, "mapping")) continue;
        // The mapping is created with its target, and a refusal ends the load. The setters called
        // by read_mapping are treated more leniently: their failures are cleared.
        WEJobNodeMapping* mapping = node->createMapping(ctx, item.getAttributeValue("target").c_str());
        if (mapping == nullptr) return false;
        read_mapping(ctx, mapping, item);
      }
    } else if (named(child, "children")) {
      for (VqDomNode item = child.getFirstChild(); !item.null(); item = item.getNextSibling())
        if (named(item, "child")) contained.emplace_back(node->id(), item.getAttributeValue("id"));
    } else if (named(child, "subnodes")) {
      for (VqDomNode item = child.getFirstChild(); !item.null(); item = item.getNextSibling())
        if (named(item, "subnode"))
          successors.push_back({node->id(), item.getAttributeValue("id"), item.getAttributeValue("slot").asInt()});
    }
  }
  // Without a state reader the node is complete here. With one, the execution nodes are read last,
  // when the node's properties, values and mappings are in place.
  return state == nullptr || state->readExecNodes(node, element);
}

bool read_job(WECallCtx* ctx, WEJobImpl* job, const VqDomNode& element, int mode) {
  VqbString id = element.getAttributeValue("id");
  VqbString out;
  // An absent id goes in as a null pointer. The out text that setId fills is not needed here.
  if (!job->setId(ctx, out, id.isNull() ? nullptr : id.c_str())) return false;
  VqbString counter = element.getAttributeValue("newnodecounter");
  int value = counter.asInt();
  // The counter may stay or grow but not fall: with a job counter of 5, the value 3 is refused and
  // 5 is accepted. The test for a negative number must come first, since -1 cast to unsigned is a
  // very large number and would pass the second test.
  if (value < 0 || (unsigned)value < job->getNodeCounter()) {
    VqbString text("Invalid 'newnodecounter' value: ");
    text.append(counter);
    fail_text(ctx, text);
    return false;
  }
  job->setNodeCounter((unsigned)value);
  job->setErrorBehavior(ctx, element.getAttributeValue("errbehavior").asInt());
  job->setMapFailBehavior(ctx, element.getAttributeValue("mapfailbehavior").asInt());
  ExecStateReader* state = nullptr;
  // Owns the state reader, so that it is freed on each of the many early returns. The plain
  // pointer state doubles as the switch: it stays null for mode 0, and the execution sections of
  // the document are then passed over.
  std::unique_ptr<ExecStateReader> reader;
  if (mode != 0) {
    WEExecImpl* exec = job->getExecImpl(ctx);
    if (exec == nullptr) return false;
    reader.reset(new ExecStateReader(ctx, job, exec, mode));
    state = reader.get();
    state->readJobAttributes(element);
  }
  std::vector<std::pair<VqbString, VqbString>> contained;
  std::vector<PendingSuccessor> successors;
  // The sections are handled in document order, and elements with other names are ignored. The
  // contexts are left for a second pass at the end.
  for (VqDomNode child = element.getFirstChild(); !child.null(); child = child.getNextSibling()) {
    if (named(child, "vardefset")) {
      for (VqDomNode item = child.getFirstChild(); !item.null(); item = item.getNextSibling())
        if (named(item, "vardef") && !read_vardef(ctx, job, item)) return false;
    } else if (named(child, "valset")) {
      for (VqDomNode val = child.getFirstChild(); !val.null(); val = val.getNextSibling())
        if (named(val, "val") && !read_value(ctx, job->createDefaultValue(ctx, val.getAttributeValue("name").c_str()), val))
          return false;
    } else if (named(child, "propset")) {
      read_propset(job->getPropertySet(ctx), child);
    } else if (named(child, "node")) {
      if (!read_node(ctx, job, child, contained, successors, state)) return false;
    } else if (state != nullptr && named(child, "execvariables")) {
      state->readVariables(child);
    } else if (state != nullptr && named(child, "exec__tlf")) {
      if (!state->readRoot(child)) return false;
    } else if (state != nullptr && named(child, "events")) {
      state->readEvents(child);
    }
  }
  // First of the two link passes, run when the node elements have been read. The links are made in
  // the order of the document, so a container gets its children in the order in which they were
  // written.
  for (const auto& pair : contained) {
    WEJobNodeImpl* container = job->findNodeNoLock(pair.first.c_str());
    WEJobNodeImpl* node = pair.second.isNull() ? nullptr : job->findNodeNoLock(pair.second.c_str());
    if (node == nullptr) {
      // Message 1625 is fetched into the context only for its text, which goes into the warning.
      // The link is skipped and the load goes on.
      wf_message(ctx, __FILE__, __LINE__, 1625);
      log_missing_node(job, "contained node", pair.second, pair.first, ctx->message);
      continue;
    }
    // Removes the failure that a skipped link before this one may have left, so that it is not
    // taken for a failure of addNext.
    ctx->failed = 0;
    if (container == nullptr || !container->addNext(ctx, node, nullptr)) return false;
  }
  for (const PendingSuccessor& link : successors) {
    WEJobNodeImpl* from = job->findNodeNoLock(link.node.c_str());
    WEJobNodeImpl* to = link.successor.isNull() ? nullptr : job->findNodeNoLock(link.successor.c_str());
    if (to == nullptr) {
      wf_message(ctx, __FILE__, __LINE__, 1625);
      log_missing_node(job, "successor", link.successor, link.node, ctx->message);
      continue;
    }
    // As with the contained nodes, a failure left by a skipped link must not be seen by the calls
    // that follow.
    ctx->failed = 0;
    // addSubnode reports through index where the link was entered, and the slot is then set on
    // that entry. The node's id would not do, because the slot is a property of the link.
    int index = -1;
    if (from == nullptr || !from->addSubnode(ctx, to, &index) || !from->setSubnodeSlot(ctx, index, link.slot))
      return false;
  }
  // Needed when the last link was one of the skipped ones: nothing after it would clear the
  // failure, and a load that worked would leave a failed context behind.
  ctx->failed = 0;
  /* the contexts last: every exec node they name has been restored */
  if (state != nullptr)
    for (VqDomNode child = element.getFirstChild(); !child.null(); child = child.getNextSibling())
      if (named(child, "contexts") && !state->readContexts(child)) return false;
  return true;
}

/* One resource element under the document's root: its type as name, its
** id, and its location's XML as content. */
bool write_resource(WECallCtx* ctx, VqDom& document, VqDom& parsed, const VqbString& type, const VqbString& id,
                    const VqbString& location) {
  // The resource's type serves as the element name, and jobFromDocument turns the name back into
  // the type. When the element cannot be made, the document holds the reason.
  VqDomNode item = document.getRoot().addChild(type.c_str());
  if (item.null()) {
    fail_text(ctx, document.getErrorMessage());
    return false;
  }
  item.setAttributeValue("id", id.c_str());
  /* a resource read from an element without an element inside has no
  ** location: written as it was read, an element without content */
  if (location.isEmpty()) return true;
  if (!parsed.loadXML(location.c_str())) {
    fail_text(ctx, parsed.getErrorMessage());
    return false;
  }
  // A node belongs to the document that parsed it, so the location's root is imported as a copy
  // before it is appended. The parsed document is a work area that the caller passes in again for
  // the next resource.
  VqDomNode copy = document.importNode(parsed.getRoot());
  if (copy.null() || !item.appendChild(copy)) {
    fail_text(ctx, document.getErrorMessage());
    return false;
  }
  return true;
}

}  // namespace

bool jobToXml(WECallCtx* ctx, WEJobImpl* job, VqbString& out, bool withExecState) {
  // Without a job there is nothing to write; the call succeeds and out keeps its content.
  if (job == nullptr) return true;
  // The execution is needed even when its state is not written, because the state writer is built
  // from it and its resources are asked for near the end.
  WEExecImpl* exec = job->getExecImpl(ctx);
  if (exec == nullptr) return false;
  ExecStateWriter state(ctx, job, exec);
  VqDom document;
  if (!document.startNewDocument("velquordocument")) {
    fail_text(ctx, document.getErrorMessage());
    return false;
  }
  VqDomNode root = document.getRoot();
  root.setAttributeValue("class", "wfjob");
  root.setAttributeValue("version", "1");
  VqDomNode element = root.addChild("job");
  // Takes the outcome of the getters, so that they do not touch the caller's context; ctx is left
  // to the steps that can make the call fail.
  WECallCtx local;
  element.setAttributeValue("id", job->idNoLock().c_str());
  element.setAttributeValue("newnodecounter", decimal((int)job->getNodeCounter()).c_str());
  int behavior = 0;
  job->getErrorBehavior(&local, &behavior);
  element.setAttributeValue("errbehavior", decimal(behavior).c_str());
  // Set back to 0 so that a getter that stores nothing yields 0 and not the error behaviour read
  // just before.
  behavior = 0;
  job->getMapFailBehavior(&local, &behavior);
  element.setAttributeValue("mapfailbehavior", decimal(behavior).c_str());
  if (withExecState) state.writeJobAttributes(element);
  write_propset(element, job->getPropertySet(&local));
  int count = 0;
  job->getVariableDefinitionCount(&local, &count);
  if (count > 0) {
    VqDomNode set = element.addChild("vardefset");
    for (int i = 0; i < count; i++) {
      WEJobVariableDefinition* definition = job->getVariableDefinitionAt(&local, i);
      VqDomNode item = set.addChild("vardef");
      VqbString text;
      definition->getName(text);
      item.setAttributeValue("name", text.c_str());
      definition->getDescription(text);
      item.setAttributeValue("description", text.c_str());
      item.setAttributeValue("type", variableTypeToString(definition->getType()));
      item.setAttributeValue("scope", variableScopeToString(definition->getScope()));
      for (int c = 0; c < definition->getColumnCount(); c++) {
        definition->getColumnName(c, text);
        VqDomNode col = item.addChild("col");
        if (text.isNull()) col.setAttributeValue("isnull", "true");
        else col.setValue(text.c_str());
      }
    }
  }
  write_valset(element, job->defaultValues());
  // Variables and root state are written ahead of the node elements. read_job works in document
  // order, so it has restored them before it reads the first execution node.
  if (withExecState && (!state.writeVariables(element) || !state.writeRoot(element))) return false;
  for (WEJobNodeImpl* node : job->nodes()) {
    VqDomNode written = write_node(element, job, node);
    // The execution nodes go inside the element of the node they belong to, which is where
    // read_node hands them to the state reader.
    if (withExecState && !state.writeExecNodes(written, node)) return false;
  }
  if (withExecState && !state.writeContextsAndEvents(element)) return false;
  VqDom parsed;
  job->getResourceCount(&local, &count);
  for (int i = 0; i < count; i++) {
    WEResourceImpl* resource = job->getResourceAt(&local, i);
    VqbString type, id, location;
    resource->getType(type);
    resource->getId(id);
    resource->getLocation(location);
    if (!write_resource(ctx, document, parsed, type, id, location)) return false;
  }
  // first is the id and second the location's XML. Written with the type WORKFLOW, these entries
  // are read back by the same loop as the job's own resources.
  for (const auto& sub : state.resources())
    if (!write_resource(ctx, document, parsed, VqbString("WORKFLOW"), sub.first, sub.second)) return false;
  VqbString text;
  // A null text counts as a failure even when serialize answers true. out is assigned only after
  // this check, so a failed call leaves it unchanged.
  if (!document.serialize(text, true) || text.isNull()) {
    fail_text(ctx, document.getErrorMessage());
    return false;
  }
  out = text;
  return true;
}

// Parses the text and leaves the rest to jobFromDocument. A parse error is reported with the
// document's own text, and the job has not been touched by then.
bool jobFromXml(WECallCtx* ctx, WEJobImpl* job, const char* text, int mode) {
  VqDom document;
  if (!document.loadXML(text)) {
    fail_text(ctx, document.getErrorMessage());
    return false;
  }
  return jobFromDocument(ctx, job, document, mode);
}

bool jobFromDocument(WECallCtx* ctx, WEJobImpl* job, const VqDom& document, int mode) {
  VqDomNode root = document.getRoot();
  // The checks go from the root's name (288) to its class (289) and version (290), and they run
  // before the job is changed. Name and class are compared without regard to case; the version
  // must be the text "1", so "1.0" is refused.
  if (root.null() || !named(root, "velquordocument")) {
    wf_message(ctx, __FILE__, __LINE__, 288);
    return false;
  }
  if (!root.getAttributeValue("class").equals(VqbString("wfjob"), false)) {
    wf_message(ctx, __FILE__, __LINE__, 289);
    return false;
  }
  if (!root.getAttributeValue("version").equals(VqbString("1"))) {
    wf_message(ctx, __FILE__, __LINE__, 290);
    return false;
  }
  // The resources are created in a pass of their own before the job element is read, since
  // jobToXml writes them after it. Any child that is not named "job" is taken as a resource.
  for (VqDomNode child = root.getFirstChild(); !child.null(); child = child.getNextSibling()) {
    if (named(child, "job")) continue;
    VqbString location;
    VqDomNode content = child.getFirstChild();
    if (!content.null() && !document.serialize(location, false, content)) location = "";
    // An element without content gives an empty location, the counterpart of write_resource, which
    // writes an empty location as an element without content.
    if (content.null()) location = "";
    VqbString id = child.getAttributeValue("id");
    WEResource* resource = job->createResource(ctx, child.getName().c_str(), id.isNull() ? nullptr : id.c_str());
    if (resource == nullptr || !resource->setLocation(ctx, location.c_str())) return false;
  }
  // A job element that fails ends the load with what was already created still in the job, so the
  // caller must not use the job after false.
  for (VqDomNode child = root.getFirstChild(); !child.null(); child = child.getNextSibling())
    if (named(child, "job") && !read_job(ctx, job, child, mode)) return false;
  // Runs once, after the resources and the job have been read in full, and is not reached when the
  // load fails.
  job->internNames();
  return true;
}
