/*
** The node object of the JOB type: one run of one exec node. run waits
** for onComplete, which the sub-job's execution calls on its own thread
** after it wrote the node's variables and completion; run reads nothing
** after the wait, so the two need no lock of their own.
*/
#include "plugin_wfjob.h"

#include <new>

#include "impl_we_job.h"
#include "impl_we_variable_definition.h"
#include "logcore.h"
#include "sysfileio.h"
#include "wf_upper.h"
#include "we_exec.h"
#include "we_execnode.h"
#include "wf_state.h"
#include "wfcall.h"
#include "worktable.h"

namespace {

// Runs another job inside a workflow node and turns its end into the node's own. setObject must
// deliver the engine and the parent job before run; run then resolves the path, loads the job,
// takes a count, registers it, sets it up and starts it. onComplete carries the results back and
// posts the event that lets run return. The flags counted and registered record what has been
// taken, so fail and release can both clean up through dropSubJob, however far run came.
vq_logger* plugin_logger() { return vq_log_get_logger("VQ.WorkFlow.Plugin.Wfjob"); }

}  // namespace

bool wfjobResolvePath(const VqbString& name, const VqbString& repository, const VqbString& jobPath,
                      bool useJobPath, VqbString* path, VqbString* error) {
  VqbString file, failure;
  bool relative = false;
  // A false answer without a text is not an error here: the name is then used as it stands.
  if (!wfEngineResolveJobFileName(name.c_str(), repository.c_str(), &file, &relative, &failure)) {
    if (!failure.isEmpty()) {
      if (error != nullptr) *error = failure;
      return false;
    }
    file = name;
  }
  if (relative) {
    if (useJobPath && !jobPath.isEmpty()) {
      // With jobPath /jobs and file inner.vjf the result is /jobs/inner.vjf. A join that fails
      // leaves path as the caller passed it.
      char joined[4096];
      if (np_fio_pcat(jobPath.c_str(), file.c_str(), joined, sizeof joined) != 0) {
        if (error != nullptr) *error = "The job path and the job file name are too long together.";
        return false;
      }
      *path = joined;
    } else {
      *path = name;
    }
  } else {
    *path = file;
  }
  // Callers test isNull to learn that no name was given, so an empty result must not reach them as
  // an empty text.
  if (path->isEmpty()) path->setNull();
  return true;
}

WPNode* createWfjobNode() { return new (std::nothrow) WPNWfjob(); }

bool WPNWfjob::init(WPExecNode* node) {
  execNode = node;
  engine = nullptr;
  parentJob = nullptr;
  subJob = nullptr;
  subExec = nullptr;
  completeEvent = vqbEventCreate();
  return completeEvent != nullptr;
}

void WPNWfjob::setObject(const char* name, void* pointer) {
  // A null name is filed under the empty key. The job pointer goes back to WEJob before the
  // downcast, because a void pointer may only be cast to the type it was made from.
  std::string key = name == nullptr ? "" : name;
  if (key == "__WE_ENGINE__") engine = static_cast<WEEngine*>(pointer);
  else if (key == "__WE_JOB__") parentJob = static_cast<WEJobImpl*>(static_cast<WEJob*>(pointer));
  else namedObjects[key] = pointer;
}

void WPNWfjob::dropSubJob() {
  if (subJob == nullptr) return;
  // Both steps come before the release, as unregistering still needs the pointer. The flags keep a
  // run that stopped halfway from giving back what it never took, such as a count that was
  // refused.
  if (registered && parentJob != nullptr) parentJob->unregisterSubJob(subJob);
  if (counted && engine != nullptr) wfEngineReleaseEmbeddedJob(engine, embedKey.c_str());
  subJob->release();
  subJob = nullptr;
  subExec = nullptr;
  registered = counted = false;
}

void WPNWfjob::release() {
  // A sub-job that was started and completed is held until here, so this is where its count and
  // registry entry are given back.
  dropSubJob();
  if (completeEvent != nullptr) vqbEventDestroy(completeEvent);
  completeEvent = nullptr;
  namedObjects.clear();
  delete this;
}

void WPNWfjob::fail(const VqbString& text) {
  // The event is not posted, because fail is called by run itself, which then returns without
  // waiting.
  execNode->setError(text.c_str());
  dropSubJob();
  execNode->setCompletion(false, 0);
}

bool WPNWfjob::copyTable(const VqbString& value, VqbString* uri, VqbString* error) {
  WECallCtx call;
  WEExecImpl* parentExec = parentJob != nullptr ? parentJob->getExecImpl(&call) : nullptr;
  VqWorkTableManager* manager = parentExec != nullptr ? parentExec->getWorkTableManager() : nullptr;
  if (manager == nullptr) {
    WECallCtx missing;
    wf_message(&missing, __FILE__, __LINE__, 1612);
    *error = missing.message;
    return false;
  }
  VqWorkTable* table = manager->createTableFromURI(0, manager->key().c_str(), value.c_str(), error);
  if (table == nullptr) return false;
  *uri = table->uri();
  // Only the URI is handed on, so this reference to the table ends here.
  table->release();
  return true;
}

void WPNWfjob::run() {
  unsigned nameType = 0;
  VqbString name = execNode->getInput("FILENAME", &nameType);
  VqbString repository = execNode->getJobInput("REPOSITORY");
  VqbString path, failure;
  if (!wfjobResolvePath(name, repository, execNode->getJobInput("JOBPATH"), true, &path, &failure))
    return fail(failure);
  if (path.isNull()) {
    WECallCtx missing;
    wf_message(&missing, __FILE__, __LINE__, 443);
    return fail(missing.message);
  }
  if (engine == nullptr || parentJob == nullptr) return fail(VqbString("The JOB node has no engine or parent job."));
  WEJob* loaded = engine->loadJob(path.c_str(), nullptr);
  if (loaded == nullptr) return fail(engine->getLastError());
  // From here on the node owns the sub-job, and leaving through fail releases it.
  subJob = static_cast<WEJobImpl*>(loaded);
  WECallCtx call;
  // The key is kept in a member because the count must later be given back under the same id. Job
  // files that share an id share one count.
  subJob->getId(&call, embedKey);
  if (!wfEngineAcquireEmbeddedJob(engine, embedKey.c_str(), failure)) return fail(failure);
  counted = true;
  WECallCtx line;
  wf_message(&line, __FILE__, __LINE__, 1693, execNode->getNodeId().c_str(), path.c_str());
  vq_log_write(plugin_logger(), 3, __FILE__, __LINE__, "%s", line.message.c_str());

  WECallCtx parentCall;
  WEExecImpl* parentExec = parentJob->getExecImpl(&parentCall);
  subJob->setInput(&call, "REPOSITORY", repository.c_str());
  if (parentExec != nullptr) {
    if (VqWorkTableManager* manager = parentExec->getWorkTableManager()) {
      subJob->setInput(&call, "WTMGR_KEY", manager->key().c_str());
      subJob->setInput(&call, "WTMGR_DIRS", manager->directories().c_str());
    }
  }
  int behavior = 0, parentBehavior = 0;
  subJob->getMapFailBehavior(&call, &behavior);
  // Zero means that the sub-job has no behaviour of its own. With a parent value of 2, a sub-job
  // at 0 gets 2, while one at 1 stays at 1.
  if (behavior == 0 && parentJob->getMapFailBehavior(&call, &parentBehavior)) subJob->setMapFailBehavior(&call, parentBehavior);
  subJob->getErrorBehavior(&call, &behavior);
  if (behavior == 0 && parentJob->getErrorBehavior(&call, &parentBehavior)) subJob->setErrorBehavior(&call, parentBehavior);

  WEExecNodeImpl* self = WEExecNodeImpl::ofPlugin(execNode);
  parentJob->registerSubJob(execNode->getNodeId().c_str(), (int)self->getInstance(), subJob);
  registered = true;
  VqbString id;
  WECallCtx idCall;
  if (!subJob->getId(&idCall, id)) return fail(idCall.message);
  // Set before the start, so that a sub-job which fails later still leaves its id on the node.
  execNode->setVariable("JOBID", id.c_str(), 0, true, false);
  for (const auto& object : namedObjects) subJob->setObject(object.first.c_str(), object.second);

  subJob->dropExec();
  WECallCtx execCall;
  WEExecImpl* sub = subJob->getExecImpl(&execCall);
  if (sub == nullptr) return fail(execCall.message);
  subExec = sub;
  sub->setOptions(&execCall, 4);
  if (parentExec != nullptr && parentExec->subJobSingleStep)
    sub->setSingleStepMode(&execCall, parentExec->singleStep, parentExec->subJobSingleStep);
  // The uses above tolerate a missing parent execution; the steps below need it. The text comes
  // from parentCall, a context of its own that the calls in between do not overwrite.
  if (parentExec == nullptr) {
    vqbAssertFailure("The parent job has no execution", __FILE__, __LINE__);
    return fail(parentCall.message);
  }
  // The state file is attached before a node is added, so the sub-job's rows go to the parent's
  // file from the start.
  if (parentExec->stateFile != nullptr) {
    WECallCtx attach;
    if (!sub->attachStateFile(&attach, parentExec->stateFile)) return fail(attach.message);
  }

  int count = 0;
  WECallCtx defs;
  if (!subJob->getVariableDefinitionCount(&defs, &count)) return fail(defs.message);
  for (int i = 0; i < count; i++) {
    WEJobVariableDefinitionImpl* definition = subJob->getVariableDefinitionAt(&defs, i);
    if (definition == nullptr) return fail(defs.message);
    if (definition->getScope() != 1) continue;
    VqbString variable;
    definition->getName(variable);
    unsigned type = 0;
    // The input is looked up under the variable's own name, and its type, not the definition's,
    // decides whether a table is copied.
    VqbString value = execNode->getInput(variable.c_str(), &type);
    if (type == 1) {
      VqbString uri, error;
      if (!copyTable(value, &uri, &error)) return fail(error);
      value = uri;
    }
    WECallCtx set;
    if (!sub->setJobVariable(&set, variable.c_str(), value.c_str(), type)) return fail(set.message);
  }

  unsigned moveType = 0;
  WECallCtx moves;
  if (!self->getChildMoveType(&moves, &moveType)) moveType = 0; /* no context: run on */
  if (moveType == 2) moveType = 0;
  WECallCtx added;
  if (!sub->addNode(&added, subJob->getRootNode(&added), moveType, moveType)) return fail(added.message);
  execNode->setStatusValue("__VQINT__JOB_LOADED", path.c_str());
  WECallCtx started;
  if (!sub->run(&started, this)) return fail(started.message);
  // Only a post ends this wait, so onComplete must post on each way out, or this pool thread would
  // stay blocked.
  vqbEventWait(completeEvent, -1);
}

// Results are written first and the event is posted last. Once it is posted, run may return and
// the node may be released, so no member is touched after it. A failure while copying leaves the
// variables set so far in place but completes the node as failed.
bool WPNWfjob::onComplete(bool success, const VqbString& message) {
  if (!success) {
    execNode->setError(message.c_str());
    execNode->setCompletion(false, 0);
    vqbEventPost(completeEvent, 1);
    return false;
  }
  int count = 0;
  WECallCtx call;
  subJob->getVariableDefinitionCount(&call, &count);
  for (int i = 0; i < count; i++) {
    WEJobVariableDefinitionImpl* definition = subJob->getVariableDefinitionAt(&call, i);
    if (definition == nullptr) {
      execNode->setError(call.message.c_str());
      execNode->setCompletion(false, 0);
      vqbEventPost(completeEvent, 1);
      return false;
    }
    int scope = definition->getScope();
    if (scope != 2 && scope != 3) continue;
    VqbString name, value;
    definition->getName(name);
    unsigned type = (unsigned)definition->getType();
    WECallCtx read;
    // A table variable that cannot be read also takes the first branch, so no copy is tried for
    // it.
    if (!subExec->getJobVariable(&read, name.c_str(), &value, &type)) {
      value.setNull(); /* passed on without a value, with its definition's type */
      type = (unsigned)definition->getType();
    } else if (type == 1) {
      VqbString uri, error;
      if (!copyTable(value, &uri, &error)) {
        execNode->setError(error.c_str());
        execNode->setCompletion(false, 0);
        vqbEventPost(completeEvent, 1);
        return false;
      }
      value = uri;
    }
    // A null pointer keeps a variable without a value apart from an empty text; the last argument
    // marks scope 3 as a metric.
    execNode->setVariable(name.c_str(), value.isNull() ? nullptr : value.c_str(), type, true, scope == 3);
  }
  execNode->setCompletion(true, 0);
  vqbEventPost(completeEvent, 1);
  return true;
}
