/*
** The designer job converter.
*/
#include "job_converter.h"

#include <string.h>

#include "domxml.h"
#include "flowbase.h"
#include "impl_we_job.h"
#include "logcore.h"
#include "stepengine.h"
#include "we_engine.h"
#include "wfcall.h"

namespace {

// The second argument of equals is left at its default here, while the class checks pass false,
// which lets a class such as TOLVERNJOB through.
bool named_exactly(const VqDomNode& node, const char* name) { return node.getName().equals(VqbString(name)); }

/* The designer document's root with its class checked, or the null
** handle with ctx failed (rootMessage, classMessage). */
VqDomNode designer_root(VqDom& document, const char* text, WECallCtx* ctx, int rootMessage, int classMessage) {
  if (!document.loadXML(text)) {
    ctx->failed = 1;
    ctx->message = document.getErrorMessage();
    return VqDomNode();
  }
  VqDomNode root = document.getRoot();
  if (root.null() || !named_exactly(root, "velquordocument")) {
    wf_message(ctx, __FILE__, __LINE__, rootMessage);
    return VqDomNode();
  }
  if (!root.getAttributeValue("class").equals(VqbString("tolvernjob"), false)) {
    wf_message(ctx, __FILE__, __LINE__, classMessage);
    return VqDomNode();
  }
  return root;
}

}  // namespace

// The engine is only borrowed: nothing here releases it, so it must outlive the converter.
JobConverter::JobConverter(WEEngineImpl* engine)
    : engine_(engine), logger_(vq_log_get_logger("VQ.WorkFlow.JobConvert")) {}

void JobConverter::failWithText(const VqbString& text) {
  ctx_.failed = 1;
  ctx_.message = text;
}

// The caller passes its own source position, so the message is tied to the check that failed and
// not to this helper. Without an argument the message is built from its number alone.
void JobConverter::failWith(const char* source, int line, int number, const char* argument) {
  if (argument != nullptr) wf_message(&ctx_, source, line, number, argument);
  else wf_message(&ctx_, source, line, number);
}

// Writes whatever ctx_ holds, so the failure must be recorded first. The text goes through "%s"
// because it may quote the document and contain percent signs.
void JobConverter::logFailure() { vq_log_write(logger_, 5, __FILE__, __LINE__, "%s", ctx_.message.c_str()); }

int JobConverter::isDesignerJob(const char* text, VqbString& version, bool& unreadable) {
  // Cleared first, so a flag left by an earlier call cannot survive into this answer. Only a text
  // that does not parse sets it; a readable document of another kind gives 0 with the flag false.
  unreadable = false;
  VqDom document;
  if (!document.loadXML(text)) {
    failWithText(document.getErrorMessage());
    unreadable = true;
    return 0;
  }
  return isDesignerJob(document, version);
}

int JobConverter::isDesignerJob(const VqDom& document, VqbString& version) {
  VqDomNode root = document.getRoot();
  if (root.null() || !named_exactly(root, "velquordocument")) {
    failWith(__FILE__, __LINE__, 288);
    return 0;
  }
  if (!root.getAttributeValue("class").equals(VqbString("tolvernjob"), false)) {
    failWith(__FILE__, __LINE__, 289);
    return 0;
  }
  // Reached only when root and class both match; on a 0 answer the caller's version keeps its old
  // content. The version is not judged here, that is left to the two convert methods.
  version = root.getAttributeValue("version");
  return 1;
}

// Builds the node in steps and takes back what it made when one fails, so a null answer leaves
// neither node nor resource in the job. A null id lets the job choose one, such as DATAFLOW_0.
WEJobNodeImpl* JobConverter::createDataflowNode(const char* pageText, WEJobImpl* job, WEJobNodeImpl* previous,
                                                const char* id) {
  vq_log_write(logger_, 2, __FILE__, __LINE__, "Creating Dataflow node");
  WEJobNodeImpl* node = job->createNode(&ctx_, "DATAFLOW", id);
  if (node == nullptr) return logFailure(), nullptr;
  // Kept as a copy because each later failure deletes the node by its id.
  VqbString nodeId = node->id();
  VqbString resourceId;
  vqbGetUUID(&resourceId);
  WEResourceImpl* resource = job->createResource(&ctx_, "DATAFLOW", resourceId.c_str());
  if (resource == nullptr) {
    logFailure();
    job->deleteNode(&ctx_, nodeId.c_str());
    return nullptr;
  }
  // From here on the id is the one the resource reports; it is used both for the rollback and for
  // the JOB value.
  resource->getId(resourceId);
  if (!resource->setLocation(&ctx_, pageText)) {
    logFailure();
    job->deleteNode(&ctx_, nodeId.c_str());
    job->deleteResource(&ctx_, resourceId.c_str());
    return nullptr;
  }
  vq_log_write(logger_, 2, __FILE__, __LINE__, "Creating workflow resource: %s", resourceId.c_str());
  WEJobNodeDefaultValue* value = node->createDefaultValue(&ctx_, "JOB");
  if (value == nullptr) {
    logFailure();
    job->deleteNode(&ctx_, nodeId.c_str());
    job->deleteResource(&ctx_, resourceId.c_str());
    return nullptr;
  }
  WECallCtx local;
  value->setType(&local, 2);
  // The node holds the resource id, not the page text. A reader goes from the JOB value to the
  // resource and from there to its location, which is the document.
  value->setValue(&local, resourceId.c_str(), 0, 0);
  vq_log_write(logger_, 2, __FILE__, __LINE__, "Setting Dataflow job parameter to resource %s", resourceId.c_str());
  // Linking comes last, so the rollbacks above never have to unlink a node. With no previous node
  // the new one goes under the job's root node, otherwise it follows previous.
  if (previous != nullptr) {
    previous->addSubnode(&local, node, nullptr);
    vq_log_write(logger_, 2, __FILE__, __LINE__, "Linking subsquent node %s to node %s", nodeId.c_str(),
                 previous->id().c_str());
  } else {
    job->getRootNode(&local)->addNext(&local, node, nullptr);
    vq_log_write(logger_, 2, __FILE__, __LINE__, "First page is the top level node");
  }
  return node;
}

// The caller owns the job it gets and must release it. On null the reason is in ctx_, either
// message 1103 or the step engine's own text.
DesignerJob* JobConverter::loadDesignerJob(const char* text) {
  StepEngine* steps = engine_->getStepEngine();
  if (steps == nullptr) {
    failWith(__FILE__, __LINE__, 1103);
    return nullptr;
  }
  DesignerJob* designer = steps->loadJob(text, "", 0);
  if (designer == nullptr) failWithText(steps->getLastError());
  return designer;
}

void JobConverter::copyProperties(DesignerJob* designer, WEJobImpl* job) {
  FlowPropertySet* set = job->getPropertySet(&ctx_);
  StepPropertyIterator* properties = designer->getPropertyIterator();
  // Without a property set or an iterator there is nothing to copy, and the conversion goes on.
  if (set == nullptr || properties == nullptr) return;
  properties->reset();
  VqbString name;
  StepValueList* values = nullptr;
  while (properties->next(&name, &values)) {
    FlowProperty* property = set->getProperty(name);
    if (property == nullptr || values == nullptr) continue;
    // The position of each value is kept: an AUTHOR property with the values ann and bob gives
    // index 0 ann and index 1 bob.
    for (size_t i = 0; i < values->count(); i++) property->setValue(values->value(i).asString(), (int)i);
  }
}

// Works on two parses of the text: one is stripped of its pages and becomes the template, the
// other supplies the pages one by one. Each page joined with the template makes a complete
// document for one node. On success the caller owns the job in out; on failure out is null.
bool JobConverter::convertPagedJob(const char* text, WEJobImpl** out) {
  if (out) *out = nullptr;
  WEJobImpl* job = nullptr;
  bool done = false;
  VqDom document;
  VqDomNode root = designer_root(document, text, &ctx_, 1596, 289);
  // The comparison is by text, not by number. Setting root to null makes the loop below not run,
  // which leads straight to the failure exit.
  if (!root.null() && !root.getAttributeValue("version").equals(VqbString("1.0")))
    failWith(__FILE__, __LINE__, 1643, root.getAttributeValue("version").c_str()), root = VqDomNode();
  if (root.null()) logFailure();
  // Runs at most once, since every path through it ends in a break. It serves as a block that any
  // failing step can leave for the shared cleanup below.
  while (!root.null()) {
    int pages = 0;
    for (VqDomNode child = root.getFirstChild(); !child.null();) {
      // The sibling is fetched before the page is removed, because a removed node no longer leads
      // to the rest of the list.
      VqDomNode next = child.getNextSibling();
      if (named_exactly(child, "page")) child.remove(), pages++;
      child = next;
    }
    VqbString templ;
    // The text now holds the root and the children all pages share, but no page.
    document.serialize(templ, true);
    vq_log_write(logger_, 2, __FILE__, __LINE__, "Tolvern Job page count: %d", pages);
    if ((job = engine_->newJob(&ctx_)) == nullptr) break;
    // Parsed again because the pages have been removed from the first document. The text is the
    // same, so it holds exactly the counted pages.
    VqDom given;
    given.loadXML(text);
    VqDomNode page = given.getRoot().getFirstChild();
    WEJobNodeImpl* previous = nullptr;
    bool failed = false;
    for (int p = 0; p < pages && !failed; p++) {
      VqDom pageDocument;
      // A fresh template for each page, so that no document carries the page of an earlier round.
      if (!pageDocument.loadXML(templ.c_str())) {
        failWithText(pageDocument.getErrorMessage());
        failed = true;
        break;
      }
      while (!page.null() && !named_exactly(page, "page")) page = page.getNextSibling();
      // A node belongs to the document that made it, so the page is imported before it is
      // appended. It becomes the last child, after the shared ones.
      VqDomNode copy = pageDocument.importNode(page);
      pageDocument.getRoot().appendChild(copy);
      // Moves past the page just used; otherwise the search in the next round would stop at the
      // same one.
      page = page.getNextSibling();
      VqbString pageText;
      pageDocument.serialize(pageText, true);
      // The returned node is the next round's previous, which makes the chain: with three pages
      // the first is at the top level, the second follows it and the third follows the second.
      previous = createDataflowNode(pageText.c_str(), job, previous, nullptr);
      if (previous == nullptr) failed = true;
    }
    if (failed) break;
    DesignerJob* designer = loadDesignerJob(text);
    if (designer == nullptr) break;
    copyProperties(designer, job);
    designer->release();
    vq_log_write(logger_, 2, __FILE__, __LINE__, "Conversion complete successfully");
    if (pages > 1) {
      vq_log_write(logger_, 3, __FILE__, __LINE__, "NOTE - Any Tolvern job using setvar() in an expression");
      vq_log_write(logger_, 3, __FILE__, __LINE__, "       will need to update the Workflow job for that DataFlow node");
      vq_log_write(logger_, 3, __FILE__, __LINE__, "       to write that variable as an output variable.");
      vq_log_write(logger_, 3, __FILE__, __LINE__, "       The Dataflow nodes that need the output will need an input");
      vq_log_write(logger_, 3, __FILE__, __LINE__, "       declared and the output value mapped to that input.");
    }
    vq_log_write(logger_, 3, __FILE__, __LINE__, "DATAFLOW job type");
    done = true;
    break;
  }
  if (!done) {
    // A refused document was logged before the loop, with job still null; the test keeps it from
    // being logged twice.
    if (job != nullptr) logFailure();
    vq_log_write(logger_, 2, __FILE__, __LINE__, "Conversion failed");
    if (job != nullptr) job->release();
    return false;
  }
  // A caller that passes no out only learns whether the conversion works, so the job is released
  // here.
  if (out) *out = job;
  else job->release();
  return true;
}

bool JobConverter::convertDataJob(const char* text, WEJobImpl** out) {
  if (out) *out = nullptr;
  WEJobImpl* job = nullptr;
  DesignerJob* designer = nullptr;
  bool done = false;
  VqDom document;
  VqDomNode root = designer_root(document, text, &ctx_, 1596, 1644);
  if (!root.null()) {
    VqbString version = root.getAttributeValue("version");
    // Written as a negated comparison so that a value that is not a number is refused as well.
    // 1.05 is refused, 1.1 and 2 pass.
    if (!(version.asDouble() >= 1.1)) failWith(__FILE__, __LINE__, 1645, version.c_str()), root = VqDomNode();
  }
  while (!root.null()) {
    if ((job = engine_->newJob(&ctx_)) == nullptr) break;
    VqDomNode page = root.getFirstChild();
    while (!page.null() && !named_exactly(page, "page")) page = page.getNextSibling();
    if (page.null()) {
      failWith(__FILE__, __LINE__, 1646);
      break;
    }
    // The whole document goes into one resource, however many pages it has. The fixed id matters:
    // the output mappings below name their source by it.
    WEJobNodeImpl* dataflow = createDataflowNode(text, job, nullptr, "VQ001");
    if (dataflow == nullptr) break;
    dataflow->setMapFailBehavior(&ctx_, 2);
    if ((designer = loadDesignerJob(text)) == nullptr) break;
    copyProperties(designer, job);
    bool failed = false;
    // A document without the table has no inputs and is still converted. Column 0 is the name and
    // column 1 the description.
    if (StepParamTable* inputs = designer->getParamTable("WFINPUTS")) {
      for (size_t r = 0; r < inputs->getRowCount() && !failed; r++) {
        VqbDatavar nameValue, descriptionValue;
        inputs->getValue(r, 0, &nameValue);
        inputs->getValue(r, 1, &descriptionValue);
        VqbString name = nameValue.asString(), description = descriptionValue.asString();
        WEJobVariableDefinition* definition = job->createVariableDefinition(&ctx_, name.c_str());
        WEJobNodeMapping* mapping = nullptr;
        WEJobNodeDefaultValue* value = nullptr;
        VqbString macro;
        // Each doubled percent sign prints one, so the name CUSTOMER gives %%CUSTOMER%%.
        macro.format("%%%%%s%%%%", name.c_str());
        // The chain stops at the first step that fails, with its reason in ctx_. Value is set by
        // the last step, so it may be used only when failed is false.
        failed = definition == nullptr || !definition->setDescription(&ctx_, description.c_str()) ||
                 !definition->setScope(&ctx_, 1) || !definition->setType(&ctx_, 0) ||
                 (mapping = dataflow->createMapping(&ctx_, name.c_str())) == nullptr ||
                 !mapping->setSource(&ctx_, name.c_str()) || !mapping->setMappingType(&ctx_, 0) ||
                 (value = dataflow->createDefaultValue(&ctx_, name.c_str())) == nullptr;
        if (!failed) {
          value->setNullMacro(true);
          failed = !value->setValue(&ctx_, macro.c_str(), 0, 0);
        }
      }
    }
    if (failed) break;
    // The output nodes form a chain behind the dataflow node: outputs A and B give VQ001, then A,
    // then B.
    WEJobNodeImpl* previous = dataflow;
    if (StepParamTable* outputs = designer->getParamTable("WFOUTPUTS")) {
      for (size_t r = 0; r < outputs->getRowCount() && !failed; r++) {
        VqbDatavar nameValue, descriptionValue;
        outputs->getValue(r, 0, &nameValue);
        outputs->getValue(r, 1, &descriptionValue);
        VqbString name = nameValue.asString(), description = descriptionValue.asString();
        WEJobVariableDefinition* definition = job->createVariableDefinition(&ctx_, name.c_str());
        WEJobNodeImpl* node = nullptr;
        failed = definition == nullptr || !definition->setDescription(&ctx_, description.c_str()) ||
                 !definition->setScope(&ctx_, 2) || !definition->setType(&ctx_, 0) ||
                 (node = job->createNode(&ctx_, "JOBVARIABLE", nullptr)) == nullptr;
        if (failed) break;
        WECallCtx local;
        previous->addSubnode(&local, node, nullptr);
        WEJobNodeDefaultValue* nameDefault = node->createDefaultValue(&ctx_, "NAME");
        WEJobNodeDefaultValue* operation = nameDefault ? node->createDefaultValue(&ctx_, "OPERATION") : nullptr;
        WEJobNodeMapping* parameter = operation ? node->createMapping(&ctx_, "PARAMETER") : nullptr;
        // Each creation above is tried only if the one before succeeded, so this one null check
        // covers all three.
        if (parameter == nullptr) {
          failed = true;
          break;
        }
        nameDefault->setValue(&local, name.c_str(), 0, 0);
        operation->setValue(&local, "ASSIGN", 0, 0);
        // Names the output of the dataflow node: for B the source is VQ001.B. It must change
        // together with the id given to createDataflowNode.
        VqbString source("VQ001.");
        source.append(name);
        parameter->setSource(&local, source.c_str());
        previous = node;
      }
    }
    // The breaks inside the output loop leave only that loop; this one takes the failure on to the
    // cleanup.
    if (failed) break;
    designer->release();
    designer = nullptr;
    vq_log_write(logger_, 2, __FILE__, __LINE__, "DataJob conversion complete successfully");
    vq_log_write(logger_, 3, __FILE__, __LINE__, "DATAFLOW job type");
    done = true;
    break;
  }
  if (!done) {
    logFailure();
    vq_log_write(logger_, 2, __FILE__, __LINE__, "DataJob conversion failed");
    // The designer job is still held when a step after its loading failed, and null when the
    // failure came earlier.
    if (designer != nullptr) designer->release();
    if (job != nullptr) job->release();
    return false;
  }
  if (out) *out = job;
  else job->release();
  return true;
}
