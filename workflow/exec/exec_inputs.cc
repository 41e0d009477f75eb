/*
** The inputs of an exec node and the two job-variable nodes.
**
** Before a node starts, its inputs come from the job node's mappings (a
** reference "<node id>.<name>" reads a variable of another node, a bare
** name a job variable of the run), then from its default values for every
** name no mapping set (macros expanded, tables copied into new work tables
** that the exec node drops with its run information). A table mapping with
** column pairs gives the value's URI with the pairs added, target first.
**
** "JOBVARIABLE" applies one operation (NOOP, ASSIGN, ADD, SUB) to a job
** variable; "JOBVARIABLEMULTI" one per row of a three-column work table,
** writing the rows with their results to a new four-column table. Both run
** on the run thread and complete their exec node themselves. ADD and SUB
** refuse a result outside the signed 64-bit range.
** Tested by exec_inputs_test.cc.
*/
#include <strings.h>

#include <memory>

#include "base_defval.h"
#include "impl_we_job.h"
#include "impl_we_jobnode.h"
#include "job_locks.h"
#include "logcore.h"
#include "we_exec.h"
#include "we_execnode.h"
#include "wf_state.h"
#include "wfcall.h"
#include "worktable.h"
#include "wt_helpers.h"

namespace {

// Stores text as the call's error, a null text as an empty message. A null ctx is allowed and the
// text is then dropped.
void fail_with(WECallCtx* ctx, const char* text) {
  if (ctx != nullptr) ctx->failed = 1, ctx->message = text == nullptr ? "" : text;
}

/* The value (a work-table URI or a bare table name) with the mapping's
** column pairs added, target first; false with 1598 or 1599. */
bool map_table_value(WECallCtx* ctx, WEJobNodeMapping* mapping, VqbString* value) {
  VqbString error;
  // A value starting with "vqwt:" is parsed as a URI; anything else is taken as a bare table name
  // and built into one. Either way the result is an object that must be released on each way out
  // below.
  VqWorkTableURI* uri = strncmp(value->c_str(), "vqwt:", 5) == 0
                            ? vqwtParseURI(value->c_str(), &error)
                            : getWorkTableURIFromComponents(value->c_str(), 0, 0, &error);
  if (uri == nullptr) {
    wf_message(ctx, __FILE__, __LINE__, 1598, value->c_str());
    return false;
  }
  for (int i = 0; i < mapping->getColumnMappingCount(); i++) {
    VqbString source, target;
    mapping->getColumnMapping(i, source, target);
    // The mapping hands out a pair as source, target and the URI takes the target first, so the
    // arguments swap: the pair src, dst ends up as "?map=dst:src". value is still unchanged when a
    // pair is refused.
    if (!uri->addColumnMapping(target.c_str(), source.c_str())) {
      uri->release();
      wf_message(ctx, __FILE__, __LINE__, 1599, value->c_str());
      return false;
    }
  }
  *value = uri->text();
  uri->release();
  return true;
}

// Gives the text of a numbered message where no caller's context is at hand: wf_message fills a
// local one and the text is copied out of it. The job-variable code reports through error strings
// and needs this.
VqbString message_text(int number, const char* argument) {
  WECallCtx local;
  wf_message(&local, __FILE__, __LINE__, number, argument);
  return local.message;
}

}  // namespace

/* ---- references ---------------------------------------------------------------------------------- */

bool WEExecImpl::checkReference(WECallCtx* ctx, WEJobNodeImpl* jobNode, const char* reference) {
  const char* dot = reference == nullptr ? nullptr : strchr(reference, '.');
  // A bare name means a job variable, which belongs to no node, so there is no access to check.
  if (dot == nullptr) return true;
  VqbString id;
  id.assign(reference, (size_t)(dot - reference));
  WEJobNodeImpl* source = job->findNodeNoLock(id.c_str());
  // An unknown node id passes here; resolveReference, which the callers run next, refuses it with
  // 1606.
  if (source == nullptr) return true;
  return jobNode->checkNodeAccessNoGuard(ctx, source);
}

// Splits at the first dot: "a.OUT" is variable OUT of node a, "a.b.c" is variable b.c of node a.
// value is written on success alone, with source 3 for a node's variable and 2 for a job variable.
// The node is looked up without taking the job lock, so the caller must hold it.
bool WEExecImpl::resolveReference(WECallCtx* ctx, unsigned instance, const char* reference, WEExecNodeInput* value) {
  const char* ref = reference == nullptr ? "" : reference;
  const char* dot = strchr(ref, '.');
  if (dot != nullptr) {
    VqbString id, name(dot + 1);
    id.assign(ref, (size_t)(dot - ref));
    WEJobNodeImpl* source = job->findNodeNoLock(id.c_str());
    if (source == nullptr) {
      wf_message(ctx, __FILE__, __LINE__, 1606, id.c_str());
      return false;
    }
    if (source->execNodes.empty()) {
      wf_message(ctx, __FILE__, __LINE__, 1608, name.c_str(), id.c_str());
      return false;
    }
    // The same instance of the source node is preferred, with the first as fallback. With two exec
    // nodes, instance 1 reads entry 1 and instance 5 reads entry 0. The test for an empty list
    // above is what makes entry 0 valid.
    WEExecNodeImpl* exec = instance < source->execNodes.size() ? source->execNodes[instance] : source->execNodes[0];
    unsigned type = 0;
    VqbString text;
    if (exec == nullptr || !exec->getVariable(nullptr, name.c_str(), &type, &text, nullptr)) {
      wf_message(ctx, __FILE__, __LINE__, 1609, name.c_str(), id.c_str());
      return false;
    }
    value->value = text, value->type = type, value->source = 3;
    return true;
  }
  VqbString text;
  unsigned type = 0;
  if (!findJobVariable(ref, &text, &type)) {
    VqbString message;
    message.format("Job level variable %s was not found", ref);
    fail_with(ctx, message.c_str());
    return false;
  }
  value->value = text, value->type = type, value->source = 2;
  return true;
}

/* ---- inputs ------------------------------------------------------------------------------------- */

bool WEExecImpl::resolveInputs(WECallCtx* ctx, WEExecNodeImpl* node) {
  WEJobNodeImpl* jobNode = node->jobNode();
  // Inputs of an earlier attempt must go first: the loop over the defaults skips a name that
  // already has an input, so a leftover would hide its default.
  node->clearInputs();
  vq_log_write(logger, 2, __FILE__, __LINE__, "%sResolving Inputs, Node: %s(%d)", node->logPrefixAt(logger, 2).c_str(),
               jobNode->id().c_str(), (int)node->getInstance());
  // The node's own setting counts first, then the job's, then 1; 0 means not set at each level.
  // With 1 the first failed mapping ends the resolution, with another value that mapping is
  // skipped.
  int mapFail = jobNode->mapFailBehavior;
  if (mapFail == 0) job->getMapFailBehavior(nullptr, &mapFail);
  if (mapFail == 0) mapFail = 1;
  unsigned instance = node->getInstance();

  const auto& mappings = jobNode->mappings();
  for (size_t i = 0; i < mappings.count(); i++) {
    ImplWEJobNodeMapping* mapping = mappings.valueAt(i);
    VqbString name, reference;
    mapping->getName(name);
    mapping->getSource(reference);
    WEExecNodeInput input;
    bool ok = checkReference(ctx, jobNode, reference.c_str()) &&
              resolveReference(ctx, instance, reference.c_str(), &input);
    if (ok && (int)input.type != mapping->getMappingType()) {
      VqbString message;
      message.format("Mapping types are different for %s", name.c_str());
      fail_with(ctx, message.c_str());
      ok = false;
    }
    // Column pairs make sense for a work table alone (type 1), so a text input with pairs is
    // passed on unchanged.
    if (ok && mapping->getMappingType() == 1 && mapping->getColumnMappingCount() > 0)
      ok = map_table_value(ctx, mapping, &input.value);
    if (!ok) {
      if (mapFail == 1) return false;
      // Wipes the skipped mapping's error, so that a resolution that succeeds in the end does not
      // hand a failure back in ctx. The name has no input now, and a default value of that name
      // can still supply it.
      if (ctx != nullptr) *ctx = WECallCtx();
      continue;
    }
    node->addInputSource(name.c_str(), input);
    node->addInput(name.c_str(), input);
  }

  VqWorkTableManager* manager = node->getWorkTableManager();
  const auto& defaults = jobNode->defaultValues();
  for (size_t i = 0; i < defaults.count(); i++) {
    ImplWEJobNodeDefaultValue* value = defaults.valueAt(i);
    const VqbString& name = defaults.keyAt(i);
    if (node->findInput(name.c_str(), nullptr)) continue;
    const BaseDefaultValue& table = value->table;
    bool nullMacro = value->nullMacro;
    int type = table.getType();
    // given is the value as configured and final the one the node works with; they are recorded
    // separately by addInputSource and addInput at the end of the loop body.
    WEExecNodeInput given, final;
    given.source = final.source = 1;
    given.nullMacro = final.nullMacro = nullMacro ? 1 : 0;
    if (type == 0) {
      given.value = table.getValue(0, 0);
      given.type = final.type = 0;
      if (!expandMacros(ctx, given.value, nullMacro, &final.value)) return false;
    } else if (type == 1 || type == 3) {
      // Macros are expanded in a copy, because the job node's own default must keep them for the
      // next run, when they may have other values.
      ImplWEJobNodeDefaultValue copy(jobNode, name.c_str());
      copy.copyFrom(*value);
      if (type == 1) {
        if (!copyValueTableToWorkTable(ctx, manager, value, given.value)) return false;
        // Listed as soon as it exists, so that a failure in a later step still leaves the table on
        // the node's list for dropping.
        node->generatedTables.push_back(given.value);
      } else {
        // Type 3 names an existing work table. Its rows are read into the copy and expanded there;
        // the named table was not created here and so stays off the list of generated tables.
        given.value = table.getValue(0, 0);
        if (!copyWorkTableToValueTable(ctx, manager, given.value.c_str(), copy.table)) return false;
      }
      if (!expandTable(ctx, copy.table, nullMacro)) return false;
      if (!copyValueTableToWorkTable(ctx, manager, &copy, final.value)) return false;
      node->generatedTables.push_back(final.value);
      given.type = final.type = 1;
    } else if (type == 2) {
      // The input type depends on the resource, so resourceValue sets it along with both values.
      if (!resourceValue(ctx, table.getValue(0, 0), name.c_str(), nullMacro, &given.value, &final.value,
                         &final.type))
        return false;
      given.type = final.type;
    } else if (type == 5) {
      // Type 5 hands on an existing work table as it stands: no copy, no macro expansion and no
      // entry in generatedTables.
      given.value = final.value = table.getValue(0, 0);
      given.type = final.type = 1;
    } else {
      given.value = final.value = table.getValue(0, 0);
      given.type = final.type = (unsigned)type;
    }
    node->addInputSource(name.c_str(), given);
    node->addInput(name.c_str(), final);
  }

  if (stateFile == nullptr) return true;
  VqbString logName = job->getLogName();
  // putKeyLocked returns 0 for success. A value that cannot be recorded fails the whole
  // resolution, although the node has its inputs by then.
  for (const auto& [name, input] : node->inputsCopy()) {
    VqbString failure;
    if (stateFile->putKeyLocked(logName.c_str(), jobNode->id().c_str(), (int)instance, name.c_str(),
                                input.value.c_str(), (int)input.type, 2, 0, &failure) != 0) {
      fail_with(ctx, failure.c_str());
      return false;
    }
  }
  return true;
}

/* ---- the node-output lookup ---------------------------------------------------------------------- */

bool WEExecImpl::getOutputValue(WECallCtx* ctx, const char* name, unsigned instance, VqbString* value,
                                unsigned* type) {
  WEExecNodeInput found;
  if (!resolveReference(ctx, instance, name, &found)) return false;
  if (value != nullptr) *value = found.value;
  if (type != nullptr) *type = found.type;
  return true;
}

bool WEExecImpl::getNodeOutputTable(WECallCtx* ctx, const char* reference, VqbString* value, unsigned* type,
                                    WEJobNode* node, bool applyMapping, unsigned instance) {
  // The lookups below read the job's nodes without locking, so the job lock is held until the
  // return.
  JobLockScope hold(job);
  // The caller's value is null after a failure, not a leftover of an earlier call.
  if (value != nullptr) value->setNull();
  auto* jobNode = static_cast<WEJobNodeImpl*>(node);
  if (jobNode == nullptr || reference == nullptr) return false;
  if (!checkReference(ctx, jobNode, reference)) return false;
  WEExecNodeInput found;
  if (!getOutputValue(ctx, reference, instance, &found.value, &found.type)) return false;
  if (applyMapping && found.type == 1) {
    const auto& mappings = jobNode->mappings();
    for (size_t i = 0; i < mappings.count(); i++) {
      ImplWEJobNodeMapping* mapping = mappings.valueAt(i);
      VqbString source;
      mapping->getSource(source);
      // The first mapping whose source equals the whole reference decides. If it has no column
      // pairs the value stays plain, and later mappings of the same source are not looked at.
      if (source != VqbString(reference)) continue;
      if (mapping->getColumnMappingCount() > 0 && !map_table_value(ctx, mapping, &found.value)) return false;
      break;
    }
  }
  if (value != nullptr) *value = found.value;
  if (type != nullptr) *type = found.type;
  return true;
}

/* ---- job-variable operations --------------------------------------------------------------------- */

bool WEExecImpl::applyJobVariableOperation(const char* name, const char* operation, VqbString* parameter,
                                           VqbString* err) {
  // Held exclusively from reading the old value to storing the new one, so that two operations on
  // one variable cannot both start from the same old value and lose a change.
  vqLockGet(lock, VQ_LOCK_EXCLUSIVE, 1);
  const WEJobVariableValue* current = jobVariables.find(VqbString(name == nullptr ? "" : name));
  VqbString currentText = current != nullptr ? current->value : VqbString();
  const char* op = operation == nullptr ? "" : operation;
  VqbString result;
  bool ok = true;
  if (strcasecmp(op, "NOOP") == 0) {
    result = currentText;
  } else if (strcasecmp(op, "ASSIGN") == 0) {
    result = *parameter;
  } else if (strcasecmp(op, "ADD") == 0 || strcasecmp(op, "SUB") == 0) {
    int64_t a = 0, b = 0, sum = 0;
    // A variable that does not exist yet counts as 0, so ADD 5 gives 5. One that exists must hold
    // a number; the text "x" is refused with 1604.
    bool numbers = (current == nullptr || VqbDatavar(currentText.c_str()).asInt64(&a)) &&
                   VqbDatavar(parameter->c_str()).asInt64(&b);
    bool add = strcasecmp(op, "ADD") == 0;
    /* a result outside 64 bits is refused like a text that is no number */
    if (!numbers || (add ? __builtin_add_overflow(a, b, &sum) : __builtin_sub_overflow(a, b, &sum))) {
      *err = message_text(1604, op);
      ok = false;
    } else {
      result.assignInt(sum);
    }
  } else {
    *err = message_text(1603, op);
    ok = false;
  }
  if (ok) {
    *parameter = result;
    // NOOP is stored too, with its unchanged text. The parameter already holds the result here, so
    // it is changed even if the store then fails.
    WECallCtx stored;
    if (!storeJobVariable(&stored, name, result.c_str(), 0, 0, true)) {
      *err = stored.message;
      ok = false;
    }
  }
  vqLockRelease(lock);
  return ok;
}

bool WEExecImpl::runJobVariableNode(WECallCtx*, WEExecNodeImpl* node) {
  unsigned type = 0;
  VqbString name = node->asPlugin()->getInput("NAME", &type);
  VqbString err;
  if (name.isEmpty()) {
    err = message_text(1586, nullptr);
  } else {
    // The variable must be defined in the job with type 0; table variables are refused with the
    // same 1602 as undefined ones.
    WEJobVariableDefinitionImpl* definition = job->findVariableDefinition(nullptr, name.c_str());
    if (definition == nullptr || definition->getType() != 0) err = message_text(1602, name.c_str());
  }
  if (err.isEmpty()) {
    VqbString op = node->asPlugin()->getInput("OPERATION", &type);
    VqbString param;
    if (strcasecmp(op.c_str(), "NOOP") != 0) param = node->asPlugin()->getInput("PARAMETER", &type);
    if (applyJobVariableOperation(name.c_str(), op.c_str(), &param, &err)) {
      // The result is set before the node completes, so it is in place for nodes that map this
      // VALUE.
      node->setPluginVariable("VALUE", param.c_str(), 0, true, false);
      node->completeWith(true, 0);
      return true;
    }
  }
  node->setError(err.c_str());
  node->completeWith(false, 0);
  // Returns true after a failure as well: the node has been completed, and its outcome is in the
  // node, not in the return value.
  return true;
}

bool WEExecImpl::runJobVariableMultiNode(WECallCtx*, WEExecNodeImpl* node) {
  unsigned type = 0;
  VqbString uri = node->asPlugin()->getInput("VARIABLES", &type);
  VqWorkTableManager* manager = node->getWorkTableManager();
  VqWorkTable* source = nullptr;
  VqWorkTable* output = nullptr;
  VqbString err;
  // The one way out of this method: it releases the tables opened so far, sets the error if there
  // is one and completes the node, so each path must return through it once.
  auto finish = [&](bool ok) {
    if (source != nullptr) source->release();
    if (output != nullptr) output->release();
    if (!ok) node->setError(err.c_str());
    node->completeWith(ok, 0);
    return true;
  };
  if (uri.isEmpty()) {
    err = message_text(1586, nullptr);
    return finish(false);
  }
  if (manager == nullptr || (source = manager->openTable(uri.c_str(), 0, &err)) == nullptr) return finish(false);
  if (source->columnCount() != 3) {
    err = "Source worktable columns do not match the required number of columns";
    return finish(false);
  }
  if ((output = manager->createTable(4, &err)) == nullptr) return finish(false);
  const char* names[4] = {"NAME", "OPERATION", "PARAMETER", "VALUE"};
  for (int i = 0; i < 4; i++)
    if (!output->setColumn(i, names[i], 4)) {
      err = output->lastError();
      return finish(false);
    }
  for (;;) {
    VqbDatavar row[3];
    bool end = false;
    if (!source->readRow(row, &end)) {
      err = source->lastError();
      return finish(false);
    }
    if (end) break;
    VqbString name(row[0].text() == nullptr ? "" : row[0].text());
    VqbString op(row[1].text() == nullptr ? "" : row[1].text());
    // The text as read is kept apart, because the operation overwrites its parameter with the
    // result and the output row shows both. For COUNT at 15, the row SUB 3 is written with
    // PARAMETER 3 and VALUE 12.
    VqbString read(row[2].text() == nullptr ? "" : row[2].text());
    if (name.isEmpty()) {
      err = message_text(1586, nullptr);
      return finish(false);
    }
    WEJobVariableDefinitionImpl* definition = job->findVariableDefinition(nullptr, name.c_str());
    if (definition == nullptr || definition->getType() != 0) {
      err = message_text(1602, name.c_str());
      return finish(false);
    }
    VqbString param = strcasecmp(op.c_str(), "NOOP") != 0 ? read : VqbString("");
    // Each row is stored before the next is read, so later rows see earlier results. A failing row
    // ends the node; changes made by the rows before it stay in the job variables.
    if (!applyJobVariableOperation(name.c_str(), op.c_str(), &param, &err)) return finish(false);
    VqbDatavar values[4] = {VqbDatavar(name.c_str()), VqbDatavar(op.c_str()), VqbDatavar(read.c_str()),
                            VqbDatavar(param.c_str())};
    if (!output->appendRow(values)) {
      err = output->lastError();
      return finish(false);
    }
  }
  // The table is finished before its URI is published, and VALUES is set on success alone.
  if (!output->finish()) {
    err = output->lastError();
    return finish(false);
  }
  node->setPluginVariable("VALUES", output->uri().c_str(), 1, true, false);
  return finish(true);
}
