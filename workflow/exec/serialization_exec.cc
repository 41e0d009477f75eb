/*
** The execution state in the job document: what jobToXml adds when it
** writes a snapshot (the execution's state and switches, job variables,
** every exec node with its status values, inputs and variables, embedded
** sub-jobs as WORKFLOW resources, contexts and the 50 newest events) and
** what jobFromXml restores from it in a non-zero mode.
**
** Sub-jobs. A JOB node's FILENAME input is written as a reference to a
** WORKFLOW resource that holds the registered sub-job's own snapshot. The
** resource exists only in the document: the job keeps exactly the
** resources it had, and a snapshot of a running job needs no change of
** it. Reading creates the resource (as every resource element) and
** registers the sub-job rebuilt from it.
**
** Bounds. At most 50 events are written; the reader appends whatever the
** document holds in document order. Tested by ../model/serialization_test.cc.
*/
#include "wf_upper.h"

#include <algorithm>
#include <string>

#include "domxml.h"
#include "event_dispatcher.h"
#include "exec_context.h"
#include "flowbase.h"
#include "impl_we_job.h"
#include "serialization.h"
#include "wf_upper.h"
#include "we_event.h"
#include "we_exec.h"
#include "we_execnode.h"
#include "wfcall.h"

namespace {

const char k_root_id[] = "__TLF";
/* The most events a snapshot holds. */
const int64_t k_snapshot_events = 50;

// A null ctx drops the message, so callers need no check of their own. A null text is stored as an
// empty string, which leaves ctx with failed set and a message that is not null.
void fail_text(WECallCtx* ctx, const VqbString& text) {
  if (ctx == nullptr) return;
  ctx->failed = 1;
  ctx->message = text.isNull() ? VqbString("") : text;
}

bool named(const VqDomNode& node, const char* name) { return node.getName().equals(VqbString(name), false); }

VqbString decimal(int64_t value) {
  VqbString text;
  text.format("%lld", (long long)value);
  return text;
}

bool is_true(const VqbString& text) { return text.equals(VqbString("true"), false); }

/* Writes one element per row of cursor into parent, the columns as the
** attributes named (in column order); the cursor is released. false with
** the cursor's error when it answers 2. */
bool write_rows(WECallCtx* ctx, VqDomNode parent, const char* element, WECursor* cursor,
                std::initializer_list<const char*> attributes) {
  // getValue takes its column from the position in attributes, so that list must follow the
  // cursor's column order. The loop ends on the first answer other than 1; only 2 counts as a
  // failure, and the rows added before it stay in the tree.
  int step;
  while ((step = cursor->next()) == 1) {
    VqDomNode row = parent.addChild(element);
    int column = 0;
    for (const char* attribute : attributes) {
      VqbString value;
      cursor->getValue(value, column++);
      row.setAttributeValue(attribute, value.c_str());
    }
  }
  if (step == 2) {
    // The error text is fetched before the release, because the cursor must not be used after it.
    VqbString error;
    cursor->getLastError(error);
    cursor->release();
    fail_text(ctx, error);
    return false;
  }
  cursor->release();
  return true;
}

/* The node id of an exec node as a snapshot writes it. */
VqbString written_id(WEJobImpl* job, WEExecNodeImpl* exec) {
  // The root's exec nodes get the fixed name instead of the root's own id, so that node_of can
  // find the root again without a lookup by id.
  return exec->jobNode() == job->rootNode() ? VqbString(k_root_id) : exec->jobNode()->id();
}

/* The job node of a saved id: the root for "__TLF" (any case). */
WEJobNodeImpl* node_of(WEJobImpl* job, const VqbString& id) {
  if (id.compare(VqbString(k_root_id), false) == 0) return job->rootNode();
  return id.isNull() ? nullptr : job->findNodeNoLock(id.c_str());
}

}  // namespace

/* ---- writing ---------------------------------------------------------------------------------- */

bool ExecStateWriter::writeJobAttributes(VqDomNode job) {
  job.setAttributeValue("execsinglestepmode", exec_->singleStep ? "1" : "0");
  job.setAttributeValue("execsubjobsinglestepmode", exec_->subJobSingleStep ? "1" : "0");
  job.setAttributeValue("execstate", decimal(exec_->state).c_str());
  // The message is written only in state 4. In the other states the attribute is present but
  // empty, even if exec_->error still holds a text.
  job.setAttributeValue("execstateerror", exec_->state == 4 ? exec_->error.message.c_str() : "");
  return true;
}

// Adds the execvariables element only when there are rows, so a job without variables has no such
// element. The cursor is released here on the early exit and by write_rows otherwise.
bool ExecStateWriter::writeVariables(VqDomNode job) {
  WECursor* cursor = exec_->getVariablesCursor(ctx_);
  if (cursor == nullptr) return false;
  int rows = 0;
  if (!cursor->getRowCount(rows) || rows == 0) {
    cursor->release();
    return true;
  }
  return write_rows(ctx_, job.addChild("execvariables"), "execvariable", cursor, {"name", "value", "type"});
}

// Fills the value and type of a JOB node's FILENAME input. With a registered sub-job, its snapshot
// goes into resources_ under a new id and the input names that id; without one, the value is
// written empty and the type is kept. A failure of the nested snapshot or of the id fails the
// whole write.
bool ExecStateWriter::writeSubJobInput(VqDomNode input, WEJobNodeImpl* node, int instance, const VqbString& type) {
  // The lookup has its own context, so a sub-job that is not registered leaves no error in ctx_;
  // that case is normal here.
  WECallCtx lookup;
  WEJobImpl* sub = job_->getSubJob(&lookup, node->id().c_str(), instance);
  if (sub == nullptr) {
    input.setAttributeValue("value", "");
    input.setAttributeValue("type", type.c_str());
    return true;
  }
  VqbString text;
  // The sub-job is written by the same code as the outer job, so sub-jobs inside it are embedded
  // in its own text in turn. The reference from getSubJob is given back before the result is
  // checked, which covers both outcomes.
  bool written = jobToXml(ctx_, sub, text, true);
  sub->release();
  if (!written) return false;
  VqbString id;
  if (!vqbGetUUID(&id)) {
    fail_text(ctx_, VqbString("A resource id could not be made for the sub-job."));
    return false;
  }
  // Only the list of this writer grows; job_ is not touched. The id stored here and the value
  // written below must be the same, since readSubJob finds the text by it.
  resources_.emplace_back(id, text);
  input.setAttributeValue("value", id.c_str());
  input.setAttributeValue("type", variableTypeToString(2));
  return true;
}

// Writes the count and one execnode element per occupied slot of node. The count is the size of
// the list, empty slots included: with slots 0, 1 and 2 and slot 1 empty, execnodecount is 3 but
// only ids 0 and 2 follow. A node that has no slots gets the count alone.
bool ExecStateWriter::writeExecNodes(VqDomNode element, WEJobNodeImpl* node) {
  size_t count = node->execNodes.size();
  element.setAttributeValue("execnodecount", decimal((int64_t)count).c_str());
  if (count == 0) return true;
  bool isJob = node->type().compare(VqbString("JOB"), false) == 0;
  VqDomNode list = element.addChild("execnodes");
  for (size_t i = 0; i < count; i++) {
    WEExecNodeImpl* exec = node->execNodes[i];
    if (exec == nullptr) continue; /* let go with its branch of a fork loop */
    VqDomNode item = list.addChild("execnode");
    item.setAttributeValue("state", decimal(exec->state).c_str());
    item.setAttributeValue("error", exec->state == 3 ? exec->errorContext.message.c_str() : "");
    // The id is the slot index and not a running number of the elements written. Contexts and
    // sub-jobs refer to an exec node by this instance, so it has to survive gaps in the list.
    item.setAttributeValue("id", decimal((int64_t)i).c_str());
    item.setAttributeValue("subnodeslot", decimal(exec->childSlot).c_str());
    WECursor* status = exec->getStatusCursor(ctx_, false);
    if (status == nullptr || !write_rows(ctx_, item.addChild("statusmessages"), "status", status, {"key", "value"}))
      return false;
    VqDomNode inputs = item.addChild("inputs");
    // The loop walks a copy of the inputs, so it does not depend on the exec node's own collection
    // staying unchanged while a sub-job is being written.
    for (const auto& entry : exec->inputsCopy()) {
      VqDomNode input = inputs.addChild("input");
      VqbString type(variableTypeToString((int)entry.second.type));
      input.setAttributeValue("name", entry.first.c_str());
      // An input of type 2 is already a resource reference and is written as it stands. For any
      // other type the original file name is not written: writeSubJobInput puts a resource id or
      // an empty value in its place.
      if (isJob && entry.first.compare(VqbString("FILENAME"), false) == 0 && entry.second.type != 2) {
        if (!writeSubJobInput(input, node, (int)i, type)) return false;
        continue;
      }
      input.setAttributeValue("value", entry.second.value.c_str());
      input.setAttributeValue("type", type.c_str());
    }
    WECursor* variables = exec->getPluginVariablesCursor();
    if (variables == nullptr) {
      wf_message(ctx_, __FILE__, __LINE__, 1585, "variables cursor");
      return false;
    }
    if (!write_rows(ctx_, item.addChild("variables"), "variable", variables,
                    {"name", "value", "type", "metric", "public"}))
      return false;
  }
  return true;
}

bool ExecStateWriter::writeRoot(VqDomNode job) { return writeExecNodes(job.addChild("exec__tlf"), job_->rootNode()); }

// Writes the contexts in the order of exec_->contexts, each with its parent named by node id and
// instance. readContexts resolves a parent while it reads the child, so a parent has to stand
// before its children. A context without an exec node, or with a parent that has none, fails the
// snapshot.
bool ExecStateWriter::writeContextsAndEvents(VqDomNode job) {
  VqDomNode contexts = job.addChild("contexts");
  for (ExecContext* context : exec_->contexts) {
    if (context->node == nullptr) {
      fail_text(ctx_, VqbString("Context does not point to a valid exec node"));
      return false;
    }
    VqDomNode item = contexts.addChild("context");
    item.setAttributeValue("nodeid", written_id(job_, context->node).c_str());
    item.setAttributeValue("nodeinstanceid", decimal(context->node->getInstance()).c_str());
    // A context without a parent keeps both attributes empty; the reader takes an empty
    // parentnodeid as the sign of a top context.
    VqbString parentId(""), parentInstance("");
    if (context->parent != nullptr) {
      if (context->parent->node == nullptr) {
        fail_text(ctx_, VqbString("Parent context does not point to a valid exec node"));
        return false;
      }
      parentId = written_id(job_, context->parent->node);
      parentInstance = decimal(context->parent->node->getInstance());
    }
    item.setAttributeValue("parentnodeid", parentId.c_str());
    item.setAttributeValue("parentnodeinstanceid", parentInstance.c_str());
    item.setAttributeValue("state", decimal(context->state).c_str());
    item.setAttributeValue("movetype", decimal(context->moveType).c_str());
    item.setAttributeValue("childmovetype", decimal(context->childMoveType).c_str());
  }
  EventDispatcher& store = exec_->eventDispatcher;
  // The lock covers both the reading of the store's counters and the walk, so the range worked out
  // below still fits the events when they are fetched.
  store.lockEvents();
  int64_t held = 0; /* the events the store still holds, ids base .. lastId */
  if (store.eventCount > 0 && store.lastId >= 0)
    held = store.lastId - std::max(store.keptFromId, std::max<int64_t>(store.firstId, 0)) + 1;
  if (held < 0) held = 0;
  // Turns positions into event ids. With lastId 250 and the oldest kept id 200, held is 51, base
  // is 250 - 51 + 1 = 200 and start is 1, so ids 201 to 250 are written as index 1 to 50.
  int64_t base = store.lastId - held + 1;
  int64_t start = held > k_snapshot_events ? held - k_snapshot_events : 0;
  VqDomNode events = job.addChild("events");
  events.setAttributeValue("startidx", decimal(start).c_str());
  // endidx is one past the last index written, so endidx - startidx is the number of event
  // elements. An empty store gives 0 and 0.
  events.setAttributeValue("endidx", decimal(held).c_str());
  bool ok = true;
  for (int64_t index = start; ok && index < held; index++) {
    // findEvent gets a copy because it moves the cursor it is given. The id is compared
    // afterwards, since a search can end at a later event when the wanted one is gone; such a gap
    // fails the snapshot.
    int64_t cursor = base + index;
    WEEventImpl* event = store.findEvent(&cursor, nullptr, nullptr, nullptr);
    if (event == nullptr || event->eventId != base + index) {
      VqbString text;
      text.format("Missing event for id %d", (int)index);
      fail_text(ctx_, text);
      ok = false;
      // Leaves the loop instead of returning, so that unlockEvents below is reached on failure
      // too.
      break;
    }
    VqDomNode item = events.addChild("event");
    item.setAttributeValue("index", decimal(index).c_str());
    item.setAttributeValue("name", event->name.c_str());
    item.setAttributeValue("source", event->source.c_str());
    item.setAttributeValue("sourceinstance", decimal(event->sourceInstance).c_str());
    item.setAttributeValue("sourcetype", event->sourceType.c_str());
    // An event without values gets no data element; readEvents then restores it with no values.
    if (event->values.count() > 0) {
      VqDomNode data = item.addChild("data");
      for (size_t v = 0; v < event->values.count(); v++) {
        VqDomNode row = data.addChild("row");
        row.setAttributeValue("key", event->values.keyAt(v).c_str());
        row.setAttributeValue("value", event->values.valueAt(v).c_str());
      }
    }
  }
  store.unlockEvents();
  return ok;
}

/* ---- reading ---------------------------------------------------------------------------------- */

ExecStateReader::ExecStateReader(WECallCtx* ctx, WEJobImpl* job, WEExecImpl* exec, int mode)
    : ctx_(ctx), job_(job), exec_(exec), mode_(mode) {}

// Restores the job's state and step switches. It has to run before the exec nodes are read,
// because readExecNode decides by restoredRunning which nodes to keep.
bool ExecStateReader::readJobAttributes(const VqDomNode& job) {
  unsigned state = (unsigned)job.getAttributeValue("execstate").asInt();
  VqbString error = job.getAttributeValue("execstateerror");
  // States 1 and 2 survive only in mode 2, which also sets restoredRunning; in another mode they
  // become 3. So a saved "1" is restored as 1 in mode 2 and as 3 otherwise.
  if (state == 1 || state == 2) {
    if (mode_ == 2) exec_->restoredRunning = true;
    else state = 3;
  }
  // The value was cast to unsigned, so this one test also catches negative numbers: -1 becomes a
  // very large value and ends as 0.
  if (state > 5) state = 0;
  // What setExecutionState reports goes to a throwaway context and does not fail the read.
  WECallCtx ignored;
  exec_->setExecutionState(&ignored, state, error.isEmpty() ? nullptr : error.c_str());
  VqbString step = job.getAttributeValue("execsinglestepmode");
  VqbString subStep = job.getAttributeValue("execsubjobsinglestepmode");
  // Any value that is not null and not "0" turns the switch on; the writer itself writes only "0"
  // and "1".
  exec_->singleStep = !step.isNull() && step != VqbString("0");
  exec_->subJobSingleStep = !subStep.isNull() && subStep != VqbString("0");
  return true;
}

// Variables are set one by one in document order. Other elements are skipped, and an error from
// setJobVariable is dropped, so one refused variable does not stop the rest.
void ExecStateReader::readVariables(const VqDomNode& list) {
  for (VqDomNode item = list.getFirstChild(); !item.null(); item = item.getNextSibling()) {
    if (!named(item, "execvariable")) continue;
    WECallCtx ignored;
    exec_->setJobVariable(&ignored, item.getAttributeValue("name").c_str(), item.getAttributeValue("value").c_str(),
                          (unsigned)stringToVariableType(item.getAttributeValue("type")));
  }
}

// Rebuilds the sub-job of one exec node and registers it under the node id and instance. With type
// 2, value is a resource id and the job text comes from that resource, so the resources must exist
// in job_ before exec nodes are read. With another type, value itself is taken as the text to
// convert.
bool ExecStateReader::readSubJob(WEJobNodeImpl* node, int instance, const VqbString& value, int type) {
  VqbString text = value;
  if (type == 2) {
    WEResourceImpl* resource = job_->findResource(nullptr, value.c_str());
    if (resource == nullptr) {
      VqbString message;
      message.format("Resource ID (%s) missing", value.c_str());
      fail_text(ctx_, message);
      return false;
    }
    resource->getLocation(text);
  }
  // An empty text means that no sub-job was registered when the snapshot was written. This is a
  // success, and nothing is registered.
  if (text.isEmpty()) return true;
  WEEngine* engine = wfEngineInterface(job_->getEngine());
  if (engine == nullptr) {
    fail_text(ctx_, VqbString("The job has no engine to rebuild its sub-job."));
    return false;
  }
  // The conversion reads the sub-job's whole document, so deeper sub-jobs are rebuilt from within
  // this call. Its error text is passed on as the reason the outer read fails.
  WEJob* sub = engine->convertJob(text.c_str(), nullptr);
  if (sub == nullptr) {
    fail_text(ctx_, engine->getLastError());
    return false;
  }
  job_->registerSubJob(node->id().c_str(), instance, static_cast<WEJobImpl*>(sub));
  return true;
}

// Restores one exec node into the slot named by its id, then its status values, inputs and
// variables. The children may come in any order, and elements of other names are skipped.
bool ExecStateReader::readExecNode(WEJobNodeImpl* node, const VqDomNode& item) {
  unsigned state = (unsigned)item.getAttributeValue("state").asInt();
  // Unless the job is restored as running, nodes in states 0 to 2 are left out, and that counts as
  // success. The test stands before the id check, so a skipped node cannot fail the read by its
  // id.
  if (!exec_->restoredRunning && state <= 2) return true;
  int instance = item.getAttributeValue("id").asInt();
  // The id comes from the document and selects a slot, so it is bounded before execNodeOf is asked
  // for that slot.
  if (instance < 0 || instance > WF_SNAPSHOT_MAX_EXEC_NODE) {
    VqbString text;
    text.format("The exec node id %d is out of range.", instance);
    fail_text(ctx_, text);
    return false;
  }
  WEExecNodeImpl* exec = exec_->execNodeOf(ctx_, node, (unsigned)instance);
  if (exec == nullptr) return false;
  // A state above 5, which includes negative input after the cast, is stored as 0.
  exec->setState(state > 5 ? 0 : state, item.getAttributeValue("error").c_str());
  exec->childSlot = item.getAttributeValue("subnodeslot").asInt();
  bool isJob = node->type().compare(VqbString("JOB"), false) == 0;
  for (VqDomNode child = item.getFirstChild(); !child.null(); child = child.getNextSibling()) {
    if (named(child, "statusmessages")) {
      for (VqDomNode row = child.getFirstChild(); !row.null(); row = row.getNextSibling())
        if (named(row, "status"))
          exec->setStatusValue(row.getAttributeValue("key").c_str(), row.getAttributeValue("value").c_str());
    } else if (named(child, "inputs")) {
      for (VqDomNode row = child.getFirstChild(); !row.null(); row = row.getNextSibling()) {
        if (!named(row, "input")) continue;
        VqbString name = row.getAttributeValue("name"), value = row.getAttributeValue("value");
        int type = stringToVariableType(row.getAttributeValue("type"));
        // The input is stored with the value and type from the document. A restored FILENAME
        // therefore holds the resource id with type 2, and a later snapshot writes it unchanged.
        exec->addInputValue(name.c_str(), (unsigned)type, value.c_str());
        if (isJob && name.compare(VqbString("FILENAME"), false) == 0 && !readSubJob(node, instance, value, type))
          return false;
      }
    } else if (named(child, "variables")) {
      for (VqDomNode row = child.getFirstChild(); !row.null(); row = row.getNextSibling())
        if (named(row, "variable"))
          exec->setPluginVariable(row.getAttributeValue("name").c_str(), row.getAttributeValue("value").c_str(),
                                  (unsigned)stringToVariableType(row.getAttributeValue("type")),
                                  is_true(row.getAttributeValue("public")), is_true(row.getAttributeValue("metric")));
    }
  }
  return true;
}

// execnodecount is not consulted: the execnode elements and their ids alone decide which slots are
// filled. The first node that fails ends the read.
bool ExecStateReader::readExecNodes(WEJobNodeImpl* node, const VqDomNode& element) {
  for (VqDomNode list = element.getFirstChild(); !list.null(); list = list.getNextSibling()) {
    if (!named(list, "execnodes")) continue;
    for (VqDomNode item = list.getFirstChild(); !item.null(); item = item.getNextSibling())
      if (named(item, "execnode") && !readExecNode(node, item)) return false;
  }
  return true;
}

bool ExecStateReader::readRoot(const VqDomNode& element) { return readExecNodes(job_->rootNode(), element); }

// Events are made anew and posted in document order; the saved index, startidx and endidx are not
// read. Each event gets its values before it is posted, so it enters the store complete.
void ExecStateReader::readEvents(const VqDomNode& element) {
  for (VqDomNode item = element.getFirstChild(); !item.null(); item = item.getNextSibling()) {
    if (!named(item, "event")) continue;
    WEEventImpl* event = exec_->newEvent(item.getAttributeValue("name").c_str(), item.getAttributeValue("source").c_str(),
                                         (unsigned)item.getAttributeValue("sourceinstance").asInt(),
                                         item.getAttributeValue("sourcetype").c_str());
    for (VqDomNode data = item.getFirstChild(); !data.null(); data = data.getNextSibling()) {
      if (!named(data, "data")) continue;
      for (VqDomNode row = data.getFirstChild(); !row.null(); row = row.getNextSibling())
        if (named(row, "row")) event->setValue(row.getAttributeValue("key").c_str(), row.getAttributeValue("value").c_str());
    }
    exec_->eventDispatcher.postEvent(event);
  }
}

// Rebuilds the contexts and ties them to exec nodes that are already there, so the exec nodes of
// the root and of the job nodes must be read first. An unknown node, an empty or out-of-range
// slot, or a second context for one exec node fails the read.
bool ExecStateReader::readContexts(const VqDomNode& element) {
  for (VqDomNode item = element.getFirstChild(); !item.null(); item = item.getNextSibling()) {
    if (!named(item, "context")) continue;
    VqbString id = item.getAttributeValue("nodeid");
    int instance = item.getAttributeValue("nodeinstanceid").asInt();
    VqbString parentId = item.getAttributeValue("parentnodeid");
    int parentInstance = item.getAttributeValue("parentnodeinstanceid").asInt();
    WEJobNodeImpl* node = node_of(job_, id);
    if (node == nullptr) {
      wf_message(ctx_, __FILE__, __LINE__, 1625);
      return false;
    }
    if (instance < 0 || (size_t)instance >= node->execNodes.size() || node->execNodes[(size_t)instance] == nullptr) {
      wf_message(ctx_, __FILE__, __LINE__, 1420);
      return false;
    }
    WEExecNodeImpl* at = node->execNodes[(size_t)instance];
    ExecContext* parent = nullptr;
    WEExecNodeImpl* origin = nullptr;
    if (!parentId.isEmpty()) {
      WEJobNodeImpl* parentNode = node_of(job_, parentId);
      if (parentNode == nullptr) {
        wf_message(ctx_, __FILE__, __LINE__, 1625);
        return false;
      }
      if (parentInstance < 0 || (size_t)parentInstance >= parentNode->execNodes.size() ||
          parentNode->execNodes[(size_t)parentInstance] == nullptr) {
        wf_message(ctx_, __FILE__, __LINE__, 1420);
        return false;
      }
      origin = parentNode->execNodes[(size_t)parentInstance];
      // The parent's exec node has a context only if the parent's own element was read earlier. A
      // child that stands before its parent is therefore refused here.
      if (origin->context == nullptr) {
        fail_text(ctx_, VqbString("Parent exec node missing execution context"));
        return false;
      }
      parent = origin->context;
    }
    if (at->context != nullptr) {
      fail_text(ctx_, VqbString("Adding execution context failed"));
      return false;
    }
    ExecContext* context = exec_->createContext(parent, origin, (unsigned)item.getAttributeValue("movetype").asInt(),
                                                (unsigned)item.getAttributeValue("childmovetype").asInt());
    if (context == nullptr) {
      fail_text(ctx_, VqbString("Adding execution context failed"));
      return false;
    }
    // Below a FORKLOOP node the instance number of the exec node is also its branch number:
    // nodeinstanceid 2 gives branch 2. The branch has no attribute of its own in the document and
    // is derived here.
    if (origin != nullptr && wfTypeIs(origin->jobNode()->type(), "FORKLOOP")) context->branch = instance;
    context->setNode(at, nullptr, nullptr);
    context->setState((unsigned)item.getAttributeValue("state").asInt());
  }
  return true;
}
